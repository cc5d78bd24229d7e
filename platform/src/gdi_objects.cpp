// GDI object records: the handle tables, stock objects, fonts, raster operations and the
// internal bitmap/region seams (gdiobjects.h).
#include "gdi_internal.h"
#include "gdiobjects.h"
#include "wndinternal.h"

#include "afxsync.h"

#include <QFontMetricsF>
#include <QHash>

#include <cstring>
#include <unordered_map>

namespace zr::gdi
{
namespace
{
// One mutex guards both maps and the counter they share. The Add functions turn a record into a
// handle, the Find functions turn it back into a shared_ptr, and the Remove functions drop the
// map's reference. A record still held by a caller outlives its removal.
struct ObjectTable
{
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<GdiObj>> objects;
    std::unordered_map<uintptr_t, std::shared_ptr<Dc>> dcs;
    // Advanced before each use, so the first handle is 0x10010. Objects and DCs draw from the same
    // counter, which keeps their handles distinct, and it does not go back when a handle is
    // removed.
    uintptr_t next = 0x10000;
};

ObjectTable& Table()
{
    static ObjectTable* t =
        new ObjectTable; // lives to the end of the process: workers may still draw at exit
    return *t;
}
} // namespace

void* AddObject(std::shared_ptr<GdiObj> obj)
{
    ObjectTable& t = Table();
    std::lock_guard g(t.lock);
    t.next += 0x10;
    t.objects.emplace(t.next, std::move(obj));
    return reinterpret_cast<void*>(t.next);
}

// The shared_ptr is copied while the lock is held, so a RemoveObject on another thread cannot
// destroy the record under the caller.
std::shared_ptr<GdiObj> FindObject(const void* h)
{
    if (!h)
        return nullptr;
    ObjectTable& t = Table();
    std::lock_guard g(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
    return it == t.objects.end() ? nullptr : it->second;
}

// False means the handle was not in the object map, as on a second removal. If the map held the
// last reference, the destructor runs with the table locked, so it must not call anything that
// locks the table again.
bool RemoveObject(const void* h)
{
    ObjectTable& t = Table();
    std::lock_guard g(t.lock);
    return t.objects.erase(reinterpret_cast<uintptr_t>(h)) != 0;
}

size_t CountObjectsAndDcs()
{
    ObjectTable& t = Table();
    std::lock_guard g(t.lock);
    return t.objects.size() + t.dcs.size();
}

void* AddDc(std::shared_ptr<Dc> dc)
{
    ObjectTable& t = Table();
    std::lock_guard g(t.lock);
    t.next += 0x10;
    t.dcs.emplace(t.next, std::move(dc));
    return reinterpret_cast<void*>(t.next);
}

std::shared_ptr<Dc> FindDc(const void* h)
{
    if (!h)
        return nullptr;
    ObjectTable& t = Table();
    std::lock_guard g(t.lock);
    auto it = t.dcs.find(reinterpret_cast<uintptr_t>(h));
    return it == t.dcs.end() ? nullptr : it->second;
}

bool RemoveDc(const void* h)
{
    ObjectTable& t = Table();
    std::lock_guard g(t.lock);
    return t.dcs.erase(reinterpret_cast<uintptr_t>(h)) != 0;
}

// ---- fonts ----

namespace
{
struct FaceMap
{
    const char* face;
    const char* family;
};
// Windows faces the program names, and the metric-compatible faces installed in their place.
const FaceMap kFaces[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"MS Shell Dlg", "Liberation Sans"},
    {"MS Shell Dlg 2", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},
    {"System", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Times New Roman", "Liberation Serif"},
};

// Pixel size per unit of cell height (ascent + descent) of a family, measured once.
double EmPerCell(const QString& family, bool bold)
{
    // The lock covers the measuring too, so threads that ask for the same font at once share one
    // result. Regular and bold have separate keys because their cells may differ.
    static std::mutex lock;
    static QHash<QString, double> cache;
    const QString key = family + (bold ? "/b" : "/n");
    std::lock_guard g(lock);
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    QFont f(family);
    // If ascent and descent add up to 115 at this size, the ratio is 100 / 115, about 0.87, and
    // ResolveFont turns a cell height of 16 into 14 pixels.
    f.setPixelSize(100);
    f.setBold(bold);
    QFontMetricsF fm(f);
    const double cell = fm.ascent() + fm.descent();
    const double ratio = cell > 0 ? 100.0 / cell : 1.0;
    cache.insert(key, ratio);
    return ratio;
}
} // namespace

QFont ResolveFont(const FontObj& f)
{
    QString face = QString::fromUtf8(f.faceName, int(strnlen(f.faceName, sizeof f.faceName))).trimmed();
    bool boldFace = false;
    // "Arial Bold" becomes "Arial" with a weight of at least 700, so that the bare name can match
    // in kFaces.
    if (face.endsWith(" Bold", Qt::CaseInsensitive))
    {
        boldFace = true;
        face.chop(5);
    }
    QString family = "Liberation Sans";
    for (const FaceMap& m : kFaces)
        if (face.compare(m.face, Qt::CaseInsensitive) == 0)
            family = m.family;
    // The sans family can mean two things here: kFaces mapped the face to it, or no entry matched.
    // The second search tells them apart, so "Tahoma" keeps the sans family while a name outside
    // the table goes to Qt as it is.
    if (!face.isEmpty() && family == "Liberation Sans" && face.compare("Arial", Qt::CaseInsensitive) != 0)
    {
        // An installed face of that name is used as it is; anything else falls back to the sans face.
        bool known = false;
        for (const FaceMap& m : kFaces)
            known = known || face.compare(m.face, Qt::CaseInsensitive) == 0;
        if (!known)
            family = face;
    }
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    int weight = f.weight <= 0 ? 400 : int(f.weight);
    if (boldFace && weight < 700)
        weight = 700;
    weight = std::clamp(weight, 1, 1000);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(f.italic != 0);
    font.setUnderline(f.underline != 0);
    font.setStrikeOut(f.strikeOut != 0);
    int px;
    // A negative height is the character size itself, so -11 gives 11 pixels. A positive one is a
    // cell height and is scaled, with 0.5 added to round to the nearest pixel.
    if (f.height < 0)
        px = int(-f.height);
    else if (f.height > 0)
        px = int(f.height * EmPerCell(family, weight >= 600) + 0.5);
    else
        px = 13;
    // QFont needs a pixel size above zero, and a tiny cell height can round down to 0.
    font.setPixelSize(std::max(px, 1));
    font.setKerning(false);
    switch (f.quality)
    {
    case 3: // NONANTIALIASED_QUALITY
        font.setStyleStrategy(QFont::NoAntialias);
        break;
    case 4: // ANTIALIASED_QUALITY
    case 5: // CLEARTYPE_QUALITY
        font.setStyleStrategy(QFont::PreferAntialias);
        break;
    default:
        break;
    }
    return font;
}

void FillFontDefaults(FontObj& f, long height, long weight, const char* face, unsigned char quality)
{
    f.height = height;
    f.weight = weight;
    f.quality = quality;
    std::strncpy(f.faceName, face, sizeof f.faceName - 1);
}

// ---- stock objects ----

void* StockObject(int index)
{
    static std::once_flag once;
    // Slots 9 and 15 are not filled below, so they give null, as does an index outside 0 to 19.
    static void* stock[20] = {};
    std::call_once(once,
                   []
                   {
                       auto brush = [](unsigned style, COLORREF c)
                       {
                           auto b = std::make_shared<BrushObj>();
                           b->style = style;
                           b->colour = c;
                           b->stock = true;
                           return AddObject(b);
                       };
                       auto pen = [](unsigned style, COLORREF c)
                       {
                           auto p = std::make_shared<PenObj>();
                           p->style = style;
                           p->colour = c;
                           p->stock = true;
                           return AddObject(p);
                       };
                       auto font = [](long height, long weight, const char* face)
                       {
                           auto f = std::make_shared<FontObj>();
                           FillFontDefaults(*f, height, weight, face, 0);
                           f->stock = true;
                           return AddObject(f);
                       };
                       stock[0] = brush(0, 0xFFFFFF);
                       stock[1] = brush(0, 0xC0C0C0);
                       stock[2] = brush(0, 0x808080);
                       stock[3] = brush(0, 0x404040);
                       stock[4] = brush(0, 0x000000);
                       // Style 1 paints nothing: BrushPixel returns false for it, so its colour
                       // does not matter.
                       stock[5] = brush(1, 0);
                       stock[6] = pen(0, 0xFFFFFF);
                       stock[7] = pen(0, 0x000000);
                       stock[8] = pen(5, 0);
                       stock[10] = font(12, 400, "Courier New");
                       stock[11] = font(12, 400, "Courier New");
                       stock[12] = font(12, 400, "Arial");
                       stock[13] = font(16, 700, "System");
                       stock[14] = stock[13];
                       stock[16] = font(16, 400, "Courier New");
                       stock[17] = font(-11, 400, "MS Shell Dlg");
                       stock[18] = brush(0, 0xFFFFFF);
                       stock[19] = pen(0, 0x000000);
                   });
    if (index < 0 || index >= 20)
        return nullptr;
    return stock[index];
}

HFONT SystemFontHandle()
{
    return static_cast<HFONT>(StockObject(13));
}

// ---- raster operations ----

uint32_t ApplyRop2(int rop2, uint32_t p, uint32_t d)
{
    uint32_t r;
    switch (rop2)
    {
    case 13: // R2_COPYPEN
        r = p;
        break;
    case 7: // R2_XORPEN
        r = p ^ d;
        break;
    case 6: // R2_NOT
        r = ~d;
        break;
    case 10: // R2_NOTXORPEN
        r = ~(p ^ d);
        break;
    case 11: // R2_NOP
        // Returns before the alpha byte is forced, so the destination pixel stays exactly as it
        // was.
        return d;
    default:
    {
        // Less one, the code is a truth table of four bits: 8 for pen and destination both set, 4
        // for pen only, 2 for destination only, 1 for neither. Code 15 gives 14, or 8 + 4 + 2,
        // which is p | d.
        const unsigned t = unsigned(rop2 - 1) & 0xF;
        r = 0;
        if (t & 8)
            r |= p & d;
        if (t & 4)
            r |= p & ~d;
        if (t & 2)
            r |= ~p & d;
        if (t & 1)
            r |= ~p & ~d;
        break;
    }
    }
    return r | 0xFF000000u;
}

// The direct cases give the same results as the loop at the end and spare its eight rounds per
// pixel. Only the low byte of the code counts.
uint32_t ApplyRop3(unsigned rop3, uint32_t p, uint32_t s, uint32_t d)
{
    switch (rop3 & 0xFF)
    {
    case 0xCC:
        return s | 0xFF000000u;
    case 0xEE:
        return (s | d) | 0xFF000000u;
    case 0x88:
        return (s & d) | 0xFF000000u;
    case 0x66:
        return (s ^ d) | 0xFF000000u;
    case 0x33:
        return ~s | 0xFF000000u;
    case 0x00:
        return 0xFF000000u;
    case 0xFF:
        return 0xFFFFFFFFu;
    case 0xF0:
        return p | 0xFF000000u;
    case 0x5A:
        return (p ^ d) | 0xFF000000u;
    case 0x55:
        return ~d | 0xFF000000u;
    default:
        break;
    }
    uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i)
    {
        if (!(rop3 & (1u << i)))
            continue;
        // Bit i of the code is the result where the pattern, source and destination bits form the
        // number i, pattern highest. In 0xB8 bits 3, 4, 5 and 7 are set: 3 and 7 add s & d, 4 and
        // 5 add p & ~s.
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r | 0xFF000000u;
}

// False means that nothing is to be painted at this point; out is then not written, so the caller
// must test the result before using it.
bool BrushPixel(const BrushObj* brush, const DcState& st, int x, int y, uint32_t& out)
{
    if (!brush || brush->style == 1)
        return false;
    if (brush->style == 2) // hatched: an 8 x 8 pattern aligned to the brush origin
    {
        // In C++ the remainder of a negative number is negative, so 8 is added and the remainder
        // taken again: x = -3 with origin 0 gives -3, then 5.
        const int px = ((x - st.brushOrg.x()) % 8 + 8) % 8;
        const int py = ((y - st.brushOrg.y()) % 8 + 8) % 8;
        bool ink = false;
        switch (brush->hatch)
        {
        case 0:
            ink = py == 3;
            break;
        case 1:
            ink = px == 3;
            break;
        case 2:
            ink = px == py;
            break;
        case 3:
            ink = px == 7 - py;
            break;
        case 4:
            ink = px == 3 || py == 3;
            break;
        default:
            ink = px == py || px == 7 - py;
            break;
        }
        if (ink)
        {
            out = ToPixel(brush->colour);
            return true;
        }
        if (st.bkMode == 1) // TRANSPARENT
            return false;
        out = ToPixel(st.bkColour);
        return true;
    }
    // The pattern is read as 32-bit words, so its image must have a 32-bit format. Without a
    // usable image the brush falls through to its plain colour.
    if (brush->style == 3 && brush->pattern && !brush->pattern->image.isNull())
    {
        const QImage& img = brush->pattern->image;
        const int px = ((x - st.brushOrg.x()) % img.width() + img.width()) % img.width();
        const int py = ((y - st.brushOrg.y()) % img.height() + img.height()) % img.height();
        out = reinterpret_cast<const uint32_t*>(img.constScanLine(py))[px] | 0xFF000000u;
        return true;
    }
    out = ToPixel(brush->colour);
    return true;
}

} // namespace zr::gdi

using namespace zr::gdi;

HBITMAP CreateBitmapFromImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    auto b = std::make_shared<BitmapObj>();
    if (image.hasAlphaChannel())
        b->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    else
        b->image = image.convertToFormat(QImage::Format_RGB32);
    if (b->image.isNull())
        return nullptr;
    // QImage copies share their pixels, and converting to the format an image already has may
    // return such a copy. Detaching, and copying if the addresses still match, keeps drawing into
    // the bitmap away from the caller's image.
    b->image.detach();
    if (b->image.constBits() == image.constBits())
        b->image = b->image.copy();
    return static_cast<HBITMAP>(AddObject(b));
}

