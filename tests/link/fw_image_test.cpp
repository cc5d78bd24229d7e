// Firmware images of the Upgrade folder: which files are taken for which row (the newest image per
// component newer than the installed one), the boot-loader dates, the row tables, damaged images refused,
// the upload of a chosen image in 8,000-byte packets that completes only with the accepted bytes, and the image
// the simulator writes for a user to try the upgrade with.
#include "FwImages.h"
#include "SocketPair.h"
#include "recorder_sim.h"

#include <map>
#include <thread>

using namespace fwimg;

namespace
{

// One file to be written to the scratch folder before a scan.
struct FileSpec
{
    std::string name;
    std::vector<uint8_t> bytes;
};

// What one row must hold after the scan. The row is the position in the dialog's table, not the
// component type; time is compared with the big-endian time in the row's request.
struct Chosen
{
    int row;
    std::string file;
    uint32_t time;
};

struct ScanCase
{
    const char* what;
    std::vector<FileSpec> files;
    bool sixRows;
    std::string bootName;
    // Counts every file taken while scanning, so it can exceed the number of filled rows: an older
    // image that is replaced later in the same scan has been counted too.
    int accepted;                // the scan's count
    std::vector<Chosen> chosen; // every other row stays empty
};

// Takes the image by value, so the caller's copy stays intact and can serve several cases. An
// offset outside the image throws instead of writing past it.
std::vector<uint8_t> WithByte(std::vector<uint8_t> bytes, size_t at, uint8_t value)
{
    bytes.at(at) = value;
    return bytes;
}

// Also works on a copy. The size has to be no larger than the image, since resize would otherwise
// append zero bytes.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

} // namespace

// Checks both directions of the mapping between rows and component types. Type 1 has no row in
// either table and type 2 only in the six-row one, so type 5 sits in row 3 of five but in row 4 of
// six.
TEST(FwImageTest, RowTablesOfFiveAndSixRows)
{
    const int five[] = {0, 3, 4, 5, 6, -1};
    const int six[] = {0, 3, 4, 2, 5, 6};
    for (int row = 0; row < 6; ++row)
    {
        EXPECT_EQ(GetIdxToType(row, FALSE), five[row]) << row;
        EXPECT_EQ(GetIdxToType(row, TRUE), six[row]) << row;
        // The sixth row of the five-row table holds no type, so there is nothing to map back.
        if (five[row] >= 0)
        {
            EXPECT_EQ(GetTypeToIdx(five[row], FALSE), row);
        }
        EXPECT_EQ(GetTypeToIdx(six[row], TRUE), row);
    }
    EXPECT_EQ(GetIdxToType(-1, TRUE), -1);
    EXPECT_EQ(GetIdxToType(6, TRUE), -1);
    EXPECT_EQ(GetTypeToIdx(1, TRUE), -1);
    EXPECT_EQ(GetTypeToIdx(2, FALSE), -1);
    EXPECT_EQ(GetTypeToIdx(7, TRUE), -1);

    HelloAck hello = MakeHello(false);
    EXPECT_FALSE(FwUsesSixRows(hello)); // major 0, minor 1
    // Either number is enough: minor 2 under major 0 gives six rows, and so does major 1 with
    // minor 0.
    hello.product_minor_ver = 2;
    EXPECT_TRUE(FwUsesSixRows(hello));
    hello.product_minor_ver = 0;
    hello.product_major_ver = 1;
    EXPECT_TRUE(FwUsesSixRows(hello));
}

