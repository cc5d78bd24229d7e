#include "AppState.h"

#include "afxres.h"

#include <cstring>

CAppState::CAppState()
{
    memset(m_byOpacity, OPACITY_DEFAULT, sizeof(m_byOpacity));
    memset(m_byAudioBuf, AUDIO_BUF_DEFAULT, sizeof(m_byAudioBuf));
}

CString CAppState::GetStorageRoot() const
{
    std::lock_guard<std::mutex> lock(m_csLocation);
    return m_strLocation;
}

void CAppState::SetStorageRoot(const CString& strRoot)
{
    std::lock_guard<std::mutex> lock(m_csLocation);
    m_strLocation = strRoot;
}

DWORD CAppState::GetUsertimeToTime_t(const UserTime* pTime)
{
    return UsertimeToTime_t(pTime, m_nUtcOffsetHour, m_nUtcOffsetMin, m_nUtcOffsetSec);
}

void CAppState::LoadResString(CString& strText, UINT nStringId)
{
    zr::ResourceHandleScope scope(m_hResDll);
    strText.LoadString(nStringId);
}

void CAppState::LoadResStringSpaced(CString& strText, UINT nStringId)
{
    CString strLoaded;
    LoadResString(strLoaded, nStringId);
    strText = " ";
    strText += strLoaded;
}
