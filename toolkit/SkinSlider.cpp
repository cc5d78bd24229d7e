/*
 * Implements two static controls drawn from bitmaps: a slider moved with the mouse and a progress
 * bar with an optional percentage text. In the slider, mouse messages go through MoveThumb, which
 * turns a pixel into a position, stores it with SetPos and posts it to the parent; OnPaint turns
 * the position back into a pixel. The progress bar is driven by its owner through SetRange and
 * SetPos, which update position and text together under a lock that OnPaint and GetText also take.
 * The setters do not draw: where a repaint is wanted they invalidate the window, and OnPaint
 * composes the picture off-screen.
 */
#include "SkinSlider.h"

#include "SkinPaint.h"

#include <algorithm>
#include <cmath>

// ---- masks ------------------------------------------------------------------------------------------------
BOOL BuildTransparencyMask(CBitmap& bitmap, CBitmap& mask, COLORREF crTransparent, int x, int y)
{
    // Changes both bitmaps: a pixel of the key colour becomes white in the mask and black in the
    // image itself. ANDing the mask and then ORing the image thus leaves the destination untouched
    // at those pixels, and replaces it elsewhere.
    BITMAP bm{};
    if (!bitmap.GetSafeHandle() || !bitmap.GetBitmap(&bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return FALSE;
    mask.DeleteObject();
    if (!mask.CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr))
        return FALSE;
    CDC dcImage, dcMask;
    if (!dcImage.CreateCompatibleDC(nullptr) || !dcMask.CreateCompatibleDC(nullptr))
        return FALSE;
    CBitmap* pOldImage = dcImage.SelectObject(&bitmap);
    CBitmap* pOldMask = dcMask.SelectObject(&mask);
    COLORREF key = crTransparent;
    // The key is read before the loop starts to blacken pixels. The clamp keeps x and y inside the
    // bitmap, where GetPixel has a colour to return.
    if (crTransparent == SKIN_TRANSPARENT_FROM_PIXEL)
        key = dcImage.GetPixel(std::clamp(x, 0, int(bm.bmWidth) - 1), std::clamp(y, 0, int(bm.bmHeight) - 1));
    for (int row = 0; row < bm.bmHeight; ++row)
        for (int col = 0; col < bm.bmWidth; ++col)
        {
            if ((dcImage.GetPixel(col, row) & 0xFFFFFF) == (key & 0xFFFFFF))
            {
                dcMask.SetPixelV(col, row, RGB(255, 255, 255));
                dcImage.SetPixelV(col, row, RGB(0, 0, 0));
            }
            else
                dcMask.SetPixelV(col, row, RGB(0, 0, 0));
        }
    dcImage.SelectObject(pOldImage);
    dcMask.SelectObject(pOldMask);
    return TRUE;
}

namespace
{
// Copies a block of a bitmap into pDC, through its mask when one is given (SRCAND, then SRCPAINT).
void BlitBitmap(CDC* pDC, CDC& dcSrc, CBitmap& bitmap, CBitmap* pMask, int x, int y, int cx, int cy, int xSrc,
                int ySrc)
{
    // An empty block is normal here: with the thumb at either end of the control, one of the two
    // channel parts can have no width.
    if (cx <= 0 || cy <= 0 || !bitmap.GetSafeHandle())
        return;
    if (pMask && pMask->GetSafeHandle())
    {
        CBitmap* pOld = dcSrc.SelectObject(pMask);
        // The one-bit mask takes its colours from pDC, background colour for white and text colour
        // for black, so pDC needs a white background and black text for this step to work.
        pDC->BitBlt(x, y, cx, cy, &dcSrc, xSrc, ySrc, SRCAND);
        dcSrc.SelectObject(&bitmap);
        pDC->BitBlt(x, y, cx, cy, &dcSrc, xSrc, ySrc, SRCPAINT);
        dcSrc.SelectObject(pOld);
    }
    else
    {
        CBitmap* pOld = dcSrc.SelectObject(&bitmap);
        pDC->BitBlt(x, y, cx, cy, &dcSrc, xSrc, ySrc, SRCCOPY);
        dcSrc.SelectObject(pOld);
    }
}

// On failure cx and cy keep their earlier values.
BOOL SizeOf(CBitmap& bitmap, int& cx, int& cy)
{
    BITMAP bm{};
    if (!bitmap.GetBitmap(&bm))
        return FALSE;
    cx = bm.bmWidth;
    cy = bm.bmHeight;
    return TRUE;
}
} // namespace

// ---- CSkinSlider ------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CSkinSlider, CStatic)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_GETDLGCODE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CSkinSlider::CSkinSlider() = default;

CSkinSlider::~CSkinSlider() = default;

void CSkinSlider::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    // A static control sees the mouse only with SS_NOTIFY.
    ModifyStyle(0, SS_NOTIFY);
}

