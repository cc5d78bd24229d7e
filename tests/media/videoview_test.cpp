// The video window's layout (cells, pages, slots, masks) and picture buffers, without its window.
#include "test_support.h"
#include "videoviewdlg.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using zrtest::PumpUntil;

class VideoViewTest : public ::testing::Test
{
protected:
    void SetUp() override { view.SetLayout(0, 0, 800, 600, 1, RGB(150, 150, 150)); }

    bool SameRect(const RECT& a, const RECT& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }

    CMainDlgMedia main;
    CVideoViewDlg view{&main};
};

} // namespace

TEST_F(VideoViewTest, CellGeometry)
{
    struct Case
    {
        UINT mode, slot;
        RECT rc;
    } cases[] = {
        {14, 0, {2, 2, 199, 149}},    {14, 1, {201, 2, 399, 149}},  {14, 15, {601, 451, 798, 598}},
        {2, 0, {2, 2, 531, 399}},     {0, 0, {2, 2, 798, 598}},     {0, 9, {2, 2, 798, 598}},
        {1, 3, {401, 301, 798, 598}}, {1, 7, {401, 301, 798, 598}}, // slot k uses the cell of k mod 4
        {6, 9, {533, 2, 798, 199}},   // mode 6: slots 9..15 use the cells of slots 2..8
        {6, 7, {267, 401, 531, 598}}, // slot 7 in its own cell on page 0
    };
    for (const Case& c : cases)
    {
        const RECT& rc = view.m_rcCell[c.mode][c.slot];
        EXPECT_TRUE(SameRect(rc, c.rc)) << "mode " << c.mode << " slot " << c.slot << ": " << rc.left << ","
                                        << rc.top << "," << rc.right << "," << rc.bottom;
    }
    // Grid lines come from the floor of the division: with a width of 990 a 4-grid splits at 494.
    view.SetLayout(0, 0, 990, 600, 1, 0);
    EXPECT_EQ(view.m_rcCell[14][1].right, 494 - 1);
    EXPECT_EQ(view.m_rcCell[14][2].left, 494 + 1);
    EXPECT_EQ(view.m_rcCell[1][0].right, 495 - 1);
}

TEST_F(VideoViewTest, PagesAndTheSearchForAStreamingChannel)
{
    view.SetHoldPage(0);
    // Nothing streams: the division is set, the result is false.
    EXPECT_FALSE(view.SetDivision(1));
    UINT mode = 0;
    WORD slots = 0;
    view.GetDivision(&mode, &slots);
    EXPECT_EQ(mode, 1u);
    EXPECT_EQ(slots, 0x000F);
    // The same mode again advances the page.
    view.SetDivision(1);
    EXPECT_EQ(view.GetPage(), 1u);
    EXPECT_EQ(view.GetChannelsOnPage(), 0x00F0);

    // Only channels 12..15 stream: the search moves on to the page that shows them.
    view.SetLiveMask(0xF000);
    EXPECT_TRUE(view.SetDivision(2));
    EXPECT_EQ(view.GetPage(), 2u);
    EXPECT_EQ(view.GetChannelsOnPage(), 0xF000);

    // Mode 6 page 1 shows slots 7 to 15, slots 7 and 8 moved to the first cells.
    view.SetDivisionPage(6, 1);
    view.GetDivision(&mode, &slots);
    EXPECT_EQ(slots, 0xFF80);
    EXPECT_TRUE(SameRect(view.m_rcCell[6][7], view.m_rcCell[6][0]));
    EXPECT_TRUE(SameRect(view.m_rcCell[6][8], view.m_rcCell[6][1]));

    // An 8-channel recorder: mode 2 page 1 holds slots 6 and 7 only (nothing streams, so no page search).
    view.SetLiveMask(0);
    view.SetChannelCount(8);
    EXPECT_EQ(view.m_nPageCount[2], 2u);
    EXPECT_EQ(view.m_nPageCount[7], 0u);
    view.SetDivisionPage(2, 1);
    view.GetDivision(&mode, &slots);
    EXPECT_EQ(slots, 0x00C0);
}

TEST_F(VideoViewTest, PageRequestsNarrowingTheLiveMaskDoNotTrapThePageWalk)
{
    // Live start: the recorder streams all 16 channels; the 4-split's first page is then requested and
    // the recorder streams only its channels.
    view.SetLiveMask(0xFFFF);
    view.SetHoldPage(0);
    view.SetDivision(1);
    EXPECT_EQ(view.GetPage(), 0u);
    view.SetLiveMask(0x000F);
    // The next press walks on to page 1, then 2, as long as the recorder offers those channels.
    EXPECT_TRUE(view.SetDivision(1));
    EXPECT_EQ(view.GetPage(), 1u);
    view.SetLiveMask(0x00F0);
    EXPECT_TRUE(view.SetDivision(1));
    EXPECT_EQ(view.GetPage(), 2u);
    view.SetLiveMask(0x0F00);
    // A channel that is offered but not streamed now can be shown alone (its request follows).
    EXPECT_TRUE(view.SetSingleChannelLayout(14));
    EXPECT_EQ(view.GetPage(), 14u);
    // A saved page the recorder offers is kept; a page the mode does not have starts at the first page.
    EXPECT_TRUE(view.SetDivisionPage(1, 3));
    EXPECT_EQ(view.GetPage(), 3u);
    EXPECT_TRUE(view.SetDivisionPage(1, 9));
    EXPECT_EQ(view.GetPage(), 0u);

    // Hidden channels are not offered: with 12..15 hidden, page 3 is passed over.
    for (UINT ch = 12; ch < 16; ++ch)
        view.SetChannelHidden(ch, 1);
    EXPECT_TRUE(view.SetDivisionPage(1, 3));
    EXPECT_EQ(view.GetPage(), 0u);
    EXPECT_FALSE(view.SetSingleChannelLayout(13));
    for (UINT ch = 12; ch < 16; ++ch)
        view.SetChannelHidden(ch, 0);

    // The end of live view forgets what was offered.
    view.SetLiveMask(0, 1);
    view.SetLiveMask(0x0001);
    EXPECT_FALSE(view.SetSingleChannelLayout(14));
    view.SetDivisionPage(1, 2);
    EXPECT_EQ(view.GetPage(), 0u);
}

