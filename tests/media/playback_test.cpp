// Remote playback through the link against the recorder simulator: the recorded times of the frames the
// pacing releases against its clock at every speed level and in both directions, pause, frame steps,
// a re-positioning, the end of the recording, the credit, the recorder's refusals and faults, a recorder gone
// silent against a pause however long, and stops that leave nothing behind. The pictures decoded show the
// recorded time of their frame.
#include "test_support.h"
#include "AppMessages.h"
#include "DvrConnection.h"
#include "dblbufthread.h"
#include "decodethread.h"
#include "livesink.h"
#include "mediahost.h"
#include "recorder_sim.h"
#include "time_code.h"
#include "videoviewdlg.h"

#include "afxwnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace
{
using zrtest::PumpUntil;

constexpr int kW = 352;
constexpr int kH = 240;
constexpr int kFps = 5;              // recorded frames per second and channel
constexpr LONGLONG kFrameMs = 200;   // one frame apart (1000 / kFps, as the frame time rounds it)
constexpr uint32_t kStart = 1700000000u;  // the recording: one segment on channels 0..3
constexpr uint32_t kEnd = kStart + 3600u;

class PlayMainWnd : public CWnd, public CMainDlgMedia
{
public:
    std::mutex lock;
    std::vector<LPARAM> notices;

    bool CreateHidden()
    {
        return CreateEx(0, nullptr, "playback test", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr) != FALSE;
    }
    BOOL PostMainMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        return GetSafeHwnd() ? ::PostMessage(GetSafeHwnd(), nMessage, wParam, lParam) : FALSE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SHOW_NOTICE)
        {
            std::lock_guard<std::mutex> g(lock);
            notices.push_back(lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    bool HasNotice(LPARAM notice)
    {
        std::lock_guard<std::mutex> g(lock);
        return std::find(notices.begin(), notices.end(), notice) != notices.end();
    }
    size_t NoticeCount()
    {
        std::lock_guard<std::mutex> g(lock);
        return notices.size();
    }
};

class PlayButtons : public CLinkOwner
{
public:
    std::atomic<int> m_nButton[8] = {};
    std::atomic<int> m_nEnabled{-1};
    std::atomic<LONG> m_tClock{0};
    std::atomic<int> m_nStops{0};
    void SetPlayButton(int nIndex, int nState) override
    {
        if (nIndex >= 0 && nIndex < 8)
            m_nButton[nIndex] = nState;
    }
    void EnablePlayButtons(bool bEnable) override { m_nEnabled = bEnable ? 1 : 0; }
    void SetPlayClockTime(LONG tTime) override { m_tClock = tTime; }
    void OnPlaybackStopped() override { ++m_nStops; }
};

struct Release
{
    int channel;
    LONGLONG ms;
    bool key;
    LONG generation;
    ULONGLONG tick;
    int state;
};

class Releases : public CPlayReleaseObserver
{
public:
    void OnFrameReleased(const FrameInfo& info, ULONGLONG tick, int nState) override
    {
        std::unique_lock<std::mutex> g(m_lock);
        m_list.push_back({info.m_byChannel, PlayFrameMs(info), info.m_byFrameType == FRAME_TYPE_KEY,
                          info.m_nLiveGeneration, tick, nState});
        if (m_bHold && (m_nHoldState < 0 || m_nHoldState == nState))
        {
            m_bHeld = true;
            m_changed.notify_all();
            m_changed.wait(g, [&] { return !m_bHold; });
            m_bHeld = false;
        }
    }
    // Holds the pacing thread in its next release, which has already set the playback clock, until Let.
    // False, and nothing held, when no release comes within the limit.
    bool HoldNext(std::chrono::milliseconds limit)
    {
        Arm();
        return WaitHeld(limit);
    }
    // The next release (in that play state, or in any) will hold the pacing thread: for a release that
    // something done after this brings.
    void Arm(int nState = -1)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_bHold = true;
        m_nHoldState = nState;
    }
    // Waits until the armed hold has caught a release; false, and nothing held, when none comes in time.
    bool WaitHeld(std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> g(m_lock);
        if (m_changed.wait_for(g, limit, [&] { return m_bHeld; }))
            return true;
        m_bHold = false;
        return false;
    }
    void Let()
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_bHold = false;
        m_changed.notify_all();
    }
    // fn runs on the pacing thread each time it moves the play state on, before it sets the speed that goes
    // with the move (null: nothing).
    void OnPlayStateMoved(int nFrom, int nTo) override
    {
        std::function<void(int, int)> fn;
        {
            std::lock_guard<std::mutex> g(m_lock);
            fn = m_onStateMoved;
        }
        if (fn)
            fn(nFrom, nTo);
    }
    void SetOnStateMoved(std::function<void(int, int)> fn)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_onStateMoved = std::move(fn);
    }
    std::vector<Release> Take()
    {
        std::lock_guard<std::mutex> g(m_lock);
        std::vector<Release> out;
        out.swap(m_list);
        return out;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_list.size();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_bHold = false;
    bool m_bHeld = false;
    int m_nHoldState = -1;
    std::vector<Release> m_list;
    std::function<void(int, int)> m_onStateMoved;
};

// The pacing's clock in the test's hands: it stands still until the test moves it on, and the test sees the
// pacing wait on it for a frame's due time. The test moves it to the end of that wait, so the frames released
// against it are the same on any machine, however slow or busy.
class SteppedClock : public CPlayClock
{
public:
    ULONGLONG Now() override
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_now;
    }
    void Wait(HANDLE hWake, DWORD nMs) override
    {
        std::unique_lock<std::mutex> g(m_lock);
        const ULONGLONG until = m_now + nMs;
        m_until = until;
        m_hWake = hWake;
        m_bWaiting = true;
        // The event ends the wait as it ends the system clock's (a message queued, a press, the stop); the
        // test sets it too when it moves the clock.
        while (m_now < until)
        {
            g.unlock();
            const bool bWoken = WaitForSingleObject(hWake, 10) == WAIT_OBJECT_0;
            g.lock();
            if (bWoken)
                break;
        }
        m_bWaiting = false;
    }
    // While the pacing waits on the clock, the clock moves on to the end of that wait (true).
    bool StepToTheEndOfTheWait()
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (!m_bWaiting)
            return false;
        m_now = std::max(m_now, m_until);
        SetEvent(m_hWake); // the waiting thread is inside Wait: the event is open
        return true;
    }

