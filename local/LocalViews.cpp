// The local search frame's views as the frame opens them (LocalViews.h).
#include "LocalViews.h"

CLocalCalendarDlg::CLocalCalendarDlg(CWnd*) : CLocalViewDlg(IDD_LOCAL_CALENDAR, 1752) {}

CLocalDayDlg::CLocalDayDlg(int nYear, int nMonth, int nDay, DaySegmentNode* pNodes, CWnd*)
    : CLocalViewDlg(IDD_LOCAL_DAY, 1657), m_nYear(nYear), m_nMonth(nMonth), m_nDay(nDay), m_pNodes(pNodes)
{
}

CLocalDayDlg::~CLocalDayDlg()
{
    FreeDaySegmentList(m_pNodes);
}

CLocalEventListDlg::CLocalEventListDlg(CWnd*) : CLocalViewDlg(IDD_LOCAL_EVENT_LIST, 1657) {}

CLocalFileListDlg::CLocalFileListDlg(CWnd*) : CLocalViewDlg(IDD_LOCAL_FILE_LIST, 1657) {}

CLocalDateTimeDlg::CLocalDateTimeDlg(CWnd*) : CLocalViewDlg(IDD_LOCAL_DATE_TIME, 1657) {}

CLocalBookmarkDlg::CLocalBookmarkDlg(CWnd*) : CLocalViewDlg(IDD_LOCAL_BOOKMARKS, 1657) {}

CLocalLogDlg::CLocalLogDlg(CWnd*) : CLocalViewDlg(IDD_LOCAL_LOG, 1657) {}

CLocalInfoDlg::CLocalInfoDlg(CWnd*) : CLocalViewDlg(IDD_LOCAL_INFO, 1751) {}
