// Windows, messages and message maps: CCmdTarget, CWnd, CWinApp and the Win32 window functions on HWND.
//
// Threads: every window belongs to the GUI thread. PostMessage works from any thread (FIFO, dropped for a
// destroyed window); SendMessage from another thread is queued to the GUI thread and waited for (the GUI
// thread serves it before posted messages and inside its own Sleep/waits). EnableWindow, ShowWindow,
// MoveWindow, SetWindowPos, InvalidateRect, SetTimer, KillTimer and SetWindowText called on a worker thread
// store the new state at once and apply the effect on the GUI thread in order, without blocking.
//
// Message-map handlers are named without the class, as in ON_WM_TIMER() / ON_BN_CLICKED(IDC_X, OnX).
#pragma once

#include "wintypes.h"
#include "afxmsg.h"
#include "afxobj.h"
#include "afxstr.h"
#include "afxgeom.h"
#include "afxgdi.h"

#include <functional>

class CDC;
class CFont;
class CRgn;
class CWnd;
class CCmdTarget;
class CDataExchange;

// ---- Structures ----------------------------------------------------------------------------------------
struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef BOOL(CALLBACK* MONITORENUMPROC)(HMONITOR, HDC, LPRECT, LPARAM);

struct CREATESTRUCT
{
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCTSTR lpszName;
    LPCTSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCT* LPCREATESTRUCT;

struct WINDOWPOS
{
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
typedef WINDOWPOS* LPWINDOWPOS;

struct MINMAXINFO
{
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// PAINTSTRUCT, BeginPaint/EndPaint/GetDC/ReleaseDC are declared in afxgdi.h.

struct TRACKMOUSEEVENT
{
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
typedef TRACKMOUSEEVENT* LPTRACKMOUSEEVENT;

struct NMHDR
{
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
typedef NMHDR* LPNMHDR;

struct DRAWITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

struct MEASUREITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};
typedef MEASUREITEMSTRUCT* LPMEASUREITEMSTRUCT;

struct MONITORINFO
{
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
typedef MONITORINFO* LPMONITORINFO;
struct MONITORINFOEXA : MONITORINFO
{
    CHAR szDevice[CCHDEVICENAME];
};
typedef MONITORINFOEXA MONITORINFOEX;
typedef MONITORINFOEXA* LPMONITORINFOEXA;

struct WNDCLASS
{
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCTSTR lpszMenuName;
    LPCTSTR lpszClassName;
};
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_SAVEBITS 0x0800

// ---- Message maps --------------------------------------------------------------------------------------
// An entry's thunk calls the handler and stores its result; it returns FALSE only when the handler declined
// (ON_NOTIFY_EX / ON_COMMAND_EX returning FALSE), so the search goes on.
typedef BOOL (*AFX_PMSGTHUNK)(CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

struct AFX_MSGMAP_ENTRY
{
    UINT nMessage; // WM_*, or WM_COMMAND / WM_NOTIFY with nCode and an id range, or a reflected message
    UINT nCode;    // notification code for WM_COMMAND / WM_NOTIFY entries
    UINT nID;      // first control id
    UINT nLastID;  // last control id (== nID for one id)
    AFX_PMSGTHUNK pfn;
};

struct AFX_MSGMAP
{
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// The reflected-message base: a parent hands WM_COMMAND / WM_NOTIFY / WM_DRAWITEM / WM_CTLCOLOR* back to the
// control as WM_REFLECT_BASE + message (see ON_CONTROL_REFLECT, ON_NOTIFY_REFLECT, ON_WM_CTLCOLOR_REFLECT).
// WM_CTLCOLOR is the map-only message that covers every WM_CTLCOLOR* kind.
#define WM_CTLCOLOR 0x0019

#define DECLARE_MESSAGE_MAP()                                                                                \
protected:                                                                                                   \
    static const AFX_MSGMAP* GetThisMessageMap();                                                            \
    const AFX_MSGMAP* GetMessageMap() const override;                                                        \
                                                                                                             \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                               \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                                        \
    {                                                                                                        \
        return GetThisMessageMap();                                                                          \
    }                                                                                                        \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                          \
    {                                                                                                        \
        using ThisClass [[maybe_unused]] = theClass;                                                         \
        using TheBaseClass = baseClass;                                                                      \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                                    \
    {                                                                                                        \
        0, 0, 0, 0, nullptr                                                                                  \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};            \
    return &messageMap;                                                                                      \
    }

// Internal helpers of the entry macros.
#define ZR_MSGTHUNK(body)                                                                                    \
    [](CCmdTarget* zrTarget, WPARAM wParam, LPARAM lParam, LRESULT* pResult) -> BOOL                         \
    {                                                                                                        \
        ThisClass* pThis = static_cast<ThisClass*>(zrTarget);                                                \
        (void)pThis;                                                                                         \
        (void)wParam;                                                                                        \
        (void)lParam;                                                                                        \
        body;                                                                                                \
        return TRUE;                                                                                         \
    }
#define ZR_ENTRY(msg, body) {(UINT)(msg), 0, 0, 0, ZR_MSGTHUNK(body)},
#define ZR_PT(lp) CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp))

namespace zr
{
CWnd* WndFromHandleForMap(HWND hWnd); // temporary or permanent CWnd of a handle (null for null)
CDC* DCFromHandleForMap(HDC hDC);     // temporary CDC of a handle
} // namespace zr

// ---- Generic entries --------------------------------------------------------------------------------------
#define ON_MESSAGE(message, memberFxn) ZR_ENTRY(message, *pResult = pThis->memberFxn(wParam, lParam))
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) ON_MESSAGE(nMessageVariable, memberFxn)
#define ON_COMMAND(id, memberFxn)                                                                            \
    {                                                                                                        \
        WM_COMMAND, 0, (UINT)(id), (UINT)(id), ZR_MSGTHUNK(pThis->memberFxn(); *pResult = 0)                 \
    }                                                                                                        \
    ,
#define ON_COMMAND_EX(id, memberFxn)                                                                         \
    {                                                                                                        \
        WM_COMMAND, 0, (UINT)(id), (UINT)(id),                                                               \
            ZR_MSGTHUNK(if (!pThis->memberFxn((UINT)LOWORD(wParam))) return FALSE; *pResult = 0)             \
    }                                                                                                        \
    ,
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                              \
    {                                                                                                        \
        WM_COMMAND, 0, (UINT)(id), (UINT)(idLast),                                                           \
            ZR_MSGTHUNK(pThis->memberFxn((UINT)LOWORD(wParam)); *pResult = 0)                                \
    }                                                                                                        \
    ,
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                               \
    {                                                                                                        \
        WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id),                                             \
            ZR_MSGTHUNK(pThis->memberFxn(); *pResult = 0)                                                    \
    }                                                                                                        \
    ,
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                                                 \
    {                                                                                                        \
        WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast),                                         \
            ZR_MSGTHUNK(pThis->memberFxn((UINT)LOWORD(wParam)); *pResult = 0)                                \
    }                                                                                                        \
    ,
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)

// WM_NOTIFY: handler(NMHDR*, LRESULT*); the _EX form handler(UINT id, NMHDR*, LRESULT*) returns BOOL and
// FALSE lets the search go on. The id matched is the control id of the sending window (hwndFrom), so a
// tooltip control (id 0) matches ON_NOTIFY_EX(TTN_NEEDTEXT, 0, ...) whatever tool it asks about.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                                \
    {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id),                                                 \
     ZR_MSGTHUNK(pThis->memberFxn((NMHDR*)lParam, pResult))},
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                                  \
    {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast),                                             \
     ZR_MSGTHUNK(pThis->memberFxn((UINT)wParam, (NMHDR*)lParam, pResult))},
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                                                             \
    {                                                                                                        \
        WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id),                                              \
            ZR_MSGTHUNK(if (!pThis->memberFxn((UINT)wParam, (NMHDR*)lParam, pResult)) return FALSE)          \
    }                                                                                                        \
    ,
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn)                                               \
    {                                                                                                        \
        WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast),                                          \
            ZR_MSGTHUNK(if (!pThis->memberFxn((UINT)wParam, (NMHDR*)lParam, pResult)) return FALSE)          \
    }                                                                                                        \
    ,

