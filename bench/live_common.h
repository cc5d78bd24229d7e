// For the live-view benchmarks: the recorder simulator in a child process (16 channels of D1 at 30
// frames per second, forked before anything else starts so its sending costs are not counted), a stand-in
// for the main window, and libavcodec alone on the same frames as the baseline.
#pragma once

#include "../../tests/test_support.h"
#include "mediahost.h"
#include "recorder_sim.h"
#include "sim_media.h"

#include "afxwnd.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <dirent.h>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace livebench
{

constexpr int kChannels = 16;
constexpr int kWidth = 704;
constexpr int kHeight = 480;
constexpr int kFps = 30;
constexpr int kLoopSeconds = 2;
// Ten seconds of every channel.
constexpr int64_t kFrames = (int64_t)kChannels * kFps * 10;

inline uint16_t g_nSimPort = 0;
inline uint64_t g_nSimHash = 0;

inline zrsim::VideoFormat Format()
{
    zrsim::VideoFormat fmt;
    fmt.width = kWidth;
    fmt.height = kHeight;
    fmt.fps = kFps;
    fmt.loopSeconds = kLoopSeconds;
    return fmt;
}

inline uint64_t HashLoops(const std::vector<zrsim::ChannelLoop>& loops)
{
    uint64_t h = 1469598103934665603ull;
    for (const auto& loop : loops)
        for (const auto& f : loop.frames)
            for (uint8_t b : f.data)
                h = (h ^ b) * 1099511628211ull;
    return h;
}

// Resident memory of this process, in megabytes (the kernel's count, /proc/self/statm).
inline double ResidentMegabytes()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr)
        return 0.0;
    const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return n == 2 ? (double)resident * (double)sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0) : 0.0;
}

// This process's memory by kind, in megabytes: resident in all, resident anonymous memory and resident file
// pages (fonts, libraries, the resource module) from /proc/self/smaps_rollup, and what malloc has handed out
// and what it holds free (in all its arenas). What grows tells a leak (heap in use), allocator fragmentation
// (heap free) and files read once (file pages) apart. The caller may add what its decoders' queues hold: the
// frames of a backlog are heap in use while it lasts, so the heap apart from them is the one to watch.
struct MemorySample
{
    double rss = 0, anon = 0, files = 0, heapUsed = 0, heapFree = 0;
    int nQueuedFrames = 0;
    double queued = 0;
    double HeapApartFromQueues() const { return heapUsed - queued; }
};
inline MemorySample SampleMemory()
{
    MemorySample m;
    m.rss = ResidentMegabytes();
    if (FILE* f = std::fopen("/proc/self/smaps_rollup", "r"))
    {
        char line[256];
        long kb = 0;
        while (std::fgets(line, sizeof line, f) != nullptr)
            if (std::sscanf(line, "Anonymous: %ld kB", &kb) == 1)
                m.anon = (double)kb / 1024.0;
        std::fclose(f);
    }
    m.files = std::max(0.0, m.rss - m.anon);
    const struct mallinfo2 mi = mallinfo2();
    m.heapUsed = (double)(mi.uordblks + mi.hblkhd) / (1024.0 * 1024.0);
    m.heapFree = (double)mi.fordblks / (1024.0 * 1024.0);
    return m;
}

// One line of a memory time series on standard error.
inline void PrintMemory(const std::string& when, const MemorySample& m)
{
    std::fprintf(stderr,
                 "memory %s: rss %6.1f  anon %6.1f  files %5.1f  heap %6.1f (queued frames %4d: %5.1f; other %6.1f)"
                 "  heap-free %5.1f MB\n",
                 when.c_str(), m.rss, m.anon, m.files, m.heapUsed, m.nQueuedFrames, m.queued,
                 m.HeapApartFromQueues(), m.heapFree);
    std::fflush(stderr);
}

// CPU seconds of this process's decoder threads (named zr-decode-NN) and of all its other threads, from
// /proc/self/task (clock ticks).
struct ThreadCpu
{
    double decoders = 0;
    double others = 0;
};
inline ThreadCpu ThreadCpuSeconds()
{
    ThreadCpu t;
    const double tick = 1.0 / (double)sysconf(_SC_CLK_TCK);
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr)
        return t;
    while (dirent* e = readdir(dir))
    {
        if (e->d_name[0] == '.')
            continue;
        const std::string base = std::string("/proc/self/task/") + e->d_name;
        char name[64] = {};
        if (FILE* f = std::fopen((base + "/comm").c_str(), "r"))
        {
            if (std::fgets(name, sizeof name, f) == nullptr)
                name[0] = 0;
            std::fclose(f);
        }
        std::string stat;
        if (FILE* f = std::fopen((base + "/stat").c_str(), "r"))
        {
            char buf[1024];
            const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
            stat.assign(buf, n);
            std::fclose(f);
        }
        // Fields after the name's closing parenthesis: state is field 3, utime 14, stime 15.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        unsigned long utime = 0, stime = 0;
        if (std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                        &stime) != 2)
            continue;
        const double sec = (double)(utime + stime) * tick;
        (std::strncmp(name, "zr-decode-", 10) == 0 ? t.decoders : t.others) += sec;
    }
    closedir(dir);
    return t;
}

inline double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// ---- the simulator's process -------------------------------------------------------------------------

inline bool WriteAll(int fd, const void* p, size_t n)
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

inline bool ReadAll(int fd, void* p, size_t n)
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
inline void RunSimulator(int fdIn, int fdOut)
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
    // A shown top-level window of the program's size, to hold the video window as its child.
    bool CreateShown(int cx, int cy)
    {
        return CreateEx(0, nullptr, "live bench", WS_POPUP | WS_VISIBLE, 0, 0, cx, cy, nullptr, nullptr) !=
               FALSE;
    }
    BOOL PostMainMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        return GetSafeHwnd() ? ::PostMessage(GetSafeHwnd(), nMessage, wParam, lParam) : FALSE;
    }
};
inline const std::vector<zrsim::ChannelLoop>& Loops()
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
inline double LibavcodecCpuPerFrame(bool bPaced)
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

// Forks the simulator's process (before any thread exists here) and reads its port and the hash of its
// loops; g_nSimPort stays 0 when it could not start. Returns the child's id (or -1) and the pipe end whose
// closing stops it.
inline pid_t StartSimulatorProcess(int* pfdStop)
{
    int toChild[2], fromChild[2];
    *pfdStop = -1;
    if (pipe(toChild) != 0 || pipe(fromChild) != 0)
        return -1;
    pid_t pid = fork();
    if (pid < 0)
        return -1;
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
    *pfdStop = toChild[1];
    return pid;
}

inline void StopSimulatorProcess(pid_t pid, int fdStop)
{
    if (fdStop >= 0)
        close(fdStop); // the simulator stops
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
}

} // namespace livebench
