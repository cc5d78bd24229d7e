// The version information of a program file. An executable of ours carries one VS_FIXEDFILEINFO record in
// an ELF section of its own (ZR_FILE_VERSION below puts it there); the functions read it back from the file
// without running it, as Windows reads a file's version resource.
#pragma once

#include "wintypes.h"

#include <cstddef>
#include <cstdint>

#ifndef ERROR_RESOURCE_DATA_NOT_FOUND
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#endif

#define VS_FFI_SIGNATURE 0xFEEF04BDu
#define VS_FFI_STRUCVERSION 0x00010000u
#define VOS__WINDOWS32 0x00000004u
#define VFT_APP 0x00000001u

struct VS_FIXEDFILEINFO
{
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS; // major in the high word, minor in the low word
    DWORD dwFileVersionLS; // build in the high word, revision in the low word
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
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "VS_FIXEDFILEINFO is 52 bytes");

// The ELF section that holds a file's version record.
#define ZR_VERSION_SECTION ".zr_version"

// Puts the version record of the program into its file (once, in the program's own sources).
#define ZR_FILE_VERSION(major, minor, build, revision)                                                      \
    extern "C" __attribute__((used, section(ZR_VERSION_SECTION))) const VS_FIXEDFILEINFO zr_file_version = { \
        VS_FFI_SIGNATURE,                                                                                    \
        VS_FFI_STRUCVERSION,                                                                                 \
        ((DWORD)(major) << 16) | (DWORD)(minor),                                                             \
        ((DWORD)(build) << 16) | (DWORD)(revision),                                                          \
        ((DWORD)(major) << 16) | (DWORD)(minor),                                                             \
        ((DWORD)(build) << 16) | (DWORD)(revision),                                                          \
        0x3Fu,                                                                                               \
        0u,                                                                                                  \
        VOS__WINDOWS32,                                                                                      \
        VFT_APP,                                                                                             \
        0u,                                                                                                  \
        0u,                                                                                                  \
        0u}

// The size of the file's version block (the record), 0 when the file has none or cannot be read
// (GetLastError: ERROR_RESOURCE_DATA_NOT_FOUND or ERROR_FILE_NOT_FOUND). *lpdwHandle is set to 0.
DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle);
// Copies the file's version block into lpData (dwLen bytes at least the size above); FALSE otherwise.
BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
// lpSubBlock "\\": *lplpBuffer points at the VS_FIXEDFILEINFO inside pBlock, *puLen its size. Other
// sub-blocks (string tables) are not kept: FALSE.
BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen);

namespace zr
{
// Reads the version record from an ELF image through pfnRead (offset, buffer, size: true when that many
// bytes were read). Every offset, size and count of the image is checked against nImageSize and the
// record's signature against VS_FFI_SIGNATURE. TRUE with *pInfo filled when a record was found.
using ImageReadFn = bool (*)(void* pContext, uint64_t nOffset, void* pBuffer, size_t nSize);
BOOL ReadElfFileVersion(ImageReadFn pfnRead, void* pContext, uint64_t nImageSize, VS_FIXEDFILEINFO* pInfo);
} // namespace zr
