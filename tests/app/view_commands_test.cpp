// The main window's commands on the view and the window: full screen on the window's monitor, the live
// freeze, live view on and off, the OSD mode, the two toolbar sets and the version notice.
#include "RealMainWindow.h"

#include "SystemInfo.h"

using namespace std::chrono_literals;
using zrtest::PumpUntil;

namespace
{
class ViewCommandsTest : public RealMainWindowTest
{
protected:
    void SetUp() override
    {
        RealMainWindowTest::SetUp();
        m_config.encodeVideo = false;
    }
};
} // namespace

TEST_F(ViewCommandsTest, FullScreenGoesOnTheMonitorHoldingTheWindowsCentreAndKeysBringItBack)
{
    Start();
    CVideoViewDlg* pVideo = m_main->m_pVideoWnd;
    const RECT rcBefore = WindowRectOf(pVideo);

    // The window fills the first monitor's work area: full screen on that monitor.
    Click(329);
    ASSERT_TRUE(pVideo->IsFullScreen());
    EXPECT_EQ(Text(WindowRectOf(pVideo)), Text(RECT{0, 0, 1280, 1024}));
    // Once there, the button changes nothing; Escape leaves and never closes the window.
    Click(329);
    EXPECT_EQ(Text(WindowRectOf(pVideo)), Text(RECT{0, 0, 1280, 1024}));
    MSG msg{pVideo->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    EXPECT_FALSE(pVideo->PreTranslateMessage(&msg));
    EXPECT_FALSE(pVideo->IsFullScreen());
    EXPECT_TRUE(::IsWindow(pVideo->m_hWnd));
    EXPECT_EQ(Text(WindowRectOf(pVideo)), Text(rcBefore));
    // Back in the main window as its child, not a window of its own lying under it.
    EXPECT_TRUE(::IsChild(m_main->m_hWnd, pVideo->m_hWnd));
    EXPECT_EQ(::GetAncestor(pVideo->m_hWnd, GA_ROOT), m_main->m_hWnd);
    EXPECT_NE(pVideo->GetStyle() & WS_CHILD, 0u);
    EXPECT_EQ(pVideo->GetStyle() & WS_POPUP, 0u);

    // On the second monitor.
    m_main->ToggleMaximize(); // 928 x 712
    m_main->MoveWindow(1600, 100, 928, 712);
    Click(329);
    ASSERT_TRUE(pVideo->IsFullScreen());
    EXPECT_EQ(Text(WindowRectOf(pVideo)), Text(RECT{1280, 0, 3200, 1080}));
    // The right button brings it back too.
    pVideo->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_FALSE(pVideo->IsFullScreen());

    // A centre off every monitor: the primary monitor.
    m_main->MoveWindow(-4000, -4000, 928, 712);
    Click(329);
    ASSERT_TRUE(pVideo->IsFullScreen());
    EXPECT_EQ(Text(WindowRectOf(pVideo)), Text(RECT{0, 0, 1280, 1024}));
    MSG enter{pVideo->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    pVideo->PreTranslateMessage(&enter);
    EXPECT_FALSE(pVideo->IsFullScreen());
}

TEST_F(ViewCommandsTest, OsdButtonCyclesTheModesAndTheToolbarSwitchesItsSetsOnce)
{
    Start();
    CVideoViewDlg* pVideo = m_main->m_pVideoWnd;
    const UINT kModes[] = {1, 2, 0, 1};
    for (UINT nMode : kModes)
    {
        Click(370);
        EXPECT_EQ(pVideo->GetOsdMode(), nMode);
    }

    auto visible = [&](CWnd& button) { return ::IsWindowVisible(button.m_hWnd) != FALSE; };
    EXPECT_EQ(m_main->m_bToolbarFolded, 0);
    EXPECT_TRUE(visible(m_main->m_btnRSearch));
    EXPECT_FALSE(visible(m_main->m_btnSysOff));
    EXPECT_FALSE(m_main->m_btnTogUp.m_bEnabled);
    for (int i = 0; i < 2; ++i)
    {
        Click(1070);
        EXPECT_EQ(m_main->m_bToolbarFolded, 1);
        EXPECT_FALSE(visible(m_main->m_btnRSearch));
        EXPECT_FALSE(visible(m_main->m_btnFirmUp));
        EXPECT_TRUE(visible(m_main->m_btnSysOff));
        EXPECT_TRUE(visible(m_main->m_btnRelay[3]));
        EXPECT_FALSE(m_main->m_btnTogDown.m_bEnabled);
        EXPECT_TRUE(m_main->m_btnTogUp.m_bEnabled);
    }
    for (int i = 0; i < 2; ++i)
    {
        Click(1071);
        EXPECT_EQ(m_main->m_bToolbarFolded, 0);
        EXPECT_TRUE(visible(m_main->m_btnRSearch));
        EXPECT_TRUE(visible(m_main->m_btnSSave));
        EXPECT_FALSE(visible(m_main->m_btnRelay[0]));
        EXPECT_TRUE(m_main->m_btnTogDown.m_bEnabled);
        EXPECT_FALSE(m_main->m_btnTogUp.m_bEnabled);
    }
}

TEST_F(ViewCommandsTest, VersionNoticeCarriesTheProgramsFileVersion)
{
    Start();
    // The test program's own file has no version record.
    EXPECT_EQ(m_main->m_dwFileVersionMS, 0u);
    Click(375);
    ASSERT_TRUE(PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_VERSION, 0)) == 1; }));

    // The program's file carries one, which the start-up reads.
    WORD wVersion[4] = {9, 9, 9, 9};
    ASSERT_TRUE(GetFileVersion((m_bin + "/zr7400").c_str(), wVersion));
    EXPECT_EQ(wVersion[0], 1);
    EXPECT_EQ(wVersion[1], 0);
}

