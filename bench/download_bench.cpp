// Download writer throughput: a large download (about 600 MB of video and audio messages) from the recorder
// simulator over loopback through CDvrConnection (receive thread, reassembly, the writer's queue) and
// CTransferThread into local file sets, next to a plain sequential write of the same number of bytes, in
// 1 MB writes, to a file in the same folder. The goal is at least 0.9 of the plain write's rate.
//
// The simulator runs in this process (its sending costs share the machine); each run writes into a fresh
// folder under the build tree (the disk that holds the build), removed afterwards. Figures of one run only.
#include "../../tests/test_support.h"
#include "DvrConnection.h"
#include "TransferThread.h"
#include "mediahost.h"
#include "recorder_sim.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace
{
using zrtest::PumpUntil;

const uint32_t kStart = zrsim::CatalogDayStart(2026, 1, 1) + 3600;
constexpr uint32_t kSeconds = 120;

class QuietMain : public CMainDlgMedia
{
public:
    std::atomic<bool> ended{false};
    BOOL PostMainMessage(UINT nMessage, WPARAM, LPARAM) override
    {
        if (nMessage == WM_TRANS_END)
            ended = true;
        return TRUE;
    }
};

std::string FreshFolder(const char* tag)
{
    std::string dir = std::filesystem::current_path().string() + "/zr-download-bench-" + tag;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/Download");
    return dir;
}

// One whole download; returns its bytes.
uint64_t RunDownload(zrsim::RecorderSim& sim, const std::string& root)
{
    QuietMain main;
    main.m_strLocation = root.c_str();
    main.m_bDownloadDirOk = 1;
    auto* conn = new CDvrConnection(nullptr, nullptr);
    strcpy(conn->m_szHost, "127.0.0.1");
    conn->m_nPort = sim.port();
    strcpy(conn->m_szUserID, "admin");
    strcpy(conn->m_szPassword, "1234");
    conn->StartConnect();
    PumpUntil([&] { return conn->m_bHelloAccepted != 0; });
    const uint64_t before = sim.DownloadBytesSent();
    conn->SetTransfer(new CTransferThread(&main, 0, 0, 0, "bench"));
    conn->m_bTransOn = 1;
    SegmentRecord rec{};
    StoreBE32(rec.m_byChannelMask, 0xFFFF);
    StoreBE32(rec.m_byStart, kStart);
    StoreBE32(rec.m_byEnd, kStart + kSeconds - 1);
    PacketHeader h = MakePacketHeader(TRANS_DATA_REQ, sizeof(rec));
    SendPacket(conn->m_hSocket, &h, &rec, sizeof(rec));
    PumpUntil([&] { return main.ended && conn->m_bTransOn == 0; }, std::chrono::minutes(10));
    conn->DestroyWindow();
    delete conn;
    return sim.DownloadBytesSent() - before;
}

void PlainWrite(const std::string& root, uint64_t bytes)
{
    std::vector<char> block(1 << 20, 'z');
    FILE* f = fopen((root + "/plain.bin").c_str(), "wb");
    for (uint64_t done = 0; done < bytes; done += block.size())
        fwrite(block.data(), 1, (size_t)std::min<uint64_t>(block.size(), bytes - done), f);
    fclose(f);
}

zrsim::RecorderSim* g_sim = nullptr;
uint64_t g_bytes = 0;

void BM_DownloadToFileSets(benchmark::State& state)
{
    for (auto _ : state)
    {
        const std::string root = FreshFolder("sets");
        g_bytes = RunDownload(*g_sim, root);
        std::filesystem::remove_all(root);
    }
    state.SetBytesProcessed(int64_t(g_bytes) * state.iterations());
}

void BM_PlainSequentialWrite(benchmark::State& state)
{
    for (auto _ : state)
    {
        const std::string root = FreshFolder("plain");
        PlainWrite(root, g_bytes);
        std::filesystem::remove_all(root);
    }
    state.SetBytesProcessed(int64_t(g_bytes) * state.iterations());
}

BENCHMARK(BM_DownloadToFileSets)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainSequentialWrite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    zrsim::SimConfig config;
    config.port = 0;
    config.channels = 16;
    config.encodeVideo = false;
    config.catalog.fps = 10;
    zrsim::CatalogSegment s;
    s.start = kStart;
    s.end = kStart + kSeconds - 1;
    s.channels = 0xFFFF;
    config.catalog.Add(s);
    config.script.download.keyFrameBytes = 60000;
    config.script.download.frameBytes = 30000;
    zrsim::RecorderSim sim(config);
    if (!sim.Start())
        return 1;
    g_sim = &sim;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sim.Stop();
    return 0;
}
