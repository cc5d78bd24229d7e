// The connect dialog and the last-server entry of the registry.
#include "ConnectDlg.h"

#include "DialogLook.h"
#include "SkinMsgBox.h"
#include "TimeText.h"

#include <cstring>

namespace
{
// Bitmap numbers are looked up in the owner's resource module, under the ResourceHandleScope
// opened in OnInitDialog. The five labels follow the same row order as kStringLabel, so index i
// must mean the same row in both arrays.
constexpr UINT kBitmapBack = 2000;
constexpr UINT kBitmapLabel[5] = {2001, 2002, 2003, 2004, 2005};
constexpr UINT kBitmapButtons = 2009;
constexpr UINT kBitmapPortButtons = 2010;
constexpr UINT kBitmapList = 2014;

// Control numbers tie the edits and buttons of the dialog to DoDataExchange and to the message
// map. They have to agree with the dialog template, or the control is not found.
constexpr int kAddressId = 380;
constexpr int kUserIdId = 381;
constexpr int kPasswordId = 382;
constexpr int kPortId = 383;
constexpr int kDescriptionId = 384;
constexpr int kDefaultId = 385;
constexpr int kModifyId = 386;
constexpr int kListId = 993;

constexpr UINT kStringOK = 5541;
constexpr UINT kStringCancel = 5542;
constexpr UINT kStringModify = 5543;
constexpr UINT kStringDefault = 5495;
// Label texts: address, port, user ID, password, description.
constexpr UINT kStringLabel[5] = {5497, 5540, 5486, 5487, 5881};

// A COLORREF holds blue in its high byte and red in its low one, so 0x783C3C is red 0x3C, green
// 0x3C, blue 0x78: a dark blue.
constexpr COLORREF kEditText = 0x783C3C;

// Registry field sizes: what is written, and the read buffers.
constexpr DWORD kAddressBytes = 260;
// WriteTextValue stores exactly this many bytes and ReadTextValue offers a buffer of the same
// size. If the written size grew beyond the read size, the query would fail with ERROR_MORE_DATA
// and the field would come back unread.
constexpr DWORD kUserIdBytes = 16;
constexpr DWORD kPasswordBytes = 16;
constexpr DWORD kDescriptionBytes = 260;

// A text value of the key, cut to nMaxBytes whole characters. Anything but a REG_SZ that fits the read
// buffer of nBufferBytes leaves strValue as it is.
void ReadTextValue(HKEY hKey, LPCSTR pszName, DWORD nBufferBytes, int nMaxBytes, CString& strValue)
{
    // The extra byte stays zero: the registry does not promise a terminator on a REG_SZ, and a
    // value that fills all 260 bytes still ends inside the array.
    char szBuffer[kAddressBytes + 1];
    if (nBufferBytes > kAddressBytes)
    {
        nBufferBytes = kAddressBytes;
    }
    memset(szBuffer, 0, sizeof(szBuffer));
    DWORD dwType = REG_NONE;
    DWORD cbData = nBufferBytes;
    if (RegQueryValueExA(hKey, pszName, nullptr, &dwType, reinterpret_cast<LPBYTE>(szBuffer), &cbData) !=
            ERROR_SUCCESS ||
        dwType != REG_SZ)
    {
        return;
    }
    // nMaxBytes + 1 is passed on as the size of this array, so a caller's limit may be at most
    // 260.
    char szField[kAddressBytes + 1];
    CopyTextField(szField, size_t(nMaxBytes) + 1, szBuffer, nBufferBytes);
    strValue = szField;
}

// A text written zero-filled into a value of exactly nBytes bytes.
void WriteTextValue(HKEY hKey, LPCSTR pszName, const CString& strValue, DWORD nBytes)
{
    // The value's size does not depend on the text: a user ID of 5 characters is still written as
    // 16 bytes. The clamp keeps RegSetValueExA from reading beyond this buffer.
    char szBuffer[kAddressBytes];
    if (nBytes > sizeof(szBuffer))
    {
        nBytes = sizeof(szBuffer);
    }
    CopyTextField(szBuffer, nBytes, strValue);
    RegSetValueExA(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(szBuffer), nBytes);
}

// A text cut to nMaxBytes whole characters (what an edit limited to that length can hold).
CString CutText(LPCSTR pszText, int nMaxBytes)
{
    // As in ReadTextValue, the limit must not exceed 260, because nMaxBytes + 1 is given as the
    // room in this array.
    char szField[kAddressBytes + 1];
    CopyTextField(szField, size_t(nMaxBytes) + 1, pszText);
    return CString(szField);
}
} // namespace

