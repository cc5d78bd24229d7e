// The listened channel: the SelAudio step through the channels with sound on the page, the keeping of a
// still valid channel, the block index of the listened channel in an audio message, and the audio marks.
#include "mediahost.h"
#include "videoviewdlg.h"

#include <gtest/gtest.h>

namespace
{

class SoundMain : public CMainDlgMedia
{
public:
    LinkViewState GetLinkViewState() override
    {
        LinkViewState state;
        state.bConnection = m_bConnected != FALSE;
        state.dwAudioChannels = m_bConnected ? m_dwAudio : 0;
        return state;
    }
    BOOL HasLocalPlayer() override { return m_bLocal; }
    BOOL GetLocalPlayAudioMask(DWORD* pdwMask) override
    {
        *pdwMask = m_dwLocal;
        return m_bLocalValid;
    }
    DWORD m_dwAudio = 0;
    BOOL m_bConnected = TRUE;
    BOOL m_bLocal = FALSE;
    BOOL m_bLocalValid = FALSE;
    DWORD m_dwLocal = 0;
};

class AudioChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_view.SetLayout(0, 0, 800, 600, 1, RGB(150, 150, 150));
        m_view.SetDivisionPage(14, 0); // all sixteen shown
        m_main.m_pVideoWnd = &m_view;
    }
    void TearDown() override { m_main.m_pVideoWnd = nullptr; }

    SoundMain m_main;
    CVideoViewDlg m_view{&m_main};
};

TEST_F(AudioChannelTest, SelAudioStepsThroughTheChannelsWithSoundOnThePage)
{
    m_main.m_dwAudio = (1u << 2) | (1u << 5);
    m_main.m_nAudioChannel = 2;
    m_main.NextAudioChannel();
    EXPECT_EQ(m_main.m_nAudioChannel.load(), 5);
    m_main.NextAudioChannel();
    EXPECT_EQ(m_main.m_nAudioChannel.load(), 2);
    m_main.m_nAudioChannel = -1;
    m_main.NextAudioChannel();
    EXPECT_EQ(m_main.m_nAudioChannel.load(), 2);

    // Four windows, page 1 (channels 4 to 7): only channel 5 can be heard.
    m_view.SetDivisionPage(1, 1);
    m_main.NextAudioChannel();
    EXPECT_EQ(m_main.m_nAudioChannel.load(), 5);
    m_main.NextAudioChannel();
    EXPECT_EQ(m_main.m_nAudioChannel.load(), 5);
    // Page 0 (channels 0 to 3) without channel 2's sound: none.
    m_view.SetDivisionPage(1, 0);
    m_main.m_dwAudio = 1u << 5;
    m_main.NextAudioChannel();
    EXPECT_EQ(m_main.m_nAudioChannel.load(), -1);
    // No sound at all: nothing changes.
    m_main.m_dwAudio = 0;
    m_main.m_nAudioChannel = 3;
    m_main.NextAudioChannel();
    EXPECT_EQ(m_main.m_nAudioChannel.load(), 3);
}

TEST_F(AudioChannelTest, UpdateKeepsAValidChannelAndMovesOnlyWhenForcedOrTheMaskChanged)
{
    m_main.m_dwAudio = (1u << 2) | (1u << 5);
    m_main.m_nAudioChannel = 5;
    m_main.UpdateAudioChannel(0);
    EXPECT_EQ(m_main.m_nAudioChannel.load(), 5); // still valid: stays
    EXPECT_EQ(m_main.m_nAudioChannelMask.load(), m_main.m_dwAudio);

    m_view.SetDivisionPage(1, 0); // channel 5 leaves the page
    m_main.UpdateAudioChannel(0);
    EXPECT_EQ(m_main.m_nAudioChannel.load(), 5); // the mask is unchanged: nothing happens
    m_main.UpdateAudioChannel(1);
    EXPECT_EQ(m_main.m_nAudioChannel.load(), 2);

    m_main.m_dwAudio = 1u << 9; // a new mask with no channel on the page
    m_main.UpdateAudioChannel(0);
    EXPECT_EQ(m_main.m_nAudioChannel.load(), -1);
    EXPECT_EQ(m_main.m_nAudioChannelMask.load(), 1u << 9);

    m_main.m_dwAudio = 0; // no sound: only the mask is kept
    m_main.m_nAudioChannel = 4;
    m_main.UpdateAudioChannel(1);
    EXPECT_EQ(m_main.m_nAudioChannel.load(), 4);
    EXPECT_EQ(m_main.m_nAudioChannelMask.load(), 0u);
}

TEST_F(AudioChannelTest, TheBlockIndexOfTheListenedChannel)
{
    const DWORD mask = 0b10100;
    m_main.m_nAudioChannel = -1;
    EXPECT_EQ(m_main.GetAudioChannelIndex(mask), 0u);
    EXPECT_EQ(m_main.m_nAudioChannel.load(), 2); // the lowest channel becomes the listened one
    m_main.m_nAudioChannel = 4;
    EXPECT_EQ(m_main.GetAudioChannelIndex(mask), 1u);
    m_main.m_nAudioChannel = 3;
    EXPECT_EQ(m_main.GetAudioChannelIndex(mask), 2u); // not in the mask: no block
    // Channels 2, 5 and 9 with 5 listened: the second block.
    m_main.m_nAudioChannel = 5;
    EXPECT_EQ(m_main.GetAudioChannelIndex((1u << 2) | (1u << 5) | (1u << 9)), 1u);
}

TEST_F(AudioChannelTest, AudioStateOfAChannelForItsMark)
{
    m_main.m_dwAudio = (1u << 2) | (1u << 5);
    m_main.m_nAudioChannel = 5;
    EXPECT_EQ(m_main.GetChannelAudioState(1, 5), 2);
    EXPECT_EQ(m_main.GetChannelAudioState(2, 2), 1);
    EXPECT_EQ(m_main.GetChannelAudioState(1, 3), 0);
    EXPECT_EQ(m_main.GetChannelAudioState(0, 5), -1);
    m_main.m_bConnected = FALSE;
    EXPECT_EQ(m_main.GetChannelAudioState(1, 5), -1);
    // Local playback: the play list's mask.
    EXPECT_EQ(m_main.GetChannelAudioState(3, 5), -1);
    m_main.m_bLocal = TRUE;
    EXPECT_EQ(m_main.GetChannelAudioState(3, 5), 0); // no valid list
    m_main.m_bLocalValid = TRUE;
    m_main.m_dwLocal = 1u << 7;
    m_main.m_nAudioChannel = 7;
    EXPECT_EQ(m_main.GetChannelAudioState(3, 7), 2);
    EXPECT_EQ(m_main.GetChannelAudioState(3, 5), 0);
    EXPECT_EQ(m_main.GetAudioMask(), 1u << 7); // the local list comes first
}

} // namespace
