// The main window's sound buttons: the Mike decisions as a table, and against the recorder
// simulator with the test sound card: talk sends the captured tone, which the simulator decodes back; the
// refusals and the right; the 2 s between two requests; the recorder's sound switched on and heard; and talk,
// sound and their devices gone after the button, a lost link and a teardown.
#include "test_support.h"
#include "AppTestFolder.h"
#include "MainDlgTestParts.h"
#include "SoundButtons.h"

#include "DvrConnection.h"
#include "audiomike.h"
#include "g711.h"
#include "recorder_sim.h"

#include "afxsound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <vector>

using namespace std::chrono_literals;

namespace
{
using zrtest::PumpUntil;

// ---- the decisions
// ------------------------------------------------------------------------------------------

SoundPressState LoggedIn()
{
    SoundPressState s;
    s.bConnection = true;
    s.bLoggedIn = true;
    s.dwNow = 100000;
    return s;
}

TEST(SoundButtons, MikeDecisions)
{
    struct Case
    {
        const char* what;
        SoundPressState state;
        MikeAction action;
    };
    SoundPressState none;
    SoundPressState notLoggedIn = LoggedIn();
    notLoggedIn.bLoggedIn = false;
    SoundPressState level2 = LoggedIn();
    level2.nAccountLevel = 2;
    SoundPressState talking = LoggedIn();
    talking.bListenOn = true;
    SoundPressState soon = LoggedIn();
    soon.bListenAsked = true;
    soon.dwLastListenAsk = soon.dwNow - 1999;
    SoundPressState later = soon;
    later.dwLastListenAsk = later.dwNow - 2000;
    SoundPressState wrapped = LoggedIn(); // the tick count wrapped since the last request
    wrapped.bListenAsked = true;
    wrapped.dwNow = 500;
    wrapped.dwLastListenAsk = 0xFFFFFFFFu - 1000;
    SoundPressState talkingLevel2 = talking;
    talkingLevel2.nAccountLevel = 1;
    const Case cases[] = {
        {"no connection", none, MikeAction::None},
        {"not logged in", notLoggedIn, MikeAction::None},
        {"level 2", level2, MikeAction::NoRight},
        {"level 1 while talking", talkingLevel2, MikeAction::NoRight},
        {"first request", LoggedIn(), MikeAction::Ask},
        {"talk on", talking, MikeAction::Stop},
        {"1,999 ms after the last request", soon, MikeAction::None},
        {"2,000 ms after", later, MikeAction::Ask},
        {"1,501 ms across the wrap", wrapped, MikeAction::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideMike(c.state), c.action) << c.what;
}

// ---- against the simulator
// ------------------------------------------------------------------------------------

short Voice(unsigned long long n)
{
    return short(std::lround(7000.0 * std::sin(2.0 * 3.14159265358979 * 523.0 * double(n) / 8000.0)));
}

// The main dialog with its notices recorded instead of shown.
using SoundMainDlg = NoticeRecordingDlg<CMainDlg>;

class MainSoundTest : public AppTestFolder
{
protected:
    void SetUp() override
    {
        AppTestFolder::SetUp();
        m_card.SetInputPace(zr::TestSoundCard::Pace::Manual);
        m_card.SetInputSignal(&Voice);
        zr::SetTestSoundCard(&m_card);
        config.port = 0;
        config.channels = 4;
        config.encodeVideo = false;
        config.user = "admin";
        config.password = "1234";
        m_main = std::make_unique<SoundMainDlg>();
        ASSERT_TRUE(m_main->CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
        m_main->m_bHasWaveOut = 1;
        // The video window decides which channels can be heard (those on its page).
        m_main->m_pVideoWnd = new CVideoViewDlg(m_main.get());
        m_main->m_pVideoWnd->SetLayout(0, 0, 640, 480, 1, RGB(150, 150, 150));
    }

    void TearDown() override
    {
        if (m_main)
        {
            m_main->Disconnect();
            m_main->DestroyVideoWindow();
            m_main->DestroyWindow();
            m_main.reset();
        }
        if (sim)
            sim->Stop();
        EXPECT_EQ(m_card.OpenInputs(), 0);
        EXPECT_EQ(m_card.OpenOutputs(), 0);
        zr::SetTestSoundCard(nullptr);
        zr::ResetTickSource();
        AppTestFolder::TearDown();
    }

    // Connects as the Connect button does and waits for live view.
    void Connect()
    {
        sim = std::make_unique<zrsim::RecorderSim>(config);
        ASSERT_TRUE(sim->Start()) << sim->error();
        NewTestConnection(m_main.get(), sim->port(), "Admin", "1234")->StartConnect();
        ASSERT_TRUE(PumpUntil([&] { return Conn() != nullptr && Conn()->m_bLiveOn; }));
    }

    CDvrConnection* Conn() { return m_main->m_pConnection; }
    // The link's audio thread, read under the link's producer lock, which its writers on the receive thread
    // hold.
    CAudioThread* AudioThreadNow()
    {
        EnterCriticalSection(&Conn()->m_csQueue);
        CAudioThread* p = Conn()->m_pAudioThread;
        LeaveCriticalSection(&Conn()->m_csQueue);
        return p;
    }

    // Mike pressed, the recorder agreed, the sender runs.
    void StartTalk()
    {
        m_main->ToggleMike();
        ASSERT_TRUE(PumpUntil([&] { return Conn()->m_pAudioMike != nullptr; }));
        EXPECT_EQ(Conn()->m_bListenOn.load(), 1);
        EXPECT_EQ(m_main->m_btnMike.m_nState, SKIN_SELECTED);
    }

    zr::TestSoundCard m_card;
    zrsim::SimConfig config;
    std::unique_ptr<zrsim::RecorderSim> sim;
    std::unique_ptr<SoundMainDlg> m_main;
};

} // namespace

TEST_F(MainSoundTest, TalkSendsTheCapturedToneWhichTheRecorderDecodesBack)
{
    Connect();
    StartTalk();
    EXPECT_EQ(sim->RequestsOf(A_LISTEN_REQ).size(), 1u);
    EXPECT_TRUE(sim->Talk().listening);
    constexpr int kBuffers = 3;
    m_card.FeedInput(kBuffers * CAudioMikeThread::FRAMES_PER_BUFFER);
    ASSERT_TRUE(sim->WaitForTalk(kBuffers, 10s));
    const zrsim::TalkReceived talk = sim->Talk();
    EXPECT_EQ(talk.sizes, std::vector<size_t>(kBuffers, 4000));
    EXPECT_EQ(talk.outsideTalk, 0u);
    ASSERT_EQ(talk.pcm.size(), size_t(kBuffers) * 4000);
    for (size_t n = 0; n < talk.pcm.size(); ++n)
    {
        // What G.711 keeps of the sample: within half a step of the largest segment used (7,000 < 8,031).
        ASSERT_NEAR(talk.pcm[n], Voice(n), 260) << "sample " << n;
        ASSERT_EQ(talk.pcm[n], MuLawToPcm(LinearToUlaw(Voice(n)))) << "sample " << n;
    }

    // Mike again: talk stops, the recorder is told, nothing of the microphone is left.
    m_main->ToggleMike();
    EXPECT_EQ(Conn()->m_pAudioMike, nullptr);
    EXPECT_EQ(Conn()->m_bListenOn.load(), 0);
    EXPECT_EQ(m_main->m_btnMike.m_nState, SKIN_NORMAL);
    EXPECT_EQ(m_card.OpenInputs(), 0);
    ASSERT_TRUE(sim->WaitForRequest(A_LISTEN_STOP_REQ, 5s));
    ASSERT_TRUE(PumpUntil([&] { return !sim->Talk().listening; }));
}

TEST_F(MainSoundTest, ARefusalEndsTalkAndAnotherRequestWaitsTwoSeconds)
{
    std::atomic<uint64_t> now{1000000};
    zr::SetTickSource([&] { return now.load(); });
    config.script.refuse[A_LISTEN_REQ] = 55;
    Connect();
    m_main->m_btnMike.SetState(SKIN_SELECTED);
    m_main->ToggleMike();
    ASSERT_TRUE(PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_LISTEN_NACK, 1)) == 1; }));
    EXPECT_EQ(m_main->m_btnMike.m_nState, SKIN_NORMAL); // WM_LISTEN_FAILED
    EXPECT_EQ(Conn()->m_pAudioMike, nullptr);

    // A press within 2 s of the request sends nothing; at 2 s it goes.
    now += 1999;
    m_main->ToggleMike();
    now += 1;
    m_main->ToggleMike();
    ASSERT_TRUE(sim->WaitForRequest(A_LISTEN_REQ, 5s, 2));
    ASSERT_TRUE(PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_LISTEN_NACK, 1)) == 2; }));
    EXPECT_EQ(sim->RequestsOf(A_LISTEN_REQ).size(), 2u);
    EXPECT_EQ(m_card.InputsOpened(), 0);
}

