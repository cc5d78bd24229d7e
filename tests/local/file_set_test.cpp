// The local recording file set as the download writer lays it out, and its reader: segments, one index
// entry per second, back links, slots, summary and trailers, the cuts into a new set, names that never
// replace a set, messages whose lengths disagree, damaged files; and a set that stays whole whatever stops
// it: on the disk from its opening, read back after each sync, after a kill of its writer at any moment, and
// after a full disk (the process's file size limit, a real failing write).
#include "local_test_util.h"

#include "FileSetWriter.h"
#include "protocol.h"
#include "stream.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

using namespace localtest;
using zrsim::RecordingCatalog;

namespace
{

const uint32_t T0 = zrsim::CatalogDayStart(2026, 5, 4) + 10 * 3600;

time_t FixedNow()
{
    return 0x6A000000;
}

std::vector<std::string> Write(TempRoot& dir, const std::vector<Message>& msgs, const std::string& name,
                               DWORD nSegmentLimit = SET_SEGMENT_LIMIT, DWORD dwVideoLimit = SET_VIDEO_LIMIT,
                               BOOL* pFailed = nullptr)
{
    CFileSetWriter w(dir.download(), name, TRUE);
    w.m_nSegmentLimit = nSegmentLimit;
    w.m_dwVideoLimit = dwVideoLimit;
    w.m_pfnNow = FixedNow;
    w.Open();
    for (const Message& m : msgs)
        w.WriteMessage(m.video, m.bytes.data(), (DWORD)m.bytes.size());
    w.Close(0);
    if (pFailed)
        *pFailed = w.Failed();
    return w.SetNames();
}

FileSetInfo Read(TempRoot& dir, const std::string& base)
{
    FileSetInfo info;
    EXPECT_TRUE(ReadFileSet((dir.download() + base + ".idx").c_str(), &info)) << base;
    return info;
}

// Follows the back links of a set from the .vid trailer's head; the offsets in file order.
std::vector<DWORD> BackChain(TempRoot& dir, const std::string& base)
{
    std::vector<uint8_t> vid = ReadBytes(dir.download() + base + ".vid");
    std::vector<DWORD> chain;
    DWORD at = LoadLE32(&vid[vid.size() - 64 + 36]);
    while (chain.size() < 100000)
    {
        chain.insert(chain.begin(), at);
        const DWORD prev = LoadLE32(&vid[at + 32]);
        if (prev == at)
            break;
        at = prev;
    }
    return chain;
}

// The index of a set against the records its .vid and .aud hold, counted anew from those records: every
// entry's audio offset is "none" or a whole audio record, every second of video has its entry (a frame
// without one shares the second of the entry before it), and each slot's channels, byte counts, audio shares
// and last frame are those of the records of its segment (its video from its first entry's frame to the next
// slot's, its audio from the record after its first entry's to the next slot's first entry's).
void ExpectIndexDescribesTheDisk(TempRoot& dir, const std::string& base)
{
    SCOPED_TRACE(base);
    const FileSetInfo info = Read(dir, base);
    const std::vector<uint8_t> vid = ReadBytes(dir.download() + base + ".vid");
    const std::vector<uint8_t> aud = ReadBytes(dir.download() + base + ".aud");
    ASSERT_LE(info.vidDataEnd, vid.size());
    ASSERT_LE(info.audDataEnd, aud.size());
    std::vector<DWORD> audRecords;
    for (DWORD at = 64; at + 64 <= info.audDataEnd && at + 64 + LoadLE32(&aud[at + 28]) <= info.audDataEnd;
         at += 64 + LoadLE32(&aud[at + 28]))
        audRecords.push_back(at);
    auto isAudRecord = [&](DWORD at)
    { return at < 64 || std::binary_search(audRecords.begin(), audRecords.end(), at); };
    // The entries as the index holds them (a reader takes an audio offset that points nowhere as "none").
    const std::vector<uint8_t> idx = ReadBytes(dir.download() + base + ".idx");
    ASSERT_GE(idx.size(), IDX_ENTRY_OFFSET + (info.closed ? 64u : 0u));
    EXPECT_EQ((idx.size() - IDX_ENTRY_OFFSET - (info.closed ? 64 : 0)) / IDX_ENTRY_SIZE, info.entries.size());
    for (size_t i = 0; i < info.entries.size(); ++i)
    {
        const DWORD dwAud = LoadLE32(&idx[IDX_ENTRY_OFFSET + i * IDX_ENTRY_SIZE + 4]);
        EXPECT_TRUE(isAudRecord(dwAud))
            << "entry " << i << ": audio at " << dwAud << ", data end " << info.audDataEnd;
    }
    ASSERT_FALSE(info.slots.empty());

    // Each slot's first entry, and the slots counted anew.
    std::vector<IdxEntry> first;
    for (const IdxSegmentSlot& s : info.slots)
    {
        const size_t i = (s.m_dwFirstEntry - IDX_ENTRY_OFFSET) / IDX_ENTRY_SIZE;
        ASSERT_LT(i, info.entries.size());
        first.push_back(info.entries[i]);
    }
    std::vector<IdxSegmentSlot> counted(info.slots.size());
    size_t k = 0, nextEntry = 0;
    DWORD tIndexed = 0;
    for (DWORD at = 64; at + 192 <= info.vidDataEnd; at += 192 + LoadLE32(&vid[at + 28]))
    {
        const DWORD t = LoadLE32(&vid[at + 24]);
        if (nextEntry < info.entries.size() && info.entries[nextEntry].m_dwVidOffset == at)
        {
            tIndexed = t;
            ++nextEntry;
        }
        else
            EXPECT_EQ(t, tIndexed) << "a frame of a second without its entry at " << at;
        while (k + 1 < first.size() && first[k + 1].m_dwVidOffset <= at)
            ++k;
        FrameInfo frame{};
        ParseFrameHeader(&vid[at + FRAME_DESC_OFFSET], FRAME_DESC_SIZE, &frame);
        const int ch = frame.m_byChannel & 0x0F;
        IdxSegmentSlot& c = counted[k];
        c.m_adwVideoBytes[ch] += 192 + LoadLE32(&vid[at + 28]);
        c.m_dwVideoMask |= 1u << ch;
        c.m_tEnd = t;
        c.m_byKind = vid[at + 50];
        c.m_dwRecFlags = LoadLE32(&vid[at + 44]);
    }
    EXPECT_EQ(nextEntry, info.entries.size());
    for (k = 0; k < counted.size(); ++k)
    {
        const DWORD dwFrom = first[k].m_dwAudOffset,
                    dwTo = k + 1 < first.size() ? first[k + 1].m_dwAudOffset : ~0u;
        for (DWORD at : audRecords)
        {
            if (at <= dwFrom || at > dwTo)
                continue;
            const DWORD dwMask = LoadLE32(&aud[at + 48]) & 0xFFFF;
            for (int ch = 0; ch < 16; ++ch)
                if (dwMask & (1u << ch))
                {
                    counted[k].m_dwAudioMask |= 1u << ch;
                    counted[k].m_adwAudioBytes[ch] =
                        (64 + LoadLE32(&aud[at + 28])) / __builtin_popcount(dwMask);
                }
        }
        const IdxSegmentSlot& s = info.slots[k];
        const IdxSegmentSlot& c = counted[k];
        SCOPED_TRACE("slot " + std::to_string(k));
        EXPECT_EQ(std::vector<DWORD>(s.m_adwVideoBytes, s.m_adwVideoBytes + 16),
                  std::vector<DWORD>(c.m_adwVideoBytes, c.m_adwVideoBytes + 16));
        EXPECT_EQ(s.m_dwVideoMask, c.m_dwVideoMask);
        EXPECT_EQ(s.m_dwChannelMask, c.m_dwVideoMask);
        EXPECT_EQ(s.m_dwAudioMask, c.m_dwAudioMask);
        EXPECT_EQ(std::vector<DWORD>(s.m_adwAudioBytes, s.m_adwAudioBytes + 16),
                  std::vector<DWORD>(c.m_adwAudioBytes, c.m_adwAudioBytes + 16));
        EXPECT_EQ(s.m_tEnd, c.m_tEnd);
        EXPECT_EQ(s.m_byKind, c.m_byKind);
        EXPECT_EQ(s.m_dwRecFlags, c.m_dwRecFlags);
    }
}

} // namespace

