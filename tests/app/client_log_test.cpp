// The client event log: a ring of 2,500 records of 184 bytes behind an 8-byte header.
#include "AppTestFolder.h"

#include <cstring>

namespace
{

// SetUp installs this as the program's clock, so that the time in a record is a number the tests
// can compute.
time_t FixedNow()
{
    return 1184500800; // 2007-07-15 12:00:00 UTC
}

// The dialog writes the log, while Header and Record read the file again from disk on each call.
// The tests thus check the stored layout and not the dialog's own state.
class ClientLogTest : public AppTestFolder
{
protected:
    void SetUp() override
    {
        AppTestFolder::SetUp();
        zr::SetAppClockForTesting(&FixedNow);
        std::filesystem::create_directories(m_root + "/store/Log");
        m_dlg = std::make_unique<CMainDlg>();
        m_dlg->m_strLocation = (m_root + "/store").c_str();
        // Writing depends on this flag as well as on the folder made above. The offset of 1 h 30
        // min below is set by hand, so stored times do not depend on the machine's zone.
        m_dlg->m_bLogDirOk = 1;
        m_dlg->m_nUtcOffsetHour = 1;
        m_dlg->m_nUtcOffsetMin = 30;
        m_dlg->m_nUtcOffsetSec = 0;
        m_path = m_root + "/store/Log/zr7400.log";
    }
    void TearDown() override
    {
        // The dialog goes first, while the fixed clock and its folder still exist.
        m_dlg.reset();
        zr::SetAppClockForTesting(nullptr);
        AppTestFolder::TearDown();
    }

    ClientLogHeader Header()
    {
        const auto bytes = ReadFileBytes(m_path);
        // A missing or short file leaves these all-ones values, which no test expects, so it
        // cannot pass as an empty ring.
        ClientLogHeader h = {0xFFFFFFFF, 0xFFFFFFFF};
        if (bytes.size() >= sizeof(h))
        {
            memcpy(&h, bytes.data(), sizeof(h));
        }
        return h;
    }
    ClientLogRecord Record(DWORD slot)
    {
        const auto bytes = ReadFileBytes(m_path);
        ClientLogRecord r;
        // The filler makes a record that is not in the file differ from one written as zeros.
        memset(&r, 0xEE, sizeof(r));
        // Slot 0 starts at byte 8, slot 1 at 192 and slot 2499 at 459824; that last one ends at
        // 460008, the size of a full file.
        const size_t offset = 8 + 184 * size_t(slot);
        if (bytes.size() >= offset + sizeof(r))
        {
            memcpy(&r, bytes.data() + offset, sizeof(r));
        }
        return r;
    }

