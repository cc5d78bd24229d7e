// The main window's commands on what the video window shows and on the window itself: full screen, live view
// on and off, the on-screen display mode, the two sets of the top toolbar and the version notice.
#include "MainDlg.h"

#include "DvrConnection.h"

namespace
{
const RECT kToolbarStrip = {0, 0, 928, 67};

// Index (0 to 3) of the first monitor record whose work area holds the point (edges included), or -1.
int MonitorHolding(const MONITORINFOEXA monitors[4], POINT pt)
{
    for (int i = 0; i < 4; ++i)
    {
        const RECT& rc = monitors[i].rcWork;
        if (rc.right > rc.left && rc.bottom > rc.top && pt.x >= rc.left && pt.x <= rc.right &&
            pt.y >= rc.top && pt.y <= rc.bottom)
            return i;
    }
    return -1;
}
} // namespace

void CMainDlg::EnterFullScreenView()
{
    CVideoViewDlg* pVideo = m_pVideoWnd;
    if (pVideo == nullptr || pVideo->IsFullScreen())
        return;
    MONITORINFOEXA monitors[4];
    pVideo->GetMonitorRects(monitors);
    CRect rcClient;
    GetClientRect(&rcClient);
    ClientToScreen(&rcClient);
    int nMonitor = MonitorHolding(monitors, rcClient.CenterPoint());
    if (nMonitor < 0)
        nMonitor = m_nPrimaryMonitor >= 0 && m_nPrimaryMonitor < 4 ? m_nPrimaryMonitor : 0;
    pVideo->SetHoldPage(0);
    pVideo->EnterFullScreen((UINT)nMonitor);
}

void CMainDlg::ToggleLive()
{
    CDvrConnection* pConn = m_pConnection;
    if (HasLocalPlayer() || pConn == nullptr || pConn->m_bPlayOn)
        return;
    if (pConn->m_bLiveOn)
        pConn->StopLive();
    else
        pConn->StartLive();
}

void CMainDlg::CycleOsdMode()
{
    CVideoViewDlg* pVideo = m_pVideoWnd;
    if (pVideo == nullptr)
        return;
    pVideo->SetOsdMode((pVideo->GetOsdMode() + 1) % 3);
    if (pVideo->GetSafeHwnd() != nullptr)
        pVideo->Invalidate(FALSE);
}

void CMainDlg::ShowToolbarSet(BOOL bSecond)
{
    // The first set opens the frames and commands; the second holds the recorder's system off and relays.
    CSkinButton* const firstSet[] = {&m_btnRSearch, &m_btnRSetup, &m_btnLSearch, &m_btnLSetup, &m_btnPan,
                                     &m_btnZoom,    &m_btnSSave,  &m_btnSLoad,   &m_btnFirmUp};
    CSkinButton* const secondSet[] = {&m_btnSysOff, &m_btnRelay[0], &m_btnRelay[1], &m_btnRelay[2],
                                      &m_btnRelay[3]};
    m_btnTogDown.Enable(bSecond ? FALSE : TRUE);
    m_btnTogUp.Enable(bSecond ? TRUE : FALSE);
    for (CSkinButton* pButton : firstSet)
        pButton->Show(bSecond ? FALSE : TRUE);
    for (CSkinButton* pButton : secondSet)
        pButton->Show(bSecond);
    m_bToolbarFolded = bSecond ? 1 : 0;
    if (GetSafeHwnd() != nullptr)
        InvalidateRect(&kToolbarStrip, TRUE);
}

void CMainDlg::OnTogDown()
{
    if (m_bToolbarFolded == 0)
        ShowToolbarSet(TRUE);
}

void CMainDlg::OnTogUp()
{
    if (m_bToolbarFolded == 1)
        ShowToolbarSet(FALSE);
}

void CMainDlg::ShowVersionInfo()
{
    PostMainMessage(WM_SHOW_NOTICE, reinterpret_cast<WPARAM>(static_cast<CWnd*>(this)),
                    MAKE_NOTICE(NOTICE_VERSION, 0));
}
