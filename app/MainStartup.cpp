// CMainDlg's start-up and shut-down: the modules, the speaker, the skin, the video window and the storage
// folders on the way in; the end event, the modules and the speaker's own settings on the way out.
#include "MainDlg.h"

#include "MainLayout.h"
#include "MixerVolume.h"
#include "NoticeTable.h"
#include "datetimewnd.h"
#include "afxfile.h"
#include "afxmodule.h"
#include "afxres.h"
#include "videoviewdlg.h"

#include "SkinMsgBox.h"
#include "SkinPaint.h"

#include <cstring>

namespace
{
constexpr UINT kStringFolderErrorCaption = 6331;

// Off: the desktop's screen saver is held off while the program runs. On: the hold is given back, which
// leaves the user's own setting as it was (a saver the user had switched off stays off).
void SetScreenSaverActive(BOOL bActive)
{
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, bActive, nullptr, 0);
}

// 1 when the program's own file lies on removable, optical or USB media: the program then offers only the
// recordings beside it. Network and fixed disks run the full program.
BYTE StartedFromRemovableMedia()
{
    char szPath[4096] = {};
    const DWORD nLength = GetModuleFileNameA(nullptr, szPath, sizeof(szPath));
    if (nLength == 0 || nLength >= sizeof(szPath))
    {
        return 0;
    }
    char* pSlash = std::strrchr(szPath, '/');
    if (pSlash == nullptr)
    {
        return 0;
    }
    pSlash[1] = '\0';
    const UINT nType = GetDriveTypeA(szPath);
    return nType == DRIVE_REMOVABLE || nType == DRIVE_CDROM ? 1 : 0;
}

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
    m_bRemovableMedia = StartedFromRemovableMedia();

    m_nMonitorCount = 0;
    EnumDisplayMonitors(nullptr, nullptr, MonitorEnumProc, reinterpret_cast<LPARAM>(this));
    m_nPrimaryMonitor = FindPrimaryMonitor(m_monitors, m_nMonitorCount);
    m_nWindowWidth = MAIN_MIN_WIDTH;
    m_nWindowHeight = MAIN_MIN_HEIGHT;

    InitClient();

    SetWindowPos(nullptr, 0, 0, m_nWindowWidth, m_nWindowHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_HIDEWINDOW);
    LayoutMainWindow(0, 0, m_nWindowWidth, m_nWindowHeight);
    CenterWindow();
    // The first placement fills the monitor that holds the window's centre; without a known monitor the
    // centred 928 x 712 window stays.
    ToggleMaximize();
    // The skin's magenta corners become holes in the window's shape; the window itself stays opaque.
    SetLayeredOpacity(m_hWnd, 255);
    ShowWindow(SW_SHOW);

    // The connect dialog runs from the modal loop, so the main window is painted behind it.
    PostMessage(WM_AUTO_LOCAL_SEARCH, 0, 0);
    return TRUE;
}

