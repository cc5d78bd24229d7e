// Threads, locks, events, waits, ticks, and GUI-thread waits that serve cross-thread sends.
#include "afxplatform.h"
#include "afxsync.h"

#include "../../platform/src/guiwait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Checks the platform's threads, critical sections, events, waits and tick counters with real
// threads and short real delays. Timing checks set lower bounds, and waits for progress have
// generous limits so that a fault ends in a failure instead of a hang. The later fixture covers
// waits on the GUI thread: workers queue calls and wake it, and a hook installed for the test runs
// those calls inside the wait. Its queue and counters are static, shared by all tests of the
// fixture, and are set back around each one. Every thread that uses a test's locals must be over
// before they go.
long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// ---------------------------------------------------------------------------------------------------------
// Critical sections

TEST(CriticalSection, OwnerMayEnterAgainAndOthersWaitUntilTheLastLeave)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    // A successful try counts as an entry like any other: the section is now entered three times,
    // and the leave below brings it to two.
    EXPECT_TRUE(TryEnterCriticalSection(&cs)); // the owner again
    LeaveCriticalSection(&cs);

    // Tries from a new thread, because the owner's own try would succeed at any depth. The thread
    // is joined before the result is read, and it leaves again if it got in.
    auto otherCanEnter = [&]
    {
        BOOL got = FALSE;
        std::thread(
            [&]
            {
                got = TryEnterCriticalSection(&cs);
                if (got)
                    LeaveCriticalSection(&cs);
            })
            .join();
        return got;
    };
    EXPECT_FALSE(otherCanEnter());
    LeaveCriticalSection(&cs);
    EXPECT_FALSE(otherCanEnter()); // still entered once
    LeaveCriticalSection(&cs);
    EXPECT_TRUE(otherCanEnter());
    DeleteCriticalSection(&cs);
}

TEST(CriticalSection, ExcludesOtherThreads)
{
    CCriticalSection cs;
    long counter = 0; // deliberately not atomic: only the lock protects it
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    cs.Lock();
                    // The second entry by the same thread must not block, and the matching leave
                    // must not let the others in before Unlock.
                    EnterCriticalSection(cs); // nested, through the conversion
                    counter = counter + 1;
                    LeaveCriticalSection(cs);
                    cs.Unlock();
                }
            });
    for (auto& t : threads)
        t.join();
    // 4 threads * 20000 rounds. An update lost between reading and writing the counter would make
    // the sum smaller.
    EXPECT_EQ(counter, 80000);
}

// ---------------------------------------------------------------------------------------------------------
// Events and waits

TEST(CriticalSection, ScopedLockHoldsUntilItsScopeEndsOrItIsUnlockedOnce)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    auto heldElsewhere = [&]
    {
        // The async policy forces another thread; a deferred call would run on this one, which may
        // already own the section. Waiting for the result means the probe has left again before
        // the next step.
        return std::async(std::launch::async,
                          [&]
                          {
                              if (!TryEnterCriticalSection(&cs))
                                  return true;
                              LeaveCriticalSection(&cs);
                              return false;
                          })
            .get();
    };
    {
        zr::CsLock lock(&cs);
        EXPECT_TRUE(heldElsewhere());
        lock.Unlock();
        EXPECT_FALSE(heldElsewhere());
        lock.Unlock(); // a second unlock leaves nothing it does not hold
        EXPECT_FALSE(heldElsewhere());
        // Entered directly, after the lock object gave up its own hold. If its destructor left
        // once more, it would undo this entry, which the check after the scope would show.
        EnterCriticalSection(&cs);
    }
    EXPECT_TRUE(heldElsewhere()); // the scope's end left only what the lock itself entered
    LeaveCriticalSection(&cs);
    {
        // A null section is accepted: neither making nor ending the lock may touch it.
        zr::CsLock none(nullptr);
    }
    {
        zr::CsLock lock(&cs);
    }
    EXPECT_FALSE(heldElsewhere());
    DeleteCriticalSection(&cs);
}

