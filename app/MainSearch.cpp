// The main window and the remote search frame: the remote search button opens the frame over the
// connection, and the main window serves the frame (CSearchOwner): the download writer, the space of the
// download drive and whether a local playback runs.
#include "MainDlg.h"

#include "DvrConnection.h"
#include "RemoteSearchDlg.h"
#include "SearchFrameRules.h"
#include "TransferThread.h"

#include <algorithm>

namespace
{
// Megabytes as the download checks count them.
constexpr ULONGLONG kBytesPerMB = 1024000;

DWORD ToMB(ULONGLONG nBytes)
{
    return static_cast<DWORD>(std::min<ULONGLONG>(nBytes / kBytesPerMB, 0xFFFFFFFFu));
}
} // namespace

void CMainDlg::OnRemoteSearch()
{
    OpenRemoteSearch(0, 0, 0);
}

CRemoteSearchDlg* CMainDlg::GetRemoteSearchFrame() const
{
    CDvrConnection* pConn = m_pConnection;
    if (pConn == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> g(pConn->m_csSearch);
    return dynamic_cast<CRemoteSearchDlg*>(pConn->m_pSearchDlg);
}

void CMainDlg::OpenRemoteSearch(BYTE bSection, DWORD tStart, DWORD tEnd)
{
    CDvrConnection* pConn = m_pConnection;
    bool bSectionAllowed = false;
    const RemoteSearchOpening opening =
        DecideRemoteSearchOpening(ReadSearchAccess(pConn), GetRemoteSearchFrame() != nullptr, &bSectionAllowed);
    if (opening == SEARCH_OPEN_NO_RIGHT)
    {
        PostMainMessage(WM_SHOW_NOTICE, reinterpret_cast<WPARAM>(static_cast<CWnd*>(this)),
                        MAKE_NOTICE(NOTICE_NO_RIGHT, 0));
        return;
    }
    if (opening != SEARCH_OPEN_FRAME)
        return;
    auto* pFrame = new CRemoteSearchDlg(this, pConn->m_hSocket, m_byOpacity[OPACITY_REMOTE_SEARCH], this);
    if (bSectionAllowed && bSection == 1)
    {
        pFrame->m_bOpenBackup = 1;
        pFrame->m_tSectionStart = tStart;
        pFrame->m_tSectionEnd = tEnd;
    }
    pConn->SetSearchDlg(pFrame);
    pFrame->DoModal();
    // The link may have gone while the frame ran; the frame has detached itself already, and the pointer is
    // cleared here again before the frame is freed, whatever ended it.
    if (CDvrConnection* pNow = m_pConnection)
    {
        std::lock_guard<std::mutex> g(pNow->m_csSearch);
        if (pNow->m_pSearchDlg == pFrame)
            pNow->m_pSearchDlg = nullptr;
    }
    delete pFrame;
}

CTransferSink* CMainDlg::CreateTransferWriter(CMainDlgMedia* pMain, DWORD nSizeKB, DWORD nShown, DWORD bShownMB,
                                              LPCSTR pszName)
{
    return new CTransferThread(pMain != nullptr ? pMain : this, nSizeKB, nShown, bShownMB, pszName);
}

BOOL CMainDlg::GetSaveDriveSpace(DWORD* pFreeMB, DWORD* pTotalMB)
{
    const CString root = m_strLocation;
    // Nothing can be written to an optical or read-only filesystem.
    if (GetDriveTypeA(root) == DRIVE_CDROM)
        return FALSE;
    DWORD dwFlags = 0;
    if (GetVolumeInformationA(root, nullptr, 0, nullptr, nullptr, &dwFlags, nullptr, 0) &&
        (dwFlags & FILE_READ_ONLY_VOLUME) != 0)
    {
        return FALSE;
    }
    ULARGE_INTEGER freeBytes{};
    ULARGE_INTEGER totalBytes{};
    if (!GetDiskFreeSpaceExA(root, &freeBytes, &totalBytes, nullptr))
        return FALSE;
    if (pFreeMB != nullptr)
        *pFreeMB = ToMB(freeBytes.QuadPart);
    if (pTotalMB != nullptr)
        *pTotalMB = ToMB(totalBytes.QuadPart);
    return TRUE;
}
