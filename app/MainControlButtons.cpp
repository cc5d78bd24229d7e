// The main window's control buttons that act on the recorder (recording, the recorder's sound, the relays,
// system off), the notices' requests after OK, the recorder's alarm, and the link's reports of the setup
// record, the recording state and the relays.
#include "MainDlg.h"
#include "MainControl.h"
#include "NoticeTable.h"

#include "DvrConnection.h"
#include "SystemInfo.h"

#include "afxfile.h"

#include <cstring>

// ---- decisions ------------------------------------------------------------------------------------------------

AlarmRaise DecideAlarmRaise(const AlarmRaiseState& state)
{
    // The setting gates everything else: with it off, even a minimized window stays as it is.
    if (!state.bMaxAlarm)
    {
        return ALARM_RAISE_NONE;
    }
    // Tested before the flags below, so a minimized window is restored even while a dialog is
    // open: bIconic and bDialogOpen both true give ALARM_RAISE_RESTORE.
    if (state.bIconic)
    {
        return ALARM_RAISE_RESTORE;
    }
    if (state.bDialogOpen || state.bLinkFrameOpen || state.bFullScreen || state.bAppActive)
    {
        return ALARM_RAISE_NONE;
    }
    return ALARM_RAISE_TOP;
}

// A reported 1 gives 2 and a reported 2 gives 1; a value above 2 also gives 1. The 0 for an absent
// relay is what makes ToggleRelay send nothing.
BYTE RelayTargetState(BYTE byReported)
{
    if (byReported == 0)
    {
        return 0;
    }
    return byReported == 1 ? 2 : 1;
}

// A value above 2 falls to the default and looks like a relay that is off.
int RelayButtonLook(BYTE byReported)
{
    switch (byReported)
    {
    case 0:
        return SKIN_DISABLED;
    case 2:
        return SKIN_SELECTED;
    default:
        return SKIN_NORMAL;
    }
}

// Under the level model nRow plays no part. Under the table model only a right of exactly 1 grants
// the command.
bool HasLevelOrTableRight(const CDvrConnection& conn, int nRow)
{
    return conn.IsLevelModel() ? conn.m_hello.account == 0 : conn.GetRight(nRow) == 1;
}

// ---- buttons --------------------------------------------------------------------------------------------------

namespace
{
// The connection when one exists and is logged in, else null.
CDvrConnection* LoggedInConnection(CDvrConnection* pConn)
{
    // Folds "no connection" and "not logged in" into one null, so callers need a single test
    // before they use the pointer.
    return pConn != nullptr && pConn->m_bHello == 1 ? pConn : nullptr;
}
} // namespace

// Posted rather than shown, so the button's handler returns before the box opens. The cast to
// CWnd* comes before the cast to WPARAM because CMainDlg has several bases and the receiver takes
// the sender as a CWnd*.
void CMainDlg::PostNoRightNotice()
{
    PostMainMessage(WM_SHOW_NOTICE, reinterpret_cast<WPARAM>(static_cast<CWnd*>(this)),
                    MAKE_NOTICE(NOTICE_NO_RIGHT, 0));
}

void CMainDlg::ToggleRecord()
{
    CDvrConnection* pConn = LoggedInConnection(m_pConnection);
    if (pConn == nullptr)
    {
        return;
    }
    if (!HasLevelOrTableRight(*pConn, RIGHT_ROW_RECORD))
    {
        PostNoRightNotice();
        return;
    }
    // The button's look follows the recorder's answer.
    if (pConn->m_bRecOn == 1)
    {
        pConn->SendRecOffReq();
    }
    else
    {
        pConn->SendRecOnReq();
    }
}

void CMainDlg::ToggleRecorderAudio()
{
    CDvrConnection* pConn = m_pConnection;
    // Either a live view or a remote playback is enough; with both flags 0 the press sends
    // nothing.
    if (pConn == nullptr || (pConn->m_bLiveOn == 0 && pConn->m_bPlayOn == 0))
    {
        return;
    }
    if (pConn->m_bAudioFlag)
    {
        pConn->SendAudioOffReq();
    }
    else
    {
        pConn->SendAudioOnReq();
    }
}

void CMainDlg::RequestSystemOff()
{
    // The password check and the reboot follow the notice.
    if (m_pConnection != nullptr)
    {
        PostMainMessage(WM_SHOW_NOTICE, reinterpret_cast<WPARAM>(static_cast<CWnd*>(this)),
                        MAKE_NOTICE(NOTICE_SYSTEM_OFF, 0));
    }
}

void CMainDlg::OnRelay1()
{
    // Stored before the toggle, and even when that sends nothing, so that
    // NOTICE_ACTION_REPEAT_RELAY acts on the relay pressed last.
    m_nLastRelay = 0;
    ToggleRelay(0);
}

void CMainDlg::OnRelay2()
{
    m_nLastRelay = 1;
    ToggleRelay(1);
}

void CMainDlg::OnRelay3()
{
    m_nLastRelay = 2;
    ToggleRelay(2);
}

void CMainDlg::OnRelay4()
{
    m_nLastRelay = 3;
    ToggleRelay(3);
}

// Both the relay buttons and the repeat after a notice come through here. The range check keeps
// the index within 0 to 3 before the connection is asked for that relay's state.
void CMainDlg::ToggleRelay(int nRelay)
{
    CDvrConnection* pConn = m_pConnection;
    if (pConn == nullptr || nRelay < 0 || nRelay >= 4)
    {
        return;
    }
    // The target follows the state the recorder reported last; the buttons follow its next report.
    const BYTE byTarget = RelayTargetState(pConn->GetRelayState(nRelay));
    if (byTarget != 0)
    {
        pConn->SendSetDBUpdatableEx(nRelay, byTarget);
    }
}

