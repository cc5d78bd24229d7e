// The LSetup button: the local setup frame over m_localSetup, and what its OK applies.
#include "MainDlg.h"

#include "DvrConnection.h"
#include "LocalSetupDlg.h"
#include "videoviewdlg.h"

#include <cstring>

namespace
{
constexpr int kClientLogSettingsChanged = 1;
} // namespace

void CMainDlg::OpenLocalSetup()
{
    m_btnLSetup.SetState(SKIN_SELECTED);
    if (m_pConnection != nullptr && m_pConnection->m_bDbBusy)
    {
        m_btnLSetup.SetState(SKIN_NORMAL);
        return;
    }
    m_pLocalSetupDlg = new CLocalSetupDlg(this, &m_localSetup, m_byOpacity[OPACITY_LOCAL_SETUP]);
    const INT_PTR result = m_pLocalSetupDlg->DoModal();
    ApplyLocalSetup(result);
    delete m_pLocalSetupDlg;
    m_pLocalSetupDlg = nullptr;
    m_btnLSetup.SetState(SKIN_NORMAL);
}

void CMainDlg::ApplyLocalSetup(INT_PTR nResult)
{
    if (nResult != IDOK)
    {
        // Edits are dropped: the record again holds the settings in force.
        FillLocalSetupRecord();
        return;
    }
    const LocalSetupRecord& r = m_localSetup;
    if (r.m_byDrawMode != m_nDrawMode)
    {
        m_nDrawMode = r.m_byDrawMode;
        RebuildVideoWindow();
    }
    m_nDateFormat = r.m_byDateFormat;
    m_nSaveFormat = r.m_bySaveFormat;
    m_bMaxAlarm = r.m_byMaxAlarm;
    if (!m_bRemovableMedia)
    {
        char location[MAX_PATH];
        std::memcpy(location, r.m_szLocation, sizeof(location));
        location[sizeof(location) - 1] = '\0';
        SetStorageRoot(location);
    }
    std::memcpy(m_byOpacity, r.m_byOpacity, sizeof(m_byOpacity));
    std::memcpy(m_byAudioBuf, r.m_byAudioBuf, sizeof(m_byAudioBuf));
    std::memcpy(m_byDeinterlace, r.m_byDeinterlace, sizeof(m_byDeinterlace));
    m_nHourSystem = r.m_byHourSystem;
    m_bWatermark = r.m_byWatermark;
    for (int i = 0; i < MAX_VIDEO_CHANNELS; ++i)
    {
        char name[MAX_PATH];
        std::memcpy(name, r.m_szCameraName[i], sizeof(name));
        name[sizeof(name) - 1] = '\0';
        SetCameraName(i, name);
    }
    if (!m_bRemovableMedia)
    {
        SaveLocalSetup();
        WriteClientLog(CLIENT_LOG_SETTINGS, kClientLogSettingsChanged, nullptr, nullptr);
    }
}
