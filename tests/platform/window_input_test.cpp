// Input through the widgets: Qt mouse events become the window's messages, the non-client move and size
// loop, mouse-leave tracking, keys and cursors.
#include "window_test_util.h"

#include "monitor_table.h"
#include "mouse_script.h"
#include "wheel_cases.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace
{
using zrtest::MouseScript;
using zrtest::MouseStep;

const auto kMove = QEvent::MouseMove;
const auto kPress = QEvent::MouseButtonPress;
const auto kRelease = QEvent::MouseButtonRelease;

class CDragWnd : public CWnd
{
public:
    std::vector<std::string> log;
    int hit = HTCAPTION;
    afx_msg LRESULT OnNcHitTest(CPoint) { return hit; }
    afx_msg void OnMoving(UINT, LPRECT r)
    {
        // Keeps the window at x >= 100, as a constrained frame does.
        if (r->left < 100)
            OffsetRect(r, 100 - r->left, 0);
        log.push_back("moving");
    }
    afx_msg void OnSizing(UINT side, LPRECT r)
    {
        log.push_back("sizing " + std::to_string(side));
        if (r->right - r->left > 150)
            r->right = r->left + 150;
    }
    afx_msg void OnEnterSizeMove() { log.push_back("enter"); }
    afx_msg void OnExitSizeMove() { log.push_back("exit"); }
    afx_msg void OnCaptureChanged(CWnd*) { log.push_back("capture changed"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDragWnd, CWnd)
    ON_WM_NCHITTEST()
    ON_WM_MOVING()
    ON_WM_SIZING()
    ON_WM_ENTERSIZEMOVE()
    ON_WM_EXITSIZEMOVE()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

std::vector<std::string> Compact(const std::vector<std::string>& log)
{
    std::vector<std::string> r;
    for (auto& s : log)
        if (r.empty() || r.back() != s)
            r.push_back(s);
    return r;
}

TEST(WindowMoveLoop, TheCaptionDragMovesByTheTotalOffsetAndWmMovingMayChangeTheRectangle)
{
    CDragWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "drag", WS_POPUP | WS_VISIBLE, 200, 200, 100, 80, nullptr, nullptr));
    HWND h = w.m_hWnd;
    MouseScript script(h, {{kMove, {210, 210}, Qt::NoButton, Qt::NoButton},
                           {kPress, {210, 210}, Qt::LeftButton, Qt::LeftButton},
                           {kMove, {230, 215}, Qt::NoButton, Qt::LeftButton},
                           {kMove, {60, 240}, Qt::NoButton, Qt::LeftButton}, // 150 to the left
                           {kRelease, {60, 240}, Qt::LeftButton, Qt::NoButton}});
    ASSERT_TRUE(wtest::PumpUntil([&] { return script.Done() && !w.log.empty() && w.log.back() == "exit"; }));
    CRect r;
    w.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(100, 230, 200, 310)); // x held at 100 by the handler, y moved by the total offset
    EXPECT_EQ(Compact(w.log), (std::vector<std::string>{"enter", "moving", "capture changed", "exit"}));
    EXPECT_EQ(GetCapture(), nullptr);
    w.DestroyWindow();
}

TEST(WindowMoveLoop, AnEdgeDragResizesThroughWmSizing)
{
    CDragWnd w;
    w.hit = HTRIGHT;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "size", WS_POPUP | WS_VISIBLE, 200, 200, 100, 80, nullptr, nullptr));
    HWND h = w.m_hWnd;
    MouseScript script(h, {{kPress, {298, 240}, Qt::LeftButton, Qt::LeftButton},
                           {kMove, {320, 260}, Qt::NoButton, Qt::LeftButton},
                           {kMove, {398, 260}, Qt::NoButton, Qt::LeftButton},
                           {kRelease, {398, 260}, Qt::LeftButton, Qt::NoButton}});
    ASSERT_TRUE(wtest::PumpUntil([&] { return script.Done() && !w.log.empty() && w.log.back() == "exit"; }));
    CRect r;
    w.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(200, 200, 350, 280)); // widened by the drag, held at 150 by the handler
    EXPECT_EQ(Compact(w.log)[1], "sizing " + std::to_string(WMSZ_RIGHT));
    w.DestroyWindow();
}