// The pointer leads into the record but holds neither a reference nor the lock, so it is good only
// while the record exists. CopyImageOfBitmap gives an image free of that condition.
const QImage* ImageOfBitmap(HBITMAP hBitmap)
{
    auto b = Find<BitmapObj>(hBitmap, ObjKind::Bitmap);
    return b ? &b->image : nullptr;
}

QImage CopyImageOfBitmap(HBITMAP hBitmap)
{
    auto b = Find<BitmapObj>(hBitmap, ObjKind::Bitmap);
    if (!b)
        return QImage();
    std::lock_guard g(b->lock);
    return b->image.copy();
}

// Collects the pixels that differ from the key, comparing colour only and ignoring alpha.
QRegion ColourKeyMask(const QImage& source, COLORREF key)
{
    if (source.isNull())
        return QRegion();
    QImage converted;
    const QImage* img = &source;
    if (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32 &&
        source.format() != QImage::Format_ARGB32_Premultiplied)
    {
        converted = source.convertToFormat(QImage::Format_RGB32);
        img = &converted;
    }
    const uint32_t keyRgb = ToPixel(key) & 0x00FFFFFFu;
    const int w = img->width(), h = img->height();
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> prev, cur; // runs [x0, x1) of the previous and current row
    size_t prevStart = 0;                       // index in rects of the previous row's band
    for (int y = 0; y < h; ++y)
    {
        const uint32_t* line = reinterpret_cast<const uint32_t*>(img->constScanLine(y));
        cur.clear();
        int x = 0;
        while (x < w)
        {
            while (x < w && (line[x] & 0x00FFFFFFu) == keyRgb)
                ++x;
            if (x >= w)
                break;
            const int x0 = x;
            while (x < w && (line[x] & 0x00FFFFFFu) != keyRgb)
                ++x;
            cur.emplace_back(x0, x);
        }
        if (y > 0 && cur == prev && !cur.empty())
        {
            // Same runs as the row above: make that band one row taller.
            for (size_t i = prevStart; i < rects.size(); ++i)
                rects[i].setBottom(y);
            continue;
        }
        prevStart = rects.size();
        // Runs are half open while QRect corners are inclusive, hence the - 1. In a row K A A K,
        // with K the key colour, the run [1, 3) covers columns 1 and 2.
        for (auto& r : cur)
            rects.emplace_back(QPoint(r.first, y), QPoint(r.second - 1, y));
        prev.swap(cur);
    }
    QRegion region;
    // setRects requires rectangles sorted by row and then column, without overlap and with one
    // height per band. The scan order and the merging of whole rows provide that.
    if (!rects.empty())
        region.setRects(rects.data(), int(rects.size()));
    return region;
}

