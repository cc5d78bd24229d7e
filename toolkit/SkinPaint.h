// Shared pieces of the skin: the background painter, window opacity, the off-screen drawing surface, the
// fixed colours and the font rule.
//
// Skin bitmaps are horizontal strips of equal-width frames (frame 0 at the left); for buttons, labels and
// dialogs the frame width is the control's client width.
#pragma once

#include "afxwin.h"

// The fixed colours of the toolkit (COLORREF, 0x00BBGGRR).
// Colour key of every layered window: pixels of this colour are fully transparent.
inline constexpr COLORREF SKIN_COLOR_KEY = 0xFF00FF;
// Text colour the dialogs give to edits, lists, labels and the progress percentage.
inline constexpr COLORREF SKIN_TEXT_COLOR = 0x783C3C;
// Default caption colour of a text button (normal, selected and hover) and in its disabled state.
inline constexpr COLORREF SKIN_BUTTON_TEXT_COLOR = 0x785A5A;
inline constexpr COLORREF SKIN_BUTTON_TEXT_DISABLED = 0xADADAD;
// Caption colours (normal, selected, hover, disabled) of the OK and Cancel buttons of the toolkit's dialogs.
inline constexpr COLORREF SKIN_DIALOG_BUTTON_COLORS[4] = {0xFFFFFF, 0xFFFFFF, 0xFFFF00, 0xA6A6A6};
// Text of the message box lines and of the prompt of the text-entry and password dialogs.
inline constexpr COLORREF SKIN_PROMPT_TEXT_COLOR = 0xFFFFFF;
// The system's default font face and weight.
inline constexpr const char* SKIN_FONT_FACE = "Arial Bold";
inline constexpr LONG SKIN_FONT_WEIGHT = 700;

// The font rule: a LOGFONT height of -(points x 1.33 + 0.5), truncated toward zero (9 -> -12, 16 -> -21).
LONG SkinFontHeight(int nPointSize);

// Paints a skin bitmap into rc of pDC. bStretch non-zero stretches the whole bitmap into rc (the DC's current
// stretch mode); zero copies frame nFrame of a strip whose frame width is rc's width, unscaled. A NULL
// bitmap paints nothing.
void DrawBitmap(CDC* pDC, HBITMAP hBmp, CRect rc, BOOL bStretch, int nFrame);

// Makes hWnd layered with the magenta colour key and the overall opacity byAlpha (255 is opaque). Looks
// SetLayeredWindowAttributes up in "USER32.DLL" at each call; when it is not there the window is left
// unchanged and FALSE is returned. Otherwise returns what that function returns.
BOOL SetLayeredOpacity(HWND hWnd, BYTE byAlpha);

// The bold caption font description: only when pFontWnd exists and has a font, copies that font's LOGFONT
// into *pLf and sets the height by the font rule, width 0, weight 700, ANTIALIASED_QUALITY and the face
// "Arial Bold"; the other fields stay as that font has them. Otherwise *pLf is left untouched and FALSE is
// returned. The main window passes its video window.
BOOL GetBoldLogFont(CWnd* pFontWnd, LOGFONT* pLf, int nPointSize);

// An off-screen drawing surface over a rectangle of a target DC. Drawing in the target's logical
// coordinates lands in an off-screen bitmap that the destructor copies to the target in one transfer. On a
// printer DC it simply shares the target's handles and copies nothing.
class CMemoryDC : public CDC
{
public:
    // pRect NULL covers the target's clip box. bCopyBackground starts from what the target shows there now;
    // otherwise the rectangle is filled with the target's background colour.
    CMemoryDC(CDC* pDC, const CRect* pRect = nullptr, BOOL bCopyBackground = FALSE);
    ~CMemoryDC() override;
    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;

    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap = nullptr;
    CDC* m_pDC = nullptr;
    CRect m_rect;
    BOOL m_bMemDC = FALSE;
};

// The font a caption is drawn in so that it shows whole in its room: the caption's own font when its text
// fits, else the same font at the largest smaller height at which the text's extent fits. The extent is the
// text as DrawText lays it out with the caption's format (its widest line and its lines' height; without
// DT_NOPREFIX an "&" marks a mnemonic and takes no room, "&&" is one "&"). A font size that a box is too
// small for would cut the text; a smaller size shows it all. The fitted font is kept for as long as the
// text, its format, the room and the font stay the same.
class CSkinFittedFont
{
public:
    // Selects the font for strText, drawn with DrawText's nFormat, in room into pDC (pFont: the caption's own
    // font, null for the DC's) and returns the font it replaced, for the caller to select back.
    CFont* Select(CDC* pDC, CFont* pFont, const CString& strText, UINT nFormat, CSize room);

private:
    static constexpr LONG kMinFittedHeight = 6;
    bool Fits(CDC* pDC, const CString& strText, UINT nFormat, CSize room) const;

    CFont m_fitted;          // null while the caption's own font fits
    HFONT m_hFrom = nullptr; // the font the fitted one was made from
    CString m_strText;
    UINT m_nFormat = 0;
    CSize m_room;
};

// Centres a popup on the monitor it is on, kept whole on that monitor's work area (PopupOnWorkArea).
void CenterOnMonitor(CWnd* pWnd);

// A popup's rectangle (screen coordinates) moved onto the work area of the monitor of ptAnchor (the click or
// centre it opens at), whole: a popup that would run off an edge of the screen opens moved back onto it, and
// one larger than the work area keeps its top left corner in it. A popup that fits stays where it is.
CRect PopupOnWorkArea(const CRect& rcPopup, POINT ptAnchor);

// Where a popup or picker of the given size opens that a click at ptClick inside the field rcField (the field
// in screen coordinates, the click in the field's) asked for: hanging under the click, centred on it (its
// left at the click's x - width / 2 + 1, its top one pixel below the click), moved whole onto the work area
// of the click's monitor where it would run off it (PopupOnWorkArea).
CRect PopupUnderClick(const RECT& rcField, POINT ptClick, SIZE size);

// A skinned dialog's hit test: the default answer, except that client points inside rcDrag (client
// coordinates) act as its caption, so the borderless dialog can be dragged by its face.
LRESULT FaceHitTest(CWnd* pWnd, LRESULT hit, CPoint point, const CRect& rcDrag);