// A box that opens while a window is dragged by its body (the notice of a connection that ended, posted to
// the window and run from the drag's own loop) ends the drag: the window lets the capture go and stops
// following the pointer, and the release and then a click on the box's button reach the box, which has the
// keyboard.
class CBoxDlg : public CDialog
{
public:
    CBoxDlg() : CDialog(9301) {}
    std::function<void(CBoxDlg*)> onInit;
    bool bActiveAtOk = false;
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (onInit)
            onInit(this);
        return TRUE;
    }
    void OnOK() override
    {
        bActiveAtOk = ::GetActiveWindow() == m_hWnd;
        EndDialog(IDOK);
    }
};

class CNoticeDragWnd : public CDragWnd
{
public:
    CBoxDlg box;
    INT_PTR nBoxResult = 0;
    afx_msg void OnMoving(UINT side, LPRECT r)
    {
        CDragWnd::OnMoving(side, r);
        if (std::count(log.begin(), log.end(), "moving") == 1)
            PostMessage(WM_APP, 0, 0);
    }
    afx_msg LRESULT OnNotice(WPARAM, LPARAM)
    {
        nBoxResult = box.DoModal();
        log.push_back("box ended");
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNoticeDragWnd, CDragWnd)
    ON_WM_MOVING()
    ON_MESSAGE(WM_APP, OnNotice)
END_MESSAGE_MAP()

TEST(WindowMoveLoop, ABoxThatOpensDuringADragEndsItAndTakesTheClicksAndTheKeyboard)
{
    zr::RegisterDialogTemplate(9301, "DIALOG 9301\nSTYLE WS_POPUP\nSIZE 200 100\nPOS 600 400\n"
                                     "CONTROL IDOK Button BS_PUSHBUTTON|WS_VISIBLE 10 10 80 30 \"OK\"\n");
    CNoticeDragWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "drag", WS_POPUP | WS_VISIBLE, 200, 200, 100, 80, nullptr, nullptr));
    HWND h = w.m_hWnd;
    std::unique_ptr<MouseScript> afterBox;
    QObject guard;
    w.box.onInit = [&](CBoxDlg* pBox)
    {
        // The button still held: a move and the release reach the dragged window (the window system's grab),
        // then a click on OK (650, 425) reaches the box.
        const HWND hBox = pBox->m_hWnd;
        afterBox = std::make_unique<MouseScript>(
            h, std::vector<MouseStep>{{kMove, {260, 240}, Qt::NoButton, Qt::LeftButton},
                                      {kRelease, {260, 240}, Qt::LeftButton, Qt::NoButton},
                                      {kMove, {650, 425}, Qt::NoButton, Qt::NoButton, hBox},
                                      {kPress, {650, 425}, Qt::LeftButton, Qt::LeftButton, hBox},
                                      {kRelease, {650, 425}, Qt::LeftButton, Qt::NoButton, hBox}});
        // Should the click never reach it, the box ends anyway, so that the test fails instead of hanging.
        QTimer::singleShot(10000, &guard,
                           [pBox]
                           {
                               if (pBox->m_hWnd != nullptr)
                                   pBox->EndDialog(IDABORT);
                           });
    };
    MouseScript drag(h, {{kMove, {210, 210}, Qt::NoButton, Qt::NoButton},
                         {kPress, {210, 210}, Qt::LeftButton, Qt::LeftButton},
                         {kMove, {230, 215}, Qt::NoButton, Qt::LeftButton}});
    ASSERT_TRUE(wtest::PumpUntil([&] { return !w.log.empty() && w.log.back() == "exit"; }, 20000));
    EXPECT_EQ(w.nBoxResult, IDOK) << "the click on the box's OK did not reach it";
    EXPECT_TRUE(w.box.bActiveAtOk);
    CRect r;
    w.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(220, 205, 320, 285)) << "the window followed the pointer after the box came";
    EXPECT_EQ(Compact(w.log),
              (std::vector<std::string>{"enter", "moving", "capture changed", "box ended", "exit"}));
    EXPECT_EQ(GetCapture(), nullptr);
    w.DestroyWindow();
}

