// Block transfers: strips, stretching, raster operations and the monochrome mask pair.
#include "afxgdi.h"
#include "gdi_testutil.h"

#include <gtest/gtest.h>

namespace
{
// The four colours differ from each other, from the black marker and from the canvas's white, so a
// wrong pixel tells which frame or background it came from.
const COLORREF kFrames[4] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(200, 200, 0)};

// A 4-frame horizontal strip, each frame 10 x 6 in its own colour with a black marker at (n, n) of the frame.
struct Strip : Canvas
{
    Strip() : Canvas(40, 6)
    {
        for (int n = 0; n < 4; ++n)
        {
            // The right and bottom edges are exclusive, so frame 2 fills x 20 to 29. Its marker
            // lands at (22, 2), a place that tells the frames apart and shows a shift inside the
            // frame.
            RECT r{n * 10, 0, n * 10 + 10, 6};
            HBRUSH b = CreateSolidBrush(kFrames[n]);
            FillRect(dc, &r, b);
            DeleteObject(b);
            SetPixel(dc, n * 10 + n, n, RGB(0, 0, 0));
        }
    }
};
} // namespace

TEST(GdiBlit, BitBltOfFrameNOfAStripLandsExactlyThatFrame)
{
    Strip strip;
    for (int n = 0; n < 4; ++n)
    {
        // Larger than the frame on every side, so that pixels written outside the target rectangle
        // show up as no longer white.
        Canvas dst(30, 20);
        ASSERT_TRUE(BitBlt(dst.dc, 5, 7, 10, 6, strip.dc, n * 10, 0, SRCCOPY));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
            {
                const bool inside = x >= 5 && x < 15 && y >= 7 && y < 13;
                COLORREF want = RGB(255, 255, 255);
                // The target's corner is taken off to get the position in the frame. For n = 2 the
                // marker is expected at (7, 9), and the rest of the rectangle has the frame's
                // colour.
                if (inside)
                    want = (x - 5 == n && y - 7 == n) ? RGB(0, 0, 0) : kFrames[n];
                ASSERT_EQ(dst.At(x, y), want) << "frame " << n << " at " << x << "," << y;
            }
    }
}

TEST(GdiBlit, StretchBltNearestModeRepeatsAndPicksSourcePixels)
{
    Canvas src(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            SetPixel(src.dc, x, y, RGB(x * 60, y * 100, 7));
    Canvas dst(8, 4);
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 8, 4, src.dc, 0, 0, 4, 2, SRCCOPY));
    // Each source pixel becomes a 2 x 2 block: the destination's (5, 3) comes from the source's
    // (2, 1), which is RGB(120, 100, 7).
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(dst.At(x, y), RGB((x / 2) * 60, (y / 2) * 100, 7)) << x << "," << y;

    // Shrinking keeps whole source pixels (one of the two each destination pixel covers).
    Canvas big(8, 1);
    for (int x = 0; x < 8; ++x)
        SetPixel(big.dc, x, 0, RGB(x * 30, 0, 0));
    Canvas small(4, 1);
    ASSERT_TRUE(StretchBlt(small.dc, 0, 0, 4, 1, big.dc, 0, 0, 8, 1, SRCCOPY));
    for (int x = 0; x < 4; ++x)
    {
        // Pixel 1 covers source pixels 2 and 3, so 60 and 90 are both accepted, but their average
        // of 75 is not.
        const int r = GetRValue(small.At(x, 0));
        EXPECT_TRUE(r == 2 * x * 30 || r == (2 * x + 1) * 30) << x << ": " << r;
    }
}

TEST(GdiBlit, StretchBltOfAStripFrameAndHalftoneSmoothing)
{
    Strip strip;
    Canvas dst(20, 12);
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 20, 12, strip.dc, 20, 0, 10, 6, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), kFrames[2]);
    EXPECT_EQ(dst.At(4, 4), RGB(0, 0, 0)); // the marker (2,2) doubled covers (4..5, 4..5)
    EXPECT_EQ(dst.At(5, 5), RGB(0, 0, 0));
    EXPECT_EQ(dst.At(19, 11), kFrames[2]);

    Canvas twoPixels(2, 1);
    SetPixel(twoPixels.dc, 0, 0, RGB(0, 0, 0));
    SetPixel(twoPixels.dc, 1, 0, RGB(255, 255, 255));
    Canvas smooth(16, 1);
    SetStretchBltMode(smooth.dc, HALFTONE);
    ASSERT_TRUE(StretchBlt(smooth.dc, 0, 0, 16, 1, twoPixels.dc, 0, 0, 2, 1, SRCCOPY));
    // Repeating the nearest pixel would give only 0 and 255 here, so a single value between them
    // proves that the colours were blended.
    int greys = 0;
    for (int x = 0; x < 16; ++x)
    {
        const int r = GetRValue(smooth.At(x, 0));
        greys += r > 10 && r < 245;
    }
    EXPECT_GT(greys, 0);
}

