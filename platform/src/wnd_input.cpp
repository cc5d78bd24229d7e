// The widgets behind windows, and input: Qt's mouse and key events become Windows messages (hit testing,
// capture, mouse-leave tracking, double clicks, WM_CHAR), the non-client move/size loop, cursors, key state.
#include "wndinternal.h"
#include "wndwidget.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <set>

namespace zr
{
namespace
{
QPoint g_cursor;
bool g_cursorKnown = false;
bool g_keyDown[256];
bool g_keyToggled[256];
int g_buttons = 0; // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON
HWND g_trackHwnd = nullptr;
HWND g_cursorTop = nullptr;
HCURSOR g_cursorHandle = nullptr;
int g_showCursor = 0;

struct DownInfo
{
    HWND hwnd = nullptr;
    int button = 0;
    qint64 time = -1;
    bool stamped = false; // time is the window system's stamp of the press, not the layer's clock
    QPoint pos;
} g_lastDown;
QElapsedTimer g_clock;

struct MoveLoop
{
    bool active = false;
    HWND hwnd = nullptr;
    int hit = 0;
    QRect start;
    QPoint startPt;
    POINT minTrack{1, 1};
    POINT maxTrack{100000, 100000};
} g_moveLoop;

bool IsOffscreen()
{
    return OffscreenPlatform();
}

// A window's own hit test when it cannot be asked (another thread): statics without SS_NOTIFY are
// transparent, everything else is client area.
int StaticHitTest(const WndPtr& rec)
{
    if (rec->kind == WndKind::Static && !(rec->style & SS_NOTIFY))
        return HTTRANSPARENT;
    return HTCLIENT;
}

int AskHitTest(const WndPtr& rec, QPoint screen)
{
    if (!IsGuiThread())
        return StaticHitTest(rec);
    LRESULT r = SendMessage(rec->hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x(), screen.y()));
    return int(LONG(r)); // handlers that return UINT still give -1 for HTTRANSPARENT
}

bool ContainsOnScreen(const WndPtr& rec, QPoint screen)
{
    QPoint o = ClientOriginOnScreen(rec->hwnd);
    QRect r;
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        r = QRect(o, rec->rect.size());
    }
    if (!r.contains(screen))
        return false;
    if (rec->hasMask && !rec->mask.contains(screen - o))
        return false;
    return true;
}

bool VisibleStyle(const WndPtr& rec)
{
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    return (rec->style & WS_VISIBLE) != 0;
}

bool Disabled(const WndPtr& rec)
{
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    return (rec->style & WS_DISABLED) != 0;
}

// What takes the activation a disabled window is given (ActivationTargetOf): the topmost modal window that
// runs over it; for a window disabled otherwise, a window it owns that shows.
WndPtr ActivationTarget(HWND h, int depth)
{
    if (WndPtr modal = FindWnd(ModalWindowOver(h)); modal && modal->widget)
        return modal;
    WndPtr to;
    for (auto& t : TopLevelWindows())
        if (t->owner == h && VisibleStyle(t) && t->widget && (!to || (t->modalLoop && !to->modalLoop)))
            to = t;
    if (to && Disabled(to))
        return depth < 16 ? ActivationTarget(to->hwnd, depth + 1) : nullptr;
    return to;
}

// The window of the tree under h that gets the mouse at screen point pt: children in z-order first; a child
// answering HTTRANSPARENT or disabled lets the point through to what lies below. A disabled window is not
// asked, nor are its children: a window that takes no input sees no hit test either (a frame that closes its
// popups when the pointer passes over it keeps them while a box holds it).
HWND HitTestTree(const WndPtr& rec, QPoint pt, int* hitOut)
{
    if (Disabled(rec))
        return nullptr;
    std::vector<HWND> kids;
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        kids = rec->children;
    }
    for (HWND c : kids)
    {
        auto cr = FindWnd(c);
        if (!cr || !VisibleStyle(cr) || !ContainsOnScreen(cr, pt))
            continue;
        if (HWND r = HitTestTree(cr, pt, hitOut))
            return r;
    }
    int hit = AskHitTest(rec, pt);
    if (hit == HTTRANSPARENT)
        return nullptr;
    if (hitOut)
        *hitOut = hit;
    return rec->hwnd;
}

// X gives the pointer to the window that shows at its point. A window of the program's above that one which
// shows only part of itself (SetWindowShownRgn) takes the pointer in the part it does not show as well.
HWND TopLevelTakingPointer(HWND hTop, QPoint global)
{
    for (const WndPtr& t : TopLevelWindows())
    {
        if (t->hwnd == hTop)
            break; // the windows below the one that has the pointer are hidden by it
        if (t->hasShown && t->widget != nullptr && t->widget->isVisible() && VisibleStyle(t) &&
            ContainsOnScreen(t, global))
            return t->hwnd;
    }
    return hTop;
}

