// The video window's commands and pointer: the split commands, one channel alone and back, picking a cell
// and dropping it on another, the PTZ channel by click, the keys that leave full screen and the zoom.
#include "videoviewdlg.h"


#include <cstdlib>
#include <cstring>
#include <utility>

// Reverse lookup in the nine-entry table that OnSplitCommand reads forwards. Returns -1 for a mode
// without a button; SetSplitButtons is handed that value as it is, while DrawFrameRect takes it as
// a reason not to draw.
int SplitButtonOfMode(UINT nMode)
{
    for (int i = 0; i < 9; ++i)
        if (SPLIT_BUTTON_MODES[i] == nMode)
            return i;
    return -1;
}

namespace
{
// The right and bottom edges lie outside, so a point on the border between two touching cells
// belongs to one of them. With left 0 and right 100, x = 99 is inside and x = 100 is not.
bool Contains(const RECT& rc, POINT pt)
{
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}
} // namespace

// An explicitly set m_pCommands wins; otherwise the main dialog is asked whether it implements the
// interface. The cast gives null for a null dialog or one without the interface, so callers test
// the result.
CVideoViewCommands* CVideoViewDlg::Commands() const
{
    if (m_pCommands != nullptr)
        return m_pCommands;
    return dynamic_cast<CVideoViewCommands*>(m_pMainDlg);
}

// ---- one channel alone ----------------------------------------------------------------------------------

BOOL CVideoViewDlg::SetSingleChannelLayout(UINT nChannel)
{
    // A channel the recorder offers: the page shown before may have narrowed the streamed channels to
    // its own.
    const int slot = FindChannelSlot(nChannel);
    // The range test stands before the shift, so the offered mask is never shifted by a channel
    // number beyond MAX_VIDEO_CHANNELS.
    if (slot < 0 || nChannel >= MAX_VIDEO_CHANNELS || !((GetOfferedMask() >> nChannel) & 1))
        return FALSE;
    {
        // Slot locks first, then the layout lock, the same order as in OnLButtonDblClk. Taking
        // them in opposite orders on two threads could deadlock. Mode, page and page slots change
        // together under both.
        AllSlotsLock slots(this);
        zr::CsLock layout(&m_csLayout);
        m_nDivision = 0;
        // In mode 0 the page number is the slot itself and the page holds that one slot: slot 5
        // gives page 5 and a slot mask of 0x20.
        m_nPage = (UINT)slot;
        m_wPageSlots = (WORD)(1u << slot);
    }

    CVideoViewCommands* pCommands = Commands();
    const LinkViewState link = LinkState();
    // The PTZ channel follows the single view while live pictures and the PTZ panel are on. An
    // unchanged channel sends no request.
    if (link.bLiveOn && link.bPtzPanel && link.nPtzChannel != (int)nChannel)
    {
        m_pMainDlg->SetPtzChannel((int)nChannel, false);
        if (pCommands != nullptr)
            pCommands->SendPtzChannelReq();
    }
    // A paused local player keeps its pictures; otherwise the cell stays blank until the next picture.
    if (pCommands == nullptr || pCommands->GetLocalPlayCode() != 4)
        m_wViewMask = 0;
    if (GetSafeHwnd() != nullptr)
        InvalidateRect(nullptr, TRUE);
    if (pCommands != nullptr)
    {
        pCommands->SetChannelButtons((int)nChannel);
        pCommands->SetSplitButtons(SplitButtonOfMode(0));
    }
    m_bHoldPage = 1;
    return TRUE;
}

// ---- split commands ---------------------------------------------------------------------------------------

LRESULT CVideoViewDlg::OnSplitCommand(WPARAM wParam, LPARAM /*lParam*/)
{
    const UINT nId = (UINT)wParam;
    // Ids 400 to 408 index the button table directly, so 403 selects SPLIT_BUTTON_MODES[3]. 410
    // toggles the zoom, and any other id, 409 included, leaves full screen.
    if (nId >= 400 && nId <= 408)
    {
        if (CVideoViewCommands* pCommands = Commands())
            pCommands->SetDivisionMode(SPLIT_BUTTON_MODES[nId - 400]);
    }
    else if (nId == 410)
        ToggleZoom();
    else
        LeaveFullScreen();
    return 0;
}

