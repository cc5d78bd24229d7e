// Files, folders and paths over POSIX.
#include "afxfile.h"
#include "afxmodule.h"
#include "handles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// ---------------------------------------------------------------------------------------------------------
// Errors

DWORD ErrorOf(int err)
{
    // Every errno not listed ends as ERROR_GEN_FAILURE. EEXIST gives ERROR_FILE_EXISTS here, so
    // functions that must answer ERROR_ALREADY_EXISTS (CreateDirectoryA, MoveFileA) test for
    // EEXIST themselves before they come to this table.
    switch (err)
    {
    case 0:
        return NO_ERROR;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EWOULDBLOCK:
        return ERROR_SHARING_VIOLATION;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    default:
        return ERROR_GEN_FAILURE;
    }
}

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives "." for the
// current folder.
std::string ParentOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows links, so a link to a folder counts as one. A failed stat counts as "no folder" and
// overwrites errno, so callers take what they need from errno first.
bool IsDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ENOENT means "file not found" when the folder is there and "path not found" when it is not.
void FailPath(int err, const std::string& path)
{
    if (err == ENOENT && !IsDirectory(ParentOf(path)))
        SetLastError(ERROR_PATH_NOT_FOUND);
    else
        SetLastError(ErrorOf(err));
}

// ---------------------------------------------------------------------------------------------------------
// Paths

std::mutex g_homeLock;
// Empty means no override, and HomeFolder goes on to the environment.
std::string g_homeOverride; // under g_homeLock

