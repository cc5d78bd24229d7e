// Window records: handles, creation and destruction, relations, geometry, visibility, enabling, focus.
#include "wndinternal.h"
#include "wndwidget.h"

#include "afxplatform.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <unordered_map>

namespace zr
{
namespace
{
std::recursive_mutex g_lock;
std::unordered_map<uintptr_t, WndPtr> g_wnds;
std::vector<HWND> g_topLevels; // z-order, top first
uintptr_t g_nextHandle = 0x10000;

struct ClassInfo
{
    WNDPROC proc;
    WndKind kind;
    HCURSOR cursor;
};
std::map<std::string, ClassInfo>& Classes()
{
    static std::map<std::string, ClassInfo> classes;
    return classes;
}

std::string LowerName(const char* s)
{
    std::string r = s ? s : "";
    for (auto& c : r)
        c = char(tolower((unsigned char)c));
    return r;
}

HWND g_focus = nullptr;
HWND g_active = nullptr;
HWND g_capture = nullptr;
} // namespace

std::recursive_mutex& WndLock()
{
    return g_lock;
}

WndPtr FindWnd(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lk(g_lock);
    auto it = g_wnds.find(reinterpret_cast<uintptr_t>(hWnd));
    return it == g_wnds.end() ? nullptr : it->second;
}

std::vector<WndPtr> TopLevelWindows()
{
    std::lock_guard<std::recursive_mutex> lk(g_lock);
    std::vector<WndPtr> r;
    for (HWND h : g_topLevels)
        if (auto p = FindWnd(h))
            r.push_back(p);
    return r;
}

WindowSurface* SurfaceOfWindow(HWND hWnd)
{
    auto p = FindWnd(hWnd);
    return p ? &p->surface : nullptr;
}

QWidget* WidgetOfWindow(HWND hWnd)
{
    auto p = FindWnd(hWnd);
    return p ? p->widget : nullptr;
}

HWND WindowOfWidget(const QWidget* widget)
{
    auto w = dynamic_cast<const WindowWidget*>(widget);
    return w && !w->m_dead ? w->m_hWnd : nullptr;
}

void RegisterClassProc(const char* className, WNDPROC proc, WndKind kind, HCURSOR cursor)
{
    std::lock_guard<std::recursive_mutex> lk(g_lock);
    Classes()[LowerName(className)] = ClassInfo{proc, kind, cursor};
}

static void RegisterBuiltInClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterClassProc("AfxWnd", GenericProc, WndKind::Generic);
    RegisterClassProc("Button", ButtonProc, WndKind::Button);
    RegisterClassProc("Static", StaticProc, WndKind::Static);
    RegisterClassProc("Edit", EditProc, WndKind::Edit, LoadCursor(nullptr, IDC_IBEAM));
    RegisterClassProc("#32770", DialogProc, WndKind::Dialog);
}

// ---- current focus / capture / active (GUI thread) -------------------------------------------------------
HWND FocusWindow()
{
    return g_focus;
}
HWND CaptureWindow()
{
    return g_capture;
}
HWND ActiveWindow()
{
    return g_active;
}

static HWND TopLevelOf(HWND h)
{
    std::lock_guard<std::recursive_mutex> lk(g_lock);
    auto p = FindWnd(h);
    while (p && p->isChild())
    {
        auto q = FindWnd(p->parent);
        if (!q)
            break;
        p = q;
    }
    return p ? p->hwnd : nullptr;
}
// ---- the stacking of top-level windows ---------------------------------------------------------------
// Two rules of Windows that the program relies on: topmost windows lie above all others, and an owned window
// lies above its owner. No window manager need be there to keep them, so the top-level list is kept in that
// order here (the list is top first), and the screen is made to follow it whenever a window is shown or comes
// to the top.

// Whether the window or one of its owners is topmost (an owned window stays above a topmost owner). g_lock held.
static bool InTopmostBand(HWND h)
{
    auto p = FindWnd(h);
    for (int depth = 0; p && depth < 32; ++depth)
    {
        if (p->exStyle & WS_EX_TOPMOST)
            return true;
        p = FindWnd(p->owner);
    }
    return false;
}

// Puts the top-level list in the order of the two rules, keeping the order of windows the rules leave free.
// g_lock held.
static void KeepTopLevelOrder()
{
    std::stable_partition(g_topLevels.begin(), g_topLevels.end(), [](HWND h) { return InTopmostBand(h); });
    for (size_t pass = 0; pass < g_topLevels.size(); ++pass)
    {
        bool moved = false;
        for (size_t i = 0; i < g_topLevels.size(); ++i)
        {
            auto p = FindWnd(g_topLevels[i]);
            if (!p || !p->owner)
                continue;
            const auto begin = g_topLevels.begin();
            const auto owner = std::find(begin, begin + ptrdiff_t(i), p->owner);
            if (owner == begin + ptrdiff_t(i))
                continue; // the owner lies below it, or is no top-level window
            // The owned window lies below its owner: it goes just above it.
            const HWND h = g_topLevels[i];
            const ptrdiff_t at = owner - begin;
            g_topLevels.erase(begin + ptrdiff_t(i));
            g_topLevels.insert(g_topLevels.begin() + at, h);
            moved = true;
        }
        if (!moved)
            break;
    }
}

// Makes the screen follow the list from h up: h and the shown windows that lie above it in the list are raised,
// lowest first. The X server keeps a window where it was created or last raised, showing it changes nothing, so
// this follows every show and every move to the top.
static void RaiseFrom(HWND h)
{
    if (OffscreenPlatform() || !IsGuiThread())
        return;
    std::vector<QWidget*> raised;
    {
        std::lock_guard<std::recursive_mutex> lk(g_lock);
        const auto it = std::find(g_topLevels.begin(), g_topLevels.end(), h);
        if (it == g_topLevels.end())
            return;
        for (auto k = it + 1; k != g_topLevels.begin();)
        {
            --k;
            auto p = FindWnd(*k);
            if (p && p->widget && p->widget->isWindow() && p->widget->isVisible())
                raised.push_back(p->widget);
        }
    }
    for (QWidget* w : raised)
        w->raise();
}