// Reads the leading digits only and stops at the first other character: "2000x" gives 2000, while
// null, an empty text or " 80" gives 0. There is no error result; OnConnectOK refuses whatever
// falls outside 1 to 65534.
int ParseConnectPort(LPCSTR pszText)
{
    int nPort = 0;
    for (const char* p = pszText ? pszText : ""; *p >= '0' && *p <= '9'; ++p)
    {
        nPort = nPort * 10 + (*p - '0');
        // Capping at each digit keeps the sum within an int for text of any length: the largest
        // value before the cap is 1000000 * 10 + 9 = 10000009.
        if (nPort > 1000000)
        {
            nPort = 1000000; // far beyond any port: refused all the same
        }
    }
    return nPort;
}

BEGIN_MESSAGE_MAP(CConnectDlg, CDialog)
    ON_WM_NCHITTEST()
    ON_WM_ERASEBKGND()
    ON_BN_CLICKED(kDefaultId, OnDefaultPort)
    ON_BN_CLICKED(kModifyId, OnModifyPort)
    ON_BN_CLICKED(kListId, OnConnectList)
    ON_EN_CHANGE(kAddressId, OnAddressChanged)
    ON_EN_CHANGE(kPortId, OnAddressChanged)
END_MESSAGE_MAP()

CConnectDlg::CConnectDlg(CConnectOwner* pOwner, BYTE byOpacity, CWnd* pParent)
    : CDialog(IDD, pParent != nullptr || pOwner == nullptr ? pParent : pOwner->GetOwnerWindow()),
      m_pOwner(pOwner ? pOwner : &m_defaultOwner), m_rcBack(0, 0, 356, 182), m_rcWindow(0, 0, 356, 182),
      m_byOpacity(byOpacity)
{
    for (int i = 0; i < 5; ++i)
    {
        // Rows are 23 pixels apart and 15 high; row 2 runs from 24 + 46 = 70 to 39 + 46 = 85.
        // OnInitDialog sets the same rectangles again, so a change of layout has to be made in
        // both places.
        m_rcLabel[i].SetRect(14, 24 + 23 * i, 120, 39 + 23 * i);
    }
}

CConnectDlg::~CConnectDlg() = default;

// UpdateData(TRUE) brings the edits into the strings, UpdateData(FALSE) shows the strings in the
// edits. Each DDV_MaxChars stands right after the DDX_Text of its field, since a failed check puts
// the focus back on the control exchanged last and makes UpdateData return FALSE.
void CConnectDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kAddressId, m_editAddress);
    DDX_Control(pDX, kPortId, m_editPort);
    DDX_Control(pDX, kUserIdId, m_editUserID);
    DDX_Control(pDX, kPasswordId, m_editPassword);
    DDX_Control(pDX, kDescriptionId, m_editDescription);
    DDX_Control(pDX, kListId, m_btnList);
    DDX_Control(pDX, kModifyId, m_btnModify);
    DDX_Control(pDX, kDefaultId, m_btnDefault);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Text(pDX, kAddressId, m_strAddress);
    DDV_MaxChars(pDX, m_strAddress, kMaxAddress);
    DDX_Text(pDX, kPortId, m_strPort);
    DDV_MaxChars(pDX, m_strPort, kMaxPort);
    DDX_Text(pDX, kUserIdId, m_strUserID);
    DDV_MaxChars(pDX, m_strUserID, kMaxUserID);
    DDX_Text(pDX, kPasswordId, m_strPassword);
    DDV_MaxChars(pDX, m_strPassword, kMaxPassword);
    DDX_Text(pDX, kDescriptionId, m_strDescription);
    DDV_MaxChars(pDX, m_strDescription, kMaxDescription);
}

