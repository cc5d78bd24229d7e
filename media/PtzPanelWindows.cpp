// The three PTZ panel windows (PtzPanels.h): the direction panel, the preset keypad and the dome-menu panel.
#include "PtzPanels.h"

#include "DvrConnection.h"
#include "SkinPaint.h"
#include "mediahost.h"
#include "videoviewdlg.h"

#include "afxres.h"

namespace
{
// One skinned button of a panel: control id, strip bitmap, rectangle in the panel's client area.
struct PanelButton
{
    int nId;
    UINT nBitmap;
    int x, y, w, h;
};

// Buttons 447 and 448 have the same rectangle on purpose: ShowPresetButtonOfMode shows one and
// hides the other, depending on the pan or zoom mode.
constexpr PanelButton kDirectionButtons[] = {
    {444, 1557, 5, 6, 41, 41},   {445, 1558, 100, 6, 41, 41}, {446, 1559, 119, 143, 22, 22},
    {440, 1560, 60, 47, 29, 29}, {441, 1562, 60, 124, 29, 29}, {442, 1563, 21, 85, 29, 29},
    {443, 1561, 98, 85, 29, 29}, {447, 1731, 52, 78, 44, 44},  {448, 1732, 52, 78, 44, 44},
};

// The keypad's text buttons: id, caption string (bitmap 2232, 100 x 26).
struct KeypadTextButton
{
    int nId;
    UINT nCaption;
    int x, y;
};
constexpr KeypadTextButton kKeypadTextButtons[] = {
    {550, 5760, 6, 25}, {551, 5761, 110, 25}, {552, 5831, 215, 26},
    {554, 5762, 58, 60}, {553, 5686, 162, 60}, {555, 5541, 210, 170},
};
constexpr UINT kKeypadTextBitmap = 2232;

constexpr PanelButton kKeypadButtons[] = {
    {556, 1822, 296, 2, 22, 22},  {579, 1839, 75, 95, 30, 26},   {570, 1830, 110, 95, 30, 26},
    {571, 1831, 145, 95, 30, 26}, {572, 1832, 180, 95, 30, 26},  {573, 1833, 215, 95, 30, 26},
    {574, 1834, 75, 124, 30, 26}, {575, 1835, 110, 124, 30, 26}, {576, 1836, 145, 124, 30, 26},
    {577, 1837, 180, 124, 30, 26}, {578, 1838, 215, 124, 30, 26}, {580, 1840, 250, 124, 30, 26},
};

constexpr PanelButton kDomeMenuButtons[] = {
    {357, 1739, 9, 34, 39, 39},
    {358, 1740, 9, 78, 39, 39},
    {359, 1741, 9, 122, 39, 39},
};

// Caption colours of the keypad's text buttons: normal, selected, hover, disabled.
constexpr COLORREF kKeypadText[4] = {RGB(255, 255, 255), RGB(98, 235, 241), RGB(98, 235, 241),
                                     RGB(179, 185, 190)};
constexpr COLORREF kNumberText = RGB(80, 80, 80);
const CRect kNumberRect(110, 173, 160, 193);

// The cast relies on DDX_Control having attached the skin button objects already, since GetDlgItem
// otherwise returns a plain temporary CWnd. CPtzPanelBase::OnInitDialog keeps that order:
// CDialog::OnInitDialog runs the data exchange, and LoadSkin comes after it. An id missing from
// the dialog is skipped.
void PlaceButtons(CWnd& panel, const PanelButton* pButtons, size_t nCount)
{
    for (size_t i = 0; i < nCount; ++i)
    {
        const PanelButton& b = pButtons[i];
        CSkinButton* pButton = static_cast<CSkinButton*>(panel.GetDlgItem(b.nId));
        if (pButton == nullptr)
        {
            continue;
        }
        // The bitmap first: loading it sizes the button to the whole strip, the rectangle then to one frame.
        pButton->SetBitmap(b.nBitmap);
        pButton->MoveWindow(b.x, b.y, b.w, b.h);
    }
}

CDvrConnection* ConnectionOf(CMainDlgMedia* pMain)
{
    return pMain != nullptr ? pMain->m_pConnection : nullptr;
}

// Gives null when there is no main dialog, no connection or no open direction panel, so callers
// need just one test.
CPtzDirectionDlg* DirectionPanelOf(CMainDlgMedia* pMain)
{
    CDvrConnection* pConn = ConnectionOf(pMain);
    return pConn != nullptr ? pConn->m_pPtzDlg.load() : nullptr;
}

// Clears a connection's pointer and window slot of a panel when they are this panel's.
template <typename T>
void DetachSlot(CDvrConnection& conn, std::atomic<T*>& slot, T* pPanel, CDvrConnection::LinkWindow nWindow)
{
    // The exchange succeeds only while the slot still holds this panel. A slot that is already
    // empty or holds another panel keeps its pointer and its window handle. A local copy is passed
    // because a failed exchange overwrites its expected value.
    T* pExpected = pPanel;
    if (slot.compare_exchange_strong(pExpected, nullptr))
    {
        conn.SetLinkWindow(nWindow, nullptr);
    }
}
} // namespace

