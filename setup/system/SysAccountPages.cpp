// The client account page and the per-account live-channel page.
#include "SysAccountPages.h"

#include "DvrConnection.h"
#include "RemoteSetupDlg.h"
#include "SetupPasswordRules.h"
#include "SkinPaint.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
constexpr UINT kBmpTabBack[3] = {1842, 1844, 1845};
constexpr UINT kBmpLayoutBack[3] = {1684, 1685, 1687};
constexpr UINT kBmpTab[3] = {2252, 2253, 2254};
constexpr UINT kTabText[3] = {5861, 5930, 5931};
// A COLORREF holds blue in the high byte and red in the low one: 0x0DB861 is red 0x61, green 0xB8,
// blue 0x0D.
constexpr COLORREF kTabColours[4] = {0xFFFFFF, 0x0DB861, 0x0DB861, 0xB2AEAB};
constexpr COLORREF kButtonColours[4] = {0xFFFFFF, 0xF1EB62, 0xF1EB62, 0xBEB9B3};
constexpr COLORREF kLabelColour = 0x785A5A;
constexpr COLORREF kEditColour = 0x783C3C;

// Rights boxes as shown top to bottom (box 490 + k), and the record row of each box 490..497.
constexpr int kShownBoxes[7] = {2, 4, 7, 6, 3, 1, 5};
// Indexed by box number, not by place on the page. The first shown box is 2 and stands for record
// row 1; the last is 5 and stands for row 7. A changed entry makes a box read and write another
// right.
constexpr int kRowOfBox[8] = {0, 5, 1, 6, 2, 7, 4, 3};
constexpr UINT kBoxCaption[8] = {5855, 5856, 5121, 5857, 5858, 5859, 5860, 5585};
// Lies just past kRowOfBox, because this right is not a row of the rights table: it is reached
// through ExtraRight.
constexpr int kExtraBox = 8;

// Layouts 0 and 1: the label and the field of account rows 0..4.
constexpr int kRowLabel[5] = {790, 791, 797, 798, 799};
// The gap in the label ids, 792 to 794, is taken by the captions of the entry fields, so an
// account's control id can't be computed from its row number and has to be looked up here.
constexpr int kRowField[5] = {795, 796, 800, 801, 802};

constexpr int kLabelX = 8;
constexpr int kLabelW = 140;
constexpr int kFieldX = 154;
constexpr int kFieldW = 230;

CString Cut(const CString& s, int nChars)
{
    return s.GetLength() > nChars ? s.Left(nChars) : s;
}

// A NUL-terminated text in a 32-byte slot, the rest of the slot zeroed (nothing of an earlier text stays).
void PutSlot(char* pSlot, const CString& strText)
{
    std::memset(pSlot, 0, SETUP_ACCOUNT_TEXT);
    // The copy stops one byte short of the slot, so the zero from the memset ends the text: 40
    // characters leave 31 and a terminator.
    std::memcpy(pSlot, static_cast<LPCTSTR>(strText), size_t(std::min(strText.GetLength(), SETUP_ACCOUNT_TEXT - 1)));
}

bool SameIgnoringCase(CString a, CString b)
{
    // Both texts were passed by value, so lowering them does not touch the caller's strings.
    a.MakeLower();
    b.MakeLower();
    return a == b;
}
} // namespace

// ---- the record's account fields --------------------------------------------------------------------------

char* SetupAccountFields::Name(SetupRecord& r, int u)
{
    // Accounts 0 to 5 lie in m_accounts and the later ones in m_accountsEx, counted from 0 again:
    // account 7 is m_szUserNameEx[1]. The result points into the record itself, so writing through
    // it changes the record. An index out of range gives null, which callers must test.
    if (u < 0 || u >= SETUP_ACCOUNTS)
        return nullptr;
    return u < 6 ? r.m_accounts.m_szUserName[u] : r.m_accountsEx.m_szUserNameEx[u - 6];
}

char* SetupAccountFields::Password(SetupRecord& r, int u)
{
    if (u < 0 || u >= SETUP_ACCOUNTS)
        return nullptr;
    return u < 6 ? r.m_accounts.m_szUserPassword[u] : r.m_accountsEx.m_szUserPasswordEx[u - 6];
}

BYTE* SetupAccountFields::Right(SetupRecord& r, int u, int nRow)
{
    // The row is checked as well as the account, so the -1 that RightRowOfBox returns for an
    // unknown box ends as null here. The tables are indexed by right first and account second.
    if (u < 0 || u >= SETUP_ACCOUNTS || nRow < 0 || nRow > 8)
        return nullptr;
    return u < 6 ? &r.m_accounts.m_byUserRight[nRow][u] : &r.m_accountsEx.m_byUserRightEx[nRow][u - 6];
}

BYTE* SetupAccountFields::Logout(SetupRecord& r, int u, int nWhich)
{
    if (u < 0 || u >= SETUP_ACCOUNTS)
        return nullptr;
    // Zero picks the first log-out value; every other nWhich picks the second. Callers pass 0 or
    // 1.
    if (nWhich == 0)
        return u < 6 ? &r.m_byAutoLogout[u] : &r.m_byAutoLogoutEx[u - 6];
    return u < 6 ? &r.m_byAutoLogout2[u] : &r.m_byAutoLogout2Ex[u - 6];
}

BYTE* SetupAccountFields::ExtraRight(SetupRecord& r, int u)
{
    // One array covers all the accounts here, without the split at account 6 that the other fields
    // have.
    return u >= 0 && u < SETUP_ACCOUNTS ? &r.m_byUserRightExtra[u] : nullptr;
}

// ---- who may change what ----------------------------------------------------------------------------------

bool SetupAccountRules::MayChooseAccount(int L)
{
    return L == 0 || L == 1;
}

// L is the account logged in and U the account shown. With tabs, login 0 may edit every account
// and login 1 those from 2 up; without tabs both may edit all but account 0. So login 1 may rename
// account 1 without tabs (U >= 1) but not with them (U >= 2).
bool SetupAccountRules::MayEditName(int L, int U, bool bTabs)
{
    return bTabs ? (L == 0 || (L == 1 && U >= 2)) : ((L == 0 || L == 1) && U >= 1);
}