TEST(FwImageTest, BuildDatesAfterTheParenthesis)
{
    struct Case
    {
        // A std::string rather than a C string, because one case holds a zero byte in the middle
        // and its length has to count the text behind it.
        std::string text;
        int result;
        DWORD time;
    };
    // Dates are read as UTC: Mar 15 2010 at midnight is 1268611200, and 14:23:05 adds 51,785
    // seconds, which gives 1268662985. Where two parentheses hold dates, the first one counts.
    const Case cases[] = {
        {"U-Boot 1.1.4 (Mar 15 2010 - 14:23:05)", 0, 1268662985u},
        {"(Mar  5 2010 - 01:02:03)", 0, 1267750923u}, // the compiler's padded day
        {"x (Dec 31 2011 - 23:59:59) (Jan 1 2000 - 00:00:00)", 0, 1325375999u},
        {"(Feb 07 2106 - 06:28:15)", 0, 4294967295u},
        {"(Feb 07 2106 - 06:28:16)", -1, 0},  // beyond 32 bits
        {"(Dec 31 1969 - 23:59:59)", -1, 0},  // before 1970
        {"no parenthesis Mar 15 2010", -1, 0},
        {"(mar 15 2010 - 14:23:05)", -1, 0},  // months are matched as written
        {"(Ma", -1, 0},
        {std::string("ab\0(Mar 15 2010 - 14:23:05)", 27), -1, 0}, // the text ends at its zero byte
        {"(Mar 15 2010", 0, 1268611200u},     // missing fields read as 0
        {"(Mar 15", -1, 0},                   // ... a year 0 among them
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A marker value: a failed parse must leave the caller's time untouched, so 7 has to
        // survive every case that returns -1.
        DWORD time = 7;
        EXPECT_EQ(ParseBuildDate(reinterpret_cast<const BYTE*>(c.text.data()), c.text.size(), &time), c.result);
        EXPECT_EQ(time, c.result == 0 ? c.time : 7u);
    }
    // A parenthesis at the end of the block: nothing is read past it.
    std::vector<BYTE> block(256, 'x');
    // The block is exactly 256 bytes with no zero at its end, so the parser has to stop by the
    // length it is given. Here only two letters of the month fit behind the parenthesis.
    block[253] = '(';
    block[254] = 'M';
    block[255] = 'a';
    DWORD time = 0;
    EXPECT_EQ(ParseBuildDate(block.data(), block.size(), &time), -1);
    // One byte earlier the month is complete, but day and year lie outside the block. They count
    // as 0, and a year 0 is refused.
    block[252] = '(';
    std::memcpy(&block[253], "Mar", 3);
    EXPECT_EQ(ParseBuildDate(block.data(), block.size(), &time), -1); // the fields past the block read as 0
}

