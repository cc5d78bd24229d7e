// Live view end to end: 16 channels of D1 (704 x 480) at 30 frames per second from the recorder simulator,
// over loopback through CDvrConnection (receive thread, stream reassembly, hand-over) and the 16 channel
// decoders into the video window's picture buffers, for a fixed number of decoded frames. It reports the
// client process's CPU time per decoded frame next to the CPU time libavcodec alone needs to decode the same
// frames, so that the ratio shows our overhead: ratio_to_paced against libavcodec fed at the stream's pace
// (one frame per channel per frame period, the fair baseline), ratio_to_libavcodec against libavcodec
// decoding back to back.
//
// The simulator runs in a child process forked before anything else starts, so its sending costs are not
// counted. The machine is shared: compare figures of one run, not across runs.
#include "live_common.h"

#include "DvrConnection.h"
#include "decodethread.h"
#include "livesink.h"
#include "videoviewdlg.h"

#include <benchmark/benchmark.h>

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
BENCHMARK(BM_LibavcodecAlone16xD1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The simulator's process first, before any thread exists here.
    int fdStop = -1;
    const pid_t pid = livebench::StartSimulatorProcess(&fdStop);
    if (pid < 0)
        return 1;
    PlatformStartup(argc, argv, PlatformMode::Offscreen);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PlatformShutdown();
    livebench::StopSimulatorProcess(pid, fdStop);
    return 0;
}
