/*
 * Paints skin bitmaps, makes windows layered, fits caption fonts and places popups on a monitor.
 * CMemoryDC spreads off-screen drawing over its lifetime: the constructor prepares the surface,
 * the owner draws, and the destructor copies the result to the target. CSkinFittedFont keeps its
 * last fitted font between calls and measures again when an input changes. CenterOnMonitor and
 * PopupUnderClick work out the wished rectangle and leave it to PopupOnWorkArea to push it back
 * onto the screen.
 */
#include "SkinPaint.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

LONG SkinFontHeight(int nPointSize)
{
    return PointSizeToHeight(nPointSize);
}

void DrawBitmap(CDC* pDC, HBITMAP hBmp, CRect rc, BOOL bStretch, int nFrame)
{
    if (hBmp == nullptr || pDC == nullptr)
        return;
    CDC memDC;
    if (!memDC.CreateCompatibleDC(pDC))
        return;
    HGDIOBJ hOld = memDC.SelectObject(hBmp);
    // The flag is a byte: only its low eight bits count.
    if (static_cast<BYTE>(bStretch) != 0)
    {
        BITMAP bm{};
        ::GetObject(hBmp, sizeof(bm), &bm);
        pDC->StretchBlt(rc.left, rc.top, rc.Width(), rc.Height(), &memDC, 0, 0, bm.bmWidth, bm.bmHeight,
                        SRCCOPY);
    }
    else
    {
        // Frame nFrame starts at rc's width times nFrame: with an rc 80 wide, frame 2 is copied
        // from x = 160. So rc must be exactly as wide as one frame.
        pDC->BitBlt(rc.left, rc.top, rc.Width(), rc.Height(), &memDC, rc.Width() * nFrame, 0, SRCCOPY);
    }
    memDC.SelectObject(hOld);
    memDC.DeleteDC();
}