    std::unique_ptr<CMainDlg> m_dlg;
    std::string m_path;
};

TEST_F(ClientLogTest, FirstRecordLandsAtOffset8InSlot0)
{
    // The first argument comes back as the record's length, the next two as its class and code.
    // Null texts leave the text field all zero.
    m_dlg->WriteClientLog(184, 1, 1, 0, nullptr, nullptr);
    EXPECT_EQ(ReadFileBytes(m_path).size(), 8u + 184u);
    const ClientLogHeader h = Header();
    EXPECT_EQ(h.m_bWrapped, 0u);
    EXPECT_EQ(h.m_nNext, 1u);
    const ClientLogRecord r = Record(0);
    EXPECT_EQ(r.m_nIndex, 0u);
    EXPECT_EQ(r.m_nLength, 184u);
    EXPECT_EQ(r.m_nClass, 1u);
    EXPECT_EQ(r.m_nCode, 1u);
    // The standard-time offset is added; no daylight-saving hour.
    EXPECT_EQ(r.m_tTime, DWORD(FixedNow() + 3600 + 1800));
    EXPECT_EQ(r.m_dwReserved, 0u);
    for (char c : r.m_szText)
    {
        EXPECT_EQ(c, 0);
    }
}

TEST_F(ClientLogTest, ConnectionEventsCarryAddressAndUserZeroFilled)
{
    CLinkOwner* owner = m_dlg.get();
    // This form, called through CLinkOwner, takes no length: just class, code, address and user.
    owner->WriteClientLog(2, 1, "192.168.0.10", "admin");
    const ClientLogRecord r = Record(0);
    EXPECT_EQ(r.m_nClass, 2u);
    EXPECT_EQ(r.m_nCode, 1u);
    EXPECT_STREQ(r.m_szText, "192.168.0.10");
    EXPECT_STREQ(r.m_szUser, "admin");
    // Bytes 5 to 31 are checked as well as the terminator, so nothing left over in memory may
    // reach the file.
    for (size_t i = strlen("admin"); i < sizeof(r.m_szUser); ++i)
    {
        EXPECT_EQ(r.m_szUser[i], 0);
    }
    // Over-long texts are cut to their fields and stay terminated.
    owner->WriteClientLog(2, 4, std::string(300, 'h').c_str(), std::string(50, 'u').c_str());
    const ClientLogRecord r2 = Record(1);
    // strnlen stops at the field's size, so a field without a terminator would give 128 here
    // instead of reading on into the next one.
    EXPECT_EQ(strnlen(r2.m_szText, 128), 127u);
    EXPECT_EQ(strnlen(r2.m_szUser, 32), 31u);
}

TEST_F(ClientLogTest, RingWrapsAfter2500Records)
{
    for (int i = 0; i < 2500; ++i)
    {
        // The code equals the loop counter, so a record read back tells which write filled its
        // slot.
        m_dlg->WriteClientLog(184, 4, DWORD(i), 0, nullptr, nullptr);
    }
    EXPECT_EQ(ReadFileBytes(m_path).size(), 460008u);
    ClientLogHeader h = Header();
    // The flag is set and the next slot returns to 0 as soon as slot 2499 is filled, before any
    // record is overwritten.
    EXPECT_EQ(h.m_bWrapped, 1u);
    EXPECT_EQ(h.m_nNext, 0u);
    EXPECT_EQ(Record(2499).m_nIndex, 2499u);
    EXPECT_EQ(Record(2499).m_nCode, 2499u);

    // Record 2501 replaces the oldest one in slot 0, so the file keeps its size.
    m_dlg->WriteClientLog(184, 8, 2, 0, nullptr, nullptr);
    EXPECT_EQ(ReadFileBytes(m_path).size(), 460008u);
    h = Header();
    EXPECT_EQ(h.m_bWrapped, 1u);
    EXPECT_EQ(h.m_nNext, 1u);
    EXPECT_EQ(Record(0).m_nClass, 8u);
    EXPECT_EQ(Record(1).m_nCode, 1u); // the next-oldest record is still there
}

TEST_F(ClientLogTest, DamagedHeaderStartsTheRingAgainInsideTheFile)
{
    // Valid slots run from 0 to 2499 and the wrap flag is 0 or 1. In the last row slot 3 is in
    // range and the flag alone makes the header invalid.
    const struct
    {
        const char* name;
        ClientLogHeader header;
    } cases[] = {
        {"slot beyond the ring", {0, 2500}},
        {"huge slot", {1, 0xFFFFFFFF}},
        {"unknown wrap flag", {7, 3}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string bytes(reinterpret_cast<const char*>(&c.header), sizeof(c.header));
        WriteFile(m_path, bytes);
        m_dlg->WriteClientLog(184, 1, 2, 0, nullptr, nullptr);
        // Taking slot 2500 at its word would put the record at byte 460008, past the end of a full
        // ring.
        EXPECT_EQ(ReadFileBytes(m_path).size(), 8u + 184u);
        const ClientLogHeader h = Header();
        EXPECT_EQ(h.m_bWrapped, 0u);
        EXPECT_EQ(h.m_nNext, 1u);
        EXPECT_EQ(Record(0).m_nCode, 2u);
    }
}

TEST_F(ClientLogTest, ShortFileReadsAsAFreshRing)
{
    // Three bytes cannot fill the 8-byte header, so the 5 is not taken as a wrap flag.
    WriteFile(m_path, std::string("\x05\x00\x00", 3));
    m_dlg->WriteClientLog(184, 1, 1, 0, nullptr, nullptr);
    EXPECT_EQ(Header().m_nNext, 1u);
    EXPECT_EQ(Record(0).m_nIndex, 0u);
}

TEST_F(ClientLogTest, NothingIsWrittenFromRemovableMediaOrWithoutTheLogFolder)
{
    m_dlg->m_bRemovableMedia = 1;
    m_dlg->WriteClientLog(184, 1, 1, 0, nullptr, nullptr);
    EXPECT_FALSE(std::filesystem::exists(m_path));
    // Each condition is tried alone: the medium is fixed again before the folder flag is cleared.
    m_dlg->m_bRemovableMedia = 0;
    m_dlg->m_bLogDirOk = 0;
    m_dlg->WriteClientLog(184, 1, 1, 0, nullptr, nullptr);
    EXPECT_FALSE(std::filesystem::exists(m_path));
}

TEST_F(ClientLogTest, BusyFileDropsTheRecord)
{
    m_dlg->WriteClientLog(184, 1, 1, 0, nullptr, nullptr);
    // Share mode 0 refuses every other open while this handle lives. The second record is dropped,
    // not kept for later: the next slot is still 1 after the handle closes.
    HANDLE hHeld = CreateFileA(m_path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hHeld, INVALID_HANDLE_VALUE);
    m_dlg->WriteClientLog(184, 1, 2, 0, nullptr, nullptr);
    CloseHandle(hHeld);
    EXPECT_EQ(Header().m_nNext, 1u);
    EXPECT_EQ(ReadFileBytes(m_path).size(), 8u + 184u);
}

} // namespace