// ---- the common part ------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPtzPanelBase, CDialog)
ON_WM_NCHITTEST()
ON_WM_WINDOWPOSCHANGING()
ZR_ENTRY(WM_CLOSE, pThis->OnCloseDestroyWindow(); *pResult = 0)
END_MESSAGE_MAP()

CPtzPanelBase::CPtzPanelBase(UINT nIDD, CPtzPanelControl* pControl, BYTE byOpacity, UINT nBackground, int cx,
                             int cy)
    : CDialog(nIDD, nullptr), m_byOpacity(byOpacity), m_pMainDlg(pControl != nullptr ? pControl->m_pMain : nullptr),
      m_pControl(pControl), m_nBackground(nBackground), m_rcSource(0, 0, cx, cy), m_rcDrag(0, 0, cx, cy)
{
}

// Shared start of the three panels. CDialog::OnInitDialog attaches the button objects first, then
// the background and the skin are loaded. The derived versions call this before they touch their
// buttons.
BOOL CPtzPanelBase::OnInitDialog()
{
    CDialog::OnInitDialog();
    {
        // Bitmaps and captions come from the resource DLL when the main dialog has one, otherwise
        // from the program's own resources. The inner braces end the scope before the method
        // returns.
        zr::ResourceHandleScope scope(m_pMainDlg != nullptr && m_pMainDlg->m_hResDll != nullptr
                                          ? m_pMainDlg->m_hResDll
                                          : AfxGetResourceHandle());
        m_bmpBack.DeleteObject();
        m_bmpBack.LoadBitmap(m_nBackground);
        LoadSkin();
    }
    return TRUE;
}

// Swallows Enter and Escape, which CDialog would turn into OnOK and OnCancel; for a modeless
// dialog these only hide the window and leave it and its object alive. Alt+F4 is swallowed as
// well, so the keyboard does not close a panel behind the back of its own close button.
BOOL CPtzPanelBase::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
        return TRUE;
    if (pMsg->message == WM_SYSKEYDOWN && pMsg->wParam == VK_F4)
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

// Last call a window gets, so the object frees itself here. Panels must therefore be created with
// new, and a panel pointer is dead once DestroyWindow has run. The detach comes before the delete
// so that the connection does not keep a pointer to a freed panel.
void CPtzPanelBase::PostNcDestroy()
{
    // The connection that exists now: a panel never reaches a connection that has gone.
    if (CDvrConnection* pConn = ConnectionOf(m_pMainDlg))
    {
        DetachFromConnection(*pConn);
    }
    delete this;
}

void CPtzPanelBase::PaintBackground(CDC* pDC)
{
    if (m_bmpBack.GetSafeHandle() != nullptr)
    {
        DrawBitmap(pDC, HBITMAP(m_bmpBack.GetSafeHandle()), m_rcSource, FALSE, 0);
    }
}

// Called from the panels' own button handlers. The window disappears at once, but the close is
// posted, so the object still exists while the calling handler finishes; a direct DestroyWindow
// would delete it under that handler.
void CPtzPanelBase::HideAndClose()
{
    ShowWindow(SW_HIDE);
    PostMessage(WM_CLOSE);
}

// DestroyWindow ends in PostNcDestroy, which deletes this object, so no member may be used after
// it.
void CPtzPanelBase::OnCloseDestroyWindow()
{
    DestroyWindow();
}