TEST(Events, ManualResetStaysSetAndReleasesEveryWaiter)
{
    HANDLE ev = CreateEvent(NULL, TRUE, FALSE, NULL);
    ASSERT_NE(ev, nullptr);
    // A time-out of 0 reads the state without blocking.
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);

    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back(
            [&]
            {
                if (WaitForSingleObject(ev, 10000) == WAIT_OBJECT_0)
                    ++released;
            });
    // The waiters may start waiting before or after this; since the event stays set, both cases
    // succeed.
    EXPECT_TRUE(SetEvent(ev));
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 3);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0); // still set
    EXPECT_TRUE(ResetEvent(ev));
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(ev));
}

TEST(Events, AutoResetReleasesOneWaiterPerSet)
{
    HANDLE ev = CreateEvent(NULL, FALSE, TRUE, NULL); // starts set
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT); // the first wait took it

    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back(
            [&]
            {
                if (WaitForSingleObject(ev, 10000) == WAIT_OBJECT_0)
                    ++released;
            });
    SetEvent(ev);
    // One waiter goes; the other keeps waiting until the next set.
    auto deadline = Clock::now() + 10s;
    // Polls with a deadline, so that a waiter that is never released makes the test fail rather
    // than hang.
    while (released.load() < 1 && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    // Time for a second waiter to show itself if one set had wrongly released both.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(released.load(), 1);
    // Comes only after the first signal was taken. Two sets with no wait between them would leave
    // the event set just once, and one waiter would stay behind.
    SetEvent(ev);
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 2);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
    CloseHandle(ev);
}

TEST(Events, TimeoutLastsAtLeastTheTimeAsked)
{
    HANDLE ev = CreateEvent(NULL, TRUE, FALSE, NULL);
    auto start = Clock::now();
    EXPECT_EQ(WaitForSingleObject(ev, 60), WAIT_TIMEOUT);
    // Only the lower bound is checked, because a busy machine may wake the thread late.
    EXPECT_GE(MsSince(start), 60);
    CloseHandle(ev);
}

TEST(Events, BadHandlesFail)
{
    // Created set, so an implementation that still read the closed event would report success
    // instead of failure.
    HANDLE ev = CreateEvent(NULL, TRUE, TRUE, NULL);
    ASSERT_TRUE(CloseHandle(ev));
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_FAILED); // closed
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(ev));
    EXPECT_FALSE(SetEvent(ev));
    EXPECT_EQ(WaitForSingleObject(NULL, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForSingleObject(INVALID_HANDLE_VALUE, 0), WAIT_FAILED);
    // Events with a name are refused with a null handle.
    EXPECT_EQ(CreateEvent(NULL, TRUE, FALSE, "named"), nullptr);
}

TEST(Events, WaitForAnyGivesTheLowestSignalledAndWaitForAllNeedsEvery)
{
    // The first two reset when a wait takes them; the third keeps its state until it is reset.
    HANDLE a = CreateEvent(NULL, FALSE, FALSE, NULL);
    HANDLE b = CreateEvent(NULL, FALSE, FALSE, NULL);
    HANDLE c = CreateEvent(NULL, TRUE, FALSE, NULL);
    HANDLE list[3] = {a, b, c};

    EXPECT_EQ(WaitForMultipleObjects(3, list, FALSE, 0), WAIT_TIMEOUT);
    // Set before b on purpose: the result must follow the position in the list, not the order of
    // the sets.
    SetEvent(c);
    SetEvent(b);
    EXPECT_EQ(WaitForMultipleObjects(3, list, FALSE, 0), WAIT_OBJECT_0 + 1); // b, and b resets
    EXPECT_EQ(WaitForMultipleObjects(3, list, FALSE, 0), WAIT_OBJECT_0 + 2); // c stays set
    EXPECT_EQ(WaitForMultipleObjects(3, list, FALSE, 0), WAIT_OBJECT_0 + 2);

    EXPECT_EQ(WaitForMultipleObjects(3, list, TRUE, 0), WAIT_TIMEOUT);
    SetEvent(a);
    EXPECT_EQ(WaitForMultipleObjects(3, list, TRUE, 0), WAIT_TIMEOUT); // b missing: a is not taken
    // Succeeds only because the failed wait for all left a signalled. It also takes that signal,
    // so a has to be set again below.
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
    SetEvent(a);
    // Sets b while the wait below is expected to be blocked with a and c already signalled, so the
    // wait has to be completed by the last event.
    std::thread setter(
        [&]
        {
            std::this_thread::sleep_for(20ms);
            SetEvent(b);
        });
    EXPECT_EQ(WaitForMultipleObjects(3, list, TRUE, 10000), WAIT_OBJECT_0);
    setter.join();
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT); // both auto-reset events were taken
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(c, 0), WAIT_OBJECT_0);

    HANDLE twice[2] = {a, a};
    // The same handle twice is refused when waiting for all, and so is an empty list below.
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(0, list, FALSE, 0), WAIT_FAILED);
    for (HANDLE h : list)
        CloseHandle(h);
}

