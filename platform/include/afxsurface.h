// A window's picture written straight into its surface, the way a decoded picture goes onto a DirectDraw
// surface: the surface locked, its 32-bit pixels written, and then the written rectangle shown (with what
// was drawn over it through the window's DCs in between). Our own functions; Windows has no counterpart.
#pragma once

#include "afxgeom.h"
#include "wintypes.h"

#include <functional>

struct WINDOWBITS
{
    DWORD* pBits; // the client area's top-left pixel: bytes B, G, R, A (A 255 on an opaque window)
    LONG nPitch;  // pixels from one row to the next
    LONG cx;      // the surface's width and height
    LONG cy;
};

// Locks the window's surface for the calling thread to write its pixels (FALSE, nothing locked, when the
// window is gone). The same thread unlocks it with UnlockWindowBits. In between, its drawing through the
// window's DCs goes into the same pixels under the same lock, so that what it draws over the written pixels
// (texts, marks) is there before any repaint of the window can copy them; other threads' drawing waits.
// What is written and drawn reaches the screen only once ShowWindowBits names it; the pointer is not used
// after the unlock.
BOOL LockWindowBits(HWND hWnd, WINDOWBITS* pBits);
void UnlockWindowBits();
// The rectangle of the window (client coordinates) goes to the screen as the surface holds it now.
BOOL ShowWindowBits(HWND hWnd, const RECT* prc);

namespace zr
{
// Test seam: called on the drawing thread each time a drawing that wrote into a window's surface (a GDI call
// on one of its DCs, or UnlockWindowBits) lets go of it, with the window and its pixels as any repaint from
// then on would copy them. The surface is still locked: the hook reads the pixels and draws nothing. Null
// ends it.
void SetSurfaceReleaseHookForTesting(std::function<void(HWND hWnd, const WINDOWBITS& bits)> hook);
} // namespace zr
