// The link's functions of general use: the system class table and a program file's version.
#include "SystemInfo.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

TEST(OsClass, TableOfSystems)
{
    struct Case
    {
        DWORD platform, major, minor;
        const char* servicePack;
        int osClass;
    };
    // The platform is decided first, then the version. NT versions other than 5.0 and 5.1 give 0
    // here, and for 4.10 the service pack text " A " moves the class from 4 to 5.
    const Case cases[] = {
        {VER_PLATFORM_WIN32_NT, 5, 0, "", 1},          // 2000
        {VER_PLATFORM_WIN32_NT, 5, 1, "Service Pack 2", 2},
        {VER_PLATFORM_WIN32_NT, 6, 1, "", 0},
        {VER_PLATFORM_WIN32_NT, 4, 0, "", 0},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, "", 3},     // 95
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, "", 4},    // 98
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, " A ", 5}, // 98 SE
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, "", 6},    // Me
        {VER_PLATFORM_WIN32_WINDOWS, 3, 95, "", 3},
        {VER_PLATFORM_WIN32s, 3, 1, "", 7},
    };
    for (const Case& c : cases)
    {
        OSVERSIONINFOA v = {};
        v.dwOSVersionInfoSize = sizeof(v);
        v.dwPlatformId = c.platform;
        v.dwMajorVersion = c.major;
        v.dwMinorVersion = c.minor;
        strcpy(v.szCSDVersion, c.servicePack);
        EXPECT_EQ(OsClassFromVersion(v), c.osClass) << c.major << "." << c.minor << " " << c.servicePack;
    }
    // This system starts the program.
    EXPECT_LT(GetOsClass(), 3);
}

TEST(FileVersionOfAProgram, FourNumbersMostSignificantFirst)
{
    // A tiny ELF64 file with the version section, as the program carries it.
    const std::string names = std::string("\0.shstrtab\0.zr_version\0", 23);
    VS_FIXEDFILEINFO info = {};
    info.dwSignature = VS_FFI_SIGNATURE;
    // Each half holds two numbers, the high word first: 0x00020003 is 2 and 3.
    info.dwFileVersionMS = 0x00020003;
    info.dwFileVersionLS = 0x00040005;
    // Rounds the end of the data up to a multiple of 8 for the section table: 64 + 23 + 52 = 139
    // becomes 144.
    const size_t shoff = (64 + names.size() + sizeof(info) + 7) / 8 * 8;
    std::vector<BYTE> v(shoff + 3 * 64, 0);
    // Writes n bytes of x, lowest byte first, as the ELF identification below declares.
    auto put = [&](size_t at, uint64_t x, int n)
    {
        for (int i = 0; i < n; ++i)
            v[at + size_t(i)] = BYTE(x >> (8 * i));
    };
    memcpy(v.data(), "\x7F" "ELF\x02\x01\x01", 7);
    memcpy(v.data() + 64, names.data(), names.size());
    memcpy(v.data() + 64 + names.size(), &info, sizeof(info));
    // The file header points to the section table: entries of 64 bytes, three of them, with the
    // names in section 1. Section 0 stays all zero.
    put(0x28, shoff, 8);
    put(0x3A, 64, 2);
    put(0x3C, 3, 2);
    put(0x3E, 1, 2);
    put(shoff + 64, 1, 4);
    put(shoff + 64 + 4, 3, 4);
    put(shoff + 64 + 24, 64, 8);
    put(shoff + 64 + 32, names.size(), 8);
    // Name offset 11 is where ".zr_version" starts in names, after the leading zero byte and
    // ".shstrtab" with its terminator.
    put(shoff + 128, 11, 4);
    put(shoff + 128 + 4, 1, 4);
    put(shoff + 128 + 24, 64 + names.size(), 8);
    put(shoff + 128 + 32, sizeof(info), 8);
    const std::string path = (fs::temp_directory_path() / ("zr-fileversion-" + std::to_string(getpid()))).string();
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size()));

    WORD wVersion[4] = {9, 9, 9, 9};
    ASSERT_TRUE(GetFileVersion(path.c_str(), wVersion));
    EXPECT_EQ(wVersion[0], 2);
    EXPECT_EQ(wVersion[1], 3);
    EXPECT_EQ(wVersion[2], 4);
    EXPECT_EQ(wVersion[3], 5);
    fs::remove(path);
    EXPECT_FALSE(GetFileVersion(path.c_str(), wVersion));
}
