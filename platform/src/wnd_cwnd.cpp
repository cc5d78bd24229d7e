// CCmdTarget and CWnd: message maps, routing, reflection and the CWnd wrappers of the window functions.
#include "wndinternal.h"

#include <QPoint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zr
{
namespace
{
// Holds the control kind for the colour message this thread is handling, so that code called
// through a message map entry, which only gets wParam and lParam, can still ask for it. OnWndMsg
// sets it around the dispatch and restores it afterwards.
thread_local UINT t_ctlColorKind = 0;
}

UINT CtlColorKindOfCurrentMessage()
{
    return t_ctlColorKind;
}
void SetCtlColorKind(UINT kind)
{
    t_ctlColorKind = kind;
}

CWnd* WndFromHandleForMap(HWND hWnd)
{
    return hWnd ? CWnd::FromHandle(hWnd) : nullptr;
}
CDC* DCFromHandleForMap(HDC hDC)
{
    return hDC ? CDC::FromHandle(hDC) : nullptr;
}
CScrollBar* ScrollBarFromHandleForMap(HWND hWnd)
{
    return (CScrollBar*)(hWnd ? CWnd::FromHandle(hWnd) : nullptr);
}

// The test relies on the seven colour messages having consecutive numbers, from WM_CTLCOLORMSGBOX
// (0x132) to WM_CTLCOLORSTATIC (0x138). Subtracting the first one therefore gives a kind from 0 to
// 6.
static bool IsCtlColor(UINT msg)
{
    return msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC;
}
} // namespace zr

using namespace zr;

// ---- CCmdTarget ----------------------------------------------------------------------------------------
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The root map has only the terminating entry, whose null pfn stops the entry loop in
    // DispatchToMap. Its null pfnGetBaseMap then ends the walk up the class chain.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

// Searches the maps from the most derived class towards the base, and each map in the order of its
// entries. An entry that matches but whose pfn returns false does not end the search: later
// entries and base maps still get their turn. TRUE means that some handler accepted the message,
// and only then is *pResult meaningful.
BOOL CCmdTarget::DispatchToMap(UINT nMessage, UINT nCode, UINT nID, WPARAM wParam, LPARAM lParam,
                               LRESULT* pResult)
{
    LRESULT dummy = 0;
    // Callers such as OnCommand pass no result, but the entry functions get a pointer they can
    // write to in every case.
    if (!pResult)
        pResult = &dummy;
    // Only commands and notifications, direct or reflected, are told apart by their code. For
    // other messages the code in the entry is ignored.
    bool withCode = nMessage == WM_COMMAND || nMessage == WM_NOTIFY ||
                    nMessage == WM_REFLECT_BASE + WM_COMMAND || nMessage == WM_REFLECT_BASE + WM_NOTIFY;
    // Reflected messages skip the ID test because the control itself is handling them and has no
    // need to pick out a sender. ReflectChildNotify passes 0 as the ID for that reason.
    bool withId = nMessage == WM_COMMAND || nMessage == WM_NOTIFY;
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
    {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e)
        {
            if (e->nMessage != nMessage)
                continue;
            if (withCode && e->nCode != nCode)
                continue;
            // The range includes both ends: an entry with nID 100 and nLastID 105 takes 100 and
            // 105 but not 106. An entry for a single ID needs the same value in both fields.
            if (withId && (nID < e->nID || nID > e->nLastID))
                continue;
            if (e->pfn(this, wParam, lParam, pResult))
                return TRUE;
        }
        if (!map->pfnGetBaseMap)
            break;
    }
    return FALSE;
}

// Runs a command through the map without a message having to be sent. The code is cut to 16 bits
// to agree with what OnCommand gets from HIWORD, so -1 is looked up as 0xFFFF.
BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void*, void*)
{
    const MSG& cur = CurrentMessage();
    // The control handle is taken over only while a real WM_COMMAND is being handled. The lParam
    // of another message would mean something else to a command handler.
    LPARAM lParam = cur.message == WM_COMMAND ? cur.lParam : 0;
    return DispatchToMap(WM_COMMAND, UINT(nCode) & 0xFFFF, nID, MAKEWPARAM(nID, nCode), lParam, nullptr);
}

// ---- CWnd: message map and routing ---------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_NCDESTROY()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

const CWnd CWnd::wndTop(HWND_TOP);
// These wrappers carry marker values rather than windows. The HWND constructor makes them
// temporary, so their destructor leaves the handle alone, and SetWindowPos can read m_hWnd from
// them as from an ordinary window.
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd() = default;