HWND TopLevelOfWindow(HWND h)
{
    return TopLevelOf(h);
}

static void SurfaceResize(WndRec* rec, QSize size)
{
    size = size.expandedTo(QSize(1, 1));
    std::lock_guard<std::mutex> lk(rec->surface.lock);
    if (rec->surface.image.size() == size)
        return;
    // An opaque window's new pixels are black until it paints them; any other starts transparent.
    QImage img(size, rec->opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    img.fill(rec->opaque ? QColor(Qt::black) : QColor(Qt::transparent));
    if (!rec->surface.image.isNull())
    {
        for (int y = 0; y < std::min(img.height(), rec->surface.image.height()); ++y)
            memcpy(img.scanLine(y), rec->surface.image.constScanLine(y),
                   size_t(std::min(img.width(), rec->surface.image.width())) * 4);
    }
    rec->surface.image = img;
}

void SurfaceResizeOf(WndRec* rec)
{
    QSize size;
    {
        std::lock_guard<std::recursive_mutex> lk(g_lock);
        size = rec->rect.size();
        rec->maskDirty = rec->maskDirty || rec->layeredKey;
    }
    SurfaceResize(rec, size);
}

// ---- creation ----------------------------------------------------------------------------------------
HWND CreateWindowInternal(DWORD exStyle, const char* cls, const char* name, DWORD style, int x, int y, int cx,
                          int cy, HWND parent, UINT id, LPVOID param, CWnd* attach)
{
    if (!IsGuiThread())
    {
        return (HWND)RunOnGuiAndWait(
            [=]()
            {
                return (LRESULT)CreateWindowInternal(exStyle, cls, name, style, x, y, cx, cy, parent, id,
                                                     param, attach);
            });
    }
    if (!qApp || ShuttingDown())
        return nullptr;
    RegisterBuiltInClasses();
    if (parent && !FindWnd(parent))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if ((style & WS_CHILD) && !parent)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ClassInfo ci{GenericProc, WndKind::Generic, nullptr};
    std::string clsName = cls && *cls ? cls : "AfxWnd";
    {
        std::lock_guard<std::recursive_mutex> lk(g_lock);
        auto it = Classes().find(LowerName(clsName.c_str()));
        if (it == Classes().end())
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        ci = it->second;
    }

    auto rec = std::make_shared<WndRec>();
    {
        std::lock_guard<std::recursive_mutex> lk(g_lock);
        rec->hwnd = reinterpret_cast<HWND>(g_nextHandle);
        g_nextHandle += 4; // handles are never reused
    }
    HWND h = rec->hwnd;
    rec->className = clsName;
    rec->kind = ci.kind;
    rec->classProc = ci.proc;
    rec->wndProc = ci.proc;
    rec->classCursor = ci.cursor;
    rec->style = style & ~WS_VISIBLE;
    rec->exStyle = exStyle;
    rec->text = name ? name : "";
    if (style & WS_CHILD)
    {
        rec->parent = parent;
        rec->ctrlId = int(id);
    }
    else if (parent)
    {
        rec->owner = TopLevelOf(parent);
    }
    rec->rect = QRect(x, y, std::max(cx, 0), std::max(cy, 0));
    if (rec->kind == WndKind::Button && (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        rec->check = 0;

    // The widget.
    WindowWidget* w = nullptr;
    if (style & WS_CHILD)
    {
        auto pp = FindWnd(parent);
        w = new WindowWidget(h, pp->widget, Qt::Widget);
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->lower(); // a later sibling lies below the earlier ones
    }
    else
    {
        QWidget* ownerWidget = nullptr;
        if (auto op = FindWnd(rec->owner))
            ownerWidget = op->widget;
        w = new WindowWidget(h, ownerWidget, TopLevelFlagsOf(*rec));
    }
    w->setGeometry(rec->rect);
    rec->widget = w;
    // The window manager's title (task bar, window lists).
    ApplyTitle(rec.get());
    SurfaceResize(rec.get(), rec->rect.size());
    rec->surface.onDirty = [h]()
    {
        if (WndPtr p = FindWnd(h))
            ScheduleRepaint(p.get());
    };
    {
        std::lock_guard<std::recursive_mutex> lk(g_lock);
        g_wnds[reinterpret_cast<uintptr_t>(h)] = rec;
        if (style & WS_CHILD)
            FindWnd(parent)->children.push_back(h);
        else
        {
            g_topLevels.insert(g_topLevels.begin(), h);
            KeepTopLevelOrder();
        }
    }
    if (attach)
    {
        attach->m_hWnd = h;
        rec->perm = attach;
    }

    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hwndParent = parent;
    cs.cx = cx;
    cs.cy = cy;
    cs.x = x;
    cs.y = y;
    cs.style = LONG(style);
    cs.lpszName = name;
    cs.lpszClass = clsName.c_str();
    cs.dwExStyle = exStyle;
    cs.hMenu = reinterpret_cast<HMENU>(uintptr_t(id));
    if (!SendMessage(h, WM_NCCREATE, 0, (LPARAM)&cs) || SendMessage(h, WM_CREATE, 0, (LPARAM)&cs) == -1)
    {
        DestroyWindow(h);
        return nullptr;
    }
    if (!FindWnd(h))
        return nullptr;
    SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rec->rect.width(), rec->rect.height()));
    SendMessage(h, WM_MOVE, 0, MAKELPARAM(rec->rect.x(), rec->rect.y()));
    rec->appliedRect = rec->rect;
    InvalidateInternal(h, nullptr, true, false);
    if (style & WS_VISIBLE)
        ApplyShow(h, SW_SHOW);
    return FindWnd(h) ? h : nullptr;
}

// ---- destruction -------------------------------------------------------------------------------------
void ForgetTimers(WndRec* rec);
void ForgetInputState(HWND h);

// Takes the window out of its parent's child list and out of the top-level list. The parent's list is found by
// the parent field, not by the style: a window whose WS_CHILD bit was just cleared (a child on its way to being
// a window of its own) still sits in its parent's list until SetParent moves it.
static void UnlinkFromZOrder(WndRec* rec)
{
    std::lock_guard<std::recursive_mutex> lk(g_lock);
    if (auto pp = FindWnd(rec->parent))
    {
        auto& v = pp->children;
        v.erase(std::remove(v.begin(), v.end(), rec->hwnd), v.end());
    }
    g_topLevels.erase(std::remove(g_topLevels.begin(), g_topLevels.end(), rec->hwnd), g_topLevels.end());
}

static void RemoveFromTables(const WndPtr& rec)
{
    {
        std::lock_guard<std::recursive_mutex> lk(g_lock);
        UnlinkFromZOrder(rec.get());
        g_wnds.erase(reinterpret_cast<uintptr_t>(rec->hwnd));
        // The window owned its region (SetWindowRgn): it goes with the window.
        if (rec->windowRgn != nullptr)
        {
            DeleteObject(rec->windowRgn);
            rec->windowRgn = nullptr;
        }
    }
    // The record goes with the last reference to it: a DC that a worker still holds on the surface keeps
    // it (and draws into a picture nobody shows) until the DC is released. The surface is locked with the
    // window table let go: a thread that holds the surface (LockWindowBits) may look windows up.
    std::lock_guard<std::mutex> sl(rec->surface.lock);
    QImage small(1, 1, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    rec->surface.image = small;
}

// The widgets of destroyed windows that wait until no handler of theirs runs (DeleteWidget).
static std::vector<QPointer<WindowWidget>> g_doomedWidgets;

// Whether w, or a widget it holds (its children, the top-level windows it owns), is inside an event handler.
static bool HandlingEvent(const WindowWidget* w)
{
    if (w->m_inEvent > 0)
        return true;
    const auto inner = w->findChildren<QWidget*>();
    return std::any_of(inner.begin(), inner.end(),
                       [](QWidget* c)
                       {
                           auto* ww = dynamic_cast<WindowWidget*>(c);
                           return ww != nullptr && ww->m_inEvent > 0;
                       });
}

// A widget inside one of its own event handlers (a click that closes its window, perhaps from a modal loop
// the click started) goes only once that handler has returned, and so does a widget that holds such a one (an
// owner destroyed by its popup's click would take the popup's widget with it). Qt's deferred delete alone
// does not wait for that: posted from a loop nested in the handler, it runs in that loop.
static void DeleteWidget(WindowWidget* w)
{
    if (!w)
        return;
    w->m_dead = true;
    w->hide();
    if (HandlingEvent(w))
        g_doomedWidgets.emplace_back(w);
    else
        delete w;
}

void ReleaseDoomedWidgets()
{
    for (auto it = g_doomedWidgets.begin(); it != g_doomedWidgets.end();)
    {
        if (!it->isNull() && HandlingEvent(it->data()))
        {
            ++it;
            continue;
        }
        // The returning handler's delivery is still on the stack (the widget's native window among it): Qt
        // deletes the widget once that delivery is over.
        if (!it->isNull())
            (*it)->deleteLater();
        it = g_doomedWidgets.erase(it);
    }
}

static void DestroyTree(HWND h)
{
    WndPtr rec = FindWnd(h);
    if (!rec || rec->destroying)
        return;
    rec->destroying = true;
    EndModalRunOfWindow(h);

    // Owned top-level windows go first.
    for (auto& t : TopLevelWindows())
        if (t->owner == h && !t->destroying)
            DestroyTree(t->hwnd);

    if (rec->style & WS_VISIBLE)
    {
        {
            std::lock_guard<std::recursive_mutex> lk(g_lock);
            rec->style &= ~WS_VISIBLE;
        }
        if (!rec->isChild() && rec->widget && rec->widget->isVisible() && HasActivation(h))
            HandActivationOn(h);
        if (rec->widget)
            rec->widget->hide();
    }
    ForgetInputState(h);
    SendMessage(h, WM_DESTROY, 0, 0);
    std::vector<HWND> kids;
    {
        std::lock_guard<std::recursive_mutex> lk(g_lock);
        kids = rec->children;
    }
    for (HWND c : kids)
        DestroyTree(c);
    ForgetTimers(rec.get());
    SendMessage(h, WM_NCDESTROY, 0, 0);

    CWnd* temp = rec->temp;
    rec->temp = nullptr;
    if (rec->perm)
    {
        // The object did not detach itself (its WM_NCDESTROY was not passed on): detach it now.
        rec->perm->m_hWnd = nullptr;
        rec->perm = nullptr;
    }
    WindowWidget* w = rec->widget;
    rec->widget = nullptr;
    {
        std::lock_guard<std::mutex> sl(rec->surface.lock);
        rec->surface.onDirty = nullptr;
    }
    RemoveFromTables(rec);
    if (w && !rec->isChild())
        DeleteWidget(w);
    else if (w)
    {
        // Children of a destroyed parent are deleted with its widget; a child destroyed alone goes now.
        auto pp = FindWnd(rec->parent);
        if (pp)
            DeleteWidget(w);
        else
        {
            w->m_dead = true;
            w->hide();
        }
    }
    if (temp)
        delete temp;
}

bool DestroyWindowInternal(HWND h)
{
    if (!FindWnd(h))
        return false;
    if (!IsGuiThread())
    {
        PostEffect([h]() { DestroyTree(h); });
        return true;
    }
    DestroyTree(h);
    return true;
}

size_t CountWindows()
{
    std::lock_guard<std::recursive_mutex> lk(g_lock);
    return g_wnds.size();
}

// ---- geometry ----------------------------------------------------------------------------------------
QPoint ClientOriginOnScreen(HWND h)
{
    std::lock_guard<std::recursive_mutex> lk(g_lock);
    QPoint o(0, 0);
    auto p = FindWnd(h);
    while (p)
    {
        o += p->rect.topLeft();
        if (!p->isChild())
            break;
        p = FindWnd(p->parent);
    }
    return o;
}

static void ReorderZ(const WndPtr& rec, HWND after)
{
    std::lock_guard<std::recursive_mutex> lk(g_lock);
    std::vector<HWND>* list = nullptr;
    if (rec->isChild())
    {
        auto pp = FindWnd(rec->parent);
        if (!pp)
            return;
        list = &pp->children;
    }
    else
        list = &g_topLevels;
    list->erase(std::remove(list->begin(), list->end(), rec->hwnd), list->end());
    if (after == HWND_BOTTOM)
        list->push_back(rec->hwnd);
    else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST)
        list->insert(list->begin(), rec->hwnd);
    else
    {
        auto it = std::find(list->begin(), list->end(), after);
        if (it == list->end())
            list->insert(list->begin(), rec->hwnd);
        else
            list->insert(it + 1, rec->hwnd);
    }
    if (!rec->isChild())
        KeepTopLevelOrder();
    // The widgets follow: Qt paints later siblings on top, so stack them in reverse.
    if (rec->isChild())
    {
        for (auto it = list->rbegin(); it != list->rend(); ++it)
            if (auto c = FindWnd(*it); c && c->widget)
                c->widget->raise();
    }
}

void ApplyWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    WndPtr rec = FindWnd(h);
    if (!rec)
        return;
    QRect cur;
    {
        std::lock_guard<std::recursive_mutex> lk(g_lock);
        cur = rec->appliedRect;
    }
    WINDOWPOS wp{h, after, x, y, cx, cy, flags};
    if (flags & SWP_NOMOVE)
    {
        wp.x = cur.x();
        wp.y = cur.y();
    }
    if (flags & SWP_NOSIZE)
    {
        wp.cx = cur.width();
        wp.cy = cur.height();
    }
    if (!(flags & SWP_NOSENDCHANGING))
        SendMessage(h, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
    if (!FindWnd(h))
        return;
    QRect nr(cur);
    if (!(wp.flags & SWP_NOMOVE))
        nr.moveTo(wp.x, wp.y);
    if (!(wp.flags & SWP_NOSIZE))
        nr.setSize(QSize(std::max(wp.cx, 0), std::max(wp.cy, 0)));
    bool moved = nr.topLeft() != cur.topLeft();
    bool sized = nr.size() != cur.size();
    {
        std::lock_guard<std::recursive_mutex> lk(g_lock);
        rec->rect = nr;
        rec->appliedRect = nr;
    }
    if (sized)
    {
        SurfaceResize(rec.get(), nr.size());
        rec->maskDirty = rec->maskDirty || rec->layeredKey;
    }
    if ((moved || sized) && rec->widget)
        rec->widget->setGeometry(nr);
    if (!(wp.flags & SWP_NOZORDER))
    {
        if (!rec->isChild() && (wp.hwndInsertAfter == HWND_TOPMOST || wp.hwndInsertAfter == HWND_NOTOPMOST))
        {
            bool top = wp.hwndInsertAfter == HWND_TOPMOST;
            bool was = (rec->exStyle & WS_EX_TOPMOST) != 0;
            {
                std::lock_guard<std::recursive_mutex> lk(g_lock);
                rec->exStyle = top ? (rec->exStyle | WS_EX_TOPMOST) : (rec->exStyle & ~WS_EX_TOPMOST);
            }
            if (was != top && rec->widget)
            {
                bool vis = rec->widget->isVisible();
                rec->widget->setWindowFlag(Qt::WindowStaysOnTopHint, top);
                if (vis)
                {
                    PrepareTopLevelShow(rec.get());
                    rec->widget->show();
                }
            }
        }
        ReorderZ(rec, wp.hwndInsertAfter);
        if (!rec->isChild() && rec->widget && rec->widget->isVisible() && wp.hwndInsertAfter != HWND_BOTTOM)
            RaiseFrom(h);
    }
    if (wp.flags & SWP_SHOWWINDOW)
        ApplyShow(h, (wp.flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (wp.flags & SWP_HIDEWINDOW)
        ApplyShow(h, SW_HIDE);
    wp.x = nr.x();
    wp.y = nr.y();
    wp.cx = nr.width();
    wp.cy = nr.height();
    SendMessage(h, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
    if (moved)
        SendMessage(h, WM_MOVE, 0, MAKELPARAM(nr.x(), nr.y()));
    if (sized)
    {
        SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(nr.width(), nr.height()));
        if (!(wp.flags & SWP_NOREDRAW))
            InvalidateInternal(h, nullptr, true, true);
    }
}

// A window manager minimises a window (X only asks it to). Without one nothing would take the window off the
// screen, and it would stay there called minimised: it stays as it is instead. Qt's own minimise of a shown
// window takes its maximise off and puts it back, and on the way forgets it was maximised: the window manager
// is asked as ICCCM has it, and the window's states follow what it does.
static void ShowMinimized(QWidget* w)
{
    if (!WindowManagerRunning())
        w->show();
    else if (OffscreenPlatform() || w->isHidden() || w->windowHandle() == nullptr)
        w->showMinimized();
    else
        IconifyMappedWindow(w->windowHandle());
}

// A minimised window comes back as it was before: maximised when it was (the window manager's maximise; the
// program's own fills the monitor with a normal window, whose size stays anyway). Any other window goes back
// to its normal size.
static void ShowRestored(QWidget* w)
{
    if (!w->isMinimized())
    {
        w->showNormal();
        return;
    }
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
}

void ApplyShow(HWND h, int cmd)
{
    WndPtr rec = FindWnd(h);
    if (!rec)
        return;
    bool show = cmd != SW_HIDE;
    bool was = rec->widget && (!rec->widget->isHidden() || rec->showPending);
    rec->showPending = false; // this call decides
    if (show != was)
        SendMessage(h, WM_SHOWWINDOW, show, 0);
    if (!FindWnd(h))
        return;
    {
        std::lock_guard<std::recursive_mutex> lk(g_lock);
        rec->style = show ? (rec->style | WS_VISIBLE) : (rec->style & ~WS_VISIBLE);
    }
    if (show && !rec->isChild())
        HoldIfUnderModalRun(h);
    QWidget* w = rec->widget;
    if (!w)
        return;
    if (!show)
    {
        if (was)
        {
            if (!rec->isChild() && HasActivation(h))
                HandActivationOn(h);
            w->hide();
            // Focus and capture do not stay in a hidden window.
            HWND f = g_focus;
            if (f && (f == h || IsChild(h, f)))
            {
                if (rec->isChild())
                    SetFocus(TopLevelOf(h));
                else
                    SetFocus(nullptr);
            }
            if (g_capture && (g_capture == h || IsChild(h, g_capture)))
                ReleaseCapture();
        }
        return;
    }
    bool activate = !(cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE || cmd == SW_SHOWMINNOACTIVE) &&
                    !(rec->exStyle & WS_EX_NOACTIVATE);
    if (!rec->isChild())
    {
        if (w->isHidden())
            PrepareTopLevelShow(rec.get());
        w->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
        if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE)
            ShowMinimized(w);
        else if (cmd == SW_MAXIMIZE)
            w->showMaximized();
        else if (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL)
            ShowRestored(w);
        else
            w->show();
        if (activate)
            ReorderZ(rec, HWND_TOP);
        RaiseFrom(h);
        if (activate)
            SetActiveWindow(h);
    }
    else
        w->show();
    InvalidateInternal(h, nullptr, true, true);
}

void ApplyEnable(HWND h, bool enable)
{
    WndPtr rec = FindWnd(h);
    if (!rec)
        return;
    {
        std::lock_guard<std::recursive_mutex> lk(g_lock);
        rec->style = enable ? (rec->style & ~WS_DISABLED) : (rec->style | WS_DISABLED);
    }
    if (!enable)
    {
        if (g_focus && (g_focus == h || IsChild(h, g_focus)) && rec->isChild())
            SetFocus(nullptr);
        if (g_capture == h)
            ReleaseCapture();
    }
    SendMessage(h, WM_ENABLE, enable, 0);
}

// ---- focus and activation ----------------------------------------------------------------------------
HWND SetFocusInternal(HWND h)
{
    HWND old = g_focus;
    if (h == old)
        return old;
    if (h && !FindWnd(h))
        return nullptr;
    g_focus = h;
    if (old && FindWnd(old))
        SendMessage(old, WM_KILLFOCUS, (WPARAM)h, 0);
    if (h && g_focus == h && FindWnd(h))
    {
        HWND top = TopLevelOf(h);
        if (auto t = FindWnd(top))
            t->lastFocus = h;
        if (top != g_active)
            SetActiveWindow(top);
        if (g_focus == h)
            SendMessage(h, WM_SETFOCUS, (WPARAM)old, 0);
    }
    return old;
}

HWND SetActiveInternal(HWND h, bool fromSystem)
{
    HWND old = g_active;
    if (h == old)
        return old;
    if (h && !FindWnd(h))
        return nullptr;
    g_active = h;
    if (old && FindWnd(old))
    {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), (LPARAM)h);
        if (g_focus && TopLevelOf(g_focus) == old)
        {
            HWND f = g_focus;
            if (auto o = FindWnd(old))
                o->lastFocus = f;
            g_focus = nullptr;
            SendMessage(f, WM_KILLFOCUS, 0, 0);
        }
    }
    if (h && g_active == h)
    {
        auto rec = FindWnd(h);
        if (!fromSystem && rec && rec->widget && rec->widget->isVisible())
            rec->widget->activateWindow();
        SendMessage(h, WM_NCACTIVATE, TRUE, 0);
        SendMessage(h, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), (LPARAM)old);
    }
    return old;
}