void CSkinSlider::ReleaseChannelBitmaps()
{
    m_bmChannel.DeleteObject();
    m_bmChannelMask.DeleteObject();
    m_bmChannelActive.DeleteObject();
    m_bmChannelActiveMask.DeleteObject();
}

void CSkinSlider::ReleaseThumbBitmaps()
{
    m_bmThumb.DeleteObject();
    m_bmThumbMask.DeleteObject();
    m_bmThumbActive.DeleteObject();
    m_bmThumbActiveMask.DeleteObject();
}

BOOL CSkinSlider::SetChannelBitmaps(UINT idChannel, UINT idActiveChannel, BOOL bTransparent,
                                    COLORREF crTransparent, int x, int y)
{
    // Id 0 takes the channel away; the control keeps its current size.
    if (idChannel == 0)
    {
        m_bChannel = FALSE;
        ReleaseChannelBitmaps();
        return TRUE;
    }
    // The old bitmaps go first because LoadBitmap needs an object with no handle attached. If
    // loading then fails, the channel bitmaps stay empty, and BlitBitmap skips an empty bitmap.
    ReleaseChannelBitmaps();
    if (!m_bmChannel.LoadBitmap(idChannel))
        return FALSE;
    if (bTransparent)
        BuildTransparencyMask(m_bmChannel, m_bmChannelMask, crTransparent, x, y);
    if (idActiveChannel != 0)
    {
        if (!m_bmChannelActive.LoadBitmap(idActiveChannel))
        {
            ReleaseChannelBitmaps();
            return FALSE;
        }
        if (bTransparent)
            BuildTransparencyMask(m_bmChannelActive, m_bmChannelActiveMask, crTransparent, x, y);
        m_bChannelActive = TRUE;
    }
    else
        m_bChannelActive = FALSE;
    // The normal channel sets the size for both: OnPaint copies the active one with the same width
    // and height, so the two bitmaps should match.
    SizeOf(m_bmChannel, m_nWidth, m_nHeight);
    if (m_hWnd)
    {
        // The control takes the size of its channel bitmap and keeps its place. m_rect follows,
        // since OnPaint covers exactly that rectangle.
        SetWindowPos(nullptr, 0, 0, m_nWidth, m_nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        GetClientRect(&m_rect);
    }
    else
        m_rect.SetRect(0, 0, m_nWidth, m_nHeight);
    m_bTransparentChannel = bTransparent;
    m_bChannel = TRUE;
    return TRUE;
}

BOOL CSkinSlider::SetThumbBitmaps(UINT idThumb, UINT idActiveThumb, BOOL bTransparent, COLORREF crTransparent,
                                  int x, int y)
{
    if (idThumb == 0)
    {
        m_bThumb = FALSE;
        ReleaseThumbBitmaps();
        return TRUE;
    }
    ReleaseThumbBitmaps();
    if (!m_bmThumb.LoadBitmap(idThumb))
        return FALSE;
    if (bTransparent)
        BuildTransparencyMask(m_bmThumb, m_bmThumbMask, crTransparent, x, y);
    if (idActiveThumb != 0)
    {
        if (!m_bmThumbActive.LoadBitmap(idActiveThumb))
        {
            ReleaseThumbBitmaps();
            return FALSE;
        }
        if (bTransparent)
            BuildTransparencyMask(m_bmThumbActive, m_bmThumbActiveMask, crTransparent, x, y);
        m_bThumbActive = TRUE;
    }
    else
        m_bThumbActive = FALSE;
    // These sizes also set the scale in Pos2Pixel and Pixel2Pos and the grab area in
    // OnLButtonDown.
    SizeOf(m_bmThumb, m_nThumbWidth, m_nThumbHeight);
    m_bTransparentThumb = bTransparent;
    m_bThumb = TRUE;
    return TRUE;
}

void CSkinSlider::SetRange(int nMin, int nMax, BOOL bRedraw)
{
    // m_nPos is left as it is; the next SetPos brings it into the new range.
    m_nMin = nMin;
    m_nMax = nMax;
    if (bRedraw && m_hWnd)
        Invalidate(FALSE);
}

void CSkinSlider::SetPos(int nPos)
{
    // The lower limit is applied last, so it wins if the range is reversed. The parent is not told
    // from here; the mouse handlers do that.
    nPos = std::min(nPos, m_nMax.load());
    nPos = std::max(nPos, m_nMin.load());
    m_nPos = nPos;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CSkinSlider::SetMargin(int nLeft, int nTop, int nRight, int nBottom)
{
    m_nMarginLeft = nLeft;
    m_nMarginTop = nTop;
    m_nMarginRight = nRight;
    m_nMarginBottom = nBottom;
}

void CSkinSlider::SetDrawFocusRect(BOOL bDraw, BOOL bRedraw)
{
    m_bDrawFocusRect = bDraw;
    if (bRedraw && m_hWnd)
        Invalidate(FALSE);
}

int CSkinSlider::Pos2Pixel(int nPos) const
{
    // Returns the x of the thumb's centre, not of its left edge. With a width of 220, a thumb of
    // 20, no margins and a range of 0 to 100, the track is 200 pixels, so position 25 gives 10 +
    // 50 = 60.
    const int half = m_nThumbWidth / 2;
    const double range = double(m_nMax) - double(m_nMin);
    const double track = double(m_nWidth - m_nMarginRight - m_nThumbWidth - m_nMarginLeft);
    // An empty range has no scale: the thumb rests at the left end instead of dividing by zero.
    if (range == 0.0)
        return half + m_nMarginLeft;
    double offset = std::trunc((double(nPos) - double(m_nMin)) / range * track);
    // Limits the value before the conversion, because a double outside the range of int has no
    // defined result.
    offset = std::clamp(offset, -1e9, 1e9);
    return half + m_nMarginLeft + int(offset);
}

int CSkinSlider::Pixel2Pos(int nPixel) const
{
    // The inverse of Pos2Pixel, rounded toward zero. With the same numbers pixel 60 gives 25, and
    // pixel 61 gives 25.5 and so 25 again. A thumb that fills the whole track leaves only the
    // minimum.
    const int half = m_nThumbWidth / 2;
    const double track = double(m_nWidth - m_nMarginRight - m_nMarginLeft - m_nThumbWidth);
    if (track == 0.0)
        return m_nMin;
    double pos = std::trunc(
        (double(nPixel) - half - m_nMarginLeft) / track * (double(m_nMax) - double(m_nMin)) + double(m_nMin));
    pos = std::clamp(pos, -2147483648.0, 2147483647.0);
    return int(pos);
}

void CSkinSlider::PostToParent(UINT nMsg) const
{
    // Posted rather than sent, so the mouse handler does not wait for the parent. The message
    // carries the control's id and the position at the time of posting.
    HWND hParent = ::GetParent(m_hWnd);
    if (hParent)
        ::PostMessage(hParent, nMsg, WPARAM(::GetDlgCtrlID(m_hWnd)), LPARAM(m_nPos.load()));
}

void CSkinSlider::MoveThumb(int x)
{
    const int half = m_nThumbWidth / 2;
    // Takes off the distance between the mouse and the thumb's centre at the press, then keeps the
    // whole thumb between the margins. A thumb at 60 grabbed at 64 has offset 4, so moving the
    // mouse to 84 asks for centre 80.
    int p = x - m_nMouseOffset;
    p = std::max(p, m_nMarginLeft + half);
    p = std::min(p, m_nWidth - m_nMarginRight - half);
    if (p != Pos2Pixel(m_nPos))
    {
        SetPos(Pixel2Pos(p));
        // Posted even when the position did not change (a one-pixel move may round to the same value).
        PostToParent(WM_SLIDER_DRAG);
    }
}

void CSkinSlider::OnPaint()
{
    CPaintDC dc(this);
    // A transparent channel starts from the background colour rather than from what the window shows now,
    // so the thumb's previous place never shows through.
    CMemoryDC mem(&dc, &m_rect, FALSE);
    // Local objects are destroyed in reverse order, so mem copies its picture to the window after
    // dcSrc is gone and while dc still exists. The early return below also runs that copy.
    CDC dcSrc;
    if (!dcSrc.CreateCompatibleDC(&dc))
        return;
    const int W = m_nWidth, H = m_nHeight;
    const int p = Pos2Pixel(m_nPos);
    if (m_bChannel)
    {
        CBitmap* pMask = m_bTransparentChannel ? &m_bmChannelMask : nullptr;
        if (m_bChannelActive)
        {
            // The active channel fills the part left of the thumb's centre and the normal one the
            // rest. Each part is read from the same x it is drawn at, so the patterns line up:
            // with p = 60 the active part covers 0 to 59.
            const int split = std::clamp(p, 0, W);
            BlitBitmap(&mem, dcSrc, m_bmChannel, pMask, split, 0, W - split, H, split, 0);
            BlitBitmap(&mem, dcSrc, m_bmChannelActive,
                       m_bTransparentChannel ? &m_bmChannelActiveMask : nullptr, 0, 0, split, H, 0, 0);
        }
        else
            BlitBitmap(&mem, dcSrc, m_bmChannel, pMask, 0, 0, W, H, 0, 0);
    }
    if (m_bThumb)
    {
        const bool active = m_bThumbActive && m_bLButtonDown;
        CBitmap& thumb = active ? m_bmThumbActive : m_bmThumb;
        CBitmap* pMask = m_bTransparentThumb ? (active ? &m_bmThumbActiveMask : &m_bmThumbMask) : nullptr;
        // Half the thumb's width is taken off again because p is its centre.
        BlitBitmap(&mem, dcSrc, thumb, pMask, p - m_nThumbWidth / 2, m_nMarginTop, m_nThumbWidth,
                   m_nThumbHeight, 0, 0);
    }
    if (m_bDrawFocusRect && m_bFocus)
        mem.DrawFocusRect(&m_rect);
}

BOOL CSkinSlider::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased, which avoids flicker: OnPaint covers the area in one copy.
    return TRUE;
}

void CSkinSlider::OnLButtonDown(UINT nFlags, CPoint point)
{
    // With the capture, moves and the button's release reach the slider even when the mouse has
    // left it.
    SetCapture();
    SetFocus();
    m_bLButtonDown = TRUE;
    const int centre = Pos2Pixel(m_nPos);
    // A press on the thumb keeps its distance from the centre, so the thumb does not jump. A press
    // elsewhere uses offset 0 and brings the centre to the mouse, as far as the margins allow.
    if (std::abs(point.x - centre) <= m_nThumbWidth / 2)
        m_nMouseOffset = point.x - centre;
    else
        m_nMouseOffset = 0;
    // Moving first means that WM_SLIDER_PRESS carries the new position. If the thumb moved, its
    // WM_SLIDER_DRAG is posted before the press message.
    MoveThumb(point.x);
    Invalidate(FALSE);
    PostToParent(WM_SLIDER_PRESS);
    CStatic::OnLButtonDown(nFlags, point);
}

void CSkinSlider::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_bLButtonDown)
        MoveThumb(point.x);
    CStatic::OnMouseMove(nFlags, point);
}