bool SetupAccountRules::MayEditOnOff(int L, int U, bool bTabs)
{
    // Differs from MayEditName with tabs in one case: login 0 may rename account 0 but not switch
    // it on or off.
    return bTabs ? ((L == 0 && U >= 1) || (L == 1 && U >= 2)) : ((L == 0 || L == 1) && U >= 1);
}

bool SetupAccountRules::MayEditLogout(int L, int U, bool bTabs)
{
    return bTabs && (L == 0 || (L == 1 && U >= 2));
}

bool SetupAccountRules::MayEditRights(int L, int U, bool bTabs)
{
    // Without tabs the account shown plays no part, so logins 0 and 1 may change rights of their
    // own account too. KeepsOwnAccess is then the check that stops them from shutting themselves
    // out.
    return bTabs ? (L == 0 || (L == 1 && U >= 2)) : (L == 0 || L == 1);
}

bool SetupAccountRules::MayOpenArchive(int L)
{
    return L == 0;
}

bool SetupAccountRules::KeepsOwnAccess(int L, int U, int nRow, BYTE byValue)
{
    // Refuses one thing: clearing the setup right or either login right of the account that is
    // logged in. With L = 1 and U = 1, value 0 for RIGHT_ROW_LOGIN gives false; value 1, another
    // row or another account gives true.
    return !(U == L && byValue == 0 && (nRow == RIGHT_ROW_SETUP || nRow == RIGHT_ROW_LOGIN || nRow == RIGHT_ROW_LOGIN2));
}

// ---- the account page -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSysAccountPage, CSetupPage)
    ON_WM_ERASEBKGND()
    ON_CONTROL_RANGE(EN_CHANGE, 530, 532, OnEntryChange)
    ON_CONTROL_RANGE(EN_CHANGE, 533, 534, OnArchiveEntryChange)
END_MESSAGE_MAP()

CSysAccountPage::CSysAccountPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_bClosePopupsOnClick = TRUE;
}

int CSysAccountPage::RightRowOfBox(int k)
{
    // The table has eight entries, so kExtraBox (8) yields -1 and must be handled by the caller
    // before it looks for a record row.
    return k >= 0 && k < 8 ? kRowOfBox[k] : -1;
}

void CSysAccountPage::DoDataExchange(CDataExchange* pDX)
{
    CSetupPage::DoDataExchange(pDX);
    // Nothing is copied out of the controls here; the page reads its fields when it needs them.
    // The exchange serves to attach the edit members.
    if (pDX->m_bSaveAndValidate)
        return;
    // DDX_Control fails on a control that the dialog does not have, and a member may be attached
    // once only. A missing field therefore leaves m_hWnd null, which StyleEdits and EditText test
    // for.
    if (GetDlgItem(ID_NAME_EDIT) != nullptr && m_editName.m_hWnd == nullptr)
        DDX_Control(pDX, ID_NAME_EDIT, m_editName);
    // Controls 531 and 532 are the password and its confirmation for an account; 533 and 534 are
    // the same pair for the archive log.
    for (int i = 0; i < 4; ++i)
    {
        if (GetDlgItem(531 + i) != nullptr && m_editPassword[i].m_hWnd == nullptr)
            DDX_Control(pDX, 531 + i, m_editPassword[i]);
    }
}

void CSysAccountPage::DecideLayout()
{
    const BYTE byMajor = m_pFrame->m_byVerMajor;
    const BYTE byMinor = m_pFrame->m_byVerMinor;
    CDvrConnection* pConn = Connection();
    // Layout 0 shows two account rows, layout 1 five, layout 2 a single account with its rights.
    // Version 2.2 is split by the product's minor version: 0 gives layout 0, another value layout
    // 1. Version 2.5 falls through to layout 1, and 3.0 gets layout 2.
    if (pConn == nullptr || !VersionAtLeast(2, 2))
        m_nMode = 0;
    else if (byMajor >= 3)
        m_nMode = 2;
    else if (byMajor == 2 && byMinor == 2)
        m_nMode = pConn->m_hello.product_minor_ver == 0 ? 0 : 1;
    else
        m_nMode = 1;
    // Tabs start later than layout 2 does, so version 3.0 shows layout 2 without tabs. Code for
    // layout 2 has to cope with both forms.
    m_bTabs = VersionAtLeast(3, 1);
    // Six is the number of accounts held in m_accounts. Below 3.9 the page thus never reaches the
    // part of the record that holds the later ones.
    m_nUserCount = VersionAtLeast(3, 9) ? SETUP_ACCOUNTS : 6;
    m_bExtraRight = VersionAtLeast(3, 12);
    m_nLoginAccount = pConn != nullptr ? pConn->m_nAccountIdx.load() : 0;
    m_bFreePassword = pConn != nullptr && pConn->m_bFreePassword != 0;
    m_nBackgroundId = m_bTabs ? kBmpTabBack[0] : kBmpLayoutBack[m_nMode];
}

BOOL CSysAccountPage::OnInitDialog()
{
    if (m_pFrame != nullptr)
        DecideLayout();
    // Must follow DecideLayout, which sets m_nLoginAccount. With m_nReturn at 1 the page starts on
    // the account given in m_nAccount instead of the one logged in.
    m_nUser = m_nReturn == 1 ? m_nAccount : m_nLoginAccount;
    // Read once as the dialog starts, so a change of the setting counts from the next time the
    // page is opened.
    m_refusedPasswords = LoadRefusedPasswords();
    return CSetupPage::OnInitDialog();
}

