// The local day view (LocalDayView.h).
#include "LocalDayView.h"

#include "LocalSearchDlg.h"
#include "LocalViewPlay.h"

#include "SearchPickers.h"
#include "SearchView.h"
#include "TimeText.h"
#include "afxres.h"
#include "afxtooltip.h"
#include "mediahost.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr COLORREF kCaptionText = RGB(90, 90, 120);
constexpr COLORREF kStartLine = RGB(0, 255, 255);
constexpr int ID_CAPTION1 = 790;
constexpr int ID_CHANNEL_HEAD = 792;
constexpr int ID_CHANNEL = 793;
constexpr int ID_SWATCH = 809;
constexpr int ID_DATE = 815;
constexpr int ID_TIME = 816;
constexpr int ID_SCALE = 820;
constexpr int ID_LEGEND = 824;
constexpr int ID_PLAY = 482;
constexpr int ID_PREV = 483;
constexpr int TIME_FIELD = 1;
constexpr DWORD kFirstBadTime = 0x80000000u;

void SplitTime(int t, DWORD* h, DWORD* m, DWORD* s)
{
    t = std::clamp(t, 0, DAY_SECONDS);
    *h = (DWORD)(t / 3600);
    *m = (DWORD)((t % 3600) / 60);
    *s = (DWORD)(t % 60);
}

// -1, 0 or 1 as the date of u lies before, on or after (nYear, nMonth, nDay).
int CompareDate(const UserTime& u, int nYear, int nMonth, int nDay)
{
    const long long a = (long long)u.m_nYear * 10000 + u.m_nMonth * 100 + u.m_nDay;
    const long long b = (long long)nYear * 10000 + nMonth * 100 + nDay;
    return a < b ? -1 : (a > b ? 1 : 0);
}


} // namespace

BOOL NodeDayPart(const DaySegmentNode& node, int nYear, int nMonth, int nDay, int* pnStart, int* pnEnd)
{
    if (node.m_tStart >= kFirstBadTime || node.m_tEnd >= kFirstBadTime || node.m_byKind >= LOCAL_DAY_KINDS)
        return FALSE;
    UserTime s{}, e{};
    GetTime_tToUsertime((LONG)node.m_tStart, &s);
    GetTime_tToUsertime((LONG)node.m_tEnd, &e);
    const int nStartCmp = CompareDate(s, nYear, nMonth, nDay);
    const int nEndCmp = CompareDate(e, nYear, nMonth, nDay);
    if (nStartCmp > 0 || nEndCmp < 0)
        return FALSE;
    // The whole date decides, so a segment that runs past a month does not take another month's times.
    *pnStart = nStartCmp == 0 ? (int)(s.m_nHour * 3600 + s.m_nMinute * 60 + s.m_nSecond) : 0;
    *pnEnd = nEndCmp == 0 ? (int)(e.m_nHour * 3600 + e.m_nMinute * 60 + e.m_nSecond) : DAY_SECONDS - 1;
    return TRUE;
}

BEGIN_MESSAGE_MAP(CLocalDayDlg, CLocalViewDlg)
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONUP()
ON_WM_MOUSEWHEEL()
ON_NOTIFY_EX(TTN_NEEDTEXT, 0, OnToolTipText)
END_MESSAGE_MAP()

CLocalDayDlg::CLocalDayDlg(int nYear, int nMonth, int nDay, DaySegmentNode* pNodes, CWnd*)
    : CLocalViewDlg(IDD_LOCAL_DAY, 1757), m_nYear(nYear), m_nMonth(nMonth), m_nDay(nDay), m_pNodes(pNodes),
      m_rcBars(DAY_BAR_LEFT, DAY_BAR_TOP, 402, DAY_BAR_BOTTOM)
{
}

CLocalDayDlg::~CLocalDayDlg()
{
    FreeDaySegmentList(m_pNodes);
}

