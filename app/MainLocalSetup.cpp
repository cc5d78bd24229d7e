// The LSetup button: the local setup frame over m_localSetup, and what its OK applies.
#include "MainDlg.h"

#include "BookmarkFile.h"
#include "ConnectHistory.h"
#include "DvrConnection.h"
#include "LocalSetupDlg.h"
#include "NoticeTable.h"
#include "ScreenLayoutFile.h"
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

// The files of the Log folder that hold the user's own settings and history, which a new storage root takes
// along. The bookmarks are not among them: each marks a recording, and the bookmark list drops a bookmark
// whose recording is not in its root's Download folder, so they stay in the old root with the recordings.
const char* const kCarriedLogFiles[] = {"zr7400.log", SCREEN_LAYOUT_FILE, CONNECT_HISTORY_FILE,
                                        CONNECT_HISTORY100_FILE};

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

// Whether the root keeps what the user saved that a new root does not take along: pictures, recordings, or a
// bookmark.
bool KeepsSavedWork(const CString& strRoot)
{
    if (HoldsEntries(strRoot + "\\Saved\\") || HoldsEntries(strRoot + "\\Download\\"))
    {
        return true;
    }
    for (const BookmarkRecord& record : ReadBookmarkFile(BookmarkFilePath(std::string((LPCSTR)strRoot))))
    {
        if (record.m_bUsed == 1)
        {
            return true;
        }
    }
    return false;
}
} // namespace

void CMainDlg::OpenLocalSetup()
{
    // One frame at a time: a second one would take the pointer of the first, which would then never be freed
    // and whose end would apply the setup a second time.
    if (m_pLocalSetupDlg != nullptr)
    {
        return;
    }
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
    const CString strOld = m_strLocation;
    const CString strMissing = MakeStorageFolders(strRoot);
    const CString strNotCopied = SwitchStorageRoot(strOld, strRoot, !bSameFolder);
    // The boxes come once the new root is in force: while one is open, records go to the new root's log.
    TellStorageMove(strOld, strMissing, strNotCopied, !bSameFolder);
}

CString CMainDlg::SwitchStorageRoot(const CString& strOld, const CString& strRoot, bool bCarry)
{
    // No record of the link or the local player falls between the copy of the client log and the switch.
    std::lock_guard<std::mutex> lock(m_csClientLog);
    const CString strNotCopied = bCarry && m_bLogDirOk ? CarryLogFiles(strOld, strRoot) : CString();
    SetStorageRoot(strRoot);
    return strNotCopied;
}

void CMainDlg::TellStorageMove(const CString& strOld, const CString& strMissing, const CString& strNotCopied,
                               bool bOtherFolder)
{
    if (!strMissing.IsEmpty())
    {
        ShowStorageNotice(STORAGE_FOLDER_NOT_MADE, strMissing, CString());
    }
    if (!strNotCopied.IsEmpty())
    {
        ShowStorageNotice(STORAGE_FILES_NOT_COPIED, MapWindowsPath(strOld + "\\Log").c_str(), strNotCopied);
    }
    if (bOtherFolder && KeepsSavedWork(strOld))
    {
        // Pictures and recordings can be large: they are not copied, and the user is told where they are.
        ShowStorageNotice(STORAGE_LEFT_BEHIND, FolderPath(strOld).c_str(), CString());
    }
}

CString CMainDlg::CarryLogFiles(const CString& strFrom, const CString& strTo)
{
    CString strNotCopied;
    for (const char* pszName : kCarriedLogFiles)
    {
        const CString strSource = strFrom + "\\Log\\" + pszName;
        const CString strTarget = strTo + "\\Log\\" + pszName;
        // A file the new root holds already is its own and stays as it is (so does the same folder chosen
        // again under another name).
        if (GetFileAttributesA(strSource) == INVALID_FILE_ATTRIBUTES ||
            GetFileAttributesA(strTarget) != INVALID_FILE_ATTRIBUTES)
        {
            continue;
        }
        if (!CopyFileA(strSource, strTarget, TRUE))
        {
            strNotCopied += CString(strNotCopied.IsEmpty() ? "" : ", ") + pszName;
        }
    }
    return strNotCopied;
}