BOOL CConnectDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Mutes OnAddressChanged while the fields are filled. Setting the address edit sends a change
    // notice, which would otherwise empty m_strDescription after ReadServerRegistry read it and
    // before it is shown.
    m_bInitDone = 0;
    {
        zr::ResourceHandleScope scope(m_pOwner->GetResourceModule());
        // A CBitmap must hold no handle when a new one is loaded into it, so the old one goes
        // first; this lets the same dialog object be initialised more than once.
        m_bmpBack.DeleteObject();
        m_bmpBack.LoadBitmap(kBitmapBack);
        StyleCaptionButton(m_btnOK, kBitmapButtons, kStringOK);
        StyleCaptionButton(m_btnCancel, kBitmapButtons, kStringCancel);
        m_btnList.SetBitmap(kBitmapList);
        StyleCaptionButton(m_btnModify, kBitmapPortButtons, kStringModify);
        StyleCaptionButton(m_btnDefault, kBitmapPortButtons, kStringDefault);
        for (int i = 0; i < 5; ++i)
        {
            m_bmpLabel[i].DeleteObject();
            m_bmpLabel[i].LoadBitmap(kBitmapLabel[i]);
            m_rcLabel[i].SetRect(14, 24 + 23 * i, 120, 39 + 23 * i);
        }
    }

    m_rcBack.SetRect(0, 0, 356, 182);
    m_rcWindow.SetRect(0, 0, 356, 182);
    // The size is set first, at the origin, and CenterOnMonitor then finds the position.
    MoveWindow(0, 0, 356, 182);
    CenterOnMonitor(this);

    ReadServerRegistry();
    m_editAddress.SetWindowText(m_strAddress);
    m_btnList.EnableWindow(TRUE);
    // Only the edits are blanked here; m_strUserID keeps the stored ID until the next
    // UpdateData(TRUE). In the other branch the password edit starts blank too, as
    // ReadServerRegistry empties m_strPassword.
    if (!m_pOwner->IsRememberPassword())
    {
        m_editUserID.SetWindowText("");
        m_editPassword.SetWindowText("");
    }
    else
    {
        m_editUserID.SetWindowText(m_strUserID);
        m_editPassword.SetWindowText(m_strPassword);
    }
    m_editDescription.SetWindowText(m_strDescription);

    m_btnOK.MoveWindow(138, 148, 100, 27);
    m_btnCancel.MoveWindow(244, 148, 100, 27);
    m_btnList.MoveWindow(327, 20, 17, 23);
    // Both port buttons share one place. ShowPortMode, OnDefaultPort, OnModifyPort and
    // TakeConnectListChoice therefore show one and hide the other in pairs.
    m_btnModify.MoveWindow(246, 41, 100, 27);
    m_btnDefault.MoveWindow(246, 41, 100, 27);
    m_editAddress.MoveWindow(130, 23, 152, 16);
    m_editPort.MoveWindow(130, 46, 107, 16);
    m_editUserID.MoveWindow(130, 69, 210, 16);
    m_editPassword.MoveWindow(130, 93, 210, 16);
    m_editDescription.MoveWindow(130, 116, 210, 16);
    m_editAddress.SetTextColor(kEditText);
    m_editPort.SetTextColor(kEditText);
    m_editUserID.SetTextColor(kEditText);
    m_editPassword.SetTextColor(kEditText);
    m_editDescription.SetTextColor(kEditText);

    ShowPortMode();

    SetLayeredOpacity(m_hWnd, m_byOpacity);
    m_bInitDone = 1;
    return TRUE;
}

// Brings the buttons and the port edit in line with m_bDefaultPort. The edit is disabled and left
// empty in default mode, which does no harm because OnConnectOK then ignores its text and takes
// CONNECT_DEFAULT_PORT.
void CConnectDlg::ShowPortMode()
{
    if (m_bDefaultPort)
    {
        m_btnModify.ShowWindow(SW_SHOW);
        m_btnDefault.ShowWindow(SW_HIDE);
        m_editPort.SetWindowText("");
        m_editPort.EnableWindow(FALSE);
    }
    else
    {
        m_btnDefault.ShowWindow(SW_SHOW);
        m_btnModify.ShowWindow(SW_HIDE);
        CString strPort;
        strPort.Format("%d", m_nPort);
        m_editPort.SetWindowText(strPort);
        m_editPort.EnableWindow(TRUE);
    }
}

