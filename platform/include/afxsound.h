// Sound out and sound in, in the shape of DirectSound and waveIn, over ALSA's default devices.
//
// Playback (DirectSound): a device object gives one streaming buffer per CreateSoundBuffer. The buffer is a
// ring of bytes in memory with a play cursor that a feeder thread of the layer moves at the format's rate,
// handing each stretch it passes to the sound device. Without DSBPLAY_LOOPING the buffer stops after its last
// byte and its play cursor reads 0 again. Position notifications: the event of an offset is set once the
// play cursor has passed that byte; the event of DSBPN_OFFSETSTOP is set whenever a playing buffer stops, at
// its end or by Stop. The write cursor is the end of the stretch the feeder is handing to the device (at most
// 20 ms ahead of the play cursor); data behind it is committed. Lock hands out a copy of the region that
// Unlock writes back, so the feeder never reads a half-written region.
//
// Capture (waveIn): buffers added with waveInAddBuffer are filled in order from the default capture device
// while recording runs; each full buffer (or the partly filled one that waveInStop or waveInReset returns)
// is marked WHDR_DONE and given to the CALLBACK_FUNCTION procedure (WIM_DATA) on the device's own thread,
// one at a time and in order. The procedure may add, prepare and unprepare buffers; it must not stop, reset
// or close the device. waveInReset and waveInClose return after every callback they cause has returned.
//
// No device: DirectSoundCreate fails with DSERR_NODRIVER and waveInOpen with MMSYSERR_NODRIVER; nothing
// blocks or prints. Tests put a sound card in memory in place of ALSA (zr::TestSoundCard below).
#pragma once

#include "afxmixer.h"
#include "wintypes.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

// ---- formats ---------------------------------------------------------------------------------------------
#define WAVE_FORMAT_PCM 1

