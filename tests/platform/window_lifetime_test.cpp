// Windows destroyed from inside a handler that still runs: a top-level window closed by its own click, a
// window destroyed in a modal loop that its own click started, an owner destroyed by its popup's click. The
// widget of such a window waits until no handler of it (or of a window it holds) runs, and then goes without
// touching freed memory. The freed-memory faults show under AddressSanitizer, where these tests run in CI;
// the cases where a widget went too early also fail without it.
#include "window_test_util.h"

#include "mouse_script.h"

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace
{
using zrtest::MouseScript;

const char* kDialogTemplate = R"(DIALOG 9301
STYLE WS_POPUP
SIZE 200 100
FONT 9 "Arial"
)";

// A top-level window that runs onPress when the left button goes down on it.
class CPressWnd : public CWnd
{
public:
    std::function<void()> onPress;
    afx_msg void OnLButtonDown(UINT, CPoint)
    {
        if (onPress)
            onPress();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPressWnd, CWnd)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

class CInitDlg : public CDialog
{
public:
    CInitDlg() : CDialog(9301) {}
    std::function<void(CInitDlg*)> onInit;
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (onInit)
            onInit(this);
        return TRUE;
    }
};

struct WindowLifetime : ::testing::Test
{
    void SetUp() override { zr::RegisterDialogTemplate(9301, kDialogTemplate); }

    // A shown top-level window of 60 x 40 at (x, y); its widget (null when it could not be made).
    static QPointer<QWidget> Open(CPressWnd& wnd, int x, int y, HWND hOwner = nullptr)
    {
        EXPECT_TRUE(wnd.CreateEx(0, nullptr, "w", WS_POPUP | WS_VISIBLE, x, y, 60, 40, hOwner, nullptr));
        return zr::WidgetOfWindow(wnd.m_hWnd);
    }

