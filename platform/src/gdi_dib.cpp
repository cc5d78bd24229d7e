// Device-independent bitmaps: StretchDIBits, SetDIBitsToDevice, GetDIBits/SetDIBits/CreateDIBitmap and
// the DrawDib calls. Pixels are converted straight from the caller's B,G,R rows into the 32-bit target,
// only for the destination pixels drawn.
#include "gdi_internal.h"

#include "afxgdi.h"

#include <algorithm>
#include <cstring>
#include <set>

using namespace zr::gdi;

namespace
{
constexpr int kMaxDibSide = 16384;

// A validated view of a DIB in the caller's memory.
struct DibView
{
    int width = 0;
    int height = 0; // rows, positive
    int bytesPerPixel = 3;
    size_t stride = 0;
    bool bottomUp = true;
    const uint8_t* bits = nullptr;

    // The row at y counted from the top of the picture.
    const uint8_t* Row(int y) const
    {
        const int mem = bottomUp ? height - 1 - y : y;
        return bits + size_t(mem) * stride;
    }
};

bool MakeView(const BITMAPINFOHEADER* bih, const void* bits, DibView& v)
{
    if (!bih || !bits || bih->biSize < sizeof(BITMAPINFOHEADER))
        return false;
    if (bih->biWidth <= 0 || bih->biHeight == 0 || bih->biWidth > kMaxDibSide ||
        bih->biHeight > kMaxDibSide || bih->biHeight < -kMaxDibSide || bih->biPlanes != 1)
        return false;
    if (bih->biBitCount != 24 && bih->biBitCount != 32)
        return false;
    if (bih->biCompression != BI_RGB && !(bih->biCompression == BI_BITFIELDS && bih->biBitCount == 32))
        return false;
    v.width = bih->biWidth;
    v.height = bih->biHeight < 0 ? -bih->biHeight : bih->biHeight;
    v.bottomUp = bih->biHeight > 0;
    v.bytesPerPixel = bih->biBitCount / 8;
    v.stride = ((size_t(v.width) * bih->biBitCount + 31) / 32) * 4;
    // A stated image size smaller than the rows needs is refused rather than read past.
    if (bih->biSizeImage != 0 && bih->biSizeImage < v.stride * size_t(v.height))
        return false;
    v.bits = static_cast<const uint8_t*>(bits);
    return true;
}

// Draws src (picture coordinates from the top-left, clipped to the picture) into dst (device) of a DC.
BOOL DrawView(Dc& dc, const DibView& v, QRect src, QRect dst, bool mirrorX, bool mirrorY, bool smooth,
              unsigned rop3)
{
    if (dst.isEmpty() || src.isEmpty())
        return TRUE;
    Target t(dc);
    if (!t.image)
        return TRUE;
    t.Wrote(dst);
    const QRegion area = t.clip & QRegion(dst);
    if (area.isEmpty())
        return TRUE;
    const int dw = dst.width(), dh = dst.height(), sw = src.width(), sh = src.height();
    const bool plainCopy = rop3 == 0xCC && !t.mono;

    if (smooth && (dw != sw || dh != sh))
    {
        // Averaging scale: convert the source rectangle once, scale it, then copy.
        QImage part(sw, sh, QImage::Format_RGB32);
        for (int y = 0; y < sh; ++y)
        {
            const int py = src.y() + y;
            uint32_t* out = reinterpret_cast<uint32_t*>(part.scanLine(y));
            if (py < 0 || py >= v.height)
            {
                std::memset(out, 0, size_t(sw) * 4);
                continue;
            }
            const uint8_t* row = v.Row(py);
            for (int x = 0; x < sw; ++x)
            {
                const int px = src.x() + x;
                if (px < 0 || px >= v.width)
                {
                    out[x] = 0xFF000000u;
                    continue;
                }
                const uint8_t* s = row + size_t(px) * size_t(v.bytesPerPixel);
                out[x] = 0xFF000000u | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
            }
        }
        part =
            part.mirrored(mirrorX, mirrorY).scaled(dw, dh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        part = part.convertToFormat(QImage::Format_RGB32);
        for (const QRect& r : area)
            for (int y = r.top(); y <= r.bottom(); ++y)
            {
                uint32_t* line = reinterpret_cast<uint32_t*>(t.image->scanLine(y));
                const uint32_t* s = reinterpret_cast<const uint32_t*>(part.constScanLine(y - dst.y()));
                for (int x = r.left(); x <= r.right(); ++x)
                {
                    const uint32_t px = s[x - dst.x()] | 0xFF000000u;
                    line[x] = plainCopy ? px
                                        : (t.mono ? MonoOf(ApplyRop3(rop3, 0, px, line[x]))
                                                  : ApplyRop3(rop3, 0, px, line[x]));
                }
            }
        return TRUE;
    }

    // Nearest pixel: byte offset of the source pixel for every destination column (-1 outside the picture).
    std::vector<ptrdiff_t> xoff(static_cast<size_t>(dw), -1);
    bool allInside = true;
    for (int i = 0; i < dw; ++i)
    {
        int k = StretchSourceIndex(i, sw, dw);
        if (mirrorX)
            k = sw - 1 - k;
        const int px = src.x() + k;
        xoff[size_t(i)] = (px >= 0 && px < v.width) ? ptrdiff_t(px) * v.bytesPerPixel : -1;
        allInside = allInside && xoff[size_t(i)] >= 0;
    }
    // Destination columns from here on take the source row's last pixel (several of them when the picture
    // is stretched wider): as a 24-bit pixel it could be the last bytes of the picture, so those columns are
    // read byte by byte.
    int iWordEnd = dw;
    if (v.bytesPerPixel != 4 && !mirrorX)
        while (iWordEnd > 0 && xoff[size_t(iWordEnd - 1)] == ptrdiff_t(v.width - 1) * v.bytesPerPixel)
            --iWordEnd;
    // Rows found once: scanLine() would ask the image to detach on every call.
    uint8_t* const bits = t.image->bits();
    const size_t bpl = size_t(t.image->bytesPerLine());
    const ptrdiff_t* const xo = xoff.data();
    const int x0 = dst.x();
    for (const QRect& r : area)
    {
        int lastRow = -1; // source row of the destination row above, when that row was wholly drawn from it
        for (int y = r.top(); y <= r.bottom(); ++y)
        {
            const int i = y - dst.y();
            int k = StretchSourceIndex(i, sh, dh);
            if (mirrorY)
                k = sh - 1 - k;
            const int py = src.y() + k;
            if (py < 0 || py >= v.height)
            {
                lastRow = -1;
                continue;
            }
            uint32_t* line = reinterpret_cast<uint32_t*>(bits + size_t(y) * bpl);
            if (plainCopy && py == lastRow)
            {
                // The same source row as the row above: the same pixels.
                const uint32_t* above = reinterpret_cast<const uint32_t*>(bits + size_t(y - 1) * bpl);
                std::memcpy(line + r.left(), above + r.left(), size_t(r.width()) * 4);
                continue;
            }
            const uint8_t* row = v.Row(py);
            if (plainCopy && allInside)
            {
                // A pixel as one 4-byte load (a 24-bit pixel's fourth byte is the next pixel's), except the
                // columns of the row's last 24-bit pixel, and a mirrored row (its columns run backwards),
                // which are read byte by byte.
                const int xEnd = v.bytesPerPixel == 4 ? r.right() + 1
                                 : mirrorX            ? r.left()
                                                      : std::clamp(x0 + iWordEnd, r.left(), r.right() + 1);
                for (int x = r.left(); x < xEnd; ++x)
                {
                    uint32_t px;
                    std::memcpy(&px, row + xo[x - x0], 4);
                    line[x] = 0xFF000000u | px;
                }
                for (int x = xEnd; x <= r.right(); ++x)
                {
                    const uint8_t* s = row + xo[x - x0];
                    line[x] = 0xFF000000u | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
                }
                lastRow = py;
            }
            else if (plainCopy)
            {
                for (int x = r.left(); x <= r.right(); ++x)
                {
                    const ptrdiff_t o = xo[x - x0];
                    if (o < 0)
                        continue;
                    const uint8_t* s = row + o;
                    line[x] = 0xFF000000u | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
                }
            }
            else
            {
                for (int x = r.left(); x <= r.right(); ++x)
                {
                    const ptrdiff_t o = xo[x - x0];
                    if (o < 0)
                        continue;
                    const uint8_t* s = row + o;
                    const uint32_t px = 0xFF000000u | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
                    const uint32_t out = ApplyRop3(rop3, 0xFF000000u, px, line[x]);
                    line[x] = t.mono ? MonoOf(out) : out;
                }
            }
        }
    }
    return TRUE;
}

QRect NormalisedRect(int x, int y, int w, int h, bool& mirrorX, bool& mirrorY)
{
    mirrorX = w < 0;
    mirrorY = h < 0;
    return QRect(w < 0 ? x + w + 1 : x, h < 0 ? y + h + 1 : y, std::abs(w), std::abs(h));
}

struct DrawDibTable
{
    std::mutex lock;
    std::set<uintptr_t> open;
    uintptr_t next = 0x100;
};
DrawDibTable& DibTable()
{
    static DrawDibTable* t = new DrawDibTable;
    return *t;
}
bool DrawDibValid(HDRAWDIB hdd)
{
    DrawDibTable& t = DibTable();
    std::lock_guard g(t.lock);
    return t.open.count(reinterpret_cast<uintptr_t>(hdd)) != 0;
}
} // namespace

int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                  int SrcWidth, int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage,
                  DWORD rop)
{
    auto dc = FindDc(hdc);
    DibView v;
    if (!dc || !lpbmi || iUsage != DIB_RGB_COLORS || !MakeView(&lpbmi->bmiHeader, lpBits, v))
        return 0;
    bool dmx, dmy, smx, smy;
    const QRect d = NormalisedRect(xDest, yDest, DestWidth, DestHeight, dmx, dmy);
    QRect s = NormalisedRect(xSrc, ySrc, SrcWidth, SrcHeight, smx, smy);
    if (v.bottomUp) // ySrc counts from the bottom row
        s.moveTop(v.height - s.y() - s.height());
    const QRect dev = ToDeviceRect(dc->st, d.left(), d.top(), d.left() + d.width(), d.top() + d.height());
    DrawView(*dc, v, s, dev, dmx != smx, dmy != smy, dc->st.stretchMode == HALFTONE, (rop >> 16) & 0xFF);
    return std::abs(SrcHeight);
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                      UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse)
{
    auto dc = FindDc(hdc);
    DibView v;
    if (!dc || !lpbmi || ColorUse != DIB_RGB_COLORS || !MakeView(&lpbmi->bmiHeader, lpvBits, v))
        return 0;
    if (w > DWORD(kMaxDibSide) || h > DWORD(kMaxDibSide) || StartScan >= UINT(v.height))
        return 0;
    // The buffer holds the scan lines StartScan .. StartScan + cLines - 1 (counted from the bottom for a
    // bottom-up DIB): view them as a picture of their own.
    const int lines = int(std::min<UINT>(cLines, UINT(v.height) - StartScan));
    if (lines <= 0)
        return 0;
    const int fullHeight = v.height;
    v.height = lines;
    // Source rectangle in full-picture coordinates from the top.
    QRect s(xSrc, v.bottomUp ? fullHeight - ySrc - int(h) : ySrc, int(w), int(h));
    // The band's top row in full-picture coordinates from the top.
    const int bandTop = v.bottomUp ? fullHeight - int(StartScan) - lines : int(StartScan);
    s.translate(0, -bandTop);
    QRect dst = ToDeviceRect(dc->st, xDest, yDest, xDest + int(w), yDest + int(h));
    // Only the rows present in the band are drawn.
    const QRect inBand = s & QRect(0, 0, v.width, v.height);
    if (inBand.isEmpty())
        return lines;
    dst = QRect(dst.x() + (inBand.x() - s.x()), dst.y() + (inBand.y() - s.y()), inBand.width(),
                inBand.height());
    DrawView(*dc, v, inBand, dst, false, false, false, 0xCC);
    return lines;
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage)
{
    auto b = Find<BitmapObj>(hbm, ObjKind::Bitmap);
    if (!FindDc(hdc) || !b || !lpbmi || usage != DIB_RGB_COLORS)
        return 0;
    BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    std::lock_guard g(b->lock);
    const int w = b->image.width(), ht = b->image.height();
    if (!lpvBits)
    {
        if (h.biSize < sizeof(BITMAPINFOHEADER))
            return 0;
        h.biWidth = w;
        h.biHeight = ht;
        h.biPlanes = 1;
        if (h.biBitCount != 24 && h.biBitCount != 32)
            h.biBitCount = 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = DWORD(((size_t(w) * h.biBitCount + 31) / 32) * 4 * size_t(ht));
        return 1;
    }
    if (h.biBitCount != 24 && h.biBitCount != 32)
        return 0;
    if (h.biWidth != w || h.biHeight == 0)
        return 0;
    const bool bottomUp = h.biHeight > 0;
    const int bpp = h.biBitCount / 8;
    const size_t stride = ((size_t(w) * h.biBitCount + 31) / 32) * 4;
    if (start >= UINT(ht))
        return 0;
    const int lines = int(std::min<UINT>(cLines, UINT(ht) - start));
    auto* out = static_cast<uint8_t*>(lpvBits);
    for (int i = 0; i < lines; ++i)
    {
        // Scan line start + i, counted from the bottom for a bottom-up request.
        const int scan = int(start) + i;
        const int y = bottomUp ? ht - 1 - scan : scan;
        const auto* line = reinterpret_cast<const uint32_t*>(b->image.constScanLine(y));
        uint8_t* d = out + size_t(i) * stride;
        for (int x = 0; x < w; ++x, d += bpp)
        {
            const uint32_t p = line[x];
            d[0] = uint8_t(p);
            d[1] = uint8_t(p >> 8);
            d[2] = uint8_t(p >> 16);
            if (bpp == 4)
                d[3] = 0;
        }
        for (size_t pad = size_t(w) * size_t(bpp); pad < stride; ++pad)
            out[size_t(i) * stride + pad] = 0;
    }
    h.biSizeImage = DWORD(stride * size_t(ht));
    return lines;
}

