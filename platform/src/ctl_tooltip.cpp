// The tooltip control: tools, delays, relayed and watched mouse input, the popup and its painting.
#include "afxtooltip.h"
#include "afxres.h"
#include "wndinternal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace zr
{
namespace
{
// These ids are used on the tip's own window. Setting a running id again restarts it, so each
// phase change can simply set the timer it needs.
enum TipTimer : UINT_PTR
{
    kTimerShow = 1,    // the initial or reshow delay ran out
    kTimerAutoPop = 2, // the shown tip hides
    kTimerPoll = 3,    // checks that the pointer is still over the current tool
};
constexpr UINT kPollMs = 100;

// One registered tool, keyed by the pair of hwnd and id. The text has one of three sources:
// callback, stringId or text. SetToolText clears all three before setting one, so they never
// compete.
struct Tool
{
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    // In client coordinates of hwnd. The right and bottom edges lie outside, as PtInRect defines
    // it, and a TTF_IDISHWND tool is matched without it.
    RECT rect{};
    HINSTANCE hinst = nullptr;
    bool callback = false;
    UINT stringId = 0; // a string-table id (with hinst) when non-zero
    std::string text;
    LPARAM lParam = 0;
};

// A move onto a tool goes from Idle to Waiting, and the show timer then leads to Shown. A press,
// an empty text or the autopop timer leads to Suppressed. Leave is the way back to Idle, and the
// poll timer runs in every phase but Idle so that it is reached.
enum class Phase
{
    Idle,       // the pointer is on no tool
    Waiting,    // on a tool, the show timer runs
    Shown,      // the tip is visible
    Suppressed, // on a tool after a click or an empty text: nothing until the pointer leaves it
};

// State of one tooltip window, created in WM_CREATE and dropped from the map in WM_DESTROY. The
// delays are in milliseconds.
struct TipState
{
    std::vector<Tool> tools;
    bool active = true;
    UINT initial = 500;
    UINT autopop = 5000;
    UINT reshow = 100;
    // Only a positive value turns on word wrapping; -1 and 0 both give a single line.
    int maxWidth = -1;
    Phase phase = Phase::Idle;
    // -1 means no tool. Whoever erases from tools must shift or reset this index, as TTM_DELTOOLA
    // does, or it would point at another tool.
    int current = -1; // index into tools
    // The text fetched by the last ShowTip. Painting reads this copy, so a repaint does not ask
    // the tool's window again.
    std::string shownText;
};

// Guards the map of tooltips, not the fields of a TipState, which the message handlers change
// without it. It is not recursive, so StateOf must not be called while it is held.
std::mutex g_tipLock;
std::map<HWND, std::shared_ptr<TipState>>& Tips()
{
    static std::map<HWND, std::shared_ptr<TipState>> tips;
    return tips;
}

// Hands out a shared pointer so that a caller's state stays alive even if the window is destroyed
// during a callback. Null means that h is not a live tooltip.
std::shared_ptr<TipState> StateOf(HWND h)
{
    std::lock_guard<std::mutex> lk(g_tipLock);
    auto it = Tips().find(h);
    return it == Tips().end() ? nullptr : it->second;
}

bool IsTooltipWindow(HWND h)
{
    return StateOf(h) != nullptr;
}

bool SameTool(const Tool& t, HWND hwnd, UINT_PTR id)
{
    return t.hwnd == hwnd && t.id == id;
}

int FindTool(const TipState& s, HWND hwnd, UINT_PTR id)
{
    for (size_t i = 0; i < s.tools.size(); ++i)
        if (SameTool(s.tools[i], hwnd, id))
            return int(i);
    return -1;
}

// The tool under the pointer: target is the window the pointer is over, pt in its client coordinates.
int HitTool(const TipState& s, HWND target, POINT pt)
{
    // The first match wins, so of two overlapping rectangles the tool added earlier is the one
    // that shows.
    for (size_t i = 0; i < s.tools.size(); ++i)
    {
        const Tool& t = s.tools[i];
        // Here id holds a window handle and the whole window counts, whatever pt is. The handle
        // must equal target exactly; a child of that window does not match.
        if (t.flags & TTF_IDISHWND)
        {
            if (reinterpret_cast<HWND>(t.id) == target)
                return int(i);
        }
        else if (t.hwnd == target && PtInRect(&t.rect, pt))
            return int(i);
    }
    return -1;
}

// Sorts lpszText into its three meanings. The callback marker is tested first because it is not a
// resource id and would otherwise be read as a string pointer. With a non-null hinst,
// MAKEINTRESOURCE(120) gives stringId 120; with a null hinst it leaves the tool without text. A
// real string is copied, so the caller may free its own.
void SetToolText(Tool& t, const TOOLINFOA* ti)
{
    t.callback = false;
    t.stringId = 0;
    t.text.clear();
    t.hinst = ti->hinst;
    if (ti->lpszText == LPSTR_TEXTCALLBACKA)
        t.callback = true;
    else if (ti->lpszText && ti->hinst && IS_INTRESOURCE(ti->lpszText))
        t.stringId = UINT(reinterpret_cast<uintptr_t>(ti->lpszText));
    else if (ti->lpszText && !IS_INTRESOURCE(ti->lpszText))
        t.text = ti->lpszText;
}

bool ToolInfoUsable(const TOOLINFOA* ti)
{
    // Old callers pass a smaller structure; the fields up to lpszText must be there.
    return ti && ti->cbSize >= offsetof(TOOLINFOA, lParam) && ti->cbSize <= sizeof(TOOLINFOA) + 64;
}

// Returns an empty string when the resource is not found. A text longer than the buffer is cut to
// 1023 characters.
std::string LoadResText(HINSTANCE hinst, UINT id)
{
    char buf[1024];
    int n = LoadStringA(hinst, id, buf, int(sizeof(buf)));
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

// The text a tool shows now (asks the tool's window for a callback text).
std::string TextOfTool(HWND hTip, const Tool& tool)
{
    if (tool.stringId)
        return LoadResText(tool.hinst, tool.stringId);
    if (!tool.callback)
        return tool.text;
    // The window can answer in three ways: fill szText, point lpszText at a string of its own, or
    // set hinst and put a resource id in lpszText.
    NMTTDISPINFOA di{};
    di.hdr.hwndFrom = hTip;
    di.hdr.idFrom = tool.id;
    di.hdr.code = TTN_NEEDTEXTA;
    // Preset so that a handler which only writes into szText is understood below.
    di.lpszText = di.szText;
    di.hinst = nullptr;
    di.uFlags = tool.flags;
    di.lParam = tool.lParam;
    // A tool without a window of its own sends its request to the tip's parent.
    HWND to = tool.hwnd ? tool.hwnd : GetParent(hTip);
    if (!to || !IsWindow(to))
        return std::string();
    // Runs foreign code before it returns. That code may change the tool list or destroy the tip,
    // so callers must check their state afterwards.
    SendMessage(to, WM_NOTIFY, WPARAM(tool.id), reinterpret_cast<LPARAM>(&di));
    // Ends the text even if the handler filled the whole array.
    di.szText[sizeof(di.szText) - 1] = '\0';
    if (di.lpszText == di.szText)
        return std::string(di.szText);
    if (di.lpszText == nullptr || di.lpszText == LPSTR_TEXTCALLBACKA)
        return std::string();
    if (IS_INTRESOURCE(di.lpszText))
        return di.hinst ? LoadResText(di.hinst, UINT(reinterpret_cast<uintptr_t>(di.lpszText)))
                        : std::string();
    return std::string(di.lpszText);
}

// Hides the window but leaves phase and current to the caller. It must run before phase is
// changed, because it only hides a tip whose phase is still Shown.
void HideTip(HWND hTip, TipState& s)
{
    KillTimer(hTip, kTimerAutoPop);
    if (s.phase == Phase::Shown)
        ShowWindow(hTip, SW_HIDE);
    s.shownText.clear();
}

// The full reset to Idle: timers stopped, tip hidden, no current tool. The next mouse move onto a
// tool starts again with the initial delay.
void Leave(HWND hTip, TipState& s)
{
    KillTimer(hTip, kTimerShow);
    KillTimer(hTip, kTimerPoll);
    HideTip(hTip, s);
    s.phase = Phase::Idle;
    s.current = -1;
}

// A stock object, so callers must not delete it. Measuring and painting both use it, which keeps
// the computed size right for the drawn text.
HFONT TipFont()
{
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Shared by ShowTip and PaintTip. If the two used different flags, the text would wrap or treat
// ampersands differently from what was measured.
UINT TextFormat(HWND hTip, const TipState& s)
{
    UINT f = DT_LEFT | DT_TOP;
    f |= s.maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE;
    if (GetWindowLongPtr(hTip, GWL_STYLE) & TTS_NOPREFIX)
        f |= DT_NOPREFIX;
    return f;
}

// Space between the text and the one-pixel frame, on each side.
constexpr int kMarginX = 4;
constexpr int kMarginY = 2;

// Fetches the text, sizes the window to it and shows it near the pointer. It also serves to
// refresh a visible tip, for TTM_UPDATE and TTM_UPDATETIPTEXTA.
void ShowTip(HWND hTip, TipState& s)
{
    // Window timers repeat, so without this the tip would be shown again after every delay.
    KillTimer(hTip, kTimerShow);
    if (s.current < 0 || s.current >= int(s.tools.size()) || !s.active)
    {
        Leave(hTip, s);
        return;
    }
    // A copy, not a reference: the callback may add or remove tools, and the vector could then
    // move its elements.
    Tool tool = s.tools[size_t(s.current)];
    std::string text = TextOfTool(hTip, tool);
    // The callback may have removed tools or deactivated the tip.
    auto again = StateOf(hTip);
    // Compares the tool's key and not just the index, since after a removal the same index can
    // name another tool. In that case the text just fetched belongs to nobody and is dropped.
    if (!again || again.get() != &s || !s.active || s.current < 0 || s.current >= int(s.tools.size()) ||
        !SameTool(s.tools[size_t(s.current)], tool.hwnd, tool.id))
        return;
    // Suppressed rather than Idle, so that further moves on this tool do not ask for the text
    // again and again. The poll timer still notices when the pointer leaves.
    if (text.empty())
    {
        HideTip(hTip, s);
        s.phase = Phase::Suppressed;
        return;
    }

    // Size of the text in the tip's font.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, TipFont());
    // The wrapping width, or a generous 4096 for a single line. DT_CALCRECT draws nothing and
    // writes the measured size back into rc.
    RECT rc{0, 0, s.maxWidth > 0 ? s.maxWidth : 4096, 0};
    DrawText(dc, text.c_str(), int(text.size()), &rc, TextFormat(hTip, s) | DT_CALCRECT);
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    // Text plus margins plus the frame on both sides: a text of 100 by 13 pixels gives a window of
    // 110 by 19.
    int w = int(rc.right - rc.left) + 2 * kMarginX + 2;
    int h = int(rc.bottom - rc.top) + 2 * kMarginY + 2;

    // Below the pointer, kept on its monitor.
    POINT cur{};
    GetCursorPos(&cur);
    int x = cur.x;
    int y = cur.y + 20;
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    if (GetMonitorInfo(MonitorFromPoint(cur, MONITOR_DEFAULTTONEAREST), &mi))
    {
        const RECT& wa = mi.rcWork;
        // With a work area ending at 1920, a pointer at x 1900 and a width of 110, the tip moves
        // left to 1810.
        if (x + w > wa.right)
            x = std::max<int>(int(wa.left), int(wa.right) - w);
        // Flips the tip above the pointer instead of sliding it up over the pointer. With a bottom
        // of 1040, a pointer at y 1030 and a height of 19, y becomes 1009 and the tip ends 2
        // pixels above the pointer.
        if (y + h > wa.bottom)
            y = std::max<int>(int(wa.top), cur.y - h - 2);
        // Also covers a pointer to the left of the work area.
        x = std::max<int>(x, int(wa.left));
    }
    // Must be set before the window is shown and invalidated, because PaintTip draws from it.
    s.shownText = text;
    SetWindowText(hTip, text.c_str());
    SetWindowPos(hTip, HWND_TOPMOST, x, y, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // A refreshed tip may keep its size and place, and would then not be repainted without this.
    InvalidateRect(hTip, nullptr, TRUE);
    s.phase = Phase::Shown;
    // An autopop of 0 sets no timer, and the tip stays until something else hides it. A refresh
    // restarts the countdown.
    if (s.autopop > 0)
        SetTimer(hTip, kTimerAutoPop, s.autopop, nullptr);
}

// A mouse message for the tooltip: target is the window it went to, pt in that window's client coordinates.
void OnMouse(HWND hTip, TipState& s, HWND target, UINT msg, POINT pt)
{
    if (!s.active)
        return;
    if (msg == WM_MOUSELEAVE)
    {
        // A leave counts only if it comes from the current tool's window; a late one from a window
        // already left must not hide the new tool's tip.
        if (s.current >= 0 && s.current < int(s.tools.size()))
        {
            const Tool& t = s.tools[size_t(s.current)];
            HWND toolWnd = (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
            if (toolWnd == target)
                Leave(hTip, s);
        }
        return;
    }
    int hit = HitTool(s, target, pt);
    if (hit < 0)
    {
        if (s.phase != Phase::Idle)
            Leave(hTip, s);
        return;
    }
    bool press = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN ||
                 msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK ||
                 msg == WM_MOUSEWHEEL;
    // A press hides the tip and blocks it for this tool. The tool becomes current even if no move
    // came before, so later moves on it find it suppressed, and the poll timer is started to end
    // that.
    if (press)
    {
        KillTimer(hTip, kTimerShow);
        HideTip(hTip, s);
        s.current = hit;
        s.phase = Phase::Suppressed;
        SetTimer(hTip, kTimerPoll, kPollMs, nullptr);
        return;
    }
    // Button releases over a tool end here and change nothing.
    if (msg != WM_MOUSEMOVE)
        return;
    if (hit == s.current && s.phase != Phase::Idle)
        return; // still on the same tool: keep waiting, showing or suppressed
    bool wasShown = s.phase == Phase::Shown;
    if (wasShown)
        HideTip(hTip, s);
    s.current = hit;
    s.phase = Phase::Waiting;
    // Going straight from a tool with a visible tip to the next uses the shorter delay, by default
    // 100 ms instead of 500. Crossing a gap between tools goes through Leave and waits the full
    // time. A delay of 0 becomes 1 ms.
    SetTimer(hTip, kTimerShow, std::max<UINT>(1, wasShown ? s.reshow : s.initial), nullptr);
    SetTimer(hTip, kTimerPoll, kPollMs, nullptr);
}

// The pointer left the current tool without a message saying so (relayed tools get no leave of their own).
void Poll(HWND hTip, TipState& s)
{
    if (s.current < 0 || s.current >= int(s.tools.size()))
    {
        Leave(hTip, s);
        return;
    }
    POINT cur{};
    GetCursorPos(&cur);
    HWND under = WindowFromPoint(cur);
    // The tip itself may lie under the pointer; that does not count as leaving the tool.
    if (under == hTip)
        return;
    POINT pt = cur;
    if (under)
        ScreenToClient(under, &pt);
    // Being over a different tool is also a leave here. The next mouse move then starts that tool
    // with the initial delay.
    if (!under || HitTool(s, under, pt) != s.current)
        Leave(hTip, s);
}

// ---- tools watched by the tooltip itself (TTF_SUBCLASS) ------------------------------------------------
// Mouse input reaches the program as Qt events of the top-level windows; the filter looks at each before the
// window system routes it and tells every tooltip with watched tools where the pointer went.
class WatchFilter : public QObject
{
public:
    // Returns false on every path, so the filter only observes and the event goes on to its
    // receiver.
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        QEvent::Type t = e->type();
        if (t != QEvent::MouseMove && t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick &&
            t != QEvent::Leave)
            return false;
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || !w->isWindow())
            return false;
        HWND top = WindowOfWidget(w);
        // Events of a tip's own window are ignored, or a tip under the pointer would make its tool
        // look left.
        if (!top || IsTooltipWindow(top))
            return false;
        HWND target = nullptr;
        POINT pt{};
        UINT msg = WM_MOUSEMOVE;
        // For a Leave event target stays null, and Dispatch then ends every watched current tool.
        if (t != QEvent::Leave)
        {
            auto* me = static_cast<QMouseEvent*>(e);
            QPoint g = me->globalPosition().toPoint();
            POINT sp{g.x(), g.y()};
            // The receiver is a top-level window, so the window really under the pointer is looked
            // up from the screen position.
            target = WindowFromPoint(sp);
            if (target && IsTooltipWindow(target))
                return false;
            pt = sp;
            if (target)
                ScreenToClient(target, &pt);
            // Any button is reported as the left one, since OnMouse treats all presses alike.
            if (t != QEvent::MouseMove)
                msg = WM_LBUTTONDOWN;
        }
        Dispatch(target, msg, pt);
        return false;
    }

    static void Dispatch(HWND target, UINT msg, POINT pt)
    {
        // Handles are collected under the lock and served after it is released, because StateOf
        // and the tooltip handlers take the same lock and would deadlock.
        std::vector<HWND> tips;
        {
            std::lock_guard<std::mutex> lk(g_tipLock);
            for (auto& [h, s] : Tips())
            {
                bool watches = false;
                for (auto& tool : s->tools)
                    watches = watches || (tool.flags & TTF_SUBCLASS);
                if (watches)
                    tips.push_back(h);
            }
        }
        for (HWND h : tips)
        {
            // Looked up again, since serving an earlier tip may have destroyed this one.
            auto s = StateOf(h);
            if (!s)
                continue;
            // Only tools with TTF_SUBCLASS are driven from here. A current tool that relies on
            // relayed messages is left alone, so the two sources do not disturb each other.
            int hit = target ? HitTool(*s, target, pt) : -1;
            if (hit >= 0 && (s->tools[size_t(hit)].flags & TTF_SUBCLASS))
                OnMouse(h, *s, target, msg, pt);
            else if (s->current >= 0 && s->current < int(s->tools.size()) &&
                     (s->tools[size_t(s->current)].flags & TTF_SUBCLASS))
                Leave(h, *s);
        }
    }
};

// Installs one filter for all tooltips. If the application object does not exist yet, nothing is
// kept and the next watched tool tries again.
void EnsureWatchFilter()
{
    static WatchFilter* filter = nullptr;
    if (filter || !QCoreApplication::instance())
        return;
    filter = new WatchFilter;
    QCoreApplication::instance()->installEventFilter(filter);
}

void PaintTip(HWND hTip)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hTip, &ps);
    if (!dc)
        return;
    auto s = StateOf(hTip);
    RECT rc;
    GetClientRect(hTip, &rc);
    HBRUSH bk = CreateSolidBrush(GetSysColor(COLOR_INFOBK));
    FillRect(dc, &rc, bk);
    DeleteObject(bk);
    HBRUSH frame = CreateSolidBrush(RGB(0, 0, 0));
    FrameRect(dc, &rc, frame);
    DeleteObject(frame);
    if (s)
    {
        HGDIOBJ old = SelectObject(dc, TipFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        // Mirrors the frame and margins that ShowTip added around the measured text; the two must
        // be changed together.
        RECT tr{rc.left + 1 + kMarginX, rc.top + 1 + kMarginY, rc.right - 1 - kMarginX,
                rc.bottom - 1 - kMarginY};
        DrawText(dc, s->shownText.c_str(), int(s->shownText.size()), &tr, TextFormat(hTip, *s));
        SelectObject(dc, old);
    }
    EndPaint(hTip, &ps);
}

// The first switch handles window messages, some of them without a state; the second handles the
// control's messages and needs one. Holding s for the whole call keeps the state alive if a
// handler destroys the window.
LRESULT TooltipProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    auto s = StateOf(h);
    switch (msg)
    {
    case WM_CREATE:
    {
        {
            // The lock ends with this block, before the widget is touched, because window calls
            // can come back into this procedure and StateOf.
            std::lock_guard<std::mutex> lk(g_tipLock);
            Tips()[h] = std::make_shared<TipState>();
        }
        // A tip is a bare popup that never takes the focus and lets clicks through.
        if (QWidget* widget = WidgetOfWindow(h))
            widget->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                   Qt::WindowDoesNotAcceptFocus);
        return 0;
    }
    case WM_DESTROY:
    {
        KillTimer(h, kTimerShow);
        KillTimer(h, kTimerAutoPop);
        KillTimer(h, kTimerPoll);
        std::lock_guard<std::mutex> lk(g_tipLock);
        Tips().erase(h);
        return 0;
    }
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_ERASEBKGND:
        // PaintTip fills the whole client area itself, so a separate erase would only flicker.
        return TRUE;
    case WM_PAINT:
        PaintTip(h);
        return 0;
    case WM_TIMER:
        if (!s)
            return 0;
        if (w == kTimerShow)
            ShowTip(h, *s);
        else if (w == kTimerAutoPop)
        {
            HideTip(h, *s);
            s->phase = Phase::Suppressed; // popped: not again until the pointer leaves the tool
        }
        else if (w == kTimerPoll)
            Poll(h, *s);
        return 0;
    default:
        break;
    }
    if (!s)
        return GenericProc(h, msg, w, l);

    switch (msg)
    {
    case TTM_ACTIVATE:
        // Activating again shows nothing by itself; the next mouse move onto a tool does.
        s->active = w != 0;
        if (!s->active)
            Leave(h, *s);
        return 0;
    case TTM_SETDELAYTIME:
    {
        // The delay is the signed low word, so 0xFFFF reads as -1, and a negative value restores
        // the default. The longest delay is 32767 ms.
        int v = int(short(LOWORD(l)));
        switch (w)
        {
        case TTDT_AUTOMATIC:
            if (v < 0)
            {
                s->initial = 500;
                s->autopop = 5000;
                s->reshow = 100;
            }
            else
            {
                // Keeps the proportions of the defaults: 300 gives 300 ms initial, 3000 ms autopop
                // and 60 ms reshow.
                s->initial = UINT(v);
                s->autopop = UINT(v) * 10;
                s->reshow = UINT(v) / 5;
            }
            break;
        case TTDT_INITIAL:
            s->initial = v < 0 ? 500 : UINT(v);
            break;
        case TTDT_AUTOPOP:
            s->autopop = v < 0 ? 5000 : UINT(v);
            break;
        case TTDT_RESHOW:
            s->reshow = v < 0 ? 100 : UINT(v);
            break;
        default:
            break;
        }
        return 0;
    }
    case TTM_GETDELAYTIME:
        switch (w)
        {
        case TTDT_INITIAL:
            return s->initial;
        case TTDT_AUTOPOP:
            return s->autopop;
        case TTDT_RESHOW:
            return s->reshow;
        default:
            return s->initial;
        }
    case TTM_SETMAXTIPWIDTH:
    {
        // Returns the previous width. A visible tip keeps its window size until ShowTip measures
        // it again.
        int old = s->maxWidth;
        s->maxWidth = int(l);
        return old;
    }
    case TTM_GETMAXTIPWIDTH:
        return s->maxWidth;
    case TTM_ADDTOOLA:
    {
        auto* ti = reinterpret_cast<const TOOLINFOA*>(l);
        if (!ToolInfoUsable(ti))
            return FALSE;
        // Adding a known key overwrites that tool in place, so the count and current stay valid.
        int i = FindTool(*s, ti->hwnd, ti->uId);
        if (i < 0)
        {
            s->tools.emplace_back();
            i = int(s->tools.size()) - 1;
        }
        Tool& t = s->tools[size_t(i)];
        t.flags = ti->uFlags;
        t.hwnd = ti->hwnd;
        t.id = ti->uId;
        t.rect = ti->rect;
        t.lParam = ti->lParam;
        SetToolText(t, ti);
        if (t.flags & TTF_SUBCLASS)
            EnsureWatchFilter();
        return TRUE;
    }
    case TTM_DELTOOLA:
    {
        auto* ti = reinterpret_cast<const TOOLINFOA*>(l);
        if (!ToolInfoUsable(ti))
            return 0;
        int i = FindTool(*s, ti->hwnd, ti->uId);
        if (i >= 0)
        {
            // Removing the current tool ends its tip first. Removing an earlier one shifts the
            // index: with current 3, deleting tool 1 makes it 2.
            if (i == s->current)
                Leave(h, *s);
            else if (i < s->current)
                --s->current;
            s->tools.erase(s->tools.begin() + i);
        }
        return 0;
    }
    case TTM_NEWTOOLRECTA:
    {
        auto* ti = reinterpret_cast<const TOOLINFOA*>(l);
        if (!ToolInfoUsable(ti))
            return 0;
        int i = FindTool(*s, ti->hwnd, ti->uId);
        if (i >= 0)
            s->tools[size_t(i)].rect = ti->rect;
        return 0;
    }
    case TTM_UPDATETIPTEXTA:
    {
        auto* ti = reinterpret_cast<const TOOLINFOA*>(l);
        if (!ToolInfoUsable(ti))
            return 0;
        int i = FindTool(*s, ti->hwnd, ti->uId);
        if (i >= 0)
        {
            // A visible tip is measured and shown anew, and an empty text hides it. A waiting tool
            // just uses the new text when its timer fires.
            SetToolText(s->tools[size_t(i)], ti);
            if (i == s->current && s->phase == Phase::Shown)
                ShowTip(h, *s);
        }
        return 0;
    }
    case TTM_GETTEXTA:
    {
        // lParam: TOOLINFO whose lpszText receives the text (a buffer of at least 80 characters).
        auto* ti = reinterpret_cast<TOOLINFOA*>(l);
        if (!ToolInfoUsable(ti) || !ti->lpszText || IS_INTRESOURCE(ti->lpszText) ||
            ti->lpszText == LPSTR_TEXTCALLBACKA)
            return 0;
        int i = FindTool(*s, ti->hwnd, ti->uId);
        std::string text;
        if (i >= 0)
        {
            const Tool& t = s->tools[size_t(i)];
            // A callback tool yields an empty string here; its window is not asked.
            text = t.stringId ? LoadResText(t.hinst, t.stringId) : t.text;
        }
        // wParam is the buffer size including the final zero, with 80 assumed for 0. A text of 200
        // characters then returns 79.
        size_t cap = w > 0 ? size_t(w) : 80;
        size_t n = std::min(text.size(), cap - 1);
        memcpy(ti->lpszText, text.data(), n);
        ti->lpszText[n] = '\0';
        return LRESULT(n);
    }
    case TTM_GETTOOLINFOA:
    {
        auto* ti = reinterpret_cast<TOOLINFOA*>(l);
        if (!ToolInfoUsable(ti))
            return FALSE;
        int i = FindTool(*s, ti->hwnd, ti->uId);
        if (i < 0)
            return FALSE;
        const Tool& t = s->tools[size_t(i)];
        // The text is not reported, and lpszText is left as the caller set it.
        ti->uFlags = t.flags;
        ti->rect = t.rect;
        ti->hinst = t.hinst;
        ti->lParam = t.lParam;
        return TRUE;
    }
    case TTM_GETTOOLCOUNT:
        return LRESULT(s->tools.size());
    case TTM_RELAYEVENT:
    {
        auto* m = reinterpret_cast<const MSG*>(l);
        if (!m || !m->hwnd)
            return 0;
        switch (m->message)
        {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
        {
            // The coordinates are signed and relative to the message's own window, which is what
            // HitTool expects.
            POINT pt{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
            OnMouse(h, *s, m->hwnd, m->message, pt);
            break;
        }
        case WM_MOUSELEAVE:
            OnMouse(h, *s, m->hwnd, WM_MOUSELEAVE, POINT{});
            break;
        default:
            break;
        }
        return 0;
    }
    case TTM_POP:
        KillTimer(h, kTimerShow);
        HideTip(h, *s);
        // An idle tip stays idle, since no tool is there to be suppressed. Otherwise the poll
        // timer keeps running and lifts the suppression once the pointer leaves.
        if (s->phase != Phase::Idle)
            s->phase = Phase::Suppressed;
        return 0;
    case TTM_UPDATE:
        if (s->phase == Phase::Shown)
            ShowTip(h, *s);
        return 0;
    default:
        return GenericProc(h, msg, w, l);
    }
}
} // namespace

static void RegisterTooltipClass()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterClassProc(TOOLTIPS_CLASS, TooltipProc, WndKind::Other); });
}
} // namespace zr

