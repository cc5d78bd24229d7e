// CRemoteSearchDlg: the modal frame through which the operator searches, plays back, downloads and reads
// what the connected recorder has stored. Four menu buttons across its top (Search, Backup, Log, Info) open
// one menu each in the column on the left (SearchMenus.h); the menus open the views in the area on the
// right (SearchView.h says how a view plugs in). The frame owns one pointer per menu, view and picker, the
// month and segment lists, the channel mask every request carries, and, as the link's CSearchReplySink, the
// reply buffer and the busy flag.
//
// The main window opens it over a logged-in connection: it builds the frame, attaches it to the connection
// (CDvrConnection::SetSearchDlg), runs it modally and deletes it after. The frame detaches itself from the
// connection when its window goes, before anything of it is freed, so that no reply is written into a
// frame that is going; the opener clears the pointer too before it deletes the frame.
//
// All of it runs on the UI thread, except GetReplyWindow, which the link's receive thread calls under
// CDvrConnection.m_csSearch.
#pragma once

#include "SearchOwner.h"
#include "SearchReplySink.h"
#include "SearchView.h"
#include "protocol.h"

#include "SkinButton.h"
#include "afxwin.h"

#include <atomic>
#include <utility>

#define IDD_REMOTE_SEARCH 219

class CMainDlgMedia;
class CDvrConnection;
class CRemoteSearchMenu;
class CRemoteBackupMenu;
class CRemoteLogMenu;
class CRemoteInfoMenu;
class CSearchMenuDlg;
class CSearchListPicker;
class CSearchTimePicker;
struct ListPickerRequest;
struct TimePickerRequest;
class CPlayDateTimeDlg;
class CPlayEventListDlg;
class CPlayCalendarDlg;
class CPlayDayDlg;
class CPlayChannelSelectDlg;
class CEventSearchDlg;
class CBackupDateTimeDlg;
class CBackupEventListDlg;
class CBackupChannelSelectDlg;
class CBackupCalendarDlg;
class CBackupDayDlg;
class CLogAllDlg;
class CLogPowerDlg;
class CLogRecordDlg;
class CLogOperationDlg;
class CLogClientDlg;
class CLogEventDlg;
class CLogArchiveDlg;
class CLogDetailDlg;
class CLogScheduleDlg;
class CLogRegionDlg;
class CSystemInfoDlg;
class CStatusInfoDlg;

constexpr int SEARCH_LOG_RECORDS = 2500;
constexpr int SEARCH_LOG_TEXT_MAX = 127; // bytes of whole characters a log or information list cell takes

class CRemoteSearchDlg : public CSearchFrameDlg, public CSearchReplySink
{
    DECLARE_MESSAGE_MAP()

public:
    // pMainDlg: the main window's state (connection, video window, resource module, opacities); hSocket the
    // connection's socket; byAlpha the frame's opacity; pOwner what the frame asks of the main window (null:
    // the no-op defaults).
    CRemoteSearchDlg(CMainDlgMedia* pMainDlg, SOCKET hSocket, BYTE byAlpha, CSearchOwner* pOwner = nullptr);
    ~CRemoteSearchDlg() override;

    // ---- controls and children ----------------------------------------------------------------------
    CSkinButton m_btnSearch;      // 430
    CSkinButton m_btnBackup;      // 431
    CSkinButton m_btnLog;         // 432
    CSkinButton m_btnInfo;        // 433
    CSkinTextButton m_btnOk;      // IDOK, created hidden and never shown
    CSkinTextButton m_btnCancel;  // 436
    CSkinButton m_btnClose;       // 435
    CRemoteSearchMenu* m_pSearchMenu = nullptr;
    CRemoteBackupMenu* m_pBackupMenu = nullptr;
    CRemoteLogMenu* m_pLogMenu = nullptr;
    CRemoteInfoMenu* m_pInfoMenu = nullptr;
    CPlayDateTimeDlg* m_pPlayDateTimeView = nullptr;
    CPlayEventListDlg* m_pPlayEventListView = nullptr;
    CPlayCalendarDlg* m_pPlayCalendarView = nullptr;
    CPlayDayDlg* m_pPlayDayView = nullptr;
    CPlayChannelSelectDlg* m_pPlayChannelView = nullptr;
    CEventSearchDlg* m_pEventSearchView = nullptr;
    CBackupDateTimeDlg* m_pBackupDateTimeView = nullptr;
    CBackupEventListDlg* m_pBackupEventListView = nullptr;
    CBackupChannelSelectDlg* m_pBackupChannelView = nullptr;
    CBackupCalendarDlg* m_pBackupCalendarView = nullptr;
    CBackupDayDlg* m_pBackupDayView = nullptr;
    CLogAllDlg* m_pLogAllView = nullptr;
    CLogPowerDlg* m_pLogPowerView = nullptr;
    CLogRecordDlg* m_pLogRecordView = nullptr;
    CLogOperationDlg* m_pLogOperationView = nullptr;
    CLogClientDlg* m_pLogClientView = nullptr;
    CLogEventDlg* m_pLogEventView = nullptr;
    CLogArchiveDlg* m_pLogArchiveView = nullptr;
    CLogDetailDlg* m_pLogDetailView = nullptr;
    CLogScheduleDlg* m_pLogScheduleView = nullptr;
    CLogRegionDlg* m_pLogRegionView = nullptr;
    CSystemInfoDlg* m_pSystemInfoView = nullptr;
    CStatusInfoDlg* m_pStatusInfoView = nullptr;
    // m_pListPicker, m_pTimePicker: CSearchFrameDlg.

