// The list and time pickers of the remote search views (SearchPickers.h).
#include "SearchPickers.h"

#include "RemoteSearchDlg.h"
#include "SkinPaint.h"

#include "afxres.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Lays out, paints and runs the two popup pickers of the search views. The geometry functions fill
// a PickerSkin with rectangles and touch no window; OnInitDialog places the controls on the same
// 21-pixel row grid, and OnEraseBkgnd paints the bitmaps behind them from the skin, so both must
// change together. The list picker hands over an index on a click and then closes. The time picker
// keeps its three values current while a slider is dragged and hands them over only once its
// window is destroyed. Results go to the frame with the view and field id given to the
// constructor.
constexpr COLORREF kCellNormal = RGB(60, 60, 120);
constexpr COLORREF kCellGrey = RGB(150, 150, 150);
constexpr UINT kTimeLabels[TIME_PICKER_ROWS] = {5350, 5351, 5341};
// Indexed by row in the order hour, minute, second, like kTimeLabels and the control arrays. The
// limits serve the sliders' ranges as well as the clamping of values.
constexpr int kTimeMax[TIME_PICKER_ROWS] = {23, 59, 59};

// Here h is the height of the rows alone; the border adds 5 pixels above and 5 below. For w = 200
// and h = 63 the top strip is 0 to 5, the middle 5 to 68 and the bottom 68 to 73, while nHeight
// stays 63.
void SetFramePieces(int w, int h, PickerSkin* pSkin)
{
    const RECT pieces[9] = {{0, 0, 5, 5},         {5, 0, w - 5, 5},         {w - 5, 0, w, 5},
                            {0, 5, 5, h + 5},     {5, 5, w - 5, h + 5},     {w - 5, 5, w, h + 5},
                            {0, h + 5, 5, h + 10}, {5, h + 5, w - 5, h + 10}, {w - 5, h + 5, w, h + 10}};
    std::copy(pieces, pieces + 9, pSkin->rcFrame);
    pSkin->nWidth = w;
    pSkin->nHeight = h;
}

void LoadPickerBitmaps(CBitmap (&frame)[9], CBitmap (&cell)[3], HINSTANCE hRes)
{
    zr::ResourceHandleScope scope(hRes);
    // The ids run row by row like rcFrame: 1710 is the top left corner, 1714 the centre and 1718
    // the bottom right corner.
    for (int i = 0; i < 9; ++i)
        frame[i].LoadBitmap(1710 + i);
    for (int i = 0; i < 3; ++i)
        cell[i].LoadBitmap(1654 + i);
}

void PaintPiece(CDC* pDC, CBitmap& bmp, const RECT& rc, BOOL bStretch)
{
    // A piece whose bitmap did not load is left out, and the rest is still painted.
    if (bmp.GetSafeHandle() != nullptr)
        DrawBitmap(pDC, HBITMAP(bmp.GetSafeHandle()), CRect(rc), bStretch, 0);
}

// Corners and caps unscaled, edges, centre and middles stretched.
void PaintFrame(CDC* pDC, CBitmap (&frame)[9], const PickerSkin& skin)
{
    for (int i = 0; i < 9; ++i)
        PaintPiece(pDC, frame[i], skin.rcFrame[i], !(i == 0 || i == 2 || i == 6 || i == 8));
}

// Expects three rectangles in a row at pPieces: left cap, middle, right cap. Only the middle is
// stretched.
void PaintCell(CDC* pDC, CBitmap (&cell)[3], const RECT* pPieces)
{
    for (int c = 0; c < 3; ++c)
        PaintPiece(pDC, cell[c], pPieces[c], c == 1);
}

// Sizes the picker and places it under the click, moved whole onto the screen where it would run off it.
void PlacePicker(CWnd& picker, const RECT& rcField, POINT ptClick, const PickerSkin& skin)
{
    // nHeight leaves out the border, so its 10 pixels are added back for the window size.
    const CRect rc = PopupUnderClick(rcField, ptClick, CSize(skin.nWidth, skin.nHeight + 10));
    picker.SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void StyleCell(CSkinStatic& label, HINSTANCE hRes, COLORREF crText)
{
    {
        zr::ResourceHandleScope scope(hRes);
        label.SetBitmap(0, 1700);
    }
    label.SetValueStyle(crText, 0);
}
} // namespace

// ---- geometry ------------------------------------------------------------------------------------------

