// The local audio reader's two steps on a set written by the download writer: where a picture's sound starts
// (through the index) and the .aud records with the heard channel's block, on the set as written and on
// damaged copies of it: nothing is read outside a record, a damaged length ends the walk, and a start offset
// that means "no sound yet" starts no sound.
#include "local_test_util.h"

#include "FileSetWriter.h"
#include "LocalAudio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace localtest;

namespace
{

constexpr uint32_t kT0 = 1767261600;
constexpr uint32_t kSeconds = 3;
constexpr DWORD kMask = 0x5; // sound on channels 0 and 2

std::vector<uint8_t> Video(uint32_t sec, uint32_t usec, int channel, bool key)
{
    std::vector<uint8_t> m(192 + 50, 0);
    StoreLE32(&m[0], VIDEO_FRAME_MARK);
    StoreLE32(&m[24], sec);
    StoreLE32(&m[28], 50);
    StoreLE32(&m[40], 1);
    uint8_t* d = &m[128];
    d[0] = 50;
    d[2] = key ? 0 : 0x40;
    d[4] = 15;
    d[5] = 22;
    StoreLE32(d + 20, sec);
    StoreLE32(d + 24, usec);
    d[36] = (uint8_t)channel;
    return m;
}

// One 40 ms tick of sound: each channel's block filled with channel x 16 + the tick's number in the second.
std::vector<uint8_t> Audio(uint32_t sec, uint32_t tick)
{
    std::vector<uint8_t> m(64 + 4 + 2 * AUDIO_BLOCK_SIZE, 0);
    StoreLE32(&m[24], sec);
    StoreLE32(&m[28], 4 + 2 * AUDIO_BLOCK_SIZE);
    StoreLE32(&m[40], sec);
    StoreLE32(&m[44], tick * 40000);
    StoreLE32(&m[48], kMask);
    memset(&m[68], (int)(0 * 16 + tick), AUDIO_BLOCK_SIZE);
    memset(&m[68 + AUDIO_BLOCK_SIZE], (int)(2 * 16 + tick), AUDIO_BLOCK_SIZE);
    return m;
}

class LocalAudioTest : public ::testing::Test
{
protected:
    TempRoot dir;
    std::vector<uint8_t> idx, vid, aud;
    std::vector<DWORD> keyAt; // .vid offset of each second's key frame of channel 0

    // Seconds of five frames per channel with twelve ticks of sound each (two before the key frame); bSoundLate: the first second has
    // no sound, so the set's first index entry has none yet.
    void Write(bool bSoundLate = false)
    {
        for (const char* ext : {"idx", "vid", "aud"})
            std::filesystem::remove(Path(ext)); // the writer never replaces a set
        CFileSetWriter w(dir.download(), "a", TRUE);
        w.Open();
        for (uint32_t s = 0; s < kSeconds; ++s)
            for (uint32_t f = 0; f < 5; ++f)
            {
                for (uint32_t t = f * 5 / 2; t < (f + 1) * 5 / 2 && !(bSoundLate && s == 0); ++t)
                {
                    auto a = Audio(kT0 + s, t);
                    w.WriteMessage(0, a.data(), (DWORD)a.size());
                }
                for (int ch = 0; ch < 2; ++ch)
                {
                    auto v = Video(kT0 + s, f * 200000, ch, f == 0);
                    w.WriteMessage(1, v.data(), (DWORD)v.size());
                }
            }
        w.Close(0);
        idx = ReadBytes(Path("idx"));
        vid = ReadBytes(Path("vid"));
        aud = ReadBytes(Path("aud"));
        keyAt.clear();
        for (size_t at = 64; at + 192 <= vid.size() - 64; at += 192 + LoadLE32(&vid[at + 28]))
            if (vid[at + 128 + 36] == 0 && vid[at + 128 + 2] == 0)
                keyAt.push_back((DWORD)at);
    }
    std::string Path(const char* ext) const { return dir.download() + "a." + ext; }
    void Rewrite(const std::vector<uint8_t>& bytes, const char* ext) const
    {
        std::ofstream(Path(ext), std::ios::binary | std::ios::trunc)
            .write((const char*)bytes.data(), (std::streamsize)bytes.size());
    }
    FileSetInfo Set() const
    {
        FileSetInfo set;
        EXPECT_TRUE(ReadFileSet(Path("idx").c_str(), &set));
        return set;
    }
    // The .aud offsets of the records, in file order.
    std::vector<DWORD> Records() const
    {
        std::vector<DWORD> out;
        for (size_t at = 64; at + 64 <= aud.size() - 64; at += 64 + LoadLE32(&aud[at + 28]))
            out.push_back((DWORD)at);
        return out;
    }
    // Walks the part [start, end) with channel nHeard heard: the first byte of each record's block (-1 when
    // the record had none for it).
    std::vector<int> Walk(DWORD dwStart, DWORD dwEnd, int nHeard)
    {
        CLocalAudioFile f;
        EXPECT_TRUE(f.Open(Path("aud"), dwStart, dwEnd));
        const auto index = [nHeard](DWORD dwMask)
        {
            DWORD n = 0;
            for (int ch = 0; ch < 16; ++ch)
                if ((dwMask >> ch) & 1)
                {
                    if (ch == nHeard)
                        return n;
                    ++n;
                }
            return n;
        };
        std::vector<int> out;
        LocalAudioRecord r;
        while (f.Next(index, &r) && out.size() < 10000)
            out.push_back(r.bHasBlock ? r.block[0] : -1);
        return out;
    }
};

} // namespace

