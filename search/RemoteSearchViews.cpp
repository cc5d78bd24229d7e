// The remote search frame's views: the one way a view comes up (ShowView), the openers, the reply messages
// that open or feed them, the pickers' routing, the lists and the report-list routines of the log and
// information views.
#include "RemoteSearchDlg.h"

#include "SearchCalendarViews.h"
#include "SearchChannelViews.h"
#include "SearchDateTimeViews.h"
#include "SearchDayViews.h"
#include "SearchEventViews.h"
#include "SearchInfoViews.h"
#include "SearchLogViews.h"
#include "SearchMenus.h"
#include "SearchPickers.h"

#include "SkinListCtrl.h"
#include "afxlistview.h"

#include <algorithm>
#include <cstring>
#include <vector>


// ---- the one way a view comes up ------------------------------------------------------------------------

template <class View, class... Args> View* CRemoteSearchDlg::ShowView(View*& pSlot, Args&&... args)
{
    // The slot's view is spared, so showing a view that is already up keeps its window and its
    // state. An empty slot passes null, which closes every view. The pickers are never in a view
    // slot, so an open picker goes each time a view comes up.
    CloseViewsExcept(pSlot);
    // pSlot is a reference to the frame's own member, so a newly made view is recorded where
    // CloseViewsExcept, ForgetChild and IsLiveView look for it.
    return ShowInSlot(this, pSlot, std::forward<Args>(args)...);
}

void CRemoteSearchDlg::CloseViewsExcept(CWnd* pKeep)
{
    // The array holds copies of the pointers. Destroying a view empties its member through
    // ForgetChild while the loop runs, and the copies keep the walk independent of that. The four
    // menus are left out because the column on the left must outlast a change of view.
    CWnd* windows[] = {m_pListPicker,          m_pTimePicker,         m_pPlayDateTimeView,   m_pPlayEventListView,
                       m_pPlayCalendarView,    m_pPlayDayView,        m_pPlayChannelView,    m_pEventSearchView,
                       m_pBackupDateTimeView,  m_pBackupEventListView, m_pBackupChannelView, m_pBackupCalendarView,
                       m_pBackupDayView,       m_pLogAllView,         m_pLogPowerView,       m_pLogRecordView,
                       m_pLogOperationView,    m_pLogClientView,      m_pLogEventView,       m_pLogArchiveView,
                       m_pLogDetailView,       m_pLogScheduleView,    m_pLogRegionView,      m_pSystemInfoView,
                       m_pStatusInfoView};
    for (CWnd* pWnd : windows)
    {
        // With pKeep null the second test excludes nothing, so everything that exists is
        // destroyed.
        if (pWnd != nullptr && pWnd != pKeep)
            pWnd->DestroyWindow();
    }
}

// Compares the dying window with each slot and empties the one that holds it. A new view needs its
// line here as well as in CloseViewsExcept and IsLiveView: without it the slot would keep the
// address of a destroyed view, and the next ShowView would take that view as existing.
void CRemoteSearchDlg::ForgetChild(CWnd* pGone)
{
    ForgetSlot(m_pSearchMenu, pGone);
    ForgetSlot(m_pBackupMenu, pGone);
    ForgetSlot(m_pLogMenu, pGone);
    ForgetSlot(m_pInfoMenu, pGone);
    ForgetSlot(m_pPlayDateTimeView, pGone);
    ForgetSlot(m_pPlayEventListView, pGone);
    ForgetSlot(m_pPlayCalendarView, pGone);
    ForgetSlot(m_pPlayDayView, pGone);
    ForgetSlot(m_pPlayChannelView, pGone);
    ForgetSlot(m_pEventSearchView, pGone);
    ForgetSlot(m_pBackupDateTimeView, pGone);
    ForgetSlot(m_pBackupEventListView, pGone);
    ForgetSlot(m_pBackupChannelView, pGone);
    ForgetSlot(m_pBackupCalendarView, pGone);
    ForgetSlot(m_pBackupDayView, pGone);
    ForgetSlot(m_pLogAllView, pGone);
    ForgetSlot(m_pLogPowerView, pGone);
    ForgetSlot(m_pLogRecordView, pGone);
    ForgetSlot(m_pLogOperationView, pGone);
    ForgetSlot(m_pLogClientView, pGone);
    ForgetSlot(m_pLogEventView, pGone);
    ForgetSlot(m_pLogArchiveView, pGone);
    ForgetSlot(m_pLogDetailView, pGone);
    ForgetSlot(m_pLogScheduleView, pGone);
    ForgetSlot(m_pLogRegionView, pGone);
    ForgetSlot(m_pSystemInfoView, pGone);
    ForgetSlot(m_pStatusInfoView, pGone);
    // The two picker pointers belong to the base class, which clears them itself.
    ForgetPicker(pGone);
}

