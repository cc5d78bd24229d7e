// Remote playback end to end: 16 channels of D1 (704 x 480) recorded at 30 frames per second, played at
// normal speed from the recorder simulator over loopback through CDvrConnection, the pacing object and the
// 16 channel decoders. It reports the pacing's accuracy (the median and 99th percentile of |released time -
// due time|, where a frame is due at the anchor's tick plus its recorded distance from the anchor frame)
// and the client's CPU time per played frame next to live view's CPU time per frame of the same pictures,
// measured in the same run.
//
// The simulator runs in a child process forked before anything else starts, so its costs are not counted.
// The machine is shared: compare figures of one run, not across runs.
#include "../../tests/test_support.h"
#include "DvrConnection.h"
#include "dblbufthread.h"
#include "livesink.h"
#include "mediahost.h"
#include "recorder_sim.h"
#include "videoviewdlg.h"

#include "afxwnd.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using zrtest::PumpUntil;

constexpr int kChannels = 16;
constexpr int kFps = 30;
constexpr uint32_t kStart = 1700000000u;
constexpr auto kMeasure = std::chrono::seconds(10);

uint16_t g_nSimPort = 0;

double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

void RunSimulator(int fdIn, int fdOut)
{
    zrsim::SimConfig cfg;
    cfg.port = 0;
    cfg.channels = kChannels;
    cfg.video.width = 704;
    cfg.video.height = 480;
    cfg.video.fps = kFps;
    cfg.video.loopSeconds = 2;
    cfg.demoCatalog = false;
    cfg.catalog.fps = kFps;
    zrsim::CatalogSegment seg;
    seg.start = kStart;
    seg.end = kStart + 3600;
    seg.channels = 0xFFFF;
    cfg.catalog.Add(seg);
    cfg.script.playback.timeCode = false; // the encoded loops: the simulator's own work stays small
    zrsim::RecorderSim sim(cfg);
    uint16_t port = 0;
    if (sim.Start() && sim.WaitMediaReady())
        port = sim.port();
    if (write(fdOut, &port, sizeof port) != sizeof port)
        return;
    char c;
    while (read(fdIn, &c, 1) > 0)
    {
    }
    sim.Stop();
}

class CBenchMainWnd : public CWnd, public CMainDlgMedia
{
public:
    bool CreateHidden()
    {
        return CreateEx(0, nullptr, "playback bench", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr) != FALSE;
    }
    BOOL PostMainMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        return GetSafeHwnd() ? ::PostMessage(GetSafeHwnd(), nMessage, wParam, lParam) : FALSE;
    }
};

// The error of every frame released in paced play against the time it is due.
class PacingErrors : public CPlayReleaseObserver
{
public:
    void OnFrameReleased(const FrameInfo& info, ULONGLONG tick, int nState) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (!m_bOn || nState != 0)
            return;
        const LONGLONG ms = PlayFrameMs(info);
        if (!m_bAnchored)
        {
            m_bAnchored = true;
            m_tick0 = (LONGLONG)tick;
            m_ms0 = ms;
        }
        m_errors.push_back((double)std::llabs(((LONGLONG)tick - m_tick0) - (ms - m_ms0)));
    }
    void Start()
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_bOn = true;
    }
    std::vector<double> Take()
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_bOn = false;
        return m_errors;
    }

private:
    std::mutex m_lock;
    bool m_bOn = false;
    bool m_bAnchored = false;
    LONGLONG m_tick0 = 0;
    LONGLONG m_ms0 = 0;
    std::vector<double> m_errors;
};

UINT DecodedFrames(const CVideoViewDlg& video)
{
    UINT n = 0;
    for (int ch = 0; ch < kChannels; ++ch)
        n += video.m_nFrameCount[ch].load();
    return n;
}

