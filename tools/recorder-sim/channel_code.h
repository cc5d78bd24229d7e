// The machine-readable channel code that the simulator paints into every test picture, and its reader.
//
// Layout, in fractions of the picture (so it reads back at any size and after scaling):
//   five blocks side by side, each 1/8 of the width wide, starting at x = 3/16 of the width;
//   rows from 11/16 to 14/16 of the height. A mid-grey margin surrounds the row.
//   Block i (i = 0 is the leftmost) is white for bit (4 - i) of the value, black otherwise: the five
//   blocks are the value in binary, most significant bit first.
//   The value is the channel number as shown on the picture, i.e. the wire channel + 1 (1..16), so
//   an all-black or all-white row (0 or 31) never reads as a channel.
//
// The reader samples the middle half of each block and insists that every block be clearly dark or
// clearly light; otherwise (a blank, grey or damaged picture) it returns -1.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zrsim
{

constexpr int kCodeBlocks = 5;

struct CodeRect
{
    int x0, y0, x1, y1; // half-open
};

// Rectangle of block i of the code at a picture size.
inline CodeRect CodeBlockRect(int i, int width, int height)
{
    CodeRect r;
    r.x0 = width * (3 + 2 * i) / 16;
    r.x1 = width * (5 + 2 * i) / 16;
    r.y0 = height * 11 / 16;
    r.y1 = height * 14 / 16;
    return r;
}

// Reads the code with a luma accessor luma(x, y) -> 0..255. Returns the shown channel number
// (1..16), or -1 when the code cannot be read.
template <typename LumaFn> int ReadChannelCodeWith(int width, int height, LumaFn luma)
{
    if (width < 16 || height < 16)
        return -1;
    int value = 0;
    for (int i = 0; i < kCodeBlocks; ++i)
    {
        CodeRect r = CodeBlockRect(i, width, height);
        int qx = (r.x1 - r.x0) / 4, qy = (r.y1 - r.y0) / 4;
        long sum = 0, n = 0;
        for (int y = r.y0 + qy; y < r.y1 - qy; ++y)
            for (int x = r.x0 + qx; x < r.x1 - qx; ++x)
            {
                sum += luma(x, y);
                ++n;
            }
        if (n == 0)
            return -1;
        long avg = sum / n;
        int bit;
        if (avg < 80)
            bit = 0;
        else if (avg > 170)
            bit = 1;
        else
            return -1;
        value = (value << 1) | bit;
    }
    return (value >= 1 && value <= 16) ? value : -1;
}

// From an 8-bit luma plane (YUV 4:2:0 Y plane, rows top-down).
inline int ReadChannelCodeY(const uint8_t* plane, int width, int height, int stride)
{
    if (plane == nullptr)
        return -1;
    return ReadChannelCodeWith(width, height,
                               [&](int x, int y)
                               { return int(plane[std::size_t(y) * std::size_t(stride) + std::size_t(x)]); });
}

// From packed 24-bit B,G,R pixels; bottomUp = rows stored bottom row first (DIB order).
inline int ReadChannelCodeBgr24(const uint8_t* pixels, int width, int height, int stride, bool bottomUp)
{
    if (pixels == nullptr)
        return -1;
    return ReadChannelCodeWith(width, height,
                               [&](int x, int y)
                               {
                                   int row = bottomUp ? height - 1 - y : y;
                                   const uint8_t* p =
                                       pixels + std::size_t(row) * std::size_t(stride) + std::size_t(x) * 3;
                                   return (29 * p[0] + 150 * p[1] + 77 * p[2]) >> 8;
                               });
}

// From 32-bit pixels 0xAARRGGBB (QImage RGB32 / ARGB32), rows top-down.
inline int ReadChannelCodeRgb32(const uint32_t* pixels, int width, int height, int strideInPixels)
{
    if (pixels == nullptr)
        return -1;
    return ReadChannelCodeWith(width, height,
                               [&](int x, int y)
                               {
                                   uint32_t c =
                                       pixels[std::size_t(y) * std::size_t(strideInPixels) + std::size_t(x)];
                                   int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                                   return (29 * b + 150 * g + 77 * r) >> 8;
                               });
}

} // namespace zrsim
