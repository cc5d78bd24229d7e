// Bitmap push buttons: the whole look is one frame of a horizontal strip, chosen by the button's state.
//
// CSkinButton       strip button; tells its parent of press and release with WM_SKIN_BUTTON (sent, wParam =
//                   the button's HWND, lParam 0 press / 1 release) before the usual BN_CLICKED.
// CSkinTextButton   a CSkinButton with a caption whose colour follows the state; reports clicks by BN_CLICKED
//                   only.
// CSkinDayButton    a calendar day cell: caption, a has-recordings flag that enables hover, and up to three
//                   coloured marker dots; reports clicks by BN_CLICKED only.
//
// All three are bound to a dialog-template button (DDX_Control); subclassing makes it owner-drawn. Painting
// happens in WM_ERASEBKGND. SetState, Enable and Show may be called from worker threads: the state is stored
// at once and the window effects run on the GUI thread.
#pragma once

#include "SkinPaint.h"

#include <atomic>

#define WM_SKIN_BUTTON (WM_USER + 2000)

// Button state codes = the frame of the strip that is shown (frames 5 and 7 are painted when set).
enum SkinButtonState
{
    SKIN_NORMAL = 0,
    SKIN_SELECTED = 1,
    SKIN_HOVER = 2,
    SKIN_DISABLED = 3,
    SKIN_ALT = 4,
    SKIN_ALT_HOVER = 6,
};

class CSkinButton : public CButton
{
    DECLARE_MESSAGE_MAP()

public:
    CSkinButton();
    ~CSkinButton() override;

    // Loads the strip from the current resource module; when it loaded and the window exists, the window
    // takes the bitmap's full size with its top-left corner kept. FALSE (and no painting) when the id is
    // missing.
    BOOL SetBitmap(UINT nBitmapId);
    // Ignored while the button is disabled through Enable.
    void SetState(int nState);
    void Enable(BOOL bEnable);
    void Show(BOOL bShow);
    // NULL switches the tooltip off; any other text switches it on with that text.
    void SetToolTipText(LPCTSTR lpszText);

    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    CBitmap m_bitmap;
    CRgn m_rgn;
    CToolTipCtrl m_toolTip;
    HBITMAP m_hBitmap = nullptr;
    HCURSOR m_hCursorHand = nullptr;
    HCURSOR m_hCursorOther = nullptr;
    std::atomic<BOOL> m_bDisabledCursor{FALSE};
    std::atomic<BOOL> m_bEnabled{TRUE};
    std::atomic<int> m_nState{SKIN_NORMAL};

protected:
    // The frame that state nState shows (any state outside 0-7 shows frame 0).
    static int FrameOfState(int nState);
    void TrackLeave();

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
};

class CSkinTextButton : public CSkinButton
{
    DECLARE_MESSAGE_MAP()

public:
    CSkinTextButton();
    ~CSkinTextButton() override;

    using CWnd::SetFont;
    // The caption font from the window's current font (nothing happens when the window has none).
    void SetFont(int nPointSize, int nWidth, int nWeight, LPCTSTR lpszFace);
    // Takes effect at the next paint.
    void SetText(int nIndent, CString strText, BOOL bCenter);

    CFont m_font;
    int m_nFontHeight = 0;
    CString m_strText;
    int m_nIndent = 0;
    BOOL m_bCenter = FALSE;
    COLORREF m_crText[4] = {SKIN_BUTTON_TEXT_COLOR, SKIN_BUTTON_TEXT_COLOR, SKIN_BUTTON_TEXT_COLOR,
                            SKIN_BUTTON_TEXT_DISABLED};
    // The caption's font, smaller where the caption would not fit the button in m_font.
    CSkinFittedFont m_fit;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
};

class CSkinDayButton : public CSkinButton
{
    DECLARE_MESSAGE_MAP()

public:
    CSkinDayButton();
    ~CSkinDayButton() override;

    using CWnd::SetFont;
    // Face "Arial" whatever lpszFace says; the quality stays that of the window's font.
    void SetFont(int nPointSize, int nWeight, LPCTSTR lpszFace);
    void SetText(CString strText);

    CFont m_font;
    int m_nFontHeight = 0;
    CString m_strText;
    COLORREF m_crText[3] = {0, 0, 0}; // states 0 and 3, state 1, state 2
    BYTE m_bHasData = 0;
    BYTE m_byMark[3] = {0, 0, 0}; // red, green, blue marker dots
    // The caption's font, smaller where the caption would not fit the button in m_font.
    CSkinFittedFont m_fit;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
};
