// The local search frame without a recorder: the Search tab opens on the view of the remembered play (the
// date/time view when none), the sub toolbar and removable-media modes, the Log tab reading the client event
// log and forgetting the remembered play, the pickers' routing, and a play request over file sets made by a
// download from the recorder simulator: the player starts in the main window in normal play, the request
// survives the view that made it, and a request that finds nothing gives the notice and no player.
#include "LocalPickers.h"
#include "LocalSearchDlg.h"
#include "LocalSearchMenus.h"
#include "LocalViews.h"

#include "player_test_util.h"
#include "texts_drawn.h"

#include "../search/picker_placement.h"
#include "afxmodule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace localtest;
using namespace std::chrono_literals;

namespace zr
{
void SetDialogTemplateFolder(const std::string& folder);
} // namespace zr

namespace
{

constexpr int kFps = 5;
const uint32_t T0 = zrsim::CatalogDayStart(2026, 5, 2) + 9 * 3600;

// One download for every case: 20 s on two channels.
const DownloadedSets& Sets()
{
    static const DownloadedSets sets(kFps, {Seg(T0, T0 + 19, 0x3, 0x01)}, {{T0, T0 + 19, "yard"}});
    return sets;
}

// The main window of the frame: the player's side (PlayerMain), the remembered play, the notices.
class FrameMain : public PlayerMain, public CLocalSearchOwner
{
public:
    LocalPlayResume resume{};
    std::vector<LPARAM> notices;
    int stops = 0;

    ~FrameMain() override { ClearLocalPlayResume(resume); }
    LocalPlayResume* GetLocalPlayResume() override { return &resume; }
    void ForgetLocalPlayResume() override { ClearLocalPlayResume(resume); }
    CLocalPlayerOwner* GetLocalPlayerOwner() override { return this; }
    void StopLocalPlayer(BOOL bKeepToolbar) override
    {
        ++stops;
        if (CLocalPlayer* p = m_pLocalPlayer)
        {
            p->DestroyWindow();
            p->StopPlayback(bKeepToolbar);
            m_pLocalPlayer = nullptr;
            delete p;
            m_pVideoWnd->FreePlayList();
        }
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SHOW_NOTICE)
        {
            notices.push_back(lParam);
            return 0;
        }
        return PlayerMain::WindowProc(message, wParam, lParam);
    }
};

// A date and time view that records what its pickers deliver.
class RecordingDateTimeView : public CLocalDateTimeDlg
{
public:
    std::vector<std::array<int, 4>> picked;
    void OnListPicked(int nFieldId, int nIndex) override { picked.push_back({nFieldId, nIndex, -1, -1}); }
    void OnTimePicked(int nFieldId, int h, int m, int s) override { picked.push_back({nFieldId, h, m, s}); }
};

// A view whose request is wiped when the view goes, as a view's own members are.
class RequestingView : public CLocalFileListDlg
{
public:
    LocalPlayRequest request{};
    ~RequestingView() override { std::memset(&request, 0xEE, sizeof request); }
};

class LocalSearchFrameTest : public ::testing::Test
{
protected:
    FrameMain main;
    CVideoViewDlg* video = nullptr;
    std::unique_ptr<CLocalSearchDlg> frame;

