// The listened channel: the SelAudio walk, keeping the choice on the shown page, the audio mark's state and
// the block index of an audio message, on a video window without its window and a link state the test sets.
#include "mediahost.h"
#include "videoviewdlg.h"

#include <gtest/gtest.h>

namespace
{
// The main window's media side with the link's state given by the test.
class AudioMain : public CMainDlgMedia
{
public:
    LinkViewState link;
    bool bLocalPlayer = false;
    LinkViewState GetLinkViewState() override { return link; }
    BOOL HasLocalPlayer() override { return bLocalPlayer; }
};

class AudioChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.SetLayout(0, 0, 800, 600, 1, RGB(150, 150, 150));
        main.m_pVideoWnd = &view;
        main.link.bConnection = true;
        main.link.bLiveOn = true;
        view.SetLiveMask(0xFFFF);
        view.SetDivision(14); // every channel on the page
    }
    void TearDown() override { main.m_pVideoWnd = nullptr; }

    // The audio of the channels in the mask, as the last live audio message brought it.
    void Audio(DWORD dwMask) { main.link.dwAudioChannels = dwMask; }

    AudioMain main;
    CVideoViewDlg view{&main};
};
} // namespace

TEST_F(AudioChannelTest, SelAudioStepsThroughTheAudibleChannelsOfThePage)
{
    Audio((1u << 2) | (1u << 5));
    main.m_nAudioChannel = 2;
    main.NextAudioChannel();
    EXPECT_EQ(main.m_nAudioChannel, 5);
    main.NextAudioChannel();
    EXPECT_EQ(main.m_nAudioChannel, 2);

    // Channel 5 off the page (4-split, page 0 shows 0..3): only 2 qualifies.
    view.SetHoldPage(1);
    view.SetDivision(1);
    main.NextAudioChannel();
    EXPECT_EQ(main.m_nAudioChannel, 2);

    // No audible channel on the page: none is listened to.
    Audio(1u << 5);
    main.NextAudioChannel();
    EXPECT_EQ(main.m_nAudioChannel, -1);

    // No audio at all: the choice stays as it is.
    main.m_nAudioChannel = 7;
    Audio(0);
    main.NextAudioChannel();
    EXPECT_EQ(main.m_nAudioChannel, 7);
}

TEST_F(AudioChannelTest, UpdateKeepsAStillAudibleChannelAndActsOnANewMaskOrWhenForced)
{
    Audio((1u << 1) | (1u << 6));
    main.m_nAudioChannel = 6;
    main.UpdateAudioChannel(0);
    EXPECT_EQ(main.m_nAudioChannel, 6);
    EXPECT_EQ(main.m_nAudioChannelMask, (1u << 1) | (1u << 6));

    // Channel 6 leaves the page; with an unchanged mask the choice stays until forced.
    view.SetHoldPage(1);
    view.SetDivision(1); // page 0: channels 0..3
    main.UpdateAudioChannel(0);
    EXPECT_EQ(main.m_nAudioChannel, 6);
    main.UpdateAudioChannel(1);
    EXPECT_EQ(main.m_nAudioChannel, 1);

    // A new mask is acted on without force; nothing audible on the page gives -1.
    Audio(1u << 9);
    main.UpdateAudioChannel(0);
    EXPECT_EQ(main.m_nAudioChannel, -1);
    EXPECT_EQ(main.m_nAudioChannelMask, 1u << 9);

    // An empty mask is only noted.
    main.m_nAudioChannel = 3;
    Audio(0);
    main.UpdateAudioChannel(1);
    EXPECT_EQ(main.m_nAudioChannel, 3);
    EXPECT_EQ(main.m_nAudioChannelMask, 0u);
}

TEST_F(AudioChannelTest, IndexOfTheListenedChannelAmongTheMasksChannels)
{
    const DWORD dwMask = 0x14; // channels 2 and 4
    struct Case
    {
        int nListened;
        UINT nIndex;
        int nAfter;
    } cases[] = {
        {-1, 0, 2}, // none: the mask's first channel is chosen
        {4, 1, 4},
        {3, 2, 3}, // not in the mask: the number of blocks, no block for it
        {2, 0, 2},
    };
    for (const Case& c : cases)
    {
        main.m_nAudioChannel = c.nListened;
        EXPECT_EQ(main.GetAudioChannelIndex(dwMask), c.nIndex) << "listened " << c.nListened;
        EXPECT_EQ(main.m_nAudioChannel, c.nAfter) << "listened " << c.nListened;
    }
    main.m_nAudioChannel = -1;
    EXPECT_EQ(main.GetAudioChannelIndex(0), 0u);
    EXPECT_EQ(main.m_nAudioChannel, -1);
}

TEST_F(AudioChannelTest, AudioMarkStateByViewMode)
{
    Audio(1u << 3);
    main.m_nAudioChannel = 3;
    EXPECT_EQ(main.GetChannelAudioState(VIEW_LIVE, 3), 2);
    EXPECT_EQ(main.GetChannelAudioState(VIEW_REMOTE_PLAY, 3), 2);
    main.m_nAudioChannel = -1;
    EXPECT_EQ(main.GetChannelAudioState(VIEW_LIVE, 3), 1);
    EXPECT_EQ(main.GetChannelAudioState(VIEW_LIVE, 4), 0);
    EXPECT_EQ(main.GetChannelAudioState(VIEW_IDLE, 3), -1);
    // Local playback without a player, and with one but no play list.
    EXPECT_EQ(main.GetChannelAudioState(VIEW_LOCAL_PLAY, 3), -1);
    main.bLocalPlayer = true;
    EXPECT_EQ(main.GetChannelAudioState(VIEW_LOCAL_PLAY, 3), 0);
    main.link = LinkViewState{};
    EXPECT_EQ(main.GetChannelAudioState(VIEW_LIVE, 3), -1);
}

TEST_F(AudioChannelTest, LocalPlaybackTakesTheAudioOfThePlayListsFirstEntry)
{
    main.bLocalPlayer = true;
    Audio(1u << 8); // the recorder's audio does not count while the list has some
    PlayListEntry* pFirst = new PlayListEntry{};
    PlayListEntry* pSecond = new PlayListEntry{};
    pFirst->m_bValid = 1;
    pFirst->m_dwAudioMask = 1u << 1;
    pFirst->m_pNext = pSecond;
    pSecond->m_pPrev = pFirst;
    pSecond->m_dwAudioMask = 1u << 2;
    view.m_pPlayListHead = pSecond; // the entry being played
    view.m_pPlayListTail = pSecond;
    EXPECT_EQ(main.GetAudioMask(), 1u << 1);
    EXPECT_EQ(main.GetChannelAudioState(VIEW_LOCAL_PLAY, 1), 1);
    EXPECT_EQ(main.GetChannelAudioState(VIEW_LOCAL_PLAY, 2), 0);
    // A list that gives no audio falls back to the recorder's.
    pFirst->m_bValid = 0;
    EXPECT_EQ(main.GetAudioMask(), 1u << 8);
    view.FreePlayList();
}
