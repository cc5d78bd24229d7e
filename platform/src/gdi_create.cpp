// Creating, describing and deleting GDI objects; regions; system colours.
#include "gdi_internal.h"

#include "afxgdi.h"

#include <QPainterPath>
#include <QPolygon>

#include <cstring>

namespace zr::gdi
{
// DeleteObject calls this once the handle has left the object table; refused deletions and stock
// objects do not reach it.
void ForgetTempObjectWrapper(HGDIOBJ h); // gdi_mfc.cpp
}

using namespace zr::gdi;

// Computes nNumber * nNumerator / nDenominator with a 64-bit product, so the multiplication cannot
// overflow. The result -1 stands for a zero denominator or a quotient outside int, but it can also
// be a genuine answer.
int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    long long n = (long long)nNumber * nNumerator;
    long long d = nDenominator;
    // Moving the sign into n keeps d positive, which the rounding below relies on. For 5 * 1 / 2
    // it gives (5 + 1) / 2 = 3, and for -5 it gives -3.
    if (d < 0)
    {
        d = -d;
        n = -n;
    }
    // Rounds half away from zero.
    const long long r = n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
    if (r > INT_MAX || r < INT_MIN)
        return -1;
    return int(r);
}

LONG PointSizeToHeight(int nPoints)
{
    return -(LONG)(nPoints * 1.33 + 0.5);
}

DWORD GetSysColor(int nIndex)
{
    // Indexed directly by nIndex, so the order of the entries matters. GetSysColorBrush repeats
    // the length, 25, in its cache and range check; change them together.
    static const COLORREF kColours[] = {
        RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
        RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
        RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
        RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
        RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
    };
    // An index outside the table yields 0, which is indistinguishable from a black entry.
    if (nIndex < 0 || nIndex >= int(sizeof kColours / sizeof kColours[0]))
        return 0;
    return kColours[nIndex];
}

// Creates the brush for an index on first use and returns the same handle afterwards. The mutex
// stops two threads from creating separate brushes for one slot.
HBRUSH GetSysColorBrush(int nIndex)
{
    static std::mutex lock;
    static HBRUSH brushes[25] = {};
    if (nIndex < 0 || nIndex >= 25)
        return nullptr;
    std::lock_guard g(lock);
    if (!brushes[nIndex])
    {
        auto b = std::make_shared<BrushObj>();
        b->colour = GetSysColor(nIndex);
        // The stock flag makes DeleteObject report success without removing the brush, so a caller
        // that deletes it does not invalidate the cached handle.
        b->stock = true;
        brushes[nIndex] = static_cast<HBRUSH>(AddObject(b));
    }
    return brushes[nIndex];
}

// ---- generic object calls ----

HGDIOBJ GetStockObject(int i)
{
    return StockObject(i);
}

// Removes an object from the handle table. The local shared pointer keeps the object alive until
// this function returns, even after RemoveObject has run.
BOOL DeleteObject(HGDIOBJ ho)
{
    auto obj = FindObject(ho);
    if (!obj)
        return FALSE;
    if (obj->stock)
        return TRUE;
    // Among the object kinds, bitmaps alone are checked for being in use. The caller has to select
    // the bitmap out of its DC before deletion can succeed.
    if (obj->kind == ObjKind::Bitmap && static_cast<BitmapObj*>(obj.get())->selectedInto.load() != nullptr)
        return FALSE; // still selected into a DC
    RemoveObject(ho);
    ForgetTempObjectWrapper(ho);
    return TRUE;
}

// Looks among the GDI objects first and then among the DCs, since both kinds of handle are
// accepted. A handle found in neither gives 0.
DWORD GetObjectType(HGDIOBJ h)
{
    if (auto obj = FindObject(h))
    {
        switch (obj->kind)
        {
        case ObjKind::Bitmap:
            return OBJ_BITMAP;
        case ObjKind::Font:
            return OBJ_FONT;
        case ObjKind::Pen:
            return OBJ_PEN;
        case ObjKind::Brush:
            return OBJ_BRUSH;
        case ObjKind::Region:
            return OBJ_REGION;
        }
    }
    if (auto dc = FindDc(h))
        return dc->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    return 0;
}

