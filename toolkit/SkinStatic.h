// The text label of every dialog: its own font, a normal and a hover text colour on a transparent background,
// an optional background bitmap stretched under the text and an optional mark bitmap shown in its right
// 9 pixels while the pointer is over it; its text is shown as it is (an ampersand is a character). Labels get
// mouse messages only with SS_NOTIFY in their template.
#pragma once

#include "SkinPaint.h"

#include <functional>

// What a label shows of a text that may be wider than nWidth (widths as measure gives them): the whole text
// when it fits; else "..." and the longest end of it that fits, starting at a "/" where the end holds one
// (so a path shows whole folder names and always the folder it names), never inside a character.
CString SkinTextEndToFit(const CString& text, int nWidth, const std::function<int(const CString&)>& measure);

class CSkinStatic : public CStatic
{
    DECLARE_MESSAGE_MAP()

public:
    CSkinStatic();
    ~CSkinStatic() override;

    // Font face (at most 31 characters), size by the font rule, weight 700 when bBold else 400; the colours;
    // redraws at once; then the hover-mark flag. crExtra is not used.
    void SetTextStyle(COLORREF crHover, COLORREF crNormal, COLORREF crExtra, BYTE bHoverMark, BOOL bBold,
                      int nPointSize, CString strFace);
    // The look of a value field or a picker cell: the skin's bold 9-point face in crText. A lit value keeps
    // its own colour, for the hover colour of the dark strips (cyan) does not read on the light field; the
    // hover mark, with bHoverMark, shows that it is lit.
    void SetValueStyle(COLORREF crText, BYTE bHoverMark);
    // Slot 0 background (stretched), slot 1 hover mark. When it loaded and the window exists, the label takes
    // the bitmap's size with its top-left corner kept.
    BOOL SetBitmap(int nIndex, UINT nBitmapId);
    // Sets the text and repaints the background under it.
    void SetText(LPCTSTR lpszText);
    // With bShowEnd, a text wider than the label (less its hover mark) shows its end after "..." and is drawn
    // as it is (an ampersand is a character); the window text stays whole.
    void SetShowEnd(BOOL bShowEnd);

    void PreSubclassWindow() override;

    COLORREF m_crHover;
    COLORREF m_crNormal;
    HBRUSH m_hBrush = nullptr;
    LOGFONT m_lf{};
    CFont m_font;
    CBitmap m_bitmap[2];
    HBITMAP m_hBitmap[2] = {nullptr, nullptr};
    BOOL m_bHover = FALSE;
    BYTE m_bHoverMark = 0;
    POINT m_ptClick{0, 0};
    BOOL m_bShowEnd = FALSE;

protected:
    afx_msg void OnPaint();
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
};
