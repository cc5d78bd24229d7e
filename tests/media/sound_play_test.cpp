// Played-back sound from the recorder simulator's recording through the link, the pacing object, the audio
// thread and the sound player into the test sound card (real time): the channel heard plays in order
// without a gap at speed 1, a speed change silences it at once, as the link mutes the sound there, and
// SelAudio moves the sound to the next channel's tone.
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

#include <chrono>
#include <cstring>
#include <vector>

using namespace std::chrono_literals;

namespace
{
using zrtest::PumpUntil;

constexpr int kFps = 5;
constexpr uint32_t kStart = 1700000000u;
constexpr int kToneBlocks = 25; // the simulator's tone loop: one second of 40 ms blocks
constexpr int kBlockSamples = AUDIO_BLOCK_SIZE;
constexpr UINT kSetting = 2; // 13 blocks per run
constexpr size_t kRunSamples = (kSetting * 4 + 5) * kBlockSamples;

class PlayMainWnd : public CWnd, public CMainDlgMedia
{
public:
    BOOL PostMainMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        return GetSafeHwnd() ? ::PostMessage(GetSafeHwnd(), nMessage, wParam, lParam) : FALSE;
    }
    CWnd* GetMainWindow() override { return this; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SHOW_NOTICE)
            return 0;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class PlayOwner : public CLinkOwner
{
public:
    BOOL HasWaveOut() override { return TRUE; }
};

std::vector<short> Samples(const std::vector<BYTE>& bytes)
{
    std::vector<short> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = short(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return out;
}

// The block of channel 0's tone loop that the samples at nAt are, or -1.
int BlockOfTone(const std::vector<short>& played, size_t nAt, const std::vector<short>& tone)
{
    if (nAt + kBlockSamples > played.size())
        return -1;
    for (int b = 0; b < kToneBlocks; ++b)
    {
        if (std::memcmp(&played[nAt], &tone[size_t(b) * kBlockSamples], kBlockSamples * sizeof(short)) == 0)
            return b;
    }
    return -1;
}

class SoundPlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_card.SetOutputPace(zr::TestSoundCard::Pace::Clock);
        zr::SetTestSoundCard(&m_card);
        CSoundPlayer::RestartPacedResetClock();
        ASSERT_TRUE(m_main.CreateEx(0, nullptr, "play sound", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        m_main.m_bHasWaveOut = 1;
        m_main.m_byAudioBuf[1] = kSetting;
        LoadCodecModules(&m_main);
        m_video = new CVideoViewDlg(&m_main);
        m_video->SetDrawMode(1);
        m_main.m_pVideoWnd = m_video;

        zrsim::SimConfig config;
        config.port = 0;
        config.channels = 4;
        config.video.width = 352;
        config.video.height = 240;
        config.video.fps = kFps;
        // The recorder's sound is on, as after the Sound button: every packet carries the audio flag. A
        // packet without it tells the link that no channel has sound, and SelAudio would find none.
        config.script.audioOn = true;
        config.demoCatalog = false;
        config.catalog.fps = kFps;
        zrsim::CatalogSegment seg;
        seg.start = kStart;
        seg.end = kStart + 3600;
        seg.channels = 0x000F;
        ASSERT_TRUE(config.catalog.Add(seg));
        m_sim = std::make_unique<zrsim::RecorderSim>(config);
        ASSERT_TRUE(m_sim->Start()) << m_sim->error();
        ASSERT_TRUE(m_sim->WaitMediaReady());
        m_conn = new CDvrConnection(&m_main, &m_owner);
        m_conn->m_pMediaSink = &m_sink;
        m_conn->m_dwPlayControlPauseMs = 10;
        m_conn->m_dwPlayControlLongPauseMs = 10;
        m_main.m_pConnection = m_conn;
        strcpy(m_conn->m_szHost, "127.0.0.1");
        m_conn->m_nPort = m_sim->port();
        strcpy(m_conn->m_szUserID, "admin");
        strcpy(m_conn->m_szPassword, "1234");
        m_conn->StartConnect();
        ASSERT_TRUE(PumpUntil([&] { return m_conn->m_bLiveOn != 0; }, 30s));
    }

    void TearDown() override
    {
        if (m_conn)
        {
            m_conn->DestroyWindow();
            m_main.m_pConnection = nullptr;
            delete m_conn;
        }
        if (m_sim)
            m_sim->Stop();
        m_main.m_pVideoWnd = nullptr;
        delete m_video;
        FreeCodecModules(&m_main);
        m_main.DestroyWindow();
        EXPECT_EQ(m_card.OpenOutputs(), 0);
        zr::SetTestSoundCard(nullptr);
    }

    // The playback's own audio thread, with its paced player, has replaced the live one.
    bool PlaybackSoundIsPaced()
    {
        EnterCriticalSection(&m_conn->m_csQueue);
        const bool bPaced = m_conn->m_pAudioThread != nullptr && m_conn->m_pAudioThread->m_pPlayer->m_bPaced;
        LeaveCriticalSection(&m_conn->m_csQueue);
        return bPaced;
    }

    zr::TestSoundCard m_card;
    PlayMainWnd m_main;
    CLiveMediaSink m_sink{&m_main};
    PlayOwner m_owner;
    CVideoViewDlg* m_video = nullptr;
    std::unique_ptr<zrsim::RecorderSim> m_sim;
    CDvrConnection* m_conn = nullptr;
};

} // namespace

TEST_F(SoundPlayTest, TheChannelHeardPlaysInOrderAtSpeedOneAndASpeedChangeSilencesIt)
{
    ASSERT_TRUE(m_conn->RequestRemotePlay(0x000F, kStart + 60, 0, FALSE));
    ASSERT_TRUE(PumpUntil([&] { return m_conn->m_bPlayOn != 0; }, 30s));
    // The live audio thread went with live view; playback has its own, in the remote-playback variant.
    ASSERT_TRUE(PumpUntil([&] { return PlaybackSoundIsPaced(); }, 10s));
    m_card.ClearPlayed();
    // The lead-in (a whole run of silence in playback) and three seconds of sound.
    ASSERT_TRUE(m_card.WaitPlayed(2 * (kRunSamples + 3 * kToneBlocks * kBlockSamples), 30s));

    // Live sound may still have played out before the playback started, and at the start the pacing drops
    // the sound that does not yet lead the picture: the sound of interest is channel 0's tone one second
    // after it was first heard, each block followed by the next of the loop.
    std::vector<short> tone;
    for (uint8_t c : zrsim::MakeToneLoop(0))
        tone.push_back(MuLawToPcm(c));
    const std::vector<short> played = Samples(m_card.Played());
    size_t nAt = 0;
    while (nAt + kBlockSamples <= played.size() && BlockOfTone(played, nAt, tone) < 0)
        nAt += 2;
    nAt += size_t(kToneBlocks) * kBlockSamples;
    ASSERT_LT(nAt + kBlockSamples, played.size()) << "channel 0's tone is not heard";
    const int nFirst = BlockOfTone(played, nAt, tone);
    ASSERT_GE(nFirst, 0);
    const int nBlocks = int((played.size() - nAt) / kBlockSamples);
    ASSERT_GE(nBlocks, 40);
    for (int k = 0; k < nBlocks; ++k)
        ASSERT_EQ(BlockOfTone(played, nAt + size_t(k) * kBlockSamples, tone), (nFirst + k) % kToneBlocks)
            << "block " << k;

    // Faster forward: the link mutes the sound; nothing of it is heard any more.
    m_conn->ControlRemotePlay(3);
    ASSERT_EQ(m_conn->m_nPlaySpeed.load(), 2);
    const size_t nMuted = m_card.PlayedBytes();
    PumpUntil([] { return false; }, 800ms); // a silence can only be waited out
    const std::vector<short> after = Samples(m_card.Played());
    for (size_t i = nMuted / 2; i < after.size(); ++i)
        ASSERT_EQ(after[i], 0) << "sample " << i;
}

TEST_F(SoundPlayTest, SelAudioSwitchesThePlayedBackTone)
{
    ASSERT_TRUE(m_conn->RequestRemotePlay(0x000F, kStart + 60, 0, FALSE));
    ASSERT_TRUE(PumpUntil([&] { return m_conn->m_bPlayOn != 0; }, 30s));
    std::vector<short> tone0, tone1;
    for (uint8_t c : zrsim::MakeToneLoop(0))
        tone0.push_back(MuLawToPcm(c));
    for (uint8_t c : zrsim::MakeToneLoop(1))
        tone1.push_back(MuLawToPcm(c));
    // The playback's sound has replaced the live sound, and the link knows from the playback's own sound
    // which channels carry it: the start of the playback forgets the live view's channels, so until then
    // SelAudio has nothing to choose from (and the live sound already played is channel 0's tone too).
    ASSERT_TRUE(PumpUntil([&] { return PlaybackSoundIsPaced(); }, 10s));
    ASSERT_TRUE(PumpUntil([&] { return (m_main.GetAudioMask() & 0x2) != 0; }, 30s));
    m_card.ClearPlayed();
    // Channel 0 is heard first (the lowest with sound on the page).
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            const std::vector<short> played = Samples(m_card.Played());
            for (size_t at = 0; at + kBlockSamples <= played.size(); at += 2)
                if (BlockOfTone(played, at, tone0) >= 0)
                    return true;
            return false;
        },
        30s));
    EXPECT_EQ(m_main.m_nAudioChannel.load(), 0);

    // SelAudio: the pacing object hands on channel 1's blocks from now on, block after block.
    m_main.NextAudioChannel();
    ASSERT_EQ(m_main.m_nAudioChannel.load(), 1);
    // What was queued before the switch plays out first, and a loaded machine may add a restart's lead-in:
    // wait for channel 1's tone to be heard, then for a second of sound after it.
    const size_t nSwitched = m_card.PlayedBytes() / 2;
    std::vector<short> played;
    size_t nAt = nSwitched;
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            played = Samples(m_card.Played());
            while (nAt + kBlockSamples <= played.size() && BlockOfTone(played, nAt, tone1) < 0)
                nAt += 2;
            return nAt + size_t(kToneBlocks + 1) * kBlockSamples <= played.size();
        },
        30s))
        << "channel 1's tone is not heard";
    const int nFirst = BlockOfTone(played, nAt, tone1);
    const int nBlocks = int((played.size() - nAt) / kBlockSamples);
    ASSERT_GE(nBlocks, kToneBlocks);
    for (int k = 0; k < nBlocks; ++k)
        ASSERT_EQ(BlockOfTone(played, nAt + size_t(k) * kBlockSamples, tone1), (nFirst + k) % kToneBlocks)
            << "block " << k;
    EXPECT_EQ(m_main.GetChannelAudioState(2, 1), 2);
}
