// The day time-bar views (SearchDayViews.h): so far only their windows.
#include "SearchDayViews.h"

CPlayDayDlg::CPlayDayDlg(int nYear, int nMonth, int nDay) : CSearchDayDlg(IDD_PLAY_DAY, 1657, nYear, nMonth, nDay) {}

CBackupDayDlg::CBackupDayDlg(int nYear, int nMonth, int nDay)
    : CSearchDayDlg(IDD_BACKUP_DAY, 1657, nYear, nMonth, nDay)
{
}
