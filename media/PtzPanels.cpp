// The PTZ panels (PtzPanels.h): the keypad's rules, snapping and docking, the connection's panel functions.
// The three panel windows are in PtzPanelWindows.cpp.
#include "PtzPanels.h"

#include "DvrConnection.h"
#include "mediahost.h"
#include "videoviewdlg.h"

#include "afxplatform.h"

namespace
{
// Distance in pixels within which a panel edge jumps to an edge of the video or of the direction
// panel.
constexpr int kSnap = 20;
constexpr int kMaxNumber = 1000; // keypad entry keeps the last three digits
} // namespace

// ---- the keypad ---------------------------------------------------------------------------------------------

void PtzKeypad::PressPreset()
{
    nPadMode = MODE_PRESET;
    nPadAction = ACTION_CALL;
    // A change of mode or action empties the entry, so digits typed for one action are never
    // applied to another.
    nNumber = 0;
}

void PtzKeypad::PressLearn()
{
    nPadMode = MODE_LEARN;
    nPadAction = ACTION_CALL;
    nNumber = 0;
}

void PtzKeypad::PressSet()
{
    nPadAction = ACTION_SET;
    nNumber = 0;
}

void PtzKeypad::PressCall()
{
    nPadAction = ACTION_CALL;
    nNumber = 0;
}

void PtzKeypad::PressTour()
{
    // Tour works as a switch: pressed again, it falls back to the call action.
    nPadAction = nPadAction == ACTION_TOUR ? ACTION_CALL : ACTION_TOUR;
    nNumber = 0;
}

// Takes key codes 1 to 10, where 10 stands for digit 0; other codes are ignored. What a digit does
// depends on the mode and the action.
void PtzKeypad::PressDigit(int nCode)
{
    const int nDigit = nCode == 10 ? 0 : nCode;
    if (nCode < 1 || nCode > 10)
    {
        return;
    }
    if (nPadMode == MODE_LEARN)
    {
        nNumber = nDigit; // one digit, the last one wins
    }
    else if (nPadAction == ACTION_TOUR)
    {
        // A key above 4 does not keep the earlier choice but empties it, and OK then does nothing.
        nNumber = nCode >= 1 && nCode <= 4 ? nCode : 0; // tours 1 to 4
    }
    else
    {
        // Digits shift in from the right and the oldest one falls out: with 123 shown, key 4 gives
        // 1234 % 1000 = 234.
        nNumber = (nNumber * 10 + nDigit) % kMaxNumber;
    }
}

// Translates the keypad state into the action code for WM_PTZ_PRESET; -1 means no number has been
// entered.
int PtzKeypad::OkAction() const
{
    if (nNumber <= 0)
    {
        return -1;
    }
    if (nPadMode == MODE_LEARN)
    {
        // In learn mode, whatever is not Set counts as a call.
        return nPadAction == ACTION_SET ? PTZ_PRESET_LEARN_SET : PTZ_PRESET_LEARN_CALL;
    }
    switch (nPadAction)
    {
    case ACTION_SET:
        return PTZ_PRESET_SET;
    case ACTION_TOUR:
        return PTZ_PRESET_TOUR;
    default:
        return PTZ_PRESET_CALL;
    }
}

// ---- snapping and docking -------------------------------------------------------------------------------------

void SnapPtzPanelToVideo(const RECT& rcVideo, int& x, int& y, int cx, int cy)
{
    // Also brings back a panel that lies outside the video. With the video's left edge at 100, an
    // x of 115 is below 120 and becomes 100, and so does an x of 40.
    if (x < rcVideo.left + kSnap)
        x = rcVideo.left;
    if (y < rcVideo.top + kSnap)
        y = rcVideo.top;
    // The right and bottom edges are tested last, so they win when the panel does not fit. With a
    // right edge of 800 and a width of 147, x = 640 gives 807 > 800 and becomes 653.
    if (x + cx + kSnap > rcVideo.right)
        x = rcVideo.right - cx;
    if (y + cy + kSnap > rcVideo.bottom)
        y = rcVideo.bottom - cy;
}