UINT MkFlags()
{
    UINT f = UINT(g_buttons);
    if (g_keyDown[VK_SHIFT])
        f |= MK_SHIFT;
    if (g_keyDown[VK_CONTROL])
        f |= MK_CONTROL;
    return f;
}

bool PreTranslateAndDispatch(MSG* m)
{
    m->pt.x = g_cursor.x();
    m->pt.y = g_cursor.y();
    CWinApp* app = AfxGetApp();
    BOOL eaten;
    if (app)
        eaten = app->PreTranslateMessage(m);
    else
    {
        CWinThread walker;
        eaten = walker.CWinThread::PreTranslateMessage(m);
    }
    if (!eaten && FindWnd(m->hwnd))
        DispatchMessage(m);
    return eaten;
}

void SendLeaveIfTracking(HWND now)
{
    if (g_trackHwnd && g_trackHwnd != now)
    {
        HWND h = g_trackHwnd;
        g_trackHwnd = nullptr;
        PostMessage(h, WM_MOUSELEAVE, 0, 0);
    }
}

Qt::CursorShape ShapeOfCursor(HCURSOR h)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(h);
    switch (v)
    {
    case 32513:
        return Qt::IBeamCursor;
    case 32514:
        return Qt::WaitCursor;
    case 32515:
        return Qt::CrossCursor;
    case 32516:
        return Qt::UpArrowCursor;
    case 32642:
        return Qt::SizeFDiagCursor;
    case 32643:
        return Qt::SizeBDiagCursor;
    case 32644:
        return Qt::SizeHorCursor;
    case 32645:
        return Qt::SizeVerCursor;
    case 32646:
        return Qt::SizeAllCursor;
    case 32648:
        return Qt::ForbiddenCursor;
    case 32649:
        return Qt::PointingHandCursor;
    case 32650:
        return Qt::BusyCursor;
    case 32651:
        return Qt::WhatsThisCursor;
    case 0:
        return Qt::BlankCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void ApplyCursor()
{
    auto top = FindWnd(g_cursorTop);
    if (!top || !top->widget)
        return;
    Qt::CursorShape shape = g_showCursor < 0 ? Qt::BlankCursor : ShapeOfCursor(g_cursorHandle);
    if (top->widget->cursor().shape() != shape)
        top->widget->setCursor(shape);
}
} // namespace

bool OffscreenPlatform()
{
    static const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    return offscreen;
}

