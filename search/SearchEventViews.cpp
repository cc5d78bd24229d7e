// The event views (SearchEventViews.h): the event search, the shared list, Play of an event and the
// backup of an event's span.
#include "SearchEventViews.h"

#include "RemoteSearchDlg.h"
#include "SearchFrameRules.h"
#include "SearchOwner.h"

#include "DvrConnection.h"
#include "afxlistview.h"
#include "afxres.h"
#include "mediahost.h"
#include "videoviewdlg.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace
{
// The ids must stay consecutive: button ID_KIND + k belongs to EVENT_KINDS[k], and OnCommand gets
// the index back by subtraction.
constexpr int ID_KIND = 470; // 470-472
constexpr int ID_CALCULATE = 480;
constexpr int ID_PREV = 481;
// One id serves three dialogs; each view binds it to its own button and answers it in its own
// OnViewCommand.
constexpr int ID_COMMAND = 482; // Search, Play, Backup
constexpr int ID_SIZE = 790;
constexpr int ID_LIST = 914;
constexpr COLORREF kListText = RGB(60, 60, 120);
constexpr COLORREF kKindText[4] = {RGB(255, 255, 255), RGB(97, 184, 13), RGB(97, 184, 13), RGB(171, 174, 178)};
// Text ids in the order of EVENT_KINDS.
constexpr UINT kKindCaption[3] = {5130, 5131, 5030};

DWORD RecorderTimeOf(CMainDlgMedia* pMain, const UserTime& t)
{
    return pMain != nullptr ? pMain->GetUsertimeToTime_t(&t) : UsertimeToTime_t(&t, 0, 0, 0);
}

void InvalidateInfoArea(CMainDlgMedia* pMain)
{
    // The window object can exist without a window behind it, so the handle is tested before
    // Invalidate.
    if (pMain != nullptr && pMain->GetMainWindow() != nullptr && pMain->GetMainWindow()->GetSafeHwnd() != nullptr)
        pMain->GetMainWindow()->Invalidate(TRUE);
}
} // namespace

// ---- the event search ------------------------------------------------------------------------------------

CEventSearchDlg::CEventSearchDlg() : CDateSpanDlg(IDD_EVENT_SEARCH, 1750) {}

// Runs from within the base OnInitDialog, which is why the button can be styled and moved only
// after that call.
void CEventSearchDlg::DoDataExchange(CDataExchange* pDX)
{
    CDateSpanDlg::DoDataExchange(pDX);
    DDX_Control(pDX, ID_COMMAND, m_btnSearch);
}

BOOL CEventSearchDlg::OnInitDialog()
{
    CDateSpanDlg::OnInitDialog();
    StyleSearchCommandButton(m_btnSearch, Resources(), 6092);
    m_btnSearch.MoveWindow(304, 396, 97, 22);
    if (m_pSearchDlg != nullptr)
        m_pSearchDlg->SetBusy(FALSE);
    return TRUE;
}

BOOL CEventSearchDlg::OnViewCommand(int nId, int nCode)
{
    if (nId != ID_COMMAND || nCode != BN_CLICKED)
        return FALSE;
    SendIntervalInfoReq();
    return TRUE;
}

// Asks the recorder for the events between the two chosen moments. The steps are ordered: old
// playback state and old reply bytes go first, then the frame turns busy, then the request leaves.
void CEventSearchDlg::SendIntervalInfoReq()
{
    ClosePickers();
    CRemoteSearchDlg* pFrame = m_pSearchDlg;
    if (pFrame == nullptr)
        return;
    // The lock lasts for this block only, so it is not held while the request is sent.
    if (CDvrConnection* pConn = Connection())
    {
        // A new search forgets how the last playback was started.
        std::lock_guard<std::mutex> lock(pConn->m_csSearch);
        if (pConn->m_playResume.m_bValid == 1)
            ClearPlayResumeAndLists(pConn->m_playResume);
    }
    // Zeroed as a whole, so the fields not set below go out as 0.
    SegmentRecord rec{};
    StoreBE32(rec.m_byChannelMask, 0x0000FFFFu); // every channel, whatever the frame's mask
    // Bits 0 to 5, which take in the three listed kinds: 0x02, 0x04 and 0x10 together are 0x16.
    rec.m_byKinds[0] = 0x3F;
    StoreBE32(rec.m_byStart, RecorderTimeOf(Main(), Moment(0)));
    StoreBE32(rec.m_byEnd, RecorderTimeOf(Main(), Moment(1)));
    // Bytes left by an earlier answer without records must not stand before this one.
    pFrame->ClearReplyBuffer();
    // Set before the send; if an answer clears the flag, setting it afterwards would leave the
    // frame busy.
    pFrame->SetBusy(TRUE);
    pFrame->SendRequest(INTERVAL_INFO_REQ, &rec, sizeof(rec));
}

