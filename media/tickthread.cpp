/*
 * Starts a worker thread with its stop event and ends it on request: StopTickThread raises flag
 * and event, waits for the cleared id, then closes both handles.
 */
#include "tickthread.h"

void CTickThread::StartTickThread(unsigned (*pfnThread)(void*), void* pParam)
{
    // Manual reset: once set, even a wait begun later returns at once.
    m_hStopEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    m_hThread = _beginthreadex(nullptr, 0, pfnThread, pParam, 0, &m_nThreadID);
    if (m_hThread == 0)
        m_nThreadID = 0;
}

void CTickThread::StopTickThread()
{
    m_bStop = 1;
    if (m_hStopEvent != nullptr)
        SetEvent(m_hStopEvent);
    while (m_nThreadID.load() != 0)
        Sleep(50);
    if (m_hThread != 0)
    {
        // The id reads 0: the thread is only returning.
        WaitForSingleObject(reinterpret_cast<HANDLE>(m_hThread), 1000);
        CloseHandle(reinterpret_cast<HANDLE>(m_hThread));
        m_hThread = 0;
    }
    if (m_hStopEvent != nullptr)
    {
        CloseHandle(m_hStopEvent);
        m_hStopEvent = nullptr;
    }
}
