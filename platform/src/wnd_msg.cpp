// The GUI thread's message queue: PostMessage, SendMessage across threads, worker-thread window effects,
// timers, the message pump and its nested loops, and the shutdown of the window system.
#include "guiwait.h"
#include "wndinternal.h"
#include "wndwidget.h"

#include "afxplatform.h"
#include "afxmodule.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QPointer>
#include <QTimer>
#include <condition_variable>
#include <deque>
#include <thread>

namespace zr
{
// Runs work from other threads and from the program itself on the GUI thread, one item per Qt
// event. Posted messages and effects share one queue, which a wake event drains item by item;
// sends from workers wait in a second queue, served ahead of it, while the sender blocks until its
// result is stored. Both queues are guarded by g_qm, and handlers run with that lock released.
// Loops turn Qt's event processing until their condition, the quit flag or the shutdown flag ends
// them. Timers are QTimers owned by the dispatcher object, so WindowSystemStartup must create it
// before timers or posts work, and WindowSystemShutdown releases blocked senders before it deletes
// it.
void DetachAllWidgets();

namespace
{
// One queue entry: if effect is set it is run and msg is ignored, otherwise msg is dispatched.
struct Posted
{
    MSG msg{};
    std::function<void()> effect;
};

// Shared by the waiting sender and the serving GUI thread, so it outlives a sender that shutdown
// lets go early. result and done are written under g_qm.
struct PendingSend
{
    std::function<LRESULT()> fn;
    LRESULT result = 0;
    bool done = false;
    HWND hwnd = nullptr;
    UINT msg = 0;
};

const QEvent::Type kWakeEvent = QEvent::Type(QEvent::User + 0x5A1);
const QEvent::Type kPaintEvent = QEvent::Type(QEvent::User + 0x5A2);

std::mutex g_qm;
std::condition_variable g_qcv;
std::deque<Posted> g_posted;
std::deque<std::shared_ptr<PendingSend>> g_sends;
std::atomic<int> g_pendingSends{0};
std::atomic<bool> g_wakeQueued{false};
std::atomic<bool> g_paintQueued{false};
std::atomic<bool> g_shutdown{false};
std::atomic<bool> g_quit{false};
int g_quitCode = 0;
// A count, not a flag, as a send served in a wait may itself wait and serve more.
int g_inWait = 0; // GUI thread: > 0 while a Sleep/wait serves sends

std::mutex g_hookLock;
SendTraceFn g_sendTrace;

class Dispatcher : public QObject
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() == kWakeEvent)
        {
            // Cleared before the dispatch: a post made by the handler, or in a nested loop it
            // runs, can then queue a new wake event. Cleared afterwards, such a post would find
            // the flag set and stay in the queue with no event to fetch it.
            g_wakeQueued = false;
            DispatchOne();
            return true;
        }
        if (e->type() == kPaintEvent)
        {
            // Cleared first, so that a paint pass asked for while painting gets an event of its
            // own.
            g_paintQueued = false;
            PaintPendingWindows();
            return true;
        }
        return QObject::event(e);
    }

    static void DispatchOne()
    {
        // Sends go first: a worker is blocked on each of them, while nobody waits for a posted
        // item.
        ServePendingSends();
        Posted item;
        {
            std::lock_guard<std::mutex> lk(g_qm);
            if (g_posted.empty())
                return;
            item = std::move(g_posted.front());
            g_posted.pop_front();
            // EnsureWake takes no lock, so it may be called while g_qm is held. With three items
            // queued, the first wake takes one and queues the second wake, and so on; the third
            // finds the queue empty after its item and queues none.
            if (!g_posted.empty())
                EnsureWake(); // also lets a nested loop started by this message go on with the queue
        }
        if (item.effect)
        {
            item.effect();
            return;
        }
        if (item.msg.hwnd && !FindWnd(item.msg.hwnd))
            return; // the window is gone: its posted messages are dropped
        AfxPumpOneMessage(&item.msg);
    }
};

