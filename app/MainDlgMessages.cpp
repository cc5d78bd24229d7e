// CMainDlg's message map, its timers, the program's own messages that reach the main window, and the main
// window's side of the link: connecting and letting a connection go.
#include "MainDlg.h"

#include "ConnectDlg.h"
#include "DvrConnection.h"
#include "LocalPlayer.h"
#include "decoderset.h"

#include <algorithm>
#include <cstring>

BEGIN_MESSAGE_MAP(CMainDlg, CDialog)
    ON_WM_QUERYDRAGICON()
    ON_WM_ERASEBKGND()
    ON_BN_CLICKED(360, OnConnect)
    ON_BN_CLICKED(361, OnRemoteSearch)
    ON_WM_TIMER()
    ON_MESSAGE(WM_SHOW_NOTICE, OnShowNotice)
    ON_NOTIFY_EX(TTN_NEEDTEXT, 0, OnToolTipNeedText)
    ON_MESSAGE(WM_CONNECTION_CLOSED, OnConnectionClosed)
    ON_WM_EXITSIZEMOVE()
    ON_MESSAGE(WM_RESTART_VIDEO_THREAD, OnRestartVideoThread)
    ON_MESSAGE(WM_AUTO_LOCAL_SEARCH, OnAutoLocalSearch)
    ON_BN_CLICKED(365, OnQuit)
    ON_BN_CLICKED(377, MinimizeWindow)
    ON_BN_CLICKED(378, ToggleMaximize)
    ON_BN_CLICKED(364, OpenLocalSetup)
    ON_BN_CLICKED(372, SaveSnapshots)
    ON_BN_CLICKED(373, OpenSavedPicture)
    ON_MESSAGE(WM_PRODUCT_REFUSED, OnProductRefused)
    ON_MESSAGE(WM_TRANS_PROGRESS_OPEN, OnTransProgressOpen)
    ON_MESSAGE(WM_TRANS_PROGRESS_STEP, OnTransProgressStep)
    ON_MESSAGE(WM_TRANS_END, OnTransEnd)
    ON_MESSAGE(WM_TRANS_WRITE_FAILED, OnTransWriteFailed)
    ON_WM_NCHITTEST()
    ON_WM_ACTIVATEAPP()
    ON_WM_CAPTURECHANGED()
    // Division, channel and audio-channel selection.
    ON_CONTROL_RANGE(BN_CLICKED, 300, 315, OnChannelButton)
    ON_CONTROL_RANGE(BN_CLICKED, 320, 328, OnSplitButton)
    // The split buttons are owner-drawn, so a quick second press reaches the window as a double click: it is
    // one more press, which walks to the next page of the layout shown.
    ON_CONTROL_RANGE(BN_DOUBLECLICKED, 320, 328, OnSplitButton)
    ON_BN_CLICKED(368, NextAudioChannel)
    ON_BN_CLICKED(371, ArrangeSlots)
    // Commands on the view and the window.
    ON_BN_CLICKED(329, EnterFullScreenView)
    ON_BN_CLICKED(369, ToggleLive)
    ON_BN_CLICKED(370, CycleOsdMode)
    ON_BN_CLICKED(1070, OnTogDown)
    ON_BN_CLICKED(1071, OnTogUp)
    ON_BN_CLICKED(375, ShowVersionInfo)
    ON_MESSAGE(WM_DISPLAYCHANGE, OnDisplayChange)
    // Saved screen layouts.
    ON_BN_CLICKED(393, SaveScreenLayout)
    ON_BN_CLICKED(394, OnLoadScreenLayout)
    ON_MESSAGE(WM_APPLY_SCREEN_LAYOUT, OnApplyScreenLayout)
    // Control buttons on the recorder (MainControlButtons.cpp).
    ON_BN_CLICKED(344, ToggleRecord)
    ON_BN_CLICKED(379, ToggleRecorderAudio)
    ON_BN_CLICKED(1072, RequestSystemOff)
    ON_BN_CLICKED(1074, OnRelay1)
    ON_BN_CLICKED(1075, OnRelay2)
    ON_BN_CLICKED(1076, OnRelay3)
    ON_BN_CLICKED(1077, OnRelay4)
    ON_MESSAGE(WM_RAISE_ON_ALARM, OnRaiseOnAlarm)
    // Local search and local playback.
    ON_BN_CLICKED(363, OnLocalSearch)
    ON_MESSAGE(WM_LOCAL_PLAYER_UI, OnLocalPlayerUi)
    ON_CONTROL_RANGE(BN_CLICKED, 340, 343, OnPlayButton)
    ON_BN_CLICKED(345, StopPlayback)
    ON_CONTROL_RANGE(BN_CLICKED, 346, 347, OnPlayButton)
    ON_MESSAGE(WM_SLIDER_PRESS, OnSliderPress)
    ON_MESSAGE(WM_SLIDER_DRAG, OnSliderDrag)
    ON_MESSAGE(WM_SLIDER_RELEASE, OnSliderRelease)
    ON_MESSAGE(WM_SUB_TOOLBAR_OPEN, OnSubToolbarOpen)
    ON_MESSAGE(WM_SUB_TOOLBAR_CLOSE, OnSubToolbarClose)
    // Remote playback (MainRemotePlay.cpp).
    ON_MESSAGE(WM_PLAY_STARTED, OnPlayStarted)
    ON_MESSAGE(WM_PLAY_CLOCK_RELEASE, OnPlayClockRelease)
    // Remote setup (MainSetup.cpp).
    ON_BN_CLICKED(362, OpenRemoteSetup)
    ON_MESSAGE(WM_SETUP_RECORD_READY, OnSetupRecordReady)
    // Sound and talk (MainSoundButtons.cpp).
    ON_BN_CLICKED(376, ToggleMike)
    ON_BN_CLICKED(366, ToggleSound)
    ON_MESSAGE(WM_LISTEN_STARTED, OnListenStarted)
    ON_MESSAGE(WM_LISTEN_FAILED, OnListenFailed)
    // PTZ (MainPtz.cpp).
    ON_BN_CLICKED(355, TogglePtzPan)
    ON_BN_CLICKED(356, TogglePtzZoom)
    ON_MESSAGE(WM_PTZ_MOVE, OnPtzMove)
    ON_MESSAGE(WM_PTZ_PRESET, OnPtzPreset)
    ON_MESSAGE(WM_PTZ_TOGGLE, OnPtzToggle)
    // Firmware upgrade (MainFirmware.cpp).
    ON_BN_CLICKED(374, OpenFwUpgrade)
