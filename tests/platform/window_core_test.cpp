// Windows and message maps: handles, destruction order, deleting a live CWnd, map order and chaining,
// reflection, geometry and hit testing.
#include "window_test_util.h"

#include "monitor_table.h"

#include "afxsurface.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::vector<std::string> g_log;

class CBaseWnd : public CWnd
{
public:
    afx_msg LRESULT OnFirst(WPARAM, LPARAM)
    {
        g_log.push_back("base-first");
        return 11;
    }
    afx_msg LRESULT OnSecond(WPARAM, LPARAM)
    {
        g_log.push_back("base-second");
        return 12;
    }
    afx_msg LRESULT OnOther(WPARAM, LPARAM)
    {
        g_log.push_back("base-other");
        return 13;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
    ON_MESSAGE(WM_USER + 1, OnFirst)
    ON_MESSAGE(WM_USER + 1, OnSecond) // never reached: the first matching entry wins
    ON_MESSAGE(WM_USER + 3, OnOther)
END_MESSAGE_MAP()

class CMiddleWnd : public CBaseWnd
{
public:
    afx_msg LRESULT OnMiddle(WPARAM, LPARAM)
    {
        g_log.push_back("middle");
        return 21;
    }
    afx_msg LRESULT OnMiddleOther(WPARAM, LPARAM)
    {
        g_log.push_back("middle-other");
        return 22;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMiddleWnd, CBaseWnd)
    ON_MESSAGE(WM_USER + 2, OnMiddle)
    ON_MESSAGE(WM_USER + 3, OnMiddleOther) // the derived map comes before the base map
END_MESSAGE_MAP()

// Chains past CMiddleWnd to CBaseWnd on purpose: CMiddleWnd's entries do not run for it.
class CSkipWnd : public CMiddleWnd
{
public:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSkipWnd, CBaseWnd)
END_MESSAGE_MAP()

TEST(WindowMessageMap, FirstEntryWinsAndDerivedMapComesFirst)
{
    CMiddleWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "m", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    g_log.clear();
    EXPECT_EQ(w.SendMessage(WM_USER + 1), 11);
    EXPECT_EQ(w.SendMessage(WM_USER + 2), 21);
    EXPECT_EQ(w.SendMessage(WM_USER + 3), 22);
    EXPECT_EQ(g_log, (std::vector<std::string>{"base-first", "middle", "middle-other"}));
    w.DestroyWindow();
}

TEST(WindowMessageMap, ChainingToANamedBaseSkipsTheMapsBetween)
{
    CSkipWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "s", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    g_log.clear();
    EXPECT_EQ(w.SendMessage(WM_USER + 2), 0);  // CMiddleWnd's entry is skipped: default processing
    EXPECT_EQ(w.SendMessage(WM_USER + 3), 13); // CBaseWnd's own entry
    EXPECT_EQ(g_log, (std::vector<std::string>{"base-other"}));
    w.DestroyWindow();
}

// ---- notifications: ON_NOTIFY_EX declining, reflection ------------------------------------------------
class CNotifyParent : public CWnd
{
public:
    int exCalls = 0;
    int plainCalls = 0;
    int commands = 0;
    afx_msg BOOL OnTipEx(UINT, NMHDR*, LRESULT*)
    {
        ++exCalls;
        return FALSE; // declined: the search goes on
    }
    afx_msg void OnTip(NMHDR*, LRESULT* r)
    {
        ++plainCalls;
        *r = 5;
    }
    afx_msg void OnCmd() { ++commands; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNotifyParent, CWnd)
    ON_NOTIFY_EX(100, 7, OnTipEx)
    ON_NOTIFY(100, 7, OnTip)
    ON_EN_CHANGE(8, OnCmd)
END_MESSAGE_MAP()

class CReflectingChild : public CWnd
{
public:
    int reflected = 0;
    afx_msg void OnChanged() { ++reflected; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingChild, CWnd)
    ON_CONTROL_REFLECT(EN_CHANGE, OnChanged)
END_MESSAGE_MAP()

TEST(WindowMessageMap, NotifyExMayDeclineAndReflectionGoesToTheControlFirst)
{
    CNotifyParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    CWnd child7;
    ASSERT_TRUE(child7.Create(nullptr, "c7", WS_CHILD, CRect(0, 0, 10, 10), &parent, 7));
    NMHDR hdr{child7.m_hWnd, 7, 100};
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&hdr)), 5);
    EXPECT_EQ(parent.exCalls, 1);
    EXPECT_EQ(parent.plainCalls, 1);

    CReflectingChild child8;
    ASSERT_TRUE(child8.Create(nullptr, "c8", WS_CHILD, CRect(0, 0, 10, 10), &parent, 8));
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(8, EN_CHANGE), reinterpret_cast<LPARAM>(child8.m_hWnd));
    EXPECT_EQ(child8.reflected, 1);
    EXPECT_EQ(parent.commands, 0); // the control took its own notification
    parent.DestroyWindow();
}

// ---- lifetime ----------------------------------------------------------------------------------------
class CLifeWnd : public CWnd
{
public:
    std::string name;
    bool* postNcDestroyRan = nullptr;
    afx_msg void OnDestroy()
    {
        g_log.push_back("destroy " + name);
        CWnd::OnDestroy();
    }
    afx_msg void OnNcDestroy()
    {
        g_log.push_back("ncdestroy " + name);
        CWnd::OnNcDestroy();
    }
    void PostNcDestroy() override
    {
        if (postNcDestroyRan)
            *postNcDestroyRan = true;
        g_log.push_back("post " + name);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLifeWnd, CWnd)
    ON_WM_DESTROY()
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

TEST(WindowLifetime, DestroyRunsParentThenChildrenAndNcDestroyChildrenFirst)
{
    CLifeWnd parent, child, grandchild;
    parent.name = "parent";
    child.name = "child";
    grandchild.name = "grandchild";
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    ASSERT_TRUE(child.Create(nullptr, "c", WS_CHILD, CRect(0, 0, 50, 50), &parent, 1));
    ASSERT_TRUE(grandchild.Create(nullptr, "g", WS_CHILD, CRect(0, 0, 20, 20), &child, 2));
    HWND hp = parent.m_hWnd, hc = child.m_hWnd;
    g_log.clear();
    EXPECT_TRUE(parent.DestroyWindow());
    EXPECT_EQ(g_log, (std::vector<std::string>{"destroy parent", "destroy child", "destroy grandchild",
                                               "ncdestroy grandchild", "post grandchild", "ncdestroy child",
                                               "post child", "ncdestroy parent", "post parent"}));
    EXPECT_FALSE(IsWindow(hp));
    EXPECT_FALSE(IsWindow(hc));
    EXPECT_EQ(parent.m_hWnd, nullptr);
    EXPECT_EQ(child.m_hWnd, nullptr);
}

TEST(WindowLifetime, HandlesAreNeverReused)
{
    std::vector<HWND> seen;
    for (int i = 0; i < 50; ++i)
    {
        HWND h = CreateWindowEx(0, "Static", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(h, nullptr);
        for (HWND old : seen)
            ASSERT_NE(h, old);
        seen.push_back(h);
        DestroyWindow(h);
        EXPECT_FALSE(IsWindow(h));
        // A stale handle reaches nothing.
        EXPECT_EQ(SendMessage(h, WM_GETTEXTLENGTH, 0, 0), 0);
        EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
    }
}

TEST(WindowLifetime, ADestroyedWindowsRecordIsReleasedOnceNoDcHoldsIt)
{
    const DWORD nWindows = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    // Without a DC: the record goes with the window, children's with theirs.
    HWND h = CreateWindowEx(0, "AfxWnd", "x", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr, nullptr,
                            nullptr);
    HWND hc = CreateWindowEx(0, "Static", "c", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, h, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(hc, nullptr);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), nWindows + 2);
    std::weak_ptr<zr::WndRec> rec = zr::FindWnd(h), recChild = zr::FindWnd(hc);
    DestroyWindow(h);
    wtest::PumpFor(20);
    EXPECT_TRUE(rec.expired());
    EXPECT_TRUE(recChild.expired());
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), nWindows);

