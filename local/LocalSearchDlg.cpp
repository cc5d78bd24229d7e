// The local search frame (LocalSearchDlg.h): construction, layout, the tabs, the client event log and the
// end of the frame. The view openers, pickers, lists and the play request are in LocalSearchViews.cpp.
#include "LocalSearchDlg.h"

#include "LocalSearchMenus.h"

#include "DvrConnection.h"
#include "mediahost.h"
#include "videoviewdlg.h"

#include "afxfile.h"
#include "afxres.h"

#include <algorithm>
#include <cstring>

namespace
{
// What a frame without an owner asks of the main window: the defaults.
CLocalSearchOwner g_noOwner;
} // namespace

// Runs the frame around the local search views. Opening attaches and places the buttons, then
// enters the search tab. Each tab handler marks its button, destroys the other tabs' menus and
// shows its own; the log and info tabs also end event play and drop the saved resume. Owner calls
// go through a pointer that is never null, since the constructor puts a shared default in place of
// a missing owner. The frame owns the log buffer until its destructor, while log records are
// already released when the window is destroyed.
BEGIN_MESSAGE_MAP(CLocalSearchDlg, CSearchFrameDlg)
ON_WM_ERASEBKGND()
ON_WM_CLOSE()
ON_BN_CLICKED(430, OnSearchTab)
ON_BN_CLICKED(432, OnLogTab)
ON_BN_CLICKED(433, OnInfoTab)
ON_BN_CLICKED(435, OnCloseButton)
ON_MESSAGE(WM_LOCAL_PLAY, OnLocalPlay)
END_MESSAGE_MAP()

CLocalSearchDlg::CLocalSearchDlg(CMainDlgMedia* pMainDlg, BYTE byOpacity, CLocalSearchOwner* pOwner)
    : CSearchFrameDlg(IDD_LOCAL_SEARCH, pMainDlg), m_byOpacity(byOpacity),
      m_pOwner(pOwner != nullptr ? pOwner : &g_noOwner),
      m_pLogBuffer(new BYTE[LOCAL_LOG_BUFFER_SIZE]())
{
}

CLocalSearchDlg::~CLocalSearchDlg()
{
    // The window has to go while this class's members still exist, because DestroyWindow closes
    // views and frees records through them.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    // Repeating this after DestroyWindow does no harm, since freed slots are null; it matters when
    // there was no window.
    FreeLogRecords();
    delete[] m_pLogBuffer;
    m_pLogBuffer = nullptr;
}

BOOL CLocalSearchDlg::IsRemovableMedia() const
{
    return m_pMainDlg != nullptr && m_pMainDlg->m_bRemovableMedia != 0;
}

LocalPlayResume* CLocalSearchDlg::Resume() const
{
    return m_pOwner->GetLocalPlayResume();
}

void CLocalSearchDlg::ClearResume()
{
    m_pOwner->ForgetLocalPlayResume();
}

BOOL CLocalSearchDlg::RemotePlaybackRuns() const
{
    // The flags are loaded one after the other, so the answer is not a single snapshot of the
    // connection.
    CDvrConnection* pConn = Connection();
    return pConn != nullptr && pConn->m_bHello.load() != 0 && pConn->m_bPlayOn.load() != 0;
}

std::string CLocalSearchDlg::DownloadFolder() const
{
    return LocalDownloadFolder(m_pMainDlg);
}

CVideoViewDlg* CLocalSearchDlg::Video() const
{
    return m_pMainDlg != nullptr ? m_pMainDlg->m_pVideoWnd : nullptr;
}

void CLocalSearchDlg::DoDataExchange(CDataExchange* pDX)
{
    // Attaches the button members to their controls; until this has run they have no window to
    // move or paint.
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 430, m_btnSearch);
    DDX_Control(pDX, 432, m_btnLog);
    DDX_Control(pDX, 433, m_btnInfo);
    DDX_Control(pDX, IDOK, m_btnOk);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, 435, m_btnClose);
}

// ---- opening ------------------------------------------------------------------------------------------------

BOOL CLocalSearchDlg::OnInitDialog()
{
    // Must come first: the base call runs DoDataExchange, and both the layout and the tab state
    // use the attached buttons.
    CDialog::OnInitDialog();
    LayoutControls();
    OnSearchTab();
    SetLayeredOpacity(m_hWnd, m_byOpacity);
    return TRUE;
}

void CLocalSearchDlg::LayoutControls()
{
    {
        // The scope ends with this block, so the bitmaps have to be loaded inside it.
        zr::ResourceHandleScope scope(Resources());
        m_btnSearch.SetBitmap(2160);
        m_btnLog.SetBitmap(2162);
        m_btnInfo.SetBitmap(2163);
    }
    // Tabs are 71 wide and sit edge to edge: 22 + 71 = 93, and 93 + 71 = 164.
    m_btnSearch.MoveWindow(22, 1, 71, 65);
    m_btnLog.MoveWindow(93, 1, 71, 65);
    if (IsRemovableMedia())
    {
        // No client log from removable media: Info takes the Log place.
        m_btnLog.ShowWindow(SW_HIDE);
        m_btnInfo.MoveWindow(93, 1, 71, 65);
    }
    else
    {
        m_btnInfo.MoveWindow(164, 1, 71, 65);
    }
    LayoutFrameControls(m_btnClose, m_btnCancel, m_btnOk);
}