void DockDomeMenuPanel(const RECT& rcPanel, const RECT& rcVideo, int& x, int& y, int cx, int cy)
{
    const RECT& p = rcPanel;
    // Docking applies only while the two panels overlap in height; above or below the direction
    // panel, just the video edges attract.
    if (y + cy > p.top && y < p.bottom)
    {
        if (x + cx < p.left)
        {
            // The gap to the panel's left side. With p.left 500 and cx 54, x = 430 leaves 500 - 54
            // - 430 = 16, under 20, so the menu moves to 446 and lines up with the panel's top.
            if (p.left - cx - x < kSnap)
            {
                x = p.left - cx;
                y = p.top;
            }
        }
        else if (x > p.right)
        {
            if (x - p.right < kSnap)
            {
                x = p.right;
                y = p.top;
            }
        }
        else if (x + cx > p.left && x < p.right)
        {
            // Overlapping panels are pushed apart toward the side where the menu's middle lies, or
            // to the other side if it would leave the video. For a panel from 500 to 647, x = 560
            // with cx 54 has its middle at 587, right of 573, so x becomes 647; if the video ends
            // at 690, 647 + 54 is too far and x becomes 446.
            const bool bRightHalf = x + cx / 2 > p.left + (p.right - p.left) / 2;
            if (bRightHalf)
                x = p.right + cx > rcVideo.right ? p.left - cx : p.right;
            else
                x = p.left - cx < rcVideo.left ? p.right : p.left - cx;
            y = p.top;
        }
        // Touching exactly (x + cx == left or x == right): left as it is.
    }
    // Runs last, so keeping the menu inside the video takes precedence over the docked position.
    SnapPtzPanelToVideo(rcVideo, x, y, cx, cy);
}

// ---- the connection's panel functions -------------------------------------------------------------------------

CDvrConnection* CPtzPanelControl::Connection() const
{
    return m_pMain != nullptr ? m_pMain->m_pConnection : nullptr;
}

// The flag lives in the direction panel, so the answer is also FALSE when that panel or the
// connection is gone.
BOOL CPtzPanelControl::IsDomeMenuOn() const
{
    CDvrConnection* pConn = Connection();
    CPtzDirectionDlg* pPanel = pConn != nullptr ? pConn->m_pPtzDlg.load() : nullptr;
    return pPanel != nullptr && pPanel->m_bDomeMenuOn != 0;
}

void CPtzPanelControl::SendPtzCode(BYTE byCode) const
{
    CDvrConnection* pConn = Connection();
    if (pConn == nullptr)
    {
        return;
    }
    const BYTE byPayload[4] = {byCode, 0, 0, 0};
    pConn->SendRequest(PTZ_MOVE_REQ, byPayload, sizeof(byPayload));
    DebugTrace("Send...PTZ_MOVE_REQ(%s)...%d %d %d...\n",
               byCode == PTZ_MENU_ENTER ? "MENU_ENTER" : byCode == PTZ_MENU_ESC ? "MENU_ESC" : "DOME_MENU_ACCESS",
               byPayload[1], byPayload[2], byPayload[3]);
}

void CPtzPanelControl::PlacePanel(CDialog& panel, int x, int y, int cx, int cy, bool bFromRight) const
{
    // (x, y) is measured from the main window's client left (or right) and bottom edges.
    CWnd* pMainWnd = m_pMain != nullptr ? m_pMain->GetMainWindow() : nullptr;
    CRect rcClient(0, 0, 0, 0);
    if (pMainWnd != nullptr && pMainWnd->GetSafeHwnd() != nullptr)
    {
        pMainWnd->GetClientRect(&rcClient);
        pMainWnd->ClientToScreen(&rcClient);
    }
    const int left = bFromRight ? rcClient.right - x : rcClient.left + x;
    // The move passes through OnWindowPosChanging, so the final place can differ from the one
    // computed here: the panel may snap to the video or dock.
    panel.MoveWindow(left, rcClient.bottom - y, cx, cy);
    panel.ShowWindow(SW_SHOW);
}

// Makes sure the PTZ channel is one the operator can see. The current channel is kept if it is on
// the page and has a picture; otherwise the first slot of the page with a picture supplies it. The
// result tells OpenPtzPanel whether to send the channel request.
bool CPtzPanelControl::ChoosePtzChannel(CDvrConnection& conn) const
{
    // m_pMain needs no test: the caller already has a connection, which Connection() can get only
    // through it.
    CVideoViewDlg* pVideo = m_pMain->m_pVideoWnd;
    if (pVideo == nullptr)
    {
        return true;
    }
    UINT nMode = 0;
    WORD wPageSlots = 0;
    pVideo->GetDivision(&nMode, &wPageSlots);
    const WORD wLoss = conn.m_wVideoLossMask;
    const int nChannel = conn.m_nPtzChannel;
    // The range is tested before the shifts, because shifting by a negative or too large channel
    // number is undefined.
    const bool bShown = nChannel >= 0 && nChannel < MAX_CHANNELS && ((pVideo->GetChannelsOnPage() >> nChannel) & 1);
    if (bShown && !((wLoss >> nChannel) & 1))
    {
        return true;
    }
    for (UINT slot = 0; slot < (UINT)MAX_CHANNELS; ++slot)
    {
        const UINT ch = pVideo->GetSlotChannel(slot);
        // The page mask is indexed by slot, the loss mask by channel. If slots 0 and 1 show
        // channels 4 and 5 and the loss mask is 0x0010, channel 4 is passed over and channel 5 is
        // taken.
        if (((wPageSlots >> slot) & 1) && ch < (UINT)MAX_CHANNELS && !((wLoss >> ch) & 1))
        {
            conn.SetPtzChannel((int)ch, false);
            return true;
        }
    }
    return false; // no channel of the page has a picture: nothing is announced
}

