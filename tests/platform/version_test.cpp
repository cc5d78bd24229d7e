// The system's version, and a file's version resource read from its ELF section.
#include "afxwin.h"
#include "afxsystem.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Overwrites n bytes in place, lowest byte first, whatever the host's byte order: 64 in two bytes
// becomes 40 00 in hex. The vector must already reach at + n, as nothing here makes it grow.
void PutLe(std::vector<BYTE>& v, size_t at, uint64_t x, int n)
{
    for (int i = 0; i < n; ++i)
        v[at + size_t(i)] = BYTE(x >> (8 * i));
}

// A little-endian ELF64 image: a header, the section names, the section's bytes, and three section headers
// (null, names, the section).
std::vector<BYTE> MakeElf(const std::vector<BYTE>& content, const char* pszName = ".zr_version",
                          uint32_t type = 1)
{
    // The explicit length 11 keeps the NULs inside the literal. Offset 0 is the empty name, 1 is
    // ".shstrtab", and the section's own name starts at 11, the numbers its headers use below.
    const std::string names = std::string("\0.shstrtab\0", 11) + pszName + std::string(1, '\0');
    const size_t namesAt = 64;
    const size_t contentAt = namesAt + names.size();
    // Rounds the end of the content up to a multiple of 8 for the header table. With the name
    // ".zr_version" the names take 23 bytes, so a 52-byte record starts at 87, ends at 139, and
    // the table goes to 144.
    const size_t shoff = (contentAt + content.size() + 7) / 8 * 8;
    // The zero fill already makes the first of the three 64-byte headers the null section.
    std::vector<BYTE> v(shoff + 3 * 64, 0);
    memcpy(v.data(), "\x7F" "ELF", 4);
    v[4] = 2; // 64-bit
    v[5] = 1; // little-endian
    v[6] = 1;
    memcpy(v.data() + namesAt, names.data(), names.size());
    if (!content.empty())
        memcpy(v.data() + contentAt, content.data(), content.size());
    // The ELF header's section fields: where the table starts, the size of an entry, the number of
    // entries, and the index of the section that holds the names.
    PutLe(v, 0x28, shoff, 8);
    PutLe(v, 0x3A, 64, 2);
    PutLe(v, 0x3C, 3, 2);
    PutLe(v, 0x3E, 1, 2);
    // [1] .shstrtab
    PutLe(v, shoff + 64 + 0, 1, 4);
    PutLe(v, shoff + 64 + 4, 3, 4);
    PutLe(v, shoff + 64 + 24, namesAt, 8);
    PutLe(v, shoff + 64 + 32, names.size(), 8);
    // [2] the section
    PutLe(v, shoff + 128 + 0, 11, 4);
    // Type 1 is a section with bytes in the file; a test passes 8, the type of a section that
    // occupies none.
    PutLe(v, shoff + 128 + 4, type, 4);
    PutLe(v, shoff + 128 + 24, contentAt, 8);
    PutLe(v, shoff + 128 + 32, content.size(), 8);
    return v;
}

// Each pair of words is packed with the first in the high half, so 1, 2, 3, 4 give 0x00010002 and
// 0x00030004. Another signature makes a record of the right size that must still be refused.
std::vector<BYTE> VersionRecord(WORD a, WORD b, WORD c, WORD d, DWORD signature = VS_FFI_SIGNATURE)
{
    VS_FIXEDFILEINFO info = {};
    info.dwSignature = signature;
    info.dwFileVersionMS = (DWORD(a) << 16) | b;
    info.dwFileVersionLS = (DWORD(c) << 16) | d;
    std::vector<BYTE> v(sizeof(info));
    memcpy(v.data(), &info, sizeof(info));
    return v;
}

} // namespace

TEST(SystemVersion, ThisSystemIsOfTheNtFamily)
{
    // The call takes either structure through the same pointer type, and the size field tells
    // which one it got. The 12 below matches neither and must fail.
    OSVERSIONINFOEXA ex = {};
    ex.dwOSVersionInfoSize = sizeof(ex);
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex)));
    EXPECT_EQ(ex.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));
    EXPECT_GT(ex.dwMajorVersion, 0u);
    EXPECT_STREQ(ex.szCSDVersion, "");
    OSVERSIONINFOA plain = {};
    plain.dwOSVersionInfoSize = sizeof(plain);
    ASSERT_TRUE(GetVersionExA(&plain));
    EXPECT_EQ(plain.dwMajorVersion, ex.dwMajorVersion);
    OSVERSIONINFOA wrong = {};
    wrong.dwOSVersionInfoSize = 12;
    EXPECT_FALSE(GetVersionExA(&wrong));
}

