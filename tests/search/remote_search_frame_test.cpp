// The remote search frame over a logged-in connection to the recorder simulator: the first menu and view,
// the menus' requests and the replies that open their views, the busy flag, the rights of the account, the
// reopening of the last playback's view, the pickers' routing, and a frame that is gone getting nothing.
#include "test_support.h"
#include "picker_placement.h"

#include "RemoteSearchDlg.h"
#include "SearchCalendarViews.h"
#include "SearchDateTimeViews.h"
#include "SearchDayViews.h"
#include "SearchEventViews.h"
#include "SearchFrameRules.h"
#include "SearchInfoViews.h"
#include "SearchLogViews.h"
#include "SearchMenus.h"
#include "SearchPickers.h"

#include "AppMessages.h"
#include "DvrConnection.h"
#include "mediahost.h"
#include "recorder_sim.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <cstring>

using namespace std::chrono_literals;
using zrtest::PumpUntil;
using zrtest::StepWnd;

namespace zr
{
// Declared by hand here, so the signature has to match the platform's definition exactly or the
// test program fails to link.
void SetDialogTemplateFolder(const std::string& folder);
// The platform's message box seam (platform/src/wndinternal.h).
using MessageBoxHookFn = std::function<void(HWND hBox, const char* text, const char* caption, UINT type)>;
// The hooks given to this capture test locals by reference, so a test that installs one sets
// nullptr again before those locals go out of scope.
void SetMessageBoxHook(MessageBoxHookFn fn);
} // namespace zr

