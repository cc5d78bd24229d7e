// The tooltip control and CSkinToolTip: watched tools show their text (asked for on demand) when the pointer
// rests on them, without any relaying by the owner.
#include "SkinToolTip.h"
#include "toolkit_test_util.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <cstdio>

namespace
{
// Real pointer input: a Qt mouse move on the top-level window, as the system sends it.
void QtMove(HWND top, QPoint global)
{
    QWidget* w = zr::WidgetOfWindow(top);
    ASSERT_NE(w, nullptr);
    RECT r;
    GetWindowRect(top, &r);
    QPointF local(global.x() - r.left, global.y() - r.top);
    QMouseEvent e(QEvent::MouseMove, local, local, QPointF(global), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

class COwner : public CWnd
{
public:
    CSkinToolTip m_tip;
    int asked = 0;
    UINT lastFlags = 0;
    afx_msg BOOL OnNeedText(UINT, NMHDR* pNMHDR, LRESULT*)
    {
        auto* di = reinterpret_cast<NMTTDISPINFO*>(pNMHDR);
        ++asked;
        lastFlags = di->uFlags;
        if (!(di->uFlags & TTF_IDISHWND))
            return FALSE;
        int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(pNMHDR->idFrom));
        if (id == 301)
            snprintf(di->szText, sizeof(di->szText), "Channel %d", id - 300);
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(COwner, CWnd)
    ON_NOTIFY_EX(TTN_NEEDTEXT, 0, OnNeedText)
END_MESSAGE_MAP()
} // namespace

TEST(CSkinToolTip, AWatchedToolShowsItsOnDemandTextWithoutRelaying)
{
    COwner owner;
    ASSERT_TRUE(
        owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr));
    HWND b1 = ttest::MakeChild(owner, "Button", 0, RECT{10, 10, 50, 40}, 301);
    HWND b2 = ttest::MakeChild(owner, "Button", 0, RECT{60, 10, 100, 40}, 302); // no text for this id
    ASSERT_TRUE(owner.m_tip.Create(&owner));
    owner.m_tip.SetDelayTime(TTDT_INITIAL, 10);
    EXPECT_TRUE(owner.m_tip.AddWindowTool(CWnd::FromHandle(b1), LPSTR_TEXTCALLBACK));
    EXPECT_TRUE(owner.m_tip.AddWindowTool(CWnd::FromHandle(b2), LPSTR_TEXTCALLBACK));

    TOOLINFO ti{};
    ti.cbSize = sizeof(ti);
    ti.hwnd = owner.m_hWnd;
    ti.uId = reinterpret_cast<UINT_PTR>(b1);
    ASSERT_TRUE(owner.m_tip.SendMessage(TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_EQ(ti.uFlags, UINT(TTF_IDISHWND | TTF_SUBCLASS));

    QtMove(owner.m_hWnd, wtest::ScreenOf(b1, 5, 5));
    ASSERT_TRUE(wtest::PumpUntil([&] { return owner.m_tip.IsWindowVisible() != FALSE; }));
    CString text;
    owner.m_tip.GetWindowText(text);
    EXPECT_EQ(text, "Channel 1");
    EXPECT_TRUE(owner.lastFlags & TTF_IDISHWND);

    // Off the tools: hidden. On a tool whose text stays empty: nothing shows.
    QtMove(owner.m_hWnd, wtest::ScreenOf(owner.m_hWnd, 200, 150));
    ASSERT_TRUE(wtest::PumpUntil([&] { return !owner.m_tip.IsWindowVisible(); }));
    int before = owner.asked;
    QtMove(owner.m_hWnd, wtest::ScreenOf(b2, 5, 5));
    ASSERT_TRUE(wtest::PumpUntil([&] { return owner.asked > before; }));
    wtest::PumpFor(50);
    EXPECT_FALSE(owner.m_tip.IsWindowVisible());
    owner.DestroyWindow();
}

TEST(CToolTipCtrl, DelaysAddToolsAndDeactivation)
{
    CWnd owner;
    ASSERT_TRUE(
        owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, nullptr));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&owner, TTS_ALWAYSTIP));
    tip.SetDelayTime(1000);
    EXPECT_EQ(tip.GetDelayTime(TTDT_INITIAL), 1000);
    EXPECT_EQ(tip.GetDelayTime(TTDT_AUTOPOP), 10000);
    EXPECT_EQ(tip.GetDelayTime(TTDT_RESHOW), 200);
    EXPECT_EQ(tip.SetMaxTipWidth(260), -1);
    EXPECT_EQ(tip.GetMaxTipWidth(), 260);

    HWND b = ttest::MakeChild(owner, "Button", 0, RECT{0, 0, 40, 30}, 5);
    CWnd* pb = CWnd::FromHandle(b);
    tip.AddTool(pb, "first");
    tip.AddTool(pb, "second"); // the same tool again: replaced, not added
    EXPECT_EQ(tip.GetToolCount(), 1);
    CString text;
    tip.GetText(text, pb);
    EXPECT_EQ(text, "second");
    tip.UpdateTipText("third", pb);
    tip.GetText(text, pb);
    EXPECT_EQ(text, "third");

    // Relayed input shows the tip; deactivating hides it and keeps it hidden.
    tip.SetDelayTime(TTDT_INITIAL, 5);
    zr::RouteMouse(owner.m_hWnd, zr::MouseKind::Move, wtest::ScreenOf(b, 3, 3), 0, 0);
    MSG m{b, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3), 0, {}};
    tip.RelayEvent(&m);
    ASSERT_TRUE(wtest::PumpUntil([&] { return tip.IsWindowVisible() != FALSE; }));
    tip.Activate(FALSE);
    EXPECT_FALSE(tip.IsWindowVisible());
    tip.RelayEvent(&m);
    wtest::PumpFor(50);
    EXPECT_FALSE(tip.IsWindowVisible());

    // A press over the tool hides the tip until the pointer leaves the tool.
    tip.Activate(TRUE);
    tip.RelayEvent(&m);
    ASSERT_TRUE(wtest::PumpUntil([&] { return tip.IsWindowVisible() != FALSE; }));
    MSG down{b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3), 0, {}};
    tip.RelayEvent(&down);
    EXPECT_FALSE(tip.IsWindowVisible());
    tip.RelayEvent(&m);
    wtest::PumpFor(50);
    EXPECT_FALSE(tip.IsWindowVisible());

    tip.DelTool(pb);
    EXPECT_EQ(tip.GetToolCount(), 0);
    owner.DestroyWindow();
}
