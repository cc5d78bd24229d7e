// The registry functions over the settings file (see regstore.h for its image).
#include "afxreg.h"
#include "regstore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

using zr::reg::Key;
using zr::reg::Store;
using zr::reg::Value;

namespace
{
// Answers the Win32 registry calls from an in-memory map of keys that mirrors one file on disk.
// S() holds the shared state: the store, the open handles and the lock that guards both. A call
// that needs a key loads the file on first use and turns its handle into a lower-case path through
// LoadAndResolve. A change is made on a full copy of the store, and Commit writes that copy to
// disk before making it current, so memory never runs ahead of the file. Handles keep a path and a
// serial number instead of a pointer, so they survive the store being replaced.
struct OpenKey
{
    std::string lowerPath;
    uint64_t serial;
    REGSAM access;
};

struct State
{
    std::mutex lock;
    std::string fileOverride;
    bool loaded = false;
    // False when an existing file could not be read (or kept aside): then nothing may replace it.
    bool writable = true;
    Store store;
    uint64_t nextSerial = 1;
    std::unordered_map<uintptr_t, OpenKey> openKeys;
    uintptr_t nextHandle = 0x20000;
};

// Built on first use, so the registry calls also work during the static initialization of other
// files.
State& S()
{
    static State s;
    return s;
}

// A relative HOME is ignored, since the result would depend on the current folder; the password
// database is asked next.
std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    if (struct passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

// XDG_CONFIG_HOME counts only when absolute: /x gives /x/zr7400/registry.dat, while unset or
// relative falls back to .config in the home folder.
std::string DefaultFile()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base = (xdg && xdg[0] == '/') ? std::string(xdg) : HomeFolder() + "/.config";
    return base + "/zr7400/registry.dat";
}

std::string FileOf(const State& s)
{
    return s.fileOverride.empty() ? DefaultFile() : s.fileOverride;
}

void Warn(const std::string& what, const std::string& path)
{
    std::fprintf(stderr, "settings store: %s: %s\n", what.c_str(), path.c_str());
}

bool MakeFolders(const std::string& file)
{
    std::string folder = file.substr(0, file.rfind('/'));
    // Creates each level from the top down. For /a/b/f the folder is /a/b, so pos 2 makes /a and
    // pos 4 makes /a/b; starting at 1 skips the leading slash. Levels that exist already are
    // accepted.
    for (size_t pos = 1; pos <= folder.size(); ++pos)
    {
        if (pos == folder.size() || folder[pos] == '/')
        {
            std::string part = folder.substr(0, pos);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    return true;
}

// Writes the image to a temporary file beside the store, makes it durable, and renames it over the store.
bool WriteAtomically(const std::string& file, const std::vector<uint8_t>& image)
{
    if (!MakeFolders(file))
        return false;
    // It lies in the store's own folder because rename replaces a file atomically only within one
    // file system; the process id keeps two processes from sharing it.
    std::string temp = file + ".tmp-" + std::to_string(getpid());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    // write may take only part of the data, so the loop goes on from what is done. An early exit
    // leaves done short, which fails the check below.
    while (done < image.size())
    {
        ssize_t n = write(fd, image.data() + done, image.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    // The data must be on disk before the rename, or a crash could leave the store's name on an
    // incomplete file.
    bool ok = done == image.size() && fsync(fd) == 0;
    // close stands first so that it runs even when ok is already false; its own error also counts
    // as a failed write.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp.c_str(), file.c_str()) != 0)
    {
        unlink(temp.c_str());
        return false;
    }
    std::string folder = file.substr(0, file.rfind('/'));
    // Syncing the folder makes the rename itself durable. Errors are ignored here because the new
    // file is already in place.
    int dfd = open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0)
    {
        fsync(dfd);
        close(dfd);
    }
    return true;
}

void EnsureLoaded(State& s)
{
    if (s.loaded)
        return;
    // Set before reading, so a failed load is not tried again on each call; SetRegistryFile clears
    // it to force a new load.
    s.loaded = true;
    s.writable = true;
    s.store.clear();
    // The root lives under the empty path, so HKEY_CURRENT_USER has a key to work on even when
    // there is no file yet.
    Key root;
    root.serial = s.nextSerial++;
    s.store.emplace("", std::move(root));

    std::string file = FileOf(s);
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        // A missing file is the normal first start and stays writable. After any other error,
        // saving would replace settings that were never read.
        if (errno != ENOENT)
        {
            Warn(std::string("cannot read the settings file (") + std::strerror(errno) +
                     "), settings are not saved",
                 file);
            s.writable = false;
        }
        return;
    }
    std::vector<uint8_t> image;
    bool readOk = true;
    uint8_t buf[65536];
    for (;;)
    {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            readOk = false;
            break;
        }
        if (n == 0)
            break;
        image.insert(image.end(), buf, buf + n);
        // Bounds the memory used: reading stops at most one buffer past the limit.
        if (image.size() > zr::reg::kMaxFileSize)
            break; // too large to be ours: damaged
    }
    close(fd);
    if (!readOk)
    {
        Warn("cannot read the settings file, settings are not saved", file);
        s.writable = false;
        return;
    }
    // Parsed into a separate store, so whatever a failed parse leaves behind never reaches the
    // current one.
    Store parsed;
    if (zr::reg::ParseImage(image.data(), image.size(), parsed, s.nextSerial))
    {
        s.store = std::move(parsed);
        return;
    }
    // Damaged or not ours: keep it for the user and start with empty keys.
    std::string aside = file + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    // A second damaged file within the same second gets -1 after the time, the next one -2, so
    // earlier copies are kept.
    for (int i = 1; access(aside.c_str(), F_OK) == 0 && i < 1000; ++i)
        aside = file + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr))) + "-" +
                std::to_string(i);
    if (rename(file.c_str(), aside.c_str()) == 0)
        Warn("damaged settings file kept aside as " + aside + ", settings start empty", file);
    else
    {
        Warn("damaged settings file cannot be kept aside, settings are not saved", file);
        s.writable = false;
    }
}

