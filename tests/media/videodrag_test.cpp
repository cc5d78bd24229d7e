// Dragging a cell onto another in the video window: the drag image of the picked cell follows the pointer
// and goes with the drop, which swaps the two channels.
#include "test_support.h"
#include "afximagelist.h"
#include "videoviewdlg.h"

#include <gtest/gtest.h>

namespace
{
class VideoDragTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        video = new CVideoViewDlg(&main);
        ASSERT_TRUE(video->CreateIndirectFromText("DIALOG 104\nSTYLE WS_POPUP | WS_VISIBLE\nSIZE 640 480\nPOS 20 10\n",
                                                  nullptr));
        video->SetLayout(20, 10, 660, 490, 1, RGB(150, 150, 150));
        video->SetLiveMask(0xFFFF);
        video->SetDivision(1); // 2 x 2 cells of about 320 x 240
    }
    void TearDown() override
    {
        video->DestroyWindow();
        delete video;
    }
    POINT Screen(int x, int y)
    {
        POINT pt{x, y};
        video->ClientToScreen(&pt);
        return pt;
    }

    CMainDlgMedia main;
    CVideoViewDlg* video = nullptr;
};
} // namespace

TEST_F(VideoDragTest, ThePickedCellsImageFollowsThePointerAndTheDropSwapsTheChannels)
{
    const RECT cell = video->m_rcCell[1][0];
    video->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    ASSERT_EQ(video->m_bDragging, 1);
    RECT rc{};
    ASSERT_TRUE(zr::GetDragImageRectForTesting(&rc));
    // The cell less a pixel on every side, where the cell lies on the screen.
    const POINT corner = Screen(cell.left + 1, cell.top + 1);
    EXPECT_EQ(rc.left, corner.x);
    EXPECT_EQ(rc.top, corner.y);
    EXPECT_EQ(rc.right - rc.left, cell.right - cell.left - 2);
    EXPECT_EQ(rc.bottom - rc.top, cell.bottom - cell.top - 2);

    video->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(420, 340));
    ASSERT_TRUE(zr::GetDragImageRectForTesting(&rc));
    EXPECT_EQ(rc.left, corner.x + 320);
    EXPECT_EQ(rc.top, corner.y + 240);

    // Dropped on the bottom-right cell: slots 0 and 3 trade channels; the image is gone.
    video->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(420, 340));
    EXPECT_EQ(video->m_bDragging, 0);
    EXPECT_FALSE(zr::GetDragImageRectForTesting(&rc));
    EXPECT_EQ(video->GetSlotChannel(0), 3u);
    EXPECT_EQ(video->GetSlotChannel(3), 0u);
}

TEST_F(VideoDragTest, ALostCaptureEndsTheDragAndItsImage)
{
    video->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    RECT rc{};
    ASSERT_TRUE(zr::GetDragImageRectForTesting(&rc));
    video->SendMessage(WM_CAPTURECHANGED, 0, 0);
    EXPECT_EQ(video->m_bDragging, 0);
    EXPECT_FALSE(zr::GetDragImageRectForTesting(&rc));
    // A single view has nothing to drag.
    video->SetDivision(0);
    video->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    EXPECT_EQ(video->m_bDragging, 0);
    EXPECT_FALSE(zr::GetDragImageRectForTesting(&rc));
}