namespace
{

// Start of 14 March 2026 in seconds. The catalog's segment at kDay + 3600 to kDay + 7200 is
// therefore 01:00 to 02:00, and kDay + 86399 is the last second of the same day.
const uint32_t kDay = zrsim::CatalogDayStart(2026, 3, 14);

// The main window's part: its window takes the link's notices.
class NoticeWnd : public CWnd
{
public:
    // The lParam of each WM_SHOW_NOTICE in order of arrival, compared with MAKE_NOTICE() values.
    // The count matters too: a notice shown twice fails the test.
    std::vector<LPARAM> notices;

protected:
    // Records the notice and still passes the message on, so the window otherwise behaves like a
    // plain CWnd.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SHOW_NOTICE)
            notices.push_back(lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Hands out its own member window as the main window. Connect() gives the same window to the link,
// so notices from either side end up in one list.
class TestMain : public CMainDlgMedia
{
public:
    NoticeWnd wnd;
    CWnd* GetMainWindow() override { return &wnd; }
};

// A date and time view that records what its pickers deliver.
class RecordingDateTimeView : public CPlayDateTimeDlg
{
public:
    // The vector is kept by reference and must outlive every delivery: close an open picker before
    // the vector goes out of scope.
    explicit RecordingDateTimeView(std::vector<std::array<int, 4>>* pPicked) : picked(*pPicked) {}
    std::vector<std::array<int, 4>>& picked;
    // Both kinds of pick share one four-number layout. A list pick fills the last two places with
    // -1, which no time has, so {7, 26, -1, -1} cannot be mistaken for a time pick such as {9, 4,
    // 42, 6}.
    void OnListPicked(int nFieldId, int nIndex) override { picked.push_back({nFieldId, nIndex, -1, -1}); }
    void OnTimePicked(int nFieldId, int h, int m, int s) override { picked.push_back({nFieldId, h, m, s}); }
};

// A test adjusts config first, then calls Connect(), then OpenFrame(). Connect() may be left out:
// the frame then opens with INVALID_SOCKET, which is enough for the picker tests. TearDown() copes
// with whichever of these steps were reached.
class RemoteSearchFrameTest : public ::testing::Test
{
protected:
    zrsim::SimConfig config;
    std::unique_ptr<zrsim::RecorderSim> sim;
    TestMain main;
    // Owned by the fixture: created in Connect(), its window destroyed and the object deleted in
    // TearDown(). main.m_pConnection points to the same object and is cleared along with it.
    CDvrConnection* conn = nullptr;
    std::unique_ptr<CRemoteSearchDlg> frame;

    void SetUp() override
    {
        // The dialog templates are read from the "dialogs" folder below ZR_BIN_DIR. Without that
        // variable the fixture stops here and the test body does not run.
        const char* pszBin = std::getenv("ZR_BIN_DIR");
        ASSERT_NE(pszBin, nullptr);
        zr::SetDialogTemplateFolder(std::string(pszBin) + "/dialogs");
        // Port 0 lets the system pick a free port, so test runs do not collide. Connect() reads
        // the real number back from sim->port().
        config.port = 0;
        config.channels = 4;
        config.encodeVideo = false;
        // With the demo catalog off, the single segment added below is the whole catalog. The
        // tests that expect exactly one month record and one segment record depend on this.
        config.demoCatalog = false;
        zrsim::CatalogSegment s;
        s.start = kDay + 3600;
        s.end = kDay + 7200;
        s.channels = 0x3;
        config.catalog.Add(s);
        ASSERT_TRUE(main.wnd.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    }
    // Takes things down in the reverse of their use: the frame refers to the link, and the link
    // refers to the simulator and to the main window. This also runs after a failed SetUp() or a
    // test that stopped early, hence the null checks.
    void TearDown() override
    {
        if (frame)
            CloseFrame();
        if (conn)
        {
            conn->DestroyWindow();
            delete conn;
            main.m_pConnection = nullptr;
        }
        if (sim)
            sim->Stop();
        main.wnd.DestroyWindow();
        zr::SetDialogTemplateFolder("");
    }

    // Logs in with the account's rights (rows 2 search, 3 backup) on firmware major.minor.
    void Connect(int nMajor = 2, int nMinor = 0, bool bSearch = true, bool bBackup = true)
    {
        // The simulator gets the configuration in its constructor, so the version, the rights and
        // a test's own script entries must be in place before it is made.
        config.hello.productMajor = (uint8_t)nMajor;
        config.hello.productMinor = (uint8_t)nMinor;
        config.script.rights[RIGHT_ROW_SEARCH] = bSearch ? 1 : 0;
        config.script.rights[RIGHT_ROW_BACKUP] = bBackup ? 1 : 0;
        sim = std::make_unique<zrsim::RecorderSim>(config);
        ASSERT_TRUE(sim->Start()) << sim->error();
        conn = new CDvrConnection(&main.wnd, nullptr);
        strcpy(conn->m_szHost, "127.0.0.1");
        conn->m_nPort = sim->port();
        strcpy(conn->m_szUserID, "admin");
        strcpy(conn->m_szPassword, "1234");
        conn->StartConnect();
        // Events have to be pumped while waiting, since the test itself runs on the GUI thread.
        // The account index used below is read only once the login is through.
        ASSERT_TRUE(PumpUntil([&] { return conn->m_bHello == 1; }));
        main.m_pConnection = conn;
        // The rights as the recorder's rights record gives them.
        zr::CsLock lock(&conn->m_csRecords);
        // The table is indexed by right and then by account. Only the logged-in account's column
        // is written, under the lock that guards the link's records.
        conn->m_byRights[RIGHT_ROW_SEARCH][conn->m_nAccountIdx] = bSearch ? 1 : 0;
        conn->m_byRights[RIGHT_ROW_BACKUP][conn->m_nAccountIdx] = bBackup ? 1 : 0;
    }

    // Opens the frame the way the main window does, without its modal loop.
    void OpenFrame()
    {
        frame = std::make_unique<CRemoteSearchDlg>(&main, conn ? SOCKET(conn->m_hSocket) : INVALID_SOCKET, 255);
        // The link learns of the frame before the frame's window is created, and CloseFrame()
        // withdraws it after the window is destroyed.
        if (conn)
            conn->SetSearchDlg(frame.get());
        // Create() returns at once where DoModal() would block, so the test drives the frame
        // itself. An ended frame is recognised by m_nEndResult leaving -1, not by a returning
        // loop.
        ASSERT_TRUE(frame->Create(IDD_REMOTE_SEARCH, nullptr));
    }
    void CloseFrame()
    {
        frame->DestroyWindow();
        // Destroying the window already detaches the frame from the link. Clearing the pointer
        // again here guarantees that the link holds none when the object is freed on the next
        // line.
        if (conn)
            conn->SetSearchDlg(nullptr);
        frame.reset();
    }
    int Requests(WORD command) { return (int)sim->RequestsOf(command).size(); }

    // A date and time view of the frame that records what its pickers deliver into *pPicked.
    RecordingDateTimeView* AddRecordingView(std::vector<std::array<int, 4>>* pPicked)
    {
        auto* pView = new RecordingDateTimeView(pPicked);
        // With nullptr no view is spared. This has to come before the new view goes into the
        // frame's pointer, or the close would take the new view as well.
        frame->CloseViewsExcept(nullptr);
        frame->m_pPlayDateTimeView = pView;
        EXPECT_TRUE(pView->Create(frame.get()));
        return pView;
    }
    RecordingDateTimeView* OpenRecordingView(std::vector<std::array<int, 4>>* pPicked)
    {
        OpenFrame();
        return AddRecordingView(pPicked);
    }

    // The time picker of field 9 of pView: three sliders from 04:05:06, the minute's dragged to 42.
    void OpenDraggedTimePicker(CWnd* pView)
    {
        // The drag turns 04:05:06 into 04:42:06, so a delivery reads {9, 4, 42, 6}. Hour and
        // second keep their opening values, which shows that untouched sliders are handed over
        // too.
        TimePickerRequest time{};
        time.m_nRows = 3;
        time.m_nHour = 4;
        time.m_nMinute = 5;
        time.m_nSecond = 6;
        time.m_nWidth = 360;
        frame->OpenTimePicker(pView, 9, &time);
        // A fatal assertion returns only from this helper. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that they stop as well and do not go on with a null picker.
        ASSERT_NE(frame->m_pTimePicker, nullptr);
        // Setting the position moves the slider; the message then tells the picker about it, as a
        // drag by the user would.
        frame->m_pTimePicker->m_slider[1].SetPos(42);
        frame->m_pTimePicker->SendMessage(WM_SLIDER_DRAG, 511, 42);
    }
};

} // namespace

TEST_F(RemoteSearchFrameTest, OpensOnTheSearchMenuWithTheDateTimeViewAndEveryChannel)
{
    Connect();
    OpenFrame();
    ASSERT_NE(frame->m_pSearchMenu, nullptr);
    EXPECT_EQ(frame->m_btnSearch.m_nState, SKIN_SELECTED);
    EXPECT_EQ(frame->m_btnBackup.m_nState, SKIN_NORMAL);
    EXPECT_NE(frame->m_pPlayDateTimeView, nullptr);
    EXPECT_EQ(frame->m_pSearchMenu->m_btnEntry[CRemoteSearchMenu::ENTRY_DATE_TIME].m_nState, SKIN_SELECTED);
    // Four channels give the four lowest bits: (1 << 4) - 1 = 0xF.
    EXPECT_EQ(frame->m_dwChannelMask, 0xFu);
    EXPECT_EQ(frame->GetReplyWindow(), frame->GetSafeHwnd());
    EXPECT_FALSE(frame->IsBusy());
    // The view sits in the view area.
    CRect rc;
    // GetWindowRect() answers in screen coordinates, so the rectangle is converted to the frame's
    // client area before it is compared.
    frame->m_pPlayDateTimeView->GetWindowRect(&rc);
    frame->ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(197, 83, 600, 500));
}

TEST_F(RemoteSearchFrameTest, CalendarSendsTheMonthRequestAndItsReplyOpensTheCalendarWhileBusyBlocksTheMenus)
{
    Connect();
    OpenFrame();
    frame->m_pSearchMenu->Choose(CRemoteSearchMenu::ENTRY_CALENDAR);
    EXPECT_TRUE(frame->IsBusy());
    // The test counts on the reply being handled only in the PumpUntil() further down. The presses
    // in between must therefore find the frame still busy.
    ASSERT_TRUE(sim->WaitForRequest(PLAY_INFO_MONTH_REQ, 5s));
    // While the request waits, the menu buttons and the entries do nothing.
    frame->OnBackupButton();
    frame->m_pSearchMenu->Choose(CRemoteSearchMenu::ENTRY_CHANNEL);
    EXPECT_EQ(frame->m_pBackupMenu, nullptr);
    EXPECT_EQ(frame->m_pPlayChannelView, nullptr);

    ASSERT_TRUE(PumpUntil([&] { return frame->m_pPlayCalendarView != nullptr; }));
    EXPECT_FALSE(frame->IsBusy());
    EXPECT_EQ(frame->m_nMonthRecs, 1u);
    EXPECT_EQ(LoadBE32(frame->m_pMonthRecs[0].m_byYear), 2026u);
    EXPECT_EQ(frame->m_pPlayDateTimeView, nullptr) << "one view at a time";

    // The calendar asks for a day: its reply opens that day's view over the day's segments.
    CPlayCalendarDlg* pCalendar = frame->m_pPlayCalendarView;
    // The views count months and days from 0, while the request below counts from 1: 14 March is
    // month 2, day 13 here and month 3, day 14 in the request.
    pCalendar->m_nYear = 2026;
    pCalendar->m_nMonth = 2;
    pCalendar->m_nDay = 13;
    DayRequest day{};
    // Numbers wider than a byte travel in big-endian order, so they go through StoreBE32() and
    // LoadBE32() and are never assigned directly.
    StoreBE32(day.m_byYear, 2026);
    day.m_byMonth = 3;
    day.m_byDay = 14;
    // The request is sent by the test and not by a menu entry, so the test raises the busy flag
    // itself. The check after the reply then proves that the reply's handler lowers it.
    frame->SetBusy(TRUE);
    frame->SendRequest(PLAY_INFO_DAY_REQ, &day, sizeof day);
    ASSERT_TRUE(PumpUntil([&] { return frame->m_pPlayDayView != nullptr; }));
    EXPECT_FALSE(frame->IsBusy());
    EXPECT_EQ(frame->m_pPlayDayView->m_nYear, 2026);
    EXPECT_EQ(frame->m_pPlayDayView->m_nMonth, 2);
    EXPECT_EQ(frame->m_pPlayDayView->m_nDay, 13);
    EXPECT_EQ(frame->m_nSegRecs, 1u);
    EXPECT_EQ(frame->m_pPlayCalendarView, nullptr);

    // The channel entry now reacts.
    frame->m_pSearchMenu->Choose(CRemoteSearchMenu::ENTRY_CHANNEL);
    EXPECT_NE(frame->m_pPlayChannelView, nullptr);
}

TEST_F(RemoteSearchFrameTest, BackupMenuOpensItsDateTimeViewAndItsCalendarFromTheTransferMonthReply)
{
    Connect();
    OpenFrame();
    frame->OnBackupButton();
    ASSERT_NE(frame->m_pBackupMenu, nullptr);
    EXPECT_EQ(frame->m_pSearchMenu, nullptr) << "one menu at a time";
    EXPECT_EQ(frame->m_btnBackup.m_nState, SKIN_SELECTED);
    EXPECT_EQ(frame->m_btnSearch.m_nState, SKIN_NORMAL);
    EXPECT_NE(frame->m_pBackupDateTimeView, nullptr);
    EXPECT_EQ(frame->m_pPlayDateTimeView, nullptr);

    frame->m_pBackupMenu->Choose(CRemoteBackupMenu::ENTRY_CALENDAR);
    EXPECT_TRUE(frame->IsBusy());
    ASSERT_TRUE(PumpUntil([&] { return frame->m_pBackupCalendarView != nullptr; }));
    // The backup calendar fetches its months with the transfer request, not with
    // PLAY_INFO_MONTH_REQ as the search calendar does.
    EXPECT_EQ(Requests(TRANS_INFO_MONTH_REQ), 1);
    EXPECT_FALSE(frame->IsBusy());

    // Event: the event search view comes up and frees the frame itself.
    frame->m_pBackupMenu->Choose(CRemoteBackupMenu::ENTRY_EVENT);
    EXPECT_NE(frame->m_pEventSearchView, nullptr);
    // Opening this view needs no reply from the recorder, so the flag is already down when
    // Choose() returns, without any pumping.
    EXPECT_FALSE(frame->IsBusy());
    // Its event reply opens the backup event list.
    SegmentRecord span{};
    // Asks for sixteen channels and the six lowest kind bits over the whole of kDay. The end is
    // the day's last second: 86400 - 1 = 86399.
    StoreBE32(span.m_byChannelMask, 0xFFFF);
    span.m_byKinds[0] = 0x3F;
    StoreBE32(span.m_byStart, kDay);
    StoreBE32(span.m_byEnd, kDay + 86399);
    frame->SetBusy(TRUE);
    frame->SendRequest(INTERVAL_INFO_REQ, &span, sizeof span);
    ASSERT_TRUE(PumpUntil([&] { return frame->m_pBackupEventListView != nullptr; }));
    EXPECT_FALSE(frame->IsBusy());
}

TEST_F(RemoteSearchFrameTest, RefusedLogRequestShowsItsNoticeAndClosesTheFrame)
{
    // Must be set before Connect(), which hands the configuration to the simulator.
    config.script.refuse[LOG_INFO_REQ] = 1;
    Connect();
    OpenFrame();
    frame->OnLogButton();
    ASSERT_NE(frame->m_pLogMenu, nullptr);
    EXPECT_EQ(frame->m_nLogView, 0);
    ASSERT_TRUE(sim->WaitForRequest(LOG_INFO_REQ, 5s));
    EXPECT_TRUE(frame->IsBusy());
    ASSERT_TRUE(PumpUntil([&] { return frame->m_nEndResult != -1; }));
    EXPECT_EQ(frame->m_nEndResult, IDOK);
    // The notice may arrive after the frame has ended, so it gets a wait of its own. The wait also
    // stops if the main window is gone, as nothing could arrive then.
    EXPECT_TRUE(PumpUntil([&] { return !main.wnd.GetSafeHwnd() || !main.wnd.notices.empty(); }));
    ASSERT_EQ(main.wnd.notices.size(), 1u);
    EXPECT_EQ(main.wnd.notices[0], MAKE_NOTICE(NOTICE_NACK, 0));
}

TEST_F(RemoteSearchFrameTest, InfoMenuShowsTheSystemInformationAndAsksForTheStatus)
{
    Connect();
    OpenFrame();
    frame->OnInfoButton();
    ASSERT_NE(frame->m_pInfoMenu, nullptr);
    EXPECT_NE(frame->m_pSystemInfoView, nullptr);
    frame->m_pInfoMenu->Choose(CRemoteInfoMenu::ENTRY_STATUS);
    ASSERT_TRUE(sim->WaitForRequest(STATUS_INFO_REQ, 5s));
    // The status reply opens its view.
    frame->SendMessage(WM_SEARCH_STATUS_INFO, 0, 0);
    EXPECT_NE(frame->m_pStatusInfoView, nullptr);
    EXPECT_EQ(frame->m_pSystemInfoView, nullptr);
}

TEST_F(RemoteSearchFrameTest, AFrameThatIsGoneGetsNoReplyAndHandsItsChannelsToThePlayback)
{
    Connect();
    OpenFrame();
    frame->m_dwChannelMask = 0x5;
    // Only the window goes. The frame object stays alive until the reset at the end, so its
    // members can still be inspected.
    frame->DestroyWindow();
    EXPECT_EQ(conn->m_pSearchDlg, nullptr) << "the frame detaches itself before its lists go";
    EXPECT_EQ(conn->m_dwPlayChannelMask, 0x5u);
    EXPECT_EQ(frame->GetReplyWindow(), nullptr);

    conn->SendRequest(PLAY_INFO_MONTH_REQ);
    ASSERT_TRUE(sim->WaitForRequest(PLAY_INFO_MONTH_REQ, 5s));
    // A later request is answered too, so the month reply has been read (and dropped) before it.
    conn->SendRequest(STATUS_INFO_REQ);
    ASSERT_TRUE(sim->WaitForRequest(STATUS_INFO_REQ, 5s));
    // The predicate never holds, so this simply pumps events for 200 ms and gives a wrongly
    // delivered reply time to show up.
    zrtest::PumpUntil([] { return false; }, 200ms);
    std::vector<MonthRecord> months;
    EXPECT_FALSE(frame->TakePendingMonths(months));
    EXPECT_EQ(frame->m_nReplyLen, 0u);
    // The window is already destroyed, so the object is freed directly. TearDown() then finds no
    // frame and skips CloseFrame().
    frame.reset();
}

TEST_F(RemoteSearchFrameTest, BackupOnlyAccountGetsTheBackupMenuAndNoOtherMenu)
{
    Connect(2, 0, false, true);
    OpenFrame();
    EXPECT_NE(frame->m_pBackupMenu, nullptr);
    EXPECT_EQ(frame->m_btnSearch.m_nState, SKIN_DISABLED);
    EXPECT_EQ(frame->m_btnLog.m_nState, SKIN_DISABLED);
    EXPECT_EQ(frame->m_btnInfo.m_nState, SKIN_DISABLED);
    EXPECT_EQ(frame->m_btnBackup.m_nState, SKIN_SELECTED);
    EXPECT_EQ(frame->m_nEndResult, -1);
}

TEST_F(RemoteSearchFrameTest, BackupOnlyAccountWithARunningDownloadClosesAtOnce)
{
    Connect(1, 1, false, true);
    // Set before the frame opens, because the first menu is chosen while the window is being
    // created. From 1.1 on a running download takes Backup away, and this account has no other
    // menu to fall back on.
    conn->m_bTransOn = 1;
    OpenFrame();
    EXPECT_EQ(frame->m_pBackupMenu, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return frame->m_nEndResult != -1; }));
    conn->m_bTransOn = 0;
}

