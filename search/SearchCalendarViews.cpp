// The month calendars (SearchCalendarViews.h): the calendar of both frames, then the remote calendars.
#include "SearchCalendarViews.h"

#include "RemoteSearchDlg.h"
#include "SearchFrameRules.h"
#include "SearchPickers.h"
#include "SearchRules.h"

#include "AppMessages.h"
#include "DvrConnection.h"
#include "TimeText.h"
#include "mediahost.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace
{
constexpr COLORREF kLabelText = RGB(90, 90, 120);
constexpr COLORREF kValueText = RGB(60, 60, 120);
constexpr COLORREF kMonthChosen = RGB(0, 174, 239);
constexpr COLORREF kDayMarked = RGB(255, 255, 255);
constexpr COLORREF kDayHover = RGB(255, 0, 0);
// Each id that serves an array is the first of a run: control i has the id base + i, and OnCommand
// subtracts the base to get the index back. The runs must not meet: days take 840 to 870 and
// months 890 to 901.
constexpr int ID_LABEL1 = 790;
constexpr int ID_WEEKDAY = 792;
constexpr int ID_YEAR = 799;
constexpr int ID_DAY = 840;
constexpr int ID_MONTH = 890;
constexpr int YEAR_FIELD = 0; // the year list's field id

// The PC's current local year.
int CurrentLocalYear()
{
    // The year is preset, so the first year offered is returned if the call leaves the structure
    // as it is.
    UserTime local{(DWORD)CALENDAR_FIRST_YEAR, 0, 0, 0, 0, 0};
    GetLocalUsertime(AppNow(), &local);
    return (int)local.m_nYear;
}
} // namespace

BEGIN_MESSAGE_MAP(CMonthCalendarDlg, CFrameViewDlg)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CMonthCalendarDlg::CMonthCalendarDlg(UINT nIDD) : CFrameViewDlg(nIDD, 1752) {}

void CMonthCalendarDlg::DoDataExchange(CDataExchange* pDX)
{
    CFrameViewDlg::DoDataExchange(pDX);
    DDX_Control(pDX, ID_LABEL1, m_stLabel1);
    DDX_Control(pDX, ID_LABEL1 + 1, m_stLabel2);
    for (int i = 0; i < 7; ++i)
        DDX_Control(pDX, ID_WEEKDAY + i, m_stWeekday[i]);
    DDX_Control(pDX, ID_YEAR, m_stYear);
    for (int i = 0; i < 12; ++i)
        DDX_Control(pDX, ID_MONTH + i, m_btnMonth[i]);
    for (int i = 0; i < 31; ++i)
        DDX_Control(pDX, ID_DAY + i, m_btnDay[i]);
}

BOOL CMonthCalendarDlg::OnInitDialog()
{
    CFrameViewDlg::OnInitDialog();
    // The order matters: the base class has bound the controls by now, and InitYearField reads the
    // year texts filled here.
    FillYearTexts();
    InitCalendarControls();
    return TRUE;
}

// Turns a control id back into an index, so 895 is month button 5 (June) and 840 is day 0 (the
// 1st). Anything not matched goes on to the base class.
BOOL CMonthCalendarDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == BN_CLICKED && id >= ID_MONTH && id < ID_MONTH + 12)
    {
        OnMonthButton(id - ID_MONTH);
        return TRUE;
    }
    if (code == BN_CLICKED && id >= ID_DAY && id < ID_DAY + 31)
    {
        OnDayButton(id - ID_DAY); // may replace this view: nothing of it is touched after
        return TRUE;
    }
    if (code == STN_CLICKED && id == ID_YEAR)
    {
        OpenYearPicker();
        return TRUE;
    }
    return CFrameViewDlg::OnCommand(wParam, lParam);
}

// A click on the calendar's bare background closes whatever picker the frame has open, then takes
// its normal course.
void CMonthCalendarDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_pFrame != nullptr)
        m_pFrame->ClosePickers();
    CFrameViewDlg::OnLButtonDown(nFlags, point);
}

