// Threads, time, critical sections, events and waits.
//
// Every waitable object's signal state is guarded by one mutex (g_waitLock). A waiting thread registers
// its condition variable with each object it waits for; a change of state wakes exactly those waiters.
// The GUI thread waits on its own condition variable, which WakeGuiWaits also wakes, so a wait on the GUI
// thread can serve a queued cross-thread send at once and then go on waiting.
#include "afxsync.h"
#include "afxplatform.h"
#include "guiwait.h"
#include "handles.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <iterator>
#include <malloc.h>
#include <optional>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------------------------------------
// Waitable objects

std::mutex g_waitLock;

struct Waiter
{
    std::condition_variable* m_pCv;
};

struct Waitable : zr::KernelObject
{
    using zr::KernelObject::KernelObject;
    // All below under g_waitLock.
    virtual bool IsSignalled() const = 0;
    // Called when a wait is satisfied by this object (an auto-reset event resets).
    virtual void Consume() {}
    void Notify()
    {
        for (Waiter* w : m_waiters)
            w->m_pCv->notify_all();
    }
    std::vector<Waiter*> m_waiters;
};

struct EventObject : Waitable
{
    EventObject(bool manual, bool initial)
        : Waitable(zr::KernelKind::Event), m_bManual(manual), m_bSet(initial)
    {
    }
    bool IsSignalled() const override { return m_bSet; }
    void Consume() override
    {
        if (!m_bManual)
            m_bSet = false;
    }
    const bool m_bManual;
    bool m_bSet;
};

struct ThreadObject : Waitable
{
    ThreadObject() : Waitable(zr::KernelKind::Thread) {}
    bool IsSignalled() const override { return m_bEnded; }
    bool m_bEnded = false;
};

std::shared_ptr<Waitable> LookupWaitable(HANDLE h)
{
    std::shared_ptr<zr::KernelObject> object = zr::LookupHandle(h);
    if (!object || (object->m_kind != zr::KernelKind::Event && object->m_kind != zr::KernelKind::Thread))
        return nullptr;
    return std::static_pointer_cast<Waitable>(object);
}

// ---------------------------------------------------------------------------------------------------------
// GUI-thread waits

std::atomic<zr::ServeSendsFn> g_serveHook{nullptr};
uint64_t g_guiGeneration = 0; // under g_waitLock; WakeGuiWaits counts it up
std::condition_variable g_guiCv;
thread_local std::condition_variable t_cv;

