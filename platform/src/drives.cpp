// Drives: what kind of filesystem holds a folder, from the mount table and the kernel's block devices.
#include "afxfile.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Answers Windows-style questions about a folder's volume: its drive type, its free space, its
// filesystem name and whether it is read-only. A path is first mapped and resolved to a real,
// existing folder. For the drive type and volume details, the mount table is then searched for the
// mount that holds it. The drive type follows from the filesystem's name, then the block device
// under /sys, then the mount point. Free space skips the mount table and comes straight from
// statvfs. The two source paths are shared state behind a mutex; callers copy them under the lock
// and read the files after letting it go.
std::mutex g_mountLock;
std::string g_mountInfoFile; // empty: /proc/self/mountinfo
std::string g_sysFolder;     // empty: /sys

struct MountEntry
{
    unsigned major = 0;
    unsigned minor = 0;
    std::string mountPoint;
    std::string fsType;
    std::string source;
    std::string options; // the mount's own options ("rw,relatime", "ro,...")
};

// Mount points escape blanks, tabs, new lines and backslashes as three octal digits.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // The first digit stops at 3 so that the value fits a byte: \377 is 3*64 + 7*8 + 7 = 255.
        // "My\040Disk" gives 0*64 + 4*8 + 0 = 32, a blank. A backslash without three such digits
        // after it is copied as it stands.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3' &&
            text[i + 2] >= '0' && text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7')
        {
            out += char((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        }
        else
            out += text[i];
    }
    return out;
}

// One line of mountinfo: "id parent major:minor root mountpoint options [optional...] - fstype source ...".
bool ParseMountLine(const std::string& line, MountEntry* pEntry)
{
    std::istringstream in(line);
    std::vector<std::string> fields;
    std::string field;
    while (in >> field)
        fields.push_back(field);
    size_t dash = 0;
    // Fields 0 to 5 are fixed and a varying number of optional ones follows, so the type can't be
    // read at a fixed index. In "36 35 8:1 / /mnt/a rw shared:1 - ext4 /dev/sda1 rw" the dash is
    // field 7 and the type field 8; without "shared:1" they are 6 and 7.
    for (size_t i = 6; i < fields.size(); ++i)
    {
        if (fields[i] == "-")
        {
            dash = i;
            break;
        }
    }
    // A dash of 0 means that no separator was found, as the search starts at 6. The type after it
    // is required; the source may be absent and is then left empty.
    if (fields.size() < 7 || dash == 0 || dash + 1 >= fields.size())
        return false;
    const std::string& devno = fields[2];
    const size_t colon = devno.find(':');
    if (colon == std::string::npos)
        return false;
    pEntry->major = unsigned(std::strtoul(devno.substr(0, colon).c_str(), nullptr, 10));
    pEntry->minor = unsigned(std::strtoul(devno.substr(colon + 1).c_str(), nullptr, 10));
    pEntry->mountPoint = Unescape(fields[4]);
    pEntry->options = fields[5];
    pEntry->fsType = fields[dash + 1];
    pEntry->source = dash + 2 < fields.size() ? Unescape(fields[dash + 2]) : std::string();
    return true;
}

