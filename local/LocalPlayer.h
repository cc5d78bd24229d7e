// The local player: plays the local play list (PlayList.h) without the recorder. It owns 16 channel decoders
// and a playback thread that reads the .vid files of the list's entries forward (through the records) and
// backward (through the back links), paces the frames by their recorded times at the chosen speed and hands
// them to the decoders, which draw into the video window as in live view. A play or a jump at a time between
// key frames decodes from the key frames before it without showing or pacing those pictures, so that the
// first picture shown and the clock are the time asked.
//
// Threads. The UI thread creates the player, calls Start, SetPlayMode, SeekToSliderPos, RequestJump and the
// stop sequence (DestroyWindow, StopPlayback, delete). The playback thread reads, paces and queues; it touches
// the UI only by messages it posts to the main window (WM_LOCAL_PLAYER_UI, handled by HandleLocalPlayerUi on
// the UI thread), never waiting for them to be handled, so stopping the player from the UI thread cannot
// deadlock. Every field that both threads use is an atomic. Lock order: m_csQueue before the decoders'
// m_csQueue (the main window's replacement of a decoder that gave up takes m_csQueue too).
//
// A damaged file set never crashes the player nor makes it loop: every header read is checked against the
// entry's part of the .vid and the frame buffer, back links must fall strictly and stay inside the entry, and
// index walks stay inside the segment's checked run of entries. Forward play over a damaged record goes on at
// the next indexed frame after it. A damaged record costs a start at an asked time only its own second: the
// start shows the asked second (the next one that can be read when the asked one is damaged), the channels
// decoded from their key frames before it across the damaged record, whose own channel shows again from its
// next key frame.
#pragma once

#include "FileSet.h"
#include "LocalPlayerOwner.h"
#include "decodethread.h"
#include "playclock.h"
#include "videoviewdlg.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Play codes of SetPlayMode (the buttons send them; the player sends 4 and 8 itself).
enum LocalPlayCode
{
    LPLAY_STEP_BACK = 1,     // previous key frame of each visible channel, then pause
    LPLAY_BACKWARD = 2,      // backward play, each press one step faster (-2 .. -6)
    LPLAY_FORWARD = 3,       // forward play, each press one step faster (1 .. 6)
    LPLAY_PAUSE = 4,         // pause
    LPLAY_STEP_FORWARD = 7,  // next frame of each visible channel, then pause
    LPLAY_PLAY = 8,          // normal play (mode 3, speed 1)
    LPLAY_SLOW_BACKWARD = 10, // backward at half speed
    LPLAY_SLOW_FORWARD = 11,  // forward at half speed
};

// Seek states. While the operator holds the position slider's thumb (pressed, dragged) the player holds its
// picture where it is and leaves the slider alone; the release asks for the seek.
enum
{
    LSEEK_IDLE = 0,
    LSEEK_PRESSED = 1,
    LSEEK_DRAGGING = 2,
    LSEEK_REQUESTED = 3,
    LSEEK_RUNNING = 4,
};

class CAudioThread;
struct LocalAudioRecord;

// The largest coded frame a .vid record may carry (the frame buffer's size).
constexpr DWORD LOCAL_FRAME_BUFFER_SIZE = 6266880;

class CLocalPlayer : public CWnd
{
    DECLARE_MESSAGE_MAP()

public:
    // pOwner: the main window's side (null: no buttons, slider or clocks to set).
    explicit CLocalPlayer(CMainDlgMedia* pMain, CLocalPlayerOwner* pOwner = nullptr);
    ~CLocalPlayer() override;

    // UI thread. Local play view mode, mode 3 at speed 0, the missing decoders, the play buttons, the clock,
    // the playback thread from the video window's current entry, the slider. FALSE when there is nothing to
    // play (no current entry) or no thread could be started.
    BOOL Start();
    // UI thread, and the playback thread for its own pauses and jumps.
    void SetPlayMode(int nCode);
    // UI thread: the slider's thumb was pressed (LSEEK_PRESSED) or dragged (LSEEK_DRAGGING).
    void HoldSlider(int nState);
    // The operator holds the slider's thumb; a seek is asked for or under way.
    bool SliderHeld() const { return m_nSeekState == LSEEK_PRESSED || m_nSeekState == LSEEK_DRAGGING; }
    bool SeekPending() const { return m_nSeekState == LSEEK_REQUESTED || m_nSeekState == LSEEK_RUNNING; }
    // UI thread: the slider was released at nPos (seconds from its left end): seek there; a paused player
    // then shows the picture there (code 7 when it was paused going forward, speed 7; else code 1).
    void SeekToSliderPos(int nPos);
    // UI thread: seek to a recorder time within the current run of joined entries.
    void RequestSeek(DWORD tTarget);
    // UI thread: move to an entry of the list (its m_tPlay and m_dwVidPos already set); the playback thread
    // takes it at its next turn, in normal play.
    void RequestJump(PlayListEntry* pEntry);
    // The stop sequence: DestroyWindow stops the playback thread (and the audio); StopPlayback then stops the
    // decoders and puts the video window and the main window's controls back. Both on the UI thread.
    BOOL DestroyWindow() override;
    void StopPlayback(BOOL bKeepToolbar);