LRESULT CPtzPanelBase::OnNcHitTest(CPoint point)
{
    // The panel is dragged by any point of its background.
    const LRESULT hit = CDialog::OnNcHitTest(point);
    // Hit-test points are in screen coordinates, the drag rectangle in client coordinates.
    // Answering HTCAPTION makes Windows move the panel as if its title bar were held. The buttons
    // are child windows with hit tests of their own, so they still get their clicks.
    CPoint client = point;
    ScreenToClient(&client);
    return hit == HTCLIENT && m_rcDrag.PtInRect(client) ? HTCAPTION : hit;
}

// Gives the video rectangle in screen coordinates, the same system as the panels' positions. It
// returns FALSE, leaving the output untouched, when the main dialog, the video window or the main
// window is missing; the panel then moves freely.
BOOL CPtzPanelBase::GetVideoArea(CRect* prcVideo) const
{
    CWnd* pMainWnd = m_pMainDlg != nullptr ? m_pMainDlg->GetMainWindow() : nullptr;
    if (m_pMainDlg == nullptr || m_pMainDlg->m_pVideoWnd == nullptr || pMainWnd == nullptr ||
        pMainWnd->GetSafeHwnd() == nullptr)
    {
        return FALSE;
    }
    *prcVideo = CRect(m_pMainDlg->m_pVideoWnd->m_rcVideo);
    pMainWnd->ClientToScreen(prcVideo);
    return TRUE;
}

void CPtzPanelBase::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    CDialog::OnWindowPosChanging(lpwndpos);
    CRect rcVideo;
    // Changing x and y here alters the move before it happens, so the panel sticks to the video
    // edges while it is dragged and also when code places it. With SWP_NOMOVE the position fields
    // mean nothing and are left alone.
    if ((lpwndpos->flags & SWP_NOMOVE) == 0 && GetVideoArea(&rcVideo))
    {
        SnapPtzPanelToVideo(rcVideo, lpwndpos->x, lpwndpos->y, lpwndpos->cx, lpwndpos->cy);
    }
}

// ---- the direction panel ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPtzDirectionDlg, CPtzPanelBase)
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_SKIN_BUTTON, OnSkinButton)
ON_MESSAGE(WM_PTZ_ANSWER, OnPtzAnswer)
ON_MESSAGE(WM_PTZ_PRESET_LOOK, OnPresetLook)
ON_BN_CLICKED(444, OnPan)
ON_BN_CLICKED(445, OnZoom)
ON_BN_CLICKED(446, OnClosePanel)
ON_BN_CLICKED(440, OnArrow)
ON_BN_CLICKED(441, OnArrow)
ON_BN_CLICKED(442, OnArrow)
ON_BN_CLICKED(443, OnArrow)
END_MESSAGE_MAP()

CPtzDirectionDlg::CPtzDirectionDlg(CPtzPanelControl* pControl, BYTE byOpacity)
    : CPtzPanelBase(IDD_PTZ_DIRECTION, pControl, byOpacity, 1730, 147, 171)
{
}

// Links the button members to their controls. It runs inside CDialog::OnInitDialog, and LoadSkin,
// Show and Enable depend on it.
void CPtzDirectionDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 444, m_btnPan);
    DDX_Control(pDX, 445, m_btnZoom);
    DDX_Control(pDX, 446, m_btnClose);
    DDX_Control(pDX, 440, m_btnUp);
    DDX_Control(pDX, 443, m_btnRight);
    DDX_Control(pDX, 442, m_btnLeft);
    DDX_Control(pDX, 441, m_btnDown);
    DDX_Control(pDX, 447, m_btnPresetPan);
    DDX_Control(pDX, 448, m_btnPresetZoom);
}

void CPtzDirectionDlg::LoadSkin()
{
    PlaceButtons(*this, kDirectionButtons, std::size(kDirectionButtons));
}

// m_nPtzMode must be set before the window is created, because the choice between the two preset
// buttons is made here. OpenPtzPanel does so and calls SetPtzMode once more when the panel is
// placed.
BOOL CPtzDirectionDlg::OnInitDialog()
{
    CPtzPanelBase::OnInitDialog();
    // The arrows wait for the opener and then for the recorder's answer to the channel.
    EnableArrows(FALSE);
    m_btnPan.Show(TRUE);
    m_btnZoom.Show(TRUE);
    m_btnClose.Show(TRUE);
    ShowPresetButtonOfMode();
    SetLayeredOpacity(m_hWnd, m_byOpacity);
    return TRUE;
}