void ForgetInputState(HWND h)
{
    if (g_capture && (g_capture == h))
        ReleaseCapture();
    if (g_focus == h)
        g_focus = nullptr;
    if (g_active == h)
        g_active = nullptr;
    for (auto& t : TopLevelWindows())
        if (t->lastFocus == h)
            t->lastFocus = nullptr;
}

HWND SetCaptureInternal(HWND h)
{
    HWND old = g_capture;
    if (old == h)
        return old;
    g_capture = h;
    if (old && FindWnd(old))
        SendMessage(old, WM_CAPTURECHANGED, 0, (LPARAM)h);
    if (OffscreenPlatform())
        return old;
    if (h)
    {
        if (auto top = FindWnd(TopLevelOf(h)); top && top->widget)
            top->widget->grabMouse();
    }
    else if (old)
    {
        if (auto top = FindWnd(TopLevelOf(old)); top && top->widget)
            top->widget->releaseMouse();
    }
    return old;
}

// ---- shutdown -----------------------------------------------------------------------------------------
void DetachAllWidgets()
{
    // An owned window's widget is a child of its owner's: it may go with that before its own turn comes.
    std::vector<QPointer<WindowWidget>> tops;
    {
        std::lock_guard<std::recursive_mutex> lk(g_lock);
        for (auto& kv : g_wnds)
        {
            WndRec* rec = kv.second.get();
            ForgetTimers(rec);
            if (rec->widget)
            {
                rec->widget->m_dead = true;
                if (!rec->isChild())
                    tops.push_back(rec->widget);
            }
            rec->widget = nullptr;
        }
    }
    // Children go with their top-level widget.
    for (const QPointer<WindowWidget>& w : tops)
        delete w.data();
}