TEST(FwImageTest, FolderScanPicksTheNewestImagePerRow)
{
    // Image times are set relative to the installed version: t + n is newer and may be offered,
    // while t itself and t - 1 may not.
    const uint32_t t = kInstalled;
    const std::string date1 = "(Mar 15 2010 - 14:23:05)";
    const std::string date2 = "(Mar 16 2010 - 14:23:05)";
    const std::vector<uint8_t> app1 = HeaderImage("APP", t + 100, 20000, 1);
    const std::vector<uint8_t> app2 = HeaderImage("APP", t + 200, 16000, 2);
    // The counts rely on files being visited in name order. With the newer image in a.img, b.img
    // is passed over and the count is 1; with the newer one in b.img, both are taken in turn and
    // the count is 2. For boot loaders, the first argument of BootImage shifts the banner, so 64
    // moves VBoot from byte 3 to byte 67. There only 10 name bytes are compared, which is why
    // Boot_R12345 matches an installed Boot_R1234.
    const ScanCase cases[] = {
        {"the later of two images wins, listed first",
         {{"a.img", app2}, {"b.img", app1}}, true, "Boot_R12345", 1, {{1, "a.img", t + 200}}},
        {"the later of two images wins, listed last",
         {{"a.img", app1}, {"b.img", app2}}, true, "Boot_R12345", 2, {{1, "b.img", t + 200}}},
        {"as new as the installed version: not offered",
         {{"same.img", HeaderImage("APP", t, 100)}, {"older.img", HeaderImage("WEB", t - 1, 100)}}, true,
         "Boot_R12345", 0, {}},
        {"component 1 has no row",
         {{"kernel.img", HeaderImage("KERNEL", t + 5, 100)}}, true, "Boot_R12345", 0, {}},
        {"component 2 has a row only of six",
         {{"rootfs.img", HeaderImage("ROOTFS", t + 5, 100)}}, true, "Boot_R12345", 1, {{3, "rootfs.img", t + 5}}},
        {"five rows: component 2 is ignored, 5 and 6 move up",
         {{"rootfs.img", HeaderImage("ROOTFS", t + 5, 100)}, {"web.img", HeaderImage("WEB", t + 6, 100)},
          {"logo.img", HeaderImage("LOGO", t + 7, 100)}},
         false, "Boot_R12345", 2, {{3, "web.img", t + 6}, {4, "logo.img", t + 7}}},
        {"a header at the end behind 19 04 00 EA",
         {{"front.bin", TrailerImage("FRONT", t + 9, 5000)}}, true, "Boot_R12345", 1, {{2, "front.bin", t + 9}}},
        {"names are compared whole",
         {{"app2.img", HeaderImage("APP2", t + 9, 100)}, {"ap.img", HeaderImage("AP", t + 9, 100)}}, true,
         "Boot_R12345", 0, {}},
        {"VBoot at byte 3 matches on 11 name bytes",
         {{"boot.bin", BootImage(0, "Boot_R12345", date1)}}, true, "Boot_R12345", 1, {{0, "boot.bin", 1268662985u}}},
        {"VBoot at byte 3 with a 10-byte name does not match",
         {{"boot.bin", BootImage(0, "Boot_R12345", date1)}}, true, "Boot_R1234", 0, {}},
        {"VBoot at byte 67 matches on 10 name bytes",
         {{"boot.bin", BootImage(64, "Boot_R12345", date1)}}, true, "Boot_R1234", 1, {{0, "boot.bin", 1268662985u}}},
        {"the newer of two boot loaders",
         {{"b1.bin", BootImage(0, "Boot_R12345", date2, 3000, 4)}, {"b2.bin", BootImage(0, "Boot_R12345", date1)}},
         true, "Boot_R12345", 1, {{0, "b1.bin", 1268662985u + 86400}}},
        {"a boot loader without a readable date",
         {{"boot.bin", BootImage(0, "Boot_R12345", "(Foo 15 2010)")}}, true, "Boot_R12345", 0, {}},
        {"one image per row, every row",
         {{"1", BootImage(0, "Boot_R12345", date1)}, {"2", HeaderImage("APP", t + 1, 10)},
          {"3", HeaderImage("FRONT", t + 2, 10)}, {"4", HeaderImage("ROOTFS", t + 3, 10)},
          {"5", HeaderImage("WEB", t + 4, 10)}, {"6", HeaderImage("LOGO", t + 5, 10)}},
         true, "Boot_R12345", 6,
         {{0, "1", 1268662985u}, {1, "2", t + 1}, {2, "3", t + 2}, {3, "4", t + 3}, {4, "5", t + 4},
          {5, "6", t + 5}}},
    };
    ScratchFolder folder;
    for (const ScanCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        folder.Clear();
        for (const FileSpec& f : c.files)
            folder.Write(f.name, f.bytes);
        const HelloAck hello = MakeHello(c.sixRows, c.bootName);
        FwRowSlot slots[FW_SLOT_COUNT];
        // Fills the slots with garbage so that a row counts as empty only if the scan itself
        // clears it.
        std::memset(slots, 0xAB, sizeof(slots));
        EXPECT_EQ(ScanFwFolder(folder.path().c_str(), hello, c.sixRows, slots), c.accepted);
        // Keyed by row so that the loop below visits every slot and also catches a row that was
        // filled without being expected.
        std::map<int, Chosen> expected;
        for (const Chosen& ch : c.chosen)
            expected[ch.row] = ch;
        for (int row = 0; row < FW_SLOT_COUNT; ++row)
        {
            const FwRowSlot& slot = slots[row];
            auto it = expected.find(row);
            if (it == expected.end())
            {
                EXPECT_EQ(slot.m_bChosen, 0) << row;
                continue;
            }
            EXPECT_EQ(slot.m_bChosen, 1) << row;
            EXPECT_EQ(std::string(slot.m_szPath), folder.path() + it->second.file);
            EXPECT_EQ(LoadBE32(slot.m_req.m_byTime), it->second.time);
            // The request carries the component type, not the row: with five rows, row 3 must ask
            // for type 5.
            EXPECT_EQ(slot.m_req.m_byType, GetIdxToType(row, c.sixRows));
            EXPECT_EQ(slot.m_req.m_byFlag, 0);
        }
    }
}