void CSkinSlider::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (GetCapture() == this)
        ReleaseCapture();
    m_bLButtonDown = FALSE;
    Invalidate(FALSE);
    PostToParent(WM_SLIDER_RELEASE);
    // The focus rectangle goes away after a drag, though the slider keeps the keyboard focus.
    m_bFocus = FALSE;
    Invalidate(FALSE);
    CStatic::OnLButtonUp(nFlags, point);
}

void CSkinSlider::OnSetFocus(CWnd* pOldWnd)
{
    m_bFocus = TRUE;
    Invalidate(FALSE);
    CStatic::OnSetFocus(pOldWnd);
}

void CSkinSlider::OnKillFocus(CWnd* pNewWnd)
{
    m_bFocus = FALSE;
    Invalidate(FALSE);
    CStatic::OnKillFocus(pNewWnd);
}

UINT CSkinSlider::OnGetDlgCode()
{
    // The arrows stay with the slider (no key moves it), so the dialog does not move the focus with them.
    if (GetKeyState(VK_TAB) >= 0)
        return DLGC_WANTARROWS;
    // While Tab is down the standard answer is given, so the dialog can still move the focus on.
    return CStatic::OnGetDlgCode();
}

void CSkinSlider::OnDestroy()
{
    ReleaseChannelBitmaps();
    ReleaseThumbBitmaps();
    // With both flags off, a late OnPaint skips the channel and the thumb.
    m_bChannel = FALSE;
    m_bThumb = FALSE;
    CStatic::OnDestroy();
}

