// Live sound from the recorder simulator through the link, the media sink, the audio thread and the sound
// player into the test sound card, which plays in real time and keeps what it played: the listened channel's
// tone arrives in order without a gap, SelAudio moves to another channel's tone, a mute silences it, and a
// stop, a lost link and a machine without a sound device leave no audio thread and no open device.
#include "test_support.h"
#include "AppMessages.h"
#include "DvrConnection.h"
#include "audiothread.h"
#include "g711.h"
#include "livesink.h"
#include "mediahost.h"
#include "recorder_sim.h"
#include "sim_media.h"
#include "videoviewdlg.h"

#include "afxsound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

using namespace std::chrono_literals;

namespace
{
using zrtest::PumpUntil;

constexpr int kToneSamples = 8000;              // the simulator's tone loop: one second
constexpr int kBlockSamples = AUDIO_BLOCK_SIZE; // 40 ms
constexpr UINT kSetting = 2;                    // 13 blocks (520 ms) per run, the default
constexpr size_t kRunSamples = (kSetting * 4 + 5) * kBlockSamples;

// The main window as the connection sees it: the connection it made and the end of the link.
class SoundMainWnd : public CWnd, public CMainDlgMedia
{
public:
    bool CreateHidden()
    {
        return CreateEx(0, nullptr, "sound test", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr) != FALSE;
    }
    BOOL PostMainMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        return GetSafeHwnd() ? ::PostMessage(GetSafeHwnd(), nMessage, wParam, lParam) : FALSE;
    }
    CWnd* GetMainWindow() override { return this; }
    // As the main window does on WM_CONNECTION_CLOSED.
    void Disconnect()
    {
        if (CDvrConnection* pConn = m_pConnection)
        {
            pConn->DestroyWindow();
            m_pConnection = nullptr;
            delete pConn;
        }
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CONNECTION_CLOSED)
        {
            Disconnect();
            return 0;
        }
        if (message == WM_SHOW_NOTICE)
            return 0;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The program's video side, counting the live sound messages the link hands it.
class CountingSink : public CLiveMediaSink
{
public:
    using CLiveMediaSink::CLiveMediaSink;
    std::atomic<uint64_t> soundMessages{0};
    void OnLiveAudio(CRITICAL_SECTION* pcsQueue, CAudioThread** ppAudio, const BYTE* pMessage,
                     DWORD nLength) override
    {
        CLiveMediaSink::OnLiveAudio(pcsQueue, ppAudio, pMessage, nLength);
        ++soundMessages;
    }
};

class SoundOwner : public CLinkOwner
{
public:
    BOOL HasWaveOut() override { return TRUE; }
};

// A channel's tone as the player gives it: the simulator's mu-law loop expanded.
std::vector<short> Tone(int nChannel)
{
    std::vector<short> pcm;
    for (uint8_t code : zrsim::MakeToneLoop(nChannel))
        pcm.push_back(MuLawToPcm(code));
    return pcm;
}

std::vector<short> Samples(const std::vector<BYTE>& bytes)
{
    std::vector<short> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = short(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return out;
}

// The block of the tone loop that the samples at nAt begin with, or -1.
int BlockOfTone(const std::vector<short>& played, size_t nAt, const std::vector<short>& tone)
{
    if (nAt + kBlockSamples > played.size())
        return -1;
    for (int b = 0; b < kToneSamples / kBlockSamples; ++b)
    {
        if (std::memcmp(&played[nAt], &tone[size_t(b) * kBlockSamples], kBlockSamples * sizeof(short)) == 0)
            return b;
    }
    return -1;
}

class SoundLiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_card.SetOutputPace(zr::TestSoundCard::Pace::Clock);
        zr::SetTestSoundCard(&m_card);
        CSoundPlayer::RestartPacedResetClock();
        ASSERT_TRUE(m_main.CreateHidden());
        m_main.m_bHasWaveOut = 1;
        m_main.m_byAudioBuf[0] = kSetting;
        m_video = new CVideoViewDlg(&m_main);
        m_video->SetLayout(0, 0, 640, 480, 1, RGB(150, 150, 150));
        m_main.m_pVideoWnd = m_video;
        m_config.port = 0;
        m_config.channels = 4;
        m_config.encodeVideo = false;
        m_config.user = "admin";
        m_config.password = "1234";
        m_config.script.audioOn = true;
        m_config.script.audioMask = 0b0011;
    }

    void TearDown() override
    {
        m_main.Disconnect();
        if (m_sim)
            m_sim->Stop();
        m_main.m_pVideoWnd = nullptr;
        delete m_video;
        m_main.DestroyWindow();
        EXPECT_EQ(m_card.OpenOutputs(), 0);
        zr::SetTestSoundCard(nullptr);
    }

