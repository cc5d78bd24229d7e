// The link's functions of general use: the save drive's space (megabytes of 1,024,000 bytes, none from an
// optical or read-only filesystem), the system class table, and a program file's version.
#include "AppState.h"
#include "SystemInfo.h"

#include "afxfile.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

TEST(SaveDriveSpace, MegabytesAreOf1024000Bytes)
{
    struct Case
    {
        DWORD clusters, sectors, bytes, megabytes;
    };
    const Case cases[] = {
        {500, 8, 512, 2},                  // 2,048,000 bytes
        {499, 8, 512, 1},                  // truncated
        {0, 8, 512, 0},
        {0xFFFFFFFFu, 8, 512, 17179869u},  // a 16 TB drive does not overflow
        {1000000, 64, 4096, 256000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClustersToMegabytes(c.clusters, c.sectors, c.bytes), c.megabytes) << c.clusters;
}

class SaveDriveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zr-savedrive-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        char real[PATH_MAX];
        ASSERT_NE(realpath(pattern, real), nullptr);
        m_root = real;
        for (const char* pszFolder : {"fixed", "cd", "locked"})
            fs::create_directories(m_root + "/" + pszFolder);
        const std::string table = m_root + "/mountinfo";
        std::ofstream(table) << "22 1 8:2 / / rw,relatime - ext4 /dev/sda2 rw\n"
                             << "31 22 11:0 / " << m_root << "/cd ro - udf /dev/sr0 ro\n"
                             << "36 22 8:3 / " << m_root << "/locked ro - ext4 /dev/sda3 ro\n";
        zr::SetMountTableForTesting(table.c_str(), (m_root + "/no-sys").c_str());
    }
    void TearDown() override
    {
        zr::SetMountTableForTesting(nullptr, nullptr);
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    std::string m_root;
};

TEST_F(SaveDriveTest, SpaceOfTheStorageRootsFilesystem)
{
    CAppState app;
    app.m_strLocation = (m_root + "/fixed").c_str();
    DWORD dwFree = 0, dwTotal = 0;
    ASSERT_TRUE(GetSaveDriveSpace(&app, &dwFree, &dwTotal));
    struct statvfs st = {};
    ASSERT_EQ(statvfs(m_root.c_str(), &st), 0);
    const unsigned long long totalMB = (unsigned long long)st.f_blocks * st.f_frsize / 1024000ull;
    EXPECT_LE(dwTotal, totalMB);
    EXPECT_GE(dwTotal + 1, totalMB);
    EXPECT_LE(dwFree, dwTotal);

    // An optical filesystem, a read-only one and a root that does not exist give nothing.
    for (const std::string& root : {m_root + "/cd", m_root + "/locked", m_root + "/missing"})
    {
        app.m_strLocation = root.c_str();
        dwFree = dwTotal = 77;
        EXPECT_FALSE(GetSaveDriveSpace(&app, &dwFree, &dwTotal)) << root;
        EXPECT_EQ(dwFree, 77u);
    }
    EXPECT_FALSE(GetSaveDriveSpace(nullptr, &dwFree, &dwTotal));
}

TEST(OsClass, TableOfSystems)
{
    struct Case
    {
        DWORD platform, major, minor;
        const char* servicePack;
        int osClass;
    };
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
    info.dwFileVersionMS = 0x00020003;
    info.dwFileVersionLS = 0x00040005;
    const size_t shoff = (64 + names.size() + sizeof(info) + 7) / 8 * 8;
    std::vector<BYTE> v(shoff + 3 * 64, 0);
    auto put = [&](size_t at, uint64_t x, int n)
    {
        for (int i = 0; i < n; ++i)
            v[at + size_t(i)] = BYTE(x >> (8 * i));
    };
    memcpy(v.data(), "\x7F" "ELF\x02\x01\x01", 7);
    memcpy(v.data() + 64, names.data(), names.size());
    memcpy(v.data() + 64 + names.size(), &info, sizeof(info));
    put(0x28, shoff, 8);
    put(0x3A, 64, 2);
    put(0x3C, 3, 2);
    put(0x3E, 1, 2);
    put(shoff + 64, 1, 4);
    put(shoff + 64 + 4, 3, 4);
    put(shoff + 64 + 24, 64, 8);
    put(shoff + 64 + 32, names.size(), 8);
    put(shoff + 128, 11, 4);
    put(shoff + 128 + 4, 1, 4);
    put(shoff + 128 + 24, 64 + names.size(), 8);
    put(shoff + 128 + 32, sizeof(info), 8);
    const std::string path = (fs::temp_directory_path() / ("zr-fileversion-" + std::to_string(getpid()))).string();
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
