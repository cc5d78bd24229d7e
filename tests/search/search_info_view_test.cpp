// The recorder status and system information views: the disk size texts, the status block of the
// simulator's STATUS_INFO_ACK (16 and 28 bytes, unknown states, device slots) as the status view lists it,
// a refused status request, the view kept while it exists, and the system information of the simulator's
// log-in answer (MAC address, firmware build times and names, names without an end).
#include "search_view_fixture.h"

#include "SearchInfoViews.h"

#include "afxlistview.h"
#include "afxmodule.h"
#include "afxres.h"

#include <string>
#include <vector>

using namespace scaltest;

namespace
{

using Rows = std::vector<std::vector<std::string>>;

// Fixture for the views that need a frame. Expected texts are read from the resource module by id,
// so the comparisons hold whatever the wording of those texts.
class InfoViewTest : public SearchViewTest
{
protected:
    // The base class has to be set up first. The assertion macro is needed because a fatal failure
    // inside LoadResourceModule only leaves that function, and SetUp would otherwise go on.
    void SetUp() override
    {
        SearchViewTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadResourceModule());
    }

    // A text of the resource module.
    std::string T(UINT nId) const
    {
        // The scope must be open before LoadString, which looks the id up in the current resource
        // module.
        zr::ResourceHandleScope scope(main.m_hResDll);
        CString text;
        text.LoadString(nId);
        return (LPCSTR)text;
    }
    // Every row of an information view's list, three columns each.
    static Rows ListRows(CInfoListDlg* pView)
    {
        // Three cells are read whatever the view has filled, so expected rows must write "" for a
        // cell that stays empty.
        Rows rows;
        for (int r = 0; r < pView->m_listInfo.GetItemCount(); ++r)
        {
            std::vector<std::string> row;
            for (int c = 0; c < 3; ++c)
                row.push_back((LPCSTR)pView->m_listInfo.GetItemText(r, c));
            rows.push_back(row);
        }
        return rows;
    }

    // Connects, opens the frame and asks for the status through the Info menu; the view of the answer.
    CStatusInfoDlg* AskStatus()
    {
        Connect();
        OpenFrame();
        frame->OnInfoButton();
        // A missing menu is reported as a null view, so callers have to check the result before
        // using it.
        if (frame->m_pInfoMenu == nullptr)
            return nullptr;
        frame->m_pInfoMenu->Choose(CRemoteInfoMenu::ENTRY_STATUS);
        // The view is opened only when the answer arrives, so messages are pumped until then. The
        // result of the wait is not needed: after a timeout the pointer is still null and is
        // returned as such.
        PumpUntil([&] { return frame->m_pStatusInfoView != nullptr; });
        return frame->m_pStatusInfoView;
    }
};

// ---- disk sizes ---------------------------------------------------------------------------------------

TEST(InfoRulesTest, DiskSizesShowInMegaGigaOrTerabytesOfWholeGigabytes)
{
    // The cases sit on both sides of each change of unit. Megabytes are cut to whole gigabytes
    // before terabytes are worked out: 1573887 MB is 1536 GB and a rest of 1023 MB, so it still
    // shows 1.50. 0xFFFFFFFF MB is 4194303 GB, or 4095.999 TB, which rounds to 4096.00.
    struct Case
    {
        uint64_t mb;
        const char* text;
    } cases[] = {
        {0, "    0 MByte"},         {1023, " 1023 MByte"},         {1024, "    1 GByte"},
        {2047, "    1 GByte"},      {1048575, " 1023 GByte"},      {1048576, "  1.00 TByte"},
        {1572864, "  1.50 TByte"},  {1573887, "  1.50 TByte"},     {0xFFFFFFFFu, "4096.00 TByte"},
    };
    for (const Case& c : cases)
    {
        char text[DISK_SIZE_TEXT];
        FormatDiskValue(c.mb, text);
        EXPECT_STREQ(text, c.text) << c.mb;
    }
}

