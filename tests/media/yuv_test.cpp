// YUV 4:2:0 to BGR24 with the fixed-point rule, and alpha premultiplying.
#include "yuv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

struct Pixel
{
    uint8_t y, cb, cr;
    uint8_t b, g, r;
};

// Converts an 8 x 2 picture of one colour and returns the first pixel (all must agree).
void ExpectFlat(const Pixel& p)
{
    std::vector<uint8_t> y(8 * 2, p.y), cb(4, p.cb), cr(4, p.cr);
    std::vector<uint8_t> out(8 * 2 * 3, 0xAA);
    Yuv420ToRgbMmx(out.data(), 8, y.data(), cb.data(), cr.data(), 8, 4, 8, 2);
    for (size_t i = 0; i < out.size(); i += 3)
    {
        ASSERT_EQ(out[i], p.b) << "Y " << int(p.y) << " Cb " << int(p.cb) << " Cr " << int(p.cr);
        ASSERT_EQ(out[i + 1], p.g) << "Y " << int(p.y) << " Cb " << int(p.cb) << " Cr " << int(p.cr);
        ASSERT_EQ(out[i + 2], p.r) << "Y " << int(p.y) << " Cb " << int(p.cb) << " Cr " << int(p.cr);
    }
}

} // namespace

TEST(Yuv420ToRgbMmx, KnownPixels)
{
    const Pixel cases[] = {
        {16, 128, 128, 0, 0, 0},        // black
        {235, 128, 128, 253, 253, 253}, // limited-range white is 253, not 255
        {255, 128, 128, 255, 255, 255}, // clamped
        {255, 255, 128, 255, 226, 255}, // blue term saturates at 16 bits before the shift
        {81, 90, 240, 0, 0, 253},       // red
        {145, 54, 34, 0, 254, 0},       // green
        {41, 240, 110, 254, 0, 0},      // blue
        {0, 0, 0, 0, 135, 0},           // below black: negative terms clamp to 0, green gains
        {0, 255, 255, 237, 0, 183},
    };
    for (const Pixel& p : cases)
        ExpectFlat(p);
}

TEST(Yuv420ToRgbMmx, ChromaServesTwoByTwoBlocksAndPitchesAreHonoured)
{
    // 16 x 2 picture in a 20-byte luma pitch and 12-byte chroma pitch; destination pitch 18 pixels.
    const int w = 16, yPitch = 20, cPitch = 12, dstPitch = 18;
    std::vector<uint8_t> y(yPitch * 2, 16), cb(cPitch, 128), cr(cPitch, 128);
    for (int x = 0; x < w; ++x)
        y[x] = y[yPitch + x] = 235;
    cr[3] = 240; // pixels 6 and 7 of both rows become reddish
    std::vector<uint8_t> out(dstPitch * 3 * 2, 0x55);
    Yuv420ToRgbMmx(out.data(), dstPitch, y.data(), cb.data(), cr.data(), yPitch, cPitch, w, 2);
    for (int row = 0; row < 2; ++row)
    {
        const uint8_t* line = &out[row * dstPitch * 3];
        for (int x = 0; x < w; ++x)
        {
            bool red = x == 6 || x == 7;
            EXPECT_EQ(line[x * 3 + 2], red ? 255 : 253) << x;
            EXPECT_EQ(line[x * 3 + 0], 253) << x;
            EXPECT_EQ(line[x * 3 + 1], red ? 162 : 253) << x;
        }
        // Nothing beyond 3 x width bytes of the row.
        for (int b = w * 3; b < dstPitch * 3; ++b)
            EXPECT_EQ(line[b], 0x55);
    }
}

TEST(Yuv420ToRgbMmx, NegativeHeightTurnsThePictureOver)
{
    // Four rows of different luma and two chroma rows; height -4.
    const uint8_t rowY[4] = {16, 60, 120, 235};
    std::vector<uint8_t> y(8 * 4), cb(4 * 2, 128), cr(4 * 2, 128);
    for (int r = 0; r < 4; ++r)
        for (int x = 0; x < 8; ++x)
            y[r * 8 + x] = rowY[r];
    for (int x = 0; x < 4; ++x)
        cr[x] = 200; // first chroma row only
    std::vector<uint8_t> down(8 * 3 * 4), up(8 * 3 * 4);
    Yuv420ToRgbMmx(down.data(), 8, y.data(), cb.data(), cr.data(), 8, 4, 8, 4);
    Yuv420ToRgbMmx(up.data(), 8, y.data(), cb.data(), cr.data(), 8, 4, 8, -4);
    for (int r = 0; r < 4; ++r)
        for (int b = 0; b < 8 * 3; ++b)
            ASSERT_EQ(up[r * 24 + b], down[(3 - r) * 24 + b]) << "row " << r;
}

TEST(Yuv420ToRgbMmx, WidthAndHeightRoundDownToWholeGroups)
{
    std::vector<uint8_t> y(12 * 3, 235), cb(6 * 2, 128), cr(6 * 2, 128);
    std::vector<uint8_t> out(12 * 3 * 3, 0);
    Yuv420ToRgbMmx(out.data(), 12, y.data(), cb.data(), cr.data(), 12, 6, 12, 3);
    EXPECT_EQ(out[7 * 3], 253); // pixel 7 of row 0 converted
    EXPECT_EQ(out[8 * 3], 0);   // pixel 8 is past the last group of 8
    EXPECT_EQ(out[2 * 36], 0);  // row 2 is past the last pair of rows
}

TEST(PremultiplyAlpha, SwapsRedBlueAndScales)
{
    struct Case
    {
        uint8_t in[4];
        uint8_t out[4];
    } cases[] = {
        {{200, 10, 255, 255}, {254, 9, 199, 255}},
        {{100, 100, 0, 128}, {0, 50, 50, 128}},
        {{255, 255, 255, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        uint8_t px[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        PremultiplyAlpha(px, 1, 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(px[i], c.out[i]) << i;
    }
}
