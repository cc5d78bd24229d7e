// The main window and local playback: the local search button opens the local search frame (with or
// without a connection), the main window carries out what the local player asks of it (CLocalPlayerOwner:
// the play and split buttons, the position slider, the sub toolbar, the clock and the information strip),
// the play buttons and the position slider drive the player, and the stop button ends it.
#include "MainDlg.h"

#include "PlayButtons.h"
#include "SubToolbarDlg.h"

#include "DvrConnection.h"
#include "LocalPlayer.h"
#include "LocalSearchDlg.h"
#include "SearchFrameRules.h"
#include "datetimewnd.h"

namespace
{
// The play buttons each play code shows as the chosen one: backward, forward, pause and play.
int PlayButtonOfCode(int nCode)
{
    switch (nCode)
    {
    case 2:
        return 1; // 341
    case 3:
        return 2; // 342
    case 4:
        return 3; // 343
    case 8:
        return 7; // 347
    default:
        return -1;
    }
}
} // namespace

// ---- the local search frame ------------------------------------------------------------------------------

void CMainDlg::OnLocalSearch()
{
    OpenLocalSearch(FALSE);
}

void CMainDlg::OpenLocalSearch(BOOL bSubToolbarMode)
{
    if (!m_bDownloadDirOk && !m_bRemovableMedia)
        return;
    if (m_pLocalSearchDlg != nullptr)
        return;
    if (CDvrConnection* pConn = m_pConnection; pConn != nullptr && pConn->m_bDbBusy.load() != 0)
        return;
    if (m_btnLSearch.GetSafeHwnd() != nullptr)
        m_btnLSearch.SetState(SKIN_SELECTED);
    auto* pFrame = new CLocalSearchDlg(this, m_byOpacity[OPACITY_LOCAL_SEARCH], this);
    pFrame->m_bSubToolbarMode = bSubToolbarMode ? 1 : 0;
    m_pLocalSearchDlg = pFrame;
    pFrame->DoModal();
    m_pLocalSearchDlg = nullptr;
    delete pFrame;
    if (m_btnLSearch.GetSafeHwnd() != nullptr)
        m_btnLSearch.SetState(SKIN_NORMAL);
}

void CMainDlg::OnLocalPlayStarting()
{
    m_nLastViewMask = 0;
    RepaintInfoArea();
}

// ---- the player's stop sequence ---------------------------------------------------------------------------

void CMainDlg::StopLocalPlayer(BOOL bKeepToolbar)
{
    if (CLocalPlayer* pPlayer = m_pLocalPlayer)
    {
        // The playback thread first (DestroyWindow waits for it), then the decoders and the controls; the
        // play list goes only when nothing reads it any more.
        pPlayer->DestroyWindow();
        pPlayer->StopPlayback(bKeepToolbar);
        m_pLocalPlayer = nullptr;
        delete pPlayer;
        if (m_pVideoWnd != nullptr)
            m_pVideoWnd->FreePlayList();
    }
    m_nAudioChannel = -1;
}

// ---- what the player asks of the main window ---------------------------------------------------------------

LRESULT CMainDlg::OnLocalPlayerUi(WPARAM wParam, LPARAM lParam)
{
    HandleLocalPlayerUi(this, m_pVideoWnd, wParam, lParam);
    return 0;
}

void CMainDlg::SetPlayButtonStates(int nCode)
{
    const int nActive = PlayButtonOfCode(nCode);
    for (int i : {1, 2, 3, 7})
    {
        if (m_pPlayBtn[i] != nullptr && m_pPlayBtn[i]->GetSafeHwnd() != nullptr)
            m_pPlayBtn[i]->SetState(i == nActive ? SKIN_SELECTED : SKIN_NORMAL);
    }
    if (m_pSubToolbar != nullptr)
        m_pSubToolbar->SetSlowButtons(nCode);
}

void CMainDlg::EnablePlayButtons(BOOL bEnable)
{
    for (int i = 0; i < 8; ++i)
    {
        if (i != 4 && m_pPlayBtn[i] != nullptr && m_pPlayBtn[i]->GetSafeHwnd() != nullptr)
            m_pPlayBtn[i]->Enable(bEnable);
    }
}