struct WAVEFORMATEX
{
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
typedef WAVEFORMATEX* LPWAVEFORMATEX;
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;

// ---- DirectSound -----------------------------------------------------------------------------------------
extern const GUID IID_IDirectSoundNotify;

#define DS_OK S_OK
#define DSERR_INVALIDPARAM ((HRESULT)0x80070057L)
#define DSERR_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define DSERR_NOINTERFACE E_NOINTERFACE
#define DSERR_ALLOCATED ((HRESULT)0x8878000AL)
#define DSERR_INVALIDCALL ((HRESULT)0x88780032L)
#define DSERR_BADFORMAT ((HRESULT)0x88780064L)
#define DSERR_NODRIVER ((HRESULT)0x88780078L)

#define DSSCL_NORMAL 0x00000001u
#define DSSCL_PRIORITY 0x00000002u
#define DSSCL_EXCLUSIVE 0x00000003u
#define DSSCL_WRITEPRIMARY 0x00000004u

#define DSBCAPS_CTRLPOSITIONNOTIFY 0x00000100u
#define DSBCAPS_GLOBALFOCUS 0x00008000u
#define DSBCAPS_GETCURRENTPOSITION2 0x00010000u

#define DSBPLAY_LOOPING 0x00000001u
#define DSBSTATUS_PLAYING 0x00000001u
#define DSBSTATUS_LOOPING 0x00000004u
#define DSBLOCK_FROMWRITECURSOR 0x00000001u
#define DSBLOCK_ENTIREBUFFER 0x00000002u
#define DSBPN_OFFSETSTOP 0xFFFFFFFFu

// A buffer of at most this many bytes (the layer keeps it in memory).
#define DSBSIZE_MIN 4u
#define DSBSIZE_MAX 0x0FFFFFFFu

struct DSBUFFERDESC
{
    DWORD dwSize; // at least the offset of guid3DAlgorithm
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;
    GUID guid3DAlgorithm;
};
typedef const DSBUFFERDESC* LPCDSBUFFERDESC;

struct DSBPOSITIONNOTIFY
{
    DWORD dwOffset; // a byte of the buffer, or DSBPN_OFFSETSTOP
    HANDLE hEventNotify;
};
typedef const DSBPOSITIONNOTIFY* LPCDSBPOSITIONNOTIFY;

// Reference-counted interfaces: each Release gives the count left; the object goes at 0.
struct IDirectSoundNotify
{
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // Only while the buffer is stopped (else DSERR_INVALIDCALL); replaces the positions set before. Offsets
    // must lie inside the buffer or be DSBPN_OFFSETSTOP.
    virtual HRESULT SetNotificationPositions(DWORD dwPositionNotifies,
                                             LPCDSBPOSITIONNOTIFY pcPositionNotifies) = 0;

protected:
    virtual ~IDirectSoundNotify() = default;
};

struct IDirectSoundBuffer
{
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // IID_IDirectSoundNotify (for a buffer made with DSBCAPS_CTRLPOSITIONNOTIFY) or E_NOINTERFACE.
    virtual HRESULT QueryInterface(REFIID riid, LPVOID* ppvObject) = 0;
    virtual HRESULT GetCurrentPosition(LPDWORD pdwCurrentPlayCursor, LPDWORD pdwCurrentWriteCursor) = 0;
    virtual HRESULT GetStatus(LPDWORD pdwStatus) = 0;
    // One region (two when it wraps past the end). Only one lock may be open at a time.
    virtual HRESULT Lock(DWORD dwOffset, DWORD dwBytes, LPVOID* ppvAudioPtr1, LPDWORD pdwAudioBytes1,
                         LPVOID* ppvAudioPtr2, LPDWORD pdwAudioBytes2, DWORD dwFlags) = 0;
    virtual HRESULT Unlock(LPVOID pvAudioPtr1, DWORD dwAudioBytes1, LPVOID pvAudioPtr2,
                           DWORD dwAudioBytes2) = 0;
    // Plays from the play cursor; a buffer that plays already only takes the new looping flag.
    virtual HRESULT Play(DWORD dwReserved1, DWORD dwPriority, DWORD dwFlags) = 0;
    virtual HRESULT SetCurrentPosition(DWORD dwNewPosition) = 0;
    // The play cursor stays after the last byte played; the stop notification fires when it was playing.
    virtual HRESULT Stop() = 0;

protected:
    virtual ~IDirectSoundBuffer() = default;
};
typedef IDirectSoundBuffer* LPDIRECTSOUNDBUFFER;

struct IDirectSound
{
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // DSSCL_NORMAL to DSSCL_WRITEPRIMARY. The window decides nothing here (the desktop mixes every program's
    // sound), so any window, also none, is taken.
    virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD dwLevel) = 0;
    // A secondary buffer of 16-bit or 8-bit PCM. The buffer starts silent, stopped, its cursor at 0.
    virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC pcDSBufferDesc, IDirectSoundBuffer** ppDSBuffer,
                                      void* pUnkOuter) = 0;

protected:
    virtual ~IDirectSound() = default;
};
typedef IDirectSound* LPDIRECTSOUND;

// The default sound output (pcGuidDevice must be null). DSERR_NODRIVER when it cannot be opened.
HRESULT DirectSoundCreate(LPCGUID pcGuidDevice, IDirectSound** ppDS, void* pUnkOuter);

// ---- waveIn ----------------------------------------------------------------------------------------------
ZR_DECLARE_HANDLE(HWAVEIN);
typedef HWAVEIN* LPHWAVEIN;

struct WAVEHDR
{
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};
typedef WAVEHDR* LPWAVEHDR;

#define WHDR_DONE 0x00000001u
#define WHDR_PREPARED 0x00000002u
#define WHDR_INQUEUE 0x00000010u

#define WAVE_MAPPER ((UINT)-1)
#define CALLBACK_TYPEMASK 0x00070000u
#define CALLBACK_NULL 0x00000000u
#define CALLBACK_WINDOW 0x00010000u
#define CALLBACK_THREAD 0x00020000u
#define CALLBACK_FUNCTION 0x00030000u
#define CALLBACK_EVENT 0x00050000u

