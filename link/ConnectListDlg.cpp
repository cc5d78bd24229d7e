// The connection list dialog and the column set-up shared by the system's report lists.
#include "ConnectListDlg.h"

#include "DialogLook.h"
#include "SkinMsgBox.h"
#include "TimeText.h"

#include <cstring>

namespace
{
constexpr UINT kBitmapBack = 2015;
constexpr UINT kBitmapButtons = 2009;

constexpr int kListId = 914;
constexpr int kDeleteId = 480;
constexpr int kEditId = 481;
constexpr int kSaveId = 482;
constexpr int kImportId = 483;
constexpr int kExportId = 484;
constexpr int kDescriptionId = 530;

constexpr UINT kStringOK = 5541;
constexpr UINT kStringCancel = 5542;
constexpr UINT kStringDelete = 5242;
constexpr UINT kStringEdit = 5241;
constexpr UINT kStringSave = 5016;
constexpr UINT kStringImport = 6110;
constexpr UINT kStringExport = 6111;
constexpr UINT kStringDuplicate = 6112;
constexpr UINT kStringOverwrite = 6113;

constexpr const char* kFace = "Arial Bold";

// The common file dialog: the history files' filter, no default extension, starting in the Log folder.
BOOL ChooseWithFileDialog(CWnd* pParent, BOOL bOpen, LPCSTR pszFolder, CString& strPath)
{
    CFileDialog dialog(bOpen, "", nullptr, OFN_EXPLORER, "(*.log)|*.log|", pParent);
    // The dialog keeps just the pointer, so the folder text must stay valid until DoModal returns.
    dialog.m_ofn.lpstrInitialDir = pszFolder;
    if (dialog.DoModal() != IDOK)
    {
        return FALSE;
    }
    strPath = dialog.GetPathName();
    return TRUE;
}

ConnectListFileChooser g_pfnChooseFile = &ChooseWithFileDialog;

// The width a message box gives a line: its text extent in pWnd's device context, widened by a fifth.
int LineWidth(CWnd* pWnd, const CString& text)
{
    // The extent is measured with whatever font this device context has selected. An extent of 100
    // gives a width of 120.
    CClientDC dc(pWnd);
    const CSize size = dc.GetTextExtent(text, text.GetLength());
    return int(size.cx * 1.2);
}
} // namespace

CString ConnectListFolder(const CString& strLocation)
{
    // The trailing backslash is part of the result, so ConnectHistoryPath can append the file name
    // directly: "D:\Data" leads to "D:\Data\Log\ConnectInfoEx.log".
    return strLocation + "\\Log\\";
}

CString ConnectHistoryPath(const CString& strLocation)
{
    return ConnectListFolder(strLocation) + CONNECT_HISTORY_FILE;
}

void SetConnectListFileChooser(ConnectListFileChooser pfnChoose)
{
    // A null argument puts the common file dialog back, so the pointer never becomes null through
    // this call.
    g_pfnChooseFile = pfnChoose != nullptr ? pfnChoose : &ChooseWithFileDialog;
}

void SetupListColumns(CListCtrl* pList, int nColumns, int nWidth0, int nWidth1, int nWidth2, int nWidth3,
                      int nWidth4, int nWidth5)
{
    if (pList == nullptr || pList->m_hWnd == nullptr)
    {
        return;
    }
    const int widths[6] = {nWidth0, nWidth1, nWidth2, nWidth3, nWidth4, nWidth5};
    // There are six widths, so a larger count would read past the array. Widths beyond nColumns
    // are ignored, which is why callers pass 0 for them.
    if (nColumns > 6)
    {
        nColumns = 6;
    }
    // The colour is a COLORREF, with blue in the high byte: red 60, green 60, blue 120.
    pList->SetTextColor(0x783C3C);
    // The styles are added to those already set, so others chosen for the list survive.
    pList->SetExtendedStyle(pList->GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT |
                            LVS_EX_FLATSB);
    for (int i = 0; i < nColumns; ++i)
    {
        char szTitle[1] = {'\0'};
        LVCOLUMN column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = widths[i];
        column.pszText = szTitle;
        column.iSubItem = i;
        pList->InsertColumn(i, &column);
        pList->SetColumn(i, &column);
    }
}