void CLocalDayDlg::DoDataExchange(CDataExchange* pDX)
{
    CLocalViewDlg::DoDataExchange(pDX);
    DDX_Control(pDX, ID_CAPTION1, m_stCaption1);
    DDX_Control(pDX, ID_CAPTION1 + 1, m_stCaption2);
    DDX_Control(pDX, ID_CHANNEL_HEAD, m_stChannelHead);
    for (int c = 0; c < LOCAL_DAY_ROWS; ++c)
        DDX_Control(pDX, ID_CHANNEL + c, m_stChannel[c]);
    for (int k = 0; k < LOCAL_DAY_KINDS; ++k)
    {
        DDX_Control(pDX, ID_SWATCH + k, m_stSwatch[k]);
        DDX_Control(pDX, ID_LEGEND + k, m_stLegend[k]);
    }
    DDX_Control(pDX, ID_DATE, m_stDate);
    DDX_Control(pDX, ID_TIME, m_stTime);
    for (int k = 0; k < 4; ++k)
        DDX_Control(pDX, ID_SCALE + k, m_stScale[k]);
    DDX_Control(pDX, ID_PLAY, m_btnPlay);
    DDX_Control(pDX, ID_PREV, m_btnPrev);
}

BOOL CLocalDayDlg::OnInitDialog()
{
    CLocalViewDlg::OnInitDialog();
    {
        zr::ResourceHandleScope scope(Resources());
        LoadDayBarBitmaps(m_bmpHighlight, m_bmpKind, m_rgnBars, m_rcBars);
        InitDayViewControls();
        InitOwnControls();
    }
    UpdateScaleLabels();
    return TRUE;
}

void CLocalDayDlg::InitDayViewControls()
{
    const DayBarControls c{m_toolTip, m_stChannelHead, m_stChannel, m_stSwatch, m_stLegend,
                           m_stScale,  m_stDate,        m_stTime,    m_btnPrev};
    InitDayBarControls(this, c, Resources(), [this](UINT nId) { return Text(nId); });
}

void CLocalDayDlg::InitOwnControls()
{
    StyleDayLabel(m_stCaption1, kCaptionText, kCaptionText, FALSE);
    m_stCaption1.SetText(Text(5422));
    m_stCaption1.MoveWindow(15, 9, 70, 14);
    StyleDayLabel(m_stCaption2, kCaptionText, kCaptionText, FALSE);
    m_stCaption2.SetText(Text(5423));
    m_stCaption2.MoveWindow(15, 32, 70, 14);
    m_stDate.MoveWindow(150, 8, 210, 14);
    m_stDate.SetText(DateText());
    m_stTime.MoveWindow(150, 31, 210, 14);
    StyleSearchCommandButton(m_btnPlay, Resources(), 5563);
    m_btnPlay.MoveWindow(304, 396, 97, 22);
    if (LocalPlayButtonBlocked(this))
        m_btnPlay.Enable(FALSE);
    // After a play the cursor stands where it started.
    const LocalPlayResume& resume = Resume();
    if (resume.m_bValid == 1)
    {
        UserTime start{};
        const LONG t = (LONG)resume.m_nValue;
        GetTime_tToUsertime(t < 0 ? 0 : t, &start);
        SetCursorTime((int)(start.m_nHour * 3600 + start.m_nMinute * 60 + start.m_nSecond));
    }
}

CString CLocalDayDlg::DateText() const
{
    return DayDateText(Main() != nullptr ? Main()->m_nDateFormat.load() : 0, m_nYear, m_nMonth, m_nDay);
}

void CLocalDayDlg::ClosePickers()
{
    if (m_pSearchDlg != nullptr)
        m_pSearchDlg->ClosePickers();
}

int CLocalDayDlg::ClampX(int x) const
{
    return std::clamp(x, DAY_BAR_LEFT, Right() - 1);
}

void CLocalDayDlg::InvalidateBars()
{
    if (GetSafeHwnd() != nullptr)
        InvalidateRect(&m_rcBars, TRUE);
}

void CLocalDayDlg::UpdateScaleLabels()
{
    UpdateDayScaleLabels(m_stScale, m_window.nStart, m_window.nSecPerPixel);
}

BOOL CLocalDayDlg::SetCursorOverBars(int x, int y)
{
    return SetHandOverDayBars(m_rgnBars, x, y);
}

// ---- painting ------------------------------------------------------------------------------------------

BOOL CLocalDayDlg::OnEraseBkgnd(CDC* pDC)
{
    if (m_bmpBack.GetSafeHandle() != nullptr)
        DrawBitmap(pDC, HBITMAP(m_bmpBack.GetSafeHandle()), CRect(0, 0, SEARCH_VIEW_W, SEARCH_VIEW_H), FALSE, 0);
    DrawChosenTime(pDC);
    DrawRecordBars(pDC);
    // A drag under way keeps its rectangle on the screen, so the next XOR still erases it.
    if (m_nDragLeft != -1 && m_nDragRight != -1)
        XorDragRect(pDC, m_nDragLeft, m_nDragRight);
    return TRUE;
}

