// Image lists: the mask made from the mask colour and the three ways to draw; the drag image that follows
// the pointer in its own window.
#include "afximagelist.h"
#include "gdi_testutil.h"

#include <gtest/gtest.h>

namespace
{
// A 4 x 2 bitmap: blue, black, green, black / white, black, black, red.
void PaintSample(Canvas& c)
{
    const COLORREF px[2][4] = {{RGB(0, 0, 255), RGB(0, 0, 0), RGB(0, 255, 0), RGB(0, 0, 0)},
                               {RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 0, 0)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            SetPixel(c.dc, x, y, px[y][x]);
}
} // namespace

TEST(ImageList, TheMaskColourIsTransparentThroughTheMaskAndBlackInTheImage)
{
    Canvas sample(4, 2);
    PaintSample(sample);
    SelectObject(sample.dc, sample.oldBmp); // the bitmap is read, not drawn on
    CBitmap bitmap;
    // Attach hands the handle over without copying the bitmap; without the Detach below both the
    // CBitmap and the Canvas would delete it.
    bitmap.Attach(sample.bmp);
    CImageList list;
    ASSERT_TRUE(list.Create(4, 2, ILC_COLOR32 | ILC_MASK, 0, 1));
    EXPECT_FALSE(list.Create(4, 2, ILC_COLOR32, 0, 1)) << "one list per object";
    EXPECT_EQ(list.Add(&bitmap, RGB(0, 0, 0)), 0);
    bitmap.Detach();
    // The Canvas destructor selects oldBmp and then deletes bmp, so its state is put back for
    // that.
    sample.oldBmp = SelectObject(sample.dc, sample.bmp);
    EXPECT_EQ(list.GetImageCount(), 1);

    Canvas target(6, 4, RGB(200, 100, 50));
    CDC* pDC = CDC::FromHandle(target.dc);
    // Sample pixel (x, y) lands at (x + 1, y + 1): the red one at (3, 1) goes to (4, 2), the black
    // one at (1, 0) to (2, 1).
    ASSERT_TRUE(list.Draw(pDC, 0, POINT{1, 1}, ILD_NORMAL));
    EXPECT_EQ(target.At(1, 1), RGB(0, 0, 255));
    EXPECT_EQ(target.At(2, 1), RGB(200, 100, 50)) << "the mask colour lets the target show";
    EXPECT_EQ(target.At(4, 2), RGB(255, 0, 0));
    EXPECT_EQ(target.At(0, 0), RGB(200, 100, 50)) << "nothing outside the image";
    ASSERT_TRUE(list.Draw(pDC, 0, POINT{1, 1}, ILD_IMAGE));
    EXPECT_EQ(target.At(2, 1), RGB(0, 0, 0));
    // The mask is white where the image is transparent and black where it is opaque.
    ASSERT_TRUE(list.Draw(pDC, 0, POINT{1, 1}, ILD_MASK));
    EXPECT_EQ(target.At(2, 1), RGB(255, 255, 255));
    EXPECT_EQ(target.At(1, 1), RGB(0, 0, 0));
    // The list holds one image, so index 1 is out of range.
    EXPECT_FALSE(list.Draw(pDC, 1, POINT{0, 0}, ILD_NORMAL));
    EXPECT_TRUE(list.Remove(0));
    EXPECT_EQ(list.GetImageCount(), 0);
}

TEST(ImageList, TheDragImageFollowsThePointerUntilTheDragEnds)
{
    Canvas sample(40, 30, RGB(0, 128, 255));
    SelectObject(sample.dc, sample.oldBmp);
    CBitmap bitmap;
    bitmap.Attach(sample.bmp);
    CImageList list;
    ASSERT_TRUE(list.Create(40, 30, ILC_COLOR32 | ILC_MASK, 0, 1));
    ASSERT_EQ(list.Add(&bitmap, RGB(0, 0, 0)), 0);
    bitmap.Detach();
    sample.oldBmp = SelectObject(sample.dc, sample.bmp);

    RECT rc{};
    EXPECT_FALSE(zr::GetDragImageRectForTesting(&rc));
    // (10, 5) is the point of the image held under the pointer: with the pointer at (300, 200) the
    // image's corner is at (290, 195), and after the move to (350, 260) at (340, 255).
    ASSERT_TRUE(list.BeginDrag(0, CPoint(10, 5)));
    ASSERT_TRUE(CImageList::DragEnter(nullptr, CPoint(300, 200)));
    ASSERT_TRUE(zr::GetDragImageRectForTesting(&rc));
    EXPECT_EQ(rc.left, 290);
    EXPECT_EQ(rc.top, 195);
    EXPECT_EQ(rc.right - rc.left, 40);
    EXPECT_EQ(rc.bottom - rc.top, 30);
    ASSERT_TRUE(CImageList::DragMove(CPoint(350, 260)));
    ASSERT_TRUE(zr::GetDragImageRectForTesting(&rc));
    EXPECT_EQ(rc.left, 340);
    EXPECT_EQ(rc.top, 255);
    // Leaving takes the image off the screen; EndDrag then ends the drag itself, after which
    // DragMove fails.
    ASSERT_TRUE(CImageList::DragLeave(nullptr));
    EXPECT_FALSE(zr::GetDragImageRectForTesting(&rc));
    CImageList::EndDrag();
    EXPECT_FALSE(CImageList::DragMove(CPoint(1, 1)));
}
