// GetDriveType: the kind of the filesystem that holds a folder, read from a mount table and a /sys tree
// made by the test.
#include "afxwin.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

class DrivesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zr-drives-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        char real[PATH_MAX];
        ASSERT_NE(realpath(pattern, real), nullptr);
        m_root = real;
        m_sys = m_root + "/sys";
        // Disks: sda fixed, sdb removable, sdc a fixed-looking disk on a USB bus, sr0 optical.
        AddDisk("block/sda", false, "8:2", "sda2");
        AddDisk("block/sdb", true, "8:17", "sdb1");
        AddDisk("devices/pci0000:00/0000:00:14.0/usb1/1-1/host6/block/sdc", false, "8:33", "sdc1");
        AddDisk("block/sr0", true, "11:0", "");
        for (const char* pszFolder :
             {"fixed", "stick/sub", "stickler", "cd", "net", "ram", "usbdisk", "with blank", "home"})
        {
            fs::create_directories(m_root + "/" + pszFolder);
        }
        m_mountInfo = m_root + "/mountinfo";
        std::ofstream out(m_mountInfo);
        out << "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
            << "30 22 8:17 / " << m_root << "/stick rw,nosuid - vfat /dev/sdb1 rw\n"
            << "31 22 11:0 / " << m_root << "/cd ro - iso9660 /dev/sr0 ro\n"
            << "32 22 0:50 / " << m_root << "/net rw - nfs4 server:/export rw\n"
            << "33 22 0:51 / " << m_root << "/ram rw - tmpfs tmpfs rw\n"
            << "34 22 8:33 / " << m_root << "/usbdisk rw - ext4 /dev/sdc1 rw\n"
            << "35 22 8:17 / " << m_root << "/with\\040blank rw - vfat /dev/sdb1 rw\n"
            << "a damaged line\n";
        out.close();
        zr::SetMountTableForTesting(m_mountInfo.c_str(), m_sys.c_str());
    }

    void TearDown() override
    {
        zr::SetMountTableForTesting(nullptr, nullptr);
        zr::SetHomeFolderForTesting(nullptr);
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    // A disk folder below the fake /sys with its removable flag, its partition and the device number link.
    void AddDisk(const std::string& path, bool bRemovable, const std::string& devno, const std::string& part)
    {
        const std::string disk = m_sys + "/" + path;
        fs::create_directories(disk);
        std::ofstream(disk + "/removable") << (bRemovable ? "1\n" : "0\n");
        std::string target = disk;
        if (!part.empty())
        {
            target = disk + "/" + part;
            fs::create_directories(target);
            std::ofstream(target + "/partition") << "1\n";
        }
        fs::create_directories(m_sys + "/dev/block");
        fs::create_symlink(target, m_sys + "/dev/block/" + devno);
    }

    std::string m_root;
    std::string m_sys;
    std::string m_mountInfo;
};

TEST_F(DrivesTest, FoldersTakeTheKindOfTheMountThatHoldsThem)
{
    struct Case
    {
        const char* pszFolder;
        UINT nType;
    };
    const Case cases[] = {
        {"fixed", DRIVE_FIXED},          // below "/" on a fixed disk
        {"stick", DRIVE_REMOVABLE},      // the mount point itself
        {"stick/sub/", DRIVE_REMOVABLE}, // a folder inside it
        {"stickler", DRIVE_FIXED},       // a name that only starts like the mount point
        {"cd", DRIVE_CDROM},
        {"net", DRIVE_REMOTE},
        {"ram", DRIVE_RAMDISK},
        {"usbdisk", DRIVE_REMOVABLE}, // not flagged removable, but on a USB bus
        {"with blank", DRIVE_REMOVABLE},
        {"missing", DRIVE_NO_ROOT_DIR},
    };
    for (const Case& c : cases)
    {
        const std::string path = m_root + "/" + c.pszFolder;
        EXPECT_EQ(GetDriveTypeA(path.c_str()), c.nType) << c.pszFolder;
    }
}

TEST_F(DrivesTest, WindowsPathsAreMappedFirst)
{
    zr::SetHomeFolderForTesting((m_root + "/stick").c_str());
    EXPECT_EQ(GetDriveType("C:\\"), UINT(DRIVE_REMOVABLE));
    EXPECT_EQ(GetDriveTypeA("C:\\sub\\"), UINT(DRIVE_REMOVABLE));
    // Drives other than C: name no place.
    EXPECT_EQ(GetDriveTypeA("D:\\"), UINT(DRIVE_NO_ROOT_DIR));
}

