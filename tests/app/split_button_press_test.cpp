// The split buttons pressed with the mouse, as the buttons themselves see it: a quick second press of an
// owner-drawn button arrives as a double click, and it must walk to the next page like any other press, on
// the main window's column and on the full-screen split bar alike.
#include "RealMainWindow.h"

#include "SplitBarDlg.h"

using namespace std::chrono_literals;
using zrtest::PumpUntil;

namespace
{
class SplitButtonPressTest : public RealMainWindowTest
{
protected:
    void SetUp() override
    {
        RealMainWindowTest::SetUp();
        m_config.channels = 16;
        m_config.encodeVideo = false;
    }

    // A press and release of the left button in the button's middle; bDouble makes the press the second
    // one of a double click.
    static void Press(CWnd& button, bool bDouble)
    {
        CRect rc;
        button.GetClientRect(&rc);
        const LPARAM at = MAKELPARAM(rc.Width() / 2, rc.Height() / 2);
        button.SendMessage(bDouble ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, at);
        button.SendMessage(WM_LBUTTONUP, 0, at);
    }

    // The channel mask of the last LIVE_REQ, once count of them have arrived (nothing more is waited for).
    DWORD LiveRequest(size_t count)
    {
        EXPECT_TRUE(m_sim->WaitForRequest(LIVE_REQ, 10s, count));
        const auto requests = m_sim->RequestsOf(LIVE_REQ);
        if (requests.size() < count || requests[count - 1].payload.size() != 4)
            return 0xFFFFFFFFu;
        const auto& p = requests[count - 1].payload;
        return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | DWORD(p[3]);
    }

    size_t LiveRequests() { return m_sim->RequestsOf(LIVE_REQ).size(); }

    UINT Page() const { return m_main->m_pVideoWnd->GetPage(); }
};
} // namespace

TEST_F(SplitButtonPressTest, AQuickSecondPressOfTheShownLayoutWalksToItsNextPage)
{
    Start();
    ASSERT_NE(ConnectLive(), nullptr);
    ASSERT_EQ(LiveRequest(1), 0xFFFFu);
    CSkinButton& four = *m_main->m_pSplitBtn[1];

    // A press, then a quick one: pages 1 and 2 of the 4-split, each asked of the recorder.
    Press(four, false);
    EXPECT_EQ(LiveRequest(2), 0x000Fu);
    EXPECT_EQ(Page(), 0u);
    Press(four, true);
    EXPECT_EQ(LiveRequest(3), 0x00F0u);
    EXPECT_EQ(Page(), 1u);
    EXPECT_EQ(m_main->m_pVideoWnd->GetChannelsOnPage(), 0x00F0);
    // Another quick pair goes on to pages 3 and 4.
    Press(four, false);
    Press(four, true);
    EXPECT_EQ(LiveRequest(5), 0xF000u);
    EXPECT_EQ(Page(), 3u);
}

TEST_F(SplitButtonPressTest, TheSplitBarTakesAQuickSecondPressAsOneMoreButZoomAsOne)
{
    Start();
    ASSERT_NE(ConnectLive(), nullptr);
    ASSERT_EQ(LiveRequest(1), 0xFFFFu);
    m_main->EnterFullScreenView();
    auto* pBar = dynamic_cast<CSplitBarDlg*>(m_main->m_pVideoWnd->m_pSplitBar);
    ASSERT_NE(pBar, nullptr);

    const size_t before = LiveRequests();
    Press(pBar->m_btnSplit[1], false);
    EXPECT_EQ(LiveRequest(before + 1), 0x000Fu);
    Press(pBar->m_btnSplit[1], true);
    EXPECT_EQ(LiveRequest(before + 2), 0x00F0u);
    EXPECT_EQ(Page(), 1u);

    // One window: Zoom is offered, and a double click on it is one toggle, not two.
    Press(pBar->m_btnSplit[0], false);
    ASSERT_TRUE(pBar->m_btnZoom.m_bEnabled);
    const BOOL bZoomed = m_main->m_pVideoWnd->IsZoomShown();
    Press(pBar->m_btnZoom, false);
    Press(pBar->m_btnZoom, true);
    EXPECT_NE(m_main->m_pVideoWnd->IsZoomShown(), bZoomed);
}
