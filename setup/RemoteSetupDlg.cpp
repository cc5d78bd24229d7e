// The remote setup frame: opening over the record, tabs and menus, OK / Cancel / Close, the popups and the
// routing of their results. The page openers are in RemoteSetupOpeners.cpp.
#include "RemoteSetupDlg.h"

#include "RemoteSetupSlots.h"
#include "SetupMenus.h"

#include "DvrConnection.h"
#include "LinkWire.h"
#include "SkinPaint.h"
#include "mediahost.h"

#include "afxres.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr UINT kBmpBack = 1650;
// Indexed by tab number, 0 display, 1 record, 2 system, 3 event. The same order holds for
// m_btnTab, for the menu list in SwitchMenu and for its nTab argument, so a change here has to be
// made there too.
constexpr UINT kBmpTabs[4] = {2020, 2021, 2022, 2023};
constexpr UINT kBmpOkCancel = 2260;
constexpr UINT kBmpClose = 1651;
constexpr UINT kStrOK = 5541;
constexpr UINT kStrCancel = 5542;
// One text colour for each of the four m_crText slots of a button; InitControls copies the same
// set into OK and Cancel.
constexpr COLORREF kOkCancelColours[4] = {RGB(255, 255, 255), RGB(98, 235, 241), RGB(98, 235, 241),
                                          RGB(179, 185, 190)};

// Three resolution names per camera type.
constexpr const char* kResNames[4][3] = {
    {"1920x1080", "960x540", "480x270"},
    {"1280x720", "640x360", "320x180"},
    {"960x576", "480x288", "240x144"},
    {"960x480", "480x240", "240x112"},
};
} // namespace

// OK and Cancel need no entry: the message map of CDialog already sends IDOK and IDCANCEL to the
// virtual OnOK and OnCancel.
BEGIN_MESSAGE_MAP(CRemoteSetupDlg, CDialog)
    ON_WM_NCHITTEST()
    ON_WM_ERASEBKGND()
    ON_BN_CLICKED(CRemoteSetupDlg::ID_TAB_DISPLAY, OnDisplayTabClicked)
    ON_BN_CLICKED(CRemoteSetupDlg::ID_TAB_REC, OnRecTabClicked)
    ON_BN_CLICKED(CRemoteSetupDlg::ID_TAB_SYSTEM, OnSystemTabClicked)
    ON_BN_CLICKED(CRemoteSetupDlg::ID_TAB_EVENT, OnEventTabClicked)
    ON_BN_CLICKED(CRemoteSetupDlg::ID_CLOSE, OnCloseButton)
END_MESSAGE_MAP()

CRemoteSetupDlg::CRemoteSetupDlg(CMainDlgMedia* pMainDlg, SetupRecord* pRecord, BYTE byAlpha,
                                 CSetupOwner* pOwner)
    : CDialog(IDD, pMainDlg ? pMainDlg->GetMainWindow() : nullptr), m_pMainDlg(pMainDlg), m_pRecord(pRecord),
      m_byAlpha(byAlpha), m_byVerMajor(pRecord ? pRecord->m_byVerMajor : 0),
      m_byVerMinor(pRecord ? pRecord->m_byVerMinor : 0), m_pOwner(pOwner ? pOwner : &m_defaultOwner)
{
}

CRemoteSetupDlg::~CRemoteSetupDlg()
{
    // The pages, menus and popups go with the window; their objects are freed here, while the frame's
    // members they report to still exist.
    if (m_hWnd != nullptr)
        DestroyWindow();
    // Comes after DestroyWindow, because windows that close during it are put on the dead list by
    // DeleteLater. It also runs when the window is already gone, since no further message may have
    // come to empty the list.
    FreeDeadWindows();
}

// ---- the record -----------------------------------------------------------------------------------------

void CRemoteSetupDlg::RecordToHostOrder()
{
    if (m_pRecord != nullptr)
        SetupRecordToHostOrder(m_pRecord);
}

void CRemoteSetupDlg::RecordToNetworkOrder()
{
    if (m_pRecord != nullptr)
        SetupRecordToNetworkOrder(m_pRecord);
}