void CPtzDirectionDlg::DetachFromConnection(CDvrConnection& conn)
{
    DetachSlot(conn, conn.m_pPtzDlg, this, CDvrConnection::LINK_WND_PTZ_DIRECTION);
    // However the panel went (its toggle, live stop, teardown), Pan and Zoom no longer show it open.
    if (m_pControl != nullptr && m_pControl->m_pOwner != nullptr)
        m_pControl->m_pOwner->SetPtzToolbarButtons(SKIN_NORMAL, SKIN_NORMAL);
}

void CPtzDirectionDlg::ShowPresetButtonOfMode()
{
    m_btnPresetPan.Show(m_nPtzMode == 0 ? TRUE : FALSE);
    m_btnPresetZoom.Show(m_nPtzMode == 0 ? FALSE : TRUE);
}

// Any value other than 0 counts as mode 1. This changes only what the panel shows: the selected
// Pan or Zoom button and the matching preset button.
void CPtzDirectionDlg::SetPtzMode(int nMode)
{
    m_nPtzMode = nMode == 0 ? 0 : 1;
    m_btnPan.SetState(m_nPtzMode == 0 ? SKIN_SELECTED : SKIN_NORMAL);
    m_btnZoom.SetState(m_nPtzMode == 0 ? SKIN_NORMAL : SKIN_SELECTED);
    ShowPresetButtonOfMode();
    Invalidate();
}

void CPtzDirectionDlg::EnableArrows(BOOL bEnable)
{
    for (CSkinButton* pButton : {&m_btnUp, &m_btnDown, &m_btnLeft, &m_btnRight})
        pButton->Enable(bEnable);
}

// Used when the recorder has answered the channel request; the preset buttons follow the arrows,
// although OnInitDialog disables the arrows alone.
void CPtzDirectionDlg::EnableMoveButtons(BOOL bEnable)
{
    EnableArrows(bEnable);
    m_btnPresetPan.Enable(bEnable);
    m_btnPresetZoom.Enable(bEnable);
}

// Both preset buttons get the look, also the hidden one, so it survives a switch between pan and
// zoom.
void CPtzDirectionDlg::SetPresetButtons(int nState)
{
    m_btnPresetPan.SetState(nState);
    m_btnPresetZoom.SetState(nState);
}

BOOL CPtzDirectionDlg::OnEraseBkgnd(CDC* pDC)
{
    PaintBackground(pDC);
    ShowPresetButtonOfMode();
    // TRUE tells Windows the background is done, so the dialog's default colour is not painted
    // over the bitmap.
    return TRUE;
}

// Turns the press and release of a skin button into a move order for the main window. wParam is
// the button's window and lParam tells the two events apart; it is passed on as 0 or 1. Pan, Zoom
// and Close match no branch, so nDirection stays -1 and nothing is sent.
LRESULT CPtzDirectionDlg::OnSkinButton(WPARAM wParam, LPARAM lParam)
{
    const HWND hButton = reinterpret_cast<HWND>(wParam);
    int nDirection = -1;
    if (hButton == m_btnUp.GetSafeHwnd())
        nDirection = PTZ_DIR_UP;
    else if (hButton == m_btnDown.GetSafeHwnd())
        nDirection = PTZ_DIR_DOWN;
    else if (hButton == m_btnLeft.GetSafeHwnd())
        nDirection = PTZ_DIR_LEFT;
    else if (hButton == m_btnRight.GetSafeHwnd())
        nDirection = PTZ_DIR_RIGHT;
    else if (hButton == m_btnPresetPan.GetSafeHwnd() || hButton == m_btnPresetZoom.GetSafeHwnd())
        nDirection = PTZ_DIR_PRESET;
    CWnd* pMainWnd = m_pMainDlg != nullptr ? m_pMainDlg->GetMainWindow() : nullptr;
    if (nDirection >= 0 && pMainWnd != nullptr && pMainWnd->GetSafeHwnd() != nullptr)
    {
        pMainWnd->SendMessage(WM_PTZ_MOVE, lParam == 0 ? 0 : 1, nDirection);
    }
    return 0;
}

// Receives what PostPtzPanelAnswer posts: 1 when the recorder accepted the channel, 0 when it
// refused. A refusal disables the arrows and the preset buttons again.
LRESULT CPtzDirectionDlg::OnPtzAnswer(WPARAM wParam, LPARAM /*lParam*/)
{
    EnableMoveButtons(wParam != 0 ? TRUE : FALSE);
    return 0;
}

