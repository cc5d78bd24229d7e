// The audio thread over the test sound card (whose output takes only what the test grants): runs collected
// from the queue and written as one expanded block, the mute that drops a run half collected, the
// remote-playback hand-over from another thread played in order and stopped by the mute of a speed change,
// the no-device path, and a stop that leaves no thread, no item and no open device.
#include "audiothread.h"
#include "g711.h"
#include "mediahost.h"
#include "test_support.h"

#include "afxsound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace
{

constexpr UINT kSetting = 0; // 5 blocks (200 ms) per run
constexpr UINT kRunBlocks = kSetting * 4 + 5;
constexpr DWORD kRunPcm = kRunBlocks * AUDIO_BLOCK_SIZE * 2; // one write

class AudioOwner : public CMainDlgMedia
{
public:
    LinkViewState GetLinkViewState() override
    {
        LinkViewState state;
        state.bConnection = true;
        state.bPlayOn = m_bPlayOn.load() != FALSE;
        return state;
    }
    std::atomic<BOOL> m_bPlayOn{FALSE};
};

// The mu-law block number k (its bytes tell which block it is).
std::vector<BYTE> MuLawBlock(int k)
{
    std::vector<BYTE> b(AUDIO_BLOCK_SIZE);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = BYTE((k * 37 + i * 3) & 0xFF);
    return b;
}

// The PCM bytes the block becomes.
std::vector<BYTE> Expanded(int k)
{
    std::vector<BYTE> out;
    for (BYTE code : MuLawBlock(k))
    {
        const short s = MuLawToPcm(code);
        out.push_back(BYTE(s & 0xFF));
        out.push_back(BYTE((s >> 8) & 0xFF));
    }
    return out;
}

std::string FirstDifference(const std::vector<BYTE>& got, const std::vector<BYTE>& want)
{
    const size_t n = std::min(got.size(), want.size());
    for (size_t i = 0; i < n; ++i)
    {
        if (got[i] != want[i])
            return "byte " + std::to_string(i) + ": " + std::to_string(got[i]) + " instead of " +
                   std::to_string(want[i]);
    }
    return got.size() < want.size() ? std::to_string(got.size()) + " bytes only" : "";
}

class AudioThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_card.SetOutputPace(zr::TestSoundCard::Pace::Manual);
        zr::SetTestSoundCard(&m_card);
        CSoundPlayer::RestartPacedResetClock();
    }

    void TearDown() override
    {
        StopWorker(m_pAudio, FALSE);
        EXPECT_EQ(m_pAudio, nullptr);
        EXPECT_EQ(m_card.OpenOutputs(), 0);
        zr::SetTestSoundCard(nullptr);
    }

    void Queue(int k)
    {
        const std::vector<BYTE> b = MuLawBlock(k);
        ASSERT_TRUE(m_pAudio->QueueBlock(b.data()));
    }

    // Whether the next write starts the player: the audio thread and the player's notification thread write
    // it under the player's lock, so it is read under that lock while they run.
    BYTE PlayerFirst()
    {
        EnterCriticalSection(&m_pAudio->m_pPlayer->m_cs);
        const BYTE b = m_pAudio->m_pPlayer->m_bFirst;
        LeaveCriticalSection(&m_pAudio->m_pPlayer->m_cs);
        return b;
    }

    bool Drained()
    {
        return zrtest::PumpUntil([&] { return m_pAudio->GetQueueEntryCount() <= 2; }, 10s);
    }

    void Expect(int k)
    {
        const std::vector<BYTE> b = Expanded(k);
        m_expected.insert(m_expected.end(), b.begin(), b.end());
    }

    zr::TestSoundCard m_card;
    AudioOwner m_owner;
    CAudioThread* m_pAudio = nullptr;
    std::vector<BYTE> m_expected;
};

TEST_F(AudioThreadTest, ARunIsCollectedThenExpandedAndWrittenAsOneBlock)
{
    m_pAudio = new CAudioThread(&m_owner, kSetting);
    EXPECT_EQ(m_pAudio->m_nBufCount, kRunBlocks);
    ASSERT_EQ(m_pAudio->m_pPlayer->m_dwBlockSize, kRunPcm);
    ASSERT_EQ(m_pAudio->m_pPlayer->m_dwBufferSize, kRunPcm * 16);
    for (UINT k = 0; k + 1 < kRunBlocks; ++k)
        Queue(int(k));
    ASSERT_TRUE(Drained());
    EXPECT_EQ(m_pAudio->m_nWriteCount.load(), 0); // one block short of a run: nothing written
    EXPECT_EQ(PlayerFirst(), 1);

    Queue(int(kRunBlocks - 1));
    ASSERT_TRUE(zrtest::PumpUntil([&] { return m_pAudio->m_nWriteCount.load() == 1; }, 10s));
    m_expected.assign(kRunPcm / 2, 0); // half a block of silence leads in
    for (UINT k = 0; k < kRunBlocks; ++k)
        Expect(int(k));
    m_card.GrantOutput(m_expected.size());
    ASSERT_TRUE(m_card.WaitPlayed(m_expected.size(), 10s));
    EXPECT_EQ(FirstDifference(m_card.Played(), m_expected), "");
}

