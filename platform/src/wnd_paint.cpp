// Invalidation and painting: update regions, WM_ERASEBKGND then WM_PAINT, the paint and window DCs on the
// window's surface, the coalesced repaint of the screen, layered windows and shapes.
#include "afxsurface.h"
#include "gdiobjects.h"
#include "testhook.h"
#include "wndinternal.h"
#include "wndwidget.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>
#include <functional>

namespace zr
{
void SchedulePaintPass();

// Adds the rectangle, or the whole client area for null, to the window's update region and
// recurses into the children if asked. The unnamed flag is ignored, so an erase is pending after
// any invalidation that leaves something to paint. A rectangle wholly outside the client area ends
// the call before the children are reached.
void InvalidateInternal(HWND h, const QRect* rc, bool, bool children)
{
    WndPtr rec = FindWnd(h);
    if (!rec)
        return;
    std::vector<HWND> kids;
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        QRect client(0, 0, rec->rect.width(), rec->rect.height());
        QRect r = rc ? (rc->normalized() & client) : client;
        if (r.isEmpty())
            return;
        rec->update += r;
        // Every repaint erases first: child surfaces start transparent again, so a label whose text changes
        // does not draw over its old text.
        rec->erasePending = true;
        // PaintOne compares this count before and after WM_PAINT. A window invalidating itself
        // from its own paint handler is left out of the count, so it cannot keep itself repainting
        // for ever.
        if (PaintingWindowOfThread() != h)
            ++rec->invalidations;
        // Copied so that the recursion below runs without the lock and over a list that cannot
        // change under it.
        if (children)
            kids = rec->children;
    }
    for (HWND c : kids)
    {
        auto cr = FindWnd(c);
        if (!cr)
            continue;
        QRect r;
        {
            std::lock_guard<std::recursive_mutex> lk(WndLock());
            // Child rectangles are relative to the parent. For a 50x50 rectangle at (10,10) and a
            // child at (30,20), the child gets (-20,-10) with the same size, which its own call
            // clips to 30x40 at (0,0).
            r = rc ? rc->normalized().translated(-cr->rect.topLeft())
                   : QRect(0, 0, cr->rect.width(), cr->rect.height());
        }
        InvalidateInternal(c, &r, true, true);
    }
    SchedulePaintPass();
}

namespace
{
// Set by the first TakeShownAreaForTesting and not cleared again; until then no areas are
// collected, so the region does not grow in normal use.
std::atomic<bool> g_bNoteShown{false};

void NoteShownArea(WndRec& rec, const QRegion& area)
{
    if (g_bNoteShown)
        rec.shownForTesting += area;
}
} // namespace

// Moves the surface's pending region to the widget through one queued call on the application's
// thread. Requests made while that call waits are merged into it, because repaintQueued is already
// set and their areas are in surface.pending.
void ScheduleRepaint(WndRec* rec)
{
    // The exchange comes last: if it ran before the other tests, a refused request would leave the
    // flag set with no call queued to clear it.
    if (!qApp || ShuttingDown() || rec->repaintQueued.exchange(true))
        return;
    // The queued call carries the handle, not the record, since the window may be destroyed before
    // it runs.
    HWND h = rec->hwnd;
    QMetaObject::invokeMethod(
        qApp,
        [h]()
        {
            auto p = FindWnd(h);
            if (!p)
                return;
            // Cleared before the pending part is taken: a drawing that adds to it afterwards queues again.
            p->repaintQueued = false;
            QRegion area;
            {
                std::lock_guard<std::mutex> lk(p->surface.lock);
                // The swap empties the pending region under the surface lock, so an area added by
                // another thread lands either in this update or in the next.
                area.swap(p->surface.pending);
            }
            NoteShownArea(*p, area);
            if (p->widget && !area.isEmpty())
                p->widget->update(area);
        },
        Qt::QueuedConnection);
}