    void SetUp() override
    {
        const char* pszBin = std::getenv("ZR_BIN_DIR");
        ASSERT_NE(pszBin, nullptr);
        zr::SetDialogTemplateFolder(std::string(pszBin) + "/dialogs");
        ASSERT_TRUE(main.CreateHidden());
        LoadCodecModules(&main);
        video = new CVideoViewDlg(&main);
        main.m_pVideoWnd = video;
        main.m_strLocation = Sets().root.root().c_str();
        main.m_bDownloadDirOk = 1;
    }
    void TearDown() override
    {
        if (frame)
            CloseFrame();
        main.StopLocalPlayer(FALSE);
        main.m_pVideoWnd = nullptr;
        video->FreePlayList();
        delete video;
        FreeCodecModules(&main);
        main.DestroyWindow();
        zr::SetDialogTemplateFolder("");
    }
    // Opens the frame the way the main window does, without its modal loop.
    void OpenFrame(BYTE bSubToolbarMode = 0)
    {
        frame = std::make_unique<CLocalSearchDlg>(&main, 255, &main);
        frame->m_bSubToolbarMode = bSubToolbarMode;
        ASSERT_TRUE(frame->Create(IDD_LOCAL_SEARCH, nullptr));
    }
    void CloseFrame()
    {
        frame->DestroyWindow();
        frame.reset();
    }
    // The frame with a date and time view that records what its pickers deliver.
    RecordingDateTimeView* OpenRecordingView()
    {
        OpenFrame();
        frame->m_pDateTimeView->DestroyWindow();
        auto* pView = new RecordingDateTimeView;
        frame->m_pDateTimeView = pView;
        EXPECT_TRUE(pView->Create(frame.get()));
        return pView;
    }
    void Remember(BYTE nSource, DWORD nValue = 0)
    {
        ClearLocalPlayResume(main.resume);
        main.resume.m_bValid = 1;
        main.resume.m_nSourceView = nSource;
        main.resume.m_nValue = nValue;
    }
    CRect ClientRectOf(CWnd* pWnd)
    {
        CRect rc;
        pWnd->GetWindowRect(&rc);
        frame->ScreenToClient(&rc);
        return rc;
    }
};

} // namespace

TEST(LocalSearchRules, TheFirstChoiceAndWhatAChoiceForgetsFollowTheRememberedPlay)
{
    LocalPlayResume none{};
    LocalPlayResume from[5] = {};
    for (int s = 1; s <= 4; ++s)
    {
        from[s].m_bValid = 1;
        from[s].m_nSourceView = (BYTE)s;
    }
    EXPECT_EQ(PlanLocalFirstChoice(false, false, none), LOCAL_ENTRY_DATE_TIME);
    EXPECT_EQ(PlanLocalFirstChoice(false, false, from[1]), LOCAL_ENTRY_EVENT);
    EXPECT_EQ(PlanLocalFirstChoice(false, false, from[2]), LOCAL_ENTRY_CALENDAR);
    EXPECT_EQ(PlanLocalFirstChoice(false, false, from[3]), LOCAL_ENTRY_BOOKMARK);
    EXPECT_EQ(PlanLocalFirstChoice(false, false, from[4]), LOCAL_ENTRY_FILE_LIST);
    LocalPlayResume odd = from[1];
    odd.m_nSourceView = 9;
    EXPECT_EQ(PlanLocalFirstChoice(false, false, odd), LOCAL_ENTRY_DATE_TIME);
    EXPECT_EQ(PlanLocalFirstChoice(false, true, from[1]), LOCAL_ENTRY_CALENDAR) << "removable media";
    EXPECT_EQ(PlanLocalFirstChoice(true, true, from[1]), LOCAL_ENTRY_BOOKMARK) << "sub toolbar first";

    // Rows: the entry chosen; columns: the play remembered from the event list, day view, bookmarks, files.
    const bool forgets[5][4] = {
        {false, false, false, false}, // Date/Time never
        {false, true, true, true},    // Event
        {true, false, true, true},    // Calendar
        {true, true, false, true},    // Bookmark
        {true, true, true, false},    // File List
    };
    for (int e = 0; e < 5; ++e)
    {
        EXPECT_FALSE(LocalChoiceForgetsResume(e, none)) << e;
        for (int s = 1; s <= 4; ++s)
            EXPECT_EQ(LocalChoiceForgetsResume(e, from[s]), forgets[e][s - 1]) << e << " from " << s;
    }
}

