// The month calendars over the simulator's catalogue: the year and month they open on, exactly the days
// with recordings marked (across month and year ends), month and year navigation, and the day request of
// a marked day (nothing for an unmarked one).
#include "search_view_fixture.h"

#include "SearchCalendarViews.h"
#include "SearchDayViews.h"
#include "SearchPickers.h"
#include "SearchRules.h"

#include <set>

using namespace scaltest;

namespace
{

uint32_t Day(int y, int m, int d)
{
    return zrsim::CatalogDayStart(y, m, d);
}

class CalendarTest : public SearchViewTest
{
protected:
    // Opens the frame and the Search (or Backup) menu's calendar from the simulator's month reply.
    CSearchCalendarDlg* OpenCalendar(bool bBackup = false)
    {
        Connect();
        OpenFrame();
        if (bBackup)
        {
            frame->OnBackupButton();
            if (frame->m_pBackupMenu == nullptr)
                return nullptr;
            frame->m_pBackupMenu->Choose(CRemoteBackupMenu::ENTRY_CALENDAR);
            PumpUntil([&] { return frame->m_pBackupCalendarView != nullptr; });
            return frame->m_pBackupCalendarView;
        }
        frame->m_pSearchMenu->Choose(CRemoteSearchMenu::ENTRY_CALENDAR);
        PumpUntil([&] { return frame->m_pPlayCalendarView != nullptr; });
        return frame->m_pPlayCalendarView;
    }
    // The days (1-31) the grid shows as having recordings; every shown cell counted once.
    static std::set<int> MarkedDays(CSearchCalendarDlg* pCal, int* pnShown = nullptr)
    {
        std::set<int> days;
        int nShown = 0;
        for (int d = 0; d < 31; ++d)
        {
            CSkinDayButton& cell = pCal->m_btnDay[d];
            if ((cell.GetStyle() & WS_VISIBLE) == 0)
                continue;
            ++nShown;
            if (cell.m_bHasData == 1)
            {
                days.insert(d + 1);
                EXPECT_EQ(cell.m_nState, SKIN_SELECTED) << "day " << d + 1;
            }
            else
                EXPECT_EQ(cell.m_nState, SKIN_NORMAL) << "day " << d + 1;
        }
        if (pnShown)
            *pnShown = nShown;
        return days;
    }
    static std::set<int> EnabledMonths(CSearchCalendarDlg* pCal)
    {
        std::set<int> months;
        for (int k = 0; k < 12; ++k)
        {
            const bool bOn = pCal->m_btnMonth[k].m_bHasData == 1;
            EXPECT_EQ(pCal->m_btnMonth[k].IsWindowEnabled() != FALSE, bOn) << "month " << k;
            if (bOn)
                months.insert(k);
        }
        return months;
    }
};

} // namespace

TEST_F(CalendarTest, OpensOnTheLatestMonthAndMarksExactlyTheCatalogueDaysAcrossMonthAndYearEnds)
{
    // Across the year end, across the end of February, one inside March and one late in the day.
    Record(Day(2025, 12, 31) + 82800, Day(2026, 1, 1) + 3600);
    Record(Day(2026, 2, 28) + 86000, Day(2026, 3, 1) + 600, 0x2, 0x2);
    Record(Day(2026, 3, 14) + 3600, Day(2026, 3, 14) + 7200, 0x5);
    Record(Day(2026, 3, 31) + 86399, Day(2026, 3, 31) + 86399);
    CSearchCalendarDlg* pCal = OpenCalendar();
    ASSERT_NE(pCal, nullptr);
    EXPECT_EQ(pCal->m_nYear, 2026);
    EXPECT_EQ(pCal->m_nMonth, 2);
    EXPECT_STREQ(pCal->m_szYears[pCal->m_nYearIndex], "2026");
    EXPECT_EQ(EnabledMonths(pCal), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(pCal->m_btnMonth[2].m_nState, SKIN_SELECTED);
    EXPECT_EQ(pCal->m_btnMonth[0].m_nState, SKIN_NORMAL);
    EXPECT_EQ(pCal->m_btnMonth[5].m_nState, SKIN_DISABLED);
    int nShown = 0;
    EXPECT_EQ(MarkedDays(pCal, &nShown), (std::set<int>{1, 14, 31}));
    EXPECT_EQ(nShown, 31);

    // March 2026 starts on a Sunday: the 1st in the first column, the 31st in the fifth row.
    CRect rc;
    pCal->m_btnDay[0].GetWindowRect(&rc);
    pCal->ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(4, 107, 56, 132));
    pCal->m_btnDay[30].GetWindowRect(&rc);
    pCal->ScreenToClient(&rc);
    EXPECT_EQ(rc.TopLeft(), CPoint(4 + 57 * 2, 107 + 30 * 4));

    // The other months of the year, by their buttons.
    Click(pCal->m_btnMonth[1]);
    EXPECT_EQ(pCal->m_nMonth, 1);
    EXPECT_EQ(pCal->m_btnMonth[1].m_nState, SKIN_SELECTED);
    EXPECT_EQ(pCal->m_btnMonth[2].m_nState, SKIN_NORMAL);
    EXPECT_EQ(MarkedDays(pCal, &nShown), (std::set<int>{28}));
    EXPECT_EQ(nShown, 28);
    Click(pCal->m_btnMonth[0]);
    EXPECT_EQ(MarkedDays(pCal), (std::set<int>{1}));
    // A month without recordings does nothing.
    Click(pCal->m_btnMonth[6]);
    EXPECT_EQ(pCal->m_nMonth, 0);

    // The year before, from the year list: only December, its last day.
    pCal->OnListPicked(0, 2025 - 2000);
    EXPECT_EQ(pCal->m_nYear, 2025);
    EXPECT_STREQ(pCal->m_szYears[pCal->m_nYearIndex], "2025");
    EXPECT_EQ(EnabledMonths(pCal), (std::set<int>{11}));
    EXPECT_EQ(pCal->m_nMonth, 11);
    EXPECT_EQ(MarkedDays(pCal), (std::set<int>{31}));
    // A year without recordings: every month disabled, January shown with no day marked.
    pCal->OnListPicked(0, 2030 - 2000);
    EXPECT_TRUE(EnabledMonths(pCal).empty());
    EXPECT_EQ(pCal->m_nMonth, 0);
    EXPECT_TRUE(MarkedDays(pCal, &nShown).empty());
    EXPECT_EQ(nShown, 31);
    EXPECT_EQ(main.Notices(MAKE_NOTICE(NOTICE_NO_DATA, 0)), 0);
}

