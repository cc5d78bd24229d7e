// The shared skin pieces: strip painting, the font rule, the bold caption font, window opacity with the
// colour key, and the off-screen drawing surface.
#include "SkinPaint.h"
#include "toolkit_test_util.h"

#include "monitor_table.h"

#include <cstring>

namespace
{
// A 32-bit memory DC wrapped as a CDC.
struct MemCanvas
{
    CDC dc;
    CBitmap bmp;
    CBitmap* old = nullptr;
    int w, h;
    MemCanvas(int width, int height, COLORREF fill) : w(width), h(height)
    {
        dc.CreateCompatibleDC(nullptr);
        bmp.Attach(CreateBitmap(w, h, 1, 32, nullptr));
        old = dc.SelectObject(&bmp);
        dc.FillSolidRect(0, 0, w, h, fill);
    }
    ~MemCanvas() { dc.SelectObject(old); }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
    // Every pixel of rc has colour c.
    bool Solid(const CRect& rc, COLORREF c) const
    {
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                if (At(x, y) != c)
                    return false;
        return true;
    }
};

const COLORREF kWhite = RGB(255, 255, 255);
} // namespace

TEST(SkinFontRule, PointsGiveTruncatedNegativeHeights)
{
    struct Case
    {
        int points;
        LONG height;
    } cases[] = {{9, -12}, {10, -13}, {12, -16}, {13, -17}, {16, -21}};
    for (const Case& c : cases)
        EXPECT_EQ(SkinFontHeight(c.points), c.height) << c.points << " points";
}

TEST(DrawBitmap, CopiesExactlyTheAskedFrameOfAStripUnscaled)
{
    auto colours = ttest::FrameColours();
    colours.resize(4);
    CBitmap strip;
    strip.Attach(ttest::MakeStrip(10, 6, colours));
    for (int frame = 0; frame < 4; ++frame)
    {
        MemCanvas c(40, 20, kWhite);
        DrawBitmap(&c.dc, strip, CRect(5, 5, 15, 11), FALSE, frame);
        EXPECT_TRUE(c.Solid(CRect(5, 5, 15, 11), colours[size_t(frame)])) << "frame " << frame;
        EXPECT_TRUE(c.Solid(CRect(0, 0, 40, 5), kWhite));
        EXPECT_TRUE(c.Solid(CRect(15, 5, 40, 11), kWhite));
        EXPECT_TRUE(c.Solid(CRect(0, 11, 40, 20), kWhite));
    }
}

TEST(DrawBitmap, StretchCoversTheRectangleWithTheWholeStripWhateverTheFrame)
{
    auto colours = ttest::FrameColours();
    colours.resize(4);
    CBitmap strip;
    strip.Attach(ttest::MakeStrip(10, 6, colours));
    for (int frame : {0, 3})
    {
        MemCanvas c(80, 12, kWhite);
        DrawBitmap(&c.dc, strip, CRect(0, 0, 80, 12), TRUE, frame);
        // Each 10-pixel frame now covers 20 pixels.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(c.Solid(CRect(i * 20 + 1, 0, i * 20 + 19, 12), colours[size_t(i)]))
                << "frame arg " << frame << " part " << i;
    }
}

TEST(DrawBitmap, ANullBitmapPaintsNothingAndOnlyTheFlagsLowByteAsksForStretching)
{
    MemCanvas c(20, 10, kWhite);
    DrawBitmap(&c.dc, nullptr, CRect(0, 0, 20, 10), TRUE, 0);
    DrawBitmap(&c.dc, nullptr, CRect(0, 0, 20, 10), FALSE, 2);
    EXPECT_TRUE(c.Solid(CRect(0, 0, 20, 10), kWhite));

    auto colours = ttest::FrameColours();
    colours.resize(2);
    CBitmap strip;
    strip.Attach(ttest::MakeStrip(5, 10, colours));
    DrawBitmap(&c.dc, strip, CRect(0, 0, 10, 10), 0x100, 0); // not stretched: 10 pixels of the strip as is
    EXPECT_TRUE(c.Solid(CRect(0, 0, 5, 10), colours[0]));
    EXPECT_TRUE(c.Solid(CRect(5, 0, 10, 10), colours[1]));
}

TEST(GetBoldLogFont, TakesTheWindowsFontAndAppliesTheBoldCaptionRule)
{
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "w", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    LOGFONT lf{};
    lf.lfHeight = 99;
    // No font yet: left untouched.
    EXPECT_FALSE(GetBoldLogFont(&wnd, &lf, 9));
    EXPECT_EQ(lf.lfHeight, 99);
    EXPECT_FALSE(GetBoldLogFont(nullptr, &lf, 9));
    EXPECT_EQ(lf.lfHeight, 99);

    LOGFONT base{};
    base.lfHeight = -30;
    base.lfWidth = 7;
    base.lfWeight = 400;
    base.lfItalic = 1;
    base.lfCharSet = 1;
    strcpy(base.lfFaceName, "Courier New");
    CFont font;
    font.CreateFontIndirect(&base);
    wnd.SetFont(&font, FALSE);
    ASSERT_TRUE(GetBoldLogFont(&wnd, &lf, 9));
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_STREQ(lf.lfFaceName, "Arial Bold");
    EXPECT_EQ(lf.lfItalic, 1); // the other fields stay as the window's font has them
    EXPECT_EQ(lf.lfCharSet, 1);
    ASSERT_TRUE(GetBoldLogFont(&wnd, &lf, 13));
    EXPECT_EQ(lf.lfHeight, -17);
    wnd.DestroyWindow();
}

