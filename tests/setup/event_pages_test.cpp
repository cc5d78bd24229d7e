// The Event pages: the event actions with their relay outputs, durations and modes, the action matrix and
// channel pages, notification, mail with its times and the test mail, mail on events and attached pictures.
#include "SetupHarness.h"

#include <QClipboard>
#include <QGuiApplication>

using stest::FrameFixture;

namespace
{
// Checks the Event pages through two views of the same record: Rec() gives its fields in host
// order, and NetworkCopy() gives the bytes by offset. A test prepares a record with OpenPage,
// takes a copy, clicks or sends messages, and lets ChangedSince name the bytes that moved, so an
// unwanted write is caught as well as a missing one. Moving to another page can destroy the one
// before, so pages are fetched again from Frame() after navigation. A connection with the wanted
// channel count and relay type is set up before the page opens.
class EventPages : public FrameFixture
{
protected:
    // Opens the Event menu's button over the fixture of the version, changed as given (host order).
    template <class TPage>
    TPage& OpenPage(int nButton, const std::function<void(SetupRecord&)>& change = {}, uint8_t major = 3,
                    uint8_t minor = 19)
    {
        // The order matters: the change goes into the loaded record before the copy is taken, and
        // the copy before the page opens. So m_opened contains the prepared values, and anything
        // the page writes while opening differs from it.
        OpenFixture(major, minor);
        if (change)
            change(*Rec());
        m_opened = NetworkCopy();
        OpenFromMenu(3, nButton);
        auto* p = dynamic_cast<TPage*>(Frame().CurrentPage());
        EXPECT_NE(p, nullptr);
        return *p;
    }
    std::vector<size_t> ChangedSince(const std::vector<BYTE>& before) { return stest::DiffOffsets(before, NetworkCopy()); }
    // Gives 0 when no list is open, so a list that failed to open shows as a wrong count instead
    // of a null access.
    size_t ListCount() { return Frame().m_pListPopup ? Frame().m_pListPopup->m_pRequest->nCount : 0; }
    // The y of a control in its page.
    static int TopOf(CWnd& wnd)
    {
        // The window rectangle is in screen coordinates; converting it through the parent makes
        // the result independent of where the frame stands.
        CRect rc;
        wnd.GetWindowRect(&rc);
        wnd.GetParent()->ScreenToClient(&rc);
        return rc.top;
    }
    static bool Checked(CSkinCheckButton& box) { return box.SendMessage(BM_GETCHECK) == BST_CHECKED; }
    std::vector<BYTE> m_opened; // the record just before the page opened
};
} // namespace

// ---- event action page ----------------------------------------------------------------------------------

TEST_F(EventPages, ActionPageStoresTheOutputItemAndShowsAStrayValueBlank)
{
    auto& page = OpenPage<CEventActionPage>(453, [](SetupRecord& r) { r.m_byEventRelay = 2; });
    EXPECT_EQ(TextOf(page.Text(790)), "Video loss");
    EXPECT_EQ(TextOf(page.Text(798)), "Disk full");
    EXPECT_EQ(TextOf(page.Text(800)), "Smart");
    EXPECT_EQ(TextOf(page.Text(802)), "Duration");
    EXPECT_EQ(TextOf(page.Text(804)), "Event relay");
    EXPECT_EQ(TextOf(page.Text(806)), "Relay mode");
    EXPECT_EQ(TextOf(page.Text(791)), "Set");
    EXPECT_EQ(TextOf(page.Text(805)), "Relay 2");
    const std::vector<BYTE> before = NetworkCopy();
    ClickId(page, 805);
    EXPECT_EQ(ListCount(), 5u);
    EXPECT_EQ(Frame().m_pListPopup->m_nWidth, 160);
    // Item 0 is the entry for no output, so item 4 of the five is Relay 4 and the index is stored
    // unchanged.
    PickListItem(4);
    EXPECT_EQ(TextOf(page.Text(805)), "Relay 4");
    EXPECT_EQ(ChangedSince(before), (std::vector<size_t>{5420}));
    EXPECT_EQ(Rec()->m_byEventRelay, 4);
    // Results are handed straight to the page to reach cases a click cannot produce. Code 16
    // belongs to this field, and its items end at 4, so both calls must leave the stored 4 alone.
    page.OnListResult(15, 1); // another code
    page.OnListResult(16, 5); // not an item
    EXPECT_EQ(Rec()->m_byEventRelay, 4);

    // The value is put in behind the page's back, so the test goes to another page and returns to
    // have the field filled again. The number 9 must survive being shown.
    Rec()->m_byEventRelay = 9;
    OpenFromMenu(3, 450);
    OpenFromMenu(3, 453);
    EXPECT_EQ(TextOf(Frame().m_pEventActionPage->Text(805)), " ") << "no item 9: blank, the list still opens";
    EXPECT_EQ(Rec()->m_byEventRelay, 9);
}

TEST_F(EventPages, ActionPageWithOneOutputOffersOffAndOn)
{
    // Relay type 2 stands for a recorder with one output here. It has to be set before the page
    // opens, since it decides between the two-item and the five-item list.
    Connect(16).m_nRelayType = 2;
    auto& page = OpenPage<CEventActionPage>(453, [](SetupRecord& r) { r.m_byEventRelay = 3; });
    EXPECT_EQ(TextOf(page.Text(805)), "On") << "any non-zero value";
    // Showing On for 3 must not turn the stored value into 1; that happens only when the operator
    // picks an item.
    EXPECT_EQ(Rec()->m_byEventRelay, 3);
    ClickId(page, 805);
    EXPECT_EQ(ListCount(), 2u);
    PickListItem(1);
    EXPECT_EQ(Rec()->m_byEventRelay, 1);
    ClickId(page, 805);
    PickListItem(0);
    EXPECT_EQ(Rec()->m_byEventRelay, 0);
    EXPECT_EQ(TextOf(page.Text(805)), "Off");
}

