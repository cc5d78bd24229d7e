/*
 * Builds the main window object, ties its button members to the dialog template and takes it down
 * again. The constructor clears the plain records and fills the pointer arrays that other code
 * uses to reach the buttons; the buttons get real windows only later, when DoDataExchange runs.
 * Messages for the window go through PostMainMessage, which refuses them while no window exists.
 * The destructor closes a connection that is still open before it frees the resume list.
 */
#include "MainDlg.h"

#include "DvrConnection.h"
#include "SkinMsgBox.h"

#include <cstring>

namespace
{
// The toolkit's entry dialogs opened for the main window take its resource module (their skin and the OK and
// Cancel captions) and the main window itself as their owner.
void LetEntryDialogsReachTheMainWindow()
{
    // Both functions capture nothing and are handed the main window at each call, so no pointer to
    // a particular window is kept here. m_hResDll is read at call time: a module loaded after
    // construction is picked up, and until then the application's own resources serve.
    SkinMainDlgAccess access;
    access.pfnResourceModule = [](CMainDlg* pMain) -> HINSTANCE
    { return pMain->m_hResDll != nullptr ? pMain->m_hResDll : AfxGetResourceHandle(); };
    access.pfnWindow = [](CMainDlg* pMain) -> CWnd* { return pMain; };
    SetSkinMainDlgAccess(access);
}
} // namespace

// The trailing parentheses start all MAX_BACKUP_ENTRIES slots as null. The unique_ptr frees the
// array of pointers, not the entries they point to.
CMainDlg::CMainDlg(CWnd* pParent)
    : CDialog(IDD_MAIN_DIALOG, pParent), m_pBackupEntries(new BackupEntry*[MAX_BACKUP_ENTRIES]())
{
    LetEntryDialogsReachTheMainWindow();
    memset(&m_localPlayResume, 0, sizeof(m_localPlayResume));
    memset(m_setupRecord, 0, sizeof(m_setupRecord));
    memset(&m_localSetup, 0, sizeof(m_localSetup));
    memset(m_monitors, 0, sizeof(m_monitors));
    if (CWinApp* pApp = AfxGetApp())
    {
        m_hIcon = pApp->LoadIcon(IDR_MAINFRAME);
    }
    // These arrays only point at the button members, so their elements must never be deleted.
    for (int i = 0; i < MAX_VIDEO_CHANNELS; ++i)
    {
        m_pChannelBtn[i] = &m_btnChannel[i];
    }
    for (int i = 0; i < 9; ++i)
    {
        m_pSplitBtn[i] = &m_btnSplit[i];
    }
    for (int i = 0; i < 8; ++i)
    {
        m_pPlayBtn[i] = &m_btnPlay[i];
    }
    for (int i = 0; i < 4; ++i)
    {
        m_pRelayButton[i] = &m_btnRelay[i];
    }
    ReadClientInfo();
}

// The ids run on within each group, so array index and id must stay in step: m_btnPlay[4] is 340 +
// 4 = 344. The split buttons end at 328, and 329 is bound on its own to m_btnFull.
void CMainDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < MAX_VIDEO_CHANNELS; ++i)
    {
        DDX_Control(pDX, 300 + i, m_btnChannel[i]);
    }
    for (int i = 0; i < 9; ++i)
    {
        DDX_Control(pDX, 320 + i, m_btnSplit[i]);
    }
    for (int i = 0; i < 8; ++i)
    {
        DDX_Control(pDX, 340 + i, m_btnPlay[i]);
    }
    DDX_Control(pDX, 355, m_btnPan);
    DDX_Control(pDX, 356, m_btnZoom);
    DDX_Control(pDX, 360, m_btnConnect);
    DDX_Control(pDX, 361, m_btnRSearch);
    DDX_Control(pDX, 362, m_btnRSetup);
    DDX_Control(pDX, 363, m_btnLSearch);
    DDX_Control(pDX, 364, m_btnLSetup);
    DDX_Control(pDX, 365, m_btnQuit);
    DDX_Control(pDX, 370, m_btnOsd);
    DDX_Control(pDX, 371, m_btnArrange);
    DDX_Control(pDX, 366, m_btnSound);
    DDX_Control(pDX, 368, m_btnSelAudio);
    DDX_Control(pDX, 376, m_btnMike);
    DDX_Control(pDX, 377, m_btnMin);
    DDX_Control(pDX, 378, m_btnMax);
    DDX_Control(pDX, 421, m_sliderVolume);
    DDX_Control(pDX, 420, m_sliderPosition);
    DDX_Control(pDX, 372, m_btnSave);
    DDX_Control(pDX, 373, m_btnLoad);
    DDX_Control(pDX, 379, m_btnAudio);
    DDX_Control(pDX, 369, m_btnLive);
    DDX_Control(pDX, 374, m_btnFirmUp);
    DDX_Control(pDX, 329, m_btnFull);
    DDX_Control(pDX, 375, m_btnVerInfo);
    DDX_Control(pDX, 393, m_btnSSave);
    DDX_Control(pDX, 394, m_btnSLoad);
    DDX_Control(pDX, 1070, m_btnTogDown);
    DDX_Control(pDX, 1071, m_btnTogUp);
    DDX_Control(pDX, 1072, m_btnSysOff);
    for (int i = 0; i < 4; ++i)
    {
        DDX_Control(pDX, 1074 + i, m_btnRelay[i]);
    }
}

CMainDlg::~CMainDlg()
{
    // A connection still open here would leave its threads running against a dialog that is gone.
    if (CDvrConnection* pConn = m_pConnection)
    {
        // The window goes while the object is still whole; only then is the object deleted and the
        // pointer cleared.
        pConn->DestroyWindow();
        delete pConn;
        m_pConnection = nullptr;
    }
    ClearLocalPlayResume();
}

// The :: picks the free function; without it the name would find this member, which takes no
// argument.
int CMainDlg::ClearLocalPlayResume()
{
    ::ClearLocalPlayResume(m_localPlayResume);
    return 0;
}

// The handle is copied once, so the one tested is the one posted to. FALSE also covers a failed
// post, so a caller that passes ownership in a parameter still holds it then.
BOOL CMainDlg::PostMainMessage(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    const HWND hWnd = m_hWnd;
    return hWnd != nullptr && ::PostMessage(hWnd, nMessage, wParam, lParam);
}

