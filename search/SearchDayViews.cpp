// The day time-bar views (SearchDayViews.h): the bar view and the cursor view of both frames, then the
// remote Play and backup span.
#include "SearchDayViews.h"

#include "RemoteSearchDlg.h"
#include "SearchCalendarViews.h"
#include "SearchFrameRules.h"
#include "SearchOwner.h"
#include "SearchPickers.h"

#include "AppMessages.h"
#include "DvrConnection.h"
#include "TimeText.h"
#include "afxres.h"
#include "afxtooltip.h"
#include "mediahost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
constexpr COLORREF kCaptionText = RGB(90, 90, 120);
constexpr COLORREF kValueText = RGB(60, 60, 120);
// The time lines are drawn with XOR, so these values flip the colour beneath instead of replacing
// it: cyan over a white pixel leaves red, yellow over white leaves blue. Because the two differ,
// lines that fall in one column do not cancel: 00FFFF XOR FFFF00 leaves FF00FF.
constexpr COLORREF kStartLine = RGB(0, 255, 255);
constexpr COLORREF kEndLine = RGB(255, 255, 0);
constexpr int ID_CAPTION1 = 790;
constexpr int ID_CHANNEL_HEAD = 792;
// Base of a run of sixteen ids, 793 to 808, one for each row. The swatches start right after it at
// 809, so a larger DAY_ROWS would run into their ids; the runs from ID_SWATCH, ID_SCALE and
// ID_LEGEND are indexed the same way.
constexpr int ID_CHANNEL = 793;
constexpr int ID_SWATCH = 809;
constexpr int ID_DATE = 815;
constexpr int ID_TIME = 816;
constexpr int ID_END_DATE = 817;
constexpr int ID_END_TIME = 818;
constexpr int ID_SIZE = 819;
constexpr int ID_SCALE = 820;
constexpr int ID_LEGEND = 824;
constexpr int ID_CALCULATE = 480;
constexpr int ID_HIDDEN = 481;
constexpr int ID_PLAY = 482; // Backup in the backup view
constexpr int ID_PREV = 483;
constexpr int ID_START_MODE = 490;
constexpr int ID_END_MODE = 491;
// Field ids handed to the time picker with the request. The OnTimePicked handlers here ignore the
// id that comes back; the backup view goes by its range mode instead.
constexpr int TIME_FIELD_START = 1;
constexpr int TIME_FIELD_END = 3;

// Splits a second of the day into clock fields after clamping it to the day. The upper bound is
// included, so the end of the day comes out as 24:00:00 and not as 00:00:00; 45296 gives 12, 34,
// 56.
void SplitTime(int t, DWORD* h, DWORD* m, DWORD* s)
{
    t = std::clamp(t, 0, DAY_SECONDS);
    *h = (DWORD)(t / 3600);
    *m = (DWORD)((t % 3600) / 60);
    *s = (DWORD)(t % 60);
}

// The bars of the remote frame's segment list: the channels of the frame's mask only.
void DrawSegmentBars(CSearchDayDlg& view, const CRemoteSearchDlg* pFrame, CDC* pDC)
{
    // The last drawn columns belong to one pass over the list. They are cleared before the early
    // return, so the ends left by the previous paint never influence the bars of this one.
    std::fill(std::begin(view.m_nLastBarEnd), std::end(view.m_nLastBarEnd), 0);
    if (pFrame == nullptr || pFrame->m_pSegRecs == nullptr)
        return;
    // A row gets a bar when both the segment and the frame name its channel: a segment mask of 5
    // under a frame mask of 4 draws on row 2 alone.
    const DWORD dwShown = pFrame->m_dwChannelMask;
    for (DWORD i = 0; i < pFrame->m_nSegRecs; ++i)
    {
        const SegmentRecord& rec = pFrame->m_pSegRecs[i];
        int s = 0, e = 0;
        // Times the calendar cannot place (0x80000000 or later) and segments of other days are skipped.
        if (!SegmentDayPart(rec, view.m_nYear, view.m_nMonth, view.m_nDay, &s, &e))
            continue;
        // The kind is worked out once for the segment, so its bar has the same bitmap on all the
        // rows it appears on. A negative result means there is no bar to draw.
        const int k = BarKind(rec.m_byKinds[0]);
        if (k < 0)
            continue;
        // The mask travels in network byte order; bit c stands for row c once it is loaded.
        const DWORD dwMask = LoadBE32(rec.m_byChannelMask);
        for (int c = 0; c < DAY_ROWS; ++c)
        {
            if ((dwMask & dwShown & (1u << c)) != 0)
                view.DrawRecordBar(pDC, c, k, s, e);
        }
    }
}
} // namespace

// ---- the common bar view ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSearchDayDlg, CFrameViewDlg)
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONUP()
ON_WM_MOUSEWHEEL()
ON_NOTIFY_EX(TTN_NEEDTEXT, 0, OnToolTipText)
END_MESSAGE_MAP()

CSearchDayDlg::CSearchDayDlg(UINT nIDD, UINT nBackground, int nYear, int nMonth, int nDay, int nBarsRight)
    : CFrameViewDlg(nIDD, nBackground), m_nYear(nYear), m_nMonth(nMonth), m_nDay(nDay),
      m_rcBars(DAY_BAR_LEFT, DAY_BAR_TOP, nBarsRight, DAY_BAR_BOTTOM)
{
}