TEST_F(RemoteSearchFrameTest, SearchOnlyAccountKeepsItsMenuWhenBackupIsPressed)
{
    Connect(2, 0, true, false);
    OpenFrame();
    EXPECT_EQ(frame->m_btnBackup.m_nState, SKIN_DISABLED);
    frame->OnLogButton();
    ASSERT_TRUE(PumpUntil([&] { return frame->m_pLogMenu != nullptr; }));
    // The command goes straight to the frame, since a disabled button would not send one. The
    // frame itself has to turn it down.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(431, BN_CLICKED), 0);
    EXPECT_EQ(frame->m_pBackupMenu, nullptr);
    // The rights change to backup only: Search, Log and Info go and the Backup menu opens.
    {
        zr::CsLock lock(&conn->m_csRecords);
        conn->m_byRights[RIGHT_ROW_SEARCH][conn->m_nAccountIdx] = 0;
        conn->m_byRights[RIGHT_ROW_BACKUP][conn->m_nAccountIdx] = 1;
    }
    // The log request made by OnLogButton() leaves the frame busy. The flag is cleared so that the
    // rights change is tested on a free frame.
    frame->SetBusy(FALSE);
    frame->SendMessage(WM_RIGHTS_CHANGED, 1, 0);
    EXPECT_NE(frame->m_pBackupMenu, nullptr);
    EXPECT_EQ(frame->m_pLogMenu, nullptr);
    EXPECT_EQ(frame->m_btnSearch.m_nState, SKIN_DISABLED);
    EXPECT_EQ(frame->m_btnBackup.m_nState, SKIN_SELECTED);
    // And back to both: every button comes back, the open menu's selected.
    frame->SendMessage(WM_RIGHTS_CHANGED, 0, 0);
    // The rights table still says backup only at this point. The buttons come back on the strength
    // of the message, whose wParam is 0 here and was 1 above.
    EXPECT_EQ(frame->m_btnSearch.m_nState, SKIN_NORMAL);
    EXPECT_EQ(frame->m_btnBackup.m_nState, SKIN_SELECTED);
}