int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi,
              UINT usage)
{
    (void)hdc;
    auto b = Find<BitmapObj>(hbm, ObjKind::Bitmap);
    DibView v;
    if (!b || !lpbmi || usage != DIB_RGB_COLORS)
        return 0;
    BITMAPINFOHEADER band = lpbmi->bmiHeader;
    if (start >= UINT(std::abs(band.biHeight)) && band.biHeight != 0)
        return 0;
    const int fullHeight = std::abs(band.biHeight);
    const int lines = int(std::min<UINT>(cLines, UINT(fullHeight) - start));
    band.biHeight = band.biHeight > 0 ? lines : -lines;
    band.biSizeImage = 0;
    if (lines <= 0 || !MakeView(&band, lpBits, v))
        return 0;
    std::lock_guard g(b->lock);
    const int bandTop = v.bottomUp ? fullHeight - int(start) - lines : int(start);
    for (int y = 0; y < lines; ++y)
    {
        const int ty = bandTop + y;
        if (ty < 0 || ty >= b->image.height())
            continue;
        uint32_t* line = reinterpret_cast<uint32_t*>(b->image.scanLine(ty));
        const uint8_t* row = v.Row(y);
        const int w = std::min(v.width, b->image.width());
        for (int x = 0; x < w; ++x)
        {
            const uint8_t* s = row + size_t(x) * size_t(v.bytesPerPixel);
            const uint32_t px = 0xFF000000u | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
            line[x] = b->mono ? MonoOf(px) : px;
        }
    }
    return lines;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                       const BITMAPINFO* pbmi, UINT iUsage)
{
    if (!pbmih)
        return nullptr;
    HBITMAP h = CreateCompatibleBitmap(hdc, pbmih->biWidth, std::abs(pbmih->biHeight));
    if (h && (flInit & CBM_INIT) && pjBits && pbmi)
        SetDIBits(hdc, h, 0, UINT(std::abs(pbmih->biHeight)), pjBits, pbmi, iUsage);
    return h;
}

