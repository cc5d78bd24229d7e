// The local player's sound, on a set downloaded from the recorder simulator (whose channels each carry a
// tone of 301 + 100 x channel Hz), played into the test sound card in real time: at speed 1 the heard
// channel's tone comes block after block without a gap, SelAudio switches to another channel's tone, any
// other speed is silent (the sound device is closed) and speed 1 brings the sound back; an entry without
// sound, or a computer without a sound output, starts no sound at all; a heard channel that the entry does
// not carry gives way to the entry's lowest channel with sound.
#include "player_test_util.h"

#include "audiothread.h"
#include "g711.h"
#include "sim_media.h"

#include "afxsound.h"

#include <gtest/gtest.h>

using namespace localtest;
using namespace std::chrono_literals;

namespace
{

constexpr int kFps = 5;
const uint32_t T0 = zrsim::CatalogDayStart(2026, 5, 12) + 10 * 3600;
constexpr int kToneBlocks = 25; // the simulator's tone loop: one second of 40 ms blocks
constexpr size_t kBlockSamples = AUDIO_BLOCK_SIZE;
constexpr UINT kSetting = 2; // 13 blocks per run
constexpr size_t kRunSamples = (kSetting * 4 + 5) * kBlockSamples;

// "snd": 30 s with sound on channels 0 to 3, 10 s with sound on channels 1 and 2, 10 s on channels 0 and 1
// without sound.
const DownloadedSets& Sets()
{
    static const DownloadedSets sets(
        kFps, {Seg(T0, T0 + 29, 0xF), Seg(T0 + 40, T0 + 49, 0x6), Seg(T0 + 60, T0 + 69, 0x3, 1, false)},
        {{T0, T0 + 69, "snd"}});
    return sets;
}

std::vector<short> Samples(const std::vector<BYTE>& bytes)
{
    std::vector<short> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = short(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return out;
}

std::vector<short> Tone(int channel)
{
    std::vector<short> tone;
    for (uint8_t c : zrsim::MakeToneLoop(channel))
        tone.push_back(MuLawToPcm(c));
    return tone;
}

// The block of a channel's tone loop that the samples at nAt are, or -1.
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

// Where a channel's tone is first heard at or after nFrom (sample by sample), or the end.
size_t FindTone(const std::vector<short>& played, size_t nFrom, const std::vector<short>& tone)
{
    size_t at = nFrom;
    while (at + kBlockSamples <= played.size() && BlockOfTone(played, at, tone) < 0)
        ++at;
    return at;
}

class LocalSoundTest : public ::testing::Test
{
protected:
    zr::TestSoundCard card;
    std::unique_ptr<PlayerRig> rig;

    void SetUp() override
    {
        ASSERT_TRUE(Sets().ok);
        card.SetOutputPace(zr::TestSoundCard::Pace::Clock);
        zr::SetTestSoundCard(&card);
        rig = std::make_unique<PlayerRig>();
        rig->main.m_bHasWaveOut = 1;
        rig->main.m_byAudioBuf[2] = kSetting;
    }
    void TearDown() override
    {
        rig.reset();
        EXPECT_EQ(card.OpenOutputs(), 0);
        zr::SetTestSoundCard(nullptr);
    }
    bool StartAt(DWORD t) { return rig->Build(Sets().root.download(), "snd", t) && rig->Start(); }
    bool AudioRuns() { return rig->player->m_nAudioThreadID.load() != 0; }
    // The sound output is the player's thread's to make and replace: it is looked at under the lock it is
    // replaced under, never while that thread may be changing it.
    CAudioThread* AudioThread()
    {
        EnterCriticalSection(&rig->player->m_csQueue);
        CAudioThread* p = rig->player->m_pAudioThread;
        LeaveCriticalSection(&rig->player->m_csQueue);
        return p;
    }
    // Resets of the sound output's player (0 without an output).
    unsigned AudioResets()
    {
        EnterCriticalSection(&rig->player->m_csQueue);
        CAudioThread* p = rig->player->m_pAudioThread;
        const unsigned n = p != nullptr && p->m_pPlayer != nullptr ? p->m_pPlayer->m_nResets.load() : 0;
        LeaveCriticalSection(&rig->player->m_csQueue);
        return n;
    }
    // Waits until nSamples more have been played.
    bool PlayMore(size_t nSamples) { return card.WaitPlayed(card.PlayedBytes() + 2 * nSamples, 20s); }
    // Every block from nAt to the end is the next of the tone's loop; the count of blocks checked.
    int ExpectInOrder(const std::vector<short>& played, size_t nAt, const std::vector<short>& tone)
    {
        const int nFirst = BlockOfTone(played, nAt, tone);
        EXPECT_GE(nFirst, 0);
        const int nBlocks = int((played.size() - nAt) / kBlockSamples);
        for (int k = 0; k < nBlocks && nFirst >= 0; ++k)
        {
            const int nBlock = BlockOfTone(played, nAt + size_t(k) * kBlockSamples, tone);
            EXPECT_EQ(nBlock, (nFirst + k) % kToneBlocks) << "block " << k;
            if (nBlock != (nFirst + k) % kToneBlocks)
                break;
        }
        return nBlocks;
    }
};

} // namespace

TEST_F(LocalSoundTest, TheHeardChannelsTonePlaysInOrderAtSpeedOneAndSelAudioSwitchesIt)
{
    ASSERT_TRUE(StartAt(T0 + 5));
    ASSERT_TRUE(zrtest::PumpUntil([&] { return AudioRuns(); }, 20s));
    EXPECT_EQ(rig->main.m_nAudioChannel.load(), 0); // none was heard: the entry's lowest channel with sound
    EXPECT_EQ(card.OpenOutputs(), 1);
    // The lead-in and three seconds of sound.
    ASSERT_TRUE(PlayMore(2 * kRunSamples + 3 * kToneBlocks * kBlockSamples));
    const std::vector<short> tone0 = Tone(0);
    std::vector<short> played = Samples(card.Played());
    const size_t nAt = FindTone(played, 0, tone0);
    for (size_t i = 0; i < nAt; ++i)
        ASSERT_EQ(played[i], 0) << "only silence leads in; sample " << i;
    EXPECT_GE(ExpectInOrder(played, nAt, tone0), 2 * kToneBlocks);
    EXPECT_EQ(rig->main.GetChannelAudioState(VIEW_LOCAL_PLAY, 0), 2);
    EXPECT_EQ(rig->main.GetChannelAudioState(VIEW_LOCAL_PLAY, 1), 1);

    // SelAudio: what was queued plays out, then channel 1's tone comes, again without a gap.
    rig->main.NextAudioChannel();
    ASSERT_EQ(rig->main.m_nAudioChannel.load(), 1);
    const size_t nSwitched = card.PlayedBytes() / 2;
    ASSERT_TRUE(PlayMore(3 * kRunSamples + kToneBlocks * kBlockSamples));
    played = Samples(card.Played());
    const std::vector<short> tone1 = Tone(1);
    const size_t nAt1 = FindTone(played, nSwitched, tone1);
    ASSERT_LT(nAt1 + kBlockSamples, played.size()) << "channel 1's tone is not heard";
    EXPECT_GE(ExpectInOrder(played, nAt1, tone1), kToneBlocks);
    ASSERT_NE(AudioThread(), nullptr);
    EXPECT_EQ(AudioResets(), 0u);
}

TEST_F(LocalSoundTest, OtherSpeedsAreSilentAndSpeedOneBringsTheSoundBack)
{
    ASSERT_TRUE(StartAt(T0 + 3));
    ASSERT_TRUE(zrtest::PumpUntil([&] { return AudioRuns(); }, 20s));
    ASSERT_TRUE(PlayMore(kRunSamples));
    for (int code : {LPLAY_FORWARD, LPLAY_SLOW_FORWARD, LPLAY_PAUSE, LPLAY_BACKWARD})
    {
        rig->player->SetPlayMode(code);
        // The sound stops with the mode change: the audio thread and its device are gone at once.
        EXPECT_EQ(AudioThread(), nullptr) << "code " << code;
        EXPECT_EQ(card.OpenOutputs(), 0) << "code " << code;
        const size_t nOutputs = card.OutputsOpened();
        rig->Run(400ms);
        EXPECT_FALSE(AudioRuns()) << "code " << code;
        EXPECT_EQ(card.OutputsOpened(), nOutputs) << "code " << code;
    }
    // Normal play again: the sound starts afresh at the picture's place, and it is the tone again.
    rig->player->SetPlayMode(LPLAY_PLAY);
    ASSERT_TRUE(zrtest::PumpUntil([&] { return AudioRuns(); }, 20s));
    const size_t nFrom = card.PlayedBytes() / 2;
    ASSERT_TRUE(PlayMore(2 * kRunSamples + kToneBlocks * kBlockSamples));
    const std::vector<short> played = Samples(card.Played());
    const std::vector<short> tone0 = Tone(0);
    const size_t nAt = FindTone(played, nFrom, tone0);
    ASSERT_LT(nAt + kBlockSamples, played.size()) << "the tone is not heard again";
    EXPECT_GE(ExpectInOrder(played, nAt, tone0), kToneBlocks / 2);
}

TEST_F(LocalSoundTest, AHeardChannelTheEntryLacksGivesWayToItsLowestChannelWithSound)
{
    rig->main.m_nAudioChannel = 3; // heard before, but the entry carries channels 1 and 2 only
    ASSERT_TRUE(StartAt(T0 + 42));
    ASSERT_TRUE(zrtest::PumpUntil([&] { return AudioRuns(); }, 20s));
    EXPECT_EQ(rig->main.m_nAudioChannel.load(), 1);
    ASSERT_TRUE(PlayMore(2 * kRunSamples + kToneBlocks * kBlockSamples));
    const std::vector<short> played = Samples(card.Played());
    const size_t nAt = FindTone(played, 0, Tone(1));
    ASSERT_LT(nAt + kBlockSamples, played.size()) << "channel 1's tone is not heard";
    EXPECT_GE(ExpectInOrder(played, nAt, Tone(1)), kToneBlocks);
}

TEST_F(LocalSoundTest, NoSoundStartsForAnEntryWithoutSoundOrWithoutASoundOutput)
{
    struct Case
    {
        const char* name;
        DWORD start;
        BYTE bHasWaveOut;
    };
    for (const Case& c : {Case{"entry without sound", T0 + 62, 1}, Case{"no sound output", T0 + 5, 0}})
    {
        SCOPED_TRACE(c.name);
        rig = std::make_unique<PlayerRig>();
        rig->main.m_bHasWaveOut = c.bHasWaveOut;
        ASSERT_TRUE(StartAt(c.start));
        // A second or two of pictures at speed 1.
        ASSERT_TRUE(rig->WaitCount(4 * kFps));
        EXPECT_FALSE(AudioRuns());
        EXPECT_EQ(AudioThread(), nullptr);
        EXPECT_EQ(card.OutputsOpened(), 0);
        rig.reset();
    }
}
