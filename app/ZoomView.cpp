/*
 * Draws a small live overview of one channel and lets a frame be dragged, clicked and resized over
 * it. A tick thread paints the overview from the video window's picture buffer under the channel's
 * slot lock, while window messages place the frame. The two windows find each other through the
 * video window's m_pZoomView and m_pZoomFrame. The order of the calls matters: SetZoomArea gives
 * the overview its size, MoveZoomViewToCorner then sets m_rcView, and the frame takes its sizes,
 * its first place and its limits from that rectangle. Moving the frame or turning the wheel ends
 * in a repaint of the video window.
 */
#include "ZoomView.h"

#include "MainLayout.h"
#include "SkinPaint.h"
#include "SplitBarDlg.h"
#include "yuv.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr UINT kBitmapBorderFirst = 2730; // 2730 to 2737: the view's 9-pixel border
constexpr UINT kBitmapFrameBack = 1595;
constexpr BYTE kFrameOpacity = 150;
// The frame's border where its opacity does not show (no compositor): only this much of it stays.
constexpr int kFrameRing = 4;
// The frame's share of the overview's inner width and height at each level. Level 0 covers the
// inner area whole; a higher level is a smaller frame and so a stronger zoom.
const double kLevelFactor[ZOOM_LEVELS] = {1.0, 0.85, 0.72, 0.61, 0.52, 0.37, 0.31, 0.26, 0.22};

// Enter and Escape in the zoom windows do what they do in the full-screen video window: full screen ends (the
// split bar's ESC, posted, so that neither window is destroyed while it handles its own key).
void LeaveFullScreenFromZoom(CVideoViewDlg* pVideoWnd)
{
    if (pVideoWnd != nullptr && pVideoWnd->GetSafeHwnd() != nullptr)
        pVideoWnd->PostMessage(WM_SPLIT_COMMAND, IDC_SPLIT_BAR_ESC, 0);
}

POINT CentreOf(const RECT& rc)
{
    // Half the size is added to the left and top edge, so the rounding falls on the size, not on
    // the coordinates. A window of the same size placed at the centre minus half its size gets its
    // old edges back, also at negative coordinates: -1920 to -1639 has its centre at -1780, and
    // -1780 - 140 is -1920 again.
    return POINT{rc.left + (rc.right - rc.left) / 2, rc.top + (rc.bottom - rc.top) / 2};
}

RECT Inner(const RECT& rcView)
{
    return RECT{rcView.left + ZOOM_BORDER, rcView.top + ZOOM_BORDER, rcView.right - ZOOM_BORDER,
                rcView.bottom - ZOOM_BORDER};
}

// Moves the rectangle (size kept) into the area: a left edge before the area's left goes to it, else a
// right edge past the area's right is brought back to it; the same for top and bottom. TRUE when it moved.
BOOL KeepInside(RECT* pRect, const RECT& rcArea)
{
    const int w = pRect->right - pRect->left;
    const int h = pRect->bottom - pRect->top;
    // Each axis is corrected at one end only, so the rectangle must not be larger than the area.
    // With an area from 9 to 471, a rectangle 281 wide at 300 would end at 581 and goes back to
    // 190.
    int x = pRect->left;
    int y = pRect->top;
    if (x < rcArea.left)
        x = rcArea.left;
    else if (x + w > rcArea.right)
        x = rcArea.right - w;
    if (y < rcArea.top)
        y = rcArea.top;
    else if (y + h > rcArea.bottom)
        y = rcArea.bottom - h;
    if (x == pRect->left && y == pRect->top)
        return FALSE;
    *pRect = RECT{x, y, x + w, y + h};
    return TRUE;
}
} // namespace

// ---- the overview ------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CZoomViewDlg, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CZoomViewDlg::CZoomViewDlg(CVideoViewDlg* pVideoWnd) : CDialog(IDD_ZOOM_VIEW, pVideoWnd), m_pVideoWnd(pVideoWnd)
{
    // The handle is opened before the thread starts, because the thread draws with it. The window
    // does not exist yet at this point; DrawZoomOverview returns at once while m_hWnd is null.
    m_hDrawDib = DrawDibOpen();
    StartTickThread(&ZoomViewThread, this);
}

CZoomViewDlg::~CZoomViewDlg()
{
    DestroyWindow();
}

