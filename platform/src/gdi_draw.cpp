// Block transfers, fills, shapes and pixels.
#include "gdi_internal.h"
#include "gdiobjects.h"

#include "afxgdi.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace zr::gdi;

namespace
{
// A handle that no longer finds a pen gives the stock black pen, so a lookup failure still draws
// an outline instead of dropping it.
std::shared_ptr<PenObj> PenOf(const DcState& st)
{
    auto p = Find<PenObj>(st.pen, ObjKind::Pen);
    return p ? p : Find<PenObj>(StockObject(BLACK_PEN), ObjKind::Pen);
}

std::shared_ptr<BrushObj> BrushOf(const void* h)
{
    // FillRect also takes a system colour index + 1 in place of a brush.
    const uintptr_t v = reinterpret_cast<uintptr_t>(h);
    // Small handle values are read as colour index + 1, so 6 selects system colour 5. Null falls
    // outside the range and goes to the ordinary lookup below.
    if (v >= 1 && v <= 25)
        return Find<BrushObj>(GetSysColorBrush(int(v - 1)), ObjKind::Brush);
    return Find<BrushObj>(h, ObjKind::Brush);
}

// A ROP3 byte is a truth table whose bit number is 4 x pattern + 2 x source + destination. The
// pattern matters only if the high and low halves differ: 0xF0 gives 0x0F, so it does, while 0xCC
// gives 0, so it does not.
inline bool RopUsesPattern(unsigned r)
{
    return ((r >> 4) ^ r) & 0x0F;
}
// The same test for the source, comparing table entries two bits apart. 0xCC gives 0x33, so a
// source is needed; 0x55 and 0xF0 give 0, so the callers accept a null source DC for them.
inline bool RopUsesSource(unsigned r)
{
    return ((r >> 2) ^ r) & 0x33;
}

// Reads a 32-bit pixel without a bounds check, so the caller must have tested the position
// already.
inline uint32_t PixelAt(const QImage& img, int x, int y)
{
    return reinterpret_cast<const uint32_t*>(img.constScanLine(y))[x];
}

// Writes a computed pixel, reduced to black or white on a monochrome target.
inline void Put(uint32_t* line, int x, uint32_t v, bool mono)
{
    line[x] = mono ? MonoOf(v) : v;
}

// The pattern (brush) value at a device pixel for raster operations that use it: black where the brush
// leaves the pixel alone.
inline uint32_t PatternAt(const BrushObj* brush, const DcState& st, int x, int y)
{
    // The result of BrushPixel is ignored on purpose: if it writes nothing, this opaque black
    // stands as the pattern.
    uint32_t p = 0xFF000000u;
    BrushPixel(brush, st, x, y, p);
    return p;
}

// ---- block transfer core ----

struct BltArgs
{
    QRect dst; // device rectangle in the destination (normalised)
    // In a stretch these are set when exactly one of the two rectangles runs backwards on that
    // axis; the rectangles themselves have positive sizes.
    bool mirrorX = false, mirrorY = false;
    QRect src; // device rectangle in the source (normalised); empty without a source
    unsigned rop3 = 0xCC;
};

// A row of pixels copied with their alpha made opaque, four at a time where the processor has vectors.
void CopyOpaque(uint32_t* d, const uint32_t* s, int n)
{
    int i = 0;
#if defined(__SSE2__)
    // Unaligned loads and stores are used because a row may begin at any pixel of a clip
    // rectangle.
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= n; i += 4)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(v, alpha));
    }
#endif
    // Finishes what the vectors left: with n = 10 they do eight pixels and this loop two. Without
    // SSE2 it does the whole row.
    for (; i < n; ++i)
        d[i] = s[i] | 0xFF000000u;
}