TEST_F(RemoteSearchFrameTest, APlaybackFromTheDayViewReopensThatDayWithoutARequest)
{
    Connect();
    // The record must be complete before OpenFrame(), because the frame reads it as it opens.
    PlayResume& resume = conn->m_playResume;
    resume.m_bValid = 1;
    resume.m_nSourceView = 2;
    // 3700 seconds into the day is 01:01:40, inside the catalog's segment. The reopened view must
    // turn this time back into 2026, month 2, day 13, counted from 0.
    resume.m_tStart = kDay + 3700;
    resume.m_dwChannelMask = 0x2;
    resume.m_pResumeMonths = new MonthRecord[1]{};
    StoreBE32(resume.m_pResumeMonths[0].m_byYear, 2026);
    resume.m_nResumeMonths = 1;
    resume.m_pResumeEvents = new SegmentRecord[2]{};
    resume.m_nResumeEvents = 2;
    OpenFrame();
    ASSERT_NE(frame->m_pPlayDayView, nullptr);
    EXPECT_EQ(frame->m_pPlayDayView->m_nYear, 2026);
    EXPECT_EQ(frame->m_pPlayDayView->m_nMonth, 2);
    EXPECT_EQ(frame->m_pPlayDayView->m_nDay, 13);
    EXPECT_EQ(frame->m_nMonthRecs, 1u);
    EXPECT_EQ(frame->m_nSegRecs, 2u);
    // The mask comes from the playback record, not from the 0xF that four channels would give.
    EXPECT_EQ(frame->m_dwChannelMask, 0x2u);
    EXPECT_FALSE(frame->IsBusy());
    EXPECT_EQ(frame->m_pSearchMenu->m_btnEntry[CRemoteSearchMenu::ENTRY_CALENDAR].m_nState, SKIN_SELECTED);
    // Gives a stray request time to reach the simulator; counting straight away could pass too
    // early.
    zrtest::PumpUntil([] { return false; }, 100ms);
    EXPECT_EQ(Requests(PLAY_INFO_MONTH_REQ), 0);
}