    // bHoldSound: the recorder's sound stands still from the start until the test lets it go.
    void Connect(bool bHoldSound = false)
    {
        m_sim = std::make_unique<zrsim::RecorderSim>(m_config);
        ASSERT_TRUE(m_sim->Start()) << m_sim->error();
        if (bHoldSound)
            m_sim->HoldLiveAudio();
        auto* pConn = new CDvrConnection(&m_main, &m_owner);
        pConn->m_pMediaSink = &m_sink;
        m_main.m_pConnection = pConn;
        strcpy(pConn->m_szHost, "127.0.0.1");
        pConn->m_nPort = m_sim->port();
        strcpy(pConn->m_szUserID, "Admin");
        strcpy(pConn->m_szPassword, "1234");
        pConn->StartConnect();
        ASSERT_TRUE(
            PumpUntil([&] { return m_main.m_pConnection != nullptr && m_main.m_pConnection->m_bLiveOn; }));
    }

    // The link's audio thread, read under the link's producer lock, which its writers on the receive thread
    // hold.
    CAudioThread* AudioThreadNow()
    {
        CDvrConnection* pConn = m_main.m_pConnection;
        EnterCriticalSection(&pConn->m_csQueue);
        CAudioThread* p = pConn->m_pAudioThread;
        LeaveCriticalSection(&pConn->m_csQueue);
        return p;
    }

    // Waits until the card has played nSamples more than now.
    bool PlayMore(size_t nSamples) { return m_card.WaitPlayed(m_card.PlayedBytes() + 2 * nSamples, 20s); }

    // With the recorder's sound held: lets it go one message at a time, each once the link has handed the
    // one before on and the audio thread has taken it, until the audio thread has written nRuns runs.
    bool LetSoundUntilWritten(CAudioThread* pAudio, int nRuns)
    {
        while (pAudio->m_nWriteCount.load() < nRuns)
        {
            m_sim->LetLiveAudio(1);
            const uint64_t nLet = m_sim->AudioMessagesSent() + 1;
            if (!PumpUntil(
                    [&]
                    {
                        return pAudio->m_nWriteCount.load() >= nRuns ||
                               (m_sink.soundMessages.load() >= nLet && pAudio->GetQueueEntryCount() <= 2);
                    },
                    20s))
                return false;
        }
        return true;
    }

    zr::TestSoundCard m_card;
    SoundMainWnd m_main;
    CountingSink m_sink{&m_main};
    SoundOwner m_owner;
    CVideoViewDlg* m_video = nullptr;
    zrsim::SimConfig m_config;
    std::unique_ptr<zrsim::RecorderSim> m_sim;
};

} // namespace

// The sound in steps, so that what is played does not hang on how fast the machine is: the recorder sends it
// as the test lets it, and the card plays only as much as the test grants. Each block of the player's buffer
// is granted once the run after it has been written, so that the player stays a block behind the writer, as
// it does in real time.
TEST_F(SoundLiveTest, TheListenedChannelsToneArrivesInOrderWithoutAGap)
{
    m_card.SetOutputPace(zr::TestSoundCard::Pace::Manual);
    ASSERT_NO_FATAL_FAILURE(Connect(true));
    CAudioThread* pAudio = AudioThreadNow();
    ASSERT_NE(pAudio, nullptr);
    const size_t nRunBytes = 2 * kRunSamples;
    // The first run starts the playback: half a run of silence leads in.
    ASSERT_TRUE(LetSoundUntilWritten(pAudio, 1));
    m_card.GrantOutput(nRunBytes / 2);
    ASSERT_TRUE(m_card.WaitPlayed(nRunBytes / 2, 20s));
    // Two seconds of sound after the lead-in, a run at a time.
    const int nRuns = int((2 * kToneSamples + kRunSamples - 1) / kRunSamples);
    for (int k = 1; k <= nRuns; ++k)
    {
        ASSERT_TRUE(LetSoundUntilWritten(pAudio, k + 1)) << "run " << k;
        m_card.GrantOutput(nRunBytes);
        ASSERT_TRUE(m_card.WaitPlayed(nRunBytes / 2 + k * nRunBytes, 20s)) << "run " << k;
    }
    EXPECT_EQ(m_main.m_nAudioChannel.load(), 0); // the lowest channel with sound became the listened one
    const std::vector<short> played = Samples(m_card.Played());
    ASSERT_EQ(played.size(), kRunSamples / 2 + size_t(nRuns) * kRunSamples);
    // Half a run of silence leads in; then channel 0's tone, block after block, from wherever it started.
    const size_t nLeadIn = kRunSamples / 2;
    for (size_t i = 0; i < nLeadIn; ++i)
        ASSERT_EQ(played[i], 0) << "sample " << i;
    const std::vector<short> tone = Tone(0);
    const int nFirst = BlockOfTone(played, nLeadIn, tone);
    ASSERT_GE(nFirst, 0) << "the sound after the lead-in is not channel 0's tone";
    const int nBlocks = int((played.size() - nLeadIn) / kBlockSamples);
    for (int k = 0; k < nBlocks; ++k)
    {
        const int nExpected = (nFirst + k) % (kToneSamples / kBlockSamples);
        ASSERT_EQ(BlockOfTone(played, nLeadIn + size_t(k) * kBlockSamples, tone), nExpected) << "block " << k;
    }
    EXPECT_EQ(pAudio->m_pPlayer->m_nResets.load(), 0u);
}

