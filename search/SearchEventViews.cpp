// The event views (SearchEventViews.h): so far only their windows.
#include "SearchEventViews.h"

#include "RemoteSearchDlg.h"

CEventSearchDlg::CEventSearchDlg() : CSearchViewDlg(IDD_EVENT_SEARCH, 1657) {}

BOOL CEventSearchDlg::OnInitDialog()
{
    CSearchViewDlg::OnInitDialog();
    if (m_pSearchDlg != nullptr)
        m_pSearchDlg->SetBusy(FALSE);
    return TRUE;
}

CPlayEventListDlg::CPlayEventListDlg() : CSearchViewDlg(IDD_PLAY_EVENT_LIST, 1657) {}

CBackupEventListDlg::CBackupEventListDlg() : CSearchViewDlg(IDD_BACKUP_EVENT_LIST, 1657) {}