// A wrapper built from a handle only borrows the window: it is not entered as the permanent
// object, gets no messages through that route, and its destructor does not destroy the window. The
// local wrappers in SendMessageToDescendants and GetDlgItemText depend on this.
CWnd::CWnd(HWND hWnd) : m_hWnd(hWnd), m_bTemporary(true) {}

// A permanent object takes its window with it. Call Detach first if the window has to outlive the
// object; a null handle or a temporary wrapper makes the destructor return at once.
CWnd::~CWnd()
{
    if (m_bTemporary || !m_hWnd)
        return;
    auto rec = FindWnd(m_hWnd);
    if (rec && rec->perm == this)
    {
        // The derived parts are gone: messages reach CWnd's own handlers only, and only CWnd's PostNcDestroy
        // runs (it does nothing).
        DestroyWindowInternal(m_hWnd);
        // OnNcDestroy clears perm itself when WM_NCDESTROY reaches it. The second check covers the
        // case where the record still points here, so that no later lookup returns a destroyed
        // object.
        if (rec->perm == this)
            rec->perm = nullptr;
    }
    m_hWnd = nullptr;
}

// Returns only an object that was attached to the window, and null otherwise; it does not create a
// wrapper. Reflection uses it because a plain temporary CWnd has no handlers of a derived class to
// offer.
CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    auto rec = FindWnd(hWnd);
    if (!rec)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    return rec->perm;
}

// Prefers the permanent object and otherwise creates one temporary wrapper, which is kept in the
// window's record. Repeated calls thus return the same pointer until an object is attached. The
// record holds the wrapper, so callers must not delete it.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    auto rec = FindWnd(hWnd);
    if (!rec)
    {
        // Special handles (HWND_TOPMOST ...) and stale ones: a wrapper that is never freed would leak, so
        // they share static wrappers per value only for the special values.
        if (hWnd == HWND_TOPMOST)
            return const_cast<CWnd*>(&wndTopMost);
        if (hWnd == HWND_NOTOPMOST)
            return const_cast<CWnd*>(&wndNoTopMost);
        if (hWnd == HWND_BOTTOM)
            return const_cast<CWnd*>(&wndBottom);
        return nullptr;
    }
    // The check and the creation of the wrapper happen under one lock; otherwise two threads could
    // both find temp empty and one wrapper would be lost.
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    if (rec->perm)
        return rec->perm;
    if (!rec->temp)
        rec->temp = new CWnd(hWnd);
    return rec->temp;
}

// Binds this object as the permanent one. It fails for an unknown handle, when this object already
// has a window, or when the window already has a permanent object, so the relation stays one to
// one.
BOOL CWnd::Attach(HWND hWndNew)
{
    auto rec = FindWnd(hWndNew);
    if (!rec || m_hWnd)
        return FALSE;
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    if (rec->perm)
        return FALSE;
    rec->perm = this;
    m_hWnd = hWndNew;
    // From here on the object owns the window: the destructor will destroy it and OnNcDestroy will
    // run PostNcDestroy.
    m_bTemporary = false;
    return TRUE;
}

// Breaks the link in both directions but leaves the window alive. The handle is returned because
// the object no longer knows it; after this the caller is responsible for destroying the window.
HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (auto rec = FindWnd(h))
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        if (rec->perm == this)
            rec->perm = nullptr;
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd))
        return FALSE;
    // Called after the attach so that an override can already use m_hWnd. It does not run when the
    // attach failed.
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (!pParent)
        return FALSE;
    HWND h = ::GetDlgItem(pParent->m_hWnd, int(nID));
    return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    return Detach();
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, void*)
{
    // WS_CHILD is always added here, so windows without that style have to be made through
    // CreateEx.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // The rectangle is turned into position and size: {10, 20, 110, 70} becomes x 10, y 20, width
    // 100, height 50. The control ID travels in the menu parameter, and the overload below turns
    // it back into a number.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(uintptr_t(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd)
        return FALSE;
    // The arguments go into a structure so that PreCreateWindow can change them. The creation
    // below reads each value back from cs, so an override may replace the class, style or size, or
    // return FALSE to cancel before any window exists.
    CREATESTRUCT cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = LONG(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs))
        return FALSE;
    // Set before the creation because handlers can run while the window is being made, and
    // OnNcDestroy clears the handle and calls PostNcDestroy only for an object that is not
    // temporary.
    m_bTemporary = false;
    // The returned handle is not stored here. The object itself is passed along, and tying it to
    // the new window is left to the internal function.
    HWND h = CreateWindowInternal(cs.dwExStyle, cs.lpszClass, cs.lpszName, DWORD(cs.style), cs.x, cs.y, cs.cx,
                                  cs.cy, cs.hwndParent, UINT(reinterpret_cast<uintptr_t>(cs.hMenu)),
                                  cs.lpCreateParams, this);
    return h ? TRUE : FALSE;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    return DestroyWindowInternal(m_hWnd) ? TRUE : FALSE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}
