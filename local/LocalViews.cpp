// The bookmark list, the log view and the information view of the local search frame (LocalViews.h).
#include "LocalViews.h"

#include "LocalLogPrint.h"
#include "LocalSearchDlg.h"
#include "LocalViewPlay.h"

#include "SearchView.h"
#include "TimeText.h"
#include "afxlistview.h"
#include "afxres.h"
#include "mediahost.h"
#include "videoviewdlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
constexpr COLORREF kListText = RGB(60, 60, 120);
constexpr UINT kBackground = 1751;
constexpr int ID_LIST = 914;
constexpr int ID_INFO_LIST = 915;
constexpr int ID_DELETE = 480, ID_EDIT = 481, ID_SAVE = 482, ID_DEL_ALL = 483, ID_PLAY = 484;
// Shares its number with ID_DELETE; the two buttons live in different dialogs, and each dialog
// handles its own commands.
constexpr int ID_PRINT = 480;
constexpr int ID_TITLE = 530;

void StyleList(CSkinListCtrl& list, int nColumns)
{
    list.SetStyle(nColumns, kListText, TRUE, 9, "Arial Bold");
    list.SetTextColor(kListText);
}

// A list cell keeps at most LOCAL_LIST_TEXT_MAX bytes, cut between characters.
std::string CellText(const std::string& text)
{
    return text.substr(0, Utf8CutLength(text.c_str(), text.size(), LOCAL_LIST_TEXT_MAX));
}
} // namespace

// ---- the bookmark list ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLocalBookmarkDlg, CLocalViewDlg)
ON_NOTIFY(LVN_ITEMCHANGED, ID_LIST, OnItemChanged)
END_MESSAGE_MAP()

CLocalBookmarkDlg::CLocalBookmarkDlg(CWnd*) : CLocalViewDlg(IDD_LOCAL_BOOKMARKS, kBackground) {}

// The members stand for real controls only once this has run, so code that moves, styles or fills
// them has to come later.
void CLocalBookmarkDlg::DoDataExchange(CDataExchange* pDX)
{
    CLocalViewDlg::DoDataExchange(pDX);
    DDX_Control(pDX, ID_LIST, m_list);
    DDX_Control(pDX, ID_DELETE, m_btnDelete);
    DDX_Control(pDX, ID_EDIT, m_btnEdit);
    DDX_Control(pDX, ID_SAVE, m_btnSave);
    DDX_Control(pDX, ID_DEL_ALL, m_btnDelAll);
    DDX_Control(pDX, ID_PLAY, m_btnPlay);
    DDX_Control(pDX, ID_TITLE, m_editTitle);
}

// Without a main window the path is built from an empty location.
std::string CLocalBookmarkDlg::BookmarkPath() const
{
    const CMainDlgMedia* pMain = Main();
    return BookmarkFilePath(pMain != nullptr ? std::string((LPCSTR)pMain->m_strLocation) : std::string());
}

// The controls are set up first, then the file is read and rid of stale records, and only then are
// the rows filled, because FillRows builds the list from m_records.
BOOL CLocalBookmarkDlg::OnInitDialog()
{
    CLocalViewDlg::OnInitDialog();
    InitControls();
    const std::string path = BookmarkPath();
    ReadBookmarks(path, m_records);
    const std::string folder = m_pSearchDlg != nullptr ? m_pSearchDlg->DownloadFolder() : std::string();
    if (RemoveStaleBookmarks(m_records, folder))
    {
        // Made on the file as it stands now, so that nothing added since the read is lost.
        BookmarkTable fresh = m_records;
        // The file is written only when the second read succeeds and that newer table still holds
        // stale records.
        if (ReadBookmarks(path, fresh) && RemoveStaleBookmarks(fresh, folder))
            WriteBookmarks(path, fresh);
        // The page goes on with the newer table, because the later edits hand over m_records
        // together with a record index.
        m_records = fresh;
    }
    FillRows();
    // OnPlay stores the selected row before it closes the frame; here the list comes back to it.
    const LocalPlayResume& resume = Resume();
    if (resume.m_bValid == 1)
        SelectRow(resume.m_nRow);
    return TRUE;
}

