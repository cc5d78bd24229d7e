// Device-independent bitmaps: DrawDib and StretchDIBits of B,G,R buffers, GetDIBits, and the file layouts.
#include "afxgdi.h"
#include "gdi_testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace
{
// A B,G,R 24-bit picture stored as a DIB: rows bottom-up unless topDown.
struct Picture
{
    int w, h;
    bool topDown;
    std::vector<uint8_t> bits;
    BITMAPINFOHEADER bih{};

    Picture(int width, int height, bool td = false) : w(width), h(height), topDown(td)
    {
        bits.assign(size_t(Stride()) * size_t(h), 0);
        bih.biSize = sizeof(BITMAPINFOHEADER);
        bih.biWidth = w;
        bih.biHeight = topDown ? -h : h;
        bih.biPlanes = 1;
        bih.biBitCount = 24;
        bih.biCompression = BI_RGB;
        bih.biSizeImage = DWORD(bits.size());
    }
    int Stride() const { return ((w * 3 + 3) / 4) * 4; }
    // Sets the pixel at (x, y) counted from the picture's top-left corner.
    void Set(int x, int y, COLORREF c)
    {
        const int row = topDown ? y : h - 1 - y;
        uint8_t* p = &bits[size_t(row) * size_t(Stride()) + size_t(x) * 3];
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
    }
    // Quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
    void FillQuadrants()
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                Set(x, y,
                    y < h / 2 ? (x < w / 2 ? RGB(255, 0, 0) : RGB(0, 255, 0))
                              : (x < w / 2 ? RGB(0, 0, 255) : RGB(255, 255, 255)));
    }
};

const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
               kWhite = RGB(255, 255, 255);
} // namespace

TEST(GdiDib, DrawDibOfABottomUpBgrBufferLandsUpright)
{
    for (bool topDown : {false, true})
    {
        Picture pic(4, 2, topDown);
        pic.Set(0, 0, kRed);
        pic.Set(1, 0, kGreen);
        pic.Set(2, 0, kBlue);
        pic.Set(3, 0, RGB(10, 20, 30));
        pic.Set(0, 1, RGB(1, 2, 3));
        Canvas c(6, 4, RGB(200, 200, 200));
        HDRAWDIB dd = DrawDibOpen();
        ASSERT_NE(dd, nullptr);
        ASSERT_TRUE(DrawDibDraw(dd, c.dc, 1, 1, 4, 2, &pic.bih, pic.bits.data(), 0, 0, 4, 2, 0));
        EXPECT_EQ(c.At(1, 1), kRed) << topDown;
        EXPECT_EQ(c.At(2, 1), kGreen);
        EXPECT_EQ(c.At(3, 1), kBlue);
        EXPECT_EQ(c.At(4, 1), RGB(10, 20, 30));
        EXPECT_EQ(c.At(1, 2), RGB(1, 2, 3));
        EXPECT_EQ(c.At(0, 0), RGB(200, 200, 200));
        EXPECT_EQ(c.At(5, 3), RGB(200, 200, 200));
        EXPECT_TRUE(DrawDibClose(dd));
        EXPECT_FALSE(DrawDibDraw(dd, c.dc, 0, 0, 4, 2, &pic.bih, pic.bits.data(), 0, 0, 4, 2, 0));
    }
}

TEST(GdiDib, DrawDibScalesASourceRectangleIntoACell)
{
    Picture pic(704, 480);
    pic.FillQuadrants();
    Canvas cell(232, 176, RGB(9, 9, 9));
    HDRAWDIB dd = DrawDibOpen();
    ASSERT_TRUE(DrawDibDraw(dd, cell.dc, 0, 0, 232, 176, &pic.bih, pic.bits.data(), 0, 0, 704, 480, 0));
    EXPECT_EQ(cell.At(10, 10), kRed);
    EXPECT_EQ(cell.At(220, 10), kGreen);
    EXPECT_EQ(cell.At(10, 170), kBlue);
    EXPECT_EQ(cell.At(220, 170), kWhite);
    EXPECT_EQ(cell.At(115, 87), kRed);   // just left of and above the middle
    EXPECT_EQ(cell.At(116, 88), kWhite); // just right of and below it
    EXPECT_EQ(cell.CountOf(RGB(9, 9, 9)), 0);

    // A source rectangle from the right half only: the cell shows green over white.
    ASSERT_TRUE(DrawDibDraw(dd, cell.dc, 0, 0, 232, 176, &pic.bih, pic.bits.data(), 352, 0, 352, 480, 0));
    EXPECT_EQ(cell.At(0, 0), kGreen);
    EXPECT_EQ(cell.At(231, 175), kWhite);
    EXPECT_EQ(cell.CountOf(kRed), 0);
    DrawDibClose(dd);
}