// Reflected notifications, handled by the control itself.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                                           \
    {                                                                                                        \
        WM_REFLECT_BASE + WM_COMMAND, (UINT)(wNotifyCode), 0, 0,                                             \
            ZR_MSGTHUNK(pThis->memberFxn(); *pResult = 0)                                                    \
    }                                                                                                        \
    ,
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn)                                                        \
    {                                                                                                        \
        WM_REFLECT_BASE + WM_COMMAND, (UINT)(wNotifyCode), 0, 0,                                             \
            ZR_MSGTHUNK(if (!pThis->memberFxn()) return FALSE; *pResult = 0)                                 \
    }                                                                                                        \
    ,
#define ON_BN_CLICKED_REFLECT(memberFxn) ON_CONTROL_REFLECT(BN_CLICKED, memberFxn)
#define ON_EN_CHANGE_REFLECT(memberFxn) ON_CONTROL_REFLECT(EN_CHANGE, memberFxn)
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                                            \
    {WM_REFLECT_BASE + WM_NOTIFY, (UINT)(wNotifyCode), 0, 0,                                                 \
     ZR_MSGTHUNK(pThis->memberFxn((NMHDR*)lParam, pResult))},
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                                                         \
    {                                                                                                        \
        WM_REFLECT_BASE + WM_NOTIFY, (UINT)(wNotifyCode), 0, 0,                                              \
            ZR_MSGTHUNK(if (!pThis->memberFxn((NMHDR*)lParam, pResult)) return FALSE)                        \
    }                                                                                                        \
    ,