TEST_F(ViewCommandsTest, PauseFreezesLiveViewAndLiveStopsAndStartsIt)
{
    Start();
    CDvrConnection* pConn = ConnectLive();
    ASSERT_NE(pConn, nullptr);
    EXPECT_TRUE(m_main->m_pPlayBtn[3]->m_bEnabled);
    const DWORD dwGeneration = pConn->m_nLiveGeneration;
    Click(343);
    EXPECT_EQ(pConn->m_bLiveFreeze, 1);
    EXPECT_EQ(pConn->m_nLiveGeneration, dwGeneration + 1);
    EXPECT_EQ(m_main->m_pPlayBtn[3]->m_nState, SKIN_SELECTED);
    Click(343);
    EXPECT_EQ(pConn->m_bLiveFreeze, 0);
    EXPECT_EQ(m_main->m_pPlayBtn[3]->m_nState, SKIN_NORMAL);

    // Live off: LIVE_STOP, the video window idle; live on again: a new request.
    Click(369);
    EXPECT_EQ(pConn->m_bLiveOn, 0);
    EXPECT_TRUE(m_sim->WaitForRequest(LIVE_STOP, 5s));
    EXPECT_EQ(m_main->m_pVideoWnd->m_nViewMode, (UINT)VIEW_IDLE);
    EXPECT_EQ(m_main->m_btnLive.m_nState, SKIN_NORMAL);
    Click(369);
    EXPECT_TRUE(m_sim->WaitForRequest(LIVE_REQ, 5s, 2));
    ASSERT_TRUE(PumpUntil([&] { return pConn->m_bLiveOn == 1; }));
    EXPECT_EQ(m_main->m_pVideoWnd->m_nViewMode, (UINT)VIEW_LIVE);
    EXPECT_EQ(m_main->m_btnLive.m_nState, SKIN_SELECTED);

    // Pause outside live view does nothing to the freeze.
    m_main->m_pVideoWnd->m_nViewMode = VIEW_IDLE;
    Click(343);
    EXPECT_EQ(pConn->m_bLiveFreeze, 0);
}

TEST_F(ViewCommandsTest, SaveLooksDisabledWhileItsPicturesAreWrittenAndEnabledOnceTheyAreSwept)
{
    Start();
    ASSERT_NE(ConnectLive(), nullptr);
    ASSERT_TRUE(m_main->m_bSavedDirOk);
    m_main->m_pVideoWnd->m_pfnSnapshotPrefix = [](CVideoViewDlg*) { return CString(); };
    Click(372);
    EXPECT_FALSE(m_main->m_btnSave.IsWindowEnabled());
    EXPECT_EQ(m_main->m_btnSave.m_nState, SKIN_DISABLED);
    // The one-second sweep finds every job ended: Save takes presses again and looks it.
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_btnSave.IsWindowEnabled() != FALSE; }, 20s));
    EXPECT_EQ(m_main->m_btnSave.m_nState, SKIN_NORMAL);
}

TEST_F(ViewCommandsTest, FullScreenOnAMonitorThatGoesAwayReturnsTheWindowToItsPlace)
{
    Start();
    CVideoViewDlg* pVideo = m_main->m_pVideoWnd;
    m_main->ToggleMaximize(); // 928 x 712
    m_main->MoveWindow(1600, 100, 928, 712);
    const RECT rcVideoBefore = WindowRectOf(pVideo);
    Click(329);
    ASSERT_TRUE(pVideo->IsFullScreen());
    EXPECT_EQ(Text(WindowRectOf(pVideo)), Text(RECT{1280, 0, 3200, 1080}));

    // The primary monitor changes its panel: the full-screen monitor is still there.
    m_screen->Monitors()[0].rcWork.bottom = 1000;
    m_main->PostMessage(WM_DISPLAYCHANGE, 32, 0);
    pVideo->PostMessage(WM_DISPLAYCHANGE, 32, 0);
    zrtest::PumpUntil([] { return false; }, 100ms);
    EXPECT_TRUE(pVideo->IsFullScreen());

    // The second monitor goes away.
    m_screen->Monitors().pop_back();
    pVideo->PostMessage(WM_DISPLAYCHANGE, 32, 0);
    m_main->PostMessage(WM_DISPLAYCHANGE, 32, 0);
    ASSERT_TRUE(PumpUntil([&] { return !pVideo->IsFullScreen(); }));
    EXPECT_NE(::GetParent(pVideo->m_hWnd), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_nMonitorCount == 1; }));
    // The main window, left off every monitor, fills the primary one with the video window in it.
    EXPECT_EQ(Text(WindowRectOf(m_main.get())), Text(RECT{0, 0, 1280, 1000}));
    EXPECT_NE(Text(WindowRectOf(pVideo)), Text(rcVideoBefore));
    EXPECT_EQ(Text(WindowRectOf(pVideo)), Text(RECT{54, 67, 1280 - 54, 1000 - 51}));
    // Full screen now goes on the primary monitor.
    Click(329);
    EXPECT_EQ(Text(WindowRectOf(pVideo)), Text(RECT{0, 0, 1280, 1024}));
    pVideo->LeaveFullScreen();
}