// ---- CConnectListDlg ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CConnectListDlg, CDialog)
    ON_WM_NCHITTEST()
    ON_WM_ERASEBKGND()
    ON_NOTIFY(LVN_ITEMCHANGED, kListId, OnConnectItemChanged)
    ON_BN_CLICKED(kDeleteId, OnDeleteConnect)
    ON_BN_CLICKED(kEditId, OnEditConnect)
    ON_BN_CLICKED(kSaveId, OnSaveConnect)
    ON_BN_CLICKED(kImportId, OnImportConnect)
    ON_BN_CLICKED(kExportId, OnExportConnect)
END_MESSAGE_MAP()

CConnectListDlg::CConnectListDlg(CConnectOwner* pOwner, BYTE byOpacity, CWnd* pParent)
    : CDialog(IDD, pParent), m_pOwner(pOwner ? pOwner : &m_defaultOwner), m_rcBack(0, 0, 433, 457),
      m_byOpacity(byOpacity)
{
    // -1 means no entry is chosen. Otherwise m_nSel is both the row in the list control and the
    // index into m_apEntries, so the two must stay in the same order.
    m_nSel = -1;
}

CConnectListDlg::~CConnectListDlg() = default;

void CConnectListDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kListId, m_list);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, kDeleteId, m_btnDelete);
    DDX_Control(pDX, kEditId, m_btnEdit);
    DDX_Control(pDX, kSaveId, m_btnSave);
    DDX_Control(pDX, kImportId, m_btnImport);
    DDX_Control(pDX, kExportId, m_btnExport);
    DDX_Control(pDX, kDescriptionId, m_editDescription);
}

BOOL CConnectListDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the control members to their windows.
    // Styling, filling and moving them has to come after it.
    CDialog::OnInitDialog();
    {
        // The block ends the life of the scope object as soon as the bitmaps and captions are
        // loaded, before the history is read.
        zr::ResourceHandleScope scope(m_pOwner->GetResourceModule());
        // The bitmap of an earlier run is released first, so the same dialog object can be run
        // again.
        m_bmpBack.DeleteObject();
        m_bmpBack.LoadBitmap(kBitmapBack);
        StyleCaptionButton(m_btnOK, kBitmapButtons, kStringOK);
        StyleCaptionButton(m_btnCancel, kBitmapButtons, kStringCancel);
        StyleCaptionButton(m_btnDelete, kBitmapButtons, kStringDelete);
        StyleCaptionButton(m_btnEdit, kBitmapButtons, kStringEdit);
        StyleCaptionButton(m_btnSave, kBitmapButtons, kStringSave);
        StyleCaptionButton(m_btnImport, kBitmapButtons, kStringImport);
        StyleCaptionButton(m_btnExport, kBitmapButtons, kStringExport);
    }

    LoadConnectHistory();
    FillConnectList();

    m_list.MoveWindow(10, 12, 414, 370);
    m_btnOK.MoveWindow(228, 424, 100, 27);
    m_btnCancel.MoveWindow(327, 424, 100, 27);
    m_btnDelete.MoveWindow(13, 391, 100, 27);
    m_btnEdit.MoveWindow(113, 391, 100, 27);
    // Save lies exactly over Edit. One of the two is shown at a time, and every switch has to
    // change both.
    m_btnSave.MoveWindow(113, 391, 100, 27);
    m_btnSave.ShowWindow(SW_HIDE);
    m_btnImport.MoveWindow(13, 424, 100, 27);
    m_btnExport.MoveWindow(113, 424, 100, 27);
    m_editDescription.MoveWindow(219, 393, 196, 22);
    m_editDescription.SetWindowText("");
    m_editDescription.EnableWindow(FALSE);
    m_editDescription.SetTextColor(0x783C3C);
    // Nothing is selected yet, so the buttons that need an entry start disabled.
    EnableEntryButtons(FALSE);

    // The window size matches m_rcBack, the area the background is drawn in and hit-tested
    // against.
    MoveWindow(0, 0, 433, 457);
    CenterOnMonitor(this);
    SetLayeredOpacity(m_hWnd, m_byOpacity);
    return TRUE;
}