// Without a frame the calendar counts as free, so callers that go on to use m_pFrame test the
// pointer themselves.
bool CMonthCalendarDlg::Busy() const
{
    return m_pFrame != nullptr && m_pFrame->IsBusy();
}

// ---- set-up ----------------------------------------------------------------------------------------------

void CMonthCalendarDlg::FillYearTexts()
{
    for (int i = 0; i < CALENDAR_YEARS; ++i)
    {
        // The full 30 bytes are cleared because OpenYearPicker copies whole entries, not just the
        // text up to its end.
        std::memset(m_szYears[i], 0, sizeof(m_szYears[i]));
        snprintf(m_szYears[i], sizeof(m_szYears[i]), "%d", CALENDAR_FIRST_YEAR + i);
    }
}

void CMonthCalendarDlg::InitCalendarControls()
{
    // A clock outside the years offered shows the nearest of them.
    m_nYearIndex = std::clamp(CurrentLocalYear(), CALENDAR_FIRST_YEAR, CALENDAR_LAST_YEAR) - CALENDAR_FIRST_YEAR;
    zr::ResourceHandleScope scope(Resources());
    InitLabels();
    InitMonthButtons();
    InitYearField();
    for (CSkinDayButton& day : m_btnDay)
    {
        day.SetBitmap(1753);
        // Days stay hidden until ShowMonthDays places them. When no year has recordings that call
        // never comes while the view is set up, and the grid stays empty.
        day.ShowWindow(SW_HIDE);
    }
    // Comes last: it enables and selects buttons that InitMonthButtons has set to disabled, and
    // replaces the clock's year in the year field with the year found.
    OpenOnLatestRecordings();
}

void CMonthCalendarDlg::InitLabels()
{
    m_stLabel1.SetTextStyle(kLabelText, kLabelText, 0, 0, TRUE, 9, "Arial Bold");
    m_stLabel1.SetText(Text(5424));
    m_stLabel1.MoveWindow(15, 9, 70, 14);
    m_stLabel2.SetTextStyle(kLabelText, kLabelText, 0, 0, TRUE, 9, "Arial Bold");
    m_stLabel2.SetText(Text(5425));
    m_stLabel2.MoveWindow(15, 32, 70, 14);
    for (int k = 0; k < 7; ++k)
    {
        // Sunday in the headings' colour too: red does not read on the calendar's light background.
        m_stWeekday[k].SetTextStyle(kLabelText, kLabelText, 0, 0, TRUE, 9, "Arial Bold");
        m_stWeekday[k].SetText(Text(5426 + k));
        // The step of 57 is also the column step of the day grid in ShowMonthDays; change both
        // together or the headings drift away from their days.
        m_stWeekday[k].MoveWindow(14 + 57 * k, 89, 57, 14);
    }
}

void CMonthCalendarDlg::InitMonthButtons()
{
    for (int k = 0; k < 12; ++k)
    {
        CSkinDayButton& month = m_btnMonth[k];
        month.SetBitmap(2212);
        // Two rows of six. September (k = 8) falls in column 2 of the lower row: x = 94 + 51 * 2 =
        // 196, y = 51.
        month.MoveWindow(94 + 51 * (k % 6), k < 6 ? 28 : 51, 49, 19);
        month.SetFont(16, 400, "Arial");
        month.m_crText[0] = kValueText;
        month.m_crText[1] = kMonthChosen;
        month.m_crText[2] = kMonthChosen;
        month.SetText(Text(5290 + k));
        month.ShowWindow(SW_SHOW);
        month.SetState(SKIN_DISABLED);
        month.m_bHasData = 0;
    }
}

void CMonthCalendarDlg::InitYearField()
{
    m_stYear.SetBitmap(0, 1700);
    m_stYear.SetValueStyle(kValueText, 1);
    m_stYear.MoveWindow(140, 8, 70, 14);
    m_stYear.SetText(m_szYears[m_nYearIndex]);
}