// Runs a ROP3 transfer in device pixels for BitBlt, StretchBlt and PatBlt. It first settles where
// source pixels come from (the image itself, a scaled version or a copy), then takes a whole-row
// path for the plain cases or a per-pixel path that handles stretching, mirroring, patterns and
// monochrome conversion.
BOOL DoBlt(Dc& dstDc, Dc* srcDc, const BltArgs& a)
{
    const bool usesSource = RopUsesSource(a.rop3);
    if (usesSource && !srcDc)
        return FALSE;
    // The source is handed over only if the operation reads it, so a DC passed along with a
    // pattern-only operation has no influence.
    Target t(dstDc, usesSource ? srcDc : nullptr);
    if (!t.image)
        return TRUE; // nothing to draw into: not an error for a window without a surface yet
    if (usesSource && !t.srcImage)
        return FALSE;
    if (a.dst.isEmpty())
        return TRUE;
    // The full destination rectangle is reported, before clipping narrows it.
    t.Wrote(a.dst);
    std::shared_ptr<BrushObj> brush;
    if (RopUsesPattern(a.rop3))
        brush = BrushOf(dstDc.st.brush);
    const BrushObj* br = brush.get();
    // With no brush, a null brush or a solid one, the pattern is the same at each pixel and is
    // worked out once. Other styles depend on the position and go through PatternAt in the loop.
    const bool solidPattern = !br || br->style == BS_SOLID || br->style == BS_NULL;
    const uint32_t solidP = br && br->style == BS_SOLID ? ToPixel(br->colour) : 0xFF000000u;

    const QImage* srcImg = usesSource ? t.srcImage : nullptr;
    QImage scaled; // HALFTONE source, already scaled to the destination size
    QRect srcRect = a.src;
    const bool stretch = usesSource && (a.src.width() != a.dst.width() || a.src.height() != a.dst.height());
    if (stretch && dstDc.st.stretchMode == HALFTONE)
    {
        // Only the source rectangle is scaled, so the filter does not mix in neighbouring pixels
        // from outside it. From here on the source starts at (0, 0) and has the destination's
        // size, which turns the later column and row mapping into a plain copy, apart from
        // mirroring.
        QImage part = srcImg->copy(a.src);
        scaled = part.scaled(a.dst.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_RGB32);
        srcImg = &scaled;
        srcRect = QRect(QPoint(0, 0), a.dst.size());
    }
    // After a HALFTONE stretch srcImg already points at the separate scaled image, so no second
    // copy is made. Without the copy, an overlapping move would read pixels that it had already
    // overwritten.
    if (srcImg == t.image)
    {
        // Source and destination share pixels (scrolling): read from a copy of the source rectangle.
        scaled = srcImg->copy(srcRect);
        srcImg = &scaled;
        srcRect = QRect(QPoint(0, 0), srcRect.size());
    }
    const bool scaledNow = srcImg == &scaled;
    const int dw = a.dst.width(), dh = a.dst.height();
    const int sw = srcRect.width(), sh = srcRect.height();

    // Colour conversions between monochrome and colour bitmaps.
    const bool monoToColour = srcImg && t.srcMono && !t.mono && !scaledNow;
    // Going to monochrome, source pixels that match the source DC's background colour become white
    // and the others black.
    const bool colourToMono = srcImg && !t.srcMono && t.mono;
    const uint32_t fg = ToPixel(dstDc.st.textColour), bg = ToPixel(dstDc.st.bkColour);
    // The alpha byte is masked off here and in the comparison, so only the colour decides a match.
    const uint32_t srcKey = srcDc ? (ToPixel(srcDc->st.bkColour) & 0x00FFFFFFu) : 0;

    // Everything below draws only inside this region, which is the clip cut down to the
    // destination rectangle.
    QRegion area = t.clip & QRegion(a.dst);
    if (srcImg && !monoToColour && !colourToMono && !t.mono && sw == dw && sh == dh && !a.mirrorX &&
        !a.mirrorY && (a.rop3 == 0xCC || a.rop3 == 0x88 || a.rop3 == 0xEE || a.rop3 == 0x66))
    {
        // Unscaled copies and the mask operations: whole rows, no per-pixel mapping.
        area &= QRegion(srcImg->rect().translated(a.dst.x() - srcRect.x(), a.dst.y() - srcRect.y()));
        // Adding ox and oy turns a destination position into a source position. With the
        // destination at x = 10 and the source at x = 3, ox is -7 and pixel 12 is read from column
        // 5.
        const int ox = srcRect.x() - a.dst.x(), oy = srcRect.y() - a.dst.y();
        const bool bOpaqueSource = srcImg->format() == QImage::Format_RGB32;
        // Rows found once: scanLine() asks the image to detach on every call.
        uchar* const dBits = t.image->bits();
        const size_t dStride = size_t(t.image->bytesPerLine());
        const uchar* const sBits = srcImg->constBits();
        const size_t sStride = size_t(srcImg->bytesPerLine());
        for (const QRect& r : area)
            for (int y = r.top(); y <= r.bottom(); ++y)
            {
                uint32_t* d = reinterpret_cast<uint32_t*>(dBits + size_t(y) * dStride) + r.left();
                // The region was cut to the source image's bounds above, so y + oy is a valid row
                // and is not negative when it is cast to size_t.
                const uint32_t* sp =
                    reinterpret_cast<const uint32_t*>(sBits + size_t(y + oy) * sStride) + r.left() + ox;
                const int n = r.width();
                switch (a.rop3)
                {
                case 0xCC:
                    // Pixels of a 32-bit RGB picture are opaque already: the row is copied as it is.
                    if (bOpaqueSource)
                        std::memcpy(d, sp, size_t(n) * 4);
                    else
                        CopyOpaque(d, sp, n);
                    break;
                // The combining operations force alpha back to opaque, since the bitwise result
                // may not be.
                case 0x88:
                    for (int i = 0; i < n; ++i)
                        d[i] = (sp[i] & d[i]) | 0xFF000000u;
                    break;
                case 0xEE:
                    for (int i = 0; i < n; ++i)
                        d[i] = (sp[i] | d[i]) | 0xFF000000u;
                    break;
                // What remains is 0x66, exclusive or. Two opaque alpha bytes cancel to 0 here, so
                // the OR is what keeps the target opaque.
                default:
                    for (int i = 0; i < n; ++i)
                        d[i] = (sp[i] ^ d[i]) | 0xFF000000u;
                    break;
                }
            }
        return TRUE;
    }
    // Source column per destination column (nearest pixel centre), -1 outside the source.
    std::vector<int> xmap;
    if (srcImg)
    {
        // Columns map alike for each row, so the divisions are done once per column and not once
        // per pixel.
        xmap.resize(size_t(dw));
        for (int i = 0; i < dw; ++i)
        {
            // Takes the source pixel under the centre of the destination pixel. Stretching 2 to 4
            // gives columns 0, 0, 1, 1; shrinking 4 to 2 gives 1 and 3. The 64-bit product keeps
            // large sizes from overflowing.
            int k = (sw == dw) ? i : int((int64_t(2 * i + 1) * sw) / (2 * dw));
            if (a.mirrorX)
                k = sw - 1 - k;
            const int sx = srcRect.x() + k;
            // A column marked -1 is skipped later, so destination pixels with no source behind
            // them keep their value.
            xmap[size_t(i)] = (sx >= 0 && sx < srcImg->width()) ? sx : -1;
        }
    }
    for (const QRect& r : area)
    {
        for (int y = r.top(); y <= r.bottom(); ++y)
        {
            uint32_t* line = reinterpret_cast<uint32_t*>(t.image->scanLine(y));
            const uint32_t* sline = nullptr;
            if (srcImg)
            {
                const int i = y - a.dst.y();
                // Rows use the same centre rule as the columns. A row that falls outside the
                // source is skipped whole and the destination row stays as it was.
                int k = (sh == dh) ? i : int((int64_t(2 * i + 1) * sh) / (2 * dh));
                if (a.mirrorY)
                    k = sh - 1 - k;
                const int sy = srcRect.y() + k;
                if (sy < 0 || sy >= srcImg->height())
                    continue;
                sline = reinterpret_cast<const uint32_t*>(srcImg->constScanLine(sy));
            }
            for (int x = r.left(); x <= r.right(); ++x)
            {
                // Stays 0 when the operation has no source; the result then does not depend on it.
                uint32_t s = 0;
                if (sline)
                {
                    const int sx = xmap[size_t(x - a.dst.x())];
                    if (sx < 0)
                        continue;
                    s = sline[sx];
                    // Going from monochrome to colour, white source pixels take the destination
                    // DC's background colour and black ones its text colour.
                    if (monoToColour)
                        s = (s & 0x00FFFFFFu) ? bg : fg;
                    else if (colourToMono)
                        s = ((s & 0x00FFFFFFu) == srcKey) ? 0xFFFFFFFFu : 0xFF000000u;
                }
                const uint32_t p = solidPattern ? solidP : PatternAt(br, dstDc.st, x, y);
                // The old destination pixel is an input of the operation, so it is read in the
                // same step that replaces it.
                Put(line, x, ApplyRop3(a.rop3, p, s, line[x]), t.mono);
            }
        }
    }
    return TRUE;
}

