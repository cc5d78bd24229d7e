// Text: DrawText, TextOut, ExtTextOut, extents and metrics.
#include "gdi_internal.h"

#include "afxgdi.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <cstring>

using namespace zr::gdi;

namespace
{
// Goes from the DC's own font to the system font, and to Qt's default if that is not found either.
QFont FontOf(const DcState& st)
{
    auto f = Find<FontObj>(st.font, ObjKind::Font);
    if (!f)
        f = Find<FontObj>(SystemFontHandle(), ObjKind::Font);
    // A QFont of its own for every call: QFont is not thread-safe, and DCs on different threads may share a
    // font object (the engine behind it comes from the calling thread's font cache).
    return f ? ResolveFont(*f) : QFont();
}

// c counts bytes of UTF-8 and not characters, and a negative c means up to the terminating zero.
// The result can be shorter than c, as a two-byte letter becomes one QChar.
QString FromText(LPCSTR s, int c)
{
    if (!s)
        return QString();
    const size_t n = c < 0 ? std::strlen(s) : size_t(c);
    return QString::fromUtf8(s, qsizetype(n));
}

struct TextLine
{
    QString text;
    int underline = -1; // index of the mnemonic character, -1 for none
};

// Removes the '&' prefixes: "&&" gives '&', "&x" gives x underlined.
TextLine StripPrefix(const QString& s)
{
    TextLine out;
    out.text.reserve(s.size());
    // "Save && E&xit" becomes "Save & Exit" with underline 8, the index of x in the stripped text.
    // With several marks the last one wins, and a lone '&' at the end is dropped.
    for (qsizetype i = 0; i < s.size(); ++i)
    {
        if (s[i] == '&')
        {
            if (i + 1 >= s.size())
                break;
            ++i;
            if (s[i] != '&')
                out.underline = int(out.text.size());
        }
        out.text += s[i];
    }
    return out;
}

// Splits one paragraph into lines that fit width, breaking between words.
void WrapParagraph(const TextLine& para, int width, const QFontMetrics& fm, std::vector<TextLine>& out)
{
    const QString& s = para.text;
    if (fm.horizontalAdvance(s) <= width || s.isEmpty())
    {
        out.push_back(para);
        return;
    }
    qsizetype start = 0;
    while (start < s.size())
    {
        // Goes from space to space, measuring the text before each, until it no longer fits;
        // lastBreak is the last space where it did. With 10-pixel characters and a width of 70,
        // "one two three" breaks at index 7: "one two" is exactly 70 wide, and "three" goes on the
        // next line.
        qsizetype lastBreak = -1;
        qsizetype i = start;
        while (i < s.size())
        {
            if (s[i] == ' ')
            {
                if (fm.horizontalAdvance(s.mid(start, i - start)) > width)
                    break;
                lastBreak = i;
            }
            ++i;
        }
        qsizetype end;
        if (i >= s.size() && fm.horizontalAdvance(s.mid(start)) <= width)
            end = s.size();
        else if (lastBreak > start)
            end = lastBreak;
        else
        {
            // One word wider than the rectangle stays whole on its own line.
            end = s.indexOf(' ', start);
            if (end < 0)
                end = s.size();
            // A space at start would leave end equal to start and the outer loop would not move
            // on; taking one character guarantees progress.
            if (end == start)
                end = start + 1;
        }
        TextLine line;
        line.text = s.mid(start, end - start);
        // The mnemonic goes to the line that contains it, with its index counted from that line's
        // start.
        if (para.underline >= start && para.underline < end)
            line.underline = int(para.underline - start);
        out.push_back(line);
        start = end;
        while (start < s.size() && s[start] == ' ')
            ++start;
    }
}

// Drops characters from the end until the rest and the dots fit together. If the dots alone are
// too wide, n reaches 0 and they are kept all the same.
void Elide(TextLine& line, int width, const QFontMetrics& fm)
{
    if (fm.horizontalAdvance(line.text) <= width)
        return;
    const QString dots = QStringLiteral("...");
    qsizetype n = line.text.size();
    while (n > 0 && fm.horizontalAdvance(line.text.left(n) + dots) > width)
        --n;
    line.text = line.text.left(n) + dots;
    // The marked character has been cut off; without this the underline would fall on a dot.
    if (line.underline >= n)
        line.underline = -1;
}

// Paints text lines into a DC. Each line: position (device), the line.
struct PlacedLine
{
    QPoint pos; // top-left of the line's cell, device
    TextLine line;
};

// The background of opaque text: the whole rectangle asked for, or each line's cell.
void FillBackground(QPainter& p, const Dc& dc, const std::vector<PlacedLine>& lines, const QFont& font,
                    const QRect* opaqueRect)
{
    const QFontMetrics fm(font);
    const QColor bk = QColor::fromRgb(ToPixel(dc.st.bkColour));
    if (opaqueRect)
        p.fillRect(*opaqueRect, bk);
    if (dc.st.bkMode != OPAQUE)
        return;
    for (const PlacedLine& pl : lines)
        p.fillRect(QRect(pl.pos, QSize(fm.horizontalAdvance(pl.line.text), fm.height())), bk);
}

void DrawGlyphs(QPainter& p, const Dc& dc, const std::vector<PlacedLine>& lines, const QFont& font)
{
    const QFontMetrics fm(font);
    p.setFont(font);
    const QColor fg = QColor::fromRgb(ToPixel(dc.st.textColour));
    p.setPen(fg);
    for (const PlacedLine& pl : lines)
    {
        // drawText takes the position of the baseline, while pos is the top of the cell, so the
        // ascent is added.
        p.drawText(QPoint(pl.pos.x(), pl.pos.y() + fm.ascent()), pl.line.text);
        if (pl.line.underline >= 0 && pl.line.underline < pl.line.text.size())
        {
            const int x0 = pl.pos.x() + fm.horizontalAdvance(pl.line.text.left(pl.line.underline));
            const int cw = fm.horizontalAdvance(pl.line.text.mid(pl.line.underline, 1));
            const int y = pl.pos.y() + fm.ascent() + std::max(1, fm.underlinePos());
            p.fillRect(QRect(x0, y, cw, std::max(1, fm.lineWidth())), fg);
        }
    }
}

void DrawLinesWith(QPainter& p, const Dc& dc, const std::vector<PlacedLine>& lines, const QFont& font,
                   const QRect* opaqueRect)
{
    // All backgrounds are filled before any glyph, so the cell of one line cannot cover the glyphs
    // of another.
    FillBackground(p, dc, lines, font, opaqueRect);
    DrawGlyphs(p, dc, lines, font);
}

// On a printer DC the lines go to the open page's painter, clipped as asked.
void PaintPrinterLines(Dc& dc, const std::vector<PlacedLine>& lines, const QFont& font, const QRegion* clipTo,
                       const QRect* opaqueRect)
{
    QPainter* p = PrinterPainter(dc);
    if (!p)
        return;
    // The painter belongs to the open page and outlives this call, so the clip, font and pen set
    // here are undone afterwards.
    p->save();
    if (clipTo)
        p->setClipRegion(*clipTo);
    DrawLinesWith(*p, dc, lines, font, opaqueRect);
    p->restore();
}

// What a drawing call was asked, for the test seam: the caller's characters, DrawText's format and the text's
// own box. The seam's text is made of the characters only when a test's hook is set.
struct TextAsked
{
    LPCSTR chars = nullptr;
    int count = -1;            // -1: up to the terminating zero
    bool bPrefixMarks = false; // DrawText without DT_NOPREFIX: "&" marks a mnemonic, "&&" is one "&"
    UINT format = 0;
    const QRect* box = nullptr; // device; null: none