TEST(GdiDib, StretchesTakeTheSourcePixelUnderEachDestinationCentre)
{
    // Every pixel of a 13 x 9 picture has its own colour: (x, y) is R = x, G = y. Down, up and mixed
    // stretches of a source rectangle land each destination pixel on the pixel StretchSourceIndex names.
    Picture pic(13, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
            pic.Set(x, y, RGB(x, y, 77));
    struct Case
    {
        int sx, sy, sw, sh, dw, dh;
    } cases[] = {{0, 0, 13, 9, 5, 4}, {2, 1, 9, 7, 31, 20}, {1, 3, 11, 5, 4, 17}, {0, 0, 13, 9, 13, 9}};
    HDRAWDIB dd = DrawDibOpen();
    for (const Case& k : cases)
    {
        Canvas c(k.dw, k.dh);
        ASSERT_TRUE(
            DrawDibDraw(dd, c.dc, 0, 0, k.dw, k.dh, &pic.bih, pic.bits.data(), k.sx, k.sy, k.sw, k.sh, 0));
        for (int j = 0; j < k.dh; ++j)
            for (int i = 0; i < k.dw; ++i)
                ASSERT_EQ(c.At(i, j), RGB(k.sx + StretchSourceIndex(i, k.sw, k.dw),
                                          k.sy + StretchSourceIndex(j, k.sh, k.dh), 77))
                    << i << ", " << j << " of " << k.dw << " x " << k.dh;
    }
    DrawDibClose(dd);
    // Centre sampling: 704 over 232 takes 1, 4, 7 ... and the last pixel is 702; identical sizes are copied.
    EXPECT_EQ(StretchSourceIndex(0, 704, 232), 1);
    EXPECT_EQ(StretchSourceIndex(1, 704, 232), 4);
    EXPECT_EQ(StretchSourceIndex(231, 704, 232), 702);
    EXPECT_EQ(StretchSourceIndex(5, 9, 9), 5);
    EXPECT_EQ(StretchSourceIndex(3, 2, 8), 0);
    EXPECT_EQ(StretchSourceIndex(4, 2, 8), 1);
}

TEST(GdiDib, AStretchWiderReadsNothingPastThePicturesLastPixel)
{
    // Rows of 4 pixels fill whole words, so the top row's last pixel (bottom-up) is the buffer's last three
    // bytes; stretched wider, several destination columns take it, and none may read past it.
    for (bool topDown : {false, true})
    {
        Picture pic(4, 3, topDown);
        ASSERT_EQ(pic.bits.size(), size_t(36));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                pic.Set(x, y, RGB(10 * x, 10 * y, 5));
        HDRAWDIB dd = DrawDibOpen();
        Canvas c(17, 7);
        ASSERT_TRUE(DrawDibDraw(dd, c.dc, 0, 0, 17, 7, &pic.bih, pic.bits.data(), 0, 0, 4, 3, 0));
        for (int j = 0; j < 7; ++j)
            for (int i = 0; i < 17; ++i)
                ASSERT_EQ(c.At(i, j), RGB(10 * StretchSourceIndex(i, 4, 17), 10 * StretchSourceIndex(j, 3, 7), 5))
                    << i << ", " << j;
        DrawDibClose(dd);
    }
}

TEST(GdiDib, MalformedHeadersAreRefused)
{
    Picture pic(8, 8);
    Canvas c(8, 8);
    HDRAWDIB dd = DrawDibOpen();
    struct Case
    {
        const char* what;
        void (*spoil)(BITMAPINFOHEADER&);
    };
    const Case cases[] = {
        {"16-bit", [](BITMAPINFOHEADER& h) { h.biBitCount = 16; }},
        {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = 1; }},
        {"zero width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
        {"negative width", [](BITMAPINFOHEADER& h) { h.biWidth = -8; }},
        {"huge height", [](BITMAPINFOHEADER& h) { h.biHeight = 1 << 30; }},
        {"image size short", [](BITMAPINFOHEADER& h) { h.biSizeImage = 10; }},
        {"header size short", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
    };
    for (const Case& k : cases)
    {
        BITMAPINFOHEADER h = pic.bih;
        k.spoil(h);
        EXPECT_FALSE(DrawDibDraw(dd, c.dc, 0, 0, 8, 8, &h, pic.bits.data(), 0, 0, 8, 8, 0)) << k.what;
        BITMAPINFO bi{};
        bi.bmiHeader = h;
        EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 8, 8, 0, 0, 8, 8, pic.bits.data(), &bi, DIB_RGB_COLORS, SRCCOPY),
                  0)
            << k.what;
    }
    EXPECT_EQ(c.CountOf(RGB(255, 255, 255)), 64);
    DrawDibClose(dd);
}

