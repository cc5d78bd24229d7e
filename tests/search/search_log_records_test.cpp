// The recorder's log apart from its windows: a reply cut into blocks (stride, cut records, the record cap,
// long records), the lists' visibility by account and recorder, the texts of list rows, and the detail
// decoders of every operation sub-kind with their old and new values (tables of cases).
#include "SearchLogDetails.h"
#include "SearchLogRecords.h"

#include "afxmodule.h"
#include "protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// One wire record of `size` bytes (network order in its first six words).
std::vector<BYTE> WireRecord(DWORD number, DWORD size, DWORD kind, DWORD sub, LONG time, DWORD channel)
{
    // The buffer is at least 24 bytes because six words are always written below. The size word
    // itself still carries the size asked for, so a header can claim 0.
    std::vector<BYTE> r(std::max<DWORD>(size, 24), 0); // a size word of 0 still heads a record
    const DWORD words[6] = {number, size, kind, sub, (DWORD)time, channel};
    for (int w = 0; w < 6; ++w)
        StoreBE32(&r[(size_t)(4 * w)], words[w]);
    return r;
}

// A block as the parser leaves it.
LogBlock Block(DWORD number, DWORD kind, DWORD sub, LONG time = 1000, DWORD channel = 0)
{
    // The header is copied in host order here, while WireRecord writes network order. The rest of
    // the block stays zero, which ends the texts that Put writes and makes untouched old and new
    // values equal.
    LogBlock b{};
    const RemoteLogRecord rec{number, 256, kind, sub, time, channel};
    std::memcpy(b.data(), &rec, sizeof rec);
    return b;
}

// Writes no terminator. The caller must keep the offset and the text within the block, as nothing
// is checked here.
void Put(LogBlock& b, int offset, const std::string& text)
{
    std::memcpy(b.data() + offset, text.data(), text.size());
}

// Loads the resource module directly from a path, so row texts and decoders can be tested without
// a window or a connection.
class LogTextsTest : public ::testing::Test
{
protected:
    HINSTANCE hRes = nullptr;
    void SetUp() override
    {
        // The variable must be set, and it is checked first because building a std::string from a
        // null pointer is undefined.
        const char* pszBin = std::getenv("ZR_BIN_DIR");
        ASSERT_NE(pszBin, nullptr);
        hRes = zr::LoadResourceModuleFromPath((std::string(pszBin) + "/MrecRes.res").c_str());
        ASSERT_NE(hRes, nullptr);
    }
    CLogTexts Texts() const { return CLogTexts(hRes); }
    std::string T(UINT id) const { return Texts().Text(id); }
    std::string S(UINT id) const { return Texts().Spaced(id); }
};

} // namespace

TEST(LogReply, WholeRecordsAtTheFirstRecordsStride)
{
    // The size of the first record is the step for the whole reply. 719 bytes at a step of 240
    // hold two whole records, and with 300 the second record starts at byte 300 although only 256
    // bytes of the first are kept.
    struct Case
    {
        std::vector<DWORD> sizes; // record sizes on the wire
        size_t cut;               // bytes taken off the end
        size_t expected;
    } cases[] = {
        {{240, 240, 240}, 0, 3}, // 720 bytes
        {{240, 240, 240}, 1, 2}, // 719 bytes: the cut record is dropped
        {{300, 300}, 0, 2},      // long records keep their first 256 bytes
        {{0, 240}, 0, 0},        // a stride of 0 takes nothing
        {{}, 0, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<BYTE> reply;
        // Numbering starts at 7, so the check of 7 + i shows both that the order is kept and that
        // the numbers come from the records.
        DWORD n = 7;
        for (DWORD size : c.sizes)
        {
            std::vector<BYTE> r = WireRecord(n++, size, 0x01, 0x02, 100, 0x8001);
            // The text lies at bytes 152 to 155, so a record of 24 bytes has no room for it.
            if (size > 160)
                std::memcpy(&r[152], "text", 4);
            reply.insert(reply.end(), r.begin(), r.end());
        }
        reply.resize(reply.size() - c.cut);
        const std::vector<LogBlock> blocks = ParseLogReply(reply.data(), reply.size());
        ASSERT_EQ(blocks.size(), c.expected);
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            const RemoteLogRecord rec = ReadLogHeader(blocks[i].data());
            EXPECT_EQ(rec.m_nNumber, 7 + i);
            EXPECT_EQ(rec.m_dwChannel, 0x8001u);
            EXPECT_EQ(LogText(blocks[i].data()), "text");
        }
    }
}