// Makes the changed store the current one when it reaches the file.
LONG Commit(State& s, Store&& changed)
{
    // On failure the changed copy is dropped and the current store stays as it was, still matching
    // the file.
    if (!s.writable || !WriteAtomically(FileOf(s), zr::reg::SerializeImage(changed)))
        return ERROR_CANTWRITE;
    s.store = std::move(changed);
    return ERROR_SUCCESS;
}

// The key a handle stands for: its lower-case path and access. HKEY_CURRENT_USER is the root.
LONG Resolve(State& s, HKEY hKey, std::string& lowerPath, REGSAM& access)
{
    if (hKey == HKEY_CURRENT_USER)
    {
        lowerPath.clear();
        access = KEY_ALL_ACCESS;
        return ERROR_SUCCESS;
    }
    auto it = s.openKeys.find(reinterpret_cast<uintptr_t>(hKey));
    if (it == s.openKeys.end())
        return ERROR_INVALID_HANDLE;
    // The path alone is not enough: if a key with serial 5 is deleted and created again with
    // serial 9, a handle holding 5 must report the deletion, not reach the new key.
    auto key = s.store.find(it->second.lowerPath);
    if (key == s.store.end() || key->second.serial != it->second.serial)
        return ERROR_KEY_DELETED;
    lowerPath = it->second.lowerPath;
    access = it->second.access;
    return ERROR_SUCCESS;
}

// Splits a subkey path at '\' (empty names are skipped) and checks each name's length.
bool SplitNames(LPCSTR lpSubKey, std::vector<std::string>& names)
{
    names.clear();
    if (!lpSubKey)
        return true;
    std::string all(lpSubKey);
    size_t start = 0;
    // For a\b the names are cut at 0 to 1 and 2 to 3; start then becomes 4, past the size of 3,
    // and the loop ends. A null or empty path gives no names and so means the key itself.
    while (start <= all.size())
    {
        size_t end = all.find('\\', start);
        if (end == std::string::npos)
            end = all.size();
        if (end > start)
        {
            if (end - start > zr::reg::kMaxNameLength)
                return false;
            names.push_back(all.substr(start, end - start));
        }
        start = end + 1;
    }
    return true;
}

// The root's path is empty, so its children get no leading backslash.
std::string Join(const std::string& base, const std::string& name)
{
    return base.empty() ? name : base + "\\" + name;
}