// Returns a copy, so the mouse handlers can try a zoom or a pan on it and drop the result by not
// calling SetWindow. The scale is raised to at least one second a column.
DayWindow CSearchDayDlg::Window() const
{
    DayWindow w;
    w.nStart = m_nViewStart;
    w.nEnd = m_nViewEnd;
    w.nSecPerPixel = std::max(1, m_nSecPerPixel);
    return w;
}

// Stores the window unchecked and repaints nothing. The handlers follow it with AfterWindowChange,
// without which the scale labels and bars would still show the old window.
void CSearchDayDlg::SetWindow(const DayWindow& w)
{
    m_nViewStart = w.nStart;
    m_nViewEnd = w.nEnd;
    m_nSecPerPixel = w.nSecPerPixel;
}

// Attaches the dialog's windows to the members. The styling and placing in OnInitDialog work on
// these members, so a control missing here would have no window to act on.
void CSearchDayDlg::DoDataExchange(CDataExchange* pDX)
{
    CFrameViewDlg::DoDataExchange(pDX);
    DDX_Control(pDX, ID_CAPTION1, m_stCaption1);
    DDX_Control(pDX, ID_CAPTION1 + 1, m_stCaption2);
    DDX_Control(pDX, ID_CHANNEL_HEAD, m_stChannelHead);
    for (int c = 0; c < DAY_ROWS; ++c)
        DDX_Control(pDX, ID_CHANNEL + c, m_stChannel[c]);
    for (int k = 0; k < DAY_KINDS; ++k)
    {
        DDX_Control(pDX, ID_SWATCH + k, m_stSwatch[k]);
        DDX_Control(pDX, ID_LEGEND + k, m_stLegend[k]);
    }
    DDX_Control(pDX, ID_DATE, m_stDate);
    DDX_Control(pDX, ID_TIME, m_stTime);
    for (int k = 0; k < 4; ++k)
        DDX_Control(pDX, ID_SCALE + k, m_stScale[k]);
    DDX_Control(pDX, ID_PREV, m_btnPrev);
}

// The order matters: the base call comes first, then the common controls, then the view's own.
// InitOwnControls moves some of the common ones (date, time, and Prev in the backup view), so
// running it earlier would let the common placement override it.
BOOL CSearchDayDlg::OnInitDialog()
{
    CFrameViewDlg::OnInitDialog();
    {
        // The bitmaps are loaded with the view's resources selected; the braces limit that
        // selection to the setup calls.
        zr::ResourceHandleScope scope(Resources());
        LoadDayBarBitmaps(m_bmpHighlight, m_bmpKind, m_rgnBars, m_rcBars);
        InitDayViewControls();
        InitOwnControls();
    }
    UpdateScaleLabels();
    return TRUE;
}

void CSearchDayDlg::StyleLabel(CSkinStatic& label, COLORREF crNormal, COLORREF crHover, BOOL bMark)
{
    StyleDayLabel(label, crNormal, crHover, bMark);
}

void CSearchDayDlg::InitDayViewControls()
{
    // The initialisers bind by position to the references in DayBarControls. Several neighbours
    // share a type, such as swatch and legend or date and time, so a swapped pair would compile
    // and style the wrong controls.
    const DayBarControls c{m_toolTip, m_stChannelHead, m_stChannel, m_stSwatch, m_stLegend,
                           m_stScale,  m_stDate,        m_stTime,    m_btnPrev};
    InitDayBarControls(this, c, Resources(), [this](UINT nId) { return Text(nId); });
}

CString CSearchDayDlg::DateText() const
{
    // Without a main window the date is written in format 0.
    return DayDateText(Main() != nullptr ? Main()->m_nDateFormat.load() : 0, m_nYear, m_nMonth, m_nDay);
}

CString CSearchDayDlg::TimeText(int nHour, int nMinute, int nSecond)
{
    return DayTimeText(nHour, nMinute, nSecond);
}

bool CSearchDayDlg::Busy() const
{
    return m_pFrame != nullptr && m_pFrame->IsBusy();
}

void CSearchDayDlg::ClosePickers()
{
    if (m_pFrame != nullptr)
        m_pFrame->ClosePickers();
}

// Limits a column to the bar area, whose right edge is exclusive: in the cursor view, which ends
// at 402, a drag to x 500 counts as column 401. This keeps a captured drag inside the axis when
// the mouse leaves the area.
int CSearchDayDlg::ClampX(int x) const
{
    return std::clamp(x, DAY_BAR_LEFT, Right() - 1);
}

void CSearchDayDlg::InvalidateBars()
{
    // The erase flag has to be TRUE because the bars, highlight and lines are all drawn in
    // OnEraseBkgnd; with FALSE the area would be marked invalid but not redrawn. The handle test
    // lets the state change while there is no window.
    if (GetSafeHwnd() != nullptr)
        InvalidateRect(&m_rcBars, TRUE);
}

