// The month calendars (SearchCalendarViews.h): so far only their windows.
#include "SearchCalendarViews.h"

CPlayCalendarDlg::CPlayCalendarDlg() : CSearchCalendarDlg(IDD_PLAY_CALENDAR, 1657) {}

CBackupCalendarDlg::CBackupCalendarDlg() : CSearchCalendarDlg(IDD_BACKUP_CALENDAR, 1657) {}