// With the state locked: loads the store, resolves the handle and checks that it grants `need`.
LONG LoadAndResolve(State& s, HKEY hKey, REGSAM need, std::string& lowerPath, REGSAM* pAccess = nullptr)
{
    EnsureLoaded(s);
    REGSAM access = 0;
    if (LONG rc = Resolve(s, hKey, lowerPath, access); rc != ERROR_SUCCESS)
        return rc;
    // Every bit of need must have been granted when the handle was opened; a need of 0 checks only
    // that the handle and its key still exist.
    if ((access & need) != need)
        return ERROR_ACCESS_DENIED;
    if (pAccess)
        *pAccess = access;
    return ERROR_SUCCESS;
}

// The lower-case path of a subkey below a key; FALSE when a name is too long.
bool AppendSubKey(std::string& lowerPath, LPCSTR lpSubKey)
{
    std::vector<std::string> names;
    if (!SplitNames(lpSubKey, names))
        return false;
    // Builds the path without looking at the store, so callers must still check that the key
    // exists.
    for (const std::string& name : names)
        lowerPath = Join(lowerPath, zr::reg::Lower(name));
    return true;
}

HKEY NewHandle(State& s, const std::string& lowerPath, REGSAM access)
{
    // Numbers run 0x20000, 0x20004 and so on and are not reused after closing, so a closed handle
    // cannot come to mean another key.
    uintptr_t value = s.nextHandle;
    s.nextHandle += 4;
    // The key must already be in the current store, since at() throws otherwise; creation
    // therefore commits first.
    s.openKeys[value] = OpenKey{lowerPath, s.store.at(lowerPath).serial, access};
    return reinterpret_cast<HKEY>(value);
}

// A null name and an empty one mean the same value. The pointer leads into the store, so it is
// valid only under the lock and until the next Commit.
Value* FindValue(State& s, const std::string& lowerPath, LPCSTR lpValueName)
{
    Key& key = s.store.at(lowerPath);
    auto it = key.values.find(zr::reg::Lower(lpValueName ? lpValueName : ""));
    return it == key.values.end() ? nullptr : &it->second;
}
} // namespace

namespace zr
{
// Nothing has to be saved before switching, because each change reached the old file when it was
// made.
void SetRegistryFile(const std::string& path)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    s.fileOverride = path;
    s.loaded = false;
    s.store.clear();
}

std::string RegistryFile()
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    return FileOf(s);
}
} // namespace zr

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired,
                     LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    std::string base;
    REGSAM access = 0;
    // No right is required yet: opening existing keys needs none, and KEY_CREATE_SUB_KEY is
    // checked at the first missing one.
    if (LONG rc = LoadAndResolve(s, hKey, 0, base, &access); rc != ERROR_SUCCESS)
        return rc;
    std::vector<std::string> names;
    if (!SplitNames(lpSubKey, names))
        return ERROR_INVALID_PARAMETER;

    // Display and lower-case paths of every key on the way down; the missing ones are created.
    std::string display = s.store.at(base).path;
    std::string lower = base;
    Store changed;
    bool creates = false;
    for (const std::string& name : names)
    {
        display = Join(display, name);
        lower = Join(lower, zr::reg::Lower(name));
        // Searching the unchanged store is enough, as the keys added in this loop lie above the
        // name now being looked up.
        auto it = s.store.find(lower);
        if (it != s.store.end())
        {
            // With Software stored, a request for SOFTWARE\New creates Software\New.
            display = it->second.path; // keep the case it was created with
            continue;
        }
        // The store is copied once, at the first missing key, so plain opening costs no copy or
        // write. All missing levels then go into one Commit and appear together or not at all.
        if (!creates)
        {
            if (!(access & KEY_CREATE_SUB_KEY))
                return ERROR_ACCESS_DENIED;
            changed = s.store;
            creates = true;
        }
        Key key;
        key.path = display;
        key.serial = s.nextSerial++;
        changed.emplace(lower, std::move(key));
    }
    if (creates)
    {
        if (LONG rc = Commit(s, std::move(changed)); rc != ERROR_SUCCESS)
            return rc;
    }
    *phkResult = NewHandle(s, lower, samDesired);
    if (lpdwDisposition)
        *lpdwDisposition = creates ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    std::string lower;
    if (LONG rc = LoadAndResolve(s, hKey, 0, lower); rc != ERROR_SUCCESS)
        return rc;
    if (!AppendSubKey(lower, lpSubKey))
        return ERROR_INVALID_PARAMETER;
    if (s.store.find(lower) == s.store.end())
        return ERROR_FILE_NOT_FOUND;
    *phkResult = NewHandle(s, lower, samDesired);
    return ERROR_SUCCESS;
}

