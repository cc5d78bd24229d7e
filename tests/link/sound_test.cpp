// Sound and talk on the link against the recorder simulator, with a media sink that records what the link
// hands it: the audio thread started with live view and stopped (drained) with it, every live audio message
// handed over under the producer lock, the recorder's sound switched on and off, the listen answers and
// their notices, and the end of talk by the button and by the teardown.
#include "test_support.h"
#include "AppMessages.h"
#include "DvrConnection.h"

#include "recorder_sim.h"

#include "afxwnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{
using zrtest::PumpUntil;

// Stands for an audio thread or a microphone sender: the link only keeps the pointer.
alignas(8) BYTE g_fakeWorker[8];
CAudioThread* FakeAudio()
{
    return reinterpret_cast<CAudioThread*>(g_fakeWorker);
}
CAudioMikeThread* FakeMike()
{
    return reinterpret_cast<CAudioMikeThread*>(g_fakeWorker);
}

// The main window: what the link posts to it, in order.
class SoundMainWnd : public CWnd
{
public:
    std::vector<std::string> posted;

    bool CreateHidden()
    {
        return CreateEx(0, nullptr, "sound test", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr) != FALSE;
    }
    size_t Count(const std::string& what) const
    {
        size_t n = 0;
        for (const std::string& p : posted)
            n += p == what;
        return n;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LISTEN_STARTED)
            posted.push_back("started");
        else if (message == WM_LISTEN_FAILED)
            posted.push_back("failed");
        else if (message == WM_SHOW_NOTICE)
            posted.push_back("notice " + std::to_string(HIWORD(lParam)) + "," +
                             std::to_string(LOWORD(lParam)));
        else
            return CWnd::WindowProc(message, wParam, lParam);
        return 0;
    }
};

class SoundOwner : public CLinkOwner
{
public:
    std::atomic<bool> soundOutput{true};
    std::atomic<int> mikeButton{-1};
    std::atomic<int> audioButton{-1};
    std::atomic<int> mikeDecided{0};
    BOOL HasWaveOut() override { return soundOutput ? TRUE : FALSE; }
    void SetMikeButton(int n) override { mikeButton = n; }
    void SetAudioButton(int n) override { audioButton = n; }
    void ShowMikeButton(bool) override { ++mikeDecided; }
};

// The media side as the link sees it: each call recorded.
class RecordingSink : public CLinkMediaSink
{
public:
    std::mutex lock;
    std::vector<std::string> calls;
    std::atomic<int> audioMessages{0};
    std::atomic<bool> lockHeldOk{true};
    CRITICAL_SECTION* pcsExpected = nullptr;
    std::vector<BYTE> lastAudio;

    void Add(const std::string& s)
    {
        std::lock_guard<std::mutex> g(lock);
        calls.push_back(s);
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> g(lock);
        return calls;
    }

    void StartAudioThread(CRITICAL_SECTION* pcs, CAudioThread** ppAudio, bool bLive) override
    {
        Add(bLive ? "start live" : "start playback");
        EnterCriticalSection(pcs);
        *ppAudio = FakeAudio();
        LeaveCriticalSection(pcs);
    }
    void StopAudioThread(CRITICAL_SECTION* pcs, CAudioThread** ppAudio, BOOL bDrain) override
    {
        EnterCriticalSection(pcs);
        const bool bThere = *ppAudio != nullptr;
        *ppAudio = nullptr;
        LeaveCriticalSection(pcs);
        if (bThere)
            Add(bDrain ? "stop drained" : "stop");
    }
    void MuteAudioThread(CAudioThread*, BOOL bMute) override { Add(bMute ? "mute" : "unmute"); }
    void OnLiveAudio(CRITICAL_SECTION* pcs, CAudioThread** ppAudio, const BYTE* pMessage,
                     DWORD nLength) override
    {
        if (pcs != pcsExpected || ppAudio == nullptr)
            lockHeldOk = false;
        {
            std::lock_guard<std::mutex> g(lock);
            lastAudio.assign(pMessage, pMessage + nLength);
        }
        ++audioMessages;
    }
    void StopMike(CAudioMikeThread** ppMike) override
    {
        if (*ppMike != nullptr)
            Add("mike stopped");
        *ppMike = nullptr;
    }
    void StopDecoder(CRITICAL_SECTION*, CDecodeThread** ppDecoder, BOOL) override { *ppDecoder = nullptr; }
};

class SoundLinkTest : public ::testing::Test
{
protected:
    zrsim::SimConfig config;
    std::unique_ptr<zrsim::RecorderSim> sim;
    SoundMainWnd wnd;
    SoundOwner owner;
    RecordingSink sink;
    CDvrConnection* conn = nullptr;