    // The sound of local playback (LocalPlayerAudio.cpp): one channel's sound from the current entry's .aud,
    // read by an audio reader thread in step with the picture and played by an audio thread of its own.
    // StopAudio ends both (the main thread at mode changes and when the shown channels change; the playback
    // thread at each entry pass, seek and jump; the stop sequence). StartAudio starts them: the playback
    // thread at speed 1 for an entry with sound, from the frame at tFrame whose header lies at dwVidOffset;
    // FALSE without a sound output, outside normal forward play, or when the set has no sound there.
    void StopAudio();
    BOOL StartAudio(DWORD tFrame, DWORD dwVidOffset, BOOL bResync);
    // The .aud offset of that frame's sound into m_dwAudStart (through the current entry's index); with
    // bResync the synchronisation is reset. Playback thread.
    BOOL FindAudioStart(DWORD tFrame, DWORD dwVidOffset, BOOL bResync);
    // The audio reader thread's body.
    unsigned AudioReaderThread();
    // The channels with sound of the play list's first entry (the entry playing), when that entry is valid.
    // Main thread.
    BOOL GetListAudioMask(DWORD* pdwMask) const;

    // What the main window reads: the time of the picture shown last (its clocks), the shown speed.
    LONG GetShownTime() const { return m_tShownTime.load(); }
    BOOL IsNormalForwardPlay() const { return m_nPlayMode == LPLAY_FORWARD && m_nSpeed == 1; }
    // The speed the on-screen speed mark shows: the half-speed codes as they are, forward steps 1 to 6,
    // backward steps raised by one (-1 to -5), 0 while paused.
    int GetShownSpeed() const;

    // ---- state (atomics: the UI thread and the playback thread share them) ----------------------------
    std::atomic<BYTE> m_bStop{0};
    std::atomic<unsigned> m_nThreadID{0};
    HANDLE m_hThread = INVALID_HANDLE_VALUE;
    CMainDlgMedia* m_pMain;
    CLocalPlayerOwner* m_pOwner;
    std::atomic<int> m_nPlayMode{LPLAY_FORWARD};
    std::atomic<int> m_nSpeed{0};
    std::atomic<DWORD> m_tSeekBase{0};
    std::atomic<DWORD> m_tSeekEnd{0};
    std::atomic<int> m_nSeekState{LSEEK_IDLE};
    // Set by the main window when the shown channels changed; the playback thread takes it at its next turn
    // and starts again from a key frame of a shown channel.
    std::atomic<BYTE> m_bChannelsChanged{0};
    std::atomic<DWORD> m_tSeekTarget{0};
    CDecodeThread* m_pDecoder[MAX_VIDEO_CHANNELS] = {};
    std::atomic<LONG> m_nGeneration{0};
    std::atomic<BYTE> m_bResyncFwd{1};
    std::atomic<BYTE> m_bResyncBack{1};
    std::atomic<BYTE> m_bSeekKeyOnly{0};
    std::atomic<BYTE> m_bAudioResync{1};
    std::atomic<LONGLONG> m_llVideoMs{0};
    BYTE m_bWaitKey[MAX_VIDEO_CHANNELS]; // playback thread, under m_csQueue
    CRITICAL_SECTION m_csQueue;
    // The jump: the entry and its play position, written before the flag is set (release) and read after
    // the flag is seen (acquire).
    std::atomic<BYTE> m_bJumpRequest{0};
    std::atomic<PlayListEntry*> m_pJumpEntry{nullptr};
    std::atomic<DWORD> m_dwJumpPos{0};
    std::atomic<DWORD> m_tJumpPlay{0};

