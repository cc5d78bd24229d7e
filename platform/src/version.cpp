// The version record of a program file: the ELF section that ZR_FILE_VERSION fills, found through the
// file's section headers. The file is outside input: every offset and size is checked before it is used,
// and only the headers and the record are read.
#include "afxver.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr size_t kElfHeaderSize = 64;
constexpr size_t kSectionHeaderSize = 64;
constexpr uint32_t kSectionNoBits = 8;
// Section names are short; a string table larger than this is not one of ours.
constexpr uint64_t kMaxNameTable = 1u << 20;

uint16_t Le16(const BYTE* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t Le32(const BYTE* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t Le64(const BYTE* p)
{
    return uint64_t(Le32(p)) | (uint64_t(Le32(p + 4)) << 32);
}

// True when [nOffset, nOffset + nSize) lies inside an image of nImageSize bytes.
bool Inside(uint64_t nOffset, uint64_t nSize, uint64_t nImageSize)
{
    return nOffset <= nImageSize && nSize <= nImageSize - nOffset;
}

struct Section
{
    uint32_t nName;
    uint32_t nType;
    uint64_t nOffset;
    uint64_t nSize;
};

Section ParseSection(const BYTE* p)
{
    return Section{Le32(p), Le32(p + 4), Le64(p + 0x18), Le64(p + 0x20)};
}

bool ReadFileRange(void* pContext, uint64_t nOffset, void* pBuffer, size_t nSize)
{
    FILE* f = static_cast<FILE*>(pContext);
    if (fseeko(f, (off_t)nOffset, SEEK_SET) != 0)
        return false;
    return fread(pBuffer, 1, nSize, f) == nSize;
}

// The record of a file; ERROR_FILE_NOT_FOUND or ERROR_RESOURCE_DATA_NOT_FOUND when there is none.
DWORD ReadFileVersionRecord(LPCSTR pszPath, VS_FIXEDFILEINFO* pInfo)
{
    if (pszPath == nullptr)
        return ERROR_FILE_NOT_FOUND;
    FILE* f = fopen(pszPath, "rb");
    if (f == nullptr)
        return ERROR_FILE_NOT_FOUND;
    DWORD dwError = ERROR_RESOURCE_DATA_NOT_FOUND;
    if (fseeko(f, 0, SEEK_END) == 0)
    {
        const off_t nSize = ftello(f);
        if (nSize > 0 && zr::ReadElfFileVersion(&ReadFileRange, f, (uint64_t)nSize, pInfo))
            dwError = ERROR_SUCCESS;
    }
    fclose(f);
    return dwError;
}
} // namespace

BOOL zr::ReadElfFileVersion(ImageReadFn pfnRead, void* pContext, uint64_t nImageSize, VS_FIXEDFILEINFO* pInfo)
{
    BYTE head[kElfHeaderSize];
    if (pfnRead == nullptr || pInfo == nullptr || nImageSize < kElfHeaderSize ||
        !pfnRead(pContext, 0, head, sizeof head))
        return FALSE;
    // 64-bit little-endian ELF only (the platforms the program is built for).
    if (memcmp(head, "\x7f"
                     "ELF",
               4) != 0 ||
        head[4] != 2 || head[5] != 1)
        return FALSE;
    const uint64_t nTableOffset = Le64(head + 0x28);
    const uint16_t nEntrySize = Le16(head + 0x3A);
    const uint16_t nCount = Le16(head + 0x3C);
    const uint16_t nNames = Le16(head + 0x3E);
    if (nEntrySize != kSectionHeaderSize || nCount == 0 || nNames >= nCount ||
        !Inside(nTableOffset, uint64_t(nCount) * kSectionHeaderSize, nImageSize))
        return FALSE;
    std::vector<BYTE> table(size_t(nCount) * kSectionHeaderSize);
    if (!pfnRead(pContext, nTableOffset, table.data(), table.size()))
        return FALSE;
    const Section names = ParseSection(&table[size_t(nNames) * kSectionHeaderSize]);
    if (names.nType == kSectionNoBits || names.nSize == 0 || names.nSize > kMaxNameTable ||
        !Inside(names.nOffset, names.nSize, nImageSize))
        return FALSE;
    std::vector<char> nameTable(size_t(names.nSize) + 1, '\0');
    if (!pfnRead(pContext, names.nOffset, nameTable.data(), size_t(names.nSize)))
        return FALSE;
    const size_t nWanted = sizeof ZR_VERSION_SECTION; // with its terminator
    for (uint16_t i = 0; i < nCount; ++i)
    {
        const Section sec = ParseSection(&table[size_t(i) * kSectionHeaderSize]);
        if (sec.nName >= names.nSize || names.nSize - sec.nName < nWanted - 1 ||
            memcmp(&nameTable[sec.nName], ZR_VERSION_SECTION, nWanted) != 0)
            continue;
        VS_FIXEDFILEINFO info;
        if (sec.nType == kSectionNoBits || sec.nSize < sizeof info ||
            !Inside(sec.nOffset, sizeof info, nImageSize) || !pfnRead(pContext, sec.nOffset, &info, sizeof info))
            return FALSE;
        if (info.dwSignature != VS_FFI_SIGNATURE)
            return FALSE;
        *pInfo = info;
        return TRUE;
    }
    return FALSE;
}

DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle)
{
    if (lpdwHandle != nullptr)
        *lpdwHandle = 0;
    VS_FIXEDFILEINFO info;
    const DWORD dwError = ReadFileVersionRecord(lptstrFilename, &info);
    if (dwError != ERROR_SUCCESS)
    {
        SetLastError(dwError);
        return 0;
    }
    return sizeof info;
}

BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD /*dwHandle*/, DWORD dwLen, LPVOID lpData)
{
    VS_FIXEDFILEINFO info;
    if (lpData == nullptr || dwLen < sizeof info)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const DWORD dwError = ReadFileVersionRecord(lptstrFilename, &info);
    if (dwError != ERROR_SUCCESS)
    {
        SetLastError(dwError);
        return FALSE;
    }
    memcpy(lpData, &info, sizeof info);
    return TRUE;
}

BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen)
{
    if (pBlock == nullptr || lpSubBlock == nullptr || lplpBuffer == nullptr || puLen == nullptr ||
        strcmp(lpSubBlock, "\\") != 0)
        return FALSE;
    const auto* pInfo = static_cast<const VS_FIXEDFILEINFO*>(pBlock);
    if (pInfo->dwSignature != VS_FFI_SIGNATURE)
        return FALSE;
    *lplpBuffer = const_cast<VS_FIXEDFILEINFO*>(pInfo);
    *puLen = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}
