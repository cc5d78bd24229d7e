// CAudioMikeThread: talk to the recorder. It captures the default microphone (CSoundIn), encodes each
// captured buffer as G.711 mu-law into a chunk, keeps at most 200 chunks (the oldest goes first), and its own
// thread sends at most one chunk every 100 ms as one A_MIKE_DATA message on the connection's socket.
//
// Without a microphone nothing is captured and the sender runs without sending. Send failures are not looked
// at: the receive thread finds a broken link.
#pragma once

#include "soundin.h"
#include "worker.h"

#include "afxsock.h"

// One encoded buffer waiting to be sent.
struct MicChunk
{
    BYTE* m_pData; // heap copy of the encoded bytes
    DWORD m_nBytes;
    MicChunk* m_pNext;
};

class CAudioMikeThread : public CWorkerObject
{
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int MAX_CHUNKS = 200;
    static constexpr UINT FRAMES_PER_BUFFER = 4000; // 500 ms
    static constexpr DWORD SEND_PERIOD_MS = 100;

    // Starts the capture (a 10 ms pause after the capture object is made) and, last, the sender.
    CAudioMikeThread(CMainDlgMedia* pMain, SOCKET s);
    ~CAudioMikeThread() override;

    // Stops the sender (50 ms steps), then the capture, ends and frees the capture object once (no buffer
    // reaches this object afterwards), frees every chunk and deletes the lock.
    BOOL DestroyWindow() override;
    // The chunk list is not a worker queue: 0.
    int GetQueueEntryCount() override { return 0; }

    // On the capture thread, for each filled buffer: every 16-bit sample of the buffer (its full length)
    // becomes one mu-law byte of a new chunk at the tail of the list; with 200 chunks there already, the
    // oldest is freed first. Returns 0.
    int EncodeMicChunk(CSoundBuffer* pBuffer, WAVEHDR* pHeader);

    // The sender's loop; returns 0.
    UINT MikeLoop();

    SOCKET m_hSocket;
    CSoundIn* m_pSoundIn = nullptr;
    // The chunk list, oldest first, under m_csQueue.
    MicChunk* m_pChunkHead = nullptr;
    MicChunk* m_pChunkTail = nullptr;
    int m_nChunkCount = 0;

private:
    // Takes the oldest chunk, or null.
    MicChunk* TakeChunk();
    void SendChunk(const MicChunk* pChunk);
    static void FreeChunk(MicChunk* pChunk);
    bool m_bDestroyed = false;
};

// Thread procedure of the sender.
unsigned AudioMikeThread(void* pArg);