// HBRUSH CtlColor(CDC* pDC, UINT nCtlColor): a non-null brush ends the parent's WM_CTLCOLOR* handling.
#define ON_WM_CTLCOLOR_REFLECT()                                                                             \
    ZR_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR,                                                                  \
             *pResult = (LRESULT)pThis->CtlColor(zr::DCFromHandleForMap((HDC)wParam), (UINT)lParam))
#define ON_WM_DRAWITEM_REFLECT()                                                                             \
    ZR_ENTRY(WM_REFLECT_BASE + WM_DRAWITEM, pThis->DrawItem((LPDRAWITEMSTRUCT)lParam); *pResult = TRUE)

// ---- ON_WM_* entries
// ---------------------------------------------------------------------------------------
#define ON_WM_CREATE() ZR_ENTRY(WM_CREATE, *pResult = pThis->OnCreate((LPCREATESTRUCT)lParam))
#define ON_WM_DESTROY() ZR_ENTRY(WM_DESTROY, pThis->OnDestroy(); *pResult = 0)
#define ON_WM_NCDESTROY() ZR_ENTRY(WM_NCDESTROY, pThis->OnNcDestroy(); *pResult = 0)
#define ON_WM_PAINT() ZR_ENTRY(WM_PAINT, pThis->OnPaint(); *pResult = 0)
#define ON_WM_ERASEBKGND()                                                                                   \
    ZR_ENTRY(WM_ERASEBKGND, *pResult = pThis->OnEraseBkgnd(zr::DCFromHandleForMap((HDC)wParam)))
#define ON_WM_TIMER() ZR_ENTRY(WM_TIMER, pThis->OnTimer((UINT_PTR)wParam); *pResult = 0)
#define ON_WM_LBUTTONDOWN()                                                                                  \
    ZR_ENTRY(WM_LBUTTONDOWN, pThis->OnLButtonDown((UINT)wParam, ZR_PT(lParam)); *pResult = 0)
#define ON_WM_LBUTTONUP()                                                                                    \
    ZR_ENTRY(WM_LBUTTONUP, pThis->OnLButtonUp((UINT)wParam, ZR_PT(lParam)); *pResult = 0)
#define ON_WM_LBUTTONDBLCLK()                                                                                \
    ZR_ENTRY(WM_LBUTTONDBLCLK, pThis->OnLButtonDblClk((UINT)wParam, ZR_PT(lParam)); *pResult = 0)
#define ON_WM_RBUTTONDOWN()                                                                                  \
    ZR_ENTRY(WM_RBUTTONDOWN, pThis->OnRButtonDown((UINT)wParam, ZR_PT(lParam)); *pResult = 0)
#define ON_WM_RBUTTONUP()                                                                                    \
    ZR_ENTRY(WM_RBUTTONUP, pThis->OnRButtonUp((UINT)wParam, ZR_PT(lParam)); *pResult = 0)
#define ON_WM_RBUTTONDBLCLK()                                                                                \
    ZR_ENTRY(WM_RBUTTONDBLCLK, pThis->OnRButtonDblClk((UINT)wParam, ZR_PT(lParam)); *pResult = 0)