    // A worker's DC keeps the record (and its surface) until it is released; drawing through it then
    // reaches nothing that is shown.
    h = CreateWindowEx(0, "AfxWnd", "y", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr, nullptr,
                       nullptr);
    rec = zr::FindWnd(h);
    HDC dc = nullptr;
    std::thread([&] { dc = GetDC(h); }).join();
    ASSERT_NE(dc, nullptr);
    DestroyWindow(h);
    EXPECT_FALSE(rec.expired());
    std::thread(
        [&]
        {
            RECT r{0, 0, 60, 40};
            FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            ReleaseDC(h, dc);
        })
        .join();
    wtest::PumpFor(20);
    EXPECT_TRUE(rec.expired());
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), nWindows);

    // The region a window was given (a skinned button's shape) is the window's: it goes with the window.
    const DWORD nObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    h = CreateWindowEx(0, "AfxWnd", "z", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr, nullptr,
                       nullptr);
    hc = CreateWindowEx(0, "Static", "c", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, h, nullptr, nullptr, nullptr);
    ASSERT_TRUE(SetWindowRgn(hc, CreateEllipticRgn(0, 0, 20, 20), TRUE));
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), nObjects + 1);
    DestroyWindow(h);
    wtest::PumpFor(20);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), nObjects);
}

TEST(WindowLifetime, DeletingALiveWindowObjectDestroysTheWindowWithoutTheDerivedPostNcDestroy)
{
    bool ran = false;
    auto* w = new CLifeWnd;
    w->name = "live";
    w->postNcDestroyRan = &ran;
    ASSERT_TRUE(w->CreateEx(0, nullptr, "x", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr));
    HWND h = w->m_hWnd;
    g_log.clear();
    delete w;
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(ran);
    // The derived handlers are gone too: only CWnd's own ran.
    EXPECT_TRUE(g_log.empty());
}

class CSelfDeleting : public CWnd
{
public:
    static int deleted;
    ~CSelfDeleting() override { ++deleted; }
    void PostNcDestroy() override { delete this; }
};
int CSelfDeleting::deleted = 0;

TEST(WindowLifetime, PostNcDestroyMayDeleteTheObjectAndWmCloseDestroys)
{
    auto* w = new CSelfDeleting;
    ASSERT_TRUE(w->CreateEx(0, nullptr, "x", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr));
    HWND h = w->m_hWnd;
    CSelfDeleting::deleted = 0;
    SendMessage(h, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(CSelfDeleting::deleted, 1);
}

TEST(WindowLifetime, FromHandleGivesTheSubclassedObjectOrATemporaryOne)
{
    HWND h = CreateWindowEx(0, "Button", "b", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    CWnd* temp = CWnd::FromHandle(h);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, h);
    CButton b;
    EXPECT_TRUE(b.SubclassWindow(h));
    EXPECT_EQ(CWnd::FromHandlePermanent(h), &b);
    EXPECT_EQ(CWnd::FromHandle(h), &b);
    b.DestroyWindow();
    EXPECT_EQ(b.m_hWnd, nullptr);
}

// ---- styles, geometry, relations -------------------------------------------------------------------------
TEST(WindowGeometry, ClientAndScreenCoordinatesFollowTheParents)
{
    CWnd top, mid, leaf;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "t", WS_POPUP, 100, 200, 300, 300, nullptr, nullptr));
    ASSERT_TRUE(mid.Create(nullptr, "m", WS_CHILD | WS_VISIBLE, CRect(10, 20, 110, 120), &top, 5));
    ASSERT_TRUE(leaf.Create(nullptr, "l", WS_CHILD | WS_VISIBLE, CRect(3, 4, 13, 14), &mid, 6));
    CRect r;
    leaf.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(113, 224, 123, 234));
    leaf.GetClientRect(&r);
    EXPECT_EQ(r, CRect(0, 0, 10, 10));
    CPoint p(1, 1);
    leaf.ClientToScreen(&p);
    EXPECT_EQ(p, CPoint(114, 225));
    top.ScreenToClient(&p);
    EXPECT_EQ(p, CPoint(14, 25));
    EXPECT_EQ(top.GetDlgItem(5), &mid);
    EXPECT_EQ(mid.GetDlgCtrlID(), 5);
    EXPECT_EQ(leaf.GetTopLevelParent(), &top);
    EXPECT_EQ(leaf.GetParent(), &mid);

    top.MoveWindow(50, 60, 200, 100);
    leaf.GetWindowRect(&r);
    EXPECT_EQ(r.TopLeft(), CPoint(63, 84));
    EXPECT_TRUE(top.ModifyStyle(0, WS_CAPTION));
    EXPECT_TRUE(top.GetStyle() & WS_CAPTION);
    EXPECT_FALSE(top.ModifyStyle(0, WS_CAPTION)); // nothing changed
    top.DestroyWindow();
}

class CPosWnd : public CWnd
{
public:
    afx_msg void OnWindowPosChanging(WINDOWPOS* wp)
    {
        // Snap to a 10-pixel grid, as a docking panel would.
        wp->x = (wp->x / 10) * 10;
        wp->y = (wp->y / 10) * 10;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPosWnd, CWnd)
    ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

TEST(WindowGeometry, WindowPosChangingMayChangeAProgrammaticMoveAndTopmostIsKept)
{
    CPosWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr));
    w.MoveWindow(37, 44, 40, 40);
    CRect r;
    w.GetWindowRect(&r);
    EXPECT_EQ(r.TopLeft(), CPoint(30, 40));
    w.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(w.GetExStyle() & WS_EX_TOPMOST);
    w.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_FALSE(w.GetExStyle() & WS_EX_TOPMOST);
    w.DestroyWindow();
}

