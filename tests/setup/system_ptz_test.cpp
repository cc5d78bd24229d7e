// The PTZ setup, speed and controller pages over the recorder's protocol tables (built-in name numbers of
// SYS_ETC_INFO, names of SYS_ETC_INFO_EX with gaps, lists of up to 64 paged by the popup, damaged counts):
// what each edit stores (the group rule, ID steps, baud indexes held to the protocol's count), that each
// edit changes exactly its field's bytes after OK, and that visiting changes nothing in any record version.
#include "SystemHarness.h"

#include "SystemPages.h"

#include "RecorderRecords.h"
#include "sim_system_tables.h"

using stest::SystemFixture;
using zrsim::ProtocolTables;

namespace
{
// Byte offsets into the setup record as it is sent. The PTZ fields hold one byte per channel,
// counted from 0, so the ID of channel 3 is at kPtzId + 2 = 3110.
constexpr size_t kPtzId = 3108;
constexpr size_t kPtzProtocol = 3124;
constexpr size_t kPtzBaud = 3140;
constexpr size_t kKbdId = 3156;
constexpr size_t kKbdProtocol = 3172;
constexpr size_t kKbdBaud = 3188;
// Channel 6 is index 5 and two bytes wide, so its word lies at 4352 + 10 and 4352 + 11, high byte
// first.
constexpr size_t kPanHigh = 4352; // u16 BE per channel
constexpr size_t kLanguage = 2660;

// What the link does with SYS_ETC_INFO and SYS_ETC_INFO_EX.
void LoadTables(CDvrConnection& conn, const ProtocolTables& tables, bool bExtended)
{
    // The numbered table is loaded in both modes and the extended flag is cleared before the
    // extended table is tried. If ASSERT_TRUE fails it leaves this function at once, with the flag
    // still 0, and the caller carries on with the numbered names.
    const std::vector<uint8_t> etc = zrsim::SysEtcInfoPayload(tables);
    ReadExactRecord(etc.data(), DWORD(etc.size()), &conn.m_sysEtcInfo, sizeof(conn.m_sysEtcInfo));
    conn.m_bSysEtcInfoEx = 0;
    if (bExtended)
    {
        const std::vector<uint8_t> ex = zrsim::SysEtcInfoExPayload(tables);
        ASSERT_TRUE(ReadExactRecord(ex.data(), DWORD(ex.size()), &conn.m_sysEtcInfoEx, sizeof(conn.m_sysEtcInfoEx)));
        // Needs the names just read, so it has to follow the copy; the flag is raised last, when
        // both the names and their numbers are in place.
        NumberExtendedNames(conn.m_sysEtcInfoEx, conn.m_byExNameNo);
        conn.m_bSysEtcInfoEx = 1;
    }
}

// Reaches the PTZ pages the way a user does, through the menu and the Next button. The returned
// references are to pages held by the frame, so they must not be used after m_frame.reset().
class PtzPages : public SystemFixture
{
public:
    CDvrConnection& ConnectWith(const ProtocolTables& tables, bool bExtended, int nChannels = 16)
    {
        // The tables have to be on the connection before a page opens, because the pages take
        // their names and baud counts from them.
        CDvrConnection& conn = Connect(nChannels);
        LoadTables(conn, tables, bExtended);
        return conn;
    }
    CSysPtzSetupPage& SetupPage()
    {
        OpenFromMenu(2, 454);
        return *Frame().m_pSysPtzSetupPage;
    }
    CSysPtzSpeedPage& Speed()
    {
        // The speed page is reached from the setup page, so this opens the setup page first and
        // then follows its Next button.
        ClickId(SetupPage(), CSysPtzSetupPage::ID_NEXT);
        return *Frame().m_pSysPtzSpeedPage;
    }
    CSysPtzControllerPage& Controller()
    {
        OpenFromMenu(2, 455);
        return *Frame().m_pSysPtzControllerPage;
    }
    // nRow counts from 0: Check(p, 4) clicks the box of the fifth row.
    void Check(CSetupPage& page, int nRow) { ClickAt(page.RowCheck(nRow), 7, 7); }
    // Picks item i of the open list, paging on as a user does (30 items a page, label 30 turns the page).
    void PickPaged(int i)
    {
        // With 43 items and i = 40, one click on label 30 turns the page and leaves i = 10, the
        // label to pick there. A list of exactly 31 items fits the labels without paging, so label
        // 30 is then an ordinary item and must not be taken for the page turner; hence the test
        // against 31.
        while (i >= 30 && Frame().m_pListPopup && Frame().m_pListPopup->m_pRequest->nCount > 31)
        {
            ClickId(*Frame().m_pListPopup, 790 + 30);
            i -= 30;
        }
        PickListItem(i);
    }
    std::vector<std::string> ShownListLabels()
    {
        // Reads the labels on the current page of the popup, whereas ListItems gives the whole
        // list. Without an open popup the result is empty.
        std::vector<std::string> out;
        CRemoteListPopupDlg* p = Frame().m_pListPopup;
        for (int l = 0; p && l < p->ShownCount(); ++l)
            out.emplace_back(TextOf(p->m_stItem[l]).operator LPCTSTR());
        return out;
    }
};
} // namespace