TEST_F(MainSoundTest, TalkNeedsTheFullAccountLevel)
{
    config.hello.account = 2;
    Connect();
    m_main->ToggleMike();
    ASSERT_TRUE(PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_NO_RIGHT, 0)) == 1; }));
    EXPECT_TRUE(sim->RequestsOf(A_LISTEN_REQ).empty());
}

TEST_F(MainSoundTest, TheAudioButtonSwitchesTheRecordersSoundWhichIsThenHeard)
{
    m_card.SetOutputPace(zr::TestSoundCard::Pace::Clock);
    Connect();
    EXPECT_NE(AudioThreadNow(), nullptr);
    m_main->ToggleRecorderAudio();
    ASSERT_TRUE(sim->WaitForRequest(AUDIO_ONOFF_REQ, 5s));
    EXPECT_EQ(sim->RequestsOf(AUDIO_ONOFF_REQ).back().words[0], 0x0B88u);
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_btnAudio.m_nState == 1; }));
    // Heard: the listened channel's sound reaches the sound card.
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            for (BYTE b : m_card.Played())
                if (b != 0)
                    return true;
            return false;
        },
        20s));
    EXPECT_EQ(m_main->m_nAudioChannel.load(), 0);

    m_main->ToggleRecorderAudio();
    ASSERT_TRUE(sim->WaitForRequest(AUDIO_ONOFF_REQ, 5s, 2));
    EXPECT_EQ(sim->RequestsOf(AUDIO_ONOFF_REQ).back().words[0], 0x0B80u);
    // The next packet of the recorder (here a channel notice; there is no video) has no audio flag.
    ASSERT_TRUE(PumpUntil([&] { return !sim->script().audioOn; }));
    sim->SetVideoLoss(3, true);
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_btnAudio.m_nState == 0; }));
}

