// The remote search frame (RemoteSearchDlg.h): construction, layout, the first menu, the menu buttons, the
// end of the frame. The reply messages, view openers, pickers and lists are in RemoteSearchViews.cpp.
#include "RemoteSearchDlg.h"

#include "SearchFrameRules.h"
#include "SearchMenus.h"

#include "DvrConnection.h"
#include "LinkWire.h"
#include "mediahost.h"
#include "videoviewdlg.h"

#include "afxres.h"

#include <cstring>

namespace
{
// What a frame without an owner asks of the main window: the defaults.
CSearchOwner g_noOwner;

PlayResume g_noResume{};

// Gives callers a reference they can always use. With a connection it is the connection's own
// record, so a change made through it lasts; without one it is the shared g_noResume.
PlayResume& ResumeOf(CDvrConnection* pConn)
{
    if (pConn != nullptr)
        return pConn->m_playResume;
    // Reset on each call, so nothing carries over from an earlier caller. A reference from a
    // previous call without a connection sees the reset too.
    g_noResume = PlayResume{};
    return g_noResume;
}
} // namespace

// The four menu buttons (430 to 433) share one pattern: leave if busy, mark the button, destroy
// the other menus, show their own. 435 and 436 both end the frame with IDCANCEL, while WM_CLOSE
// ends it with IDOK.
BEGIN_MESSAGE_MAP(CRemoteSearchDlg, CSearchFrameDlg)
ON_WM_ERASEBKGND()
ON_WM_CLOSE()
ON_BN_CLICKED(430, OnSearchButton)
ON_BN_CLICKED(431, OnBackupButton)
ON_BN_CLICKED(432, OnLogButton)
ON_BN_CLICKED(433, OnInfoButton)
ON_BN_CLICKED(435, OnCloseButton)
ON_BN_CLICKED(436, SendCapaCalCancel)
ON_MESSAGE(WM_SEARCH_PLAY_MONTH, OnSearchPlayMonth)
ON_MESSAGE(WM_SEARCH_EVENT_INFO, OnSearchEventInfo)
ON_MESSAGE(WM_SEARCH_TRANS_MONTH, OnSearchTransMonth)
ON_MESSAGE(WM_SEARCH_PLAY_DAY, OnSearchPlayDay)
ON_MESSAGE(WM_SEARCH_TRANS_DAY, OnSearchTransDay)
ON_MESSAGE(WM_SEARCH_LOG_INFO, OnSearchLogInfo)
ON_MESSAGE(WM_SEARCH_SYSTEM_INFO, OnSearchSystemInfo)
ON_MESSAGE(WM_SEARCH_STATUS_INFO, OnSearchStatusInfo)
ON_MESSAGE(WM_SEARCH_TRANS_SIZE, OnSearchTransSize)
ON_MESSAGE(WM_RIGHTS_CHANGED, OnRightsChanged)
END_MESSAGE_MAP()

CRemoteSearchDlg::CRemoteSearchDlg(CMainDlgMedia* pMainDlg, SOCKET hSocket, BYTE byAlpha, CSearchOwner* pOwner)
    : CSearchFrameDlg(IDD_REMOTE_SEARCH, pMainDlg), m_hSocket(hSocket), m_byAlpha(byAlpha),
      m_pOwner(pOwner != nullptr ? pOwner : &g_noOwner),
      m_pMenuButtons{&m_btnSearch, &m_btnBackup, &m_btnLog, &m_btnInfo}
{
    // The start mask depends on the resume record and on the channel count, so both are read here.
    // OnSearchButton works it out again whenever it opens a new Search menu.
    CDvrConnection* pConn = Connection();
    const SearchAccess access = ReadSearchAccess(pConn);
    m_dwChannelMask = StartChannelMask(ResumeOf(pConn), access.nChannels);
}

CRemoteSearchDlg::~CRemoteSearchDlg()
{
    // Within a destructor this call reaches this class's DestroyWindow, not that of a derived
    // class.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    // A frame that never had a window is detached here as well.
    if (CDvrConnection* pConn = Connection())
    {
        // The pointer is cleared only while it still names this frame, so another frame registered
        // on the connection keeps its place.
        std::lock_guard<std::mutex> g(pConn->m_csSearch);
        if (pConn->m_pSearchDlg == this)
            pConn->m_pSearchDlg = nullptr;
    }
    // DestroyWindow does this cleanup too, but it has not run for a frame that never had a window.
    SetMonthList(nullptr, 0);
    SetSegmentList(nullptr, 0);
    FreeLogRecords();
}

