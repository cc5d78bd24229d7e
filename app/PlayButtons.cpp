/*
 * Turns a button id into a play code, choosing by view mode first and by player state second.
 * Remote playback reports pause as a flag beside its mode, local playback as a mode of its own, so
 * each side has its own switch.
 */
#include "PlayButtons.h"

namespace
{
int RemoteCode(UINT nId, const PlayButtonState& s)
{
    const bool bPaused = s.bRemotePaused;
    const bool bMoving = s.nRemoteMode == 2 || s.nRemoteMode == 3;
    switch (nId)
    {
    case 340:
        return bPaused ? 1 : 0;
    case 341:
        return 2;
    case 342:
        return bMoving || bPaused ? 3 : 0;
    case 343:
        // Pause can be set while the mode is still 2 or 3: mode 2 paused gives 0 here but 3 for
        // button 342.
        return !bPaused && bMoving ? 4 : 0;
    case 346:
        return bPaused ? 7 : 0;
    case 347:
        return 8;
    default:
        return 0;
    }
}

int LocalCode(UINT nId, const PlayButtonState& s)
{
    const bool bPaused = s.nLocalMode == 4;
    const int m = s.nLocalMode;
    switch (nId)
    {
    case 340:
        return bPaused ? 1 : 0;
    case 341:
        return 2;
    case 342:
        return 3;
    case 343:
        return m == 2 || m == 3 || m == 10 || m == 11 ? 4 : 0;
    case 346:
        return bPaused ? 7 : 0;
    case 347:
        return 8;
    default:
        return 0;
    }
}
} // namespace

int PlayButtonCode(UINT nButtonId, const PlayButtonState& state)
{
    if (state.nViewMode == 2 && state.bRemotePlayOn)
        return RemoteCode(nButtonId, state);
    if (state.nViewMode == 3 && state.bLocalPlayer)
        return LocalCode(nButtonId, state);
    return 0;
}
