// Decisions of the main window's control buttons and of the recorder's alarm, kept apart from windows so
// that they can be checked on their own (MainControlButtons.cpp acts on them).
#pragma once

#include "wintypes.h"

class CDvrConnection;

// What an alarm of the recorder does to the main window.
enum AlarmRaise
{
    ALARM_RAISE_NONE = 0,
    ALARM_RAISE_RESTORE, // a minimized window is restored, nothing else
    ALARM_RAISE_TOP,     // the window comes to the top for a moment
};

struct AlarmRaiseState
{
    bool bMaxAlarm = false;     // the local setting MaxAlarm
    bool bIconic = false;       // the main window is minimized
    bool bDialogOpen = false;   // the notice box, the local search or setup frame, the password prompt or the
                                // picture file chooser is open
    bool bLinkFrameOpen = false; // the firmware dialog or the remote search or setup frame is open
    bool bFullScreen = false;    // the video window is in full screen
    bool bAppActive = false;     // the program is the active application
};

AlarmRaise DecideAlarmRaise(const AlarmRaiseState& state);

// The state a relay is asked to go to from the state the recorder last reported for it (0 absent, 1 off,
// 2 on): 0 (nothing is asked) for an absent relay, 2 for one that is off, 1 otherwise.
BYTE RelayTargetState(BYTE byReported);
// The relay button's look for a reported state: SKIN_DISABLED (absent), SKIN_SELECTED (on) or SKIN_NORMAL.
int RelayButtonLook(BYTE byReported);

// The right of a command that the account level or the rights table decides: with the old firmware
// generation the account level 0 only, else the table's row for the logged-in user.
bool HasLevelOrTableRight(const CDvrConnection& conn, int nRow);
