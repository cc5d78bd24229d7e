// Basic Windows types, handles and constants used across the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <climits>

// Maps the Win32 names for integers, handles, macros and error codes onto standard C++ types, so
// that Win32-style code compiles with the same sizes on other platforms. DWORD and LONG stay 32
// bits even where long has 64, while WPARAM, LPARAM and LRESULT are pointer-wide and can carry an
// address. Text is narrow: TCHAR is plain char. The packing macros and their unpacking
// counterparts rely on these widths, so changing a typedef changes what they compute.
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef unsigned int UINT;
typedef int INT;
typedef short SHORT;
typedef unsigned short USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef char TCHAR;
typedef float FLOAT;
typedef void VOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* LPTSTR;
typedef const char* LPCTSTR;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef BOOL* LPBOOL;
typedef LONG* LPLONG;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef DWORD COLORREF;
typedef LONG HRESULT;
typedef WORD ATOM;

// Opaque handles. Each kind is its own pointer type so handles of different kinds never mix.
#define ZR_DECLARE_HANDLE(name)                                                                           \
    struct name##__                                                                                        \
    {                                                                                                      \
        int unused;                                                                                        \
    };                                                                                                     \
    typedef struct name##__* name
// The struct behind each handle exists only to make the pointer type distinct, so passing an HPEN
// where an HBRUSH is expected fails to compile.
ZR_DECLARE_HANDLE(HWND);
ZR_DECLARE_HANDLE(HINSTANCE);
ZR_DECLARE_HANDLE(HDC);
ZR_DECLARE_HANDLE(HBITMAP);
ZR_DECLARE_HANDLE(HFONT);
ZR_DECLARE_HANDLE(HPEN);
ZR_DECLARE_HANDLE(HBRUSH);
ZR_DECLARE_HANDLE(HRGN);
ZR_DECLARE_HANDLE(HCURSOR);
ZR_DECLARE_HANDLE(HICON);
ZR_DECLARE_HANDLE(HMONITOR);
ZR_DECLARE_HANDLE(HKEY);
ZR_DECLARE_HANDLE(HMENU);
ZR_DECLARE_HANDLE(HDRAWDIB);
typedef void* HANDLE;
// As void*, this accepts the typed handles implicitly, but C++ needs a cast to turn it back into
// one of them.
typedef void* HGDIOBJ;
typedef HINSTANCE HMODULE;
typedef HANDLE HGLOBAL;
typedef HANDLE* LPHANDLE;
typedef int (*FARPROC)();

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL nullptr
#endif
#define INFINITE 0xFFFFFFFFu
// All bits are set, so it is not null: a plain null test does not catch it.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define MAX_PATH 260

#define WINAPI
#define CALLBACK
#define APIENTRY
#define AFXAPI
#define afx_msg
#define _T(x) x
#define TEXT(x) x

#define MAKEWORD(a, b) ((WORD)(((BYTE)((DWORD_PTR)(a) & 0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b) & 0xff))) << 8))
// The high half is widened to DWORD before the shift, so its top bit never lands in the sign bit
// of an int: MAKELONG(0x5678, 0x1234) is 0x12345678.
#define MAKELONG(a, b) ((LONG)(((WORD)((DWORD_PTR)(a) & 0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b) & 0xffff))) << 16))
#define LOWORD(l) ((WORD)((DWORD_PTR)(l) & 0xffff))
#define HIWORD(l) ((WORD)((DWORD_PTR)(l) >> 16))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w) & 0xff))
#define HIBYTE(w) ((BYTE)((DWORD_PTR)(w) >> 8))
// The DWORD step stops sign extension on 64-bit: MAKELONG(0, 0x8000) is negative, yet the result
// here is 0x80000000 with a clear upper half.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// The short cast restores the sign of a coordinate: a low word of 0xFFFF gives -1, not 65535.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// Red takes the lowest byte: RGB(0x11, 0x22, 0x33) is 0x00332211.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

#define ZeroMemory(p, n) memset((p), 0, (n))
#define FillMemory(p, n, v) memset((p), (v), (n))
#define CopyMemory(d, s, n) memcpy((d), (s), (n))
#define MoveMemory(d, s, n) memmove((d), (s), (n))

// Error codes the Parts test for.
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_BADDB 1009L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_TIMEOUT 1460L

// Interface and class identifiers of the COM-shaped objects (pictures, sound buffers).
struct GUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
typedef GUID IID;
typedef const IID& REFIID;
typedef const GUID* LPCGUID;
bool operator==(const GUID& a, const GUID& b);

// The HRESULT cast makes the value a negative 32-bit number, which FAILED depends on; S_FALSE is 1
// and so counts as success.
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_FAIL ((HRESULT)0x80004005L)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

DWORD GetLastError();
void SetLastError(DWORD dwErr);