// A top-level window whose background has a magenta hole in its top-left corner.
class CKeyedWnd : public CWnd
{
public:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC)
    {
        pDC->FillSolidRect(0, 0, 100, 80, RGB(20, 40, 60));
        pDC->FillSolidRect(0, 0, 10, 10, SKIN_COLOR_KEY);
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CKeyedWnd, CWnd)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

TEST(SetLayeredOpacity, MakesTheWindowLayeredWithTheMagentaKeyAndTheAlpha)
{
    CKeyedWnd wnd;
    ASSERT_TRUE(
        wnd.CreateEx(0, nullptr, "keyed", WS_POPUP | WS_VISIBLE, 400, 300, 100, 80, nullptr, nullptr));
    wnd.UpdateWindow();
    EXPECT_FALSE(wnd.GetExStyle() & WS_EX_LAYERED);
    ASSERT_TRUE(SetLayeredOpacity(wnd.m_hWnd, 200));
    EXPECT_TRUE(wnd.GetExStyle() & WS_EX_LAYERED);
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(wnd.m_hWnd, &key, &alpha, &flags));
    EXPECT_EQ(key, COLORREF(0xFF00FF));
    EXPECT_EQ(alpha, 200);
    EXPECT_EQ(flags, DWORD(LWA_COLORKEY | LWA_ALPHA));

    // The magenta corner is a hole: the shape leaves it out and the point does not hit the window.
    ASSERT_TRUE(SetLayeredOpacity(wnd.m_hWnd, 255));
    wnd.Invalidate();
    wnd.UpdateWindow();
    UpdateLayeredShape(wnd.m_hWnd);
    QRegion shape = zr::ShapeOfWindow(wnd.m_hWnd);
    ASSERT_FALSE(shape.isEmpty());
    EXPECT_FALSE(shape.contains(QPoint(5, 5)));
    EXPECT_TRUE(shape.contains(QPoint(50, 40)));
    EXPECT_NE(WindowFromPoint(POINT{405, 305}), wnd.m_hWnd);
    EXPECT_EQ(WindowFromPoint(POINT{450, 340}), wnd.m_hWnd);
    ASSERT_TRUE(GetLayeredWindowAttributes(wnd.m_hWnd, &key, &alpha, &flags));
    EXPECT_EQ(alpha, 255);
    wnd.DestroyWindow();
}

TEST(CMemoryDC, DrawingReachesTheTargetOnlyAtDestructionAndOnlyInsideTheRectangle)
{
    MemCanvas target(60, 50, kWhite);
    target.dc.SetBkColor(RGB(1, 2, 3));
    CRect rc(10, 10, 50, 40);
    {
        CMemoryDC mem(&target.dc, &rc, FALSE);
        EXPECT_TRUE(mem.m_bMemDC);
        EXPECT_EQ(mem.m_rect, rc);
        // Logical coordinates of the target land in the off-screen bitmap.
        mem.FillSolidRect(20, 20, 10, 10, RGB(200, 0, 0));
        mem.FillSolidRect(0, 0, 60, 5, RGB(0, 200, 0)); // outside the covered rectangle
        EXPECT_TRUE(target.Solid(CRect(0, 0, 60, 50), kWhite))
            << "nothing reaches the target before the copy";
    }
    EXPECT_TRUE(target.Solid(CRect(20, 20, 30, 30), RGB(200, 0, 0)));
    EXPECT_EQ(target.At(10, 10), RGB(1, 2, 3)); // the start picture is the target's background colour
    EXPECT_EQ(target.At(49, 39), RGB(1, 2, 3));
    EXPECT_TRUE(target.Solid(CRect(0, 0, 60, 10), kWhite));
    EXPECT_TRUE(target.Solid(CRect(0, 40, 60, 50), kWhite));
    EXPECT_TRUE(target.Solid(CRect(0, 10, 10, 40), kWhite));
}

TEST(CMemoryDC, CopyBackgroundStartsFromWhatTheTargetShowsAndNullCoversTheClipBox)
{
    MemCanvas target(40, 30, kWhite);
    target.dc.FillSolidRect(0, 0, 20, 30, RGB(9, 99, 199));
    {
        CRect rc(0, 0, 40, 30);
        CMemoryDC mem(&target.dc, &rc, TRUE);
        EXPECT_EQ(mem.GetPixel(5, 5), RGB(9, 99, 199));
        EXPECT_EQ(mem.GetPixel(30, 5), kWhite);
        mem.SetPixel(30, 5, RGB(5, 5, 5));
    }
    EXPECT_EQ(target.At(5, 5), RGB(9, 99, 199));
    EXPECT_EQ(target.At(30, 5), RGB(5, 5, 5));

    CMemoryDC whole(&target.dc, nullptr, TRUE);
    CRect clip;
    target.dc.GetClipBox(&clip);
    EXPECT_EQ(whole.m_rect, clip);
}