int StretchSourceIndex(int i, int nSrc, int nDst)
{
    if (nSrc == nDst || nDst <= 0)
        return i;
    return int((int64_t(2 * i + 1) * nSrc) / (2 * int64_t(nDst)));
}

// ---- DrawDib ----

HDRAWDIB DrawDibOpen()
{
    DrawDibTable& t = DibTable();
    std::lock_guard g(t.lock);
    t.next += 0x10;
    t.open.insert(t.next);
    return reinterpret_cast<HDRAWDIB>(t.next);
}

BOOL DrawDibClose(HDRAWDIB hdd)
{
    DrawDibTable& t = DibTable();
    std::lock_guard g(t.lock);
    return t.open.erase(reinterpret_cast<uintptr_t>(hdd)) ? TRUE : FALSE;
}

BOOL DrawDibBegin(HDRAWDIB hdd, HDC hdc, int dxDst, int dyDst, LPBITMAPINFOHEADER lpbi, int dxSrc, int dySrc,
                  UINT wFlags)
{
    (void)hdc, (void)dxDst, (void)dyDst, (void)lpbi, (void)dxSrc, (void)dySrc, (void)wFlags;
    return DrawDibValid(hdd) ? TRUE : FALSE;
}

BOOL DrawDibEnd(HDRAWDIB hdd)
{
    return DrawDibValid(hdd) ? TRUE : FALSE;
}