// ---- parent changes ----------------------------------------------------------------------------------
// A child made a top-level window goes on the screen from the event loop, and only if it is still meant to show
// then: the full-screen video is taken out of the main window, hidden and shown again at once, and a window
// manager loses a window mapped, unmapped and mapped again before it has taken the first map in (the window
// stays withdrawn while the program thinks it shows).
static void ShowNewTopLevelLater(const WndPtr& rec)
{
    rec->showPending = true;
    const HWND h = rec->hwnd;
    PostEffect(
        [h]()
        {
            WndPtr r = FindWnd(h);
            if (!r || !r->showPending || !r->widget || r->isChild())
                return;
            r->showPending = false;
            if (!IsWindowVisible(h))
                return;
            PrepareTopLevelShow(r.get());
            r->widget->show();
            RaiseFrom(h);
            InvalidateInternal(h, nullptr, true, true);
        });
}

HWND SetParentInternal(HWND h, HWND newParent)
{
    WndPtr rec = FindWnd(h);
    if (!rec || h == newParent)
        return nullptr;
    if (newParent && !FindWnd(newParent))
        return nullptr;
    HWND oldParent = rec->isChild() ? rec->parent : nullptr;
    QPoint screen = ClientOriginOnScreen(h);
    UnlinkFromZOrder(rec.get());
    bool visible = rec->widget && (!rec->widget->isHidden() || rec->showPending);
    rec->showPending = false;
    if (newParent && (rec->style & WS_CHILD))
    {
        auto np = FindWnd(newParent);
        QPoint origin = ClientOriginOnScreen(newParent);
        {
            std::lock_guard<std::recursive_mutex> lk(g_lock);
            rec->parent = newParent;
            rec->owner = nullptr;
            rec->rect.moveTopLeft(screen - origin);
            rec->appliedRect = rec->rect;
            np->children.push_back(h);
        }
        rec->widget->setParent(np->widget, Qt::Widget);
        rec->widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        rec->widget->setGeometry(rec->rect);
        rec->widget->lower();
    }
    else
    {
        {
            std::lock_guard<std::recursive_mutex> lk(g_lock);
            rec->parent = nullptr;
            rec->owner = newParent ? TopLevelOf(newParent) : nullptr;
            rec->rect.moveTopLeft(screen);
            rec->appliedRect = rec->rect;
            g_topLevels.insert(g_topLevels.begin(), h);
            KeepTopLevelOrder();
        }
        QWidget* ow = nullptr;
        if (auto op = FindWnd(rec->owner))
            ow = op->widget;
        // Cleared before the widget becomes a window: a window made while it is set takes no input at all.
        rec->widget->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        rec->widget->setParent(ow, TopLevelFlagsOf(*rec));
        if (QWindow* window = rec->widget->windowHandle())
            window->setFlag(Qt::WindowTransparentForInput, false);
        rec->widget->setGeometry(rec->rect);
        ApplyTitle(rec.get());
    }
    if (visible && rec->isChild())
        rec->widget->show();
    else if (visible)
        ShowNewTopLevelLater(rec);
    InvalidateInternal(h, nullptr, true, true);
    return oldParent;
}