void CSysAccountPage::BuildItemTables()
{
    m_userItems.Clear();
    m_userItems.Add(LoadText(5850));
    m_userItems.Add(LoadText(5851));
    // Accounts from 2 up are numbered from 1: index 2 gets the suffix 1, and with six accounts the
    // last one, index 5, gets 4.
    for (int k = 2; k < m_nUserCount; ++k)
    {
        CString s;
        s.Format("%s%d", static_cast<LPCTSTR>(LoadText(5485)), k - 1);
        m_userItems.Add(s);
    }
    // A position in this table and in the log-out table is the byte kept in the record:
    // OnListResult stores the chosen index and ShowAccount looks the text up by it. Reordering the
    // items would change what stored values mean.
    m_onOffItems.Clear();
    m_onOffItems.Add(LoadText(5340));
    m_onOffItems.Add(LoadText(5344));
    m_logoutItems.Clear();
    m_logoutItems.Add(LoadText(5340));
    for (const char* pszMinutes : {"15", "30"})
        m_logoutItems.Add(CString(pszMinutes) + LoadText(6315));
    m_logoutItems.Add(CString("1") + LoadText(6316));
    // The positions matter here too: 0 is offered for an account without a name, 1 and 2 for one
    // that has a name.
    m_actionItems.Clear();
    for (UINT id : {5240u, 5241u, 5242u})
        m_actionItems.Add(LoadText(id));
}

void CSysAccountPage::StyleEdits(int yTop)
{
    auto style = [](CEdit& edit, int x, int y)
    {
        if (edit.m_hWnd == nullptr)
            return;
        edit.MoveWindow(x, y, 120, 16);
        edit.SetLimitText(UINT(kEditChars));
        edit.SetWindowText("");
    };
    style(m_editName, kFieldX, yTop);
    style(m_editPassword[0], kFieldX, yTop + kRowPitch);
    style(m_editPassword[1], kFieldX, yTop + 2 * kRowPitch);
    m_editName.SetTextColor(kEditColour);
    for (CNumberEdit& edit : m_editPassword)
        edit.SetTextColor(kEditColour);
}

// Lays the three tabs over one another from yTop; ShowTab later picks the set to be seen. In rows
// of kRowPitch the account tab has its value fields in rows 0 to 2, the edits in 3 to 5, the
// rights boxes in 7 to 13 and the extra right in 14.
void CSysAccountPage::LayOutAccountTab(int yTop)
{
    const UINT kLabels[7] = {5852, 5701, 5853, 5486, 5487, 5488, 5854};
    for (int k = 0; k < 7; ++k)
    {
        const int y = yTop + kRowPitch * k;
        StyleCaption(Text(790 + k), CRect(kLabelX, y + 1, kLabelX + kLabelW, y + 15), LoadText(kLabels[k]),
                     kLabelColour);
    }
    for (int k = 0; k < 3; ++k)
    {
        const int y = yTop + kRowPitch * k;
        StyleValueField(Text(ID_ACCOUNT + k), CRect(kFieldX, y, kFieldX + kFieldW, y + 14));
    }
    StyleEdits(yTop + 3 * kRowPitch);
    for (int i = 0; i < 7; ++i)
    {
        // i is the place on the page and k the box number, which also selects the caption control:
        // the first place, row 7, takes box 2 with caption 802.
        const int k = kShownBoxes[i];
        const int y = yTop + kRowPitch * (7 + i);
        StyleRowCheck(RowCheck(k), kFieldX, y);
        StyleCaption(Text(800 + k), CRect(kFieldX + 20, y + 1, kFieldX + 230, y + 15), LoadText(kBoxCaption[k]),
                     kLabelColour);
    }
    const int yExtra = yTop + kRowPitch * 14;
    StyleRowCheck(RowCheck(kExtraBox), kFieldX, yExtra);
    StyleCaption(Text(814), CRect(kFieldX + 20, yExtra + 1, kFieldX + 230, yExtra + 15), LoadText(5763),
                 kLabelColour);
    // Box 0 and its caption lie on top of the first row of the account tab, which is why
    // InitControls hides them both after the layout.
    StyleRowCheck(RowCheck(0), kFieldX, yTop);
    StyleCaption(Text(800), CRect(kFieldX + 20, yTop, kFieldX + 230, yTop + 14),
                 LoadText(m_bTabs ? 5026 : 5855), kLabelColour);
    // Auto log-out and archive-log tabs.
    StyleCaption(Text(808), CRect(kLabelX, yTop + 1, kLabelX + kLabelW, yTop + 15), LoadText(5928), kLabelColour);
    StyleCaption(Text(809), CRect(kLabelX, yTop + 24, kLabelX + kLabelW, yTop + 38), LoadText(5603), kLabelColour);
    StyleValueField(Text(ID_LOGOUT1), CRect(kFieldX, yTop, kFieldX + kFieldW, yTop + 14));
    StyleValueField(Text(ID_LOGOUT2), CRect(kFieldX, yTop + 23, kFieldX + kFieldW, yTop + 37));
    StyleCaption(Text(812), CRect(kLabelX, yTop + 1, kLabelX + kLabelW, yTop + 15), LoadText(5487), kLabelColour);
    StyleCaption(Text(813), CRect(kLabelX, yTop + 24, kLabelX + kLabelW, yTop + 38), LoadText(5488), kLabelColour);
    if (m_editPassword[2].m_hWnd != nullptr)
    {
        m_editPassword[2].MoveWindow(kFieldX, yTop, 120, 16);
        m_editPassword[3].MoveWindow(kFieldX, yTop + 23, 120, 16);
        for (int i = 2; i < 4; ++i)
        {
            m_editPassword[i].SetLimitText(UINT(kEditChars));
            m_editPassword[i].SetWindowText("");
        }
    }
}

