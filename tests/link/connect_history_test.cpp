// The connection history file: appending and refreshing servers, the 2,000-entry limit, loading, sorting,
// importing (both layouts, duplicates and their answers), exporting, and that no password is ever written.
#include "ConnectHistory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Exercises the connection history code against real files in a temporary directory and checks
// return codes, loaded entries and raw bytes. The fixture puts TestNow in place of the clock; it
// returns g_now, so a test chooses the time of an append by assigning g_now first. Append goes
// through the file function, while ListFile and Write build files by hand, including damaged ones.
// A CConnectHistory then loads or imports those files and shows its sorted entries.
// ScriptedHistory answers the overwrite questions of an import, so no user is needed.
DWORD g_now = 1000;
DWORD TestNow()
{
    return g_now;
}

class ConnectHistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/zr-history-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // The two strings join at compile time, which works only while CONNECT_HISTORY_FILE is a
        // macro for a string literal.
        m_path = m_dir + "/" CONNECT_HISTORY_FILE;
        // g_now is global and some tests move it, so each test has to start from the same time
        // again.
        g_now = 1000;
        zr::SetConnectHistoryClockForTesting(&TestNow);
    }
    void TearDown() override
    {
        zr::SetConnectHistoryClockForTesting(nullptr);
        std::error_code ec;
        // The error_code overload reports a failure through ec instead of throwing, so a failed
        // clean-up does not fail the test.
        std::filesystem::remove_all(m_dir, ec);
    }

    // A file that cannot be opened gives an empty vector, so callers check the size before copying
    // out of it.
    std::vector<unsigned char> Bytes(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void Write(const std::string& path, const std::vector<unsigned char>& bytes) const
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Appends the object exactly as it lies in memory, so it suits plain data structures only.
    static void Put(std::vector<unsigned char>& bytes, const void* p, size_t n)
    {
        const auto* b = static_cast<const unsigned char*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    // The tag is a parameter so that tests can also build files with a foreign header; the version
    // is 1 in all of them.
    static std::vector<unsigned char> ListFile(DWORD tag, const std::vector<ConnectRecord>& records)
    {
        std::vector<unsigned char> bytes;
        const ConnectHistoryHeader header = {tag, 1};
        Put(bytes, &header, sizeof(header));
        for (const ConnectRecord& r : records)
        {
            Put(bytes, &r, sizeof(r));
        }
        return bytes;
    }
    static ConnectRecord Rec(const char* address, DWORD port, const char* user, const char* description, DWORD t)
    {
        ConnectRecord r = MakeConnectRecord(address, port, user, description);
        // Replaces whatever time the record was made with, so a test can set the sort order
        // without moving the clock.
        r.m_tLastUse = t;
        return r;
    }
    ConnectAppendResult Append(const char* address, DWORD port, const char* user, const char* description)
    {
        return AppendConnectHistoryFile(m_path.c_str(), MakeConnectRecord(address, port, user, description));
    }

    std::string m_dir;
    std::string m_path;
};

TEST_F(ConnectHistoryTest, FirstAppendCreatesTheFileWithHeaderAndRecord)
{
    EXPECT_EQ(Append("dvr.example.com", 2000, "admin", "Shop"), CONNECT_APPEND_ADDED);
    const auto bytes = Bytes(m_path);
    // 8 bytes of header and one record of 560: the three texts take 260, 32 and 260 bytes, the
    // port and the time 4 each.
    ASSERT_EQ(bytes.size(), 8u + 560u);
    ConnectHistoryHeader header;
    memcpy(&header, bytes.data(), 8);
    EXPECT_EQ(header.m_dwTag, 8200u);
    EXPECT_EQ(header.m_dwVersion, 1u);
    ConnectRecord r;
    memcpy(&r, bytes.data() + 8, sizeof(r));
    EXPECT_STREQ(r.m_szAddress, "dvr.example.com");
    EXPECT_EQ(r.m_nPort, 2000u);
    EXPECT_STREQ(r.m_szUserID, "admin");
    EXPECT_STREQ(r.m_szDescription, "Shop");
    EXPECT_EQ(r.m_tLastUse, 1000u);
}

TEST_F(ConnectHistoryTest, SameServerIsRefreshedInPlace)
{
    ASSERT_EQ(Append("DVR.Example.com", 2000, "admin", "first"), CONNECT_APPEND_ADDED);
    ASSERT_EQ(Append("other", 2000, "u", "o"), CONNECT_APPEND_ADDED);
    // Moves the clock on, so that refreshed entries can be told from those left at time 1000.
    g_now = 2000;
    // Letter case does not matter; ID, description and time are the ones typed last, even when empty.
    EXPECT_EQ(Append("dvr.example.COM", 2000, "", ""), CONNECT_APPEND_REFRESHED);
    // Leading zeros in a dotted address do not matter when appending.
    ASSERT_EQ(Append("192.168.1.10", 2000, "a", ""), CONNECT_APPEND_ADDED);
    EXPECT_EQ(Append("192.168.001.010", 2000, "b", ""), CONNECT_APPEND_REFRESHED);
    // Another port is another server.
    EXPECT_EQ(Append("other", 2001, "u", "o"), CONNECT_APPEND_ADDED);

    CConnectHistory history;
    ASSERT_TRUE(history.LoadConnectHistory(m_path.c_str()));
    // Six appends, two of which refreshed an entry, leave four.
    ASSERT_EQ(history.m_nEntries, 4);
    // Newest first: the refreshed entries carry time 2000.
    EXPECT_EQ(history.m_apEntries[0]->m_tLastUse, 2000u);
    bool foundDvr = false;
    // Three entries share time 2000, and their order among themselves is not part of the check, so
    // entries are looked up by address.
    for (int i = 0; i < history.m_nEntries; ++i)
    {
        const ConnectRecord& r = *history.m_apEntries[i];
        // An exact comparison on purpose: it succeeds only if the refresh also replaced the stored
        // spelling DVR.Example.com.
        if (strcmp(r.m_szAddress, "dvr.example.COM") == 0)
        {
            foundDvr = true;
            EXPECT_STREQ(r.m_szUserID, "");
            EXPECT_STREQ(r.m_szDescription, "");
            EXPECT_EQ(r.m_tLastUse, 2000u);
        }
        if (r.m_nPort == 2000 && strncmp(r.m_szAddress, "192.168.", 8) == 0)
        {
            EXPECT_STREQ(r.m_szAddress, "192.168.001.010"); // stored as typed
            EXPECT_STREQ(r.m_szUserID, "b");
        }
    }
    EXPECT_TRUE(foundDvr);
}

TEST_F(ConnectHistoryTest, FullHistoryRefusesNewServersButRefreshesKnownOnes)
{
    std::vector<ConnectRecord> records;
    for (int i = 0; i < 2000; ++i)
    {
        // Times run from 1 for host0 to 2000 for host1999, so the file is in the reverse of the
        // order a load gives.
        records.push_back(Rec(("host" + std::to_string(i)).c_str(), 2000, "u", "", DWORD(i + 1)));
    }
    Write(m_path, ListFile(8200, records));
    const auto before = Bytes(m_path);
    EXPECT_EQ(Append("newhost", 2000, "u", ""), CONNECT_APPEND_FULL);
    // A refused append must leave the file as it was, byte for byte.
    EXPECT_EQ(Bytes(m_path), before);

    g_now = 99999;
    // Matches host1999 without regard to case, and a refresh adds no record, so the limit does not
    // apply.
    EXPECT_EQ(Append("HOST1999", 2000, "x", "d"), CONNECT_APPEND_REFRESHED);
    const auto after = Bytes(m_path);
    EXPECT_EQ(after.size(), before.size());
    ConnectRecord r;
    // The last of the 2,000 records starts at 8 + 560 * 1999 = 1119448. Finding the new data there
    // shows that the record was rewritten in its own place.
    memcpy(&r, after.data() + 8 + 560 * 1999, sizeof(r));
    EXPECT_STREQ(r.m_szAddress, "HOST1999");
    EXPECT_EQ(r.m_tLastUse, 99999u);

    CConnectHistory history;
    ASSERT_TRUE(history.LoadConnectHistory(m_path.c_str()));
    EXPECT_EQ(history.m_nEntries, 2000);
    EXPECT_STREQ(history.m_apEntries[0]->m_szAddress, "HOST1999");
    // With host1999 moved to time 99999, host1998 with time 1999 comes second and host0 with time
    // 1 last.
    EXPECT_EQ(history.m_apEntries[1]->m_tLastUse, 1999u);
    EXPECT_EQ(history.m_apEntries[1999]->m_tLastUse, 1u);
}

TEST_F(ConnectHistoryTest, LoadSkipsEmptySlotsIgnoresTheHeaderAndAShortLastRecord)
{
    // Port 0 marks an empty slot even when the record has an address. This one also has the newest
    // time, 9, so it would come first if it were not skipped.
    auto bytes = ListFile(0xDEADBEEF, {Rec("a", 1, "", "", 5), Rec("empty", 0, "", "", 9), Rec("b", 2, "", "", 7)});
    bytes.resize(bytes.size() + 100, 'z'); // a short last record
    Write(m_path, bytes);
    CConnectHistory history;
    ASSERT_TRUE(history.LoadConnectHistory(m_path.c_str()));
    // Of three whole records and 100 stray bytes, two entries remain: b with time 7, then a with
    // time 5.
    ASSERT_EQ(history.m_nEntries, 2);
    EXPECT_STREQ(history.m_apEntries[0]->m_szAddress, "b");
    EXPECT_STREQ(history.m_apEntries[1]->m_szAddress, "a");

    CConnectHistory none;
    EXPECT_FALSE(none.LoadConnectHistory((m_dir + "/missing.log").c_str()));
    EXPECT_EQ(none.m_nEntries, 0);
}

TEST_F(ConnectHistoryTest, UnterminatedTextsFromTheFileAreTerminated)
{
    ConnectRecord r;
    // Fills every byte, so none of the three texts holds a terminator.
    memset(&r, 'A', sizeof(r));
    // The port must not be 0, or the record would be skipped as an empty slot and nothing would be
    // tested.
    r.m_nPort = 80;
    r.m_tLastUse = 1;
    Write(m_path, ListFile(8200, {r}));
    CConnectHistory history;
    ASSERT_TRUE(history.LoadConnectHistory(m_path.c_str()));
    ASSERT_EQ(history.m_nEntries, 1);
    // strnlen stops at the field size, so 259 means that loading put the terminator into the last
    // byte; an unterminated field would give 260.
    EXPECT_EQ(strnlen(history.m_apEntries[0]->m_szAddress, 260), 259u);
    EXPECT_EQ(strnlen(history.m_apEntries[0]->m_szUserID, 32), 31u);
    EXPECT_EQ(strnlen(history.m_apEntries[0]->m_szDescription, 260), 259u);
    // Appending to such a file neither crashes nor matches garbage.
    EXPECT_EQ(Append("AAAA", 80, "", ""), CONNECT_APPEND_ADDED);
}

TEST_F(ConnectHistoryTest, AppendAfterAShortLastRecordStaysInStep)
{
    auto bytes = ListFile(8200, {Rec("a", 1, "", "", 5)});
    // The file is now 8 + 560 + 123 = 691 bytes long, which is not on a record boundary.
    bytes.resize(bytes.size() + 123, 0);
    Write(m_path, bytes);
    ASSERT_EQ(Append("b", 2, "", ""), CONNECT_APPEND_ADDED);
    CConnectHistory history;
    ASSERT_TRUE(history.LoadConnectHistory(m_path.c_str()));
    ASSERT_EQ(history.m_nEntries, 2);
    // The new record starts at offset 568, over the partial one, which gives 1128 bytes. Written
    // at the old end it would give 1251, and later reads would be out of step.
    EXPECT_EQ(Bytes(m_path).size(), 8u + 2 * 560u);
}

TEST_F(ConnectHistoryTest, SaveWritesHeaderAndEntriesInListOrder)
{
    CConnectHistory history;
    history.AddConnectEntry(Rec("x", 1, "", "", 3));
    history.AddConnectEntry(Rec("y", 2, "", "", 9));
    // Entries were added oldest first; sorting puts y with time 9 before x with time 3, and saving
    // keeps that order.
    history.SortConnectHistory();
    ASSERT_TRUE(history.SaveConnectHistory(m_path.c_str()));
    // Compares whole records, so the unused bytes behind each text have to match as well.
    EXPECT_EQ(Bytes(m_path), ListFile(8200, {Rec("y", 2, "", "", 9), Rec("x", 1, "", "", 3)}));

    EXPECT_TRUE(history.DeleteConnectEntry(0));
    // One entry is left after the first deletion, so index 1 is just past the end and is refused,
    // as a negative index is.
    EXPECT_FALSE(history.DeleteConnectEntry(1));
    EXPECT_FALSE(history.DeleteConnectEntry(-1));
    ASSERT_EQ(history.m_nEntries, 1);
    EXPECT_STREQ(history.m_apEntries[0]->m_szAddress, "x");
    // The slot given up at the end must be cleared, not left pointing at the deleted or moved
    // entry.
    EXPECT_EQ(history.m_apEntries[1], nullptr);
}

TEST_F(ConnectHistoryTest, ImportOfTheOlderLayoutGivesEmptyUserIds)
{
    std::vector<unsigned char> bytes(8, 0);
    bytes[0] = 100; // any first word other than 8200
    for (int i = 0; i < 3; ++i)
    {
        ConnectRecord100 old;
        memset(&old, 0, sizeof(old));
        snprintf(old.m_szAddress, sizeof(old.m_szAddress), "old%d", i);
        old.m_nPort = i == 1 ? 0 : DWORD(3000 + i); // port 0: an empty slot
        old.m_tLastUse = DWORD(100 + i);
        old.m_dwUnused = 0xFFFFFFFF;
        snprintf(old.m_szDescription, sizeof(old.m_szDescription), "desc%d", i);
        Put(bytes, &old, sizeof(old));
    }
    // The file name selects the older layout; the same bytes under another name are refused
    // further down.
    const std::string oldPath = m_dir + "/" CONNECT_HISTORY100_FILE;
    Write(oldPath, bytes);

    CConnectHistory history;
    history.AddConnectEntry(Rec("new", 1, "me", "", 50));
    // Three records less the empty slot. Sorted by time they are old2 with 102, old0 with 100,
    // then the held entry with 50.
    EXPECT_EQ(history.ImportConnectList(oldPath.c_str()), 2);
    ASSERT_EQ(history.m_nEntries, 3);
    EXPECT_STREQ(history.m_apEntries[0]->m_szAddress, "old2"); // re-sorted by the imported times
    EXPECT_EQ(history.m_apEntries[0]->m_nPort, 3002u);
    EXPECT_STREQ(history.m_apEntries[0]->m_szUserID, "");
    EXPECT_STREQ(history.m_apEntries[0]->m_szDescription, "desc2");
    EXPECT_EQ(history.m_apEntries[0]->m_tLastUse, 102u);
    EXPECT_STREQ(history.m_apEntries[1]->m_szAddress, "old0");
    EXPECT_STREQ(history.m_apEntries[2]->m_szAddress, "new");

    // The same bytes under another name are not imported; neither is the history file itself.
    const std::string otherPath = m_dir + "/list.log";
    Write(otherPath, bytes);
    EXPECT_EQ(history.ImportConnectList(otherPath.c_str()), -1);
    Write(m_path, ListFile(8200, {Rec("z", 1, "", "", 1)}));
    EXPECT_EQ(history.ImportConnectList(m_path.c_str()), -1);
    EXPECT_EQ(history.ImportConnectList((m_dir + "/missing.log").c_str()), -1);
    // None of the three failed imports may change the entries already held.
    EXPECT_EQ(history.m_nEntries, 3);
}

// Answers the duplicate questions from a script and counts them.
class ScriptedHistory : public CConnectHistory
{
public:
    BOOL AskOverwriteAll() override
    {
        ++m_nAllQuestions;
        return m_bAnswerAll;
    }
    BOOL AskOverwriteEntry(const ConnectRecord& imported) override
    {
        // Keeps the address as the imported file spells it, so the expected list below has capital
        // letters.
        m_asked.push_back(imported.m_szAddress);
        return strcasecmp(imported.m_szAddress, "b") == 0; // overwrite only "b"
    }
    BOOL m_bAnswerAll = FALSE;
    int m_nAllQuestions = 0;
    std::vector<std::string> m_asked;
};

TEST_F(ConnectHistoryTest, ImportDuplicateAnswers)
{
    const std::string listPath = m_dir + "/export.log";
    // "B" and "C" are duplicates of held entries (letter case does not matter); "d" is new; the dotted
    // address with leading zeros is another server on import (no normalisation).
    Write(listPath, ListFile(8200, {Rec("B", 2, "ib", "imported", 70), Rec("d", 4, "", "", 60),
                                    Rec("C", 3, "ic", "imported", 80), Rec("010.0.0.1", 5, "", "", 1)}));
    for (bool answerAll : {true, false})
    {
        SCOPED_TRACE(answerAll ? "OK to the first question" : "Cancel to the first question");
        // A new history for each answer, as the first round overwrites held entries.
        ScriptedHistory history;
        history.m_bAnswerAll = answerAll;
        history.AddConnectEntry(Rec("b", 2, "hb", "held", 10));
        history.AddConnectEntry(Rec("c", 3, "hc", "held", 20));
        history.AddConnectEntry(Rec("10.0.0.1", 5, "", "", 30));
        // Only added entries count: d and 010.0.0.1. The duplicates B and C are left out even when
        // they overwrite.
        EXPECT_EQ(history.ImportConnectList(listPath.c_str()), 2);
        EXPECT_EQ(history.m_nEntries, 5);
        // Two duplicates, yet the question about all of them comes once per import.
        EXPECT_EQ(history.m_nAllQuestions, 1);
        // Ignores case because an overwritten entry takes the imported spelling, so b may be held
        // as B afterwards.
        auto find = [&](const char* lower) -> const ConnectRecord* {
            for (int i = 0; i < history.m_nEntries; ++i)
            {
                if (strcasecmp(history.m_apEntries[i]->m_szAddress, lower) == 0)
                {
                    return history.m_apEntries[i];
                }
            }
            return nullptr;
        };
        ASSERT_NE(find("b"), nullptr);
        ASSERT_NE(find("c"), nullptr);
        // Overwritten entries take all of the imported record, its time included.
        EXPECT_STREQ(find("b")->m_szDescription, "imported");
        EXPECT_EQ(find("b")->m_tLastUse, 70u);
        if (answerAll)
        {
            EXPECT_TRUE(history.m_asked.empty());
            EXPECT_STREQ(find("c")->m_szDescription, "imported");
        }
        else
        {
            // The duplicate that set the answer is asked as well, then every later one.
            EXPECT_EQ(history.m_asked, (std::vector<std::string>{"B", "C"}));
            // The script refuses everything but b, so c keeps its held text and time.
            EXPECT_STREQ(find("c")->m_szDescription, "held");
            EXPECT_EQ(find("c")->m_tLastUse, 20u);
        }
    }
}

TEST_F(ConnectHistoryTest, ImportStopsAddingAt2000Entries)
{
    CConnectHistory history;
    for (int i = 0; i < 1999; ++i)
    {
        history.AddConnectEntry(Rec(("h" + std::to_string(i)).c_str(), 1, "", "", 1));
    }
    const std::string listPath = m_dir + "/more.log";
    Write(listPath, ListFile(8200, {Rec("n1", 1, "", "", 5), Rec("n2", 1, "", "", 5), Rec("n3", 1, "", "", 5)}));
    // With 1999 entries held, n1 takes the last place; n2 and n3 are counted as dropped, and the
    // import still succeeds.
    EXPECT_EQ(history.ImportConnectList(listPath.c_str()), 1);
    EXPECT_EQ(history.m_nEntries, 2000);
    EXPECT_EQ(history.m_nImportDropped, 2);
    EXPECT_FALSE(history.AddConnectEntry(Rec("x", 1, "", "", 1)));
}

TEST_F(ConnectHistoryTest, NoPasswordBytesReachTheFiles)
{
    // The connect dialog knows the password; nothing of it can travel into a record.
    const char* password = "S3cr3tPw";
    ASSERT_EQ(Append("10.1.2.3", 2000, "admin", "front"), CONNECT_APPEND_ADDED);
    // The second append takes the refresh path, so both ways of writing a record are covered while
    // the file keeps a single one.
    ASSERT_EQ(Append("10.1.2.3", 2000, "admin", "front"), CONNECT_APPEND_REFRESHED);
    CConnectHistory history;
    ASSERT_TRUE(history.LoadConnectHistory(m_path.c_str()));
    const std::string exportPath = m_dir + "/exported.log";
    ASSERT_TRUE(history.ExportConnectList(exportPath.c_str()));
    for (const std::string& path : {m_path, exportPath})
    {
        const auto bytes = Bytes(path);
        // Built from iterators, the string keeps the zero bytes, so the search covers the whole
        // file and does not stop at the first terminator.
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(text.find(password), std::string::npos) << path;
        // The exact size shows that nothing follows the one record, in the history file or in the
        // export.
        EXPECT_EQ(bytes.size(), 8u + 560u);
    }
}

} // namespace
