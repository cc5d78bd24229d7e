// G.711 mu-law against the ITU-T reference: the decoder's output levels, the encoder's choice of the nearest
// level for every 16-bit sample, and the values the recorder's sound and talk depend on.
#include "g711.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

TEST(G711, ExpansionGivesTheReferenceLevels)
{
    // Code -> 16-bit output, from the G.711 mu-law decoding table (14-bit levels times 4).
    struct Case
    {
        BYTE code;
        short pcm;
    } cases[] = {
        {0x00, -32124}, {0x01, -31100}, {0x0F, -16764}, {0x10, -15996}, {0x70, -120},  {0x7E, -8},
        {0x7F, 0},      {0xFF, 0},      {0xFE, 8},      {0xF0, 120},    {0x8F, 16764}, {0x80, 32124},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MuLawToPcm(c.code), c.pcm) << "code " << int(c.code);
    // The reference rule for every code: segment e, step m, level ((2m + 33) << e) - 33 on the 14-bit
    // scale; codes are sent inverted, bit 7 clear for negative levels.
    for (int code = 0; code < 256; ++code)
    {
        const int inv = ~code & 0xFF;
        const int e = (inv >> 4) & 7, m = inv & 15;
        const int level = (((2 * m + 33) << e) - 33) * 4;
        EXPECT_EQ(MuLawToPcm(BYTE(code)), (inv & 0x80) ? -level : level) << "code " << code;
    }
}

TEST(G711, CompressionGivesTheCodesTalkSends)
{
    struct Case
    {
        short pcm;
        BYTE code;
    } cases[] = {
        {0, 0xFF},    {1, 0xFF},     {3, 0xFF},     {4, 0xFE},      {-1, 0x7E},
        {1000, 0xCE}, {-1000, 0x4E}, {32767, 0x80}, {-32768, 0x00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinearToUlaw(c.pcm), c.code) << "sample " << c.pcm;
}

TEST(G711, EverySampleGetsTheCodeOfItsNearestLevel)
{
    for (int code = 0; code < 256; ++code)
    {
        if (code == 0x7F)
            continue; // negative zero: 0 is sent as 0xFF
        EXPECT_EQ(LinearToUlaw(MuLawToPcm(BYTE(code))), code) << "code " << code;
    }
    int previous = MuLawToPcm(LinearToUlaw(-32768));
    for (int v = -32768; v <= 32767; ++v)
    {
        const BYTE code = LinearToUlaw(short(v));
        const int level = MuLawToPcm(code);
        ASSERT_GE(level, previous) << "sample " << v; // the levels never go down as the sample goes up
        previous = level;
        if (std::abs(v) > 32124)
        {
            ASSERT_EQ(level, v < 0 ? -32124 : 32124) << "sample " << v; // beyond the last level: clipped
            continue;
        }
        // Within half a step of its level (steps of 8 << segment), plus the 2 bits below the 14 coded.
        const int e = ((~code) >> 4) & 7;
        ASSERT_LE(std::abs(level - v), (4 << e) + 4) << "sample " << v;
    }
}

TEST(G711, SegmentSearchFindsTheFirstEntryNotBelow)
{
    const short table[] = {0x3F, 0x7F, 0xFF};
    EXPECT_EQ(SegmentSearch(0, table, 3), 0);
    EXPECT_EQ(SegmentSearch(0x3F, table, 3), 0);
    EXPECT_EQ(SegmentSearch(0x40, table, 3), 1);
    EXPECT_EQ(SegmentSearch(0xFF, table, 3), 2);
    EXPECT_EQ(SegmentSearch(0x100, table, 3), 3);
}

} // namespace
