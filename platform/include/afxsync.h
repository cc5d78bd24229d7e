// Threads, time, locks, events and waits, Windows-shaped over the C++ runtime.
#pragma once

#include "wintypes.h"

#include <atomic>
#include <cstddef>
#include <type_traits>
#include <cstdint>
#include <functional>

// ---------------------------------------------------------------------------------------------------------
// Shared small structures

struct SECURITY_ATTRIBUTES
{
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

// A 64-bit number that can also be seen as its two 32-bit halves (low half first).
union LARGE_INTEGER
{
    struct
    {
        DWORD LowPart;
        LONG HighPart;
    };
    struct
    {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
typedef LARGE_INTEGER* PLARGE_INTEGER;

// ---------------------------------------------------------------------------------------------------------
// Handles

// Closes an event, thread or file handle. A thread keeps running when its handle is closed.
BOOL CloseHandle(HANDLE hObject);

// ---------------------------------------------------------------------------------------------------------
// Threads

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);

// Starts a thread running pfnStart(pArg). The thread's id is stored into *pThreadId before the thread can
// run, so a thread that clears its own id field at once cannot be overtaken by the store. Returns the
// thread's handle as a number (wait on it, close it with CloseHandle), 0 on failure. The security
// attributes, stack size and flags are ignored.
uintptr_t _beginthreadex(void* pSecurity, unsigned nStackSize, unsigned (*pfnStart)(void*), void* pArg,
                         unsigned nInitFlag, unsigned* pThreadId);

// Hands the memory the heap holds free back to the system where whole pages of it lie unused. The heap keeps
// what freed blocks it had; after many large blocks went at once (a set of decoders ended) that is memory
// no other thread may reuse. Returns 0.
int _heapmin();

namespace zr
{
uintptr_t BeginThreadAtomicId(unsigned (*pfnStart)(void*), void* pArg, std::atomic<unsigned>* pThreadId);
// Test seam: the next nCount thread starts fail as when the system has no threads left.
void FailThreadStartsForTesting(int nCount);
} // namespace zr
// The same with an atomic id field. (A template, so that a NULL id still picks the plain form.)
template <class T, std::enable_if_t<std::is_same_v<T, std::atomic<unsigned>>, int> = 0>
uintptr_t _beginthreadex(void*, unsigned, unsigned (*pfnStart)(void*), void* pArg, unsigned, T* pThreadId)
{
    return zr::BeginThreadAtomicId(pfnStart, pArg, pThreadId);
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, size_t dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                    LPDWORD lpThreadId);
// The calling thread's id: non-zero, unique in the process and never reused.
DWORD GetCurrentThreadId();
// A pseudo handle that stands for the calling thread.
HANDLE GetCurrentThread();
// A pseudo handle that stands for the calling process.
HANDLE GetCurrentProcess();
// Names the thread (only the calling thread's pseudo handle is taken) for the system's process listings;
// the name is cut to the system's 15 bytes. S_OK, or E_FAIL for another handle.
HRESULT SetThreadDescription(HANDLE hThread, const wchar_t* pszDescription);

// ---------------------------------------------------------------------------------------------------------
// Time

// Pauses the calling thread; 0 only yields. On the GUI thread the pause serves cross-thread sends.
void Sleep(DWORD dwMilliseconds);
// Milliseconds of a steady clock, cut to 32 bits (wraps after 49.7 days: compare by unsigned difference).
DWORD GetTickCount();
ULONGLONG GetTickCount64();
// A steady high-resolution counter (nanoseconds; the frequency is 1,000,000,000).
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);

// ---------------------------------------------------------------------------------------------------------
// Critical sections: recursive (the owning thread may enter again; it leaves as often as it entered).

struct CRITICAL_SECTION
{
    void* m_pImpl = nullptr;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

class CCriticalSection
{
public:
    CCriticalSection() { InitializeCriticalSection(&m_sect); }
    ~CCriticalSection() { DeleteCriticalSection(&m_sect); }
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    BOOL Lock()
    {
        EnterCriticalSection(&m_sect);
        return TRUE;
    }
    BOOL Unlock()
    {
        LeaveCriticalSection(&m_sect);
        return TRUE;
    }
    operator CRITICAL_SECTION*() { return &m_sect; }

    CRITICAL_SECTION m_sect;
};

namespace zr
{
// Holds a critical section for a scope (null: holds nothing); Unlock leaves it early, once.
class CsLock
{
public:
    explicit CsLock(LPCRITICAL_SECTION pcs) : m_pcs(pcs)
    {
        if (m_pcs != nullptr)
            EnterCriticalSection(m_pcs);
    }
    ~CsLock() { Unlock(); }
    CsLock(const CsLock&) = delete;
    CsLock& operator=(const CsLock&) = delete;
    void Unlock()
    {
        if (m_pcs != nullptr)
            LeaveCriticalSection(m_pcs);
        m_pcs = nullptr;
    }

private:
    LPCRITICAL_SECTION m_pcs;
};
} // namespace zr

// ---------------------------------------------------------------------------------------------------------
// Events and waits

// A manual-reset event stays set until ResetEvent; an auto-reset event releases one waiter and resets.
// Named events are not supported (a name fails with ERROR_INVALID_PARAMETER).
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                   LPCSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64

// Waits for an event or for a thread to end, at most dwMilliseconds (INFINITE: no limit). On the GUI
// thread the wait serves cross-thread sends.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
// Waits for one (bWaitAll FALSE: the lowest signalled index is returned) or all of up to 64 objects.
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);

// ---------------------------------------------------------------------------------------------------------
// Interlocked operations (full barriers). Increment and Decrement give the new value; Exchange,
// CompareExchange and ExchangeAdd give the value before.

inline LONG InterlockedIncrement(LONG volatile* pAddend)
{
    return __atomic_add_fetch(pAddend, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedDecrement(LONG volatile* pAddend)
{
    return __atomic_sub_fetch(pAddend, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchange(LONG volatile* pTarget, LONG value)
{
    return __atomic_exchange_n(pTarget, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchangeAdd(LONG volatile* pAddend, LONG value)
{
    return __atomic_fetch_add(pAddend, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(LONG volatile* pDestination, LONG exchange, LONG comparand)
{
    __atomic_compare_exchange_n(pDestination, &comparand, exchange, false, __ATOMIC_SEQ_CST,
                                __ATOMIC_SEQ_CST);
    return comparand;
}

// ---------------------------------------------------------------------------------------------------------
// Test seams

namespace zr
{
// Replaces the clock behind GetTickCount and GetTickCount64 (milliseconds). Waits and Sleep keep real time.
void SetTickSource(std::function<uint64_t()> source);
// Back to the steady clock.
void ResetTickSource();

// Waits until every thread whose body has ended has also finished its exit-time cleanups (thread-local
// destructors), and lets go of threads still running. Called before the window system goes at exit.
void JoinEndedThreads();
} // namespace zr
