// The grid selectors: the motion grid's cell toggling by click and rubber band, its byte index maths, its
// picture copy and painting; the schedule grid's values in value mode and on/off mode.
#include "GridView.h"
#include "ScheduleGridView.h"

#include "../../platform/src/wndinternal.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

namespace
{
void PumpFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QPoint ScreenOf(HWND h, CPoint p)
{
    POINT pt{p.x, p.y};
    ClientToScreen(h, &pt);
    return QPoint(pt.x, pt.y);
}

// One step of a mouse gesture, in the view's client coordinates.
struct Step
{
    zr::MouseKind kind;
    CPoint pt;
    int button;
};

// Presses the left button at `from` and plays the remaining steps from a timer, as a user would while the
// press handler runs its tracking loop. Without steps the press is followed by a release at the same point.
void Gesture(HWND view, CPoint from, std::vector<Step> steps = {})
{
    HWND top = GetAncestor(view, GA_ROOT);
    if (steps.empty())
        steps.push_back({zr::MouseKind::Release, from, 1});
    std::deque<Step> queue(steps.begin(), steps.end());
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout,
                     [&]
                     {
                         if (queue.empty())
                             return;
                         Step s = queue.front();
                         queue.pop_front();
                         zr::RouteMouse(top, s.kind, ScreenOf(view, s.pt), s.button, 0);
                     });
    timer.start(2);
    zr::RouteMouse(top, zr::MouseKind::Move, ScreenOf(view, from), 0, 0);
    zr::RouteMouse(top, zr::MouseKind::Press, ScreenOf(view, from), 1, 0);
    QElapsedTimer t;
    t.start();
    while (!queue.empty() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    timer.stop();
    zr::SetMouseButtonState(1, false);
    zr::SetMouseButtonState(2, false);
}

// A band from `from` to `to`, through a midpoint, released at `to`.
void Band(HWND view, CPoint from, CPoint to)
{
    CPoint mid((from.x + to.x) / 2, (from.y + to.y) / 2);
    Gesture(view, from,
            {{zr::MouseKind::Move, mid, 0}, {zr::MouseKind::Move, to, 0}, {zr::MouseKind::Release, to, 1}});
}

QColor SurfacePixel(HWND h, int x, int y)
{
    WindowSurface* s = zr::SurfaceOfWindow(h);
    if (!s)
        return QColor();
    std::lock_guard g(s->lock);
    if (!s->image.rect().contains(x, y))
        return QColor();
    return QColor::fromRgb(s->image.pixel(x, y));
}

// A one-colour bitmap of the given size, standing in for a skin bitmap.
void MakeSolidBitmap(CBitmap& bmp, int w, int h, COLORREF colour)
{
    bmp.DeleteObject();
    ASSERT_TRUE(bmp.CreateBitmap(w, h, 1, 32, nullptr));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap* old = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, w, h, colour);
    dc.SelectObject(old);
}

void Repaint(CWnd& view)
{
    view.Invalidate(FALSE);
    view.UpdateWindow();
    PumpFor(20);
}

class MotionGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_top.CreateEx(0, nullptr, "grid", WS_POPUP | WS_VISIBLE, 100, 100, 420, 340, nullptr, nullptr));
        ASSERT_TRUE(
            m_view.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(10, 10, 378, 298), &m_top, 1200));
        for (int row = 0; row < CMotionGridView::kRows; ++row)
            for (int col = 0; col < CMotionGridView::kColumns; ++col)
                m_view.AddCell(col * 23, row * 24, col * 23 + 23, row * 24 + 24);
        m_mask.assign(16 * 192, 0);
        m_view.m_pMask = m_mask.data();
        m_view.m_nChannel = 0;
    }
    void TearDown() override
    {
        m_view.DestroyWindow();
        m_top.DestroyWindow();
    }
    BYTE Cell(int col, int row) const { return m_mask[size_t(m_view.m_nChannel * 192 + row * 16 + col)]; }
    int SelectedCount() const
    {
        int n = 0;
        for (int i = 0; i < 192; ++i)
            n += m_mask[size_t(m_view.m_nChannel * 192 + i)];
        return n;
    }

    CWnd m_top;
    CMotionGridView m_view;
    std::vector<BYTE> m_mask;
};
} // namespace

