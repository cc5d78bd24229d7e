// The local player on file sets made by a real download from the recorder simulator, decoded by real
// decoders into a video window: every speed forward and backward paces the pictures by the recorded time at
// its rate and in its direction, with the key frames the speed shows; pause and single pictures; a seek lands
// on the asked second; a play or a view's seek at a time between key frames shows that time first; the play
// goes on past a damaged record and across the sets of a cut download, and jumps to another entry; the ends
// pause; a wrong watermark pauses with the warning.
#include "player_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

using namespace localtest;
using namespace std::chrono_literals;

namespace
{

constexpr int kFps = 5;
const uint32_t T0 = zrsim::CatalogDayStart(2026, 4, 7) + 14 * 3600;
// "sparse": 30 s on four channels from T1 with a key frame every 5 s.
const uint32_t T1 = T0 + 3600;
constexpr int kSparseKeySeconds = 5;

// The downloads made once for every case, each in a folder of its own: "rec" (40 s on four channels, a
// gap, 20 s on two), "cut" (30 s on two channels, cut into several sets by the size limit) and "marked"
// (the first 10 s of "rec", channel 2's frames of second 6 with a wrong watermark).
class Downloads
{
public:
    TempRoot rec;
    TempRoot cut;
    TempRoot marked;
    TempRoot sparse;
    bool ok = false;

    static Downloads& Get()
    {
        static Downloads d;
        return d;
    }

private:
    Downloads()
    {
        zrsim::SimConfig config = PlayerSimConfig(kFps);
        config.catalog.Add(Seg(T0, T0 + 39, 0xF, 0x01));
        config.catalog.Add(Seg(T0 + 50, T0 + 69, 0x3, 0x03));
        ok = DownloadFromSimulator(config, rec.root(), T0, T0 + 69, "rec") &&
             DownloadFromSimulator(config, cut.root(), T0, T0 + 29, "cut", 300000);
        config.script.download.wrongMarkSecond = T0 + 6;
        config.script.download.wrongMarkChannel = 2;
        ok = ok && DownloadFromSimulator(config, marked.root(), T0, T0 + 9, "rec");
        zrsim::SimConfig sparseConfig = PlayerSimConfig(kFps);
        sparseConfig.video.gopFrames = kSparseKeySeconds * kFps;
        sparseConfig.video.loopSeconds = 2 * kSparseKeySeconds;
        sparseConfig.catalog.Add(Seg(T1, T1 + 29, 0xF, 0x01));
        ok = ok && DownloadFromSimulator(sparseConfig, sparse.root(), T1, T1 + 29, "sparse");
    }
};

class LocalPlayerTest : public ::testing::Test
{
protected:
    // Both outlive the rig's player and decoders.
    StepClock clock;
    DrawnPictures drawn;
    PlayerRig rig;

    void SetUp() override { ASSERT_TRUE(Downloads::Get().ok); }
    bool StartAt(const TempRoot& dir, const char* name, DWORD t)
    {
        return rig.Build(dir.download(), name, t) && rig.Start();
    }
    // The first picture shown (not only decoded) since a mark, of a generation after nAfterGen.
    std::optional<Delivered> FirstShown(size_t from, LONG nAfterGen)
    {
        for (const Delivered& d : rig.Delivered_(from))
            if (!d.decodeOnly && d.generation > nAfterGen)
                return d;
        return std::nullopt;
    }
    // Deliveries of one channel since a mark.
    std::vector<Delivered> OfChannel(size_t from, int ch)
    {
        std::vector<Delivered> out;
        for (const Delivered& d : rig.Delivered_(from))
            if (d.channel == ch)
                out.push_back(d);
        return out;
    }
};

struct SpeedCase
{
    const char* name;
    DWORD start;              // seconds after T0
    std::vector<int> codes;   // sent after normal play has begun
    int direction;            // +1 forward, -1 backward
    double factor;            // recorded seconds per wall second
    int keyEvery;             // 0: every frame; n: every n-th key frame (n seconds apart)
};

void PrintTo(const SpeedCase& c, std::ostream* os)
{
    *os << c.name;
}

class SpeedTest : public LocalPlayerTest, public ::testing::WithParamInterface<SpeedCase>
{
};

} // namespace

