// The month calendars: CPlayCalendarDlg (Search menu) and CBackupCalendarDlg (Backup menu). They read the
// frame's month list and ask for a day's segments; the frame opens the day view of the day they asked for
// (m_nYear, m_nMonth, m_nDay) when the day reply arrives. Declared with what the frame uses; the year field,
// month and day buttons and the day requests come with their own work.
#pragma once

#include "SearchView.h"

#define IDD_PLAY_CALENDAR 226
#define IDD_BACKUP_CALENDAR 1022

class CSearchCalendarDlg : public CSearchViewDlg
{
public:
    CSearchCalendarDlg(UINT nIDD, UINT nBackground) : CSearchViewDlg(nIDD, nBackground) {}

    int m_nYear = 0;  // the shown year
    int m_nMonth = 0; // the shown month, 0 to 11
    int m_nDay = 0;   // the last clicked day, 0 to 30
};

class CPlayCalendarDlg : public CSearchCalendarDlg
{
public:
    CPlayCalendarDlg();
};

class CBackupCalendarDlg : public CSearchCalendarDlg
{
public:
    CBackupCalendarDlg();
};
