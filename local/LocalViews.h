// The views of the local search frame: the calendar, the day view, the event list, the file list, the date
// and time view, the bookmark list, the log view and the information view. Each is a CLocalViewDlg
// (LocalSearchView.h says how a view plugs in) with its template and background; the frame opens them
// through its view openers. The calendar, the day view, the event and file lists and the date and time view
// have headers of their own; the bookmark list, the log view and the information view are here.
#pragma once

#include "LocalCalendarView.h"
#include "LocalDateTimeView.h"
#include "LocalDayView.h"
#include "LocalListViews.h"
#include "LocalPlayResume.h"
#include "LocalSearchView.h"
#include "BookmarkList.h"
#include "LocalLogRows.h"

#include "SkinButton.h"
#include "SkinEdit.h"
#include "SkinListCtrl.h"

#include <vector>

#define IDD_LOCAL_LOG 141
#define IDD_LOCAL_INFO 142
#define IDD_LOCAL_BOOKMARKS 1023

// The bookmark list: the bookmarks of "Log/BookMarkInfo.log", one row per used record in record order
// (time, title). Rename (Edit, then Save), Delete, Del All and Play. Every change is written to the file at
// once, made on the file read again just before (a bookmark the sub toolbar added meanwhile stays). At
// opening, bookmarks whose .vid file is gone from the Download folder are removed from the file (unless the
// folder itself is missing). Play starts the local player at the bookmark's time in its set, or moves the
// running player there, remembers the row and closes the frame.
class CLocalBookmarkDlg : public CLocalViewDlg
{
    DECLARE_MESSAGE_MAP()

public:
    explicit CLocalBookmarkDlg(CWnd* pParent = nullptr);

    CSkinListCtrl m_list;         // 914
    CSkinTextButton m_btnDelete;  // 480
    CSkinTextButton m_btnEdit;    // 481
    CSkinTextButton m_btnSave;    // 482, in Edit's place, shown while a title is edited
    CSkinTextButton m_btnDelAll;  // 483
    CSkinTextButton m_btnPlay;    // 484
    CColorEdit m_editTitle;       // 530
    BookmarkTable m_records{};    // record k mirrors file record k
    std::vector<int> m_rowRecord; // the record of each list row
    int m_nSelected = -1;         // the selected row, -1 none
    LocalPlayRequest m_request{};

    // The handlers of the buttons.
    void OnDelete();
    void OnEdit();
    void OnSave();
    void OnDelAll();
    void OnPlay();
    // Selects and focuses list row nRow and scrolls it to the top.
    void SelectRow(int nRow);
    std::string BookmarkPath() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);

private:
    void InitControls();
    void FillRows();
    // After an edit: the page takes what the file now holds and shows it, the selection kept at nRow (or
    // the last row) while rows remain.
    void TakeRecords(const BookmarkTable& records, int nRow);
    void EnableRowButtons(BOOL bEnable);
    // Ends an edit in progress: the title edit emptied and disabled, Edit shown, Save hidden.
    void DropEdit();
    int SelectedRecord() const;
};

// The client's own event log, newest first, and its Print.
class CLocalLogDlg : public CLocalViewDlg
{
    DECLARE_MESSAGE_MAP()

public:
    explicit CLocalLogDlg(CWnd* pParent = nullptr);

    CSkinListCtrl m_list;       // 914
    CSkinTextButton m_btnPrint; // 480

    // The row texts of table entry i (nClassBits: 4 for the list, 5 for printing).
    LocalLogRowTexts RowTexts(int i, int nClassBits) const;
    // Prints the frame's record table, newest first.
    void OnPrint();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The frame's buffer becomes its record table; the buffer is emptied.
    void ReadRecords();
    void FillRows();
};

// The client's version.
class CLocalInfoDlg : public CLocalViewDlg
{
public:
    explicit CLocalInfoDlg(CWnd* pParent = nullptr);

    CSkinListCtrl m_list; // 915

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};
