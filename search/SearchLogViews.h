// The remote log views of the frame's Log menu: the list of all records (CLogAllDlg, which takes the
// LOG_INFO reply in), the power, record, operation, client, event and archive lists, the details of an
// operation entry, and the logged schedule and motion area as pictures.
//
// The records are the frame's 256-byte blocks (CRemoteSearchDlg.m_pLogRecords, SearchLogRecords.h says what
// they hold); a list row refers to its record by the record's index there (m_nRowRecord). A copy of every
// block stays in the connection, so that the frame opened after a playback that a log list started shows
// the same log without asking the recorder again. Every list prints itself (Print, SearchLogPrint.h); the
// all and event lists start remote playback at a record's time; Details opens the detail view, or the
// schedule view for a schedule change, whose Prev leads back to the list with that record selected.
#pragma once

#include "SearchLogDetails.h"
#include "SearchLogRecords.h"
#include "SearchView.h"

#include "GridView.h"
#include "ScheduleGridView.h"
#include "SkinButton.h"
#include "SkinListCtrl.h"
#include "SkinStatic.h"

#define IDD_LOG_ALL 232
#define IDD_LOG_OPERATION 233
#define IDD_LOG_EVENT 234
#define IDD_LOG_POWER 235
#define IDD_LOG_CLIENT 236
#define IDD_LOG_RECORD 237
#define IDD_LOG_ARCHIVE 238
#define IDD_LOG_DETAIL 997
#define IDD_LOG_SCHEDULE 1000
#define IDD_LOG_REGION 1001

// What the seven lists share: the list, Print, and (as the list has them) Details and Play.
class CLogListDlg : public CSearchViewDlg
{
    DECLARE_MESSAGE_MAP()

public:
    // nList: LOG_LIST_*; nDetailsId, nPlayId: the control of Details and of Play, 0 when the list has none.
    CLogListDlg(UINT nIDD, int nList, int nDetailsId, int nPlayId);

    CSkinListCtrl m_listLog;     // 914
    CSkinTextButton m_btnPrint;  // 480
    CSkinTextButton m_btnDetails;
    CSkinTextButton m_btnPlay;
    int m_nSelRecord = -1;       // index in the frame's list of the selected row's record
    int m_nDetailSubKind = 0;    // the sub-kind handed to the detail view
    int m_nRowRecord[MAX_REMOTE_LOG_RECORDS] = {};
    int m_nRowCount = 0;
    const int m_nList;

    // The list's controls: list style and place, the buttons, Details and Play disabled.
    void InitLogViewControls();
    // The rows of the frame's records that this list shows, the last record first.
    void FillLogList();
    // Selects the row of the frame's m_nLogRow again and brings it to the top.
    void ReselectLogRow();
    // Details of the selected record (the detail view, or the schedule view for a schedule change).
    void OnLogDetails();
    // Play: remote playback of the selected record's channels from its time; the frame then ends.
    void PlayLogRecord();
    // Print: the rows on the default printer (nothing without one).
    void PrintLog();

    // The frame's record i (null when there is none); who looks at the log.
    const BYTE* Record(int i) const;
    LogAccess Access() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnLogItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    // What the list does before its rows are built (the all list takes the reply in).
    virtual void TakeRecords() {}
    // A change of a row's state: bSelecting when the row became exactly selected and focused. The lists with a
    // Details or Play button (all, operation, event, archive) follow the row with them; the others (power,
    // record, client) have nothing that depends on the row and keep this empty default.
    virtual void OnRowChange(int nRow, bool bSelecting);

    bool LocalPlaybackRuns() const;
    // Play may start from an event entry of event sub-kind 0-2 (or none) while no local playback runs.
    void EnablePlayFor(const RemoteLogRecord& rec);
    // The source number the detail views lead back to (0 all, 1 operation, 2 archive).
    virtual int DetailSource() const { return 0; }
    const char* DocumentName() const;
    UINT TitleText() const;

    const int m_nDetailsId;
    const int m_nPlayId;
};

class CLogAllDlg : public CLogListDlg
{
public:
    CLogAllDlg();
    // The LOG_INFO reply in the frame's buffer, or after a playback from a log list the connection's copies,
    // into the frame's record list; the buffer is emptied.
    void ParseLogRecords();

protected:
    void TakeRecords() override { ParseLogRecords(); }
    void OnRowChange(int nRow, bool bSelecting) override;
};

class CLogPowerDlg : public CLogListDlg
{
public:
    CLogPowerDlg();
};

class CLogRecordDlg : public CLogListDlg
{
public:
    CLogRecordDlg();
};

