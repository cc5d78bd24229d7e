// CRectTracker: the rubber band's own capture loop (accept, plain click, cancel), its minimum size, the XOR
// band that leaves the window as it was, and the drawing of a tracked rectangle.
#include "window_test_util.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QTimer>

#include <deque>

namespace
{
// Reads the window's own stored image under its lock. A window with no surface, or a point outside
// the image, gives an invalid QColor instead of a colour.
QColor SurfacePixel(HWND h, int x, int y)
{
    WindowSurface* s = zr::SurfaceOfWindow(h);
    if (!s)
        return QColor();
    std::lock_guard g(s->lock);
    if (!s->image.rect().contains(x, y))
        return QColor();
    return QColor::fromRgb(s->image.pixel(x, y));
}

// One scripted event. `what` decides which fields are read: Mouse uses kind, pt and button, Call
// uses only fn, and Key uses none of them, since Play then sends Escape.
struct Step
{
    enum Kind
    {
        Mouse,
        Key,
        Call,
    } what;
    zr::MouseKind kind;
    CPoint pt;
    int button;
    std::function<void()> fn = {};
};

// A window that tracks a band from each left press and records the answer.
class CBandWnd : public CWnd
{
public:
    // Neither TRUE nor FALSE, so a press that never reaches the handler fails either expectation.
    BOOL result = -1;
    CRect rect;
    int timerTicks = 0;
    std::function<void()> duringBand;
    afx_msg void OnLButtonDown(UINT, CPoint pt)
    {
        CRectTracker tracker;
        // This call runs its own message loop and returns only when the band is accepted or
        // cancelled, so both results are recorded after the tracking has ended.
        result = tracker.TrackRubberBand(this, pt, TRUE);
        rect = tracker.m_rect;
    }
    // One flat colour over the whole 200 by 150 window: a pixel that differs later was changed by
    // the band, not by the painting.
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        dc.FillSolidRect(0, 0, 200, 150, RGB(40, 90, 160));
    }
    afx_msg void OnTimer(UINT_PTR) { ++timerTicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBandWnd, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_PAINT()
    ON_WM_TIMER()
END_MESSAGE_MAP()

class TrackerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_wnd.CreateEx(0, nullptr, "band", WS_POPUP | WS_VISIBLE, 300, 200, 200, 150, nullptr, nullptr));
        // Invalidating and updating at once paints the window before SetUp returns, so a test can
        // read its `before` pixel straight away.
        m_wnd.Invalidate(FALSE);
        m_wnd.UpdateWindow();
    }
    void TearDown() override { m_wnd.DestroyWindow(); }

    // Presses at `from`, then plays the steps from a timer while the tracking loop runs.
    void Play(CPoint from, std::vector<Step> steps)
    {
        std::deque<Step> queue(steps.begin(), steps.end());
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout,
                         [&]
                         {
                             if (queue.empty())
                                 return;
                             Step s = queue.front();
                             // The step leaves the queue before it runs. A Call step may pump
                             // messages itself, and a tick arriving then would go on with the next
                             // step instead of repeating this one.
                             queue.pop_front();
                             if (s.what == Step::Key)
                                 wtest::Key(m_wnd.m_hWnd, VK_ESCAPE);
                             else if (s.what == Step::Call)
                                 s.fn();
                             else
                                 zr::RouteMouse(m_wnd.m_hWnd, s.kind,
                                                wtest::ScreenOf(m_wnd.m_hWnd, s.pt.x, s.pt.y), s.button, 0);
                         });
        // Started ahead of the press, because the handler of the press stays in the tracking loop
        // and it is the timer's steps that end it.
        timer.start(2);
        zr::RouteMouse(m_wnd.m_hWnd, zr::MouseKind::Press, wtest::ScreenOf(m_wnd.m_hWnd, from.x, from.y), 1,
                       0);
        // A cancelled band can end with steps still queued, such as the Up after Escape. They are
        // played here, while the queue and the timer that the lambda refers to still exist.
        wtest::PumpUntil([&] { return queue.empty(); });
        timer.stop();
        // Clears the state of both buttons for the next Play: the cancelling script presses button
        // 2 and has no step that releases it.
        zr::SetMouseButtonState(1, false);
        zr::SetMouseButtonState(2, false);
    }
    static Step Move(int x, int y) { return {Step::Mouse, zr::MouseKind::Move, CPoint(x, y), 0}; }
    static Step Up(int x, int y) { return {Step::Mouse, zr::MouseKind::Release, CPoint(x, y), 1}; }

    CBandWnd m_wnd;
};
} // namespace