// A move or resize that the window manager makes (the native window changes under the program) reaches the
// window as the end of a move/size loop of its own: WM_SIZE and WM_MOVE with the new rectangle, then one
// WM_EXITSIZEMOVE for the burst; the window's surface takes the new size. The program's own moves end no
// loop.
class CManagedWnd : public CWnd
{
public:
    std::vector<std::string> log;
    afx_msg void OnSize(UINT, int cx, int cy)
    {
        log.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    afx_msg void OnMove(int x, int y)
    {
        log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    afx_msg void OnExitSizeMove() { log.push_back("exit"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CManagedWnd, CWnd)
    ON_WM_SIZE()
    ON_WM_MOVE()
    ON_WM_EXITSIZEMOVE()
END_MESSAGE_MAP()

TEST(WindowMoveLoop, AMoveOrResizeByTheWindowManagerEndsAsAMoveSizeLoop)
{
    CManagedWnd w;
    ASSERT_TRUE(
        w.CreateEx(0, nullptr, "managed", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr));
    wtest::PumpFor(50);
    w.log.clear();
    zr::MoveAsWindowManagerForTest(w.m_hWnd, 150, 120, 500, 400);
    zr::MoveAsWindowManagerForTest(w.m_hWnd, 160, 130, 520, 410);
    ASSERT_TRUE(wtest::PumpUntil([&] { return !w.log.empty() && w.log.back() == "exit"; }));
    wtest::PumpFor(50);
    EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "exit"), 1);
    EXPECT_EQ(w.log.back(), "exit");
    EXPECT_NE(std::find(w.log.begin(), w.log.end(), "size 520x410"), w.log.end());
    EXPECT_NE(std::find(w.log.begin(), w.log.end(), "move 160,130"), w.log.end());
    CRect r;
    w.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(160, 130, 680, 540));
    {
        WindowSurface* surface = zr::SurfaceOfWindow(w.m_hWnd);
        ASSERT_NE(surface, nullptr);
        std::lock_guard<std::mutex> lk(surface->lock);
        EXPECT_EQ(surface->image.size(), QSize(520, 410));
    }

    w.log.clear();
    w.MoveWindow(10, 20, 300, 200);
    wtest::PumpFor(100);
    EXPECT_EQ(w.log, (std::vector<std::string>{"move 10,20", "size 300x200"}));
    w.DestroyWindow();
}

// ---- mouse messages through the widget ------------------------------------------------------------------
class CMouseWnd : public CWnd
{
public:
    std::vector<std::string> log;
    afx_msg void OnLButtonDown(UINT flags, CPoint p)
    {
        log.push_back("down " + std::to_string(p.x) + "," + std::to_string(p.y) +
                      ((flags & MK_LBUTTON) ? " L" : ""));
        TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, m_hWnd, 0};
        _TrackMouseEvent(&t);
    }
    afx_msg void OnLButtonUp(UINT, CPoint p)
    {
        log.push_back("up " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    afx_msg void OnLButtonDblClk(UINT, CPoint p)
    {
        log.push_back("double " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    afx_msg LRESULT OnMouseLeave(WPARAM, LPARAM)
    {
        log.push_back("leave");
        return 0;
    }
    afx_msg BOOL OnMouseWheel(UINT, short delta, CPoint)
    {
        log.push_back("wheel " + std::to_string(delta));
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMouseWnd, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

TEST(WindowMouse, QtEventsBecomeClientMessagesAndLeaveIsReportedOnce)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, 300, 300, 200, 200, nullptr, nullptr));
    CMouseWnd child;
    ASSERT_TRUE(child.Create(nullptr, "c", WS_CHILD | WS_VISIBLE, CRect(20, 30, 120, 130), &top, 1));
    HWND h = top.m_hWnd;
    MouseScript script(h, {{kMove, {330, 340}, Qt::NoButton, Qt::NoButton},
                           {kPress, {330, 340}, Qt::LeftButton, Qt::LeftButton},
                           {kRelease, {330, 340}, Qt::LeftButton, Qt::NoButton},
                           {kMove, {310, 310}, Qt::NoButton, Qt::NoButton}, // off the child
                           {kMove, {305, 305}, Qt::NoButton, Qt::NoButton}});
    ASSERT_TRUE(wtest::PumpUntil([&] { return script.Done() && child.log.size() >= 3; }));
    wtest::PumpFor(30);
    EXPECT_EQ(child.log, (std::vector<std::string>{"down 10,10 L", "up 10,10", "leave"}));
    top.DestroyWindow();
}

// A double click is timed by when the window system made its two presses (their stamps), not by when the
// program handles them: presses made quickly are one double click also when the program was busy for longer
// than the double-click time between them, and presses made further apart are two presses also when they are
// handled one right after the other, as after a busy spell.
TEST(WindowMouse, ADoubleClickIsTimedByWhenItsPressesWereMade)
{
    struct Case
    {
        const char* what;
        int madeApartMs;    // between the stamps of the two presses
        int handledAfterMs; // the time that passes before the second press is handled
        const char* second; // what the second press is to the window
    };
    const int interval = int(GetDoubleClickTime());
    quint64 stamp = 100000;
    for (const Case& c :
         {Case{"made quickly, handled at once", 60, 0, "double 10,10"},
          Case{"made quickly, handled after a busy spell", 60, interval + 200, "double 10,10"},
          Case{"made slowly, handled together", interval + 200, 0, "down 10,10 L"}})
    {
        CWnd top;
        ASSERT_TRUE(
            top.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, 300, 300, 200, 200, nullptr, nullptr));
        CMouseWnd child;
        ASSERT_TRUE(child.Create(nullptr, "c", WS_CHILD | WS_VISIBLE, CRect(20, 30, 120, 130), &top, 1));
        QWidget* pWidget = zr::WidgetOfWindow(top.m_hWnd);
        ASSERT_NE(pWidget, nullptr);
        auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, quint64 at)
        {
            const QPointF local(30, 40), global(330, 340);
            QMouseEvent e(type, local, local, global, button, buttons, Qt::NoModifier);
            e.setTimestamp(at);
            QCoreApplication::sendEvent(pWidget, &e);
        };
        stamp += 10000; // far from the case before
        send(kMove, Qt::NoButton, Qt::NoButton, stamp);
        send(kPress, Qt::LeftButton, Qt::LeftButton, stamp + 10);
        send(kRelease, Qt::LeftButton, Qt::NoButton, stamp + 20);
        wtest::PumpFor(c.handledAfterMs);
        send(kPress, Qt::LeftButton, Qt::LeftButton, stamp + 10 + quint64(c.madeApartMs));
        send(kRelease, Qt::LeftButton, Qt::NoButton, stamp + 20 + quint64(c.madeApartMs));
        EXPECT_EQ(child.log, (std::vector<std::string>{"down 10,10 L", "up 10,10", c.second, "up 10,10"}))
            << c.what;
        top.DestroyWindow();
    }
}

// A frame that shows only its border (SetWindowShownRgn) over a window of the program's: the window system
// gives the pointer inside the border to the window under it, and the frame still takes it there: its wheel,
// and a drag by its body. Outside the frame the window under it has the pointer.
class CHollowFrameWnd : public CDragWnd
{
public:
    afx_msg BOOL OnMouseWheel(UINT, short delta, CPoint)
    {
        log.push_back("wheel " + std::to_string(delta));
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHollowFrameWnd, CDragWnd)
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

TEST(WindowMouse, AFrameThatShowsOnlyItsBorderTakesThePointerOverItsWholeBody)
{
    CMouseWnd below;
    ASSERT_TRUE(
        below.CreateEx(0, nullptr, "below", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
    CHollowFrameWnd frame;
    ASSERT_TRUE(
        frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 200, 150, 100, 80, below.m_hWnd, nullptr));
    HRGN hRing = CreateRectRgn(0, 0, 100, 80);
    HRGN hInner = CreateRectRgn(4, 4, 96, 76);
    CombineRgn(hRing, hRing, hInner, RGN_DIFF);
    DeleteObject(hInner);
    EXPECT_EQ(SetWindowShownRgn(frame.m_hWnd, hRing), 1);
    // The screen shows the ring; the pointer reaches the whole frame.
    EXPECT_TRUE(zr::ShownShapeOfWindow(frame.m_hWnd)
                    .xored(QRegion(0, 0, 100, 80).subtracted(QRegion(4, 4, 92, 72)))
                    .isEmpty());
    EXPECT_TRUE(zr::ShapeOfWindow(frame.m_hWnd).isEmpty());
    EXPECT_EQ(WindowFromPoint(POINT{250, 190}), frame.m_hWnd);

    // The wheel in the middle of the frame, as the window system delivers it: to the window under it.
    QWidget* pBelow = zr::WidgetOfWindow(below.m_hWnd);
    ASSERT_NE(pBelow, nullptr);
    QWheelEvent wheel(QPointF(150, 90), QPointF(250, 190), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pBelow, &wheel);
    EXPECT_EQ(frame.log, (std::vector<std::string>{"wheel 120"}));
    // A drag from the frame's middle moves it by the pointer's offset (held at x >= 100 by its WM_MOVING).
    frame.log.clear();
    MouseScript script(below.m_hWnd, {{kMove, {250, 190}, Qt::NoButton, Qt::NoButton},
                                      {kPress, {250, 190}, Qt::LeftButton, Qt::LeftButton},
                                      {kMove, {240, 200}, Qt::NoButton, Qt::LeftButton},
                                      {kMove, {230, 210}, Qt::NoButton, Qt::LeftButton},
                                      {kRelease, {230, 210}, Qt::LeftButton, Qt::NoButton}});
    ASSERT_TRUE(
        wtest::PumpUntil([&] { return script.Done() && !frame.log.empty() && frame.log.back() == "exit"; }));
    CRect r;
    frame.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(180, 170, 280, 250));
    EXPECT_TRUE(below.log.empty());

    // Outside the frame the window under it takes the press; without a shown part the frame is whole again.
    MouseScript click(below.m_hWnd, {{kPress, {450, 350}, Qt::LeftButton, Qt::LeftButton},
                                     {kRelease, {450, 350}, Qt::LeftButton, Qt::NoButton}});
    ASSERT_TRUE(wtest::PumpUntil([&] { return click.Done() && below.log.size() >= 2; }));
    EXPECT_EQ(below.log[0], "down 350,250 L");
    EXPECT_EQ(SetWindowShownRgn(frame.m_hWnd, nullptr), 1);
    EXPECT_TRUE(zr::ShownShapeOfWindow(frame.m_hWnd).isEmpty());
    frame.DestroyWindow();
    below.DestroyWindow();
}

// The wheel as the window system delivers it, to the top-level window under the pointer at a screen point.
void WheelAt(HWND hTop, QPoint global, int delta)
{
    QWidget* pTop = zr::WidgetOfWindow(hTop);
    ASSERT_NE(pTop, nullptr);
    RECT rc;
    ::GetWindowRect(hTop, &rc);
    const QPointF local(global.x() - rc.left, global.y() - rc.top);
    QWheelEvent wheel(local, QPointF(global), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pTop, &wheel);
}

// The wheel turns what lies under the pointer, not the window that has the keyboard: a list scrolls by it
// while a button of its window has the focus, and the wheel over a control that does not take it (the button)
// reaches the control's parent.
TEST(WindowMouse, TheWheelGoesToTheWindowUnderThePointerAndUpItsParents)
{
    CMouseWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER, CRect(10, 10, 210, 110),
                            &top, 914));
    list.InsertColumn(0, "", LVCFMT_LEFT, 180);
    for (int r = 0; r < 40; ++r)
        list.InsertItem(r, "row");
    CButton button;
    ASSERT_TRUE(button.Create("b", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(250, 10, 350, 40), &top, 7));
    button.SetFocus();
    ASSERT_EQ(GetFocus(), button.m_hWnd);
    ASSERT_EQ(list.GetTopIndex(), 0);