QPointer<Dispatcher> g_dispatcher;

// The null-window timers (a TIMERPROC without a window).
std::map<UINT_PTR, QTimer*> g_threadTimers;
UINT_PTR g_nextTimerId = 0x7F00;

// Per thread; CurrentMsgScope saves and restores it, so after a nested message the outer handler
// sees its own message again.
thread_local MSG t_current{};

// Serves sends while the GUI thread sits in a wait. The raised count is what makes
// ServePendingSends report them to the trace hook.
bool HookServe()
{
    ++g_inWait;
    bool served = ServePendingSends();
    --g_inWait;
    return served;
}
} // namespace

bool IsGuiThread()
{
    return PlatformIsGuiThread();
}
bool ShuttingDown()
{
    return g_shutdown;
}
bool QuitRequested()
{
    return g_quit;
}

CurrentMsgScope::CurrentMsgScope(const MSG& msg) : saved(t_current)
{
    t_current = msg;
}
CurrentMsgScope::~CurrentMsgScope()
{
    t_current = saved;
}
const MSG& CurrentMessage()
{
    return t_current;
}

void EnsureWake()
{
    if (!g_dispatcher)
        return;
    // The exchange lets one caller through until the event is delivered, so a hundred posts in a
    // row cost one Qt event. postEvent may be called from any thread.
    if (!g_wakeQueued.exchange(true))
        QCoreApplication::postEvent(g_dispatcher.data(), new QEvent(kWakeEvent), Qt::NormalEventPriority);
}

void SchedulePaintPass()
{
    if (!g_dispatcher)
        return;
    if (!g_paintQueued.exchange(true))
        QCoreApplication::postEvent(g_dispatcher.data(), new QEvent(kPaintEvent), Qt::NormalEventPriority);
}

// Effects go into the same queue as posted messages, so a worker's effects and messages run in the
// order it queued them. After shutdown has begun the effect is dropped.
void PostEffect(std::function<void()> fn)
{
    if (g_shutdown)
        return;
    {
        std::lock_guard<std::mutex> lk(g_qm);
        Posted p;
        p.effect = std::move(fn);
        g_posted.push_back(std::move(p));
    }
    EnsureWake();
}

int PendingSendCount()
{
    return g_pendingSends.load();
}

// Runs queued sends until none is left, including those that arrive meanwhile, and returns whether
// it ran any. GUI thread only.
bool ServePendingSends()
{
    bool any = false;
    for (;;)
    {
        std::shared_ptr<PendingSend> s;
        {
            std::lock_guard<std::mutex> lk(g_qm);
            if (g_sends.empty())
                break;
            s = g_sends.front();
            // Taken off before it runs: a handler that opens a nested loop gets here again and
            // must not find the same send.
            g_sends.pop_front();
        }
        if (g_inWait > 0)
        {
            SendTraceFn trace;
            {
                std::lock_guard<std::mutex> lk(g_hookLock);
                trace = g_sendTrace;
            }
            // The hook is called on a copy, outside its lock, so it may replace itself. A call
            // from RunOnGuiAndWait shows up with a null window and message 0.
            if (trace)
                trace(s->hwnd, s->msg);
        }
        LRESULT r = s->fn();
        {
            std::lock_guard<std::mutex> lk(g_qm);
            s->result = r;
            s->done = true;
            --g_pendingSends;
        }
        g_qcv.notify_all();
        any = true;
    }
    return any;
}

static LRESULT QueueSendAndWait(std::shared_ptr<PendingSend> s)
{
    {
        std::lock_guard<std::mutex> lk(g_qm);
        // Tested under the lock in which WindowSystemShutdown sets the flag and empties the queue,
        // so no send can slip in after the emptying and wait for a reply.
        if (g_shutdown || !g_dispatcher)
            return 0;
        g_sends.push_back(s);
        ++g_pendingSends;
    }
    EnsureWake();
    // The wake event reaches a GUI thread that runs its event loop; this call is for one that is
    // blocked in a wait and handles no events.
    WakeGuiWaits();
    std::unique_lock<std::mutex> lk(g_qm);
    g_qcv.wait(lk, [&] { return s->done || g_shutdown; });
    return s->done ? s->result : 0;
}

