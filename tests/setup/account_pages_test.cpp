// The client account page and the account live-channel page: the account layouts by record version, who may
// change what (each refusal opens nothing or springs back and leaves the record alone), the checks of a new
// entry (refused passwords from the settings, names and passwords already taken, the entry checked again on
// Add), the archive password cut to its field, and the live-channel rows.
#include "SetupHarness.h"

#include "SetupPasswordRules.h"
#include "SystemPages.h"

#include "afxreg.h"
#include "sim_system.h"

#include <unistd.h>

using stest::FrameFixture;
namespace fmt = zrsim::setupfmt;

namespace
{
// Opens the setup frame over a generated record, works the account pages with clicks and typed
// characters, and compares the record's bytes before and after. OpenAccounts fills in the
// connection, opens the record and goes through the menu, so the login is known before the page
// exists; ChooseAccount, StartEntry and Enter then take the page towards an Add. Each test starts
// without a registry file, because the refused passwords are kept in the registry. Tests that
// start over with another login drop the frame, then the connection pointer, then the connection.
class AccountPages : public FrameFixture
{
public:
    void SetUp() override
    {
        FrameFixture::SetUp();
        // The process id keeps two test programs running at once from sharing one registry file.
        m_registry = ::testing::TempDir() + "acct_registry_" + std::to_string(getpid()) + ".dat";
        std::remove(m_registry.c_str());
        zr::SetRegistryFile(m_registry);
    }
    void TearDown() override
    {
        FrameFixture::TearDown();
        std::remove(m_registry.c_str());
    }

    CSysAccountPage& OpenAccounts(uint8_t major, uint8_t minor, int nLogin, bool bFree = false)
    {
        CDvrConnection& conn = Connect(16);
        // The login and the product version are set before the record is opened because the page
        // takes its permissions and its layout from them. For a 2.2 record, product minor 0 gives
        // mode 0 and 1 gives mode 1.
        conn.m_nAccountIdx = nLogin;
        conn.m_bFreePassword = bFree ? 1 : 0;
        conn.m_hello.product_minor_ver = 1;
        OpenFixture(major, minor);
        OpenFromMenu(2, 451);
        EXPECT_NE(Frame().m_pSysAccountPage, nullptr);
        return *Frame().m_pSysAccountPage;
    }
    // Sends one WM_CHAR for each byte, so the edit's own filtering and capitals apply, as they
    // would to a key press. Text goes in at the caret and nothing is cleared first.
    void TypeInto(CEdit& edit, const char* psz)
    {
        edit.SetFocus();
        for (const char* p = psz; *p != '\0'; ++p)
            edit.SendMessage(WM_CHAR, WPARAM(static_cast<unsigned char>(*p)), 1);
        Pump();
    }
    void Enter(CSysAccountPage& p, const char* pszName, const char* pszPassword, const char* pszConfirm)
    {
        // Just the name is emptied. The passwords are added to what their boxes hold, so a test
        // that types a second pair into the same entry empties those boxes itself.
        p.m_editName.SetWindowText("");
        TypeInto(p.m_editName, pszName);
        TypeInto(p.m_editPassword[0], pszPassword);
        TypeInto(p.m_editPassword[1], pszConfirm);
    }
    // "Change" on the name of the shown account (layout 2).
    void StartEntry(CSysAccountPage& p)
    {
        ClickId(p, CSysAccountPage::ID_NAME);
        ASSERT_NE(Frame().m_pListPopup, nullptr);
        PickListItem(0);
    }
    // nItem is a position in the list, not an account number. The two agree for login 0; for login
    // 1 the list starts at account 1, so account 4 is item 3.
    void ChooseAccount(CSysAccountPage& p, int nItem)
    {
        ClickId(p, CSysAccountPage::ID_ACCOUNT);
        ASSERT_NE(Frame().m_pListPopup, nullptr);
        PickListItem(nItem);
    }
    bool AddEnabled(CSysAccountPage& p) { return p.Bottom(CSysAccountPage::ID_ADD).IsWindowEnabled() != FALSE; }
    std::vector<BYTE> Current() { return m_record; }

    std::string m_registry;
};
} // namespace

