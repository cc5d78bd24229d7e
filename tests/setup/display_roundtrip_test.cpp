// What reaches the recorder after OK from the Display pages, for every format version of the generated
// records: visiting every Display page and tab (both name encodings, camera types, damaged values) without
// an edit sends the record back unchanged, and each edit of a table of edits changes exactly its own
// field's bytes (names in both encodings byte for byte).
#include "SetupHarness.h"

#include "DisplayPages.h"

#include <QString>

using stest::FrameFixture;

namespace
{
// Drives the dialog frame like an operator and compares the one record handed to the owner on OK
// with bytes worked out from m_received, the record as it came in. A round connects, opens a
// fixture of one format version, visits or edits pages, presses OK and reads Sent(). It ends by
// clearing m_owner.m_sent and resetting m_frame, because Sent() expects exactly one record and the
// next round needs a fresh frame. Expected bytes are built by offset from the received record, so
// a stray write elsewhere shows up as a difference.
class DisplayRoundTrip : public FrameFixture
{
public:
    // Both flags are written even when false, so a round does not depend on what the connection
    // starts with. The types run 0, 1, 2, 3, 4, 0 and so on, which gives channels 5, 10 and 15 the
    // type 4.
    CDvrConnection& ConnectAs(bool bUnicode, bool bCamTypes)
    {
        CDvrConnection& conn = Connect(16);
        conn.m_bUnicodeNames = bUnicode ? 1 : 0;
        conn.m_bCamTypeOn = bCamTypes ? 1 : 0;
        for (int ch = 0; ch < 16; ++ch)
            conn.m_byCamType[ch] = BYTE(ch % 5); // 4: a type the frame does not know
        return conn;
    }

    // Every Display page and tab; popups opened and closed without a choice; no edit anywhere.
    void VisitEveryDisplayPage()
    {
        OpenFromMenu(0, 450);
        // Tab 470 comes last, so the three button clicks that follow act on that tab.
        for (int tab : {471, 472, 473, 470})
            ClickId(*Frame().m_pDispColorPage, tab);
        ClickId(*Frame().m_pDispColorPage, 480);
        ClickId(*Frame().m_pDispColorPage, 481);
        ClickId(*Frame().m_pDispColorPage, 482); // Reset with nothing checked
        OpenFromMenu(0, 451);
        ClickId(*Frame().m_pDispCovertPage, 480);
        OpenFromMenu(0, 452);
        for (CTextEdit& edit : Frame().m_pDispCamNamePage->m_editName)
            edit.SetFocus(); // focus moves through every name
        Pump();
        OpenFromMenu(0, 454);
        for (int id : {791, 803, 813})
        {
            ClickId(*Frame().m_pDispSpotPage, id);
            ClickAt(*Frame().m_pDispSpotPage, 390, 380); // the background: closed without a choice
        }
        OpenFromMenu(0, 455);
        ClickId(*Frame().m_pDispCamStatusPage, 806);
        ClickAt(*Frame().m_pDispCamStatusPage, 380, 380);
        // A failed ASSERT in a helper leaves the helper alone; the calling test still presses OK
        // and compares.
        ASSERT_EQ(Frame().m_pListPopup, nullptr);
    }

    // Copies the received record and overlays single bytes given as offset and value. Values are
    // cut to a byte, and an offset has to lie inside the record, as the index is not checked.
    std::vector<BYTE> With(std::initializer_list<std::pair<size_t, int>> changes)
    {
        std::vector<BYTE> v = m_received;
        for (auto [off, value] : changes)
            v[off] = BYTE(value);
        return v;
    }
    // Reports a failure unless exactly one record was sent, then returns the first. With nothing
    // sent it returns a static empty vector, so the caller's comparison fails with a message
    // instead of reading past the end. The reference points into m_owner.m_sent and ends with its
    // clear().
    const std::vector<BYTE>& Sent()
    {
        EXPECT_EQ(m_owner.m_sent.size(), 1u);
        static const std::vector<BYTE> none;
        return m_owner.m_sent.empty() ? none : m_owner.m_sent[0];
    }
    // Puts the caret behind the existing text and sends one WM_CHAR per Unicode code point, not
    // per UTF-8 byte, so the two bytes C3 A9 arrive as the single character E9.
    void TypeAtEnd(CEdit& edit, const char* pszUtf8)
    {
        edit.SetFocus();
        const int nEnd = edit.GetWindowTextLength();
        edit.SetSel(nEnd, nEnd);
        for (uint cp : QString::fromUtf8(pszUtf8).toUcs4())
            edit.SendMessage(WM_CHAR, WPARAM(cp), 1);
        Pump();
    }
    // A value different from what the record held.
    int Other(size_t off, int a, int b) const { return m_received[off] == a ? b : a; }
};
} // namespace

