// The persistent drawing surface of a window and the DC factory the window system uses for
// GetDC/BeginPaint. Internal to the platform layer.
#pragma once

#include "wintypes.h"

#include <QImage>
#include <QRegion>
#include <functional>
#include <memory>
#include <mutex>

struct WindowSurface
{
    // Held while anyone draws into or reads from image (any thread).
    std::mutex lock;
    // Format_ARGB32_Premultiplied, a new surface fully transparent; an opaque window's (SetWindowOpaque) is
    // Format_RGB32, black until painted.
    QImage image;
    // The part of image drawn since the screen last took it (under lock).
    QRegion pending;
    // Queues one coalesced repaint of the pending part of the window; called after each drawing call that
    // wrote into image.
    std::function<void()> onDirty;
};

// A DC that draws into surface->image (under surface->lock for each drawing call).
// hWnd is the window it belongs to (returned by WindowFromDC-like queries; may be null). owner, when given,
// is kept as long as the DC exists: the object the surface lives in (a window's record), so that a DC a
// worker still holds never points at freed memory after its window has gone.
HDC CreateSurfaceDC(WindowSurface* surface, HWND hWnd, std::shared_ptr<void> owner = nullptr);
// Ends the DC. (What was drawn through it has gone to the screen call by call.)
void ReleaseSurfaceDC(HDC hdc);
// The window of a surface DC (null for other DCs).
HWND WindowOfSurfaceDC(HDC hdc);
// Limits all drawing through a surface DC to clip (surface pixels), as the update region limits a paint DC.
void SetSurfaceDCSystemClip(HDC hdc, const QRegion& clip);

// Whether the calling thread holds the surface locked for writing its pixels (LockWindowBits): its drawing
// through the window's DCs then goes straight into those pixels under that lock, and whatever else would
// lock the surface on that thread reads it as it stands.
bool SurfaceHeldByThisThread(const WindowSurface* surface);
// The surface's lock, unless the calling thread already holds it (SurfaceHeldByThisThread).
class SurfaceLock
{
public:
    explicit SurfaceLock(WindowSurface& surface)
        : m_lock(SurfaceHeldByThisThread(&surface) ? nullptr : &surface.lock)
    {
        if (m_lock != nullptr)
            m_lock->lock();
    }
    ~SurfaceLock()
    {
        if (m_lock != nullptr)
            m_lock->unlock();
    }
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;

private:
    std::mutex* m_lock;
};
// Test seam (zr::SetSurfaceReleaseHookForTesting): a drawing that wrote into hWnd's surface is about to let
// go of its lock. Called with the lock held; does nothing while no hook is set.
void NoteSurfaceReleased(HWND hWnd, WindowSurface& surface);

namespace zr
{
// The window whose WM_PAINT this thread is serving (null outside a paint): the test seam of the text drawing
// (zr::SetTextDrawnHookForTesting) names it for the texts drawn on off-screen bitmaps meanwhile.
HWND PaintingWindowOfThread();
} // namespace zr
