// The local player's sound: the audio reader thread takes the heard channel's blocks out of the current
// entry's .aud and hands them to an audio thread of its own, paced by the wall clock and held back when it
// runs too far ahead of the picture (LocalPlayer.h).
//
// Locks: m_csAudio alone guards starting and stopping; m_csQueue guards m_pAudioThread for the reader, which
// holds it only to hand a block over (or to silence or unmute the output). StartAudio and StopAudio take
// m_csQueue inside m_csAudio to set or clear the pointer; nothing takes them the other way round.
#include "LocalAudio.h"
#include "LocalPlayer.h"
#include "LocalPlayerPass.h"

#include "audiothread.h"

#include "afxsync.h"

#include <algorithm>
#include <bit>

namespace
{

constexpr LONGLONG kAudioLeadMax = 1000;   // sound further ahead of the picture than this is held ...
constexpr LONGLONG kAudioLeadResume = 100; // ... until it is within this again
constexpr LONGLONG kFirstBlockAfterMs = 200; // the sound of an entry's first 200 ms is not played
constexpr LONGLONG kAudioLeadIn = 100;     // the first block is due this long before its time
constexpr DWORD kAudioGiveUpMs = 3000;     // a block waited for longer re-anchors the sound's clock
constexpr DWORD kAudioStepMs = 2;          // the reader's waits: at most this long between looks

} // namespace

struct CLocalPlayer::AudioClock
{
    bool bAnchored = false; // a first block has been accepted since the last resync
    LONGLONG llMediaAnchor = 0;
    DWORD dwWallAnchor = 0;
};

unsigned LocalAudioReaderThread(void* pArg)
{
    return static_cast<CLocalPlayer*>(pArg)->AudioReaderThread();
}

BOOL CLocalPlayer::GetListAudioMask(DWORD* pdwMask) const
{
    CVideoViewDlg* pVideo = m_pMain ? m_pMain->m_pVideoWnd : nullptr;
    const PlayListEntry* e = pVideo ? pVideo->m_pPlayListHead.load() : nullptr;
    if (e == nullptr || e->m_bValid != 1)
        return FALSE;
    *pdwMask = e->m_dwAudioMask & 0xFFFFu;
    return TRUE;
}

// ---- start and stop -------------------------------------------------------------------------------------

void CLocalPlayer::StopAudio()
{
    zr::CsLock lock(&m_csAudio);
    StopAudioLocked();
}

