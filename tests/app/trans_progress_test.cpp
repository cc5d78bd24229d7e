// The download progress bar of the real main window over a download from the recorder simulator: it opens
// on the writer's first message over the video window, advances with the bytes written and disappears at
// the end; Stop ends the download (the recorder is told, the set is closed) and removes it; steps beyond
// the size leave it full, a second download replaces it, messages without a connection do nothing; it snaps
// to the video window's edges; a disk that fills (the process's file size limit) ends the download at once
// (the recorder is told), removes the bar and shows the disk-full notice.
#include "AppTestFolder.h"
#include "MainDlgTestParts.h"

#include "MainLayout.h"
#include "TransProgressDlg.h"

#include "DvrConnection.h"
#include "FileSet.h"
#include "TransferThread.h"
#include "recorder_sim.h"
#include "sim_catalog.h"
#include "test_support.h"
#include "videoviewdlg.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using zrtest::PumpUntil;

namespace
{

const uint32_t T0 = zrsim::CatalogDayStart(2026, 6, 1) + 8 * 3600;

class TransProgressTest : public AppTestFolder
{
protected:
    zrsim::SimConfig config;
    std::unique_ptr<zrsim::RecorderSim> sim;
    std::unique_ptr<RecordingMainDlg> m_main;
    CDvrConnection* conn = nullptr;

    void SetUp() override
    {
        AppTestFolder::SetUp();
        ASSERT_NO_FATAL_FAILURE(UseBuiltProgramFiles(m_root));
        config.port = 0;
        config.channels = 4;
        config.encodeVideo = false;
        config.demoCatalog = false;
        config.catalog.fps = 5;
        zrsim::CatalogSegment s;
        s.start = T0;
        s.end = T0 + 59;
        s.channels = 0xF;
        s.kindBits = 1;
        ASSERT_TRUE(config.catalog.Add(s));
        m_main = std::make_unique<RecordingMainDlg>();
        ASSERT_TRUE(m_main->Create(IDD_MAIN_DIALOG, nullptr));
        ASSERT_NE(m_main->m_pVideoWnd, nullptr);
    }
    void TearDown() override
    {
        if (m_main)
        {
            m_main->Disconnect();
            m_main->DestroyWindow();
            m_main.reset();
        }
        if (sim)
            sim->Stop();
        zr::SetDialogTemplateFolder("");
        AppTestFolder::TearDown();
    }

    void Connect()
    {
        sim = std::make_unique<zrsim::RecorderSim>(config);
        ASSERT_TRUE(sim->Start()) << sim->error();
        conn = NewTestConnection(m_main.get(), sim->port(), "admin", "1234");
        conn->StartConnect();
        ASSERT_TRUE(PumpUntil([&] { return conn->m_bHello == 1; }));
    }

    // What Backup does: the main window's writer handed to the connection, the flags, TRANS_DATA_REQ.
    void StartDownload(DWORD nSizeKB, const char* pszName)
    {
        CTransferSink* pWriter = m_main->CreateTransferWriter(m_main.get(), nSizeKB, nSizeKB, 0, pszName);
        ASSERT_NE(pWriter, nullptr);
        ASSERT_TRUE(conn->SetTransfer(pWriter));
        conn->m_nTransFill = 0;
        conn->m_bTransOn = 1;
        SegmentRecord rec{};
        StoreBE32(rec.m_byChannelMask, 0xF);
        rec.m_byKinds[0] = 0x3F;
        StoreBE32(rec.m_byStart, T0);
        StoreBE32(rec.m_byEnd, T0 + 59);
        PacketHeader h = MakePacketHeader(TRANS_DATA_REQ, sizeof(rec));
        SendPacket(conn->m_hSocket, &h, &rec, sizeof(rec));
    }

    CTransProgressDlg* Bar() const { return static_cast<CTransProgressDlg*>(conn->m_pTransProgressDlg); }

    // The video window's rectangle on the screen.
    CRect VideoOnScreen() const
    {
        CRect rc(m_main->m_pVideoWnd->m_rcVideo);
        m_main->ClientToScreen(&rc);
        return rc;
    }
    CRect BarOnScreen() const
    {
        CRect rc;
        Bar()->GetWindowRect(&rc);
        return rc;
    }

    std::string DownloadFolder() const { return std::string((LPCSTR)m_main->m_strLocation) + "/Download/"; }
};

} // namespace

