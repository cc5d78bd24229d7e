// Dialogs: CDialog (modeless Create and modal DoModal from a template), dialog data exchange (DDX/DDV).
//
// Templates are text files <id>.dlg in the program's dialogs/ folder (format: resources/dialogs/README.md).
// DoModal disables the owner the MFC way (input blocked, nothing greyed) and runs a nested loop that
// dispatches everything; it returns after the dialog window is destroyed and the owner re-enabled. A dialog
// whose owner a modal window runs over already (a notice over the main window while a frame runs) is modal
// for that window too. EndDialog hides the dialog and the windows it owns (its pickers and popups; a box of
// its own that still runs stays) and enables its owner at once, as Windows does, unless another modal window
// still runs over the owner: a modal loop that runs above this one may hold up the return, and the dialog
// must not stay on the screen meanwhile. The keyboard goes to the topmost modal window still running, else
// to the nearest window below that shows and takes input.
#pragma once

#include "afxwnd.h"

class CDialog : public CWnd
{
    DECLARE_MESSAGE_MAP()

public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Modeless: creates the window and its controls (template order), runs WM_INITDIALOG inside.
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirectFromText(const char* pszTemplateText, CWnd* pParentWnd = nullptr);
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT lpRect) const; // template units are pixels: unchanged

    UINT m_nIDHelp = 0;
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    BOOL CreateFromTemplate(UINT nIDTemplate, const char* pszText, CWnd* pParentWnd, HWND hWndOwnerForModal);

    const char* m_pszTemplateText = nullptr; // a template given as text instead of an id
    bool m_bModal = false;
    bool m_bEnded = false;
    INT_PTR m_nResult = -1;

private:
    // WM_CANCELMODE to the active window and to the window that holds the capture, as the dialog opens.
    static void CancelPointerModes(HWND hBox);

    unsigned m_nModalRun = 0; // the platform's record of the modal run (what it holds disabled)
};

// ---- Dialog data exchange ------------------------------------------------------------------------------
class CDataExchange
{
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_idLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;

    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Puts the focus back on the last prepared control and abandons the exchange (UpdateData returns FALSE).
    [[noreturn]] void Fail();
};

// Thrown by CDataExchange::Fail and caught by UpdateData.
struct CUserException
{
};

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value); // also DWORD
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// On load: limits the edit (EM_LIMITTEXT); on save: refuses a longer text.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
