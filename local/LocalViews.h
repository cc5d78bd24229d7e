// The views of the local search frame: the calendar, the day view, the event list, the file list, the date
// and time view, the bookmark list, the log view and the information view. Each is a CLocalViewDlg
// (LocalSearchView.h says how a view plugs in) with its template and background; the frame opens them
// through its view openers. Here they carry what the frame and the menus use of them; each view's own
// controls and behaviour come with that view's work.
#pragma once

#include "LocalPlayResume.h"
#include "LocalSearchView.h"

#define IDD_LOCAL_CALENDAR 135
#define IDD_LOCAL_DAY 136
#define IDD_LOCAL_EVENT_LIST 139
#define IDD_LOCAL_DATE_TIME 140
#define IDD_LOCAL_LOG 141
#define IDD_LOCAL_INFO 142
#define IDD_LOCAL_BOOKMARKS 1023
#define IDD_LOCAL_FILE_LIST 10028

class CLocalCalendarDlg : public CLocalViewDlg
{
public:
    explicit CLocalCalendarDlg(CWnd* pParent = nullptr);
};

// One day of the downloaded recordings as channel time bars; owns the day's segment list.
class CLocalDayDlg : public CLocalViewDlg
{
public:
    // nMonth 0-11, nDay 0-30; the view takes the list over (null: an empty day).
    CLocalDayDlg(int nYear, int nMonth, int nDay, DaySegmentNode* pNodes, CWnd* pParent = nullptr);
    ~CLocalDayDlg() override;

    int m_nYear;
    int m_nMonth;
    int m_nDay;
    DaySegmentNode* m_pNodes;
};

class CLocalEventListDlg : public CLocalViewDlg
{
public:
    explicit CLocalEventListDlg(CWnd* pParent = nullptr);
};

class CLocalFileListDlg : public CLocalViewDlg
{
public:
    explicit CLocalFileListDlg(CWnd* pParent = nullptr);
};

class CLocalDateTimeDlg : public CLocalViewDlg
{
public:
    explicit CLocalDateTimeDlg(CWnd* pParent = nullptr);
};

class CLocalBookmarkDlg : public CLocalViewDlg
{
public:
    explicit CLocalBookmarkDlg(CWnd* pParent = nullptr);
};

class CLocalLogDlg : public CLocalViewDlg
{
public:
    explicit CLocalLogDlg(CWnd* pParent = nullptr);
};

class CLocalInfoDlg : public CLocalViewDlg
{
public:
    explicit CLocalInfoDlg(CWnd* pParent = nullptr);
};