BOOL SetLayeredOpacity(HWND hWnd, BYTE byAlpha)
{
    typedef BOOL (*PFN_SET_LAYERED)(HWND, COLORREF, BYTE, DWORD);
    HMODULE hUser = ::GetModuleHandle("USER32.DLL");
    if (hUser == nullptr)
        hUser = ::LoadLibrary("USER32.DLL");
    if (hUser == nullptr)
        return FALSE;
    FARPROC proc = ::GetProcAddress(hUser, "SetLayeredWindowAttributes");
    auto pfn = reinterpret_cast<PFN_SET_LAYERED>(reinterpret_cast<void (*)()>(proc));
    if (pfn == nullptr)
        return FALSE;
    (void)SetWindowLong(hWnd, GWL_EXSTYLE, GetWindowLong(hWnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    // The extended style has to be on before this call, which fails on a window that is not
    // layered. The two flags together drop the key-coloured pixels and blend the rest with
    // byAlpha.
    return pfn(hWnd, SKIN_COLOR_KEY, byAlpha, LWA_COLORKEY | LWA_ALPHA);
}

BOOL GetBoldLogFont(CWnd* pFontWnd, LOGFONT* pLf, int nPointSize)
{
    if (pFontWnd == nullptr || pFontWnd->GetSafeHwnd() == nullptr || pLf == nullptr)
        return FALSE;
    HFONT hFont = reinterpret_cast<HFONT>(pFontWnd->SendMessage(WM_GETFONT, 0, 0));
    if (hFont == nullptr)
        return FALSE;
    LOGFONT lf{};
    if (::GetObject(hFont, sizeof(lf), &lf) == 0)
        return FALSE;
    lf.lfHeight = SkinFontHeight(nPointSize);
    lf.lfWidth = 0;
    lf.lfWeight = SKIN_FONT_WEIGHT;
    lf.lfQuality = ANTIALIASED_QUALITY;
    memset(lf.lfFaceName, 0, sizeof(lf.lfFaceName));
    strncpy(lf.lfFaceName, SKIN_FONT_FACE, sizeof(lf.lfFaceName) - 1);
    *pLf = lf;
    return TRUE;
}

// ---- CSkinFittedFont ------------------------------------------------------------------------------------

bool CSkinFittedFont::Fits(CDC* pDC, const CString& strText, UINT nFormat, CSize room) const
{
    // DT_CALCRECT draws nothing: it changes extent to the size the text needs, which is then
    // compared with the room.
    CRect extent(0, 0, room.cx, room.cy);
    pDC->DrawText(strText, &extent, nFormat | DT_CALCRECT);
    return extent.Width() <= room.cx && extent.Height() <= room.cy;
}

CFont* CSkinFittedFont::Select(CDC* pDC, CFont* pFont, const CString& strText, UINT nFormat, CSize room)
{
    CFont* pOld = pFont != nullptr && pFont->GetSafeHandle() != nullptr ? pDC->SelectObject(pFont) : nullptr;
    CFont* pFrom = pDC->GetCurrentFont();
    const HFONT hFrom = pFrom != nullptr ? static_cast<HFONT>(pFrom->GetSafeHandle()) : nullptr;
    // While these inputs stay the same the earlier result is used again, including the result that
    // no smaller font is needed (m_fitted null). The font is compared by its handle.
    if (hFrom != m_hFrom || strText != m_strText || nFormat != m_nFormat || room.cx != m_room.cx ||
        room.cy != m_room.cy)
    {
        m_hFrom = hFrom;
        m_strText = strText;
        m_nFormat = nFormat;
        m_room = room;
        m_fitted.DeleteObject();
        LOGFONT lf{};
        if (hFrom != nullptr && !Fits(pDC, strText, nFormat, room) &&
            ::GetObject(hFrom, sizeof(lf), &lf) != 0)
        {
            // Heights count down in pixels from the caption's own; the smallest tried is the most that shows.
            const LONG nSign = lf.lfHeight < 0 ? -1 : 1;
            // A caption font of height -12 is tried at -11, -10 and so on down to -6, stopping at
            // the first that fits. The sign is kept because negative heights measure the character
            // and positive ones the cell. A font of height 6 or less gets no trial and stays as it
            // is.
            for (LONG n = std::labs(lf.lfHeight) - 1; n >= kMinFittedHeight; --n)
            {
                lf.lfHeight = nSign * n;
                lf.lfWidth = 0;
                CFont trial;
                trial.CreateFontIndirect(&lf);
                pDC->SelectObject(&trial);
                const bool bFits = Fits(pDC, strText, nFormat, room);
                // The trial font leaves the DC before its handle moves to m_fitted, so that the
                // next round can delete it. If no size fits, the last and smallest trial is the
                // one kept.
                pDC->SelectObject(pFrom);
                m_fitted.DeleteObject();
                m_fitted.Attach(trial.Detach());
                if (bFits)
                    break;
            }
        }
    }
    if (m_fitted.GetSafeHandle() == nullptr)
        return pOld;
    CFont* pReplaced = pDC->SelectObject(&m_fitted);
    // The caller gets the font the DC held before either selection, not the caption's own font
    // selected in between.
    return pOld != nullptr ? pOld : pReplaced;
}

// ---- CMemoryDC ------------------------------------------------------------------------------------------

CMemoryDC::CMemoryDC(CDC* pDC, const CRect* pRect, BOOL bCopyBackground) : m_pDC(pDC)
{
    if (m_pDC == nullptr)
        return;
    m_bMemDC = !m_pDC->IsPrinting();
    if (pRect == nullptr)
        m_pDC->GetClipBox(&m_rect);
    else
        m_rect = *pRect;

    if (m_bMemDC)
    {
        if (!CreateCompatibleDC(m_pDC))
        {
            m_bMemDC = FALSE;
            m_pDC = nullptr;
            return;
        }
        CRect rcDevice = m_rect;
        m_pDC->LPtoDP(&rcDevice);
        // A zero-sized bitmap cannot be made; an empty rectangle still gets a valid 1 x 1 surface.
        int cx = rcDevice.Width() > 0 ? rcDevice.Width() : 1;
        int cy = rcDevice.Height() > 0 ? rcDevice.Height() : 1;
        m_bitmap.CreateCompatibleBitmap(m_pDC, cx, cy);
        m_pOldBitmap = SelectObject(&m_bitmap);
        SetMapMode(m_pDC->GetMapMode());
        SetWindowExt(m_pDC->GetWindowExt());
        SetViewportExt(m_pDC->GetViewportExt());
        m_pDC->DPtoLP(&rcDevice);
        // Moves the origin so that the target's coordinates work unchanged: for a rectangle
        // starting at (100, 40), drawing at (100, 40) lands on the bitmap's first pixel.
        SetWindowOrg(m_rect.left, m_rect.top);
    }
    else
    {
        // A printer DC: draw straight into it through shared handles.
        m_bPrinting = m_pDC->m_bPrinting;
        m_hDC = m_pDC->m_hDC;
        m_hAttribDC = m_pDC->m_hAttribDC;
    }

    if (bCopyBackground)
        BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), m_pDC, m_rect.left, m_rect.top,
               SRCCOPY);
    else
        FillSolidRect(m_rect, m_pDC->GetBkColor());
}

