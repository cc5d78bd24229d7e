// The sound player over the test sound card, whose output takes only the bytes the test grants, so that the
// play cursor stands exactly where the test puts it: the lead-in of the first write, steady live writing
// across the buffer's end without a reset, the resets of a writer that falls behind or runs ahead, the
// remote-playback variant's lap of room and its reset every 30 s, silencing, and the no-device path.
#include "mediahost.h"
#include "soundplayer.h"
#include "test_support.h"

#include "afxsound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{

constexpr DWORD kBlock = 640;       // 20 ms per write
constexpr DWORD kHalf = kBlock / 2; // the device takes 20 ms stretches: half a block each

class PlayerOwner : public CMainDlgMedia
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

// A block of sound that tells which block it is (never zero).
std::vector<BYTE> Block(int k)
{
    std::vector<BYTE> b(kBlock);
    for (DWORD i = 0; i < kBlock; ++i)
        b[i] = BYTE((k * 31 + i) % 251 + 1);
    return b;
}

// Where two runs of bytes first differ ("" when they are equal), for a readable failure.
std::string FirstDifference(const std::vector<BYTE>& got, const std::vector<BYTE>& want)
{
    const size_t n = std::min(got.size(), want.size());
    for (size_t i = 0; i < n; ++i)
    {
        if (got[i] != want[i])
            return "byte " + std::to_string(i) + ": " + std::to_string(got[i]) + " instead of " +
                   std::to_string(want[i]);
    }
    if (got.size() != want.size())
        return std::to_string(got.size()) + " bytes instead of " + std::to_string(want.size());
    return "";
}

class SoundPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_card.SetOutputPace(zr::TestSoundCard::Pace::Manual);
        zr::SetTestSoundCard(&m_card);
        CSoundPlayer::RestartPacedResetClock(); // no 30 s reset of remote playback within a test
    }

    void TearDown() override
    {
        if (m_player)
        {
            m_player->StopThread();
            m_player->Close();
            m_player.reset();
        }
        EXPECT_EQ(m_card.OpenOutputs(), 0);
        zr::SetTestSoundCard(nullptr);
        zr::ResetTickSource();
    }

    void Make(bool bPaced, DWORD nBlock = kBlock)
    {
        m_owner.m_bPlayOn = bPaced;
        m_player = std::make_unique<CSoundPlayer>(&m_owner);
        const WAVEFORMATEX format = zrtest::Pcm8kMono();
        ASSERT_EQ(m_player->CreateBuffer(&format, nBlock, 1), 0);
        ASSERT_EQ(m_player->m_bPaced, bPaced ? 1 : 0);
    }

    void Write(int k)
    {
        const std::vector<BYTE> b = Block(k);
        ASSERT_TRUE(m_player->Write(kBlock, b.data()));
        m_expected.insert(m_expected.end(), b.begin(), b.end());
    }

    void ExpectLeadIn(DWORD nBytes) { m_expected.insert(m_expected.end(), nBytes, 0); }

    // Lets the device take nBytes and waits until it has; then waits until the player has handled the
    // notifications that passing them gave (nNotes).
    void Advance(DWORD nBytes, unsigned nNotes = 0)
    {
        const size_t nTarget = m_card.PlayedBytes() + nBytes;
        m_card.GrantOutput(nBytes);
        ASSERT_TRUE(m_card.WaitPlayed(nTarget, 10s));
        m_nNotes += nNotes;
        ASSERT_TRUE(zrtest::PumpUntil([&] { return m_player->m_nNotifyCount.load() >= m_nNotes; }, 10s))
            << m_player->m_nNotifyCount.load() << " of " << m_nNotes;
    }

    bool Stopped()
    {
        DWORD status = 0;
        m_player->m_pBuffer->GetStatus(&status);
        return !(status & DSBSTATUS_PLAYING);
    }

    bool WaitReset(unsigned nResets)
    {
        return zrtest::PumpUntil([&] { return m_player->m_nResets.load() >= nResets; }, 10s);
    }

    zr::TestSoundCard m_card;
    PlayerOwner m_owner;
    std::unique_ptr<CSoundPlayer> m_player;
    std::vector<BYTE> m_expected;
    unsigned m_nNotes = 0;
};