TEST_F(RemoteSearchFrameTest, APlaybackFromALogViewReopensTheLogMenu)
{
    Connect();
    conn->m_playResume.m_bValid = 1;
    conn->m_playResume.m_bFromLog = 1;
    conn->m_playResume.m_byFill = 1; // the event log
    OpenFrame();
    ASSERT_NE(frame->m_pLogMenu, nullptr);
    EXPECT_NE(frame->m_pLogEventView, nullptr);
    EXPECT_EQ(frame->m_nLogView, 5);
    EXPECT_EQ(Requests(LOG_INFO_REQ), 0);
}

TEST_F(RemoteSearchFrameTest, PickersDeliverToTheViewThatOpenedThemAndToNobodyOnceItIsGone)
{
    std::vector<std::array<int, 4>> picked;
    RecordingDateTimeView* pView = OpenRecordingView(&picked);

    // 38 years in four columns, 210 wide: ten rows under the click point.
    ListPickerRequest list{};
    list.m_nCount = 38;
    for (int i = 0; i < 38; ++i)
        std::snprintf(list.m_szItems[i], sizeof list.m_szItems[i], "%04d", 2000 + i);
    list.m_rcField = {300, 200, 380, 216};
    list.m_ptClick = {40, 8};
    list.m_nWidth = 210;
    // Called with 5, the picker shows choice 2 grey and choice 26 selectable, which the two cell
    // presses below depend on.
    frame->OpenListPicker(pView, 7, &list, 5, TRUE);
    ASSERT_NE(frame->m_pListPicker, nullptr);
    CRect rc;
    frame->m_pListPicker->GetWindowRect(&rc);
    // The picker is centred on the click and starts one pixel below it. The click is at x = 300 +
    // 40 = 340 and y = 200 + 8 = 208, so left is 340 - 105 + 1 = 236 and top is 209. Ten rows of
    // 21 plus 10 give the height of 220.
    EXPECT_EQ(rc, CRect(300 + 40 - 105 + 1, 209, 300 + 40 - 105 + 1 + 210, 209 + 220));
    // A grey choice does nothing; a selectable one is delivered once and closes the picker.
    frame->m_pListPicker->OnCell(2);
    EXPECT_NE(frame->m_pListPicker, nullptr);
    frame->m_pListPicker->OnCell(26);
    EXPECT_EQ(frame->m_pListPicker, nullptr);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0][0], 7);
    EXPECT_EQ(picked[0][1], 26);

    // The time picker hands over what it shows whenever it closes, here by the frame.
    ASSERT_NO_FATAL_FAILURE(OpenDraggedTimePicker(pView));
    frame->ClosePickers();
    EXPECT_EQ(frame->m_pTimePicker, nullptr);
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[1], (std::array<int, 4>{9, 4, 42, 6}));

    // A picker whose view went delivers to nobody.
    ASSERT_NO_FATAL_FAILURE(OpenDraggedTimePicker(pView));
    // The view goes while its picker is still open. The frame has to forget the view, or closing
    // the picker below would call into a destroyed one.
    pView->DestroyWindow();
    EXPECT_EQ(frame->m_pPlayDateTimeView, nullptr);
    // Drops the two earlier picks so that the check below sees only what the last close delivers.
    picked.clear();
    frame->ClosePickers();
    EXPECT_EQ(frame->m_pTimePicker, nullptr);
    EXPECT_TRUE(picked.empty());
}