void CSearchDayDlg::UpdateScaleLabels()
{
    UpdateDayScaleLabels(m_stScale, m_nViewStart, m_nSecPerPixel);
}

BOOL CSearchDayDlg::SetCursorOverBars(int x, int y)
{
    return SetHandOverDayBars(m_rgnBars, x, y);
}

// ---- painting ------------------------------------------------------------------------------------------

BOOL CSearchDayDlg::OnEraseBkgnd(CDC* pDC)
{
    // The background goes down first so that the XOR drawing below starts from fresh pixels.
    // Without it a repaint would XOR a time line over its old self and wipe it out.
    if (m_bmpBack.GetSafeHandle() != nullptr)
        DrawBitmap(pDC, HBITMAP(m_bmpBack.GetSafeHandle()), CRect(0, 0, SEARCH_VIEW_W, SEARCH_VIEW_H), FALSE, 0);
    // The chosen time is drawn before the bars, so bars lie over the highlight and the time line
    // where they overlap.
    DrawChosenTime(pDC);
    DrawRecordBars(pDC);
    // A drag under way keeps its rectangle on the screen, so the next XOR still erases it.
    if (m_nDragLeft != -1 && m_nDragRight != -1)
        XorDragRect(pDC, m_nDragLeft, m_nDragRight);
    // TRUE tells Windows that the background is done, so no default brush is painted over the
    // bars.
    return TRUE;
}

void CSearchDayDlg::DrawHighlight(CDC* pDC, int x0, int x1)
{
    DrawDayHighlight(pDC, m_bmpHighlight, x0, x1, Right());
}

void CSearchDayDlg::DrawTimeLine(CDC* pDC, int x, COLORREF cr)
{
    DrawDayTimeLine(pDC, x, cr);
}

void CSearchDayDlg::DrawRecordBar(CDC* pDC, int nChannel, int nKind, int nStart, int nEnd)
{
    // Passes the row ends by reference, so each bar drawn updates what the next one on the same
    // row starts from. DrawRecordBars has to reset them at the start of a pass.
    DrawDayRecordBar(pDC, m_bmpKind, Window(), Right(), nChannel, nKind, nStart, nEnd, m_nLastBarEnd);
}

void CSearchDayDlg::XorDragRect(CDC* pDC, int xl, int xr)
{
    XorDayDragRect(pDC, xl, xr);
}

// Removes the rectangle by drawing it once more at exactly the stored columns, then forgets them.
// With no rectangle stored it draws nothing, since an extra XOR would put one on the screen.
void CSearchDayDlg::EraseDragRect()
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

void CSearchDayDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The busy test comes before anything else, so a refused press leaves the drag state and an
    // open picker as they are.
    if (BlockedWhileBusy())
        return;
    ClosePickers();
    // The right edge is exclusive and the bottom edge inclusive.
    if (point.x >= DAY_BAR_LEFT && point.x < Right() && point.y >= DAY_BAR_TOP && point.y <= DAY_BAR_BOTTOM)
    {
        m_nDragAnchor = ClampX(point.x);
        // Capture keeps the moves and the release coming to this view even when the mouse leaves
        // the window, so a started drag can be finished.
        SetCapture();
    }
    else
        m_nDragAnchor = -1;
    CFrameViewDlg::OnLButtonDown(nFlags, point);
}

void CSearchDayDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    SetCursorOverBars(point.x, point.y);
    // A move counts as a drag when the press began inside the bars and the left button is still
    // down; other moves fall through to closing the pickers.
    if (m_nDragAnchor != -1 && (nFlags & MK_LBUTTON) != 0)
    {
        const int x = ClampX(point.x);
        CClientDC dc(this);
        // The old rectangle has to go before the new one is drawn, with the same columns it was
        // drawn with. The pair stored below is what the next move, a repaint or EraseDragRect uses
        // to remove this one.
        if (m_nDragLeft != -1 && m_nDragRight != -1)
            XorDragRect(&dc, m_nDragLeft, m_nDragRight);
        XorDragRect(&dc, m_nDragAnchor, x);
        // The left value is the anchor side, not the smaller x: a drag from 300 back to 200 stores
        // 300 and 200.
        m_nDragLeft = m_nDragAnchor;
        m_nDragRight = x;
        return;
    }
    ClosePickers();
}

void CSearchDayDlg::OnLButtonUp(UINT nFlags, CPoint point)
{
    // A release with no press inside the bars, such as one that began on the background, does
    // nothing.
    if (m_nDragAnchor == -1)
        return;
    const int x = ClampX(point.x);
    // A release in the column of the press is a click and goes to the view; a release in another
    // column zooms to the dragged stretch, provided a rectangle was drawn on the way.
    if (x == m_nDragAnchor)
        OnBarClick(x, TimeAtX(x));
    else if (m_nDragLeft != -1 && m_nDragRight != -1)
    {
        ZoomToDrag(x);
        AfterWindowChange();
    }
    ReleaseCapture();
    // Cleared last because the click test and ZoomToDrag both read the anchor.
    m_nDragAnchor = -1;
    CFrameViewDlg::OnLButtonUp(nFlags, point);
}