void InitListPickerSkin(int nCount, int nWidth, BOOL bFourColumns, PickerSkin* pSkin)
{
    // Keeps the loop below inside rcCell, which has room for LIST_PICKER_MAX choices.
    nCount = std::clamp(nCount, 0, LIST_PICKER_MAX);
    const int w = std::max(nWidth, 16);
    // With four columns, 38 choices give 38 / 4 + 1 = 10 rows, 210 pixels; in one column they
    // would take 798.
    const int h = bFourColumns ? (nCount / 4 + 1) * 21 : nCount * 21;
    SetFramePieces(w, h, pSkin);
    pSkin->nCells = nCount;
    // The 13 pixels are the two 5-pixel borders and three 1-pixel gaps. For w = 200, c is 46, and
    // the columns run 5 to 51, 52 to 98, 99 to 145 and 146 to 192; what the division leaves over
    // stays at the right.
    const int c = (w - 13) / 4;
    for (int i = 0; i < nCount; ++i)
    {
        RECT* p = pSkin->rcCell[i];
        if (!bFourColumns)
        {
            const int t = 5 + 21 * i;
            p[0] = {5, t, 10, t + 21};
            p[1] = {10, t, w - 11, t + 21};
            p[2] = {w - 11, t, w - 5, t + 21};
            continue;
        }
        const int k = i % 4;
        const int t = 5 + 21 * (i / 4);
        const int left = (c + 1) * k + 5;
        const int right = (k + 1) * c + k + 5;
        p[0] = {left, t, left + 5, t + 21};
        p[1] = {left + 5, t, right - 6, t + 21};
        p[2] = {right - 6, t, right, t + 21};
    }
}

// Each row has two backings of three pieces: the label's from 5 to 71 at any width, then, after a
// gap of 2, the value's from 73 to w - 5. Only piece 4 grows with the width.
void InitTimePickerSkin(int nRows, int nWidth, PickerSkin* pSkin)
{
    nRows = std::clamp(nRows, 0, TIME_PICKER_ROWS);
    const int w = std::max(nWidth, 80);
    SetFramePieces(w, nRows * 21, pSkin);
    pSkin->nCells = nRows;
    for (int i = 0; i < nRows; ++i)
    {
        const int t = 5 + 21 * i;
        RECT* p = pSkin->rcTimeCell[i];
        p[0] = {5, t, 10, t + 21};
        p[1] = {10, t, 65, t + 21};
        p[2] = {65, t, 71, t + 21};
        p[3] = {73, t, 78, t + 21};
        p[4] = {78, t, w - 11, t + 21};
        p[5] = {w - 11, t, w - 5, t + 21};
    }
}

// Must follow the grid of InitListPickerSkin, so it is called with the skin's clamped width. Text
// starts 4 pixels below the top of its cell. With four columns and a width of 200, choice 5 is in
// column 1, row 1: its cell starts at (52, 26) and its text at (60, 30), 30 wide.
RECT ListPickerTextRect(int i, int nWidth, BOOL bFourColumns)
{
    if (!bFourColumns)
        return {nWidth / 4, 9 + 21 * i, nWidth / 4 + nWidth * 5 / 8, 9 + 21 * i + 14};
    const int c = (nWidth - 13) / 4;
    const int x = 13 + (c + 1) * (i % 4);
    const int y = 9 + 21 * (i / 4);
    return {x, y, x + std::max(c - 16, 0), y + 14};
}

// ---- the list picker -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSearchListPicker, CFramePaneDlg)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSearchListPicker::CSearchListPicker(CWnd* pView, int nFieldId, const ListPickerRequest* pRequest, int nFirstChoice,
                                     BOOL bFourColumns)
    : CFramePaneDlg(IDD_SEARCH_LIST_PICKER, 0), m_pView(pView), m_nFieldId(nFieldId),
      m_pRequest(new ListPickerRequest(*pRequest)), m_nFirstChoice(nFirstChoice), m_bFourColumns(bFourColumns)
{
    // The views never ask for more than 38 choices; a larger count is cut rather than painted past the grid.
    m_pRequest->m_nCount = std::min<DWORD>(m_pRequest->m_nCount, LIST_PICKER_MAX);
    // Every slot is closed, not just the used ones, so SetText cannot read past the 260 bytes of
    // an item.
    for (auto& item : m_pRequest->m_szItems)
        item[sizeof(item) - 1] = '\0';
}

CSearchListPicker::~CSearchListPicker()
{
    // The constructor made this copy with new, so the picker owns it, and the view's own request
    // may go out of scope while the picker is open.
    delete m_pRequest;
}