// ---------------------------------------------------------------------------------------------------------
// Threads

struct Worker
{
    // Written by the thread's start through its address, then read and finally cleared by the
    // thread. It is atomic because both sides touch it.
    std::atomic<unsigned> id{0};
    unsigned idSeenAtStart = 0;
    DWORD ownId = 0;
    HANDLE go = nullptr;
};

unsigned WorkerMain(void* p)
{
    auto* w = static_cast<Worker*>(p);
    // Read first of all, so that it shows whether the id was in place before the body began.
    w->idSeenAtStart = w->id.load();
    w->ownId = GetCurrentThreadId();
    WaitForSingleObject(w->go, INFINITE);
    w->id.store(0); // the last act, as the workers do
    return 0;
}

TEST(Threads, IdIsStoredBeforeTheThreadRunsAndTheHandleSignalsItsEnd)
{
    Worker w;
    w.go = CreateEvent(NULL, TRUE, FALSE, NULL);
    HANDLE h = (HANDLE)_beginthreadex(NULL, 0, WorkerMain, &w, 0, &w.id);
    ASSERT_NE(h, nullptr);
    // The thread cannot end before the event is set, so its handle must still be unsignalled here.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT); // waits for go
    SetEvent(w.go);
    EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0); // stays signalled
    EXPECT_NE(w.idSeenAtStart, 0u);
    EXPECT_EQ(w.idSeenAtStart, w.ownId);
    EXPECT_EQ(w.id.load(), 0u); // the thread's clearing is not overwritten
    EXPECT_NE(w.ownId, GetCurrentThreadId());
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h));
    CloseHandle(w.go);
}