TEST_F(EventPages, KindRowsLeadToTheMatrixOrTheChannelPage)
{
    auto& page = OpenPage<CEventActionPage>(453);
    // The rows' fields are two ids apart, starting at 791, and the mode passed on is (id - 791) /
    // 2: 793 gives 1, 801 gives 5, 803 gives 6 and 807 gives 8. The modes 6 and 8 open the page
    // for durations and relay modes.
    ClickId(page, 793);
    ASSERT_NE(Frame().m_pEventActionMatrixPage, nullptr) << "four outputs without a connection";
    EXPECT_EQ(Frame().m_pEventActionMatrixPage->m_nMode, 1);
    // The action page is gone once another page is shown, so the reference from OpenPage must not
    // be used from here on.
    EXPECT_EQ(Frame().m_pEventActionPage, nullptr);
    ClickId(*Frame().m_pEventActionMatrixPage, 482);
    ASSERT_NE(Frame().m_pEventActionPage, nullptr);
    ClickId(*Frame().m_pEventActionPage, 803);
    ASSERT_NE(Frame().m_pEventActionEtcPage, nullptr);
    EXPECT_EQ(Frame().m_pEventActionEtcPage->m_nMode, 6);
    ClickId(*Frame().m_pEventActionEtcPage, 482);
    ClickId(*Frame().m_pEventActionPage, 807);
    ASSERT_NE(Frame().m_pEventActionEtcPage, nullptr);
    EXPECT_EQ(Frame().m_pEventActionEtcPage->m_nMode, 8);

    // The frame is dropped before the connection changes, so the next page is built for one
    // output. The event kinds then lead to the channel page instead of the matrix.
    m_frame.reset();
    Connect(16).m_nRelayType = 2;
    auto& one = OpenPage<CEventActionPage>(453);
    ClickId(one, 801);
    ASSERT_NE(Frame().m_pEventActionChannelPage, nullptr);
    EXPECT_EQ(Frame().m_pEventActionChannelPage->m_nMode, 5);
}

// ---- durations and modes ------------------------------------------------------------------------------

TEST_F(EventPages, DurationsStoreTheSecondsOfTheItemAndShowAnyStoredNumber)
{
    // The 7 is not among the list's choices. The page has to show the stored number itself and not
    // the nearest item.
    auto& action = OpenPage<CEventActionPage>(453, [](SetupRecord& r) { r.m_byRelayDuration[1] = 7; });
    ClickId(action, 803);
    CEventActionEtcPage* p = Frame().m_pEventActionEtcPage;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(TextOf(p->Text(790)), "Event action - Duration");
    EXPECT_EQ(TextOf(p->Text(791)), "Relay1");
    EXPECT_EQ(TextOf(p->Text(797)), "Relay4");
    EXPECT_EQ(TextOf(p->Text(794)), "7 sec");
    const std::vector<BYTE> before = NetworkCopy();
    ClickId(*p, 792);
    EXPECT_EQ(ListCount(), 10u);
    EXPECT_EQ(Frame().m_pListPopup->m_nWidth, 140);
    PickListItem(0);
    EXPECT_EQ(Rec()->m_byRelayDuration[0], 5);
    EXPECT_EQ(TextOf(p->Text(792)), "5 sec");
    // Output i has its caption at 791 + 2i and its field at 792 + 2i, so 798 is the fourth output,
    // stored at 10679 + 3 = 10682.
    ClickId(*p, 798);
    PickListItem(9);
    EXPECT_EQ(Rec()->m_byRelayDuration[3], 240);
    EXPECT_EQ(TextOf(p->Text(798)), "240 sec");
    // This bounds the changes without requiring both: a byte that already held the chosen value
    // would not appear in the difference.
    for (size_t off : ChangedSince(before))
        EXPECT_TRUE(off == 10679 || off == 10682) << "+" << off;
    // An index outside 0 to 9 falls back to 5 seconds, the value of the first item, rather than
    // reading past the table.
    EXPECT_EQ(DurationFromIndex(-1), 5);
    EXPECT_EQ(DurationFromIndex(10), 5);
    EXPECT_EQ(DurationFromIndex(3), 60);
}

TEST_F(EventPages, ModesWriteTheirOutputOnly)
{
    auto& action = OpenPage<CEventActionPage>(453,
                                              [](SetupRecord& r)
                                              {
                                                  // One value without an item and one with, so the
                                                  // test can see that editing the third output leaves
                                                  // the odd value of the first alone.
                                                  r.m_byRelayMode[0] = 5;
                                                  r.m_byRelayMode[2] = 1;
                                              });
    ClickId(action, 807);
    CEventActionEtcPage* p = Frame().m_pEventActionEtcPage;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(TextOf(p->Text(790)), "Event action - Relay mode");
    EXPECT_EQ(TextOf(p->Text(792)), " ") << "mode 5 has no item: blank, the list still opens";
    EXPECT_EQ(TextOf(p->Text(796)), "Off");
    const std::vector<BYTE> before = NetworkCopy();
    ClickId(*p, 796);
    EXPECT_EQ(ListCount(), 3u);
    // The items stand in the order of the stored values: 0 Schedule, 1 Off, 2 On. The third
    // output's byte is 10683 + 2 = 10685.
    PickListItem(2);
    EXPECT_EQ(ChangedSince(before), (std::vector<size_t>{10685}));
    EXPECT_EQ(TextOf(p->Text(796)), "On");
    ClickId(*p, 796);
    PickListItem(0);
    EXPECT_EQ(TextOf(p->Text(796)), "Schedule");
    EXPECT_EQ(Rec()->m_byRelayMode[2], 0);
    EXPECT_EQ(Rec()->m_byRelayMode[0], 5);
}

