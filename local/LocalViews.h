// The views of the local search frame: the calendar, the day view, the event list, the file list, the date
// and time view, the bookmark list, the log view and the information view. Each is a CLocalViewDlg
// (LocalSearchView.h says how a view plugs in) with its template and background; the frame opens them
// through its view openers. Here they carry what the frame and the menus use of them; each view's own
// controls and behaviour come with that view's work.
#pragma once

#include "LocalCalendarView.h"
#include "LocalDayView.h"
#include "LocalListViews.h"
#include "LocalPlayResume.h"
#include "LocalSearchView.h"

#define IDD_LOCAL_DATE_TIME 140
#define IDD_LOCAL_LOG 141
#define IDD_LOCAL_INFO 142
#define IDD_LOCAL_BOOKMARKS 1023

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
