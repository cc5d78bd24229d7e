// The real main window during a remote playback from the recorder simulator: its split buttons make the
// recorder play the channels of the new page, and the video window's speed mark shows the playback's speed.
#include "RealMainWindow.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace
{
using zrtest::PumpUntil;

constexpr uint32_t kStart = 1767261600; // 2026-01-01 10:00:00
constexpr uint32_t kEnd = kStart + 120;

class MainRemotePlayChannelsTest : public RealMainWindowTest
{
protected:
    void SetUp() override
    {
        RealMainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(RecordFourChannels(kStart, kEnd));
        m_config.encodeVideo = true;
        m_config.video.loopSeconds = 2;
        m_config.video.texture = false;
        m_config.hello.optionFlags = 0x08; // the recorder takes channel masks
    }

    // The channel mask of the position record of the last PLAY_FORWARD, once count of them have arrived.
    DWORD ForwardMask(size_t count)
    {
        EXPECT_TRUE(m_sim->WaitForRequest(PLAY_FORWARD, 10s, count));
        const auto requests = m_sim->RequestsOf(PLAY_FORWARD);
        if (requests.size() < count || requests[count - 1].payload.size() < 4)
            return 0xFFFFFFFFu;
        const auto& p = requests[count - 1].payload;
        return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | DWORD(p[3]);
    }
};

} // namespace

TEST_F(MainRemotePlayChannelsTest, ASplitChangeReplaysTheNewPageAndTheSpeedMarkFollowsThePlayback)
{
    Start();
    CDvrConnection* pConn = ConnectLive();
    ASSERT_NE(pConn, nullptr);
    ASSERT_EQ(pConn->m_bChannelMask, 1);
    pConn->m_dwPlayControlPauseMs = 10;
    pConn->m_dwPlayControlLongPauseMs = 10;
    CVideoViewDlg* pVideo = m_main->m_pVideoWnd;
    ASSERT_TRUE(pConn->RequestRemotePlay(0x000F, kStart + 10, 0, FALSE));
    ASSERT_TRUE(PumpUntil([&] { return pConn->m_bPlayOn != 0 && pVideo->m_nViewMode == VIEW_REMOTE_PLAY; }, 20s));

    // Normal speed on screen, then one step faster.
    EXPECT_TRUE(PumpUntil([&] { return pVideo->m_nSpeedMark.load() == 1; }, 20s));
    Click(342);
    EXPECT_TRUE(PumpUntil([&] { return pVideo->m_nSpeedMark.load() == 2; }, 20s));
    Click(347);
    ASSERT_TRUE(PumpUntil([&] { return pConn->m_nPlaySpeed == 1; }, 10s));

    // One channel alone, then four: each time the recorder is re-positioned on the page's channels.
    const size_t nBefore = m_sim->RequestsOf(PLAY_FORWARD).size();
    Click(320);
    EXPECT_EQ(ForwardMask(nBefore + 1), 0x0001u);
    Click(321);
    EXPECT_EQ(ForwardMask(nBefore + 2), 0x000Fu);
}
