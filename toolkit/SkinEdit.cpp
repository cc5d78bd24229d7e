/*
 * Decides which characters may enter an edit field and supplies the fields' colours. A typed
 * character reaches the class's OnChar, which hands it to the edit only if the class's predicate
 * accepts it. A paste goes through OnPaste to PasteFiltered, where FilterText sifts the clipboard
 * text with the same predicate. A rule changed in SkinEditFilter therefore holds for typing and
 * pasting alike.
 */
#include "SkinEdit.h"

#include <cstring>

namespace SkinEditFilter
{
bool IdChar(UINT ch)
{
    if (ch == 8 || ch == 127 || ch == ' ' || ch == '-' || ch == '.' || ch == '/' || ch == '@' || ch == '_')
        return true;
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

bool IdExChar(UINT ch)
{
    return IdChar(ch) || ch == '~' || ch == '!' || ch == '#' || ch == '$';
}

bool NumberChar(UINT ch)
{
    // No sign or separator passes, so a pasted "-1.5" becomes "15".
    return ch == 8 || ch == 127 || (ch >= '0' && ch <= '9');
}

bool FileNameChar(UINT ch)
{
    // Codes from 0x80 up are accepted before strchr, which compares only the low byte: U+013A
    // would otherwise be taken for ':' (0x3A). Code 0 needs its own test because strchr finds the
    // string's terminator.
    return ch >= 0x80 || !strchr("\\/:*?\"<>|", int(ch)) || ch == 0;
}

bool TextChar(UINT ch, bool bDbcs)
{
    return IdChar(ch) || (bDbcs && ch > 127);
}

namespace
{
// The next character of UTF-8 text; an invalid sequence yields 0xFFFD for its first byte.
UINT NextChar(const std::string& s, size_t& i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 14, so three. A
    // continuation byte such as 0xA9 fits no case and gives 0.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + size_t(len) > s.size())
    {
        ++i;
        return 0xFFFD;
    }
    UINT cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k)
    {
        const auto c = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((c & 0xC0) != 0x80)
        {
            // Skips the lead byte alone, so the byte that broke the sequence is read again on its
            // own: in C3 41 the letter A survives.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += size_t(len);
    return cp;
}
} // namespace

std::string FilterText(const std::string& text, bool (*accept)(UINT ch, bool bExtra), bool bExtra)
{
    std::string out;
    size_t i = 0;
    while (i < text.size())
    {
        const size_t start = i;
        const UINT ch = NextChar(text, i);
        // A real U+FFFD takes three bytes in the text, so a length of one marks a decoding
        // failure. Without this test broken bytes would pass the filters that accept high codes.
        if (ch == 0xFFFD && i - start == 1 && static_cast<unsigned char>(text[start]) >= 0x80)
            continue; // a broken sequence never goes in
        if (ch < 0x20 || ch == 0x7F)
            continue;
        if (accept(ch, bExtra))
            out.append(text, start, i - start);
    }
    return out;
}
} // namespace SkinEditFilter

namespace
{
bool AcceptId(UINT ch, bool)
{
    return SkinEditFilter::IdChar(ch);
}
bool AcceptIdEx(UINT ch, bool)
{
    return SkinEditFilter::IdExChar(ch);
}
bool AcceptNumber(UINT ch, bool)
{
    return SkinEditFilter::NumberChar(ch);
}
bool AcceptFileName(UINT ch, bool)
{
    return SkinEditFilter::FileNameChar(ch);
}
bool AcceptText(UINT ch, bool bDbcs)
{
    return SkinEditFilter::TextChar(ch, bDbcs);
}

// Pastes the clipboard's text through a filter: as the edit's own paste, up to the first line break, but
// only with the characters that could have been typed.
void PasteFiltered(CEdit* pEdit, bool (*accept)(UINT, bool), bool bExtra)
{
    // ReplaceSel changes a read-only edit too, so the style has to be tested here.
    if (pEdit->GetStyle() & ES_READONLY)
        return;
    std::string text;
    if (!::OpenClipboard(pEdit->m_hWnd))
        return;
    if (HANDLE hData = ::GetClipboardData(CF_TEXT))
    {
        // The handle belongs to the clipboard, so the text is copied before CloseClipboard and the
        // handle is not freed. GlobalSize bounds the scan should the terminator be absent.
        if (const char* p = static_cast<const char*>(::GlobalLock(hData)))
            text.assign(p, strnlen(p, ::GlobalSize(hData)));
        ::GlobalUnlock(hData);
    }
    ::CloseClipboard();
    const size_t nl = text.find_first_of("\r\n");
    // Cut before filtering, because the filter drops CR and LF and would join the lines: "ab", CR
    // LF, "cd" gives "ab", not "abcd".
    if (nl != std::string::npos)
        text.resize(nl);
    std::string kept = SkinEditFilter::FilterText(text, accept, bExtra);
    // The edit's case style holds for pasted letters as for typed ones (the filters let in ASCII letters;
    // other characters have no case to change here).
    const DWORD dwStyle = pEdit->GetStyle();
    for (char& c : kept)
    {
        if ((dwStyle & ES_UPPERCASE) && c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if ((dwStyle & ES_LOWERCASE) && c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    // An empty replacement would delete the selection, so a paste with nothing acceptable leaves
    // the field as it is. TRUE makes the paste undoable.
    if (!kept.empty())
        pEdit->ReplaceSel(kept.c_str(), TRUE);
}

// The text background matches the white brush, so no boxes show behind the letters. The brush
// stays owned by the control; were its handle null, MFC would ask the parent for the colours
// instead.
HBRUSH EditCtlColor(CDC* pDC, COLORREF crText, CBrush& brBack)
{
    pDC->SetTextColor(crText);
    pDC->SetBkColor(RGB(255, 255, 255));
    return static_cast<HBRUSH>(brBack.GetSafeHandle());
}
} // namespace

// ---- CIdEdit ----------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CIdEdit, CEdit)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_CHAR()
    ON_MESSAGE(WM_PASTE, OnPaste)
END_MESSAGE_MAP()

CIdEdit::CIdEdit()
{
    m_brBack.CreateSolidBrush(RGB(255, 255, 255));
}
CIdEdit::~CIdEdit() = default;

HBRUSH CIdEdit::CtlColor(CDC* pDC, UINT)
{
    return EditCtlColor(pDC, m_crText, m_brBack);
}

void CIdEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (SkinEditFilter::IdChar(nChar))
        CEdit::OnChar(nChar, nRepCnt, nFlags);
}

LRESULT CIdEdit::OnPaste(WPARAM, LPARAM)
{
    // The edit's own paste is not called, as it would insert the unfiltered text.
    PasteFiltered(this, AcceptId, false);
    return 0;
}

// ---- CIdEditEx --------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CIdEditEx, CIdEdit)
    ON_WM_CHAR()
    ON_MESSAGE(WM_PASTE, OnPaste)
END_MESSAGE_MAP()

CIdEditEx::CIdEditEx() = default;
CIdEditEx::~CIdEditEx() = default;

void CIdEditEx::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Calls CEdit directly: CIdEdit::OnChar would filter again with IdChar and drop ~ ! # $.
    if (SkinEditFilter::IdExChar(nChar))
        CEdit::OnChar(nChar, nRepCnt, nFlags);
}

// Needs its own map entry, which MFC finds before the one in CIdEdit, whose handler would paste
// with the narrower filter.
LRESULT CIdEditEx::OnPaste(WPARAM, LPARAM)
{
    PasteFiltered(this, AcceptIdEx, false);
    return 0;
}

// ---- CNumberEdit ------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CNumberEdit, CEdit)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_CHAR()
    ON_MESSAGE(WM_PASTE, OnPaste)
END_MESSAGE_MAP()

CNumberEdit::CNumberEdit()
{
    m_brBack.CreateSolidBrush(RGB(255, 255, 255));
}
CNumberEdit::~CNumberEdit() = default;

HBRUSH CNumberEdit::CtlColor(CDC* pDC, UINT)
{
    return EditCtlColor(pDC, m_crText, m_brBack);
}

void CNumberEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (SkinEditFilter::NumberChar(nChar))
        CEdit::OnChar(nChar, nRepCnt, nFlags);
}

LRESULT CNumberEdit::OnPaste(WPARAM, LPARAM)
{
    PasteFiltered(this, AcceptNumber, false);
    return 0;
}

// ---- CFileNameEdit ----------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CFileNameEdit, CEdit)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_CHAR()
    ON_MESSAGE(WM_PASTE, OnPaste)
END_MESSAGE_MAP()

CFileNameEdit::CFileNameEdit()
{
    m_brBack.CreateSolidBrush(RGB(255, 255, 255));
}
CFileNameEdit::~CFileNameEdit() = default;

HBRUSH CFileNameEdit::CtlColor(CDC* pDC, UINT)
{
    return EditCtlColor(pDC, m_crText, m_brBack);
}

void CFileNameEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Control characters pass, so the clipboard shortcuts work (their paste is filtered below).
    if (SkinEditFilter::FileNameChar(nChar))
        CEdit::OnChar(nChar, nRepCnt, nFlags);
}

LRESULT CFileNameEdit::OnPaste(WPARAM, LPARAM)
{
    PasteFiltered(this, AcceptFileName, false);
    return 0;
}

// ---- CTextEdit --------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CTextEdit, CEdit)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_CHAR()
    ON_MESSAGE(WM_PASTE, OnPaste)
END_MESSAGE_MAP()

CTextEdit::CTextEdit()
{
    m_brBack.CreateSolidBrush(RGB(255, 255, 255));
}
CTextEdit::~CTextEdit() = default;

HBRUSH CTextEdit::CtlColor(CDC* pDC, UINT)
{
    return EditCtlColor(pDC, m_crText, m_brBack);
}

void CTextEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // The flag is read at each character, so a change affects later input only; text already in
    // the field is not checked again.
    if (SkinEditFilter::TextChar(nChar, m_bDbcs != FALSE))
        CEdit::OnChar(nChar, nRepCnt, nFlags);
}

LRESULT CTextEdit::OnPaste(WPARAM, LPARAM)
{
    PasteFiltered(this, AcceptText, m_bDbcs != FALSE);
    return 0;
}

// ---- CColorEdit -------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CColorEdit, CEdit)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CColorEdit::CColorEdit()
{
    m_brBack.CreateSolidBrush(RGB(255, 255, 255));
}
CColorEdit::~CColorEdit() = default;

// Colouring is all this class adds: with no WM_CHAR or WM_PASTE entry in its map, input goes
// straight to the standard edit.
HBRUSH CColorEdit::CtlColor(CDC* pDC, UINT)
{
    return EditCtlColor(pDC, m_crText, m_brBack);
}
