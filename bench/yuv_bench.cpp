// YUV 4:2:0 to B, G, R of one D1 picture (704 x 480) in each form of the conversion, whole and as a video
// cell of a 16-cell page samples it (232 x 176 of the picture's pixels, or its 176 rows whole).
#include "yuv.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr UINT kW = 704, kH = 480;
constexpr UINT kCellW = 232, kCellH = 176;

struct Planes
{
    std::vector<BYTE> y, cb, cr;
    Planes() : y(kW * kH), cb(kW * kH / 4), cr(kW * kH / 4)
    {
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = BYTE(i * 7 + i / 703);
        for (size_t i = 0; i < cb.size(); ++i)
        {
            cb[i] = BYTE(i * 3 + i / 351);
            cr[i] = BYTE(i * 5 + i / 349);
        }
    }
};

void WholePicture(benchmark::State& state)
{
    const YuvForm form = (YuvForm)state.range(0);
    if (!YuvFormAvailable(form))
    {
        state.SkipWithError("form not available on this processor");
        return;
    }
    Planes p;
    std::vector<BYTE> out(kW * kH * 3);
    for (auto _ : state)
    {
        Yuv420ToRgbWith(form, out.data(), kW, p.y.data(), p.cb.data(), p.cr.data(), kW, kW / 2, kW, -(int)kH);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// The pixels a nearest-pixel stretch of the whole picture into a cell takes, rows bottom-up: range 1 = 0
// gathers the cell's columns, 1 converts the sampled rows whole (a span of columns).
void CellSample(benchmark::State& state)
{
    const bool bSpan = state.range(1) != 0;
    const YuvForm form = (YuvForm)state.range(0);
    if (!YuvFormAvailable(form))
    {
        state.SkipWithError("form not available on this processor");
        return;
    }
    Planes p;
    const UINT nCols = bSpan ? kW : kCellW;
    std::vector<UINT> cols(nCols), rows(kCellH);
    for (UINT i = 0; i < nCols; ++i)
        cols[i] = bSpan ? i : (2 * i + 1) * kW / (2 * kCellW);
    for (UINT i = 0; i < kCellH; ++i)
        rows[kCellH - 1 - i] = (2 * i + 1) * kH / (2 * kCellH);
    std::vector<BYTE> out(nCols * kCellH * 3);
    for (auto _ : state)
    {
        Yuv420ToRgbAtWith(form, out.data(), nCols * 3, p.y.data(), p.cb.data(), p.cr.data(), kW, kW / 2,
                          cols.data(), nCols, rows.data(), kCellH);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void Forms(benchmark::internal::Benchmark* b)
{
    b->ArgName("form");
    for (YuvForm f : {YuvForm::Plain, YuvForm::Sse2, YuvForm::Ssse3, YuvForm::Avx2})
        b->Arg((int)f);
    b->Unit(benchmark::kMicrosecond);
}

void FormsAndWays(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"form", "span"});
    for (YuvForm f : {YuvForm::Plain, YuvForm::Sse2, YuvForm::Ssse3, YuvForm::Avx2})
        for (int span : {0, 1})
            b->Args({(int)f, span});
    b->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(WholePicture)->Apply(Forms);
BENCHMARK(CellSample)->Apply(FormsAndWays);
BENCHMARK_MAIN();