void CConnectDlg::ReadServerRegistry()
{
    // Emptied before the key is opened, so the early return leaves no password behind either.
    m_strPassword.Empty();
    HKEY hKey = nullptr;
    // Creating the key instead of opening it makes a first run work: the key is then empty, the
    // texts keep their values and the port falls back to the default. If this call fails, the
    // texts and the port mode stay as they were.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, CONNECT_SERVER_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
    {
        return;
    }
    ReadTextValue(hKey, "IP", kAddressBytes, kMaxAddress, m_strAddress);

    // A stored port marks the own-port mode; a value of another type, size or outside 1 to 65534 is
    // treated as missing (the default port), since the dialog could never send it.
    DWORD dwPort = 0;
    DWORD dwType = REG_NONE;
    DWORD cbData = sizeof(dwPort);
    if (RegQueryValueExA(hKey, "Port", nullptr, &dwType, reinterpret_cast<LPBYTE>(&dwPort), &cbData) ==
            ERROR_SUCCESS &&
        dwType == REG_DWORD && cbData == sizeof(dwPort) && dwPort >= 1 && dwPort <= 65534)
    {
        m_nPort = int(dwPort);
        m_bDefaultPort = FALSE;
    }
    else
    {
        m_nPort = CONNECT_DEFAULT_PORT;
        m_bDefaultPort = TRUE;
    }

    ReadTextValue(hKey, "ID", kUserIdBytes, kMaxUserID, m_strUserID);
    ReadTextValue(hKey, "Description", kDescriptionBytes, kMaxDescription, m_strDescription);
    RegCloseKey(hKey);
}

// Called from OnConnectOK once the port is known to lie within 1 to 65534, the range
// ReadServerRegistry accepts. A key that cannot be opened is passed over silently and the connect
// goes on.
void CConnectDlg::WriteServerRegistry()
{
    HKEY hKey = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, CONNECT_SERVER_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
    {
        return;
    }
    WriteTextValue(hKey, "IP", m_strAddress, kAddressBytes);
    // The port is written in default mode as well, so the next ReadServerRegistry finds a valid
    // value and starts in own-port mode.
    const DWORD dwPort = DWORD(m_nPort);
    RegSetValueExA(hKey, "Port", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwPort), sizeof(dwPort));
    WriteTextValue(hKey, "ID", m_strUserID, kUserIdBytes);
    // The password is never stored: the value only ever holds zeros.
    const BYTE zeros[kPasswordBytes] = {};
    RegSetValueExA(hKey, "Password", 0, REG_SZ, zeros, sizeof(zeros));
    WriteTextValue(hKey, "Description", m_strDescription, kDescriptionBytes);
    RegCloseKey(hKey);
}

void CConnectDlg::AppendConnectHistory()
{
    if (!m_pOwner->IsLogDirOk())
    {
        return;
    }
    const ConnectRecord record =
        MakeConnectRecord(m_strAddress, DWORD(m_nPort), m_strUserID, m_strDescription);
    const CString strPath = ConnectHistoryPath(m_pOwner->GetStorageRoot());
    // Only a full list is reported to the operator; any other result is ignored, and in no case is
    // the connect held up.
    if (AppendConnectHistoryFile(strPath, record) == CONNECT_APPEND_FULL)
    {
        const CString lines[3] = {"The Connection list is full.", "New addresses will not be logged",
                                  "until you clear unused addresses from the list."};
        ShowMessage(lines, 3);
    }
}