TEST_F(EventPages, OneOutputShowsOneRowCaptionedRelay)
{
    Connect(16).m_nRelayType = 2;
    auto& action = OpenPage<CEventActionPage>(453);
    ClickId(action, 803);
    CEventActionEtcPage* p = Frame().m_pEventActionEtcPage;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(TextOf(p->Text(791)), "Relay");
    EXPECT_TRUE(Shown(p->Text(792)));
    for (int id = 793; id <= 798; ++id)
        EXPECT_FALSE(Shown(p->Text(id))) << id;
    // The row of the second output is hidden and cannot be clicked, so its list result is
    // delivered directly. The page has to check the output number itself, not rely on the hidden
    // row.
    const std::vector<BYTE> before = NetworkCopy();
    p->OnListResult(5, 1); // output 2 does not exist
    EXPECT_TRUE(ChangedSince(before).empty());
}

// ---- action matrix and channel pages --------------------------------------------------------------------

TEST_F(EventPages, MatrixTogglesSetAndClearOneBit)
{
    auto& action = OpenPage<CEventActionPage>(453,
                                              [](SetupRecord& r)
                                              {
                                                  // The mask is indexed by kind and channel, and bit g
                                                  // stands for output g + 1. The second value also
                                                  // carries bits 4 to 7, which have no toggle and must
                                                  // survive an edit.
                                                  r.m_byEventAction.m_byChannelMask[2][3] = 0x01;
                                                  r.m_byEventAction.m_byChannelMask[2][4] = 0xF1;
                                              });
    ClickId(action, 795); // kind 2
    CEventActionMatrixPage* p = Frame().m_pEventActionMatrixPage;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(TextOf(p->Text(810)), "[ Event action - Motion ]");
    EXPECT_EQ(TextOf(p->Text(806)), "Relay1");
    EXPECT_EQ(TextOf(p->Text(793)), "CH04");
    EXPECT_TRUE(Checked(p->m_toggle[0][4]));
    for (int g = 1; g < 4; ++g)
        EXPECT_FALSE(Checked(p->m_toggle[g][4])) << "0xF1: bits 4..7 are no outputs";
    const std::vector<BYTE> before = NetworkCopy();
    // A toggle is addressed as output, then channel. Output 4 of channel 4 adds bit 3, so 0x01
    // becomes 0x09; the next click takes bit 0 away and leaves 0x08.
    ClickAt(p->m_toggle[3][3], 7, 7);
    EXPECT_EQ(Rec()->m_byEventAction.m_byChannelMask[2][3], 0x09);
    ClickAt(p->m_toggle[0][3], 7, 7);
    EXPECT_EQ(Rec()->m_byEventAction.m_byChannelMask[2][3], 0x08);
    // Output 2 is bit 1, so 0xF1 becomes 0xF3 with the upper four bits untouched.
    ClickAt(p->m_toggle[1][4], 7, 7);
    EXPECT_EQ(Rec()->m_byEventAction.m_byChannelMask[2][4], 0xF3);
    // The masks start at 10612 with 16 bytes per kind, so kind 2 begins at 10612 + 32 = 10644.
    EXPECT_EQ(ChangedSince(before), (std::vector<size_t>{10644 + 3, 10644 + 4}));
}

TEST_F(EventPages, MatrixShowsTheRecordersChannelsAndKind4ItsOneRow)
{
    Connect(8);
    auto& action = OpenPage<CEventActionPage>(453);
    ClickId(action, 791);
    CEventActionMatrixPage* p = Frame().m_pEventActionMatrixPage;
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(Shown(p->Text(790 + i)), i < 8) << i;
        for (int g = 0; g < 4; ++g)
            EXPECT_EQ(Shown(p->m_toggle[g][i]), i < 8) << g << "," << i;
    }
    const std::vector<BYTE> before = NetworkCopy();
    // The toggle is hidden, so its command is sent to the page directly; the handler must refuse
    // the channel by number.
    p->SendMessage(WM_COMMAND, MAKEWPARAM(CEventActionMatrixPage::ToggleId(0, 12), BN_CLICKED), 0);
    EXPECT_TRUE(ChangedSince(before).empty()) << "channel 13 of an 8-channel recorder";

    ClickId(*p, 482);
    ClickId(*Frame().m_pEventActionPage, 799); // kind 4
    // The matrix is opened anew for the other kind, so the pointer is fetched again.
    p = Frame().m_pEventActionMatrixPage;
    ASSERT_NE(p, nullptr);
    // Kind 4 belongs to no channel: the channel captions disappear and the first row of toggles
    // serves the single mask.
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FALSE(Shown(p->Text(790 + i)));
        for (int g = 0; g < 4; ++g)
            EXPECT_EQ(Shown(p->m_toggle[g][i]), i == 0);
    }
    const std::vector<BYTE> now = NetworkCopy();
    for (int g = 0; g < 4; ++g)
        ClickAt(p->m_toggle[g][0], 7, 7);
    EXPECT_EQ(ChangedSince(now), (std::vector<size_t>{10676}));
    // Four clicks flip four bits, whatever the fixture held: 0x05 would become 0x0A. The byte at
    // 10676 follows the four kinds of 16 channels, as 10612 + 64.
    EXPECT_EQ(Rec()->m_byEventAction.m_byKind4, BYTE(now[10676] ^ 0x0F));
}