TEST_F(AccountPages, TheLayoutFollowsTheRecordVersionAndTheRecorder)
{
    struct Case
    {
        uint8_t major, minor, productMinor;
        bool connected;
        int mode, users;
        // tabs is checked for every case, but users, extra and liveCh only in mode 2; what the
        // rows for modes 0 and 1 give there has no effect.
        bool tabs, extra, liveCh;
    };
    // Neighbouring cases differ by a step in layout: tabs and live channels are there at 3.8, 27
    // accounts instead of 6 at 3.9, and the extra rights row at 3.12. In the case without a
    // connection the product minor 1 isn't passed on, and the page falls back to mode 0.
    const Case cases[] = {
        {2, 2, 0, true, 0, 6, false, false, false},  {2, 2, 1, true, 1, 6, false, false, false},
        {2, 4, 0, true, 1, 6, false, false, false},  {2, 4, 1, false, 0, 6, false, false, false},
        {3, 0, 0, true, 2, 6, false, false, false},  {3, 8, 0, true, 2, 6, true, false, true},
        {3, 9, 0, true, 2, 27, true, false, true},   {3, 12, 0, true, 2, 27, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + " product minor " +
                     std::to_string(c.productMinor) + (c.connected ? "" : " without a connection"));
        if (c.connected)
        {
            Connect(16).m_hello.product_minor_ver = c.productMinor;
        }
        OpenFixture(c.major, c.minor);
        OpenFromMenu(2, 451);
        CSysAccountPage& p = *Frame().m_pSysAccountPage;
        EXPECT_EQ(p.m_nMode, c.mode);
        EXPECT_EQ(bool(p.m_bTabs), c.tabs);
        if (c.mode == 2)
        {
            EXPECT_EQ(p.m_nUserCount, c.users);
            EXPECT_EQ(Shown(p.RowCheck(8)), c.extra);
            EXPECT_EQ(Shown(p.Bottom(CSysAccountPage::ID_LIVE_CH)), c.liveCh);
            ClickId(p, CSysAccountPage::ID_ACCOUNT);
            ASSERT_NE(Frame().m_pListPopup, nullptr);
            EXPECT_EQ(int(Frame().m_pListPopup->m_pRequest->nCount), c.users);
            Frame().ClosePopups();
        }
        else
        {
            // Two or five rows with the stored names.
            EXPECT_TRUE(Shown(p.Text(795)));
            EXPECT_EQ(TextOf(p.Text(796)), "USER1");
            EXPECT_EQ(Shown(p.Text(802)), c.mode == 1);
        }
        // The frame goes before the connection it was opened with, and m_pConnection is cleared
        // before the object is destroyed, so no pointer to a dead connection is left for the next
        // case, which may have none.
        m_frame.reset();
        m_main.m_pConnection = nullptr;
        m_conn.reset();
    }
}

