// YUV 4:2:0 to BGR24 with the fixed-point rule, and alpha premultiplying.
#include "yuv.h"

#include "afxgdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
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

namespace
{

// The vector forms this processor runs (the plain form is the reference they are held to).
std::vector<YuvForm> VectorForms()
{
    std::vector<YuvForm> forms;
    for (YuvForm f : {YuvForm::Sse2, YuvForm::Ssse3, YuvForm::Avx2})
    {
        if (YuvFormAvailable(f))
            forms.push_back(f);
    }
    return forms;
}

const char* FormName(YuvForm f)
{
    switch (f)
    {
    case YuvForm::Sse2:
        return "SSE2";
    case YuvForm::Ssse3:
        return "SSSE3";
    case YuvForm::Avx2:
        return "AVX2";
    default:
        return "plain";
    }
}

// The first byte where two conversions differ, -1 when they agree (a whole picture is too long to print).
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size())
        return 0;
    auto m = std::mismatch(a.begin(), a.end(), b.begin());
    return m.first == a.end() ? -1 : (long)(m.first - a.begin());
}

std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t n)
{
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = (uint8_t)rng();
    return v;
}

// A random picture of w x h in planes of the pitches given, and its whole conversion by the plain form
// (B, G, R rows of w pixels).
struct RandomPicture
{
    UINT w, h, pitch, cPitch;
    std::vector<uint8_t> y, cb, cr, whole;
    RandomPicture(unsigned seed, UINT width, UINT height, UINT yPitch, UINT chromaPitch)
        : w(width), h(height), pitch(yPitch), cPitch(chromaPitch)
    {
        std::mt19937 rng(seed);
        y = RandomBytes(rng, pitch * h);
        cb = RandomBytes(rng, cPitch * h / 2);
        cr = RandomBytes(rng, cPitch * h / 2);
        whole.resize(w * h * 3);
        Yuv420ToRgbWith(YuvForm::Plain, whole.data(), w, y.data(), cb.data(), cr.data(), pitch, cPitch, w,
                        (int)h);
    }
    const uint8_t* At(UINT x, UINT row) const { return &whole[(row * w + x) * 3]; }
};

} // namespace

TEST(Yuv420ToRgbForms, EveryFormGivesThePlainBytesForEveryYCbCr)
{
    // Per Cb value a 128 x 512 picture: chroma row r holds Cr = r, and the four pixels of chroma sample c
    // hold Y = 4c .. 4c + 3, so every (Y, Cr) pair occurs once. Both row directions; the sampled form over
    // every pixel as well.
    const UINT w = 128, h = 512, cw = w / 2;
    std::vector<uint8_t> y(w * h), cb(cw * (h / 2)), cr(cw * (h / 2));
    for (UINT r = 0; r < h / 2; ++r)
        for (UINT c = 0; c < cw; ++c)
        {
            cr[r * cw + c] = (uint8_t)r;
            y[(2 * r) * w + 2 * c] = (uint8_t)(4 * c);
            y[(2 * r) * w + 2 * c + 1] = (uint8_t)(4 * c + 1);
            y[(2 * r + 1) * w + 2 * c] = (uint8_t)(4 * c + 2);
            y[(2 * r + 1) * w + 2 * c + 1] = (uint8_t)(4 * c + 3);
        }
    std::vector<UINT> cols(w), rows(h);
    const std::vector<YuvForm> forms = VectorForms();
    std::vector<uint8_t> want(w * h * 3), got(w * h * 3);
    for (int cbValue = 0; cbValue < 256; ++cbValue)
    {
        std::fill(cb.begin(), cb.end(), (uint8_t)cbValue);
        for (int dir : {1, -1})
        {
            Yuv420ToRgbWith(YuvForm::Plain, want.data(), w, y.data(), cb.data(), cr.data(), w, cw, w,
                            dir * (int)h);
            for (YuvForm f : forms)
            {
                std::fill(got.begin(), got.end(), 0);
                Yuv420ToRgbWith(f, got.data(), w, y.data(), cb.data(), cr.data(), w, cw, w, dir * (int)h);
                ASSERT_EQ(FirstDifference(got, want), -1)
                    << FormName(f) << " Cb " << cbValue << " direction " << dir;
                // The sampled form of every pixel, rows in the same order, is the whole picture: the columns
                // as one span, and gathered from right to left, which mirrors it.
                for (UINT i = 0; i < h; ++i)
                    rows[i] = dir > 0 ? i : h - 1 - i;
                for (UINT i = 0; i < w; ++i)
                    cols[i] = i;
                std::fill(got.begin(), got.end(), 0);
                Yuv420ToRgbAtWith(f, got.data(), w * 3, y.data(), cb.data(), cr.data(), w, cw, cols.data(), w,
                                  rows.data(), h);
                ASSERT_EQ(FirstDifference(got, want), -1)
                    << FormName(f) << " span, Cb " << cbValue << " direction " << dir;
                for (UINT i = 0; i < w; ++i)
                    cols[i] = w - 1 - i;
                Yuv420ToRgbAtWith(f, got.data(), w * 3, y.data(), cb.data(), cr.data(), w, cw, cols.data(), w,
                                  rows.data(), h);
                for (UINT r = 0; r < h; ++r)
                    std::reverse(got.begin() + r * w * 3, got.begin() + (r + 1) * w * 3);
                for (size_t i = 0; i < got.size(); i += 3)
                    std::swap(got[i], got[i + 2]); // reversing the bytes of a row turned B, G, R over too
                ASSERT_EQ(FirstDifference(got, want), -1)
                    << FormName(f) << " gathered, Cb " << cbValue << " direction " << dir;
            }
        }
    }
}

