// The channel selection views (SearchChannelViews.h): so far only their windows.
#include "SearchChannelViews.h"

CPlayChannelSelectDlg::CPlayChannelSelectDlg() : CSearchViewDlg(IDD_PLAY_CHANNEL_SELECT, 1657) {}

CBackupChannelSelectDlg::CBackupChannelSelectDlg() : CSearchViewDlg(IDD_BACKUP_CHANNEL_SELECT, 1657) {}
