// The local views' shared Play steps (LocalViewPlay.h).
#include "LocalViewPlay.h"

#include "LocalSearchDlg.h"

#include "DvrConnection.h"
#include "mediahost.h"
#include "videoviewdlg.h"

BOOL LocalPlayButtonBlocked(const CLocalChildDlg* pView)
{
    const CDvrConnection* pConn = pView->Connection();
    if (pConn == nullptr)
        return FALSE;
    return pConn->m_bPlayOn.load() != 0 || pConn->m_bLiveReqPending.load() != 0 ||
           pConn->m_bPlayReqPending.load() != 0;
}

BOOL LocalPlayerRunsWithList(const CLocalChildDlg* pView)
{
    const CMainDlgMedia* pMain = pView->Main();
    return pMain != nullptr && pMain->m_pLocalPlayer != nullptr && pMain->m_pVideoWnd != nullptr &&
           pMain->m_pVideoWnd->m_pPlayListHead.load() != nullptr;
}

void PostLocalPlayRequest(CLocalChildDlg* pView, const LocalPlayRequest* pRequest)
{
    if (pView->m_pSearchDlg != nullptr && pView->m_pSearchDlg->GetSafeHwnd() != nullptr)
        pView->m_pSearchDlg->PostMessage(WM_LOCAL_PLAY, reinterpret_cast<WPARAM>(pRequest), 0);
}

BOOL SeekLocalPlayer(CLocalChildDlg* pView, LocalSeekView view, const char* pszSetName, DWORD t, UINT nKind)
{
    CMainDlgMedia* pMain = pView->Main();
    if (pMain == nullptr || pMain->m_pVideoWnd == nullptr || pMain->m_pLocalPlayer == nullptr)
        return FALSE;
    return SeekRunningPlayer(pMain->m_pVideoWnd, pMain->m_pLocalPlayer, view, pszSetName, t, nKind);
}

void SetLocalPlayKey(CLocalChildDlg* pView, UINT nKind)
{
    CMainDlgMedia* pMain = pView->Main();
    if (pMain != nullptr && pMain->m_pVideoWnd != nullptr)
        pMain->m_pVideoWnd->m_nPlayKey = nKind;
}

void RepaintInfoStrip(CLocalChildDlg* pView)
{
    CMainDlgMedia* pMain = pView->Main();
    CWnd* pWnd = pMain != nullptr ? pMain->GetMainWindow() : nullptr;
    if (pWnd != nullptr && pWnd->GetSafeHwnd() != nullptr)
        pWnd->Invalidate(FALSE);
}

void CloseLocalFrame(CLocalChildDlg* pView)
{
    if (pView->m_pSearchDlg != nullptr && pView->m_pSearchDlg->GetSafeHwnd() != nullptr)
        pView->m_pSearchDlg->PostMessage(WM_CLOSE, 0, 0);
}
