// The firmware upgrade dialog (FwUpgradeDlg.h): the rows, the run from row to row, the upload thread and the
// recorder's answers.
#include "FwUpgradeDlg.h"

#include "AppMessages.h"
#include "DialogLook.h"
#include "LinkWire.h"
#include "SkinPaint.h"

#include "afxres.h"

#include <cstring>

namespace
{
constexpr int kStartId = 910;
constexpr int kStopId = 911;
constexpr int kCloseId = 912;
// Row k uses the id "first + k" of each range. The name, progress and status ranges lie directly
// one after another (790 to 795, 796 to 801, 802 to 807), so a larger FW_MAX_ROWS would make them
// overlap.
constexpr int kFirstCheckId = 490;
constexpr int kFirstNameId = 790;
constexpr int kFirstProgressId = 796;
constexpr int kFirstStatusId = 802;

constexpr UINT kBitmapBack = 1646;
constexpr UINT kBitmapPhase = 2011;
constexpr UINT kBitmapButtons = 2012;
constexpr UINT kBitmapTrack = 1644;
constexpr UINT kBitmapFill = 1645;
constexpr UINT kBitmapLabel = 1700;

constexpr UINT kStringStart = 5420;
constexpr UINT kStringStop = 5027;
constexpr UINT kStringClose = 5188;
// Row k takes string 5180 + k, so six rows use 5180 to 5185, right up to kStringSending.
constexpr UINT kStringFirstRowName = 5180;
constexpr UINT kStringSending = 5186;
constexpr UINT kStringRecorderHasData = 5187;
constexpr UINT kStringStopped = 5190;
constexpr UINT kStringRefused = 5083;
constexpr UINT kStringRefused17 = 5191;
constexpr UINT kStringRefused18 = 5192;
constexpr UINT kStringFailed = 5193;
constexpr UINT kStringDone = 5194;

// COLORREF holds blue in the high byte and red in the low one: 0x783C3C is red 0x3C, green 0x3C,
// blue 0x78, and 0x00FFFF below is yellow.
constexpr COLORREF kLabelText = 0x783C3C;
constexpr COLORREF kPhaseSendingText = 0xFFFFFF;
constexpr COLORREF kPhaseDataText = 0x00FFFF;
// Row k starts at y = 19 + 23 * k; the sixth row (k = 5) is at 134, above the buttons at 187.
constexpr int kRowTop = 19;
constexpr int kRowStep = 23;
} // namespace

BEGIN_MESSAGE_MAP(CFwUpgradeDlg, CDialog)
    ON_BN_CLICKED(kStartId, OnFwStart)
    ON_BN_CLICKED(kStopId, OnFwStop)
    ON_BN_CLICKED(kCloseId, OnFwClose)
    ON_CONTROL_RANGE(BN_CLICKED, kFirstCheckId, kFirstCheckId + FW_MAX_ROWS - 1, OnRowCheck)
    ON_WM_NCHITTEST()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CFwUpgradeDlg::CFwUpgradeDlg(CAppState* pMainDlg, SOCKET hSocket, BYTE byOpacity, const HelloAck* pHello,
                             CWnd* pParent)
    : CDialog(IDD, pParent != nullptr || pMainDlg == nullptr ? pParent : pMainDlg->GetMainWindow()),
      m_hSocket(hSocket), m_pMainDlg(pMainDlg), m_byOpacity(byOpacity), m_bHasConnection(pHello != nullptr)
{
    // Until a scan has run, no slot may read as chosen, and without a connection m_hello stays all
    // zero.
    std::memset(m_aSlot, 0, sizeof(m_aSlot));
    std::memset(&m_hello, 0, sizeof(m_hello));
    if (pHello != nullptr)
        m_hello = *pHello;
}

// The worker holds a plain pointer to this object and reads its slots and stop flag, so the
// members must not go before the thread has ended.
CFwUpgradeDlg::~CFwUpgradeDlg()
{
    WaitForWorker();
}

// ---- the folder scan ----------------------------------------------------------------------------------------

