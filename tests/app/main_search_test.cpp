// The main window's remote search: the button opens the frame modally over the logged-in connection, which
// points at it while it runs and at nothing after; a second opening and an account without the right get no
// frame; the "no data" notice's OK reopens it; the disk-full notice shows the open frame's megabytes; the
// download drive's space. The peer is the recorder simulator over loopback.
#include "test_support.h"
#include "AppTestFolder.h"
#include "MainDlgTestParts.h"
#include "NoticeTable.h"

#include "DvrConnection.h"
#include "RemoteSearchDlg.h"
#include "SearchCalendarViews.h"
#include "SearchDateTimeViews.h"
#include "SearchLogViews.h"
#include "SearchMenus.h"
#include "SkinMsgBox.h"
#include "recorder_sim.h"
#include "sim_log.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace std::chrono_literals;
using zrtest::PumpUntil;

namespace
{
constexpr UINT WM_TEST_WHILE_OPEN = WM_APP + 1;
constexpr UINT WM_TEST_NOTICE_BOX = WM_APP + 2;

// The main dialog with its posted notices recorded, and a test step run from inside a modal loop.
class SearchMainDlg : public NoticeRecordingDlg<CMainDlg>
{
public:
    std::function<void()> whileOpen;
    std::function<void()> whileNotice;
    std::function<void()> onNotice; // as a posted notice comes to be shown
    // Set (on the main thread) while a view's Play runs: the first time the main window is asked for after
    // the request has gone, holdUntilAnswered runs first (the recorder's answer comes meanwhile).
    std::function<bool()> requestGone;
    std::function<void()> holdUntilAnswered;

    CWnd* GetMainWindow() override
    {
        if (GetCurrentThreadId() == m_dwMainThreadId && requestGone && requestGone())
        {
            requestGone = nullptr;
            holdUntilAnswered();
        }
        return NoticeRecordingDlg<CMainDlg>::GetMainWindow();
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SHOW_NOTICE && onNotice)
            onNotice();
        if (message == WM_TEST_WHILE_OPEN && whileOpen)
        {
            whileOpen();
            return 0;
        }
        if (message == WM_TEST_NOTICE_BOX && whileNotice)
        {
            whileNotice();
            return 0;
        }
        return NoticeRecordingDlg<CMainDlg>::WindowProc(message, wParam, lParam);
    }
};

class MainSearchTest : public AppTestFolder
{
protected:
    void SetUp() override
    {
        AppTestFolder::SetUp();
        ASSERT_NO_FATAL_FAILURE(UseBuiltProgramFiles(m_root, nullptr, false));
        config.port = 0;
        config.channels = 8;
        config.encodeVideo = false;
        m_main = std::make_unique<SearchMainDlg>();
        ASSERT_TRUE(m_main->CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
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

    // Logs in the way the Connect button does, with the account's search and backup rights.
    CDvrConnection* Connect(bool bSearch = true, bool bBackup = true)
    {
        config.script.rights[RIGHT_ROW_SEARCH] = bSearch ? 1 : 0;
        config.script.rights[RIGHT_ROW_BACKUP] = bBackup ? 1 : 0;
        sim = std::make_unique<zrsim::RecorderSim>(config);
        EXPECT_TRUE(sim->Start()) << sim->error();
        CDvrConnection* pConn = NewTestConnection(m_main.get(), sim->port(), "admin", "1234");
        pConn->StartConnect();
        EXPECT_TRUE(PumpUntil([&] { return pConn->m_bHello == 1; }));
        zr::CsLock lock(&pConn->m_csRecords);
        pConn->m_byRights[RIGHT_ROW_SEARCH][pConn->m_nAccountIdx] = bSearch ? 1 : 0;
        pConn->m_byRights[RIGHT_ROW_BACKUP][pConn->m_nAccountIdx] = bBackup ? 1 : 0;
        return pConn;
    }

    zrsim::SimConfig config;
    std::unique_ptr<zrsim::RecorderSim> sim;
    std::unique_ptr<SearchMainDlg> m_main;
};

} // namespace

TEST_F(MainSearchTest, ButtonOpensTheFrameModallyOverTheConnectionAndLetsItGoAfter)
{
    CDvrConnection* pConn = Connect();
    CRemoteSearchDlg* pSeen = nullptr;
    bool bAttached = false;
    bool bCalendar = false;
    m_main->whileOpen = [&]
    {
        pSeen = m_main->GetRemoteSearchFrame();
        ASSERT_NE(pSeen, nullptr);
        bAttached = pConn->m_pSearchDlg == pSeen && pSeen->GetReplyWindow() == pSeen->GetSafeHwnd();
        // A second opening while the frame runs does nothing (it would not return otherwise).
        m_main->OpenRemoteSearch(0, 0, 0);
        // A menu choice goes to the recorder and its reply reaches the frame inside the modal loop.
        pSeen->m_pSearchMenu->Choose(CRemoteSearchMenu::ENTRY_CALENDAR);
        bCalendar = PumpUntil([&] { return pSeen->m_pPlayCalendarView != nullptr; });
        pSeen->PostMessage(WM_CLOSE, 0, 0);
    };
    m_main->PostMessage(WM_TEST_WHILE_OPEN, 0, 0);
    m_main->SendMessage(WM_COMMAND, MAKEWPARAM(361, BN_CLICKED), 0);
    EXPECT_NE(pSeen, nullptr);
    EXPECT_TRUE(bAttached);
    EXPECT_TRUE(bCalendar);
    EXPECT_EQ(pConn->m_pSearchDlg, nullptr);
    EXPECT_EQ(m_main->GetRemoteSearchFrame(), nullptr);
    EXPECT_EQ(sim->RequestsOf(PLAY_INFO_MONTH_REQ).size(), 1u);
    EXPECT_EQ(pConn->m_dwPlayChannelMask, 0xFFu) << "the frame's channels go to the playback";

    // A reply for the frame that is gone is read and dropped; the link goes on.
    pConn->SendRequest(PLAY_INFO_MONTH_REQ);
    ASSERT_TRUE(sim->WaitForRequest(PLAY_INFO_MONTH_REQ, 5s, 2));
    PumpUntil([] { return false; }, 200ms);
    EXPECT_EQ(m_main->m_pConnection, pConn);
    EXPECT_EQ(pConn->m_bHello, 1);
}

TEST_F(MainSearchTest, AnAccountWithoutTheRightGetsTheNoticeAndNoFrame)
{
    Connect(false, false);
    m_main->OnRemoteSearch();
    EXPECT_EQ(m_main->GetRemoteSearchFrame(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !m_main->notices.empty(); }));
    EXPECT_EQ(m_main->notices[0], MAKE_NOTICE(NOTICE_NO_RIGHT, 0));
    EXPECT_TRUE(sim->RequestsOf(PLAY_INFO_MONTH_REQ).empty());
}

