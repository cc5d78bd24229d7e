// Fills, shapes, lines, raster operations of pens, clipping, coordinates and DC state.
#include "afxgdi.h"
#include "gdi_testutil.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Draws through device contexts onto small canvases, then checks single pixels, the box of painted
// pixels, colour counts or a snapshot of the whole canvas. Each test makes its own canvases, so no
// state passes between tests. Within a test, the selected objects, raster mode, clip region and
// origin stay in the DC and shape every later call. That is why pens and brushes are selected out
// again before they are deleted.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// Reads row by row, so pixel (x, y) is element y * w + x, and comparing two vectors compares every
// pixel of the canvas.
std::vector<COLORREF> Snapshot(const Canvas& c)
{
    std::vector<COLORREF> v;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            v.push_back(c.At(x, y));
    return v;
}
} // namespace

TEST(GdiShapes, FillSolidRectFillsTheRectangleAndSetsTheBackgroundColour)
{
    Canvas c(10, 10);
    CDC dc;
    dc.Attach(c.dc);
    dc.FillSolidRect(CRect(2, 3, 5, 7), kRed);
    EXPECT_EQ(c.Ink(), QRect(2, 3, 3, 4));
    // 3 columns (2 to 4) by 4 rows (3 to 6).
    EXPECT_EQ(c.CountOf(kRed), 12);
    // The fill colour stays behind as the DC's background colour, which affects later text and
    // other opaque drawing.
    EXPECT_EQ(dc.GetBkColor(), kRed);
    dc.FillSolidRect(8, 8, -2, -2, kBlue); // negative extents reach back from the corner
    EXPECT_EQ(c.At(6, 6), kBlue);
    EXPECT_EQ(c.At(7, 7), kBlue);
    EXPECT_EQ(c.At(8, 8), kWhite);
    // Attach gave the wrapper ownership of the canvas's DC. Without Detach, the CDC destructor
    // would delete a DC that the canvas still holds.
    dc.Detach();
}