    // ---- state ---------------------------------------------------------------------------------------
    SOCKET m_hSocket;
    BYTE m_byAlpha;
    // m_pMainDlg: CSearchFrameDlg.
    CSearchOwner* m_pOwner;
    // The lists of the last month and of the last day or event reply (new[]; the views read them in place).
    MonthRecord* m_pMonthRecs = nullptr;
    DWORD m_nMonthRecs = 0;
    SegmentRecord* m_pSegRecs = nullptr;
    DWORD m_nSegRecs = 0;
    // m_pReplyBuf, m_nReplyLen and m_bBusy: CSearchReplySink.
    // The parsed log of the last LOG_INFO reply (blocks allocated with new[] by the log views).
    BYTE* m_pLogRecords[SEARCH_LOG_RECORDS] = {};
    DWORD m_nLogRecords = 0;
    DWORD m_dwChannelMask = 0; // bit n = channel n + 1
    int m_nSpareMB = 0;        // free MB a download would leave, when below 100 (the disk-full notice)
    DWORD m_bUnicodeNames = 0;
    BYTE m_bOpenBackup = 0; // opened for the backup of a span marked on the playback sub toolbar
    DWORD m_tSectionStart = 0;
    DWORD m_tSectionEnd = 0;
    int m_nLogRow = -1;  // RemoteLogRecord number to select again, -1 none
    int m_nLogView = -1; // 0 all, 1 power, 2 record, 3 operation, 4 client, 5 event, 6 archive; -1 none
    BYTE m_bCamTypeOn = 0;
    // m_bmpBackground, m_rcFrame: CSearchFrameDlg.
    CSkinButton* m_pMenuButtons[4];
    // How the frame ended: -1 while it runs, else the dialog result (IDOK when a view closed it).
    int m_nEndResult = -1;

    // ---- CSearchReplySink ----------------------------------------------------------------------------
    HWND GetReplyWindow() override { return m_hReplyWnd.load(); }
    HWND GetPopupWindow() override { return m_hPopupWnd.load(); }
    // The pop-up dialog open over the frame (the download's name prompt), null when none: a withdrawn right
    // and the teardown close it before the frame. Set on the UI thread, read by the receive thread.
    std::atomic<HWND> m_hPopupWnd{nullptr};

    // ---- what the views and menus use (CSearchFrame and more) -----------------------------------------------
    BOOL IsBusy() const override { return m_bBusy.load() != 0; }
    void SetBusy(BOOL bBusy);
    // One request on the frame's link (header and payload); nothing without a connection.
    void SendRequest(WORD wCommand, const void* pPayload = nullptr, WORD nLength = 0);
    // A playback request (PLAY_ON_REQ or PLAY_EVENT_REQ), which ends the frame: the frame's close is posted
    // first, so that it comes before anything that answers the request (a refusal's notice); then the link
    // marks the request pending and notes its start before it leaves, as the answer may arrive before the
    // next line runs.
    void SendPlayRequest(WORD wCommand, const SegmentRecord& rec);
    // The open menu (SEARCH_MENU_*), SEARCH_MENU_NONE when none.
    int OpenMenuKind() const;