TEST_F(PtzPages, VisitingChangesNothingInAnyVersion)
{
    for (bool bExtended : {false, true})
    {
        for (auto [major, minor] : zrsim::SetupFixtureVersions())
        {
            SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor) + (bExtended ? " named" : " numbered"));
            // The named run pairs 64 names with gaps with four channels, the numbered run the
            // built-in table with sixteen, so both table kinds and both channel counts are visited
            // for each record version.
            CDvrConnection& conn = ConnectWith(
                bExtended ? zrsim::NamedProtocolTables(64, true) : zrsim::BuiltInProtocolTables(), bExtended,
                bExtended ? 4 : 16);
            // The System tab opens the basic page first, which resets a language the recorder does not name:
            // the record's language is one the recorder names.
            std::memcpy(conn.m_sysEtcInfoEx.reserved0, "English", 7);
            Open(MakeRecord(major, minor, {{kLanguage, 0}}, bExtended));
            CSysPtzSetupPage& setup = SetupPage();
            // The page opens on the ID tab, so 470 comes last: clicked first it would switch
            // nothing. Here it is a real switch back from the baud tab.
            for (int tab : {471, 472, 470})
            {
                ClickId(setup, tab);
                ClickId(setup, 480);
                ClickId(setup, CSysPtzSetupPage::ID_VALUE);
                ClickAt(setup, 395, 5); // the background: the list closes without a choice
            }
            CSysPtzSpeedPage& speed = Speed();
            for (int tab : {471, 472, 473, 470})
                ClickId(speed, tab);
            ClickId(speed, CSysPtzSpeedPage::ID_PREV);
            CSysPtzControllerPage& ctl = Controller();
            for (int tab : {471, 472, 470})
            {
                ClickId(ctl, tab);
                ClickId(ctl, 790);
                ClickAt(ctl, 200, 300);
            }
            // A popup still open here would mean that one of the background clicks missed, and the
            // comparison below would no longer be about a plain visit.
            EXPECT_EQ(Frame().m_pListPopup, nullptr);
            PressOK();
            EXPECT_EQ(Sent(), m_received) << stest::DescribeDiff(m_received, Sent());
            // The sent copy and the frame are dropped so that the next version is compared with
            // its own record and starts with new pages.
            m_owner.m_sent.clear();
            m_frame.reset();
        }
    }
}