TEST_F(SoundPlayerTest, LiveSoundWrittenInStepPlaysWithoutAGapAcrossTheBuffersEnd)
{
    Make(false);
    // The first write starts playback half a block before it, in silence, at the end of the buffer.
    ExpectLeadIn(kHalf);
    Write(0);
    Advance(kHalf, 2); // the last block's end and the stop at the buffer's end: started again at 0
    // Each further run arrives in the middle of the block being played, as live sound does once started.
    const int nBlocks = 40; // two and a half laps of the buffer
    for (int k = 0; k < nBlocks; ++k)
    {
        Advance(kHalf);
        Write(k + 1);
        Advance(kHalf, (k % 16 == 15) ? 2 : 1);
    }
    m_expected.resize(m_expected.size() - kBlock); // the last run written is still to play
    EXPECT_EQ(m_player->m_nResets.load(), 0u);
    EXPECT_EQ(FirstDifference(m_card.Played(), m_expected), "");
}

TEST_F(SoundPlayerTest, AWriterThatFallsBehindStopsThePlayerAndTheNextWriteStartsAgain)
{
    Make(false);
    Write(0);
    Advance(kHalf, 2);
    Advance(kBlock); // block 0 played; block 1 has not come
    m_card.GrantOutput(kBlock);
    ASSERT_TRUE(WaitReset(1));
    ASSERT_TRUE(zrtest::PumpUntil([&] { return Stopped(); }, 10s));
    EXPECT_EQ(m_player->m_bFirst, 1);
    // Late sound starts afresh: half a block of silence, then the block.
    const size_t nBefore = m_card.PlayedBytes();
    Write(1);
    m_card.GrantOutput(kHalf + kBlock);
    ASSERT_TRUE(m_card.WaitPlayed(nBefore + kHalf + kBlock, 10s));
    const std::vector<BYTE> played = m_card.Played();
    const std::vector<BYTE> b1 = Block(1);
    EXPECT_EQ(std::vector<BYTE>(played.begin() + nBefore, played.begin() + nBefore + kHalf),
              std::vector<BYTE>(kHalf, 0));
    EXPECT_EQ(std::vector<BYTE>(played.begin() + nBefore + kHalf, played.begin() + nBefore + kHalf + kBlock),
              b1);
}

TEST_F(SoundPlayerTest, LiveSoundMoreThanABlockAheadIsCutBack)
{
    Make(false);
    Write(0);
    Write(1);
    Write(2); // two blocks wait behind the one to be played
    m_card.GrantOutput(kHalf);
    ASSERT_TRUE(WaitReset(1));
    ASSERT_TRUE(zrtest::PumpUntil([&] { return Stopped(); }, 10s));
}

TEST_F(SoundPlayerTest, PlaybackSoundMayLeadByALapButNotMore)
{
    Make(true);
    // Remote playback leads in with the whole last block of a silent buffer.
    ExpectLeadIn(kBlock);
    for (int k = 0; k < 15; ++k)
        Write(k);
    Advance(kBlock, 2); // the last block's end and the stop at the buffer's end: started again at 0
    // Fourteen blocks play; the fifteenth is the last one written, so the player has not caught up.
    for (int k = 0; k < 14; ++k)
        Advance(kBlock, 1);
    m_expected.resize(m_expected.size() - kBlock);
    EXPECT_EQ(m_player->m_nResets.load(), 0u);
    EXPECT_EQ(FirstDifference(m_card.Played(), m_expected), "");
}

TEST_F(SoundPlayerTest, PlaybackSoundThatOverwritesWhatIsStillToPlayIsReset)
{
    Make(true);
    for (int k = 0; k < 17; ++k) // the last one lands on block 0, not played yet
        Write(k);
    m_card.GrantOutput(kBlock);
    ASSERT_TRUE(WaitReset(1));
}

