// The application object and main loop, window text, message boxes, monitors, system metrics, and the
// standard control classes' wrappers.
#include "wndinternal.h"

#include "afxctl.h"
#include "afxdlg.h"
#include "afxplatform.h"

#include <QGuiApplication>
#include <QScreen>
#include <condition_variable>
#include <cstring>

namespace zr
{
namespace
{
// Runs the application object and its loop, shows message boxes, describes the monitors and wraps
// buttons, statics and edits. Window text and message boxes take two paths: the GUI thread acts
// directly, while other threads use the window's record or post an effect, and only a message box
// waits for its effect. Monitor handles are a position in the list from Monitors() plus one,
// worked out again on each call, and the first entry is treated as the primary. The control
// wrappers mostly turn calls into window messages.
CWinApp* g_app = nullptr;
std::mutex g_boxHookLock;
MessageBoxHookFn g_boxHook;
const std::vector<MonitorRec>* g_monitorTable = nullptr;

std::vector<MonitorRec> Monitors()
{
    if (g_monitorTable)
        return *g_monitorTable;
    std::vector<MonitorRec> r;
    // Without a Qt application the list is empty, and callers have to cope with that; with one it
    // has at least the 1024 by 768 entry below.
    if (!qApp)
        return r;
    // RECT has exclusive right and bottom edges, so the width is added; QRect::right() would be
    // one less. A 1920 wide screen at 0 gives right = 1920.
    auto toRect = [](const QRect& q) { return RECT{q.x(), q.y(), q.x() + q.width(), q.y() + q.height()}; };
    QScreen* primary = QGuiApplication::primaryScreen();
    auto screens = QGuiApplication::screens();
    // The primary screen first, then the others in the system's order.
    if (primary)
        r.push_back(MonitorRec{toRect(primary->geometry()), toRect(primary->availableGeometry())});
    for (QScreen* s : screens)
        if (s != primary)
            r.push_back(MonitorRec{toRect(s->geometry()), toRect(s->availableGeometry())});
    if (r.empty())
        r.push_back(MonitorRec{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 768}});
    return r;
}

// The message box: a template dialog made for the call.
class CMessageBoxDlg : public CDialog
{
public:
    std::string m_text, m_caption;
    UINT m_type = 0;
    std::vector<int> m_ids;

    void SetTemplateText(const char* t) { m_pszTemplateText = t; }

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // Copied under the lock and called after its release, so a hook may replace itself or open
        // another box without a deadlock.
        MessageBoxHookFn hook;
        {
            std::lock_guard<std::mutex> lk(g_boxHookLock);
            hook = g_boxHook;
        }
        if (hook)
            hook(m_hWnd, m_text.c_str(), m_caption.c_str(), m_type);
        return TRUE;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        int id = LOWORD(wParam);
        if (HIWORD(wParam) == BN_CLICKED)
        {
            for (int b : m_ids)
                if (b == id)
                {
                    EndDialog(id);
                    return TRUE;
                }
            if (id == IDCANCEL)
            {
                // Escape: Cancel when there is one, OK for a lone OK button, otherwise nothing.
                if (m_ids.size() == 1)
                    EndDialog(m_ids[0]);
                return TRUE;
            }
        }
        return CDialog::OnCommand(wParam, lParam);
    }
};

// Makes text fit between quotes on one line of the template: quotes and backslashes get a
// backslash in front, a line feed becomes a backslash and n, and carriage returns vanish, so CR LF
// counts as one break.
std::string EscapeTemplateText(const std::string& s)
{
    std::string r;
    for (char c : s)
    {
        if (c == '"' || c == '\\')
            r += '\\';
        if (c == '\n')
        {
            r += "\\n";
            continue;
        }
        if (c == '\r')
            continue;
        r += c;
    }
    return r;
}
} // namespace

void SetMessageBoxHook(MessageBoxHookFn fn)
{
    std::lock_guard<std::mutex> lk(g_boxHookLock);
    g_boxHook = std::move(fn);
}

