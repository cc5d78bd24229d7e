// The local play list built from written file sets: the tag filter, time order with a cut download kept
// together, join flags, the start entry of named and unnamed requests, the index walk, the audio mask of a
// segment without sound, and the seek variants of the local views.
#include "local_test_util.h"

#include "FileSetWriter.h"
#include "PlayList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace localtest;
using zrsim::RecordingCatalog;

namespace
{

const uint32_t T0 = zrsim::CatalogDayStart(2026, 3, 2) + 9 * 3600;

time_t FixedNow()
{
    return 0x6A000100;
}

std::vector<std::string> WriteSet(TempRoot& dir, const RecordingCatalog& cat, uint32_t start, uint32_t end,
                                  const std::string& name, DWORD dwVideoLimit = SET_VIDEO_LIMIT)
{
    CFileSetWriter w(dir.download(), name, TRUE);
    w.m_dwVideoLimit = dwVideoLimit;
    w.m_pfnNow = FixedNow;
    w.Open();
    for (const Message& m : DownloadMessages(cat, 0xFFFF, start, end))
        w.WriteMessage(m.video, m.bytes.data(), (DWORD)m.bytes.size());
    w.Close(0);
    return w.SetNames();
}

LocalPlayRequest Request(const char* name, DWORD t)
{
    LocalPlayRequest r{};
    strncpy(r.m_szName, name, sizeof(r.m_szName) - 1);
    r.m_tStart = t;
    return r;
}

std::string SetOf(const PlayListEntry* e)
{
    std::string p = e->m_szVidPath;
    p = p.substr(p.rfind('/') + 1);
    return p.substr(0, p.size() - 4);
}

std::vector<const PlayListEntry*> Entries(CVideoViewDlg& video)
{
    std::vector<const PlayListEntry*> out;
    for (PlayListEntry* e = FirstPlayEntry(video.m_pPlayListHead); e != nullptr; e = e->m_pNext)
        out.push_back(e);
    return out;
}

DWORD FrameTimeAt(TempRoot& dir, const PlayListEntry* e, DWORD dwOffset)
{
    std::vector<uint8_t> vid = ReadBytes(e->m_szVidPath);
    (void)dir;
    return dwOffset + 192 <= vid.size() && LoadLE32(&vid[dwOffset]) == VIDEO_FRAME_MARK ? LoadLE32(&vid[dwOffset + 24])
                                                                                        : 0;
}

class PlayListTest : public ::testing::Test
{
protected:
    TempRoot dir;
    CMainDlgMedia main;
    CVideoViewDlg video{&main};
    RecordingCatalog cat;

    void SetUp() override
    {
        cat.fps = 2;
        // Two recordings on channels 0-1 with a gap, a third without sound on channel 3.
        cat.Add(Seg(T0, T0 + 19, 0x3));
        cat.Add(Seg(T0 + 30, T0 + 39, 0x3, 0x02));
        cat.Add(Seg(T0 + 50, T0 + 59, 0x8, 0x01, false));
    }
    void TearDown() override { video.FreePlayList(); }
    PlayListEntry* Build(const LocalPlayRequest& r)
    {
        video.FreePlayList();
        return CPlayListBuilder(&video).Build(dir.download(), r);
    }
};

} // namespace

TEST_F(PlayListTest, AFolderWithoutTaggedSetsHasNothingToPlay)
{
    EXPECT_EQ(Build(Request("", T0)), nullptr);
    // A set whose .vid lacks the tag is not a set.
    WriteSet(dir, cat, T0, T0 + 59, "a");
    std::vector<uint8_t> vid = ReadBytes(dir.download() + "a.vid");
    vid[0] = 'X';
    std::ofstream(dir.download() + "a.vid", std::ios::binary).write((const char*)vid.data(), (std::streamsize)vid.size());
    EXPECT_EQ(Build(Request("", T0)), nullptr);
    EXPECT_EQ(video.m_pPlayListHead, nullptr);
}

