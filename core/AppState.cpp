#include "AppState.h"

#include "afxfile.h"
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
    // The root is kept, shown and stored as the folder it is on this system ("C:\ZR7400" of the settings'
    // default is the home folder's ZR7400); a root that names no folder here is kept as it was given.
    const std::string strMapped = MapWindowsPath(strRoot);
    std::lock_guard<std::mutex> lock(m_csLocation);
    m_strLocation = strMapped.empty() ? strRoot : CString(strMapped.c_str());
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
