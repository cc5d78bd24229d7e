// CLocalSearchDlg: the modal frame in which the operator finds downloaded recordings and plays them without
// the recorder. Three tabs across its top (Search, Log, Info) open one menu each in the column on the left
// (LocalSearchMenus.h); the menus open the views in the area on the right (LocalSearchView.h says how a view
// plugs in; LocalViews.h lists them). The frame owns one pointer per menu, view and picker, the buffer of
// the client event log that the log view lists, and the handler of WM_LOCAL_PLAY, through which a view
// starts local playback: the frame builds the play list in the video window and starts the local player.
//
// The main window opens it with or without a connection: it builds the frame, runs it modally and deletes
// it after. Opened from the playback sub toolbar (m_bSubToolbarMode) only the bookmark view is reachable;
// from removable media there is no Log tab and the search menu starts with the calendar.
//
// All of it runs on the UI thread.
#pragma once

#include "LocalPlayResume.h"
#include "LocalSearchOwner.h"
#include "PlayList.h"

#include "SearchFrame.h"
#include "SkinButton.h"
#include "afxwin.h"

#include <string>

#define IDD_LOCAL_SEARCH 130

class CMainDlgMedia;
class CDvrConnection;
class CLocalSearchMenu;
class CLocalLogMenu;
class CLocalInfoMenu;
class CLocalDateTimeDlg;
class CLocalEventListDlg;
class CLocalCalendarDlg;
class CLocalDayDlg;
class CLocalBookmarkDlg;
class CLocalFileListDlg;
class CLocalLogDlg;
class CLocalInfoDlg;
class CLocalListPicker;
class CLocalTimePicker;
class CLocalChildDlg;
struct ListPickerRequest;
struct TimePickerRequest;

constexpr DWORD LOCAL_LOG_BUFFER_SIZE = 2400000;
constexpr int LOCAL_LOG_RECORDS = 2500;
constexpr int LOCAL_LIST_TEXT_MAX = 127; // characters a log or information list cell takes

// The tabs, in their order across the top.
enum LocalSearchTab
{
    LOCAL_TAB_SEARCH = 0,
    LOCAL_TAB_LOG = 1,
    LOCAL_TAB_INFO = 2,
};

class CLocalSearchDlg : public CSearchFrameDlg
{
    DECLARE_MESSAGE_MAP()

public:
    // pMainDlg: the main window's state (connection, video window, resource module, storage root, player);
    // byOpacity the frame's opacity; pOwner what the frame asks of the main window (null: the defaults).
    CLocalSearchDlg(CMainDlgMedia* pMainDlg, BYTE byOpacity, CLocalSearchOwner* pOwner = nullptr);
    ~CLocalSearchDlg() override;

    // ---- controls and children ----------------------------------------------------------------------
    CSkinButton m_btnSearch;     // 430
    CSkinButton m_btnLog;        // 432
    CSkinButton m_btnInfo;       // 433
    CSkinTextButton m_btnOk;     // IDOK, hidden
    CSkinTextButton m_btnCancel; // IDCANCEL, ends the frame
    CSkinButton m_btnClose;      // 435, ends the frame
    CLocalSearchMenu* m_pSearchMenu = nullptr;
    CLocalLogMenu* m_pLogMenu = nullptr;
    CLocalInfoMenu* m_pInfoMenu = nullptr;
    CLocalDateTimeDlg* m_pDateTimeView = nullptr;
    CLocalEventListDlg* m_pEventListView = nullptr;
    CLocalCalendarDlg* m_pCalendarView = nullptr;
    CLocalDayDlg* m_pDayView = nullptr;
    CLocalBookmarkDlg* m_pBookmarkView = nullptr;
    CLocalFileListDlg* m_pFileListView = nullptr;
    CLocalLogDlg* m_pLogView = nullptr;
    CLocalInfoDlg* m_pInfoView = nullptr;
    // m_pListPicker, m_pTimePicker: CSearchFrameDlg (CLocalListPicker, CLocalTimePicker).

    // ---- state ---------------------------------------------------------------------------------------
    BYTE m_byOpacity;
    // m_pMainDlg: CSearchFrameDlg.
    CLocalSearchOwner* m_pOwner;
    // The client event log as ReadLocalLog read it (LOCAL_LOG_BUFFER_SIZE bytes, zeroed at construction).
    BYTE* m_pLogBuffer;
    DWORD m_nLogSize = 0;
    // Heap copies of log records made by the log view (new[]); all null at construction.
    BYTE* m_pLogRecords[LOCAL_LOG_RECORDS] = {};
    int m_nLogRecords = 0; // the copies in m_pLogRecords, oldest first
    // 1 when opened from the playback sub toolbar (set between construction and the modal run).
    BYTE m_bSubToolbarMode = 0;
    // The last play request, copied before the views that made it go.
    LocalPlayRequest m_playRequest{};
    // m_bmpBackground, m_rcFrame: CSearchFrameDlg.