    QString Text() const
    {
        const QString text = FromText(chars, count);
        return bPrefixMarks ? StripPrefix(text).text : text;
    }
};

std::unique_ptr<TextProbe> ProbeOf(const Dc& dc, const std::vector<PlacedLine>& lines, const QFont& font,
                                   const TextAsked& asked)
{
    std::vector<SeamLine> seam;
    for (const PlacedLine& pl : lines)
        seam.push_back(SeamLine{pl.pos, pl.line.text});
    return std::make_unique<TextProbe>(dc, font, asked.Text(), asked.format, std::move(seam), asked.box);
}

void PaintLines(Dc& dc, const std::vector<PlacedLine>& lines, const QFont& font, const QRegion* clipTo,
                const QRect* opaqueRect, const TextAsked& asked)
{
    if (dc.kind == DcKind::Printer)
    {
        PaintPrinterLines(dc, lines, font, clipTo, opaqueRect);
        return;
    }
    // The probe is made before the target is taken and reports after the target's block has ended.
    // Printer DCs have returned by now and are not probed, and the early returns below skip the
    // report.
    std::unique_ptr<TextProbe> probe = TextSeamOn() ? ProbeOf(dc, lines, font, asked) : nullptr;
    {
        Target t(dc);
        if (!t.image)
            return;
        QRegion clip = t.clip;
        if (clipTo)
            clip &= *clipTo;
        if (clip.isEmpty())
            return;
        if (!probe)
        {
            QPainter p(t.image);
            p.setClipRegion(clip);
            DrawLinesWith(p, dc, lines, font, opaqueRect);
            return;
        }
        {
            // With a probe, background and glyphs get separate painters, each ended by its block
            // before the probe sees the image. Between Before and After only the glyphs are drawn.
            QPainter p(t.image);
            p.setClipRegion(clip);
            FillBackground(p, dc, lines, font, opaqueRect);
        }
        probe->Before(*t.image);
        {
            QPainter p(t.image);
            p.setClipRegion(clip);
            DrawGlyphs(p, dc, lines, font);
        }
        probe->After(*t.image);
    }
    probe->Report();
}

} // namespace

