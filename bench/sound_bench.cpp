// Live sound end to end: one listened channel from the recorder simulator over loopback through the link,
// the audio thread and the sound player into the test sound card, which plays in real time. For each sound
// buffer setting it reports, over a fixed stretch of sound: the drift restarts of the player (per minute),
// the delay between the recorder sending a block and the card playing it, and the client's CPU time per
// second of sound.
#include "../../tests/test_support.h"
#include "AppMessages.h"
#include "DvrConnection.h"
#include "audiothread.h"
#include "livesink.h"
#include "mediahost.h"
#include "recorder_sim.h"
#include "videoviewdlg.h"

#include "afxplatform.h"
#include "afxsound.h"
#include "afxwnd.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>

namespace
{
using zrtest::PumpUntil;

constexpr int kSeconds = 20;

class BenchMainWnd : public CWnd, public CMainDlgMedia
{
public:
    BOOL PostMainMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        return GetSafeHwnd() ? ::PostMessage(GetSafeHwnd(), nMessage, wParam, lParam) : FALSE;
    }
    CWnd* GetMainWindow() override { return this; }
};

class BenchOwner : public CLinkOwner
{
public:
    BOOL HasWaveOut() override { return TRUE; }
};

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void BM_LiveSound(benchmark::State& state)
{
    const UINT nSetting = UINT(state.range(0));
    zr::TestSoundCard card;
    card.SetOutputPace(zr::TestSoundCard::Pace::Clock);
    zr::SetTestSoundCard(&card);
    BenchMainWnd main;
    if (!main.CreateEx(0, nullptr, "bench", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr))
    {
        state.SkipWithError("no window");
        return;
    }
    main.m_bHasWaveOut = 1;
    main.m_byAudioBuf[0] = BYTE(nSetting);
    CVideoViewDlg video(&main);
    video.SetLayout(0, 0, 640, 480, 1, RGB(150, 150, 150));
    main.m_pVideoWnd = &video;
    CLiveMediaSink sink(&main);
    BenchOwner owner;

    zrsim::SimConfig config;
    config.port = 0;
    config.channels = 4;
    config.encodeVideo = false;
    config.script.audioOn = true;
    config.script.audioMask = 0b0001;
    zrsim::RecorderSim sim(config);
    if (!sim.Start())
    {
        state.SkipWithError(sim.error().c_str());
        return;
    }
    CDvrConnection* pConn = new CDvrConnection(&main, &owner);
    pConn->m_pMediaSink = &sink;
    main.m_pConnection = pConn;
    strcpy(pConn->m_szHost, "127.0.0.1");
    pConn->m_nPort = sim.port();
    strcpy(pConn->m_szUserID, config.user.c_str());
    strcpy(pConn->m_szPassword, config.password.c_str());
    pConn->StartConnect();

    double resetsPerMinute = 0, delayMs = 0, cpuPerSecond = 0;
    for (auto _ : state)
    {
        if (!PumpUntil([&] { return pConn->m_bLiveOn != 0; }, std::chrono::seconds(30)))
        {
            state.SkipWithError("live view did not start");
            break;
        }
        const uint64_t nSentAtStart = sim.AudioMessagesSent();
        const double cpuStart = CpuSeconds();
        PumpUntil([] { return false; }, std::chrono::seconds(kSeconds));
        const double cpu = CpuSeconds() - cpuStart;
        // Blocks sent since live view began, against blocks played (less the lead-in of half a run).
        const double nSent = double(sim.AudioMessagesSent() - nSentAtStart);
        const double nRunBlocks = nSetting * 4 + 5;
        const double nPlayed = double(card.PlayedBytes()) / (2.0 * AUDIO_BLOCK_SIZE) - nRunBlocks / 2;
        EnterCriticalSection(&pConn->m_csQueue);
        const unsigned nResets =
            pConn->m_pAudioThread != nullptr ? pConn->m_pAudioThread->m_pPlayer->m_nResets.load() : 0;
        LeaveCriticalSection(&pConn->m_csQueue);
        resetsPerMinute = nResets * 60.0 / kSeconds;
        delayMs = (nSent - nPlayed) * 40.0;
        cpuPerSecond = cpu / kSeconds * 1000.0;
    }
    state.counters["resets_per_min"] = resetsPerMinute;
    state.counters["delay_ms"] = delayMs;
    state.counters["cpu_ms_per_s"] = cpuPerSecond;

    pConn->DestroyWindow();
    main.m_pConnection = nullptr;
    delete pConn;
    sim.Stop();
    main.m_pVideoWnd = nullptr;
    main.DestroyWindow();
    zr::SetTestSoundCard(nullptr);
}

} // namespace

BENCHMARK(BM_LiveSound)->Arg(0)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv)
{
    PlatformStartup(argc, argv, PlatformMode::Offscreen);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PlatformShutdown();
    return 0;
}
