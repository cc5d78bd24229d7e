// The connection list: the recorders this client has connected to, newest first. The operator picks one to
// fill the connect dialog, deletes entries, edits an entry's description, and imports or exports lists. The
// dialog works on heap copies of the history (CConnectHistory) and writes them back to Log/ConnectInfoEx.log
// whenever it closes, on OK and on Cancel alike. No password is ever shown, kept or written.
//
// The connect dialog and this list reach the main window through CConnectOwner: its resource module, the
// storage root, whether the Log folder exists, whether user IDs are remembered and the opacity of message
// boxes. The main window implements it; the defaults describe a client without a Log folder.
#pragma once

#include "ConnectHistory.h"
#include "SkinButton.h"
#include "SkinEdit.h"
#include "SkinListCtrl.h"
#include "SkinPaint.h"

#define IDD_CONNECT_LIST 992

class CConnectOwner
{
public:
    virtual ~CConnectOwner() = default;

    // The main window, owner of message boxes; NULL for none.
    virtual CWnd* GetOwnerWindow() { return nullptr; }
    // The resource module of the skin and the texts (`CMainDlg.m_hResDll`).
    virtual HINSTANCE GetResourceModule() { return nullptr; }
    // The storage root (`CMainDlg.m_strLocation`); the history lies in its Log folder.
    virtual CString GetStorageRoot() { return CString(); }
    // `CMainDlg.m_bLogDirOk`: the Log folder exists, so the history can be kept.
    virtual BOOL IsLogDirOk() { return FALSE; }
    // `CMainDlg.m_bRememberPassword`: user IDs are shown and taken over.
    virtual BOOL IsRememberPassword() { return TRUE; }
    // `CMainDlg.m_byOpacity` of notice and message boxes.
    virtual BYTE GetNoticeOpacity() { return 255; }
};

// The history file below a storage root.
CString ConnectHistoryPath(const CString& strLocation);
// The folder the import and export dialogs start in.
CString ConnectListFolder(const CString& strLocation);

// The column set-up of the system's report lists: text colour, grid lines, full-row selection and flat
// scroll bars, then nColumns (1 to 6) left-aligned untitled columns of the given widths. Removes no column.
void SetupListColumns(CListCtrl* pList, int nColumns, int nWidth0, int nWidth1, int nWidth2, int nWidth3,
                      int nWidth4, int nWidth5);

// Chooses the file of an import (bOpen) or an export: the full path in strPath, FALSE when the operator
// cancels. pszFolder is the folder to start in. The common file dialog chooses unless another chooser is
// installed; nullptr puts the file dialog back.
using ConnectListFileChooser = BOOL (*)(CWnd* pParent, BOOL bOpen, LPCSTR pszFolder, CString& strPath);
void SetConnectListFileChooser(ConnectListFileChooser pfnChoose);

class CConnectListDlg : public CDialog, public CConnectHistory
{
    DECLARE_MESSAGE_MAP()

public:
    enum
    {
        IDD = IDD_CONNECT_LIST
    };

    CConnectListDlg(CConnectOwner* pOwner, BYTE byOpacity, CWnd* pParent = nullptr);
    ~CConnectListDlg() override;

    BOOL DestroyWindow() override;

    // Reads the history file of the storage root (empty list when it cannot be opened).
    void LoadConnectHistory();
    using CConnectHistory::LoadConnectHistory;
    // Rows for every held entry, in list order: address, port, (user ID,) description.
    void FillConnectList();
    // Writes the held entries to the history file (only with a Log folder).
    void SaveConnectHistory();
    using CConnectHistory::SaveConnectHistory;
    // The Import and Export buttons.
    void ImportConnectList();
    void ExportConnectList();
    using CConnectHistory::ExportConnectList;
    using CConnectHistory::ImportConnectList;

    // The duplicate questions of an import (message boxes).
    BOOL AskOverwriteAll() override;
    BOOL AskOverwriteEntry(const ConnectRecord& imported) override;

    // The import and export file choice through the installed chooser.
    virtual BOOL ChooseListFile(BOOL bOpen, CString& strPath);
    // A skinned message box of one to three lines (nMode 1: OK only, else OK and Cancel); TRUE for OK.
    virtual BOOL AskMessage(const CString* pLines, int nLines, int nMode);

    CSkinListCtrl m_list;
    CSkinTextButton m_btnOK;
    CSkinTextButton m_btnCancel;
    CSkinTextButton m_btnDelete;
    CSkinTextButton m_btnEdit;
    CSkinTextButton m_btnSave;
    CSkinTextButton m_btnImport;
    CSkinTextButton m_btnExport;
    CColorEdit m_editDescription;

    int m_nSel = -1;
    CString m_strAddress;
    CString m_strPort;
    CString m_strUserID;
    CString m_strPassword;
    CString m_strDescription;

    CConnectOwner* m_pOwner;
    CConnectOwner m_defaultOwner;
    CBitmap m_bmpBack;
    CRect m_rcBack;
    BYTE m_byOpacity;
    BOOL m_bUserIdColumn = FALSE;  // the rows carry the user ID column
    BOOL m_bHistoryLoaded = FALSE; // the file was read, or there is none yet: closing may write it

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override; // OnChooseConnect

    void OnChooseConnect();
    // Browsing: the description edit empty and disabled, Edit shown, Save hidden.
    void StopEditing();
    void EnableEntryButtons(BOOL bEnable);

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnConnectItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeleteConnect();
    afx_msg void OnEditConnect();
    afx_msg void OnSaveConnect();
    afx_msg void OnImportConnect();
    afx_msg void OnExportConnect();
};