    WheelAt(top.m_hWnd, QPoint(210, 160), -120);
    EXPECT_EQ(list.GetTopIndex(), 3);
    WheelAt(top.m_hWnd, QPoint(210, 160), 120);
    EXPECT_EQ(list.GetTopIndex(), 0);
    EXPECT_TRUE(top.log.empty());

    WheelAt(top.m_hWnd, QPoint(400, 125), -120);
    EXPECT_EQ(top.log, (std::vector<std::string>{"wheel -120"}));
    EXPECT_EQ(list.GetTopIndex(), 0);
    top.DestroyWindow();
}

TEST(WindowWheel, PartsOfANotchAddUpToWholeNotches)
{
    for (const zrtest::WheelCase& c : zrtest::WheelCases())
    {
        zr::WheelNotches wheel;
        int nNotches = 0;
        for (short delta : c.deltas)
            nNotches += wheel.Add(delta);
        EXPECT_EQ(nNotches, c.nNotches) << zrtest::Text(c);
    }
}

// A list scrolls three rows a whole notch, whatever parts the wheel sends them in.
TEST(WindowWheel, AListScrollsThreeRowsAWholeNotch)
{
    for (const zrtest::WheelCase& c : zrtest::WheelCases())
    {
        SCOPED_TRACE(zrtest::Text(c));
        CMouseWnd top;
        ASSERT_TRUE(
            top.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
        CListCtrl list;
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER,
                                CRect(10, 10, 210, 110), &top, 914));
        list.InsertColumn(0, "", LVCFMT_LEFT, 180);
        for (int r = 0; r < 60; ++r)
            list.InsertItem(r, "row");
        for (int i = 0; i < 3; ++i)
            WheelAt(top.m_hWnd, QPoint(210, 160), -120);
        ASSERT_EQ(list.GetTopIndex(), 9);
        for (short delta : c.deltas)
            WheelAt(top.m_hWnd, QPoint(210, 160), delta);
        EXPECT_EQ(list.GetTopIndex(), 9 - 3 * c.nNotches);
        top.DestroyWindow();
    }
}