TEST_F(MainSearchTest, WithoutALoggedInConnectionNothingHappens)
{
    m_main->OnRemoteSearch();
    PumpUntil([] { return false; }, 50ms);
    EXPECT_TRUE(m_main->notices.empty());
}

TEST_F(MainSearchTest, NoDataNoticesOkReopensTheFrameAndTheDiskFullNoticeShowsItsMegabytes)
{
    Connect();
    int nOpened = 0;
    CString line;
    m_main->whileOpen = [&]
    {
        CRemoteSearchDlg* pFrame = m_main->GetRemoteSearchFrame();
        ASSERT_NE(pFrame, nullptr);
        ++nOpened;
        pFrame->m_nSpareMB = 42;
        // The disk-full notice while the frame is open: its second line is the frame's figure.
        m_main->whileNotice = [&]
        {
            if (m_main->m_pNoticeDlg != nullptr)
            {
                line = m_main->m_pNoticeDlg->m_szLine[1];
                m_main->m_pNoticeDlg->EndDialog(IDOK);
            }
        };
        m_main->PostMessage(WM_TEST_NOTICE_BOX, 0, 0);
        m_main->ShowNotice(m_main.get(), NOTICE_DISK_FULL, 0);
        pFrame->PostMessage(WM_CLOSE, 0, 0);
    };
    m_main->PostMessage(WM_TEST_WHILE_OPEN, 0, 0);
    m_main->CarryOutNoticeAction(NOTICE_ACTION_OPEN_REMOTE_SEARCH);
    EXPECT_EQ(nOpened, 1);
    EXPECT_STREQ(line, "42 MByte");
    EXPECT_EQ(m_main->GetRemoteSearchFrame(), nullptr);
}