void CMainDlg::SendPtzChannelReq()
{
    if (m_pConnection != nullptr)
    {
        m_pConnection->SendPtzChannelReq();
    }
}

// ---- the notices' requests after OK -----------------------------------------------------------------------------

void CMainDlg::CarryOutRecorderNoticeAction(int nAction)
{
    // Looked up when the action is due, not when the notice was posted: the link may have ended
    // while the box was open.
    CDvrConnection* pConn = LoggedInConnection(m_pConnection);
    if (pConn == nullptr)
    {
        return;
    }
    switch (nAction)
    {
    case NOTICE_ACTION_RESEND_SETUP:
        // The copy that was sent, never a record that a setup frame may be editing since.
        pConn->ResendDBUpdateReq();
        break;
    case NOTICE_ACTION_REBOOT:
        pConn->SendRebootReq();
        break;
    case NOTICE_ACTION_INIT_SETUP:
        pConn->SendDBInitReq();
        break;
    case NOTICE_ACTION_REPEAT_RELAY:
        // The target is worked out anew from the latest report; only the relay's index is
        // remembered from the press.
        ToggleRelay(static_cast<int>(m_nLastRelay));
        break;
    default:
        break;
    }
}

// ---- the recorder's alarm ---------------------------------------------------------------------------------------

LRESULT CMainDlg::OnRaiseOnAlarm(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // The window state is gathered into plain flags first, so the decision itself touches no
    // window.
    AlarmRaiseState state;
    state.bMaxAlarm = m_bMaxAlarm != 0;
    state.bIconic = m_hWnd != nullptr && IsIconic();
    state.bDialogOpen = m_pNoticeDlg != nullptr || m_pLocalSearchDlg != nullptr || m_pLocalSetupDlg != nullptr ||
                        m_pPasswordDlg != nullptr || m_pPreviewFileDlg != nullptr;
    // Without a connection bLinkFrameOpen keeps its default, false.
    if (const CDvrConnection* pConn = m_pConnection)
    {
        state.bLinkFrameOpen =
            pConn->m_pFwUpgradeDlg != nullptr || pConn->m_pSearchDlg != nullptr || pConn->m_pSetupDlg != nullptr;
    }
    state.bFullScreen = m_pVideoWnd != nullptr && m_pVideoWnd->IsFullScreen() != 0;
    state.bAppActive = m_bAppActive != 0;
    switch (DecideAlarmRaise(state))
    {
    case ALARM_RAISE_RESTORE:
        ShowWindow(SW_RESTORE);
        break;
    case ALARM_RAISE_TOP:
        // Going topmost and straight back lifts the window above the ordinary ones without leaving
        // it pinned there. The two flags make the zero position and size be ignored.
        SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        Sleep(0);
        SetWindowPos(&wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        break;
    case ALARM_RAISE_NONE:
        break;
    }
    return 0;
}

// ---- the program's version ---------------------------------------------------------------------------------------

void CMainDlg::ReadProgramVersion()
{
    // Zeroed first, so every failure below leaves 0 in both halves.
    m_dwFileVersionMS = 0;
    m_dwFileVersionLS = 0;
    char szPath[MAX_PATH] = {};
    WORD wVersion[4] = {0, 0, 0, 0};
    const DWORD nLength = GetModuleFileNameA(nullptr, szPath, sizeof(szPath));
    // GetModuleFileNameA returns 0 on failure and the buffer's size when the path was cut, so only
    // a length strictly between the two is a whole path.
    if (nLength > 0 && nLength < sizeof(szPath) && GetFileVersion(szPath, wVersion))
    {
        // MAKELONG takes the low word first, hence the swapped indexes: {1, 2, 3, 4} gives
        // 0x00010002 here and 0x00030004 below.
        m_dwFileVersionMS = MAKELONG(wVersion[1], wVersion[0]);
        m_dwFileVersionLS = MAKELONG(wVersion[3], wVersion[2]);
    }
}

// ---- what the link reports ----------------------------------------------------------------------------------------

void CMainDlg::StoreSetupRecord(const BYTE* pRecord, DWORD nLength)
{
    // Cuts a record that is longer than the buffer; pRecord must hold at least nCopy readable
    // bytes.
    const size_t nCopy = nLength < sizeof(m_setupRecord) ? nLength : sizeof(m_setupRecord);
    memcpy(m_setupRecord, pRecord, nCopy);
    // Clears the tail so that nothing of a longer earlier record survives: after a 100-byte
    // record, every byte from index 100 on is 0. A full-size record leaves nothing to clear.
    memset(m_setupRecord + nCopy, 0, sizeof(m_setupRecord) - nCopy);
}

void CMainDlg::SetRecordButton(int nState)
{
    // Index 4 is control 344 (340 + 4), the REC button. A report that repeats the current look
    // leaves the button alone.
    if (m_pPlayBtn[4]->m_nState != nState)
    {
        m_pPlayBtn[4]->SetState(nState);
    }
}

// pbyState must point to four bytes, one for each relay in button order. Reports of 2, 1, 0, 1
// give selected, normal, disabled, normal.
void CMainDlg::SetRelayButtons(const BYTE* pbyState)
{
    for (int i = 0; i < 4; ++i)
    {
        const int nLook = RelayButtonLook(pbyState[i]);
        if (m_pRelayButton[i]->m_nState != nLook)
        {
            m_pRelayButton[i]->SetState(nLook);
        }
    }
}
