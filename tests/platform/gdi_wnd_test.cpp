// The window DCs: CPaintDC in a paint handler and CClientDC from a worker thread, seen in the window's
// surface.
#include "afxwin.h"
#include "window_test_util.h"

#include <gtest/gtest.h>

#include <QColor>

#include <atomic>
#include <thread>

namespace
{
QColor SurfacePixel(HWND h, int x, int y)
{
    WindowSurface* s = zr::SurfaceOfWindow(h);
    if (!s)
        return QColor();
    std::lock_guard g(s->lock);
    if (!s->image.rect().contains(x, y))
        return QColor();
    return QColor::fromRgba(s->image.pixel(x, y));
}

// Paints through an off-screen bitmap, copied to the paint DC in one transfer.
class CPaintedWnd : public CWnd
{
public:
    std::atomic<int> paints{0};
    CWnd* windowOfDc = nullptr;
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        windowOfDc = dc.GetWindow();
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap bmp;
        bmp.CreateCompatibleBitmap(&dc, 40, 30);
        CBitmap* old = mem.SelectObject(&bmp);
        mem.FillSolidRect(0, 0, 40, 30, RGB(0, 128, 255));
        mem.SetPixel(5, 6, RGB(255, 255, 0));
        dc.BitBlt(10, 10, 40, 30, &mem, 0, 0, SRCCOPY);
        mem.SelectObject(old);
        ++paints;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintedWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()
} // namespace

TEST(GdiWindowDc, PaintDcDrawsIntoTheWindowSurface)
{
    CPaintedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "painted", WS_POPUP | WS_VISIBLE, 0, 0, 120, 80, nullptr, nullptr));
    wnd.Invalidate(FALSE);
    UpdateWindow(wnd.m_hWnd);
    ASSERT_TRUE(wtest::PumpUntil([&] { return wnd.paints > 0; }));
    EXPECT_EQ(wnd.windowOfDc, &wnd);
    EXPECT_EQ(SurfacePixel(wnd.m_hWnd, 10, 10), QColor(0, 128, 255));
    EXPECT_EQ(SurfacePixel(wnd.m_hWnd, 15, 16), QColor(255, 255, 0));
    EXPECT_EQ(SurfacePixel(wnd.m_hWnd, 49, 39), QColor(0, 128, 255));
    wnd.DestroyWindow();
}

TEST(GdiWindowDc, ClientDcOfAWorkerThreadDrawsIntoTheWindow)
{
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "clock", WS_POPUP | WS_VISIBLE, 0, 0, 120, 80, nullptr, nullptr));
    UpdateWindow(wnd.m_hWnd);
    std::thread worker(
        [&]
        {
            // As the clock thread draws its digits: a client DC, a font and text on a filled box.
            CClientDC dc(&wnd);
            CFont font;
            LOGFONT lf{};
            lf.lfHeight = PointSizeToHeight(9);
            lf.lfWeight = FW_BOLD;
            strcpy(lf.lfFaceName, "Arial Bold");
            font.CreateFontIndirect(&lf);
            CFont* old = dc.SelectObject(&font);
            dc.FillSolidRect(0, 40, 100, 20, RGB(20, 30, 40));
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(RGB(255, 255, 255));
            CRect rc(0, 40, 100, 60);
            dc.DrawText("12:34:56", &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            dc.SelectObject(old);
        });
    worker.join();
    EXPECT_EQ(SurfacePixel(wnd.m_hWnd, 0, 40), QColor(20, 30, 40));
    int light = 0;
    for (int y = 40; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            light += SurfacePixel(wnd.m_hWnd, x, y).red() > 200;
    EXPECT_GT(light, 10); // the digits
    wtest::PumpFor(50);   // the queued repaint runs on the GUI thread
    wnd.DestroyWindow();
}

TEST(GdiWindowDc, AKeptDcShowsEachDrawingAndOnlyThePartItDrew)
{
    // As a video cell is drawn from its decoder thread: one DC kept for the window's life, one copy of a
    // composed picture per frame. Each copy reaches the screen without the DC being released, and only the
    // copied rectangle is repainted, not the whole window.
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "cells", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr));
    UpdateWindow(wnd.m_hWnd);
    wtest::PumpFor(50);
    zr::TakeShownAreaForTesting(wnd.m_hWnd, nullptr); // from here on
    HDC hdc = GetDC(wnd.m_hWnd);
    HDC mem = CreateCompatibleDC(hdc);
    HBITMAP bmp = CreateCompatibleBitmap(hdc, 50, 40);
    HGDIOBJ old = SelectObject(mem, bmp);
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 0, 255)};
    for (COLORREF c : colours)
    {
        std::thread worker(
            [&]
            {
                RECT rc{0, 0, 50, 40};
                HBRUSH br = CreateSolidBrush(c);
                FillRect(mem, &rc, br);
                DeleteObject(br);
                BitBlt(hdc, 100, 60, 50, 40, mem, 0, 0, SRCCOPY);
            });
        worker.join();
        int area = 0;
        RECT shown{};
        ASSERT_TRUE(
            wtest::PumpUntil([&] { return (area = zr::TakeShownAreaForTesting(wnd.m_hWnd, &shown)) > 0; }));
        EXPECT_EQ(area, 50 * 40);
        EXPECT_EQ(shown.left, 100);
        EXPECT_EQ(shown.top, 60);
        EXPECT_EQ(shown.right, 150);
        EXPECT_EQ(shown.bottom, 100);
        EXPECT_EQ(SurfacePixel(wnd.m_hWnd, 120, 80), QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(wnd.m_hWnd, hdc);
    wnd.DestroyWindow();
}