class CEnableWnd : public CWnd
{
public:
    std::vector<BOOL> enables;
    afx_msg void OnEnable(BOOL b) { enables.push_back(b); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEnableWnd, CWnd)
    ON_WM_ENABLE()
END_MESSAGE_MAP()

TEST(WindowState, EnableShowAndTextReportTheirPreviousState)
{
    CEnableWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "title", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr));
    EXPECT_FALSE(w.EnableWindow(FALSE)); // was enabled
    EXPECT_FALSE(w.IsWindowEnabled());
    EXPECT_TRUE(w.EnableWindow(FALSE)); // was disabled already: no message
    EXPECT_TRUE(w.EnableWindow(TRUE));
    EXPECT_EQ(w.enables, (std::vector<BOOL>{FALSE, TRUE}));
    EXPECT_FALSE(w.ShowWindow(SW_SHOW));
    EXPECT_TRUE(w.IsWindowVisible());
    EXPECT_TRUE(w.ShowWindow(SW_HIDE));
    CString s;
    w.GetWindowText(s);
    EXPECT_STREQ(s, "title");
    w.SetWindowText("new");
    w.GetWindowText(s);
    EXPECT_STREQ(s, "new");
    w.DestroyWindow();
}

// SW_RESTORE brings a minimised window back as it was before: maximised when it was, else at its normal size;
// a maximised window that is not minimised goes back to its normal size. Without a window manager nothing can
// take a window off the screen: SW_MINIMIZE leaves it shown as it is, and it is not called minimised.
TEST(WindowState, ARestoredWindowComesBackAsItWasBeforeItWasMinimised)
{
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr));
    const HWND h = w.m_hWnd;
    const CRect rcNormal(100, 100, 400, 300);
    auto rect = [&]
    {
        CRect rc;
        w.GetWindowRect(&rc);
        return rc;
    };
    for (const bool bMaximised : {true, false})
    {
        w.ShowWindow(bMaximised ? SW_MAXIMIZE : SW_SHOWNORMAL);
        ASSERT_TRUE(wtest::PumpUntil([&] { return (IsZoomed(h) != FALSE) == bMaximised; }));
        w.ShowWindow(SW_MINIMIZE);
        ASSERT_TRUE(wtest::PumpUntil([&] { return IsIconic(h) != FALSE; }));
        w.ShowWindow(SW_RESTORE);
        EXPECT_TRUE(wtest::PumpUntil([&] { return !IsIconic(h) && (IsZoomed(h) != FALSE) == bMaximised; }))
            << (bMaximised ? "maximised" : "normal") << " before it was minimised";
        EXPECT_TRUE(w.IsWindowVisible());
    }
    // Maximised, then restored without a minimise between: the normal size.
    w.ShowWindow(SW_MAXIMIZE);
    ASSERT_TRUE(wtest::PumpUntil([&] { return IsZoomed(h) != FALSE; }));
    w.ShowWindow(SW_RESTORE);
    EXPECT_TRUE(wtest::PumpUntil([&] { return !IsZoomed(h) && rect() == rcNormal; })) << rect().left;

    zr::SetWindowManagerForTest(0);
    w.ShowWindow(SW_MINIMIZE);
    wtest::PumpFor(50);
    EXPECT_FALSE(IsIconic(h));
    EXPECT_TRUE(w.IsWindowVisible());
    EXPECT_EQ(rect(), rcNormal);
    zr::SetWindowManagerForTest(-1);
    w.DestroyWindow();
}

// ---- hit testing ---------------------------------------------------------------------------------------
TEST(WindowHitTest, StaticsWithoutNotifyAreTransparentAndZOrderIsCreationOrder)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "t", WS_POPUP | WS_VISIBLE, 500, 500, 200, 200, nullptr, nullptr));
    HWND label = CreateWindowEx(0, "Static", "l", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top.m_hWnd, nullptr,
                                nullptr, nullptr);
    HWND notify = CreateWindowEx(0, "Static", "n", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 100, 0, 100, 100,
                                 top.m_hWnd, nullptr, nullptr, nullptr);
    HWND first = CreateWindowEx(0, "Button", "a", WS_CHILD | WS_VISIBLE, 0, 100, 60, 60, top.m_hWnd, nullptr,
                                nullptr, nullptr);
    HWND second = CreateWindowEx(0, "Button", "b", WS_CHILD | WS_VISIBLE, 30, 100, 60, 60, top.m_hWnd,
                                 nullptr, nullptr, nullptr);
    HWND disabled = CreateWindowEx(0, "Button", "d", WS_CHILD | WS_VISIBLE | WS_DISABLED, 150, 150, 20, 20,
                                   top.m_hWnd, nullptr, nullptr, nullptr);
    EXPECT_EQ(WindowFromPoint(POINT{510, 510}), top.m_hWnd); // through the plain label
    EXPECT_EQ(WindowFromPoint(POINT{610, 510}), notify);
    EXPECT_EQ(WindowFromPoint(POINT{540, 610}), first); // the earlier sibling lies on top
    EXPECT_EQ(WindowFromPoint(POINT{580, 610}), second);
    EXPECT_EQ(WindowFromPoint(POINT{655, 655}), top.m_hWnd); // a disabled control passes the mouse on
    EXPECT_EQ(ChildWindowFromPoint(top.m_hWnd, POINT{10, 10}), label);
    (void)disabled;
    top.DestroyWindow();
}

// A child made a top-level window (a video window going full screen) takes keys and the mouse as a window.
TEST(WindowParent, AChildMadeATopLevelWindowTakesInput)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "t", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, nullptr, "c", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top.m_hWnd, nullptr));
    child.ModifyStyle(WS_CHILD, WS_POPUP);
    child.SetParent(nullptr);
    child.ShowWindow(SW_SHOW);
    QWidget* pWidget = zr::WidgetOfWindow(child.m_hWnd);
    ASSERT_NE(pWidget, nullptr);
    ASSERT_TRUE(pWidget->isWindow());
    EXPECT_FALSE(pWidget->testAttribute(Qt::WA_TransparentForMouseEvents));
    ASSERT_NE(pWidget->windowHandle(), nullptr);
    EXPECT_FALSE(pWidget->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    child.DestroyWindow();
    top.DestroyWindow();
}

namespace
{
// Counts the times a widget goes on the screen.
class ShowCounter : public QObject
{
public:
    int shows = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        shows += e->type() == QEvent::Show ? 1 : 0;
        return false;
    }
};
} // namespace

