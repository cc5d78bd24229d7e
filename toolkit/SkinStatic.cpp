#include "SkinStatic.h"

#include <cstring>

namespace
{
constexpr int kHoverMarkWidth = 9;

void SetFace(LOGFONT& lf, const char* face)
{
    memset(lf.lfFaceName, 0, sizeof(lf.lfFaceName));
    if (face)
        strncpy(lf.lfFaceName, face, sizeof(lf.lfFaceName) - 1);
}

bool StartsCharacter(const CString& text, int i)
{
    return (BYTE(text[i]) & 0xC0) != 0x80;
}
} // namespace

CString SkinTextEndToFit(const CString& text, int nWidth, const std::function<int(const CString&)>& measure)
{
    if (measure(text) <= nWidth)
        return text;
    const CString dots = "...";
    const int n = text.GetLength();
    int first = -1; // the longest end that fits after the dots
    for (int i = 1; i < n && first < 0; ++i)
        if (StartsCharacter(text, i) && measure(dots + text.Mid(i)) <= nWidth)
            first = i;
    if (first < 0)
        return dots;
    const int slash = text.Find('/', first);
    return dots + text.Mid(slash >= 0 && slash + 1 < n ? slash : first);
}

BEGIN_MESSAGE_MAP(CSkinStatic, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
    ON_WM_LBUTTONDOWN()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CSkinStatic::CSkinStatic()
{
    m_crHover = GetSysColor(COLOR_WINDOWTEXT);
    m_crNormal = GetSysColor(COLOR_WINDOWTEXT);
    m_hBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    ::GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof(m_lf), &m_lf);
    m_lf.lfHeight = -12;
    m_lf.lfWidth = 0;
    m_lf.lfWeight = SKIN_FONT_WEIGHT;
    SetFace(m_lf, SKIN_FONT_FACE);
    m_lf.lfQuality = ANTIALIASED_QUALITY;
    m_font.CreateFontIndirect(&m_lf);
}

CSkinStatic::~CSkinStatic()
{
    if (m_hBrush)
        DeleteObject(m_hBrush);
}

void CSkinStatic::SetTextStyle(COLORREF crHover, COLORREF crNormal, COLORREF, BYTE bHoverMark, BOOL bBold,
                               int nPointSize, CString strFace)
{
    SetFace(m_lf, strFace);
    m_lf.lfHeight = SkinFontHeight(nPointSize);
    m_lf.lfWidth = 0;
    m_lf.lfWeight = bBold ? 700 : 400;
    m_lf.lfQuality = ANTIALIASED_QUALITY;
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&m_lf);
    m_crHover = crHover;
    m_crNormal = crNormal;
    if (GetSafeHwnd() != nullptr)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    m_bHoverMark = bHoverMark;
}

void CSkinStatic::SetValueStyle(COLORREF crText, BYTE bHoverMark)
{
    SetTextStyle(crText, crText, crText, bHoverMark, TRUE, 9, SKIN_FONT_FACE);
}

BOOL CSkinStatic::SetBitmap(int nIndex, UINT nBitmapId)
{
    if (nIndex < 0 || nIndex > 1)
        return FALSE;
    m_hBitmap[nIndex] = nullptr;
    m_bitmap[nIndex].DeleteObject();
    if (!m_bitmap[nIndex].LoadBitmap(nBitmapId))
        return FALSE;
    m_hBitmap[nIndex] = static_cast<HBITMAP>(m_bitmap[nIndex].GetSafeHandle());
    if (GetSafeHwnd() != nullptr)
    {
        BITMAP bm{};
        m_bitmap[nIndex].GetBitmap(&bm);
        SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

void CSkinStatic::SetText(LPCTSTR lpszText)
{
    if (GetSafeHwnd() == nullptr)
        return;
    SetWindowText(lpszText);
    Invalidate(TRUE);
}

void CSkinStatic::SetShowEnd(BOOL bShowEnd)
{
    m_bShowEnd = bShowEnd;
    if (GetSafeHwnd() != nullptr)
        Invalidate(TRUE);
}

// The ordinary one-line label's text is drawn by the static control, which keeps to one line; a disabled
// label, one that shows its end and one whose text has line breaks draw it here in the same font, colours and
// place: the breaks kept (except in a shown end, which is one line), disabled in the grey that reads on the
// field the label stands on (the static control's own grey is too faint on the skin's light fields and its
// dark strips).
void CSkinStatic::OnPaint()
{
    CString text;
    GetWindowText(text);
    const bool bDisabled = (GetStyle() & WS_DISABLED) != 0;
    const bool bLines = !m_bShowEnd && (text.Find('\n') >= 0 || text.Find('\r') >= 0);
    if (!m_bShowEnd && !bDisabled && !bLines)
    {
        Default();
        return;
    }
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    if (CFont* pFont = GetFont(); pFont != nullptr && m_font.GetSafeHandle() == nullptr)
        dc.SelectObject(pFont);
    CtlColor(&dc, CTLCOLOR_STATIC);
    const int nWidth = rc.Width() - (m_bHoverMark == 1 ? kHoverMarkWidth : 0);
    if (bDisabled)
        dc.SetTextColor(
            zr::DisabledTextColorOn(zr::FieldColourUnder(m_hWnd, CRect(0, 0, nWidth, rc.bottom))));
    const CString shown =
        m_bShowEnd ? SkinTextEndToFit(text, nWidth, [&](const CString& s) { return dc.GetTextExtent(s).cx; })
                   : text;
    dc.DrawText(shown, &rc, DT_LEFT | DT_TOP | DT_NOPREFIX | (bLines ? 0 : DT_SINGLELINE));
}

void CSkinStatic::PreSubclassWindow()
{
    // A label's text is shown as it is: the system's own texts use no mnemonic marks, and the names, titles
    // and paths that labels show may hold an ampersand.
    ModifyStyle(0, SS_SIMPLE | SS_NOPREFIX);
    CStatic::PreSubclassWindow();
}

HBRUSH CSkinStatic::CtlColor(CDC* pDC, UINT nCtlColor)
{
    if (nCtlColor == CTLCOLOR_STATIC && pDC != nullptr)
    {
        if (m_font.GetSafeHandle())
            pDC->SelectObject(&m_font);
        pDC->SetTextColor(m_bHover ? m_crHover : m_crNormal);
        pDC->SetBkMode(TRANSPARENT);
    }
    return m_hBrush;
}

BOOL CSkinStatic::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    if (m_bHoverMark == 1 && m_bHover)
    {
        CRect rcBack = rc;
        rcBack.right -= kHoverMarkWidth;
        DrawBitmap(pDC, m_hBitmap[0], rcBack, TRUE, 0);
        CRect rcMark(rc.right - kHoverMarkWidth, rc.top, rc.right, rc.bottom);
        DrawBitmap(pDC, m_hBitmap[1], rcMark, FALSE, 0);
    }
    else
    {
        DrawBitmap(pDC, m_hBitmap[0], rc, TRUE, 0);
    }
    return FALSE;
}

void CSkinStatic::OnMouseMove(UINT nFlags, CPoint point)
{
    m_bHover = TRUE;
    Invalidate(TRUE);
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    _TrackMouseEvent(&tme);
    CStatic::OnMouseMove(nFlags, point);
}

LRESULT CSkinStatic::OnMouseLeave(WPARAM, LPARAM)
{
    m_bHover = FALSE;
    Invalidate(TRUE);
    return 0;
}

void CSkinStatic::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_ptClick = point;
    CStatic::OnLButtonDown(nFlags, point);
}