// ---- the widget ------------------------------------------------------------------------------------------
WindowWidget::WindowWidget(HWND hWnd, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_hWnd(hWnd)
{
    setMouseTracking(true);
    setFocusPolicy(isWindow() ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_KeyCompression, false);
    if (!isWindow())
        setAttribute(Qt::WA_NoSystemBackground);
}

void WindowWidget::paintEvent(QPaintEvent* e)
{
    if (m_dead)
        return;
    auto rec = FindWnd(m_hWnd);
    if (!rec)
        return;
    QPainter p(this);
    // Rectangle by rectangle, each with a clip of its own: an image without alpha (an opaque window's) is
    // then copied row by row; under a clip of several rectangles it would be blended pixel by pixel. The
    // surface is locked for a band of rows at a time, so that threads drawing into the window (decoders,
    // many at once) wait for a short copy at most, never for the whole repaint.
    constexpr int kBandRows = 64;
    for (const QRect& r : e->region())
    {
        for (int top = r.top(); top <= r.bottom(); top += kBandRows)
        {
            const QRect band(r.left(), top, r.width(), std::min(kBandRows, r.bottom() + 1 - top));
            p.setClipRect(band);
            std::lock_guard<std::mutex> lk(rec->surface.lock);
            p.drawImage(band.topLeft(), rec->surface.image, band);
        }
    }
}

static UINT VkOfQtKey(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return UINT('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return UINT('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return UINT(VK_F1 + (key - Qt::Key_F1));
    switch (key)
    {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Menu:
        return VK_APPS;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_Plus:
        return VK_OEM_PLUS;
    case Qt::Key_Minus:
        return VK_OEM_MINUS;
    case Qt::Key_Comma:
        return VK_OEM_COMMA;
    case Qt::Key_Period:
        return VK_OEM_PERIOD;
    default:
        return 0;
    }
}

namespace
{
// One handler of a widget counted while it runs, and given back however it leaves: an exception out of the
// handler too, or the widget of a window destroyed under it would wait for deletion for good. The widget is
// read through a guarded pointer, so one that went all the same (the window system's shutdown deletes every
// widget) is not touched.
class HandlerDepth
{
public:
    explicit HandlerDepth(WindowWidget* pWidget) : m_pWidget(pWidget) { ++pWidget->m_inEvent; }
    ~HandlerDepth()
    {
        if (m_pWidget != nullptr && --m_pWidget->m_inEvent == 0)
            ReleaseDoomedWidgets();
    }
    HandlerDepth(const HandlerDepth&) = delete;
    HandlerDepth& operator=(const HandlerDepth&) = delete;

private:
    QPointer<WindowWidget> m_pWidget;
};
} // namespace

bool IsInputEvent(QEvent::Type type)
{
    switch (type)
    {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

// Counts the handlers of this widget that run, so that a window destroyed under one (a click that closes it)
// keeps its widget until the last has returned (DeleteWidget). Nothing of the widget is touched after the
// deferred delete, which frees it.
bool WindowWidget::event(QEvent* e)
{
    if (e->type() == QEvent::DeferredDelete)
        return QWidget::event(e);
    const HandlerDepth depth(this);
    return HandleEvent(e);
}

bool WindowWidget::HandleEvent(QEvent* e)
{
    if (m_dead)
        return IsInputEvent(e->type()) || QWidget::event(e);
    HWND self = m_hWnd;
    switch (e->type())
    {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    {
        auto* me = static_cast<QMouseEvent*>(e);
        int button = me->button() == Qt::LeftButton     ? 1
                     : me->button() == Qt::RightButton  ? 2
                     : me->button() == Qt::MiddleButton ? 3
                                                        : 0;
        auto mods = me->modifiers();
        SetModifierState(mods & Qt::ShiftModifier, mods & Qt::ControlModifier, mods & Qt::AltModifier);
        MouseKind kind = e->type() == QEvent::MouseMove             ? MouseKind::Move
                         : e->type() == QEvent::MouseButtonRelease  ? MouseKind::Release
                         : e->type() == QEvent::MouseButtonDblClick ? MouseKind::DoubleClick
                                                                    : MouseKind::Press;
        if (kind == MouseKind::Move || button)
        {
            if (isWindow())
                RouteMouse(self, kind, me->globalPosition().toPoint(), button, 0, me->timestamp());
        }
        e->accept();
        return true;
    }
    case QEvent::Wheel:
    {
        auto* we = static_cast<QWheelEvent*>(e);
        if (isWindow())
            RouteMouse(self, MouseKind::Wheel, we->globalPosition().toPoint(), 0, we->angleDelta().y());
        e->accept();
        return true;
    }
    case QEvent::Leave:
        if (isWindow())
            RouteMouse(self, MouseKind::Leave, g_cursor, 0, 0);
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    {
        auto* ke = static_cast<QKeyEvent*>(e);
        auto mods = ke->modifiers();
        UINT vk = VkOfQtKey(ke->key());
        if (isWindow())
            RouteKey(self, e->type() == QEvent::KeyPress, vk, ke->text().toStdString(),
                     mods & Qt::AltModifier, mods & Qt::ControlModifier, mods & Qt::ShiftModifier,
                     ke->isAutoRepeat());
        e->accept();
        return true;
    }
    case QEvent::ShortcutOverride:
        e->accept();
        return true;
    case QEvent::WindowActivate:
        if (isWindow())
        {
            auto rec = FindWnd(self);
            if (rec && Disabled(rec))
            {
                // A window disabled by a modal dialog hands the activation to that dialog (a toolkit's dialog
                // among them).
                QWidget* to = ModalBoxWidgetOver(self);
                if (to == nullptr)
                    if (WndPtr target = ActivationTarget(self, 0))
                        to = target->widget;
                if (to != nullptr)
                {
                    to->activateWindow();
                    if (!OffscreenPlatform())
                        to->raise();
                }
            }
            else
                SetActiveInternal(self, true);
        }
        break;
    case QEvent::WindowDeactivate:
        if (isWindow() && ActiveWindow() == self && !QApplication::activeWindow())
            SetActiveInternal(nullptr, true);
        // The window system told of the activation after the window had gone from the screen (a click on it,
        // then its hide): the keyboard went with it.
        if (isWindow() && !isVisible() && !QApplication::activeWindow())
            HandActivationOn(self);
        break;
    case QEvent::Close:
        if (isWindow() && FindWnd(self))
        {
            e->ignore();
            DeliverCloseRequest(self);
            return true;
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (isWindow() && e->spontaneous())
        {
            auto rec = FindWnd(self);
            if (rec)
            {
                QRect g = geometry();
                QRect cur;
                {
                    std::lock_guard<std::recursive_mutex> lk(WndLock());
                    cur = rec->appliedRect;
                }
                if (g != cur && !g.isEmpty())
                {
                    // The window manager moved or sized the window.
                    {
                        std::lock_guard<std::recursive_mutex> lk(WndLock());
                        rec->rect = g;
                        rec->appliedRect = g;
                    }
                    if (g.size() != cur.size())
                    {
                        SurfaceResizeOf(rec.get());
                        SendMessage(self, WM_SIZE, isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED,
                                    MAKELPARAM(g.width(), g.height()));
                        InvalidateInternal(self, nullptr, true, true);
                    }
                    if (g.topLeft() != cur.topLeft())
                        SendMessage(self, WM_MOVE, 0, MAKELPARAM(g.x(), g.y()));
                    if (!(g_moveLoop.active && g_moveLoop.hwnd == self))
                        ScheduleExitSizeMove(self);
                }
            }
        }
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

// ---- input routing ------------------------------------------------------------------------------------
void SetMouseButtonState(int button, bool down)
{
    int bit = button == 1 ? MK_LBUTTON : button == 2 ? MK_RBUTTON : button == 3 ? MK_MBUTTON : 0;
    int vk = button == 1 ? VK_LBUTTON : button == 2 ? VK_RBUTTON : button == 3 ? VK_MBUTTON : 0;
    g_buttons = down ? (g_buttons | bit) : (g_buttons & ~bit);
    if (vk)
        g_keyDown[vk] = down;
}

void SetModifierState(bool shift, bool ctrl, bool alt)
{
    g_keyDown[VK_SHIFT] = shift;
    g_keyDown[VK_CONTROL] = ctrl;
    g_keyDown[VK_MENU] = alt;
}

static void MoveLoopMouse(MouseKind kind, QPoint global);

void RouteMouse(HWND hTop, MouseKind kind, QPoint global, int button, int wheelDelta, quint64 eventTime)
{
    g_cursor = global;
    g_cursorKnown = true;
    if (kind == MouseKind::Press || kind == MouseKind::DoubleClick)
        SetMouseButtonState(button, true);
    else if (kind == MouseKind::Release)
        SetMouseButtonState(button, false);
    // A move or size loop ends when its window loses the capture (a box that opened took it away), even while
    // a loop run above it keeps the loop itself from returning.
    if (g_moveLoop.active && CaptureWindow() != g_moveLoop.hwnd)
        g_moveLoop.active = false;
    if (g_moveLoop.active)
    {
        MoveLoopMouse(kind, global);
        return;
    }
    const HWND hUnderPointer = hTop;
    if (kind != MouseKind::Leave && !CaptureWindow())
        hTop = TopLevelTakingPointer(hTop, global);
    auto top = FindWnd(hTop);
    if (!top)
        return;
    g_cursorTop = hTop;
    if (kind == MouseKind::Leave)
    {
        if (!CaptureWindow())
            SendLeaveIfTracking(nullptr);
        return;
    }
    HWND capture = CaptureWindow();
    HWND target = nullptr;
    int hit = HTCLIENT;
    if (capture)
        target = capture;
    else
    {
        if (Disabled(top))
            return; // a window disabled by a modal dialog gets no input
        if (!ContainsOnScreen(top, global))
        {
            SendLeaveIfTracking(nullptr);
            return;
        }
        target = HitTestTree(top, global, &hit);
        if (!target)
        {
            SendLeaveIfTracking(nullptr);
            return;
        }
    }
    if (kind == MouseKind::Wheel)
    {
        // The wheel turns what lies under the pointer, whichever window has the keyboard (a list scrolls
        // without a click into it first); a window that does not take it hands it to its parent.
        MSG m{target,
              WM_MOUSEWHEEL,
              MAKEWPARAM(MkFlags(), short(wheelDelta)),
              MAKELPARAM(global.x(), global.y()),
              0,
              {}};
        PreTranslateAndDispatch(&m);
        return;
    }
    SendLeaveIfTracking(target);

    UINT msg = WM_MOUSEMOVE;
    bool dbl = false;
    if (kind == MouseKind::Press || kind == MouseKind::DoubleClick)
    {
        // A double click is judged by when the two presses were made, as the window system stamped them, not
        // by when they are handled: a program busy between them still gets its double click, and two presses
        // handled together after a busy spell are not taken for one.
        if (!g_clock.isValid())
            g_clock.start();
        const bool stamped = eventTime != 0;
        const qint64 now = stamped ? qint64(eventTime) : g_clock.elapsed();
        QPoint d = global - g_lastDown.pos;
        dbl = g_lastDown.hwnd == target && g_lastDown.button == button && g_lastDown.time >= 0 &&
              g_lastDown.stamped == stamped && now >= g_lastDown.time &&
              now - g_lastDown.time <= qint64(GetDoubleClickTime()) && std::abs(d.x()) <= 2 &&
              std::abs(d.y()) <= 2;
        g_lastDown = dbl ? DownInfo{} : DownInfo{target, button, now, stamped, global};
        msg = button == 1   ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN)
              : button == 2 ? (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN)
                            : (dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN);
        if (ActiveWindow() != hTop)
            SetActiveWindow(hTop);
        else if (hTop != hUnderPointer && top->widget != nullptr)
            // The window system gave the press to the window that shows under the pointer, and Qt asked it to
            // activate that one; the window that takes the pointer there asks after it, so it keeps the
            // keyboard.
            top->widget->activateWindow();
        if (!FindWnd(target))
            return;
    }
    else if (kind == MouseKind::Release)
        msg = button == 1 ? WM_LBUTTONUP : button == 2 ? WM_RBUTTONUP : WM_MBUTTONUP;

    if (!capture)
    {
        SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, msg));
        if (!FindWnd(target))
            return;
    }
    if (capture || hit == HTCLIENT)
    {
        QPoint c = global - ClientOriginOnScreen(target);
        MSG m{target, msg, MkFlags(), MAKELPARAM(c.x(), c.y()), 0, {}};
        PreTranslateAndDispatch(&m);
        if (msg == WM_RBUTTONUP && FindWnd(target))
            SendMessage(target, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target),
                        MAKELPARAM(global.x(), global.y()));
    }
    else
    {
        UINT nc = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        MSG m{target, nc, WPARAM(hit), MAKELPARAM(global.x(), global.y()), 0, {}};
        PreTranslateAndDispatch(&m);
    }
}

static void DecodeUtf8(const std::string& s, std::vector<UINT>& out)
{
    size_t i = 0;
    while (i < s.size())
    {
        unsigned char c = (unsigned char)s[i];
        UINT cp;
        int n;
        if (c < 0x80)
        {
            cp = c;
            n = 1;
        }
        else if ((c >> 5) == 6)
        {
            cp = c & 0x1F;
            n = 2;
        }
        else if ((c >> 4) == 14)
        {
            cp = c & 0x0F;
            n = 3;
        }
        else if ((c >> 3) == 30)
        {
            cp = c & 0x07;
            n = 4;
        }
        else
        {
            ++i;
            continue;
        }
        if (i + size_t(n) > s.size())
            break;
        for (int k = 1; k < n; ++k)
            cp = (cp << 6) | ((unsigned char)s[i + size_t(k)] & 0x3F);
        out.push_back(cp);
        i += size_t(n);
    }
}

void RouteKey(HWND hTop, bool down, UINT vk, const std::string& text, bool alt, bool ctrl, bool shift,
              bool autoRepeat)
{
    SetModifierState(shift, ctrl, alt);
    if (vk && vk < 256)
    {
        if (down && !g_keyDown[vk])
            g_keyToggled[vk] = !g_keyToggled[vk];
        g_keyDown[vk] = down;
    }
    auto top = FindWnd(hTop);
    if (!top || Disabled(top))
        return;
    HWND f = FocusWindow();
    HWND target = f && TopLevelOfWindow(f) == hTop ? f : hTop;
    bool sys = alt && !ctrl;
    UINT msg = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    LPARAM lp = 1;
    if (alt)
        lp |= LPARAM(1) << 29;
    if (!down)
        lp |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
    else if (autoRepeat)
        lp |= LPARAM(1) << 30;
    bool eaten = false;
    if (vk)
    {
        MSG m{target, msg, vk, lp, 0, {}};
        eaten = PreTranslateAndDispatch(&m);
    }
    if (eaten || !down || !FindWnd(target))
        return;
    // The characters the key produces (what TranslateMessage would post).
    std::vector<UINT> chars;
    if (ctrl && vk >= 'A' && vk <= 'Z')
        chars.push_back(vk - 'A' + 1);
    else if (vk == VK_BACK)
        chars.push_back(ctrl ? 0x7F : 0x08);
    else if (vk == VK_RETURN)
        chars.push_back(0x0D);
    else if (vk == VK_ESCAPE)
        chars.push_back(0x1B);
    else if (vk == VK_TAB)
        chars.push_back(0x09);
    else if (!ctrl)
        DecodeUtf8(text, chars);
    for (UINT ch : chars)
    {
        if (ch == 0x7F && vk != VK_BACK)
            continue;
        MSG m{target, UINT(sys ? WM_SYSCHAR : WM_CHAR), ch, lp, 0, {}};
        PreTranslateAndDispatch(&m);
        if (!FindWnd(target))
            break;
    }
}

// The window manager's close request (its Alt+F4, its close button or menu). The application's main window
// takes it as a close request from outside the program. Any other window takes it as the Alt+F4 that reaches it
// from the keyboard, through PreTranslateMessage from its focus, so that the window's own key filtering decides:
// a window that swallows Alt+F4 stays, one that lets it through ends as its Alt+F4 ends it. As a key would, it
// reaches no window that a modal box disables.
void DeliverCloseRequest(HWND hTop)
{
    CWnd* main = AfxGetMainWnd();
    if (main != nullptr && main->m_hWnd == hTop)
    {
        SendMessage(hTop, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    auto top = FindWnd(hTop);
    if (!top || top->isChild() || Disabled(top))
        return;
    HWND f = FocusWindow();
    HWND target = f && TopLevelOfWindow(f) == hTop ? f : hTop;
    MSG m{target, WM_SYSKEYDOWN, VK_F4, LPARAM(1) | (LPARAM(1) << 29), 0, {}};
    PreTranslateAndDispatch(&m);
}

// ---- the move / size loop -----------------------------------------------------------------------------
static void MoveLoopMouse(MouseKind kind, QPoint global)
{
    if (kind == MouseKind::Release)
    {
        g_moveLoop.active = false;
        EnsureWake();
        return;
    }
    if (kind != MouseKind::Move)
        return;
    HWND h = g_moveLoop.hwnd;
    if (!FindWnd(h))
    {
        g_moveLoop.active = false;
        return;
    }
    // From the start rectangle and the total cursor offset, so a handler's correction does not accumulate.
    QPoint d = global - g_moveLoop.startPt;
    QRect s = g_moveLoop.start;
    RECT r{s.left(), s.top(), s.left() + s.width(), s.top() + s.height()};
    int hit = g_moveLoop.hit;
    if (hit == HTCAPTION)
    {
        OffsetRect(&r, d.x(), d.y());
        SendMessage(h, WM_MOVING, 0, (LPARAM)&r);
        ::SetWindowPos(h, nullptr, r.left, r.top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
        return;
    }
    bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
    bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT;
    bool topE = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
    bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
    const POINT& mn = g_moveLoop.minTrack;
    const POINT& mx = g_moveLoop.maxTrack;
    if (left)
        r.left = std::clamp(r.left + d.x(), r.right - mx.x, r.right - mn.x);
    if (right)
        r.right = std::clamp(r.right + d.x(), r.left + mn.x, r.left + mx.x);
    if (topE)
        r.top = std::clamp(r.top + d.y(), r.bottom - mx.y, r.bottom - mn.y);
    if (bottom)
        r.bottom = std::clamp(r.bottom + d.y(), r.top + mn.y, r.top + mx.y);
    UINT edge = hit == HTLEFT         ? WMSZ_LEFT
                : hit == HTRIGHT      ? WMSZ_RIGHT
                : hit == HTTOP        ? WMSZ_TOP
                : hit == HTBOTTOM     ? WMSZ_BOTTOM
                : hit == HTTOPLEFT    ? WMSZ_TOPLEFT
                : hit == HTTOPRIGHT   ? WMSZ_TOPRIGHT
                : hit == HTBOTTOMLEFT ? WMSZ_BOTTOMLEFT
                                      : WMSZ_BOTTOMRIGHT;
    SendMessage(h, WM_SIZING, edge, (LPARAM)&r);
    ::SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND ActivationTargetOf(HWND h)
{
    WndPtr to = ActivationTarget(h, 0);
    return to ? to->hwnd : nullptr;
}

// A top-level window other than hGoing that can take the activation (or the modal dialog that takes it for a
// disabled one); null when it cannot.
static HWND TakerOfActivation(HWND h, HWND hGoing)
{
    WndPtr t = FindWnd(h);
    if (!t || h == hGoing || t->isChild() || t->destroying || !VisibleStyle(t) || t->widget == nullptr ||
        !t->widget->isVisible() || (t->exStyle & WS_EX_NOACTIVATE))
        return nullptr;
    if (!Disabled(t))
        return h;
    WndPtr to = ActivationTarget(h, 0);
    return to && to->hwnd != hGoing && to->widget->isVisible() ? to->hwnd : nullptr;
}

void HandActivationOn(HWND hGoing)
{
    if (WindowManagerRunning() || ShuttingDown() || !IsGuiThread())
        return;
    // The layer has given the activation to another window already (an ended modal box handed it on), and the
    // window system has not yet told of it: that window keeps it.
    HWND to = ActiveWindow() != hGoing ? TakerOfActivation(ActiveWindow(), hGoing) : nullptr;
    if (WndPtr going = FindWnd(hGoing); to == nullptr && going && going->owner != nullptr)
        to = TakerOfActivation(TopLevelOfWindow(going->owner), hGoing);
    for (const WndPtr& t : TopLevelWindows())
    {
        if (to != nullptr)
            break;
        to = TakerOfActivation(t->hwnd, hGoing);
    }
    GiveActivation(to);
}

void GiveActivation(HWND h)
{
    WndPtr rec = FindWnd(h);
    if (!rec)
        return;
    if (ActiveWindow() != h)
        SetActiveWindow(h);
    else if (rec->widget != nullptr)
        rec->widget->activateWindow();
}

bool HasActivation(HWND h)
{
    WndPtr rec = FindWnd(h);
    return rec &&
           (ActiveWindow() == h || (rec->widget != nullptr && rec->widget == QApplication::activeWindow()));
}

bool MoveSizeLoopActive()
{
    return g_moveLoop.active;
}

void RunMoveSizeLoop(HWND h, int hit, QPoint start)
{
    auto rec = FindWnd(h);
    if (!rec || g_moveLoop.active || rec->isChild())
        return;
    RECT wr;
    ::GetWindowRect(h, &wr);
    g_moveLoop = MoveLoop{};
    g_moveLoop.hwnd = h;
    g_moveLoop.hit = hit;
    g_moveLoop.start = QRect(wr.left, wr.top, wr.right - wr.left, wr.bottom - wr.top);
    g_moveLoop.startPt = start;
    if (hit != HTCAPTION)
    {
        MINMAXINFO mmi{};
        mmi.ptMinTrackSize = POINT{1, 1};
        mmi.ptMaxTrackSize =
            POINT{GetSystemMetrics(SM_CXVIRTUALSCREEN) * 2, GetSystemMetrics(SM_CYVIRTUALSCREEN) * 2};
        SendMessage(h, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
        g_moveLoop.minTrack =
            POINT{std::max<LONG>(mmi.ptMinTrackSize.x, 1), std::max<LONG>(mmi.ptMinTrackSize.y, 1)};
        g_moveLoop.maxTrack = mmi.ptMaxTrackSize;
    }
    g_moveLoop.active = true;
    SetCaptureInternal(h);
    SendMessage(h, WM_ENTERSIZEMOVE, 0, 0);
    RunLoopUntil([h]() { return !g_moveLoop.active || !FindWnd(h) || CaptureWindow() != h; });
    g_moveLoop.active = false;
    if (CaptureWindow() == h)
        SetCaptureInternal(nullptr);
    if (FindWnd(h))
        SendMessage(h, WM_EXITSIZEMOVE, 0, 0);
}

// A window manager's interactive move or resize holds a pointer button while the window follows: the end of
// the loop comes once the buttons are up. A programmatic one (a maximise, a move asked by another program)
// ends at once.
static std::set<HWND> g_exitPending;

static void DeliverExitSizeMove(HWND h)
{
    if (!FindWnd(h) || ShuttingDown())
    {
        g_exitPending.erase(h);
        return;
    }
    if (PointerButtonsDown())
    {
        QTimer::singleShot(50, qApp, [h]() { DeliverExitSizeMove(h); });
        return;
    }
    g_exitPending.erase(h);
    SendMessage(h, WM_EXITSIZEMOVE, 0, 0);
}

void ScheduleExitSizeMove(HWND h)
{
    if (!g_exitPending.insert(h).second)
        return; // one end for a burst of moves and sizes
    QTimer::singleShot(0, qApp, [h]() { DeliverExitSizeMove(h); });
}

HCURSOR CursorForHitTest(int hit)
{
    switch (hit)
    {
    case HTLEFT:
    case HTRIGHT:
        return LoadCursor(nullptr, IDC_SIZEWE);
    case HTTOP:
    case HTBOTTOM:
        return LoadCursor(nullptr, IDC_SIZENS);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return LoadCursor(nullptr, IDC_SIZENWSE);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return LoadCursor(nullptr, IDC_SIZENESW);
    default:
        return LoadCursor(nullptr, IDC_ARROW);
    }
}

void ForgetTracking(HWND h)
{
    if (g_trackHwnd == h)
        g_trackHwnd = nullptr;
    if (g_lastDown.hwnd == h)
        g_lastDown = DownInfo{};
}
} // namespace zr

using namespace zr;

// A disabled top-level window at the point hides what lies below it and takes the pointer itself no more than
// its input: no window is there (the tooltips and the mouse-leave tracking see the pointer over none).
HWND WindowFromPoint(POINT pt)
{
    QPoint p(pt.x, pt.y);
    for (auto& t : TopLevelWindows())
    {
        if (!VisibleStyle(t) || !ContainsOnScreen(t, p))
            continue;
        if (Disabled(t))
            return nullptr;
        if (HWND r = HitTestTree(t, p, nullptr))
            return r;
    }
    return nullptr;
}

HWND ChildWindowFromPoint(HWND hParent, POINT pt)
{
    auto rec = FindWnd(hParent);
    if (!rec)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    if (!QRect(0, 0, rec->rect.width(), rec->rect.height()).contains(pt.x, pt.y))
        return nullptr;
    for (HWND c : rec->children)
    {
        auto cr = FindWnd(c);
        if (cr && cr->rect.contains(pt.x, pt.y) &&
            (!cr->hasMask || cr->mask.contains(QPoint(pt.x, pt.y) - cr->rect.topLeft())))
            return c;
    }
    return hParent;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT t)
{
    if (!t)
        return FALSE;
    if (t->dwFlags & TME_QUERY)
    {
        t->dwFlags = g_trackHwnd ? TME_LEAVE : 0;
        t->hwndTrack = g_trackHwnd;
        return TRUE;
    }
    if (!FindWnd(t->hwndTrack))
        return FALSE;
    if (t->dwFlags & TME_CANCEL)
    {
        if ((t->dwFlags & TME_LEAVE) && g_trackHwnd == t->hwndTrack)
            g_trackHwnd = nullptr;
        return TRUE;
    }
    if (t->dwFlags & TME_LEAVE)
    {
        // The pointer is not over the window any more: the leave comes at once.
        if (WindowFromPoint(POINT{g_cursor.x(), g_cursor.y()}) != t->hwndTrack &&
            CaptureWindow() != t->hwndTrack)
        {
            PostMessage(t->hwndTrack, WM_MOUSELEAVE, 0, 0);
            return TRUE;
        }
        if (g_trackHwnd && g_trackHwnd != t->hwndTrack)
            SendLeaveIfTracking(t->hwndTrack);
        g_trackHwnd = t->hwndTrack;
    }
    return TRUE;
}

BOOL _TrackMouseEvent(LPTRACKMOUSEEVENT t)
{
    return TrackMouseEvent(t);
}

BOOL GetCursorPos(LPPOINT p)
{
    if (!p)
        return FALSE;
    QPoint c = (!IsOffscreen() && IsGuiThread()) ? QCursor::pos() : g_cursor;
    if (IsOffscreen() || !IsGuiThread())
        c = g_cursor;
    p->x = c.x();
    p->y = c.y();
    return TRUE;
}

BOOL SetCursorPos(int X, int Y)
{
    g_cursor = QPoint(X, Y);
    if (!IsOffscreen() && IsGuiThread())
        QCursor::setPos(X, Y);
    return TRUE;
}

HCURSOR LoadCursor(HINSTANCE hInstance, LPCTSTR name)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(name);
    if (!hInstance && v >= 32512 && v <= 32651)
        return reinterpret_cast<HCURSOR>(v);
    return reinterpret_cast<HCURSOR>(uintptr_t(32512)); // no cursor resources: the arrow
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    HCURSOR old = g_cursorHandle;
    g_cursorHandle = hCursor;
    if (IsGuiThread())
        ApplyCursor();
    return old;
}

HCURSOR GetCursor()
{
    return g_cursorHandle;
}

int ShowCursor(BOOL bShow)
{
    g_showCursor += bShow ? 1 : -1;
    if (IsGuiThread())
        ApplyCursor();
    return g_showCursor;
}

SHORT GetKeyState(int vk)
{
    if (vk < 0 || vk > 255)
        return 0;
    SHORT s = g_keyDown[vk] ? KEYSTATE_DOWN : 0;
    if (g_keyToggled[vk])
        s |= 1;
    return s;
}

SHORT GetAsyncKeyState(int vk)
{
    return GetKeyState(vk) & KEYSTATE_DOWN;
}

UINT GetDoubleClickTime()
{
    return UINT(QApplication::doubleClickInterval());
}