// A child made a top-level window and hidden at once, then placed and shown (the video window going full
// screen), goes on the screen once, when it is shown again: a window manager loses a window that is mapped,
// unmapped and mapped again before it has taken the first map in. Made top-level and left visible, it shows
// from the event loop.
TEST(WindowParent, AChildMadeATopLevelWindowAndHiddenAtOnceShowsOnceWhenShownAgain)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "t", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, nullptr, "c", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top.m_hWnd, nullptr));
    QWidget* pWidget = zr::WidgetOfWindow(child.m_hWnd);
    ASSERT_NE(pWidget, nullptr);
    ShowCounter counter;
    pWidget->installEventFilter(&counter);

    child.ModifyStyle(WS_CHILD, WS_POPUP);
    child.SetParent(nullptr);
    EXPECT_TRUE(child.IsWindowVisible());
    child.ShowWindow(SW_HIDE);
    wtest::PumpFor(50);
    EXPECT_EQ(counter.shows, 0);
    EXPECT_FALSE(child.IsWindowVisible());
    child.MoveWindow(0, 0, 300, 200);
    child.ShowWindow(SW_SHOW);
    wtest::PumpFor(50);
    EXPECT_EQ(counter.shows, 1);
    EXPECT_TRUE(pWidget->isVisible());

    // A child again, then a top-level window left visible: it shows once the events run.
    child.ModifyStyle(WS_POPUP, WS_CHILD);
    child.SetParent(&top);
    child.ModifyStyle(WS_CHILD, WS_POPUP);
    counter.shows = 0;
    child.SetParent(nullptr);
    ASSERT_TRUE(wtest::PumpUntil([&] { return pWidget->isVisible(); }));
    EXPECT_EQ(counter.shows, 1);
    EXPECT_TRUE(child.IsWindowVisible());
    pWidget->removeEventFilter(&counter);
    child.DestroyWindow();
    top.DestroyWindow();
}

namespace
{
// The windows from GW_HWNDFIRST of h's list on, by GW_HWNDNEXT; stops after 64 so a cycle shows as a long list.
std::vector<HWND> SiblingWalk(HWND h)
{
    std::vector<HWND> walk;
    for (HWND s = GetWindow(h, GW_HWNDFIRST); s != nullptr && walk.size() < 64; s = GetWindow(s, GW_HWNDNEXT))
        walk.push_back(s);
    return walk;
}
} // namespace

// Full screen and back: the style loses WS_CHILD before SetParent takes the window out of its parent, and gets
// it back before SetParent puts it in again. Each list holds the window once, at the place it has now, and a
// walk through the windows ends.
TEST(WindowParent, AChildMadeATopLevelWindowAndAChildAgainSitsInOneListOnce)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "t", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
    CWnd first, video, last;
    ASSERT_TRUE(first.CreateEx(0, nullptr, "a", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top.m_hWnd, nullptr));
    ASSERT_TRUE(video.CreateEx(0, nullptr, "v", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top.m_hWnd, nullptr));
    ASSERT_TRUE(last.CreateEx(0, nullptr, "z", WS_CHILD | WS_VISIBLE, 60, 0, 10, 10, top.m_hWnd, nullptr));

    for (int round = 0; round < 2; ++round)
    {
        video.ModifyStyle(WS_CHILD, WS_POPUP);
        video.SetParent(nullptr);
        EXPECT_EQ(SiblingWalk(first.m_hWnd), (std::vector<HWND>{first.m_hWnd, last.m_hWnd}));
        const std::vector<HWND> tops = SiblingWalk(top.m_hWnd);
        EXPECT_EQ(std::count(tops.begin(), tops.end(), video.m_hWnd), 1);
        EXPECT_EQ(GetAncestor(video.m_hWnd, GA_ROOT), video.m_hWnd);

        video.ModifyStyle(WS_POPUP, WS_CHILD);
        video.SetParent(&top);
        EXPECT_EQ(SiblingWalk(first.m_hWnd), (std::vector<HWND>{first.m_hWnd, last.m_hWnd, video.m_hWnd}));
        const std::vector<HWND> topsAfter = SiblingWalk(top.m_hWnd);
        EXPECT_EQ(std::count(topsAfter.begin(), topsAfter.end(), video.m_hWnd), 0);
        EXPECT_EQ(GetAncestor(video.m_hWnd, GA_ROOT), top.m_hWnd);
    }

    // A child made a window of its own and destroyed there (the split bar) leaves nothing in its old parent.
    CWnd bar;
    ASSERT_TRUE(bar.CreateEx(0, nullptr, "b", WS_CHILD, 0, 0, 20, 10, video.m_hWnd, nullptr));
    bar.ModifyStyle(WS_CHILD, WS_POPUP | WS_VISIBLE);
    bar.SetParent(nullptr);
    EXPECT_EQ(GetWindow(video.m_hWnd, GW_CHILD), nullptr);
    bar.DestroyWindow();
    EXPECT_EQ(GetWindow(video.m_hWnd, GW_CHILD), nullptr);
    top.DestroyWindow();
}

// The program stacks its top-level windows itself: a topmost window stays above a window shown or raised after
// it (the full-screen split bar over the full-screen video), and an owned window stays above its owner when the
// owner comes to the top (the playback bar over the main window).
TEST(WindowStacking, TopmostWindowsStayOnTopAndOwnedWindowsAboveTheirOwner)
{
    std::vector<std::unique_ptr<CWnd>> windows;
    auto make = [&](const char* name, DWORD style, HWND hOwner)
    {
        windows.push_back(std::make_unique<CWnd>());
        EXPECT_TRUE(windows.back()->CreateEx(0, nullptr, name, style, 0, 0, 100, 100, hOwner, nullptr));
        return windows.back()->m_hWnd;
    };
    const HWND main = make("main", WS_POPUP | WS_VISIBLE, nullptr);
    const HWND bar = make("bar", WS_POPUP, nullptr);
    SetWindowPos(bar, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    const HWND toolbar = make("toolbar", WS_POPUP, main);
    ShowWindow(toolbar, SW_SHOWNA);
    const HWND video = make("video", WS_POPUP, nullptr);
    auto order = [&] { return SiblingWalk(main); };

    // Shown and activated after the bar, the video lies at the top of the windows that are not topmost.
    ShowWindow(video, SW_SHOW);
    EXPECT_EQ(order(), (std::vector<HWND>{bar, video, toolbar, main}));
    // Brought to the top, the main window takes the window it owns with it, and stays below the bar.
    ShowWindow(main, SW_SHOW);
    EXPECT_EQ(order(), (std::vector<HWND>{bar, toolbar, main, video}));
    SetWindowPos(video, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<HWND>{bar, video, toolbar, main}));
    // A window made topmost joins the topmost ones; one made not topmost again leaves them.
    SetWindowPos(main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order(), (std::vector<HWND>{toolbar, main, bar, video}));
    SetWindowPos(main, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order(), (std::vector<HWND>{bar, toolbar, main, video}));
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        (*it)->DestroyWindow();
}

