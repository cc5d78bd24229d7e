// What the video side reads of the link: one consistent reading of the flags, masks and rights it draws by,
// the recorder's camera names, and the PTZ channel that a click or a page change picks.
#include "DvrConnection.h"

#include "textconv.h"

#include <cstring>

namespace
{
// The account's byte of a per-account channel table; 0 for an account outside the tables.
BYTE AccountChannelByte(const BYTE* pTable, size_t nSize, int nAccount, UINT nChannel)
{
    if (nAccount < 0)
        return 0;
    const size_t nIndex = (size_t)nAccount * MAX_CHANNELS + nChannel;
    return nIndex < nSize ? pTable[nIndex] : 0;
}
} // namespace

bool CDvrConnection::IsLiveChannelBlocked(UINT nChannel) const
{
    if (nChannel >= (UINT)MAX_CHANNELS)
        return false;
    zr::CsLock lock(&m_csRecords);
    if ((m_wVideoLossMask >> nChannel) & 1)
        return true;
    const int nAccount = m_nAccountIdx;
    // An account index outside the tables grants nothing.
    if (nAccount < 0 || nAccount >= ACCOUNT_SLOTS)
        return true;
    if (m_byRights[5][nAccount] == 0 && m_dbChange.m_byCovert[nChannel] == 1)
        return true;
    return AccountChannelByte(m_netLiveChChange, NETLIVE_CH_CHANGE_SIZE, nAccount, nChannel) == 0;
}

WORD CDvrConnection::GetNetLiveChannels() const
{
    zr::CsLock lock(&m_csRecords);
    WORD wChannels = 0;
    for (UINT ch = 0; ch < (UINT)MAX_CHANNELS; ++ch)
    {
        if (AccountChannelByte(m_netLiveChChange, NETLIVE_CH_CHANGE_SIZE, m_nAccountIdx, ch) == 1)
            wChannels |= (WORD)(1u << ch);
    }
    return wChannels;
}

LinkViewState CDvrConnection::GetViewState() const
{
    LinkViewState st;
    st.bConnection = true;
    st.bLiveOn = m_bLiveOn != 0;
    st.bPlayOn = m_bPlayOn != 0;
    st.bHelloAccepted = m_bHelloAccepted != 0;
    st.bChannelMask = m_bChannelMask != 0;
    st.bLiveFreeze = m_bLiveFreeze != 0;
    st.bPtzPanel = m_pPtzDlg != nullptr;
    st.bUnicodeNames = m_bUnicodeNames != 0;
    st.bNormalForward = m_nPlayMode == 3 && m_nPlaySpeed == 1;
    st.wVideoLoss = m_wVideoLossMask;
    st.dwAudioChannels = m_dwAudioChannels;
    st.nPtzChannel = m_nPtzChannel;
    st.nPtzAck = m_nPtzAck;
    zr::CsLock lock(&m_csRecords);
    st.wNetLive = GetNetLiveChannels();
    for (UINT ch = 0; ch < (UINT)MAX_CHANNELS; ++ch)
    {
        const WORD bit = (WORD)(1u << ch);
        if (IsLiveChannelBlocked(ch))
            st.wLiveBlocked |= bit;
        if (m_camInfoChange[ch] == 1)
            st.wCameraOff |= bit;
    }
    return st;
}

void CDvrConnection::GetCameraName(UINT nChannel, char* pszName, int nSize) const
{
    if (pszName == nullptr || nSize <= 0)
        return;
    memset(pszName, 0, (size_t)nSize);
    if (nChannel >= (UINT)MAX_CHANNELS)
        return;
    char szName[128] = {};
    zr::CsLock lock(&m_csRecords);
    if (m_bUnicodeNames)
    {
        // The channel's 128-byte UTF-16BE name, the channels one after the other.
        const BYTE* pSrc = m_dbChange2 + (size_t)nChannel * 128;
        int n = Utf16BeLength(pSrc, 128);
        Utf16BeToAnsi(pSrc, szName, n);
        TrimDbcsTail(szName, n);
    }
    else
    {
        const char* pSrc = m_dbChange.m_szCamName[nChannel];
        memcpy(szName, pSrc, strnlen(pSrc, 32));
    }
    strncpy(pszName, szName, (size_t)nSize - 1);
}

void CDvrConnection::SetPtzChannel(int nChannel, bool bResetAck)
{
    if (bResetAck)
        m_nPtzAck = 0;
    m_nPtzChannel = nChannel;
}