int CFwUpgradeDlg::ScanUpgradeFolder()
{
    // The row layout is settled before the scan because it decides which slot an image type goes
    // to. BuildFwRows reads the slots once, while the window is being created, so the scan has to
    // come before that.
    m_bSixRows = m_bHasConnection && FwUsesSixRows(m_hello) ? 1 : 0;
    if (m_pMainDlg == nullptr)
    {
        // ScanFwFolder, which otherwise zeroes the slots, is not reached on this path; without
        // this, results of an earlier scan would stay.
        std::memset(m_aSlot, 0, sizeof(m_aSlot));
        return 0;
    }
    return ScanFwFolder(m_pMainDlg->m_strLocation + "/Upgrade/", m_hello, m_bSixRows, m_aSlot);
}

// Offers one more file to the slots, under the row layout that the last ScanUpgradeFolder settled.
// A slot changes only for an image newer than the one it holds, so the order of the calls does not
// matter.
BOOL CFwUpgradeDlg::CheckUpgradeImage(LPCSTR pszPath)
{
    return CheckUpgradeImageFile(pszPath, m_hello, m_bSixRows, m_aSlot);
}

// ---- the window ---------------------------------------------------------------------------------------------

void CFwUpgradeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kStartId, m_btnStart);
    DDX_Control(pDX, kStopId, m_btnStop);
    DDX_Control(pDX, kCloseId, m_btnClose);
    // All six rows are bound even when the recorder has five, so the dialog template must contain
    // every one of these controls; BuildFwRows hides the surplus.
    for (int k = 0; k < FW_MAX_ROWS; ++k)
    {
        DDX_Control(pDX, kFirstCheckId + k, m_chkRow[k]);
        DDX_Control(pDX, kFirstNameId + k, m_lblName[k]);
        DDX_Control(pDX, kFirstProgressId + k, m_progRow[k]);
        DDX_Control(pDX, kFirstStatusId + k, m_lblStatus[k]);
    }
}

// Looks the string up in the main object's resource DLL when there is one, otherwise in the
// current MFC resource module.
CString CFwUpgradeDlg::LoadText(UINT nId) const
{
    zr::ResourceHandleScope scope(m_pMainDlg != nullptr && m_pMainDlg->m_hResDll != nullptr ? m_pMainDlg->m_hResDll
                                                                                           : AfxGetResourceHandle());
    return LoadLinkText(nId);
}

BOOL CFwUpgradeDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the control members; BuildFwRows can use
    // them only after it.
    CDialog::OnInitDialog();
    {
        // The scope covers the bitmaps and BuildFwRows as well, which calls LoadLinkText directly
        // and so depends on the resource handle set here.
        zr::ResourceHandleScope scope(m_pMainDlg != nullptr && m_pMainDlg->m_hResDll != nullptr
                                          ? m_pMainDlg->m_hResDll
                                          : AfxGetResourceHandle());
        // A CBitmap must be empty before it loads another bitmap, so this lets the same object
        // open its window again.
        m_bmpBack.DeleteObject();
        m_bmpBack.LoadBitmap(kBitmapBack);
        m_bmpPhase.DeleteObject();
        m_bmpPhase.LoadBitmap(kBitmapPhase);
        m_rcBack.SetRect(0, 0, 398, 222);
        m_rcDrag.SetRect(0, 0, 398, 222);
        BuildFwRows();
    }
    MoveWindow(0, 0, 398, 222);
    CenterOnMonitor(this);
    SetLayeredOpacity(GetSafeHwnd(), m_byOpacity);
    // Registered only when the rows are complete; WindowProc takes the registration back on
    // WM_DESTROY.
    RegisterLinkWindow(m_hWnd);
    return TRUE;
}

