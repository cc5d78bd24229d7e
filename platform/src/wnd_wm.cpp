// The window manager's conventions (ICCCM, EWMH) for the program's top-level windows: an owned window is
// transient for its owner, a modal dialog is marked modal, an ownerless topmost window stays above the program's
// full-screen window (transient for it, else for the program's whole window group), a window that covers a
// monitor is full screen, and every window carries a title and the program's class (Qt's). Nothing here asks
// whether a window manager runs: without one the hints are properties that nobody reads and the program stacks
// and places its windows itself (wnd_core.cpp), and a manager that starts later finds them on the windows. What
// a manager does to a window (a move, a resize) reaches it as the end of a move/size loop (wnd_input.cpp).
#include "wndinternal.h"
#include "wndwidget.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace zr
{
namespace
{
// -1: ask the X server; 0 or 1: what a test says.
int g_compositorForTest = -1;
int g_windowManagerForTest = -1;

xcb_connection_t* Connection()
{
    if (!qGuiApp)
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_window_t RootOf(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    static std::map<std::string, xcb_atom_t> atoms;
    auto it = atoms.find(name);
    if (it != atoms.end())
        return it->second;
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r != nullptr ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    if (a != XCB_ATOM_NONE)
        atoms[name] = a;
    return a;
}

// The root window as a window of Qt's, to be a transient parent: WM_TRANSIENT_FOR naming the root is the
// convention for "transient for the whole group".
QWindow* RootWindow()
{
    static QWindow* root = nullptr;
    if (root == nullptr)
        if (xcb_connection_t* c = Connection())
            root = QWindow::fromWinId(WId(RootOf(c)));
    return root;
}

// The states this layer decides in the window's _NET_WM_STATE before it is mapped (Qt adds its own to what
// it finds there when it maps the window).
void SetOwnStates(QWindow* window, bool modal, bool fullScreen)
{
    xcb_connection_t* c = Connection();
    if (c == nullptr || window == nullptr)
        return;
    const auto win = xcb_window_t(window->winId());
    const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
    const xcb_atom_t aModal = Atom(c, "_NET_WM_STATE_MODAL");
    const xcb_atom_t aFull = Atom(c, "_NET_WM_STATE_FULLSCREEN");
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, win, state, XCB_ATOM_ATOM, 0, 64), nullptr);
    if (r != nullptr && r->format == 32 && r->type == XCB_ATOM_ATOM)
    {
        const auto* p = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
        for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
            if (p[i] != aModal && p[i] != aFull)
                atoms.push_back(p[i]);
    }
    free(r);
    if (modal)
        atoms.push_back(aModal);
    if (fullScreen)
        atoms.push_back(aFull);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, state, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                        atoms.data());
    xcb_flush(c);
}

// A client message about the window to the root window, which is how a client asks the window manager
// (ICCCM and EWMH): its type and up to five 32-bit values.
void AskWindowManager(QWindow* window, const char* type, std::initializer_list<uint32_t> values)
{
    xcb_connection_t* c = Connection();
    if (c == nullptr || window == nullptr)
        return;
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = xcb_window_t(window->winId());
    ev.type = Atom(c, type);
    int i = 0;
    for (uint32_t v : values)
        if (i < 5)
            ev.data.data32[i++] = v;
    xcb_send_event(c, 0, RootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
}

// EWMH: a state added to a mapped window is asked of the window manager.
void AddStateToMappedWindow(QWindow* window, const char* name)
{
    xcb_connection_t* c = Connection();
    if (c == nullptr)
        return;
    // _NET_WM_STATE_ADD, the state, no second state, asked by an application.
    AskWindowManager(window, "_NET_WM_STATE", {1, Atom(c, name), 0, 1});
}

// Whether the rectangle is exactly one of the monitors.
BOOL CALLBACK MatchMonitor(HMONITOR hMonitor, HDC, LPRECT, LPARAM data)
{
    auto* pWanted = reinterpret_cast<std::pair<QRect, bool>*>(data);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfo(hMonitor, &mi) &&
        pWanted->first == QRect(mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right - mi.rcMonitor.left,
                                mi.rcMonitor.bottom - mi.rcMonitor.top))
    {
        pWanted->second = true;
        return FALSE;
    }
    return TRUE;
}