TEST(GdiShapes, RectangleOutlinesWithThePenAndFillsWithTheBrush)
{
    Canvas c(12, 12);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH brush = CreateSolidBrush(kBlue);
    HGDIOBJ oldPen = SelectObject(c.dc, pen);
    HGDIOBJ oldBrush = SelectObject(c.dc, brush);
    ASSERT_TRUE(Rectangle(c.dc, 2, 2, 8, 6));
    EXPECT_EQ(c.Ink(), QRect(2, 2, 6, 4)); // right and bottom edges excluded
    EXPECT_EQ(c.At(2, 2), kRed);
    EXPECT_EQ(c.At(7, 5), kRed);
    EXPECT_EQ(c.At(3, 3), kBlue);
    EXPECT_EQ(c.At(6, 4), kBlue);

    // A hollow brush leaves the inside; a 3-pixel inside-frame pen stays within the rectangle.
    Canvas d(12, 12);
    HPEN thick = CreatePen(PS_INSIDEFRAME, 3, kRed);
    SelectObject(d.dc, thick);
    SelectObject(d.dc, GetStockObject(NULL_BRUSH));
    ASSERT_TRUE(Rectangle(d.dc, 1, 1, 11, 11));
    EXPECT_EQ(d.Ink(), QRect(1, 1, 10, 10));
    // The frame covers pixels 1 to 3 on each side, so (3,3) is its innermost corner and (4,4) is
    // the first pixel of the untouched inside.
    EXPECT_EQ(d.At(3, 3), kRed);
    EXPECT_EQ(d.At(4, 4), kWhite);
    // Canvas d outlives the DeleteObject calls below, so the thick pen has to leave its DC first.
    SelectObject(d.dc, GetStockObject(BLACK_PEN));

    // Without a pen the filled area is one pixel smaller.
    Canvas e(12, 12);
    SelectObject(e.dc, GetStockObject(NULL_PEN));
    SelectObject(e.dc, brush);
    ASSERT_TRUE(Rectangle(e.dc, 2, 2, 8, 6));
    // Columns 2 to 6 and rows 2 to 4: the fill stops one pixel short of where the outline's right
    // and bottom edges would be.
    EXPECT_EQ(e.Ink(), QRect(2, 2, 5, 3));
    SelectObject(e.dc, GetStockObject(BLACK_PEN));
    SelectObject(e.dc, GetStockObject(WHITE_BRUSH));

    SelectObject(c.dc, oldPen);
    SelectObject(c.dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(thick);
    DeleteObject(brush);
}

TEST(GdiShapes, EllipseFillsTheMiddleAndLeavesTheCorners)
{
    Canvas c(20, 20);
    HPEN pen = CreatePen(PS_INSIDEFRAME, 3, kRed);
    HBRUSH brush = CreateSolidBrush(kBlue);
    HGDIOBJ oldPen = SelectObject(c.dc, pen);
    HGDIOBJ oldBrush = SelectObject(c.dc, brush);
    ASSERT_TRUE(Ellipse(c.dc, 2, 2, 18, 18));
    EXPECT_EQ(c.At(10, 10), kBlue);
    EXPECT_EQ(c.At(2, 2), kWhite);
    EXPECT_EQ(c.At(17, 17), kWhite);
    EXPECT_EQ(c.At(10, 2), kRed);  // top of the ring
    EXPECT_EQ(c.At(2, 10), kRed);  // left of the ring
    EXPECT_EQ(c.At(10, 17), kRed); // bottom of the ring
    // Only containment is required here, as the exact extent of the curve is not fixed by this
    // test.
    EXPECT_TRUE(QRect(2, 2, 16, 16).contains(c.Ink()));
    SelectObject(c.dc, oldPen);
    SelectObject(c.dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(GdiShapes, LineToDrawsUpToButNotIncludingTheEndPoint)
{
    Canvas c(10, 10);
    MoveToEx(c.dc, 1, 4, nullptr);
    ASSERT_TRUE(LineTo(c.dc, 7, 4));
    EXPECT_EQ(c.Ink(), QRect(1, 4, 6, 1));
    EXPECT_EQ(c.At(7, 4), kWhite);
    POINT pos{};
    // MoveToEx hands back the position it replaces, which shows that LineTo moved to (7,4)
    // although it left that pixel unpainted.
    MoveToEx(c.dc, 0, 0, &pos);
    EXPECT_EQ(pos.x, 7);
    EXPECT_EQ(pos.y, 4);
    const POINT pts[] = {{0, 0}, {0, 3}, {3, 3}};
    ASSERT_TRUE(Polyline(c.dc, pts, 3));
    EXPECT_EQ(c.At(0, 2), RGB(0, 0, 0));
    EXPECT_EQ(c.At(2, 3), RGB(0, 0, 0));
    // The corner at (0,3) joins two segments, but the polyline's last point stays unpainted, as
    // with LineTo.
    EXPECT_EQ(c.At(3, 3), kWhite);
}

TEST(GdiShapes, XorAndNotDrawingTwiceRestoresThePixels)
{
    Canvas c(40, 30);
    // A picture to draw over: stripes of colours.
    for (int x = 0; x < 40; x += 4)
    {
        RECT r{x, 0, x + 2, 30};
        // x reaches 36 at most, so x * 6 is at most 216 and both channels stay within a byte.
        HBRUSH b = CreateSolidBrush(RGB(x * 6, 100, 255 - x * 6));
        FillRect(c.dc, &r, b);
        DeleteObject(b);
    }
    const std::vector<COLORREF> before = Snapshot(c);
    struct Draw
    {
        int rop;
        int penWidth;
        void (*draw)(HDC);
    };
    const Draw draws[] = {
        {R2_XORPEN, 2, [](HDC dc) { Rectangle(dc, 3, 3, 30, 20); }},
        {R2_XORPEN, 1,
         [](HDC dc)
         {
             MoveToEx(dc, 10, 0, nullptr);
             LineTo(dc, 10, 29);
         }},
        {R2_XORPEN, 1,
         [](HDC dc)
         {
             MoveToEx(dc, 0, 0, nullptr);
             LineTo(dc, 39, 25);
         }},
        {R2_NOT, 1, [](HDC dc) { Ellipse(dc, 5, 5, 25, 25); }},
        {R2_NOTXORPEN, 3, [](HDC dc) { Rectangle(dc, 0, 0, 40, 30); }},
    };
    // Every entry must leave the canvas as it found it, since the next one is compared with the
    // same snapshot.
    for (const Draw& d : draws)
    {
        HPEN pen = CreatePen(PS_SOLID, d.penWidth, RGB(0, 255, 255));
        HGDIOBJ oldPen = SelectObject(c.dc, pen);
        HGDIOBJ oldBrush = SelectObject(c.dc, GetStockObject(NULL_BRUSH));
        // With R2_XORPEN, white under this pen turns into (255,0,0), and the second pass turns
        // that back into white.
        SetROP2(c.dc, d.rop);
        d.draw(c.dc);
        // Without this check, a draw that painted nothing would pass the restore test below.
        EXPECT_NE(Snapshot(c), before) << "rop " << d.rop;
        d.draw(c.dc);
        EXPECT_EQ(Snapshot(c), before) << "rop " << d.rop;
        SetROP2(c.dc, R2_COPYPEN);
        SelectObject(c.dc, oldPen);
        SelectObject(c.dc, oldBrush);
        DeleteObject(pen);
    }
    RECT focus{2, 2, 20, 12};
    DrawFocusRect(c.dc, &focus);
    EXPECT_NE(Snapshot(c), before);
    DrawFocusRect(c.dc, &focus);
    EXPECT_EQ(Snapshot(c), before);
}

TEST(GdiShapes, ClippingLimitsEveryDrawing)
{
    Canvas c(20, 20);
    HRGN clip = CreateRectRgn(5, 5, 15, 15);
    EXPECT_EQ(SelectClipRgn(c.dc, clip), SIMPLEREGION);
    DeleteObject(clip); // the DC keeps its own copy
    // Cuts a hole of 2 x 2 pixels, (8,8) to (9,9), out of the clip. The bounding box reported next
    // does not show it and stays (5,5)-(15,15).
    EXPECT_EQ(ExcludeClipRect(c.dc, 8, 8, 10, 10), COMPLEXREGION);
    RECT box{};
    EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.bottom, 15);
    RECT all{0, 0, 20, 20};
    FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.Ink(), QRect(5, 5, 10, 10));
    EXPECT_EQ(c.At(8, 8), kWhite);
    EXPECT_EQ(c.At(9, 9), kWhite);
    EXPECT_EQ(c.At(10, 10), RGB(0, 0, 0));
    EXPECT_EQ(c.CountOf(RGB(0, 0, 0)), 100 - 4);
    EXPECT_FALSE(PtVisible(c.dc, 8, 8));
    EXPECT_TRUE(PtVisible(c.dc, 5, 5));

    // Intersecting narrows the current clip and does not replace it: only pixel (5,5) is left, so
    // the red pixel at (12,12) is dropped and the black fill remains.
    IntersectClipRect(c.dc, 0, 0, 6, 6);
    SetPixel(c.dc, 12, 12, kRed);
    EXPECT_EQ(c.At(12, 12), RGB(0, 0, 0));
    // A null region removes the clipping altogether.
    SelectClipRgn(c.dc, nullptr);
    SetPixel(c.dc, 0, 0, kRed);
    EXPECT_EQ(c.At(0, 0), kRed);
}

TEST(GdiShapes, WindowOriginMovesDrawingAsAMemoryDcOverARectangleNeeds)
{
    Canvas c(10, 10);
    POINT old{};
    // Logical (100,50) now falls on device (0,0), so (103,52) lands on (3,2).
    SetWindowOrgEx(c.dc, 100, 50, &old);
    EXPECT_EQ(old.x, 0);
    SetPixel(c.dc, 103, 52, kRed);
    EXPECT_EQ(c.At(3, 2), kRed);
    POINT p{103, 52};
    LPtoDP(c.dc, &p, 1);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 2);
    DPtoLP(c.dc, &p, 1);
    EXPECT_EQ(p.x, 103);
    RECT clip{};
    GetClipBox(c.dc, &clip);
    // The clip box comes back in logical coordinates: device 0 to 10 reads as 100 to 110.
    EXPECT_EQ(clip.left, 100);
    EXPECT_EQ(clip.right, 110);
}

