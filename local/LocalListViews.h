// The local event list and file list: the event recordings (kinds 1, 2 and 4, one kind at a time) and the
// downloaded file sets, each listed newest first from the Download folder's index files when the view opens
// (LocalSetScan.h). Play starts a local play of the selected event or set (a request to the frame) or moves
// the running player there (the event-list or file-list seek), remembers the view and its row for the next
// frame, and closes the frame. Nothing plays while the recorder plays back.
#pragma once

#include "LocalSearchView.h"
#include "LocalSetScan.h"

#include "SkinButton.h"
#include "SkinListCtrl.h"

#define IDD_LOCAL_EVENT_LIST 139
#define IDD_LOCAL_FILE_LIST 10028

// What the two lists share: the report list, Play and the selection rule.
class CLocalListDlg : public CLocalViewDlg
{
    DECLARE_MESSAGE_MAP()

public:
    CLocalListDlg(UINT nIDD, UINT nBackground) : CLocalViewDlg(nIDD, nBackground) {}

    CSkinListCtrl m_list;      // 914
    CSkinTextButton m_btnPlay; // 482
    int m_nSelected = -1;      // the selected running number (event list) or row id (file list), -1 none

    // The rows the list holds for the current choice (k of the selection rule).
    virtual int RowCount() const = 0;
    // Selects and focuses list row nRow and scrolls it to the top.
    void SelectRow(int nRow);
    virtual void OnPlay() = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    // Empties the list and sets up its columns (at most five).
    void SetupEventListColumns(int nColumns, int w0, int w1, int w2, int w3, int w4);
    // Column 0 appends a row; another column sets that column of the last row.
    void InsertListRow(int nColumn, const char* pszText);
    void InitPlayButton();
    void PostNoDataNotice();
    std::string TimeText(DWORD t) const;
    // The end of every Play that was not refused: the remembered view and row, the strip, the frame's end.
    void RememberAndClose(BYTE nSource, BYTE nChoice, int nRow);
};

class CLocalEventListDlg : public CLocalListDlg
{
public:
    explicit CLocalEventListDlg(CWnd* pParent = nullptr);

    CSkinTextButton m_btnKind[3]; // 470-472: kinds 1, 2, 4
    LocalEventTable m_table;
    UINT m_nFilter = 1;
    LocalPlayRequest m_request{};

    int RowCount() const override;
    // A kind button: the filter, the buttons' states and the list's rows.
    void ChooseKind(UINT nKind);
    void OnPlay() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void InitKindButtons();
    void FillRows();
    // A new player for the item: the video window's event play filled, the request posted.
    void RequestEventPlay(const EventListItem& item, const std::string& name);
};

class CLocalFileListDlg : public CLocalListDlg
{
public:
    explicit CLocalFileListDlg(CWnd* pParent = nullptr);

    std::vector<LocalPlayRequest> m_rows; // sorted by first start; m_nListId = index

    int RowCount() const override { return (int)m_rows.size(); }
    void OnPlay() override;

protected:
    BOOL OnInitDialog() override;

private:
    void FillRows();
};
