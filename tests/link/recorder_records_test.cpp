// The records the recorder sends by itself, against the recorder simulator: each lands in its fields of the
// connection at its exact size, one of another size (also none at all, or one byte) is read whole and changes
// nothing, so live view goes on (tables of cases); the recorder's clock reaches the open DST page, its alarm
// the main window; camera presence sets the live mask; covert cameras are hidden from an account without the
// covert right.
#include "RecorderPeer.h"
#include "RecorderRecords.h"

#include <functional>

using namespace recpeer;

namespace
{

// Rising bytes make neighbours differ, so a copy shifted by a byte or cut short shows up. Values
// wrap at 256: starting from 1, index 254 holds 255 and index 255 holds 0.
std::vector<uint8_t> Bytes(size_t size, uint8_t first)
{
    std::vector<uint8_t> v(size);
    for (size_t i = 0; i < size; ++i)
        v[i] = uint8_t(first + i);
    return v;
}

// Builds a camera record of the exact size, zero wherever nothing is set. Covert flags left out of
// the caller's list are 0, and both password fields are filled so that a test can see them wiped
// or used.
std::vector<uint8_t> DbChangeRecord(const std::array<uint8_t, 16>& covert, const char* pszNamePrefix)
{
    std::vector<uint8_t> v(sizeof(DbChange), 0);
    StoreBE32(v.data(), 0x01020304);
    for (int ch = 0; ch < 16; ++ch)
    {
        v[offsetof(DbChange, m_byCovert) + ch] = covert[ch];
        // Each name has a 32-byte slot and snprintf ends it inside that slot. With the prefix
        // "Gate", channel 15 gets "Gate 16" at 32 * 15 = 480 bytes into the name field.
        snprintf(reinterpret_cast<char*>(&v[offsetof(DbChange, m_szCamName) + 32 * ch]), 32, "%s %d", pszNamePrefix,
                 ch + 1);
    }
    // Both passwords go in as 8 bytes without a terminator, which is why the checks compare them
    // by length and not as strings.
    memcpy(&v[offsetof(DbChange, m_szPassword)], "secret12", 8);
    memcpy(&v[offsetof(DbChange, archive_pass)], "archive1", 8);
    return v;
}

class RecorderRecordsTest : public PeerTest
{
};

} // namespace

