// The local event list and file list (LocalListViews.h).
#include "LocalListViews.h"

#include "LocalSearchDlg.h"
#include "LocalViewPlay.h"

#include "AppMessages.h"
#include "SearchView.h"
#include "afxlistview.h"
#include "afxres.h"
#include "mediahost.h"
#include "videoviewdlg.h"

#include <algorithm>
#include <cstring>

namespace
{
// Fills a report list with recorded events or file sets and turns the chosen row into a local
// play. The tables run oldest first while the list shows them newest first, so m_nSelected holds a
// table index and the resume record holds a list row; RowCount converts between the two. Opening a
// view scans the sets, fills the rows, then restores the remembered row. Play seeks the running
// player or requests a new one, and in both cases ends in RememberAndClose, which must be the last
// use of the view.
constexpr COLORREF kListText = RGB(60, 60, 120);
constexpr COLORREF kKindText[4] = {RGB(255, 255, 255), RGB(97, 184, 13), RGB(97, 184, 13), RGB(171, 174, 178)};
// These arrays, the button ids from ID_KIND and LOCAL_EVENT_KINDS share one order, so a change to
// one must be made in the others.
constexpr UINT kKindBitmap[3] = {2252, 2253, 2254};
constexpr UINT kKindCaption[3] = {5130, 5131, 5030};
constexpr int ID_KIND = 470;
constexpr int ID_LIST = 914;
constexpr int ID_PLAY = 482;
constexpr int LIST_TEXT = 128;
} // namespace

// ---- the shared list -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLocalListDlg, CLocalViewDlg)
ON_NOTIFY(LVN_ITEMCHANGED, ID_LIST, OnItemChanged)
END_MESSAGE_MAP()

void CLocalListDlg::DoDataExchange(CDataExchange* pDX)
{
    CLocalViewDlg::DoDataExchange(pDX);
    DDX_Control(pDX, ID_LIST, m_list);
    DDX_Control(pDX, ID_PLAY, m_btnPlay);
}

BOOL CLocalListDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == ID_PLAY && HIWORD(wParam) == BN_CLICKED)
    {
        OnPlay(); // may end the frame: nothing of the view is touched after
        return TRUE;
    }
    return CLocalViewDlg::OnCommand(wParam, lParam);
}

void CLocalListDlg::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* pItem = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    *pResult = 0;
    const UINT nBoth = LVIS_SELECTED | LVIS_FOCUSED;
    // Both bits must be set in the new state: a row that is only focused or only selected does not
    // count as chosen.
    if ((pItem->uChanged & LVIF_STATE) != 0 && (pItem->uNewState & nBoth) == nBoth)
    {
        // With five rows, list row 0 is the newest entry and becomes table index 4.
        m_nSelected = NewestFirst(RowCount(), pItem->iItem);
        m_btnPlay.Enable(LocalPlayButtonBlocked(this) ? FALSE : TRUE);
        return;
    }
    m_nSelected = -1;
    m_btnPlay.Enable(FALSE);
}

void CLocalListDlg::SelectRow(int nRow)
{
    // m_nSelected is not set here; it follows from the item-changed notification that the new
    // selection raises, handled in OnItemChanged.
    m_list.SelectRowOnTop(nRow);
}