// The zoom is tried on a copy and stored when DragZoom accepts it. The caller runs
// AfterWindowChange either way, so a refused drag still loses its rectangle.
void CSearchDayDlg::ZoomToDrag(int x)
{
    DayWindow w = Window();
    if (w.DragZoom(m_nDragAnchor, x))
        SetWindow(w);
}

void CSearchDayDlg::AfterWindowChange()
{
    // Comes before the repaint: OnEraseBkgnd draws any rectangle still stored, so one left over
    // from the old window would reappear over the new bars.
    EraseDragRect();
    UpdateScaleLabels();
    InvalidateBars();
}

void CSearchDayDlg::OnRButtonUp(UINT nFlags, CPoint point)
{
    DayWindow w = Window();
    // When the window cannot be widened further, ZoomOut reports FALSE and the repaint is spared.
    if (w.ZoomOut())
    {
        SetWindow(w);
        AfterWindowChange();
    }
    CFrameViewDlg::OnRButtonUp(nFlags, point);
}

BOOL CSearchDayDlg::OnMouseWheel(UINT /*nFlags*/, short zDelta, CPoint /*pt*/)
{
    // Small wheel movements add up in m_wheel until they make a whole notch; until then the
    // message is consumed without moving the window.
    const int nNotches = m_wheel.Add(zDelta);
    if (nNotches == 0)
        return TRUE;
    DayWindow w = Window();
    // A column a notch.
    for (int i = 0; i < std::abs(nNotches); ++i)
        w.Pan(nNotches > 0 ? 1 : -1);
    SetWindow(w);
    AfterWindowChange();
    return TRUE;
}

// Catches the arrow keys before the focused control sees them, so they step the time wherever the
// focus is in the view. The message is still passed on afterwards, and a key held down steps again
// with each repeat.
BOOL CSearchDayDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_LEFT || pMsg->wParam == VK_RIGHT))
        StepTime(pMsg->wParam == VK_LEFT ? -1 : 1);
    return CFrameViewDlg::PreTranslateMessage(pMsg);
}

// Returns FALSE for anything but a legend swatch, which leaves the notification to other handlers.
// The kind's name comes from the main window when there is one, otherwise from the view's own
// text.
BOOL CSearchDayDlg::OnToolTipText(UINT /*nId*/, NMHDR* pNMHDR, LRESULT* pResult)
{
    const int nKind = DayKindOfToolTip(pNMHDR);
    if (nKind < 0)
        return FALSE;
    CString text;
    if (CMainDlgMedia* pMain = Main())
        pMain->LoadResString(text, DayKindTextId(nKind));
    else
        text = Text(DayKindTextId(nKind));
    FillDayToolTip(pNMHDR, text, pResult);
    return TRUE;
}

// ---- commands ------------------------------------------------------------------------------------------

BOOL CSearchDayDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word is the control's id and the high word its notification code. Commands are tried
    // in order: Prev, the plain labels, the view's own controls, and last the base class.
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == ID_PREV && code == BN_CLICKED)
    {
        // Prev may close this view: nothing of it is touched after.
        OnPrev();
        return TRUE;
    }
    // These labels have no action of their own; a click on them just puts an open picker away.
    if (code == STN_CLICKED && (id == ID_DATE || id == ID_END_DATE || id == ID_SIZE))
    {
        ClosePickers();
        return TRUE;
    }
    if (OnViewCommand(id, code))
        return TRUE;
    return CFrameViewDlg::OnCommand(wParam, lParam);
}

// The pickers close even when the busy test then refuses to leave the view.
void CSearchDayDlg::OnPrev()
{
    ClosePickers();
    if (BlockedWhileBusy())
        return;
    // Showing the calendar closes every other view of the frame, this one included.
    ShowCalendar();
}

// Fills the picker's request from the label and the current time. The request starts zeroed, so
// fields not set here are zero, and it lives on this stack frame. The field rectangle is in screen
// coordinates, as GetWindowRect gives it.
void CSearchDayDlg::OpenTimePickerFor(CSkinStatic& rLabel, int nFieldId, int nTime)
{
    if (m_pFrame == nullptr)
        return;
    TimePickerRequest request{};
    request.m_nRows = 3;
    SplitTime(nTime, &request.m_nHour, &request.m_nMinute, &request.m_nSecond);
    CRect rc;
    rLabel.GetWindowRect(&rc);
    request.m_rcField = rc;
    request.m_ptClick = rLabel.m_ptClick;
    request.m_nWidth = 358;
    m_pFrame->OpenTimePicker(this, nFieldId, &request);
}

// ---- the cursor and Play --------------------------------------------------------------------------------

CCursorDayDlg::CCursorDayDlg(UINT nIDD, int nYear, int nMonth, int nDay)
    : CSearchDayDlg(nIDD, 1757, nYear, nMonth, nDay, 402)
{
}

void CCursorDayDlg::DoDataExchange(CDataExchange* pDX)
{
    CSearchDayDlg::DoDataExchange(pDX);
    DDX_Control(pDX, ID_PLAY, m_btnPlay);
}

