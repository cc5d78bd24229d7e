// The system's version and a file's version resource (an ELF section holding one VS_FIXEDFILEINFO).
#include "afxsystem.h"

#include "afxfile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

// Reports the running kernel's release as the system version, and reads a file's version record
// out of an ELF section. The three file-version calls form a chain: the size call tells how large
// a buffer to provide, the info call fills it, and the query call hands back a pointer into that
// same buffer. The first two each map the file, look the record up through FindFileVersionRecord
// and unmap it again, so nothing is kept between calls.
BOOL GetVersionExA(OSVERSIONINFOA* lpVersionInformation)
{
    if (lpVersionInformation == nullptr ||
        (lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
         lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA)))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The size must be saved first, because the memset clears it along with the rest; it also
    // limits the clearing to the structure size the caller gave.
    const DWORD dwSize = lpVersionInformation->dwOSVersionInfoSize;
    memset(lpVersionInformation, 0, dwSize);
    lpVersionInformation->dwOSVersionInfoSize = dwSize;
    lpVersionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;
    utsname name = {};
    if (uname(&name) == 0)
    {
        unsigned major = 0, minor = 0, patch = 0;
        // Numbers that the release string lacks stay 0: 6.8.0-45-generic gives 6, 8, 0 and a plain
        // 5.10 gives 5, 10, 0. A failed uname also leaves zeros, and the call still returns TRUE.
        if (sscanf(name.release, "%u.%u.%u", &major, &minor, &patch) >= 1)
        {
            lpVersionInformation->dwMajorVersion = major;
            lpVersionInformation->dwMinorVersion = minor;
            lpVersionInformation->dwBuildNumber = patch;
        }
    }
    return TRUE;
}

