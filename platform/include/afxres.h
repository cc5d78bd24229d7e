// Resources: the string table and bitmaps of a resource module, picked by numeric id, and bitmaps read from
// .bmp files in the program's folder.
//
// The current resource module is one process-wide handle, as in MFC. It starts as the program's own module
// (which holds no strings or bitmaps yet); callers point it at the handle LoadLibrary gave for "MrecRes"
// around their loads and restore it afterwards (ResourceHandleScope does both).
#pragma once

#include "afxmodule.h"
#include "wintypes.h"

#include <functional>
#include <string>

#define MAKEINTRESOURCEA(i) ((LPSTR)(ULONG_PTR)((WORD)(i)))
#define MAKEINTRESOURCE(i) MAKEINTRESOURCEA(i)
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_LOADFROMFILE 0x00000010
#define LR_DEFAULTSIZE 0x00000040
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000

#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif
#ifndef ERROR_RESOURCE_TYPE_NOT_FOUND
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#endif

HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
// The program's own module (the same handle as GetModuleHandle(NULL)).
HINSTANCE AfxGetInstanceHandle();

// Copies the text of string uID (its low 16 bits name it) into lpBuffer, at most cchBufferMax - 1 bytes and
// a terminating zero, never cutting a UTF-8 character in two. Returns the bytes copied. A missing id or
// module gives an empty text and 0. A NULL hInstance means the program's own module.
int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
inline int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax)
{
    return LoadStringA(hInstance, uID, lpBuffer, cchBufferMax);
}

// A new bitmap of the resource MAKEINTRESOURCE(id) (low 16 bits of the id); NULL when the module has no
// such bitmap. The caller owns the bitmap (DeleteObject). Bitmaps named by text are not supported (NULL).
HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);
inline HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpBitmapName)
{
    return LoadBitmapA(hInstance, lpBitmapName);
}

// IMAGE_BITMAP only. With LR_LOADFROMFILE, name is a .bmp file; a relative name is looked up in the
// program's folder, never in the current folder. Otherwise name is MAKEINTRESOURCE(id) of hInst's module.
// A non-zero cx / cy scales the picture to that size. The result is a 32-bit bitmap (an HBITMAP) or NULL.
HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad);
inline HANDLE LoadImage(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad)
{
    return LoadImageA(hInst, name, type, cx, cy, fuLoad);
}

namespace zr
{
// The whole text of string id without a length limit; false (and an empty text) when it is missing.
bool LoadResourceString(HINSTANCE hInstance, UINT uID, std::string& text);

// Test seam: one load of a bitmap from a resource module (LoadBitmap, and LoadImage without LR_LOADFROMFILE),
// told on the loading thread right after it, whether it gave a bitmap or not.
struct BitmapLoad
{
    HINSTANCE hModule = nullptr; // the module looked in (a NULL handle asked for the program's own)
    UINT nId = 0;                // the id asked for; 0 for a bitmap named by text
    bool bLoaded = false;        // a bitmap came back
};
// Called for every such load while set (null ends it).
void SetBitmapLoadHookForTesting(std::function<void(const BitmapLoad&)> hook);

// Points the current resource module at hInst for the lifetime of the object, then restores the previous one.
class ResourceHandleScope
{
public:
    explicit ResourceHandleScope(HINSTANCE hInst) : m_hPrevious(AfxGetResourceHandle())
    {
        AfxSetResourceHandle(hInst);
    }
    ~ResourceHandleScope() { AfxSetResourceHandle(m_hPrevious); }
    ResourceHandleScope(const ResourceHandleScope&) = delete;
    ResourceHandleScope& operator=(const ResourceHandleScope&) = delete;

private:
    HINSTANCE m_hPrevious;
};
} // namespace zr
