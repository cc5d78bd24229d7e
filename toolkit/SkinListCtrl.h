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

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    COLORREF m_crText;
    LOGFONT m_lf{};
    CFont m_font;
    int m_nColumns = 0;

protected:
    void PreSubclassWindow() override;
};