void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}
BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}
void CWnd::DoDataExchange(CDataExchange*) {}

// OnWndMsg gets the first chance, and its FALSE sends the message on to the window class's own
// procedure. An override that swallows a message without calling this version therefore also
// suppresses the default behaviour.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT r = 0;
    if (!OnWndMsg(message, wParam, lParam, &r))
        r = DefWindowProc(message, wParam, lParam);
    return r;
}

// Sorts messages into three routes: commands and notifications go through their virtual functions,
// colour messages are tried under two numbers, and the rest go straight to the map. *pResult is
// written only when TRUE is returned.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT r = 0;
    if (message == WM_COMMAND)
    {
        if (OnCommand(wParam, lParam))
        {
            *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY)
    {
        // OnNotify reads the header behind lParam without a check of its own, so a null pointer
        // has to be stopped here.
        if (!lParam)
            return FALSE;
        if (OnNotify(wParam, lParam, &r))
        {
            *pResult = r;
            return TRUE;
        }
        return FALSE;
    }
    if (IsCtlColor(message))
    {
        // The old kind is saved because a handler can send messages that lead to another colour
        // message on the same thread. Without the restore, the outer handler would go on with the
        // inner kind.
        UINT saved = t_ctlColorKind;
        // WM_CTLCOLOREDIT (0x133) gives 1 and WM_CTLCOLORSTATIC (0x138) gives 6, which are the
        // CTLCOLOR_ values that handlers expect.
        t_ctlColorKind = message - WM_CTLCOLORMSGBOX;
        // An exact ON_MESSAGE(WM_CTLCOLOR...) entry comes first, then ON_WM_CTLCOLOR.
        BOOL done = DispatchToMap(message, 0, 0, wParam, lParam, &r) ||
                    DispatchToMap(WM_CTLCOLOR, 0, 0, wParam, lParam, &r);
        t_ctlColorKind = saved;
        if (done)
            *pResult = r;
        return done;
    }
    if (DispatchToMap(message, 0, 0, wParam, lParam, &r))
    {
        *pResult = r;
        return TRUE;
    }
    return FALSE;
}

// Calls the class procedure stored in the window's record, bypassing the message map. Once the
// record is gone the answer is 0, so a late call during destruction does no harm to the caller.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    auto rec = FindWnd(m_hWnd);
    if (!rec)
        return 0;
    return rec->classProc ? rec->classProc(m_hWnd, message, wParam, lParam) : 0;
}

// Offers the command to the control that sent it and then to this window's own map. Commands from
// menus and accelerators carry no control handle and go directly to the map.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    HWND hCtl = reinterpret_cast<HWND>(lParam);
    if (hCtl && FindWnd(hCtl))
    {
        // The control may handle its own notification first (ON_CONTROL_REFLECT).
        CWnd* pChild = FromHandlePermanent(hCtl);
        LRESULT r = 0;
        if (pChild && pChild->OnChildNotify(WM_COMMAND, wParam, lParam, &r))
            return TRUE;
    }
    return DispatchToMap(WM_COMMAND, UINT(nCode), nID, wParam, lParam, nullptr);
}

// Works like OnCommand, with the sender and the code taken from the NMHDR. The reflected call
// keeps idFrom as wParam, while the parent's lookup uses the ID asked from the sending window and
// passes that ID as wParam.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
    HWND hFrom = hdr->hwndFrom;
    if (hFrom && FindWnd(hFrom))
    {
        CWnd* pChild = FromHandlePermanent(hFrom);
        if (pChild && pChild->OnChildNotify(WM_NOTIFY, WPARAM(hdr->idFrom), lParam, pResult))
            return TRUE;
    }
    UINT nID = UINT(::GetDlgCtrlID(hFrom));
    return DispatchToMap(WM_NOTIFY, hdr->code, nID, WPARAM(nID), lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Runs in the control's object and looks for the message under its number plus WM_REFLECT_BASE.
// This keeps a notification the control sent to its parent apart from a message of the same number
// sent to the control itself. *pResult stays untouched when no handler accepts.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT r = 0;
    BOOL done = FALSE;
    if (message == WM_COMMAND)
        done = DispatchToMap(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0, wParam, lParam, &r);
    else if (message == WM_NOTIFY)
        done = DispatchToMap(WM_REFLECT_BASE + WM_NOTIFY, reinterpret_cast<NMHDR*>(lParam)->code, 0, wParam,
                             lParam, &r);
    else if (IsCtlColor(message))
    {
        // All seven colour messages share one reflected number, so the kind is passed in lParam in
        // place of the control handle. An edit control's message arrives with lParam 1.
        done = DispatchToMap(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, wParam, LPARAM(message - WM_CTLCOLORMSGBOX),
                             &r);
        if (done && !r)
            done = FALSE; // a null brush passes the message on to the parent's default
    }
    else
        done = DispatchToMap(WM_REFLECT_BASE + message, 0, 0, wParam, lParam, &r);
    if (done && pResult)
        *pResult = r;
    return done;
}