TEST_F(PlayListTest, EverySegmentIsAnEntryWithItsPartsOfTheFiles)
{
    WriteSet(dir, cat, T0, T0 + 59, "day");
    PlayListEntry* pStart = Build(Request("", T0));
    ASSERT_NE(pStart, nullptr);
    auto entries = Entries(video);
    ASSERT_EQ(entries.size(), 3u);
    const uint64_t vidSize = ReadBytes(dir.download() + "day.vid").size();
    for (size_t i = 0; i < 3; ++i)
    {
        const PlayListEntry* e = entries[i];
        EXPECT_EQ(e->m_nSegment, i);
        EXPECT_EQ(e->m_dwVidEnd, i + 1 < 3 ? entries[i + 1]->m_dwVidBegin : vidSize - 64);
        EXPECT_EQ(e->m_tPlay, e->m_tStart);
        EXPECT_EQ(e->m_dwVidPos, e->m_dwVidBegin);
        EXPECT_EQ(FrameTimeAt(dir, e, e->m_dwVidBegin), e->m_tStart);
        EXPECT_EQ(std::string(e->m_szAudPath), dir.download() + "day.aud");
        // One set: joined within, not beyond.
        EXPECT_EQ(e->m_bJoinPrev, i > 0);
        EXPECT_EQ(e->m_bJoinNext, i < 2);
    }
    EXPECT_EQ(entries[0]->m_dwVideoMask, 0x3u);
    EXPECT_EQ(entries[1]->m_nKind, 1u);
    EXPECT_EQ(entries[0]->m_bAudio, 1);
    // The segment without sound: no audio mask, no audio.
    EXPECT_EQ(entries[2]->m_dwAudioMask, 0u);
    EXPECT_EQ(entries[2]->m_bAudio, 0);
}

TEST_F(PlayListTest, StartEntryOfNamedAndUnnamedRequests)
{
    WriteSet(dir, cat, T0, T0 + 59, "day");
    struct Case
    {
        const char* name;
        DWORD t;
        int entry; // -1 none
        bool played; // the entry plays from the request's time
    } cases[] = {
        {"day", T0 + 35, 1, true},   // inside a segment of the named set
        {"day", T0 + 39, 1, true},   // a named request takes the segment's end too
        {"", T0 + 39, 2, false},     // an unnamed one at a segment's end takes the next entry
        {"", T0 + 25, 1, false},     // in a gap: the next entry from its beginning
        {"day", T0 + 25, -1, false}, // named, outside every segment: nothing
        {"other", T0 + 35, -1, false},
        {"", T0 + 70, -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " +" + std::to_string(c.t - T0));
        PlayListEntry* e = Build(Request(c.name, c.t));
        if (c.entry < 0)
        {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->m_nSegment, (UINT)c.entry);
        EXPECT_EQ(video.m_pPlayListHead, e);
        if (!c.played)
        {
            EXPECT_EQ(e->m_tPlay, e->m_tStart);
            EXPECT_EQ(e->m_dwVidPos, e->m_dwVidBegin);
            continue;
        }
        EXPECT_EQ(e->m_tPlay, c.t);
        EXPECT_EQ(FrameTimeAt(dir, e, e->m_dwVidPos), c.t);
        for (const PlayListEntry* o : Entries(video))
        {
            if (o == e)
                continue;
            EXPECT_EQ(o->m_tPlay, o->m_tStart);
        }
    }
}