// A Play that the recorder refuses: the frame has closed before the refusal's notice shows, from a log row as
// from the date and time view, also when the recorder's answer is in before the view has finished its Play.
TEST_F(MainSearchTest, AFrameWhosePlayIsRefusedHasClosedBeforeTheNoticeShows)
{
    const uint32_t kLogStart = 1773475200; // the sample log's first time (2026-03-14 08:00)
    config.script.log.records = zrsim::SampleLog(kLogStart);
    config.script.refuse[PLAY_ON_REQ] = 83;
    CDvrConnection* pConn = Connect();
    // The Play button of the view that a case opens in the frame; null when it cannot be pressed.
    auto logRow = [&](CRemoteSearchDlg* pFrame) -> CSkinTextButton*
    {
        pFrame->OnLogButton();
        if (!PumpUntil([&] { return pFrame->m_pLogAllView != nullptr; }))
            return nullptr;
        pFrame->ShowLogEventView();
        CLogEventDlg* pView = pFrame->m_pLogEventView;
        if (pView == nullptr)
            return nullptr;
        // The first row that can be played.
        for (int r = 0; r < pView->m_listLog.GetItemCount() && !pView->m_btnPlay.IsWindowEnabled(); ++r)
            pView->m_listLog.SetItemState(r, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        return pView->m_btnPlay.IsWindowEnabled() ? &pView->m_btnPlay : nullptr;
    };
    auto dateTime = [&](CRemoteSearchDlg* pFrame) -> CSkinTextButton*
    {
        pFrame->m_pSearchMenu->Choose(CRemoteSearchMenu::ENTRY_DATE_TIME);
        CPlayDateTimeDlg* pView = pFrame->m_pPlayDateTimeView;
        return pView != nullptr ? &pView->m_btnPlay : nullptr;
    };
    const std::pair<const char*, std::function<CSkinTextButton*(CRemoteSearchDlg*)>> cases[] = {
        {"a log row", logRow},
        {"the date and time view", dateTime},
    };
    for (const auto& [name, opener] : cases)
    {
        SCOPED_TRACE(name);
        const auto& open = opener; // clang before 16 lets no lambda capture a structured binding
        m_main->notices.clear();
        HWND hFrame = nullptr;
        bool bPlayed = false;
        m_main->whileOpen = [&]
        {
            CRemoteSearchDlg* pFrame = m_main->GetRemoteSearchFrame();
            ASSERT_NE(pFrame, nullptr);
            hFrame = pFrame->GetSafeHwnd();
            CSkinTextButton* pPlay = open(pFrame);
            if (pPlay == nullptr)
            {
                pFrame->PostMessage(WM_CLOSE, 0, 0);
                return;
            }
            // Once the request has gone, the view goes on only when the link has posted the refusal's notice
            // (it frees the frame after that). The request has gone while the link waits for its answer, and
            // for good once the recorder has it: between the link's two marks of the refusal (the request no
            // longer waits, the frame not yet free) only the recorder's own record tells.
            pFrame->m_bBusy = 1;
            const size_t nAsked = sim->RequestsOf(PLAY_ON_REQ).size();
            m_main->requestGone = [this, pConn, pFrame, nAsked]
            {
                return pConn->m_bPlayReqPending != 0 || pFrame->m_bBusy == 0 ||
                       sim->RequestsOf(PLAY_ON_REQ).size() > nAsked;
            };
            m_main->holdUntilAnswered = [pFrame]
            {
                const auto deadline = std::chrono::steady_clock::now() + 10s;
                while (pFrame->m_bBusy != 0 && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
            };
            pPlay->GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(pPlay->GetDlgCtrlID(), BN_CLICKED),
                                            (LPARAM)pPlay->GetSafeHwnd());
            bPlayed = m_main->requestGone == nullptr;
            m_main->requestGone = nullptr;
        };
        bool bFrameShownAtNotice = true;
        m_main->onNotice = [&] { bFrameShownAtNotice = ::IsWindow(hFrame) && ::IsWindowVisible(hFrame); };
        m_main->PostMessage(WM_TEST_WHILE_OPEN, 0, 0);
        m_main->OnRemoteSearch();
        ASSERT_TRUE(bPlayed);
        ASSERT_TRUE(PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_NO_DATA, 0)) == 1; }));
        EXPECT_FALSE(bFrameShownAtNotice) << "the frame was still open under the notice";
        EXPECT_EQ(m_main->GetRemoteSearchFrame(), nullptr);
        m_main->onNotice = nullptr;
        m_main->whileOpen = nullptr;
        pConn->m_playResume.m_bValid = 0;
    }
}

TEST_F(MainSearchTest, SaveDriveSpaceIsTheStorageRootsFilesystemInMegabytesOf1024000Bytes)
{
    m_main->m_strLocation = m_root.c_str();
    DWORD nFree = 0, nTotal = 0;
    ASSERT_TRUE(m_main->GetSaveDriveSpace(&nFree, &nTotal));
    struct statvfs st = {};
    ASSERT_EQ(statvfs(m_root.c_str(), &st), 0);
    EXPECT_EQ(nTotal, (DWORD)((unsigned long long)st.f_blocks * st.f_frsize / 1024000));
    EXPECT_LE(nFree, nTotal);

    // An optical or read-only filesystem gives nothing and leaves the figures as they were.
    const std::string table = m_root + "/mountinfo";
    for (const char* pszMount : {" ro - ext4 /dev/sda2 ro\n", " rw - iso9660 /dev/sr0 ro\n"})
    {
        std::ofstream(table) << "22 1 8:2 / / rw - ext4 /dev/sda1 rw\n"
                             << "30 22 8:2 / " << m_root << pszMount;
        zr::SetMountTableForTesting(table.c_str(), (m_root + "/sys").c_str());
        nFree = nTotal = 7;
        EXPECT_FALSE(m_main->GetSaveDriveSpace(&nFree, &nTotal)) << pszMount;
        EXPECT_EQ(nFree, 7u);
        EXPECT_EQ(nTotal, 7u);
    }
    zr::SetMountTableForTesting(nullptr, nullptr);
    m_main->m_strLocation = (m_root + "/missing").c_str();
    EXPECT_FALSE(m_main->GetSaveDriveSpace(&nFree, &nTotal));
}