TEST(FileSet, OneSegmentWithAudioIsOneClosedSet)
{
    TempRoot dir;
    RecordingCatalog cat;
    cat.fps = 3;
    cat.Add(Seg(T0, T0 + 2, 0x0006)); // channels 1 and 2, three seconds
    auto msgs = DownloadMessages(cat, 0xFFFF, T0, T0 + 2);
    ASSERT_EQ(Write(dir, msgs, "clip"), std::vector<std::string>{"clip"});

    FileSetInfo info = Read(dir, "clip");
    ASSERT_TRUE(info.closed);
    EXPECT_EQ(info.summary.m_nSegments, 1u);
    EXPECT_EQ(info.summary.m_tFirst, T0);
    EXPECT_EQ(info.summary.m_tLast, T0 + 2);
    ASSERT_EQ(info.slots.size(), 1u);
    const IdxSegmentSlot& s = info.slots[0];
    EXPECT_EQ(s.m_dwVideoMask, 6u);
    EXPECT_EQ(s.m_dwChannelMask, 6u);
    EXPECT_EQ(s.m_dwAudioMask, 6u);
    EXPECT_EQ(s.m_adwAudioBytes[1], (64u + 4 + 640) / 2);
    EXPECT_EQ(s.m_adwAudioBytes[0], 0u);
    EXPECT_EQ(s.m_dwFirstEntry, IDX_ENTRY_OFFSET);
    // One entry per second; each points at a frame of that second, and the audio written before it.
    ASSERT_EQ(info.entries.size(), 3u);
    std::vector<uint8_t> idx = ReadBytes(dir.download() + "clip.idx");
    EXPECT_EQ(idx.size(), IDX_ENTRY_OFFSET + 8 * 3 + 64);
    for (size_t i = IDX_SLOT_OFFSET + IDX_SLOT_SIZE; i < IDX_ENTRY_OFFSET; ++i)
        ASSERT_EQ(idx[i], 0) << "unused slots stay zero";
    std::vector<uint8_t> vid = ReadBytes(dir.download() + "clip.vid");
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(LoadLE32(&vid[info.entries[i].m_dwVidOffset + 24]), T0 + i);
        EXPECT_GE(info.entries[i].m_dwAudOffset, 64u);
    }
    // The back links run from the trailer's head to the first record, which links to itself (64).
    std::vector<DWORD> chain = BackChain(dir, "clip");
    EXPECT_EQ(chain.front(), 64u);
    EXPECT_EQ(chain.size(), 3u * 3 * 2);
    EXPECT_EQ(LoadLE32(&vid[vid.size() - 64 + 16]), FILE_TRAILER_MAGIC);
    EXPECT_EQ(LoadLE32(&vid[16]), FILE_HEADER_MAGIC);
    EXPECT_EQ(info.idxTrailer.m_tRollOver, 0u);
}