TEST_F(VideoViewTest, SlotTableAndMasks)
{
    UINT table[16];
    for (int i = 0; i < 16; ++i)
        table[i] = 15 - i;
    view.SetSlotChannels(table);
    EXPECT_EQ(view.FindChannelSlot(15), 0);
    EXPECT_EQ(view.GetSlotChannel(3), 12u);
    view.SetDivisionPage(1, 0);
    EXPECT_EQ(view.GetChannelsOnPage(), 0xF000);
    EXPECT_TRUE(view.IsChannelOnPage(14, 0xFFFF));
    EXPECT_FALSE(view.IsChannelOnPage(14, 0x0001));
    EXPECT_FALSE(view.IsChannelOnPage(0, 0xFFFF));

    EXPECT_TRUE(view.SetLiveMask(0x0003));
    EXPECT_FALSE(view.SetLiveMask(0x0003));
    view.MarkChannelPicture(5);
    EXPECT_EQ(view.m_wLiveMask, 0x0023);
    EXPECT_EQ(view.m_wViewMask, 0x0023);
    EXPECT_EQ(view.m_wPictureMask, 0x0020);
    view.ClearPictureMask();
    EXPECT_EQ(view.m_wPictureMask, 0);
    // An empty mask with the reset flag puts the slots back in order.
    view.SetLiveMask(0, 1);
    EXPECT_EQ(view.FindChannelSlot(15), 15);
}

TEST_F(VideoViewTest, PictureBuffersFlipAndDeinterlace)
{
    // RGB: 2 x 3 pixels, rows 0, 1, 2 hold bytes 10, 20, 30.
    ASSERT_TRUE(view.AllocFrameBuffer(4, 2, 3, 0));
    EXPECT_EQ(view.GetFrameBufferSize(4), 18u);
    BYTE* p = view.GetFrameBuffer(4);
    EXPECT_EQ(p[17], 0); // zero-filled
    for (int r = 0; r < 3; ++r)
        memset(p + r * 6, 10 * (r + 1), 6);
    view.FlipFrameBuffer(4, 2, 3);
    EXPECT_EQ(p[0], 30);
    EXPECT_EQ(p[6], 20);
    EXPECT_EQ(p[12], 10);
    // Line averaging: odd row 1 from rows 0 and 2: (30 + 10) / 2.
    p[6] = 0;
    view.DeinterlaceFrame(4, 2, 3, 1, 1);
    EXPECT_EQ(p[6], 20);

    // YUV 4 x 4: Y 16 bytes, Cb 4, Cr 4 (pitch given as width); line doubling per plane.
    ASSERT_TRUE(view.AllocFrameBuffer(5, 4, 4, 1));
    EXPECT_EQ(view.GetFrameBufferSize(5), 24u);
    BYTE* y = view.GetFrameBuffer(5);
    for (int i = 0; i < 24; ++i)
        y[i] = (BYTE)i;
    view.DeinterlaceFrame(5, 4, 4, 0, 0);
    EXPECT_EQ(y[4], 0);   // row 1 = row 0
    EXPECT_EQ(y[12], 8);  // row 3 = row 2
    EXPECT_EQ(y[18], 16); // Cb row 1 = Cb row 0
    EXPECT_EQ(y[22], 20); // Cr row 1 = Cr row 0

    // Sizes out of range are refused and leave no buffer.
    EXPECT_FALSE(view.AllocFrameBuffer(4, 0, 240, 0));
    EXPECT_EQ(view.GetFrameBuffer(4), nullptr);
    EXPECT_FALSE(view.AllocFrameBuffer(16, 352, 240, 0));
    view.FreeFrameBuffer(5);
    EXPECT_EQ(view.GetFrameBuffer(5), nullptr);
}

TEST_F(VideoViewTest, OsdStoreAndCounters)
{
    view.SetOsdTexts(2, "CAM 352x240", "LIVE  30", 11, 8, RGB(0, 255, 0), RGB(0, 255, 255));
    EXPECT_EQ(std::string(view.m_pszOsdLine1[2], view.m_nOsdLen1[2]), "CAM 352x240");
    EXPECT_EQ(view.m_crOsdLine1[2], RGB(0, 255, 0));
    view.CountFrame(2, 0);
    view.CountFrame(2, 1);
    EXPECT_EQ(view.m_nFrameCount[2], 3u);
    int size = 0;
    view.GetOsdFontInfo(&size, nullptr, nullptr);
    EXPECT_EQ(size, 12); // height -17 gives 12
    SIZE cell{};
    view.SetDivisionPage(14, 0);
    view.GetCellSize(&cell, 2);
    EXPECT_EQ(cell.cx, 198);
    EXPECT_EQ(cell.cy, 147);
}