BOOL CZoomViewDlg::DestroyWindow()
{
    // The thread ends first, as it uses both the DrawDib handle and the window. The handle is set
    // to null once closed, since the destructor calls this method again after an explicit call.
    StopTickThread();
    if (m_hDrawDib != nullptr)
    {
        DrawDibClose(m_hDrawDib);
        m_hDrawDib = nullptr;
    }
    return CDialog::DestroyWindow();
}

void CZoomViewDlg::OnOK()
{
    LeaveFullScreenFromZoom(m_pVideoWnd);
}

void CZoomViewDlg::OnCancel()
{
    LeaveFullScreenFromZoom(m_pVideoWnd);
}

BOOL CZoomViewDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    {
        CMainDlgMedia* pMain = m_pVideoWnd != nullptr ? m_pVideoWnd->m_pMainDlg : nullptr;
        zr::ResourceHandleScope resources(pMain != nullptr ? pMain->m_hResDll : AfxGetResourceHandle());
        // Bitmap i is drawn into rectangle i of SetBorderRects, so both must keep the same order.
        for (int i = 0; i < 8; ++i)
            LoadBitmapById(m_bmpBorder[i], kBitmapBorderFirst + UINT(i));
        SetBorderRects();
    }
    // Position and size were stored by SetZoomArea and MoveZoomViewToCorner, which may run before
    // the window exists.
    MoveWindow(m_ptPos.x, m_ptPos.y, m_nWidth, m_nHeight);
    return TRUE;
}

void CZoomViewDlg::SetBorderRects()
{
    const int W = m_nWidth, H = m_nHeight, b = ZOOM_BORDER;
    // The order is row by row: three pieces on top, left and right edge, three at the bottom. The
    // middle is left out for the picture. OnEraseBkgnd counts on 0, 2, 5 and 7 being the corners.
    const RECT rects[8] = {{0, 0, b, b},         {b, 0, W - b, b},         {W - b, 0, W, b},
                           {0, b, b, H - b},     {W - b, b, W, H - b},     {0, H - b, b, H},
                           {b, H - b, W - b, H}, {W - b, H - b, W, H}};
    for (int i = 0; i < 8; ++i)
        m_rcBorder[i] = rects[i];
}

void CZoomViewDlg::SetZoomArea(int nLeft, int nTop, int nRight, int nBottom)
{
    // An area of 1920 by 1080 gives a view of 480 by 270. Neither the window nor m_rcView follows
    // here; MoveZoomViewToCorner has to be called afterwards.
    m_rcArea = RECT{nLeft, nTop, nRight, nBottom};
    m_nWidth = (nRight - nLeft) / 4;
    m_nHeight = (nBottom - nTop) / 4;
    SetBorderRects();
}

void CZoomViewDlg::MoveZoomViewToCorner(int nCorner)
{
    switch (nCorner)
    {
    case 1:
        m_ptPos = POINT{m_rcArea.left, m_rcArea.top};
        break;
    case 2:
        m_ptPos = POINT{m_rcArea.right - m_nWidth, m_rcArea.top};
        break;
    case 3:
        m_ptPos = POINT{m_rcArea.left, m_rcArea.bottom - m_nHeight};
        break;
    case 4:
        // With an area of 1920 by 1080 from (0, 0), the view of 480 by 270 lands at (1440, 810).
        m_ptPos = POINT{m_rcArea.right - m_nWidth, m_rcArea.bottom - m_nHeight};
        break;
    default:
        m_ptPos = POINT{0, 0};
        break;
    }
    if (GetSafeHwnd() != nullptr)
        MoveWindow(m_ptPos.x, m_ptPos.y, m_nWidth, m_nHeight);
    // Set with or without a window, because the frame's sizes and limits are derived from it.
    m_rcView = RECT{m_ptPos.x, m_ptPos.y, m_ptPos.x + m_nWidth, m_ptPos.y + m_nHeight};
}

BOOL CZoomViewDlg::OnEraseBkgnd(CDC* pDC)
{
    // Only the border is painted. The inner area is left to the thread, so erasing does not blank
    // the picture between two ticks.
    for (int i = 0; i < 8; ++i)
    {
        // The corners as they are, the edges stretched.
        const bool bCorner = i == 0 || i == 2 || i == 5 || i == 7;
        DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpBorder[i].GetSafeHandle()), CRect(m_rcBorder[i]),
                   bCorner ? FALSE : TRUE, 0);
    }
    return TRUE;
}

void CZoomViewDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_pVideoWnd != nullptr)
    {
        if (auto* pFrame = dynamic_cast<CZoomFrameDlg*>(m_pVideoWnd->m_pZoomFrame))
        {
            pFrame->MoveZoomFrameTo(point.x, point.y);
            // With the focus the frame gets the keys and the wheel, so a click can be followed at
            // once by a change of level.
            pFrame->SetFocus();
        }
    }
    CDialog::OnLButtonDown(nFlags, point);
}

unsigned CZoomViewDlg::ZoomViewThread(void* pParam)
{
    static_cast<CZoomViewDlg*>(pParam)->RunView();
    return 0;
}

void CZoomViewDlg::RunView()
{
    RunTicks(ZOOM_VIEW_PERIOD_MS,
             [this]
             {
                 // The condition is checked on each tick: the thread keeps running while the zoom
                 // is hidden, and drawing starts and stops with the flag.
                 if (m_pVideoWnd != nullptr && m_pVideoWnd->m_nViewMode >= VIEW_LIVE &&
                     m_pVideoWnd->m_bZoomShown[0])
                     DrawZoomOverview();
             });
}

void CZoomViewDlg::DrawZoomOverview()
{
    // One copy of the handle serves the whole drawing, so that the DC is released for the same
    // window it was taken from.
    const HWND hWnd = m_hWnd;
    const int cx = m_nWidth - 2 * ZOOM_BORDER;
    const int cy = m_nHeight - 2 * ZOOM_BORDER;
    if (hWnd == nullptr || m_pVideoWnd == nullptr || cx <= 0 || cy <= 0)
        return;
    // The lowest channel on the page (0 when none is).
    const WORD wPage = m_pVideoWnd->GetChannelsOnPage();
    // A page mask of 0x000C gives channel 2. The bound keeps the index within the channels, and an
    // empty mask ends the search at 0.
    UINT nChannel = 0;
    while (nChannel < MAX_VIDEO_CHANNELS - 1 && wPage != 0 && ((wPage >> nChannel) & 1) == 0)
        ++nChannel;
    HDC hdc = ::GetDC(hWnd);
    if (hdc == nullptr)
        return;
    HDC hdcMem = CreateCompatibleDC(hdc);
    // The bitmap is made to match the window's DC. A new memory DC holds a monochrome bitmap, and
    // one made to match it would have no colours.
    HBITMAP hbm = hdcMem != nullptr ? CreateCompatibleBitmap(hdc, cx, cy) : nullptr;
    if (hbm != nullptr)
    {
        HGDIOBJ hOld = SelectObject(hdcMem, hbm);
        DrawZoomPicture(hdcMem, nChannel, cx, cy);
        // The scaled picture reaches the screen in a single copy, so no half-drawn state shows.
        BitBlt(hdc, ZOOM_BORDER, ZOOM_BORDER, cx, cy, hdcMem, 0, 0, SRCCOPY);
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(hdcMem, hOld);
        DeleteObject(hbm);
        // Counts the copies to the window, including those for which DrawZoomPicture returned
        // without drawing.
        ++m_nDrawn;
    }
    if (hdcMem != nullptr)
        DeleteDC(hdcMem);
    ::ReleaseDC(hWnd, hdc);
}