TEST(Threads, PlainIdFieldAndCreateThread)
{
    // Static, so that the thread function can reach it without a capture; only a lambda that
    // captures nothing converts to a plain function pointer.
    static std::atomic<unsigned> seen{0};
    unsigned id = 0;
    HANDLE h = (HANDLE)_beginthreadex(
        NULL, 0,
        [](void* p) -> unsigned
        {
            // The argument and the id output are the same variable, so this reads what the start
            // stored before the body ran.
            seen = *static_cast<unsigned*>(p);
            return 0;
        },
        &id, 0, &id);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(seen.load(), id);
    CloseHandle(h);

    DWORD tid = 0;
    static std::atomic<DWORD> inside{0};
    HANDLE h2 = CreateThread(
        NULL, 0,
        [](LPVOID) -> DWORD
        {
            inside = GetCurrentThreadId();
            return 0;
        },
        NULL, 0, &tid);
    ASSERT_NE(h2, nullptr);
    EXPECT_EQ(WaitForSingleObject(h2, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(inside.load(), tid);
    // The first thread has ended and its handle is closed, yet its id must not come back for the
    // second one.
    EXPECT_NE(tid, id);
    CloseHandle(h2);
}

TEST(Threads, ClosingTheHandleLeavesTheThreadRunning)
{
    static std::atomic<bool> finished{false};
    static HANDLE release = CreateEvent(NULL, TRUE, FALSE, NULL);
    HANDLE h = (HANDLE)_beginthreadex(
        NULL, 0,
        [](void*) -> unsigned
        {
            WaitForSingleObject(release, INFINITE);
            finished = true;
            return 0;
        },
        NULL, 0, NULL);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(CloseHandle(h));
    SetEvent(release);
    // With the handle closed there is nothing left to wait on, so the flag is polled instead.
    auto deadline = Clock::now() + 10s;
    while (!finished && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(finished.load());
}

// A thread's cleanups after its body (thread-local destructors: the toolkit's per-thread font caches among
// them) are over once the ended threads are joined, which the platform does before its teardown at exit.
TEST(Threads, JoiningTheEndedThreadsWaitsForTheirExitTimeCleanups)
{
    static std::atomic<bool> cleanedUp{false};
    struct SlowCleanup
    {
        ~SlowCleanup()
        {
            std::this_thread::sleep_for(100ms);
            cleanedUp = true;
        }
    };
    HANDLE h = (HANDLE)_beginthreadex(
        NULL, 0,
        [](void*) -> unsigned
        {
            // The object is made when the thread passes this line, and its destructor runs after
            // the body has returned.
            static thread_local SlowCleanup cleanup;
            (void)&cleanup;
            return 0;
        },
        NULL, 0, NULL);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    CloseHandle(h);
    // The wait on the handle does not prove that the destructor is over. This join does, so the
    // 100 ms cleanup must have set the flag when it returns.
    zr::JoinEndedThreads();
    EXPECT_TRUE(cleanedUp.load());
}

// ---------------------------------------------------------------------------------------------------------
// Time

TEST(Ticks, TickCountWrapsAt32BitsAndUnsignedDifferencesStayRight)
{
    // 16 below the 32-bit limit. Adding 2000 leaves 1984 in the low 32 bits, and 1984 minus
    // 0xFFFFFFF0 in unsigned 32-bit arithmetic is 2000 again.
    std::atomic<uint64_t> now{0xFFFFFFF0ull};
    zr::SetTickSource([&] { return now.load(); });
    DWORD before = GetTickCount();
    EXPECT_EQ(before, 0xFFFFFFF0u);
    now += 2000;
    DWORD after = GetTickCount();
    EXPECT_LT(after, before); // wrapped
    EXPECT_EQ(DWORD(after - before), 2000u);
    EXPECT_EQ(GetTickCount64(), 0xFFFFFFF0ull + 2000);
    // The source refers to the local variable above, so it must be replaced before this test
    // returns.
    zr::ResetTickSource();

    DWORD real1 = GetTickCount();
    std::this_thread::sleep_for(20ms);
    EXPECT_GE(DWORD(GetTickCount() - real1), 20u);
}

TEST(Ticks, PerformanceCounterRisesAtItsFrequency)
{
    LARGE_INTEGER f, a, b;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    EXPECT_EQ(f.QuadPart, 1000000000LL);
    QueryPerformanceCounter(&a);
    std::this_thread::sleep_for(10ms);
    QueryPerformanceCounter(&b);
    // A hundredth of the frequency is 10 ms, or 10000000 counts, the time slept.
    EXPECT_GE(b.QuadPart - a.QuadPart, f.QuadPart / 100);
    // LowPart shares storage with the low 32 bits of QuadPart.
    EXPECT_EQ(a.LowPart, DWORD(a.QuadPart));
}

TEST(Interlocked, GiveTheDocumentedValues)
{
    LONG v = 5;
    // Increment and decrement return the new value, while the exchange calls below return the old
    // one. The value goes 5, 6, 5, 9, 12.
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 7), 12); // no match: unchanged
    EXPECT_EQ(v, 12);
    // Returns the old value on a match as well, so a caller recognises success by comparing the
    // result with the value it expected: 12 equals 12, where 12 did not equal 7 above.
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
    EXPECT_EQ(v, 1);

    LONG counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 10000; ++i)
                    InterlockedIncrement(&counter);
            });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 40000);
}

// ---------------------------------------------------------------------------------------------------------
// GUI-thread waits serve sends

