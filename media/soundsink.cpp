// The sound side of the link's media sink: the listened channel's block of each live audio message, the
// audio thread's start, stop and mute under the link's producer lock, and the end of the microphone sender.
#include "livesink.h"

#include "audiomike.h"
#include "audiothread.h"
#include "videoviewdlg.h"

void CLiveMediaSink::OnLiveAudio(CRITICAL_SECTION* pcsQueue, CAudioThread** ppAudio, const BYTE* pMessage,
                                 DWORD nLength)
{
    StreamHeader header;
    if (!ReadStreamHeader(pMessage, nLength, &header))
        return;
    m_pMain->UpdateAudioChannel(0);
    CVideoViewDlg* pVideo = m_pMain->m_pVideoWnd;
    const WORD wShown = pVideo != nullptr ? pVideo->GetChannelsOnPage() : 0;
    if ((header.m_dwAudioMask & wShown) == 0)
        return;
    EnterCriticalSection(pcsQueue);
    if (CAudioThread* pAudio = *ppAudio)
    {
        // A listened channel that is not in the message has no block here: nothing is played for it.
        const AudioBlock* pBlock =
            GetAudioBlock(pMessage, nLength, m_pMain->GetAudioChannelIndex(header.m_dwAudioMask));
        if (pBlock != nullptr)
            pAudio->QueueBlock(pBlock->m_bySamples);
    }
    LeaveCriticalSection(pcsQueue);
    Sleep(0);
}

void CLiveMediaSink::StartAudioThread(CRITICAL_SECTION* pcsQueue, CAudioThread** ppAudio, bool bLive)
{
    m_pMain->m_nAudioChannelMask = 0;
    StopAudioThread(pcsQueue, ppAudio, FALSE);
    if (!m_pMain->m_bHasWaveOut)
        return;
    // Built without the lock (it opens the sound device), handed over under it.
    auto* pAudio = new CAudioThread(m_pMain, m_pMain->m_byAudioBuf[bLive ? 0 : 1]);
    EnterCriticalSection(pcsQueue);
    if (*ppAudio != nullptr)
        StopWorker(*ppAudio, FALSE);
    *ppAudio = pAudio;
    LeaveCriticalSection(pcsQueue);
}

void CLiveMediaSink::StopAudioThread(CRITICAL_SECTION* pcsQueue, CAudioThread** ppAudio, BOOL bDrain)
{
    EnterCriticalSection(pcsQueue);
    StopWorker(*ppAudio, bDrain, 10);
    LeaveCriticalSection(pcsQueue);
}

void CLiveMediaSink::MuteAudioThread(CAudioThread* pAudio, BOOL bMute)
{
    if (pAudio == nullptr)
        return;
    pAudio->m_bMute = bMute ? 1 : 0;
    if (bMute)
    {
        pAudio->m_nWriteCount = 0;
        if (pAudio->m_pPlayer != nullptr)
            pAudio->m_pPlayer->SilenceBuffer();
    }
}

void CLiveMediaSink::StopMike(CAudioMikeThread** ppMike)
{
    if (CAudioMikeThread* pMike = *ppMike)
    {
        *ppMike = nullptr;
        pMike->DestroyWindow();
        delete pMike;
    }
}