void CRemoteSearchDlg::SetBusy(BOOL bBusy)
{
    // Any nonzero value is stored as 1. The frame is painted in OnEraseBkgnd, so the invalidation
    // below has to ask for an erase, or the waiting text would neither appear nor go away.
    m_bBusy = bBusy ? 1 : 0;
    // The busy text shows in the view area.
    if (GetSafeHwnd() != nullptr)
        InvalidateRect(CRect(194, 78, 603, 501), TRUE);
}

// Without a connection the request is dropped, and the caller is not told.
void CRemoteSearchDlg::SendRequest(WORD wCommand, const void* pPayload, WORD nLength)
{
    // The link sends it: it acts on the recorder's answer only when it knows the request went out.
    if (CDvrConnection* pConn = Connection())
        pConn->SendRequest(wCommand, pPayload, nLength);
}

void CRemoteSearchDlg::SendPlayRequest(WORD wCommand, const SegmentRecord& rec)
{
    // Posted, not sent: OnClose runs later from the message loop and ends the frame with IDOK, so
    // the resume record is not cleared as it is by the close button.
    PostMessage(WM_CLOSE, 0, 0);
    SendRequest(wCommand, &rec, sizeof(rec));
}

void CRemoteSearchDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 430, m_btnSearch);
    DDX_Control(pDX, 431, m_btnBackup);
    DDX_Control(pDX, 432, m_btnLog);
    DDX_Control(pDX, 433, m_btnInfo);
    DDX_Control(pDX, IDOK, m_btnOk);
    DDX_Control(pDX, 436, m_btnCancel);
    DDX_Control(pDX, 435, m_btnClose);
}

// ---- opening ------------------------------------------------------------------------------------------------

BOOL CRemoteSearchDlg::OnInitDialog()
{
    // The base call runs the data exchange that binds the button members to their controls, so it
    // must come before LayoutControls and ChooseFirstMenu use them.
    CDialog::OnInitDialog();
    LayoutControls();
    m_hReplyWnd = m_hWnd;
    if (CDvrConnection* pConn = Connection())
    {
        // Copied before ChooseFirstMenu, which may open a menu straight away.
        m_bCamTypeOn = pConn->m_bCamTypeOn;
        m_bUnicodeNames = pConn->m_bUnicodeNames;
    }
    ChooseFirstMenu();
    SetLayeredOpacity(m_hWnd, m_byAlpha);
    return TRUE;
}

void CRemoteSearchDlg::LayoutControls()
{
    {
        // The scope covers only the bitmap loading; the four buttons take bitmaps 2160 to 2163 in
        // menu order.
        zr::ResourceHandleScope scope(Resources());
        for (int i = 0; i < 4; ++i)
            m_pMenuButtons[i]->SetBitmap(2160 + i);
    }
    // The buttons stand side by side without gaps: their left edges are at 22, 93, 164 and 235,
    // and the last ends at 306.
    for (int i = 0; i < 4; ++i)
        m_pMenuButtons[i]->MoveWindow(22 + 71 * i, 1, 71, 65);
    LayoutFrameControls(m_btnClose, m_btnCancel, m_btnOk);
}

void CRemoteSearchDlg::ChooseFirstMenu()
{
    CDvrConnection* pConn = Connection();
    const FirstMenuPlan plan = PlanFirstMenu(ReadSearchAccess(pConn), m_bOpenBackup != 0, ResumeOf(pConn));
    for (int i = 0; i < 4; ++i)
    {
        // Buttons are only disabled here; OnRightsChanged is what can enable them again.
        if (plan.bDisabled[i])
            m_pMenuButtons[i]->Enable(FALSE);
    }
    // The close is posted because the dialog is still being initialised.
    if (plan.bClose)
        PostMessage(WM_CLOSE, 0, 0);
    if (plan.nMenu != SEARCH_MENU_NONE)
        OpenMenu(plan.nMenu);
}

// ---- painting and dragging ----------------------------------------------------------------------------

BOOL CRemoteSearchDlg::OnEraseBkgnd(CDC* pDC)
{
    // The waiting text shows while a request waits for its answer.
    PaintFrame(pDC, m_rcFrame, IsBusy() != FALSE);
    return TRUE;
}

// ---- menus ----------------------------------------------------------------------------------------------------

