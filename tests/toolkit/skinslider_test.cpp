// CSkinSlider: position <-> pixel maths, the press / drag / release messages and their order, clamping, the
// grab offset, painting of the filled track; CSkinProgress: its text and its fill.
#include "SkinSlider.h"

#include "t2_testutil.h"

#include <thread>

namespace
{
constexpr UINT ID_CHANNEL = 3001, ID_ACTIVE = 3002, ID_THUMB = 3003, ID_BACK = 3004, ID_BAR = 3005;
constexpr COLORREF CHANNEL = RGB(10, 20, 30), ACTIVE = RGB(200, 40, 40);
constexpr COLORREF THUMB_KEY = RGB(0, 255, 0), THUMB = RGB(250, 250, 0);
constexpr COLORREF BACK[3] = {RGB(1, 1, 100), RGB(2, 2, 120), RGB(3, 3, 140)};
constexpr COLORREF BAR[3] = {RGB(100, 1, 1), RGB(120, 2, 2), RGB(140, 3, 3)};
constexpr int SLIDER_ID = 1001;

QImage ThumbImage()
{
    // A 12 x 8 thumb: a frame of the key colour (its top-left pixel) around a yellow body.
    QImage img = t2::Solid(12, 8, THUMB_KEY);
    for (int y = 1; y < 7; ++y)
        for (int x = 1; x < 11; ++x)
            img.setPixelColor(x, y, t2::Qc(THUMB));
    return img;
}

class SliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        module = std::make_unique<t2::TestModule>(std::map<UINT, QImage>{
            {ID_CHANNEL, t2::Solid(252, 8, CHANNEL)},
            {ID_ACTIVE, t2::Solid(252, 8, ACTIVE)},
            {ID_THUMB, ThumbImage()},
            {ID_BACK, t2::Strip(30, 12, {BACK[0], BACK[1], BACK[2]})},
            {ID_BAR, t2::Strip(30, 12, {BAR[0], BAR[1], BAR[2]})},
        });
        ASSERT_TRUE(module->Ok());
        ASSERT_TRUE(parent.CreateTop(400, 200));
        parent.watch = {WM_SLIDER_PRESS, WM_SLIDER_DRAG, WM_SLIDER_RELEASE};
        HWND h = CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, parent.m_hWnd,
                                reinterpret_cast<HMENU>(SLIDER_ID), nullptr, nullptr);
        ASSERT_TRUE(h);
        ASSERT_TRUE(slider.SubclassWindow(h));
        ASSERT_TRUE(slider.SetChannelBitmaps(ID_CHANNEL, ID_ACTIVE, FALSE, 0));
        slider.SetRange(0, 100);
        slider.SetPos(50);
    }

    void TearDown() override
    {
        slider.DestroyWindow();
        parent.DestroyWindow();
    }

    // The slider messages that have arrived, in order, as (message, position).
    // Waits for n of them (posted messages arrive later), then a little more for any surplus.
    std::vector<std::pair<UINT, int>> Posted(size_t n = 0)
    {
        auto count = [&]
        {
            size_t k = 0;
            for (auto& s : parent.seen)
                k += s.msg >= WM_SLIDER_PRESS && s.msg <= WM_SLIDER_RELEASE;
            return k;
        };
        wtest::PumpUntil([&] { return count() >= n; }, 5000);
        wtest::PumpFor(20);
        std::vector<std::pair<UINT, int>> r;
        for (auto& s : parent.seen)
        {
            if (s.msg < WM_SLIDER_PRESS || s.msg > WM_SLIDER_RELEASE)
                continue; // the static's own click notice
            EXPECT_EQ(s.wParam, WPARAM(SLIDER_ID));
            r.emplace_back(s.msg, int(s.lParam));
        }
        parent.seen.clear();
        return r;
    }

    std::unique_ptr<t2::TestModule> module;
    t2::CRecorderWnd parent;
    CSkinSlider slider;
};

using Msgs = std::vector<std::pair<UINT, int>>;

struct MathCase
{
    int width, thumb, left, right, nMin, nMax, pos, pixel;
};