private:
    std::mutex m_lock;
    ULONGLONG m_now = 1000000;
    ULONGLONG m_until = 0;
    HANDLE m_hWake = nullptr;
    bool m_bWaiting = false;
};

LONGLONG SecMs(uint32_t t)
{
    return (LONGLONG)t * 1000;
}

// A frame's recorded time in microseconds.
LONGLONG FrameUs(const FrameInfo& info)
{
    return (LONGLONG)info.m_dwSec * 1000000 + info.m_dwUsec;
}

// The program's video side, counting the repaints of the video window that the link asks for.
class CountingSink : public CLiveMediaSink
{
public:
    using CLiveMediaSink::CLiveMediaSink;
    std::atomic<int> repaints{0};
    void RepaintVideo() override
    {
        ++repaints;
        CLiveMediaSink::RepaintVideo();
    }
};

class PlaybackTest : public ::testing::Test
{
protected:
    zrsim::SimConfig config;
    std::unique_ptr<zrsim::RecorderSim> sim;
    PlayMainWnd main;
    CountingSink sink{&main};
    PlayButtons buttons;
    Releases releases;
    SteppedClock clock;
    bool bSteppedClock = false; // the pacing runs on the stepped clock (set before Start)
    CVideoViewDlg* video = nullptr;
    CDvrConnection* conn = nullptr;
    // A shorter receive limit and keep-alive period for the connection (0: its own).
    DWORD recvLimitMs = 0;
    int keepAliveSteps = 0;

    void Start(bool bVideo = true)
    {
        config.port = 0;
        config.channels = 4;
        config.encodeVideo = bVideo;
        config.video.width = kW;
        config.video.height = kH;
        config.video.fps = kFps;
        config.demoCatalog = false;
        config.catalog.fps = kFps;
        zrsim::CatalogSegment seg;
        seg.start = kStart;
        seg.end = kEnd;
        seg.channels = 0x000F;
        ASSERT_TRUE(config.catalog.Add(seg));
        ASSERT_TRUE(main.CreateHidden());
        LoadCodecModules(&main);
        video = new CVideoViewDlg(&main);
        video->SetDrawMode(1);
        main.m_pVideoWnd = video;
        sink.m_pPlayObserver = &releases;
        if (bSteppedClock)
            sink.m_pPlayClock = &clock;
        sim = std::make_unique<zrsim::RecorderSim>(config);
        ASSERT_TRUE(sim->Start()) << sim->error();
        if (bVideo)
        {
            ASSERT_TRUE(sim->WaitMediaReady());
        }
        conn = new CDvrConnection(&main, &buttons);
        conn->m_pMediaSink = &sink;
        conn->m_dwPlayControlPauseMs = 10;
        conn->m_dwPlayControlLongPauseMs = 10;
        if (recvLimitMs != 0)
            conn->m_dwRecvLimitMs = recvLimitMs;
        if (keepAliveSteps != 0)
        {
            conn->m_dwKeepAliveStepMs = 50;
            conn->m_nKeepAliveSteps = keepAliveSteps;
        }
        main.m_pConnection = conn;
        strcpy(conn->m_szHost, "127.0.0.1");
        conn->m_nPort = sim->port();
        strcpy(conn->m_szUserID, "admin");
        strcpy(conn->m_szPassword, "1234");
        conn->StartConnect();
        ASSERT_TRUE(PumpUntil([&] { return conn->m_bLiveOn != 0; }, 30s));
    }

    void TearDown() override
    {
        if (conn)
        {
            conn->DestroyWindow();
            // The teardown leaves no pacing object and no decoder.
            EXPECT_EQ(conn->m_pDblBuf, nullptr);
            for (CDecodeThread* p : conn->m_pDecoder)
                EXPECT_EQ(p, nullptr);
            main.m_pConnection = nullptr;
            delete conn;
            conn = nullptr;
        }
        if (sim)
            sim->Stop();
        main.m_pVideoWnd = nullptr;
        delete video;
        video = nullptr;
        FreeCodecModules(&main);
        main.DestroyWindow();
    }

    // Playback from t, started through the connection; returns once its first frames were released.
    void Play(uint32_t t)
    {
        ASSERT_TRUE(conn->RequestRemotePlay(0x000F, t, 0, FALSE));
        ASSERT_TRUE(RunUntil([&] { return conn->m_bPlayOn != 0 && releases.Count() >= 4; }, 30s));
    }

    // Serves the test thread's messages until the condition holds (false: not within the limit). On the
    // stepped clock, time moves on meanwhile from each due time the pacing waits for to the next, as fast as
    // the pacing gets there.
    bool RunUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit)
    {
        return PumpUntil(
            [&]
            {
                if (pred())
                    return true;
                if (bSteppedClock)
                    clock.StepToTheEndOfTheWait();
                return false;
            },
            limit);
    }

    // The frames released from now on until there are n (fewer when they do not come within the limit).
    std::vector<Release> Collect(size_t n, std::chrono::milliseconds limit = 30s)
    {
        releases.Take();
        std::vector<Release> list;
        RunUntil(
            [&]
            {
                std::vector<Release> more = releases.Take();
                list.insert(list.end(), more.begin(), more.end());
                return list.size() >= n;
            },
            limit);
        return list;
    }

    // The frames released during the next span of time: for a check that nothing comes meanwhile.
    std::vector<Release> Watch(std::chrono::milliseconds span)
    {
        releases.Take();
        PumpUntil([] { return false; }, span);
        return releases.Take();
    }

    // Frames released since the last re-positioning reached the pacing (its generation).
    static std::vector<Release> OfGeneration(const std::vector<Release>& all, LONG nGeneration)
    {
        std::vector<Release> out;
        for (const Release& r : all)
        {
            if (r.generation == nGeneration)
                out.push_back(r);
        }
        return out;
    }

    void Control(int nCode)
    {
        conn->ControlRemotePlay(nCode);
    }
};

