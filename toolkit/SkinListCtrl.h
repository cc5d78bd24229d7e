// The owner-drawn report list of the logs, search results, backups, bookmarks, saved layouts and
// connections: the first m_nColumns columns of each row in its own font and text colour, the focused or
// selected row in the highlighted look.
#pragma once

#include "afxwin.h"

class CSkinListCtrl : public CListCtrl
{
    DECLARE_MESSAGE_MAP()

public:
    CSkinListCtrl();
    ~CSkinListCtrl() override;

    // The painted column count, the text colour of normal rows and the font (face at most 31 characters,
    // height by the font rule, weight 700 when bBold else 400); redraws at once.
    void SetStyle(int nColumns, COLORREF crText, BOOL bBold, int nPointSize, CString strFace);

    // Selects and focuses row nRow (nothing for a row it does not have) and scrolls so that the row is the
    // first visible one where the rows after it fill the page.
    void SelectRowOnTop(int nRow);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    COLORREF m_crText;
    LOGFONT m_lf{};
    CFont m_font;
    int m_nColumns = 0;

protected:
    void PreSubclassWindow() override;
};