void CSearchListPicker::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Attaches all 39 controls, 790 to 828, whatever the count, because OnInitDialog has to hide
    // the ones not used.
    for (int i = 0; i <= LIST_PICKER_MAX; ++i)
        DDX_Control(pDX, 790 + i, m_cell[i]);
}

BOOL CSearchListPicker::OnInitDialog()
{
    CFramePaneDlg::OnInitDialog();
    const int w = (int)m_pRequest->m_nWidth;
    InitListPickerSkin((int)m_pRequest->m_nCount, w, m_bFourColumns, &m_skin);
    LoadPickerBitmaps(m_bmpFrame, m_bmpCell, Resources());
    for (int i = 0; i <= LIST_PICKER_MAX; ++i)
    {
        if (i >= (int)m_pRequest->m_nCount)
        {
            m_cell[i].ShowWindow(SW_HIDE);
            continue;
        }
        // Grey only marks the choice; OnCell is what refuses it.
        const bool bGrey = i < m_nFirstChoice;
        StyleCell(m_cell[i], Resources(), bGrey ? kCellGrey : kCellNormal);
        m_cell[i].SetText(m_pRequest->m_szItems[i]);
        const RECT rc = ListPickerTextRect(i, m_skin.nWidth, m_bFourColumns);
        m_cell[i].MoveWindow(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
        m_cell[i].ShowWindow(SW_SHOW);
    }
    PlacePicker(*this, m_pRequest->m_rcField, m_pRequest->m_ptClick, m_skin);
    SetLayeredOpacity(m_hWnd, 255);
    return TRUE;
}

BOOL CSearchListPicker::OnEraseBkgnd(CDC* pDC)
{
    PaintFrame(pDC, m_bmpFrame, m_skin);
    for (int i = 0; i < m_skin.nCells; ++i)
        PaintCell(pDC, m_bmpCell, m_skin.rcCell[i]);
    // TRUE tells Windows that the background is done, so the default erase does not paint over the
    // pieces.
    return TRUE;
}

BOOL CSearchListPicker::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    // Bounded by the count in the request, so ids of hidden cells fall through to CDialog.
    if (HIWORD(wParam) == BN_CLICKED && id >= 790 && id < 790 + (int)m_pRequest->m_nCount)
    {
        OnCell(id - 790);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CSearchListPicker::OnCell(int i)
{
    // A click on a grey choice is ignored and the picker stays open. The index handed over counts
    // from the first cell, grey ones included: with m_nFirstChoice = 1, the second cell delivers
    // 1, not 0.
    if (i < m_nFirstChoice || i < 0 || i >= (int)m_pRequest->m_nCount)
        return;
    // Delivered before DestroyWindow because it still needs the picker's frame, view and field id.
    DeliverChoice(i);
    DestroyWindow();
}

void CSearchListPicker::DeliverChoice(int nIndex)
{
    if (m_pFrame != nullptr)
        m_pFrame->OnListPicked(m_pView, m_nFieldId, nIndex);
}

// ---- the time picker -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSearchTimePicker, CFramePaneDlg)
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_SLIDER_DRAG, OnSliderDrag)
END_MESSAGE_MAP()

CSearchTimePicker::CSearchTimePicker(CWnd* pView, int nFieldId, const TimePickerRequest* pRequest)
    : CFramePaneDlg(IDD_SEARCH_TIME_PICKER, 0), m_pView(pView), m_nFieldId(nFieldId), m_request(*pRequest)
{
    m_request.m_nRows = std::min<DWORD>(m_request.m_nRows, TIME_PICKER_ROWS);
    // Out of range starting values are pulled in: an hour of 24 becomes 23, and 0xFFFFFFFF becomes
    // -1 in the cast and then 0.
    m_nHour = std::clamp((int)m_request.m_nHour, 0, kTimeMax[0]);
    m_nMinute = std::clamp((int)m_request.m_nMinute, 0, kTimeMax[1]);
    m_nSecond = std::clamp((int)m_request.m_nSecond, 0, kTimeMax[2]);
}

void CSearchTimePicker::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Labels, values and sliders have separate id runs, from 790, 793 and 510, with one id per row
    // in each.
    for (int i = 0; i < TIME_PICKER_ROWS; ++i)
        DDX_Control(pDX, 790 + i, m_label[i]);
    for (int i = 0; i < TIME_PICKER_ROWS; ++i)
        DDX_Control(pDX, 793 + i, m_value[i]);
    for (int i = 0; i < TIME_PICKER_ROWS; ++i)
        DDX_Control(pDX, 510 + i, m_slider[i]);
}