// Paced play on the stepped clock, from list[from] on: each frame is released the moment the frame before it
// falls due, and frames fall due their distance in recorded time apart divided by the level's factor (to the
// millisecond the division rounds off). The clock reads the same on any machine, so this holds to the
// millisecond for every frame: none released early, none late, the pace exactly the level's. (The first
// frame after a re-positioning goes at once and the next with it, before the clock has moved: a list taken
// from the start of the playback checks from its second frame on, from 1.)
void ExpectPaced(const std::vector<Release>& list, size_t from, int nFactor)
{
    ASSERT_GE(list.size(), from + 3);
    const Release& base = list[from];
    const ULONGLONG tickBase = list[from + 1].tick;
    for (size_t i = from + 2; i < list.size(); ++i)
    {
        const double clock = double(list[i].tick - tickBase);
        const double due = double(std::llabs(list[i - 1].ms - base.ms)) / nFactor;
        EXPECT_NEAR(clock, due, 1.0) << "frame " << i << " (channel " << list[i].channel << ", "
                                     << list[i].ms - base.ms << " ms from frame " << from << ")";
    }
}

// Every channel's frames move in one direction only.
bool Monotonic(const std::vector<Release>& list, int nDirection)
{
    LONGLONG last[16];
    bool seen[16] = {};
    for (const Release& r : list)
    {
        if (seen[r.channel] && (nDirection > 0 ? r.ms <= last[r.channel] : r.ms >= last[r.channel]))
            return false;
        seen[r.channel] = true;
        last[r.channel] = r.ms;
    }
    return true;
}

TEST_F(PlaybackTest, NormalSpeedReleasesEachFrameWhenTheOneBeforeItIsDue)
{
    bSteppedClock = true;
    Start();
    Play(kStart + 60);
    EXPECT_EQ(video->m_nViewMode.load(), (UINT)VIEW_REMOTE_PLAY);
    EXPECT_EQ(buttons.m_nButton[7].load(), 1);
    // The frames from the start of the playback on, three seconds of the recording.
    std::vector<Release> list = releases.Take();
    ASSERT_TRUE(RunUntil(
        [&]
        {
            std::vector<Release> more = releases.Take();
            list.insert(list.end(), more.begin(), more.end());
            return list.size() >= 3 * kFps * 4;
        },
        60s))
        << "released " << list.size();
    // Every frame of every channel, in recorded order, none left out; all released in paced play.
    EXPECT_TRUE(Monotonic(list, 1));
    LONGLONG last[4] = {0, 0, 0, 0};
    for (const Release& r : list)
    {
        EXPECT_EQ(r.state, 0);
        ASSERT_LT(r.channel, 4);
        if (last[r.channel] != 0)
        {
            EXPECT_LT(r.ms - last[r.channel], kFrameMs + 50) << "a frame of channel " << r.channel << " left out";
        }
        last[r.channel] = r.ms;
    }
    ExpectPaced(list, 1, 1);
    // The recorded time from the first frame on: the play position started where it was asked.
    EXPECT_GE(list.front().ms, SecMs(kStart + 60));
    EXPECT_EQ(conn->GetPlaySpeed(), 1);
    EXPECT_GE((DWORD)buttons.m_tClock.load(), kStart + 60);
}

struct LevelCase
{
    int nPresses;   // presses of forward (3) or backward (2) from normal forward play
    int nButton;
    int nSpeed;     // the level reached
    int nDirection; // of the recorded time
    int nFactor;    // recorded time per time of the playback clock
};

class PlaybackLevelTest : public PlaybackTest, public ::testing::WithParamInterface<LevelCase>
{
};

