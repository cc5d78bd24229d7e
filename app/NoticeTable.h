// The notices of the main window: which box each (category, code) of WM_SHOW_NOTICE shows, and what is done
// around it. The table and the sequence that runs a notice are kept free of windows, so they can be checked
// on their own; CMainDlg::ShowNotice (Notice.cpp) is the host that puts them on the screen.
#pragma once

#include "AppMessages.h"

#include "afxstr.h"
#include "wintypes.h"

// Buttons of the notice box (CSkinMsgBox.m_nMode).
enum NoticeButtons
{
    NOTICE_OK_CANCEL = 0,
    NOTICE_OK = 1,
    NOTICE_CANCEL = 2,
};

// What the main window carries out for a notice, after its box has closed. The runner decides whether an
// action is due (the box's result, the link re-checked after the box); the host only performs it.
enum NoticeAction
{
    NOTICE_ACTION_NONE = 0,
    NOTICE_ACTION_DISCONNECT,         // Disconnect: the link is torn down before the notice
    NOTICE_ACTION_OPEN_REMOTE_SEARCH, // OpenRemoteSearch (no section, times 0, 0)
    NOTICE_ACTION_FORGET_PLAYBACK,    // forget the remembered remote playback and the cached log records
    NOTICE_ACTION_RESEND_SETUP,       // SendDBUpdateReq: the edited setup record again
    NOTICE_ACTION_REBOOT,             // SendRebootReq
    NOTICE_ACTION_RUN_FW_DIALOG,      // run the connection's firmware dialog modally
    NOTICE_ACTION_DELETE_FW_DIALOG,   // delete the firmware dialog object and clear the connection's pointer
    NOTICE_ACTION_INIT_SETUP,         // SendDBInitReq
    NOTICE_ACTION_REPEAT_RELAY,       // ToggleRelay (CMainDlg.m_nLastRelay)
};

// What a box after OK asks for, as the row of the table gives it (NoticeRunner turns it into actions).
enum NoticeOkRule
{
    NOTICE_OK_NOTHING = 0,
    NOTICE_OK_OPEN_SEARCH,     // OK: open the remote search; any other result: forget the playback
    NOTICE_OK_RESEND_SETUP,    // OK while logged in
    NOTICE_OK_REBOOT_OR_RIGHT, // OK while logged in: reboot with the system-control right, else (15, 0)
    NOTICE_OK_FW_DIALOG,       // OK: box ends first, then the firmware dialog; it is deleted after any result
    NOTICE_OK_INIT_SETUP,      // OK while logged in
    NOTICE_OK_REPEAT_RELAY,    // OK while logged in
    NOTICE_OK_REBOOT,          // OK while logged in (the system-off confirmation)
};

// The state the table reads, taken from the main window and its connection when the notice is handled.
struct NoticeState
{
    bool bConnection = false;      // CMainDlg.m_pConnection is set
    bool bLoggedIn = false;        // ... and its m_bHello is 1
    bool bSystemRight = false;     // logged in with the system-control right (rights row 7)
    bool bPlayResumeValid = false; // the connection's remembered playback is valid
    bool bDbBusy = false;          // CDvrConnection.m_bDbBusy
    int nTransNeedMB = 0;          // the sender's disk-space figures (signed megabytes)
    int nTransFreeMB = 0;
    bool bSearchOpen = false;  // logged in and the remote search frame is open
    int nSpaceLeftMB = 0;      // that frame's free megabytes less the megabytes needed
    DWORD dwFileVersionMS = 0; // the program's version: major and minor
    DWORD dwFileVersionLS = 0; // build and revision
};

// The resource texts: string id -> text (a missing id is the empty text).
using NoticeTextLoader = CString (*)(void* pContext, UINT nStringId);

// One notice as the table describes it.
struct NoticeSpec
{
    bool bShow = false;          // false: the notice shows nothing
    bool bSystemOff = false;     // category 20: the system-off sequence instead of a box
    int nLines = 0;              // 1 to 3
    int nMode = NOTICE_OK;       // NoticeButtons
    UINT nLineId[3] = {0, 0, 0}; // the string id behind each line (0: a formatted line or none)
    CString strLine[3];          // the texts of the lines
    NoticeOkRule okRule = NOTICE_OK_NOTHING;
    bool bClearTransferSizes = false; // set both megabyte figures to 0 before the box is shown
};