TEST(LogReply, AtMost2500RecordsAndFieldsWithinTheirWidths)
{
    std::vector<BYTE> reply;
    // 100 records more than the cap, with nothing cut, so that only the cap can bring the count
    // down to 2500.
    for (DWORD i = 0; i < 2600; ++i)
    {
        std::vector<BYTE> r = WireRecord(i, 256, 0x08, 0x01, 5, 0);
        std::memset(&r[24], 'u', 16);   // a user that fills its field
        std::memset(&r[152], 't', 104); // a text up to the end of the record
        reply.insert(reply.end(), r.begin(), r.end());
    }
    const std::vector<LogBlock> blocks = ParseLogReply(reply.data(), reply.size());
    ASSERT_EQ(blocks.size(), 2500u);
    EXPECT_EQ(LogUser(blocks[0].data()), std::string(16, 'u'));
    EXPECT_EQ(LogText(blocks[0].data()), std::string(104, 't'));
    // A field of 32 bytes at offset 250 would run past the block; only the 6 bytes up to 256 are
    // taken.
    EXPECT_EQ(LogFieldText(blocks[0].data(), 250, 32).size(), 6u);
}

TEST(LogLists, VisibilityByListAccountAndRecorder)
{
    // The second flag tells the new recorder from the old one, the third the administrator from an
    // ordinary user.
    const LogAccess none{false, false, true};
    const LogAccess oldAdmin{true, false, true};
    const LogAccess newAdmin{true, true, true};
    const LogAccess newUser{true, true, false};
    // Sub-kind 9 moves with the recorder: on a new one the administrator finds it only in the
    // archive list, on an old one it stays in the list of all. The kind is a mask, so 0x14 (0x10
    // and 0x04) appears in both the event and the operation list, and 0x09 in both the client and
    // the power list.
    struct Case
    {
        DWORD kind, sub;
        LogAccess access;
        int list;
        bool shown;
    } cases[] = {
        {0x04, 1u << 9, newAdmin, LOG_LIST_ALL, false},
        {0x04, 1u << 9, newAdmin, LOG_LIST_ARCHIVE, true},
        {0x04, 1u << 9, newUser, LOG_LIST_ARCHIVE, false},
        {0x04, 1u << 9, oldAdmin, LOG_LIST_ALL, true},
        {0x04, 1u << 9, oldAdmin, LOG_LIST_ARCHIVE, false},
        {0x04, 1u << 13, oldAdmin, LOG_LIST_OPERATION, false},
        {0x04, 1u << 13, none, LOG_LIST_ALL, false},
        {0x04, 1u << 13, newAdmin, LOG_LIST_OPERATION, true},
        {0x04, 1u << 2, newUser, LOG_LIST_OPERATION, false},
        {0x04, 1u << 8, newUser, LOG_LIST_ALL, false},
        {0x04, 1u << 3, newUser, LOG_LIST_ALL, true},
        {0x02, 1, newUser, LOG_LIST_ALL, false},
        {0x02, 1, newUser, LOG_LIST_RECORD, false},
        {0x02, 1, newAdmin, LOG_LIST_RECORD, true},
        {0x14, 1u << 3, newAdmin, LOG_LIST_OPERATION, true}, // operation and event
        {0x14, 1u << 3, newAdmin, LOG_LIST_EVENT, true},
        {0x14, 1u << 3, newAdmin, LOG_LIST_POWER, false},
        {0x00, 0, newUser, LOG_LIST_ALL, true}, // no kind: number and time only
        {0x09, 1, newUser, LOG_LIST_CLIENT, true},
        {0x09, 1, newUser, LOG_LIST_POWER, true},
    };
    for (const Case& c : cases)
    {
        const LogBlock b = Block(1, c.kind, c.sub);
        EXPECT_EQ(LogListTakes(c.list, ReadLogHeader(b.data()), c.access, nullptr), c.shown)
            << "kind " << c.kind << " sub " << c.sub << " list " << c.list;
    }
}