// Turns the scan result into the starting state of the controls: a row can be ticked only if its
// slot holds an image, and Start is enabled by the first such row.
void CFwUpgradeDlg::BuildFwRows()
{
    CSkinTextButton* buttons[3] = {&m_btnStart, &m_btnStop, &m_btnClose};
    const UINT captions[3] = {kStringStart, kStringStop, kStringClose};
    for (int i = 0; i < 3; ++i)
    {
        StyleCaptionButton(*buttons[i], kBitmapButtons, captions[i]);
        for (int s = 0; s < 4; ++s)
            buttons[i]->m_crText[s] = SKIN_DIALOG_BUTTON_COLORS[s];
    }
    // Start and Stop share one rectangle, so exactly one of them should be shown at a time.
    m_btnStart.MoveWindow(220, 187, 86, 27);
    m_btnStop.MoveWindow(220, 187, 86, 27);
    m_btnClose.MoveWindow(306, 187, 86, 27);
    m_btnStart.Enable(FALSE);
    m_btnStart.Show(TRUE);
    m_btnStop.Show(FALSE);

    for (int k = 0; k < FW_MAX_ROWS; ++k)
    {
        const int y = kRowTop + kRowStep * k;
        m_chkRow[k].SetBitmaps(1693, 1692, 1693, 1693, 1693, 1694, 0, 0, 0);
        m_chkRow[k].MoveWindow(18, y - 1, 15, 15);
        m_progRow[k].SetBackBitmap(kBitmapTrack, 3);
        m_progRow[k].SetBarBitmap(kBitmapFill);
        // The bar takes the height of its track bitmap, or 14 when the bitmap gave none.
        const int nBarHeight = m_progRow[k].m_bmBack.bmHeight > 0 ? m_progRow[k].m_bmBack.bmHeight : 14;
        m_progRow[k].MoveWindow(94, y, 140, nBarHeight);
        m_progRow[k].SetRange(0, 100);
        m_progRow[k].SetPos(0);
        CSkinStatic* labels[2] = {&m_lblName[k], &m_lblStatus[k]};
        for (CSkinStatic* pLabel : labels)
        {
            pLabel->SetBitmap(0, kBitmapLabel);
            pLabel->SetTextStyle(kLabelText, kLabelText, 0, 0, TRUE, 9, "Arial Bold");
        }
        m_lblName[k].MoveWindow(38, y, 78, 14);
        m_lblName[k].SetText(LoadLinkText(kStringFirstRowName + k));
        m_lblStatus[k].MoveWindow(243, y, 132, 14);
        m_lblStatus[k].SetText("");
        // The type test ties the slot to the layout in use: row 3 is type 2 with six rows but type
        // 5 with five. The RowCount test comes first because rows beyond the table have type -1.
        const bool bChosen = k < RowCount() && m_aSlot[k].m_bChosen == 1 &&
                             m_aSlot[k].m_req.m_byType == GetIdxToType(k, m_bSixRows);
        m_chkRow[k].SetCheck(bChosen ? BST_CHECKED : BST_UNCHECKED);
        m_chkRow[k].EnableWindow(bChosen ? TRUE : FALSE);
        if (bChosen)
        {
            m_btnStart.Enable(TRUE);
            m_progRow[k].SetPercentText(TRUE, kLabelText);
        }
        // Every row of the recorder's table is shown, so no component is sent unseen; a row beyond the
        // table has no component.
        const int nShow = k < RowCount() ? SW_SHOW : SW_HIDE;
        CWnd* parts[4] = {&m_chkRow[k], &m_progRow[k], &m_lblName[k], &m_lblStatus[k]};
        for (CWnd* pPart : parts)
            pPart->ShowWindow(nShow);
    }
}

BOOL CFwUpgradeDlg::OnEraseBkgnd(CDC* pDC)
{
    DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpBack.GetSafeHandle()), m_rcBack, TRUE, 0);
    DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpPhase.GetSafeHandle()), m_rcPhase, TRUE, 0);
    // Only phases 1 (sending) and 3 (the recorder has the data) have a caption; in any other phase
    // the bitmaps alone are drawn.
    const int nPhase = m_nFwPhase;
    if (nPhase != 1 && nPhase != 3)
        return TRUE;
    const CString strText = LoadText(nPhase == 1 ? kStringSending : kStringRecorderHasData);
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crOld = pDC->SetTextColor(nPhase == 1 ? kPhaseSendingText : kPhaseDataText);
    LOGFONT lf{};
    CFont font;
    CFont* pOldFont = nullptr;
    // If the bold font cannot be made, the text is drawn in the font the DC already has, and
    // pOldFont stays null so nothing is put back.
    if (GetBoldLogFont(this, &lf, 9) && font.CreateFontIndirect(&lf))
        pOldFont = pDC->SelectObject(&font);
    CRect rcText = m_rcPhase;
    pDC->DrawText(strText, -1, &rcText, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The font must leave the DC before its destructor runs, since GDI does not delete an object
    // that is still selected.
    if (pOldFont != nullptr)
        pDC->SelectObject(pOldFont);
    pDC->SetTextColor(crOld);
    pDC->SetBkMode(nOldMode);
    return TRUE;
}

