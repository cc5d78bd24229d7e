// The clipboard (Qt's) behind the Win32 clipboard calls, and GlobalAlloc-style memory blocks.
#include "afxclip.h"
#include "wndinternal.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Header at the front of each block. An HGLOBAL points at this header, not at the bytes, so
// callers must go through GlobalLock to reach them.
struct GlobalBlock
{
    // Bytes the caller asked for, without the header or the extra terminator.
    size_t size;
    unsigned magic;
    // the bytes follow
};
constexpr unsigned kMagic = 0x474C4F42; // "GLOB"

GlobalBlock* BlockOf(HGLOBAL h)
{
    auto* b = static_cast<GlobalBlock*>(h);
    return b && b->magic == kMagic ? b : nullptr;
}

bool g_open = false;
std::vector<HGLOBAL> g_handedOut; // blocks GetClipboardData gave, freed at CloseClipboard

HGLOBAL BlockOfText(const std::string& s)
{
    // The terminator counts towards the size: "abc" makes a 4-byte block. If the allocation fails,
    // GlobalLock returns null and the copy is skipped.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, s.size() + 1);
    if (auto* p = static_cast<char*>(GlobalLock(h)))
    {
        memcpy(p, s.c_str(), s.size() + 1);
        GlobalUnlock(h);
    }
    return h;
}
} // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    // One spare byte past the request holds a zero, so text filling the whole block still ends.
    auto* b = static_cast<GlobalBlock*>(malloc(sizeof(GlobalBlock) + dwBytes + 1));
    if (!b)
        return nullptr;
    b->size = dwBytes;
    b->magic = kMagic;
    char* data = reinterpret_cast<char*>(b + 1);
    if (uFlags & GMEM_ZEROINIT)
        memset(data, 0, dwBytes);
    data[dwBytes] = 0;
    return b;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    GlobalBlock* b = BlockOf(hMem);
    if (!b)
        return hMem;
    b->magic = 0;
    free(b);
    return nullptr;
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    GlobalBlock* b = BlockOf(hMem);
    return b ? static_cast<LPVOID>(b + 1) : nullptr;
}

// Blocks never move: unlocking only reports that no lock is left.
BOOL GlobalUnlock(HGLOBAL)
{
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
    GlobalBlock* b = BlockOf(hMem);
    return b ? b->size : 0;
}

BOOL OpenClipboard(HWND)
{
    // Opening does not nest: a second call fails until CloseClipboard.
    if (g_open || !zr::IsGuiThread() || !QGuiApplication::clipboard())
        return FALSE;
    g_open = true;
    return TRUE;
}

BOOL CloseClipboard()
{
    if (!g_open)
        return FALSE;
    g_open = false;
    // Pointers into these blocks die here, so callers must copy the text before closing.
    for (HGLOBAL h : g_handedOut)
        GlobalFree(h);
    g_handedOut.clear();
    return TRUE;
}

BOOL EmptyClipboard()
{
    if (!g_open)
        return FALSE;
    QGuiApplication::clipboard()->clear();
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    if (format != CF_TEXT || !zr::IsGuiThread() || !QGuiApplication::clipboard())
        return FALSE;
    return !QGuiApplication::clipboard()->text().isEmpty();
}

HANDLE GetClipboardData(UINT uFormat)
{
    if (!g_open || uFormat != CF_TEXT)
        return nullptr;
    QString text = QGuiApplication::clipboard()->text();
    // Only a null string fails; an empty one yields a 1-byte block, though
    // IsClipboardFormatAvailable reports it as unavailable.
    if (text.isNull())
        return nullptr;
    HGLOBAL h = BlockOfText(text.toStdString());
    if (h)
        g_handedOut.push_back(h);
    return h;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem)
{
    if (!g_open || uFormat != CF_TEXT)
        return nullptr;
    GlobalBlock* b = BlockOf(hMem);
    if (!b)
        return nullptr;
    const char* p = reinterpret_cast<const char*>(b + 1);
    // Reading stops at the first zero or the block's end: "abc" in a 16-byte block gives length 3.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(p, int(strnlen(p, b->size))));
    // The block is gone after this, so the returned handle only signals success; on failure the
    // caller still owns it.
    GlobalFree(hMem);
    return hMem;
}
