// The setup record: which bytes change byte order, the round trip, the version rule, a short record's
// tail, bounded strings, and the generated records of the simulator read through the record's fields.
#include "SetupRecord.h"

#include "sim_setup_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace
{
// Views the vector's bytes in place without copying, so conversions through the pointer rewrite
// the vector itself. The vector must hold a full record and must not be resized while the pointer
// or a reference from it is in use.
SetupRecord* AsRecord(std::vector<uint8_t>& bytes)
{
    return reinterpret_cast<SetupRecord*>(bytes.data());
}

// The big-endian fields of the recorder's format, listed apart from the code's table.
std::vector<std::pair<size_t, int>> BigEndianFields()
{
    std::vector<std::pair<size_t, int>> f;
    for (size_t off : {4, 3504, 3508, 4448, 4452, 4456, 4460, 4464, 10168, 10188, 10240})
        f.push_back({off, 4});
    for (size_t off : {648, 650, 4216, 4218})
        f.push_back({off, 2});
    // Offsets 4320 to 4446 in steps of 2 give 64 two-byte fields; the loop below adds 64 more, and
    // with the four single ones above that makes 132.
    for (size_t off = 4320; off < 4448; off += 2) // pan / tilt speeds
        f.push_back({off, 2});
    for (size_t off = 5260; off < 5388; off += 2) // alarm preset numbers
        f.push_back({off, 2});
    return f;
}

uint32_t LoadBigEndian(const uint8_t* p, int width)
{
    // Shifting byte by byte gives the value whatever the host's own byte order: 01 2C becomes
    // 0x012C, which is 300.
    uint32_t v = 0;
    for (int i = 0; i < width; ++i)
        v = (v << 8) | p[i];
    return v;
}

uint32_t LoadHost(const uint8_t* p, int width)
{
    // A width other than 2 is read as four bytes. memcpy keeps the read valid at any offset of the
    // byte buffer, with no alignment or aliasing demands.
    if (width == 2)
    {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
} // namespace

TEST(SetupRecord, HostOrderTurnsExactlyTheBigEndianFieldsAndBack)
{
    std::vector<uint8_t> wire(SETUP_RECORD_SIZE);
    // Neighbouring bytes differ by 7 or 8, so reversing a field always shows: offsets 4 to 7 hold
    // 29, 36, 43, 50. The i >> 8 term shifts the pattern from one 256-byte block to the next,
    // which would otherwise repeat exactly.
    for (size_t i = 0; i < wire.size(); ++i)
        wire[i] = uint8_t(i * 7 + (i >> 8) + 1);
    // The untouched wire copy stays the reference for the converted values, the unconverted bytes
    // and the way back.
    std::vector<uint8_t> host = wire;
    SetupRecordToHostOrder(AsRecord(host));

    std::set<size_t> bigEndianBytes;
    for (auto [off, width] : BigEndianFields())
    {
        EXPECT_EQ(LoadHost(&host[off], width), LoadBigEndian(&wire[off], width)) << "+" << off;
        for (int i = 0; i < width; ++i)
            bigEndianBytes.insert(off + size_t(i));
    }
    // 44 + 264 = 308 distinct bytes. An offset listed twice or two overlapping fields would shrink
    // the set and fail here.
    EXPECT_EQ(bigEndianBytes.size(), size_t(11 * 4 + 132 * 2));
    for (size_t i = 0; i < wire.size(); ++i)
    {
        if (!bigEndianBytes.count(i))
        {
            ASSERT_EQ(host[i], wire[i]) << "+" << i << " is not a converted field";
        }
    }

    SetupRecordToNetworkOrder(AsRecord(host));
    EXPECT_EQ(host, wire);
}

TEST(SetupRecord, FieldsReadAsTheRecordersFormatPutsThem)
{
    zrsim::SetupFixtureSpec spec;
    spec.quirks = true;
    std::vector<uint8_t> bytes = zrsim::MakeSetupFixture(spec);
    ASSERT_EQ(bytes.size(), SETUP_RECORD_SIZE);
    SetupRecordToHostOrder(AsRecord(bytes));
    const SetupRecord& r = *AsRecord(bytes);
    EXPECT_EQ(r.m_byVerMajor, 3);
    EXPECT_EQ(r.m_byVerMinor, 19);
    // A two-byte field, right only after the conversion above: 150 is stored as 00 96, which a
    // little-endian host would otherwise read as 38400.
    EXPECT_EQ(r.m_wPostEventTime, 150);
    EXPECT_EQ(r.m_byWatermark, 7);
    EXPECT_EQ(r.m_bySchedule[2][5], 12);
    EXPECT_EQ(r.m_byCamEnable[3], 0);
    EXPECT_EQ(r.m_byCamEnable[4], 1);
    EXPECT_EQ(r.m_byAlarmRate[9], 12);
    EXPECT_EQ(r.m_byResolution[2][7], 200);
    EXPECT_EQ(r.m_byProfile[2].m_byRate[3], 9);
    EXPECT_EQ(r.m_byAlarmPresetAct[1][2], 5);
    EXPECT_EQ(r.m_bySensorMode[3], 9);
    EXPECT_EQ(r.m_byScheduleMode[3].m_byCode[2], 9);
    EXPECT_EQ(SetupFieldText(r.m_szCamName[1], 32), "CAM 02");
    EXPECT_EQ(SetupFieldText(r.m_mailBlock.m_szMail[0], 128), "admin@example.com");
    EXPECT_EQ(SetupFieldText(r.m_mailBlock.m_szMail[3], 128), "smtp.example.com") << "the mail server";
    EXPECT_EQ(r.m_mailBlock.m_byMailMode, 4); // a mode without an item
    EXPECT_EQ(r.m_byEventRelay, 9);
    EXPECT_EQ(r.m_byRelayDuration[1], 7);
    EXPECT_EQ(r.m_byRelayMode[2], 5);
    EXPECT_EQ(r.m_byMailTime[9], 12);
    EXPECT_EQ(r.m_byNotifyOnEvent[1], 2);
    EXPECT_EQ(r.m_byMailAttach[5], 7);
    EXPECT_GE(r.m_wAlarmPreset[15][3], 1);
    EXPECT_LE(r.m_wAlarmPreset[15][3], 999);
    EXPECT_EQ(r.m_wszCamName[0][1], 'C'); // UTF-16 big-endian, never converted
}

TEST(SetupRecord, VersionTestsReadMajorThenMinorUnsigned)
{
    struct Case
    {
        // The minor number counts only when the majors are equal, so 2.255 is below 3.0. Majors
        // and minors above 127 are included because a signed comparison would take 255 for -1 and
        // 200 for -56.
        BYTE major, minor, m, n;
        bool atLeast;
    } cases[] = {
        {3, 19, 3, 19, true}, {3, 18, 3, 19, false}, {4, 0, 3, 19, true},  {2, 255, 3, 0, false},
        {3, 0, 2, 7, true},   {1, 9, 2, 0, false},   {2, 0, 2, 0, true},   {255, 0, 3, 12, true},
        {3, 200, 3, 12, true}, {0, 0, 0, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSetupVersionAtLeast(c.major, c.minor, c.m, c.n), c.atLeast)
            << int(c.major) << "." << int(c.minor) << " vs " << int(c.m) << "." << int(c.n);
}

TEST(SetupRecord, AShortRecordLeavesNothingOfAnEarlierOneBehind)
{
    std::vector<uint8_t> bytes(SETUP_RECORD_SIZE, 0xA5);
    ClearSetupRecordTail(AsRecord(bytes), 10000);
    // The length is the count of bytes to keep, so 9999 is the last one left alone and 10000 the
    // first one cleared.
    EXPECT_EQ(bytes[9999], 0xA5);
    for (size_t i = 10000; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    std::vector<uint8_t> full(SETUP_RECORD_SIZE, 0x5A);
    // A length equal to the record's size, or beyond it, leaves no tail: both calls must write
    // nothing.
    ClearSetupRecordTail(AsRecord(full), SETUP_RECORD_SIZE);
    ClearSetupRecordTail(AsRecord(full), SETUP_RECORD_SIZE + 100);
    EXPECT_EQ(full, std::vector<uint8_t>(SETUP_RECORD_SIZE, 0x5A));
}

TEST(SetupRecord, StringFieldsAreReadWithinTheirWidth)
{
    char field[8];
    std::memcpy(field, "ABCDEFGH", 8); // no terminator
    EXPECT_EQ(SetupFieldText(field, 8), "ABCDEFGH");
    // Copied by count, since a string copy would stop at the embedded zero and leave the old bytes
    // behind it. The text must end at that zero although the field goes on.
    std::memcpy(field, "AB\0DEFGH", 8);
    EXPECT_EQ(SetupFieldText(field, 8), "AB");
    EXPECT_EQ(SetupFieldText(nullptr, 8), "");
}

TEST(SetupFixtures, EveryVersionIsAFullRecordThatSurvivesTheRoundTrip)
{
    std::set<std::vector<uint8_t>> distinct;
    for (auto [major, minor] : zrsim::SetupFixtureVersions())
    {
        zrsim::SetupFixtureSpec spec;
        spec.major = major;
        spec.minor = minor;
        std::vector<uint8_t> bytes = zrsim::MakeSetupFixture(spec);
        ASSERT_EQ(bytes.size(), SETUP_RECORD_SIZE);
        EXPECT_EQ(bytes[0], major);
        EXPECT_EQ(bytes[1], minor);
        EXPECT_EQ(zrsim::MakeSetupFixture(spec), bytes) << "the generator is deterministic";
        std::vector<uint8_t> copy = bytes;
        SetupRecordToHostOrder(AsRecord(copy));
        SetupRecordToNetworkOrder(AsRecord(copy));
        EXPECT_EQ(copy, bytes);
        distinct.insert(bytes);

        std::vector<uint8_t> payload = zrsim::SetupPayload(bytes);
        std::vector<uint8_t> back;
        // Fatal on failure, because the comparison below is meaningless without a decoded record.
        ASSERT_TRUE(zrsim::DecodeSetupPayload(payload, back));
        EXPECT_EQ(back, bytes);
        // With true as its second argument SetupPayload builds a payload that the decoder has to
        // refuse.
        EXPECT_FALSE(zrsim::DecodeSetupPayload(zrsim::SetupPayload(bytes, true), back));
    }
    // Equal counts mean that no two listed versions produced the same record, so the version loops
    // of the other tests do cover different input.
    EXPECT_EQ(distinct.size(), zrsim::SetupFixtureVersions().size());
}
