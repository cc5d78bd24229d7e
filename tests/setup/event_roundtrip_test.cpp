// What reaches the recorder after OK when the Event pages were used, for every format version of the
// generated records: visiting every Event page and sub-page without an edit (also over damaged values and
// with one relay output) sends the record back unchanged, and each edit of a table changes exactly its
// own field's bytes.
#include "SetupHarness.h"

using stest::FrameFixture;

namespace
{
class EventRoundTrip : public FrameFixture
{
public:
    // Every Event page, every sub-page and back, and the mail times of every mode: no edit anywhere.
    void VisitEveryEventPage()
    {
        OpenFromMenu(3, 450);
        CEventMailPage* pMail = Frame().m_pEventMailPage;
        // ASSERT_NE returns from the function it stands in, so this helper has to return void.
        ASSERT_NE(pMail, nullptr);
        // The button that leads to the mail times can be hidden, so it is clicked only when shown.
        if (Shown(pMail->Bottom(480)))
        {
            ClickId(*pMail, 480);
            ClickId(*Frame().m_pEventMailTimePage, 482);
            // The modes go straight to the frame, so these pages open whatever mode the record
            // holds. The mode byte must still come back as received.
            for (int nMode : {0, 1, 2, 5})
                Frame().OpenEventMailTimePage(nMode);
            Frame().OpenEventMailPage();
        }
        OpenFromMenu(3, 451);
        ClickId(*Frame().m_pEventMailNotifyPage, 482);
        ClickId(*Frame().m_pEventMailAttachPage, 480);
        ClickId(*Frame().m_pEventMailAttachPage, 481);
        ClickId(*Frame().m_pEventMailAttachPage, 482);
        OpenFromMenu(3, 452);
        OpenFromMenu(3, 453);
        // The ids run over the odd numbers from 791 (k = 0) to 801 (k = 5). Each click must
        // replace the action page, and 482 on the sub-page must bring it back for the next round.
        for (int k = 0; k < 6; ++k)
        {
            ClickId(*Frame().m_pEventActionPage, 791 + 2 * k);
            CSetupPage* pSub = Frame().CurrentPage();
            ASSERT_NE(pSub, Frame().m_pEventActionPage);
            ClickId(*pSub, 482);
        }
        for (int id : {803, 807})
        {
            ClickId(*Frame().m_pEventActionPage, id);
            ClickId(*Frame().m_pEventActionEtcPage, 482);
        }
        ASSERT_NE(Frame().m_pEventActionPage, nullptr);
    }

    // Copies the received record and overwrites single bytes, so With({{4024, 2}}) differs from it
    // at offset 4024 at most. Offsets are not range-checked, and a value is cut to its low byte.
    std::vector<BYTE> With(std::initializer_list<std::pair<size_t, int>> changes)
    {
        std::vector<BYTE> v = m_received;
        for (auto [off, value] : changes)
            v[off] = BYTE(value);
        return v;
    }

    // Expects exactly one sent record. If there is none, an empty vector is returned, so the
    // caller's comparison fails instead of indexing nothing. The reference ends with
    // m_owner.m_sent.clear().
    const std::vector<BYTE>& Sent()
    {
        EXPECT_EQ(m_owner.m_sent.size(), 1u);
        static const std::vector<BYTE> none;
        return m_owner.m_sent.empty() ? none : m_owner.m_sent[0];
    }
    // Compares major first, then minor, from the first two bytes: for AtLeast(2, 5), a 3.0 record
    // passes and a 2.4 record does not.
    bool AtLeast(uint8_t m, uint8_t n) const
    {
        return m_received[0] > m || (m_received[0] == m && m_received[1] >= n);
    }
    // Looks up the current page on every call, because a click may have replaced it. Don't keep
    // the reference across clicks; a page must be open.
    CSetupPage& Page() { return *Frame().CurrentPage(); }
};
} // namespace

TEST_F(EventRoundTrip, VisitingEveryEventPageChangesNothingInAnyVersion)
{
    for (DWORD nRelayType : {0u, 2u})
    {
        // Set before the frames below open; this one connection serves every version of the round.
        Connect(16).m_nRelayType = nRelayType;
        for (auto [major, minor] : zrsim::SetupFixtureVersions())
        {
            for (bool quirks : {false, true})
            {
                SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor) + (quirks ? " with quirks" : "") +
                             " relay type " + std::to_string(nRelayType));
                OpenFixture(major, minor, quirks);
                VisitEveryEventPage();
                PressOK();
                EXPECT_EQ(Sent(), m_received) << stest::DescribeDiff(m_received, Sent());
                // Sent() expects a single record, so the list has to be empty before the next
                // round.
                m_owner.m_sent.clear();
                m_frame.reset();
            }
        }
    }
}