// Rebuilds the mask of a colour-keyed top-level window from its surface. While the window is
// hidden or has an update pending, maskDirty stays set and a later call tries again.
void UpdateShapeIfDirty(WndRec* rec)
{
    if (!rec->maskDirty || rec->isChild())
        return;
    // The mask comes from what the window shows: wait until it is visible and painted.
    if (!IsWindowVisible(rec->hwnd))
        return;
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        if (!rec->update.isEmpty())
            return;
    }
    rec->maskDirty = false;
    if (!rec->layeredKey)
        return;
    QRegion mask;
    {
        std::lock_guard<std::mutex> lk(rec->surface.lock);
        mask = ColourKeyMask(rec->surface.image, rec->key);
    }
    // Cuts off any part of the mask that lies beyond the window's present size.
    mask &= QRect(0, 0, rec->rect.width(), rec->rect.height());
    // The window's region (SetWindowRgn) bounds what the colour key leaves.
    if (rec->windowRgn != nullptr)
        mask &= RegionOfHandle(rec->windowRgn);
    if (rec->hasMask && mask == rec->mask)
        return; // unchanged: the window system is not asked again
    rec->mask = mask;
    rec->hasMask = true;
    ApplyShapeToWidget(rec);
}

QRegion ShapeOfWindow(HWND h)
{
    auto rec = FindWnd(h);
    if (!rec || !rec->hasMask)
        return QRegion();
    return rec->mask;
}

// The shape, cut to the part the window shows (an empty region: the whole window).
static QRegion ShownShape(const WndRec& rec)
{
    QRegion r = rec.hasMask ? rec.mask : QRegion();
    if (rec.hasShown)
        r = rec.hasMask ? r & rec.shown : rec.shown;
    return r;
}

// An empty result can mean an unknown window, no shape at all, or a shape that leaves nothing
// visible; a caller cannot tell them apart from the region alone.
QRegion ShownShapeOfWindow(HWND h)
{
    auto rec = FindWnd(h);
    return rec ? ShownShape(*rec) : QRegion();
}

// Pushes the combined shape to the native widget. On the offscreen platform just the record
// changes, and ShapeOfWindow and ShownShapeOfWindow still report it.
void ApplyShapeToWidget(WndRec* rec)
{
    if (!rec->widget || OffscreenPlatform())
        return;
    if (!rec->hasMask && !rec->hasShown)
    {
        rec->widget->clearMask();
        return;
    }
    // Qt takes an empty mask for none at all: a window that shows nothing keeps one pixel.
    const QRegion r = ShownShape(*rec);
    rec->widget->setMask(r.isEmpty() ? QRegion(0, 0, 1, 1) : r);
}

namespace
{
// Kept per thread, so a worker that invalidates a window during its paint is not taken for the
// paint handler itself.
thread_local HWND t_hPainting = nullptr;

// The window a paint serves on this thread, for the off-screen bitmaps drawn meanwhile (paints may nest).
class PaintingWindowScope
{
public:
    explicit PaintingWindowScope(HWND h) : m_hOuter(t_hPainting) { t_hPainting = h; }
    ~PaintingWindowScope() { t_hPainting = m_hOuter; }
    PaintingWindowScope(const PaintingWindowScope&) = delete;
    PaintingWindowScope& operator=(const PaintingWindowScope&) = delete;

private:
    // The window of the enclosing paint, or null; put back on exit so that a nested paint does not
    // end the outer one's mark.
    HWND m_hOuter;
};
} // namespace

HWND PaintingWindowOfThread()
{
    return t_hPainting;
}