void SetMonitorTableForTest(const std::vector<MonitorRec>* table)
{
    g_monitorTable = table;
}

// Builds the dialog as template text, runs it and returns the chosen button's id, or 0 when
// DoModal gives a negative result. It belongs on the GUI thread; MessageBox brings calls from
// other threads there.
int RunMessageBox(HWND hOwner, const char* text, const char* caption, UINT type)
{
    CMessageBoxDlg dlg;
    dlg.m_text = text ? text : "";
    dlg.m_caption = caption ? caption : "Error";
    dlg.m_type = type;
    switch (type & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
        dlg.m_ids = {IDOK, IDCANCEL};
        break;
    case MB_ABORTRETRYIGNORE:
        dlg.m_ids = {IDABORT, IDRETRY, IDIGNORE};
        break;
    case MB_YESNOCANCEL:
        dlg.m_ids = {IDYES, IDNO, IDCANCEL};
        break;
    case MB_YESNO:
        dlg.m_ids = {IDYES, IDNO};
        break;
    case MB_RETRYCANCEL:
        dlg.m_ids = {IDRETRY, IDCANCEL};
        break;
    default:
        dlg.m_ids = {IDOK};
        break;
    }
    int lines = 1;
    size_t longest = 0, cur = 0;
    for (char c : dlg.m_text)
    {
        if (c == '\n')
        {
            ++lines;
            cur = 0;
        }
        else
            longest = std::max(longest, ++cur);
    }
    int bw = 80, gap = 8;
    int nb = int(dlg.m_ids.size());
    // The widest need wins. Three buttons and a longest line of 50 bytes give 240, 50 * 7 + 40 =
    // 390 and 3 * 88 + 24 = 288, so 390. From 90 bytes on, the text part stays at 670.
    int width = std::max({240, int(std::min<size_t>(longest, 90)) * 7 + 40, nb * (bw + gap) + 24});
    // Three lines give 3 * 16 + 8 = 56 and a height of 124. The buttons, 40 above the bottom, then
    // start at 84, clear of the text that ends at 12 + 56 = 68.
    int textH = std::min(lines, 30) * 16 + 8;
    int height = textH + 24 + 28 + 16;
    int def = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    // A default beyond the last button falls back to the first, such as MB_DEFBUTTON2 with a lone
    // OK.
    if (def >= nb)
        def = 0;
    std::string t = "DIALOG 0\nSTYLE WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME\n";
    if (type & (MB_TOPMOST | MB_SYSTEMMODAL))
        t += "EXSTYLE WS_EX_TOPMOST\n";
    t += "SIZE " + std::to_string(width) + " " + std::to_string(height) + "\n";
    t += "FONT 9 \"Arial\"\n";
    t += "CAPTION \"" + EscapeTemplateText(dlg.m_caption) + "\"\n";
    t += "CONTROL -1 Static SS_LEFT|SS_NOPREFIX|WS_VISIBLE 16 12 " + std::to_string(width - 32) + " " +
         std::to_string(textH) + " \"" + EscapeTemplateText(dlg.m_text) + "\"\n";
    // Centres the row: at width 240 two buttons leave (240 - 160 - 8) / 2 = 36, so they start at
    // 36 and 124.
    int x = (width - nb * bw - (nb - 1) * gap) / 2;
    // Indexed by button id, from IDOK = 1 to IDNO = 7, so the order must not change.
    static const char* names[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
    for (int i = 0; i < nb; ++i)
    {
        int id = dlg.m_ids[size_t(i)];
        t += "CONTROL " + std::to_string(id) + " Button " +
             std::string(i == def ? "BS_DEFPUSHBUTTON" : "BS_PUSHBUTTON") + "|WS_TABSTOP|WS_VISIBLE" +
             (i == 0 ? "|WS_GROUP" : "") + " " + std::to_string(x + i * (bw + gap)) + " " +
             std::to_string(height - 40) + " " + std::to_string(bw) + " 26 \"" + names[id] + "\"\n";
    }
    // The dialog gets a pointer into t, so t must stay unchanged until DoModal returns.
    dlg.SetTemplateText(t.c_str());
    dlg.m_pParentWnd = hOwner ? CWnd::FromHandle(hOwner) : nullptr;
    INT_PTR r = dlg.DoModal();
    return r < 0 ? 0 : int(r);
}
} // namespace zr

