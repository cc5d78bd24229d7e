// Damaged file sets: the play list and the player meet sets whose records, back links, index, slots,
// summary and trailer were damaged after the list was built (or before): the player never crashes, reads
// out of bounds or loops; forward and backward play reach an end and pause, a seek settles, and stop works.
#include "player_test_util.h"

#include "FileSetWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace localtest;
using namespace std::chrono_literals;

namespace
{

const uint32_t T0 = zrsim::CatalogDayStart(2026, 2, 9) + 6 * 3600;

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

// The .vid offsets of the records, in file order.
std::vector<size_t> Records(const std::vector<uint8_t>& vid)
{
    std::vector<size_t> out;
    for (size_t at = 64; at + 192 <= vid.size() - 64; at += 192 + LoadLE32(&vid[at + 28]))
        out.push_back(at);
    return out;
}

struct Damage
{
    const char* name;
    bool beforeBuild; // damaged before the list is built (else after: the list points into changed files)
    std::function<void(std::vector<uint8_t>& idx, std::vector<uint8_t>& vid)> apply;
};

void PrintTo(const Damage& d, std::ostream* os)
{
    *os << d.name;
}

const Damage kDamages[] = {
    {"backLinkToItself", false,
     [](auto&, auto& vid) {
         auto r = Records(vid);
         StoreLE32(&vid[r[r.size() / 2] + 32], (DWORD)r[r.size() / 2]);
     }},
    {"backLinkForward", false,
     [](auto&, auto& vid) {
         auto r = Records(vid);
         StoreLE32(&vid[r[10] + 32], (DWORD)r[r.size() - 3]);
     }},
    {"backLinkBelowHeader", false, [](auto&, auto& vid) { StoreLE32(&vid[Records(vid)[20] + 32], 7); }},
    {"hugeCodedLength", false, [](auto&, auto& vid) { StoreLE32(&vid[Records(vid)[15] + 28], 0xFFFFFFF0u); }},
    {"codedLengthPastBuffer", false, [](auto&, auto& vid) { StoreLE32(&vid[Records(vid)[15] + 28], 7000000); }},
    {"truncatedVid", false, [](auto&, auto& vid) { vid.resize(vid.size() / 2 + 77); }},
    {"zeroedRecords", false, [](auto&, auto& vid) { std::fill(vid.begin() + 64, vid.end() - 64, 0); }},
    {"trailerLastOffsetGarbage", false, [](auto&, auto& vid) { StoreLE32(&vid[vid.size() - 64 + 36], 0x7FFFFFF0u); }},
    {"indexGarbage", false,
     [](auto& idx, auto&) {
         for (size_t at = IDX_ENTRY_OFFSET; at + 8 <= idx.size() - 64; at += 8)
             StoreLE32(&idx[at], (DWORD)(at * 2654435761u));
     }},
    {"indexOutOfTimeOrder", false,
     [](auto& idx, auto&) {
         const size_t n = (idx.size() - 64 - IDX_ENTRY_OFFSET) / 8;
         for (size_t i = 0; i + 1 < n; i += 2)
             for (int k = 0; k < 8; ++k)
                 std::swap(idx[IDX_ENTRY_OFFSET + i * 8 + k], idx[IDX_ENTRY_OFFSET + (n - 1 - i) * 8 + k]);
     }},
    {"slotFirstEntryGarbage", false, [](auto& idx, auto&) { StoreLE32(&idx[IDX_SLOT_OFFSET + 256 + 32], 0xFFFFFFF8u); }},
    {"slotTimesReversed", false,
     [](auto& idx, auto&) {
         StoreLE32(&idx[IDX_SLOT_OFFSET + 24], T0 + 500);
         StoreLE32(&idx[IDX_SLOT_OFFSET + 28], T0 - 500);
     }},
    {"hugeSegmentCount", true, [](auto& idx, auto&) { StoreLE32(&idx[IDX_SUMMARY_OFFSET + 32], 0xFFFFFFFFu); }},
    {"garbageSlotsBeforeBuild", true,
     [](auto& idx, auto&) {
         for (size_t at = IDX_SLOT_OFFSET + 24; at < IDX_SLOT_OFFSET + 2 * 256; at += 7)
             idx[at] ^= 0xA5;
     }},
    {"indexGarbageBeforeBuild", true,
     [](auto& idx, auto&) {
         for (size_t at = IDX_ENTRY_OFFSET + 4; at + 8 <= idx.size() - 64; at += 8)
             StoreLE32(&idx[at], 0xFFFFFF00u);
     }},
};

class DamagedSetBase : public ::testing::Test
{
protected:
    TempRoot dir;
    PlayerRig rig;

