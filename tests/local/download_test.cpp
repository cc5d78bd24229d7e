// A download from the recorder simulator through the connection into local file sets: the whole span,
// one stopped half way by the operator, one cut by the recorder's failure, one that crosses the size cut, one
// paused by the recorder (the bar shows all that came, the set is on the disk meanwhile), one whose disk fills
// (the process's file size limit: the writer stops at once, keeps what reached the disk and says so).
#include "local_test_util.h"

#include "DvrConnection.h"
#include "TransferThread.h"
#include "test_support.h"

#include "recorder_sim.h"

#include <gtest/gtest.h>

using namespace localtest;
using namespace std::chrono_literals;
using zrtest::PumpUntil;

namespace
{

const uint32_t T0 = zrsim::CatalogDayStart(2026, 6, 1) + 8 * 3600;

// Records the notices posted to it.
class NoticeWnd : public CWnd
{
public:
    std::vector<LPARAM> notices;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SHOW_NOTICE)
            notices.push_back(lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class DownloadTest : public ::testing::Test
{
protected:
    zrsim::SimConfig config;
    std::unique_ptr<zrsim::RecorderSim> sim;
    RecordingMain main;
    TempRoot dir;
    CDvrConnection* conn = nullptr;

    void SetUp() override
    {
        config.port = 0;
        config.channels = 4;
        config.encodeVideo = false;
        config.catalog.fps = 5;
        config.catalog.Add(Seg(T0, T0 + 29, 0x3));
        config.catalog.Add(Seg(T0 + 40, T0 + 59, 0xF, 0x03));
        main.m_strLocation = dir.root().c_str();
        main.m_bDownloadDirOk = 1;
    }
    void TearDown() override
    {
        if (conn)
        {
            conn->DestroyWindow();
            delete conn;
        }
        if (sim)
            sim->Stop();
    }
    void Connect()
    {
        sim = std::make_unique<zrsim::RecorderSim>(config);
        ASSERT_TRUE(sim->Start()) << sim->error();
        conn = new CDvrConnection(nullptr, nullptr);
        strcpy(conn->m_szHost, "127.0.0.1");
        conn->m_nPort = sim->port();
        strcpy(conn->m_szUserID, "admin");
        strcpy(conn->m_szPassword, "1234");
        conn->StartConnect();
        ASSERT_TRUE(PumpUntil([&] { return conn->m_bHelloAccepted != 0; }));
    }
    // What a backup view does on Backup: the writer first, then the flags, then TRANS_DATA_REQ.
    CTransferThread* StartDownload(uint32_t start, uint32_t end, const char* name,
                                   const std::function<void(CTransferThread*)>& tune = nullptr,
                                   const TransferLimits& limits = TransferLimits())
    {
        auto* writer = new CTransferThread(&main, 0, 0, 0, name, limits);
        if (tune)
            tune(writer);
        EXPECT_TRUE(conn->SetTransfer(writer));
        conn->m_nTransFill = 0;
        conn->m_bTransOn = 1;
        SegmentRecord rec{};
        StoreBE32(rec.m_byChannelMask, 0xF);
        rec.m_byKinds[0] = 0x3F;
        StoreBE32(rec.m_byStart, start);
        StoreBE32(rec.m_byEnd, end);
        PacketHeader h = MakePacketHeader(TRANS_DATA_REQ, sizeof(rec));
        SendPacket(conn->m_hSocket, &h, &rec, sizeof(rec));
        return writer;
    }
    bool Ended() { return PumpUntil([&] { return main.Count(WM_TRANS_END) > 0 && conn->m_bTransOn == 0; }, 30s); }
    // The last progress step posted (0 before any).
    ULONGLONG LastStep()
    {
        ULONGLONG last = 0;
        for (const auto& p : main.Posts())
            if (p.message == WM_TRANS_PROGRESS_STEP)
                last = p.wParam;
        return last;
    }
    size_t VideoFramesOnDisk()
    {
        size_t n = 0;
        for (const std::string& f : dir.Files())
        {
            if (f.size() < 4 || f.substr(f.size() - 4) != ".idx")
                continue;
            FileSetInfo info;
            EXPECT_TRUE(ReadFileSet((dir.download() + f).c_str(), &info));
            EXPECT_TRUE(info.closed) << f;
            std::vector<uint8_t> vid = ReadBytes(dir.download() + f.substr(0, f.size() - 4) + ".vid");
            for (size_t at = 64; at + 192 <= vid.size() - 64; at += 192 + LoadLE32(&vid[at + 28]))
                n += LoadLE32(&vid[at]) == VIDEO_FRAME_MARK;
        }
        return n;
    }
};

} // namespace

TEST_F(DownloadTest, WholeSpanArrivesAsOneClosedSetAndEndsTheDownload)
{
    Connect();
    StartDownload(T0, T0 + 59, "all");
    ASSERT_TRUE(Ended());
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"all.aud", "all.idx", "all.vid"}));
    FileSetInfo info;
    ASSERT_TRUE(ReadFileSet((dir.download() + "all.idx").c_str(), &info));
    EXPECT_EQ(info.summary.m_nSegments, 2u);
    EXPECT_EQ(info.slots[1].m_dwVideoMask, 0xFu);
    EXPECT_EQ(VideoFramesOnDisk(), size_t(30 * 5 * 2 + 20 * 5 * 4));
    // Progress in KB of the message bytes, opened, advanced and ended.
    ASSERT_GE(main.Count(WM_TRANS_PROGRESS_OPEN), 1);
    EXPECT_EQ(main.Posts().back().message, WM_TRANS_END);
    EXPECT_EQ(LastStep(), sim->DownloadBytesSent() / 1024);
    EXPECT_EQ(conn->m_pTransfer, nullptr);
    ASSERT_TRUE(sim->WaitForRequest(TRANS_OFF_REQ, 5s));
}

