// System-wide settings the program changes while it runs.
//
// The screen-saver switch of SystemParametersInfo maps onto the desktop's screen-saver inhibition
// (org.freedesktop.ScreenSaver on the session bus): switching the saver off takes one inhibition for the
// program, switching it on gives that inhibition back. The user's own saver setting is never written, so
// giving the inhibition back leaves it as it was, and the desktop drops the inhibition by itself when the
// process ends in any way. Without a session bus or a screen-saver service nothing changes.
#pragma once

#include "wintypes.h"

#ifndef ERROR_NOT_SUPPORTED
#define ERROR_NOT_SUPPORTED 50L
#endif

#define SPI_GETSCREENSAVEACTIVE 0x0010
#define SPI_SETSCREENSAVEACTIVE 0x0011
#define SPIF_UPDATEINIFILE 0x0001
#define SPIF_SENDCHANGE 0x0002

// SPI_SETSCREENSAVEACTIVE: uiParam FALSE takes the inhibition (once; a second FALSE changes nothing), TRUE
// gives it back. TRUE when the saver is now in the asked state as far as this program is concerned; FALSE
// (ERROR_NOT_SUPPORTED) when no screen-saver service could be asked, which changes nothing.
// SPI_GETSCREENSAVEACTIVE: *(BOOL*)pvParam = FALSE while this program holds an inhibition, else TRUE.
// Other actions: FALSE with ERROR_INVALID_PARAMETER.
BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, LPVOID pvParam, UINT fWinIni);
inline BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, LPVOID pvParam, UINT fWinIni)
{
    return SystemParametersInfoA(uiAction, uiParam, pvParam, fWinIni);
}

// ---------------------------------------------------------------------------------------------------------
// The system's version. This system counts as the Windows NT family (VER_PLATFORM_WIN32_NT), with the
// kernel's release as its major and minor version and an empty service-pack text. FALSE when the structure
// size is neither of the two layouts.

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

struct OSVERSIONINFOA
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXA
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
BOOL GetVersionExA(OSVERSIONINFOA* lpVersionInformation);
inline BOOL GetVersionEx(OSVERSIONINFOA* lpVersionInformation)
{
    return GetVersionExA(lpVersionInformation);
}

// ---------------------------------------------------------------------------------------------------------
// A file's version resource. On this system an executable carries it as the ELF section ".zr_version"
// holding one VS_FIXEDFILEINFO (ZR_FILE_VERSION below puts it there); the version block that
// GetFileVersionInfoA fills is that record, and VerQueryValueA's root ("\\") gives it. A file without the
// section, or whose section is not one well-formed record, has no version resource (size 0,
// ERROR_RESOURCE_TYPE_NOT_FOUND).

#define VS_FFI_SIGNATURE 0xFEEF04BDu
#define VS_FFI_STRUCVERSION 0x00010000u
#ifndef ERROR_RESOURCE_TYPE_NOT_FOUND
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#endif

struct VS_FIXEDFILEINFO
{
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle);
BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen);

// The version resource of the executable that holds it: four 16-bit numbers, most significant first. The
// section must hold the record alone: clang's AddressSanitizer would pad the variable with a guard zone.
#if defined(__clang__)
#define ZR_VERSION_RECORD_ATTRIBUTES section(".zr_version"), used, no_sanitize("address")
#else
#define ZR_VERSION_RECORD_ATTRIBUTES section(".zr_version"), used
#endif
#define ZR_FILE_VERSION(a, b, c, d)                                                                         \
    extern "C" __attribute__((ZR_VERSION_RECORD_ATTRIBUTES)) const VS_FIXEDFILEINFO g_zrFileVersion = {    \
        VS_FFI_SIGNATURE, VS_FFI_STRUCVERSION, ((a) << 16) | (b), ((c) << 16) | (d), ((a) << 16) | (b),      \
        ((c) << 16) | (d), 0, 0, 0, 1, 0, 0, 0}

namespace zr
{
// The version block's record found in the bytes of an ELF file (the whole file in pData): false when the
// bytes hold no well-formed ".zr_version" section. Every offset and size of the file is checked.
bool FindFileVersionRecord(const BYTE* pData, size_t nSize, VS_FIXEDFILEINFO* pInfo);

// The service behind the screen-saver switch. Inhibit gives a cookie for Release; false: no service.
class ScreenSaverService
{
public:
    virtual ~ScreenSaverService() = default;
    virtual bool Inhibit(DWORD* pdwCookie) = 0;
    virtual void Release(DWORD dwCookie) = 0;
};
// Test seam: the service to use (nullptr: the session bus). Any inhibition held is forgotten, not released.
void SetScreenSaverServiceForTesting(ScreenSaverService* pService);
} // namespace zr