void CLocalListDlg::SetupEventListColumns(int nColumns, int w0, int w1, int w2, int w3, int w4)
{
    // Each deletion moves the remaining columns down, so column 0 is deleted again and again. Five
    // passes cover the most this method ever inserts, and a pass with no column left has no
    // effect.
    for (int i = 0; i < 5; ++i)
        m_list.DeleteColumn(0);
    m_list.DeleteAllItems();
    // The clamp keeps the loop below inside the five widths.
    nColumns = std::clamp(nColumns, 0, 5);
    m_list.SetStyle(nColumns, kListText, TRUE, 9, "Arial Bold");
    m_list.SetTextColor(kListText);
    // Single selection is what lets the one index m_nSelected stand for the list's whole
    // selection.
    m_list.ModifyStyle(0, LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
    const int widths[5] = {w0, w1, w2, w3, w4};
    for (int i = 0; i < nColumns; ++i)
    {
        char szTitle[1] = {'\0'};
        LVCOLUMN column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = widths[i];
        column.pszText = szTitle;
        column.iSubItem = i;
        m_list.InsertColumn(i, &column);
        m_list.SetColumn(i, &column);
    }
}

void CLocalListDlg::InsertListRow(int nColumn, const char* pszText)
{
    // The zero fill and a copy of at most 127 bytes leave a terminator in place, so strlen stays
    // inside the array. A null text gives an empty cell.
    char text[LIST_TEXT] = {};
    if (pszText != nullptr)
        std::strncpy(text, pszText, LIST_TEXT - 1);
    text[Utf8CutLength(text, std::strlen(text), LIST_TEXT - 1)] = '\0';
    if (nColumn == 0)
    {
        m_list.InsertItem(m_list.GetItemCount(), text);
        return;
    }
    // The other columns go to the row added last, so callers must insert column 0 first. On an
    // empty list the text is dropped.
    const int nLast = m_list.GetItemCount() - 1;
    if (nLast >= 0)
        m_list.SetItemText(nLast, nColumn, text);
}

void CLocalListDlg::InitPlayButton()
{
    StyleSearchCommandButton(m_btnPlay, Resources(), 5563);
    m_btnPlay.MoveWindow(304, 396, 97, 22);
    // Play stays enabled without a selection: it then remembers the list for the next frame and closes this
    // one. Only a row's losing its selection disables it (OnItemChanged).
}

void CLocalListDlg::PostNoDataNotice()
{
    // The pointer is cast to CWnd before it becomes an integer, so the receiver has to read it
    // back as a CWnd pointer.
    if (CMainDlgMedia* pMain = Main())
        pMain->PostMainMessage(WM_SHOW_NOTICE, reinterpret_cast<WPARAM>(static_cast<CWnd*>(m_pSearchDlg)),
                               MAKE_NOTICE(NOTICE_LOCAL_NO_DATA, 0));
}

std::string CLocalListDlg::TimeText(DWORD t) const
{
    return LocalRecorderTimeText(t, Main() != nullptr ? Main()->m_nDateFormat.load() : 0);
}

void CLocalListDlg::RememberAndClose(BYTE nSource, BYTE nChoice, int nRow)
{
    LocalPlayResume& resume = Resume();
    // The old record is cleared before the new values go in, so nothing from an earlier view, such
    // as its segment list, is mixed with this row.
    ClearLocalPlayResume(resume);
    resume.m_bValid = 1;
    resume.m_nSourceView = nSource;
    resume.m_nChoice = nChoice;
    resume.m_nRow = nRow;
    RepaintInfoStrip(this);
    CloseLocalFrame(this);
}

// ---- the event list ----------------------------------------------------------------------------------

CLocalEventListDlg::CLocalEventListDlg(CWnd*) : CLocalListDlg(IDD_LOCAL_EVENT_LIST, 1751) {}

void CLocalEventListDlg::DoDataExchange(CDataExchange* pDX)
{
    CLocalListDlg::DoDataExchange(pDX);
    for (int i = 0; i < 3; ++i)
        DDX_Control(pDX, ID_KIND + i, m_btnKind[i]);
}

BOOL CLocalEventListDlg::OnInitDialog()
{
    CLocalListDlg::OnInitDialog();
    const std::string folder = m_pSearchDlg != nullptr ? m_pSearchDlg->DownloadFolder() : std::string();
    // The table is built once, before any kind is chosen, because both the row count and the rows
    // are read from it.
    CollectLocalEvents(folder, ScanLocalSets(folder), &m_table);
    if (!m_table.HasData())
        PostNoDataNotice();
    InitKindButtons();
    m_list.MoveWindow(2, 26, 399, 366);
    InitPlayButton();
    const LocalPlayResume& resume = Resume();
    if (resume.m_bValid == 1)
    {
        // A choice that names no kind, such as the 0 stored by the file list, opens kind 1. The
        // kind comes before the row, since choosing it refills the list and would drop a selection
        // made earlier.
        ChooseKind(LocalKindIndex(resume.m_nChoice) >= 0 ? resume.m_nChoice : 1);
        SelectRow(resume.m_nRow);
    }
    else
    {
        UINT nKind = 1;
        // Counting down lets the first kind with events win: counts of 0, 3 and 5 set kind 4, then
        // kind 2, which stays. With no events at all kind 1 is kept.
        for (int i = 2; i >= 0; --i)
            if (m_table.nKindCount[i] > 0)
                nKind = LOCAL_EVENT_KINDS[i];
        ChooseKind(nKind);
    }
    return TRUE;
}

void CLocalEventListDlg::InitKindButtons()
{
    zr::ResourceHandleScope scope(Resources());
    for (int i = 0; i < 3; ++i)
    {
        CSkinTextButton& button = m_btnKind[i];
        button.SetBitmap(kKindBitmap[i]);
        // The buttons start at 2, 135 and 268 and end at 401, the right edge of the list below
        // them.
        button.MoveWindow(2 + 133 * i, 0, 133, 24);
        for (int c = 0; c < 4; ++c)
            button.m_crText[c] = kKindText[c];
        button.SetFont(9, 0, 700, "Arial Bold");
        button.SetText(0, Text(kKindCaption[i]), TRUE);
    }
}

BOOL CLocalEventListDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && id >= ID_KIND && id < ID_KIND + 3)
    {
        ChooseKind(LOCAL_EVENT_KINDS[id - ID_KIND]);
        return TRUE;
    }
    return CLocalListDlg::OnCommand(wParam, lParam);
}