TEST(FileVersion, TheRecordOfAWellFormedSectionOnly)
{
    const std::vector<BYTE> good = VersionRecord(1, 2, 3, 4);
    struct Case
    {
        const char* name;
        std::vector<BYTE> file;
        bool found;
    };
    std::vector<BYTE> truncated = MakeElf(good);
    truncated.resize(truncated.size() - 10); // the section headers cut
    std::vector<BYTE> bigEndian = MakeElf(good);
    bigEndian[5] = 2;
    std::vector<BYTE> outside = MakeElf(good);
    // MakeElf ends the image with the section's header, so size() - 64 is where that header starts
    // and + 24 is its offset field.
    PutLe(outside, outside.size() - 64 + 24, 0xFFFFFFFFFFFFFF00ull, 8); // section offset past the end
    std::vector<BYTE> badNames = MakeElf(good);
    PutLe(badNames, badNames.size() - 64, 0x7FFFFFFF, 4); // name outside the names
    std::vector<BYTE> badIndex = MakeElf(good);
    // The image has three sections, so 2 is the last valid index and 3 is the first one past them.
    PutLe(badIndex, 0x3E, 3, 2); // the names' section beyond the count
    // All but the last two files are MakeElf images, and each refused one departs from the good
    // image in a single respect, so a failure points at one check.
    const Case cases[] = {
        {"good", MakeElf(good), true},
        {"another section", MakeElf(good, ".data"), false},
        {"a record of another size", MakeElf(std::vector<BYTE>(good.begin(), good.end() - 4)), false},
        {"no signature", MakeElf(VersionRecord(1, 2, 3, 4, 0)), false},
        {"no file bytes", MakeElf(good, ".zr_version", 8), false},
        {"truncated", truncated, false},
        {"big-endian", bigEndian, false},
        {"section outside the file", outside, false},
        {"name outside the names", badNames, false},
        {"names' index beyond the count", badIndex, false},
        {"not ELF", std::vector<BYTE>(200, 0x7F), false},
        {"empty", {}, false},
    };
    for (const Case& c : cases)
    {
        VS_FIXEDFILEINFO info = {};
        EXPECT_EQ(zr::FindFileVersionRecord(c.file.data(), c.file.size(), &info), c.found) << c.name;
        if (c.found)
        {
            EXPECT_EQ(info.dwFileVersionMS, 0x00010002u);
            EXPECT_EQ(info.dwFileVersionLS, 0x00030004u);
        }
    }
}

TEST(FileVersion, InfoOfAFileWithAndWithoutTheSection)
{
    const std::string path = (fs::temp_directory_path() / ("zr-version-" + std::to_string(getpid()))).string();
    const std::vector<BYTE> file = MakeElf(VersionRecord(7, 8, 9, 10));
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // file is read back.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());

    // Starts at a nonzero value so that the check for 0 shows the call wrote it.
    DWORD handle = 5;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    ASSERT_EQ(size, DWORD(sizeof(VS_FIXEDFILEINFO)));
    EXPECT_EQ(handle, 0u);
    std::vector<BYTE> block(size);
    // A buffer one byte short is refused rather than filled in part.
    EXPECT_FALSE(GetFileVersionInfoA(path.c_str(), 0, size - 1, block.data()));
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
    void* p = nullptr;
    UINT len = 0;
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo", &p, &len));
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &p, &len));
    EXPECT_EQ(len, UINT(sizeof(VS_FIXEDFILEINFO)));
    EXPECT_EQ(static_cast<VS_FIXEDFILEINFO*>(p)->dwFileVersionMS, 0x00070008u);
    // From here on the same path serves as the missing file of the last checks.
    fs::remove(path);

    // The test program has no version of its own; a missing file has none either.
    EXPECT_EQ(GetFileVersionInfoSizeA("/proc/self/exe", &handle), 0u);
    EXPECT_EQ(GetFileVersionInfoSizeA(path.c_str(), &handle), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND));
}