void CSysAccountPage::LayOutRows()
{
    // All five rows are styled and filled whatever the layout; those beyond nRows are hidden.
    // RowFieldAccount uses the same limits of 2 and 5, and the two must agree.
    const int nRows = m_nMode == 0 ? 2 : 5;
    for (int a = 0; a < 5; ++a)
    {
        const int y = 8 + kRowPitch * a;
        CString s;
        s.Format("%s %d", static_cast<LPCTSTR>(LoadText(5485)), a + 1);
        StyleCaption(Text(kRowLabel[a]), CRect(kLabelX, y + 1, kLabelX + kLabelW, y + 15), s, kLabelColour);
        StyleValueField(Text(kRowField[a]), CRect(kFieldX, y, kFieldX + kFieldW, y + 14));
        SetFieldText(Text(kRowField[a]), SetupFieldText(Rec().m_szUserNameV1[a], SETUP_ACCOUNT_TEXT));
        ShowControl(Text(kRowLabel[a]), a < nRows);
        ShowControl(Text(kRowField[a]), a < nRows);
    }
    // The edits start at row 6, which leaves row 5 empty below the fifth account.
    const int yEdits = 8 + kRowPitch * 6;
    for (int k = 0; k < 3; ++k)
    {
        const int y = yEdits + kRowPitch * k;
        StyleCaption(Text(792 + k), CRect(kLabelX, y + 1, kLabelX + kLabelW, y + 15), LoadText(5486 + UINT(k)),
                     kLabelColour);
        ShowControl(Text(792 + k), TRUE);
    }
    StyleEdits(yEdits);
    // Starts at 803 because 800 to 802 are account fields in these layouts, though they caption
    // rights boxes in layout 2.
    for (int id = 803; id <= 814; ++id)
        ShowControl(Text(id), FALSE);
    for (int k = 0; k <= kExtraBox; ++k)
        ShowControl(RowCheck(k), FALSE);
    for (int i = 0; i < 3; ++i)
        ShowControl(Tab(i), FALSE);
    ShowControl(m_editPassword[2], FALSE);
    ShowControl(m_editPassword[3], FALSE);
}

void CSysAccountPage::InitControls()
{
    // Has to come first: ShowAccount, further down, takes its texts from these tables.
    BuildItemTables();
    for (int i = 0; i < 3; ++i)
    {
        // Frees a bitmap from an earlier run, since LoadBitmap needs an object that holds no
        // handle. On an empty object this does nothing.
        m_bmpTab[i].DeleteObject();
        if (m_bTabs)
            m_bmpTab[i].LoadBitmap(kBmpTabBack[i]);
    }
    for (int i = 0; i < 3; ++i)
        StyleTextButton(Tab(i), kBmpTab[i], CRect(2 + 133 * i, 4, 135 + 133 * i, 28), LoadText(kTabText[i]), 0,
                        TRUE, kTabColours);
    StyleTextButton(Bottom(ID_LIVE_CH), SETUP_BMP_BOTTOM_BUTTON, CRect(2, 396, 99, 418), LoadText(6086), 0, TRUE,
                    kButtonColours);
    StyleTextButton(Bottom(ID_ADD), SETUP_BMP_BOTTOM_BUTTON, CRect(304, 396, 401, 418), LoadText(5240), 0, TRUE,
                    kButtonColours);
    // Shares its rectangle with ID_ADD, so the two must not be visible together. ShowTab shows
    // ID_ADD on tab 0 and ID_CHANGE on tab 2; without tabs ID_CHANGE is hidden below.
    StyleTextButton(Bottom(ID_CHANGE), SETUP_BMP_BOTTOM_BUTTON, CRect(304, 396, 401, 418), LoadText(5929), 0,
                    TRUE, kButtonColours);
    if (m_nMode == 2)
        LayOutAccountTab(m_bTabs ? 34 : 8);
    else
        LayOutRows();
    // The entry fields start empty and disabled. OnNameAction opens them once an account and an
    // action have been chosen.
    EnableEntry(FALSE);
    ShowControl(Bottom(ID_LIVE_CH), FALSE);
    ShowControl(RowCheck(0), FALSE);
    if (m_nMode == 2)
        ShowControl(Text(800), FALSE); // the caption of box 490 (layouts 0 and 1 use 800 as a row field)
    if (m_bTabs)
    {
        // Stays disabled until OnArchiveEntryChange finds two equal, non-empty passwords.
        Bottom(ID_CHANGE).Enable(FALSE);
        Tab(2).Enable(SetupAccountRules::MayOpenArchive(m_nLoginAccount));
    }
    else
    {
        for (int i = 0; i < 3; ++i)
            ShowControl(Tab(i), FALSE);
        for (int id = 808; id <= 813; ++id)
            ShowControl(Text(id), FALSE);
        ShowControl(m_editPassword[2], FALSE);
        ShowControl(m_editPassword[3], FALSE);
        ShowControl(Bottom(ID_CHANGE), FALSE);
    }
    if (m_nMode == 2)
        ShowAccount();
}

void CSysAccountPage::OnPageOpened()
{
    if (m_nMode == 2 && m_bTabs)
        ShowTab(0);
    else if (m_nMode == 2)
        ShowControl(Bottom(ID_LIVE_CH), FALSE);
}

BOOL CSysAccountPage::OnEraseBkgnd(CDC* pDC)
{
    if (m_bTabs && m_nTab >= 0 && m_nTab < 3)
    {
        DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpTab[m_nTab].GetSafeHandle()), m_rcBack, TRUE, 0);
        // TRUE tells Windows that the background is done. The picture covers it, so a base call
        // would paint over the tab's own bitmap.
        return TRUE;
    }
    return CSetupPage::OnEraseBkgnd(pDC);
}

