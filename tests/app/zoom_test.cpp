// The digital zoom of full screen: the overview at the monitor's top-right corner, the frame's nine sizes by
// the wheel, the frame kept inside the overview when dragged or placed by a click, the overview's thread, and
// both windows' end with full screen.
#include "RealMainWindow.h"

#include "SplitBarDlg.h"
#include "ZoomView.h"
#include "mouse_script.h"
#include "wheel_cases.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QRegion>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

namespace zr
{
// The platform's seams of the window system (platform/src/wndinternal.h): a compositing manager (-1 asks the
// display), the window's shape (where it takes the pointer) and what of it goes to the screen.
void SetCompositionForTest(int state);
QRegion ShapeOfWindow(HWND hWnd);
QRegion ShownShapeOfWindow(HWND hWnd);
} // namespace zr

using namespace std::chrono_literals;
using zrtest::MouseScript;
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

// A level a whole notch, whatever parts the wheel sends them in: from level 3, away from the user smaller.
TEST_F(ZoomTest, TheWheelChangesTheFramesSizeALevelAWholeNotch)
{
    Start();
    EnterFullScreenOnSecondMonitor();
    ASSERT_NE(pFrame, nullptr);
    pVideo->SendMessage(WM_SPLIT_COMMAND, IDC_SPLIT_BAR_ZOOM, 0);
    for (const zrtest::WheelCase& c : zrtest::WheelCases())
    {
        SCOPED_TRACE(zrtest::Text(c));
        pFrame->m_nLevel = 3;
        pFrame->m_wheel = zr::WheelNotches();
        for (short delta : c.deltas)
            Wheel(delta);
        EXPECT_EQ(pFrame->m_nLevel, 3 + c.nNotches);
    }
    pVideo->LeaveFullScreen();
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
// being zoomed: only its border shows, with the overview's picture inside it. The window system then gives
// the pointer inside the border to the overview, and the frame takes it all the same: the wheel there changes
// its size and a drag from its middle moves it, so the video window zooms into another part. A click in the
// overview outside the frame still brings the frame there.
TEST_F(ZoomTest, WithoutTranslucencyTheFrameShowsOnlyItsBorderAndItsBodyTakesTheWheelAndTheDrag)
{
    zr::SetCompositionForTest(0);
    Start();
    EnterFullScreenOnSecondMonitor();
    ASSERT_NE(pFrame, nullptr);
    pVideo->SendMessage(WM_SPLIT_COMMAND, IDC_SPLIT_BAR_ZOOM, 0);
    const RECT rc = WindowRectOf(pFrame); // 281 x 153 at (2820, 59)
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    EXPECT_TRUE(zr::ShownShapeOfWindow(pFrame->m_hWnd)
                    .xored(QRegion(0, 0, w, h).subtracted(QRegion(4, 4, w - 8, h - 8)))
                    .isEmpty());
    const QPoint centre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    EXPECT_EQ(WindowFromPoint(POINT{centre.x(), centre.y()}), pFrame->m_hWnd);
    int x0 = -1, y0 = -1, cx0 = -1, cy0 = -1;
    ASSERT_TRUE(pVideo->GetZoomSourceRect(640, 480, &x0, &y0, &cx0, &cy0));

    // The wheel forward in the frame's middle, where the overview has the pointer: level 4, 240 x 131 about
    // the same centre.
    QWidget* pOverview = zr::WidgetOfWindow(pView->m_hWnd);
    ASSERT_NE(pOverview, nullptr);
    const QPointF local(centre.x() - 2720, centre.y());
    QWheelEvent wheel(local, QPointF(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pOverview, &wheel);
    EXPECT_EQ(pFrame->m_nLevel, 4);
    EXPECT_EQ(Text(WindowRectOf(pFrame)), Text(RECT{2840, 70, 3080, 201}));

    // A drag from the middle, 40 pixels to the left and 20 up.
    MouseScript drag(pView->m_hWnd,
                     {{QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton},
                      {QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton},
                      {QEvent::MouseMove, centre + QPoint(-20, -10), Qt::NoButton, Qt::LeftButton},
                      {QEvent::MouseMove, centre + QPoint(-40, -20), Qt::NoButton, Qt::LeftButton},
                      {QEvent::MouseButtonRelease, centre + QPoint(-40, -20), Qt::LeftButton, Qt::NoButton}});
    const std::string moved = Text(RECT{2800, 50, 3040, 181});
    EXPECT_TRUE(PumpUntil([&] { return drag.Done() && Text(WindowRectOf(pFrame)) == moved; }))
        << Text(WindowRectOf(pFrame));
    int x = -1, y = -1, cx = -1, cy = -1;
    ASSERT_TRUE(pVideo->GetZoomSourceRect(640, 480, &x, &y, &cx, &cy));
    EXPECT_LT(x, x0);
    EXPECT_LT(y, y0);
    EXPECT_LT(cx, cx0);

    // A click in the overview beside the frame puts the frame there, against the inner area's bottom-left.
    const QPoint beside{2750, 240};
    MouseScript click(pView->m_hWnd, {{QEvent::MouseButtonPress, beside, Qt::LeftButton, Qt::LeftButton},
                                      {QEvent::MouseButtonRelease, beside, Qt::LeftButton, Qt::NoButton}});
    const std::string placed = Text(RECT{2729, 130, 2969, 261});
    EXPECT_TRUE(PumpUntil([&] { return click.Done() && Text(WindowRectOf(pFrame)) == placed; }))
        << Text(WindowRectOf(pFrame));

    // With a compositor the whole frame shows, translucent; a new size is shaped again.
    zr::SetCompositionForTest(1);
    Wheel(120);
    EXPECT_TRUE(zr::ShownShapeOfWindow(pFrame->m_hWnd).xored(zr::ShapeOfWindow(pFrame->m_hWnd)).isEmpty());
    zr::SetCompositionForTest(-1);
    pVideo->LeaveFullScreen();
}

// The frame's red border marks it while it holds the keyboard, in the ring that shows where no compositor
// runs: after Zoom, again after a click into the overview gives the keyboard back to it, never while the
// full-screen video has the keyboard.
TEST_F(ZoomTest, WhileItHoldsTheKeyboardTheFramesRingIsRed)
{
    zr::SetCompositionForTest(0);
    Start();
    EnterFullScreenOnSecondMonitor();
    ASSERT_NE(pFrame, nullptr);
    // The split bar shows first, by itself; then Zoom.
    CWnd* pBar = pVideo->m_pSplitBar;
    ASSERT_NE(pBar, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Visible(pBar); }));
    pVideo->SendMessage(WM_SPLIT_COMMAND, IDC_SPLIT_BAR_ZOOM, 0);
    const RECT rc = WindowRectOf(pFrame);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    // The ring's pixels that are red, of its outer two rows and columns.
    const auto redRing = [&]
    {
        pFrame->UpdateWindow();
        const QRegion shown = zr::ShownShapeOfWindow(pFrame->m_hWnd);
        HDC hdc = ::GetDC(pFrame->m_hWnd);
        int nRed = 0, nAll = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2)
                {
                    ++nAll;
                    nRed +=
                        (::GetPixel(hdc, x, y) & 0xFFFFFF) == RGB(255, 0, 0) && shown.contains(QPoint(x, y));
                }
        ::ReleaseDC(pFrame->m_hWnd, hdc);
        return nRed == nAll;
    };
    EXPECT_EQ(::GetFocus(), pFrame->m_hWnd);
    EXPECT_TRUE(PumpUntil(redRing)) << "after Zoom";

    // The pointer at the bottom centre brings the bar back and gives the video window the keyboard.
    pVideo->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(960, 1070));
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == pVideo->m_hWnd; }));
    EXPECT_TRUE(PumpUntil([&] { return !redRing(); })) << "with the keyboard on the video window";

    // A click into the overview beside the frame moves the frame there and gives it the keyboard.
    MouseScript click(pView->m_hWnd,
                      {{QEvent::MouseButtonPress, QPoint(2750, 240), Qt::LeftButton, Qt::LeftButton},
                       {QEvent::MouseButtonRelease, QPoint(2750, 240), Qt::LeftButton, Qt::NoButton}});
    ASSERT_TRUE(PumpUntil([&] { return click.Done() && ::GetFocus() == pFrame->m_hWnd; }));
    EXPECT_TRUE(PumpUntil(redRing)) << "after a click into the overview";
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