TEST_F(DrivesTest, TheCurrentFolderWhenNoPathIsGiven)
{
    char saved[PATH_MAX];
    ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
    ASSERT_EQ(chdir((m_root + "/cd").c_str()), 0);
    const UINT nType = GetDriveTypeA(nullptr);
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_EQ(nType, UINT(DRIVE_CDROM));
}

TEST_F(DrivesTest, AMountBelowMediaIsRemovable)
{
    // Needs a folder below /media, which only some test machines let the test make.
    char pattern[] = "/media/zr-drives-XXXXXX";
    std::error_code ec;
    if (mkdtemp(pattern) == nullptr)
        GTEST_SKIP() << "cannot make a folder below /media";
    const std::string media = pattern;
    {
        std::ofstream out(m_mountInfo, std::ios::app);
        out << "40 22 8:2 / " << media << " rw - ext4 /dev/sda2 rw\n";
    }
    EXPECT_EQ(GetDriveTypeA(media.c_str()), UINT(DRIVE_REMOVABLE));
    fs::remove_all(media, ec);
}

TEST_F(DrivesTest, WithoutAReadableMountTableAFolderCountsAsFixed)
{
    zr::SetMountTableForTesting((m_root + "/no-such-table").c_str(), m_sys.c_str());
    EXPECT_EQ(GetDriveTypeA((m_root + "/cd").c_str()), UINT(DRIVE_FIXED));
}

} // namespace

TEST_F(DrivesTest, VolumeInformationTellsTheFilesystemAndReadOnlyMounts)
{
    {
        std::ofstream out(m_mountInfo, std::ios::app);
        out << "41 22 8:2 / " << m_root << "/home ro,relatime - ext4 /dev/sda2 ro\n";
    }
    struct Case
    {
        const char* pszFolder;
        DWORD dwFlags;
        const char* pszType;
    };
    const Case cases[] = {
        {"fixed", 0, "ext4"}, {"cd", FILE_READ_ONLY_VOLUME, "iso9660"}, {"home", FILE_READ_ONLY_VOLUME, "ext4"},
        {"stick", 0, "vfat"},
    };
    for (const Case& c : cases)
    {
        const std::string path = m_root + "/" + c.pszFolder;
        DWORD dwFlags = 0xFFFF;
        char type[8];
        ASSERT_TRUE(GetVolumeInformationA(path.c_str(), nullptr, 0, nullptr, nullptr, &dwFlags, type, sizeof type))
            << c.pszFolder;
        EXPECT_EQ(dwFlags, c.dwFlags) << c.pszFolder;
        EXPECT_STREQ(type, c.pszType) << c.pszFolder;
    }
    // A name longer than the buffer is cut, and a missing folder has no volume.
    char shortType[3];
    ASSERT_TRUE(GetVolumeInformationA((m_root + "/cd").c_str(), nullptr, 0, nullptr, nullptr, nullptr, shortType, 3));
    EXPECT_STREQ(shortType, "is");
    EXPECT_FALSE(GetVolumeInformationA((m_root + "/missing").c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0));
}

TEST(DiskSpace, TheFilesystemOfAFolderAnswersItsSizes)
{
    ULARGE_INTEGER freeToUser{}, total{}, freeAll{};
    ASSERT_TRUE(GetDiskFreeSpaceExA("/tmp", &freeToUser, &total, &freeAll));
    struct statvfs st = {};
    ASSERT_EQ(statvfs("/tmp", &st), 0);
    EXPECT_EQ(total.QuadPart, ULONGLONG(st.f_blocks) * st.f_frsize);
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(freeToUser.QuadPart, freeAll.QuadPart);
    EXPECT_LE(freeAll.QuadPart, total.QuadPart);
    // Each output is optional; a missing folder leaves them untouched.
    EXPECT_TRUE(GetDiskFreeSpaceExA("/tmp", nullptr, &total, nullptr));
    ULARGE_INTEGER untouched{};
    untouched.QuadPart = 7;
    EXPECT_FALSE(GetDiskFreeSpaceExA("/tmp/zr-no-such-folder/x", &untouched, nullptr, nullptr));
    EXPECT_EQ(untouched.QuadPart, 7u);
}