// The account shown (layout 2): its item, name, on/off value, rights and auto log-out choices.
void CSysAccountPage::ShowAccount()
{
    SetupRecord& r = Rec();
    const char* pszName = SetupAccountFields::Name(r, m_nUser);
    SetFieldText(Text(ID_ACCOUNT), m_userItems.At(m_nUser));
    SetFieldText(Text(ID_NAME), pszName ? SetupFieldText(pszName, SETUP_ACCOUNT_TEXT) : CString());
    // The on/off field is one row of the rights table, not a value of its own, so a change to that
    // row shows up here.
    const BYTE* pOnOff = SetupAccountFields::Right(r, m_nUser, RIGHT_ROW_LOGIN2);
    SetFieldText(Text(ID_ON_OFF), pOnOff ? m_onOffItems.At(*pOnOff) : CString());
    for (int k = 0; k < 8; ++k)
    {
        const BYTE* p = SetupAccountFields::Right(r, m_nUser, RightRowOfBox(k));
        // Exactly 1 counts as granted; any other byte, or a box without a record field, shows as
        // unchecked.
        SetRowChecked(k, p != nullptr && *p == 1);
    }
    if (m_bTabs)
    {
        for (int i = 0; i < 2; ++i)
        {
            const BYTE* p = SetupAccountFields::Logout(r, m_nUser, i);
            SetFieldText(Text(ID_LOGOUT1 + i), p ? m_logoutItems.At(*p) : CString());
        }
    }
    const BYTE* pExtra = SetupAccountFields::ExtraRight(r, m_nUser);
    SetRowChecked(kExtraBox, pExtra != nullptr && *pExtra == 1);
    // Visibility is decided here as well as in ShowTab, so that refreshing the account can't bring
    // the extra box up on tab 1 or 2.
    ShowControl(RowCheck(kExtraBox), m_bExtraRight && (!m_bTabs || m_nTab == 0));
    ShowControl(Text(814), m_bExtraRight && (!m_bTabs || m_nTab == 0));
}

void CSysAccountPage::ShowTab(int n)
{
    if (!m_bTabs || n < 0 || n > 2)
        return;
    // Tab 2 is also disabled for such logins in InitControls; this check holds for calls that do
    // not come from the button.
    if (n == 2 && !SetupAccountRules::MayOpenArchive(m_nLoginAccount))
        return;
    m_pFrame->ClosePopups();
    m_nTab = n;
    for (int i = 0; i < 3; ++i)
        Tab(i).SetState(i == n ? SKIN_SELECTED : SKIN_NORMAL);
    const BOOL bAccount = n == 0;
    // Text 800 is left out because it captions box 0, which this layout keeps hidden. For the same
    // reason the loop over the boxes starts at 1.
    for (int id = 790; id <= 807; ++id)
        ShowControl(Text(id), bAccount && id != 800);
    for (int k = 1; k <= 7; ++k)
        ShowControl(RowCheck(k), bAccount);
    ShowControl(RowCheck(kExtraBox), bAccount && m_bExtraRight);
    ShowControl(Text(814), bAccount && m_bExtraRight);
    ShowControl(m_editName, bAccount);
    ShowControl(m_editPassword[0], bAccount);
    ShowControl(m_editPassword[1], bAccount);
    ShowControl(Bottom(ID_ADD), bAccount);
    ShowControl(Bottom(ID_LIVE_CH), bAccount && VersionAtLeast(3, 7));
    for (int id = 808; id <= 811; ++id)
        ShowControl(Text(id), n == 1);
    ShowControl(Text(812), n == 2);
    ShowControl(Text(813), n == 2);
    ShowControl(m_editPassword[2], n == 2);
    ShowControl(m_editPassword[3], n == 2);
    ShowControl(Bottom(ID_CHANGE), n == 2);
    if (n == 2)
        m_editPassword[2].SetFocus();
    // Repaints the page, so that OnEraseBkgnd draws the bitmap of the new m_nTab.
    Invalidate();
}

void CSysAccountPage::OnTab(int n)
{
    ShowTab(n);
}

void CSysAccountPage::OnBottomButton(int nId)
{
    if (nId == ID_LIVE_CH)
        m_pFrame->OpenSysAccountLiveChPage(m_nUser); // this page closes
    else if (nId == ID_ADD)
        OnAdd();
    else if (nId == ID_CHANGE)
        OnChange();
}

// ---- field clicks and choices -------------------------------------------------------------------------------

void CSysAccountPage::OpenList(CSkinStatic& field, int nCode, const std::vector<CString>& items, int nWidth)
{
    if (items.empty())
        return;
    auto request = std::make_unique<SetupPopupRequest>();
    std::memset(request.get(), 0, sizeof(SetupPopupRequest));
    // The request has a fixed number of text slots, so items beyond it are dropped. snprintf cuts
    // a text too long for its slot and still ends it with a zero.
    request->nCount = DWORD(std::min(items.size(), size_t(SETUP_POPUP_MAX_TEXTS)));
    for (DWORD i = 0; i < request->nCount; ++i)
    {
        const CString& s = items[i];
        std::snprintf(request->szText[i], SETUP_POPUP_TEXT_SIZE, "%s", static_cast<LPCTSTR>(s));
    }
    CRect rc;
    field.GetWindowRect(&rc);
    request->rcField = rc;
    request->nClickX = field.m_ptClick.x;
    request->nClickY = field.m_ptClick.y;
    request->nWidth = DWORD(nWidth);
    // The unique_ptr keeps ownership and frees the request when OpenList returns, so the pointer
    // is good for the length of this call. nCode is the value by which OnListResult tells the
    // fields apart.
    m_pFrame->OpenListPopup(this, nCode, request.get(), 0);
}

int CSysAccountPage::RowFieldAccount(int nId) const
{
    // Turns a control id back into an account row. Labels, other texts and the rows that layout 0
    // hides give -1, which OnTextClick takes as nothing to do.
    for (int a = 0; a < 5; ++a)
        if (kRowField[a] == nId)
            return a < (m_nMode == 0 ? 2 : 5) ? a : -1;
    return -1;
}

int CSysAccountPage::FieldOfAccountRow(int a) const
{
    return a >= 0 && a < 5 ? kRowField[a] : 0;
}