    void SetUp() override
    {
        config.port = 0;
        config.channels = 4;
        config.encodeVideo = false;
        config.user = "admin";
        config.password = "1234";
        ASSERT_TRUE(wnd.CreateHidden());
    }

    void TearDown() override
    {
        Disconnect();
        if (sim)
            sim->Stop();
        wnd.DestroyWindow();
    }

    void Connect()
    {
        sim = std::make_unique<zrsim::RecorderSim>(config);
        ASSERT_TRUE(sim->Start()) << sim->error();
        conn = new CDvrConnection(&wnd, &owner);
        conn->m_pMediaSink = &sink;
        sink.pcsExpected = &conn->m_csQueue;
        strcpy(conn->m_szHost, "127.0.0.1");
        conn->m_nPort = sim->port();
        strcpy(conn->m_szUserID, "Admin");
        strcpy(conn->m_szPassword, "1234");
        conn->StartConnect();
        ASSERT_TRUE(PumpUntil([&] { return owner.mikeDecided > 0; }));
        ASSERT_TRUE(PumpUntil([&] { return conn->m_bLiveOn != 0; }));
    }

    // The audio thread pointer, read under the link's producer lock as its writers hold it.
    CAudioThread* AudioThreadNow()
    {
        EnterCriticalSection(&conn->m_csQueue);
        CAudioThread* p = conn->m_pAudioThread;
        LeaveCriticalSection(&conn->m_csQueue);
        return p;
    }

    void Disconnect()
    {
        if (conn)
        {
            conn->DestroyWindow();
            delete conn;
            conn = nullptr;
        }
    }
};

} // namespace

TEST_F(SoundLinkTest, LiveViewStartsTheAudioThreadHandsOverEverySoundMessageAndStopsItDrained)
{
    config.script.audioOn = true;
    config.script.audioMask = 0b0110;
    Connect();
    EXPECT_EQ(sink.Calls().front(), "start live");
    EXPECT_EQ(AudioThreadNow(), FakeAudio());
    ASSERT_TRUE(PumpUntil([&] { return sink.audioMessages >= 5; }));
    EXPECT_TRUE(sink.lockHeldOk);
    EXPECT_EQ(conn->m_dwAudioChannels.load(), 0b0110u);
    EXPECT_EQ(owner.audioButton, 1); // the recorder's packets carry the audio flag
    {
        std::lock_guard<std::mutex> g(sink.lock);
        ASSERT_EQ(sink.lastAudio.size(), STREAM_HEADER_SIZE + 2 * AUDIO_BLOCK_SIZE);
        EXPECT_TRUE(IsAudioMessage(sink.lastAudio.data(), sink.lastAudio.size()));
    }

    conn->StopLive();
    EXPECT_EQ(sink.Calls().back(), "stop drained");
    EXPECT_EQ(AudioThreadNow(), nullptr);
    // Live view off: what still comes is dropped before the sink.
    const int nSeen = sink.audioMessages;
    ASSERT_TRUE(sim->WaitForRequest(LIVE_STOP, 5s));
    PumpUntil([] { return false; }, 200ms);
    EXPECT_LE(sink.audioMessages - nSeen, 1);
}

TEST_F(SoundLinkTest, ARefusedLiveRequestAndTheTeardownLeaveNoAudioThread)
{
    Connect();
    // A refused live request stops the audio thread its start made.
    conn->StopLive();
    sim->UpdateScript([](zrsim::Script& s) { s.refuse[LIVE_REQ] = 1; });
    const size_t nBefore = sink.Calls().size();
    conn->StartLive();
    // The refusal may come back before this thread looks: the start is read from the sink's calls.
    ASSERT_TRUE(PumpUntil([&] { return AudioThreadNow() == nullptr && sink.Calls().size() > nBefore + 1; }))
        << ::testing::PrintToString(sink.Calls());
    const auto calls = sink.Calls();
    EXPECT_EQ(calls[nBefore], "start live");
    EXPECT_EQ(calls.back(), "stop");

    // A live request the recorder never answers.
    sim->UpdateScript(
        [](zrsim::Script& s)
        {
            s.refuse.clear();
            s.liveRequestsUnanswered = 1;
        });
    conn->StartLive();
    ASSERT_EQ(AudioThreadNow(), FakeAudio());
    Disconnect();
    EXPECT_EQ(sink.Calls().back(), "stop");
}

