// Local playback at D1 (704 x 480): file sets of the simulator's encoded test pictures (the frames a
// download from it carries), written by the download writer, played by the local player through the channel
// decoders into the video window's picture buffers.
//
//   BM_LocalSeekToPicture: a paused player is sent to another second (the slider's release); the time from
//   the request to the first new picture decoded. Reported: median and worst over the seeks.
//   BM_LocalPlay16xD1: 16 channels at 30 frames per second played at speed 1; the process's CPU time per
//   decoded frame (compare bench_live's cpu_us_per_frame for live view of the same pictures).
//
// The machine is shared: compare figures of one run, not across runs.
#include "../tests/local/player_test_util.h"

#include "FileSetWriter.h"
#include "sim_media.h"

#include "afxplatform.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

namespace
{

using namespace localtest;

constexpr int kWidth = 704;
constexpr int kHeight = 480;
constexpr int kFps = 30;
const uint32_t T0 = zrsim::CatalogDayStart(2026, 1, 12) + 8 * 3600;

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

zrsim::VideoFormat Format()
{
    zrsim::VideoFormat fmt;
    fmt.width = kWidth;
    fmt.height = kHeight;
    fmt.fps = kFps;
    fmt.loopSeconds = 2;
    return fmt;
}

const std::vector<zrsim::ChannelLoop>& Loops(int channels)
{
    static std::vector<zrsim::ChannelLoop> loops;
    if ((int)loops.size() < channels)
    {
        const zrsim::VideoFormat fmt = Format();
        std::string error;
        loops.clear();
        if (!zrsim::EncodeLoops(channels, fmt, 4, loops, error))
            fprintf(stderr, "encoding failed: %s\n", error.c_str());
    }
    return loops;
}

// A set "d1" of `seconds` seconds on `channels` channels in the root's Download folder.
void WriteD1Set(const TempRoot& root, int channels, uint32_t seconds)
{
    zrsim::RecordingCatalog cat;
    cat.fps = kFps;
    cat.Add(Seg(T0, T0 + seconds - 1, (uint16_t)((1u << channels) - 1)));
    CFileSetWriter w(root.download(), "d1", TRUE);
    w.Open();
    for (const Message& m : DownloadMessages(cat, 0xFFFF, T0, T0 + seconds - 1, &Loops(channels), Format()))
        w.WriteMessage(m.video, m.bytes.data(), (DWORD)m.bytes.size());
    w.Close(0);
}

UINT FramesDecoded(CVideoViewDlg* video)
{
    UINT n = 0;
    for (auto& count : video->m_nFrameCount)
        n += count.load();
    return n;
}

void BM_LocalSeekToPicture(benchmark::State& state)
{
    TempRoot root;
    WriteD1Set(root, 4, 30);
    PlayerRig rig;
    if (!rig.Build(root.download(), "d1", T0) || !rig.Start() || !rig.WaitCount(8))
    {
        state.SkipWithError("no playback");
        return;
    }
    rig.player->SetPlayMode(LPLAY_PAUSE);
    rig.Run(std::chrono::milliseconds(300));
    std::vector<double> ms;
    const int targets[] = {17, 3, 25, 9, 28, 1, 21, 12, 6, 15};
    for (auto _ : state)
    {
        for (int target : targets)
        {
            rig.Run(std::chrono::milliseconds(100)); // paused and drawn
            const UINT before = rig.video->m_nFrameCount[0].load();
            const auto t0 = std::chrono::steady_clock::now();
            rig.player->SeekToSliderPos(target);
            zrtest::PumpUntil([&] { return rig.video->m_nFrameCount[0].load() != before; }, std::chrono::seconds(5));
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        state.SetIterationTime(0.001 * ms.back());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
    state.counters["seeks"] = (double)ms.size();
    rig.Stop();
}

void BM_LocalPlay16xD1(benchmark::State& state)
{
    TempRoot root;
    WriteD1Set(root, 16, 6);
    PlayerRig rig;
    rig.video->SetDrawMode((BYTE)state.range(0));
    if (!rig.Build(root.download(), "d1", T0) || !rig.Start() || !rig.WaitCount(16 * kFps))
    {
        state.SkipWithError("no playback");
        return;
    }
    for (auto _ : state)
    {
        const UINT frames0 = FramesDecoded(rig.video);
        const double cpu0 = CpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        rig.Run(std::chrono::seconds(4));
        const double cpu = CpuSeconds() - cpu0;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        const UINT frames = FramesDecoded(rig.video) - frames0;
        state.SetIterationTime(wall);
        state.counters["cpu_us_per_frame"] = frames ? cpu / frames * 1e6 : 0;
        state.counters["decoded_fps"] = frames / wall;
        state.counters["offered_fps"] = 16.0 * kFps;
        state.counters["cores_busy"] = cpu / wall;
    }
    rig.Stop();
}

} // namespace

BENCHMARK(BM_LocalSeekToPicture)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalPlay16xD1)->Arg(0)->Arg(1)->ArgName("yuv")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    PlatformStartup(argc, argv, PlatformMode::Offscreen);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PlatformShutdown();
    return 0;
}