TEST_F(LocalAudioTest, ThePicturesSoundStartsAtItsIndexEntrysAudioOffset)
{
    Write();
    const FileSetInfo set = Set();
    ASSERT_EQ(set.entries.size(), kSeconds);
    for (uint32_t s = 0; s < kSeconds; ++s)
    {
        DWORD dwStart = 0;
        ASSERT_TRUE(FindLocalAudioStart(set, 0, kT0 + s, keyAt[s], &dwStart)) << s;
        EXPECT_EQ(dwStart, set.entries[s].m_dwAudOffset) << s;
        // The last record written before the key frame: the second's second tick.
        EXPECT_EQ(LoadLE32(&aud[dwStart + 44]), 40000u) << s;
        EXPECT_EQ(LoadLE32(&aud[dwStart + 24]), kT0 + s) << s;
    }
    // A frame between two entries starts at the next one's; a wrong second in the guess is walked over.
    DWORD dwStart = 0;
    ASSERT_TRUE(FindLocalAudioStart(set, 0, kT0 + 2, keyAt[1] + 1, &dwStart));
    EXPECT_EQ(dwStart, set.entries[2].m_dwAudOffset);
    ASSERT_TRUE(FindLocalAudioStart(set, 0, kT0 + 99, keyAt[0], &dwStart));
    EXPECT_EQ(dwStart, set.entries[0].m_dwAudOffset);
    // A frame past every entry of the segment: its last entry's sound.
    ASSERT_TRUE(FindLocalAudioStart(set, 0, kT0 + 1, keyAt[2] + 1, &dwStart));
    EXPECT_EQ(dwStart, set.entries[2].m_dwAudOffset);
    // No such segment.
    EXPECT_FALSE(FindLocalAudioStart(set, 1, kT0, keyAt[0], &dwStart));
}

TEST_F(LocalAudioTest, AnEntryWrittenBeforeAnySoundStartsNoSound)
{
    Write(true);
    const FileSetInfo set = Set();
    DWORD dwStart = 0;
    EXPECT_FALSE(FindLocalAudioStart(set, 0, kT0, keyAt[0], &dwStart));
    ASSERT_TRUE(FindLocalAudioStart(set, 0, kT0 + 1, keyAt[1], &dwStart));
    EXPECT_GE(dwStart, FILE_HEADER_SIZE);
}

TEST_F(LocalAudioTest, TheWalkTakesTheHeardChannelsBlockOfEachRecord)
{
    Write();
    const DWORD dwEnd = (DWORD)aud.size() - 64;
    const std::vector<int> ch2 = Walk(64, dwEnd, 2);
    ASSERT_EQ(ch2.size(), kSeconds * 12);
    for (size_t i = 0; i < ch2.size(); ++i)
        EXPECT_EQ(ch2[i], int(2 * 16 + i % 12)) << i;
    EXPECT_EQ(Walk(64, dwEnd, 0).front(), 0);
    // A channel the records do not carry has no block in any of them.
    for (int b : Walk(64, dwEnd, 1))
        EXPECT_EQ(b, -1);
    // A part that ends before the file does stops there; one that ends before it starts reads nothing.
    EXPECT_EQ(Walk(64, Records()[5], 2).size(), 5u);
    EXPECT_TRUE(Walk(Records()[5], Records()[5], 2).empty());
    EXPECT_EQ(Walk(64, 0xFFFFFFFFu, 2).size(), ch2.size() + 1); // the trailer reads as a record without blocks
}

TEST_F(LocalAudioTest, ADamagedRecordEndsTheWalkWithoutReadingOutsideIt)
{
    struct Damage
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&, const std::vector<DWORD>&)> apply;
        size_t nRecords;        // records read before the walk ends
        int nBlockOfDamaged;    // the block the damaged record gives channel 2 (-1 none), when it is read
    };
    const Damage kDamages[] = {
        {"hugeLength", [](auto& a, auto& r) { StoreLE32(&a[r[4] + 28], 0xFFFFFFF0u); }, 4, 0},
        {"lengthPastTheFile", [](auto& a, auto& r) { StoreLE32(&a[r[4] + 28], (DWORD)a.size()); }, 4, 0},
        // A payload too short for the mask's blocks: no block for the channel; the record ends early, so the
        // next "record" starts inside channel 2's old block, whose bytes make a length past the file.
        {"shortPayloadForTheMask", [](auto& a, auto& r) { StoreLE32(&a[r[4] + 28], 4 + AUDIO_BLOCK_SIZE); }, 5, -1},
        {"zeroLength", [](auto& a, auto& r) { StoreLE32(&a[r[4] + 28], 0); }, 5, -1},
        {"maskWithoutTheChannel", [](auto& a, auto& r) { StoreLE32(&a[r[4] + 48], 0x3); }, kSeconds * 12, -1},
        {"truncated", [](auto& a, auto& r) { a.resize(r[4] + 100); }, 4, 0},
    };
    for (const Damage& d : kDamages)
    {
        SCOPED_TRACE(d.name);
        Write();
        std::vector<uint8_t> bad = aud;
        const std::vector<DWORD> records = Records();
        d.apply(bad, records);
        Rewrite(bad, "aud");
        const std::vector<int> got = Walk(64, (DWORD)aud.size() - 64, 2);
        ASSERT_EQ(got.size(), d.nRecords);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(got[i], int(2 * 16 + i)) << i;
        if (d.nRecords > 4)
        {
            EXPECT_EQ(got[4], d.nBlockOfDamaged);
        }
    }
}