void CMainDlg::ShowPositionSlider(BOOL bShow)
{
    if (m_sliderPosition.GetSafeHwnd() != nullptr)
        m_sliderPosition.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CMainDlg::SetSliderRange(int nMax)
{
    if (m_sliderPosition.GetSafeHwnd() != nullptr)
        m_sliderPosition.SetRange(0, nMax < 0 ? 0 : nMax);
}

void CMainDlg::SetSliderPos(int nPos)
{
    // The operator's hand on the thumb wins over the player's moves (posted before it was pressed).
    if (m_pLocalPlayer != nullptr && m_pLocalPlayer->SliderHeld())
        return;
    if (m_sliderPosition.GetSafeHwnd() != nullptr)
        m_sliderPosition.SetPos(nPos);
}

void CMainDlg::LayoutSubToolbar()
{
    if (m_pSubToolbar != nullptr)
        m_pSubToolbar->LayoutSubToolbar();
}

void CMainDlg::DestroySubToolbar()
{
    if (m_pSubToolbar != nullptr)
        m_pSubToolbar->DestroyWindow(); // PostNcDestroy deletes it and clears the pointer
}

void CMainDlg::CreatePlaybackClock()
{
    if (m_pLocalPlayClock.load() == nullptr)
        m_pLocalPlayClock = new CDateTimeWnd(this, CLOCK_MODE_PLAYBACK);
}

void CMainDlg::DestroyPlaybackClock()
{
    if (CDateTimeWnd* pClock = m_pLocalPlayClock.exchange(nullptr))
    {
        pClock->DestroyWindow();
        delete pClock;
    }
}

void CMainDlg::SetClockTime(LONG tTime)
{
    // Without it the main window's clock would show the last live time (or 1970 when there never was one)
    // over the played pictures.
    if (CDateTimeWnd* pClock = m_pLocalPlayClock.load())
        pClock->m_tTime = tTime;
    if (CDateTimeWnd* pLive = m_pDateTimeWnd)
        pLive->m_tTime = tTime;
}

void CMainDlg::RepaintInfoArea()
{
    if (GetSafeHwnd() != nullptr)
        InvalidateRect(&m_rcInfoArea, TRUE);
}

void CMainDlg::RepaintVideo()
{
    if (m_pVideoWnd != nullptr && m_pVideoWnd->GetSafeHwnd() != nullptr)
        m_pVideoWnd->Invalidate(FALSE);
}

LONG CMainDlg::GetPlayClockTime(int nViewMode)
{
    if (nViewMode == VIEW_LOCAL_PLAY)
        return m_pLocalPlayer != nullptr && m_pLocalPlayClock.load() != nullptr ? m_pLocalPlayer->GetShownTime() : 0;
    if (nViewMode == VIEW_REMOTE_PLAY)
        return GetRemotePlayClockTime();
    return CMainDlgMedia::GetPlayClockTime(nViewMode);
}

BOOL CMainDlg::IsNormalForwardPlay(int nViewMode)
{
    if (nViewMode == VIEW_LOCAL_PLAY)
        return m_pLocalPlayer != nullptr && m_pLocalPlayer->IsNormalForwardPlay();
    return CMainDlgMedia::IsNormalForwardPlay(nViewMode);
}

BOOL CMainDlg::GetLocalPlayAudioMask(DWORD* pdwMask)
{
    return m_pLocalPlayer != nullptr && m_pLocalPlayer->GetListAudioMask(pdwMask);
}

// ---- the play buttons and the position slider ----------------------------------------------------------------

void CMainDlg::OnPlayButton(UINT nId)
{
    CDvrConnection* pConn = m_pConnection;
    PlayButtonState state;
    state.nViewMode = m_pVideoWnd != nullptr ? (int)m_pVideoWnd->m_nViewMode.load() : 0;
    if (nId == 343 && state.nViewMode == VIEW_LIVE && pConn != nullptr)
    {
        // Live view: the freeze. While frozen the link drops the live frames; each freeze a new generation.
        // Its end lets go of the decoders kept for channels the page no longer shows.
        const BOOL bFrozen = pConn->m_bLiveFreeze.load() != 0;
        if (bFrozen)
        {
            pConn->EndLiveFreeze(m_pVideoWnd->GetChannelsOnPage());
        }
        else
        {
            pConn->m_nLiveGeneration += 1;
            pConn->m_bLiveFreeze = 1;
        }
        m_pPlayBtn[3]->SetState(bFrozen ? SKIN_NORMAL : SKIN_SELECTED);
        return;
    }
    state.bRemotePlayOn = pConn != nullptr && pConn->m_bPlayOn.load() != 0;
    state.bRemotePaused = pConn != nullptr && pConn->m_bPlayPaused.load() != 0;
    state.nRemoteMode = pConn != nullptr ? pConn->m_nPlayMode.load() : 0;
    state.bLocalPlayer = m_pLocalPlayer != nullptr;
    state.nLocalMode = m_pLocalPlayer != nullptr ? m_pLocalPlayer->m_nPlayMode.load() : 0;
    const int nCode = PlayButtonCode(nId, state);
    if (nCode == 0)
        return;
    if (state.nViewMode == VIEW_LOCAL_PLAY)
        m_pLocalPlayer->SetPlayMode(nCode);
    else
        pConn->ControlRemotePlay(nCode);
}

void CMainDlg::StopPlayback()
{
    CVideoViewDlg* pVideo = m_pVideoWnd;
    if (pVideo == nullptr)
        return;
    pVideo->ClearEventPlay();
    const UINT nMode = pVideo->m_nViewMode.load();
    if (nMode == VIEW_LOCAL_PLAY)
    {
        ClearLocalPlayResume();
        StopLocalPlayer(FALSE);
        return;
    }
    CDvrConnection* pConn = m_pConnection;
    if (nMode != VIEW_REMOTE_PLAY || pConn == nullptr)
        return;
    if (pConn->m_bPlayOn.load() != 0)
    {
        PostMainMessage(WM_SUB_TOOLBAR_CLOSE, 0, 0);
        pConn->StopRemotePlay();
        if (pConn->m_playResume.m_bValid == 1)
            ClearPlayResumeAndLists(pConn->m_playResume);
    }
    m_nAudioChannel = -1;
}

// The position slider (420) during local playback: press and drag hold the player's picture and keep its
// moves off the thumb; the release seeks to where the thumb was let go. The volume slider (421) follows the
// drag and the release.
LRESULT CMainDlg::OnSliderPress(WPARAM wParam, LPARAM /*lParam*/)
{
    if (wParam == 420 && m_pLocalPlayer != nullptr)
        m_pLocalPlayer->HoldSlider(LSEEK_PRESSED);
    return 0;
}

LRESULT CMainDlg::OnSliderDrag(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 421)
        SetSpeakerVolume((int)lParam);
    if (wParam == 420 && m_pLocalPlayer != nullptr)
        m_pLocalPlayer->HoldSlider(LSEEK_DRAGGING);
    return 0;
}

LRESULT CMainDlg::OnSliderRelease(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 421)
        SetSpeakerVolume((int)lParam);
    if (wParam == 420 && m_pLocalPlayer != nullptr)
        m_pLocalPlayer->SeekToSliderPos((int)lParam);
    return 0;
}

// ---- the playback sub toolbar ------------------------------------------------------------------------------

LRESULT CMainDlg::OnSubToolbarOpen(WPARAM wParam, LPARAM /*lParam*/)
{
    DestroySubToolbar();
    auto* pBar = new CSubToolbarDlg(this, m_byOpacity[OPACITY_PANELS]);
    pBar->m_bLocal = wParam == 1 ? 1 : 0;
    m_pSubToolbar = pBar;
    // Owned by the main window, the bar stays above it when the main window comes to the top.
    if (!pBar->Create(IDD_SUB_TOOLBAR, this))
    {
        if (m_pSubToolbar == pBar)
        {
            m_pSubToolbar = nullptr;
            delete pBar;
        }
    }
    return 0;
}

LRESULT CMainDlg::OnSubToolbarClose(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    DestroySubToolbar();
    return 0;
}