BOOL DrawDibDraw(HDRAWDIB hdd, HDC hdc, int xDst, int yDst, int dxDst, int dyDst, LPBITMAPINFOHEADER lpbi,
                 LPVOID lpBits, int xSrc, int ySrc, int dxSrc, int dySrc, UINT wFlags)
{
    if (!DrawDibValid(hdd) || !lpbi)
        return FALSE;
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    if (!lpBits) // the bits follow the header
        lpBits = reinterpret_cast<uint8_t*>(lpbi) + lpbi->biSize;
    DibView v;
    if (!MakeView(lpbi, lpBits, v))
        return FALSE;
    if (dxSrc == -1)
        dxSrc = v.width;
    if (dySrc == -1)
        dySrc = v.height;
    if (dxDst == -1)
        dxDst = dxSrc;
    if (dyDst == -1)
        dyDst = dySrc;
    if (dxSrc <= 0 || dySrc <= 0 || dxDst <= 0 || dyDst <= 0)
        return FALSE;
    // The source rectangle counts from the picture's top-left corner.
    const QRect src(xSrc, ySrc, dxSrc, dySrc);
    const QRect dev = ToDeviceRect(dc->st, xDst, yDst, xDst + dxDst, yDst + dyDst);
    return DrawView(*dc, v, src, dev, false, false, (wFlags & DDF_HALFTONE) != 0, 0xCC);
}