void CSysAccountPage::OnTextClick(int nId)
{
    const int L = m_nLoginAccount;
    const int U = m_nUser;
    if (m_nMode != 2)
    {
        const int a = RowFieldAccount(nId);
        if (a < 0)
            return;
        // Drops a half-typed entry before m_nUser moves on; otherwise it could be stored under the
        // newly clicked account.
        EnableEntry(FALSE);
        m_nUser = a;
        m_bHadName = Text(nId).GetWindowTextLength() > 0;
        std::vector<CString> items;
        if (m_bHadName)
            items = {m_actionItems.At(1), m_actionItems.At(2)};
        else
            items = {m_actionItems.At(0)};
        // The row number itself serves as the code, so OnListResult can compare it with m_nUser
        // and ignore a result for another row.
        OpenList(Text(nId), a, items, 140);
        return;
    }
    switch (nId)
    {
    case ID_ACCOUNT:
    {
        if (!SetupAccountRules::MayChooseAccount(L) || Text(nId).GetWindowTextLength() == 0)
            return;
        const std::vector<CString>& all = m_userItems.Items();
        // Login 1 is not offered account 0, so its list starts one later. OnListResult adds that 1
        // back, and the two places must change together.
        std::vector<CString> items(all.begin() + (L == 0 ? 0 : 1), all.end());
        OpenList(Text(nId), 0, items, 150);
        break;
    }
    case ID_NAME:
    {
        if (!SetupAccountRules::MayEditName(L, U, m_bTabs))
            return;
        EnableEntry(FALSE);
        std::vector<CString> items;
        // With tabs the list has the change action alone, even for an empty name, so deleting
        // can't be picked there. Without tabs a named account offers both change and delete, and
        // an unnamed one just the entry of a new one.
        if (m_bTabs || Text(nId).GetWindowTextLength() > 0)
        {
            m_bHadName = TRUE;
            items.push_back(m_actionItems.At(1));
            if (!m_bTabs)
                items.push_back(m_actionItems.At(2));
        }
        else
        {
            m_bHadName = FALSE;
            items.push_back(m_actionItems.At(0));
        }
        OpenList(Text(nId), 1, items, 140);
        break;
    }
    case ID_ON_OFF:
        if (SetupAccountRules::MayEditOnOff(L, U, m_bTabs) && Text(nId).GetWindowTextLength() > 0)
            OpenList(Text(nId), 2, m_onOffItems.Items(), 140);
        break;
    case ID_LOGOUT1:
    case ID_LOGOUT2:
        if (SetupAccountRules::MayEditLogout(L, U, m_bTabs) && Text(nId).GetWindowTextLength() > 0)
            OpenList(Text(nId), nId == ID_LOGOUT1 ? 3 : 4, m_logoutItems.Items(), 120);
        break;
    default:
        break;
    }
}

void CSysAccountPage::OnListResult(int nCode, int nIndex)
{
    // A negative index is no choice, so nothing changes.
    if (nIndex < 0)
        return;
    if (m_nMode != 2)
    {
        if (nCode == m_nUser)
            OnNameAction(nIndex);
        return;
    }
    SetupRecord& r = Rec();
    switch (nCode)
    {
    case 0:
    {
        // For login 1 the first item, index 0, is account 1; for login 0 the index is the account.
        // The result is still held against m_nUserCount before it is used.
        const int u = m_nLoginAccount == 0 ? nIndex : nIndex + 1;
        if (!SetupAccountRules::MayChooseAccount(m_nLoginAccount) || u >= m_nUserCount)
            return;
        m_nUser = u;
        ShowAccount();
        EnableEntry(FALSE);
        break;
    }
    case 1:
        OnNameAction(nIndex);
        break;
    case 2:
        // The rules are asked again on the result, although OnTextClick asked them before opening
        // the list. KeepsOwnAccess can only be asked here, as it needs the chosen value.
        if (nIndex <= 1 && SetupAccountRules::MayEditOnOff(m_nLoginAccount, m_nUser, m_bTabs) &&
            SetupAccountRules::KeepsOwnAccess(m_nLoginAccount, m_nUser, RIGHT_ROW_LOGIN2, BYTE(nIndex)))
        {
            if (BYTE* p = SetupAccountFields::Right(r, m_nUser, RIGHT_ROW_LOGIN2))
            {
                SetFieldText(Text(ID_ON_OFF), m_onOffItems.At(nIndex));
                *p = BYTE(nIndex);
            }
        }
        break;
    case 3:
    case 4:
        if (nIndex <= 3 && SetupAccountRules::MayEditLogout(m_nLoginAccount, m_nUser, m_bTabs))
        {
            // Codes 3 and 4 become 0 and 1, which select both the record field and the text
            // control. This relies on ID_LOGOUT2 directly following ID_LOGOUT1.
            if (BYTE* p = SetupAccountFields::Logout(r, m_nUser, nCode - 3))
            {
                SetFieldText(Text(ID_LOGOUT1 + nCode - 3), m_logoutItems.At(nIndex));
                *p = BYTE(nIndex);
            }
        }
        break;
    default:
        break;
    }
}

// Item 0: enter a new account or change the shown one; item 1 (of a named account): delete its name (the
// password slot keeps its value, so that password stays taken).
void CSysAccountPage::OnNameAction(int nIndex)
{
    SetupRecord& r = Rec();
    char* pName = m_nMode == 2 ? SetupAccountFields::Name(r, m_nUser)
                               : (m_nUser >= 0 && m_nUser < 5 ? r.m_szUserNameV1[m_nUser] : nullptr);
    if (pName == nullptr)
        return;
    if (nIndex == 0)
    {
        // The fields are enabled before the name is put in: EntryQualifies turns down a disabled
        // name field. The two password fields stay empty, so a change of name also needs the
        // password typed again.
        EnableEntry(TRUE);
        m_editName.SetWindowText(m_bHadName ? SetupFieldText(pName, SETUP_ACCOUNT_TEXT) : CString());
        FocusAndSelect(m_editName);
    }
    else if (nIndex == 1 && m_bHadName)
    {
        // FieldOfAccountRow finds the field of the row in layouts 0 and 1, while layout 2 has a
        // single name field.
        SetFieldText(Text(m_nMode == 2 ? ID_NAME : FieldOfAccountRow(m_nUser)), CString());
        std::memset(pName, 0, SETUP_ACCOUNT_TEXT);
    }
}

// ---- the rights boxes -------------------------------------------------------------------------------------