// Compares with the version bytes copied in the constructor, not with the record itself. Without a
// record both are 0.
BOOL CRemoteSetupDlg::IsVersionAtLeast(BYTE byMajor, BYTE byMinor) const
{
    return IsSetupVersionAtLeast(m_byVerMajor, m_byVerMinor, byMajor, byMinor);
}

// The received length, capped at the size of the structure, so that clearing the tail, the
// checksum and sending all stay inside the record. A record that came short also goes back short.
DWORD CRemoteSetupDlg::RecordLength() const
{
    return std::min<DWORD>(m_pOwner->GetReceivedRecordLength(), DWORD(SETUP_RECORD_SIZE));
}

CDvrConnection* CRemoteSetupDlg::Connection() const
{
    return m_pMainDlg ? m_pMainDlg->m_pConnection : nullptr;
}

// Without a main dialog the program's current resource module stands in for the skin.
HINSTANCE CRemoteSetupDlg::SkinModule() const
{
    return m_pMainDlg ? m_pMainDlg->m_hResDll : AfxGetResourceHandle();
}

int CRemoteSetupDlg::ChannelCount() const
{
    CDvrConnection* pConn = Connection();
    if (pConn == nullptr)
        return SETUP_CHANNELS;
    const int n = pConn->m_hello.channel_num;
    // Only 4, 7, 8 and 16 are taken from the connection. A reported 0 or 9, for example, gives
    // SETUP_CHANNELS, as a missing connection does.
    return n == 4 || n == 7 || n == 8 || n == 16 ? n : SETUP_CHANNELS;
}

// The two arguments are treated differently when out of range: an unknown camera type counts as
// type 0, an unknown index gives an empty text. Type 7 with index 1 gives "960x540", type 2 with
// index 3 gives nothing. The names are there only after FillResolutionNames has run.
CString CRemoteSetupDlg::CameraTypeResName(int nCamType, int nIndex) const
{
    if (nCamType < 0 || nCamType > 3)
        nCamType = 0;
    if (nIndex < 0 || nIndex > 2)
        return CString();
    return SetupFieldText(m_szResName[nCamType][nIndex], SETUP_RES_NAME_SIZE);
}

// ---- opening --------------------------------------------------------------------------------------------

void CRemoteSetupDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Binds the button objects to the dialog's controls; until then they have no window, and
    // InitControls could not move or paint them.
    DDX_Control(pDX, ID_TAB_DISPLAY, m_btnTab[0]);
    DDX_Control(pDX, ID_TAB_REC, m_btnTab[1]);
    DDX_Control(pDX, ID_TAB_SYSTEM, m_btnTab[2]);
    DDX_Control(pDX, ID_TAB_EVENT, m_btnTab[3]);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, ID_CLOSE, m_btnClose);
}

BOOL CRemoteSetupDlg::OnInitDialog()
{
    // The base class runs DoDataExchange in this call, so it has to come before InitControls
    // touches the buttons.
    CDialog::OnInitDialog();
    {
        // LoadBitmap searches the current resource module, so the skin module is set for the back
        // picture and all of InitControls. The inner block ends the scope before the rest of the
        // opening runs.
        zr::ResourceHandleScope scope(SkinModule());
        m_bmpBack.DeleteObject();
        m_bmpBack.LoadBitmap(kBmpBack);
        // Set before the window is shown: OnEraseBkgnd paints into this rectangle and OnNcHitTest
        // tests the pointer against it.
        m_rcFrame.SetRect(0, 0, kWidth, kHeight);
        InitControls();
    }
    MoveWindow(0, 0, kWidth, kHeight);
    CenterWindow();
    // A record that arrived short: nothing of an earlier record may show behind it.
    if (m_pRecord != nullptr)
        ClearSetupRecordTail(m_pRecord, RecordLength());
    // From here until OnOK turns it back, the record is in host order. The tail is cleared before
    // this, and the first menu opens after it.
    RecordToHostOrder();
    m_nTimeDelay = 0;
    // Has to precede OnDisplayTab, so that the connection's state is already copied when the first
    // menu is created.
    CopyConnectionState();
    OnDisplayTab();
    SetLayeredOpacity(m_hWnd, m_byAlpha);
    return TRUE;
}

