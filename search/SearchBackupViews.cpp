// The download requests of the backup views (SearchBackupViews.h).
#include "SearchBackupViews.h"

#include "RemoteSearchDlg.h"
#include "SearchOwner.h"
#include "SearchRules.h"

#include "AppMessages.h"
#include "DvrConnection.h"
#include "SkinButton.h"
#include "SkinMsgBox.h"
#include "SkinStatic.h"
#include "afxres.h"
#include "afxsync.h"
#include "mediahost.h"

#include <cstring>
#include <mutex>

std::string (*CBackupRequests::s_pfnAskName)(CWnd* pFrame, const char* pszPrompt) = nullptr;

void CopyBackupName(char (&szName)[BACKUP_NAME_BUFFER], const char* pszTyped)
{
    std::memset(szName, 0, sizeof(szName));
    if (pszTyped == nullptr)
        return;
    // Whole characters only: a continuation byte never ends the copy.
    size_t nBytes = 0, nChars = 0;
    const size_t nLength = std::strlen(pszTyped);
    while (nBytes < nLength && nChars < BACKUP_NAME_CHARS)
    {
        size_t step = 1;
        while (nBytes + step < nLength && ((unsigned char)pszTyped[nBytes + step] & 0xC0) == 0x80)
            ++step;
        if (nBytes + step >= sizeof(szName))
            break;
        nBytes += step;
        ++nChars;
    }
    std::memcpy(szName, pszTyped, nBytes);
}

void CBackupRequests::SendSizeRequest(const SegmentRecord& record)
{
    CRemoteSearchDlg* pFrame = m_rFrame;
    if (pFrame == nullptr)
        return;
    pFrame->SendRequest(TRANS_ON_REQ, &record, sizeof(record));
    m_rCalculate.Enable(FALSE);
    pFrame->SetBusy(TRUE);
}

void CBackupRequests::ResetTransSize()
{
    m_rSize.SetText("");
    m_rCalculate.Enable(TRUE);
    m_rBackup.Enable(FALSE);
}

void CBackupRequests::ShowTransSize(DWORD nSizeKB)
{
    CRemoteSearchDlg* pFrame = m_rFrame;
    DWORD nFreeMB = 0, nTotalMB = 0;
    if (pFrame != nullptr && pFrame->m_pOwner != nullptr && !pFrame->m_pOwner->GetSaveDriveSpace(&nFreeMB, &nTotalMB))
        nFreeMB = 0; // an optical or read-only drive takes nothing
    const TransSizeAnswer a = ReadTransSize(nSizeKB, nFreeMB);
    m_nTransSizeKB = nSizeKB;
    m_nTransSizeShown = a.nShown;
    m_bTransSizeMB = a.bShownMB;
    CDvrConnection* pConn = m_pView->Connection();
    if (!a.bEnough)
    {
        if (CMainDlgMedia* pMain = m_pView->Main())
            pMain->PostMainMessage(WM_SHOW_NOTICE, (WPARAM)pFrame, MAKE_NOTICE(NOTICE_DISK_FULL, 0));
        if (pConn != nullptr)
        {
            pConn->m_nTransNeedMB = a.nNeedMB;
            pConn->m_nTransFreeMB = a.nFreeMB;
        }
        // Every backup view records it, so the notice never shows what an earlier view left.
        if (pFrame != nullptr)
            pFrame->m_nSpareMB = a.nSpareMB;
        ResetTransSize();
        return;
    }
    m_rSize.SetText(a.text.c_str());
    const bool bSized = nSizeKB > 0;
    m_rCalculate.Enable(bSized ? FALSE : TRUE);
    m_rBackup.Enable(bSized && (pConn == nullptr || pConn->m_bTransOn == 0) ? TRUE : FALSE);
}

