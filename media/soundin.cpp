// Microphone capture: the wave format, sound blocks, and the capture object with its thread.
#include "soundin.h"

#include "audiomike.h"

#include "afxwin.h"

#include <cstring>

// ---- CWaveFormat ----------------------------------------------------------------------------------------

CWaveFormat::CWaveFormat() : m_wfx{}, m_nFramesPerBuffer(20)
{
    m_wfx.wFormatTag = WAVE_FORMAT_PCM;
    m_wfx.wBitsPerSample = 16;
    m_wfx.nSamplesPerSec = 8000;
    m_wfx.nChannels = 1;
    m_wfx.cbSize = 0;
    Recompute();
}

void CWaveFormat::SetBitsPerSample(WORD wBits)
{
    m_wfx.wBitsPerSample = wBits;
    Recompute();
}

void CWaveFormat::SetSamplesPerSec(DWORD dwRate)
{
    m_wfx.nSamplesPerSec = dwRate;
    Recompute();
}

void CWaveFormat::SetChannels(WORD wChannels)
{
    m_wfx.nChannels = wChannels;
    Recompute();
}

void CWaveFormat::Recompute()
{
    m_wfx.nBlockAlign = WORD(m_wfx.wBitsPerSample / 8 * m_wfx.nChannels);
    // Bytes per second count every channel (a frame is the block align).
    m_wfx.nAvgBytesPerSec = m_wfx.nBlockAlign * m_wfx.nSamplesPerSec;
}

// ---- CSoundBuffer ---------------------------------------------------------------------------------------

CSoundBuffer::CSoundBuffer(UINT nSize, bool bOwnsData)
    : m_pData(new BYTE[nSize > 0 ? nSize : 1]()), m_nSize(nSize), m_bOwnsData(bOwnsData)
{
}

CSoundBuffer::CSoundBuffer(void* pData, UINT nSize)
    : m_pData(static_cast<BYTE*>(pData)), m_nSize(pData != nullptr ? nSize : 0), m_bOwnsData(false)
{
}

CSoundBuffer::~CSoundBuffer()
{
    if (m_bOwnsData)
        delete[] m_pData;
}

// ---- CSoundIn -------------------------------------------------------------------------------------------

namespace
{
constexpr int kCaptureBuffers = 3;
} // namespace

unsigned SoundInThread(void* pArg)
{
    return static_cast<CSoundIn*>(pArg)->Run();
}

CSoundIn::CSoundIn(CAudioMikeThread* pOwner) : m_pOwner(pOwner)
{
    InitializeCriticalSection(&m_csPosted);
    InitializeCriticalSection(&m_csRecycle);
    m_hPosted = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_hThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &SoundInThread, this, 0, &m_nThreadId));
}

CSoundIn::~CSoundIn()
{
    if (m_bRecording)
        Stop();
    EndThread();
    CloseHandle(m_hPosted);
    // Messages that came after the thread ended carry no buffer of ours any more (the device was closed).
    DeleteCriticalSection(&m_csPosted);
    DeleteCriticalSection(&m_csRecycle);
}

BOOL CSoundIn::InitInstance()
{
    m_nThreadId = GetCurrentThreadId();
    return TRUE;
}

UINT CSoundIn::Run()
{
    bool bRun = InitInstance() != FALSE;
    while (bRun)
    {
        WaitForSingleObject(m_hPosted, INFINITE);
        for (;;)
        {
            EnterCriticalSection(&m_csPosted);
            if (m_posted.empty())
            {
                LeaveCriticalSection(&m_csPosted);
                break;
            }
            const Posted msg = m_posted.front();
            m_posted.pop_front();
            LeaveCriticalSection(&m_csPosted);
            if (msg.nMessage == WM_QUIT)
            {
                bRun = false;
                break;
            }
            if (msg.nMessage == MM_WIM_DATA)
                OnMM_WIM_DATA(msg.hDevice, msg.pHeader);
        }
    }
    // The last access to the object.
    m_nThreadId = 0;
    return 0;
}

void CSoundIn::Post(UINT nMessage, HWAVEIN hDevice, WAVEHDR* pHeader)
{
    EnterCriticalSection(&m_csPosted);
    m_posted.push_back(Posted{nMessage, hDevice, pHeader});
    LeaveCriticalSection(&m_csPosted);
    SetEvent(m_hPosted);
}

void CALLBACK CSoundIn::WaveInProc(HWAVEIN hwi, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1,
                                   DWORD_PTR)
{
    if (uMsg == WIM_DATA)
        reinterpret_cast<CSoundIn*>(dwInstance)->Post(MM_WIM_DATA, hwi, reinterpret_cast<WAVEHDR*>(dwParam1));
}

