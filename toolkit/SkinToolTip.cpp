/*
 * Adds a window to a created tooltip control by sending it a TOOLINFO, and returns FALSE if either
 * is missing.
 */
#include "SkinToolTip.h"

BEGIN_MESSAGE_MAP(CSkinToolTip, CToolTipCtrl)
END_MESSAGE_MAP()

CSkinToolTip::~CSkinToolTip() = default;

BOOL CSkinToolTip::AddWindowTool(CWnd* pWnd, LPCTSTR lpszText)
{
    if (pWnd == nullptr || GetSafeHwnd() == nullptr)
        return FALSE;
    TOOLINFO ti{};
    ti.cbSize = sizeof(ti);
    // TTF_IDISHWND makes uId a window handle, so the whole window is the tool and rect stays zero.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    CWnd* pParent = pWnd->GetParent();
    ti.hwnd = pParent ? pParent->GetSafeHwnd() : nullptr;
    ti.uId = reinterpret_cast<UINT_PTR>(pWnd->GetSafeHwnd());
    ti.hinst = AfxGetInstanceHandle();
    ti.lpszText = const_cast<LPSTR>(lpszText);
    return BOOL(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}