// Compares whole path components: "/mnt/data/x" is under "/mnt/data", but "/mnt/data2" is not,
// because the character after the prefix must be a slash. Both paths must already be free of links
// and trailing slashes, as this is a plain text comparison.
bool IsUnder(const std::string& path, const std::string& folder)
{
    // The root ends in its own slash, so the test below would look for a second one at index 1 and
    // turn down "/home".
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

// The mount that holds path: the longest mount point above it, the later one of two equal ones (a mount
// over another hides it).
bool FindMount(const std::string& mountInfoFile, const std::string& path, MountEntry* pFound)
{
    std::ifstream in(mountInfoFile);
    if (!in)
        return false;
    bool found = false;
    std::string line;
    while (std::getline(in, line))
    {
        // A fresh entry for each line keeps a half-parsed or unrelated line from touching *pFound.
        MountEntry entry;
        if (!ParseMountLine(line, &entry) || !IsUnder(path, entry.mountPoint))
            continue;
        // For "/mnt/usb/x", the mount points "/", "/mnt" and "/mnt/usb" have lengths 1, 4 and 8,
        // so the last one wins whatever their order. With > in place of >=, a mount hidden by a
        // later one on the same folder would be reported.
        if (!found || entry.mountPoint.size() >= pFound->mountPoint.size())
        {
            *pFound = entry;
            found = true;
        }
    }
    return found;
}

// A file that is missing or doesn't start with a number counts as a flag that is not set.
bool ReadFlag(const std::string& file)
{
    std::ifstream in(file);
    int value = 0;
    return in >> value && value != 0;
}

// Resolves links and dots, which the text comparison in IsUnder relies on. An empty result means
// that the path doesn't exist or can't be resolved, and callers treat it as failure.
std::string RealPath(const std::string& path)
{
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The type must match in full and in case, so a FUSE filesystem counts as a network one just when
// its subtype is listed.
bool IsNetworkFs(const std::string& fsType)
{
    static const char* const kNetwork[] = {
        "nfs", "nfs4", "cifs",      "smb3",   "smbfs", "ncpfs",      "afs",         "coda",       "ceph",
        "9p",  "gfs2", "glusterfs", "lustre", "davfs", "fuse.sshfs", "fuse.davfs2", "fuse.rclone"};
    for (const char* pszType : kNetwork)
    {
        if (fsType == pszType)
            return true;
    }
    return false;
}

// The block device of the mount, as the kernel lists it: removable, optical or on a USB bus.
UINT ClassifyDevice(const std::string& sysFolder, unsigned major, unsigned minor)
{
    if (major == 0)
        return DRIVE_UNKNOWN; // no block device behind it (virtual, in memory, or a subvolume)
    // The kernel keeps a link here for each block device, such as /sys/dev/block/8:1. Its target
    // is the device's folder, for instance one ending in /block/sda/sda1, and the names in that
    // path are what the checks below examine.
    const std::string link = sysFolder + "/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
    std::string device = RealPath(link);
    if (device.empty())
        return DRIVE_UNKNOWN;
    // A partition's flags are its disk's.
    struct stat st = {};
    // A partition's folder holds a file named "partition" and lies inside its disk's folder, so
    // cutting the last component turns .../sda/sda1 into .../sda, where "removable" is found.
    if (stat((device + "/partition").c_str(), &st) == 0)
    {
        const size_t slash = device.rfind('/');
        if (slash != std::string::npos && slash > 0)
            device = device.substr(0, slash);
    }
    const size_t slash = device.rfind('/');
    const std::string name = slash == std::string::npos ? device : device.substr(slash + 1);
    if (StartsWith(name, "sr"))
        return DRIVE_CDROM;
    // External USB hard disks commonly report 0 in "removable", so a path that runs through a USB
    // bus counts as well.
    if (ReadFlag(device + "/removable") || device.find("/usb") != std::string::npos)
        return DRIVE_REMOVABLE;
    return DRIVE_FIXED;
}
} // namespace

namespace zr
{
// A null or empty argument brings back the system's own location for that source. Setting a mount
// table also makes GetVolumeInformationA leave out its statvfs check.
void SetMountTableForTesting(const char* mountInfoFile, const char* sysFolder)
{
    std::lock_guard<std::mutex> lock(g_mountLock);
    g_mountInfoFile = mountInfoFile ? mountInfoFile : "";
    g_sysFolder = sysFolder ? sysFolder : "";
}
} // namespace zr

// Tries the most telling evidence first: filesystem type, then block device, then mount folder.
// NULL stands for the current folder, and a path that doesn't resolve gives DRIVE_NO_ROOT_DIR.
UINT GetDriveTypeA(LPCSTR lpRootPathName)
{
    std::string path;
    if (lpRootPathName == nullptr)
    {
        char buf[PATH_MAX];
        if (getcwd(buf, sizeof(buf)) == nullptr)
            return DRIVE_NO_ROOT_DIR;
        path = buf;
    }
    else
        path = MapWindowsPath(lpRootPathName);
    path = path.empty() ? std::string() : RealPath(path);
    if (path.empty())
        return DRIVE_NO_ROOT_DIR;

    std::string mountInfoFile;
    std::string sysFolder;
    {
        std::lock_guard<std::mutex> lock(g_mountLock);
        mountInfoFile = g_mountInfoFile.empty() ? "/proc/self/mountinfo" : g_mountInfoFile;
        sysFolder = g_sysFolder.empty() ? "/sys" : g_sysFolder;
    }
    MountEntry mount;
    // The folder is known to exist by now, so a table that can't be read or has no match gives the
    // ordinary answer, not an error.
    if (!FindMount(mountInfoFile, path, &mount))
        return DRIVE_FIXED;

    if (mount.fsType == "iso9660" || mount.fsType == "udf")
        return DRIVE_CDROM;
    // Network and in-memory filesystems must be recognised by name before the device is looked at:
    // they have no block device, and ClassifyDevice could say no more than DRIVE_UNKNOWN.
    if (IsNetworkFs(mount.fsType))
        return DRIVE_REMOTE;
    if (mount.fsType == "tmpfs" || mount.fsType == "ramfs")
        return DRIVE_RAMDISK;
    // DRIVE_FIXED and DRIVE_UNKNOWN both go on to the folder test, so a stick whose filesystem
    // shows major 0 is still removable when mounted below /media. DRIVE_UNKNOWN itself is not
    // returned to the caller.
    const UINT device = ClassifyDevice(sysFolder, mount.major, mount.minor);
    if (device == DRIVE_CDROM || device == DRIVE_REMOVABLE)
        return device;
    // Desktops mount plugged-in media below these folders.
    if (IsUnder(mount.mountPoint, "/media") || IsUnder(mount.mountPoint, "/run/media"))
        return DRIVE_REMOVABLE;
    return DRIVE_FIXED;
}

namespace
{
// The existing folder a Windows-shaped path names (NULL: the current folder); empty when there is none.
std::string ExistingFolder(LPCSTR lpPath)
{
    if (lpPath == nullptr)
    {
        char buf[PATH_MAX];
        return getcwd(buf, sizeof(buf)) != nullptr ? std::string(buf) : std::string();
    }
    const std::string path = MapWindowsPath(lpPath);
    return path.empty() ? std::string() : RealPath(path);
}

// Compares complete options between commas. A search for the bare text "ro" would also hit
// "errors=remount-ro" on a writable mount.
bool HasOption(const std::string& options, const char* pszOption)
{
    std::istringstream in(options);
    std::string option;
    while (std::getline(in, option, ','))
    {
        if (option == pszOption)
            return true;
    }
    return false;
}
} // namespace

// Each output pointer may be null and is then skipped. On failure none of them is written.
BOOL GetDiskFreeSpaceExA(LPCSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailable,
                         PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes)
{
    const std::string path = ExistingFolder(lpDirectoryName);
    struct statvfs st = {};
    if (path.empty() || statvfs(path.c_str(), &st) != 0)
        return FALSE;
    // statvfs counts blocks in units of f_frsize, which can be smaller than f_bsize; the latter
    // serves when the former is zero. With a unit of 4096, 1000000 blocks are 4096000000 bytes.
    const ULONGLONG unit = st.f_frsize != 0 ? st.f_frsize : st.f_bsize;
    // f_bavail leaves out the blocks reserved for the superuser, while f_bfree below includes
    // them, so this figure can be the smaller one.
    if (lpFreeBytesAvailable != nullptr)
        lpFreeBytesAvailable->QuadPart = ULONGLONG(st.f_bavail) * unit;
    if (lpTotalNumberOfBytes != nullptr)
        lpTotalNumberOfBytes->QuadPart = ULONGLONG(st.f_blocks) * unit;
    if (lpTotalNumberOfFreeBytes != nullptr)
        lpTotalNumberOfFreeBytes->QuadPart = ULONGLONG(st.f_bfree) * unit;
    return TRUE;
}

// Fails just when the folder can't be resolved. The label is given as empty and the serial number
// as 0, so callers can't tell volumes apart by them. Without a matching mount the call still
// succeeds, with an empty filesystem name.
BOOL GetVolumeInformationA(LPCSTR lpRootPathName, LPSTR lpVolumeNameBuffer, DWORD nVolumeNameSize,
                           LPDWORD lpVolumeSerialNumber, LPDWORD lpMaximumComponentLength,
                           LPDWORD lpFileSystemFlags, LPSTR lpFileSystemNameBuffer, DWORD nFileSystemNameSize)
{
    const std::string path = ExistingFolder(lpRootPathName);
    if (path.empty())
        return FALSE;
    std::string mountInfoFile;
    bool bRealTable = false;
    {
        std::lock_guard<std::mutex> lock(g_mountLock);
        // Noted under the same lock as the path, so that both describe the same table even if it
        // is replaced meanwhile.
        bRealTable = g_mountInfoFile.empty();
        mountInfoFile = bRealTable ? "/proc/self/mountinfo" : g_mountInfoFile;
    }
    MountEntry mount;
    const bool bFound = FindMount(mountInfoFile, path, &mount);
    bool bReadOnly = bFound && HasOption(mount.options, "ro");
    struct statvfs st = {};
    // A test's mount table stands for the real one; otherwise the kernel's own flag counts too.
    if (bRealTable && statvfs(path.c_str(), &st) == 0 && (st.f_flag & ST_RDONLY) != 0)
        bReadOnly = true;
    if (lpVolumeNameBuffer != nullptr && nVolumeNameSize > 0)
        lpVolumeNameBuffer[0] = '\0';
    if (lpVolumeSerialNumber != nullptr)
        *lpVolumeSerialNumber = 0;
    if (lpMaximumComponentLength != nullptr)
        *lpMaximumComponentLength = 255;
    if (lpFileSystemFlags != nullptr)
        *lpFileSystemFlags = bReadOnly ? FILE_READ_ONLY_VOLUME : 0;
    if (lpFileSystemNameBuffer != nullptr && nFileSystemNameSize > 0)
    {
        const std::string type = bFound ? mount.fsType : std::string();
        // One place is kept for the terminator: "ext4" in a buffer of 3 becomes "ex". The size
        // check above matters here, as 0 - 1 would wrap to a huge unsigned length.
        const size_t n = std::min<size_t>(type.size(), nFileSystemNameSize - 1);
        type.copy(lpFileSystemNameBuffer, n);
        lpFileSystemNameBuffer[n] = '\0';
    }
    return TRUE;
}