// Lets a parent's handler pass the message it is handling to a child. It works on CurrentMessage,
// so it only makes sense while that message is being handled.
BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    CWnd* pChild = FromHandlePermanent(hWndChild);
    if (!pChild)
        return FALSE;
    return pChild->SendChildNotifyLastMsg(pResult);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult)
{
    const MSG& m = CurrentMessage();
    return OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

// Repeats the current message with its original parameters for the class procedure. A handler that
// changes its own by-value arguments does not influence what the default sees; for that it has to
// call DefWindowProc itself.
LRESULT CWnd::Default()
{
    const MSG& m = CurrentMessage();
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

const MSG* CWnd::GetCurrentMessage()
{
    return &CurrentMessage();
}

BOOL CWnd::ContinueModal()
{
    return m_bContinueModal;
}

// The result is stored before the flag is cleared, so that a loop that sees the flag down also
// finds the result. The wake call comes last, when there is a changed condition to notice.
void CWnd::EndModalLoop(int nResult)
{
    m_nModalResult = nResult;
    m_bContinueModal = FALSE;
    EnsureWake();
}

INT_PTR CWnd::RunModalLoop(DWORD)
{
    m_bContinueModal = TRUE;
    // -1 remains the result when the loop ends without EndModalLoop, for instance because the
    // window was destroyed or the program is quitting.
    m_nModalResult = -1;
    // The handle is copied because OnNcDestroy sets m_hWnd to null. The condition can then still
    // ask whether the original window exists. The object itself must outlive the loop, since the
    // result is read from it afterwards.
    HWND h = m_hWnd;
    RunLoopUntil([this, h]() { return !IsWindow(h) || !ContinueModal(); });
    if (QuitRequested())
        m_bContinueModal = FALSE;
    return m_nModalResult;
}

// ---- CWnd: default handlers -------------------------------------------------------------------------------
int CWnd::OnCreate(LPCREATESTRUCT)
{
    // This and the other plain handlers below fall back on Default, so a derived handler that
    // calls its base version gets the class procedure's behaviour for the message being handled.
    // The arguments are left unnamed because Default takes the values from CurrentMessage.
    return int(Default());
}
void CWnd::OnDestroy()
{
    Default();
}

// The last message a window's object handles. The default runs first, while the handle and its
// record are still linked to this object; the unlinking comes afterwards.
void CWnd::OnNcDestroy()
{
    Default();
    HWND h = m_hWnd;
    if (auto rec = FindWnd(h))
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        if (rec->perm == this)
            rec->perm = nullptr;
    }
    if (!m_bTemporary)
    {
        // The handle is cleared before PostNcDestroy because an override may delete the object.
        // The destructor then finds a null handle and does not try to destroy the window again. No
        // member may be touched after the PostNcDestroy call.
        m_hWnd = nullptr;
        PostNcDestroy();
    }
}

void CWnd::OnPaint()
{
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return BOOL(Default());
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    return BOOL(Default());
}

// Collects wheel movement until it makes whole notches of WHEEL_DELTA (120) and returns their
// signed number. Three steps of 50 give 0, 0 and 1, with 30 left over for the next call.
int zr::WheelNotches::Add(short zDelta)
{
    // A change of direction drops the remainder. With 30 left over, a step of -120 gives -1 at
    // once; added to the old rest it would be -90 and give 0.
    if ((zDelta < 0 && m_nRest > 0) || (zDelta > 0 && m_nRest < 0))
        m_nRest = 0;
    m_nRest += zDelta;
    // The division rounds towards zero, so the remainder keeps the sign of the movement: -150
    // gives -1 and leaves -30.
    const int nNotches = m_nRest / WHEEL_DELTA;
    m_nRest -= nNotches * WHEEL_DELTA;
    return nNotches;
}

void CWnd::OnMouseLeave()
{
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return BOOL(Default());
}
LRESULT CWnd::OnNcHitTest(CPoint)
{
    return Default();
}
void CWnd::OnNcLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnClose()
{
    Default();
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnMove(int, int)
{
    Default();
}
void CWnd::OnMoving(UINT, LPRECT)
{
    Default();
}
void CWnd::OnSizing(UINT, LPRECT)
{
    Default();
}
void CWnd::OnWindowPosChanging(WINDOWPOS*)
{
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*)
{
    Default();
}
void CWnd::OnEnterSizeMove()
{
    Default();
}
void CWnd::OnExitSizeMove()
{
    Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*)
{
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
void CWnd::OnKillFocus(CWnd*)
{
    Default();
}
UINT CWnd::OnGetDlgCode()
{
    return UINT(Default());
}
void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    // The control may answer for itself (ON_WM_CTLCOLOR_REFLECT).
    LRESULT r = 0;
    // The child gets the original colour message, which ReflectChildNotify turns into the
    // reflected form. A null brush counts as no answer, and the class default then supplies one.
    if (pWnd && pWnd->m_hWnd && ReflectLastMsg(pWnd->m_hWnd, &r) && r)
        return reinterpret_cast<HBRUSH>(r);
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (lpDrawItemStruct && lpDrawItemStruct->hwndItem)
    {
        // An owner-drawn control with a permanent object may draw itself through the reflected
        // message. If it does not handle it, the parent's default follows.
        CWnd* pChild = FromHandlePermanent(lpDrawItemStruct->hwndItem);
        if (pChild && pChild->SendChildNotifyLastMsg())
            return;
    }
    Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT)
{
    // MEASUREITEMSTRUCT has no window handle, unlike the drawing structure, so the control has to
    // be found by its ID among this window's items.
    if (HWND h = ::GetDlgItem(m_hWnd, nIDCtl))
    {
        CWnd* pChild = FromHandlePermanent(h);
        if (pChild && pChild->SendChildNotifyLastMsg())
            return;
    }
    Default();
}

void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
    Default();
}
void CWnd::OnActivateApp(BOOL, DWORD)
{
    Default();
}
void CWnd::OnCaptureChanged(CWnd*)
{
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM)
{
    Default();
}
void CWnd::OnEnable(BOOL)
{
    Default();
}
HCURSOR CWnd::OnQueryDragIcon()
{
    return reinterpret_cast<HCURSOR>(Default());
}
void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*)
{
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*)
{
    Default();
}
BOOL CWnd::OnQueryNewPalette()
{
    return BOOL(Default());
}
void CWnd::OnPaletteChanged(CWnd*)
{
    Default();
}