TEST(GdiShapes, SaveAndRestoreDcAndSelectObjectReturnThePreviousState)
{
    Canvas c(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ first = SelectObject(c.dc, pen);
    EXPECT_EQ(first, GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(c.dc, first), pen);
    SetTextColor(c.dc, kRed);
    const int saved = SaveDC(c.dc);
    ASSERT_GT(saved, 0);
    SetTextColor(c.dc, kBlue);
    // Selected after SaveDC, so RestoreDC must bring back the black pen along with the text
    // colour. That also leaves this pen unselected for the DeleteObject below.
    SelectObject(c.dc, pen);
    ASSERT_TRUE(RestoreDC(c.dc, saved));
    EXPECT_EQ(GetTextColor(c.dc), kRed);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_FALSE(RestoreDC(c.dc, saved)); // already restored
    DeleteObject(pen);

    // A bitmap is selected into one DC at a time and cannot be deleted while selected.
    HDC other = CreateCompatibleDC(nullptr);
    // c.bmp is still selected into the canvas's own DC, so a second DC is refused it with a null
    // result.
    EXPECT_EQ(SelectObject(other, c.bmp), nullptr);
    EXPECT_FALSE(DeleteObject(c.bmp));
    DeleteDC(other);
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH))); // stock objects stay
    // Deleting a stock object reports success but does nothing, so the handle still names a brush.
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), DWORD(OBJ_BRUSH));
}