TEST_F(PtzPages, EachEditChangesExactlyItsField)
{
    // Runs inside each edit, when the connection of that edit already exists; the tables must be
    // replaced before the page opens. The cast holds because these edits are run from the PtzPages
    // fixture alone.
    auto setup = [](SystemFixture& t) -> CSysPtzSetupPage&
    {
        LoadTables(*t.m_conn, zrsim::BuiltInProtocolTables(), false);
        return static_cast<PtzPages&>(t).SetupPage();
    };
    auto ctl = [](SystemFixture& t) -> CSysPtzControllerPage&
    {
        LoadTables(*t.m_conn, zrsim::BuiltInProtocolTables(), false);
        return static_cast<PtzPages&>(t).Controller();
    };
    // Each entry gives a name, the action and the expected record; the byte list that closes some
    // entries sets the values the edit starts from. Where Other is used, action and expectation
    // pass it the same arguments, since both must arrive at the same value.
    RunEdits({
        {"ID of channel 2 by slider", [&](SystemFixture& t) { Drag(setup(t), 1, t.Other(kPtzId + 1, 77, 78)); },
         [](SystemFixture& t) { return t.With({{kPtzId + 1, t.Other(kPtzId + 1, 77, 78)}}); }},
        {"ID of channel 3 from the list", [&](SystemFixture& t)
         {
             // The ID list starts with Off, so item 3 is ID 3. The byte starts at 9, which makes
             // the pick a real change.
             t.ClickId(setup(t), CSysPtzSetupPage::ID_VALUE + 2);
             t.PickListItem(3);
         },
         [](SystemFixture& t) { return t.With({{kPtzId + 2, 3}}); }, {0, 0}, {{kPtzId + 2, 9}}},
        {"protocol of channel 4 (its baud index held)", [&](SystemFixture& t)
         {
             // The tab comes first because ID_VALUE opens the list of the tab that is showing.
             // Channel 4 starts with baud index 4; Dongyang's three rates allow 0 to 2, so the one
             // pick changes two bytes, the protocol to 3 and the baud index to 2.
             CSysPtzSetupPage& p = setup(t);
             t.ClickId(p, 471);
             t.ClickId(p, CSysPtzSetupPage::ID_VALUE + 3);
             t.PickListItem(3); // Dongyang: 3 baud rates
         },
         [](SystemFixture& t) { return t.With({{kPtzProtocol + 3, 3}, {kPtzBaud + 3, 2}}); }, {0, 0},
         {{kPtzProtocol + 3, 0}, {kPtzBaud + 3, 4}}},
        {"baud rate of channel 1", [&](SystemFixture& t)
         {
             // Protocol 0 has six baud rates, so item 5 is the last valid index and is stored as
             // picked.
             CSysPtzSetupPage& p = setup(t);
             t.ClickId(p, 472);
             t.ClickId(p, CSysPtzSetupPage::ID_VALUE);
             t.PickListItem(5);
         },
         [](SystemFixture& t) { return t.With({{kPtzBaud, 5}}); }, {0, 0}, {{kPtzProtocol, 0}, {kPtzBaud, 1}}},
        {"pan high of channel 6", [&](SystemFixture& t)
         {
             // Tab 471 holds pan high. Row index 5 is channel 6; its word starts at 7 and both of
             // its bytes are expected to be 0 afterwards.
             CSysPtzSpeedPage& p = static_cast<PtzPages&>(t).Speed();
             t.ClickId(p, 471);
             Drag(p, 5, 0); // the far left: level 1, stored 0
         },
         [](SystemFixture& t) { return t.With({{kPanHigh + 10, 0}, {kPanHigh + 11, 0}}); }, {0, 0},
         {{kPanHigh + 10, 0}, {kPanHigh + 11, 7}}},
        {"controller ID", [&](SystemFixture& t) { Drag(ctl(t), 0, t.Other(kKbdId, 200, 201)); },
         [](SystemFixture& t) { return t.With({{kKbdId, t.Other(kKbdId, 200, 201)}}); }},
        {"controller protocol", [&](SystemFixture& t)
         {
             // The controller follows the same rule as the channels: baud index 2 does not exist
             // for a protocol with two rates and falls to 1.
             CSysPtzControllerPage& p = ctl(t);
             t.ClickId(p, 471);
             t.ClickId(p, 790);
             t.PickListItem(1); // Vista KBD: 2 baud rates
         },
         [](SystemFixture& t) { return t.With({{kKbdProtocol, 1}, {kKbdBaud, 1}}); }, {0, 0},
         {{kKbdProtocol, 0}, {kKbdBaud, 2}}},
        {"controller baud rate", [&](SystemFixture& t)
         {
             CSysPtzControllerPage& p = ctl(t);
             t.ClickId(p, 472);
             t.ClickId(p, 790);
             t.PickListItem(2);
         },
         [](SystemFixture& t) { return t.With({{kKbdBaud, 2}}); }, {0, 0}, {{kKbdProtocol, 0}, {kKbdBaud, 0}}},
    });
}

