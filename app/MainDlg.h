// CMainDlg: the main window and, at the same time, the state of the whole application. Every window, dialog
// and worker of the program gets a CMainDlg pointer when it is built and reads and writes the members below
// directly.
//
// The members are grouped by concern; the code that fills them lives in MainDlg.cpp (construction and the
// local playback resume list), ClientInfo.cpp (the branding file and the UTC offset), LocalSetup.cpp (the
// settings store), ClientLog.cpp (the client event log) and TimeText.cpp (time and text functions).
#pragma once

#include "AppMessages.h"
#include "ClientFiles.h"

#include "afxwin.h"

#include "LinkOwner.h"
#include "LocalPlayResume.h"
#include "LocalPlayerOwner.h"
#include "LocalSearchOwner.h"
#include "NoticeTable.h"
#include "PtzPanels.h"
#include "SearchOwner.h"
#include "SetupOwner.h"
#include "SkinButton.h"
#include "SkinSlider.h"
#include "SkinToolTip.h"
#include "TimeText.h"
#include "livesink.h"
#include "mediahost.h"
#include "videoviewdlg.h"
#include "protocol.h"
#include "SoundButtons.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CSkinMsgBox;
class CPasswordDlg;
class CSnapshotSaver;
class CLocalSearchDlg;
class CRemoteSearchDlg;
class CRemoteSetupDlg;
class CLocalSetupDlg;
class CPreviewFileDlg;
class CPictureViewDlg;
class CMixerVolume;
class CSubToolbarDlg;
class CUsbBackupWorker;
class CFwUpgradeDlg;
class CDateTimeWnd;
class CDvrConnection;
struct BackupEntry;
struct ScreenPosRecord;

#define IDD_MAIN_DIALOG 103
#define IDR_MAINFRAME 101

constexpr int MAX_MONITORS = 4;
constexpr int MAX_BACKUP_ENTRIES = 100000;

// The editable copy of the local settings that the local setup pages change in place.
struct LocalSetupRecord
{
    BYTE m_byDrawMode;
    BYTE m_byDateFormat;
    BYTE m_bySaveFormat;
    BYTE m_byMaxAlarm;
    char m_szLocation[MAX_PATH];
    BYTE m_byOpacity[OPACITY_COUNT];
    BYTE m_byAudioBuf[AUDIO_BUF_COUNT];
    BYTE m_byHourSystem;
    BYTE m_byWatermark;
    BYTE m_byDeinterlace[MAX_VIDEO_CHANNELS];
    char m_szCameraName[MAX_VIDEO_CHANNELS][MAX_PATH];
};

// ---- the main dialog ----------------------------------------------------------------------------------------