TEST_F(TransProgressTest, TheBarOpensOverTheVideoWindowAdvancesAndDisappearsAtTheEnd)
{
    config.script.download.holdAfterMessages = 150;
    Connect();
    StartDownload(4000, "bar");
    ASSERT_TRUE(PumpUntil([&] { return Bar() != nullptr; }));
    CTransProgressDlg* pBar = Bar();
    EXPECT_TRUE(pBar->IsWindowVisible());
    EXPECT_EQ(pBar->m_progress.m_nMax.load(), 4000);
    const CRect rcBar = BarOnScreen();
    EXPECT_EQ(rcBar.Width(), 354);
    EXPECT_EQ(rcBar.Height(), 40);
    const CRect rcVideo = VideoOnScreen();
    EXPECT_TRUE(rcVideo.PtInRect(rcBar.TopLeft()) && rcVideo.PtInRect(rcBar.BottomRight()));
    // Half way (the recorder pauses) the bar shows the kilobytes written so far.
    ASSERT_TRUE(PumpUntil([&] { return sim->DownloadMessagesSent() >= 150 && pBar->m_progress.GetPos() > 0; }));
    const int nHalf = pBar->m_progress.GetPos();
    EXPECT_LT(nHalf, 4000);
    char szText[32];
    snprintf(szText, sizeof(szText), "%.1f %%", nHalf * 100.0 / 4000);
    EXPECT_EQ(std::string((LPCSTR)pBar->m_progress.GetText()), szText);
    sim->UpdateScript([](zrsim::Script& s) { s.download.holdAfterMessages = -1; });
    // The end: the recorder's done, the writer's end message, no bar.
    ASSERT_TRUE(PumpUntil([&] { return conn->m_bTransOn == 0 && Bar() == nullptr; }, 30s));
    FileSetInfo info;
    ASSERT_TRUE(ReadFileSet((DownloadFolder() + "bar.idx").c_str(), &info));
    EXPECT_TRUE(info.closed);
}

TEST_F(TransProgressTest, StopEndsTheDownloadClosesTheSetAndRemovesTheBar)
{
    config.script.download.holdAfterMessages = 100;
    Connect();
    StartDownload(4000, "stopped");
    // Everything the recorder sent before it paused has reached the writer.
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard<std::mutex> g(conn->m_csTransfer);
        auto* pWriter = static_cast<CTransferThread*>(conn->m_pTransfer);
        return Bar() != nullptr && sim->DownloadMessagesSent() >= 100 && pWriter != nullptr &&
               pWriter->m_llReceived == sim->DownloadBytesSent();
    }));
    CTransProgressDlg* pBar = Bar();
    pBar->SendMessage(WM_COMMAND, MAKEWPARAM(913, BN_CLICKED), (LPARAM)pBar->m_btnStop.GetSafeHwnd());
    EXPECT_EQ(conn->m_bTransOn, 0);
    EXPECT_EQ(conn->m_pTransfer, nullptr);
    ASSERT_TRUE(sim->WaitForRequest(TRANS_OFF_REQ, 5s));
    ASSERT_TRUE(PumpUntil([&] { return Bar() == nullptr; }));
    FileSetInfo info;
    ASSERT_TRUE(ReadFileSet((DownloadFolder() + "stopped.idx").c_str(), &info));
    EXPECT_TRUE(info.closed);
    EXPECT_FALSE(info.entries.empty());
}

TEST_F(TransProgressTest, AFullDiskEndsTheDownloadAtOnceRemovesTheBarAndSaysSo)
{
    // The recorder sends 500 messages and waits; the disk takes 300 KB (no file may grow past it: the index
    // fits, the video does not).
    config.script.download.holdAfterMessages = 500;
    Connect();
    zrtest::FileSizeLimit limit(300u << 10);
    ASSERT_TRUE(limit.ok());
    StartDownload(4000, "full");
    // While the recorder still waits, the download ends: it is told, the bar goes, the notice comes.
    const bool bEnded = PumpUntil([&] { return conn->m_bTransOn == 0 && Bar() == nullptr; }, 30s);
    limit.Lift();
    ASSERT_TRUE(bEnded);
    EXPECT_LE(sim->DownloadMessagesSent(), 500u) << "the recorder did not get to its end";
    ASSERT_TRUE(sim->WaitForRequest(TRANS_OFF_REQ, 5s));
    EXPECT_EQ(conn->m_pTransfer, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_DISK_FULL, 0)) == 1; }));
    FileSetInfo info;
    ASSERT_TRUE(ReadFileSet((DownloadFolder() + "full.idx").c_str(), &info));
    EXPECT_TRUE(info.HasSummary());
    EXPECT_FALSE(info.entries.empty());
}