void CConnectDlg::ShowMessage(const CString* pLines, int nLines)
{
    if (nLines < 1 || nLines > 3)
    {
        return;
    }
    CSkinMsgBox box(this, m_pOwner->GetNoticeOpacity(), m_pOwner->GetResourceModule());
    box.m_nLines = nLines;
    box.m_nMode = 1;
    CClientDC dc(this);
    for (int i = 0; i < nLines; ++i)
    {
        CopyTextField(box.m_szLine[i], sizeof(box.m_szLine[i]), pLines[i]);
        // Widths are measured with this dialog's device context and widened by a fifth, cut to
        // whole pixels: 101 becomes 121.
        box.m_nLineWidth[i] = int(dc.GetTextExtent(pLines[i], pLines[i].GetLength()).cx * 1.2);
    }
    box.DoModal();
}

BOOL CConnectDlg::OnEraseBkgnd(CDC* pDC)
{
    DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpBack.GetSafeHandle()), m_rcBack, FALSE, 0);
    LOGFONT lf{};
    CFont font;
    CFont* pOldFont = nullptr;
    // If either step fails, pOldFont stays null and the labels are drawn in the font the context
    // already has.
    if (GetBoldLogFont(this, &lf, 9) && font.CreateFontIndirect(&lf))
    {
        pOldFont = pDC->SelectObject(&font);
    }
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crOld = pDC->SetTextColor(0xFFFFFF);
    CString labels[5];
    {
        zr::ResourceHandleScope scope(m_pOwner->GetResourceModule());
        for (int i = 0; i < 5; ++i)
        {
            labels[i] = LoadLinkText(kStringLabel[i]);
        }
    }
    for (int i = 0; i < 5; ++i)
    {
        // The bitmap has to come before its caption, since both fill the same rectangle.
        DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpLabel[i].GetSafeHandle()), m_rcLabel[i], FALSE, 0);
        CRect rcText = m_rcLabel[i];
        pDC->DrawText(labels[i], -1, &rcText, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    pDC->SetTextColor(crOld);
    pDC->SetBkMode(nOldMode);
    if (pOldFont)
    {
        // The local font is destroyed on return and must not be selected in the context at that
        // moment.
        pDC->SelectObject(pOldFont);
    }
    return TRUE;
}

LRESULT CConnectDlg::OnNcHitTest(CPoint point)
{
    return FaceHitTest(this, CDialog::OnNcHitTest(point), point, m_rcWindow);
}

// Changing the port text also runs OnAddressChanged, which empties the description. m_nPort is
// left alone here; OnConnectOK works it out from m_bDefaultPort.
void CConnectDlg::OnDefaultPort()
{
    m_btnModify.ShowWindow(SW_SHOW);
    m_btnDefault.ShowWindow(SW_HIDE);
    m_btnModify.Invalidate();
    m_editPort.SetWindowText("2000");
    m_editPort.EnableWindow(FALSE);
    m_bDefaultPort = TRUE;
    UpdateData(TRUE);
}

// Leaves the port empty for typing. Until digits are entered, ParseConnectPort gives 0 and
// OnConnectOK refuses to go on.
void CConnectDlg::OnModifyPort()
{
    m_btnDefault.ShowWindow(SW_SHOW);
    m_btnModify.ShowWindow(SW_HIDE);
    m_btnDefault.Invalidate();
    m_editPort.SetWindowText("");
    m_editPort.EnableWindow(TRUE);
    m_editPort.SetFocus();
    m_bDefaultPort = FALSE;
    m_strPort.Empty();
    UpdateData(TRUE);
}

void CConnectDlg::OnAddressChanged()
{
    // Change notices also come from the program's own SetWindowText calls, so code that must keep
    // the description clears m_bInitDone around them.
    if (!m_bInitDone)
    {
        return;
    }
    // A description belongs to one server.
    m_editDescription.SetWindowText("");
    m_strDescription.Empty();
}

INT_PTR CConnectDlg::RunConnectList(CConnectListDlg& list)
{
    return list.DoModal();
}

void CConnectDlg::OnConnectList()
{
    if (!m_pOwner->IsLogDirOk())
    {
        return;
    }
    CConnectListDlg list(m_pOwner, 255, this);
    // The dialog stays hidden while the list is open and while a choice is copied, and reappears
    // whatever the result was.
    ShowWindow(SW_HIDE);
    if (RunConnectList(list) == IDOK)
    {
        TakeConnectListChoice(list);
    }
    ShowWindow(SW_SHOW);
}