void CLocalBookmarkDlg::InitControls()
{
    const HINSTANCE hRes = Resources();
    struct Button
    {
        CSkinTextButton* pButton;
        int x, y;
        UINT nText;
    };
    // Edit and Save have the same position (101, 368), so one of them has to be hidden at any
    // time. DropEdit and OnEdit do the switching.
    const Button buttons[5] = {{&m_btnDelete, 2, 368, 5242},
                               {&m_btnEdit, 101, 368, 5241},
                               {&m_btnSave, 101, 368, 5016},
                               {&m_btnDelAll, 2, 396, 6070},
                               {&m_btnPlay, 304, 396, 5563}};
    for (const Button& b : buttons)
    {
        StyleSearchCommandButton(*b.pButton, hRes, b.nText);
        b.pButton->MoveWindow(b.x, b.y, 97, 22);
    }
    m_list.MoveWindow(2, 2, 399, 362);
    m_editTitle.MoveWindow(204, 368, 196, 22);
    m_editTitle.SetTextColor(kListText);
    // Puts Save and the title field into their resting state before the first row is shown.
    DropEdit();
    EnableRowButtons(FALSE);
    // Del All works on the whole file and needs no selected row, so EnableRowButtons leaves it
    // alone.
    m_btnDelAll.Enable(TRUE);
}

// Rebuilds the list from m_records and with it the map from rows to records. Unused records get no
// row: with records 0, 2 and 5 in use, rows 0, 1 and 2 map to {0, 2, 5}.
void CLocalBookmarkDlg::FillRows()
{
    // Deleting column 0 moves the next one into its place, so two passes remove both columns. On
    // the first fill there are none to remove.
    for (int i = 0; i < 2; ++i)
        m_list.DeleteColumn(0);
    m_list.DeleteAllItems();
    StyleList(m_list, 2);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
    m_list.InsertColumn(0, "", LVCFMT_LEFT, 150);
    m_list.InsertColumn(1, "", LVCFMT_LEFT, 300);
    const DWORD nFormat = Main() != nullptr ? Main()->m_nDateFormat.load() : 0;
    m_rowRecord.clear();
    for (int k = 0; k < BOOKMARK_MAX; ++k)
    {
        const BookmarkRecord& record = m_records[(size_t)k];
        if (record.m_bUsed != 1)
            continue;
        const int nRow = m_list.InsertItem(m_list.GetItemCount(), BookmarkTimeText(record.m_tTime, nFormat).c_str());
        // A title may fill its field without a terminator, so its length is bounded by
        // BOOKMARK_TEXT.
        m_list.SetItemText(nRow, 1, CellText(std::string(record.m_szTitle, strnlen(record.m_szTitle, BOOKMARK_TEXT))).c_str());
        // Has to stay in step with InsertItem: the position in m_rowRecord is the row number.
        m_rowRecord.push_back(k);
    }
    // Old row numbers mean nothing after a rebuild; TakeRecords sets a new selection where one is
    // wanted.
    m_nSelected = -1;
}

void CLocalBookmarkDlg::SelectRow(int nRow)
{
    m_list.SelectRowOnTop(nRow);
}

// Follows the selection and keeps m_nSelected as the row the buttons act on.
void CLocalBookmarkDlg::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* pItem = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    *pResult = 0;
    const UINT nBoth = LVIS_SELECTED | LVIS_FOCUSED;
    // Only a state change that leaves the item both selected and focused counts. A row that merely
    // loses its selection is ignored, so m_nSelected keeps its last value.
    if ((pItem->uChanged & LVIF_STATE) == 0 || (pItem->uNewState & nBoth) != nBoth)
        return;
    // Going to another row ends a running edit; otherwise Save would put the text typed for one
    // bookmark on another. A repeated notice for the same row leaves the edit open.
    if (pItem->iItem != m_nSelected)
        DropEdit();
    m_nSelected = pItem->iItem;
    EnableRowButtons(TRUE);
}

