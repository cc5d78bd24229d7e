/*
 * Draws the bar from skin pieces, times its showing and hiding with two timers, and passes button
 * presses to the video window as WM_SPLIT_COMMAND. OnInitDialog loads the skin and starts the show
 * timer; ShowSplitBar then starts the hide timer, which pointer moves restart. When that timer
 * ends, OnTimer hides the bar or, with the pointer on it, waits another round. Tooltip texts are
 * fetched only when a tip is about to appear.
 */
#include "SplitBarDlg.h"

#include "MainLayout.h"

namespace
{
// Bitmaps of the skin: left cap, middle, right cap; Esc; Zoom; the split buttons.
constexpr UINT kBitmapParts[3] = {1537, 1538, 1539};
constexpr UINT kBitmapEsc = 1540;
constexpr UINT kBitmapZoom = 1541;
// Split button k takes bitmap 1510 + k, so the nine layouts use 1510 to 1518.
constexpr UINT kBitmapSplitFirst = 1510;
constexpr UINT kStringSingleView = 5010;
constexpr UINT kStringFourSplit = 5011;
constexpr UINT kStringEsc = 5583;
constexpr UINT kStringZoom = 6270;
constexpr int kCapWidth = 4;
} // namespace

// The click range 400 to 410 takes in the nine layouts, ESC (409) and Zoom (410). The 0 in the
// tooltip entry is the control id that tooltip notifications carry.
BEGIN_MESSAGE_MAP(CSplitBarDlg, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
    ON_NOTIFY_EX(TTN_NEEDTEXT, 0, OnToolTipNeedText)
    ON_CONTROL_RANGE(BN_CLICKED, 400, 410, OnSplitButton)
    // A quick second press of an owner-drawn layout button comes as a double click: one more press, the next
    // page. Zoom and ESC take one press only.
    ON_CONTROL_RANGE(BN_DOUBLECLICKED, IDC_SPLIT_BAR_FIRST, IDC_SPLIT_BAR_FIRST + 8, OnSplitButton)
END_MESSAGE_MAP()

CSplitBarDlg::CSplitBarDlg(CVideoViewDlg* pVideoWnd) : CDialog(IDD_SPLIT_BAR, pVideoWnd), m_pVideoWnd(pVideoWnd)
{
}

CSplitBarDlg::~CSplitBarDlg() = default;

void CSplitBarDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SPLIT_BAR_ZOOM, m_btnZoom);
    for (int i = 0; i < 9; ++i)
        DDX_Control(pDX, int(IDC_SPLIT_BAR_FIRST) + i, m_btnSplit[i]);
    DDX_Control(pDX, IDC_SPLIT_BAR_ESC, m_btnEsc);
}

BOOL CSplitBarDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    {
        CMainDlgMedia* pMain = m_pVideoWnd != nullptr ? m_pVideoWnd->m_pMainDlg : nullptr;
        // The scope must still be open while LoadSplitBarSkin runs, because the skin bitmaps are
        // loaded from the main window's resource module.
        zr::ResourceHandleScope resources(pMain != nullptr ? pMain->m_hResDll : AfxGetResourceHandle());
        LoadSplitBarSkin();
    }
    SetTimer(TIMER_SPLITBAR_SHOW, 100, nullptr);
    return TRUE;
}

