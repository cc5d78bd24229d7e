// Live view of the whole program path with a real window: the recorder simulator (a child process) streams
// 16 channels of D1 at 30 frames per second over loopback to CDvrConnection, the channel decoders decode
// and draw every picture into a shown video window (a child of a shown main window, the platform's
// offscreen screen), whose cells reach the screen through the GUI thread. In each drawing mode one run
// measures, one after the other on the same connection:
// - 16-split: the client process's CPU time per decoded picture next to libavcodec alone paced as the stream
//   comes (one frame per channel per frame period, measured in the same run): ratio_16_to_paced;
// - 4-split and 1-split after the user's split change (the page's channels requested, the others' decoders
//   stopped): the process's CPU time per second next to the 16-split's: ratio_4_to_16, ratio_1_to_16.
// The machine is shared: compare figures of one run, not across runs.
//
// Memory (BM_LiveMemory, YUV mode): the process's resident memory after a warm-up of 16-split live view,
// how far it moves over ZR_BENCH_LIVE_SECONDS more of it (default 60; 1800 for the half-hour figure), and
// over 30 cycles of opening and closing the remote setup frame and the remote search frame (the program's
// own, over the same connection) and changing the split (4-split, 1-split, back to 16-split): the growth of
// the first cycle and the growth per cycle after it. Each figure is split into malloc's blocks in use (the
// frames waiting in the decoders' queues apart), what malloc holds free and file pages; the time series
// (every ZR_BENCH_SAMPLE_SECONDS of live view, default 60, and every cycle) goes to standard error. On a busy
// machine the decoders fall behind and their queues fill: the heap apart from the queues stays comparable,
// but malloc keeps what a backlog's frames freed, so the resident figure holds a backlog's peak.
#include "live_common.h"

