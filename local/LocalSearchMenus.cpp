// The Search, Log and Info menus of the local search frame (LocalSearchMenus.h).
#include "LocalSearchMenus.h"

#include "LocalSearchDlg.h"
#include "LocalViews.h"

#include "TimeText.h"
#include "afxres.h"

namespace
{
// The position in this table is the entry number Choose gets, so the order must follow
// LocalSearchEntry: position 3 (6071) belongs to the bookmarks, position 4 (6173) to the file
// list.
constexpr UINT kSearchEntries[LOCAL_MENU_MAX_ENTRIES] = {5560, 5451, 5561, 6071, 6173};
constexpr UINT kLogEntries[1] = {5600};
constexpr UINT kInfoEntries[1] = {5620};

// The source view counts only while m_bValid is exactly 1; in a cleared block it says nothing.
bool ResumeFrom(const LocalPlayResume& resume, int nSource)
{
    return resume.m_bValid == 1 && resume.m_nSourceView == nSource;
}
} // namespace

// The order of the tests is the priority: sub toolbar mode beats removable media, and both beat
// the remembered play. With both flags set the result is entry 3, the bookmarks, whatever the
// block holds.
int PlanLocalFirstChoice(bool bSubToolbarMode, bool bRemovableMedia, const LocalPlayResume& resume)
{
    if (bSubToolbarMode)
        return LOCAL_ENTRY_BOOKMARK;
    if (bRemovableMedia)
        return LOCAL_ENTRY_CALENDAR;
    if (resume.m_bValid != 1)
        return LOCAL_ENTRY_DATE_TIME;
    switch (resume.m_nSourceView)
    {
    case LOCAL_RESUME_EVENT_LIST:
        return LOCAL_ENTRY_EVENT;
    // The day view has no entry of its own. It comes back through the calendar entry, where
    // ChooseCalendar sees the same source and reopens the day instead of the month.
    case LOCAL_RESUME_DAY_VIEW:
        return LOCAL_ENTRY_CALENDAR;
    case LOCAL_RESUME_BOOKMARKS:
        return LOCAL_ENTRY_BOOKMARK;
    case LOCAL_RESUME_FILE_LIST:
        return LOCAL_ENTRY_FILE_LIST;
    default:
        return LOCAL_ENTRY_DATE_TIME;
    }
}

// Date/Time ends in the default case and so keeps the block. With a valid play from the bookmarks,
// Event, Calendar and File List answer true, Bookmark and Date/Time false.
bool LocalChoiceForgetsResume(int nEntry, const LocalPlayResume& resume)
{
    if (resume.m_bValid != 1)
        return false;
    switch (nEntry)
    {
    case LOCAL_ENTRY_EVENT:
        return resume.m_nSourceView != LOCAL_RESUME_EVENT_LIST;
    case LOCAL_ENTRY_CALENDAR:
        return resume.m_nSourceView != LOCAL_RESUME_DAY_VIEW;
    case LOCAL_ENTRY_BOOKMARK:
        return resume.m_nSourceView != LOCAL_RESUME_BOOKMARKS;
    case LOCAL_ENTRY_FILE_LIST:
        return resume.m_nSourceView != LOCAL_RESUME_FILE_LIST;
    default:
        return false;
    }
}

// ---- Search ------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLocalSearchMenu, CLocalMenuDlg)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CLocalSearchMenu::CLocalSearchMenu(CWnd* /*pParent*/)
    : CLocalMenuDlg(IDD_LOCAL_SEARCH_MENU, LOCAL_MENU_MAX_ENTRIES, kSearchEntries, 170)
{
}

bool CLocalSearchMenu::SubToolbarMode() const
{
    return m_pSearchDlg != nullptr && m_pSearchDlg->m_bSubToolbarMode != 0;
}

BOOL CLocalSearchMenu::OnInitDialog()
{
    CLocalMenuDlg::OnInitDialog();
    const bool bRemovable = m_pSearchDlg != nullptr && m_pSearchDlg->IsRemovableMedia();
    if (bRemovable)
    {
        // No bookmarks from removable media: File List takes the Bookmark place.
        m_btnEntry[LOCAL_ENTRY_BOOKMARK].ShowWindow(SW_HIDE);
        m_btnEntry[LOCAL_ENTRY_FILE_LIST].MoveWindow(2, 121, 170, 35);
    }
    const bool bSubToolbar = SubToolbarMode();
    // The first choice takes the same path as a later one, so it can also forget the remembered
    // play: from removable media the plan is the calendar, and a play remembered from the event
    // list is cleared on the way.
    Choose(PlanLocalFirstChoice(bSubToolbar, bRemovable, Resume()));
    if (bSubToolbar)
        EnterSubToolbarMode();
    return TRUE;
}

// Leaves Bookmark as the one enabled button of this menu. The Log and Info tabs go off too,
// because opening another tab would destroy this menu. Nothing in the menu enables them again.
void CLocalSearchMenu::EnterSubToolbarMode()
{
    if (m_pSearchDlg != nullptr)
    {
        m_pSearchDlg->m_btnLog.Enable(FALSE);
        m_pSearchDlg->m_btnInfo.Enable(FALSE);
    }
    for (int i : {LOCAL_ENTRY_DATE_TIME, LOCAL_ENTRY_EVENT, LOCAL_ENTRY_CALENDAR, LOCAL_ENTRY_FILE_LIST})
        m_btnEntry[i].Enable(FALSE);
}

