// CScreenPosListDlg: the list of saved screen layouts (S-Load): one row per layout, newest first; a chosen
// row is taken with OK or deleted from the file with Delete.
#pragma once

#include "ScreenLayoutFile.h"
#include "SkinButton.h"
#include "SkinListCtrl.h"
#include "afxwin.h"

class CMainDlg;

#define IDD_SCREEN_POS_LIST 1033

class CScreenPosListDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()

public:
    // The caller sets m_pLayouts (a copy of the 100 slots) before DoModal and reads m_nSelected after IDOK.
    CScreenPosListDlg(CMainDlg* pMainDlg, BYTE byOpacity);
    ~CScreenPosListDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLayoutItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeleteLayout();

    // Column 0 appends a row with the text; column n sets column n of the last row.
    void AddListRowText(int nColumn, const char* pszText);
    // The 100 slots of m_pLayouts written back to the file.
    void RewriteScreenLayouts();

    CSkinListCtrl m_list;
    CSkinTextButton m_btnOK;
    CSkinTextButton m_btnCancel;
    CSkinTextButton m_btnDelete;
    ScreenPosRecord* m_pLayouts = nullptr;
    int m_nSelected = -1;
    CMainDlg* m_pMainDlg;
    CBitmap m_bmpBack;
    CRect m_rcBack;
    CRect m_rcDrag;
    BYTE m_byOpacity;

private:
    void FillScreenPosList();
    int RowCount();
};