TEST_F(LocalSearchFrameTest, OpensWithoutARecorderOnTheSearchTabWithTheDateTimeView)
{
    OpenFrame();
    ASSERT_NE(frame->m_pSearchMenu, nullptr);
    EXPECT_EQ(frame->m_btnSearch.m_nState, SKIN_SELECTED);
    EXPECT_EQ(frame->m_btnLog.m_nState, SKIN_NORMAL);
    EXPECT_EQ(frame->m_btnInfo.m_nState, SKIN_NORMAL);
    ASSERT_NE(frame->m_pDateTimeView, nullptr);
    EXPECT_EQ(frame->m_pSearchMenu->m_btnEntry[LOCAL_ENTRY_DATE_TIME].m_nState, SKIN_SELECTED);
    EXPECT_EQ(ClientRectOf(frame->m_pDateTimeView), CRect(197, 83, 600, 500));
    EXPECT_EQ(ClientRectOf(frame->m_pSearchMenu), CRect(14, 74, 188, 504));
    EXPECT_EQ(ClientRectOf(&frame->m_btnInfo), CRect(164, 1, 235, 66));
    EXPECT_FALSE(frame->m_btnOk.IsWindowVisible());

    // One view at a time; the entries open theirs and the date/time view goes.
    frame->m_pSearchMenu->Choose(LOCAL_ENTRY_FILE_LIST);
    EXPECT_NE(frame->m_pFileListView, nullptr);
    EXPECT_EQ(frame->m_pDateTimeView, nullptr);
    frame->m_pSearchMenu->Choose(LOCAL_ENTRY_CALENDAR);
    EXPECT_NE(frame->m_pCalendarView, nullptr);
    EXPECT_EQ(frame->m_pFileListView, nullptr);
    // Info and back: the menus change, the default view opens again.
    frame->OnInfoTab();
    EXPECT_EQ(frame->m_pSearchMenu, nullptr);
    EXPECT_NE(frame->m_pInfoView, nullptr);
    EXPECT_EQ(frame->m_btnInfo.m_nState, SKIN_SELECTED);
    frame->OnSearchTab();
    EXPECT_EQ(frame->m_pInfoMenu, nullptr);
    EXPECT_NE(frame->m_pDateTimeView, nullptr);
}

// The view area's waiting text shows while no view covers it, and is not drawn under a view.
TEST_F(LocalSearchFrameTest, TheViewAreaTextShowsOnlyWhereNoViewCoversIt)
{
    main.m_hResDll =
        zr::LoadResourceModuleFromPath((std::string(std::getenv("ZR_BIN_DIR")) + "/MrecRes.res").c_str());
    ASSERT_NE(main.m_hResDll, nullptr);
    OpenFrame();
    frame->ShowWindow(SW_SHOW);
    ASSERT_NE(frame->m_pDateTimeView, nullptr);
    zrtest::TextsDrawn seam;
    const auto waitingText = [&]
    {
        seam.Take();
        frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        return seam.LastOf(frame->m_hWnd).text;
    };
    EXPECT_EQ(waitingText(), "") << "under the date and time view";
    frame->m_pDateTimeView->ShowWindow(SW_HIDE);
    EXPECT_EQ(waitingText(), "Searching...");
    frame->m_pDateTimeView->ShowWindow(SW_SHOW);
    EXPECT_EQ(waitingText(), "");
}