TEST_F(SoundPlayerTest, PlaybackSoundStartsAfreshEveryThirtySeconds)
{
    const uint64_t tStart = uint64_t(GetTickCount()) + 100000000ull;
    std::atomic<uint64_t> now{tStart};
    zr::SetTickSource([&] { return now.load(); });
    CSoundPlayer::RestartPacedResetClock();
    Make(true);
    Write(0);
    now = tStart + CSoundPlayer::PACED_RESET_MS;
    m_card.GrantOutput(kBlock);
    ASSERT_TRUE(WaitReset(1));
    m_nNotes = 2; // the lead-in's end and its stop
    ASSERT_TRUE(zrtest::PumpUntil([&] { return m_player->m_nNotifyCount.load() >= m_nNotes; }, 10s));
    ASSERT_TRUE(Stopped());

    // A fresh start: 29.999 s later nothing happens, at 30 s it starts afresh again.
    for (int k = 1; k <= 3; ++k)
        Write(k);
    Advance(kBlock, 2);
    now += CSoundPlayer::PACED_RESET_MS - 1;
    Advance(kBlock, 1);
    EXPECT_EQ(m_player->m_nResets.load(), 1u);
    now += 1;
    m_card.GrantOutput(kBlock);
    ASSERT_TRUE(WaitReset(2));
}

TEST_F(SoundPlayerTest, SilencingStopsTheSoundAndClearsTheBuffer)
{
    Make(false);
    Write(0);
    Advance(kHalf, 2);
    Advance(kHalf);
    ASSERT_TRUE(m_player->SilenceBuffer());
    EXPECT_EQ(m_player->m_dwWriteOffset, 0u);
    const size_t nBefore = m_card.PlayedBytes();
    m_card.GrantOutput(4 * kBlock);
    ASSERT_TRUE(WaitReset(1)); // nothing was written after the silence: the player stops
    const std::vector<BYTE> played = m_card.Played();
    for (size_t i = nBefore; i < played.size(); ++i)
        ASSERT_EQ(played[i], 0) << "byte " << i;
}

// Live sound as it comes: a run a block apart, each a little early or late, the device playing on meanwhile.
// The device's cursor is followed in its stretches (a quarter of a run here), and every notification that a
// stretch passes is waited for, so that the player has judged each position before the next run comes.
class LiveRuns
{
public:
    static constexpr DWORD kRun = 4 * kHalf;
    static constexpr DWORD kSize = SOUND_BUFFER_BLOCKS * kRun;

    LiveRuns(zr::TestSoundCard& card, CSoundPlayer& player) : m_card(card), m_player(player) {}

    static std::vector<BYTE> Run(int k)
    {
        std::vector<BYTE> b(kRun);
        for (DWORD i = 0; i < kRun; ++i)
            b[i] = BYTE((k * 37 + i) % 251 + 1);
        return b;
    }
    // A run written; the one that starts the sound notes where the device's cursor starts.
    void Write(int k)
    {
        const bool bStarts = m_player.m_bFirst != 0;
        const std::vector<BYTE> b = Run(k);
        ASSERT_TRUE(m_player.Write(kRun, b.data()));
        if (bStarts)
        {
            m_player.m_pBuffer->GetCurrentPosition(&m_pos, nullptr);
            m_nStartedAt = m_card.PlayedBytes();
        }
    }
    // The device plays one stretch; the notifications it passes (the end of a run, the buffer's end and its
    // stop) have been handled when this returns.
    void Step()
    {
        // A player that has stopped to start afresh plays nothing until the next run.
        EnterCriticalSection(&m_player.m_cs);
        const bool bStopped = m_player.m_bFirst != 0;
        LeaveCriticalSection(&m_player.m_cs);
        if (bStopped)
            return;
        const DWORD next = m_pos + kHalf;
        unsigned nNotes = (next % kRun == 0 ? 1 : 0) + (next == kSize ? 1 : 0);
        m_pos = next % kSize;
        const size_t nTarget = m_card.PlayedBytes() + kHalf;
        m_card.GrantOutput(kHalf);
        ASSERT_TRUE(m_card.WaitPlayed(nTarget, 10s));
        m_nNotes += nNotes;
        ASSERT_TRUE(zrtest::PumpUntil([&] { return m_player.m_nNotifyCount.load() >= m_nNotes; }, 10s));
    }
    void Steps(int n)
    {
        for (int i = 0; i < n && !::testing::Test::HasFatalFailure(); ++i)
            Step();
    }
    // The sound since it started: silence, then the runs from `first` on, whole and in order.
    std::string PlayedFrom(int first, int nRuns) const
    {
        const std::vector<BYTE> played = m_card.Played();
        size_t at = m_nStartedAt;
        while (at < played.size() && played[at] == 0)
            ++at;
        std::vector<BYTE> want;
        for (int k = first; k < first + nRuns; ++k)
        {
            const std::vector<BYTE> b = Run(k);
            want.insert(want.end(), b.begin(), b.end());
        }
        const std::vector<BYTE> got(played.begin() + std::min(at, played.size()),
                                    played.begin() + std::min(at + want.size(), played.size()));
        return FirstDifference(got, want);
    }
    // After a reset: the stop it made is one more notification.
    void AfterReset()
    {
        ++m_nNotes;
        ASSERT_TRUE(zrtest::PumpUntil([&] { return m_player.m_nNotifyCount.load() >= m_nNotes; }, 10s));
    }

private:
    zr::TestSoundCard& m_card;
    CSoundPlayer& m_player;
    DWORD m_pos = 0;
    size_t m_nStartedAt = 0;
    unsigned m_nNotes = 0;
};