// ---- the motion grid
// ------------------------------------------------------------------------------------------
TEST_F(MotionGridTest, CellBytesFollowChannelRowAndColumn)
{
    struct Case
    {
        int channel, left, top, index;
    } cases[] = {
        {2, 115, 72, 437},              // column 5, row 3 of channel 2
        {0, 0, 0, 0},                   // first cell of the first channel
        {0, 345, 264, 191},             // last cell of the first channel
        {15, 345, 264, 15 * 192 + 191}, // last cell of channel 16
        {1, 23, 24, 192 + 16 + 1},      // edges on the boundary count as the next cell
    };
    for (const Case& c : cases)
    {
        std::fill(m_mask.begin(), m_mask.end(), 0);
        m_view.m_nChannel = c.channel;
        m_view.SelectCell(c.left, c.top, c.left + 23, c.top + 24);
        for (size_t i = 0; i < m_mask.size(); ++i)
            ASSERT_EQ(m_mask[i], i == size_t(c.index) ? 1 : 0) << "channel " << c.channel << " byte " << i;
        m_view.ClearCell(c.left, c.top, c.left + 23, c.top + 24);
        EXPECT_EQ(m_mask[size_t(c.index)], 0);
    }
}

TEST_F(MotionGridTest, CellsOutsideTheGridNeverWriteOutsideTheirChannel)
{
    CGridCell outside;
    outside.m_rect.SetRect(368, 0, 391, 24); // a 17th column
    EXPECT_EQ(m_view.MaskIndexOf(&outside), -1);
    outside.m_rect.SetRect(0, 288, 23, 312); // a 13th row
    EXPECT_EQ(m_view.MaskIndexOf(&outside), -1);
    m_view.m_nChannel = -1;
    outside.m_rect.SetRect(0, 0, 23, 24);
    EXPECT_EQ(m_view.MaskIndexOf(&outside), -1);
}

TEST_F(MotionGridTest, SelectCellWithAnUnknownRectangleChangesNothing)
{
    m_view.SelectCell(1, 0, 24, 24);
    m_view.SelectCell(0, 0, 23, 25);
    EXPECT_EQ(SelectedCount(), 0);
    m_view.SelectAll();
    EXPECT_EQ(SelectedCount(), 192);
    m_view.ClearAll();
    EXPECT_EQ(SelectedCount(), 0);
}

TEST_F(MotionGridTest, ClickTogglesTheCellUnderThePoint)
{
    Gesture(m_view.m_hWnd, CPoint(30, 30)); // column 1, row 1
    EXPECT_EQ(Cell(1, 1), 1);
    EXPECT_EQ(SelectedCount(), 1);
    Gesture(m_view.m_hWnd, CPoint(40, 40));
    EXPECT_EQ(Cell(1, 1), 0);
    // Left and top edges belong to the cell, right and bottom edges to the next one.
    Gesture(m_view.m_hWnd, CPoint(23, 24));
    EXPECT_EQ(Cell(1, 1), 1);
    EXPECT_EQ(Cell(0, 0), 0);
    EXPECT_EQ(SelectedCount(), 1);
}

TEST_F(MotionGridTest, BandTogglesTouchedCellsButNotOnesSharingOnlyAnEdge)
{
    // Ends exactly on the right edge of column 0: column 1 shares only that edge.
    Band(m_view.m_hWnd, CPoint(5, 5), CPoint(23, 40));
    EXPECT_EQ(Cell(0, 0), 1);
    EXPECT_EQ(Cell(0, 1), 1);
    EXPECT_EQ(Cell(1, 0), 0);
    EXPECT_EQ(Cell(1, 1), 0);
    EXPECT_EQ(SelectedCount(), 2);

    // One pixel into column 1 touches it; the cells of column 0 toggle back. (Each gesture starts at a new
    // point: a second press at the same place would be a double click.)
    Band(m_view.m_hWnd, CPoint(10, 10), CPoint(24, 40));
    EXPECT_EQ(Cell(0, 0), 0);
    EXPECT_EQ(Cell(0, 1), 0);
    EXPECT_EQ(Cell(1, 0), 1);
    EXPECT_EQ(Cell(1, 1), 1);
    EXPECT_EQ(SelectedCount(), 2);
}

TEST_F(MotionGridTest, BandDrawnUpwardsIsNormalised)
{
    Band(m_view.m_hWnd, CPoint(60, 60), CPoint(30, 30)); // columns 1-2, rows 1-2
    EXPECT_EQ(Cell(1, 1), 1);
    EXPECT_EQ(Cell(2, 2), 1);
    EXPECT_EQ(SelectedCount(), 4);
}