// Sends WM_PAINT to one window if it is visible and has something to update, then settles what the
// handler left behind. Children are not painted here.
static void PaintOne(HWND h)
{
    auto rec = FindWnd(h);
    if (!rec)
        return;
    unsigned nInvalidations = 0;
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        if (rec->update.isEmpty())
            return;
        // Taken before the handler runs. If it is 4 here and a worker invalidates the window
        // meanwhile, it is 5 afterwards and the new update region is kept.
        nInvalidations = rec->invalidations;
    }
    if (!IsWindowVisible(h))
        return; // kept until the window is shown
    {
        const PaintingWindowScope painting(h);
        SendMessage(h, WM_PAINT, 0, 0);
    }
    // Looked up again because the handler may have destroyed the window.
    if (auto p = FindWnd(h))
    {
        // A handler that did not validate is not asked again and again; what a worker (or other code)
        // invalidated while it painted stays, and the paint pass that invalidation asked for draws it.
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        if (p->invalidations == nInvalidations)
        {
            p->update = QRegion();
            p->erasePending = false;
        }
        // A colour-keyed window's shape is what it shows: new drawing (a layout after a resize, say) may move
        // its key-coloured parts.
        if (p->layeredKey)
            p->maskDirty = true;
    }
}

// Paints a window before its children. The record is looked up after the paint, as the handler may
// have destroyed the window or changed its children.
static void PaintTree(HWND h)
{
    PaintOne(h);
    auto rec = FindWnd(h);
    if (!rec)
        return;
    std::vector<HWND> kids;
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        kids = rec->children;
    }
    for (HWND c : kids)
        PaintTree(c);
}

// Paints each top-level tree and then renews its shape. The order matters: UpdateShapeIfDirty
// reads the painted surface and refuses while an update is pending.
void PaintPendingWindows()
{
    for (auto& t : TopLevelWindows())
    {
        PaintTree(t->hwnd);
        if (auto p = FindWnd(t->hwnd))
            UpdateShapeIfDirty(p.get());
    }
}

// Paints this window at once, without its children; RedrawWindow walks the children itself when
// asked to.
void PaintWindowNow(HWND h)
{
    PaintOne(h);
    if (auto p = FindWnd(h))
        UpdateShapeIfDirty(p.get());
}
} // namespace zr

using namespace zr;

// A null window invalidates all top-level windows with their children; a given window is
// invalidated alone.
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase)
{
    if (!hWnd)
    {
        for (auto& t : TopLevelWindows())
            InvalidateInternal(t->hwnd, nullptr, true, true);
        return TRUE;
    }
    if (!FindWnd(hWnd))
        return FALSE;
    if (lpRect)
    {
        // RECT excludes its right and bottom edges, while a QRect made from two points includes
        // them, hence the -1. Left 10 and right 20 become columns 10 to 19, a width of 10.
        QRect r(QPoint(lpRect->left, lpRect->top), QPoint(lpRect->right - 1, lpRect->bottom - 1));
        InvalidateInternal(hWnd, &r, bErase != FALSE, false);
    }
    else
        InvalidateInternal(hWnd, nullptr, bErase != FALSE, false);
    return TRUE;
}

BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase)
{
    if (!hRgn)
        return InvalidateRect(hWnd, nullptr, bErase);
    // The region is reduced to its bounding rectangle, so areas between its parts are repainted
    // too.
    QRect r = RegionOfHandle(hRgn).boundingRect();
    if (r.isEmpty())
        return TRUE;
    InvalidateInternal(hWnd, &r, bErase != FALSE, false);
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect)
{
    auto rec = FindWnd(hWnd);
    if (!rec)
        return FALSE;
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    if (!lpRect)
        rec->update = QRegion();
    else
        rec->update -=
            QRect(QPoint(lpRect->left, lpRect->top), QPoint(lpRect->right - 1, lpRect->bottom - 1));
    // The erase flag outlives a partial validation, because the rest of the update region still
    // needs erasing.
    if (rec->update.isEmpty())
        rec->erasePending = false;
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd)
{
    if (!FindWnd(hWnd))
        return FALSE;
    if (!IsGuiThread())
        return TRUE; // the pending paint runs on the GUI thread
    PaintWindowNow(hWnd);
    return TRUE;
}

