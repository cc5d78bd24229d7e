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
constexpr COLORREF kLabelText = RGB(90, 90, 120);
constexpr COLORREF kValueText = RGB(60, 60, 120);
constexpr COLORREF kTimeHover = RGB(0, 210, 230);
constexpr int ID_LABEL1 = 790;
constexpr int ID_DATE = 792;
constexpr int ID_TIME = 795;
constexpr int ID_PLAY = 482;
constexpr int kDateX[3] = {140, 215, 290};
constexpr int TIME_FIELD = 0;

UserTime TodayOnThePc()
{
    UserTime local{(DWORD)CALENDAR_FIRST_YEAR, 0, 0, 0, 0, 0};
    GetLocalUsertime(AppNow(), &local);
    return local;
}
} // namespace

int LocalDateFieldPart(DWORD nDateFormat, int nPos)
{
    static const int kParts[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 1, 0}};
    const int f = nDateFormat == 0 ? 0 : (nDateFormat == 1 ? 1 : 2);
    return kParts[f][std::clamp(nPos, 0, 2)];
}

int LocalDaysInMonth(int nYear, int nMonth)
{
    int nFirst = 0, nDays = 0;
    GetMonthGeometry(nYear, std::clamp(nMonth, 0, 11), &nFirst, &nDays);
    return std::clamp(nDays, 1, 31);
}

BEGIN_MESSAGE_MAP(CLocalDateTimeDlg, CLocalViewDlg)
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CLocalDateTimeDlg::CLocalDateTimeDlg(CWnd*) : CLocalViewDlg(IDD_LOCAL_DATE_TIME, 1749)
{
    const UserTime today = TodayOnThePc();
    // A clock outside the years the fields offer shows the nearest of them.
    m_nYear = std::clamp((int)today.m_nYear, CALENDAR_FIRST_YEAR, CALENDAR_LAST_YEAR);
    m_nMonth = std::clamp((int)today.m_nMonth, 0, 11);
    m_nDay = std::clamp((int)today.m_nDay, 0, LocalDaysInMonth(m_nYear, m_nMonth) - 1);
}

void CLocalDateTimeDlg::DoDataExchange(CDataExchange* pDX)
{
    CLocalViewDlg::DoDataExchange(pDX);
    DDX_Control(pDX, ID_LABEL1, m_stLabel1);
    DDX_Control(pDX, ID_LABEL1 + 1, m_stLabel2);
    for (int i = 0; i < 3; ++i)
        DDX_Control(pDX, ID_DATE + i, m_stDate[i]);
    DDX_Control(pDX, ID_TIME, m_stTime);
    DDX_Control(pDX, ID_PLAY, m_btnPlay);
}

BOOL CLocalDateTimeDlg::OnInitDialog()
{
    CLocalViewDlg::OnInitDialog();
    BuildDateChoices();
    InitControls();
    return TRUE;
}

void CLocalDateTimeDlg::BuildDateChoices()
{
    for (int i = 0; i < CALENDAR_YEARS; ++i)
        snprintf(m_szYearChoices[i], sizeof(m_szYearChoices[i]), "%04d", CALENDAR_FIRST_YEAR + i);
    for (int i = 0; i < 12; ++i)
        snprintf(m_szMonthChoices[i], sizeof(m_szMonthChoices[i]), "%02d", i + 1);
    for (int i = 0; i < 31; ++i)
        snprintf(m_szDayChoices[i], sizeof(m_szDayChoices[i]), "%02d", i + 1);
}

void CLocalDateTimeDlg::InitControls()
{
    zr::ResourceHandleScope scope(Resources());
    CSkinStatic* labels[2] = {&m_stLabel1, &m_stLabel2};
    for (int i = 0; i < 2; ++i)
    {
        labels[i]->SetTextStyle(kLabelText, kLabelText, 0, 0, TRUE, 9, "Arial Bold");
        labels[i]->SetText(Text(5422 + i));
        labels[i]->MoveWindow(15, 9 + 23 * i, 70, 14);
    }
    for (int i = 0; i < 3; ++i)
    {
        m_stDate[i].SetBitmap(0, 1700);
        // The date fields keep their colour under the pointer.
        m_stDate[i].SetTextStyle(kValueText, kValueText, 0, 1, TRUE, 9, "Arial Bold");
        m_stDate[i].MoveWindow(kDateX[i], 8, 50, 14);
        ShowDateField(i);
    }
    m_stTime.SetBitmap(0, 1700);
    m_stTime.SetTextStyle(kTimeHover, kValueText, 0, 1, TRUE, 9, "Arial Bold");
    m_stTime.MoveWindow(180, 31, 190, 14);
    ShowTime();
    StyleSearchCommandButton(m_btnPlay, Resources(), 5563);
    m_btnPlay.MoveWindow(304, 396, 97, 22);
    if (LocalPlayButtonBlocked(this))
        m_btnPlay.Enable(FALSE);
}