class CMainDlg : public CDialog, public CMainDlgMedia, public CLinkOwner, public CVideoViewCommands,
                 public CSearchOwner, public CLocalPlayerOwner, public CLocalSearchOwner,
                 public CSetupOwner, public CPtzPanelOwner
{
    DECLARE_MESSAGE_MAP()

public:
    explicit CMainDlg(CWnd* pParent = nullptr);
    ~CMainDlg() override;
    CMainDlg(const CMainDlg&) = delete;
    CMainDlg& operator=(const CMainDlg&) = delete;

    // Binds the controls of the template to the control members, in member order.
    void DoDataExchange(CDataExchange* pDX) override;

    // ---- start-up data ----------------------------------------------------------------------------------
    // Sets the defaults, reads the branding file (the program's folder, then the system copy) and computes
    // the standard-time UTC offset of the local clock.
    void ReadClientInfo();
    // The date-format index of the user's locale.
    int GetLocaleDateFormat();

    // ---- local settings store -----------------------------------------------------------------------------
    void LoadLocalSetup();
    void SaveLocalSetup();
    // Fills m_localSetup from the setting members.
    void FillLocalSetupRecord();

    // ---- client event log --------------------------------------------------------------------------------
    // Writes one record: the texts are zero-filled buffers of the fields' full widths (32 bytes for the
    // user, 128 for the text) or NULL. Nothing from removable media or without the Log folder.
    void WriteClientLog(DWORD nLength, DWORD nClass, DWORD nCode, DWORD nSpare, const char* pszUser,
                        const char* pszText) override;
    // The path of the log file below the storage root.
    CString GetClientLogPath() const;

    // ---- local playback resume ---------------------------------------------------------------------------
    // Frees every node of the resume list and zeroes the block. Returns 0.
    int ClearLocalPlayResume();

    // ---- CMainDlgMedia ------------------------------------------------------------------------------------
    // Posts to the main window from any thread; FALSE while the window does not exist.
    BOOL PostMainMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    CWnd* GetMainWindow() override { return this; }

    // ---- CLinkOwner ---------------------------------------------------------------------------------------
    // The connection calls these from its worker threads too: each stores the button's state at once and
    // leaves the repaint to the window system (MainLinkButtons.cpp).
    void WriteClientLog(int nClass, int nCode, const char* pszAddress, const char* pszUser) override;
    // Also CSearchOwner's: the remote Play buttons send nothing while a local playback runs.
    bool IsLocalPlayerRunning() override { return m_pLocalPlayer != nullptr; }
    void SetAudioButton(int nState) override;
    void SetConnectButton(int nState) override;
    void EnableLiveButton() override;
    void SetLiveButton(int nState) override;
    // Serves the connection's live view and the video window's split commands alike.
    void SetSplitButtons(int nSelected) override;
    // The video window's channel choice: that channel's button pressed, the others not (-1 none).
    void SetChannelButtons(int nActive) override;
    // The teardown ends the video window's full screen.
    void LeaveFullScreen() override;
    // The video window shows its audio mark only when the computer has a sound output.
    BOOL HasWaveOut() override { return m_bHasWaveOut != 0; }
    void ResetChannelButtons() override;
    void EnablePauseButton(bool bEnable) override;
    void EnableRelayButtons(bool bEnable) override;
    void ShowMikeButton(bool bShow) override;
    void SetMikeButton(int nState) override;
    // Keeps fnClosed and posts WM_PRODUCT_REFUSED: the box is shown by the main window's own loop.
    void ShowProductRefused(std::function<void()> fnClosed) override;
    void ClosePasswordPrompt() override;
    // WM_PRODUCT_REFUSED: the "Not ZR7400!" box; once it is closed, the connection's answer runs. Returns 0.
    afx_msg LRESULT OnProductRefused(WPARAM wParam, LPARAM lParam);

    // ---- members (the order of the application state) -----------------------------------------------------
    LocalPlayResume m_localPlayResume;
    // Controls, in the order DoDataExchange binds them (ids in MainDlg.cpp).
    CSkinButton m_btnChannel[MAX_VIDEO_CHANNELS]; // 300-315
    CSkinButton m_btnSplit[9];                    // 320-328
    CSkinButton m_btnPlay[8];                     // 340-347
    CSkinButton m_btnPan;                         // 355
    CSkinButton m_btnZoom;                        // 356
    CSkinButton m_btnConnect;                     // 360
    CSkinButton m_btnRSearch;                     // 361
    CSkinButton m_btnRSetup;                      // 362
    CSkinButton m_btnLSearch;                     // 363
    CSkinButton m_btnLSetup;                      // 364
    CSkinButton m_btnQuit;                        // 365
    CSkinButton m_btnOsd;                         // 370
    CSkinButton m_btnArrange;                     // 371
    CSkinButton m_btnSound;                       // 366
    CSkinButton m_btnSelAudio;                    // 368
    CSkinButton m_btnMike;                        // 376
    CSkinButton m_btnMin;                         // 377
    CSkinButton m_btnMax;                         // 378
    CSkinSlider m_sliderVolume;                   // 421, speaker volume
    CSkinSlider m_sliderPosition;                 // 420, local playback position
    CSkinButton m_btnSave;                        // 372
    CSkinButton m_btnLoad;                        // 373
    CSkinButton m_btnAudio;                       // 379
    CSkinButton m_btnLive;                        // 369
    CSkinButton m_btnFirmUp;                      // 374
    CSkinButton m_btnFull;                        // 329
    CSkinButton m_btnVerInfo;                     // 375
    CSkinButton m_btnSSave;                       // 393
    CSkinButton m_btnSLoad;                       // 394
    CSkinButton m_btnTogDown;                     // 1070
    CSkinButton m_btnTogUp;                       // 1071
    CSkinButton m_btnSysOff;                      // 1072
    CSkinButton m_btnRelay[4];                    // 1074-1077
    // m_pVideoWnd, m_pConnection and m_pLocalPlayer: CMainDlgMedia.
    // The video side that every connection of this window hands live view, frames and sound to.
    CLiveMediaSink m_liveSink{this};
    // m_pDateTimeWnd: CMainDlgMedia.
    CSkinToolTip m_tipMain;
    // m_pSnapshotJob: CMainDlgMedia.
    CSkinMsgBox* m_pNoticeDlg = nullptr;
    // Boxes that answer the user's own action (a change of the storage root) while another box was open: each
    // shows in its turn once that box has closed (main thread only).
    std::vector<NoticeSpec> m_keptBoxes;
    CLocalSearchDlg* m_pLocalSearchDlg = nullptr;
    CLocalSetupDlg* m_pLocalSetupDlg = nullptr;
    CPreviewFileDlg* m_pPreviewFileDlg = nullptr;
    CPictureViewDlg* m_pPictureViewDlg = nullptr;
    CPasswordDlg* m_pPasswordDlg = nullptr;
    CMixerVolume* m_pMixer = nullptr;
    CSubToolbarDlg* m_pSubToolbar = nullptr;
    // The settings, the resource module, the UTC offset, the folder flags and the listened channel:
    // CAppState. m_strCameraName and m_szCameraName: CMainDlgMedia.
    CSkinButton* m_pChannelBtn[MAX_VIDEO_CHANNELS] = {};
    CSkinButton* m_pSplitBtn[9] = {};
    CSkinButton* m_pPlayBtn[8] = {};
    BYTE m_setupRecord[SETUP_RECORD_SIZE]; // the recorder's setup record, as bytes
    LocalSetupRecord m_localSetup;
    DWORD m_bMute = 0;
    DWORD m_nVolume = 0;
    BYTE m_bSavedMute = 0;
    DWORD m_nSavedVolume = 0;
    CString m_strDateFormatDefault;
    CString m_strDrawModeDefault;
    // m_hAvcodec, m_hAvformat, m_hAvutil, m_hSwscale and m_csCodec: CMainDlgMedia.
    // The channels on the page when the shown channels last changed in playback (the receive thread writes
    // it at a playback start).
    std::atomic<DWORD> m_nLastViewMask{0};
    DWORD m_bAppActive = 0;
    BYTE m_bRememberPassword = 1;
    // m_nWindowWidth and m_nWindowHeight: CMainDlgMedia.
    int m_nPrimaryMonitor = 0;
    MONITORINFOEXA m_monitors[MAX_MONITORS];
    RECT m_rcInfoArea = {251, 668, 678, 682};
    CSkinButton* m_pRelayButton[4] = {};
    HICON m_hIcon = nullptr;
    int m_nMonitorCount = 0;
    BYTE m_bToolbarFolded = 0;
    std::unique_ptr<BackupEntry*[]> m_pBackupEntries; // MAX_BACKUP_ENTRIES slots
    CUsbBackupWorker* m_pUsbBackup = nullptr;
    ScreenPosRecord* m_pScreenPosBuf = nullptr; // SCREEN_LAYOUT_SLOTS records while a layout is loaded
    DWORD m_nLastRelay = 0;

    // ---- notices and layout ------------------------------------------------------------------------------
    // Notices (Notice.cpp; the table in NoticeTable.h). WM_SHOW_NOTICE: ShowNotice (sender = wParam,
    // category = high word of lParam, code = low word). Returns 0.
    afx_msg LRESULT OnShowNotice(WPARAM wParam, LPARAM lParam);
    // Shows the notice's box and carries out what it asks; returns when the box and what follows it closed.
    void ShowNotice(CWnd* pSender, int nCategory, int nCode);
    // One NoticeAction, once the notice has decided that it is due.
    void CarryOutNoticeAction(int nAction);
    // A box of the storage root's change (StorageNotice in NoticeTable.h) naming strFolder and strFiles, shown
    // at once; returns when it closed.
    void ShowStorageNotice(int nKind, const CString& strFolder, const CString& strFiles);
    // Layout, skin, tooltips and monitors (MainLayout.cpp; the tables in MainLayout.h).
    // Start-up, while the current resource handle is m_hResDll: skin bitmaps, then the controls.
    void LoadSkinBitmaps();
    void SetupMainControls();
    // After a user move or resize and on Max: the frame, the controls and the video window for the rectangle.
    void LayoutMainWindow(int nLeft, int nTop, int nRight, int nBottom);
    void PlaceFloatingPanels();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnExitSizeMove();
    afx_msg BOOL OnToolTipNeedText(UINT nId, NMHDR* pNMHDR, LRESULT* pResult);
    // EnumDisplayMonitors callback; dwData is the main dialog.
    static BOOL CALLBACK MonitorEnumProc(HMONITOR hMonitor, HDC hdcMonitor, LPRECT lprcMonitor, LPARAM dwData);
    CBitmap m_bmpFrame[8];
    CRect m_rcFrame[8];
    CBitmap m_bmpVideoBack;
    CRect m_rcVideoBack;
    CBitmap m_bmpLogo;
    CRect m_rcLogo;
    CBitmap m_bmpPlayStrip;

    // ---- start-up and shut-down (MainStartup.cpp) ---------------------------------------------------------
    // Monitors, InitClient, the first placement; then posts WM_AUTO_LOCAL_SEARCH so that the connect dialog
    // opens once the modal loop runs.
    BOOL OnInitDialog() override;
    // Modules, sound, skins, then InitWorkspace and the start event.
    void InitClient();
    // The toolkit's entry dialogs reach this window and its resource module (once the module is loaded).
    void ConnectEntryDialogs();
    // The video window, the local settings and the storage folders.
    void InitWorkspace();
    // The end event, the modules freed and the speaker given back its volume and mute. Runs once.
    void ShutDownClient();
    // ShutDownClient, then the window goes.
    BOOL DestroyWindow() override;
    // WM_AUTO_LOCAL_SEARCH: the local search frame when the program runs from removable media, else the
    // connect dialog. Returns 0.
    afx_msg LRESULT OnAutoLocalSearch(WPARAM wParam, LPARAM lParam);
    BOOL m_bClientShutDown = FALSE;
    // The monitor record (0 to 3) whose work area holds the centre of the main window, or -1; its work area
    // and the window's rectangle (screen coordinates) into the two rectangles.
    int FindWindowMonitor(RECT* prcMonitor, RECT* prcWindow);
    // Button 378: fills the work area of the window's monitor, or brings a window that fills it back to
    // 928 x 712, centred.
    afx_msg void ToggleMaximize();
    // Button 377.
    afx_msg void MinimizeWindow();
    // Button 365: QuitClient, then the dialog ends.
    afx_msg void OnQuit();
    // Stops the link and the video window before the dialog ends.
    void QuitClient();
    // Destroys and deletes the video window; FALSE when there was none.
    BOOL DestroyVideoWindow();
    // Replaces m_pVideoWnd under m_csVideoWnd and returns the window it pointed to.
    CVideoViewDlg* SwapVideoWindow(CVideoViewDlg* pNew);
    // Enter, Escape and Alt+F4 never close the main window.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // A close request from outside the window: the quit sequence, then the dialog ends.
    void OnCancel() override;
    void OnOK() override;

    // ---- window behaviour (MainDlgMessages.cpp) -------------------------------------------------------------
    // The screen saver and the monitor's power saving never start while the program runs.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The borderless window resizes at its corners (10 pixels) and edges (5 pixels) and moves anywhere else.
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    // A lost capture may leave a drag frame drawn in the video window.
    afx_msg void OnCaptureChanged(CWnd* pWnd);

    // ---- the link and the main window's own messages (MainDlgMessages.cpp) --------------------------------
    // Button 360: runs the connect dialog and starts a connection, or ends the one that exists.
    afx_msg void OnConnect();
    // The single way the main window lets its connection go: the teardown, the object deleted and
    // m_pConnection cleared, then the link buttons reset. Harmless without a connection.
    void Disconnect();
    // WM_CONNECTION_CLOSED: Disconnect. Returns 0.
    afx_msg LRESULT OnConnectionClosed(WPARAM wParam, LPARAM lParam);
    // WM_RESTART_VIDEO_THREAD (wParam = channel): replaces the decoder of that channel. Returns 0.
    afx_msg LRESULT OnRestartVideoThread(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    // The main window's timers; ids it does not own do nothing.
    void HandleMainTimer(UINT_PTR nIDEvent);

    // ---- division, channel and audio-channel selection (MainSplitCommands.cpp) ------------------------------
    // Buttons 300-315 (one channel alone) and 320-328 (division modes 0, 1, 2, 3, 5, 6, 7, 13, 14).
    afx_msg void OnChannelButton(UINT nId);
    afx_msg void OnSplitButton(UINT nId);
    // A division mode (the same mode again turns the page), its split button, the shown channels requested.
    void SetDivisionMode(UINT nMode) override;
    // One channel alone; bKeepSingleView 1 from the video window's double click, which keeps its single-view
    // mark.
    void ShowSingleChannel(UINT nChannel, BYTE bKeepSingleView) override;
    // Button 371: the slots back in channel order.
    afx_msg void ArrangeSlots();
    // The channel shown alone becomes the listened one when it carries audio.
    void ListenToShownChannel(UINT nChannel);
    // The recorder streams the channels on the page (live view) or plays them (remote playback with channel
    // masks).
    void RequestShownChannels();
    // The video window's request for the page's channels.
    void SendLiveReq(WORD wChannels) override;
    // A local player that plays, is paused or plays slowly re-reads its channels when the page's changed.
    void TellLocalPlayerChannels();
    // After the video window's double click: the local player, or remote playback's new generation.
    void NotePageChannels(WORD wChannels) override;
    // A frozen live view draws its pictures again in the new cells.
    void RepaintFrozenLive();
    // The local player's share when the shown channels change: the re-read flag of its channels and the stop
    // of its sound.
    void SetLocalChannelsChanged();
    void StopLocalPlayerAudio();

    // ---- what the video window, the search frame and the sound controls reach (MainWiring.cpp) ------------
    // CVideoViewCommands: the connection's new channels of remote playback; the local player's play code
    // (-1 without one); the speed mark's speeds (the connection's, the local player's).
    void UpdatePlayChannels() override;
    int GetLocalPlayCode() override;
    int GetRemotePlaySpeed() override;
    int GetLocalShownSpeed() override;
    // Button 366: the speaker's mute on or off, the volume slider disabled while muted.
    afx_msg void ToggleSound();
    // The volume slider (421) dragged or released at nPos: the speaker's master volume.
    void SetSpeakerVolume(int nPos);
    // WM_QUERYDRAGICON: the program's icon. (A minimised window is never painted here: the window manager
    // shows the icon given with WM_SETICON.)
    afx_msg HCURSOR OnQueryDragIcon();

    // ---- the video window made and made anew (VideoWindowRebuild.cpp) ---------------------------------------
    // A video window as start-up makes it (template 104, display, OSD font, layout, monitor table); null
    // when its window cannot be made.
    CVideoViewDlg* CreateVideoWindow();
    // The video area of the main window's size, gap 1, grey 150, and the monitor table.
    void LayOutVideoWindow(CVideoViewDlg* pVideo);
    // A new video window in the drawing mode of m_nDrawMode (0 YUV, 1 RGB) takes the old one's place and
    // state: the local setup calls it when the drawing mode changed. The decoders stop first and start
    // again into the new window; full screen and a local playback end. FALSE (the old window stays) when
    // none can be made.
    BOOL RebuildVideoWindow();
    // The connection's channel decoders stopped; the channels that had one.
    WORD StopChannelDecoders();
    // Decoders again: in live view for the shown channels (requested anew), else for the channels given.
    void RestartChannelDecoders(WORD wDecoded);

    // ---- full screen's split bar and digital zoom (MainFullScreen.cpp) --------------------------------------
    // The split bar of full screen: made as a child of the video window, then a topmost popup centred at the
    // bottom of the monitor (the video window owns it).
    CWnd* CreateSplitBar(CVideoViewDlg* pVideo, const RECT& rcMonitor) override;
    void ShowSplitBar(int nShow) override;
    void EnableZoomButton(BOOL bEnable) override;
    // The digital zoom's overview at the monitor's top-right corner and its frame, both hidden.
    void CreateZoomWindows(CVideoViewDlg* pVideo, const RECT& rcMonitor, CWnd** ppView, CWnd** ppFrame) override;
    // WM_DISPLAYCHANGE: the monitor table again; full screen on a monitor that is gone ends. Returns 0.
    afx_msg LRESULT OnDisplayChange(WPARAM wParam, LPARAM lParam);

    // ---- saved screen layouts (MainScreenLayouts.cpp) -------------------------------------------------------
    // Log\ScreenePosInfo.log below the storage root.
    CString GetScreenLayoutPath() const;
    // Button 393: live view's arrangement stored under the name the operator gives.
    afx_msg void SaveScreenLayout();
    // Button 394 (bAutomatic 0): a layout chosen in the list; live start (1): the newest, without asking.
    void LoadScreenLayout(BYTE bAutomatic);
    afx_msg void OnLoadScreenLayout();
    // The layout on the video window, its buttons, the shown channels requested, the listened channel.
    void ApplyScreenLayout(const ScreenPosRecord& record);
    // CLinkOwner: posts WM_APPLY_SCREEN_LAYOUT, so the layout is applied from the main window's loop.
    void ApplySavedScreenLayout() override;
    afx_msg LRESULT OnApplyScreenLayout(WPARAM wParam, LPARAM lParam);
    // The name prompt (FALSE: nothing is saved) and the choice in the list (the slot, -1 for none); tests
    // answer them.
    virtual BOOL AskScreenLayoutName(CString& strName);
    virtual int ChooseScreenLayout(ScreenPosRecord* pLayouts);

    // ---- commands on the view and the window (MainViewCommands.cpp) -----------------------------------------
    // Button 329: the video window in full screen on the monitor whose work area holds the main window's
    // centre (the primary one when none does).
    afx_msg void EnterFullScreenView();
    // Button 369: live view off when on, on when off (not during a playback).
    afx_msg void ToggleLive();
    // Button 370: on-screen display 0 -> 1 -> 2 -> 0.
    afx_msg void CycleOsdMode();
    // Buttons 1070 and 1071: the top toolbar's second set (system off, relays) or back to its first.
    afx_msg void OnTogDown();
    afx_msg void OnTogUp();
    void ShowToolbarSet(BOOL bSecond);
    // Button 375: the version notice.
    afx_msg void ShowVersionInfo();
    // ---- control buttons on the recorder and what the link reports of it (MainControlButtons.cpp) --------
    // REC (344): recording on or off, by the account's right (NOTICE_NO_RIGHT without it); the button's look
    // follows the recorder's answer.
    afx_msg void ToggleRecord();
    // Audio (379): the recorder's sound on or off while live view or remote playback runs.
    afx_msg void ToggleRecorderAudio();
    // SysOff (1072): the system-off notice, whose password check leads to the reboot.
    afx_msg void RequestSystemOff();
    // Relay1 to Relay4 (1074-1077): m_nLastRelay, then ToggleRelay.
    afx_msg void OnRelay1();
    afx_msg void OnRelay2();
    afx_msg void OnRelay3();
    afx_msg void OnRelay4();
    // Asks the recorder to switch relay n (0 to 3) from the state it last reported; nothing for an absent one.
    void ToggleRelay(int nRelay);
    // The requests of the notices after OK (resend the setup record, reboot, initialise the setup, repeat
    // the relay change), each only while logged in.
    void CarryOutRecorderNoticeAction(int nAction);
    // WM_RAISE_ON_ALARM: brings the window up as the MaxAlarm setting says. Returns 0.
    afx_msg LRESULT OnRaiseOnAlarm(WPARAM wParam, LPARAM lParam);
    void PostNoRightNotice();
    // CLinkOwner: the setup record into m_setupRecord, the REC button, the relay buttons.
    void StoreSetupRecord(const BYTE* pRecord, DWORD nLength) override;
    void SetRecordButton(int nState) override;
    void SetRelayButtons(const BYTE* pbyState) override;
    // CVideoViewCommands: the PTZ channel request on the link.
    void SendPtzChannelReq() override;
    // The version of the program's own file into m_dwFileVersionMS and m_dwFileVersionLS (0 without one).
    void ReadProgramVersion();

    // ---- local setup (MainLocalSetup.cpp) ------------------------------------------------------------------
    // Button 364: the local setup frame, run modally over m_localSetup, then ApplyLocalSetup.
    afx_msg void OpenLocalSetup();
    // IDOK: the record becomes the settings in force (a new drawing mode rebuilds the video window, a new
    // storage root is moved to with MoveStorageRoot), which are saved and logged (not from removable media).
    // Any other result refills the record.
    void ApplyLocalSetup(INT_PTR nResult);
    // Makes strRoot the storage root, usable at once: its four folders are made, and the files of the old
    // root's Log folder that hold the user's own settings and history (the client log, screen layouts, the
    // recorder list) are copied into the new one where it has no file of the same name; what it holds already
    // is kept, and the old root keeps its own. Bookmarks stay in the old root with the pictures and recordings
    // they belong to. The root switches before anything is shown, so that no record the link or the local
    // player writes meanwhile is left behind; then boxes name a folder that cannot be made, the files that
    // cannot be copied, and the old root when it keeps pictures, recordings or bookmarks. The same folder
    // named again (in another form) only makes the folders that are missing.
    void MoveStorageRoot(const CString& strRoot);
    // MoveStorageRoot's steps: the files carried along (with bCarry) and the root switched as one step under
    // m_csClientLog, returning the names of the files that cannot be copied; then the boxes that tell of the
    // move (bOtherFolder: another folder, not the same one named again).
    CString SwitchStorageRoot(const CString& strOld, const CString& strRoot, bool bCarry);
    void TellStorageMove(const CString& strOld, const CString& strMissing, const CString& strNotCopied,
                         bool bOtherFolder);
    // Copies the user's files of strFrom's Log folder into strTo's where it does not hold them yet; returns the
    // names of those that cannot be copied (", " between them), empty when none.
    CString CarryLogFiles(const CString& strFrom, const CString& strTo);
    // Held while a client log record is written (the root read and the file written as one step) and while
    // the storage root's change copies the client log and switches the root, so that no record falls
    // between the copy and the switch.
    std::mutex m_csClientLog;
    // Start-up steps of InitWorkspace: the video window with its layout, and the record and folders.
    void InitVideoWindow();
    void InitWorkspaceFolders();
    // Makes the four folders below strRoot in order and sets their flags; the first that cannot be made ends
    // the chain, leaving its flag and the later ones 0, and is returned as this system writes it (empty when
    // all four are there).
    CString MakeStorageFolders(const CString& strRoot);

    // ---- remote search (MainSearch.cpp) ---------------------------------------------------------------------
    // Button 361: OpenRemoteSearch without a marked span.
    afx_msg void OnRemoteSearch();
    // Opens the remote search frame modally over the logged-in connection when the account may (else
    // NOTICE_NO_RIGHT, or nothing); bSection 1 with the two times opens it for the backup of that span
    // (firmware 1.1 or higher). Nothing while a frame is open.
    void OpenRemoteSearch(BYTE bSection, DWORD tStart, DWORD tEnd);
    // The open remote search frame, null when none.
    CRemoteSearchDlg* GetRemoteSearchFrame() const;
    // CSearchOwner: the download writer of a backup view, and the free and total megabytes (of 1,024,000
    // bytes) of the filesystem that holds the storage root; FALSE for an optical or read-only one.
    CTransferSink* CreateTransferWriter(CMainDlgMedia* pMain, DWORD nSizeKB, DWORD nShown, DWORD bShownMB,
                                        LPCSTR pszName) override;
    BOOL GetSaveDriveSpace(DWORD* pFreeMB, DWORD* pTotalMB) override;

    // ---- remote setup (MainSetup.cpp, MainChannelPicture.cpp) ---------------------------------------------
    // Button 362: with a logged-in connection and the setup right (else NOTICE_NO_RIGHT), DB_INFO_REQ; the
    // frame opens when the record has arrived.
    afx_msg void OpenRemoteSetup();
    // WM_SETUP_RECORD_READY: with a logged-in connection and no frame open, runs the setup frame modally over
    // m_setupRecord (registered on the link while its window exists). Returns 0.
    afx_msg LRESULT OnSetupRecordReady(WPARAM wParam, LPARAM lParam);
    // After the frame: without IDOK the exchange ends (when a connection is left), the connection's pointer
    // is cleared, and the frame is deleted in every case.
    void EndRemoteSetup(CRemoteSetupDlg* pFrame, INT_PTR nResult);
    // CSetupOwner (the frame's calls, UI thread).
    DWORD GetReceivedRecordLength() override;
    void SendSetupRecord(const BYTE* pRecord, DWORD nLength, DWORD dwCrc) override;
    BOOL HasSetupRight() override;
    // Also the remote search's log-region grid: a still of the channel's current picture, when the video
    // window shows it, with its top 8 rows dropped.
    void GrabChannelPicture(CMotionGridView* pGrid, int nChannel) override;
    INT_PTR RunNoticeBox(CSkinMsgBox& box) override;
    void RequestSetupInit(CRemoteSetupDlg* pFrame) override;
    void SendTestMail(const BYTE* pMailBlock, DWORD nLength) override;

    // ---- download progress (MainTransfer.cpp) ----------------------------------------------------------------
    // The download writer's messages: WM_TRANS_PROGRESS_OPEN (wParam = size in KB) opens the connection's
    // progress bar (replacing one left over), WM_TRANS_PROGRESS_STEP (wParam = KB written) advances it,
    // WM_TRANS_END removes it. Nothing without a connection. Each returns 0.
    afx_msg LRESULT OnTransProgressOpen(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTransProgressStep(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTransEnd(WPARAM wParam, LPARAM lParam);
    // WM_TRANS_WRITE_FAILED: the writer could not write and has stopped with the set closed as far as the disk
    // took it: the download ends on the link at once (the recorder is told, as with Stop) and the disk-full
    // notice says so. Returns 0.
    afx_msg LRESULT OnTransWriteFailed(WPARAM wParam, LPARAM lParam);
    // Destroys and deletes the connection's progress bar, if any, and clears its pointer.
    void RemoveTransProgress();

    // ---- local search and local playback (MainLocalPlay.cpp) ----------------------------------------------
    // Button 363: OpenLocalSearch.
    afx_msg void OnLocalSearch();
    // The local search frame, run modally with or without a connection (with the Download folder; nothing
    // while a setup-record exchange runs or a frame is open). bSubToolbarMode: opened from the playback sub
    // toolbar, with the bookmark list only.
    void OpenLocalSearch(BOOL bSubToolbarMode = FALSE);
    // The stop sequence of the local player: its thread, its decoders and controls, the object, then the
    // play list. The listened channel is forgotten in every case.
    void StopLocalPlayer(BOOL bKeepToolbar) override;
    // CLocalSearchOwner.
    LocalPlayResume* GetLocalPlayResume() override { return &m_localPlayResume; }
    void ForgetLocalPlayResume() override { ClearLocalPlayResume(); }
    CLocalPlayerOwner* GetLocalPlayerOwner() override { return this; }
    void OnLocalPlayStarting() override;
    // CLocalPlayerOwner: the play buttons, the position slider, the sub toolbar, the clock and the strip.
    void SetPlayButtonStates(int nCode) override;
    void EnablePlayButtons(BOOL bEnable) override;
    void ShowPositionSlider(BOOL bShow) override;
    void SetSliderRange(int nMax) override;
    void SetSliderPos(int nPos) override;
    void LayoutSubToolbar() override;
    void DestroySubToolbar() override;
    void CreatePlaybackClock() override;
    void DestroyPlaybackClock() override;
    void SetClockTime(LONG tTime) override;
    void RepaintInfoArea() override;
    void RepaintVideo() override;
    // The local player's clock time (view mode 3) and its normal forward play.
    LONG GetPlayClockTime(int nViewMode) override;
    BOOL IsNormalForwardPlay(int nViewMode) override;
    // The channels with sound of the local play list (SelAudio and the audio marks during local playback).
    BOOL GetLocalPlayAudioMask(DWORD* pdwMask) override;
    // WM_LOCAL_PLAYER_UI: one posted action of the playback thread. Returns 0.
    afx_msg LRESULT OnLocalPlayerUi(WPARAM wParam, LPARAM lParam);
    // Play buttons 340-343, 346 and 347: the code of the button for the playback that runs (a live view
    // freezes with 343); 345 stops the playback.
    afx_msg void OnPlayButton(UINT nId);
    afx_msg void StopPlayback();
    // The position slider (420) during local playback: press and drag hold the slider against the player's
    // moves, release seeks there.
    afx_msg LRESULT OnSliderPress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSliderDrag(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSliderRelease(WPARAM wParam, LPARAM lParam);
    // WM_SUB_TOOLBAR_OPEN (wParam: 1 local playback, 0 remote) and WM_SUB_TOOLBAR_CLOSE. Return 0.
    afx_msg LRESULT OnSubToolbarOpen(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSubToolbarClose(WPARAM wParam, LPARAM lParam);
    // The local player's playback clock (mode 1) while the player runs; the playback thread writes its time.
    std::atomic<CDateTimeWnd*> m_pLocalPlayClock{nullptr};

    // ---- remote playback (MainRemotePlay.cpp) -----------------------------------------------------------
    // CLinkOwner: what a remote playback asks of the main window. The play buttons' calls come from the
    // receive thread too (they only set the buttons' looks); SetPlayClockTime from the pacing thread.
    void EnablePlayButtons(bool bEnable) override { EnablePlayButtons(bEnable ? TRUE : FALSE); }
    void SetPlayButton(int nIndex, int nState) override;
    void SetLastViewMask(WORD wMask) override { m_nLastViewMask = wMask; }
    void ResetAudioChannel() override { m_nAudioChannel = -1; }
    bool IsDownloadDirOk() override { return m_bDownloadDirOk != 0; }
    void OnPlaybackStopped() override;
    void SetPlayClockTime(LONG tTime) override;
    // WM_PLAY_STARTED: the playback clock of the connection's playback, unless it has one. Returns 0.
    afx_msg LRESULT OnPlayStarted(WPARAM wParam, LPARAM lParam);
    // WM_PLAY_CLOCK_RELEASE (wParam: the clock a playback that ended elsewhere left). Returns 0.
    afx_msg LRESULT OnPlayClockRelease(WPARAM wParam, LPARAM lParam);
    // The connection's playback clock stopped and deleted, if it has one (main thread).
    void DestroyRemotePlayClock(CDvrConnection* pConn);
    // A remote playback's clock stopped and deleted, then the playback strip drawn anew (main thread).
    void ReleasePlayClock(CDateTimeWnd* pClock);
    // The time of the picture the remote playback shows: its playback clock's, else the live clock's (which
    // shows the same time during playback); 0 without either. Any thread.
    LONG GetRemotePlayClockTime();
    // The sub toolbar's previous and next event during remote playback: the playback pauses, then the
    // recorder is asked for the event before or after the clock's time (nothing without a playback clock).
    void StepRemoteEvent(bool bForward);
    // Held while the connection's playback clock pointer (CDvrConnection::m_pPlayClock) is set, cleared or
    // used off the main thread; never held while a thread is waited for.
    std::mutex m_csPlayClock;
    // The thread that made the window: the main thread, where the playback's windows are destroyed.
    DWORD m_dwMainThreadId = GetCurrentThreadId();
    // The refused log-in's answer to the receive thread, from ShowProductRefused (receive thread) to the
    // box's end (main thread); under its lock.
    std::function<void()> m_fnProductRefusedClosed;
    std::mutex m_csProductRefused;
    // Takes that answer out (a no-op when there is none).
    std::function<void()> TakeProductRefusedAnswer();

    // ---- snapshots and saved pictures (MainSnapshots.cpp) -------------------------------------------------
    // Button 372: a snapshot job for every channel shown (with the Saved folder and a view), the sweep timer
    // started and the button disabled until every job has ended.
    afx_msg void SaveSnapshots();
    // TIMER_SNAPSHOT_JOBS: deletes the finished jobs; with none left, the timer stops and Save comes back.
    void OnSnapshotSweep();
    // Button 373: the open dialog on the Saved folder, then the viewer of the chosen picture.
    afx_msg void OpenSavedPicture();

    // ---- PTZ (MainPtz.cpp; the panels are media/PtzPanels.*) ------------------------------------------------
    // The connection's panel functions on this window's connection.
    CPtzPanelControl m_ptzPanels{this, this};
    // Buttons 355 and 356 (also the panels' Pan, Zoom and close, and the withdrawn right): with live view,
    // open the direction panel in pan/tilt (zoom/focus) mode, switch it, or close the three panels when it is
    // in that mode; without the PTZ right (table model) the panels close with NOTICE_NO_RIGHT.
    afx_msg void TogglePtzPan() override;
    afx_msg void TogglePtzZoom() override;
    void TogglePtzMode(int nMode);
    void CloseAllPtzPanels();
    void SetPtzToolbarButtons(int nPanState, int nZoomState) override;
    // WM_PTZ_MOVE (wParam 0 press / 1 release, lParam direction): an arrow's move or stop on the link, the
    // preset button's keypad; only with live view and the direction panel open. Returns 0.
    afx_msg LRESULT OnPtzMove(WPARAM wParam, LPARAM lParam);
    // WM_PTZ_PRESET (wParam action, lParam number): the preset request on the link. Returns 0.
    afx_msg LRESULT OnPtzPreset(WPARAM wParam, LPARAM lParam);
    // WM_PTZ_TOGGLE (wParam 0 Pan, 1 Zoom, 2 the open direction panel's own mode, which closes it). Returns 0.
    afx_msg LRESULT OnPtzToggle(WPARAM wParam, LPARAM lParam);
    // CLinkOwner (receive thread): posted on to the main window or the direction panel.
    void WithdrawPtzPanel() override;
    void SetPtzPanelAnswer(bool bAccepted) override;
    void SetPtzPresetButtons(int nState) override;
    // CVideoViewCommands: the dome's on-screen menu is in use.
    BOOL IsPtzDomeMenuOn() override;
    // The direction panel back to its place in the client area (after a move or resize of this window).
    void PlacePtzPanel();
    void PlaceSubToolbar();
    // A floating bar's new place (WM_WINDOWPOSCHANGING), kept over the video window and snapped to its edges.
    void KeepOverVideo(WINDOWPOS* pPos);
    // ---- firmware upgrade (MainFirmware.cpp) ----------------------------------------------------------------
    // Button 374: with the Upgrade folder, a logged-in connection and rights row 1 (else NOTICE_NO_RIGHT), and
    // no firmware dialog or setup-record exchange going on: the firmware dialog is made and scans the folder,
    // then the firmware notice (code 0 with an image found, 1 without) is posted with it as the sender.
    afx_msg void OpenFwUpgrade();
    // The firmware notice's actions: run the dialog modally (on the connection it was made for), or delete it
    // and clear the pointers to it.
    void CarryOutFirmwareNoticeAction(int nAction);
    // The firmware dialog from FirmUp until its notice has been handled (the connection may go meanwhile).
    CFwUpgradeDlg* m_pFwUpgradeDlg = nullptr;

    // ---- talk (MainSoundButtons.cpp) ------------------------------------------------------------------------
    // Button 376: talk on or off (a logged-in account of level 0; a new request 2 s after the last at least).
    // Button 368 is NextAudioChannel (CMainDlgMedia); 379 is ToggleRecorderAudio (MainControlButtons.cpp).
    afx_msg void ToggleMike();
    // WM_LISTEN_STARTED: the recorder agreed; the microphone sender for the connection's socket, talk on,
    // Mike pressed. WM_LISTEN_FAILED: the sender goes, talk off; Mike back to normal. Both return 0.
    afx_msg LRESULT OnListenStarted(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnListenFailed(WPARAM wParam, LPARAM lParam);
    // What the Mike button decides by.
    SoundPressState GetSoundPressState();
    // The Mike button's last talk request.
    bool m_bListenAsked = false;
    DWORD m_dwLastListenAsk = 0;
};