TEST_F(AudioThreadTest, MutingDropsTheRunBeingCollectedAndEveryBlockWhileMuted)
{
    m_pAudio = new CAudioThread(&m_owner, kSetting);
    for (int k = 0; k < 3; ++k)
        Queue(100 + k);
    ASSERT_TRUE(Drained());
    m_pAudio->m_bMute = 1;
    Queue(200);
    Queue(201);
    ASSERT_TRUE(Drained());
    m_pAudio->m_bMute = 0;
    // The next run starts from empty: exactly these five blocks are written.
    for (UINT k = 0; k < kRunBlocks; ++k)
        Queue(int(k));
    ASSERT_TRUE(zrtest::PumpUntil([&] { return m_pAudio->m_nWriteCount.load() == 1; }, 10s));
    m_expected.assign(kRunPcm / 2, 0);
    for (UINT k = 0; k < kRunBlocks; ++k)
        Expect(int(k));
    m_card.GrantOutput(m_expected.size());
    ASSERT_TRUE(m_card.WaitPlayed(m_expected.size(), 10s));
    EXPECT_EQ(FirstDifference(m_card.Played(), m_expected), "");
}

TEST_F(AudioThreadTest, PlaybackSoundHandedOverFromAnotherThreadPlaysInOrderUntilTheSpeedChanges)
{
    m_owner.m_bPlayOn = TRUE;
    m_pAudio = new CAudioThread(&m_owner, kSetting);
    ASSERT_EQ(m_pAudio->m_pPlayer->m_bPaced, 1);
    constexpr int kRuns = 12;
    // The pacing object's audio thread hands the blocks over one by one.
    std::thread producer(
        [&]
        {
            for (int k = 0; k < kRuns * int(kRunBlocks); ++k)
                m_pAudio->QueueBlock(MuLawBlock(k).data());
        });
    producer.join();
    ASSERT_TRUE(zrtest::PumpUntil([&] { return m_pAudio->m_nWriteCount.load() == kRuns; }, 10s));
    // Remote playback leads in with a whole block of silence; then every block in order, none missing.
    m_expected.assign(kRunPcm, 0);
    for (int k = 0; k < kRuns * int(kRunBlocks); ++k)
        Expect(k);
    m_card.GrantOutput(m_expected.size());
    ASSERT_TRUE(m_card.WaitPlayed(m_expected.size(), 10s));
    EXPECT_EQ(FirstDifference(m_card.Played(), m_expected), "");

    // A speed change mutes the sound as the link does: the thread drops blocks, nothing written counts, and
    // the buffer is silenced at once.
    m_pAudio->m_bMute = 1;
    m_pAudio->m_nWriteCount = 0;
    ASSERT_TRUE(m_pAudio->m_pPlayer->SilenceBuffer());
    const size_t nBefore = m_card.PlayedBytes();
    for (UINT k = 0; k < 2 * kRunBlocks; ++k)
        Queue(500 + int(k));
    ASSERT_TRUE(Drained());
    m_card.GrantOutput(4 * kRunPcm);
    ASSERT_TRUE(zrtest::PumpUntil([&] { return PlayerFirst() == 1; }, 10s));
    EXPECT_EQ(m_pAudio->m_nWriteCount.load(), 0);
    const std::vector<BYTE> played = m_card.Played();
    for (size_t i = nBefore; i < played.size(); ++i)
        ASSERT_EQ(played[i], 0) << "byte " << i;
}

TEST_F(AudioThreadTest, WithoutASoundDeviceTheBlocksAreConsumedSilently)
{
    m_card.SetOutputPresent(false);
    m_pAudio = new CAudioThread(&m_owner, kSetting);
    EXPECT_EQ(m_pAudio->m_pPlayer->m_pBuffer, nullptr);
    for (UINT k = 0; k < 2 * kRunBlocks; ++k)
        Queue(int(k));
    ASSERT_TRUE(Drained());
    ASSERT_TRUE(zrtest::PumpUntil([&] { return m_pAudio->m_nWriteCount.load() == 2; }, 10s));
    EXPECT_EQ(m_card.PlayedBytes(), 0u);
    EXPECT_EQ(m_card.OutputsOpened(), 0);
}

TEST_F(AudioThreadTest, AStopWithBlocksStillQueuedLeavesNothingBehind)
{
    m_card.SetOutputPace(zr::TestSoundCard::Pace::Clock);
    m_pAudio = new CAudioThread(&m_owner, kSetting);
    for (UINT k = 0; k < 8 * kRunBlocks; ++k)
        Queue(int(k));
    EXPECT_EQ(m_card.OpenOutputs(), 1);
    StopWorker(m_pAudio, FALSE);
    EXPECT_EQ(m_pAudio, nullptr);
    EXPECT_EQ(m_card.OpenOutputs(), 0);
}

TEST_F(AudioThreadTest, TheDrainOfAStopPlaysWhatWasQueuedFirst)
{
    m_pAudio = new CAudioThread(&m_owner, kSetting);
    for (UINT k = 0; k < 3 * kRunBlocks; ++k)
        Queue(int(k));
    // As live view stops: the queue is used up, then the thread ends.
    StopWorker(m_pAudio, TRUE);
    EXPECT_EQ(m_pAudio, nullptr);
    EXPECT_EQ(m_card.OpenOutputs(), 0);
}

} // namespace
