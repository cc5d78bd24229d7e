// The main window's video window against a simulator with real pictures: a new video window (the drawing
// mode changed) takes the old one's place and its decoders draw into it; the live clock follows the
// recorder's time; the speaker mixer is opened once and closed at the end.
#include "RealMainWindow.h"

#include "afxmixer.h"
#include "datetimewnd.h"

#include <ctime>

using namespace std::chrono_literals;
using zrtest::PumpUntil;

namespace
{
class VideoWindowTest : public RealMainWindowTest
{
protected:
    void SetUp() override
    {
        RealMainWindowTest::SetUp();
        zr::SetFakeMixerForTesting(&m_mixer);
        m_config.channels = 4;
        m_config.video.width = 176;
        m_config.video.height = 144;
        m_config.video.loopSeconds = 1;
        m_config.encodeThreads = 2;
    }
    void TearDown() override
    {
        RealMainWindowTest::TearDown();
        zr::SetFakeMixerForTesting(nullptr);
    }

    WORD Pictured() const { return m_main->m_pVideoWnd->m_wPictureMask; }

    zr::FakeMixer m_mixer;
};
} // namespace

TEST_F(VideoWindowTest, ANewVideoWindowTakesTheOldOnesPlaceAndItsDecodersDrawIntoIt)
{
    Start();
    CDvrConnection* pConn = ConnectLive();
    ASSERT_NE(pConn, nullptr);
    ASSERT_TRUE(m_sim->WaitMediaReady());
    ASSERT_TRUE(PumpUntil([&] { return Pictured() == 0x000F; }, 30s));

    // Channel 3 shown alone in a swapped slot table, the OSD in its first-line mode.
    CVideoViewDlg* pOld = m_main->m_pVideoWnd;
    UINT table[16];
    for (UINT i = 0; i < 16; ++i)
        table[i] = i;
    std::swap(table[0], table[2]);
    pOld->SetSlotChannels(table);
    m_main->ShowSingleChannel(2, 0);
    pOld->SetOsdMode(1);
    const UINT nViewMode = pOld->m_nViewMode;
    ASSERT_TRUE(PumpUntil([&] { return Pictured() == 0x0004; }, 20s));

    const DWORD nDrawMode = m_main->m_nDrawMode;
    m_main->m_nDrawMode = nDrawMode == 0 ? 1 : 0;
    ASSERT_TRUE(m_main->RebuildVideoWindow());
    CVideoViewDlg* pNew = m_main->m_pVideoWnd;
    ASSERT_NE(pNew, nullptr);
    EXPECT_TRUE(::IsWindow(pNew->m_hWnd));
    BYTE bYuv = 9;
    pNew->GetDrawMode(&bYuv);
    EXPECT_EQ(bYuv, nDrawMode == 0 ? 0 : 1) << "the new window draws in the new mode";
    UINT nMode = 99;
    pNew->GetDivision(&nMode, nullptr);
    EXPECT_EQ(nMode, 0u);
    EXPECT_EQ(pNew->GetPage(), 0u);
    EXPECT_EQ(pNew->GetSlotChannel(0), 2u);
    EXPECT_EQ(pNew->GetOsdMode(), 1u);
    EXPECT_EQ(pNew->m_nViewMode.load(), nViewMode);
    // Only the shown channel's decoder runs again, and its pictures reach the new window.
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(pConn->m_pDecoder[ch] != nullptr, ch == 2) << ch;
    EXPECT_TRUE(PumpUntil([&] { return Pictured() == 0x0004; }, 20s));

    // And back to all four, in the old drawing mode.
    m_main->m_nDrawMode = nDrawMode;
    ASSERT_TRUE(m_main->RebuildVideoWindow());
    m_main->SetDivisionMode(1);
    EXPECT_TRUE(PumpUntil([&] { return Pictured() == 0x000F; }, 20s));
}

TEST_F(VideoWindowTest, TheLiveClockShowsTheRecordersTimeOfTheLiveFrames)
{
    m_config.script.timeOffset = 5 * 3600 + 17 * 60; // the recorder's clock runs apart from the PC's
    Start();
    ASSERT_NE(m_main->m_pDateTimeWnd, nullptr);
    ASSERT_NE(ConnectLive(), nullptr);
    ASSERT_TRUE(m_sim->WaitMediaReady());
    const auto near = [&]
    {
        const LONG tShown = m_main->m_pDateTimeWnd->m_tTime;
        const LONG tRecorder = LONG(time(nullptr)) + m_config.script.timeOffset;
        return tShown > tRecorder - 5 && tShown < tRecorder + 5;
    };
    EXPECT_TRUE(PumpUntil(near, 30s));
}

TEST_F(VideoWindowTest, TheSpeakerMixerIsOpenedOnceAndClosedAtTheEnd)
{
    EXPECT_EQ(zr::OpenMixerHandlesForTesting(), 0u);
    Start();
    EXPECT_EQ(zr::OpenMixerHandlesForTesting(), 1u);
    m_main->DestroyWindow();
    m_main.reset();
    EXPECT_EQ(zr::OpenMixerHandlesForTesting(), 0u);
}