TEST_F(DisplayRoundTrip, VisitingEveryDisplayPageChangesNothingInAnyVersion)
{
    for (bool bUnicode : {false, true})
    {
        for (bool bQuirks : {false, true})
        {
            // One connection serves all versions of this combination; what is renewed per version
            // is the frame and the list of sent records.
            ConnectAs(bUnicode, bQuirks);
            for (auto [major, minor] : zrsim::SetupFixtureVersions())
            {
                SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor) + (bUnicode ? " UTF-16" : " text") +
                             (bQuirks ? " with quirks and camera types" : ""));
                OpenFixture(major, minor, bQuirks);
                VisitEveryDisplayPage();
                PressOK();
                EXPECT_EQ(Sent(), m_received) << stest::DescribeDiff(m_received, Sent());
                m_owner.m_sent.clear();
                m_frame.reset();
            }
        }
    }
}

TEST_F(DisplayRoundTrip, EachEditChangesExactlyItsField)
{
    // One row of the table. The expected bytes come from a function rather than a constant because
    // the fixture differs per version: it runs after the edit and reads m_received of the version
    // under test.
    struct Edit
    {
        const char* name;
        bool unicode;
        std::function<void(DisplayRoundTrip&)> act;
        std::function<std::vector<BYTE>(DisplayRoundTrip&)> expected;
    };
    const std::vector<Edit> edits = {
        {"hue of channel 1", false,
         [](DisplayRoundTrip& t)
         {
             t.OpenFromMenu(0, 450);
             // Drags to 77, or to 78 if the record already holds 77, so the drag is a real change
             // in whatever fixture is open.
             Drag(*t.Frame().m_pDispColorPage, 0, t.Other(8, 77, 78));
         },
         [](DisplayRoundTrip& t) { return t.With({{8, t.Other(8, 77, 78)}}); }},
        {"brightness reset of channels 3 and 16", false,
         [](DisplayRoundTrip& t)
         {
             CDispColorPage* p = t.Frame().m_pDispColorPage; // the page the frame opens with
             t.ClickId(*p, 473);
             // Rows count from 0, so rows 2 and 15 are channels 3 and 16. The reset has to reach
             // these two checked rows and no other: bytes 58 and 71 become 50.
             t.ClickAt(p->RowCheck(2), 7, 7);
             t.ClickAt(p->RowCheck(15), 7, 7);
             t.ClickId(*p, 482);
         },
         [](DisplayRoundTrip& t) { return t.With({{56 + 2, 50}, {56 + 15, 50}}); }},
        {"covert of channel 4", false,
         [](DisplayRoundTrip& t)
         {
             t.OpenFromMenu(0, 451);
             CDispCovertPage* p = t.Frame().m_pDispCovertPage;
             // Presses the button opposite to the stored state. Any stored value but 1 counts as
             // off here, so it is expected to become 1.
             t.Click(t.m_received[72 + 3] == 1 ? p->RowOff(3) : p->RowOn(3));
         },
         [](DisplayRoundTrip& t) { return t.With({{72 + 3, t.m_received[72 + 3] == 1 ? 0 : 1}}); }},
        {"camera 6 off", false,
         [](DisplayRoundTrip& t)
         {
             t.OpenFromMenu(0, 455);
             t.ClickId(*t.Frame().m_pDispCamStatusPage, 806 + 5);
             t.PickListItem(0);
         },
         [](DisplayRoundTrip& t)
         {
             std::vector<BYTE> v = t.m_received;
             // Switching a camera off clears its byte in many per-channel arrays, not just in one
             // status field. Camera 6 has index 5, so the first array changes at 688 + 5 = 693.
             for (size_t base : {688, 704, 720, 736, 2352, 2368, 2552, 2568, 2616, 2632, 10172})
                 v[base + 5] = 0;
             // Four further blocks of 48 bytes hold two such arrays each, at +16 and +32. For the
             // first block that is 10309 and 10325; the first 16 bytes of a block stay as
             // received.
             for (size_t p = 0; p < 4; ++p)
                 v[10288 + 48 * p + 16 + 5] = v[10288 + 48 * p + 32 + 5] = 0;
             return v;
         }},
        {"spot row 13", false,
         [](DisplayRoundTrip& t)
         {
             t.OpenFromMenu(0, 454);
             t.ClickId(*t.Frame().m_pDispSpotPage, 811);
             // The item after the stored one, wrapping at seven: 6 leads to 0, and a stray 9 leads
             // to 3. The result differs from any stored byte, and the item's index is what gets
             // stored.
             t.PickListItem((t.m_received[639] + 1) % 7);
         },
         [](DisplayRoundTrip& t) { return t.With({{639, (t.m_received[639] + 1) % 7}}); }},
        {"spot row 6 (camera name)", false,
         [](DisplayRoundTrip& t)
         {
             t.OpenFromMenu(0, 454);
             CDispSpotPage* p = t.Frame().m_pDispSpotPage;
             t.Click(t.m_received[638] == 1 ? p->RowOff(3) : p->RowOn(3));
         },
         [](DisplayRoundTrip& t) { return t.With({{638, t.m_received[638] == 1 ? 0 : 1}}); }},
        {"text name of channel 1", false,
         [](DisplayRoundTrip& t)
         {
             t.OpenFromMenu(0, 452);
             // The stored name is six bytes long, so the typed letter lands at +6 as a capital and
             // the terminator moves to +7.
             t.TypeAtEnd(t.Frame().m_pDispCamNamePage->m_editName[0], "z");
         },
         [](DisplayRoundTrip& t) { return t.With({{88 + 6, 'Z'}, {88 + 7, 0}}); }},
        {"text name of channel 3 beyond ASCII", false,
         [](DisplayRoundTrip& t)
         {
             t.OpenFromMenu(0, 452);
             // The accented letter is refused when typed, although the stored name contains one,
             // and the hyphen behind it is accepted. Text names are 32 bytes apart, and this one
             // takes ten bytes because its own accented letter needs two.
             t.TypeAtEnd(t.Frame().m_pDispCamNamePage->m_editName[2], "\xC3\xA9-");
         },
         [](DisplayRoundTrip& t) { return t.With({{88 + 64 + 10, '-'}, {88 + 64 + 11, 0}}); }}, // "Caméra 03-"
        {"UTF-16 name of channel 3", true,
         [](DisplayRoundTrip& t)
         {
             t.OpenFromMenu(0, 452);
             t.TypeAtEnd(t.Frame().m_pDispCamNamePage->m_editName[2], "\xED\x95\x9C"); // 한
         },
         [](DisplayRoundTrip& t)
         {
             // 카메라 3 then 한: CE74 BA54 B77C 0020 0033 D55C.
             return t.With({{11372 + 256 + 10, 0xD5}, {11372 + 256 + 11, 0x5C}});
         }},
        {"UTF-16 name of channel 1 in place of all", true,
         [](DisplayRoundTrip& t)
         {
             t.OpenFromMenu(0, 452);
             CTextEdit& edit = t.Frame().m_pDispCamNamePage->m_editName[0];
             edit.SetFocus();
             edit.SetSel(0, -1);
             // With the whole text selected, one backspace empties the edit before the new name is
             // typed.
             edit.SendMessage(WM_CHAR, 0x08, 1);
             t.TypeAtEnd(edit, "cam 1");
         },
         [](DisplayRoundTrip& t)
         {
             std::vector<BYTE> v = t.m_received;
             // The 128-byte field is expected to be zero behind the new text, so nothing of the
             // longer old name may remain. The text itself is in capitals, high byte first.
             std::fill(v.begin() + 11372, v.begin() + 11372 + 128, 0);
             const BYTE cam1[] = {0x00, 0x43, 0x00, 0x41, 0x00, 0x4D, 0x00, 0x20, 0x00, 0x31};
             std::copy(std::begin(cam1), std::end(cam1), v.begin() + 11372);
             return v;
         }},
    };
    for (auto [major, minor] : zrsim::SetupFixtureVersions())
    {
        for (const Edit& e : edits)
        {
            SCOPED_TRACE(std::string(e.name) + " in " + std::to_string(major) + "." + std::to_string(minor));
            ConnectAs(e.unicode, false);
            OpenFixture(major, minor);
            e.act(*this);
            PressOK();
            const std::vector<BYTE> expected = e.expected(*this);
            // Guards the table itself: if a fixture already held the edited value, the comparison
            // below would pass without proving anything.
            EXPECT_NE(expected, m_received) << "the edit must change something";
            EXPECT_EQ(Sent(), expected) << "sent vs expected: " << stest::DescribeDiff(expected, Sent());
            m_owner.m_sent.clear();
            m_frame.reset();
        }
    }
}