TEST_F(LocalSearchFrameTest, ReopensTheViewOfTheRememberedPlay)
{
    struct Case
    {
        BYTE nSource;
        std::function<bool(CLocalSearchDlg&)> opened;
    };
    const Case cases[] = {
        {LOCAL_RESUME_EVENT_LIST, [](CLocalSearchDlg& f) { return f.m_pEventListView != nullptr; }},
        {LOCAL_RESUME_BOOKMARKS, [](CLocalSearchDlg& f) { return f.m_pBookmarkView != nullptr; }},
        {LOCAL_RESUME_FILE_LIST, [](CLocalSearchDlg& f) { return f.m_pFileListView != nullptr; }},
    };
    for (const Case& c : cases)
    {
        Remember(c.nSource);
        OpenFrame();
        EXPECT_TRUE(c.opened(*frame)) << (int)c.nSource;
        EXPECT_EQ(main.resume.m_bValid, 1) << "reopening keeps it";
        CloseFrame();
    }

    // From the day view: that day opens directly over a copy of the remembered segments.
    Remember(LOCAL_RESUME_DAY_VIEW, T0 + 5);
    main.resume.m_pNodes = new DaySegmentNode{0x3, 1, T0, T0 + 19, nullptr};
    main.resume.m_pNodes->m_pNext = new DaySegmentNode{0x1, 0, T0 + 30, T0 + 40, nullptr};
    main.resume.m_pNodesTail = main.resume.m_pNodes->m_pNext;
    OpenFrame();
    CLocalDayDlg* pDay = frame->m_pDayView;
    ASSERT_NE(pDay, nullptr);
    EXPECT_EQ(frame->m_pCalendarView, nullptr);
    EXPECT_EQ(pDay->m_nYear, 2026);
    EXPECT_EQ(pDay->m_nMonth, 4);
    EXPECT_EQ(pDay->m_nDay, 1);
    ASSERT_NE(pDay->m_pNodes, nullptr);
    EXPECT_NE(pDay->m_pNodes, main.resume.m_pNodes) << "a copy";
    EXPECT_EQ(pDay->m_pNodes->m_tStart, T0);
    ASSERT_NE(pDay->m_pNodes->m_pNext, nullptr);
    EXPECT_EQ(pDay->m_pNodes->m_pNext->m_dwChannelMask, 0x1u);
    EXPECT_EQ(pDay->m_pNodes->m_pNext->m_pNext, nullptr);
    // Calendar again only shows it; Event forgets the remembered play.
    frame->m_pSearchMenu->Choose(LOCAL_ENTRY_CALENDAR);
    EXPECT_EQ(frame->m_pDayView, pDay);
    frame->m_pSearchMenu->Choose(LOCAL_ENTRY_DATE_TIME);
    EXPECT_EQ(main.resume.m_bValid, 1) << "Date/Time forgets nothing";
    frame->m_pSearchMenu->Choose(LOCAL_ENTRY_EVENT);
    EXPECT_EQ(main.resume.m_bValid, 0);
    EXPECT_EQ(main.resume.m_pNodes, nullptr);
}

TEST_F(LocalSearchFrameTest, FromTheSubToolbarOnlyTheBookmarksAreReachable)
{
    Remember(LOCAL_RESUME_EVENT_LIST);
    OpenFrame(1);
    ASSERT_NE(frame->m_pBookmarkView, nullptr);
    EXPECT_EQ(frame->m_btnLog.m_nState, SKIN_DISABLED);
    EXPECT_EQ(frame->m_btnInfo.m_nState, SKIN_DISABLED);
    for (int e : {LOCAL_ENTRY_DATE_TIME, LOCAL_ENTRY_EVENT, LOCAL_ENTRY_CALENDAR, LOCAL_ENTRY_FILE_LIST})
        EXPECT_EQ(frame->m_pSearchMenu->m_btnEntry[e].m_nState, SKIN_DISABLED) << e;
    EXPECT_EQ(frame->m_pSearchMenu->m_btnEntry[LOCAL_ENTRY_BOOKMARK].m_nState, SKIN_SELECTED);
    // Handlers reached anyway do nothing.
    frame->m_pSearchMenu->Choose(LOCAL_ENTRY_DATE_TIME);
    frame->m_pSearchMenu->Choose(LOCAL_ENTRY_CALENDAR);
    frame->OnLogTab();
    frame->OnInfoTab();
    EXPECT_NE(frame->m_pBookmarkView, nullptr);
    EXPECT_EQ(frame->m_pDateTimeView, nullptr);
    EXPECT_EQ(frame->m_pLogMenu, nullptr);
    EXPECT_EQ(frame->m_pInfoMenu, nullptr);
}

TEST_F(LocalSearchFrameTest, FromRemovableMediaTheCalendarComesFirstAndThereIsNoLogNorBookmark)
{
    main.m_bRemovableMedia = 1;
    OpenFrame();
    EXPECT_NE(frame->m_pCalendarView, nullptr);
    EXPECT_FALSE(frame->m_btnLog.IsWindowVisible());
    EXPECT_EQ(ClientRectOf(&frame->m_btnInfo), CRect(93, 1, 164, 66));
    EXPECT_FALSE(frame->m_pSearchMenu->m_btnEntry[LOCAL_ENTRY_BOOKMARK].IsWindowVisible());
    CRect rc;
    frame->m_pSearchMenu->m_btnEntry[LOCAL_ENTRY_FILE_LIST].GetWindowRect(&rc);
    frame->m_pSearchMenu->ScreenToClient(&rc);
    EXPECT_EQ(rc.top, 121);
    frame->OnLogTab();
    EXPECT_EQ(frame->m_pLogMenu, nullptr);
}

