// The video window drawing one channel's D1 picture (704 x 480) into its cell, as the decoder thread does
// after every picture: in the YUV mode (conversion of what the cell's stretch reads, DrawDib, on-screen
// display, copy to the window) and in the RGB mode (DrawDib of the stored picture), in one cell of a
// 928 x 712 window and in a sixteenth of it.
#include "mediahost.h"
#include "videoviewdlg.h"

#include "afxplatform.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
constexpr UINT kW = 704, kH = 480;

void DrawChannelIntoCell(benchmark::State& state)
{
    const BYTE bYuv = (BYTE)state.range(0);
    const UINT nMode = (UINT)state.range(1);
    CMainDlgMedia main;
    auto* video = new CVideoViewDlg(&main);
    if (!video->CreateIndirectFromText("DIALOG 104\nSTYLE WS_POPUP\nSIZE 928 712\n", nullptr))
    {
        state.SkipWithError("no window");
        delete video;
        return;
    }
    video->SetOsdFont(13, 700, "Arial");
    video->SetLayout(0, 0, 928, 712, 1, RGB(150, 150, 150));
    video->SetDrawMode(bYuv);
    video->SetDivisionPage(nMode, 0);
    main.m_pVideoWnd = video;
    const UINT nStored = bYuv ? kW + 32 : kW;
    video->AllocFrameBuffer(0, nStored, kH, bYuv);
    BYTE* p = video->GetFrameBuffer(0);
    const size_t nSize = bYuv ? (size_t)nStored * kH * 3 / 2 : (size_t)kW * kH * 3;
    for (size_t i = 0; i < nSize; ++i)
        p[i] = (BYTE)(i * 7 + i / 733);
    video->m_nPicWidth[0] = nStored;
    video->m_nPicHeight[0] = kH;
    video->MarkChannelPicture(0);
    const char szLine1[] = "CAMERA 01 704x480", szLine2[] = "LIVE  30";
    video->SetOsdTexts(0, szLine1, szLine2, sizeof szLine1 - 1, sizeof szLine2 - 1, RGB(0, 255, 0),
                       RGB(0, 255, 255));
    for (auto _ : state)
    {
        EnterCriticalSection(&video->m_csSlot[0]);
        video->DrawChannel(0);
        LeaveCriticalSection(&video->m_csSlot[0]);
    }
    state.SetItemsProcessed(state.iterations());
    main.m_pVideoWnd = nullptr;
    video->DestroyWindow();
    delete video;
}
BENCHMARK(DrawChannelIntoCell)
    ->ArgNames({"yuv", "division"})
    ->Args({1, 0})
    ->Args({1, 14})
    ->Args({0, 0})
    ->Args({0, 14})
    ->Unit(benchmark::kMicrosecond);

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
