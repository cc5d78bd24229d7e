// The day time-bar views: CPlayDayDlg (a start cursor, Play) and CBackupDayDlg (a span, Calculate and
// Backup), each over the frame's segment list of one day. Declared with what the frame uses; the bars,
// zoom, cursors and requests come with their own work (the rules are in SearchRules.h).
#pragma once

#include "SearchView.h"

#define IDD_PLAY_DAY 227
#define IDD_BACKUP_DAY 1021

class CSearchDayDlg : public CSearchViewDlg
{
public:
    // nMonth 0-11, nDay 0-30.
    CSearchDayDlg(UINT nIDD, UINT nBackground, int nYear, int nMonth, int nDay)
        : CSearchViewDlg(nIDD, nBackground), m_nYear(nYear), m_nMonth(nMonth), m_nDay(nDay)
    {
    }

    int m_nYear;
    int m_nMonth;
    int m_nDay;
};

class CPlayDayDlg : public CSearchDayDlg
{
public:
    CPlayDayDlg(int nYear, int nMonth, int nDay);
};

class CBackupDayDlg : public CSearchDayDlg
{
public:
    CBackupDayDlg(int nYear, int nMonth, int nDay);
};
