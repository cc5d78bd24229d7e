// The split, channel and Arrange buttons of the main window against the recorder simulator: the layout the
// video window takes, the buttons' looks, the channels the recorder is asked for and the decoders that run
// for them.
#include "test_support.h"
#include "AppTestFolder.h"
#include "MainDlgTestParts.h"

#include "DvrConnection.h"
#include "recorder_sim.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace
{
using zrtest::PumpUntil;

class SplitCommandsTest : public AppTestFolder
{
protected:
    void SetUp() override
    {
        AppTestFolder::SetUp();
        config.port = 0;
        config.channels = 16;
        config.encodeVideo = false;
        sim = std::make_unique<zrsim::RecorderSim>(config);
        ASSERT_TRUE(sim->Start()) << sim->error();
        m_main = std::make_unique<CountingMainDlg>();
        ASSERT_TRUE(m_main->CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
        // The video window's layout without its window.
        m_main->m_pVideoWnd = new CVideoViewDlg(m_main.get());
        m_main->m_pVideoWnd->SetLayout(0, 0, 820, 594, 1, RGB(150, 150, 150));
    }

    void TearDown() override
    {
        if (m_main)
        {
            m_main->Disconnect();
            m_main->DestroyVideoWindow();
            m_main->DestroyWindow();
            m_main.reset();
        }
        if (sim)
            sim->Stop();
        AppTestFolder::TearDown();
    }

    // Connects as the Connect button does and waits until live view runs with all 16 channels.
    CDvrConnection* ConnectLive()
    {
        CDvrConnection* pConn = NewTestConnection(m_main.get(), sim->port(), "admin", "1234");
        pConn->StartConnect();
        EXPECT_TRUE(PumpUntil([&] { return pConn->m_bLiveOn == 1 && Streamed() == 0xFFFF; }));
        return pConn;
    }

    WORD Streamed() const { return m_main->m_pVideoWnd->m_wLiveMask; }

    // The channel mask of the last LIVE_REQ, once count of them have arrived.
    DWORD LastRequest(size_t count)
    {
        EXPECT_TRUE(sim->WaitForRequest(LIVE_REQ, 10s, count));
        const auto requests = sim->RequestsOf(LIVE_REQ);
        if (requests.size() < count || requests[count - 1].payload.size() != 4)
            return 0xFFFFFFFFu;
        const auto& p = requests[count - 1].payload;
        return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | DWORD(p[3]);
    }

    // The channels that have a decoder.
    WORD Decoded() const
    {
        WORD w = 0;
        for (int ch = 0; ch < MAX_CHANNELS; ++ch)
            if (m_main->m_pConnection->m_pDecoder[ch] != nullptr)
                w |= WORD(1u << ch);
        return w;
    }

    // A click of a main-window button through the message map.
    void Click(int nId) { m_main->SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), 0); }

    int SelectedSplitButton() const
    {
        int nSelected = -1;
        for (int i = 0; i < 9; ++i)
            if (m_main->m_pSplitBtn[i]->m_nState == SKIN_SELECTED)
                nSelected = nSelected == -1 ? i : -2;
        return nSelected;
    }

    int SelectedChannelButton() const
    {
        int nSelected = -1;
        for (int i = 0; i < 16; ++i)
            if (m_main->m_pChannelBtn[i]->m_nState == SKIN_SELECTED)
                nSelected = nSelected == -1 ? i : -2;
        return nSelected;
    }

    zrsim::SimConfig config;
    std::unique_ptr<zrsim::RecorderSim> sim;
    std::unique_ptr<CountingMainDlg> m_main;
};

} // namespace