END_MESSAGE_MAP()

LRESULT CMainDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSCOMMAND && ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER))
    {
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

LRESULT CMainDlg::OnNcHitTest(CPoint point)
{
    CDialog::OnNcHitTest(point);
    CRect rc;
    GetWindowRect(&rc);
    const bool bLeft = point.x < rc.left + 10;
    const bool bRight = point.x >= rc.right - 10;
    const bool bTop = point.y < rc.top + 10;
    const bool bBottom = point.y >= rc.bottom - 10;
    if (bTop && bLeft)
        return HTTOPLEFT;
    if (bTop && bRight)
        return HTTOPRIGHT;
    if (bBottom && bLeft)
        return HTBOTTOMLEFT;
    if (bBottom && bRight)
        return HTBOTTOMRIGHT;
    if (point.y < rc.top + 5)
        return HTTOP;
    if (point.x < rc.left + 5)
        return HTLEFT;
    if (point.x >= rc.right - 5)
        return HTRIGHT;
    if (point.y >= rc.bottom - 5)
        return HTBOTTOM;
    return HTCAPTION;
}

void CMainDlg::OnActivateApp(BOOL bActive, DWORD dwThreadID)
{
    CDialog::OnActivateApp(bActive, dwThreadID);
    m_bAppActive = bActive ? 1 : 0;
}

void CMainDlg::OnCaptureChanged(CWnd* pWnd)
{
    if (m_pVideoWnd != nullptr && m_pVideoWnd->GetSafeHwnd() != nullptr)
    {
        m_pVideoWnd->Invalidate(TRUE);
    }
    CDialog::OnCaptureChanged(pWnd);
}

namespace
{
// What the connect dialog reads of the main window.
class CMainConnectOwner : public CConnectOwner
{
public:
    explicit CMainConnectOwner(CMainDlg& main) : m_main(main) {}

    CWnd* GetOwnerWindow() override { return m_main.GetSafeHwnd() != nullptr ? &m_main : nullptr; }
    HINSTANCE GetResourceModule() override { return m_main.m_hResDll; }
    CString GetStorageRoot() override { return m_main.m_strLocation; }
    BOOL IsLogDirOk() override { return m_main.m_bLogDirOk != 0; }
    BOOL IsRememberPassword() override { return m_main.m_bRememberPassword != 0; }
    BYTE GetNoticeOpacity() override { return m_main.m_byOpacity[OPACITY_NOTICE]; }

private:
    CMainDlg& m_main;
};

// Copies text into a fixed field, cut to the field's size and always terminated.
void CopyIntoField(char* pField, size_t nFieldSize, const CString& strText)
{
    const size_t nLength = std::min(static_cast<size_t>(strText.GetLength()), nFieldSize - 1);
    std::memcpy(pField, static_cast<LPCTSTR>(strText), nLength);
    pField[nLength] = '\0';
}
} // namespace

void CMainDlg::OnConnect()
{
    if (m_bRemovableMedia)
    {
        return;
    }
    if (m_pConnection != nullptr)
    {
        // While the connect thread is still inside connect the press is ignored.
        if (m_pConnection->m_bConnecting == 0)
        {
            Disconnect();
        }
        return;
    }

    CMainConnectOwner owner(*this);
    CConnectDlg dlg(&owner, m_byOpacity[OPACITY_MAIN_DIALOGS], this);
    if (dlg.DoModal() != IDOK || m_pConnection != nullptr)
    {
        return;
    }
    CDvrConnection* pConn = new CDvrConnection(this, this);
    pConn->m_pMediaSink = &m_liveSink;
    m_pConnection = pConn;
    CopyIntoField(pConn->m_szHost, sizeof(pConn->m_szHost), dlg.m_strAddress);
    pConn->m_nPort = static_cast<WORD>(dlg.m_nPort);
    CopyIntoField(pConn->m_szUserID, sizeof(pConn->m_szUserID), dlg.m_strUserID);
    CopyIntoField(pConn->m_szPassword, sizeof(pConn->m_szPassword), dlg.m_strPassword);
    std::memset(pConn->m_szDescription, 0, sizeof(pConn->m_szDescription));
    CopyIntoField(pConn->m_szDescription, sizeof(pConn->m_szDescription), dlg.m_strDescription);
    // The connection keeps the one copy of the password that the link needs.
    dlg.m_strPassword.Empty();
    pConn->StartConnect();
}

void CMainDlg::Disconnect()
{
    if (CDvrConnection* pConn = m_pConnection)
    {
        // The sub toolbar goes once the teardown has run.
        if (pConn->m_bPlayOn == 1)
        {
            PostMainMessage(WM_SUB_TOOLBAR_CLOSE, 0, 0);
        }
        pConn->DestroyWindow();
        // A clock made for a playback that ended before it was made is left to here.
        DestroyRemotePlayClock(pConn);
        delete pConn;
        m_pConnection = nullptr;
    }
    m_btnLive.Enable(FALSE);
    m_btnRSearch.SetState(SKIN_NORMAL);
    m_btnRSetup.SetState(SKIN_NORMAL);
    for (CSkinButton* pRelay : m_pRelayButton)
    {
        if (pRelay != nullptr)
        {
            pRelay->SetState(SKIN_NORMAL);
        }
    }
}

LRESULT CMainDlg::OnConnectionClosed(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    Disconnect();
    return 0;
}

LRESULT CMainDlg::OnRestartVideoThread(WPARAM wParam, LPARAM /*lParam*/)
{
    // wParam comes from a decoder; a channel outside the slots would index past them.
    if (wParam >= static_cast<WPARAM>(MAX_VIDEO_CHANNELS))
    {
        return 0;
    }
    const UINT nChannel = static_cast<UINT>(wParam);
    if (CLocalPlayer* pPlayer = m_pLocalPlayer)
    {
        // The local player's decoders are replaced under its own queue lock, in its longer stop steps.
        ReplaceDecoder(&pPlayer->m_csQueue, &pPlayer->m_pDecoder[nChannel], this, nChannel, 10);
        return 0;
    }
    if (CDvrConnection* pConn = m_pConnection)
    {
        ReplaceDecoder(&pConn->m_csQueue, &pConn->m_pDecoder[nChannel], this, nChannel, 1);
    }
    return 0;
}

void CMainDlg::OnTimer(UINT_PTR nIDEvent)
{
    HandleMainTimer(nIDEvent);
    CDialog::OnTimer(nIDEvent);
}

void CMainDlg::HandleMainTimer(UINT_PTR nIDEvent)
{
    switch (nIDEvent)
    {
    case TIMER_HELLO_WAIT:
        // No answer to the log-in in time.
        KillTimer(TIMER_HELLO_WAIT);
        PostMainMessage(WM_SHOW_NOTICE, reinterpret_cast<WPARAM>(static_cast<CWnd*>(this)),
                        MAKE_NOTICE(NOTICE_CONNECT_FAIL, 4));
        Disconnect();
        break;
    case TIMER_SNAPSHOT_JOBS:
        OnSnapshotSweep();
        break;
    default:
        break;
    }
}