using namespace zr;

// ---- window text -------------------------------------------------------------------------------------
BOOL SetWindowText(HWND hWnd, LPCTSTR s)
{
    auto rec = FindWnd(hWnd);
    if (!rec)
        return FALSE;
    if (IsGuiThread())
        return SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s ? s : "")) ? TRUE : FALSE;
    // The caller's string may be gone when the effect runs, so the text is copied.
    std::string text = s ? s : "";
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        // Stored at once, so that GetWindowText on a non-GUI thread sees the new text before the
        // window has handled WM_SETTEXT.
        rec->text = text;
    }
    PostEffect([hWnd, text]() { SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())); });
    return TRUE;
}

int GetWindowText(HWND hWnd, LPTSTR buf, int n)
{
    if (!buf || n <= 0)
        return 0;
    buf[0] = 0;
    auto rec = FindWnd(hWnd);
    if (!rec)
        return 0;
    if (IsGuiThread())
        return int(SendMessage(hWnd, WM_GETTEXT, WPARAM(n), reinterpret_cast<LPARAM>(buf)));
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    size_t len = std::min<size_t>(rec->text.size(), size_t(n) - 1);
    // Never cuts a UTF-8 character in half; bytes of the form 10xxxxxx continue one. For the text
    // 61 C3 A9 and n = 3, len starts at 2, the byte A9 there is a continuation, so len drops to 1
    // and only 61 is copied.
    while (len > 0 && len < rec->text.size() && (static_cast<unsigned char>(rec->text[len]) & 0xC0) == 0x80)
        --len;
    memcpy(buf, rec->text.data(), len);
    buf[len] = 0;
    return int(len);
}

int GetWindowTextLength(HWND hWnd)
{
    auto rec = FindWnd(hWnd);
    if (!rec)
        return 0;
    if (IsGuiThread())
        return int(SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0));
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    return int(rec->text.size());
}

