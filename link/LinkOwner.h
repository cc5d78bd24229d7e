// What the connection asks of the main window besides its messages and its log-in timer: the looks of the
// main buttons, the client event log, the video window's full screen and the question whether a local
// playback runs. The main dialog implements it; the defaults do nothing, so a connection can run without
// one (tests, tools).
//
// The connection calls these from its worker threads (receive, connect, keep-alive) as well as from the main
// thread; an implementation must only store state or post, never wait for the main thread.
#pragma once

#include "wintypes.h"

class CLinkOwner
{
public:
    virtual ~CLinkOwner() = default;

    // The Audio button (`CMainDlg.m_btnAudio`): state 1 while the recorder marks its packets with audio.
    virtual void SetAudioButton(int /*nState*/) {}
    // The Connect button (`CMainDlg.m_btnConnect`): 1 while a connection object exists.
    virtual void SetConnectButton(int /*nState*/) {}
    // The Live button (`CMainDlg.m_btnLive`): enabled and set to state 0 at log-in.
    virtual void EnableLiveButton() {}
    // The Live button's state: 1 while live view runs, 0 after it stopped.
    virtual void SetLiveButton(int /*nState*/) {}
    // The nine split buttons (`CMainDlg.m_pSplitBtn`) to state 0, then entry nSelected (0 to 8) to state 1;
    // -1 selects none.
    virtual void SetSplitButtons(int /*nSelected*/) {}
    // The 16 channel buttons (`CMainDlg.m_pChannelBtn`) to state 0.
    virtual void ResetChannelButtons() {}
    // The pause button (`CMainDlg.m_pPlayBtn` entry 3): enabled while live view runs.
    virtual void EnablePauseButton(bool /*bEnable*/) {}
    // Relay buttons 2 to 4 (`CMainDlg.m_pRelayButton` entries 1 to 3).
    virtual void EnableRelayButtons(bool /*bEnable*/) {}
    // The Mike button (`CMainDlg.m_btnMike`): shown when the recorder takes talk; its state.
    virtual void ShowMikeButton(bool /*bShow*/) {}
    virtual void SetMikeButton(int /*nState*/) {}
    // True while a local playback runs (`CMainDlg.m_pLocalPlayer` is set): the log-in then starts no live
    // view.
    virtual bool IsLocalPlayerRunning() { return false; }
    // The recorder answered as another product: the "Not ZR7400!" box (shown without holding up the caller).
    virtual void ShowProductRefused() {}
    // The system-off password prompt (`CMainDlg.m_pPasswordDlg`), closed at teardown when open.
    virtual void ClosePasswordPrompt() {}
    // The video window leaves full screen (teardown).
    virtual void LeaveFullScreen() {}
    // Live view has started: the main window applies its newest saved screen layout (from its own loop).
    virtual void ApplySavedScreenLayout() {}
    // Client event log record: class 2 with code 1 (logged in), 2 (disconnected) or 4 (connect failed or
    // refused); the address and the user ID.
    virtual void WriteClientLog(int /*nClass*/, int /*nCode*/, const char* /*pszAddress*/,
                                const char* /*pszUser*/)
    {
    }
};