void CZoomViewDlg::DrawZoomPicture(HDC hdcMem, UINT nChannel, int cx, int cy)
{
    // Read once, so that both ends of the range are checked against the same value.
    const UINT nViewMode = m_pVideoWnd->m_nViewMode;
    if (nViewMode < VIEW_LIVE || nViewMode > VIEW_LOCAL_PLAY || nChannel >= MAX_VIDEO_CHANNELS ||
        ((m_pVideoWnd->GetWithheldChannels() >> nChannel) & 1))
        return;
    BYTE bYuv = 0;
    m_pVideoWnd->GetDrawMode(&bYuv);
    // Held until the method returns: the conversion and DrawDibDraw read the buffer in place, so
    // the pointer and the sizes must stay valid until they are done.
    zr::CsLock slot(&m_pVideoWnd->m_csSlot[nChannel]);
    const BYTE* pBuffer = m_pVideoWnd->GetFrameBuffer(nChannel);
    const UINT w = m_pVideoWnd->m_nPicWidth[nChannel];
    const UINT h = m_pVideoWnd->m_nPicHeight[nChannel];
    // A stored picture of 704 by 480 needs 506880 bytes as 4:2:0 and 1013760 as 24-bit RGB. The
    // size is checked against the buffer so that nothing is read past its end. The width is
    // widened first, so that the product is formed in size_t.
    const size_t nNeeded = bYuv ? size_t(w) * h * 3 / 2 : size_t(w) * h * 3;
    if (pBuffer == nullptr || w == 0 || h == 0 || nNeeded > m_pVideoWnd->GetFrameBufferSize(nChannel))
        return;
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof bih;
    bih.biPlanes = 1;
    bih.biBitCount = 24;
    bih.biCompression = BI_RGB;
    // A positive height declares the rows as bottom-up, which holds for both branches below.
    bih.biHeight = LONG(h);
    if (!bYuv)
    {
        bih.biWidth = LONG(w);
        bih.biSizeImage = w * 3 * h;
        DrawDibDraw(m_hDrawDib, hdcMem, 0, 0, cx, cy, &bih, const_cast<BYTE*>(pBuffer), 0, 0, int(w), int(h), 0);
        return;
    }
    // Planar 4:2:0 stored 32 columns wider than the picture: the converted picture leaves them out and
    // comes out bottom-up.
    if (w <= 32)
        return;
    // The check above keeps this unsigned difference from wrapping. A stored width of 736 leaves
    // 704 columns.
    const UINT vw = w - 32;
    // The buffer keeps its memory from one drawing to the next, and each calling thread has its
    // own, so it needs no lock.
    static thread_local std::vector<BYTE> rgb;
    rgb.resize(size_t(vw) * h * 3);
    // The three planes lie one after the other. At 736 by 480 the second starts at 353280 and the
    // third 88320 bytes later, at 441600.
    const BYTE* pY = pBuffer;
    const BYTE* pCb = pY + size_t(w) * h;
    const BYTE* pCr = pCb + size_t(w / 2) * (h / 2);
    // The stored widths w and w / 2 step from row to row in the planes, while only vw columns are
    // converted; this is how the extra columns are skipped. The negative height turns the rows
    // over to match biHeight.
    Yuv420ToRgbMmx(rgb.data(), vw, pY, pCb, pCr, w, w / 2, vw, -int(h));
    bih.biWidth = LONG(vw);
    bih.biSizeImage = vw * 3 * h;
    DrawDibDraw(m_hDrawDib, hdcMem, 0, 0, cx, cy, &bih, rgb.data(), 0, 0, int(vw), int(h), 0);
}

// ---- the frame ---------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CZoomFrameDlg, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_NCHITTEST()
    ON_WM_MOUSEWHEEL()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_MOVING()
END_MESSAGE_MAP()

CZoomFrameDlg::CZoomFrameDlg(CVideoViewDlg* pVideoWnd) : CDialog(IDD_ZOOM_FRAME, nullptr), m_pVideoWnd(pVideoWnd)
{
}

CZoomFrameDlg::~CZoomFrameDlg() = default;

CZoomViewDlg* CZoomFrameDlg::View() const
{
    // Looked up on each call, not kept, so the frame holds no pointer to the overview. Callers
    // must expect null.
    return m_pVideoWnd != nullptr ? dynamic_cast<CZoomViewDlg*>(m_pVideoWnd->m_pZoomView) : nullptr;
}

BOOL CZoomFrameDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    {
        CMainDlgMedia* pMain = m_pVideoWnd != nullptr ? m_pVideoWnd->m_pMainDlg : nullptr;
        zr::ResourceHandleScope resources(pMain != nullptr ? pMain->m_hResDll : AfxGetResourceHandle());
        LoadBitmapById(m_bmpBack, kBitmapFrameBack);
        // Sets m_nWidth and m_nHeight, which the placing below needs.
        InitZoomFrameSizes();
    }
    if (CZoomViewDlg* pView = View())
    {
        const POINT c = CentreOf(pView->m_rcView);
        MoveWindow(c.x - m_nWidth / 2, c.y - m_nHeight / 2, m_nWidth, m_nHeight);
    }
    CRect rc;
    GetWindowRect(&rc);
    m_ptCentre = CentreOf(rc);
    SetLayeredOpacity(m_hWnd, kFrameOpacity);
    ShapeForDisplay();
    return TRUE;
}