TEST_F(EventPages, ChannelPageFlipsBitZeroOnly)
{
    Connect(4).m_nRelayType = 2;
    auto& action = OpenPage<CEventActionPage>(453,
                                              [](SetupRecord& r)
                                              {
                                                  // The upper bits are set while bit 0 is clear. The
                                                  // page must show Off, so it looks at bit 0 and not
                                                  // at whether the byte is zero.
                                                  r.m_byEventAction.m_byKind5 = 0x0E;
                                                  r.m_byEventAction.m_byChannelMask[0][1] = 0xFF;
                                              });
    ClickId(action, 801); // kind 5
    CEventActionChannelPage* p = Frame().m_pEventActionChannelPage;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(TextOf(p->Text(823)), "[ Event action - Smart ]");
    EXPECT_EQ(TextOf(p->Text(822)), "Relay");
    EXPECT_EQ(TextOf(p->Text(806)), "Off");
    // Kind 5 has a single mask, so one field without a channel caption remains, at 806.
    EXPECT_FALSE(Shown(p->Text(790)));
    EXPECT_FALSE(Shown(p->Text(807)));
    ClickId(*p, 806);
    EXPECT_EQ(Rec()->m_byEventAction.m_byKind5, 0x0F);
    EXPECT_EQ(TextOf(p->Text(806)), "On");
    ClickId(*p, 806);
    EXPECT_EQ(Rec()->m_byEventAction.m_byKind5, 0x0E);

    ClickId(*p, 482);
    ClickId(*Frame().m_pEventActionPage, 791); // kind 0
    p = Frame().m_pEventActionChannelPage;
    ASSERT_NE(p, nullptr);
    // Kind 0 is kept per channel: field 806 + i shows channel i + 1, so 807 reads the 0xFF given
    // to channel 2 above.
    EXPECT_EQ(TextOf(p->Text(807)), "On");
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Shown(p->Text(806 + i)), i < 4) << i;
    const std::vector<BYTE> before = NetworkCopy();
    ClickId(*p, 807);
    // Only bit 0 goes away, 0xFF to 0xFE; the other bits belong to outputs this page does not
    // offer.
    EXPECT_EQ(Rec()->m_byEventAction.m_byChannelMask[0][1], 0xFE);
    p->SendMessage(WM_COMMAND, MAKEWPARAM(810, BN_CLICKED), 0); // channel 5 of four
    EXPECT_EQ(ChangedSince(before), (std::vector<size_t>{10612 + 1}));
}

// ---- notify page ----------------------------------------------------------------------------------------

TEST_F(EventPages, NotifyRowsFollowTheRecordVersion)
{
    // The expected layout for one format version. durationTop is not compared when the version has
    // no duration row, hence the 0 there.
    struct Case
    {
        uint8_t major, minor;
        bool duration, kind5, kind3;
        int durationTop; // the duration field's y
    };
    // The versions lie on both sides of each step: the duration comes with 2.5, kind 5 with 2.7
    // and kind 3 with 3.11. A further row moves the duration down by 23, from 100 to 123 to 146.
    const Case cases[] = {
        {2, 4, false, false, false, 0}, {2, 5, true, false, false, 100}, {2, 7, true, true, false, 123},
        {3, 10, true, true, false, 123}, {3, 11, true, true, true, 146},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        auto& p = OpenPage<CEventNotifyPage>(452, {}, c.major, c.minor);
        EXPECT_EQ(bool(p.m_bDurationRow), c.duration);
        EXPECT_EQ(Shown(p.Text(795)), c.duration);
        EXPECT_EQ(Shown(p.Text(797)), c.kind5);
        EXPECT_EQ(Shown(p.RowOn(4)), c.kind5);
        EXPECT_EQ(Shown(p.Text(798)), c.kind3);
        EXPECT_EQ(Shown(p.RowOff(5)), c.kind3);
        if (c.duration)
        {
            EXPECT_EQ(TopOf(p.Text(795)), c.durationTop);
        }
        if (c.kind3)
        {
            // The row's number is not its place on the page: row 5 is inserted in fourth position
            // and pushes rows 3 and 4 down by 23. Without it, row 4 stands at 98.
            EXPECT_EQ(TopOf(p.RowOn(5)), 75) << "kind 3 fourth";
            EXPECT_EQ(TopOf(p.RowOn(3)), 98);
            EXPECT_EQ(TopOf(p.RowOn(4)), 121);
        }
        else if (c.kind5)
        {
            EXPECT_EQ(TopOf(p.RowOn(4)), 98);
        }
        // The frame is closed before the next version is loaded; p refers to a page of this frame
        // and ends here.
        m_frame.reset();
    }
}