#define ON_WM_MBUTTONDOWN()                                                                                  \
    ZR_ENTRY(WM_MBUTTONDOWN, pThis->OnMButtonDown((UINT)wParam, ZR_PT(lParam)); *pResult = 0)
#define ON_WM_MBUTTONUP()                                                                                    \
    ZR_ENTRY(WM_MBUTTONUP, pThis->OnMButtonUp((UINT)wParam, ZR_PT(lParam)); *pResult = 0)
#define ON_WM_MOUSEMOVE()                                                                                    \
    ZR_ENTRY(WM_MOUSEMOVE, pThis->OnMouseMove((UINT)wParam, ZR_PT(lParam)); *pResult = 0)
// BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) — pt in screen coordinates.
#define ON_WM_MOUSEWHEEL()                                                                                   \
    ZR_ENTRY(WM_MOUSEWHEEL,                                                                                  \
             *pResult = pThis->OnMouseWheel((UINT)LOWORD(wParam), (short)HIWORD(wParam), ZR_PT(lParam)))
#define ON_WM_MOUSELEAVE() ZR_ENTRY(WM_MOUSELEAVE, pThis->OnMouseLeave(); *pResult = 0)
#define ON_WM_SETCURSOR()                                                                                    \
    ZR_ENTRY(WM_SETCURSOR, *pResult = pThis->OnSetCursor(zr::WndFromHandleForMap((HWND)wParam),              \
                                                         (UINT)LOWORD(lParam), (UINT)HIWORD(lParam)))
// LRESULT OnNcHitTest(CPoint point) — point in screen coordinates.
#define ON_WM_NCHITTEST() ZR_ENTRY(WM_NCHITTEST, *pResult = (LRESULT)pThis->OnNcHitTest(ZR_PT(lParam)))
#define ON_WM_NCLBUTTONDOWN()                                                                                \
    ZR_ENTRY(WM_NCLBUTTONDOWN, pThis->OnNcLButtonDown((UINT)wParam, ZR_PT(lParam)); *pResult = 0)
#define ON_WM_NCLBUTTONDBLCLK()                                                                              \
    ZR_ENTRY(WM_NCLBUTTONDBLCLK, pThis->OnNcLButtonDblClk((UINT)wParam, ZR_PT(lParam)); *pResult = 0)
#define ON_WM_CLOSE() ZR_ENTRY(WM_CLOSE, pThis->OnClose(); *pResult = 0)
#define ON_WM_SIZE()                                                                                         \
    ZR_ENTRY(WM_SIZE, pThis->OnSize((UINT)wParam, LOWORD(lParam), HIWORD(lParam)); *pResult = 0)
#define ON_WM_MOVE()                                                                                         \
    ZR_ENTRY(WM_MOVE, pThis->OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); *pResult = 0)
#define ON_WM_MOVING() ZR_ENTRY(WM_MOVING, pThis->OnMoving((UINT)wParam, (LPRECT)lParam); *pResult = TRUE)
#define ON_WM_SIZING() ZR_ENTRY(WM_SIZING, pThis->OnSizing((UINT)wParam, (LPRECT)lParam); *pResult = TRUE)
#define ON_WM_WINDOWPOSCHANGING()                                                                            \
    ZR_ENTRY(WM_WINDOWPOSCHANGING, pThis->OnWindowPosChanging((WINDOWPOS*)lParam); *pResult = 0)
#define ON_WM_WINDOWPOSCHANGED()                                                                             \
    ZR_ENTRY(WM_WINDOWPOSCHANGED, pThis->OnWindowPosChanged((WINDOWPOS*)lParam); *pResult = 0)
#define ON_WM_ENTERSIZEMOVE() ZR_ENTRY(WM_ENTERSIZEMOVE, pThis->OnEnterSizeMove(); *pResult = 0)
#define ON_WM_EXITSIZEMOVE() ZR_ENTRY(WM_EXITSIZEMOVE, pThis->OnExitSizeMove(); *pResult = 0)
#define ON_WM_GETMINMAXINFO()                                                                                \
    ZR_ENTRY(WM_GETMINMAXINFO, pThis->OnGetMinMaxInfo((MINMAXINFO*)lParam); *pResult = 0)