// ---- message boxes ---------------------------------------------------------------------------------------
int MessageBox(HWND hWnd, LPCTSTR text, LPCTSTR caption, UINT type)
{
    if (IsGuiThread())
        return RunMessageBox(hWnd, text, caption, type);
    if (ShuttingDown())
        return 0;
    // Shown by the GUI thread; only this thread waits for the answer.
    struct State
    {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        int result = 0;
    };
    // Shared with the effect, which may finish after this thread has given up at shutdown; a local
    // object would be gone by then.
    auto st = std::make_shared<State>();
    std::string t = text ? text : "", c = caption ? caption : "Error";
    PostEffect(
        [st, hWnd, t, c, type]()
        {
            // The owner may have been destroyed between posting and now.
            int r = RunMessageBox(IsWindow(hWnd) ? hWnd : nullptr, t.c_str(), c.c_str(), type);
            {
                std::lock_guard<std::mutex> lk(st->m);
                st->result = r;
                st->done = true;
            }
            st->cv.notify_all();
        });
    std::unique_lock<std::mutex> lk(st->m);
    // Only the effect signals cv, so the wait wakes every 100 ms to notice a shutdown; the result
    // is then 0 unless an answer came first.
    while (!st->done && !ShuttingDown())
        st->cv.wait_for(lk, std::chrono::milliseconds(100));
    return st->done ? st->result : 0;
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT)
{
    CWinApp* app = AfxGetApp();
    CWnd* main = AfxGetMainWnd();
    HWND owner = main && IsWindow(main->m_hWnd) ? main->m_hWnd : nullptr;
    const char* caption = app && app->m_pszAppName ? app->m_pszAppName : "";
    return MessageBox(owner, lpszText, caption, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString s;
    s.LoadString(nIDPrompt);
    return AfxMessageBox(static_cast<LPCTSTR>(s), nType, nIDHelp);
}

BOOL MessageBeep(UINT)
{
    return TRUE;
}

// ---- application -----------------------------------------------------------------------------------------
BOOL CWinThread::InitInstance()
{
    // A class that does not override this never enters the loop: AfxWinMain goes straight to
    // ExitInstance.
    return FALSE;
}
int CWinThread::ExitInstance()
{
    return 0;
}
BOOL CWinThread::OnIdle(LONG)
{
    return FALSE;
}

int CWinThread::Run()
{
    RunLoopUntil([]() { return false; });
    return ExitInstance();
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    // From the message's window up to its top-level window.
    HWND h = pMsg ? pMsg->hwnd : nullptr;
    // Each window with a permanent CWnd may take the message, and the first that returns TRUE ends
    // the walk. Windows without one are passed over, and the top-level window is the last one
    // asked.
    while (h)
    {
        auto rec = FindWnd(h);
        if (!rec)
            return FALSE;
        CWnd* p = CWnd::FromHandlePermanent(h);
        if (p && p->PreTranslateMessage(pMsg))
            return TRUE;
        if (!rec->isChild())
            break;
        h = rec->parent;
    }
    return FALSE;
}

CWinApp::CWinApp(LPCTSTR lpszAppName) : m_pszAppName(lpszAppName)
{
    // The object registers itself, so it must be constructed before AfxWinMain asks for it; a
    // later one replaces it.
    zr::g_app = this;
}

CWinApp::~CWinApp()
{
    if (zr::g_app == this)
        zr::g_app = nullptr;
}

HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const
{
    return ::LoadCursor(nullptr, lpszResourceName);
}
HCURSOR CWinApp::LoadCursor(UINT) const
{
    return ::LoadCursor(nullptr, IDC_ARROW);
}
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const
{
    return ::LoadCursor(nullptr, lpszCursorName);
}
HICON CWinApp::LoadIcon(UINT) const
{
    return nullptr;
}
HICON CWinApp::LoadIcon(LPCTSTR) const
{
    return nullptr;
}

CWinApp* AfxGetApp()
{
    return zr::g_app;
}

CWnd* AfxGetMainWnd()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

int AfxWinMain(int argc, char** argv)
{
    PlatformStartup(argc, argv, PlatformMode::Display);
    CWinApp* app = AfxGetApp();
    int rc = 1;
    // CWinThread::Run calls ExitInstance itself when the loop ends, so it must not be called again
    // here after Run.
    if (app)
        rc = app->InitInstance() ? app->Run() : app->ExitInstance();
    PlatformShutdown();
    return rc;
}

// ---- monitors and metrics ------------------------------------------------------------------------------
BOOL EnumDisplayMonitors(HDC hdc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data)
{
    if (!proc)
        return FALSE;
    auto mons = Monitors();
    for (size_t i = 0; i < mons.size(); ++i)
    {
        RECT r = mons[i].rcMonitor;
        if (clip)
        {
            RECT x;
            if (!IntersectRect(&x, &r, clip))
                continue;
        }
        // The handle is the index plus one, so that null is never a monitor.
        if (!proc(reinterpret_cast<HMONITOR>(i + 1), hdc, &r, data))
            break;
    }
    return TRUE;
}

BOOL GetMonitorInfo(HMONITOR hMonitor, LPMONITORINFO mi)
{
    auto mons = Monitors();
    // Zero and numbers beyond the current list are refused, and the caller must have set cbSize
    // beforehand.
    size_t i = reinterpret_cast<uintptr_t>(hMonitor);
    if (!mi || i == 0 || i > mons.size() || mi->cbSize < sizeof(MONITORINFO))
        return FALSE;
    mi->rcMonitor = mons[i - 1].rcMonitor;
    mi->rcWork = mons[i - 1].rcWork;
    mi->dwFlags = i == 1 ? MONITORINFOF_PRIMARY : 0;
    // A large enough cbSize tells that the caller passed the extended structure, which the cast
    // relies on. Handle 2 gets the name ending in DISPLAY2.
    if (mi->cbSize >= sizeof(MONITORINFOEXA))
    {
        auto* ex = static_cast<MONITORINFOEXA*>(mi);
        snprintf(ex->szDevice, sizeof(ex->szDevice), "\\\\.\\DISPLAY%zu", i);
    }
    return TRUE;
}

// Picks in stages: the largest overlap, then for an empty rectangle the monitor holding its
// corner, then what flags ask for, and last the nearest. MonitorFromPoint relies on the second
// stage, as it passes a rectangle without size.
static HMONITOR MonitorNear(const RECT& r, DWORD flags)
{
    auto mons = Monitors();
    long best = -1;
    size_t bestI = 0;
    for (size_t i = 0; i < mons.size(); ++i)
    {
        RECT x;
        if (IntersectRect(&x, &r, &mons[i].rcMonitor))
        {
            long area = long(x.right - x.left) * long(x.bottom - x.top);
            // With monitors at 0 to 1920 and 1920 to 3840, a rectangle from 1800 to 2100 and 100
            // high gives 12000 and 18000, so the second wins. An equal area keeps the earlier one.
            if (area > best)
            {
                best = area;
                bestI = i + 1;
            }
        }
    }
    // IntersectRect finds no overlap for an empty rectangle, so its corner is tested as a point.
    // PtInRect excludes the right and bottom edges, so x = 1920 belongs to the monitor that starts
    // there.
    if (bestI == 0 && (r.right - r.left <= 0 || r.bottom - r.top <= 0))
    {
        POINT p{r.left, r.top};
        for (size_t i = 0; i < mons.size(); ++i)
            if (PtInRect(&mons[i].rcMonitor, p))
                bestI = i + 1;
    }
    if (bestI)
        return reinterpret_cast<HMONITOR>(bestI);
    if (flags == MONITOR_DEFAULTTONULL)
        return nullptr;
    // With an empty list handle 1 is still returned, as there is nothing to measure a distance to.
    if (flags == MONITOR_DEFAULTTOPRIMARY || mons.empty())
        return reinterpret_cast<HMONITOR>(uintptr_t(1));
    // Nearest by distance to the rectangle's centre.
    long cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    long long bestD = -1;
    for (size_t i = 0; i < mons.size(); ++i)
    {
        const RECT& m = mons[i].rcMonitor;
        // Zero inside the monitor. The + 1 is there because right is exclusive: with right = 1920
        // the last column is 1919, so cx = 2000 is 81 away.
        long dx = cx < m.left ? m.left - cx : cx >= m.right ? cx - m.right + 1 : 0;
        long dy = cy < m.top ? m.top - cy : cy >= m.bottom ? cy - m.bottom + 1 : 0;
        long long d = (long long)dx * dx + (long long)dy * dy;
        if (bestD < 0 || d < bestD)
        {
            bestD = d;
            bestI = i + 1;
        }
    }
    return reinterpret_cast<HMONITOR>(bestI);
}

HMONITOR MonitorFromPoint(POINT pt, DWORD flags)
{
    return MonitorNear(RECT{pt.x, pt.y, pt.x, pt.y}, flags);
}
HMONITOR MonitorFromRect(LPCRECT r, DWORD flags)
{
    return r ? MonitorNear(*r, flags) : nullptr;
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags)
{
    RECT r;
    if (!GetWindowRect(hwnd, &r))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : reinterpret_cast<HMONITOR>(uintptr_t(1));
    return MonitorNear(r, flags);
}

int GetSystemMetrics(int n)
{
    auto mons = Monitors();
    // With an empty list the sizes come from 1024 by 768, while SM_CMONITORS reports 0.
    RECT p = mons.empty() ? RECT{0, 0, 1024, 768} : mons[0].rcMonitor;
    RECT w = mons.empty() ? p : mons[0].rcWork;
    RECT v = p;
    // Grows to enclose all monitors. With one at -1280 to 0 left of a primary 1920 wide, v.left
    // becomes -1280 and the virtual width 3200.
    for (auto& m : mons)
        UnionRect(&v, &v, &m.rcMonitor);
    switch (n)
    {
    case SM_CXSCREEN:
        return p.right - p.left;
    case SM_CYSCREEN:
        return p.bottom - p.top;
    case SM_CXFULLSCREEN:
        return w.right - w.left;
    case SM_CYFULLSCREEN:
        // Less the caption height, the same 19 as SM_CYCAPTION: a work area 1040 high gives 1021.
        return w.bottom - w.top - 19;
    case SM_CXMAXIMIZED:
        return w.right - w.left + 8;
    case SM_CYMAXIMIZED:
        return w.bottom - w.top + 8;
    case SM_XVIRTUALSCREEN:
        return v.left;
    case SM_YVIRTUALSCREEN:
        return v.top;
    case SM_CXVIRTUALSCREEN:
        return v.right - v.left;
    case SM_CYVIRTUALSCREEN:
        return v.bottom - v.top;
    case SM_CMONITORS:
        return int(mons.size());
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 17;
    case SM_CYCAPTION:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return 19;
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    default:
        return 0;
    }
}

// ---- standard control classes ----------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CButton, CWnd)
END_MESSAGE_MAP()

CButton::~CButton() = default;

// The class name picks the control. The window must exist before the other methods are used, as
// they work through m_hWnd.
BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

UINT CButton::GetState() const
{
    return UINT(::SendMessage(m_hWnd, BM_GETSTATE, 0, 0));
}
void CButton::SetState(BOOL bHighlight)
{
    ::SendMessage(m_hWnd, BM_SETSTATE, WPARAM(bHighlight), 0);
}
int CButton::GetCheck() const
{
    return int(::SendMessage(m_hWnd, BM_GETCHECK, 0, 0));
}
void CButton::SetCheck(int nCheck)
{
    ::SendMessage(m_hWnd, BM_SETCHECK, WPARAM(nCheck), 0);
}
UINT CButton::GetButtonStyle() const
{
    // The low 16 bits hold the button's own style; the general window styles above them are masked
    // off.
    return UINT(GetWindowLongPtr(m_hWnd, GWL_STYLE)) & 0xFFFF;
}
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw)
{
    ::SendMessage(m_hWnd, BM_SETSTYLE, nStyle, bRedraw);
}