TEST_F(EventPages, NotifyFlagsAndDuration)
{
    auto& p = OpenPage<CEventNotifyPage>(452,
                                         [](SetupRecord& r)
                                         {
                                             // A flag that is neither 0 nor 1 and a duration that
                                             // is not the first item, to see how stored values are
                                             // shown before anything is edited.
                                             r.m_byNotifyOnEvent[1] = 2;
                                             r.m_dwNotifyDuration = 45;
                                         });
    EXPECT_EQ(p.RowOn(0).m_strText, "Yes");
    EXPECT_EQ(p.RowOff(0).m_strText, "No");
    EXPECT_EQ(p.RowOff(1).m_nState, SKIN_SELECTED) << "2 shows No";
    EXPECT_EQ(TextOf(p.Text(795)), "45");
    EXPECT_EQ(TextOf(p.Text(796)), "sec");
    const std::vector<BYTE> before = NetworkCopy();
    Click(p.RowOn(1));
    EXPECT_EQ(Rec()->m_byNotifyOnEvent[1], 1);
    EXPECT_EQ(p.RowOn(1).m_nState, SKIN_SELECTED);
    Click(p.RowOff(5));
    EXPECT_EQ(Rec()->m_byNotifyOnKind3, 0);
    ClickId(p, 795);
    EXPECT_EQ(ListCount(), 10u);
    EXPECT_EQ(Frame().m_pListPopup->m_nWidth, 70);
    PickListItem(3);
    EXPECT_EQ(Rec()->m_dwNotifyDuration, 60u);
    EXPECT_EQ(TextOf(p.Text(795)), "60");
    // The permitted bytes are the flag of kind 1 at 4032 + 1, the separate flag of kind 3 at
    // 10105, and the four bytes of the duration.
    for (size_t off : ChangedSince(before))
        EXPECT_TRUE(off == 4033 || off == 10105 || (off >= 4460 && off < 4464)) << "+" << off;

    // Yes or No while the list is open closes it without a choice.
    ClickId(p, 795);
    ASSERT_NE(Frame().m_pListPopup, nullptr);
    Click(p.RowOn(2));
    EXPECT_EQ(Frame().m_pListPopup, nullptr);
    EXPECT_EQ(Rec()->m_dwNotifyDuration, 60u);
}

TEST_F(EventPages, NotifyRowsTheVersionLacksAreNeverWritten)
{
    auto& p = OpenPage<CEventNotifyPage>(452, {}, 2, 4);
    const std::vector<BYTE> before = NetworkCopy();
    // The commands for Yes (550 + k) and No (570 + k) are sent for all six rows, including those
    // version 2.4 hides, followed by a duration result. Only the four flags from 4032 may change,
    // because the other offsets do not belong to these settings in that version.
    for (int k = 0; k < 6; ++k)
    {
        p.SendMessage(WM_COMMAND, MAKEWPARAM(550 + k, BN_CLICKED), 0);
        p.SendMessage(WM_COMMAND, MAKEWPARAM(570 + k, BN_CLICKED), 0);
    }
    p.OnListResult(0, 3);
    for (size_t off : ChangedSince(before))
        EXPECT_TRUE(off >= 4032 && off < 4036) << "+" << off;
}

// ---- mail page ------------------------------------------------------------------------------------------

TEST_F(EventPages, MailPageOpensWithoutWritingAndTypingStoresCapitals)
{
    std::string longText(127, 'a');
    auto& p = OpenPage<CEventMailPage>(450,
                                       [&](SetupRecord& r)
                                       {
                                           // Copies the terminator too: 127 letters and the zero
                                           // fill the 128-byte field exactly.
                                           std::memcpy(r.m_mailBlock.m_szMail[1], longText.c_str(), 128);
                                       });
    EXPECT_EQ(TextOf(p.Text(790)), "User 1");
    EXPECT_EQ(TextOf(p.Text(793)), "Mail server");
    EXPECT_EQ(TextOf(p.m_editMail[0]), "admin@example.com") << "shown as stored";
    EXPECT_EQ(TextOf(p.m_editMail[3]), "smtp.example.com") << "the server beside its caption";
    EXPECT_EQ(TextOf(p.m_editMail[1]).GetLength(), 127) << "a longer stored text is shown whole";
    EXPECT_FALSE(Shown(p.m_editMailEx[0]));
    EXPECT_EQ(TextOf(p.Text(795)), "Daily");
    const std::vector<BYTE> before = NetworkCopy();
    // Filling the edits with the stored text must not be taken for typing, or merely looking at
    // the page would alter the record.
    EXPECT_EQ(before, m_opened) << "opening wrote " << stest::DescribeDiff(m_opened, before);

    p.m_editMail[0].SetFocus();
    p.m_editMail[0].SetSel(17, 17);
    Type(p.GetTopLevelParent()->m_hWnd, "x");
    EXPECT_EQ(SetupFieldText(Rec()->m_mailBlock.m_szMail[0], 128), "admin@example.comX");
    // The stored address has 17 characters, so the new one lands at +17 and the terminator at +18.
    // Byte 18 shows as changed because it was not zero before: what stands behind the old
    // terminator is not blank. The stored letters stay in lower case; just the typed one is a
    // capital.
    EXPECT_EQ(ChangedSince(before), (std::vector<size_t>{3512 + 17, 3512 + 18}));
    Type(p.GetTopLevelParent()->m_hWnd, ":y"); // ':' is refused
    EXPECT_EQ(SetupFieldText(Rec()->m_mailBlock.m_szMail[0], 128), "admin@example.comXY");

    p.m_editMail[1].SetFocus();
    // The text already has the 127 characters that fit in front of the terminator, so a letter
    // typed at its end must neither show up nor reach the record.
    p.m_editMail[1].SetSel(127, 127);
    Type(p.GetTopLevelParent()->m_hWnd, "b");
    EXPECT_EQ(TextOf(p.m_editMail[1]).GetLength(), 127) << "nothing can be added past the limit";
    EXPECT_EQ(std::memcmp(Rec()->m_mailBlock.m_szMail[1], longText.c_str(), 128), 0);
    // A full field must still accept a backspace, which leaves 126 letters and moves the
    // terminator forward by one.
    Type(p.GetTopLevelParent()->m_hWnd, "\b");
    EXPECT_EQ(SetupFieldText(Rec()->m_mailBlock.m_szMail[1], 128), CString(longText.substr(0, 126).c_str()));
}