void CRemoteSetupDlg::InitControls()
{
    for (int i = 0; i < 4; ++i)
    {
        m_btnTab[i].SetBitmap(kBmpTabs[i]);
        // The tabs stand edge to edge, each 71 wide: x is 22, 93, 164 and 235.
        m_btnTab[i].MoveWindow(22 + 71 * i, 1, 71, 65);
    }
    CString strOK;
    CString strCancel;
    if (m_pMainDlg != nullptr)
    {
        // Without a main dialog both texts stay empty and the buttons are still set up.
        m_pMainDlg->LoadResString(strOK, kStrOK);
        m_pMainDlg->LoadResString(strCancel, kStrCancel);
    }
    CSkinTextButton* pButtons[2] = {&m_btnOK, &m_btnCancel};
    const CString* pTexts[2] = {&strOK, &strCancel};
    for (int i = 0; i < 2; ++i)
    {
        pButtons[i]->SetBitmap(kBmpOkCancel);
        // OK starts at x 400 and Cancel at 501; with a width of 97 that leaves a gap of 4.
        pButtons[i]->MoveWindow(400 + 101 * i, 516, 97, 22);
        pButtons[i]->SetFont(9, 0, 700, SKIN_FONT_FACE);
        for (int s = 0; s < 4; ++s)
            pButtons[i]->m_crText[s] = kOkCancelColours[s];
        pButtons[i]->SetText(0, *pTexts[i], TRUE);
    }
    m_btnClose.SetBitmap(kBmpClose);
    m_btnClose.MoveWindow(580, 12, 26, 26);
    FillResolutionNames();
}

void CRemoteSetupDlg::FillResolutionNames()
{
    // The zeros also end the texts: strncpy below writes at most SETUP_RES_NAME_SIZE - 1 bytes, so
    // the last byte of each field stays 0.
    std::memset(m_szResName, 0, sizeof(m_szResName));
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 3; ++i)
            std::strncpy(m_szResName[t][i], kResNames[t][i], SETUP_RES_NAME_SIZE - 1);
}

void CRemoteSetupDlg::CopyConnectionState()
{
    // Everything is reset first, so a missing connection leaves zeros and not the state of an
    // earlier opening.
    m_bCamTypeOn = 0;
    std::memset(m_byCamType, 0, sizeof(m_byCamType));
    m_bUnicodeNames = 0;
    CDvrConnection* pConn = Connection();
    if (pConn == nullptr)
        return;
    m_bCamTypeOn = pConn->m_bCamTypeOn;
    // The camera types are taken over only when the flag is exactly 1; with another value they
    // stay 0.
    if (m_bCamTypeOn == 1)
        std::memcpy(m_byCamType, pConn->m_byCamType, sizeof(m_byCamType));
    m_bUnicodeNames = pConn->m_bUnicodeNames;
}

BOOL CRemoteSetupDlg::OnEraseBkgnd(CDC* pDC)
{
    DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpBack.GetSafeHandle()), m_rcFrame, TRUE, 0);
    // TRUE tells Windows that the background is done.
    return TRUE;
}

LRESULT CRemoteSetupDlg::OnNcHitTest(CPoint point)
{
    const LRESULT hit = CDialog::OnNcHitTest(point);
    if (hit != HTCLIENT)
        return hit;
    // The hit test point comes in screen coordinates, while m_rcFrame is in client coordinates.
    CPoint client = point;
    ScreenToClient(&client);
    if (!m_rcFrame.PtInRect(client))
        return hit;
    // The pointer passes over a free spot of the frame: popups close, and a press there drags the frame.
    ClosePopups();
    // Windows now treats the spot as a title bar, so the frame itself gets no client mouse
    // messages there.
    return HTCAPTION;
}

BOOL CRemoteSetupDlg::PreTranslateMessage(MSG* pMsg)
{
    // Closed windows are freed here, ahead of the next message, and not in the call that closed
    // them, where their own code may still be running.
    FreeDeadWindows();
    return FilterDialogKeys(this, pMsg);
}

// ---- tabs and menus -------------------------------------------------------------------------------------