HBITMAP CButton::SetBitmap(HBITMAP hBitmap)
{
    return reinterpret_cast<HBITMAP>(
        ::SendMessage(m_hWnd, BM_SETIMAGE, 0, reinterpret_cast<LPARAM>(hBitmap)));
}

HBITMAP CButton::GetBitmap() const
{
    return reinterpret_cast<HBITMAP>(::SendMessage(m_hWnd, BM_GETIMAGE, 0, 0));
}

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The request to draw reaches the control's own wrapper here, so a derived class only needs to
    // override DrawItem; TRUE marks the message as handled.
    if (message == WM_DRAWITEM)
    {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BEGIN_MESSAGE_MAP(CStatic, CWnd)
END_MESSAGE_MAP()

CStatic::~CStatic() = default;

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("Static", lpszText, dwStyle, rect, pParentWnd, nID);
}

HBITMAP CStatic::SetBitmap(HBITMAP hBitmap)
{
    return reinterpret_cast<HBITMAP>(
        ::SendMessage(m_hWnd, STM_SETIMAGE, 0 /* IMAGE_BITMAP */, reinterpret_cast<LPARAM>(hBitmap)));
}

HBITMAP CStatic::GetBitmap() const
{
    return reinterpret_cast<HBITMAP>(::SendMessage(m_hWnd, STM_GETIMAGE, 0, 0));
}