#include "AppMessages.h"
#include "DvrConnection.h"
#include "RemoteSearchDlg.h"
#include "RemoteSetupDlg.h"
#include "SetupOwner.h"
#include "decodethread.h"
#include "livesink.h"
#include "sim_setup_fixtures.h"
#include "videoviewdlg.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace
{
using namespace livebench;
using Clock = std::chrono::steady_clock;

constexpr int kMainW = 1024, kMainH = 768;
constexpr int kVideoW = 928, kVideoH = 712;
constexpr int kSeconds = 10; // of pictures measured per layout

// Stands in for the window's frame-rate timer (stopped here, as it clears the counts it reads): every two
// seconds each channel's count becomes its frame rate, as the timer makes it, and is added to the channel's
// total of decoded pictures.
class FrameCounter
{
public:
    explicit FrameCounter(CVideoViewDlg* pVideo) : m_pVideo(pVideo), m_next(Clock::now() + kPeriod) {}
    void Tick()
    {
        if (Clock::now() < m_next)
            return;
        m_next += kPeriod;
        for (int ch = 0; ch < kChannels; ++ch)
        {
            const UINT n = m_pVideo->m_nFrameCount[ch].exchange(0);
            m_total[ch] += n;
            m_pVideo->m_nFrameRate[ch] = (UINT)((n + 1) * 0.5);
        }
    }
    int64_t Total(WORD wChannels) const
    {
        int64_t n = 0;
        for (int ch = 0; ch < kChannels; ++ch)
            if ((wChannels >> ch) & 1)
                n += m_total[ch] + m_pVideo->m_nFrameCount[ch].load();
        return n;
    }

private:
    static constexpr std::chrono::seconds kPeriod{2};
    CVideoViewDlg* m_pVideo;
    Clock::time_point m_next;
    int64_t m_total[kChannels] = {};
};

struct Measured
{
    bool bDone = false;
    double cpu = 0, wall = 0;
    double decoders = 0; // CPU of the decoder threads (decoding, storing and drawing)
    int64_t frames = 0;
    double CoresBusy() const { return wall > 0 ? cpu / wall : 0; }
    double CpuPerFrame() const { return frames > 0 ? cpu / (double)frames : 0; }
};

class LiveWindowRun
{
public:
    explicit LiveWindowRun(BYTE bYuv) : m_bYuv(bYuv) {}
    ~LiveWindowRun() { TearDown(); }

    // The main window and its video window shown, the connection logged in, live view on and a picture of
    // every channel drawn.
    const char* SetUp()
    {
        if (!m_main.CreateShown(kMainW, kMainH))
            return "no main window";
        m_main.m_hResDll = ResourceModule();
        LoadCodecModules(&m_main);
        m_pVideo = new CVideoViewDlg(&m_main);
        if (!m_pVideo->CreateIndirectFromText("DIALOG 104\nSTYLE WS_CHILD | WS_VISIBLE\nSIZE 928 712\n",
                                              &m_main))
            return "no video window";
        m_pVideo->InitDisplay(MAX_VIDEO_CHANNELS);
        m_pVideo->KillTimer(TIMER_FRAME_RATE);
        m_pVideo->SetOsdFont(13, 700, "Arial");
        m_pVideo->SetLayout(0, 0, kVideoW, kVideoH, 1, RGB(150, 150, 150));
        m_pVideo->SetDrawMode(m_bYuv);
        m_main.m_pVideoWnd = m_pVideo;
        m_pCounter = new FrameCounter(m_pVideo);
        m_pConn = new CDvrConnection(&m_main);
        m_pConn->m_pMediaSink = &m_sink;
        m_main.m_pConnection = m_pConn;
        strcpy(m_pConn->m_szHost, "127.0.0.1");
        m_pConn->m_nPort = g_nSimPort;
        strcpy(m_pConn->m_szUserID, "admin");
        strcpy(m_pConn->m_szPassword, "1234");
        m_pConn->StartConnect();
        if (!Pump([&] { return m_pConn->m_bLiveOn && m_pVideo->m_wPictureMask.load() == 0xFFFF; }, 60))
            return "live view did not start";
        return nullptr;
    }

    // The user's split change: the division's first page, its channels requested (the others' decoders
    // stop), until only those channels deliver pictures. FALSE when that does not happen.
    bool ShowDivision(UINT nMode)
    {
        m_pVideo->SetDivisionPage(nMode, 0);
        m_wPage = m_pVideo->GetChannelsOnPage();
        m_pConn->RequestLiveChannels(m_wPage);
        // Settled when the channels off the page delivered nothing for half a second.
        const WORD wOff = (WORD)~m_wPage;
        int64_t nOff = -1;
        Clock::time_point since = Clock::now();
        return Pump(
            [&]
            {
                const int64_t n = m_pCounter->Total(wOff);
                if (n != nOff)
                {
                    nOff = n;
                    since = Clock::now();
                }
                return (m_pVideo->m_wPictureMask.load() & m_wPage) == m_wPage &&
                       Clock::now() - since > std::chrono::milliseconds(500);
            },
            30);
    }

    // kSeconds of the page's channels' pictures.
    Measured Measure()
    {
        Measured m;
        int nChannels = 0;
        for (int ch = 0; ch < kChannels; ++ch)
            nChannels += (m_wPage >> ch) & 1;
        const int64_t nWant = (int64_t)nChannels * kFps * kSeconds;
        const int64_t n0 = m_pCounter->Total(0xFFFF);
        const double cpu0 = ProcessCpuSeconds();
        const ThreadCpu threads0 = ThreadCpuSeconds();
        const auto wall0 = Clock::now();
        m.bDone = Pump([&] { return m_pCounter->Total(0xFFFF) - n0 >= nWant; }, 120);
        m.cpu = ProcessCpuSeconds() - cpu0;
        m.decoders = ThreadCpuSeconds().decoders - threads0.decoders;
        m.wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        m.frames = m_pCounter->Total(0xFFFF) - n0;
        return m;
    }

    // Pumps the window system for the seconds given, with the frame counter going.
    void RunFor(double nSeconds)
    {
        const auto until = Clock::now() + std::chrono::duration<double>(nSeconds);
        Pump([&] { return Clock::now() >= until; }, (int)nSeconds + 10);
    }

    // The process's memory with what the channel decoders' queues hold (each item: its header, the coded
    // bytes and one spare byte, as the link makes it).
    MemorySample Sample()
    {
        MemorySample m = SampleMemory();
        size_t nBytes = 0;
        EnterCriticalSection(&m_pConn->m_csQueue);
        for (CDecodeThread* d : m_pConn->m_pDecoder)
        {
            if (d == nullptr)
                continue;
            EnterCriticalSection(&d->m_csQueue);
            if (const CPtrList* pList = d->m_pFrameList)
            {
                // The first and the last entry are the queue's sentinels.
                POSITION pos = pList->GetHeadPosition();
                for (INT_PTR i = 0; pos != nullptr; ++i)
                {
                    const auto* pItem = static_cast<const FrameItem*>(pList->GetNext(pos));
                    if (i == 0 || pos == nullptr)
                        continue;
                    nBytes += sizeof(FrameItem) + pItem->m_info.m_dwDataLen + 1;
                    ++m.nQueuedFrames;
                }
            }
            LeaveCriticalSection(&d->m_csQueue);
        }
        LeaveCriticalSection(&m_pConn->m_csQueue);
        m.queued = (double)nBytes / (1024.0 * 1024.0);
        return m;
    }

    // The split changed as the user changes it, without waiting for the channels to settle.
    void ChangeSplit(UINT nMode)
    {
        m_pVideo->SetDivisionPage(nMode, 0);
        m_wPage = m_pVideo->GetChannelsOnPage();
        m_pConn->RequestLiveChannels(m_wPage);
    }

    // The remote setup frame over a recorder's record, as the RSetup button opens it: shown, its first page
    // drawn, closed with its Close button.
    bool OpenAndCloseSetupFrame()
    {
        zrsim::SetupFixtureSpec spec;
        const std::vector<uint8_t> bytes = zrsim::MakeSetupFixture(spec);
        std::vector<BYTE> record(SETUP_RECORD_SIZE, 0);
        std::memcpy(record.data(), bytes.data(), std::min(bytes.size(), record.size()));
        CSetupOwner owner;
        auto* pFrame = new CRemoteSetupDlg(&m_main, reinterpret_cast<SetupRecord*>(record.data()), 255, &owner);
        const bool bShown = pFrame->Create(CRemoteSetupDlg::IDD, &m_main) != FALSE;
        if (bShown)
        {
            pFrame->ShowWindow(SW_SHOW);
            RunFor(0.3);
            pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(CRemoteSetupDlg::ID_CLOSE, BN_CLICKED), 0);
            RunFor(0.1);
            if (pFrame->GetSafeHwnd() != nullptr)
                pFrame->DestroyWindow();
        }
        delete pFrame;
        return bShown;
    }

    // The remote search frame over the connection, as the Search button opens it: shown with its first view,
    // then closed.
    bool OpenAndCloseSearchFrame()
    {
        auto* pFrame = new CRemoteSearchDlg(&m_main, SOCKET(m_pConn->m_hSocket), 255);
        m_pConn->SetSearchDlg(pFrame);
        const bool bShown = pFrame->Create(IDD_REMOTE_SEARCH, &m_main) != FALSE;
        if (bShown)
        {
            pFrame->ShowWindow(SW_SHOW);
            RunFor(0.3);
            pFrame->DestroyWindow();
        }
        m_pConn->SetSearchDlg(nullptr);
        delete pFrame;
        return bShown;
    }

    void TearDown()
    {
        if (m_pConn != nullptr)
        {
            m_pConn->DestroyWindow();
            m_main.m_pConnection = nullptr;
            delete m_pConn;
            m_pConn = nullptr;
        }
        if (m_pVideo != nullptr)
        {
            m_main.m_pVideoWnd = nullptr;
            m_pVideo->DestroyWindow();
            delete m_pVideo;
            m_pVideo = nullptr;
            FreeCodecModules(&m_main);
        }
        delete m_pCounter;
        m_pCounter = nullptr;
        if (m_main.GetSafeHwnd() != nullptr)
            m_main.DestroyWindow();
    }

private:
    // The program's resource module (skin and texts) from beside the benchmark, where the build puts the
    // dialog templates too.
    static HMODULE ResourceModule()
    {
        static HMODULE hRes = LoadLibraryA("MrecRes.dll");
        return hRes;
    }

    // The program's message loop until pred() holds (TRUE) or nSeconds have passed: the thread sleeps until
    // something comes for it (a repaint, a posted message), as the program's does, and a timer of the main
    // window wakes it four times a second to look at pred() and the frame counter.
    bool Pump(const std::function<bool()>& pred, int nSeconds)
    {
        const auto end = Clock::now() + std::chrono::seconds(nSeconds);
        m_main.SetTimer(kLookTimer, 250, nullptr);
        bool bHolds = false;
        MSG msg;
        for (;;)
        {
            if (m_pCounter != nullptr)
                m_pCounter->Tick();
            if ((bHolds = pred()) || Clock::now() >= end || !GetMessage(&msg, nullptr, 0, 0))
                break;
            DispatchMessage(&msg);
        }
        m_main.KillTimer(kLookTimer);
        return bHolds;
    }
    static constexpr UINT_PTR kLookTimer = 1;

    BYTE m_bYuv;
    CBenchMainWnd m_main;
    CLiveMediaSink m_sink{&m_main};
    CVideoViewDlg* m_pVideo = nullptr;
    CDvrConnection* m_pConn = nullptr;
    FrameCounter* m_pCounter = nullptr;
    WORD m_wPage = 0xFFFF;
};