TEST_F(EventRoundTrip, EachEditChangesExactlyItsField)
{
    // One row of the table. act drives the pages, and expected is worked out from m_received,
    // which still holds the bytes from before the edit. applies skips versions without the field.
    struct Edit
    {
        const char* name;
        bool (*applies)(EventRoundTrip&);
        std::function<void(EventRoundTrip&)> act;
        std::function<std::vector<BYTE>(EventRoundTrip&)> expected;
        DWORD nRelayType = 0;
    };
    auto always = [](EventRoundTrip&) { return true; };
    // Most rows look at the received byte first and choose a different value, so the edit is a
    // real change in every fixture.
    const std::vector<Edit> edits = {
        {"event relay output", always,
         [](EventRoundTrip& t)
         {
             t.OpenFromMenu(3, 453);
             t.ClickId(t.Page(), 805);
             t.PickListItem(t.m_received[5420] == 1 ? 2 : 1);
         },
         [](EventRoundTrip& t) { return t.With({{5420, t.m_received[5420] == 1 ? 2 : 1}}); }},
        {"relay duration 2", always,
         [](EventRoundTrip& t)
         {
             t.OpenFromMenu(3, 453);
             t.ClickId(t.Page(), 803);
             t.ClickId(t.Page(), 794);
             // Here the list position is not the stored value: item 0 stores 5 and item 9 stores
             // 240. A received 240 becomes 5, anything else becomes 240.
             t.PickListItem(t.m_received[10680] == 240 ? 0 : 9);
         },
         [](EventRoundTrip& t) { return t.With({{10680, t.m_received[10680] == 240 ? 5 : 240}}); }},
        {"relay mode 4", always,
         [](EventRoundTrip& t)
         {
             t.OpenFromMenu(3, 453);
             t.ClickId(t.Page(), 807);
             t.ClickId(t.Page(), 798);
             t.PickListItem(t.m_received[10686] == 2 ? 1 : 2);
         },
         [](EventRoundTrip& t) { return t.With({{10686, t.m_received[10686] == 2 ? 1 : 2}}); }},
        {"alarm action, relay 3 of channel 1", always,
         [](EventRoundTrip& t)
         {
             t.OpenFromMenu(3, 453);
             t.ClickId(t.Page(), 793);
             // The first index is the relay, the second the channel. Relay 3 is bit 2 (0x04) of
             // the channel's byte, so 0x01 would become 0x05 and the other relays' bits must stay.
             t.ClickAt(t.Frame().m_pEventActionMatrixPage->m_toggle[2][0], 7, 7);
         },
         [](EventRoundTrip& t) { return t.With({{10628, t.m_received[10628] ^ 0x04}}); }},
        {"smart action, relay 1", always,
         [](EventRoundTrip& t)
         {
             t.OpenFromMenu(3, 453);
             t.ClickId(t.Page(), 801);
             t.ClickAt(t.Frame().m_pEventActionMatrixPage->m_toggle[0][0], 7, 7);
         },
         [](EventRoundTrip& t) { return t.With({{10677, t.m_received[10677] ^ 0x01}}); }},
        {"motion action of channel 2 with one relay", always,
         [](EventRoundTrip& t)
         {
             t.OpenFromMenu(3, 453);
             t.ClickId(t.Page(), 795);
             // Page() is now the sub-page, so this 807 is not the action page's button of that
             // number. Channel 2 has the second byte, 10644 + 1, and the click flips its bit 0.
             // The trailing 2 in the row is the relay type.
             t.ClickId(t.Page(), 807);
         },
         [](EventRoundTrip& t) { return t.With({{10644 + 1, t.m_received[10644 + 1] ^ 0x01}}); }, 2},
        {"notify video loss",
         always,
         [](EventRoundTrip& t)
         {
             t.OpenFromMenu(3, 452);
             // Only 1 counts as on: a received 1 is switched off to 0, and any other value is
             // switched on to 1.
             t.Click(t.m_received[4032] == 1 ? t.Page().RowOff(0) : t.Page().RowOn(0));
         },
         [](EventRoundTrip& t) { return t.With({{4032, t.m_received[4032] == 1 ? 0 : 1}}); }},
        {"notify audio (3.11)", [](EventRoundTrip& t) { return t.AtLeast(3, 11); },
         [](EventRoundTrip& t)
         {
             t.OpenFromMenu(3, 452);
             t.Click(t.m_received[10105] == 1 ? t.Page().RowOff(5) : t.Page().RowOn(5));
         },
         [](EventRoundTrip& t) { return t.With({{10105, t.m_received[10105] == 1 ? 0 : 1}}); }},
        {"notify time (2.5)", [](EventRoundTrip& t) { return t.AtLeast(2, 5); },
         [](EventRoundTrip& t)
         {
             t.OpenFromMenu(3, 452);
             t.ClickId(t.Page(), 795);
             // Item 9 stands for 240 again, but this field has four bytes with the high byte
             // first: 0, 0, 0, 240.
             t.PickListItem(9);
         },
         [](EventRoundTrip& t) { return t.With({{4460, 0}, {4461, 0}, {4462, 0}, {4463, 240}}); }},
        {"mail server text", always,
         [](EventRoundTrip& t)
         {
             t.OpenFromMenu(3, 450);
             CIdEdit& edit = t.Frame().m_pEventMailPage->m_editMail[3];
             edit.SetFocus();
             // Selects the whole text, so that typing replaces it instead of adding to it.
             edit.SetSel(0, -1);
             Type(t.Frame().m_hWnd, "mx.lan");
         },
         [](EventRoundTrip& t)
         {
             std::vector<BYTE> v = t.m_received;
             // The text is typed in small letters and expected in capitals. Seven bytes are six
             // letters and the closing zero; whatever lies behind them must stay as received.
             std::memcpy(&v[3896], "MX.LAN", 7);
             return v;
         }},
        {"mail mode", always,
         [](EventRoundTrip& t)
         {
             t.OpenFromMenu(3, 450);
             t.ClickId(t.Page(), 795);
             t.PickListItem(t.m_received[4024] == 0 ? 2 : 0);
         },
         [](EventRoundTrip& t) { return t.With({{4024, t.m_received[4024] == 0 ? 2 : 0}}); }},
        {"mail day (3.19)", [](EventRoundTrip& t) { return t.AtLeast(3, 19); },
         [](EventRoundTrip& t)
         {
             t.OpenFromMenu(3, 450);
             t.ClickId(t.Page(), 795);
             // Mode 2 is picked before going on to the time page, so two fields are expected to
             // change. The second 795 is on that page and opens the day list.
             t.PickListItem(2);
             t.ClickId(t.Page(), 480);
             t.ClickId(t.Page(), 795);
             t.PickListItem(t.m_received[10201] == 6 ? 0 : 6);
         },
         [](EventRoundTrip& t) { return t.With({{4024, 2}, {10201, t.m_received[10201] == 6 ? 0 : 6}}); }},
        {"mail on smart (2.7)", [](EventRoundTrip& t) { return t.AtLeast(2, 7); },
         [](EventRoundTrip& t)
         {
             t.OpenFromMenu(3, 451);
             t.Click(t.m_received[4519] == 1 ? t.Page().RowOff(4) : t.Page().RowOn(4));
         },
         [](EventRoundTrip& t) { return t.With({{4519, t.m_received[4519] == 1 ? 0 : 1}}); }},
        {"picture of channel 4", always,
         [](EventRoundTrip& t)
         {
             t.OpenFromMenu(3, 451);
             t.ClickId(t.Page(), 482);
             // Rows count from 0, so row 3 is channel 4.
             t.Click(t.m_received[10211] == 1 ? t.Page().RowOff(3) : t.Page().RowOn(3));
         },
         [](EventRoundTrip& t) { return t.With({{10211, t.m_received[10211] == 1 ? 0 : 1}}); }},
    };
    for (auto [major, minor] : zrsim::SetupFixtureVersions())
    {
        for (const Edit& e : edits)
        {
            SCOPED_TRACE(std::string(e.name) + " in " + std::to_string(major) + "." + std::to_string(minor));
            // Each edit gets its own connection setting and a freshly opened record, so no edit
            // builds on another.
            Connect(16).m_nRelayType = e.nRelayType;
            OpenFixture(major, minor);
            // Asked only after opening, because AtLeast reads the version from m_received. A
            // skipped row closes the frame without OK, so there is no sent record to clear.
            if (!e.applies(*this))
            {
                m_frame.reset();
                continue;
            }
            e.act(*this);
            PressOK();
            const std::vector<BYTE> expected = e.expected(*this);
            // Without this check, a row whose expected bytes equal the received ones would pass
            // even if the edit did nothing.
            EXPECT_NE(expected, m_received) << "the edit must change something";
            EXPECT_EQ(Sent(), expected) << "sent vs expected: " << stest::DescribeDiff(expected, Sent());
            m_owner.m_sent.clear();
            m_frame.reset();
        }
    }
}