TEST_F(MotionGridTest, BandOverMixedCellsInvertsEachOfThem)
{
    m_view.SelectCell(0, 0, 23, 24);
    m_view.SelectCell(23, 24, 46, 48);
    Band(m_view.m_hWnd, CPoint(2, 2), CPoint(40, 40)); // columns 0-1, rows 0-1
    EXPECT_EQ(Cell(0, 0), 0);
    EXPECT_EQ(Cell(1, 1), 0);
    EXPECT_EQ(Cell(1, 0), 1);
    EXPECT_EQ(Cell(0, 1), 1);
    EXPECT_EQ(SelectedCount(), 2);
}

TEST_F(MotionGridTest, CancelledBandCountsAsAClickAtItsStart)
{
    // The right button ends the band without accepting it.
    Gesture(m_view.m_hWnd, CPoint(5, 5),
            {{zr::MouseKind::Move, CPoint(50, 50), 0},
             {zr::MouseKind::Press, CPoint(50, 50), 2},
             {zr::MouseKind::Release, CPoint(50, 50), 2}});
    EXPECT_EQ(Cell(0, 0), 1);
    EXPECT_EQ(SelectedCount(), 1);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MotionGridTest, ReadOnlyViewIgnoresClicksAndBands)
{
    m_view.m_bReadOnly = 1;
    Gesture(m_view.m_hWnd, CPoint(30, 30));
    Band(m_view.m_hWnd, CPoint(5, 5), CPoint(100, 100));
    EXPECT_EQ(SelectedCount(), 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(MotionGridPicture, TintMakesSelectedCellsYellowish)
{
    CMotionGridView view;
    const BYTE px[6] = {50, 200, 100, 255, 0, 250}; // blue, green, red of two pixels
    ASSERT_TRUE(view.SetPicture(nullptr, px, FALSE, 2, 1));
    const BYTE tinted[6] = {0, 255, 180, 175, 80, 255};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(view.m_pPicture[i], px[i]);
        EXPECT_EQ(view.m_pTinted[i], tinted[i]) << i;
    }
    EXPECT_EQ(view.m_nWidth, 2);
    EXPECT_EQ(view.m_nHeight, 1);
    EXPECT_EQ(view.m_bPicture, 0); // the supplier sets it
}

// A 1920-wide channel in the padded YUV layout is 1952 pixels wide: more than the initial buffers hold.
TEST(MotionGridPicture, PaddedFullHdPictureFitsItsBuffer)
{
    CMotionGridView view;
    const int w = 1920 + 32, h = 1080;
    const size_t bytes = size_t(w) * h * 3;
    ASSERT_GT(bytes, CMotionGridView::kPictureBufferSize);
    std::vector<BYTE> pic(bytes, 10);
    pic[bytes - 3] = 1;
    pic[bytes - 2] = 2;
    pic[bytes - 1] = 3;
    ASSERT_TRUE(view.SetPicture(nullptr, pic.data(), TRUE, w, h));
    EXPECT_GE(view.m_nBufferSize, bytes);
    EXPECT_EQ(view.m_pPicture[bytes - 1], 3);
    EXPECT_EQ(view.m_pTinted[bytes - 3], 0);
    EXPECT_EQ(view.m_pTinted[bytes - 1], 83);
    // A smaller picture afterwards reuses the grown buffers.
    BYTE* before = view.m_pPicture;
    ASSERT_TRUE(view.SetPicture(nullptr, pic.data(), FALSE, 720, 480));
    EXPECT_EQ(view.m_pPicture, before);
}

TEST(MotionGridPicture, NonsenseSizesAreRefusedAndKeepThePreviousPicture)
{
    CMotionGridView view;
    std::vector<BYTE> pic(720 * 480 * 3, 7);
    ASSERT_TRUE(view.SetPicture(nullptr, pic.data(), FALSE, 720, 480));
    struct Case
    {
        int w, h;
        bool nullPixels;
    } cases[] = {{0, 480, false},   {720, 0, false},   {-720, 480, false}, {720, -480, false},
                 {5000, 10, false}, {10, 5000, false}, {720, 480, true}};
    for (const Case& c : cases)
    {
        EXPECT_FALSE(view.SetPicture(nullptr, c.nullPixels ? nullptr : pic.data(), TRUE, c.w, c.h))
            << c.w << "x" << c.h;
        EXPECT_EQ(view.m_nWidth, 720);
        EXPECT_EQ(view.m_nHeight, 480);
        EXPECT_FALSE(view.m_bCrop32);
    }
}

TEST_F(MotionGridTest, CroppedPictureShowsItsLeftColumnsStretchedAndSelectedCellsTinted)
{
    // 720 x 288: the left 688 columns grey, the right 32 blue.
    const int w = 720, h = 288;
    std::vector<BYTE> pic(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            BYTE* p = &pic[(size_t(y) * w + x) * 3];
            if (x < 688)
                p[0] = p[1] = p[2] = 100;
            else
            {
                p[0] = 255;
                p[1] = p[2] = 0;
            }
        }
    ASSERT_TRUE(m_view.SetPicture(nullptr, pic.data(), TRUE, w, h));
    m_view.m_bPicture = 1;
    m_view.SelectCell(0, 0, 23, 24);
    Repaint(m_view);
    // The right edge shows the picture's column 687, not the blue ones.
    EXPECT_EQ(SurfacePixel(m_view.m_hWnd, 366, 150), QColor(100, 100, 100));
    // A selected cell shows the tinted copy: blue - 80, green and red + 80.
    EXPECT_EQ(SurfacePixel(m_view.m_hWnd, 10, 10), QColor(180, 180, 20));
    // The outlines are black, one pixel outside each cell.
    EXPECT_EQ(SurfacePixel(m_view.m_hWnd, 46, 10), QColor(0, 0, 0));
    EXPECT_EQ(SurfacePixel(m_view.m_hWnd, 35, 36), QColor(100, 100, 100));

    // Without the crop the blue columns reach the right edge.
    ASSERT_TRUE(m_view.SetPicture(nullptr, pic.data(), FALSE, w, h));
    Repaint(m_view);
    EXPECT_EQ(SurfacePixel(m_view.m_hWnd, 366, 150), QColor(0, 0, 255));
}

TEST_F(MotionGridTest, WithoutPictureSelectedCellsShowTheSelectedLook)
{
    MakeSolidBitmap(m_view.m_bmpNoPicture, 368, 288, RGB(30, 40, 50));
    MakeSolidBitmap(m_view.m_bmpSelected, 368, 288, RGB(200, 180, 0));
    m_view.SelectCell(46, 48, 69, 72); // column 2, row 2
    Repaint(m_view);
    EXPECT_EQ(SurfacePixel(m_view.m_hWnd, 55, 60), QColor(200, 180, 0));
    EXPECT_EQ(SurfacePixel(m_view.m_hWnd, 80, 60), QColor(30, 40, 50));

    // A read-only view still shows a new picture.
    m_view.m_bReadOnly = 1;
    std::vector<BYTE> pic(size_t(368) * 288 * 3, 60);
    ASSERT_TRUE(m_view.SetPicture(nullptr, pic.data(), FALSE, 368, 288));
    m_view.m_bPicture = 1;
    Repaint(m_view);
    EXPECT_EQ(SurfacePixel(m_view.m_hWnd, 80, 60), QColor(60, 60, 60));
}

// ---- the schedule grid
// ------------------------------------------------------------------------------------------
namespace
{
class ScheduleGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_top.CreateEx(0, nullptr, "schedule", WS_POPUP | WS_VISIBLE, 100, 100, 400, 400, nullptr,
                                   nullptr));
        ASSERT_TRUE(
            m_view.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(10, 10, 360, 370), &m_top, 1201));
        for (int day = 0; day < 7; ++day)
            for (int hour = 0; hour < 24; ++hour)
                m_view.AddCell(day * 50, hour * 15, day * 50 + 50, hour * 15 + 15);
        m_schedule.assign(168, 0);
        m_view.m_pSchedule = m_schedule.data();
    }
    void TearDown() override
    {
        m_view.DestroyWindow();
        m_top.DestroyWindow();
    }
    // Value mode with a bitmap of its own colour for each value.
    void UseValueMode()
    {
        m_view.m_nMode = 1;
        for (int v = 0; v < 9; ++v)
            MakeSolidBitmap(m_view.m_bmpValue[v], 350, 360, Colour(v));
    }
    static COLORREF Colour(int v) { return RGB(20 * v, 100, 200 - 20 * v); }
    static QColor QColour(int v) { return QColor(20 * v, 100, 200 - 20 * v); }
    BYTE At(int day, int hour) const { return m_schedule[size_t(day * 24 + hour)]; }

    CWnd m_top;
    CScheduleGridView m_view;
    std::vector<BYTE> m_schedule;
};
} // namespace

