// CRemoteSetupDlg: the modal remote setup frame over the recorder's setup record.
//
// The main window creates it over its record (in network order, as received) and runs it modally. On
// opening, the frame clears what lies behind a record that arrived short, turns the record's multi-byte
// fields to host order and shows the Display tab. Four tab buttons show one menu each (Display, Rec, System,
// Event); a menu's buttons open one page at a time through the frame's openers; the frame owns the list, time
// and number popups and routes their results to the page that asked. OK closes every page and popup, turns
// the record back to network order and hands it, with a fresh CRC-32, to the owner's sender (IDOK). Cancel,
// Close and WM_CLOSE (sent by the link when the setup right is withdrawn and at teardown) end with IDCANCEL
// and send nothing; the record then stays as edited, in host order, and is never sent.
//
// Control ids (for tests and scripted input): tabs 430 Display, 431 Rec, 432 System, 433 Event; OK 1
// (IDOK), Cancel 2 (IDCANCEL), Close 435. The menus' buttons are 450 and up (SetupMenus.h), the pages'
// controls are listed in SetupPage.h and in each page's header.
#pragma once

#include "SetupOwner.h"
#include "SetupPopups.h"
#include "SetupRecord.h"

#include "SkinButton.h"

#include "afxwin.h"

#include <vector>

class CMainDlgMedia;
class CDvrConnection;
class CSetupPage;
class CRemoteDisplayMenuDlg;
class CRemoteRecMenuDlg;
class CRemoteSystemMenuDlg;
class CRemoteEventMenuDlg;
// Display and Event pages (DisplayEventPages.h).
class CDispColorPage;
class CDispCovertPage;
class CDispCamNamePage;
class CDispSpotPage;
class CDispCamStatusPage;
class CEventMailPage;
class CEventMailTimePage;
class CEventMailNotifyPage;
class CEventMailAttachPage;
class CEventNotifyPage;
class CEventActionPage;
class CEventActionMatrixPage;
class CEventActionChannelPage;
class CEventActionEtcPage;
// Rec pages (rec/).
class CRecOptionPage;
class CRecProfilePage;
class CRecAlarmPage;
class CRecMotionPage;
class CRecType4Page;
class CRecType5Page;
class CRecMotionAreaPage;
class CRecScheduleGridPage;
class CRecScheduleModePage;
class CRecAlarmPresetExPage;
class CRecCopyCamPage;
// System pages (system/SystemPages.h).
class CSysBasicPage;
class CSysAccountPage;
class CSysAccountLiveChPage;
class CSysSensorEtcPage;
class CSysAutoDeletePage;
class CSysPtzSetupPage;
class CSysPtzSpeedPage;
class CSysPtzControllerPage;
class CSysDstPage;
class CSysNtpPage;
class CSysSmartPage;
class CSysEtcPage;
class CSysBasicExPage;

constexpr int SETUP_RES_NAME_SIZE = 30;

class CRemoteSetupDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()

