// CTickThread: the thread of its own that a window keeps for drawing at a fixed period (the clock, the zoom
// overview). The window starts it as the last step of its constructor and stops it in DestroyWindow; the
// thread ticks until the stop flag, waiting on the stop event between ticks so that a stop ends the wait at
// once.
#pragma once

#include "afxwin.h"

#include <atomic>

class CTickThread
{
public:
    CTickThread() = default;
    CTickThread(const CTickThread&) = delete;
    CTickThread& operator=(const CTickThread&) = delete;

    // Stop request: set by the owner, read by the thread before every tick.
    std::atomic<BYTE> m_bStop{0};
    // The thread's id; the thread clears it as its very last access to the object, so an owner that reads 0
    // may free the object at once.
    std::atomic<unsigned> m_nThreadID{0};

protected:
    // Creates the stop event and starts pfnThread(pParam); the id reads 0 when the thread could not start.
    void StartTickThread(unsigned (*pfnThread)(void*), void* pParam);
    // The thread's body: tick() every nPeriodMs (less when the owner stops it) until the stop flag, then the
    // id cleared.
    template <class F> void RunTicks(DWORD nPeriodMs, F&& tick)
    {
        while (m_bStop == 0)
        {
            tick();
            WaitForSingleObject(m_hStopEvent, nPeriodMs);
        }
        m_nThreadID = 0;
    }
    // Stops the thread (stop flag and event, then 50 ms steps until it cleared its id) and closes the thread
    // and event handles. Safe to call again.
    void StopTickThread();

private:
    uintptr_t m_hThread = 0;
    HANDLE m_hStopEvent = nullptr;
};