void CRemoteSetupDlg::SwitchMenu(int nTab)
{
    for (int i = 0; i < 4; ++i)
        m_btnTab[i].SetState(i == nTab ? SKIN_SELECTED : SKIN_NORMAL);
    // The pointers are copied because closing a menu may clear its member through ForgetWindow.
    // Each copy is used once, before its object can be freed.
    CRemoteMenuDlg* pMenus[4] = {m_pDisplayMenu, m_pRecMenu, m_pSystemMenu, m_pEventMenu};
    for (int i = 0; i < 4; ++i)
    {
        if (i != nTab && pMenus[i] != nullptr)
            pMenus[i]->DestroyWindow();
    }
    // A menu that is still open is only shown again, not built anew. A tab number other than 0 to
    // 2 means the event menu, here and in the switch below.
    CRemoteMenuDlg* pMenu = nTab == 0 ? static_cast<CRemoteMenuDlg*>(m_pDisplayMenu)
                            : nTab == 1 ? static_cast<CRemoteMenuDlg*>(m_pRecMenu)
                            : nTab == 2 ? static_cast<CRemoteMenuDlg*>(m_pSystemMenu)
                                        : static_cast<CRemoteMenuDlg*>(m_pEventMenu);
    if (pMenu == nullptr)
    {
        switch (nTab)
        {
        case 0:
            // The member is set before Create runs, so that a window that closes during creation
            // can be found and cleared by ForgetWindow.
            pMenu = m_pDisplayMenu = new CRemoteDisplayMenuDlg(nullptr);
            break;
        case 1:
            pMenu = m_pRecMenu = new CRemoteRecMenuDlg(nullptr);
            break;
        case 2:
            pMenu = m_pSystemMenu = new CRemoteSystemMenuDlg(nullptr);
            break;
        default:
            pMenu = m_pEventMenu = new CRemoteEventMenuDlg(nullptr);
            break;
        }
        if (!pMenu->Create(this))
        {
            // A window that was made and went again has handed itself over already.
            if (m_pDisplayMenu == pMenu || m_pRecMenu == pMenu || m_pSystemMenu == pMenu || m_pEventMenu == pMenu)
            {
                ForgetWindow(pMenu);
                delete pMenu;
            }
            return;
        }
    }
    pMenu->ShowWindow(SW_SHOW);
}

void CRemoteSetupDlg::OnDisplayTab()
{
    SwitchMenu(0);
}

void CRemoteSetupDlg::OnRecTab()
{
    SwitchMenu(1);
}

void CRemoteSetupDlg::OnSystemTab()
{
    SwitchMenu(2);
}

void CRemoteSetupDlg::OnEventTab()
{
    SwitchMenu(3);
}

void CRemoteSetupDlg::OnDisplayTabClicked()
{
    OnDisplayTab();
}

void CRemoteSetupDlg::OnRecTabClicked()
{
    OnRecTab();
}

void CRemoteSetupDlg::OnSystemTabClicked()
{
    OnSystemTab();
}

void CRemoteSetupDlg::OnEventTabClicked()
{
    OnEventTab();
}

// ---- OK, Cancel, Close ----------------------------------------------------------------------------------

void CRemoteSetupDlg::OnOK()
{
    // Pages and popups work on the record in host order, so they have to be gone before its byte
    // order is turned.
    ClosePagesExcept(nullptr);
    if (!m_pOwner->HasSetupRight())
    {
        // The right went while the frame was open: end as Cancel does, nothing is sent.
        EndDialog(IDCANCEL);
        return;
    }
    RecordToNetworkOrder();
    if (m_pRecord != nullptr && !m_bSent)
    {
        m_bSent = true;
        const DWORD nLength = RecordLength();
        const BYTE* pBytes = reinterpret_cast<const BYTE*>(m_pRecord);
        // The checksum is taken over the bytes in network order and over exactly the length that
        // is sent.
        m_pOwner->SendSetupRecord(pBytes, nLength, CalcCrc32(0, pBytes, nLength));
    }
    EndDialog(IDOK);
}

void CRemoteSetupDlg::OnCloseButton()
{
    OnCancel();
}

// ---- pages, popups and their objects --------------------------------------------------------------------