// Compares addresses only and never dereferences pWnd, so it can be asked about a view that has
// already been destroyed. Menus and pickers do not count as views and give FALSE.
BOOL CRemoteSearchDlg::IsLiveView(CWnd* pWnd) const
{
    // Empty slots are null in the array below, so without this test a null pWnd would match one of
    // them and count as live.
    if (pWnd == nullptr)
        return FALSE;
    const CWnd* views[] = {m_pPlayDateTimeView,  m_pPlayEventListView, m_pPlayCalendarView,   m_pPlayDayView,
                           m_pPlayChannelView,   m_pEventSearchView,   m_pBackupDateTimeView, m_pBackupEventListView,
                           m_pBackupChannelView, m_pBackupCalendarView, m_pBackupDayView,     m_pLogAllView,
                           m_pLogPowerView,      m_pLogRecordView,     m_pLogOperationView,   m_pLogClientView,
                           m_pLogEventView,      m_pLogArchiveView,    m_pLogDetailView,      m_pLogScheduleView,
                           m_pLogRegionView,     m_pSystemInfoView,    m_pStatusInfoView};
    return std::find(std::begin(views), std::end(views), pWnd) != std::end(views) ? TRUE : FALSE;
}

// ---- openers ---------------------------------------------------------------------------------------------------

void CRemoteSearchDlg::ShowPlayDateTimeView()
{
    ShowView(m_pPlayDateTimeView);
}

void CRemoteSearchDlg::ShowPlayDayView(int nYear, int nMonth, int nDay)
{
    ShowView(m_pPlayDayView, nYear, nMonth, nDay);
    SetBusy(FALSE);
}

void CRemoteSearchDlg::ShowPlayChannelView()
{
    ShowView(m_pPlayChannelView);
}

void CRemoteSearchDlg::ShowEventSearchView()
{
    // Must be read before ShowView, which fills the slot: afterwards an old view and a new one
    // look the same.
    const bool bExisted = m_pEventSearchView != nullptr;
    ShowView(m_pEventSearchView);
    // A new view frees the frame itself when it comes up.
    if (bExisted)
        SetBusy(FALSE);
}

void CRemoteSearchDlg::ShowBackupDateTimeView()
{
    ShowView(m_pBackupDateTimeView);
}

void CRemoteSearchDlg::ShowBackupDayView(int nYear, int nMonth, int nDay)
{
    ShowView(m_pBackupDayView, nYear, nMonth, nDay);
    SetBusy(FALSE);
}

void CRemoteSearchDlg::ShowBackupChannelView()
{
    ShowView(m_pBackupChannelView);
}

// The remembered row counts only within one log. With row 12 kept for view 1, SetLogView(1) leaves
// it at 12, while SetLogView(2) drops it to -1 so that the record log does not select a row of the
// power log.
void CRemoteSearchDlg::SetLogView(int nLogView)
{
    if (m_nLogView != nLogView)
        m_nLogRow = -1;
    m_nLogView = nLogView;
}

void CRemoteSearchDlg::ShowLogPowerView()
{
    // Number and row are set before the view comes up, so a view that reads them while it is being
    // created finds those of its own log. The other log openers keep the same order.
    SetLogView(1);
    ShowView(m_pLogPowerView);
}