#define ON_WM_KEYDOWN()                                                                                      \
    ZR_ENTRY(WM_KEYDOWN, pThis->OnKeyDown((UINT)wParam, (UINT)LOWORD(lParam), (UINT)HIWORD(lParam));         \
             *pResult = 0)
#define ON_WM_KEYUP()                                                                                        \
    ZR_ENTRY(WM_KEYUP, pThis->OnKeyUp((UINT)wParam, (UINT)LOWORD(lParam), (UINT)HIWORD(lParam)); *pResult = 0)
#define ON_WM_CHAR()                                                                                         \
    ZR_ENTRY(WM_CHAR, pThis->OnChar((UINT)wParam, (UINT)LOWORD(lParam), (UINT)HIWORD(lParam)); *pResult = 0)
#define ON_WM_SYSKEYDOWN()                                                                                   \
    ZR_ENTRY(WM_SYSKEYDOWN, pThis->OnSysKeyDown((UINT)wParam, (UINT)LOWORD(lParam), (UINT)HIWORD(lParam));   \
             *pResult = 0)
#define ON_WM_SYSKEYUP()                                                                                     \
    ZR_ENTRY(WM_SYSKEYUP, pThis->OnSysKeyUp((UINT)wParam, (UINT)LOWORD(lParam), (UINT)HIWORD(lParam));       \
             *pResult = 0)
#define ON_WM_SETFOCUS()                                                                                     \
    ZR_ENTRY(WM_SETFOCUS, pThis->OnSetFocus(zr::WndFromHandleForMap((HWND)wParam)); *pResult = 0)
#define ON_WM_KILLFOCUS()                                                                                    \
    ZR_ENTRY(WM_KILLFOCUS, pThis->OnKillFocus(zr::WndFromHandleForMap((HWND)wParam)); *pResult = 0)
#define ON_WM_GETDLGCODE() ZR_ENTRY(WM_GETDLGCODE, *pResult = (LRESULT)pThis->OnGetDlgCode())
#define ON_WM_SHOWWINDOW()                                                                                   \
    ZR_ENTRY(WM_SHOWWINDOW, pThis->OnShowWindow((BOOL)wParam, (UINT)lParam); *pResult = 0)
// HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) for every WM_CTLCOLOR* message.
#define ON_WM_CTLCOLOR()                                                                                     \
    ZR_ENTRY(WM_CTLCOLOR, *pResult = (LRESULT)pThis->OnCtlColor(zr::DCFromHandleForMap((HDC)wParam),         \
                                                                zr::WndFromHandleForMap((HWND)lParam),       \
                                                                zr::CtlColorKindOfCurrentMessage()))
#define ON_WM_DRAWITEM()                                                                                     \
    ZR_ENTRY(WM_DRAWITEM, pThis->OnDrawItem((int)wParam, (LPDRAWITEMSTRUCT)lParam); *pResult = TRUE)
#define ON_WM_MEASUREITEM()                                                                                  \
    ZR_ENTRY(WM_MEASUREITEM, pThis->OnMeasureItem((int)wParam, (LPMEASUREITEMSTRUCT)lParam); *pResult = TRUE)
#define ON_WM_ACTIVATE()                                                                                     \
    ZR_ENTRY(WM_ACTIVATE, pThis->OnActivate((UINT)LOWORD(wParam), zr::WndFromHandleForMap((HWND)lParam),     \
                                            (BOOL)HIWORD(wParam));                                           \
             *pResult = 0)
// void OnActivateApp(BOOL bActive, DWORD dwThreadID)
#define ON_WM_ACTIVATEAPP()                                                                                  \
    ZR_ENTRY(WM_ACTIVATEAPP, pThis->OnActivateApp((BOOL)wParam, (DWORD)lParam); *pResult = 0)
#define ON_WM_CAPTURECHANGED()                                                                               \
    ZR_ENTRY(WM_CAPTURECHANGED, pThis->OnCaptureChanged(zr::WndFromHandleForMap((HWND)lParam)); *pResult = 0)