// ---- CSkinProgress ----------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CSkinProgress, CStatic)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSkinProgress::CSkinProgress() = default;

CSkinProgress::~CSkinProgress() = default;

void CSkinProgress::SetRange(int nMin, int nMax, BOOL bRedraw)
{
    {
        // Position, percentage and text change under one lock, so that a reader of the text does
        // not meet a half-written string. The lock is released before the window is invalidated.
        std::lock_guard<std::mutex> lk(m_csText);
        m_nMin = nMin;
        m_nMax = nMax;
        m_nPos = 0;
        m_fPercent = 0.0f;
        m_strText = "0 %";
    }
    if (bRedraw && m_hWnd)
        Invalidate(FALSE);
}

void CSkinProgress::SetPos(int nPos)
{
    {
        std::lock_guard<std::mutex> lk(m_csText);
        nPos = std::min(nPos, m_nMax.load());
        nPos = std::max(nPos, m_nMin.load());
        m_nPos = nPos;
        // The text is formatted only while it is shown: position 30 in a range of 0 to 120 gives
        // "25.0 %". After the text is switched on, the string stays as it was until the next
        // SetPos or SetRange.
        if (m_bShowPercent)
        {
            const double range = double(m_nMax) - double(m_nMin);
            // An empty range shows 0 rather than the result of dividing by zero.
            const double percent = range != 0.0 ? (double(nPos) - double(m_nMin)) * 100.0 / range : 0.0;
            m_fPercent = float(percent);
            m_strText.Format("%.1f ", percent);
            m_strText += "%";
        }
    }
    if (m_hWnd)
        Invalidate(FALSE);
}