// Only button clicks are taken here; other notifications and unknown IDs go on to the base class.
BOOL CLocalBookmarkDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) != BN_CLICKED)
        return CLocalViewDlg::OnCommand(wParam, lParam);
    switch (LOWORD(wParam))
    {
    case ID_DELETE: OnDelete(); return TRUE;
    case ID_EDIT: OnEdit(); return TRUE;
    case ID_SAVE: OnSave(); return TRUE;
    case ID_DEL_ALL: OnDelAll(); return TRUE;
    case ID_PLAY: OnPlay(); return TRUE; // may end the frame: nothing of the view is touched after
    default: return CLocalViewDlg::OnCommand(wParam, lParam);
    }
}

// Turns the selected row into a record index, or -1 when there is none. With m_rowRecord {0, 2,
// 5}, row 1 is record 2, so a row number must never index m_records directly.
int CLocalBookmarkDlg::SelectedRecord() const
{
    if (m_nSelected < 0 || (size_t)m_nSelected >= m_rowRecord.size())
        return -1;
    return m_rowRecord[(size_t)m_nSelected];
}

// The block on Play is asked for anew on each call, so the button reflects the connection's state
// at the last selection or edit, not at this moment.
void CLocalBookmarkDlg::EnableRowButtons(BOOL bEnable)
{
    m_btnDelete.Enable(bEnable);
    m_btnEdit.Enable(bEnable);
    m_btnSave.Enable(bEnable);
    // Nothing may start a local play while the recorder plays back or a live or play request is answered.
    m_btnPlay.Enable(bEnable && !LocalPlayButtonBlocked(this) ? TRUE : FALSE);
}

// Discards the typed text, so a caller that needs the title must read it first.
void CLocalBookmarkDlg::DropEdit()
{
    m_editTitle.SetWindowText("");
    m_editTitle.EnableWindow(FALSE);
    m_btnEdit.Show(TRUE);
    m_btnSave.Show(FALSE);
}

// A negative nRow asks for no selection. Otherwise the row is held within the list: after deleting
// row 4 of rows 0 to 4, four rows remain and min(4, 3) selects row 3.
void CLocalBookmarkDlg::TakeRecords(const BookmarkTable& records, int nRow)
{
    m_records = records;
    FillRows();
    const int nRows = m_list.GetItemCount();
    if (nRows == 0 || nRow < 0)
    {
        EnableRowButtons(FALSE);
        return;
    }
    SelectRow(std::min(nRow, nRows - 1));
    // FillRows has reset the selection to -1; setting it here makes it right without depending on
    // a notification from the list.
    m_nSelected = std::min(nRow, nRows - 1);
    EnableRowButtons(TRUE);
}

// Ends an open edit, has the file changed, and shows the table that comes back in fresh instead of
// altering m_records itself.
void CLocalBookmarkDlg::OnDelete()
{
    const int k = SelectedRecord();
    if (k < 0)
        return;
    DropEdit();
    BookmarkTable fresh;
    DeleteBookmarkInFile(BookmarkPath(), m_records, k, fresh);
    // m_nSelected is passed by value, so the reset inside FillRows does not disturb the row to
    // return to.
    TakeRecords(fresh, m_nSelected);
}

// Opens the title field for the selected record. Nothing is written until OnSave; choosing another
// row drops the edit.
void CLocalBookmarkDlg::OnEdit()
{
    const int k = SelectedRecord();
    if (k < 0)
        return;
    m_editTitle.SetWindowText(m_records[(size_t)k].m_szTitle);
    // A disabled window cannot take the focus, so enabling comes before SetFocus.
    m_editTitle.EnableWindow(TRUE);
    m_editTitle.SetFocus();
    // The range 0 to -1 selects the whole text, so typing replaces the old title.
    m_editTitle.SetSel(0, -1);
    m_btnSave.Show(TRUE);
    m_btnEdit.Show(FALSE);
}

void CLocalBookmarkDlg::OnSave()
{
    const int k = SelectedRecord();
    if (k < 0)
        return;
    CString title;
    // Read before DropEdit, which empties the field.
    m_editTitle.GetWindowText(title);
    BookmarkTable fresh;
    RetitleBookmarkInFile(BookmarkPath(), m_records, k, title, fresh);
    DropEdit();
    TakeRecords(fresh, m_nSelected);
    // The title field is disabled again by now, so the focus goes to the list.
    m_list.SetFocus();
}

