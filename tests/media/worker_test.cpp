// Worker objects: the queue with its two sentinels, the consumer's take, and the one stop sequence.
#include "worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{

std::atomic<int> g_deleted{0};

struct Item
{
    int n;
};

void DeleteItem(void* p)
{
    delete static_cast<Item*>(p);
    ++g_deleted;
}

// A worker of the common shape whose thread takes items one at a time, as the decoder and the audio thread
// do, and records their order.
class CTestWorker : public CWorkerObject
{
public:
    // nWaitMs: the longest the thread sleeps on its event when it finds nothing to take. bHeld: the thread
    // starts holding (takes nothing until m_bHold is cleared); set after the start, the hold could come after
    // the thread had already looked at it and taken the first item.
    explicit CTestWorker(bool bExitAtOnce = false, DWORD nWaitMs = 10, bool bHeld = false)
        : CWorkerObject(nullptr), m_bExitAtOnce(bExitAtOnce), m_nWaitMs(nWaitMs)
    {
        m_bHold = bHeld;
        m_pList = NewWorkerQueue(this);
        m_hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        StartWorkerThread(&ThreadProc);
    }
    ~CTestWorker() override
    {
        // The stop sequence deletes the object only once the thread has ended: its list is whole here.
        if (m_pTakenOut != nullptr)
            *m_pTakenOut = m_taken;
        ++g_destroyed;
    }

    int GetQueueEntryCount() override
    {
        EnterCriticalSection(&m_csQueue);
        int n = m_pList ? m_pList->GetCount() : 0;
        LeaveCriticalSection(&m_csQueue);
        return n;
    }

    void Produce(int n)
    {
        EnterCriticalSection(&m_csQueue);
        WorkerQueueAdd(m_pList, new Item{n});
        LeaveCriticalSection(&m_csQueue);
        SetEvent(m_hEvent);
    }

    BOOL DestroyWindow() override
    {
        m_bStop = 1;
        EnterCriticalSection(&m_csQueue);
        WorkerQueueFree(m_pList, &DeleteItem);
        LeaveCriticalSection(&m_csQueue);
        CloseWorkerHandles();
        DeleteCriticalSection(&m_csQueue);
        return CWnd::DestroyWindow();
    }

    static unsigned ThreadProc(void* p) { return static_cast<CTestWorker*>(p)->Loop(); }

    // The consumer's discipline: take under the lock, and when there is nothing reset the event in the same
    // hold and sleep on it; producers set it after queuing and the stop sets it too.
    unsigned Loop()
    {
        while (!m_bExitAtOnce && m_bStop == 0)
        {
            if (m_bHold)
            {
                Sleep(1);
                continue;
            }
            EnterCriticalSection(&m_csQueue);
            void* p = WorkerQueueTake(m_pList);
            if (p == nullptr)
                ResetEvent(m_hEvent);
            LeaveCriticalSection(&m_csQueue);
            if (p == nullptr)
            {
                if (m_bStop == 0 && WaitForSingleObject(m_hEvent, m_nWaitMs) == WAIT_TIMEOUT)
                    ++g_timeouts;
                continue;
            }
            m_taken.push_back(static_cast<Item*>(p)->n);
            ++m_nTaken;
            DeleteItem(p);
        }
        m_nThreadID = 0;
        return 0;
    }

    CPtrList* m_pList = nullptr;
    std::atomic<bool> m_bHold{false};
    bool m_bExitAtOnce;
    DWORD m_nWaitMs;
    std::vector<int> m_taken;                // written by the thread; read only after it has ended
    std::vector<int>* m_pTakenOut = nullptr; // receives m_taken when the object is deleted
    std::atomic<int> m_nTaken{0};
    static inline std::atomic<int> g_destroyed{0};
    // Waits of any worker that ended at their bound rather than by the event.
    static inline std::atomic<int> g_timeouts{0};
};

} // namespace

