// CSoundPlayer: the output of an audio thread. It keeps a streaming buffer of 16 blocks of 16-bit PCM on the
// default sound device, writes each run of sound as one block, and has a notification thread of its own that
// keeps the buffer playing (it stops at its end and is started again from 0) and stops it when the writer
// and the player drift apart, so that the next write starts playback afresh.
//
// Without a sound device, or with a device that refuses the buffer, there is no buffer: every write returns
// false and the audio thread consumes its blocks silently.
#pragma once

#include "afxsound.h"
#include "afxsync.h"

#include <atomic>

class CMainDlgMedia;

constexpr int SOUND_BUFFER_BLOCKS = 16;

class CSoundPlayer
{
public:
    // The device and, last, the notification thread. pOwner's window is the device's owner window; its
    // connection decides whether this is the remote-playback (paced) variant.
    explicit CSoundPlayer(CMainDlgMedia* pOwner);
    // Stops the thread and closes the device when the owner has not.
    ~CSoundPlayer();
    CSoundPlayer(const CSoundPlayer&) = delete;
    CSoundPlayer& operator=(const CSoundPlayer&) = delete;

    // The buffer: 16 blocks of nBlockSize bytes in the format, a notification at the last byte of each block
    // and one when it stops. 0, or -1 without a device or when a step fails. nMode is only kept.
    int CreateBuffer(const WAVEFORMATEX* pFormat, DWORD nBlockSize, DWORD nMode);
    // One block of sound (nLength at most the block size) at the write offset, under m_cs. The first write
    // after the start or a reset starts playback. False without a buffer or when the buffer cannot be locked
    // (that run of sound is lost).
    bool Write(DWORD nLength, const void* pData);
    // Stops the buffer, puts its cursor and the write offset at 0 and fills it with silence, under m_cs.
    bool SilenceBuffer();
    // Stops the buffer and makes the next write start playback again; the lap counts start afresh. Called
    // with m_cs held.
    void ResetPlayback();
    // Ends the notification thread (its stop flag, then both events set until it has gone).
    void StopThread();
    // Releases the notification interface, the buffer and the device, and deletes the lock.
    void Close();

    // The notification thread's loop; returns 0.
    UINT NotifyLoop();

    IDirectSound* m_pDS = nullptr;
    IDirectSoundBuffer* m_pBuffer = nullptr;
    IDirectSoundNotify* m_pNotify = nullptr;
    DSBPOSITIONNOTIFY m_notify[SOUND_BUFFER_BLOCKS + 1] = {};
    HANDLE m_hPosEvent = nullptr;  // auto-reset: a block end was passed
    HANDLE m_hStopEvent = nullptr; // auto-reset: the buffer stopped
    DWORD m_dwBufferSize = 0;
    DWORD m_dwBlockSize = 0;
    DWORD m_dwWriteOffset = 0;
    int m_nPlayLaps = 0;  // restarts at the buffer end since the last reset (-1 while a lead-in plays)
    int m_nWriteLaps = 0; // wraps of the write offset to 0 since the last reset
    DWORD m_nMode = 0;
    BYTE m_bFirst = 1;
    BYTE m_bPaced = 0; // remote playback: the buffer is cleared at each new start, a reset every 30 s
    std::atomic<BYTE> m_bStop{0};
    CMainDlgMedia* m_pOwner;
    // Cleared by the notification thread as its last access to the object.
    std::atomic<HANDLE> m_hThread{nullptr};
    std::atomic<unsigned> m_nThreadID{0};
    // Guards the buffer, the offsets, the lap counts and m_bFirst: every write, every notification, the
    // silencing.
    CRITICAL_SECTION m_cs;

    // Notifications handled and drift resets made since the player was built (tests, figures).
    std::atomic<unsigned> m_nNotifyCount{0};
    std::atomic<unsigned> m_nResets{0};

    // How long the paced variant plays before it is made to start afresh.
    static constexpr DWORD PACED_RESET_MS = 30000;
    // The process's clock of that reset starts at GetTickCount now (tests that move the tick source).
    static void RestartPacedResetClock();

private:
    // One notification, under m_cs: the drift check, then the restart at the buffer end.
    void OnNotification(bool bStopped);
    // TRUE when the writer and the player have drifted apart (see soundplayer.cpp).
    BOOL DriftCheckFails();
    BOOL PacedResetDue();
    void StartPlayback();
    bool LockedCopy(DWORD nOffset, DWORD nLength, const void* pData);

    std::atomic<bool> m_bClosed{false};
};

// Thread procedure of the notification thread.
unsigned SoundNotifyThread(void* pArg);
