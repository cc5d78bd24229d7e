// The edit fields of the system: a white background, a text colour chosen by the dialog and, for five of the
// six classes, a filter on the characters that can go in.
//
// The filter applies to typed characters (WM_CHAR: a refused character is dropped, including the control
// characters of the Ctrl shortcuts it does not accept) and to pasted text (WM_PASTE from the context menu,
// Shift+Insert or an accepted Ctrl+V): refused characters of the clipboard's text are left out, the rest
// goes in. Only CColorEdit takes every character.
#pragma once

#include "afxwin.h"

#include <string>

// The filter tables (character codes; UTF-8 text is taken character by character).
namespace SkinEditFilter
{
// Backspace, blank, - . / @ _, digits, letters A-Z a-z, and code 127.
bool IdChar(UINT ch);
// As IdChar, plus ~ ! # $.
bool IdExChar(UINT ch);
// Backspace, digits, code 127.
bool NumberChar(UINT ch);
// Everything but \ / : * ? " < > |.
bool FileNameChar(UINT ch);
// As IdChar; with bDbcs also every code above 127.
bool TextChar(UINT ch, bool bDbcs);
// The characters of text that a filter lets in: control characters never (they are editing commands when
// typed), refused ones neither.
std::string FilterText(const std::string& text, bool (*accept)(UINT ch, bool bExtra), bool bExtra);
} // namespace SkinEditFilter

class CIdEdit : public CEdit
{
    DECLARE_MESSAGE_MAP()

public:
    CIdEdit();
    ~CIdEdit() override;
    // Sets the text colour; does not repaint.
    void SetTextColor(COLORREF crText) { m_crText = crText; }

    CBrush m_brBack;
    COLORREF m_crText = 0;

protected:
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg LRESULT OnPaste(WPARAM wParam, LPARAM lParam);
};

class CIdEditEx : public CIdEdit
{
    DECLARE_MESSAGE_MAP()

public:
    CIdEditEx();
    ~CIdEditEx() override;

protected:
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg LRESULT OnPaste(WPARAM wParam, LPARAM lParam);
};

class CNumberEdit : public CEdit
{
    DECLARE_MESSAGE_MAP()

public:
    CNumberEdit();
    ~CNumberEdit() override;
    void SetTextColor(COLORREF crText) { m_crText = crText; }

    CBrush m_brBack;
    COLORREF m_crText = 0;

protected:
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg LRESULT OnPaste(WPARAM wParam, LPARAM lParam);
};

class CFileNameEdit : public CEdit
{
    DECLARE_MESSAGE_MAP()

public:
    CFileNameEdit();
    ~CFileNameEdit() override;
    void SetTextColor(COLORREF crText) { m_crText = crText; }

    CBrush m_brBack;
    COLORREF m_crText = 0;

protected:
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg LRESULT OnPaste(WPARAM wParam, LPARAM lParam);
};

class CTextEdit : public CEdit
{
    DECLARE_MESSAGE_MAP()

public:
    CTextEdit();
    ~CTextEdit() override;
    void SetTextColor(COLORREF crText) { m_crText = crText; }

    CBrush m_brBack;
    COLORREF m_crText = 0;
    // While TRUE, characters above code 127 pass the filter.
    BOOL m_bDbcs = FALSE;

protected:
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg LRESULT OnPaste(WPARAM wParam, LPARAM lParam);
};

class CColorEdit : public CEdit
{
    DECLARE_MESSAGE_MAP()

public:
    CColorEdit();
    ~CColorEdit() override;
    void SetTextColor(COLORREF crText) { m_crText = crText; }

    CBrush m_brBack;
    COLORREF m_crText = 0;

protected:
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
};