TEST_F(CalendarTest, YearSearchGoesBackThenWrapsToTheLastYear)
{
    struct Case
    {
        int nRecordedYear;
        int nClockYear;
    } cases[] = {{2024, 2026}, {2036, 2026}, {2026, 2026}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nRecordedYear);
        config.catalog = zrsim::RecordingCatalog();
        Record(Day(c.nRecordedYear, 7, 4) + 100, Day(c.nRecordedYear, 7, 4) + 200);
        SetClock(c.nClockYear, 6, 15);
        CSearchCalendarDlg* pCal = OpenCalendar();
        ASSERT_NE(pCal, nullptr);
        EXPECT_EQ(pCal->m_nYear, c.nRecordedYear);
        EXPECT_EQ(pCal->m_nMonth, 6);
        EXPECT_EQ(MarkedDays(pCal), (std::set<int>{4}));
        EndConnection();
    }
}

TEST_F(CalendarTest, NoRecordingsShowTheNoDataNoticeOnceAndNoDay)
{
    // A clock past the years offered starts the search at the last of them.
    SetClock(2040, 1, 1);
    Connect();
    OpenFrame();
    // A month list whose only year lies outside the years offered counts as none.
    MonthRecord rec{};
    StoreBE32(rec.m_byYear, 1999);
    rec.m_byDay[0][0] = 1;
    frame->SetMonthList(&rec, 1);
    frame->ShowPlayCalendarView();
    CSearchCalendarDlg* pCal = frame->m_pPlayCalendarView;
    ASSERT_NE(pCal, nullptr);
    EXPECT_EQ(main.Notices(MAKE_NOTICE(NOTICE_NO_DATA, 0)), 1);
    EXPECT_STREQ(pCal->m_szYears[pCal->m_nYearIndex], "2037");
    EXPECT_TRUE(EnabledMonths(pCal).empty());
    int nShown = -1;
    MarkedDays(pCal, &nShown);
    EXPECT_EQ(nShown, 0);
}