void SetStyleInternal(HWND h, int index, DWORD value)
{
    WndPtr rec = FindWnd(h);
    if (!rec)
        return;
    DWORD old;
    {
        std::lock_guard<std::recursive_mutex> lk(g_lock);
        old = index == GWL_STYLE ? rec->style : rec->exStyle;
    }
    struct STYLESTRUCT
    {
        DWORD styleOld, styleNew;
    } ss{old, value};
    if (IsGuiThread())
        SendMessage(h, WM_STYLECHANGING, (WPARAM)index, (LPARAM)&ss);
    {
        std::lock_guard<std::recursive_mutex> lk(g_lock);
        if (index == GWL_STYLE)
        {
            // The visible and disabled bits change through ShowWindow / EnableWindow only.
            DWORD keep = rec->style & (WS_VISIBLE | WS_DISABLED);
            rec->style = (ss.styleNew & ~(WS_VISIBLE | WS_DISABLED)) | keep;
        }
        else
            rec->exStyle = ss.styleNew;
    }
    if (index == GWL_STYLE)
    {
        if ((old & WS_DISABLED) != (value & WS_DISABLED))
            EnableWindow(h, !(value & WS_DISABLED));
        if ((old & WS_VISIBLE) != (value & WS_VISIBLE))
            ShowWindow(h, (value & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
    }
    if (IsGuiThread())
        SendMessage(h, WM_STYLECHANGED, (WPARAM)index, (LPARAM)&ss);
}
} // namespace zr

using namespace zr;

// ---- Win32 functions -------------------------------------------------------------------------------------
HWND CreateWindowEx(DWORD dwExStyle, LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, int X, int Y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE, LPVOID lpParam)
{
    return CreateWindowInternal(dwExStyle, lpClassName, lpWindowName, dwStyle, X, Y, nWidth, nHeight,
                                hWndParent, UINT(reinterpret_cast<uintptr_t>(hMenu)), lpParam, nullptr);
}

BOOL DestroyWindow(HWND hWnd)
{
    return DestroyWindowInternal(hWnd) ? TRUE : FALSE;
}

BOOL IsWindow(HWND hWnd)
{
    return FindWnd(hWnd) ? TRUE : FALSE;
}

ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc || !wc->lpszClassName)
        return 0;
    RegisterClassProc(wc->lpszClassName, wc->lpfnWndProc ? wc->lpfnWndProc : GenericProc, WndKind::Other,
                      wc->hCursor);
    return 1;
}