// Who may change what: for each logged-in account L and account shown U, a click on each field opens a list
// or nothing, and a click on a rights box keeps its new state or springs back; the record changes only for
// what is allowed.
TEST_F(AccountPages, RefusedEditsOpenNothingAndSpringBack)
{
    struct Case
    {
        uint8_t minor; // record 3.minor
        int login;
        int shown; // -1: the page's own start (the logged-in account)
        // What a click is expected to do: the first four say whether a list opens, rights whether
        // the box keeps its new state. logout is looked at only with tabs, so it is false in the
        // 3.0 rows.
        bool account, name, onOff, logout, rights;
    };
    // Account 0 may not switch itself on or off. Renaming itself is refused at 3.0 and allowed at
    // 3.19, while account 1 goes the other way: it edits itself at 3.0, and at 3.19 it can do no
    // more there than pick another account. Accounts 2 and 3 can't change anything.
    const Case cases[] = {
        // record 3.0: no tabs
        {0, 0, 0, true, false, false, false, true}, {0, 0, 3, true, true, true, false, true},
        {0, 1, 1, true, true, true, false, true},   {0, 1, 4, true, true, true, false, true},
        {0, 2, -1, false, false, false, false, false},
        // record 3.19: tabs
        {19, 0, 0, true, true, false, true, true},  {19, 0, 5, true, true, true, true, true},
        {19, 1, 1, true, false, false, false, false}, {19, 1, 2, true, true, true, true, true},
        {19, 3, -1, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("3." + std::to_string(c.minor) + " L=" + std::to_string(c.login) + " U=" + std::to_string(c.shown));
        CSysAccountPage& p = OpenAccounts(3, c.minor, c.login);
        if (c.shown >= 0)
            ChooseAccount(p, c.login == 0 ? c.shown : c.shown - 1);
        const int U = c.shown >= 0 ? c.shown : c.login;
        ASSERT_EQ(p.m_nUser, U);
        const std::vector<BYTE> before = Current();
        // Clicks a field and reports whether a list came up, then closes it without a choice so
        // that the next click starts with no list open.
        auto opens = [&](int nId)
        {
            ClickId(p, nId);
            const bool bOpen = Frame().m_pListPopup != nullptr;
            Frame().ClosePopups();
            Pump();
            return bOpen;
        };
        EXPECT_EQ(opens(CSysAccountPage::ID_ACCOUNT), c.account);
        EXPECT_EQ(opens(CSysAccountPage::ID_NAME), c.name);
        EXPECT_EQ(opens(CSysAccountPage::ID_ON_OFF), c.onOff);
        if (c.minor >= 1)
        {
            ClickId(p, 471);
            EXPECT_EQ(opens(CSysAccountPage::ID_LOGOUT1), c.logout);
            ClickId(p, 470);
        }
        // Box 497 (row 3, archive): a right nobody needs to keep.
        const BYTE byStored = m_record[fmt::kUserRight + (U < 6 ? 8 * 3 + size_t(U) : 0)];
        ClickAt(p.RowCheck(7), 7, 7);
        const bool bNowChecked = p.RowCheck(7).SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED;
        if (c.rights)
            EXPECT_NE(bNowChecked, byStored == 1);
        else
        {
            EXPECT_EQ(bNowChecked, byStored == 1) << "the box springs back";
            EXPECT_EQ(Current(), before);
        }
        m_frame.reset();
        m_main.m_pConnection = nullptr;
        m_conn.reset();
    }
}

TEST_F(AccountPages, TheLoggedInAccountKeepsItsOwnLogInAndSetupRights)
{
    CSysAccountPage& p = OpenAccounts(3, 19, 0);
    const std::vector<BYTE> before = Current();
    for (int box : {3, 2}) // 493 log-in (row 6), 492 setup (row 1)
    {
        ClickAt(p.RowCheck(box), 7, 7);
        EXPECT_EQ(p.RowCheck(box).SendMessage(BM_GETCHECK, 0, 0), BST_CHECKED) << "box " << 490 + box;
    }
    EXPECT_EQ(Current(), before);
    // Another account's setup right can be taken.
    ChooseAccount(p, 3);
    // Each right has a row of 8 bytes, indexed here by account number: row 1, account 3 is byte 8
    // * 1 + 3 = 11 from kUserRight.
    const size_t off = fmt::kUserRight + 8 * 1 + 3;
    const BYTE byStored = m_record[off];
    ClickAt(p.RowCheck(2), 7, 7);
    EXPECT_EQ(m_record[off], byStored == 1 ? 0 : 1);
}

TEST_F(AccountPages, AnEntryQualifiesOnlyWithMatchingAllowedPasswords)
{
    struct Case
    {
        const char* name;
        const char* password;
        const char* confirm;
        bool free;
        bool add;
    };
    // 5555 is accepted; 8067 and 6209 are refused by default, unless the connection's
    // m_bFreePassword is set, as in the fifth case. Two empty passwords match each other but still
    // don't qualify.
    const Case cases[] = {
        {"NEW", "5555", "5555", false, true},  {"NEW", "5555", "5556", false, false},
        {"NEW", "8067", "8067", false, false}, {"NEW", "6209", "6209", false, false},
        {"NEW", "8067", "8067", true, true},   {"", "5555", "5555", false, false},
        {"NEW", "", "", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + "/" + c.password + "/" + c.confirm + (c.free ? " free" : ""));
        CSysAccountPage& p = OpenAccounts(3, 19, 0, c.free);
        ChooseAccount(p, 5);
        StartEntry(p);
        Enter(p, c.name, c.password, c.confirm);
        EXPECT_EQ(AddEnabled(p), c.add);
        m_frame.reset();
        m_main.m_pConnection = nullptr;
        m_conn.reset();
    }
}

TEST_F(AccountPages, TheRefusedPasswordsAreASetting)
{
    {
        // Opening the page on an empty registry is enough to have the default list written; the
        // page itself isn't needed, hence the cast to void.
        CSysAccountPage& p = OpenAccounts(3, 19, 0);
        (void)p;
        HKEY hKey = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, SETUP_PASSWORD_RULES_KEY, 0, KEY_READ, &hKey), ERROR_SUCCESS);
        char buf[64] = {};
        DWORD cb = sizeof buf;
        ASSERT_EQ(RegQueryValueExA(hKey, SETUP_REFUSED_PASSWORDS_VALUE, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &cb),
                  ERROR_SUCCESS);
        RegCloseKey(hKey);
        EXPECT_STREQ(buf, "8067;6209") << "the defaults are written for the user to see";
        m_frame.reset();
    }
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, SETUP_PASSWORD_RULES_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &hKey, nullptr),
              ERROR_SUCCESS);
    const char kOwn[] = "1111";
    RegSetValueExA(hKey, SETUP_REFUSED_PASSWORDS_VALUE, 0, REG_SZ, reinterpret_cast<const BYTE*>(kOwn), sizeof kOwn);
    RegCloseKey(hKey);
    CSysAccountPage& p = OpenAccounts(3, 19, 0);
    ChooseAccount(p, 5);
    StartEntry(p);
    Enter(p, "NEW", "1111", "1111");
    EXPECT_FALSE(AddEnabled(p));
    p.m_editPassword[0].SetWindowText("");
    p.m_editPassword[1].SetWindowText("");
    TypeInto(p.m_editPassword[0], "8067");
    TypeInto(p.m_editPassword[1], "8067");
    // The setting replaces the default list instead of adding to it, so 8067 is allowed now.
    EXPECT_TRUE(AddEnabled(p));
}

