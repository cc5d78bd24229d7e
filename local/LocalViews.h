// The views of the local search frame: the calendar, the day view, the event list, the file list, the date
// and time view, the bookmark list, the log view and the information view. Each is a CLocalViewDlg
// (LocalSearchView.h says how a view plugs in) with its template and background; the frame opens them
// through its view openers. The calendar, the day view, the event and file lists and the date and time view
// have headers of their own; the others carry here what the frame and the menus use of them.
#pragma once

#include "LocalCalendarView.h"
#include "LocalDateTimeView.h"
#include "LocalDayView.h"
#include "LocalListViews.h"
#include "LocalPlayResume.h"
#include "LocalSearchView.h"

#define IDD_LOCAL_LOG 141
#define IDD_LOCAL_INFO 142
#define IDD_LOCAL_BOOKMARKS 1023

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