    void SetUp() override
    {
        zrsim::RecordingCatalog cat;
        cat.fps = 4;
        cat.Add(Seg(T0, T0 + 14, 0x3));
        cat.Add(Seg(T0 + 20, T0 + 34, 0x3));
        CFileSetWriter w(dir.download(), "set", TRUE);
        w.Open();
        for (const Message& m : DownloadMessages(cat, 0xFFFF, T0, T0 + 34))
            w.WriteMessage(m.video, m.bytes.data(), (DWORD)m.bytes.size());
        w.Close(0);
    }
    void Apply(const Damage& d)
    {
        std::vector<uint8_t> idx = ReadBytes(dir.download() + "set.idx"), vid = ReadBytes(dir.download() + "set.vid");
        d.apply(idx, vid);
        WriteFile(dir.download() + "set.idx", idx);
        WriteFile(dir.download() + "set.vid", vid);
    }
    // Waits until the player pauses or its thread has ended.
    bool Settles(std::chrono::milliseconds timeout = 10s)
    {
        return zrtest::PumpUntil([&] { return rig.player->m_nPlayMode == LPLAY_PAUSE || rig.player->m_nThreadID == 0; },
                                 timeout);
    }
};

class DamagedSetTest : public DamagedSetBase, public ::testing::WithParamInterface<Damage>
{
};

// A record whose coded length was raised (it still ends inside the file) at a second of the first or of the
// last segment.
struct WrongLength
{
    const char* name;
    DWORD second; // seconds after T0
};

void PrintTo(const WrongLength& w, std::ostream* os)
{
    *os << w.name;
}

class WrongLengthTest : public DamagedSetBase, public ::testing::WithParamInterface<WrongLength>
{
};

} // namespace

TEST_P(DamagedSetTest, ThePlayerReachesAnEndAndStops)
{
    const Damage& d = GetParam();
    if (d.beforeBuild)
        Apply(d);
    if (!rig.Build(dir.download(), "", T0))
        return; // the damage left nothing to play: the list is empty, as it should be
    if (!d.beforeBuild)
        Apply(d);
    ASSERT_TRUE(rig.Start(true));
    EXPECT_TRUE(Settles()) << "forward play never ended";
    for (int code : {LPLAY_BACKWARD, LPLAY_STEP_FORWARD, LPLAY_SLOW_BACKWARD, LPLAY_STEP_BACK})
    {
        if (rig.player->m_nThreadID == 0)
            break;
        rig.player->SetPlayMode(code);
        EXPECT_TRUE(Settles()) << "play code " << code << " never ended";
    }
    if (rig.player->m_nThreadID != 0)
    {
        rig.player->RequestSeek(T0 + 25);
        rig.player->SetPlayMode(LPLAY_FORWARD);
        rig.player->SetPlayMode(LPLAY_FORWARD);
        EXPECT_TRUE(Settles()) << "play after a seek never ended";
    }
    rig.Stop();
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedSetTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// Forward play reads the records one after another by their coded lengths; a wrong length lands it inside
// the records that follow. It goes on at the next indexed frame after the damaged record, so that only the
// rest of that second is lost, within the segment and in the set's last one alike.
TEST_P(WrongLengthTest, ForwardPlayLosesOnlyTheDamagedSecond)
{
    const DWORD tDamaged = T0 + GetParam().second;
    ASSERT_TRUE(rig.Build(dir.download(), "set", T0));
    std::vector<uint8_t> vid = ReadBytes(dir.download() + "set.vid");
    size_t at = 0;
    for (size_t r : Records(vid))
        if (at == 0 && LoadLE32(&vid[r + 24]) == tDamaged)
            at = r;
    ASSERT_NE(at, 0u);
    StoreLE32(&vid[at + 28], LoadLE32(&vid[at + 28]) + 5000);
    ASSERT_LE(at + 192 + LoadLE32(&vid[at + 28]), vid.size() - 64) << "the record ends inside the file";
    WriteFile(dir.download() + "set.vid", vid);

    // Free-running, with every channel on the page from the start (the layout's posts may come late).
    rig.video->SetDivision(14);
    ASSERT_TRUE(rig.Start(true));
    ASSERT_TRUE(Settles());
    ASSERT_FALSE(rig.Delivered_().empty());
    std::set<DWORD> shown;
    for (const Delivered& d : rig.Delivered_())
        shown.insert(d.sec);
    for (DWORD t = T0; t <= T0 + 34; ++t)
    {
        if (t == tDamaged || (t > T0 + 14 && t < T0 + 20))
            continue;
        EXPECT_TRUE(shown.count(t)) << "second " << t - T0 << " was not played";
    }
    // The end of the recording paused the play, with the speed of a forward pause.
    EXPECT_EQ(rig.Delivered_().back().sec, T0 + 34);
    EXPECT_EQ(rig.player->m_nSpeed.load(), 7);
    rig.Stop();
}

INSTANTIATE_TEST_SUITE_P(Seconds, WrongLengthTest,
                         ::testing::Values(WrongLength{"firstSegment", 5}, WrongLength{"lastSegment", 25}),
                         [](const ::testing::TestParamInfo<WrongLength>& info)
                         { return std::string(info.param.name); });