// Sets the cursor view's captions and Play, and moves the shared date and time labels to this
// view's places.
void CCursorDayDlg::InitOwnControls()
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
    // Tested here for the look of the button. The state can change while the view is open, so the
    // remote Play tests it again before it sends.
    if (PlayBlocked())
        m_btnPlay.Enable(FALSE);
    // After a playback from this view the cursor stands where it started.
    LONG t = 0;
    if (LastPlayStart(&t))
    {
        UserTime start{};
        // A negative start is taken as 0. Just the time of day is used below: the cursor takes the
        // clock time of the last start even when the page shows another day.
        GetTime_tToUsertime(t < 0 ? 0 : t, &start);
        SetCursorTime((int)(start.m_nHour * 3600 + start.m_nMinute * 60 + start.m_nSecond));
    }
}

// The one place that changes the cursor, so its fields, label and line stay in step. A value
// outside the day is clamped by SplitTime, and the repaint moves the line.
void CCursorDayDlg::SetCursorTime(int t)
{
    SplitTime(t, &m_nCursorHour, &m_nCursorMinute, &m_nCursorSecond);
    m_stTime.SetText(TimeText((int)m_nCursorHour, (int)m_nCursorMinute, (int)m_nCursorSecond));
    InvalidateBars();
}

// Highlights what lies from the cursor to the right edge. After a zoom or pan the cursor may be
// outside the window: to its left the whole area is highlighted without a line, to its right
// nothing is drawn.
void CCursorDayDlg::DrawChosenTime(CDC* pDC)
{
    const int xc = XOfTime(CursorTime());
    if (xc < DAY_BAR_LEFT)
        DrawHighlight(pDC, DAY_BAR_LEFT, Right());
    else if (xc < Right())
    {
        DrawHighlight(pDC, xc, Right());
        DrawTimeLine(pDC, xc, kStartLine);
    }
}

void CCursorDayDlg::OnBarClick(int /*x*/, int t)
{
    SetCursorTime(t);
}

void CCursorDayDlg::StepTime(int nDirection)
{
    // A step is one column, so zooming in makes it finer. At the ends the cursor stops at the
    // limit: with 300 seconds a column, a left step from 00:02:00 gives -180 and lands on
    // 00:00:00.
    SetCursorTime(std::clamp(CursorTime() + nDirection * m_nSecPerPixel, 0, DAY_SECONDS));
}

// Needs no range test of its own: a pick of 24:30:00 makes 88200 seconds, which SetCursorTime
// brings down to 24:00:00.
void CCursorDayDlg::OnTimePicked(int /*nFieldId*/, int nHour, int nMinute, int nSecond)
{
    SetCursorTime(nHour * 3600 + nMinute * 60 + nSecond);
}

void CCursorDayDlg::OnTimeLabel()
{
    OpenTimePickerFor(m_stTime, TIME_FIELD_START, CursorTime());
}

// Passes on the view's zero-based month and day unchanged, and an hour of 24 when the cursor
// stands at the end of the day. The main window does the conversion when there is one; otherwise
// the plain function runs with zero for its other arguments.
DWORD CCursorDayDlg::CursorRecorderTime() const
{
    UserTime start{(DWORD)m_nYear, (DWORD)m_nMonth, (DWORD)m_nDay, m_nCursorHour, m_nCursorMinute, m_nCursorSecond};
    CMainDlgMedia* pMain = Main();
    return pMain != nullptr ? pMain->GetUsertimeToTime_t(&start) : UsertimeToTime_t(&start, 0, 0, 0);
}

BOOL CCursorDayDlg::OnViewCommand(int nId, int nCode)
{
    if (nId == ID_TIME && nCode == STN_CLICKED)
        OnTimeLabel();
    else if (nId == ID_PLAY && nCode == BN_CLICKED)
        OnPlay(); // may end the frame: nothing of the view is touched after
    else
        return FALSE;
    return TRUE;
}

// ---- the remote Play -------------------------------------------------------------------------------------

CPlayDayDlg::CPlayDayDlg(int nYear, int nMonth, int nDay) : TFrameWindow(IDD_PLAY_DAY, nYear, nMonth, nDay) {}

void CPlayDayDlg::DrawRecordBars(CDC* pDC)
{
    DrawSegmentBars(*this, m_pSearchDlg, pDC);
}

// Leaves ptStart untouched when it returns false, so the caller has to test the result before
// using the value.
bool CPlayDayDlg::LastPlayStart(LONG* ptStart) const
{
    CDvrConnection* pConn = Connection();
    if (pConn == nullptr || pConn->m_playResume.m_bValid != 1)
        return false;
    *ptStart = (LONG)pConn->m_playResume.m_tStart;
    return true;
}

void CPlayDayDlg::ShowCalendar()
{
    // The frame is kept in a local because showing the calendar closes this view; the SetBusy
    // after it must not go through a member.
    CRemoteSearchDlg* pFrame = m_pSearchDlg;
    if (pFrame == nullptr)
        return;
    pFrame->ShowPlayCalendarView();
    pFrame->SetBusy(FALSE);
}

// A local player may be held by the main window or reported by the frame's owner, so both are
// asked. Either one blocks the remote Play.
bool CPlayDayDlg::LocalPlaybackRuns() const
{
    if (Main() != nullptr && Main()->m_pLocalPlayer != nullptr)
        return true;
    return m_pSearchDlg != nullptr && m_pSearchDlg->m_pOwner != nullptr && m_pSearchDlg->m_pOwner->IsLocalPlayerRunning();
}

