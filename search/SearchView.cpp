// The common part of the remote search frame's menus, views and pickers (SearchView.h).
#include "SearchView.h"

#include "RemoteSearchDlg.h"

#include "afxres.h"
#include "mediahost.h"

// Gives the windows inside a search frame their shared look and lifetime. Create stores the frame
// and builds the window, during which OnInitDialog loads the background from the frame's resource
// module. Keys pass through FilterDialogKeys before normal dialog handling. Closing runs from
// WM_CLOSE to DestroyWindow and on to PostNcDestroy, where the frame drops its pointers and the
// object deletes itself, so these objects must be created with new.
const COLORREF SEARCH_COMMAND_TEXT[4] = {RGB(255, 255, 255), RGB(98, 235, 241), RGB(98, 235, 241),
                                         RGB(179, 185, 190)};

BOOL FilterDialogKeys(const MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
        return TRUE;
    // Alt+F4 arrives as a system key message, so it needs its own test beside WM_KEYDOWN.
    return pMsg->message == WM_SYSKEYDOWN && pMsg->wParam == VK_F4;
}

void StyleCaptionedButton(CSkinTextButton& button, UINT nBitmap, UINT nTextId)
{
    button.SetBitmap(nBitmap);
    for (int i = 0; i < 4; ++i)
        button.m_crText[i] = SEARCH_COMMAND_TEXT[i];
    button.SetFont(9, 0, 700, "Arial Bold");
    CString text;
    // The text comes from the current resource module, so the caller must have selected the right
    // one beforehand.
    text.LoadString(nTextId);
    button.SetText(0, text, TRUE);
}

void StyleSearchCommandButton(CSkinTextButton& button, HINSTANCE hRes, UINT nTextId)
{
    // The scope must stay alive during the styling call, which loads the caption from hRes.
    zr::ResourceHandleScope scope(hRes);
    StyleCaptionedButton(button, 2258, nTextId);
}

// ---- CFramePaneDlg ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFramePaneDlg, CDialog)
ON_WM_ERASEBKGND()
ZR_ENTRY(WM_CLOSE, pThis->OnCloseDestroyWindow(); *pResult = 0)
END_MESSAGE_MAP()

CFramePaneDlg::CFramePaneDlg(UINT nIDD, UINT nBackground) : CDialog(nIDD, nullptr), m_nBackground(nBackground) {}

BOOL CFramePaneDlg::Create(CSearchFrame* pFrame)
{
    // Must be set before the window is created: OnInitDialog runs inside CDialog::Create and
    // already asks the frame for its resources.
    m_pFrame = pFrame;
    return CDialog::Create(m_nIDTemplate, pFrame != nullptr ? pFrame->FrameWnd() : nullptr);
}

BOOL CFramePaneDlg::PreTranslateMessage(MSG* pMsg)
{
    // Filtering comes first because the base class would turn Enter and Escape into the dialog's
    // OK and Cancel commands.
    if (FilterDialogKeys(pMsg))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

CMainDlgMedia* CFramePaneDlg::Main() const
{
    return m_pFrame != nullptr ? m_pFrame->MainDlg() : nullptr;
}

CDvrConnection* CFramePaneDlg::Connection() const
{
    return m_pFrame != nullptr ? m_pFrame->Connection() : nullptr;
}

HINSTANCE CFramePaneDlg::Resources() const
{
    return m_pFrame != nullptr ? m_pFrame->Resources() : AfxGetResourceHandle();
}

CString CFramePaneDlg::Text(UINT nId) const
{
    zr::ResourceHandleScope scope(Resources());
    CString text;
    text.LoadString(nId);
    return text;
}

BOOL CFramePaneDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_nBackground != 0)
    {
        zr::ResourceHandleScope scope(Resources());
        // Releases any bitmap held from before, so the member is free to take the new one.
        m_bmpBack.DeleteObject();
        m_bmpBack.LoadBitmap(m_nBackground);
    }
    return TRUE;
}

void CFramePaneDlg::PostNcDestroy()
{
    // The frame must forget the pointer before the object goes away. Nothing may use a member
    // after the delete.
    if (m_pFrame != nullptr)
        m_pFrame->ForgetChild(this);
    delete this;
}

BOOL CFramePaneDlg::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    if (m_bmpBack.GetSafeHandle() != nullptr)
        DrawBitmap(pDC, HBITMAP(m_bmpBack.GetSafeHandle()), rc, TRUE, 0);
    // TRUE tells Windows the background is done, so there is no default erase, even when no bitmap
    // was loaded.
    return TRUE;
}

void CFramePaneDlg::OnCloseDestroyWindow()
{
    // Destroying the window also ends in deleting this object, so no member may be used
    // afterwards.
    DestroyWindow();
}

// ---- CFrameViewDlg -------------------------------------------------------------------------------------

BOOL CFrameViewDlg::Create(CSearchFrame* pFrame)
{
    if (!CFramePaneDlg::Create(pFrame))
        return FALSE;
    // Overrides the template's position and size, leaving stacking order and activation alone.
    SetWindowPos(nullptr, SEARCH_VIEW_X, SEARCH_VIEW_Y, SEARCH_VIEW_W, SEARCH_VIEW_H,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

CSearchFrame* AsSearchFrame(CRemoteSearchDlg* pFrame)
{
    // Defined here because the conversion to the base class needs the full CRemoteSearchDlg, which
    // the header only declares.
    return pFrame;
}