// ---- the shared list ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEventListDlg, CSearchViewDlg)
ON_NOTIFY(LVN_ITEMCHANGED, ID_LIST, OnItemChanged)
END_MESSAGE_MAP()

CEventListDlg::CEventListDlg(UINT nIDD, UINT nBackground, bool bKeepRefs)
    : CSearchViewDlg(nIDD, nBackground), m_bKeepRefs(bKeepRefs)
{
}

void CEventListDlg::DoDataExchange(CDataExchange* pDX)
{
    CSearchViewDlg::DoDataExchange(pDX);
    DDX_Control(pDX, ID_LIST, m_list);
    for (int k = 0; k < 3; ++k)
        DDX_Control(pDX, ID_KIND + k, m_btnKind[k]);
    DDX_Control(pDX, ID_PREV, m_btnPrev);
}

// Without a frame the view counts as idle.
bool CEventListDlg::Busy() const
{
    return m_pSearchDlg != nullptr && m_pSearchDlg->IsBusy();
}

// Copies the frame's reply into items of this view, so the list no longer reads the reply buffer
// once this is done. The frame's channel mask picks the records.
void CEventListDlg::BuildEventItems()
{
    // The call with null records still empties the items and the counts, so nothing of an earlier
    // list remains.
    if (m_pSearchDlg == nullptr)
    {
        ::BuildEventItems(nullptr, 0, 0, m_bKeepRefs, m_pItems, m_nKindCount);
        m_nItems = 0;
        return;
    }
    ::BuildEventItems(m_pSearchDlg->m_pSegRecs, m_pSearchDlg->m_nSegRecs, m_pSearchDlg->m_dwChannelMask, m_bKeepRefs,
                      m_pItems, m_nKindCount);
    m_nItems = (DWORD)m_pItems.size();
}

BOOL CEventListDlg::OnInitDialog()
{
    // The counts must stand before FirstKind reads them. The controls, on the other hand, can be
    // used only after the base call below has attached them.
    BuildEventItems();
    CSearchViewDlg::OnInitDialog();
    {
        zr::ResourceHandleScope scope(Resources());
        InitListControls();
        InitOwnControls();
    }
    // The first choice is made whatever the frame's busy flag says.
    const UINT nKind = FirstKind();
    // The steps of ChooseKind are repeated here because that method returns without filling the
    // list while the frame is busy.
    m_nKindFilter = nKind;
    for (int k = 0; k < 3; ++k)
        m_btnKind[k].SetState(EVENT_KINDS[k] == nKind ? SKIN_SELECTED : SKIN_NORMAL);
    RefillEventList();
    // Comes after the fill, since the play view selects a row of the finished list here.
    AfterFirstKind();
    return TRUE;
}

void CEventListDlg::InitListControls()
{
    // The buttons stand edge to edge, 133 wide: 2 + 133 = 135 and 135 + 133 = 268.
    static const int kKindX[3] = {2, 135, 268};
    for (int k = 0; k < 3; ++k)
    {
        CSkinTextButton& b = m_btnKind[k];
        b.SetBitmap(2252 + k);
        for (int i = 0; i < 4; ++i)
            b.m_crText[i] = kKindText[i];
        b.SetFont(9, 0, 700, "Arial Bold");
        b.SetText(0, Text(kKindCaption[k]), TRUE);
        b.MoveWindow(kKindX[k], 0, 133, 24);
    }
    m_list.MoveWindow(2, 26, 399, 366);
    m_list.SetStyle(3, kListText, TRUE, 9, "Arial Bold");
    StyleSearchCommandButton(m_btnPrev, Resources(), 5583);
    m_btnPrev.MoveWindow(205, 396, 97, 22);
}