// ---- CWnd: wrappers ------------------------------------------------------------------------------------
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // The leading :: is needed here and in the wrappers below that share a name with a window
    // function. Without it the name would mean the member itself.
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

// Sends to the direct children in sibling order, and with bDeep to each child's own subtree right
// after the child. bOnlyPerm limits who receives the message, not the walk: children of a window
// without a permanent object are still visited.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm)
{
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    {
        HWND next = c;
        if (!bOnlyPerm || FromHandlePermanent(c))
            ::SendMessage(c, message, wParam, lParam);
        // The message just sent may have destroyed the child, so the handle is tested before it is
        // used again.
        if (bDeep && IsWindow(c))
        {
            // A temporary wrapper is enough to call the member function, and its destructor leaves
            // the child window alive.
            CWnd tmp(c);
            tmp.SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
        }
        c = next;
        // A destroyed window can no longer lead to its next sibling, so the walk ends here and the
        // remaining siblings are not visited.
        if (!IsWindow(c))
            break;
    }
}

DWORD CWnd::GetStyle() const
{
    return DWORD(::GetWindowLongPtr(m_hWnd, GWL_STYLE));
}
DWORD CWnd::GetExStyle() const
{
    return DWORD(::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE));
}

// Removes bits first and adds bits second, so a bit named in both ends up set. FALSE means there
// was no window or nothing changed, and in that case the nFlags are not applied either.
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD s = GetStyle();
    DWORD n = (s & ~dwRemove) | dwAdd;
    if (!m_hWnd || s == n)
        return FALSE;
    ::SetWindowLongPtr(m_hWnd, GWL_STYLE, LONG_PTR(n));
    // Extra flags such as SWP_FRAMECHANGED need a SetWindowPos call to take effect. Size,
    // position, order and activation are excluded, so only the given flags act.
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD s = GetExStyle();
    DWORD n = (s & ~dwRemove) | dwAdd;
    if (!m_hWnd || s == n)
        return FALSE;
    ::SetWindowLongPtr(m_hWnd, GWL_EXSTYLE, LONG_PTR(n));
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