// The cases run in order over one session. A case of a wrong size has its check look for what the
// right-sized case before it stored, so moving or removing a case can break those after it.
TEST_F(RecorderRecordsTest, EachRecordLandsInItsFieldsAndOneOfAnotherSizeChangesNothing)
{
    // Fewer channels than the 16 names in the record, to show that names beyond the recorder's
    // channels are not passed on to the decoders.
    config.channels = 8;
    StartLoggedIn();
    struct Case
    {
        const char* name;
        uint16_t command;
        std::vector<uint8_t> payload;
        std::function<void(CDvrConnection&)> before; // a known state first
        std::function<void(CDvrConnection&)> check;
    };
    // The payloads are named locals because the checks capture them by reference and compare the
    // connection's copy with them; they must outlive the loop below.
    const std::vector<uint8_t> dbChange = DbChangeRecord({1, 0, 1}, "Gate");
    const std::vector<uint8_t> sysEtc = Bytes(320, 1);
    const std::vector<uint8_t> netLive = Bytes(NETLIVE_CH_CHANGE_SIZE, 3);
    const std::vector<uint8_t> preset = Bytes(RIGHT_PRESET_CHANGE_SIZE, 9);
    std::vector<uint8_t> ex(sizeof(SysEtcInfoEx), 0);
    // Slot 1 is left empty between used ones to test the numbering of names, and the second list
    // gets a single name in slot 5.
    for (int i : {0, 2, 3})
        snprintf(reinterpret_cast<char*>(&ex[offsetof(SysEtcInfoEx, m_szName1) + 16 * i]), 16, "Proto%d", i);
    snprintf(reinterpret_cast<char*>(&ex[offsetof(SysEtcInfoEx, m_szName2) + 16 * 5]), 16, "Keys");
    std::vector<uint8_t> dst = Bytes(sizeof(DstInfo), 0x20);
    // Overwrites the first four bytes with the preset count in big-endian order; the presets after
    // it keep the rising pattern, starting at 0x24.
    StoreBE32(dst.data(), 3);
    std::vector<uint8_t> relays(sizeof(DbUpdatable), 0x33);
    // The first four bytes are the relay states. The rest is 0x33, so a state taken from another
    // place in the record would not match.
    relays[0] = 2;
    relays[1] = 1;
    relays[2] = 0;
    relays[3] = 2;

    const std::vector<Case> cases = {
        {"DB_CHANGE", DB_CHANGE, dbChange, nullptr,
         [&](CDvrConnection& c)
         {
             // Read in host order, so the bytes 01 02 03 04 must have been swapped on arrival; an
             // unswapped copy would read 0x04030201.
             uint32_t value;
             memcpy(&value, c.m_dbChange.m_byValue, 4);
             EXPECT_EQ(value, 0x01020304u);
             EXPECT_EQ(c.m_dbChange.m_byCovert[0], 1);
             EXPECT_EQ(c.m_dbChange.m_byCovert[1], 0);
             EXPECT_STREQ(c.m_dbChange.m_szCamName[15], "Gate 16");
             // Names of the channels the recorder has, into the decoders' title slots.
             EXPECT_STREQ(c.m_szCamName[7], "Gate 8");
             // The record does hold "Gate 9" for this slot, but the recorder has only 8 channels,
             // so the title stays empty.
             EXPECT_STREQ(c.m_szCamName[8], "");
             // No password is kept in the record.
             EXPECT_EQ(std::string(c.m_dbChange.m_szPassword, 8), std::string(8, '\0'));
             EXPECT_EQ(std::string(c.m_dbChange.archive_pass, 8), std::string(8, '\0'));
         }},
        {"DB_CHANGE of 600 bytes", DB_CHANGE, std::vector<uint8_t>(600, 0x77), nullptr,
         [](CDvrConnection& c) { EXPECT_STREQ(c.m_dbChange.m_szCamName[0], "Gate 1"); }},
        {"DB_CHANGE2 of 100 bytes", DB_CHANGE2, Bytes(100, 5),
         [](CDvrConnection& c) { memset(c.m_dbChange2, 0xFF, sizeof(c.m_dbChange2)); },
         [](CDvrConnection& c)
         {
             // Byte 99 is the last one sent, 5 + 99 = 104. From byte 100 on, the 0xFF filled in
             // beforehand must have become 0: a short record of this kind is accepted and the
             // remainder cleared.
             EXPECT_EQ(c.m_dbChange2[99], 5 + 99);
             EXPECT_EQ(c.m_dbChange2[100], 0);
             EXPECT_EQ(c.m_dbChange2[DB_CHANGE2_KEPT - 1], 0);
         }},
        {"DB_CHANGE2 of 5,000 bytes", DB_CHANGE2, std::vector<uint8_t>(5000, 0x5A), nullptr,
         [](CDvrConnection& c) { EXPECT_EQ(c.m_dbChange2[DB_CHANGE2_KEPT - 1], 0x5A); }},
        {"SYS_ETC_INFO", SYS_ETC_INFO, sysEtc, nullptr,
         [&](CDvrConnection& c) { EXPECT_EQ(0, memcmp(&c.m_sysEtcInfo, sysEtc.data(), 320)); }},
        {"SYS_ETC_INFO of 319 bytes", SYS_ETC_INFO, std::vector<uint8_t>(319, 1), nullptr,
         [&](CDvrConnection& c) { EXPECT_EQ(0, memcmp(&c.m_sysEtcInfo, sysEtc.data(), 320)); }},
        {"SYS_ETC_INFO_EX", SYS_ETC_INFO_EX, ex,
         [](CDvrConnection& c) { c.m_bSysEtcInfoEx = 0; },
         [](CDvrConnection& c)
         {
             // The flag was cleared just before, so a 1 here comes from this record and not from
             // the log-in.
             EXPECT_EQ(c.m_bSysEtcInfoEx, 1);
             EXPECT_STREQ(c.m_sysEtcInfoEx.m_szName1[2], "Proto2");
             // Used names are numbered from 1 in slot order and empty slots get 0, so slots 0, 2
             // and 3 become 1, 2 and 3.
             const BYTE expected[6] = {1, 0, 2, 3, 0, 0};
             EXPECT_EQ(0, memcmp(c.m_byExNameNo[0], expected, 6));
             // The second list is numbered on its own: its only name, in slot 5, gets 1 and does
             // not continue with 4.
             EXPECT_EQ(c.m_byExNameNo[1][5], 1);
             EXPECT_EQ(c.m_byExNameNo[1][0], 0);
         }},
        {"SYS_ETC_INFO_EX of 3,199 bytes", SYS_ETC_INFO_EX, std::vector<uint8_t>(3199, 'x'), nullptr,
         [](CDvrConnection& c)
         {
             // The record received before stays whole, and with it its numbering.
             EXPECT_EQ(c.m_bSysEtcInfoEx, 1);
             EXPECT_STREQ(c.m_sysEtcInfoEx.m_szName1[2], "Proto2");
             EXPECT_EQ(c.m_byExNameNo[0][3], 3);
         }},
        {"DST_INFO", DST_INFO, dst, nullptr,
         [&](CDvrConnection& c)
         {
             EXPECT_EQ(DstPresetCount(c.m_dstInfo), 3u);
             // The presets follow the four-byte count and must be stored byte for byte.
             EXPECT_EQ(0, memcmp(c.m_dstInfo.m_byPreset, dst.data() + 4, 1200));
         }},
        {"DST_INFO of 1,203 bytes", DST_INFO, std::vector<uint8_t>(1203, 0xEE), nullptr,
         [](CDvrConnection& c) { EXPECT_EQ(DstPresetCount(c.m_dstInfo), 3u); }},
        {"NETLIVE_CH_CHANGE", NETLIVE_CH_CHANGE, netLive, nullptr,
         [&](CDvrConnection& c) { EXPECT_EQ(0, memcmp(c.m_netLiveChChange, netLive.data(), netLive.size())); }},
        {"NETLIVE_CH_CHANGE of 927 bytes", NETLIVE_CH_CHANGE, std::vector<uint8_t>(927, 1), nullptr,
         [&](CDvrConnection& c) { EXPECT_EQ(0, memcmp(c.m_netLiveChChange, netLive.data(), netLive.size())); }},
        {"RIGHT_PRESET_CHANGE", RIGHT_PRESET_CHANGE, preset, nullptr,
         [&](CDvrConnection& c) { EXPECT_EQ(0, memcmp(c.m_rightPresetChange, preset.data(), preset.size())); }},
        {"RIGHT_PRESET_CHANGE of 59 bytes", RIGHT_PRESET_CHANGE, std::vector<uint8_t>(59, 1), nullptr,
         [&](CDvrConnection& c) { EXPECT_EQ(0, memcmp(c.m_rightPresetChange, preset.data(), preset.size())); }},
        {"CAM_INFO_CHANGE", CAM_INFO_CHANGE, {1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, nullptr,
         [](CDvrConnection& c)
         {
             EXPECT_EQ(c.m_camInfoChange[0], 1);
             EXPECT_EQ(c.m_camInfoChange[1], 0);
             EXPECT_EQ(c.m_camInfoChange[15], 1);
         }},
        {"CAM_INFO_CHANGE of 15 bytes", CAM_INFO_CHANGE, std::vector<uint8_t>(15, 0), nullptr,
         [](CDvrConnection& c) { EXPECT_EQ(c.m_camInfoChange[0], 1); }},
        {"CAM_TYPE_INFO of 10 bytes", CAM_TYPE_INFO, {3, 2, 1, 0, 3, 2, 1, 0, 3, 2},
         [](CDvrConnection& c) { memset(c.m_byCamType, 9, sizeof(c.m_byCamType)); },
         [](CDvrConnection& c)
         {
             EXPECT_EQ(c.m_byCamType[0], 3);
             EXPECT_EQ(c.m_byCamType[9], 2);
             // Only ten types were sent, so slot 10 keeps the 9 put there before. Unlike
             // DB_CHANGE2, a short list leaves the remaining entries alone.
             EXPECT_EQ(c.m_byCamType[10], 9);
         }},
        {"CAM_TYPE_INFO of 40 bytes", CAM_TYPE_INFO, std::vector<uint8_t>(40, 1), nullptr,
         [](CDvrConnection& c) { EXPECT_EQ(c.m_byCamType[15], 1); }},
        {"DB_UPDATABLE", DB_UPDATABLE, relays, nullptr,
         [&](CDvrConnection& c)
         {
             EXPECT_EQ(0, memcmp(&c.m_dbUpdatable, relays.data(), relays.size()));
             EXPECT_EQ(c.GetRelayState(0), 2);
             EXPECT_EQ(c.GetRelayState(2), 0);
             // The owner must have been told the same four states that the connection stored.
             EXPECT_EQ(owner.Relays(), (std::array<BYTE, 4>{2, 1, 0, 2}));
         }},
        {"DB_UPDATABLE of 8,175 bytes", DB_UPDATABLE, std::vector<uint8_t>(8175, 1), nullptr,
         [&](CDvrConnection& c)
         {
             // The payload is all 1, so had it been taken, relay 0 would now read 1 instead of 2.
             EXPECT_EQ(c.GetRelayState(0), 2);
             EXPECT_EQ(owner.Relays(), (std::array<BYTE, 4>{2, 1, 0, 2}));
         }},
        {"REC_STATUS recording", REC_STATUS, {0, 0, 0, 9, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0},
         [&](CDvrConnection& c)
         {
             // Starts from recording off and a button value that is neither 0 nor 1, so that both
             // results below can only come from this message.
             c.m_bRecOn = 0;
             owner.recordButton = -1;
         },
         [&](CDvrConnection& c)
         {
             EXPECT_EQ(c.m_bRecOn.load(), 1);
             EXPECT_EQ(owner.recordButton, 1);
         }},
        {"REC_STATUS of 12 bytes", REC_STATUS, std::vector<uint8_t>(12, 0xFF), nullptr,
         [&](CDvrConnection& c) { EXPECT_EQ(c.m_bRecOn.load(), 1); }},
        {"REC_STATUS stopped", REC_STATUS, {0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0}, nullptr,
         [&](CDvrConnection& c)
         {
             // The first four bytes decide: 9 meant recording and 0 means stopped. The second four
             // are nonzero in both messages, so they do not switch it.
             EXPECT_EQ(c.m_bRecOn.load(), 0);
             EXPECT_EQ(owner.recordButton, 0);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.before)
        {
            // The connection's own threads use these fields too. The lock is released before the
            // message is sent, since the link needs to store the record while Sync waits.
            zr::CsLock lock(&conn->m_csRecords);
            c.before(*conn);
        }
        ASSERT_TRUE(sim->SendMessage(c.command, c.payload));
        // The check relies on Sync to return only after the record sent before it has been
        // handled; without it the old values might be read.
        ASSERT_TRUE(Sync());
        {
            // The records are read as another thread of the program reads them.
            zr::CsLock lock(&conn->m_csRecords);
            c.check(*conn);
        }
        // Neither a good record nor one of a wrong size may raise a notice to the user.
        EXPECT_TRUE(wnd.Notices().empty());
    }
    // The link went on through every record.
    EXPECT_EQ(wnd.Count(WM_CONNECTION_CLOSED), 0);
    EXPECT_TRUE(conn->m_bHello);
}

namespace
{
// The records a message of another size must leave alone, as other threads read them.
struct RecordsSeen
{
    BYTE netLive[NETLIVE_CH_CHANGE_SIZE];
    BYTE preset[RIGHT_PRESET_CHANGE_SIZE];
    SysEtcInfo sysEtc;
    SysEtcInfoEx sysEtcEx;
    BYTE exNumbers[2][64];
    BYTE exReceived;
    RightChange rightChange;
    BYTE rights[RIGHT_ROWS][ACCOUNT_SLOTS];
    BYTE camTypes[MAX_CHANNELS];

    // Copies everything under a single lock, so that the snapshot cannot mix values from before
    // and after a record that arrives meanwhile.
    explicit RecordsSeen(const CDvrConnection& c)
    {
        zr::CsLock lock(&c.m_csRecords);
        memcpy(netLive, c.m_netLiveChChange, sizeof netLive);
        memcpy(preset, c.m_rightPresetChange, sizeof preset);
        sysEtc = c.m_sysEtcInfo;
        sysEtcEx = c.m_sysEtcInfoEx;
        memcpy(exNumbers, c.m_byExNameNo, sizeof exNumbers);
        exReceived = c.m_bSysEtcInfoEx;
        rightChange = c.m_rightChange;
        memcpy(rights, c.m_byRights, sizeof rights);
        memcpy(camTypes, c.m_byCamType, sizeof camTypes);
    }
    bool operator==(const RecordsSeen& o) const
    {
        // Compares raw bytes, so a change anywhere in these records counts, also in fields that no
        // test names.
        return memcmp(netLive, o.netLive, sizeof netLive) == 0 && memcmp(preset, o.preset, sizeof preset) == 0 &&
               memcmp(&sysEtc, &o.sysEtc, sizeof sysEtc) == 0 && memcmp(&sysEtcEx, &o.sysEtcEx, sizeof sysEtcEx) == 0 &&
               memcmp(exNumbers, o.exNumbers, sizeof exNumbers) == 0 && exReceived == o.exReceived &&
               memcmp(&rightChange, &o.rightChange, sizeof rightChange) == 0 &&
               memcmp(rights, o.rights, sizeof rights) == 0 && memcmp(camTypes, o.camTypes, sizeof camTypes) == 0;
    }
};
} // namespace

// A message whose size its record cannot have (none at all, one byte, one short or one over) is no record: it
// changes nothing, and above all not the network-live rights, whose zeroing would freeze every live picture
// while the stream goes on under a live label.
TEST_F(RecorderRecordsTest, AMessageOfAnImpossibleSizeChangesNoRecordAndLiveViewGoesOn)
{
    StartLoggedIn();
    // The log-in records gave every right and a system record whose extended names are numbered.
    sim->SendMessage(SYS_ETC_INFO, Bytes(320, 1));
    ASSERT_TRUE(Sync());
    // Live rights and name numbers must be in place beforehand; if they were already zero, an
    // all-zero message that was wrongly taken would go unnoticed.
    for (UINT ch = 0; ch < 16; ++ch)
        ASSERT_FALSE(conn->IsLiveChannelBlocked(ch)) << "channel " << ch;
    ASSERT_EQ(conn->m_bSysEtcInfoEx, 1);
    // Taken once before the loop, so every message is compared with the same starting state and a
    // small change cannot become the new normal.
    const RecordsSeen before(*conn);

    struct Case
    {
        uint16_t command;
        size_t record; // its one size
    };
    const Case cases[] = {
        {NETLIVE_CH_CHANGE, NETLIVE_CH_CHANGE_SIZE}, {RIGHT_PRESET_CHANGE, RIGHT_PRESET_CHANGE_SIZE},
        {SYS_ETC_INFO, sizeof(SysEtcInfo)},          {SYS_ETC_INFO_EX, sizeof(SysEtcInfoEx)},
        {RIGHT_CHANGE, sizeof(RightChange)},
    };
    for (const Case& c : cases)
    {
        // The sizes nearest the right one catch a check that is off by one. For the 320-byte
        // system record this sends 0, 1, 319 and 321 bytes.
        for (size_t size : {size_t(0), size_t(1), c.record - 1, c.record + 1})
        {
            SCOPED_TRACE(std::string(CommandName(c.command, DIR_RECORDER)) + " of " + std::to_string(size) +
                         " bytes");
            // Zeros are the telling payload, because taking any part of them would wipe rights or
            // names that are set.
            ASSERT_TRUE(sim->SendMessage(c.command, std::vector<uint8_t>(size, 0)));
            ASSERT_TRUE(Sync());
            EXPECT_TRUE(RecordsSeen(*conn) == before);
            for (UINT ch = 0; ch < 16; ++ch)
                EXPECT_FALSE(conn->IsLiveChannelBlocked(ch)) << "channel " << ch;
        }
    }
    EXPECT_TRUE(wnd.Notices().empty());
    EXPECT_EQ(wnd.Count(WM_CONNECTION_CLOSED), 0);
    EXPECT_TRUE(conn->m_bHello);
}

// Camera types without a payload: nothing to take, and nothing is copied from the empty buffer.
TEST_F(RecorderRecordsTest, CameraTypesWithoutAPayloadLeaveTheTypesAsTheyWere)
{
    StartLoggedIn();
    // If the recorder had not announced camera types, they would be dropped at any size and this
    // test would prove nothing.
    ASSERT_NE(conn->m_bCamTypeOn, 0);
    sim->SendMessage(CAM_TYPE_INFO, {3, 2, 1, 0});
    ASSERT_TRUE(Sync());
    const RecordsSeen before(*conn);
    // A type other than 0 is in place, so clearing the list on the empty message would show as a
    // difference.
    ASSERT_EQ(before.camTypes[1], 2);
    ASSERT_TRUE(sim->SendMessage(CAM_TYPE_INFO, {}));
    ASSERT_TRUE(Sync());
    EXPECT_TRUE(RecordsSeen(*conn) == before);
    EXPECT_EQ(wnd.Count(WM_CONNECTION_CLOSED), 0);
}

TEST_F(RecorderRecordsTest, CameraTypesAreDroppedWhenTheRecorderDidNotAnnounceThem)
{
    // The flags are part of the recorder's greeting, so they must be set before the log-in.
    config.hello.featureFlags = 0x04; // no camera types
    StartLoggedIn();
    ASSERT_EQ(conn->m_bCamTypeOn, 0);
    ASSERT_TRUE(sim->SendMessage(CAM_TYPE_INFO, {3, 3, 3}));
    ASSERT_TRUE(Sync());
    zr::CsLock lock(&conn->m_csRecords);
    // The type stays at 0; had the message been taken, it would be 3.
    EXPECT_EQ(conn->m_byCamType[0], 0);
}

TEST_F(RecorderRecordsTest, RecorderClockReachesTheOpenDstPageOnly)
{
    StartLoggedIn();
    // The clock needs both windows registered: the setup frame as the condition and the page as
    // the target.
    RecordingWnd frame, page;
    ASSERT_TRUE(frame.CreateHidden("setup"));
    ASSERT_TRUE(page.CreateHidden("dst page"));
    // Without the setup frame nothing is posted, not even to a page window.
    conn->SetLinkWindow(CDvrConnection::LINK_WND_SETUP_DST_PAGE, page.GetSafeHwnd());
    ASSERT_TRUE(sim->SendMessage(DVR_TIME_ACK, {0x4B, 0x3C, 0x2D, 0x1E}));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(page.Count(WM_DVR_TIME), 0);

    // The page is still registered from above, so adding the frame is the only difference from the
    // first attempt.
    conn->SetLinkWindow(CDvrConnection::LINK_WND_SETUP, frame.GetSafeHwnd());
    ASSERT_TRUE(sim->SendMessage(DVR_TIME_ACK, {0x4B, 0x3C, 0x2D, 0x1E}));
    // A clock of two bytes is no clock.
    ASSERT_TRUE(sim->SendMessage(DVR_TIME_ACK, {0x4B, 0x3C}));
    ASSERT_TRUE(Sync());
    ASSERT_TRUE(PumpUntil([&] { return page.Count(WM_DVR_TIME) > 0; }));
    // Once the first clock has arrived, a little more pumping gives a second one, wrongly posted
    // for the two-byte message, time to show up in the count.
    PumpFor(50ms);
    ASSERT_EQ(page.Count(WM_DVR_TIME), 1);
    // The four bytes are read in big-endian order, so 4B 3C 2D 1E arrives as 0x4B3C2D1E.
    EXPECT_EQ(page.posted.back().wParam, WPARAM(0x4B3C2D1E));
    EXPECT_EQ(frame.Count(WM_DVR_TIME), 0);

    // A page that has gone is never reached.
    page.DestroyWindow();
    // The destroyed page's handle is still registered at this point, so the link has to cope with
    // a window that no longer exists.
    ASSERT_TRUE(sim->SendMessage(DVR_TIME_ACK, {0, 0, 0, 1}));
    ASSERT_TRUE(Sync());
    // Both registrations are withdrawn before the frame is destroyed, so the connection keeps no
    // handle to either local window.
    conn->SetLinkWindow(CDvrConnection::LINK_WND_SETUP_DST_PAGE, nullptr);
    conn->SetLinkWindow(CDvrConnection::LINK_WND_SETUP, nullptr);
    frame.DestroyWindow();
}

TEST_F(RecorderRecordsTest, AlarmNoticeAsksTheMainWindowToComeUp)
{
    StartLoggedIn();
    // Counting from here keeps any earlier request out of the result; exactly two more are
    // expected, one for each notice.
    const int before = wnd.Count(WM_RAISE_ON_ALARM);
    ASSERT_TRUE(sim->SendMessage(ALARM_NOTICE, std::vector<uint8_t>(12, 1)));
    ASSERT_TRUE(sim->SendMessage(ALARM_NOTICE, {})); // a notice of any size
    ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_RAISE_ON_ALARM) == before + 2; }));
}