void CSysAccountPage::OnRowCheck(int nRow)
{
    if (m_nMode != 2 || nRow < 1 || nRow > kExtraBox)
        return;
    SetupRecord& r = Rec();
    BYTE* p = nRow == kExtraBox ? SetupAccountFields::ExtraRight(r, m_nUser)
                                : SetupAccountFields::Right(r, m_nUser, RightRowOfBox(nRow));
    // The box already shows its new state at this point, so a refused change has to be undone on
    // screen as well as kept out of the record.
    const BYTE byNew = IsRowChecked(nRow) ? 1 : 0;
    const int nRecordRow = nRow == kExtraBox ? -1 : RightRowOfBox(nRow);
    // The null test stands first because an account out of range has no field to write. Login 1 on
    // its own account without tabs passes MayEditRights, yet KeepsOwnAccess still refuses to clear
    // its setup right.
    const bool bAllowed = p != nullptr && SetupAccountRules::MayEditRights(m_nLoginAccount, m_nUser, m_bTabs) &&
                          (nRow != kExtraBox || m_bExtraRight) &&
                          SetupAccountRules::KeepsOwnAccess(m_nLoginAccount, m_nUser, nRecordRow, byNew);
    if (!bAllowed)
    {
        SetRowChecked(nRow, p != nullptr && *p == 1); // back to the stored value
        return;
    }
    *p = byNew;
}

// ---- entering an account ----------------------------------------------------------------------------------

CString CSysAccountPage::EditText(CEdit& edit) const
{
    CString s;
    // A field that was never attached reads as empty, which the callers treat like one left blank.
    if (edit.m_hWnd != nullptr)
        edit.GetWindowText(s);
    return s;
}

void CSysAccountPage::FocusAndSelect(CEdit& edit)
{
    if (edit.m_hWnd == nullptr)
        return;
    edit.SetFocus();
    edit.SetSel(0, -1);
}

void CSysAccountPage::EnableEntry(BOOL bEnable)
{
    if (!bEnable)
    {
        m_editName.SetWindowText("");
        m_editPassword[0].SetWindowText("");
        m_editPassword[1].SetWindowText("");
    }
    if (m_editName.m_hWnd != nullptr)
        m_editName.EnableWindow(bEnable);
    for (int i = 0; i < 2; ++i)
    {
        if (m_editPassword[i].m_hWnd != nullptr)
            m_editPassword[i].EnableWindow(bEnable);
    }
    // Must come after the fields are enabled or disabled, since EntryQualifies looks at the state
    // of the name field. In the other order ID_ADD would follow the previous state.
    Bottom(ID_ADD).Enable(bEnable && EntryQualifies());
}

bool CSysAccountPage::EntryQualifies() const
{
    // EditText takes a non-const CEdit, so the cast is needed to call it from a const method; the
    // fields are merely read.
    CSysAccountPage* self = const_cast<CSysAccountPage*>(this);
    // A disabled name field means that no entry is open, whatever text the fields hold.
    if (m_editName.m_hWnd == nullptr || !m_editName.IsWindowEnabled())
        return false;
    const CString strName = EditText(self->m_editName);
    const CString strPassword = EditText(self->m_editPassword[0]);
    const CString strConfirm = EditText(self->m_editPassword[1]);
    if (strName.IsEmpty() || strPassword.IsEmpty() || strConfirm.IsEmpty() || strPassword != strConfirm)
        return false;
    // The refused list counts in layout 2 alone, and not when the connection allows free
    // passwords. The match is exact, on the whole password.
    if (m_nMode == 2 && !m_bFreePassword)
    {
        for (const CString& strRefused : m_refusedPasswords)
            if (strPassword == strRefused)
                return false;
    }
    return true;
}

// Any change of the name, the password or its confirmation decides Add again.
void CSysAccountPage::OnEntryChange(UINT /*nId*/)
{
    Bottom(ID_ADD).Enable(EntryQualifies());
}

bool CSysAccountPage::NameTaken(const CString& strName) const
{
    SetupRecord& r = Rec();
    if (m_nMode == 2)
    {
        for (int u = 0; u < m_nUserCount; ++u)
        {
            // The account being edited is skipped, so it can keep its own name. Layout 2 ignores
            // case, so "Ann" clashes with "ann"; the comparison for layouts 0 and 1 below is exact
            // and lets both stand.
            if (u != m_nUser && SameIgnoringCase(SetupFieldText(SetupAccountFields::Name(r, u), SETUP_ACCOUNT_TEXT), strName))
                return true;
        }
        return false;
    }
    const int nAccounts = m_nMode == 0 ? 2 : 5;
    for (int a = 0; a < nAccounts; ++a)
    {
        if (a != m_nUser && SetupFieldText(r.m_szUserNameV1[a], SETUP_ACCOUNT_TEXT) == strName)
            return true;
    }
    return false;
}

// Looks through the accounts of layout 2, which is why OnAdd calls it in that layout only. The
// edited account is left out, so its present password may be entered again.
bool CSysAccountPage::PasswordTaken(const CString& strPassword) const
{
    SetupRecord& r = Rec();
    for (int u = 0; u < m_nUserCount; ++u)
    {
        if (u != m_nUser &&
            SameIgnoringCase(SetupFieldText(SetupAccountFields::Password(r, u), SETUP_ACCOUNT_TEXT), strPassword))
            return true;
    }
    return false;
}

void CSysAccountPage::StoreAccount(const CString& strName, const CString& strPassword)
{
    SetupRecord& r = Rec();
    char* pName = nullptr;
    char* pPassword = nullptr;
    if (m_nMode == 2)
    {
        pName = SetupAccountFields::Name(r, m_nUser);
        pPassword = SetupAccountFields::Password(r, m_nUser);
    }
    else if (m_nUser >= 0 && m_nUser < (m_nMode == 0 ? 2 : 5))
    {
        pName = r.m_szUserNameV1[m_nUser];
        pPassword = r.m_szUserPasswordV1[m_nUser];
    }
    // Tested before anything is written, so the name, the password and the field on the page
    // change together or not at all.
    if (pName == nullptr || pPassword == nullptr)
        return;
    SetFieldText(Text(m_nMode == 2 ? ID_NAME : FieldOfAccountRow(m_nUser)), strName);
    PutSlot(pName, strName);
    PutSlot(pPassword, strPassword);
}