// What a window manager is told of each top-level window (the program itself stacks them without one): an
// owned window is a dialog transient for its owner; an ownerless topmost window other than the main window is
// a tool window transient for the program's full-screen window while one shows; an ownerless frameless window
// that covers a monitor, other than the main window, is full screen; a window without text is titled with
// the program's name (the main window's title), one with text by its text.
TEST(WindowManagerRoles, OwnedTopmostFullScreenWindowsAndTheirTitles)
{
    const zrtest::MonitorTable screen({{{0, 0, 1280, 800}, {0, 0, 1280, 770}}});
    CWinApp app("zr-test");
    CWnd mainWnd, owned, video, bar, framed;
    ASSERT_TRUE(mainWnd.CreateEx(0, nullptr, "ZR7400", WS_POPUP | WS_MINIMIZEBOX | WS_VISIBLE, 0, 0, 1280,
                                 800, nullptr, nullptr));
    app.m_pMainWnd = &mainWnd;
    ASSERT_TRUE(owned.CreateEx(0, nullptr, "", WS_POPUP, 10, 10, 100, 100, mainWnd.m_hWnd, nullptr));
    ASSERT_TRUE(video.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 1280, 800, nullptr, nullptr));
    ASSERT_TRUE(bar.CreateEx(0, nullptr, "", WS_POPUP, 440, 756, 399, 44, nullptr, nullptr));
    ASSERT_TRUE(
        framed.CreateEx(0, nullptr, "Picture", WS_POPUP | WS_CAPTION, 0, 0, 1280, 800, nullptr, nullptr));
    owned.ShowWindow(SW_SHOWNA);
    video.ShowWindow(SW_SHOW);
    bar.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    framed.ShowWindow(SW_SHOWNA);
    auto widget = [](const CWnd& w) { return zr::WidgetOfWindow(w.m_hWnd); };
    auto role = [](const CWnd& w) { return zr::WmRoleOf(*zr::FindWnd(w.m_hWnd)); };

    EXPECT_EQ(widget(owned)->windowType(), Qt::Dialog);
    ASSERT_NE(widget(owned)->windowHandle(), nullptr);
    EXPECT_EQ(widget(owned)->windowHandle()->transientParent(), widget(mainWnd)->windowHandle());
    EXPECT_FALSE(role(owned).groupTransient || role(owned).fullScreen || role(owned).modal);

    EXPECT_TRUE(role(video).fullScreen);
    EXPECT_FALSE(role(mainWnd).fullScreen); // the main window filling the monitor is only as large as it
    EXPECT_FALSE(role(framed).fullScreen);  // a window with a caption keeps its frame

    EXPECT_TRUE(role(bar).groupTransient);
    EXPECT_EQ(widget(bar)->windowType(), Qt::Tool);
    EXPECT_EQ(widget(bar)->windowHandle()->transientParent(), widget(video)->windowHandle());
    EXPECT_FALSE(role(mainWnd).groupTransient);

    EXPECT_EQ(widget(owned)->windowTitle().toStdString(), "ZR7400");
    EXPECT_EQ(widget(video)->windowTitle().toStdString(), "ZR7400");
    EXPECT_EQ(widget(framed)->windowTitle().toStdString(), "Picture");
    owned.SetWindowText("Connect");
    EXPECT_EQ(widget(owned)->windowTitle().toStdString(), "Connect");
    owned.SetWindowText("");
    EXPECT_EQ(widget(owned)->windowTitle().toStdString(), "ZR7400");

    app.m_pMainWnd = nullptr;
    for (CWnd* w : {&framed, &bar, &video, &owned, &mainWnd})
        w->DestroyWindow();
}