TEST_F(DownloadTest, StoppedHalfWayLeavesAClosedReadableSet)
{
    config.script.download.holdAfterMessages = 300;
    Connect();
    CTransferThread* writer = StartDownload(T0, T0 + 59, "half");
    // Everything the recorder sent before it paused has been taken by the writer.
    ASSERT_TRUE(PumpUntil([&] { return sim->DownloadMessagesSent() >= 300 &&
                                       writer->m_llReceived == sim->DownloadBytesSent(); }));
    conn->StopTransfer(); // the progress bar's Stop, on this (the UI) thread
    EXPECT_EQ(conn->m_bTransOn, 0);
    EXPECT_EQ(main.Count(WM_TRANS_END), 1);
    FileSetInfo info;
    ASSERT_TRUE(ReadFileSet((dir.download() + "half.idx").c_str(), &info));
    EXPECT_TRUE(info.closed);
    EXPECT_EQ(info.summary.m_nSegments, 1u);
    EXPECT_GT(VideoFramesOnDisk(), 0u);
    EXPECT_EQ(info.idxTrailer.m_tRollOver, 0u);
    ASSERT_TRUE(sim->WaitForRequest(TRANS_OFF_REQ, 5s));
}

TEST_F(DownloadTest, RecordersFailureMidStreamLeavesAClosedSetAndANotice)
{
    config.script.download.failAfterMessages = 120;
    config.script.download.failCode = 98;
    Connect();
    NoticeWnd wnd; // the notices' target
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    conn->m_pMainDlg = &wnd;
    StartDownload(T0, T0 + 59, "cut");
    ASSERT_TRUE(Ended());
    FileSetInfo info;
    ASSERT_TRUE(ReadFileSet((dir.download() + "cut.idx").c_str(), &info));
    EXPECT_TRUE(info.closed);
    EXPECT_GT(VideoFramesOnDisk(), 0u);
    EXPECT_LT(VideoFramesOnDisk(), 120u);
    EXPECT_TRUE(PumpUntil([&] { return wnd.notices.size() == 1; }));
    EXPECT_EQ(wnd.notices[0], MAKE_NOTICE(NOTICE_NACK, 6));
    conn->m_pMainDlg = nullptr;
    wnd.DestroyWindow();
}