void CSkinProgress::SetPercentText(BOOL bShow, COLORREF crText)
{
    std::lock_guard<std::mutex> lk(m_csText);
    m_bShowPercent = bShow;
    m_crText = crText;
}

BOOL CSkinProgress::SetBackBitmap(UINT nBitmapId, int)
{
    m_bmpBack.DeleteObject();
    // Cleared so that a failed load leaves no old frame size behind. OnPaint takes the frame width
    // and height for the bar from this bitmap too, so without it the bar is not drawn either.
    m_bmBack = BITMAP{};
    if (!m_bmpBack.LoadBitmap(nBitmapId))
        return FALSE;
    m_bmpBack.GetBitmap(&m_bmBack);
    return TRUE;
}

BOOL CSkinProgress::SetBarBitmap(UINT nBitmapId)
{
    // The bar has to be laid out like the background: left end, middle and right end as frames of
    // the same width and height.
    m_bmpBar.DeleteObject();
    return m_bmpBar.LoadBitmap(nBitmapId);
}

CString CSkinProgress::GetText() const
{
    std::lock_guard<std::mutex> lk(m_csText);
    return m_strText;
}

int CSkinProgress::FillRight(int nClientWidth) const
{
    // Returns where the stretched middle part ends. With a client width of 200, frames of 10 and a
    // range of 0 to 98, the divisor is 100, so position 50 gives 10 + 95 = 105. Position 97 would
    // give 194 and is held at 190, which keeps the right end free until the maximum is reached.
    const int fw = m_bmBack.bmWidth / m_nFrames;
    const double range = double(m_nMax) - double(m_nMin) + 2.0;
    if (range <= 0.0)
        return fw;
    const int right =
        fw + int(std::trunc(double(nClientWidth - fw) * (double(m_nPos) - double(m_nMin)) / range));
    return std::min(right, nClientWidth - fw);
}