    // A press and release of the left button in the middle of top-level window h, as the window system gives
    // them to its widget.
    static std::unique_ptr<MouseScript> Click(HWND h)
    {
        RECT rc;
        ::GetWindowRect(h, &rc);
        const QPoint at((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        return std::make_unique<MouseScript>(
            h,
            std::vector<zrtest::MouseStep>{{QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton},
                                           {QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton},
                                           {QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton}});
    }
};

// The plain case, from the program's own loop: a click that closes the window it lands on.
TEST_F(WindowLifetime, AWindowClosedByItsOwnClickGoesOnceTheClickIsHandled)
{
    CPressWnd wnd;
    QPointer<QWidget> widget = Open(wnd, 100, 100);
    ASSERT_FALSE(widget.isNull());
    const HWND h = wnd.m_hWnd;
    wnd.onPress = [&] { wnd.DestroyWindow(); };
    auto click = Click(h);
    ASSERT_TRUE(wtest::PumpUntil([&] { return click->Done() && widget.isNull(); }));
    EXPECT_FALSE(IsWindow(h));
}

// As the search frame's pickers: the frame runs modal, opened by a click on the main window, and a popup of
// the frame closes itself in its own click. The popup's widget goes while the frame's loop still runs.
TEST_F(WindowLifetime, APopupClosedByItsOwnClickInsideAModalLoopGoesWhileTheLoopRuns)
{
    CPressWnd mainWnd, popup;
    Open(mainWnd, 0, 0);
    CInitDlg frame;
    frame.m_pParentWnd = &mainWnd;
    std::unique_ptr<MouseScript> popupClick;
    HWND hPopup = nullptr;
    QPointer<QWidget> popupWidget;
    QObject watch;
    bool bGoneInLoop = false, bFrameReturned = false;
    frame.onInit = [&](CInitDlg* pDlg)
    {
        popupWidget = Open(popup, 200, 200, pDlg->m_hWnd);
        hPopup = popup.m_hWnd;
        popup.onPress = [&] { popup.DestroyWindow(); };
        popupClick = Click(hPopup);
        // The frame ends once the popup's widget has gone; a widget that never goes fails the test (the bound
        // keeps it from hanging in the frame's loop).
        QObject::connect(popupWidget.data(), &QObject::destroyed, &watch,
                         [&, pDlg]
                         {
                             bGoneInLoop = true;
                             pDlg->EndDialog(IDOK);
                         });
        QTimer::singleShot(10000, &watch, [pDlg] { pDlg->EndDialog(IDCANCEL); });
    };
    mainWnd.onPress = [&]
    {
        frame.DoModal();
        bFrameReturned = true;
    };
    auto click = Click(mainWnd.m_hWnd);
    ASSERT_TRUE(wtest::PumpUntil([&] { return bFrameReturned; }));
    EXPECT_TRUE(bGoneInLoop);
    EXPECT_FALSE(IsWindow(hPopup));
    mainWnd.DestroyWindow();
}

// A click whose handler runs a modal loop in which something else destroys the click's window (the playback's
// sub toolbar, whose section mark runs the search frame, goes when the link drops while the frame is up): the
// window's widget stays until the click's handling has returned, and goes then.
TEST_F(WindowLifetime, AWindowDestroyedInAModalLoopOfItsOwnClickGoesAfterTheClick)
{
    CPressWnd wnd;
    QPointer<QWidget> widget = Open(wnd, 100, 100);
    ASSERT_FALSE(widget.isNull());
    const HWND h = wnd.m_hWnd;
    CInitDlg notice; // owned by no window: it outlives the one destroyed
    QObject context;
    bool bKeptInLoop = false, bClickReturned = false;
    notice.onInit = [&](CInitDlg* pDlg)
    {
        QTimer::singleShot(0, &context,
                           [&, pDlg]
                           {
                               wnd.DestroyWindow();
                               // Queued after whatever the destruction queued: the loop goes round once more
                               // before this looks at the widget.
                               QMetaObject::invokeMethod(
                                   &context,
                                   [&, pDlg]
                                   {
                                       bKeptInLoop = !widget.isNull();
                                       pDlg->EndDialog(IDOK);
                                   },
                                   Qt::QueuedConnection);
                           });
    };
    wnd.onPress = [&]
    {
        notice.DoModal();
        bClickReturned = true;
    };
    auto click = Click(h);
    ASSERT_TRUE(wtest::PumpUntil([&] { return bClickReturned && widget.isNull(); }));
    EXPECT_TRUE(bKeptInLoop);
    EXPECT_FALSE(IsWindow(h));
}

// A click whose handler closes its window and then leaves by an exception, caught by whoever called it: the
// handler is counted as returned all the same, and the widget goes.
TEST_F(WindowLifetime, AWindowClosedByAClickThatThrowsStillGoes)
{
    struct ClickFailed
    {
    };
    CPressWnd wnd;
    QPointer<QWidget> widget = Open(wnd, 100, 100);
    ASSERT_FALSE(widget.isNull());
    const HWND h = wnd.m_hWnd;
    wnd.onPress = [&]
    {
        wnd.DestroyWindow();
        throw ClickFailed();
    };
    // Straight to the widget's handler, from inside an event's delivery as the window system's press comes:
    // an exception may not cross the toolkit's own delivery.
    bool bCaught = false;
    QObject context;
    QTimer::singleShot(0, &context,
                       [&]
                       {
                           const QPointF at(30, 20);
                           QMouseEvent press(QEvent::MouseButtonPress, at, at, QPointF(130, 120), Qt::LeftButton,
                                             Qt::LeftButton, Qt::NoModifier);
                           QObject* pReceiver = widget.data();
                           try
                           {
                               pReceiver->event(&press);
                           }
                           catch (const ClickFailed&)
                           {
                               bCaught = true;
                           }
                       });
    ASSERT_TRUE(wtest::PumpUntil([&] { return bCaught; }));
    EXPECT_FALSE(IsWindow(h));
    EXPECT_TRUE(wtest::PumpUntil([&] { return widget.isNull(); }, 3000)) << "the widget waits for good";
    zr::SetMouseButtonState(1, false);
}

// A popup whose click destroys its owner (and so itself): the owner's widget, which holds the popup's, waits
// for the popup's click too.
TEST_F(WindowLifetime, AnOwnerDestroyedByItsPopupsClickGoesAfterThatClick)
{
    CPressWnd owner, popup;
    QPointer<QWidget> ownerWidget = Open(owner, 0, 0);
    QPointer<QWidget> popupWidget = Open(popup, 200, 200, owner.m_hWnd);
    const HWND hOwner = owner.m_hWnd, hPopup = popup.m_hWnd;
    bool bPopupKept = false;
    popup.onPress = [&]
    {
        owner.DestroyWindow();
        bPopupKept = !popupWidget.isNull();
    };
    auto click = Click(hPopup);
    ASSERT_TRUE(
        wtest::PumpUntil([&] { return click->Done() && ownerWidget.isNull() && popupWidget.isNull(); }));
    EXPECT_TRUE(bPopupKept);
    EXPECT_FALSE(IsWindow(hOwner));
    EXPECT_FALSE(IsWindow(hPopup));
}
} // namespace
