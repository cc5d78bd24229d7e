// The standard controls: CButton ("Button"), CStatic ("Static"), CEdit ("Edit").
//
// Button: BN_CLICKED reaches the parent (a sent WM_COMMAND) only for a press and release over the button;
// BS_OWNERDRAW buttons draw in DrawItem through the parent's reflected WM_DRAWITEM. Static: without
// SS_NOTIFY it is transparent to the mouse; with it, a press sends STN_CLICKED. Edit: single line; WM_CHAR
// reaches the control before the text changes, pastes arrive as WM_PASTE, EN_CHANGE follows every change
// (SetWindowText included).
#pragma once

#include "afxwnd.h"

class CButton : public CWnd
{
    DECLARE_MESSAGE_MAP()

public:
    CButton() = default;
    ~CButton() override;

    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    UINT GetState() const;
    void SetState(BOOL bHighlight);
    int GetCheck() const;
    void SetCheck(int nCheck);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HBITMAP GetBitmap() const;

    // Owner-drawn buttons draw here (called through the reflected WM_DRAWITEM).
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CStatic : public CWnd
{
    DECLARE_MESSAGE_MAP()

public:
    CStatic() = default;
    ~CStatic() override;

    BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xffff);
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HBITMAP GetBitmap() const;
};

class CEdit : public CWnd
{
    DECLARE_MESSAGE_MAP()

public:
    CEdit() = default;
    ~CEdit() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    void LimitText(int nChars = 0);
    void SetLimitText(UINT nMax);
    UINT GetLimitText() const;
    DWORD GetSel() const;
    void GetSel(int& nStartChar, int& nEndChar) const;
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE);
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    void SetPasswordChar(TCHAR ch);
    TCHAR GetPasswordChar() const;
    BOOL GetModify() const;
    void SetModify(BOOL bModified = TRUE);
    void Cut();
    void Copy();
    void Paste();
    void Clear();
    BOOL Undo();
    BOOL CanUndo() const;
};

class CScrollBar : public CWnd
{
public:
    CScrollBar() = default;
};
