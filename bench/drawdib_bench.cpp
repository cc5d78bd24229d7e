// DrawDib of decoded pictures (704 x 480, B,G,R bottom-up) into video cells (232 x 176): the per-frame
// drawing cost of one channel, and of all 16 cells of a 4 x 4 page into one window surface.
#include "../platform/src/gdiobjects.h"
#include "../platform/src/surface.h"
#include "afxgdi.h"
#include "afxplatform.h"

#include <benchmark/benchmark.h>

#include <QPainter>

#include <cstdint>
#include <vector>

namespace
{
struct Picture
{
    std::vector<uint8_t> bits;
    BITMAPINFOHEADER bih{};
    Picture(int w, int h)
    {
        bits.resize(size_t(w) * size_t(h) * 3);
        for (size_t i = 0; i < bits.size(); ++i)
            bits[i] = uint8_t(i * 7 + i / 2111);
        bih.biSize = sizeof bih;
        bih.biWidth = w;
        bih.biHeight = h;
        bih.biPlanes = 1;
        bih.biBitCount = 24;
        bih.biCompression = BI_RGB;
        bih.biSizeImage = DWORD(bits.size());
    }
};

void DrawDibIntoCell(benchmark::State& state)
{
    Picture pic(704, 480);
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP cell = CreateBitmap(232, 176, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(mem, cell);
    HDRAWDIB dd = DrawDibOpen();
    const UINT flags = state.range(0) ? DDF_HALFTONE : 0;
    for (auto _ : state)
    {
        // The crop the decoders use: the right 32 columns and the dropped rows are not shown.
        DrawDibDraw(dd, mem, 0, 0, 232, 176, &pic.bih, pic.bits.data(), 0, 0, 672, 472, flags);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    DrawDibClose(dd);
    SelectObject(mem, old);
    DeleteObject(cell);
    DeleteDC(mem);
}
BENCHMARK(DrawDibIntoCell)->Arg(0)->ArgName("halftone")->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawDibIntoCell)->Arg(1)->ArgName("halftone")->Unit(benchmark::kMicrosecond);

// One page of 16 cells drawn into a window surface through a window DC, released once per page.
void DrawDibSixteenCellsIntoSurface(benchmark::State& state)
{
    Picture pic(704, 480);
    WindowSurface surface;
    surface.image = QImage(928, 712, QImage::Format_ARGB32_Premultiplied);
    surface.image.fill(0);
    int repaints = 0;
    surface.onDirty = [&] { ++repaints; };
    HDRAWDIB dd = DrawDibOpen();
    for (auto _ : state)
    {
        HDC dc = CreateSurfaceDC(&surface, nullptr);
        for (int i = 0; i < 16; ++i)
            DrawDibDraw(dd, dc, (i % 4) * 232, (i / 4) * 178, 232, 176, &pic.bih, pic.bits.data(), 0, 0, 672,
                        472, 0);
        ReleaseSurfaceDC(dc);
    }
    state.SetItemsProcessed(state.iterations() * 16);
    state.counters["repaints"] = repaints;
    DrawDibClose(dd);
}
BENCHMARK(DrawDibSixteenCellsIntoSurface)->Unit(benchmark::kMicrosecond);

// A skin background copied into a window surface, as every dialog's erase does.
void BitBltBackgroundIntoSurface(benchmark::State& state)
{
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(928, 712, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(mem, bmp);
    WindowSurface surface;
    surface.image = QImage(928, 712, QImage::Format_ARGB32_Premultiplied);
    surface.image.fill(0);
    surface.onDirty = [] {};
    const DWORD rop = DWORD(state.range(0));
    for (auto _ : state)
    {
        HDC dc = CreateSurfaceDC(&surface, nullptr);
        BitBlt(dc, 0, 0, 928, 712, mem, 0, 0, rop);
        ReleaseSurfaceDC(dc);
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}
BENCHMARK(BitBltBackgroundIntoSurface)->Arg(SRCCOPY)->Arg(SRCINVERT)->Unit(benchmark::kMicrosecond);

// The shape mask of a layered window: the non-magenta pixels of a 928 x 712 skin background.
void ColourKeyMaskOfABackground(benchmark::State& state)
{
    QImage background(928, 712, QImage::Format_RGB32);
    background.fill(QColor(40, 50, 70));
    {
        QPainter p(&background);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 0, 255));
        // Rounded corners and a few cut-outs, as a skin has them.
        p.drawRect(0, 0, 928, 12);
        p.drawRect(0, 700, 928, 12);
        p.setBrush(QColor(40, 50, 70));
        p.drawRoundedRect(0, 0, 928, 712, 14, 14);
        p.setBrush(QColor(255, 0, 255));
        for (int i = 0; i < 8; ++i)
            p.drawEllipse(60 + i * 100, 640, 40, 40);
    }
    for (auto _ : state)
    {
        QRegion mask = ColourKeyMask(background, RGB(255, 0, 255));
        benchmark::DoNotOptimize(mask);
    }
}
BENCHMARK(ColourKeyMaskOfABackground)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    PlatformStartup(argc, argv, PlatformMode::Offscreen);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PlatformShutdown();
    return 0;
}
