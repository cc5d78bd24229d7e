// Picture format conversions of the video subsystem.
#pragma once

#include "wintypes.h"

// Planar YUV 4:2:0 (BT.601 limited range) to 24-bit B, G, R pixels in 6-bit fixed point, as the snapshot,
// zoom and grid copies of a channel picture need it. Every Cb/Cr sample serves a 2 x 2 block of pixels.
// dstPitch counts pixels (a destination row is 3 x dstPitch bytes); yPitch and cPitch count bytes.
// Pixels are converted in groups of 8 and rows in pairs: width is taken down to a multiple of 8 and |height|
// to a multiple of 2, and nothing is written beyond 3 x width bytes of a row. A negative height reads the
// source from its last row upwards, so the picture comes out upside down (a bottom-up DIB).
void Yuv420ToRgbMmx(BYTE* dst, UINT dstPitch, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT yPitch,
                    UINT cPitch, UINT width, int height);

// In place on height rows of width 4-byte pixels (c0, c1, c2, a) without gaps: swaps c0 and c2 (RGBA to
// BGRA) and multiplies every colour byte by alpha as (x * a + 1) >> 8.
void PremultiplyAlpha(BYTE* pixels, UINT width, UINT height);