// CPU seconds per decoded frame over the measuring time.
double CpuPerFrame(const CVideoViewDlg& video, double* pFps)
{
    const UINT n0 = DecodedFrames(video);
    const double cpu0 = ProcessCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    PumpUntil([] { return false; }, kMeasure);
    const double cpu = ProcessCpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const UINT n = DecodedFrames(video) - n0;
    *pFps = n / wall;
    return n > 0 ? cpu / n : 0;
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, (size_t)(p * (double)(v.size() - 1) + 0.5))];
}

void BM_Playback16xD1(benchmark::State& state)
{
    if (g_nSimPort == 0)
    {
        state.SkipWithError("no simulator (libx264 missing?)");
        return;
    }
    for (auto _ : state)
    {
        CBenchMainWnd main;
        if (!main.CreateHidden())
        {
            state.SkipWithError("no main window");
            return;
        }
        LoadCodecModules(&main);
        auto* video = new CVideoViewDlg(&main);
        video->SetDrawMode(1);
        main.m_pVideoWnd = video;
        CLiveMediaSink sink(&main);
        PacingErrors errors;
        sink.m_pPlayObserver = &errors;
        auto* conn = new CDvrConnection(&main);
        conn->m_pMediaSink = &sink;
        main.m_pConnection = conn;
        strcpy(conn->m_szHost, "127.0.0.1");
        conn->m_nPort = g_nSimPort;
        strcpy(conn->m_szUserID, "admin");
        strcpy(conn->m_szPassword, "1234");
        conn->StartConnect();

        double liveCpu = 0, liveFps = 0, playCpu = 0, playFps = 0;
        std::vector<double> err;
        bool bLive = PumpUntil([&] { return conn->m_bLiveOn && video->m_wPictureMask.load() == 0xFFFF; },
                               std::chrono::seconds(60));
        bool bPlay = false;
        if (bLive)
        {
            liveCpu = CpuPerFrame(*video, &liveFps);
            conn->RequestRemotePlay(0xFFFF, kStart + 60, 0, FALSE);
            bPlay = PumpUntil([&] { return conn->m_bPlayOn && video->m_wPictureMask.load() == 0xFFFF; },
                              std::chrono::seconds(60));
        }
        if (bPlay)
        {
            PumpUntil([] { return false; }, std::chrono::seconds(2)); // settled
            errors.Start();
            playCpu = CpuPerFrame(*video, &playFps);
            err = errors.Take();
        }
        conn->DestroyWindow();
        main.m_pConnection = nullptr;
        delete conn;
        main.m_pVideoWnd = nullptr;
        delete video;
        FreeCodecModules(&main);
        main.DestroyWindow();
        if (!bPlay)
        {
            state.SkipWithError(bLive ? "playback did not start" : "live view did not start");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(kMeasure).count());
        state.counters["pacing_median_ms"] = Percentile(err, 0.5);
        state.counters["pacing_p99_ms"] = Percentile(err, 0.99);
        state.counters["play_cpu_us_per_frame"] = playCpu * 1e6;
        state.counters["live_cpu_us_per_frame"] = liveCpu * 1e6;
        state.counters["play_fps"] = playFps;
        state.counters["live_fps"] = liveFps;
        state.counters["recorded_fps"] = (double)kChannels * kFps;
        state.SetItemsProcessed((int64_t)err.size());
    }
}

} // namespace

BENCHMARK(BM_Playback16xD1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0)
        return 1;
    pid_t pid = fork();
    if (pid < 0)
        return 1;
    if (pid == 0)
    {
        close(toChild[1]);
        close(fromChild[0]);
        RunSimulator(toChild[0], fromChild[1]);
        _exit(0);
    }
    close(toChild[0]);
    close(fromChild[1]);
    signal(SIGPIPE, SIG_IGN);
    if (read(fromChild[0], &g_nSimPort, sizeof g_nSimPort) != sizeof g_nSimPort)
        g_nSimPort = 0;

    PlatformStartup(argc, argv, PlatformMode::Offscreen);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PlatformShutdown();

    close(toChild[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    return 0;
}