// Updates the year field only; m_nYear is set by the callers. The clamp keeps the index valid for
// m_szYears, which is read with it here and in OpenYearPicker.
void CMonthCalendarDlg::ShowYearIndex(int nIndex)
{
    m_nYearIndex = std::clamp(nIndex, 0, CALENDAR_YEARS - 1);
    m_stYear.SetText(m_szYears[m_nYearIndex]);
}

void CMonthCalendarDlg::OpenOnLatestRecordings()
{
    const int nFound = FindRecordedYear(CurrentLocalYear());
    if (nFound < 0)
    {
        // Nothing recorded in any year offered: every month stays disabled and no day is shown.
        m_nYear = CALENDAR_FIRST_YEAR + m_nYearIndex;
        // The hook behind this reads m_nYear, hence the assignment before it.
        ApplyMonthButtons();
        if (CMainDlgMedia* pMain = Main())
            pMain->PostMainMessage(WM_SHOW_NOTICE, reinterpret_cast<WPARAM>(m_pFrame->FrameWnd()),
                                   MAKE_NOTICE(NoDataNotice(), 0));
        return;
    }
    m_nYear = nFound;
    // ApplyMonthButtons gives the last month with recordings, so the calendar opens on the latest
    // one. A result of -1 becomes January, because m_nMonth has to stay a usable index.
    m_nMonth = std::max(0, ApplyMonthButtons());
    SelectMonthButton(m_nMonth);
    LayOutShownMonth();
    ShowYearIndex(m_nYear - CALENDAR_FIRST_YEAR);
}

// ---- months and days ---------------------------------------------------------------------------------------

int CMonthCalendarDlg::ApplyMonthButtons()
{
    // Cleared first, so a month the hook does not write counts as one without recordings.
    BYTE months[12] = {};
    const int nLast = RecordedMonths(months);
    for (int k = 0; k < 12; ++k)
    {
        CSkinDayButton& month = m_btnMonth[k];
        // This flag, not the drawn state, is what OnMonthButton and SelectMonthButton test, so it
        // has to change together with the state.
        month.m_bHasData = months[k] ? 1 : 0;
        month.Enable(months[k] ? TRUE : FALSE);
        month.SetState(months[k] ? SKIN_NORMAL : SKIN_DISABLED);
    }
    return nLast;
}

// Touches only months with recordings, the others keeping the disabled state from
// ApplyMonthButtons. It therefore has to run after that method.
void CMonthCalendarDlg::SelectMonthButton(int nMonth)
{
    for (int k = 0; k < 12; ++k)
    {
        if (m_btnMonth[k].m_bHasData == 1)
            m_btnMonth[k].SetState(k == nMonth ? SKIN_SELECTED : SKIN_NORMAL);
    }
}

void CMonthCalendarDlg::LayOutShownMonth()
{
    int nFirst = 0, nDays = 0;
    GetMonthGeometry(m_nYear, m_nMonth, &nFirst, &nDays);
    ShowMonthDays(nFirst, nDays);
}