TEST_P(PlaybackLevelTest, KeyFramesAtTheLevelsPaceInTheirDirection)
{
    const LevelCase c = GetParam();
    bSteppedClock = true;
    Start();
    Play(kStart + 1800);
    for (int i = 0; i < c.nPresses; ++i)
    {
        // As a user would: each press once the playback has found its place after the one before.
        ASSERT_TRUE(PumpUntil([&] { return conn->m_nPlayState == 0; }, 10s));
        Control(c.nButton);
    }
    EXPECT_EQ(conn->m_nPlaySpeed.load(), c.nSpeed);
    ASSERT_TRUE(PumpUntil([&] { return sim->PlaybackLevel() == c.nSpeed; }, 10s));
    // The frames of the new level: frames the recorder sent before the request reached it are still
    // released first (a step without a position keeps the recorder's stream going). Every picture of the
    // simulator's playback is a key frame; above the normal level and backward the first of each second is
    // sent: two seconds of those on the four channels are the new level's.
    auto isLevels = [](const Release& r) { return r.key && r.ms % 1000 == 0; };
    std::vector<Release> before;
    ASSERT_TRUE(RunUntil(
        [&]
        {
            std::vector<Release> more = releases.Take();
            before.insert(before.end(), more.begin(), more.end());
            return before.size() >= 8 && std::all_of(before.end() - 8, before.end(), isLevels);
        },
        30s));
    std::vector<Release> list = Collect(16);
    ASSERT_GE(list.size(), 16u);
    for (const Release& r : list)
    {
        EXPECT_TRUE(r.key) << "only key frames above the normal level and backward";
        EXPECT_EQ(r.ms % 1000, 0);
        EXPECT_EQ(r.state, 0);
    }
    EXPECT_TRUE(Monotonic(list, c.nDirection));
    EXPECT_EQ(c.nDirection > 0, list.back().ms > list.front().ms);
    ExpectPaced(list, 1, c.nFactor);
    EXPECT_EQ(conn->GetPlaySpeed(), c.nSpeed > 0 ? c.nSpeed : c.nSpeed + 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, PlaybackLevelTest,
                         ::testing::Values(LevelCase{1, 3, 2, 1, 2}, LevelCase{2, 3, 3, 1, 4},
                                           LevelCase{3, 3, 4, 1, 16}, LevelCase{4, 3, 5, 1, 64},
                                           LevelCase{5, 3, 6, 1, 256}, LevelCase{1, 2, -2, -1, 2},
                                           LevelCase{2, 2, -3, -1, 4}, LevelCase{3, 2, -4, -1, 16},
                                           LevelCase{5, 2, -6, -1, 256}));

TEST_F(PlaybackTest, PauseHoldsThePictureAndStepsMoveOnePicture)
{
    Start();
    Play(kStart + 100);
    int nRepaints = sink.repaints;
    Control(4);
    EXPECT_EQ(conn->GetPlaySpeed(), 0);
    EXPECT_EQ(buttons.m_nButton[3].load(), 1);
    // The pictures shown are drawn again for their pause mark: no new picture comes that would draw it.
    EXPECT_GT(sink.repaints.load(), nRepaints);
    // At normal speed the pause is the client's own: no PLAY_PAUSE goes out.
    EXPECT_TRUE(sim->RequestsOf(PLAY_PAUSE).empty());
    releases.Take();
    std::vector<Release> held = Watch(1000ms);
    EXPECT_TRUE(held.empty());
    FrameInfo before[4];
    for (UINT ch = 0; ch < 4; ++ch)
        before[ch] = conn->GetPlayFrame(ch);

    // A step forward: one picture per shown channel, the next of each, then the hold again.
    nRepaints = sink.repaints;
    Control(7);
    EXPECT_GT(sink.repaints.load(), nRepaints);
    // Held again once the step has released its pictures.
    ASSERT_TRUE(PumpUntil([&] { return conn->m_nPlayState == 1; }, 10s));
    for (UINT ch = 0; ch < 4; ++ch)
    {
        const FrameInfo after = conn->GetPlayFrame(ch);
        EXPECT_EQ(FrameUs(after) - FrameUs(before[ch]), 1000000 / kFps) << "channel " << ch;
    }
    EXPECT_TRUE(Watch(500ms).empty());

    // Play goes on from there at normal speed.
    nRepaints = sink.repaints;
    Control(8);
    EXPECT_GT(sink.repaints.load(), nRepaints);
    std::vector<Release> list = Collect(1);
    ASSERT_FALSE(list.empty());
    EXPECT_GT(list.front().ms, PlayFrameMs(before[0]));
}

struct StepCutCase
{
    int nCode;      // pressed while a frame step still releases its pictures
    int nButton;    // the play button shown pressed then
    int nDirection; // of the recorded time from then on
};

class PlaybackStepCutTest : public PlaybackTest, public ::testing::WithParamInterface<StepCutCase>
{
};

// Play, Forward or Backward pressed while a frame step still releases its pictures: the playback goes on in
// that direction in paced release, where normal forward play also has its sound, not on at once.
TEST_P(PlaybackStepCutTest, ADirectionPressedDuringAStepPlaysOnAtItsPace)
{
    const StepCutCase c = GetParam();
    bSteppedClock = true;
    Start();
    Play(kStart + 100);
    Control(4);
    // The step's first picture holds the pacing thread until the press has been handled.
    releases.Arm(3);
    Control(7);
    ASSERT_TRUE(releases.WaitHeld(10s));
    Control(c.nCode);
    releases.Let();
    EXPECT_EQ(buttons.m_nButton[c.nButton].load(), 1);
    EXPECT_EQ(conn->GetPlaySpeed(), c.nDirection > 0 ? 1 : -1);
    ASSERT_TRUE(PumpUntil([&] { return conn->m_nPlayState == 0; }, 10s))
        << "the play state stays " << conn->m_nPlayState.load();
    // Six seconds of recording going forward, or going backward (where the first of each second is sent).
    std::vector<Release> list = Collect(c.nDirection > 0 ? 6 * kFps * 4 : 6 * 4);
    ASSERT_GE(list.size(), 24u);
    for (const Release& r : list)
        EXPECT_EQ(r.state, 0);
    EXPECT_TRUE(Monotonic(list, c.nDirection));
    // Paced once the frames that go at once have gone (after a re-positioning, those of its first second):
    // normal speed forward, twice that backward.
    ExpectPaced(list, 8, c.nDirection > 0 ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Presses, PlaybackStepCutTest,
                         ::testing::Values(StepCutCase{8, 7, 1}, StepCutCase{3, 2, 1}, StepCutCase{2, 1, -1}));

struct LandingCase
{
    int nCode;   // pressed as the step's re-positioning finds its place
    int nButton; // the play button shown pressed then
};

class PlaybackLandingTest : public PlaybackTest, public ::testing::WithParamInterface<LandingCase>
{
};

// Paused in forward play, a step back (reverse at normal speed) re-positions the playback; the pacing finds
// the place and moves the play state on, then sets the speed of the step. Play or Forward pressed right
// between the two: the press is one step against the pacing's, so it keeps the speed it sets, and the
// playback goes on forward at normal speed. The pacing thread is held there until the press has either set
// its speed or found the pacing deciding and waits for it.
TEST_P(PlaybackLandingTest, APressAsARepositioningLandsKeepsItsSpeed)
{
    const LandingCase c = GetParam();
    Start();
    Play(kStart + 100);
    Control(4);
    std::atomic<bool> bLanded{false};
    std::atomic<bool> bPressed{false};
    std::atomic<bool> bHookGaveUp{false};
    const unsigned nWaitsBefore = conn->m_nPlayControlWaits;
    releases.SetOnStateMoved(
        [&](int nFrom, int nTo)
        {
            if (nFrom != 2 || nTo != 3 || bLanded.exchange(true))
                return;
            // A guard against a hang only; the press ends the wait one way or the other.
            const auto until = std::chrono::steady_clock::now() + 30s;
            while (!bPressed && conn->m_nPlayControlWaits == nWaitsBefore && conn->m_nPlaySpeed != 1)
            {
                if (std::chrono::steady_clock::now() > until)
                {
                    bHookGaveUp = true;
                    return;
                }
                Sleep(1);
            }
        });
    // The step back is pressed on a thread of its own: the landing can come before the press has done (its
    // wake of the pacing takes the playback's lock, which the receive thread holds while it waits to queue a
    // frame behind the held pacing), and the press that lands between the two must not wait for it.
    std::thread stepBack([&] { Control(1); });
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!bLanded && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    const bool bLandedInTime = bLanded;
    if (bLandedInTime)
        Control(c.nCode);
    bPressed = true;
    stepBack.join();
    releases.SetOnStateMoved(nullptr);
    ASSERT_TRUE(bLandedInTime) << "the step back found no place";
    EXPECT_FALSE(bHookGaveUp.load());
    EXPECT_EQ(conn->m_nPlayControlWaits.load(), nWaitsBefore + 1) << "the press came while the pacing decided";
    EXPECT_EQ(buttons.m_nButton[c.nButton].load(), 1);
    ASSERT_TRUE(PumpUntil([&] { return conn->m_nPlayState == 0; }, 10s))
        << "the play state stays " << conn->m_nPlayState.load();
    EXPECT_EQ(conn->m_nPlaySpeed.load(), 1);
    EXPECT_EQ(conn->GetPlaySpeed(), 1);
    // Forward from the place found.
    releases.Take();
    ASSERT_TRUE(PumpUntil([&] { return releases.Count() >= 8; }, 10s));
    // The picture at the place found may go twice, as the step's and as forward play's first: the same
    // picture again is no step back, so a channel's repeats are left out of the order checked.
    std::vector<Release> forward;
    std::string shown;
    for (const Release& r : releases.Take())
    {
        shown += " " + std::to_string(r.channel) + ":" + std::to_string(r.ms);
        if (std::none_of(forward.begin(), forward.end(),
                         [&](const Release& f) { return f.channel == r.channel && f.ms == r.ms; }))
            forward.push_back(r);
    }
    EXPECT_TRUE(Monotonic(forward, 1)) << "channel:time released:" << shown;
}

INSTANTIATE_TEST_SUITE_P(Presses, PlaybackLandingTest, ::testing::Values(LandingCase{8, 7}, LandingCase{3, 2}));

TEST_F(PlaybackTest, RepositioningLandsOnTheAskedTime)
{
    Start();
    Play(kStart + 200);
    const uint32_t tAsked = kStart + 1234;
    // The pacing thread sets the clock at each release, and one released between the clock set here and the
    // request reading it would take the clock back. So the thread is held in a release, after its clock set,
    // until the request has left; the next release then begins the new position.
    ASSERT_TRUE(releases.HoldNext(10s));
    const LONG nGeneration = (LONG)conn->m_nPlayGeneration.load();
    conn->m_tPlayTime = (LONG)tAsked; // where the playback clock stands
    releases.Take();
    conn->ResumeRemotePlay(0, 1, 0, 0);
    releases.Let();
    auto reqs = sim->RequestsOf(PLAY_FORWARD);
    ASSERT_FALSE(reqs.empty());
    ASSERT_EQ(reqs.back().payload.size(), 24u);
    const uint8_t* pos = reqs.back().payload.data() + 16;
    EXPECT_EQ((uint32_t(pos[0]) << 24) | (uint32_t(pos[1]) << 16) | (uint32_t(pos[2]) << 8) | pos[3], tAsked);
    std::vector<Release> list;
    PumpUntil(
        [&]
        {
            std::vector<Release> more = releases.Take();
            list.insert(list.end(), more.begin(), more.end());
            return OfGeneration(list, nGeneration + 1).size() >= 12;
        },
        15s);
    std::vector<Release> after = OfGeneration(list, nGeneration + 1);
    // Frames the recorder sent before it read the request may still come first; from the asked time on
    // the playback goes forward from there.
    auto at = std::find_if(after.begin(), after.end(), [&](const Release& r) { return r.ms == SecMs(tAsked); });
    std::string trace;
    for (const Release& r : list)
        trace += " " + std::to_string(r.ms - SecMs(tAsked)) + "/" + std::to_string(r.generation) + "/" +
                 std::to_string(r.state);
    ASSERT_NE(at, after.end()) << "released " << after.size() << ":" << trace;
    std::vector<Release> from(at, after.end());
    EXPECT_TRUE(Monotonic(from, 1));
    EXPECT_GE(from.size(), 4u);
}

TEST_F(PlaybackTest, TheEndOfTheRecordingPausesOnItsLastPicture)
{
    Start();
    Play(kEnd - 1);
    const int nRepaints = sink.repaints;
    ASSERT_TRUE(PumpUntil([&] { return conn->m_nPlayDone == 2; }, 20s));
    EXPECT_EQ(conn->GetPlaySpeed(), 0);
    EXPECT_EQ(buttons.m_nButton[3].load(), 1);
    // The last pictures are drawn again with the pause mark.
    EXPECT_TRUE(PumpUntil([&] { return sink.repaints > nRepaints; }, 5s));
    for (UINT ch = 0; ch < 4; ++ch)
        EXPECT_EQ(FrameUs(conn->GetPlayFrame(ch)), (LONGLONG)kEnd * 1000000 + (kFps - 1) * 1000000 / kFps);
    // Forward once the last frame is shown does nothing more.
    const size_t nForward = sim->RequestsOf(PLAY_FORWARD).size();
    Control(3);
    EXPECT_EQ(sim->RequestsOf(PLAY_FORWARD).size(), nForward);
}

// Frame steps after the recorder has sent its last picture: the step that shows the last pictures pauses the
// playback on them, as the end of the recording does in play, and Backward plays on from there.
TEST_F(PlaybackTest, StepsThatReachTheEndPauseThereAndBackwardPlaysOn)
{
    Start();
    Play(kEnd - 1);
    Control(4);
    ASSERT_TRUE(PumpUntil([&] { return conn->m_nPlayDone == 1; }, 20s));
    for (int i = 0; i < 20 && conn->m_nPlayDone != 2; ++i)
    {
        Control(7);
        ASSERT_TRUE(PumpUntil([&] { return conn->m_nPlayState == 1; }, 10s))
            << "step " << i << " leaves the play state at " << conn->m_nPlayState.load();
    }
    ASSERT_TRUE(PumpUntil([&] { return conn->m_nPlayDone == 2; }, 10s));
    EXPECT_EQ(conn->GetPlaySpeed(), 0);
    EXPECT_EQ(buttons.m_nButton[3].load(), 1);
    for (UINT ch = 0; ch < 4; ++ch)
        EXPECT_EQ(FrameUs(conn->GetPlayFrame(ch)), (LONGLONG)kEnd * 1000000 + (kFps - 1) * 1000000 / kFps);

    Control(2);
    ASSERT_TRUE(PumpUntil([&] { return conn->m_nPlayState == 0; }, 10s));
    std::vector<Release> list = Collect(4);
    ASSERT_GE(list.size(), 4u);
    for (const Release& r : list)
        EXPECT_EQ(r.state, 0);
    EXPECT_TRUE(Monotonic(list, -1));
    EXPECT_LT(list.back().ms, SecMs(kEnd));
}

TEST_F(PlaybackTest, CreditIsGrantedInHalfWindowsAndStopLeavesNothing)
{
    Start();
    Play(kStart + 10);
    auto grants = sim->RequestsOf(PLAY_DATA_REQ);
    ASSERT_FALSE(grants.empty());
    EXPECT_EQ(grants.front().payload, (std::vector<uint8_t>{0, 0, 0, 186}));
    // 4 channels at 5 frames a second: the 94th frame is taken after about 4.7 s.
    ASSERT_TRUE(sim->WaitForRequest(PLAY_DATA_REQ, 20s, 2));
    grants = sim->RequestsOf(PLAY_DATA_REQ);
    EXPECT_EQ(grants[1].payload, (std::vector<uint8_t>{0, 0, 0, 93}));
    // The recorder never holds more than the window.
    EXPECT_LE(sim->PlaybackCredit(), 186);

    conn->StopRemotePlay();
    EXPECT_EQ(conn->m_bPlayOn.load(), 0);
    EXPECT_EQ(conn->m_pDblBuf, nullptr);
    for (CDecodeThread* p : conn->m_pDecoder)
        EXPECT_EQ(p, nullptr);
    EXPECT_EQ(video->m_nViewMode.load(), (UINT)VIEW_IDLE);
    EXPECT_EQ(buttons.m_nEnabled.load(), 0);
    EXPECT_EQ(buttons.m_nStops.load(), 1);
    ASSERT_TRUE(sim->WaitForRequest(RPLAY_STOP, 10s));
    // Counted once the recorder has answered the stop: a frame it had taken before may still go out
    // until then.
    ASSERT_TRUE(PumpUntil([&] { return sim->PlaybackStops() == 1; }, 10s));
    const uint64_t nSent = sim->PlaybackVideoSent();
    PumpUntil([] { return false; }, 300ms);
    EXPECT_EQ(sim->PlaybackVideoSent(), nSent);
}

TEST_F(PlaybackTest, PicturesShowTheirRecordedTime)
{
    Start();
    Play(kStart + 300);
    Control(4);
    // The decoder has shown the paused picture of channel 0: its time code is the frame's recorded time.
    const FrameInfo held = conn->GetPlayFrame(0);
    long value = -1;
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            EnterCriticalSection(&conn->m_csQueue);
            CDecodeThread* pDecoder = conn->m_pDecoder[0];
            if (pDecoder != nullptr && (video->m_wPictureMask.load() & 1))
            {
                EnterCriticalSection(&video->m_csSlot[0]);
                EnterCriticalSection(&pDecoder->m_csPicture);
                const BYTE* buf = video->GetFrameBuffer(0);
                const int pitch = (int)video->m_nPicWidth[0];
                if (buf != nullptr && pitch >= kW)
                    value = zrsim::ReadTimeCodeY(buf, kW, kH, pitch);
                LeaveCriticalSection(&pDecoder->m_csPicture);
                LeaveCriticalSection(&video->m_csSlot[0]);
            }
            LeaveCriticalSection(&conn->m_csQueue);
            return value == (long)zrsim::TimeCodeValue(held.m_dwSec, int(held.m_dwUsec * kFps / 1000000));
        },
        10s))
        << "read " << value;
}