void CZoomFrameDlg::ShapeForDisplay()
{
    // The flag stays FALSE if the call fails, which counts as no compositor. A frame 8 pixels or
    // less in either direction has no room for a hole and stays whole.
    BOOL bComposed = FALSE;
    DwmIsCompositionEnabled(&bComposed);
    if (bComposed || m_nWidth <= 2 * kFrameRing || m_nHeight <= 2 * kFrameRing)
    {
        SetWindowShownRgn(m_hWnd, nullptr);
        return;
    }
    // A translucent frame drawn opaque would hide exactly the part of the picture that is zoomed: only its
    // border shows, through which the overview shows, and its whole body still takes the wheel and the drag.
    HRGN hRing = CreateRectRgn(0, 0, m_nWidth, m_nHeight);
    // A frame of 281 by 153 gets a hole from (4, 4) to (277, 149). CombineRgn writes the
    // difference into hRing, so hInner can be deleted right after it.
    HRGN hInner = CreateRectRgn(kFrameRing, kFrameRing, m_nWidth - kFrameRing, m_nHeight - kFrameRing);
    CombineRgn(hRing, hRing, hInner, RGN_DIFF);
    DeleteObject(hInner);
    SetWindowShownRgn(m_hWnd, hRing); // the window owns the region from now on
}

void CZoomFrameDlg::OnOK()
{
    LeaveFullScreenFromZoom(m_pVideoWnd);
}

void CZoomFrameDlg::OnCancel()
{
    LeaveFullScreenFromZoom(m_pVideoWnd);
}

void CZoomFrameDlg::InitZoomFrameSizes()
{
    // The overview must already stand in its corner, as the sizes come from its m_rcView. A view
    // of 480 by 270 has an inner area of 462 by 252, and level 3 with its factor 0.61 makes a
    // frame of 281 by 153, fractions cut off.
    const CZoomViewDlg* pView = View();
    const RECT rcView = pView != nullptr ? pView->m_rcView : RECT{};
    const int w0 = rcView.right - rcView.left - 2 * ZOOM_BORDER;
    const int h0 = rcView.bottom - rcView.top - 2 * ZOOM_BORDER;
    for (int k = 0; k < ZOOM_LEVELS; ++k)
        m_size[k] = SIZE{LONG(w0 * kLevelFactor[k]), LONG(h0 * kLevelFactor[k])};
    m_nWidth = m_size[m_nLevel].cx;
    m_nHeight = m_size[m_nLevel].cy;
    m_rcDrag = RECT{0, 0, m_nWidth, m_nHeight};
}

BOOL CZoomFrameDlg::ConstrainZoomFrame(RECT* pRect)
{
    const CZoomViewDlg* pView = View();
    if (pView == nullptr || pRect == nullptr)
        return FALSE;
    // What pRect holds on entry is ignored. It receives the window's present rectangle, also when
    // the result is FALSE.
    CRect rc;
    GetWindowRect(&rc);
    *pRect = rc;
    return KeepInside(pRect, Inner(pView->m_rcView));
}

void CZoomFrameDlg::PlaceCentredOn(POINT pt)
{
    // Hidden during the change, because the window may move twice and its shape follows later.
    // ConstrainZoomFrame reads the real window rectangle, so the first move must come before it,
    // and ShapeForDisplay needs the new size.
    ShowWindow(SW_HIDE);
    MoveWindow(pt.x - m_nWidth / 2, pt.y - m_nHeight / 2, m_nWidth, m_nHeight);
    RECT rc;
    if (ConstrainZoomFrame(&rc))
        MoveWindow(rc.left, rc.top, m_nWidth, m_nHeight);
    ShapeForDisplay();
    ShowWindow(SW_SHOW);
}

void CZoomFrameDlg::MoveZoomFrameTo(int x, int y)
{
    const CZoomViewDlg* pView = View();
    if (pView == nullptr)
        return;
    PlaceCentredOn(POINT{pView->m_rcView.left + x, pView->m_rcView.top + y});
    CRect rc;
    // The centre is read back after the correction, so the next wheel step works from where the
    // frame stands, not from the click. With the view at (1440, 810), a click at (100, 60) asks
    // for centre x 1540; a frame 281 wide would start at 1400, is moved to 1449, and the centre
    // becomes 1589.
    GetWindowRect(&rc);
    m_ptCentre = CentreOf(rc);
}