TEST_F(CalendarTest, AMarkedDayAsksForItsSegmentsAndTheReplyOpensTheDayView)
{
    Record(Day(2026, 3, 14) + 3600, Day(2026, 3, 14) + 7200, 0x3);
    CSearchCalendarDlg* pCal = OpenCalendar();
    ASSERT_NE(pCal, nullptr);
    // The last playback came from a view: a new day request forgets it.
    conn->m_playResume.m_bValid = 1;
    conn->m_playResume.m_nSourceView = 2;

    // A day without recordings sends nothing.
    Click(pCal->m_btnDay[12]);
    EXPECT_EQ(pCal->m_nDay, 12);
    EXPECT_FALSE(frame->IsBusy());
    EXPECT_EQ(conn->m_playResume.m_bValid, 1);

    Click(pCal->m_btnDay[13]);
    EXPECT_TRUE(frame->IsBusy());
    EXPECT_EQ(conn->m_playResume.m_bValid, 0);
    EXPECT_EQ(conn->m_playResume.m_nSourceView, 0);
    // While the request waits, the calendar does nothing.
    Click(pCal->m_btnDay[13]);
    ASSERT_TRUE(sim->WaitForRequest(PLAY_INFO_DAY_REQ, 5s));
    ASSERT_TRUE(PumpUntil([&] { return frame->m_pPlayDayView != nullptr; }));
    EXPECT_EQ(Requests(PLAY_INFO_DAY_REQ), 1);
    const auto request = sim->RequestsOf(PLAY_INFO_DAY_REQ)[0].payload;
    EXPECT_EQ(request, (std::vector<uint8_t>{0x00, 0x00, 0x07, 0xEA, 3, 14, 0, 0}));
    EXPECT_EQ(frame->m_pPlayDayView->m_nYear, 2026);
    EXPECT_EQ(frame->m_pPlayDayView->m_nMonth, 2);
    EXPECT_EQ(frame->m_pPlayDayView->m_nDay, 13);
    EXPECT_EQ(frame->m_pPlayCalendarView, nullptr);
    EXPECT_EQ(frame->m_nSegRecs, 1u);
    EXPECT_FALSE(frame->IsBusy());
}

TEST_F(CalendarTest, TheBackupCalendarSendsTheTransferDayRequestAndKeepsTheResumeData)
{
    Record(Day(2026, 5, 2) + 60, Day(2026, 5, 2) + 120);
    CSearchCalendarDlg* pCal = OpenCalendar(true);
    ASSERT_NE(pCal, nullptr);
    conn->m_playResume.m_bValid = 1;
    EXPECT_EQ(pCal->m_nMonth, 4);
    Click(pCal->m_btnDay[1]);
    ASSERT_TRUE(sim->WaitForRequest(TRANS_INFO_DAY_REQ, 5s));
    ASSERT_TRUE(PumpUntil([&] { return frame->m_pBackupDayView != nullptr; }));
    EXPECT_EQ(sim->RequestsOf(TRANS_INFO_DAY_REQ)[0].payload,
              (std::vector<uint8_t>{0x00, 0x00, 0x07, 0xEA, 5, 2, 0, 0}));
    EXPECT_EQ(Requests(PLAY_INFO_DAY_REQ), 0);
    EXPECT_EQ(conn->m_playResume.m_bValid, 1);
    EXPECT_EQ(frame->m_pBackupDayView->m_nDay, 1);
}

TEST_F(CalendarTest, TheYearFieldOpensTheYearListAndAPickedYearComesBack)
{
    Record(Day(2026, 3, 14) + 3600, Day(2026, 3, 14) + 7200);
    Record(Day(2023, 8, 9) + 3600, Day(2023, 8, 9) + 7200);
    CSearchCalendarDlg* pCal = OpenCalendar();
    ASSERT_NE(pCal, nullptr);
    Click(pCal->m_stYear);
    ASSERT_NE(frame->m_pListPicker, nullptr);
    EXPECT_EQ(frame->m_pListPicker->m_pRequest->m_nCount, 38u);
    EXPECT_STREQ(frame->m_pListPicker->m_pRequest->m_szItems[0], "2000");
    EXPECT_STREQ(frame->m_pListPicker->m_pRequest->m_szItems[37], "2037");
    EXPECT_EQ(frame->m_pListPicker->m_pRequest->m_nWidth, 210u);
    frame->m_pListPicker->OnCell(23);
    PumpUntil([&] { return frame->m_pListPicker == nullptr; }, 2s);
    EXPECT_EQ(pCal->m_nYear, 2023);
    EXPECT_EQ(pCal->m_nMonth, 7);
    EXPECT_EQ(MarkedDays(pCal), (std::set<int>{9}));
    // A press on the calendar's background closes an open picker.
    Click(pCal->m_stYear);
    ASSERT_NE(frame->m_pListPicker, nullptr);
    pCal->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(390, 400));
    pCal->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(390, 400));
    EXPECT_TRUE(PumpUntil([&] { return frame->m_pListPicker == nullptr; }, 2s));
}

TEST(CalendarRules, MonthGeometry)
{
    struct Case
    {
        int y, m, first, days;
    } cases[] = {{2028, 1, 2, 29}, {2000, 0, 6, 31}, {2026, 2, 0, 31}, {2026, 7, 6, 31}, {2037, 11, 2, 31}};
    for (const Case& c : cases)
    {
        int f = -1, n = -1;
        GetMonthGeometry(c.y, c.m, &f, &n);
        EXPECT_EQ(f, c.first) << c.y << "-" << c.m;
        EXPECT_EQ(n, c.days) << c.y << "-" << c.m;
    }
}