template <class Fn> void CRemoteSetupDlg::ForEachPageSlot(Fn fn)
{
    // Calls fn with a reference to each page pointer in its own type, which is why callers pass
    // generic lambdas. Through the reference fn can also clear the slot.
    SETUP_FOR_EACH_PAGE_SLOT(fn);
}

template <class Fn> void CRemoteSetupDlg::ForEachPageSlot(Fn fn) const
{
    SETUP_FOR_EACH_PAGE_SLOT(fn);
}

void CRemoteSetupDlg::ClosePagesExcept(CWnd* pKeep)
{
    ForEachPageSlot(
        [pKeep](auto*& pPage)
        {
            if (pPage != nullptr && static_cast<CWnd*>(pPage) != pKeep)
                pPage->DestroyWindow();
        });
    // Copied only after the pages have closed, so popups that went with them are no longer listed.
    // An object that closes in the loop is freed later by FreeDeadWindows, so the remaining copies
    // stay readable.
    CWnd* pPopups[3] = {m_pListPopup, m_pTimePopup, m_pNumberPopup};
    for (CWnd* pPopup : pPopups)
    {
        if (pPopup != nullptr && pPopup != pKeep && pPopup->m_hWnd != nullptr)
            pPopup->DestroyWindow();
    }
}

// Members are read afresh one by one, as closing a popup may clear its slot. The pages stay open,
// so a time popup that hands its values back while closing still finds its page through
// RouteTimeResult.
void CRemoteSetupDlg::ClosePopups()
{
    if (m_pTimePopup != nullptr)
        m_pTimePopup->DestroyWindow();
    if (m_pListPopup != nullptr)
        m_pListPopup->DestroyWindow();
    if (m_pNumberPopup != nullptr)
        m_pNumberPopup->DestroyWindow();
}

// Clears the slot that holds this window and frees nothing; deletion is left to DeleteLater or the
// caller. Only addresses are compared. A slot not cleared here would point to a freed object
// later.
void CRemoteSetupDlg::ForgetWindow(CWnd* pWnd)
{
    if (pWnd == nullptr)
        return;
    ForEachPageSlot(
        [pWnd](auto*& pPage)
        {
            if (pPage != nullptr && static_cast<CWnd*>(pPage) == pWnd)
                pPage = nullptr;
        });
    if (static_cast<CWnd*>(m_pDisplayMenu) == pWnd)
        m_pDisplayMenu = nullptr;
    if (static_cast<CWnd*>(m_pRecMenu) == pWnd)
        m_pRecMenu = nullptr;
    if (static_cast<CWnd*>(m_pSystemMenu) == pWnd)
        m_pSystemMenu = nullptr;
    if (static_cast<CWnd*>(m_pEventMenu) == pWnd)
        m_pEventMenu = nullptr;
    if (static_cast<CWnd*>(m_pListPopup) == pWnd)
        m_pListPopup = nullptr;
    if (static_cast<CWnd*>(m_pTimePopup) == pWnd)
        m_pTimePopup = nullptr;
    if (static_cast<CWnd*>(m_pNumberPopup) == pWnd)
        m_pNumberPopup = nullptr;
}

void CRemoteSetupDlg::DeleteLater(CWnd* pWnd)
{
    // A window is listed once however often it is reported; a second entry would make
    // FreeDeadWindows delete it twice.
    if (pWnd != nullptr && std::find(m_deadWindows.begin(), m_deadWindows.end(), pWnd) == m_deadWindows.end())
        m_deadWindows.push_back(pWnd);
}

void CRemoteSetupDlg::FreeDeadWindows()
{
    // Deleting may destroy nothing further (the windows are gone), but take the list first all the same.
    std::vector<CWnd*> dead;
    // A window handed over while the loop deletes goes into the emptied member list and waits for
    // the next call, so the vector being walked never changes.
    dead.swap(m_deadWindows);
    for (CWnd* pWnd : dead)
        delete pWnd;
}

// Compares pWnd with the open pages by address and never reads through it, so a caller may pass
// the pointer of a page that has since closed and gets null.
CSetupPage* CRemoteSetupDlg::FindPage(CWnd* pWnd) const
{
    CSetupPage* pFound = nullptr;
    if (pWnd == nullptr)
        return nullptr;
    ForEachPageSlot(
        [pWnd, &pFound](auto* const& pPage)
        {
            if (pFound == nullptr && pPage != nullptr && static_cast<CWnd*>(pPage) == pWnd)
                pFound = pPage;
        });
    return pFound;
}

