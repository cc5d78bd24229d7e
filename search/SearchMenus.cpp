// The Search, Backup, Log and Info menus of the remote search frame (SearchMenus.h).
#include "SearchMenus.h"

#include "RemoteSearchDlg.h"
#include "SearchDayViews.h"
#include "SearchFrameRules.h"

#include "DvrConnection.h"
#include "TimeText.h"

#include "afxres.h"

namespace
{
// Builds the menu button columns and turns a chosen entry into a call on the search frame, which
// opens a view or sends a request. CMenuColumnDlg styles and places the buttons and maps a click
// to an entry index; the derived menus put their actions in Choose, which their OnInitDialog calls
// too, so the first view opens the same way as a clicked one. The menus share the connection's
// PlayResume, which tells whether a remembered playback can be reopened, and the frame's busy
// flag. A derived OnInitDialog runs the base one first, because that prepares the buttons it then
// selects, hides or disables.
constexpr COLORREF kEntryText = RGB(216, 241, 251);
constexpr COLORREF kEntrySelected = RGB(98, 235, 241);
// Used by both the Search and the Backup menu. The position in a table is the entry index, so its
// order has to match the ENTRY_ enum of the menu that uses it.
constexpr UINT kSearchEntries[4] = {5560, 5451, 5561, 5562};
constexpr UINT kLogEntries[7] = {5600, 5601, 5026, 5602, 5603, 5451, 5585};
constexpr UINT kInfoEntries[2] = {5620, 5621};

// Without a connection the menus read a cleared block.
PlayResume g_noResume{};
} // namespace

// ---- the column of both frames ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMenuColumnDlg, CFramePaneDlg)
END_MESSAGE_MAP()

CMenuColumnDlg::CMenuColumnDlg(UINT nIDD, int nEntries, const UINT* pTextIds, int nWidth, bool bLastAtFoot)
    : CFramePaneDlg(nIDD, 1652), m_nEntries(nEntries), m_pTextIds(pTextIds), m_nWidth(nWidth),
      m_bLastAtFoot(bLastAtFoot)
{
    // SelectEntry works through these pointers. Slots from m_nEntries on stay null, so loops over
    // the buttons must stop at m_nEntries, which may not exceed SEARCH_MENU_MAX_ENTRIES.
    for (int i = 0; i < m_nEntries; ++i)
        m_pButtons[i] = &m_btnEntry[i];
}

void CMenuColumnDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Only the entries in use are attached; the dialog template has to hold a control for each id
    // from 450 to 450 + m_nEntries - 1.
    for (int i = 0; i < m_nEntries; ++i)
        DDX_Control(pDX, 450 + i, m_btnEntry[i]);
}

BOOL CMenuColumnDlg::OnInitDialog()
{
    CFramePaneDlg::OnInitDialog();
    for (int i = 0; i < m_nEntries; ++i)
    {
        CSkinTextButton& button = m_btnEntry[i];
        {
            zr::ResourceHandleScope scope(Resources());
            button.SetBitmap(2030);
        }
        button.m_crText[0] = kEntryText;
        button.m_crText[1] = kEntrySelected;
        button.m_crText[2] = kEntrySelected;
        button.m_crText[3] = kEntryText;
        button.SetFont(9, 0, 700, "Arial Bold");
        button.SetText(34, Text(m_pTextIds[i]), FALSE);
        // Rows are 40 apart for buttons 35 high. With four entries and bLastAtFoot the tops are 1,
        // 41, 81 and 395 instead of 121; 395 + 35 ends at the column's height of 430.
        const int y = m_bLastAtFoot && i == m_nEntries - 1 ? 395 : 1 + 40 * i;
        button.MoveWindow(2, y, m_nWidth, 35);
    }
    MoveWindow(SEARCH_MENU_X, SEARCH_MENU_Y, SEARCH_MENU_W, SEARCH_MENU_H);
    return TRUE;
}