#define WIM_OPEN 0x3BE
#define WIM_CLOSE 0x3BF
#define WIM_DATA 0x3C0
#define MM_WIM_OPEN WIM_OPEN
#define MM_WIM_CLOSE WIM_CLOSE
#define MM_WIM_DATA WIM_DATA

#define WAVERR_BADFORMAT 32u
#define WAVERR_STILLPLAYING 33u
#define WAVERR_UNPREPARED 34u

// The procedure of CALLBACK_FUNCTION: (device, WIM_OPEN / WIM_DATA / WIM_CLOSE, instance, WAVEHDR* for
// WIM_DATA, 0).
typedef void(CALLBACK* LPWAVEINPROC)(HWAVEIN hwi, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1,
                                     DWORD_PTR dwParam2);

// 1 when the default capture device can be opened, else 0.
UINT waveInGetNumDevs();
// Opens device 0 or WAVE_MAPPER for 16-bit or 8-bit PCM. Only CALLBACK_FUNCTION and CALLBACK_NULL are
// served; other callback kinds give MMSYSERR_INVALFLAG. WIM_OPEN is given before the call returns.
MMRESULT waveInOpen(LPHWAVEIN phwi, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                    DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT waveInPrepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh);
// WAVERR_STILLPLAYING while the buffer is queued.
MMRESULT waveInUnprepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh);
// WAVERR_UNPREPARED for a buffer that is not prepared.
MMRESULT waveInAddBuffer(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh);
MMRESULT waveInStart(HWAVEIN hwi);
// Stops recording; the buffer being filled is returned with what it holds, the empty ones stay queued.
MMRESULT waveInStop(HWAVEIN hwi);
// Stops recording and returns every queued buffer.
MMRESULT waveInReset(HWAVEIN hwi);
// WAVERR_STILLPLAYING while buffers are queued; otherwise WIM_CLOSE is given and the handle is gone.
MMRESULT waveInClose(HWAVEIN hwi);

// ---- test seam -------------------------------------------------------------------------------------------
namespace zr
{
// A sound card in memory in place of ALSA's default devices: an output that keeps the PCM it was given and an
// input that plays a known signal. While one is set (SetTestSoundCard), DirectSoundCreate, waveInOpen,
// waveOutGetNumDevs and waveInGetNumDevs use it. Every member is safe to call from any thread.
class TestSoundCard
{
public:
    // How a device takes or gives its bytes: at the format's rate scaled by nPercent (100 = real time), or
    // only as far as the test grants (GrantOutput) or feeds (FeedInput).
    enum class Pace
    {
        Clock,
        Manual,
    };

    TestSoundCard();
    ~TestSoundCard();
    TestSoundCard(const TestSoundCard&) = delete;
    TestSoundCard& operator=(const TestSoundCard&) = delete;

    // ---- output
    void SetOutputPresent(bool bPresent);
    void SetOutputPace(Pace pace, int nPercent = 100);
    // Manual pace: the output may take this many more bytes.
    void GrantOutput(size_t nBytes);
    // Everything the outputs were given, in order, and its length.
    std::vector<BYTE> Played() const;
    size_t PlayedBytes() const;
    void ClearPlayed();
    // Waits until at least nBytes were given in all.
    bool WaitPlayed(size_t nBytes, std::chrono::milliseconds timeout) const;
    // Output streams open now, and opened in all.
    int OpenOutputs() const;
    int OutputsOpened() const;

    // ---- input
    void SetInputPresent(bool bPresent);
    void SetInputPace(Pace pace, int nPercent = 100);
    // The signal the input plays: sample n (from 0 at each open) of every channel.
    void SetInputSignal(std::function<short(unsigned long long)> signal);
    // Manual pace: the input may give this many more samples (frames).
    void FeedInput(size_t nFrames);
    // Manual pace: frames fed that no input has given yet.
    size_t InputLeft() const;
    int OpenInputs() const;
    int InputsOpened() const;

    struct State;
    std::shared_ptr<State> m_state;
};
// nullptr: back to ALSA.
void SetTestSoundCard(TestSoundCard* pCard);
} // namespace zr