TEST(WindowHitTest, TheColourKeyShapeMakesHolesThatPassThePointThrough)
{
    CWnd below, shaped;
    ASSERT_TRUE(below.CreateEx(0, nullptr, "below", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
    ASSERT_TRUE(shaped.CreateEx(WS_EX_LAYERED, nullptr, "shaped", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                nullptr, nullptr));
    UpdateWindow(shaped.m_hWnd);
    {
        // The window shows magenta in its left half.
        CClientDC dc(&shaped);
        dc.FillSolidRect(0, 0, 50, 100, RGB(255, 0, 255));
        dc.FillSolidRect(50, 0, 50, 100, RGB(10, 20, 30));
    }
    EXPECT_TRUE(shaped.SetLayeredWindowAttributes(RGB(255, 0, 255), 200, LWA_COLORKEY | LWA_ALPHA));
    EXPECT_EQ(WindowFromPoint(POINT{75, 50}), shaped.m_hWnd);
    EXPECT_EQ(WindowFromPoint(POINT{25, 50}), below.m_hWnd);
    QRegion shape = zr::ShapeOfWindow(shaped.m_hWnd);
    EXPECT_TRUE(shape.xored(QRegion(50, 0, 50, 100)).isEmpty());
    shaped.DestroyWindow();
    below.DestroyWindow();
}

TEST(WindowText, ATopLevelWindowsTextIsItsTitleForTheWindowManager)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "First", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    QWidget* pWidget = zr::WidgetOfWindow(top.m_hWnd);
    ASSERT_NE(pWidget, nullptr);
    EXPECT_EQ(pWidget->windowTitle().toStdString(), "First");
    top.SetWindowText("ZR7400 \xc3\xa9");
    EXPECT_EQ(pWidget->windowTitle().toStdString(), "ZR7400 \xc3\xa9");
    top.DestroyWindow();
}

// A window that paints its magenta half on the side it is told.
class CKeyedHalfWnd : public CWnd
{
public:
    bool m_bLeft = true;
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        dc.FillSolidRect(m_bLeft ? 0 : 50, 0, 50, 100, RGB(255, 0, 255));
        dc.FillSolidRect(m_bLeft ? 50 : 0, 0, 50, 100, RGB(10, 20, 30));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CKeyedHalfWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(WindowHitTest, TheColourKeyShapeFollowsWhatAnInvalidatedWindowPaintsAgain)
{
    CKeyedHalfWnd shaped;
    ASSERT_TRUE(shaped.CreateEx(WS_EX_LAYERED, nullptr, "shaped", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                nullptr, nullptr));
    EXPECT_TRUE(shaped.SetLayeredWindowAttributes(RGB(255, 0, 255), 255, LWA_COLORKEY | LWA_ALPHA));
    UpdateWindow(shaped.m_hWnd);
    EXPECT_TRUE(zr::ShapeOfWindow(shaped.m_hWnd).xored(QRegion(50, 0, 50, 100)).isEmpty());

    // Same size, new drawing (as a layout after a resize does): the holes move with the key colour.
    shaped.m_bLeft = false;
    shaped.Invalidate(TRUE);
    UpdateWindow(shaped.m_hWnd);
    EXPECT_TRUE(zr::ShapeOfWindow(shaped.m_hWnd).xored(QRegion(0, 0, 50, 100)).isEmpty());
    shaped.DestroyWindow();
}

// A colour-keyed window's region (SetWindowRgn) bounds what the colour key leaves of it, whichever comes first
// (a translucent frame cut down to its border, say).
TEST(WindowHitTest, TheWindowsRegionBoundsWhatItsColourKeyLeaves)
{
    CKeyedHalfWnd shaped;
    ASSERT_TRUE(shaped.CreateEx(WS_EX_LAYERED, nullptr, "shaped", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                nullptr, nullptr));
    shaped.SetWindowRgn(CreateRectRgn(0, 0, 100, 40), TRUE);
    EXPECT_TRUE(shaped.SetLayeredWindowAttributes(RGB(255, 0, 255), 255, LWA_COLORKEY | LWA_ALPHA));
    UpdateWindow(shaped.m_hWnd);
    EXPECT_TRUE(zr::ShapeOfWindow(shaped.m_hWnd).xored(QRegion(50, 0, 50, 40)).isEmpty());
    // A region set after the key: the same rule.
    shaped.SetWindowRgn(CreateRectRgn(0, 60, 100, 100), TRUE);
    UpdateWindow(shaped.m_hWnd);
    EXPECT_TRUE(zr::ShapeOfWindow(shaped.m_hWnd).xored(QRegion(50, 60, 50, 40)).isEmpty());
    shaped.DestroyWindow();
}

// ---- focus ----------------------------------------------------------------------------------------------
class CFocusWnd : public CWnd
{
public:
    std::vector<std::string>* log = nullptr;
    std::string name;
    afx_msg void OnSetFocus(CWnd*) { log->push_back("set " + name); }
    afx_msg void OnKillFocus(CWnd*) { log->push_back("kill " + name); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFocusWnd, CWnd)
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

TEST(WindowFocus, KillFocusComesBeforeSetFocus)
{
    std::vector<std::string> log;
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "t", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    CFocusWnd a, b;
    a.log = b.log = &log;
    a.name = "a";
    b.name = "b";
    ASSERT_TRUE(a.Create(nullptr, "a", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &top, 1));
    ASSERT_TRUE(b.Create(nullptr, "b", WS_CHILD | WS_VISIBLE, CRect(20, 0, 30, 10), &top, 2));
    a.SetFocus();
    log.clear();
    b.SetFocus();
    EXPECT_EQ(log, (std::vector<std::string>{"kill a", "set b"}));
    EXPECT_EQ(CWnd::GetFocus(), &b);
    top.DestroyWindow();
    EXPECT_EQ(GetFocus(), nullptr);
}

// Without a window manager the keyboard goes on when the window that has it is hidden or destroyed (a popup
// closed by its choice): to the window's owner, else to the topmost window that can take it (for a disabled
// one, the window it hands its activation to). Under a window manager the manager picks it.
TEST(WindowFocus, WithoutAWindowManagerTheKeyboardGoesOnWhenItsWindowGoes)
{
    zr::SetWindowManagerForTest(0);
    CWnd owner, other, popup, panel;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr));
    ASSERT_TRUE(
        other.CreateEx(0, nullptr, "other", WS_POPUP | WS_VISIBLE, 500, 0, 100, 100, nullptr, nullptr));
    ASSERT_TRUE(popup.CreateEx(0, nullptr, "popup", WS_POPUP, 10, 10, 100, 100, owner.m_hWnd, nullptr));
    const struct
    {
        const char* what;
        std::function<void()> go;
        HWND hTaker;
    } cases[] = {
        {"hidden: its owner", [&] { popup.ShowWindow(SW_HIDE); }, owner.m_hWnd},
        {"its owner disabled: the topmost other window",
         [&] { owner.EnableWindow(FALSE), popup.ShowWindow(SW_HIDE); }, other.m_hWnd},
        {"destroyed: its owner", [&] { popup.DestroyWindow(); }, owner.m_hWnd},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (popup.m_hWnd == nullptr)
        {
            ASSERT_TRUE(
                popup.CreateEx(0, nullptr, "popup", WS_POPUP, 10, 10, 100, 100, owner.m_hWnd, nullptr));
        }
        popup.ShowWindow(SW_SHOW);
        ASSERT_EQ(GetActiveWindow(), popup.m_hWnd);
        c.go();
        EXPECT_EQ(GetActiveWindow(), c.hTaker);
        owner.EnableWindow(TRUE);
    }

    // A window disabled by a modal dialog hands the keyboard to that dialog.
    ASSERT_TRUE(
        panel.CreateEx(0, nullptr, "panel", WS_POPUP | WS_VISIBLE, 50, 50, 50, 50, owner.m_hWnd, nullptr));
    other.SetActiveWindow();
    owner.EnableWindow(FALSE);
    other.ShowWindow(SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), panel.m_hWnd);

    // Under a window manager nothing is handed on.
    zr::SetWindowManagerForTest(1);
    other.ShowWindow(SW_SHOW);
    other.ShowWindow(SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), other.m_hWnd);
    zr::SetWindowManagerForTest(-1);
    panel.DestroyWindow();
    other.DestroyWindow();
    owner.DestroyWindow();
}
} // namespace

// ---- painting --------------------------------------------------------------------------------------------
namespace
{
class CPaintWnd : public CWnd
{
public:
    std::vector<std::string> log;
    COLORREF colour = RGB(200, 0, 0);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC)
    {
        log.push_back("erase");
        CRect r;
        GetClientRect(&r);
        pDC->FillSolidRect(&r, colour);
        return TRUE;
    }
    afx_msg void OnPaint()
    {
        CPaintDC dc(this); // BeginPaint sends WM_ERASEBKGND first
        log.push_back("paint");
        if (whilePainting)
        {
            const std::function<void()> step = std::move(whilePainting);
            whilePainting = nullptr;
            step();
        }
    }
    std::function<void()> whilePainting; // run once, inside the next paint
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintWnd, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

// A painted 100 x 100 top-level window with a child at (10, 10)-(50, 50), both shown and painted.
struct TopWithChild
{
    CPaintWnd top;
    CWnd child;
    void Create()
    {
        ASSERT_TRUE(top.CreateEx(0, nullptr, "t", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
        ASSERT_TRUE(child.Create(nullptr, "c", WS_CHILD | WS_VISIBLE, CRect(10, 10, 50, 50), &top, 1));
        ASSERT_TRUE(wtest::PumpUntil([&] { return !top.log.empty(); }));
        wtest::PumpFor(20);
    }
};

// Fills r with colour through a DC of the window taken for the fill (as a worker thread draws).
void FillThroughWindowDc(HWND h, RECT r, COLORREF colour)
{
    HDC dc = GetDC(h);
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
    ReleaseDC(h, dc);
}

QColor PixelOf(HWND h, int x, int y)
{
    auto* s = zr::SurfaceOfWindow(h);
    std::lock_guard<std::mutex> lk(s->lock);
    return QColor::fromRgba(s->image.pixel(x, y));
}
} // namespace

TEST(WindowPaint, InvalidationErasesThenPaintsOnceAndChildrenStartTransparent)
{
    TopWithChild w;
    ASSERT_NO_FATAL_FAILURE(w.Create());
    CPaintWnd& top = w.top;
    CWnd& child = w.child;
    top.log.clear();
    top.Invalidate(FALSE);
    top.InvalidateRect(CRect(0, 0, 10, 10));
    ASSERT_TRUE(wtest::PumpUntil([&] { return top.log.size() >= 2; }));
    wtest::PumpFor(20);
    EXPECT_EQ(top.log, (std::vector<std::string>{"erase", "paint"})); // coalesced, erase first
    EXPECT_EQ(PixelOf(top.m_hWnd, 5, 5), QColor(200, 0, 0));
    EXPECT_EQ(PixelOf(child.m_hWnd, 5, 5).alpha(), 0); // nothing drawn: the parent shows through
    QImage shot = zr::WidgetOfWindow(top.m_hWnd)->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(20, 20)).red(), 200);