LRESULT CFwUpgradeDlg::OnNcHitTest(CPoint point)
{
    return FaceHitTest(this, CDialog::OnNcHitTest(point), point, m_rcDrag);
}

BOOL CFwUpgradeDlg::PreTranslateMessage(MSG* pMsg)
{
    // Enter goes to the focused control and presses no default button; Alt+F4 does nothing; Escape cancels.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
        return FALSE;
    // Swallowed here, the key never reaches the default handling that would turn it into a close
    // command.
    if (pMsg->message == WM_SYSKEYDOWN && pMsg->wParam == VK_F4)
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

// The worker uses the controls and posts to m_hWnd, so it has to end while the window still
// exists. The flag goes up first; otherwise the wait would last for the rest of the upload.
BOOL CFwUpgradeDlg::DestroyWindow()
{
    m_bStop = 1;
    WaitForWorker();
    return CDialog::DestroyWindow();
}

// ---- rows and the run ---------------------------------------------------------------------------------------

void CFwUpgradeDlg::SetRowStatus(int nRow, UINT nStringId)
{
    if (nRow >= 0 && nRow < FW_MAX_ROWS && m_lblStatus[nRow].GetSafeHwnd() != nullptr)
        m_lblStatus[nRow].SetText(LoadText(nStringId));
}

void CFwUpgradeDlg::SetPhase(int nPhase)
{
    m_nFwPhase = nPhase;
    // Only the phase area is repainted; OnEraseBkgnd draws the caption from m_nFwPhase.
    if (m_hWnd != nullptr)
        InvalidateRect(&m_rcPhase, TRUE);
}

void CFwUpgradeDlg::UpdateFwStartButton()
{
    // While a row is being requested or sent, Stop holds the place.
    if (m_bRequested || m_nThreadID != 0)
        return;
    int nChecked = 0;
    for (int k = 0; k < FW_MAX_ROWS; ++k)
    {
        // A row already sent keeps its tick but its box stays disabled, so both tests are needed
        // to count only rows that can still be started.
        if (m_chkRow[k].GetCheck() == BST_CHECKED && m_chkRow[k].IsWindowEnabled())
            ++nChecked;
    }
    m_btnStart.Show(TRUE);
    m_btnStart.Enable(nChecked >= 1 ? TRUE : FALSE);
}

void CFwUpgradeDlg::OnRowCheck(UINT /*nId*/)
{
    UpdateFwStartButton();
}

void CFwUpgradeDlg::OnFwStart()
{
    if (m_nThreadID == 0 && !m_bRequested)
        SendFwUpdateReq();
}

// Drives the run: each call requests the next chosen and ticked row, or returns the dialog to idle
// when none is left. With rows 0 and 3 ticked, the first call requests row 0, the call after its
// final answer passes rows 1 and 2 and requests row 3, and the next one ends the run.
void CFwUpgradeDlg::SendFwUpdateReq()
{
    const int nRows = RowCount();
    while (m_nCurRow < nRows &&
           !(m_aSlot[m_nCurRow].m_bChosen == 1 && m_chkRow[m_nCurRow].GetCheck() == BST_CHECKED))
        ++m_nCurRow;
    if (m_nCurRow < nRows)
    {
        FwRowSlot& slot = m_aSlot[m_nCurRow];
        m_btnStart.Show(FALSE);
        m_btnStop.Show(TRUE);
        m_btnStop.Enable(TRUE);
        // Set before the packet goes out, because HandleFwMessage drops the recorder's answers
        // while it is false.
        m_bRequested = true;
        m_bRowStopped = false;
        m_nSendRow = m_nCurRow;
        PacketHeader header = MakePacketHeader(FW_UPDATE_REQ, sizeof(FwUpdateReq));
        SendPacket(m_hSocket, &header, &slot.m_req, sizeof(FwUpdateReq));
        // m_nCurRow is not advanced here; clearing this flag is what makes the next call step past
        // the row. The path, size and CRC stay in the slot for the upload.
        slot.m_bChosen = 0;
        DebugTrace("Send...FW_UPDATE_REQ... %.32s\n", slot.m_req.m_szName);
        return;
    }
    // None left: back to idle.
    SetPhase(0);
    m_bRequested = false;
    m_btnStart.Show(TRUE);
    m_btnStart.Enable(FALSE);
    m_btnStop.Show(FALSE);
    m_btnClose.Enable(TRUE);
    // The worker disabled every box; only rows whose image has not been requested get theirs back.
    for (int k = 0; k < nRows; ++k)
    {
        if (m_aSlot[k].m_bChosen == 1)
            m_chkRow[k].EnableWindow(TRUE);
    }
    m_nCurRow = 0;
}

void CFwUpgradeDlg::OnFwStop()
{
    // A stop before the recorder's answer holds too: its acceptance then starts no upload.
    m_bRowStopped = m_bRequested;
    // The flag must precede the wait: SendFwImage checks it before each packet and then returns
    // without sending the last one.
    m_bStop = 1;
    WaitForWorker();
    // The worker disables Close when it starts, so this comes after the wait, when that can no
    // longer happen.
    m_btnClose.Enable(TRUE);
    SetRowStatus(m_nCurRow, kStringStopped);
    SetPhase(0);
}

void CFwUpgradeDlg::OnFwClose()
{
    // The main window is told only if at least one row was upgraded.
    if (m_nSucceeded > 0 && m_pMainDlg != nullptr)
    {
        m_pMainDlg->PostMainMessage(WM_SHOW_NOTICE, reinterpret_cast<WPARAM>(static_cast<CWnd*>(this)),
                                    MAKE_NOTICE(NOTICE_FW_UPGRADE, 5));
    }
    // Posted rather than sent, so the button's click handler returns before the window goes.
    PostMessage(WM_CLOSE, 0, 0);
}

// ---- the recorder's answers ---------------------------------------------------------------------------------

LRESULT CFwUpgradeDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The range test relies on the recorder's message numbers being consecutive. A number inside
    // it that HandleFwMessage does not name is treated as a failed row.
    if ((message >= WM_FW_UPDATE_ACK && message <= WM_FW_UPDATE_FAIL) || message == WM_FW_SEND_END)
        HandleFwMessage(message, wParam);
    if (message == WM_DESTROY)
        RegisterLinkWindow(nullptr);
    return CDialog::WindowProc(message, wParam, lParam);
}

