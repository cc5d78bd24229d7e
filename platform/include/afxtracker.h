// CRectTracker: the rubber band that a window tracks while the left button is held, and the outline and
// handles of a rectangle drawn on a DC.
//
// TrackRubberBand captures the mouse and runs its own loop until the button is released; every other
// message goes on being dispatched meanwhile (timers, posted messages, painting). The band is drawn with
// XOR on the window, so drawing it twice removes it. It returns TRUE only when the rectangle changed: a
// press and release without a mouse move, the Escape key, the right button or a lost capture leave m_rect as
// it was and return FALSE. While banding the rectangle keeps at least m_sizeMin in each direction (growing
// towards the side the mouse went), as on Windows; the band may be inverted, so callers normalise it.
// Unlike Windows, the Escape key is not taken away from the focus window: it cancels the band and still
// reaches that window. While tracking, GetCapture() names a hidden child of the tracked window that
// receives the band's mouse input.
#pragma once

#include "afxwnd.h"

class CRectTracker
{
public:
    // Style bits of m_nStyle.
    enum StyleFlags
    {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32,
    };

    CRectTracker();
    CRectTracker(LPCRECT lpSrcRect, UINT nStyle);
    virtual ~CRectTracker();

    CRect m_rect;      // the tracked rectangle, in the client coordinates of the window it belongs to
    UINT m_nStyle = 0; // StyleFlags
    int m_nHandleSize; // size of the resize handles in pixels (4 by default)
    CSize m_sizeMin;   // smallest band while tracking (twice the handle size by default)

    // Draws the outline (solid or dotted black line one pixel outside m_rect), the hatching and the resize
    // handles that m_nStyle asks for. The DC's state is restored afterwards.
    void Draw(CDC* pDC) const;
    // Tracks a band from point (client coordinates of pWnd) until the left button is released.
    BOOL TrackRubberBand(CWnd* pWnd, CPoint point, BOOL bAllowInvert = TRUE);

    // Overridables.
    // Draws (and, the second time, removes) the band while tracking; by default an XOR outline.
    virtual void DrawTrackerRect(LPCRECT lpRect, CWnd* pWndClipTo, CDC* pDC, CWnd* pWnd);
    // Lets a derived tracker correct the rectangle after each mouse move; by default enforces m_sizeMin.
    virtual void AdjustRect(int nHandle, LPRECT lpRect);
    // Called whenever the band changed; rectOld is the previous one.
    virtual void OnChangedRect(const CRect& rectOld);

protected:
    BOOL m_bAllowInvert = FALSE;
    BOOL m_bErase = FALSE;      // the band being drawn is the erase of the previous one
    BOOL m_bFinalErase = FALSE; // the last erase, at the end of tracking

private:
    void Construct();
};
