// Row converters behind the YUV to B, G, R conversions: one table per form (plain, SSE2, SSSE3, AVX2).
// Every form follows the same fixed-point rule and gives the same bytes; the vector forms hand what is left
// of a row after their last whole vector to the plain form.
#pragma once

#include "wintypes.h"

struct YuvRowConverters
{
    // Two rows that share one chroma row: n pixels each (n even), chroma sample x / 2 for pixel x.
    void (*pair420)(BYTE* out0, BYTE* out1, const BYTE* y0, const BYTE* y1, const BYTE* cb, const BYTE* cr,
                    UINT n);
    // One row of n pixels (any n), chroma sample x / 2 for pixel x.
    void (*row420)(BYTE* out, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT n);
    // One row with a chroma sample per pixel, any n.
    void (*row444)(BYTE* out, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT n);
    // As row420, into 32-bit pixels: bytes B, G, R, 255.
    void (*row420x)(DWORD* out, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT n);
    // n pixels picked from a row: out[j] = row[idx[j]], idx not decreasing. The row holds 16 pixels
    // after the last index (a vector form may read them).
    void (*pick)(DWORD* out, const DWORD* row, const UINT* idx, UINT n);
};

extern const YuvRowConverters kYuvRowsPlain;
// The plain form's pick, which the SSE2 and SSSE3 forms share.
void PickPlain(DWORD* out, const DWORD* row, const UINT* idx, UINT n);
// Null members where the build has no such form (not an x86-64 build).
extern const YuvRowConverters kYuvRowsSse2;
extern const YuvRowConverters kYuvRowsSsse3;
extern const YuvRowConverters kYuvRowsAvx2;
// TRUE when the processor (and the system, for the wide registers) runs the form.
BOOL YuvCpuHasSsse3();
BOOL YuvCpuHasAvx2();
