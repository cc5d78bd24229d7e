// The QWidget behind every HWND: top-level windows are native, children are alien widgets that only show
// their surface. Input arrives at the top-level widget and is routed as Windows messages by the window
// system (children are transparent to Qt's mouse handling).
#pragma once

#include "wndinternal.h"

#include <QWidget>
#include <QWindow>

namespace zr
{
class WindowWidget : public QWidget
{
public:
    WindowWidget(HWND hWnd, QWidget* parent, Qt::WindowFlags flags);

    // The native window of a top-level widget, created now if it is not yet (QWidget::winId() would make the
    // owner's children native too).
    QWindow* NativeWindow()
    {
        create();
        return windowHandle();
    }

    HWND m_hWnd;
    int m_inEvent = 0;   // > 0 while this widget handles an event (deletion must wait)
    bool m_dead = false; // the window is gone; the widget only waits for deletion

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    bool HandleEvent(QEvent* event);
};

// Hands the widgets of destroyed windows whose handlers have all returned to Qt's deferred delete; a widget's
// outermost event handler calls it as it returns.
void ReleaseDoomedWidgets();

// Whether an event of this type is the user's input to a window: the mouse, its wheel, the keys.
bool IsInputEvent(QEvent::Type type);

} // namespace zr