LPCTSTR AfxRegisterWndClass(UINT, HCURSOR, HBRUSH, HICON)
{
    return "AfxWnd";
}

int GetClassName(HWND hWnd, LPTSTR buf, int n)
{
    auto p = FindWnd(hWnd);
    if (!p || !buf || n <= 0)
        return 0;
    int len = std::min<int>(int(p->className.size()), n - 1);
    memcpy(buf, p->className.data(), size_t(len));
    buf[len] = 0;
    return len;
}

LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex)
{
    auto p = FindWnd(hWnd);
    if (!p)
        return 0;
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    switch (nIndex)
    {
    case GWL_STYLE:
        return LONG_PTR(p->style);
    case GWL_EXSTYLE:
        return LONG_PTR(p->exStyle);
    case GWL_ID:
        return p->ctrlId;
    case GWL_USERDATA:
        return p->userData;
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(p->wndProc);
    case GWL_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(p->isChild() ? p->parent : p->owner);
    default:
        return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR v)
{
    auto p = FindWnd(hWnd);
    if (!p)
        return 0;
    LONG_PTR old = GetWindowLongPtr(hWnd, nIndex);
    switch (nIndex)
    {
    case GWL_STYLE:
    case GWL_EXSTYLE:
        SetStyleInternal(hWnd, nIndex, DWORD(v));
        break;
    case GWL_ID:
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        p->ctrlId = int(v);
        break;
    }
    case GWL_USERDATA:
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        p->userData = v;
        break;
    }
    case GWL_WNDPROC:
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        p->wndProc = reinterpret_cast<WNDPROC>(v);
        break;
    }
    default:
        return 0;
    }
    return old;
}