namespace
{
// Implements the size convention shared by the GetObject cases: a null buffer asks for the
// required size, whatever c is. A buffer that is too small gets nothing rather than a truncated
// structure, and a larger one is filled only up to sizeof(T).
template <class T> int CopyOut(const T& value, int c, LPVOID pv)
{
    if (!pv)
        return int(sizeof(T));
    if (c < int(sizeof(T)))
        return 0;
    std::memcpy(pv, &value, sizeof(T));
    return int(sizeof(T));
}
} // namespace

// Rebuilds the public description structure from the internal object and passes it to CopyOut. The
// caller must know the object kind to supply the right structure; an unknown handle gives 0.
int GetObject(HANDLE h, int c, LPVOID pv)
{
    auto obj = FindObject(h);
    if (!obj)
        return 0;
    switch (obj->kind)
    {
    case ObjKind::Bitmap:
    {
        auto* b = static_cast<BitmapObj*>(obj.get());
        std::lock_guard g(b->lock);
        BITMAP bm{};
        bm.bmWidth = b->image.width();
        bm.bmHeight = b->image.height();
        bm.bmPlanes = 1;
        bm.bmBitsPixel = b->mono ? 1 : 32;
        // Monochrome rows are padded to 16 bits: a width of 17 gives (17 + 15) / 16 = 2 words, or
        // 4 bytes. Other bitmaps report 4 bytes per pixel, even when they were created from 24-bit
        // data.
        bm.bmWidthBytes = b->mono ? ((bm.bmWidth + 15) / 16) * 2 : bm.bmWidth * 4;
        bm.bmBits = nullptr; // device-dependent bitmaps do not expose their bits
        return CopyOut(bm, c, pv);
    }
    case ObjKind::Font:
    {
        auto* f = static_cast<FontObj*>(obj.get());
        LOGFONT lf{};
        lf.lfHeight = f->height;
        lf.lfWidth = f->width;
        lf.lfEscapement = f->escapement;
        lf.lfOrientation = f->orientation;
        lf.lfWeight = f->weight;
        lf.lfItalic = f->italic;
        lf.lfUnderline = f->underline;
        lf.lfStrikeOut = f->strikeOut;
        lf.lfCharSet = f->charSet;
        lf.lfOutPrecision = f->outPrecision;
        lf.lfClipPrecision = f->clipPrecision;
        lf.lfQuality = f->quality;
        lf.lfPitchAndFamily = f->pitchAndFamily;
        // Copies the whole fixed-size name. CreateFontIndirect copies the other way using the size
        // of the internal array, so both arrays must keep the same length.
        std::memcpy(lf.lfFaceName, f->faceName, sizeof lf.lfFaceName);
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
        return CopyOut(lf, c, pv);
    }
    case ObjKind::Pen:
    {
        auto* p = static_cast<PenObj*>(obj.get());
        // LOGPEN holds the width in the x member of a POINT; y is set to zero.
        LOGPEN lp{p->style, POINT{p->width, 0}, p->colour};
        return CopyOut(lp, c, pv);
    }
    case ObjKind::Brush:
    {
        auto* b = static_cast<BrushObj*>(obj.get());
        LOGBRUSH lb{b->style, b->colour, ULONG_PTR(b->hatch)};
        return CopyOut(lb, c, pv);
    }
    case ObjKind::Region:
        return 0;
    }
    return 0;
}

int GetObjectA(HANDLE h, int c, LPVOID pv)
{
    return GetObject(h, c, pv);
}

// ---- bitmaps ----