// ---- the local play list and the event-play block
// ----------------------------------------------------------

#include "DvrConnection.h"
// The window frees play-list entries and event copies with delete: the tests watch those blocks.
#include "watched_frees.h"

#include <set>
#include <vector>

namespace
{
// A chain of n entries, linked both ways; each entry is watched.
std::vector<PlayListEntry*> MakeChain(int n)
{
    std::vector<PlayListEntry*> v;
    for (int i = 0; i < n; ++i)
    {
        auto* e = new PlayListEntry{};
        e->m_nSegment = (UINT)i;
        if (!v.empty())
        {
            e->m_pPrev = v.back();
            v.back()->m_pNext = e;
        }
        v.push_back(e);
        Watch(e);
    }
    return v;
}
} // namespace


TEST(VideoViewPlayList, NodeKeepsTheFieldOrderOfTheFormat)
{
    EXPECT_EQ(offsetof(PlayListEntry, m_nSegment), 4u);
    EXPECT_EQ(offsetof(PlayListEntry, m_szVidPath), 8u);
    EXPECT_EQ(offsetof(PlayListEntry, m_szAudPath), 268u);
    EXPECT_EQ(offsetof(PlayListEntry, m_tStart), 528u);
    EXPECT_EQ(offsetof(PlayListEntry, m_bJoinPrev), 572u);
    EXPECT_EQ(offsetof(PlayListEntry, m_nKind), 576u);
    EXPECT_EQ(offsetof(PlayListEntry, m_pPrev), 584u);
    PlayListEntry e{};
    e.m_bAudio = 1;
    EXPECT_EQ(e.m_bValid, 1); // one byte under both names
}

TEST(VideoViewPlayList, FreeFromAnyEntryFreesTheWholeChain)
{
    struct Case
    {
        int nEntries;
        int nHead; // entry the head points to (the player's current entry)
    } cases[] = {{1, 0}, {5, 0}, {5, 2}, {5, 4}};
    for (const Case& c : cases)
    {
        CMainDlgMedia main;
        CVideoViewDlg view(&main);
        ClearWatch();
        auto chain = MakeChain(c.nEntries);
        view.m_pPlayListHead = chain[c.nHead];
        view.m_pPlayListTail = chain.back();
        view.FreePlayList();
        EXPECT_FREED(c.nEntries) << c.nEntries << " entries, head " << c.nHead;
        EXPECT_EQ(view.m_pPlayListHead, nullptr);
        EXPECT_EQ(view.m_pPlayListTail, nullptr);
        // Twice in a row: the second call finds no list.
        view.FreePlayList();
        EXPECT_EQ(view.m_pPlayListHead, nullptr);
        ClearWatch();
    }
}

TEST(VideoViewPlayList, ClearEventPlayFreesTheCopiesAndZeroesTheBlock)
{
    CMainDlgMedia main;
    CVideoViewDlg view(&main);

    // A count of 0 only zeroes the block: the index becomes 0, not -1.
    view.m_bEventPlay = 1;
    view.m_nEventKind = 2;
    view.m_nEventIndex = -1;
    EXPECT_EQ(view.ClearEventPlay(), 0);
    EXPECT_EQ(view.m_bEventPlay, 0);
    EXPECT_EQ(view.m_nEventKind, 0u);
    EXPECT_EQ(view.m_nEventIndex, 0);
    EXPECT_EQ(view.m_nEventCount, 0u);

    ClearWatch();
    for (int i = 0; i < 3; ++i)
    {
        view.m_pEventItems[i] = new EventListItem{0x1u, 4, i, 0, 0, 100u + i, 200u + i};
        Watch(view.m_pEventItems[i]);
    }
    view.m_nEventCount = 3;
    view.m_bEventPlay = 1;
    view.m_nEventIndex = 1;
    view.ClearEventPlay();
    EXPECT_FREED(3);
    EXPECT_EQ(view.m_pEventItems[0], nullptr);
    EXPECT_EQ(view.m_pEventItems[2], nullptr);
    EXPECT_EQ(view.m_nEventCount, 0u);
    EXPECT_EQ(view.m_bEventPlay, 0);
    // Twice in a row is harmless.
    EXPECT_EQ(view.ClearEventPlay(), 0);
    ClearWatch();

    // A count beyond the table frees what the table holds and reads nothing past it.
    view.m_pEventItems[MAX_EVENT_ITEMS - 1] = new EventListItem{};
    Watch(view.m_pEventItems[MAX_EVENT_ITEMS - 1]);
    view.m_nEventCount = MAX_EVENT_ITEMS + 50;
    view.ClearEventPlay();
    EXPECT_FREED(1);
    EXPECT_EQ(view.m_nEventCount, 0u);
    ClearWatch();
}