    // Audio path (started and stopped under m_csAudio).
    std::atomic<BYTE> m_bAudioStop{0};
    std::atomic<unsigned> m_nAudioThreadID{0};
    HANDLE m_hAudioThread = INVALID_HANDLE_VALUE;
    std::atomic<DWORD> m_dwAudStart{FILE_HEADER_SIZE};
    CRITICAL_SECTION m_csAudio;
    // The sound output while the audio path runs; set and cleared under m_csAudio and m_csQueue (in that
    // order), used by the reader under m_csQueue.
    CAudioThread* m_pAudioThread = nullptr;
    // The entry whose sound the reader plays (set by StartAudio before the reader starts).
    const PlayListEntry* m_pAudioEntry = nullptr;
    std::atomic<LONGLONG> m_llAudioMs{0};
    std::atomic<LONGLONG> m_llAvOffset{0};
    std::atomic<BYTE> m_bAvOffsetSet{0};

    // Test and fuzzing seam: no pacing and no waits for the UI or the decoders (set before Start).
    BOOL m_bFreeRun = FALSE;
    // Fuzzing seam: Start makes no decoders (the frames are read, checked and dropped).
    BOOL m_bNoDecoders = FALSE;
    // Test seam: the clock the pictures are paced by (set before Start; null: the tick count, and waits on
    // the wake event).
    CPlayClock* m_pPaceClock = nullptr;
    // Test seam: called on the playback thread for every frame handed to a decoder (or that would be, had
    // the channel a decoder on the page), before pacing.
    std::function<void(const FrameInfo&)> m_onDeliver;

    // The playback thread's body.
    unsigned PlayThread();

private:
    struct Pass;
    enum class Turn
    {
        Continue, // next turn of the frame loop
        NewPass,  // the current entry changed (or must be read again): a new entry pass
        End,      // the thread ends
    };
    enum class StartAt
    {
        PlayPos, // the entry's play position (first pass, jump)
        Begin,   // its first frame (forward into it)
        End,     // its last frame (backward into it)
        Keep,    // a seek is pending: it sets the position
    };

    // ---- UI posts (playback thread) -----------------------------------------------------------------------
    void PostUi(UINT nAction, LPARAM lValue);
    // Waits (bounded, ended by a stop or a jump) until the UI thread has handled every post so far.
    void WaitUiHandled();

    // ---- entry passes -------------------------------------------------------------------------------------
    bool RunEntryPass();
    void WaitDecodersDrained();
    bool IsDiscontinuity(const PlayListEntry* e) const;
    void ResetForEntry(const PlayListEntry* e);
    void ApplyLayout(const PlayListEntry* e);
    bool OpenEntryFiles(const PlayListEntry* e);
    void PositionInEntry(const PlayListEntry* e);
    Turn FrameLoopTurn();

    // ---- reading --------------------------------------------------------------------------------------------
    // The checked header of the record at a .vid offset of the current entry, digested into m_info.
    bool ReadHeaderAt(DWORD dwOffset);
    // The next record forward / the record the last one links back to; FALSE at the entry's end (or start)
    // or at a damaged record.
    bool ReadFrameHeader();
    bool ReadPrevFrameHeader();
    bool ReadBackwardStart(const PlayListEntry* e, DWORD* pdwOffset);
    // Reading goes on at a .vid offset of the entry (both directions start with the record there).
    void SetReadPosition(DWORD dwAt);
    // The start at a frame asked for (dwAsked, the first indexed frame at or after the time asked; when it is
    // damaged, the next indexed frame that can be read): where the shown channels whose first frame from
    // there on is not a key frame have their last key frame before it. Reading starts there; the frames
    // before dwAsked are decoded without being shown, passing over damaged records. A damaged record's own
    // channel is not decoded across it: it shows again from its next key frame.
    void StartAtAskedFrame(DWORD dwAsked);
    // A checked header of the current entry at a .vid offset, without moving the reading position.
    bool PeekHeader(DWORD dwOffset, BYTE header[VIDEO_FRAME_HEADER_SIZE], FrameInfo* pInfo) const;
    WORD ChannelsWithoutKeyFrom(DWORD dwAsked, WORD wChannels) const;
    // The back walk from dwAsked to the channels' last key frames: *pwChannels the channels looked for in,
    // those found out; the damaged records passed on the way into *pDamaged.
    DWORD LastKeyFramesBefore(DWORD dwAsked, WORD* pwChannels,
                              std::vector<std::pair<DWORD, DWORD>>* pDamaged) const;
    // The record at dwAt, to which a later record links back, is not whole (it cannot be read, or it does not
    // end where that record begins). TRUE when the back walk can pass it: it does not end where another
    // record begins (else the link that led to it is the wrong one), and its own back link names a whole
    // record that ends where it begins (*pdwLink); *pwBit is its channel's bit.
    bool PassDamagedRecord(DWORD dwAt, DWORD* pdwLink, WORD* pwBit) const;
    // The first indexed frame of the current entry after the .vid offset dwAfter (0: none), and the first one
    // from dwAt on that can be read (dwAt when none can).
    DWORD NextIndexedFrame(DWORD dwAfter) const;
    DWORD FirstReadableFrom(DWORD dwAt) const;
    // Forward reading stopped short of the entry's end (a damaged record): go on at the next indexed frame
    // after what was read. FALSE when none is left.
    bool ResumeAfterDamage();
    Turn ForwardTurn(int nMode);
    // A frame before the asked one of a start at an asked time.
    Turn ForwardDecodeOnly(int nMode);
    Turn BackwardTurn(int nMode);
    Turn ForwardEntryDone(int nMode);
    Turn BackwardEntryDone(int nMode);
    // Which frames the modes and speeds hand on.
    bool WantForward(int nMode, int nSpeed);
    bool WantBackward(int nMode, int nSpeed);
    bool EveryNthKey(int nEvery);
    bool SingleStepRepeat(int nMode);
    void StepPauseAt(DWORD dwHeader, bool bAfterSeek);
    // Reading goes on (either way) with the frame at dwHeader; bResync: forward play starts again at a key
    // frame; bAfterSeek: the step after a seek is over.
    void StepReturnTo(DWORD dwHeader, bool bResync, bool bAfterSeek);
    // After the pictures of an asked time: forward reading goes on at dwHeader, decoded from the key frames
    // before it.
    void ResumeAtAskedFrame(DWORD dwHeader);
    void MoveTo(PlayListEntry* e, StartAt how);

