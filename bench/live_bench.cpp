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
#include "../../tests/test_support.h"
#include "DvrConnection.h"
#include "decodethread.h"
#include "livesink.h"
#include "mediahost.h"
#include "recorder_sim.h"
#include "sim_media.h"
#include "videoviewdlg.h"

#include "afxwnd.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using zrtest::PumpUntil;

constexpr int kChannels = 16;
constexpr int kWidth = 704;
constexpr int kHeight = 480;
constexpr int kFps = 30;
constexpr int kLoopSeconds = 2;
// Ten seconds of every channel.
constexpr int64_t kFrames = (int64_t)kChannels * kFps * 10;

uint16_t g_nSimPort = 0;
uint64_t g_nSimHash = 0;

zrsim::VideoFormat Format()
{
    zrsim::VideoFormat fmt;
    fmt.width = kWidth;
    fmt.height = kHeight;
    fmt.fps = kFps;
    fmt.loopSeconds = kLoopSeconds;
    return fmt;
}

uint64_t HashLoops(const std::vector<zrsim::ChannelLoop>& loops)
{
    uint64_t h = 1469598103934665603ull;
    for (const auto& loop : loops)
        for (const auto& f : loop.frames)
            for (uint8_t b : f.data)
                h = (h ^ b) * 1099511628211ull;
    return h;
}

double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// ---- the simulator's process -------------------------------------------------------------------------

bool WriteAll(int fd, const void* p, size_t n)
{
    const char* c = static_cast<const char*>(p);
    while (n > 0)
    {
        ssize_t k = write(fd, c, n);
        if (k <= 0)
            return false;
        c += k;
        n -= (size_t)k;
    }
    return true;
}

bool ReadAll(int fd, void* p, size_t n)
{
    char* c = static_cast<char*>(p);
    while (n > 0)
    {
        ssize_t k = read(fd, c, n);
        if (k <= 0)
            return false;
        c += k;
        n -= (size_t)k;
    }
    return true;
}

// Serves until the parent closes its end of the pipe. Reports its port (0 on failure) and the hash of its
// encoded loops.
void RunSimulator(int fdIn, int fdOut)
{
    zrsim::SimConfig cfg;
    cfg.port = 0;
    cfg.channels = kChannels;
    cfg.video = Format();
    zrsim::RecorderSim sim(cfg);
    uint16_t port = 0;
    uint64_t hash = 0;
    if (sim.Start() && sim.WaitMediaReady())
    {
        port = sim.port();
        std::vector<zrsim::ChannelLoop> loops;
        for (int ch = 0; ch < kChannels; ++ch)
            loops.push_back(*sim.Loop(ch));
        hash = HashLoops(loops);
    }
    else
    {
        std::fprintf(stderr, "simulator: %s\n", sim.error().c_str());
    }
    WriteAll(fdOut, &port, sizeof port);
    WriteAll(fdOut, &hash, sizeof hash);
    char c;
    while (read(fdIn, &c, 1) > 0)
    {
    }
    sim.Stop();
}

// ---- the client ----------------------------------------------------------------------------------------

class CBenchMainWnd : public CWnd, public CMainDlgMedia
{
public:
    bool CreateHidden()
    {
        return CreateEx(0, nullptr, "live bench", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr) != FALSE;
    }
    BOOL PostMainMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        return GetSafeHwnd() ? ::PostMessage(GetSafeHwnd(), nMessage, wParam, lParam) : FALSE;
    }
};
const std::vector<zrsim::ChannelLoop>& Loops()
{
    static std::vector<zrsim::ChannelLoop> loops = []
    {
        std::vector<zrsim::ChannelLoop> out;
        std::string error;
        zrsim::EncodeLoops(kChannels, Format(), 4, out, error);
        return out;
    }();
    return loops;
}

// libavcodec alone on the same frames, as the simulator sends them (each channel's loop over and over), one
// thread and one decoder per channel running side by side as the channel decoders do, until kFrames pictures
// came out: CPU seconds per picture. Back to back, or paced as the stream comes: one frame per channel per
// frame period (a decoder that sleeps between frames finds less of its data in the caches, so the paced
// figure is the fair baseline of the live path). Measured again for every comparison, next to the run it is
// compared with, since the shared machine's speed drifts.
double LibavcodecCpuPerFrame(bool bPaced)
{
    const auto& loops = Loops();
    if ((int)loops.size() != kChannels)
        return 0.0;
    av_log_set_level(AV_LOG_QUIET);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    std::atomic<int64_t> frames{0};
    const auto period = std::chrono::nanoseconds(1000000000 / kFps);
    // Every channel's first frame at the same moment, after all threads exist, as the recorder sends them.
    const auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    auto decodeChannel = [&](int ch)
    {
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        ctx->thread_count = 1;
        ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
        avcodec_open2(ctx, codec, nullptr);
        AVPacket* pkt = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        int64_t n = 0;
        for (size_t i = 0; n < kFrames / kChannels; ++i)
        {
            if (bPaced)
                std::this_thread::sleep_until(start + period * (int64_t)i);
            const auto& f = loops[ch].frames[i % loops[ch].frames.size()];
            pkt->data = const_cast<uint8_t*>(f.data.data());
            pkt->size = (int)f.data.size();
            avcodec_send_packet(ctx, pkt);
            while (avcodec_receive_frame(ctx, frame) == 0)
                ++n;
        }
        frames += n;
        pkt->data = nullptr;
        pkt->size = 0;
        av_packet_free(&pkt);
        av_frame_free(&frame);
        avcodec_free_context(&ctx);
    };
    const double cpu0 = ProcessCpuSeconds();
    std::vector<std::thread> threads;
    for (int ch = 0; ch < kChannels; ++ch)
        threads.emplace_back(decodeChannel, ch);
    for (auto& t : threads)
        t.join();
    const double cpu = ProcessCpuSeconds() - cpu0;
    return cpu / (double)frames.load();
}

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
    if (!ReadAll(fromChild[0], &g_nSimPort, sizeof g_nSimPort) ||
        !ReadAll(fromChild[0], &g_nSimHash, sizeof g_nSimHash))
        g_nSimPort = 0;

    PlatformStartup(argc, argv, PlatformMode::Offscreen);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PlatformShutdown();

    close(toChild[1]); // the simulator stops
    int status = 0;
    waitpid(pid, &status, 0);
    return 0;
}
