// Internals of the window system shared by its source files (and by tests and other parts of the layer).
#pragma once

#include "afxwnd.h"
#include "monitorseam.h"
#include "surface.h"

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QTimer;
class QWindow;

namespace zr
{
class WindowWidget;

enum class WndKind
{
    Generic,
    Button,
    Static,
    Edit,
    Dialog,
    Other,
};

struct TimerRec
{
    QTimer* timer = nullptr;
    TIMERPROC proc = nullptr;
};

// One window. Fields a worker may change (style, rect, text, update region) are guarded by WndLock().
struct WndRec
{
    HWND hwnd = nullptr;
    std::string className;
    WndKind kind = WndKind::Generic;
    WNDPROC classProc = nullptr;
    WNDPROC wndProc = nullptr; // differs from classProc when subclassed through SetWindowLongPtr
    DWORD style = 0;
    DWORD exStyle = 0;
    int ctrlId = 0;
    HWND parent = nullptr; // WS_CHILD windows
    HWND owner = nullptr;  // top-level windows
    QRect rect;            // children: in the parent's client coordinates; top-level: screen coordinates
    QRect appliedRect;     // what the GUI thread has applied (rect may run ahead when a worker moved it)
    std::string text;
    bool destroying = false;
    // A window just made top-level is put on the screen from the event loop (SetParentInternal), unless it was
    // hidden or shown again before then.
    bool showPending = false;
    CWnd* perm = nullptr;
    CWnd* temp = nullptr;
    std::vector<HWND> children; // creation order = z-order, first on top
    WindowWidget* widget = nullptr;
    WindowSurface surface;
    // The window paints every pixel of its client area (SetWindowOpaque): its surface is 32-bit RGB without
    // alpha, and nothing under it is painted first.
    bool opaque = false;
    std::atomic<bool> repaintQueued{false};
    QRegion
        shownForTesting; // GUI thread: what went to the screen, while a test asks (TakeShownAreaForTesting)

    QRegion update; // client coordinates
    bool erasePending = false;
    // Invalidations not made by the window's own paint on the thread painting it: one that comes while the
    // window paints must survive the end of that paint.
    unsigned invalidations = 0;
    bool inPaintList = false;

    HFONT font = nullptr;
    HCURSOR classCursor = nullptr;
    LONG_PTR userData = 0;

    // Layered window / shape.
    bool layeredKey = false;
    COLORREF key = 0;
    BYTE alpha = 255;
    DWORD lwaFlags = 0;
    bool maskDirty = false;
    bool hasMask = false;
    QRegion mask; // window coordinates; valid when hasMask
    HRGN windowRgn = nullptr;
    // The part of the window that goes to the screen where it is less than the part that takes the pointer
    // (SetWindowShownRgn): window coordinates; valid when hasShown.
    bool hasShown = false;
    QRegion shown;

    std::map<UINT_PTR, TimerRec> timers;
    // The number of SetTimer and KillTimer calls per id (under WndLock): a start that a worker posted is
    // applied only when no later call came for the same id.
    std::map<UINT_PTR, uint64_t> timerCalls;

    // Standard control state.
    int check = 0;
    bool pushed = false; // BST_PUSHED
    bool pressTracking = false;
    bool spaceDown = false;
    HANDLE image = nullptr;
    // Edit.
    std::string editText; // unused: text holds the edit's text
    int limit = 0x7FFFFFFE;
    int selStart = 0;
    int selEnd = 0;
    char passwordChar = '*';
    bool modified = false;
    // Dialog.
    UINT defId = 0;
    bool hasDefId = false;
    HWND lastFocus = nullptr;
    bool modalLoop = false; // a dialog that a modal loop runs (DoModal): modal for the window manager