// Picks the first kind that has items, in button order: counts of 0, 3 and 5 give kind 2. With no
// items at all kind 1 is shown as an empty list.
UINT CEventListDlg::FirstKind() const
{
    for (int k = 0; k < 3; ++k)
        if (m_nKindCount[k] > 0)
            return EVENT_KINDS[k];
    return 1;
}

void CEventListDlg::ChooseKind(UINT nKind)
{
    // While a request is out the shown kind stays as it is; a kind without a button is ignored
    // too.
    if (Busy() || EventKindIndex(nKind) < 0)
        return;
    m_nKindFilter = nKind;
    for (int k = 0; k < 3; ++k)
        m_btnKind[k].SetState(EVENT_KINDS[k] == nKind ? SKIN_SELECTED : SKIN_NORMAL);
    RefillEventList();
}

// Rebuilds the list from the items of the chosen kind. They are appended in item order, so the row
// number equals m_nNumber, which SelectedItem relies on. Sorting the control's rows would break
// that link.
void CEventListDlg::RefillEventList()
{
    // Also removes the old rows; the last two widths are unused with three columns.
    SetupEventListColumns(3, 180, 180, 334, 0, 0);
    if (CDvrConnection* pConn = Connection())
    {
        // A row remembered for other channels means nothing in this list.
        std::lock_guard<std::mutex> lock(pConn->m_csSearch);
        // Row 0 means the first event, not "no row". In the play view this happens before
        // ReselectEventRow, which then selects the first event instead of a row from another
        // channel choice.
        if (m_pSearchDlg != nullptr && pConn->m_playResume.m_dwChannelMask != m_pSearchDlg->m_dwChannelMask)
            pConn->m_playResume.m_nEventRow = 0;
    }
    // Read once, so the rows of one fill share a format; without a main window the year comes
    // first.
    const DWORD nFormat = Main() != nullptr ? Main()->m_nDateFormat.load() : 0;
    char text[RECORDER_TIME_TEXT];
    for (const auto& item : m_pItems)
    {
        if (item->m_nKind != m_nKindFilter)
            continue;
        FormatRecorderTime(item->m_tStart, text, nFormat);
        // Column 0 must come first: it adds the row, and the next two calls write into the last
        // row.
        InsertListRow(0, text);
        FormatRecorderTime(item->m_tEnd, text, nFormat);
        InsertListRow(1, text);
        InsertListRow(2, EventChannelText(item->m_dwChannelMask).c_str());
    }
}

