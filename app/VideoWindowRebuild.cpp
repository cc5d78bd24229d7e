// The video window made, and made anew when the drawing mode changes. The channel decoders draw into the
// window they found when they started, so a new window means new decoders: they stop before the old window
// goes and start again, for the channels shown, once the new one stands. A local playback ends first: its
// thread and decoders hold the old window throughout.
#include "MainDlg.h"

#include "DvrConnection.h"
#include "MainLayout.h"

CVideoViewDlg* CMainDlg::CreateVideoWindow()
{
    CVideoViewDlg* pVideo = new CVideoViewDlg(this);
    if (!pVideo->Create(IDD_VIDEO_VIEW, this))
    {
        delete pVideo;
        return nullptr;
    }
    pVideo->InitDisplay(MAX_VIDEO_CHANNELS);
    pVideo->SetOsdFont(13, 700, "Arial");
    LayOutVideoWindow(pVideo);
    return pVideo;
}

void CMainDlg::LayOutVideoWindow(CVideoViewDlg* pVideo)
{
    const RECT rcVideo = GetMainVideoArea(m_nWindowWidth, m_nWindowHeight);
    pVideo->SetLayout(rcVideo.left, rcVideo.top, rcVideo.right, rcVideo.bottom, 1, RGB(150, 150, 150));
    // Full screen goes onto one of these monitors.
    pVideo->SetMonitorRects(m_monitors);
}

BOOL CMainDlg::RebuildVideoWindow()
{
    CVideoViewDlg* pOld = m_pVideoWnd;
    if (pOld == nullptr)
    {
        return FALSE;
    }
    pOld->LeaveFullScreen();
    if (m_pLocalPlayer != nullptr)
    {
        StopLocalPlayer(FALSE);
    }
    const WORD wDecoded = StopChannelDecoders();
    CVideoViewDlg* pNew = CreateVideoWindow();
    if (pNew == nullptr)
    {
        // The old window stays; its decoders start again.
        RestartChannelDecoders(wDecoded);
        return FALSE;
    }
    pNew->SetDrawMode(m_nDrawMode == 0 ? 1 : 0);
    // The link's receive thread changes the window's masks under the guard: the new window takes the old
    // one's state and its place in one step.
    while (!TryEnterCriticalSection(&m_csVideoWnd))
    {
        Sleep(1);
    }
    pNew->TakeOverFrom(*pOld);
    m_pVideoWnd = pNew;
    LeaveCriticalSection(&m_csVideoWnd);
    pOld->DestroyWindow();
    delete pOld;
    RestartChannelDecoders(wDecoded);
    pNew->Invalidate(TRUE);
    return TRUE;
}

WORD CMainDlg::StopChannelDecoders()
{
    CDvrConnection* pConn = m_pConnection;
    if (pConn == nullptr)
    {
        return 0;
    }
    WORD wDecoded = 0;
    {
        zr::CsLock queue(&pConn->m_csQueue);
        for (int ch = 0; ch < MAX_CHANNELS; ++ch)
        {
            if (pConn->m_pDecoder[ch] != nullptr)
            {
                wDecoded |= WORD(1u << ch);
            }
        }
    }
    if (wDecoded != 0)
    {
        pConn->Media().StopDecoders(&pConn->m_csQueue, pConn->m_pDecoder, wDecoded);
    }
    return wDecoded;
}

void CMainDlg::RestartChannelDecoders(WORD wDecoded)
{
    CDvrConnection* pConn = m_pConnection;
    if (pConn == nullptr)
    {
        return;
    }
    if (pConn->m_bLiveOn)
    {
        // Live view asks for the shown channels again: their decoders start and the streams start over at
        // a key frame.
        RequestShownChannels();
        return;
    }
    for (int ch = 0; ch < MAX_CHANNELS; ++ch)
    {
        if ((wDecoded >> ch) & 1)
        {
            {
                zr::CsLock queue(&pConn->m_csQueue);
                pConn->m_bWaitKeyFrame[ch] = 1;
            }
            pConn->Media().StartDecoder(&pConn->m_csQueue, &pConn->m_pDecoder[ch], UINT(ch));
        }
    }
}
