// The local month calendar (LocalCalendarView.h).
#include "LocalCalendarView.h"

#include "LocalSearchDlg.h"

#include "AppMessages.h"
#include "SearchPickers.h"
#include "SearchRules.h"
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
constexpr COLORREF kLabelText = RGB(90, 90, 120);
constexpr COLORREF kSundayText = RGB(255, 0, 0);
constexpr COLORREF kValueText = RGB(60, 60, 120);
constexpr COLORREF kYearHover = RGB(0, 210, 230);
constexpr COLORREF kMonthChosen = RGB(0, 174, 239);
constexpr COLORREF kDayMarked = RGB(255, 255, 255);
constexpr COLORREF kDayHover = RGB(255, 0, 0);
constexpr int ID_LABEL1 = 790;
constexpr int ID_WEEKDAY = 792;
constexpr int ID_YEAR = 799;
constexpr int ID_DAY = 840;
constexpr int ID_MONTH = 890;
constexpr int YEAR_FIELD = 0;
constexpr BYTE kAllKindBits = 0x3F; // bits 0 to 5

int CurrentLocalYear()
{
    UserTime local{(DWORD)CALENDAR_FIRST_YEAR, 0, 0, 0, 0, 0};
    GetLocalUsertime(AppNow(), &local);
    return (int)local.m_nYear;
}
} // namespace

BEGIN_MESSAGE_MAP(CLocalCalendarDlg, CLocalViewDlg)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CLocalCalendarDlg::CLocalCalendarDlg(CWnd*) : CLocalViewDlg(IDD_LOCAL_CALENDAR, 1752) {}

CLocalCalendarDlg::~CLocalCalendarDlg()
{
    FreeDayNodes(&m_yearRecord);
}

void CLocalCalendarDlg::DoDataExchange(CDataExchange* pDX)
{
    CLocalViewDlg::DoDataExchange(pDX);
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

BOOL CLocalCalendarDlg::OnInitDialog()
{
    CLocalViewDlg::OnInitDialog();
    FillYearTexts();
    InitCalendarControls();
    return TRUE;
}

BOOL CLocalCalendarDlg::OnCommand(WPARAM wParam, LPARAM lParam)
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
    return CLocalViewDlg::OnCommand(wParam, lParam);
}

void CLocalCalendarDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_pSearchDlg != nullptr)
        m_pSearchDlg->ClosePickers();
    CLocalViewDlg::OnLButtonDown(nFlags, point);
}

std::string CLocalCalendarDlg::Folder() const
{
    return m_pSearchDlg != nullptr ? m_pSearchDlg->DownloadFolder() : std::string();
}

// ---- set-up ----------------------------------------------------------------------------------------------

void CLocalCalendarDlg::FillYearTexts()
{
    for (int i = 0; i < CALENDAR_YEARS; ++i)
    {
        std::memset(m_szYears[i], 0, sizeof(m_szYears[i]));
        snprintf(m_szYears[i], sizeof(m_szYears[i]), "%d", CALENDAR_FIRST_YEAR + i);
    }
}

void CLocalCalendarDlg::InitCalendarControls()
{
    m_nYearIndex = std::clamp(CurrentLocalYear(), CALENDAR_FIRST_YEAR, CALENDAR_LAST_YEAR) - CALENDAR_FIRST_YEAR;
    zr::ResourceHandleScope scope(Resources());
    InitLabels();
    InitMonthButtons();
    InitYearField();
    for (CSkinDayButton& day : m_btnDay)
    {
        day.SetBitmap(1753);
        day.ShowWindow(SW_HIDE);
    }
    OpenOnLatestRecordings();
}

void CLocalCalendarDlg::InitLabels()
{
    m_stLabel1.SetTextStyle(kLabelText, kLabelText, 0, 0, TRUE, 9, "Arial Bold");
    m_stLabel1.SetText(Text(5424));
    m_stLabel1.MoveWindow(15, 9, 70, 14);
    m_stLabel2.SetTextStyle(kLabelText, kLabelText, 0, 0, TRUE, 9, "Arial Bold");
    m_stLabel2.SetText(Text(5425));
    m_stLabel2.MoveWindow(15, 32, 70, 14);
    for (int k = 0; k < 7; ++k)
    {
        const COLORREF cr = k == 0 ? kSundayText : kLabelText;
        m_stWeekday[k].SetTextStyle(cr, cr, 0, 0, TRUE, 9, "Arial Bold");
        m_stWeekday[k].SetText(Text(5426 + k));
        m_stWeekday[k].MoveWindow(14 + 57 * k, 89, 57, 14);
    }
}

