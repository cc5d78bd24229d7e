// The main window's side of a download: the progress bar that the download writer's messages open, advance
// and remove (TransProgressDlg.h), and the end of a download whose writer could not write. The bar belongs to
// the connection, so nothing happens without one.
#include "MainDlg.h"

#include "DvrConnection.h"
#include "TransProgressDlg.h"

#include <algorithm>

namespace
{
CTransProgressDlg* BarOf(CDvrConnection* pConn)
{
    return pConn != nullptr ? static_cast<CTransProgressDlg*>(pConn->m_pTransProgressDlg) : nullptr;
}
} // namespace

LRESULT CMainDlg::OnTransProgressOpen(WPARAM wParam, LPARAM)
{
    CDvrConnection* pConn = m_pConnection;
    if (pConn == nullptr)
        return 0;
    // A bar left from an earlier download gives way to the new one.
    RemoveTransProgress();
    auto* pBar = new CTransProgressDlg(this);
    if (!pBar->Create(IDD_TRANS_PROGRESS, this))
    {
        delete pBar;
        return 0;
    }
    pConn->m_pTransProgressDlg = pBar;
    pBar->ShowWindow(SW_SHOW);
    pBar->m_progress.SetRange(0, (int)std::min<WPARAM>(wParam, 0x7FFFFFFF), TRUE);
    pBar->m_progress.SetPos(0);
    return 0;
}

LRESULT CMainDlg::OnTransProgressStep(WPARAM wParam, LPARAM)
{
    if (CTransProgressDlg* pBar = BarOf(m_pConnection))
    {
        pBar->m_progress.SetPos((int)std::min<WPARAM>(wParam, 0x7FFFFFFF));
        pBar->m_progress.Invalidate(FALSE);
    }
    return 0;
}

LRESULT CMainDlg::OnTransEnd(WPARAM, LPARAM)
{
    RemoveTransProgress();
    return 0;
}

LRESULT CMainDlg::OnTransWriteFailed(WPARAM, LPARAM)
{
    if (CDvrConnection* pConn = m_pConnection)
        pConn->StopTransfer();
    PostMainMessage(WM_SHOW_NOTICE, reinterpret_cast<WPARAM>(static_cast<CWnd*>(this)),
                    MAKE_NOTICE(NOTICE_DISK_FULL, 0));
    return 0;
}

void CMainDlg::RemoveTransProgress()
{
    CDvrConnection* pConn = m_pConnection;
    CTransProgressDlg* pBar = BarOf(pConn);
    if (pBar == nullptr)
        return;
    pConn->m_pTransProgressDlg = nullptr;
    if (pBar->m_progress.GetSafeHwnd() != nullptr)
        pBar->m_progress.DestroyWindow();
    pBar->DestroyWindow();
    delete pBar;
}