void CMainDlg::InitClient()
{
    SetScreenSaverActive(FALSE);
    m_bHasWaveOut = waveOutGetNumDevs() > 0 ? 1 : 0;
    m_hResDll = LoadLibrary("MrecRes.dll");
    ConnectEntryDialogs();
    LoadCodecModules(this);

    // The mixer opens itself: opening it again here would leave the first handle open.
    m_pMixer = new CMixerVolume();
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

void CMainDlg::ConnectEntryDialogs()
{
    // The toolkit's entry dialogs that the main window owns (the system-off password, the screen layout's
    // name) take their skin from its resource module and sit over it.
    SkinMainDlgAccess access;
    access.pfnResourceModule = [](CMainDlg* pMain) -> HINSTANCE { return pMain->m_hResDll; };
    access.pfnWindow = [](CMainDlg* pMain) -> CWnd* { return pMain; };
    SetSkinMainDlgAccess(access);
}

void CMainDlg::InitWorkspace()
{
    InitVideoWindow();
    LoadLocalSetup();
    InitWorkspaceFolders();
}

void CMainDlg::InitVideoWindow()
{
    if (m_pVideoWnd == nullptr)
    {
        m_pVideoWnd = CreateVideoWindow();
    }
    else
    {
        m_pVideoWnd->SetFocus();
        LayOutVideoWindow(m_pVideoWnd);
    }
}

void CMainDlg::InitWorkspaceFolders()
{
    FillLocalSetupRecord();

    if (m_bRemovableMedia)
    {
        m_bUpgradeDirOk = 0;
        m_bLogDirOk = 0;
        m_bSavedDirOk = 0;
        m_bDownloadDirOk = 1;
    }
    else
    {
        const CString strMissing = MakeStorageFolders(m_strLocation);
        if (!strMissing.IsEmpty())
        {
            // The folder is named as this system writes it, rather than sending the user off to run the
            // program with other rights.
            CString strText, strCaption;
            LoadResString(strText, STORAGE_TEXT_FOLDER_NOT_MADE);
            LoadResString(strCaption, kStringFolderErrorCaption);
            MessageBox(strText + "\n" + strMissing, strCaption, MB_OK | MB_ICONEXCLAMATION);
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

    ReadProgramVersion();
    if (m_pDateTimeWnd == nullptr)
    {
        m_pDateTimeWnd = new CDateTimeWnd(this, CLOCK_MODE_LIVE);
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

CString CMainDlg::MakeStorageFolders(const CString& strRoot)
{
    static const char* const kFolders[] = {"\\Upgrade\\", "\\Log\\", "\\Saved\\", "\\Download\\"};
    std::atomic<BYTE>* const pFlags[] = {&m_bUpgradeDirOk, &m_bLogDirOk, &m_bSavedDirOk, &m_bDownloadDirOk};
    int nMade = 0;
    while (nMade < 4 && MakeStorageFolder(strRoot + kFolders[nMade]))
    {
        ++nMade;
    }
    // The flags change once, so that another thread never sees a folder missing that is there.
    for (int i = 0; i < 4; ++i)
    {
        *pFlags[i] = i < nMade ? 1 : 0;
    }
    return nMade < 4 ? CString(MapWindowsPath(strRoot + kFolders[nMade]).c_str()) : CString();
}

int CMainDlg::FindWindowMonitor(RECT* prcMonitor, RECT* prcWindow)
{
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    *prcWindow = rcWindow;
    const int x = rcWindow.left + rcWindow.Width() / 2;
    const int y = rcWindow.top + rcWindow.Height() / 2;
    // Only the records the enumeration filled: an empty one would hold the point (0, 0).
    const int nCount = m_nMonitorCount < MAX_MONITORS ? m_nMonitorCount : MAX_MONITORS;
    for (int i = 0; i < nCount; ++i)
    {
        const RECT& rcWork = m_monitors[i].rcWork;
        if (x >= rcWork.left && x <= rcWork.right && y >= rcWork.top && y <= rcWork.bottom)
        {
            *prcMonitor = rcWork;
            return i;
        }
    }
    return -1;
}

void CMainDlg::ToggleMaximize()
{
    RECT rcMonitor = {0, 0, 0, 0};
    RECT rcWindow = {0, 0, 0, 0};
    const int nMonitor = FindWindowMonitor(&rcMonitor, &rcWindow);
    if (nMonitor < 0)
    {
        // Off every monitor: onto the primary one. Without a monitor the window stays as it is.
        if (m_nPrimaryMonitor < 0 || m_nPrimaryMonitor >= m_nMonitorCount ||
            m_nPrimaryMonitor >= MAX_MONITORS)
        {
            return;
        }
        rcMonitor = m_monitors[m_nPrimaryMonitor].rcWork;
        if (IsRectEmpty(&rcMonitor))
        {
            return;
        }
        MoveWindow(&rcMonitor);
        LayoutMainWindow(rcMonitor.left, rcMonitor.top, rcMonitor.right, rcMonitor.bottom);
        PlaceFloatingPanels();
        return;
    }
    const bool bFillsMonitor = rcMonitor.right - rcMonitor.left == rcWindow.right - rcWindow.left &&
                               rcMonitor.bottom - rcMonitor.top == rcWindow.bottom - rcWindow.top;
    if (bFillsMonitor)
    {
        // Back to the restored size, centred on the monitor.
        LayoutMainWindow(rcWindow.left, rcWindow.top, rcWindow.left + MAIN_MIN_WIDTH,
                         rcWindow.top + MAIN_MIN_HEIGHT);
        MoveWindow(rcWindow.left, rcWindow.top, MAIN_MIN_WIDTH, MAIN_MIN_HEIGHT);
        CenterWindow();
        PlaceFloatingPanels();
        return;
    }
    MoveWindow(&rcMonitor);
    LayoutMainWindow(rcMonitor.left, rcMonitor.top, rcMonitor.right, rcMonitor.bottom);
    PlaceFloatingPanels();
}

void CMainDlg::MinimizeWindow()
{
    ShowWindow(SW_MINIMIZE);
}

LRESULT CMainDlg::OnAutoLocalSearch(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // From removable media the recordings beside the program are all there is to see.
    if (m_bRemovableMedia)
    {
        OpenLocalSearch(FALSE);
        return 0;
    }
    OnConnect();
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
    // A local player reads the video window's play list and draws into it: it goes first.
    StopLocalPlayer(FALSE);
    Disconnect();
    // The live clock goes once no link can hand it a time any more.
    if (CDateTimeWnd* pClock = m_pDateTimeWnd)
    {
        m_pDateTimeWnd = nullptr;
        pClock->DestroyWindow();
        delete pClock;
    }
    DestroyVideoWindow();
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
    StopLocalPlayer(FALSE);
    m_nAudioChannel = -1;
    Disconnect();
    if (DestroyVideoWindow())
    {
        Sleep(100);
    }
}

BOOL CMainDlg::DestroyVideoWindow()
{
    if (m_pVideoWnd == nullptr)
    {
        return FALSE;
    }
    // Other threads (the live clock, the link) stop finding the window before it goes.
    CVideoViewDlg* pVideo = SwapVideoWindow(nullptr);
    pVideo->DestroyWindow();
    delete pVideo;
    return TRUE;
}

CVideoViewDlg* CMainDlg::SwapVideoWindow(CVideoViewDlg* pNew)
{
    // The guard is taken in short tries: a thread that holds it may wait for a message this thread serves
    // inside Sleep.
    while (!TryEnterCriticalSection(&m_csVideoWnd))
    {
        Sleep(1);
    }
    CVideoViewDlg* pOld = m_pVideoWnd;
    m_pVideoWnd = pNew;
    LeaveCriticalSection(&m_csVideoWnd);
    return pOld;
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
