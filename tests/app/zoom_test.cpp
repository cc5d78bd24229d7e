// The digital zoom of full screen: the overview at the monitor's top-right corner, the frame's nine sizes by
// the wheel, the frame kept inside the overview when dragged or placed by a click, the overview's thread, and
// both windows' end with full screen.
#include "RealMainWindow.h"

#include "SplitBarDlg.h"
#include "ZoomView.h"

namespace zr
{
// The platform's seam of a compositing manager (platform/src/wndinternal.h): -1 asks the display.
void SetCompositionForTest(int state);
} // namespace zr

using namespace std::chrono_literals;
using zrtest::PumpUntil;

namespace
{
class ZoomTest : public RealMainWindowTest
{
protected:
    // Full screen on the second monitor (1920 x 1080 at x 1280) with one channel shown.
    void EnterFullScreenOnSecondMonitor()
    {
        m_main->ToggleMaximize(); // 928 x 712
        m_main->MoveWindow(1600, 100, 928, 712);
        m_main->SetDivisionMode(0);
        m_main->EnterFullScreenView();
        pVideo = m_main->m_pVideoWnd;
        pView = dynamic_cast<CZoomViewDlg*>(pVideo->m_pZoomView);
        pFrame = dynamic_cast<CZoomFrameDlg*>(pVideo->m_pZoomFrame);
    }
    SIZE FrameSize()
    {
        const RECT rc = WindowRectOf(pFrame);
        return SIZE{rc.right - rc.left, rc.bottom - rc.top};
    }
    void Wheel(int nDelta) { pFrame->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, short(nDelta)), 0); }
    bool Visible(CWnd* pWnd) { return ::IsWindowVisible(pWnd->m_hWnd) != FALSE; }

    CVideoViewDlg* pVideo = nullptr;
    CZoomViewDlg* pView = nullptr;
    CZoomFrameDlg* pFrame = nullptr;
};
} // namespace

TEST_F(ZoomTest, OverviewAtTheTopRightAndTheWheelsNineFrameSizes)
{
    Start();
    EnterFullScreenOnSecondMonitor();
    ASSERT_NE(pView, nullptr);
    ASSERT_NE(pFrame, nullptr);
    // A quarter of the 1920 x 1080 monitor, at its top-right corner; both hidden until Zoom.
    EXPECT_EQ(Text(WindowRectOf(pView)), Text(RECT{2720, 0, 3200, 270}));
    EXPECT_FALSE(Visible(pView));
    EXPECT_FALSE(Visible(pFrame));
    // Level 3 at the start: 281 x 153 of the 462 x 252 inner area, centred on the overview.
    EXPECT_EQ(FrameSize().cx, 281);
    EXPECT_EQ(FrameSize().cy, 153);
    EXPECT_EQ(Text(WindowRectOf(pFrame)), Text(RECT{2960 - 140, 135 - 76, 2960 - 140 + 281, 135 - 76 + 153}));

    // Zoom from the split bar shows both; the frame takes the focus.
    pVideo->SendMessage(WM_SPLIT_COMMAND, IDC_SPLIT_BAR_ZOOM, 0);
    EXPECT_TRUE(Visible(pView));
    EXPECT_TRUE(Visible(pFrame));
    EXPECT_EQ(pVideo->m_bZoomShown[0], 1);
    EXPECT_EQ(pVideo->m_bZoomShown[1], 1);
    EXPECT_TRUE(pVideo->IsZoomShown());

    // Forward five times: level 8, 101 x 55; once more changes nothing.
    for (int i = 0; i < 6; ++i)
        Wheel(120);
    EXPECT_EQ(pFrame->m_nLevel, 8);
    EXPECT_EQ(FrameSize().cx, 101);
    EXPECT_EQ(FrameSize().cy, 55);
    // Backward to level 0: the whole inner area; once more changes nothing.
    for (int i = 0; i < 9; ++i)
        Wheel(-120);
    EXPECT_EQ(pFrame->m_nLevel, 0);
    EXPECT_EQ(Text(WindowRectOf(pFrame)), Text(RECT{2729, 9, 3191, 261}));
    // At level 0 a drag cannot move it.
    RECT rcDrag{2500, 300, 2962, 552};
    pFrame->SendMessage(WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&rcDrag));
    EXPECT_EQ(Text(rcDrag), Text(RECT{2729, 9, 3191, 261}));

    // Zoom again hides both.
    pVideo->SendMessage(WM_SPLIT_COMMAND, IDC_SPLIT_BAR_ZOOM, 0);
    EXPECT_FALSE(Visible(pView));
    EXPECT_FALSE(pVideo->IsZoomShown());
    pVideo->LeaveFullScreen();
    EXPECT_EQ(pVideo->m_pZoomView, nullptr);
    EXPECT_EQ(pVideo->m_pZoomFrame, nullptr);
}

