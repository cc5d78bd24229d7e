// CIPAddressCtrl: the IPv4 address control, four number fields of 0 to 255 separated by dots.
//
// Built from the platform's own edit and static controls: a child window holding four ES_NUMBER edits of at
// most three digits. What callers may rely on:
//  - A field whose typed value is above 255 is set back to 255 (as the system's control does).
//  - Typing a third digit moves the focus to the next field with its text selected.
//  - Each change of a field by the user sends the parent WM_NOTIFY with an NMIPADDRESS, code
//    IPN_FIELDCHANGED, the field (0 to 3) and its new value (-1 for an empty field). SetAddress and
//    ClearAddress send nothing, so filling the control never looks like an edit.
//  - GetAddress returns the number of non-empty fields; empty fields read as 0.
#pragma once

#include "afxwin.h"

#define IPN_FIRST (0U - 860U)
#define IPN_FIELDCHANGED (IPN_FIRST - 0)

struct NMIPADDRESS
{
    NMHDR hdr;
    int iField;
    int iValue;
};
typedef NMIPADDRESS* LPNMIPADDRESS;

class CIPAddressCtrl : public CWnd
{
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kFieldIdBase = 1; // the fields' own ids inside the control: 1 to 4

    CIPAddressCtrl() = default;
    ~CIPAddressCtrl() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    void SetAddress(BYTE nField0, BYTE nField1, BYTE nField2, BYTE nField3);
    // dwAddress in host order: the first field is the high byte.
    void SetAddress(DWORD dwAddress);
    int GetAddress(BYTE& nField0, BYTE& nField1, BYTE& nField2, BYTE& nField3) const;
    int GetAddress(DWORD& dwAddress) const;
    void ClearAddress();
    BOOL IsBlank() const;
    void SetFieldFocus(WORD nField);
    // Field n (0 to 3), for scripted input.
    CEdit& Field(int n) { return m_field[n & 3]; }

protected:
    afx_msg void OnFieldChange(UINT nId);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    // The value of field n, -1 when it is empty.
    int FieldValue(int n) const;
    void SetFieldText(int n, int nValue);

    CEdit m_field[4];
    CStatic m_dot[3];
    BOOL m_bSetting = FALSE;
};