TEST_F(PtzPages, IdsStepWithinTheirBoundsAndSpreadOverCheckedRows)
{
    ConnectWith(zrsim::BuiltInProtocolTables(), false);
    // The IDs 1, 255 and 0 sit at or next to the bounds for the single steps; 40 and 50 serve the
    // group edit, one as the unchecked row and one as a checked row.
    OpenRecord(3, 19, {{kPtzId, 1}, {kPtzId + 1, 255}, {kPtzId + 2, 0}, {kPtzId + 3, 40}, {kPtzId + 4, 50}});
    CSysPtzSetupPage& p = SetupPage();
    const int v = CSysPtzSetupPage::ID_VALUE;
    EXPECT_EQ(TextOf(p.Text(v + 2)), "Off");
    ClickId(p, v);
    // Items 0 to 5 set an ID outright, while items 6 and 7 step the ID the row already has.
    EXPECT_EQ(ListItems(), (std::vector<std::string>{"Off", "1", "2", "3", "4", "5", "-1", "+1"}));
    PickListItem(6);
    EXPECT_EQ(Rec()->m_byPtzId[0], 0);
    EXPECT_EQ(TextOf(p.Text(v)), "Off");
    // 255 + 1 stays at 255; wrapping in the byte would give 0, which means Off.
    ClickId(p, v + 1);
    PickListItem(7);
    EXPECT_EQ(Rec()->m_byPtzId[1], 255);
    // The lower bound works the same way: 0 - 1 stays at 0 and does not become 255.
    ClickId(p, v + 2);
    PickListItem(6);
    EXPECT_EQ(Rec()->m_byPtzId[2], 0);
    ClickId(p, v + 2);
    PickListItem(3);
    EXPECT_EQ(p.Slider(2).GetPos(), 3);
    EXPECT_EQ(TextOf(p.Text(v + 2)), "3");
    // Rows 2 and 5 checked (1-based), row 3 not: each checked row steps its own ID.
    Check(p, 1);
    Check(p, 4);
    // The step is relative to each checked row: 50 becomes 49 and 255 becomes 254, while the
    // unchecked row 4 keeps its 40.
    ClickId(p, v + 4);
    PickListItem(6);
    EXPECT_EQ(Rec()->m_byPtzId[4], 49);
    EXPECT_EQ(Rec()->m_byPtzId[1], 254);
    EXPECT_EQ(Rec()->m_byPtzId[3], 40);
    // Unlike a step, a slider sets one absolute value, so both checked rows end at 9 and the
    // slider of the other checked row moves along.
    Drag(p, 1, 9);
    EXPECT_EQ(Rec()->m_byPtzId[1], 9);
    EXPECT_EQ(Rec()->m_byPtzId[4], 9);
    EXPECT_EQ(p.Slider(4).GetPos(), 9);
    Drag(p, 2, 11); // unchecked row: alone
    EXPECT_EQ(Rec()->m_byPtzId[2], 11);
    EXPECT_EQ(Rec()->m_byPtzId[1], 9);
    // A tab switch clears every box.
    ClickId(p, 471);
    EXPECT_FALSE(p.IsRowChecked(1));
    EXPECT_FALSE(p.IsRowChecked(4));
}

TEST_F(PtzPages, BaudIndexesAreHeldToEachProtocolsCount)
{
    ConnectWith(zrsim::BuiltInProtocolTables(), false);
    // Channel 1 Pelco-P (6 rates), channel 2 Vitek (1), channel 3 Dongyang (3).
    OpenRecord(3, 19, {{kPtzProtocol, 0}, {kPtzProtocol + 1, 5}, {kPtzProtocol + 2, 3}, {kPtzBaud, 0},
                       {kPtzBaud + 1, 0}, {kPtzBaud + 2, 0}});
    CSysPtzSetupPage& p = SetupPage();
    ClickId(p, 472);
    Check(p, 0);
    Check(p, 1);
    Check(p, 2);
    // The offered rates follow the protocol of the clicked row, here six for Pelco-P, even though
    // the pick will also reach checked rows with fewer rates.
    ClickId(p, CSysPtzSetupPage::ID_VALUE);
    EXPECT_EQ(ListItems().size(), 6u);
    // Each checked row takes the smaller of 5 and its own count less one: 5 for six rates, 0 for
    // one rate and 2 for three.
    PickListItem(5);
    EXPECT_EQ(Rec()->m_byPtzBaud[0], 5);
    EXPECT_EQ(Rec()->m_byPtzBaud[1], 0);
    EXPECT_EQ(Rec()->m_byPtzBaud[2], 2);
    EXPECT_EQ(TextOf(p.Text(CSysPtzSetupPage::ID_VALUE)), "76800 bps");
    EXPECT_EQ(TextOf(p.Text(CSysPtzSetupPage::ID_VALUE + 2)), "9600 bps");
    ClickId(p, CSysPtzSetupPage::ID_VALUE + 1);
    EXPECT_EQ(ListItems(), (std::vector<std::string>{"2400 bps"}));
}