void CSoundIn::EndThread()
{
    if (m_hThread == nullptr)
        return;
    Post(WM_QUIT, nullptr, nullptr);
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
}

BOOL CSoundIn::AddNewBuffer()
{
    const DWORD nBytes = DWORD(m_format.m_wfx.nBlockAlign) * m_format.m_nFramesPerBuffer;
    if (nBytes == 0)
        return FALSE;
    auto* pHeader = new WAVEHDR{};
    pHeader->lpData = reinterpret_cast<LPSTR>(new BYTE[nBytes]());
    pHeader->dwBufferLength = nBytes;
    if (waveInPrepareHeader(m_hWaveIn, pHeader, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
    {
        FreeBuffer(pHeader);
        return FALSE;
    }
    if (waveInAddBuffer(m_hWaveIn, pHeader, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
    {
        waveInUnprepareHeader(m_hWaveIn, pHeader, sizeof(WAVEHDR));
        FreeBuffer(pHeader);
        return FALSE;
    }
    ++m_nBuffers;
    return TRUE;
}

void CSoundIn::FreeBuffer(WAVEHDR* pHeader)
{
    delete[] reinterpret_cast<BYTE*>(pHeader->lpData);
    delete pHeader;
}

BOOL CSoundIn::Start(const CWaveFormat* pFormat)
{
    if (m_bRecording)
        return FALSE;
    if (pFormat != nullptr && pFormat != &m_format)
        m_format = *pFormat;
    if (waveInOpen(&m_hWaveIn, WAVE_MAPPER, &m_format.m_wfx,
                   reinterpret_cast<DWORD_PTR>(&CSoundIn::WaveInProc), reinterpret_cast<DWORD_PTR>(this),
                   CALLBACK_FUNCTION) != MMSYSERR_NOERROR)
    {
        m_hWaveIn = nullptr;
        return FALSE;
    }
    BOOL bReady = TRUE;
    for (int i = 0; i < kCaptureBuffers && bReady; ++i)
        bReady = AddNewBuffer();
    SetRecording(1);
    if (bReady && waveInStart(m_hWaveIn) == MMSYSERR_NOERROR)
        return TRUE;
    // The device would not take its buffers or would not start: they come back, are freed, and it closes.
    Stop();
    return FALSE;
}

void CSoundIn::Stop()
{
    if (!m_bRecording)
        return;
    // Not recording from here on: every buffer the device gives back is freed on the capture thread, none
    // is encoded or given to the device again.
    SetRecording(0);
    if (waveInStop(m_hWaveIn) != MMSYSERR_NOERROR || waveInReset(m_hWaveIn) != MMSYSERR_NOERROR)
    {
        SetRecording(1);
        return;
    }
    // The buffers are back; wait (at most a second) until the capture thread has freed them.
    const DWORD tStart = GetTickCount();
    while (m_nBuffers.load() > 0 && GetTickCount() - tStart < 1000)
        Sleep(5);
    waveInClose(m_hWaveIn);
    m_hWaveIn = nullptr;
}

void CSoundIn::OnMM_WIM_DATA(HWAVEIN hDevice, WAVEHDR* pHeader)
{
    if (pHeader == nullptr || waveInUnprepareHeader(hDevice, pHeader, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
        return; // abandoned: the device may still hold it
    // Held from the look at the flag to the buffer's return to the device, so that no buffer goes back after
    // Stop has cleared the flag and reset the device.
    EnterCriticalSection(&m_csRecycle);
    bool bKept = false;
    if (m_bRecording)
    {
        CSoundBuffer buffer(pHeader->lpData, pHeader->dwBufferLength);
        if (m_pOwner != nullptr)
            m_pOwner->EncodeMicChunk(&buffer, pHeader);
        bKept = waveInPrepareHeader(hDevice, pHeader, sizeof(WAVEHDR)) == MMSYSERR_NOERROR &&
                waveInAddBuffer(hDevice, pHeader, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
        if (!bKept)
            waveInUnprepareHeader(hDevice, pHeader, sizeof(WAVEHDR));
    }
    LeaveCriticalSection(&m_csRecycle);
    if (bKept)
        return;
    FreeBuffer(pHeader);
    --m_nBuffers;
}

void CSoundIn::SetRecording(BYTE bRecording)
{
    EnterCriticalSection(&m_csRecycle);
    m_bRecording = bRecording;
    LeaveCriticalSection(&m_csRecycle);
}
