/*
 * Paints the rows of a report list itself, in one font and one normal text colour.
 * PreSubclassWindow turns on the owner-draw style; the list then asks its parent to draw each row,
 * and MFC reflects that request to DrawItem. While m_nColumns is still 0, before SetStyle, rows
 * get their fill but no text.
 */
#include "SkinListCtrl.h"

#include "SkinPaint.h"

#include <algorithm>
#include <cstring>

BEGIN_MESSAGE_MAP(CSkinListCtrl, CListCtrl)
END_MESSAGE_MAP()

CSkinListCtrl::CSkinListCtrl() : m_crText(GetSysColor(COLOR_WINDOWTEXT))
{
    ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof(LOGFONT), &m_lf);
    m_lf.lfHeight = -12;
    m_lf.lfWidth = 0;
    m_lf.lfWeight = 700;
    strncpy(m_lf.lfFaceName, "Arial Bold", sizeof(m_lf.lfFaceName) - 1);
    m_lf.lfFaceName[sizeof(m_lf.lfFaceName) - 1] = 0;
    m_lf.lfQuality = ANTIALIASED_QUALITY;
    m_font.CreateFontIndirect(&m_lf);
}

CSkinListCtrl::~CSkinListCtrl() = default;

void CSkinListCtrl::PreSubclassWindow()
{
    ModifyStyle(0, LVS_OWNERDRAWFIXED);
    CListCtrl::PreSubclassWindow();
}

void CSkinListCtrl::SelectRowOnTop(int nRow)
{
    if (nRow < 0 || nRow >= GetItemCount())
        return;
    SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Showing the page that ends with it first makes the row the first visible one.
    const int nPage = std::max(1, GetCountPerPage());
    // With 100 rows and 10 to a page, row 20 first brings row 29 into view, then row 20, which
    // ends on top from either scroll direction. For row 95 the target stops at 99, so the last
    // page shows with 95 inside it.
    EnsureVisible(std::min(GetItemCount() - 1, nRow + nPage - 1), FALSE);
    EnsureVisible(nRow, FALSE);
}

void CSkinListCtrl::SetStyle(int nColumns, COLORREF crText, BOOL bBold, int nPointSize, CString strFace)
{
    m_nColumns = nColumns;
    m_crText = crText;
    memset(m_lf.lfFaceName, 0, sizeof(m_lf.lfFaceName));
    strncpy(m_lf.lfFaceName, strFace, 31);
    m_lf.lfHeight = SkinFontHeight(nPointSize);
    m_lf.lfWidth = 0;
    m_lf.lfWeight = bBold ? 700 : 400;
    m_lf.lfQuality = ANTIALIASED_QUALITY;
    // The old font has to go first, since a CFont still holding a handle cannot take a new one.
    // DrawItem deselects it after each row, so it is free to be deleted.
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&m_lf);
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CSkinListCtrl::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    if (!lpDIS)
        return;
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    if (!pDC)
        return;
    const int nItem = int(lpDIS->itemID);

    LVITEM item{};
    item.mask = LVIF_IMAGE | LVIF_STATE;
    item.iItem = nItem;
    item.stateMask = 0xFFFF;
    GetItem(&item);

    const bool hasFocus = GetFocus() == this;
    const bool highlighted = (item.state & LVIS_DROPHILITED) ||
                             ((item.state & LVIS_SELECTED) && (hasFocus || (GetStyle() & LVS_SHOWSELALWAYS)));
    // With the focus in the list, only the focused row is highlighted: if rows 2 and 5 are
    // selected and 5 is focused, row 2 looks normal. Otherwise drop targets and, under
    // LVS_SHOWSELALWAYS, selected rows join it.
    bool lookHighlighted;
    if (hasFocus)
        lookHighlighted = (item.state & LVIS_FOCUSED) != 0;
    else
        lookHighlighted = highlighted || (item.state & LVIS_FOCUSED);

    CFont* pOldFont = pDC->SelectObject(&m_font);
    CRect rcRow;
    GetItemRect(nItem, &rcRow, LVIR_BOUNDS);
    if (lookHighlighted)
    {
        pDC->FillSolidRect(&rcRow, GetSysColor(COLOR_ACTIVECAPTION));
        pDC->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    else
    {
        pDC->FillSolidRect(&rcRow, GetSysColor(COLOR_WINDOW));
        pDC->SetTextColor(m_crText);
    }
    pDC->SetBkMode(TRANSPARENT);

    // Starting from the row's own left edge keeps cells in place when scrolled sideways: from -30,
    // widths 100 and 50 give -30 to 70 and 70 to 120.
    int left = rcRow.left;
    for (int i = 0; i < m_nColumns; ++i)
    {
        LVCOLUMN col{};
        col.mask = LVCF_WIDTH;
        // Ends the row early when m_nColumns exceeds the columns the list has.
        if (!GetColumn(i, &col))
            break;
        CRect rcCell(left, rcRow.top, left + col.cx, rcRow.bottom);
        CString strText = GetItemText(nItem, i);
        // Cells hold titles, names and log texts: an ampersand in them is a character to show, not a mark. A
        // text wider than its column ends in "...", so a cut text never passes for a whole one.
        pDC->DrawText(strText, &rcCell, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        left += col.cx;
    }
    pDC->SelectObject(pOldFont);
}