void CEventListDlg::SetupEventListColumns(int nColumns, int w0, int w1, int w2, int w3, int w4)
{
    if (m_list.GetSafeHwnd() == nullptr)
        return;
    // The remaining columns move left after a delete, so index 0 is the right one each time. Five
    // is the most this method creates, and a delete on a list without columns just fails.
    for (int i = 0; i < 5; ++i)
        m_list.DeleteColumn(0);
    m_list.DeleteAllItems();
    // The colour is kept in two places, the member of the list class and the control itself, and
    // both are set.
    m_list.m_crText = kListText;
    m_list.SetTextColor(kListText);
    // Single selection matters because m_nSelRow can hold just one row.
    m_list.ModifyStyle(0, LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
    const int widths[5] = {w0, w1, w2, w3, w4};
    // Keeps the loop inside widths, whatever count is passed.
    nColumns = std::clamp(nColumns, 0, 5);
    for (int i = 0; i < nColumns; ++i)
    {
        m_list.InsertColumn(i, "", LVCFMT_LEFT, widths[i]);
        LVCOLUMN col{};
        col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        col.fmt = LVCFMT_LEFT;
        col.cx = widths[i];
        // The structure wants a non-const pointer, though setting a column only reads the text.
        col.pszText = const_cast<LPSTR>("");
        m_list.SetColumn(i, &col);
    }
}

// Column 0 appends a new row; a higher column fills the row added last. A null text gives an empty
// cell.
void CEventListDlg::InsertListRow(int nColumn, const char* pszText)
{
    char text[RECORDER_TIME_TEXT] = {};
    if (pszText != nullptr)
    {
        // At most 127 bytes are copied into a zeroed buffer, so the text is terminated even when
        // it is too long.
        std::strncpy(text, pszText, sizeof(text) - 1);
        // The copy may have stopped inside a multi-byte character, so the text is ended again at
        // the length Utf8CutLength gives.
        text[Utf8CutLength(text, std::strlen(text), sizeof(text) - 1)] = '\0';
    }
    if (nColumn == 0)
    {
        m_list.InsertItem(m_list.GetItemCount(), text);
        return;
    }
    const int nLast = m_list.GetItemCount() - 1;
    // Without a row there is nothing to write into, and the text is dropped.
    if (nLast >= 0)
        m_list.SetItemText(nLast, nColumn, text);
}

// Null when no row is selected or the row is past the kind's items, so callers must test it. The
// pointer belongs to m_pItems and ends with the next BuildEventItems.
const EventListItem* CEventListDlg::SelectedItem() const
{
    return FindEventItem(m_pItems, m_nKindFilter, m_nSelRow);
}

void CEventListDlg::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* pItem = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // Both bits must be set and no others. A change that brings focus alone, or takes the
    // selection away, is passed on as not selected.
    const bool bSelected =
        (pItem->uChanged & LVIF_STATE) != 0 && pItem->uNewState == (LVIS_SELECTED | LVIS_FOCUSED);
    OnRowChange(pItem->iItem, bSelected);
}

// Kind buttons and the back button are handled here for both lists; what is left goes to the
// derived view's OnViewCommand, and to the base class if that returns FALSE.
BOOL CEventListDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // Id 471 gives index 1 and so kind 2.
    if (code == BN_CLICKED && id >= ID_KIND && id < ID_KIND + 3)
        ChooseKind(EVENT_KINDS[id - ID_KIND]);
    else if (code == BN_CLICKED && id == ID_PREV)
        OnPrev(); // closes this view: nothing of it is touched after
    else if (!OnViewCommand(id, code))
        return CSearchViewDlg::OnCommand(wParam, lParam);
    return TRUE;
}

void CEventListDlg::OnPrev()
{
    if (m_pSearchDlg != nullptr)
        m_pSearchDlg->ShowEventSearchView();
}

// ---- Play of an event --------------------------------------------------------------------------------------

CPlayEventListDlg::CPlayEventListDlg() : CEventListDlg(IDD_PLAY_EVENT_LIST, 1751, true) {}

void CPlayEventListDlg::DoDataExchange(CDataExchange* pDX)
{
    CEventListDlg::DoDataExchange(pDX);
    DDX_Control(pDX, ID_COMMAND, m_btnPlay);
}

void CPlayEventListDlg::InitOwnControls()
{
    StyleSearchCommandButton(m_btnPlay, Resources(), 5563);
    m_btnPlay.MoveWindow(304, 396, 97, 22);
    // Only the blocked case is set here; after that OnRowChange switches the button with the
    // selection.
    if (LocalPlaybackRuns())
        m_btnPlay.Enable(FALSE);
}

// Returns to the kind last played when a playback is recorded, even if the new reply holds no
// items of it; otherwise the base choice applies.
UINT CPlayEventListDlg::FirstKind() const
{
    CDvrConnection* pConn = Connection();
    if (pConn == nullptr || pConn->m_playResume.m_bValid != 1)
        return CEventListDlg::FirstKind();
    // The kind of the last playback from an event list.
    const DWORD nIndex = pConn->m_playResume.m_nEventKind;
    // The record holds the button index, not the kind value: 2 gives kind 4. An index out of range
    // falls back to kind 1.
    return nIndex < 3 ? EVENT_KINDS[nIndex] : 1;
}