void CPtzPanelControl::OpenPtzPanel(int nMode)
{
    CDvrConnection* pConn = Connection();
    if (pConn == nullptr)
    {
        return;
    }
    nMode = nMode == 0 ? 0 : 1;
    if (m_pOwner != nullptr)
    {
        m_pOwner->SetPtzToolbarButtons(nMode == 0 ? SKIN_SELECTED : SKIN_NORMAL,
                                       nMode == 0 ? SKIN_NORMAL : SKIN_SELECTED);
    }
    pConn->m_nPtzPanelMode = nMode;
    if (CPtzDirectionDlg* pPanel = pConn->m_pPtzDlg)
    {
        // An open panel is reused: it changes mode and gets the focus, and no new channel request
        // is sent.
        pPanel->ShowWindow(SW_SHOW);
        pPanel->SetPtzMode(nMode);
        pPanel->SetFocus();
        pPanel->Invalidate();
        return;
    }
    CPtzDirectionDlg* pPanel = new CPtzDirectionDlg(this, m_pMain->m_byOpacity[OPACITY_PANELS]);
    pConn->m_pPtzDlg = pPanel;
    // Set before Create, because OnInitDialog picks the preset button by this mode.
    pPanel->m_nPtzMode = (DWORD)nMode;
    if (!pPanel->Create(IDD_PTZ_DIRECTION, nullptr))
    {
        pConn->m_pPtzDlg = nullptr;
        delete pPanel;
        return;
    }
    // The recorder's answer reaches the panel through this window slot, so it must be filled
    // before the channel request is sent below; otherwise the arrows could stay disabled.
    pConn->SetLinkWindow(CDvrConnection::LINK_WND_PTZ_DIRECTION, pPanel->GetSafeHwnd());
    PlacePanel(*pPanel, 201, 222, 147, 171, true);
    pPanel->SetPtzMode(nMode);
    if (ChoosePtzChannel(*pConn))
    {
        pConn->SendPtzChannelReq();
    }
}

void CPtzPanelControl::EndPendingLearn(CDvrConnection& conn) const
{
    if (!conn.m_bPtzPresetMode)
    {
        return;
    }
    CWnd* pMainWnd = m_pMain->GetMainWindow();
    if (pMainWnd != nullptr && pMainWnd->GetSafeHwnd() != nullptr)
    {
        // The stored number tells the main window which Learn action ends. It is sent, not posted,
        // so the fields are cleared only after the message has been handled.
        pMainWnd->SendMessage(WM_PTZ_PRESET, PTZ_PRESET_LEARN_END, (LPARAM)conn.m_nPtzPresetNo);
    }
    conn.m_bPtzPresetMode = 0;
    conn.m_nPtzPresetNo = 0;
}

void CPtzPanelControl::ClosePtzPanel()
{
    CDvrConnection* pConn = Connection();
    if (m_pOwner != nullptr)
    {
        m_pOwner->SetPtzToolbarButtons(SKIN_NORMAL, SKIN_NORMAL);
    }
    if (pConn == nullptr)
    {
        return;
    }
    pConn->m_nPtzChannel = 0;
    pConn->m_nPtzAck = 0;
    if (pConn->m_bPtzPresetMode)
    {
        EndPendingLearn(*pConn);
        ClosePresetPanel();
    }
    if (CPtzDirectionDlg* pPanel = pConn->m_pPtzDlg)
    {
        // Sent, so the panel has been destroyed and its slot emptied when this returns; pPanel
        // must not be used afterwards.
        pPanel->SendMessage(WM_CLOSE);
    }
}

// Acts on a value of 0 only; any other value of nRelease does nothing.
void CPtzPanelControl::OpenPresetPanel(int nRelease, int /*nUnused*/)
{
    if (nRelease == 0)
    {
        CreatePresetPanel(PtzKeypad::MODE_PRESET);
    }
}

