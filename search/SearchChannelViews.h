// The channel selection views: CPlayChannelSelectDlg (Search menu) and CBackupChannelSelectDlg (Backup
// menu) edit the frame's channel mask (CRemoteSearchDlg.m_dwChannelMask). Declared with what the frame uses;
// the check boxes come with their own work.
#pragma once

#include "SearchView.h"

#define IDD_PLAY_CHANNEL_SELECT 981
#define IDD_BACKUP_CHANNEL_SELECT 980

class CPlayChannelSelectDlg : public CSearchViewDlg
{
public:
    CPlayChannelSelectDlg();
};

class CBackupChannelSelectDlg : public CSearchViewDlg
{
public:
    CBackupChannelSelectDlg();
};