    // Menu buttons (each ignored while busy).
    void OnSearchButton();
    void OnBackupButton();
    void OnLogButton();
    void OnInfoButton();
    void OpenMenu(int nMenu);
    // Close mark (435) and Cancel (436, after CAPA_CAL_CANCEL).
    void OnCloseButton();
    void SendCapaCalCancel();

    // View openers: close every other view and both pickers, create the view unless it exists, show it.
    void ShowPlayDateTimeView();
    void ShowPlayDayView(int nYear, int nMonth, int nDay);
    void ShowPlayChannelView();
    void ShowEventSearchView();
    void ShowBackupDateTimeView();
    void ShowBackupDayView(int nYear, int nMonth, int nDay);
    void ShowBackupChannelView();
    void ShowLogPowerView();
    void ShowLogRecordView();
    void ShowLogOperationView();
    void ShowLogClientView();
    void ShowLogEventView();
    void ShowLogArchiveView();
    void ShowLogDetailView(int nSource, int nRecord, int nSubKind);
    void ShowLogScheduleView(int nSource, int nRecord, int nMode);
    void ShowLogRegionView(int nSource, int nRecord, int nValue);
    void ShowSystemInfoView();
    // The views a reply or a kept list opens.
    void ShowPlayCalendarView();
    void ShowBackupCalendarView();
    void ShowPlayEventListView();
    void ShowBackupEventListView();
    void ShowLogAllView();
    void ShowStatusInfoView();
    // Openers that ask the recorder when their view is missing (the buffer is emptied first).
    void SendPlayInfoMonthReq();
    void SendTransInfoMonthReq();
    void SendLogInfoReq();
    void SendStatusInfoReq();

    // Destroys every view and both pickers except pKeep (null: all); the menu stays.
    void CloseViewsExcept(CWnd* pKeep);
    // PostNcDestroy of a menu, view or picker: every pointer of the frame to it is cleared.
    void ForgetChild(CWnd* pGone) override;
    // TRUE when pWnd is one of the frame's existing views.
    BOOL IsLiveView(CWnd* pWnd) const;

    // Pickers (opened and closed by CSearchFrameDlg): a result goes to the view that opened the picker.
    void OnListPicked(CWnd* pView, int nFieldId, int nIndex) override;
    void OnTimePicked(CWnd* pView, int nFieldId, int nHour, int nMinute, int nSecond) override;

    // The lists (copies of the records given; null or 0 empties them).
    void SetMonthList(const MonthRecord* pRecs, DWORD nRecs);
    void SetSegmentList(const SegmentRecord* pRecs, DWORD nRecs);

    // The report lists of the log and information views.
    void SetupLogListColumns(CWnd* pView, int nColumns, int w0, int w1, int w2, int w3, int w4);
    void SetupInfoListColumns(CWnd* pView, int nColumns, int w0, int w1, int w2, int w3, int w4);
    void SetLogListText(CWnd* pView, int nColumn, LPCSTR pszText);
    void SetInfoListText(CWnd* pView, int nColumn, LPCSTR pszText);

    // Ends the frame: its lists and views go, its channel mask becomes the playback's.
    BOOL DestroyWindow() override;

    // The reply messages of the link (no arguments; the data is in the lists and the buffer).
    afx_msg LRESULT OnSearchPlayMonth(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSearchEventInfo(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSearchTransMonth(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSearchPlayDay(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSearchTransDay(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSearchLogInfo(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSearchSystemInfo(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSearchStatusInfo(WPARAM wParam, LPARAM lParam);
    // wParam: the recorder's size of a download in KB, for the first backup view that exists.
    afx_msg LRESULT OnSearchTransSize(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRightsChanged(WPARAM wParam, LPARAM lParam);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnClose();
    void OnOK() override {}
    void OnCancel() override {}

private:
    // The one way a view comes up (see SearchView.h).
    template <class View, class... Args> View* ShowView(View*& pSlot, Args&&... args);
    void LayoutControls();
    void ChooseFirstMenu();
    void SetMenuButtons(int nSelected);
    void DestroyMenusExcept(int nKeep);
    void EndFrame(int nResult);
    void ForgetLastPlaybackUnlessPlaying();
    void TakeMonthReply();
    void TakeSegmentReply();
    void SetLogView(int nLogView);
    void FreeLogRecords();

    std::atomic<HWND> m_hReplyWnd{nullptr};
};
