// The saved screen layouts' file: names (empty ones become the time, the same name in another letter case
// replaces), the next free slot and the least recently used one of a full file, the newest-first read, the
// rewrite after a deletion, and damaged files that are read and written without harm.
#include "ScreenLayoutFile.h"

#include "TimeText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Exercises the layout file on a real file in a temporary directory made anew for each test.
// Layouts built here, with slot i showing channel i, go in through the class's write call; the
// outcome is judged both by its read call and by the raw header and records taken straight from
// the bytes. The damage tests go the other way: they patch or invent bytes, put them in place of
// the file and then read and write through the class. Save times are passed in, so the order of
// layouts doesn't hang on the clock.
ScreenPosRecord Layout(const char* pszName, UINT nDivision = 1, UINT nPage = 0)
{
    ScreenPosRecord r;
    std::memset(&r, 0, sizeof(r));
    SetScreenLayoutName(r, pszName);
    r.m_nDivision = nDivision;
    r.m_nPage = nPage;
    for (int i = 0; i < SCREEN_LAYOUT_CHANNELS; ++i)
        r.m_nSlotChannel[i] = DWORD(i);
    return r;
}

class ScreenLayoutFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X's.
        char pattern[] = "/tmp/zr-layouts-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_path = m_dir + "/" + SCREEN_LAYOUT_FILE;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::vector<char> Bytes()
    {
        std::ifstream in(m_path, std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void WriteBytes(const std::vector<char>& bytes)
    {
        std::ofstream(m_path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    }
    ScreenPosHeader Header()
    {
        // A file shorter than a header leaves 99 in both fields, so a missing file can't pass for
        // a header of zeros.
        ScreenPosHeader h{99, 99};
        const std::vector<char> b = Bytes();
        if (b.size() >= sizeof h)
            std::memcpy(&h, b.data(), sizeof h);
        return h;
    }
    ScreenPosRecord SlotOfFile(int nSlot)
    {
        ScreenPosRecord r{};
        const std::vector<char> b = Bytes();
        // Records follow the header without gaps: with the 8 and 340 bytes used by the damage
        // tests, slot 2 starts at 8 + 2 * 340 = 688. A record that isn't wholly in the file comes
        // back zeroed, with an empty name.
        const size_t at = SCREEN_POS_HEADER_SIZE + size_t(nSlot) * SCREEN_POS_RECORD_SIZE;
        if (b.size() >= at + sizeof r)
            std::memcpy(&r, b.data() + at, sizeof r);
        return r;
    }
    // Each read and write makes its own CScreenLayoutFile, so what one call passes to the next
    // goes through the file and not through the object.
    int Read(ScreenPosRecord* pBuffer) { return CScreenLayoutFile(m_path.c_str()).ReadScreenLayouts(pBuffer); }
    BOOL Write(const ScreenPosRecord& r, DWORD tNow, DWORD nFormat = 0)
    {
        return CScreenLayoutFile(m_path.c_str()).WriteScreenLayout(r, tNow, nFormat);
    }

    std::string m_dir;
    std::string m_path;
    ScreenPosRecord m_buffer[SCREEN_LAYOUT_SLOTS];
};
} // namespace

TEST_F(ScreenLayoutFileTest, NewLayoutsFillTheSlotsAndReadBackNewestFirst)
{
    EXPECT_EQ(Read(m_buffer), 0) << "no file, no layout";
    ASSERT_TRUE(Write(Layout("Entrance", 1, 2), 1000));
    // The times are out of step with the slots: slots 0, 1, 2 hold 1000, 3000, 2000, so a read in
    // slot order, or in its reverse, would fail the checks below.
    ASSERT_TRUE(Write(Layout("Yard", 6, 1), 3000));
    ASSERT_TRUE(Write(Layout("Night", 0, 5), 2000));
    EXPECT_EQ(Header().m_bFull, 0u);
    EXPECT_EQ(Header().m_nNext, 3u);
    EXPECT_EQ(SlotOfFile(2).m_nSlot, 2u);
    EXPECT_EQ(SlotOfFile(2).m_tSaved, 2000u);
    ASSERT_EQ(Read(m_buffer), 3);
    EXPECT_STREQ(m_buffer[0].m_szName, "Yard");
    EXPECT_STREQ(m_buffer[1].m_szName, "Night");
    EXPECT_STREQ(m_buffer[2].m_szName, "Entrance");
    EXPECT_EQ(m_buffer[2].m_nPage, 2u);
    // The fixture doesn't initialize m_buffer, so the empty name that ends the list has to come
    // from the read.
    EXPECT_EQ(m_buffer[3].m_szName[0], '\0');

    // The same name in another case overwrites that slot and makes it the newest; the header stays.
    ASSERT_TRUE(Write(Layout("ENTRANCE", 14, 0), 4000));
    EXPECT_EQ(Header().m_nNext, 3u);
    EXPECT_STREQ(SlotOfFile(0).m_szName, "ENTRANCE");
    EXPECT_EQ(SlotOfFile(0).m_nDivision, 14u);
    ASSERT_EQ(Read(m_buffer), 3);
    EXPECT_STREQ(m_buffer[0].m_szName, "ENTRANCE");
}

TEST_F(ScreenLayoutFileTest, AnEmptyNameBecomesTheTimeInTheDateFormat)
{
    UserTime t{};
    // The expected texts start from the same local time conversion, so the test holds in any time
    // zone. Month and day count from 0 here, hence the + 1.
    GetLocalUsertime(1205589729, &t);
    char szYmd[64], szMdy[64], szDmy[64];
    snprintf(szYmd, sizeof szYmd, "%04u-%02u-%02u %02u:%02u:%02u", t.m_nYear, t.m_nMonth + 1, t.m_nDay + 1,
             t.m_nHour, t.m_nMinute, t.m_nSecond);
    snprintf(szMdy, sizeof szMdy, "%02u-%02u-%04u %02u:%02u:%02u", t.m_nMonth + 1, t.m_nDay + 1, t.m_nYear,
             t.m_nHour, t.m_nMinute, t.m_nSecond);
    snprintf(szDmy, sizeof szDmy, "%02u-%02u-%04u %02u:%02u:%02u", t.m_nDay + 1, t.m_nMonth + 1, t.m_nYear,
             t.m_nHour, t.m_nMinute, t.m_nSecond);
    EXPECT_STREQ(ScreenLayoutTimeName(1205589729, 0), szYmd);
    EXPECT_STREQ(ScreenLayoutTimeName(1205589729, 1), szMdy);
    EXPECT_STREQ(ScreenLayoutTimeName(1205589729, 2), szDmy);
    ASSERT_TRUE(Write(Layout(""), 1205589729));
    EXPECT_STREQ(SlotOfFile(0).m_szName, szYmd);

    // Names keep at most 100 characters, never half of one.
    std::string longName;
    for (int i = 0; i < 120; ++i)
        longName += "\xC3\xA9"; // é
    // Each é takes two bytes in UTF-8: 120 of them are 240 bytes, and the 100 kept are 200. A
    // limit counted in bytes would give another length.
    ScreenPosRecord r = Layout(longName.c_str());
    EXPECT_EQ(std::strlen(r.m_szName), 200u);
}

TEST_F(ScreenLayoutFileTest, AFullFileReplacesTheLeastRecentlyUsedLayout)
{
    for (int i = 0; i < SCREEN_LAYOUT_SLOTS; ++i)
        ASSERT_TRUE(Write(Layout(("L" + std::to_string(i)).c_str()), DWORD(5000 + i)));
    EXPECT_EQ(Header().m_bFull, 1u);
    EXPECT_EQ(Header().m_nNext, 0u);
    // L0 is used again (renewed); L1 is now the oldest and gives its slot.
    ASSERT_TRUE(Write(Layout("L0"), 9000));
    // The header's next slot is 0, but L0 there now has time 9000; the oldest is L1 with 5001, so
    // slot 1 must be taken. Going by the header alone would lose L0.
    ASSERT_TRUE(Write(Layout("New"), 9001));
    EXPECT_STREQ(SlotOfFile(1).m_szName, "New");
    EXPECT_STREQ(SlotOfFile(0).m_szName, "L0");
    EXPECT_EQ(Header().m_bFull, 1u);
    ASSERT_EQ(Read(m_buffer), SCREEN_LAYOUT_SLOTS);
    EXPECT_STREQ(m_buffer[0].m_szName, "New");
    EXPECT_STREQ(m_buffer[1].m_szName, "L0");
}

TEST_F(ScreenLayoutFileTest, RewriteAfterADeletionLeavesTheRestAndNothingBehindThem)
{
    ASSERT_TRUE(Write(Layout("A"), 100));
    ASSERT_TRUE(Write(Layout("B"), 200));
    ASSERT_TRUE(Write(Layout("C"), 300));
    ASSERT_EQ(Read(m_buffer), 3); // C, B, A
    // B deleted: the later ones move down, the last slot empties.
    for (int i = 1; i < SCREEN_LAYOUT_SLOTS - 1; ++i)
        m_buffer[i] = m_buffer[i + 1];
    std::memset(&m_buffer[SCREEN_LAYOUT_SLOTS - 1], 0, sizeof(ScreenPosRecord));
    ASSERT_TRUE(CScreenLayoutFile(m_path.c_str()).RewriteScreenLayouts(m_buffer));
    EXPECT_EQ(Header().m_nNext, 2u);
    // The file keeps its length of three records although two layouts remain, so the third record
    // must no longer count as a layout; the read below proves it.
    EXPECT_EQ(Bytes().size(), SCREEN_POS_HEADER_SIZE + 3 * SCREEN_POS_RECORD_SIZE);
    ASSERT_EQ(Read(m_buffer), 2);
    EXPECT_STREQ(m_buffer[0].m_szName, "C");
    EXPECT_STREQ(m_buffer[1].m_szName, "A");
}

TEST_F(ScreenLayoutFileTest, DamagedRecordsAreSkippedAndADamagedHeaderIsRebuiltFromTheRecords)
{
    ASSERT_TRUE(Write(Layout("Good"), 100));
    ASSERT_TRUE(Write(Layout("Mode"), 200));
    ASSERT_TRUE(Write(Layout("Page"), 300));
    ASSERT_TRUE(Write(Layout("Twice"), 400));
    ASSERT_TRUE(Write(Layout("Channel"), 500));
    ASSERT_TRUE(Write(Layout("Unended"), 600));
    std::vector<char> bytes = Bytes();
    // Gives a record inside the byte copy, so the edits reach the file only with WriteBytes. Slots
    // 1 to 5 each get a different fault and slot 0 stays whole, so a check that is missing shows
    // as an extra layout.
    auto slot = [&](int n) { return reinterpret_cast<ScreenPosRecord*>(bytes.data() + 8 + 340 * n); };
    slot(1)->m_nDivision = 15;
    slot(2)->m_nPage = 16;
    slot(3)->m_nSlotChannel[5] = 4; // channel 4 twice
    slot(4)->m_nSlotChannel[0] = 0xFFFFFFFF;
    // Fills the whole name field, leaving no terminating zero.
    std::memset(slot(5)->m_szName, 'x', sizeof(slot(5)->m_szName));
    // The header points past the slots.
    ScreenPosHeader bad{0, 999};
    std::memcpy(bytes.data(), &bad, sizeof bad);
    WriteBytes(bytes);
    ASSERT_EQ(Read(m_buffer), 1);
    EXPECT_STREQ(m_buffer[0].m_szName, "Good");

    // A new layout takes the first damaged slot; the good one stays.
    ASSERT_TRUE(Write(Layout("Fresh"), 700));
    EXPECT_STREQ(SlotOfFile(0).m_szName, "Good");
    EXPECT_STREQ(SlotOfFile(1).m_szName, "Fresh");
    // The damaged header said 999; the write put the layout in slot 1, and the next slot follows
    // from that.
    EXPECT_EQ(Header().m_nNext, 2u);
    ASSERT_EQ(Read(m_buffer), 2);

    // A file of nothing but noise: no layout, and a new one is stored whole.
    std::vector<char> noise(8 + 340 * 120);
    unsigned seed = 7;
    // A fixed seed gives the same noise on each run, so a failure can be repeated. The unsigned
    // product wraps by definition, and the shift takes higher bits, which vary better than the
    // lowest ones.
    for (char& c : noise)
        c = char((seed = seed * 1103515245u + 12345u) >> 16);
    WriteBytes(noise);
    EXPECT_EQ(Read(m_buffer), 0);
    ASSERT_TRUE(Write(Layout("After noise", 13, 1), 800));
    ASSERT_EQ(Read(m_buffer), 1);
    EXPECT_STREQ(m_buffer[0].m_szName, "After noise");
    EXPECT_EQ(m_buffer[0].m_nDivision, 13u);

    // A file cut in the middle of a record: the whole records count.
    bytes.resize(8 + 340 + 100);
    WriteBytes(bytes);
    ASSERT_EQ(Read(m_buffer), 1);
}

TEST_F(ScreenLayoutFileTest, OnlyTheFirstHundredUsableRecordsAreRead)
{
    std::vector<char> bytes(8 + 340 * 130, 0);
    for (int i = 0; i < 130; ++i)
    {
        ScreenPosRecord r = Layout(("R" + std::to_string(i)).c_str());
        // Times rise with the position, so R129 is the newest of all. That R99 comes first shows
        // that the limit counts records from the start of the file, before sorting by time. The
        // header stays zero, yet the records are read.
        r.m_tSaved = DWORD(1000 + i);
        std::memcpy(bytes.data() + 8 + 340 * i, &r, sizeof r);
    }
    WriteBytes(bytes);
    ASSERT_EQ(Read(m_buffer), SCREEN_LAYOUT_SLOTS);
    EXPECT_STREQ(m_buffer[0].m_szName, "R99");
    EXPECT_STREQ(m_buffer[99].m_szName, "R0");
}