#define ON_WM_SYSCOMMAND() ZR_ENTRY(WM_SYSCOMMAND, pThis->OnSysCommand((UINT)wParam, lParam); *pResult = 0)
#define ON_WM_ENABLE() ZR_ENTRY(WM_ENABLE, pThis->OnEnable((BOOL)wParam); *pResult = 0)
#define ON_WM_QUERYDRAGICON() ZR_ENTRY(WM_QUERYDRAGICON, *pResult = (LRESULT)pThis->OnQueryDragIcon())
#define ON_WM_CONTEXTMENU()                                                                                  \
    ZR_ENTRY(WM_CONTEXTMENU, pThis->OnContextMenu(zr::WndFromHandleForMap((HWND)wParam), ZR_PT(lParam));     \
             *pResult = 0)
#define ON_WM_HSCROLL()                                                                                      \
    ZR_ENTRY(WM_HSCROLL, pThis->OnHScroll((UINT)LOWORD(wParam), (UINT)(short)HIWORD(wParam),                 \
                                          zr::ScrollBarFromHandleForMap((HWND)lParam));                      \
             *pResult = 0)
#define ON_WM_VSCROLL()                                                                                      \
    ZR_ENTRY(WM_VSCROLL, pThis->OnVScroll((UINT)LOWORD(wParam), (UINT)(short)HIWORD(wParam),                 \
                                          zr::ScrollBarFromHandleForMap((HWND)lParam));                      \
             *pResult = 0)
#define ON_WM_QUERYNEWPALETTE() ZR_ENTRY(WM_QUERYNEWPALETTE, *pResult = pThis->OnQueryNewPalette())
#define ON_WM_PALETTECHANGED()                                                                               \
    ZR_ENTRY(WM_PALETTECHANGED, pThis->OnPaletteChanged(zr::WndFromHandleForMap((HWND)wParam)); *pResult = 0)

class CScrollBar;
namespace zr
{
UINT CtlColorKindOfCurrentMessage();
CScrollBar* ScrollBarFromHandleForMap(HWND hWnd);

// A window's wheel counted in whole notches (WHEEL_DELTA). A high-resolution wheel sends parts of a notch:
// they add up, and a window turns its rows, pages or steps once per whole notch, keeping the rest for the
// next part in the same direction. A part the other way starts afresh, as the system's own controls do.
class WheelNotches
{
public:
    // The whole notches that zDelta completes: positive away from the user, negative towards.
    int Add(short zDelta);

private:
    int m_nRest = 0;
};
} // namespace zr

// ---- CCmdTarget ---------------------------------------------------------------------------------------
class CCmdTarget : public CObject
{
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Finds the first entry of this object's map chain for the message (and code / id) and calls it.
    // Returns TRUE when a handler took it; *pResult holds the handler's result.
    BOOL DispatchToMap(UINT nMessage, UINT nCode, UINT nID, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A WM_COMMAND-style command (id and notification code) through the map chain.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

// ---- CWnd ----------------------------------------------------------------------------------------------
class CWnd : public CCmdTarget
{
    DECLARE_MESSAGE_MAP()

public:
    HWND m_hWnd = nullptr;

    CWnd();
    explicit CWnd(HWND hWnd); // a temporary wrapper; does not own hWnd
    // A live window is destroyed first; only CWnd's own PostNcDestroy runs then (the object is going away).
    ~CWnd() override;

    operator HWND() const { return m_hWnd; }
    // Unlike MFC's, never call it through a null pointer: test the pointer first.
    HWND GetSafeHwnd() const { return m_hWnd; }
    BOOL operator==(const CWnd& wnd) const { return m_hWnd == wnd.m_hWnd; }
    BOOL operator!=(const CWnd& wnd) const { return m_hWnd != wnd.m_hWnd; }

    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    BOOL Attach(HWND hWndNew);
    HWND Detach();
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    // Creation. lpszClassName null means the generic window class.
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                          int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                          LPVOID lpParam = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                          const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();

    // Overridables.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void PreSubclassWindow();
    virtual void PostNcDestroy();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual BOOL ContinueModal();
    virtual void EndModalLoop(int nResult);
    virtual INT_PTR RunModalLoop(DWORD dwFlags = 0);

    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    static BOOL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);
    BOOL SendChildNotifyLastMsg(LRESULT* pResult = nullptr);
    LRESULT Default();
    static const MSG* GetCurrentMessage();
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                  BOOL bOnlyPerm = FALSE);

