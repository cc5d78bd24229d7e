// The audio thread's output: the streaming buffer, its writes, the restart at its end and the drift checks.
#include "soundplayer.h"

#include "mediahost.h"

#include <cstring>

namespace
{

// The time of the last forced reset of a paced player; one for the whole process, started by the first
// paced notification thread.
std::atomic<bool> g_bPacedClockStarted{false};
std::atomic<DWORD> g_tLastPacedReset{0};

void StartPacedClock()
{
    bool bExpected = false;
    if (g_bPacedClockStarted.compare_exchange_strong(bExpected, true))
        g_tLastPacedReset = GetTickCount();
}

} // namespace

void CSoundPlayer::RestartPacedResetClock()
{
    g_bPacedClockStarted = true;
    g_tLastPacedReset = GetTickCount();
}

unsigned SoundNotifyThread(void* pArg)
{
    return static_cast<CSoundPlayer*>(pArg)->NotifyLoop();
}

CSoundPlayer::CSoundPlayer(CMainDlgMedia* pOwner) : m_pOwner(pOwner)
{
    if (DirectSoundCreate(nullptr, &m_pDS, nullptr) == DS_OK)
    {
        CWnd* pWnd = pOwner != nullptr ? pOwner->GetMainWindow() : nullptr;
        if (m_pDS->SetCooperativeLevel(pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr, DSSCL_PRIORITY) !=
            DS_OK)
        {
            m_pDS->Release();
            m_pDS = nullptr;
        }
    }
    m_bFirst = 1;
    // Decided once, as the notification thread starts: the remote-playback variant while a playback runs.
    m_bPaced = (pOwner != nullptr && pOwner->IsRemotePlayOn()) ? 1 : 0;
    if (m_bPaced)
        StartPacedClock();
    InitializeCriticalSection(&m_cs);
    m_hPosEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_hStopEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_hThread =
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &SoundNotifyThread, this, 0, &m_nThreadID));
}

CSoundPlayer::~CSoundPlayer()
{
    Close();
}

int CSoundPlayer::CreateBuffer(const WAVEFORMATEX* pFormat, DWORD nBlockSize, DWORD nMode)
{
    if (m_pDS == nullptr || pFormat == nullptr || nBlockSize == 0 ||
        nBlockSize > DSBSIZE_MAX / SOUND_BUFFER_BLOCKS)
        return -1;
    WAVEFORMATEX format = *pFormat;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GLOBALFOCUS;
    desc.dwBufferBytes = nBlockSize * SOUND_BUFFER_BLOCKS;
    desc.lpwfxFormat = &format;
    EnterCriticalSection(&m_cs);
    int nResult = -1;
    if (m_pDS->CreateSoundBuffer(&desc, &m_pBuffer, nullptr) == DS_OK)
    {
        m_nMode = nMode;
        m_dwBufferSize = desc.dwBufferBytes;
        m_dwBlockSize = nBlockSize;
        if (m_pBuffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<LPVOID*>(&m_pNotify)) == DS_OK)
        {
            for (int i = 0; i < SOUND_BUFFER_BLOCKS; ++i)
                m_notify[i] = {DWORD(i + 1) * nBlockSize - 1, m_hPosEvent};
            m_notify[SOUND_BUFFER_BLOCKS] = {DSBPN_OFFSETSTOP, m_hStopEvent};
            if (m_pNotify->SetNotificationPositions(SOUND_BUFFER_BLOCKS + 1, m_notify) == DS_OK)
                nResult = 0;
        }
    }
    LeaveCriticalSection(&m_cs);
    return nResult;
}

bool CSoundPlayer::LockedCopy(DWORD nOffset, DWORD nLength, const void* pData)
{
    LPVOID p1 = nullptr, p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    if (m_pBuffer->Lock(nOffset, nLength, &p1, &n1, &p2, &n2, 0) != DS_OK)
        return false;
    if (pData != nullptr)
    {
        memcpy(p1, pData, n1);
        if (n2 > 0)
            memcpy(p2, static_cast<const BYTE*>(pData) + n1, n2);
    }
    else
    {
        memset(p1, 0, n1);
        if (n2 > 0)
            memset(p2, 0, n2);
    }
    m_pBuffer->Unlock(p1, n1, p2, n2);
    return true;
}

bool CSoundPlayer::Write(DWORD nLength, const void* pData)
{
    if (m_bClosed)
        return false;
    EnterCriticalSection(&m_cs);
    bool bWritten = false;
    if (m_pBuffer != nullptr && pData != nullptr && nLength <= m_dwBlockSize)
    {
        if (m_bPaced && m_bFirst)
        {
            // Remote playback starts each time from a silent buffer at offset 0.
            m_dwWriteOffset = 0;
            LockedCopy(0, m_dwBufferSize, nullptr);
        }
        if (nLength > 0 && LockedCopy(m_dwWriteOffset, nLength, pData))
        {
            if (m_bFirst)
            {
                StartPlayback();
                m_bFirst = 0;
            }
            m_dwWriteOffset = (m_dwWriteOffset + m_dwBlockSize) % m_dwBufferSize;
            if (m_dwWriteOffset == 0)
                ++m_nWriteLaps;
            bWritten = true;
        }
    }
    LeaveCriticalSection(&m_cs);
    return bWritten;
}

