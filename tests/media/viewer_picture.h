// A saved picture read back as the program's picture viewer reads it, for the tests that check what a Save
// wrote.
#pragma once

#include "pictureview.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zrtest
{

// A loaded picture's pixels, top row first, 0x00RRGGBB.
struct Loaded
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x] & 0xFFFFFF; }
};

// Nothing (width 0) when the viewer cannot read the file.
inline Loaded LoadThroughViewer(const std::string& path)
{
    Loaded out;
    CPreviewStatic loader;
    IPicture* pOwner = nullptr;
    HBITMAP hbm = loader.LoadPicture(path.c_str(), &pOwner);
    if (hbm == nullptr)
        return out;
    BITMAP bm{};
    GetObject(hbm, sizeof(bm), &bm);
    out.width = bm.bmWidth;
    out.height = bm.bmHeight;
    out.pixels.resize(size_t(bm.bmWidth) * bm.bmHeight);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), bm.bmWidth, -bm.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    GetDIBits(dc, hbm, 0, UINT(bm.bmHeight), out.pixels.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    CPreviewStatic::FreePicture(hbm, pOwner);
    return out;
}

} // namespace zrtest
