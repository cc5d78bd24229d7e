// CRectTracker: rubber-band tracking with its own capture loop, and the drawing of a tracked rectangle.
//
// Mouse input reaches the window that holds the capture straight from the window system, not through a
// queue a loop could filter. The tracker therefore captures the mouse into a small hidden child window of
// its own, placed at the tracked window's client origin: that sink sees every move and button of the band
// while everything else (timers, posts, painting, the tracked window's own messages) goes on being
// dispatched by the loop, as on Windows.
#include "afxtracker.h"

#include "wndinternal.h"

#include <cstdlib>

namespace
{
// Handles of a rectangle as the tracker numbers them; only the bottom-right one is used for banding.
constexpr int kHitBottomRight = 2;

class TrackerSink : public CWnd
{
public:
    enum class Outcome
    {
        Tracking,
        Accepted,
        Cancelled,
    };

    explicit TrackerSink(std::function<void(UINT msg, CPoint pt)> onMouse) : m_onMouse(std::move(onMouse)) {}
    Outcome m_outcome = Outcome::Tracking;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message)
        {
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            if (m_outcome == Outcome::Tracking)
            {
                m_onMouse(message, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
                if (message == WM_LBUTTONUP)
                    m_outcome = Outcome::Accepted;
            }
            return 0;
        case WM_RBUTTONDOWN:
        case WM_CANCELMODE:
            if (m_outcome == Outcome::Tracking)
                m_outcome = Outcome::Cancelled;
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE && m_outcome == Outcome::Tracking)
                m_outcome = Outcome::Cancelled;
            return 0;
        case WM_SETCURSOR:
            return TRUE;
        default:
            return CWnd::WindowProc(message, wParam, lParam);
        }
    }

private:
    std::function<void(UINT, CPoint)> m_onMouse;
};
} // namespace

CRectTracker::CRectTracker()
{
    Construct();
}

CRectTracker::CRectTracker(LPCRECT lpSrcRect, UINT nStyle)
{
    Construct();
    if (lpSrcRect)
        m_rect = *lpSrcRect;
    m_nStyle = nStyle;
}

CRectTracker::~CRectTracker() = default;

void CRectTracker::Construct()
{
    m_rect.SetRectEmpty();
    m_nStyle = 0;
    m_nHandleSize = 4;
    m_sizeMin = CSize(m_nHandleSize * 2, m_nHandleSize * 2);
    m_bAllowInvert = FALSE;
    m_bErase = FALSE;
    m_bFinalErase = FALSE;
}

void CRectTracker::Draw(CDC* pDC) const
{
    if (!pDC || !pDC->GetSafeHdc())
        return;
    const int saved = pDC->SaveDC();
    pDC->SetMapMode(MM_TEXT);
    pDC->SetViewportOrg(0, 0);
    pDC->SetWindowOrg(0, 0);

    CRect rect = m_rect;
    rect.NormalizeRect();

    if (m_nStyle & (solidLine | dottedLine))
    {
        CPen dotted;
        HGDIOBJ oldPen;
        if (m_nStyle & dottedLine)
        {
            dotted.CreatePen(PS_DOT, 0, RGB(0, 0, 0));
            oldPen = ::SelectObject(pDC->GetSafeHdc(), dotted.m_hObject);
        }
        else
            oldPen = ::SelectObject(pDC->GetSafeHdc(), GetStockObject(BLACK_PEN));
        HGDIOBJ oldBrush = ::SelectObject(pDC->GetSafeHdc(), GetStockObject(NULL_BRUSH));
        const int oldRop = pDC->SetROP2(R2_COPYPEN);
        // The outline lies one pixel outside the rectangle.
        CRect outline = rect;
        outline.InflateRect(1, 1);
        pDC->Rectangle(outline.left, outline.top, outline.right, outline.bottom);
        pDC->SetROP2(oldRop);
        ::SelectObject(pDC->GetSafeHdc(), oldBrush);
        ::SelectObject(pDC->GetSafeHdc(), oldPen);
    }

    if (m_nStyle & (hatchInside | hatchedBorder))
    {
        CBrush hatch;
        hatch.CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 0));
        const int oldMode = pDC->SetBkMode(TRANSPARENT);
        if (m_nStyle & hatchInside)
            pDC->FillRect(&rect, &hatch);
        if (m_nStyle & hatchedBorder)
        {
            CRect outer = rect;
            outer.InflateRect(m_nHandleSize, m_nHandleSize);
            pDC->FillRect(CRect(outer.left, outer.top, outer.right, rect.top), &hatch);
            pDC->FillRect(CRect(outer.left, rect.bottom, outer.right, outer.bottom), &hatch);
            pDC->FillRect(CRect(outer.left, rect.top, rect.left, rect.bottom), &hatch);
            pDC->FillRect(CRect(rect.right, rect.top, outer.right, rect.bottom), &hatch);
        }
        pDC->SetBkMode(oldMode);
    }

    if (m_nStyle & (resizeInside | resizeOutside))
    {
        // Eight square handles: the corners and the middles of the sides.
        const int s = m_nHandleSize;
        const bool inside = (m_nStyle & resizeInside) != 0;
        const int xs[3] = {inside ? rect.left : rect.left - s, rect.left + (rect.Width() - s) / 2,
                           inside ? rect.right - s : rect.right};
        const int ys[3] = {inside ? rect.top : rect.top - s, rect.top + (rect.Height() - s) / 2,
                           inside ? rect.bottom - s : rect.bottom};
        for (int iy = 0; iy < 3; ++iy)
            for (int ix = 0; ix < 3; ++ix)
                if (ix != 1 || iy != 1)
                    pDC->FillSolidRect(xs[ix], ys[iy], s, s, RGB(0, 0, 0));
    }

    pDC->RestoreDC(saved);
}