// Moves the current row through its states. An acceptance starts the upload and the received-data
// message only changes the caption; a refusal, success or failure closes the row and goes on to
// the next.
void CFwUpgradeDlg::HandleFwMessage(UINT message, WPARAM wParam)
{
    // Only the answer to a request of this dialog counts (a recorder's stray answer changes nothing).
    if (!m_bRequested && message != WM_FW_SEND_END)
        return;
    UINT nStatus = 0;
    switch (message)
    {
    case WM_FW_UPDATE_ACK:
        // With both values zero no worker runs and none is waiting to be joined, so a repeated
        // acceptance cannot start a second upload.
        if (m_nThreadID == 0 && m_hThread == 0 && !m_bRowStopped)
        {
            StartWorker();
            SetPhase(1);
        }
        return;
    // The row stays open here: having the data is not yet success, which only WM_FW_UPDATE_DONE
    // reports.
    case WM_FW_DATA_RX_DONE:
        SetPhase(3);
        return;
    case WM_FW_SEND_END:
        OnWorkerEnd(static_cast<int>(wParam));
        return;
    case WM_FW_UPDATE_NACK:
        DebugTrace("RecvFn_FwUpdateNack... %d\n", static_cast<int>(wParam));
        // Codes 1, 17 and 18 have their own text; another code, say 5, gives 0 and leaves the
        // row's status text as it was, though the row still ends.
        nStatus = wParam == 1 ? kStringRefused : wParam == 17 ? kStringRefused17 : wParam == 18 ? kStringRefused18 : 0;
        break;
    case WM_FW_UPDATE_DONE:
        nStatus = kStringDone;
        ++m_nSucceeded;
        break;
    default: // WM_FW_DATA_RX_FAIL, WM_FW_UPDATE_FAIL
        nStatus = kStringFailed;
        break;
    }
    // The row has ended: its sender stops (before the next row's request, so that no packet of this image
    // follows it), then the next checked row.
    if (nStatus != 0)
        SetRowStatus(m_nCurRow, nStatus);
    SetPhase(0);
    m_bStop = 1;
    WaitForWorker();
    m_bRequested = false;
    SendFwUpdateReq();
}

