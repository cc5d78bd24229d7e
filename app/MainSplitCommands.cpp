// The main window's choice of what the video window shows: the nine split buttons, the sixteen channel
// buttons, Arrange and SelAudio. After every change of what is shown, the recorder streams exactly the
// shown channels (live view) or plays them (remote playback), the local player re-reads its channels, and
// the listened channel is checked against the page.
#include "MainDlg.h"

#include "DvrConnection.h"
#include "MainLayout.h"

namespace
{
// The local player's play codes that the channel choice looks at: forward play, pause, slow forward.
constexpr int kLocalPlayForward = 3;
constexpr int kLocalPlayPaused = 4;
constexpr int kLocalPlaySlowForward = 11;
} // namespace

// ---- buttons ------------------------------------------------------------------------------------------------

void CMainDlg::OnChannelButton(UINT nId)
{
    if (nId >= IDC_MAIN_CHANNEL_FIRST && nId < IDC_MAIN_CHANNEL_FIRST + MAX_VIDEO_CHANNELS)
        ShowSingleChannel(nId - IDC_MAIN_CHANNEL_FIRST, 0);
}

void CMainDlg::OnSplitButton(UINT nId)
{
    if (nId >= IDC_MAIN_SPLIT_FIRST && nId < IDC_MAIN_SPLIT_FIRST + 9)
        SetDivisionMode(SPLIT_BUTTON_MODES[nId - IDC_MAIN_SPLIT_FIRST]);
}

// ---- division and single channel -----------------------------------------------------------------------------

void CMainDlg::SetDivisionMode(UINT nMode)
{
    if (IsPtzDomeMenuOn())
        return;
    BOOL bDivided = FALSE;
    if (CVideoViewDlg* pVideo = m_pVideoWnd)
    {
        pVideo->m_bSingleView = 0;
        // A paused local player keeps its pictures on the screen until the next ones come.
        if (GetLocalPlayCode() != kLocalPlayPaused)
            pVideo->SetViewMask(0);
        bDivided = pVideo->SetDivision(nMode);
        pVideo->SetHoldPage(0);
        pVideo->HideZoomWindows();
    }
    RequestShownChannels();
    StopLocalPlayerAudio();
    SetSplitButtons(SplitButtonOfMode(nMode));
    int nChannel = -1;
    if (nMode == 0 && bDivided && m_pVideoWnd != nullptr)
        nChannel = (int)m_pVideoWnd->GetSlotChannel(m_pVideoWnd->GetPage());
    SetChannelButtons(nChannel);
    UpdateAudioChannel(1);
    TellLocalPlayerChannels();
    RepaintFrozenLive();
}

void CMainDlg::ShowSingleChannel(UINT nChannel, BYTE bKeepSingleView)
{
    if (IsPtzDomeMenuOn() || nChannel >= (UINT)MAX_VIDEO_CHANNELS)
        return;
    CVideoViewDlg* pVideo = m_pVideoWnd;
    if (bKeepSingleView == 0 && pVideo != nullptr)
        pVideo->m_bSingleView = 0;
    if (pVideo != nullptr)
    {
        if (pVideo->SetSingleChannelLayout(nChannel))
            SetChannelButtons((int)nChannel);
        RequestShownChannels();
        ListenToShownChannel(nChannel);
    }
    StopLocalPlayerAudio();
    TellLocalPlayerChannels();
    RepaintFrozenLive();
}

void CMainDlg::ListenToShownChannel(UINT nChannel)
{
    const DWORD dwBit = 1u << nChannel;
    if ((GetAudioMask() & dwBit) != 0)
        m_nAudioChannel = (int)nChannel;
}

void CMainDlg::ArrangeSlots()
{
    CVideoViewDlg* pVideo = m_pVideoWnd;
    if (pVideo == nullptr)
        return;
    pVideo->ResetSlotOrder();
    RequestShownChannels();
    UINT nMode = 0;
    pVideo->GetDivision(&nMode, nullptr);
    if (nMode == 0)
        SetChannelButtons((int)pVideo->GetSlotChannel(pVideo->GetPage()));
    UpdateAudioChannel(1);
}

// ---- what follows a change of the shown channels -------------------------------------------------------------

void CMainDlg::RequestShownChannels()
{
    CDvrConnection* pConn = m_pConnection;
    CVideoViewDlg* pVideo = m_pVideoWnd;
    if (pConn == nullptr || pVideo == nullptr)
        return;
    // A live start whose answer is still on its way counts as live view: the layout it applies is the one
    // to stream.
    if (pConn->m_bLiveOn || pConn->m_bLiveReqPending)
        pConn->RequestLiveChannels(pVideo->GetChannelsOnPage());
    else if (pConn->m_bChannelMask && pConn->m_bPlayOn)
        pConn->UpdatePlayChannels();
}

void CMainDlg::SendLiveReq(WORD /*wChannels*/)
{
    // The video window asks with the page's channels; the request follows the same road as the buttons'.
    RequestShownChannels();
}

void CMainDlg::TellLocalPlayerChannels()
{
    const CDvrConnection* pConn = m_pConnection;
    if ((pConn != nullptr && pConn->m_bPlayOn) || !HasLocalPlayer() || m_pVideoWnd == nullptr)
        return;
    const int nCode = GetLocalPlayCode();
    if (nCode != kLocalPlayForward && nCode != kLocalPlayPaused && nCode != kLocalPlaySlowForward)
        return;
    const WORD wChannels = m_pVideoWnd->GetChannelsOnPage();
    if (wChannels != m_nLastViewMask)
    {
        SetLocalChannelsChanged();
        m_nLastViewMask = wChannels;
    }
}

void CMainDlg::NotePageChannels(WORD wChannels)
{
    CDvrConnection* pConn = m_pConnection;
    if (pConn == nullptr || !pConn->m_bPlayOn)
    {
        TellLocalPlayerChannels();
        return;
    }
    // Remote playback resumed forward or backward starts a new generation when the channels changed.
    const int nPlayMode = pConn->m_nPlayMode;
    if ((nPlayMode == 1 || nPlayMode == 7) && wChannels != m_nLastViewMask)
    {
        pConn->m_bPlayNewGeneration = 1;
        m_nLastViewMask = wChannels;
    }
}

void CMainDlg::RepaintFrozenLive()
{
    const CDvrConnection* pConn = m_pConnection;
    if (pConn == nullptr || !pConn->m_bLiveOn || !pConn->m_bLiveFreeze || m_pVideoWnd == nullptr)
        return;
    // The frozen pictures are drawn again in their new cells once the cells have settled.
    Sleep(300);
    if (m_pVideoWnd != nullptr && m_pVideoWnd->GetSafeHwnd() != nullptr)
        m_pVideoWnd->Invalidate(TRUE);
}