TEST(GdiBlit, RasterOperationsOnOnePixel)
{
    struct Case
    {
        DWORD rop;
        COLORREF want; // destination 0x336699 (COLORREF), source 0x0F0F0F, pattern 0x00FF00
    };
    const COLORREF d = 0x336699, s = 0x0F0F0F, p = 0x00FF00;
    // Worked out per byte: s | d is 0x3F6F9F, s & d is 0x030609, s ^ d is 0x3C6996 and p ^ d is
    // 0x339999. The complements are masked to 24 bits because the top byte of a COLORREF read back
    // is zero.
    const Case cases[] = {
        {SRCCOPY, s},       {SRCPAINT, s | d},           {SRCAND, s & d},
        {SRCINVERT, s ^ d}, {NOTSRCCOPY, ~s & 0xFFFFFF}, {DSTINVERT, ~d & 0xFFFFFF},
        {BLACKNESS, 0},     {WHITENESS, 0xFFFFFF},       {PATCOPY, p},
        {PATINVERT, p ^ d}, {MERGECOPY, p & s},
    };
    Canvas src(1, 1, s);
    for (const Case& c : cases)
    {
        // A fresh destination for each case, since most of the operations depend on what is
        // already there.
        Canvas dst(1, 1, d);
        HBRUSH brush = CreateSolidBrush(p);
        HGDIOBJ old = SelectObject(dst.dc, brush);
        ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, c.rop));
        EXPECT_EQ(dst.At(0, 0), c.want) << std::hex << c.rop;
        // The old brush goes back first, because a brush should not be deleted while it is
        // selected into a DC.
        SelectObject(dst.dc, old);
        DeleteObject(brush);
    }
    Canvas dst(2, 2, d);
    EXPECT_TRUE(PatBlt(dst.dc, 0, 0, 2, 2, DSTINVERT));
    EXPECT_EQ(dst.At(1, 1), ~d & 0xFFFFFF);
    EXPECT_FALSE(PatBlt(dst.dc, 0, 0, 2, 2, SRCCOPY)); // PatBlt has no source
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
}

