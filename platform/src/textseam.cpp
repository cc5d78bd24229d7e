// The test seam of the text drawing: each text drawn on a window or a bitmap is told to the test's hook with
// its box, the ink its glyphs would have unclipped, the colours it was drawn over and those the glyphs left
// there. Nothing of this runs while no hook is set.
#include "gdi_internal.h"
#include "testhook.h"
#include "wndinternal.h"

#include "afxgdi.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace zr::gdi
{
namespace
{
zr::TestHook<const zr::TextDrawn&> g_hook;

// The glyph pixels a line covers at least half when nothing clips it (device).
QRect InkOfLine(const QFont& font, const SeamLine& line)
{
    const QFontMetrics fm(font);
    const int pad = std::max(4, fm.height());
    QImage scratch(fm.horizontalAdvance(line.text) + 2 * pad, fm.height() + 2 * pad,
                   QImage::Format_ARGB32_Premultiplied);
    scratch.fill(0);
    {
        QPainter p(&scratch);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QPoint(pad, pad + fm.ascent()), line.text);
    }
    int left = scratch.width(), top = scratch.height(), right = -1, bottom = -1;
    for (int y = 0; y < scratch.height(); ++y)
    {
        const QRgb* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = 0; x < scratch.width(); ++x)
        {
            if (qAlpha(row[x]) < 128)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom)).translated(line.pos - QPoint(pad, pad));
}

RECT RectOf(const QRect& r)
{
    if (r.isEmpty())
        return RECT{0, 0, 0, 0};
    return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

// A pixel as the screen shows it over an opaque pixel under it.
COLORREF Over(QRgb top, QRgb under)
{
    const int a = qAlpha(top);
    auto mix = [a](int t, int u) { return (t * a + u * (255 - a) + 127) / 255; };
    return RGB(mix(qRed(top), qRed(under)), mix(qGreen(top), qGreen(under)), mix(qBlue(top), qBlue(under)));
}

// Whether Qt shapes the text with a glyph for every character, from the font or the fonts it falls back to:
// a font without one gives glyph 0, its empty box.
bool ShapesWhole(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns())
        for (quint32 glyph : run.glyphIndexes())
            if (glyph == 0)
                return false;
    return true;
}

// The same for one character, the answers kept per font and character.
bool HasGlyph(const QFont& font, char32_t ch)
{
    static std::mutex lock;
    static QHash<QString, bool> known;
    const QString key = font.key() + QLatin1Char('/') + QString::number(uint(ch));
    {
        std::lock_guard<std::mutex> lk(lock);
        auto it = known.constFind(key);
        if (it != known.constEnd())
            return *it;
    }
    const bool bGlyph = ShapesWhole(font, QString::fromUcs4(&ch, 1));
    std::lock_guard<std::mutex> lk(lock);
    known.insert(key, bGlyph);
    return bGlyph;
}