TEST_F(PtzPages, NamedTablesSkipTheirGapsAndLongListsArePaged)
{
    ProtocolTables tables;
    // The position in this table is the number stored in the record. The empty name at position 1
    // takes up a number but is not offered.
    tables.ptz = {{0, "Alpha", 2}, {0, "", 0}, {0, "Gamma", 4}};
    ConnectWith(tables, true);
    OpenRecord(3, 19, {{kPtzProtocol, 0}, {kPtzBaud, 1}});
    CSysPtzSetupPage& p = SetupPage();
    ClickId(p, 471);
    EXPECT_EQ(TextOf(p.Text(CSysPtzSetupPage::ID_VALUE)), "Alpha");
    ClickId(p, CSysPtzSetupPage::ID_VALUE);
    EXPECT_EQ(ListItems(), (std::vector<std::string>{"Alpha", "Gamma"}));
    // Item 1 of the shown list is Gamma, which is stored as protocol 2; storing the list index
    // would select the gap.
    PickListItem(1);
    EXPECT_EQ(Rec()->m_byPtzProtocol[0], 2);
    EXPECT_EQ(TextOf(p.Text(CSysPtzSetupPage::ID_VALUE)), "Gamma");
    m_frame.reset();

    // 64 names with every third missing: 43 offered, shown 30 a page (the popup never has more labels).
    ConnectWith(zrsim::NamedProtocolTables(64, true), true);
    OpenRecord(3, 19, {{kPtzProtocol + 5, 0}, {kPtzBaud + 5, 0}});
    CSysPtzSetupPage& q = SetupPage();
    ClickId(q, 471);
    ClickId(q, CSysPtzSetupPage::ID_VALUE + 5);
    EXPECT_EQ(ListItems().size(), 43u);
    // The first page shows 30 names plus the label that turns the page.
    EXPECT_EQ(ShownListLabels().size(), 31u);
    PickPaged(40); // the 41st offered name: PTZ-61 (protocol 60)
    // Two of every three numbers have a name, so 40 offered names fill 20 groups of three, and the
    // next one is protocol 20 * 3 = 60.
    EXPECT_EQ(Rec()->m_byPtzProtocol[5], 60);
    EXPECT_EQ(TextOf(q.Text(CSysPtzSetupPage::ID_VALUE + 5)), "PTZ-61");
}

TEST_F(PtzPages, DamagedTablesAndValuesShowBlankAndNeverGoNegative)
{
    ProtocolTables tables = zrsim::BuiltInProtocolTables();
    tables.ptz[2].bauds = 0;   // a protocol that reports no baud rate
    tables.ptz[3].number = 9;  // a name number without a name: not offered
    tables.ptz[4].bauds = 200; // more than the six baud names
    ConnectWith(tables, false);
    OpenRecord(3, 19, {{kPtzProtocol, 200}, {kPtzBaud, 9}, {kPtzProtocol + 1, 3}, {kPtzProtocol + 2, 0},
                       {kPtzBaud + 2, 3}, {kPtzProtocol + 3, 4}, {kPtzBaud + 3, 0}});
    CSysPtzSetupPage& p = SetupPage();
    const int v = CSysPtzSetupPage::ID_VALUE;
    ClickId(p, 471);
    // Protocol 200 lies beyond the table, and protocol 3 is in it but carries a name number
    // without a name. Both show as blank, and showing them must not write to the record.
    EXPECT_EQ(TextOf(p.Text(v)), "");
    EXPECT_EQ(TextOf(p.Text(v + 1)), "");
    EXPECT_TRUE(ChangedNow().empty());
    ClickId(p, v + 2);
    EXPECT_EQ(ListItems(), (std::vector<std::string>{"Pelco-P", "Pelco-D", "Vista PD", "TKC-5500", "Vitek"}));
    // Channel 3 starts with baud index 3. With a count of 0 the highest index would be -1, which a
    // byte would hold as 255.
    PickListItem(2); // Vista PD, no baud rate: the index stays at 0, never 255
    EXPECT_EQ(Rec()->m_byPtzProtocol[2], 2);
    EXPECT_EQ(Rec()->m_byPtzBaud[2], 0);
    ClickId(p, 472);
    EXPECT_EQ(TextOf(p.Text(v)), "");
    ClickId(p, v + 2); // no baud rate to offer: nothing opens
    EXPECT_EQ(Frame().m_pListPopup, nullptr);
    ClickId(p, v + 3);
    EXPECT_EQ(ListItems().size(), 6u); // a count above six offers the six names
    ClosePopupsWithoutChoice();
    // Lookups past the page's lists change nothing.
    p.OnListResult(0, 6);
    p.OnListResult(20, 0);
    EXPECT_EQ(Rec()->m_byPtzBaud[0], 9);
}