// Turns a negative extent into a positive one and notes the reversal. With x = 10 and w = -3 the
// result starts at 8 and is 3 wide, covering 8, 9 and 10, so the given point stays inside as the
// far end.
QRect Normalised(int x, int y, int w, int h, bool& mirrorX, bool& mirrorY)
{
    mirrorX = w < 0;
    mirrorY = h < 0;
    return QRect(w < 0 ? x + w + 1 : x, h < 0 ? y + h + 1 : y, std::abs(w), std::abs(h));
}

// ---- shape masks ----

// A coverage mask of a shape in device pixels: 1 = brush, 2 = pen, 3 = gap of a styled pen.
struct Mask
{
    // Device rectangle covered by the mask; the pixel at its top left corner is (0, 0) of img.
    QRect box;
    QImage img; // Format_ARGB32_Premultiplied, the code in the blue byte

    explicit Mask(QRect b) : box(b)
    {
        // An empty box leaves img null. FillPath and ApplyMask test for that, and Set finds no
        // point inside such a box.
        if (!box.isEmpty())
        {
            img = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
            img.fill(0);
        }
    }
    void Set(int x, int y, uint32_t code)
    {
        // Points outside the box are dropped, so line drawing need not clip. A later code replaces
        // an earlier one at the same pixel.
        if (box.contains(x, y))
            reinterpret_cast<uint32_t*>(img.scanLine(y - box.y()))[x - box.x()] = 0xFF000000u | code;
    }
    void FillRect(const QRect& r, uint32_t code)
    {
        const QRect c = r & box;
        for (int y = c.top(); y <= c.bottom(); ++y)
        {
            uint32_t* line = reinterpret_cast<uint32_t*>(img.scanLine(y - box.y()));
            for (int x = c.left(); x <= c.right(); ++x)
                line[x - box.x()] = 0xFF000000u | code;
        }
    }
    void FillPath(const QPainterPath& path, uint32_t code)
    {
        if (img.isNull())
            return;
        QPainter p(&img);
        // The pixels hold codes, not colours. Smoothing would mix them at the edges into values
        // that mean nothing, and Source mode makes a new code replace the old one. The opaque
        // alpha keeps the premultiplied format from altering the blue byte.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // Callers pass paths in device coordinates; this shifts them to the mask's own origin.
        p.translate(-box.x(), -box.y());
        p.fillPath(path, QColor::fromRgb(0xFF000000u | code));
    }
};

// Pixels of a one-pixel line from a to b without b, as GDI draws it; styled pens skip their gaps.
void MaskLine(Mask& m, QPoint a, QPoint b, unsigned style, int& phase)
{
    // Indexed by pen style: 1 is a pixel of the pen and 0 a pixel of the gap, so a dot is three on
    // and three off.
    static const char* const kPatterns[] = {
        "",                         // solid
        "111111111111111111000000", // dash
        "111000",                   // dot
        "111111111000111000",       // dash dot
        "111111111000111000111000", // dash dot dot
    };
    // Styles beyond the table, such as PS_INSIDEFRAME, are drawn solid.
    const char* pattern = style < 5 ? kPatterns[style] : "";
    const size_t plen = std::strlen(pattern);
    int x0 = a.x(), y0 = a.y();
    const int x1 = b.x(), y1 = b.y();
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // Integer error stepping. From (0, 0) to (3, 1) err starts at 3 - 1 = 2 and the pixels set are
    // (0, 0), (1, 0) and (2, 1); the end (3, 1) is left out. A line of no length sets nothing.
    int err = dx + dy;
    while (!(x0 == x1 && y0 == y1))
    {
        uint32_t code = 2;
        if (plen)
        {
            // The caller owns phase and passes it on from segment to segment, so the pattern
            // continues round corners instead of restarting.
            code = pattern[size_t(phase) % plen] == '1' ? 2 : 3;
            ++phase;
        }
        m.Set(x0, y0, code);
        // Both tests use the error from before either step. If both hold, x and y move together
        // and the step is diagonal.
        const int e2 = 2 * err;
        if (e2 >= dy)
        {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx)
        {
            err += dx;
            y0 += sy;
        }
    }
}

// Applies a mask to the DC's target with the pen, the brush and the current ROP2.
void ApplyMask(Dc& dc, const Mask& m, const PenObj* pen, const BrushObj* brush)
{
    if (m.img.isNull())
        return;
    Target t(dc);
    if (!t.image)
        return;
    const int rop = dc.st.rop2;
    // The pen may be null if the mask holds no pixel with code 2.
    const uint32_t penPx = pen ? ToPixel(pen->colour) : 0;
    const uint32_t gapPx = ToPixel(dc.st.bkColour);
    // Gaps of a styled pen are filled with the background colour in OPAQUE mode; in any other mode
    // the pixels below show through.
    const bool gapDrawn = dc.st.bkMode == OPAQUE;
    // Cutting the clip to the mask's box also keeps the index into the mask row within its bounds.
    const QRegion area = t.clip & QRegion(m.box);
    for (const QRect& r : area)
    {
        for (int y = r.top(); y <= r.bottom(); ++y)
        {
            uint32_t* line = reinterpret_cast<uint32_t*>(t.image->scanLine(y));
            const uint32_t* mline = reinterpret_cast<const uint32_t*>(m.img.constScanLine(y - m.box.y()));
            for (int x = r.left(); x <= r.right(); ++x)
            {
                const uint32_t code = mline[x - m.box.x()] & 0xFF;
                uint32_t src;
                if (code == 1)
                {
                    // A false result means the brush has nothing to draw here, so the pixel is
                    // left alone and src is not read.
                    if (!BrushPixel(brush, dc.st, x, y, src))
                        continue;
                }
                else if (code == 2)
                    src = penPx;
                else if (code == 3 && gapDrawn)
                    src = gapPx;
                else
                    continue;
                Put(line, x, ApplyRop2(rop, src, line[x]), t.mono);
            }
        }
    }
}

} // namespace