HWND GetParent(HWND hWnd)
{
    auto p = FindWnd(hWnd);
    if (!p)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    return p->isChild() ? p->parent : p->owner;
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent)
{
    if (!IsGuiThread())
        return (HWND)RunOnGuiAndWait([=]() { return (LRESULT)SetParent(hWndChild, hWndNewParent); });
    return SetParentInternal(hWndChild, hWndNewParent);
}

HWND GetAncestor(HWND hWnd, UINT flags)
{
    if (!FindWnd(hWnd))
        return nullptr;
    switch (flags)
    {
    case GA_PARENT:
    {
        auto p = FindWnd(hWnd);
        return p->isChild() ? p->parent : nullptr;
    }
    case GA_ROOT:
        return TopLevelOf(hWnd);
    case GA_ROOTOWNER:
    {
        HWND h = TopLevelOf(hWnd);
        while (auto p = FindWnd(h))
        {
            if (!p->owner)
                break;
            h = TopLevelOf(p->owner);
        }
        return h;
    }
    default:
        return nullptr;
    }
}

HWND GetWindow(HWND hWnd, UINT cmd)
{
    auto p = FindWnd(hWnd);
    if (!p)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    if (cmd == GW_CHILD)
        return p->children.empty() ? nullptr : p->children.front();
    if (cmd == GW_OWNER)
        return p->owner;
    const std::vector<HWND>* list = nullptr;
    std::vector<HWND> tops;
    if (p->isChild())
    {
        auto pp = FindWnd(p->parent);
        if (!pp)
            return nullptr;
        list = &pp->children;
    }
    else
    {
        for (auto& t : TopLevelWindows())
            tops.push_back(t->hwnd);
        list = &tops;
    }
    auto it = std::find(list->begin(), list->end(), hWnd);
    switch (cmd)
    {
    case GW_HWNDFIRST:
        return list->empty() ? nullptr : list->front();
    case GW_HWNDLAST:
        return list->empty() ? nullptr : list->back();
    case GW_HWNDNEXT:
        return (it == list->end() || it + 1 == list->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return (it == list->end() || it == list->begin()) ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

HWND GetDlgItem(HWND hDlg, int id)
{
    auto p = FindWnd(hDlg);
    if (!p)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    for (HWND c : p->children)
        if (auto cp = FindWnd(c); cp && cp->ctrlId == id)
            return c;
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd)
{
    auto p = FindWnd(hWnd);
    return p && p->isChild() ? p->ctrlId : 0;
}

BOOL IsChild(HWND hParent, HWND hWnd)
{
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    auto p = FindWnd(hWnd);
    while (p && p->isChild())
    {
        if (p->parent == hParent)
            return TRUE;
        p = FindWnd(p->parent);
    }
    return FALSE;
}

HWND GetDesktopWindow()
{
    return nullptr;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hWnd, HWND after, int X, int Y, int cx, int cy, UINT flags)
{
    auto p = FindWnd(hWnd);
    if (!p)
        return FALSE;
    if (IsGuiThread())
    {
        ApplyWindowPos(hWnd, after, X, Y, cx, cy, flags);
        return TRUE;
    }
    {
        // Stored at once, so the worker reads back what it set; applied on the GUI thread in order.
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        if (!(flags & SWP_NOMOVE))
            p->rect.moveTo(X, Y);
        if (!(flags & SWP_NOSIZE))
            p->rect.setSize(QSize(std::max(cx, 0), std::max(cy, 0)));
        if (flags & SWP_SHOWWINDOW)
            p->style |= WS_VISIBLE;
        if (flags & SWP_HIDEWINDOW)
            p->style &= ~WS_VISIBLE;
    }
    PostEffect([=]() { ApplyWindowPos(hWnd, after, X, Y, cx, cy, flags); });
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT r)
{
    auto p = FindWnd(hWnd);
    if (!p || !r)
        return FALSE;
    QPoint o = ClientOriginOnScreen(hWnd);
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    r->left = o.x();
    r->top = o.y();
    r->right = o.x() + p->rect.width();
    r->bottom = o.y() + p->rect.height();
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT r)
{
    auto p = FindWnd(hWnd);
    if (!p || !r)
        return FALSE;
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    r->left = r->top = 0;
    r->right = p->rect.width();
    r->bottom = p->rect.height();
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT pt)
{
    if (!FindWnd(hWnd) || !pt)
        return FALSE;
    QPoint o = ClientOriginOnScreen(hWnd);
    pt->x += o.x();
    pt->y += o.y();
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT pt)
{
    if (!FindWnd(hWnd) || !pt)
        return FALSE;
    QPoint o = ClientOriginOnScreen(hWnd);
    pt->x -= o.x();
    pt->y -= o.y();
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT n)
{
    QPoint a = from ? ClientOriginOnScreen(from) : QPoint();
    QPoint b = to ? ClientOriginOnScreen(to) : QPoint();
    QPoint d = a - b;
    for (UINT i = 0; i < n; ++i)
    {
        pts[i].x += d.x();
        pts[i].y += d.y();
    }
    return MAKELONG(d.x(), d.y());
}

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    auto p = FindWnd(hWnd);
    if (!p)
        return FALSE;
    BOOL was;
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        was = (p->style & WS_VISIBLE) ? TRUE : FALSE;
    }
    if (IsGuiThread())
    {
        ApplyShow(hWnd, nCmdShow);
        return was;
    }
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        p->style = nCmdShow == SW_HIDE ? (p->style & ~WS_VISIBLE) : (p->style | WS_VISIBLE);
    }
    PostEffect([=]() { ApplyShow(hWnd, nCmdShow); });
    return was;
}