TEST_F(TrackerTest, DragGivesTheBandAndLeavesTheWindowAsItWas)
{
    // The point (60, 30) lies on the top edge of the band dragged from (20, 30) to (90, 80), so it
    // is a pixel the band inverts.
    const QColor before = SurfacePixel(m_wnd.m_hWnd, 60, 30);
    QColor during;
    int ticksDuring = 0;
    m_wnd.SetTimer(1, 5);
    // While the band is up its edge is inverted on the window, and timers go on running.
    auto probe = [&]
    {
        during = SurfacePixel(m_wnd.m_hWnd, 60, 30);
        ticksDuring = m_wnd.timerTicks;
    };
    // The order matters: the pumped 30 ms give the 5 ms timer time to tick, then the probe reads
    // the pixel and the ticks, and only then does the release take the band down.
    Play(CPoint(20, 30), {Move(40, 40),
                          Move(60, 70),
                          Move(90, 80),
                          {Step::Call, {}, {}, 0, [] { wtest::PumpFor(30); }},
                          {Step::Call, {}, {}, 0, probe},
                          Up(90, 80)});
    m_wnd.KillTimer(1);
    EXPECT_EQ(m_wnd.result, TRUE);
    EXPECT_EQ(m_wnd.rect, CRect(20, 30, 90, 80));
    EXPECT_NE(during, before);
    EXPECT_GT(ticksDuring, 0);
    EXPECT_EQ(SurfacePixel(m_wnd.m_hWnd, 60, 30), before);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(TrackerTest, PlainClickReturnsFalseAndKeepsTheStartPoint)
{
    Play(CPoint(50, 60), {Up(50, 60)});
    EXPECT_EQ(m_wnd.result, FALSE);
    EXPECT_EQ(m_wnd.rect, CRect(50, 60, 50, 60));
}

TEST_F(TrackerTest, SmallMovesGiveABandOfTheMinimumSizeTowardsTheMouse)
{
    // A move of 2 across and 0 down is brought up to 8 each way: 50 + 8 = 58 and 60 + 8 = 68. In
    // the second drag, -3 and -1 become -8, so both 100s end at 92.
    Play(CPoint(50, 60), {Move(52, 60), Up(52, 60)});
    EXPECT_EQ(m_wnd.result, TRUE);
    EXPECT_EQ(m_wnd.rect, CRect(50, 60, 58, 68));
    Play(CPoint(100, 100), {Move(97, 99), Up(97, 99)});
    EXPECT_EQ(m_wnd.result, TRUE);
    EXPECT_EQ(m_wnd.rect, CRect(100, 100, 92, 92)); // inverted: the callers normalise it
}

TEST_F(TrackerTest, EscapeOrTheRightButtonCancel)
{
    QColor before = SurfacePixel(m_wnd.m_hWnd, 60, 30);
    // The Up comes after the cancel and must not turn the answer into an accepted band; the
    // rectangle stays empty at the start point.
    Play(CPoint(20, 30), {Move(90, 80), {Step::Key, zr::MouseKind::Move, CPoint(), 0}, Up(90, 80)});
    EXPECT_EQ(m_wnd.result, FALSE);
    EXPECT_EQ(m_wnd.rect, CRect(20, 30, 20, 30));
    EXPECT_EQ(SurfacePixel(m_wnd.m_hWnd, 60, 30), before);

    Play(CPoint(25, 35), {Move(90, 80), {Step::Mouse, zr::MouseKind::Press, CPoint(90, 80), 2}, Up(90, 80)});
    EXPECT_EQ(m_wnd.result, FALSE);
    EXPECT_EQ(m_wnd.rect, CRect(25, 35, 25, 35));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(TrackerDraw, SolidLineOutlinesOnePixelOutsideTheRectangle)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateBitmap(40, 40, 1, 32, nullptr));
    CBitmap* old = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, 40, 40, RGB(255, 255, 255));
    // Right and bottom are exclusive, so the rectangle covers pixels 10 to 19 and the line around
    // it runs through 9 and 20. The samples take a corner, the right side and the bottom side.
    CRectTracker tracker(CRect(10, 10, 20, 20), CRectTracker::solidLine);
    tracker.Draw(&dc);
    EXPECT_EQ(dc.GetPixel(9, 9), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(20, 15), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(15, 20), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(10, 10), RGB(255, 255, 255)); // inside untouched (no brush)
    EXPECT_EQ(dc.GetPixel(21, 21), RGB(255, 255, 255));
    // The bitmap is declared after the DC and so is destroyed first; it has to be selected out
    // before that.
    dc.SelectObject(old);
}
