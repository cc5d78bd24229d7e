// Which play code a play button sends (buttons 340 to 347 but 344 and 345), apart from the windows: the
// view mode decides between remote playback (the connection's playback control) and local playback (the
// local player); both give a code the same button, and each acts on it in its own way.
#pragma once

#include "wintypes.h"

struct PlayButtonState
{
    int nViewMode = 0;          // the video window's: 1 live, 2 remote playback, 3 local playback
    bool bRemotePlayOn = false; // a connection whose playback is on
    bool bRemotePaused = false;
    int nRemoteMode = 0;        // the connection's play mode
    bool bLocalPlayer = false;  // a local player exists
    int nLocalMode = 0;         // its play mode (4 paused)
};

// The code the button sends, 0 for none.
int PlayButtonCode(UINT nButtonId, const PlayButtonState& state);
