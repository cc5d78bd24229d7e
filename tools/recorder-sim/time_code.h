// The machine-readable recorded-time code that the simulator paints into every playback picture, and its
// reader (the companion of channel_code.h).
//
// The value is (second of the day, UTC, 0..86399) x 32 + the frame's slot within its second (0..31):
// 22 bits. Layout, in fractions of the picture:
//   two rows of 11 blocks, each block 1/16 of the width wide, starting at x = 5/32 of the width;
//   row 0 from 13/32 to 15/32 of the height (the 11 high bits, most significant first),
//   row 1 from 16/32 to 18/32 (the 11 low bits). A mid-grey margin surrounds both rows.
//   A block is white for a 1 bit, black for a 0 bit.
// The reader samples the middle half of each block and returns -1 when a block is neither clearly dark
// nor clearly light, or the value is out of range.
#pragma once

#include "channel_code.h"

namespace zrsim
{

constexpr int kTimeCodeBits = 22;
constexpr int kTimeCodeBlocksPerRow = 11;

inline CodeRect TimeCodeBlockRect(int bit, int width, int height)
{
    const int row = bit / kTimeCodeBlocksPerRow;
    const int col = bit % kTimeCodeBlocksPerRow;
    CodeRect r;
    r.x0 = width * 5 / 32 + width * col / 16;
    r.x1 = width * 5 / 32 + width * (col + 1) / 16;
    r.y0 = height * (13 + 3 * row) / 32;
    r.y1 = height * (15 + 3 * row) / 32;
    return r;
}

// The grey margin around the code.
inline CodeRect TimeCodeMargin(int width, int height)
{
    return CodeRect{width * 4 / 32, height * 12 / 32, width * 28 / 32, height * 19 / 32};
}

inline uint32_t TimeCodeValue(uint32_t recordedSec, int slot)
{
    return (recordedSec % 86400u) * 32u + uint32_t(slot & 31);
}

// Reads the code with a luma accessor luma(x, y) -> 0..255: the value, or -1.
template <typename LumaFn> long ReadTimeCodeWith(int width, int height, LumaFn luma)
{
    if (width < 32 || height < 32)
        return -1;
    long value = 0;
    for (int bit = 0; bit < kTimeCodeBits; ++bit)
    {
        CodeRect r = TimeCodeBlockRect(bit, width, height);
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
        const long avg = sum / n;
        if (avg >= 80 && avg <= 170)
            return -1;
        value = (value << 1) | (avg > 170 ? 1 : 0);
    }
    return value < 86400L * 32 ? value : -1;
}

inline long ReadTimeCodeY(const uint8_t* plane, int width, int height, int stride)
{
    if (plane == nullptr)
        return -1;
    return ReadTimeCodeWith(width, height,
                            [&](int x, int y)
                            { return int(plane[std::size_t(y) * std::size_t(stride) + std::size_t(x)]); });
}

inline long ReadTimeCodeBgr24(const uint8_t* pixels, int width, int height, int stride, bool bottomUp)
{
    if (pixels == nullptr)
        return -1;
    return ReadTimeCodeWith(width, height,
                            [&](int x, int y)
                            {
                                int row = bottomUp ? height - 1 - y : y;
                                const uint8_t* p =
                                    pixels + std::size_t(row) * std::size_t(stride) + std::size_t(x) * 3;
                                return (29 * p[0] + 150 * p[1] + 77 * p[2]) >> 8;
                            });
}

} // namespace zrsim
