// What the connection asks of the main window besides its messages and its log-in timer: the looks of the
// main buttons, the client event log, the video window's full screen and the question whether a local
// playback runs. The main dialog implements it; the defaults do nothing, so a connection can run without
// one (tests, tools).
//
// The connection calls these from its worker threads (receive, connect, keep-alive) as well as from the main
// thread; an implementation must only store state or post, never wait for the main thread.
#pragma once

#include "wintypes.h"

#include <functional>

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
    // The recorder answered as another product: the "Not ZR7400!" box, shown by the main window's own loop.
    // fnClosed runs once the operator has closed it (on the main thread; at once when no box can be shown);
    // the receive thread waits for that, or for the teardown, before it reports the link lost. The default
    // shows nothing and answers at once.
    virtual void ShowProductRefused(std::function<void()> fnClosed) { fnClosed(); }
    // The system-off password prompt (`CMainDlg.m_pPasswordDlg`), closed at teardown when open.
    virtual void ClosePasswordPrompt() {}
    // The video window leaves full screen (teardown).
    virtual void LeaveFullScreen() {}
    // Live view has started: the main window applies its newest saved screen layout (from its own loop).
    virtual void ApplySavedScreenLayout() {}
    // The play buttons (`CMainDlg.m_pPlayBtn`): entries 0 to 7 except 4 (REC) enabled while a remote
    // playback runs; the state of one entry (1 backward, 2 forward, 3 pause, 7 play).
    virtual void EnablePlayButtons(bool /*bEnable*/) {}
    virtual void SetPlayButton(int /*nIndex*/, int /*nState*/) {}
    // The information strip (`CMainDlg.m_rcInfoArea`) is drawn again (playback started or ended).
    virtual void RepaintInfoArea() {}
    // The main window's last page mask (`CMainDlg.m_nLastViewMask`) after the shown channels changed in
    // playback; -1 for the listened channel (`CMainDlg.m_nAudioChannel`) at a playback start.
    virtual void SetLastViewMask(WORD /*wMask*/) {}
    virtual void ResetAudioChannel() {}
    // True when the Download folder exists (`CMainDlg.m_bDownloadDirOk`): a playback then opens the sub
    // toolbar.
    virtual bool IsDownloadDirOk() { return false; }
    // A remote playback ended: the main window destroys its playback sub toolbar and the playback clock
    // (`CDvrConnection.m_pPlayClock`) on its own thread (posting to itself when called from another).
    virtual void OnPlaybackStopped() {}
    // The pacing thread's time of the frame it released (seconds since 1970): the playback clock
    // (`CDvrConnection.m_pPlayClock`) and, while it exists, the live clock show it.
    virtual void SetPlayClockTime(LONG /*tTime*/) {}
    // Client event log record: class 2 with code 1 (logged in), 2 (disconnected) or 4 (connect failed or
    // refused); the address and the user ID.
    virtual void WriteClientLog(int /*nClass*/, int /*nCode*/, const char* /*pszAddress*/,
                                const char* /*pszUser*/)
    {
    }

    // ---- recorder records, rights and control replies (receive thread, unless said) --------------------
    // A setup record whose CRC-32 matched: nLength bytes (1 to SETUP_RECORD_SIZE) of it into
    // `CMainDlg.m_setupRecord`, the rest of that zeroed. WM_SETUP_RECORD_READY follows it. No setup frame is
    // open meanwhile (the exchange keeps the link busy), so nothing else reads the copy while it is written.
    virtual void StoreSetupRecord(const BYTE* /*pRecord*/, DWORD /*nLength*/) {}
    // The REC button (`CMainDlg.m_pPlayBtn` entry 4): 1 while the recorder records, 0 otherwise.
    virtual void SetRecordButton(int /*nState*/) {}
    // The four relay buttons from the recorder's relay states (0 absent, 1 off, 2 on).
    virtual void SetRelayButtons(const BYTE* /*pbyState*/) {}
    // True when the computer has a sound output (any thread): the recorder's sound is only asked for then.
    virtual BOOL HasWaveOut() { return FALSE; }
    // The PTZ right was withdrawn while the PTZ direction panel is open (m_pPtzDlg): the main window closes
    // it through its own Pan or Zoom toggle, on its own thread.
    virtual void WithdrawPtzPanel() {}
    // The recorder's answer to the PTZ channel request, for the open direction panel: its four arrow and two
    // preset buttons enabled when accepted, disabled when refused.
    virtual void SetPtzPanelAnswer(bool /*bAccepted*/) {}
    // The direction panel's two preset buttons to a state (4 while a preset action is pending).
    virtual void SetPtzPresetButtons(int /*nState*/) {}
};
