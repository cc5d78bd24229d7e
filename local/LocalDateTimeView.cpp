// The local date and time view (LocalDateTimeView.h).
#include "LocalDateTimeView.h"

#include "LocalSearchDlg.h"
#include "LocalViewPlay.h"

#include "SearchPickers.h"
#include "SearchRules.h"
#include "SearchView.h"
#include "TimeText.h"
#include "afxres.h"
#include "mediahost.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace
{
constexpr int ID_LABEL1 = 790;
// The three date fields use the ids 792 to 794 in a row; OnCommand subtracts ID_DATE to get the
// position, so 793 is field 1.
constexpr int ID_DATE = 792;
constexpr int ID_TIME = 795;
constexpr int ID_PLAY = 482;
constexpr int kDateX[3] = {140, 215, 290};
constexpr int TIME_FIELD = 0;

UserTime TodayOnThePc()
{
    // Month and day count from 0, so this start value is midnight on 1 January of the first
    // calendar year.
    UserTime local{(DWORD)CALENDAR_FIRST_YEAR, 0, 0, 0, 0, 0};
    GetLocalUsertime(AppNow(), &local);
    return local;
}
} // namespace

int LocalDateFieldPart(DWORD nDateFormat, int nPos)
{
    return (int)DateFieldPart(nDateFormat, nPos);
}

int LocalDaysInMonth(int nYear, int nMonth)
{
    int nDays = 31;
    GetDaysInMonth(nYear, nMonth, &nDays);
    return nDays;
}

CLocalDateTimeDlg::CLocalDateTimeDlg(CWnd*) : TLocalWindow(IDD_LOCAL_DATE_TIME, 1749)
{
    const UserTime today = TodayOnThePc();
    // A clock outside the years the fields offer shows the nearest of them.
    m_nYear = std::clamp((int)today.m_nYear, CALENDAR_FIRST_YEAR, CALENDAR_LAST_YEAR);
    m_nMonth = std::clamp((int)today.m_nMonth, 0, 11);
    // Year and month are settled before this line because the day's upper limit depends on both.
    m_nDay = std::clamp((int)today.m_nDay, 0, LocalDaysInMonth(m_nYear, m_nMonth) - 1);
}

// Month and day stay 0-based here as in the members: 5 March 2024 is {2024, 2, 4, ...}.
UserTime CLocalDateTimeDlg::Moment() const
{
    return {(DWORD)m_nYear, (DWORD)m_nMonth, (DWORD)m_nDay, (DWORD)m_nHour, (DWORD)m_nMinute, (DWORD)m_nSecond};
}

void CLocalDateTimeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDateTimeViewDlg::DoDataExchange(pDX);
    DDX_Control(pDX, ID_LABEL1, m_stLabel1);
    DDX_Control(pDX, ID_LABEL1 + 1, m_stLabel2);
    for (int i = 0; i < 3; ++i)
        DDX_Control(pDX, ID_DATE + i, m_stDate[i]);
    DDX_Control(pDX, ID_TIME, m_stTime);
    DDX_Control(pDX, ID_PLAY, m_btnPlay);
}

BOOL CLocalDateTimeDlg::OnInitDialog()
{
    CDateTimeViewDlg::OnInitDialog();
    InitControls();
    return TRUE;
}

void CLocalDateTimeDlg::InitControls()
{
    zr::ResourceHandleScope scope(Resources());
    StyleCaption(m_stLabel1, Text(5422), 15, 9, 70);
    StyleCaption(m_stLabel2, Text(5423), 15, 32, 70);
    for (int i = 0; i < 3; ++i)
    {
        StyleField(m_stDate[i], kDateX[i], 8, 50);
        ShowDateField(i);
    }
    StyleField(m_stTime, 180, 31, 190);
    ShowTime();
    StyleSearchCommandButton(m_btnPlay, Resources(), 5563);
    m_btnPlay.MoveWindow(304, 396, 97, 22);
    // Asked once, when the controls are set up. OnPlay makes its own check for remote playback at
    // the click.
    if (LocalPlayButtonBlocked(this))
        m_btnPlay.Enable(FALSE);
}

void CLocalDateTimeDlg::ShowDateField(int nPos)
{
    // The members hold year, month and day, not field positions; the date format decides at each
    // call which of them this position shows.
    Rewrite(m_stDate[nPos], DateFieldText(DateFieldPart(DateFormat(), nPos), Moment()));
}

void CLocalDateTimeDlg::ShowTime()
{
    m_stTime.SetText(TimeFieldText((DWORD)m_nHour, (DWORD)m_nMinute, (DWORD)m_nSecond));
}

