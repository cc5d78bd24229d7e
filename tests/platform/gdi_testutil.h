// Shared helpers of the drawing tests: a 32-bit memory canvas and ink measurements read as colours.
#pragma once

#include "afxgdi.h"

#include <gtest/gtest.h>

#include <QRect>

#include <cstdint>
#include <vector>

struct Canvas
{
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ oldBmp = nullptr;
    int w, h;

    Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255)) : w(width), h(height)
    {
        dc = CreateCompatibleDC(nullptr);
        bmp = CreateBitmap(w, h, 1, 32, nullptr);
        oldBmp = SelectObject(dc, bmp);
        RECT r{0, 0, w, h};
        HBRUSH b = CreateSolidBrush(fill);
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    ~Canvas()
    {
        SelectObject(dc, oldBmp);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The bitmap's pixel, whatever the DC's clipping and origin.
    COLORREF At(int x, int y) const
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h; // rows from the top
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        std::vector<uint8_t> row(size_t(w) * 4);
        if (GetDIBits(dc, bmp, UINT(y), 1, row.data(), &bi, DIB_RGB_COLORS) != 1)
            return CLR_INVALID;
        const uint8_t* p = &row[size_t(x) * 4];
        return RGB(p[2], p[1], p[0]);
    }

    // Bounding box of the pixels that differ from background (empty when none).
    QRect Ink(COLORREF background = RGB(255, 255, 255)) const
    {
        QRect box;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (At(x, y) != background)
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    int CountOf(COLORREF c) const
    {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += At(x, y) == c;
        return n;
    }
};
