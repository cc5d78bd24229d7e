// The Display, Rec, System and Event menus of the setup frame: their button tables and the shared menu.
#include "SetupMenus.h"

#include "RemoteSetupDlg.h"
#include "SetupPage.h"
#include "SkinPaint.h"
#include "mediahost.h"

#include "afxres.h"

namespace
{
// Turns a static table of buttons into a working menu and a button press into an open page.
// Creating a menu attaches the table's controls to the button array, skins and stacks them, then
// presses the first button, so a page is requested before Create returns. Later clicks take the
// same path through PressButton, which moves the mark and calls the entry's opener on the frame.
// Two orders matter: the id fixes a button's slot in the array, while its row in the table fixes
// its place on screen. The frame pointer must be set before the window is created, as both set-up
// and destruction use it.
constexpr UINT kBmpMenuBack = 1652;
constexpr UINT kBmpMenuButton = 2030;
// Copied index by index into each button's m_crText, so the count must stay equal to the four
// steps of that loop.
constexpr COLORREF kMenuColours[4] = {RGB(216, 241, 251), RGB(98, 235, 241), RGB(98, 235, 241),
                                      RGB(216, 241, 251)};

// The openers are lambdas without captures, because pfnOpen is a plain function pointer; the frame
// arrives as the argument. Each table needs an entry with id 450, the one pressed when the menu
// opens.
const SetupMenuButton kDisplayButtons[] = {
    {450, 5660, [](CRemoteSetupDlg* f) { f->OpenDispColorPage(); }},
    {451, 5661, [](CRemoteSetupDlg* f) { f->OpenDispCovertPage(); }},
    {452, 5452, [](CRemoteSetupDlg* f) { f->OpenDispCamNamePage(); }},
    {454, 5663, [](CRemoteSetupDlg* f) { f->OpenDispSpotPage(); }},
    {455, 6123, [](CRemoteSetupDlg* f) { f->OpenDispCamStatusPage(); }},
};

// Id and place differ here: 454 is the seventh row (k = 6), so it uses m_btn[4] but sits at y = 1
// + 40 * 6 = 241, below 456.
const SetupMenuButton kRecButtons[] = {
    {450, 5680, [](CRemoteSetupDlg* f) { f->OpenRecOptionPage(); }},
    {451, 5208, [](CRemoteSetupDlg* f) { f->OpenRecProfilePage(0); }},
    {452, 5130, [](CRemoteSetupDlg* f) { f->OpenRecAlarmPage(0); }},
    {453, 5131, [](CRemoteSetupDlg* f) { f->OpenRecMotionPage(); }},
    {455, 5132, [](CRemoteSetupDlg* f) { f->OpenRecType4Page(); }},
    {456, 5210, [](CRemoteSetupDlg* f) { f->OpenRecType5Page(); }},
    {454, 5209, [](CRemoteSetupDlg* f) { f->OpenRecScheduleGridPage(); }},
};

// Id 459 gives index 9, the last slot of m_btn. A higher id would get no control and would fall
// outside the message map's range.
const SetupMenuButton kSystemButtons[] = {
    {450, 5700, [](CRemoteSetupDlg* f) { f->OpenSysBasicPage(); }},
    {451, 5861, [](CRemoteSetupDlg* f) { f->OpenSysAccountPage(0, 0); }},
    {453, 5702, [](CRemoteSetupDlg* f) { f->OpenSysAutoDeletePage(); }},
    {454, 5703, [](CRemoteSetupDlg* f) { f->OpenSysPtzSetupPage(); }},
    {455, 5704, [](CRemoteSetupDlg* f) { f->OpenSysPtzControllerPage(); }},
    {456, 5705, [](CRemoteSetupDlg* f) { f->OpenSysDstPage(); }},
    {457, 5708, [](CRemoteSetupDlg* f) { f->OpenSysNtpPage(); }},
    {458, 5837, [](CRemoteSetupDlg* f) { f->OpenSysSmartPage(); }},
    {459, 6160, [](CRemoteSetupDlg* f) { f->OpenSysEtcPage(); }},
};

const SetupMenuButton kEventButtons[] = {
    {450, 5730, [](CRemoteSetupDlg* f) { f->OpenEventMailPage(); }},
    {451, 5731, [](CRemoteSetupDlg* f) { f->OpenEventMailNotifyPage(); }},
    {452, 5732, [](CRemoteSetupDlg* f) { f->OpenEventNotifyPage(); }},
    {453, 5733, [](CRemoteSetupDlg* f) { f->OpenEventActionPage(); }},
};

// Takes the array by reference, so the count follows the table when rows are added and passing a
// plain pointer does not compile.
template <size_t N> constexpr int CountOf(const SetupMenuButton (&)[N])
{
    return int(N);
}
} // namespace