// Works in a fixed order: invalidate, validate, then paint at once, so the paint sees the result
// of the first two. A rectangle takes precedence over a region when invalidating.
BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags)
{
    if (!FindWnd(hWnd))
        return FALSE;
    bool children = (flags & RDW_ALLCHILDREN) != 0;
    if (flags & RDW_INVALIDATE)
    {
        QRect r;
        // Left null when neither a rectangle nor a region is given, which InvalidateInternal takes
        // as the whole client area.
        const QRect* pr = nullptr;
        if (lprcUpdate)
        {
            r = QRect(QPoint(lprcUpdate->left, lprcUpdate->top),
                      QPoint(lprcUpdate->right - 1, lprcUpdate->bottom - 1));
            pr = &r;
        }
        else if (hrgnUpdate)
        {
            r = RegionOfHandle(hrgnUpdate).boundingRect();
            pr = &r;
        }
        InvalidateInternal(hWnd, pr, (flags & RDW_ERASE) != 0, children);
    }
    if (flags & RDW_VALIDATE)
        ValidateRect(hWnd, lprcUpdate);
    // Either flag runs a full paint, not just an erase. On other threads the invalidated area
    // waits for the scheduled paint pass.
    if ((flags & (RDW_UPDATENOW | RDW_ERASENOW)) && IsGuiThread())
    {
        // A std::function rather than a plain lambda, so that it can call itself by name. Its
        // reference captures hold because it runs only within this call.
        std::function<void(HWND)> now = [&](HWND h)
        {
            PaintWindowNow(h);
            if (!children)
                return;
            if (auto rec = FindWnd(h))
            {
                std::vector<HWND> kids;
                {
                    std::lock_guard<std::recursive_mutex> lk(WndLock());
                    kids = rec->children;
                }
                for (HWND c : kids)
                    now(c);
            }
        };
        now(hWnd);
    }
    return TRUE;
}

// Reports the bounds of the update region without changing it. An empty region gives an all-zero
// rectangle and FALSE.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL)
{
    auto rec = FindWnd(hWnd);
    if (!rec)
        return FALSE;
    std::lock_guard<std::recursive_mutex> lk(WndLock());
    QRect b = rec->update.boundingRect();
    if (lpRect)
    {
        lpRect->left = b.left();
        lpRect->top = b.top();
        // QRect's right() is the last column inside, so 1 is added to get RECT's exclusive edge.
        lpRect->right = b.isEmpty() ? b.left() : b.right() + 1;
        lpRect->bottom = b.isEmpty() ? b.top() : b.bottom() + 1;
    }
    return rec->update.isEmpty() ? FALSE : TRUE;
}

// Takes over the update region, makes a DC clipped to it and has the background erased if that is
// due. Each successful call needs an EndPaint, which releases the DC and sends the area to the
// screen.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT ps)
{
    auto rec = FindWnd(hWnd);
    if (!rec || !ps)
        return nullptr;
    QRegion upd;
    bool erase;
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        upd = rec->update;
        erase = rec->erasePending;
        // Emptied before any drawing, so an invalidation that arrives during the paint collects in
        // a fresh region instead of being lost with this one.
        rec->update = QRegion();
        rec->erasePending = false;
    }
    memset(ps, 0, sizeof(*ps));
    HDC hdc = CreateSurfaceDC(&rec->surface, hWnd, rec);
    if (!hdc)
        return nullptr;
    SetSurfaceDCSystemClip(hdc, upd);
    ps->hdc = hdc;
    QRect b = upd.boundingRect();
    ps->rcPaint.left = b.left();
    ps->rcPaint.top = b.top();
    ps->rcPaint.right = upd.isEmpty() ? b.left() : b.right() + 1;
    ps->rcPaint.bottom = upd.isEmpty() ? b.top() : b.bottom() + 1;
    if (erase && !upd.isEmpty())
    {
        // A child that is not opaque is made transparent again in the update region, before its
        // WM_ERASEBKGND handler draws.
        if (rec->isChild() && !rec->opaque)
        {
            // The block ends before the message below is sent: the surface mutex is not recursive,
            // and a handler calling LockWindowBits would deadlock. The painter is declared after
            // the lock, so it finishes with the image first.
            std::lock_guard<std::mutex> lk(rec->surface.lock);
            QPainter p(&rec->surface.image);
            // With the default source-over mode, filling with a transparent colour would change
            // nothing; Source replaces the pixels.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& r : upd)
                p.fillRect(r, Qt::transparent);
        }
        LRESULT r = SendMessage(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
        // A nonzero answer means the handler erased the background, so fErase tells the painter to
        // erase only when the answer was 0.
        ps->fErase = r ? FALSE : TRUE;
    }
    return hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* ps)
{
    if (!ps || !ps->hdc)
        return FALSE;
    ReleaseSurfaceDC(ps->hdc);
    if (auto rec = FindWnd(hWnd))
    {
        // The erase went straight into the surface: the painted rectangle goes to the screen as a whole.
        {
            std::lock_guard<std::mutex> lk(rec->surface.lock);
            const RECT& rc = ps->rcPaint;
            if (rc.right > rc.left && rc.bottom > rc.top)
                rec->surface.pending += QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
        }
        ScheduleRepaint(rec.get());
    }
    return TRUE;
}

