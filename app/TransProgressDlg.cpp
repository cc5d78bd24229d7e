// The download progress bar (TransProgressDlg.h).
#include "TransProgressDlg.h"

#include "MainDlg.h"

#include "DvrConnection.h"
#include "SearchView.h"
#include "SkinPaint.h"
#include "afxres.h"
#include "videoviewdlg.h"

namespace
{
constexpr int ID_STOP = 913;
constexpr int ID_PROGRESS = 422;
constexpr UINT BMP_BACK = 1634;
constexpr UINT BMP_TRACK = 1635;
constexpr UINT BMP_FILL = 1636;
constexpr UINT BMP_STOP = 1625;
constexpr COLORREF kPercentText = RGB(254, 254, 0);
constexpr BYTE kOpacity = 200; // the bar's own, not one of the opacity settings
} // namespace

BEGIN_MESSAGE_MAP(CTransProgressDlg, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_NCHITTEST()
    ON_WM_WINDOWPOSCHANGING()
    ON_BN_CLICKED(ID_STOP, OnStop)
END_MESSAGE_MAP()

CTransProgressDlg::CTransProgressDlg(CMainDlg* pMainDlg)
    : CDialog(IDD_TRANS_PROGRESS, pMainDlg), m_pMainDlg(pMainDlg)
{
}

CTransProgressDlg::~CTransProgressDlg() = default;

void CTransProgressDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, ID_STOP, m_btnStop);
    DDX_Control(pDX, ID_PROGRESS, m_progress);
}

BOOL CTransProgressDlg::PreTranslateMessage(MSG* pMsg)
{
    // A message that the filter takes ends here, before CDialog can act on it.
    if (FilterDialogKeys(pMsg))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CTransProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    {
        // The bitmaps come from the main window's resource module when it has one, else from the
        // program's own resources. The scope covers only the loading.
        zr::ResourceHandleScope scope(m_pMainDlg != nullptr && m_pMainDlg->m_hResDll != nullptr
                                          ? m_pMainDlg->m_hResDll
                                          : AfxGetResourceHandle());
        m_bmpBack.LoadBitmap(BMP_BACK);
        m_progress.SetBackBitmap(BMP_TRACK, 3);
        m_progress.SetBarBitmap(BMP_FILL);
        m_progress.SetPercentText(TRUE, kPercentText);
        m_btnStop.SetBitmap(BMP_STOP);
    }
    // The bar is as high as its track bitmap. 14 pixels stand in when no height is known, so that
    // the control does not vanish.
    const int nBarHeight = m_progress.m_bmBack.bmHeight > 0 ? m_progress.m_bmBack.bmHeight : 14;
    m_progress.MoveWindow(20, 11, 280, nBarHeight);
    m_btnStop.MoveWindow(320, 6, 28, 28);
    // The window takes the size of m_rcBack, 354 by 40, which the background fills and the drag
    // test uses. The button's place above depends on it: 320 + 28 leaves 6 pixels on the right, 6
    // + 28 leaves 6 below.
    MoveWindow(0, 0, m_rcBack.Width(), m_rcBack.Height());
    CenterWindow();
    SetLayeredOpacity(GetSafeHwnd(), kOpacity);
    return TRUE;
}

BOOL CTransProgressDlg::OnEraseBkgnd(CDC* pDC)
{
    DrawBitmap(pDC, (HBITMAP)m_bmpBack.GetSafeHandle(), m_rcBack, TRUE, 0);
    return TRUE;
}

LRESULT CTransProgressDlg::OnNcHitTest(CPoint point)
{
    // The point arrives in screen coordinates, while m_rcBack is in client coordinates, hence the
    // conversion.
    const LRESULT hit = CDialog::OnNcHitTest(point);
    CPoint client = point;
    ScreenToClient(&client);
    // Dragged by its body.
    if (hit == HTCLIENT && m_rcBack.PtInRect(client))
        return HTCAPTION;
    return hit;
}

void CTransProgressDlg::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    // The structure holds the position the window is about to take, and what is changed in it
    // takes effect. The base class goes first, so the main window has the last word.
    CDialog::OnWindowPosChanging(lpwndpos);
    if (m_pMainDlg != nullptr)
        m_pMainDlg->KeepOverVideo(lpwndpos);
}

void CTransProgressDlg::OnStop()
{
    // The recorder is told, the writer ends and closes the set, and its end message removes this bar.
    if (m_pMainDlg != nullptr && m_pMainDlg->m_pConnection != nullptr)
        m_pMainDlg->m_pConnection->StopTransfer();
}