// Like the other functions that return a CWnd here, this passes the handle through FromHandle. The
// result is null when there is no such window, and it may be a temporary wrapper that the caller
// must neither delete nor cast to a derived class.
CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}
CWnd* CWnd::SetParent(CWnd* p)
{
    return FromHandle(::SetParent(m_hWnd, p ? p->m_hWnd : nullptr));
}
CWnd* CWnd::GetOwner() const
{
    return FromHandle(::GetWindow(m_hWnd, GW_OWNER));
}

void CWnd::SetOwner(CWnd* pOwnerWnd)
{
    // Child windows have a parent rather than an owner, so the call leaves them unchanged. For
    // others the owner is raised to its top-level window, and a null argument removes it.
    if (auto rec = FindWnd(m_hWnd); rec && !rec->isChild())
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        rec->owner = pOwnerWnd ? TopLevelOfWindow(pOwnerWnd->m_hWnd) : nullptr;
    }
}

CWnd* CWnd::GetTopLevelParent() const
{
    return FromHandle(TopLevelOfWindow(m_hWnd));
}

CWnd* CWnd::GetTopLevelOwner() const
{
    return FromHandle(::GetAncestor(m_hWnd, GA_ROOTOWNER));
}

// Climbs as long as the window has WS_CHILD and returns the first one without it, which is the
// window itself if it is not a child.
CWnd* CWnd::GetParentOwner() const
{
    HWND h = m_hWnd;
    while (h && (::GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD))
        h = ::GetParent(h);
    return FromHandle(h);
}

CWnd* CWnd::GetWindow(UINT nCmd) const
{
    return FromHandle(::GetWindow(m_hWnd, nCmd));
}
CWnd* CWnd::GetDlgItem(int nID) const
{
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}
void CWnd::GetDlgItem(int nID, HWND* phWnd) const
{
    *phWnd = ::GetDlgItem(m_hWnd, nID);
}
int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}
int CWnd::SetDlgCtrlID(int nID)
{
    return int(::SetWindowLongPtr(m_hWnd, GWL_ID, nID));
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    return FromHandle(::GetNextDlgGroupItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : nullptr, bPrevious));
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : nullptr, bPrevious));
}

BOOL CWnd::IsChild(const CWnd* pWnd) const
{
    return pWnd ? ::IsChild(m_hWnd, pWnd->m_hWnd) : FALSE;
}
CWnd* CWnd::ChildWindowFromPoint(POINT point) const
{
    return FromHandle(::ChildWindowFromPoint(m_hWnd, point));
}
CWnd* CWnd::WindowFromPoint(POINT point)
{
    return FromHandle(::WindowFromPoint(point));
}
CWnd* CWnd::GetActiveWindow()
{
    return FromHandle(::GetActiveWindow());
}
CWnd* CWnd::SetActiveWindow()
{
    return FromHandle(::SetActiveWindow(m_hWnd));
}
CWnd* CWnd::GetForegroundWindow()
{
    return FromHandle(::GetForegroundWindow());
}
BOOL CWnd::SetForegroundWindow()
{
    return ::SetForegroundWindow(m_hWnd);
}
CWnd* CWnd::GetDesktopWindow()
{
    static CWnd desktop;
    return &desktop;
}

// Chooses the top-level window to own a dialog or message box: that of pParent if it has a live
// window, otherwise that of the main window, otherwise null. *pWndTop receives the same window as
// the return value.
CWnd* CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop)
{
    HWND h = pParent ? pParent->m_hWnd : nullptr;
    if (h && IsWindow(h))
        h = TopLevelOfWindow(h);
    else
    {
        CWnd* main = AfxGetMainWnd();
        h = main && main->m_hWnd && IsWindow(main->m_hWnd) ? TopLevelOfWindow(main->m_hWnd) : nullptr;
    }
    if (pWndTop)
        *pWndTop = h;
    return FromHandle(h);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // A null pWndInsertAfter becomes a null handle, which is the same value as HWND_TOP. Pass
    // SWP_NOZORDER if the order is to stay as it is.
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

void CWnd::GetWindowRect(LPRECT lpRect) const
{
    ::GetWindowRect(m_hWnd, lpRect);
}
void CWnd::GetClientRect(LPRECT lpRect) const
{
    ::GetClientRect(m_hWnd, lpRect);
}
void CWnd::ClientToScreen(LPPOINT lpPoint) const
{
    ::ClientToScreen(m_hWnd, lpPoint);
}

// Converts the rectangle as two points, top left and bottom right. This relies on left and top,
// and right and bottom, lying next to each other in RECT as x and y do in POINT.
void CWnd::ClientToScreen(LPRECT r) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const
{
    ::ScreenToClient(m_hWnd, lpPoint);
}

void CWnd::ScreenToClient(LPRECT r) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}