BOOL CSearchTimePicker::OnInitDialog()
{
    CFramePaneDlg::OnInitDialog();
    InitTimePickerSkin((int)m_request.m_nRows, (int)m_request.m_nWidth, &m_skin);
    LoadPickerBitmaps(m_bmpFrame, m_bmpCell, Resources());
    const int values[TIME_PICKER_ROWS] = {m_nHour, m_nMinute, m_nSecond};
    for (int i = 0; i < TIME_PICKER_ROWS; ++i)
    {
        // A row that is not asked for is only hidden. Its value keeps what the request held, so an
        // hour-only picker still hands back the minute and second it was given.
        const bool bShown = i < (int)m_request.m_nRows;
        m_label[i].ShowWindow(bShown ? SW_SHOW : SW_HIDE);
        m_value[i].ShowWindow(bShown ? SW_SHOW : SW_HIDE);
        m_slider[i].ShowWindow(bShown ? SW_SHOW : SW_HIDE);
        if (!bShown)
            continue;
        StyleCell(m_label[i], Resources(), kCellNormal);
        m_label[i].SetText(Text(kTimeLabels[i]));
        m_label[i].MoveWindow(18, 9 + 21 * i, 44, 14);
        StyleCell(m_value[i], Resources(), kCellNormal);
        m_value[i].MoveWindow(313, 9 + 21 * i, 32, 14);
        {
            zr::ResourceHandleScope scope(Resources());
            m_slider[i].SetChannelBitmaps(1695, 1696, FALSE, 0);
        }
        m_slider[i].SetDrawFocusRect(TRUE);
        m_slider[i].SetMargin(0, 0, 0, 0);
        m_slider[i].MoveWindow(110, 10 + 21 * i, 190, 9);
        // The range comes before the position, so that a value such as 59 is set against 0 to 59.
        m_slider[i].SetRange(0, kTimeMax[i]);
        m_slider[i].SetPos(values[i]);
        char text[16];
        std::snprintf(text, sizeof text, "%d", values[i]);
        m_value[i].SetText(text);
    }
    PlacePicker(*this, m_request.m_rcField, m_request.m_ptClick, m_skin);
    SetLayeredOpacity(m_hWnd, 255);
    return TRUE;
}

LRESULT CSearchTimePicker::OnSliderDrag(WPARAM wParam, LPARAM /*lParam*/)
{
    // Slider ids 510 to 512 become rows 0 to 2; a message from any other id changes nothing.
    const int i = (int)wParam - 510;
    if (i < 0 || i >= TIME_PICKER_ROWS)
        return 0;
    const int nPos = std::clamp(m_slider[i].GetPos(), 0, kTimeMax[i]);
    char text[16];
    std::snprintf(text, sizeof text, "%d", nPos);
    m_value[i].SetText(text);
    // Each drag stores its value at once, so the members are up to date however the picker is
    // closed.
    int* chosen[TIME_PICKER_ROWS] = {&m_nHour, &m_nMinute, &m_nSecond};
    *chosen[i] = nPos;
    return 0;
}

BOOL CSearchTimePicker::OnEraseBkgnd(CDC* pDC)
{
    PaintFrame(pDC, m_bmpFrame, m_skin);
    for (int i = 0; i < m_skin.nCells; ++i)
    {
        PaintCell(pDC, m_bmpCell, m_skin.rcTimeCell[i]);
        // The value's backing is the second group of three rectangles in the row, hence the offset
        // of 3.
        PaintCell(pDC, m_bmpCell, m_skin.rcTimeCell[i] + 3);
    }
    return TRUE;
}

void CSearchTimePicker::DeliverTime()
{
    // Reads the stored members and not the sliders, whose windows no longer exist when
    // PostNcDestroy calls this.
    if (m_pFrame != nullptr)
        m_pFrame->OnTimePicked(m_pView, m_nFieldId, m_nHour, m_nMinute, m_nSecond);
}

void CSearchTimePicker::PostNcDestroy()
{
    // Runs before the base method, while the picker's members can still be read. There is no
    // cancel path: closing without a drag hands back the starting values as the constructor
    // clamped them.
    DeliverTime();
    CFramePaneDlg::PostNcDestroy();
}
