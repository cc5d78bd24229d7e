// YUV 4:2:0 to BGR24 conversion with the fixed-point rule of the original MMX code, and alpha premultiplying.
// The plain row converters here are the reference; yuv_x86.cpp holds the vector forms.
#include "yuv.h"

#include "yuv_rows.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// 16-bit signed saturation, as the packed add and subtract instructions do it.
inline int Sat16(int v)
{
    return v > 32767 ? 32767 : (v < -32768 ? -32768 : v);
}

inline BYTE ClampByte(int v)
{
    return (BYTE)(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// One pixel by the rule: Y' = (Y - 16) x 74, U = Cb - 128, V = Cr - 128; B = (Y' + 129 U) >> 6,
// G = (Y' - (25 U + 52 V)) >> 6, R = (Y' + 102 V) >> 6 with 16-bit saturating sums and arithmetic shifts
// (towards minus infinity), each clamped to 0..255.
inline void PutPixel(BYTE* out, int y, int cb, int cr)
{
    const int yv = (y - 16) * 74;
    const int u = cb - 128;
    const int v = cr - 128;
    out[0] = ClampByte(Sat16(yv + 129 * u) >> 6);
    out[1] = ClampByte(Sat16(yv - Sat16(25 * u + 52 * v)) >> 6);
    out[2] = ClampByte(Sat16(yv + 102 * v) >> 6);
}

void Pair420Plain(BYTE* out0, BYTE* out1, const BYTE* y0, const BYTE* y1, const BYTE* cb, const BYTE* cr,
                  UINT n)
{
    for (UINT x = 0; x < n; ++x)
    {
        PutPixel(out0 + (size_t)x * 3, y0[x], cb[x / 2], cr[x / 2]);
        PutPixel(out1 + (size_t)x * 3, y1[x], cb[x / 2], cr[x / 2]);
    }
}

void Row420Plain(BYTE* out, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT n)
{
    for (UINT x = 0; x < n; ++x)
        PutPixel(out + (size_t)x * 3, y[x], cb[x / 2], cr[x / 2]);
}

void Row444Plain(BYTE* out, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT n)
{
    for (UINT x = 0; x < n; ++x)
        PutPixel(out + (size_t)x * 3, y[x], cb[x], cr[x]);
}

void Row420PlainX(DWORD* out, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT n)
{
    for (UINT x = 0; x < n; ++x)
    {
        BYTE bgr[3];
        PutPixel(bgr, y[x], cb[x / 2], cr[x / 2]);
        out[x] = 0xFF000000u | ((DWORD)bgr[2] << 16) | ((DWORD)bgr[1] << 8) | bgr[0];
    }
}

const YuvRowConverters& RowsOf(YuvForm form)
{
    switch (form)
    {
    case YuvForm::Sse2:
        return kYuvRowsSse2;
    case YuvForm::Ssse3:
        return kYuvRowsSsse3;
    case YuvForm::Avx2:
        return kYuvRowsAvx2;
    default:
        return kYuvRowsPlain;
    }
}

const YuvRowConverters& Rows(YuvForm form)
{
    return YuvFormAvailable(form) ? RowsOf(form) : kYuvRowsPlain;
}

// Pixels gathered per strip of the sampled conversion, and the widest vector step of the row converters.
constexpr UINT kGatherChunk = 256;
constexpr UINT kGatherStep = 32;

// Bytes src[idx[j]] for n indexes into out (n a multiple of 8), eight at a time into one word on a
// little-endian processor: the byte loads are the work, so the stores are kept few.
inline void Gather8s(BYTE* out, const BYTE* src, const UINT* idx, UINT n)
{
    for (UINT j = 0; j < n; j += 8)
    {
        if constexpr (std::endian::native == std::endian::little)
        {
            uint64_t v = 0;
#pragma GCC unroll 8
            for (UINT k = 0; k < 8; ++k)
                v |= (uint64_t)src[idx[j + k]] << (8 * k);
            memcpy(out + j, &v, 8);
        }
        else
        {
            for (UINT k = 0; k < 8; ++k)
                out[j + k] = src[idx[j + k]];
        }
    }
}

// The same for the two chroma planes, read at the same indexes.
inline void Gather8sTwice(BYTE* out0, BYTE* out1, const BYTE* src0, const BYTE* src1, const UINT* idx, UINT n)
{
    for (UINT j = 0; j < n; j += 8)
    {
        if constexpr (std::endian::native == std::endian::little)
        {
            uint64_t v0 = 0, v1 = 0;
#pragma GCC unroll 8
            for (UINT k = 0; k < 8; ++k)
            {
                v0 |= (uint64_t)src0[idx[j + k]] << (8 * k);
                v1 |= (uint64_t)src1[idx[j + k]] << (8 * k);
            }
            memcpy(out0 + j, &v0, 8);
            memcpy(out1 + j, &v1, 8);
        }
        else
        {
            for (UINT k = 0; k < 8; ++k)
            {
                out0[j + k] = src0[idx[j + k]];
                out1[j + k] = src1[idx[j + k]];
            }
        }
    }
}

} // namespace

void PickPlain(DWORD* out, const DWORD* row, const UINT* idx, UINT n)
{
    // Unrolled: rolled, this short loop's speed in the benchmarks varied with where the linker put it.
#pragma GCC unroll 4
    for (UINT j = 0; j < n; ++j)
        out[j] = row[idx[j]];
}

const YuvRowConverters kYuvRowsPlain = {&Pair420Plain, &Row420Plain, &Row444Plain, &Row420PlainX, &PickPlain};

BOOL YuvFormAvailable(YuvForm form)
{
    const YuvRowConverters& rows = RowsOf(form);
    if (rows.pair420 == nullptr || rows.row420 == nullptr || rows.row444 == nullptr || rows.row420x == nullptr ||
        rows.pick == nullptr)
        return FALSE;
    if (form == YuvForm::Ssse3)
        return YuvCpuHasSsse3();
    if (form == YuvForm::Avx2)
        return YuvCpuHasAvx2();
    return TRUE;
}

YuvForm YuvFormInUse()
{
    static const YuvForm form = []
    {
        const YuvForm fastestFirst[] = {YuvForm::Avx2, YuvForm::Ssse3, YuvForm::Sse2};
        for (YuvForm f : fastestFirst)
            if (YuvFormAvailable(f))
                return f;
        return YuvForm::Plain;
    }();
    return form;
}

void Yuv420ToRgbWith(YuvForm form, BYTE* dst, UINT dstPitch, const BYTE* y, const BYTE* cb, const BYTE* cr,
                     UINT yPitch, UINT cPitch, UINT width, int height)
{
    if (dst == nullptr || y == nullptr || cb == nullptr || cr == nullptr)
        return;
    const YuvRowConverters& rows = Rows(form);
    const UINT w = width & ~7u;
    const int nRows = std::abs(height) & ~1;
    const bool bFlip = height < 0;
    const size_t dstStride = (size_t)dstPitch * 3;
    for (int pair = 0; pair < nRows / 2; ++pair)
    {
        // Source rows of this pair, top-down or from the bottom up.
        const int r0 = bFlip ? nRows - 1 - 2 * pair : 2 * pair;
        const int r1 = bFlip ? r0 - 1 : r0 + 1;
        const int c = bFlip ? nRows / 2 - 1 - pair : pair;
        BYTE* out0 = dst + (size_t)(2 * pair) * dstStride;
        rows.pair420(out0, out0 + dstStride, y + (size_t)r0 * yPitch, y + (size_t)r1 * yPitch,
                     cb + (size_t)c * cPitch, cr + (size_t)c * cPitch, w);
    }
}

namespace
{

// Columns that follow each other from pCols[0] on.
bool IsSpan(const UINT* pCols, UINT nCols)
{
    for (UINT j = 1; j < nCols; ++j)
        if (pCols[j] != pCols[0] + j)
            return false;
    return true;
}

// The rows of a span of columns: straight from the planes, no gathering. An odd first column shares its
// chroma sample with the column before it, so it goes alone and the rest starts on a pair.
void ConvertSpan(const YuvRowConverters& rows, BYTE* dst, size_t dstStride, const BYTE* y, const BYTE* cb,
                 const BYTE* cr, UINT yPitch, UINT cPitch, UINT x0, UINT nCols, const UINT* pRows, UINT nRows)
{
    const UINT nFirst = (x0 & 1) && nCols > 0 ? 1 : 0;
    for (UINT i = 0; i < nRows; ++i)
    {
        const BYTE* sy = y + (size_t)pRows[i] * yPitch;
        const BYTE* scb = cb + (size_t)(pRows[i] / 2) * cPitch;
        const BYTE* scr = cr + (size_t)(pRows[i] / 2) * cPitch;
        BYTE* out = dst + i * dstStride;
        if (nFirst)
            kYuvRowsPlain.row444(out, sy + x0, scb + x0 / 2, scr + x0 / 2, 1);
        const UINT x = x0 + nFirst;
        rows.row420(out + (size_t)nFirst * 3, sy + x, scb + x / 2, scr + x / 2, nCols - nFirst);
    }
}

// Any columns: each strip of up to kGatherChunk columns is gathered row by row into three planes, one
// chroma sample per pixel, and converted a whole vector step at a time; a last part step goes through a
// spare row.
void ConvertGathered(const YuvRowConverters& rows, BYTE* dst, size_t dstStride, const BYTE* y, const BYTE* cb,
                     const BYTE* cr, UINT yPitch, UINT cPitch, const UINT* pCols, UINT nCols,
                     const UINT* pRows, UINT nRows)
{
    for (UINT j0 = 0; j0 < nCols; j0 += kGatherChunk)
    {
        const UINT n = nCols - j0 < kGatherChunk ? nCols - j0 : kGatherChunk;
        const UINT nWhole = n & ~(kGatherStep - 1);
        // The strip's luma and chroma columns, padded with column 0 to a whole vector step.
        const UINT nPadded = (n + kGatherStep - 1) & ~(kGatherStep - 1);
        UINT xs[kGatherChunk], cs[kGatherChunk];
        for (UINT j = 0; j < nPadded; ++j)
        {
            xs[j] = j < n ? pCols[j0 + j] : 0;
            cs[j] = xs[j] / 2;
        }
        for (UINT i = 0; i < nRows; ++i)
        {
            alignas(32) BYTE gy[kGatherChunk], gcb[kGatherChunk], gcr[kGatherChunk];
            const size_t c = pRows[i] / 2;
            Gather8s(gy, y + (size_t)pRows[i] * yPitch, xs, nPadded);
            Gather8sTwice(gcb, gcr, cb + c * cPitch, cr + c * cPitch, cs, nPadded);
            BYTE* out = dst + i * dstStride + (size_t)j0 * 3;
            rows.row444(out, gy, gcb, gcr, nWhole);
            if (nWhole < n)
            {
                BYTE spare[kGatherStep * 3];
                rows.row444(spare, gy + nWhole, gcb + nWhole, gcr + nWhole, kGatherStep);
                memcpy(out + (size_t)nWhole * 3, spare, (size_t)(n - nWhole) * 3);
            }
        }
    }
}

} // namespace

void Yuv420ToRgbAtWith(YuvForm form, BYTE* dst, size_t dstStride, const BYTE* y, const BYTE* cb,
                       const BYTE* cr, UINT yPitch, UINT cPitch, const UINT* pCols, UINT nCols,
                       const UINT* pRows, UINT nRows)
{
    if (dst == nullptr || y == nullptr || cb == nullptr || cr == nullptr || pCols == nullptr ||
        pRows == nullptr)
        return;
    const YuvRowConverters& rows = Rows(form);
    if (IsSpan(pCols, nCols))
        ConvertSpan(rows, dst, dstStride, y, cb, cr, yPitch, cPitch, nCols ? pCols[0] : 0, nCols, pRows,
                    nRows);
    else
        ConvertGathered(rows, dst, dstStride, y, cb, cr, yPitch, cPitch, pCols, nCols, pRows, nRows);
}

namespace
{

// Sampled columns that cover at least a fifth of their span are taken from whole converted rows; sparser
// ones are gathered first (gathering a pixel costs about five times converting one along its row).
bool SpanIsCheaper(UINT nCols, UINT nSpan)
{
    return nCols * 5 > nSpan;
}

// 32-bit pixels (B, G, R, 255) of a converted row of 24-bit pixels. The row carries one spare byte after
// its last pixel, so each pixel is one load.
void ExpandRow(DWORD* out, const BYTE* bgr, UINT n)
{
    for (UINT j = 0; j < n; ++j)
    {
        uint32_t v;
        memcpy(&v, bgr + (size_t)j * 3, 4);
        out[j] = v | 0xFF000000u;
    }
}

// Columns that follow each other from pCols[0], an even one (its row starts on a chroma pair).
bool IsPairedSpan(const UINT* pCols, UINT nCols)
{
    return (pCols[0] & 1) == 0 && IsSpan(pCols, nCols);
}

} // namespace

void Yuv420ToBgrxAtWith(YuvForm form, DWORD* dst, size_t dstStride, const BYTE* y, const BYTE* cb,
                        const BYTE* cr, UINT yPitch, UINT cPitch, const UINT* pCols, UINT nCols,
                        const UINT* pRows, UINT nRows)
{
    if (dst == nullptr || y == nullptr || cb == nullptr || cr == nullptr || pCols == nullptr ||
        pRows == nullptr || nCols == 0 || nRows == 0)
        return;
    const YuvRowConverters& rows = Rows(form);
    // Whole rows start on a chroma pair, so that the row converter's pairs are the picture's; they are
    // converted in whole vector steps where the rows' pitches leave room for them, so that no pixel goes
    // through the plain form.
    const UINT x0 = pCols[0] & ~1u;
    UINT nSpan = pCols[nCols - 1] - x0 + 1;
    const bool bSpan = SpanIsCheaper(nCols, nSpan);
    const bool bStraight = bSpan && IsPairedSpan(pCols, nCols); // rows straight into the destination
    const UINT nWhole = (nSpan + kGatherStep - 1) & ~(kGatherStep - 1);
    if (!bStraight && x0 + nWhole <= yPitch && (x0 + nWhole) / 2 <= cPitch)
        nSpan = nWhole;
    // A converted row: the span's 32-bit pixels, or the gathered columns' 24-bit ones (padded to whole
    // vector steps, with a spare byte); the span's index of each column or the gathered columns' planes.
    thread_local std::vector<DWORD> span;
    thread_local std::vector<BYTE> bgr;
    thread_local std::vector<UINT> idx;
    thread_local std::vector<BYTE> planes;
    const UINT nGathered = (nCols + kGatherStep - 1) & ~(kGatherStep - 1);
    if (bSpan && !bStraight)
    {
        span.resize(nSpan + 16); // the picking may read past the last pixel
        idx.resize(nCols);
        for (UINT j = 0; j < nCols; ++j)
            idx[j] = pCols[j] - x0;
    }
    else if (!bSpan)
    {
        bgr.resize((size_t)nGathered * 3 + 1);
        planes.resize((size_t)nGathered * 3);
        // Luma columns, then chroma columns.
        idx.resize((size_t)nGathered * 2);
        for (UINT j = 0; j < nGathered; ++j)
        {
            idx[j] = j < nCols ? pCols[j] : pCols[0];
            idx[nGathered + j] = idx[j] / 2;
        }
    }
    for (UINT i = 0; i < nRows; ++i)
    {
        DWORD* out = dst + i * dstStride;
        if (i > 0 && pRows[i] == pRows[i - 1])
        {
            memcpy(out, out - dstStride, (size_t)nCols * 4);
            continue;
        }
        const BYTE* sy = y + (size_t)pRows[i] * yPitch;
        const BYTE* scb = cb + (size_t)(pRows[i] / 2) * cPitch;
        const BYTE* scr = cr + (size_t)(pRows[i] / 2) * cPitch;
        if (bStraight)
        {
            rows.row420x(out, sy + x0, scb + x0 / 2, scr + x0 / 2, nCols);
        }
        else if (bSpan)
        {
            rows.row420x(span.data(), sy + x0, scb + x0 / 2, scr + x0 / 2, nSpan);
            rows.pick(out, span.data(), idx.data(), nCols);
        }
        else
        {
            BYTE* gy = planes.data();
            BYTE* gcb = gy + nGathered;
            BYTE* gcr = gcb + nGathered;
            Gather8s(gy, sy, idx.data(), nGathered);
            Gather8sTwice(gcb, gcr, scb, scr, idx.data() + nGathered, nGathered);
            rows.row444(bgr.data(), gy, gcb, gcr, nGathered);
            ExpandRow(out, bgr.data(), nCols);
        }
    }
}

void Yuv420ToBgrxAt(DWORD* dst, size_t dstStride, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT yPitch,
                    UINT cPitch, const UINT* pCols, UINT nCols, const UINT* pRows, UINT nRows)
{
    Yuv420ToBgrxAtWith(YuvFormInUse(), dst, dstStride, y, cb, cr, yPitch, cPitch, pCols, nCols, pRows, nRows);
}

void Yuv420ToRgbMmx(BYTE* dst, UINT dstPitch, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT yPitch,
                    UINT cPitch, UINT width, int height)
{
    Yuv420ToRgbWith(YuvFormInUse(), dst, dstPitch, y, cb, cr, yPitch, cPitch, width, height);
}

void PremultiplyAlpha(BYTE* pixels, UINT width, UINT height)
{
    if (pixels == nullptr)
        return;
    size_t n = (size_t)width * height;
    for (size_t i = 0; i < n; ++i)
    {
        BYTE* p = pixels + i * 4;
        unsigned a = p[3];
        BYTE c0 = p[0];
        p[0] = (BYTE)((p[2] * a + 1) >> 8);
        p[1] = (BYTE)((p[1] * a + 1) >> 8);
        p[2] = (BYTE)((c0 * a + 1) >> 8);
    }
}