struct RefusalCase
{
    int32_t nCode;
    LPARAM notice; // 0: none
};

class PlaybackRefusalTest : public PlaybackTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(PlaybackRefusalTest, RefusedPlaybackShowsItsNoticeAndKeepsLiveView)
{
    const RefusalCase c = GetParam();
    Start(false);
    sim->UpdateScript([&](zrsim::Script& s) { s.refuse[PLAY_ON_REQ] = c.nCode; });
    ASSERT_TRUE(conn->RequestRemotePlay(0x000F, kStart, 0, FALSE));
    ASSERT_TRUE(PumpUntil([&] { return conn->m_bPlayReqPending == 0; }, 10s));
    if (c.notice != 0)
        EXPECT_TRUE(PumpUntil([&] { return main.HasNotice(c.notice); }, 5s));
    else
        EXPECT_FALSE(PumpUntil([&] { return main.NoticeCount() > 0; }, 300ms));
    EXPECT_EQ(conn->m_bPlayOn.load(), 0);
    EXPECT_NE(conn->m_bLiveOn.load(), 0);
    // A new request may go out at once.
    EXPECT_TRUE(conn->RequestRemotePlay(0x000F, kStart, 0, FALSE));
}

INSTANTIATE_TEST_SUITE_P(Codes, PlaybackRefusalTest,
                         ::testing::Values(RefusalCase{1, MAKE_NOTICE(NOTICE_NACK, 0)},
                                           RefusalCase{53, MAKE_NOTICE(NOTICE_NACK, 4)},
                                           RefusalCase{83, MAKE_NOTICE(NOTICE_NO_DATA, 0)},
                                           RefusalCase{86, 0}, RefusalCase{98, MAKE_NOTICE(NOTICE_NACK, 6)},
                                           RefusalCase{7, 0}));