namespace
{
// Returns an opaque black image, or null when QImage cannot allocate it, so callers must test the
// result. The fill is needed because a new QImage has uninitialised pixels.
std::shared_ptr<BitmapObj> NewColourBitmap(int w, int h)
{
    auto b = std::make_shared<BitmapObj>();
    b->image = QImage(w, h, QImage::Format_RGB32);
    if (b->image.isNull())
        return nullptr;
    b->image.fill(0xFF000000u);
    return b;
}

// Limits each side to 1..32768 and the area to 2^28 pixels, which is 1 GiB at 4 bytes per pixel.
// 32768 x 8192 is just accepted; 32768 x 8193 is not.
bool SaneSize(int w, int h)
{
    return w > 0 && h > 0 && w <= 32768 && h <= 32768 && (long long)w * h <= (1LL << 28);
}
} // namespace

// Accepts 1, 24 and 32 bits per pixel in a single plane; another depth leaves b null and fails.
// Pixels are expanded to 32 bits in the QImage whatever the input depth, and the mono flag is what
// later tells the formats apart.
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits)
{
    if (!SaneSize(nWidth, nHeight) || nPlanes != 1)
        return nullptr;
    std::shared_ptr<BitmapObj> b;
    if (nBitCount == 1)
    {
        b = NewMonoBitmap(nWidth, nHeight);
        if (lpBits)
        {
            // Rows of 1-bit pixels, most significant bit first, padded to 16 bits; 1 is white.
            const int stride = ((nWidth + 15) / 16) * 2;
            const auto* src = static_cast<const uint8_t*>(lpBits);
            for (int y = 0; y < nHeight; ++y)
            {
                auto* line = reinterpret_cast<uint32_t*>(b->image.scanLine(y));
                // Pixel 10, for example, is read from byte 1 with mask 0x80 >> 2 = 0x20.
                for (int x = 0; x < nWidth; ++x)
                    line[x] = (src[y * stride + x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFFFFu : 0xFF000000u;
            }
        }
    }
    else if (nBitCount == 32 || nBitCount == 24)
    {
        b = NewColourBitmap(nWidth, nHeight);
        if (b && lpBits)
        {
            const int bpp = int(nBitCount / 8);
            // Source rows are padded to 2 bytes, unlike the 4-byte alignment of QImage rows. Three
            // 24-bit pixels take 9 bytes, so the stride is 10.
            const int stride = ((nWidth * bpp + 1) / 2) * 2;
            const auto* src = static_cast<const uint8_t*>(lpBits);
            for (int y = 0; y < nHeight; ++y)
            {
                auto* line = reinterpret_cast<uint32_t*>(b->image.scanLine(y));
                const uint8_t* s = src + size_t(y) * stride;
                // Source bytes are in blue, green, red order. A fourth byte, if present, is
                // skipped and alpha is forced to 0xFF, as Format_RGB32 expects.
                for (int x = 0; x < nWidth; ++x, s += bpp)
                    line[x] = 0xFF000000u | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
            }
        }
    }
    if (!b)
        return nullptr;
    return static_cast<HBITMAP>(AddObject(b));
}

// bmWidthBytes is not consulted. CreateBitmap derives the stride from the width and depth, so the
// rows in bmBits must be padded to 16 bits.
HBITMAP CreateBitmapIndirect(const BITMAP* pbm)
{
    if (!pbm)
        return nullptr;
    return CreateBitmap(pbm->bmWidth, pbm->bmHeight, pbm->bmPlanes, pbm->bmBitsPixel, pbm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return nullptr;
    // A zero dimension yields a 1 x 1 monochrome bitmap instead of an error. This must come before
    // SaneSize, which would reject it; negative sizes still fail there.
    if (cx == 0 || cy == 0)
        return CreateBitmap(1, 1, 1, 1, nullptr);
    if (!SaneSize(cx, cy))
        return nullptr;
    // A memory DC's compatible bitmap has the format of the bitmap selected into it.
    if (dc->kind == DcKind::Memory && !dc->bitmap)
        return CreateBitmap(cx, cy, 1, 1, nullptr);
    auto b = NewColourBitmap(cx, cy);
    return b ? static_cast<HBITMAP>(AddObject(b)) : nullptr;
}

// Creates a bitmap whose pixel memory the caller can write directly through ppvBits. The DC and
// offset are ignored, and file-mapping sections are refused.
HBITMAP CreateDIBSection(HDC /*hdc*/, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                         DWORD /*offset*/)
{
    // Cleared before validation so that every failure path leaves the caller with a null pointer.
    if (ppvBits)
        *ppvBits = nullptr;
    if (!pbmi || usage != DIB_RGB_COLORS || hSection)
        return nullptr;
    // A negative biHeight means top-down rows. Its lower bound is tested before the negation,
    // because negating the smallest int would overflow.
    const BITMAPINFOHEADER& h = pbmi->bmiHeader;
    // Only what a QImage can hold as it is: top-down rows of 4-byte premultiplied pixels.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biBitCount != 32 ||
        h.biCompression != BI_RGB || h.biHeight >= 0 || h.biHeight < -32768 ||
        !SaneSize(h.biWidth, -h.biHeight))
        return nullptr;
    auto b = std::make_shared<BitmapObj>();
    b->image = QImage(h.biWidth, -h.biHeight, QImage::Format_ARGB32_Premultiplied);
    if (b->image.isNull())
        return nullptr;
    // Zero in all four channels is fully transparent black, a valid premultiplied value.
    b->image.fill(0u);
    b->dib = true;
    // The pointer refers to the QImage's own buffer and lives no longer than it. QImage is
    // copy-on-write: writing to this image while a shallow copy exists would move it to a new
    // buffer, and the caller's pointer would no longer show its pixels.
    if (ppvBits)
        *ppvBits = b->image.bits();
    return static_cast<HBITMAP>(AddObject(b));
}

// Copies as many whole rows as fit in cb and returns the bytes written. A 10-pixel-wide monochrome
// bitmap has a stride of 2, so cb = 7 yields 3 rows and returns 6.
LONG GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits)
{
    auto b = Find<BitmapObj>(hbit, ObjKind::Bitmap);
    if (!b || cb < 0 || (!lpvBits && cb > 0))
        return 0;
    std::lock_guard g(b->lock);
    const int w = b->image.width(), h = b->image.height();
    const LONG stride = b->mono ? ((w + 15) / 16) * 2 : w * 4;
    const LONG rows = std::min<LONG>(h, stride ? cb / stride : 0);
    auto* dst = static_cast<uint8_t*>(lpvBits);
    for (LONG y = 0; y < rows; ++y)
    {
        const auto* line = reinterpret_cast<const uint32_t*>(b->image.constScanLine(int(y)));
        uint8_t* d = dst + size_t(y) * stride;
        if (b->mono)
        {
            // Bits are ORed in below, so the row must start at zero; this also clears the padding
            // bits.
            std::memset(d, 0, size_t(stride));
            for (int x = 0; x < w; ++x)
                if (line[x] & 0x00FFFFFFu)
                    d[x / 8] |= uint8_t(0x80 >> (x % 8));
        }
        else
            std::memcpy(d, line, size_t(stride));
    }
    return rows * stride;
}

// The counterpart of GetBitmapBits, using the same row layout. Rows beyond the supplied data keep
// their contents, and the return value is the number of bytes consumed.
LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pvBits)
{
    auto b = Find<BitmapObj>(hbm, ObjKind::Bitmap);
    if (!b || !pvBits)
        return 0;
    std::lock_guard g(b->lock);
    const int w = b->image.width(), h = b->image.height();
    const LONG stride = b->mono ? ((w + 15) / 16) * 2 : w * 4;
    // The division is done unsigned, before the conversion to LONG. With a stride of at least 2
    // the quotient fits, so a cb above the LONG range does not turn negative.
    const LONG rows = std::min<LONG>(h, LONG(cb / DWORD(stride)));
    const auto* src = static_cast<const uint8_t*>(pvBits);
    for (LONG y = 0; y < rows; ++y)
    {
        auto* line = reinterpret_cast<uint32_t*>(b->image.scanLine(int(y)));
        const uint8_t* s = src + size_t(y) * stride;
        for (int x = 0; x < w; ++x)
        {
            if (b->mono)
                line[x] = (s[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFFFFu : 0xFF000000u;
            else
                line[x] = 0xFF000000u | (reinterpret_cast<const uint32_t*>(s)[x] & 0x00FFFFFFu);
        }
    }
    return rows * stride;
}

// ---- fonts, pens, brushes ----

HFONT CreateFontIndirect(const LOGFONT* lplf)
{
    if (!lplf)
        return nullptr;
    auto f = std::make_shared<FontObj>();
    f->height = lplf->lfHeight;
    f->width = lplf->lfWidth;
    f->escapement = lplf->lfEscapement;
    f->orientation = lplf->lfOrientation;
    f->weight = lplf->lfWeight;
    f->italic = lplf->lfItalic;
    f->underline = lplf->lfUnderline;
    f->strikeOut = lplf->lfStrikeOut;
    f->charSet = lplf->lfCharSet;
    f->outPrecision = lplf->lfOutPrecision;
    f->clipPrecision = lplf->lfClipPrecision;
    f->quality = lplf->lfQuality;
    f->pitchAndFamily = lplf->lfPitchAndFamily;
    std::memcpy(f->faceName, lplf->lfFaceName, sizeof f->faceName);
    // A name that fills the array without a terminator loses its last character here.
    f->faceName[sizeof f->faceName - 1] = 0;
    return static_cast<HFONT>(AddObject(f));
}

HFONT CreateFontIndirectA(const LOGFONT* lplf)
{
    return CreateFontIndirect(lplf);
}

// Packs the arguments into a LOGFONT and lets CreateFontIndirect do the work. The DWORD arguments
// keep just their low byte, so 256 becomes 0.
HFONT CreateFont(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                 DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
                 DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName)
{
    LOGFONT lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = BYTE(bItalic);
    lf.lfUnderline = BYTE(bUnderline);
    lf.lfStrikeOut = BYTE(bStrikeOut);
    lf.lfCharSet = BYTE(iCharSet);
    lf.lfOutPrecision = BYTE(iOutPrecision);
    lf.lfClipPrecision = BYTE(iClipPrecision);
    lf.lfQuality = BYTE(iQuality);
    lf.lfPitchAndFamily = BYTE(iPitchAndFamily);
    // strncpy may omit the terminator, but the zeroed LOGFONT supplies it because the last byte is
    // not written. A null name leaves the face name empty.
    if (pszFaceName)
        std::strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

HPEN CreatePen(int iStyle, int cWidth, COLORREF color)
{
    // Drops the flag bits outside the style mask, so they neither cause a rejection nor get
    // stored.
    const int style = iStyle & PS_STYLE_MASK;
    if (style > PS_INSIDEFRAME)
        return nullptr;
    auto p = std::make_shared<PenObj>();
    p->style = unsigned(style);
    // Zero and negative widths become 1. The clamped width is what the next test uses, so a dashed
    // pen of width 0 stays dashed while one of width 3 becomes solid.
    p->width = std::max(cWidth, 1);
    // Wide pens are always solid, as on Windows.
    if (p->width > 1 && style >= PS_DASH && style <= PS_DASHDOTDOT)
        p->style = PS_SOLID;
    p->colour = color & 0x00FFFFFFu;
    return static_cast<HPEN>(AddObject(p));
}

HPEN CreatePenIndirect(const LOGPEN* plpen)
{
    if (!plpen)
        return nullptr;
    return CreatePen(int(plpen->lopnStyle), plpen->lopnWidth.x, plpen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto b = std::make_shared<BrushObj>();
    b->style = BS_SOLID;
    b->colour = color & 0x00FFFFFFu;
    return static_cast<HBRUSH>(AddObject(b));
}

HBRUSH CreateHatchBrush(int iHatch, COLORREF color)
{
    if (iHatch < HS_HORIZONTAL || iHatch > HS_DIAGCROSS)
        return nullptr;
    auto b = std::make_shared<BrushObj>();
    b->style = BS_HATCHED;
    b->hatch = iHatch;
    b->colour = color & 0x00FFFFFFu;
    return static_cast<HBRUSH>(AddObject(b));
}

// Takes a private deep copy of the bitmap, so later drawing on the source, or deleting it, does
// not alter the brush.
HBRUSH CreatePatternBrush(HBITMAP hbm)
{
    auto src = Find<BitmapObj>(hbm, ObjKind::Bitmap);
    if (!src)
        return nullptr;
    auto b = std::make_shared<BrushObj>();
    b->style = BS_PATTERN;
    b->pattern = std::make_shared<BitmapObj>();
    {
        // Held for the copy so that the pixels and the mono flag belong to the same state of the
        // source.
        std::lock_guard g(src->lock);
        b->pattern->image = src->image.copy();
        b->pattern->mono = src->mono;
    }
    return static_cast<HBRUSH>(AddObject(b));
}

// Dispatches on the style. lbHatch has two meanings: a hatch index for BS_HATCHED and a bitmap
// handle for BS_PATTERN.
HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush)
{
    if (!plbrush)
        return nullptr;
    switch (plbrush->lbStyle)
    {
    case BS_SOLID:
        return CreateSolidBrush(plbrush->lbColor);
    case BS_NULL:
        // Returns the shared stock brush instead of creating a new object.
        return static_cast<HBRUSH>(StockObject(NULL_BRUSH));
    case BS_HATCHED:
        return CreateHatchBrush(int(plbrush->lbHatch), plbrush->lbColor);
    case BS_PATTERN:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(plbrush->lbHatch));
    default:
        return nullptr;
    }
}

// ---- regions ----

namespace
{
// Derives the GDI complexity code from the number of rectangles. Callers pass either a local copy
// or a region whose lock they hold.
int RegionType(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Accepts corners in either order and treats the larger edges as exclusive. x1 = 10 and x2 = 4
// give left 4 and width 6, covering columns 4 to 9; equal edges give an empty rectangle.
QRect NormRect(int x1, int y1, int x2, int y2)
{
    return QRect(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
}

HRGN NewRegion(const QRegion& r)
{
    auto obj = std::make_shared<RegionObj>();
    obj->region = r;
    return static_cast<HRGN>(AddObject(obj));
}
} // namespace

HRGN CreateRectRgn(int x1, int y1, int x2, int y2)
{
    return NewRegion(QRegion(NormRect(x1, y1, x2, y2)));
}

HRGN CreateRectRgnIndirect(const RECT* lprect)
{
    if (!lprect)
        return nullptr;
    return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    return NewRegion(QRegion(NormRect(x1, y1, x2, y2), QRegion::Ellipse));
}

HRGN CreateEllipticRgnIndirect(const RECT* lprect)
{
    if (!lprect)
        return nullptr;
    return CreateEllipticRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

// w and h are the full width and height of the corner ellipse, hence the halving to get radii. An
// empty rectangle yields a valid empty region, not a failure.
HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h)
{
    const QRect r = NormRect(x1, y1, x2, y2);
    if (r.isEmpty())
        return NewRegion(QRegion());
    QPainterPath path;
    path.addRoundedRect(QRectF(r), std::abs(w) / 2.0, std::abs(h) / 2.0);
    // The curved outline is flattened and rounded to integer points, so the corners are
    // approximated by a polygon.
    return NewRegion(QRegion(path.toFillPolygon().toPolygon()));
}

// Any mode other than WINDING selects the odd-even rule. Fewer than two points is an error.
HRGN CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode)
{
    if (!pptl || cPoint < 2)
        return nullptr;
    QPolygon poly;
    for (int i = 0; i < cPoint; ++i)
        poly << QPoint(pptl[i].x, pptl[i].y);
    return NewRegion(QRegion(poly, iMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

// Stores the combination of two regions in an existing destination, which may also be one of the
// sources. On ERROR the destination is left unchanged. RGN_COPY ignores hrgnSrc2, so that handle
// may be invalid.
int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode)
{
    auto dst = Find<RegionObj>(hrgnDst, ObjKind::Region);
    auto s1 = Find<RegionObj>(hrgnSrc1, ObjKind::Region);
    auto s2 = iMode == RGN_COPY ? nullptr : Find<RegionObj>(hrgnSrc2, ObjKind::Region);
    if (!dst || !s1 || (iMode != RGN_COPY && !s2))
        return ERROR;
    // Each source is copied under its own lock, which is released before the next is taken.
    // Holding two at once would lock the same mutex twice when handles repeat, and could deadlock
    // threads that combine the same regions in opposite order.
    QRegion a, b;
    {
        std::lock_guard g(s1->lock);
        a = s1->region;
    }
    if (s2)
    {
        std::lock_guard g(s2->lock);
        b = s2->region;
    }
    QRegion r;
    switch (iMode)
    {
    case RGN_AND:
        r = a & b;
        break;
    case RGN_OR:
        r = a | b;
        break;
    case RGN_XOR:
        r = a ^ b;
        break;
    case RGN_DIFF:
        r = a - b;
        break;
    case RGN_COPY:
        r = a;
        break;
    default:
        return ERROR;
    }
    // The source locks are gone by now, so this works even when dst is also s1 or s2.
    std::lock_guard g(dst->lock);
    dst->region = r;
    return RegionType(r);
}

// Moves the region in place, so the handle stays valid; the returned type is computed under the
// same lock.
int OffsetRgn(HRGN hrgn, int x, int y)
{
    auto r = Find<RegionObj>(hrgn, ObjKind::Region);
    if (!r)
        return ERROR;
    std::lock_guard g(r->lock);
    r->region.translate(x, y);
    return RegionType(r->region);
}

BOOL PtInRegion(HRGN hrgn, int x, int y)
{
    auto r = Find<RegionObj>(hrgn, ObjKind::Region);
    if (!r)
        return FALSE;
    std::lock_guard g(r->lock);
    return r->region.contains(QPoint(x, y));
}

// True when the rectangle overlaps any part of the region; full containment is not required. The
// corners may be in either order.
BOOL RectInRegion(HRGN hrgn, const RECT* lprect)
{
    auto r = Find<RegionObj>(hrgn, ObjKind::Region);
    if (!r || !lprect)
        return FALSE;
    std::lock_guard g(r->lock);
    return r->region.intersects(NormRect(lprect->left, lprect->top, lprect->right, lprect->bottom));
}

// Compares covered area: the symmetric difference is empty exactly when both regions hold the same
// points, so two empty regions are equal. Copies are taken one lock at a time, which also allows
// both handles to be the same.
BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2)
{
    auto a = Find<RegionObj>(hrgn1, ObjKind::Region);
    auto b = Find<RegionObj>(hrgn2, ObjKind::Region);
    if (!a || !b)
        return FALSE;
    QRegion ra, rb;
    {
        std::lock_guard g(a->lock);
        ra = a->region;
    }
    {
        std::lock_guard g(b->lock);
        rb = b->region;
    }
    return ra.xored(rb).isEmpty();
}

int GetRgnBox(HRGN hrgn, LPRECT lprc)
{
    auto r = Find<RegionObj>(hrgn, ObjKind::Region);
    if (!r || !lprc)
        return ERROR;
    std::lock_guard g(r->lock);
    const QRect b = r->region.boundingRect();
    if (r->region.isEmpty())
        *lprc = RECT{0, 0, 0, 0};
    else
        *lprc = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return RegionType(r->region);
}

// Replaces the contents of an existing region and keeps its handle. Equal edges make it empty and
// still return TRUE.
BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom)
{
    auto r = Find<RegionObj>(hrgn, ObjKind::Region);
    if (!r)
        return FALSE;
    std::lock_guard g(r->lock);
    r->region = QRegion(NormRect(left, top, right, bottom));
    return TRUE;
}