TEST_F(DownloadTest, ADownloadOverTheSizeCutContinuesInTheNextSet)
{
    Connect();
    TransferLimits limits;
    limits.dwVideoLimit = 400000;
    StartDownload(
        T0, T0 + 59, "big",
        [](CTransferThread* w) { w->m_nQueueByteLimit = 20000; }, // the receive thread waits for the writer often
        limits);
    ASSERT_TRUE(Ended());
    std::vector<std::string> files = dir.Files();
    ASSERT_GE(files.size(), 6u);
    EXPECT_EQ(files[0], "big.aud");
    EXPECT_EQ(files[3], "big_001.aud");
    EXPECT_EQ(VideoFramesOnDisk(), size_t(30 * 5 * 2 + 20 * 5 * 4));
}

TEST_F(DownloadTest, APauseOfTheRecorderShowsAllThatCameAndLeavesItOnTheDisk)
{
    config.script.download.holdAfterMessages = 300;
    Connect();
    CTransferThread* writer = StartDownload(T0, T0 + 59, "pause");
    ASSERT_TRUE(PumpUntil([&] { return sim->DownloadMessagesSent() >= 300 &&
                                       writer->m_llReceived == sim->DownloadBytesSent(); }));
    // The bar gets the step of the last message that came, with no next message to bring it.
    EXPECT_TRUE(PumpUntil([&] { return LastStep() == sim->DownloadBytesSent() / 1024; }, 5s))
        << LastStep() << " KB shown of " << sim->DownloadBytesSent() / 1024;
    // Within a few seconds what came is on the disk: a set that counts its segment and indexes its seconds.
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            const FileSetInfo info = ParseSetAsItStands(dir.download(), "pause");
            return info.HasSummary() && info.entries.size() >= 5;
        },
        10s))
        << ReadBytes(dir.download() + "pause.idx").size() << " bytes of index";
    EXPECT_GE(ReadBytes(dir.download() + "pause.vid").size(), sim->DownloadBytesSent() / 2);
    conn->StopTransfer();
    FileSetInfo info;
    ASSERT_TRUE(ReadFileSet((dir.download() + "pause.idx").c_str(), &info));
    EXPECT_TRUE(info.closed);
}

TEST_F(DownloadTest, AFullDiskStopsTheWriterAtOnceWithWhatReachedTheDisk)
{
    // The recorder sends 600 messages and waits; the disk takes 300 KB (no file may grow past it: the index
    // fits, the video does not).
    config.script.download.holdAfterMessages = 600;
    Connect();
    zrtest::FileSizeLimit limit(300u << 10);
    ASSERT_TRUE(limit.ok());
    CTransferThread* writer = StartDownload(T0, T0 + 59, "full");
    // The writer stops by itself while the recorder still waits, asks the main window to end the download and
    // ends its thread.
    const bool bStopped = PumpUntil([&] { return main.Count(WM_TRANS_WRITE_FAILED) == 1 && writer->m_nThreadID == 0; },
                                    30s);
    limit.Lift();
    ASSERT_TRUE(bStopped);
    // Nothing moves the bar after the failure, and the writer's end follows it.
    const auto posts = main.Posts();
    size_t failed = 0;
    while (posts[failed].message != WM_TRANS_WRITE_FAILED)
        ++failed;
    for (size_t i = failed + 1; i < posts.size(); ++i)
        EXPECT_NE(posts[i].message, WM_TRANS_PROGRESS_STEP);
    EXPECT_EQ(posts.back().message, WM_TRANS_END);
    EXPECT_EQ(main.Count(WM_SHOW_NOTICE), 0) << "the main window says so";
    // What the main window does on it: the recorder is told.
    conn->StopTransfer();
    ASSERT_TRUE(sim->WaitForRequest(TRANS_OFF_REQ, 5s));
    const ReadBack r = ReadsBackWhole(dir.download(), "full");
    EXPECT_GE(r.slots, 1u);
    EXPECT_GT(r.entries, 0u);
    FileSetInfo info;
    ASSERT_TRUE(ReadFileSet((dir.download() + "full.idx").c_str(), &info));
    EXPECT_LE(info.vidSize, 300u << 10);
}

