// A window's picture written straight into its surface, the way a decoded picture goes onto a DirectDraw
// surface: the surface locked, its 32-bit pixels written, and then the written rectangle shown (with what
// was drawn over it through the window's DCs in between). Our own functions; Windows has no counterpart.
#pragma once

#include "afxgeom.h"
#include "wintypes.h"

struct WINDOWBITS
{
    DWORD* pBits; // the client area's top-left pixel: bytes B, G, R, A (A 255 on an opaque window)
    LONG nPitch;  // pixels from one row to the next
    LONG cx;      // the surface's width and height
    LONG cy;
};

// Locks the window's surface for the calling thread to write its pixels (FALSE, nothing locked, when the
// window is gone). The same thread unlocks it with UnlockWindowBits, and draws nothing on the window in
// between (a drawing call waits for the lock). What is written reaches the screen only once ShowWindowBits
// names it; the pointer is not used after the unlock.
BOOL LockWindowBits(HWND hWnd, WINDOWBITS* pBits);
void UnlockWindowBits();
// The rectangle of the window (client coordinates) goes to the screen as the surface holds it now.
BOOL ShowWindowBits(HWND hWnd, const RECT* prc);
