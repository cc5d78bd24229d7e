// Modal runs: what the modal windows that run (dialogs, message boxes, file dialogs) hold disabled, which of
// them is the topmost, and where the keyboard goes when one ends.
//
// A run holds the window it is modal for disabled, unless something else had disabled it, and, when modal
// windows run over that window already, the topmost of them as well: a box that comes over the main window
// while a frame runs over it (the link's notice over the remote search) comes over the frame too, and only
// the box takes input. A held window is enabled again only once no running modal window lies above it,
// directly or through the windows of other runs, ended ones among them: an ended dialog's loop returns only
// after the loops above it, and until then what it lay above stays below the box that still runs. A window
// that shows under a box while it runs is held as those that showed when it began; what program code enables
// or disables of a held window meanwhile is what it is given back as. A box destroyed instead of ended ends
// its run as it goes.
#include "wndinternal.h"
#include "wndwidget.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace zr
{
namespace
{
struct ModalRun
{
    unsigned id = 0;
    HWND hBox = nullptr;           // the modal window; null for a toolkit dialog
    QPointer<QWidget> pToolkitBox; // a toolkit dialog (the plain file dialogs)
    HWND hOwner = nullptr;         // the top-level window it is modal for
    HWND hUnder = nullptr;         // the topmost modal window that ran over hOwner when it began
    bool bRunning = true;
};

constexpr size_t kNone = size_t(-1);
constexpr int kMaxDepth = 32; // owner chains and nested runs are short; a cycle must not hang

// A window a run disabled, and what program code last set for it while it was held: that stands when the
// window is given back.
struct HeldWindow
{
    HWND h = nullptr;
    bool bEnable = true;
};

std::vector<ModalRun> g_runs;   // in the order they began (GUI thread only)
std::vector<HeldWindow> g_held; // the windows the runs disabled
unsigned g_nextRunId = 1;

size_t IndexOfRun(unsigned id)
{
    for (size_t r = 0; r < g_runs.size(); ++r)
        if (g_runs[r].id == id)
            return r;
    return kNone;
}

// The run (begun before run `before`) whose modal window h is.
size_t RunOfBox(HWND h, size_t before)
{
    for (size_t e = 0; e < std::min(before, g_runs.size()); ++e)
        if (h != nullptr && g_runs[e].hBox == h)
            return e;
    return kNone;
}

bool WithinBox(HWND h, HWND hBox);

// Whether the windows that `below` owns lie under run r with it: `below` is the box r came over, or the
// window r is modal for where that is itself modal over another (a frame), whose pickers and popups wait for
// r as the frame does. The modeless panels of the main window (a modal dialog over nothing) stay usable, as
// they do while a frame runs over it.
bool HoldsOwnedWindowsOf(size_t r, HWND below)
{
    if (below == nullptr)
        return false;
    if (below == g_runs[r].hUnder)
        return true;
    const size_t e = RunOfBox(below, r);
    return e != kNone && g_runs[e].hOwner != nullptr;
}

// Whether run r lies above window h: h is what it is modal for or the box it came over (or, where that is a
// modal window, one of its own windows), or lies below the window of an earlier run that is.
bool LiesAbove(size_t r, HWND h, int depth = 0)
{
    // A run lies above none of its own windows (its box is itself one of the windows its owner owns).
    if (depth > kMaxDepth || WithinBox(h, g_runs[r].hBox))
        return false;
    for (HWND below : {g_runs[r].hUnder, g_runs[r].hOwner})
    {
        if (below == nullptr)
            continue;
        if (below == h || (HoldsOwnedWindowsOf(r, below) && WithinBox(h, below)))
            return true;
        if (const size_t e = RunOfBox(below, r); e != kNone && LiesAbove(e, h, depth + 1))
            return true;
    }
    return false;
}

// Whether h is being destroyed, or goes with a window that owns it.
bool Going(HWND h)
{
    for (int depth = 0; h != nullptr && depth < kMaxDepth; ++depth)
    {
        WndPtr rec = FindWnd(h);
        if (!rec || rec->destroying)
            return true;
        h = rec->owner;
    }
    return false;
}

bool Shown(HWND h)
{
    WndPtr rec = FindWnd(h);
    return rec && rec->visibleStyle() && rec->widget != nullptr && !Going(h);
}

bool RunShown(const ModalRun& run)
{
    return run.hBox != nullptr ? Shown(run.hBox) : run.pToolkitBox != nullptr && run.pToolkitBox->isVisible();
}

// The topmost running modal window over h whose window shows; kNone for none.
size_t TopmostRunningOver(HWND h)
{
    for (size_t r = g_runs.size(); r-- > 0;)
        if (g_runs[r].bRunning && RunShown(g_runs[r]) && LiesAbove(r, h))
            return r;
    return kNone;
}

bool HeldByRunning(HWND h)
{
    for (size_t r = 0; r < g_runs.size(); ++r)
        if (g_runs[r].bRunning && LiesAbove(r, h))
            return true;
    return false;
}

HeldWindow* FindHeld(HWND h)
{
    const auto it = std::find_if(g_held.begin(), g_held.end(), [h](const HeldWindow& w) { return w.h == h; });
    return it != g_held.end() ? &*it : nullptr;
}

// Disables h for the run, unless something else had disabled it (then it stays that one's business).
void Hold(HWND h)
{
    if (h == nullptr || !IsWindow(h) || !IsWindowEnabled(h))
        return;
    ::EnableWindow(h, FALSE);
    if (FindHeld(h) == nullptr)
        g_held.push_back(HeldWindow{h, true});
}

// The pickers and popups of a modal window that a box comes over lie under the box with it, so that the box
// alone takes input.
void HoldOwnedWindows(HWND hModal)
{
    for (const WndPtr& t : TopLevelWindows())
        if (t->hwnd != hModal && t->visibleStyle() && WithinBox(t->hwnd, hModal) &&
            !IsRunningModalWindow(t->hwnd))
            Hold(t->hwnd);
}

// Gives back the held windows that no running modal window lies above any more: enabled, unless program code
// disabled one meanwhile. Enabling a window runs its handlers, which may set another: each is read as it goes.
void ReleaseUnheld()
{
    std::vector<HWND> held;
    for (const HeldWindow& w : g_held)
        held.push_back(w.h);
    for (HWND h : held)
    {
        const HeldWindow* pHeld = FindHeld(h);
        const bool bGone = Going(h); // a window on its way out is not woken
        if (pHeld == nullptr || (!bGone && HeldByRunning(h)))
            continue;
        const bool bEnable = pHeld->bEnable;
        g_held.erase(std::remove_if(g_held.begin(), g_held.end(), [h](const HeldWindow& w) { return w.h == h; }),
                     g_held.end());
        if (!bGone && bEnable)
            ::EnableWindow(h, TRUE);
    }
}

// Whether window h is hBox or a window that hBox owns (its picker, its popup).
bool WithinBox(HWND h, HWND hBox)
{
    for (int depth = 0; h != nullptr && depth < kMaxDepth; ++depth)
    {
        if (h == hBox)
            return true;
        WndPtr rec = FindWnd(h);
        h = rec ? rec->owner : nullptr;
    }
    return false;
}

bool RunHasKeyboard(const ModalRun& run)
{
    // A run without a window is a toolkit dialog, which has hidden itself by the time its loop returns, or a
    // dialog whose window is not known to it yet (ended while it is made, in its WM_INITDIALOG, or never
    // made): where the keyboard is cannot be told from the run then, and it is handed on all the same.
    if (run.hBox == nullptr)
        return true;
    const HWND hQtActive = WindowOfWidget(QApplication::activeWindow());
    return WithinBox(ActiveWindow(), run.hBox) || WithinBox(hQtActive, run.hBox);
}

HWND NearestTakerBelowRun(size_t r, int depth);

// h, or the nearest window below it that shows and takes input: through the run whose box it is, else its
// owner.
HWND NearestTaker(HWND h, size_t before, int depth)
{
    for (; h != nullptr && depth < kMaxDepth; ++depth)
    {
        if (Shown(h) && IsWindowEnabled(h))
            return h;
        if (const size_t e = RunOfBox(h, before); e != kNone)
            return NearestTakerBelowRun(e, depth + 1);
        WndPtr rec = FindWnd(h);
        h = rec ? rec->owner : nullptr;
    }
    return nullptr;
}

HWND NearestTakerBelowRun(size_t r, int depth)
{
    if (depth > kMaxDepth)
        return nullptr;
    for (HWND below : {g_runs[r].hUnder, g_runs[r].hOwner})
        if (HWND h = NearestTaker(below, r, depth + 1))
            return h;
    return nullptr;
}

// The keyboard of ended run r goes to the topmost modal window still running over the window r was modal for,
// else to the nearest window below r that shows and takes input; never to a box that runs over another
// window (the user did not come from there).
void HandKeyboardOnFrom(size_t r)
{
    for (size_t k = g_runs.size(); k-- > 0;)
    {
        const ModalRun& run = g_runs[k];
        if (k == r || !run.bRunning || !RunShown(run) || g_runs[r].hOwner == nullptr ||
            !LiesAbove(k, g_runs[r].hOwner))
            continue;
        if (run.hBox != nullptr)
            GiveActivation(run.hBox);
        else
            run.pToolkitBox->activateWindow();
        return;
    }
    if (HWND h = NearestTakerBelowRun(r, 0))
        GiveActivation(h);
}

// Whether h may be the window of a dialog whose run does not know it yet (a dialog shows itself while it is
// made) or one of that window's own: what shows over the owner of such a run is taken for its.
bool MayBeUnknownBox(HWND h)
{
    for (const ModalRun& run : g_runs)
        if (run.bRunning && run.hBox == nullptr && run.pToolkitBox == nullptr && run.hOwner != nullptr &&
            h != run.hOwner && WithinBox(h, run.hOwner))
            return true;
    return false;
}

// Whether window h, showing now, lies under running run r as the windows r held when it began do: a window of
// what r came over, not one of r's own nor of a box that began after r (those lie above it).
bool HeldWhenShown(size_t r, HWND h)
{
    const ModalRun& run = g_runs[r];
    if (!run.bRunning || WithinBox(h, run.hBox))
        return false;
    for (size_t k = r + 1; k < g_runs.size(); ++k)
        if (WithinBox(h, g_runs[k].hBox))
            return false;
    for (HWND below : {run.hUnder, run.hOwner})
        if (HoldsOwnedWindowsOf(r, below) && WithinBox(h, below))
            return true;
    return false;
}
} // namespace

unsigned BeginModalRun(HWND hOwner)
{
    ModalRun run;
    run.id = g_nextRunId++;
    run.hOwner = hOwner;
    if (hOwner != nullptr)
        if (const size_t u = TopmostRunningOver(hOwner); u != kNone)
            run.hUnder = g_runs[u].hBox;
    Hold(run.hOwner);
    Hold(run.hUnder);
    g_runs.push_back(run);
    for (HWND below : {run.hUnder, run.hOwner})
        if (HoldsOwnedWindowsOf(g_runs.size() - 1, below))
            HoldOwnedWindows(below);
    return run.id;
}

void SetModalRunWindow(unsigned id, HWND hBox)
{
    if (const size_t r = IndexOfRun(id); r != kNone)
        g_runs[r].hBox = hBox;
}

void SetModalRunToolkitBox(unsigned id, QWidget* pBox)
{
    if (const size_t r = IndexOfRun(id); r != kNone)
        g_runs[r].pToolkitBox = pBox;
}

void EndModalRun(unsigned id)
{
    const size_t r = IndexOfRun(id);
    if (r == kNone || !g_runs[r].bRunning)
        return;
    const bool bHadKeyboard = RunHasKeyboard(g_runs[r]);
    g_runs[r].bRunning = false;
    ReleaseUnheld();
    // Enabling a window runs its handlers: the run is looked up again.
    if (const size_t now = IndexOfRun(id); bHadKeyboard && now != kNone)
        HandKeyboardOnFrom(now);
}

void ForgetModalRun(unsigned id)
{
    EndModalRun(id);
    if (const size_t r = IndexOfRun(id); r != kNone)
        g_runs.erase(g_runs.begin() + ptrdiff_t(r));
    ReleaseUnheld();
}

void EndModalRunOfWindow(HWND h)
{
    for (const ModalRun& run : g_runs)
        if (h != nullptr && run.bRunning && run.hBox == h)
        {
            EndModalRun(run.id); // changes the table: the loop ends here
            return;
        }
}

void HoldIfUnderModalRun(HWND h)
{
    if (h == nullptr || IsRunningModalWindow(h) || MayBeUnknownBox(h))
        return;
    for (size_t r = 0; r < g_runs.size(); ++r)
        if (HeldWhenShown(r, h))
        {
            Hold(h);
            return;
        }
}

bool SetEnableOfHeldWindow(HWND h, bool bEnable, BOOL* pWasDisabled)
{
    HeldWindow* pHeld = FindHeld(h);
    if (pHeld == nullptr)
        return false;
    *pWasDisabled = pHeld->bEnable ? FALSE : TRUE;
    pHeld->bEnable = bEnable;
    return true;
}

bool IsRunningModalWindow(HWND h)
{
    return h != nullptr && std::any_of(g_runs.begin(), g_runs.end(),
                                       [h](const ModalRun& run) { return run.bRunning && run.hBox == h; });
}

HWND ModalWindowOver(HWND h)
{
    const size_t r = TopmostRunningOver(h);
    return r != kNone ? g_runs[r].hBox : nullptr;
}

QWidget* ModalBoxWidgetOver(HWND h)
{
    const size_t r = TopmostRunningOver(h);
    if (r == kNone)
        return nullptr;
    return g_runs[r].hBox != nullptr ? WidgetOfWindow(g_runs[r].hBox) : g_runs[r].pToolkitBox.data();
}

HWND OwnedWindowUnderBox(HWND hBox)
{
    for (size_t r = 0; r < g_runs.size(); ++r)
    {
        if (!g_runs[r].bRunning || hBox == nullptr || g_runs[r].hBox != hBox)
            continue;
        for (HWND below : {g_runs[r].hUnder, g_runs[r].hOwner})
            if (HoldsOwnedWindowsOf(r, below))
                for (const WndPtr& t : TopLevelWindows()) // from the top down
                    if (t->owner == below && !IsRunningModalWindow(t->hwnd) && Shown(t->hwnd) &&
                        t->widget->isVisible())
                        return t->hwnd;
        return nullptr;
    }
    return nullptr;
}

void HideOwnedWindows(HWND hOwner, int depth)
{
    if (depth > kMaxDepth)
        return;
    for (const WndPtr& t : TopLevelWindows())
    {
        // A box of its own that still runs stays, with what it holds: the user ends it.
        if (t->owner != hOwner || IsRunningModalWindow(t->hwnd))
            continue;
        HideOwnedWindows(t->hwnd, depth + 1);
        if (t->visibleStyle())
            ::SetWindowPos(t->hwnd, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
}
} // namespace zr