void CRemoteSearchDlg::ShowLogRecordView()
{
    SetLogView(2);
    ShowView(m_pLogRecordView);
}

void CRemoteSearchDlg::ShowLogOperationView()
{
    SetLogView(3);
    ShowView(m_pLogOperationView);
}

void CRemoteSearchDlg::ShowLogClientView()
{
    SetLogView(4);
    ShowView(m_pLogClientView);
}

void CRemoteSearchDlg::ShowLogEventView()
{
    SetLogView(5);
    ShowView(m_pLogEventView);
}

void CRemoteSearchDlg::ShowLogArchiveView()
{
    SetLogView(6);
    ShowView(m_pLogArchiveView);
}

void CRemoteSearchDlg::ShowLogDetailView(int nSource, int nRecord, int nSubKind)
{
    // SetLogView is not called for the detail, schedule and region views, so m_nLogView and
    // m_nLogRow still name the log and row they were opened from, and going back can select that
    // row again.
    ShowView(m_pLogDetailView, nSource, nRecord, nSubKind);
}

void CRemoteSearchDlg::ShowLogScheduleView(int nSource, int nRecord, int nMode)
{
    ShowView(m_pLogScheduleView, nSource, nRecord, nMode);
}

void CRemoteSearchDlg::ShowLogRegionView(int nSource, int nRecord, int nValue)
{
    ShowView(m_pLogRegionView, nSource, nRecord, nValue);
}

void CRemoteSearchDlg::ShowSystemInfoView()
{
    ShowView(m_pSystemInfoView);
}

void CRemoteSearchDlg::ShowPlayCalendarView()
{
    ShowView(m_pPlayCalendarView);
}

void CRemoteSearchDlg::ShowBackupCalendarView()
{
    ShowView(m_pBackupCalendarView);
}

void CRemoteSearchDlg::ShowPlayEventListView()
{
    ShowView(m_pPlayEventListView);
}

void CRemoteSearchDlg::ShowBackupEventListView()
{
    ShowView(m_pBackupEventListView);
}

void CRemoteSearchDlg::ShowLogAllView()
{
    SetLogView(0);
    ShowView(m_pLogAllView);
}

void CRemoteSearchDlg::ShowStatusInfoView()
{
    ShowView(m_pStatusInfoView);
}

void CRemoteSearchDlg::SendPlayInfoMonthReq()
{
    // An existing calendar is shown again from the month list already held. No request leaves, so
    // no reply will come to free the frame, and the busy flag has to be cleared here.
    if (m_pPlayCalendarView != nullptr)
    {
        ShowPlayCalendarView();
        SetBusy(FALSE);
        return;
    }
    // Emptied before the request leaves: the reply may arrive at once on the receive thread, and
    // clearing afterwards could wipe it. The busy flag is left alone on this path, as
    // OnSearchPlayMonth clears it.
    ClearReplyBuffer();
    SendRequest(PLAY_INFO_MONTH_REQ);
}

void CRemoteSearchDlg::SendTransInfoMonthReq()
{
    if (m_pBackupCalendarView != nullptr)
    {
        ShowBackupCalendarView();
        SetBusy(FALSE);
        return;
    }
    ClearReplyBuffer();
    SendRequest(TRANS_INFO_MONTH_REQ);
}

void CRemoteSearchDlg::SendLogInfoReq()
{
    // Set before the request, so a row remembered from another log is dropped now. When the reply
    // calls ShowLogAllView, the number is already 0 and the row stays as it is.
    SetLogView(0);
    if (m_pLogAllView != nullptr)
    {
        ShowLogAllView();
        SetBusy(FALSE);
        return;
    }
    ClearReplyBuffer();
    SendRequest(LOG_INFO_REQ);
}

void CRemoteSearchDlg::SendStatusInfoReq()
{
    if (m_pStatusInfoView != nullptr)
    {
        ShowStatusInfoView();
        return;
    }
    ClearReplyBuffer();
    SendRequest(STATUS_INFO_REQ);
}