// Index of the object that satisfies the wait (consuming it), 0 for "all", or -1.
int TrySatisfy(const std::vector<std::shared_ptr<Waitable>>& objects, bool all)
{
    if (all)
    {
        for (const auto& o : objects)
            if (!o->IsSignalled())
                return -1;
        for (const auto& o : objects)
            o->Consume();
        return objects.empty() ? -1 : 0;
    }
    for (size_t i = 0; i < objects.size(); ++i)
    {
        if (objects[i]->IsSignalled())
        {
            objects[i]->Consume();
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The one wait behind Sleep and the waits: for any or all of the objects (none: a pure pause), until the
// time-out. Returns the satisfying index or -1 at the time-out.
int WaitCore(const std::vector<std::shared_ptr<Waitable>>& objects, bool all, DWORD ms)
{
    std::optional<Clock::time_point> deadline;
    if (ms != INFINITE)
        deadline = Clock::now() + std::chrono::milliseconds(ms);
    const bool onGui = PlatformIsGuiThread();
    Waiter waiter{onGui ? &g_guiCv : &t_cv};

    std::unique_lock<std::mutex> lock(g_waitLock);
    uint64_t seenGeneration = g_guiGeneration;
    bool serve = onGui && g_serveHook.load() != nullptr;
    for (;;)
    {
        if (serve)
        {
            zr::ServeSendsFn hook = g_serveHook.load();
            serve = false;
            if (hook)
            {
                seenGeneration = g_guiGeneration;
                lock.unlock();
                serve = hook();
                lock.lock();
            }
        }
        int index = TrySatisfy(objects, all);
        if (index >= 0)
            return index;
        if (deadline && Clock::now() >= *deadline)
            return -1;
        if (serve)
            continue;
        if (onGui && g_guiGeneration != seenGeneration && g_serveHook.load() != nullptr)
        {
            serve = true;
            continue;
        }
        for (const auto& o : objects)
            o->m_waiters.push_back(&waiter);
        if (deadline)
            waiter.m_pCv->wait_until(lock, *deadline);
        else
            waiter.m_pCv->wait(lock);
        for (const auto& o : objects)
            o->m_waiters.erase(std::find(o->m_waiters.begin(), o->m_waiters.end(), &waiter));
        if (onGui && g_guiGeneration != seenGeneration && g_serveHook.load() != nullptr)
            serve = true;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Thread ids

std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;

DWORD NewThreadId()
{
    DWORD id = g_nextThreadId.fetch_add(1);
    if (id == 0) // after 2^32 threads; ids must stay non-zero
        id = g_nextThreadId.fetch_add(1);
    return id;
}

// Thread starts that are made to fail, as when the system has no threads left (tests).
std::atomic<int> g_nFailThreadStarts{0};

// A thread's handle is signalled when its body returns, but the thread still runs its exit-time cleanups
// after that (thread-local destructors, among them the toolkit's per-thread font caches). Those must not
// meet the window system's teardown at exit, so every started thread stays joinable here until it is joined
// once its body has ended. Never destroyed: a thread may still be registered when static destructors run.
struct StartedThread
{
    std::shared_ptr<ThreadObject> m_object;
    std::thread m_thread;
};
std::mutex& StartedThreadsLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}
std::vector<StartedThread>& StartedThreads() // under StartedThreadsLock()
{
    static auto* threads = new std::vector<StartedThread>;
    return *threads;
}

// Takes out the threads whose body has ended (all of them when bAll), leaving the others registered.
std::vector<StartedThread> TakeStartedThreads(bool bAll)
{
    std::vector<StartedThread> taken;
    std::lock_guard<std::mutex> lock(StartedThreadsLock());
    std::lock_guard<std::mutex> waitLock(g_waitLock); // m_bEnded
    auto& threads = StartedThreads();
    const auto split = std::stable_partition(threads.begin(), threads.end(), [bAll](const StartedThread& t)
                                             { return !bAll && !t.m_object->m_bEnded; });
    std::move(split, threads.end(), std::back_inserter(taken));
    threads.erase(split, threads.end());
    return taken;
}

// Starts the thread and gives its handle, or null. The id is chosen and published by the caller first.
HANDLE StartThread(DWORD id, std::function<void()> body)
{
    // Threads that have ended since the last start are joined here, so the register stays short.
    for (StartedThread& t : TakeStartedThreads(false))
        t.m_thread.join();

    auto object = std::make_shared<ThreadObject>();
    for (int n = g_nFailThreadStarts.load(); n > 0;)
    {
        if (g_nFailThreadStarts.compare_exchange_weak(n, n - 1))
        {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    try
    {
        std::thread thread(
            [object, id, body = std::move(body)]() mutable
            {
                t_threadId = id;
                body();
                body = nullptr; // what the body captured goes before the handle is signalled
                std::lock_guard<std::mutex> lock(g_waitLock);
                object->m_bEnded = true;
                object->Notify();
            });
        std::lock_guard<std::mutex> lock(StartedThreadsLock());
        StartedThreads().push_back({object, std::move(thread)});
    }
    catch (const std::system_error&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return zr::RegisterHandle(object);
}

// ---------------------------------------------------------------------------------------------------------
// Ticks

std::mutex g_tickLock;
std::function<uint64_t()> g_tickSource; // under g_tickLock
std::atomic<bool> g_hasTickSource{false};

uint64_t NowTicks()
{
    if (g_hasTickSource.load(std::memory_order_acquire))
    {
        std::lock_guard<std::mutex> lock(g_tickLock);
        if (g_tickSource)
            return g_tickSource();
    }
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

// ---------------------------------------------------------------------------------------------------------
// Critical sections

std::recursive_mutex* SectionOf(LPCRITICAL_SECTION cs)
{
    auto* m = cs ? static_cast<std::recursive_mutex*>(cs->m_pImpl) : nullptr;
    if (!m)
    {
        // Entering a section that was never initialised or was deleted would silently lose the exclusion.
        std::fprintf(stderr, "critical section used without InitializeCriticalSection\n");
        std::abort();
    }
    return m;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

namespace zr
{
void SetServeSendsHook(ServeSendsFn fn)
{
    g_serveHook.store(fn);
    WakeGuiWaits();
}

void WakeGuiWaits()
{
    {
        std::lock_guard<std::mutex> lock(g_waitLock);
        ++g_guiGeneration;
    }
    g_guiCv.notify_all();
}

void SetTickSource(std::function<uint64_t()> source)
{
    std::lock_guard<std::mutex> lock(g_tickLock);
    g_tickSource = std::move(source);
    g_hasTickSource.store(static_cast<bool>(g_tickSource), std::memory_order_release);
}

void ResetTickSource()
{
    SetTickSource(nullptr);
}

void JoinEndedThreads()
{
    for (StartedThread& t : TakeStartedThreads(false))
        t.m_thread.join();
    // A thread still in its body is one the program failed to stop; it is left to the process's end.
    for (StartedThread& t : TakeStartedThreads(true))
        t.m_thread.detach();
}
} // namespace zr

// ---------------------------------------------------------------------------------------------------------
// Threads

int _heapmin()
{
    // Every arena, the threads' own too: a thread that ended leaves its arena's free blocks to threads that
    // may never come.
    malloc_trim(0);
    return 0;
}

uintptr_t _beginthreadex(void*, unsigned, unsigned (*pfnStart)(void*), void* pArg, unsigned,
                         unsigned* pThreadId)
{
    if (!pfnStart)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD id = NewThreadId();
    if (pThreadId)
        *pThreadId = id; // before the thread exists: the thread's own clearing of the field comes later
    HANDLE h = StartThread(id, [pfnStart, pArg] { pfnStart(pArg); });
    if (!h && pThreadId)
        *pThreadId = 0;
    return reinterpret_cast<uintptr_t>(h);
}

uintptr_t zr::BeginThreadAtomicId(unsigned (*pfnStart)(void*), void* pArg, std::atomic<unsigned>* pThreadId)
{
    if (!pfnStart)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD id = NewThreadId();
    if (pThreadId)
        pThreadId->store(id);
    HANDLE h = StartThread(id, [pfnStart, pArg] { pfnStart(pArg); });
    if (!h && pThreadId)
        pThreadId->store(0);
    return reinterpret_cast<uintptr_t>(h);
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, size_t, LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                    DWORD, LPDWORD lpThreadId)
{
    if (!lpStartAddress)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DWORD id = NewThreadId();
    if (lpThreadId)
        *lpThreadId = id;
    HANDLE h = StartThread(id, [lpStartAddress, lpParameter] { lpStartAddress(lpParameter); });
    if (!h && lpThreadId)
        *lpThreadId = 0;
    return h;
}

HANDLE GetCurrentThread()
{
    return reinterpret_cast<HANDLE>(intptr_t(-2));
}

HANDLE GetCurrentProcess()
{
    return reinterpret_cast<HANDLE>(intptr_t(-1));
}

HRESULT SetThreadDescription(HANDLE hThread, const wchar_t* pszDescription)
{
    if (hThread != GetCurrentThread() || pszDescription == nullptr)
        return E_FAIL;
    // The system keeps 15 bytes of a name; the names the program gives are ASCII.
    char szName[16] = {};
    for (size_t i = 0; i < sizeof(szName) - 1 && pszDescription[i] != 0; ++i)
        szName[i] = pszDescription[i] < 0x80 ? char(pszDescription[i]) : '?';
    return pthread_setname_np(pthread_self(), szName) == 0 ? S_OK : E_FAIL;
}

DWORD GetCurrentThreadId()
{
    if (t_threadId == 0)
        t_threadId = NewThreadId();
    return t_threadId;
}

// ---------------------------------------------------------------------------------------------------------
// Time

void Sleep(DWORD dwMilliseconds)
{
    if (PlatformIsGuiThread() && g_serveHook.load() != nullptr)
    {
        WaitCore({}, false, dwMilliseconds);
        if (dwMilliseconds == 0)
            std::this_thread::yield();
        return;
    }
    if (dwMilliseconds == 0)
    {
        std::this_thread::yield();
        return;
    }
    if (dwMilliseconds == INFINITE)
    {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

DWORD GetTickCount()
{
    return static_cast<DWORD>(NowTicks());
}

ULONGLONG GetTickCount64()
{
    return NowTicks();
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount)
{
    if (!lpPerformanceCount)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency)
{
    if (!lpFrequency)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    lpFrequency->QuadPart = 1000000000LL;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------
// Critical sections

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    lpCriticalSection->m_pImpl = new std::recursive_mutex;
}

void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    SectionOf(lpCriticalSection)->lock();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    return SectionOf(lpCriticalSection)->try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    SectionOf(lpCriticalSection)->unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    if (!lpCriticalSection)
        return;
    delete static_cast<std::recursive_mutex*>(lpCriticalSection->m_pImpl);
    lpCriticalSection->m_pImpl = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Events and waits

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName)
{
    if (lpName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return zr::RegisterHandle(std::make_shared<EventObject>(bManualReset != FALSE, bInitialState != FALSE));
}

static BOOL ChangeEvent(HANDLE hEvent, bool set)
{
    auto event = zr::LookupHandleAs<EventObject>(hEvent, zr::KernelKind::Event);
    if (!event)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(g_waitLock);
    event->m_bSet = set;
    if (set)
        event->Notify();
    return TRUE;
}

BOOL SetEvent(HANDLE hEvent)
{
    return ChangeEvent(hEvent, true);
}

BOOL ResetEvent(HANDLE hEvent)
{
    return ChangeEvent(hEvent, false);
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<Waitable>> objects;
    objects.reserve(nCount);
    for (DWORD i = 0; i < nCount; ++i)
    {
        std::shared_ptr<Waitable> object = LookupWaitable(lpHandles[i]);
        if (!object)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        if (bWaitAll && std::find(objects.begin(), objects.end(), object) != objects.end())
        {
            // Waiting for all of a list that names one object twice is refused.
            SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }
    int index = WaitCore(objects, bWaitAll != FALSE, dwMilliseconds);
    return index < 0 ? WAIT_TIMEOUT : WAIT_OBJECT_0 + static_cast<DWORD>(index);
}

namespace zr
{
void FailThreadStartsForTesting(int nCount)
{
    g_nFailThreadStarts = nCount;
}
} // namespace zr
