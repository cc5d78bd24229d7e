// Threads and the GUI thread's queue: post order, sends served inside the GUI thread's waits, worker
// window effects that never block, timers in nested loops, message boxes asked for by workers.
#include "window_test_util.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <map>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
const UINT WM_TEST_POST = WM_USER + 100;
const UINT WM_TEST_SEND = WM_USER + 101;

class CRecorder : public CWnd
{
public:
    std::vector<std::pair<int, int>> posts; // (sender, sequence)
    std::atomic<int> sends{0};
    std::atomic<bool>* inSleep = nullptr;
    bool sendSawSleep = false;
    size_t postsAtSend = 0;
    bool sendOnGuiThread = false;
    std::vector<std::string> effects;
    int timerTicks = 0;
    bool killInOnTimer = false; // a timer's handler kills that timer

    afx_msg LRESULT OnPost(WPARAM w, LPARAM l)
    {
        posts.emplace_back(int(w), int(l));
        return 0;
    }
    afx_msg LRESULT OnSend(WPARAM w, LPARAM)
    {
        ++sends;
        postsAtSend = posts.size();
        sendOnGuiThread = PlatformIsGuiThread();
        if (inSleep)
            sendSawSleep = inSleep->load();
        return LRESULT(w) * 2;
    }
    afx_msg void OnEnable(BOOL b) { effects.push_back(b ? "enable" : "disable"); }
    afx_msg void OnSize(UINT, int cx, int cy)
    {
        effects.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    afx_msg LRESULT OnSetText(WPARAM, LPARAM l)
    {
        effects.push_back(std::string("text ") + reinterpret_cast<const char*>(l));
        return Default();
    }
    afx_msg void OnShowWindow(BOOL b, UINT) { effects.push_back(b ? "show" : "hide"); }
    afx_msg void OnTimer(UINT_PTR id)
    {
        ++timerTicks;
        effects.push_back("timer " + std::to_string(id));
        if (killInOnTimer)
            KillTimer(id);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecorder, CWnd)
    ON_MESSAGE(WM_TEST_POST, OnPost)
    ON_MESSAGE(WM_TEST_SEND, OnSend)
    ON_WM_ENABLE()
    ON_WM_SIZE()
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_WM_SHOWWINDOW()
    ON_WM_TIMER()
END_MESSAGE_MAP()

struct RecorderFixture : ::testing::Test
{
    CRecorder w;
    void SetUp() override
    {
        ASSERT_TRUE(w.CreateEx(0, nullptr, "rec", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    }
    void TearDown() override
    {
        if (w.m_hWnd)
            w.DestroyWindow();
    }
};

TEST_F(RecorderFixture, PostsFromTwoThreadsKeepEachSendersOrder)
{
    const int n = 2000;
    HWND h = w.m_hWnd;
    auto sender = [h](int id)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(PostMessage(h, WM_TEST_POST, WPARAM(id), LPARAM(i)));
    };
    std::thread a(sender, 1), b(sender, 2);
    a.join();
    b.join();
    ASSERT_TRUE(wtest::PumpUntil([&] { return w.posts.size() == size_t(2 * n); }));
    std::map<int, int> next;
    for (auto& [id, seq] : w.posts)
        EXPECT_EQ(seq, next[id]++) << "sender " << id;
    EXPECT_EQ(next[1], n);
    EXPECT_EQ(next[2], n);
}

TEST_F(RecorderFixture, PostsToADestroyedWindowAreDropped)
{
    HWND h = w.m_hWnd;
    PostMessage(h, WM_TEST_POST, 1, 1);
    w.DestroyWindow();
    EXPECT_FALSE(PostMessage(h, WM_TEST_POST, 1, 2));
    wtest::PumpFor(50);
    EXPECT_TRUE(w.posts.empty());
}

TEST_F(RecorderFixture, ACrossThreadSendIsServedWhileTheGuiThreadSleeps)
{
    std::atomic<bool> inSleep{false};
    std::atomic<LRESULT> result{-1};
    std::vector<UINT> traced;
    w.inSleep = &inSleep;
    zr::SetSendTraceHook([&](HWND, UINT msg) { traced.push_back(msg); });
    HWND h = w.m_hWnd;
    std::thread worker(
        [&]
        {
            while (!inSleep)
                std::this_thread::yield();
            result = SendMessage(h, WM_TEST_SEND, 21, 0);
        });
    inSleep = true;
    Sleep(1500); // the worker's send is answered inside this wait
    inSleep = false;
    worker.join();
    zr::SetSendTraceHook(nullptr);
    EXPECT_EQ(result.load(), 42);
    EXPECT_TRUE(w.sendSawSleep);
    EXPECT_TRUE(w.sendOnGuiThread);
    EXPECT_EQ(traced, (std::vector<UINT>{WM_TEST_SEND}));
}

TEST_F(RecorderFixture, SendsAreServedBeforeTheQueuedPosts)
{
    HWND h = w.m_hWnd;
    for (int i = 0; i < 500; ++i)
        PostMessage(h, WM_TEST_POST, 0, i);
    std::atomic<LRESULT> result{-1};
    std::thread worker([&] { result = SendMessage(h, WM_TEST_SEND, 5, 0); });
    while (zr::PendingSendCount() == 0)
        std::this_thread::yield();
    // The send is queued behind 500 posts; it is answered while most of them still wait.
    ASSERT_TRUE(wtest::PumpUntil([&] { return result.load() == 10; }));
    EXPECT_LT(w.postsAtSend, size_t(500));
    worker.join();
    ASSERT_TRUE(wtest::PumpUntil([&] { return w.posts.size() == 500; }));
}

TEST_F(RecorderFixture, WorkerWindowEffectsNeverBlockAndApplyInOrder)
{
    w.ShowWindow(SW_SHOW);
    w.effects.clear();
    HWND h = w.m_hWnd;
    std::atomic<bool> done{false};
    std::atomic<bool> sawDisabled{false}, sawRect{false}, sawText{false};
    std::thread worker(
        [&]
        {
            EnableWindow(h, FALSE);
            sawDisabled = !IsWindowEnabled(h); // stored at once
            MoveWindow(h, 5, 6, 70, 80, TRUE);
            RECT r;
            GetWindowRect(h, &r);
            sawRect = r.left == 5 && r.right == 75;
            SetWindowText(h, "from worker");
            char buf[32];
            GetWindowText(h, buf, sizeof(buf));
            sawText = std::string(buf) == "from worker";
            InvalidateRect(h, nullptr, TRUE);
            ShowWindow(h, SW_HIDE);
            EnableWindow(h, TRUE);
            done = true;
        });
    // The GUI thread is busy (handles nothing) until the worker is through: nothing may wait for it.
    auto start = std::chrono::steady_clock::now();
    while (!done && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        std::this_thread::yield();
    EXPECT_TRUE(done.load());
    worker.join();
    EXPECT_TRUE(sawDisabled);
    EXPECT_TRUE(sawRect);
    EXPECT_TRUE(sawText);
    EXPECT_TRUE(w.effects.empty()); // nothing ran on the worker
    ASSERT_TRUE(wtest::PumpUntil([&] { return w.effects.size() >= 5; }));
    EXPECT_EQ(w.effects,
              (std::vector<std::string>{"disable", "size 70x80", "text from worker", "hide", "enable"}));
    EXPECT_TRUE(w.IsWindowEnabled());
}

// ---- timers in a nested modal loop ------------------------------------------------------------------------
class CTimerDlg : public CDialog
{
public:
    CRecorder* target = nullptr;
    afx_msg void OnTimer(UINT_PTR)
    {
        // The dialog's own timer: lets the outer window's timer run a few times, then ends.
        if (target->timerTicks >= 3)
        {
            target->KillTimer(7);
            KillTimer(1);
            EndDialog(IDOK);
        }
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetTimer(1, 10, nullptr);
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTimerDlg, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_F(RecorderFixture, TimersFireInsideANestedModalLoopAndStopAfterKillTimer)
{
    zr::RegisterDialogTemplate(9101, "DIALOG 9101\nSTYLE WS_POPUP\nSIZE 100 50\n");
    w.SetTimer(7, 20, nullptr);
    CTimerDlg dlg;
    dlg.m_nIDTemplate = 9101;
    dlg.target = &w;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    int ticks = w.timerTicks;
    EXPECT_GE(ticks, 3);
    wtest::PumpFor(150);
    EXPECT_EQ(w.timerTicks, ticks); // killed
}

TEST_F(RecorderFixture, TimersSetAndKilledByAWorker)
{
    HWND h = w.m_hWnd;
    std::thread([h] { SetTimer(h, 9, 10, nullptr); }).join();
    ASSERT_TRUE(wtest::PumpUntil([&] { return w.timerTicks >= 2; }));
    std::thread([h] { KillTimer(h, 9); }).join();
    wtest::PumpFor(30);
    int ticks = w.timerTicks;
    wtest::PumpFor(100);
    EXPECT_EQ(w.timerTicks, ticks);
}

// A long-running program sets and kills timers all the time: a killed timer is freed, whether the kill comes
// from outside any message (a loop of the program's own), from the timer's own handler, or with its window.
TEST_F(RecorderFixture, KilledTimersAreFreed)
{
    const size_t nBefore = zr::CountTimerObjects();
    for (int i = 0; i < 20; ++i)
    {
        w.SetTimer(21, 10, nullptr);
        w.KillTimer(21);
        const UINT_PTR idThread = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {});
        KillTimer(nullptr, idThread);
    }
    wtest::PumpFor(30);
    EXPECT_EQ(zr::CountTimerObjects(), nBefore) << "killed outside any message";

    w.killInOnTimer = true;
    w.SetTimer(22, 10, nullptr);
    ASSERT_TRUE(wtest::PumpUntil([&] { return w.timerTicks >= 1; }));
    wtest::PumpFor(30);
    EXPECT_EQ(w.timerTicks, 1);
    EXPECT_EQ(zr::CountTimerObjects(), nBefore) << "killed by its own handler";

    CRecorder other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    other.SetTimer(23, 10, nullptr);
    other.SetTimer(24, 1000, nullptr);
    other.DestroyWindow();
    wtest::PumpFor(30);
    EXPECT_EQ(zr::CountTimerObjects(), nBefore) << "gone with the window";
}

TEST_F(RecorderFixture, AKillOnTheGuiThreadCancelsAWorkersStartNotYetApplied)
{
    HWND h = w.m_hWnd;
    // The worker's start is still waiting for the GUI thread when the GUI thread kills the timer: the kill
    // is the later call and wins.
    std::thread([h] { SetTimer(h, 11, 10, nullptr); }).join();
    KillTimer(h, 11);
    wtest::PumpFor(100);
    EXPECT_EQ(w.timerTicks, 0);
    // A start after the kill still starts it.
    std::thread([h] { SetTimer(h, 11, 10, nullptr); }).join();
    ASSERT_TRUE(wtest::PumpUntil([&] { return w.timerTicks >= 1; }));
    KillTimer(h, 11);
}

// ---- message boxes asked for by workers
// ---------------------------------------------------------------------
TEST_F(RecorderFixture, AWorkersMessageBoxBlocksOnlyThatWorkerAndIsAnsweredByTheTest)
{
    std::atomic<HWND> box{nullptr};
    std::string shownText;
    bool shownOnGui = false;
    std::atomic<int> answer{-1};
    std::atomic<LRESULT> other{-1};
    HWND h = w.m_hWnd;
    std::thread sender;
    zr::SetMessageBoxHook(
        [&](HWND hBox, const char* text, const char*, UINT)
        {
            box = hBox;
            shownText = text;
            shownOnGui = PlatformIsGuiThread();
            // While the box is up, another worker's send and the GUI thread's own posts still go through.
            sender = std::thread([&] { other = SendMessage(h, WM_TEST_SEND, 4, 0); });
            PostMessage(h, WM_TEST_POST, 9, 9);
        });
    int answerWhileUp = 0;
    bool clicked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout,
                     [&]
                     {
                         if (clicked || !box.load() || other.load() != 8 || w.posts.empty())
                             return;
                         clicked = true;
                         answerWhileUp = answer.load();
                         // Answer with a click on its "No" button.
                         HWND no = GetDlgItem(box, IDNO);
                         ASSERT_NE(no, nullptr);
                         ShowWindow(box, SW_SHOW);
                         wtest::Click(no, 5, 5);
                     });
    poll.start(5);
    std::thread asker([&] { answer = MessageBox(nullptr, "Continue?", "Question", MB_YESNO); });
    ASSERT_TRUE(wtest::PumpUntil([&] { return answer.load() != -1; }));
    asker.join();
    if (sender.joinable())
        sender.join();
    zr::SetMessageBoxHook(nullptr);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(answerWhileUp, -1); // the asker was still waiting when the others had gone through
    EXPECT_EQ(answer.load(), IDNO);
    EXPECT_EQ(shownText, "Continue?");
    EXPECT_TRUE(shownOnGui);
    EXPECT_FALSE(IsWindow(box));
}

} // namespace

namespace
{
TEST(WindowShutdownDeathTest, PendingAndLaterSendsReturnZeroWhenThePlatformEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto* w = new CRecorder; // still alive at the end, as a window of a program that quits
            w->CreateEx(0, nullptr, "rec", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr);
            HWND h = w->m_hWnd;
            std::atomic<int> zeros{0};
            std::thread worker([&] {
                zeros += SendMessage(h, WM_TEST_SEND, 1, 0) == 0; // pending when the platform ends
                zeros += SendMessage(h, WM_TEST_SEND, 1, 0) == 0; // after it ended
            });
            while (zr::PendingSendCount() == 0)
                std::this_thread::yield();
            PlatformShutdown();
            worker.join();
            _exit(zeros == 2 && w->sends == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
// A program that ends with windows alive, an owner and a popup it owns among them (as a dialog whose
// InitInstance gives up after creating it): the platform's end takes each widget once.
TEST(WindowShutdownDeathTest, WindowsAliveAtTheEndWithAnOwnedPopupGoOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Owned by the window and by a control of it (as a button's tooltip), several of each, so that
            // whatever order the end takes them in, some owner goes before what it owns.
            auto* owner = new CWnd;
            owner->CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr);
            auto* control = new CWnd;
            control->CreateEx(0, nullptr, "control", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, owner->m_hWnd,
                              nullptr);
            for (int i = 0; i < 8; ++i)
                for (CWnd* pOwner : {owner, control})
                    (new CWnd)->CreateEx(0, nullptr, "owned", WS_POPUP, 10, 10, 20, 20, pOwner->m_hWnd,
                                         nullptr);
            PlatformShutdown();
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
// The window system library ends the program with exit() when the display goes away (the X server ended or
// its connection broke), while windows are alive and the platform has not ended: the program ends with that
// status, not with a fault in the library's teardown.
TEST(WindowShutdownDeathTest, AnExitWhileWindowsLiveEndsWithItsStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto* w = new CWnd;
            w->CreateEx(0, nullptr, "alive", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr);
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}
} // namespace