TEST(Yuv420ToRgbForms, OddWidthsPitchesAndOffsetsWriteOnlyTheirPixels)
{
    // Random pictures of every width up to 100 (each form takes the width down to a multiple of 8), odd
    // heights, pitches wider than the picture and planes at odd addresses; the destination's spare bytes
    // must stay as they were.
    std::mt19937 rng(7);
    for (UINT width = 0; width <= 100; ++width)
    {
        for (int height : {-7, -2, 0, 1, 6})
        {
            const UINT rowsIn = (UINT)std::abs(height) + 1;
            const UINT yPitch = width + 5, cPitch = width / 2 + 3, dstPitch = width + 3;
            std::vector<uint8_t> y = RandomBytes(rng, yPitch * rowsIn + 1);
            std::vector<uint8_t> cb = RandomBytes(rng, cPitch * rowsIn + 1);
            std::vector<uint8_t> cr = RandomBytes(rng, cPitch * rowsIn + 1);
            std::vector<uint8_t> want(dstPitch * 3 * rowsIn + 1, 0x5A);
            Yuv420ToRgbWith(YuvForm::Plain, want.data() + 1, dstPitch, y.data() + 1, cb.data() + 1,
                            cr.data() + 1, yPitch, cPitch, width, height);
            // The plain form writes whole groups of 8 and whole pairs of rows only.
            const UINT w8 = width & ~7u;
            const UINT h2 = (UINT)std::abs(height) & ~1u;
            for (UINT r = 0; r < rowsIn; ++r)
            {
                for (UINT b = 0; b < dstPitch * 3; ++b)
                {
                    if (r >= h2 || b >= w8 * 3)
                    {
                        ASSERT_EQ(want[1 + r * dstPitch * 3 + b], 0x5A) << width << " x " << height;
                    }
                }
            }
            for (YuvForm f : VectorForms())
            {
                std::vector<uint8_t> got(want.size(), 0x5A);
                Yuv420ToRgbWith(f, got.data() + 1, dstPitch, y.data() + 1, cb.data() + 1, cr.data() + 1,
                                yPitch, cPitch, width, height);
                ASSERT_EQ(FirstDifference(got, want), -1) << FormName(f) << " " << width << " x " << height;
            }
        }
    }
}