// The frame ends (the link's close) while a box runs over it, so that its loop, and the destruction of its
// window, waits for the box: its picker leaves the screen at once and closes with the frame's window, the
// time picker handing over what it shows, the list picker, closed without a choice, handing over nothing.
TEST_F(RemoteSearchFrameTest, APickerOfAFrameEndedUnderABoxLeavesWithItAndDeliversAsItCloses)
{
    for (const bool bTimePicker : {true, false})
    {
        SCOPED_TRACE(bTimePicker ? "the time picker" : "the list picker");
        std::vector<std::array<int, 4>> picked;
        // Built without OpenFrame(), because DoModal() creates the window itself and this test
        // needs the real modal loop.
        frame = std::make_unique<CRemoteSearchDlg>(&main, INVALID_SOCKET, 255);
        StepWnd steps;
        ASSERT_TRUE(steps.CreateEx(0, nullptr, "steps", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
        HWND hPicker = nullptr;
        // Both start with values that fail the checks, so the test cannot pass if the step that
        // sets them never runs.
        bool bShownAfterEnd = true;
        size_t nPickedAtEnd = 99;
        steps.step = [&]
        {
            // By the time this runs, DoModal() has created the frame's window, which the view
            // needs as its parent.
            RecordingDateTimeView* pView = AddRecordingView(&picked);
            if (bTimePicker)
            {
                ASSERT_NO_FATAL_FAILURE(OpenDraggedTimePicker(pView));
                hPicker = frame->m_pTimePicker->m_hWnd;
            }
            else
            {
                ListPickerRequest list{};
                list.m_nCount = 12;
                list.m_nWidth = 120;
                frame->OpenListPicker(pView, 1, &list, 0, FALSE);
                ASSERT_NE(frame->m_pListPicker, nullptr);
                hPicker = frame->m_pListPicker->m_hWnd;
            }
            zr::SetMessageBoxHook(
                [&](HWND hBox, const char*, const char*, UINT)
                {
                    steps.step = [&, hBox]
                    {
                        // Runs inside the box's loop. EndDialog() only marks the frame as ended;
                        // its own loop cannot return until the box does. So the picker must
                        // already be hidden here, with nothing delivered yet.
                        frame->EndDialog(IDCANCEL);
                        bShownAfterEnd = IsWindowVisible(hPicker) != FALSE;
                        nPickedAtEnd = picked.size();
                        ::PostMessage(hBox, WM_COMMAND, IDOK, 0);
                    };
                    // Posted and not called directly, so that the step runs once the box's loop is
                    // handling messages.
                    steps.PostMessage(StepWnd::WM_STEP);
                });
            MessageBox(frame->m_hWnd, "over the frame", "box", MB_OK);
            zr::SetMessageBoxHook(nullptr);
        };
        // Queued before DoModal(), which blocks. The modal loop picks the message up and runs the
        // step.
        steps.PostMessage(StepWnd::WM_STEP);
        EXPECT_EQ(frame->DoModal(), IDCANCEL);
        EXPECT_FALSE(bShownAfterEnd) << "the picker stays on the screen after its frame has ended";
        EXPECT_EQ(nPickedAtEnd, 0u);
        EXPECT_FALSE(IsWindow(hPicker));
        if (bTimePicker)
            EXPECT_EQ(picked, (std::vector<std::array<int, 4>>{{9, 4, 42, 6}}));
        else
            EXPECT_TRUE(picked.empty());
        steps.DestroyWindow();
        frame.reset();
    }
}

TEST_F(RemoteSearchFrameTest, APickerThatWouldRunOffTheScreenOpensMovedOntoItWhole)
{
    std::vector<std::array<int, 4>> picked;
    RecordingDateTimeView* pView = OpenRecordingView(&picked);
    // The picks made as the helper closes its pickers land in the local vector and are not
    // examined; only the placement counts here.
    pickertest::ExpectPickersWholeOnASmallScreen(pickertest::OpenersOf(*frame, pView));
}

TEST(RemoteSearchRules, WhoMayOpenTheFrame)
{
    struct Case
    {
        const char* what;
        int major, minor;
        BYTE account;
        bool search, backup, trans, dbBusy, frameOpen;
        RemoteSearchOpening expect;
        bool section;
    };
    // On major version 0 the account decides: 0 and 2 get in without any right, 1 is refused
    // despite both. Version 1.0 demands the search right, and a busy setup stops the opening
    // silently. From 1.1 on either right is enough, but a backup-only account gets nothing while a
    // download runs.
    const Case cases[] = {
        {"level 0", 0, 5, 0, false, false, false, true, false, SEARCH_OPEN_FRAME, false},
        {"level 2", 0, 5, 2, false, false, false, false, false, SEARCH_OPEN_FRAME, false},
        {"level 1", 0, 5, 1, true, true, false, false, false, SEARCH_OPEN_NO_RIGHT, false},
        {"1.0 search", 1, 0, 3, true, false, false, false, false, SEARCH_OPEN_FRAME, false},
        {"1.0 backup only", 1, 0, 0, false, true, false, false, false, SEARCH_OPEN_NO_RIGHT, false},
        {"1.0 setup busy", 1, 0, 0, true, true, false, true, false, SEARCH_OPEN_NOTHING, false},
        {"1.1 backup only", 1, 1, 0, false, true, false, false, false, SEARCH_OPEN_FRAME, true},
        {"1.1 backup only downloading", 1, 1, 0, false, true, true, false, false, SEARCH_OPEN_NOTHING, false},
        {"2.0 search downloading", 2, 0, 0, true, false, true, false, false, SEARCH_OPEN_FRAME, true},
        {"2.0 none", 2, 0, 0, false, false, false, false, false, SEARCH_OPEN_NO_RIGHT, false},
        {"2.0 frame open", 2, 0, 0, true, true, false, false, true, SEARCH_OPEN_NOTHING, false},
    };
    for (const Case& c : cases)
    {
        SearchAccess a;
        a.bConnection = a.bLoggedIn = true;
        a.nMajor = c.major;
        a.nMinor = c.minor;
        a.byAccount = c.account;
        a.bSearchRight = c.search;
        a.bBackupRight = c.backup;
        a.bTransOn = c.trans;
        a.bDbBusy = c.dbBusy;
        // Preset to the opposite of the expected value, so a case passes only if the function
        // really writes its output.
        bool bSection = !c.section;
        EXPECT_EQ(DecideRemoteSearchOpening(a, c.frameOpen, &bSection), c.expect) << c.what;
        EXPECT_EQ(bSection, c.section) << c.what;
    }
    SearchAccess loggedOut;
    loggedOut.bConnection = true;
    EXPECT_EQ(DecideRemoteSearchOpening(loggedOut, false, nullptr), SEARCH_OPEN_NOTHING);
    EXPECT_EQ(DecideRemoteSearchOpening(SearchAccess{}, false, nullptr), SEARCH_OPEN_NOTHING);
}

TEST(RemoteSearchRules, FirstMenuAndChannelMasks)
{
    // Zeroed, so m_bValid is 0 and the first plans are made as if no playback had come before.
    PlayResume resume{};
    SearchAccess a;
    a.bConnection = a.bLoggedIn = true;
    a.nMajor = 1;
    a.nMinor = 0;
    a.bTransOn = true;
    // Below 1.1 a running download only withdraws Backup.
    FirstMenuPlan plan = PlanFirstMenu(a, false, resume);
    EXPECT_EQ(plan.nMenu, SEARCH_MENU_SEARCH);
    EXPECT_TRUE(plan.bDisabled[SEARCH_MENU_BACKUP]);
    // The open-directly mode opens Backup unless a download runs.
    a.nMinor = 1;
    a.bSearchRight = a.bBackupRight = true;
    EXPECT_EQ(PlanFirstMenu(a, true, resume).nMenu, SEARCH_MENU_NONE);
    a.bTransOn = false;
    EXPECT_EQ(PlanFirstMenu(a, true, resume).nMenu, SEARCH_MENU_BACKUP);
    resume.m_bValid = 1;
    resume.m_bFromLog = 1;
    EXPECT_EQ(PlanFirstMenu(a, false, resume).nMenu, SEARCH_MENU_LOG);

    // The mask has one bit per channel and stops at sixteen: 200 channels give the same 0xFFFF as
    // 16.
    EXPECT_EQ(AllChannelsMask(4), 0xFu);
    EXPECT_EQ(AllChannelsMask(16), 0xFFFFu);
    EXPECT_EQ(AllChannelsMask(200), 0xFFFFu);
    EXPECT_EQ(AllChannelsMask(0), 0u);
    resume.m_dwChannelMask = 0x30;
    // A valid playback record's mask is taken as it stands, here bits 4 and 5. Without one, all
    // eight channels are chosen: 0xFF.
    EXPECT_EQ(StartChannelMask(resume, 8), 0x30u);
    resume.m_bValid = 0;
    EXPECT_EQ(StartChannelMask(resume, 8), 0xFFu);
}

TEST(RemoteSearchRules, KeysThatNeverCloseAWindowOfTheFrame)
{
    MSG msg{};
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_RETURN;
    // TRUE means the key is swallowed. In a standard dialog Enter and Escape would otherwise
    // become IDOK and IDCANCEL and close the window.
    EXPECT_TRUE(FilterDialogKeys(&msg));
    msg.wParam = VK_ESCAPE;
    EXPECT_TRUE(FilterDialogKeys(&msg));
    msg.wParam = 'A';
    EXPECT_FALSE(FilterDialogKeys(&msg));
    // Alt+F4 arrives as WM_SYSKEYDOWN and not as WM_KEYDOWN, so the filter has to look at both
    // messages.
    msg.message = WM_SYSKEYDOWN;
    msg.wParam = VK_F4;
    EXPECT_TRUE(FilterDialogKeys(&msg));
}

TEST(RemoteSearchRules, PickerGeometry)
{
    PickerSkin skin;
    InitListPickerSkin(38, 210, TRUE, &skin);
    // 38 choices in four columns need ten rows, and ten rows of 21 make 210. The extra 10 gives
    // the window height of 220 that the picker test expects.
    EXPECT_EQ(skin.nHeight + 10, 220);
    EXPECT_EQ(skin.nCells, 38);
    // Column 1 of row 2 (choice 9): c = 49, left 55, right 104.
    EXPECT_EQ(skin.rcCell[9][0].left, 55);
    EXPECT_EQ(skin.rcCell[9][2].right, 104);
    // Choice 9 is 2 * 4 + 1, so it lies in row 2, and its top is 5 + 2 * 21 = 47.
    EXPECT_EQ(skin.rcCell[9][0].top, 47);
    InitListPickerSkin(3, 100, FALSE, &skin);
    // A single column has one row per choice: 3 * 21 = 63.
    EXPECT_EQ(skin.nHeight, 63);
    EXPECT_EQ(skin.rcCell[2][1].left, 10);
    EXPECT_EQ(skin.rcCell[2][1].right, 89);
    InitTimePickerSkin(2, 360, &skin);
    EXPECT_EQ(skin.nHeight, 42);
    EXPECT_EQ(skin.rcTimeCell[1][4].left, 78);
    // The slider's cell ends 11 pixels short of the width, 360 - 11 = 349, just as the
    // single-column list ends at 100 - 11 = 89.
    EXPECT_EQ(skin.rcTimeCell[1][4].right, 349);
}