// Factor from logical to device units for pen widths and corner sizes, taken from the horizontal
// extents alone. A viewport of 200 over a window of 100 gives 2.0. The sign is dropped because
// extents may be negative, and a zero window width gives 1.0 instead of a division by zero.
double zr::gdi::DeviceScale(const DcState& st)
{
    if (st.mapMode == MM_TEXT || st.windowExt.width() == 0)
        return 1.0;
    return std::abs(double(st.viewportExt.width()) / st.windowExt.width());
}

namespace
{
// Zero means there is no outline at all. Any other pen is at least one device pixel wide, however
// small the scale: width 3 at scale 0.5 rounds to 2, and width 0 gives 1.
int PenWidth(const DcState& st, const PenObj* pen)
{
    if (!pen || pen->style == PS_NULL)
        return 0;
    return std::max(1, int(std::lround(pen->width * DeviceScale(st))));
}

enum class Shape
{
    Rect,
    Round,
    Ellipse,
};

// The corner size is that of the whole corner ellipse, as RoundRect receives it, while Qt wants
// radii, hence the halving. An empty rectangle gives an empty path, as happens to the interior if
// the pen is wider than the shape.
QPainterPath ShapePath(Shape shape, const QRect& r, QSizeF corner)
{
    QPainterPath path;
    if (r.isEmpty())
        return path;
    if (shape == Shape::Ellipse)
        path.addEllipse(QRectF(r));
    else if (shape == Shape::Round)
        path.addRoundedRect(QRectF(r), corner.width() / 2, corner.height() / 2);
    else
        path.addRect(QRectF(r));
    return path;
}

// Shared by Rectangle, RoundRect and Ellipse. It maps the box to device pixels, works out the
// outer edge of the outline and the interior within it, marks both in a Mask and lets ApplyMask
// paint them. Rectangles on a printer DC take a path of their own.
BOOL DrawShape(HDC hdc, Shape shape, int l, int t, int r, int b, int cw, int ch)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    auto pen = PenOf(dc->st);
    auto brush = BrushOf(dc->st.brush);
    const QRect box = ToDeviceRect(dc->st, l, t, r, b);
    const int w = PenWidth(dc->st, pen.get());
    const double s = DeviceScale(dc->st);
    const QSizeF corner(cw * s, ch * s);
    // The outside edge of the outline. A wide pen straddles the box: w = 5 adds two pixels on each
    // side, w = 4 adds one at the left and top and two at the right and bottom. PS_INSIDEFRAME
    // keeps the whole width within the box.
    QRect outer = box;
    if (w == 0)
        outer = box.adjusted(0, 0, -1, -1); // without a pen the shape is one pixel smaller
    else if (pen->style != PS_INSIDEFRAME && w > 1)
        outer = box.adjusted(-(w - 1) / 2, -(w - 1) / 2, w / 2, w / 2);
    if (outer.isEmpty())
        return TRUE;
    // The brush's area, which is the outer rectangle less the pen's width on each side. Without a
    // pen both rectangles are the same.
    const QRect inner = outer.adjusted(w, w, -w, -w);
    if (dc->kind == DcKind::Printer)
    {
        // A printer gets the rectangles and colours themselves, not a pixel mask. Only a solid
        // brush counts as a fill here.
        if (shape == Shape::Rect)
            PrinterFillRect(*dc, outer, inner, w > 0, w > 0 ? pen->colour : 0,
                            brush && brush->style == BS_SOLID, brush ? brush->colour : 0);
        return TRUE;
    }
    Mask m(outer);
    if (shape == Shape::Rect)
    {
        // The pen's code goes over the whole outer rectangle first and the brush's code then
        // overwrites the interior, leaving a ring w pixels wide. The other order would bury the
        // fill.
        if (w > 0)
            m.FillRect(outer, 2);
        m.FillRect(inner, 1);
    }
    else
    {
        // Same order as for rectangles. The inner corner ellipse shrinks by twice the pen width,
        // so its radii shrink by w: a corner of 20 with w = 3 becomes 14, and the radius goes from
        // 10 to 7.
        if (w > 0)
            m.FillPath(ShapePath(shape, outer, corner), 2);
        m.FillPath(ShapePath(shape, w > 0 ? inner : outer, corner - QSizeF(2 * w, 2 * w)), 1);
        if (w == 1 && pen->style >= PS_DASH && pen->style <= PS_DASHDOTDOT)
        {
            // A styled one-pixel outline: the ring's pixels alternate along the pattern (approximate).
            for (int y = 0; y < m.img.height(); ++y)
            {
                uint32_t* line = reinterpret_cast<uint32_t*>(m.img.scanLine(y));
                // Pixels are grouped in threes by x + y: sums 0 to 2 keep the pen, 3 to 5 become
                // gap, and so on. Only pixels with the pen's code change, so the fill is
                // untouched.
                for (int x = 0; x < m.img.width(); ++x)
                    if ((line[x] & 0xFF) == 2 && ((x + y) / 3) % 2)
                        line[x] = 0xFF000003u;
            }
        }
    }
    // A styled rectangle gets a fresh mask, because the solid ring in m has no gaps. One phase
    // runs through the four sides, and each side leaves out its last corner, which the next side
    // draws as its first pixel.
    if (shape == Shape::Rect && w == 1 && pen->style >= PS_DASH && pen->style <= PS_DASHDOTDOT)
    {
        Mask styled(outer);
        styled.FillRect(inner, 1);
        int phase = 0;
        const QPoint p0 = outer.topLeft(), p1 = outer.topRight(), p2 = outer.bottomRight(),
                     p3 = outer.bottomLeft();
        MaskLine(styled, p0, p1, pen->style, phase);
        MaskLine(styled, p1, p2, pen->style, phase);
        MaskLine(styled, p2, p3, pen->style, phase);
        MaskLine(styled, p3, p0, pen->style, phase);
        ApplyMask(*dc, styled, pen.get(), brush.get());
        return TRUE;
    }
    ApplyMask(*dc, m, pen.get(), brush.get());
    return TRUE;
}

