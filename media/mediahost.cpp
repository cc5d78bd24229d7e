// The main window's part that the video subsystem reads, and the loading of the decoding library.
#include "mediahost.h"

#include "DvrConnection.h"
#include "afxffmpeg.h"
#include "textconv.h"

#include <cstring>

CMainDlgMedia::CMainDlgMedia()
{
    InitializeCriticalSection(&m_csCodec);
}

CMainDlgMedia::~CMainDlgMedia()
{
    DeleteCriticalSection(&m_csCodec);
}

BOOL CMainDlgMedia::IsLiveChannelBlocked(UINT nChannel)
{
    const CDvrConnection* pConn = m_pConnection;
    if (pConn == nullptr || nChannel >= MAX_VIDEO_CHANNELS)
        return FALSE;
    if ((pConn->m_wVideoLossMask >> nChannel) & 1)
        return TRUE;
    const int nAccount = pConn->m_nAccountIdx;
    // An account index outside the tables grants nothing.
    if (nAccount < 0 || nAccount >= ACCOUNT_SLOTS)
        return TRUE;
    if (pConn->m_byRights[5][nAccount] == 0 && pConn->m_dbChange.m_byCovert[nChannel] == 1)
        return TRUE;
    size_t nIndex = (size_t)nAccount * 16 + nChannel;
    return nIndex >= NETLIVE_CH_CHANGE_SIZE || pConn->m_netLiveChChange[nIndex] == 0;
}

BOOL CMainDlgMedia::IsLiveOn()
{
    return m_pConnection != nullptr && m_pConnection->m_bLiveOn;
}

LONG CMainDlgMedia::GetPlayClockTime(int)
{
    return 0;
}

BOOL CMainDlgMedia::IsRemotePlayOn()
{
    const CDvrConnection* pConn = m_pConnection;
    return pConn != nullptr && pConn->m_bPlayOn != 0;
}

BOOL CMainDlgMedia::HasConnection()
{
    return m_pConnection != nullptr;
}

BOOL CMainDlgMedia::HasLocalPlayer()
{
    return FALSE;
}

DWORD CMainDlgMedia::GetAudioChannels()
{
    return m_pConnection != nullptr ? m_pConnection->m_dwAudioChannels : 0;
}

BOOL CMainDlgMedia::IsUnicodeNames()
{
    return m_pConnection != nullptr && m_pConnection->m_bUnicodeNames != 0;
}

void CMainDlgMedia::GetRecorderCameraName(UINT nChannel, char* pszName, int nSize)
{
    if (pszName == nullptr || nSize <= 0)
        return;
    memset(pszName, 0, (size_t)nSize);
    const CDvrConnection* pConn = m_pConnection;
    if (pConn == nullptr || nChannel >= MAX_VIDEO_CHANNELS)
        return;
    char szName[128] = {};
    if (pConn->m_bUnicodeNames)
    {
        // The channel's 128-byte UTF-16BE name, the channels one after the other.
        const BYTE* pSrc = pConn->m_dbChange2 + (size_t)nChannel * 128;
        int n = Utf16BeLength(pSrc, 128);
        Utf16BeToAnsi(pSrc, szName, n);
        TrimDbcsTail(szName, n);
    }
    else
    {
        const char* pSrc = pConn->m_dbChange.m_szCamName[nChannel];
        memcpy(szName, pSrc, strnlen(pSrc, 32));
    }
    strncpy(pszName, szName, (size_t)nSize - 1);
}

BOOL CMainDlgMedia::IsNormalForwardPlay(int nViewMode)
{
    if (nViewMode == 2 && m_pConnection != nullptr)
        return m_pConnection->m_nPlayMode == 3 && m_pConnection->m_nPlaySpeed == 1;
    return FALSE;
}

void LoadCodecModules(CMainDlgMedia* pMain)
{
    if (pMain == nullptr)
        return;
    ZrFfmpegRegisterModules();
    pMain->m_hAvcodec = nullptr;
    pMain->m_hAvformat = nullptr;
    pMain->m_hAvutil = nullptr;
    pMain->m_hSwscale = nullptr;
    pMain->m_hAvcodec = LoadLibrary(ZR_AVCODEC_MODULE);
    pMain->m_hAvformat = LoadLibrary(ZR_AVFORMAT_MODULE);
    pMain->m_hAvutil = LoadLibrary(ZR_AVUTIL_MODULE);
    pMain->m_hSwscale = LoadLibrary(ZR_SWSCALE_MODULE);
    if (pMain->m_hAvcodec != nullptr)
    {
        FARPROC pfn = GetProcAddress(pMain->m_hAvcodec, "avcodec_init");
        if (pfn != nullptr)
            reinterpret_cast<PFN_avcodec_init>(reinterpret_cast<void*>(pfn))();
    }
    if (pMain->m_hAvformat != nullptr)
    {
        FARPROC pfn = GetProcAddress(pMain->m_hAvformat, "av_register_all");
        if (pfn != nullptr)
            reinterpret_cast<PFN_av_register_all>(reinterpret_cast<void*>(pfn))();
    }
}

void FreeCodecModules(CMainDlgMedia* pMain)
{
    if (pMain == nullptr)
        return;
    HMODULE* handles[] = {&pMain->m_hAvcodec, &pMain->m_hAvformat, &pMain->m_hAvutil, &pMain->m_hSwscale};
    for (HMODULE* h : handles)
    {
        if (*h != nullptr)
            FreeLibrary(*h);
        *h = nullptr;
    }
}