TEST_F(AccountPages, AddRefusesTakenNamesAndPasswordsAndChecksTheEntryAgain)
{
    CSysAccountPage& p = OpenAccounts(3, 19, 0);
    ChooseAccount(p, 5);
    const std::vector<BYTE> before = Current();
    struct Case
    {
        const char* name;
        const char* password;
        const char* why;
    };
    // Account 1 is "MANAGER" with "1001"; account 4's name was deleted but its password "1004" stays taken.
    const Case refused[] = {{"manager", "5555", "a name that differs only in case"},
                            {"OTHER", "1001", "another account's password"},
                            {"OTHER", "1004", "the password of a deleted name"}};
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.why);
        StartEntry(p);
        Enter(p, c.name, c.password, c.password);
        // A taken name or password doesn't hold the button back; the refusal comes when Add is
        // clicked.
        ASSERT_TRUE(AddEnabled(p));
        ClickId(p, CSysAccountPage::ID_ADD);
        EXPECT_EQ(Current(), before);
        EXPECT_TRUE(p.m_editName.IsWindowEnabled()) << "the entry stays as typed";
    }
    // The name emptied after the password: Add goes off, and Add itself stores nothing.
    StartEntry(p);
    Enter(p, "GOOD", "5555", "5555");
    ASSERT_TRUE(AddEnabled(p));
    p.m_editName.SetWindowText("");
    Pump();
    EXPECT_FALSE(AddEnabled(p));
    // A disabled button can't be clicked, so its command is sent to the page directly. The handler
    // has to check the entry itself and not rely on the button.
    p.SendMessage(WM_COMMAND, MAKEWPARAM(CSysAccountPage::ID_ADD, BN_CLICKED),
                  LPARAM(p.Bottom(CSysAccountPage::ID_ADD).m_hWnd));
    Pump();
    EXPECT_EQ(Current(), before);
}

TEST_F(AccountPages, OldLayoutsCompareNamesExactly)
{
    CSysAccountPage& p = OpenAccounts(2, 4, 0);
    ASSERT_EQ(p.m_nMode, 1);
    ClickId(p, 800); // row 3: account 2, "USER2"
    PickListItem(0);
    Enter(p, "user1", "9", "9"); // the edit makes capitals: "USER1" is taken
    ClickId(p, CSysAccountPage::ID_ADD);
    EXPECT_EQ(SetupFieldText(Rec()->m_szUserNameV1[2], 32), "USER2");
    // Only the name is replaced. The two passwords typed before the refusal are still in their
    // boxes, which is why the second Add stores 9.
    p.m_editName.SetWindowText("");
    TypeInto(p.m_editName, "USER9");
    ClickId(p, CSysAccountPage::ID_ADD);
    EXPECT_EQ(SetupFieldText(Rec()->m_szUserNameV1[2], 32), "USER9");
    EXPECT_EQ(SetupFieldText(Rec()->m_szUserPasswordV1[2], 32), "9");
    EXPECT_EQ(TextOf(p.Text(800)), "USER9");
}

