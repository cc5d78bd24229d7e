// The clipboard's text in Win32 shape (CF_TEXT is UTF-8 here), and the movable-memory blocks that carry it.
// GUI thread only: elsewhere OpenClipboard fails.
#pragma once

#include "wintypes.h"

#include <cstddef>

typedef size_t SIZE_T;

#define CF_TEXT 1
#define CF_UNICODETEXT 13

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
HGLOBAL GlobalFree(HGLOBAL hMem); // NULL on success
LPVOID GlobalLock(HGLOBAL hMem);
BOOL GlobalUnlock(HGLOBAL hMem);
SIZE_T GlobalSize(HGLOBAL hMem);

BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
BOOL IsClipboardFormatAvailable(UINT format);
// CF_TEXT: a block holding the text and a terminating zero, owned by the clipboard until CloseClipboard.
HANDLE GetClipboardData(UINT uFormat);
// CF_TEXT: the text of the block (up to its first zero) becomes the clipboard's; the clipboard takes the
// block.
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
