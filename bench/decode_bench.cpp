// Live decoding cost: 16 channels of D1 (704 x 480) at 30 frames per second, the simulator's H.264 loops
// queued to 16 channel decoders as the link queues them, into the video window's picture buffers; next to
// it the time libavcodec alone needs to decode the same frames. The ratio of the two CPU times per frame is
// our overhead (queue, copies, colour conversion in RGB mode).
#include "decodethread.h"
#include "videoviewdlg.h"

#include "sim_media.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

namespace
{

constexpr int kChannels = 16;
constexpr int kWidth = 704;
constexpr int kHeight = 480;

const std::vector<zrsim::ChannelLoop>& Loops()
{
    // Encoded once, on the first call. Both benchmarks call this before their timed loops, so the
    // encoding is not measured and both decode the same frames.
    static std::vector<zrsim::ChannelLoop> loops = []
    {
        std::vector<zrsim::ChannelLoop> out;
        zrsim::VideoFormat fmt;
        fmt.width = kWidth;
        fmt.height = kHeight;
        fmt.fps = 30;
        fmt.loopSeconds = 2;
        std::string error;
        // The error text is not passed on; callers notice a failure by the number of loops.
        zrsim::EncodeLoops(kChannels, fmt, 4, out, error);
        return out;
    }();
    return loops;
}

double ProcessCpuSeconds()
{
    // Counts the CPU time of all threads in the process, because the decoders work on threads of
    // their own. It can run faster than the clock on the wall, and waiting adds next to nothing to
    // it.
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

class CBenchMain : public CMainDlgMedia
{
};

// Frames of every channel through the decoders: CPU time per decoded frame of the whole process.
void BM_Decoders16xD1(benchmark::State& state)
{
    // 0 measures the RGB mode with its colour conversion, 1 the YUV mode.
    const BYTE bYuv = (BYTE)state.range(0);
    const auto& loops = Loops();
    if ((int)loops.size() != kChannels)
    {
        state.SkipWithError("no H.264 encoder");
        return;
    }
    av_log_set_level(AV_LOG_QUIET);
    CBenchMain main;
    LoadCodecModules(&main);
    CVideoViewDlg video(&main);
    video.SetDrawMode(bYuv);
    video.m_nViewMode = VIEW_LIVE;
    // Set before the decoders are made, because they draw into this window.
    main.m_pVideoWnd = &video;
    CRITICAL_SECTION producerLock;
    InitializeCriticalSection(&producerLock);

    CDecodeThread* decoders[kChannels];
    for (int ch = 0; ch < kChannels; ++ch)
        decoders[ch] = new CDecodeThread(&main, ch);

    // The first loop's length is used for every channel, so the loops must be equally long.
    const size_t nLoop = loops[0].frames.size();
    int64_t total = 0;
    for (auto _ : state)
    {
        double cpu0 = ProcessCpuSeconds();
        // The window's counters run on from one iteration to the next, so only the difference
        // belongs to this one.
        UINT counted0 = 0;
        for (int ch = 0; ch < kChannels; ++ch)
            counted0 += video.m_nFrameCount[ch];
        // One loop of every channel, at most 30 frames of backlog per channel so that no decoder skips.
        for (size_t i = 0; i < nLoop; ++i)
        {
            // Each channel gets frame i before any gets frame i + 1, so the decoders are all busy
            // at the same time.
            for (int ch = 0; ch < kChannels; ++ch)
            {
                const auto& f = loops[ch].frames[i];
                FrameInfo info{};
                info.m_byChannel = (BYTE)ch;
                info.m_byFrameType = f.key ? 0 : 1;
                info.m_dwDataLen = info.m_dwFrameSize = (DWORD)f.data.size();
                info.m_wWidth = kWidth;
                info.m_wHeight = kHeight;
                info.m_nLiveGeneration = 1;
                FrameItem* item = NewLiveFrameItem(info, PacketHeader{}, f.data.data());
                // The wait holds neither lock, so the decoder can go on emptying its queue.
                while (decoders[ch]->GetQueueEntryCount() > 32)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                // The producer lock is taken outside the queue lock and released after it. Only
                // this thread uses it, so there is no waiting for it, but its cost is part of the
                // measured time.
                EnterCriticalSection(&producerLock);
                EnterCriticalSection(&decoders[ch]->m_csQueue);
                // An item the queue refuses still belongs to this loop and has to be freed here.
                if (!decoders[ch]->QueueFrameLocked(item))
                    DeleteFrameItem(item);
                LeaveCriticalSection(&decoders[ch]->m_csQueue);
                LeaveCriticalSection(&producerLock);
                // Signalled after both locks are released, so the woken decoder does not run
                // straight into them.
                SetEvent(decoders[ch]->m_hEvent);
            }
        }
        // Waits until at most two entries are left per channel; the pause after it gives the
        // decoders time for those. A frame finished later is counted in the next iteration.
        for (int ch = 0; ch < kChannels; ++ch)
            while (decoders[ch]->GetQueueEntryCount() > 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        UINT counted = 0;
        for (int ch = 0; ch < kChannels; ++ch)
            counted += video.m_nFrameCount[ch];
        double cpu = ProcessCpuSeconds() - cpu0;
        int64_t frames = counted - counted0;
        total += frames;
        state.SetIterationTime(cpu);
        // For example, 1.92 seconds for 960 frames give 2000 microseconds per frame. Without any
        // frame the result is 0 instead of a division by zero.
        state.counters["cpu_us_per_frame"] = frames ? cpu * 1e6 / frames : 0;
        state.counters["decoded_frames"] = (double)frames;
    }
    state.SetItemsProcessed(total);
    // The decoders stop while the window, the lock and the codec modules still exist; only then
    // are these taken down.
    for (int ch = 0; ch < kChannels; ++ch)
        StopWorker(decoders[ch], FALSE);
    main.m_pVideoWnd = nullptr;
    DeleteCriticalSection(&producerLock);
    FreeCodecModules(&main);
}

// The same frames decoded by libavcodec alone, one decoder per channel, on one thread.
void BM_LibavcodecAlone16xD1(benchmark::State& state)
{
    const auto& loops = Loops();
    if ((int)loops.size() != kChannels)
    {
        state.SkipWithError("no H.264 encoder");
        return;
    }
    av_log_set_level(AV_LOG_QUIET);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* ctx[kChannels];
    for (int ch = 0; ch < kChannels; ++ch)
    {
        ctx[ch] = avcodec_alloc_context3(codec);
        // With one thread per context the decoding runs on the calling thread, which keeps thread
        // switching out of the comparison.
        ctx[ch]->thread_count = 1;
        ctx[ch]->flags |= AV_CODEC_FLAG_LOW_DELAY;
        avcodec_open2(ctx[ch], codec, nullptr);
    }
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int64_t total = 0;
    for (auto _ : state)
    {
        double cpu0 = ProcessCpuSeconds();
        int64_t frames = 0;
        for (size_t i = 0; i < loops[0].frames.size(); ++i)
        {
            for (int ch = 0; ch < kChannels; ++ch)
            {
                const auto& f = loops[ch].frames[i];
                // The packet only points at the loop's data and owns nothing, so no copy is made
                // here. The pointer is cleared before the packet is freed at the end.
                pkt->data = const_cast<uint8_t*>(f.data.data());
                pkt->size = (int)f.data.size();
                avcodec_send_packet(ctx[ch], pkt);
                // A packet may yield no frame or several, so frames are fetched until the decoder
                // has none ready.
                while (avcodec_receive_frame(ctx[ch], frame) == 0)
                    ++frames;
            }
        }
        double cpu = ProcessCpuSeconds() - cpu0;
        total += frames;
        state.SetIterationTime(cpu);
        state.counters["cpu_us_per_frame"] = frames ? cpu * 1e6 / frames : 0;
    }
    state.SetItemsProcessed(total);
    pkt->data = nullptr;
    pkt->size = 0;
    av_packet_free(&pkt);
    av_frame_free(&frame);
    for (int ch = 0; ch < kChannels; ++ch)
        avcodec_free_context(&ctx[ch]);
}

} // namespace

// Manual time makes the CPU seconds passed to SetIterationTime the reported time, in place of the
// elapsed time.
BENCHMARK(BM_Decoders16xD1)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("yuv")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibavcodecAlone16xD1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The platform layer encloses the whole run, since the benchmarks create a window object,
    // events and critical sections.
    PlatformStartup(argc, argv, PlatformMode::Offscreen);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PlatformShutdown();
    return 0;
}