// The boxes of a change of the storage root. They name folders and files, so they are shown at once by the
// local setup's OK (once the new root is in force) instead of being posted as a (category, code).
enum StorageNotice
{
    STORAGE_FOLDER_NOT_MADE = 0, // strFolder: the first folder below the new root that cannot be made
    STORAGE_FILES_NOT_COPIED,    // strFiles: the files' names; strFolder: the old Log folder where they stay
    STORAGE_LEFT_BEHIND,         // strFolder: the old root, which keeps the pictures, recordings and bookmarks
};

// The resource text that opens the box of a folder that cannot be made (the start-up's message box as well).
constexpr UINT STORAGE_TEXT_FOLDER_NOT_MADE = 6330;

// The box of a StorageNotice: OK only, its fixed lines from the resource texts, the folder and the names as
// this system writes them.
NoticeSpec BuildStorageNotice(StorageNotice nKind, const CString& strFolder, const CString& strFiles,
                              NoticeTextLoader pfnLoad, void* pContext);

// True for the categories that tear the link down before anything else, even when the notice is dropped.
bool NoticeDisconnectsFirst(int nCategory);

// The box of (nCategory, nCode) for the given state; bShow is false for a category or code that the table
// does not list.
NoticeSpec BuildNotice(int nCategory, int nCode, const NoticeState& state, NoticeTextLoader pfnLoad,
                       void* pContext);

// The main window's side of a notice.
class INoticeHost
{
public:
    virtual ~INoticeHost() = default;

    // True while a notice box exists (CMainDlg.m_pNoticeDlg).
    virtual bool IsNoticeOpen() = 0;
    virtual NoticeState GetNoticeState() = 0;
    virtual CString LoadNoticeText(UINT nStringId) = 0;
    virtual void Disconnect() = 0;
    // Creates the box (parent: the sender when it is still a window, else the main window) and marks it.
    virtual void BeginNotice() = 0;
    // Fills the box with the lines and buttons of the NoticeSpec and runs it modally; returns its result
    // (IDOK, IDCANCEL, ...).
    virtual int RunNoticeBox(const NoticeSpec& spec) = 0;
    // Deletes the box if it still exists and clears the mark (called more than once is harmless).
    virtual void EndNotice() = 0;
    virtual void ClearTransferSizes() = 0;
    virtual void CarryOut(NoticeAction nAction) = 0;
    virtual void PostNotice(int nCategory, int nCode) = 0;
    // The system-off password prompt: created, marked and run modally; returns its result and the text typed.
    virtual int RunPasswordPrompt(CString& strPassword) = 0;
    // Deletes the prompt, clears its mark and enables the main window again.
    virtual void EndPasswordPrompt() = 0;
    // True when strPassword is the password of the current log-in, byte for byte.
    virtual bool IsLoginPassword(const CString& strPassword) = 0;
    // A box that asks for nothing, kept while another box is open; the oldest one kept, taken for its turn
    // (false when none waits).
    virtual void KeepBox(const NoticeSpec& spec) = 0;
    virtual bool TakeKeptBox(NoticeSpec* pSpec) = 0;
};

// The parent of a notice box: pSender while it is still the object of a live window, else pMain. pSender is
// only compared, never used, until it is found among the live windows: it may have been deleted since the
// notice was posted.
class CWnd;
CWnd* ChooseNoticeParent(CWnd* pMain, CWnd* pSender);

// Runs one notice: the disconnect-first rule, the one-at-a-time rule, the box and the actions after it.
void RunNotice(INoticeHost& host, int nCategory, int nCode);

// Shows a box that asks for nothing (a StorageNotice) under the one-at-a-time rule. It answers the user's own
// action, so it is never dropped: while another box is open it waits, and shows once that box has closed.
void RunNoticeBoxOnly(INoticeHost& host, const NoticeSpec& spec);