// ---- the link's reply messages -----------------------------------------------------------------------

void CRemoteSearchDlg::TakeMonthReply()
{
    // A refusal with "no data" posts the message without a new list: the list held so far stays.
    std::vector<MonthRecord> months;
    // A true result with an empty vector is a real, empty answer and empties the held list. Only a
    // false result keeps the old one.
    if (TakePendingMonths(months))
        SetMonthList(months.data(), (DWORD)months.size());
}

void CRemoteSearchDlg::TakeSegmentReply()
{
    std::vector<SegmentRecord> segments;
    if (TakePendingSegments(segments))
        SetSegmentList(segments.data(), (DWORD)segments.size());
}

LRESULT CRemoteSearchDlg::OnSearchPlayMonth(WPARAM, LPARAM)
{
    // The list is replaced before the view comes up, because the calendar reads m_pMonthRecs in
    // place and would otherwise show the months of the previous reply.
    TakeMonthReply();
    SetBusy(FALSE);
    ShowPlayCalendarView();
    return 0;
}

LRESULT CRemoteSearchDlg::OnSearchTransMonth(WPARAM, LPARAM)
{
    TakeMonthReply();
    SetBusy(FALSE);
    ShowBackupCalendarView();
    return 0;
}

LRESULT CRemoteSearchDlg::OnSearchEventInfo(WPARAM, LPARAM)
{
    TakeSegmentReply();
    SetBusy(FALSE);
    // The same message answers an event search from either menu, so the open menu decides which
    // list view shows it. With neither open, the segments are kept but no view comes up.
    if (m_pSearchMenu != nullptr)
        ShowPlayEventListView();
    else if (m_pBackupMenu != nullptr)
        ShowBackupEventListView();
    return 0;
}

LRESULT CRemoteSearchDlg::OnSearchPlayDay(WPARAM, LPARAM)
{
    TakeSegmentReply();
    // The answer is in: the frame is free whether or not its calendar is still there.
    SetBusy(FALSE);
    // The reply message carries no date, so it is taken from the calendar the day was picked in.
    // The three numbers are passed by value, which matters because ShowPlayDayView destroys that
    // calendar before it makes the day view.
    if (CPlayCalendarDlg* pCalendar = m_pPlayCalendarView)
        ShowPlayDayView(pCalendar->m_nYear, pCalendar->m_nMonth, pCalendar->m_nDay);
    return 0;
}

LRESULT CRemoteSearchDlg::OnSearchTransDay(WPARAM, LPARAM)
{
    TakeSegmentReply();
    SetBusy(FALSE);
    if (CBackupCalendarDlg* pCalendar = m_pBackupCalendarView)
        ShowBackupDayView(pCalendar->m_nYear, pCalendar->m_nMonth, pCalendar->m_nDay);
    return 0;
}

LRESULT CRemoteSearchDlg::OnSearchLogInfo(WPARAM, LPARAM)
{
    // No list is taken over here: the log's bytes stay in the reply buffer, and the log views
    // build m_pLogRecords from them.
    SetBusy(FALSE);
    ShowLogAllView();
    return 0;
}

LRESULT CRemoteSearchDlg::OnSearchSystemInfo(WPARAM, LPARAM)
{
    // Nobody asks for it (the system information comes from the log-in answer): its bytes must not stand
    // before those of a later reply.
    ClearReplyBuffer();
    return 0;
}

LRESULT CRemoteSearchDlg::OnSearchStatusInfo(WPARAM, LPARAM)
{
    ShowStatusInfoView();
    return 0;
}

LRESULT CRemoteSearchDlg::OnSearchTransSize(WPARAM wParam, LPARAM)
{
    SetBusy(FALSE);
    // Only these three backup views take a size. If the operator has closed them meanwhile, the
    // size is dropped, but the frame is free again all the same.
    CFrameViewDlg* backups[] = {m_pBackupDateTimeView, m_pBackupEventListView, m_pBackupDayView};
    for (CFrameViewDlg* pView : backups)
    {
        if (pView != nullptr)
        {
            pView->OnTransSize((DWORD)wParam);
            break;
        }
    }
    return 0;
}