// Receives the look that SetPtzPresetLook posts when it is called off the GUI thread.
LRESULT CPtzDirectionDlg::OnPresetLook(WPARAM wParam, LPARAM /*lParam*/)
{
    SetPresetButtons((int)wParam);
    return 0;
}

void CPtzDirectionDlg::PostToggle(WPARAM nMode)
{
    // Posted: a toggle may close this panel, which must not go while its own button's click runs.
    if (m_pMainDlg != nullptr)
        m_pMainDlg->PostMainMessage(WM_PTZ_TOGGLE, nMode, 0);
}

// The buttons are set at once, but the mode changes only when the posted toggle is handled. A
// click in pan mode just keeps Pan selected; posting there would toggle the open panel.
void CPtzDirectionDlg::OnPan()
{
    m_btnPan.SetState(SKIN_SELECTED);
    m_btnZoom.SetState(SKIN_NORMAL);
    if (m_nPtzMode != 0)
        PostToggle(0);
}

// Mirror of OnPan: the toggle is posted only when the panel is in pan mode.
void CPtzDirectionDlg::OnZoom()
{
    m_btnPan.SetState(SKIN_NORMAL);
    m_btnZoom.SetState(SKIN_SELECTED);
    if (m_nPtzMode == 0)
        PostToggle(1);
}

void CPtzDirectionDlg::OnClosePanel()
{
    // The toggle of the panel's own mode closes the keypad, the dome menu and this panel.
    PostToggle(PTZ_TOGGLE_OWN_MODE);
}

void CPtzDirectionDlg::OnArrow()
{
    // Arrows act on press and release (WM_SKIN_BUTTON), not on the click.
}

// ---- the preset keypad ------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPtzPresetDlg, CPtzPanelBase)
ON_WM_ERASEBKGND()
ZR_ENTRY(WM_CLOSE, pThis->OnCloseKeypad(); *pResult = 0)
ON_BN_CLICKED(550, OnPreset)
ON_BN_CLICKED(551, OnLearn)
ON_BN_CLICKED(552, OnDome)
ON_BN_CLICKED(553, OnSet)
ON_BN_CLICKED(554, OnCall)
ON_BN_CLICKED(555, OnOk)
ON_BN_CLICKED(556, OnClosePanel)
ON_CONTROL_RANGE(BN_CLICKED, 570, 579, OnDigit)
ON_BN_CLICKED(580, OnTour)
END_MESSAGE_MAP()

CPtzPresetDlg::CPtzPresetDlg(CPtzPanelControl* pControl, BYTE byOpacity)
    : CPtzPanelBase(IDD_PTZ_PRESET, pControl, byOpacity, 1821, 320, 200)
{
}

CPtzPresetDlg::~CPtzPresetDlg() = default;

void CPtzPresetDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 550, m_btnPreset);
    DDX_Control(pDX, 551, m_btnLearn);
    DDX_Control(pDX, 552, m_btnDome);
    DDX_Control(pDX, 553, m_btnSet);
    DDX_Control(pDX, 554, m_btnCall);
    DDX_Control(pDX, 555, m_btnOk);
    DDX_Control(pDX, 556, m_btnClose);
    // Control ids start at digit 1: 570 goes to m_btnDigit[1] and 578 to m_btnDigit[9]. Digit 0
    // has the id after them, 579, and is attached separately.
    for (int i = 0; i < 9; ++i)
        DDX_Control(pDX, 570 + i, m_btnDigit[i + 1]);
    DDX_Control(pDX, 579, m_btnDigit[0]);
    DDX_Control(pDX, 580, m_btnTour);
}

// The text buttons have no size in their table because they are all 100 x 26. As in PlaceButtons,
// the bitmap is set before the rectangle. The captions are loaded while the base class holds the
// resource scope, so they come from the same module as the bitmaps.
void CPtzPresetDlg::LoadSkin()
{
    for (const KeypadTextButton& b : kKeypadTextButtons)
    {
        CSkinTextButton* pButton = static_cast<CSkinTextButton*>(GetDlgItem(b.nId));
        if (pButton == nullptr)
            continue;
        pButton->SetBitmap(kKeypadTextBitmap);
        pButton->MoveWindow(b.x, b.y, 100, 26);
        for (int i = 0; i < 4; ++i)
            pButton->m_crText[i] = kKeypadText[i];
        pButton->SetFont(9, 0, 700, "Arial Bold");
        CString caption;
        caption.LoadString(b.nCaption);
        pButton->SetText(0, caption, TRUE);
    }
    PlaceButtons(*this, kKeypadButtons, std::size(kKeypadButtons));
}

