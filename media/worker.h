// Worker objects: heap objects that own a thread, a queue other threads fill, and the locks and event
// around it (decoders, audio player, playback pacing, talk sender). All share one shape, one queue discipline
// and one stop sequence.
//
// A worker is a CWnd that is never created as a window: the base class serves for the virtual destructor
// and the virtual DestroyWindow, which each worker overrides as its release routine.
//
// The queue is a CPtrList whose first two entries are the owner object itself (two sentinels, never taken as
// items); real items follow, oldest first. Producers take their own lock first (CDvrConnection.m_csQueue on
// the link, CLocalPlayer.m_csQueue in local playback), then the worker's m_csQueue, and set the worker's
// event after releasing both; never the other way round.
#pragma once

#include "afxwin.h"

#include <atomic>

class CMainDlgMedia;

class CWorkerObject : public CWnd
{
public:
    ~CWorkerObject() override = default;

    // Stop request: cleared by the constructor only, set by the owner; the thread ends when it reads 1.
    std::atomic<BYTE> m_bStop{0};
    // The thread's id, written before the thread can run; cleared by the thread as its very last access to
    // the object. An owner that reads 0 may free the object at once.
    std::atomic<unsigned> m_nThreadID{0};
    HANDLE m_hThread = INVALID_HANDLE_VALUE;
    // Manual-reset: set by producers after queuing and by a stop request; a consumer that waits on it resets
    // it under m_csQueue when it finds the queue empty, so that an item queued after the reset sets it again.
    HANDLE m_hEvent = INVALID_HANDLE_VALUE;
    CMainDlgMedia* m_pMain = nullptr;
    CRITICAL_SECTION m_csQueue;

    // Entries of the worker's queue (sentinels included) read under m_csQueue; 0 when it has none.
    virtual int GetQueueEntryCount() = 0;

    // Asks the thread to end: m_bStop := 1, then m_hEvent is set (when the worker has one), so that a thread
    // waiting for work sees the stop at once rather than at the end of its wait.
    void RequestStop();
    // Waits at most nMs for the thread to end: on the thread handle when there is one (it returns as soon as
    // the thread has returned), else a plain sleep.
    void WaitForThreadEnd(DWORD nMs);

protected:
    explicit CWorkerObject(CMainDlgMedia* pMain);
    // Starts the worker's thread (the constructor's last step): pfnThread(this), id into m_nThreadID.
    BOOL StartWorkerThread(unsigned (*pfnThread)(void*));
    // Closes the thread and event handles (storing INVALID_HANDLE_VALUE); the thread must have ended or be
    // about to return (its id read 0).
    void CloseWorkerHandles();
};

// The queue discipline.
// A new queue holding its two sentinels (the owner, at the head and at the tail).
CPtrList* NewWorkerQueue(void* pOwner);
// Appends an item at the tail, or at the head when the list has no entries at all.
void WorkerQueueAdd(CPtrList* pList, void* pItem);
// Removes and returns the oldest item (the entry at index 2), or null when there is none.
void* WorkerQueueTake(CPtrList* pList);
// Deletes every item from the tail while more than the two sentinels remain, then the sentinels and the
// list; the pointer becomes null.
void WorkerQueueFree(CPtrList*& pList, void (*pfnDeleteItem)(void*));

// The stop sequence, the same for every owner and worker: (1) when bDrain, wait in nStepMs steps until the
// queue holds only its sentinels; (2) m_bStop := 1 and the thread woken; (3) wait in steps of at most nStepMs
// until m_nThreadID is 0 (each step ends early when the thread ends); (4) DestroyWindow; (5) delete the
// object and clear the owner's pointer.
template <class TWorker> void StopWorker(TWorker*& pWorker, BOOL bDrain, DWORD nStepMs = 10)
{
    if (pWorker == nullptr)
        return;
    if (bDrain)
    {
        while (pWorker->GetQueueEntryCount() > 2 && pWorker->m_nThreadID.load() != 0)
            Sleep(nStepMs);
    }
    pWorker->RequestStop();
    while (pWorker->m_nThreadID.load() != 0)
        pWorker->WaitForThreadEnd(nStepMs);
    pWorker->DestroyWindow();
    delete pWorker;
    pWorker = nullptr;
}