bool CoversAMonitor(const QRect& r)
{
    std::pair<QRect, bool> wanted{r, false};
    EnumDisplayMonitors(nullptr, nullptr, &MatchMonitor, reinterpret_cast<LPARAM>(&wanted));
    return wanted.second;
}

// What an ownerless topmost window is transient for: the program's full-screen window while one shows (a
// window manager keeps a focused full-screen window above every window that is not its own), else the whole
// group. A group transient has every other window of the group as its parent, and a window manager may then
// take its layer from any of them, so the full-screen window is named when there is one.
QWindow* TopmostParent(HWND self)
{
    for (const WndPtr& t : TopLevelWindows())
        if (t->hwnd != self && t->widget != nullptr && t->widget->isVisible() && !t->isChild() &&
            WmRoleOf(*t).fullScreen && t->widget->windowHandle() != nullptr)
            return t->widget->windowHandle();
    return RootWindow();
}

QWindow* NativeWindowOf(HWND h)
{
    WndPtr rec = FindWnd(h);
    return rec && rec->widget != nullptr ? rec->widget->windowHandle() : nullptr;
}

// What a modal box is transient for: its owner, unless it comes over a frame whose picker or popup it holds
// with the frame. Then it is transient for that picker, which is not modal: a window manager that raises a
// modal window with the window it is modal for, and that one's whole family by its own order when that is modal
// too, raises the picker with the box and leaves the frame where it was, below the picker. The program stacks
// its windows itself without a window manager.
QWindow* ModalParent(const WndRec& rec)
{
    if (OffscreenPlatform() || !WindowManagerRunning())
        return nullptr;
    if (HWND hOver = OwnedWindowUnderBox(rec.hwnd))
        if (QWindow* over = NativeWindowOf(hOver))
            return over;
    HWND hOwner;
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        hOwner = rec.owner;
    }
    return NativeWindowOf(hOwner);
}

bool IsMainWindow(HWND h)
{
    CWnd* main = AfxGetMainWnd();
    return main != nullptr && main->m_hWnd == h;
}

// Whether some client owns the named selection of the display (false without an X connection).
bool SelectionOwned(const char* selection)
{
    xcb_connection_t* c = Connection();
    if (c == nullptr)
        return false;
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, Atom(c, selection)), nullptr);
    const bool owned = r != nullptr && r->owner != XCB_WINDOW_NONE;
    free(r);
    return owned;
}
} // namespace

// EWMH: a compositing manager owns the selection _NET_WM_CM_S<screen>.
bool CompositionAvailable()
{
    if (g_compositorForTest >= 0)
        return g_compositorForTest == 1;
    return SelectionOwned("_NET_WM_CM_S0");
}

void SetCompositionForTest(int state)
{
    g_compositorForTest = state;
}

// ICCCM: a window manager owns the selection WM_S<screen>. The offscreen platform keeps window states itself,
// as a window manager would.
bool WindowManagerRunning()
{
    if (g_windowManagerForTest >= 0)
        return g_windowManagerForTest == 1;
    if (OffscreenPlatform())
        return true;
    return SelectionOwned("WM_S0");
}

void SetWindowManagerForTest(int state)
{
    g_windowManagerForTest = state;
}

// ICCCM: a client asks for its window to be iconified with WM_CHANGE_STATE (IconicState) to the root window.
void IconifyMappedWindow(QWindow* window)
{
    AskWindowManager(window, "WM_CHANGE_STATE", {3});
}

bool PointerButtonsDown()
{
    xcb_connection_t* c = Connection();
    if (c == nullptr)
        return false;
    xcb_query_pointer_reply_t* r = xcb_query_pointer_reply(c, xcb_query_pointer(c, RootOf(c)), nullptr);
    const bool down =
        r != nullptr && (r->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3)) != 0;
    free(r);
    return down;
}