void CLocalCalendarDlg::InitMonthButtons()
{
    for (int k = 0; k < 12; ++k)
    {
        CSkinDayButton& month = m_btnMonth[k];
        month.SetBitmap(2212);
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

void CLocalCalendarDlg::InitYearField()
{
    m_stYear.SetBitmap(0, 1700);
    m_stYear.SetTextStyle(kYearHover, kValueText, 0, 1, TRUE, 9, "Arial Bold");
    m_stYear.MoveWindow(140, 8, 70, 14);
    m_stYear.SetText(m_szYears[m_nYearIndex]);
}

void CLocalCalendarDlg::ShowYearIndex(int nIndex)
{
    m_nYearIndex = std::clamp(nIndex, 0, CALENDAR_YEARS - 1);
    m_stYear.SetText(m_szYears[m_nYearIndex]);
}

void CLocalCalendarDlg::OpenOnLatestRecordings()
{
    const int nFound = FindLocalCalendarYear(Folder(), CurrentLocalYear(), &m_yearRecord);
    if (nFound < 0)
    {
        // Nothing recorded in any year offered: every month stays disabled and no day is shown.
        m_nYear = CALENDAR_FIRST_YEAR + m_nYearIndex;
        ResetYearRecord(&m_yearRecord);
        ApplyMonthButtons();
        if (CMainDlgMedia* pMain = Main())
            pMain->PostMainMessage(WM_SHOW_NOTICE, reinterpret_cast<WPARAM>(static_cast<CWnd*>(m_pSearchDlg)),
                                   MAKE_NOTICE(NOTICE_LOCAL_NO_DATA, 0));
        return;
    }
    m_nYear = nFound;
    m_nMonth = std::max(0, ApplyMonthButtons());
    SelectMonthButton(m_nMonth);
    LayOutShownMonth();
    ShowYearIndex(m_nYear - CALENDAR_FIRST_YEAR);
}

// ---- months and days ---------------------------------------------------------------------------------------

int CLocalCalendarDlg::LoadCalendarYear()
{
    ResetYearRecord(&m_yearRecord);
    ScanCalendarFiles(m_nYear, Folder(), &m_yearRecord);
    return ApplyMonthButtons();
}

int CLocalCalendarDlg::ApplyMonthButtons()
{
    BYTE months[12] = {};
    const int nLast = LocalMonthsWithRecordings(m_yearRecord, months);
    for (int k = 0; k < 12; ++k)
    {
        CSkinDayButton& month = m_btnMonth[k];
        month.m_bHasData = months[k];
        month.Enable(months[k] ? TRUE : FALSE);
        month.SetState(months[k] ? SKIN_NORMAL : SKIN_DISABLED);
    }
    return nLast;
}

void CLocalCalendarDlg::SelectMonthButton(int nMonth)
{
    for (int k = 0; k < 12; ++k)
    {
        if (m_btnMonth[k].m_bHasData == 1)
            m_btnMonth[k].SetState(k == nMonth ? SKIN_SELECTED : SKIN_NORMAL);
    }
}

void CLocalCalendarDlg::LayOutShownMonth()
{
    int nFirst = 0, nDays = 0;
    GetMonthGeometry(m_nYear, m_nMonth, &nFirst, &nDays);
    ShowMonthDays(nFirst, nDays);
}

void CLocalCalendarDlg::ShowMonthDays(int nFirstWeekday, int nDays)
{
    for (CSkinDayButton& day : m_btnDay)
        day.ShowWindow(SW_HIDE);
    const int nMonth = std::clamp(m_nMonth, 0, 11);
    nFirstWeekday = std::clamp(nFirstWeekday, 0, 6);
    nDays = std::clamp(nDays, 0, 31);
    for (int d = 0; d < nDays; ++d)
    {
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
        const bool bMarked = (m_yearRecord.m_abyDays[nMonth][d] & kAllKindBits) != 0;
        day.m_bHasData = bMarked ? 1 : 0;
        if (bMarked)
            day.SetState(SKIN_SELECTED);
        day.ShowWindow(SW_SHOW);
        day.Invalidate();
    }
}

void CLocalCalendarDlg::OnMonthButton(int nMonth)
{
    if (nMonth < 0 || nMonth > 11 || nMonth == m_nMonth || m_btnMonth[nMonth].m_bHasData != 1)
        return;
    for (int k = 0; k < 12; ++k)
    {
        if (m_btnMonth[k].m_bHasData == 1)
            m_btnMonth[k].SetState(k == nMonth ? SKIN_SELECTED : SKIN_NORMAL);
        else
            m_btnMonth[k].SetState(SKIN_DISABLED);
    }
    m_nMonth = nMonth;
    LayOutShownMonth();
}

void CLocalCalendarDlg::OnDayButton(int nDay)
{
    if (m_pSearchDlg == nullptr || nDay < 0 || nDay > 30)
        return;
    m_pSearchDlg->ClosePickers();
    if (m_btnDay[nDay].m_bHasData != 1)
        return;
    DaySegmentNode* pList = TakeDayList(&m_yearRecord, m_nMonth, nDay);
    // Opening the day view closes this calendar.
    m_pSearchDlg->ShowDayView(m_nYear, m_nMonth, nDay, pList);
}

// ---- the year --------------------------------------------------------------------------------------------

void CLocalCalendarDlg::OpenYearPicker()
{
    if (m_pSearchDlg == nullptr || m_szYears[m_nYearIndex][0] == '\0')
        return;
    auto request = std::make_unique<ListPickerRequest>();
    std::memset(request.get(), 0, sizeof(ListPickerRequest));
    request->m_nCount = CALENDAR_YEARS;
    for (int i = 0; i < CALENDAR_YEARS; ++i)
        std::memcpy(request->m_szItems[i], m_szYears[i], sizeof(m_szYears[i]));
    CRect rc;
    m_stYear.GetWindowRect(&rc);
    request->m_rcField = rc;
    request->m_ptClick = m_stYear.m_ptClick;
    request->m_nWidth = 210;
    m_pSearchDlg->OpenListPicker(this, YEAR_FIELD, request.get(), 0, TRUE);
}

void CLocalCalendarDlg::OnListPicked(int /*nFieldId*/, int nIndex)
{
    if (nIndex < 0 || nIndex >= CALENDAR_YEARS || nIndex == m_nYearIndex)
        return;
    ShowYearIndex(nIndex);
    m_nYear = CALENDAR_FIRST_YEAR + nIndex;
    const int nLast = LoadCalendarYear();
    m_nMonth = nLast >= 0 ? nLast : 0;
    if (nLast >= 0)
        SelectMonthButton(nLast);
    LayOutShownMonth();
}
