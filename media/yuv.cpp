// YUV 4:2:0 to BGR24 conversion with the fixed-point rule of the original MMX code, and alpha premultiplying.
#include "yuv.h"

#include <cstdint>
#include <cstdlib>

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

// One pixel: yv is (Y - 16) * 74; u and v are Cb - 128 and Cr - 128 times their factors, prepared per block.
inline void PutPixel(BYTE* out, int yv, int ub, int uvg, int vr)
{
    // Arithmetic shifts of negative values round towards minus infinity (two's complement right shift).
    out[0] = ClampByte(Sat16(yv + ub) >> 6);
    out[1] = ClampByte(Sat16(yv - uvg) >> 6);
    out[2] = ClampByte(Sat16(yv + vr) >> 6);
}

} // namespace

void Yuv420ToRgbMmx(BYTE* dst, UINT dstPitch, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT yPitch,
                    UINT cPitch, UINT width, int height)
{
    if (dst == nullptr || y == nullptr || cb == nullptr || cr == nullptr)
        return;
    const UINT w = width & ~7u;
    const int rows = std::abs(height) & ~1;
    const bool bFlip = height < 0;
    const size_t dstStride = (size_t)dstPitch * 3;
    for (int pair = 0; pair < rows / 2; ++pair)
    {
        // Source rows of this pair, top-down or from the bottom up.
        int r0 = bFlip ? rows - 1 - 2 * pair : 2 * pair;
        int r1 = bFlip ? r0 - 1 : r0 + 1;
        int cr0 = bFlip ? rows / 2 - 1 - pair : pair;
        const BYTE* srcY[2] = {y + (size_t)r0 * yPitch, y + (size_t)r1 * yPitch};
        const BYTE* srcCb = cb + (size_t)cr0 * cPitch;
        const BYTE* srcCr = cr + (size_t)cr0 * cPitch;
        BYTE* out[2] = {dst + (size_t)(2 * pair) * dstStride, dst + (size_t)(2 * pair + 1) * dstStride};
        for (UINT x = 0; x < w; x += 2)
        {
            int u = (int)srcCb[x / 2] - 128;
            int v = (int)srcCr[x / 2] - 128;
            int ub = 129 * u;
            int uvg = Sat16(25 * u + 52 * v);
            int vr = 102 * v;
            for (int k = 0; k < 2; ++k)
            {
                PutPixel(out[k] + (size_t)x * 3, ((int)srcY[k][x] - 16) * 74, ub, uvg, vr);
                PutPixel(out[k] + (size_t)(x + 1) * 3, ((int)srcY[k][x + 1] - 16) * 74, ub, uvg, vr);
            }
        }
    }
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