TEST(FileSet, SegmentsCutAtNewNumbersAndAtGapsOfTwoSeconds)
{
    TempRoot dir;
    RecordingCatalog cat;
    cat.fps = 4;
    cat.Add(Seg(T0, T0 + 1, 0x1));
    cat.Add(Seg(T0 + 2, T0 + 3, 0x9, 0x03)); // a new recorder segment, directly after: a new slot
    cat.Add(Seg(T0 + 5, T0 + 5, 0x1));       // 2 s after the last frame: a new slot
    auto msgs = DownloadMessages(cat, 0xFFFF, T0, T0 + 5);
    // The same recorder segment number 1 second apart: one slot.
    auto gap1 = DownloadMessages(cat, 0xFFFF, T0 + 5, T0 + 5);
    Write(dir, msgs, "cuts");
    FileSetInfo info = Read(dir, "cuts");
    ASSERT_EQ(info.slots.size(), 3u);
    EXPECT_EQ(info.slots[1].m_dwVideoMask, 9u) << "channels 0 and 3";
    EXPECT_EQ(info.slots[1].m_byKind, 1);
    EXPECT_EQ(info.slots[1].m_tStart, T0 + 2);
    EXPECT_EQ(info.slots[2].m_tStart, T0 + 5);
    // Several frames within one second: one entry each second; the first frame of a new segment always.
    EXPECT_EQ(info.entries.size(), 2u + 2u + 1u);
    EXPECT_EQ(info.slots[1].m_dwFirstEntry, IDX_ENTRY_OFFSET + 2 * 8);
    (void)gap1;
}