TEST_F(MainSoundTest, ALostLinkWhileTalkingAndListeningLeavesNoDevice)
{
    config.script.audioOn = true;
    m_card.SetOutputPace(zr::TestSoundCard::Pace::Clock);
    Connect();
    StartTalk();
    m_card.FeedInput(CAudioMikeThread::FRAMES_PER_BUFFER);
    ASSERT_TRUE(sim->WaitForTalk(1, 10s));
    ASSERT_TRUE(m_card.WaitPlayed(2, 20s));
    EXPECT_EQ(m_card.OpenInputs(), 1);
    EXPECT_EQ(m_card.OpenOutputs(), 1);
    sim->CloseClient();
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_pConnection == nullptr; }));
    EXPECT_EQ(m_card.OpenInputs(), 0);
    EXPECT_EQ(m_card.OpenOutputs(), 0);
    EXPECT_EQ(m_main->m_btnMike.m_nState, SKIN_NORMAL);
}

TEST_F(MainSoundTest, QuittingWhileTalkingTellsTheRecorderAndLeavesNothing)
{
    Connect();
    StartTalk();
    m_main->QuitClient();
    EXPECT_EQ(m_main->m_pConnection, nullptr);
    ASSERT_TRUE(sim->WaitForRequest(A_LISTEN_STOP_REQ, 5s));
    EXPECT_EQ(m_card.OpenInputs(), 0);
    EXPECT_EQ(m_card.OpenOutputs(), 0);
}