TEST(GdiBlit, MonochromeMaskPairDrawsAroundTheKeyColour)
{
    const COLORREF key = RGB(255, 0, 255);
    // A 4 x 1 picture: red, key, blue, key.
    Canvas image(4, 1);
    SetPixel(image.dc, 0, 0, RGB(255, 0, 0));
    SetPixel(image.dc, 1, 0, key);
    SetPixel(image.dc, 2, 0, RGB(0, 0, 255));
    SetPixel(image.dc, 3, 0, key);

    // The mask: a monochrome bitmap, white where the picture has the key colour.
    HDC maskDC = CreateCompatibleDC(image.dc);
    HBITMAP mask = CreateBitmap(4, 1, 1, 1, nullptr);
    BITMAP bm{};
    ASSERT_EQ(GetObject(mask, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    HGDIOBJ oldMask = SelectObject(maskDC, mask);
    // Going from colour to monochrome, pixels equal to the source DC's background colour become
    // white and all others black. The key is therefore set on the picture's DC and not on the
    // mask's.
    SetBkColor(image.dc, key);
    ASSERT_TRUE(BitBlt(maskDC, 0, 0, 4, 1, image.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(maskDC, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(maskDC, 1, 0), RGB(255, 255, 255));

    // Key pixels of the picture turned black: mask white -> background (black), black -> text (white).
    SetBkColor(image.dc, RGB(0, 0, 0));
    // Going from monochrome to colour, the destination DC's colours count, here again the
    // picture's. Red AND white stays red, and the key AND black becomes black, which the later
    // SRCPAINT needs to leave the background alone.
    SetTextColor(image.dc, RGB(255, 255, 255));
    ASSERT_TRUE(BitBlt(image.dc, 0, 0, 4, 1, maskDC, 0, 0, SRCAND));
    EXPECT_EQ(image.At(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(image.At(0, 0), RGB(255, 0, 0));

    // The transparent draw: mask with SRCAND, then the picture with SRCPAINT.
    Canvas dst(4, 1, RGB(10, 200, 30));
    // The new DC's default black text and white background turn the mask into black under the
    // picture's own pixels and white elsewhere. Pixel 0 becomes 0 and then takes red; pixel 1
    // keeps RGB(10, 200, 30), since OR with black changes nothing.
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 4, 1, maskDC, 0, 0, SRCAND));
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 4, 1, image.dc, 0, 0, SRCPAINT));
    EXPECT_EQ(dst.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(dst.At(1, 0), RGB(10, 200, 30));
    EXPECT_EQ(dst.At(2, 0), RGB(0, 0, 255));
    EXPECT_EQ(dst.At(3, 0), RGB(10, 200, 30));
    SelectObject(maskDC, oldMask);
    DeleteObject(mask);
    DeleteDC(maskDC);
}

TEST(GdiBlit, OverlappingBlitWithinOneBitmapScrolls)
{
    Canvas c(6, 1);
    for (int x = 0; x < 6; ++x)
        SetPixel(c.dc, x, 0, RGB(x * 40, 0, 0));
    // Source and target overlap by four pixels. A plain copy from left to right would read pixels
    // it had just written and spread pixel 0 over the row; the reds expected at 1 to 5 are 0, 40,
    // 80, 120 and 160.
    ASSERT_TRUE(BitBlt(c.dc, 1, 0, 5, 1, c.dc, 0, 0, SRCCOPY));
    for (int x = 1; x < 6; ++x)
        EXPECT_EQ(c.At(x, 0), RGB((x - 1) * 40, 0, 0));
}

TEST(GdiBlit, MemoryDcStartsWithAOnePixelMonochromeBitmap)
{
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);           // the device's depth
    HBITMAP compatible = CreateCompatibleBitmap(dc, 5, 5); // compatible with the 1-bit default bitmap
    BITMAP bm{};
    ASSERT_NE(GetObject(compatible, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(compatible);
    HBITMAP colour = CreateBitmap(5, 5, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, colour);
    // The same call now gives 32 bits, because the depth follows the bitmap selected into the DC.
    // A row of 7 pixels at 4 bytes each makes the 28 bytes checked below.
    compatible = CreateCompatibleBitmap(dc, 7, 3);
    ASSERT_NE(GetObject(compatible, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmWidth, 7);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmWidthBytes, 28);
    DeleteObject(compatible);
    SelectObject(dc, old);
    DeleteObject(colour);
    DeleteDC(dc);
}

TEST(GdiBlit, OffscreenPictureOfARectangleUsesLogicalCoordinatesOnBothSides)
{
    // As a flicker-free paint does it: a bitmap of just the rectangle (20,10)-(30,16), whose window origin is
    // the rectangle's corner, so both DCs are addressed in the target's coordinates.
    Canvas target(40, 20, RGB(0, 0, 0));
    const CRect rc(20, 10, 30, 16);
    HDC mem = CreateCompatibleDC(target.dc);
    HBITMAP bmp = CreateCompatibleBitmap(target.dc, rc.Width(), rc.Height());
    HGDIOBJ old = SelectObject(mem, bmp);
    // Maps the logical point (20, 10) to the bitmap's pixel (0, 0), so the pixel set at (25, 12)
    // lands at (5, 2) of the 10 x 6 bitmap. Without it, the drawing would fall outside the bitmap.
    SetWindowOrgEx(mem, rc.left, rc.top, nullptr);
    // The target's present content is copied in first, so that the copy back changes only what was
    // drawn in between.
    ASSERT_TRUE(BitBlt(mem, rc.left, rc.top, rc.Width(), rc.Height(), target.dc, rc.left, rc.top, SRCCOPY));
    SetPixel(mem, 25, 12, RGB(0, 255, 0));
    RECT inner{22, 14, 24, 16};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(mem, &inner, red);
    ASSERT_TRUE(BitBlt(target.dc, rc.left, rc.top, rc.Width(), rc.Height(), mem, rc.left, rc.top, SRCCOPY));
    EXPECT_EQ(target.At(25, 12), RGB(0, 255, 0));
    EXPECT_EQ(target.At(22, 14), RGB(255, 0, 0));
    EXPECT_EQ(target.At(23, 15), RGB(255, 0, 0));
    EXPECT_EQ(target.CountOf(RGB(255, 0, 0)), 4);
    // The green pixel at (25, 12) and the red square at 22 to 23, 14 to 15 together span x 22 to
    // 25 and y 12 to 15, hence 4 x 4.
    EXPECT_EQ(target.Ink(RGB(0, 0, 0)), QRect(22, 12, 4, 4));
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteObject(red);
    DeleteDC(mem);
}