TEST(VideoViewPlayList, DestroyWindowFreesListAndEvents)
{
    CMainDlgMedia main;
    auto* video = new CVideoViewDlg(&main);
    ASSERT_TRUE(video->CreateIndirectFromText("DIALOG 104\nSTYLE WS_POPUP\nSIZE 200 150\n", nullptr));
    ClearWatch();
    auto chain = MakeChain(3);
    video->m_pPlayListHead = chain[1];
    video->m_pPlayListTail = chain[2];
    video->m_pEventItems[0] = new EventListItem{};
    Watch(video->m_pEventItems[0]);
    video->m_nEventCount = 1;
    video->DestroyWindow();
    EXPECT_FREED(4);
    EXPECT_EQ(video->m_pPlayListHead, nullptr);
    EXPECT_EQ(video->m_nEventCount, 0u);
    ClearWatch();
    delete video;
}

// ---- single view, split commands, pointer
// -------------------------------------------------------------------

namespace
{
// Records what the window asks of its owner.
struct FakeCommands : CVideoViewCommands
{
    CVideoViewDlg* view = nullptr;
    std::vector<UINT> modes;
    std::vector<UINT> singles;
    int splitActive = -2;
    int channelActive = -2;
    int ptzSends = 0;
    std::vector<WORD> liveReqs;
    int playCode = -1;
    void SetDivisionMode(UINT nMode) override { modes.push_back(nMode); }
    void ShowSingleChannel(UINT nChannel, BYTE) override
    {
        singles.push_back(nChannel);
        view->SetSingleChannelLayout(nChannel);
    }
    void SetSplitButtons(int n) override { splitActive = n; }
    void SetChannelButtons(int n) override { channelActive = n; }
    void SendPtzChannelReq() override { ++ptzSends; }
    void SendLiveReq(WORD w) override { liveReqs.push_back(w); }
    int GetLocalPlayCode() override { return playCode; }
};

class VideoViewCommandTest : public VideoViewTest
{
protected:
    void SetUp() override
    {
        VideoViewTest::SetUp();
        commands.view = &view;
        view.m_pCommands = &commands;
        main.m_pConnection = &conn;
    }
    void TearDown() override
    {
        conn.m_pPtzDlg = nullptr;
        main.m_pConnection = nullptr;
    }
    void OpenPtzPanel() { conn.m_pPtzDlg = reinterpret_cast<CPtzDirectionDlg*>(&panelStandIn); }
    CPoint CentreOf(UINT mode, UINT slot)
    {
        const RECT& rc = view.m_rcCell[mode][slot];
        return CPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    }

    FakeCommands commands;
    CDvrConnection conn{nullptr};
    int panelStandIn = 0;
};
} // namespace

TEST_F(VideoViewCommandTest, SingleChannelLayout)
{
    // A channel that does not stream changes nothing.
    view.SetDivisionPage(14, 0);
    view.SetLiveMask(0x0001);
    EXPECT_FALSE(view.SetSingleChannelLayout(3));
    UINT mode = 0;
    WORD slots = 0;
    view.GetDivision(&mode, &slots);
    EXPECT_EQ(mode, 14u);
    EXPECT_EQ(commands.channelActive, -2);

    // Channel 3 sits in slot 6: mode 0 on page 6, only slot 6, cells blank until its next picture.
    UINT table[16];
    for (int i = 0; i < 16; ++i)
        table[i] = (UINT)i;
    table[3] = 6;
    table[6] = 3;
    view.SetSlotChannels(table);
    view.SetLiveMask(0x0048);
    view.SetHoldPage(0);
    EXPECT_TRUE(view.SetSingleChannelLayout(3));
    view.GetDivision(&mode, &slots);
    EXPECT_EQ(mode, 0u);
    EXPECT_EQ(view.GetPage(), 6u);
    EXPECT_EQ(slots, 1u << 6);
    EXPECT_EQ(view.m_wViewMask, 0);
    EXPECT_EQ(view.m_bHoldPage, 1);
    EXPECT_EQ(commands.channelActive, 3);
    EXPECT_EQ(commands.splitActive, 0);
    EXPECT_EQ(commands.ptzSends, 0); // no PTZ panel

    // A paused local player keeps the pictures; with live view and a PTZ panel the PTZ channel follows.
    view.SetLiveMask(0x0048);
    commands.playCode = 4;
    conn.m_bLiveOn = 1;
    OpenPtzPanel();
    conn.m_nPtzChannel = 0;
    EXPECT_TRUE(view.SetSingleChannelLayout(6));
    EXPECT_EQ(view.m_wViewMask, 0x0048);
    EXPECT_EQ(conn.m_nPtzChannel, 6);
    EXPECT_EQ(commands.ptzSends, 1);
}

TEST_F(VideoViewCommandTest, PageChangeMovesThePtzChannelToTheFirstChannelWithoutVideoLoss)
{
    view.SetLiveMask(0xFFFF);
    conn.m_bLiveOn = 1;
    conn.m_nPtzChannel = 9;
    // Without a PTZ panel nothing is sent.
    view.SetDivisionPage(1, 1);
    EXPECT_EQ(commands.ptzSends, 0);
    OpenPtzPanel();
    conn.m_wVideoLossMask = 0x0030; // channels 4 and 5 lost
    view.SetDivisionPage(1, 1);     // slots 4..7
    EXPECT_EQ(conn.m_nPtzChannel, 6);
    EXPECT_EQ(commands.ptzSends, 1);
    // Every channel of the page lost: nothing is sent.
    conn.m_wVideoLossMask = 0x00F0;
    view.SetDivisionPage(1, 1);
    EXPECT_EQ(commands.ptzSends, 1);
    EXPECT_EQ(conn.m_nPtzChannel, 6);
}