// On the GUI thread fn runs at once: queued there, it would wait for the very thread that has to
// serve it.
LRESULT RunOnGuiAndWait(std::function<LRESULT()> fn)
{
    if (IsGuiThread())
        return fn();
    auto s = std::make_shared<PendingSend>();
    s->fn = std::move(fn);
    return QueueSendAndWait(s);
}

void SetSendTraceHook(SendTraceFn fn)
{
    std::lock_guard<std::mutex> lk(g_hookLock);
    g_sendTrace = std::move(fn);
}

// Picks the handler in this order: a window procedure that replaced the class's own, then the
// attached CWnd, then the class procedure. An unknown window gives 0.
LRESULT CallWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WndPtr rec = FindWnd(hWnd);
    if (!rec)
        return 0;
    MSG m{hWnd, msg, wParam, lParam, 0, {0, 0}};
    CurrentMsgScope scope(m);
    WNDPROC proc;
    CWnd* perm;
    {
        // The lock covers only the reading of the handlers; it is released before the call, which
        // may run for as long as a modal loop does.
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        proc = rec->wndProc;
        perm = rec->perm;
    }
    if (proc != rec->classProc && proc)
        return proc(hWnd, msg, wParam, lParam);
    if (perm)
        return perm->WindowProc(msg, wParam, lParam);
    return rec->classProc ? rec->classProc(hWnd, msg, wParam, lParam) : 0;
}

// ---- loops ------------------------------------------------------------------------------------------
void RunLoopUntil(const std::function<bool()>& done)
{
    EnsureWake();
    // done is tested between rounds, and a round blocks until an event comes. Whoever makes done
    // true from another thread must therefore also cause an event, as PostQuitMessage does with
    // EnsureWake.
    while (!done() && !g_quit && !g_shutdown)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
}

// ---- timers -----------------------------------------------------------------------------------------
// The timers whose handlers run now on the GUI thread, innermost last (a handler may run a modal loop in
// which other timers fire).
static std::vector<const QTimer*> g_firingTimers;

// Runs fn as the handler of timer t.
template <class Fn>
static void RunAsFiring(const QTimer* t, Fn&& fn)
{
    g_firingTimers.push_back(t);
    fn();
    g_firingTimers.pop_back();
}

// A stopped timer's QTimer goes at once. Only a timer whose handler is still running (it was killed from
// there) waits for the handler to return: Qt deletes it then, as the kill came from inside the event's
// delivery. Deferred deletes posted outside any delivery would wait for an event loop that this message
// loop never starts, so a timer set and killed there each time would stay for good.
static void DisposeTimer(QTimer* t)
{
    // Matters for the deferred case: the handler still running may open a modal loop, in which the
    // timer must not fire again.
    t->stop();
    if (std::find(g_firingTimers.begin(), g_firingTimers.end(), t) != g_firingTimers.end())
        t->deleteLater();
    else
        delete t;
}

// Looks the timer up by id at each firing, so a procedure changed by a later SetTimer takes
// effect. The message is pumped directly, not queued, and passes PreTranslateMessage like any
// other.
static void TimerFired(HWND h, UINT_PTR id, const QTimer* t)
{
    WndPtr rec = FindWnd(h);
    if (!rec)
        return;
    TIMERPROC proc = nullptr;
    auto it = rec->timers.find(id);
    if (it == rec->timers.end())
        return;
    proc = it->second.proc;
    // lParam carries the procedure; DispatchMessage calls it in place of the window's handler when
    // it is not null.
    MSG m{h, WM_TIMER, id, reinterpret_cast<LPARAM>(proc), 0, {0, 0}};
    RunAsFiring(t, [&] { AfxPumpOneMessage(&m); });
}

