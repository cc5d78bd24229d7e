// CTransProgressDlg: the small borderless bar that floats over the video window while a download runs: the
// progress in kilobytes with its percentage and a Stop button. The main window creates, advances and
// removes it on the download writer's messages (WM_TRANS_PROGRESS_OPEN, WM_TRANS_PROGRESS_STEP,
// WM_TRANS_END; MainTransfer.cpp); the connection holds it (CDvrConnection.m_pTransProgressDlg), so that its
// teardown removes it too. It is dragged by its body and stays over the video window, snapping to an edge
// brought within 20 pixels of it. Everything runs on the UI thread.
#pragma once

#include "afxwin.h"

#include "SkinButton.h"
#include "SkinSlider.h"

class CMainDlg;

#define IDD_TRANS_PROGRESS 110

class CTransProgressDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()

public:
    explicit CTransProgressDlg(CMainDlg* pMainDlg);
    ~CTransProgressDlg() override;

    CSkinButton m_btnStop;     // 913
    CSkinProgress m_progress;  // 422, range 0 .. the download's size in KB
    CMainDlg* m_pMainDlg;
    CBitmap m_bmpBack;         // 1634
    CRect m_rcBack{0, 0, 354, 40};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnStop();
};