int CRemoteSearchDlg::OpenMenuKind() const
{
    if (m_pSearchMenu != nullptr)
        return SEARCH_MENU_SEARCH;
    if (m_pBackupMenu != nullptr)
        return SEARCH_MENU_BACKUP;
    if (m_pLogMenu != nullptr)
        return SEARCH_MENU_LOG;
    if (m_pInfoMenu != nullptr)
        return SEARCH_MENU_INFO;
    return SEARCH_MENU_NONE;
}

// Goes through the button handlers, so a menu opened by code passes the same busy and rights
// checks as one opened by a click. While a request is pending, nothing changes.
void CRemoteSearchDlg::OpenMenu(int nMenu)
{
    switch (nMenu)
    {
    case SEARCH_MENU_SEARCH:
        OnSearchButton();
        break;
    case SEARCH_MENU_BACKUP:
        OnBackupButton();
        break;
    case SEARCH_MENU_LOG:
        OnLogButton();
        break;
    case SEARCH_MENU_INFO:
        OnInfoButton();
        break;
    default:
        break;
    }
}

void CRemoteSearchDlg::SetMenuButtons(int nSelected)
{
    for (int i = 0; i < 4; ++i)
        m_pMenuButtons[i]->SetState(i == nSelected ? SKIN_SELECTED : SKIN_NORMAL);
}

void CRemoteSearchDlg::DestroyMenusExcept(int nKeep)
{
    // The order must match the SEARCH_MENU_ values, which serve as indexes here and for the
    // buttons.
    CSearchMenuDlg* menus[4] = {m_pSearchMenu, m_pBackupMenu, m_pLogMenu, m_pInfoMenu};
    for (int i = 0; i < 4; ++i)
    {
        if (i == nKeep || menus[i] == nullptr)
            continue;
        menus[i]->DestroyWindow();
        if (i == SEARCH_MENU_LOG)
        {
            // The row and view numbers belong to the log menu just destroyed; -1 means none, so
            // the next log menu starts without a selection.
            m_nLogRow = -1;
            m_nLogView = -1;
        }
    }
}

void CRemoteSearchDlg::OnSearchButton()
{
    if (IsBusy())
        return;
    SetMenuButtons(SEARCH_MENU_SEARCH);
    DestroyMenusExcept(SEARCH_MENU_SEARCH);
    // Pressing Search while its menu is open keeps the current channel mask; only a new menu
    // starts from the resume record.
    if (m_pSearchMenu == nullptr)
    {
        CDvrConnection* pConn = Connection();
        m_dwChannelMask = StartChannelMask(ResumeOf(pConn), ReadSearchAccess(pConn).nChannels);
    }
    ShowInSlot(this, m_pSearchMenu, nullptr);
}

void CRemoteSearchDlg::OnBackupButton()
{
    if (IsBusy())
        return;
    // Rights are checked and the mask is set to all channels only when the menu is about to be
    // created, so pressing the button again keeps the mask.
    if (m_pBackupMenu == nullptr)
    {
        const SearchAccess access = ReadSearchAccess(Connection());
        if (access.bLoggedIn && access.RightsEnforced() && !access.bBackupRight)
        {
            if (access.bSearchRight)
            {
                // No downloads for this account: the open menu stays (Search when none is).
                const int nOpen = OpenMenuKind();
                // With Log open, for example, this calls OnLogButton, which marks the Log button
                // again. Backup is mapped to Search so that this handler can never call itself.
                OpenMenu(nOpen == SEARCH_MENU_NONE || nOpen == SEARCH_MENU_BACKUP ? SEARCH_MENU_SEARCH : nOpen);
                return;
            }
            PostMessage(WM_CLOSE, 0, 0);
        }
        m_dwChannelMask = AllChannelsMask(access.nChannels);
    }
    SetMenuButtons(SEARCH_MENU_BACKUP);
    DestroyMenusExcept(SEARCH_MENU_BACKUP);
    ShowInSlot(this, m_pBackupMenu, nullptr);
}

void CRemoteSearchDlg::OnLogButton()
{
    if (IsBusy())
        return;
    SetMenuButtons(SEARCH_MENU_LOG);
    DestroyMenusExcept(SEARCH_MENU_LOG);
    ShowInSlot(this, m_pLogMenu, nullptr);
}

void CRemoteSearchDlg::OnInfoButton()
{
    if (IsBusy())
        return;
    SetMenuButtons(SEARCH_MENU_INFO);
    DestroyMenusExcept(SEARCH_MENU_INFO);
    ShowInSlot(this, m_pInfoMenu, nullptr);
}