TEST_F(PlayListTest, SetsOfOneFirstStartStandAsTheExchangeSortLeavesThem)
{
    // Three sets written elsewhere: two of the same recording and an earlier one.
    TempRoot staged;
    const struct
    {
        const char* name;
        uint32_t start, end;
    } made[3] = {{"same1", T0 + 30, T0 + 39}, {"same2", T0 + 30, T0 + 39}, {"early", T0, T0 + 19}};
    for (const auto& m : made)
        ASSERT_EQ(WriteSet(staged, cat, m.start, m.end, m.name), std::vector<std::string>{m.name});
    // Their files are copied over files made first, so that the folder lists the two of the same recording
    // first and the earlier one last: the sort swaps the earlier set to the front and the first set with it,
    // behind the second.
    for (const char* name : {"s0", "s1", "s2"})
        for (const char* ext : {".idx", ".vid", ".aud"})
            std::ofstream(dir.download() + name + ext);
    const std::vector<std::string> listed = FolderIndexOrder(dir.download());
    ASSERT_EQ(listed.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
    {
        for (const char* ext : {".idx", ".vid", ".aud"})
        {
            const std::vector<uint8_t> bytes = ReadBytes(staged.download() + made[k].name + ext);
            std::ofstream(dir.download() + listed[k] + ext, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
        }
    }
    ASSERT_EQ(FolderIndexOrder(dir.download()), listed) << "writing the files changed the folder's order";

    ASSERT_NE(Build(Request("", T0)), nullptr);
    std::vector<std::string> sets;
    for (const PlayListEntry* e : Entries(video))
        sets.push_back(SetOf(e));
    EXPECT_EQ(sets, (std::vector<std::string>{listed[2], listed[1], listed[0]}));
}

TEST_F(PlayListTest, ACutDownloadStaysTogetherAndIsJoined)
{
    RecordingCatalog big;
    big.fps = 2;
    big.Add(Seg(T0, T0 + 99, 0x1));
    auto parts = WriteSet(dir, big, T0, T0 + 99, "big", 40000);
    ASSERT_GE(parts.size(), 3u);
    // A set whose first start lies between the parts' starts.
    RecordingCatalog mid;
    mid.fps = 2;
    mid.Add(Seg(T0 + 50, T0 + 52, 0x2));
    WriteSet(dir, mid, T0 + 50, T0 + 52, "mid");

    ASSERT_NE(Build(Request("", T0)), nullptr);
    auto entries = Entries(video);
    ASSERT_EQ(entries.size(), parts.size() + 1);
    for (size_t i = 0; i < parts.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(SetOf(entries[i]), parts[i]);
        EXPECT_EQ(entries[i]->m_bJoinPrev, i > 0);
        EXPECT_EQ(entries[i]->m_bJoinNext, i + 1 < parts.size());
    }
    // The other set comes after the whole download and, a set of one segment, joins nothing.
    EXPECT_EQ(SetOf(entries.back()), "mid");
    EXPECT_EQ(entries.back()->m_bJoinPrev, 0);
    EXPECT_EQ(entries.back()->m_bJoinNext, 0);
}

TEST_F(PlayListTest, IndexWalkFindsTheSecondAndReportsWhenThereIsNone)
{
    WriteSet(dir, cat, T0, T0 + 59, "day");
    ASSERT_NE(Build(Request("", T0)), nullptr);
    auto entries = Entries(video);
    PlayListEntry* first = const_cast<PlayListEntry*>(entries[0]);
    for (DWORD dt : {0u, 7u, 19u})
    {
        ASSERT_TRUE(FindFramePosByTime(first, T0 + dt));
        EXPECT_EQ(FrameTimeAt(dir, first, first->m_dwVidPos), T0 + dt);
    }
    // The walk goes on into the following segments.
    ASSERT_TRUE(FindFramePosByTime(first, T0 + 25));
    EXPECT_EQ(FrameTimeAt(dir, first, first->m_dwVidPos), T0 + 30);
    // After the set's last indexed frame there is no frame to point at.
    const DWORD before = first->m_dwVidPos;
    EXPECT_FALSE(FindFramePosByTime(first, T0 + 60));
    EXPECT_EQ(first->m_dwVidPos, before);
}

// A record whose coded length reaches far past the file costs only its own second: a time at the damaged
// second finds the next frame that can be read, a time after it its own frame, whether the damaged record is
// the set's first, one inside a segment or a segment's last; a named play (a bookmark) at the damaged second
// starts at the next second, not at the start of the set.
TEST_F(PlayListTest, TheIndexWalkPassesOverADamagedRecord)
{
    WriteSet(dir, cat, T0, T0 + 59, "day");
    for (DWORD t : {T0 + 19, T0 + 7, T0})
        ASSERT_NE(DamageFirstRecordOf(dir.download() + "day.vid", t, 0x7FFFFFF0u), 0u);
    ASSERT_NE(Build(Request("", T0)), nullptr);
    PlayListEntry* first = FirstPlayEntry(video.m_pPlayListHead);
    const struct
    {
        DWORD asked, found;
    } cases[] = {{T0, T0 + 1}, {T0 + 3, T0 + 3}, {T0 + 7, T0 + 8}, {T0 + 12, T0 + 12}, {T0 + 19, T0 + 30}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.asked - T0);
        ASSERT_TRUE(FindFramePosByTime(first, c.asked));
        EXPECT_EQ(FrameTimeAt(dir, first, first->m_dwVidPos), c.found);
    }
    PlayListEntry* start = Build(Request("day", T0 + 7));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->m_tPlay, T0 + 7);
    EXPECT_EQ(FrameTimeAt(dir, start, start->m_dwVidPos), T0 + 8);
    PlayListEntry* target = FindSeekTarget(start, 0xFFFF, SEEK_FROM_BOOKMARK, "day", T0 + 7);
    ASSERT_EQ(target, start);
    EXPECT_EQ(FrameTimeAt(dir, target, target->m_dwVidPos), T0 + 8);
}