// Strokes a path of device points with the DC's pen (one-pixel lines excluding the last point, or wide
// round-capped strokes).
void StrokePoints(Dc& dc, const std::vector<QPoint>& pts, bool closed, const BrushObj* fill, int fillMode)
{
    auto pen = PenOf(dc.st);
    const int w = PenWidth(dc.st, pen.get());
    if (pts.empty())
        return;
    // Starts null, so the union with the first point is just that point's pixel.
    QRect box;
    for (const QPoint& p : pts)
        box |= QRect(p, QSize(1, 1));
    // The margin of a full pen width on each side leaves room for wide strokes and their round
    // caps, which reach about half a width beyond the points.
    box = box.adjusted(-w, -w, w, w);
    Mask m(box);
    // Fewer than three points enclose nothing. The fill goes in before the stroke so that the
    // outline ends up on top of it.
    if (fill && pts.size() >= 3)
    {
        QPainterPath path;
        path.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        QPolygonF poly;
        for (const QPoint& p : pts)
            poly << QPointF(p);
        path.addPolygon(poly);
        path.closeSubpath();
        m.FillPath(path, 1);
    }
    // Each segment leaves out its last point, which the next one draws as its first. An open line
    // thus lacks its final pixel, while a closed one gets it from the closing segment. With w = 0
    // only the fill remains.
    if (w == 1)
    {
        int phase = 0;
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            MaskLine(m, pts[i], pts[i + 1], pen->style, phase);
        if (closed && pts.size() > 1)
            MaskLine(m, pts.back(), pts.front(), pen->style, phase);
    }
    else if (w > 1)
    {
        QPainterPath path;
        // Half a pixel moves each point to the centre of its pixel, so that a wide stroke lies
        // evenly around the pixels a thin line would hit.
        path.moveTo(QPointF(pts[0]) + QPointF(0.5, 0.5));
        for (size_t i = 1; i < pts.size(); ++i)
            path.lineTo(QPointF(pts[i]) + QPointF(0.5, 0.5));
        if (closed)
            path.closeSubpath();
        // The stroke is turned into a closed outline, so it can be filled with the pen's code like
        // any other path.
        QPainterPathStroker stroker;
        stroker.setWidth(w);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        m.FillPath(stroker.createStroke(path), 2);
    }
    ApplyMask(dc, m, pen.get(), fill);
}

// Common end of the rectangle, frame and region fills. The region comes in logical units and is
// mapped here. With useRop2 the DC's ROP2 combines the brush with the target and rop3 is ignored;
// otherwise rop3 applies with a source of 0.
BOOL FillRegionWith(HDC hdc, const QRegion& logicalRegion, const BrushObj* brush, unsigned rop3, bool useRop2)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    QRegion dev;
    // In MM_TEXT the mapping is only a shift, so the region moves as a whole. In other modes each
    // of its rectangles is mapped by itself; the + 1 turns QRect's inclusive right and bottom into
    // the exclusive edges that ToDeviceRect takes.
    if (dc->st.mapMode == MM_TEXT)
        dev = logicalRegion.translated(dc->st.viewportOrg - dc->st.windowOrg);
    else
        for (const QRect& r : logicalRegion)
            dev += ToDeviceRect(dc->st, r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    Target t(*dc);
    if (!t.image)
        return TRUE;
    t.Wrote(dev.boundingRect());
    const QRegion area = t.clip & dev;
    // A plain copy of a solid colour needs neither the old pixels nor a pattern lookup, so the
    // pixel value is computed once and written in runs.
    if (!useRop2 && rop3 == 0xF0 && brush && brush->style == BS_SOLID)
    {
        const uint32_t px = t.mono ? MonoOf(ToPixel(brush->colour)) : ToPixel(brush->colour);
        for (const QRect& r : area)
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::fill_n(reinterpret_cast<uint32_t*>(t.image->scanLine(y)) + r.left(), r.width(), px);
        return TRUE;
    }
    for (const QRect& r : area)
        for (int y = r.top(); y <= r.bottom(); ++y)
        {
            uint32_t* line = reinterpret_cast<uint32_t*>(t.image->scanLine(y));
            for (int x = r.left(); x <= r.right(); ++x)
            {
                uint32_t p;
                if (useRop2)
                {
                    if (!BrushPixel(brush, dc->st, x, y, p))
                        continue;
                    Put(line, x, ApplyRop2(dc->st.rop2, p, line[x]), t.mono);
                }
                else
                {
                    // PatternAt gives black where the brush draws nothing, so on this path each
                    // pixel in the area is written.
                    p = PatternAt(brush, dc->st, x, y);
                    Put(line, x, ApplyRop3(rop3, p, 0, line[x]), t.mono);
                }
            }
        }
    return TRUE;
}
} // namespace

// Takes a region already in device pixels and applies no mapping, unlike FillRegionWith. The clip
// still applies, and the colour is reduced to black or white on a monochrome target.
void zr::gdi::FillDeviceRegion(Dc& dc, const QRegion& device, COLORREF colour)
{
    Target t(dc);
    if (!t.image)
        return;
    t.Wrote(device.boundingRect());
    const uint32_t px = t.mono ? MonoOf(ToPixel(colour)) : ToPixel(colour);
    for (const QRect& r : t.clip& device)
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(reinterpret_cast<uint32_t*>(t.image->scanLine(y)) + r.left(), r.width(), px);
}

// ---- block transfers ----

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    auto dst = FindDc(hdc);
    if (!dst)
        return FALSE;
    auto src = FindDc(hdcSrc);
    BltArgs a;
    // The truth table sits in bits 16 to 23 of the operation code: SRCCOPY, 0x00CC0020, gives
    // 0xCC.
    a.rop3 = (rop >> 16) & 0xFF;
    if (RopUsesSource(a.rop3) && !src)
        return FALSE;
    a.dst = ToDeviceRect(dst->st, x, y, x + cx, y + cy);
    if (src)
    {
        // Only the source's origin goes through its DC's mapping. The size is taken from the
        // mapped destination, so this call does not stretch even if the two DCs are scaled
        // differently.
        const QPoint s0 = ToDevice(src->st, QPoint(x1, y1));
        a.src = QRect(s0, a.dst.size());
    }
    return DoBlt(*dst, src.get(), a);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                int wSrc, int hSrc, DWORD rop)
{
    auto dst = FindDc(hdcDest);
    if (!dst)
        return FALSE;
    auto src = FindDc(hdcSrc);
    BltArgs a;
    a.rop3 = (rop >> 16) & 0xFF;
    if (RopUsesSource(a.rop3) && !src)
        return FALSE;
    bool dmx, dmy, smx = false, smy = false;
    // Negative extents are resolved in logical units, before the mapping, and remembered as
    // reversals.
    const QRect d = Normalised(xDest, yDest, wDest, hDest, dmx, dmy);
    a.dst = ToDeviceRect(dst->st, d.left(), d.top(), d.left() + d.width(), d.top() + d.height());
    if (src)
    {
        const QRect s = Normalised(xSrc, ySrc, wSrc, hSrc, smx, smy);
        a.src = ToDeviceRect(src->st, s.left(), s.top(), s.left() + s.width(), s.top() + s.height());
        // A source without area leaves nothing to copy, which counts as success.
        if (a.src.isEmpty())
            return TRUE;
    }
    // Reversing both rectangles on an axis cancels out; the picture is mirrored only if one of
    // them is reversed.
    a.mirrorX = dmx != smx;
    a.mirrorY = dmy != smy;
    return DoBlt(*dst, src.get(), a);
}