BOOL CMenuColumnDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    // Control ids map straight to entries: a click on 452 calls Choose(2). Other notifications and
    // ids go on to CDialog.
    if (HIWORD(wParam) == BN_CLICKED && id >= 450 && id < 450 + m_nEntries)
    {
        Choose(id - 450);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Changes only the look of the buttons and opens nothing. An index outside the column leaves no
// button selected.
void CMenuColumnDlg::SelectEntry(int nEntry)
{
    for (int i = 0; i < m_nEntries; ++i)
        m_pButtons[i]->SetState(i == nEntry ? SKIN_SELECTED : SKIN_NORMAL);
}
// Returns a reference to the connection's own block, so what a caller clears through it stays
// cleared for the next menu. Without a connection the shared substitute is reset at each call, and
// nothing written to it lasts.
PlayResume& CSearchMenuDlg::Resume() const
{
    CDvrConnection* pConn = Connection();
    if (pConn != nullptr)
        return pConn->m_playResume;
    g_noResume = PlayResume{};
    return g_noResume;
}

bool CSearchMenuDlg::ResumeValid() const
{
    return Resume().m_bValid == 1;
}

// A missing frame counts as not busy, so callers still have to test m_pSearchDlg before they use
// it.
bool CSearchMenuDlg::Busy() const
{
    return m_pSearchDlg != nullptr && m_pSearchDlg->IsBusy();
}

// ---- Search ------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRemoteSearchMenu, CSearchMenuDlg)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CRemoteSearchMenu::CRemoteSearchMenu(CWnd* /*pParent*/)
    : CSearchMenuDlg(IDD_REMOTE_SEARCH_MENU, 4, kSearchEntries, true)
{
}

BOOL CRemoteSearchMenu::OnInitDialog()
{
    CSearchMenuDlg::OnInitDialog();
    // Without a connection the column is shown but no view opens and no entry is selected.
    if (Connection() == nullptr)
        return TRUE;
    PlayResume& resume = Resume();
    if (resume.m_bValid != 1)
    {
        Choose(ENTRY_DATE_TIME);
    }
    else if (resume.m_bFromLog == 1)
    {
        // A playback started from the log belongs to the Log menu, so here it is dropped before
        // the date and time view opens.
        ClearPlayResumeAndLists(resume);
        Choose(ENTRY_DATE_TIME);
    }
    else
    {
        // The record is left valid on purpose: ChooseEvent and ChooseCalendar read it again to
        // decide whether the kept lists can be shown. A source view of 1 gives the event entry, 2
        // the calendar, and other values the date and time entry.
        Choose(resume.m_nSourceView == 1 ? ENTRY_EVENT : resume.m_nSourceView == 2 ? ENTRY_CALENDAR : ENTRY_DATE_TIME);
    }
    return TRUE;
}

void CRemoteSearchMenu::Choose(int nEntry)
{
    // A choice made while the frame is busy is dropped, not queued, and the old selection stays.
    if (Busy() || m_pSearchDlg == nullptr)
        return;
    switch (nEntry)
    {
    case ENTRY_DATE_TIME:
        SelectEntry(nEntry);
        m_pSearchDlg->ShowPlayDateTimeView();
        break;
    case ENTRY_EVENT:
        ChooseEvent();
        break;
    case ENTRY_CALENDAR:
        ChooseCalendar();
        break;
    case ENTRY_CHANNEL:
        SelectEntry(nEntry);
        m_pSearchDlg->ShowPlayChannelView();
        break;
    default:
        break;
    }
}

void CRemoteSearchMenu::ChooseEvent()
{
    CRemoteSearchDlg* pFrame = m_pSearchDlg;
    // Set before anything else, so that a second click fails the Busy test in Choose. Only the
    // reopening branch below clears it again; on the way to a new search it is still set when
    // ShowEventSearchView is called.
    pFrame->SetBusy(TRUE);
    SelectEntry(ENTRY_EVENT);
    PlayResume& resume = Resume();
    if (resume.m_bValid == 1 && resume.m_nSourceView == 1)
    {
        // The last playback came from the event list: it reopens over the same events.
        pFrame->SetSegmentList(resume.m_pResumeEvents, resume.m_pResumeEvents ? resume.m_nResumeEvents : 0);
        pFrame->SetBusy(FALSE);
        pFrame->ShowPlayEventListView();
        return;
    }
    // The remembered playback came from another view, so its record and lists are cleared before a
    // new search.
    if (resume.m_bValid == 1)
        ClearPlayResumeAndLists(resume);
    pFrame->ShowEventSearchView();
}

void CRemoteSearchMenu::ChooseCalendar()
{
    CRemoteSearchDlg* pFrame = m_pSearchDlg;
    pFrame->SetBusy(TRUE);
    SelectEntry(ENTRY_CALENDAR);
    PlayResume& resume = Resume();
    if (resume.m_bValid == 1 && resume.m_nSourceView == 2)
    {
        // The last playback came from the day view: that day reopens without a request.
        pFrame->SetMonthList(resume.m_pResumeMonths, resume.m_pResumeMonths ? resume.m_nResumeMonths : 0);
        pFrame->SetSegmentList(resume.m_pResumeEvents, resume.m_pResumeEvents ? resume.m_nResumeEvents : 0);
        pFrame->SetBusy(FALSE);
        UserTime day{};
        const LONG tStart = (LONG)resume.m_tStart;
        // A start time above 0x7FFFFFFF turns negative in the cast to LONG; it is cut to 0 before
        // it is split into year, month and day.
        GetTime_tToUsertime(tStart < 0 ? 0 : tStart, &day);
        pFrame->ShowPlayDayView((int)day.m_nYear, (int)day.m_nMonth, (int)day.m_nDay);
        return;
    }
    if (resume.m_bValid == 1)
        ClearPlayResumeAndLists(resume);
    // The busy flag is left on across the request; nothing in this method clears it after this
    // point.
    pFrame->SendPlayInfoMonthReq();
}

// Reached by clicks on the column beside the buttons, which take their own mouse messages.
void CRemoteSearchMenu::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_pSearchDlg != nullptr)
        m_pSearchDlg->ClosePickers();
    CSearchMenuDlg::OnLButtonDown(nFlags, point);
}