TEST(GdiDib, StretchDibitsCountsSourceRowsFromTheBottom)
{
    Picture pic(2, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            pic.Set(x, y, RGB(y * 50, 0, 0)); // top row y = 0
    BITMAPINFO bi{};
    bi.bmiHeader = pic.bih;
    Canvas c(2, 2);
    // ySrc 0, height 2 in a bottom-up DIB: the two bottom rows of the picture.
    ASSERT_EQ(StretchDIBits(c.dc, 0, 0, 2, 2, 0, 0, 2, 2, pic.bits.data(), &bi, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(c.At(0, 0), RGB(100, 0, 0));
    EXPECT_EQ(c.At(0, 1), RGB(150, 0, 0));
    Canvas d(2, 4);
    ASSERT_NE(SetDIBitsToDevice(d.dc, 0, 0, 2, 4, 0, 0, 0, 4, pic.bits.data(), &bi, DIB_RGB_COLORS), 0);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(d.At(1, y), RGB(y * 50, 0, 0));
}

TEST(GdiDib, GetDibitsReturnsBottomUpRowsAndFileHeadersHaveTheirFileLayout)
{
    Canvas c(3, 2);
    SetPixel(c.dc, 0, 0, RGB(1, 2, 3));    // top-left
    SetPixel(c.dc, 2, 1, RGB(40, 50, 60)); // bottom-right
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    ASSERT_EQ(GetDIBits(c.dc, c.bmp, 0, 2, nullptr, &bi, DIB_RGB_COLORS), 1);
    EXPECT_EQ(bi.bmiHeader.biWidth, 3);
    EXPECT_EQ(bi.bmiHeader.biHeight, 2);
    bi.bmiHeader.biBitCount = 24;
    std::vector<uint8_t> rows(2 * 12, 0xEE); // 3 x 3 bytes padded to 12 per row
    ASSERT_EQ(GetDIBits(c.dc, c.bmp, 0, 2, rows.data(), &bi, DIB_RGB_COLORS), 2);
    // Row 0 is the bottom row: its last pixel is (40, 50, 60) as B, G, R.
    EXPECT_EQ(rows[6], 60);
    EXPECT_EQ(rows[7], 50);
    EXPECT_EQ(rows[8], 40);
    EXPECT_EQ(rows[9], 0); // padding
    EXPECT_EQ(rows[12], 3);
    EXPECT_EQ(rows[13], 2);
    EXPECT_EQ(rows[14], 1);

    // Round trip through SetDIBits into a new bitmap.
    HBITMAP copy = CreateDIBitmap(c.dc, &bi.bmiHeader, CBM_INIT, rows.data(), &bi, DIB_RGB_COLORS);
    ASSERT_NE(copy, nullptr);
    HDC mem = CreateCompatibleDC(c.dc);
    HGDIOBJ old = SelectObject(mem, copy);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(mem, 2, 1), RGB(40, 50, 60));
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(copy);

    EXPECT_EQ(sizeof(BITMAPFILEHEADER), 14u);
    EXPECT_EQ(offsetof(BITMAPFILEHEADER, bfSize), 2u);
    EXPECT_EQ(offsetof(BITMAPFILEHEADER, bfOffBits), 10u);
    EXPECT_EQ(sizeof(BITMAPINFOHEADER), 40u);
    EXPECT_EQ(offsetof(BITMAPINFOHEADER, biBitCount), 14u);
    EXPECT_EQ(offsetof(BITMAPINFOHEADER, biSizeImage), 20u);
    EXPECT_EQ(offsetof(BITMAPINFOHEADER, biClrImportant), 36u);
}

TEST(GdiDib, TextOnATransparentSectionBlendedOverAPictureIsTheTextDrawnThere)
{
    // A picture of many colours; the same antialiased text drawn straight onto one copy, and onto a
    // transparent 32-bit section laid over the other copy with AlphaBlend: the same pixels, except where
    // the antialiased edges of two glyphs overlap (blended into each other first, they round once, not
    // twice): there a colour may be one off.
    constexpr int w = 160, h = 40;
    Canvas direct(w, h), blended(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const COLORREF c = RGB(x * 255 / w, y * 255 / h, (x * 7 + y * 13) & 255);
            SetPixelV(direct.dc, x, y, c);
            SetPixelV(blended.dc, x, y, c);
        }
    LOGFONT lf{};
    lf.lfHeight = -17;
    lf.lfWeight = 700;
    strcpy(lf.lfFaceName, "Arial");
    HFONT font = CreateFontIndirect(&lf);
    auto drawText = [&](HDC dc)
    {
        HGDIOBJ oldFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 255, 0));
        TextOut(dc, 7, 3, "CH12 704x480", 12);
        SetTextColor(dc, RGB(0, 255, 255));
        TextOut(dc, 7, 20, "LIVE  30", 8);
        SelectObject(dc, oldFont);
    };
    drawText(direct.dc);

    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(pBits, nullptr);
    const uint32_t* px = static_cast<const uint32_t*>(pBits);
    EXPECT_EQ(px[0], 0u); // transparent at first
    HDC overlay = CreateCompatibleDC(nullptr);
    HGDIOBJ oldBmp = SelectObject(overlay, section);
    drawText(overlay);
    int covered = 0;
    for (int i = 0; i < w * h; ++i)
        covered += (px[i] >> 24) != 0;
    EXPECT_GT(covered, 100);
    EXPECT_LT(covered, w * h / 2); // the rest stays transparent
    const BLENDFUNCTION over{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(blended.dc, 0, 0, w, h, overlay, 0, 0, w, h, over));
    int differ = 0, most = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const COLORREF a = direct.At(x, y), b = blended.At(x, y);
            differ += a != b;
            for (int shift : {0, 8, 16})
                most = std::max(most, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
        }
    EXPECT_LE(most, 1);
    EXPECT_LT(differ, covered / 50);

    // A constant alpha without the source's: half of white over black; a stretch is refused.
    Canvas black(4, 4, RGB(0, 0, 0)), white(4, 4, RGB(255, 255, 255));
    ASSERT_TRUE(
        AlphaBlend(black.dc, 0, 0, 4, 4, white.dc, 0, 0, 4, 4, BLENDFUNCTION{AC_SRC_OVER, 0, 128, 0}));
    EXPECT_EQ(black.At(2, 2), RGB(128, 128, 128));
    EXPECT_FALSE(AlphaBlend(black.dc, 0, 0, 4, 4, white.dc, 0, 0, 2, 2, over));
    // Only top-down 32-bit sections.
    bi.bmiHeader.biHeight = h;
    EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &pBits, nullptr, 0), nullptr);
    EXPECT_EQ(pBits, nullptr);
    SelectObject(overlay, oldBmp);
    DeleteObject(section);
    DeleteDC(overlay);
    DeleteObject(font);
}