HRGN ColourKeyRegion(HBITMAP hBitmap, COLORREF key)
{
    auto b = Find<BitmapObj>(hBitmap, ObjKind::Bitmap);
    if (!b)
        return nullptr;
    QRegion mask;
    {
        // Only the scan needs the bitmap's lock; it is released before the new region is added,
        // which takes the table's lock.
        std::lock_guard g(b->lock);
        mask = ColourKeyMask(b->image, key);
    }
    return CreateRegionFromQRegion(mask);
}

// Returns a copy made under the lock. An unknown handle also gives an empty region, so the result
// alone does not show which it was.
QRegion RegionOfHandle(HRGN hRgn)
{
    auto r = Find<RegionObj>(hRgn, ObjKind::Region);
    if (!r)
        return QRegion();
    std::lock_guard g(r->lock);
    return r->region;
}

HRGN CreateRegionFromQRegion(const QRegion& region)
{
    auto r = std::make_shared<RegionObj>();
    r->region = region;
    return static_cast<HRGN>(AddObject(r));
}

// The GDI count takes in DCs as well as objects, including the stock objects once they have been
// made.
DWORD GetGuiResources(HANDLE hProcess, DWORD uiFlags)
{
    if (hProcess != GetCurrentProcess())
        return 0;
    if (uiFlags == GR_GDIOBJECTS)
        return DWORD(zr::gdi::CountObjectsAndDcs());
    if (uiFlags == GR_USEROBJECTS)
        return DWORD(zr::CountWindows());
    return 0;
}
