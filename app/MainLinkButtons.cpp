// The main window's side of the link's button calls: the connection reports log-in, live view, audio, talk
// and the end of the link through CLinkOwner, and the main window turns each report into its buttons' looks.
// The connection makes these calls from its worker threads as well: each stores the state at once and the
// window system repaints on the GUI thread, so no call waits for the main thread.
#include "MainDlg.h"

#include "SkinMsgBox.h"

#include <utility>

namespace
{
// Sets a button's state unless it shows it already (the audio mark comes with every packet).
void SetButtonState(CSkinButton& button, int nState)
{
    if (button.m_nState != nState)
    {
        button.SetState(nState);
    }
}
} // namespace

void CMainDlg::SetAudioButton(int nState)
{
    SetButtonState(m_btnAudio, nState);
}

void CMainDlg::SetConnectButton(int nState)
{
    SetButtonState(m_btnConnect, nState);
}

void CMainDlg::EnableLiveButton()
{
    m_btnLive.Enable(TRUE);
    m_btnLive.SetState(SKIN_NORMAL);
}

void CMainDlg::SetLiveButton(int nState)
{
    SetButtonState(m_btnLive, nState);
}

void CMainDlg::SetSplitButtons(int nSelected)
{
    for (int i = 0; i < 9; ++i)
    {
        SetButtonState(*m_pSplitBtn[i], i == nSelected ? SKIN_SELECTED : SKIN_NORMAL);
    }
}

void CMainDlg::SetChannelButtons(int nActive)
{
    for (int i = 0; i < MAX_VIDEO_CHANNELS; ++i)
    {
        SetButtonState(*m_pChannelBtn[i], i == nActive ? SKIN_SELECTED : SKIN_NORMAL);
    }
}

void CMainDlg::LeaveFullScreen()
{
    if (m_pVideoWnd != nullptr && m_pVideoWnd->GetSafeHwnd() != nullptr)
    {
        m_pVideoWnd->LeaveFullScreen();
    }
}

void CMainDlg::ResetChannelButtons()
{
    for (CSkinButton* pButton : m_pChannelBtn)
    {
        SetButtonState(*pButton, SKIN_NORMAL);
    }
}

void CMainDlg::EnablePauseButton(bool bEnable)
{
    m_pPlayBtn[3]->Enable(bEnable ? TRUE : FALSE);
}

void CMainDlg::EnableRelayButtons(bool bEnable)
{
    // Relay 1 is always there; a recorder with one relay disables the other three.
    for (int i = 1; i < 4; ++i)
    {
        m_pRelayButton[i]->Enable(bEnable ? TRUE : FALSE);
    }
}

void CMainDlg::ShowMikeButton(bool bShow)
{
    m_btnMike.Show(bShow ? TRUE : FALSE);
}

void CMainDlg::SetMikeButton(int nState)
{
    SetButtonState(m_btnMike, nState);
}

void CMainDlg::ShowProductRefused(std::function<void()> fnClosed)
{
    {
        std::lock_guard<std::mutex> lock(m_csProductRefused);
        m_fnProductRefusedClosed = std::move(fnClosed);
    }
    if (!PostMainMessage(WM_PRODUCT_REFUSED, 0, 0))
    {
        // No window to show the box: nothing for the connection to wait for.
        TakeProductRefusedAnswer()();
    }
}

std::function<void()> CMainDlg::TakeProductRefusedAnswer()
{
    std::lock_guard<std::mutex> lock(m_csProductRefused);
    std::function<void()> fnClosed = std::exchange(m_fnProductRefusedClosed, nullptr);
    return fnClosed ? fnClosed : [] {};
}

LRESULT CMainDlg::OnProductRefused(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    const std::function<void()> fnClosed = TakeProductRefusedAnswer();
    AfxMessageBox("Not ZR7400!");
    fnClosed();
    return 0;
}

void CMainDlg::ClosePasswordPrompt()
{
    if (CPasswordDlg* pPrompt = m_pPasswordDlg)
    {
        if (const HWND hPrompt = pPrompt->GetSafeHwnd())
        {
            ::PostMessage(hPrompt, WM_CLOSE, 0, 0);
        }
    }
}
