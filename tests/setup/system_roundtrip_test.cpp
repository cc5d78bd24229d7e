// What reaches the recorder after OK from the basic, account, live-channel, resolution-mode and DST pages,
// for every format version of the generated records: visiting them without an edit sends the record back
// unchanged except for what opening a page corrects on purpose (stated below), and each edit of a table of
// edits changes exactly its own field's bytes.
#include "SetupHarness.h"

#include "SystemPages.h"

#include "sim_system.h"

#include <ctime>
#include <unistd.h>

using stest::FrameFixture;
namespace fmt = zrsim::setupfmt;

namespace
{
// The expected DST bytes have to be worked out for the same year as the page uses. tm_year counts
// from 1900, so 100 stands for 2000.
int ThisYear()
{
    time_t now = time(nullptr);
    struct tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// The expected records are built from m_received, the record as it came in, with either the
// corrections of OpenedRecord or single byte changes by With, and are compared with the one copy
// that OK sends.
class SystemRoundTrip : public FrameFixture
{
public:
    void SetUp() override
    {
        FrameFixture::SetUp();
        // The process ID in the file name keeps test processes that run side by side from sharing
        // one registry file.
        zr::SetRegistryFile(::testing::TempDir() + "sysrt_registry_" + std::to_string(getpid()) + ".dat");
    }

    // Prepares one of two kinds of recorder: with quirks it has camera types and an extended list
    // of long language names, without them a numbered language list with gaps. nLogin is the index
    // of the account that is logged in.
    CDvrConnection& ConnectAs(bool bQuirks, int nLogin = 0)
    {
        CDvrConnection& conn = Connect(16);
        conn.m_bCamTypeOn = bQuirks ? 1 : 0;
        conn.m_hello.product_minor_ver = 1;
        conn.m_nAccountIdx = nLogin;
        if (bQuirks)
        {
            // The buffer has the exact size of the structure and starts as zeros, so everything
            // except the language names is zero after the copy.
            std::vector<uint8_t> ex(sizeof(SysEtcInfoEx), 0);
            zrsim::PutLanguageNames(ex, zrsim::LongLanguageNames(40));
            std::memcpy(&conn.m_sysEtcInfoEx, ex.data(), ex.size());
            conn.m_bSysEtcInfoEx = 1;
        }
        else
        {
            const std::vector<uint8_t> info = zrsim::BuildSysEtcInfo(zrsim::LanguageNumbersWithGaps());
            std::memcpy(&conn.m_sysEtcInfo, info.data(), info.size());
        }
        return conn;
    }

    // The point lies on the page's background; a click there closes an open list without choosing
    // anything.
    void CloseAnyPopup(CWnd& page) { ClickAt(page, 398, 390); }

    // Every page of this group, every tab and popup opened and closed without a choice.
    void VisitSystemPages()
    {
        OpenFromMenu(2, 450);
        for (int id : {795, 796, 797, 798, 801})
        {
            ClickId(*Frame().m_pSysBasicPage, id);
            CloseAnyPopup(*Frame().m_pSysBasicPage);
        }
        ClickId(*Frame().m_pSysBasicPage, 799); // the list, or with camera types the resolution-mode page
        // Which page the frame now holds tells whether field 799 opened a list or led to the
        // resolution-mode page, so the visit takes the matching way out.
        if (Frame().m_pSysBasicExPage != nullptr)
        {
            ClickId(*Frame().m_pSysBasicExPage, 823);
            Frame().ClosePopups();
            ClickId(*Frame().m_pSysBasicExPage, 480);
        }
        else
            CloseAnyPopup(*Frame().m_pSysBasicPage);
        OpenFromMenu(2, 451);
        CSysAccountPage* p = Frame().m_pSysAccountPage;
        // Ends on tab 470, so the fields 797 and 799 below are clicked on that tab.
        for (int tab : {471, 472, 470})
            ClickId(*p, tab);
        for (int id : {797, 799})
        {
            ClickId(*p, id);
            CloseAnyPopup(*p);
        }
        // The button to the live-channel page is not shown in every case, so that page is visited
        // only when the button is there.
        if (Shown(p->Bottom(480)))
        {
            ClickId(*p, 480);
            ASSERT_NE(Frame().m_pSysAccountLiveChPage, nullptr);
            ClickId(*Frame().m_pSysAccountLiveChPage, 480);
            ClickId(*Frame().m_pSysAccountLiveChPage, 482);
        }
        OpenFromMenu(2, 456);
        ClickId(*Frame().m_pSysDstPage, 795);
        CloseAnyPopup(*Frame().m_pSysDstPage);
        // An open popup would mean that a closing click missed. As with the ASSERT above, a
        // failure leaves this helper only; the calling test goes on to press OK.
        ASSERT_EQ(Frame().m_pListPopup, nullptr);
    }

    // What opening the pages corrects on purpose: the DST page derives the hidden half of an own rule for the
    // current year; the basic page resets a language position that names nothing in the extended list and,
    // with camera types, a resolution mode above 2.
    std::vector<BYTE> OpenedRecord(bool bQuirks) const
    {
        // Works on a copy, because m_received stays the reference for later expectations. The DST
        // half is derived only when the mode is 1, the own rule.
        std::vector<BYTE> v = m_received;
        if (v[fmt::kDstMode] == 1)
            DeriveDst(v);
        if (bQuirks)
        {
            const std::vector<std::string> names = zrsim::LongLanguageNames(40);
            // The position must lie inside the list and have a name there; the size test comes
            // first so that names[pos] is not read past the end.
            const size_t pos = v[fmt::kLanguage];
            if (pos >= names.size() || names[pos].empty())
                v[fmt::kLanguage] = 0;
            if (v[fmt::kResMode] > 2)
                v[fmt::kResMode] = 0;
        }
        return v;
    }
    // Fills in the half of the rule that the page does not show. Each end of the rule starts with
    // month, week, weekday and day, all counted from 0.
    static void DeriveDst(std::vector<BYTE>& v)
    {
        const int year = ThisYear();
        const bool bByDate = v[fmt::kDstRule] == 1;
        // Any rule byte other than 1 counts as the week rule and is expected back as 0.
        v[fmt::kDstRule] = bByDate ? 1 : 0;
        for (size_t base : {fmt::kDstStart, fmt::kDstEnd})
        {
            BYTE* r = &v[base];
            // Values out of range are left as they are, since no date can be derived from them.
            // With the week rule the computed day counts from 1 and is stored one lower: the 15th
            // becomes 14. In the date rule the stored day is passed on as it is.
            if (bByDate && r[0] <= 11 && r[3] <= 30)
            {
                int week = 0, weekday = 0;
                CSysDstPage::WeekRuleFromDay(year, r[0], r[3], &week, &weekday);
                r[1] = BYTE(week);
                r[2] = BYTE(weekday);
            }
            else if (!bByDate && r[0] <= 11 && r[1] <= 4 && r[2] <= 6)
                r[3] = BYTE(CSysDstPage::DayFromWeekRule(year, r[0], r[1], r[2]) - 1);
        }
    }

    // The record is taken by value, so the caller's copy stays unchanged. Each pair sets one byte,
    // which is why wider fields are listed byte by byte.
    std::vector<BYTE> With(std::vector<BYTE> v, std::initializer_list<std::pair<size_t, int>> changes) const
    {
        for (auto [off, value] : changes)
            v[off] = BYTE(value);
        return v;
    }
    // Name and password slots are 32 bytes long. The whole slot is cleared first so that nothing
    // of a longer old text remains behind the new one; psz must not be longer than the slot.
    static void PutSlot(std::vector<BYTE>& v, size_t off, const char* psz)
    {
        std::fill(v.begin() + long(off), v.begin() + long(off + 32), 0);
        std::memcpy(&v[off], psz, std::strlen(psz));
    }
    // Exactly one record may have been sent, so each round has to clear m_sent when it is done.
    // The static empty vector gives the returned reference something to refer to when nothing was
    // sent; the comparison then fails without reading past the end.
    const std::vector<BYTE>& Sent()
    {
        EXPECT_EQ(m_owner.m_sent.size(), 1u);
        static const std::vector<BYTE> none;
        return m_owner.m_sent.empty() ? none : m_owner.m_sent[0];
    }
    void TypeInto(CEdit& edit, const char* psz)
    {
        edit.SetFocus();
        // Characters go through unsigned char so that one above 127 is not sign-extended into a
        // huge WPARAM.
        for (const char* p = psz; *p != '\0'; ++p)
            edit.SendMessage(WM_CHAR, WPARAM(static_cast<unsigned char>(*p)), 1);
        Pump();
    }
    // Item i of the open list popup, on whichever page of the popup it is.
    void PickItem(int nItem)
    {
        ASSERT_NE(Frame().m_pListPopup, nullptr) << "no list popup";
        CRemoteListPopupDlg& popup = *Frame().m_pListPopup;
        // Turns through the pages until a label stands for the wanted item. ItemOfLabel does the
        // mapping, so a label that turns the page is not mistaken for an item.
        for (int page = 0; page < 4; ++page)
        {
            popup.ShowListPage(page);
            for (int label = 0; label < SETUP_LIST_LABELS; ++label)
            {
                if (popup.ItemOfLabel(label) == nItem)
                {
                    // The pick closes the list, so the function returns at once and does not touch
                    // the popup reference again.
                    ClickId(popup, 790 + label);
                    return;
                }
            }
        }
        FAIL() << "item " << nItem << " not in the popup";
    }
    // Carries a finding from an edit's action to its expectation, which runs after OK, when the
    // edit box can no longer be asked.
    bool m_bEditHeldName = false;
    // The account page on account u (logged in as 0).
    CSysAccountPage& AccountPageOn(int u)
    {
        // Field 797 opens the list of accounts, in which item u is account u.
        OpenFromMenu(2, 451);
        CSysAccountPage& p = *Frame().m_pSysAccountPage;
        ClickId(p, 797);
        PickItem(u);
        return p;
    }
};
} // namespace

TEST_F(SystemRoundTrip, VisitingTheSystemPagesChangesOnlyWhatOpeningCorrectsInAnyVersion)
{
    for (bool bQuirks : {false, true})
    {
        // One connection serves all versions of a round; what changes per version is the record
        // and the frame.
        ConnectAs(bQuirks);
        for (auto [major, minor] : zrsim::SetupFixtureVersions())
        {
            SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor) + (bQuirks ? " with quirks" : ""));
            OpenFixture(major, minor, bQuirks);
            VisitSystemPages();
            PressOK();
            // Computed from the record as received, so it holds the corrections made by opening
            // the pages and nothing else.
            const std::vector<BYTE> expected = OpenedRecord(bQuirks);
            EXPECT_EQ(Sent(), expected) << stest::DescribeDiff(expected, Sent());
            m_owner.m_sent.clear();
            m_frame.reset();
        }
    }
}