// A stand-in for the window system's cross-thread sends: workers queue a call for the GUI thread, wake its
// waits, and wait for the answer.
class GuiWaitTest : public ::testing::Test
{
protected:
    static std::mutex s_lock;
    static std::deque<std::function<void()>> s_queue;
    static std::atomic<int> s_hookCalls;
    static std::atomic<int> s_hookCallsOffGui;

    // Runs queued calls until the queue is empty and tells whether it ran at least one. It counts
    // each entry, even with nothing queued, which is how a test can detect polling.
    static bool Serve()
    {
        ++s_hookCalls;
        if (!PlatformIsGuiThread())
            ++s_hookCallsOffGui;
        bool served = false;
        for (;;)
        {
            // Moved out under the lock but run after the lock is dropped. A call that waited on
            // the GUI thread could enter this function again, and the mutex cannot be taken twice
            // by one thread.
            std::function<void()> call;
            {
                std::lock_guard<std::mutex> lock(s_lock);
                if (s_queue.empty())
                    return served;
                call = std::move(s_queue.front());
                s_queue.pop_front();
            }
            call();
            served = true;
        }
    }

    // From a worker: runs fn on the GUI thread and waits for it (false when it was not served in time).
    static bool SendToGui(std::function<void()> fn)
    {
        // Shared, because a sender that gives up after its time-out may return while the queued
        // call still exists and later sets the promise. It also makes the lambda copyable, as
        // std::function requires.
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> answer = done->get_future();
        {
            std::lock_guard<std::mutex> lock(s_lock);
            s_queue.push_back(
                [fn, done]
                {
                    fn();
                    done->set_value();
                });
        }
        // The wake follows the queuing, so a wait that it rouses finds the call already there.
        zr::WakeGuiWaits();
        return answer.wait_for(10s) == std::future_status::ready;
    }

    void SetUp() override
    {
        ASSERT_TRUE(PlatformIsGuiThread()); // the test main runs the tests on the GUI thread
        s_hookCalls = 0;
        s_hookCallsOffGui = 0;
        zr::SetServeSendsHook(&Serve);
    }
    void TearDown() override
    {
        // The hook goes first, then the leftovers: an unserved call may refer to locals of the
        // test that has just ended and must not run later.
        zr::SetServeSendsHook(nullptr);
        std::lock_guard<std::mutex> lock(s_lock);
        s_queue.clear();
    }
};
std::mutex GuiWaitTest::s_lock;
std::deque<std::function<void()>> GuiWaitTest::s_queue;
std::atomic<int> GuiWaitTest::s_hookCalls{0};
std::atomic<int> GuiWaitTest::s_hookCallsOffGui{0};

TEST_F(GuiWaitTest, WaitForAWorkerThatSendsToTheGuiDoesNotDeadlock)
{
    HANDLE done = CreateEvent(NULL, TRUE, FALSE, NULL);
    std::atomic<bool> servedOnGui{false};
    std::thread worker(
        [&]
        {
            // The worker's send must be served before it can signal what the GUI thread waits for.
            if (SendToGui([&] { servedOnGui = PlatformIsGuiThread(); }))
                SetEvent(done);
        });
    // Longer than the sender's 10 s limit. If the send is never served, the worker has given up by
    // then, and the join below does not block for good.
    EXPECT_EQ(WaitForSingleObject(done, 20000), WAIT_OBJECT_0);
    worker.join();
    EXPECT_TRUE(servedOnGui.load());
    CloseHandle(done);
}