TEST(Yuv420ToRgbForms, SampledPixelsMatchTheWholePicture)
{
    // A random 96 x 40 picture; any columns and rows in any order and any count, as a stretch takes them
    // (spans from odd and even columns, downwards, repeated, every one, none): each pixel equals that pixel
    // of the whole conversion.
    std::mt19937 rng(11);
    const RandomPicture pic(11, 96, 40, 100, 52);
    const UINT w = pic.w, h = pic.h;
    std::vector<YuvForm> forms = VectorForms();
    forms.push_back(YuvForm::Plain);
    for (UINT nCols : {0u, 1u, 2u, 15u, 17u, 33u, 63u, 65u, 71u, 95u, 96u, 200u})
    {
        for (UINT nRows : {0u, 1u, 3u, 40u, 57u})
        {
            for (int repeat = 0; repeat < 4; ++repeat)
            {
                std::vector<UINT> cols(nCols), rows(nRows);
                for (UINT& c : cols)
                    c = rng() % w;
                if (nCols <= w && rng() % 2)
                {
                    // A span of columns from an odd or even first one.
                    const UINT x0 = rng() % (w - nCols + 1);
                    for (UINT j = 0; j < nCols; ++j)
                        cols[j] = x0 + j;
                }
                for (UINT i = 0; i < nRows; ++i)
                    rows[i] = i < h ? h - 1 - i : rng() % h;
                // Rows padded by two bytes, as a DIB pads them to whole words.
                const size_t dstStride = nCols * 3 + 2;
                for (YuvForm f : forms)
                {
                    std::vector<uint8_t> got(dstStride * nRows, 0x5A);
                    Yuv420ToRgbAtWith(f, got.data(), dstStride, pic.y.data(), pic.cb.data(), pic.cr.data(),
                                      pic.pitch, pic.cPitch, cols.data(), nCols, rows.data(), nRows);
                    for (UINT i = 0; i < nRows; ++i)
                    {
                        for (UINT j = 0; j < nCols; ++j)
                            for (int k = 0; k < 3; ++k)
                                ASSERT_EQ(got[i * dstStride + j * 3 + k], pic.At(cols[j], rows[i])[k])
                                    << FormName(f) << " row " << i << " column " << j;
                        for (int k = 0; k < 2; ++k)
                            ASSERT_EQ(got[i * dstStride + nCols * 3 + k], 0x5A) << FormName(f);
                    }
                }
            }
        }
    }
}

TEST(Yuv420ToBgrxForms, StretchedPixelsAreTheWholePicturesInFourBytes)
{
    // A random 200 x 48 picture stretched by nearest pixel into cells narrower and wider than it, from
    // source rectangles that start on odd and even columns (the three ways a row is made: straight into the
    // cell, converted along its span and picked from, gathered): each pixel is the whole conversion's pixel
    // with 255 as its fourth byte, and the cell's spare pixels on the right stay as they were.
    const RandomPicture pic(13, 200, 48, 232, 116);
    std::vector<YuvForm> forms = VectorForms();
    forms.push_back(YuvForm::Plain);
    struct Case
    {
        UINT x0, sw, cw, y0, sh, ch;
    } cases[] = {
        {0, 200, 200, 0, 48, 48},  // one to one: rows straight into the cell
        {1, 199, 199, 1, 47, 47},  // one to one from an odd column
        {0, 200, 57, 0, 48, 13},   // narrower: picked from the converted span
        {3, 190, 150, 5, 40, 90},  // a little narrower, taller: rows repeated
        {0, 200, 431, 0, 48, 100}, // wider
        {7, 180, 9, 2, 44, 7},     // a twentieth: the columns gathered
        {0, 200, 1, 0, 48, 1},
    };
    for (const Case& c : cases)
    {
        std::vector<UINT> cols(c.cw), rows(c.ch);
        for (UINT j = 0; j < c.cw; ++j)
            cols[j] = c.x0 + (UINT)StretchSourceIndex((int)j, (int)c.sw, (int)c.cw);
        for (UINT i = 0; i < c.ch; ++i)
            rows[i] = c.y0 + (UINT)StretchSourceIndex((int)i, (int)c.sh, (int)c.ch);
        const size_t dstStride = c.cw + 3;
        for (YuvForm f : forms)
        {
            std::vector<DWORD> got(dstStride * c.ch, 0x5A5A5A5Au);
            Yuv420ToBgrxAtWith(f, got.data(), dstStride, pic.y.data(), pic.cb.data(), pic.cr.data(), pic.pitch,
                               pic.cPitch, cols.data(), c.cw, rows.data(), c.ch);
            for (UINT i = 0; i < c.ch; ++i)
            {
                for (UINT j = 0; j < c.cw; ++j)
                {
                    const uint8_t* p = pic.At(cols[j], rows[i]);
                    const DWORD want = 0xFF000000u | (DWORD)p[2] << 16 | (DWORD)p[1] << 8 | p[0];
                    ASSERT_EQ(got[i * dstStride + j], want)
                        << FormName(f) << " cell " << c.cw << " x " << c.ch << " row " << i << " column " << j;
                }
                for (UINT k = c.cw; k < dstStride; ++k)
                    ASSERT_EQ(got[i * dstStride + k], 0x5A5A5A5Au) << FormName(f);
            }
        }
    }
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