TEST_F(TransProgressTest, StepsAreClampedASecondOpenReplacesTheBarAndNothingHappensWithoutAConnection)
{
    // Without a connection the messages do nothing.
    m_main->SendMessage(WM_TRANS_PROGRESS_OPEN, 100, 0);
    m_main->SendMessage(WM_TRANS_PROGRESS_STEP, 50, 0);
    m_main->SendMessage(WM_TRANS_END, 0, 0);
    Connect();
    m_main->SendMessage(WM_TRANS_PROGRESS_OPEN, 100, 0);
    ASSERT_NE(Bar(), nullptr);
    m_main->SendMessage(WM_TRANS_PROGRESS_STEP, 500, 0);
    EXPECT_EQ(Bar()->m_progress.GetPos(), 100);
    // Two downloads one after the other without an end: one bar, set for the second.
    const HWND hFirst = Bar()->GetSafeHwnd();
    m_main->SendMessage(WM_TRANS_PROGRESS_OPEN, 300, 0);
    ASSERT_NE(Bar(), nullptr);
    EXPECT_FALSE(::IsWindow(hFirst));
    EXPECT_EQ(Bar()->m_progress.m_nMax.load(), 300);
    EXPECT_EQ(Bar()->m_progress.GetPos(), 0);
    m_main->SendMessage(WM_TRANS_END, 0, 0);
    EXPECT_EQ(Bar(), nullptr);
    m_main->SendMessage(WM_TRANS_PROGRESS_STEP, 50, 0);
    EXPECT_EQ(Bar(), nullptr);
}

TEST_F(TransProgressTest, TheFillRunsUnbrokenToWhereThePositionPutsIt)
{
    Connect();
    m_main->SendMessage(WM_TRANS_PROGRESS_OPEN, 100, 0);
    ASSERT_NE(Bar(), nullptr);
    CSkinProgress& progress = Bar()->m_progress;
    CRect rc;
    progress.GetClientRect(&rc);
    const int W = rc.Width();
    const int fw = progress.m_bmBack.bmWidth / 3;
    const int y = rc.Height() / 2;
    auto pixel = [&](int x)
    {
        progress.UpdateWindow();
        CClientDC dc(&progress);
        return dc.GetPixel(x, y) & 0xFFFFFF;
    };
    // Columns 1 to right - 1 all show the fill (the percentage text in the middle third aside).
    auto unbrokenTo = [&](int right)
    {
        const COLORREF fill = pixel(1);
        int broken = 0;
        for (int x = 1; x < right; ++x)
            if ((x < W / 3 || x > 2 * W / 3) && pixel(x) != fill)
                ++broken;
        return broken;
    };
    m_main->SendMessage(WM_TRANS_PROGRESS_STEP, 99, 0);
    const int right = progress.FillRight(W);
    EXPECT_EQ(right, W - fw);
    EXPECT_EQ(unbrokenTo(right), 0) << "99 %";
    EXPECT_NE(pixel(right + 1), pixel(1)) << "the rest is the background";
    m_main->SendMessage(WM_TRANS_PROGRESS_STEP, 100, 0);
    EXPECT_EQ(unbrokenTo(W - 1), 0) << "100 %";
}

TEST_F(TransProgressTest, TheBarSnapsToTheVideoWindowsEdges)
{
    // The rule on its own: within 20 pixels of an edge, onto it; past the right edge, back inside.
    const RECT rcVideo{100, 50, 900, 650};
    struct Case
    {
        int x, y, wantX, wantY;
    } cases[] = {
        {110, 300, 100, 300}, // 10 pixels from the left edge
        {40, 300, 100, 300},  // left of it
        {300, 60, 300, 50},   // near the top
        {600, 300, 546, 300}, // its right side 6 pixels past the right edge
        {530, 300, 546, 300}, // its right side 16 pixels from the right edge
        {520, 300, 520, 300}, // 26 pixels from it
        {300, 300, 300, 300}, // inside, far from every edge
        {300, 600, 300, 610}, // near the bottom
    };
    for (const Case& c : cases)
    {
        int x = c.x, y = c.y;
        SnapToVideoArea(rcVideo, x, y, 354, 40);
        EXPECT_EQ(x, c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(y, c.wantY) << c.x << "," << c.y;
    }
    // And on the real bar: a move to 10 pixels right of the video window's left edge lands on it.
    Connect();
    m_main->SendMessage(WM_TRANS_PROGRESS_OPEN, 100, 0);
    ASSERT_NE(Bar(), nullptr);
    const CRect rcOnScreen = VideoOnScreen();
    Bar()->SetWindowPos(nullptr, rcOnScreen.left + 10, rcOnScreen.top + 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(BarOnScreen().left, rcOnScreen.left);
    EXPECT_EQ(BarOnScreen().top, rcOnScreen.top + 100);
    Bar()->SetWindowPos(nullptr, rcOnScreen.right - 100, rcOnScreen.top + 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(BarOnScreen().right, rcOnScreen.right);
}