TEST_F(PtzPages, SpeedsShowLevelsOneToTen)
{
    ConnectWith(zrsim::BuiltInProtocolTables(), false, 4);
    // The pan low words start at 4320, high byte first: 9, 1 * 256 + 44 = 300, 256 - 256 = 0
    // written as two zero bytes is not used here, and the third word is 3. A stored value shows as
    // one more, at most 10.
    OpenRecord(3, 19, {{4320, 0}, {4321, 9}, {4322, 1}, {4323, 44}, {4324, 0}, {4325, 3}});
    CSysPtzSpeedPage& p = Speed();
    EXPECT_EQ(TextOf(p.Text(806)), "10");
    EXPECT_EQ(TextOf(p.Text(807)), "10"); // 300 shows 10 and stays
    EXPECT_FALSE(Shown(p.RowCheck(4)));
    // Checks the rows of the connected channels: with four channels, row index 3 is checked, while
    // row index 4 is hidden and stays unchecked.
    ClickId(p, 480);
    EXPECT_TRUE(p.IsRowChecked(3));
    EXPECT_FALSE(p.IsRowChecked(4));
    Drag(p, 2, 0);
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(Rec()->m_wPanLow[ch], 0) << ch;
    EXPECT_EQ(TextOf(p.Text(806 + 2)), "1");
    // Channel 5 starts at 4320 + 2 * 4 = 4328. The record in memory holds the word as a number, so
    // the two network bytes are joined high byte first for the comparison.
    EXPECT_EQ(Rec()->m_wPanLow[4], NetworkCopy()[4328] * 256 + NetworkCopy()[4329]); // beyond the count
    ClickId(p, CSysPtzSpeedPage::ID_PREV);
    EXPECT_NE(Frame().m_pSysPtzSetupPage, nullptr);
}

TEST_F(PtzPages, ControllerIdProtocolAndBaud)
{
    ConnectWith(zrsim::BuiltInProtocolTables(), false);
    OpenRecord(3, 19, {{kKbdId, 0}, {kKbdProtocol, 0}, {kKbdBaud, 4}});
    CSysPtzControllerPage& p = Controller();
    EXPECT_EQ(TextOf(p.Text(790)), "Off");
    Drag(p, 0, 255);
    ClickId(p, 790);
    // Item 7 is +1, as in the channel ID list, and stops at 255 in the same way.
    PickListItem(7);
    EXPECT_EQ(Rec()->m_byKbdId, 255);
    EXPECT_EQ(TextOf(p.Text(790)), "255");
    ClickId(p, 471);
    EXPECT_EQ(TextOf(p.Text(790)), "TKC-5500");
    ClickId(p, 790);
    EXPECT_EQ(ListItems(), (std::vector<std::string>{"TKC-5500", "Vista KBD"}));
    // Vista KBD has two rates, so the baud index drops from 4 to 1, which the baud tab then shows
    // as 4800 bps.
    PickListItem(1);
    EXPECT_EQ(Rec()->m_byKbdProtocol, 1);
    EXPECT_EQ(Rec()->m_byKbdBaud, 1);
    ClickId(p, 472);
    EXPECT_EQ(TextOf(p.Text(790)), "4800 bps");
    ClickId(p, 790);
    EXPECT_EQ(ListItems(), (std::vector<std::string>{"2400 bps", "4800 bps"}));
    PickListItem(0);
    EXPECT_EQ(Rec()->m_byKbdBaud, 0);
}