void CRectTracker::DrawTrackerRect(LPCRECT lpRect, CWnd* pWndClipTo, CDC* pDC, CWnd* pWnd)
{
    (void)pWndClipTo;
    (void)pWnd;
    if (!lpRect || !pDC)
        return;
    CRect rect = *lpRect;
    rect.NormalizeRect();
    // Inverting twice restores the picture, so the same call draws and removes the band.
    HGDIOBJ oldPen = ::SelectObject(pDC->GetSafeHdc(), GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = ::SelectObject(pDC->GetSafeHdc(), GetStockObject(NULL_BRUSH));
    const int oldRop = pDC->SetROP2(R2_NOT);
    pDC->Rectangle(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
    pDC->SetROP2(oldRop);
    ::SelectObject(pDC->GetSafeHdc(), oldBrush);
    ::SelectObject(pDC->GetSafeHdc(), oldPen);
}

void CRectTracker::AdjustRect(int nHandle, LPRECT lpRect)
{
    if (nHandle != kHitBottomRight || !lpRect)
        return;
    // The band grows from its fixed top-left corner; a side shorter than the minimum is pushed out to it,
    // towards the side the mouse went (right or down when it has not moved in that direction).
    const int width = lpRect->right - lpRect->left;
    const int absWidth = m_bAllowInvert ? std::abs(width) : width;
    if (absWidth < m_sizeMin.cx)
    {
        const int sign = (m_bAllowInvert && width < 0) ? -1 : 1;
        lpRect->right = lpRect->left + sign * m_sizeMin.cx;
    }
    const int height = lpRect->bottom - lpRect->top;
    const int absHeight = m_bAllowInvert ? std::abs(height) : height;
    if (absHeight < m_sizeMin.cy)
    {
        const int sign = (m_bAllowInvert && height < 0) ? -1 : 1;
        lpRect->bottom = lpRect->top + sign * m_sizeMin.cy;
    }
}

void CRectTracker::OnChangedRect(const CRect& rectOld)
{
    (void)rectOld;
}

BOOL CRectTracker::TrackRubberBand(CWnd* pWnd, CPoint point, BOOL bAllowInvert)
{
    m_bAllowInvert = bAllowInvert;
    m_rect.SetRect(point.x, point.y, point.x, point.y);
    if (!pWnd || !::IsWindow(pWnd->m_hWnd) || !zr::IsGuiThread())
        return FALSE;

    const CRect rectSave = m_rect;
    BOOL bMoved = FALSE;
    HWND hWnd = pWnd->m_hWnd;

    auto onMouse = [&](UINT message, CPoint pt)
    {
        if (!::IsWindow(hWnd))
            return;
        const CRect rectOld = m_rect;
        m_rect.right = pt.x;
        m_rect.bottom = pt.y;
        if (!m_bAllowInvert)
        {
            m_rect.right = std::max(m_rect.right, m_rect.left);
            m_rect.bottom = std::max(m_rect.bottom, m_rect.top);
        }
        AdjustRect(kHitBottomRight, &m_rect);
        m_bFinalErase = message == WM_LBUTTONUP;
        CClientDC dc(pWnd);
        if (!rectOld.EqualRect(&m_rect) || m_bFinalErase)
        {
            if (bMoved)
            {
                m_bErase = TRUE;
                DrawTrackerRect(&rectOld, pWnd, &dc, pWnd);
            }
            OnChangedRect(rectOld);
            if (message != WM_LBUTTONUP)
                bMoved = TRUE;
        }
        if (m_bFinalErase)
            return;
        if (!rectOld.EqualRect(&m_rect))
        {
            m_bErase = FALSE;
            DrawTrackerRect(&m_rect, pWnd, &dc, pWnd);
        }
    };

    TrackerSink sink(onMouse);
    if (!sink.CreateEx(0, nullptr, "", WS_CHILD, 0, 0, 0, 0, hWnd, nullptr))
        return FALSE;
    HWND hSink = sink.m_hWnd;
    ::SetCapture(hSink);
    // Keys go to the focus window, which the band leaves alone; a press of Escape shows in the key's state
    // (its toggle bit flips with every press, so even a press released at once is seen).
    const SHORT escapeAtStart = GetKeyState(VK_ESCAPE);

    // Mouse positions reach the sink in its client coordinates, which are the tracked window's.
    zr::RunLoopUntil(
        [&]()
        {
            if (sink.m_outcome != TrackerSink::Outcome::Tracking)
                return true;
            if (!::IsWindow(hWnd) || !::IsWindow(hSink) || ::GetCapture() != hSink)
            {
                sink.m_outcome = TrackerSink::Outcome::Cancelled;
                return true;
            }
            const SHORT escape = GetKeyState(VK_ESCAPE);
            if ((escape & 0x8000) || ((escape ^ escapeAtStart) & 1))
            {
                sink.m_outcome = TrackerSink::Outcome::Cancelled;
                return true;
            }
            return false;
        });

    if (sink.m_outcome != TrackerSink::Outcome::Accepted)
    {
        if (bMoved && ::IsWindow(hWnd))
        {
            m_bErase = m_bFinalErase = TRUE;
            CClientDC dc(pWnd);
            DrawTrackerRect(&m_rect, pWnd, &dc, pWnd);
        }
        m_rect = rectSave;
    }
    if (::GetCapture() == hSink)
        ::ReleaseCapture();
    if (::IsWindow(hSink))
        sink.DestroyWindow();

    if (!bMoved)
        m_rect = rectSave;
    m_bFinalErase = FALSE;
    m_bErase = FALSE;
    return !rectSave.EqualRect(&m_rect);
}