DWORD CLocalDateTimeDlg::DateFormat() const
{
    return Main() != nullptr ? Main()->m_nDateFormat.load() : 0;
}

void CLocalDateTimeDlg::ShowDateField(int nPos)
{
    char text[40] = {};
    const int nPart = LocalDateFieldPart(DateFormat(), nPos);
    if (nPart == 0)
        snprintf(text, sizeof(text), "%04d.", m_nYear);
    else
        snprintf(text, sizeof(text), "%02d.", (nPart == 1 ? m_nMonth : m_nDay) + 1);
    // Hidden and shown again, so that the transparent label repaints its background.
    m_stDate[nPos].ShowWindow(SW_HIDE);
    m_stDate[nPos].SetText(text);
    m_stDate[nPos].ShowWindow(SW_SHOW);
}

void CLocalDateTimeDlg::ShowTime()
{
    char text[40] = {};
    snprintf(text, sizeof(text), "%02d : %02d : %02d", m_nHour, m_nMinute, m_nSecond);
    m_stTime.SetText(text);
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
        return CLocalViewDlg::OnCommand(wParam, lParam);
    return TRUE;
}

void CLocalDateTimeDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_pSearchDlg != nullptr)
        m_pSearchDlg->ClosePickers();
    CLocalViewDlg::OnMouseMove(nFlags, point);
}

// ---- the fields --------------------------------------------------------------------------------------------

void CLocalDateTimeDlg::OnDateFieldClick(int nPos)
{
    if (m_pSearchDlg == nullptr || nPos < 0 || nPos > 2)
        return;
    CString current;
    m_stDate[nPos].GetWindowText(current);
    if (current.IsEmpty())
        return;
    auto request = std::make_unique<ListPickerRequest>();
    std::memset(request.get(), 0, sizeof(ListPickerRequest));
    BOOL bFourColumns = TRUE;
    const int nPart = LocalDateFieldPart(DateFormat(), nPos);
    if (nPart == 0)
    {
        request->m_nCount = CALENDAR_YEARS;
        for (int i = 0; i < CALENDAR_YEARS; ++i)
            std::memcpy(request->m_szItems[i], m_szYearChoices[i], sizeof(m_szYearChoices[i]));
        request->m_nWidth = 210;
    }
    else if (nPart == 1)
    {
        request->m_nCount = 12;
        for (int i = 0; i < 12; ++i)
            std::memcpy(request->m_szItems[i], m_szMonthChoices[i], sizeof(m_szMonthChoices[i]));
        request->m_nWidth = 50;
        bFourColumns = FALSE;
    }
    else
    {
        const int nDays = LocalDaysInMonth(m_nYear, m_nMonth);
        request->m_nCount = (DWORD)nDays;
        for (int i = 0; i < nDays; ++i)
            std::memcpy(request->m_szItems[i], m_szDayChoices[i], sizeof(m_szDayChoices[i]));
        request->m_nWidth = 180;
    }
    CRect rc;
    m_stDate[nPos].GetWindowRect(&rc);
    request->m_rcField = rc;
    request->m_ptClick = m_stDate[nPos].m_ptClick;
    m_pSearchDlg->OpenListPicker(this, nPos, request.get(), 0, bFourColumns);
}

void CLocalDateTimeDlg::OnTimeFieldClick()
{
    if (m_pSearchDlg == nullptr)
        return;
    TimePickerRequest request{};
    request.m_nRows = 3;
    request.m_nHour = (DWORD)m_nHour;
    request.m_nMinute = (DWORD)m_nMinute;
    request.m_nSecond = (DWORD)m_nSecond;
    CRect rc;
    m_stTime.GetWindowRect(&rc);
    request.m_rcField = rc;
    request.m_ptClick = m_stTime.m_ptClick;
    request.m_nWidth = 358;
    m_pSearchDlg->OpenTimePicker(this, TIME_FIELD, &request);
}

void CLocalDateTimeDlg::OnListPicked(int nFieldId, int nIndex)
{
    if (nFieldId < 0 || nFieldId > 2 || nIndex < 0)
        return;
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
    if (m_nDay > nLastDay)
    {
        m_nDay = nLastDay;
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
    UserTime t{(DWORD)m_nYear, (DWORD)m_nMonth, (DWORD)m_nDay, (DWORD)m_nHour, (DWORD)m_nMinute, (DWORD)m_nSecond};
    CMainDlgMedia* pMain = Main();
    return pMain != nullptr ? pMain->GetUsertimeToTime_t(&t) : UsertimeToTime_t(&t, 0, 0, 0);
}

void CLocalDateTimeDlg::OnPlay()
{
    if (m_pSearchDlg != nullptr)
        m_pSearchDlg->ClosePickers();
    if (RemotePlaybackRuns())
        return;
    const DWORD t = RecorderTime();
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
    CloseLocalFrame(this);
}
