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
constexpr COLORREF kScaleText = RGB(132, 132, 132);
constexpr COLORREF kValueText = RGB(60, 60, 120);
constexpr COLORREF kTimeHover = RGB(0, 210, 230);
constexpr COLORREF kStartLine = RGB(0, 255, 255);
constexpr COLORREF kDragPen = RGB(255, 0, 0);
constexpr int kBarTop = 70;
constexpr int kBarBottom = 359;
constexpr int kScaleX[4] = {109, 181, 253, 325};
constexpr int kLegendX[LOCAL_DAY_KINDS] = {11, 80, 149, 218, 287, 356};
constexpr UINT kKindText[LOCAL_DAY_KINDS] = {5208, 5130, 5131, 5209, 5132, 5210};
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

void StyleLabel(CSkinStatic& label, COLORREF crNormal, COLORREF crHover, BOOL bMark)
{
    label.SetTextStyle(crHover, crNormal, 0, bMark ? 1 : 0, TRUE, 9, "Arial Bold");
}

CString TimeLabelText(int nHour, int nMinute, int nSecond)
{
    CString text;
    text.Format("%02d : %02d : %02d", nHour, nMinute, nSecond);
    return text;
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
      m_rcBars(DAY_BAR_LEFT, kBarTop, 402, kBarBottom)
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
        m_bmpHighlight.DeleteObject();
        m_bmpHighlight.LoadBitmap(1756);
        for (int k = 0; k < LOCAL_DAY_KINDS; ++k)
        {
            m_bmpKind[k].DeleteObject();
            m_bmpKind[k].LoadBitmap(1763 + k);
        }
        m_rgnBars.DeleteObject();
        m_rgnBars.CreateRectRgnIndirect(&m_rcBars);
        InitDayViewControls();
        InitOwnControls();
    }
    UpdateScaleLabels();
    return TRUE;
}

void CLocalDayDlg::InitDayViewControls()
{
    m_toolTip.Create(this);
    StyleLabel(m_stChannelHead, kCaptionText, kCaptionText, FALSE);
    m_stChannelHead.SetText(Text(5350));
    m_stChannelHead.MoveWindow(32, 55, 70, 14);
    const CString strChannel = Text(5152);
    for (int c = 0; c < LOCAL_DAY_ROWS; ++c)
    {
        CString text;
        text.Format("%s%02d", (LPCSTR)strChannel, c + 1);
        StyleLabel(m_stChannel[c], kCaptionText, kCaptionText, FALSE);
        m_stChannel[c].SetText(text);
        m_stChannel[c].MoveWindow(32, 75 + 18 * c, 70, 14);
    }
    for (int k = 0; k < LOCAL_DAY_KINDS; ++k)
    {
        m_stSwatch[k].SetBitmap(0, 1704 + k);
        m_stSwatch[k].MoveWindow(kLegendX[k], 363, 36, 8);
        m_toolTip.AddWindowTool(&m_stSwatch[k], LPSTR_TEXTCALLBACK);
        m_stLegend[k].SetBitmap(0, 2330 + k);
        m_stLegend[k].SetTextStyle(kCaptionText, kCaptionText, 0, 0, FALSE, 7, "Arial");
        m_stLegend[k].SetText(Text(kKindText[k]));
        m_stLegend[k].MoveWindow(kLegendX[k] - 11, 375, 57, 12);
        m_stLegend[k].ShowWindow(SW_SHOW);
    }
    for (int k = 0; k < 4; ++k)
    {
        StyleLabel(m_stScale[k], kScaleText, kScaleText, FALSE);
        m_stScale[k].MoveWindow(kScaleX[k], 54, 55, 14);
    }
    m_stDate.SetBitmap(0, 1700);
    StyleLabel(m_stDate, kValueText, kValueText, FALSE);
    m_stTime.SetBitmap(0, 1700);
    StyleLabel(m_stTime, kValueText, kTimeHover, TRUE);
    m_stTime.SetText(TimeLabelText(0, 0, 0));
    StyleSearchCommandButton(m_btnPrev, Resources(), 5583);
    m_btnPrev.MoveWindow(2, 396, 97, 22);
}

