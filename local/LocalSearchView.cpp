// The common part of the local search frame's menus, views and pickers (LocalSearchView.h).
#include "LocalSearchView.h"

#include "LocalSearchDlg.h"

#include "DvrConnection.h"
#include "afxres.h"
#include "mediahost.h"

namespace
{
// Without a main window that keeps one, the views read and write a block of their own.
LocalPlayResume g_noResume{};
} // namespace

BEGIN_MESSAGE_MAP(CLocalChildDlg, CDialog)
ON_WM_ERASEBKGND()
ZR_ENTRY(WM_CLOSE, pThis->OnCloseDestroyWindow(); *pResult = 0)
END_MESSAGE_MAP()

CLocalChildDlg::CLocalChildDlg(UINT nIDD, UINT nBackground) : CDialog(nIDD, nullptr), m_nBackground(nBackground)
{
}

BOOL CLocalChildDlg::Create(CLocalSearchDlg* pFrame)
{
    m_pSearchDlg = pFrame;
    return CDialog::Create(m_nIDTemplate, pFrame);
}

BOOL CLocalChildDlg::PreTranslateMessage(MSG* pMsg)
{
    if (FilterDialogKeys(pMsg))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

CMainDlgMedia* CLocalChildDlg::Main() const
{
    return m_pSearchDlg != nullptr ? m_pSearchDlg->m_pMainDlg : nullptr;
}

CDvrConnection* CLocalChildDlg::Connection() const
{
    CMainDlgMedia* pMain = Main();
    return pMain != nullptr ? pMain->m_pConnection : nullptr;
}

HINSTANCE CLocalChildDlg::Resources() const
{
    return m_pSearchDlg != nullptr ? m_pSearchDlg->Resources() : AfxGetResourceHandle();
}

CString CLocalChildDlg::Text(UINT nId) const
{
    zr::ResourceHandleScope scope(Resources());
    CString text;
    text.LoadString(nId);
    return text;
}

LocalPlayResume& CLocalChildDlg::Resume() const
{
    if (m_pSearchDlg != nullptr)
    {
        if (LocalPlayResume* pResume = m_pSearchDlg->Resume())
            return *pResume;
    }
    return g_noResume;
}

BOOL CLocalChildDlg::RemotePlaybackRuns() const
{
    return m_pSearchDlg != nullptr && m_pSearchDlg->RemotePlaybackRuns();
}

BOOL CLocalChildDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_nBackground != 0)
    {
        zr::ResourceHandleScope scope(Resources());
        m_bmpBack.DeleteObject();
        m_bmpBack.LoadBitmap(m_nBackground);
    }
    return TRUE;
}

void CLocalChildDlg::PostNcDestroy()
{
    if (m_pSearchDlg != nullptr)
        m_pSearchDlg->ForgetChild(this);
    delete this;
}

BOOL CLocalChildDlg::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    if (m_bmpBack.GetSafeHandle() != nullptr)
        DrawBitmap(pDC, HBITMAP(m_bmpBack.GetSafeHandle()), rc, TRUE, 0);
    return TRUE;
}

void CLocalChildDlg::OnCloseDestroyWindow()
{
    DestroyWindow();
}

BOOL CLocalViewDlg::Create(CLocalSearchDlg* pFrame)
{
    if (!CLocalChildDlg::Create(pFrame))
        return FALSE;
    SetWindowPos(nullptr, SEARCH_VIEW_X, SEARCH_VIEW_Y, SEARCH_VIEW_W, SEARCH_VIEW_H,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}