void CSkinProgress::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    const int W = rc.Width();
    CDC mem;
    CBitmap canvas;
    if (!mem.CreateCompatibleDC(&dc) ||
        !canvas.CreateCompatibleBitmap(&dc, std::max(W, 1), std::max(rc.Height(), 1)))
        return;
    const int saved = mem.SaveDC();
    CBitmap* pOldCanvas = mem.SelectObject(&canvas);
    CDC dcSrc;
    dcSrc.CreateCompatibleDC(&dc);
    const int fw = m_bmBack.bmWidth / m_nFrames;
    const int h = m_bmBack.bmHeight;
    // Read once, so that the comparisons below agree with one another even if the position changes
    // meanwhile.
    const int pos = m_nPos, nMin = m_nMin, nMax = m_nMax;
    if (m_bmpBack.GetSafeHandle())
    {
        CBitmap* pOld = dcSrc.SelectObject(&m_bmpBack);
        mem.BitBlt(0, 0, fw, h, &dcSrc, 0, 0, SRCCOPY);
        // The two ends keep their width and the middle frame is stretched between them, so one
        // bitmap serves a control of varying width.
        mem.StretchBlt(fw, 0, W - 2 * fw, h, &dcSrc, fw, 0, fw, h, SRCCOPY);
        mem.BitBlt(W - fw, 0, fw, h, &dcSrc, 2 * fw, 0, SRCCOPY);
        dcSrc.SelectObject(pOld);
    }
    if (m_bmpBar.GetSafeHandle())
    {
        CBitmap* pOld = dcSrc.SelectObject(&m_bmpBar);
        // The bar grows in stages. For a range of 0 to 100, position 0 draws nothing, 1 the left
        // end, 2 to 99 the left end and a growing middle, and 100 the full bar with its right end.
        if (pos > nMin)
            mem.BitBlt(0, 0, fw, h, &dcSrc, 0, 0, SRCCOPY);
        if (nMin + 1 < pos && pos < nMax)
        {
            const int right = FillRight(W);
            // A middle part without positive width is left out, since StretchBlt mirrors the
            // picture for a negative width.
            if (right > fw)
                mem.StretchBlt(fw, 0, right - fw, h, &dcSrc, fw, 0, fw, h, SRCCOPY);
        }
        if (pos == nMax)
        {
            mem.StretchBlt(fw, 0, W - 2 * fw, h, &dcSrc, fw, 0, fw, h, SRCCOPY);
            mem.BitBlt(W - fw, 0, fw, h, &dcSrc, 2 * fw, 0, SRCCOPY);
        }
        dcSrc.SelectObject(pOld);
    }
    {
        // Held while drawing, because SetPos may replace the string from another thread.
        std::lock_guard<std::mutex> lk(m_csText);
        if (m_bShowPercent)
        {
            mem.SetBkMode(TRANSPARENT);
            mem.SetTextColor(m_crText);
            CRect rcText = rc;
            mem.DrawText(m_strText, &rcText, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
    dc.BitBlt(0, 0, W, rc.Height(), &mem, 0, 0, SRCCOPY);
    // canvas is declared after mem and so destroyed before it; it must be out of the DC by then.
    mem.SelectObject(pOldCanvas);
    mem.RestoreDC(saved);
}

BOOL CSkinProgress::OnEraseBkgnd(CDC*)
{
    // OnPaint copies over the whole client area, so erasing first would only add flicker.
    return TRUE;
}