BOOL CPtzPresetDlg::OnInitDialog()
{
    CPtzPanelBase::OnInitDialog();
    // Starts as if the Preset key had been pressed: preset mode, call action and no number.
    // CreatePresetPanel sets the wanted mode again after the window exists.
    OnPreset();
    m_fontNumber.DeleteObject();
    // A negative height asks for characters 20 units high, not counting the internal leading. An
    // erase that comes before this point finds no font and draws no number.
    m_fontNumber.CreateFont(-20, 0, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            ANTIALIASED_QUALITY, DEFAULT_PITCH, "Arial");
    SetLayeredOpacity(m_hWnd, m_byOpacity);
    return TRUE;
}

void CPtzPresetDlg::DetachFromConnection(CDvrConnection& conn)
{
    DetachSlot(conn, conn.m_pPtzPresetDlg, this, CDvrConnection::LINK_WND_PTZ_PRESET);
}

// Goes through the key handlers, so the buttons, the keypad state and the shown number change
// together and a typed number is dropped. Any mode other than MODE_LEARN means preset mode.
void CPtzPresetDlg::SetPadMode(int nMode)
{
    if (nMode == PtzKeypad::MODE_LEARN)
        OnLearn();
    else
        OnPreset();
}

// Tells whether the logged-in account may change presets; without a connection the answer is
// FALSE.
BOOL CPtzPresetDlg::HasPresetRight() const
{
    CDvrConnection* pConn = ConnectionOf(m_pMainDlg);
    if (pConn == nullptr)
        return FALSE;
    // The index is copied once, so the value that passes the range check is the one that indexes
    // the table.
    const int nAccount = pConn->m_nAccountIdx;
    if (nAccount < 0 || nAccount >= (int)RIGHT_PRESET_CHANGE_SIZE)
        return FALSE;
    // The lock covers the read of the rights table, which is kept under m_csRecords.
    zr::CsLock lock(&pConn->m_csRecords);
    return pConn->m_rightPresetChange[nAccount] != 0 ? TRUE : FALSE;
}

void CPtzPresetDlg::InvalidateNumber()
{
    CRect rc(kNumberRect);
    // The number is drawn by OnEraseBkgnd, so the erase flag must be TRUE; without it the old
    // digits would stay on the screen.
    InvalidateRect(&rc, TRUE);
}

void CPtzPresetDlg::OnPreset()
{
    m_keypad.PressPreset();
    m_btnPreset.SetState(SKIN_SELECTED);
    m_btnCall.SetState(SKIN_SELECTED);
    m_btnLearn.SetState(SKIN_NORMAL);
    m_btnSet.SetState(SKIN_NORMAL);
    m_btnTour.SetState(SKIN_NORMAL);
    // OnLearn hides the 0 and Tour keys and OnSet hides Tour, so both are brought back here.
    m_btnDigit[0].Show(TRUE);
    m_btnTour.Show(TRUE);
    InvalidateNumber();
}

void CPtzPresetDlg::OnLearn()
{
    m_keypad.PressLearn();
    m_btnLearn.SetState(SKIN_SELECTED);
    m_btnCall.SetState(SKIN_SELECTED);
    m_btnPreset.SetState(SKIN_NORMAL);
    m_btnSet.SetState(SKIN_NORMAL);
    // Learn mode takes a single digit, and number 0 means nothing entered, so a 0 key would have
    // no use. Tours belong to preset mode.
    m_btnDigit[0].Show(FALSE);
    m_btnTour.Show(FALSE);
    InvalidateNumber();
}

// Storing a preset needs the account's right. Without it the click changes nothing, and Call stays
// the action if it was selected.
void CPtzPresetDlg::OnSet()
{
    if (!HasPresetRight())
        return;
    m_keypad.PressSet();
    m_btnSet.SetState(SKIN_SELECTED);
    m_btnCall.SetState(SKIN_NORMAL);
    m_btnTour.Show(FALSE);
    InvalidateNumber();
}