namespace
{
// x x a / 255 for the four bytes of a pixel at once, rounded as the text and image blending rounds.
inline uint32_t ByteMul(uint32_t x, uint32_t a)
{
    // Blue and red are multiplied together, each in a 16-bit lane of its own. For 200 x 128 the
    // product is 25600, and (25600 + 100 + 128) >> 8 gives 100. The largest sum, 65025 + 254 +
    // 128, still fits in 16 bits, so no lane spills into the next.
    uint32_t t = (x & 0xFF00FFu) * a;
    t = ((t + ((t >> 8) & 0xFF00FFu) + 0x800080u) >> 8) & 0xFF00FFu;
    // Green and alpha are moved down for the product. Their result is already in the upper byte of
    // each lane, so it is masked in place without shifting back.
    x = ((x >> 8) & 0xFF00FFu) * a;
    x = (x + ((x >> 8) & 0xFF00FFu) + 0x800080u) & 0xFF00FF00u;
    return x | t;
}
} // namespace

// Premultiplied pixels of s laid over d from x to the end (exclusive) as the per-pixel loop of AlphaBlend
// lays them, four at a time where the processor has vectors: a transparent source pixel leaves d alone, an
// opaque one replaces it, any other adds d x (255 - alpha) / 255. Returns the first pixel not done.
int BlendOverFast(uint32_t* d, const uint32_t* s, int x, int end, bool bOpaqueTarget)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i k80 = _mm_set1_epi16(0x80);
    // Zero for a target that carries its own alpha, so the OR further down changes nothing there.
    const __m128i opaque = _mm_set1_epi32(bOpaqueTarget ? int(0xFF000000u) : 0);
    // Only whole groups of four are done. The caller's loop finishes the one to three pixels that
    // may remain, or the whole row when there is no SSE2 and x comes back unchanged.
    for (; x + 4 <= end; x += 4)
    {
        const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sp, zero)) == 0xFFFF)
            continue; // nothing to lay over these four
        const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
        // 255 - alpha in every byte's 16-bit lane, for two pixels per half.
        const __m128i a32 = _mm_srli_epi32(sp, 24);
        const __m128i inv32 = _mm_sub_epi32(_mm_set1_epi32(255), a32);
        // Copies the factor into both halves of each 32-bit lane; the unpacking then doubles it
        // again, giving each pixel four equal factors for its four channels.
        const __m128i inv16 = _mm_or_si128(inv32, _mm_slli_epi32(inv32, 16));
        const __m128i invLo = _mm_unpacklo_epi32(inv16, inv16);
        const __m128i invHi = _mm_unpackhi_epi32(inv16, inv16);
        // x x a / 255 rounded as ByteMul: t = x a; (t + (t >> 8) + 0x80) >> 8.
        auto mul = [&](__m128i x16, __m128i a16)
        {
            const __m128i t = _mm_mullo_epi16(x16, a16);
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), k80), 8);
        };
        const __m128i lo = mul(_mm_unpacklo_epi8(dp, zero), invLo);
        const __m128i hi = mul(_mm_unpackhi_epi8(dp, zero), invHi);
        // The sum as one 32-bit number per pixel, as the loop adds it.
        const __m128i blended = _mm_add_epi32(sp, _mm_packus_epi16(lo, hi));
        // Alpha 255 takes the source as it is; alpha 0 with colour bits still adds (as the loop does).
        const __m128i full = _mm_cmpeq_epi32(a32, _mm_set1_epi32(255));
        const __m128i none = _mm_cmpeq_epi32(sp, zero);
        // Selects per pixel without branching: the source where its alpha is 255, the blended sum
        // elsewhere.
        __m128i v = _mm_or_si128(_mm_and_si128(full, sp), _mm_andnot_si128(full, blended));
        v = _mm_or_si128(v, opaque);
        // Pixels with an all-zero source get their old value back. This comes after the opaque OR,
        // so that even their alpha byte stays as it was, as in the caller's loop.
        v = _mm_or_si128(_mm_and_si128(none, dp), _mm_andnot_si128(none, v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), v);
    }
#else
    (void)d, (void)s, (void)end, (void)bOpaqueTarget;
#endif
    return x;
}

