// Window surfaces: DCs that draw into a window's persistent image from any thread.
#include "../../platform/src/surface.h"
#include "afxgdi.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <atomic>
#include <thread>

namespace
{
struct Surface : WindowSurface
{
    std::atomic<int> dirtyCalls{0};
    Surface(int w, int h)
    {
        image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        onDirty = [this] { ++dirtyCalls; };
    }
    QColor At(int x, int y)
    {
        std::lock_guard g(lock);
        return QColor::fromRgba(image.pixel(x, y));
    }
    // The part drawn since the last call (what the screen would take).
    QRegion TakePending()
    {
        std::lock_guard g(lock);
        QRegion r;
        r.swap(pending);
        return r;
    }
};
} // namespace

TEST(GdiSurface, DrawingLandsInTheSurfaceAndEachDrawingCallQueuesTheRepaintOfItsPart)
{
    Surface s(40, 30);
    HDC dc = CreateSurfaceDC(&s, nullptr);
    ASSERT_NE(dc, nullptr);
    RECT r{5, 5, 15, 10};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &r, red);
    EXPECT_EQ(s.dirtyCalls, 1); // at once, without waiting for the DC's end
    EXPECT_EQ(s.TakePending(), QRegion(5, 5, 10, 5));
    RECT far{30, 20, 60, 50}; // partly outside the surface
    FillRect(dc, &far, red);
    EXPECT_EQ(s.dirtyCalls, 2);
    EXPECT_EQ(s.TakePending(), QRegion(30, 20, 10, 10));
    Rectangle(dc, 20, 20, 30, 28);
    EXPECT_EQ(s.dirtyCalls, 3);
    ReleaseSurfaceDC(dc);
    EXPECT_EQ(s.dirtyCalls, 3); // the release itself draws nothing
    EXPECT_EQ(s.At(5, 5), QColor(255, 0, 0));
    EXPECT_EQ(s.At(14, 9), QColor(255, 0, 0));
    EXPECT_EQ(s.At(20, 20), QColor(0, 0, 0));
    EXPECT_EQ(s.At(0, 0).alpha(), 0);           // untouched pixels stay transparent
    EXPECT_EQ(GetPixel(dc, 5, 5), CLR_INVALID); // the DC is gone

    // A DC that only reads queues nothing.
    HDC idle = CreateSurfaceDC(&s, nullptr);
    SetTextColor(idle, RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(idle, 5, 5), RGB(255, 0, 0));
    RECT clipBox{};
    EXPECT_EQ(GetClipBox(idle, &clipBox), SIMPLEREGION);
    ReleaseSurfaceDC(idle);
    EXPECT_EQ(s.dirtyCalls, 3);
    s.TakePending();

    // The system clip of a paint limits its drawing.
    HDC paint = CreateSurfaceDC(&s, nullptr);
    SetSurfaceDCSystemClip(paint, QRegion(0, 0, 10, 10));
    RECT all{0, 0, 40, 30};
    FillRect(paint, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT box{};
    GetClipBox(paint, &box);
    EXPECT_EQ(box.right, 10);
    ReleaseSurfaceDC(paint);
    EXPECT_EQ(s.TakePending(), QRegion(0, 0, 10, 10)); // only what the clip let through
    EXPECT_EQ(s.At(9, 9), QColor(255, 255, 255));
    EXPECT_EQ(s.At(14, 9), QColor(255, 0, 0));
    DeleteObject(red);
}

TEST(GdiSurface, MemoryDcPictureBlitsToTheSurfaceAndBack)
{
    Surface s(20, 20);
    HDC win = CreateSurfaceDC(&s, nullptr);
    HDC mem = CreateCompatibleDC(win);
    HBITMAP bmp = CreateCompatibleBitmap(win, 10, 10);
    BITMAP bm{};
    GetObject(bmp, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT r{0, 0, 10, 10};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(mem, &r, green);
    SetPixel(mem, 3, 4, RGB(0, 0, 255));
    ASSERT_TRUE(BitBlt(win, 5, 5, 10, 10, mem, 0, 0, SRCCOPY));
    ReleaseSurfaceDC(win);
    EXPECT_EQ(s.At(5, 5), QColor(0, 255, 0));
    EXPECT_EQ(s.At(8, 9), QColor(0, 0, 255));
    EXPECT_EQ(s.At(4, 4).alpha(), 0);
    EXPECT_EQ(s.dirtyCalls, 1);
    EXPECT_EQ(s.TakePending(), QRegion(5, 5, 10, 10));

    // What the window shows can be copied back into a memory DC.
    HDC again = CreateSurfaceDC(&s, nullptr);
    FillRect(mem, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ASSERT_TRUE(BitBlt(mem, 0, 0, 10, 10, again, 5, 5, SRCCOPY));
    EXPECT_EQ(GetPixel(mem, 3, 4), RGB(0, 0, 255));
    ReleaseSurfaceDC(again);
    EXPECT_EQ(s.dirtyCalls, 1); // reading the surface is not drawing into it
    EXPECT_TRUE(s.TakePending().isEmpty());
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteObject(green);
    DeleteDC(mem);
}

TEST(GdiSurface, AWorkerDrawsWhileTheGuiThreadReads)
{
    Surface s(64, 48);
    constexpr int kRounds = 300;
    std::atomic<bool> done{false};
    std::thread worker(
        [&]
        {
            for (int i = 0; i < kRounds; ++i)
            {
                HDC dc = CreateSurfaceDC(&s, nullptr);
                CDC* cdc = CDC::FromHandle(dc);
                const COLORREF c = (i % 2) ? RGB(255, 0, 0) : RGB(0, 0, 255);
                cdc->FillSolidRect(0, 0, 64, 48, c);
                cdc->SetBkMode(TRANSPARENT);
                cdc->TextOut(2, 2, "12:34:56");
                ReleaseSurfaceDC(dc);
            }
            done = true;
        });
    // The GUI thread copies the surface as a paint event would and finds whole fills, never a torn one.
    int reads = 0;
    while (!done || reads == 0)
    {
        QImage copy;
        {
            std::lock_guard g(s.lock);
            copy = s.image.copy();
        }
        const QRgb corner = copy.pixel(63, 47);
        for (int y = 20; y < 48; y += 7)
            for (int x = 0; x < 64; x += 5)
                ASSERT_EQ(copy.pixel(x, y), corner);
        ++reads;
    }
    worker.join();
    EXPECT_EQ(s.dirtyCalls, 2 * kRounds);       // the fill and the text of every round
    EXPECT_EQ(s.At(63, 47), QColor(255, 0, 0)); // the last round's colour
}
