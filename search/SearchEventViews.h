// The event views: CEventSearchDlg (a span, then INTERVAL_INFO_REQ; shared by the Search and Backup menus),
// CPlayEventListDlg (Play of an event) and CBackupEventListDlg (Calculate and Backup of an event's span).
//
// The recorder's answer to the search is the frame's segment list, one SegmentRecord per event with the
// event's kind value (1 alarm, 2 motion, 4 audio) in its kind byte. A list shows the events of one kind at
// a time, those that share a channel with the frame's channel mask, each numbered within its kind in the
// order of the answer, so that row r of the list is the event of that kind numbered r.
#pragma once

#include "SearchBackupViews.h"
#include "SearchDateTimeViews.h"
#include "SearchEventRules.h"
#include "SearchView.h"

#include "SkinButton.h"
#include "SkinListCtrl.h"
#include "SkinStatic.h"

#define IDD_PLAY_EVENT_LIST 225
#define IDD_BACKUP_EVENT_LIST 229
#define IDD_EVENT_SEARCH 1026

class CEventSearchDlg : public CDateSpanDlg
{
public:
    CEventSearchDlg();

    CSkinTextButton m_btnSearch; // 482

    // Search: forgets the last playback's resume data and asks for the events of the span on every
    // channel; the frame is busy until the answer.
    void SendIntervalInfoReq();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // A new event search view frees the frame that the menu's Event entry made busy.
    BOOL OnInitDialog() override;
    BOOL OnViewCommand(int nId, int nCode) override;
};

// What both event lists share: the items, the kind buttons, the list and Prev.
class CEventListDlg : public CSearchViewDlg
{
    DECLARE_MESSAGE_MAP()

public:
    CEventListDlg(UINT nIDD, UINT nBackground, bool bKeepRefs);

    EventItems m_pItems;           // the events of the answer that the list may show, owned here
    DWORD m_nItems = 0;            // entries of m_pItems
    DWORD m_nKindCount[3] = {};    // items of kind 1, 2, 4
    UINT m_nKindFilter = 1;        // the kind shown: 1, 2 or 4
    int m_nSelRow = -1;            // the selected row, -1 none

    CSkinListCtrl m_list;          // 914
    CSkinTextButton m_btnKind[3];  // 470-472
    CSkinTextButton m_btnPrev;     // 481

    // The items of the frame's segment list on the frame's channels.
    void BuildEventItems();
    // A kind button (kind 1, 2 or 4); ignored while the frame is busy.
    void ChooseKind(UINT nKind);
    // The rows of the shown kind.
    void RefillEventList();
    // Empties the list and sets up its columns (at most five).
    void SetupEventListColumns(int nColumns, int w0, int w1, int w2, int w3, int w4);
    // Column 0 appends a row with the text; another column fills that column of the last row.
    void InsertListRow(int nColumn, const char* pszText);
    // The selected event: the item of the shown kind numbered m_nSelRow; null when there is none.
    const EventListItem* SelectedItem() const;
    // Prev: a new event search view in place of this list.
    void OnPrev();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    // A change of the list's item state: bSelected when a row became exactly selected and focused.
    virtual void OnRowChange(int nRow, bool bSelected) = 0;
    // The kind the list opens on.
    virtual UINT FirstKind() const;
    // The view's own buttons and controls, and what it does once its list is shown.
    virtual void InitOwnControls() = 0;
    virtual void AfterFirstKind() {}
    // A command of the view's own buttons; FALSE when it is not one.
    virtual BOOL OnViewCommand(int nId, int nCode) = 0;
    bool Busy() const;

private:
    void InitListControls();
    bool m_bKeepRefs;
};

class CPlayEventListDlg : public CEventListDlg
{
public:
    CPlayEventListDlg();

    CSkinTextButton m_btnPlay; // 482

    // Selects again the row of the last playback from an event list (when a connection exists).
    void ReselectEventRow();
    // Play: PLAY_EVENT_REQ of the selected event, the video window marked for event playback, the resume
    // data, the frame closes.
    void SendPlayEventReq();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void InitOwnControls() override;
    UINT FirstKind() const override;
    void AfterFirstKind() override;
    void OnRowChange(int nRow, bool bSelected) override;
    BOOL OnViewCommand(int nId, int nCode) override;

private:
    bool LocalPlaybackRuns() const;
    void MarkEventPlay();
    void RecordResume(const EventListItem& item);
};

class CBackupEventListDlg : public CEventListDlg, public CBackupRequests
{
public:
    CBackupEventListDlg();

    // m_nTransSizeKB, m_nTransSizeShown, m_bTransSizeMB: CBackupRequests.
    CSkinStatic m_stSize;           // 790
    CSkinTextButton m_btnCalculate; // 480
    CSkinTextButton m_btnBackup;    // 482

    // Calculate: TRANS_ON_REQ of the selected event's span and kind; nothing without a selected event.
    void SendTransOnReq();
    // Backup: the name prompt, the writer and TRANS_DATA_REQ of the event's span (every kind), then the
    // frame's end; without a selected event only the frame's end.
    void StartBackup();
    void OnTransSize(DWORD nSizeKB) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void InitOwnControls() override;
    void OnRowChange(int nRow, bool bSelected) override;
    BOOL OnViewCommand(int nId, int nCode) override;

private:
    // The span of an event as the download requests carry it, with the given kind byte.
    void BuildEventRecord(const EventListItem& item, BYTE byKinds, SegmentRecord* pRecord) const;
};
