// Picture format conversions of the video subsystem.
#pragma once

#include "wintypes.h"

// Planar YUV 4:2:0 (BT.601 limited range) to 24-bit B, G, R pixels in 6-bit fixed point, as the snapshot,
// zoom and grid copies of a channel picture need it. Every Cb/Cr sample serves a 2 x 2 block of pixels.
// dstPitch counts pixels (a destination row is 3 x dstPitch bytes); yPitch and cPitch count bytes.
// Pixels are converted in groups of 8 and rows in pairs: width is taken down to a multiple of 8 and |height|
// to a multiple of 2, and nothing is written beyond 3 x width bytes of a row. A negative height reads the
// source from its last row upwards, so the picture comes out upside down (a bottom-up DIB).
// Computed with the processor's vector instructions where it has them; every form gives the same bytes.
void Yuv420ToRgbMmx(BYTE* dst, UINT dstPitch, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT yPitch,
                    UINT cPitch, UINT width, int height);

// The same rule stretched by nearest pixel straight into 32-bit pixels (bytes B, G, R, 255): destination
// row i (0 <= i < nRows) holds the source pixels (pCols[j], pRows[i]) for 0 <= j < nCols, and destination
// rows follow each other at dstStride pixels. pCols must not decrease. Each source row is converted once
// (a destination row whose source row is the one above is copied from it): along its whole span of columns
// when the columns lie close together (up to the rows' pitches, in whole vector steps), else only the
// columns taken. The caller keeps every index inside the planes.
void Yuv420ToBgrxAt(DWORD* dst, size_t dstStride, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT yPitch,
                    UINT cPitch, const UINT* pCols, UINT nCols, const UINT* pRows, UINT nRows);

// The forms behind the two conversions: the plain one is the reference, the others use vector instructions
// when the processor has them. Tests and benchmarks compare them; the program uses YuvFormInUse().
enum class YuvForm
{
    Plain,
    Sse2,
    Ssse3,
    Avx2,
};
BOOL YuvFormAvailable(YuvForm form);
// The fastest available form.
YuvForm YuvFormInUse();
// The conversions in a given form; an unavailable form converts in the plain form.
void Yuv420ToRgbWith(YuvForm form, BYTE* dst, UINT dstPitch, const BYTE* y, const BYTE* cb, const BYTE* cr,
                     UINT yPitch, UINT cPitch, UINT width, int height);
// The same rule for only the pixels a stretch takes, as 24-bit pixels: destination row i (0 <= i < nRows)
// holds the source pixels (pCols[j], pRows[i]) for 0 <= j < nCols, B, G, R each; destination rows follow
// each other at dstStride bytes. The chroma of source pixel (x, r) is sample (x / 2, r / 2). Any count of
// columns and rows; the caller keeps every index inside the planes. Columns that follow each other are
// converted straight from the planes, any others are gathered first.
void Yuv420ToRgbAtWith(YuvForm form, BYTE* dst, size_t dstStride, const BYTE* y, const BYTE* cb,
                       const BYTE* cr, UINT yPitch, UINT cPitch, const UINT* pCols, UINT nCols,
                       const UINT* pRows, UINT nRows);

void Yuv420ToBgrxAtWith(YuvForm form, DWORD* dst, size_t dstStride, const BYTE* y, const BYTE* cb,
                        const BYTE* cr, UINT yPitch, UINT cPitch, const UINT* pCols, UINT nCols,
                        const UINT* pRows, UINT nRows);

// In place on height rows of width 4-byte pixels (c0, c1, c2, a) without gaps: swaps c0 and c2 (RGBA to
// BGRA) and multiplies every colour byte by alpha as (x * a + 1) >> 8.
void PremultiplyAlpha(BYTE* pixels, UINT width, UINT height);
