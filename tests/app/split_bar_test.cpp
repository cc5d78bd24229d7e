// The split bar of full screen: its place at the bottom of the monitor, showing and hiding by its timers and
// by the pointer, its buttons' commands to the video window, its tooltips, and its end with full screen.
#include "RealMainWindow.h"

#include "NoticeTable.h"
#include "SplitBarDlg.h"
#include "mouse_script.h"

using namespace std::chrono_literals;
using zrtest::MouseScript;
using zrtest::PumpUntil;

namespace
{
class SplitBarTest : public RealMainWindowTest
{
protected:
    CSplitBarDlg* EnterFullScreen()
    {
        m_main->EnterFullScreenView();
        auto* pBar = dynamic_cast<CSplitBarDlg*>(m_main->m_pVideoWnd->m_pSplitBar);
        if (pBar != nullptr)
            pBar->m_nHideMs = 300;
        return pBar;
    }
    bool Visible(CWnd* pWnd) { return ::IsWindowVisible(pWnd->m_hWnd) != FALSE; }
    void ClickBar(CSplitBarDlg* pBar, int nId)
    {
        pBar->SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), 0);
    }
};
} // namespace

TEST_F(SplitBarTest, SitsCentredAtTheMonitorsBottomShowsThenHidesAndTheBottomCentreBringsItBack)
{
    Start();
    CSplitBarDlg* pBar = EnterFullScreen();
    ASSERT_NE(pBar, nullptr);
    // The primary monitor is 1280 x 1024: the 399 x 44 bar at x 440, y 980, a popup of the desktop.
    EXPECT_EQ(Text(WindowRectOf(pBar)), Text(RECT{440, 980, 839, 1024}));
    EXPECT_EQ(::GetParent(pBar->m_hWnd), nullptr);
    EXPECT_EQ(pBar->GetStyle() & WS_CHILD, 0u);
    // Shown shortly after it is made, hidden again after its time.
    ASSERT_TRUE(PumpUntil([&] { return Visible(pBar); }));
    ASSERT_TRUE(PumpUntil([&] { return !Visible(pBar); }));

    // The pointer at the bottom centre of the full-screen video brings it back; the bottom-left corner
    // does not.
    CVideoViewDlg* pVideo = m_main->m_pVideoWnd;
    pVideo->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 1020));
    zrtest::PumpUntil([] { return false; }, 100ms);
    EXPECT_FALSE(Visible(pBar));
    pVideo->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(640, 1000));
    EXPECT_TRUE(PumpUntil([&] { return Visible(pBar); }));

    // Leaving full screen ends the bar.
    pVideo->LeaveFullScreen();
    EXPECT_EQ(pVideo->m_pSplitBar, nullptr);
}

// The bar stays while the pointer is over it: its time coming while the pointer rests on a button leaves it
// shown, and a press there finds it. Once the pointer has left it, the bar hides when its time comes; a move
// over the bar starts that time again.
TEST_F(SplitBarTest, StaysWhileThePointerIsOverItAndHidesItsTimeAfterThePointerLeft)
{
    Start();
    CSplitBarDlg* pBar = EnterFullScreen();
    ASSERT_NE(pBar, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Visible(pBar); }));
    CVideoViewDlg* pVideo = m_main->m_pVideoWnd;
    // The test brings the hide time itself: the bar's own is far away.
    pBar->m_nHideMs = 600000;
    pBar->ShowSplitBar(1);
    const RECT rc = WindowRectOf(pBar);
    const QPoint onFourSplit(rc.left + 42 + 35 + 17, rc.top + 22);
    const QPoint onVideo(640, 400);

    MouseScript rest(pBar->m_hWnd, {{QEvent::MouseMove, onFourSplit, Qt::NoButton, Qt::NoButton}});
    ASSERT_TRUE(PumpUntil([&] { return rest.Done(); }));
    for (int i = 0; i < 2; ++i)
    {
        pBar->SendMessage(WM_TIMER, TIMER_SPLITBAR_HIDE, 0);
        EXPECT_TRUE(Visible(pBar)) << "the hide time came " << i + 1 << " times with the pointer on the bar";
    }
    MouseScript press(pBar->m_hWnd,
                      {{QEvent::MouseButtonPress, onFourSplit, Qt::LeftButton, Qt::LeftButton},
                       {QEvent::MouseButtonRelease, onFourSplit, Qt::LeftButton, Qt::NoButton}});
    UINT nMode = 99;
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            pVideo->GetDivision(&nMode, nullptr);
            return press.Done() && nMode == 1;
        }))
        << "mode " << nMode;

    MouseScript leave(pVideo->m_hWnd, {{QEvent::MouseMove, onVideo, Qt::NoButton, Qt::NoButton}});
    ASSERT_TRUE(PumpUntil([&] { return leave.Done(); }));
    pBar->SendMessage(WM_TIMER, TIMER_SPLITBAR_HIDE, 0);
    EXPECT_FALSE(Visible(pBar));

    // Shown with no hide time running: a move over the bar starts it, and with the pointer gone the bar hides
    // when it comes.
    pBar->m_nHideMs = 200;
    pBar->ShowSplitBar(1);
    pBar->KillTimer(TIMER_SPLITBAR_HIDE);
    MouseScript pass(pBar->m_hWnd, {{QEvent::MouseMove, onFourSplit, Qt::NoButton, Qt::NoButton}});
    ASSERT_TRUE(PumpUntil([&] { return pass.Done(); }));
    SetCursorPos(onVideo.x(), onVideo.y());
    EXPECT_TRUE(PumpUntil([&] { return !Visible(pBar); }));
    pVideo->LeaveFullScreen();
}