// Returns the number of pixels sent to the screen since the last call and starts afresh. The first
// call switches recording on, so areas shown before it are not counted.
int zr::TakeShownAreaForTesting(HWND hWnd, RECT* pBounds)
{
    g_bNoteShown = true;
    auto rec = FindWnd(hWnd);
    if (!rec)
        return 0;
    QRegion area;
    area.swap(rec->shownForTesting);
    int n = 0;
    // A QRegion's rectangles do not overlap, so their areas can be summed: 10x10 and 5x4 give 120,
    // even where the bounds are larger.
    for (const QRect& r : area)
        n += r.width() * r.height();
    if (pBounds)
    {
        const QRect b = area.boundingRect();
        *pBounds = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    }
    return n;
}

// Unlike BeginPaint, sets no update clip here and leaves the update region as it is. The caller
// gives the DC back with ReleaseDC.
HDC GetDC(HWND hWnd)
{
    auto rec = FindWnd(hWnd);
    if (!rec)
        return nullptr;
    return CreateSurfaceDC(&rec->surface, hWnd, rec);
}

HDC GetWindowDC(HWND hWnd)
{
    // Both kinds of DC use the same surface and origin; there is no separate frame area to draw
    // on.
    return GetDC(hWnd);
}

int ReleaseDC(HWND, HDC hDC)
{
    // DCs that do not belong to a window surface, such as memory DCs, are refused with 0 and not
    // released.
    if (!hDC || !WindowOfSurfaceDC(hDC))
        return 0;
    ReleaseSurfaceDC(hDC);
    return 1;
}

// The window takes ownership of the region handle and keeps it until another replaces it. From
// other threads the work is posted and 1 is returned before it has been done.
int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL)
{
    auto rec = FindWnd(hWnd);
    if (!rec)
        return 0;
    if (!IsGuiThread())
    {
        PostEffect([=]() { SetWindowRgn(hWnd, hRgn, TRUE); });
        return 1;
    }
    // Setting the same handle again must not delete it, as it stays in use.
    if (rec->windowRgn && rec->windowRgn != hRgn)
        DeleteObject(rec->windowRgn); // the window owned it
    rec->windowRgn = hRgn;
    if (rec->layeredKey)
    {
        // The shape is the colour key's holes within the region: made again from what the window shows.
        rec->maskDirty = true;
        if (IsWindowVisible(hWnd))
            UpdateShapeIfDirty(rec.get());
        // With a region given, the mask comes from UpdateShapeIfDirty, now or later. With the
        // region removed and the mask not yet remade, the code goes on to drop the old mask;
        // maskDirty stays set for the next attempt.
        if (hRgn || !rec->maskDirty)
            return 1;
    }
    rec->hasMask = hRgn != nullptr;
    rec->mask = hRgn != nullptr ? RegionOfHandle(hRgn) : QRegion();
    ApplyShapeToWidget(rec.get());
    return 1;
}