// Pins the byte layout of the 56-byte request: the time big-endian at byte 4, the type at 16 and a
// 32-byte name at 21 to 52. The bytes checked around these fields must be zero.
TEST(FwImageTest, RequestCarriesTheImageNameAndTime)
{
    ScratchFolder folder;
    const std::vector<uint8_t> image = HeaderImage("APP", kInstalled + 77, 300);
    folder.Write("app.img", image);
    const std::vector<uint8_t> boot = BootImage(64, "Boot_R12345", "(Mar 15 2010 - 14:23:05)");
    folder.Write("boot.img", boot);
    FwRowSlot slots[FW_SLOT_COUNT];
    // The installed name is one character shorter than the banner's, which still matches because
    // this banner starts at byte 64. An assertion, since both slots are read below.
    ASSERT_EQ(ScanFwFolder(folder.path().c_str(), MakeHello(true, "Boot_R1234"), TRUE, slots), 2);

    const FwUpdateReq& req = slots[1].m_req;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&req);
    EXPECT_EQ(LoadBE32(p), 0u);
    EXPECT_EQ(LoadBE32(p + 4), kInstalled + 77);
    EXPECT_EQ(p[16], 3);
    // The name field is copied whole from the second half of the image's 64-byte header, bytes 32
    // to 63.
    EXPECT_EQ(std::memcmp(p + 21, image.data() + 32, 32), 0);
    EXPECT_EQ(slots[1].m_nSize, image.size());
    // Size and CRC cover the entire file, header included, not just the data behind the header.
    EXPECT_EQ(slots[1].m_dwCrc, CalcCrc32(0, image.data(), DWORD(image.size())));
    for (size_t i : {8, 12, 17, 18, 19, 20, 53, 54, 55})
        EXPECT_EQ(p[i], 0) << i;

    // A boot loader's name field: the first 15 bytes of its banner, the rest zero.
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&slots[0].m_req);
    // The 15 banner bytes fill 21 to 35 of the request, so the zeros have to run from 36 to the
    // end of the name field at 52.
    EXPECT_EQ(std::memcmp(b + 21, boot.data() + 64, 15), 0);
    for (size_t i = 36; i < 53; ++i)
        EXPECT_EQ(b[i], 0) << i;
}