// ---- CToolTipCtrl ---------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CToolTipCtrl, CWnd)
END_MESSAGE_MAP()

CToolTipCtrl::~CToolTipCtrl()
{
    DestroyWindow();
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    // The window class must exist before CreateEx names it; repeated calls do nothing.
    zr::RegisterTooltipClass();
    HWND hParent = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    // Created hidden and with no size, whatever dwStyle says; ShowTip gives it both place and
    // size.
    return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, TOOLTIPS_CLASS, nullptr,
                    WS_POPUP | (dwStyle & ~WS_VISIBLE & ~WS_CHILD), 0, 0, 0, 0, hParent, nullptr, nullptr);
}

// Builds the key by which a tool is found again, so adding, updating and deleting must pass the
// same pWnd and nIDTool. With nIDTool 0 the tool is the whole window and its parent receives the
// text requests. TTF_SUBCLASS is not set, so these tools depend on RelayEvent.
void CToolTipCtrl::FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const
{
    memset(&ti, 0, sizeof(ti));
    ti.cbSize = sizeof(ti);
    HWND hwnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    if (nIDTool == 0)
    {
        ti.hwnd = hwnd ? ::GetParent(hwnd) : nullptr;
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(hwnd);
    }
    else
    {
        ti.hwnd = hwnd;
        ti.uId = nIDTool;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    if (!m_hWnd || !pWnd)
        return FALSE;
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // Without a rectangle it stays empty, and a tool with a non-zero nIDTool is then never hit.
    if (lpRectTool)
        ti.rect = *lpRectTool;
    // Needed when lpszText is a string id; the string is loaded from this module when the tip
    // shows.
    ti.hinst = AfxGetResourceHandle();
    ti.lpszText = const_cast<LPSTR>(lpszText);
    return BOOL(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    return AddTool(pWnd, MAKEINTRESOURCE(nIDText), lpRectTool, nIDTool);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    if (!m_hWnd || !pWnd)
        return;
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    if (!m_hWnd || !pWnd)
        return;
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ti.hinst = AfxGetResourceHandle();
    ti.lpszText = const_cast<LPSTR>(lpszText);
    SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const
{
    str.Empty();
    if (!m_hWnd || !pWnd)
        return;
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    char buf[1024];
    ti.lpszText = buf;
    ::SendMessage(m_hWnd, TTM_GETTEXT, sizeof(buf), reinterpret_cast<LPARAM>(&ti));
    str = buf;
}

int CToolTipCtrl::GetToolCount() const
{
    return m_hWnd ? int(::SendMessage(m_hWnd, TTM_GETTOOLCOUNT, 0, 0)) : 0;
}

void CToolTipCtrl::Activate(BOOL bActivate)
{
    if (m_hWnd)
        SendMessage(TTM_ACTIVATE, bActivate, 0);
}

void CToolTipCtrl::SetDelayTime(UINT nDelay)
{
    if (m_hWnd)
        SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(nDelay, 0));
}

void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime)
{
    // Despite its name, dwDuration selects which delay to set, and iTime is the time in
    // milliseconds.
    if (m_hWnd)
        SendMessage(TTM_SETDELAYTIME, dwDuration, MAKELPARAM(iTime, 0));
}

int CToolTipCtrl::GetDelayTime(DWORD dwDuration) const
{
    return m_hWnd ? int(::SendMessage(m_hWnd, TTM_GETDELAYTIME, dwDuration, 0)) : 0;
}

int CToolTipCtrl::SetMaxTipWidth(int iWidth)
{
    return m_hWnd ? int(SendMessage(TTM_SETMAXTIPWIDTH, 0, iWidth)) : 0;
}

int CToolTipCtrl::GetMaxTipWidth() const
{
    return m_hWnd ? int(::SendMessage(m_hWnd, TTM_GETMAXTIPWIDTH, 0, 0)) : 0;
}

// Must be fed the mouse messages of the tools' windows before those are dispatched or consumed;
// for tools added through AddTool this is the source of mouse input.
void CToolTipCtrl::RelayEvent(LPMSG lpMsg)
{
    if (m_hWnd && lpMsg)
        SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg));
}

void CToolTipCtrl::Pop()
{
    if (m_hWnd)
        SendMessage(TTM_POP, 0, 0);
}

void CToolTipCtrl::Update()
{
    if (m_hWnd)
        SendMessage(TTM_UPDATE, 0, 0);
}
