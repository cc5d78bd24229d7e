// The main window and the remote setup: the RSetup button asks the recorder for its setup record, the
// record's arrival opens the setup frame modally over the main window's copy, and the main window serves the
// frame (CSetupOwner): the record's length and its way back, the setup right, message boxes, the
// initialisation notice and the test mail.
//
// The frame is registered on the link (LINK_WND_SETUP) while its window exists, so the receive thread and the
// teardown reach it only through its handle: a withdrawn right or the link's end closes it with WM_CLOSE.
#include "MainDlg.h"
#include "MailPages.h"
#include "MainControl.h"

#include "DvrConnection.h"
#include "LinkWire.h"
#include "RemoteSetupDlg.h"
#include "SetupRecord.h"
#include "SkinMsgBox.h"

#include <algorithm>

namespace
{
// The connection when one exists and is logged in, else null.
CDvrConnection* LoggedIn(CDvrConnection* pConn)
{
    return pConn != nullptr && pConn->m_bHello == 1 ? pConn : nullptr;
}

// The setup frame as the main window runs it: its window is the link's LINK_WND_SETUP from the moment it
// exists until it goes. The main window's connection is read again as the window goes, since the link may
// have been torn down (and its object deleted) while the frame ran.
class CLinkedSetupDlg : public CRemoteSetupDlg
{
public:
    CLinkedSetupDlg(CMainDlg* pMain, CDvrConnection* pConn)
        : CRemoteSetupDlg(pMain, reinterpret_cast<SetupRecord*>(pMain->m_setupRecord),
                          pMain->m_byOpacity[OPACITY_REMOTE_SETUP], pMain),
          m_pMain(pMain), m_pConn(pConn)
    {
    }

protected:
    BOOL OnInitDialog() override
    {
        const BOOL bResult = CRemoteSetupDlg::OnInitDialog();
        if (CDvrConnection* pConn = SameConnection())
        {
            pConn->SetLinkWindow(CDvrConnection::LINK_WND_SETUP, m_hWnd);
        }
        return bResult;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_DESTROY)
        {
            CDvrConnection* pConn = SameConnection();
            if (pConn != nullptr && pConn->GetLinkWindow(CDvrConnection::LINK_WND_SETUP) == m_hWnd)
            {
                pConn->SetLinkWindow(CDvrConnection::LINK_WND_SETUP, nullptr);
            }
        }
        return CRemoteSetupDlg::WindowProc(message, wParam, lParam);
    }

private:
    // The connection the frame was opened on, while it is still the main window's.
    CDvrConnection* SameConnection() const
    {
        return m_pMain->m_pConnection == m_pConn ? m_pConn : nullptr;
    }

    CMainDlg* m_pMain;
    CDvrConnection* m_pConn;
};
} // namespace

// ---- the button and the record's arrival ----------------------------------------------------------------

void CMainDlg::OpenRemoteSetup()
{
    CDvrConnection* pConn = LoggedIn(m_pConnection);
    if (pConn == nullptr)
    {
        return;
    }
    if (!HasLevelOrTableRight(*pConn, RIGHT_ROW_SETUP))
    {
        PostNoRightNotice();
        return;
    }
    // Nothing while an exchange is in flight; the frame opens when the record has arrived.
    pConn->SendDBInfoReq();
}

LRESULT CMainDlg::OnSetupRecordReady(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    CDvrConnection* pConn = LoggedIn(m_pConnection);
    if (pConn == nullptr || pConn->m_pSetupDlg != nullptr)
    {
        return 0;
    }
    auto* pFrame = new CLinkedSetupDlg(this, pConn);
    pConn->m_pSetupDlg = pFrame;
    const INT_PTR nResult = pFrame->DoModal();
    EndRemoteSetup(pFrame, nResult);
    return 0;
}

void CMainDlg::EndRemoteSetup(CRemoteSetupDlg* pFrame, INT_PTR nResult)
{
    // The link may have gone while the frame ran (its teardown closed the frame and deleted the connection).
    if (CDvrConnection* pNow = m_pConnection)
    {
        // OK has handed the record to the link already (SendSetupRecord), which ends the exchange with the
        // recorder's answer, or ended it there when nothing could go out; any other end sends nothing, and
        // the exchange ends here.
        if (nResult != IDOK)
        {
            pNow->m_bDbBusy = 0;
        }
        if (pNow->m_pSetupDlg == pFrame)
        {
            pNow->m_pSetupDlg = nullptr;
        }
    }
    // Freed whatever ended it, so that a dropped link leaks no frame.
    delete pFrame;
}

// ---- CSetupOwner --------------------------------------------------------------------------------------------

DWORD CMainDlg::GetReceivedRecordLength()
{
    const CDvrConnection* pConn = m_pConnection;
    // The receive buffer holds the CRC and the record as received until the exchange has ended.
    if (pConn == nullptr || pConn->m_nDbFill < 4)
    {
        return 0;
    }
    return std::min<DWORD>(pConn->m_nDbFill - 4, DWORD(SETUP_RECORD_SIZE));
}

void CMainDlg::SendSetupRecord(const BYTE* pRecord, DWORD nLength, DWORD /*dwCrc*/)
{
    CDvrConnection* pConn = m_pConnection;
    if (pConn == nullptr)
    {
        return;
    }
    // The link sends the received length: these bytes, then any the recorder sent beyond the record from its
    // receive buffer, behind one CRC-32 of them all (the frame's CRC covers only the first part), and keeps
    // what it sent for a resend. A frame that holds another length than the link would corrupt the record,
    // and a link that has left its log-in meanwhile (the recorder's goodbye as OK was pressed) takes none:
    // nothing is sent, no answer will come, and the exchange ends here.
    if (pConn->m_bHello != 1 || pRecord == nullptr || nLength == 0 || nLength != GetReceivedRecordLength())
    {
        pConn->m_bDbBusy = 0;
        return;
    }
    pConn->SendDBUpdateReq(pRecord);
}

BOOL CMainDlg::HasSetupRight()
{
    const CDvrConnection* pConn = LoggedIn(m_pConnection);
    return pConn != nullptr && HasLevelOrTableRight(*pConn, RIGHT_ROW_SETUP);
}

INT_PTR CMainDlg::RunNoticeBox(CSkinMsgBox& box)
{
    // While the box runs it is the notice box: notices that arrive meanwhile are dropped.
    CSkinMsgBox* pBefore = m_pNoticeDlg;
    m_pNoticeDlg = &box;
    const INT_PTR nResult = box.DoModal();
    m_pNoticeDlg = pBefore;
    return nResult;
}

void CMainDlg::RequestSetupInit(CRemoteSetupDlg* pFrame)
{
    // The notice asks; its OK sends DB_INIT_REQ, after which the link closes the frame.
    PostMainMessage(WM_SHOW_NOTICE, reinterpret_cast<WPARAM>(static_cast<CWnd*>(pFrame)),
                    MAKE_NOTICE(NOTICE_SETUP_INIT, 0));
}

void CMainDlg::SendTestMail(const BYTE* pMailBlock, DWORD nLength)
{
    SendTestMailRequest(m_pConnection, pMailBlock, nLength);
}