LRESULT CVideoViewDlg::OnShowSplitBar(WPARAM wParam, LPARAM /*lParam*/)
{
    if (m_pSplitBar != nullptr)
    {
        if (CVideoViewCommands* pCommands = Commands())
            pCommands->ShowSplitBar((int)wParam);
    }
    // The focus comes back to this window so that Enter and Escape still reach its key handlers
    // after the bar was shown or hidden.
    if (GetSafeHwnd() != nullptr)
        SetFocus();
    return 0;
}

// ---- pointer
// ------------------------------------------------------------------------------------------------

int CVideoViewDlg::SlotAtPoint(POINT pt) const
{
    // The mode indexes m_rcCell below, so a value outside the table must stop here.
    if (m_nDivision >= VIDEO_DIVISION_MODES)
        return -1;
    // One copy of the live mask serves the whole scan, so a change made meanwhile cannot mix two
    // states.
    const WORD wLive = m_wLiveMask;
    for (int slot = 0; slot < MAX_VIDEO_CHANNELS; ++slot)
    {
        const UINT ch = m_nSlotChannel[slot];
        // Slots of different pages can share a rectangle, so the page bit decides which of them is
        // hit. A cell whose channel is not live counts as no cell: it can be neither picked nor
        // dropped on.
        if (((m_wPageSlots >> slot) & 1) && ch < MAX_VIDEO_CHANNELS && ((wLive >> ch) & 1) &&
            Contains(m_rcCell[m_nDivision][slot], pt))
            return slot;
    }
    return -1;
}

