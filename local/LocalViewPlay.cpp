// The local views' shared Play steps (LocalViewPlay.h).
#include "LocalViewPlay.h"

#include "LocalSearchDlg.h"

#include "DvrConnection.h"
#include "mediahost.h"
#include "videoviewdlg.h"

// Without a connection nothing blocks Play.
BOOL LocalPlayButtonBlocked(const CFramePaneDlg* pView)
{
    const CDvrConnection* pConn = pView->Connection();
    if (pConn == nullptr)
        return FALSE;
    return pConn->m_bPlayOn.load() != 0 || pConn->m_bLiveReqPending.load() != 0 ||
           pConn->m_bPlayReqPending.load() != 0;
}

// A player without a play list gives FALSE, because a seek needs entries to move to.
BOOL LocalPlayerRunsWithList(const CFramePaneDlg* pView)
{
    const CMainDlgMedia* pMain = pView->Main();
    return pMain != nullptr && pMain->m_pLocalPlayer != nullptr && pMain->m_pVideoWnd != nullptr &&
           pMain->m_pVideoWnd->m_pPlayListHead.load() != nullptr;
}

// The message is posted, so this returns before the frame reads pRequest. The record must outlive
// the call, which is why the bookmark view passes its member and not a local.
void PostLocalPlayRequest(CFramePaneDlg* pView, const LocalPlayRequest* pRequest)
{
    CWnd* pFrame = pView->m_pFrame != nullptr ? pView->m_pFrame->FrameWnd() : nullptr;
    if (pFrame != nullptr && pFrame->GetSafeHwnd() != nullptr)
        pFrame->PostMessage(WM_LOCAL_PLAY, reinterpret_cast<WPARAM>(pRequest), 0);
}

BOOL SeekLocalPlayer(CFramePaneDlg* pView, LocalSeekView view, const char* pszSetName, DWORD t, UINT nKind)
{
    CMainDlgMedia* pMain = pView->Main();
    if (pMain == nullptr || pMain->m_pVideoWnd == nullptr || pMain->m_pLocalPlayer == nullptr)
        return FALSE;
    return SeekRunningPlayer(pMain->m_pVideoWnd, pMain->m_pLocalPlayer, view, pszSetName, t, nKind);
}

// Without a main or video window the key is dropped silently.
void SetLocalPlayKey(CFramePaneDlg* pView, UINT nKind)
{
    CMainDlgMedia* pMain = pView->Main();
    if (pMain != nullptr && pMain->m_pVideoWnd != nullptr)
        pMain->m_pVideoWnd->m_nPlayKey = nKind;
}

// Only marks the window for painting, without erasing its background.
void RepaintInfoStrip(CFramePaneDlg* pView)
{
    CMainDlgMedia* pMain = pView->Main();
    CWnd* pWnd = pMain != nullptr ? pMain->GetMainWindow() : nullptr;
    if (pWnd != nullptr && pWnd->GetSafeHwnd() != nullptr)
        pWnd->Invalidate(FALSE);
}

// Posting lets the calling button handler finish first, and a play request posted earlier to the
// same frame is taken out of the queue before the close.
void CloseLocalFrame(CFramePaneDlg* pView)
{
    CWnd* pFrame = pView->m_pFrame != nullptr ? pView->m_pFrame->FrameWnd() : nullptr;
    if (pFrame != nullptr && pFrame->GetSafeHwnd() != nullptr)
        pFrame->PostMessage(WM_CLOSE, 0, 0);
}