TEST_F(ScheduleGridTest, CellBytesAreDayTimes24PlusHour)
{
    m_view.m_nMode = 1;
    m_view.SetCellValue(150, 150, 200, 165, 4); // day 3, hour 10
    EXPECT_EQ(m_schedule[82], 4);
    EXPECT_EQ(std::count(m_schedule.begin(), m_schedule.end(), 0), 167);
    CGridCell outside;
    outside.m_rect.SetRect(350, 0, 400, 15); // an eighth day
    EXPECT_EQ(CScheduleGridView::ScheduleIndexOf(&outside), -1);
    outside.m_rect.SetRect(0, 360, 50, 375); // a 25th hour
    EXPECT_EQ(CScheduleGridView::ScheduleIndexOf(&outside), -1);
}

TEST_F(ScheduleGridTest, ValueModeBandSetsTheCurrentValueAndShowsItsBitmap)
{
    UseValueMode();
    m_view.m_nValue = 5;
    Band(m_view.m_hWnd, CPoint(60, 8 * 15 + 2), CPoint(80, 12 * 15 + 10)); // day 1, hours 8 to 12
    for (int hour = 0; hour < 24; ++hour)
        EXPECT_EQ(At(1, hour), hour >= 8 && hour <= 12 ? 5 : 0) << hour;
    EXPECT_EQ(std::count(m_schedule.begin(), m_schedule.end(), 5), 5);
    Repaint(m_view);
    EXPECT_EQ(SurfacePixel(m_view.m_hWnd, 75, 10 * 15 + 7), QColour(5));
    EXPECT_EQ(SurfacePixel(m_view.m_hWnd, 75, 14 * 15 + 7), QColour(0));
}

