// The bookmark file as the playback sub toolbar adds to it: the record a new bookmark takes (the first
// free one, else appended below 64, else full), a record written reads back, and a damaged file (texts
// without their zero, more than 64 records, a torn last record) is read within bounds.
#include "BookmarkFile.h"

#include "local_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace localtest;

namespace
{

class BookmarkFileTest : public ::testing::Test
{
protected:
    TempRoot root;
    std::string path;

    void SetUp() override
    {
        std::filesystem::create_directories(root.root() + "/Log");
        path = BookmarkFilePath(root.root());
    }
    // A file of records: 'u' used, 'f' free.
    void WriteRecords(const std::string& pattern, size_t nExtraBytes = 0)
    {
        std::vector<uint8_t> bytes(pattern.size() * BOOKMARK_RECORD_SIZE + nExtraBytes, 0);
        for (size_t k = 0; k < pattern.size(); ++k)
            bytes[k * BOOKMARK_RECORD_SIZE] = pattern[k] == 'u' ? 1 : 0;
        std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    }
};

struct SlotCase
{
    const char* name;
    std::string pattern; // empty with bMissing: no file
    bool bMissing;
    int nSlot;
};

} // namespace

TEST_F(BookmarkFileTest, ANewBookmarkTakesTheFirstFreeRecordElseAppendsBelowSixtyFourElseTheFileIsFull)
{
    const SlotCase cases[] = {
        {"no file", "", true, 0},
        {"empty file", "", false, 0},
        {"three used", "uuu", false, 3},
        {"record 1 free", "ufu", false, 1},
        {"63 used", std::string(63, 'u'), false, 63},
        {"64 used", std::string(64, 'u'), false, -1},
        {"64 used, the last free", std::string(63, 'u') + 'f', false, 63},
    };
    for (const SlotCase& c : cases)
    {
        std::filesystem::remove(path);
        if (!c.bMissing)
            WriteRecords(c.pattern);
        EXPECT_EQ(FindFreeBookmarkSlot(path), c.nSlot) << c.name;
    }
}

TEST_F(BookmarkFileTest, AnAddedBookmarkReadsBackAndTheNextOneFollowsIt)
{
    WriteRecords("ufu");
    const BookmarkRecord first = MakeBookmark(0x6A000010, "gate", "/data/Download/rec.vid");
    EXPECT_EQ(AddBookmark(path, first), 1);
    const BookmarkRecord second = MakeBookmark(0x6A000020, "yard", "/data/Download/rec_001.vid");
    EXPECT_EQ(AddBookmark(path, second), 3);
    const std::vector<BookmarkRecord> read = ReadBookmarkFile(path);
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[1].m_bUsed, 1);
    EXPECT_EQ(read[1].m_tTime, 0x6A000010u);
    EXPECT_STREQ(read[1].m_szTitle, "gate");
    EXPECT_STREQ(read[1].m_szFile, "/data/Download/rec.vid");
    EXPECT_STREQ(read[3].m_szTitle, "yard");
    // The record's bytes as the file keeps them: in-use byte, three zeros, time little-endian, the texts.
    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 4u * BOOKMARK_RECORD_SIZE);
    const uint8_t* r = bytes.data() + BOOKMARK_RECORD_SIZE;
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[1] | r[2] | r[3], 0);
    EXPECT_EQ(r[4], 0x10);
    EXPECT_EQ(r[7], 0x6A);
    EXPECT_EQ(std::string((const char*)r + 8), "gate");
    EXPECT_EQ(std::string((const char*)r + 268), "/data/Download/rec.vid");
    // Full: nothing written.
    WriteRecords(std::string(64, 'u'));
    EXPECT_EQ(AddBookmark(path, first), -1);
    EXPECT_EQ(ReadBytes(path).size(), BOOKMARK_FILE_MAX);
}

TEST_F(BookmarkFileTest, ALongTitleIsCutAtItsFieldAndAMissingLogFolderIsReportedAsNotWritten)
{
    const std::string longTitle(400, 'T');
    const BookmarkRecord r = MakeBookmark(5, longTitle.c_str(), nullptr);
    EXPECT_EQ(std::strlen(r.m_szTitle), BOOKMARK_TEXT - 1);
    EXPECT_STREQ(r.m_szFile, "");
    std::filesystem::remove_all(root.root() + "/Log");
    EXPECT_EQ(AddBookmark(path, r), -2);
    EXPECT_FALSE(WriteBookmark(path, 64, r)) << "only records 0 to 63";
    EXPECT_FALSE(WriteBookmark(path, -1, r));
}

TEST_F(BookmarkFileTest, ADamagedFileIsReadWithinItsBounds)
{
    // 70 records without a single zero byte, and a torn record after them.
    std::vector<uint8_t> bytes(70 * BOOKMARK_RECORD_SIZE + 100, 'x');
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    const std::vector<BookmarkRecord> read = ReadBookmarkFile(path);
    ASSERT_EQ(read.size(), (size_t)BOOKMARK_MAX);
    for (const BookmarkRecord& r : read)
    {
        EXPECT_EQ(std::strlen(r.m_szTitle), BOOKMARK_TEXT - 1);
        EXPECT_EQ(std::strlen(r.m_szFile), BOOKMARK_TEXT - 1);
    }
    EXPECT_EQ(FindFreeBookmarkSlot(path), -1) << "no free record among the first 64 and the file is long";
    // A torn last record is not a record; the bookmark goes where the whole ones end.
    WriteRecords("uu", 100);
    EXPECT_EQ(ReadBookmarkFile(path).size(), 2u);
    EXPECT_EQ(FindFreeBookmarkSlot(path), 2);
}