BOOL CLocalDateTimeDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == STN_CLICKED && id >= ID_DATE && id < ID_DATE + 3)
        OnDateFieldClick(id - ID_DATE);
    else if (code == STN_CLICKED && id == ID_TIME)
        OnTimeFieldClick();
    else if (code == BN_CLICKED && id == ID_PLAY)
        OnPlay(); // may end the frame: nothing of the view is touched after
    else
        return CDateTimeViewDlg::OnCommand(wParam, lParam);
    return TRUE;
}

// ---- the fields --------------------------------------------------------------------------------------------

void CLocalDateTimeDlg::OnDateFieldClick(int nPos)
{
    if (nPos < 0 || nPos > 2)
        return;
    OpenDatePicker(m_stDate[nPos], nPos, DateFieldPart(DateFormat(), nPos), Moment());
}

void CLocalDateTimeDlg::OnTimeFieldClick()
{
    // TIME_FIELD has the same number as the first date field, but the two do not clash: a picked
    // time arrives in OnTimePicked, which ignores the id.
    OpenTimePicker(m_stTime, TIME_FIELD, Moment());
}
void CLocalDateTimeDlg::OnListPicked(int nFieldId, int nIndex)
{
    if (nFieldId < 0 || nFieldId > 2 || nIndex < 0)
        return;
    // The list index means a year, a month or a day depending on the format's part at this
    // position. With 2000 as the first year, index 24 in the year field gives 2024. An index
    // outside its part's range changes nothing, such as 30 in a month of 30 days.
    const int nPart = LocalDateFieldPart(DateFormat(), nFieldId);
    if (nPart == 0 && nIndex < CALENDAR_YEARS)
        m_nYear = CALENDAR_FIRST_YEAR + nIndex;
    else if (nPart == 1 && nIndex < 12)
        m_nMonth = nIndex;
    else if (nPart == 2 && nIndex < LocalDaysInMonth(m_nYear, m_nMonth))
        m_nDay = nIndex;
    else
        return;
    ShowDateField(nFieldId);
    // The day stays inside its month (31 March becomes 28 or 29 February).
    const int nLastDay = LocalDaysInMonth(m_nYear, m_nMonth) - 1;
    // 31 March is m_nDay 30; picking February 2023 makes nLastDay 27, so the day becomes 27, shown
    // as the 28th. A new year can do the same to 29 February. The earlier day is not kept, so
    // going back to March leaves the 28th.
    if (m_nDay > nLastDay)
    {
        m_nDay = nLastDay;
        // The format may put the day at any of the three positions, so its field is searched for
        // by part 2 and redrawn.
        for (int nPos = 0; nPos < 3; ++nPos)
            if (LocalDateFieldPart(DateFormat(), nPos) == 2)
                ShowDateField(nPos);
    }
}

void CLocalDateTimeDlg::OnTimePicked(int /*nFieldId*/, int nHour, int nMinute, int nSecond)
{
    m_nHour = std::clamp(nHour, 0, 23);
    m_nMinute = std::clamp(nMinute, 0, 59);
    m_nSecond = std::clamp(nSecond, 0, 59);
    ShowTime();
}

// ---- Play ------------------------------------------------------------------------------------------------

DWORD CLocalDateTimeDlg::RecorderTime() const
{
    const UserTime t = Moment();
    CMainDlgMedia* pMain = Main();
    // The main dialog's own conversion is used when there is one; otherwise the plain conversion
    // runs with its last three arguments 0.
    return pMain != nullptr ? pMain->GetUsertimeToTime_t(&t) : UsertimeToTime_t(&t, 0, 0, 0);
}

void CLocalDateTimeDlg::OnPlay()
{
    ClosePickers();
    // With remote playback running the click only closes the pickers: nothing is posted and the
    // frame stays open.
    if (RemotePlaybackRuns())
        return;
    const DWORD t = RecorderTime();
    // A local player that already runs with a list is only moved to the time t; otherwise a new
    // request starting at t is posted.
    if (!LocalPlayerRunsWithList(this))
    {
        // An empty name asks for every set.
        std::memset(&m_request, 0, sizeof(m_request));
        m_request.m_tStart = t;
        SetLocalPlayKey(this, 0);
        PostLocalPlayRequest(this, &m_request);
    }
    else
        SeekLocalPlayer(this, SEEK_FROM_DAY_VIEW, "", t);
    // Both ways end here, and this must stay the last statement because the view may not outlive
    // the frame.
    CloseLocalFrame(this);
}
