// The LSetup button: the local setup frame over m_localSetup, and what its OK applies.
#include "MainDlg.h"

#include "DvrConnection.h"
#include "LocalSetupDlg.h"
#include "videoviewdlg.h"

#include "afxfile.h"

#include <cstring>
#include <string>

namespace
{
constexpr int kClientLogSettingsChanged = 1;

// A folder as this system writes it, without a closing '/': the same folder reads the same whichever form
// (the settings' "C:\ZR7400" or the chooser's "/home/ann/ZR7400/") named it.
std::string FolderPath(const CString& strFolder)
{
    std::string path = MapWindowsPath(strFolder);
    while (path.size() > 1 && path.back() == '/')
    {
        path.pop_back();
    }
    return path;
}

// Copies a file to a name that must not exist yet. The link's and the local player's threads hold the client
// log for a moment while they write a record: a copy that finds it held tries again a little later.
BOOL CopyNewFile(const CString& strFrom, const CString& strTo)
{
    constexpr int kTries = 50;
    for (int nTry = 1;; ++nTry)
    {
        if (CopyFileA(strFrom, strTo, TRUE))
        {
            return TRUE;
        }
        if (GetLastError() != ERROR_SHARING_VIOLATION || nTry == kTries)
        {
            return FALSE;
        }
        Sleep(2);
    }
}

// Whether the folder holds a file or a folder of its own.
bool HoldsEntries(const CString& strFolder)
{
    WIN32_FIND_DATAA find;
    HANDLE hFind = FindFirstFileA(strFolder + "*", &find);
    if (hFind == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    bool bHolds = false;
    do
    {
        const std::string name = find.cFileName;
        bHolds = name != "." && name != "..";
    } while (!bHolds && FindNextFileA(hFind, &find));
    FindClose(hFind);
    return bHolds;
}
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
        MoveStorageRoot(location);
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

void CMainDlg::MoveStorageRoot(const CString& strRoot)
{
    if (strRoot.IsEmpty())
    {
        return;
    }
    const bool bSameFolder = FolderPath(strRoot) == FolderPath(m_strLocation);
    const bool bAllFolders = m_bUpgradeDirOk && m_bLogDirOk && m_bSavedDirOk && m_bDownloadDirOk;
    if (bSameFolder && bAllFolders)
    {
        SetStorageRoot(strRoot);
        return;
    }
    // The new root's folders and the old root's files come first, and the root switches last: until then
    // a record that the link or the local player writes still goes below the old root, whose log is the one
    // carried over.
    const CString strOld = m_strLocation;
    MakeStorageFolders(strRoot);
    if (!bSameFolder && m_bLogDirOk)
    {
        CarryLogFiles(strOld, strRoot);
    }
    if (!bSameFolder && (HoldsEntries(strOld + "\\Saved\\") || HoldsEntries(strOld + "\\Download\\")))
    {
        // Pictures and recordings can be large: they are not copied, and the user is told where they are.
        MessageBox(CString("The pictures and recordings saved so far stay in the old storage folder:\n") +
                       FolderPath(strOld).c_str(),
                   "Storage folder", MB_OK | MB_ICONINFORMATION);
    }
    SetStorageRoot(strRoot);
}

void CMainDlg::CarryLogFiles(const CString& strFrom, const CString& strTo)
{
    const CString strFromLog = strFrom + "\\Log\\";
    const CString strToLog = strTo + "\\Log\\";
    WIN32_FIND_DATAA find;
    HANDLE hFind = FindFirstFileA(strFromLog + "*", &find);
    if (hFind == INVALID_HANDLE_VALUE)
    {
        return;
    }
    CString strNotCopied;
    do
    {
        const CString strTarget = strToLog + find.cFileName;
        // A file the new root holds already is its own and stays as it is (so does the same folder chosen
        // again under another name).
        if ((find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            GetFileAttributesA(strTarget) != INVALID_FILE_ATTRIBUTES)
        {
            continue;
        }
        if (!CopyNewFile(strFromLog + find.cFileName, strTarget))
        {
            strNotCopied += CString("\n") + find.cFileName;
        }
    } while (FindNextFileA(hFind, &find));
    FindClose(hFind);
    if (!strNotCopied.IsEmpty())
    {
        MessageBox(CString("These files cannot be copied to the new storage folder; they stay in ") +
                       MapWindowsPath(strFromLog).c_str() + ":" + strNotCopied,
                   "Storage folder", MB_OK | MB_ICONEXCLAMATION);
    }
}