// One range entry covers ids 450 to 459, so a new button within it needs only a table row and a
// control in the dialog template.
BEGIN_MESSAGE_MAP(CRemoteMenuDlg, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_CLOSE()
    ON_WM_LBUTTONDOWN()
    ON_CONTROL_RANGE(BN_CLICKED, CRemoteMenuDlg::kFirstButton,
                     CRemoteMenuDlg::kFirstButton + CRemoteMenuDlg::kMaxButtons - 1, OnButtonClicked)
END_MESSAGE_MAP()

CRemoteMenuDlg::CRemoteMenuDlg(UINT nIDTemplate, const SetupMenuButton* pButtons, int nButtons)
    : CDialog(nIDTemplate, nullptr), m_pButtons(pButtons), m_nButtons(std::min(nButtons, int(kMaxButtons)))
{
}

CRemoteMenuDlg::~CRemoteMenuDlg() = default;

BOOL CRemoteMenuDlg::Create(CRemoteSetupDlg* pFrame)
{
    // Must come before the window is created: OnInitDialog runs inside CDialog::Create and needs
    // the frame for the skin, the captions and the first page.
    m_pFrame = pFrame;
    return CDialog::Create(m_nIDTemplate, pFrame);
}

BOOL CRemoteMenuDlg::PreTranslateMessage(MSG* pMsg)
{
    return FilterDialogKeys(this, pMsg);
}

CSkinTextButton* CRemoteMenuDlg::Button(int nId)
{
    const int i = nId - kFirstButton;
    // An id inside the range can still have no button: 453 in the Display menu gives index 3, but
    // no table row attached a control to m_btn[3], so the result is null.
    return i >= 0 && i < kMaxButtons && m_btn[i].m_hWnd != nullptr ? &m_btn[i] : nullptr;
}

void CRemoteMenuDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int k = 0; k < m_nButtons; ++k)
    {
        const int i = m_pButtons[k].nId - kFirstButton;
        if (i >= 0 && i < kMaxButtons)
            DDX_Control(pDX, m_pButtons[k].nId, m_btn[i]);
    }
}

BOOL CRemoteMenuDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the buttons; before it, Button returns
    // null for every id.
    CDialog::OnInitDialog();
    {
        // The scope ends with this block, before PressButton creates a page.
        zr::ResourceHandleScope scope(m_pFrame ? m_pFrame->SkinModule() : AfxGetResourceHandle());
        // A CBitmap must not still hold a handle when a new one is loaded into it.
        m_bmpBack.DeleteObject();
        m_bmpBack.LoadBitmap(kBmpMenuBack);
        for (int k = 0; k < m_nButtons; ++k)
        {
            CSkinTextButton* pButton = Button(m_pButtons[k].nId);
            if (pButton == nullptr)
                continue;
            CString strCaption;
            // Without a main window the caption stays empty, but the button is still skinned and
            // placed.
            if (m_pFrame && m_pFrame->m_pMainDlg)
                m_pFrame->m_pMainDlg->LoadResString(strCaption, m_pButtons[k].nCaption);
            pButton->SetBitmap(kBmpMenuButton);
            // Rows are 40 apart and 35 high, so ten buttons end at 1 + 360 + 35 = 396, inside the
            // menu's height of 430.
            pButton->MoveWindow(2, 1 + 40 * k, 170, 35);
            pButton->SetFont(9, 0, 700, SKIN_FONT_FACE);
            for (int s = 0; s < 4; ++s)
                pButton->m_crText[s] = kMenuColours[s];
            pButton->SetText(34, strCaption, FALSE);
        }
    }
    // The size matches m_rcBack, the area the background is drawn into.
    MoveWindow(14, 74, 174, 430);
    if (m_nButtons > 0)
        PressButton(kFirstButton);
    return TRUE;
}

