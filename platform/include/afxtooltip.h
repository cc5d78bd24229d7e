// The tooltip control ("tooltips_class32") and its MFC wrapper CToolTipCtrl.
//
// A tooltip is a top-level popup that shows one line (or, with a maximum width, a wrapped block) of text near
// the pointer when the pointer rests on one of its tools. A tool is a window (TTF_IDISHWND, uId = its HWND)
// or a rectangle of a window (uId an application id). The control learns where the pointer is in two ways:
// the owner hands it the mouse messages of the tool (TTM_RELAYEVENT), or, for tools added with TTF_SUBCLASS,
// it watches the tool's mouse input itself.
//
// Timing: after the pointer has entered a tool the tip waits the initial delay, then shows and hides again
// after the auto-pop delay; moving from one tool to another while a tip is shown reshows after the reshow
// delay. A button press over the tool hides the tip until the pointer leaves the tool. A tool whose text is
// empty shows nothing. A tool given LPSTR_TEXTCALLBACK asks its window (TOOLINFO.hwnd) for the text each time
// it is about to show, with WM_NOTIFY TTN_NEEDTEXT (NMTTDISPINFO, wParam = the tool id).
//
// Adding a tool that already exists (same window and id) replaces its text and flags, so setting a tool's
// text twice shows the second text.
#pragma once

#include "afxwnd.h"

#define TOOLTIPS_CLASS "tooltips_class32"

// Styles.
#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTS_NOANIMATE 0x10
#define TTS_NOFADE 0x20
#define TTS_BALLOON 0x40

// Tool flags.
#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_RTLREADING 0x0004
#define TTF_SUBCLASS 0x0010
#define TTF_TRACK 0x0020
#define TTF_ABSOLUTE 0x0080
#define TTF_TRANSPARENT 0x0100

// Delay kinds of TTM_SETDELAYTIME / TTM_GETDELAYTIME. TTDT_AUTOMATIC sets the initial delay to the value,
// the auto-pop delay to ten times and the reshow delay to a fifth of it.
#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

// Messages.
#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_ADDTOOLA (WM_USER + 4)
#define TTM_DELTOOLA (WM_USER + 5)
#define TTM_NEWTOOLRECTA (WM_USER + 6)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLINFOA (WM_USER + 8)
#define TTM_SETTOOLINFOA (WM_USER + 9)
#define TTM_GETTEXTA (WM_USER + 11)
#define TTM_UPDATETIPTEXTA (WM_USER + 12)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_GETDELAYTIME (WM_USER + 21)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_GETMAXTIPWIDTH (WM_USER + 25)
#define TTM_POP (WM_USER + 28)
#define TTM_UPDATE (WM_USER + 29)
#define TTM_ADDTOOL TTM_ADDTOOLA
#define TTM_DELTOOL TTM_DELTOOLA
#define TTM_NEWTOOLRECT TTM_NEWTOOLRECTA
#define TTM_GETTOOLINFO TTM_GETTOOLINFOA
#define TTM_SETTOOLINFO TTM_SETTOOLINFOA
#define TTM_GETTEXT TTM_GETTEXTA
#define TTM_UPDATETIPTEXT TTM_UPDATETIPTEXTA

// Notifications (WM_NOTIFY codes).
#define TTN_FIRST (0U - 520U)
#define TTN_GETDISPINFOA (TTN_FIRST - 0)
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)
#define TTN_NEEDTEXTA TTN_GETDISPINFOA
#define TTN_NEEDTEXT TTN_NEEDTEXTA
#define TTN_GETDISPINFO TTN_GETDISPINFOA

#define LPSTR_TEXTCALLBACKA ((LPSTR)-1L)
#define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKA

struct TOOLINFOA
{
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;       // the window that holds the tool and receives TTN_NEEDTEXT
    UINT_PTR uId;    // the tool's HWND with TTF_IDISHWND, else an application id
    RECT rect;       // the tool's rectangle in hwnd's client coordinates (without TTF_IDISHWND)
    HINSTANCE hinst; // module of a string-table id given as lpszText
    LPSTR lpszText;  // the text, LPSTR_TEXTCALLBACK, or MAKEINTRESOURCE(string id) with hinst
    LPARAM lParam;
};
typedef TOOLINFOA TOOLINFO;
typedef TOOLINFOA* LPTOOLINFOA;
typedef TOOLINFOA* LPTOOLINFO;
// The structure size of old callers; TTM_ADDTOOL accepts any cbSize up to sizeof(TOOLINFO).
#define TTTOOLINFOA_V1_SIZE sizeof(TOOLINFOA)

struct NMTTDISPINFOA
{
    NMHDR hdr;       // hwndFrom = the tooltip, idFrom = the tool id, code = TTN_NEEDTEXT
    LPSTR lpszText;  // points to szText at first; the handler may point it at its own string
    char szText[80]; // the handler may fill this (at most 79 characters and the terminating zero)
    HINSTANCE hinst; // with a string id in lpszText: the module to load it from
    UINT uFlags;     // the tool's flags (TTF_IDISHWND tells that idFrom is a window)
    LPARAM lParam;
};
typedef NMTTDISPINFOA NMTTDISPINFO;
typedef NMTTDISPINFOA* LPNMTTDISPINFOA;
typedef NMTTDISPINFOA* LPNMTTDISPINFO;
typedef NMTTDISPINFOA TOOLTIPTEXTA;
typedef NMTTDISPINFOA TOOLTIPTEXT;
typedef NMTTDISPINFOA* LPTOOLTIPTEXT;

class CToolTipCtrl : public CWnd
{
    DECLARE_MESSAGE_MAP()

public:
    CToolTipCtrl() = default;
    ~CToolTipCtrl() override;

    // A popup tooltip owned by pParentWnd (WS_POPUP is always added).
    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);

    // A tool for pWnd: nIDTool 0 makes the window itself the tool (TTF_IDISHWND, TOOLINFO.hwnd = its parent);
    // otherwise the rectangle lpRectTool of pWnd with id nIDTool.
    BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = nullptr,
                 UINT_PTR nIDTool = 0);
    BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    int GetToolCount() const;

    void Activate(BOOL bActivate);
    void SetDelayTime(UINT nDelay);
    void SetDelayTime(DWORD dwDuration, int iTime);
    int GetDelayTime(DWORD dwDuration) const;
    int SetMaxTipWidth(int iWidth);
    int GetMaxTipWidth() const;
    void RelayEvent(LPMSG lpMsg);
    void Pop();
    void Update();

protected:
    void FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const;
};