TEST_F(EventPages, MailTextsStayInsideTheirField)
{
    // The record starts as zeros and field 2 is filled without a terminator. A store that ran past
    // its 128 bytes would show in the first byte of field 3.
    SetupRecord r{};
    std::memset(r.m_mailBlock.m_szMail[2], 'z', 128);
    // Of the 200 letters, 127 are kept, at 0 to 126, and the last byte is reserved for the
    // terminator.
    StoreMailText(r.m_mailBlock.m_szMail[2], CString(std::string(200, 'Q').c_str()));
    EXPECT_EQ(r.m_mailBlock.m_szMail[2][126], 'Q');
    EXPECT_EQ(r.m_mailBlock.m_szMail[2][127], '\0');
    EXPECT_EQ(r.m_mailBlock.m_szMail[3][0], 0);
    StoreMailText(r.m_mailBlock.m_szMail[2], CString("AB"));
    // The length 4 is given explicitly because the expected text contains a zero. The Q at index 3
    // is left from the longer text stored before.
    EXPECT_EQ(std::string(r.m_mailBlock.m_szMail[2], 4), std::string("AB\0Q", 4)) << "bytes behind stay";
    // A two-byte character across the cut is left out whole.
    std::string s(126, 'a');
    // 126 letters and a two-byte character make 128 bytes, one more than fits before the
    // terminator. Cutting at 127 would keep half a character, so the result has to stop at 126.
    s += "\xC3\xA9";
    StoreMailText(r.m_mailBlock.m_szMail[0], CString(s.c_str()));
    EXPECT_EQ(std::strlen(r.m_mailBlock.m_szMail[0]), 126u);
}

TEST_F(EventPages, MailModeAndTheChangeButtonByVersion)
{
    auto& old = OpenPage<CEventMailPage>(450, {}, 3, 18);
    EXPECT_FALSE(Shown(old.Bottom(480)));
    EXPECT_TRUE(Shown(old.Bottom(482)));
    EXPECT_EQ(old.Bottom(482).m_strText, "Send Test Mail");
    m_frame.reset();

    // Version 4.0 has a lower minor number than 3.18 and still shows the button, so the major
    // number has to be compared first.
    auto& p = OpenPage<CEventMailPage>(450, [](SetupRecord& r) { r.m_mailBlock.m_byMailMode = 7; }, 4, 0);
    EXPECT_TRUE(Shown(p.Bottom(480)));
    EXPECT_EQ(TextOf(p.Text(795)), " ") << "mode 7 has no item: blank, the list still opens";
    const std::vector<BYTE> before = NetworkCopy();
    ClickId(p, 795);
    EXPECT_EQ(ListCount(), 3u);
    EXPECT_EQ(Frame().m_pListPopup->m_nWidth, 180);
    PickListItem(2);
    // The mode follows the four texts of 128 bytes: 3512 + 512 = 4024.
    EXPECT_EQ(ChangedSince(before), (std::vector<size_t>{4024}));
    EXPECT_EQ(TextOf(p.Text(795)), "Weekly");
    ClickId(p, 480);
    CEventMailTimePage* t = Frame().m_pEventMailTimePage;
    ASSERT_NE(t, nullptr);
    // The time page gets the mode just chosen, not the 7 the record held when the mail page
    // opened. Mode 2 uses the day and one time.
    EXPECT_EQ(t->m_nMode, 2);
    EXPECT_TRUE(Shown(t->Text(795)));
    EXPECT_TRUE(Shown(t->Text(796)));
    EXPECT_FALSE(Shown(t->Text(792)));
}

TEST_F(EventPages, PastedMailTextPassesTheTypingFilter)
{
    // A zero first byte makes the field read as empty, so the result below is the pasted text
    // alone.
    auto& p = OpenPage<CEventMailPage>(450, [](SetupRecord& r) { r.m_mailBlock.m_szMail[3][0] = 0; });
    QGuiApplication::clipboard()->setText("Ops:Team@example.com;x");
    p.m_editMail[3].SetFocus();
    p.m_editMail[3].SendMessage(WM_PASTE);
    // The colon and the semicolon are dropped and the rest is put in capitals, as if the text had
    // been typed; a paste must not be a way round the filter.
    EXPECT_EQ(SetupFieldText(Rec()->m_mailBlock.m_szMail[3], 128), "OPSTEAM@EXAMPLE.COMX");
}

TEST_F(EventPages, TestMailGoesOnlyWhileLoggedInWithTheBlockAsItStands)
{
    auto& p = OpenPage<CEventMailPage>(450);
    ClickId(p, 482);
    EXPECT_TRUE(m_owner.m_mails.empty()) << "no connection";
    m_frame.reset();

    Connect(16).m_bHello = 0;
    auto& q = OpenPage<CEventMailPage>(450);
    ClickId(q, 482);
    EXPECT_TRUE(m_owner.m_mails.empty()) << "not logged in";
    // The login state changes while the page stays open, and the very next click sends. The page
    // therefore has to read the state at the click, not when it opens.
    m_conn->m_bHello = 1;
    ClickId(q, 482);
    // A second mail after a mode change shows that the block is taken from the record as edited so
    // far, not from the one received.
    ClickId(q, 795);
    PickListItem(0);
    ClickId(q, 482);
    ASSERT_EQ(m_owner.m_mails.size(), 2u);
    const std::vector<BYTE> block(m_received.begin() + 3512, m_received.begin() + 3512 + 516);
    EXPECT_EQ(m_owner.m_mails[0], block) << "the three bytes behind the mode too";
    // Inside the block the mode is at 4 * 128 = 512. The three bytes behind it must go out as they
    // were received, even after the edit.
    EXPECT_EQ(m_owner.m_mails[1][512], 0);
    EXPECT_TRUE(std::equal(block.begin() + 513, block.end(), m_owner.m_mails[1].begin() + 513));
}