// Three cases in this order: an open keypad switches mode, a pending Learn action is ended, and
// only then is a new keypad created.
void CPtzPanelControl::CreatePresetPanel(int nMode)
{
    CDvrConnection* pConn = Connection();
    if (pConn == nullptr)
    {
        return;
    }
    if (CPtzPresetDlg* pKeypad = pConn->m_pPtzPresetDlg)
    {
        pKeypad->SetPadMode(nMode);
        pKeypad->SetFocus();
        pKeypad->Invalidate();
        return;
    }
    if (pConn->m_bPtzPresetMode)
    {
        // A second press of the preset button ends the Learn action instead of opening the keypad.
        EndPendingLearn(*pConn);
        SetPtzPresetLook(pConn, SKIN_NORMAL);
        return;
    }
    CPtzPresetDlg* pKeypad = new CPtzPresetDlg(this, m_pMain->m_byOpacity[OPACITY_PANELS]);
    pConn->m_pPtzPresetDlg = pKeypad;
    if (!pKeypad->Create(IDD_PTZ_PRESET, nullptr))
    {
        pConn->m_pPtzPresetDlg = nullptr;
        delete pKeypad;
        return;
    }
    pConn->SetLinkWindow(CDvrConnection::LINK_WND_PTZ_PRESET, pKeypad->GetSafeHwnd());
    // Must follow Create, since changing the mode works on the button windows.
    pKeypad->SetPadMode(nMode);
    PlacePanel(*pKeypad, 0, 261, 320, 200, false);
}

void CPtzPanelControl::ClosePresetPanel()
{
    CDvrConnection* pConn = Connection();
    if (pConn != nullptr && pConn->m_pPtzPresetDlg != nullptr)
    {
        pConn->m_pPtzPresetDlg.load()->SendMessage(WM_CLOSE);
    }
}

void CPtzPanelControl::OpenDomeMenuPanel()
{
    CDvrConnection* pConn = Connection();
    if (pConn == nullptr)
    {
        return;
    }
    if (CPtzDomeMenuDlg* pMenu = pConn->m_pDomeMenuDlg)
    {
        pMenu->SetFocus();
        pMenu->Invalidate();
        return;
    }
    // Creating this panel can also switch the direction panel to pan, as its OnInitDialog asks for
    // that.
    CPtzDomeMenuDlg* pMenu = new CPtzDomeMenuDlg(this, m_pMain->m_byOpacity[OPACITY_PANELS]);
    pConn->m_pDomeMenuDlg = pMenu;
    if (!pMenu->Create(IDD_PTZ_DOME_MENU, nullptr))
    {
        pConn->m_pDomeMenuDlg = nullptr;
        delete pMenu;
        return;
    }
    pConn->SetLinkWindow(CDvrConnection::LINK_WND_PTZ_DOME_MENU, pMenu->GetSafeHwnd());
    // Uses the direction panel's left position, so the docking code moves it aside. With the
    // client area ending at 1000 and 700, both start at x = 799; the menu's middle, 826, is left
    // of the panel's, 872, so it lands at 745, level with the panel's top, if the video leaves
    // room there.
    PlacePanel(*pMenu, 201, 200, 54, 171, true);
}

void CPtzPanelControl::CloseDomeMenuPanel()
{
    CDvrConnection* pConn = Connection();
    if (pConn != nullptr && pConn->m_pDomeMenuDlg != nullptr)
    {
        pConn->m_pDomeMenuDlg.load()->SendMessage(WM_CLOSE);
    }
}

// ---- the receive thread's reports -------------------------------------------------------------------------------

void PostPtzPanelAnswer(CDvrConnection* pConn, bool bAccepted)
{
    if (pConn != nullptr)
    {
        // Goes through the window slot as a posted message, so the buttons are changed by the
        // panel's own thread in OnPtzAnswer.
        pConn->PostToLinkWindow(CDvrConnection::LINK_WND_PTZ_DIRECTION, WM_PTZ_ANSWER, bAccepted ? 1 : 0, 0);
    }
}

void SetPtzPresetLook(CDvrConnection* pConn, int nState)
{
    if (pConn == nullptr)
    {
        return;
    }
    if (PlatformIsGuiThread())
    {
        // In order with the main thread's own changes of the look.
        if (CPtzDirectionDlg* pPanel = pConn->m_pPtzDlg)
        {
            pPanel->SetPresetButtons(nState);
        }
        return;
    }
    // Other threads must not touch the panel object, which deletes itself on the GUI thread; they
    // post to its window instead, and OnPresetLook applies the look.
    pConn->PostToLinkWindow(CDvrConnection::LINK_WND_PTZ_DIRECTION, WM_PTZ_PRESET_LOOK, (WPARAM)nState, 0);
}