// Limits a top-level window to a part of itself, on top of any mask. It takes the handle in all
// cases: deleted when refused, passed on when posted, and deleted after copying otherwise.
int SetWindowShownRgn(HWND hWnd, HRGN hRgn)
{
    auto rec = FindWnd(hWnd);
    if (!rec || rec->isChild())
    {
        if (hRgn != nullptr)
            DeleteObject(hRgn);
        return 0;
    }
    if (!IsGuiThread())
    {
        PostEffect([=]() { SetWindowShownRgn(hWnd, hRgn); });
        return 1;
    }
    rec->hasShown = hRgn != nullptr;
    rec->shown = hRgn != nullptr ? RegionOfHandle(hRgn) : QRegion();
    if (hRgn != nullptr)
        DeleteObject(hRgn); // the window owns it: it keeps only its copy
    ApplyShapeToWidget(rec.get());
    return 1;
}

// Sets the opacity and colour key of a top-level window. Naming the same key again does not
// rebuild the mask, and leaving out LWA_COLORKEY removes the key and the mask.
BOOL SetLayeredWindowAttributes(HWND hWnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags)
{
    auto rec = FindWnd(hWnd);
    if (!rec || rec->isChild())
        return FALSE;
    if (!IsGuiThread())
    {
        PostEffect([=]() { SetLayeredWindowAttributes(hWnd, crKey, bAlpha, dwFlags); });
        return TRUE;
    }
    {
        std::lock_guard<std::recursive_mutex> lk(WndLock());
        rec->exStyle |= WS_EX_LAYERED;
        rec->lwaFlags = dwFlags;
        // Without LWA_ALPHA the window is fully opaque, whatever bAlpha says.
        rec->alpha = (dwFlags & LWA_ALPHA) ? bAlpha : 255;
    }
    // Qt takes opacity from 0 to 1, so an alpha of 51 becomes 0.2.
    if (rec->widget && !OffscreenPlatform())
        rec->widget->setWindowOpacity(rec->alpha / 255.0);
    if (dwFlags & LWA_COLORKEY)
    {
        bool changed = !rec->layeredKey || rec->key != crKey;
        rec->layeredKey = true;
        rec->key = crKey;
        if (changed)
        {
            rec->maskDirty = true;
            if (IsWindowVisible(hWnd))
            {
                // The mask is read from painted pixels, and UpdateShapeIfDirty returns early while
                // an update is pending, so the window is painted first. A hidden window just keeps
                // maskDirty.
                PaintWindowNow(hWnd);
                UpdateShapeIfDirty(rec.get());
            }
        }
    }
    else if (rec->layeredKey)
    {
        rec->layeredKey = false;
        rec->hasMask = false;
        rec->mask = QRegion();
        ApplyShapeToWidget(rec.get());
    }
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hWnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags)
{
    auto rec = FindWnd(hWnd);
    if (!rec || !(rec->exStyle & WS_EX_LAYERED))
        return FALSE;
    if (pcrKey)
        *pcrKey = rec->key;
    if (pbAlpha)
        *pbAlpha = rec->alpha;
    if (pdwFlags)
        *pdwFlags = rec->lwaFlags;
    return TRUE;
}

// For use when the window's pixels have changed outside a paint: marks a colour-keyed window's
// mask as stale and rebuilds it if the window is visible and has no update pending.
void UpdateLayeredShape(HWND hWnd)
{
    auto rec = FindWnd(hWnd);
    if (!rec || !IsGuiThread())
        return;
    rec->maskDirty = rec->layeredKey;
    UpdateShapeIfDirty(rec.get());
}