void CPtzPresetDlg::OnCall()
{
    m_keypad.PressCall();
    m_btnSet.SetState(SKIN_NORMAL);
    m_btnCall.SetState(SKIN_SELECTED);
    m_btnTour.SetState(SKIN_NORMAL);
    // Tour comes back only in preset mode, since this handler also runs in learn mode.
    m_btnTour.Show(m_keypad.nPadMode == PtzKeypad::MODE_PRESET ? TRUE : FALSE);
    InvalidateNumber();
}

void CPtzPresetDlg::OnTour()
{
    m_keypad.PressTour();
    // The look is read back from the keypad because PressTour toggles: a second press returns to
    // the call action and Tour must no longer look selected.
    m_btnTour.SetState(m_keypad.nPadAction == PtzKeypad::ACTION_TOUR ? SKIN_SELECTED : SKIN_NORMAL);
    InvalidateNumber();
}

// The id is turned into a key code by subtracting 569: id 572 gives 572 - 569 = 3.
void CPtzPresetDlg::OnDigit(UINT nId)
{
    // Keys 570-578 are 1 to 9, key 579 is 0 (code 10).
    m_keypad.PressDigit(nId == 579 ? 10 : (int)nId - 569);
    InvalidateNumber();
}

BOOL CPtzPresetDlg::OnEraseBkgnd(CDC* pDC)
{
    PaintBackground(pDC);
    // Number 0 stands for an empty entry, so the field then shows just the background.
    if (m_keypad.nNumber > 0 && m_fontNumber.GetSafeHandle() != nullptr)
    {
        CString text;
        text.Format("%d", m_keypad.nNumber);
        CFont* pOld = pDC->SelectObject(&m_fontNumber);
        const int nOldMode = pDC->SetBkMode(TRANSPARENT);
        const COLORREF crOld = pDC->SetTextColor(kNumberText);
        CRect rc(kNumberRect);
        pDC->DrawText(text, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        pDC->SetTextColor(crOld);
        pDC->SetBkMode(nOldMode);
        // The old font goes back into the DC because m_fontNumber is deleted when the keypad
        // closes, and a font must not be deleted while it is selected.
        pDC->SelectObject(pOld);
    }
    return TRUE;
}

// Hands the typed number and its action to the main window and closes the keypad. The keypad
// closes even when there is no connection or no main window, in which case nothing is sent.
void CPtzPresetDlg::ApplyNumber()
{
    CDvrConnection* pConn = ConnectionOf(m_pMainDlg);
    const int nAction = m_keypad.OkAction();
    CWnd* pMainWnd = m_pMainDlg != nullptr ? m_pMainDlg->GetMainWindow() : nullptr;
    if (pConn != nullptr && nAction >= 0 && pMainWnd != nullptr && pMainWnd->GetSafeHwnd() != nullptr)
    {
        if (nAction == PTZ_PRESET_LEARN_SET)
        {
            // The Learn action stays pending until the preset button is pressed again or the panel closes.
            pConn->m_nPtzPresetNo = m_keypad.nNumber;
            pConn->m_bPtzPresetMode = 1;
        }
        // Sent rather than posted, so the main window has handled the preset before the keypad
        // starts to close. For a Learn action the two fields are stored before this, and
        // EndPendingLearn later uses them to end that action with the same number.
        pMainWnd->SendMessage(WM_PTZ_PRESET, (WPARAM)nAction, (LPARAM)m_keypad.nNumber);
    }
    HideAndClose();
}

// With no number entered, OK does nothing and the keypad stays open.
void CPtzPresetDlg::OnOk()
{
    if (m_keypad.nNumber > 0)
        ApplyNumber();
}

void CPtzPresetDlg::OnDome()
{
    if (!HasPresetRight() || m_pControl == nullptr)
        return;
    m_pControl->SendPtzCode(PTZ_DOME_MENU_ACCESS);
    // The close is only posted, so this object and m_pControl can still be used below.
    HideAndClose();
    if (CPtzDirectionDlg* pPanel = DirectionPanelOf(m_pMainDlg))
    {
        // The flag is set before the menu panel opens, so IsDomeMenuOn already reports the menu
        // during that call. Without a direction panel there is nothing to steer the menu with, and
        // no menu panel is opened.
        pPanel->m_bDomeMenuOn = 1;
        m_pControl->OpenDomeMenuPanel();
    }
}

void CPtzPresetDlg::OnClosePanel()
{
    HideAndClose();
}

// Takes the place of the base class's WM_CLOSE handler for the keypad. The font has to go first,
// since DestroyWindow deletes this object.
void CPtzPresetDlg::OnCloseKeypad()
{
    m_fontNumber.DeleteObject();
    DestroyWindow();
}

// ---- the dome-menu panel ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPtzDomeMenuDlg, CPtzPanelBase)
ON_WM_ERASEBKGND()
ON_WM_WINDOWPOSCHANGING()
ON_BN_CLICKED(357, OnSel)
ON_BN_CLICKED(358, OnPrev)
ON_BN_CLICKED(359, OnClosePanel)
END_MESSAGE_MAP()

CPtzDomeMenuDlg::CPtzDomeMenuDlg(CPtzPanelControl* pControl, BYTE byOpacity)
    : CPtzPanelBase(IDD_PTZ_DOME_MENU, pControl, byOpacity, 1737, 54, 171)
{
}

void CPtzDomeMenuDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 357, m_btnSel);
    DDX_Control(pDX, 358, m_btnPrev);
    DDX_Control(pDX, 359, m_btnClose);
}

