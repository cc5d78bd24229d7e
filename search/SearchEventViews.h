// The event views: CEventSearchDlg (a span, then INTERVAL_INFO_REQ; shared by the Search and Backup menus),
// CPlayEventListDlg (Play of an event) and CBackupEventListDlg (Calculate and Backup of an event's span).
// Declared with what the frame uses; the lists and requests come with their own work.
#pragma once

#include "SearchView.h"

#define IDD_PLAY_EVENT_LIST 225
#define IDD_BACKUP_EVENT_LIST 229
#define IDD_EVENT_SEARCH 1026

class CEventSearchDlg : public CSearchViewDlg
{
public:
    CEventSearchDlg();

protected:
    // A new event search view frees the frame that the menu's Event entry made busy.
    BOOL OnInitDialog() override;
};

class CPlayEventListDlg : public CSearchViewDlg
{
public:
    CPlayEventListDlg();
};

class CBackupEventListDlg : public CSearchViewDlg
{
public:
    CBackupEventListDlg();
};
