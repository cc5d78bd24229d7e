// The menu column of both search frames (CMenuColumnDlg), and the four menus of the remote search frame, each
// a column of captioned buttons on the frame's left
// (174 x 430 at (14, 74)): Search (playback), Backup (download), Log and Info. A menu opens its first view
// as soon as it is laid out: after a remote playback, the view that started it (the connection's
// PlayResume), else its first entry.
#pragma once

#include "SearchView.h"

#define IDD_REMOTE_SEARCH_MENU 220
#define IDD_REMOTE_BACKUP_MENU 221
#define IDD_REMOTE_LOG_MENU 222
#define IDD_REMOTE_INFO_MENU 223

constexpr int SEARCH_MENU_MAX_ENTRIES = 7;

struct PlayResume;

// A menu of either frame: a column of captioned buttons (control ids 450 on, strip 2030) that opens views.
class CMenuColumnDlg : public CFramePaneDlg
{
    DECLARE_MESSAGE_MAP()

public:
    // pTextIds: the entries' captions (nEntries of them, control ids 450 on), nWidth the buttons' width.
    // bLastAtFoot: the last entry stands at the foot of the column.
    CMenuColumnDlg(UINT nIDD, int nEntries, const UINT* pTextIds, int nWidth, bool bLastAtFoot);
    // An entry as the operator chooses it (the button's click).
    virtual void Choose(int nEntry) = 0;
    // Every button to SKIN_NORMAL, the chosen one to SKIN_SELECTED.
    void SelectEntry(int nEntry);

    CSkinTextButton m_btnEntry[SEARCH_MENU_MAX_ENTRIES];
    CSkinTextButton* m_pButtons[SEARCH_MENU_MAX_ENTRIES] = {};
    int m_nEntries;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // The entries styled and placed, the column placed in the frame.
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    const UINT* m_pTextIds;
    int m_nWidth;
    bool m_bLastAtFoot;
};

// The remote frame's menus.
class CSearchMenuDlg : public TFrameWindow<CMenuColumnDlg, CRemoteSearchDlg>
{
public:
    CSearchMenuDlg(UINT nIDD, int nEntries, const UINT* pTextIds, bool bLastAtFoot)
        : TFrameWindow(nIDD, nEntries, pTextIds, 170, bLastAtFoot)
    {
    }

protected:
    // The connection's remembered playback; a cleared block without a connection.
    PlayResume& Resume() const;
    bool ResumeValid() const;
    // The frame busy.
    bool Busy() const;
};

class CRemoteSearchMenu : public CSearchMenuDlg
{
    DECLARE_MESSAGE_MAP()

public:
    enum
    {
        ENTRY_DATE_TIME = 0,
        ENTRY_EVENT = 1,
        ENTRY_CALENDAR = 2,
        ENTRY_CHANNEL = 3,
    };
    explicit CRemoteSearchMenu(CWnd* pParent = nullptr);
    void Choose(int nEntry) override;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    void ChooseEvent();
    void ChooseCalendar();
};

class CRemoteBackupMenu : public CSearchMenuDlg
{
    DECLARE_MESSAGE_MAP()

public:
    enum
    {
        ENTRY_DATE_TIME = 0,
        ENTRY_EVENT = 1,
        ENTRY_CALENDAR = 2,
        ENTRY_CHANNEL = 3,
    };
    explicit CRemoteBackupMenu(CWnd* pParent = nullptr);
    void Choose(int nEntry) override;

protected:
    BOOL OnInitDialog() override;
    // A close request also ends the frame's open-directly mode.
    afx_msg void OnCloseMenu();
};

class CRemoteLogMenu : public CSearchMenuDlg
{
public:
    enum
    {
        ENTRY_ALL = 0,
        ENTRY_POWER = 1,
        ENTRY_RECORD = 2,
        ENTRY_OPERATION = 3,
        ENTRY_CLIENT = 4,
        ENTRY_EVENT = 5,
        ENTRY_ARCHIVE = 6,
    };
    explicit CRemoteLogMenu(CWnd* pParent = nullptr);
    void Choose(int nEntry) override;

protected:
    BOOL OnInitDialog() override;
    void ChooseAll();
};

class CRemoteInfoMenu : public CSearchMenuDlg
{
public:
    enum
    {
        ENTRY_SYSTEM = 0,
        ENTRY_STATUS = 1,
    };
    explicit CRemoteInfoMenu(CWnd* pParent = nullptr);
    void Choose(int nEntry) override;

protected:
    BOOL OnInitDialog() override;
};
