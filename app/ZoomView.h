// The digital zoom of full screen with one channel: CZoomViewDlg, an overview a quarter of the monitor's
// size in its corner that shows the whole channel picture, redrawn every 33 ms by a thread of its own; and
// CZoomFrameDlg, a translucent frame over the overview that the operator drags, moves by a click into the
// overview, and makes smaller or larger in nine steps with the wheel. The full-screen video window draws only
// the part of the picture under the frame. The video window has both made when it enters full screen, shows
// and hides them with its Zoom command (its m_bZoomShown flags) and destroys them when full screen ends.
#pragma once

#include "afxwin.h"
#include "tickthread.h"
#include "videoviewdlg.h"

#include <atomic>

#define IDD_ZOOM_VIEW 10047
#define IDD_ZOOM_FRAME 10046
constexpr int ZOOM_BORDER = 9;
constexpr int ZOOM_LEVELS = 9;
constexpr DWORD ZOOM_VIEW_PERIOD_MS = 33;

class CZoomViewDlg : public CDialog, public CTickThread
{
    DECLARE_MESSAGE_MAP()

public:
    // Opens the DrawDib handle and starts the overview's thread, which draws nothing until the zoom shows.
    explicit CZoomViewDlg(CVideoViewDlg* pVideoWnd);
    ~CZoomViewDlg() override;

    // Stops the thread (stop flag, then 50 ms steps until it cleared its id), closes DrawDib, then the
    // window.
    BOOL DestroyWindow() override;
    BOOL OnInitDialog() override;
    // Enter and Escape end full screen, as in the video window, instead of hiding the overview.
    void OnOK() override;
    void OnCancel() override;

    // The full-screen area; the view is a quarter of its width and height.
    void SetZoomArea(int nLeft, int nTop, int nRight, int nBottom);
    // The view's top-left at corner 1 (top left), 2 (top right), 3 (bottom left), 4 (bottom right) of the
    // area, any other value (0, 0); the window moves there and m_rcView follows.
    void MoveZoomViewToCorner(int nCorner);

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

    // One drawing of the overview: the page's lowest channel, its whole picture stretched into the inner
    // area through an off-screen bitmap. The thread calls it; tests too.
    void DrawZoomOverview();

    CVideoViewDlg* m_pVideoWnd;
    int m_nWidth = 0;
    int m_nHeight = 0;
    RECT m_rcArea{};
    POINT m_ptPos{};
    RECT m_rcView{}; // screen coordinates; the inner area is 9 pixels in on every side
    CBitmap m_bmpBorder[8];
    RECT m_rcBorder[8]{};
    HDRAWDIB m_hDrawDib = nullptr;
    std::atomic<int> m_nDrawn{0}; // overviews drawn (read by tests)

private:
    static unsigned ZoomViewThread(void* pParam);
    void RunView();
    // The picture of the channel into the memory DC (the inner area's size), under the channel's slot lock,
    // which the decoder holds while it changes the picture, its size or its buffer.
    void DrawZoomPicture(HDC hdcMem, UINT nChannel, int cx, int cy);
    void SetBorderRects();
};

class CZoomFrameDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()

public:
    explicit CZoomFrameDlg(CVideoViewDlg* pVideoWnd);
    ~CZoomFrameDlg() override;

    BOOL OnInitDialog() override;
    // Enter and Escape end full screen, as in the video window, instead of hiding the frame.
    void OnOK() override;
    void OnCancel() override;

    // The frame moved, with its size, so that its centre is (x, y) of the view's client area, then kept
    // inside the view's inner area; shown.
    void MoveZoomFrameTo(int x, int y);
    // The frame's window rectangle moved (size kept) to lie in the view's inner area: TRUE with the moved
    // rectangle in *pRect when it had to move, FALSE when it lay inside (or without a view).
    BOOL ConstrainZoomFrame(RECT* pRect);
    // The nine frame sizes from the view's inner area (factors 1 to 0.22).
    void InitZoomFrameSizes();

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnWindowPosChanging(WINDOWPOS* pPos);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnMoving(UINT nSide, LPRECT pRect);

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nLevel = 3;
    zr::WheelNotches m_wheel; // a level a whole notch
    POINT m_ptCentre{};
    BYTE m_bActive = 1;
    CBitmap m_bmpBack;
    RECT m_rcDrag{};
    CVideoViewDlg* m_pVideoWnd;
    SIZE m_size[ZOOM_LEVELS]{};

private:
    CZoomViewDlg* View() const;
    // The frame, hidden, centred on pt (screen) with its size, kept inside the view, shown again.
    void PlaceCentredOn(POINT pt);
    // The whole frame shows where its translucency does, else only its border; its whole body takes the
    // pointer either way.
    void ShapeForDisplay();
    void RepaintVideo();
};
