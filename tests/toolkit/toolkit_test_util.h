// Helpers shared by the toolkit tests: solid-colour strips, surface pixels and a parent that logs what its
// controls tell it.
#pragma once

#include "afxwin.h"
#include "../platform/window_test_util.h"

#include <gtest/gtest.h>

#include <QColor>

#include <string>
#include <vector>

namespace ttest
{
// A strip of frames of w x h, frame i filled with colours[i].
inline HBITMAP MakeStrip(int w, int h, const std::vector<COLORREF>& colours)
{
    int frames = int(colours.size());
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(w * frames, h, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    for (int i = 0; i < frames; ++i)
    {
        RECT r{i * w, 0, (i + 1) * w, h};
        HBRUSH b = CreateSolidBrush(colours[size_t(i)]);
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return bmp;
}

// Eight distinct frame colours.
inline std::vector<COLORREF> FrameColours()
{
    return {RGB(10, 0, 0),  RGB(0, 20, 0),  RGB(0, 0, 30),   RGB(40, 40, 0),
            RGB(0, 50, 50), RGB(60, 0, 60), RGB(70, 70, 70), RGB(80, 90, 100)};
}

inline COLORREF SurfacePixel(HWND h, int x, int y)
{
    WindowSurface* s = zr::SurfaceOfWindow(h);
    if (!s)
        return CLR_INVALID;
    std::lock_guard g(s->lock);
    if (!s->image.rect().contains(x, y))
        return CLR_INVALID;
    QColor c = QColor::fromRgba(s->image.pixel(x, y));
    return RGB(c.red(), c.green(), c.blue());
}

inline int CountSurfaceColour(HWND h, COLORREF colour)
{
    WindowSurface* s = zr::SurfaceOfWindow(h);
    if (!s)
        return 0;
    std::lock_guard g(s->lock);
    int n = 0;
    for (int y = 0; y < s->image.height(); ++y)
        for (int x = 0; x < s->image.width(); ++x)
        {
            QColor c = QColor::fromRgba(s->image.pixel(x, y));
            n += RGB(c.red(), c.green(), c.blue()) == colour;
        }
    return n;
}

// Paints what is pending and waits until pixel (x, y) of h shows colour.
inline bool WaitForPixel(HWND h, int x, int y, COLORREF colour)
{
    return wtest::PumpUntil([&] { return SurfacePixel(h, x, y) == colour; }, 5000);
}

// A top-level window that logs WM_SKIN_BUTTON and WM_COMMAND from its children.
class CLogParent : public CWnd
{
public:
    std::vector<std::string> log;
    std::function<void(UINT code, HWND from)> onCommand;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == 0x0400 + 2000) // WM_SKIN_BUTTON
            log.push_back("skin " + std::to_string(lParam));
        else if (message == WM_COMMAND)
        {
            UINT code = HIWORD(wParam);
            log.push_back(code == BN_CLICKED ? "clicked" : code == BN_DOUBLECLICKED ? "dblclk" : "command");
            if (onCommand)
                onCommand(code, reinterpret_cast<HWND>(lParam));
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    BOOL CreateTop(int w = 300, int h = 200)
    {
        return CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 100, 100, w, h, nullptr, nullptr);
    }
};

// A template-like child control of class cls, to be subclassed as DDX_Control does.
inline HWND MakeChild(CWnd& parent, const char* cls, DWORD style, const RECT& rc, int id,
                      const char* text = "")
{
    return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, rc.left, rc.top, rc.right - rc.left,
                          rc.bottom - rc.top, parent.m_hWnd, reinterpret_cast<HMENU>(intptr_t(id)), nullptr,
                          nullptr);
}
} // namespace ttest
