// CAudioThread: plays the recorder's sound. Producers queue 320-byte mu-law blocks (live view: the receive
// thread; remote playback: the pacing object's audio thread; local playback: the local audio reader); the
// worker collects a run of m_nBufCount blocks, expands it to 16-bit PCM and writes it as one block through
// its CSoundPlayer.
//
// Producers hold their own lock (CDvrConnection.m_csQueue, CLocalPlayer.m_csQueue, or the pacing object's
// hold on its connection) so that the object cannot be stopped under them, and call QueueBlock, which takes
// m_csQueue and sets the event after releasing it.
#pragma once

#include "soundplayer.h"
#include "stream.h"
#include "worker.h"

#include <atomic>

class CAudioThread : public CWorkerObject
{
    DECLARE_MESSAGE_MAP()

public:
    // nSetting is the AudioBuf setting: a run is nSetting x 4 + 5 blocks (40 ms each).
    CAudioThread(CMainDlgMedia* pMain, UINT nSetting);
    ~CAudioThread() override;

    // Stops the thread (100 ms steps until it has ended), frees the queue and what is in it, the player and
    // the PCM buffer, the lock and the handles.
    BOOL DestroyWindow() override;
    int GetQueueEntryCount() override;

    // The PCM buffer of one run and the player with its buffer of 16 runs.
    void OpenOutput();

    // A producer's hand-over of one block: a copy of its 320 bytes goes to the tail of the queue (the head
    // when the list has no entries) under m_csQueue, then the event is set. FALSE when the queue is gone.
    BOOL QueueBlock(const BYTE* pBlock);

    // The thread's loop; returns 0.
    UINT AudioLoop();

    // 1 = blocks are taken and thrown away (the link's mute); a run being collected is dropped.
    std::atomic<BYTE> m_bMute{0};
    // Runs written since the thread started or was muted; from above 1000 it goes back to 100.
    std::atomic<int> m_nWriteCount{0};
    short* m_pPcmBuf = nullptr;
    CSoundPlayer* m_pPlayer = nullptr;
    CPtrList* m_pBlockList = nullptr;
    UINT m_nBufCount;

private:
    // Expands the collected run into the PCM buffer, writes it, and counts it.
    void WriteRun(const BYTE* pRun, UINT nBytes);
    bool m_bDestroyed = false;
};

// Thread procedure: runs the audio thread's loop.
unsigned AudioThread(void* pArg);