void CSplitBarDlg::LoadSplitBarSkin()
{
    // The tooltip window is made once; a second call would only reload the skin.
    if (m_tip.GetSafeHwnd() == nullptr)
        m_tip.Create(this);
    for (int i = 0; i < 3; ++i)
        LoadBitmapById(m_bmpPart[i], kBitmapParts[i]);
    m_btnZoom.SetBitmap(kBitmapZoom);
    m_btnZoom.MoveWindow(4, 4, 38, 36);
    for (int k = 0; k < 9; ++k)
    {
        m_btnSplit[k].SetBitmap(kBitmapSplitFirst + k);
        // The buttons join without gaps: Zoom ends at 42, button 0 starts there, button 8 covers
        // 322 to 357, and ESC runs from 357 to 395, 4 short of the bar's width of 399.
        m_btnSplit[k].MoveWindow(42 + 35 * k, 4, 35, 36);
    }
    m_btnEsc.SetBitmap(kBitmapEsc);
    m_btnEsc.MoveWindow(357, 4, 38, 36);
    CSkinButton* const buttons[] = {&m_btnZoom,     &m_btnSplit[0], &m_btnSplit[1], &m_btnSplit[2],
                                    &m_btnSplit[3], &m_btnSplit[4], &m_btnSplit[5], &m_btnSplit[6],
                                    &m_btnSplit[7], &m_btnSplit[8], &m_btnEsc};
    for (CSkinButton* pButton : buttons)
    {
        pButton->ShowWindow(SW_SHOW);
        // The callback text makes the tooltip ask through TTN_NEEDTEXT, which OnToolTipNeedText
        // answers.
        if (m_tip.GetSafeHwnd() != nullptr)
            m_tip.AddWindowTool(pButton, LPSTR_TEXTCALLBACK);
    }
}

void CSplitBarDlg::ShowSplitBar(int nShow)
{
    if (nShow)
    {
        // Showing without activation leaves the keyboard focus where it was.
        ShowWindow(SW_SHOWNOACTIVATE);
        // Setting a timer with an id already in use replaces it, so each call starts the full wait
        // again.
        SetTimer(TIMER_SPLITBAR_HIDE, m_nHideMs, nullptr);
    }
    else
    {
        ShowWindow(SW_HIDE);
    }
}

void CSplitBarDlg::EnableZoomButton(int nEnable)
{
    // Only the value 1 enables the button; other nonzero values disable it too.
    m_btnZoom.Enable(nEnable == 1 ? TRUE : FALSE);
}

void CSplitBarDlg::PlaceSplitBarOnDesktop(int nLeft, int /*nTop*/, int nRight, int nBottom, BYTE byOpacity)
{
    ShowWindow(SW_HIDE);
    ModifyStyle(WS_CHILD, WS_POPUP | WS_VISIBLE);
    SetParent(nullptr);
    CRect rc;
    GetWindowRect(&rc);
    // On a monitor from 0 to 1920 with its bottom at 1080, a bar of 399 by 44 goes to x = 760, y =
    // 1036.
    const int x = nLeft + ((nRight - nLeft) - rc.Width()) / 2;
    const int y = nBottom - rc.Height();
    // SWP_HIDEWINDOW takes back the WS_VISIBLE set above, so the bar stays unseen until
    // ShowSplitBar.
    SetWindowPos(&CWnd::wndTopMost, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    SetLayeredOpacity(m_hWnd, byOpacity);
}

BOOL CSplitBarDlg::OnEraseBkgnd(CDC* pDC)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    const int W = rcClient.Width();
    pDC->SetStretchBltMode(COLORONCOLOR);
    // Only the middle piece is stretched; the caps keep their 4 pixels. At width 399 the middle
    // runs from 4 to 395.
    m_rcPart[0].SetRect(0, 0, kCapWidth, SPLIT_BAR_HEIGHT);
    m_rcPart[1].SetRect(kCapWidth, 0, W - kCapWidth, SPLIT_BAR_HEIGHT);
    m_rcPart[2].SetRect(W - kCapWidth, 0, W, SPLIT_BAR_HEIGHT);
    DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpPart[0].GetSafeHandle()), m_rcPart[0], FALSE, 0);
    DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpPart[1].GetSafeHandle()), m_rcPart[1], TRUE, 0);
    DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpPart[2].GetSafeHandle()), m_rcPart[2], FALSE, 0);
    return TRUE;
}

void CSplitBarDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_SPLITBAR_SHOW)
    {
        // Windows timers repeat, so each is killed on arrival and serves as a single shot.
        KillTimer(TIMER_SPLITBAR_SHOW);
        ShowSplitBar(1);
    }
    else if (nIDEvent == TIMER_SPLITBAR_HIDE)
    {
        KillTimer(TIMER_SPLITBAR_HIDE);
        // A pointer resting on the bar sends no moves: the bar waits for it to leave, so that a press there
        // never finds it gone.
        if (PointerOverBar())
            SetTimer(TIMER_SPLITBAR_HIDE, m_nHideMs, nullptr);
        else
            ShowSplitBar(0);
    }
    else
    {
        CDialog::OnTimer(nIDEvent);
    }
}

BOOL CSplitBarDlg::PreTranslateMessage(MSG* pMsg)
{
    // Moves over a button go to the button's own window, not to the bar, so they are caught here
    // before dispatch. A hidden bar starts no timer.
    if (pMsg != nullptr && pMsg->message == WM_MOUSEMOVE && IsWindowVisible())
        SetTimer(TIMER_SPLITBAR_HIDE, m_nHideMs, nullptr);
    return CDialog::PreTranslateMessage(pMsg);
}

bool CSplitBarDlg::PointerOverBar() const
{
    POINT pt{};
    CRect rc;
    GetWindowRect(&rc);
    // Both values are in screen coordinates. If the cursor position can't be read, the pointer
    // counts as elsewhere and the bar may hide.
    return GetCursorPos(&pt) && rc.PtInRect(pt);
}

BOOL CSplitBarDlg::OnToolTipNeedText(UINT /*nId*/, NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    NMTTDISPINFOA* pInfo = reinterpret_cast<NMTTDISPINFOA*>(pNMHDR);
    // idFrom is a window handle only when this flag is set; FALSE lets MFC go on looking for a
    // handler.
    if ((pInfo->uFlags & TTF_IDISHWND) == 0)
        return FALSE;
    const int nCtrlId = ::GetDlgCtrlID(reinterpret_cast<HWND>(pInfo->hdr.idFrom));
    // Indexed by control id minus 402: 402 gives "6" and 408 gives "16".
    static const char* const kCells[] = {"6", "7", "8", "9", "10", "13", "16"};
    CString strText;
    CMainDlgMedia* pMain = m_pVideoWnd != nullptr ? m_pVideoWnd->m_pMainDlg : nullptr;
    auto load = [&](UINT nString)
    {
        if (pMain != nullptr)
            pMain->LoadResString(strText, nString);
    };
    if (nCtrlId == 400)
        load(kStringSingleView);
    else if (nCtrlId == 401)
        load(kStringFourSplit);
    else if (nCtrlId >= 402 && nCtrlId <= 408)
        strText = kCells[nCtrlId - 402];
    else if (nCtrlId == int(IDC_SPLIT_BAR_ESC))
        load(kStringEsc);
    else if (nCtrlId == int(IDC_SPLIT_BAR_ZOOM))
        load(kStringZoom);
    else
        return TRUE;
    CopyToolTipText(pInfo->szText, sizeof(pInfo->szText), strText);
    return TRUE;
}

void CSplitBarDlg::OnSplitButton(UINT nId)
{
    // A disabled Zoom sends nothing.
    if (nId == IDC_SPLIT_BAR_ZOOM && !m_btnZoom.m_bEnabled)
        return;
    if (m_pVideoWnd == nullptr || m_pVideoWnd->GetSafeHwnd() == nullptr)
        return;
    // ESC ends full screen, which destroys this bar: it is posted, so the bar is not destroyed while its
    // own button's click is being handled.
    if (nId == IDC_SPLIT_BAR_ESC)
        m_pVideoWnd->PostMessage(WM_SPLIT_COMMAND, nId, 0);
    else
        m_pVideoWnd->SendMessage(WM_SPLIT_COMMAND, nId, 0);
}