TEST(InfoRulesTest, TheRestIsTheSizeLessThePartAsAnUnsignedDifference)
{
    char size[DISK_SIZE_TEXT], rest[DISK_SIZE_TEXT], part[DISK_SIZE_TEXT];
    // The two sizes go in as size and part, while the texts come out as size, rest and part. Here
    // the rest is 2048 - 1024 = 1024 MB.
    FormatDiskSize(2048, 1024, size, rest, part);
    EXPECT_STREQ(size, "    2 GByte");
    EXPECT_STREQ(rest, "    1 GByte");
    EXPECT_STREQ(part, "    1 GByte");
    // A part larger than the size wraps around 2^32 MB rather than going negative.
    FormatDiskSize(100, 101, size, rest, part);
    // 100 - 101 gives 0xFFFFFFFF MB, the largest value of the table above.
    EXPECT_STREQ(rest, "4096.00 TByte");
}

TEST(InfoRulesTest, StateTextsHaveAnUnknownRowAndThreeAndFourSwapped)
{
    // State 3 gives 5142 and state 4 gives 5141, so the id cannot be had by adding the state to
    // 5138. State 6 and 0xFFFFFFFF both fall to 5144.
    const UINT expected[] = {5138, 5139, 5140, 5142, 5141, 5143, 5144, 5144};
    for (uint32_t s = 0; s < 7; ++s)
        EXPECT_EQ(RecStateTextId(s), expected[s]) << s;
    EXPECT_EQ(RecStateTextId(0xFFFFFFFFu), 5144u);
    // Only states 1 and 2 have a text of their own here; 0, 3 and 255 share 5872.
    EXPECT_EQ(DevStateTextId(0), 5872u);
    EXPECT_EQ(DevStateTextId(1), 5873u);
    EXPECT_EQ(DevStateTextId(2), 5874u);
    EXPECT_EQ(DevStateTextId(3), 5872u);
    EXPECT_EQ(DevStateTextId(255), 5872u);
}

TEST(InfoRulesTest, StatusBlockWordsTurnToHostOrderAndMissingBytesReadAsZero)
{
    // Four big-endian words come first, then three groups of four bytes, one byte for each device
    // slot: present at 16, value at 20, state at 24. Slot 2 is therefore read from bytes 18, 22
    // and 26.
    const BYTE reply[28] = {0, 0, 0x80, 0x05, 0, 0, 0, 3, 0, 0x10, 0, 0, 0, 0, 0x01, 0,
                            1, 0, 1, 0,       40, 0, 9, 0, 2, 0, 1, 0};
    StatusInfoReply s{};
    // The result tells whether the reply has a device part, not whether reading succeeded.
    EXPECT_TRUE(ReadStatusReply(reply, 28, s));
    EXPECT_EQ(s.m_dwRecChannels, 0x8005u);
    EXPECT_EQ(s.m_dwRecState, 3u);
    EXPECT_EQ(s.m_dwDiskSizeMB, 0x100000u);
    EXPECT_EQ(s.m_dwDiskPartMB, 0x100u);
    EXPECT_EQ(s.m_byDevPresent[2], 1);
    EXPECT_EQ(s.m_byDevValue[2], 9);
    EXPECT_EQ(s.m_byDevState[2], 1);

    // The same structure is used again on purpose: slot 0 was present after the first call, so it
    // has to be cleared for the shorter reply.
    EXPECT_FALSE(ReadStatusReply(reply, 16, s)) << "exactly 16 bytes: no device part";
    EXPECT_EQ(s.m_byDevPresent[0], 0);
    // 18 bytes end after the present flags of slots 0 and 1, so the value of slot 0, at byte 20,
    // is no longer in the reply.
    EXPECT_TRUE(ReadStatusReply(reply, 18, s)) << "any other length has the device part";
    EXPECT_EQ(s.m_byDevPresent[0], 1);
    EXPECT_EQ(s.m_byDevValue[0], 0) << "bytes the reply did not carry read as 0";
    // Only the first word is there. The state must read 0 and not keep the 3 that the buffer holds
    // behind the given length.
    EXPECT_TRUE(ReadStatusReply(reply, 4, s));
    EXPECT_EQ(s.m_dwRecChannels, 0x8005u);
    EXPECT_EQ(s.m_dwRecState, 0u);
}

// ---- the status view against the simulator ----------------------------------------------------------------