TEST(SkinSliderMaths, PositionAndPixelConvertBothWays)
{
    const MathCase cases[] = {
        {252, 0, 0, 0, 0, 100, 50, 126}, // the plain position slider
        {252, 0, 0, 0, 0, 100, 0, 0},      {252, 0, 0, 0, 0, 100, 100, 252},
        {252, 12, 0, 0, 0, 100, 0, 6}, // the thumb centre never leaves the track
        {252, 12, 0, 0, 0, 100, 100, 246}, {252, 12, 4, 6, 0, 100, 50, 125}, // 6 + 4 + trunc(0.5 x 230)
        {252, 0, 0, 0, -50, 50, 0, 126},                                     // a range below zero
    };
    for (const auto& c : cases)
    {
        CSkinSlider s;
        s.m_nWidth = c.width;
        s.m_nThumbWidth = c.thumb;
        s.m_nMarginLeft = c.left;
        s.m_nMarginRight = c.right;
        s.m_nMin = c.nMin;
        s.m_nMax = c.nMax;
        EXPECT_EQ(s.Pos2Pixel(c.pos), c.pixel) << "width " << c.width << " pos " << c.pos;
        EXPECT_EQ(s.Pixel2Pos(c.pixel), c.pos) << "width " << c.width << " pixel " << c.pixel;
    }
    CSkinSlider s;
    s.m_nWidth = 252;
    EXPECT_EQ(s.Pixel2Pos(200), 79); // 79.4 truncated
    s.m_nWidth = 66;
    s.m_nMax = 10;
    EXPECT_EQ(s.Pos2Pixel(3), 19); // 19.8 truncated
    EXPECT_EQ(s.Pixel2Pos(19), 2); // 2.88 truncated
    s.m_nMax = 100;
    s.m_nWidth = 252;
    // An empty range or an empty track does not divide by zero.
    s.m_nMin = s.m_nMax = 5;
    EXPECT_EQ(s.Pos2Pixel(5), 0);
    s.m_nWidth = 0;
    EXPECT_EQ(s.Pixel2Pos(10), 5);
}

TEST_F(SliderTest, PressBesideTheThumbPostsDragBeforePressThenDragAndRelease)
{
    EXPECT_EQ(slider.Pos2Pixel(50), 126);
    t2::PressAt(slider.m_hWnd, 200, 4);
    EXPECT_EQ(Posted(2), (Msgs{{WM_SLIDER_DRAG, 79}, {WM_SLIDER_PRESS, 79}}));
    EXPECT_EQ(slider.GetPos(), 79);
    EXPECT_TRUE(slider.m_bLButtonDown);
    EXPECT_EQ(CWnd::GetCapture(), &slider);

    t2::MoveTo(slider.m_hWnd, 210, 4);
    EXPECT_EQ(Posted(1), (Msgs{{WM_SLIDER_DRAG, 83}}));
    t2::ReleaseAt(slider.m_hWnd, 210, 4);
    EXPECT_EQ(Posted(1), (Msgs{{WM_SLIDER_RELEASE, 83}}));
    EXPECT_FALSE(slider.m_bLButtonDown);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // The slider keeps the keyboard focus, but the focus rectangle is gone after the release.
    EXPECT_EQ(CWnd::GetFocus(), &slider);
    EXPECT_FALSE(slider.m_bFocus);
}

TEST_F(SliderTest, OnePixelMovePostsDragEvenWithAnUnchangedPosition)
{
    slider.SetPos(0);
    t2::PressAt(slider.m_hWnd, 2, 4); // pixel 2 is still position 0
    EXPECT_EQ(Posted(2), (Msgs{{WM_SLIDER_DRAG, 0}, {WM_SLIDER_PRESS, 0}}));
    t2::MoveTo(slider.m_hWnd, 1, 4);
    EXPECT_EQ(Posted(1), (Msgs{{WM_SLIDER_DRAG, 0}}));
    t2::ReleaseAt(slider.m_hWnd, 1, 4);
    EXPECT_EQ(Posted(1), (Msgs{{WM_SLIDER_RELEASE, 0}}));
}