void BM_LiveWindow16x4x1(benchmark::State& state)
{
    const BYTE bYuv = (BYTE)state.range(0);
    if (g_nSimPort == 0)
    {
        state.SkipWithError("no simulator (libx264 missing?)");
        return;
    }
    av_log_set_level(AV_LOG_QUIET);
    for (auto _ : state)
    {
        const double pacedBefore = LibavcodecCpuPerFrame(true);
        Measured m16, m4, m1;
        const char* pszError = nullptr;
        {
            LiveWindowRun run(bYuv);
            pszError = run.SetUp();
            const struct
            {
                UINT nMode;
                Measured* pOut;
            } layouts[] = {{14, &m16}, {1, &m4}, {0, &m1}};
            for (const auto& l : layouts)
            {
                if (pszError != nullptr)
                    break;
                if (!run.ShowDivision(l.nMode))
                    pszError = "the page's channels did not settle";
                else if (!(*l.pOut = run.Measure()).bDone)
                    pszError = "too few pictures in 120 s";
            }
        }
        if (pszError != nullptr)
        {
            state.SkipWithError(pszError);
            return;
        }
        const double paced = (pacedBefore + LibavcodecCpuPerFrame(true)) / 2;
        state.SetIterationTime(m16.cpu + m4.cpu + m1.cpu);
        state.counters["cpu_us_per_frame_16"] = m16.CpuPerFrame() * 1e6;
        // Where it goes: the decoder threads (decoding and drawing) and the rest (screen, link, timers).
        state.counters["decoders_us_per_frame_16"] = m16.frames > 0 ? m16.decoders / (double)m16.frames * 1e6 : 0;
        state.counters["others_us_per_frame_16"] =
            m16.frames > 0 ? (m16.cpu - m16.decoders) / (double)m16.frames * 1e6 : 0;
        state.counters["paced_us_per_frame"] = paced * 1e6;
        state.counters["ratio_16_to_paced"] = paced > 0 ? m16.CpuPerFrame() / paced : 0;
        state.counters["cores_16"] = m16.CoresBusy();
        state.counters["cores_4"] = m4.CoresBusy();
        state.counters["cores_1"] = m1.CoresBusy();
        state.counters["ratio_4_to_16"] = m16.CoresBusy() > 0 ? m4.CoresBusy() / m16.CoresBusy() : 0;
        state.counters["ratio_1_to_16"] = m16.CoresBusy() > 0 ? m1.CoresBusy() / m16.CoresBusy() : 0;
        state.counters["fps_16"] = (double)m16.frames / m16.wall;
        state.counters["fps_4"] = (double)m4.frames / m4.wall;
        state.counters["fps_1"] = (double)m1.frames / m1.wall;
    }
}

