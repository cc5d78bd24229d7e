// The date and time views: CPlayDateTimeDlg (Search menu: one date and time, Play) and CBackupDateTimeDlg
// (Backup menu: a start and an end, Calculate and Backup). Declared with what the frame uses; their fields,
// pickers and requests come with their own work.
#pragma once

#include "SearchView.h"

#define IDD_PLAY_DATE_TIME 224
#define IDD_BACKUP_DATE_TIME 228

class CPlayDateTimeDlg : public CSearchViewDlg
{
public:
    CPlayDateTimeDlg();
};

class CBackupDateTimeDlg : public CSearchViewDlg
{
public:
    CBackupDateTimeDlg();
};
