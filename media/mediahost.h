// What the video subsystem reads of the main window. CMainDlg derives from CMainDlgMedia, so the decoders
// find these members under the names they use (m_pMain->m_csCodec, m_pMain->m_hAvcodec, ...); tests and the
// local player's tests derive from it directly.
#pragma once

#include "AppMessages.h"
#include "AppState.h"
#include "LinkMediaSink.h"
#include "afxwin.h"

#include <atomic>
#include <vector>

class CVideoViewDlg;
class CDvrConnection;
class CLocalPlayer;
struct PlayListEntry;
class CDateTimeWnd;
class CSnapshotSaver;

// A decoder that gave up posts WM_RESTART_VIDEO_THREAD (AppMessages.h) to the main window (wParam = channel).

// Watches the pictures the channel decoders show (benchmarks and tests; the program sets none). Called on the
// channel decoder's thread right after the picture was stored and its cell drawn, with no lock held: it must
// be short.
class CPictureObserver
{
public:
    virtual ~CPictureObserver() = default;
    // The picture of the frame described by info (its channel, type, time, generation) has been drawn.
    virtual void OnPictureDrawn(UINT /*nChannel*/, const FrameInfo& /*info*/) {}
};

class CMainDlgMedia : public CAppState
{
public:
    CMainDlgMedia();
    virtual ~CMainDlgMedia();
    CMainDlgMedia(const CMainDlgMedia&) = delete;
    CMainDlgMedia& operator=(const CMainDlgMedia&) = delete;

    // Held by one decoder at a time while it looks up, opens or closes its codec. It exists for the whole
    // life of the main window, so it is there before the first decoder and after the last.
    CRITICAL_SECTION m_csCodec;
    // The decoding library's modules (NULL when not loaded): LoadCodecModules / FreeCodecModules.
    HMODULE m_hAvcodec = nullptr;
    HMODULE m_hAvformat = nullptr;
    HMODULE m_hAvutil = nullptr;
    HMODULE m_hSwscale = nullptr;

    CVideoViewDlg* m_pVideoWnd = nullptr;
    // Told of every picture a channel decoder shows; none in the program.
    std::atomic<CPictureObserver*> m_pPictureObserver{nullptr};
    // Held while the main thread replaces the video window (RebuildVideoWindow) and while another thread
    // uses the window m_pVideoWnd points to (the receive thread's live-view calls, the live clock), so that
    // no thread reaches a window that is being freed. The main thread reads the pointer without it.
    mutable CRITICAL_SECTION m_csVideoWnd;
    CDvrConnection* m_pConnection = nullptr;
    // The main window's size (the clocks draw at its bottom edge from their own threads).
    std::atomic<int> m_nWindowWidth{928};
    std::atomic<int> m_nWindowHeight{712};
    // The live clock, for the whole run of the main window (the link hands it the recorder's time).
    CDateTimeWnd* m_pDateTimeWnd = nullptr;
    CLocalPlayer* m_pLocalPlayer = nullptr;
    // The user's own camera names, and their copies in text buffers that the decoders show. The main thread
    // replaces them (SetCameraName: the settings read at start-up, the local setup's OK) while the channel
    // decoders compare, refresh and show them: all under m_csCameraName, which a decoder holds through its
    // title step (before the video window's m_csLayout). The main thread reads them directly.
    CString m_strCameraName[MAX_VIDEO_CHANNELS];
    char m_szCameraName[MAX_VIDEO_CHANNELS][260] = {};
    mutable CRITICAL_SECTION m_csCameraName;
    // Both copies of a channel's name replaced (the text buffer zero-filled first).
    void SetCameraName(int nChannel, const char* pszName);
    // TRUE when the channel has a name of the user's (any thread).
    BOOL HasCameraName(UINT nChannel) const;

