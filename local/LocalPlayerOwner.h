// What the local player asks of the main window: its play, split and slow-motion buttons, the position
// slider, the playback sub toolbar, the clocks and the information strip. The main window implements it
// (app/); the defaults do nothing, so the player runs without one.
//
// Every method is called on the UI thread: by the player's Start and stop sequence directly, and for the
// playback thread by HandleLocalPlayerUi, which the main window calls from its WM_LOCAL_PLAYER_UI handler.
#pragma once

#include "AppMessages.h"
#include "afxwin.h"

#include <atomic>

class CVideoViewDlg;

class CLocalPlayerOwner
{
public:
    virtual ~CLocalPlayerOwner() = default;

    // Play buttons: the active one of backward (341), forward (342), pause (343), play (347) and the sub
    // toolbar's slow backward (1011) and slow forward (1012) for a play code (2, 3, 4, 8, 10, 11), the others
    // inactive.
    virtual void SetPlayButtonStates(int /*nCode*/) {}
    // Play buttons 340 to 347 except the record button (344): enabled or disabled.
    virtual void EnablePlayButtons(BOOL /*bEnable*/) {}
    // The nine split buttons: the one of a division mode active, the others inactive (-1: all inactive).
    virtual void SetSplitButtons(int /*nActiveMode*/) {}
    // The main window's split command for a division mode.
    virtual void SetDivisionMode(UINT /*nMode*/) {}
    // The position slider (control 420).
    virtual void ShowPositionSlider(BOOL /*bShow*/) {}
    virtual void SetSliderRange(int /*nMax*/) {}
    virtual void SetSliderPos(int /*nPos*/) {}
    // The playback sub toolbar: re-placed after a jump; destroyed when the player stops.
    virtual void LayoutSubToolbar() {}
    virtual void DestroySubToolbar() {}
    // The playback clock (clock mode 1): made at start (before the playback thread runs), destroyed at stop
    // (after it has ended).
    virtual void CreatePlaybackClock() {}
    virtual void DestroyPlaybackClock() {}
    // The time of the frame just shown (seconds since 1970): the playback clock and the main window's clock
    // show it. Called on the playback thread.
    virtual void SetClockTime(LONG /*tTime*/) {}
    // The main window's bottom information strip, repainted with erasing.
    virtual void RepaintInfoArea() {}
    // The video window repainted (after a pause or single picture).
    virtual void RepaintVideo() {}

    // The player whose posts are handled: posts of an earlier player are dropped. Set by CLocalPlayer::Start.
    std::atomic<unsigned> m_nPlayerSerial{0};
    // Posts handled for the current player (the playback thread waits for its layout to be in place).
    std::atomic<unsigned> m_nUiHandled{0};
};

// The UI actions the playback thread posts (WM_LOCAL_PLAYER_UI: WPARAM = player serial << 8 | action,
// LPARAM = value).
enum LocalPlayerUiAction : UINT
{
    LPUI_BUTTONS = 1,        // value: play code
    LPUI_LAYOUT_FIRST = 2,   // value: division mode | entry mask << 8
    LPUI_LAYOUT_RESET = 3,   // value: division mode | entry mask << 8 | 1 << 24 when the page counts change
    LPUI_SLIDER_RANGE = 4,   // value: the slider's maximum
    LPUI_SLIDER_POS = 5,     // value: the slider's position
    LPUI_SUB_TOOLBAR = 6,    // re-place the sub toolbar
    LPUI_REPAINT = 7,        // repaint the video window
    LPUI_END = 8,            // the playback thread ended by itself: video window and split buttons back
};

// UI thread: carries out one posted action of the playback thread on the owner and the video window
// (either may be null). Posts of a player other than the owner's current one are dropped.
void HandleLocalPlayerUi(CLocalPlayerOwner* pOwner, CVideoViewDlg* pVideo, WPARAM wParam, LPARAM lParam);

// Page counts of the 15 division modes for a layout of 4, 7, 8 or 16 channels.
void LocalLayoutPageCounts(UINT nLayoutMode, UINT nPageCount[15]);
// The division mode for an entry's video mask: its highest channel below 4 gives mode 1, below 7 mode 3,
// below 8 mode 6, else mode 14.
UINT LocalLayoutMode(DWORD dwVideoMask);
