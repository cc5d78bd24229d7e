// The default window procedures: the common processing of every window, and the standard controls
// ("Button", "Static", "Edit") with their default drawing on the window's surface.
#include "wndinternal.h"
#include "wndwidget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QCursor>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace zr
{
void RunMoveSizeLoop(HWND h, int hit, QPoint start);
HCURSOR CursorForHitTest(int hit);

namespace
{
// Copies the caption while WndLock is held, so the caller works on a stable string even if a later
// message changes the text. A handle without a record gives an empty string, the same as a window
// with no text.
std::string TextOf(HWND h)
{
    auto rec = FindWnd(h);
    if (!rec)
        return {};
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    return rec->text;
}

DWORD StyleOf(HWND h)
{
    return DWORD(GetWindowLongPtr(h, GWL_STYLE));
}

// Reports a control event to the parent as WM_COMMAND: the control id in the low word, the
// notification code in the high word, the control's handle in lParam. A window without a parent or
// without WS_CHILD stays silent. The parent's handler runs inside this call and may change or
// destroy the control before it returns.
void Notify(HWND h, UINT code)
{
    HWND parent = GetParent(h);
    if (!parent || !(StyleOf(h) & WS_CHILD))
        return;
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), reinterpret_cast<LPARAM>(h));
}