// ---- painting and dragging ----------------------------------------------------------------------------

BOOL CLocalSearchDlg::OnEraseBkgnd(CDC* pDC)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    PaintFrame(pDC, rcClient, true);
    return TRUE;
}

// ---- tabs -------------------------------------------------------------------------------------------------

void CLocalSearchDlg::SetTabButtons(int nSelected)
{
    // The array order must match the LOCAL_TAB_ values, because the index is compared with the
    // selected tab.
    CSkinButton* tabs[3] = {&m_btnSearch, &m_btnLog, &m_btnInfo};
    for (int i = 0; i < 3; ++i)
        tabs[i]->SetState(i == nSelected ? SKIN_SELECTED : SKIN_NORMAL);
}

void CLocalSearchDlg::DestroyMenusExcept(int nKeep)
{
    // Copies the pointers up front, in the same order as the tab buttons, so the loop does not
    // depend on the members while menus are being destroyed.
    CLocalMenuDlg* menus[3] = {m_pSearchMenu, m_pLogMenu, m_pInfoMenu};
    for (int i = 0; i < 3; ++i)
    {
        if (i != nKeep && menus[i] != nullptr)
            menus[i]->DestroyWindow();
    }
}

// Unlike the other two tabs this leaves the saved resume alone, so opening the frame, which passes
// through here, does not lose it.
void CLocalSearchDlg::OnSearchTab()
{
    SetTabButtons(LOCAL_TAB_SEARCH);
    DestroyMenusExcept(LOCAL_TAB_SEARCH);
    ShowInSlot(this, m_pSearchMenu, nullptr);
}

void CLocalSearchDlg::OnLogTab()
{
    // Returns before any state changes, so a refused click keeps the current tab, its menu and the
    // resume.
    if (IsRemovableMedia() || m_bSubToolbarMode)
        return;
    SetTabButtons(LOCAL_TAB_LOG);
    DestroyMenusExcept(LOCAL_TAB_LOG);
    ShowInSlot(this, m_pLogMenu, nullptr);
    if (CVideoViewDlg* pVideo = Video())
        pVideo->ClearEventPlay();
    ClearResume();
}

void CLocalSearchDlg::OnInfoTab()
{
    if (m_bSubToolbarMode)
        return;
    SetTabButtons(LOCAL_TAB_INFO);
    DestroyMenusExcept(LOCAL_TAB_INFO);
    ShowInSlot(this, m_pInfoMenu, nullptr);
    if (CVideoViewDlg* pVideo = Video())
        pVideo->ClearEventPlay();
    ClearResume();
}

// ---- the client event log -------------------------------------------------------------------------------

std::string CLocalSearchDlg::LocalLogPath() const
{
    std::string root = m_pMainDlg != nullptr ? std::string((LPCSTR)m_pMainDlg->m_strLocation) : std::string();
    // Strips trailing separators of either kind so that the join adds just one: "D:\Data\" gives
    // "D:\Data/Log/zr7400.log". An empty location leaves "/Log/zr7400.log".
    while (!root.empty() && (root.back() == '/' || root.back() == '\\'))
        root.pop_back();
    return root + "/Log/zr7400.log";
}

void CLocalSearchDlg::ReadLocalLog()
{
    // Share mode 0 makes the open fail while another handle to the log is open.
    HANDLE hFile = CreateFileA(LocalLogPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    const DWORD nSize = GetFileSize(hFile, nullptr);
    // A longer file is cut to the buffer size, keeping its beginning; a failed size query counts
    // as 0 and skips the read.
    const DWORD nWant = nSize == INVALID_FILE_SIZE ? 0 : std::min<DWORD>(nSize, LOCAL_LOG_BUFFER_SIZE);
    DWORD nRead = 0;
    if (nWant > 0 && !ReadFile(hFile, m_pLogBuffer, nWant, &nRead, nullptr))
        nRead = 0;
    m_nLogSize = nRead;
    CloseHandle(hFile);
}

void CLocalSearchDlg::FreeLogRecords()
{
    // Iterates by reference so that the slot itself becomes null, which makes repeated calls
    // harmless.
    for (BYTE*& pRecord : m_pLogRecords)
    {
        delete[] pRecord;
        pRecord = nullptr;
    }
    m_nLogRecords = 0;
}

// ---- the end --------------------------------------------------------------------------------------------------

void CLocalSearchDlg::OnCloseButton()
{
    EndDialog(IDCANCEL);
}

void CLocalSearchDlg::OnCancel()
{
    EndDialog(IDCANCEL);
}

// Ends with IDOK, whereas the close button and Cancel both end with IDCANCEL, so the dialog result
// tells them apart.
void CLocalSearchDlg::OnClose()
{
    // A view that started a play.
    EndDialog(IDOK);
}

BOOL CLocalSearchDlg::DestroyWindow()
{
    // Views and records are released before the handle check, so this cleanup also happens when no
    // window exists and the result is FALSE.
    CloseViewsExcept(nullptr);
    FreeLogRecords();
    if (GetSafeHwnd() == nullptr)
        return FALSE;
    return CDialog::DestroyWindow();
}