TEST_F(AccountPages, TheArchivePasswordFitsItsFieldAndOnlyAccountZeroReachesIt)
{
    CSysAccountPage& p = OpenAccounts(3, 19, 0);
    ClickId(p, 472);
    ASSERT_TRUE(Shown(p.m_editPassword[2]));
    // What the edits allow is 8 digits; a longer text put there by other means is cut to 31 bytes.
    p.m_editPassword[2].SetLimitText(64);
    p.m_editPassword[3].SetLimitText(64);
    // 40 bytes don't fit the 32-byte field: 31 sevens are stored and the last byte is the
    // terminator.
    const std::string longText(40, '7');
    p.m_editPassword[2].SetWindowText(longText.c_str());
    p.m_editPassword[3].SetWindowText(longText.c_str());
    Pump();
    ClickId(p, CSysAccountPage::ID_CHANGE);
    const char* slot = Rec()->m_szArchiveLogPassword;
    EXPECT_EQ(std::string(slot, strnlen(slot, 32)), std::string(31, '7'));
    EXPECT_EQ(slot[31], '\0');
    EXPECT_EQ(TextOf(p.m_editPassword[2]), "");
    m_frame.reset();
    m_main.m_pConnection = nullptr;
    m_conn.reset();

    CSysAccountPage& q = OpenAccounts(3, 19, 1);
    // For account 1 the click on the same tab is refused: the page stays on tab 0 and the archive
    // boxes stay hidden.
    ClickId(q, 472);
    EXPECT_FALSE(Shown(q.m_editPassword[2]));
    EXPECT_EQ(q.m_nTab, 0);
}

TEST_F(AccountPages, PasswordsAreMasked)
{
    CSysAccountPage& p = OpenAccounts(3, 19, 0);
    for (CNumberEdit& edit : p.m_editPassword)
        EXPECT_NE(edit.GetStyle() & ES_PASSWORD, 0u);
    EXPECT_EQ(p.m_editName.GetStyle() & ES_PASSWORD, 0u);
}

TEST_F(AccountPages, LiveChannelsFollowTheGroupRuleAndTheLoggedInAccount)
{
    CSysAccountPage& p = OpenAccounts(3, 19, 0);
    ChooseAccount(p, 3);
    ClickId(p, CSysAccountPage::ID_LIVE_CH);
    ASSERT_NE(Frame().m_pSysAccountLiveChPage, nullptr);
    CSysAccountLiveChPage& live = *Frame().m_pSysAccountLiveChPage;
    BYTE* row = Rec()->m_byLiveChRight[3];
    for (int ch : {1, 4, 6})
        ClickAt(live.RowCheck(ch), 7, 7);
    // Row 4 is checked, so On reaches rows 1, 4 and 6; row 2 isn't, so Off changes it alone.
    Click(live.RowOn(4));
    Click(live.RowOff(2));
    for (int ch = 0; ch < 16; ++ch)
    {
        // Untouched channels hold (3 + ch) % 2 in the generated record. Channel 1 goes from 0 to 1
        // and channel 2 from 1 to 0; 4 and 6 held 1 already.
        const int want = ch == 1 || ch == 4 || ch == 6 ? 1 : ch == 2 ? 0 : (3 + ch) % 2;
        EXPECT_EQ(row[ch], want) << "channel " << ch;
    }
    ClickId(live, CSysAccountLiveChPage::ID_PREV);
    ASSERT_NE(Frame().m_pSysAccountPage, nullptr);
    EXPECT_EQ(Frame().m_pSysAccountPage->m_nUser, 3) << "Prev returns to the same account";
    m_frame.reset();
    m_main.m_pConnection = nullptr;
    m_conn.reset();

    // Logged in as account 2: the page shows the values and changes nothing.
    CDvrConnection& conn = Connect(4);
    conn.m_nAccountIdx = 2;
    OpenFixture(3, 19);
    Frame().OpenSysAccountLiveChPage(2);
    CSysAccountLiveChPage& ro = *Frame().m_pSysAccountLiveChPage;
    const std::vector<BYTE> before = Current();
    EXPECT_FALSE(Shown(ro.RowOn(4)));
    Click(ro.RowOn(0));
    Click(ro.RowOff(1));
    // Checking all rows must fail as well, or a group would be left marked on a page that can't
    // change anything.
    ClickId(ro, 480);
    EXPECT_EQ(ro.RowCheck(0).SendMessage(BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(Current(), before);
}
