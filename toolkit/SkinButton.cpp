/*
 * Draws push buttons from bitmap strips and keeps a small state machine that picks the frame to
 * show. SetState, Enable and the mouse handlers change m_nState and invalidate the window; the
 * erase handler then turns the state into a frame and paints it, while DrawItem stays empty. A
 * mouse move enters a hover state and asks for a leave message, which takes the button back to
 * where it was. The text and day buttons reuse the bitmap, state and tooltip code of the base
 * class but have their own paint and hover rules. Fonts and tooltips need an existing window, so
 * those calls belong after the control is bound.
 */
#include "SkinButton.h"

#include <cstring>

namespace
{
// Extra room of the cursor area to the right and the bottom: the client rectangle is taken before the
// dialog gives the button its final size.
constexpr int kCursorAreaSlack = 100;
constexpr DWORD kToolTipStyle = 0x80000081; // WS_POPUP | TTS_ALWAYSTIP | 0x80
constexpr int kToolTipMaxWidth = 260;
constexpr int kToolTipDelayMs = 1000;

// Makes the LOGFONT of a caption font from the window's current font; FALSE when the window has none.
BOOL BaseLogFont(CWnd* pWnd, LOGFONT* pLf)
{
    // A caption font can only be derived once the control is bound and a font has been set on it;
    // before that the callers leave their m_font empty.
    if (pWnd->GetSafeHwnd() == nullptr)
        return FALSE;
    CFont* pFont = pWnd->GetFont();
    if (pFont == nullptr || pFont->GetSafeHandle() == nullptr)
        return FALSE;
    return pFont->GetLogFont(pLf) != 0;
}

void SetFace(LOGFONT& lf, LPCTSTR lpszFace)
{
    // The whole name is zeroed and at most size - 1 characters are copied, so a face name that is
    // too long is cut and still ends in a zero. A null face leaves the name empty.
    memset(lf.lfFaceName, 0, sizeof(lf.lfFaceName));
    if (lpszFace)
        strncpy(lf.lfFaceName, lpszFace, sizeof(lf.lfFaceName) - 1);
}
} // namespace

// ---- CSkinButton ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSkinButton, CButton)
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSkinButton::CSkinButton()
{
    // Both are shared system cursors, so nothing has to destroy them.
    m_hCursorHand = ::LoadCursor(nullptr, IDC_HAND);
    m_hCursorOther = ::LoadCursor(nullptr, IDC_NO);
}

CSkinButton::~CSkinButton() = default;

int CSkinButton::FrameOfState(int nState)
{
    // SetState stores any number it is given, so the range is checked here, at the point of use.
    return nState >= 0 && nState <= 7 ? nState : 0;
}

BOOL CSkinButton::SetBitmap(UINT nBitmapId)
{
    // Cleared before the load, so that a missing id does not leave m_hBitmap pointing at the
    // deleted bitmap.
    m_hBitmap = nullptr;
    m_bitmap.DeleteObject();
    if (!m_bitmap.LoadBitmap(nBitmapId))
        return FALSE;
    m_hBitmap = static_cast<HBITMAP>(m_bitmap.GetSafeHandle());
    if (GetSafeHwnd() != nullptr)
    {
        BITMAP bm{};
        m_bitmap.GetBitmap(&bm);
        SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Invalidate();
    }
    return TRUE;
}