TEST(FileSet, SegmentLimitCutsIntoANewSetThatStartsAfresh)
{
    TempRoot dir;
    RecordingCatalog cat;
    cat.fps = 1;
    for (uint32_t i = 0; i < 5; ++i)
        cat.Add(Seg(T0 + 3 * i, T0 + 3 * i + 1, 0x1, 1, false)); // five segments, 2 s gaps
    auto msgs = DownloadMessages(cat, 0xFFFF, T0, T0 + 20);
    auto names = Write(dir, msgs, "cam", /*segments*/ 2);
    // Every set closes right after the frame that began its third segment: three sets.
    ASSERT_EQ(names, (std::vector<std::string>{"cam", "cam_001", "cam_002"}));
    FileSetInfo a = Read(dir, "cam"), b = Read(dir, "cam_001"), c = Read(dir, "cam_002");
    EXPECT_EQ(a.summary.m_nSegments, 3u);
    EXPECT_EQ(a.slots[2].m_tStart, T0 + 6);
    EXPECT_EQ(a.slots[2].m_tEnd, T0 + 6);
    // The recorder segment that straddles the cut continues as the next set's first segment.
    EXPECT_EQ(b.summary.m_nSegments, 3u);
    EXPECT_EQ(b.slots[0].m_tStart, T0 + 7);
    EXPECT_EQ(b.slots[0].m_dwFirstEntry, IDX_ENTRY_OFFSET);
    EXPECT_EQ(BackChain(dir, "cam_001").front(), 64u);
    // The cut time links the two sets; the last set ends with 0.
    EXPECT_EQ(a.idxTrailer.m_tRollOver, (DWORD)FixedNow());
    EXPECT_EQ(b.header.m_tRollOver, (DWORD)FixedNow());
    EXPECT_EQ(a.header.m_tRollOver, 0u);
    EXPECT_EQ(b.idxTrailer.m_tRollOver, (DWORD)FixedNow());
    EXPECT_EQ(c.summary.m_nSegments, 1u);
    EXPECT_EQ(c.slots[0].m_tStart, T0 + 13);
    EXPECT_EQ(c.idxTrailer.m_tRollOver, 0u);
}

TEST(FileSet, SizeLimitContinuesTheDownloadInTheNextSet)
{
    TempRoot dir;
    RecordingCatalog cat;
    cat.fps = 5;
    cat.Add(Seg(T0, T0 + 9, 0x3));
    auto msgs = DownloadMessages(cat, 0xFFFF, T0, T0 + 9);
    size_t nVideo = 0;
    for (const Message& m : msgs)
        nVideo += m.video;
    auto names = Write(dir, msgs, "", SET_SEGMENT_LIMIT, /*video limit*/ 20000);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "6a000000") << "named by the time, in hexadecimal";
    EXPECT_EQ(names[1], "6a000000_001") << "never over the set of the same second";
    size_t nFrames = 0;
    for (const std::string& n : names)
    {
        FileSetInfo info = Read(dir, n);
        EXPECT_TRUE(info.closed);
        EXPECT_EQ(info.summary.m_nSegments, 1u);
        nFrames += BackChain(dir, n).size();
        EXPECT_LE(info.vidSize, 20000u + 64 + 192 + 900 + 64);
    }
    EXPECT_EQ(nFrames, nVideo) << "every frame is in one of the sets";
}