void CLocalDayDlg::InitOwnControls()
{
    StyleLabel(m_stCaption1, kCaptionText, kCaptionText, FALSE);
    m_stCaption1.SetText(Text(5422));
    m_stCaption1.MoveWindow(15, 9, 70, 14);
    StyleLabel(m_stCaption2, kCaptionText, kCaptionText, FALSE);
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
    const DWORD nFormat = Main() != nullptr ? Main()->m_nDateFormat : 0;
    CString text;
    if (nFormat == 0)
        text.Format("%04d - %02d - %02d", m_nYear, m_nMonth + 1, m_nDay + 1);
    else if (nFormat == 1)
        text.Format("%02d - %02d - %04d", m_nMonth + 1, m_nDay + 1, m_nYear);
    else
        text.Format("%02d - %02d - %04d", m_nDay + 1, m_nMonth + 1, m_nYear);
    return text;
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
    for (int k = 0; k < 4; ++k)
    {
        const int t = m_window.nStart + 72 * k * m_window.nSecPerPixel;
        m_stScale[k].ShowWindow(SW_HIDE);
        m_stScale[k].SetText(ScaleLabelText(t).c_str());
        m_stScale[k].ShowWindow(SW_SHOW);
    }
}

BOOL CLocalDayDlg::SetCursorOverBars(int x, int y)
{
    if (m_rgnBars.GetSafeHandle() == nullptr || !m_rgnBars.PtInRegion(x, y))
        return FALSE;
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    return TRUE;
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
    x0 = std::max(x0, DAY_BAR_LEFT);
    x1 = std::min(x1, Right());
    if (x1 <= x0 || m_bmpHighlight.GetSafeHandle() == nullptr)
        return;
    CDC mem;
    if (!mem.CreateCompatibleDC(pDC))
        return;
    CBitmap* pOld = mem.SelectObject(&m_bmpHighlight);
    pDC->BitBlt(x0, kBarTop, x1 - x0, kBarBottom - kBarTop, &mem, x0 - DAY_BAR_LEFT, 0, SRCCOPY);
    mem.SelectObject(pOld);
}

void CLocalDayDlg::DrawTimeLine(CDC* pDC, int x, COLORREF cr)
{
    CPen pen(PS_SOLID, 1, cr);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CGdiObject* pOldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
    const int nOldRop = pDC->SetROP2(R2_XORPEN);
    pDC->MoveTo(x, kBarTop);
    pDC->LineTo(x, kBarBottom);
    pDC->SetROP2(nOldRop);
    pDC->SelectObject(pOldPen);
    if (pOldBrush != nullptr)
        pDC->SelectObject(pOldBrush);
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
    if (nChannel < 0 || nChannel >= LOCAL_DAY_ROWS || nKind < 0 || nKind >= LOCAL_DAY_KINDS)
        return;
    int x0 = 0, x1 = 0;
    if (!DayBarColumns(m_window, Right(), nStart, nEnd, &m_nLastBarEnd[nChannel], &x0, &x1))
        return;
    DrawBitmap(pDC, HBITMAP(m_bmpKind[nKind].GetSafeHandle()), CRect(x0, 76 + 18 * nChannel, x1, 84 + 18 * nChannel),
               TRUE, 0);
}

void CLocalDayDlg::XorDragRect(CDC* pDC, int xl, int xr)
{
    CPen pen(PS_SOLID, 2, kDragPen);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CGdiObject* pOldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
    const int nOldRop = pDC->SetROP2(R2_XORPEN);
    pDC->Rectangle(std::min(xl, xr), kBarTop, std::max(xl, xr), kBarBottom);
    pDC->SetROP2(nOldRop);
    pDC->SelectObject(pOldPen);
    if (pOldBrush != nullptr)
        pDC->SelectObject(pOldBrush);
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
    if (point.x >= DAY_BAR_LEFT && point.x < Right() && point.y >= kBarTop && point.y <= kBarBottom)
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
    auto* pInfo = reinterpret_cast<NMTTDISPINFO*>(pNMHDR);
    if ((pInfo->uFlags & TTF_IDISHWND) == 0)
        return FALSE;
    const int id = ::GetDlgCtrlID((HWND)pNMHDR->idFrom);
    if (id < ID_SWATCH || id >= ID_SWATCH + LOCAL_DAY_KINDS)
        return FALSE;
    const CString text = Text(kKindText[id - ID_SWATCH]);
    std::memset(pInfo->szText, 0, sizeof(pInfo->szText));
    std::strncpy(pInfo->szText, (LPCSTR)text, sizeof(pInfo->szText) - 1);
    pInfo->szText[Utf8CutLength(pInfo->szText, std::strlen(pInfo->szText), sizeof(pInfo->szText) - 1)] = '\0';
    pInfo->lpszText = pInfo->szText;
    *pResult = 0;
    return TRUE;
}

// ---- the cursor ----------------------------------------------------------------------------------------

void CLocalDayDlg::SetCursorTime(int t)
{
    SplitTime(t, &m_nCursorHour, &m_nCursorMinute, &m_nCursorSecond);
    m_stTime.SetText(TimeLabelText((int)m_nCursorHour, (int)m_nCursorMinute, (int)m_nCursorSecond));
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
