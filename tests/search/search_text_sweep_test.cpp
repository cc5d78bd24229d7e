// Every text of the remote search frame reads and shows whole: the frame with each menu and each view the
// menus open over the simulator's recordings and log (calendars, day views, event search and lists, channel
// selection, the log lists with their details, week and region views, the recorder's information), and the
// pickers, each in every look of its buttons and labels (tests/text_sweep.h); and every skinned control of
// them is drawn from bitmaps that loaded (tests/skin_sweep.h).
#include "search_view_fixture.h"
#include "skin_sweep.h"
#include "text_sweep.h"

#include "SearchCalendarViews.h"
#include "SearchChannelViews.h"
#include "SearchDateTimeViews.h"
#include "SearchDayViews.h"
#include "SearchEventViews.h"
#include "SearchInfoViews.h"
#include "SearchLogViews.h"
#include "SearchPickers.h"

#include "afxlistview.h"
#include "afxmodule.h"

using namespace scaltest;

namespace
{
const uint32_t kDay = zrsim::CatalogDayStart(2026, 3, 14);
constexpr uint32_t kLogStart = 1773475200; // the sample log's first time

class SweepOwner : public CSearchOwner
{
public:
    BOOL GetSaveDriveSpace(DWORD* pFreeMB, DWORD* pTotalMB) override
    {
        *pFreeMB = 100000;
        *pTotalMB = 200000;
        return TRUE;
    }
};

class SearchTextSweep : public SearchViewTest
{
protected:
    SweepOwner owner;
    zrtest::TextSweep sweep;
    zrtest::SkinSweep skins;

    void SetUp() override
    {
        SearchViewTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadResourceModule());
        config.channels = 16;
        config.script.log.records = zrsim::SampleLog(kLogStart);
        // Recordings of every event kind on a day of March, and a plain one.
        Record(kDay + 3600, kDay + 3699, 0x0001, 0x02);
        Record(kDay + 3700, kDay + 3799, 0x0002, 0x04);
        Record(kDay + 3800, kDay + 3899, 0x0004, 0x10);
        Record(kDay + 3900, kDay + 3999, 0x8000, 0x08);
        Record(kDay + 7200, kDay + 10800, 0xFFFF, 0x01);
        Connect();
        frame = std::make_unique<CRemoteSearchDlg>(&main, SOCKET(conn->m_hSocket), 255, &owner);
        conn->SetSearchDlg(frame.get());
        ASSERT_TRUE(frame->Create(IDD_REMOTE_SEARCH, nullptr));
        frame->ShowWindow(SW_SHOW);
    }

    void Check(const std::string& scene) { Check(scene, frame.get()); }
    void Check(const std::string& scene, CWnd* pWnd)
    {
        skins.Check(scene, pWnd);
        sweep.Check(scene, pWnd);
    }
    template <class View> void CheckWhenOpen(const std::string& scene, View*& pView)
    {
        ASSERT_TRUE(PumpUntil([&] { return pView != nullptr && !frame->IsBusy(); })) << scene;
        Check(scene);
    }
    static void Press(CWnd& button)
    {
        button.GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(button.GetDlgCtrlID(), BN_CLICKED),
                                        (LPARAM)button.GetSafeHwnd());
    }
    // A calendar's first day with recordings, pressed.
    static void PressMarkedDay(CSearchCalendarDlg* pCalendar)
    {
        for (CSkinDayButton& day : pCalendar->m_btnDay)
            if (day.m_bHasData == 1)
            {
                Press(day);
                return;
            }
        ADD_FAILURE() << "no day with recordings";
    }
    void SearchEvents()
    {
        CEventSearchDlg* pSearch = frame->m_pEventSearchView;
        ASSERT_NE(pSearch, nullptr);
        pSearch->SetMoment(0, UserTime{2026, 0, 0, 0, 0, 0});
        pSearch->SetMoment(1, UserTime{2026, 11, 30, 23, 59, 59});
        Press(pSearch->m_btnSearch);
    }
    // The event search and list, the calendar and a day of it, and the channel selection of a menu, each
    // opened as the operator opens it.
    template <class Menu, class EventList, class Calendar, class Day, class Channels>
    void CheckMenuViews(const std::string& menu, Menu* pMenu, EventList*& pList, Calendar*& pCalendar,
                        Day*& pDay, Channels*& pChannels)
    {
        ASSERT_NE(pMenu, nullptr) << menu;
        pMenu->Choose(Menu::ENTRY_EVENT);
        CheckWhenOpen(menu + ", event search", frame->m_pEventSearchView);
        SearchEvents();
        CheckWhenOpen(menu + ", event list", pList);
        pMenu->Choose(Menu::ENTRY_CALENDAR);
        CheckWhenOpen(menu + ", calendar", pCalendar);
        PressMarkedDay(pCalendar);
        CheckWhenOpen(menu + ", day", pDay);
        pMenu->Choose(Menu::ENTRY_CHANNEL);
        CheckWhenOpen(menu + ", select channel", pChannels);
    }
    // The operation list's row of the log record numbered nNumber, selected, and its details pressed.
    void DetailsOf(int nNumber)
    {
        frame->ShowLogOperationView();
        CLogOperationDlg* pOps = frame->m_pLogOperationView;
        ASSERT_NE(pOps, nullptr);
        char text[16];
        std::snprintf(text, sizeof text, "%05d", nNumber);
        for (int r = 0; r < pOps->m_listLog.GetItemCount(); ++r)
            if (pOps->m_listLog.GetItemText(r, 0) == text)
            {
                pOps->m_listLog.SetItemState(r, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                Press(pOps->m_btnDetails);
                return;
            }
        ADD_FAILURE() << "no log record " << nNumber;
    }
};

} // namespace

