// The main window and the firmware upgrade: the FirmUp button creates the firmware dialog on the logged-in
// connection and lets it scan the Upgrade folder, then posts the firmware notice with the dialog as its
// sender; the notice's OK runs the dialog modally, and the dialog is deleted after the notice in every case.
//
// The dialog is registered on the link (LINK_WND_FIRMWARE) while its window exists, so the recorder's
// answers and the teardown reach it only through its handle.
#include "MainDlg.h"

#include "DvrConnection.h"
#include "FwUpgradeDlg.h"
#include "NoticeTable.h"

namespace
{
// The firmware dialog as the main window runs it. The connection is read again as the window goes, since the
// link may have been torn down (and its object deleted) while the dialog ran.
class CLinkedFwUpgradeDlg : public CFwUpgradeDlg
{
public:
    CLinkedFwUpgradeDlg(CMainDlg* pMain, CDvrConnection* pConn)
        : CFwUpgradeDlg(pMain, pConn->m_hSocket, pMain->m_byOpacity[OPACITY_FIRMWARE], &pConn->m_hello, pMain),
          m_pMain(pMain), m_pConn(pConn)
    {
    }

protected:
    void RegisterLinkWindow(HWND hWnd) override
    {
        CDvrConnection* pConn = m_pMain->m_pConnection == m_pConn ? m_pConn : nullptr;
        if (pConn == nullptr)
            return;
        if (hWnd != nullptr || pConn->GetLinkWindow(CDvrConnection::LINK_WND_FIRMWARE) == m_hWnd)
            pConn->SetLinkWindow(CDvrConnection::LINK_WND_FIRMWARE, hWnd);
    }

private:
    CMainDlg* m_pMain;
    CDvrConnection* m_pConn;
};
} // namespace

void CMainDlg::OpenFwUpgrade()
{
    CDvrConnection* pConn = m_pConnection;
    if (!m_bUpgradeDirOk || pConn == nullptr || pConn->m_bHello != 1)
        return;
    // Row 1 of the rights table, whichever model the recorder uses.
    if (pConn->GetRight(RIGHT_ROW_SETUP) != 1)
    {
        PostNoRightNotice();
        return;
    }
    if (pConn->m_pFwUpgradeDlg != nullptr || m_pFwUpgradeDlg != nullptr || pConn->m_bDbBusy != 0)
        return;
    auto* pDlg = new CLinkedFwUpgradeDlg(this, pConn);
    pConn->m_pFwUpgradeDlg = pDlg;
    m_pFwUpgradeDlg = pDlg;
    const int nFound = pDlg->ScanUpgradeFolder();
    PostMainMessage(WM_SHOW_NOTICE, reinterpret_cast<WPARAM>(static_cast<CWnd*>(pDlg)),
                    MAKE_NOTICE(NOTICE_FW_FILE, nFound > 0 ? 0 : 1));
}

void CMainDlg::CarryOutFirmwareNoticeAction(int nAction)
{
    CFwUpgradeDlg* pDlg = m_pFwUpgradeDlg;
    if (pDlg == nullptr)
        return;
    if (nAction == NOTICE_ACTION_RUN_FW_DIALOG)
    {
        // Only on the connection it was made for.
        if (m_pConnection != nullptr && m_pConnection->m_pFwUpgradeDlg == pDlg)
            pDlg->DoModal();
        return;
    }
    // NOTICE_ACTION_DELETE_FW_DIALOG: the connection (when it is still there) forgets it first.
    if (m_pConnection != nullptr && m_pConnection->m_pFwUpgradeDlg == pDlg)
        m_pConnection->m_pFwUpgradeDlg = nullptr;
    m_pFwUpgradeDlg = nullptr;
    if (pDlg->m_hWnd != nullptr)
        pDlg->DestroyWindow();
    delete pDlg;
}