TEST_F(VideoViewCommandTest, SplitCommandsThroughTheMessageMap)
{
    auto* video = new CVideoViewDlg(&main);
    ASSERT_TRUE(video->CreateIndirectFromText("DIALOG 104\nSTYLE WS_POPUP\nSIZE 200 150\n", nullptr));
    video->m_pCommands = &commands;
    for (UINT id = 400; id <= 410; ++id)
        ::SendMessage(video->GetSafeHwnd(), WM_SPLIT_COMMAND, id, 0);
    ::SendMessage(video->GetSafeHwnd(), WM_SPLIT_COMMAND, 999, 0);
    EXPECT_EQ(commands.modes, (std::vector<UINT>{0, 1, 2, 3, 5, 6, 7, 13, 14}));
    // 409, 410 and unknown ids leave full screen or toggle the zoom: neither applies outside full screen.
    EXPECT_EQ(video->IsFullScreen(), 0);
    video->DestroyWindow();
    delete video;
}

TEST_F(VideoViewCommandTest, DragSwapsChannelsAndAClickSetsThePtzChannel)
{
    view.SetLiveMask(0x00FF);
    view.SetDivisionPage(14, 0);
    const UINT mode = 14;

    // Drag slot 0 onto slot 5.
    view.OnLButtonDown(0, CentreOf(mode, 0));
    EXPECT_EQ(view.m_nDragSlot, 0);
    EXPECT_EQ(view.m_bDragging, 1);
    view.OnMouseMove(0, CentreOf(mode, 5));
    view.OnLButtonUp(0, CentreOf(mode, 5));
    EXPECT_EQ(view.m_bDragging, 0);
    EXPECT_EQ(view.GetSlotChannel(0), 5u);
    EXPECT_EQ(view.GetSlotChannel(5), 0u);

    // A drop on a cell whose channel does not stream (slot 9) swaps nothing.
    view.OnLButtonDown(0, CentreOf(mode, 1));
    view.OnLButtonUp(0, CentreOf(mode, 9));
    EXPECT_EQ(view.GetSlotChannel(1), 1u);
    EXPECT_EQ(view.GetSlotChannel(9), 9u);

    // A press on a cell whose channel does not stream picks nothing.
    view.OnLButtonDown(0, CentreOf(mode, 12));
    EXPECT_EQ(view.m_nDragSlot, -1);
    EXPECT_EQ(view.m_bDragging, 0);

    // A move of 2 pixels is not a move, 3 pixels is.
    CPoint p = CentreOf(mode, 2);
    view.OnLButtonDown(0, p);
    view.OnMouseMove(0, CPoint(p.x + 2, p.y - 2));
    EXPECT_EQ(view.m_bDragMoved, 0);
    view.OnMouseMove(0, CPoint(p.x, p.y + 3));
    EXPECT_EQ(view.m_bDragMoved, 1);
    view.OnLButtonUp(0, p);

    // A click with live view and a PTZ panel open makes the cell's channel the PTZ channel.
    conn.m_bLiveOn = 1;
    OpenPtzPanel();
    conn.m_nPtzChannel = 0;
    conn.m_nPtzAck = 2;
    view.OnLButtonDown(0, CentreOf(mode, 3));
    view.OnLButtonUp(0, CentreOf(mode, 3));
    EXPECT_EQ(conn.m_nPtzChannel, 3);
    EXPECT_EQ(conn.m_nPtzAck, 0);
    EXPECT_EQ(commands.ptzSends, 1);
    EXPECT_EQ(view.GetSlotChannel(3), 3u);

    // No pick-up in a single view.
    view.SetDivisionPage(0, 0);
    view.OnLButtonDown(0, CentreOf(0, 0));
    EXPECT_EQ(view.m_nDragSlot, -1);
}

TEST_F(VideoViewCommandTest, DoubleClickShowsOneChannelAndReturns)
{
    view.SetLiveMask(0xFFFF);
    view.SetDivisionPage(1, 1); // slots 4..7
    conn.m_bLiveOn = 1;
    view.OnLButtonDown(0, CentreOf(1, 5));
    view.OnLButtonUp(0, CentreOf(1, 5));
    view.OnLButtonDblClk(0, CentreOf(1, 5));
    EXPECT_EQ(commands.singles, (std::vector<UINT>{5}));
    EXPECT_EQ(view.m_bSingleView, 1);
    EXPECT_EQ(view.m_nSavedDivision, 1u);
    EXPECT_EQ(view.m_nSavedPage, 1u);
    UINT mode = 99;
    view.GetDivision(&mode, nullptr);
    EXPECT_EQ(mode, 0u);
    ASSERT_FALSE(commands.liveReqs.empty());
    EXPECT_EQ(commands.liveReqs.back(), 1u << 5);

    // The second double click returns to the split and page it came from.
    view.OnLButtonDown(0, CentreOf(0, 5));
    view.OnLButtonDblClk(0, CentreOf(0, 5));
    view.GetDivision(&mode, nullptr);
    EXPECT_EQ(mode, 1u);
    EXPECT_EQ(view.GetPage(), 1u);
    EXPECT_EQ(view.m_bSingleView, 0);
    EXPECT_EQ(commands.splitActive, 1);
    EXPECT_EQ(commands.channelActive, -1);
    EXPECT_EQ(commands.liveReqs.back(), 0x00F0);

    // Mode 0 reached by a channel button: a double click does nothing.
    view.SetSingleChannelLayout(2);
    const size_t nSingles = commands.singles.size();
    view.OnLButtonDown(0, CentreOf(0, 2));
    view.OnLButtonDblClk(0, CentreOf(0, 2));
    EXPECT_EQ(commands.singles.size(), nSingles);
    view.GetDivision(&mode, nullptr);
    EXPECT_EQ(mode, 0u);
}