TEST_F(SearchTextSweep, SearchAndBackupMenusWithTheirViewsAndPickers)
{
    Check("Search, date and time");
    CPlayDateTimeDlg* pDateTime = frame->m_pPlayDateTimeView;
    ASSERT_NE(pDateTime, nullptr);
    static const char* kLists[3] = {"year", "month", "day"};
    for (int i = 0; i < 3; ++i)
    {
        pDateTime->SendMessage(WM_COMMAND, MAKEWPARAM(pDateTime->m_stDate[i].GetDlgCtrlID(), BN_CLICKED),
                               (LPARAM)pDateTime->m_stDate[i].GetSafeHwnd());
        ASSERT_NE(frame->m_pListPicker, nullptr) << kLists[i];
        Check(std::string("Search, date and time, ") + kLists[i] + " list", frame->m_pListPicker);
        frame->ClosePickers();
    }
    pDateTime->SendMessage(WM_COMMAND, MAKEWPARAM(pDateTime->m_stTime.GetDlgCtrlID(), BN_CLICKED),
                           (LPARAM)pDateTime->m_stTime.GetSafeHwnd());
    ASSERT_NE(frame->m_pTimePicker, nullptr);
    Check("Search, date and time, time picker", frame->m_pTimePicker);
    frame->ClosePickers();

    CheckMenuViews("Search", frame->m_pSearchMenu, frame->m_pPlayEventListView, frame->m_pPlayCalendarView,
                   frame->m_pPlayDayView, frame->m_pPlayChannelView);

    frame->OnBackupButton();
    CheckWhenOpen("Backup, date and time", frame->m_pBackupDateTimeView);
    frame->m_pBackupDateTimeView->OnTransSize(700);
    Check("Backup, date and time, calculated");
    CheckMenuViews("Backup", frame->m_pBackupMenu, frame->m_pBackupEventListView,
                   frame->m_pBackupCalendarView, frame->m_pBackupDayView, frame->m_pBackupChannelView);

    sweep.ExpectAllRead();
    skins.ExpectAllLoaded();
}

TEST_F(SearchTextSweep, LogAndInfoMenusWithTheirViews)
{
    frame->OnLogButton();
    CheckWhenOpen("Log, all", frame->m_pLogAllView);
    struct
    {
        const char* scene;
        void (CRemoteSearchDlg::*open)();
    } lists[] = {
        {"Log, power", &CRemoteSearchDlg::ShowLogPowerView},
        {"Log, record", &CRemoteSearchDlg::ShowLogRecordView},
        {"Log, operation", &CRemoteSearchDlg::ShowLogOperationView},
        {"Log, client", &CRemoteSearchDlg::ShowLogClientView},
        {"Log, event", &CRemoteSearchDlg::ShowLogEventView},
        {"Log, archive", &CRemoteSearchDlg::ShowLogArchiveView},
    };
    for (const auto& l : lists)
    {
        (frame.get()->*l.open)();
        Check(l.scene);
    }
    // Details with old and new values, a week and a region.
    const int kFirstOperation = 9;
    for (int nNumber : {kFirstOperation + 4, kFirstOperation + 14, kFirstOperation + 18, 33})
    {
        DetailsOf(nNumber);
        CheckWhenOpen("Log, details of " + std::to_string(nNumber), frame->m_pLogDetailView);
    }
    DetailsOf(kFirstOperation + 20);
    CheckWhenOpen("Log, week of modes", frame->m_pLogScheduleView);
    DetailsOf(kFirstOperation + 15);
    CheckWhenOpen("Log, week on and off", frame->m_pLogScheduleView);
    DetailsOf(kFirstOperation + 17);
    ASSERT_NE(frame->m_pLogDetailView, nullptr);
    Press(frame->m_pLogDetailView->m_btnRegion);
    CheckWhenOpen("Log, region", frame->m_pLogRegionView);

    frame->OnInfoButton();
    CheckWhenOpen("Info, system", frame->m_pSystemInfoView);
    frame->m_pInfoMenu->Choose(CRemoteInfoMenu::ENTRY_STATUS);
    ASSERT_TRUE(sim->WaitForRequest(STATUS_INFO_REQ, 5s));
    CheckWhenOpen("Info, status", frame->m_pStatusInfoView);

    sweep.ExpectAllRead();
    skins.ExpectAllLoaded();
}
