// CIPAddressCtrl: four number edits and three dots in a child window of the generic class.
#include "afxipaddr.h"

#include <cstdlib>

// One handler serves the edits' four consecutive ids and tells them apart by the id it receives.
BEGIN_MESSAGE_MAP(CIPAddressCtrl, CWnd)
    ON_CONTROL_RANGE(EN_CHANGE, CIPAddressCtrl::kFieldIdBase, CIPAddressCtrl::kFieldIdBase + 3, OnFieldChange)
    ON_WM_SETFOCUS()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace
{
constexpr int kDotWidth = 6;
}

CIPAddressCtrl::~CIPAddressCtrl() = default;

BOOL CIPAddressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!CWnd::Create(nullptr, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID))
        return FALSE;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // Three dots are taken off before the rest is split in four. A width of 150 gives (150 - 18) /
    // 4 = 33, so the fields start at 0, 39, 78 and 117. Up to three pixels may remain at the
    // right.
    const int fieldWidth = (width - 3 * kDotWidth) / 4;
    for (int n = 0; n < 4; ++n)
    {
        const int x = n * (fieldWidth + kDotWidth);
        m_field[n].Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_NUMBER | ES_CENTER,
                          CRect(x, 0, x + fieldWidth, height), this, UINT(kFieldIdBase + n));
        // Three digits still allow values up to 999; OnFieldChange brings those above 255 down.
        m_field[n].LimitText(3);
        if (n < 3)
            m_dot[n].Create(".", WS_CHILD | WS_VISIBLE | SS_CENTER,
                            CRect(x + fieldWidth, 0, x + fieldWidth + kDotWidth, height), this);
    }
    return TRUE;
}

// Returns -1 for an empty field, which keeps a blank apart from a typed 0, and caps the number at
// 255.
int CIPAddressCtrl::FieldValue(int n) const
{
    CString s;
    m_field[n].GetWindowText(s);
    if (s.IsEmpty())
        return -1;
    const long v = std::strtol(s, nullptr, 10);
    return v > 255 ? 255 : int(v);
}

void CIPAddressCtrl::SetFieldText(int n, int nValue)
{
    CString s;
    // A negative value leaves the text empty, which is how ClearAddress blanks a field.
    if (nValue >= 0)
        s.Format("%d", nValue);
    // SetWindowText triggers EN_CHANGE at once, and the flag makes OnFieldChange ignore it. The
    // old value is put back rather than FALSE, so a nested call does not end the outer one's
    // protection.
    const BOOL bWas = m_bSetting;
    m_bSetting = TRUE;
    m_field[n].SetWindowText(s);
    m_bSetting = bWas;
}

void CIPAddressCtrl::SetAddress(BYTE nField0, BYTE nField1, BYTE nField2, BYTE nField3)
{
    const BYTE values[4] = {nField0, nField1, nField2, nField3};
    for (int n = 0; n < 4; ++n)
        SetFieldText(n, values[n]);
}

void CIPAddressCtrl::SetAddress(DWORD dwAddress)
{
    // The first field is the highest byte: 0xC0A80101 becomes 192.168.1.1.
    SetAddress(BYTE(dwAddress >> 24), BYTE(dwAddress >> 16), BYTE(dwAddress >> 8), BYTE(dwAddress));
}

int CIPAddressCtrl::GetAddress(BYTE& nField0, BYTE& nField1, BYTE& nField2, BYTE& nField3) const
{
    BYTE* out[4] = {&nField0, &nField1, &nField2, &nField3};
    int nFilled = 0;
    for (int n = 0; n < 4; ++n)
    {
        // A field without a window counts as blank, so this also works before Create. Blanks are
        // returned as 0 but not counted as filled.
        const int v = m_field[n].m_hWnd ? FieldValue(n) : -1;
        *out[n] = BYTE(v < 0 ? 0 : v);
        nFilled += v >= 0 ? 1 : 0;
    }
    return nFilled;
}

int CIPAddressCtrl::GetAddress(DWORD& dwAddress) const
{
    BYTE b[4];
    const int nFilled = GetAddress(b[0], b[1], b[2], b[3]);
    dwAddress = (DWORD(b[0]) << 24) | (DWORD(b[1]) << 16) | (DWORD(b[2]) << 8) | DWORD(b[3]);
    return nFilled;
}

void CIPAddressCtrl::ClearAddress()
{
    for (int n = 0; n < 4; ++n)
        SetFieldText(n, -1);
}

BOOL CIPAddressCtrl::IsBlank() const
{
    BYTE b[4];
    return GetAddress(b[0], b[1], b[2], b[3]) == 0;
}

void CIPAddressCtrl::SetFieldFocus(WORD nField)
{
    if (nField > 3 || m_field[nField].m_hWnd == nullptr)
        return;
    m_field[nField].SetFocus();
    m_field[nField].SetSel(0, -1);
}

void CIPAddressCtrl::OnSetFocus(CWnd* /*pOldWnd*/)
{
    // The container passes the focus on, as typing happens in the fields.
    SetFieldFocus(0);
}

BOOL CIPAddressCtrl::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, GetSysColor(COLOR_WINDOW));
    return TRUE;
}

void CIPAddressCtrl::OnFieldChange(UINT nId)
{
    const int n = int(nId) - kFieldIdBase;
    if (m_bSetting || n < 0 || n > 3)
        return;
    // Keeps the text as typed. Its length decides at the end whether the focus moves on, even if
    // the field has been reset to 255.
    CString s;
    m_field[n].GetWindowText(s);
    const int v = FieldValue(n);
    // FieldValue has already capped v, so the raw text is parsed again to notice a number such as
    // 300.
    if (v >= 0 && std::strtol(s, nullptr, 10) > 255)
    {
        SetFieldText(n, v); // typed above 255: set back to 255
        m_field[n].SetSel(3, 3);
    }
    // Sent for changes by the user, not for those made through SetFieldText. A blank field reports
    // -1.
    NMIPADDRESS nm{};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
    nm.hdr.code = IPN_FIELDCHANGED;
    nm.iField = n;
    nm.iValue = v;
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_NOTIFY, WPARAM(nm.hdr.idFrom), LPARAM(&nm));
    // A third digit completes the field: the next one takes the focus.
    if (s.GetLength() >= 3 && n < 3 && ::GetFocus() == m_field[n].m_hWnd)
        SetFieldFocus(WORD(n + 1));
}