static void StartTimer(HWND h, UINT_PTR id, UINT ms, TIMERPROC proc)
{
    WndPtr rec = FindWnd(h);
    if (!rec || !g_dispatcher)
        return;
    // Periods under 10 ms are raised to 10, so 0 becomes 10 and 250 stays 250.
    int interval = int(std::max<UINT>(ms, 10));
    auto& t = rec->timers[id];
    t.proc = proc;
    if (!t.timer)
    {
        QTimer* timer = new QTimer(g_dispatcher.data());
        t.timer = timer;
        QObject::connect(timer, &QTimer::timeout, [h, id, timer]() { TimerFired(h, id, timer); });
    }
    t.timer->start(interval); // an existing timer restarts its period
}

static void StopTimer(HWND h, UINT_PTR id)
{
    WndPtr rec = FindWnd(h);
    if (!rec)
        return;
    auto it = rec->timers.find(id);
    if (it == rec->timers.end())
        return;
    if (it->second.timer)
        DisposeTimer(it->second.timer);
    rec->timers.erase(it);
}

// Counts a SetTimer or KillTimer call for the id; returns its number.
static uint64_t NoteTimerCall(HWND h, UINT_PTR id)
{
    WndPtr rec = FindWnd(h);
    if (!rec)
        return 0;
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    return ++rec->timerCalls[id];
}

// Tells a queued timer start whether it is still wanted. If a worker's SetTimer was call 1 and the
// GUI thread's KillTimer call 2 came before the effect ran, 1 is no longer the latest and the
// timer is not started.
static bool IsLatestTimerCall(HWND h, UINT_PTR id, uint64_t nCall)
{
    WndPtr rec = FindWnd(h);
    if (!rec)
        return false;
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    return rec->timerCalls[id] == nCall;
}

size_t CountTimerObjects()
{
    return g_dispatcher ? (size_t)g_dispatcher->findChildren<QTimer*>(Qt::FindDirectChildrenOnly).size() : 0;
}

// Works on the record itself rather than the handle, so it does not depend on FindWnd still
// finding the window.
void ForgetTimers(WndRec* rec)
{
    for (auto& t : rec->timers)
        if (t.second.timer)
            DisposeTimer(t.second.timer);
    rec->timers.clear();
}

// ---- startup / shutdown -------------------------------------------------------------------------------
void WindowSystemStartup()
{
    g_shutdown = false;
    g_quit = false;
    g_dispatcher = new Dispatcher();
    SetServeSendsHook(&HookServe);
    // Code that looks the layered-window call up by name at run time finds it in "USER32.DLL".
    RegisterBuiltinExport("USER32.DLL", "SetLayeredWindowAttributes",
                          reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&::SetLayeredWindowAttributes)));
    // The connections here name the dispatcher as context, so they end when it is deleted.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, g_dispatcher.data(),
                     [](Qt::ApplicationState st)
                     {
                         // Starts as neither value, so the first state change is always sent.
                         // Every state but active counts as 0, and a move from inactive to hidden
                         // sends nothing more.
                         static int last = -1;
                         int active = st == Qt::ApplicationActive ? 1 : 0;
                         if (active == last)
                             return;
                         last = active;
                         for (auto& t : TopLevelWindows())
                             SendMessage(t->hwnd, WM_ACTIVATEAPP, active, 0);
                     });
    // A monitor that comes, goes or changes its geometry: every top-level window hears of it.
    auto displayChanged = []
    {
        QScreen* primary = QGuiApplication::primaryScreen();
        const QRect g = primary != nullptr ? primary->geometry() : QRect();
        // lParam has the width in the low word and the height in the high one: 1920 by 1080 gives
        // 0x04380780. Without a primary screen both are 0.
        for (auto& t : TopLevelWindows())
            PostMessage(t->hwnd, WM_DISPLAYCHANGE, 32, MAKELPARAM(g.width(), g.height()));
    };
    auto watchScreen = [displayChanged](QScreen* s)
    { QObject::connect(s, &QScreen::geometryChanged, g_dispatcher.data(), displayChanged); };
    for (QScreen* s : QGuiApplication::screens())
        watchScreen(s);
    QObject::connect(qApp, &QGuiApplication::screenAdded, g_dispatcher.data(),
                     [displayChanged, watchScreen](QScreen* s)
                     {
                         watchScreen(s);
                         displayChanged();
                     });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, g_dispatcher.data(),
                     [displayChanged](QScreen*) { displayChanged(); });
}