// Characters that take no glyph of their own: controls, format marks and the separators.
bool DrawsNothing(char32_t ch)
{
    switch (QChar::category(ch))
    {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// The characters of the lines that show as empty boxes, each once, in their order (UTF-8).
std::string CharactersWithoutGlyph(const QFont& font, const std::vector<SeamLine>& lines)
{
    std::u32string missing;
    for (const SeamLine& line : lines)
    {
        if (ShapesWhole(font, line.text))
            continue; // the usual case: its characters need no look of their own
        for (char32_t ch : line.text.toStdU32String())
            if (!DrawsNothing(ch) && missing.find(ch) == std::u32string::npos && !HasGlyph(font, ch))
                missing.push_back(ch);
    }
    return QString::fromStdU32String(missing).toStdString();
}
} // namespace

bool TextSeamOn()
{
    return g_hook.IsSet();
}

TextProbe::TextProbe(const Dc& dc, const QFont& font, const QString& asked, UINT format,
                     std::vector<SeamLine> lines, const QRect* box)
    : m_lines(std::move(lines)), m_drawn(std::make_unique<zr::TextDrawn>())
{
    m_drawn->bOnWindow = dc.kind == DcKind::Surface && dc.hwnd != nullptr;
    m_drawn->hWnd = m_drawn->bOnWindow ? dc.hwnd : zr::PaintingWindowOfThread();
    m_drawn->text = asked.toStdString();
    QStringList shown;
    for (const SeamLine& l : m_lines)
        shown << l.text;
    m_drawn->shown = shown.join('\n').toStdString();
    m_drawn->format = format;
    m_drawn->colour = dc.st.textColour;
    m_drawn->pixelSize = font.pixelSize();
    m_drawn->missing = CharactersWithoutGlyph(font, m_lines);
    if (box)
        m_box = *box;
    if (dc.st.hasClip)
        m_callerClip = dc.st.clip.boundingRect();
    const QFontMetrics fm(font);
    for (const SeamLine& l : m_lines)
    {
        const QRect ink = InkOfLine(font, l);
        m_ink |= ink;
        m_area |= QRect(l.pos, QSize(fm.horizontalAdvance(l.text), fm.height())) | ink;
    }
}

TextProbe::~TextProbe() = default;

void TextProbe::Before(const QImage& image)
{
    m_area &= image.rect();
    m_rect = m_box.isNull() ? image.rect() : m_box;
    m_box = m_box.isNull() ? image.rect() : (m_box & image.rect());
    if (!m_callerClip.isNull())
        m_box &= m_callerClip;
    m_before = image.copy(m_area);
}

void TextProbe::After(const QImage& image)
{
    m_after = image.copy(m_area);
}

void TextProbe::Report()
{
    QImage under;
    if (m_drawn->bOnWindow)
    {
        QRect shown;
        under = ComposeUnderWindow(m_drawn->hWnd, m_area, &shown);
        m_box &= shown;
    }
    for (int y = 0; y < m_before.height() && y < m_after.height(); ++y)
        for (int x = 0; x < m_before.width() && x < m_after.width(); ++x)
        {
            const QRgb b = m_before.pixel(x, y);
            const QRgb a = m_after.pixel(x, y);
            if (b == a)
                continue;
            const QRgb base = under.isNull() ? qRgb(0, 0, 0) : under.pixel(x, y);
            m_drawn->behind.push_back(Over(b, base));
            m_drawn->drawn.push_back(Over(a, base));
        }
    m_drawn->rect = RectOf(m_rect);
    m_drawn->box = RectOf(m_box);
    m_drawn->ink = RectOf(m_ink);
    g_hook(*m_drawn);
}

namespace
{
struct Layer
{
    WndPtr rec;
    QPoint origin; // of its client area in the composed window's coordinates
    QRect clip;    // what its parents leave visible, same coordinates
};

// hWnd's parents, top-level first, with hWnd last; each with its origin relative to the top-level.
std::vector<Layer> ChainOf(HWND hWnd)
{
    std::vector<Layer> chain;
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    for (WndPtr p = FindWnd(hWnd); p; p = p->isChild() ? FindWnd(p->parent) : nullptr)
        chain.insert(chain.begin(), Layer{p, QPoint(), QRect()});
    QPoint origin;
    QRect clip;
    for (size_t i = 0; i < chain.size(); ++i)
    {
        if (i > 0)
            origin += chain[i].rec->rect.topLeft();
        const QRect own(origin, chain[i].rec->rect.size());
        clip = i == 0 ? own : (clip & own);
        chain[i].origin = origin;
        chain[i].clip = clip;
    }
    return chain;
}

void DrawSurface(QPainter& p, WndRec& rec, const QPoint& origin, const QRect& clip)
{
    p.setClipRect(clip);
    const SurfaceLock lk(rec.surface);
    p.drawImage(origin, rec.surface.image);
}

// A visible window and its visible children, bottom first (the children list is top first).
void DrawTree(QPainter& p, const WndPtr& rec, const QPoint& origin, const QRect& clip)
{
    std::vector<WndPtr> kids;
    QRect own;
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        if (!rec->visibleStyle())
            return;
        own = QRect(origin, rec->rect.size()) & clip;
        for (auto it = rec->children.rbegin(); it != rec->children.rend(); ++it)
            if (WndPtr k = FindWnd(*it))
                kids.push_back(k);
    }
    DrawSurface(p, *rec, origin, own);
    for (const WndPtr& k : kids)
        DrawTree(p, k, origin + k->rect.topLeft(), own);
}
} // namespace

QImage ComposeUnderWindow(HWND hWnd, const QRect& area, QRect* pShown)
{
    const std::vector<Layer> chain = ChainOf(hWnd);
    QImage out(area.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    out.fill(0xFF000000u);
    if (chain.empty())
        return out;
    const Layer& self = chain.back();
    if (pShown)
        *pShown = self.clip.translated(-self.origin);
    QPainter p(&out);
    // The top-level window's coordinates to the picture's.
    p.translate(-(self.origin + area.topLeft()));
    for (size_t i = 0; i + 1 < chain.size(); ++i)
    {
        DrawSurface(p, *chain[i].rec, chain[i].origin, chain[i].clip);
        std::vector<WndPtr> below;
        {
            std::lock_guard<std::recursive_mutex> lk(WndLock());
            const std::vector<HWND>& kids = chain[i].rec->children;
            // Top first: the siblings stacked under the next window of the chain come after it.
            const auto next = std::find(kids.begin(), kids.end(), chain[i + 1].rec->hwnd);
            if (next != kids.end())
                for (auto it = kids.end(); it != next + 1;)
                    if (WndPtr k = FindWnd(*--it))
                        below.push_back(k);
        }
        for (const WndPtr& k : below)
            DrawTree(p, k, chain[i].origin + k->rect.topLeft(), chain[i].clip);
    }
    return out;
}
} // namespace zr::gdi

COLORREF zr::FieldColourUnder(HWND hWnd, const RECT& rc)
{
    const QRect area(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    if (area.isEmpty())
        return GetSysColor(COLOR_WINDOW);
    const QImage under = gdi::ComposeUnderWindow(hWnd, area, nullptr);
    QImage own;
    if (WindowSurface* pSurface = SurfaceOfWindow(hWnd))
    {
        SurfaceLock lock(*pSurface);
        own = pSurface->image.copy(area);
    }
    constexpr int kColumns = 5, kRows = 3;
    std::vector<COLORREF> seen;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
        {
            const int x = area.width() * (2 * column + 1) / (2 * kColumns);
            const int y = area.height() * (2 * row + 1) / (2 * kRows);
            const QRgb top = own.valid(x, y) ? own.pixel(x, y) : qRgba(0, 0, 0, 0);
            seen.push_back(gdi::Over(top, under.pixel(x, y)));
        }
    const auto middle = seen.begin() + long(seen.size() / 2);
    std::nth_element(seen.begin(), middle, seen.end(),
                     [](COLORREF a, COLORREF b) { return ColorLuminance(a) < ColorLuminance(b); });
    return *middle;
}

void zr::SetTextDrawnHookForTesting(std::function<void(const TextDrawn&)> hook)
{
    zr::gdi::g_hook.Set(std::move(hook));
}