// Closing the dialog by OK or Cancel ends here, so deletions and saved descriptions reach the file
// either way. Saving must precede freeing, or an empty list would be written. The window test
// prevents the same on a second call, when the entries are already gone.
BOOL CConnectListDlg::DestroyWindow()
{
    if (m_hWnd != nullptr)
    {
        SaveConnectHistory();
    }
    FreeConnectEntries();
    return CDialog::DestroyWindow();
}

BOOL CConnectListDlg::OnEraseBkgnd(CDC* pDC)
{
    DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpBack.GetSafeHandle()), m_rcBack, FALSE, 0);
    return TRUE;
}

LRESULT CConnectListDlg::OnNcHitTest(CPoint point)
{
    return FaceHitTest(this, CDialog::OnNcHitTest(point), point, m_rcBack);
}

void CConnectListDlg::LoadConnectHistory()
{
    // The base class appends to the held entries, so the old ones are freed first. A history file
    // that does not exist counts as loaded, which lets the first save create it.
    FreeConnectEntries();
    const CString strPath = ConnectHistoryPath(m_pOwner->GetStorageRoot());
    // A history that exists but cannot be read now (held open elsewhere, no permission) is not replaced by
    // the empty list when the dialog closes.
    m_bHistoryLoaded = CConnectHistory::LoadConnectHistory(strPath) ||
                       GetFileAttributesA(strPath) == INVALID_FILE_ATTRIBUTES;
}

void CConnectListDlg::SaveConnectHistory()
{
    // Both conditions must hold: a usable log folder, and a list that really stands for what the
    // file contained.
    if (!m_pOwner->IsLogDirOk() || !m_bHistoryLoaded)
    {
        return;
    }
    CConnectHistory::SaveConnectHistory(ConnectHistoryPath(m_pOwner->GetStorageRoot()));
}

void CConnectListDlg::FillConnectList()
{
    // The columns are rebuilt from scratch each time, so an import does not leave empty columns behind.
    while (m_list.DeleteColumn(0))
    {
    }
    // The answer is kept because OnSaveConnect later needs to know which column holds the
    // description; asking the owner again could give a different answer than the columns were
    // built with.
    m_bUserIdColumn = m_pOwner->IsRememberPassword() ? TRUE : FALSE;
    const int nColumns = m_bUserIdColumn ? 4 : 3;
    m_list.SetStyle(nColumns, 0x783C3C, TRUE, 9, kFace);
    if (m_bUserIdColumn)
    {
        SetupListColumns(&m_list, 4, 220, 50, 70, 250, 0, 0);
    }
    else
    {
        SetupListColumns(&m_list, 3, 220, 50, 250, 0, 0, 0);
    }
    for (int i = 0; i < m_nEntries; ++i)
    {
        const ConnectRecord* pEntry = m_apEntries[i];
        if (pEntry == nullptr)
        {
            continue;
        }
        // Rows are appended in array order, so row n shows entry n as long as the control was
        // empty. This method removes columns but no rows; a caller refilling the list must delete
        // the items first.
        const int nRow = m_list.InsertItem(m_list.GetItemCount(), pEntry->m_szAddress);
        if (nRow < 0)
        {
            continue;
        }
        CString strPort;
        strPort.Format("%d", int(pEntry->m_nPort));
        m_list.SetItemText(nRow, 1, strPort);
        if (m_bUserIdColumn)
        {
            m_list.SetItemText(nRow, 2, pEntry->m_szUserID);
            m_list.SetItemText(nRow, 3, pEntry->m_szDescription);
        }
        else
        {
            m_list.SetItemText(nRow, 2, pEntry->m_szDescription);
        }
    }
}

void CConnectListDlg::EnableEntryButtons(BOOL bEnable)
{
    // Import, Export and Cancel need no chosen entry and stay as they are.
    m_btnOK.EnableWindow(bEnable);
    m_btnDelete.EnableWindow(bEnable);
    m_btnEdit.EnableWindow(bEnable);
}

