// The listened channel: which channels carry audio, the SelAudio walk, keeping the choice on what the video
// window shows, the audio mark's state and the index of the listened channel's block in an audio message.
//
// m_nAudioChannel and m_nAudioChannelMask are atomics: the main thread, the receive thread (live audio) and
// the audio readers all move them. The video window is asked under m_csVideoWnd, so a call from another
// thread never reaches a window that is being rebuilt.
#include "mediahost.h"

#include "DvrConnection.h"
#include "videoviewdlg.h"

namespace
{
// One more than the highest channel of the mask (1 to 16; 0 for an empty mask).
int TopOfMask(DWORD dwMask)
{
    int nTop = 0;
    for (int ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
    {
        if ((dwMask >> ch) & 1)
            nTop = ch + 1;
    }
    return nTop;
}

// The next channel after nChannel below nTop, wrapping to 0 (-1 and anything at or above nTop - 1 give 0).
int NextBelow(int nChannel, int nTop)
{
    const int nNext = nChannel + 1;
    return nNext >= nTop || nNext < 0 ? 0 : nNext;
}
} // namespace

const PlayListEntry* CMainDlgMedia::GetFirstPlayListEntry()
{
    zr::CsLock guard(&m_csVideoWnd);
    const CVideoViewDlg* pVideo = m_pVideoWnd;
    const PlayListEntry* pEntry = pVideo != nullptr ? pVideo->m_pPlayListHead.load() : nullptr;
    // The head is the entry being played; the list starts where the previous-links end. A list of more
    // entries than any play list holds is not followed further.
    for (UINT nSteps = 0; pEntry != nullptr && pEntry->m_pPrev != nullptr && nSteps < MAX_EVENT_ITEMS; ++nSteps)
        pEntry = pEntry->m_pPrev;
    return pEntry != nullptr && pEntry->m_bValid == 1 ? pEntry : nullptr;
}

DWORD CMainDlgMedia::GetAudioMask()
{
    DWORD dwMask = 0;
    if (HasLocalPlayer())
    {
        if (const PlayListEntry* pFirst = GetFirstPlayListEntry())
            dwMask = pFirst->m_dwAudioMask;
    }
    if (dwMask == 0)
        dwMask = GetAudioChannels();
    return dwMask & 0xFFFF;
}

BOOL CMainDlgMedia::IsChannelAudible(int nChannel, DWORD dwMask)
{
    if (nChannel < 0 || nChannel >= MAX_VIDEO_CHANNELS)
        return FALSE;
    zr::CsLock guard(&m_csVideoWnd);
    CVideoViewDlg* pVideo = m_pVideoWnd;
    return pVideo != nullptr && pVideo->IsChannelOnPage((UINT)nChannel, (UINT)dwMask);
}

void CMainDlgMedia::NextAudioChannel()
{
    const DWORD dwMask = GetAudioMask();
    if (dwMask == 0)
        return;
    const int nTop = TopOfMask(dwMask);
    int nChannel = m_nAudioChannel;
    for (int i = 0; i < nTop + 1; ++i)
    {
        nChannel = NextBelow(nChannel, nTop);
        if (IsChannelAudible(nChannel, dwMask))
        {
            m_nAudioChannel = nChannel;
            return;
        }
    }
    m_nAudioChannel = -1;
}

void CMainDlgMedia::UpdateAudioChannel(BYTE bForce)
{
    const DWORD dwMask = GetAudioMask();
    if (bForce != 1 && dwMask == m_nAudioChannelMask)
        return;
    if (dwMask == 0)
    {
        m_nAudioChannelMask = 0;
        return;
    }
    // The listened channel is tested before the first step, so a channel that is still audible stays.
    const int nTop = TopOfMask(dwMask);
    int nChannel = m_nAudioChannel;
    for (int i = 0; i < nTop + 1; ++i)
    {
        if (IsChannelAudible(nChannel, dwMask))
        {
            m_nAudioChannel = nChannel;
            m_nAudioChannelMask = dwMask;
            return;
        }
        nChannel = NextBelow(nChannel, nTop);
    }
    m_nAudioChannel = -1;
    m_nAudioChannelMask = dwMask;
}

int CMainDlgMedia::GetChannelAudioState(int nMode, int nChannel)
{
    if (nChannel < 0 || nChannel >= MAX_VIDEO_CHANNELS)
        return -1;
    DWORD dwMask = 0;
    if (nMode == VIEW_LIVE || nMode == VIEW_REMOTE_PLAY)
    {
        if (!HasConnection())
            return -1;
        dwMask = GetAudioChannels();
    }
    else if (nMode == VIEW_LOCAL_PLAY)
    {
        if (!HasLocalPlayer())
            return -1;
        const PlayListEntry* pFirst = GetFirstPlayListEntry();
        dwMask = pFirst != nullptr ? pFirst->m_dwAudioMask : 0;
    }
    else
    {
        return -1;
    }
    if (!((dwMask >> nChannel) & 1))
        return 0;
    return nChannel == m_nAudioChannel ? 2 : 1;
}

UINT CMainDlgMedia::GetAudioChannelIndex(DWORD dwMask)
{
    UINT nIndex = 0;
    for (int ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
    {
        if (!((dwMask >> ch) & 1))
            continue;
        // No listened channel: the first channel of the mask becomes it.
        int nNone = -1;
        if (nIndex == 0 && m_nAudioChannel.compare_exchange_strong(nNone, ch))
            return nIndex;
        if (m_nAudioChannel == ch)
            return nIndex;
        ++nIndex;
    }
    return nIndex;
}