TEST_F(VideoViewCommandTest, KeysNeverCloseTheWindow)
{
    MSG msg{};
    msg.message = WM_SYSKEYDOWN;
    msg.wParam = VK_F4;
    EXPECT_TRUE(view.PreTranslateMessage(&msg));
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_ESCAPE;
    EXPECT_FALSE(view.PreTranslateMessage(&msg));
    msg.wParam = VK_RETURN;
    EXPECT_FALSE(view.PreTranslateMessage(&msg));
}

TEST(VideoViewZoom, SourceRectangleOfTheZoomFrame)
{
    struct Case
    {
        RECT view, frame;
        int x, y, cx, cy;
    } cases[] = {
        // A 218 x 218 view (200 x 200 inside), a 50 x 50 frame at (59, 59) inside: a quarter of the picture.
        {{0, 0, 218, 218}, {59, 59, 109, 109}, 200, 150, 200, 150},
        // A frame past the right and bottom edges moves back inside.
        {{0, 0, 218, 218}, {189, 189, 239, 239}, 600, 450, 200, 150},
        // A frame left of and above the inside starts at 0.
        {{0, 0, 218, 218}, {0, 0, 50, 50}, 0, 0, 200, 150},
        // A frame larger than the view covers the whole picture from 0.
        {{0, 0, 218, 218}, {-50, -50, 400, 400}, 0, 0, 800, 600},
    };
    for (const Case& c : cases)
    {
        int x = -1, y = -1, cx = -1, cy = -1;
        CVideoViewDlg::ZoomSourceRect(c.view, c.frame, 800, 600, &x, &y, &cx, &cy);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(cx, c.cx);
        EXPECT_EQ(cy, c.cy);
    }
    // A view without an inside leaves the outputs unchanged.
    int x = 7, y = 7, cx = 7, cy = 7;
    CVideoViewDlg::ZoomSourceRect(RECT{0, 0, 18, 18}, RECT{0, 0, 5, 5}, 800, 600, &x, &y, &cx, &cy);
    EXPECT_EQ(x + y + cx + cy, 28);
}

// ---- channel titles
// ---------------------------------------------------------------------------------------------