// ---- the upload thread --------------------------------------------------------------------------------------

void CFwUpgradeDlg::StartWorker()
{
    // Cleared before the thread exists, since the end of the previous row left it at 1 and the new
    // upload would stop at its first check.
    m_bStop = 0;
    m_hThread = _beginthreadex(nullptr, 0, FwUpgradeThreadProc, this, 0, &m_nThreadID);
    if (m_hThread == 0)
    {
        // WaitForWorker loops until the id is 0, so a failed start must not leave another value in
        // it.
        m_nThreadID = 0;
        m_bStop = 1;
    }
}

unsigned CFwUpgradeDlg::FwUpgradeThreadProc(void* pParam)
{
    static_cast<CFwUpgradeDlg*>(pParam)->Thread_FwUpgrade();
    return 0;
}

void CFwUpgradeDlg::Thread_FwUpgrade()
{
    DebugTrace("Thread_FwUpgrade Start...\n");
    const int nRow = m_nSendRow; // set before the thread started
    const FwRowSlot& slot = m_aSlot[nRow];
    m_btnStop.SetState(SKIN_NORMAL);
    // Close comes back through OnFwStop, a failed upload in OnWorkerEnd, or the end of the run.
    // After a complete upload it stays disabled until the recorder's answer has been handled.
    m_btnClose.Enable(FALSE);
    // The selection is frozen from the first upload on; SendFwUpdateReq releases the remaining
    // rows when the run ends.
    for (CSkinCheckButton& check : m_chkRow)
        check.EnableWindow(FALSE);
    CSkinProgress& progress = m_progRow[nRow];
    const FwSendResult result = SendFwImage(m_hSocket, slot, m_bStop, [&progress](int n) { progress.SetPos(n); });
    m_btnStop.SetState(SKIN_DISABLED);
    m_bStop = 1;
    ::PostMessage(m_hWnd, WM_FW_SEND_END, static_cast<WPARAM>(result), 0);
    DebugTrace("Thread_FwUpgrade close...\n");
    m_nThreadID = 0; // the last access to the dialog
}

// Waits in two steps: until the worker has cleared its id, then for the thread itself, whose
// handle is closed here. It does not raise m_bStop, so callers wanting an early end do that first.
// Without a worker it returns at once, so repeated calls do no harm.
void CFwUpgradeDlg::WaitForWorker()
{
    while (m_nThreadID != 0)
        Sleep(m_dwStopWaitMs);
    if (m_hThread != 0)
    {
        // The id reads 0: the thread is only returning.
        WaitForSingleObject(reinterpret_cast<HANDLE>(m_hThread), INFINITE);
        CloseHandle(reinterpret_cast<HANDLE>(m_hThread));
        // The next acceptance starts a worker only when this is 0.
        m_hThread = 0;
    }
}

// Handles the worker's own result. FW_SEND_DONE changes nothing because the recorder still has to
// report the outcome, and FW_SEND_STOPPED changes nothing because the code that raised the flag
// sets the status itself.
void CFwUpgradeDlg::OnWorkerEnd(int nResult)
{
    // An image that is gone or no longer the one accepted leaves the row without its last packet: the
    // recorder's answer, or Stop, ends it; Close lets the operator leave meanwhile.
    if (nResult == FW_SEND_NO_FILE || nResult == FW_SEND_CHANGED || nResult == FW_SEND_LINK_FAILED)
    {
        SetRowStatus(m_nSendRow, kStringFailed);
        m_btnClose.Enable(TRUE);
    }
}