// Clears every mark while looking for the entry, so an id that is not in the table leaves no
// button marked and opens nothing. The mark is set before the opener runs and stays even if the
// page could not be created.
void CRemoteMenuDlg::PressButton(int nId)
{
    const SetupMenuButton* pEntry = nullptr;
    for (int k = 0; k < m_nButtons; ++k)
    {
        if (CSkinTextButton* pButton = Button(m_pButtons[k].nId))
            pButton->SetState(SKIN_NORMAL);
        if (m_pButtons[k].nId == nId)
            pEntry = &m_pButtons[k];
    }
    if (pEntry == nullptr)
        return;
    if (CSkinTextButton* pButton = Button(nId))
        pButton->SetState(SKIN_SELECTED);
    if (m_pFrame != nullptr)
        pEntry->pfnOpen(m_pFrame);
}

void CRemoteMenuDlg::OnButtonClicked(UINT nId)
{
    PressButton(int(nId));
}

void CRemoteMenuDlg::PostNcDestroy()
{
    // No frame means nobody else will delete the object, so it deletes itself and must return
    // without touching a member.
    if (m_pFrame == nullptr)
    {
        delete this;
        return;
    }
    // The frame's pointer is cleared first so that it no longer leads to a menu without a window.
    // Deletion is left to the frame because a handler of this menu may still be on the call stack.
    m_pFrame->ForgetWindow(this);
    m_pFrame->DeleteLater(this);
}

BOOL CRemoteMenuDlg::OnEraseBkgnd(CDC* pDC)
{
    DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpBack.GetSafeHandle()), m_rcBack, TRUE, 0);
    // TRUE tells Windows the background is done, so the default erase does not paint over the
    // bitmap.
    return TRUE;
}

void CRemoteMenuDlg::OnClose()
{
    // The default handling of a dialog's close ends in EndDialog, which only hides a modeless
    // dialog. Destroying the window leads to PostNcDestroy, where the object is handed over.
    DestroyWindow();
}

void CRemoteMenuDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Reached by clicks on the bare menu area, since the buttons are windows of their own; a
    // button press closes the popups through the opener instead.
    if (m_pFrame != nullptr)
        m_pFrame->ClosePopups();
    CDialog::OnLButtonDown(nFlags, point);
}

CRemoteDisplayMenuDlg::CRemoteDisplayMenuDlg(CWnd* /*pParent*/)
    : CRemoteMenuDlg(IDD, kDisplayButtons, CountOf(kDisplayButtons))
{
}

CRemoteRecMenuDlg::CRemoteRecMenuDlg(CWnd* /*pParent*/) : CRemoteMenuDlg(IDD, kRecButtons, CountOf(kRecButtons)) {}

CRemoteSystemMenuDlg::CRemoteSystemMenuDlg(CWnd* /*pParent*/)
    : CRemoteMenuDlg(IDD, kSystemButtons, CountOf(kSystemButtons))
{
}

CRemoteEventMenuDlg::CRemoteEventMenuDlg(CWnd* /*pParent*/)
    : CRemoteMenuDlg(IDD, kEventButtons, CountOf(kEventButtons))
{
}