// ---- mail time page -------------------------------------------------------------------------------------

TEST_F(EventPages, MailTimesOfEachMode)
{
    auto& mail = OpenPage<CEventMailPage>(450,
                                          [](SetupRecord& r)
                                          {
                                              r.m_mailBlock.m_byMailMode = 1;
                                              // The layout is three bytes per time, with a day in
                                              // between: times 1 to 3 at 0, 3 and 6, the day at 9
                                              // and time 4 at 10. All values differ, so a wrong
                                              // offset shows in the text. The day is 12 on
                                              // purpose, outside the week.
                                              const BYTE times[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 23, 59, 58};
                                              std::memcpy(r.m_byMailTime, times, 13);
                                          });
    ClickId(mail, 480);
    CEventMailTimePage* t = Frame().m_pEventMailTimePage;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(TextOf(t->Text(794)), "07 : 08 : 09");
    EXPECT_TRUE(Shown(t->Text(794)));
    for (int id : {790, 791, 792, 793, 795, 796})
        EXPECT_FALSE(Shown(t->Text(id))) << id;
    const std::vector<BYTE> before = NetworkCopy();
    ClickId(*t, 794);
    CRemoteTimePopupDlg* pPopup = Frame().m_pTimePopup;
    ASSERT_NE(pPopup, nullptr);
    EXPECT_EQ(pPopup->m_nHour, 7u);
    // SetPos moves the slider and the message reports the drag, with 510 + slider as its id. The
    // hour is dragged to the 7 it already has, so just minute and second, at 10199 and 10200, may
    // differ afterwards.
    for (auto [slider, value] : {std::pair{0, 7}, {1, 30}, {2, 0}})
    {
        pPopup->m_slider[slider].SetPos(value);
        pPopup->SendMessage(WM_SLIDER_DRAG, WPARAM(510 + slider), value);
    }
    Frame().ClosePopups();
    EXPECT_EQ(TextOf(t->Text(794)), "07 : 30 : 00");
    EXPECT_EQ(ChangedSince(before), (std::vector<size_t>{10199, 10200}));
    ClickId(*t, 482);
    ASSERT_NE(Frame().m_pEventMailPage, nullptr) << "Prev";

    // Mode 0: times 1 and 2; a mode above 2 shows the day (blank for 12) and time 4.
    Frame().OpenEventMailTimePage(0);
    // The mode comes from the argument here, so the layouts can be checked in turn without editing
    // the mode in the record.
    t = Frame().m_pEventMailTimePage;
    EXPECT_EQ(TextOf(t->Text(790)), "Start");
    EXPECT_EQ(TextOf(t->Text(792)), "01 : 02 : 03");
    EXPECT_EQ(TextOf(t->Text(793)), "04 : 05 : 06");
    Frame().OpenEventMailPage();
    Frame().OpenEventMailTimePage(9);
    t = Frame().m_pEventMailTimePage;
    EXPECT_EQ(TextOf(t->Text(795)), " ") << "day 12 is no day: blank, the list still opens";
    EXPECT_EQ(TextOf(t->Text(796)), "23 : 59 : 58");
    const std::vector<BYTE> now = NetworkCopy();
    ClickId(*t, 795);
    EXPECT_EQ(ListCount(), 7u);
    // The day is stored at 10192 + 9 = 10201. A choice replaces the stray 12 and leaves the time
    // beside it alone.
    PickListItem(6);
    EXPECT_EQ(TextOf(t->Text(795)), "Saturday");
    EXPECT_EQ(ChangedSince(now), (std::vector<size_t>{10201}));
}

TEST_F(EventPages, ADraggedMinuteLandsBesideAStoredHourOutOfRange)
{
    auto& mail = OpenPage<CEventMailPage>(450,
                                          [](SetupRecord& r)
                                          {
                                              r.m_mailBlock.m_byMailMode = 1;
                                              // This is time 3, the one mode 1 shows, with an hour
                                              // no slider position can stand for.
                                              const BYTE time3[3] = {30, 8, 9};
                                              std::memcpy(r.m_byMailTime + 6, time3, 3);
                                          });
    ClickId(mail, 480);
    CEventMailTimePage* t = Frame().m_pEventMailTimePage;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(TextOf(t->Text(794)), "30 : 08 : 09");
    const std::vector<BYTE> before = NetworkCopy();
    ClickId(*t, 794);
    CRemoteTimePopupDlg* pPopup = Frame().m_pTimePopup;
    ASSERT_NE(pPopup, nullptr);
    pPopup->m_slider[1].SetPos(45);
    // The drag is reported for slider 1 alone. A popup that wrote back all three sliders would
    // replace the stored 30 with a valid hour the operator did not choose.
    pPopup->SendMessage(WM_SLIDER_DRAG, WPARAM(511), 45);
    Frame().ClosePopups();
    // The minute is kept; the hour the recorder stored stays until the operator chooses one.
    EXPECT_EQ(ChangedSince(before), (std::vector<size_t>{10199}));
    EXPECT_EQ(Rec()->m_byMailTime[6], 30);
    EXPECT_EQ(Rec()->m_byMailTime[7], 45);
    EXPECT_EQ(TextOf(t->Text(794)), "30 : 45 : 09");
}