// Runs of live sound come a block apart, as the recorder sends them, but never exactly: each may come up to a
// quarter of a block early or late. The sound starts so that a run comes while the block before it plays,
// with as much room to be early as to be late, so such runs play on without a reset and without a gap: from
// the first run (written at the buffer's start) and from a run that starts the sound again after a burst
// (written further on in the buffer).
TEST_F(SoundPlayerTest, LiveRunsThatComeAQuarterBlockEarlyOrLatePlayOnWithoutAGap)
{
    // Each run's arrival against the steady one, in the device's stretches (a quarter of a run).
    const int jitter[] = {-1, +1, +1, -1, 0, -1, +1, -1, +1, +1, -1, -1, +1, 0, +1, -1, -1, +1, +1, -1};
    const int nRuns = int(std::size(jitter));
    for (const bool bAfterBurst : {false, true})
    {
        SCOPED_TRACE(bAfterBurst ? "after a burst" : "from the first run");
        Make(false, LiveRuns::kRun);
        LiveRuns live(m_card, *m_player);
        int first = 0;
        if (bAfterBurst)
        {
            // Four runs in step, then two at once after a hiccup of the network: more than a block waits, and
            // the player stops, to start again with the next run, further on in the buffer.
            live.Write(0);
            for (int k = 1; k < 4; ++k)
            {
                live.Steps(4);
                live.Write(k);
            }
            live.Steps(4);
            live.Write(4);
            live.Write(5);
            for (int i = 0; i < 8 && m_player->m_nResets.load() == 0 && !HasFatalFailure(); ++i)
                live.Step();
            ASSERT_EQ(m_player->m_nResets.load(), 1u);
            live.AfterReset();
            ASSERT_TRUE(Stopped());
            ASSERT_EQ(m_player->m_dwWriteOffset, 6 * LiveRuns::kRun);
            first = 6;
        }
        const unsigned nResets = m_player->m_nResets.load();
        live.Write(first);
        int nAt = 0; // stretches since the start
        for (int i = 1; i < nRuns; ++i)
        {
            const int nArrival = 4 * i + jitter[i];
            live.Steps(nArrival - nAt);
            nAt = nArrival;
            ASSERT_EQ(m_player->m_nResets.load(), nResets) << "before run " << first + i;
            live.Write(first + i);
        }
        live.Steps(4 * nRuns - nAt); // the last run's steady time: the runs before it have played
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(m_player->m_nResets.load(), nResets);
        EXPECT_EQ(live.PlayedFrom(first, nRuns - 1), "");
        m_player->StopThread();
        m_player->Close();
        m_player.reset();
        m_card.ClearPlayed();
    }
}

TEST(SoundPlayerNoDevice, EveryWriteFailsQuietly)
{
    zr::TestSoundCard card;
    card.SetOutputPresent(false);
    zr::SetTestSoundCard(&card);
    CMainDlgMedia owner;
    CSoundPlayer player(&owner);
    EXPECT_EQ(player.m_pDS, nullptr);
    const WAVEFORMATEX format = zrtest::Pcm8kMono();
    EXPECT_EQ(player.CreateBuffer(&format, kBlock, 1), -1);
    const std::vector<BYTE> b = Block(0);
    EXPECT_FALSE(player.Write(kBlock, b.data()));
    EXPECT_FALSE(player.SilenceBuffer());
    player.StopThread();
    player.Close();
    zr::SetTestSoundCard(nullptr);
}

} // namespace