void CPlayEventListDlg::AfterFirstKind()
{
    ReselectEventRow();
}

// Selects the row that RecordResume stored. Only the row is tested, not m_bValid, so a stored 0
// selects the first event of a list that has one.
void CPlayEventListDlg::ReselectEventRow()
{
    CDvrConnection* pConn = Connection();
    if (pConn == nullptr)
        return;
    const DWORD nRow = pConn->m_playResume.m_nEventRow;
    // 0xFFFFFFFF is -1 stored unsigned, no row. A row past the end can occur when the new list is
    // shorter than the one played from.
    if (nRow == 0xFFFFFFFFu || nRow >= (DWORD)m_list.GetItemCount())
        return;
    // The control reports this change like a click, so OnItemChanged runs and m_nSelRow follows
    // without being set here.
    m_list.SetItemState((int)nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The row comes to the top: seen from the list's end first, the list scrolls back only as far as it.
    m_list.EnsureVisible(m_list.GetItemCount() - 1, FALSE);
    m_list.EnsureVisible((int)nRow, FALSE);
}

// Keeps m_nSelRow and the Play button in step with the list: Play needs both a selected row and no
// local playback.
void CPlayEventListDlg::OnRowChange(int nRow, bool bSelected)
{
    if (bSelected)
    {
        m_nSelRow = nRow;
        m_btnPlay.Enable(LocalPlaybackRuns() ? FALSE : TRUE);
    }
    else
    {
        m_nSelRow = -1;
        m_btnPlay.Enable(FALSE);
    }
}

BOOL CPlayEventListDlg::OnViewCommand(int nId, int nCode)
{
    // FALSE lets CEventListDlg::OnCommand hand the command on to its base class.
    if (nId != ID_COMMAND || nCode != BN_CLICKED)
        return FALSE;
    SendPlayEventReq(); // may end the frame: nothing of the view is touched after
    return TRUE;
}

// Local playback can show in two places, the main dialog's player or the frame's owner. A missing
// link counts as not running.
bool CPlayEventListDlg::LocalPlaybackRuns() const
{
    if (Main() != nullptr && Main()->m_pLocalPlayer != nullptr)
        return true;
    return m_pSearchDlg != nullptr && m_pSearchDlg->m_pOwner != nullptr && m_pSearchDlg->m_pOwner->IsLocalPlayerRunning();
}

// Tells the video window which event list row is being played. The old marks are cleared first, so
// none of them mixes with the new ones.
void CPlayEventListDlg::MarkEventPlay()
{
    CVideoViewDlg* pVideo = Main() != nullptr ? Main()->m_pVideoWnd : nullptr;
    if (pVideo == nullptr)
        return;
    pVideo->ClearEventPlay();
    pVideo->m_bEventPlay = 1;
    pVideo->m_nEventKind = m_nKindFilter;
    pVideo->m_nEventIndex = m_nSelRow;
    pVideo->m_nEventCount = 0; // the remote list hands the video window no items
}

// Sends the selected event as a play request, after noting it for the video window, the frame
// steps and the later return to this list. Without a selected event it closes the frame instead.
void CPlayEventListDlg::SendPlayEventReq()
{
    CRemoteSearchDlg* pFrame = m_pSearchDlg;
    // Asked again although the button follows the same test, because local playback may have begun
    // since the row was selected.
    if (pFrame == nullptr || LocalPlaybackRuns())
        return;
    MarkEventPlay();
    if (const EventListItem* pItem = SelectedItem())
    {
        SegmentRecord rec{};
        // The frame's channels are asked for, not just those of the event; the item's own mask
        // serves the list column only.
        StoreBE32(rec.m_byChannelMask, pFrame->m_dwChannelMask);
        rec.m_byKinds[0] = EventKindBit(pItem->m_nKind);
        // Raw bytes, as BuildEventItems took them from the reply; StoreBE32 here could swap them.
        std::memcpy(rec.m_byRef1, &pItem->m_dwRef1, 4);
        std::memcpy(rec.m_byRef2, &pItem->m_dwRef2, 4);
        StoreBE32(rec.m_byStart, pItem->m_tStart);
        StoreBE32(rec.m_byEnd, pItem->m_tEnd);
        if (CDvrConnection* pConn = Connection())
        {
            // The sub toolbar's frame steps send these back.
            std::lock_guard<std::mutex> lock(pConn->m_csPlay);
            pConn->m_dwPlayAbsTime[0] = pItem->m_dwRef1;
            pConn->m_dwPlayAbsTime[1] = pItem->m_dwRef2;
        }
        // Recorded before the request leaves: a refusal that comes at once forgets it again.
        RecordResume(*pItem);
        pFrame->SendPlayRequest(PLAY_EVENT_REQ, rec);
    }
    else
    {
        // Posted rather than sent, so the close is handled after this button handler has returned.
        pFrame->PostMessage(WM_CLOSE, 0, 0);
    }
    InvalidateInfoArea(Main());
}

// Notes the event and copies the cached search lists, so that a later list can open at the same
// kind and row. The caller must have checked m_pSearchDlg, which is used here without a test.
void CPlayEventListDlg::RecordResume(const EventListItem& item)
{
    CDvrConnection* pConn = Connection();
    if (pConn == nullptr)
        return;
    {
        // The link replaces the cached lists on its receive thread under this lock.
        std::lock_guard<std::mutex> lock(pConn->m_csSearch);
        PlayResume& resume = pConn->m_playResume;
        // Must come before the fields below are set, or it could wipe them.
        ClearPlayResumeHead(resume);
        resume.m_bValid = 1;
        resume.m_bFromLog = 0;
        resume.m_nSourceView = 1;
        resume.m_nEventRow = (DWORD)m_nSelRow;
        resume.m_dwChannelMask = m_pSearchDlg->m_dwChannelMask;
        const int nKindIndex = EventKindIndex(item.m_nKind);
        // Stored as the button index, which FirstKind turns back into a kind: 4 is stored as 2.
        resume.m_nEventKind = nKindIndex >= 0 ? (DWORD)nKindIndex : 0;
        resume.m_tStart = item.m_tStart;
        // Without cached events this block is skipped, and the resume lists are not touched by it.
        if (resume.m_nCachedEvents > 0 && resume.m_pCachedEvents != nullptr)
        {
            // The copies of the last playback are replaced, not leaked.
            delete[] resume.m_pResumeMonths;
            delete[] resume.m_pResumeEvents;
            // Reset because the months are copied only when there are some; otherwise the freed
            // pointer and its old count would remain.
            resume.m_pResumeMonths = nullptr;
            resume.m_nResumeMonths = 0;
            if (resume.m_nCachedMonths > 0 && resume.m_pCachedMonths != nullptr)
            {
                // A copy of its own is needed, since the cached array may be replaced while the
                // resume data is still in use. Both arrays come from new[] to match the delete[]
                // above.
                resume.m_pResumeMonths = new MonthRecord[resume.m_nCachedMonths];
                std::memcpy(resume.m_pResumeMonths, resume.m_pCachedMonths, resume.m_nCachedMonths * sizeof(MonthRecord));
                resume.m_nResumeMonths = resume.m_nCachedMonths;
            }
            resume.m_pResumeEvents = new SegmentRecord[resume.m_nCachedEvents];
            std::memcpy(resume.m_pResumeEvents, resume.m_pCachedEvents, resume.m_nCachedEvents * sizeof(SegmentRecord));
            resume.m_nResumeEvents = resume.m_nCachedEvents;
        }
    }
}

// ---- the backup of an event's span ---------------------------------------------------------------------------

CBackupEventListDlg::CBackupEventListDlg()
    : CEventListDlg(IDD_BACKUP_EVENT_LIST, 1759, false), CBackupRequests(this, m_pSearchDlg, m_stSize, m_btnCalculate, m_btnBackup)
{
}

void CBackupEventListDlg::DoDataExchange(CDataExchange* pDX)
{
    CEventListDlg::DoDataExchange(pDX);
    DDX_Control(pDX, ID_SIZE, m_stSize);
    DDX_Control(pDX, ID_CALCULATE, m_btnCalculate);
    DDX_Control(pDX, ID_COMMAND, m_btnBackup);
}

void CBackupEventListDlg::InitOwnControls()
{
    StyleSearchCommandButton(m_btnCalculate, Resources(), 5582);
    m_btnCalculate.MoveWindow(2, 396, 97, 22);
    // Off until a row is selected, as there is no span to ask about before that.
    m_btnCalculate.Enable(FALSE);
    StyleSearchCommandButton(m_btnBackup, Resources(), 5585);
    m_btnBackup.MoveWindow(304, 396, 97, 22);
    // No method of this view switches Backup on; CBackupRequests was given the button in the
    // constructor.
    m_btnBackup.Enable(FALSE);
    m_stSize.SetBitmap(0, 1700);
    m_stSize.SetTextStyle(kListText, kListText, 0, 0, TRUE, 9, "Arial Bold");
    m_stSize.MoveWindow(103, 400, 97, 14);
    m_stSize.SetText("");
}

// A new row makes the shown size out of date, so the text is cleared and Backup goes off until the
// size is dealt with again.
void CBackupEventListDlg::OnRowChange(int nRow, bool bSelected)
{
    // While a request is out the row change is ignored, so m_nSelRow still names the event the
    // request was made for.
    if (Busy())
        return;
    m_stSize.SetText("");
    if (bSelected)
    {
        m_nSelRow = nRow;
        m_btnCalculate.Enable(TRUE);
    }
    else
        m_btnCalculate.Enable(FALSE);
    m_btnBackup.Enable(FALSE);
}

BOOL CBackupEventListDlg::OnViewCommand(int nId, int nCode)
{
    if (nId == ID_CALCULATE && nCode == BN_CLICKED)
        SendTransOnReq();
    else if (nId == ID_COMMAND && nCode == BN_CLICKED)
        StartBackup(); // may end the frame: nothing of the view is touched after
    else
        return FALSE;
    return TRUE;
}

// Fills channels, kinds and span only. The caller passes a zeroed record, so the reference fields,
// which this list does not keep, go out as 0.
void CBackupEventListDlg::BuildEventRecord(const EventListItem& item, BYTE byKinds, SegmentRecord* pRecord) const
{
    StoreBE32(pRecord->m_byChannelMask, m_pSearchDlg != nullptr ? m_pSearchDlg->m_dwChannelMask : 0);
    pRecord->m_byKinds[0] = byKinds;
    StoreBE32(pRecord->m_byStart, item.m_tStart);
    StoreBE32(pRecord->m_byEnd, item.m_tEnd);
}

void CBackupEventListDlg::SendTransOnReq()
{
    const EventListItem* pItem = SelectedItem();
    if (pItem == nullptr)
        return;
    SegmentRecord rec{};
    // The filter equals the item's kind, since SelectedItem searches by it: kind 2 asks with 0x04.
    BuildEventRecord(*pItem, EventKindBit(m_nKindFilter), &rec);
    SendSizeRequest(rec);
}

void CBackupEventListDlg::StartBackup()
{
    const EventListItem* pItem = SelectedItem();
    // Posted, so that this handler ends before the frame closes.
    if (pItem == nullptr)
    {
        // Nothing to download: only the frame's end.
        if (m_pSearchDlg != nullptr)
            m_pSearchDlg->PostMessage(WM_CLOSE, 0, 0);
        return;
    }
    // The download asks for every kind of the event's span.
    SegmentRecord rec{};
    BuildEventRecord(*pItem, 0, &rec);
    RunBackup(rec, 0);
}

void CBackupEventListDlg::OnTransSize(DWORD nSizeKB)
{
    ShowTransSize(nSizeKB);
}