TEST_P(SpeedTest, PicturesArePacedByTheRecordedTimeAtTheSpeedsRateAndDirection)
{
    const SpeedCase& c = GetParam();
    rig.paceClock = &clock;
    ASSERT_TRUE(StartAt(Downloads::Get().rec, "rec", T0 + c.start));
    ASSERT_TRUE(rig.WaitCount(1)); // normal play has begun; the held clock keeps it at its first picture
    for (int code : c.codes)
        rig.player->SetPlayMode(code);
    // A seek back to the start begins the speed's pictures afresh: a new generation, anchored at its first.
    rig.player->RequestSeek(T0 + c.start);
    ASSERT_TRUE(zrtest::PumpUntil([&] { return rig.player->m_nSeekState == LSEEK_IDLE; }));
    // Enough pictures for the rate and the spacing: three or four steps, or up to the end of the recording.
    const double wallMs = std::min(6000.0, std::max(1500.0, (c.keyEvery ? c.keyEvery * 3.5 : 3.0) * 1000 / c.factor));
    clock.Run((DWORD)wallMs);
    ASSERT_TRUE(
        zrtest::PumpUntil([&] { return rig.player->m_nPlayMode == LPLAY_PAUSE || clock.AtLimit(); }, 60s));
    std::vector<Delivered> run = rig.Delivered_();
    const LONG gen = run.back().generation;
    std::erase_if(run, [&](const Delivered& d) { return d.generation != gen; });
    ASSERT_GE(run.size(), 3u) << "too few pictures";

    // Each picture is handed on when the one before it falls due: the anchor's clock time plus the recorded
    // time from the anchor (less 100 ms) at the speed's rate, in its direction. The recorded time counts
    // microseconds in 1/1024 of a millisecond, as the player's pacing does.
    auto media = [](const Delivered& d) { return (double)d.sec * 1000 + d.usec / 1024; };
    const double anchor = media(run.front()) - 100;
    for (size_t i = 1; i < run.size(); ++i)
    {
        const double due = std::max(0.0, (media(run[i - 1]) - anchor) * c.direction / c.factor);
        EXPECT_NEAR(double(run[i].tick - run.front().tick), due, 1.0)
            << "picture " << i << " of channel " << run[i].channel << " at " << run[i].sec - T0 << " s";
    }

    // Channel 0's pictures: every frame, or every n-th key frame, in the speed's direction.
    std::vector<Delivered> ch0;
    for (const Delivered& d : run)
        if (d.channel == 0)
            ch0.push_back(d);
    ASSERT_GE(ch0.size(), 3u) << "too few pictures";
    auto segment = [](DWORD sec) { return sec < T0 + 40 ? 0 : 1; };
    for (size_t i = 1; i < ch0.size(); ++i)
    {
        if (segment(ch0[i].sec) != segment(ch0[i - 1].sec))
            continue; // across the gap between the recordings
        const LONGLONG step = (ch0[i].Ms() - ch0[i - 1].Ms()) * c.direction;
        if (c.keyEvery == 0)
        {
            EXPECT_EQ(step, 1000 / kFps) << i;
        }
        else
        {
            EXPECT_TRUE(ch0[i].key) << i;
            EXPECT_EQ(step, 1000 * c.keyEvery) << i;
        }
    }
    // The pictures are the channels' own, stamped with the player's clock.
    for (UINT ch = 0; ch < 4; ++ch)
    {
        EXPECT_TRUE(zrtest::PumpUntil([&] { return rig.PictureChannel(ch) == (int)ch + 1; })) << ch;
        EXPECT_GE(rig.video->m_tFrameTime[ch].load(), (LONG)T0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, SpeedTest,
    ::testing::Values(SpeedCase{"normal", 5, {}, +1, 1, 0}, SpeedCase{"speed2", 2, {3}, +1, 2, 1},
                      SpeedCase{"speed3", 0, {3, 3}, +1, 4, 2}, SpeedCase{"speed4", 0, {3, 3, 3}, +1, 16, 3},
                      SpeedCase{"speed5", 0, {3, 3, 3, 3}, +1, 64, 4},
                      SpeedCase{"speed6", 0, {3, 3, 3, 3, 3}, +1, 256, 5},
                      SpeedCase{"slowForward", 5, {11}, +1, 0.5, 0}, SpeedCase{"back2", 30, {2}, -1, 1, 1},
                      SpeedCase{"back3", 36, {2, 2}, -1, 4, 2}, SpeedCase{"back4", 39, {2, 2, 2}, -1, 16, 3},
                      SpeedCase{"back5", 39, {2, 2, 2, 2}, -1, 64, 4},
                      SpeedCase{"back6", 39, {2, 2, 2, 2, 2}, -1, 256, 5},
                      SpeedCase{"slowBackward", 30, {10}, -1, 0.5, 1}),
    [](const ::testing::TestParamInfo<SpeedCase>& info) { return std::string(info.param.name); });

TEST_F(LocalPlayerTest, StartLaysTheWindowOutAndPlaysFromTheRequestedSecond)
{
    ASSERT_TRUE(StartAt(Downloads::Get().rec, "rec", T0 + 12));
    ASSERT_TRUE(rig.WaitCount(4));
    std::vector<Delivered> first = rig.Delivered_();
    EXPECT_EQ(first[0].sec, T0 + 12);
    EXPECT_TRUE(first[0].key);
    EXPECT_EQ(rig.video->m_nViewMode.load(), (UINT)VIEW_LOCAL_PLAY);
    EXPECT_EQ(rig.video->m_nDivision.load(), 1u); // four channels: the four-way split
    EXPECT_EQ(rig.video->m_nPageCount[0], 4u);
    // The slider spans the entry (one set, joined segments): 0 .. 69 s, at 12 s.
    EXPECT_TRUE(zrtest::PumpUntil([&] { return rig.main.m_nSliderRange == 69 && rig.main.m_nSliderPos >= 12; }));
    EXPECT_EQ(rig.main.m_nButtons.load(), LPLAY_PLAY);
    // The clocks are handed the time of the pictures shown.
    EXPECT_TRUE(zrtest::PumpUntil([&] { return rig.main.m_tClock.load() >= (LONG)(T0 + 13); }));
    EXPECT_LE(rig.main.m_tClock.load(), (LONG)(T0 + 69));
    rig.Stop();
    EXPECT_EQ(rig.video->m_nViewMode.load(), (UINT)VIEW_IDLE);
    EXPECT_EQ(rig.main.LogCodes(), (std::vector<DWORD>{0x401, 0x402}));
}

TEST_F(LocalPlayerTest, PauseStopsThePicturesAndSinglePicturesShowEachChannelOnce)
{
    ASSERT_TRUE(StartAt(Downloads::Get().rec, "rec", T0 + 10));
    ASSERT_TRUE(rig.WaitCount(8));
    rig.player->SetPlayMode(LPLAY_PAUSE);
    EXPECT_EQ(rig.player->m_nSpeed.load(), 7);
    rig.Run(100ms); // a frame being paced is handed on
    const size_t paused = rig.Count();
    rig.Run(400ms);
    EXPECT_EQ(rig.Count(), paused);

    // Next picture: one frame of each of the four channels, in recorded order, then paused again.
    const DWORD tBefore = rig.Delivered_().back().sec;
    rig.player->SetPlayMode(LPLAY_STEP_FORWARD);
    ASSERT_TRUE(zrtest::PumpUntil([&] { return rig.player->m_nPlayMode == LPLAY_PAUSE; }));
    rig.Run(200ms);
    std::vector<Delivered> step = rig.Delivered_(paused);
    ASSERT_EQ(step.size(), 4u);
    int channels = 0;
    for (const Delivered& d : step)
    {
        channels |= 1 << d.channel;
        EXPECT_GE(d.sec, tBefore);
    }
    EXPECT_EQ(channels, 0xF);

    // Previous picture: the key frame before, of each channel once, going back.
    const size_t mark = rig.Count();
    rig.player->SetPlayMode(LPLAY_STEP_BACK);
    ASSERT_TRUE(zrtest::PumpUntil([&] { return rig.player->m_nPlayMode == LPLAY_PAUSE && rig.Count() > mark; }));
    rig.Run(200ms);
    std::vector<Delivered> back = rig.Delivered_(mark);
    ASSERT_EQ(back.size(), 4u);
    for (const Delivered& d : back)
    {
        EXPECT_TRUE(d.key);
        EXPECT_LE(d.sec, step[0].sec);
    }
}

TEST_F(LocalPlayerTest, ASeekLandsOnTheAskedSecond)
{
    ASSERT_TRUE(StartAt(Downloads::Get().rec, "rec", T0 + 2));
    ASSERT_TRUE(rig.WaitCount(4));
    for (DWORD target : {T0 + 30, T0 + 7, T0 + 55, T0 + 20})
    {
        SCOPED_TRACE(target - T0);
        const size_t mark = rig.Count();
        rig.player->RequestSeek(target);
        ASSERT_TRUE(rig.WaitCount(mark + 1));
        // Frames already on their way may still come; the first of the new generation is the target's key.
        ASSERT_TRUE(zrtest::PumpUntil([&] {
            for (const Delivered& d : rig.Delivered_(mark))
                if (d.sec == target)
                    return true;
            return false;
        }));
        std::vector<Delivered> after = rig.Delivered_(mark);
        const LONG gen = after.back().generation;
        for (const Delivered& d : after)
        {
            if (d.generation != gen)
                continue;
            EXPECT_EQ(d.sec, target);
            EXPECT_TRUE(d.key);
            EXPECT_EQ(d.usec, 0u);
            break;
        }
    }
    // The slider's release while paused shows one picture per channel at the new place, then pauses.
    rig.player->SetPlayMode(LPLAY_PAUSE);
    rig.Run(100ms);
    const size_t mark = rig.Count();
    rig.player->SeekToSliderPos(25);
    ASSERT_TRUE(zrtest::PumpUntil([&] { return rig.Count() >= mark + 4 && rig.player->m_nPlayMode == LPLAY_PAUSE; }));
    rig.Run(200ms);
    std::vector<Delivered> shown = rig.Delivered_(mark);
    ASSERT_EQ(shown.size(), 4u);
    for (const Delivered& d : shown)
        EXPECT_EQ(d.sec, T0 + 25);
}

// Key frames every 5 s: a play or a view's seek at a time between them decodes from the key frame before
// that time without showing or pacing what lies before it, and shows the asked time first.
TEST_F(LocalPlayerTest, APlayOrAViewsSeekBetweenKeyFramesShowsTheAskedTimeFirst)
{
    rig.paceClock = &clock;
    rig.main.m_pPictureObserver = &drawn;
    // The frames of a generation up to its first picture shown: each shown channel's key frame before t and
    // the frames after it, decoded only, then the picture of t. The decoders then draw t first on every
    // channel.
    auto showsAskedTimeFirst = [&](size_t from, LONG nAfterGen, DWORD t)
    {
        ASSERT_TRUE(zrtest::PumpUntil([&] { return FirstShown(from, nAfterGen).has_value(); }));
        const Delivered shown = *FirstShown(from, nAfterGen);
        EXPECT_EQ(shown.sec, t);
        EXPECT_EQ(shown.usec, 0u);
        const DWORD tKey = t - (t - T1) % kSparseKeySeconds;
        int keyed = 0;
        for (const Delivered& d : rig.Delivered_(from))
        {
            if (d.generation != shown.generation || !d.decodeOnly)
                continue;
            EXPECT_GE(d.sec, tKey);
            EXPECT_LT(d.sec, t);
            if (!(keyed & (1 << d.channel)))
            {
                EXPECT_TRUE(d.key && d.sec == tKey) << "channel " << d.channel << " begins at " << d.sec - T1;
            }
            keyed |= 1 << d.channel;
        }
        EXPECT_EQ(keyed, 0xF);
        clock.Run(1000);
        ASSERT_TRUE(zrtest::PumpUntil([&] {
            for (int ch = 0; ch < 4; ++ch)
                if (drawn.First(ch, shown.generation).sec == 0)
                    return false;
            return true;
        })) << "not every channel drew a picture";
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(drawn.First(ch, shown.generation).sec, t) << "channel " << ch;
    };

    // A play from the local views at 7 s; the clock is held, so what comes before the asked time is not paced.
    ASSERT_TRUE(StartAt(Downloads::Get().sparse, "sparse", T1 + 7));
    ASSERT_TRUE(zrtest::PumpUntil([&] { return FirstShown(0, -1).has_value(); }));
    EXPECT_EQ(clock.Now(), 1000u);
    EXPECT_EQ(rig.main.m_tFirstClock.load(), (LONG)(T1 + 7));
    showsAskedTimeFirst(0, -1, T1 + 7);

    // The running player moved by the day view and by a bookmark.
    const struct
    {
        LocalSeekView view;
        const char* set;
        DWORD t;
    } seeks[] = {{SEEK_FROM_DAY_VIEW, "", T1 + 18}, {SEEK_FROM_BOOKMARK, "sparse", T1 + 12}};
    for (const auto& seek : seeks)
    {
        SCOPED_TRACE(seek.t - T1);
        const size_t mark = rig.Count();
        const LONG gen = rig.Delivered_().back().generation;
        ASSERT_TRUE(SeekRunningPlayer(rig.video, rig.player, seek.view, seek.set, seek.t));
        showsAskedTimeFirst(mark, gen, seek.t);
    }
    rig.Stop();
}

namespace
{

// The sparse set with the first record of one second damaged: its coded length reaching far past the file, or
// raised so that the record ends inside the records that follow.
struct DamagedStartCase
{
    const char* name;
    DWORD damaged; // seconds after T1: the second whose first record is damaged
    DWORD raise;   // 0: the length 0x7FFFFFF0; else this much more than the record's own
    DWORD asked;   // the time asked for
    DWORD shown;   // the first second shown
    bool running;  // a running player moved by the view (else the view starts a new play)
    LocalSeekView view;
};

void PrintTo(const DamagedStartCase& c, std::ostream* os)
{
    *os << c.name;
}

class DamagedStartTest : public LocalPlayerTest, public ::testing::WithParamInterface<DamagedStartCase>
{
};

} // namespace

// A play or a view's seek at or near a damaged record shows the asked second, or the next one when the asked
// second is the damaged one, and the clocks show it. Each shown channel is decoded from its last key frame
// before that second with only the damaged record left out; the damaged record's own channel, whose pictures
// up to its next key frame would be made from what that record held, shows again from that key frame.
TEST_P(DamagedStartTest, ShowsTheAskedOrNextGoodSecondDecodedFromGoodKeyFrames)
{
    const DamagedStartCase& c = GetParam();
    TempRoot dir;
    for (const std::string& file : Downloads::Get().sparse.Files())
        std::filesystem::copy_file(Downloads::Get().sparse.download() + file, dir.download() + file);
    const DWORD dwDamaged = DamageFirstRecordOf(dir.download() + "sparse.vid", T1 + c.damaged,
                                                c.raise ? c.raise : 0x7FFFFFF0u, c.raise != 0);
    ASSERT_NE(dwDamaged, 0u);
    FrameInfo damaged{};
    ParseFrameHeader(ReadBytes(dir.download() + "sparse.vid").data() + dwDamaged + FRAME_DESC_OFFSET,
                     FRAME_DESC_SIZE, &damaged);
    const int chDamaged = damaged.m_byChannel;
    ASSERT_NE(c.shown % kSparseKeySeconds, 0u) << "the case needs pictures from before the shown second";

    rig.paceClock = &clock;
    rig.main.m_pPictureObserver = &drawn;
    const char* set = c.view == SEEK_FROM_DAY_VIEW ? "" : "sparse";
    size_t mark = 0;
    LONG gen = -1;
    if (c.running)
    {
        ASSERT_TRUE(StartAt(dir, "sparse", T1 + 27));
        ASSERT_TRUE(zrtest::PumpUntil([&] { return FirstShown(0, -1).has_value(); }));
        mark = rig.Count();
        gen = rig.Delivered_().back().generation;
        ASSERT_TRUE(SeekRunningPlayer(rig.video, rig.player, c.view, set, T1 + c.asked));
    }
    else
    {
        ASSERT_TRUE(StartAt(dir, set, T1 + c.asked));
    }
    ASSERT_TRUE(zrtest::PumpUntil([&] { return FirstShown(mark, gen).has_value(); }));
    const Delivered shown = *FirstShown(mark, gen);
    EXPECT_EQ(shown.sec, T1 + c.shown);
    // The held pacing clock keeps the player at that picture: the clocks show its time.
    EXPECT_EQ(rig.main.m_tClock.load(), (LONG)(T1 + c.shown));
    if (!c.running)
    {
        EXPECT_EQ(rig.main.m_tFirstClock.load(), (LONG)(T1 + c.shown));
    }

    // Decoded without being shown: every frame of each channel from its key frame before the shown second,
    // none of the damaged record's channel.
    const DWORD tKey = T1 + c.shown - c.shown % kSparseKeySeconds;
    std::vector<Delivered> decoded[4];
    for (const Delivered& d : rig.Delivered_(mark))
        if (d.generation == shown.generation && d.decodeOnly && d.channel < 4)
            decoded[d.channel].push_back(d);
    for (int ch = 0; ch < 4; ++ch)
    {
        SCOPED_TRACE(ch);
        if (ch == chDamaged)
        {
            EXPECT_TRUE(decoded[ch].empty());
            continue;
        }
        ASSERT_EQ(decoded[ch].size(), (size_t)(T1 + c.shown - tKey) * kFps);
        EXPECT_TRUE(decoded[ch].front().key && decoded[ch].front().sec == tKey);
        EXPECT_EQ(decoded[ch].back().sec, T1 + c.shown - 1);
    }

    // The decoders draw the shown second first, the damaged record's channel its next key frame.
    clock.Run(2 * kSparseKeySeconds * 1000);
    ASSERT_TRUE(zrtest::PumpUntil(
        [&]
        {
            for (int ch = 0; ch < 4; ++ch)
                if (drawn.First(ch, shown.generation).sec == 0)
                    return false;
            return true;
        }))
        << "not every channel drew a picture";
    for (int ch = 0; ch < 4; ++ch)
    {
        const DWORD tFirst = ch == chDamaged ? tKey + kSparseKeySeconds : T1 + c.shown;
        EXPECT_EQ(drawn.First(ch, shown.generation).sec, tFirst) << "channel " << ch;
    }
    rig.Stop();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStartTest,
    ::testing::Values(
        DamagedStartCase{"bookmarkPlayAtTheDamagedSecond", 7, 0, 7, 8, false, SEEK_FROM_BOOKMARK},
        DamagedStartCase{"dayViewSeekAtTheDamagedSecond", 22, 0, 22, 23, true, SEEK_FROM_DAY_VIEW},
        DamagedStartCase{"dayViewSeekRightAfterADamagedKeyFrame", 5, 0, 6, 6, true, SEEK_FROM_DAY_VIEW},
        DamagedStartCase{"bookmarkSeekPastADamagedRecord", 16, 0, 18, 18, true, SEEK_FROM_BOOKMARK},
        DamagedStartCase{"bookmarkSeekPastARecordOfAWrongLength", 16, 5000, 18, 18, true, SEEK_FROM_BOOKMARK},
        DamagedStartCase{"dayViewPlayAtTheSetsDamagedFirstRecord", 0, 0, 0, 1, false, SEEK_FROM_DAY_VIEW},
        DamagedStartCase{"bookmarkSeekAfterTheSetsDamagedFirstRecord", 0, 0, 3, 3, true, SEEK_FROM_BOOKMARK},
        DamagedStartCase{"eventListSeekToASegmentWithADamagedFirstRecord", 0, 0, 4, 1, true,
                         SEEK_FROM_EVENT_LIST}),
    [](const ::testing::TestParamInfo<DamagedStartCase>& info) { return std::string(info.param.name); });

// A record at 7 s whose coded length was raised (it still ends inside the file): play goes on at the next
// second; the frames passed over held what the following ones refer to, so each channel shows no picture
// again before its next key frame (at 10 s), none made from missing references.
TEST_F(LocalPlayerTest, AfterADamagedRecordEachChannelShowsAgainFromItsNextKeyFrame)
{
    TempRoot damaged;
    for (const std::string& file : Downloads::Get().sparse.Files())
        std::filesystem::copy_file(Downloads::Get().sparse.download() + file, damaged.download() + file);
    const std::string vidPath = damaged.download() + "sparse.vid";
    std::vector<uint8_t> vid = ReadBytes(vidPath);
    size_t at = 64;
    while (at + 192 <= vid.size() - 64 && LoadLE32(&vid[at + 24]) != T1 + 7)
        at += 192 + LoadLE32(&vid[at + 28]);
    ASSERT_LE(at + 192, vid.size() - 64);
    StoreLE32(&vid[at + 28], LoadLE32(&vid[at + 28]) + 5000);
    ASSERT_LE(at + 192 + LoadLE32(&vid[at + 28]), vid.size() - 64);
    std::ofstream(vidPath, std::ios::binary | std::ios::trunc).write((const char*)vid.data(), (std::streamsize)vid.size());

    rig.paceClock = &clock;
    clock.Run(3600 * 1000);
    rig.main.m_pPictureObserver = &drawn;
    ASSERT_TRUE(StartAt(damaged, "sparse", T1 + 5));
    ASSERT_TRUE(zrtest::PumpUntil([&] { return rig.player->m_nPlayMode == LPLAY_PAUSE; }, 30s));
    std::set<DWORD> played;
    for (const Delivered& d : rig.Delivered_())
        played.insert(d.sec);
    EXPECT_TRUE(played.count(T1 + 8) && played.count(T1 + 9)) << "play did not go on after the damaged record";
    EXPECT_EQ(rig.Delivered_().back().sec, T1 + 29);
    // Every channel draws 10 s; none draws 8 s or 9 s.
    ASSERT_TRUE(zrtest::PumpUntil([&] {
        int channels = 0;
        for (const Delivered& d : drawn.All())
            if (d.sec == T1 + 10)
                channels |= 1 << d.channel;
        return channels == 0xF;
    })) << "not every channel drew its key frame at 10 s";
    for (const Delivered& d : drawn.All())
        EXPECT_FALSE(d.sec == T1 + 8 || d.sec == T1 + 9) << "channel " << d.channel << " drew " << d.sec - T1 << " s";
    rig.Stop();
}

TEST_F(LocalPlayerTest, TheEndsOfTheListPause)
{
    ASSERT_TRUE(StartAt(Downloads::Get().rec, "rec", T0 + 67));
    ASSERT_TRUE(zrtest::PumpUntil([&] { return rig.player->m_nPlayMode == LPLAY_PAUSE; }, 15s));
    EXPECT_EQ(rig.player->m_nSpeed.load(), 7);
    EXPECT_EQ(rig.Delivered_().back().sec, T0 + 69);
    // Backward to the start of the first entry; the gap and the segment change are crossed.
    rig.player->SetPlayMode(LPLAY_BACKWARD);
    rig.player->SetPlayMode(LPLAY_BACKWARD);
    rig.player->SetPlayMode(LPLAY_BACKWARD); // speed -4: sixteen times
    ASSERT_TRUE(zrtest::PumpUntil([&] { return rig.player->m_nPlayMode == LPLAY_PAUSE; }, 20s));
    EXPECT_EQ(rig.player->m_nSpeed.load(), 0);
    EXPECT_LE(rig.Delivered_().back().sec, T0 + 2);
}

namespace
{

// Every play code once the play has stopped at an end of the list: forward past the last entry's end (paused
// at speed 7) or backward to the first entry's start (paused at speed 0), with or without the slider released
// between (at 20 s, or on the last second). What the operator then sees: nothing new (the player stays paused
// where it is), one picture per channel forward or back and paused again, the play running on in the code's
// direction, or, from the last second, the rest of it played and paused again at the end.
enum class PlayEnd
{
    Last,
    First,
};

enum class Then
{
    Stays,
    StepsForward,
    StepsBack,
    PlaysForward,
    PlaysBackward,
    PlaysToTheEnd,
};

struct EndCase
{
    PlayEnd end;
    int nSliderPos; // where the slider is released (seconds from its left end), -1: not
    int code;
    Then then;
    bool bSparse = false; // the set with a key frame every 5 s instead of every second
};

std::string EndCaseName(const EndCase& c)
{
    return std::string(c.bSparse ? "Sparse" : "") + (c.end == PlayEnd::Last ? "Last" : "First") +
           (c.nSliderPos < 0 ? "" : "AfterSliderAt" + std::to_string(c.nSliderPos)) + "Code" + std::to_string(c.code);
}

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << EndCaseName(c);
}

class PlayAtAnEndTest : public LocalPlayerTest, public ::testing::WithParamInterface<EndCase>
{
protected:
    // The shown pictures since a mark (the frames decoded only to reach a picture left out).
    std::vector<Delivered> Shown(size_t from)
    {
        std::vector<Delivered> out;
        for (const Delivered& d : rig.Delivered_(from))
            if (!d.decodeOnly)
                out.push_back(d);
        return out;
    }
    bool PausedAt(int nSpeed) { return rig.player->m_nPlayMode == LPLAY_PAUSE && rig.player->m_nSpeed == nSpeed; }
};

std::vector<EndCase> EndCases()
{
    // After a slider release the player stands inside the recording, whichever end it came from.
    const std::pair<int, Then> inside[] = {{1, Then::StepsBack},     {2, Then::PlaysBackward}, {3, Then::PlaysForward},
                                           {4, Then::Stays},         {7, Then::StepsForward},  {8, Then::PlaysForward},
                                           {10, Then::PlaysBackward}, {11, Then::PlaysForward}};
    // At the last picture forward play has nothing left: it pauses there again at once.
    const std::pair<int, Then> atLast[] = {{1, Then::StepsBack}, {2, Then::PlaysBackward}, {3, Then::Stays},
                                           {4, Then::Stays},     {7, Then::Stays},         {8, Then::Stays},
                                           {10, Then::PlaysBackward}, {11, Then::Stays}};
    const std::pair<int, Then> atFirst[] = {{1, Then::Stays},  {2, Then::Stays},        {3, Then::PlaysForward},
                                            {4, Then::Stays},  {7, Then::StepsForward}, {8, Then::PlaysForward},
                                            {10, Then::Stays}, {11, Then::PlaysForward}};
    std::vector<EndCase> cases;
    for (PlayEnd end : {PlayEnd::Last, PlayEnd::First})
    {
        for (const auto& [code, then] : end == PlayEnd::Last ? atLast : atFirst)
            cases.push_back({end, -1, code, then});
        for (const auto& [code, then] : inside)
            cases.push_back({end, 20, code, then});
    }
    // Released on the last second after the end, the picture goes back to that second's key frames; forward
    // play then plays what follows them.
    for (int code : {3, 8, 11})
        cases.push_back({PlayEnd::Last, 69, code, Then::PlaysToTheEnd});
    // Key frames every 5 s (the last at 25 s), as the recorder's own sets space them wider than a second: a
    // release after the last one (a small drag back from the end) or between two (a large one) shows that
    // time all the same, and play goes on from there.
    const std::pair<int, Then> sparse[] = {{3, Then::PlaysForward}, {7, Then::StepsForward},
                                           {8, Then::PlaysForward}, {11, Then::PlaysForward}};
    for (PlayEnd end : {PlayEnd::Last, PlayEnd::First})
        for (int nPos : {27, 12})
            for (const auto& [code, then] : sparse)
                cases.push_back({end, nPos, code, then, true});
    return cases;
}

} // namespace

TEST_P(PlayAtAnEndTest, EveryPlayCodeActsAsItsButtonSays)
{
    const EndCase& c = GetParam();
    rig.paceClock = &clock;
    const int nEndSpeed = c.end == PlayEnd::Last ? 7 : 0;
    // "rec" runs from T0 to T0 + 69 s, "sparse" from T1 to T1 + 29 s.
    const DWORD tFirst = c.bSparse ? T1 : T0;
    const DWORD tLast = c.bSparse ? T1 + 29 : T0 + 69;
    // The play to the end: from 2 s before the last second forward to the last picture, or from 2 s backward
    // to the first.
    ASSERT_TRUE(StartAt(c.bSparse ? Downloads::Get().sparse : Downloads::Get().rec, c.bSparse ? "sparse" : "rec",
                        c.end == PlayEnd::Last ? tLast - 2 : tFirst + 2));
    // The first picture shown, not only decoded: backward play goes back from where the reading is.
    ASSERT_TRUE(zrtest::PumpUntil([&] { return !Shown(0).empty(); }));
    if (c.end == PlayEnd::First)
        rig.player->SetPlayMode(LPLAY_BACKWARD);
    clock.Run(60000);
    ASSERT_TRUE(zrtest::PumpUntil([&] { return PausedAt(nEndSpeed); }));
    const DWORD tEnd = Shown(0).back().sec;
    EXPECT_EQ(tEnd, c.end == PlayEnd::Last ? tLast : tFirst);
    if (c.nSliderPos >= 0)
    {
        // The release shows one picture per channel of the entry there (four at 20 s and in the sparse set,
        // two in the last entry of "rec") and pauses again: paused forward those of the asked second, paused
        // backward the key frames before it.
        const size_t nChannels = c.bSparse || c.nSliderPos < 50 ? 4 : 2;
        const DWORD tTo = tFirst + (DWORD)c.nSliderPos;
        const size_t mark = rig.Count();
        rig.player->SeekToSliderPos(c.nSliderPos);
        ASSERT_TRUE(zrtest::PumpUntil([&] { return PausedAt(nEndSpeed) && Shown(mark).size() >= nChannels; }))
            << "the clock at " << (LONG)(rig.main.m_tClock.load() - (LONG)tFirst) << " s, "
            << Shown(mark).size() << " pictures";
        const DWORD nKeyGap = c.bSparse ? kSparseKeySeconds : 1;
        for (const Delivered& d : Shown(mark))
        {
            if (c.end == PlayEnd::Last)
                EXPECT_TRUE(d.sec == tTo && (c.bSparse || d.key)) << d.sec - tFirst;
            else
                EXPECT_TRUE(d.sec + nKeyGap >= tTo && d.sec <= tTo && d.key) << d.sec - tFirst;
        }
    }
    const DWORD tAt = Shown(0).back().sec;

    const size_t mark = rig.Count();
    clock.Run(6000);
    rig.player->SetPlayMode(c.code);
    switch (c.then)
    {
    case Then::Stays:
        ASSERT_TRUE(zrtest::PumpUntil([&] { return rig.player->m_nPlayMode == LPLAY_PAUSE; }));
        EXPECT_TRUE(Shown(mark).empty()) << "a picture at " << Shown(mark).front().sec - T0 << " s";
        EXPECT_EQ(rig.player->m_nSpeed.load(), nEndSpeed);
        break;
    case Then::StepsForward:
    case Then::StepsBack:
    {
        ASSERT_TRUE(zrtest::PumpUntil([&] { return rig.player->m_nPlayMode == LPLAY_PAUSE && !Shown(mark).empty(); }));
        const std::vector<Delivered> step = Shown(mark);
        int channels = 0;
        for (const Delivered& d : step)
        {
            channels |= 1 << d.channel;
            if (c.then == Then::StepsForward)
                EXPECT_GE(d.sec, tAt);
            else
                EXPECT_TRUE(d.key && d.sec <= tAt + 1) << d.sec - T0;
        }
        // The channels of the entry the step is in: four in the first recording of "rec" and in "sparse", two
        // in the second of "rec".
        const bool bSecond = !c.bSparse && tAt >= T0 + 50;
        EXPECT_EQ(step.size(), bSecond ? 2u : 4u);
        EXPECT_EQ(channels, bSecond ? 0x3 : 0xF);
        break;
    }
    case Then::PlaysForward:
    case Then::PlaysBackward:
    {
        // The play runs on at least two recorded seconds in its direction from where the player stood, with
        // its button lit.
        const int dir = c.then == Then::PlaysForward ? 1 : -1;
        auto ranOn = [&]
        {
            for (const Delivered& d : Shown(mark))
                if (((LONGLONG)d.sec - (LONGLONG)tAt) * dir >= 2)
                    return true;
            return false;
        };
        EXPECT_TRUE(zrtest::PumpUntil([&] { return ranOn() && rig.main.m_nButtons == c.code; }))
            << "the clock stays at " << (LONG)(rig.main.m_tClock.load() - (LONG)tFirst) << " s, buttons "
            << rig.main.m_nButtons.load();
        std::vector<Delivered> run = Shown(mark);
        std::erase_if(run, [](const Delivered& d) { return d.channel != 0; });
        ASSERT_FALSE(run.empty());
        EXPECT_LE(((LONGLONG)run.front().sec - (LONGLONG)tAt) * dir, 1);
        for (size_t i = 1; i < run.size(); ++i)
            EXPECT_GT((run[i].Ms() - run[i - 1].Ms()) * dir, 0) << i;
        break;
    }
    case Then::PlaysToTheEnd:
    {
        // The frames after the key frames shown, up to the last one, then paused at the end again.
        ASSERT_TRUE(zrtest::PumpUntil([&] { return PausedAt(nEndSpeed) && !Shown(mark).empty(); }))
            << "nothing more was shown";
        const std::vector<Delivered> run = Shown(mark);
        for (const Delivered& d : run)
            EXPECT_EQ(d.sec, tLast);
        EXPECT_GT(run.back().usec, 0u) << "only the key frames shown already";
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, PlayAtAnEndTest, ::testing::ValuesIn(EndCases()),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return EndCaseName(info.param); });

TEST_F(LocalPlayerTest, ACutDownloadPlaysOnAcrossItsSetsWithoutANewLayout)
{
    const TempRoot& cut = Downloads::Get().cut;
    ASSERT_GE(cut.Files().size(), 9u); // three sets or more
    ASSERT_TRUE(StartAt(cut, "cut", T0));
    rig.player->SetPlayMode(LPLAY_FORWARD);
    rig.player->SetPlayMode(LPLAY_FORWARD); // speed 3: every second key frame, four times as fast
    ASSERT_TRUE(zrtest::PumpUntil([&] { return rig.player->m_nPlayMode == LPLAY_PAUSE; }, 30s));
    std::vector<Delivered> ch0 = OfChannel(0, 0);
    ASSERT_FALSE(ch0.empty());
    for (size_t i = 1; i < ch0.size(); ++i)
        EXPECT_GT(ch0[i].Ms(), ch0[i - 1].Ms());
    EXPECT_GE(ch0.back().sec, T0 + 28);
    // One run: the slider spans the whole download and the window was laid out once.
    EXPECT_TRUE(zrtest::PumpUntil([&] { return rig.main.m_nSliderRange == 29; }));
    EXPECT_EQ(rig.main.m_nLayoutFirst.load(), 1);
    EXPECT_EQ(rig.main.m_nLayoutReset.load(), 0);
}

TEST_F(LocalPlayerTest, AViewsSeekJumpsToAnotherEntryAndSet)
{
    ASSERT_TRUE(StartAt(Downloads::Get().rec, "rec", T0 + 3));
    ASSERT_TRUE(rig.WaitCount(4));
    // The day view's time inside the second segment.
    ASSERT_TRUE(SeekRunningPlayer(rig.video, rig.player, SEEK_FROM_DAY_VIEW, "", T0 + 57));
    ASSERT_TRUE(zrtest::PumpUntil([&] {
        auto d = rig.Delivered_();
        return !d.empty() && d.back().sec >= T0 + 57 && d.back().sec < T0 + 60;
    }));
    EXPECT_EQ(rig.player->m_nPlayMode.load(), LPLAY_FORWARD);
    EXPECT_EQ(rig.player->m_nSpeed.load(), 1);
    EXPECT_TRUE(zrtest::PumpUntil([&] { return rig.main.m_nSubToolbarLayouts > 0; }));
    // The event list: the first segment from its beginning.
    const size_t mark = rig.Count();
    ASSERT_TRUE(SeekRunningPlayer(rig.video, rig.player, SEEK_FROM_EVENT_LIST, "rec", T0 + 20, 1));
    EXPECT_EQ(rig.video->m_nPlayKey, 1u);
    ASSERT_TRUE(zrtest::PumpUntil([&] {
        for (const Delivered& d : rig.Delivered_(mark))
            if (d.sec == T0)
                return true;
        return false;
    }));
    // Only the two channels of the second segment were shown meanwhile: the layout followed the entries.
    EXPECT_GE(rig.main.m_nLayoutReset.load(), 1);
}

TEST_F(LocalPlayerTest, AWrongWatermarkPausesWithTheWarning)
{
    rig.main.m_bWatermark = 1;
    ASSERT_TRUE(StartAt(Downloads::Get().marked, "rec", T0 + 4));
    ASSERT_TRUE(zrtest::PumpUntil([&] { return rig.player->m_nPlayMode == LPLAY_PAUSE; }, 15s));
    EXPECT_EQ(rig.video->m_nWatermarkState[2].load(), 2);
    EXPECT_EQ(rig.video->m_nWatermarkState[1].load(), 1); // the others check out
    EXPECT_EQ(rig.Delivered_().back().sec, T0 + 6);
    EXPECT_EQ(rig.player->m_nSpeed.load(), 7);
}

TEST_F(LocalPlayerTest, StoppingFromTheUiThreadNeverWaitsForTheUi)
{
    // The UI thread does not pump between the start and the stop: the playback thread's posts (layout,
    // buttons, slider) stay unhandled while it is stopped, at its first pass and in the middle of play.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(StartAt(Downloads::Get().rec, "rec", T0 + 5));
        if (round == 1)
        {
            ASSERT_TRUE(rig.WaitCount(rig.Count() + 8));
        }
        rig.Stop(); // a deadlock would hang here
        EXPECT_EQ(rig.video->m_nViewMode.load(), (UINT)VIEW_IDLE);
    }
    // What the stopped players posted is dropped when it is handled at last.
    rig.Run(100ms);
    EXPECT_EQ(rig.video->m_nViewMode.load(), (UINT)VIEW_IDLE);
}

