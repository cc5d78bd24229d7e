// CMainDlg's start-up and shut-down: the modules, the speaker, the skin, the video window and the storage
// folders on the way in; the end event, the modules and the speaker's own settings on the way out.
#include "MainDlg.h"

#include "MainLayout.h"
#include "MixerVolume.h"
#include "afxfile.h"
#include "afxmodule.h"
#include "afxres.h"
#include "videoviewdlg.h"

namespace
{
// Keeping the screen saver off while video runs is left to the desktop; the start-up and shut-down call
// this pair so that the place exists when it gets a body.
void SetScreenSaverActive(BOOL /*bActive*/) {}

// Creates the folder (and any missing folder above it); TRUE when it exists afterwards.
BOOL MakeStorageFolder(const CString& strPath)
{
    SHCreateDirectoryExA(nullptr, strPath, nullptr);
    const DWORD dwAttributes = GetFileAttributesA(strPath);
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
} // namespace

BOOL CMainDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_hIcon != nullptr)
    {
        SendMessage(WM_SETICON, 1, reinterpret_cast<LPARAM>(m_hIcon));
        SendMessage(WM_SETICON, 0, reinterpret_cast<LPARAM>(m_hIcon));
    }
    // The program always runs from a fixed disk here.
    m_bRemovableMedia = 0;

    m_nMonitorCount = 0;
    EnumDisplayMonitors(nullptr, nullptr, MonitorEnumProc, reinterpret_cast<LPARAM>(this));
    m_nPrimaryMonitor = FindPrimaryMonitor(m_monitors, m_nMonitorCount);
    m_nWindowWidth = MAIN_MIN_WIDTH;
    m_nWindowHeight = MAIN_MIN_HEIGHT;

    InitClient();

    SetWindowPos(nullptr, 0, 0, m_nWindowWidth, m_nWindowHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_HIDEWINDOW);
    LayoutMainWindow(0, 0, m_nWindowWidth, m_nWindowHeight);
    CenterWindow();
    ShowWindow(SW_SHOW);

    // The connect dialog runs from the modal loop, so the main window is painted behind it.
    PostMessage(WM_AUTO_LOCAL_SEARCH, 0, 0);
    return TRUE;
}

void CMainDlg::InitClient()
{
    SetScreenSaverActive(FALSE);
    m_hResDll = LoadLibrary("MrecRes.dll");
    LoadCodecModules(this);

    m_pMixer = new CMixerVolume();
    m_pMixer->Open();
    m_nSavedVolume = m_pMixer->GetVolume();
    m_bSavedMute = m_pMixer->GetMute() ? 1 : 0;
    m_pMixer->SetMute(false);
    m_bMute = 0;

    {
        zr::ResourceHandleScope resources(m_hResDll);
        LoadSkinBitmaps();
        SetupMainControls();
    }

    InitWorkspace();
    WriteClientLog(CLIENT_LOG_RECORD_SIZE, 1, 1, 0, nullptr, nullptr);
    SetWindowText(m_strProductName);

    m_bToolbarFolded = 0;
    if (m_btnTogDown.GetSafeHwnd() != nullptr)
    {
        m_btnTogDown.Enable(TRUE);
    }
    if (m_btnTogUp.GetSafeHwnd() != nullptr)
    {
        m_btnTogUp.Enable(FALSE);
    }
}