TEST_F(InfoViewTest, StatusViewListsTheSimulatorsBlockOfEitherSize)
{
    struct Case
    {
        const char* name;
        zrsim::StatusScript status;
        Rows expected; // after the disk rows and the empty row; {0, x} = text id x
    };
    zrsim::StatusScript base;
    base.recChannels = 0x0B; // channels 1, 2 and 4
    base.recState = 3;
    // The second disk row shows the size less the free part: 1572864 - 524288 = 1048576 MB, which
    // is 1.00 TByte.
    base.diskSizeMB = 1572864;
    base.diskFreeMB = 524288;
    // The second slot is absent, so the list goes from device 1 to device 3: numbers follow the
    // slot and not the count of devices shown.
    base.devPresent = {1, 0, 1, 1};
    base.devValue = {41, 0, 0, 7};
    base.devState = {2, 0, 1, 9};

    auto with = [&](size_t size, uint32_t state) {
        zrsim::StatusScript s = base;
        s.size = size;
        s.recState = state;
        return s;
    };
    const std::string ch = T(5152);
    // Channel 3 is not in the mask 0x0B and shows 5144 whatever the state. An unknown state gives
    // the same text, so in that case all four rows read alike.
    auto channels = [&](UINT nState) {
        const std::string off = T(5144);
        return Rows{{ch + " 01", T(nState), ""}, {ch + " 02", T(nState), ""}, {ch + " 03", off, ""},
                    {ch + " 04", T(nState), ""}};
    };
    // An empty row parts the devices from the channels, and each present slot takes two rows. A
    // value of 0 shows text 5872 in place of a number, and the unknown state 9 of the fourth slot
    // shows 5872 too.
    auto devices = [&] {
        return Rows{{"", "", ""},
                    {T(5890) + "1", T(5870), "41 " + T(5871)},
                    {"", T(5837), T(5874)},
                    {T(5890) + "3", T(5870), T(5872)},
                    {"", T(5837), T(5873)},
                    {T(5890) + "4", T(5870), "7 " + T(5871)},
                    {"", T(5837), T(5872)}};
    };
    auto plus = [](Rows a, const Rows& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // With 28 bytes and no slot present the parting empty row is still listed, because the length
    // of the reply decides on it.
    zrsim::StatusScript noSlots = with(28, 1);
    noSlots.devPresent = {0, 0, 0, 0};

    const Case cases[] = {
        {"28 bytes, state 3", with(28, 3), plus(channels(5142), devices())},
        {"28 bytes, state 4", with(28, 4), plus(channels(5141), devices())},
        {"16 bytes: no device rows", with(16, 0), channels(5138)},
        {"unknown state", with(16, 6), channels(5144)},
        {"28 bytes, no slot present", noSlots, plus(channels(5139), Rows{{"", "", ""}})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The script has to be in place before AskStatus connects; EndConnection at the end of the
        // round lets the next case connect with its own.
        config.script.status = c.status;
        CStatusInfoDlg* pView = AskStatus();
        ASSERT_NE(pView, nullptr);
        const Rows rows = ListRows(pView);
        // Guards the four fixed rows read below and the start of the range compared with the case.
        ASSERT_GE(rows.size(), 4u);
        EXPECT_EQ(rows[0], (std::vector<std::string>{T(5135), "  1.50 TByte", ""}));
        EXPECT_EQ(rows[1], (std::vector<std::string>{T(5136), "  1.00 TByte", ""}));
        EXPECT_EQ(rows[2], (std::vector<std::string>{T(5137), "  512 GByte", ""}));
        EXPECT_EQ(rows[3], (std::vector<std::string>{"", "", ""}));
        EXPECT_EQ(Rows(rows.begin() + 4, rows.end()), c.expected);
        EXPECT_EQ(pView->m_bDevices, c.status.size == 16 ? 0u : 1u);
        EXPECT_EQ(frame->m_nReplyLen, 0u) << "the view empties the reply buffer";
        EndConnection();
    }
}

TEST_F(InfoViewTest, StatusOpenedAgainShowsTheSameViewWithoutANewRequest)
{
    CStatusInfoDlg* pView = AskStatus();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(Requests(STATUS_INFO_REQ), 1);
    frame->m_pInfoMenu->Choose(CRemoteInfoMenu::ENTRY_STATUS);
    // Nothing is pumped in between, so the view must be the kept one and not one opened by a later
    // answer.
    EXPECT_EQ(frame->m_pStatusInfoView, pView);
    // Once another view replaced it, Status asks again.
    frame->m_pInfoMenu->Choose(CRemoteInfoMenu::ENTRY_SYSTEM);
    EXPECT_EQ(frame->m_pStatusInfoView, nullptr);
    frame->m_pInfoMenu->Choose(CRemoteInfoMenu::ENTRY_STATUS);
    // The count of 2 includes the request AskStatus made.
    EXPECT_TRUE(sim->WaitForRequest(STATUS_INFO_REQ, 5s, 2));
    EXPECT_TRUE(PumpUntil([&] { return frame->m_pStatusInfoView != nullptr; }));
}

TEST_F(InfoViewTest, RefusedStatusOpensNoViewAndEndsTheFrame)
{
    config.script.refuse[STATUS_INFO_REQ] = NACK_NO_DATA;
    Connect();
    OpenFrame();
    frame->OnInfoButton();
    frame->m_pInfoMenu->Choose(CRemoteInfoMenu::ENTRY_STATUS);
    // Waiting for the end of the frame gives the next check its meaning: before the refusal
    // arrives the view pointer would be null anyway.
    ASSERT_TRUE(PumpUntil([&] { return frame->m_nEndResult != -1; }));
    EXPECT_EQ(frame->m_pStatusInfoView, nullptr);
}

TEST_F(InfoViewTest, WithoutARecorderStatusShowsSixteenChannelsAndSystemInformationNothing)
{
    OpenFrame();
    // Channel mask 1, state 1, size 100 MB and free 40 MB, so the middle disk row shows 60 MB.
    const BYTE reply[16] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 100, 0, 0, 0, 40};
    {
        // Bytes and length are written under one lock so that they are seen together. It is
        // released before SendMessage, because the handler runs on this thread and a std::mutex
        // cannot be taken twice by the same thread.
        std::lock_guard<std::mutex> lock(frame->m_csReply);
        std::memcpy(frame->m_pReplyBuf, reply, sizeof reply);
        frame->m_nReplyLen = sizeof reply;
    }
    frame->SendMessage(WM_SEARCH_STATUS_INFO, 0, 0);
    ASSERT_NE(frame->m_pStatusInfoView, nullptr);
    const Rows rows = ListRows(frame->m_pStatusInfoView);
    // Three disk rows and an empty one, then sixteen channels; a reply of 16 bytes adds no device
    // rows.
    ASSERT_EQ(rows.size(), 4u + 16u);
    EXPECT_EQ(rows[1][1], "   60 MByte");
    EXPECT_EQ(rows[4], (std::vector<std::string>{T(5152) + " 01", T(5139), ""}));
    EXPECT_EQ(rows[19], (std::vector<std::string>{T(5152) + " 16", T(5144), ""}));

    frame->ShowSystemInfoView();
    ASSERT_NE(frame->m_pSystemInfoView, nullptr);
    EXPECT_TRUE(ListRows(frame->m_pSystemInfoView).empty());
}

// ---- system information ---------------------------------------------------------------------------------

TEST_F(InfoViewTest, SystemInformationShowsTheSimulatorsLogInAnswer)
{
    config.hello.mac = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    // Five entries are sent, but only those at index 0, 3 and 4 reach the view. The build time of
    // the fourth is shown to the minute, so its five seconds are dropped.
    config.hello.firmware = {{"BOOT 1.2", 0u},
                             {"KERNEL", 1u},
                             {"APP", 2u},
                             {"FRONT 0.9", 1262307845u}, // 2010-01-01 01:04:05
                             {"WEB", 0x80000000u}};      // negative: counted as 0
    Connect();
    // The description must be set after Connect, which provides the connection, and before the
    // view reads it.
    std::strcpy(conn->m_szDescription, "Front door");
    OpenFrame();
    frame->OnInfoButton();
    ASSERT_NE(frame->m_pSystemInfoView, nullptr) << "the Info menu opens the system information first";
    const Rows rows = ListRows(frame->m_pSystemInfoView);
    const Rows expected = {
        {T(5497), "127.0.0.1", ""},
        {T(5540), std::to_string(sim->port()), ""},
        {T(5881), "Front door", ""},
        {T(5145), "00:1A:2B:3C:4D:5E", ""},
        {"", "", ""},
        {T(5146), "1970  0101  0000", "BOOT 1.2"},
        {T(5147), "2010  0101  0104", "FRONT 0.9"},
        {T(5148), "1970  0101  0000", "WEB"},
    };
    EXPECT_EQ(rows, expected);
    // The view asks the recorder nothing (0x143 would be a system information request).
    EXPECT_EQ(Requests(0x143), 0);
}

TEST_F(InfoViewTest, LongTextsReachTheListsCutBetweenCharacters)
{
    // A description typed with a two-byte character across the cell's 127 bytes shows without it.
    Connect();
    // The cell holds bytes 0 to 126. A plain cut would keep the first byte of é alone, so the
    // whole character goes and 126 letters remain.
    const std::string description = std::string(126, 'a') + "\xC3\xA9" + "tail"; // é at bytes 126 and 127
    std::strcpy(conn->m_szDescription, description.c_str());
    OpenFrame();
    frame->OnInfoButton();
    CSystemInfoDlg* pView = frame->m_pSystemInfoView;
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(ListRows(pView)[2][1], std::string(126, 'a'));

    // Both list services cut the same way, whatever the character's length.
    struct Case
    {
        std::string text, shown;
    } cases[] = {
        {std::string(130, 'b'), std::string(127, 'b')},
        {std::string(125, 'c') + "\xE2\x82\xAC" + "d", std::string(125, 'c')}, // € at bytes 125 to 127
        {std::string(124, 'e') + "\xE2\x82\xAC", std::string(124, 'e') + "\xE2\x82\xAC"}, // 127 bytes in all
        {std::string(124, 'f') + "\xF0\x9F\x93\xB7", std::string(124, 'f')}, // 📷 at 124 to 127
    };
    for (const Case& c : cases)
    {
        // The count before the calls is the index of the row that column 0 adds; the text for
        // column 1 goes into that same row.
        const int nRow = pView->m_listInfo.GetItemCount();
        frame->SetInfoListText(pView, 0, c.text.c_str());
        frame->SetLogListText(pView, 1, c.text.c_str());
        EXPECT_EQ(std::string((LPCSTR)pView->m_listInfo.GetItemText(nRow, 0)), c.shown) << c.text;
        EXPECT_EQ(std::string((LPCSTR)pView->m_listInfo.GetItemText(nRow, 1)), c.shown) << c.text;
    }
}

TEST(InfoRulesTest, FirmwareNamesEndAtTheirWidthAndTimesBreakDownAsUtc)
{
    HelloAck hello{};
    std::memset(hello.FirmName[3], 'N', sizeof hello.FirmName[3]); // no end of its own
    // The next name is filled as well, so reading past the 32 bytes of name 3 would show X after
    // the N.
    std::memset(hello.FirmName[4], 'X', sizeof hello.FirmName[4]);
    EXPECT_EQ(FirmwareName(hello, 3), std::string(32, 'N'));
    EXPECT_EQ(FirmwareName(hello, 20), "");
    EXPECT_EQ(FirmwareName(hello, -1), "");

    char text[BUILD_TIME_TEXT];
    FormatBuildTime(0, text);
    EXPECT_STREQ(text, "1970  0101  0000");
    // The time is taken as a signed 32-bit number: 0xFFFFFFFF is negative and counts as 0, while
    // 0x7FFFFFFF below is the latest time that can be shown.
    FormatBuildTime(0xFFFFFFFFu, text);
    EXPECT_STREQ(text, "1970  0101  0000");
    FormatBuildTime(0x7FFFFFFFu, text);
    EXPECT_STREQ(text, "2038  0119  0314");

    SystemInfoSource source;
    char host[4] = {'a', 'b', 'c', 'd'}; // a full field without an end
    source.pszHost = host;
    source.nHostWidth = sizeof host;
    source.pHello = &hello;
    // The text lookup returns the id itself as digits, so the rows can be checked without a
    // resource module.
    const auto rows = BuildSystemInfoRows(source, [](UINT n) { return std::to_string(n); });
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"5497", "abcd"}));
    EXPECT_EQ(rows[4].cells, (std::vector<std::string>{""}));
    // Row 6 holds firmware name 3, as the system view shows it: rows 5, 6 and 7 stand for names 0,
    // 3 and 4.
    EXPECT_EQ(rows[6].cells[2], std::string(32, 'N'));
}

} // namespace