CMemoryDC::~CMemoryDC()
{
    if (m_pDC == nullptr)
        return;
    if (m_bMemDC)
    {
        m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top,
                      SRCCOPY);
        SelectObject(m_pOldBitmap);
        m_bitmap.DeleteObject();
        DeleteDC();
    }
    else
    {
        // The handles belong to the printer DC: forget them so that CDC's destructor leaves it alone.
        m_hDC = nullptr;
        m_hAttribDC = nullptr;
    }
}

LRESULT FaceHitTest(CWnd* pWnd, LRESULT hit, CPoint point, const CRect& rcDrag)
{
    if (hit != HTCLIENT)
        return hit;
    // The hit-test point is in screen coordinates, while rcDrag is in client ones.
    pWnd->ScreenToClient(&point);
    return rcDrag.PtInRect(point) ? HTCAPTION : hit;
}

void CenterOnMonitor(CWnd* pWnd)
{
    CRect rc;
    pWnd->GetWindowRect(&rc);
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    if (!GetMonitorInfo(MonitorFromWindow(pWnd->m_hWnd, MONITOR_DEFAULTTONEAREST), &mi))
    {
        return;
    }
    const CRect screen(mi.rcMonitor);
    // On a monitor from 0 to 1920, a window 408 wide at left 300 moves by 756 - 300 = 456. The
    // whole monitor is used here; the next step keeps the window off the taskbar.
    rc.OffsetRect(screen.left + (screen.Width() - rc.Width()) / 2 - rc.left,
                  screen.top + (screen.Height() - rc.Height()) / 2 - rc.top);
    rc = PopupOnWorkArea(rc, screen.CenterPoint());
    pWnd->SetWindowPos(nullptr, rc.left, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CRect PopupOnWorkArea(const CRect& rcPopup, POINT ptAnchor)
{
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    if (!GetMonitorInfo(MonitorFromPoint(ptAnchor, MONITOR_DEFAULTTONEAREST), &mi))
    {
        return rcPopup;
    }
    const CRect work(mi.rcWork);
    CRect rc = rcPopup;
    // The right and bottom edges are corrected first, the left and top last, so that a popup too
    // large for the work area ends with its top left corner visible. With a work area ending at
    // 1920, a popup from 1800 to 2208 moves left by 288, to 1512.
    rc.OffsetRect(std::min(0, int(work.right - rc.right)), std::min(0, int(work.bottom - rc.bottom)));
    rc.OffsetRect(std::max(0, int(work.left - rc.left)), std::max(0, int(work.top - rc.top)));
    return rc;
}

CRect PopupUnderClick(const RECT& rcField, POINT ptClick, SIZE size)
{
    // A click at x = 30 in a field whose left is 200 lies at 230 on the screen; a popup 100 wide
    // then opens at 230 - 50 + 1 = 181.
    const POINT click{rcField.left + ptClick.x, rcField.top + ptClick.y};
    return PopupOnWorkArea(CRect(CPoint(click.x - size.cx / 2 + 1, click.y + 1), size), click);
}