// Forgets only the handle; the key and the file are untouched. The root is not in the handle
// table, so closing it simply succeeds.
LONG RegCloseKey(HKEY hKey)
{
    if (hKey == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.openKeys.erase(reinterpret_cast<uintptr_t>(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    std::string lower;
    if (LONG rc = LoadAndResolve(s, hKey, KEY_QUERY_VALUE, lower); rc != ERROR_SUCCESS)
        return rc;
    const Value* value = FindValue(s, lower, lpValueName);
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    if (lpType)
        *lpType = value->type;
    DWORD size = DWORD(value->data.size());
    if (!lpcbData)
        return ERROR_SUCCESS;
    // Without a buffer the caller is asking only for the size.
    if (!lpData)
    {
        *lpcbData = size;
        return ERROR_SUCCESS;
    }
    // Nothing is copied in part: a 4-byte value with room for 2 sets the size to 4 and returns
    // ERROR_MORE_DATA.
    if (*lpcbData < size)
    {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    if (size)
        std::memcpy(lpData, value->data.data(), size);
    *lpcbData = size;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    if (dwType != REG_DWORD && dwType != REG_SZ && dwType != REG_BINARY)
        return ERROR_INVALID_PARAMETER;
    if (!lpData && cbData)
        return ERROR_INVALID_PARAMETER;
    std::vector<uint8_t> data(lpData, lpData + cbData);
    if (dwType == REG_SZ)
    {
        // The text up to its first zero, and exactly one zero after it.
        auto zero = std::find(data.begin(), data.end(), uint8_t(0));
        // The six bytes of ab, zero, cd, zero become the three of ab and zero; ab passed without a
        // zero is stored the same way.
        data.erase(zero, data.end());
        data.push_back(0);
    }
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    std::string lower;
    if (LONG rc = LoadAndResolve(s, hKey, KEY_SET_VALUE, lower); rc != ERROR_SUCCESS)
        return rc;
    std::string name = lpValueName ? lpValueName : "";
    if (name.size() > 16383)
        return ERROR_INVALID_PARAMETER;
    if (const Value* old = FindValue(s, lower, lpValueName); old && old->type == dwType && old->data == data)
        return ERROR_SUCCESS; // nothing changes: the file stays as it is
    Store changed = s.store;
    Value& value = changed.at(lower).values[zr::reg::Lower(name)];
    // The first spelling is kept: setting Size and later SIZE updates one value that is still
    // named Size.
    if (value.name.empty())
        value.name = name;
    value.type = dwType;
    value.data = std::move(data);
    return Commit(s, std::move(changed));
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    std::string lower;
    if (LONG rc = LoadAndResolve(s, hKey, KEY_SET_VALUE, lower); rc != ERROR_SUCCESS)
        return rc;
    if (!FindValue(s, lower, lpValueName))
        return ERROR_FILE_NOT_FOUND;
    Store changed = s.store;
    changed.at(lower).values.erase(zr::reg::Lower(lpValueName ? lpValueName : ""));
    return Commit(s, std::move(changed));
}

// Deletes only a key without subkeys. Since the path may hold no names, it can also mean the
// handle's own key.
LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey)
{
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    std::string lower;
    if (LONG rc = LoadAndResolve(s, hKey, 0, lower); rc != ERROR_SUCCESS)
        return rc;
    if (!AppendSubKey(lower, lpSubKey))
        return ERROR_INVALID_PARAMETER;
    if (lower.empty())
        return ERROR_ACCESS_DENIED; // the root itself stays
    auto it = s.store.find(lower);
    if (it == s.store.end())
        return ERROR_FILE_NOT_FOUND;
    // The backslash keeps siblings out: for app, the key app2 does not match but app\x does. In
    // sorted order the first entry not below the prefix decides.
    std::string prefix = lower + "\\";
    auto sub = s.store.lower_bound(prefix);
    if (sub != s.store.end() && sub->first.compare(0, prefix.size(), prefix) == 0)
        return ERROR_ACCESS_DENIED; // has subkeys
    Store changed = s.store;
    // Handles still open on the key stay in the table and get ERROR_KEY_DELETED from Resolve.
    changed.erase(lower);
    return Commit(s, std::move(changed));
}