// ---- pickers ---------------------------------------------------------------------------------------------------

void CRemoteSearchDlg::OnListPicked(CWnd* pView, int nFieldId, int nIndex)
{
    // A picker whose view is gone delivers to nobody.
    if (nIndex == -1 || !IsLiveView(pView))
        return;
    // The cast is unchecked, so every class listed in IsLiveView must derive from CFrameViewDlg.
    // An index of -1 means nothing was chosen and never reaches the view.
    static_cast<CFrameViewDlg*>(pView)->OnListPicked(nFieldId, nIndex);
}

void CRemoteSearchDlg::OnTimePicked(CWnd* pView, int nFieldId, int nHour, int nMinute, int nSecond)
{
    if (!IsLiveView(pView))
        return;
    static_cast<CFrameViewDlg*>(pView)->OnTimePicked(nFieldId, nHour, nMinute, nSecond);
}

// ---- lists -----------------------------------------------------------------------------------------------------

void CRemoteSearchDlg::SetMonthList(const MonthRecord* pRecs, DWORD nRecs)
{
    // The copy is complete before the old array is freed, so pRecs may point into the held list,
    // and a failed allocation leaves that list untouched.
    MonthRecord* pCopy = nullptr;
    if (pRecs != nullptr && nRecs > 0)
    {
        pCopy = new MonthRecord[nRecs];
        // A bytewise copy, so MonthRecord must stay a plain structure without owning members.
        std::memcpy(pCopy, pRecs, nRecs * sizeof(MonthRecord));
    }
    delete[] m_pMonthRecs;
    m_pMonthRecs = pCopy;
    // The count follows the pointer, not the argument: null with nRecs 5 stores 0, so a reader
    // looping to m_nMonthRecs never touches a null array.
    m_nMonthRecs = pCopy != nullptr ? nRecs : 0;
}

void CRemoteSearchDlg::SetSegmentList(const SegmentRecord* pRecs, DWORD nRecs)
{
    SegmentRecord* pCopy = nullptr;
    if (pRecs != nullptr && nRecs > 0)
    {
        pCopy = new SegmentRecord[nRecs];
        std::memcpy(pCopy, pRecs, nRecs * sizeof(SegmentRecord));
    }
    // Any pointer a view took from m_pSegRecs is dead from here on. Views must read the member and
    // its count anew after each reply.
    delete[] m_pSegRecs;
    m_pSegRecs = pCopy;
    m_nSegRecs = pCopy != nullptr ? nRecs : 0;
}

// ---- report lists of the log and information views ----------------------------------------------------

void CRemoteSearchDlg::SetupLogListColumns(CWnd* pView, int nColumns, int w0, int w1, int w2, int w3, int w4)
{
    // The array always has five entries, whatever nColumns says, so callers with fewer columns
    // still pass a value for each width.
    const int widths[5] = {w0, w1, w2, w3, w4};
    SetupReportList(pView, nColumns, widths, 5);
}

void CRemoteSearchDlg::SetupInfoListColumns(CWnd* pView, int nColumns, int w0, int w1, int w2, int w3, int w4)
{
    const int widths[5] = {w0, w1, w2, w3, w4};
    SetupReportList(pView, nColumns, widths, 5);
}

void CRemoteSearchDlg::SetLogListText(CWnd* pView, int nColumn, LPCSTR pszText)
{
    // The limit is in bytes, not characters: of text in two-byte characters, 63 fit (126 bytes),
    // as half a character is not kept.
    SetReportText(pView, nColumn, pszText, SEARCH_LOG_TEXT_MAX);
}

void CRemoteSearchDlg::SetInfoListText(CWnd* pView, int nColumn, LPCSTR pszText)
{
    SetReportText(pView, nColumn, pszText, SEARCH_LOG_TEXT_MAX);
}