namespace
{
// DrawText laid out in the coordinates of st with the given font.
int DrawTextIn(Dc& dcRef, const DcState& st, const QFont& font, LPCSTR lpchText, int cchText, LPRECT lprc,
               UINT format)
{
    // Works in order: split the text into lines, shorten them, measure, then place and paint. lprc
    // is in the coordinates of st, and only DT_CALCRECT writes to it.
    Dc* dc = &dcRef;
    const QFontMetrics fm(font);
    const int lineHeight = fm.height();
    QString text = FromText(lpchText, cchText);
    // A tab becomes eight spaces wherever it stands in the line; no tab stops are worked out.
    if (format & DT_EXPANDTABS)
        text.replace('\t', QStringLiteral("        "));
    const int rcWidth = lprc->right - lprc->left;

    std::vector<TextLine> lines;
    if (format & DT_SINGLELINE)
    {
        text.remove('\r');
        text.replace('\n', ' ');
        lines.push_back((format & DT_NOPREFIX) ? TextLine{text, -1} : StripPrefix(text));
    }
    else
    {
        text.remove('\r');
        const QStringList paras = text.split('\n');
        for (const QString& para : paras)
        {
            TextLine tl = (format & DT_NOPREFIX) ? TextLine{para, -1} : StripPrefix(para);
            if (format & DT_WORDBREAK)
                WrapParagraph(tl, rcWidth, fm, lines);
            else
                lines.push_back(tl);
        }
    }
    if (format & DT_END_ELLIPSIS)
        for (TextLine& l : lines)
            Elide(l, rcWidth, fm);

    int maxWidth = 0;
    for (const TextLine& l : lines)
        maxWidth = std::max(maxWidth, fm.horizontalAdvance(l.text));
    const int total = lineHeight * int(lines.size());

    // Measures without painting. Three lines of 16 in a rectangle with top 10 set bottom to 58 and
    // return 48; left and top stay as they were.
    if (format & DT_CALCRECT)
    {
        lprc->right = lprc->left + maxWidth;
        lprc->bottom = lprc->top + total;
        return total;
    }

    int y = lprc->top;
    // Vertical placement applies to single lines only. With top 10, bottom 50 and a line height of
    // 16, DT_VCENTER gives y = 10 + (40 - 16) / 2 = 22, and the result at the end is 22 - 10 + 16
    // = 28.
    if (format & DT_SINGLELINE)
    {
        if (format & DT_VCENTER)
            y = lprc->top + (lprc->bottom - lprc->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = lprc->bottom - lineHeight;
    }
    const int firstY = y;
    std::vector<PlacedLine> placed;
    for (const TextLine& l : lines)
    {
        const int w = fm.horizontalAdvance(l.text);
        int x = lprc->left;
        if (format & DT_CENTER)
            x = lprc->left + (rcWidth - w) / 2;
        else if (format & DT_RIGHT)
            x = lprc->right - w;
        placed.push_back(PlacedLine{ToDevice(st, QPoint(x, y)), l});
        y += lineHeight;
    }
    const QRect box = ToDeviceRect(st, lprc->left, lprc->top, lprc->right, lprc->bottom);
    const TextAsked asked{lpchText, cchText, !(format & DT_NOPREFIX), format,
                          (format & DT_NOCLIP) ? nullptr : &box};
    if (format & DT_NOCLIP)
        PaintLines(*dc, placed, font, nullptr, nullptr, asked);
    else
    {
        const QRegion clip(box);
        PaintLines(*dc, placed, font, &clip, nullptr, asked);
    }
    // With DT_VCENTER or DT_BOTTOM the result counts from the rectangle's top to the text's bottom.
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)))
        return firstY - lprc->top + total;
    return total;
}

} // namespace