void CMonthCalendarDlg::ShowMonthDays(int nFirstWeekday, int nDays)
{
    // All 31 are hidden first; otherwise going from a month of 31 days to one of 28 would leave 29
    // to 31 on view.
    for (CSkinDayButton& day : m_btnDay)
        day.ShowWindow(SW_HIDE);
    // The clamps keep the indexes inside the day table and the button array, whatever the caller
    // passes.
    const int nMonth = std::clamp(m_nMonth, 0, 11);
    nFirstWeekday = std::clamp(nFirstWeekday, 0, 6);
    nDays = std::clamp(nDays, 0, 31);
    for (int d = 0; d < nDays; ++d)
    {
        // Cells are counted from the Sunday of the first row. If the month starts on a Wednesday
        // (3), the 11th (d = 10) is cell 13: column 6, row 1, so x = 346 and y = 137. The furthest
        // cell is 6 + 30 = 36, in the sixth row.
        const int c = nFirstWeekday + d;
        CSkinDayButton& day = m_btnDay[d];
        day.MoveWindow(4 + 57 * (c % 7), 107 + 30 * (c / 7), 52, 25);
        day.Enable(TRUE);
        day.SetState(SKIN_NORMAL);
        char szDay[8];
        snprintf(szDay, sizeof(szDay), "%d", d + 1);
        day.SetText(szDay);
        day.m_crText[0] = kValueText;
        day.m_crText[1] = kDayMarked;
        day.m_crText[2] = kDayHover;
        const bool bMarked = IsDayRecorded(nMonth, d);
        day.m_bHasData = bMarked ? 1 : 0;
        // In the day grid the selected state means "has recordings", not "chosen by the user", so
        // many days can carry it at once.
        if (bMarked)
            day.SetState(SKIN_SELECTED);
        day.ShowWindow(SW_SHOW);
        day.Invalidate();
    }
}

void CMonthCalendarDlg::OnMonthButton(int nMonth)
{
    // Clicks on the month already shown, on one without recordings, or while the frame is busy
    // change nothing.
    if (nMonth < 0 || nMonth > 11 || nMonth == m_nMonth || m_btnMonth[nMonth].m_bHasData != 1 || Busy())
        return;
    for (int k = 0; k < 12; ++k)
    {
        if (m_btnMonth[k].m_bHasData == 1)
            m_btnMonth[k].SetState(k == nMonth ? SKIN_SELECTED : SKIN_NORMAL);
        else
            m_btnMonth[k].SetState(SKIN_DISABLED);
    }
    // Has to be set before the layout, which reads m_nMonth for both the geometry and the marks.
    m_nMonth = nMonth;
    LayOutShownMonth();
}

void CMonthCalendarDlg::OnDayButton(int nDay)
{
    if (m_pFrame == nullptr || nDay < 0 || nDay > 30)
        return;
    m_pFrame->ClosePickers();
    // Stored even if the day is unmarked or the frame is busy, and before OpenDay, since the frame
    // takes the day from here when the reply arrives.
    m_nDay = nDay;
    if (m_btnDay[nDay].m_bHasData != 1 || Busy())
        return;
    OpenDay(nDay);
}

// ---- the year --------------------------------------------------------------------------------------------

void CMonthCalendarDlg::OpenYearPicker()
{
    if (m_pFrame == nullptr || m_szYears[m_nYearIndex][0] == '\0' || Busy())
        return;
    auto request = std::make_unique<ListPickerRequest>();
    // Cleared as raw bytes, so ListPickerRequest must remain a plain structure without members
    // that need construction.
    std::memset(request.get(), 0, sizeof(ListPickerRequest));
    request->m_nCount = CALENDAR_YEARS;
    for (int i = 0; i < CALENDAR_YEARS; ++i)
        std::memcpy(request->m_szItems[i], m_szYears[i], sizeof(m_szYears[i]));
    CRect rc;
    m_stYear.GetWindowRect(&rc);
    request->m_rcField = rc;
    request->m_ptClick = m_stYear.m_ptClick;
    request->m_nWidth = 210;
    m_pFrame->OpenListPicker(this, YEAR_FIELD, request.get(), 0, TRUE);
}

void CMonthCalendarDlg::OnListPicked(int /*nFieldId*/, int nIndex)
{
    if (nIndex < 0 || nIndex >= CALENDAR_YEARS || nIndex == m_nYearIndex)
        return;
    ShowYearIndex(nIndex);
    m_nYear = CALENDAR_FIRST_YEAR + nIndex;
    // Comes before the buttons and the grid, which read the recordings through the hooks. The
    // remote calendars keep the empty default because they look up m_nYear in the frame's month
    // list each time.
    LoadRecordedYear(m_nYear);
    const int nLast = ApplyMonthButtons();
    // A year without recordings still shows its January grid, with no day marked and every month
    // disabled.
    m_nMonth = nLast >= 0 ? nLast : 0;
    if (nLast >= 0)
        SelectMonthButton(nLast);
    LayOutShownMonth();
}

