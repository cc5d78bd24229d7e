// The main window's part that the video subsystem reads, and the loading of the decoding library.
#include "mediahost.h"
#include "snapshot.h"

#include "DvrConnection.h"
#include "afxffmpeg.h"

#include <cstring>

// Holds the locks, camera names and library handles that the video side reads from the main
// window, and answers its questions about the connection. The live, playback and audio answers go
// through GetLinkViewState, which asks the connection or returns a default state without one, so
// overriding that method changes them together. Each answer takes a new state, so two calls may
// describe different moments. LoadCodecModules fills the module handles at start-up and
// FreeCodecModules releases them at shut-down.
CMainDlgMedia::CMainDlgMedia()
{
    InitializeCriticalSection(&m_csCodec);
    InitializeCriticalSection(&m_csVideoWnd);
    InitializeCriticalSection(&m_csCameraName);
}

CMainDlgMedia::~CMainDlgMedia()
{
    DeleteCriticalSection(&m_csVideoWnd);
    // Waits for snapshot jobs still running, so this comes before the codec and camera name locks
    // are deleted.
    DeleteSnapshotJobs();
    DeleteCriticalSection(&m_csCodec);
    DeleteCriticalSection(&m_csCameraName);
}

void CMainDlgMedia::SetCameraName(int nChannel, const char* pszName)
{
    if (nChannel < 0 || nChannel >= MAX_VIDEO_CHANNELS)
        return;
    EnterCriticalSection(&m_csCameraName);
    // Both copies change within one hold of the lock, so a decoder holding it never compares a new
    // name with an old one.
    m_strCameraName[nChannel] = pszName != nullptr ? pszName : "";
    CopyTextField(m_szCameraName[nChannel], sizeof(m_szCameraName[nChannel]), pszName);
    LeaveCriticalSection(&m_csCameraName);
}

BOOL CMainDlgMedia::HasCameraName(UINT nChannel) const
{
    // A negative channel number converted to UINT becomes very large, so this one test refuses it
    // too.
    if (nChannel >= (UINT)MAX_VIDEO_CHANNELS)
        return FALSE;
    EnterCriticalSection(&m_csCameraName);
    const BOOL bHas = m_strCameraName[nChannel].IsEmpty() ? FALSE : TRUE;
    LeaveCriticalSection(&m_csCameraName);
    return bHas;
}

LinkViewState CMainDlgMedia::GetLinkViewState()
{
    const CDvrConnection* pConn = m_pConnection;
    return pConn != nullptr ? pConn->GetViewState() : LinkViewState{};
}

void CMainDlgMedia::SetPtzChannel(int nChannel, bool bResetAck)
{
    if (CDvrConnection* pConn = m_pConnection)
        pConn->SetPtzChannel(nChannel, bResetAck);
}

BOOL CMainDlgMedia::IsLiveChannelBlocked(UINT nChannel)
{
    // The range test comes first and keeps the shift within the mask. With wLiveBlocked 0x0005,
    // channels 0 and 2 are blocked and channel 1 is not.
    return nChannel < MAX_VIDEO_CHANNELS && ((GetLinkViewState().wLiveBlocked >> nChannel) & 1);
}

BOOL CMainDlgMedia::IsLiveOn()
{
    return GetLinkViewState().bLiveOn;
}

LONG CMainDlgMedia::GetPlayClockTime(int)
{
    return 0;
}

BOOL CMainDlgMedia::IsRemotePlayOn()
{
    return GetLinkViewState().bPlayOn;
}

BOOL CMainDlgMedia::HasConnection()
{
    return GetLinkViewState().bConnection;
}

BOOL CMainDlgMedia::HasLocalPlayer()
{
    return m_pLocalPlayer != nullptr;
}

DWORD CMainDlgMedia::GetAudioChannels()
{
    return GetLinkViewState().dwAudioChannels;
}

BOOL CMainDlgMedia::IsUnicodeNames()
{
    return GetLinkViewState().bUnicodeNames;
}

void CMainDlgMedia::GetRecorderCameraName(UINT nChannel, char* pszName, int nSize)
{
    // Cleared before the connection is asked, so the caller gets an empty name when there is none.
    if (pszName != nullptr && nSize > 0)
        memset(pszName, 0, (size_t)nSize);
    if (const CDvrConnection* pConn = m_pConnection)
        pConn->GetCameraName(nChannel, pszName, nSize);
}

BOOL CMainDlgMedia::IsNormalForwardPlay(int nViewMode)
{
    return nViewMode == 2 /* remote playback */ && GetLinkViewState().bNormalForward;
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
    // Pointers to the members, not copies of the handles, so that the loop clears the members
    // themselves and a second call frees nothing.
    HMODULE* handles[] = {&pMain->m_hAvcodec, &pMain->m_hAvformat, &pMain->m_hAvutil, &pMain->m_hSwscale};
    for (HMODULE* h : handles)
    {
        if (*h != nullptr)
            FreeLibrary(*h);
        *h = nullptr;
    }
}