void CPlayDayDlg::SendPlayOnReq()
{
    ClosePickers();
    if (m_pSearchDlg == nullptr || LocalPlaybackRuns())
        return;
    CRemoteSearchDlg* pFrame = m_pSearchDlg;
    // Read once, so the request and the resume data carry the same start.
    const DWORD tStart = CursorRecorderTime();
    // The record starts zeroed and gets the channels and the start alone; the end and the kinds go
    // out as zero.
    SegmentRecord rec{};
    StoreBE32(rec.m_byChannelMask, pFrame->m_dwChannelMask);
    StoreBE32(rec.m_byStart, tStart);
    // Recorded before the request leaves: a refusal that comes at once forgets it again.
    RecordResume(tStart);
    pFrame->SendPlayRequest(PLAY_ON_REQ, rec);
    if (Main() != nullptr && Main()->GetMainWindow() != nullptr && Main()->GetMainWindow()->GetSafeHwnd() != nullptr)
        Main()->GetMainWindow()->Invalidate(FALSE);
}

// Stores where this playback starts and keeps copies of the cached lists with it. It reads the
// frame's channel mask without a test, so it may be called only after SendPlayOnReq has checked
// the frame.
void CPlayDayDlg::RecordResume(DWORD tStart)
{
    CDvrConnection* pConn = Connection();
    if (pConn == nullptr)
        return;
    {
        // The link replaces the cached lists on its receive thread under this lock.
        std::lock_guard<std::mutex> lock(pConn->m_csSearch);
        PlayResume& resume = pConn->m_playResume;
        // Clears first and fills in after; the other way round the new values could be lost.
        ClearPlayResumeHead(resume);
        resume.m_bValid = 1;
        resume.m_bFromLog = 0;
        resume.m_nSourceView = 2;
        resume.m_tStart = tStart;
        resume.m_dwChannelMask = m_pSearchDlg->m_dwChannelMask;
        // Without cached events this block is skipped, so it neither frees nor replaces the
        // earlier copies.
        if (resume.m_nCachedEvents > 0 && resume.m_pCachedEvents != nullptr)
        {
            // The copies of the last playback are replaced, not leaked.
            delete[] resume.m_pResumeMonths;
            delete[] resume.m_pResumeEvents;
            // Emptied before the copy below, which is skipped when no months are cached; otherwise
            // the member would still point to the freed array.
            resume.m_pResumeMonths = nullptr;
            resume.m_nResumeMonths = 0;
            if (resume.m_nCachedMonths > 0 && resume.m_pCachedMonths != nullptr)
            {
                // The resume data owns separate arrays because the cached ones can be replaced by
                // the receive thread. The lock is held throughout, so count and contents belong
                // together.
                resume.m_pResumeMonths = new MonthRecord[resume.m_nCachedMonths];
                std::memcpy(resume.m_pResumeMonths, resume.m_pCachedMonths, resume.m_nCachedMonths * sizeof(MonthRecord));
                resume.m_nResumeMonths = resume.m_nCachedMonths;
            }
            resume.m_pResumeEvents = new SegmentRecord[resume.m_nCachedEvents];
            std::memcpy(resume.m_pResumeEvents, resume.m_pCachedEvents, resume.m_nCachedEvents * sizeof(SegmentRecord));
            resume.m_nResumeEvents = resume.m_nCachedEvents;
        }
    }
}

// ---- the backup span -----------------------------------------------------------------------------------

CBackupDayDlg::CBackupDayDlg(int nYear, int nMonth, int nDay)
    : TFrameWindow(IDD_BACKUP_DAY, 1762, nYear, nMonth, nDay, 401),
      CBackupRequests(this, m_pSearchDlg, m_stSize, m_btnCalculate, m_btnBackup)
{
}

void CBackupDayDlg::DrawRecordBars(CDC* pDC)
{
    DrawSegmentBars(*this, m_pSearchDlg, pDC);
}

// The same id 482 that is Play in the cursor view is attached to the Backup button here.
void CBackupDayDlg::DoDataExchange(CDataExchange* pDX)
{
    CSearchDayDlg::DoDataExchange(pDX);
    DDX_Control(pDX, ID_START_MODE, m_chkStart);
    DDX_Control(pDX, ID_END_MODE, m_chkEnd);
    DDX_Control(pDX, ID_END_DATE, m_stEndDate);
    DDX_Control(pDX, ID_END_TIME, m_stEndTime);
    DDX_Control(pDX, ID_SIZE, m_stSize);
    DDX_Control(pDX, ID_CALCULATE, m_btnCalculate);
    DDX_Control(pDX, ID_PLAY, m_btnBackup);
    DDX_Control(pDX, ID_HIDDEN, m_btnHidden);
}