// Switches the surface between a format without alpha and one with it, then invalidates the whole
// window.
BOOL SetWindowOpaque(HWND hWnd, BOOL bOpaque)
{
    auto rec = FindWnd(hWnd);
    if (!rec)
        return FALSE;
    if (!IsGuiThread())
    {
        PostEffect([=]() { SetWindowOpaque(hWnd, bOpaque); });
        return TRUE;
    }
    const bool opaque = bOpaque != FALSE;
    if (rec->opaque == opaque)
        return TRUE;
    {
        // Held across the conversion because the image gets a new buffer, and a pointer from
        // LockWindowBits is valid only for the old one.
        std::lock_guard<std::mutex> lk(rec->surface.lock);
        rec->opaque = opaque;
        // What the window showed stays; transparent pixels of an opaque window become black.
        QImage& image = rec->surface.image;
        if (opaque)
            image = image.convertToFormat(QImage::Format_RGB32);
        else
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // Tells Qt that the widget paints all its pixels, so Qt need not clear the background behind
    // it.
    if (rec->widget)
        rec->widget->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    InvalidateInternal(hWnd, nullptr, true, false);
    return TRUE;
}

namespace
{
// The record whose surface the calling thread has locked (LockWindowBits); kept so that the window cannot
// go while its pixels are written.
thread_local WndPtr t_lockedBits;

zr::TestHook<HWND, const WINDOWBITS&> g_releaseHook;

// Gives direct access to the pixels, so the surface lock must be held while the result is used.
// The row step is counted in 32-bit pixels, not bytes: 400 bytes a line give 100.
WINDOWBITS BitsOf(QImage& image)
{
    return WINDOWBITS{reinterpret_cast<DWORD*>(image.bits()), LONG(image.bytesPerLine() / 4), image.width(),
                      image.height()};
}
} // namespace

// Lets code on this thread find out that it already holds the surface mutex, which would deadlock
// if locked a second time.
bool SurfaceHeldByThisThread(const WindowSurface* surface)
{
    return t_lockedBits && &t_lockedBits->surface == surface;
}

void NoteSurfaceReleased(HWND hWnd, WindowSurface& surface)
{
    if (g_releaseHook.IsSet())
        g_releaseHook(hWnd, BitsOf(surface.image));
}

void zr::SetSurfaceReleaseHookForTesting(std::function<void(HWND, const WINDOWBITS&)> hook)
{
    g_releaseHook.Set(std::move(hook));
}

BOOL LockWindowBits(HWND hWnd, WINDOWBITS* pBits)
{
    // One surface a thread.
    if (t_lockedBits || !pBits)
        return FALSE;
    auto rec = FindWnd(hWnd);
    if (!rec)
        return FALSE;
    // Waits until the surface is free and returns with it locked. The same thread must call
    // UnlockWindowBits, since both the mutex and t_lockedBits belong to it.
    rec->surface.lock.lock();
    *pBits = BitsOf(rec->surface.image);
    t_lockedBits = std::move(rec);
    return TRUE;
}

void UnlockWindowBits()
{
    if (!t_lockedBits)
        return;
    // The local pointer keeps the record, and the mutex inside it, alive until the unlock below
    // has finished.
    const WndPtr rec = std::move(t_lockedBits);
    // Called before the unlock, so a test hook sees the pixels just as this thread left them.
    NoteSurfaceReleased(rec->hwnd, rec->surface);
    rec->surface.lock.unlock();
}

// Marks a rectangle of the surface as ready for the screen, which writing through LockWindowBits
// does not do by itself. A rectangle outside the image succeeds with no effect.
BOOL ShowWindowBits(HWND hWnd, const RECT* prc)
{
    auto rec = FindWnd(hWnd);
    if (!rec || !prc)
        return FALSE;
    std::function<void()> show;
    {
        const SurfaceLock lk(rec->surface);
        const QRect r = QRect(prc->left, prc->top, prc->right - prc->left, prc->bottom - prc->top) &
                        rec->surface.image.rect();
        if (r.isEmpty())
            return TRUE;
        rec->surface.pending += r;
        // Copied under the lock but called after it is released, so the callback may lock the
        // surface itself.
        show = rec->surface.onDirty;
    }
    if (show)
        show();
    return TRUE;
}
