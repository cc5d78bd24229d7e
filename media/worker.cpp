// The shape, queue discipline and stop sequence shared by every worker object.
#include "worker.h"

CWorkerObject::CWorkerObject(CMainDlgMedia* pMain) : m_pMain(pMain)
{
    InitializeCriticalSection(&m_csQueue);
}

BOOL CWorkerObject::StartWorkerThread(unsigned (*pfnThread)(void*))
{
    // _beginthreadex reports failure as 0, unlike _beginthread, which returns -1.
    uintptr_t h = _beginthreadex(nullptr, 0, pfnThread, this, 0, &m_nThreadID);
    if (h == 0)
    {
        // StopWorker loops until this id reads 0, so a worker whose thread never started must not
        // keep a stale one.
        m_nThreadID = 0;
        return FALSE;
    }
    m_hThread = reinterpret_cast<HANDLE>(h);
    return TRUE;
}

void CWorkerObject::RequestStop()
{
    // The flag goes first, so a thread woken by the event already finds the stop request.
    m_bStop = 1;
    if (m_hEvent != INVALID_HANDLE_VALUE && m_hEvent != nullptr)
        SetEvent(m_hEvent);
}

void CWorkerObject::WaitForThreadEnd(DWORD nMs)
{
    // The Sleep branch keeps StopWorker's wait loop from spinning when there is no handle.
    if (m_hThread != INVALID_HANDLE_VALUE && m_hThread != nullptr)
        WaitForSingleObject(m_hThread, nMs);
    else
        Sleep(nMs);
}

void CWorkerObject::CloseWorkerHandles()
{
    if (m_hThread != INVALID_HANDLE_VALUE && m_hThread != nullptr)
    {
        // The id already reads 0: the thread is only returning; let it finish so no thread outlives the
        // object's owner by more than that.
        if (m_nThreadID.load() == 0)
            WaitForSingleObject(m_hThread, 1000);
        CloseHandle(m_hThread);
    }
    m_hThread = INVALID_HANDLE_VALUE;
    if (m_hEvent != INVALID_HANDLE_VALUE && m_hEvent != nullptr)
        CloseHandle(m_hEvent);
    m_hEvent = INVALID_HANDLE_VALUE;
}

CPtrList* NewWorkerQueue(void* pOwner)
{
    // The 10 is the allocation block size, not a limit on entries.
    auto* pList = new CPtrList(10);
    pList->AddHead(pOwner);
    pList->AddTail(pOwner);
    return pList;
}

void WorkerQueueAdd(CPtrList* pList, void* pItem)
{
    if (pList == nullptr)
        return;
    if (pList->GetCount() == 0)
        pList->AddHead(pItem);
    else
        pList->AddTail(pItem);
}

void* WorkerQueueTake(CPtrList* pList)
{
    if (pList == nullptr)
        return nullptr;
    // The index is zero-based: [owner, owner, A, B] yields A and leaves [owner, owner, B]; with
    // two entries or fewer FindIndex gives null. No lock is taken here, so the caller holds the
    // queue's.
    POSITION pos = pList->FindIndex(2);
    if (pos == nullptr)
        return nullptr;
    void* pItem = pList->GetAt(pos);
    pList->RemoveAt(pos);
    return pItem;
}

void WorkerQueueFree(CPtrList*& pList, void (*pfnDeleteItem)(void*))
{
    if (pList == nullptr)
        return;
    // Stopping at two keeps the owner from reaching pfnDeleteItem: five entries mean three calls,
    // newest item first.
    while (pList->GetCount() > 2)
    {
        void* pItem = pList->RemoveTail();
        if (pfnDeleteItem != nullptr)
            pfnDeleteItem(pItem);
    }
    pList->RemoveAll();
    delete pList;
    pList = nullptr;
}
