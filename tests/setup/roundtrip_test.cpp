// What reaches the recorder after OK, for every format version of the generated records: every Rec page
// and tab visited without an edit sends the record back unchanged; a record with damaged or unusual values
// comes back with exactly the corrections that showing a page makes on purpose; and each edit of a table of
// edits changes exactly its own field's bytes.
#include "SetupHarness.h"

using stest::FrameFixture;

namespace
{
// Common ground of the tests below: a frame is opened on a generated record, pages are used as a
// user would, OK is pressed, and the one record sent is compared byte for byte with m_received or
// a changed copy of it. After each pass m_sent is cleared and the frame dropped, since Sent()
// expects a single record. The members are public because the edit lambdas reach them through a
// RoundTrip&, which protected access from a derived test class would not allow.
class RoundTrip : public FrameFixture
{
public:
    void Tabs(CSetupPage& page, std::initializer_list<int> tabs)
    {
        // Ids the page has no control for are skipped, so one list serves every format version.
        for (int id : tabs)
            if (page.GetDlgItem(id) != nullptr)
                ClickId(page, id);
    }

    // Every Rec page, every tab, the pages reached from them, and back: no edit anywhere.
    void VisitEveryRecPage()
    {
        OpenFromMenu(1, 450); // options
        OpenFromMenu(1, 451); // profiles: the tabs of profile 1, then the others on the Resolution tab
        Tabs(*Frame().m_pRecProfilePage, {470, 471, 472, 470});
        // Three presses reach profile 4 and the fourth goes on past it. The tab list above ends on
        // 470 so that these presses happen on the Resolution tab.
        for (int i = 0; i < 4; ++i)
            ClickId(*Frame().m_pRecProfilePage, 485);
        ClickId(*Frame().m_pRecProfilePage, 483); // copy camera, then Cancel
        // The same id means different things on the two pages: 483 opens the copy page from a
        // record page and cancels on the copy page, where 482 applies.
        ClickId(*Frame().m_pRecCopyCamPage, 483);
        OpenFromMenu(1, 452); // alarm: its tabs, the preset page and back
        Tabs(*Frame().m_pRecAlarmPage, {470, 471, 472});
        // On the alarm page 473 leads to the preset page, so it is kept out of the tab list above;
        // on the motion page it is an ordinary tab.
        ClickId(*Frame().m_pRecAlarmPage, 473);
        for (int ch = 0; ch < 16; ++ch)
            ClickId(*Frame().m_pRecAlarmPresetExPage, 550 + ch);
        ClickId(*Frame().m_pRecAlarmPresetExPage, 470);
        OpenFromMenu(1, 453); // motion: its tabs, the motion area and back
        Tabs(*Frame().m_pRecMotionPage, {470, 471, 472, 473});
        ClickId(*Frame().m_pRecMotionPage, 482);
        for (int ch = 0; ch < 16; ++ch)
            ClickId(*Frame().m_pRecMotionAreaPage, 550 + ch);
        ClickId(*Frame().m_pRecMotionAreaPage, 482);
        OpenFromMenu(1, 455);
        Tabs(*Frame().m_pRecType4Page, {470, 471, 472, 473});
        OpenFromMenu(1, 456);
        Tabs(*Frame().m_pRecType5Page, {470, 471, 472, 473, 470});
        OpenFromMenu(1, 454); // the week, the modes and back
        ClickId(*Frame().m_pRecScheduleGridPage, 482);
        for (int j = 0; j < 9; ++j)
            Click(Frame().m_pRecScheduleModePage->Radio(j));
        ClickId(*Frame().m_pRecScheduleModePage, 482);
        // Confirms that the way back from the modes page worked. A fatal failure here leaves this
        // helper alone; the calling test still goes on to press OK.
        ASSERT_NE(Frame().m_pRecScheduleGridPage, nullptr);
    }

    // The record expected back: what was received with the given bytes changed.
    std::vector<BYTE> With(std::initializer_list<std::pair<size_t, int>> changes)
    {
        // Offsets and values are those of the wire record, one byte per pair. A two-byte field
        // needs PutBigEndian16 instead.
        std::vector<BYTE> v = m_received;
        for (auto [off, value] : changes)
            v[off] = BYTE(value);
        return v;
    }
    static void PutBigEndian16(std::vector<BYTE>& v, size_t off, int value)
    {
        // High byte first, as the record is sent: 42 becomes 00 2A.
        v[off] = BYTE(value >> 8);
        v[off + 1] = BYTE(value);
    }