// Leaves edit mode and discards text that was not saved; the entry itself is untouched.
void CConnectListDlg::StopEditing()
{
    m_editDescription.SetWindowText("");
    m_editDescription.EnableWindow(FALSE);
    m_btnEdit.ShowWindow(SW_SHOW);
    m_btnSave.ShowWindow(SW_HIDE);
}

void CConnectListDlg::OnConnectItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    const NMLISTVIEW* pItem = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    *pResult = 0;
    // A change of selection also reports the row that loses it. The exact comparison lets through
    // just the row that is now both selected and focused, so the old row cannot overwrite m_nSel.
    if (!(pItem->uChanged & LVIF_STATE) || pItem->uNewState != (LVIS_SELECTED | LVIS_FOCUSED))
    {
        return;
    }
    if (pItem->iItem < 0 || pItem->iItem >= m_nEntries)
    {
        return;
    }
    // Going from row 2 to row 5 drops the text being edited; otherwise Save would store row 2's
    // text in entry 5. Selecting the same row again keeps the edit open.
    if (pItem->iItem != m_nSel)
    {
        StopEditing();
    }
    m_nSel = pItem->iItem;
    EnableEntryButtons(TRUE);
}

void CConnectListDlg::OnOK()
{
    // The base class OnOK is not called, since it would close the dialog even without a choice.
    // OnChooseConnect ends the dialog itself when an entry is chosen.
    OnChooseConnect();
}

void CConnectListDlg::OnChooseConnect()
{
    if (m_nSel < 0 || m_nSel >= m_nEntries || m_apEntries[m_nSel] == nullptr)
    {
        return;
    }
    // The values are copied into the dialog's own strings because DestroyWindow frees the entries
    // when the dialog closes. The password is emptied, as a record has none.
    const ConnectRecord& entry = *m_apEntries[m_nSel];
    m_strAddress = entry.m_szAddress;
    m_strPort.Format("%d", int(entry.m_nPort));
    m_strUserID = entry.m_szUserID;
    m_strPassword.Empty();
    m_strDescription = entry.m_szDescription;
    EndDialog(IDOK);
}

void CConnectListDlg::OnDeleteConnect()
{
    if (m_nSel < 0 || m_nSel >= m_nEntries)
    {
        return;
    }
    StopEditing();
    // Entry and row are removed together, so the indexes stay in step. The file does not change
    // until the dialog closes.
    DeleteConnectEntry(m_nSel);
    m_list.DeleteItem(m_nSel);
    const int nRows = m_list.GetItemCount();
    if (nRows > 0)
    {
        // Deleting the last of three rows leaves nRows = 2 and moves m_nSel from 2 to 1. After
        // deleting an earlier row m_nSel keeps its value and now means the entry that moved up.
        if (m_nSel >= nRows)
        {
            m_nSel = nRows - 1;
        }
        EnableEntryButtons(TRUE);
    }
    else
    {
        // Nothing left to choose: the current entry goes with the last row.
        m_nSel = -1;
        EnableEntryButtons(FALSE);
    }
}

void CConnectListDlg::OnEditConnect()
{
    if (m_nSel < 0 || m_nSel >= m_nEntries)
    {
        return;
    }
    // The edit works on a copy of the text; the entry changes in OnSaveConnect.
    m_editDescription.SetWindowText(m_apEntries[m_nSel]->m_szDescription);
    m_editDescription.EnableWindow(TRUE);
    m_editDescription.SetFocus();
    m_btnEdit.ShowWindow(SW_HIDE);
    m_btnSave.ShowWindow(SW_SHOW);
}

void CConnectListDlg::OnSaveConnect()
{
    if (m_nSel < 0 || m_nSel >= m_nEntries)
    {
        return;
    }
    CString strText;
    m_editDescription.GetWindowText(strText);
    ConnectRecord& entry = *m_apEntries[m_nSel];
    // The text is cut to the field, and the list below is given the stored text, so the row shows
    // what the file will hold.
    CopyTextField(entry.m_szDescription, sizeof(entry.m_szDescription), strText);
    m_editDescription.EnableWindow(FALSE);
    m_btnEdit.ShowWindow(SW_SHOW);
    m_btnSave.ShowWindow(SW_HIDE);
    m_list.SetItemText(m_nSel, m_bUserIdColumn ? 3 : 2, entry.m_szDescription);
    m_list.SetFocus();
}