    // Snapshot jobs, one slot per channel (main thread only). A job still running when a newer job of its
    // channel takes the slot waits in m_pRetiredSnapshotJobs until it ends; the sweep deletes both kinds.
    CSnapshotSaver* m_pSnapshotJob[MAX_VIDEO_CHANNELS] = {};
    std::vector<CSnapshotSaver*> m_pRetiredSnapshotJobs;
    void AddSnapshotJob(int nChannel, CSnapshotSaver* pJob);
    // Destroys and deletes every finished job; TRUE when no job is left. Each finished job whose picture
    // could not be written counts in m_nSnapshotsNotWritten, which the caller reads and clears.
    BOOL SweepSnapshotJobs();
    int m_nSnapshotsNotWritten = 0;
    // Waits for every job and deletes it (shut-down).
    void DeleteSnapshotJobs();

    // What the video side reads of the link, at one moment; without a connection nothing is on.
    virtual LinkViewState GetLinkViewState();
    // The channel the PTZ requests steer (a click, a page change); bResetAck forgets the last PTZ answer.
    virtual void SetPtzChannel(int nChannel, bool bResetAck);
    // The audio state of a channel for the audio mark: 2 = the channel heard, 1 = a channel with audio,
    // 0 = none, -1 = no source of sound (nMode: 1 live, 2 remote playback, 3 local playback, else -1).
    virtual int GetChannelAudioState(int nMode, int nChannel);
    // TRUE when a live frame of the channel must not be shown: video loss, a covert camera the user may not
    // see, no network-live right. Asked only while live view is on.
    BOOL IsLiveChannelBlocked(UINT nChannel);
    // TRUE while live view is on (the connection exists and its live flag is set).
    BOOL IsLiveOn();
    // The picture time of view mode 2 (the playback clock's time) or 3 (the local player's clock); 0 without
    // a clock.
    virtual LONG GetPlayClockTime(int nViewMode);
    // TRUE while a connection exists (view modes 1 and 2) / while a local player exists (view mode 3).
    BOOL HasConnection();
    virtual BOOL HasLocalPlayer();
    // The channels whose audio the recorder sends; 0 without a connection.
    DWORD GetAudioChannels();
    // TRUE when the recorder's camera names are UTF-16BE.
    BOOL IsUnicodeNames();
    // The recorder's name of a channel as text (at most nSize - 1 bytes and a zero); empty when unknown.
    virtual void GetRecorderCameraName(UINT nChannel, char* pszName, int nSize);
    // TRUE in normal forward play at speed 1: view mode 2 on the connection, 3 on the local player.
    virtual BOOL IsNormalForwardPlay(int nViewMode);
    // TRUE while the connection plays back from the recorder; the sound player asks when it starts.
    BOOL IsRemotePlayOn();

    // ---- the listened channel (audiochannel.cpp) ---------------------------------------------------------
    // The audio mask of the local play list (its first entry's, when that entry is valid); FALSE when there
    // is none (no local player, no valid list). The local player's side fills it in.
    virtual BOOL GetLocalPlayAudioMask(DWORD* pdwMask);
    // The channels that carry sound: the local play list's during local playback, otherwise (and when the
    // list gives none) the connection's.
    DWORD GetAudioMask();
    // Keeps the listened channel one that has sound and is shown on the video window's page. Unless bForce,
    // nothing happens while the audio mask equals the last one seen. Main thread and receive thread.
    void UpdateAudioChannel(BYTE bForce);
    // The SelAudio button: the next channel with sound on the page (wrapping), or none.
    void NextAudioChannel();
    // TRUE when the channel is in dwMask and shown on the video window's current page.
    BOOL IsChannelAudible(int nChannel, DWORD dwMask);
    // The position of the listened channel among the set bits of dwMask; the mask's lowest channel becomes
    // the listened one when none is. The count of set bits means: no block for the listened channel.
    // Receive thread and local audio reader.
    DWORD GetAudioChannelIndex(DWORD dwMask);
};

// Start-up step of the main window: loads "avcodec-53.dll", "avformat-53.dll", "avutil-51.dll" and
// "swscale-2.dll" (each handle NULL when its load fails, not reported), then calls "avcodec_init" and
// "av_register_all" when their modules loaded and export them.
void LoadCodecModules(CMainDlgMedia* pMain);
// Shut-down step: frees each module that was loaded and clears its handle.
void FreeCodecModules(CMainDlgMedia* pMain);