void CLocalPlayer::StopAudioLocked()
{
    m_bAudioResync = 1;
    if (m_pAudioThread == nullptr && m_nAudioThreadID.load() == 0)
        return;
    m_bAudioStop = 1;
    if (m_hAudioWake)
        SetEvent(m_hAudioWake);
    while (m_nAudioThreadID.load() != 0)
        WaitForSingleObject(m_hAudioThread, 10);
    if (m_hAudioThread != INVALID_HANDLE_VALUE && m_hAudioThread != nullptr)
        CloseHandle(m_hAudioThread);
    m_hAudioThread = INVALID_HANDLE_VALUE;
    CAudioThread* pAudio = nullptr;
    {
        zr::CsLock queue(&m_csQueue);
        pAudio = m_pAudioThread;
        m_pAudioThread = nullptr;
    }
    StopWorker(pAudio, FALSE, 10);
    if (CVideoViewDlg* pVideo = m_pMain ? m_pMain->m_pVideoWnd : nullptr)
    {
        for (UINT ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
            pVideo->SetAudioMark(ch, -1, 0, 0);
    }
}

BOOL CLocalPlayer::StartAudio(DWORD tFrame, DWORD dwVidOffset, BOOL bResync)
{
    zr::CsLock lock(&m_csAudio);
    const PlayListEntry* e = m_pass->pEntry;
    // A mode change that came meanwhile stops the sound right after; it is not started for it.
    if (m_pMain == nullptr || !m_pMain->m_bHasWaveOut || e == nullptr || !e->m_bAudio || m_bStop ||
        !IsNormalForwardPlay())
        return FALSE;
    // The output of a reader that ended at its entry's end goes before a new one is made.
    if (m_pAudioThread != nullptr || m_nAudioThreadID.load() != 0)
        StopAudioLocked();
    if (!FindAudioStart(tFrame, dwVidOffset, bResync))
        return FALSE;
    auto* pAudio = new CAudioThread(m_pMain, m_pMain->m_byAudioBuf[2]);
    {
        zr::CsLock queue(&m_csQueue);
        m_pAudioThread = pAudio;
    }
    m_pAudioEntry = e;
    SelectAudioChannel(e);
    // Cleared here, not by the reader: a stop that comes before the reader runs must not be lost.
    m_bAudioStop = 0;
    ResetEvent(m_hAudioWake);
    const uintptr_t h = _beginthreadex(nullptr, 0, LocalAudioReaderThread, this, 0, &m_nAudioThreadID);
    if (h == 0)
    {
        StopAudioLocked();
        return FALSE;
    }
    m_hAudioThread = reinterpret_cast<HANDLE>(h);
    return TRUE;
}

void CLocalPlayer::SelectAudioChannel(const PlayListEntry* e)
{
    const DWORD dwMask = e->m_dwAudioMask & 0xFFFFu;
    const int nChannel = m_pMain->m_nAudioChannel;
    if (nChannel >= 0 && nChannel < MAX_VIDEO_CHANNELS && ((dwMask >> nChannel) & 1))
        return;
    if (dwMask != 0)
        m_pMain->m_nAudioChannel = std::countr_zero(dwMask);
}

BOOL CLocalPlayer::FindAudioStart(DWORD tFrame, DWORD dwVidOffset, BOOL bResync)
{
    const PlayListEntry* e = m_pass->pEntry;
    DWORD dwStart = 0;
    // The index was read and checked when the entry's files were opened.
    if (e == nullptr || m_bStop || !FindLocalAudioStart(m_pass->set, e->m_nSegment, tFrame, dwVidOffset, &dwStart))
        return FALSE;
    m_dwAudStart = dwStart;
    if (bResync)
        m_bAudioResync = 1;
    return TRUE;
}

// ---- the reader -----------------------------------------------------------------------------------------

unsigned CLocalPlayer::AudioReaderThread()
{
    const PlayListEntry* e = m_pAudioEntry;
    CLocalAudioFile aud;
    if (e != nullptr && aud.Open(e->m_szAudPath, m_dwAudStart, e->m_dwAudEnd))
    {
        {
            zr::CsLock queue(&m_csQueue);
            if (m_pAudioThread != nullptr && m_pAudioThread->m_pPlayer != nullptr)
                m_pAudioThread->m_pPlayer->SilenceBuffer();
        }
        AudioClock clock;
        const auto index = [this](DWORD dwMask) { return m_pMain->GetAudioChannelIndex(dwMask); };
        LocalAudioRecord r;
        while (!m_bAudioStop && !aud.AtEnd())
        {
            if (m_bAudioResync)
                ResetAudioSync(clock);
            if (!aud.Next(index, &r))
                break; // the rest of the entry's sound is damaged
            if (!clock.bAnchored && !AcceptFirstAudio(r, clock))
                continue;
            QueueAudioBlock(r);
            const LONGLONG a = ((LONGLONG)(int32_t)(r.dwCaptureSec - e->m_tStart)) * 1000 +
                               (int32_t)r.dwCaptureUsec / 1024;
            if (!WaitAudioLead(a) || !WaitAudioDue(a, clock))
                break;
        }
    }
    // Last access to the object: StopAudio waits for it.
    m_nAudioThreadID = 0;
    return 0;
}

void CLocalPlayer::ResetAudioSync(AudioClock& clock)
{
    {
        zr::CsLock queue(&m_csQueue);
        if (m_pAudioThread != nullptr)
            m_pAudioThread->m_bMute = 0;
    }
    m_llVideoMs = 0;
    m_llAudioMs = 0;
    m_llAvOffset = 0;
    m_bAvOffsetSet = 0;
    m_bAudioResync = 0;
    clock = AudioClock();
}

bool CLocalPlayer::AcceptFirstAudio(const LocalAudioRecord& r, AudioClock& clock)
{
    const PlayListEntry* e = m_pAudioEntry;
    // Nothing from before the entry, nor of its first 200 ms.
    if (r.dwTime < e->m_tStart)
        return false;
    const LONGLONG llCapture = (LONGLONG)r.dwCaptureSec * 1000 + (int32_t)r.dwCaptureUsec / 1024;
    const LONGLONG llEntry = (LONGLONG)e->m_tStart * 1000 + e->m_dwFrameHeader84 / 1024;
    if (llCapture < llEntry + kFirstBlockAfterMs)
        return false;
    const LONGLONG a = ((LONGLONG)(int32_t)(r.dwCaptureSec - e->m_tStart)) * 1000 + (int32_t)r.dwCaptureUsec / 1024;
    clock.bAnchored = true;
    clock.llMediaAnchor = a - kAudioLeadIn;
    clock.dwWallAnchor = GetTickCount();
    return true;
}

void CLocalPlayer::QueueAudioBlock(const LocalAudioRecord& r)
{
    CVideoViewDlg* pVideo = m_pMain->m_pVideoWnd;
    const WORD wShown = pVideo != nullptr ? pVideo->GetChannelsOnPage() : 0;
    if (!r.bHasBlock || (r.dwMask & wShown) == 0)
        return; // none of the record's channels is shown, or the channel heard is not in it
    {
        zr::CsLock queue(&m_csQueue);
        if (m_pAudioThread != nullptr)
            m_pAudioThread->QueueBlock(r.block);
    }
    Sleep(0);
}

bool CLocalPlayer::AudioPaceCut() const
{
    // Outside normal forward play the next block is read at once (the path is being stopped).
    const int nMode = m_nPlayMode;
    return m_nSpeed != 1 || nMode == LPLAY_PAUSE || nMode == LPLAY_SLOW_BACKWARD || nMode == LPLAY_SLOW_FORWARD;
}

bool CLocalPlayer::WaitAudioLead(LONGLONG a)
{
    m_llAudioMs = a;
    if (m_llVideoMs <= 0 || a <= 0)
        return !m_bAudioStop;
    if (!m_bAvOffsetSet)
    {
        m_llAvOffset = m_llVideoMs - a;
        m_bAvOffsetSet = 1;
    }
    // Too far ahead of the picture: held until the picture has caught up.
    if (a + m_llAvOffset - m_llVideoMs <= kAudioLeadMax)
        return !m_bAudioStop;
    while (!m_bAudioStop && !AudioPaceCut() && !m_bFreeRun && a + m_llAvOffset - m_llVideoMs >= kAudioLeadResume)
        WaitForSingleObject(m_hAudioWake, kAudioStepMs);
    return !m_bAudioStop;
}

bool CLocalPlayer::WaitAudioDue(LONGLONG a, AudioClock& clock)
{
    const DWORD dwStart = GetTickCount();
    while (!m_bAudioStop && !AudioPaceCut() && !m_bFreeRun)
    {
        const DWORD dwNow = GetTickCount();
        const LONGLONG llLeft = (a - clock.llMediaAnchor) - (LONGLONG)(DWORD)(dwNow - clock.dwWallAnchor);
        if (llLeft <= 0)
            break;
        if (dwNow - dwStart > kAudioGiveUpMs)
        {
            // A gap in the sound: go on from this block.
            clock.llMediaAnchor = a;
            clock.dwWallAnchor = dwNow;
            break;
        }
        WaitForSingleObject(m_hAudioWake, (DWORD)std::min<LONGLONG>(llLeft, kAudioStepMs));
    }
    return !m_bAudioStop;
}
