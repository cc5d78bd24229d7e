// The video window's layout (cells, pages, slots, masks) and picture buffers, without its window.
#include "videoviewdlg.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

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

    // An 8-channel recorder: mode 2 page 1 holds slots 6 and 7 only.
    view.SetChannelCount(8);
    EXPECT_EQ(view.m_nPageCount[2], 2u);
    EXPECT_EQ(view.m_nPageCount[7], 0u);
    view.SetDivisionPage(2, 1);
    view.GetDivision(&mode, &slots);
    EXPECT_EQ(slots, 0x00C0);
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