public:
    enum
    {
        IDD = 150
    };
    static constexpr int ID_TAB_DISPLAY = 430;
    static constexpr int ID_TAB_REC = 431;
    static constexpr int ID_TAB_SYSTEM = 432;
    static constexpr int ID_TAB_EVENT = 433;
    static constexpr int ID_CLOSE = 435;
    static constexpr int kWidth = 618;
    static constexpr int kHeight = 546;

    // pMainDlg: the main window's state (resource module, connection, opacities); pRecord: the record to
    // edit, SETUP_RECORD_SIZE bytes in network order; byAlpha: the frame's opacity; pOwner: the main
    // window's side (null: the no-op defaults).
    CRemoteSetupDlg(CMainDlgMedia* pMainDlg, SetupRecord* pRecord, BYTE byAlpha, CSetupOwner* pOwner = nullptr);
    ~CRemoteSetupDlg() override;

    // ---- the record -------------------------------------------------------------------------------------
    void RecordToHostOrder();
    void RecordToNetworkOrder();
    // Record M.N or later (the frame's copies of the version bytes).
    BOOL IsVersionAtLeast(BYTE byMajor, BYTE byMinor) const;
    // The record bytes OK hands back: what the recorder sent, at most SETUP_RECORD_SIZE.
    DWORD RecordLength() const;

    // ---- what the pages reach ---------------------------------------------------------------------------
    CDvrConnection* Connection() const;
    // The module the frame, its pages and popups take their skin from: the main window's, else the current
    // one.
    HINSTANCE SkinModule() const;
    CSetupOwner* Owner() const { return m_pOwner; }
    // The recorder's channel count (4, 7, 8 or 16; 16 without a connection or for any other value).
    int ChannelCount() const;
    // The resolution name of a camera type (a type outside 0..3 counts as 0; an index outside 0..2 is blank).
    CString CameraTypeResName(int nCamType, int nIndex) const;

    // ---- pages and popups -------------------------------------------------------------------------------
    // Destroys every page but pKeep, then the popups (except pKeep).
    void ClosePagesExcept(CWnd* pKeep);
    void ClosePopups();
    // Called by a page, menu or popup as its window goes: clears the frame's pointer to it and keeps the
    // object for deletion once no handler of it can be running (the next message of the frame's loop, or
    // the frame's own end).
    void ForgetWindow(CWnd* pWnd);
    void DeleteLater(CWnd* pWnd);
    // The page pointer that holds pWnd, or null.
    CSetupPage* FindPage(CWnd* pWnd) const;
    // The page shown (null when none).
    CSetupPage* CurrentPage() const;

    void OpenDispColorPage();
    void OpenDispCovertPage();
    void OpenDispCamNamePage();
    void OpenDispSpotPage();
    void OpenDispCamStatusPage();
    void OpenRecOptionPage();
    void OpenRecProfilePage(int nProfile);
    void OpenRecAlarmPage(int nStartTab);
    void OpenRecMotionPage();
    void OpenRecType4Page();
    void OpenRecType5Page();
    void OpenRecMotionAreaPage();
    void OpenRecScheduleGridPage();
    void OpenRecScheduleModePage();
    void OpenRecAlarmPresetPage();
    void OpenRecCopyCamPage(int nRecType, int nProfile);
    void OpenSysBasicPage();
    void OpenSysAccountPage(int nReturn, int nAccount);
    void OpenSysAccountLiveChPage(int nAccount);
    void OpenSysSensorEtcPage();
    void OpenSysAutoDeletePage();
    void OpenSysPtzSetupPage();
    void OpenSysPtzSpeedPage();
    void OpenSysPtzControllerPage();
    void OpenSysDstPage();
    void OpenSysNtpPage();
    void OpenSysSmartPage();
    void OpenSysEtcPage();
    void OpenSysBasicExPage();
    void OpenEventMailPage();
    void OpenEventMailTimePage(int nMailMode);
    void OpenEventMailNotifyPage();
    void OpenEventMailAttachPage();
    void OpenEventNotifyPage();
    void OpenEventActionPage();
    void OpenEventActionMatrixPage(int nEventRow);
    void OpenEventActionChannelPage(int nEventRow);
    void OpenEventActionEtcPage(int nField);

    void OpenListPopup(CWnd* pPage, int nCode, const SetupPopupRequest* pRequest, int nColumns);
    void OpenTimePopup(CWnd* pPage, int nCode, const TimePopupRequest* pRequest, int nMode);
    void OpenNumberPopup(CWnd* pPage, int nCode, const SetupPopupRequest* pRequest, int nMin, int nMax);
    void RouteListResult(CWnd* pPage, int nCode, int nIndex);
    void RouteTimeResult(CWnd* pPage, int nCode, int nHour, int nMinute, int nSecond);
    void RouteNumberResult(CWnd* pPage, int nCode, int nValue);

    void OnDisplayTab();
    void OnRecTab();
    void OnSystemTab();
    void OnEventTab();

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // ---- members ----------------------------------------------------------------------------------------
    CMainDlgMedia* m_pMainDlg;
    SetupRecord* m_pRecord;
    BYTE m_byAlpha;
    BYTE m_byVerMajor;
    BYTE m_byVerMinor;
    int m_nTimeDelay = 0;
    BYTE m_bCamTypeOn = 0;
    BYTE m_byCamType[SETUP_CHANNELS] = {};
    DWORD m_bUnicodeNames = 0;
    char m_szResName[4][3][SETUP_RES_NAME_SIZE] = {};

    CSkinButton m_btnTab[4];
    CSkinTextButton m_btnOK;
    CSkinTextButton m_btnCancel;
    CSkinButton m_btnClose;
    CBitmap m_bmpBack;
    CRect m_rcFrame{0, 0, kWidth, kHeight};

    CRemoteDisplayMenuDlg* m_pDisplayMenu = nullptr;
    CRemoteRecMenuDlg* m_pRecMenu = nullptr;
    CRemoteSystemMenuDlg* m_pSystemMenu = nullptr;
    CRemoteEventMenuDlg* m_pEventMenu = nullptr;

    CDispColorPage* m_pDispColorPage = nullptr;
    CDispCovertPage* m_pDispCovertPage = nullptr;
    CDispCamNamePage* m_pDispCamNamePage = nullptr;
    CDispSpotPage* m_pDispSpotPage = nullptr;
    CDispCamStatusPage* m_pDispCamStatusPage = nullptr;
    CRecOptionPage* m_pRecOptionPage = nullptr;
    CRecProfilePage* m_pRecProfilePage = nullptr;
    CRecMotionPage* m_pRecMotionPage = nullptr;
    CRecType4Page* m_pRecType4Page = nullptr;
    CRecType5Page* m_pRecType5Page = nullptr;
    CRecMotionAreaPage* m_pRecMotionAreaPage = nullptr;
    CRecScheduleGridPage* m_pRecScheduleGridPage = nullptr;
    CRecCopyCamPage* m_pRecCopyCamPage = nullptr;
    CRecAlarmPage* m_pRecAlarmPage = nullptr;
    CRecAlarmPresetExPage* m_pRecAlarmPresetExPage = nullptr;
    CRecScheduleModePage* m_pRecScheduleModePage = nullptr;
    CSysBasicPage* m_pSysBasicPage = nullptr;
    CSysAccountPage* m_pSysAccountPage = nullptr;
    CSysAccountLiveChPage* m_pSysAccountLiveChPage = nullptr;
    CSysSensorEtcPage* m_pSysSensorEtcPage = nullptr;
    CSysAutoDeletePage* m_pSysAutoDeletePage = nullptr;
    CSysPtzSetupPage* m_pSysPtzSetupPage = nullptr;
    CSysPtzSpeedPage* m_pSysPtzSpeedPage = nullptr;
    CSysPtzControllerPage* m_pSysPtzControllerPage = nullptr;
    CSysDstPage* m_pSysDstPage = nullptr;
    CSysNtpPage* m_pSysNtpPage = nullptr;
    CSysSmartPage* m_pSysSmartPage = nullptr;
    CSysEtcPage* m_pSysEtcPage = nullptr;
    CSysBasicExPage* m_pSysBasicExPage = nullptr;
    CEventMailPage* m_pEventMailPage = nullptr;
    CEventMailTimePage* m_pEventMailTimePage = nullptr;
    CEventMailNotifyPage* m_pEventMailNotifyPage = nullptr;
    CEventMailAttachPage* m_pEventMailAttachPage = nullptr;
    CEventNotifyPage* m_pEventNotifyPage = nullptr;
    CEventActionPage* m_pEventActionPage = nullptr;
    CEventActionMatrixPage* m_pEventActionMatrixPage = nullptr;
    CEventActionChannelPage* m_pEventActionChannelPage = nullptr;
    CEventActionEtcPage* m_pEventActionEtcPage = nullptr;

    CRemoteListPopupDlg* m_pListPopup = nullptr;
    CRemoteTimePopupDlg* m_pTimePopup = nullptr;
    CRemoteNumberPopupDlg* m_pNumberPopup = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void InitControls();
    void FillResolutionNames();
    void CopyConnectionState();
    // Marks the pressed tab, destroys the other menus and shows (creating when needed) the tab's menu.
    void SwitchMenu(int nTab);
    // Deletes the windows handed over by DeleteLater.
    void FreeDeadWindows();
    // Calls fn(slot) for every page pointer, in the order pages are closed.
    template <class Fn> void ForEachPageSlot(Fn fn);
    template <class Fn> void ForEachPageSlot(Fn fn) const;
    template <class TPage, class MakeFn, class CreateFn> void OpenPage(TPage*& rSlot, MakeFn make, CreateFn create);

    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnDisplayTabClicked();
    afx_msg void OnRecTabClicked();
    afx_msg void OnSystemTabClicked();
    afx_msg void OnEventTabClicked();
    afx_msg void OnCloseButton();

    CSetupOwner m_defaultOwner;
    CSetupOwner* m_pOwner;
    std::vector<CWnd*> m_deadWindows;
    bool m_bSent = false;
};