void CConnectDlg::TakeConnectListChoice(const CConnectListDlg& list)
{
    // An imported entry can carry longer texts than the edits take: they are cut to the edits' limits, so
    // the data exchange that follows accepts them.
    m_editAddress.SetWindowText(CutText(list.m_strAddress, kMaxAddress));
    m_editPort.SetWindowText(CutText(list.m_strPort, kMaxPort));
    // The port taken from the list is the one used: it ends a marked default port, which would otherwise
    // connect to 2000 while the edit shows the list's port.
    if (m_bDefaultPort)
    {
        m_bDefaultPort = FALSE;
        m_btnDefault.ShowWindow(SW_SHOW);
        m_btnModify.ShowWindow(SW_HIDE);
        m_editPort.EnableWindow(TRUE);
    }
    if (m_pOwner->IsRememberPassword())
    {
        m_editUserID.SetWindowText(CutText(list.m_strUserID, kMaxUserID));
        m_editPassword.SetWindowText(CutText(list.m_strPassword, kMaxPassword));
    }
    else
    {
        m_editUserID.SetWindowText("");
        m_editPassword.SetWindowText("");
    }
    // Must come after the address and port are set: each of those changes runs OnAddressChanged,
    // which would wipe a description filled in earlier.
    m_editDescription.SetWindowText(CutText(list.m_strDescription, kMaxDescription));
    UpdateData(TRUE);
}

// The base class's OnOK is not called, as it would close the dialog even when OnConnectOK refuses
// the input.
void CConnectDlg::OnOK()
{
    OnConnectOK();
}

void CConnectDlg::OnConnectOK()
{
    if (!UpdateData(TRUE))
    {
        return;
    }

    m_nPort = m_bDefaultPort ? CONNECT_DEFAULT_PORT : ParseConnectPort(m_strPort);
    // The text "65535" and an empty text (0) are both refused here; the port edit is emptied and
    // the dialog stays open.
    if (m_nPort < 1 || m_nPort > 65534)
    {
        m_editPort.SetFocus();
        m_editPort.SetWindowText("");
        return;
    }

    m_editAddress.GetWindowText(m_strAddress);
    m_editUserID.GetWindowText(m_strUserID);
    m_editPassword.GetWindowText(m_strPassword);
    m_editDescription.GetWindowText(m_strDescription);
    if (m_strAddress.IsEmpty() || m_strUserID.IsEmpty() || m_strPassword.IsEmpty())
    {
        return;
    }

    // Both keep the address as typed, before any name resolution.
    WriteServerRegistry();
    AppendConnectHistory();

    WSADATA wsaData;
    if (WSAStartup(MAKEWORD(2, 2), &wsaData) == 0)
    {
        // This lookup blocks the dialog until it is answered. When it fails, the address goes on
        // as typed.
        const hostent* pHost = gethostbyname(m_strAddress);
        if (pHost != nullptr && pHost->h_name != nullptr && !IsNumericAddress(pHost->h_name) &&
            pHost->h_addr_list != nullptr && pHost->h_addr_list[0] != nullptr && pHost->h_length >= 4)
        {
            // Unsigned bytes matter for the text: 0xC0 has to print as 192, not -64. The h_length
            // test above ensures that four bytes are there.
            const unsigned char* pAddr = reinterpret_cast<const unsigned char*>(pHost->h_addr_list[0]);
            m_strAddress.Format("%d.%d.%d.%d", pAddr[0], pAddr[1], pAddr[2], pAddr[3]);
        }
        // The hostent belongs to Winsock, so the address is formatted into m_strAddress before
        // this call. It runs only after a successful WSAStartup, keeping the two in balance.
        WSACleanup();
    }

    // The fields are shown once more as they are handed over; that is no edit by the operator, so the
    // description stays (a resolved address would otherwise empty it).
    m_bInitDone = 0;
    UpdateData(FALSE);
    m_bInitDone = 1;
    EndDialog(IDOK);
}
