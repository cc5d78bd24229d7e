// Camera-title text: UTF-16BE to UTF-8 within byte limits, lengths, and the whole-character cut.
#include "textconv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(Utf16BeLength, TerminatorOrMax)
{
    const BYTE name[8] = {0, 'A', 0, 'B', 0, 0, 0, 'C'};
    EXPECT_EQ(Utf16BeLength(name, 8), 6);
    EXPECT_EQ(Utf16BeLength(name, 6), 6); // the terminator at 4 is not before 6 - 2
    const BYTE none[4] = {0, 'A', 0, 'B'};
    EXPECT_EQ(Utf16BeLength(none, 4), 4);
    const BYTE empty[4] = {0, 0, 0, 'x'};
    EXPECT_EQ(Utf16BeLength(empty, 4), 2);
}

TEST(Utf16BeToAnsi, ConvertsWholeCharactersWithinTheLimit)
{
    struct Case
    {
        std::u16string text;
        int length;
        std::string out;
    } cases[] = {
        {u"Cam 1", 12, "Cam 1"},
        {u"T\u00fcr", 8, "T\xC3\xBCr"},
        {u"\u6771\u4eac", 4, "\xE6\x9D\xB1"}, // 2 units in 4 bytes: only one 3-byte character fits
        {u"\U0001F600", 4, "\xF0\x9F\x98\x80"},
        {u"AB", 2, "A"}, // the limit counts source bytes: one unit
    };
    for (const Case& c : cases)
    {
        BYTE src[128] = {};
        for (size_t i = 0; i < c.text.size(); ++i)
        {
            src[2 * i] = (BYTE)(c.text[i] >> 8);
            src[2 * i + 1] = (BYTE)c.text[i];
        }
        char dst[129] = {};
        int n = Utf16BeToAnsi(src, dst, c.length);
        EXPECT_EQ(std::string(dst), c.out) << c.length;
        EXPECT_EQ(n, (int)c.out.size());
        EXPECT_LE(n, c.length);
    }
}

TEST(TrimDbcsTail, KeepsWholeCharactersAndATerminator)
{
    // 16 three-byte characters in a 32-byte field: ten fit with room for the terminator.
    char buf[40];
    memset(buf, 0x55, sizeof buf);
    std::string text;
    for (int i = 0; i < 16; ++i)
        text += "\xE6\x9D\xB1";
    memcpy(buf, text.data(), 32); // cut in the middle of the 11th character, no terminator
    TrimDbcsTail(buf, 32);
    EXPECT_EQ(strlen(buf), 30u);
    EXPECT_EQ(buf[31], 0);
    EXPECT_EQ((unsigned char)buf[32], 0x55); // nothing past the field

    // Plain ASCII is left as it is, even without a terminator.
    char ascii[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    TrimDbcsTail(ascii, 8);
    EXPECT_EQ(ascii[7], 'H');

    // A full field of two-byte characters gives up its last one for the terminator.
    char two[6] = {'\xC3', '\xBC', '\xC3', '\xBC', '\xC3', '\xBC'};
    TrimDbcsTail(two, 6);
    EXPECT_STREQ(two, "\xC3\xBC\xC3\xBC");
}