TEST_F(SystemRoundTrip, EachEditChangesExactlyItsField)
{
    using Act = std::function<void(SystemRoundTrip&)>;
    using Expect = std::function<std::vector<BYTE>(SystemRoundTrip&)>;
    // act runs with the record open and before OK, expected runs after OK. The version chooses the
    // record layout the edit is tried on.
    struct Edit
    {
        const char* name;
        uint8_t major;
        uint8_t minor;
        Act act;
        Expect expected;
    };
    auto basic = [](SystemRoundTrip& t, int field, int item)
    {
        t.OpenFromMenu(2, 450);
        t.ClickId(*t.Frame().m_pSysBasicPage, field);
        t.PickItem(item);
    };
    // The language list leaves out the unnamed position 1, so item 1 is French and is stored as 2.
    // The level takes four bytes, high byte first, so 3 is expected as 0, 0, 0, 3.
    const std::vector<Edit> edits = {
        {"language: the second of English, -, French keeps French's position", 3, 19,
         [&](SystemRoundTrip& t) { basic(t, 795, 1); },
         [](SystemRoundTrip& t) { return t.With(t.m_received, {{fmt::kLanguage, 2}}); }},
        {"date format", 3, 19, [&](SystemRoundTrip& t) { basic(t, 796, (t.m_received[fmt::kDateFormat] + 1) % 3); },
         [](SystemRoundTrip& t)
         { return t.With(t.m_received, {{fmt::kDateFormat, (t.m_received[fmt::kDateFormat] + 1) % 3}}); }},
        {"video system", 3, 19, [&](SystemRoundTrip& t) { basic(t, 797, 1); },
         [](SystemRoundTrip& t) { return t.With(t.m_received, {{2, 1}}); }},
        {"ID number", 3, 19, [&](SystemRoundTrip& t) { basic(t, 798, 9); },
         [](SystemRoundTrip& t) { return t.With(t.m_received, {{3, 9}}); }},
        {"resolution mode", 3, 19, [&](SystemRoundTrip& t) { basic(t, 799, 3); },
         [](SystemRoundTrip& t) { return t.With(t.m_received, {{fmt::kResMode, 3}}); }},
        {"level", 3, 19, [&](SystemRoundTrip& t) { basic(t, 801, 3); },
         [](SystemRoundTrip& t)
         { return t.With(t.m_received, {{fmt::kLevel, 0}, {fmt::kLevel + 1, 0}, {fmt::kLevel + 2, 0}, {fmt::kLevel + 3, 3}}); }},
        {"number 0", 3, 19,
         [](SystemRoundTrip& t)
         {
             // Switching the row on stands for the number 0, so all four bytes become zero.
             t.OpenFromMenu(2, 450);
             t.Click(t.Frame().m_pSysBasicPage->RowOn(0));
         },
         [](SystemRoundTrip& t)
         {
             return t.With(t.m_received, {{fmt::kBasicNumber, 0}, {fmt::kBasicNumber + 1, 0},
                                          {fmt::kBasicNumber + 2, 0}, {fmt::kBasicNumber + 3, 0}});
         }},
        {"number 70,000", 3, 19,
         [](SystemRoundTrip& t)
         {
             t.OpenFromMenu(2, 450);
             t.Click(t.Frame().m_pSysBasicPage->RowOff(0));
             // The result is then routed by hand, as if the popup had reported 70,000, and the
             // popup is closed separately afterwards.
             ASSERT_NE(t.Frame().m_pNumberPopup, nullptr);
             t.Frame().RouteNumberResult(t.Frame().m_pSysBasicPage, 0, 70000);
             t.Frame().ClosePopups();
         },
         [](SystemRoundTrip& t)
         {
             // 70,000 is 0x00011170, written high byte first as 00 01 11 70.
             return t.With(t.m_received, {{fmt::kBasicNumber, 0}, {fmt::kBasicNumber + 1, 0x01},
                                          {fmt::kBasicNumber + 2, 0x11}, {fmt::kBasicNumber + 3, 0x70}});
         }},
        {"on/off of account 1", 3, 19,
         [](SystemRoundTrip& t)
         {
             // Field 799 is the on/off list and item 0 stores 0. The table has eight accounts to a
             // row, and this flag is in row 8, so account 1 is at 8 * 8 + 1 = 65.
             CSysAccountPage& p = t.AccountPageOn(1);
             t.ClickId(p, 799);
             t.PickItem(0);
         },
         [](SystemRoundTrip& t) { return t.With(t.m_received, {{fmt::kUserRight + 8 * 8 + 1, 0}}); }},
        {"search right of account 10", 3, 19,
         [](SystemRoundTrip& t)
         {
             CSysAccountPage& p = t.AccountPageOn(10);
             t.ClickAt(p.RowCheck(4), 7, 7); // box 494: row 2
         },
         [](SystemRoundTrip& t)
         {
             // The extended table has 50 accounts to a row and is indexed by the account less 6:
             // row 2 starts at 100, and account 10 is at 10 - 6 = 4 within it.
             const size_t off = fmt::kUserRightEx + 50 * 2 + 4;
             // The click flips the flag: 1 becomes 0, and any other value becomes 1.
             return t.With(t.m_received, {{off, t.m_received[off] == 1 ? 0 : 1}});
         }},
        {"PTZ right of account 2", 3, 0,
         [](SystemRoundTrip& t)
         {
             CSysAccountPage& p = t.AccountPageOn(2);
             t.ClickAt(p.RowCheck(6), 7, 7); // box 496: row 4
         },
         [](SystemRoundTrip& t)
         {
             // In the 3.0 record, account 2 is in the table with eight accounts to a row: row 4
             // starts at 32, which gives offset 34.
             const size_t off = fmt::kUserRight + 8 * 4 + 2;
             return t.With(t.m_received, {{off, t.m_received[off] == 1 ? 0 : 1}});
         }},
        {"extra right of account 12", 3, 19,
         [](SystemRoundTrip& t)
         {
             CSysAccountPage& p = t.AccountPageOn(12);
             t.ClickAt(p.RowCheck(8), 7, 7);
         },
         [](SystemRoundTrip& t)
         {
             // This right has a table of its own that is indexed by the account directly, without
             // taking off 6.
             const size_t off = fmt::kUserRightExtra + 12;
             return t.With(t.m_received, {{off, t.m_received[off] == 1 ? 0 : 1}});
         }},
        {"second auto log-out of account 20", 3, 19,
         [](SystemRoundTrip& t)
         {
             // Field 811 is used on tab 471, so the tab is switched first. Account 20 is at 20 - 6
             // = 14 in the extended table.
             CSysAccountPage& p = t.AccountPageOn(20);
             t.ClickId(p, 471);
             t.ClickId(p, 811);
             t.PickItem(0);
         },
         [](SystemRoundTrip& t) { return t.With(t.m_received, {{fmt::kAutoLogout2Ex + 14, 0}}); }},
        {"name and password of account 5", 3, 19,
         [](SystemRoundTrip& t)
         {
             CSysAccountPage& p = t.AccountPageOn(5);
             t.ClickId(p, 798);
             // Item 0 is Change, which fills the edit with the stored name. That text is noted
             // first and then cleared, so that only the typed name is left.
             t.PickItem(0);
             t.m_bEditHeldName = t.TextOf(p.m_editName) == "USER5";
             p.m_editName.SetWindowText("");
             t.TypeInto(p.m_editName, "NEWUSER");
             t.TypeInto(p.m_editPassword[0], "5678");
             t.TypeInto(p.m_editPassword[1], "5678");
             // The password has been typed twice by now; 482 takes the entry over into the record.
             t.ClickId(p, 482);
         },
         [](SystemRoundTrip& t)
         {
             EXPECT_TRUE(t.m_bEditHeldName) << "Change puts the stored name into the edit";
             std::vector<BYTE> v = t.m_received;
             // Account 5 has its slot at 32 * 5 = 160 in both tables, the names and the passwords.
             PutSlot(v, fmt::kUserName + 32 * 5, "NEWUSER");
             PutSlot(v, fmt::kUserPassword + 32 * 5, "5678");
             return v;
         }},
        {"deleted name of account 2 keeps its password", 3, 0,
         [](SystemRoundTrip& t)
         {
             CSysAccountPage& p = t.AccountPageOn(2);
             t.ClickId(p, 798);
             // Item 1 deletes the name. Only bytes 64 to 95 of the names, the slot of account 2,
             // are expected to be cleared.
             t.PickItem(1);
         },
         [](SystemRoundTrip& t)
         {
             std::vector<BYTE> v = t.m_received;
             std::fill(v.begin() + long(fmt::kUserName + 64), v.begin() + long(fmt::kUserName + 96), 0);
             return v;
         }},
        {"archive password", 3, 19,
         [](SystemRoundTrip& t)
         {
             t.OpenFromMenu(2, 451);
             CSysAccountPage& p = *t.Frame().m_pSysAccountPage;
             // The archive password has its own tab, its own pair of edits (2 and 3) and its own
             // button, 483 rather than 482.
             t.ClickId(p, 472);
             t.TypeInto(p.m_editPassword[2], "24680");
             t.TypeInto(p.m_editPassword[3], "24680");
             t.ClickId(p, 483);
         },
         [](SystemRoundTrip& t)
         {
             std::vector<BYTE> v = t.m_received;
             PutSlot(v, fmt::kArchivePassword, "24680");
             return v;
         }},
        {"live channel 5 of account 3", 3, 19,
         [](SystemRoundTrip& t)
         {
             CSysAccountPage& p = t.AccountPageOn(3);
             t.ClickId(p, 480);
             CSysAccountLiveChPage& live = *t.Frame().m_pSysAccountLiveChPage;
             // Clicks the state the channel does not have, so the edit is a change whatever the
             // generated record holds.
             t.Click(t.m_received[fmt::kLiveChRight + 16 * 3 + 4] == 1 ? live.RowOff(4) : live.RowOn(4));
         },
         [](SystemRoundTrip& t)
         {
             // Sixteen channels per account: account 3 starts at 48, and channel 5 is index 4
             // within it.
             const size_t off = fmt::kLiveChRight + 16 * 3 + 4;
             return t.With(t.m_received, {{off, t.m_received[off] == 1 ? 0 : 1}});
         }},
        {"name and password of old account 2", 2, 4,
         [](SystemRoundTrip& t)
         {
             t.OpenFromMenu(2, 451);
             CSysAccountPage& p = *t.Frame().m_pSysAccountPage;
             // The 2.4 record keeps names and passwords in tables of their own. Item 0 of this
             // list leads to the second slot, 32 bytes into each table.
             t.ClickId(p, 796);
             t.PickItem(0);
             p.m_editName.SetWindowText("");
             t.TypeInto(p.m_editName, "JOE");
             t.TypeInto(p.m_editPassword[0], "77");
             t.TypeInto(p.m_editPassword[1], "77");
             t.ClickId(p, 482);
         },
         [](SystemRoundTrip& t)
         {
             std::vector<BYTE> v = t.m_received;
             PutSlot(v, fmt::kUserNameV1 + 32, "JOE");
             PutSlot(v, fmt::kUserPasswordV1 + 32, "77");
             return v;
         }},
        {"DST off", 3, 19,
         [](SystemRoundTrip& t)
         {
             // Opening the page has already derived the hidden half of an own rule, so the
             // expectation starts from OpenedRecord and not from the received bytes.
             t.OpenFromMenu(2, 456);
             t.ClickId(*t.Frame().m_pSysDstPage, 795);
             t.PickItem(0);
         },
         [](SystemRoundTrip& t) { return t.With(t.OpenedRecord(false), {{fmt::kDstMode, 0}}); }},
        {"DST start time marks the rule changed", 3, 19,
         [](SystemRoundTrip& t)
         {
             t.OpenFromMenu(2, 456);
             // Hands 5:30 to the page as the time popup would. Hour and minute are bytes 4 and 5
             // of the start rule, and the edit also sets the changed flag.
             t.Frame().RouteTimeResult(t.Frame().m_pSysDstPage, 4, 5, 30, 0);
         },
         [](SystemRoundTrip& t)
         {
             return t.With(t.OpenedRecord(false),
                           {{fmt::kDstStart + 4, 5}, {fmt::kDstStart + 5, 30}, {fmt::kDstChanged, 1}});
         }},
        {"DST end month by week derives its day", 3, 18,
         [](SystemRoundTrip& t)
         {
             t.OpenFromMenu(2, 456);
             t.ClickId(*t.Frame().m_pSysDstPage, 800);
             t.PickItem(10);
         },
         [](SystemRoundTrip& t)
         {
             std::vector<BYTE> v = t.OpenedRecord(false);
             // The month has to be set before DeriveDst runs again, because the day belonging to a
             // week and weekday depends on it. Months count from 0, so 10 is November.
             v[fmt::kDstEnd] = 10;
             DeriveDst(v);
             v[fmt::kDstChanged] = 1;
             return v;
         }},
    };
    for (const Edit& e : edits)
    {
        SCOPED_TRACE(e.name);
        // Each edit gets its own connection and record, so no edit sees the result of another one.
        ConnectAs(false);
        OpenFixture(e.major, e.minor);
        e.act(*this);
        PressOK();
        // Worked out after OK from the untouched received record, and so also able to report what
        // the action noted in the fixture.
        const std::vector<BYTE> expected = e.expected(*this);
        EXPECT_EQ(Sent(), expected) << stest::DescribeDiff(expected, Sent());
        m_owner.m_sent.clear();
        m_frame.reset();
    }
}
