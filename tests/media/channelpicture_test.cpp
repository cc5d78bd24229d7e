// A channel's still for the motion grid: which channels may be copied, the rows left out in both drawing
// modes, and pictures too small to give anything.
#include "GridView.h"
#include "mediahost.h"
#include "videoviewdlg.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
class PictureMain : public CMainDlgMedia
{
public:
    LinkViewState link;
    LinkViewState GetLinkViewState() override { return link; }
};

class ChannelPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.SetLayout(0, 0, 800, 600, 1, RGB(150, 150, 150));
        main.m_pVideoWnd = &view;
        view.m_nViewMode = VIEW_LIVE;
        view.SetLiveMask(0xFFFF);
        view.SetDivision(14);
    }
    void TearDown() override { main.m_pVideoWnd = nullptr; }

    // A stored picture of w x h whose every byte of row r holds r (RGB: bottom-up rows).
    void StoreRgb(UINT ch, UINT w, UINT h)
    {
        view.SetDrawMode(0);
        ASSERT_TRUE(view.AllocFrameBuffer(ch, w, h, 0));
        for (UINT r = 0; r < h; ++r)
            memset(view.GetFrameBuffer(ch) + size_t(r) * w * 3, int(r & 0xFF), size_t(w) * 3);
        view.m_nPicWidth[ch] = w;
        view.m_nPicHeight[ch] = h;
    }

    PictureMain main;
    CVideoViewDlg view{&main};
    CMotionGridView grid;
};
} // namespace

TEST_F(ChannelPictureTest, RgbStillLeavesOutTheTopEightRows)
{
    StoreRgb(3, 360, 240);
    main.GrabChannelPicture(&grid, 3);
    ASSERT_EQ(grid.m_bPicture, 1);
    EXPECT_EQ(grid.m_nWidth, 360);
    EXPECT_EQ(grid.m_nHeight, 232);
    EXPECT_FALSE(grid.m_bCrop32);
    // Bottom-up: the first rows are the picture's bottom; the stored rows 232..239 (the top) are left out.
    EXPECT_EQ(grid.m_pPicture[0], 0);
    EXPECT_EQ(grid.m_pPicture[size_t(231) * 360 * 3], 231);
}

TEST_F(ChannelPictureTest, YuvStillIsConvertedAndTurnedBottomUp)
{
    const UINT w = 360 + 32, h = 240; // the stored pitch
    view.SetDrawMode(1);
    ASSERT_TRUE(view.AllocFrameBuffer(5, w, h, 1));
    BYTE* p = view.GetFrameBuffer(5);
    // Luma dark in rows 0..7, bright below; chroma neutral.
    for (UINT r = 0; r < h; ++r)
        memset(p + size_t(r) * w, r < 8 ? 16 : 235, w);
    memset(p + size_t(w) * h, 128, size_t(w) * h / 2);
    view.m_nPicWidth[5] = w;
    view.m_nPicHeight[5] = h;
    main.GrabChannelPicture(&grid, 5);
    ASSERT_EQ(grid.m_bPicture, 1);
    EXPECT_EQ(grid.m_nWidth, int(w));
    EXPECT_EQ(grid.m_nHeight, 232);
    EXPECT_TRUE(grid.m_bCrop32);
    // Every row the grid got is a bright one: the dark top rows were left out.
    EXPECT_GT(grid.m_pPicture[0], 200);
    EXPECT_GT(grid.m_pPicture[size_t(231) * w * 3], 200);
}

TEST_F(ChannelPictureTest, OnlyAShownStreamedChannelWithAPictureOfMoreThanEightRowsIsCopied)
{
    // Not on the page (4-split page 0 shows 0..3).
    StoreRgb(9, 64, 48);
    view.SetDivision(1);
    main.GrabChannelPicture(&grid, 9);
    EXPECT_EQ(grid.m_bPicture, 0);
    // Not streamed.
    StoreRgb(2, 64, 48);
    view.SetLiveMask(0x0001);
    main.GrabChannelPicture(&grid, 2);
    EXPECT_EQ(grid.m_bPicture, 0);
    // Idle view.
    view.SetLiveMask(0xFFFF);
    view.m_nViewMode = VIEW_IDLE;
    main.GrabChannelPicture(&grid, 2);
    EXPECT_EQ(grid.m_bPicture, 0);
    // Eight rows or fewer give nothing.
    view.m_nViewMode = VIEW_LIVE;
    StoreRgb(1, 64, 8);
    main.GrabChannelPicture(&grid, 1);
    EXPECT_EQ(grid.m_bPicture, 0);
    // A size that claims more than the buffer holds is not read.
    StoreRgb(0, 64, 48);
    view.m_nPicHeight[0] = 4800;
    main.GrabChannelPicture(&grid, 0);
    EXPECT_EQ(grid.m_bPicture, 0);
    // Local playback: streamed is enough, the page does not count.
    view.m_nViewMode = VIEW_LOCAL_PLAY;
    main.GrabChannelPicture(&grid, 9);
    EXPECT_EQ(grid.m_bPicture, 1);
}