void CPtzDomeMenuDlg::LoadSkin()
{
    PlaceButtons(*this, kDomeMenuButtons, std::size(kDomeMenuButtons));
}

BOOL CPtzDomeMenuDlg::OnInitDialog()
{
    CPtzPanelBase::OnInitDialog();
    SetLayeredOpacity(m_hWnd, m_byOpacity);
    // The dome's menu is steered with the pan/tilt arrows.
    CPtzDirectionDlg* pPanel = DirectionPanelOf(m_pMainDlg);
    // Opening the menu panel in zoom mode switches the direction panel to pan; in pan mode no
    // toggle is sent, as that would act on the panel already in the right mode.
    if (pPanel != nullptr && pPanel->m_nPtzMode != 0 && m_pControl != nullptr && m_pControl->m_pOwner != nullptr)
        m_pControl->m_pOwner->TogglePtzPan();
    return TRUE;
}

void CPtzDomeMenuDlg::DetachFromConnection(CDvrConnection& conn)
{
    DetachSlot(conn, conn.m_pDomeMenuDlg, this, CDvrConnection::LINK_WND_PTZ_DOME_MENU);
}

BOOL CPtzDomeMenuDlg::OnEraseBkgnd(CDC* pDC)
{
    PaintBackground(pDC);
    return TRUE;
}

// Calls CDialog directly and not the base panel's handler, so docking starts from the position
// asked for and not from one already snapped to the video. DockDomeMenuPanel does the snapping
// itself at the end.
void CPtzDomeMenuDlg::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    CDialog::OnWindowPosChanging(lpwndpos);
    CRect rcVideo;
    if ((lpwndpos->flags & SWP_NOMOVE) != 0 || !GetVideoArea(&rcVideo))
        return;
    CPtzDirectionDlg* pPanel = DirectionPanelOf(m_pMainDlg);
    if (pPanel != nullptr && pPanel->GetSafeHwnd() != nullptr)
    {
        CRect rcPanel;
        // Window rectangles are in screen coordinates, as is the video area, so the two can be
        // compared directly.
        pPanel->GetWindowRect(&rcPanel);
        DockDomeMenuPanel(rcPanel, rcVideo, lpwndpos->x, lpwndpos->y, lpwndpos->cx, lpwndpos->cy);
    }
    else
    {
        SnapPtzPanelToVideo(rcVideo, lpwndpos->x, lpwndpos->y, lpwndpos->cx, lpwndpos->cy);
    }
}

void CPtzDomeMenuDlg::OnSel()
{
    if (m_pControl != nullptr)
        m_pControl->SendPtzCode(PTZ_MENU_ENTER);
}

void CPtzDomeMenuDlg::OnPrev()
{
    if (m_pControl != nullptr)
        m_pControl->SendPtzCode(PTZ_MENU_ESC);
}

void CPtzDomeMenuDlg::OnClosePanel()
{
    if (m_pControl != nullptr)
        m_pControl->SendPtzCode(PTZ_MENU_EXIT);
    if (CPtzDirectionDlg* pPanel = DirectionPanelOf(m_pMainDlg))
        pPanel->m_bDomeMenuOn = 0;
    HideAndClose();
}