TEST_F(RecorderRecordsTest, CameraPresenceSetsTheLiveMaskWhileLiveRunsAndLeavesHiddenChannelsOut)
{
    owner.localPlayer = false;
    StartLoggedIn();
    // Presence changes the mask only while live view runs, so the message must not be sent before
    // that.
    ASSERT_TRUE(PumpUntil([&] { return conn->m_bLiveOn != 0; }));
    media.Hide(2);
    std::vector<uint8_t> present(16, 0);
    present[0] = present[2] = present[5] = 1;
    ASSERT_TRUE(sim->SendMessage(CAM_INFO_CHANGE, present));
    ASSERT_TRUE(Sync());
    // Cameras 0, 2 and 5 are present, which would be 0x25; hidden channel 2 is left out, leaving
    // 0x21.
    EXPECT_EQ(media.Live(), (1u << 0) | (1u << 5));

    // With live view off only the record changes; the window is repainted in either case.
    conn->StopLive();
    // A mask that presence could not produce here: channels 0, 5 and 7 without hidden 2 would give
    // 0xA1, so an unwanted update is easy to tell.
    media.SetLive(0x00F0);
    const int repaints = media.Repaints();
    present[7] = 1;
    ASSERT_TRUE(sim->SendMessage(CAM_INFO_CHANGE, present));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(media.Live(), 0x00F0);
    {
        zr::CsLock lock(&conn->m_csRecords);
        EXPECT_EQ(conn->m_camInfoChange[7], 1);
    }
    EXPECT_EQ(media.Repaints(), repaints + 1);
}

