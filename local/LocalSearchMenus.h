// The three menus of the local search frame, each a column of captioned buttons on the frame's left
// (174 x 430 at (14, 74)): Search (date/time, event list, calendar, bookmarks, file list), Log and Info
// (one hidden button each). A menu makes its first choice as soon as it is laid out: the search menu
// reopens the view that started the last local play (the remembered play), the others open their only
// view.
#pragma once

#include "LocalSearchView.h"

#include "SearchMenus.h"

#define IDD_LOCAL_SEARCH_MENU 131
#define IDD_LOCAL_LOG_MENU 132
#define IDD_LOCAL_INFO_MENU 133

constexpr int LOCAL_MENU_MAX_ENTRIES = 5;

// The search menu's entries.
enum LocalSearchEntry
{
    LOCAL_ENTRY_DATE_TIME = 0,
    LOCAL_ENTRY_EVENT = 1,
    LOCAL_ENTRY_CALENDAR = 2,
    LOCAL_ENTRY_BOOKMARK = 3,
    LOCAL_ENTRY_FILE_LIST = 4,
};

// The search menu's first choice: the bookmarks in sub toolbar mode, the calendar from removable media,
// else the view of the remembered play (date/time when none or an unknown one).
int PlanLocalFirstChoice(bool bSubToolbarMode, bool bRemovableMedia, const LocalPlayResume& resume);
// Whether choosing an entry forgets the remembered play: Event, Bookmark and File List forget a play of
// another view, Calendar one of any view but the day view; Date/Time never.
bool LocalChoiceForgetsResume(int nEntry, const LocalPlayResume& resume);

// The local frame's menus: the menu column of both frames (SearchMenus.h).
class CLocalMenuDlg : public TLocalWindow<CMenuColumnDlg>
{
public:
    // nWidth: the buttons' width.
    CLocalMenuDlg(UINT nIDD, int nEntries, const UINT* pTextIds, int nWidth)
        : TLocalWindow(nIDD, nEntries, pTextIds, nWidth, false)
    {
    }
};

class CLocalSearchMenu : public CLocalMenuDlg
{
    DECLARE_MESSAGE_MAP()

public:
    explicit CLocalSearchMenu(CWnd* pParent = nullptr);
    void Choose(int nEntry) override;

protected:
    BOOL OnInitDialog() override;
    // A click on the menu's background closes an open picker.
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

private:
    bool SubToolbarMode() const;
    void ChooseCalendar();
    void ReopenDayView();
    void EnterSubToolbarMode();
};

class CLocalLogMenu : public CLocalMenuDlg
{
public:
    explicit CLocalLogMenu(CWnd* pParent = nullptr);
    // Reads the client event log, then opens the log view.
    void Choose(int nEntry) override;

protected:
    BOOL OnInitDialog() override;
};

class CLocalInfoMenu : public CLocalMenuDlg
{
public:
    explicit CLocalInfoMenu(CWnd* pParent = nullptr);
    void Choose(int nEntry) override;

protected:
    BOOL OnInitDialog() override;
};
