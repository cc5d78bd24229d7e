/*
 * Implements an owner-drawn button that acts as push button, check box or radio button and can
 * take its shape from a mask bitmap. The kind is read from the control's style when it is bound;
 * after that the class keeps the check mark itself in m_bChecked and answers BM_GETCHECK and
 * BM_SETCHECK. Mouse and keyboard input goes through ToggleByUser to BM_SETCHECK, so user and
 * program changes take the same path, and a checked radio button posts a message that clears the
 * others in its group. DrawItem picks a bitmap from the disabled, pushed, checked, hover and focus
 * state, and DrawImage puts it on screen plain, stretched, tiled or through the mask. SetBitmaps
 * needs the window to exist if the mask is to shape it.
 */
#include "SkinCheckButton.h"

#include <algorithm>
#include <set>

// Builds the region row by row from runs of pixels that are not white. Returns null when the mask
// cannot be read or is all white; otherwise the caller owns the region.
HRGN RegionFromMask(CBitmap& mask)
{
    BITMAP bm{};
    if (!mask.GetSafeHandle() || !mask.GetBitmap(&bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return nullptr;
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return nullptr;
    CBitmap* pOld = dc.SelectObject(&mask);
    HRGN hRgn = nullptr;
    for (int y = 0; y < bm.bmHeight; ++y)
    {
        int x = 0;
        while (x < bm.bmWidth)
        {
            while (x < bm.bmWidth && (dc.GetPixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                ++x;
            if (x >= bm.bmWidth)
                break;
            const int start = x;
            while (x < bm.bmWidth && (dc.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                ++x;
            // The right and bottom edges of a region rectangle are exclusive. Dark pixels 2 to 4
            // in row 7 leave start at 2 and x at 5, giving the rectangle (2, 7, 5, 8).
            HRGN run = ::CreateRectRgn(start, y, x, y + 1);
            if (!hRgn)
                hRgn = run;
            else
            {
                ::CombineRgn(hRgn, hRgn, run, RGN_OR);
                ::DeleteObject(run);
            }
        }
    }
    // A bitmap can be selected into only one DC at a time, and DrawImage selects this mask again
    // later.
    dc.SelectObject(pOld);
    return hRgn;
}

BEGIN_MESSAGE_MAP(CSkinCheckButton, CButton)
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
    ON_MESSAGE(BM_GETCHECK, OnGetCheck)
    ON_MESSAGE(BM_SETCHECK, OnSetCheck)
    ON_MESSAGE(WM_RADIO_REPAINT, OnRadioRepaint)
END_MESSAGE_MAP()

CSkinCheckButton::CSkinCheckButton() : m_crText(GetSysColor(COLOR_BTNTEXT)) {}

CSkinCheckButton::~CSkinCheckButton() = default;

void CSkinCheckButton::PreSubclassWindow()
{
    // The kind must be read before BS_OWNERDRAW is added below. An automatic check box has type 3
    // and an automatic radio button 9; adding BS_OWNERDRAW (11) turns both into 11, and they could
    // no longer be told apart.
    const DWORD style = GetStyle() & 0xFF;
    if ((style & 3) == 3)
        m_nType = TYPE_CHECKBOX;
    else if ((style & 9) == 9)
        m_nType = TYPE_RADIO;
    else
        m_nType = TYPE_PUSH;
    CButton::PreSubclassWindow();
    ModifyStyle(0, BS_OWNERDRAW);
}

BOOL CSkinCheckButton::SetBitmaps(UINT idNormal, UINT idChecked, UINT idHover, UINT idDisabled, UINT idFocus,
                                  UINT idMask, short nDrawMode, short bBorder, short nFocusMargin)
{
    m_bmpNormal.DeleteObject();
    m_bmpChecked.DeleteObject();
    m_bmpHover.DeleteObject();
    m_bmpDisabled.DeleteObject();
    m_bmpFocus.DeleteObject();
    m_bmpMask.DeleteObject();

    if (idNormal)
        m_bmpNormal.LoadBitmap(idNormal);
    if (idChecked)
        m_bmpChecked.LoadBitmap(idChecked);
    if (idHover)
        m_bmpHover.LoadBitmap(idHover);
    // The normal picture stands in for a missing disabled one. The other pictures have no such
    // fallback here; DrawItem handles their absence.
    if (idDisabled || idNormal)
        m_bmpDisabled.LoadBitmap(idDisabled ? idDisabled : idNormal);
    if (idFocus)
        m_bmpFocus.LoadBitmap(idFocus);

    // Out-of-range arguments are pulled into range rather than refused: a draw mode of 5 becomes
    // 2, and a margin of -3 becomes 0.
    m_nDrawMode = std::clamp<int>(nDrawMode, 0, 2);
    m_bBorder = bBorder;
    m_nFocusMargin = std::max<int>(nFocusMargin, 0);

    if (idMask && m_bmpMask.LoadBitmap(idMask))
    {
        // Without a window the region is deleted again and the button stays rectangular, so the
        // control must be bound before a mask is set.
        HRGN hRgn = RegionFromMask(m_bmpMask);
        if (hRgn && m_hWnd)
        {
            // From here on the window owns the region.
            if (SetWindowRgn(hRgn, TRUE))
                m_hRgn = hRgn;
            else
                ::DeleteObject(hRgn);
        }
        else if (hRgn)
            ::DeleteObject(hRgn);
        // Mode 0 draws pictures at their own size, so the window is fitted to the mask. The other
        // modes fit the picture to the window.
        if (m_nDrawMode == 0 && m_hWnd)
        {
            BITMAP bm{};
            if (m_bmpMask.GetBitmap(&bm))
                SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    return TRUE;
}

// Mode 2 tiles and ignores the mask, mode 1 stretches to the rectangle, and mode 0 draws at the
// bitmap's own size from the top-left corner. With a mask, modes 0 and 1 compose the result off
// screen first, so the steps in between are never visible.
void CSkinCheckButton::DrawImage(CDC* pDC, CBitmap& bitmap, const CRect& rc)
{
    BITMAP bm{};
    if (!bitmap.GetSafeHandle() || !bitmap.GetBitmap(&bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return;
    CDC dcImage;
    if (!dcImage.CreateCompatibleDC(pDC))
        return;
    CBitmap* pOldImage = dcImage.SelectObject(&bitmap);
    if (m_nDrawMode == 2)
    {
        // Tiles from the top-left corner; the last column and row are cut to the rectangle.
        for (int y = rc.top; y < rc.bottom; y += bm.bmHeight)
            for (int x = rc.left; x < rc.right; x += bm.bmWidth)
                pDC->BitBlt(x, y, std::min<int>(bm.bmWidth, rc.right - x),
                            std::min<int>(bm.bmHeight, rc.bottom - y), &dcImage, 0, 0, SRCCOPY);
    }
    else if (m_bmpMask.GetSafeHandle())
    {
        BITMAP mb{};
        m_bmpMask.GetBitmap(&mb);
        CDC dcTemp, dcMask;
        CBitmap temp;
        // The minimum of 1 keeps an empty rectangle from asking for a bitmap without any area.
        if (dcTemp.CreateCompatibleDC(pDC) && dcMask.CreateCompatibleDC(pDC) &&
            temp.CreateCompatibleBitmap(pDC, std::max(rc.Width(), 1), std::max(rc.Height(), 1)))
        {
            CBitmap* pOldTemp = dcTemp.SelectObject(&temp);
            CBitmap* pOldMask = dcMask.SelectObject(&m_bmpMask);
            dcTemp.BitBlt(0, 0, rc.Width(), rc.Height(), pDC, rc.left, rc.top, SRCCOPY);
            // Where the mask is white the old picture stays; where it is black the image shows.
            if (m_nDrawMode == 1)
            {
                // XOR, AND, XOR selects per pixel. With old 0x5A and image 0x33, the first step
                // gives 0x69. A white mask keeps that and the last step restores 0x5A; a black
                // mask makes it 0 and the last step leaves 0x33.
                dcTemp.StretchBlt(0, 0, rc.Width(), rc.Height(), &dcImage, 0, 0, bm.bmWidth, bm.bmHeight,
                                  SRCINVERT);
                dcTemp.StretchBlt(0, 0, rc.Width(), rc.Height(), &dcMask, 0, 0, mb.bmWidth, mb.bmHeight,
                                  SRCAND);
                dcTemp.StretchBlt(0, 0, rc.Width(), rc.Height(), &dcImage, 0, 0, bm.bmWidth, bm.bmHeight,
                                  SRCINVERT);
            }
            else
            {
                // The same three steps without scaling. Where the image reaches beyond the mask,
                // the two XORs cancel out and the old picture stays.
                dcTemp.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &dcImage, 0, 0, SRCINVERT);
                dcTemp.BitBlt(0, 0, mb.bmWidth, mb.bmHeight, &dcMask, 0, 0, SRCAND);
                dcTemp.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &dcImage, 0, 0, SRCINVERT);
            }
            pDC->BitBlt(rc.left, rc.top, rc.Width(), rc.Height(), &dcTemp, 0, 0, SRCCOPY);
            // Both bitmaps are deselected before the DCs go. temp is declared last and so
            // destroyed first, and a bitmap that is still selected cannot be deleted.
            dcMask.SelectObject(pOldMask);
            dcTemp.SelectObject(pOldTemp);
        }
    }
    else if (m_nDrawMode == 1)
        pDC->StretchBlt(rc.left, rc.top, rc.Width(), rc.Height(), &dcImage, 0, 0, bm.bmWidth, bm.bmHeight,
                        SRCCOPY);
    else
        pDC->BitBlt(rc.left, rc.top, bm.bmWidth, bm.bmHeight, &dcImage, 0, 0, SRCCOPY);
    dcImage.SelectObject(pOldImage);
}

bool CSkinCheckButton::CursorOverThis(CPoint screenPoint) const
{
    // This asks for the window at the point instead of testing the rectangle, so a spot covered by
    // another window or outside the mask's region does not count.
    return ::WindowFromPoint(screenPoint) == m_hWnd;
}

void CSkinCheckButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    if (!lpDIS)
        return;
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    if (!pDC)
        return;
    // While pressed and holding the capture, the pushed look follows the pointer; the state change repaints.
    if (m_bButtonDown && GetCapture() == this)
    {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        const bool over = CursorOverThis(cursor);
        const bool pushed = (GetState() & BST_PUSHED) != 0;
        if (over && !pushed)
        {
            // This pass stops without painting because lpDIS still describes the look from before
            // the change.
            SendMessage(BM_SETSTATE, TRUE, 0);
            return;
        }
        if (!over && pushed)
        {
            SendMessage(BM_SETSTATE, FALSE, 0);
            return;
        }
    }

    CRect rcItem(lpDIS->rcItem);
    CString strText;
    GetWindowText(strText);
    CRect rcText = rcItem;
    // The caption keeps 2 pixels clear of the focus rectangle: a margin of 3 moves each side in by
    // 5.
    rcText.left += m_nFocusMargin + 2;
    rcText.right -= m_nFocusMargin + 2;
    pDC->SetBkMode(TRANSPARENT);
    const UINT textFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

    if (lpDIS->itemState & ODS_DISABLED)
    {
        if (m_bmpDisabled.GetSafeHandle())
            DrawImage(pDC, m_bmpDisabled, rcItem);
        else
            pDC->FillSolidRect(&rcItem, GetSysColor(COLOR_BTNFACE));
        if (m_bBorder)
            pDC->DrawEdge(&rcItem, EDGE_RAISED, BF_RECT);
        // The light copy is drawn first and the grey one over it, one pixel up and to the left,
        // which makes the disabled caption look engraved. The return below also means a disabled
        // button shows no focus rectangle.
        pDC->SetTextColor(GetSysColor(COLOR_3DHILIGHT));
        pDC->DrawText(strText, &rcText, textFlags);
        CRect rcShade = rcText;
        rcShade.OffsetRect(-1, -1);
        pDC->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
        pDC->DrawText(strText, &rcShade, textFlags);
        return;
    }

    // A checked box looks the same as a pushed one, and neither shows the hover or focus picture.
    if ((lpDIS->itemState & ODS_SELECTED) || m_bChecked)
    {
        if (m_bmpChecked.GetSafeHandle())
            DrawImage(pDC, m_bmpChecked, rcItem);
        else
            pDC->FillSolidRect(&rcItem, GetSysColor(COLOR_BTNFACE));
        rcText.OffsetRect(1, 1);
        if (m_bBorder)
            pDC->DrawEdge(&rcItem, EDGE_SUNKEN, BF_RECT);
    }
    else
    {
        // The normal picture is required for the others: without it the face is a plain fill even
        // if hover or focus pictures are loaded. Hover goes before focus.
        if (!m_bmpNormal.GetSafeHandle())
            pDC->FillSolidRect(&rcItem, GetSysColor(COLOR_BTNFACE));
        else if (m_bTracking && m_bmpHover.GetSafeHandle())
            DrawImage(pDC, m_bmpHover, rcItem);
        else if ((lpDIS->itemState & ODS_FOCUS) && m_bmpFocus.GetSafeHandle())
            DrawImage(pDC, m_bmpFocus, rcItem);
        else
            DrawImage(pDC, m_bmpNormal, rcItem);
        if (m_bBorder)
            pDC->DrawEdge(&rcItem, EDGE_RAISED, BF_RECT);
    }

    if ((lpDIS->itemState & ODS_FOCUS) && m_nFocusMargin > 0)
    {
        CRect rcFocus = rcItem;
        rcFocus.DeflateRect(m_nFocusMargin, m_nFocusMargin);
        pDC->DrawFocusRect(&rcFocus);
    }
    pDC->SetTextColor(m_crText);
    pDC->DrawText(strText, &rcText, textFlags);
}

BOOL CSkinCheckButton::OnEraseBkgnd(CDC*)
{
    // Claims the background is already erased, so Windows does not fill it before DrawItem paints,
    // which would flicker.
    return TRUE;
}

void CSkinCheckButton::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The hover look ends with the press. With m_bTracking cleared, the first move after the press
    // asks for leave tracking again.
    TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_CANCEL | TME_LEAVE, m_hWnd, 0};
    if (::_TrackMouseEvent(&tme))
        m_bTracking = FALSE;
    CButton::OnLButtonDown(nFlags, point);
    // Set only after the default processing, so repaints during that call do not yet run the
    // pointer check in DrawItem.
    m_bButtonDown = TRUE;
}

void CSkinCheckButton::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // A second press, so fast clicks toggle a check box every time.
    SendMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
}

void CSkinCheckButton::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_bButtonDown && GetCapture() == this)
    {
        CPoint screen = point;
        ClientToScreen(&screen);
        const bool over = CursorOverThis(screen);
        const bool pushed = (GetState() & BST_PUSHED) != 0;
        // The message goes out only when the pointer has crossed the button's edge, not on each
        // move of a drag.
        if (over != pushed)
        {
            SendMessage(BM_SETSTATE, over ? TRUE : FALSE, 0);
            Invalidate();
        }
    }
    else if (!m_bTracking)
    {
        TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        if (::_TrackMouseEvent(&tme))
        {
            m_bTracking = TRUE;
            Invalidate();
        }
    }
    CButton::OnMouseMove(nFlags, point);
}

void CSkinCheckButton::OnMouseLeave()
{
    m_bTracking = FALSE;
    Invalidate();
}

// Sends BM_SETCHECK instead of writing m_bChecked, so that OnSetCheck also clears the rest of a
// radio group. A radio button can only be switched on here, and a push button does nothing.
void CSkinCheckButton::ToggleByUser()
{
    if (m_nType == TYPE_CHECKBOX)
        SendMessage(BM_SETCHECK, m_bChecked ? BST_UNCHECKED : BST_CHECKED, 0);
    else if (m_nType == TYPE_RADIO)
        SendMessage(BM_SETCHECK, BST_CHECKED, 0);
}

void CSkinCheckButton::OnLButtonUp(UINT nFlags, CPoint point)
{
    // Only a release that ends this box's own press toggles it: a press that went to another window (one
    // that a click replaced by this one, say) does not.
    if (m_nType != TYPE_PUSH && m_bButtonDown)
    {
        CPoint screen = point;
        ClientToScreen(&screen);
        if (CursorOverThis(screen))
            ToggleByUser();
    }
    // Cleared before the default processing, because the parent's click handler runs inside it and
    // may cause a repaint that must not treat the button as still pressed.
    m_bButtonDown = FALSE;
    // The default processing sends the parent BN_CLICKED, which then sees the new state.
    CButton::OnLButtonUp(nFlags, point);
}

void CSkinCheckButton::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // The change happens when the key goes down; the click notification follows when the space bar
    // is released, so the parent already sees the new state.
    if (nChar == VK_SPACE)
        ToggleByUser();
    CButton::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CSkinCheckButton::OnKillFocus(CWnd* pNewWnd)
{
    // Losing the focus in the middle of a press abandons it: with m_bButtonDown cleared, a later
    // release no longer toggles the button.
    if (GetCapture() == this)
    {
        ReleaseCapture();
        m_bButtonDown = FALSE;
    }
    CButton::OnKillFocus(pNewWnd);
}

LRESULT CSkinCheckButton::OnGetCheck(WPARAM, LPARAM)
{
    // Windows does not keep a check state for an owner-drawn button, so the answer comes from
    // m_bChecked, which is 0 or 1.
    return m_bChecked;
}

LRESULT CSkinCheckButton::OnSetCheck(WPARAM wParam, LPARAM)
{
    // Any value other than zero counts as checked, BST_INDETERMINATE included, and a push button
    // stays at 0.
    m_bChecked = (wParam != 0 && m_nType != TYPE_PUSH) ? 1 : 0;
    if (m_nType == TYPE_RADIO && m_bChecked)
    {
        // Every other control of the group, whatever its class, gets the message; the walk ends back at
        // this button (or when a window comes round a second time).
        HWND hParent = ::GetParent(m_hWnd);
        if (hParent)
        {
            std::set<HWND> seen;
            for (HWND h = ::GetNextDlgGroupItem(hParent, m_hWnd, FALSE); h && h != m_hWnd;
                 h = ::GetNextDlgGroupItem(hParent, h, FALSE))
            {
                // The set ends the walk if it circles among other controls without coming back to
                // this one, which would otherwise loop forever.
                if (!seen.insert(h).second)
                    break;
                ::PostMessage(h, WM_RADIO_REPAINT, 0, 0);
            }
        }
    }
    Invalidate();
    return 0;
}

// Despite its name, the message clears the check mark; the repaint only follows from that. It is
// posted, so until it is handled the previously checked button still reports itself as checked.
LRESULT CSkinCheckButton::OnRadioRepaint(WPARAM, LPARAM)
{
    if (m_bChecked)
    {
        m_bChecked = 0;
        Invalidate();
    }
    return 0;
}