TEST_F(SliderTest, GrabbingTheThumbKeepsTheOffsetAndDragsStopAtTheTrackEnds)
{
    ASSERT_TRUE(slider.SetThumbBitmaps(ID_THUMB, 0, TRUE, SKIN_TRANSPARENT_FROM_PIXEL, 0, 0));
    EXPECT_EQ(slider.m_nThumbWidth, 12);
    const int centre = slider.Pos2Pixel(50);
    ASSERT_EQ(centre, 126);
    // Within half a thumb of the centre: no jump, only the press.
    t2::PressAt(slider.m_hWnd, centre + 4, 4);
    EXPECT_EQ(slider.m_nMouseOffset, 4);
    EXPECT_EQ(Posted(1), (Msgs{{WM_SLIDER_PRESS, 50}}));
    // The thumb centre follows the pointer less the offset: pixel 146 is position 58.
    t2::MoveTo(slider.m_hWnd, 150, 4);
    EXPECT_EQ(Posted(1), (Msgs{{WM_SLIDER_DRAG, 58}}));
    // Beyond the ends the centre stops at L + T/2 and W - R - T/2.
    t2::MoveTo(slider.m_hWnd, -80, 4);
    EXPECT_EQ(Posted(1), (Msgs{{WM_SLIDER_DRAG, 0}}));
    EXPECT_EQ(slider.Pos2Pixel(slider.GetPos()), 6);
    t2::MoveTo(slider.m_hWnd, 600, 4);
    EXPECT_EQ(Posted(1), (Msgs{{WM_SLIDER_DRAG, 100}}));
    EXPECT_EQ(slider.Pos2Pixel(slider.GetPos()), 246);
    t2::ReleaseAt(slider.m_hWnd, 600, 4);
    EXPECT_EQ(Posted(1), (Msgs{{WM_SLIDER_RELEASE, 100}}));
}

TEST_F(SliderTest, SetRangeLeavesThePositionUntilTheNextSetPos)
{
    slider.SetPos(80);
    slider.SetRange(0, 50);
    EXPECT_EQ(slider.GetPos(), 80);
    slider.SetPos(80);
    EXPECT_EQ(slider.GetPos(), 50);
    slider.SetPos(-3);
    EXPECT_EQ(slider.GetPos(), 0);
    EXPECT_TRUE(Posted().empty()); // SetPos posts nothing
}

TEST_F(SliderTest, ChannelBitmapSizesTheWindowAndPaintsTheFilledPart)
{
    CRect rc;
    slider.GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), 252);
    EXPECT_EQ(rc.Height(), 8);
    EXPECT_EQ(slider.m_rect, rc);
    EXPECT_TRUE(slider.GetStyle() & SS_NOTIFY);
    EXPECT_EQ(t2::PixelOf(slider, 100, 4), ACTIVE); // left of pixel 126: the active channel
    EXPECT_EQ(t2::PixelOf(slider, 200, 4), CHANNEL);
    slider.SetPos(90);
    EXPECT_EQ(t2::PixelOf(slider, 200, 4), ACTIVE);
    EXPECT_FALSE(slider.SetChannelBitmaps(4999, 0, FALSE, 0)); // missing bitmap
    EXPECT_TRUE(slider.SetChannelBitmaps(0, 0, FALSE, 0));
    EXPECT_FALSE(slider.m_bChannel);
}

TEST_F(SliderTest, TransparentThumbShowsTheTrackThroughItsKeyColour)
{
    ASSERT_TRUE(slider.SetThumbBitmaps(ID_THUMB, 0, TRUE, SKIN_TRANSPARENT_FROM_PIXEL, 0, 0));
    // Thumb centre 126: the thumb covers 120..131; its key-coloured frame lets the track through.
    EXPECT_EQ(t2::PixelOf(slider, 125, 4), THUMB);
    EXPECT_EQ(t2::PixelOf(slider, 120, 4), ACTIVE);
    EXPECT_EQ(t2::PixelOf(slider, 131, 4), CHANNEL);
}

TEST_F(SliderTest, ArrowsStayWithTheSliderAndNoKeyMovesIt)
{
    EXPECT_EQ(slider.SendMessage(WM_GETDLGCODE), LRESULT(DLGC_WANTARROWS));
    slider.SetFocus();
    wtest::Key(parent.m_hWnd, VK_RIGHT);
    EXPECT_EQ(slider.GetPos(), 50);
    EXPECT_TRUE(Posted().empty());
}