void CSkinButton::SetState(int nState)
{
    if (!m_bEnabled)
        return;
    m_nState = nState;
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

// Writes the state directly, because SetState ignores calls while m_bEnabled is still FALSE.
// Enabling ends in SKIN_NORMAL whatever was shown before, so a caller that wants another state
// must call SetState after this, not before.
void CSkinButton::Enable(BOOL bEnable)
{
    if (bEnable)
    {
        m_nState = SKIN_NORMAL;
        m_bDisabledCursor = FALSE;
    }
    else
    {
        m_nState = SKIN_DISABLED;
        m_bDisabledCursor = TRUE;
    }
    m_bEnabled = bEnable;
    if (GetSafeHwnd() != nullptr)
    {
        Invalidate();
        EnableWindow(bEnable);
    }
}

void CSkinButton::Show(BOOL bShow)
{
    if (GetSafeHwnd() != nullptr)
        ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CSkinButton::SetToolTipText(LPCTSTR lpszText)
{
    // The tooltip window is created in PreSubclassWindow, so a text set before the control is
    // bound is dropped.
    if (m_toolTip.GetSafeHwnd() == nullptr)
        return;
    if (lpszText == nullptr)
    {
        // The button stays registered as a tool; only the display is switched off.
        m_toolTip.Activate(FALSE);
        return;
    }
    m_toolTip.Activate(TRUE);
    m_toolTip.AddTool(this, lpszText);
}

void CSkinButton::PreSubclassWindow()
{
    CRect rc;
    GetClientRect(&rc);
    m_rgn.DeleteObject();
    // An 80 x 20 client area gives a cursor area of 180 x 120. SetBitmap resizes the window
    // without computing the region again, so the slack has to cover that growth.
    m_rgn.CreateRectRgn(rc.left, rc.top, rc.right + kCursorAreaSlack, rc.bottom + kCursorAreaSlack);
    ModifyStyle(0, BS_OWNERDRAW);
    // The empty text registers the button as a tool straight away. The handle check avoids
    // creating a second tooltip.
    if (m_toolTip.GetSafeHwnd() == nullptr && m_toolTip.Create(this, kToolTipStyle))
        SetToolTipText("");
    if (m_toolTip.GetSafeHwnd() != nullptr)
    {
        // A maximum width also lets the tooltip break long text into several lines.
        m_toolTip.SendMessage(TTM_SETMAXTIPWIDTH, 0, kToolTipMaxWidth);
        // The automatic setting derives the other times from this one: 1000 ms before the tip
        // shows, ten times that until it hides, a fifth when moving between tools.
        m_toolTip.SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, kToolTipDelayMs);
    }
    CButton::PreSubclassWindow();
}

BOOL CSkinButton::PreTranslateMessage(MSG* pMsg)
{
    // The tooltip does not watch the button by itself; it sees the mouse only through the messages
    // relayed here.
    if (m_toolTip.GetSafeHwnd() != nullptr)
        m_toolTip.RelayEvent(pMsg);
    return CButton::PreTranslateMessage(pMsg);
}

// Has to exist although it is empty: the button is owner-drawn, and the CButton version asserts
// when it is reached.
void CSkinButton::DrawItem(LPDRAWITEMSTRUCT)
{
    // Everything is painted in WM_ERASEBKGND.
}

// Repaints depend on the erase message, which Invalidate() requests by default; Invalidate(FALSE)
// is no substitute in this class.
BOOL CSkinButton::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    DrawBitmap(pDC, m_hBitmap, rc, FALSE, FrameOfState(m_nState));
    return FALSE;
}

// A leave request is used up once WM_MOUSELEAVE has been delivered, so the move handlers call this
// again on each move.
void CSkinButton::TrackLeave()
{
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    _TrackMouseEvent(&tme);
}

void CSkinButton::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_rgn.GetSafeHandle() != nullptr && m_rgn.PtInRegion(point))
        ::SetCursor(m_bDisabledCursor ? m_hCursorOther : m_hCursorHand);
    if (m_bEnabled)
    {
        // Only 0 and 4 have a hover partner (0 to 2, 4 to 6). A selected button, for example,
        // keeps its look under the mouse.
        int state = m_nState;
        if (state == SKIN_NORMAL)
            m_nState = SKIN_HOVER;
        else if (state == SKIN_ALT)
            m_nState = SKIN_ALT_HOVER;
        Invalidate();
        TrackLeave();
    }
    CButton::OnMouseMove(nFlags, point);
}

