// The QWidget behind every HWND: top-level windows are native, children are alien widgets that only show
// their surface. Input arrives at the top-level widget and is routed as Windows messages by the window
// system (children are transparent to Qt's mouse handling).
#pragma once

#include "wndinternal.h"

#include <QWidget>

namespace zr
{
class WindowWidget : public QWidget
{
public:
    WindowWidget(HWND hWnd, QWidget* parent, Qt::WindowFlags flags);

    HWND m_hWnd;
    int m_inEvent = 0;   // > 0 while this widget handles an event (deletion must wait)
    bool m_dead = false; // the window is gone; the widget only waits for deletion

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }
};

// Flags of the native window for a top-level window's styles.
Qt::WindowFlags TopLevelFlags(DWORD style, DWORD exStyle);
} // namespace zr