TEST_F(SoundLiveTest, SelAudioMovesToTheNextChannelsToneAndAMuteSilencesIt)
{
    Connect();
    ASSERT_TRUE(PlayMore(kRunSamples));
    m_main.NextAudioChannel();
    ASSERT_EQ(m_main.m_nAudioChannel.load(), 1);
    // What was queued before plays out; then channel 1's tone comes.
    ASSERT_TRUE(PlayMore(3 * kRunSamples));
    const std::vector<short> played = Samples(m_card.Played());
    const std::vector<short> tone1 = Tone(1);
    const size_t nTail = played.size() - kRunSamples;
    bool bFound = false;
    for (size_t at = nTail; at + kBlockSamples <= played.size() && !bFound; at += 2)
        bFound = BlockOfTone(played, at, tone1) >= 0;
    EXPECT_TRUE(bFound) << "channel 1's tone is not heard";

    // The link's mute: the buffer goes silent at once, and nothing of the channel is played any more.
    m_main.m_pConnection->SetAudioOutput(0);
    const size_t nMuted = m_card.PlayedBytes();
    PumpUntil([] { return false; }, 600ms); // a silence can only be waited out
    const std::vector<short> after = Samples(m_card.Played());
    for (size_t i = nMuted / 2; i < after.size(); ++i)
        ASSERT_EQ(after[i], 0) << "sample " << i;
    // Sound again: it starts afresh.
    m_main.m_pConnection->SetAudioOutput(1);
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            const std::vector<short> now = Samples(m_card.Played());
            for (size_t i = after.size(); i < now.size(); ++i)
                if (now[i] != 0)
                    return true;
            return false;
        },
        20s));
}

TEST_F(SoundLiveTest, AStopALostLinkAndATeardownLeaveNoAudioThreadAndNoDevice)
{
    Connect();
    ASSERT_TRUE(PlayMore(kBlockSamples));
    EXPECT_EQ(m_card.OpenOutputs(), 1);
    m_main.m_pConnection->StopLive();
    EXPECT_EQ(AudioThreadNow(), nullptr);
    EXPECT_EQ(m_card.OpenOutputs(), 0);

    m_main.m_pConnection->StartLive();
    ASSERT_TRUE(PumpUntil([&] { return m_card.OpenOutputs() == 1 && m_main.m_pConnection->m_bLiveOn; }));
    // The recorder goes away: the link ends and the main window tears it down.
    m_sim->CloseClient();
    ASSERT_TRUE(PumpUntil([&] { return m_main.m_pConnection == nullptr; }));
    EXPECT_EQ(m_card.OpenOutputs(), 0);
    EXPECT_EQ(m_card.OutputsOpened(), 2);
}

TEST_F(SoundLiveTest, WithoutASoundDeviceTheSoundIsDroppedQuietly)
{
    // The computer reported an output at start-up, but the device cannot be opened.
    m_card.SetOutputPresent(false);
    Connect();
    CAudioThread* pAudio = AudioThreadNow();
    ASSERT_NE(pAudio, nullptr);
    EXPECT_EQ(pAudio->m_pPlayer->m_pDS, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return pAudio->m_nWriteCount.load() >= 2; }, 20s));
    EXPECT_EQ(m_card.PlayedBytes(), 0u);
}

TEST_F(SoundLiveTest, WithoutASoundOutputNoAudioThreadIsMade)
{
    m_main.m_bHasWaveOut = 0;
    Connect();
    EXPECT_EQ(AudioThreadNow(), nullptr);
    // The sound messages still come and are dropped.
    const uint64_t nSent = m_sim->AudioMessagesSent();
    ASSERT_TRUE(PumpUntil([&] { return m_sim->AudioMessagesSent() >= nSent + 5; }));
    EXPECT_EQ(m_main.m_pConnection->m_dwAudioChannels.load(), 0b0011u);
    EXPECT_EQ(m_card.OutputsOpened(), 0);
}