// ---- CSkinProgress ----------------------------------------------------------------------------------------
class ProgressTest : public SliderTest
{
protected:
    void SetUp() override
    {
        SliderTest::SetUp();
        HWND h = CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 10, 40, 300, 12, parent.m_hWnd,
                                reinterpret_cast<HMENU>(1002), nullptr, nullptr);
        ASSERT_TRUE(h);
        ASSERT_TRUE(progress.SubclassWindow(h));
        ASSERT_TRUE(progress.SetBackBitmap(ID_BACK, 3));
        ASSERT_TRUE(progress.SetBarBitmap(ID_BAR));
        progress.SetRange(0, 100);
    }
    void TearDown() override
    {
        progress.DestroyWindow();
        SliderTest::TearDown();
    }
    CSkinProgress progress;
};

TEST_F(ProgressTest, TextFollowsThePercentageWhenShown)
{
    EXPECT_EQ(CString(CSkinProgress().m_strText), CString("0.00%"));
    EXPECT_EQ(progress.GetText(), CString("0 %"));
    progress.SetPos(40); // the text stays while the percentage is off
    EXPECT_EQ(progress.GetText(), CString("0 %"));

    progress.SetPercentText(TRUE, 0x783C3C);
    struct Case
    {
        int nMin, nMax, pos;
        const char* text;
    } cases[] = {
        {0, 8, 3, "37.5 %"},   {0, 100, 100, "100.0 %"}, {0, 100, 150, "100.0 %"},
        {0, 100, -3, "0.0 %"}, {10, 20, 15, "50.0 %"},   {5, 5, 5, "0.0 %"},
    };
    for (const auto& c : cases)
    {
        progress.SetRange(c.nMin, c.nMax);
        EXPECT_EQ(progress.GetText(), CString("0 %"));
        progress.SetPos(c.pos);
        EXPECT_EQ(progress.GetText(), CString(c.text)) << c.nMin << ".." << c.nMax << " at " << c.pos;
    }
}

TEST_F(ProgressTest, FillCoversTheDonePartWithTheStripFrames)
{
    EXPECT_EQ(progress.m_bmBack.bmWidth, 90);
    // 300 pixels, 30-pixel frames, half way: 30 + trunc(270 x 50 / 102) (the + 2 is on purpose).
    progress.SetPos(50);
    EXPECT_EQ(progress.FillRight(300), 162);
    EXPECT_EQ(t2::PixelOf(progress, 10, 6), BAR[0]);
    EXPECT_EQ(t2::PixelOf(progress, 161, 6), BAR[1]);
    EXPECT_EQ(t2::PixelOf(progress, 163, 6), BACK[1]);
    EXPECT_EQ(t2::PixelOf(progress, 290, 6), BACK[2]);

    progress.SetPos(1); // minimum + 1: only the fill's left end
    EXPECT_EQ(t2::PixelOf(progress, 10, 6), BAR[0]);
    EXPECT_EQ(t2::PixelOf(progress, 40, 6), BACK[1]);

    progress.SetPos(0);
    EXPECT_EQ(t2::PixelOf(progress, 10, 6), BACK[0]);

    progress.SetPos(100); // the whole bar with both ends
    EXPECT_EQ(t2::PixelOf(progress, 10, 6), BAR[0]);
    EXPECT_EQ(t2::PixelOf(progress, 200, 6), BAR[1]);
    EXPECT_EQ(t2::PixelOf(progress, 290, 6), BAR[2]);
}

TEST_F(ProgressTest, SetPosFromAWorkerThreadIsSafe)
{
    progress.SetPercentText(TRUE, 0x783C3C);
    std::thread worker(
        [&]
        {
            for (int i = 0; i <= 100; ++i)
                progress.SetPos(i);
        });
    for (int i = 0; i < 20; ++i)
    {
        progress.Invalidate();
        progress.UpdateWindow();
    }
    worker.join();
    wtest::PumpFor(20);
    EXPECT_EQ(progress.GetText(), CString("100.0 %"));
}
} // namespace