// This count must equal the number of rows FillRows inserts for the filter, because the conversion
// between list row and table index rests on it.
int CLocalEventListDlg::RowCount() const
{
    const int i = LocalKindIndex(m_nFilter);
    return i >= 0 ? (int)m_table.nKindCount[i] : 0;
}

void CLocalEventListDlg::ChooseKind(UINT nKind)
{
    // An unknown kind changes nothing: filter, buttons, selection and rows stay as they were.
    if (LocalKindIndex(nKind) < 0)
        return;
    // The filter is set before the rows are filled, since FillRows and RowCount both read it.
    m_nFilter = nKind;
    for (int i = 0; i < 3; ++i)
        m_btnKind[i].SetState(LOCAL_EVENT_KINDS[i] == nKind ? SKIN_SELECTED : SKIN_NORMAL);
    // The rows go with the kind, and so does the selection: Play never takes an event of another kind's row.
    // Play itself stays as it is, as it does without a selection at the opening.
    m_nSelected = -1;
    FillRows();
}

void CLocalEventListDlg::FillRows()
{
    SetupEventListColumns(2, 180, 180, 0, 0, 0);
    // Walking backwards puts the newest event in row 0, the order OnItemChanged assumes when it
    // converts a row.
    for (auto it = m_table.items.rbegin(); it != m_table.items.rend(); ++it)
    {
        if (it->m_nKind != m_nFilter)
            continue;
        InsertListRow(0, TimeText(it->m_tStart).c_str());
        InsertListRow(1, TimeText(it->m_tEnd).c_str());
    }
}

// While remote playback runs nothing happens and the frame stays open. Otherwise the frame closes
// with or without a selection: of five rows, index 4 is remembered as row 0 and index -1 as row 5.
void CLocalEventListDlg::OnPlay()
{
    if (RemotePlaybackRuns())
        return;
    const int i = LocalKindIndex(m_nFilter);
    const EventListItem* pItem = FindLocalEvent(m_table, m_nFilter, m_nSelected);
    // The names are kept in a separate table per kind, so the index is checked against that one
    // too.
    if (pItem != nullptr && i >= 0 && (size_t)m_nSelected < m_table.names[i].size())
    {
        const std::string& name = m_table.names[i][(size_t)m_nSelected];
        if (LocalPlayerRunsWithList(this))
            SeekLocalPlayer(this, SEEK_FROM_EVENT_LIST, name.c_str(), pItem->m_tStart, m_nFilter);
        else
            RequestEventPlay(*pItem, name);
    }
    // Without a selection the list is remembered with the row past its end.
    RememberAndClose(LOCAL_RESUME_EVENT_LIST, (BYTE)m_nFilter, RowCount() - m_nSelected - 1);
}