    // ---- delivering ---------------------------------------------------------------------------------------
    // FALSE when the frame's bytes could not be read (the rest of the entry is damaged). A frame not shown is
    // decoded only: no clock, no watermark check, no pacing.
    bool Deliver(bool bShow = true);
    // The pacing anchors at a re-anchor; FALSE while a forward resync still waits for a key frame of a shown
    // channel (the frame is skipped).
    bool TakeResync();
    void ShowTime(DWORD tFrame);
    void NameFrame();
    void QueueToDecoder(FrameItem* pItem);
    void CheckWatermark(const BYTE* pData, DWORD nLength);
    void Pace();
    DWORD PaceNow() const { return m_pPaceClock ? (DWORD)m_pPaceClock->Now() : GetTickCount(); }
    void PaceWait(DWORD nMs);
    bool PacingInterrupted(int nMode, int nSpeed);
    void WaitDecoderRoom(UINT nChannel);

    // ---- sound (LocalPlayerAudio.cpp) ------------------------------------------------------------------------
    struct AudioClock;
    void StopAudioLocked();
    void SelectAudioChannel(const PlayListEntry* e);
    bool AudioPaceCut() const;
    void ResetAudioSync(AudioClock& clock);
    bool AcceptFirstAudio(const LocalAudioRecord& r, AudioClock& clock);
    void QueueAudioBlock(const LocalAudioRecord& r);
    // The waits of one block; FALSE when the reader is to end.
    bool WaitAudioLead(LONGLONG llAudioMs);
    bool WaitAudioDue(LONGLONG llAudioMs, AudioClock& clock);

    // ---- seeking ------------------------------------------------------------------------------------------
    Turn SeekStep();
    PlayListEntry* MoveToTargetEntry(DWORD* ptTarget, bool bBackward);
    bool SeekByIndex(DWORD tTarget, DWORD* pdwFound);
    PlayListEntry* TakeJump();

    // ---- waits --------------------------------------------------------------------------------------------
    // Waits up to nMs or until the player is woken (mode change, seek, jump, stop).
    void WaitWake(DWORD nMs);
    bool Interrupted() const { return m_bStop || m_bJumpRequest.load(std::memory_order_acquire); }

    std::unique_ptr<Pass> m_pass; // the playback thread's state
    HANDLE m_hWake = nullptr;     // auto-reset: set by every request the playback thread must notice
    HANDLE m_hAudioWake = nullptr; // manual-reset: set by StopAudio, ends the reader's waits
    std::atomic<LONG> m_tShownTime{0};
    unsigned m_nSerial = 0;       // this player's number in the owner's posts
    std::atomic<unsigned> m_nPosted{0}; // posts made to the owner since Start
    BOOL m_bLocksDeleted = FALSE;
};

// The playback thread's procedure.
unsigned LocalPlayThread(void* pArg);
// The audio reader thread's procedure.
unsigned LocalAudioReaderThread(void* pArg);
