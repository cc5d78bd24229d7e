// The main window's talk button: Mike (talk on and off), and the recorder's agreement and refusal.
#include "MainDlg.h"
#include "SoundButtons.h"

#include "DvrConnection.h"
#include "audiomike.h"

// The tests run in order and the first match wins, so an account level other than 0 yields NoRight
// even while bListenOn is set.
MikeAction DecideMike(const SoundPressState& state)
{
    if (!state.bConnection || !state.bLoggedIn)
        return MikeAction::None;
    if (state.nAccountLevel != 0)
        return MikeAction::NoRight;
    if (state.bListenOn)
        return MikeAction::Stop;
    // The unsigned difference stays right when the tick count wraps: an ask at 0xFFFFFFF0 and a
    // press at 0x10 are 32 ms apart. Neither answer handler below clears the asked flag, so this
    // wait also holds after a refusal.
    if (state.bListenAsked && state.dwNow - state.dwLastListenAsk < MIKE_REPEAT_MS)
        return MikeAction::None;
    return MikeAction::Ask;
}

SoundPressState CMainDlg::GetSoundPressState()
{
    SoundPressState state;
    state.dwNow = GetTickCount();
    state.bListenAsked = m_bListenAsked;
    state.dwLastListenAsk = m_dwLastListenAsk;
    // Without a connection bConnection is not set here, and DecideMike returns None before it
    // looks at the account or listen fields.
    if (CDvrConnection* pConn = m_pConnection)
    {
        state.bConnection = true;
        state.bLoggedIn = pConn->m_bHello != 0;
        state.nAccountLevel = pConn->m_hello.account;
        state.bListenOn = pConn->m_bListenOn != 0;
    }
    return state;
}

void CMainDlg::ToggleMike()
{
    const SoundPressState state = GetSoundPressState();
    switch (DecideMike(state))
    {
    case MikeAction::NoRight:
        PostMainMessage(WM_SHOW_NOTICE, (WPARAM)(CWnd*)this, MAKE_NOTICE(NOTICE_NO_RIGHT, 0));
        break;
    case MikeAction::Stop:
        m_pConnection->SendAListenStopReq();
        break;
    case MikeAction::Ask:
        // Only the ask is noted here; m_bListenOn and the button change when OnListenStarted runs.
        m_bListenAsked = true;
        m_dwLastListenAsk = state.dwNow;
        m_pConnection->SendAListenReq();
        break;
    case MikeAction::None:
        break;
    }
}

LRESULT CMainDlg::OnListenStarted(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    CDvrConnection* pConn = m_pConnection;
    if (pConn == nullptr)
        return 0;
    // A second agreement must not leave the first sender running unowned.
    m_liveSink.StopMike(&pConn->m_pAudioMike);
    pConn->m_pAudioMike = new CAudioMikeThread(this, pConn->m_hSocket);
    // From here on DecideMike turns the next permitted press into Stop.
    pConn->m_bListenOn = 1;
    m_btnMike.SetState(SKIN_SELECTED);
    return 0;
}

LRESULT CMainDlg::OnListenFailed(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (CDvrConnection* pConn = m_pConnection)
    {
        m_liveSink.StopMike(&pConn->m_pAudioMike);
        pConn->m_bListenOn = 0;
    }
    // Outside the connection test, so the button is released even when the link has already gone.
    m_btnMike.SetState(SKIN_NORMAL);
    return 0;
}