TEST_F(SoundLinkTest, TheRecordersSoundGoesOnAndOffOnlyWithASoundOutput)
{
    Connect();
    owner.soundOutput = false;
    conn->SendAudioOnReq();
    owner.soundOutput = true;
    conn->SendAudioOnReq();
    conn->SendAudioOffReq();
    ASSERT_TRUE(sim->WaitForRequest(AUDIO_ONOFF_REQ, 5s, 2));
    const auto requests = sim->RequestsOf(AUDIO_ONOFF_REQ);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].words[0], 0x0B88u);
    EXPECT_EQ(requests[1].words[0], 0x0B80u);
    EXPECT_EQ(requests[0].payload.size(), 0u);

    conn->SetAudioOutput(0);
    conn->SetAudioOutput(1);
    const auto calls = sink.Calls();
    EXPECT_EQ(calls[calls.size() - 2], "mute");
    EXPECT_EQ(calls.back(), "unmute");
}

TEST_F(SoundLinkTest, ListenAnswersPostTheirMessagesAndNotices)
{
    Connect();
    struct Case
    {
        int nCode;
        std::vector<std::string> posted;
    } cases[] = {
        {1, {"notice 6,0"}},
        {2, {"failed", "notice 6,1"}},
        {53, {"failed", "notice 6,4"}},
        {54, {"notice 12,0"}},
        {55, {"failed", "notice 12,1"}},
        {98, {"failed", "notice 6,6"}},
        {77, {}},
    };
    size_t nAsked = 0;
    for (const Case& c : cases) // the code without a notice comes last: only a wait can show its silence
    {
        wnd.posted.clear();
        sim->UpdateScript([&](zrsim::Script& s) { s.refuse[A_LISTEN_REQ] = c.nCode; });
        conn->SendAListenReq();
        ASSERT_TRUE(sim->WaitForRequest(A_LISTEN_REQ, 5s, ++nAsked));
        if (c.posted.empty())
            PumpUntil([] { return false; }, 300ms);
        else
            ASSERT_TRUE(PumpUntil([&] { return wnd.posted.size() >= c.posted.size(); }))
                << "code " << c.nCode;
        EXPECT_EQ(wnd.posted, c.posted) << "code " << c.nCode;
    }
    // Agreed: the main window is asked to start the microphone sender.
    wnd.posted.clear();
    sim->UpdateScript([](zrsim::Script& s) { s.refuse.clear(); });
    conn->SendAListenReq();
    ASSERT_TRUE(PumpUntil([&] { return !wnd.posted.empty(); }));
    EXPECT_EQ(wnd.posted, std::vector<std::string>{"started"});
    EXPECT_EQ(sim->RequestsOf(A_LISTEN_REQ).front().words[0], 0x8800u);
}

TEST_F(SoundLinkTest, TalkEndsByTheButtonAndByTheTeardown)
{
    Connect();
    // Without a microphone sender only the button and the flag change.
    conn->m_bListenOn = 1;
    conn->SendAListenStopReq();
    EXPECT_EQ(owner.mikeButton, 0);
    EXPECT_EQ(conn->m_bListenOn.load(), 0);

    conn->m_pAudioMike = FakeMike();
    conn->m_bListenOn = 1;
    owner.mikeButton = 1;
    conn->SendAListenStopReq();
    ASSERT_TRUE(sim->WaitForRequest(A_LISTEN_STOP_REQ, 5s));
    EXPECT_EQ(sim->RequestsOf(A_LISTEN_STOP_REQ).size(), 1u);
    EXPECT_EQ(sim->RequestsOf(A_LISTEN_STOP_REQ).front().words[0], 0x8A00u);
    EXPECT_EQ(sink.Calls().back(), "mike stopped");
    EXPECT_EQ(conn->m_pAudioMike, nullptr);
    EXPECT_EQ(owner.mikeButton, 0);
    EXPECT_EQ(conn->m_bListenOn.load(), 0);

    // The teardown: talk on sends its stop; a sender left over goes too.
    conn->m_pAudioMike = FakeMike();
    conn->m_bListenOn = 1;
    owner.mikeButton = 1;
    const size_t nBefore = sink.Calls().size();
    Disconnect();
    ASSERT_TRUE(sim->WaitForRequest(A_LISTEN_STOP_REQ, 5s, 2));
    EXPECT_EQ(owner.mikeButton, 0);
    const auto calls = sink.Calls();
    EXPECT_EQ(std::vector<std::string>(calls.begin() + nBefore, calls.end()),
              (std::vector<std::string>{"stop drained", "mike stopped"}));
}
