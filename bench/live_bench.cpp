// Live view end to end: 16 channels of D1 (704 x 480) at 30 frames per second from the recorder simulator,
// over loopback through CDvrConnection (receive thread, stream reassembly, hand-over) and the 16 channel
// decoders into the video window's picture buffers, for a fixed number of decoded frames. It reports the
// client process's CPU time per decoded frame next to the CPU time libavcodec alone needs to decode the same
// frames, so that the ratio shows our overhead: ratio_to_paced against libavcodec fed at the stream's pace
// (one frame per channel per frame period, the fair baseline), ratio_to_libavcodec against libavcodec
// decoding back to back.
//
// BM_LiveLatency16xD1: the time from the simulator's send of each frame to its picture drawn into its cell of
// a real video window (offscreen) at 16-split, median and 99th percentile.
//
// The simulator runs in a child process forked before anything else starts, so its sending costs are not
// counted. The machine is shared: compare figures of one run, not across runs.
#include "live_common.h"

#include "DvrConnection.h"
#include "decodethread.h"
#include "livesink.h"
#include "videoviewdlg.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
using namespace livebench;
using zrtest::PumpUntil;

UINT DecodedFrames(const CVideoViewDlg& video)
{
    UINT n = 0;
    for (int ch = 0; ch < kChannels; ++ch)
        n += video.m_nFrameCount[ch].load();
    return n;
}

// The link and the decoders: the client process's CPU time per decoded picture.
void BM_LiveLink16xD1(benchmark::State& state)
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
        const double libavBefore = LibavcodecCpuPerFrame(false);
        const double pacedBefore = LibavcodecCpuPerFrame(true);
        CBenchMainWnd main;
        if (!main.CreateHidden())
        {
            state.SkipWithError("no main window");
            return;
        }
        LoadCodecModules(&main);
        // No window: the pictures go into the buffers; drawing has its own benchmark.
        auto* video = new CVideoViewDlg(&main);
        video->SetDrawMode(bYuv);
        main.m_pVideoWnd = video;
        CLiveMediaSink sink(&main);
        auto* conn = new CDvrConnection(&main);
        conn->m_pMediaSink = &sink;
        main.m_pConnection = conn;
        strcpy(conn->m_szHost, "127.0.0.1");
        conn->m_nPort = g_nSimPort;
        strcpy(conn->m_szUserID, "admin");
        strcpy(conn->m_szPassword, "1234");
        conn->StartConnect();

        // Warm-up: live view on and a picture of every channel.
        bool bReady = PumpUntil([&] { return conn->m_bLiveOn && video->m_wPictureMask.load() == 0xFFFF; },
                                std::chrono::seconds(60));
        bool bDone = false;
        double cpu = 0, wall = 0;
        int64_t frames = 0;
        if (bReady)
        {
            const UINT n0 = DecodedFrames(*video);
            const double cpu0 = ProcessCpuSeconds();
            const auto wall0 = std::chrono::steady_clock::now();
            bDone = PumpUntil([&] { return (int64_t)(DecodedFrames(*video) - n0) >= kFrames; },
                              std::chrono::seconds(120));
            cpu = ProcessCpuSeconds() - cpu0;
            wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
            frames = (int64_t)(DecodedFrames(*video) - n0);
        }

        conn->DestroyWindow();
        main.m_pConnection = nullptr;
        delete conn;
        main.m_pVideoWnd = nullptr;
        delete video;
        FreeCodecModules(&main);
        main.DestroyWindow();
        if (!bReady || !bDone)
        {
            state.SkipWithError(bReady ? "too few frames decoded in 120 s" : "live view did not start");
            return;
        }
        // The baselines on either side of the run.
        const double libavPerFrame = (libavBefore + LibavcodecCpuPerFrame(false)) / 2;
        const double pacedPerFrame = (pacedBefore + LibavcodecCpuPerFrame(true)) / 2;
        state.SetIterationTime(cpu);
        const double perFrame = cpu / (double)frames;
        state.counters["cpu_us_per_frame"] = perFrame * 1e6;
        state.counters["libavcodec_us_per_frame"] = libavPerFrame * 1e6;
        state.counters["libavcodec_paced_us_per_frame"] = pacedPerFrame * 1e6;
        state.counters["ratio_to_libavcodec"] = libavPerFrame > 0 ? perFrame / libavPerFrame : 0;
        state.counters["ratio_to_paced"] = pacedPerFrame > 0 ? perFrame / pacedPerFrame : 0;
        state.counters["decoded_fps"] = (double)frames / wall;
        state.counters["offered_fps"] = (double)kChannels * kFps;
        state.counters["cores_busy"] = cpu / wall;
        state.SetItemsProcessed(frames);
    }
}