// Picks the cell under the pointer and starts dragging its picture. m_nDragSlot outlives the
// button release, because a double click arrives after that press and release and OnLButtonDblClk
// reads the slot to know which channel to open.
void CVideoViewDlg::OnLButtonDown(UINT /*nFlags*/, CPoint point)
{
    CVideoViewCommands* pCommands = Commands();
    if (pCommands != nullptr && pCommands->IsPtzDomeMenuOn())
        return;
    // Cleared before the early returns, so a press that hits no cell does not leave an older pick
    // for the double click.
    m_nDragSlot = -1;
    if (m_nDivision == 0)
        return; // no drag in a single view
    m_ptDown = m_ptMouse = POINT{point.x, point.y};
    m_bDragMoved = 0;
    const int slot = SlotAtPoint(m_ptDown);
    if (slot < 0)
    {
        ::SetCursor(m_hCursorNo);
        return;
    }
    m_nDragSlot = slot;
    m_bDragging = 1;
    ::SetCursor(m_hCursorHand);
    if (GetSafeHwnd() != nullptr)
        SetCapture();
    // The picked cell less one pixel on every side; the pointer's place in it.
    const RECT& rc = m_rcCell[m_nDivision][slot];
    const RECT rcImage{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
    EnterCriticalSection(&m_csDrag);
    m_szDrag = SIZE{rcImage.right - rcImage.left, rcImage.bottom - rcImage.top};
    m_ptDragImage = POINT{rcImage.left, rcImage.top};
    // For a cell starting at x = 100 the image starts at 101, so a press at x = 150 gives a hot
    // spot of 49. The offset stays fixed for the whole drag.
    m_ptHotSpot = POINT{point.x - m_ptDragImage.x, point.y - m_ptDragImage.y};
    LeaveCriticalSection(&m_csDrag);
    // The flag is cleared before the capture is released: the release calls OnCaptureChanged,
    // which would otherwise end an image drag that never began.
    if (GetSafeHwnd() != nullptr && !BeginDragImage(rcImage, m_ptDown))
    {
        m_bDragging = 0;
        ReleaseCapture();
    }
}

// Copies the cell's pixels from the window into a one-image list and starts the system drag with
// it. rcImage and ptDown are in client coordinates. Returns FALSE, with the GDI objects released,
// when the cell is too small or no bitmap can be made.
BOOL CVideoViewDlg::BeginDragImage(const RECT& rcImage, POINT ptDown)
{
    const int cx = rcImage.right - rcImage.left;
    const int cy = rcImage.bottom - rcImage.top;
    if (cx <= 2 || cy <= 2)
        return FALSE;
    HDC hdcWnd = ::GetDC(m_hWnd);
    HDC hdcMem = hdcWnd != nullptr ? CreateCompatibleDC(hdcWnd) : nullptr;
    HBITMAP hbm = hdcMem != nullptr ? CreateCompatibleBitmap(hdcWnd, cx, cy) : nullptr;
    // A failure of any of the three calls above ends up as a null bitmap, so this one test covers
    // them and frees whatever was obtained.
    if (hbm == nullptr)
    {
        if (hdcMem != nullptr)
            DeleteDC(hdcMem);
        if (hdcWnd != nullptr)
            ::ReleaseDC(m_hWnd, hdcWnd);
        return FALSE;
    }
    // A frame of 4 pixels, and the cell as it shows now stretched inside it.
    HGDIOBJ hOldBitmap = SelectObject(hdcMem, hbm);
    HPEN hPen = CreatePen(PS_SOLID, 4, RGB(150, 80, 80));
    HGDIOBJ hOldPen = SelectObject(hdcMem, hPen);
    Rectangle(hdcMem, 0, 0, cx, cy);
    SetStretchBltMode(hdcMem, COLORONCOLOR);
    // Drawn after the frame, the picture covers it except for the outermost pixel on each side: a
    // 198-pixel-wide cell is squeezed into 196 pixels starting at 1.
    StretchBlt(hdcMem, 1, 1, cx - 2, cy - 2, hdcWnd, rcImage.left, rcImage.top, cx, cy, SRCCOPY);
    // The old objects go back in before the deletes, since GDI does not delete a pen still
    // selected into a DC. The bitmap must also be out of the DC before the image list can take it.
    SelectObject(hdcMem, hOldPen);
    DeleteObject(hPen);
    SelectObject(hdcMem, hOldBitmap);
    DeleteDC(hdcMem);
    ::ReleaseDC(m_hWnd, hdcWnd);
    m_bmpDrag.Attach(hbm);
    {
        zr::CsLock drag(&m_csDrag);
        // A list left from an earlier drag goes first, because Create needs an object that holds
        // no image list.
        m_imgDrag.DeleteImageList();
        m_imgDrag.Create(cx, cy, ILC_COLOR32 | ILC_MASK, 0, 1);
        m_imgDrag.Add(&m_bmpDrag, RGB(0, 0, 0));
        m_imgDrag.BeginDrag(0, CPoint(m_ptHotSpot.x, m_ptHotSpot.y));
        // DragEnter gets no window here, which makes its coordinates screen coordinates, as they
        // are for DragMove later.
        POINT ptScreen = ptDown;
        ClientToScreen(&ptScreen);
        CImageList::DragEnter(nullptr, CPoint(ptScreen.x, ptScreen.y));
    }
    // The image list made its own copy in Add. Deleting the bitmap also leaves m_bmpDrag empty for
    // the next Attach.
    m_bmpDrag.DeleteObject();
    return TRUE;
}

// Undoes BeginDragImage, taking the image off the screen before the drag is ended. Both callers
// clear m_bDragging first, so it runs once per drag.
void CVideoViewDlg::EndDragImage()
{
    zr::CsLock drag(&m_csDrag);
    CImageList::DragLeave(nullptr);
    CImageList::EndDrag();
    m_imgDrag.Remove(0);
    m_imgDrag.DeleteImageList();
}

void CVideoViewDlg::OnMouseMove(UINT /*nFlags*/, CPoint point)
{
    m_ptMouse = POINT{point.x, point.y};
    // More than two pixels on either axis makes a move: from (100, 100), the point (102, 102) is
    // still a click and (103, 100) is a drag. The flag stays set until the next press, even if the
    // pointer returns.
    if (abs(point.x - m_ptDown.x) > 2 || abs(point.y - m_ptDown.y) > 2)
        m_bDragMoved = 1;
    if (m_bDragging)
    {
        ::SetCursor(m_hCursorHand);
        POINT ptScreen{point.x, point.y};
        if (GetSafeHwnd() != nullptr)
            ClientToScreen(&ptScreen);
        EnterCriticalSection(&m_csDrag);
        // The image position is kept in client coordinates, while DragMove below takes the screen
        // point.
        m_ptDragImage = POINT{point.x - m_ptHotSpot.x, point.y - m_ptHotSpot.y};
        CImageList::DragMove(CPoint(ptScreen.x, ptScreen.y));
        LeaveCriticalSection(&m_csDrag);
        return;
    }
    if (m_bFullScreen)
    {
        // The pointer over the split bar's place, centred at the bottom, brings the bar back.
        const int W = m_rcVideo.right - m_rcVideo.left;
        const int H = m_rcVideo.bottom - m_rcVideo.top;
        const int w = m_rcSplitBar.right - m_rcSplitBar.left;
        const int h = m_rcSplitBar.bottom - m_rcSplitBar.top;
        // Only the size of m_rcSplitBar is used. A 600 by 40 bar in a 1920 by 1080 area gives the
        // rectangle 660, 1040, 1260, 1080.
        const RECT rcBar{(W - w) / 2, H - h, (W - w) / 2 + w, H};
        if (Contains(rcBar, m_ptMouse) && GetSafeHwnd() != nullptr)
            PostMessage(WM_SHOW_SPLIT_BAR, 1, 0);
    }
}

// Ends the drag and swaps the channels of the picked and the target slot. A release over the
// picked cell swaps a slot with itself, which changes nothing, and is used to choose the PTZ
// channel instead.
void CVideoViewDlg::OnLButtonUp(UINT /*nFlags*/, CPoint point)
{
    if (!m_bDragging)
        return;
    m_ptMouse = POINT{point.x, point.y};
    if (abs(point.x - m_ptDown.x) > 2 || abs(point.y - m_ptDown.y) > 2)
        m_bDragMoved = 1;
    EnterCriticalSection(&m_csDrag);
    m_ptDragImage = POINT{0, 0};
    // Must be cleared before ReleaseCapture below, or OnCaptureChanged would take the release for
    // a broken-off drag and end the image a second time.
    m_bDragging = 0;
    LeaveCriticalSection(&m_csDrag);
    EndDragImage();
    if (GetSafeHwnd() != nullptr)
        ReleaseCapture();

    // The drop point is the centre of the dragged image.
    const POINT ptDrop{point.x + m_szDrag.cx / 2 - m_ptHotSpot.x, point.y + m_szDrag.cy / 2 - m_ptHotSpot.y};
    // With a hot spot of 49 and an image 198 wide, a release at x = 400 tests x = 400 + 99 - 49 =
    // 450. A point between cells or over a cell without live pictures gives -1, and the channels
    // stay as they are.
    const int target = SlotAtPoint(ptDrop);
    const int picked = m_nDragSlot;
    if (target >= 0 && picked >= 0 && picked < MAX_VIDEO_CHANNELS)
    {
        // Every slot lock is held during the swap, so that code working under any one of them
        // never sees a channel in two slots or in none.
        for (int ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
            EnterCriticalSection(&m_csSlot[ch]);
        const UINT nPicked = m_nSlotChannel[picked];
        m_nSlotChannel[picked] = m_nSlotChannel[target];
        m_nSlotChannel[target] = nPicked;
        for (int ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
            LeaveCriticalSection(&m_csSlot[ch]);
        const LinkViewState link = LinkState();
        if (target == picked && link.bLiveOn && link.bPtzPanel)
        {
            const int ch = (int)m_nSlotChannel[target];
            if (link.nPtzChannel != ch)
            {
                m_pMainDlg->SetPtzChannel(ch, true);
                if (CVideoViewCommands* pCommands = Commands())
                    pCommands->SendPtzChannelReq();
            }
        }
    }
    // A plain click moved nothing on the screen, so the repaint is kept for real drags.
    if (m_bDragMoved && GetSafeHwnd() != nullptr)
    {
        InvalidateRect(nullptr, FALSE);
        DrawFrameRect();
    }
}

void CVideoViewDlg::DrawFrameRect()
{
    const UINT mode = m_nDivision;
    // Modes without a split button get no frame.
    if (GetSafeHwnd() == nullptr || SplitButtonOfMode(mode) < 0)
        return;
    HDC hdc = ::GetDC(m_hWnd);
    if (hdc == nullptr)
        return;
    HPEN hPen = CreatePen(PS_SOLID, 2, RGB(150, 150, 150));
    HGDIOBJ hOldPen = SelectObject(hdc, hPen);
    // The hollow brush keeps Rectangle from painting over the pictures inside the cells.
    HGDIOBJ hOldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    // The first page's cells of the mode: in every mode but 6 slot k of later pages shares the cell of slot
    // k mod N, and mode 6's slots 7 and 8 are moved on page 1 only.
    const UINT nCells = WindowsOfMode(mode);
    for (UINT slot = 0; slot < nCells; ++slot)
    {
        const RECT& rc = m_rcCell[mode][slot];
        // Rectangle leaves out its right and bottom edge, so the + 2 puts those lines at rc.right
        // + 1 and rc.bottom + 1, just outside the cell.
        Rectangle(hdc, rc.left - 1, rc.top - 1, rc.right + 2, rc.bottom + 2);
    }
    SelectObject(hdc, hOldBrush);
    SelectObject(hdc, hOldPen);
    DeleteObject(hPen);
    ::ReleaseDC(m_hWnd, hdc);
}

// Tells the recorder side which channels the page now needs. Live view takes precedence over
// playback, and without a connection nothing is sent.
void CVideoViewDlg::SendPageChannels()
{
    CVideoViewCommands* pCommands = Commands();
    const LinkViewState link = LinkState();
    if (!link.bConnection || pCommands == nullptr)
        return;
    if (link.bLiveOn)
        pCommands->SendLiveReq(GetChannelsOnPage());
    else if (link.bChannelMask && link.bPlayOn)
        pCommands->UpdatePlayChannels();
}

// Toggles between the split and the cell picked by the preceding press. Both ways end in the
// shared tail, which lifts the page hold and reports the channels now on the page; a double click
// that hit no cell returns before it.
void CVideoViewDlg::OnLButtonDblClk(UINT /*nFlags*/, CPoint /*point*/)
{
    CVideoViewCommands* pCommands = Commands();
    if (pCommands != nullptr && pCommands->IsPtzDomeMenuOn())
        return;
    if (m_bSingleView)
    {
        // Back to the split and page the single view came from.
        {
            AllSlotsLock slots(this);
            zr::CsLock layout(&m_csLayout);
            // A saved mode outside the table falls back to 14, because the mode is used as an
            // index into m_rcCell.
            m_nDivision = m_nSavedDivision < VIDEO_DIVISION_MODES ? m_nSavedDivision : 14;
            m_nPage = m_nSavedPage;
            UpdatePageSlotsLocked();
        }
        if (pCommands != nullptr)
        {
            pCommands->SetSplitButtons(SplitButtonOfMode(m_nDivision));
            pCommands->SetChannelButtons(-1);
        }
        m_bSingleView = 0;
        AfterPageChange();
        SendPageChannels();
        // The zoom works in mode 0 alone, so its windows must go when the split returns.
        HideZoomWindows();
        if (m_pSplitBar != nullptr && pCommands != nullptr)
            pCommands->EnableZoomButton(FALSE);
    }
    else if (m_nDragSlot >= 0 && m_nDragSlot < MAX_VIDEO_CHANNELS && m_nDivision != 0)
    {
        // Saved before the switch, because SetSingleChannelLayout overwrites both with mode 0 and
        // the channel's slot.
        m_nSavedDivision = m_nDivision;
        m_nSavedPage = m_nPage;
        if (pCommands != nullptr)
            pCommands->ShowSingleChannel(m_nSlotChannel[m_nDragSlot], 1);
        m_bSingleView = 1;
        SendPageChannels();
        if (m_pSplitBar != nullptr && pCommands != nullptr)
            pCommands->EnableZoomButton(TRUE);
    }
    else
        return;

    SetHoldPage(0);
    const WORD wPage = GetChannelsOnPage();
    if (pCommands != nullptr)
        pCommands->NotePageChannels(wPage);
    const LinkViewState link = LinkState();
    if (link.bLiveOn && link.bLiveFreeze && GetSafeHwnd() != nullptr)
    {
        // Frozen pictures are drawn again in their new cells.
        Sleep(100);
        InvalidateRect(nullptr, TRUE);
    }
}

// Handles a drag cut short when another window takes the capture: the image goes and no channels
// are swapped. After a normal release m_bDragging is already clear and this part is skipped.
void CVideoViewDlg::OnCaptureChanged(CWnd* pWnd)
{
    if (m_bDragging)
    {
        EnterCriticalSection(&m_csDrag);
        m_bDragging = 0;
        LeaveCriticalSection(&m_csDrag);
        EndDragImage();
        if (GetSafeHwnd() != nullptr)
            InvalidateRect(nullptr, FALSE);
    }
    CDialog::OnCaptureChanged(pWnd);
}

void CVideoViewDlg::OnRButtonUp(UINT /*nFlags*/, CPoint /*point*/)
{
    LeaveFullScreen();
}

// The key down was already handled in PreTranslateMessage; if that left full screen, the call here
// finds m_bFullScreen clear and does nothing.
void CVideoViewDlg::OnKeyUp(UINT nChar, UINT /*nRepCnt*/, UINT /*nFlags*/)
{
    if (nChar == VK_RETURN || nChar == VK_ESCAPE)
        LeaveFullScreen();
}

BOOL CVideoViewDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
    {
        // These keys leave full screen and never close the window.
        LeaveFullScreen();
        // Returning without calling the base class keeps the dialog from turning Enter and Escape
        // into its OK and Cancel commands. The message itself is still dispatched.
        return FALSE;
    }
    // TRUE swallows Alt+F4, so it does not reach the window as a close command.
    if (pMsg->message == WM_SYSKEYDOWN && pMsg->wParam == VK_F4)
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

// ---- full screen and zoom -------------------------------------------------------------------------------

void CVideoViewDlg::EnterFullScreen(UINT nMonitor)
{
    // Refusing a second entry protects m_rcSaved, which would otherwise be overwritten with the
    // full-screen rectangle. The monitor number must stay within the four entries of m_monitors.
    if (m_bFullScreen || nMonitor >= 4 || GetSafeHwnd() == nullptr)
        return;
    m_rcSaved = m_rcVideo;
    ModifyStyle(WS_CHILD, WS_POPUP);
    SetParent(nullptr);
    ShowWindow(SW_HIDE);
    const RECT rcMonitor = m_monitors[nMonitor].rcMonitor;
    // Kept so that OnDisplayChange can tell whether this monitor is still there.
    m_rcFullScreen = rcMonitor;
    CVideoViewCommands* pCommands = Commands();
    // This window owns the bar it gets here; FreeCompanions destroys and deletes it on leaving
    // full screen.
    if (m_pSplitBar == nullptr && pCommands != nullptr)
        m_pSplitBar = pCommands->CreateSplitBar(this, rcMonitor);
    if (m_pSplitBar != nullptr && m_pSplitBar->GetSafeHwnd() != nullptr)
    {
        RECT rc;
        // A client rectangle starts at 0, 0, so what is stored is the bar's size; OnMouseMove
        // works out the place itself.
        m_pSplitBar->GetClientRect(&rc);
        SetSplitBarRect(rc.left, rc.top, rc.right, rc.bottom);
    }
    SetLayout(rcMonitor.left, rcMonitor.top, rcMonitor.right, rcMonitor.bottom, m_nGap, RGB(150, 150, 150));
    if (m_pZoomView == nullptr && pCommands != nullptr)
    {
        CWnd* pView = nullptr;
        CWnd* pFrame = nullptr;
        pCommands->CreateZoomWindows(this, rcMonitor, &pView, &pFrame);
        m_pZoomView = pView;
        // A frame that already exists is kept, and the newly made one is destroyed and deleted so
        // that it does not leak.
        if (m_pZoomFrame == nullptr)
            m_pZoomFrame = pFrame;
        else if (pFrame != nullptr)
        {
            pFrame->DestroyWindow();
            delete pFrame;
        }
        m_bZoomShown[0] = m_bZoomShown[1] = 0;
    }
    Sleep(100);
    if (m_pSplitBar != nullptr && pCommands != nullptr)
        pCommands->EnableZoomButton(m_nDivision == 0);
    // Set near the end: until then LeaveFullScreen returns at once and cannot take down a
    // half-built full screen.
    m_bFullScreen = 1;
    SetFocus();
}

void CVideoViewDlg::LeaveFullScreen()
{
    if (!m_bFullScreen)
        return;
    FreeCompanions({&m_pZoomFrame, &m_pZoomView, &m_pSplitBar});
    CWnd* pMainWnd = dynamic_cast<CWnd*>(m_pMainDlg);
    // A child again before the parent changes: a popup given a parent would only be owned by it.
    if (GetSafeHwnd() != nullptr)
        ModifyStyle(WS_POPUP, WS_CHILD);
    if (GetSafeHwnd() != nullptr && pMainWnd != nullptr && pMainWnd->GetSafeHwnd() != nullptr)
        SetParent(pMainWnd);
    SetLayout(m_rcSaved.left, m_rcSaved.top, m_rcSaved.right, m_rcSaved.bottom, 1, RGB(150, 150, 150));
    m_bFullScreen = 0;
    if (pMainWnd != nullptr && pMainWnd->GetSafeHwnd() != nullptr)
        pMainWnd->ShowWindow(SW_SHOW);
}

namespace
{
// Called for each monitor with the wanted rectangle and a result flag. FALSE after a match stops
// the enumeration; TRUE goes on to the next monitor.
BOOL CALLBACK FindMonitorRect(HMONITOR hMonitor, HDC, LPRECT, LPARAM dwData)
{
    auto* pWanted = reinterpret_cast<std::pair<RECT, BOOL>*>(dwData);
    MONITORINFO info{};
    // GetMonitorInfo fails unless the size is filled in beforehand.
    info.cbSize = sizeof info;
    if (GetMonitorInfo(hMonitor, &info) && EqualRect(&info.rcMonitor, &pWanted->first))
    {
        pWanted->second = TRUE;
        return FALSE;
    }
    return TRUE;
}
} // namespace

BOOL CVideoViewDlg::IsMonitorPresent(const RECT& rcMonitor)
{
    std::pair<RECT, BOOL> wanted{rcMonitor, FALSE};
    // The enumeration runs inside this call, so the local pair outlives its use. The return value
    // is no answer, as it is also FALSE when the callback stops early on a match.
    EnumDisplayMonitors(nullptr, nullptr, &FindMonitorRect, reinterpret_cast<LPARAM>(&wanted));
    return wanted.second;
}

LRESULT CVideoViewDlg::OnDisplayChange(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // All four edges must match, so a monitor that went from 1920 by 1080 to 1280 by 720, or was
    // moved on the desktop, counts as gone and ends full screen too.
    if (m_bFullScreen && !IsMonitorPresent(m_rcFullScreen))
        LeaveFullScreen();
    return 0;
}

void CVideoViewDlg::ToggleZoom()
{
    // The zoom needs full screen, a single channel and an existing zoom view; otherwise the
    // command has no effect.
    if (!m_bFullScreen || m_nDivision != 0 || m_pZoomView == nullptr)
        return;
    if (!m_bZoomShown[1])
    {
        m_pZoomView->ShowWindow(SW_SHOW);
        m_bZoomShown[0] = m_bZoomShown[1] = 1;
        if (m_pZoomFrame != nullptr)
        {
            m_pZoomFrame->ShowWindow(SW_SHOW);
            m_pZoomFrame->SetFocus();
        }
    }
    else
    {
        HideZoomWindows();
    }
}

void CVideoViewDlg::SetMonitorRects(const MONITORINFOEXA monitors[4])
{
    // The size comes from the member array. The parameter is really a pointer, so the caller must
    // supply all four entries.
    memcpy(m_monitors, monitors, sizeof m_monitors);
}

void CVideoViewDlg::GetMonitorRects(MONITORINFOEXA monitors[4]) const
{
    memcpy(monitors, m_monitors, sizeof m_monitors);
}

void CVideoViewDlg::SetSplitBarRect(int nLeft, int nTop, int nRight, int nBottom)
{
    m_rcSplitBar = RECT{nLeft, nTop, nRight, nBottom};
}

// Takes the addresses of the window members so that it can null them as well as free the windows.
// Members that are already null are allowed and skipped.
void CVideoViewDlg::FreeCompanions(std::initializer_list<CWnd**> windows)
{
    // A channel's drawing asks the zoom windows for its rectangle under its slot lock once it saw the zoom
    // shown: the zoom goes off first, and the windows are taken out of its reach under every slot lock, so
    // that no drawing still reads one when it is freed. They are destroyed after the locks are left: the
    // overview's thread, which the zoom view waits for, takes a slot lock while it draws.
    m_bZoomShown[0] = m_bZoomShown[1] = 0;
    std::vector<CWnd*> taken;
    {
        AllSlotsLock slots(this);
        for (CWnd** ppWnd : windows)
        {
            taken.push_back(*ppWnd);
            *ppWnd = nullptr;
        }
    }
    for (CWnd* pWnd : taken)
    {
        if (pWnd != nullptr)
        {
            pWnd->DestroyWindow();
            delete pWnd;
        }
    }
}

BOOL CVideoViewDlg::IsZoomShown() const
{
    // The flag first: the windows exist while it is set (it is cleared before they go).
    return m_bZoomShown[1] && m_pZoomView != nullptr && m_pZoomFrame != nullptr;
}

// Turns the frame's place over the zoom view into a rectangle of the picture; V and F must share
// one coordinate system. With V 0, 0, 818, 618 the inside is 800 by 600, so F 209, 159, 409, 309
// on a 1600 by 1200 picture gives x 400, y 300, width 400, height 300.
void CVideoViewDlg::ZoomSourceRect(const RECT& V, const RECT& F, UINT nWidth, UINT nHeight, int* px, int* py,
                                   int* pcx, int* pcy)
{
    // The zoom view has a 9-pixel border on every side.
    const double innerW = (double)(V.right - V.left - 18);
    const double innerH = (double)(V.bottom - V.top - 18);
    if (innerW <= 0 || innerH <= 0)
        return; // a view without an inside gives no rectangle
    const int W = (int)nWidth;
    const int H = (int)nHeight;
    int x = (int)((F.left - V.left - 9) / innerW * W);
    int y = (int)((F.top - V.top - 9) / innerH * H);
    int cx = (int)((F.right - F.left) / innerW * W);
    int cy = (int)((F.bottom - F.top) / innerH * H);
    if (x < 0)
        x = 0;
    // Overhang moves the start back and keeps the size: with W = 1600, x = 1400 and cx = 400
    // become x = 1200.
    if (x + cx > W)
        x = W - cx;
    if (y < 0)
        y = 0;
    if (y + cy > H)
        y = H - cy;
    // The size is cut after the shift: cx = 2000 on W = 1600 has already set x to -400, which the
    // last checks bring back to 0.
    if (cx > W)
        cx = W;
    if (cy > H)
        cy = H;
    // A frame larger than the view would leave the start before the picture.
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    *px = x;
    *py = y;
    *pcx = cx;
    *pcy = cy;
}

// Window rectangles are both in screen coordinates, as ZoomSourceRect needs. The caller should
// hold a slot lock, since FreeCompanions nulls the two pointers under those locks before it
// deletes the windows.
BOOL CVideoViewDlg::GetZoomSourceRect(UINT nWidth, UINT nHeight, int* px, int* py, int* pcx, int* pcy)
{
    if (m_pZoomView == nullptr || m_pZoomFrame == nullptr || m_pZoomView->GetSafeHwnd() == nullptr ||
        m_pZoomFrame->GetSafeHwnd() == nullptr)
        return FALSE;
    RECT rcView, rcFrame;
    m_pZoomView->GetWindowRect(&rcView);
    m_pZoomFrame->GetWindowRect(&rcFrame);
    ZoomSourceRect(rcView, rcFrame, nWidth, nHeight, px, py, pcx, pcy);
    return TRUE;
}
