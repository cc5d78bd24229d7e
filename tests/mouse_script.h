// Mouse events at screen points fed to a top-level window's widget one at a time from a timer, as the window
// system gives them: each is made when it is sent (Qt's events of one device share their point state, so they
// cannot be made ahead), and a press that starts a nested loop (a drag) does not stop the ones after it.
#pragma once

#include "afxwin.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace zr
{
// The widget that takes a window's input events (platform/src/wndinternal.h).
QWidget* WidgetOfWindow(HWND hWnd);
} // namespace zr

namespace zrtest
{
struct MouseStep
{
    QEvent::Type type;
    QPoint global;
    Qt::MouseButton button;   // the button pressed or released (NoButton for a move)
    Qt::MouseButtons buttons; // the buttons held after the event
    HWND hTop = nullptr;      // the top-level window the window system gives it to (null: the script's)
};

class MouseScript
{
public:
    MouseScript(HWND hTop, std::vector<MouseStep> steps) : m_hTop(hTop), m_steps(std::move(steps))
    {
        QTimer::singleShot(5, &m_context, [this] { Next(); });
    }
    bool Done() const { return m_next >= m_steps.size(); }

private:
    void Next()
    {
        if (Done())
            return;
        const MouseStep s = m_steps[m_next++];
        // The next step is timed before this one is sent: a press may not return until the release.
        QTimer::singleShot(5, &m_context, [this] { Next(); });
        const HWND hTop = s.hTop != nullptr ? s.hTop : m_hTop;
        QWidget* pWidget = zr::WidgetOfWindow(hTop);
        if (pWidget == nullptr)
            return;
        RECT rc;
        ::GetWindowRect(hTop, &rc);
        const QPointF local(s.global.x() - rc.left, s.global.y() - rc.top);
        QMouseEvent e(s.type, local, local, QPointF(s.global), s.button, s.buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(pWidget, &e);
    }

    HWND m_hTop;
    std::vector<MouseStep> m_steps;
    size_t m_next = 0;
    QObject m_context;
};
} // namespace zrtest