// The rectangle is passed as an array of two points, hence the count of 2. A null target window
// stands for screen coordinates.
void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT r) const
{
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(r), 2);
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT p, UINT n) const
{
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, p, n);
}

// Moves the window without changing its size, order or activation. A child is placed in the client
// coordinates of its parent; other windows are placed in screen coordinates and kept inside the
// work area.
void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    RECT rc;
    ::GetWindowRect(m_hWnd, &rc);
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    RECT area;
    DWORD style = GetStyle();
    HWND hCenter = pAlternateOwner ? pAlternateOwner->m_hWnd : nullptr;
    if (!hCenter)
        hCenter = (style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    if (style & WS_CHILD)
    {
        ::GetClientRect(::GetParent(m_hWnd), &area);
        RECT pr = area;
        HWND hp = ::GetParent(m_hWnd);
        // An alternate owner other than the parent is measured on the screen and converted to the
        // parent's client coordinates, because a child's position is given in those. Otherwise the
        // parent's client area is the reference.
        if (hCenter && hCenter != hp)
        {
            ::GetWindowRect(hCenter, &pr);
            ::ScreenToClient(hp, reinterpret_cast<LPPOINT>(&pr.left));
            ::ScreenToClient(hp, reinterpret_cast<LPPOINT>(&pr.right));
        }
        // With a parent 400 wide and a window 100 wide, this gives 200 - 50 = 150.
        int x = (pr.left + pr.right) / 2 - w / 2;
        int y = (pr.top + pr.bottom) / 2 - h / 2;
        ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // A popup centres on its owner when the owner is visible, else on the work area of its monitor.
    HMONITOR mon =
        MonitorFromWindow(hCenter && ::IsWindowVisible(hCenter) ? hCenter : m_hWnd, MONITOR_DEFAULTTONEAREST);
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    ::GetMonitorInfo(mon, &mi);
    area = mi.rcWork;
    RECT c = area;
    // A minimised owner still decides which monitor is used, but its own rectangle is no useful
    // centre, so the work area is used instead.
    if (hCenter && ::IsWindowVisible(hCenter) && !::IsIconic(hCenter))
        ::GetWindowRect(hCenter, &c);
    int x = (c.left + c.right) / 2 - w / 2;
    int y = (c.top + c.bottom) / 2 - h / 2;
    // The right and bottom edges are corrected before the left and top ones, so a window that is
    // too large keeps its top left corner in view. With a work area from 0 to 1000 and a width of
    // 1200, x goes from -100 to -200 and then to 0.
    if (x + w > area.right)
        x = area.right - w;
    if (x < area.left)
        x = area.left;
    if (y + h > area.bottom)
        y = area.bottom - h;
    if (y < area.top)
        y = area.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CWnd::SetWindowRgn(HRGN hRgn, BOOL bRedraw)
{
    return ::SetWindowRgn(m_hWnd, hRgn, bRedraw);
}
int CWnd::GetWindowRgn(HRGN) const
{
    return 0;
}

BOOL CWnd::SetLayeredWindowAttributes(COLORREF crKey, BYTE bAlpha, DWORD dwFlags)
{
    return ::SetLayeredWindowAttributes(m_hWnd, crKey, bAlpha, dwFlags);
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    return ::ShowWindow(m_hWnd, nCmdShow);
}
BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::EnableWindow(BOOL bEnable)
{
    return ::EnableWindow(m_hWnd, bEnable);
}
BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}
BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}
BOOL CWnd::IsZoomed() const
{
    return ::IsZoomed(m_hWnd);
}
BOOL CWnd::BringWindowToTop()
{
    return ::BringWindowToTop(m_hWnd);
}
CWnd* CWnd::SetFocus()
{
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}
CWnd* CWnd::SetCapture()
{
    return FromHandle(::SetCapture(m_hWnd));
}
CWnd* CWnd::GetCapture()
{
    return FromHandle(::GetCapture());
}

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    ::SetWindowText(m_hWnd, lpszString);
}
int CWnd::GetWindowText(LPTSTR buf, int n) const
{
    return ::GetWindowText(m_hWnd, buf, n);
}