// A byte count that does not end inside a UTF-8 sequence.
size_t Utf8Cut(const std::string& s, size_t n)
{
    if (n >= s.size())
        return s.size();
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back until s[n] starts
    // one. For "aé" (61 C3 A9) and n = 2, s[2] is A9, so n drops to 1 and the whole é is left out.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// Byte offset of the character start before i; 0 stays 0. In "aé" (61 C3 A9), 3 steps over A9 to
// C3 and gives 1.
size_t Utf8Prev(const std::string& s, size_t i)
{
    if (i == 0)
        return 0;
    --i;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

// Byte offset just after the character at i, held at the text's end. In "aé" (61 C3 A9), 1 steps
// over A9 and gives 3.
size_t Utf8Next(const std::string& s, size_t i)
{
    if (i >= s.size())
        return s.size();
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

// Counts characters by counting the bytes that are not continuations: "aé" has three bytes and
// gives 2.
size_t Utf8Count(const std::string& s)
{
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// Encodes one code point in one to four bytes, by the highest value each length can hold. U+20AC
// takes the three-byte branch: E0|2, 80|02, 80|2C, that is E2 82 AC. A value of 0x110000 or more
// matches no branch and gives an empty string.
std::string Utf8Of(UINT cp)
{
    std::string r;
    if (cp < 0x80)
        r += char(cp);
    else if (cp < 0x800)
    {
        r += char(0xC0 | (cp >> 6));
        r += char(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        r += char(0xE0 | (cp >> 12));
        r += char(0x80 | ((cp >> 6) & 0x3F));
        r += char(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x110000)
    {
        r += char(0xF0 | (cp >> 18));
        r += char(0x80 | ((cp >> 12) & 0x3F));
        r += char(0x80 | ((cp >> 6) & 0x3F));
        r += char(0x80 | (cp & 0x3F));
    }
    return r;
}

// The rectangle starts as zeros, so a GetClientRect that writes nothing leaves an empty area
// rather than stray values.
RECT ClientRectOf(HWND h)
{
    RECT r{0, 0, 0, 0};
    GetClientRect(h, &r);
    return r;
}

// Lets the parent choose a control's colours: its handler may set the text and background colours
// on hdc, and it returns the brush for the field. A caller that wants another text colour must
// therefore set it after this call. A window without a parent asks itself and so reaches its own
// default answer.
HBRUSH AskCtlColor(HWND h, HDC hdc, UINT msg)
{
    HWND parent = GetParent(h);
    if (!parent)
        parent = h;
    return reinterpret_cast<HBRUSH>(
        SendMessage(parent, msg, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(h)));
}

// Measuring and drawing must both go through this font choice, or the widths used for caret,
// clicks and selection would not match the text on screen. A window that was given no font uses
// DEFAULT_GUI_FONT.
void SelectWindowFont(HWND h, HDC hdc)
{
    auto rec = FindWnd(h);
    HGDIOBJ font = rec && rec->font ? rec->font : GetStockObject(DEFAULT_GUI_FONT);
    if (font)
        SelectObject(hdc, font);
}
} // namespace

// ---- the common default processing -----------------------------------------------------------------
LRESULT GenericProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    auto rec = FindWnd(h);
    if (!rec)
        return 0;
    switch (msg)
    {
    case WM_NCCREATE:
        return TRUE;
    case WM_NCHITTEST:
    {
        // The point in lParam is in screen coordinates, so it is tested against the window
        // rectangle and not the client rectangle.
        RECT r;
        GetWindowRect(h, &r);
        POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        return PtInRect(&r, p) ? HTCLIENT : HTNOWHERE;
    }
    case WM_SETCURSOR:
    {
        // The ancestors are asked first, and a TRUE from one of them means that it has set the
        // cursor. An ancestor that ends up here gets a w naming another window and answers FALSE,
        // so the child goes on to set its own.
        if (rec->isChild())
        {
            if (SendMessage(rec->parent, WM_SETCURSOR, w, l))
                return TRUE;
        }
        if (reinterpret_cast<HWND>(w) != h)
            return FALSE;
        // The hit code is read as a signed 16-bit value because some codes are negative, such as
        // HTTRANSPARENT (-1).
        int hit = short(LOWORD(l));
        if (hit == HTCLIENT)
            SetCursor(rec->classCursor ? rec->classCursor : LoadCursor(nullptr, IDC_ARROW));
        else
            SetCursor(CursorForHitTest(hit));
        return FALSE;
    }
    case WM_MOUSEWHEEL:
        // An unhandled wheel turn climbs from parent to parent until a window handles it or a
        // window that is no child ends it with 0.
        if (rec->isChild())
            return SendMessage(rec->parent, msg, w, l);
        return 0;
    case WM_CONTEXTMENU:
        if (rec->isChild())
            return SendMessage(rec->parent, msg, w, l);
        return 0;
    case WM_CANCELMODE:
        // Whatever the window did with the pointer ends: it lets the capture go (which also ends a move or
        // size loop of its own).
        if (GetCapture() == h)
            ReleaseCapture();
        return 0;
    case WM_CLOSE:
        DestroyWindow(h);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of wParam are reserved for the system, so they are masked off before
        // the command is compared.
        switch (w & 0xFFF0)
        {
        case SC_CLOSE:
            // Sent as WM_CLOSE rather than destroying the window here, so its procedure can ask
            // the user or refuse.
            SendMessage(h, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(h, SW_MINIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(h, SW_RESTORE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(h, SW_MAXIMIZE);
            break;
        default:
            break;
        }
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam says that Alt is held. Bit 30 says that the key was already down, so
        // holding Alt+F4 sends one close request and not one per key repeat. The request goes to
        // the top-level window, whichever child has the focus.
        if (w == VK_F4 && (l & (LPARAM(1) << 29)))
        {
            HWND top = TopLevelOfWindow(h);
            if (top && !(l & (LPARAM(1) << 30)))
                SendMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_PAINT:
    {
        // A window that paints nothing itself still goes through a matched BeginPaint and
        // EndPaint, the pair that answers a paint request.
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 0;
    case WM_SETTEXT:
    {
        // A null lParam stands for an empty text. The string is built before the lock is taken, so
        // the lock covers just the assignment.
        std::string text = l ? reinterpret_cast<const char*>(l) : "";
        {
            std::lock_guard<std::recursive_mutex> lk(WndLock());
            rec->text = text;
        }
        // A top-level window's text is its title for the window manager too.
        if (!rec->isChild() && rec->widget && IsGuiThread())
            ApplyTitle(rec.get());
        return TRUE;
    }
    case WM_GETTEXT:
    {
        // w is the buffer size including the terminating zero. A size of 0 must leave here, since
        // w - 1 would wrap round to a huge count.
        if (!l || w == 0)
            return 0;
        std::string t = TextOf(h);
        // With room for 3 bytes and the text "aé" (3 bytes), min(3, 2) gives 2 and Utf8Cut lowers
        // it to 1: the caller gets "a" and a length of 1, not half a character.
        size_t n = Utf8Cut(t, std::min<size_t>(t.size(), size_t(w) - 1));
        memcpy(reinterpret_cast<char*>(l), t.data(), n);
        reinterpret_cast<char*>(l)[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        // The length is in bytes of UTF-8, without the terminating zero, so a buffer for
        // WM_GETTEXT needs one byte more than this.
        return LRESULT(TextOf(h).size());
    case WM_SETFONT:
        rec->font = reinterpret_cast<HFONT>(w);
        if (l)
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(rec->font);
    case WM_NCLBUTTONDOWN:
    {
        int hit = int(w);
        // The sizing codes HTLEFT to HTBOTTOMRIGHT are consecutive, so one range test covers the
        // four edges and four corners. Children are excluded: a press on their frame starts no
        // move or size loop.
        if (!rec->isChild() && (hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)))
            RunMoveSizeLoop(h, hit, QPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)));
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(w) != WA_INACTIVE)
        {
            HWND f = GetFocus();
            // A focus already on the window or inside it is left alone. Otherwise the child that
            // last had it gets it back, provided that it still exists and still belongs to this
            // window; failing that, the window itself takes the focus.
            if (!f || (f != h && !IsChild(h, f)))
            {
                HWND last = rec->lastFocus;
                SetFocus(last && IsWindow(last) && IsChild(h, last) ? last : h);
            }
        }
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR:
        // The default answer to AskCtlColor when the parent's own procedure has none: the colours
        // are set on the control's HDC and the field brush is returned. The brush belongs to the
        // system, so the receiver must not delete it.
        SetTextColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        SetTextColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_MOVING:
    case WM_SIZING:
        return TRUE;
    default:
        return 0;
    }
}

// ---- Button ---------------------------------------------------------------------------------------------
namespace
{
// Changes just the pressed look; clicks are decided by the callers. An unchanged state returns
// early, so moving the mouse inside a held button does not repaint it at each step.
void SetPushed(const WndPtr& rec, bool pushed)
{
    if (rec->pushed == pushed)
        return;
    rec->pushed = pushed;
    InvalidateRect(rec->hwnd, nullptr, TRUE);
}

// Walks the dialog group from h. GetNextDlgGroupItem wraps round at the group's end, so coming
// back to h ends the loop. Other kinds of control in the group are passed over, and a sibling is
// cleared by message, so a subclass of it sees the change.
void UncheckGroupSiblings(HWND h)
{
    HWND parent = GetParent(h);
    if (!parent)
        return;
    for (HWND s = GetNextDlgGroupItem(parent, h, FALSE); s && s != h;
         s = GetNextDlgGroupItem(parent, s, FALSE))
    {
        auto sr = FindWnd(s);
        if (sr && sr->kind == WndKind::Button && (sr->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON && sr->check)
            SendMessage(s, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// A button's or static's new caption shows at once.
LRESULT SetTextAndRepaint(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    LRESULT r = GenericProc(h, msg, w, l);
    InvalidateRect(h, nullptr, TRUE);
    return r;
}

// A button's or static's new picture; the old one goes back to the caller, who owns it.
LRESULT SwapImage(const WndPtr& rec, HWND h, LPARAM l)
{
    HANDLE old = rec->image;
    rec->image = reinterpret_cast<HANDLE>(l);
    InvalidateRect(h, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(old);
}

// Carries out a finished click from mouse or keyboard. Automatic types change their own check mark
// first and the parent is told afterwards, so a handler that reads BM_GETCHECK on BN_CLICKED sees
// the new state. Types without a case here, such as BS_CHECKBOX, keep their mark until someone
// sends BM_SETCHECK.
void ButtonClicked(const WndPtr& rec)
{
    HWND h = rec->hwnd;
    switch (rec->style & BS_TYPEMASK)
    {
    case BS_AUTOCHECKBOX:
        SendMessage(h, BM_SETCHECK, rec->check ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    case BS_AUTO3STATE:
        // The state runs in a circle: unchecked 0, checked 1, indeterminate 2, then (2 + 1) % 3 =
        // 0 again.
        SendMessage(h, BM_SETCHECK, WPARAM((rec->check + 1) % 3), 0);
        break;
    case BS_AUTORADIOBUTTON:
        SendMessage(h, BM_SETCHECK, BST_CHECKED, 0);
        UncheckGroupSiblings(h);
        break;
    default:
        break;
    }
    // The messages above may run a subclass's code that destroys the button, so the handle is
    // looked up again before the parent is notified.
    if (FindWnd(h))
        Notify(h, BN_CLICKED);
}

// Draws every type but the owner-drawn one, which ButtonProc hands to the parent. Push-like types
// and the group box each finish in their own branch; what is left is drawn as a check box or radio
// button.
void DrawButton(const WndPtr& rec, HDC hdc)
{
    HWND h = rec->hwnd;
    RECT rc = ClientRectOf(h);
    DWORD type = rec->style & BS_TYPEMASK;
    bool disabled = (rec->style & WS_DISABLED) != 0;
    bool focused = GetFocus() == h;
    SelectWindowFont(h, hdc);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    std::string text = TextOf(h);
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_USERBUTTON || type == BS_PUSHBOX)
    {
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
        // DrawEdge gets a copy because it may alter the rectangle it is given, while rc is still
        // needed for the frame, the caption and the focus mark.
        RECT e = rc;
        DrawEdge(hdc, &e, rec->pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        if (type == BS_DEFPUSHBUTTON)
            FrameRect(hdc, &rc, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        RECT t = rc;
        // The caption moves one pixel right and down with the press, which together with the
        // sunken edge makes the button look pushed in.
        if (rec->pushed)
            OffsetRect(&t, 1, 1);
        DrawText(hdc, text.c_str(), int(text.size()), &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (focused)
        {
            RECT f = rc;
            InflateRect(&f, -4, -4);
            DrawFocusRect(hdc, &f);
        }
        return;
    }
    if (type == BS_GROUPBOX)
    {
        // The frame starts 6 pixels down so that its top line runs near the middle of the 14-pixel
        // caption strip. The inside is not filled, so whatever is already on the surface there
        // stays.
        RECT f = rc;
        f.top += 6;
        DrawEdge(hdc, &f, EDGE_ETCHED, BF_RECT);
        RECT t{rc.left + 8, rc.top, rc.right - 8, rc.top + 14};
        DrawText(hdc, text.c_str(), int(text.size()), &t, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
        return;
    }
    // Check boxes and radio buttons: a 13-pixel box, then the caption.
    HBRUSH face = AskCtlColor(h, hdc, WM_CTLCOLORSTATIC);
    if (face)
        FillRect(hdc, &rc, face);
    int box = 13;
    // Centres the box on the caption's line: a client height of 21 gives (21 - 13) / 2 = 4, so the
    // box covers rows 4 to 16.
    int top = (rc.bottom - box) / 2;
    RECT b{rc.left, top, rc.left + box, top + box};
    FillRect(hdc, &b, GetSysColorBrush(rec->pushed ? COLOR_BTNFACE : COLOR_WINDOW));
    RECT be = b;
    DrawEdge(hdc, &be, EDGE_SUNKEN, BF_RECT);
    if (rec->check)
    {
        RECT m = b;
        // Taking 4 pixels off each side leaves a 5 by 5 mark inside the 13-pixel box.
        InflateRect(&m, -4, -4);
        FillRect(hdc, &m, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
    RECT t{rc.left + box + 4, rc.top, rc.right, rc.bottom};
    DrawText(hdc, text.c_str(), int(text.size()), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (focused)
    {
        RECT f = t;
        DrawFocusRect(hdc, &f);
    }
}
} // namespace

// A press is held in two flags: pressTracking for the mouse, from button down to button up or loss
// of capture, and spaceDown for the space bar. pushed is just the look that goes with them. Both
// ways end in ButtonClicked, while losing the capture or the focus drops the press without a
// click.
LRESULT ButtonProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    auto rec = FindWnd(h);
    if (!rec)
        return 0;
    DWORD type = rec->style & BS_TYPEMASK;
    switch (msg)
    {
    // The dialog code learns from this which button is the default one and which are radio
    // buttons. A group box answers as a static because it takes no input.
    case WM_GETDLGCODE:
        if (type == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (type == BS_GROUPBOX)
            return DLGC_STATIC;
        return DLGC_BUTTON;
    case WM_LBUTTONDBLCLK:
        // Radio and owner-drawn buttons (and BS_NOTIFY ones) report the double click instead of a press.
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON || type == BS_OWNERDRAW ||
            (rec->style & BS_NOTIFY))
        {
            Notify(h, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (type == BS_GROUPBOX)
            return 0;
        if (GetFocus() != h)
            SetFocus(h);
        // SetFocus runs focus handlers of this window, the old focus window and their parents, and
        // one of them may have destroyed the button.
        if (!FindWnd(h))
            return 0;
        rec->pressTracking = true;
        SetCapture(h);
        SetPushed(rec, true);
        return 0;
    case WM_MOUSEMOVE:
        if (rec->pressTracking && GetCapture() == h)
        {
            RECT rc = ClientRectOf(h);
            POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
            // While the mouse is held, the button springs up when the pointer leaves it and goes
            // down again when it comes back. The capture is what brings moves outside the window
            // here.
            SetPushed(rec, PtInRect(&rc, p) != FALSE);
        }
        return 0;
    case WM_LBUTTONUP:
        if (rec->pressTracking)
        {
            // Cleared before the capture is released, so the WM_CAPTURECHANGED that follows finds
            // no press to cancel. The click comes last, when the capture is already free, so a
            // parent may open a menu or dialog from its handler.
            rec->pressTracking = false;
            RECT rc = ClientRectOf(h);
            POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
            bool inside = PtInRect(&rc, p) != FALSE;
            SetPushed(rec, false);
            if (GetCapture() == h)
                ReleaseCapture();
            if (inside && FindWnd(h))
                ButtonClicked(rec);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the capture or the press was cancelled: the button comes up and no
        // click is reported.
        if (rec->pressTracking)
        {
            rec->pressTracking = false;
            SetPushed(rec, false);
        }
        return 0;
    case WM_KEYDOWN:
        // Bit 30 of lParam marks a key repeat, so holding the space bar starts one press.
        if (w == VK_SPACE && !(l & (LPARAM(1) << 30)))
        {
            rec->spaceDown = true;
            SetPushed(rec, true);
        }
        return 0;
    case WM_KEYUP:
        // The release counts only if the press began here: a space bar pressed in another window
        // and let go after the focus moved here does not click.
        if (w == VK_SPACE && rec->spaceDown)
        {
            rec->spaceDown = false;
            SetPushed(rec, false);
            ButtonClicked(rec);
        }
        return 0;
    case WM_SETFOCUS:
        InvalidateRect(h, nullptr, TRUE);
        if (rec->style & BS_NOTIFY)
            Notify(h, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Letting the capture go leads to WM_CAPTURECHANGED, which ends a mouse press. Clearing
        // spaceDown does the same for the keyboard, so a later key release clicks nothing.
        if (rec->pressTracking && GetCapture() == h)
            ReleaseCapture();
        rec->spaceDown = false;
        SetPushed(rec, false);
        InvalidateRect(h, nullptr, TRUE);
        if (rec->style & BS_NOTIFY)
            Notify(h, BN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case BM_GETCHECK:
        return rec->check;
    case BM_SETCHECK:
        // The two plain push buttons have no check mark and ignore the message. For other types
        // the low two bits are kept, enough for the states 0, 1 and 2.
        if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON)
        {
            rec->check = int(w) & 3;
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case BM_GETSTATE:
        // The check state takes the low two bits, with BST_PUSHED (4) and BST_FOCUS (8) above it:
        // a checked button that has the focus gives 1 | 8 = 9.
        return rec->check | (rec->pushed ? BST_PUSHED : 0) | (GetFocus() == h ? BST_FOCUS : 0);
    case BM_SETSTATE:
        SetPushed(rec, w != 0);
        return 0;
    case BM_SETSTYLE:
    {
        {
            std::lock_guard<std::recursive_mutex> lk(WndLock());
            // Button styles live in the low word and window styles such as WS_VISIBLE in the high
            // word, which must survive. A style of 0x50010000 with w = 1 becomes 0x50010001: a
            // push button turns into the default one and stays a visible child.
            rec->style = (rec->style & 0xFFFF0000u) | LOWORD(w);
        }
        if (l)
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
    {
        // Through the button's own procedure, so a subclass sees the press and release.
        if (!IsWindowEnabled(h))
            return 0;
        // The zero lParam is the point (0, 0), which lies inside any client area that is not
        // empty, so the release below counts as a click.
        SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessage(h, WM_LBUTTONUP, 0, 0);
        return 0;
    }
    case BM_SETIMAGE:
        return SwapImage(rec, h, l);
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(rec->image);
    case WM_SETTEXT:
        return SetTextAndRepaint(h, msg, w, l);
    // Claims the background as done; the drawing in WM_PAINT lays down its own, which avoids a
    // flash between the two.
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(h, &ps);
        if (hdc)
        {
            if (type == BS_OWNERDRAW)
            {
                // An owner-drawn button gets no default drawing at all. The parent receives the
                // surface, the rectangle and the current state, and paints before SendMessage
                // returns; dis lives on this stack frame, so it must not be kept.
                DRAWITEMSTRUCT dis{};
                dis.CtlType = ODT_BUTTON;
                dis.CtlID = UINT(GetDlgCtrlID(h));
                dis.itemAction = ODA_DRAWENTIRE;
                dis.itemState = (rec->pushed ? ODS_SELECTED : 0) | (GetFocus() == h ? ODS_FOCUS : 0) |
                                ((rec->style & WS_DISABLED) ? ODS_DISABLED : 0);
                dis.hwndItem = h;
                dis.hDC = hdc;
                dis.rcItem = ClientRectOf(h);
                HWND parent = GetParent(h);
                if (parent)
                    SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
            }
            else
            {
                // Gives the parent its chance to set colours on hdc. The returned brush is not
                // used here, and DrawButton sets the text colour again afterwards.
                AskCtlColor(h, hdc, WM_CTLCOLORBTN);
                DrawButton(rec, hdc);
            }
        }
        EndPaint(h, &ps);
        return 0;
    }
    default:
        return GenericProc(h, msg, w, l);
    }
}

// ---- Static ----------------------------------------------------------------------------------------------
LRESULT StaticProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    auto rec = FindWnd(h);
    if (!rec)
        return 0;
    switch (msg)
    {
    case WM_NCHITTEST:
        // Without SS_NOTIFY a static is transparent to the mouse: the window below gets the click.
        if (!(rec->style & SS_NOTIFY))
            return HTTRANSPARENT;
        return GenericProc(h, msg, w, l);
    case WM_LBUTTONDOWN:
        if (rec->style & SS_NOTIFY)
            Notify(h, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (rec->style & SS_NOTIFY)
            Notify(h, STN_DBLCLK);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_SETTEXT:
        return SetTextAndRepaint(h, msg, w, l);
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case STM_SETIMAGE:
        return SwapImage(rec, h, l);
    case STM_GETIMAGE:
        return reinterpret_cast<LRESULT>(rec->image);
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(h, &ps);
        if (hdc)
        {
            // The type is a number in the low bits of the style and not a set of flags, so
            // SS_NOTIFY, SS_NOPREFIX and the like are masked off before it is compared.
            DWORD type = rec->style & SS_TYPEMASK;
            RECT rc = ClientRectOf(h);
            SelectWindowFont(h, hdc);
            HBRUSH br = AskCtlColor(h, hdc, WM_CTLCOLORSTATIC);
            // Has to follow AskCtlColor, whose handler sets the enabled text colour on the same
            // HDC and would overwrite the grey.
            if ((rec->style & WS_DISABLED))
                SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
            // A simple static draws only its text, over whatever lies below it.
            if (type != SS_SIMPLE && br && type != SS_BITMAP)
                FillRect(hdc, &rc, br);
            std::string text = TextOf(h);
            UINT noprefix = (rec->style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
            switch (type)
            {
            case SS_SIMPLE:
                SetBkMode(hdc, TRANSPARENT);
                DrawText(hdc, text.c_str(), int(text.size()), &rc,
                         DT_LEFT | DT_TOP | DT_SINGLELINE | noprefix);
                break;
            case SS_LEFT:
            case SS_CENTER:
            case SS_RIGHT:
            case SS_LEFTNOWORDWRAP:
            {
                SetBkMode(hdc, TRANSPARENT);
                UINT f = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
                // DT_VCENTER works only together with DT_SINGLELINE, so a vertically centred
                // static does not wrap. Without SS_CENTERIMAGE the text wraps at words, except for
                // SS_LEFTNOWORDWRAP.
                if (rec->style & SS_CENTERIMAGE)
                    f |= DT_VCENTER | DT_SINGLELINE;
                else if (type != SS_LEFTNOWORDWRAP)
                    f |= DT_WORDBREAK;
                DrawText(hdc, text.c_str(), int(text.size()), &rc, f | noprefix);
                break;
            }
            case SS_BLACKRECT:
            case SS_GRAYRECT:
            case SS_WHITERECT:
                FillRect(hdc, &rc,
                         GetSysColorBrush(type == SS_BLACKRECT  ? COLOR_WINDOWTEXT
                                          : type == SS_GRAYRECT ? COLOR_BTNSHADOW
                                                                : COLOR_WINDOW));
                break;
            case SS_BLACKFRAME:
            case SS_GRAYFRAME:
            case SS_WHITEFRAME:
                FrameRect(hdc, &rc,
                          GetSysColorBrush(type == SS_BLACKFRAME  ? COLOR_WINDOWTEXT
                                           : type == SS_GRAYFRAME ? COLOR_BTNSHADOW
                                                                  : COLOR_WINDOW));
                break;
            case SS_ETCHEDFRAME:
                DrawEdge(hdc, &rc, EDGE_ETCHED, BF_RECT);
                break;
            case SS_BITMAP:
                if (rec->image)
                {
                    // The bitmap is copied at its own size from the top left corner, neither
                    // scaled nor centred. The memory DC's former bitmap is put back before
                    // DeleteDC, so the image is no longer selected anywhere and its owner can use
                    // or delete it.
                    HDC mem = CreateCompatibleDC(hdc);
                    HGDIOBJ old = SelectObject(mem, rec->image);
                    BITMAP bm{};
                    GetObject(rec->image, sizeof(bm), &bm);
                    BitBlt(hdc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
                    SelectObject(mem, old);
                    DeleteDC(mem);
                }
                break;
            default:
                break;
            }
        }
        EndPaint(h, &ps);
        return 0;
    }
    default:
        return GenericProc(h, msg, w, l);
    }
}

// ---- Edit ------------------------------------------------------------------------------------------------
double ColorLuminance(COLORREF c)
{
    // Undoes the sRGB curve: a channel of 0 to 255 becomes a linear light value of 0 to 1, with a
    // straight piece near black. The weights below add up to 1, so black gives 0 and white gives
    // 1.
    auto lin = [](int v)
    {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(GetRValue(c)) + 0.7152 * lin(GetGValue(c)) + 0.0722 * lin(GetBValue(c));
}

// The contrast ratio of two colours, in either order: 1 for equal ones, and (1 + 0.05) / (0 +
// 0.05) = 21 for black on white.
double ColorContrast(COLORREF a, COLORREF b)
{
    const double la = ColorLuminance(a), lb = ColorLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Keeps the system's grey if it already stands out enough from the field; otherwise moves it
// toward black or white in steps of a twentieth until the contrast reaches kDisabledTextContrast.
// Step 20 is the pure target colour, so the loop ends there even if that contrast cannot be
// reached.
COLORREF DisabledTextColorOn(COLORREF crField)
{
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    // A field lighter than the middle (a relative luminance of 0.18, a grey of 118) takes darker text.
    const int target = ColorLuminance(crField) > 0.18 ? 0 : 255;
    // Each step is worked out from the original grey and not from the last result, so rounding
    // does not add up. For a grey of 128 and target 0, step 5 gives 128 - 128 * 5 / 20 = 96.
    auto toward = [target](int v, int step) { return v + (target - v) * step / 20; };
    COLORREF c = grey;
    for (int step = 1; step <= 20 && ColorContrast(c, crField) < kDisabledTextContrast; ++step)
        c = RGB(toward(GetRValue(grey), step), toward(GetGValue(grey), step), toward(GetBValue(grey), step));
    return c;
}

namespace
{
// The text colour of a disabled edit on its own field (the brush its parent gives it); a brush that is no
// plain colour leaves the system's grey. A program that gives its edits a white or light field of its own
// would otherwise show their disabled text too faint to read.
COLORREF DisabledTextOn(HBRUSH hBackground)
{
    LOGBRUSH lb{};
    // GetObject returns the number of bytes it filled in; any other count than a full LOGBRUSH
    // means that the colour field cannot be relied on.
    if (hBackground == nullptr || GetObject(hBackground, sizeof lb, &lb) != sizeof lb ||
        lb.lbStyle != BS_SOLID)
        return GetSysColor(COLOR_GRAYTEXT);
    return DisabledTextColorOn(lb.lbColor);
}

// One level of undo: a copy of the whole text from before the last change, without the selection.
// valid tells a stored copy from a default-made entry.
struct EditUndo
{
    std::string text;
    bool valid = false;
};
// Undo texts by window. An entry is written by each edit, dropped when WM_SETTEXT gives the
// control a new text, and erased on WM_NCDESTROY, so a later window with the same handle value
// does not inherit it.
std::map<HWND, EditUndo>& Undos()
{
    static std::map<HWND, EditUndo> m;
    return m;
}

// The common ending of a user-visible change, called once the text and selection are in place. The
// parent hears EN_UPDATE first and EN_CHANGE second, and can already read the new text in both.
// Callers let go of WndLock first, because the parent's code runs in here.
void EditChanged(HWND h)
{
    auto rec = FindWnd(h);
    if (!rec)
        return;
    rec->modified = true;
    InvalidateRect(h, nullptr, TRUE);
    Notify(h, EN_UPDATE);
    Notify(h, EN_CHANGE);
}

// Gives the selection as byte offsets with a <= b <= text size. selStart is the fixed end and
// selEnd the caret, so selecting leftward leaves them in reverse order. With 7 and 3 stored on a
// text of 5 bytes, a is 3 and b is 5.
void NormalSel(const WndPtr& rec, size_t& a, size_t& b)
{
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    size_t n = rec->text.size();
    a = std::min<size_t>(size_t(std::max(0, std::min(rec->selStart, rec->selEnd))), n);
    b = std::min<size_t>(size_t(std::max(0, std::max(rec->selStart, rec->selEnd))), n);
}

// Replaces the selection with s (cut to the limit, never inside a character). Returns false when nothing
// could go in.
bool EditReplaceSel(HWND h, const std::string& s, bool notify)
{
    auto rec = FindWnd(h);
    if (!rec)
        return false;
    size_t a, b;
    NormalSel(rec, a, b);
    std::string ins;
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        // The limit is in bytes and the selected part does not count, as it is about to go. With a
        // limit of 10, 8 bytes of text and 2 selected, keep is 6 and room is 4.
        size_t keep = rec->text.size() - (b - a);
        size_t room = size_t(rec->limit) > keep ? size_t(rec->limit) - keep : 0;
        ins = s.substr(0, Utf8Cut(s, std::min(room, s.size())));
        if (ins.empty() && a == b && !s.empty())
        {
            Notify(h, EN_MAXTEXT);
            return false;
        }
        // The copy is taken before the text changes. The caret then lands just behind the inserted
        // bytes, with nothing selected.
        Undos()[h] = EditUndo{rec->text, true};
        rec->text.replace(a, b - a, ins);
        rec->selStart = rec->selEnd = int(a + ins.size());
    }
    // Some of s went in but not all of it; the parent hears of the limit even though the edit
    // succeeded.
    if (ins.size() < s.size())
        Notify(h, EN_MAXTEXT);
    // Without notify, the caller has to see to the modified flag, the repaint and the parent's
    // notifications itself.
    if (notify)
        EditChanged(h);
    return true;
}

// Removes the bytes [a, b) and puts the caret at a. Both must lie on character boundaries within
// the text, as NormalSel and the Utf8 helpers give them. An empty range changes nothing and so
// leaves the stored undo text as it is.
void EditDeleteRange(HWND h, size_t a, size_t b)
{
    auto rec = FindWnd(h);
    if (!rec || a >= b)
        return;
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        Undos()[h] = EditUndo{rec->text, true};
        rec->text.erase(a, b - a);
        rec->selStart = rec->selEnd = int(a);
    }
    EditChanged(h);
}

// What is drawn and measured in place of the text. A password edit shows one mask byte per
// character, not per byte, so "aé" (3 bytes) shows two masks. Offsets into this string are not
// offsets into the text; DisplayToText and TextToDisplayBytes convert between them.
std::string EditDisplayText(const WndPtr& rec)
{
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    if ((rec->style & ES_PASSWORD) && rec->passwordChar)
        return std::string(Utf8Count(rec->text), rec->passwordChar);
    return rec->text;
}

// Byte offset of the text for a display position (password text shows one character per character).
size_t DisplayToText(const WndPtr& rec, size_t displayChars)
{
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    size_t i = 0;
    for (size_t k = 0; k < displayChars && i < rec->text.size(); ++k)
        i = Utf8Next(rec->text, i);
    return i;
}

// A mask is one byte, so in password mode the number of characters before the offset is also the
// byte offset in the display: offset 3 in "aé" becomes 2. Otherwise the displayed string is the
// text itself and the offset stays.
size_t TextToDisplayBytes(const WndPtr& rec, size_t textBytes)
{
    if (!((rec->style & ES_PASSWORD) && rec->passwordChar))
        return textBytes;
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    return Utf8Count(rec->text.substr(0, std::min(textBytes, rec->text.size())));
}

// Width in pixels of the first n bytes, in the font now selected on hdc. n must fall between
// characters, and a value beyond the end measures the whole string.
int EditTextWidth(HDC hdc, const std::string& s, size_t n)
{
    SIZE sz{0, 0};
    GetTextExtentPoint32(hdc, s.c_str(), int(std::min(n, s.size())), &sz);
    return sz.cx;
}

// A password edit copies nothing, however the request arrives. An empty selection returns before
// the clipboard is touched, so its old content stays.
void EditCopy(HWND h)
{
    auto rec = FindWnd(h);
    if (!rec || (rec->style & ES_PASSWORD))
        return;
    size_t a, b;
    NormalSel(rec, a, b);
    if (a == b)
        return;
    std::string t;
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        t = rec->text.substr(a, b - a);
    }
    if (auto* cb = QGuiApplication::clipboard())
        cb->setText(QString::fromStdString(t));
}

// The caret's place in the displayed text (bytes).
size_t EditCaretOfDisplay(const WndPtr& rec)
{
    // TextToDisplayBytes takes the same lock again, which works because it is a recursive mutex.
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    return TextToDisplayBytes(rec, size_t(std::clamp(rec->selEnd, 0, int(rec->text.size()))));
}

// Where the displayed text starts in the client area rc: a text that fits stands at the left margin, centred
// (ES_CENTER) or at the right margin (ES_RIGHT); a longer one starts at the left margin, scrolled so that the
// caret stays in view. Painting, the caret, the selection and clicks all place the text here.
int EditTextOrigin(HDC hdc, const WndPtr& rec, const std::string& disp, size_t caret, const RECT& rc)
{
    constexpr int kMargin = 2;
    // The client area starts at 0, so rc.right is its width. For a width of 100, room is 96, and a
    // text 40 pixels wide starts at 2, at 30 centred, or at 58 when right-aligned.
    const int room = rc.right - 2 * kMargin;
    const int width = EditTextWidth(hdc, disp, disp.size());
    if (width <= room)
    {
        if (rec->style & ES_CENTER)
            return (rc.right - width) / 2;
        if (rec->style & ES_RIGHT)
            return rc.right - kMargin - width;
        return kMargin;
    }
    const int caretX = EditTextWidth(hdc, disp, caret);
    // The scroll position is not stored but follows from the caret each time. With rc.right = 100
    // and the caret 120 pixels into the text, the origin is 2 - (120 - 96) = -22, which puts the
    // caret at 98, on the right margin.
    return kMargin - (caretX > room ? caretX - room : 0);
}
} // namespace

// A single-line edit. The text, the selection and the caret (selEnd) live in the window record as
// byte offsets into UTF-8. Typing, pasting and deleting go through EditReplaceSel and
// EditDeleteRange, which store the undo text and notify the parent. Clipboard commands and undo
// travel as messages to h, so a subclass can step in.
LRESULT EditProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    auto rec = FindWnd(h);
    if (!rec)
        return 0;
    bool readOnly = (rec->style & ES_READONLY) != 0;
    switch (msg)
    {
    case WM_NCDESTROY:
        Undos().erase(h);
        return 0;
    case WM_GETDLGCODE:
        // Asks the dialog code to leave characters and arrow keys to the edit, and to select its
        // text when Tab brings the focus here.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    {
        if (GetFocus() != h)
            SetFocus(h);
        if (!FindWnd(h))
            return 0;
        if (msg == WM_LBUTTONDBLCLK)
        {
            std::lock_guard<std::recursive_mutex> lk(WndLock());
            // A double click selects the whole text, not one word.
            rec->selStart = 0;
            rec->selEnd = int(rec->text.size());
        }
        else
        {
            // The caret goes to the character boundary nearest the click, where the text is drawn.
            HDC hdc = GetDC(h);
            SelectWindowFont(h, hdc);
            std::string disp = EditDisplayText(rec);
            // The origin is worked out from the caret before the click, since that is where the
            // text stands on screen at this moment.
            int x =
                GET_X_LPARAM(l) - EditTextOrigin(hdc, rec, disp, EditCaretOfDisplay(rec), ClientRectOf(h));
            size_t best = 0, i = 0, k = 0, bestK = 0;
            // The search starts with the boundary before the first character. For boundaries at 0,
            // 8 and 16 and a click at 13, the distances are 13, 5 and 3, so the caret goes to 16.
            // On a tie the left one stays, as the test below is strict.
            int bestD = std::abs(x);
            while (i < disp.size())
            {
                i = Utf8Next(disp, i);
                ++k;
                int d = std::abs(EditTextWidth(hdc, disp, i) - x);
                if (d < bestD)
                {
                    bestD = d;
                    best = i;
                    bestK = k;
                }
            }
            ReleaseDC(h, hdc);
            // In a password edit the display offset means nothing in the text, so the number of
            // characters passed (bestK) is turned into a byte offset instead.
            size_t pos = (rec->style & ES_PASSWORD) ? DisplayToText(rec, bestK) : best;
            std::lock_guard<std::recursive_mutex> lk(WndLock());
            rec->selStart = rec->selEnd = int(pos);
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_SETFOCUS:
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, EN_KILLFOCUS);
        return 0;
    case WM_CHAR:
    {
        UINT ch = UINT(w);
        // The control codes of Ctrl+A, C, V, X and Z. They come before the read-only test so that
        // selecting and copying still work there; WM_PASTE, WM_CUT and WM_UNDO test it for
        // themselves.
        switch (ch)
        {
        case 0x01:
            SendMessage(h, EM_SETSEL, 0, -1);
            return 0;
        case 0x03:
            SendMessage(h, WM_COPY, 0, 0);
            return 0;
        case 0x16:
            SendMessage(h, WM_PASTE, 0, 0);
            return 0;
        case 0x18:
            SendMessage(h, WM_CUT, 0, 0);
            return 0;
        case 0x1A:
            SendMessage(h, WM_UNDO, 0, 0);
            return 0;
        default:
            break;
        }
        if (readOnly)
            return 0;
        // Backspace removes the selection if there is one, otherwise the whole character before
        // the caret, however many bytes it has.
        if (ch == 0x08)
        {
            size_t a, b;
            NormalSel(rec, a, b);
            if (a != b)
                EditDeleteRange(h, a, b);
            else if (a > 0)
            {
                std::string t = TextOf(h);
                EditDeleteRange(h, Utf8Prev(t, a), a);
            }
            return 0;
        }
        if (ch == 0x7F)
        {
            // Ctrl+Backspace: back to the start of the word.
            size_t a, b;
            NormalSel(rec, a, b);
            std::string t = TextOf(h);
            size_t s = a;
            // First the spaces before the caret, then the word before them: in "one two " with the
            // caret at 8, s goes to 7 and then to 4, leaving "one ". A selection is deleted along
            // with it, because the range runs to b.
            while (s > 0 && t[s - 1] == ' ')
                --s;
            while (s > 0 && t[s - 1] != ' ')
                s = Utf8Prev(t, s);
            EditDeleteRange(h, s, b);
            return 0;
        }
        // Enter, Tab, Escape and the other control characters insert nothing.
        if (ch < 0x20)
            return 0;
        if ((rec->style & ES_NUMBER) && !(ch >= '0' && ch <= '9'))
            return 0;
        // The case change works on a string because one character can become several: ß in upper
        // case is SS.
        QString qs = QString::fromStdString(Utf8Of(ch));
        if (rec->style & ES_UPPERCASE)
            qs = qs.toUpper();
        else if (rec->style & ES_LOWERCASE)
            qs = qs.toLower();
        EditReplaceSel(h, qs.toStdString(), true);
        return 0;
    }
    case WM_KEYDOWN:
    {
        bool shift = GetKeyState(VK_SHIFT) < 0;
        bool ctrl = GetKeyState(VK_CONTROL) < 0;
        std::string t = TextOf(h);
        int caret, anchor;
        {
            // t is a copy taken a moment earlier, so the offsets are clamped to its size and not
            // to the record's text; the steps below walk through t.
            std::lock_guard<std::recursive_mutex> lk(WndLock());
            caret = std::clamp(rec->selEnd, 0, int(t.size()));
            anchor = std::clamp(rec->selStart, 0, int(t.size()));
        }
        int nc = caret;
        switch (w)
        {
        case VK_LEFT:
            nc = int(Utf8Prev(t, size_t(caret)));
            break;
        case VK_RIGHT:
            nc = int(Utf8Next(t, size_t(caret)));
            break;
        case VK_HOME:
            nc = 0;
            break;
        case VK_END:
            nc = int(t.size());
            break;
        // Delete, Insert, A and all keys without a case return from the switch. Just the four
        // caret keys reach the code below it, which moves the caret.
        case VK_DELETE:
            if (readOnly)
                return 0;
            if (shift)
                SendMessage(h, WM_CUT, 0, 0);
            else
            {
                size_t a, b;
                NormalSel(rec, a, b);
                if (a != b)
                    EditDeleteRange(h, a, b);
                else if (a < t.size())
                    EditDeleteRange(h, a, Utf8Next(t, a));
            }
            return 0;
        case VK_INSERT:
            if (shift)
                SendMessage(h, WM_PASTE, 0, 0);
            else if (ctrl)
                SendMessage(h, WM_COPY, 0, 0);
            return 0;
        case 'A':
            // Select all on the key itself: the character Ctrl+A produces may be dropped by a filtering
            // subclass, and then typing would add to the old text instead of replacing it.
            if (ctrl && !(GetKeyState(VK_MENU) < 0))
                SendMessage(h, EM_SETSEL, 0, -1);
            return 0;
        default:
            return 0;
        }
        {
            std::lock_guard<std::recursive_mutex> lk(WndLock());
            // The caret moves in any case. With Shift the other end stays where it was, so the
            // selection grows or shrinks; without Shift both ends meet at the caret and the
            // selection is gone.
            rec->selEnd = nc;
            rec->selStart = shift ? anchor : nc;
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_PASTE:
    {
        if (readOnly)
            return 0;
        auto* cb = QGuiApplication::clipboard();
        if (!cb)
            return 0;
        std::string s = cb->text().toStdString();
        // The edit has one line, so a paste stops before the first line break. If nothing is left,
        // the selection is not replaced.
        size_t nl = s.find_first_of("\r\n");
        if (nl != std::string::npos)
            s.resize(nl);
        if (rec->style & ES_UPPERCASE)
            s = QString::fromStdString(s).toUpper().toStdString();
        else if (rec->style & ES_LOWERCASE)
            s = QString::fromStdString(s).toLower().toStdString();
        if (!s.empty())
            EditReplaceSel(h, s, true);
        return 0;
    }
    case WM_COPY:
        EditCopy(h);
        return 0;
    case WM_CUT:
    case WM_CLEAR:
    {
        if (readOnly)
            return 0;
        if (msg == WM_CUT)
            EditCopy(h);
        size_t a, b;
        NormalSel(rec, a, b);
        // The characters of a password cannot be cut, since EditCopy put nothing on the clipboard
        // and the text would be lost. WM_CLEAR still deletes them.
        if ((rec->style & ES_PASSWORD) && msg == WM_CUT)
            return 0;
        EditDeleteRange(h, a, b);
        return 0;
    }
    case WM_UNDO:
    case EM_UNDO:
    {
        auto it = Undos().find(h);
        if (it == Undos().end() || !it->second.valid || readOnly)
            return FALSE;
        std::string old = it->second.text;
        {
            std::lock_guard<std::recursive_mutex> lk(WndLock());
            // The two texts change places, so a second undo brings the undone change back. The
            // restored text is left fully selected with the caret at its end.
            it->second.text = rec->text;
            rec->text = old;
            rec->selStart = 0;
            rec->selEnd = int(old.size());
        }
        EditChanged(h);
        return TRUE;
    }
    case EM_CANUNDO:
    {
        auto it = Undos().find(h);
        return it != Undos().end() && it->second.valid;
    }
    case WM_SETTEXT:
    {
        {
            std::lock_guard<std::recursive_mutex> lk(WndLock());
            // Handled here and not in GenericProc because a new text also resets the caret, the
            // modified flag and the undo text. The length limit is not applied, and the parent is
            // notified as for an edit by the user.
            rec->text = l ? reinterpret_cast<const char*>(l) : "";
            rec->selStart = rec->selEnd = 0;
            rec->modified = false;
        }
        Undos().erase(h);
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, EN_UPDATE);
        Notify(h, EN_CHANGE);
        return TRUE;
    }
    case EM_GETSEL:
    {
        size_t a, b;
        NormalSel(rec, a, b);
        // Either pointer may be null. The packed return value has 16 bits for each offset, so
        // positions above 65535 come through whole only by the pointers.
        if (w)
            *reinterpret_cast<DWORD*>(w) = DWORD(a);
        if (l)
            *reinterpret_cast<DWORD*>(l) = DWORD(b);
        return MAKELRESULT(a, b);
    }
    case EM_SETSEL:
    {
        std::string t = TextOf(h);
        int n = int(t.size());
        int a = int(w), b = int(l);
        {
            std::lock_guard<std::recursive_mutex> lk(WndLock());
            // A start of -1 drops the selection and leaves the caret where it is.
            if (a == -1)
            {
                rec->selStart = rec->selEnd;
            }
            else
            {
                // Any other value outside the text means its end. For 5 bytes of text, (0, -1)
                // selects 0 to 5 and (2, 9) selects 2 to 5. Utf8Cut then moves an offset inside a
                // character back to that character's start.
                if (b < 0 || b > n)
                    b = n;
                if (a < 0 || a > n)
                    a = n;
                rec->selStart = int(Utf8Cut(t, size_t(a)));
                rec->selEnd = int(Utf8Cut(t, size_t(b)));
            }
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case EM_REPLACESEL:
        if (l)
        {
            // Inserted text takes the case style as typed and pasted text do (a filtered paste of a
            // subclass arrives here).
            std::string s = reinterpret_cast<const char*>(l);
            if (rec->style & ES_UPPERCASE)
                s = QString::fromStdString(s).toUpper().toStdString();
            else if (rec->style & ES_LOWERCASE)
                s = QString::fromStdString(s).toLower().toStdString();
            EditReplaceSel(h, s, true);
        }
        return 0;
    case EM_LIMITTEXT:
        // 0 stands for the largest limit, and larger values are capped to it so that they fit an
        // int. A text already longer is not cut; the limit takes effect at the next insertion.
        rec->limit = w ? int(std::min<WPARAM>(w, 0x7FFFFFFE)) : 0x7FFFFFFE;
        return 0;
    case EM_GETLIMITTEXT:
        return rec->limit;
    case EM_SETREADONLY:
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        rec->style = w ? (rec->style | ES_READONLY) : (rec->style & ~ES_READONLY);
        // Repainted because a read-only edit asks its parent for the static colours and draws no
        // caret.
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR:
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        // The character and the ES_PASSWORD style are set together. A zero clears the style, and
        // the next paint shows the plain text.
        rec->passwordChar = char(w);
        rec->style = w ? (rec->style | ES_PASSWORD) : (rec->style & ~ES_PASSWORD);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case EM_GETPASSWORDCHAR:
        return (rec->style & ES_PASSWORD) ? rec->passwordChar : 0;
    case EM_GETMODIFY:
        return rec->modified;
    case EM_SETMODIFY:
        rec->modified = w != 0;
        return 0;
    case EM_GETLINECOUNT:
        return 1;
    case WM_CONTEXTMENU:
    {
        // The menu waits in exec until the user closes it, so it is not opened on Qt's offscreen
        // platform or outside the GUI thread.
        if (!IsGuiThread() || QGuiApplication::platformName() == QLatin1String("offscreen"))
            return 0;
        if (GetFocus() != h)
            SetFocus(h);
        QMenu menu;
        size_t a, b;
        NormalSel(rec, a, b);
        bool hasSel = a != b;
        bool pw = (rec->style & ES_PASSWORD) != 0;
        QAction* undo = menu.addAction(QStringLiteral("Undo"));
        // count is tested first because operator[] would add an empty entry for a window that has
        // no undo text.
        undo->setEnabled(!readOnly && Undos().count(h) && Undos()[h].valid);
        menu.addSeparator();
        QAction* cut = menu.addAction(QStringLiteral("Cut"));
        cut->setEnabled(hasSel && !readOnly && !pw);
        QAction* copy = menu.addAction(QStringLiteral("Copy"));
        copy->setEnabled(hasSel && !pw);
        QAction* paste = menu.addAction(QStringLiteral("Paste"));
        paste->setEnabled(!readOnly);
        QAction* del = menu.addAction(QStringLiteral("Delete"));
        del->setEnabled(hasSel && !readOnly);
        menu.addSeparator();
        QAction* all = menu.addAction(QStringLiteral("Select All"));
        QAction* chosen = menu.exec(QCursor::pos());
        // Each command reaches the edit as its message, so a subclass can refuse it.
        if (!FindWnd(h) || !chosen)
            return 0;
        if (chosen == undo)
            SendMessage(h, WM_UNDO, 0, 0);
        else if (chosen == cut)
            SendMessage(h, WM_CUT, 0, 0);
        else if (chosen == copy)
            SendMessage(h, WM_COPY, 0, 0);
        else if (chosen == paste)
            SendMessage(h, WM_PASTE, 0, 0);
        else if (chosen == del)
            SendMessage(h, WM_CLEAR, 0, 0);
        else if (chosen == all)
            SendMessage(h, EM_SETSEL, 0, -1);
        return 0;
    }
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(h, &ps);
        if (hdc)
        {
            RECT rc = ClientRectOf(h);
            SelectWindowFont(h, hdc);
            bool disabled = (rec->style & WS_DISABLED) != 0;
            // A read-only or disabled edit asks for the static's colours, so by default it stands
            // on the face colour and not on the white of an input field.
            HBRUSH br = AskCtlColor(h, hdc, (readOnly || disabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
            if (br)
                FillRect(hdc, &rc, br);
            // Set after the parent's answer, which may have put its own text colour on hdc, and
            // worked out from the brush that has just filled the field.
            if (disabled)
                SetTextColor(hdc, DisabledTextOn(br));
            SetBkMode(hdc, TRANSPARENT);
            std::string disp = EditDisplayText(rec);
            SIZE one{0, 0};
            // The line height comes from a fixed sample with a tall letter and one that hangs
            // below the line, so the text keeps its row whatever it contains, even when it is
            // empty.
            GetTextExtentPoint32(hdc, "Ay", 2, &one);
            int y = (rc.bottom - one.cy) / 2;
            size_t a, b;
            NormalSel(rec, a, b);
            size_t da = TextToDisplayBytes(rec, a), db = TextToDisplayBytes(rec, b);
            const size_t caret = EditCaretOfDisplay(rec);
            const int caretX = EditTextWidth(hdc, disp, caret);
            const int x0 = EditTextOrigin(hdc, rec, disp, caret, rc);
            TextOut(hdc, x0, y, disp.c_str(), int(disp.size()));
            bool focused = GetFocus() == h;
            if ((focused || (rec->style & ES_NOHIDESEL)) && da != db)
            {
                // The whole text is already drawn; the selected part gets a highlight behind it
                // and is drawn again in the highlight's text colour. xa and xb are measured from
                // the text's start, so the second copy lies on the first.
                int xa = x0 + EditTextWidth(hdc, disp, da), xb = x0 + EditTextWidth(hdc, disp, db);
                RECT s{xa, y, xb, y + one.cy};
                FillRect(hdc, &s, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                TextOut(hdc, xa, y, disp.c_str() + da, int(db - da));
            }
            if (focused && !readOnly)
            {
                // The caret is a one-pixel bar painted with the text, so moving it takes a
                // repaint; that is why each change of the selection invalidates the window.
                RECT c{x0 + caretX, y, x0 + caretX + 1, y + one.cy};
                FillRect(hdc, &c, GetSysColorBrush(COLOR_WINDOWTEXT));
            }
        }
        EndPaint(h, &ps);
        return 0;
    }
    default:
        // Messages without a case above, such as WM_GETTEXT and WM_SETFONT, get the common
        // processing.
        return GenericProc(h, msg, w, l);
    }
}
} // namespace zr