    // UpdateWindow paints at once; a validated window is not painted.
    top.log.clear();
    top.colour = RGB(0, 0, 200);
    top.Invalidate();
    top.UpdateWindow();
    EXPECT_EQ(top.log, (std::vector<std::string>{"erase", "paint"}));
    EXPECT_EQ(PixelOf(top.m_hWnd, 5, 5), QColor(0, 0, 200));
    top.Invalidate();
    top.ValidateRect(nullptr);
    top.log.clear();
    wtest::PumpFor(30);
    EXPECT_TRUE(top.log.empty());
    top.DestroyWindow();
}

// A worker invalidates the window while the GUI thread paints it (after the paint took what was invalid): the
// window is painted once more, as the worker's change asks; the paint that was running does not swallow it.
TEST(WindowPaint, AnInvalidationFromAWorkerWhileThePaintRunsPaintsAgain)
{
    TopWithChild w;
    ASSERT_NO_FATAL_FAILURE(w.Create());
    CPaintWnd& top = w.top;
    const HWND h = top.m_hWnd;
    top.log.clear();
    top.whilePainting = [h] { std::thread([h] { InvalidateRect(h, nullptr, FALSE); }).join(); };
    top.Invalidate(FALSE);
    ASSERT_TRUE(wtest::PumpUntil([&] { return top.log.size() >= 4; }))
        << "painted " << std::count(top.log.begin(), top.log.end(), "paint") << " time(s)";
    wtest::PumpFor(20);
    EXPECT_EQ(top.log, (std::vector<std::string>{"erase", "paint", "erase", "paint"}));
    top.DestroyWindow();
}

TEST(WindowPaint, AnOpaqueChildHidesItsParentAndKeepsWhatItShows)
{
    // A video window: marked opaque, its surface has no transparency, so the screen copies its pixels; what
    // it has not painted is black instead of its parent's painting. Marked from a worker thread, the change
    // applies on the GUI thread; marked transparent again, it blends once more.
    TopWithChild w;
    ASSERT_NO_FATAL_FAILURE(w.Create());
    CPaintWnd& top = w.top;
    CWnd& child = w.child;
    {
        CClientDC dc(&child);
        dc.FillSolidRect(0, 0, 10, 10, RGB(0, 0, 255));
    }
    auto shot = [&](int x, int y)
    {
        wtest::PumpFor(20);
        return QColor(zr::WidgetOfWindow(top.m_hWnd)->grab().toImage().pixel(x, y));
    };
    EXPECT_EQ(shot(30, 30), QColor(200, 0, 0)); // the parent shows through the unpainted child
    std::thread([&] { EXPECT_TRUE(SetWindowOpaque(child.m_hWnd, TRUE)); }).join();
    ASSERT_TRUE(wtest::PumpUntil([&] { return !zr::SurfaceOfWindow(child.m_hWnd)->image.hasAlphaChannel(); }));
    EXPECT_EQ(shot(30, 30), QColor(0, 0, 0));
    EXPECT_EQ(shot(15, 15), QColor(0, 0, 255)); // what it showed stays
    EXPECT_EQ(shot(5, 5), QColor(200, 0, 0));   // the parent around it is painted as before
    // Drawing and a resize keep it opaque.
    child.MoveWindow(10, 10, 60, 60);
    {
        CClientDC dc(&child);
        dc.FillSolidRect(45, 45, 10, 10, RGB(0, 255, 0));
    }
    EXPECT_FALSE(zr::SurfaceOfWindow(child.m_hWnd)->image.hasAlphaChannel());
    EXPECT_EQ(shot(60, 60), QColor(0, 255, 0));
    EXPECT_EQ(shot(66, 66), QColor(0, 0, 0));
    EXPECT_TRUE(SetWindowOpaque(child.m_hWnd, FALSE));
    EXPECT_TRUE(zr::SurfaceOfWindow(child.m_hWnd)->image.hasAlphaChannel());
    top.DestroyWindow();
    EXPECT_FALSE(SetWindowOpaque(child.m_hWnd, TRUE)); // a window that is gone
}

TEST(WindowPaint, AWorkersClientDcDrawsIntoTheWindowSurface)
{
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_POPUP | WS_VISIBLE, 0, 0, 60, 60, nullptr, nullptr));
    HWND h = w.m_hWnd;
    std::thread([h] { FillThroughWindowDc(h, RECT{0, 0, 30, 30}, RGB(0, 255, 0)); }).join();
    EXPECT_EQ(PixelOf(h, 10, 10), QColor(0, 255, 0));
    wtest::PumpFor(30);
    QImage shot = zr::WidgetOfWindow(h)->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(10, 10)), QColor(0, 255, 0));
    w.DestroyWindow();
    // A DC taken after the window went gets nothing to draw on.
    EXPECT_EQ(GetDC(h), nullptr);
}

namespace
{
// The cell of the tests below, in an 80 x 60 window.
constexpr RECT kCell{20, 10, 50, 30};

// An opaque 80 x 60 popup once its own repaints (its first and the one after it turned opaque) are done: a
// quiet moment, from which on what goes to the screen is counted.
void CreateQuietOpaqueWindow(CWnd& w)
{
    ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_POPUP | WS_VISIBLE, 0, 0, 80, 60, nullptr, nullptr));
    zr::TakeShownAreaForTesting(w.m_hWnd, nullptr);
    ASSERT_TRUE(SetWindowOpaque(w.m_hWnd, TRUE));
    ASSERT_TRUE(wtest::PumpUntil(
        [&]
        {
            wtest::PumpFor(50);
            return zr::TakeShownAreaForTesting(w.m_hWnd, nullptr) == 0;
        }));
}

// The cell's picture, blue, written into the held pixels.
void WriteBlueCell(const WINDOWBITS& wb)
{
    for (int y = kCell.top; y < kCell.bottom; ++y)
        for (int x = kCell.left; x < kCell.right; ++x)
            wb.pBits[y * wb.nPitch + x] = 0xFF0000FFu;
}