// ---- Backup ------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRemoteBackupMenu, CSearchMenuDlg)
ZR_ENTRY(WM_CLOSE, pThis->OnCloseMenu(); *pResult = 0)
END_MESSAGE_MAP()

CRemoteBackupMenu::CRemoteBackupMenu(CWnd* /*pParent*/)
    : CSearchMenuDlg(IDD_REMOTE_BACKUP_MENU, 4, kSearchEntries, true)
{
}

BOOL CRemoteBackupMenu::OnInitDialog()
{
    CSearchMenuDlg::OnInitDialog();
    CRemoteSearchDlg* pFrame = m_pSearchDlg;
    if (pFrame->m_bOpenBackup == 0)
    {
        // A download view does not reopen after a playback.
        if (Connection() != nullptr)
            ClearPlayResumeHead(Resume());
    }
    else
    {
        // In the open-directly mode the other menus and the event and calendar entries are
        // disabled, which leaves the date and time and the channel entry.
        pFrame->m_btnSearch.Enable(FALSE);
        pFrame->m_btnLog.Enable(FALSE);
        pFrame->m_btnInfo.Enable(FALSE);
        m_btnEntry[ENTRY_EVENT].Enable(FALSE);
        m_btnEntry[ENTRY_CALENDAR].Enable(FALSE);
    }
    Choose(ENTRY_DATE_TIME);
    return TRUE;
}

void CRemoteBackupMenu::Choose(int nEntry)
{
    CRemoteSearchDlg* pFrame = m_pSearchDlg;
    if (Busy() || pFrame == nullptr)
        return;
    const bool bOpenBackup = pFrame->m_bOpenBackup != 0;
    switch (nEntry)
    {
    case ENTRY_DATE_TIME:
        SelectEntry(nEntry);
        pFrame->ShowBackupDateTimeView();
        break;
    case ENTRY_EVENT:
        // Disabling the button does not stop a direct call of Choose, so the mode is tested here
        // too, and before SetBusy, so that the early return cannot leave the frame busy.
        if (bOpenBackup)
            return;
        pFrame->SetBusy(TRUE);
        SelectEntry(nEntry);
        pFrame->ShowEventSearchView();
        break;
    case ENTRY_CALENDAR:
        if (bOpenBackup)
            return;
        pFrame->SetBusy(TRUE);
        SelectEntry(nEntry);
        pFrame->SendTransInfoMonthReq();
        break;
    case ENTRY_CHANNEL:
        SelectEntry(nEntry);
        pFrame->ShowBackupChannelView();
        break;
    default:
        break;
    }
}

void CRemoteBackupMenu::OnCloseMenu()
{
    if (m_pSearchDlg != nullptr)
    {
        // The frame's fields are reset while the menu still exists; DestroyWindow comes last.
        m_pSearchDlg->m_bOpenBackup = 0;
        m_pSearchDlg->m_tSectionStart = 0;
    }
    DestroyWindow();
}

// ---- Log ----------------------------------------------------------------------------------------------------

CRemoteLogMenu::CRemoteLogMenu(CWnd* /*pParent*/) : CSearchMenuDlg(IDD_REMOTE_LOG_MENU, 7, kLogEntries, false) {}

