// The small skinned modal dialogs the system uses instead of the Windows ones:
//
// CSkinMsgBox    the message box: one to three centred lines on a 408 x 136 background, with OK, Cancel or
//                both (template 108). The caller fills the public fields and calls DoModal (IDOK / IDCANCEL).
// CSkinInputDlg  one line of text entry (a file name) under a prompt, 356 x 86 (template 1028). Always starts
//                empty; after IDOK the caller reads m_strText.
// CPasswordDlg   a password of at most 8 characters under a fixed prompt (template 112); after IDOK the
//                caller reads m_strPassword and compares it itself.
//
// All three are captionless, paint their background bitmap, place their controls at fixed positions, are
// made layered with the opacity byte their caller hands them and can be dragged by any free point of their
// face.
#pragma once

#include "SkinButton.h"
#include "SkinEdit.h"
#include "SkinPaint.h"
#include "SkinStatic.h"

class CMainDlg;

// The entry dialogs reach the main window for its resource module and as a window. The toolkit cannot see
// the main window's class, so the application registers these two accessors once at start-up. Without them,
// or for a NULL main window, the current resource module is used and the main window is no window.
struct SkinMainDlgAccess
{
    HINSTANCE (*pfnResourceModule)(CMainDlg* pMainDlg) = nullptr; // CMainDlg.m_hResDll
    CWnd* (*pfnWindow)(CMainDlg* pMainDlg) = nullptr;             // the main window as a CWnd
};
void SetSkinMainDlgAccess(const SkinMainDlgAccess& access);

class CSkinMsgBox : public CDialog
{
    DECLARE_MESSAGE_MAP()

public:
    enum
    {
        IDD = 108
    };
    static constexpr int kMaxLine = 260;

    CSkinMsgBox(CWnd* pParent, BYTE byOpacity, HINSTANCE hResource);
    ~CSkinMsgBox() override;

    CSkinTextButton m_btnCancel;
    CSkinTextButton m_btnOK;
    CSkinStatic m_stLine[3];
    char m_szLine[3][kMaxLine];
    int m_nLineWidth[3];
    int m_nLines = 0; // 1 to 3
    int m_nMode = 0;  // 1 OK only, 2 Cancel only, any other value both
    BYTE m_byOpacity;
    HINSTANCE m_hResource;
    CWnd* m_pParent;
    CBitmap m_bmpBack;
    CRect m_rcWindow;
    CRect m_rcLine[3];
    CSkinStatic* m_pLine[3];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg LRESULT OnNcHitTest(CPoint point);

private:
    // TRUE when every line, centred on its given width and widened by nExtra, and its text lie in the box.
    BOOL LinesFit(int nExtra);
    // Lines that do not fit: wrapped at blanks into at most three lines, each as wide as its text; what
    // still does not fit widens the box (at most to the screen's width).
    void FitLines();
    CFont* SelectLineFont(CDC& dc, CFont& font);
};

class CSkinInputDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()

public:
    enum
    {
        IDD = 1028
    };

    CSkinInputDlg(CWnd* pParent, CMainDlg* pMainDlg, BYTE byOpacity, LPCTSTR lpszPrompt, BOOL bShowCancel);
    ~CSkinInputDlg() override;

    CFileNameEdit m_edit;
    CString m_strText;
    CSkinTextButton m_btnOK;
    CSkinTextButton m_btnCancel;
    CMainDlg* m_pMainDlg;
    CBitmap m_bmpBack;
    CRect m_rcWindow;
    CRect m_rcDrag;
    CBitmap m_bmpPrompt;
    CRect m_rcPrompt;
    BOOL m_bShowCancel;
    BYTE m_byOpacity;
    char m_szPrompt[260];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg LRESULT OnNcHitTest(CPoint point);
};

class CPasswordDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()

public:
    enum
    {
        IDD = 112
    };
    static constexpr int kMaxPassword = 8;

    CPasswordDlg(CMainDlg* pMainDlg, BYTE byOpacity);
    ~CPasswordDlg() override;

    CIdEdit m_edit;
    CString m_strPassword;
    CSkinTextButton m_btnOK;
    CSkinTextButton m_btnCancel;
    CMainDlg* m_pMainDlg;
    CBitmap m_bmpBack;
    CRect m_rcWindow;
    CRect m_rcDrag;
    CBitmap m_bmpPrompt;
    CRect m_rcPrompt;
    BYTE m_byOpacity;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg LRESULT OnNcHitTest(CPoint point);
};