    const std::vector<BYTE>& Sent()
    {
        EXPECT_EQ(m_owner.m_sent.size(), 1u);
        static const std::vector<BYTE> none;
        return m_owner.m_sent.empty() ? none : m_owner.m_sent[0];
    }
};
} // namespace

TEST_F(RoundTrip, VisitingEveryRecPageChangesNothingInAnyVersion)
{
    Connect(16);
    for (auto [major, minor] : zrsim::SetupFixtureVersions())
    {
        SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor));
        OpenFixture(major, minor);
        VisitEveryRecPage();
        PressOK();
        EXPECT_EQ(Sent(), m_received) << stest::DescribeDiff(m_received, Sent());
        // Both resets are needed before the next version: a leftover record would make Sent()
        // count two, and the old frame must not carry over into the next fixture.
        m_owner.m_sent.clear();
        m_frame.reset();
    }
}

TEST_F(RoundTrip, ShowingPagesCorrectsExactlyWhatThePagesCorrectOnPurpose)
{
    Connect(16);
    for (auto [major, minor] : {std::pair<uint8_t, uint8_t>{3, 19}, {1, 0}})
    {
        SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor));
        OpenFixture(major, minor, true);
        VisitEveryRecPage();
        PressOK();
        // Offsets are a table's base plus the channel index, so channel 4 is + 3. The Rate tab is
        // visited before the Audio tab, which is why rows just set to rate 0 lose their sound as
        // well. Of the profiles only the first appears, as the others are shown on the Resolution
        // tab alone. The schedule is 24 bytes a day: day 2, hour 5 is 2384 + 48 + 5 = 2437.
        const std::vector<BYTE> expected = With({
            // The Rate tabs: a camera that is off (channels 4 and 10) records at rate 0...
            {688 + 3, 0},
            {688 + 9, 0},
            {720 + 3, 0},
            {720 + 9, 0},
            {2552 + 3, 0},
            {2552 + 9, 0},
            {10288 + 16 + 3, 0},
            {10288 + 16 + 9, 0},
            // ...and record type 5's On tab switches it off.
            {2616 + 3, 0},
            {2616 + 9, 0},
            // The Audio tabs: no frames, no sound (including the rows just set to rate 0).
            {704 + 3, 0},
            {704 + 9, 0},
            {736 + 1, 0},
            {736 + 3, 0},
            {736 + 9, 0},
            {2568 + 3, 0},
            {2568 + 9, 0},
            {2632 + 2, 0},
            {2632 + 3, 0},
            {2632 + 9, 0},
            {10288 + 32 + 3, 0},
            {10288 + 32 + 9, 0},
            // The schedule pages: modes above 8 become 8.
            {2384 + 24 * 2 + 5, 8},
            {2384 + 24 * 6 + 23, 8},
        });
        EXPECT_EQ(Sent(), expected) << "sent vs expected: " << stest::DescribeDiff(expected, Sent());
        m_owner.m_sent.clear();
        m_frame.reset();
    }
}