void CSysAccountPage::OnAdd()
{
    // The entry is checked again as it stands: the name may have changed after the password.
    if (!EntryQualifies())
    {
        Bottom(ID_ADD).Enable(FALSE);
        return;
    }
    if (m_nMode == 2 && !SetupAccountRules::MayEditName(m_nLoginAccount, m_nUser, m_bTabs))
        return;
    // The cut comes before the checks for duplicates, so the text compared is the text stored: 35
    // characters would be checked and kept as their first 30. That is within the 31 that PutSlot
    // can hold.
    const CString strName = Cut(EditText(m_editName), 30);
    const CString strPassword = Cut(EditText(m_editPassword[0]), 30);
    if (NameTaken(strName))
    {
        // The entry stays open with the clashing text selected, ready to be typed over. A clash of
        // passwords is handled alike below, and nothing has been stored in either case.
        FocusAndSelect(m_editName);
        return;
    }
    if (m_nMode == 2 && !m_bFreePassword && PasswordTaken(strPassword))
    {
        FocusAndSelect(m_editPassword[0]);
        return;
    }
    StoreAccount(strName, strPassword);
    // Empties and disables the fields, so the next entry has to begin with a choice from the name
    // list again.
    EnableEntry(FALSE);
}

// ---- the archive-log password -----------------------------------------------------------------------------

void CSysAccountPage::OnArchiveEntryChange(UINT /*nId*/)
{
    const CString a = EditText(m_editPassword[2]);
    const CString b = EditText(m_editPassword[3]);
    Bottom(ID_CHANGE).Enable(!a.IsEmpty() && a == b && SetupAccountRules::MayOpenArchive(m_nLoginAccount));
}

void CSysAccountPage::OnChange()
{
    const CString a = EditText(m_editPassword[2]);
    // Applies the same conditions as OnArchiveEntryChange, so the password is stored only if they
    // still hold at the click.
    if (a.IsEmpty() || a != EditText(m_editPassword[3]) || !SetupAccountRules::MayOpenArchive(m_nLoginAccount))
        return;
    // The field holds 32 bytes with its terminator: at most 31 of text.
    PutSlot(Rec().m_szArchiveLogPassword, Cut(a, SETUP_ACCOUNT_TEXT - 1));
    // Emptying the fields raises EN_CHANGE, and OnArchiveEntryChange then disables ID_CHANGE until
    // a new pair is typed.
    m_editPassword[2].SetWindowText("");
    m_editPassword[3].SetWindowText("");
}

// ---- the live-channel page ----------------------------------------------------------------------------------

CSysAccountLiveChPage::CSysAccountLiveChPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = 1721;
}

// Finds the byte for one channel of the account shown, by account first and channel second. Null
// means that the account or the channel is out of range; InitControls shows that as off and
// SetChannel skips it.
BYTE* CSysAccountLiveChPage::Cell(int ch) const
{
    if (m_nAccount < 0 || m_nAccount >= SETUP_ACCOUNTS || ch < 0 || ch >= SETUP_CHANNELS)
        return nullptr;
    return &Rec().m_byLiveChRight[m_nAccount][ch];
}

void CSysAccountLiveChPage::InitControls()
{
    CDvrConnection* pConn = Connection();
    m_nLoginAccount = pConn != nullptr ? pConn->m_nAccountIdx.load() : 0;
    // Every row the page has is styled, and those past m_nChannels are then hidden. Channel
    // captions count from 1, so row 0 asks for channel 1.
    for (int ch = 0; ch < kRows; ++ch)
    {
        const int y = 6 + kRowPitch * ch;
        StyleRowCheck(RowCheck(ch), 6, y + 1);
        StyleCaption(Text(ID_TEXT + ch), CRect(28, y + 3, 88, y + 17), ChannelCaption(ch + 1), kLabelColour);
        StyleOnOffPair(ch, y);
        const BYTE* p = Cell(ch);
        SetPairState(ch, p != nullptr && *p == 1);
        const BOOL bShow = ch < m_nChannels;
        ShowControl(RowCheck(ch), bShow);
        ShowControl(Text(ID_TEXT + ch), bShow);
        ShowControl(RowOn(ch), bShow);
        ShowControl(RowOff(ch), bShow);
    }
    const UINT kTexts[3] = {SETUP_STR_ALL_CHECK, SETUP_STR_RETURN_ALL, 5583};
    const int kX[3] = {2, 103, 304};
    for (int i = 0; i < 3; ++i)
        StyleTextButton(Bottom(ID_BOTTOM + i), SETUP_BMP_BOTTOM_BUTTON, CRect(kX[i], 396, kX[i] + 97, 418),
                        LoadText(kTexts[i]), 0, TRUE, kButtonColours);
}

void CSysAccountLiveChPage::SetChannel(int nRow, BYTE byValue)
{
    // Logins 2 and up can look at the page but not change it, and without channels there is
    // nothing to set.
    if (m_nLoginAccount >= 2 || m_nChannels < 1)
        return;
    // ForEachAffectedRow hands over the rows that the click on nRow applies to. For each, the
    // record byte and the on/off pair are set together, so the page keeps showing what is stored.
    ForEachAffectedRow(nRow,
                       [this, byValue](int k)
                       {
                           if (BYTE* p = Cell(k))
                           {
                               *p = byValue;
                               SetPairState(k, byValue == 1);
                           }
                       });
}

void CSysAccountLiveChPage::OnBottomButton(int nId)
{
    // Going back is open to every login and passes the account along, so the account page can
    // return to it. The other buttons reach the base class for logins 0 and 1 only, matching the
    // limit in SetChannel.
    if (nId == ID_PREV)
        m_pFrame->OpenSysAccountPage(1, m_nAccount);
    else if (m_nLoginAccount < 2)
        CSetupPage::OnBottomButton(nId);
}
