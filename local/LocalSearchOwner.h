// What the local search frame asks of the main window (app/ implements it and hands it to the frame); the
// defaults do nothing, so the frame runs without one (no remembered play, no player controls).
//
// Every method is called on the UI thread, from inside the frame's modal loop.
#pragma once

#include "LocalPlayResume.h"
#include "wintypes.h"

class CLocalPlayerOwner;

class CLocalSearchOwner
{
public:
    virtual ~CLocalSearchOwner() = default;

    // The block that remembers the view of the last local play (CMainDlg.m_localPlayResume); null: none is
    // kept, the frame opens on its default view.
    virtual LocalPlayResume* GetLocalPlayResume() { return nullptr; }
    // Forgets it (the node list freed, the block zeroed).
    virtual void ForgetLocalPlayResume() {}
    // What a local player started by the frame asks of the main window: its play and split buttons, the
    // position slider, the sub toolbar, the clock and the information strip. Null: none.
    virtual CLocalPlayerOwner* GetLocalPlayerOwner() { return nullptr; }
    // The main window's stop sequence of a running local player (StopLocalPlayer); afterwards no player
    // exists.
    virtual void StopLocalPlayer(BOOL /*bKeepToolbar*/) {}
    // Local playback is about to start: what the main window resets for it (the remembered view mask).
    virtual void OnLocalPlayStarting() {}
};
