// The channel selection views: CPlayChannelSelectDlg (Search menu) and CBackupChannelSelectDlg (Backup
// menu) edit the frame's channel mask (CRemoteSearchDlg.m_dwChannelMask, bit c = channel c + 1), which the
// search, play and download requests of the frame's views carry. Each of the recorder's channels has a row:
// a check box, its name, On and Off. On or Off in a checked row switches every checked row; in an unchecked
// row only that row. The looks of On and Off follow the mask; the check boxes start unchecked.
#pragma once

#include "SearchView.h"

#include "SkinButton.h"
#include "SkinCheckButton.h"
#include "SkinStatic.h"

#define IDD_PLAY_CHANNEL_SELECT 981
#define IDD_BACKUP_CHANNEL_SELECT 980

constexpr int CHANNEL_ROWS = 16;

class CChannelSelectDlg : public CSearchViewDlg
{
public:
    explicit CChannelSelectDlg(UINT nIDD) : CSearchViewDlg(nIDD, 1721) {}

    // Rows shown: the recorder's channel count, 16 without a connection.
    int m_nChannelCount = CHANNEL_ROWS;
    CSkinCheckButton m_chkRow[CHANNEL_ROWS];  // 490-505
    CSkinStatic m_stChannel[CHANNEL_ROWS];    // 790-805
    CSkinTextButton m_btnOn[CHANNEL_ROWS];    // 550-565
    CSkinTextButton m_btnOff[CHANNEL_ROWS];   // 570-585
    CSkinTextButton m_btnAllCheck;            // 480
    CSkinTextButton m_btnClearAll;            // 481

    // On of row c: row c and, when row c is checked, every checked row join the mask.
    void SetChannelOn(int c);
    // Off of row c: the same rows leave the mask.
    void SetChannelOff(int c);
    // Check or uncheck every shown row; the mask does not change.
    void OnAllCheck();
    void OnClearAll();
    BOOL IsRowChecked(int c);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void InitChannelControls();
    // The On and Off looks of row c from the mask.
    void ShowRowState(int c);
    void SwitchRows(int c, bool bOn);
};

class CPlayChannelSelectDlg : public CChannelSelectDlg
{
public:
    CPlayChannelSelectDlg() : CChannelSelectDlg(IDD_PLAY_CHANNEL_SELECT) {}
};

class CBackupChannelSelectDlg : public CChannelSelectDlg
{
public:
    CBackupChannelSelectDlg() : CChannelSelectDlg(IDD_BACKUP_CHANNEL_SELECT) {}
};