BOOL AlphaBlend(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                int wSrc, int hSrc, BLENDFUNCTION ftn)
{
    auto dst = FindDc(hdcDest);
    auto src = FindDc(hdcSrc);
    // Only source-over blending at equal, non-negative sizes is handled; stretching is refused.
    if (!dst || !src || ftn.BlendOp != AC_SRC_OVER || wDest != wSrc || hDest != hSrc || wDest < 0 ||
        hDest < 0)
        return FALSE;
    const QRect d = ToDeviceRect(dst->st, xDest, yDest, xDest + wDest, yDest + hDest);
    const QPoint s0 = ToDevice(src->st, QPoint(xSrc, ySrc));
    Target t(*dst, src.get());
    if (!t.image)
        return TRUE;
    if (!t.srcImage)
        return FALSE;
    t.Wrote(d);
    const uint32_t sca = ftn.SourceConstantAlpha;
    const bool bAlpha = (ftn.AlphaFormat & AC_SRC_ALPHA) != 0;
    const bool bOpaqueTarget = t.image->format() == QImage::Format_RGB32;
    const int ox = s0.x() - d.x(), oy = s0.y() - d.y();
    QRegion area = t.clip & QRegion(d);
    // Cutting the area to the source image keeps the rows and columns read below within its
    // bounds.
    area &= QRegion(t.srcImage->rect().translated(-ox, -oy));
    // The vector path knows neither a constant alpha nor the reduction to black and white, and it
    // relies on the source's own alpha.
    const bool bPlainOver = bAlpha && sca == 255 && !t.mono;
    for (const QRect& r : area)
        for (int y = r.top(); y <= r.bottom(); ++y)
        {
            uint32_t* line = reinterpret_cast<uint32_t*>(t.image->scanLine(y));
            // The row pointer is shifted by ox, so the destination's x indexes both rows.
            const uint32_t* sline = reinterpret_cast<const uint32_t*>(t.srcImage->constScanLine(y + oy)) + ox;
            int x = r.left();
            if (bPlainOver)
                x = BlendOverFast(line, sline, x, r.right() + 1, bOpaqueTarget);
            for (; x <= r.right(); ++x)
            {
                // Without AC_SRC_ALPHA the source's alpha byte is ignored and the pixel counts as
                // opaque.
                uint32_t sp = bAlpha ? sline[x] : (sline[x] | 0xFF000000u);
                // All four channels are scaled, so the pixel stays premultiplied: an opaque pixel
                // with a constant of 128 ends with alpha 128, and the destination then keeps 127 /
                // 255 of its value.
                if (sca != 255)
                    sp = ByteMul(sp, sca);
                const uint32_t a = sp >> 24;
                if (a == 0 && sp == 0)
                    continue;
                uint32_t v = a == 255 ? sp : sp + ByteMul(line[x], 255 - a);
                if (bOpaqueTarget)
                    v |= 0xFF000000u;
                line[x] = t.mono ? MonoOf(v) : v;
            }
        }
    return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    BltArgs a;
    a.rop3 = (rop >> 16) & 0xFF;
    // There is no source DC here, so operations that need one are refused before anything is
    // drawn.
    if (RopUsesSource(a.rop3))
        return FALSE;
    bool mx, my;
    // A fill looks the same in either direction, so the reversal flags are dropped and only the
    // corrected rectangle is used.
    const QRect r = Normalised(x, y, w, h, mx, my);
    a.dst = ToDeviceRect(dc->st, r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    return DoBlt(*dc, nullptr, a);
}

// ---- fills ----

BOOL FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    auto brush = BrushOf(hbr);
    if (!lprc || !brush)
        return FALSE;
    // An empty or inverted rectangle succeeds without drawing.
    if (lprc->right <= lprc->left || lprc->bottom <= lprc->top)
        return TRUE;
    return FillRegionWith(hDC,
                          QRegion(lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top),
                          brush.get(), 0xF0, false);
}

BOOL FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    auto brush = BrushOf(hbr);
    if (!lprc || !brush)
        return FALSE;
    // QRect's corner constructor takes inclusive corners, while a RECT's right and bottom are
    // exclusive, hence the - 1.
    const QRect r(QPoint(lprc->left, lprc->top), QPoint(lprc->right - 1, lprc->bottom - 1));
    if (r.isEmpty())
        return TRUE;
    // The frame is one logical unit thick: 10 x 6 less its 8 x 4 interior leaves 28. A rectangle
    // at most two units wide or high has no interior and is filled completely.
    QRegion frame = QRegion(r) - QRegion(r.adjusted(1, 1, -1, -1));
    return FillRegionWith(hDC, frame, brush.get(), 0xF0, false);
}

BOOL InvertRect(HDC hDC, const RECT* lprc)
{
    if (!lprc)
        return FALSE;
    // Goes through PatBlt, so reversed coordinates are put in order there and not rejected.
    return PatBlt(hDC, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top, DSTINVERT);
}

BOOL DrawFocusRect(HDC hDC, const RECT* lprc)
{
    auto dc = FindDc(hDC);
    if (!dc || !lprc)
        return FALSE;
    const QRect r = ToDeviceRect(dc->st, lprc->left, lprc->top, lprc->right, lprc->bottom);
    if (r.isEmpty())
        return TRUE;
    // A dotted rectangle drawn by XOR (every other pixel), so drawing it again removes it.
    Mask m(r);
    for (int x = r.left(); x <= r.right(); ++x)
    {
        if ((x - r.left()) % 2 == 0)
        {
            m.Set(x, r.top(), 2);
            m.Set(x, r.bottom(), 2);
        }
    }
    // The corners may be marked by both loops. Since the mask stores a code and does not toggle,
    // they are still inverted just once.
    for (int y = r.top(); y <= r.bottom(); ++y)
    {
        if ((y - r.top()) % 2 == 0)
        {
            m.Set(r.left(), y, 2);
            m.Set(r.right(), y, 2);
        }
    }
    // XOR with white flips all colour bits, so the dots stand out against most backgrounds.
    PenObj white;
    white.colour = 0xFFFFFF;
    // The ROP2 belongs to the DC and is changed only for this one drawing step; the caller's mode
    // must be back afterwards.
    const int oldRop = dc->st.rop2;
    dc->st.rop2 = R2_XORPEN;
    ApplyMask(*dc, m, &white, nullptr);
    dc->st.rop2 = oldRop;
    return TRUE;
}

BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags)
{
    auto dc = FindDc(hdc);
    if (!dc || !qrc)
        return FALSE;
    // Works on a copy, so the caller's rectangle is not changed.
    RECT r = *qrc;
    // Draws one ring of one-unit lines, with one colour for the top and left and another for the
    // bottom and right. The latter come last, so they own the top right and bottom left corners
    // that the sides share.
    auto line = [&](const RECT& rc, COLORREF tl, COLORREF brc)
    {
        auto solid = [&](int l, int t, int rr, int b, COLORREF c)
        {
            BrushObj br;
            br.colour = c;
            if (rr > l && b > t)
                FillRegionWith(hdc, QRegion(l, t, rr - l, b - t), &br, 0xF0, false);
        };
        if (grfFlags & BF_TOP)
            solid(rc.left, rc.top, rc.right, rc.top + 1, tl);
        if (grfFlags & BF_LEFT)
            solid(rc.left, rc.top, rc.left + 1, rc.bottom, tl);
        if (grfFlags & BF_BOTTOM)
            solid(rc.left, rc.bottom - 1, rc.right, rc.bottom, brc);
        if (grfFlags & BF_RIGHT)
            solid(rc.right - 1, rc.top, rc.right, rc.bottom, brc);
    };
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER))
    {
        // If both outer bits are set, the raised look wins; the inner edge follows the same rule.
        const bool raised = edge & BDR_RAISEDOUTER;
        line(r, GetSysColor(raised ? COLOR_3DLIGHT : COLOR_3DSHADOW),
             GetSysColor(raised ? COLOR_3DDKSHADOW : COLOR_3DHIGHLIGHT));
        // Only the sides that were asked for move inwards, so the inner edge lies directly inside
        // the outer one and still reaches the border where no line was drawn.
        r.left += (grfFlags & BF_LEFT) ? 1 : 0;
        r.top += (grfFlags & BF_TOP) ? 1 : 0;
        r.right -= (grfFlags & BF_RIGHT) ? 1 : 0;
        r.bottom -= (grfFlags & BF_BOTTOM) ? 1 : 0;
    }
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER))
    {
        const bool raised = edge & BDR_RAISEDINNER;
        line(r, GetSysColor(raised ? COLOR_3DHIGHLIGHT : COLOR_3DDKSHADOW),
             GetSysColor(raised ? COLOR_3DSHADOW : COLOR_3DLIGHT));
    }
    return TRUE;
}

// ---- shapes ----

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    return DrawShape(hdc, Shape::Rect, left, top, right, bottom, 0, 0);
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height)
{
    return DrawShape(hdc, Shape::Round, left, top, right, bottom, width, height);
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    return DrawShape(hdc, Shape::Ellipse, left, top, right, bottom, 0, 0);
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    if (lppt)
        *lppt = POINT{dc->st.pos.x(), dc->st.pos.y()};
    // The position is kept in logical units and mapped only when a line is drawn, so a change of
    // mapping in between affects where that line begins.
    dc->st.pos = QPoint(x, y);
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    // The end pixel is left to the next line. In a chain of LineTo calls each joint is therefore
    // drawn once, which matters for XOR drawing.
    std::vector<QPoint> pts{ToDevice(dc->st, dc->st.pos), ToDevice(dc->st, QPoint(x, y))};
    StrokePoints(*dc, pts, false, nullptr, ALTERNATE);
    dc->st.pos = QPoint(x, y);
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* apt, int cpt)
{
    auto dc = FindDc(hdc);
    // The current position is neither used nor moved; at least two points are required.
    if (!dc || !apt || cpt < 2)
        return FALSE;
    std::vector<QPoint> pts;
    for (int i = 0; i < cpt; ++i)
        pts.push_back(ToDevice(dc->st, QPoint(apt[i].x, apt[i].y)));
    StrokePoints(*dc, pts, false, nullptr, ALTERNATE);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt)
{
    auto dc = FindDc(hdc);
    if (!dc || !apt || cpt < 2)
        return FALSE;
    std::vector<QPoint> pts;
    for (int i = 0; i < cpt; ++i)
        pts.push_back(ToDevice(dc->st, QPoint(apt[i].x, apt[i].y)));
    auto brush = BrushOf(dc->st.brush);
    // Two points pass the check above but enclose no area, so StrokePoints draws only the outline,
    // there and back.
    StrokePoints(*dc, pts, true, brush.get(), dc->st.polyFillMode);
    return TRUE;
}

BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr)
{
    auto brush = BrushOf(hbr);
    // Looked up only to reject a handle that is not a region; the shape itself comes from
    // RegionOfHandle.
    auto rgn = Find<RegionObj>(hrgn, ObjKind::Region);
    if (!brush || !rgn)
        return FALSE;
    return FillRegionWith(hdc, RegionOfHandle(hrgn), brush.get(), 0xF0, false);
}

BOOL PaintRgn(HDC hdc, HRGN hrgn)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    return FillRgn(hdc, hrgn, static_cast<HBRUSH>(dc->st.brush));
}

BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h)
{
    auto brush = BrushOf(hbr);
    auto rgn = Find<RegionObj>(hrgn, ObjKind::Region);
    if (!brush || !rgn || w < 0 || h < 0)
        return FALSE;
    const QRegion r = RegionOfHandle(hrgn);
    // Keeps the points whose neighbours w to the left and right and h above and below are in the
    // region too. For columns 0 to 9 and w = 2 that leaves 2 to 7, so the frame is two columns on
    // each side. A w of 0 gives no frame at the sides.
    QRegion inner = r;
    inner &= r.translated(w, 0);
    inner &= r.translated(-w, 0);
    inner &= r.translated(0, h);
    inner &= r.translated(0, -h);
    return FillRegionWith(hdc, r - inner, brush.get(), 0xF0, false);
}

BOOL InvertRgn(HDC hdc, HRGN hrgn)
{
    if (!Find<RegionObj>(hrgn, ObjKind::Region))
        return FALSE;
    // 0x55 inverts the destination and ignores the pattern, which is why no brush is needed.
    return FillRegionWith(hdc, RegionOfHandle(hrgn), nullptr, 0x55, false);
}

// ---- pixels ----

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return CLR_INVALID;
    const QPoint p = ToDevice(dc->st, QPoint(x, y));
    Target t(*dc);
    // A point outside the clip is not drawn and returns CLR_INVALID, which SetPixelV reports as
    // failure.
    if (!t.image || !t.clip.contains(p))
        return CLR_INVALID;
    uint32_t* line = reinterpret_cast<uint32_t*>(t.image->scanLine(p.y()));
    Put(line, p.x(), ToPixel(color), t.mono);
    // Returns the colour as stored, so on a monochrome target it may differ from the one asked
    // for.
    return FromPixel(line[p.x()]);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color)
{
    return SetPixel(hdc, x, y, color) != CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return CLR_INVALID;
    const QPoint p = ToDevice(dc->st, QPoint(x, y));
    Target t(*dc, nullptr, false);
    // PixelAt does not check bounds, so the position is tested against the clip first.
    if (!t.image || !t.clip.contains(p))
        return CLR_INVALID;
    return FromPixel(PixelAt(*t.image, p.x(), p.y()));
}