void CLocalDayDlg::DrawChosenTime(CDC* pDC)
{
    const int xc = m_window.TimeToX(CursorTime());
    if (xc < DAY_BAR_LEFT)
        DrawHighlight(pDC, DAY_BAR_LEFT, Right());
    else if (xc < Right())
    {
        DrawHighlight(pDC, xc, Right());
        DrawTimeLine(pDC, xc, kStartLine);
    }
}

void CLocalDayDlg::DrawHighlight(CDC* pDC, int x0, int x1)
{
    DrawDayHighlight(pDC, m_bmpHighlight, x0, x1, Right());
}

void CLocalDayDlg::DrawTimeLine(CDC* pDC, int x, COLORREF cr)
{
    DrawDayTimeLine(pDC, x, cr);
}

void CLocalDayDlg::DrawRecordBars(CDC* pDC)
{
    std::fill(std::begin(m_nLastBarEnd), std::end(m_nLastBarEnd), 0);
    for (const DaySegmentNode* p = m_pNodes; p != nullptr; p = p->m_pNext)
    {
        int s = 0, e = 0;
        if (!NodeDayPart(*p, m_nYear, m_nMonth, m_nDay, &s, &e))
            continue;
        for (int c = 0; c < LOCAL_DAY_ROWS; ++c)
        {
            if ((p->m_dwChannelMask & (1u << c)) != 0)
                DrawRecordBar(pDC, c, p->m_byKind, s, e);
        }
    }
}

void CLocalDayDlg::DrawRecordBar(CDC* pDC, int nChannel, int nKind, int nStart, int nEnd)
{
    DrawDayRecordBar(pDC, m_bmpKind, m_window, Right(), nChannel, nKind, nStart, nEnd, m_nLastBarEnd);
}

void CLocalDayDlg::XorDragRect(CDC* pDC, int xl, int xr)
{
    XorDayDragRect(pDC, xl, xr);
}

void CLocalDayDlg::EraseDragRect()
{
    if (m_nDragLeft != -1 && m_nDragRight != -1 && GetSafeHwnd() != nullptr)
    {
        CClientDC dc(this);
        XorDragRect(&dc, m_nDragLeft, m_nDragRight);
    }
    m_nDragLeft = -1;
    m_nDragRight = -1;
}

// ---- mouse and keys ------------------------------------------------------------------------------------

void CLocalDayDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    ClosePickers();
    if (point.x >= DAY_BAR_LEFT && point.x < Right() && point.y >= DAY_BAR_TOP && point.y <= DAY_BAR_BOTTOM)
    {
        m_nDragAnchor = ClampX(point.x);
        SetCapture();
    }
    else
        m_nDragAnchor = -1;
    CLocalViewDlg::OnLButtonDown(nFlags, point);
}

void CLocalDayDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    SetCursorOverBars(point.x, point.y);
    if (m_nDragAnchor != -1 && (nFlags & MK_LBUTTON) != 0)
    {
        const int x = ClampX(point.x);
        CClientDC dc(this);
        if (m_nDragLeft != -1 && m_nDragRight != -1)
            XorDragRect(&dc, m_nDragLeft, m_nDragRight);
        XorDragRect(&dc, m_nDragAnchor, x);
        m_nDragLeft = m_nDragAnchor;
        m_nDragRight = x;
        return;
    }
    ClosePickers();
}

void CLocalDayDlg::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_nDragAnchor == -1)
        return;
    const int x = ClampX(point.x);
    if (x == m_nDragAnchor)
        SetCursorTime(m_window.XToTime(x));
    else if (m_nDragLeft != -1 && m_nDragRight != -1)
    {
        m_window.DragZoom(m_nDragAnchor, x);
        AfterWindowChange();
    }
    ReleaseCapture();
    m_nDragAnchor = -1;
    CLocalViewDlg::OnLButtonUp(nFlags, point);
}

void CLocalDayDlg::AfterWindowChange()
{
    EraseDragRect();
    UpdateScaleLabels();
    InvalidateBars();
}

void CLocalDayDlg::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (m_window.ZoomOut())
        AfterWindowChange();
    CLocalViewDlg::OnRButtonUp(nFlags, point);
}

