// The main window's side of the video window's full screen: the split bar and the digital zoom windows it
// makes for the video window, and the calls that show, hide and enable them.
#include "MainDlg.h"

#include "SplitBarDlg.h"
#include "ZoomView.h"
#include "MainLayout.h"

#include <cstring>

namespace
{
CSplitBarDlg* SplitBarOf(CVideoViewDlg* pVideo)
{
    return pVideo != nullptr ? dynamic_cast<CSplitBarDlg*>(pVideo->m_pSplitBar) : nullptr;
}
} // namespace

CWnd* CMainDlg::CreateSplitBar(CVideoViewDlg* pVideo, const RECT& rcMonitor)
{
    auto* pBar = new CSplitBarDlg(pVideo);
    if (!pBar->Create(IDD_SPLIT_BAR, pVideo))
    {
        delete pBar;
        return nullptr;
    }
    pBar->MoveWindow(0, 0, SPLIT_BAR_WIDTH, SPLIT_BAR_HEIGHT);
    pBar->ShowWindow(SW_SHOW);
    pBar->PlaceSplitBarOnDesktop(rcMonitor.left, rcMonitor.top, rcMonitor.right, rcMonitor.bottom, 150);
    return pBar;
}

void CMainDlg::ShowSplitBar(int nShow)
{
    if (CSplitBarDlg* pBar = SplitBarOf(m_pVideoWnd))
        pBar->ShowSplitBar(nShow);
}

void CMainDlg::EnableZoomButton(BOOL bEnable)
{
    if (CSplitBarDlg* pBar = SplitBarOf(m_pVideoWnd))
        pBar->EnableZoomButton(bEnable ? 1 : 0);
}

void CMainDlg::CreateZoomWindows(CVideoViewDlg* pVideo, const RECT& rcMonitor, CWnd** ppView, CWnd** ppFrame)
{
    *ppView = nullptr;
    *ppFrame = nullptr;
    auto* pView = new CZoomViewDlg(pVideo);
    pView->SetZoomArea(rcMonitor.left, rcMonitor.top, rcMonitor.right, rcMonitor.bottom);
    if (!pView->Create(IDD_ZOOM_VIEW, pVideo))
    {
        delete pView;
        return;
    }
    pView->MoveZoomViewToCorner(2);
    pView->ShowWindow(SW_HIDE);
    pVideo->m_bZoomShown[0] = pVideo->m_bZoomShown[1] = 0;
    // The frame finds the overview through the video window.
    pVideo->m_pZoomView = pView;
    *ppView = pView;
    auto* pFrame = new CZoomFrameDlg(pVideo);
    if (!pFrame->Create(IDD_ZOOM_FRAME, pView))
    {
        delete pFrame;
        return;
    }
    pFrame->ShowWindow(SW_HIDE);
    *ppFrame = pFrame;
}

LRESULT CMainDlg::OnDisplayChange(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // The monitors as they are now: full screen on a monitor that is gone ends, and the next full screen
    // chooses among the monitors that exist.
    m_nMonitorCount = 0;
    std::memset(m_monitors, 0, sizeof(m_monitors));
    EnumDisplayMonitors(nullptr, nullptr, MonitorEnumProc, reinterpret_cast<LPARAM>(this));
    m_nPrimaryMonitor = FindPrimaryMonitor(m_monitors, m_nMonitorCount);
    if (CVideoViewDlg* pVideo = m_pVideoWnd)
    {
        if (pVideo->IsFullScreen() && !CVideoViewDlg::IsMonitorPresent(pVideo->m_rcFullScreen))
            pVideo->LeaveFullScreen();
        pVideo->SetMonitorRects(m_monitors);
    }
    // A main window left off every monitor comes onto the primary one.
    RECT rcMonitor{}, rcWindow{};
    if (GetSafeHwnd() != nullptr && FindWindowMonitor(&rcMonitor, &rcWindow) < 0)
        ToggleMaximize();
    return 0;
}