namespace
{
constexpr char kSectionName[] = ".zr_version";
constexpr uint32_t kSectionNoBits = 8;

// Builds the value from the highest byte down, so neither alignment nor the host's byte order
// matters: the bytes 34 12 give 0x12, then 0x1234.
uint64_t LoadLe(const BYTE* p, int nBytes)
{
    uint64_t v = 0;
    for (int i = nBytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// True when [offset, offset + length) lies inside a file of nSize bytes.
bool Inside(uint64_t offset, uint64_t length, size_t nSize)
{
    // Subtracting instead of adding keeps huge values from wrapping: with nSize 100, offset 90 and
    // length 20 the second test is 20 <= 10, false.
    return offset <= nSize && length <= nSize - offset;
}

struct SectionHeader
{
    uint64_t name;
    uint64_t type;
    uint64_t offset;
    uint64_t size;
};

// The layout of one ELF class: where its header fields and section header fields lie, and their widths.
struct ElfLayout
{
    int shoffAt, shoffBytes, shentsizeAt, shnumAt, shstrndxAt;
    int nameAt, typeAt, offsetAt, sizeAt, wordBytes, minEntry;
};
// Name and type take 4 bytes in both classes; only offset and size follow wordBytes. minEntry lies
// beyond the last byte ReadSection touches, which is 20 + 4 = 24 here and 32 + 8 = 40 below.
constexpr ElfLayout kElf32 = {0x20, 4, 0x2E, 0x30, 0x32, 0, 4, 16, 20, 4, 40};
constexpr ElfLayout kElf64 = {0x28, 8, 0x3A, 0x3C, 0x3E, 0, 4, 24, 32, 8, 64};

// The caller must have checked that the whole entry lies in the file.
SectionHeader ReadSection(const BYTE* pEntry, const ElfLayout& layout)
{
    return {LoadLe(pEntry + layout.nameAt, 4), LoadLe(pEntry + layout.typeAt, 4),
            LoadLe(pEntry + layout.offsetAt, layout.wordBytes), LoadLe(pEntry + layout.sizeAt, layout.wordBytes)};
}

// Maps a whole file read-only; null for an empty or unreadable one.
class MappedFile
{
public:
    explicit MappedFile(LPCSTR lpPath)
    {
        const std::string path = lpPath != nullptr ? MapWindowsPath(lpPath) : std::string();
        const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st = {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        {
            void* p = mmap(nullptr, (size_t)st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED)
            {
                m_pData = static_cast<const BYTE*>(p);
                m_nSize = (size_t)st.st_size;
            }
        }
        close(fd);
    }
    ~MappedFile()
    {
        if (m_pData != nullptr)
            munmap(const_cast<BYTE*>(m_pData), m_nSize);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    const BYTE* m_pData = nullptr;
    size_t m_nSize = 0;
};

bool ReadFileVersion(LPCSTR lpPath, VS_FIXEDFILEINFO* pInfo)
{
    MappedFile file(lpPath);
    if (file.m_pData == nullptr || !zr::FindFileVersionRecord(file.m_pData, file.m_nSize, pInfo))
    {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return false;
    }
    return true;
}
} // namespace

namespace zr
{
bool FindFileVersionRecord(const BYTE* pData, size_t nSize, VS_FIXEDFILEINFO* pInfo)
{
    if (pData == nullptr || nSize < 0x40 || memcmp(pData, "\x7F" "ELF", 4) != 0 || pData[5] != 1)
        return false; // not an ELF file in little-endian order
    const ElfLayout& layout = pData[4] == 2 ? kElf64 : kElf32;
    if (pData[4] != 1 && pData[4] != 2)
        return false;
    const uint64_t shoff = LoadLe(pData + layout.shoffAt, layout.shoffBytes);
    const uint64_t entsize = LoadLe(pData + layout.shentsizeAt, 2);
    const uint64_t shnum = LoadLe(pData + layout.shnumAt, 2);
    const uint64_t shstrndx = LoadLe(pData + layout.shstrndxAt, 2);
    // Bounds the whole table at once, so the ReadSection calls below stay inside the file. Both
    // factors were read from 16 bits, so entsize * shnum cannot overflow.
    if (entsize < (uint64_t)layout.minEntry || shnum == 0 || shstrndx >= shnum ||
        !Inside(shoff, entsize * shnum, nSize))
        return false;
    const SectionHeader strtab = ReadSection(pData + shoff + entsize * shstrndx, layout);
    if (strtab.type == kSectionNoBits || !Inside(strtab.offset, strtab.size, nSize))
        return false;
    for (uint64_t i = 0; i < shnum; ++i)
    {
        const SectionHeader sh = ReadSection(pData + shoff + entsize * i, layout);
        // The compared length includes the closing zero, 12 bytes in all, so a longer name that
        // only begins like this one does not match, and the comparison cannot run past the string
        // table.
        if (sh.name >= strtab.size || strtab.size - sh.name < sizeof(kSectionName) ||
            memcmp(pData + strtab.offset + sh.name, kSectionName, sizeof(kSectionName)) != 0)
            continue;
        // The first section with the name decides; a malformed one ends the search.
        if (sh.type == kSectionNoBits || sh.size != sizeof(VS_FIXEDFILEINFO) || !Inside(sh.offset, sh.size, nSize))
            return false;
        // pInfo is overwritten even when the signature then proves wrong.
        memcpy(pInfo, pData + sh.offset, sizeof(VS_FIXEDFILEINFO));
        return pInfo->dwSignature == VS_FFI_SIGNATURE;
    }
    return false;
}
} // namespace zr

DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle)
{
    if (lpdwHandle != nullptr)
        *lpdwHandle = 0;
    VS_FIXEDFILEINFO info;
    return ReadFileVersion(lptstrFilename, &info) ? (DWORD)sizeof(info) : 0;
}

BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD /*dwHandle*/, DWORD dwLen, LPVOID lpData)
{
    VS_FIXEDFILEINFO info;
    if (lpData == nullptr || dwLen < sizeof(info))
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    if (!ReadFileVersion(lptstrFilename, &info))
        return FALSE;
    memcpy(lpData, &info, sizeof(info));
    return TRUE;
}

BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen)
{
    // Only the root block is known, a single backslash. The result points into pBlock, so it lives
    // only as long as that buffer.
    if (pBlock == nullptr || lpSubBlock == nullptr || lplpBuffer == nullptr || strcmp(lpSubBlock, "\\") != 0)
        return FALSE;
    *lplpBuffer = const_cast<LPVOID>(pBlock);
    if (puLen != nullptr)
        *puLen = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}