TEST_F(SplitBarTest, ButtonsChooseTheLayoutZoomOnlyInOneWindowAndEscLeaves)
{
    Start();
    CSplitBarDlg* pBar = EnterFullScreen();
    ASSERT_NE(pBar, nullptr);
    CVideoViewDlg* pVideo = m_main->m_pVideoWnd;
    // 16 windows: no zoom.
    EXPECT_FALSE(pBar->m_btnZoom.m_bEnabled);
    ClickBar(pBar, 401);
    UINT nMode = 99;
    pVideo->GetDivision(&nMode, nullptr);
    EXPECT_EQ(nMode, 1u);
    EXPECT_EQ(m_main->m_pSplitBtn[1]->m_nState, SKIN_SELECTED);
    ClickBar(pBar, 407);
    pVideo->GetDivision(&nMode, nullptr);
    EXPECT_EQ(nMode, 13u);
    // One window: Zoom is offered.
    ClickBar(pBar, 400);
    pVideo->GetDivision(&nMode, nullptr);
    EXPECT_EQ(nMode, 0u);
    EXPECT_TRUE(pBar->m_btnZoom.m_bEnabled);
    ClickBar(pBar, 401);
    EXPECT_FALSE(pBar->m_btnZoom.m_bEnabled);

    // ESC leaves full screen once its message arrives.
    ClickBar(pBar, 409);
    EXPECT_TRUE(PumpUntil([&] { return !pVideo->IsFullScreen(); }));
    EXPECT_EQ(pVideo->m_pSplitBar, nullptr);
}

TEST_F(SplitBarTest, TooltipsNameTheButtons)
{
    Start();
    CSplitBarDlg* pBar = EnterFullScreen();
    ASSERT_NE(pBar, nullptr);
    struct Case
    {
        int nId;
        const char* text;
    } cases[] = {{400, "Single view"}, {401, "4 Split"}, {402, "6"}, {406, "10"}, {408, "16"},
                 {409, "Back"}, {410, "Digital zoom"}};
    for (const Case& c : cases)
    {
        NMTTDISPINFOA info{};
        info.hdr.idFrom = reinterpret_cast<UINT_PTR>(::GetDlgItem(pBar->m_hWnd, c.nId));
        info.hdr.code = TTN_NEEDTEXT;
        info.uFlags = TTF_IDISHWND;
        LRESULT result = 1;
        EXPECT_TRUE(pBar->OnToolTipNeedText(0, &info.hdr, &result));
        EXPECT_STREQ(info.szText, c.text) << c.nId;
    }
    m_main->m_pVideoWnd->LeaveFullScreen();
}

// After full screen with the split bar and the digital zoom, every kind of notice sender is found among the
// windows (or falls back to the main window) and the search ends: the video window is back in the main
// window's child list once, and windows that went with full screen are nowhere.
TEST_F(SplitBarTest, AfterFullScreenTheBarAndTheZoomEveryNoticeSenderIsFound)
{
    Start();
    CVideoViewDlg* pVideo = m_main->m_pVideoWnd;
    for (int round = 0; round < 2; ++round)
    {
        CSplitBarDlg* pBar = EnterFullScreen();
        ASSERT_NE(pBar, nullptr);
        ClickBar(pBar, 400);
        ClickBar(pBar, 410);
        ASSERT_TRUE(pVideo->IsZoomShown());
        ClickBar(pBar, 409);
        ASSERT_TRUE(PumpUntil([&] { return !pVideo->IsFullScreen(); }));
    }
    std::vector<HWND> children;
    for (HWND h = ::GetWindow(m_main->m_hWnd, GW_CHILD); h != nullptr && children.size() < 1000;
         h = ::GetWindow(h, GW_HWNDNEXT))
        children.push_back(h);
    ASSERT_LT(children.size(), 1000u) << "the main window's child list runs in a circle";
    EXPECT_EQ(std::count(children.begin(), children.end(), pVideo->m_hWnd), 1);

    CWnd popup; // a window of its own, owned by the main window (a frame, a panel)
    ASSERT_TRUE(popup.CreateEx(0, nullptr, "sender", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, m_main->m_hWnd, nullptr));
    CWnd windowless; // an object that never made a window (the connection, a dialog not yet shown)
    CWnd* pMain = m_main.get();
    EXPECT_EQ(ChooseNoticeParent(pMain, pMain), pMain);
    EXPECT_EQ(ChooseNoticeParent(pMain, pVideo), pVideo);
    EXPECT_EQ(ChooseNoticeParent(pMain, &popup), &popup);
    EXPECT_EQ(ChooseNoticeParent(pMain, &windowless), pMain);
    popup.DestroyWindow();
    EXPECT_EQ(ChooseNoticeParent(pMain, &popup), pMain);
}