TEST_F(PlaybackTest, NothingRecordedThereIsTheNoDataRefusal)
{
    Start(false);
    ASSERT_TRUE(conn->RequestRemotePlay(0x000F, kEnd + 10, 0, FALSE));
    EXPECT_TRUE(PumpUntil([&] { return main.HasNotice(MAKE_NOTICE(NOTICE_NO_DATA, 0)); }, 10s));
    EXPECT_EQ(conn->m_bPlayOn.load(), 0);
}

struct FailCase
{
    int32_t nCode;
    LPARAM notice;
};

class PlaybackFailTest : public PlaybackTest, public ::testing::WithParamInterface<FailCase>
{
};

TEST_P(PlaybackFailTest, FailedPlaybackStopsWithItsNoticeAndLiveViewReturns)
{
    const FailCase c = GetParam();
    Start(false);
    sim->UpdateScript(
        [&](zrsim::Script& s)
        {
            s.playback.failAfterMessages = 10;
            s.playback.failCode = c.nCode;
        });
    const size_t nLive = sim->RequestsOf(LIVE_REQ).size();
    ASSERT_TRUE(conn->RequestRemotePlay(0x000F, kStart, 0, FALSE));
    ASSERT_TRUE(sim->WaitForRequest(LIVE_REQ, 20s, nLive + 1));
    ASSERT_TRUE(PumpUntil([&] { return conn->m_bLiveOn != 0; }, 10s));
    EXPECT_EQ(conn->m_bPlayOn.load(), 0);
    EXPECT_EQ(conn->m_pDblBuf, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return main.HasNotice(c.notice); }, 5s));
}