int DrawText(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    auto dc = FindDc(hdc);
    if (!dc || !lprc || !lpchText)
        return 0;
    if (dc->st.mapMode == MM_TEXT)
        return DrawTextIn(*dc, dc->st, FontOf(dc->st), lpchText, cchText, lprc, format);
    // A mapping mode: the text is laid out in device pixels, the font's logical height scaled to them.
    const double scale = DeviceScale(dc->st);
    QFont font = FontOf(dc->st);
    // A small scale could round the size down to 0, which QFont does not accept. A 13-pixel font
    // at scale 2 becomes 26.
    font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * scale))));
    const QRect dev = ToDeviceRect(dc->st, lprc->left, lprc->top, lprc->right, lprc->bottom);
    // QRect's right() and bottom() are the last pixels inside, while a RECT's edges lie one past
    // them, so the edges are built from position plus size.
    RECT r{dev.left(), dev.top(), dev.left() + dev.width(), dev.top() + dev.height()};
    // A copy of the DC's state with the mapping taken out: the rectangle and font are in device
    // pixels already, and mapping them again in DrawTextIn would apply the scale twice. The DC's
    // own state is not touched.
    DcState flat = dc->st;
    flat.mapMode = MM_TEXT;
    flat.windowOrg = flat.viewportOrg = QPoint();
    flat.windowExt = flat.viewportExt = QSize(1, 1);
    const int height = DrawTextIn(*dc, flat, font, lpchText, cchText, &r, format);
    if (format & DT_CALCRECT)
    {
        const QPoint corner = ToLogical(dc->st, QPoint(r.right, r.bottom));
        lprc->right = corner.x();
        lprc->bottom = corner.y();
    }
    // The height is in device pixels, so 32 at scale 2 is returned as 16. The test keeps a scale
    // of zero from being divided by.
    return scale > 0 ? int(std::lround(height / scale)) : height;
}

int DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    return DrawText(hdc, lpchText, cchText, lprc, format);
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c,
                const INT* lpDx)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    const QFont font = FontOf(dc->st);
    const QFontMetrics fm(font);
    const QString text = FromText(lpString, lpString ? int(c) : 0);
    const UINT align = dc->st.textAlign;
    QPoint ref = (align & TA_UPDATECP) ? dc->st.pos : QPoint(x, y);
    int width = fm.horizontalAdvance(text);
    // The caller's spacings replace the measured width: 10 and 12 for "AB" make it 22, and B is
    // placed 10 to the right of A.
    if (lpDx && lpString)
    {
        width = 0;
        for (qsizetype i = 0; i < text.size(); ++i)
            width += lpDx[i];
    }
    QPoint topLeft = ref;
    // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so the full masks
    // are compared first. In the other order centred text would be taken for right-aligned.
    if ((align & TA_CENTER) == TA_CENTER)
        topLeft.rx() -= width / 2;
    else if (align & TA_RIGHT)
        topLeft.rx() -= width;
    if ((align & TA_BASELINE) == TA_BASELINE)
        topLeft.ry() -= fm.ascent();
    else if (align & TA_BOTTOM)
        topLeft.ry() -= fm.height();
    // From 100, a width of 40 moves the current position to 140 for left-aligned text and to 60
    // for right-aligned; centred text leaves it. topLeft is already worked out, so this text is
    // not shifted.
    if (align & TA_UPDATECP)
        dc->st.pos.rx() += ((align & TA_CENTER) == TA_CENTER) ? 0 : ((align & TA_RIGHT) ? -width : width);

    QRect opaque;
    QRegion clip;
    const bool hasRect = lprect && (options & (ETO_OPAQUE | ETO_CLIPPED));
    if (hasRect)
    {
        const QRect r = ToDeviceRect(dc->st, lprect->left, lprect->top, lprect->right, lprect->bottom);
        if (options & ETO_OPAQUE)
            opaque = r;
        if (options & ETO_CLIPPED)
            clip = QRegion(r);
    }
    std::vector<PlacedLine> placed;
    if (!text.isEmpty())
    {
        // With given spacings each character is placed as a line of its own. cx is in logical
        // units and goes through ToDevice together with the position.
        if (lpDx)
        {
            int cx = 0;
            for (qsizetype i = 0; i < text.size(); ++i)
            {
                placed.push_back(
                    PlacedLine{ToDevice(dc->st, topLeft + QPoint(cx, 0)), TextLine{text.mid(i, 1), -1}});
                cx += lpDx[i];
            }
        }
        else
            placed.push_back(PlacedLine{ToDevice(dc->st, topLeft), TextLine{text, -1}});
    }
    // Must come before the text, which it would otherwise cover. It also runs for an empty string,
    // so a call without text can fill a rectangle.
    if ((options & ETO_OPAQUE) && lprect)
        FillDeviceRegion(*dc, QRegion(opaque), dc->st.bkColour);
    if (!placed.empty())
    {
        const bool clipped = (options & ETO_CLIPPED) && lprect;
        const QRect box = clip.boundingRect();
        const TextAsked asked{lpString, int(c), false, UINT(DT_SINGLELINE | (clipped ? 0 : DT_NOCLIP)),
                              clipped ? &box : nullptr};
        PaintLines(*dc, placed, font, clipped ? &clip : nullptr, nullptr, asked);
    }
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpString, int c)
{
    // ExtTextOut takes an unsigned count, in which a negative c would turn into a huge one.
    if (!lpString || c < 0)
        return FALSE;
    return ExtTextOut(hdc, x, y, 0, nullptr, lpString, UINT(c), nullptr);
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c)
{
    return TextOut(hdc, x, y, lpString, c);
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl)
{
    auto dc = FindDc(hdc);
    // A null string is accepted with a count of zero: the width is then 0 and the height still one
    // line.
    if (!dc || !psizl || c < 0 || (!lpString && c > 0))
        return FALSE;
    const QFontMetrics fm(FontOf(dc->st));
    psizl->cx = fm.horizontalAdvance(FromText(lpString, c));
    psizl->cy = fm.height();
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl)
{
    return GetTextExtentPoint32(hdc, lpString, c, psizl);
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC lptm)
{
    auto dc = FindDc(hdc);
    if (!dc || !lptm)
        return FALSE;
    const QFont font = FontOf(dc->st);
    const QFontMetrics fm(font);
    // Filled as a zeroed local and copied at the end, so fields not set below reach the caller as
    // zero.
    TEXTMETRIC tm{};
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    // The part of the cell beyond the pixel size: a height of 15 with a 13-pixel font gives 2.
    tm.tmInternalLeading = std::max(0, int(tm.tmHeight) - font.pixelSize());
    tm.tmExternalLeading = std::max(0, fm.leading());
    tm.tmAveCharWidth = fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
    tm.tmWeight = font.weight();
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = '?';
    tm.tmBreakChar = ' ';
    tm.tmItalic = font.italic() ? 1 : 0;
    tm.tmUnderlined = font.underline() ? 1 : 0;
    tm.tmStruckOut = font.strikeOut() ? 1 : 0;
    tm.tmPitchAndFamily = FF_SWISS | 0x06; // variable pitch, a TrueType vector font
    *lptm = tm;
    return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRIC lptm)
{
    return GetTextMetrics(hdc, lptm);
}