TEST_F(RoundTrip, EachEditChangesExactlyItsField)
{
    Connect(16);
    struct Edit
    {
        const char* name;
        // Does the user's part, up to but not including OK. The function below it derives the
        // expected record from m_received, so it holds for whatever values the version's fixture
        // has.
        std::function<void(RoundTrip&)> act;
        std::function<std::vector<BYTE>(RoundTrip&)> expected;
    };
    const std::vector<Edit> edits = {
        {"watermark",
         [](RoundTrip& t)
         {
             t.OpenFromMenu(1, 450);
             t.ClickId(*t.Frame().m_pRecOptionPage, 791);
             // Picks the item that is not stored now, so the edit is a real change in every
             // version.
             t.PickListItem(t.m_received[645] == 1 ? 0 : 1);
         },
         [](RoundTrip& t) { return t.With({{645, t.m_received[645] == 1 ? 0 : 1}}); }},
        {"post-event time",
         [](RoundTrip& t)
         {
             t.OpenFromMenu(1, 450);
             t.ClickId(*t.Frame().m_pRecOptionPage, 803);
             CRemoteNumberPopupDlg* p = t.Frame().m_pNumberPopup;
             ASSERT_NE(p, nullptr);
             p->m_edit.SetFocus();
             // Selects the old number so that typing replaces it. The click on the page
             // afterwards, away from the popup, ends the edit.
             p->m_edit.SetSel(0, -1);
             Type(p->m_hWnd, "100");
             t.ClickAt(*t.Frame().m_pRecOptionPage, 200, 300);
         },
         [](RoundTrip& t)
         {
             std::vector<BYTE> v = t.m_received;
             PutBigEndian16(v, 650, 10); // "100" is out of range: the edit kept 10
             return v;
         }},
        {"profile resolution",
         [](RoundTrip& t)
         {
             t.OpenFromMenu(1, 451);
             t.ClickId(*t.Frame().m_pRecProfilePage, 822);
             // Picking a resolution also sets the rate of the same row: byte 10288 takes item 3
             // and byte 10304 becomes 30.
             t.PickListItem(3);
         },
         [](RoundTrip& t) { return t.With({{10288, 3}, {10288 + 16, 30}}); }},
        {"rate of profile 4",
         [](RoundTrip& t)
         {
             t.OpenFromMenu(1, 451);
             // One press of 484 goes back from profile 1 to profile 4. Profiles lie 48 bytes
             // apart, so its block starts at 10288 + 144 = 10432, with the rate at + 16 and the
             // audio at + 32; rate 0 clears the audio too.
             t.ClickId(*t.Frame().m_pRecProfilePage, 484);
             t.ClickId(*t.Frame().m_pRecProfilePage, 471);
             Drag(*t.Frame().m_pRecProfilePage, 0, 0);
         },
         [](RoundTrip& t) { return t.With({{10288 + 144 + 16, 0}, {10288 + 144 + 32, 0}}); }},
        {"alarm rate to 0",
         [](RoundTrip& t)
         {
             t.OpenFromMenu(1, 452);
             t.ClickId(*t.Frame().m_pRecAlarmPage, 471);
             // Row 2 is channel 3: its rate at 690 goes to 0 and takes the sound at 706 with it.
             Drag(*t.Frame().m_pRecAlarmPage, 2, 0);
         },
         [](RoundTrip& t) { return t.With({{688 + 2, 0}, {704 + 2, 0}}); }},
        {"motion sensitivity",
         [](RoundTrip& t)
         {
             t.OpenFromMenu(1, 453);
             t.ClickId(*t.Frame().m_pRecMotionPage, 473);
             // Far left (level 1, stored 2) unless it is stored 2 already, then far right (stored 0).
             Drag(*t.Frame().m_pRecMotionPage, 0, t.m_received[752] == 2 ? 3 : 0);
         },
         [](RoundTrip& t) { return t.With({{752, t.m_received[752] == 2 ? 0 : 2}}); }},
        {"type 4 audio",
         [](RoundTrip& t)
         {
             t.OpenFromMenu(1, 455);
             t.ClickId(*t.Frame().m_pRecType4Page, 472);
             CRecType4Page* p = t.Frame().m_pRecType4Page;
             t.Click(t.m_received[2568 + 1] == 1 ? p->RowOff(1) : p->RowOn(1));
         },
         [](RoundTrip& t) { return t.With({{2568 + 1, t.m_received[2568 + 1] == 1 ? 0 : 1}}); }},
        {"type 5 days",
         [](RoundTrip& t)
         {
             t.OpenFromMenu(1, 456);
             t.ClickId(*t.Frame().m_pRecType5Page, 473);
             // The position dragged to is not the value stored: 47 ends up as 45.
             Drag(*t.Frame().m_pRecType5Page, 0, 47);
         },
         [](RoundTrip& t) { return t.With({{2648, 45}}); }},
        {"motion cell",
         [](RoundTrip& t)
         {
             t.OpenFromMenu(1, 453);
             t.ClickId(*t.Frame().m_pRecMotionPage, 482);
             // 550 + 1 selects the second channel. The click toggles a single bit of byte 792, and
             // the other bits of that byte must survive.
             t.ClickId(*t.Frame().m_pRecMotionAreaPage, 551);
             t.ClickGrid(t.Frame().m_pRecMotionAreaPage->m_grid, 5, 5);
         },
         [](RoundTrip& t) { return t.With({{768 + 24, t.m_received[768 + 24] ^ 0x01}}); }},
        {"schedule hour",
         [](RoundTrip& t)
         {
             t.OpenFromMenu(1, 454);
             t.ClickId(*t.Frame().m_pRecScheduleGridPage, 482);
             t.Click(t.Frame().m_pRecScheduleModePage->Radio(3));
             // This one click sets hour 4 for all seven days, so the expected bytes are 2388, 2412
             // and so on up to 2532.
             t.ClickAt(*t.Frame().m_pRecScheduleModePage, 30, 100);
         },
         [](RoundTrip& t)
         {
             std::vector<BYTE> v = t.m_received;
             for (int d = 0; d < 7; ++d)
                 v[2384 + 24 * size_t(d) + 4] = 3;
             return v;
         }},
        {"preset camera",
         [](RoundTrip& t)
         {
             t.OpenFromMenu(1, 452);
             t.ClickId(*t.Frame().m_pRecAlarmPage, 473);
             t.ClickId(*t.Frame().m_pRecAlarmPresetExPage, 794);
             // The stored camera number is one more than the item's index, so item 15 becomes 16.
             t.PickListItem(15);
         },
         [](RoundTrip& t)
         {
             std::vector<BYTE> v = t.m_received;
             const BYTE old = v[5132];
             v[5132] = 16;
             // A camera stands once among the four presets of a channel: if another slot already
             // holds 16, it receives the old camera of the first slot. With 1, 2, 16, 4 the result
             // is 16, 2, 1, 4.
             for (int step = 1; step < 4; ++step)
                 if (v[5132 + size_t(step)] == 16)
                 {
                     v[5132 + size_t(step)] = old;
                     break;
                 }
             return v;
         }},
        {"preset number",
         [](RoundTrip& t)
         {
             t.OpenFromMenu(1, 452);
             t.ClickId(*t.Frame().m_pRecAlarmPage, 473);
             CRecAlarmPresetExPage* p = t.Frame().m_pRecAlarmPresetExPage;
             p->m_editPreset[0].SetFocus();
             p->m_editPreset[0].SetSel(0, -1);
             Type(p->GetTopLevelParent()->m_hWnd, "42");
             // Moving the focus to the next field is what commits the typed number; Pump then lets
             // the pending messages run before OK.
             p->m_editPreset[1].SetFocus();
             Pump();
         },
         [](RoundTrip& t)
         {
             std::vector<BYTE> v = t.m_received;
             PutBigEndian16(v, 5260, 42);
             return v;
         }},
        {"copy camera of motion",
         [](RoundTrip& t)
         {
             t.OpenFromMenu(1, 453);
             t.ClickId(*t.Frame().m_pRecMotionPage, 483);
             t.ClickAt(t.Frame().m_pRecCopyCamPage->RowCheck(1), 7, 7);
             t.ClickId(*t.Frame().m_pRecCopyCamPage, 482);
         },
         [](RoundTrip& t)
         {
             std::vector<BYTE> v = t.m_received;
             // Channel 1 is the source and the ticked row 1 is channel 2, so one byte is copied in
             // each of these four motion tables. The motion area cells from 768 on stay as they
             // were.
             for (size_t base : {4076, 720, 736, 752})
                 v[base + 1] = v[base];
             return v;
         }},
    };
    for (auto [major, minor] : zrsim::SetupFixtureVersions())
    {
        for (const Edit& e : edits)
        {
            SCOPED_TRACE(std::string(e.name) + " in " + std::to_string(major) + "." + std::to_string(minor));
            // A fresh frame and record for every edit, so that edits do not add up and a failure
            // points to a single one.
            OpenFixture(major, minor);
            e.act(*this);
            PressOK();
            const std::vector<BYTE> expected = e.expected(*this);
            // An edit that picks the value already stored would pass the comparison below without
            // testing anything.
            EXPECT_NE(expected, m_received) << "the edit must change something";
            EXPECT_EQ(Sent(), expected) << "sent vs expected: " << stest::DescribeDiff(expected, Sent());
            m_owner.m_sent.clear();
            m_frame.reset();
        }
    }
}
