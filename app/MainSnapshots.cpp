// The main window's Save and Load buttons: snapshots of the shown channels with the one-second sweep of
// their jobs, and the choice and view of a saved picture.
#include "MainDlg.h"

#include "DvrConnection.h"
#include "pictureview.h"
#include "snapshot.h"
#include "videoviewdlg.h"

namespace
{
constexpr UINT kSnapshotSweepMs = 1000;
constexpr int kClientLogSnapshots = 2;
} // namespace

void CMainDlg::SaveSnapshots()
{
    if (!m_bSavedDirOk || m_pVideoWnd == nullptr || m_pVideoWnd->m_nViewMode.load() == VIEW_IDLE)
        return;
    m_pVideoWnd->CaptureShownChannels();
    SetTimer(TIMER_SNAPSHOT_JOBS, kSnapshotSweepMs, nullptr);
    // Save takes no press until its pictures are written, and shows it: a button that looks ready and does
    // nothing would leave the user wondering whether the press was taken.
    m_btnSave.Enable(FALSE);
    WriteClientLog(CLIENT_LOG_SETTINGS, kClientLogSnapshots, nullptr, nullptr);
}

void CMainDlg::OnSnapshotSweep()
{
    if (!SweepSnapshotJobs())
        return;
    KillTimer(TIMER_SNAPSHOT_JOBS);
    m_btnSave.Enable(TRUE);
    // A picture that could not be written (a full or read-only drive, a missing folder) is told, as a
    // download that cannot be written is, instead of passing for a saved one.
    if (m_nSnapshotsNotWritten > 0)
    {
        m_nSnapshotsNotWritten = 0;
        PostMainMessage(WM_SHOW_NOTICE, reinterpret_cast<WPARAM>(static_cast<CWnd*>(this)),
                        MAKE_NOTICE(NOTICE_DISK_FULL, 0));
    }
}

void CMainDlg::OpenSavedPicture()
{
    if (!m_bSavedDirOk || m_pPreviewFileDlg != nullptr)
        return;
    m_pPreviewFileDlg = new CPreviewFileDlg(TRUE, "Image", nullptr, OFN_HIDEREADONLY,
                                            "JPEG files(*.jpg), BMP files(*.bmp), TIFF files(*.tif)|*.jpg;*.bmp;*.tif||",
                                            nullptr);
    const CString folder = m_strLocation + "/Saved/";
    m_pPreviewFileDlg->m_ofn.lpstrInitialDir = folder;
    const bool bBusy = m_pConnection != nullptr && m_pConnection->m_bDbBusy;
    if (!bBusy && m_pPreviewFileDlg->DoModal() == IDOK)
    {
        const CString path = m_pPreviewFileDlg->GetPathName();
        m_pPictureViewDlg = new CPictureViewDlg(this);
        m_pPictureViewDlg->m_pszPath = path;
        m_pPictureViewDlg->DoModal();
        delete m_pPictureViewDlg;
        m_pPictureViewDlg = nullptr;
    }
    delete m_pPreviewFileDlg;
    m_pPreviewFileDlg = nullptr;
}