// ---- the remote calendars ---------------------------------------------------------------------------------

int CSearchCalendarDlg::FindRecordedYear(int nCurrentYear)
{
    const MonthRecord* pRecs = m_pSearchDlg != nullptr ? m_pSearchDlg->m_pMonthRecs : nullptr;
    // A missing list is passed with a count of 0, so a stale count is never used with a null
    // pointer.
    return FindCalendarYear(pRecs, pRecs != nullptr ? m_pSearchDlg->m_nMonthRecs : 0, nCurrentYear);
}

int CSearchCalendarDlg::RecordedMonths(BYTE bMonths[12]) const
{
    const MonthRecord* pRecs = m_pSearchDlg != nullptr ? m_pSearchDlg->m_pMonthRecs : nullptr;
    return MonthsWithRecordings(pRecs, pRecs != nullptr ? m_pSearchDlg->m_nMonthRecs : 0, m_nYear, bMonths);
}

// The day flags of the first record of the shown year (none: no day is marked).
bool CSearchCalendarDlg::IsDayRecorded(int nMonth, int nDay) const
{
    if (m_pSearchDlg == nullptr || m_pSearchDlg->m_pMonthRecs == nullptr)
        return false;
    for (DWORD r = 0; r < m_pSearchDlg->m_nMonthRecs; ++r)
    {
        const MonthRecord& rec = m_pSearchDlg->m_pMonthRecs[r];
        // The record holds its year in big-endian order, so it is converted before comparing.
        if ((int)LoadBE32(rec.m_byYear) == m_nYear)
            return rec.m_byDay[nMonth][nDay] != 0;
    }
    return false;
}

void CSearchCalendarDlg::OpenDay(int nDay)
{
    if (m_pSearchDlg == nullptr)
        return;
    // The previous day's reply and segments are dropped before the request goes out, so they
    // cannot be taken for the new day's.
    m_pSearchDlg->ClearReplyBuffer();
    m_pSearchDlg->SetSegmentList(nullptr, 0);
    DayRequest request{};
    StoreBE32(request.m_byYear, (DWORD)m_nYear);
    // The calendar counts months and days from 0, the request from 1: 1 May is held as month 4,
    // day 0 and sent as 5 and 1.
    request.m_byMonth = (BYTE)(m_nMonth + 1);
    request.m_byDay = (BYTE)(nDay + 1);
    m_pSearchDlg->SendRequest(DayRequestCommand(), &request, sizeof(request));
    // From here until the frame is free again, Busy() makes the calendar refuse day, month and
    // year clicks, so a second request cannot overtake this one.
    m_pSearchDlg->SetBusy(TRUE);
    OnDayRequestSent();
}

int CSearchCalendarDlg::NoDataNotice() const
{
    return NOTICE_NO_DATA;
}

CPlayCalendarDlg::CPlayCalendarDlg() : CSearchCalendarDlg(IDD_PLAY_CALENDAR) {}

WORD CPlayCalendarDlg::DayRequestCommand() const
{
    return PLAY_INFO_DAY_REQ;
}

void CPlayCalendarDlg::OnDayRequestSent()
{
    // Without a connection there is no resume data to forget.
    if (CDvrConnection* pConn = Connection())
        ClearPlayResumeHead(pConn->m_playResume);
}

CBackupCalendarDlg::CBackupCalendarDlg() : CSearchCalendarDlg(IDD_BACKUP_CALENDAR) {}

WORD CBackupCalendarDlg::DayRequestCommand() const
{
    return TRANS_INFO_DAY_REQ;
}