TEST_F(PlayListTest, SeekTargetsOfTheLocalViews)
{
    WriteSet(dir, cat, T0, T0 + 59, "day");
    ASSERT_NE(Build(Request("day", T0 + 5)), nullptr);
    auto entries = Entries(video);
    struct Case
    {
        const char* what;
        LocalSeekView view;
        const char* set;
        DWORD t;
        WORD shown;
        int entry;  // -1: no seek
        DWORD play; // the target's play time
    } cases[] = {
        {"day view inside", SEEK_FROM_DAY_VIEW, "", T0 + 33, 0xFFFF, 1, T0 + 33},
        {"day view in a gap", SEEK_FROM_DAY_VIEW, "", T0 + 25, 0xFFFF, 1, T0 + 30},
        {"day view after all", SEEK_FROM_DAY_VIEW, "", T0 + 80, 0xFFFF, -1, 0},
        {"bookmark", SEEK_FROM_BOOKMARK, "day", T0 + 12, 0xFFFF, 0, T0 + 12},
        {"bookmark off the page", SEEK_FROM_BOOKMARK, "day", T0 + 12, 0x8, 2, T0 + 50},
        {"bookmark of another set", SEEK_FROM_BOOKMARK, "x", T0 + 12, 0xFFFF, -1, 0},
        {"event", SEEK_FROM_EVENT_LIST, "day", T0 + 31, 0xFFFF, 1, T0 + 30},
        {"file", SEEK_FROM_FILE_LIST, "day", 0, 0xFFFF, 0, T0},
        {"nothing on the page", SEEK_FROM_FILE_LIST, "day", 0, 0x10, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlayListEntry* e = FindSeekTarget(video.m_pPlayListHead, c.shown, c.view, c.set, c.t);
        if (c.entry < 0)
        {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_EQ(e, entries[(size_t)c.entry]);
        EXPECT_EQ(e->m_tPlay, c.play);
        EXPECT_EQ(FrameTimeAt(dir, e, e->m_dwVidPos), c.play);
        // Every other entry plays from its beginning again.
        for (const PlayListEntry* o : entries)
        {
            if (o == e)
                continue;
            EXPECT_EQ(o->m_dwVidPos, o->m_dwVidBegin);
        }
    }
}

TEST_F(PlayListTest, SetsWhoseNamesTheEntriesCannotHoldAreSkipped)
{
    WriteSet(dir, cat, T0, T0 + 59, "day");
    const std::string longName(250, 'n');
    for (const std::string& name : {std::string("we\\ird"), longName})
        for (const char* ext : {".idx", ".vid", ".aud"})
            std::filesystem::copy_file(dir.download() + "day" + ext, dir.download() + name + ext);
    ASSERT_NE(Build(Request("", T0)), nullptr);
    for (const PlayListEntry* e : Entries(video))
        EXPECT_EQ(SetOf(e), "day");
    EXPECT_EQ(Build(Request("we\\ird", T0)), nullptr);
}