TEST_F(LocalSearchFrameTest, TheLogTabReadsTheClientLogUpToItsBufferAndForgetsTheRememberedPlay)
{
    const std::string logDir = Sets().root.root() + "/Log";
    std::filesystem::create_directories(logDir);
    std::vector<char> bytes(8 + 184 * 3, 'L');
    std::ofstream(logDir + "/zr7400.log", std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
    Remember(LOCAL_RESUME_EVENT_LIST);
    video->m_bEventPlay = 1;
    OpenFrame();
    frame->OnLogTab();
    EXPECT_EQ(frame->m_btnLog.m_nState, SKIN_SELECTED);
    EXPECT_NE(frame->m_pLogView, nullptr);
    // The log view took its records out of the buffer as it opened.
    EXPECT_EQ(frame->m_nLogSize, 0u);
    frame->ReadLocalLog();
    EXPECT_EQ(frame->m_nLogSize, bytes.size());
    EXPECT_EQ(frame->m_pLogBuffer[0], 'L');
    EXPECT_EQ(main.resume.m_bValid, 0);
    EXPECT_EQ(video->m_bEventPlay, 0);
    frame->OnSearchTab();
    EXPECT_NE(frame->m_pDateTimeView, nullptr) << "the default view, the play being forgotten";

    // A larger file: only what the buffer holds.
    bytes.assign(LOCAL_LOG_BUFFER_SIZE + 5000, 'M');
    std::ofstream(logDir + "/zr7400.log", std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
    frame->ReadLocalLog();
    EXPECT_EQ(frame->m_nLogSize, LOCAL_LOG_BUFFER_SIZE);
    EXPECT_EQ(frame->m_pLogBuffer[LOCAL_LOG_BUFFER_SIZE - 1], 'M');
    // A missing file leaves the buffer as it was.
    std::filesystem::remove_all(logDir);
    frame->ReadLocalLog();
    EXPECT_EQ(frame->m_nLogSize, LOCAL_LOG_BUFFER_SIZE);
}

TEST_F(LocalSearchFrameTest, PickersDeliverToTheViewThatOpenedThemWhileItExists)
{
    RecordingDateTimeView* pView = OpenRecordingView();
    ListPickerRequest list{};
    list.m_nCount = 3;
    strcpy(list.m_szItems[0], "2024.");
    strcpy(list.m_szItems[1], "2025.");
    strcpy(list.m_szItems[2], "2026.");
    list.m_nWidth = 80;
    frame->OpenListPicker(pView, 700, &list, 1, FALSE);
    ASSERT_NE(frame->m_pListPicker, nullptr);
    frame->m_pListPicker->OnCell(0); // grey: nothing
    ASSERT_NE(frame->m_pListPicker, nullptr);
    frame->m_pListPicker->OnCell(2);
    EXPECT_EQ(frame->m_pListPicker, nullptr) << "a choice closes it";
    TimePickerRequest time{};
    time.m_nRows = 3;
    time.m_nHour = 7;
    time.m_nMinute = 8;
    time.m_nSecond = 9;
    time.m_nWidth = 360;
    frame->OpenTimePicker(pView, 701, &time);
    ASSERT_NE(frame->m_pTimePicker, nullptr);
    frame->ClosePickers();
    EXPECT_EQ(frame->m_pTimePicker, nullptr);
    ASSERT_EQ(pView->picked.size(), 2u);
    EXPECT_EQ(pView->picked[0], (std::array<int, 4>{700, 2, -1, -1}));
    EXPECT_EQ(pView->picked[1], (std::array<int, 4>{701, 7, 8, 9}));
    // A picker whose view went delivers to nobody.
    frame->OpenTimePicker(pView, 702, &time);
    frame->m_pSearchMenu->Choose(LOCAL_ENTRY_EVENT); // closes the date/time view and the picker
    EXPECT_EQ(frame->m_pTimePicker, nullptr);
    EXPECT_EQ(frame->m_pDateTimeView, nullptr);
}

TEST_F(LocalSearchFrameTest, APickerThatWouldRunOffTheScreenOpensMovedOntoItWhole)
{
    RecordingDateTimeView* pView = OpenRecordingView();
    pickertest::ExpectPickersWholeOnASmallScreen(pickertest::OpenersOf(*frame, pView));
}

TEST_F(LocalSearchFrameTest, APlayRequestStartsThePlayerInTheMainWindowEvenWhenItsViewIsGone)
{
    ASSERT_TRUE(Sets().ok);
    OpenFrame();
    frame->m_pDateTimeView->DestroyWindow();
    auto* pView = new RequestingView;
    frame->m_pFileListView = pView;
    ASSERT_TRUE(pView->Create(frame.get()));
    strcpy(pView->request.m_szName, "yard");
    pView->request.m_tStart = T0 + 8;
    frame->SendMessage(WM_LOCAL_PLAY, reinterpret_cast<WPARAM>(&pView->request), 0);
    EXPECT_EQ(frame->m_pFileListView, nullptr) << "the requesting view went first";
    CLocalPlayer* pPlayer = main.m_pLocalPlayer;
    ASSERT_NE(pPlayer, nullptr);
    EXPECT_EQ(video->m_nViewMode.load(), (UINT)VIEW_LOCAL_PLAY);
    EXPECT_EQ(pPlayer->m_nPlayMode.load(), LPLAY_FORWARD);
    EXPECT_EQ(pPlayer->m_nSpeed.load(), 1);
    // It plays from the asked second on, and tells the main window its buttons and slider.
    ASSERT_TRUE(zrtest::PumpUntil([&] { return pPlayer->GetShownTime() >= (LONG)(T0 + 9); }, 20s));
    EXPECT_GE(pPlayer->GetShownTime(), (LONG)(T0 + 8));
    EXPECT_EQ(main.m_nButtons.load(), LPLAY_PLAY);
    EXPECT_GT(main.m_nSliderRange.load(), 0);
    EXPECT_TRUE(main.notices.empty());

    // A second request while it plays: the player is stopped before its list is built again.
    const unsigned nFirstSerial = main.m_nPlayerSerial.load();
    LocalPlayRequest again{};
    strcpy(again.m_szName, "yard");
    again.m_tStart = T0 + 2;
    frame->SendMessage(WM_LOCAL_PLAY, reinterpret_cast<WPARAM>(&again), 0);
    EXPECT_EQ(main.stops, 1);
    ASSERT_NE(main.m_pLocalPlayer, nullptr);
    EXPECT_NE(main.m_nPlayerSerial.load(), nFirstSerial) << "a new player";
    EXPECT_EQ(main.m_pLocalPlayer->m_nSpeed.load(), 1);
}

TEST_F(LocalSearchFrameTest, ARequestThatFindsNothingGivesTheNoticeAndNoPlayer)
{
    ASSERT_TRUE(Sets().ok);
    OpenFrame();
    LocalPlayRequest request{};
    strcpy(request.m_szName, "no-such-set");
    request.m_tStart = T0;
    frame->SendMessage(WM_LOCAL_PLAY, reinterpret_cast<WPARAM>(&request), 0);
    EXPECT_EQ(main.m_pLocalPlayer, nullptr);
    EXPECT_EQ(video->m_pPlayListHead.load(), nullptr);
    ASSERT_TRUE(zrtest::PumpUntil([&] { return !main.notices.empty(); }, 5s));
    EXPECT_EQ(main.notices[0], MAKE_NOTICE(NOTICE_NO_DATA, 0));
    EXPECT_NE(video->m_nViewMode.load(), (UINT)VIEW_LOCAL_PLAY);
}
