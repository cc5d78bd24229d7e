// The shell's folder browser: SHBrowseForFolder and the item-id lists it hands back, freed with the shell
// allocator.
//
// An item-id list here is one item that holds a folder (a full Linux path) or the computer (the root of
// every folder, which has no path of its own), then the terminating zero. The browser is the toolkit's
// own folder chooser inside a modal window of the program (its owner is disabled while it runs); it offers
// real folders only. "The computer" as its root lets the user go anywhere from the file system's root.
#pragma once

#include "afxpicture.h"
#include "afxwnd.h"

#include <cstddef>
#include <functional>
#include <string>

typedef size_t SIZE_T;

struct SHITEMID
{
    USHORT cb; // the item's size including cb itself; 0 ends the list
    BYTE abID[1];
};
struct ITEMIDLIST
{
    SHITEMID mkid;
};
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;

// Called by the browser on the GUI thread with the browser's window: BFFM_INITIALIZED once it is up (lParam
// 0), BFFM_SELCHANGED when the selection moves (lParam the selection's LPCITEMIDLIST, valid during the call).
typedef int(CALLBACK* BFFCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);
#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
// Sent to the browser's window (by its callback, say at BFFM_INITIALIZED): the browser shows and selects the
// folder, named by the path in lParam when wParam is TRUE, by an item list otherwise. A folder that does not
// exist changes nothing.
#define BFFM_SETSELECTIONA (WM_USER + 102)
#define BFFM_SETSELECTION BFFM_SETSELECTIONA

#define BIF_RETURNONLYFSDIRS 0x0001
#define BIF_DONTGOBELOWDOMAIN 0x0002

struct BROWSEINFOA
{
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot; // where the browser starts; NULL: the computer
    LPSTR pszDisplayName;   // out (optional, MAX_PATH): the chosen folder's own name
    LPCSTR lpszTitle;       // a line of text above the folders (NULL or empty: none)
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam; // handed to lpfn as lpData
    int iImage;
};
typedef BROWSEINFOA BROWSEINFO;
typedef BROWSEINFOA* LPBROWSEINFOA;
typedef BROWSEINFOA* LPBROWSEINFO;

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_DRIVES 0x0011

// The list of a special folder, allocated with the shell allocator: CSIDL_DRIVES the computer,
// CSIDL_PERSONAL and CSIDL_DESKTOP the user's home folder. Another csidl gives E_INVALIDARG.
HRESULT SHGetSpecialFolderLocation(HWND hwndOwner, int nFolder, LPITEMIDLIST* ppidl);
// Runs the browser modally; the chosen folder's list (the caller frees it with the shell allocator), NULL
// when cancelled. Called from another thread, the browser runs on the GUI thread.
LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA lpbi);
inline LPITEMIDLIST SHBrowseForFolder(LPBROWSEINFOA lpbi)
{
    return SHBrowseForFolderA(lpbi);
}
// The folder's full path into pszPath (MAX_PATH bytes). FALSE (and an empty pszPath) for the computer, a
// damaged list, or a path that does not fit.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath);
inline BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, LPSTR pszPath)
{
    return SHGetPathFromIDListA(pidl, pszPath);
}

// The shell allocator (one for the process; Release never frees it).
class IMalloc : public IUnknown
{
public:
    virtual void* Alloc(SIZE_T cb) = 0;
    virtual void* Realloc(void* pv, SIZE_T cb) = 0;
    virtual void Free(void* pv) = 0; // NULL does nothing
};
typedef IMalloc* LPMALLOC;
HRESULT SHGetMalloc(LPMALLOC* ppMalloc);
void CoTaskMemFree(void* pv);

namespace zr
{
// For tests: called on the GUI thread with the browser's window once it is up (after BFFM_INITIALIZED), so
// a test can read it and answer it; nullptr removes the hook.
void SetFolderBrowserHook(std::function<void(HWND hBrowser)> fn);
// Answers the browser as a user would, once the browser's loop runs: types pszFolder into its name field and
// presses Choose; nullptr presses Cancel. A folder that does not exist is not typed (the browser stays up).
void AnswerFolderBrowser(HWND hBrowser, const char* pszFolder);
// The folder the browser shows now (empty when hBrowser is no browser).
std::string FolderShownByBrowser(HWND hBrowser);
} // namespace zr