TEST(FwImageTest, DamagedAndForeignFilesAreRefused)
{
    // Newer than the installed version, so that age can't be the reason why a file is refused.
    const uint32_t t = kInstalled + 50;
    const std::vector<uint8_t> good = HeaderImage("APP", t, 1000);
    const std::vector<uint8_t> trailer = TrailerImage("FRONT", t, 1000);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each case breaks one thing. Byte 50 lies inside the 64-byte header and byte 500 in the data,
    // so the two checksums are tested separately. Twenty bytes before the end of the trailer image
    // is inside its header, which sits at the end of the file. The cuts at 64 and 63 bytes are the
    // two sides of the header's size.
    const Case cases[] = {
        {"header CRC wrong", WithByte(good, 50, uint8_t(good[50] ^ 1))},
        {"data changed", WithByte(good, 500, uint8_t(good[500] ^ 0x80))},
        {"data cut short", Cut(good, good.size() - 1)},
        {"only the header", Cut(good, 64)},
        {"shorter than a header", Cut(good, 63)},
        {"trailer header CRC wrong", WithByte(trailer, trailer.size() - 20, uint8_t(trailer[trailer.size() - 20] ^ 4))},
        {"trailer magic in a file under 64 bytes", Cut(trailer, 40)},
        {"text file", std::vector<uint8_t>(300, 'a')},
        {"empty file", {}},
        {"a header whose name is empty, like an unused component", HeaderImage("", t, 100)},
    };
    ScratchFolder folder;
    const HelloAck hello = MakeHello();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        folder.Clear();
        folder.Write("x.img", c.bytes);
        FwRowSlot slots[FW_SLOT_COUNT];
        EXPECT_EQ(ScanFwFolder(folder.path().c_str(), hello, TRUE, slots), 0);
        for (const FwRowSlot& slot : slots)
            EXPECT_EQ(slot.m_bChosen, 0);
        // The same bytes from memory.
        std::memset(slots, 0, sizeof(slots));
        // Must refuse on its own, without the folder scan around it. For the empty file the size
        // is 0 and the pointer may be null, so it must not be read.
        EXPECT_FALSE(CheckUpgradeImageBytes(c.bytes.data(), c.bytes.size(), "x", hello, TRUE, slots));
    }
    // Folders in the Upgrade folder count nothing; a missing folder finds nothing.
    folder.Clear();
    std::filesystem::create_directory(folder.path() + "sub");
    FwRowSlot slots[FW_SLOT_COUNT];
    EXPECT_EQ(ScanFwFolder(folder.path().c_str(), hello, TRUE, slots), 0);
    EXPECT_EQ(ScanFwFolder((folder.path() + "missing/").c_str(), hello, TRUE, slots), 0);
}