TEST_F(VideoViewTest, ChannelTitleIsCutToTheCellWidth)
{
    view.SetOsdFont(13, 700, "Arial");
    auto shown = [&](const char* title, int cell)
    {
        char buf[OSD_LINE_SIZE] = {};
        strncpy(buf, title, sizeof buf - 1);
        view.SetChannelTitle(1, cell, buf, 1);
        return std::string(buf);
    };
    // A title that fits stays as it is.
    EXPECT_EQ(shown("Gate", 400), "Gate");
    // A longer one loses its end and gets "..."; what is left fits in cell width - 95.
    std::string cut = shown("Loading bay north entrance camera", 200);
    ASSERT_GE(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    EXPECT_EQ(
        cut.compare(0, cut.size() - 3, std::string("Loading bay north entrance camera"), 0, cut.size() - 3),
        0);
    EXPECT_LT(cut.size(), 30u);
    // A cell narrower than 95 pixels leaves only "...".
    EXPECT_EQ(shown("Gate", 90), "...");
    // Multi-byte characters are cut whole (each "é" is two bytes).
    std::string accents =
        shown("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
              "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
              160);
    ASSERT_GE(accents.size(), 3u);
    EXPECT_EQ((accents.size() - 3) % 2, 0u);
    // A full 259-byte title cut by one character still leaves room for "..." in the buffer.
    std::string full(259, 'W');
    std::string fullCut = shown(full.c_str(), 100000);
    EXPECT_LE(fullCut.size(), 259u);
    EXPECT_EQ(view.m_szTitle[1], fullCut);

    // With a camera name of the user's own, "CH<n> " goes before the title.
    main.m_strCameraName[1] = "Gate";
    char buf[OSD_LINE_SIZE] = "Gate";
    view.SetChannelTitle(1, 400, buf, 0);
    EXPECT_STREQ(buf, "CH2 Gate");
}

// ---- full screen
// -------------------------------------------------------------------------------------------------

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace
{
struct FullScreenCommands : FakeCommands
{
    int splitBarShows = 0;
    int zoomButton = -1;
    CWnd* CreateSplitBar(CVideoViewDlg*, const RECT&) override
    {
        auto* bar = new CDialog();
        bar->CreateIndirectFromText("DIALOG 107\nSTYLE WS_POPUP\nSIZE 399 44\n", nullptr);
        bar->MoveWindow(0, 0, 399, 44, FALSE);
        Watch(bar);
        return bar;
    }
    void CreateZoomWindows(CVideoViewDlg*, const RECT&, CWnd** ppView, CWnd** ppFrame) override
    {
        auto* view = new CDialog();
        view->CreateIndirectFromText("DIALOG 10047\nSTYLE WS_POPUP\nSIZE 218 218\n", nullptr);
        auto* frame = new CDialog();
        frame->CreateIndirectFromText("DIALOG 10046\nSTYLE WS_POPUP\nSIZE 50 50\n", nullptr);
        Watch(view);
        Watch(frame);
        *ppView = view;
        *ppFrame = frame;
    }
    void ShowSplitBar(int nShow) override { splitBarShows += nShow; }
    void EnableZoomButton(BOOL b) override { zoomButton = b; }
};

// A video window of 400 x 300 with these commands, all 16 channels streaming, in the 16-split; monitor 1 is
// 1024 x 768. Null when the window cannot be made.
CVideoViewDlg* NewVideoWindow(CMainDlgMedia& main, FullScreenCommands& commands)
{
    auto* video = new CVideoViewDlg(&main);
    commands.view = video;
    if (!video->CreateIndirectFromText("DIALOG 104\nSTYLE WS_POPUP\nSIZE 400 300\n", nullptr))
    {
        delete video;
        return nullptr;
    }
    video->m_pCommands = &commands;
    video->SetLayout(0, 0, 400, 300, 1, RGB(150, 150, 150));
    MONITORINFOEXA monitors[4]{};
    monitors[1].rcMonitor = RECT{0, 0, 1024, 768};
    video->SetMonitorRects(monitors);
    video->SetLiveMask(0xFFFF);
    video->SetDivision(14);
    return video;
}
} // namespace

TEST(VideoViewFullScreen, EnterZoomSplitBarAndLeave)
{
    CMainDlgMedia main;
    FullScreenCommands commands;
    CVideoViewDlg* video = NewVideoWindow(main, commands);
    ASSERT_NE(video, nullptr);
    ClearWatch();

    video->EnterFullScreen(1);
    EXPECT_EQ(video->IsFullScreen(), 1);
    EXPECT_EQ(video->m_rcCell[14][15].right, 1024 - 2);
    EXPECT_EQ(video->m_rcSplitBar.right, 399);
    ASSERT_NE(video->m_pZoomView, nullptr);
    ASSERT_NE(video->m_pZoomFrame, nullptr);
    EXPECT_EQ(commands.zoomButton, FALSE); // the zoom needs one channel alone

    // The pointer over the bar's place at the bottom centre brings the bar back; the bottom-left corner does
    // not.
    video->OnMouseMove(0, CPoint(10, 760));
    video->OnMouseMove(0, CPoint(512, 760));
    EXPECT_TRUE(PumpUntil([&] { return commands.splitBarShows > 0; }));
    EXPECT_EQ(commands.splitBarShows, 1);

    // Zoom only in mode 0 (button 410).
    ::SendMessage(video->GetSafeHwnd(), WM_SPLIT_COMMAND, 410, 0);
    EXPECT_EQ(video->m_bZoomShown[1], 0);
    video->SetSingleChannelLayout(4);
    ::SendMessage(video->GetSafeHwnd(), WM_SPLIT_COMMAND, 410, 0);
    EXPECT_EQ(video->m_bZoomShown[1], 1);
    EXPECT_TRUE(video->IsZoomShown());
    // Another split hides the zoom.
    video->SetDivision(1);
    EXPECT_EQ(video->m_bZoomShown[1], 0);

    // Button 409 leaves full screen: the companions are freed and the window goes back to its place.
    ::SendMessage(video->GetSafeHwnd(), WM_SPLIT_COMMAND, 409, 0);
    EXPECT_EQ(video->IsFullScreen(), 0);
    EXPECT_EQ(video->m_pSplitBar, nullptr);
    EXPECT_EQ(video->m_pZoomView, nullptr);
    EXPECT_FREED(3);
    EXPECT_EQ(video->m_rcCell[14][15].right, 400 - 2);
    ClearWatch();

    video->DestroyWindow();
    delete video;
}

namespace
{
// Zoom windows that count their ends.
struct CountedDialog : CDialog
{
    explicit CountedDialog(std::atomic<int>* pEnds) : m_pEnds(pEnds) {}
    ~CountedDialog() override { ++*m_pEnds; }
    std::atomic<int>* m_pEnds;
};
struct CountedZoomCommands : FullScreenCommands
{
    std::atomic<int> zoomWindowsFreed{0};
    void CreateZoomWindows(CVideoViewDlg*, const RECT&, CWnd** ppView, CWnd** ppFrame) override
    {
        auto* view = new CountedDialog(&zoomWindowsFreed);
        view->CreateIndirectFromText("DIALOG 10047\nSTYLE WS_POPUP\nSIZE 218 218\n", nullptr);
        auto* frame = new CountedDialog(&zoomWindowsFreed);
        frame->CreateIndirectFromText("DIALOG 10046\nSTYLE WS_POPUP\nSIZE 50 50\n", nullptr);
        *ppView = view;
        *ppFrame = frame;
    }
};
} // namespace

// A channel's drawing that saw the zoom shown asks the zoom windows for its rectangle under its slot lock.
// Full screen left meanwhile frees them only after that drawing is done.
TEST(VideoViewFullScreen, LeavingFreesTheZoomWindowsOnlyAfterADrawingThatSawTheZoom)
{
    CMainDlgMedia main;
    CountedZoomCommands commands;
    CVideoViewDlg* video = NewVideoWindow(main, commands);
    ASSERT_NE(video, nullptr);
    video->EnterFullScreen(1);
    video->SetSingleChannelLayout(4);
    ::SendMessage(video->GetSafeHwnd(), WM_SPLIT_COMMAND, 410, 0);
    ASSERT_TRUE(video->IsZoomShown());

    // The drawing of channel 5 goes on once leaving has begun: the zoom is off or a window is gone.
    std::atomic<bool> inside{false}, done{false};
    int nFreedWhileDrawing = -1;
    BOOL bRect = FALSE;
    std::thread drawing(
        [&]
        {
            {
                zr::CsLock slot(&video->m_csSlot[4]);
                if (video->IsZoomShown())
                {
                    inside = true;
                    while (video->m_bZoomShown[1] && commands.zoomWindowsFreed == 0)
                        std::this_thread::yield();
                    int x = 0, y = 0, cx = 0, cy = 0;
                    bRect = video->GetZoomSourceRect(704, 480, &x, &y, &cx, &cy);
                    nFreedWhileDrawing = commands.zoomWindowsFreed;
                }
            }
            done = true;
        });
    while (!inside && !done)
        std::this_thread::yield();
    ASSERT_TRUE(inside.load());
    video->LeaveFullScreen();
    drawing.join();
    EXPECT_EQ(nFreedWhileDrawing, 0) << "a zoom window was freed while a drawing that saw the zoom held its lock";
    EXPECT_TRUE(bRect) << "the drawing that saw the zoom lost its windows";
    EXPECT_EQ(commands.zoomWindowsFreed, 2);
    EXPECT_FALSE(video->IsZoomShown());
    EXPECT_EQ(video->m_pZoomView, nullptr);
    EXPECT_EQ(video->m_pZoomFrame, nullptr);

    video->DestroyWindow();
    delete video;
}

// ---- icons and texts of the skin module
// --------------------------------------------------------------------------

#include <filesystem>

TEST(VideoViewSkin, IconsAndWarningComeFromTheSkinModule)
{
    const char* pszBin = std::getenv("ZR_BIN_DIR");
    ASSERT_NE(pszBin, nullptr) << "ZR_BIN_DIR is not set";
    ASSERT_TRUE(std::filesystem::exists(std::string(pszBin) + "/" + zr::kResourceModuleFile))
        << "no skin module built in " << pszBin;
    zr::SetProgramFolderForTesting(pszBin);
    HMODULE hSkin = LoadLibrary("MrecRes.dll");
    ASSERT_NE(hSkin, nullptr);
    // The current resource module is the program's own: the window still finds the skin's.
    CMainDlgMedia main;
    {
        CVideoViewDlg view(&main);
        for (CBitmap* pBitmaps :
             {view.m_bmpSpeed, view.m_bmpAudio, view.m_bmpPtz, view.m_bmpStep, view.m_bmpWatermark})
        {
            BITMAP bm{};
            ASSERT_NE((HBITMAP)pBitmaps[1], nullptr);
            pBitmaps[1].GetBitmap(&bm);
            EXPECT_EQ(bm.bmWidth, 16);
            EXPECT_EQ(bm.bmHeight, 16);
        }
        EXPECT_FALSE(view.m_strWatermarkWarning.IsEmpty());
    }
    FreeLibrary(hSkin);
    zr::SetProgramFolderForTesting(nullptr);
}

// The main window's skin module, loaded from its path as a test does (not under its name), gives every icon,
// and no load of the window's comes back empty.
TEST(VideoViewSkin, IconsComeFromTheMainWindowsModuleWithNoLoadThatFails)
{
    const char* pszBin = std::getenv("ZR_BIN_DIR");
    ASSERT_NE(pszBin, nullptr) << "ZR_BIN_DIR is not set";
    ASSERT_TRUE(std::filesystem::exists(std::string(pszBin) + "/" + zr::kResourceModuleFile))
        << "no skin module built in " << pszBin;
    CMainDlgMedia main;
    main.m_hResDll =
        zr::LoadResourceModuleFromPath((std::string(pszBin) + "/" + zr::kResourceModuleFile).c_str());
    ASSERT_NE(main.m_hResDll, nullptr);
    std::vector<UINT> failed;
    zr::SetBitmapLoadHookForTesting(
        [&](const zr::BitmapLoad& load)
        {
            if (!load.bLoaded)
                failed.push_back(load.nId);
        });
    {
        CVideoViewDlg view(&main);
        for (CBitmap* pBitmaps :
             {view.m_bmpSpeed, view.m_bmpAudio, view.m_bmpPtz, view.m_bmpStep, view.m_bmpWatermark})
            EXPECT_NE((HBITMAP)pBitmaps[0], nullptr);
    }
    zr::SetBitmapLoadHookForTesting(nullptr);
    EXPECT_TRUE(failed.empty()) << "first failed: bitmap " << (failed.empty() ? 0 : failed[0]);
    FreeLibrary(main.m_hResDll);
}