// Places the start row and the end row of the span. The end label's 23:59:59 repeats the initial
// values of the end fields, so a change to one needs a change to the other.
void CBackupDayDlg::InitOwnControls()
{
    StyleLabel(m_stCaption1, kCaptionText, kCaptionText, FALSE);
    m_stCaption1.SetText(Text(5420));
    m_stCaption1.MoveWindow(15, 9, 70, 14);
    StyleLabel(m_stCaption2, kCaptionText, kCaptionText, FALSE);
    m_stCaption2.SetText(Text(5421));
    m_stCaption2.MoveWindow(15, 32, 70, 14);
    CSkinCheckButton* checks[2] = {&m_chkStart, &m_chkEnd};
    for (int i = 0; i < 2; ++i)
    {
        checks[i]->SetBitmaps(1693, 1692, 1693, 1693, 1693, 1694);
        // The 23 pixel step puts the boxes at y 7 and 30, beside the labels at 8 and 31.
        checks[i]->MoveWindow(105, 7 + 23 * i, 15, 15);
    }
    m_stDate.MoveWindow(130, 8, 120, 14);
    m_stDate.SetText(DateText());
    m_stEndDate.SetBitmap(0, 1700);
    StyleLabel(m_stEndDate, kValueText, kValueText, FALSE);
    m_stEndDate.MoveWindow(130, 31, 120, 14);
    m_stEndDate.SetText(DateText());
    m_stTime.MoveWindow(260, 8, 130, 14);
    m_stEndTime.SetBitmap(0, 1700);
    m_stEndTime.SetValueStyle(kValueText, 1);
    m_stEndTime.MoveWindow(260, 31, 130, 14);
    m_stEndTime.SetText(TimeText(23, 59, 59));
    m_stSize.SetBitmap(0, 1700);
    StyleLabel(m_stSize, kValueText, kValueText, FALSE);
    m_stSize.MoveWindow(103, 400, 97, 14);
    m_stSize.SetText("");
    StyleSearchCommandButton(m_btnCalculate, Resources(), 5582);
    m_btnCalculate.MoveWindow(2, 396, 97, 22);
    StyleSearchCommandButton(m_btnBackup, Resources(), 5585);
    m_btnBackup.MoveWindow(304, 396, 97, 22);
    m_btnBackup.Enable(FALSE);
    m_btnPrev.MoveWindow(205, 396, 97, 22);
    m_btnHidden.ShowWindow(SW_HIDE);
    // Comes after the boxes have their bitmaps and places, since it sets their check marks as well
    // as the mode.
    SetRangeMode(RANGE_MODE_START);
}

// Makes the two boxes act as a pair with exactly one checked for either mode. The mode decides
// which end of the span a click, an arrow key or a picked time changes.
void CBackupDayDlg::SetRangeMode(int nMode)
{
    m_nRangeMode = nMode;
    m_chkStart.SetCheck(nMode == RANGE_MODE_START ? BST_CHECKED : BST_UNCHECKED);
    m_chkEnd.SetCheck(nMode == RANGE_MODE_END ? BST_CHECKED : BST_UNCHECKED);
}

void CBackupDayDlg::OnStartMode()
{
    SetRangeMode(RANGE_MODE_START);
}

void CBackupDayDlg::OnEndMode()
{
    SetRangeMode(RANGE_MODE_END);
}

// Highlights from start to end and marks each end that falls inside the visible window. The right
// edge itself counts here, so an end lying exactly on it still gets its line.
void CBackupDayDlg::DrawChosenTime(CDC* pDC)
{
    const int xs = XOfTime(StartTime());
    const int xe = XOfTime(EndTime());
    DrawHighlight(pDC, xs, xe);
    if (xs >= DAY_BAR_LEFT && xs <= Right())
        DrawTimeLine(pDC, xs, kStartLine);
    if (xe >= DAY_BAR_LEFT && xe <= Right())
        DrawTimeLine(pDC, xe, kEndLine);
}

void CBackupDayDlg::SpanChanged()
{
    m_stTime.SetText(TimeText((int)m_nStartHour, (int)m_nStartMinute, (int)m_nStartSecond));
    m_stEndTime.SetText(TimeText((int)m_nEndHour, (int)m_nEndMinute, (int)m_nEndSecond));
    // A size worked out for the old span no longer fits the new one, so each accepted change drops
    // it.
    ResetTransSize();
    InvalidateBars();
}

// Does not check the start against the end; the callers do that before they get here, and each has
// its own rule for it.
void CBackupDayDlg::SetStart(int t)
{
    SplitTime(t, &m_nStartHour, &m_nStartMinute, &m_nStartSecond);
    SpanChanged();
}

void CBackupDayDlg::SetEnd(int t)
{
    SplitTime(t, &m_nEndHour, &m_nEndMinute, &m_nEndSecond);
    SpanChanged();
}

// The range mode picks the end that moves. A click on the wrong side of the other end is ignored
// and leaves the span and its size as they were.
void CBackupDayDlg::OnBarClick(int x, int t)
{
    // Columns, not seconds, decide: an end in the start's own column may lie a little before it.
    if (m_nRangeMode == RANGE_MODE_END)
    {
        if (x < XOfTime(StartTime()))
            return;
        SetEnd(t);
    }
    else
    {
        if (x > XOfTime(EndTime()))
            return;
        SetStart(t);
    }
}