TEST_F(GuiWaitTest, ThreadHandleWaitAndWaitForMultipleServeToo)
{
    HANDLE never = CreateEvent(NULL, TRUE, FALSE, NULL);
    static std::atomic<int> sends{0};
    // The static keeps its value when the test is repeated in one process, so it starts from 0
    // here.
    sends = 0;
    HANDLE worker = (HANDLE)_beginthreadex(
        NULL, 0,
        [](void*) -> unsigned
        {
            for (int i = 0; i < 3; ++i)
                SendToGui([] { ++sends; });
            return 0;
        },
        NULL, 0, NULL);
    HANDLE list[2] = {never, worker};
    // Index 1 is the thread's handle. It is signalled only after all three sends have been
    // answered, which takes this wait serving each of them on the way.
    EXPECT_EQ(WaitForMultipleObjects(2, list, FALSE, 20000), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(sends.load(), 3);
    CloseHandle(worker);
    CloseHandle(never);
}

TEST_F(GuiWaitTest, ServedSendDoesNotEndTheWaitEarly)
{
    // Nothing sets this event, so only the time-out may end the wait, whatever is served
    // meanwhile.
    HANDLE never = CreateEvent(NULL, TRUE, FALSE, NULL);
    std::atomic<bool> served{false};
    std::thread worker([&] { SendToGui([&] { served = true; }); });
    auto start = Clock::now();
    EXPECT_EQ(WaitForSingleObject(never, 300), WAIT_TIMEOUT);
    EXPECT_GE(MsSince(start), 300); // the rest of the time-out was waited for
    worker.join();
    EXPECT_TRUE(served.load());

    std::atomic<bool> servedInSleep{false};
    std::thread worker2([&] { SendToGui([&] { servedInSleep = true; }); });
    start = Clock::now();
    // Sleep on the GUI thread has to serve sends as well, and still last its full time.
    Sleep(300);
    EXPECT_GE(MsSince(start), 300);
    worker2.join();
    EXPECT_TRUE(servedInSleep.load());
    CloseHandle(never);
}

TEST_F(GuiWaitTest, IdleWaitCallsTheHookOnlyWhenWoken)
{
    // Not a polling loop: without wakes the hook runs once, on entry.
    HANDLE never = CreateEvent(NULL, TRUE, FALSE, NULL);
    EXPECT_EQ(WaitForSingleObject(never, 200), WAIT_TIMEOUT);
    EXPECT_EQ(s_hookCalls.load(), 1);
    Sleep(100);
    // One more than before: the sleep, too, calls the hook once on entry and then stays idle.
    EXPECT_EQ(s_hookCalls.load(), 2);

    // Worker-thread waits never serve.
    std::thread(
        [&]
        {
            WaitForSingleObject(never, 50);
            Sleep(10);
        })
        .join();
    EXPECT_EQ(s_hookCallsOffGui.load(), 0);
    CloseHandle(never);
}

TEST_F(GuiWaitTest, WithoutAHookGuiWaitsArePlainWaits)
{
    zr::SetServeSendsHook(nullptr);
    HANDLE never = CreateEvent(NULL, TRUE, FALSE, NULL);
    {
        std::lock_guard<std::mutex> lock(s_lock);
        // Queued directly, since SendToGui would wait 10 s for an answer that cannot come without
        // the hook.
        s_queue.push_back([] {});
    }
    zr::WakeGuiWaits();
    EXPECT_EQ(WaitForSingleObject(never, 50), WAIT_TIMEOUT);
    Sleep(10);
    EXPECT_EQ(s_hookCalls.load(), 0);
    std::lock_guard<std::mutex> lock(s_lock);
    // The call is still queued, so neither the wait nor the sleep ran it.
    EXPECT_EQ(s_queue.size(), 1u);
    CloseHandle(never);
}

} // namespace

TEST(Threads, AThreadNamesItselfForTheSystemsListings)
{
    std::string shown;
    std::thread t(
        [&]
        {
            // The text has 21 characters, but Linux keeps at most 15 for a thread's name besides
            // the terminator. The call still succeeds, and the name is cut to "zr-decode-07 an".
            EXPECT_EQ(SetThreadDescription(GetCurrentThread(), L"zr-decode-07 and more"), S_OK);
            char szName[32] = {};
            pthread_getname_np(pthread_self(), szName, sizeof szName);
            shown = szName;
            // Only the calling thread can be named.
            EXPECT_EQ(SetThreadDescription(reinterpret_cast<HANDLE>(intptr_t(5)), L"other"), E_FAIL);
        });
    t.join();
    EXPECT_EQ(shown, "zr-decode-07 an");
}