namespace
{
// The name prompt, known to the frame as its pop-up while its window exists.
class CBackupNamePrompt : public CSkinInputDlg
{
public:
    CBackupNamePrompt(CRemoteSearchDlg* pFrame, BYTE byOpacity, LPCTSTR lpszPrompt)
        : CSkinInputDlg(pFrame, nullptr, byOpacity, lpszPrompt, FALSE), m_pFrame(pFrame)
    {
    }
    // The prompt has no close box: a close request comes from the link (a withdrawn right, the teardown).
    bool m_bClosedByLink = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CLOSE)
            m_bClosedByLink = true;
        return CSkinInputDlg::WindowProc(message, wParam, lParam);
    }
    BOOL OnInitDialog() override
    {
        const BOOL bResult = CSkinInputDlg::OnInitDialog();
        if (m_pFrame != nullptr)
            m_pFrame->m_hPopupWnd = GetSafeHwnd();
        return bResult;
    }
    void PostNcDestroy() override
    {
        if (m_pFrame != nullptr)
            m_pFrame->m_hPopupWnd = nullptr;
        CSkinInputDlg::PostNcDestroy();
    }

private:
    CRemoteSearchDlg* m_pFrame;
};
} // namespace

std::string CBackupRequests::AskName(bool* pbClosedByLink) const
{
    *pbClosedByLink = false;
    CRemoteSearchDlg* pFrame = m_rFrame;
    const CString prompt = m_pView->Text(BACKUP_NAME_PROMPT);
    if (s_pfnAskName != nullptr)
        return s_pfnAskName(pFrame, prompt);
    CMainDlgMedia* pMain = m_pView->Main();
    const BYTE byOpacity = pMain != nullptr ? pMain->m_byOpacity[OPACITY_MAIN_DIALOGS] : 255;
    // However the prompt closes, the download goes on; only OK leaves a text in it.
    CBackupNamePrompt dlg(pFrame, byOpacity, prompt);
    INT_PTR nResult;
    {
        zr::ResourceHandleScope scope(m_pView->Resources());
        nResult = dlg.DoModal();
    }
    *pbClosedByLink = dlg.m_bClosedByLink;
    return nResult == IDOK ? std::string((LPCSTR)dlg.m_strText) : std::string();
}

void CBackupRequests::RunBackup(const SegmentRecord& record, DWORD nPauseMs)
{
    CRemoteSearchDlg* pFrame = m_rFrame;
    if (pFrame == nullptr)
        return;
    char szName[BACKUP_NAME_BUFFER];
    bool bClosedByLink = false;
    CopyBackupName(szName, AskName(&bClosedByLink).c_str());
    // The prompt ran a message loop: the frame may have closed this view meanwhile (the link ended), and
    // then nothing more happens.
    if (!pFrame->IsLiveView(m_pView))
        return;
    CDvrConnection* pConn = m_pView->Connection();
    // The link closes the prompt before the frame when a right is withdrawn: without the backup right no
    // download starts (the frame's own close follows).
    if (bClosedByLink && pConn != nullptr && pConn->GetRight(RIGHT_ROW_BACKUP) == 0)
        return;
    if (pConn != nullptr)
    {
        bool bHasWriter;
        {
            std::lock_guard<std::mutex> g(pConn->m_csTransfer);
            bHasWriter = pConn->m_pTransfer != nullptr;
        }
        // The writer, the fill count and the flag are in place before the request leaves, so the receive
        // thread finds them for the first data.
        if (!bHasWriter && pFrame->m_pOwner != nullptr)
        {
            CTransferSink* pWriter = pFrame->m_pOwner->CreateTransferWriter(
                m_pView->Main(), m_nTransSizeKB, m_nTransSizeShown, m_bTransSizeMB, szName);
            if (pWriter != nullptr && !pConn->SetTransfer(pWriter))
            {
                pWriter->StopAndRelease();
                delete pWriter;
            }
        }
        if (pConn->m_bTransOn == 0)
        {
            pConn->m_nTransFill = 0;
            pConn->m_bTransOn = 1;
        }
    }
    pFrame->SendRequest(TRANS_DATA_REQ, &record, sizeof(record));
    if (nPauseMs > 0)
        Sleep(nPauseMs);
    pFrame->PostMessage(WM_CLOSE, 0, 0);
}
