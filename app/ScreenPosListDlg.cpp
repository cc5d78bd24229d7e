/*
 * Lists the used slots of m_pLayouts as rows and lets the user pick or delete one. OnInitDialog
 * loads the skin, fills the list and places the controls. A selection is kept in m_nSelected,
 * which serves both as list row and as slot index, so the used slots must stand together at the
 * front of the array. A deletion closes the gap in the array, writes it out and then removes the
 * row, which keeps the two numberings equal.
 */
#include "ScreenPosListDlg.h"

#include "ConnectListDlg.h"
#include "DialogLook.h"
#include "MainDlg.h"
#include "TimeText.h"

#include <cstring>

namespace
{
constexpr UINT kBitmapBack = 2015;
constexpr UINT kBitmapButtons = 2009;
constexpr int kListId = 914;
constexpr int kDeleteId = 480;
constexpr UINT kStringOK = 5541;
constexpr UINT kStringCancel = 5542;
constexpr UINT kStringDelete = 5242;
constexpr const char* kFace = "Arial Bold";
} // namespace

BEGIN_MESSAGE_MAP(CScreenPosListDlg, CDialog)
    ON_WM_NCHITTEST()
    ON_WM_ERASEBKGND()
    ON_NOTIFY(LVN_ITEMCHANGED, kListId, OnLayoutItemChanged)
    ON_BN_CLICKED(kDeleteId, OnDeleteLayout)
END_MESSAGE_MAP()

CScreenPosListDlg::CScreenPosListDlg(CMainDlg* pMainDlg, BYTE byOpacity)
    : CDialog(IDD_SCREEN_POS_LIST, pMainDlg), m_pMainDlg(pMainDlg), m_rcBack(0, 0, 433, 457),
      m_rcDrag(0, 0, 433, 457), m_byOpacity(byOpacity)
{
}

CScreenPosListDlg::~CScreenPosListDlg() = default;

void CScreenPosListDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kListId, m_list);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, kDeleteId, m_btnDelete);
}

BOOL CScreenPosListDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the list and buttons used below.
    CDialog::OnInitDialog();
    {
        // Bitmaps and captions come from the main dialog's resource module, or from the current
        // one when there is no main dialog.
        zr::ResourceHandleScope scope(m_pMainDlg != nullptr ? m_pMainDlg->m_hResDll : AfxGetResourceHandle());
        m_bmpBack.DeleteObject();
        m_bmpBack.LoadBitmap(kBitmapBack);
        StyleCaptionButton(m_btnOK, kBitmapButtons, kStringOK);
        StyleCaptionButton(m_btnCancel, kBitmapButtons, kStringCancel);
        StyleCaptionButton(m_btnDelete, kBitmapButtons, kStringDelete);
    }
    FillScreenPosList();
    m_list.MoveWindow(10, 12, 414, 403);
    m_btnOK.MoveWindow(228, 424, 100, 27);
    m_btnCancel.MoveWindow(327, 424, 100, 27);
    m_btnDelete.MoveWindow(13, 424, 100, 27);
    // Both stay disabled until OnLayoutItemChanged has a row to work on.
    m_btnOK.EnableWindow(FALSE);
    m_btnDelete.EnableWindow(FALSE);
    MoveWindow(0, 0, 433, 457);
    CenterOnMonitor(this);
    SetLayeredOpacity(m_hWnd, m_byOpacity);
    return TRUE;
}

void CScreenPosListDlg::FillScreenPosList()
{
    // The column must exist before the rows that show text in it.
    m_list.SetStyle(1, 0x783C3C, TRUE, 9, kFace);
    SetupListColumns(&m_list, 1, 500, 0, 0, 0, 0, 0);
    for (int nSlot = 0; m_pLayouts != nullptr && nSlot < SCREEN_LAYOUT_SLOTS; ++nSlot)
    {
        if (m_pLayouts[nSlot].m_szName[0] != '\0')
            AddListRowText(0, m_pLayouts[nSlot].m_szName);
    }
}

// A null text becomes an empty cell. With a column above 0 and no rows yet, nothing happens.
void CScreenPosListDlg::AddListRowText(int nColumn, const char* pszText)
{
    char szText[260] = {};
    if (pszText != nullptr)
        CopyTextField(szText, sizeof(szText), pszText);
    if (nColumn == 0)
        m_list.InsertItem(m_list.GetItemCount(), szText);
    else if (m_list.GetItemCount() > 0)
        m_list.SetItemText(m_list.GetItemCount() - 1, nColumn, szText);
}

int CScreenPosListDlg::RowCount()
{
    return m_list.GetSafeHwnd() != nullptr ? m_list.GetItemCount() : 0;
}

BOOL CScreenPosListDlg::OnEraseBkgnd(CDC* pDC)
{
    DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpBack.GetSafeHandle()), m_rcBack, TRUE, 0);
    return TRUE;
}

LRESULT CScreenPosListDlg::OnNcHitTest(CPoint point)
{
    return FaceHitTest(this, CDialog::OnNcHitTest(point), point, m_rcDrag);
}

void CScreenPosListDlg::OnLayoutItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    const NMLISTVIEW* pItem = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    *pResult = 0;
    // Only a row that gains selection and focus together counts; losing the selection leaves
    // m_nSelected and the buttons as they were.
    if (!(pItem->uChanged & LVIF_STATE) || pItem->uNewState != (LVIS_SELECTED | LVIS_FOCUSED))
        return;
    if (pItem->iItem < 0 || pItem->iItem >= RowCount())
        return;
    m_nSelected = pItem->iItem;
    m_btnOK.EnableWindow(TRUE);
    m_btnDelete.EnableWindow(TRUE);
}

void CScreenPosListDlg::OnDeleteLayout()
{
    if (m_nSelected < 0 || m_nSelected >= SCREEN_LAYOUT_SLOTS || m_pLayouts == nullptr)
        return;
    // The later layouts move down one slot; the last slot empties.
    for (int nSlot = m_nSelected; nSlot < SCREEN_LAYOUT_SLOTS - 1; ++nSlot)
        m_pLayouts[nSlot] = m_pLayouts[nSlot + 1];
    // An empty name marks a free slot, which FillScreenPosList skips.
    memset(&m_pLayouts[SCREEN_LAYOUT_SLOTS - 1], 0, sizeof(ScreenPosRecord));
    RewriteScreenLayouts();
    m_list.DeleteItem(m_nSelected);
    const int nRows = RowCount();
    if (nRows > 0)
    {
        // The same number now names the row that moved up. After deleting row 2 of three, two rows
        // remain and the selection becomes 1.
        if (m_nSelected >= nRows)
            m_nSelected = nRows - 1;
        return;
    }
    m_btnOK.EnableWindow(FALSE);
    m_btnDelete.EnableWindow(FALSE);
}

void CScreenPosListDlg::RewriteScreenLayouts()
{
    // Without a usable directory the deletion changes only the array in memory and the list.
    if (m_pMainDlg == nullptr || !m_pMainDlg->m_bLogDirOk || m_pLayouts == nullptr)
        return;
    CScreenLayoutFile(m_pMainDlg->GetScreenLayoutPath()).RewriteScreenLayouts(m_pLayouts);
}