void CLocalSearchMenu::Choose(int nEntry)
{
    // An entry out of range is ignored. The null test also covers ChooseCalendar and
    // ReopenDayView, which use m_pSearchDlg without testing it and are reached only from here.
    if (nEntry < 0 || nEntry >= m_nEntries || m_pSearchDlg == nullptr)
        return;
    // From the sub toolbar only the bookmarks (and the file list, whose button is off) answer.
    if (SubToolbarMode() && nEntry != LOCAL_ENTRY_BOOKMARK && nEntry != LOCAL_ENTRY_FILE_LIST)
        return;
    SelectEntry(nEntry);
    // The calendar entry leaves before the common clearing below, because it has two possible
    // views and must look at the remembered play first.
    if (nEntry == LOCAL_ENTRY_CALENDAR)
    {
        ChooseCalendar();
        return;
    }
    // Clearing comes before the opener runs, so that a view being created does not find a play
    // that another view started.
    if (LocalChoiceForgetsResume(nEntry, Resume()))
        m_pSearchDlg->ClearResume();
    switch (nEntry)
    {
    case LOCAL_ENTRY_DATE_TIME:
        m_pSearchDlg->ShowDateTimeView();
        break;
    case LOCAL_ENTRY_EVENT:
        m_pSearchDlg->ShowEventListView();
        break;
    case LOCAL_ENTRY_BOOKMARK:
        m_pSearchDlg->ShowBookmarkView();
        break;
    case LOCAL_ENTRY_FILE_LIST:
        m_pSearchDlg->ShowFileListView();
        break;
    default:
        break;
    }
}

// A remembered day view is tested first, since its block is needed to rebuild the day. Past that
// test the block is either not valid or from another view, and in the latter case it is cleared
// before the calendar opens.
void CLocalSearchMenu::ChooseCalendar()
{
    if (ResumeFrom(Resume(), LOCAL_RESUME_DAY_VIEW))
    {
        ReopenDayView();
        return;
    }
    if (LocalChoiceForgetsResume(LOCAL_ENTRY_CALENDAR, Resume()))
        m_pSearchDlg->ClearResume();
    m_pSearchDlg->ShowCalendarView();
}

void CLocalSearchMenu::ReopenDayView()
{
    if (m_pSearchDlg->m_pDayView != nullptr)
    {
        // The existing day view is shown directly, with its own day and list, so no copy of the
        // segment list has to be made. The call also closes an open picker.
        m_pSearchDlg->CloseViewsExcept(static_cast<CWnd*>(m_pSearchDlg->m_pDayView));
        static_cast<CWnd*>(m_pSearchDlg->m_pDayView)->ShowWindow(SW_SHOW);
        return;
    }
    const LocalPlayResume& resume = Resume();
    // The value is read as signed and kept from going below 0: 0xFFFFFFFF reads as -1 and becomes
    // 0.
    const LONG t = (LONG)resume.m_nValue < 0 ? 0 : (LONG)resume.m_nValue;
    UserTime day{};
    GetTime_tToUsertime(t, &day);
    // The day view owns the list it gets and the remembered block keeps its own, so a copy is
    // handed over; sharing the nodes would have both free them.
    m_pSearchDlg->ShowDayView((int)day.m_nYear, (int)day.m_nMonth, (int)day.m_nDay, CopyDaySegmentList(resume.m_pNodes));
}

void CLocalSearchMenu::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_pSearchDlg != nullptr)
        m_pSearchDlg->ClosePickers();
    CLocalMenuDlg::OnLButtonDown(nFlags, point);
}

// ---- Log and Info --------------------------------------------------------------------------------------

CLocalLogMenu::CLocalLogMenu(CWnd* /*pParent*/) : CLocalMenuDlg(IDD_LOCAL_LOG_MENU, 1, kLogEntries, 130) {}

BOOL CLocalLogMenu::OnInitDialog()
{
    CLocalMenuDlg::OnInitDialog();
    // With a single entry there is nothing to pick, so the button is hidden and its choice made at
    // once: opening the tab opens the view.
    m_btnEntry[0].ShowWindow(SW_HIDE);
    Choose(0);
    return TRUE;
}

void CLocalLogMenu::Choose(int /*nEntry*/)
{
    SelectEntry(0);
    if (m_pSearchDlg == nullptr)
        return;
    // The file is read before the view opens because the view lists the frame's buffer. Each
    // choice reads it again.
    m_pSearchDlg->ReadLocalLog();
    m_pSearchDlg->ShowLogView();
}

CLocalInfoMenu::CLocalInfoMenu(CWnd* /*pParent*/) : CLocalMenuDlg(IDD_LOCAL_INFO_MENU, 1, kInfoEntries, 130) {}

BOOL CLocalInfoMenu::OnInitDialog()
{
    CLocalMenuDlg::OnInitDialog();
    // Same pattern as the log menu: the hidden button's choice is made here.
    m_btnEntry[0].ShowWindow(SW_HIDE);
    Choose(0);
    return TRUE;
}

void CLocalInfoMenu::Choose(int /*nEntry*/)
{
    SelectEntry(0);
    if (m_pSearchDlg != nullptr)
        m_pSearchDlg->ShowInfoView();
}
