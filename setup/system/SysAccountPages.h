// The client account page and the per-account live-channel page.
//
// The account page works in one of three account layouts, chosen when it opens:
//   0: no connection, records below 2.2, or 2.2 from a recorder whose log-in reply has product_minor_ver 0:
//      two accounts (names and passwords of the old table);
//   1: other 2.2 records and 2.3 to 2.255: five accounts of the old table;
//   2: records 3.0 and later: 6 accounts (27 from 3.9) with rights, an on/off value (right row 8), two
//      automatic log-out choices (from 3.1) and the archive-log password (from 3.1).
// In layout 2 the logged-in account (L) may change only what its rank allows (account 0 everything, account 1
// the accounts from 2 up, from 3.1 not itself); a refused click opens nothing and a refused box springs back.
// The logged-in account never takes its own log-in or setup right away (that would lock it out after OK).
// Passwords are typed into masked edits; they are never shown, logged or traced. A new password must differ
// from the refused passwords of the client's settings (SetupPasswordRules.h) unless the recorder allows free
// passwords, and from every other account's password; Add checks the whole entry again before it stores.
//
// Account page control ids: tabs 470 Account, 471 Auto Log-out, 472 Archive Log; 480 Live CH, 482 Add,
// 483 Change; rights boxes 491-498 (490 never shown); edits 530 name, 531 password, 532 confirmation,
// 533 archive password, 534 its confirmation. Layout 2 fields: 797 account (popup code 0), 798 name (1),
// 799 on/off (2), 810 / 811 auto log-out (3 / 4). Layouts 0 and 1: the row fields 795, 796, 800, 801, 802 of
// accounts 0 to 4 (popup code = the account).
//
// Live-channel page control ids: 480 All Check, 481 Return All, 482 Prev; row ch: check box 490 + ch,
// caption 790 + ch, On 550 + ch, Off 570 + ch.
#pragma once

#include "SetupPage.h"

#include "SkinEdit.h"

#include <vector>

constexpr int SETUP_ACCOUNTS = 27;     // accounts 0..26 of the record's tables
constexpr int SETUP_ACCOUNT_TEXT = 32; // a name or password slot

// The account fields of the record by account index (0..26); null for an index outside the tables.
struct SetupAccountFields
{
    static char* Name(SetupRecord& r, int u);
    static char* Password(SetupRecord& r, int u);
    static BYTE* Right(SetupRecord& r, int u, int nRow); // rows 0..8
    static BYTE* Logout(SetupRecord& r, int u, int nWhich); // 0 first, 1 second choice
    static BYTE* ExtraRight(SetupRecord& r, int u);
};

// Who may change what in layout 2 (L the logged-in account, U the account shown; bTabs: record 3.1 on).
struct SetupAccountRules
{
    static bool MayChooseAccount(int L);
    static bool MayEditName(int L, int U, bool bTabs);
    static bool MayEditOnOff(int L, int U, bool bTabs);
    static bool MayEditLogout(int L, int U, bool bTabs);
    static bool MayEditRights(int L, int U, bool bTabs);
    static bool MayOpenArchive(int L);
    // Whether a rights change keeps the logged-in account able to log in and to reach the setup.
    static bool KeepsOwnAccess(int L, int U, int nRow, BYTE byValue);
};

class CSysAccountPage : public CSetupPage // accounts and their rights
{
    DECLARE_MESSAGE_MAP()

public:
    enum
    {
        IDD = 175
    };
    static constexpr int ID_LIVE_CH = 480;
    static constexpr int ID_ADD = 482;
    static constexpr int ID_CHANGE = 483;
    static constexpr int ID_NAME_EDIT = 530;
    static constexpr int ID_ARCHIVE_EDIT = 533;
    static constexpr int ID_ACCOUNT = 797;
    static constexpr int ID_NAME = 798;
    static constexpr int ID_ON_OFF = 799;
    static constexpr int ID_LOGOUT1 = 810;
    static constexpr int ID_LOGOUT2 = 811;
    static constexpr int kEditChars = 8;
    explicit CSysAccountPage(CWnd* pParent = nullptr);
    // nReturn 1 and the account shown when coming back from the live-channel page; 0, 0 from the menu.
    BOOL Create(CRemoteSetupDlg* pFrame, int nReturn, int nAccount)
    {
        m_nReturn = nReturn;
        m_nAccount = nAccount;
        return CSetupPage::Create(pFrame);
    }
    void OnListResult(int nCode, int nIndex) override;

    // The record row of rights box 490 + k (k 0..7; box 498 is the extra right).
    static int RightRowOfBox(int k);

    int m_nReturn = 0;
    int m_nAccount = 0;
    int m_nMode = 0;        // account layout 0, 1 or 2
    BOOL m_bTabs = FALSE;   // record 3.1 on
    int m_nUserCount = 6;   // layout 2
    BOOL m_bExtraRight = FALSE;
    int m_nUser = 0;        // the account shown
    int m_nLoginAccount = 0;
    int m_nTab = 0;
    BOOL m_bHadName = FALSE;
    BOOL m_bFreePassword = FALSE;
    std::vector<CString> m_refusedPasswords;

    CSetupItems m_userItems;
    CSetupItems m_onOffItems;
    CSetupItems m_logoutItems;
    CSetupItems m_actionItems;

    CIdEdit m_editName;
    CNumberEdit m_editPassword[4]; // 531 password, 532 confirmation, 533 archive, 534 its confirmation

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void InitControls() override;
    void OnPageOpened() override;
    void OnTab(int n) override;
    void OnBottomButton(int nId) override;
    void OnRowCheck(int nRow) override;
    void OnTextClick(int nId) override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnEntryChange(UINT nId);
    afx_msg void OnArchiveEntryChange(UINT nId);

    void DecideLayout();
    void BuildItemTables();
    void LayOutAccountTab(int yTop);
    void LayOutRows();
    void StyleEdits(int yTop);
    void ShowAccount();
    void ShowTab(int n);
    void EnableEntry(BOOL bEnable);
    void OnAdd();
    void OnChange();
    bool EntryQualifies() const;
    bool NameTaken(const CString& strName) const;
    bool PasswordTaken(const CString& strPassword) const;
    void StoreAccount(const CString& strName, const CString& strPassword);
    void OnNameAction(int nIndex);
    void OpenList(CSkinStatic& field, int nCode, const std::vector<CString>& items, int nWidth);
    CString EditText(CEdit& edit) const;
    static void FocusAndSelect(CEdit& edit);
    int RowFieldAccount(int nId) const;
    int FieldOfAccountRow(int a) const;

    CBitmap m_bmpTab[3];
};

class CSysAccountLiveChPage : public CSetupPage // live-view right per account and channel
{
public:
    enum
    {
        IDD = 1002
    };
    static constexpr int ID_PREV = 482;
    explicit CSysAccountLiveChPage(CWnd* pParent = nullptr);
    BOOL Create(CRemoteSetupDlg* pFrame, int nAccount)
    {
        m_nAccount = nAccount;
        return CSetupPage::Create(pFrame);
    }
    int m_nAccount = 0;
    int m_nLoginAccount = 0;

protected:
    void InitControls() override;
    void OnRowOn(int nRow) override { SetChannel(nRow, 1); }
    void OnRowOff(int nRow) override { SetChannel(nRow, 0); }
    void OnBottomButton(int nId) override;
    void SetChannel(int nRow, BYTE byValue);
    BYTE* Cell(int ch) const;
};