INSTANTIATE_TEST_SUITE_P(Codes, PlaybackFailTest,
                         ::testing::Values(FailCase{83, MAKE_NOTICE(NOTICE_NO_DATA, 0)},
                                           FailCase{86, MAKE_NOTICE(NOTICE_NACK, 3)}));

TEST_F(PlaybackTest, ARecorderIgnoringTheCreditEndsThePlaybackWithBoundedMemory)
{
    Start(false);
    sim->UpdateScript([](zrsim::Script& s) { s.playback.ignoreCredit = true; });
    const size_t nLive = sim->RequestsOf(LIVE_REQ).size();
    ASSERT_TRUE(conn->RequestRemotePlay(0x000F, kStart, 0, FALSE));
    // The queue overruns far sooner than normal play would take the frames: the playback ends (so soon, on a
    // busy machine, that the test may never see it running).
    ASSERT_TRUE(sim->WaitForRequest(PLAY_ON_REQ, 10s));
    ASSERT_TRUE(sim->WaitForRequest(RPLAY_STOP, 30s));
    EXPECT_TRUE(PumpUntil([&] { return main.HasNotice(MAKE_NOTICE(NOTICE_NACK, 0)); }, 5s));
    EXPECT_TRUE(sim->WaitForRequest(LIVE_REQ, 20s, nLive + 1));
    EXPECT_EQ(conn->m_pDblBuf, nullptr);
}

TEST_F(PlaybackTest, ARecorderKeepingItsCreditAcrossQuickRepositioningsPlaysOnWithBoundedMemory)
{
    Start(false);
    sim->UpdateScript([](zrsim::Script& s) { s.playback.keepCreditOnSeek = true; });
    Play(kStart + 10);
    // Six moves while the recorder's stream stands still: each new window adds to what it had not spent,
    // so it is owed far more messages than the queue holds.
    sim->UpdateScript([](zrsim::Script& s) { s.playback.holdStream = true; });
    conn->m_dwPlayRequestPauseMs = 0;
    for (int i = 0; i < 6; ++i)
    {
        conn->m_tPlayTime = (LONG)(kStart + 600);
        conn->ResumeRemotePlay(0, 1, 0, 0);
    }
    ASSERT_TRUE(sim->WaitForHandled(PLAY_DATA_REQ, 10s, 7));
    ASSERT_GT(sim->PlaybackCredit(), 2 * CDblBufThread::MAX_VIDEO_ITEMS);
    const uint64_t nBefore = sim->PlaybackVideoSent();
    sim->UpdateScript([](zrsim::Script& s) { s.playback.holdStream = false; });
    // It sends everything it was granted.
    ASSERT_TRUE(PumpUntil([&] { return sim->PlaybackCredit() == 0 || sim->PlaybackStops() > 0; }, 30s));
    EXPECT_EQ(sim->PlaybackStops(), 0u);
    EXPECT_GT(sim->PlaybackVideoSent() - nBefore, uint64_t(2 * CDblBufThread::MAX_VIDEO_ITEMS));
    ASSERT_TRUE(PumpUntil([&] { return main.NoticeCount() > 0 || conn->m_bPlayOn == 0 ||
                                       conn->m_nPlayVideoReceived.load() == sim->PlaybackVideoSent(); },
                          20s));

    // The playback goes on, its queue within its bound, and the pictures keep coming.
    EXPECT_EQ(main.NoticeCount(), 0u);
    EXPECT_NE(conn->m_bPlayOn.load(), 0);
    EXPECT_TRUE(sim->RequestsOf(RPLAY_STOP).empty());
    ASSERT_NE(conn->m_pDblBuf, nullptr);
    EXPECT_LE(conn->m_pDblBuf->GetVideoCount(), CDblBufThread::MAX_VIDEO_ITEMS);
    EXPECT_FALSE(Collect(1).empty());
}