LRESULT CSkinButton::OnMouseLeave(WPARAM, LPARAM)
{
    // Undoes only the two hover states. A state set while the mouse was over the button, such as
    // SKIN_DISABLED, is kept.
    int state = m_nState;
    if (state == SKIN_HOVER)
        m_nState = SKIN_NORMAL;
    else if (state == SKIN_ALT_HOVER)
        m_nState = SKIN_ALT;
    Invalidate();
    return 0;
}

void CSkinButton::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (!m_bEnabled)
        return;
    // SendMessage returns only after the parent has handled the press, and the parent may destroy
    // this button in its handler. That is why the window is checked again before the default
    // processing.
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_SKIN_BUTTON, reinterpret_cast<WPARAM>(m_hWnd), 0);
    if (GetSafeHwnd() != nullptr)
        CButton::OnLButtonDown(nFlags, point);
}

void CSkinButton::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_bEnabled)
        return;
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_SKIN_BUTTON, reinterpret_cast<WPARAM>(m_hWnd), 1);
    if (GetSafeHwnd() != nullptr)
        CButton::OnLButtonUp(nFlags, point);
}

// ---- CSkinTextButton ------------------------------------------------------------------------------------
// The map chains to CButton's, not CSkinButton's: these handlers replace the strip button's, and its press
// and release messages are not sent.

BEGIN_MESSAGE_MAP(CSkinTextButton, CButton)
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
END_MESSAGE_MAP()

CSkinTextButton::CSkinTextButton()
{
    // Runs after the base constructor and replaces its "no" cursor with the arrow, which this
    // class shows in all states.
    m_hCursorOther = ::LoadCursor(nullptr, IDC_ARROW);
}

CSkinTextButton::~CSkinTextButton() = default;

void CSkinTextButton::SetFont(int nPointSize, int nWidth, int nWeight, LPCTSTR lpszFace)
{
    m_font.DeleteObject();
    LOGFONT lf{};
    if (!BaseLogFont(this, &lf))
        return;
    // Height, width, weight, face and quality are replaced; the rest, such as the character set,
    // stays as in the window's font.
    lf.lfHeight = SkinFontHeight(nPointSize);
    lf.lfWidth = nWidth;
    lf.lfWeight = nWeight;
    SetFace(lf, lpszFace);
    lf.lfQuality = ANTIALIASED_QUALITY;
    m_font.CreateFontIndirect(&lf);
    m_nFontHeight = lf.lfHeight;
}

void CSkinTextButton::SetText(int nIndent, CString strText, BOOL bCenter)
{
    m_nIndent = nIndent;
    m_strText = strText;
    m_bCenter = bCenter;
}

BOOL CSkinTextButton::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->SetBkMode(TRANSPARENT);
    int state = m_nState;
    // The frame also indexes m_crText, which has four entries, so states above 3 fall back to
    // frame 0 here, including the two SKIN_ALT states.
    int frame = state >= SKIN_NORMAL && state <= SKIN_DISABLED ? state : SKIN_NORMAL;
    DrawBitmap(pDC, m_hBitmap, rc, FALSE, frame);
    pDC->SetTextColor(m_crText[frame]);
    // The indent takes room from the left only. With 20 on a button 100 wide, a centred caption is
    // centred at 60, not 50, and the fitted font gets 80 pixels.
    rc.left += m_nIndent;
    const UINT nFormat = m_bCenter ? DT_CENTER | DT_VCENTER | DT_SINGLELINE : DT_VCENTER | DT_SINGLELINE;
    CFont* pOldFont = m_fit.Select(pDC, &m_font, m_strText, nFormat, rc.Size());
    pDC->DrawText(m_strText, &rc, nFormat);
    if (pOldFont)
        pDC->SelectObject(pOldFont);
    return FALSE;
}

void CSkinTextButton::OnMouseMove(UINT nFlags, CPoint point)
{
    ::SetCursor(m_hCursorOther);
    if (m_bEnabled)
    {
        if (m_nState == SKIN_NORMAL)
            m_nState = SKIN_HOVER;
        Invalidate();
        TrackLeave();
    }
    CButton::OnMouseMove(nFlags, point);
}