TEST(FileSet, NamesNeverReplaceASetAndBadNamesBecomeTimeNames)
{
    TempRoot dir;
    RecordingCatalog cat;
    cat.Add(Seg(T0, T0, 0x1));
    auto msgs = DownloadMessages(cat, 0xFFFF, T0, T0);
    EXPECT_EQ(Write(dir, msgs, "same"), std::vector<std::string>{"same"});
    EXPECT_EQ(Write(dir, msgs, "same"), std::vector<std::string>{"same_001"});
    std::ofstream(dir.download() + "same_002.aud") << "x"; // any file of the base name counts
    EXPECT_EQ(Write(dir, msgs, "same"), std::vector<std::string>{"same_003"});

    struct Case
    {
        const char* typed;
        const char* used;
    } cases[] = {
        {"../escape", ""}, {"a/b", ""}, {"a\\b", ""}, {".hidden", ""}, {"-opt", ""}, {"..", ""},
        {"ok name", "ok name"}, {"tab\there", ""}, {"quote\"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanDownloadName(c.typed), c.used) << c.typed;
    EXPECT_EQ(CleanDownloadName(std::string(150, 'n').c_str()), std::string(100, 'n'));
    // 100 characters, counted as characters: a two-byte character is never cut.
    std::string wide;
    for (int i = 0; i < 120; ++i)
        wide += "\xc3\xa9";
    EXPECT_EQ(CleanDownloadName(wide.c_str()).size(), 200u);
}

TEST(FileSet, MessagesWithWrongLengthsAreDroppedAndLeaveAnEmptyClosedSet)
{
    TempRoot dir;
    RecordingCatalog cat;
    cat.Add(Seg(T0, T0 + 3, 0x1));
    auto msgs = DownloadMessages(cat, 0xFFFF, T0, T0 + 3);
    std::vector<Message> bad;
    bad.push_back({1, std::vector<uint8_t>(100, 0)}); // shorter than its header
    Message wrongCoded = msgs[1].video ? msgs[1] : msgs[2];
    StoreLE32(&wrongCoded.bytes[28], 5);
    bad.push_back(wrongCoded);
    bad.push_back({0, std::vector<uint8_t>(10, 0)});
    Message wrongAudio = msgs[0];
    StoreLE32(&wrongAudio.bytes[28], 100000);
    bad.push_back(wrongAudio);
    {
        CFileSetWriter w(dir.download(), "bad", TRUE);
        w.Open();
        for (const Message& m : bad)
            w.WriteMessage(m.video, m.bytes.data(), (DWORD)m.bytes.size());
        w.Close();
        EXPECT_EQ(w.DroppedMessages(), 4u);
    }
    FileSetInfo empty = Read(dir, "bad");
    EXPECT_TRUE(empty.closed);
    EXPECT_EQ(empty.summary.m_nSegments, 0u);

}

TEST(FileSet, AnOpenSetIsOnTheDiskAtOnceAndReadsBackAfterEachSync)
{
    TempRoot dir;
    RecordingCatalog cat;
    cat.fps = 3;
    cat.Add(Seg(T0, T0 + 2, 0x3));
    cat.Add(Seg(T0 + 5, T0 + 9, 0x3, 0x02));
    auto msgs = DownloadMessages(cat, 0xFFFF, T0, T0 + 9);
    {
        // Headers, zero summary and slot area are on the disk as soon as the set opens.
        CFileSetWriter w(dir.download(), "open", TRUE);
        w.Open();
        EXPECT_EQ(ReadBytes(dir.download() + "open.idx").size(), IDX_ENTRY_OFFSET);
        EXPECT_EQ(ReadBytes(dir.download() + "open.vid").size(), FILE_HEADER_SIZE);
        EXPECT_EQ(ReadBytes(dir.download() + "open.aud").size(), FILE_HEADER_SIZE);
    }
    // A writer that ends (a child process that exits without closing) right after a sync, while the second
    // segment has run into its third second: both segments read back, the open one up to its last frame.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        CFileSetWriter w(dir.download(), "live", TRUE);
        w.Open();
        for (size_t i = 0; i < msgs.size() && !(msgs[i].video && LoadLE32(&msgs[i].bytes[24]) == T0 + 8); ++i)
            w.WriteMessage(msgs[i].video, msgs[i].bytes.data(), (DWORD)msgs[i].bytes.size());
        w.Sync();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_FALSE(Read(dir, "live").closed);
    const ReadBack synced = ReadsBackWhole(dir.download(), "live");
    EXPECT_EQ(synced.slots, 2u);
    EXPECT_EQ(synced.tLast, T0 + 7);
    EXPECT_EQ(synced.entries, 3u + 3u);
}

TEST(FileSet, AWriterKilledAtAnyMomentLeavesItsSetWholeUpToItsLastSync)
{
    RecordingCatalog cat;
    cat.fps = 5;
    for (uint32_t k = 0; k < 6; ++k)
        cat.Add(Seg(T0 + 20 * k, T0 + 20 * k + 11, 0xF, k % 2 ? 0x02 : 0x01));
    const auto msgs = DownloadMessages(cat, 0xFFFF, T0, T0 + 119);
    // The writer runs in a child process that reports each of its syncs (what the set then holds) and is killed
    // after the first, the third and the fifth report, wherever it is then.
    for (int nReports : {1, 3, 5})
    {
        TempRoot dir;
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            close(fds[0]);
            CFileSetWriter w(dir.download(), "killed", TRUE);
            w.Open();
            for (size_t i = 0;; i = (i + 1) % msgs.size())
            {
                w.WriteMessage(msgs[i].video, msgs[i].bytes.data(), (DWORD)msgs[i].bytes.size());
                if (i % 150 == 149)
                {
                    // What the set holds now, read from its bytes (the writer holds its files).
                    w.Sync();
                    const FileSetInfo info = ParseSetAsItStands(dir.download(), "killed");
                    char line[96];
                    const int n = snprintf(line, sizeof line, "%zu %zu %u\n", info.slots.size(), info.entries.size(),
                                           (unsigned)info.summary.m_tLast);
                    if (write(fds[1], line, (size_t)n) != n)
                        _exit(1);
                }
            }
        }
        close(fds[1]);
        FILE* reports = fdopen(fds[0], "r");
        ReadBack last;
        for (int r = 0; r < nReports; ++r)
        {
            unsigned t = 0;
            ASSERT_EQ(fscanf(reports, "%zu %zu %u", &last.slots, &last.entries, &t), 3);
            last.tLast = t;
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        fclose(reports);
        const ReadBack now = ReadsBackWhole(dir.download(), "killed");
        EXPECT_GE(now.slots, last.slots) << nReports;
        EXPECT_GE(now.entries, last.entries) << nReports;
        EXPECT_GE(now.tLast, last.tLast) << nReports;
    }
}

TEST(FileSet, AFullDiskKeepsEveryWholeRecordThatReachedIt)
{
    TempRoot dir;
    RecordingCatalog cat;
    cat.fps = 25;
    cat.Add(Seg(T0, T0 + 9, 0xFFFF, 0x01, false));
    cat.Add(Seg(T0 + 20, T0 + 39, 0xFFFF, 0x02, false));
    auto msgs = DownloadMessages(cat, 0xFFFF, T0, T0 + 39);
    size_t nVideo = 0;
    for (const Message& m : msgs)
        nVideo += m.video ? m.bytes.size() : 0;
    // No file may grow past three quarters of the video: the .vid's write fails there as on a full disk (EFBIG
    // instead of ENOSPC, with the signal it raises ignored, as the program does not expect it).
    const size_t nLimit = nVideo / 4 * 3;
    BOOL bFailed = FALSE;
    {
        zrtest::FileSizeLimit limit(nLimit);
        ASSERT_TRUE(limit.ok());
        Write(dir, msgs, "full", SET_SEGMENT_LIMIT, SET_VIDEO_LIMIT, &bFailed);
    }
    EXPECT_TRUE(bFailed);
    // Everything up to the record that did not fit reads back (with its trailers where they still fit): the
    // first segment whole, the second up to the last second of the video on the disk, the data ending with the
    // last whole record.
    FileSetInfo info = Read(dir, "full");
    EXPECT_LE(info.vidSize, nLimit);
    EXPECT_GT(info.vidSize, nLimit - 64 * 1024) << "the records that reached the disk stay";
    const ReadBack r = ReadsBackWhole(dir.download(), "full");
    ASSERT_EQ(r.slots, 2u);
    EXPECT_EQ(info.slots[0].m_tEnd, T0 + 9);
    EXPECT_GT(r.tLast, T0 + 20);
    EXPECT_LT(r.tLast, T0 + 39);
    std::vector<uint8_t> vid = ReadBytes(dir.download() + "full.vid");
    ASSERT_LT(info.dwLastVideo + 28u, vid.size());
    EXPECT_EQ(LoadLE32(&vid[info.dwLastVideo + 24]), r.tLast) << "the last whole record is of the last second";
}

// A disk that fills anywhere in a download with sound (in the first segment, in the second; and, to compare,
// never) leaves an index that describes exactly the records on the disk: no entry points at audio the disk
// did not take, no slot counts video or sound that never reached it, no second of video lacks its entry.
TEST(FileSet, AFullDiskLeavesAnIndexOfExactlyWhatIsOnTheDisk)
{
    RecordingCatalog cat;
    cat.fps = 25;
    cat.Add(Seg(T0, T0 + 9, 0xFFFF, 0x01));
    cat.Add(Seg(T0 + 20, T0 + 39, 0x00FF, 0x02));
    const auto msgs = DownloadMessages(cat, 0xFFFF, T0, T0 + 39);
    size_t nVideo = 0;
    for (const Message& m : msgs)
        nVideo += m.video ? m.bytes.size() : 0;
    for (size_t nLimit : {nVideo / 5, nVideo / 4 * 3, size_t(0)})
    {
        SCOPED_TRACE(nLimit);
        TempRoot dir;
        BOOL bFailed = FALSE;
        {
            std::optional<zrtest::FileSizeLimit> limit;
            if (nLimit != 0)
            {
                ASSERT_TRUE(limit.emplace(nLimit).ok());
            }
            Write(dir, msgs, "full", SET_SEGMENT_LIMIT, SET_VIDEO_LIMIT, &bFailed);
        }
        EXPECT_EQ(bFailed, nLimit != 0);
        ReadsBackWhole(dir.download(), "full");
        ExpectIndexDescribesTheDisk(dir, "full");
    }
}

TEST(FileSet, ReaderRefusesForeignFilesAndKeepsTheFinishedPartOfAnInterruptedSet)
{
    TempRoot dir;
    RecordingCatalog cat;
    cat.Add(Seg(T0, T0 + 1, 0x1));
    cat.Add(Seg(T0 + 4, T0 + 5, 0x1));
    auto msgs = DownloadMessages(cat, 0xFFFF, T0, T0 + 5);
    Write(dir, msgs, "whole");
    std::vector<uint8_t> idx = ReadBytes(dir.download() + "whole.idx");

    // Interrupted: no summary, no trailer; the finished slot still reads.
    std::vector<uint8_t> cut(idx.begin(), idx.end() - 64);
    std::fill(cut.begin() + IDX_SUMMARY_OFFSET, cut.begin() + IDX_SLOT_OFFSET, 0);
    FileSetInfo info;
    ASSERT_TRUE(ParseFileSet(cut.data(), cut.size(), 1u << 20, nullptr, 0, 0, &info));
    EXPECT_FALSE(info.closed);
    EXPECT_EQ(info.slots.size(), 2u);

    // A foreign tag, a short index, a count far beyond the slots, entries past the video.
    std::vector<uint8_t> foreign = idx;
    foreign[0] = 'X';
    EXPECT_FALSE(ParseFileSet(foreign.data(), foreign.size(), 1u << 20, nullptr, 0, 0, &info));
    EXPECT_FALSE(ParseFileSet(idx.data(), 1000, 1u << 20, nullptr, 0, 0, &info));
    std::vector<uint8_t> many = idx;
    StoreLE32(&many[IDX_SUMMARY_OFFSET + 32], 0xFFFFFFFF);
    ASSERT_TRUE(ParseFileSet(many.data(), many.size(), 1u << 20, nullptr, 0, 0, &info));
    EXPECT_EQ(info.slots.size(), 2u);
    ASSERT_TRUE(ParseFileSet(idx.data(), idx.size(), 300, nullptr, 0, 0, &info));
    EXPECT_LE(info.entries.size(), 1u) << "entries stop where the video ends";
}
