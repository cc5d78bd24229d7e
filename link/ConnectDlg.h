// The connect dialog: the operator names the recorder to connect to (address, TCP port, user ID, password
// and a free description). After IDOK the fields hold what the connection needs: m_strAddress (the dotted
// address when a host name was resolved, otherwise the text as typed), m_nPort (1 to 65534), m_strUserID and
// m_strPassword (both non-empty) and m_strDescription.
//
// The dialog remembers the last server in the registry key Software\Orvane\ZR7400\IPSetup\ServerIP and adds
// or refreshes it in the connection history. The password stays in memory only: the registry value
// "Password" always receives 16 zero bytes and the history has no field for it.
#pragma once

#include "ConnectListDlg.h"

#define IDD_CONNECT 105
#define CONNECT_SERVER_KEY "Software\\Orvane\\ZR7400\\IPSetup\\ServerIP"
constexpr int CONNECT_DEFAULT_PORT = 2000;

class CConnectDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()

public:
    enum
    {
        IDD = IDD_CONNECT
    };
    // The longest texts the edits take.
    static constexpr int kMaxAddress = 256;
    static constexpr int kMaxPort = 5;
    static constexpr int kMaxUserID = 8;
    static constexpr int kMaxPassword = 8;
    static constexpr int kMaxDescription = 256;

    // pParent NULL: the owner's window (the main window) is the parent.
    CConnectDlg(CConnectOwner* pOwner, BYTE byOpacity, CWnd* pParent = nullptr);
    ~CConnectDlg() override;

    // The last server from the registry: address, port (a missing or unusable "Port" marks the default
    // port), user ID and description. The password is never read; it is always empty here.
    void ReadServerRegistry();
    // Writes the last server: the address as typed, the port, the user ID, 16 zero bytes as "Password" and
    // the description.
    void WriteServerRegistry();
    // Adds or refreshes the current server in the connection history (with a Log folder only); a full
    // history is reported with a message box and changes nothing.
    void AppendConnectHistory();
    // Fills the fields from the choice of the connection list: address, port, then (when user IDs are
    // remembered) user ID and password, and the description last.
    void TakeConnectListChoice(const CConnectListDlg& list);

    // Runs the connection list modally; its answer (IDOK when an entry was chosen).
    virtual INT_PTR RunConnectList(CConnectListDlg& list);
    // A skinned message box of one to three lines with an OK button.
    virtual void ShowMessage(const CString* pLines, int nLines);

    CIdEdit m_editAddress;
    CIdEdit m_editPort;
    CIdEdit m_editUserID;
    CIdEdit m_editPassword;
    CColorEdit m_editDescription;
    CString m_strAddress;
    CString m_strPort;
    CString m_strUserID;
    CString m_strPassword;
    CString m_strDescription;
    CSkinButton m_btnList;
    CSkinTextButton m_btnModify;
    CSkinTextButton m_btnDefault;
    CSkinTextButton m_btnOK;
    CSkinTextButton m_btnCancel;
    int m_nPort = CONNECT_DEFAULT_PORT;
    BOOL m_bDefaultPort = TRUE;
    CConnectOwner* m_pOwner;
    CConnectOwner m_defaultOwner;
    CBitmap m_bmpBack;
    CRect m_rcBack;
    CRect m_rcWindow;
    CBitmap m_bmpLabel[5];
    CRect m_rcLabel[5];
    BYTE m_byOpacity;
    BYTE m_bInitDone = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override; // OnConnectOK

    void OnConnectOK();
    // Puts the dialog's own port mode on the buttons and the port edit.
    void ShowPortMode();

    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnDefaultPort();
    afx_msg void OnModifyPort();
    afx_msg void OnConnectList();
    afx_msg void OnAddressChanged();
};

// The port typed in the port edit: its leading decimal digits (none gives 0). Large values stay large
// (above 65535) without overflowing.
int ParseConnectPort(LPCSTR pszText);
