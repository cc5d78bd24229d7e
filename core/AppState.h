// The part of the application state that every subsystem reads: the local settings as the program uses
// them, the resource module, the PC's standard-time UTC offset, the storage folders and the channel picked
// for listening. The main window derives from it (through the media layer's CMainDlgMedia), so a window of
// any subsystem finds these members under the names it uses (m_pMain->m_nDateFormat, m_pMain->m_hResDll,
// ...), and a test can build one without a main window.
#pragma once

#include "TimeText.h"

#include "afxstr.h"
#include "afxwin.h"

#include <atomic>
#include <mutex>

constexpr int MAX_VIDEO_CHANNELS = 16;
constexpr int OPACITY_COUNT = 9;
constexpr int AUDIO_BUF_COUNT = 3;

// Indexes of m_byOpacity: the opacity byte each kind of window passes to SetLayeredOpacity.
enum OpacityIndex
{
    OPACITY_MAIN_DIALOGS = 0,  // connect dialog, layout-name input, password box, snapshot and backup windows
    OPACITY_REMOTE_SEARCH = 1, // remote search frame
    OPACITY_REMOTE_SETUP = 2,  // remote setup frame
    OPACITY_LOCAL_SEARCH = 3,  // local search frame
    OPACITY_LOCAL_SETUP = 4,   // local setup frame
    OPACITY_PANELS = 5,        // PTZ panels and the playback sub toolbar
    OPACITY_FIRMWARE = 6,      // firmware upgrade dialog
    OPACITY_UNUSED = 7,        // stored and edited; no window uses it
    OPACITY_NOTICE = 8,        // notice and message boxes
};

// Range of the settings as the local setup offers them; a stored value outside it counts as missing.
constexpr BYTE OPACITY_MIN = 100;
constexpr BYTE OPACITY_DEFAULT = 255;
constexpr BYTE AUDIO_BUF_MIN = 2;
constexpr BYTE AUDIO_BUF_MAX = 64;
constexpr BYTE AUDIO_BUF_DEFAULT = 2;

class CAppState
{
public:
    CAppState();
    virtual ~CAppState() = default;
    CAppState(const CAppState&) = delete;
    CAppState& operator=(const CAppState&) = delete;

    // ---- settings (the local settings store fills them) -------------------------------------------------
    DWORD m_nDrawMode = 0;   // 0 YUV, 1 RGB
    std::atomic<DWORD> m_nDateFormat{0}; // 0 "YYYY-MM-DD", 1 "MM-DD-YYYY", 2 "DD-MM-YYYY" (clocks read it)
    DWORD m_nSaveFormat = 0; // 0 JPEG, 1 BMP, 2 TIFF
    DWORD m_bMaxAlarm = 0;
    // The storage root; the four folders lie below it. Only the main thread replaces it (SetStorageRoot: the
    // settings read at start-up, the local setup's OK) and reads the member directly; the link's and the local
    // player's threads read it with GetStorageRoot. Both take m_csLocation.
    CString m_strLocation;
    CString GetStorageRoot() const;
    void SetStorageRoot(const CString& strRoot);
    BYTE m_byDeinterlace[MAX_VIDEO_CHANNELS] = {};
    std::atomic<DWORD> m_nHourSystem{1}; // 0 12-hour, any other value 24-hour (clocks read it)
    std::atomic<DWORD> m_bWatermark{0}; // check the watermark in local playback (the player reads it)
    BYTE m_byOpacity[OPACITY_COUNT];
    BYTE m_byAudioBuf[AUDIO_BUF_COUNT];

    // ---- the program ------------------------------------------------------------------------------------
    HMODULE m_hResDll = nullptr; // the resource module
    CString m_strProductName;
    CString m_strProductName2;
    DWORD m_dwFileVersionMS = 0; // major and minor (16 bits each, major in the high half)
    DWORD m_dwFileVersionLS = 0; // build and revision
    BYTE m_bRemovableMedia = 0;  // started from removable media: local search and playback only
    // The four folders below the storage root exist. Set at start-up and again when the local setup moves the
    // root, while the link's and the local player's threads read them.
    std::atomic<BYTE> m_bUpgradeDirOk{0};
    std::atomic<BYTE> m_bLogDirOk{0};
    std::atomic<BYTE> m_bSavedDirOk{0};
    std::atomic<BYTE> m_bDownloadDirOk{0};
    BYTE m_bHasWaveOut = 0; // the computer has a sound output

    // ---- time ---------------------------------------------------------------------------------------------
    int m_nUtcOffsetHour = 0; // the standard-time UTC offset of the PC's clock
    int m_nUtcOffsetMin = 0;
    int m_nUtcOffsetSec = 0;
    // The recorder time of a wall-clock reading on this PC (daylight saving added where it applies).
    DWORD GetUsertimeToTime_t(const UserTime* pTime);

    // ---- sound ------------------------------------------------------------------------------------------
    // The channel picked for listening (-1 none) and the channels with sound; written by the receive thread
    // and the local audio reader as well as the main thread.
    std::atomic<int> m_nAudioChannel{-1};
    std::atomic<DWORD> m_nAudioChannelMask{0};

    // ---- texts ------------------------------------------------------------------------------------------
    // The text of a string of the resource module (empty when missing); the spaced form puts one blank
    // before it.
    void LoadResString(CString& strText, UINT nStringId);
    void LoadResStringSpaced(CString& strText, UINT nStringId);

    // ---- what the main window does for the others ---------------------------------------------------------
    // The main window as a window (parent of dialogs and boxes); null without one.
    virtual CWnd* GetMainWindow() { return nullptr; }
    // Posts to the main window from any thread; FALSE when there is no window to take it.
    virtual BOOL PostMainMessage(UINT /*nMessage*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return FALSE; }
    // One record of the client event log: the texts are zero-filled buffers of the fields' full widths (32
    // bytes for the user, 128 for the text) or NULL.
    virtual void WriteClientLog(DWORD /*nLength*/, DWORD /*nClass*/, DWORD /*nCode*/, DWORD /*nSpare*/,
                                const char* /*pszUser*/, const char* /*pszText*/)
    {
    }

private:
    mutable std::mutex m_csLocation;
};