BOOL CRemoteLogMenu::OnInitDialog()
{
    CSearchMenuDlg::OnInitDialog();
    CDvrConnection* pConn = Connection();
    m_btnEntry[ENTRY_ARCHIVE].Show(pConn != nullptr && pConn->m_bNewFirmware == 1);
    if (pConn == nullptr)
        return TRUE;
    PlayResume& resume = Resume();
    if (resume.m_bValid == 1 && resume.m_bFromLog == 1)
    {
        // The remembered log view: 1 the event log, else the list of all records.
        Choose(resume.m_byFill == 1 ? ENTRY_EVENT : ENTRY_ALL);
        return TRUE;
    }
    // A playback from outside the log makes the kept records useless here. Each pointer is nulled
    // and the count zeroed along with the delete, so nothing can list freed records. The playback
    // record is cleared before Choose, because ChooseAll looks at it to pick between a request and
    // the kept records.
    if (resume.m_bValid == 1)
    {
        ClearPlayResumeHead(resume);
        for (BYTE*& pRecord : pConn->m_pLogRecords)
        {
            delete[] pRecord;
            pRecord = nullptr;
        }
        pConn->m_nLogCount = 0;
    }
    Choose(ENTRY_ALL);
    return TRUE;
}

void CRemoteLogMenu::Choose(int nEntry)
{
    CRemoteSearchDlg* pFrame = m_pSearchDlg;
    if (pFrame == nullptr)
        return;
    // Cases that break select their entry below; those that return do not. There is no busy test
    // for the whole menu, only the one in ChooseAll.
    switch (nEntry)
    {
    case ENTRY_ALL:
        ChooseAll();
        return;
    case ENTRY_POWER:
        pFrame->ShowLogPowerView();
        break;
    case ENTRY_RECORD:
        pFrame->ShowLogRecordView();
        break;
    case ENTRY_OPERATION:
        pFrame->ShowLogOperationView();
        break;
    case ENTRY_CLIENT:
        pFrame->ShowLogClientView();
        break;
    case ENTRY_EVENT:
        if (ResumeValid())
            pFrame->SetBusy(FALSE);
        pFrame->ShowLogEventView();
        break;
    case ENTRY_ARCHIVE:
    {
        const SearchAccess access = ReadSearchAccess(Connection());
        // Either right is enough. With neither, the close is posted instead of sent, so this
        // method returns before the frame handles it.
        if (!access.bSearchRight && !access.bBackupRight)
        {
            pFrame->PostMessage(WM_CLOSE, 0, 0);
            return;
        }
        pFrame->ShowLogArchiveView();
        break;
    }
    default:
        return;
    }
    SelectEntry(nEntry);
}

// Relies on Choose having tested the frame pointer, and selects the entry itself because Choose
// returns right after it.
void CRemoteLogMenu::ChooseAll()
{
    CRemoteSearchDlg* pFrame = m_pSearchDlg;
    if (Busy())
        return;
    pFrame->SetBusy(TRUE);
    SelectEntry(ENTRY_ALL);
    // With nothing remembered the records are requested, and the busy flag stays on when this
    // returns.
    if (!ResumeValid())
    {
        pFrame->SendLogInfoReq();
        return;
    }
    // After a playback from a log list the records kept in the connection are listed again.
    pFrame->SetBusy(FALSE);
    pFrame->ShowLogAllView();
}

// ---- Info ----------------------------------------------------------------------------------------------------

CRemoteInfoMenu::CRemoteInfoMenu(CWnd* /*pParent*/)
    : CSearchMenuDlg(IDD_REMOTE_INFO_MENU, 2, kInfoEntries, false)
{
}

BOOL CRemoteInfoMenu::OnInitDialog()
{
    CSearchMenuDlg::OnInitDialog();
    // Opening Info gives up a remembered playback, so a later visit to Search or Log does not
    // start from it.
    if (Connection() != nullptr)
        ClearPlayResumeHead(Resume());
    Choose(ENTRY_SYSTEM);
    return TRUE;
}

void CRemoteInfoMenu::Choose(int nEntry)
{
    CRemoteSearchDlg* pFrame = m_pSearchDlg;
    if (pFrame == nullptr)
        return;
    // An unknown index returns before SelectEntry, so the current selection is kept.
    if (nEntry == ENTRY_SYSTEM)
        pFrame->ShowSystemInfoView();
    else if (nEntry == ENTRY_STATUS)
        pFrame->SendStatusInfoReq();
    else
        return;
    SelectEntry(nEntry);
}