void WindowSystemShutdown()
{
    {
        std::lock_guard<std::mutex> lk(g_qm);
        g_shutdown = true;
        // Marks the sends still queued as done with result 0, so that their senders return once
        // notified.
        for (auto& s : g_sends)
        {
            s->result = 0;
            s->done = true;
        }
        g_sends.clear();
        g_pendingSends = 0;
        g_posted.clear();
    }
    g_qcv.notify_all();
    SetServeSendsHook(nullptr);
    // The widgets go before the application object. Windows still alive keep their records: a window object
    // destroyed later finds no widget and no timers.
    DetachAllWidgets();
    // These timers are children of the dispatcher. They must go before it: deleting it first would
    // free them and leave the map with dangling pointers.
    for (auto& kv : g_threadTimers)
        delete kv.second;
    g_threadTimers.clear();
    // Takes the remaining child timers and undelivered events along. The QPointer then reads null,
    // which turns later wakes and SetTimer calls into no-ops.
    delete g_dispatcher.data();
}
} // namespace zr

using namespace zr;

// ---- public functions ------------------------------------------------------------------------------------
LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (!FindWnd(hWnd))
        return 0;
    if (IsGuiThread())
        return CallWndProc(hWnd, Msg, wParam, lParam);
    auto s = std::make_shared<PendingSend>();
    s->hwnd = hWnd;
    s->msg = Msg;
    // The window is looked up again when the send is served, as it may have been destroyed while
    // the send was queued.
    s->fn = [=]() { return FindWnd(hWnd) ? CallWndProc(hWnd, Msg, wParam, lParam) : LRESULT(0); };
    return QueueSendAndWait(s);
}

BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // A null window is accepted: such a message still passes PreTranslateMessage before
    // DispatchMessage drops it.
    if (hWnd && !FindWnd(hWnd))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (g_shutdown || !g_dispatcher)
        return FALSE;
    // Quitting is a flag, not a queue entry, so it can end the loops ahead of messages posted
    // earlier.
    if (Msg == WM_QUIT)
    {
        PostQuitMessage(int(wParam));
        return TRUE;
    }
    {
        std::lock_guard<std::mutex> lk(g_qm);
        Posted p;
        p.msg = MSG{hWnd, Msg, wParam, lParam, 0, {0, 0}};
        g_posted.push_back(std::move(p));
    }
    EnsureWake();
    return TRUE;
}

void PostQuitMessage(int nExitCode)
{
    // Stored before the flag, so that whoever sees g_quit set also finds the code. The flag stays
    // set until the next startup, which makes every nested loop end in turn.
    g_quitCode = nExitCode;
    g_quit = true;
    EnsureWake();
}

BOOL GetMessage(LPMSG lpMsg, HWND, UINT, UINT)
{
    // Messages are dispatched inside the wait itself; the caller gets WM_NULL for each round.
    if (!g_quit && !g_shutdown)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    // WM_NULL carries no window, so a caller's usual TranslateMessage and DispatchMessage do
    // nothing with it.
    if (lpMsg)
        *lpMsg = MSG{nullptr, UINT(g_quit ? WM_QUIT : WM_NULL), WPARAM(g_quitCode), 0, 0, {0, 0}};
    return g_quit || g_shutdown ? FALSE : TRUE;
}

