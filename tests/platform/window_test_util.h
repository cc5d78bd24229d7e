// Helpers shared by the window-system tests.
#pragma once

#include "afxwin.h"

#include "../../platform/src/wndinternal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace wtest
{
// Runs the GUI thread's events until pred() holds (true) or the time is up (false).
inline bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 10000)
{
    QElapsedTimer t;
    t.start();
    zr::EnsureWake();
    while (!pred())
    {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline void PumpFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline QPoint ScreenOf(HWND h, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(h, &p);
    return QPoint(p.x, p.y);
}

// A press and release of the left button at client point (x, y) of window h, routed as real input.
inline void Click(HWND h, int x, int y)
{
    HWND top = GetAncestor(h, GA_ROOT);
    QPoint p = ScreenOf(h, x, y);
    zr::RouteMouse(top, zr::MouseKind::Move, p, 0, 0);
    zr::RouteMouse(top, zr::MouseKind::Press, p, 1, 0);
    zr::RouteMouse(top, zr::MouseKind::Release, p, 1, 0);
}

inline void Key(HWND top, UINT vk, const char* text = "", bool shift = false)
{
    zr::RouteKey(top, true, vk, text, false, false, shift, false);
    zr::RouteKey(top, false, vk, "", false, false, shift, false);
}
} // namespace wtest