BOOL CLocalDayDlg::OnMouseWheel(UINT /*nFlags*/, short zDelta, CPoint /*pt*/)
{
    m_window.Pan(zDelta);
    AfterWindowChange();
    return TRUE;
}

BOOL CLocalDayDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_LEFT || pMsg->wParam == VK_RIGHT))
        StepTime(pMsg->wParam == VK_LEFT ? -1 : 1);
    return CLocalViewDlg::PreTranslateMessage(pMsg);
}

BOOL CLocalDayDlg::OnToolTipText(UINT /*nId*/, NMHDR* pNMHDR, LRESULT* pResult)
{
    const int nKind = DayKindOfToolTip(pNMHDR);
    if (nKind < 0)
        return FALSE;
    FillDayToolTip(pNMHDR, Text(DayKindTextId(nKind)), pResult);
    return TRUE;
}

// ---- the cursor ----------------------------------------------------------------------------------------

void CLocalDayDlg::SetCursorTime(int t)
{
    SplitTime(t, &m_nCursorHour, &m_nCursorMinute, &m_nCursorSecond);
    m_stTime.SetText(DayTimeText((int)m_nCursorHour, (int)m_nCursorMinute, (int)m_nCursorSecond));
    InvalidateBars();
}

void CLocalDayDlg::StepTime(int nDirection)
{
    SetCursorTime(std::clamp(CursorTime() + nDirection * m_window.nSecPerPixel, 0, DAY_SECONDS));
}

void CLocalDayDlg::OnTimePicked(int /*nFieldId*/, int nHour, int nMinute, int nSecond)
{
    SetCursorTime(nHour * 3600 + nMinute * 60 + nSecond);
}

void CLocalDayDlg::OnTimeLabel()
{
    if (m_pSearchDlg == nullptr)
        return;
    TimePickerRequest request{};
    request.m_nRows = 3;
    SplitTime(CursorTime(), &request.m_nHour, &request.m_nMinute, &request.m_nSecond);
    CRect rc;
    m_stTime.GetWindowRect(&rc);
    request.m_rcField = rc;
    request.m_ptClick = m_stTime.m_ptClick;
    request.m_nWidth = 358;
    m_pSearchDlg->OpenTimePicker(this, TIME_FIELD, &request);
}

// ---- commands ------------------------------------------------------------------------------------------

BOOL CLocalDayDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == ID_PREV && code == BN_CLICKED)
        OnPrev(); // closes this view: nothing of it is touched after
    else if (id == ID_PLAY && code == BN_CLICKED)
        OnPlay();
    else if (id == ID_TIME && code == STN_CLICKED)
        OnTimeLabel();
    else if (id == ID_DATE && code == STN_CLICKED)
        ClosePickers();
    else
        return CLocalViewDlg::OnCommand(wParam, lParam);
    return TRUE;
}

void CLocalDayDlg::OnPrev()
{
    ClosePickers();
    if (m_pSearchDlg != nullptr)
        m_pSearchDlg->ShowCalendarView();
}

DWORD CLocalDayDlg::CursorRecorderTime() const
{
    UserTime start{(DWORD)m_nYear, (DWORD)m_nMonth, (DWORD)m_nDay, m_nCursorHour, m_nCursorMinute, m_nCursorSecond};
    CMainDlgMedia* pMain = Main();
    return pMain != nullptr ? pMain->GetUsertimeToTime_t(&start) : UsertimeToTime_t(&start, 0, 0, 0);
}

void CLocalDayDlg::OnPlay()
{
    ClosePickers();
    if (RemotePlaybackRuns())
        return;
    const DWORD t = CursorRecorderTime();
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
    RememberPlay(t);
    CloseLocalFrame(this);
}

void CLocalDayDlg::RememberPlay(DWORD t)
{
    LocalPlayResume& resume = Resume();
    ClearLocalPlayResume(resume);
    resume.m_bValid = 1;
    resume.m_nSourceView = LOCAL_RESUME_DAY_VIEW;
    resume.m_nValue = t;
    resume.m_pNodes = CopyDaySegmentList(m_pNodes);
    resume.m_pNodesTail = resume.m_pNodes;
    while (resume.m_pNodesTail != nullptr && resume.m_pNodesTail->m_pNext != nullptr)
        resume.m_pNodesTail = resume.m_pNodesTail->m_pNext;
}