void CConnectListDlg::OnImportConnect()
{
    ImportConnectList();
}

void CConnectListDlg::OnExportConnect()
{
    ExportConnectList();
}

void CConnectListDlg::ImportConnectList()
{
    m_nDupAnswer = 0;
    CString strPath;
    if (!ChooseListFile(TRUE, strPath))
    {
        return;
    }
    // The base version has to be named, as this class's method of the same name hides it. During
    // the import it calls back into AskOverwriteAll and AskOverwriteEntry below. A negative result
    // leaves rows and selection alone, whereas 0 still refills the list, since duplicates may have
    // been overwritten and the order changed.
    if (CConnectHistory::ImportConnectList(strPath) < 0)
    {
        return;
    }
    m_list.DeleteAllItems();
    FillConnectList();
    // The rows come back without a selection, so nothing stays chosen.
    m_nSel = -1;
    StopEditing();
    EnableEntryButtons(FALSE);
}

void CConnectListDlg::ExportConnectList()
{
    CString strPath;
    if (!ChooseListFile(FALSE, strPath))
    {
        return;
    }
    // The held entries are exported, including deletions and saved descriptions that have not
    // reached the history file yet.
    CConnectHistory::ExportConnectList(strPath);
}

BOOL CConnectListDlg::ChooseListFile(BOOL bOpen, CString& strPath)
{
    if (g_pfnChooseFile == nullptr)
    {
        return FALSE;
    }
    // The folder is a temporary string that lives until this call returns, long enough for a
    // chooser that uses its pointer during the call.
    return g_pfnChooseFile(this, bOpen, ConnectListFolder(m_pOwner->GetStorageRoot()), strPath);
}

BOOL CConnectListDlg::AskMessage(const CString* pLines, int nLines, int nMode)
{
    // The box is filled for one to three lines; any other count is answered like Cancel, without
    // showing anything.
    if (nLines < 1 || nLines > 3)
    {
        return FALSE;
    }
    CSkinMsgBox box(this, m_pOwner->GetNoticeOpacity(), m_pOwner->GetResourceModule());
    box.m_nLines = nLines;
    box.m_nMode = nMode;
    for (int i = 0; i < nLines; ++i)
    {
        CopyTextField(box.m_szLine[i], sizeof(box.m_szLine[i]), pLines[i]);
        // Each width is measured from the full line, not from the copy that was cut to the box's
        // field.
        box.m_nLineWidth[i] = LineWidth(this, pLines[i]);
    }
    return box.DoModal() == IDOK;
}

BOOL CConnectListDlg::AskOverwriteAll()
{
    CString line;
    {
        // The scope object is gone before the modal box runs, so the box's message loop does not
        // run inside it.
        zr::ResourceHandleScope scope(m_pOwner->GetResourceModule());
        line = LoadLinkText(kStringDuplicate);
    }
    return AskMessage(&line, 1, 0);
}

BOOL CConnectListDlg::AskOverwriteEntry(const ConnectRecord& imported)
{
    CString lines[3];
    char szAddress[sizeof(imported.m_szAddress)];
    // The source size is passed as well, which bounds the read to the record's field. The address
    // is then shown in lower case, the form in which IsSameServer compared it.
    CopyTextField(szAddress, sizeof(szAddress), imported.m_szAddress, sizeof(imported.m_szAddress));
    for (char* p = szAddress; *p; ++p)
    {
        if (*p >= 'A' && *p <= 'Z')
        {
            *p = char(*p - 'A' + 'a');
        }
    }
    lines[0] = szAddress;
    lines[1].Format("%d", int(imported.m_nPort));
    {
        zr::ResourceHandleScope scope(m_pOwner->GetResourceModule());
        lines[2] = LoadLinkText(kStringOverwrite);
    }
    // Anything but OK keeps the held entry, and the import goes on with the next record.
    return AskMessage(lines, 3, 0);
}