// Tries the override, then HOME, then the user's entry in the password database, and at last "/".
// The result is a copy, so it stays valid after the lock is released.
std::string HomeFolder()
{
    {
        std::lock_guard<std::mutex> lock(g_homeLock);
        if (!g_homeOverride.empty())
            return g_homeOverride;
    }
    const char* home = std::getenv("HOME");
    // An empty or relative HOME is passed over, because MapWindowsPath puts the rest of the path
    // behind this folder and needs an absolute start.
    if (home && home[0] == '/')
        return home;
    if (struct passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

// Changes only the ASCII letters, whatever the locale; other bytes, such as those of UTF-8
// sequences, stay as they are.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// ---------------------------------------------------------------------------------------------------------
// Open files and their share modes

struct FileId
{
    // Device and inode together name the file itself, so two paths that lead to the same file
    // (hard links, symbolic links) meet in the same share entries.
    dev_t dev;
    ino_t ino;
    bool operator<(const FileId& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
};

// What one open asked for and what it lets others do. Every open with read or write access has its
// own entry in g_shares.
struct ShareEntry
{
    DWORD access; // GENERIC_READ / GENERIC_WRITE bits
    DWORD share;
};

// Guards the table and every open and close of a descriptor that takes part in it, so that a check and
// the lock it takes are one step.
std::mutex g_shareLock;
// A multimap, since a file can be open several times at once. OpenMapped adds an entry and the
// destructor of the FileObject takes it out again.
std::multimap<FileId, ShareEntry> g_shares;

// The test runs both ways: the new open must be allowed by the holder, and the holder's access
// must be allowed by the new open. If a holder reads and shares only reading, a new open for
// GENERIC_WRITE fails on the first test; if a holder writes, a new open that shares only reading
// fails on the second. Deletion is left to HeldWithoutDeleteShare.
bool Conflicts(const ShareEntry& a, const ShareEntry& b)
{
    auto denies = [](const ShareEntry& opener, const ShareEntry& holder)
    {
        return ((opener.access & GENERIC_READ) && !(holder.share & FILE_SHARE_READ)) ||
               ((opener.access & GENERIC_WRITE) && !(holder.share & FILE_SHARE_WRITE));
    };
    return denies(a, b) || denies(b, a);
}

// True when some open of the file in this program does not share deletion (or renaming).
bool HeldWithoutDeleteShare(const std::string& path)
{
    // A file that cannot be examined counts as not held; the caller's own unlink or rename then
    // reports the real error.
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    std::lock_guard<std::mutex> lock(g_shareLock);
    auto [first, last] = g_shares.equal_range(FileId{st.st_dev, st.st_ino});
    for (auto it = first; it != last; ++it)
        if (!(it->second.share & FILE_SHARE_DELETE))
            return true;
    return false;
}

// The object behind a file handle. It owns the descriptor and, when m_bShared is set, one entry in
// g_shares; both go when the last shared pointer to it does.
struct FileObject : zr::KernelObject
{
    FileObject() : zr::KernelObject(zr::KernelKind::File) {}
    ~FileObject() override
    {
        if (m_fd < 0)
            return;
        // The entry and the descriptor go under one lock. Otherwise an open on another thread
        // could find the entry gone while the advisory lock still stands, and fail with a sharing
        // violation.
        std::lock_guard<std::mutex> lock(g_shareLock);
        if (m_bShared)
        {
            auto [first, last] = g_shares.equal_range(m_id);
            for (auto it = first; it != last; ++it)
            {
                // Entries with equal access and share are interchangeable, so any one of them will
                // do. Exactly one is erased, because the others belong to opens that are still
                // alive.
                if (it->second.access == m_entry.access && it->second.share == m_entry.share)
                {
                    g_shares.erase(it);
                    break;
                }
            }
        }
        close(m_fd); // also drops the advisory lock
    }
    // Negative until OpenMapped hands the descriptor over; an object dropped before that has
    // nothing to release.
    int m_fd = -1;
    // The GENERIC_READ and GENERIC_WRITE bits granted at the open. Reading, writing, flushing and
    // resizing check them before they touch the descriptor; 0 means an open that can only be
    // examined.
    DWORD m_access = 0;
    FileId m_id{};
    ShareEntry m_entry{};
    // Set only for opens with read or write access; an open without either leaves no entry for the
    // destructor to remove.
    bool m_bShared = false;
};

// Closes the descriptor on each early return of OpenMapped. Release gives it up without closing,
// once the FileObject takes it over.
struct FdGuard
{
    int fd = -1;
    ~FdGuard()
    {
        if (fd >= 0)
            close(fd);
    }
    int Release()
    {
        int f = fd;
        fd = -1;
        return f;
    }
};

// Sets ERROR_INVALID_HANDLE itself, so callers just return their failure value. The shared pointer
// keeps the descriptor open while the caller works with it, even if another thread closes the
// handle meanwhile.
std::shared_ptr<FileObject> FileOf(HANDLE h)
{
    auto file = zr::LookupHandleAs<FileObject>(h, zr::KernelKind::File);
    if (!file)
        SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

// Opens without following into a FIFO or device (O_NONBLOCK), then turns blocking back on.
int OpenRegular(const std::string& path, int flags, int& err)
{
    // The descriptor comes back still non-blocking; OpenMapped clears the flag after it has seen a
    // regular file. The error is handed out in err, so that later calls cannot overwrite it. The
    // mode 0666 matters only when the flags create a file, and the umask cuts it down.
    int fd;
    do
        fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    while (fd < 0 && errno == EINTR);
    err = fd < 0 ? errno : 0;
    return fd;
}

// ---------------------------------------------------------------------------------------------------------
// Find

struct FindObject : zr::KernelObject
{
    // Holds the complete result of a search, gathered and sorted by FindFirstFileA. FindNextFileA
    // only walks through it, so changes in the folder after the start do not show.
    FindObject() : zr::KernelObject(zr::KernelKind::Find) {}
    std::vector<WIN32_FIND_DATAA> m_entries;
    // Index of the entry to hand out next; m_lock guards it against two threads that continue the
    // same search.
    size_t m_next = 0;
    std::mutex m_lock;
};

// Trace of "a*c" on "abcbc": 'a' matches, the star is noted with "bcbc" left, 'b' is not 'c', so
// the star takes it. Then 'c' matches but the pattern ends with "bc" left, so the star takes that
// 'c' and the 'b' too, and the last 'c' ends both texts: a match.
bool WildMatch(const char* pattern, const char* name)
{
    // Iterative '*' matching with one back-track point; letters compare without case.
    const char* star = nullptr;
    // Start of the part of the name tried after the latest star; it moves on by one character at
    // each failed try.
    const char* resume = nullptr;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    while (*name)
    {
        if (*pattern == '*')
        {
            // A newer star replaces the older one. Going back to the older one could gain nothing,
            // since the newer star can take up any characters in between.
            star = pattern++;
            resume = name;
        }
        else if (*pattern == '?' || (*pattern && lower(*pattern) == lower(*name)))
        {
            ++pattern;
            ++name;
        }
        else if (star)
        {
            // Mismatch after a star: let the star take one more character and try the pattern
            // behind it again from there.
            pattern = star + 1;
            name = ++resume;
        }
        else
            return false;
    }
    // Stars left over at the end match the empty rest, so "a*" matches "a".
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

// Counts 100-nanosecond steps since 1601, split into a low and a high half. The start of 1970
// gives 116444736000000000, and 250 ns of a fraction add 2.
FILETIME FileTimeOf(const struct timespec& ts)
{
    // 11644473600 seconds lie between 1601-01-01 and 1970-01-01.
    int64_t ticks = (int64_t(ts.tv_sec) + 11644473600LL) * 10000000LL + ts.tv_nsec / 100;
    // Times before 1601 have no form in the unsigned result and become its earliest value.
    if (ticks < 0)
        ticks = 0;
    return FILETIME{DWORD(uint64_t(ticks)), DWORD(uint64_t(ticks) >> 32)};
}

// The path serves for the write check and the name for the leading dot. Folders are hidden by a
// leading dot too, except "." and "..", and are not marked read-only.
DWORD AttributesOf(const std::string& path, const std::string& name, const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY |
               ((name.size() > 1 && name[0] == '.' && name != "..") ? FILE_ATTRIBUTE_HIDDEN : 0);
    DWORD attrs = 0;
    if (access(path.c_str(), W_OK) != 0)
        attrs |= FILE_ATTRIBUTE_READONLY;
    if (!name.empty() && name[0] == '.')
        attrs |= FILE_ATTRIBUTE_HIDDEN;
    // FILE_ATTRIBUTE_NORMAL stands only alone, for a file with no other attribute.
    return attrs ? attrs : FILE_ATTRIBUTE_NORMAL;
}

// A path that ends in '/' gives an empty name, which is why GetFileAttributesA strips such slashes
// first.
std::string BaseName(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies a text into a caller's buffer with the size rules of GetCurrentDirectory.
DWORD GiveText(const std::string& text, DWORD nBufferLength, LPSTR lpBuffer)
{
    // Too small a buffer is left untouched and the result is the size needed with the terminator;
    // otherwise it is the length without it. For "/tmp/" a buffer of 5 gives 6 and no text, a
    // buffer of 6 gives 5 and the text.
    if (!lpBuffer || nBufferLength <= text.size())
        return DWORD(text.size() + 1);
    std::memcpy(lpBuffer, text.c_str(), text.size() + 1);
    return DWORD(text.size());
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Paths

namespace zr
{
void SetHomeFolderForTesting(const char* folder)
{
    // Null or an empty text takes the override away again.
    std::lock_guard<std::mutex> lock(g_homeLock);
    g_homeOverride = folder ? folder : "";
}
} // namespace zr

// Turns a Windows path into a POSIX one, with the home folder as the root of C:. With home
// "/home/u", "C:\Data\x.txt" becomes "/home/u/Data/x.txt", "data\x" becomes "data/x", and "/etc/x"
// passes unchanged. An empty result means there is no such place (null, a network share, another
// drive); callers must test for it before they use the path.
std::string MapWindowsPath(LPCSTR lpPath)
{
    if (!lpPath)
        return std::string();
    std::string path(lpPath);
    // "\\server\share": no network shares.
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\')
        return std::string();
    // "\folder": the root of the current drive, which is C:.
    const bool driveRoot = !path.empty() && path[0] == '\\';
    // driveRoot had to be read before this: once the backslashes are turned, "\x" could not be
    // told from the POSIX path "/x".
    std::replace(path.begin(), path.end(), '\\', '/');
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (!drive && !driveRoot)
        return path;
    // One fixed file lies outside the home folder. The test comes after the slashes are turned and
    // ignores case, so each spelling with single separators finds it.
    if (drive && Lower(path) == "c:/windows/system32/clientzr.bin")
        return "/etc/zr7400/ClientZR.bin";
    if (drive && path[0] != 'C' && path[0] != 'c')
        return std::string(); // no such drive
    std::string rest = drive ? path.substr(2) : path;
    // Takes off all leading slashes, so "C:\x", "C:\\x" and "C:x" lead to the same file, and "C:\"
    // alone leaves nothing and gives the home folder itself.
    size_t skip = rest.find_first_not_of('/');
    rest = skip == std::string::npos ? std::string() : rest.substr(skip);
    std::string home = HomeFolder();
    if (rest.empty())
        return home;
    // A home of "/" already ends in the separator; joining it the usual way would give "//".
    return home == "/" ? "/" + rest : home + "/" + rest;
}

// ---------------------------------------------------------------------------------------------------------
// File handles

namespace
{
// CreateFile on a path that is already mapped.
HANDLE OpenMapped(const std::string& path, DWORD dwDesiredAccess, DWORD dwShareMode,
                  DWORD dwCreationDisposition)
{
    // The range check relies on the five creation constants being consecutive. TRUNCATE_EXISTING
    // needs write access and is refused before anything is opened.
    if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING ||
        (dwCreationDisposition == TRUNCATE_EXISTING && !(dwDesiredAccess & GENERIC_WRITE)))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Only the two generic bits count. With neither, O_PATH gives a descriptor that fstat accepts
    // but that cannot read or write, so no read permission on the file is needed.
    const DWORD access = dwDesiredAccess & (GENERIC_READ | GENERIC_WRITE);
    const int flags = access == (GENERIC_READ | GENERIC_WRITE) ? O_RDWR
                      : access == GENERIC_WRITE                ? O_WRONLY
                      : access == GENERIC_READ                 ? O_RDONLY
                                                               : O_PATH;
    // O_PATH would make open ignore O_CREAT, so a creating open without access uses O_RDONLY
    // instead. O_EXCL makes an existing file show as EEXIST rather than opening it.
    const int createFlags = (flags == O_PATH ? O_RDONLY : flags) | O_CREAT | O_EXCL;
    // Declared before the lock so that it is destroyed after the lock is released: the destructor
    // of a FileObject that owns a descriptor takes g_shareLock itself, and a std::mutex cannot be
    // taken twice by one thread.
    auto file = std::make_shared<FileObject>();

    std::lock_guard<std::mutex> lock(g_shareLock);
    FdGuard fd;
    int err = 0;
    bool existed = false;
    switch (dwCreationDisposition)
    {
    case CREATE_NEW:
        fd.fd = OpenRegular(path, createFlags, err);
        break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
        // Learn whether it existed: create only when it does not (a file that vanishes between is retried).
        for (int attempt = 0; attempt < 8 && fd.fd < 0; ++attempt)
        {
            // Each try starts afresh: EEXIST sets existed, and if the file is gone by the second
            // open, the next try may create it. The limit of 8 also ends the loop for a link to
            // nothing, which O_EXCL calls existing although opening it gives ENOENT.
            existed = false;
            fd.fd = OpenRegular(path, createFlags, err);
            if (fd.fd < 0 && err == EEXIST)
            {
                existed = true;
                fd.fd = OpenRegular(path, flags, err);
                if (fd.fd < 0 && err == ENOENT)
                    continue;
            }
            break;
        }
        break;
    default:
        // OPEN_EXISTING and TRUNCATE_EXISTING. The file is not emptied by this open; that waits
        // until the sharing check below has passed.
        fd.fd = OpenRegular(path, flags, err);
        existed = true;
        break;
    }
    if (fd.fd < 0)
    {
        FailPath(err, path);
        return INVALID_HANDLE_VALUE;
    }
    // Asks the descriptor, not the path, so the file examined is the one opened even if the path
    // has come to mean another since.
    struct stat st;
    if (fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        // Folders, devices and pipes are not files.
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // The flag was only needed to keep the open from waiting. A descriptor from O_PATH does not
    // take F_SETFL and is left alone.
    if (flags != O_PATH)
        fcntl(fd.fd, F_SETFL, fcntl(fd.fd, F_GETFL) & ~O_NONBLOCK);

    const FileId id{st.st_dev, st.st_ino};
    const ShareEntry entry{access, dwShareMode & (FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)};
    // An open without read or write access neither checks the table nor takes the lock, so it
    // succeeds on a file that another open holds exclusively.
    if (access)
    {
        auto [first, last] = g_shares.equal_range(id);
        for (auto it = first; it != last; ++it)
        {
            if (Conflicts(entry, it->second))
            {
                SetLastError(ERROR_SHARING_VIOLATION);
                return INVALID_HANDLE_VALUE;
            }
        }
        // Other programs: an open without sharing excludes every other open.
        int how = ((entry.share & (FILE_SHARE_READ | FILE_SHARE_WRITE)) == 0 ? LOCK_EX : LOCK_SH) | LOCK_NB;
        // The lock is coarser than the table: sharing reading, writing or both all become LOCK_SH,
        // and only an open that shares neither takes LOCK_EX. It is advisory, so it binds only
        // programs that use flock too. LOCK_NB makes a held lock an error at once instead of a
        // wait.
        int rc;
        do
            rc = flock(fd.fd, how);
        while (rc != 0 && errno == EINTR);
        if (rc != 0)
        {
            SetLastError(errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : ErrorOf(errno));
            return INVALID_HANDLE_VALUE;
        }
    }
    // Emptied only now that the sharing check allowed it.
    if ((dwCreationDisposition == CREATE_ALWAYS && existed) || dwCreationDisposition == TRUNCATE_EXISTING)
    {
        // ftruncate needs a descriptor open for writing. CREATE_ALWAYS may come without write
        // access, and then the file is emptied through its path.
        int rc = (access & GENERIC_WRITE) ? ftruncate(fd.fd, 0) : truncate(path.c_str(), 0);
        if (rc != 0)
        {
            SetLastError(ErrorOf(errno));
            return INVALID_HANDLE_VALUE;
        }
    }
    // From here on the FileObject closes the descriptor, and the guard no longer does.
    file->m_fd = fd.Release();
    file->m_access = access;
    if (access)
    {
        // m_entry must equal the entry put in the table, because the destructor finds it again by
        // comparing the two.
        file->m_id = id;
        file->m_entry = entry;
        file->m_bShared = true;
        g_shares.emplace(id, entry);
    }
    HANDLE h = zr::RegisterHandle(file);
    // The last error carries news on success too: ERROR_ALREADY_EXISTS with a valid handle says
    // that the file was there before. It is set after the handle is registered, so that nothing in
    // between overwrites it.
    SetLastError((existed && (dwCreationDisposition == OPEN_ALWAYS || dwCreationDisposition == CREATE_ALWAYS))
                     ? ERROR_ALREADY_EXISTS
                     : NO_ERROR);
    return h;
}

} // namespace

static BOOL CopyMapped(const std::string& from, const std::string& to, BOOL bFailIfExists);

// The security attributes, the flags and the template handle have no effect here; only access,
// sharing and creation mode reach OpenMapped.
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD, HANDLE)
{
    std::string path = MapWindowsPath(lpFileName);
    if (path.empty())
    {
        // A null or empty name is a wrong argument; a name that maps to nothing, such as one on
        // another drive, is a path that does not exist.
        SetLastError(lpFileName && *lpFileName ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return OpenMapped(path, dwDesiredAccess, dwShareMode, dwCreationDisposition);
}

namespace
{
// Reads or writes the whole count, again after interrupts; a short read ends at the end of the file, a write
// that makes no progress means a full disk.
template <bool Write, class Buffer>
BOOL TransferAll(HANDLE hFile, Buffer lpBuffer, DWORD nCount, LPDWORD lpnDone, LPOVERLAPPED lpOverlapped)
{
    if (lpnDone)
        *lpnDone = 0;
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    // Overlapped transfers are not supported. A null buffer is accepted only with a count of 0.
    if (lpOverlapped || (!lpBuffer && nCount))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Checked here so that a missing right gives ERROR_ACCESS_DENIED; the system call would fail
    // with EBADF, which ErrorOf turns into ERROR_INVALID_HANDLE.
    if (!(file->m_access & (Write ? GENERIC_WRITE : GENERIC_READ)))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DWORD done = 0;
    // Asking for 100 bytes with 60 left reads 60, then 0, and ends with TRUE and a count of 60. At
    // the end of the file the result is TRUE with a count of 0.
    while (done < nCount)
    {
        ssize_t n;
        // Chosen at compile time, because the writing buffer is const and the cast for reading
        // would not compile for it.
        if constexpr (Write)
            n = write(file->m_fd, static_cast<const char*>(lpBuffer) + done, nCount - done);
        else
            n = read(file->m_fd, static_cast<char*>(lpBuffer) + done, nCount - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (Write && n == 0))
        {
            // What was transferred before the failure is still reported, and the file position has
            // moved by as much.
            SetLastError(n == 0 ? ERROR_DISK_FULL : ErrorOf(errno));
            if (lpnDone)
                *lpnDone = done;
            return FALSE;
        }
        if (n == 0)
            break; // end of the file
        done += DWORD(n);
    }
    if (lpnDone)
        *lpnDone = done;
    return TRUE;
}
} // namespace

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped)
{
    return TransferAll<false>(hFile, lpBuffer, nNumberOfBytesToRead, lpNumberOfBytesRead, lpOverlapped);
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped)
{
    return TransferAll<true>(hFile, lpBuffer, nNumberOfBytesToWrite, lpNumberOfBytesWritten, lpOverlapped);
}

namespace
{
// Moves the position of an open file; false (with the error set) when the target is before the start.
bool MovePointer(const FileObject& file, int64_t distance, DWORD method, int64_t& position)
{
    int64_t base = 0;
    if (method == FILE_CURRENT)
        base = lseek(file.m_fd, 0, SEEK_CUR);
    else if (method == FILE_END)
    {
        struct stat st;
        // A failure gives -1 and leaves errno set, like the failing lseek above, so one check
        // below serves both.
        base = fstat(file.m_fd, &st) == 0 ? int64_t(st.st_size) : -1;
    }
    else if (method != FILE_BEGIN)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (base < 0)
    {
        SetLastError(ErrorOf(errno));
        return false;
    }
    // Tested before adding, so the sum cannot overflow; a negative distance cannot overflow, as
    // base is at least 0. A target too large is refused with the same error as one before the
    // start.
    if ((distance < 0 && base + distance < 0) || (distance > 0 && base > INT64_MAX - distance))
    {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return false;
    }
    // May lie past the end: lseek allows it, and the file grows only when something is written
    // there.
    position = base + distance;
    if (lseek(file.m_fd, position, SEEK_SET) < 0)
    {
        SetLastError(ErrorOf(errno));
        return false;
    }
    return true;
}

int64_t CurrentPosition(const FileObject& file)
{
    return lseek(file.m_fd, 0, SEEK_CUR);
}
} // namespace

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, LONG* lpDistanceToMoveHigh, DWORD dwMoveMethod)
{
    auto file = FileOf(hFile);
    if (!file)
        return INVALID_SET_FILE_POINTER;
    // With a high part the two halves form one signed 64-bit number: high -1 and low -16 give -16.
    // The casts through uint32_t keep the sign of the low half from spilling into the high one.
    // Without a high part the low value is itself signed.
    int64_t distance =
        lpDistanceToMoveHigh
            ? int64_t((uint64_t(uint32_t(*lpDistanceToMoveHigh)) << 32) | uint32_t(lDistanceToMove))
            : int64_t(lDistanceToMove);
    // Kept to undo the move if the new position cannot be reported.
    int64_t before = CurrentPosition(*file);
    int64_t position = 0;
    if (!MovePointer(*file, distance, dwMoveMethod, position))
        return INVALID_SET_FILE_POINTER;
    // The limit is 0xFFFFFFFE and not 0xFFFFFFFF, because the latter is INVALID_SET_FILE_POINTER
    // and would read as a failure.
    if (!lpDistanceToMoveHigh && position > int64_t(0xFFFFFFFEu))
    {
        // The caller could not see the position's high part.
        lseek(file->m_fd, before, SEEK_SET);
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (lpDistanceToMoveHigh)
        *lpDistanceToMoveHigh = LONG(uint64_t(position) >> 32);
    // With a high part, a valid low half can equal INVALID_SET_FILE_POINTER; the caller tells the
    // two apart by the last error, so it must be cleared.
    SetLastError(NO_ERROR);
    return DWORD(uint64_t(position));
}

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                      DWORD dwMoveMethod)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    int64_t position = 0;
    if (!MovePointer(*file, liDistanceToMove.QuadPart, dwMoveMethod, position))
        return FALSE;
    if (lpNewFilePointer)
        lpNewFilePointer->QuadPart = position;
    return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(hFile, &size))
        return INVALID_FILE_SIZE;
    // A file of 5368709120 bytes (5 GiB) gives 1 here and 1073741824 as the result.
    if (lpFileSizeHigh)
        *lpFileSizeHigh = DWORD(uint64_t(size.QuadPart) >> 32);
    // A low half equal to INVALID_FILE_SIZE is a valid size; only the cleared last error shows
    // that.
    SetLastError(NO_ERROR);
    return DWORD(uint64_t(size.QuadPart));
}

BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    struct stat st;
    // Needs no read or write access, so it also works on a handle opened only to examine the file.
    if (!lpFileSize || fstat(file->m_fd, &st) != 0)
    {
        SetLastError(lpFileSize ? ErrorOf(errno) : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    lpFileSize->QuadPart = st.st_size;
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    if (!(file->m_access & GENERIC_WRITE))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (fsync(file->m_fd) != 0)
    {
        SetLastError(ErrorOf(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL SetEndOfFile(HANDLE hFile)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    if (!(file->m_access & GENERIC_WRITE))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The file ends where the position stands: a longer file is cut, a shorter one grows with zero
    // bytes.
    int64_t position = CurrentPosition(*file);
    if (position < 0 || ftruncate(file->m_fd, position) != 0)
    {
        SetLastError(ErrorOf(errno));
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------
// Folders and names

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
    std::string path = MapWindowsPath(lpPathName);
    if (path.empty())
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (mkdir(path.c_str(), 0777) != 0)
    {
        // Two cases differ from ErrorOf: an existing name of any kind gives ERROR_ALREADY_EXISTS,
        // and ENOENT means that a folder above is missing, since only the last one is created
        // here.
        if (errno == EEXIST)
            SetLastError(ERROR_ALREADY_EXISTS);
        else if (errno == ENOENT)
            SetLastError(ERROR_PATH_NOT_FOUND);
        else
            SetLastError(ErrorOf(errno));
        return FALSE;
    }
    return TRUE;
}

// Creates the missing folders above as well. Unlike its neighbours it returns the error code
// itself, and sets the last error to the same value. Relative paths are refused.
int SHCreateDirectoryExA(HWND, LPCSTR pszPath, const SECURITY_ATTRIBUTES*)
{
    std::string path = MapWindowsPath(pszPath);
    if (path.empty() || path[0] != '/')
    {
        SetLastError(ERROR_BAD_PATHNAME);
        return ERROR_BAD_PATHNAME;
    }
    // Without this the last step of the loop would be the name with its slash, and a file in the
    // way would not be recognised as the last part.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
    {
        int rc = S_ISDIR(st.st_mode) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
        SetLastError(rc);
        return rc;
    }
    // Stops at each slash and at the end: for "/a/b" it makes "/a" at pos 2 and "/a/b" at pos 4.
    // Folders made before a failure stay.
    for (size_t pos = 1; pos <= path.size(); ++pos)
    {
        if (pos != path.size() && path[pos] != '/')
            continue;
        std::string part = path.substr(0, pos);
        // A folder that exists already is fine, whether it was there before or another program has
        // just made it.
        if (mkdir(part.c_str(), 0777) == 0 || (errno == EEXIST && IsDirectory(part)))
            continue;
        // EEXIST here means that something other than a folder has the name: as the last part it
        // is an existing file, further up it makes the path impossible.
        int rc = errno == EEXIST ? (pos == path.size() ? ERROR_FILE_EXISTS : ERROR_PATH_NOT_FOUND)
                 : errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                       : int(ErrorOf(errno));
        SetLastError(rc);
        return rc;
    }
    SetLastError(ERROR_SUCCESS);
    return ERROR_SUCCESS;
}

DWORD GetFileAttributesA(LPCSTR lpFileName)
{
    std::string path = MapWindowsPath(lpFileName);
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0)
    {
        if (path.empty())
            SetLastError(ERROR_PATH_NOT_FOUND);
        else
            FailPath(errno, path);
        return INVALID_FILE_ATTRIBUTES;
    }
    // Only after stat, so that a file named with a trailing slash still fails. BaseName needs the
    // slashes gone to see a leading dot.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return AttributesOf(path, BaseName(path), st);
}

BOOL DeleteFileA(LPCSTR lpFileName)
{
    std::string path = MapWindowsPath(lpFileName);
    struct stat st;
    // lstat looks at a link itself, so a link whose target is gone can still be deleted.
    if (path.empty() || lstat(path.c_str(), &st) != 0)
    {
        if (path.empty())
            SetLastError(ERROR_PATH_NOT_FOUND);
        else
            FailPath(errno, path);
        return FALSE;
    }
    if (S_ISDIR(st.st_mode))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // unlink would remove the name of an open file without complaint, so the sharing rule is
    // enforced here. Only opens made by this program are known.
    if (HeldWithoutDeleteShare(path))
    {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (unlink(path.c_str()) != 0)
    {
        FailPath(errno, path);
        return FALSE;
    }
    return TRUE;
}

BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists)
{
    std::string from = MapWindowsPath(lpExistingFileName);
    std::string to = MapWindowsPath(lpNewFileName);
    if (from.empty() || to.empty())
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return CopyMapped(from, to, bFailIfExists);
}

static BOOL CopyMapped(const std::string& fromPath, const std::string& toPath, BOOL bFailIfExists)
{
    HANDLE from = OpenMapped(fromPath, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (from == INVALID_HANDLE_VALUE)
        return FALSE;
    // Shares nothing, so copying a file onto itself fails: this open conflicts with the source
    // handle, and OpenMapped checks that before it empties the file.
    HANDLE to = OpenMapped(toPath, GENERIC_WRITE, 0, bFailIfExists ? CREATE_NEW : CREATE_ALWAYS);
    if (to == INVALID_HANDLE_VALUE)
    {
        DWORD err = GetLastError();
        CloseHandle(from);
        SetLastError(err == ERROR_FILE_EXISTS ? ERROR_FILE_EXISTS : err);
        return FALSE;
    }
    std::vector<char> buffer(1 << 16);
    BOOL ok = TRUE;
    for (;;)
    {
        // A file of 100000 bytes goes in blocks of 65536 and 34464; the third read gives 0 and
        // ends the loop.
        DWORD got = 0, put = 0;
        if (!ReadFile(from, buffer.data(), DWORD(buffer.size()), &got, nullptr))
        {
            ok = FALSE;
            break;
        }
        if (got == 0)
            break;
        if (!WriteFile(to, buffer.data(), got, &put, nullptr))
        {
            ok = FALSE;
            break;
        }
    }
    // Saved before the handles are closed, as those calls may set the last error themselves.
    DWORD err = GetLastError();
    CloseHandle(from);
    CloseHandle(to);
    if (!ok)
    {
        // No half copy is left behind.
        unlink(toPath.c_str());
        SetLastError(err);
        return FALSE;
    }
    SetLastError(NO_ERROR);
    return TRUE;
}

BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName)
{
    std::string from = MapWindowsPath(lpExistingFileName);
    std::string to = MapWindowsPath(lpNewFileName);
    struct stat st;
    if (from.empty() || to.empty())
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (lstat(from.c_str(), &st) != 0)
    {
        FailPath(errno, from);
        return FALSE;
    }
    if (HeldWithoutDeleteShare(from))
    {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    // Refuses an existing target in one step with the rename, so no file that appears in between
    // is overwritten.
    int rc = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS))
    {
        // A filesystem without "no replace": check, then rename.
        struct stat target;
        // rc is still non-zero here, so setting errno leads to the same answer below as a refusal
        // by the system.
        if (lstat(to.c_str(), &target) == 0)
            errno = EEXIST;
        else
            rc = rename(from.c_str(), to.c_str());
    }
    if (rc == 0)
        return TRUE;
    if (errno == EEXIST)
    {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    // A rename cannot cross filesystems, so a regular file is copied and then deleted. Folders,
    // links and the like fall through and fail with ERROR_NOT_SAME_DEVICE.
    if (errno == EXDEV && S_ISREG(st.st_mode))
    {
        if (!CopyMapped(from, to, TRUE))
            return FALSE;
        // If the source cannot be removed, the copy is taken away again, so that the file does not
        // end up in both places. The error is saved first, because the second unlink may change
        // errno.
        if (unlink(from.c_str()) != 0)
        {
            int e = errno;
            unlink(to.c_str());
            SetLastError(ErrorOf(e));
            return FALSE;
        }
        return TRUE;
    }
    // The source was found above, so ENOENT normally speaks of the target's folder, and the target
    // is the path to judge.
    FailPath(errno, errno == ENOENT ? to : from);
    return FALSE;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName)
{
    std::string path = MapWindowsPath(lpPathName);
    if (path.empty())
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (rmdir(path.c_str()) != 0)
    {
        // POSIX lets rmdir report a folder with contents by either code.
        if (errno == ENOTEMPTY || errno == EEXIST)
            SetLastError(ERROR_DIR_NOT_EMPTY);
        else if (errno == ENOTDIR)
            SetLastError(IsDirectory(ParentOf(path)) ? ERROR_DIRECTORY : ERROR_PATH_NOT_FOUND);
        else
            FailPath(errno, path);
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------
// Searches

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData)
{
    std::string path = MapWindowsPath(lpFileName);
    if (!lpFindFileData || path.empty())
    {
        SetLastError(lpFindFileData ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path that ends in a slash names no entry to look for.
    if (pattern.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // On Windows "*.*" means all names, also those without a dot, which WildMatch would leave out.
    if (pattern == "*.*")
        pattern = "*";
    DIR* dir = opendir(folder.c_str());
    if (!dir)
    {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorOf(errno));
        return INVALID_HANDLE_VALUE;
    }
    auto find = std::make_shared<FindObject>();
    while (struct dirent* e = readdir(dir))
    {
        std::string name = e->d_name;
        // A name must fit cFileName together with its terminator; longer ones are left out of the
        // result.
        if (name.size() >= MAX_PATH || !WildMatch(pattern.c_str(), name.c_str()))
            continue;
        std::string full = folder == "/" ? "/" + name : folder + "/" + name;
        struct stat st;
        // stat describes the target of a link; if the target is missing, lstat describes the link
        // itself, so that it is still listed.
        if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0)
            continue; // vanished meanwhile
        WIN32_FIND_DATAA data{};
        data.dwFileAttributes = AttributesOf(full, name, st);
        data.ftCreationTime = FileTimeOf(st.st_ctim);
        data.ftLastAccessTime = FileTimeOf(st.st_atim);
        data.ftLastWriteTime = FileTimeOf(st.st_mtim);
        uint64_t size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
        data.nFileSizeHigh = DWORD(size >> 32);
        data.nFileSizeLow = DWORD(size);
        std::memcpy(data.cFileName, name.c_str(), name.size() + 1);
        find->m_entries.push_back(data);
    }
    closedir(dir);
    // readdir also gives "." and "..", so "*" finds these two even in an empty folder; a narrower
    // pattern may find nothing.
    if (find->m_entries.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // readdir has no fixed order. Names that differ only in case are ordered by their bytes, so
    // "A.txt" comes before "a.txt" every time.
    std::sort(find->m_entries.begin(), find->m_entries.end(),
              [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b)
              {
                  int c = strcasecmp(a.cFileName, b.cFileName);
                  return c != 0 ? c < 0 : std::strcmp(a.cFileName, b.cFileName) < 0;
              });
    *lpFindFileData = find->m_entries[0];
    // The first entry goes out with this call; FindNextFileA continues with the second.
    find->m_next = 1;
    SetLastError(NO_ERROR);
    return zr::RegisterHandle(find);
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData)
{
    auto find = zr::LookupHandleAs<FindObject>(hFindFile, zr::KernelKind::Find);
    if (!find || !lpFindFileData)
    {
        SetLastError(find ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(find->m_lock);
    if (find->m_next >= find->m_entries.size())
    {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *lpFindFileData = find->m_entries[find->m_next++];
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile)
{
    // The kind is checked first, so that a file handle passed by mistake is refused and stays
    // open.
    if (!zr::LookupHandleAs<FindObject>(hFindFile, zr::KernelKind::Find) || !zr::ReleaseHandle(hFindFile))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------
// The program, the current and the temporary folder

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    if (hModule && hModule != GetModuleHandleA(nullptr))
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    char buf[4096];
    // readlink adds no terminator, so the text is built from the length it returns.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
    {
        SetLastError(ERROR_GEN_FAILURE);
        return 0;
    }
    std::string exe(buf, size_t(n));
    // Only the file name comes from the link; the folder is the one that ProgramFolder gives.
    std::string path = zr::ProgramFolder();
    path = (path == "/" ? "" : path) + "/" + BaseName(exe);
    if (!lpFilename || nSize == 0)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() < nSize)
    {
        std::memcpy(lpFilename, path.c_str(), path.size() + 1);
        SetLastError(NO_ERROR);
        return DWORD(path.size());
    }
    // Too small a buffer gets the start of the path with a terminator, and the result is nSize: a
    // path of 20 characters in a buffer of 10 gives 9 characters and returns 10.
    std::memcpy(lpFilename, path.c_str(), nSize - 1);
    lpFilename[nSize - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer)
{
    std::vector<char> buf(4096);
    while (!getcwd(buf.data(), buf.size()))
    {
        // Only ERANGE means that the buffer was too small; it doubles until it is past 1 MiB, then
        // the call gives up.
        if (errno != ERANGE || buf.size() > (1u << 20))
        {
            SetLastError(ErrorOf(errno));
            return 0;
        }
        buf.resize(buf.size() * 2);
    }
    return GiveText(buf.data(), nBufferLength, lpBuffer);
}

BOOL SetCurrentDirectoryA(LPCSTR lpPathName)
{
    std::string path = MapWindowsPath(lpPathName);
    if (path.empty() || chdir(path.c_str()) != 0)
    {
        // With an empty path chdir did not run and errno means nothing, so that case is tested
        // first.
        SetLastError(path.empty() || errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                                         : ErrorOf(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer)
{
    const char* env = std::getenv("TMPDIR");
    // TMPDIR counts only when it is absolute and an existing folder.
    std::string folder = (env && env[0] == '/' && IsDirectory(env)) ? env : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return GiveText(folder, nBufferLength, lpBuffer);
}

// ---------------------------------------------------------------------------------------------------------
// CFile

CFile::~CFile()
{
    Close();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    // An earlier file is closed first, and stays closed even if the new open fails.
    Close();
    DWORD access = 0;
    switch (nOpenFlags & 3)
    {
    case modeRead:
        access = GENERIC_READ;
        break;
    case modeWrite:
        access = GENERIC_WRITE;
        break;
    case modeReadWrite:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD share = 0;
    // The flags say what is denied, CreateFile takes what is shared, so each case is turned round:
    // denying writing shares reading. None shares deletion, so DeleteFileA and MoveFileA refuse a
    // file that is open here.
    switch (nOpenFlags & 0x70)
    {
    case shareDenyWrite:
        share = FILE_SHARE_READ;
        break;
    case shareDenyRead:
        share = FILE_SHARE_WRITE;
        break;
    case shareDenyNone:
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        break;
    default: // shareCompat, shareExclusive
        share = 0;
        break;
    }
    DWORD creation = OPEN_EXISTING;
    // modeNoTruncate has an effect only together with modeCreate; without modeCreate the file must
    // exist and keeps its content.
    if (nOpenFlags & modeCreate)
        creation = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    HANDLE h = CreateFileA(lpszFileName, access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    m_hFile = h;
    return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    DWORD got = 0;
    // A result of 0 can mean the end of the file or a failure.
    if (!ReadFile(m_hFile, lpBuf, nCount, &got, nullptr))
        return 0;
    return got;
}

BOOL CFile::Write(const void* lpBuf, UINT nCount)
{
    DWORD put = 0;
    return WriteFile(m_hFile, lpBuf, nCount, &put, nullptr) && put == nCount;
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LARGE_INTEGER distance, position;
    distance.QuadPart = lOff;
    // nFrom goes on unchanged as the move method, so its values must be those of FILE_BEGIN,
    // FILE_CURRENT and FILE_END. A failure returns all bits set.
    if (!SetFilePointerEx(m_hFile, distance, &position, nFrom))
        return ULONGLONG(-1);
    return ULONGLONG(position.QuadPart);
}

ULONGLONG CFile::GetPosition() const
{
    auto file = FileOf(m_hFile);
    if (!file)
        return 0;
    int64_t position = CurrentPosition(*file);
    // A failure gives 0, the same as the start of the file.
    return position < 0 ? 0 : ULONGLONG(position);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size;
    return GetFileSizeEx(m_hFile, &size) ? ULONGLONG(size.QuadPart) : 0;
}

BOOL CFile::SetLength(ULONGLONG dwNewLen)
{
    auto file = FileOf(m_hFile);
    if (!file)
        return FALSE;
    // The upper limit keeps the length from turning negative in the signed off_t.
    if (!(file->m_access & GENERIC_WRITE) || dwNewLen > ULONGLONG(INT64_MAX))
    {
        SetLastError(file->m_access & GENERIC_WRITE ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // As the file's end moves, the position goes there too.
    if (ftruncate(file->m_fd, off_t(dwNewLen)) != 0 || lseek(file->m_fd, off_t(dwNewLen), SEEK_SET) < 0)
    {
        SetLastError(ErrorOf(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL CFile::Flush()
{
    return FlushFileBuffers(m_hFile);
}

void CFile::Close()
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        CloseHandle(m_hFile);
    // Marks the object as closed, so that a second Close, such as the one from the destructor,
    // does nothing.
    m_hFile = INVALID_HANDLE_VALUE;
}