LRESULT CSkinTextButton::OnMouseLeave(WPARAM, LPARAM)
{
    if (m_nState == SKIN_HOVER)
        m_nState = SKIN_NORMAL;
    Invalidate();
    return 0;
}

// ---- CSkinDayButton -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSkinDayButton, CButton)
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
END_MESSAGE_MAP()

CSkinDayButton::CSkinDayButton()
{
    m_hCursorOther = ::LoadCursor(nullptr, IDC_ARROW);
}

CSkinDayButton::~CSkinDayButton() = default;

void CSkinDayButton::SetFont(int nPointSize, int nWeight, LPCTSTR)
{
    m_font.DeleteObject();
    LOGFONT lf{};
    if (!BaseLogFont(this, &lf))
        return;
    lf.lfHeight = SkinFontHeight(nPointSize);
    lf.lfWeight = nWeight;
    // The caller's face name is left unnamed in the parameter list because it is not used.
    SetFace(lf, "Arial");
    m_font.CreateFontIndirect(&lf);
    m_nFontHeight = lf.lfHeight;
}

void CSkinDayButton::SetText(CString strText)
{
    m_strText = strText;
}

BOOL CSkinDayButton::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->SetBkMode(TRANSPARENT);
    // Frame and caption colour are chosen separately: hover shares frame 1 with selected, and
    // disabled has frame 3 but keeps colour 0.
    int frame = 0;
    COLORREF cr = m_crText[0];
    switch (m_nState)
    {
    case SKIN_SELECTED:
        frame = 1;
        cr = m_crText[1];
        break;
    case SKIN_HOVER:
        frame = 1; // hover keeps the selected look with its own caption colour
        cr = m_crText[2];
        break;
    case SKIN_DISABLED:
        frame = 3;
        break;
    default:
        break;
    }
    DrawBitmap(pDC, m_hBitmap, rc, FALSE, frame);
    pDC->SetTextColor(cr);

    if (m_bHasData == 1)
    {
        static const COLORREF kMarkColour[3] = {0x0000FF, 0x00FF00, 0xFF0000};
        static const RECT kMarkBox[3] = {{8, 18, 14, 24}, {18, 18, 24, 24}, {28, 18, 34, 24}};
        for (int i = 0; i < 3; ++i)
        {
            if (m_byMark[i] != 1)
                continue;
            // The pen draws 3 pixels inward from each side of a 6-pixel box, so the ring closes
            // into a filled dot. It must be deselected before it goes out of scope, since a
            // selected pen cannot be deleted.
            CPen pen(PS_INSIDEFRAME, 3, kMarkColour[i]);
            CPen* pOldPen = pDC->SelectObject(&pen);
            pDC->Ellipse(&kMarkBox[i]);
            if (pOldPen)
                pDC->SelectObject(pOldPen);
        }
    }

    const UINT nFormat = DT_CENTER | DT_VCENTER;
    CFont* pOldFont = m_fit.Select(pDC, &m_font, m_strText, nFormat, rc.Size());
    pDC->DrawText(m_strText, &rc, nFormat);
    if (pOldFont)
        pDC->SelectObject(pOldFont);
    return FALSE;
}

void CSkinDayButton::OnMouseMove(UINT nFlags, CPoint point)
{
    ::SetCursor(m_bHasData == 1 && !m_bDisabledCursor ? m_hCursorHand : m_hCursorOther);
    if (m_bEnabled)
    {
        // Hover starts from SKIN_SELECTED, not from SKIN_NORMAL as in the other two buttons, and
        // only for a day that has data.
        if (m_bHasData == 1 && m_nState == SKIN_SELECTED)
            m_nState = SKIN_HOVER;
        Invalidate();
        TrackLeave();
    }
    CButton::OnMouseMove(nFlags, point);
}

LRESULT CSkinDayButton::OnMouseLeave(WPARAM, LPARAM)
{
    // Back to the selected look even if the day lost its data while hovered, so no cell stays lit.
    if (m_nState == SKIN_HOVER)
        m_nState = SKIN_SELECTED;
    Invalidate();
    return 0;
}
