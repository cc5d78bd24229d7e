// G.711 mu-law expansion and compression.
#include "g711.h"

namespace
{
// The top of each of the eight segments of the biased 14-bit magnitude.
constexpr short kSegmentEnd[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};
constexpr int kBias = 33;   // 0x84 on the 16-bit scale
constexpr int kClip = 8159; // the largest magnitude before the bias
} // namespace

short MuLawToPcm(BYTE byCode)
{
    const int b = (BYTE)~byCode;
    const int t = ((b & 0x0F) * 8 + 132) << ((b >> 4) & 7);
    return (short)((b & 0x80) ? 132 - t : t - 132);
}

int SegmentSearch(int nValue, const short* pTable, int nSize)
{
    for (int i = 0; i < nSize; ++i)
    {
        if (nValue <= pTable[i])
            return i;
    }
    return nSize;
}

BYTE LinearToUlaw(short nSample)
{
    int value = nSample >> 2; // the top 14 bits, sign kept
    int mask = 0xFF;
    if (value < 0)
    {
        value = -value;
        mask = 0x7F;
    }
    if (value > kClip)
        value = kClip;
    value += kBias;
    const int seg = SegmentSearch(value, kSegmentEnd, 8);
    if (seg >= 8)
        return (BYTE)(0x7F ^ mask);
    const int code = (seg << 4) | ((value >> (seg + 1)) & 0x0F);
    return (BYTE)(code ^ mask);
}