// The first block written after the start or a reset begins to play after a lead-in, so that the next block
// has time to arrive. Remote playback leads in with the last block of its silent buffer. Live sound leads in
// with half a block of silence just before the block written: the next run of live sound arrives one block
// after this one, so it lands in the middle of this block's playing and the drift check has half a block of
// slack on either side.
void CSoundPlayer::StartPlayback()
{
    const DWORD nLeadIn = m_bPaced ? m_dwBlockSize : (m_dwBlockSize / 2) & ~DWORD(1);
    const DWORD nStart = (m_dwWriteOffset + m_dwBufferSize - nLeadIn) % m_dwBufferSize;
    if (!m_bPaced && nLeadIn > 0)
        LockedCopy(nStart, nLeadIn, nullptr);
    // A lead-in that lies at the end of the buffer belongs to the lap before the one being written.
    if (nStart > m_dwWriteOffset)
        m_nPlayLaps = -1;
    m_pBuffer->SetCurrentPosition(nStart);
    m_pBuffer->Play(0, 0, 0);
}

bool CSoundPlayer::SilenceBuffer()
{
    if (m_bClosed)
        return false;
    EnterCriticalSection(&m_cs);
    bool bDone = false;
    if (m_pBuffer != nullptr)
    {
        m_pBuffer->Stop();
        m_pBuffer->SetCurrentPosition(0);
        m_dwWriteOffset = 0;
        bDone = LockedCopy(0, m_dwBufferSize, nullptr);
    }
    LeaveCriticalSection(&m_cs);
    return bDone;
}

void CSoundPlayer::ResetPlayback()
{
    if (m_pBuffer != nullptr)
        m_pBuffer->Stop();
    m_bFirst = 1;
    m_nPlayLaps = 0;
    m_nWriteLaps = 0;
}

UINT CSoundPlayer::NotifyLoop()
{
    const HANDLE events[2] = {m_hPosEvent, m_hStopEvent};
    while (!m_bStop)
    {
        const DWORD nWait = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (m_bStop || nWait == WAIT_FAILED)
            break;
        EnterCriticalSection(&m_cs);
        OnNotification(nWait == WAIT_OBJECT_0 + 1);
        LeaveCriticalSection(&m_cs);
    }
    CloseHandle(m_hPosEvent);
    CloseHandle(m_hStopEvent);
    // The last access to the object.
    m_hThread = nullptr;
    return 0;
}

void CSoundPlayer::OnNotification(bool bStopped)
{
    if (!m_bFirst && DriftCheckFails())
    {
        ResetPlayback();
        ++m_nResets;
    }
    if (m_pBuffer != nullptr && !m_bFirst && bStopped)
    {
        ++m_nPlayLaps;
        m_pBuffer->SetCurrentPosition(0);
        m_pBuffer->Play(0, 0, 0);
    }
    ++m_nNotifyCount;
}

BOOL CSoundPlayer::PacedResetDue()
{
    const DWORD tNow = GetTickCount();
    if (tNow - g_tLastPacedReset.load() < PACED_RESET_MS)
        return FALSE;
    g_tLastPacedReset = tNow;
    return TRUE;
}

// The positions are compared as bytes played and written since the last reset, so that a comparison never
// depends on which side of the buffer's end the two cursors happen to be:
//  - the player has caught up with the writer: the device would take bytes that were never written (the
//    lap counts and the write cursor against the write offset);
//  - the writer is more than a whole buffer ahead: it has overwritten what was still to be played;
//  - live sound only: more than the block being played waits (the start of the last block written lies
//    beyond the play cursor), so live sound stays within about two blocks of real time;
//  - remote playback only: every 30 s, so that sound and picture meet again.
BOOL CSoundPlayer::DriftCheckFails()
{
    if (m_pBuffer == nullptr || m_dwBufferSize == 0)
        return FALSE;
    if (m_bPaced && PacedResetDue())
        return TRUE;
    DWORD nPlay = 0, nWrite = 0, nStatus = 0;
    m_pBuffer->GetCurrentPosition(&nPlay, &nWrite);
    m_pBuffer->GetStatus(&nStatus);
    const LONGLONG size = m_dwBufferSize;
    // A buffer that ran to its end reads 0 until it is started again: it is at the end of its lap.
    const bool bAtEnd = !(nStatus & DSBSTATUS_PLAYING) && nPlay == 0;
    const LONGLONG played = LONGLONG(m_nPlayLaps) * size + (bAtEnd ? size : LONGLONG(nPlay));
    const LONGLONG committed = played + (bAtEnd ? 0 : (LONGLONG(nWrite) + size - nPlay) % size);
    const LONGLONG written = LONGLONG(m_nWriteLaps) * size + m_dwWriteOffset;
    if (committed > written || written - played > size)
        return TRUE;
    return !m_bPaced && written - LONGLONG(m_dwBlockSize) > played;
}

void CSoundPlayer::StopThread()
{
    m_bStop = 1;
    const HANDLE hThread = m_hThread.load();
    while (m_hThread.load() != nullptr)
    {
        SetEvent(m_hPosEvent);
        SetEvent(m_hStopEvent);
        WaitForSingleObject(hThread, 10);
    }
    if (hThread != nullptr)
    {
        WaitForSingleObject(hThread, INFINITE);
        CloseHandle(hThread);
    }
}

void CSoundPlayer::Close()
{
    if (m_bClosed)
        return;
    // The thread uses the lock and the buffer: it goes first.
    if (m_hThread.load() != nullptr)
        StopThread();
    m_bStop = 1;
    EnterCriticalSection(&m_cs);
    if (m_pNotify != nullptr)
        m_pNotify->Release();
    m_pNotify = nullptr;
    if (m_pBuffer != nullptr)
        m_pBuffer->Release();
    m_pBuffer = nullptr;
    if (m_pDS != nullptr)
        m_pDS->Release();
    m_pDS = nullptr;
    LeaveCriticalSection(&m_cs);
    DeleteCriticalSection(&m_cs);
    m_bClosed = true;
}
