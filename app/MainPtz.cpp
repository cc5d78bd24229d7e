// The main window's side of PTZ: the Pan (355) and Zoom (356) commands, the panels' WM_PTZ_MOVE and
// WM_PTZ_PRESET, the link's reports of the channel answer, the preset look and a withdrawn PTZ right, and the
// video window's question whether the dome's menu is in use. The panels themselves are media/PtzPanels.*.
#include "MainDlg.h"
#include "MainLayout.h"

#include "DvrConnection.h"

// ---- Pan and Zoom --------------------------------------------------------------------------------------------

void CMainDlg::TogglePtzPan()
{
    TogglePtzMode(0);
}

void CMainDlg::TogglePtzZoom()
{
    TogglePtzMode(1);
}

void CMainDlg::TogglePtzMode(int nMode)
{
    CDvrConnection* pConn = m_pConnection;
    if (pConn == nullptr || pConn->m_bLiveOn == 0)
    {
        return;
    }
    // The level model has no PTZ right; the table's row 4 withdraws the panels with a notice.
    if (!pConn->IsLevelModel() && pConn->GetRight(RIGHT_ROW_PTZ) == 0)
    {
        CloseAllPtzPanels();
        PostNoRightNotice();
        return;
    }
    CPtzDirectionDlg* pPanel = pConn->m_pPtzDlg;
    if (pPanel == nullptr)
    {
        m_ptzPanels.OpenPtzPanel(nMode);
        if (CPtzDirectionDlg* pOpened = pConn->m_pPtzDlg)
        {
            pOpened->EnableArrows(TRUE);
        }
    }
    else if ((int)pPanel->m_nPtzMode == nMode)
    {
        CloseAllPtzPanels();
    }
    else
    {
        m_ptzPanels.OpenPtzPanel(nMode);
    }
}

void CMainDlg::CloseAllPtzPanels()
{
    m_ptzPanels.ClosePresetPanel();
    m_ptzPanels.CloseDomeMenuPanel();
    m_ptzPanels.ClosePtzPanel();
}

void CMainDlg::SetPtzToolbarButtons(int nPanState, int nZoomState)
{
    m_btnPan.SetState(nPanState);
    m_btnZoom.SetState(nZoomState);
}

// ---- the panels' messages --------------------------------------------------------------------------------------

LRESULT CMainDlg::OnPtzMove(WPARAM wParam, LPARAM lParam)
{
    CDvrConnection* pConn = m_pConnection;
    if (pConn == nullptr || pConn->m_bLiveOn == 0 || pConn->m_pPtzDlg == nullptr)
    {
        return 0;
    }
    if (lParam >= PTZ_DIR_UP && lParam <= PTZ_DIR_RIGHT)
    {
        pConn->SendPtzMoveReq((int)wParam, (int)lParam);
    }
    else
    {
        m_ptzPanels.OpenPresetPanel((int)wParam, 0);
    }
    return 0;
}

LRESULT CMainDlg::OnPtzPreset(WPARAM wParam, LPARAM lParam)
{
    if (m_pConnection != nullptr)
    {
        m_pConnection->SendPtzPresetReq((int)wParam, (int)lParam);
    }
    return 0;
}

LRESULT CMainDlg::OnPtzToggle(WPARAM wParam, LPARAM /*lParam*/)
{
    int nMode = (int)wParam;
    if (nMode == PTZ_TOGGLE_OWN_MODE)
    {
        // The panel's own mode: the toggle closes the panels (or, with the right gone, withdraws them).
        CDvrConnection* pConn = m_pConnection;
        CPtzDirectionDlg* pPanel = pConn != nullptr ? pConn->m_pPtzDlg.load() : nullptr;
        if (pPanel == nullptr)
        {
            return 0;
        }
        nMode = pPanel->m_nPtzMode == 0 ? 0 : 1;
    }
    TogglePtzMode(nMode == 0 ? 0 : 1);
    return 0;
}

// ---- the link's reports (receive thread, or main thread for the preset look) -----------------------------------

void CMainDlg::WithdrawPtzPanel()
{
    PostMainMessage(WM_PTZ_TOGGLE, PTZ_TOGGLE_OWN_MODE, 0);
}

void CMainDlg::SetPtzPanelAnswer(bool bAccepted)
{
    PostPtzPanelAnswer(m_pConnection, bAccepted);
}

void CMainDlg::SetPtzPresetButtons(int nState)
{
    SetPtzPresetLook(m_pConnection, nState);
}

BOOL CMainDlg::IsPtzDomeMenuOn()
{
    return m_ptzPanels.IsDomeMenuOn();
}

void CMainDlg::PlacePtzPanel()
{
    CPtzDirectionDlg* pPanel = m_pConnection != nullptr ? m_pConnection->m_pPtzDlg.load() : nullptr;
    if (pPanel == nullptr || pPanel->GetSafeHwnd() == nullptr || GetSafeHwnd() == nullptr)
    {
        return;
    }
    CRect rcClient;
    GetClientRect(&rcClient);
    const POINT origin = GetPtzPanelOrigin(rcClient.Width(), rcClient.Height());
    CPoint pt(origin);
    ClientToScreen(&pt);
    CRect rcPanel;
    pPanel->GetWindowRect(&rcPanel);
    pPanel->MoveWindow(pt.x, pt.y, rcPanel.Width(), rcPanel.Height());
}