void CLocalBookmarkDlg::OnDelAll()
{
    DropEdit();
    BookmarkTable fresh;
    DeleteAllBookmarksInFile(BookmarkPath(), m_records, fresh);
    // With -1 no row is selected and the row buttons go off, even if the file still holds records.
    TakeRecords(fresh, -1);
}

// Plays the selected bookmark in one of two ways: a player that runs over a play list is moved,
// otherwise a request goes to the frame. Both ways store the row for the next opening and then
// close the frame.
void CLocalBookmarkDlg::OnPlay()
{
    const int k = SelectedRecord();
    if (k < 0 || RemotePlaybackRuns())
        return;
    const BookmarkRecord& record = m_records[(size_t)k];
    // A damaged record without a usable file name plays nothing (an unnamed request would play any set).
    const std::string name = BookmarkSetName(record);
    if (!name.empty() && LocalPlayerRunsWithList(this))
        SeekLocalPlayer(this, SEEK_FROM_BOOKMARK, name.c_str(), record.m_tTime);
    else if (!name.empty())
    {
        // The member m_request is used because the posted message carries only its address and is
        // handled after this method has returned.
        std::memset(&m_request, 0, sizeof(m_request));
        CopyTextField(m_request.m_szName, sizeof(m_request.m_szName), name.c_str());
        m_request.m_tStart = record.m_tTime;
        CMainDlgMedia* pMain = Main();
        // Reached only when no player runs over a play list; one that exists without a list is
        // ended before the new request goes out.
        if (pMain != nullptr && pMain->m_pLocalPlayer != nullptr && m_pSearchDlg != nullptr)
            m_pSearchDlg->m_pOwner->StopLocalPlayer(FALSE);
        if (pMain != nullptr && pMain->m_pVideoWnd != nullptr)
            pMain->m_pVideoWnd->ClearEventPlay();
        // Key 0 is also what SeekRunningPlayer sets for a bookmark, so both ways leave the same
        // state.
        SetLocalPlayKey(this, 0);
        PostLocalPlayRequest(this, &m_request);
    }
    LocalPlayResume& resume = Resume();
    // Cleared first so that no field of an earlier resume mixes with the three set here.
    ClearLocalPlayResume(resume);
    resume.m_bValid = 1;
    resume.m_nSourceView = LOCAL_RESUME_BOOKMARKS;
    resume.m_nRow = m_nSelected;
    CloseLocalFrame(this);
}

// ---- the log view -----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLocalLogDlg, CLocalViewDlg)
END_MESSAGE_MAP()

CLocalLogDlg::CLocalLogDlg(CWnd*) : CLocalViewDlg(IDD_LOCAL_LOG, kBackground) {}

void CLocalLogDlg::DoDataExchange(CDataExchange* pDX)
{
    CLocalViewDlg::DoDataExchange(pDX);
    DDX_Control(pDX, ID_LIST, m_list);
    DDX_Control(pDX, ID_PRINT, m_btnPrint);
}

// ReadRecords has to come before FillRows, which shows the frame's table and not the raw buffer.
BOOL CLocalLogDlg::OnInitDialog()
{
    CLocalViewDlg::OnInitDialog();
    StyleSearchCommandButton(m_btnPrint, Resources(), 5604);
    m_btnPrint.MoveWindow(2, 396, 97, 22);
    m_list.MoveWindow(2, 2, 399, 389);
    StyleList(m_list, 5);
    ReadRecords();
    FillRows();
    return TRUE;
}

BOOL CLocalLogDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == ID_PRINT)
    {
        OnPrint();
        return TRUE;
    }
    return CLocalViewDlg::OnCommand(wParam, lParam);
}