void CZoomFrameDlg::RepaintVideo()
{
    if (m_pVideoWnd != nullptr && m_pVideoWnd->GetSafeHwnd() != nullptr)
        m_pVideoWnd->Invalidate(FALSE);
}

BOOL CZoomFrameDlg::OnMouseWheel(UINT /*nFlags*/, short zDelta, CPoint /*pt*/)
{
    // Past either end the level stays as it is, and the window is then not moved or reshaped.
    const int nLevel = std::clamp(m_nLevel + m_wheel.Add(zDelta), 0, ZOOM_LEVELS - 1);
    if (nLevel != m_nLevel)
    {
        m_nLevel = nLevel;
        m_nWidth = m_size[nLevel].cx;
        m_nHeight = m_size[nLevel].cy;
        m_rcDrag = RECT{0, 0, m_nWidth, m_nHeight};
        // m_ptCentre is not changed here, even if the frame is pushed inwards at an edge.
        // Enlarging the frame and making it smaller again therefore brings it back to the same
        // place.
        PlaceCentredOn(m_ptCentre);
    }
    RepaintVideo();
    return TRUE;
}

void CZoomFrameDlg::OnMoving(UINT nSide, LPRECT pRect)
{
    CDialog::OnMoving(nSide, pRect);
    const CZoomViewDlg* pView = View();
    if (pView == nullptr || pRect == nullptr)
        return;
    // pRect is the position proposed during the drag, in screen coordinates like m_rcView; the
    // window goes where it points on return.
    const RECT rcInner = Inner(pView->m_rcView);
    if (m_nLevel == 0)
        *pRect = rcInner; // the full-size frame cannot move
    else
        KeepInside(pRect, rcInner);
    // Keeps the centre in step with the drag, since the wheel resizes around it.
    m_ptCentre = CentreOf(*pRect);
}

void CZoomFrameDlg::OnWindowPosChanging(WINDOWPOS* pPos)
{
    CDialog::OnWindowPosChanging(pPos);
    // Without SWP_NOACTIVATE the change also activates the window, so the red border is switched
    // on.
    if (pPos != nullptr && (pPos->flags & SWP_NOACTIVATE) == 0)
    {
        m_bActive = 1;
        Invalidate(TRUE);
    }
    RepaintVideo();
}

// The red border marks the frame while it holds the keyboard. The window system gives a window the keyboard
// without moving it (Zoom, a click into the overview, a drag of the frame): the border comes back with it.
void CZoomFrameDlg::OnSetFocus(CWnd* pOldWnd)
{
    CDialog::OnSetFocus(pOldWnd);
    m_bActive = 1;
    // The background is erased as well, because the red border is painted in OnEraseBkgnd.
    Invalidate(TRUE);
}

void CZoomFrameDlg::OnKillFocus(CWnd* pNewWnd)
{
    CDialog::OnKillFocus(pNewWnd);
    m_bActive = 0;
    Invalidate(TRUE);
}

BOOL CZoomFrameDlg::OnEraseBkgnd(CDC* pDC)
{
    pDC->SetStretchBltMode(COLORONCOLOR);
    DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpBack.GetSafeHandle()), CRect(m_rcDrag), TRUE, 0);
    if (m_bActive)
    {
        CRect rcClient;
        GetClientRect(&rcClient);
        CPen pen(PS_SOLID, 3, RGB(255, 0, 0));
        CPen* pOldPen = pDC->SelectObject(&pen);
        // The hollow brush leaves the background inside the border as it was drawn.
        CGdiObject* pOldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
        pDC->Rectangle(&rcClient);
        // The old objects go back before the pen's destructor runs, as a pen must not be deleted
        // while selected.
        pDC->SelectObject(pOldBrush);
        pDC->SelectObject(pOldPen);
    }
    return TRUE;
}

LRESULT CZoomFrameDlg::OnNcHitTest(CPoint point)
{
    // Reporting the body as a caption lets the window system do the dragging, which then arrives
    // in OnMoving and OnWindowPosChanging.
    const LRESULT hit = CDialog::OnNcHitTest(point);
    CPoint client = point;
    ScreenToClient(&client);
    if (hit == HTCLIENT && client.x >= m_rcDrag.left && client.x < m_rcDrag.right && client.y >= m_rcDrag.top &&
        client.y < m_rcDrag.bottom)
        return HTCAPTION;
    return hit;
}