    // Styles.
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);

    // Relations.
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* pWndNewParent);
    CWnd* GetOwner() const;
    void SetOwner(CWnd* pOwnerWnd);
    CWnd* GetTopLevelParent() const;
    CWnd* GetTopLevelOwner() const;
    CWnd* GetParentOwner() const;
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetDlgItem(int nID) const;
    void GetDlgItem(int nID, HWND* phWnd) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);
    CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    BOOL IsChild(const CWnd* pWnd) const;
    CWnd* ChildWindowFromPoint(POINT point) const;
    static CWnd* WindowFromPoint(POINT point);
    static CWnd* GetActiveWindow();
    CWnd* SetActiveWindow();
    static CWnd* GetForegroundWindow();
    BOOL SetForegroundWindow();
    static CWnd* GetDesktopWindow();
    static CWnd* GetSafeOwner(CWnd* pParent = nullptr, HWND* pWndTop = nullptr);

    // Geometry.
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetWindowRect(LPRECT lpRect) const;
    void GetClientRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    int SetWindowRgn(HRGN hRgn, BOOL bRedraw);
    int GetWindowRgn(HRGN hRgn) const;
    BOOL SetLayeredWindowAttributes(COLORREF crKey, BYTE bAlpha, DWORD dwFlags);

    // State.
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    BOOL BringWindowToTop();
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();

    // Text and font.
    void SetWindowText(LPCTSTR lpszString);
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;

    // Dialog items.
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const;
    int GetDlgItemText(int nID, CString& rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton);
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL IsDialogMessage(LPMSG lpMsg);

    // Timers.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // Painting.
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void InvalidateRgn(CRgn* pRgn, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE);
    CDC* BeginPaint(LPPAINTSTRUCT lpPaint);
    void EndPaint(LPPAINTSTRUCT lpPaint);
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* pDC);

    // Message boxes.
    int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);

    // Handlers (the defaults pass the message to Default()).
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnMoving(UINT fwSide, LPRECT pRect);
    afx_msg void OnSizing(UINT fwSide, LPRECT pRect);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    afx_msg void OnEnterSizeMove();
    afx_msg void OnExitSizeMove();
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);

protected:
    // Default WM_CTLCOLOR reflection and WM_DRAWITEM reflection live in these.
    friend struct ZrWndAccess;
    bool m_bTemporary = false;
    int m_nModalResult = -1;
    BOOL m_bContinueModal = FALSE;
};

// ---- Win32 functions on HWND
// -------------------------------------------------------------------------------
HWND CreateWindowEx(DWORD dwExStyle, LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, int X, int Y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                    LPVOID lpParam);
#define CreateWindow(cls, name, style, x, y, w, h, parent, menu, inst, param)                                \
    CreateWindowEx(0, cls, name, style, x, y, w, h, parent, menu, inst, param)
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
ATOM RegisterClass(const WNDCLASS* lpWndClass);
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                            HICON hIcon = nullptr);
LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);
BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL TranslateMessage(const MSG* lpMsg);
LRESULT DispatchMessage(const MSG* lpMsg);
BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg);
// Runs PreTranslateMessage from the message's window up to its top-level window, then dispatches it unless
// one of them took it. What every loop of the layer does with each message.
void AfxPumpOneMessage(MSG* pMsg);
// Processes the GUI thread's pending messages and events without waiting.
BOOL AfxPumpPendingMessages();

LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex);
LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
#define GetWindowLong(h, i) ((LONG)GetWindowLongPtr(h, i))
#define SetWindowLong(h, i, v) ((LONG)SetWindowLongPtr(h, i, (LONG_PTR)(v)))
HWND GetParent(HWND hWnd);
HWND SetParent(HWND hWndChild, HWND hWndNewParent);
HWND GetAncestor(HWND hWnd, UINT gaFlags);
HWND GetWindow(HWND hWnd, UINT uCmd);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
BOOL IsChild(HWND hWndParent, HWND hWnd);
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
HWND GetDesktopWindow();
int GetClassName(HWND hWnd, LPTSTR lpClassName, int nMaxCount);

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL IsWindowVisible(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hWnd);
BOOL IsIconic(HWND hWnd);
BOOL IsZoomed(HWND hWnd);
BOOL BringWindowToTop(HWND hWnd);
HWND SetFocus(HWND hWnd);
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hWnd);
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hWnd);
HWND WindowFromPoint(POINT Point);
HWND ChildWindowFromPoint(HWND hWndParent, POINT Point);
BOOL SetWindowText(HWND hWnd, LPCTSTR lpString);
int GetWindowText(HWND hWnd, LPTSTR lpString, int nMaxCount);
int GetWindowTextLength(HWND hWnd);
BOOL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCTSTR lpString);
UINT GetDlgItemText(HWND hDlg, int nIDDlgItem, LPTSTR lpString, int cchMax);
BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL EndDialog(HWND hDlg, INT_PTR nResult);

HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack);
BOOL _TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack);
BOOL GetCursorPos(LPPOINT lpPoint);
BOOL SetCursorPos(int X, int Y);
HCURSOR LoadCursor(HINSTANCE hInstance, LPCTSTR lpCursorName);
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
int ShowCursor(BOOL bShow);
SHORT GetKeyState(int nVirtKey);
SHORT GetAsyncKeyState(int vKey);
UINT GetDoubleClickTime();

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
BOOL UpdateWindow(HWND hWnd);
BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags);
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw);
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags);
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags);
// Whether a layered window's opacity shows (a compositing manager runs on the display): without one a
// translucent window is drawn opaque. Always S_OK; FALSE with no display.
HRESULT DwmIsCompositionEnabled(BOOL* pfEnabled);
// A colour-keyed window's shape (clicks pass through the key-coloured holes) is taken from its painted
// surface when the key is set and when the window's size changes; call this after changing the background
// picture in another way.
void UpdateLayeredShape(HWND hwnd);
// A window that paints every pixel of its client area (a video picture, say) is marked opaque: the screen
// then copies its pixels instead of blending them over what lies under it, and nothing under it is painted
// first. Its pixels have no transparency (they are black until painted) and its repaints erase nothing
// before WM_ERASEBKGND. Any thread; from a worker the change applies on the GUI thread.
BOOL SetWindowOpaque(HWND hWnd, BOOL bOpaque);
// The part of a top-level window that goes to the screen, when it is to be less than the part that takes the
// pointer (the window's rectangle, or its SetWindowRgn region): a translucent frame that cannot be
// translucent (no compositor) keeps only its border, say, so that the window under it shows through, and is
// still wheeled and dragged by its whole body. Where the part it does not show lies over another window of
// this program, the pointer there is the frame's, not that window's. A null region shows the whole window
// again. The window owns the region from the call on (also when the call fails: 0 for a child or an unknown
// window). Any thread; from a worker the change applies on the GUI thread.
int SetWindowShownRgn(HWND hWnd, HRGN hRgn);

// The count of the process's GDI objects (GR_GDIOBJECTS: bitmaps, fonts, pens, brushes, regions and DCs
// not yet deleted, stock objects included) or windows (GR_USEROBJECTS: windows not yet destroyed).
// hProcess must be the current process (GetCurrentProcess()); 0 for any other.
#define GR_GDIOBJECTS 0
#define GR_USEROBJECTS 1
DWORD GetGuiResources(HANDLE hProcess, DWORD uiFlags);

int GetSystemMetrics(int nIndex);
BOOL EnumDisplayMonitors(HDC hdc, LPCRECT lprcClip, MONITORENUMPROC lpfnEnum, LPARAM dwData);
HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD dwFlags);
HMONITOR MonitorFromRect(LPCRECT lprc, DWORD dwFlags);
BOOL GetMonitorInfo(HMONITOR hMonitor, LPMONITORINFO lpmi); // fills MONITORINFOEXA when cbSize says so
#define GetMonitorInfoA GetMonitorInfo

int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType);
#define MessageBoxA MessageBox
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
BOOL MessageBeep(UINT uType);

// ---- Application ----------------------------------------------------------------------------------------
class CWinThread : public CCmdTarget
{
public:
    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The main message loop: runs until PostQuitMessage; returns ExitInstance().
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL OnIdle(LONG lCount);
    CWnd* GetMainWnd() { return m_pMainWnd; }
};

class CWinApp : public CWinThread
{
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPCTSTR m_lpCmdLine = "";
    int m_nCmdShow = SW_SHOWNORMAL;

    HCURSOR LoadCursor(LPCTSTR lpszResourceName) const;
    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const;
    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadIcon(LPCTSTR lpszResourceName) const;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// The program's main calls this: starts the platform (a display), runs the application object's
// InitInstance, then Run when it returned TRUE (else ExitInstance), shuts the platform down.
int AfxWinMain(int argc, char** argv);
