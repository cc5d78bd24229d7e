// Regions: combining, hit tests, boxes, the CRgn wrapper and the colour-key mask.
#include "../../platform/src/gdiobjects.h"
#include "afxgdi.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRandomGenerator>

// Builds regions by handle, through CRgn and from an image, and compares the results by return
// code, by single points and by whole-region difference. Each test creates the regions it uses, so
// none depends on another having run. In the mask test one randomly patterned image yields a
// reference region, which the handle and bitmap conversions must then reproduce exactly.
TEST(GdiRegion, CombineModesAndHitTests)
{
    struct Case
    {
        int mode;
        int type;
        bool in0, in5, in12; // PtInRegion at (2,2), (7,7), (12,12)
    };
    // a = (0,0)-(10,10), b = (5,5)-(15,15)
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, false, true, false}, {RGN_OR, COMPLEXREGION, true, true, true},
        {RGN_XOR, COMPLEXREGION, true, false, true}, {RGN_DIFF, COMPLEXREGION, true, false, false},
        {RGN_COPY, SIMPLEREGION, true, true, false},
    };
    // The destination r has to exist before the call, because CombineRgn replaces the contents of
    // a region and does not create one. RGN_DIFF, for example, leaves a without its (5,5)-(10,10)
    // corner: an L shape, hence COMPLEXREGION with only (2,2) inside.
    for (const Case& c : cases)
    {
        HRGN a = CreateRectRgn(0, 0, 10, 10);
        HRGN b = CreateRectRgn(5, 5, 15, 15);
        HRGN r = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(r, a, b, c.mode), c.type) << c.mode;
        EXPECT_EQ(bool(PtInRegion(r, 2, 2)), c.in0) << c.mode;
        EXPECT_EQ(bool(PtInRegion(r, 7, 7)), c.in5) << c.mode;
        EXPECT_EQ(bool(PtInRegion(r, 12, 12)), c.in12) << c.mode;
        DeleteObject(a);
        DeleteObject(b);
        DeleteObject(r);
    }
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    EXPECT_FALSE(PtInRegion(a, 10, 5)); // right edge excluded
    // ERROR means the call failed, unlike NULLREGION, which reports a valid but empty result.
    EXPECT_EQ(CombineRgn(a, a, nullptr, RGN_AND), ERROR);
    EXPECT_EQ(CombineRgn(nullptr, a, a, RGN_OR), ERROR);
    DeleteObject(a);
}

TEST(GdiRegion, BoxesOffsetsEqualityAndShapes)
{
    CRgn a, b, e;
    ASSERT_TRUE(a.CreateRectRgn(2, 3, 12, 8));
    ASSERT_TRUE(b.CreateRectRgnIndirect(CRect(0, 0, 10, 5)));
    EXPECT_EQ(b.OffsetRgn(2, 3), SIMPLEREGION);
    EXPECT_TRUE(a.EqualRgn(&b));
    CRect box;
    EXPECT_EQ(a.GetRgnBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(2, 3, 12, 8));
    ASSERT_TRUE(e.CreateEllipticRgn(0, 0, 20, 10));
    EXPECT_TRUE(e.PtInRegion(10, 5));
    // Both points lie inside the bounding box but outside the curve; (19,9) is the box's last
    // pixel.
    EXPECT_FALSE(e.PtInRegion(0, 0));
    EXPECT_FALSE(e.PtInRegion(19, 9));
    EXPECT_EQ(e.GetRgnBox(&box), COMPLEXREGION);
    EXPECT_EQ(box, CRect(0, 0, 20, 10));
    CRgn round;
    ASSERT_TRUE(round.CreateRoundRectRgn(0, 0, 20, 20, 8, 8));
    // An 8 x 8 corner ellipse rounds off 4 pixels each way, so the top edge is straight around x =
    // 10 while (0,0) is cut away.
    EXPECT_TRUE(round.PtInRegion(10, 0));
    EXPECT_FALSE(round.PtInRegion(0, 0));
    CRgn empty;
    ASSERT_TRUE(empty.CreateRectRgn(0, 0, 0, 0));
    // a and b have been equal since the offset, so nothing is left over.
    EXPECT_EQ(empty.CombineRgn(&a, &b, RGN_DIFF), NULLREGION);
    EXPECT_EQ(empty.GetRgnBox(&box), NULLREGION);
    EXPECT_TRUE(box.IsRectEmpty());
    // One shared part is enough: this rectangle overlaps a in (10,6)-(12,8). The next one starts
    // at a's excluded corner and shares no pixel.
    EXPECT_TRUE(a.RectInRegion(CRect(10, 6, 30, 30)));
    EXPECT_FALSE(a.RectInRegion(CRect(12, 8, 30, 30)));
}

TEST(GdiRegion, ColourKeyMaskExcludesExactlyTheKeyPixels)
{
    const COLORREF key = RGB(255, 0, 255);
    QImage img(97, 61, QImage::Format_RGB32);
    // The fixed seed gives the same picture on every run, so a failing pixel can be reproduced.
    QRandomGenerator rng(7);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
        {
            // Runs of key pixels, single key pixels and near-magenta colours that are not the key.
            const unsigned r = rng.bounded(6);
            QRgb c = r < 2 ? qRgb(255, 0, 255) : r == 2 ? qRgb(254, 0, 255) : qRgb(x * 2, y * 4, 90);
            if (y >= 20 && y < 30) // identical rows, which the mask merges into one band
                c = (x % 10 < 4) ? qRgb(255, 0, 255) : qRgb(1, 2, 3);
            img.setPixel(x, y, c);
        }
    const QRegion mask = ColourKeyMask(img, key);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
        {
            // The top byte of a QRgb is alpha and must be masked off before comparing.
            const bool isKey = (img.pixel(x, y) & 0xFFFFFFu) == 0xFF00FFu;
            ASSERT_EQ(mask.contains(QPoint(x, y)), !isKey) << x << "," << y;
        }
    // The same image with an alpha channel, and the edge cases.
    EXPECT_TRUE(
        ColourKeyMask(img.convertToFormat(QImage::Format_ARGB32_Premultiplied), key).xored(mask).isEmpty());
    QImage all(10, 4, QImage::Format_RGB32);
    all.fill(qRgb(255, 0, 255));
    EXPECT_TRUE(ColourKeyMask(all, key).isEmpty());
    all.fill(qRgb(0, 0, 0));
    EXPECT_TRUE(ColourKeyMask(all, key).xored(QRegion(0, 0, 10, 4)).isEmpty());
    EXPECT_TRUE(ColourKeyMask(QImage(), key).isEmpty());

    // As a region handle.
    HRGN h = CreateRegionFromQRegion(mask);
    EXPECT_EQ(bool(PtInRegion(h, 0, 0)), mask.contains(QPoint(0, 0)));
    EXPECT_TRUE(RegionOfHandle(h).xored(mask).isEmpty());
    DeleteObject(h);
    HBITMAP bmp = CreateBitmapFromImage(img);
    HRGN fromBitmap = ColourKeyRegion(bmp, key);
    EXPECT_TRUE(RegionOfHandle(fromBitmap).xored(mask).isEmpty());
    // No bitmap gives a null handle, whereas a null image above gives an empty region.
    EXPECT_EQ(ColourKeyRegion(nullptr, key), nullptr);
    DeleteObject(fromBitmap);
    DeleteObject(bmp);
}