TEST_F(SplitCommandsTest, SplitButtonsRequestAndDecodeOnlyTheShownChannelsAndWalkThePages)
{
    CDvrConnection* pConn = ConnectLive();
    ASSERT_NE(pConn, nullptr);
    EXPECT_EQ(LastRequest(1), 0xFFFFu);
    EXPECT_EQ(Decoded(), 0xFFFF);

    // 4-split: page 0 only, streamed and decoded.
    Click(321);
    EXPECT_EQ(LastRequest(2), 0x000Fu);
    EXPECT_EQ(Decoded(), 0x000F);
    EXPECT_EQ(SelectedSplitButton(), 1);
    ASSERT_TRUE(PumpUntil([&] { return Streamed() == 0x000F; }));

    // The same button walks the pages although the recorder streams only the page it was asked for.
    const DWORD kPages[] = {0x00F0, 0x0F00, 0xF000, 0x000F};
    size_t count = 2;
    for (DWORD dwPage : kPages)
    {
        Click(321);
        EXPECT_EQ(LastRequest(++count), dwPage);
        EXPECT_EQ(Decoded(), WORD(dwPage));
        ASSERT_TRUE(PumpUntil([&] { return Streamed() == WORD(dwPage); }));
    }

    // The other layouts: their first pages.
    struct Case
    {
        int nButton;
        UINT nMode;
        DWORD dwChannels;
    } cases[] = {{322, 2, 0x003F}, {323, 3, 0x007F}, {324, 5, 0x00FF}, {325, 6, 0x01FF},
                 {326, 7, 0x03FF}, {327, 13, 0x1FFF}, {328, 14, 0xFFFF}, {320, 0, 0x0001}};
    for (const Case& c : cases)
    {
        Click(c.nButton);
        EXPECT_EQ(LastRequest(++count), c.dwChannels) << "button " << c.nButton;
        UINT nMode = 99;
        m_main->m_pVideoWnd->GetDivision(&nMode, nullptr);
        EXPECT_EQ(nMode, c.nMode);
        EXPECT_EQ(SelectedSplitButton(), c.nButton - 320);
        EXPECT_EQ(Decoded(), WORD(c.dwChannels)) << "button " << c.nButton;
        ASSERT_TRUE(PumpUntil([&] { return Streamed() == WORD(c.dwChannels); }));
    }
    // One window: its channel's button is pressed too.
    EXPECT_EQ(SelectedChannelButton(), 0);
}

TEST_F(SplitCommandsTest, ChannelButtonShowsAnyOfferedChannelAloneAndArrangeRestoresTheOrder)
{
    CDvrConnection* pConn = ConnectLive();
    ASSERT_NE(pConn, nullptr);
    CVideoViewDlg* pVideo = m_main->m_pVideoWnd;
    Click(321);
    EXPECT_EQ(LastRequest(2), 0x000Fu);
    ASSERT_TRUE(PumpUntil([&] { return Streamed() == 0x000F; }));

    // Channel 10 is not streamed at the moment but the recorder offers it.
    pVideo->m_bSingleView = 1;
    Click(309);
    EXPECT_EQ(LastRequest(3), 1u << 9);
    EXPECT_EQ(Decoded(), WORD(1u << 9));
    EXPECT_EQ(pVideo->GetChannelsOnPage(), WORD(1u << 9));
    EXPECT_EQ(SelectedChannelButton(), 9);
    EXPECT_EQ(SelectedSplitButton(), 0);
    EXPECT_EQ(pVideo->m_bSingleView, 0) << "a button forgets the double click's single view";
    ASSERT_TRUE(PumpUntil([&] { return Streamed() == WORD(1u << 9); }));

    // Arrange: slots back in channel order; in one window the shown slot's channel is pressed.
    UINT table[16];
    for (int i = 0; i < 16; ++i)
        table[i] = 15 - i;
    pVideo->SetSlotChannels(table);
    pVideo->SetDivision(0);
    Click(371);
    for (UINT slot = 0; slot < 16; ++slot)
        EXPECT_EQ(pVideo->GetSlotChannel(slot), slot);
    EXPECT_EQ(SelectedChannelButton(), int(pVideo->GetSlotChannel(pVideo->GetPage())));
    EXPECT_EQ(LastRequest(4), DWORD(pVideo->GetChannelsOnPage()));
}

TEST_F(SplitCommandsTest, SelAudioListensToTheNextAudibleChannelOfThePage)
{
    sim->UpdateScript([&](zrsim::Script& s) {
        s.audioOn = true;
        s.audioMask = (1u << 1) | (1u << 6);
    });
    CDvrConnection* pConn = ConnectLive();
    ASSERT_NE(pConn, nullptr);
    // The live audio messages choose the first channel with audio.
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_nAudioChannelMask == ((1u << 1) | (1u << 6)); }));
    EXPECT_EQ(m_main->m_nAudioChannel, 1);
    Click(368);
    EXPECT_EQ(m_main->m_nAudioChannel, 6);
    Click(368);
    EXPECT_EQ(m_main->m_nAudioChannel, 1);

    // A channel shown alone that carries audio is listened to.
    Click(306);
    EXPECT_EQ(m_main->m_nAudioChannel, 6);
    // The 4-split's first page: channel 6 is gone from the screen, 1 is heard. The recorder may have narrowed
    // its audio to channel 6 while it was shown alone; channel 1 is heard once its audio comes again.
    Click(321);
    EXPECT_TRUE(PumpUntil([&] { return m_main->m_nAudioChannel == 1; }));
}
