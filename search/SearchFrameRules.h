// The remote search frame's decisions apart from its windows: what the logged-in account may do (the two
// rights models), whether the main window's remote search command opens a frame, which menu a new frame
// opens with and which menu buttons it withdraws, what a rights change does to an open frame, and the
// remembered playback (PlayResume) that the frame and its menus clear.
#pragma once

#include "protocol.h"
#include "wintypes.h"

class CDvrConnection;
struct PlayResume;

// The account's standing on the connection, read once (UI thread).
struct SearchAccess
{
    bool bConnection = false;
    bool bLoggedIn = false;   // CDvrConnection.m_bHello
    int nMajor = 0;           // firmware version of the log-in answer
    int nMinor = 0;
    BYTE byAccount = 0;       // the account level of the log-in answer (level model)
    bool bSearchRight = false; // rights row 2 at the account's column
    bool bBackupRight = false; // rights row 3
    bool bTransOn = false;    // a download runs
    bool bDbBusy = false;     // a setup-record exchange runs
    int nChannels = 0;        // the recorder's channel count, 0 to 16

    // Firmware 1.1 or higher: the recorder enforces the rights table in the frame.
    bool RightsEnforced() const { return nMajor > 1 || (nMajor == 1 && nMinor >= 1); }
};
// Reads the connection (null: no connection); the rights under the connection's records lock.
SearchAccess ReadSearchAccess(CDvrConnection* pConn);

// What the main window's remote search command does.
enum RemoteSearchOpening
{
    SEARCH_OPEN_NOTHING,  // no frame, no notice
    SEARCH_OPEN_NO_RIGHT, // NOTICE_NO_RIGHT, no frame
    SEARCH_OPEN_FRAME,    // a frame opens
};
// bFrameOpen: a frame exists already. *pbSection (may be null) tells whether the marked span counts (only
// with the rights table of firmware 1.1 or higher).
RemoteSearchOpening DecideRemoteSearchOpening(const SearchAccess& a, bool bFrameOpen, bool* pbSection);

// The frame's menus, in the order of its menu buttons (430 to 433).
enum SearchMenuKind
{
    SEARCH_MENU_NONE = -1,
    SEARCH_MENU_SEARCH = 0,
    SEARCH_MENU_BACKUP = 1,
    SEARCH_MENU_LOG = 2,
    SEARCH_MENU_INFO = 3,
};

// How a new frame starts.
struct FirstMenuPlan
{
    int nMenu = SEARCH_MENU_NONE;
    bool bDisabled[4] = {false, false, false, false}; // per menu button
    bool bClose = false;                               // the frame closes at once
};
// bOpenBackup: the frame was opened for the backup of a marked span.
FirstMenuPlan PlanFirstMenu(const SearchAccess& a, bool bOpenBackup, const PlayResume& resume);
// The menu the remembered playback reopens: Log after a playback from a log view, else Search.
int ResumeMenu(const PlayResume& resume);

// WM_RIGHTS_CHANGED (wParam 0 both rights, 1 backup only, other: search only) on an open frame.
struct RightsChangePlan
{
    bool bAct = false;                  // false: nothing changes (no connection or firmware below 1.1)
    bool bEnabled[4] = {true, true, true, true};
    int nOpenMenu = SEARCH_MENU_NONE;   // a menu to open, as by its button
    bool bClose = false;                // the frame closes
};
RightsChangePlan PlanRightsChange(const SearchAccess& a, WPARAM wParam, int nOpenMenu, const PlayResume& resume);

// The recorder's channels as a mask (bit n = channel n + 1); a count outside 0-16 is cut to 16.
DWORD AllChannelsMask(int nChannels);
// The channel mask a new frame or a new Search menu starts with: the remembered playback's when valid.
DWORD StartChannelMask(const PlayResume& resume, int nChannels);

// Forgets how the last playback was started (the fields from m_bValid to m_dwChannelMask), so the next
// frame reopens no view; the lists stay.
void ClearPlayResumeHead(PlayResume& resume);
// The same, and the two resume lists freed.
void ClearPlayResumeAndLists(PlayResume& resume);
