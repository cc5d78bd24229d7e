// The listened channel: which channel's sound is heard, kept among the channels that carry sound and are
// shown on the video window's page.
#include "mediahost.h"
#include "videoviewdlg.h"

#include <bit>

namespace
{

// One more than the highest channel of the mask (1 to 16); the mask is not 0.
int TopOfMask(DWORD dwMask)
{
    return int(std::bit_width(dwMask & 0xFFFFu));
}

// The channel after nChannel, wrapping from the top (or above) to 0; -1 becomes 0.
int NextChannel(int nChannel, int nTop)
{
    return (nChannel < 0 || nChannel >= nTop - 1) ? 0 : nChannel + 1;
}

} // namespace

BOOL CMainDlgMedia::GetLocalPlayAudioMask(DWORD*)
{
    return FALSE;
}

DWORD CMainDlgMedia::GetAudioMask()
{
    DWORD dwMask = 0;
    if (HasLocalPlayer() && GetLocalPlayAudioMask(&dwMask) && dwMask != 0)
        return dwMask & 0xFFFFu;
    return GetAudioChannels() & 0xFFFFu;
}

// Heard only when it carries sound and is shown on the current page. The video window is asked under
// m_csVideoWnd: the receive thread and the audio readers call this while the main thread may be replacing
// the window.
BOOL CMainDlgMedia::IsChannelAudible(int nChannel, DWORD dwMask)
{
    if (nChannel < 0)
        return FALSE;
    zr::CsLock guard(&m_csVideoWnd);
    CVideoViewDlg* pVideo = m_pVideoWnd;
    return pVideo != nullptr && pVideo->IsChannelOnPage(UINT(nChannel), UINT(dwMask));
}

void CMainDlgMedia::NextAudioChannel()
{
    const DWORD dwMask = GetAudioMask();
    if (dwMask == 0)
        return;
    const int nTop = TopOfMask(dwMask);
    for (int i = 0; i <= nTop; ++i)
    {
        const int nChannel = NextChannel(m_nAudioChannel, nTop);
        m_nAudioChannel = nChannel;
        if (IsChannelAudible(nChannel, dwMask))
            return;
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
    const int nTop = TopOfMask(dwMask);
    for (int i = 0; i <= nTop; ++i)
    {
        // The current channel is tested first: one that is still heard stays.
        if (IsChannelAudible(m_nAudioChannel, dwMask))
        {
            m_nAudioChannelMask = dwMask;
            return;
        }
        m_nAudioChannel = NextChannel(m_nAudioChannel, nTop);
    }
    m_nAudioChannel = -1;
    m_nAudioChannelMask = dwMask;
}

DWORD CMainDlgMedia::GetAudioChannelIndex(DWORD dwMask)
{
    DWORD nIndex = 0;
    for (int ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
    {
        if (!((dwMask >> ch) & 1))
            continue;
        int nExpected = -1;
        // No channel listened to: the first one with sound becomes it (only if still none meanwhile).
        if (m_nAudioChannel.compare_exchange_strong(nExpected, ch) || nExpected == ch)
            return nIndex;
        ++nIndex;
    }
    return nIndex;
}

int CMainDlgMedia::GetChannelAudioState(int nMode, int nChannel)
{
    DWORD dwMask = 0;
    if (nMode == 1 || nMode == 2)
    {
        if (!HasConnection())
            return -1;
        dwMask = GetAudioChannels();
    }
    else if (nMode == 3)
    {
        if (!HasLocalPlayer())
            return -1;
        if (!GetLocalPlayAudioMask(&dwMask))
            return 0;
    }
    else
    {
        return -1;
    }
    if (nChannel < 0 || nChannel >= MAX_VIDEO_CHANNELS || !((dwMask >> nChannel) & 1))
        return 0;
    return nChannel == m_nAudioChannel ? 2 : 1;
}
