// The skinned check box and radio button (also usable as a plain push button): owner-drawn from bitmaps,
// shaped by a mask bitmap, keeping its checked state itself (BM_GETCHECK / BM_SETCHECK).
//
// A radio button that becomes checked posts WM_RADIO_REPAINT to every other control of its dialog group;
// a checked CSkinCheckButton that receives it unchecks itself.
#pragma once

#include "afxwin.h"

#define WM_RADIO_REPAINT (WM_USER + 256)

class CSkinCheckButton : public CButton
{
    DECLARE_MESSAGE_MAP()

public:
    enum
    {
        TYPE_PUSH = 0,
        TYPE_CHECKBOX = 2,
        TYPE_RADIO = 4,
    };

    CSkinCheckButton();
    ~CSkinCheckButton() override;

    // Loads the looks whose id is not 0 from the current resource module (the disabled look falls back to
    // the normal one). nDrawMode: 0 own size, 1 stretched, 2 tiled. A mask (white = outside) becomes the
    // window region; with draw mode 0 the window takes the mask's size.
    BOOL SetBitmaps(UINT idNormal, UINT idChecked, UINT idHover, UINT idDisabled, UINT idFocus, UINT idMask,
                    short nDrawMode = 1, short bBorder = 0, short nFocusMargin = 0);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    BYTE m_bChecked = 0;
    int m_nType = TYPE_PUSH;
    BYTE m_bTracking = 0;
    BYTE m_bButtonDown = 0;
    CBitmap m_bmpNormal;
    CBitmap m_bmpChecked;
    CBitmap m_bmpDisabled;
    CBitmap m_bmpMask;
    CBitmap m_bmpHover;
    CBitmap m_bmpFocus;
    int m_nFocusMargin = 0;
    COLORREF m_crText;
    HRGN m_hRgn = nullptr;
    int m_bBorder = 0;
    int m_nDrawMode = 1;

protected:
    void PreSubclassWindow() override;

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg LRESULT OnGetCheck(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetCheck(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRadioRepaint(WPARAM wParam, LPARAM lParam);

private:
    void DrawImage(CDC* pDC, CBitmap& bitmap, const CRect& rc);
    // The state change of a click or Space: a check box toggles, a radio button checks.
    void ToggleByUser();
    bool CursorOverThis(CPoint screenPoint) const;
};

// The region of a mask bitmap: the union of the horizontal runs of pixels that are not white. NULL when the
// mask has no such pixel or cannot be read.
HRGN RegionFromMask(CBitmap& mask);