TEST_F(ScheduleGridTest, ValueNineClearsOnClickButIsWrittenByABand)
{
    UseValueMode();
    m_view.SetCellValue(0, 0, 50, 15, 3);
    m_view.m_nValue = 9;
    Gesture(m_view.m_hWnd, CPoint(10, 5));
    EXPECT_EQ(At(0, 0), 0);
    Band(m_view.m_hWnd, CPoint(110, 2), CPoint(120, 20)); // day 2, hours 0 and 1
    EXPECT_EQ(At(2, 0), 9);
    EXPECT_EQ(At(2, 1), 9);
    // Value 9 has no bitmap: those cells show the background.
    Repaint(m_view);
    EXPECT_EQ(SurfacePixel(m_view.m_hWnd, 125, 7), QColour(0));
    // In value mode a click sets (not cycles) the current value.
    m_view.m_nValue = 2;
    Gesture(m_view.m_hWnd, CPoint(20, 5));
    Gesture(m_view.m_hWnd, CPoint(30, 10));
    EXPECT_EQ(At(0, 0), 2);
}

TEST_F(ScheduleGridTest, OnOffModeClickTogglesAndBandOnlySets)
{
    m_view.m_nMode = 0;
    Gesture(m_view.m_hWnd, CPoint(10, 5));
    EXPECT_EQ(At(0, 0), 1);
    Gesture(m_view.m_hWnd, CPoint(20, 10));
    EXPECT_EQ(At(0, 0), 0);
    m_view.SetCellValue(0, 15, 50, 30, 1);             // hour 1 on
    Band(m_view.m_hWnd, CPoint(5, 5), CPoint(40, 40)); // hours 0 to 2
    EXPECT_EQ(At(0, 0), 1);
    EXPECT_EQ(At(0, 1), 1);
    EXPECT_EQ(At(0, 2), 1);
    EXPECT_EQ(std::count(m_schedule.begin(), m_schedule.end(), 1), 3);
}

TEST(ScheduleGrid, FillAndClearTouchOnlyTheBytesOfExistingCells)
{
    CScheduleGridView view; // cells of day 0 only
    std::vector<BYTE> schedule(168, 0xEE);
    view.m_pSchedule = schedule.data();
    for (int hour = 0; hour < 24; ++hour)
        view.AddCell(0, hour * 15, 50, hour * 15 + 15);
    view.ClearAll();
    for (int i = 0; i < 168; ++i)
        EXPECT_EQ(schedule[size_t(i)], i < 24 ? 0 : 0xEE) << i;
    view.m_nMode = 1;
    view.m_nValue = 0x105; // the byte takes the low 8 bits
    view.FillAll();
    EXPECT_EQ(schedule[0], 5);
    EXPECT_EQ(schedule[23], 5);
    EXPECT_EQ(schedule[24], 0xEE);
    view.m_nMode = 0;
    view.FillAll();
    EXPECT_EQ(schedule[10], 1);
}

TEST_F(ScheduleGridTest, ReadOnlyGridIgnoresTheMouse)
{
    m_view.m_bReadOnly = 1;
    Gesture(m_view.m_hWnd, CPoint(10, 5));
    Band(m_view.m_hWnd, CPoint(5, 5), CPoint(200, 200));
    EXPECT_EQ(std::count(m_schedule.begin(), m_schedule.end(), 0), 168);
}