// Milliseconds from a frame's send time, which the simulator stamps into the frame just before the frame goes
// out (seconds and microseconds of the system clock, which both processes read), to now.
double MsSinceSent(const FrameInfo& info)
{
    const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const int64_t sent = (int64_t)info.m_dwSec * 1000000 + (int64_t)info.m_dwUsec;
    return (double)(now - sent) / 1000.0;
}

// Latencies recorded from several threads into a fixed array.
class CLatencies
{
public:
    explicit CLatencies(size_t nCapacity) : m_ms(nCapacity) {}
    void Add(double ms)
    {
        const size_t i = m_nCount.fetch_add(1);
        if (i < m_ms.size())
            m_ms[i] = ms;
    }
    // The recorded latencies, sorted.
    std::vector<double> Sorted() const
    {
        std::vector<double> v(m_ms.begin(),
                              m_ms.begin() + (std::ptrdiff_t)std::min(m_nCount.load(), m_ms.size()));
        std::sort(v.begin(), v.end());
        return v;
    }

private:
    std::vector<double> m_ms;
    std::atomic<size_t> m_nCount{0};
};

// The latency of each picture drawn, from the frame's send time to the moment the decoder has drawn the
// picture into its cell (the decoder threads call it), key frames apart.
class CLatencyRecorder : public CPictureObserver
{
public:
    explicit CLatencyRecorder(size_t nCapacity) : m_all(nCapacity), m_key(nCapacity), m_other(nCapacity) {}

    void OnPictureDrawn(UINT /*nChannel*/, const FrameInfo& info) override
    {
        if (!m_bOn.load())
            return;
        const double ms = MsSinceSent(info);
        m_all.Add(ms);
        if (info.m_byFrameType == 0)
            m_key.Add(ms);
        else
            m_other.Add(ms);
    }

    CLatencies m_all;
    CLatencies m_key;
    CLatencies m_other;
    std::atomic<bool> m_bOn{false};
};

// The link's hand-over of each frame to its decoder, timed from the frame's send time (the receive thread
// calls it): the part of the latency before the decoder.
class CTimedSink : public CLiveMediaSink
{
public:
    CTimedSink(CMainDlgMedia* pMain, size_t nCapacity) : CLiveMediaSink(pMain), m_queued(nCapacity) {}
    BOOL QueueLiveFrame(CDecodeThread* pDecoder, BYTE& bWaitKeyFrame, const FrameInfo& info,
                        const PacketHeader& header, const BYTE* pFrame) override
    {
        if (m_bOn.load())
            m_queued.Add(MsSinceSent(info));
        return CLiveMediaSink::QueueLiveFrame(pDecoder, bWaitKeyFrame, info, header, pFrame);
    }

    CLatencies m_queued;
    std::atomic<bool> m_bOn{false};
};

double Percentile(const std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return 0.0;
    const size_t i = std::min(sorted.size() - 1, (size_t)(p * (double)(sorted.size() - 1) + 0.5));
    return sorted[i];
}

// The video window as the main window makes it, offscreen, at 16-split.
constexpr int kVideoW = 820;
constexpr int kVideoH = 594;