// The first occupied slot in slot order, or null when no page is open.
CSetupPage* CRemoteSetupDlg::CurrentPage() const
{
    CSetupPage* pFound = nullptr;
    ForEachPageSlot(
        [&pFound](auto* const& pPage)
        {
            if (pFound == nullptr && pPage != nullptr)
                pFound = pPage;
        });
    return pFound;
}

void CRemoteSetupDlg::OpenListPopup(CWnd* pPage, int nCode, const SetupPopupRequest* pRequest, int nColumns)
{
    // Runs before the request is checked, so a null request just closes what is open.
    ClosePopups();
    if (pRequest == nullptr)
        return;
    auto* pPopup = new CRemoteListPopupDlg(this, pPage, nCode, *pRequest, nColumns);
    m_pListPopup = pPopup;
    if (!pPopup->Create(CRemoteListPopupDlg::IDD, this))
    {
        // If the slot still holds the popup, nobody has taken it over and it is deleted here. If
        // the slot is empty, the popup already waits on the dead list, and deleting it here would
        // free it twice.
        if (m_pListPopup == pPopup)
        {
            m_pListPopup = nullptr;
            delete pPopup;
        }
        return;
    }
    pPopup->ShowWindow(SW_SHOW);
}

void CRemoteSetupDlg::OpenTimePopup(CWnd* pPage, int nCode, const TimePopupRequest* pRequest, int nMode)
{
    // An open time popup hands its values back in this call, before the new one is built.
    ClosePopups();
    if (pRequest == nullptr)
        return;
    auto* pPopup = new CRemoteTimePopupDlg(this, pPage, nCode, *pRequest, nMode);
    m_pTimePopup = pPopup;
    if (!pPopup->Create(CRemoteTimePopupDlg::IDD, this))
    {
        if (m_pTimePopup == pPopup)
        {
            m_pTimePopup = nullptr;
            pPopup->m_pFrame = nullptr; // never created: nothing to hand over
            delete pPopup;
        }
        return;
    }
    pPopup->ShowWindow(SW_SHOW);
}

void CRemoteSetupDlg::OpenNumberPopup(CWnd* pPage, int nCode, const SetupPopupRequest* pRequest, int nMin, int nMax)
{
    ClosePopups();
    if (pRequest == nullptr)
        return;
    auto* pPopup = new CRemoteNumberPopupDlg(this, pPage, nCode, *pRequest, nMin, nMax);
    m_pNumberPopup = pPopup;
    if (!pPopup->Create(CRemoteNumberPopupDlg::IDD, this))
    {
        if (m_pNumberPopup == pPopup)
        {
            m_pNumberPopup = nullptr;
            delete pPopup;
        }
        return;
    }
    pPopup->ShowWindow(SW_SHOW);
    // Puts the cursor into the number field, so the user can type at once.
    pPopup->m_edit.SetFocus();
}

void CRemoteSetupDlg::RouteListResult(CWnd* pPage, int nCode, int nIndex)
{
    // A negative index means nothing was chosen; the page is not told.
    if (nIndex < 0)
        return;
    // The page may have closed while the popup was open; FindPage then gives null and the result
    // is dropped.
    if (CSetupPage* p = FindPage(pPage))
        p->OnListResult(nCode, nIndex);
}

void CRemoteSetupDlg::RouteTimeResult(CWnd* pPage, int nCode, int nHour, int nMinute, int nSecond)
{
    // Hour, minute and second go to the page unchecked; its OnTimeResult tells from nCode which
    // field they belong to.
    if (CSetupPage* p = FindPage(pPage))
        p->OnTimeResult(nCode, nHour, nMinute, nSecond);
}

void CRemoteSetupDlg::RouteNumberResult(CWnd* pPage, int nCode, int nValue)
{
    // The value is passed on as the popup reports it; the limits given to OpenNumberPopup are not
    // tested again here.
    if (CSetupPage* p = FindPage(pPage))
        p->OnNumberResult(nCode, nValue);
}