void CLocalEventListDlg::RequestEventPlay(const EventListItem& item, const std::string& name)
{
    CMainDlgMedia* pMain = Main();
    // This path is also taken when a player exists but does not run with a list, so that player is
    // stopped before the new request.
    if (pMain != nullptr && pMain->m_pLocalPlayer != nullptr && m_pSearchDlg != nullptr)
        m_pSearchDlg->m_pOwner->StopLocalPlayer(FALSE);
    if (CVideoViewDlg* pVideo = pMain != nullptr ? pMain->m_pVideoWnd : nullptr)
    {
        // Clearing comes first because the loop below appends at m_nEventCount.
        pVideo->ClearEventPlay();
        pVideo->m_bEventPlay = 1;
        pVideo->m_nEventKind = m_nFilter;
        // The index counts only events of the chosen kind in table order, which is the order the
        // loop below copies them in.
        pVideo->m_nEventIndex = m_nSelected;
        for (const EventListItem& each : m_table.items)
        {
            if (each.m_nKind != m_nFilter || pVideo->m_pEventItems == nullptr || pVideo->m_nEventCount >= MAX_EVENT_ITEMS)
                continue;
            // Each entry is a heap copy, so the video window's pointers stay good after this view
            // and its table are gone.
            pVideo->m_pEventItems[pVideo->m_nEventCount++] = new EventListItem(each);
        }
    }
    std::memset(&m_request, 0, sizeof(m_request));
    // The copy stops one byte short of the zeroed field, so a long name is cut but still
    // terminated.
    std::strncpy(m_request.m_szName, name.c_str(), sizeof(m_request.m_szName) - 1);
    m_request.m_tStart = item.m_tStart;
    m_request.m_tEnd = item.m_tEnd;
    SetLocalPlayKey(this, m_nFilter);
    PostLocalPlayRequest(this, &m_request);
}

// ---- the file list -----------------------------------------------------------------------------------

CLocalFileListDlg::CLocalFileListDlg(CWnd*) : CLocalListDlg(IDD_LOCAL_FILE_LIST, 1751) {}

BOOL CLocalFileListDlg::OnInitDialog()
{
    CLocalListDlg::OnInitDialog();
    m_rows = BuildFileRows(ScanLocalSets(m_pSearchDlg != nullptr ? m_pSearchDlg->DownloadFolder() : std::string()));
    if (m_rows.empty())
        PostNoDataNotice();
    m_list.MoveWindow(2, 2, 399, 390);
    InitPlayButton();
    // The rows must be in the list before the remembered one can be selected.
    FillRows();
    const LocalPlayResume& resume = Resume();
    if (resume.m_bValid == 1)
        SelectRow(resume.m_nRow);
    return TRUE;
}

void CLocalFileListDlg::FillRows()
{
    SetupEventListColumns(3, 200, 145, 145, 0, 0);
    // Row 0 takes the last, newest entry of m_rows, so a list row maps to an index here just as in
    // the event list.
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it)
    {
        InsertListRow(0, it->m_szName);
        InsertListRow(1, TimeText(it->m_tStart).c_str());
        InsertListRow(2, TimeText(it->m_tEnd).c_str());
    }
}

void CLocalFileListDlg::OnPlay()
{
    if (RemotePlaybackRuns())
        return;
    const LocalPlayRequest* pRow =
        m_nSelected >= 0 && (size_t)m_nSelected < m_rows.size() ? &m_rows[(size_t)m_nSelected] : nullptr;
    if (pRow != nullptr)
    {
        if (LocalPlayerRunsWithList(this))
            SeekLocalPlayer(this, SEEK_FROM_FILE_LIST, pRow->m_szName, pRow->m_tStart);
        else
        {
            CMainDlgMedia* pMain = Main();
            if (pMain != nullptr && pMain->m_pLocalPlayer != nullptr && m_pSearchDlg != nullptr)
                m_pSearchDlg->m_pOwner->StopLocalPlayer(FALSE);
            // A file play has no event list, so entries left by an earlier event play are cleared
            // from the video window.
            if (pMain != nullptr && pMain->m_pVideoWnd != nullptr)
                pMain->m_pVideoWnd->ClearEventPlay();
            SetLocalPlayKey(this, 0);
            PostLocalPlayRequest(this, pRow);
        }
    }
    // The file list has no kinds and stores 0 as its choice; the row is converted as in the event
    // list.
    RememberAndClose(LOCAL_RESUME_FILE_LIST, 0, RowCount() - m_nSelected - 1);
}