std::string ProgramName()
{
    CWnd* main = AfxGetMainWnd();
    if (main != nullptr && main->m_hWnd != nullptr)
        if (auto rec = FindWnd(main->m_hWnd))
        {
            std::lock_guard<std::recursive_mutex> lk(WndLock());
            if (!rec->text.empty())
                return rec->text;
        }
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->m_pszAppName != nullptr ? app->m_pszAppName : "";
}

WmRole WmRoleOf(const WndRec& rec)
{
    bool ownerless, modalLoop, topmost, caption;
    QRect rect;
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        ownerless = rec.owner == nullptr;
        modalLoop = rec.modalLoop;
        topmost = (rec.exStyle & WS_EX_TOPMOST) != 0;
        caption = (rec.style & WS_CAPTION) == WS_CAPTION;
        rect = rec.rect;
    }
    const bool main = IsMainWindow(rec.hwnd);
    WmRole role;
    role.modal = modalLoop && !ownerless;
    role.groupTransient = ownerless && topmost && !main;
    role.fullScreen = ownerless && !caption && !main && CoversAMonitor(rect);
    return role;
}

Qt::WindowFlags TopLevelFlagsOf(const WndRec& rec)
{
    Qt::WindowFlags f = rec.owner != nullptr ? Qt::Dialog : Qt::Window;
    if ((rec.style & WS_CAPTION) != WS_CAPTION)
        f |= Qt::FramelessWindowHint;
    if ((rec.exStyle & WS_EX_TOOLWINDOW) != 0 || WmRoleOf(rec).groupTransient)
        f = (f & ~Qt::WindowType_Mask) | Qt::Tool;
    if (rec.exStyle & WS_EX_TOPMOST)
        f |= Qt::WindowStaysOnTopHint;
    return f;
}

void ApplyTitle(WndRec* rec)
{
    if (rec->widget == nullptr || rec->isChild())
        return;
    std::string title;
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        title = rec->text;
    }
    // A tip's title is its text, whatever it is; any other window is never nameless in a window list.
    if (title.empty() && rec->widget->windowType() != Qt::ToolTip)
        title = ProgramName();
    rec->widget->setWindowTitle(QString::fromStdString(title));
}

void PrepareTopLevelShow(WndRec* rec)
{
    auto* w = static_cast<WindowWidget*>(rec->widget);
    if (w == nullptr || rec->isChild() || w->windowType() == Qt::ToolTip)
        return;
    ApplyTitle(rec);
    const WmRole role = WmRoleOf(*rec);
    const Qt::WindowFlags want = TopLevelFlagsOf(*rec);
    if ((w->windowFlags() & Qt::WindowType_Mask) != (want & Qt::WindowType_Mask))
        w->setWindowFlags((w->windowFlags() & ~Qt::WindowType_Mask) | (want & Qt::WindowType_Mask));
    QWindow* window = w->NativeWindow(); // the hints below are set on it
    if (role.groupTransient && window != nullptr)
        if (QWindow* above = TopmostParent(rec->hwnd))
            window->setTransientParent(above);
    if (role.modal && window != nullptr)
        if (QWindow* parent = ModalParent(*rec))
            window->setTransientParent(parent);
    if (!OffscreenPlatform())
        SetOwnStates(window, role.modal, role.fullScreen);
}

void MoveAsWindowManagerForTest(HWND h, int x, int y, int cx, int cy)
{
    if (auto rec = FindWnd(h); rec && rec->widget && rec->widget->windowHandle())
        rec->widget->windowHandle()->setGeometry(x, y, cx, cy);
}

void MarkModalForWindowManager(QWidget* w)
{
    if (w == nullptr || OffscreenPlatform() || !w->isWindow() || w->windowHandle() == nullptr)
        return;
    // Modal for an owner: a modal window without one would be modal for the whole group.
    if (w->windowHandle()->transientParent() != nullptr)
        AddStateToMappedWindow(w->windowHandle(), "_NET_WM_STATE_MODAL");
}
} // namespace zr

using namespace zr;

HRESULT DwmIsCompositionEnabled(BOOL* pfEnabled)
{
    if (pfEnabled != nullptr)
        *pfEnabled = CompositionAvailable() ? TRUE : FALSE;
    return S_OK;
}