    // ---- what the views and menus use (CSearchFrame and more) -----------------------------------------------
    BOOL IsRemovableMedia() const;
    // The remembered local play (null when the main window keeps none) and its clearing.
    LocalPlayResume* Resume() const;
    void ClearResume();
    // TRUE while the recorder link is logged in and plays back.
    BOOL RemotePlaybackRuns() const;
    // The folder the views read: the Download folder of the storage root (of the program's folder when it
    // runs from removable media).
    std::string DownloadFolder() const;

    // Tabs (a click: the tab's menu, the other menus destroyed).
    void OnSearchTab();
    void OnLogTab();
    void OnInfoTab();
    // Close mark (435) and Cancel: the frame ends.
    void OnCloseButton();

    // View openers: close every other view and both pickers, create the view unless it exists, show it.
    void ShowDateTimeView();
    void ShowEventListView();
    void ShowCalendarView();
    // nMonth 0-11, nDay 0-30; the list is taken over by a new view (freed when the view exists already).
    void ShowDayView(int nYear, int nMonth, int nDay, DaySegmentNode* pNodes);
    void ShowBookmarkView();
    void ShowFileListView();
    void ShowLogView();
    void ShowInfoView();

    // Destroys every view and both pickers except pKeep (null: all); the menu stays.
    void CloseViewsExcept(CWnd* pKeep);
    // PostNcDestroy of a menu, view or picker: every pointer of the frame to it is cleared.
    void ForgetChild(CWnd* pGone) override;
    // TRUE when pWnd is one of the frame's existing views.
    BOOL IsLiveView(CWnd* pWnd) const;

    // Pickers (opened and closed by CSearchFrameDlg, the local templates).
    // A list choice goes to the date/time view or the calendar, a time to the date/time view or the day
    // view, and only when pView is that view and exists.
    void OnListPicked(CWnd* pView, int nFieldId, int nIndex) override;
    void OnTimePicked(CWnd* pView, int nFieldId, int nHour, int nMinute, int nSecond) override;

    // The report lists of the log and information views: column 0 appends a row, another column sets that
    // column of the last row (at most 127 characters reach the list).
    void SetupLogListColumns(CWnd* pView, int nColumns, int w0, int w1, int w2, int w3, int w4, int w5);
    void SetupInfoListColumns(CWnd* pView, int nColumns, int w0, int w1, int w2, int w3, int w4, int w5);
    void SetLogListText(CWnd* pView, int nColumn, LPCSTR pszText);
    void SetInfoListText(CWnd* pView, int nColumn, LPCSTR pszText);

    // Reads "<root>/Log/zr7400.log" into the log buffer (at most its size); a file that cannot be opened
    // leaves the buffer as it was.
    void ReadLocalLog();
    // The client event log's path.
    std::string LocalLogPath() const;
    // Frees every record copy; the count becomes 0.
    void FreeLogRecords();

    // The play list of a request, forwarded to the builder over the main window's video window.
    void LoadPlayFile(const char* pszIdxPath, const LocalPlayRequest& request, bool* pbFound, BYTE bJoinPrevSet,
                      BYTE bJoinNextSet);
    void AddPlaySegment(const char* pszVidPath, UINT nSegment, DWORD tStart, DWORD tPlay, DWORD tEnd,
                        DWORD dwVidPos, DWORD dwAudPos, DWORD dwVidBegin, DWORD dwVidEnd, DWORD dwAudBegin,
                        DWORD dwAudEnd, DWORD dwVideoMask, DWORD dwAudioMask, BYTE bAudio, BYTE bJoinPrev,
                        BYTE bJoinNext, UINT nKind, DWORD dwFrameHeader84);
    BOOL FindFramePosByTime(PlayListEntry* pEntry, DWORD t);

    // WM_LOCAL_PLAY (wParam: the view's LocalPlayRequest): the play list, then the local player. Returns 0.
    afx_msg LRESULT OnLocalPlay(WPARAM wParam, LPARAM lParam);

    // The frame's windows go, then its buffers.
    BOOL DestroyWindow() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnClose();
    void OnOK() override {}
    void OnCancel() override;

protected:
    CSearchListPicker* NewListPicker(CWnd* pView, int nFieldId, const ListPickerRequest* pRequest, int nFirstChoice,
                                     BOOL bFourColumns) override;
    CSearchTimePicker* NewTimePicker(CWnd* pView, int nFieldId, const TimePickerRequest* pRequest) override;

private:
    template <class View, class... Args> View* ShowView(View*& pSlot, Args&&... args);
    void LayoutControls();
    void SetTabButtons(int nSelected);
    void DestroyMenusExcept(int nKeep);
    // OnLocalPlay's steps.
    bool BuildPlayList();
    void StartLocalPlayer();
    CVideoViewDlg* Video() const;
};