class CLogOperationDlg : public CLogListDlg
{
public:
    CLogOperationDlg();

protected:
    void OnRowChange(int nRow, bool bSelecting) override;
    int DetailSource() const override { return 1; }
};

class CLogClientDlg : public CLogListDlg
{
public:
    CLogClientDlg();
};

class CLogEventDlg : public CLogListDlg
{
public:
    CLogEventDlg();

protected:
    // The frame's records anew from the connection's copies.
    void TakeRecords() override;
    void OnRowChange(int nRow, bool bSelecting) override;
};

class CLogArchiveDlg : public CLogListDlg
{
public:
    CLogArchiveDlg();

protected:
    void OnRowChange(int nRow, bool bSelecting) override;
    int DetailSource() const override { return 2; }
};

// The three views of one record take the list they came from, the record and a third value (the detail
// view: the operation's sub-kind; the schedule view: 1 for a schedule of mode numbers, 0 for an on/off one;
// the region view: the detail view's sub-kind, handed back on Prev).
class CLogRecordViewDlg : public CSearchViewDlg
{
public:
    CLogRecordViewDlg(UINT nIDD, UINT nBackground, int nSource, int nRecord, int nValue)
        : CSearchViewDlg(nIDD, nBackground), m_nSource(nSource), m_nRecord(nRecord), m_nValue(nValue)
    {
    }

    int m_nSource;
    int m_nRecord;
    int m_nValue;

    // The shown record's block (a zero block when the frame has no such record).
    const BYTE* RecordBlock() const;
    // Prev: the shown record becomes the row to select again, then its list comes back.
    void ReturnToList();
    void StyleButton(CSkinTextButton& button, UINT nTextId, int x);
};

class CLogDetailDlg : public CLogRecordViewDlg
{
public:
    CLogDetailDlg(int nSource, int nRecord, int nSubKind);

    CSkinListCtrl m_listLog;      // 914
    CSkinTextButton m_btnRegion;  // 480
    CSkinTextButton m_btnPrev;    // 482
    int m_nSubKind;

    // The header row, an empty row and the rows of the record's decoder.
    void ShowLogDetail();
    void OnRegion();
    void OnPrev() { ReturnToList(); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// The schedule and region views show the record's old or new value, one at a time: Old (480) and New (481)
// choose which, Prev (482) leaves the view.
class CLogOldNewDlg : public CLogRecordViewDlg
{
public:
    using CLogRecordViewDlg::CLogRecordViewDlg;

    CSkinTextButton m_btnOld;  // 480
    CSkinTextButton m_btnNew;  // 481
    CSkinTextButton m_btnPrev; // 482
    int m_nState = 0;          // 0 old shown, 1 new

    void OnOld() { ShowState(0); }
    void OnNew() { ShowState(1); }
    // Prev replaces this view: nothing of it is touched after.
    virtual void OnPrev() = 0;

protected:
    void ExchangeOldNewButtons(CDataExchange* pDX);
    // The three buttons' texts and places (under the resource module's scope the caller holds).
    void StyleOldNewButtons();
    // Old or New drawn pressed by the state shown.
    void MarkStateButtons(int nState);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    virtual void ShowState(int nState) = 0;
};

class CLogScheduleDlg : public CLogOldNewDlg
{
public:
    CLogScheduleDlg(int nSource, int nRecord, int nMode);

    CScheduleGridView m_gridSchedule; // 437
    CSkinStatic m_lblDay[7];          // 790-796
    int m_bModes;                     // 1 mode numbers, 0 on/off
    BYTE m_byOld[LOG_WEEK_HOURS] = {};
    BYTE m_byNew[LOG_WEEK_HOURS] = {};
    BYTE m_byShown[LOG_WEEK_HOURS] = {};

    void InitScheduleControls();
    void SetupScheduleGrid(int nMode);
    void OnPrev() override { ReturnToList(); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    void ShowState(int nState) override;
};

class CLogRegionDlg : public CLogOldNewDlg
{
    DECLARE_MESSAGE_MAP()

public:
    CLogRegionDlg(int nSource, int nRecord, int nSubKind);

    CMotionGridView m_gridRegion; // 437
    BYTE m_byOldCells[LOG_REGION_CELLS] = {};
    BYTE m_byNewCells[LOG_REGION_CELLS] = {};

    void InitRegionControls();
    void InitRegionGrid();
    void BuildRegionCells();
    void ApplyRegionState(int nChannel);
    // Prev: the detail view of the same record again.
    void OnPrev() override;
    // The channel whose live picture lies under the cells: the record's camera, channel 0 when it has none.
    int RegionChannel() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnClose();

private:
    void ShowState(int nState) override;
    void GrabPicture();
};