LRESULT CRemoteSearchDlg::OnRightsChanged(WPARAM wParam, LPARAM /*lParam*/)
{
    CDvrConnection* pConn = Connection();
    // The plan weighs the new rights against the menu open now, so OpenMenuKind is read before
    // anything is changed.
    const RightsChangePlan plan = PlanRightsChange(ReadSearchAccess(pConn), wParam, OpenMenuKind(), ResumeOf(pConn));
    if (!plan.bAct)
        return 0;
    for (int i = 0; i < 4; ++i)
        m_pMenuButtons[i]->Enable(plan.bEnabled[i] ? TRUE : FALSE);
    if (plan.bClose)
    {
        PostMessage(WM_CLOSE, 0, 0);
        return 0;
    }
    if (plan.nOpenMenu != SEARCH_MENU_NONE)
    {
        // The menu's handler sets the button states itself, so the loop below is needed only when
        // the open menu stays.
        OpenMenu(plan.nOpenMenu);
        return 0;
    }
    const int nOpen = OpenMenuKind();
    for (int i = 0; i < 4; ++i)
    {
        if (plan.bEnabled[i])
            m_pMenuButtons[i]->SetState(i == nOpen ? SKIN_SELECTED : SKIN_NORMAL);
    }
    return 0;
}

// ---- the end --------------------------------------------------------------------------------------------------

void CRemoteSearchDlg::ForgetLastPlaybackUnlessPlaying()
{
    // Called for the close button but not from OnClose: a frame that closes because a view started
    // a playback must keep the resume record. It is also kept while the video window is in remote
    // play, or when there is no such window.
    CDvrConnection* pConn = Connection();
    CVideoViewDlg* pVideo = m_pMainDlg != nullptr ? m_pMainDlg->m_pVideoWnd : nullptr;
    if (pConn != nullptr && pVideo != nullptr && pVideo->m_nViewMode.load() != VIEW_REMOTE_PLAY)
        ClearPlayResumeHead(pConn->m_playResume);
}

void CRemoteSearchDlg::OnCloseButton()
{
    ForgetLastPlaybackUnlessPlaying();
    EndFrame(IDCANCEL);
}

void CRemoteSearchDlg::SendCapaCalCancel()
{
    // The cancel goes out first, while the frame is still attached to its connection; the rest is
    // the same as the close button.
    SendRequest(CAPA_CAL_CANCEL);
    OnCloseButton();
}

void CRemoteSearchDlg::OnClose()
{
    // A view that started a playback or a download, a refused log or status request, the link's teardown.
    EndFrame(IDOK);
}

void CRemoteSearchDlg::EndFrame(int nResult)
{
    // The first result wins in m_nEndResult. If the close button gives IDCANCEL and a WM_CLOSE
    // already queued then gives IDOK, the member stays IDCANCEL although EndDialog is called with
    // both.
    if (m_nEndResult < 0)
        m_nEndResult = nResult;
    EndDialog(nResult);
}

BOOL CRemoteSearchDlg::DestroyWindow()
{
    // Detached first: from here on no reply is written into the frame or posted to it.
    m_hReplyWnd = nullptr;
    if (CDvrConnection* pConn = Connection())
    {
        {
            std::lock_guard<std::mutex> g(pConn->m_csSearch);
            if (pConn->m_pSearchDlg == this)
                pConn->m_pSearchDlg = nullptr;
        }
        // The playback a view has just asked for takes the frame's channels.
        pConn->m_dwPlayChannelMask = m_dwChannelMask;
    }
    // Views close before the records, lists and reply buffer are freed, so none is left open over
    // freed data.
    CloseViewsExcept(nullptr);
    FreeLogRecords();
    SetMonthList(nullptr, 0);
    SetSegmentList(nullptr, 0);
    ClearReplyBuffer();
    m_bOpenBackup = 0;
    m_tSectionStart = 0;
    m_tSectionEnd = 0;
    // Tested only after the cleanup, so a frame without a window is still detached and emptied;
    // FALSE says only that there was no window to destroy.
    if (GetSafeHwnd() == nullptr)
        return FALSE;
    return CDialog::DestroyWindow();
}

void CRemoteSearchDlg::FreeLogRecords()
{
    // Walks every slot, not just the first m_nLogRecords. Deleting a null pointer does nothing and
    // each slot is set to null, so DestroyWindow and the destructor can both call this.
    for (BYTE*& pRecord : m_pLogRecords)
    {
        delete[] pRecord;
        pRecord = nullptr;
    }
    m_nLogRecords = 0;
}