BEGIN_MESSAGE_MAP(CEdit, CWnd)
END_MESSAGE_MAP()

CEdit::~CEdit() = default;

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("Edit", "", dwStyle, rect, pParentWnd, nID);
}

void CEdit::LimitText(int nChars)
{
    ::SendMessage(m_hWnd, EM_LIMITTEXT, WPARAM(nChars), 0);
}
void CEdit::SetLimitText(UINT nMax)
{
    ::SendMessage(m_hWnd, EM_LIMITTEXT, nMax, 0);
}
UINT CEdit::GetLimitText() const
{
    return UINT(::SendMessage(m_hWnd, EM_GETLIMITTEXT, 0, 0));
}
DWORD CEdit::GetSel() const
{
    // Start and end are packed into 16 bits each; the overload below gets full values through
    // pointers.
    return DWORD(::SendMessage(m_hWnd, EM_GETSEL, 0, 0));
}

void CEdit::GetSel(int& a, int& b) const
{
    DWORD s = 0, e = 0;
    ::SendMessage(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    a = int(s);
    b = int(e);
}

void CEdit::SetSel(int a, int b, BOOL)
{
    ::SendMessage(m_hWnd, EM_SETSEL, WPARAM(a), LPARAM(b));
}
// Undoes the packing of GetSel(): 0x00050002 selects from 2 to 5. The second argument has no
// effect.
void CEdit::SetSel(DWORD sel, BOOL)
{
    ::SendMessage(m_hWnd, EM_SETSEL, LOWORD(sel), HIWORD(sel));
}
void CEdit::ReplaceSel(LPCTSTR s, BOOL bCanUndo)
{
    ::SendMessage(m_hWnd, EM_REPLACESEL, WPARAM(bCanUndo), reinterpret_cast<LPARAM>(s));
}
BOOL CEdit::SetReadOnly(BOOL b)
{
    return BOOL(::SendMessage(m_hWnd, EM_SETREADONLY, WPARAM(b), 0));
}
// The cast through unsigned char keeps a byte of 0x80 or more from being sign-extended into a huge
// WPARAM where char is signed.
void CEdit::SetPasswordChar(TCHAR ch)
{
    ::SendMessage(m_hWnd, EM_SETPASSWORDCHAR, WPARAM((unsigned char)ch), 0);
}
TCHAR CEdit::GetPasswordChar() const
{
    return TCHAR(::SendMessage(m_hWnd, EM_GETPASSWORDCHAR, 0, 0));
}
BOOL CEdit::GetModify() const
{
    return BOOL(::SendMessage(m_hWnd, EM_GETMODIFY, 0, 0));
}
void CEdit::SetModify(BOOL b)
{
    ::SendMessage(m_hWnd, EM_SETMODIFY, WPARAM(b), 0);
}
void CEdit::Cut()
{
    ::SendMessage(m_hWnd, WM_CUT, 0, 0);
}
void CEdit::Copy()
{
    ::SendMessage(m_hWnd, WM_COPY, 0, 0);
}
void CEdit::Paste()
{
    ::SendMessage(m_hWnd, WM_PASTE, 0, 0);
}
void CEdit::Clear()
{
    ::SendMessage(m_hWnd, WM_CLEAR, 0, 0);
}
BOOL CEdit::Undo()
{
    return BOOL(::SendMessage(m_hWnd, EM_UNDO, 0, 0));
}
BOOL CEdit::CanUndo() const
{
    return BOOL(::SendMessage(m_hWnd, EM_CANUNDO, 0, 0));
}