void CMainDlg::InitWorkspace()
{
    const RECT rcVideo = GetMainVideoArea(m_nWindowWidth, m_nWindowHeight);
    if (m_pVideoWnd == nullptr)
    {
        CVideoViewDlg* pVideo = new CVideoViewDlg(this);
        if (pVideo->Create(IDD_VIDEO_VIEW, this))
        {
            m_pVideoWnd = pVideo;
            pVideo->InitDisplay(MAX_VIDEO_CHANNELS);
            pVideo->SetOsdFont(13, 700, "Arial");
        }
        else
        {
            delete pVideo;
        }
    }
    else
    {
        m_pVideoWnd->SetFocus();
    }
    if (m_pVideoWnd != nullptr)
    {
        m_pVideoWnd->SetLayout(rcVideo.left, rcVideo.top, rcVideo.right, rcVideo.bottom, 1,
                               RGB(150, 150, 150));
    }

    LoadLocalSetup();
    FillLocalSetupRecord();

    m_bUpgradeDirOk = 0;
    m_bLogDirOk = 0;
    m_bSavedDirOk = 0;
    m_bDownloadDirOk = 0;
    if (m_bRemovableMedia)
    {
        m_bDownloadDirOk = 1;
    }
    else
    {
        static const char* const kFolders[] = {"\\Upgrade\\", "\\Log\\", "\\Saved\\", "\\Download\\"};
        BYTE* const pFlags[] = {&m_bUpgradeDirOk, &m_bLogDirOk, &m_bSavedDirOk, &m_bDownloadDirOk};
        for (int i = 0; i < 4; ++i)
        {
            const CString strFolder = m_strLocation + kFolders[i];
            if (!MakeStorageFolder(strFolder))
            {
                // The chain stops at the first folder that cannot be made: name it, rather than send the
                // user off to run the program with other rights.
                MessageBox("The folder cannot be created:\n" + strFolder, "Folder creation error...",
                           MB_OK | MB_ICONEXCLAMATION);
                break;
            }
            *pFlags[i] = 1;
        }
    }

    if (m_pVideoWnd != nullptr)
    {
        m_pVideoWnd->SetDrawMode(m_nDrawMode == 0 ? 1 : 0);
        m_pVideoWnd->SetDivision(14);
    }
    if (m_btnSplit[8].GetSafeHwnd() != nullptr)
    {
        m_btnSplit[8].SetState(SKIN_SELECTED);
    }
    if (m_btnLive.GetSafeHwnd() != nullptr)
    {
        m_btnLive.Enable(FALSE);
    }
    if (m_btnRSearch.GetSafeHwnd() != nullptr)
    {
        m_btnRSearch.SetState(SKIN_NORMAL);
        m_btnRSetup.SetState(SKIN_NORMAL);
    }
    for (int i = 0; i < 4; ++i)
    {
        if (m_btnRelay[i].GetSafeHwnd() != nullptr)
        {
            m_btnRelay[i].SetState(SKIN_NORMAL);
        }
    }

    for (int i = 0; i < MAX_VIDEO_CHANNELS; ++i)
    {
        m_pSnapshotJob[i] = nullptr;
    }
    m_nAudioChannel = -1;
    m_nAudioChannelMask = 0;
    ClearLocalPlayResume();
    m_bAppActive = 0;
    m_rcInfoArea = RECT{251, 668, 678, 682};
}

LRESULT CMainDlg::OnAutoLocalSearch(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (!m_bRemovableMedia)
    {
        OnConnect();
    }
    return 0;
}

void CMainDlg::ShutDownClient()
{
    if (m_bClientShutDown)
    {
        return;
    }
    m_bClientShutDown = TRUE;
    WriteClientLog(CLIENT_LOG_RECORD_SIZE, 1, 2, 0, nullptr, nullptr);
    Disconnect();
    if (m_pVideoWnd != nullptr)
    {
        CVideoViewDlg* pVideo = m_pVideoWnd;
        pVideo->DestroyWindow();
        m_pVideoWnd = nullptr;
        delete pVideo;
    }
    if (m_hResDll != nullptr)
    {
        FreeLibrary(m_hResDll);
        m_hResDll = nullptr;
    }
    FreeCodecModules(this);
    if (m_pMixer != nullptr)
    {
        m_pMixer->SetVolume(m_nSavedVolume);
        m_pMixer->SetMute(m_bSavedMute != 0);
        m_pMixer->Close();
        delete m_pMixer;
        m_pMixer = nullptr;
    }
    SetScreenSaverActive(TRUE);
    ClearLocalPlayResume();
}

BOOL CMainDlg::DestroyWindow()
{
    ShutDownClient();
    return CDialog::DestroyWindow();
}

void CMainDlg::QuitClient()
{
    m_nAudioChannel = -1;
    Disconnect();
    if (m_pVideoWnd != nullptr)
    {
        CVideoViewDlg* pVideo = m_pVideoWnd;
        pVideo->DestroyWindow();
        m_pVideoWnd = nullptr;
        delete pVideo;
        Sleep(100);
    }
}

void CMainDlg::OnQuit()
{
    QuitClient();
    CDialog::OnOK();
}

BOOL CMainDlg::PreTranslateMessage(MSG* pMsg)
{
    const bool bOurs = pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd);
    if (bOurs && pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
    {
        return TRUE;
    }
    if (bOurs && pMsg->message == WM_SYSKEYDOWN && pMsg->wParam == VK_F4)
    {
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CMainDlg::OnOK()
{
    // Reached only through the key filter's gaps; the main window ends through Quit alone.
}

void CMainDlg::OnCancel()
{
    QuitClient();
    CDialog::OnCancel();
}