BOOL PeekMessage(LPMSG lpMsg, HWND, UINT, UINT, UINT wRemoveMsg)
{
    // The pending messages are dispatched here; only WM_QUIT is handed back.
    if (wRemoveMsg & PM_REMOVE)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (g_quit)
    {
        if (lpMsg)
            *lpMsg = MSG{nullptr, WM_QUIT, WPARAM(g_quitCode), 0, 0, {0, 0}};
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG*)
{
    return FALSE;
}

LRESULT DispatchMessage(const MSG* m)
{
    if (!m)
        return 0;
    if (m->message == WM_TIMER && m->lParam)
    {
        auto proc = reinterpret_cast<TIMERPROC>(m->lParam);
        proc(m->hwnd, WM_TIMER, UINT_PTR(m->wParam), DWORD(0));
        return 0;
    }
    if (!m->hwnd)
        return 0;
    return CallWndProc(m->hwnd, m->message, m->wParam, m->lParam);
}

void AfxPumpOneMessage(MSG* pMsg)
{
    if (!pMsg)
        return;
    CWinApp* app = AfxGetApp();
    BOOL eaten = FALSE;
    if (app)
        eaten = app->PreTranslateMessage(pMsg);
    else
    {
        // Without an application object a temporary thread object supplies the base class's
        // message filtering.
        CWinThread walker;
        eaten = walker.CWinThread::PreTranslateMessage(pMsg);
    }
    if (!eaten)
        DispatchMessage(pMsg);
}

BOOL AfxPumpPendingMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !g_quit;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC proc)
{
    if (!hWnd)
    {
        // A thread timer: only a TIMERPROC receives it.
        if (!proc || !IsGuiThread() || !g_dispatcher)
            return 0;
        UINT_PTR id = nIDEvent;
        auto it = g_threadTimers.find(id);
        if (it == g_threadTimers.end())
        {
            // An id not in the map is replaced by a new one: the first such call returns 0x7F01
            // whatever was passed. The caller must keep the returned id to restart or kill the
            // timer.
            id = ++g_nextTimerId;
            auto* t = new QTimer(g_dispatcher.data());
            QObject::connect(t, &QTimer::timeout, [proc, id, t]() { RunAsFiring(t, [&] { proc(nullptr, WM_TIMER, id, 0); }); });
            g_threadTimers[id] = t;
            it = g_threadTimers.find(id);
        }
        it->second->start(int(std::max<UINT>(uElapse, 10)));
        return id;
    }
    if (!FindWnd(hWnd))
        return 0;
    // Counted at the time of the call, on the calling thread, so calls from different threads are
    // ranked by when they were made and not by when their effects run.
    const uint64_t nCall = NoteTimerCall(hWnd, nIDEvent);
    if (IsGuiThread())
        StartTimer(hWnd, nIDEvent, uElapse, proc);
    else
        PostEffect(
            [=]()
            {
                if (IsLatestTimerCall(hWnd, nIDEvent, nCall))
                    StartTimer(hWnd, nIDEvent, uElapse, proc);
            });
    return nIDEvent ? nIDEvent : 1;
}

BOOL KillTimer(HWND hWnd, UINT_PTR id)
{
    if (!hWnd)
    {
        auto it = g_threadTimers.find(id);
        if (it == g_threadTimers.end() || !IsGuiThread())
            return FALSE;
        QTimer* t = it->second;
        // Out of the map before disposal, since a timer killed from its own handler lives on until
        // that handler returns and its id must already be free.
        g_threadTimers.erase(it);
        DisposeTimer(t);
        return TRUE;
    }
    auto rec = FindWnd(hWnd);
    if (!rec)
        return FALSE;
    // Also cancels a SetTimer from a worker whose effect is still queued, even if no timer exists
    // yet.
    NoteTimerCall(hWnd, id);
    if (IsGuiThread())
    {
        bool had = rec->timers.count(id) != 0;
        StopTimer(hWnd, id);
        return had ? TRUE : FALSE;
    }
    // From a worker the result is TRUE whether or not the timer exists, as that is known only once
    // the effect runs.
    PostEffect([=]() { StopTimer(hWnd, id); });
    return TRUE;
}