// The simulator's "firmware PATH" command gives a user an image to try the upgrade with: the folder scan takes
// it for the application row of the simulated recorder, whose components the log-in answer names. Other lines
// are not the command; a missing path or one that cannot be written is said.
TEST(FwImageTest, TheSimulatorsFirmwareCommandWritesAnImageTheUpgradeOffers)
{
    zrsim::RecorderSim sim; // not started: the command only writes a file
    ScratchFolder folder;
    std::string reply, error;
    // The test makes no Upgrade folder beforehand, so the command has to succeed with a path whose
    // folder it was not given.
    ASSERT_TRUE(zrsim::RunFirmwareCommand(sim, "firmware " + folder.path() + "Upgrade/app.img", reply, error));
    EXPECT_EQ(error, "");
    EXPECT_NE(reply.find("ZR7400_APP"), std::string::npos) << reply;

    HelloAck hello;
    std::memset(&hello, 0, sizeof(hello));
    // The minor version stays 0 from the memset, so the number of rows follows from the
    // simulator's major version alone.
    hello.product_major_ver = sim.config().hello.productMajor;
    const auto& components = sim.config().hello.firmware;
    int nAppType = -1;
    for (size_t i = 0; i < components.size(); ++i)
    {
        // At most 31 bytes are copied, so the zeroed field keeps a terminating zero even for a
        // long name.
        std::memcpy(hello.FirmName[i], components[i].first.data(), std::min<size_t>(components[i].first.size(), 31));
        hello.FirmVer[i] = components[i].second;
        // A component's position in the list is its type, which GetTypeToIdx turns into a row
        // further down.
        if (components[i].first.find("APP") != std::string::npos)
            nAppType = int(i);
    }
    ASSERT_GE(nAppType, 0);
    const BOOL bSixRows = FwUsesSixRows(hello);
    FwRowSlot slots[FW_SLOT_COUNT];
    EXPECT_EQ(ScanFwFolder((folder.path() + "Upgrade/").c_str(), hello, bSixRows, slots), 1);
    const int row = GetTypeToIdx(nAppType, bSixRows);
    // Stops here if the type has no row, since -1 would index in front of the slots.
    ASSERT_GE(row, 0);
    EXPECT_EQ(slots[row].m_bChosen, 1);

    struct Case
    {
        std::string line;
        bool taken;
        bool error;
    };
    // A line counts as taken once it is the command, even if it then fails, and the failure shows
    // in the error text. The word must match whole, so "firmwares" is left alone. The last path
    // fails because app.img, written above, is a file and can't hold another one.
    const Case cases[] = {
        {"firmwares x", false, false},
        {"relay 1 on", false, false},
        {"firmware", true, true},
        {"firmware   ", true, true},
        {"firmware " + folder.path() + "Upgrade/app.img/below", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        reply.clear();
        error.clear();
        EXPECT_EQ(zrsim::RunFirmwareCommand(sim, c.line, reply, error), c.taken);
        EXPECT_EQ(!error.empty(), c.error) << error;
    }
}

namespace
{

struct Packet
{
    PacketHeader header;
    std::vector<uint8_t> data;
};

// Reads the packets of one upload until the flagged one or the sender's end (the client side closed).
std::vector<Packet> ReadPackets(SOCKET s, size_t nMax)
{
    std::vector<Packet> out;
    while (out.size() < nMax)
    {
        // Every packet starts with a 16-byte header that gives the size of its data. Without a
        // flagged packet the loop ends only at nMax packets or when the other side is closed, so
        // callers that expect an unfinished upload close the client first.
        uint8_t head[16];
        if (!SocketPair::ReadAll(s, head, 16))
            break;
        Packet p{DecodePacketHeader(head), {}};
        p.data.resize(p.header.PayloadSize());
        // A packet whose data breaks off is dropped, so the result holds complete packets only.
        if (!p.data.empty() && !SocketPair::ReadAll(s, p.data.data(), int(p.data.size())))
            break;
        out.push_back(std::move(p));
        // Looks at the stored packet because p has just been moved from.
        if (out.back().header.IsLastFragment())
            break;
    }
    return out;
}

// Leaves the image in the folder as app.img and returns its slot, so a test can replace the file
// between scan and upload. The image must be an APP one newer than the installed version, as slot
// 1 is the row of type 3. The check is an EXPECT because gtest's fatal assertions need a function
// returning void.
FwRowSlot AcceptedSlot(const ScratchFolder& folder, const std::vector<uint8_t>& image)
{
    folder.Clear();
    folder.Write("app.img", image);
    FwRowSlot slots[FW_SLOT_COUNT];
    EXPECT_EQ(ScanFwFolder(folder.path().c_str(), MakeHello(), TRUE, slots), 1);
    return slots[1];
}

} // namespace

TEST(FwImageTest, UploadGoesIn8000BytePacketsTheLastFlagged)
{
    ScratchFolder folder;
    // With the 64-byte header the files are 16,000, 8,001 and 164 bytes long: two full packets
    // with no empty one after them, a full packet followed by a single byte, and one short packet.
    for (size_t nData : {16000 - 64, 8001 - 64, 100})
    {
        const std::vector<uint8_t> image = HeaderImage("APP", kInstalled + 1, nData);
        SCOPED_TRACE(image.size());
        const FwRowSlot slot = AcceptedSlot(folder, image);
        SocketPair pair;
        std::atomic<BYTE> stop{0};
        std::vector<int> progress;
        // Everything is sent before anything is read, on one thread, so the image has to fit into
        // what the socket pair can buffer.
        EXPECT_EQ(SendFwImage(pair.client, slot, stop, [&](int n) { progress.push_back(n); }), FW_SEND_DONE);
        const std::vector<Packet> packets = ReadPackets(pair.server, 10);
        std::vector<uint8_t> joined;
        for (size_t i = 0; i < packets.size(); ++i)
        {
            const Packet& p = packets[i];
            EXPECT_EQ(p.header.Command(), FW_DATA);
            EXPECT_EQ(p.header.IsLastFragment(), i + 1 == packets.size());
            EXPECT_EQ(p.header.m_dwWord[2], 0u);
            EXPECT_EQ(p.header.m_dwWord[3], 0u);
            // joined holds the packets before this one, so the expected size is 8,000 or whatever
            // is left. For 8,001 bytes that gives 8,000 and then 1.
            EXPECT_EQ(p.data.size(), std::min<size_t>(8000, image.size() - joined.size()));
            joined.insert(joined.end(), p.data.begin(), p.data.end());
        }
        EXPECT_EQ(joined, image);
        // Rounds up: (8001 + 7999) / 8000 is 2, and so is (16000 + 7999) / 8000.
        EXPECT_EQ(packets.size(), (image.size() + 7999) / 8000);
        ASSERT_EQ(progress.size(), packets.size());
        EXPECT_EQ(progress.back(), 100);
        if (image.size() == 16000)
        {
            EXPECT_EQ(progress.front(), 50);
        }
        if (image.size() == 8001)
        {
            // The percentage is rounded down: 8000 of 8001 bytes is 99.98 percent and reported as
            // 99, so 100 appears only with the last packet.
            EXPECT_EQ(progress.front(), 99);
        }
    }
}

TEST(FwImageTest, UploadNeverCompletesAFileThatChangedSinceTheScan)
{
    ScratchFolder folder;
    const std::vector<uint8_t> image = HeaderImage("APP", kInstalled + 1, 20000);
    std::atomic<BYTE> stop{0};
    {
        // Same size, one byte changed in the last packet's range: the first two packets go, the last never.
        const FwRowSlot slot = AcceptedSlot(folder, image);
        // The file is 20,064 bytes, sent as 8,000, 8,000 and 4,064, and byte 19,000 lies in the
        // third packet. Because the size is unchanged, only the content can give the change away.
        folder.Write("app.img", WithByte(image, 19000, uint8_t(image[19000] ^ 1)));
        SocketPair pair;
        EXPECT_EQ(SendFwImage(pair.client, slot, stop, nullptr), FW_SEND_CHANGED);
        // No flagged packet will arrive, so closing this side is what ends ReadPackets.
        closesocket(pair.client);
        pair.client = INVALID_SOCKET;
        const std::vector<Packet> packets = ReadPackets(pair.server, 10);
        ASSERT_EQ(packets.size(), 2u);
        for (const Packet& p : packets)
            EXPECT_FALSE(p.header.IsLastFragment());
    }
    {
        // Another size, or no file at all: nothing is sent.
        const FwRowSlot slot = AcceptedSlot(folder, image);
        folder.Write("app.img", Cut(image, image.size() - 10));
        SocketPair pair;
        EXPECT_EQ(SendFwImage(pair.client, slot, stop, nullptr), FW_SEND_CHANGED);
        folder.Clear();
        // A missing file has its own result, distinct from a changed one. Both attempts use the
        // same socket, so the one read at the end shows that neither sent anything.
        EXPECT_EQ(SendFwImage(pair.client, slot, stop, nullptr), FW_SEND_NO_FILE);
        closesocket(pair.client);
        pair.client = INVALID_SOCKET;
        EXPECT_TRUE(ReadPackets(pair.server, 10).empty());
    }
    {
        // A stop request before a packet: nothing more goes out.
        const FwRowSlot slot = AcceptedSlot(folder, image);
        SocketPair pair;
        stop = 0;
        int calls = 0;
        // The first progress call, after packet one of three, sets the stop flag. A second call
        // would clear it again, so a sender that went on past the request would not end as
        // stopped.
        EXPECT_EQ(SendFwImage(pair.client, slot, stop, [&](int) { stop = ++calls == 1 ? 1 : 0; }), FW_SEND_STOPPED);
        closesocket(pair.client);
        pair.client = INVALID_SOCKET;
        EXPECT_EQ(ReadPackets(pair.server, 10).size(), 1u);
    }
}
