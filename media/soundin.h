// Microphone capture for talk: CSoundIn records the default capture device into three buffers at a time and
// hands each full buffer to its owner (CAudioMikeThread::EncodeMicChunk) on a capture thread of its own.
//
// The device gives each filled buffer back on its own thread; CSoundIn's procedure only posts MM_WIM_DATA to
// the capture thread's message queue, and the capture thread encodes the buffer and gives it back to the
// device. So the owner's lock is never taken on the device's thread, and a stop never waits for an encode.
#pragma once

#include "afxsound.h"
#include "afxsync.h"

#include <atomic>
#include <deque>

class CAudioMikeThread;

// A PCM format and the frames per capture buffer.
class CWaveFormat
{
public:
    // PCM, 16 bits, 8,000 samples/s, 1 channel, 20 frames per buffer.
    CWaveFormat();
    virtual ~CWaveFormat() = default;

    // Each setter works the block align and the byte rate out again.
    void SetBitsPerSample(WORD wBits);
    void SetSamplesPerSec(DWORD dwRate);
    void SetChannels(WORD wChannels);

    WAVEFORMATEX m_wfx;
    UINT m_nFramesPerBuffer;

private:
    void Recompute();
};

// A block of sound data: owned (allocated here, freed with the object) or wrapped (someone else's).
class CSoundBuffer
{
public:
    // A new block of nSize bytes, owned when bOwnsData.
    CSoundBuffer(UINT nSize, bool bOwnsData);
    // Wraps pData without owning it; null data gives size 0.
    CSoundBuffer(void* pData, UINT nSize);
    virtual ~CSoundBuffer();
    CSoundBuffer(const CSoundBuffer&) = delete;
    CSoundBuffer& operator=(const CSoundBuffer&) = delete;

    BYTE* m_pData = nullptr;
    UINT m_nSize = 0;
    bool m_bOwnsData = false;
};

class CSoundIn
{
public:
    // The capture thread starts at once; nothing records until Start.
    explicit CSoundIn(CAudioMikeThread* pOwner);
    // Stops the capture when it still runs and ends the capture thread.
    virtual ~CSoundIn();
    CSoundIn(const CSoundIn&) = delete;
    CSoundIn& operator=(const CSoundIn&) = delete;

    // Stops recording when it runs: the buffers the device gives back are freed, none goes to the owner or
    // back to the device; then the device is closed.
    virtual void Stop();
    // Opens the default capture device in the format (pFormat, or the one held), gives it three buffers and
    // starts recording. FALSE when already recording or on any device error.
    virtual BOOL Start(const CWaveFormat* pFormat);
    // A buffer the device filled or gave back (on the capture thread).
    void OnMM_WIM_DATA(HWAVEIN hDevice, WAVEHDR* pHeader);
    // Ends the capture thread (after the messages already posted) and waits for it.
    void EndThread();

    CWaveFormat m_format;
    CAudioMikeThread* m_pOwner;
    std::atomic<BYTE> m_bRecording{0};
    HWAVEIN m_hWaveIn = nullptr;
    std::atomic<int> m_nBuffers{0}; // buffers with the device or on their way back
    std::atomic<unsigned> m_nThreadId{0};

    // The capture thread's loop; returns 0.
    UINT Run();

private:
    struct Posted
    {
        UINT nMessage;
        HWAVEIN hDevice;
        WAVEHDR* pHeader;
    };

    static void CALLBACK WaveInProc(HWAVEIN hwi, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1,
                                    DWORD_PTR dwParam2);
    // The thread's start: its id; TRUE, so the message loop runs.
    BOOL InitInstance();
    void Post(UINT nMessage, HWAVEIN hDevice, WAVEHDR* pHeader);
    BOOL AddNewBuffer();
    void SetRecording(BYTE bRecording);
    static void FreeBuffer(WAVEHDR* pHeader);

    CRITICAL_SECTION m_csPosted;
    // Taken around the recording flag's changes and around each buffer's trip back to the device.
    CRITICAL_SECTION m_csRecycle;
    std::deque<Posted> m_posted;
    HANDLE m_hPosted = nullptr; // auto-reset: something was posted
    HANDLE m_hThread = nullptr;
};

// Thread procedure of the capture thread.
unsigned SoundInThread(void* pArg);