TEST_F(EventPages, MovingOntoTheMailTimePageClosesTheDayList)
{
    auto& mail = OpenPage<CEventMailPage>(450, [](SetupRecord& r) { r.m_mailBlock.m_byMailMode = 2; });
    ClickId(mail, 480);
    CEventMailTimePage* t = Frame().m_pEventMailTimePage;
    ASSERT_NE(t, nullptr);
    ClickId(*t, 795);
    ASSERT_NE(Frame().m_pListPopup, nullptr);
    const std::vector<BYTE> before = NetworkCopy();
    // The move goes through the frame's mouse routing rather than straight to the page, so the
    // test covers the path a real pointer takes while a list is open.
    zr::RouteMouse(t->GetTopLevelParent()->m_hWnd, zr::MouseKind::Move, wtest::ScreenOf(t->m_hWnd, 200, 300), 0, 0);
    Pump();
    EXPECT_EQ(Frame().m_pListPopup, nullptr);
    EXPECT_TRUE(ChangedSince(before).empty());
}

// ---- mail on events and attached pictures ---------------------------------------------------------------

TEST_F(EventPages, MailNotifyRowsByVersion)
{
    auto& p26 = OpenPage<CEventMailNotifyPage>(451, {}, 2, 6);
    EXPECT_FALSE(Shown(p26.Text(794)));
    EXPECT_FALSE(Shown(p26.Text(795)));
    const std::vector<BYTE> before = NetworkCopy();
    // On is sent for all six rows, although version 2.6 lacks rows 4 and 5. The four flags at 4028
    // to 4031 may change; the later flags at 4519 and 10104 may not.
    for (int k = 0; k < 6; ++k)
        p26.SendMessage(WM_COMMAND, MAKEWPARAM(550 + k, BN_CLICKED), 0);
    for (size_t off : ChangedSince(before))
        EXPECT_TRUE(off >= 4028 && off < 4032) << "+" << off;
    m_frame.reset();

    auto& p27 = OpenPage<CEventMailNotifyPage>(451, {}, 3, 10);
    EXPECT_TRUE(Shown(p27.Text(794)));
    EXPECT_EQ(TopOf(p27.Text(794)), 101) << "kind 5 last";
    EXPECT_FALSE(Shown(p27.Text(795)));
    m_frame.reset();

    auto& p = OpenPage<CEventMailNotifyPage>(451, [](SetupRecord& r) { r.m_byMailOnKind3 = 3; }, 3, 11);
    // Kind 3 is again inserted in fourth place, moving the two rows below it by 23; kind 5 goes
    // from 101 to 124.
    EXPECT_EQ(TopOf(p.Text(795)), 78);
    EXPECT_EQ(TopOf(p.Text(793)), 101);
    EXPECT_EQ(TopOf(p.Text(794)), 124);
    EXPECT_EQ(p.RowOn(0).m_strText, "On");
    // Only 1 counts as On. The 3 selects Off on the screen but stays in the record until a button
    // is pressed.
    EXPECT_EQ(p.RowOff(5).m_nState, SKIN_SELECTED) << "3 shows the second button";
    const std::vector<BYTE> now = NetworkCopy();
    Click(p.RowOn(5));
    EXPECT_EQ(Rec()->m_byMailOnKind3, 1);
    Click(p.RowOff(4));
    EXPECT_EQ(Rec()->m_byMailOnKind5, 0);
    // 10104 is the mail flag of kind 3 and 4519 that of kind 5; both lie apart from the first four
    // flags.
    for (size_t off : ChangedSince(now))
        EXPECT_TRUE(off == 10104 || off == 4519) << "+" << off;
    EXPECT_EQ(p.Bottom(482).m_strText, "Attach Image");
    ClickId(p, 482);
    ASSERT_NE(Frame().m_pEventMailAttachPage, nullptr);
    ClickId(*Frame().m_pEventMailAttachPage, 482);
    ASSERT_NE(Frame().m_pEventMailNotifyPage, nullptr) << "Prev";
}

TEST_F(EventPages, AttachFollowsTheGroupRule)
{
    auto& notify = OpenPage<CEventMailNotifyPage>(451, [](SetupRecord& r) { std::memset(r.m_byMailAttach, 0, 16); });
    ClickId(notify, 482);
    CEventMailAttachPage* p = Frame().m_pEventMailAttachPage;
    ASSERT_NE(p, nullptr);
    for (int k : {2, 5, 9})
        ClickAt(p->RowCheck(k), 7, 7);
    // Row 5 is checked, so its On applies to all checked rows: 2, 5 and 9. Row 4 is not checked,
    // so its On applies to itself alone and the checked rows are not involved.
    Click(p->RowOn(5));
    Click(p->RowOn(4));
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(Rec()->m_byMailAttach[k], (k == 2 || k == 4 || k == 5 || k == 9) ? 1 : 0) << k;
    ClickId(*p, 481);
    for (int k = 0; k < 16; ++k)
        EXPECT_FALSE(p->IsRowChecked(k));
    m_frame.reset();

    Connect(4);
    // All 16 bytes start at 1, including those of channels a four-channel recorder does not have,
    // so a write beyond channel 4 would be visible.
    auto& n4 = OpenPage<CEventMailNotifyPage>(451, [](SetupRecord& r) { std::memset(r.m_byMailAttach, 1, 16); });
    ClickId(n4, 482);
    p = Frame().m_pEventMailAttachPage;
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(Shown(p->RowOn(4)));
    // Checks all rows first, so that Off on one row acts on the group. The group ends at the
    // recorder's four channels: 10208 to 10211 change and the twelve bytes behind them keep their
    // 1.
    ClickId(*p, 480);
    const std::vector<BYTE> before = NetworkCopy();
    Click(p->RowOff(0));
    EXPECT_EQ(ChangedSince(before), (std::vector<size_t>{10208, 10209, 10210, 10211}));
}