TEST(WindowKeys, KeysGoToTheFocusAndAltF4ClosesTheTopLevelWindow)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    HWND h = top.m_hWnd;
    zr::RouteKey(h, true, VK_F4, "", true, false, false, false);
    EXPECT_FALSE(IsWindow(h)); // WM_SYSKEYDOWN F4 -> WM_SYSCOMMAND SC_CLOSE -> WM_CLOSE -> destroyed
}

TEST(WindowCursor, LoadCursorKnowsTheStandardShapes)
{
    EXPECT_NE(LoadCursor(nullptr, IDC_HAND), LoadCursor(nullptr, IDC_ARROW));
    EXPECT_NE(LoadCursor(nullptr, IDC_NO), LoadCursor(nullptr, IDC_ARROW));
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_HAND));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
    SetCursor(old);
}

TEST(WindowMonitors, EnumerationAndInfoFollowTheScreenTable)
{
    const zrtest::MonitorTable screen(
        {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}}});
    std::vector<RECT> seen;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR, HDC, LPRECT r, LPARAM data) -> BOOL
        {
            reinterpret_cast<std::vector<RECT>*>(data)->push_back(*r);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].left, 1920);
    MONITORINFOEXA mi{};
    mi.cbSize = sizeof(mi);
    EXPECT_EQ(sizeof(MONITORINFOEXA), 72u);
    HMONITOR m = MonitorFromPoint(POINT{2000, 10}, MONITOR_DEFAULTTONULL);
    ASSERT_TRUE(GetMonitorInfo(m, &mi));
    EXPECT_EQ(mi.rcWork.right, 3200);
    EXPECT_EQ(mi.dwFlags, 0u);
    EXPECT_EQ(MonitorFromPoint(POINT{-50, -50}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_NE(MonitorFromPoint(POINT{-50, -50}, MONITOR_DEFAULTTONEAREST), nullptr);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
}
} // namespace