BOOL IsWindowVisible(HWND hWnd)
{
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    auto p = FindWnd(hWnd);
    if (!p)
        return FALSE;
    while (p)
    {
        if (!(p->style & WS_VISIBLE))
            return FALSE;
        if (!p->isChild())
            break;
        p = FindWnd(p->parent);
    }
    return TRUE;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    auto p = FindWnd(hWnd);
    if (!p)
        return FALSE;
    BOOL wasDisabled;
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        wasDisabled = (p->style & WS_DISABLED) ? TRUE : FALSE;
    }
    if (IsGuiThread())
    {
        if (SetEnableOfHeldWindow(hWnd, bEnable != FALSE, &wasDisabled))
            return wasDisabled;
        if (bool(wasDisabled) == bool(!bEnable))
            return wasDisabled;
        ApplyEnable(hWnd, bEnable != FALSE);
        return wasDisabled;
    }
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        p->style = bEnable ? (p->style & ~WS_DISABLED) : (p->style | WS_DISABLED);
    }
    bool en = bEnable != FALSE;
    PostEffect([=]() { ApplyEnable(hWnd, en); });
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd)
{
    auto p = FindWnd(hWnd);
    if (!p)
        return FALSE;
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    return (p->style & WS_DISABLED) ? FALSE : TRUE;
}

BOOL IsIconic(HWND hWnd)
{
    auto p = FindWnd(hWnd);
    return p && p->widget && p->widget->isMinimized() ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hWnd)
{
    auto p = FindWnd(hWnd);
    return p && p->widget && p->widget->isMaximized() ? TRUE : FALSE;
}

BOOL BringWindowToTop(HWND hWnd)
{
    return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

HWND SetFocus(HWND hWnd)
{
    if (!IsGuiThread())
    {
        HWND old = FocusWindow();
        PostEffect([=]() { SetFocusInternal(hWnd); });
        return old;
    }
    return SetFocusInternal(hWnd);
}

HWND GetFocus()
{
    return FocusWindow();
}
HWND GetActiveWindow()
{
    return ActiveWindow();
}

HWND SetActiveWindow(HWND hWnd)
{
    if (!IsGuiThread())
    {
        HWND old = ActiveWindow();
        PostEffect([=]() { SetActiveInternal(TopLevelOf(hWnd), false); });
        return old;
    }
    return SetActiveInternal(hWnd ? TopLevelOf(hWnd) : nullptr, false);
}

HWND GetForegroundWindow()
{
    return ActiveWindow();
}

BOOL SetForegroundWindow(HWND hWnd)
{
    if (!FindWnd(hWnd))
        return FALSE;
    if (auto p = FindWnd(TopLevelOf(hWnd)); p && p->widget && IsGuiThread())
    {
        ReorderZ(p, HWND_TOP);
        RaiseFrom(p->hwnd);
    }
    SetActiveWindow(hWnd);
    return TRUE;
}

HWND SetCapture(HWND hWnd)
{
    if (!IsGuiThread())
        return nullptr;
    return SetCaptureInternal(hWnd);
}

BOOL ReleaseCapture()
{
    if (!IsGuiThread())
        return FALSE;
    SetCaptureInternal(nullptr);
    return TRUE;
}

HWND GetCapture()
{
    return CaptureWindow();
}