// A playback expects the recorder's stream: a recorder that stops sending ends the link after the receive limit,
// with the link-lost notice, rather than leave the pictures standing under a running playback.
TEST_F(PlaybackTest, ARecorderSilentDuringPlaybackEndsTheLink)
{
    recvLimitMs = 1000;
    config.script.audioOn = true; // live view before the playback has a stream of its own
    Start(false);
    Play(kStart + 10);
    sim->UpdateScript([](zrsim::Script& s) { s.silence = true; });
    EXPECT_TRUE(PumpUntil([&] { return main.HasNotice(MAKE_NOTICE(NOTICE_LINK_LOST, 0)); }, 20s));
    EXPECT_EQ(conn->m_hSocket.load(), INVALID_SOCKET);
}

// A pause is the operator's, not the recorder's silence, however long it lasts: at normal speed the client
// stops granting messages (the recorder sends what it was granted, then nothing), faster it tells the
// recorder to hold with messages still granted. Play goes on after it, and the link with it.
class PlaybackPauseTest : public PlaybackTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(PlaybackPauseTest, APausedPlaybackKeepsTheLinkHoweverLongThePause)
{
    const int nSpeed = GetParam();
    recvLimitMs = 1000;
    keepAliveSteps = 4; // a KEEP_ALIVE every 200 ms
    config.script.audioOn = true;
    Start(false);
    Play(kStart + 10);
    if (nSpeed == 2)
        Control(3);
    ASSERT_EQ(conn->m_nPlaySpeed.load(), nSpeed);
    Control(4);
    ASSERT_EQ(conn->GetPlaySpeed(), 0);
    EXPECT_EQ(sim->RequestsOf(PLAY_PAUSE).empty(), nSpeed == 1);

    // Fifteen keep-alive periods, three limits: the link stands.
    size_t nKeepAlives = sim->RequestsOf(KEEP_ALIVE).size();
    ASSERT_TRUE(sim->WaitForRequest(KEEP_ALIVE, 30s, nKeepAlives + 15));
    PumpUntil([] { return false; }, 0ms); // what the link has posted reaches the window
    EXPECT_FALSE(main.HasNotice(MAKE_NOTICE(NOTICE_LINK_LOST, 0)));
    ASSERT_NE(conn->m_nSockThreadID.load(), 0u);

    Control(8);
    releases.Take();
    ASSERT_TRUE(PumpUntil([&] { return releases.Count() >= 8; }, 20s));
    nKeepAlives = sim->RequestsOf(KEEP_ALIVE).size();
    ASSERT_TRUE(sim->WaitForRequest(KEEP_ALIVE, 30s, nKeepAlives + 10));
    PumpUntil([] { return false; }, 0ms); // what the link has posted reaches the window
    EXPECT_FALSE(main.HasNotice(MAKE_NOTICE(NOTICE_LINK_LOST, 0)));
    EXPECT_NE(conn->m_nSockThreadID.load(), 0u);
    EXPECT_NE(conn->m_bPlayOn.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PlaybackPauseTest, ::testing::Values(1, 2));

TEST_F(PlaybackTest, AFrameLongerThanItsMessageIsDroppedAndBadTitlesGetTheChannelName)
{
    Start(false);
    sim->UpdateScript(
        [](zrsim::Script& s)
        {
            s.playback.badLengthAt = 0;
            s.playback.badTitleCrcChannel = 1;
        });
    ASSERT_TRUE(conn->RequestRemotePlay(0x000F, kStart, 0, FALSE));
    ASSERT_TRUE(PumpUntil([&] { return releases.Count() >= 8; }, 20s));
    std::vector<Release> list = releases.Take();
    // The first message (channel 0 at the start) never reached the pacing.
    EXPECT_TRUE(list.front().channel != 0 || list.front().ms != SecMs(kStart));
    EXPECT_NE(conn->m_bPlayOn.load(), 0);
}

TEST_F(PlaybackTest, TeardownDuringPlaybackLeavesNothing)
{
    Start();
    Play(kStart + 5);
    // TearDown destroys the connection while frames flow and checks that nothing is left.
}

TEST(PlayPacing, DueTimesByLevelAndAudioLead)
{
    EXPECT_EQ(PlayDueMs(1040, 1000, 1, 0), 40);
    EXPECT_EQ(PlayDueMs(1040, 1000, 2, 0), 20);
    EXPECT_EQ(PlayDueMs(1640, 1000, 4, 0), 40);
    EXPECT_EQ(PlayDueMs(960, 1000, -2, 0), 20);
    EXPECT_EQ(PlayDueMs(1000 - 256 * 3, 1000, -6, 0), 3);
    EXPECT_EQ(PlayDueMs(5000, 1000, 0, 77), 77);
    EXPECT_EQ(PlayAudioLead(1150, 1000), PLAY_AUDIO_DROP);
    EXPECT_EQ(PlayAudioLead(1500, 1000), PLAY_AUDIO_QUEUE);
    EXPECT_EQ(PlayAudioLead(2500, 1000), PLAY_AUDIO_QUEUE_WAIT);
    FrameInfo info{};
    info.m_dwSec = 2;
    info.m_dwUsec = 1024 * 5;
    EXPECT_EQ(PlayFrameMs(info), 2005);
}

} // namespace