TEST(LogLists, RowsRunFromTheLastRecord)
{
    std::vector<LogBlock> blocks = {Block(1, 0x01, 1), Block(2, 0x04, 1u << 9), Block(3, 0x10, 1)};
    // The pointers lead into the vector of blocks, which must not grow or move while they are in
    // use.
    std::vector<const BYTE*> pointers;
    for (const LogBlock& b : blocks)
        pointers.push_back(b.data());
    // The result holds record indexes, last record first. Index 1 is an archive operation: it is
    // left out for a new recorder and returned for an old one in the next check.
    EXPECT_EQ(BuildLogRows(LOG_LIST_ALL, pointers, {true, true, true}), (std::vector<int>{2, 0}));
    EXPECT_EQ(BuildLogRows(LOG_LIST_ALL, pointers, {true, false, true}), (std::vector<int>{2, 1, 0}));
}

TEST_F(LogTextsTest, RowTextsOfEveryKind)
{
    const CLogTexts texts = Texts();
    // A negative time is shown as the start of 1970 and not as a time in 1969.
    LogBlock power = Block(7, 0x01, 0x02, -5);
    Put(power, 24, "admin");
    Put(power, 152, "mains");
    // One day and 3661 seconds give 2 January 1970, 01:01:01, a date on which month and day can be
    // told apart in formats 1 and 2. Mask 0x8001 has bits 0 and 15 set, so an event's last column
    // lists channels 01 and 16 in place of a user.
    LogBlock event = Block(12, 0x10, 0x02, 86400 + 3661, 0x8001);
    Put(event, 152, "door");
    // This sub-kind takes its text from offset 208 and not from 152, where the power and event
    // records have theirs.
    LogBlock op20 = Block(3, 0x04, 1u << 20);
    Put(op20, 208, "weekdays");
    Put(op20, 24, "boss");
    // The camera number is the byte at 168 and its name starts at 170; the channel word of the
    // header stays 0 and plays no part in " Cam03 Name".
    LogBlock op22 = Block(4, 0x04, 1u << 22);
    op22[168] = 3;
    Put(op22, 170, "gate");
    // One record, two rows: the operation list shows text 5891 and leaves the user empty, the
    // archive list shows text 5585 and the user.
    LogBlock op8 = Block(5, 0x04, 1u << 8);
    Put(op8, 24, "boss");
    // Here the channel word is a camera number, not a mask: 2 gives " Cam02 Name".
    LogBlock op13 = Block(6, 0x04, 1u << 13, 0, 2);
    LogBlock op21 = Block(8, 0x04, 1u << 21);
    LogBlock none = Block(9, 0, 0);
    struct Case
    {
        const LogBlock* block;
        int kind;
        bool archive;
        DWORD format;
        LogRowTexts row;
    } cases[] = {
        {&power, LOG_KIND_POWER, false, 0, {"00007", "1970-01-01 00:00:00", S(5111), "mains", "admin"}},
        {&event, LOG_KIND_EVENT, false, 1, {"00012", "01-02-1970 01:01:01", S(5131), "door", "01 16 "}},
        {&event, LOG_KIND_EVENT, false, 2, {"00012", "02-01-1970 01:01:01", S(5131), "door", "01 16 "}},
        {&op20, LOG_KIND_OPERATION, false, 0, {"00003", "1970-01-01 00:16:40", S(5209) + S(5686), "weekdays", "boss"}},
        {&op22, LOG_KIND_OPERATION, false, 0, {"00004", "1970-01-01 00:16:40", " Cam03 Name", "gate", ""}},
        {&op8, LOG_KIND_OPERATION, false, 0, {"00005", "1970-01-01 00:16:40", S(5891), "", ""}},
        {&op13, LOG_KIND_OPERATION, false, 0, {"00006", "1970-01-01 00:00:00", " Cam02 Name", "", ""}},
        {&op21, LOG_KIND_OPERATION, false, 0, {"00008", "1970-01-01 00:16:40", "", "", ""}},
        {&op8, LOG_KIND_OPERATION, true, 0, {"00005", "1970-01-01 00:16:40", S(5585), "", "boss"}},
        {&none, LOG_KIND_NONE, false, 0, {"00009", "1970-01-01 00:16:40", "", "", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildLogRow(c.block->data(), c.kind, c.archive, c.format, texts), c.row) << c.row[0];
}

// ---- detail decoders --------------------------------------------------------------------------------------

namespace
{
// One operation record and the rows its decoder must give. Fill runs on a block whose payload is
// all zero, so a case sets only the bytes that matter to it.
struct DetailCase
{
    const char* name;
    int sub;
    // A plain function pointer, so the lambdas of the table cannot capture anything.
    void (*fill)(LogBlock&);
    bool camTypes;
    std::vector<std::pair<std::string, std::string>> rows; // columns 1 and 2 after the header and empty rows
    bool region;
};
constexpr bool kRegion = true, kNoRegion = false;
} // namespace

TEST_F(LogTextsTest, EveryDecoderShowsOldAndNewValues)
{
    const DetailCase cases[] = {
        {"pages in several groups", 4,
         [](LogBlock& b) {
             // Each set bit gives a row of its own: 0x41 has two bits, so its group 5893 is listed
             // twice, while the bytes at 186 and 188 each add one row in another group.
             b[184] = 0x41;
             b[186] = 0x80;
             b[188] = 0x01;
         },
         false,
         {{S(5893), S(5660)}, {S(5893), S(6123)}, {S(5894), S(6160)}, {S(5451), S(5730)}}, kNoRegion},
        {"archive without channels", 9,
         [](LogBlock& b) {
             b[184] = 4;
             b[185] = 1;
             b[192] = 0x10; // little-endian 0x0E10 = 3600
             b[193] = 0x0E;
         },
         false,
         {{S(5899), " DVD-RW"}, {S(5492), " AVI"}, {S(5420), " 1970-01-01 01:00:00"}, {S(5421), " 1970-01-01 00:00:00"}}, kNoRegion},
        {"archive with channels and an unknown medium", 9,
         [](LogBlock& b) {
             b[184] = 200;
             b[185] = 0;
             // The two bytes form a little-endian mask, 0x8005: channels 1, 3 and 16. Each byte
             // with a bit set fills its own row, so 16 stands apart from 01 and 03.
             b[186] = 0x05;
             b[187] = 0x80;
         },
         false,
         {{S(5899), S(6091)}, {S(5492), S(5693)}, {S(5420), " 1970-01-01 00:00:00"}, {S(5421), " 1970-01-01 00:00:00"},
          {S(5152), " 01 03"}, {S(5152), " 16"}}, kNoRegion},
        {"camera name", 13,
         [](LogBlock& b) {
             Put(b, 88, "Door");
             std::memset(b.data() + 120, 'x', 32); // no zero: cut at its width
         },
         false,
         {{S(5937), " Door"}, {S(5936), " " + std::string(32, 'x')}}, kNoRegion},
        {"record options", 14,
         [](LogBlock& b) {
             // Option n has its old value at 88 + n and its new one at 120 + n. Only pairs that
             // differ give a row; the unknown resolution 9 leaves the new side empty, and the 15
             // is printed as a number.
             b[88 + 0] = 0;
             b[120 + 0] = 1;
             b[88 + 3] = 0;
             b[120 + 3] = 1;
             b[88 + 4] = 1;
             b[120 + 4] = 9;
             b[88 + 5] = 0;
             b[120 + 5] = 15;
             b[88 + 13] = 0;
             b[120 + 13] = 1;
         },
         false,
         {{S(5461), " " + T(5340) + " --> " + T(5344)},
          {S(5920), " " + T(5692) + " --> " + T(5693)},
          {S(6221), " 2CIF --> "},
          {S(6221) + " / FPS", " " + T(6166) + " --> 15"},
          {S(6175), " CBR --> VBR"}}, kNoRegion},
        {"record priority, unchanged rows too", 16,
         [](LogBlock& b) {
             // Unlike the record options, all five rows are listed even where old and new agree.
             // Value 6 has a text of its own, while 99 has none and shows as a question mark.
             const BYTE oldRows[5] = {0, 1, 2, 3, 6};
             const BYTE newRows[5] = {1, 1, 2, 3, 99};
             std::memcpy(b.data() + 88, oldRows, 5);
             std::memcpy(b.data() + 120, newRows, 5);
         },
         false,
         {{S(5467), " " + S(5208) + "  ->  " + S(5130)},
          {S(5468), " " + S(5130) + "  ->  " + S(5130)},
          {S(5469), " " + S(5131) + "  ->  " + S(5131)},
          {S(5470), " " + S(5209) + "  ->  " + S(5209)},
          {S(5471), " " + S(5243) + "  ->  ?"}}, kNoRegion},
        {"camera record, normal type, profile 2", 17,
         [](LogBlock& b) {
             // Byte 88 holds the record type, so the old values begin at 89 and the new ones at
             // 120: each pair lies 31 bytes apart and not 32. The profile at 151 counts from 0, so
             // 1 is shown as 2.
             b[88] = 0;
             b[151] = 1;
             b[89] = 1;
             b[120] = 0x11;
             b[91] = 0;
             b[122] = 1;
         },
         false,
         {{S(5208) + " 2", ""}, {S(5682), " 2CIF --> ?"}, {S(5030), " " + T(5340) + " --> " + T(5344)}}, kNoRegion},
        {"camera record resolutions as sizes", 17,
         [](LogBlock& b) {
             // The same byte 0x11 that was unknown in the case before reads as 640x360 here,
             // because this case sets camTypes.
             b[88] = 3;
             b[89] = 0x11;
             b[120] = 0x52;
         },
         true,
         {{S(5209), ""}, {S(5682), " 640x360 --> ?"}}, kNoRegion},
        {"camera record, motion: only the area changed", 17,
         [](LogBlock& b) {
             // The area takes 24 bytes, from 93 for the old and from 124 for the new. A change in
             // it adds no text row beyond the type and only sets the region flag.
             b[88] = 2;
             b[93] = 1;
             b[124 + 23] = 0x80;
         },
         false,
         {{S(5131), ""}},
         kRegion},
        {"camera record, motion sensitivity", 17,
         [](LogBlock& b) {
             b[88] = 2;
             b[92] = 0;
             b[123] = 7;
         },
         false,
         {{S(5131), ""}, {S(5684), " " + T(5204) + " --> ?"}}, kNoRegion},
        {"camera record, alarm presets and sensor", 17,
         [](LogBlock& b) {
             // An entry is four bytes: camera, mode and a little-endian preset of which the low 12
             // bits count. 0x1234 gives 0x234, shown as 564. One changed entry lists all four old
             // and all four new ones, and camera 0 shows text 5340.
             b[88] = 1;
             const BYTE oldEntry[4] = {2, 1, 0x34, 0x12}; // preset 0x234
             std::memcpy(b.data() + 92, oldEntry, 4);
             b[108] = 0;
             b[139] = 2;
             b[109] = 1;
             b[140] = 1;
         },
         false,
         {{S(5130), ""},
          {S(5935), S(5937)},
          {"", " Cam02 - " + T(5767) + " - 564"},
          {"", " " + T(5340) + " - " + T(5760) + " - 000"},
          {"", " " + T(5340) + " - " + T(5760) + " - 000"},
          {"", " " + T(5340) + " - " + T(5760) + " - 000"},
          {"", S(5936)},
          {"", " " + T(5340) + " - " + T(5760) + " - 000"},
          {"", " " + T(5340) + " - " + T(5760) + " - 000"},
          {"", " " + T(5340) + " - " + T(5760) + " - 000"},
          {"", " " + T(5340) + " - " + T(5760) + " - 000"},
          {S(5489), ""},
          {"", S(5492) + ": " + T(5243) + " --> " + T(5710)}}, kNoRegion},
        {"camera record of an unknown type", 17, [](LogBlock& b) { b[88] = 9; }, false, {{"", ""}}, kNoRegion},
        {"duration: days and on/off", 17,
         [](LogBlock& b) {
             // The value at 92 and 123 is printed as a plain number, while the one at 93 and 124
             // is shown as a switch.
             b[88] = 5;
             b[92] = 3;
             b[123] = 7;
             b[93] = 0;
             b[124] = 1;
         },
         false,
         {{S(5210), ""}, {S(5342), " 3 --> 7"}, {S(5687), " " + T(5340) + " --> " + T(5344)}}, kNoRegion},
        {"alarm timer and key switch changed", 18,
         [](LogBlock& b) {
             // The mode is at 88 and 120, and the timer value follows it as two little-endian
             // bytes: 0x012C is 300. Sensors count from 0, so the 2 at 124 is shown as 3.
             b[88] = 0;
             b[120] = 1;
             b[121] = 0x2C;
             b[122] = 0x01; // 300
             b[91] = 0;
             b[123] = 1;
             b[124] = 2;
         },
         false,
         {{S(6167), " " + T(6131) + " --> " + T(6052)},
          {"", S(6052) + ": 300 (" + T(5341) + ")"},
          {S(6168), " " + T(5340) + " --> " + T(5344)},
          {"", S(5489) + ": 3"}}, kNoRegion},
        {"alarm timer value and key switch sensor", 18,
         [](LogBlock& b) {
             // With both modes unchanged at 1, each row shows its value going from old to new. The
             // timer goes from 300 to 10, and sensors 0 and 4 are shown as 1 and 5.
             b[88] = b[120] = 1;
             b[89] = 0x2C;
             b[90] = 0x01;
             b[121] = 10;
             b[91] = b[123] = 1;
             b[92] = 0;
             b[124] = 4;
         },
         false,
         {{S(6167), S(6052) + ": 300 --> 10 (" + T(5341) + ")"}, {S(6168), S(5489) + ": 1 --> 5"}}, kNoRegion},
        {"schedule modes", 19,
         [](LogBlock& b) {
             // mode 2: entries type 0 profile 1, type 1, type 2, type 6 -> type 6 four times.
             const DWORD oldWord = 0u | (1u << 3) | (2u << 6) | (6u << 9) | (1u << 12);
             // Four types of three bits each fill the low 12 bits, and the profiles start at bit
             // 12. Type 6 in all four places gives the single text 5243 and not an empty one.
             const DWORD newWord = 6u | (6u << 3) | (6u << 6) | (6u << 9);
             for (int i = 0; i < 4; ++i)
             {
                 // Each mode takes four bytes, so the extra 4 selects the second one. The word is
                 // stored low byte first, whatever the byte order of the machine.
                 b[(size_t)(88 + 4 + i)] = (BYTE)(oldWord >> (8 * i));
                 b[(size_t)(120 + 4 + i)] = (BYTE)(newWord >> (8 * i));
             }
         },
         false,
         {{" Profile 2", " N2 + Al + M "}, {"", " --> " + T(5243)}}, kNoRegion},
        {"wide camera name", 22,
         [](LogBlock& b) {
             // Names are two-byte characters with the high byte first. Each takes 64 bytes, the
             // old one from 40 and the new one from 104, so a name without an end stops after 32
             // characters.
             const BYTE oldName[] = {0, 'G', 0, 'a', 0, 't', 0, 'e'};
             std::memcpy(b.data() + 40, oldName, sizeof oldName);
             for (int i = 0; i < 64; i += 2)
             {
                 b[(size_t)(104 + i)] = 0x00;
                 b[(size_t)(104 + i + 1)] = 'w'; // no terminator
             }
         },
         false,
         {{S(5937), " Gate"}, {S(5936), " " + std::string(32, 'w')}}, kNoRegion},
        {"a sub-kind without a decoder", 5, [](LogBlock&) {}, false, {}, kNoRegion},
    };
    const CLogTexts texts = Texts();
    for (const DetailCase& c : cases)
    {
        // The record carries the sub-kind as a bit, while ShowLogDetail takes the number of that
        // bit.
        LogBlock b = Block(42, 0x04, 1u << c.sub);
        c.fill(b);
        CLogDetailDecoder decoder(b.data(), 0, c.camTypes, texts);
        decoder.ShowLogDetail(c.sub);
        // A sub-kind without a decoder still gives the header row and the empty row, and the
        // checks below read both.
        ASSERT_GE(decoder.m_rows.size(), 2u) << c.name;
        EXPECT_EQ(decoder.m_rows[0][0], "00042") << c.name;
        EXPECT_EQ(decoder.m_rows[1], LogRowTexts{}) << c.name;
        std::vector<std::pair<std::string, std::string>> got;
        for (size_t i = 2; i < decoder.m_rows.size(); ++i)
            got.emplace_back(decoder.m_rows[i][1], decoder.m_rows[i][2]);
        EXPECT_EQ(got, c.rows) << c.name;
        EXPECT_EQ(decoder.m_bRegion, c.region) << c.name;
    }
}

TEST_F(LogTextsTest, ScheduleModeTexts)
{
    const CLogTexts texts = Texts();
    // Type 0 is written as N with its profile plus 1, and type 6 adds nothing unless all four are
    // 6. The unknown type 7 shows as a question mark and does not end the list: the D of type 5
    // still follows.
    struct Case
    {
        signed char types[4], profiles[4];
        std::string text;
    } cases[] = {
        {{6, 6, 6, 6}, {0, 0, 0, 0}, T(5243)},
        {{0, 6, 6, 6}, {0, 0, 0, 0}, "N1 "},
        {{0, 1, 2, 6}, {1, 0, 0, 0}, "N2 + Al + M "},
        {{7, 5, 6, 6}, {0, 0, 0, 0}, "? + D "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLogDetailDecoder::FormatScheduleModeText(c.types, c.profiles, texts), c.text);
}

TEST(LogPictures, CellsAndWeeksFromTheirBits)
{
    LogBlock b{};
    // Bits count from the lowest: bit 0 of the first byte is cell 0, and bit 7 of the second byte
    // is cell 15, the end of a 16-cell row. The last of the 24 bytes ends with cell 191.
    b[93] = 0x01;      // old: top-left cell
    b[94] = 0x80;      // old: the last cell of the first row
    b[124 + 23] = 0x80; // new: the last cell
    BYTE cells[LOG_REGION_CELLS];
    UnpackRegionCells(b.data(), 93, cells);
    EXPECT_EQ(cells[0], 1);
    EXPECT_EQ(cells[15], 1);
    EXPECT_EQ(std::count(cells, cells + LOG_REGION_CELLS, 1), 2);
    // The cells array is used again, so the count of 1 below also shows that the two old cells
    // were cleared.
    UnpackRegionCells(b.data(), 124, cells);
    EXPECT_EQ(cells[191], 1);
    EXPECT_EQ(std::count(cells, cells + LOG_REGION_CELLS, 1), 1);

    // Each byte holds two hours, the low half first: 0x21 gives 1 for hour 0 and 2 for hour 1. The
    // 168 hours take 84 bytes, so the high half of byte 83 is hour 167.
    b[40] = 0x21;
    b[40 + 83] = 0xC0;
    BYTE hours[LOG_WEEK_HOURS];
    UnpackModeWeek(b.data(), 40, hours);
    EXPECT_EQ(hours[0], 1);
    EXPECT_EQ(hours[1], 2);
    EXPECT_EQ(hours[167], 12); // the view clamps it
    // On/off weeks use one bit for each hour, lowest bit first, so this byte covers hours 0 to 7
    // and switches on only the first.
    b[88] = 0x01;
    UnpackOnOffWeek(b.data(), 88, hours);
    EXPECT_EQ(hours[0], 1);
    EXPECT_EQ(std::count(hours, hours + 8, 1), 1);
}