TEST(WorkerQueue, SentinelsAreNeverTakenAndItemsComeOldestFirst)
{
    int owner = 0;
    CPtrList* list = NewWorkerQueue(&owner);
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetHead(), &owner);
    EXPECT_EQ(list->GetTail(), &owner);
    // Only the sentinels: the queue is empty.
    EXPECT_EQ(WorkerQueueTake(list), nullptr);
    EXPECT_EQ(list->GetCount(), 2);

    Item a{1}, b{2}, c{3};
    WorkerQueueAdd(list, &a);
    WorkerQueueAdd(list, &b);
    EXPECT_EQ(WorkerQueueTake(list), &a);
    WorkerQueueAdd(list, &c); // appended while another is being handled
    EXPECT_EQ(WorkerQueueTake(list), &b);
    EXPECT_EQ(WorkerQueueTake(list), &c);
    EXPECT_EQ(WorkerQueueTake(list), nullptr);
    EXPECT_EQ(list->GetCount(), 2);

    // A list emptied of everything (as DestroyWindow leaves it) takes a new entry at the head.
    list->RemoveAll();
    WorkerQueueAdd(list, &a);
    EXPECT_EQ(list->GetCount(), 1);
    list->RemoveAll();
    CPtrList* gone = list;
    WorkerQueueFree(gone, nullptr);
    EXPECT_EQ(gone, nullptr);
}

TEST(WorkerQueue, FreeDeletesEveryItemAndTheList)
{
    int owner = 0;
    CPtrList* list = NewWorkerQueue(&owner);
    for (int i = 0; i < 5; ++i)
        WorkerQueueAdd(list, new Item{i});
    g_deleted = 0;
    WorkerQueueFree(list, &DeleteItem);
    EXPECT_EQ(g_deleted, 5);
    EXPECT_EQ(list, nullptr);
    WorkerQueueAdd(list, nullptr); // a producer after the free finds no list and adds nothing
    EXPECT_EQ(WorkerQueueTake(list), nullptr);
}

TEST(WorkerStop, DrainThenStopLeavesNoThreadAndNoItem)
{
    auto* w = new CTestWorker(false, 10, true);
    for (int i = 0; i < 20; ++i)
        w->Produce(i);
    EXPECT_EQ(w->GetQueueEntryCount(), 22);
    std::vector<int> taken;
    w->m_pTakenOut = &taken;
    w->m_bHold = false;
    int destroyed = CTestWorker::g_destroyed;
    // Drain, stop, destroy, delete. The queue holding only its sentinels does not mean that the thread is
    // done with the last item it took: its order is read once the thread has ended.
    StopWorker(w, TRUE);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(CTestWorker::g_destroyed, destroyed + 1);
    ASSERT_EQ(taken.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(taken[i], i);
}

TEST(WorkerStop, WithoutDrainQueuedItemsAreDeleted)
{
    auto* w = new CTestWorker(false, 10, true);
    g_deleted = 0;
    for (int i = 0; i < 7; ++i)
        w->Produce(i);
    StopWorker(w, FALSE);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(g_deleted, 7);
}

TEST(WorkerStop, AThreadThatHasEndedIsFreedAtOnceEvenWithItemsLeft)
{
    auto* w = new CTestWorker(true);
    while (w->m_nThreadID != 0)
        Sleep(1);
    w->Produce(1);
    g_deleted = 0;
    // Its items can never drain; the stop does not wait for them.
    StopWorker(w, TRUE);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(g_deleted, 1);
}

TEST(WorkerStop, AThreadSleepingOnItsEventWakesForEveryItemAndForTheStop)
{
    // Bounded far beyond the waits below: only the event can wake the thread in time (a missed wake-up
    // shows as a wait that ran to its bound).
    auto* w = new CTestWorker(false, 60000);
    CTestWorker::g_timeouts = 0;
    // One at a time, so that the thread sleeps between them: none waits for the bound.
    for (int i = 0; i < 5; ++i)
    {
        w->Produce(i);
        for (int k = 0; k < 20000 && w->m_nTaken < i + 1; ++k)
            Sleep(1);
        ASSERT_EQ(w->m_nTaken, i + 1) << "item " << i << " was not taken";
    }
    // Idle: the stop sets the event and the sleeping thread ends at once.
    int destroyed = CTestWorker::g_destroyed;
    StopWorker(w, TRUE);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(CTestWorker::g_destroyed, destroyed + 1);
    EXPECT_EQ(CTestWorker::g_timeouts, 0);
}