// What goes to the screen next lies within the cell.
void ExpectShownWithinCell(HWND h)
{
    RECT shown{};
    ASSERT_TRUE(wtest::PumpUntil([&] { return zr::TakeShownAreaForTesting(h, &shown) > 0; }));
    EXPECT_GE(shown.left, kCell.left);
    EXPECT_GE(shown.top, kCell.top);
    EXPECT_LE(shown.right, kCell.right);
    EXPECT_LE(shown.bottom, kCell.bottom);
}
} // namespace

TEST(WindowPaint, AWorkerWritesTheWindowsPixelsAndShowsOnlyTheRectangleItNames)
{
    // A video window's picture written into its surface from a decoder thread: locked, written, a text
    // drawn over it through a DC after the unlock, then the rectangle shown. Only that rectangle goes to
    // the screen; the lock holds drawing from other threads off until the unlock.
    CWnd w;
    ASSERT_NO_FATAL_FAILURE(CreateQuietOpaqueWindow(w));
    HWND h = w.m_hWnd;
    std::thread(
        [h]
        {
            WINDOWBITS wb{};
            ASSERT_TRUE(LockWindowBits(h, &wb));
            EXPECT_EQ(wb.cx, 80);
            EXPECT_EQ(wb.cy, 60);
            EXPECT_FALSE(LockWindowBits(h, &wb)); // one lock a thread
            WriteBlueCell(wb);
            // Another thread's drawing waits for the unlock, then lands over the picture.
            std::atomic<bool> drawn{false};
            std::thread other(
                [h, &drawn]
                {
                    FillThroughWindowDc(h, RECT{20, 10, 25, 15}, RGB(255, 0, 0));
                    drawn = true;
                });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_FALSE(drawn.load());
            UnlockWindowBits();
            other.join();
            EXPECT_TRUE(ShowWindowBits(h, &kCell));
        })
        .join();
    ExpectShownWithinCell(h);
    QImage shot = zr::WidgetOfWindow(h)->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(30, 20)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(shot.pixel(21, 11)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(5, 5)), QColor(0, 0, 0)); // unpainted pixels of an opaque window
    w.DestroyWindow();
    WINDOWBITS wb{};
    EXPECT_FALSE(LockWindowBits(h, &wb)); // a window that is gone
    EXPECT_FALSE(ShowWindowBits(h, &kCell));
}

// The holder of a window's pixels may name what goes to the screen before it lets go of them: the show takes
// the lock its own thread holds as held.
TEST(WindowPaint, TheHolderOfTheWindowsPixelsMayShowThemBeforeLettingGo)
{
    CWnd w;
    ASSERT_NO_FATAL_FAILURE(CreateQuietOpaqueWindow(w));
    HWND h = w.m_hWnd;
    std::atomic<bool> done{false};
    std::thread holder(
        [h, &done]
        {
            WINDOWBITS wb{};
            if (LockWindowBits(h, &wb))
            {
                WriteBlueCell(wb);
                ShowWindowBits(h, &kCell);
                UnlockWindowBits();
            }
            done = true;
        });
    if (!wtest::PumpUntil([&] { return done.load(); }))
    {
        holder.detach(); // it waits for itself for good
        FAIL() << "the holder's show waits for the lock it holds";
    }
    holder.join();
    ExpectShownWithinCell(h);
    EXPECT_EQ(QColor(zr::WidgetOfWindow(h)->grab().toImage().pixel(30, 20)), QColor(0, 0, 255));
}

TEST(WindowPaint, TheHolderOfTheWindowsPixelsDrawsOverThemBeforeAnyoneSeesThem)
{
    // A cell of a video window: its pixels written with the surface held, then a mark and a text drawn over
    // them through a DC of the window before the unlock (with the text seam on, which composes the window
    // under each text). The drawing goes into the held pixels without waiting for the lock its own thread
    // holds and without letting it go: the surface is seen once, at the unlock, holding the picture with
    // all drawn over it, and the shown rectangle carries it. Another thread's drawing is seen as it ends.
    CWnd w;
    ASSERT_NO_FATAL_FAILURE(CreateQuietOpaqueWindow(w));
    HWND h = w.m_hWnd;
    struct Seen
    {
        QColor picture, mark;
        int textInk = 0; // pixels of the text's box that are not the picture's blue
    };
    std::mutex seenLock;
    std::vector<Seen> seen;
    zr::SetSurfaceReleaseHookForTesting(
        [&](HWND hWnd, const WINDOWBITS& b)
        {
            if (hWnd != h)
                return;
            auto at = [&](int x, int y) { return QColor::fromRgb(b.pBits[y * b.nPitch + x]); };
            Seen s{at(40, 25), at(21, 11), 0};
            for (int y = 11; y < 29; ++y)
                for (int x = 27; x < 49; ++x)
                    s.textInk += at(x, y) != QColor(0, 0, 255) ? 1 : 0;
            std::lock_guard<std::mutex> lk(seenLock);
            seen.push_back(s);
        });
    int nTexts = 0;
    zr::SetTextDrawnHookForTesting([&](const zr::TextDrawn&) { ++nTexts; });
    std::thread(
        [h]
        {
            WINDOWBITS wb{};
            ASSERT_TRUE(LockWindowBits(h, &wb));
            WriteBlueCell(wb);
            HDC hdc = GetDC(h);
            IntersectClipRect(hdc, kCell.left, kCell.top, kCell.right, kCell.bottom); // the cell's DC
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            RECT rcMark{20, 10, 25, 15};
            FillRect(hdc, &rcMark, red);
            DeleteObject(red);
            SetBkMode(hdc, TRANSPARENT);
            SetTextColor(hdc, RGB(255, 255, 255));
            TextOut(hdc, 28, 12, "W", 1);
            ReleaseDC(h, hdc);
            UnlockWindowBits();
            EXPECT_TRUE(ShowWindowBits(h, &kCell));
        })
        .join();
    zr::SetTextDrawnHookForTesting(nullptr);
    EXPECT_EQ(nTexts, 1);
    {
        std::lock_guard<std::mutex> lk(seenLock);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].picture, QColor(0, 0, 255));
        EXPECT_EQ(seen[0].mark, QColor(255, 0, 0));
        EXPECT_GT(seen[0].textInk, 10);
    }
    ExpectShownWithinCell(h);
    QImage shot = zr::WidgetOfWindow(h)->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(40, 25)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(shot.pixel(21, 11)), QColor(255, 0, 0));
    // Another thread's drawing, held by no one, is seen as it ends.
    std::thread([h] { FillThroughWindowDc(h, RECT{0, 0, 10, 10}, RGB(0, 255, 0)); }).join();
    zr::SetSurfaceReleaseHookForTesting(nullptr);
    {
        std::lock_guard<std::mutex> lk(seenLock);
        EXPECT_EQ(seen.size(), 2u);
    }
    w.DestroyWindow();
}