TEST_F(RecorderRecordsTest, CovertCamerasAreHiddenFromAnAccountWithoutTheCovertRight)
{
    // The right and the covert flag are set before the log-in, so the hiding is expected from the
    // records the log-in brings, with no further message.
    config.script.rights[RIGHT_ROW_COVERT] = 0;
    config.script.covert[3] = 1;
    config.channels = 8;
    StartLoggedIn();
    EXPECT_TRUE(media.IsHidden(3));
    EXPECT_FALSE(media.IsHidden(2));

    // A covert camera beyond the recorder's channels is not looked at.
    ASSERT_TRUE(sim->SendMessage(DB_CHANGE, DbChangeRecord({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "Cam")));
    ASSERT_TRUE(Sync());
    // The record flags camera index 10, but the recorder has 8 channels, so the flag must have no
    // effect.
    EXPECT_FALSE(media.IsHidden(10));
    // Nothing is shown again here: the rights handlers decide that.
    EXPECT_TRUE(media.IsHidden(3));
}

TEST_F(RecorderRecordsTest, OldFirmwareTakesTheLogInPasswordFromTheCameraRecord)
{
    // Makes the recorder report itself as an old model; this has to happen before the log-in, when
    // the connection learns the product version.
    config.hello.productMajor = 0;
    StartLoggedIn();
    ASSERT_TRUE(sim->SendMessage(DB_CHANGE, DbChangeRecord({}, "Cam")));
    ASSERT_TRUE(Sync());
    // The record's "secret12" must have replaced the "1234" used to log in. It is checked by
    // asking the connection, because the password field in the stored record is wiped.
    EXPECT_TRUE(conn->IsLoginPassword("secret12", 8));
    EXPECT_FALSE(conn->IsLoginPassword("1234", 4));
}