// Asks for the length first and then reads the whole text, so the caller needs no buffer size.
void CWnd::GetWindowText(CString& rString) const
{
    int n = ::GetWindowTextLength(m_hWnd);
    // The extra character is for the terminating null, which the n + 1 in the next call includes.
    std::string buf(size_t(n) + 1, '\0');
    int got = ::GetWindowText(m_hWnd, buf.data(), n + 1);
    // Cuts the buffer to what was really copied. A negative return would become a huge size after
    // the cast, so it is raised to 0 first.
    buf.resize(size_t(std::max(got, 0)));
    rString = buf.c_str();
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLength(m_hWnd);
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const
{
    HFONT h = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
    // A window that reports no font gives null, so callers have to check before using the result.
    return h ? CFont::FromHandle(h) : nullptr;
}

void CWnd::SetDlgItemText(int nID, LPCTSTR s)
{
    ::SetDlgItemText(m_hWnd, nID, s);
}
int CWnd::GetDlgItemText(int nID, LPTSTR s, int n) const
{
    return int(::GetDlgItemText(m_hWnd, nID, s, n));
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    // Cleared first, so that a missing control leaves an empty string and a return of 0 rather
    // than the caller's old text.
    rString = "";
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (!h)
        return 0;
    // The wrapper is temporary, so leaving the function does not destroy the control.
    CWnd tmp(h);
    tmp.GetWindowText(rString);
    return rString.GetLength();
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned);
}
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}
void CWnd::CheckDlgButton(int nIDButton, UINT nCheck)
{
    ::CheckDlgButton(m_hWnd, nIDButton, nCheck);
}
UINT CWnd::IsDlgButtonChecked(int nIDButton) const
{
    return ::IsDlgButtonChecked(m_hWnd, nIDButton);
}
void CWnd::CheckRadioButton(int a, int b, int c)
{
    ::CheckRadioButton(m_hWnd, a, b, c);
}

// Tests every ID from first to last, both included, and returns the lowest one that is checked.
// The group therefore needs a contiguous ID range, and 0 means that none is checked.
int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton)
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (::IsDlgButtonChecked(m_hWnd, id))
            return id;
    return 0;
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendDlgItemMessage(m_hWnd, nID, message, wParam, lParam);
}

BOOL CWnd::IsDialogMessage(LPMSG lpMsg)
{
    return ::IsDialogMessage(m_hWnd, lpMsg);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return ::KillTimer(m_hWnd, nIDEvent);
}

void CWnd::Invalidate(BOOL bErase)
{
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    ::InvalidateRect(m_hWnd, lpRect, bErase);
}
void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase)
{
    ::InvalidateRgn(m_hWnd, pRgn ? static_cast<HRGN>(pRgn->m_hObject) : nullptr, bErase);
}
void CWnd::ValidateRect(LPCRECT lpRect)
{
    ::ValidateRect(m_hWnd, lpRect);
}
void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate,
                          prgnUpdate ? static_cast<HRGN>(prgnUpdate->m_hObject) : nullptr, flags);
}

BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL bErase)
{
    return ::GetUpdateRect(m_hWnd, lpRect, bErase);
}

// Each successful call needs a matching EndPaint with the same structure. The returned CDC comes
// from CDC::FromHandle, so it is not the caller's to delete.
CDC* CWnd::BeginPaint(LPPAINTSTRUCT lpPaint)
{
    HDC h = ::BeginPaint(m_hWnd, lpPaint);
    return h ? CDC::FromHandle(h) : nullptr;
}

void CWnd::EndPaint(LPPAINTSTRUCT lpPaint)
{
    ::EndPaint(m_hWnd, lpPaint);
}

// A DC obtained here or from GetWindowDC has to be given back through ReleaseDC on the same
// window. Null is returned when no DC was available.
CDC* CWnd::GetDC()
{
    HDC h = ::GetDC(m_hWnd);
    return h ? CDC::FromHandle(h) : nullptr;
}

CDC* CWnd::GetWindowDC()
{
    HDC h = ::GetWindowDC(m_hWnd);
    return h ? CDC::FromHandle(h) : nullptr;
}

int CWnd::ReleaseDC(CDC* pDC)
{
    // Accepts the null that GetDC may return, so a caller can release without testing; the answer
    // is then 0.
    return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0;
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    return ::MessageBox(m_hWnd, lpszText, lpszCaption, nType);
}