TEST(GdiShapes, MfcWrappersReturnThePreviousObjectAndOwnTheirHandles)
{
    Canvas c(4, 4);
    CDC* dc = CDC::FromHandle(c.dc);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->GetSafeHdc(), c.dc);
    // Asking again for the same handle yields the same wrapper object, not a second one.
    EXPECT_EQ(CDC::FromHandle(c.dc), dc);
    CPen red(PS_SOLID, 1, kRed);
    CPen* old = dc->SelectObject(&red);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->m_hObject, GetStockObject(BLACK_PEN));
    // This also takes the red pen out of the DC before its wrapper deletes it at the end of the
    // test.
    EXPECT_EQ(dc->SelectObject(old), &red); // the permanent wrapper comes back
    CBrush brush(kBlue);
    LOGBRUSH lb{};
    EXPECT_EQ(brush.GetLogBrush(&lb), int(sizeof lb));
    EXPECT_EQ(lb.lbColor, kBlue);
    HPEN h = static_cast<HPEN>(red.m_hObject);
    {
        CPen scoped(PS_DOT, 1, kBlue);
        // The raw handle is copied out so that it can still be queried once the wrapper is gone.
        h = scoped;
        EXPECT_EQ(GetObjectType(h), DWORD(OBJ_PEN));
    }
    EXPECT_EQ(GetObjectType(h), DWORD(0)); // deleted with its wrapper
    CBitmap bmp;
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(dc));
    ASSERT_TRUE(bmp.CreateBitmap(3, 2, 1, 32, nullptr));
    BITMAP bm{};
    ASSERT_TRUE(bmp.GetBitmap(&bm));
    EXPECT_EQ(bm.bmWidth, 3);
    CBitmap* before = mem.SelectObject(&bmp);
    ASSERT_NE(before, nullptr);
    mem.SetPixel(2, 1, kRed);
    EXPECT_EQ(mem.GetPixel(2, 1), kRed);
    // Puts the earlier bitmap back so that bmp is no longer selected when the locals are
    // destroyed.
    mem.SelectObject(before);
}