// Builds the record table in the frame, which owns both the buffer and the records; this view
// keeps no copy.
void CLocalLogDlg::ReadRecords()
{
    CLocalSearchDlg* pFrame = m_pSearchDlg;
    if (pFrame == nullptr)
        return;
    // The old records are released before the table is filled again.
    pFrame->FreeLogRecords();
    if (pFrame->m_pLogBuffer == nullptr)
        return;
    // Bounds the recorded size by the buffer's capacity, so the parser never reads past its end.
    const DWORD nSize = std::min(pFrame->m_nLogSize, LOCAL_LOG_BUFFER_SIZE);
    pFrame->m_nLogRecords = BuildLocalLogTable(pFrame->m_pLogBuffer, nSize, pFrame->m_pLogRecords, LOCAL_LOG_RECORDS);
    // The text now lives in the table. Buffer and size are cleared together so that the same log
    // is not taken in twice.
    std::memset(pFrame->m_pLogBuffer, 0, LOCAL_LOG_BUFFER_SIZE);
    pFrame->m_nLogSize = 0;
}

// An index outside the table, or a missing frame, gives an empty set of texts, so callers need no
// check of their own.
LocalLogRowTexts CLocalLogDlg::RowTexts(int i, int nClassBits) const
{
    const CLocalSearchDlg* pFrame = m_pSearchDlg;
    if (pFrame == nullptr || i < 0 || i >= pFrame->m_nLogRecords)
        return {};
    const DWORD nFormat = Main() != nullptr ? Main()->m_nDateFormat.load() : 0;
    // The lambda fetches a text by ID on demand and puts a space in front of it.
    return LocalLogRow(pFrame->m_pLogRecords[i], i, nFormat, nClassBits,
                       [this](UINT nId) { return std::string(" ") + (LPCSTR)Text(nId); });
}

void CLocalLogDlg::FillRows()
{
    CLocalSearchDlg* pFrame = m_pSearchDlg;
    if (pFrame == nullptr)
        return;
    pFrame->SetupLogListColumns(this, 5, 40, 144, 120, 70, 160, 0);
    // Newest first.
    for (int i = pFrame->m_nLogRecords - 1; i >= 0; --i)
    {
        const LocalLogRowTexts row = RowTexts(i, 4);
        for (int c = 0; c < row.nColumns; ++c)
            pFrame->SetLogListText(this, c, CellText(row.text[c]).c_str());
    }
}

void CLocalLogDlg::OnPrint()
{
    if (m_pSearchDlg == nullptr)
        return;
    const int nRecords = m_pSearchDlg->m_nLogRecords;
    PrintLocalLog((LPCSTR)Text(5527), nRecords,
                  [this, nRecords](int nRow, LocalLogRowTexts& texts)
                  {
                      // Turns the print order round: with 10 records, print row 0 takes entry 9
                      // and row 9 takes entry 0, the same order as the list.
                      texts = RowTexts(nRecords - 1 - nRow, 5);
                      return true;
                  });
}

// ---- the information view -------------------------------------------------------------------------------

CLocalInfoDlg::CLocalInfoDlg(CWnd*) : CLocalViewDlg(IDD_LOCAL_INFO, kBackground) {}

void CLocalInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CLocalViewDlg::DoDataExchange(pDX);
    DDX_Control(pDX, ID_INFO_LIST, m_list);
}

BOOL CLocalInfoDlg::OnInitDialog()
{
    CLocalViewDlg::OnInitDialog();
    m_list.MoveWindow(2, 2, 399, 413);
    StyleList(m_list, 2);
    // The columns and texts are set through the frame; without one the list stays empty.
    if (m_pSearchDlg == nullptr)
        return TRUE;
    m_pSearchDlg->SetupInfoListColumns(this, 2, 130, 160, 0, 0, 0, 0);
    m_pSearchDlg->SetInfoListText(this, 0, Text(5410));
    const CMainDlgMedia* pMain = Main();
    const DWORD dwMS = pMain != nullptr ? pMain->m_dwFileVersionMS : 0;
    const DWORD dwLS = pMain != nullptr ? pMain->m_dwFileVersionLS : 0;
    char version[64] = {};
    std::snprintf(version, sizeof(version), " %d.%d.%d.%d", (int)HIWORD(dwMS), (int)LOWORD(dwMS), (int)HIWORD(dwLS),
                  (int)LOWORD(dwLS));
    m_pSearchDlg->SetInfoListText(this, 1, version);
    return TRUE;
}