// Live view of 16 channels of D1 at 30 fps from the simulator into a real video window: the latency of every
// picture drawn over ten seconds.
void BM_LiveLatency16xD1(benchmark::State& state)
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
        CBenchMainWnd main;
        if (!main.CreateHidden())
        {
            state.SkipWithError("no main window");
            return;
        }
        LoadCodecModules(&main);
        auto* video = new CVideoViewDlg(&main);
        const std::string tmpl = "DIALOG 104\nSTYLE WS_POPUP\nSIZE " + std::to_string(kVideoW) + " " +
                                 std::to_string(kVideoH) + "\n";
        if (!video->CreateIndirectFromText(tmpl.c_str(), nullptr))
        {
            delete video;
            state.SkipWithError("no video window");
            return;
        }
        video->InitDisplay(kChannels);
        video->SetOsdFont(13, 700, "Arial");
        video->SetLayout(0, 0, kVideoW, kVideoH, 1, RGB(150, 150, 150));
        video->SetDrawMode(bYuv);
        video->ShowWindow(SW_SHOW);
        main.m_pVideoWnd = video;
        CLatencyRecorder recorder((size_t)kFrames * 2);
        main.m_pPictureObserver = &recorder;
        CTimedSink sink(&main, (size_t)kFrames * 2);
        auto* conn = new CDvrConnection(&main);
        conn->m_pMediaSink = &sink;
        main.m_pConnection = conn;
        strcpy(conn->m_szHost, "127.0.0.1");
        conn->m_nPort = g_nSimPort;
        strcpy(conn->m_szUserID, "admin");
        strcpy(conn->m_szPassword, "1234");
        conn->StartConnect();

        // Warm-up: live view on and a picture of every channel; then ten seconds of pictures.
        const bool bReady =
            PumpUntil([&] { return conn->m_bLiveOn && video->m_wPictureMask.load() == 0xFFFF; },
                      std::chrono::seconds(60));
        double cpu = 0, wall = 0;
        if (bReady)
        {
            PumpUntil([] { return false; }, std::chrono::seconds(1));
            const double cpu0 = ProcessCpuSeconds();
            const auto wall0 = std::chrono::steady_clock::now();
            recorder.m_bOn = true;
            sink.m_bOn = true;
            PumpUntil([] { return false; }, std::chrono::seconds(10));
            sink.m_bOn = false;
            recorder.m_bOn = false;
            cpu = ProcessCpuSeconds() - cpu0;
            wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        }

        conn->DestroyWindow();
        main.m_pConnection = nullptr;
        delete conn;
        main.m_pPictureObserver = nullptr;
        main.m_pVideoWnd = nullptr;
        video->DestroyWindow();
        delete video;
        FreeCodecModules(&main);
        main.DestroyWindow();
        const std::vector<double> ms = recorder.m_all.Sorted();
        const std::vector<double> key = recorder.m_key.Sorted();
        const std::vector<double> other = recorder.m_other.Sorted();
        const std::vector<double> queued = sink.m_queued.Sorted();
        if (!bReady || ms.empty())
        {
            state.SkipWithError(bReady ? "no picture drawn" : "live view did not start");
            return;
        }
        state.SetIterationTime(wall);
        state.counters["latency_p50_ms"] = Percentile(ms, 0.50);
        state.counters["latency_p90_ms"] = Percentile(ms, 0.90);
        state.counters["latency_p99_ms"] = Percentile(ms, 0.99);
        state.counters["latency_max_ms"] = ms.back();
        state.counters["latency_min_ms"] = ms.front();
        state.counters["key_p50_ms"] = Percentile(key, 0.50);
        state.counters["key_p99_ms"] = Percentile(key, 0.99);
        state.counters["nonkey_p50_ms"] = Percentile(other, 0.50);
        state.counters["nonkey_p99_ms"] = Percentile(other, 0.99);
        state.counters["queued_p50_ms"] = Percentile(queued, 0.50);
        state.counters["queued_p99_ms"] = Percentile(queued, 0.99);
        state.counters["pictures"] = (double)ms.size();
        state.counters["drawn_fps"] = (double)ms.size() / wall;
        state.counters["cores_busy"] = cpu / wall;
    }
}

// libavcodec alone, for the record: CPU time per picture of the same frames, 16 decoders side by side, back
// to back and paced.
void BM_LibavcodecAlone16xD1(benchmark::State& state)
{
    if ((int)Loops().size() != kChannels)
    {
        state.SkipWithError("no H.264 encoder");
        return;
    }
    for (auto _ : state)
    {
        double perFrame = LibavcodecCpuPerFrame(false);
        double pacedPerFrame = LibavcodecCpuPerFrame(true);
        state.SetIterationTime(perFrame * (double)kFrames);
        state.counters["cpu_us_per_frame"] = perFrame * 1e6;
        state.counters["paced_us_per_frame"] = pacedPerFrame * 1e6;
        state.counters["paced_over_back_to_back"] = perFrame > 0 ? pacedPerFrame / perFrame : 0;
        state.counters["same_frames_as_simulator"] = HashLoops(Loops()) == g_nSimHash ? 1 : 0;
    }
}

} // namespace

BENCHMARK(BM_LiveLink16xD1)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("yuv")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveLatency16xD1)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("yuv")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibavcodecAlone16xD1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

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