TEST_F(ZoomTest, TheFrameStaysInsideTheOverviewWhenDraggedOrPlacedByAClick)
{
    Start();
    EnterFullScreenOnSecondMonitor();
    ASSERT_NE(pFrame, nullptr);
    pVideo->SendMessage(WM_SPLIT_COMMAND, IDC_SPLIT_BAR_ZOOM, 0);
    const RECT rcInner{2729, 9, 3191, 261};
    // A drag past the top-left: the frame stops at the inner area's corner.
    RECT rc{2600, -50, 2600 + 281, -50 + 153};
    pFrame->SendMessage(WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&rc));
    EXPECT_EQ(Text(rc), Text(RECT{rcInner.left, rcInner.top, rcInner.left + 281, rcInner.top + 153}));
    // Past the bottom-right.
    rc = RECT{3100, 200, 3100 + 281, 200 + 153};
    pFrame->SendMessage(WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&rc));
    EXPECT_EQ(Text(rc), Text(RECT{rcInner.right - 281, rcInner.bottom - 153, rcInner.right, rcInner.bottom}));

    // A click near the overview's bottom-right corner puts the frame against that corner, fully inside.
    pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(470, 265));
    EXPECT_EQ(Text(WindowRectOf(pFrame)),
              Text(RECT{rcInner.right - 281, rcInner.bottom - 153, rcInner.right, rcInner.bottom}));
    // Near the top-left corner.
    pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_EQ(Text(WindowRectOf(pFrame)), Text(RECT{rcInner.left, rcInner.top, rcInner.left + 281, rcInner.top + 153}));
    // The wheel (level 2: 332 x 181) keeps the new centre and the frame inside.
    Wheel(-120);
    EXPECT_EQ(Text(WindowRectOf(pFrame)), Text(RECT{rcInner.left, rcInner.top, rcInner.left + 332, rcInner.top + 181}));

    // The video window draws the part under the frame: the frame's top-left of a 640 x 480 picture.
    int x = -1, y = -1, cx = -1, cy = -1;
    ASSERT_TRUE(pVideo->GetZoomSourceRect(640, 480, &x, &y, &cx, &cy));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(cx, int(332.0 / 462 * 640));
    EXPECT_EQ(cy, int(181.0 / 252 * 480));
    pVideo->LeaveFullScreen();
}

// Where the frame's translucency does not show (no compositor), an opaque frame would hide exactly the part
// being zoomed: only its border stays, and the overview shows (and takes clicks) inside it.
TEST_F(ZoomTest, WithoutTranslucencyTheFrameKeepsOnlyItsBorderOverTheOverview)
{
    Start();
    EnterFullScreenOnSecondMonitor();
    ASSERT_NE(pFrame, nullptr);
    pVideo->SendMessage(WM_SPLIT_COMMAND, IDC_SPLIT_BAR_ZOOM, 0);
    zrtest::PumpUntil([] { return false; }, 200ms); // the frame painted (its colour key's shape made)
    const RECT rc = WindowRectOf(pFrame);
    const POINT centre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    EXPECT_EQ(WindowFromPoint(centre), pView->m_hWnd);
    EXPECT_EQ(WindowFromPoint(POINT{rc.left + 1, centre.y}), pFrame->m_hWnd);
    EXPECT_EQ(WindowFromPoint(POINT{centre.x, rc.bottom - 2}), pFrame->m_hWnd);

    // With a compositor the whole frame shows, translucent; a new size is shaped again.
    zr::SetCompositionForTest(1);
    Wheel(120);
    zrtest::PumpUntil([] { return false; }, 200ms);
    const RECT rcSmaller = WindowRectOf(pFrame);
    EXPECT_EQ(WindowFromPoint(
                  POINT{(rcSmaller.left + rcSmaller.right) / 2, (rcSmaller.top + rcSmaller.bottom) / 2}),
              pFrame->m_hWnd);
    zr::SetCompositionForTest(-1);
    pVideo->LeaveFullScreen();
}

// Enter and Escape in the zoom frame or the overview (the frame has the keyboard after a drag or a click) end
// full screen as they do in the full-screen video window, never hiding a zoom window alone.
TEST_F(ZoomTest, EnterOrEscapeInAZoomWindowEndsFullScreen)
{
    Start();
    for (const UINT vk : {UINT(VK_ESCAPE), UINT(VK_RETURN)})
        for (const bool bFrame : {true, false})
        {
            EnterFullScreenOnSecondMonitor();
            ASSERT_NE(pFrame, nullptr);
            pVideo->SendMessage(WM_SPLIT_COMMAND, IDC_SPLIT_BAR_ZOOM, 0);
            CDialog* pTarget = bFrame ? static_cast<CDialog*>(pFrame) : static_cast<CDialog*>(pView);
            MSG msg{pTarget->m_hWnd, WM_KEYDOWN, vk, 1, 0, {}};
            pTarget->PreTranslateMessage(&msg);
            EXPECT_TRUE(PumpUntil([&] { return !pVideo->IsFullScreen(); }))
                << vk << " in the " << (bFrame ? "frame" : "overview");
            EXPECT_EQ(pVideo->m_pZoomFrame, nullptr);
            EXPECT_EQ(pVideo->m_pZoomView, nullptr);
        }
}

TEST_F(ZoomTest, TheOverviewsThreadDrawsOnlyWhileTheZoomShowsAndAnotherLayoutHidesIt)
{
    Start();
    EnterFullScreenOnSecondMonitor();
    ASSERT_NE(pView, nullptr);
    pVideo->m_nViewMode = VIEW_LIVE;
    zrtest::PumpUntil([] { return false; }, 150ms);
    EXPECT_EQ(pView->m_nDrawn.load(), 0);
    pVideo->SendMessage(WM_SPLIT_COMMAND, IDC_SPLIT_BAR_ZOOM, 0);
    EXPECT_TRUE(PumpUntil([&] { return pView->m_nDrawn.load() >= 3; }));
    // A split of four hides the zoom; the thread stops drawing.
    m_main->SetDivisionMode(1);
    EXPECT_FALSE(pVideo->IsZoomShown());
    EXPECT_FALSE(Visible(pView));
    const int nDrawn = pView->m_nDrawn;
    zrtest::PumpUntil([] { return false; }, 150ms);
    EXPECT_LE(pView->m_nDrawn.load(), nDrawn + 1);
    pVideo->m_nViewMode = VIEW_IDLE;
    pVideo->LeaveFullScreen();
}
