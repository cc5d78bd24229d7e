// What the lower layers reach in the main window: the video window's channel changes during remote and
// local playback and its speed mark, the local player's share of a change of the shown channels, and the
// speaker's Sound button and volume slider; the icon a drag of the minimised window shows.
#include "MainDlg.h"

#include "DvrConnection.h"
#include "LocalPlayer.h"
#include "MixerVolume.h"

// ---- the video window's calls ---------------------------------------------------------------------------------

void CMainDlg::UpdatePlayChannels()
{
    // The split, page, drag and double-click changes of a remote playback: the recorder plays the new page.
    if (CDvrConnection* pConn = m_pConnection)
        pConn->UpdatePlayChannels();
}

int CMainDlg::GetLocalPlayCode()
{
    return m_pLocalPlayer != nullptr ? m_pLocalPlayer->m_nPlayMode.load() : -1;
}

int CMainDlg::GetRemotePlaySpeed()
{
    const CDvrConnection* pConn = m_pConnection;
    return pConn != nullptr ? pConn->GetPlaySpeed() : 0;
}

int CMainDlg::GetLocalShownSpeed()
{
    return m_pLocalPlayer != nullptr ? m_pLocalPlayer->GetShownSpeed() : 0;
}

// ---- the local player when the shown channels change -----------------------------------------------------------

void CMainDlg::SetLocalChannelsChanged()
{
    if (m_pLocalPlayer != nullptr)
        m_pLocalPlayer->m_bChannelsChanged = 1;
}

void CMainDlg::StopLocalPlayerAudio()
{
    // The listened channel may have left the page; the player starts its sound again when it plays on.
    if (m_pLocalPlayer != nullptr)
        m_pLocalPlayer->StopAudio();
}

// ---- the window's icon ---------------------------------------------------------------------------------------

HCURSOR CMainDlg::OnQueryDragIcon()
{
    return reinterpret_cast<HCURSOR>(m_hIcon);
}

// ---- the speaker ---------------------------------------------------------------------------------------------

void CMainDlg::ToggleSound()
{
    const bool bMute = m_bMute == 0;
    if (m_sliderVolume.GetSafeHwnd() != nullptr)
    {
        m_sliderVolume.EnableWindow(bMute ? FALSE : TRUE);
        m_sliderVolume.Invalidate(TRUE);
    }
    if (m_btnSound.GetSafeHwnd() != nullptr)
        m_btnSound.SetState(bMute ? SKIN_ALT : SKIN_NORMAL);
    if (m_pMixer != nullptr)
        m_pMixer->SetMute(bMute);
    m_bMute = bMute ? 1 : 0;
}

void CMainDlg::SetSpeakerVolume(int nPos)
{
    if (m_sliderVolume.GetSafeHwnd() != nullptr)
        m_sliderVolume.SetPos(nPos);
    m_nVolume = (DWORD)(nPos < 0 ? 0 : nPos);
    if (m_pMixer != nullptr)
        m_pMixer->SetVolume(m_nVolume);
}
