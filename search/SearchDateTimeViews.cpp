// The date and time views (SearchDateTimeViews.h): so far only their windows.
#include "SearchDateTimeViews.h"

CPlayDateTimeDlg::CPlayDateTimeDlg() : CSearchViewDlg(IDD_PLAY_DATE_TIME, 1657) {}

CBackupDateTimeDlg::CBackupDateTimeDlg() : CSearchViewDlg(IDD_BACKUP_DATE_TIME, 1657) {}