// Unlike the cursor view, a step that would leave the day or cross the other end is refused, not
// cut short: at 300 seconds a column, a start of 00:02:00 stays put on a left step.
void CBackupDayDlg::StepTime(int nDirection)
{
    const int nStep = nDirection * m_nSecPerPixel;
    if (m_nRangeMode == RANGE_MODE_START)
    {
        const int t = StartTime() + nStep;
        if (t < 0 || t > EndTime())
            return;
        SetStart(t);
    }
    else
    {
        const int t = EndTime() + nStep;
        // From the initial 23:59:59 a right step at 300 seconds a column gives 86699, past the
        // day's 86400, so the end does not move.
        if (t > DAY_SECONDS || t < StartTime())
            return;
        SetEnd(t);
    }
}

// Accepts a time within the day, 24:00:00 included, that keeps start and end in order; equal ends
// are allowed. Picking the time already set returns early, so a calculated size is not thrown away
// for nothing.
void CBackupDayDlg::OnTimePicked(int /*nFieldId*/, int nHour, int nMinute, int nSecond)
{
    const int t = nHour * 3600 + nMinute * 60 + nSecond;
    if (t < 0 || t > DAY_SECONDS)
        return;
    if (m_nRangeMode == RANGE_MODE_START)
    {
        if (t == StartTime() || t > EndTime())
            return;
        SetStart(t);
    }
    else
    {
        if (t == EndTime() || t < StartTime())
            return;
        SetEnd(t);
    }
}

void CBackupDayDlg::OnStartTimeLabel()
{
    OpenTimePickerFor(m_stTime, TIME_FIELD_START, StartTime());
    // The mode follows the clicked label because OnTimePicked goes by the mode and not by the
    // field id. The end label does the same with its own mode.
    SetRangeMode(RANGE_MODE_START);
}

void CBackupDayDlg::OnEndTimeLabel()
{
    OpenTimePickerFor(m_stEndTime, TIME_FIELD_END, EndTime());
    SetRangeMode(RANGE_MODE_END);
}

BOOL CBackupDayDlg::OnViewCommand(int nId, int nCode)
{
    if (nId == ID_TIME && nCode == STN_CLICKED)
        OnStartTimeLabel();
    else if (nId == ID_END_TIME && nCode == STN_CLICKED)
        OnEndTimeLabel();
    else if (nId == ID_START_MODE && nCode == BN_CLICKED)
        OnStartMode();
    else if (nId == ID_END_MODE && nCode == BN_CLICKED)
        OnEndMode();
    else if (nId == ID_CALCULATE && nCode == BN_CLICKED)
        SendTransOnReq();
    else if (nId == ID_PLAY && nCode == BN_CLICKED)
        StartBackup(); // may end the frame: nothing of the view is touched after
    else
        return FALSE;
    return TRUE;
}

void CBackupDayDlg::ShowCalendar()
{
    // Held in a local for the same reason as in the Play view: this view is closed by the time
    // SetBusy runs.
    CRemoteSearchDlg* pFrame = m_pSearchDlg;
    if (pFrame == nullptr)
        return;
    pFrame->ShowBackupCalendarView();
    pFrame->SetBusy(FALSE);
}

// Writes the start, the end, the channels and the first kind byte and nothing else, so the caller
// must hand in a zeroed record. Both times go through the same conversion, which keeps them
// comparable.
void CBackupDayDlg::BuildTransPayload(SegmentRecord* pRecord)
{
    UserTime start{(DWORD)m_nYear, (DWORD)m_nMonth, (DWORD)m_nDay, m_nStartHour, m_nStartMinute, m_nStartSecond};
    UserTime end{(DWORD)m_nYear, (DWORD)m_nMonth, (DWORD)m_nDay, m_nEndHour, m_nEndMinute, m_nEndSecond};
    CMainDlgMedia* pMain = Main();
    StoreBE32(pRecord->m_byStart, pMain != nullptr ? pMain->GetUsertimeToTime_t(&start) : UsertimeToTime_t(&start, 0, 0, 0));
    StoreBE32(pRecord->m_byEnd, pMain != nullptr ? pMain->GetUsertimeToTime_t(&end) : UsertimeToTime_t(&end, 0, 0, 0));
    // With no frame the mask is 0, which names no channel.
    StoreBE32(pRecord->m_byChannelMask, m_pSearchDlg != nullptr ? m_pSearchDlg->m_dwChannelMask : 0);
    // The six low bits, one for each of the DAY_KINDS kinds: (1 << 6) - 1 = 63.
    pRecord->m_byKinds[0] = 0x3F;
}

void CBackupDayDlg::SendTransOnReq()
{
    ClosePickers();
    SegmentRecord rec{};
    BuildTransPayload(&rec);
    SendSizeRequest(rec);
}

// Builds its record from the current fields just as Calculate does, so for an unchanged span both
// requests name the same times and channels.
void CBackupDayDlg::StartBackup()
{
    ClosePickers();
    SegmentRecord rec{};
    BuildTransPayload(&rec);
    RunBackup(rec, 50);
}

void CBackupDayDlg::OnTransSize(DWORD nSizeKB)
{
    ShowTransSize(nSizeKB);
}