    bool visibleStyle() const { return (style & WS_VISIBLE) != 0; }
    bool isChild() const { return (style & WS_CHILD) != 0 && parent != nullptr; }
};

using WndPtr = std::shared_ptr<WndRec>;

std::recursive_mutex& WndLock();
WndPtr FindWnd(HWND hWnd);                 // null for a destroyed or unknown handle
size_t CountWindows();                     // windows not yet destroyed
size_t CountTimerObjects();                // the Qt timers behind SetTimer not yet deleted
std::vector<WndPtr> TopLevelWindows();     // z-order, top first
WindowSurface* SurfaceOfWindow(HWND hWnd); // null for an unknown handle
QWidget* WidgetOfWindow(HWND hWnd);
HWND WindowOfWidget(const QWidget* widget);

// Window classes: the default procedure and the kind of a registered class name.
void RegisterClassProc(const char* className, WNDPROC proc, WndKind kind = WndKind::Other,
                       HCURSOR cursor = nullptr);
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DialogProc(HWND, UINT, WPARAM, LPARAM);
LRESULT GenericProc(HWND, UINT, WPARAM, LPARAM); // the common default processing of every class

// Creation with an attached CWnd (so it sees WM_CREATE).
HWND CreateWindowInternal(DWORD exStyle, const char* cls, const char* name, DWORD style, int x, int y, int cx,
                          int cy, HWND parent, UINT id, LPVOID param, CWnd* attach);
// Calls the window's procedure (CWnd::WindowProc when a permanent object is attached) on the GUI thread.
LRESULT CallWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The GUI thread's queue.
void EnsureWake();
bool IsGuiThread();
// Runs fn on the GUI thread after what is already queued (in order with posted messages).
void PostEffect(std::function<void()> fn);
// Runs fn on the GUI thread and waits for it (served like a send). Direct on the GUI thread.
LRESULT RunOnGuiAndWait(std::function<LRESULT()> fn);
bool ServePendingSends();
int PendingSendCount();
bool ShuttingDown();
// Loops until done() is true (or the application quits), dispatching everything.
void RunLoopUntil(const std::function<bool()>& done);
bool QuitRequested();

// Hooks for tests.
using SendTraceFn = std::function<void(HWND hWnd, UINT msg)>;
void SetSendTraceHook(SendTraceFn fn); // called for every send served inside a GUI-thread wait
// Called on the GUI thread when a message box is up (its window exists, its loop is about to run).
using MessageBoxHookFn = std::function<void(HWND hBox, const char* text, const char* caption, UINT type)>;
void SetMessageBoxHook(MessageBoxHookFn fn);
void SetDialogTemplateFolder(const std::string& folder);
void RegisterDialogTemplate(UINT id, const std::string& text);

// Input (the widgets call these; tests may call them too). Positions are screen coordinates.
enum class MouseKind
{
    Move,
    Press,
    Release,
    DoubleClick,
    Wheel,
    Leave,
};
// eventTime: when the window system made the event (its stamp in ms), 0 when not known (the layer's clock
// then times the double click).
void RouteMouse(HWND hTop, MouseKind kind, QPoint global, int button /*1 L, 2 R, 3 M*/, int wheelDelta,
                quint64 eventTime = 0);
void RouteKey(HWND hTop, bool down, UINT vk, const std::string& text, bool alt, bool ctrl, bool shift,
              bool autoRepeat);
// The window manager's request to close the top-level window hTop (its WM_DELETE_WINDOW).
void DeliverCloseRequest(HWND hTop);
void SetMouseButtonState(int button, bool down);
void SetModifierState(bool shift, bool ctrl, bool alt);

// Painting.
void InvalidateInternal(HWND hWnd, const QRect* rc, bool erase, bool children);
void PaintPendingWindows();
void PaintWindowNow(HWND hWnd);
void ScheduleRepaint(WndRec* rec);
void SurfaceResizeOf(WndRec* rec); // the surface to the window's size (and its shape to be made again)
void UpdateShapeIfDirty(WndRec* rec);
QRegion ShapeOfWindow(HWND hWnd); // window coordinates; empty region: no shape
// What of the window the window system shows (its shape cut to the part it shows, SetWindowShownRgn), window
// coordinates; an empty region: the whole window. Offscreen the window system is not given it, tests read it
// here.
QRegion ShownShapeOfWindow(HWND hWnd);
// Gives the window system the window's shape cut to the part it shows (nothing offscreen).
void ApplyShapeToWidget(WndRec* rec);

// The window manager (wnd_wm.cpp). What the window is to a window manager: modal (for its owner); kept above the
// program's full-screen window (an ownerless topmost window other than the main window: transient for that
// window, else for the program's whole window group); full screen (an ownerless frameless window other than the
// main window that covers a monitor).
struct WmRole
{
    bool modal = false;
    bool groupTransient = false;
    bool fullScreen = false;
};
WmRole WmRoleOf(const WndRec& rec);
// The flags of a top-level window's widget: its type (an owned window is a dialog, a tool window and a
// window of the whole group a tool), its frame, whether it stays on top.
Qt::WindowFlags TopLevelFlagsOf(const WndRec& rec);
// The window's title for the window manager: its text, else the program's name (a tip's is its text).
void ApplyTitle(WndRec* rec);
std::string ProgramName();
// GUI thread, before a top-level window is shown: its title, type, transient parent and states.
void PrepareTopLevelShow(WndRec* rec);
// A shown window of Qt's own that a modal loop runs (a file dialog): modal for its transient parent.
void MarkModalForWindowManager(QWidget* w);
// Whether a compositing manager runs on the display (a layered window's opacity shows).
bool CompositionAvailable();
// Whether a window manager runs on the display: only one can minimise a window (the offscreen platform keeps
// the state itself, as one does).
bool WindowManagerRunning();
// Tests: -1 asks the display, 0 or 1 is the answer.
void SetWindowManagerForTest(int state);
// Asks the window manager to minimise a shown window, its other states (maximised) left as they are.
void IconifyMappedWindow(QWindow* window);
// Whether a button of the pointer is held (a window manager's drag is on).
bool PointerButtonsDown();
// Tests: -1 asks the display, 0 or 1 is the answer.
void SetCompositionForTest(int state);
// A move or resize the window manager made ends as a move/size loop of the window's own: WM_EXITSIZEMOVE
// follows once no pointer button is held.
void ScheduleExitSizeMove(HWND h);
// Tests: the native window moved and sized under the program, as a window manager does it.
void MoveAsWindowManagerForTest(HWND h, int x, int y, int cx, int cy);

// What takes the activation that a window disabled by a modal dialog is given: that dialog (before any other
// window it owns, a panel say), or, when a nested modal dialog disables it in turn, the innermost; null for none.
HWND ActivationTargetOf(HWND h);
// Without a window manager nobody hands the keyboard on when the window that has it is hidden or destroyed:
// the X server gives it to the root window, where typing reaches nothing. The layer activates another of the
// program's windows then, as Windows does: the window's owner when it can take it, else the topmost that can
// (a window disabled by a modal dialog hands it to that dialog). Call with the window about to go (or gone
// from the screen); nothing happens under a window manager, which picks the next window itself, or while the
// program shuts down.
void HandActivationOn(HWND hGoing);
// Gives window h the activation; where the layer has it active already, the window system is told again.
void GiveActivation(HWND h);
// Whether window h has the keyboard: the layer's active window or Qt's.
bool HasActivation(HWND h);

// Modal runs (wnd_modal.cpp), GUI thread. A run holds the top-level window it is modal for disabled, and the
// topmost modal window that already runs over that window too; a held window is enabled again once no running
// modal window lies above it. BeginModalRun holds them and returns the run's id (before its window exists).
unsigned BeginModalRun(HWND hOwner);
void SetModalRunWindow(unsigned id, HWND hBox);
void SetModalRunToolkitBox(unsigned id, QWidget* pBox); // a toolkit dialog, which has no window handle
// The run ended (EndDialog): gives back what no running modal window lies above, and when the run's box (or a
// window it owns) had the keyboard hands it to the topmost modal window still running over the window the run
// was modal for, else to the nearest window below the box that shows and takes input. Call before the box is
// hidden; a second call does nothing.
void EndModalRun(unsigned id);
// The run's loop has returned: ends it if it had not ended, and forgets it.
void ForgetModalRun(unsigned id);
// Window h, a running modal window, is being destroyed (DestroyWindow, or with its owner): its run ends as by
// EndDialog, while the window still is, so that the keyboard it had goes where an EndDialog would hand it.
void EndModalRunOfWindow(HWND h);
// Top-level window h shows: where it lies under a running box as the windows that box held when it began
// (a picker of the frame under the box, shown by program code), it is held as they are.
void HoldIfUnderModalRun(HWND h);
// EnableWindow on a window a run holds: records what the program set, which stands when the window is given
// back (it stays disabled until then); returns false for a window no run holds. *pWasDisabled is what the
// program had set before.
bool SetEnableOfHeldWindow(HWND h, bool bEnable, BOOL* pWasDisabled);
bool IsRunningModalWindow(HWND h);
// The topmost running modal window above h that shows (what takes the activation h is given), null for none;
// the widget form covers the toolkit dialogs too.
HWND ModalWindowOver(HWND h);
QWidget* ModalBoxWidgetOver(HWND h);
// Hides the windows hOwner owns (its pickers, popups, sub-pages) and theirs, leaving a modal box of its that
// still runs, and what that box owns, on the screen.
void HideOwnedWindows(HWND hOwner, int depth = 0);
// The topmost shown window (a picker, a popup) of a window that running box hBox came over and holds with it;
// null for none.
HWND OwnedWindowUnderBox(HWND hBox);

// Window state owned by the GUI thread.
HWND FocusWindow();
HWND CaptureWindow();
HWND ActiveWindow();
HWND TopLevelOfWindow(HWND h);
HWND SetFocusInternal(HWND h);
HWND SetActiveInternal(HWND h, bool fromSystem);
HWND SetCaptureInternal(HWND h);
bool DestroyWindowInternal(HWND h);
void ForgetTimers(WndRec* rec);

// Geometry.
QPoint ClientOriginOnScreen(HWND hWnd);
void ApplyWindowPos(HWND hWnd, HWND after, int x, int y, int cx, int cy, UINT flags);
void ApplyShow(HWND hWnd, int nCmdShow);
void ApplyEnable(HWND hWnd, bool enable);

// Message boxes.
int RunMessageBox(HWND hOwner, const char* text, const char* caption, UINT type);

// The offscreen platform (tests) has no stacking, masks or opacity: those calls are skipped there.
bool OffscreenPlatform();

void WindowSystemStartup();
void WindowSystemShutdown();

// The window whose message is being processed (for Default()).
struct CurrentMsgScope
{
    explicit CurrentMsgScope(const MSG& msg);
    ~CurrentMsgScope();
    MSG saved;
};
const MSG& CurrentMessage();
void SetCtlColorKind(UINT kind);
} // namespace zr