// A number in a field of nWidth characters, right-aligned, without decimals.
std::string Padded(double n, int nWidth)
{
    char sz[32];
    std::snprintf(sz, sizeof sz, "%*.0f", nWidth, n);
    return sz;
}

// A number of seconds from the environment, or the default when unset or not above 0.
double SecondsFromEnvironment(const char* pszName, double nDefault)
{
    const char* psz = std::getenv(pszName);
    const double n = psz != nullptr ? std::atof(psz) : 0.0;
    return n > 0 ? n : nDefault;
}

void BM_LiveMemory(benchmark::State& state)
{
    if (g_nSimPort == 0)
    {
        state.SkipWithError("no simulator (libx264 missing?)");
        return;
    }
    av_log_set_level(AV_LOG_QUIET);
    constexpr int kCycles = 30;
    const double nLiveSeconds = SecondsFromEnvironment("ZR_BENCH_LIVE_SECONDS", 60);
    const double nSampleSeconds = SecondsFromEnvironment("ZR_BENCH_SAMPLE_SECONDS", 60);
    for (auto _ : state)
    {
        LiveWindowRun run(1);
        const char* pszError = run.SetUp();
        if (pszError == nullptr && !run.ShowDivision(14))
            pszError = "the page's channels did not settle";
        if (pszError != nullptr)
        {
            state.SkipWithError(pszError);
            return;
        }
        run.RunFor(20);
        const MemorySample warm = run.Sample();
        // Live view, sampled every second: the lowest and highest resident memory and heap apart from the
        // decoders' queues; every nSampleSeconds a line of the time series on standard error.
        double rssLow = std::numeric_limits<double>::max(), rssHigh = 0;
        double heapLow = std::numeric_limits<double>::max(), heapHigh = 0;
        const auto liveStart = Clock::now();
        auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - liveStart).count(); };
        PrintMemory("live      0 s", warm);
        double nNextPrint = nSampleSeconds;
        for (double t = 0; t < nLiveSeconds; t += 1)
        {
            run.RunFor(1);
            const MemorySample m = run.Sample();
            rssLow = std::min(rssLow, m.rss);
            rssHigh = std::max(rssHigh, m.rss);
            heapLow = std::min(heapLow, m.HeapApartFromQueues());
            heapHigh = std::max(heapHigh, m.HeapApartFromQueues());
            if (t + 1 >= nNextPrint)
            {
                PrintMemory("live " + Padded(elapsed(), 6) + " s", m);
                nNextPrint += nSampleSeconds;
            }
        }
        const MemorySample live = run.Sample();
        const double rssLive = live.rss;
        // The cycles of the setup frame, the search frame and the splits.
        double rssFirst = 0;
        MemorySample first;
        DWORD nGdiFirst = 0, nWndFirst = 0;
        for (int i = 0; i < kCycles; ++i)
        {
            if (!run.OpenAndCloseSetupFrame() || !run.OpenAndCloseSearchFrame())
            {
                state.SkipWithError("a frame did not open");
                return;
            }
            for (UINT nMode : {1u, 0u, 14u})
            {
                run.ChangeSplit(nMode);
                run.RunFor(0.5);
            }
            // Measured, as live view was, once the 16-split's decoders run again and their queues settled.
            run.RunFor(2);
            const MemorySample m = run.Sample();
            PrintMemory("cycle " + Padded(i + 1, 2), m);
            if (i == 0)
            {
                first = m;
                rssFirst = first.rss;
                nGdiFirst = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
                nWndFirst = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
            }
        }
        const MemorySample last = run.Sample();
        const double rssLast = last.rss;
        state.SetIterationTime(1);
        state.counters["rss_warm_mb"] = warm.rss;
        state.counters["live_seconds"] = nLiveSeconds;
        state.counters["rss_live_low_mb"] = rssLow;
        state.counters["rss_live_high_mb"] = rssHigh;
        state.counters["rss_live_end_mb"] = rssLive;
        state.counters["rss_live_growth_mb"] = rssLive - warm.rss;
        // The heap in use apart from the frames waiting in the decoders' queues.
        state.counters["heap_live_low_mb"] = heapLow;
        state.counters["heap_live_high_mb"] = heapHigh;
        state.counters["heap_live_growth_mb"] = live.HeapApartFromQueues() - warm.HeapApartFromQueues();
        state.counters["rss_cycle1_mb"] = rssFirst;
        state.counters["rss_cycle30_mb"] = rssLast;
        state.counters["cycle1_growth_mb"] = rssFirst - rssLive;
        // Where the first cycle's growth lies: malloc's blocks in use and held free, and file pages.
        state.counters["cycle1_heap_used_mb"] = first.HeapApartFromQueues() - live.HeapApartFromQueues();
        state.counters["cycle1_heap_free_mb"] = first.heapFree - live.heapFree;
        state.counters["cycle1_files_mb"] = first.files - live.files;
        state.counters["growth_per_cycle_mb"] = (rssLast - rssFirst) / (kCycles - 1);
        state.counters["heap_growth_per_cycle_mb"] =
            (last.HeapApartFromQueues() - first.HeapApartFromQueues()) / (kCycles - 1);
        // What the cycles after the first left behind: GDI objects and windows not freed.
        state.counters["gdi_objects_per_cycle"] =
            ((double)GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS) - nGdiFirst) / (kCycles - 1);
        state.counters["windows_per_cycle"] =
            ((double)GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS) - nWndFirst) / (kCycles - 1);
    }
}

} // namespace

BENCHMARK(BM_LiveMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_LiveWindow16x4x1)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("yuv")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The simulator's process first, before any thread exists here.
    int fdStop = -1;
    const pid_t pid = StartSimulatorProcess(&fdStop);
    if (pid < 0)
        return 1;
    PlatformStartup(argc, argv, PlatformMode::Offscreen);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PlatformShutdown();
    StopSimulatorProcess(pid, fdStop);
    return 0;
}