TEST(CMemoryDC, OnAPrinterDcItDrawsDirectlyAndLeavesTheTargetAlone)
{
    MemCanvas target(30, 30, kWhite);
    target.dc.m_bPrinting = TRUE;
    HDC hTarget = target.dc.m_hDC;
    CRect rc(0, 0, 30, 30);
    {
        CMemoryDC mem(&target.dc, &rc, TRUE);
        EXPECT_FALSE(mem.m_bMemDC);
        EXPECT_EQ(mem.m_hDC, hTarget);
        mem.FillSolidRect(2, 2, 4, 4, RGB(0, 0, 250));
        EXPECT_EQ(target.At(3, 3), RGB(0, 0, 250)); // already there: no off-screen copy
    }
    target.dc.m_bPrinting = FALSE;
    // The target DC still works after the memory DC is gone.
    EXPECT_EQ(target.dc.m_hDC, hTarget);
    target.dc.FillSolidRect(10, 10, 2, 2, RGB(7, 7, 7));
    EXPECT_EQ(target.At(10, 10), RGB(7, 7, 7));
}

// A popup or picker opens under the click that asked for it; where it would run off the screen it is moved
// onto the work area of the click's monitor, whole. Two monitors side by side: the primary 1024 x 800 with a
// panel of 30 pixels along its bottom, the second 1280 x 1024 to its right.
TEST(PopupOnWorkArea, APopupThatWouldRunOffTheScreenIsMovedOntoItWhole)
{
    const zrtest::MonitorTable screens(std::vector<zr::MonitorRec>{
        {{0, 0, 1024, 800}, {0, 0, 1024, 770}}, {{1024, 0, 2304, 1024}, {1024, 0, 2304, 1024}}});
    const struct
    {
        const char* what;
        CRect rc;
        POINT anchor;
        CRect want;
    } cases[] = {
        {"inside: where it is", {100, 100, 300, 300}, {150, 99}, {100, 100, 300, 300}},
        {"below the panel's top: up to it", {716, 252, 866, 829}, {790, 251}, {716, 193, 866, 770}},
        {"beyond the right edge, the click on the primary: back onto the primary",
         {950, 100, 1100, 200},
         {1000, 99},
         {874, 100, 1024, 200}},
        {"before the left and top edges", {-50, -20, 100, 80}, {10, 10}, {0, 0, 150, 100}},
        {"off the second monitor's bottom", {1450, 1001, 1600, 1201}, {1500, 1000}, {1450, 824, 1600, 1024}},
        {"taller than the work area: its top on the work area's top",
         {100, 100, 300, 1000},
         {150, 99},
         {100, 0, 300, 900}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PopupOnWorkArea(c.rc, c.anchor), c.want);
    }
}

// A box centred on a monitor whose panel its middle would reach (one along the top) keeps clear of it.
TEST(PopupOnWorkArea, ABoxCentredOnItsMonitorKeepsClearOfThePanel)
{
    const zrtest::MonitorTable screen(std::vector<zr::MonitorRec>{{{0, 0, 1024, 600}, {0, 40, 1024, 600}}});
    CWnd box;
    ASSERT_TRUE(box.CreateEx(0, nullptr, "box", WS_POPUP, 0, 0, 618, 546, nullptr, nullptr));
    CenterOnMonitor(&box);
    CRect rc;
    box.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(203, 40, 821, 586));
    box.DestroyWindow();
}

// A popup or picker asked for by a click in a field hangs under the click, centred on it: its left at the
// click's x - width / 2 + 1, its top one pixel below the click; where that would run off the screen it is
// moved onto the work area, whole. A screen of 1024 x 800 with a panel of 30 pixels along its bottom.
TEST(PopupUnderClick, UnderTheClickCentredOnItMovedOntoTheWorkArea)
{
    const zrtest::MonitorTable screen(zrtest::SmallScreen());
    const struct
    {
        const char* what;
        RECT rcField;
        POINT click; // in the field
        SIZE size;
        CRect want;
    } cases[] = {
        {"in the middle", {300, 200, 410, 214}, {40, 7}, {180, 52}, {251, 208, 431, 260}},
        {"an odd width: its larger half right of the click",
         {110, 20, 190, 36},
         {30, 7},
         {101, 63},
         {91, 28, 192, 91}},
        {"at the bottom right: up onto the panel's top and left onto the screen",
         {930, 740, 1010, 756},
         {40, 8},
         {210, 100},
         {814, 670, 1024, 770}},
        {"at the left edge: right onto the screen", {0, 100, 80, 116}, {5, 5}, {200, 50}, {0, 106, 200, 156}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PopupUnderClick(c.rcField, c.click, c.size), c.want);
    }
}
