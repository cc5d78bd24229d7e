/*
 * Emulates the Windows module calls on Linux over one process-wide table that maps made-up handles
 * to modules. An entry is the program itself, a resource file, a shared library opened with
 * dlopen, or a builtin whose functions were registered by name. Public calls reach the table
 * through Reg() and hold its lock while they use it; the helpers ending in Locked expect the lock
 * to be held already, because std::mutex can't be taken twice by one thread. A builtin's exports
 * must be registered before LoadLibraryA can find it by name.
 */
#include "afxmodule.h"

#include "moduleinternal.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

namespace
{
enum class ModuleKind
{
    Program,
    Resource,
    Shared,
    Builtin,
};

struct Module
{
    ModuleKind kind = ModuleKind::Program;
    std::string key;  // what identifies the same module on a second load (path or builtin name)
    std::string stem; // lower-case base name without extension, for GetModuleHandle by name
    // Counts loads of Resource and Shared entries only; Program and Builtin entries stay at 1
    // because FreeLibrary never removes them.
    int refs = 1;
    // Set for Shared entries only. The entry owns one dlopen reference, however high refs climbs.
    void* dl = nullptr;
    std::shared_ptr<const zr::ResourceModuleImage> res;
    std::map<std::string, FARPROC> exports;
};

struct Registry
{
    std::mutex lock;
    std::map<uintptr_t, Module> modules;
    uintptr_t next = 1;
    uintptr_t program = 0;
    std::string folderOverride;

    // The program is entered first, so its handle is 1 << 16 = 0x10000 and a null handle never
    // matches an entry.
    Registry()
    {
        Module m;
        m.kind = ModuleKind::Program;
        m.key = "<program>";
        program = Add(std::move(m));
    }

    // Handle values grow and are never reused; the low 16 bits stay clear so they never look like an id.
    uintptr_t Add(Module m)
    {
        uintptr_t h = (next++) << 16;
        modules.emplace(h, std::move(m));
        return h;
    }

    // The returned pointer stays valid while other entries come and go, since std::map doesn't
    // move its nodes, but only the held lock keeps this entry from being erased.
    Module* Find(HMODULE h)
    {
        auto it = modules.find(reinterpret_cast<uintptr_t>(h));
        return it == modules.end() ? nullptr : &it->second;
    }
};

Registry& Reg()
{
    static Registry r;
    return r;
}

HMODULE ToHandle(uintptr_t h)
{
    return reinterpret_cast<HMODULE>(h);
}

std::string Lower(std::string s)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char above 127 can be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// "C:\dir\MrecRes.dll" -> "mrecres"
std::string StemOf(std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    // Cuts at the first dot, so "Foo.1.so" gives "foo". A dot in front is kept, otherwise ".abc"
    // would end up as an empty stem.
    size_t dot = name.find('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return Lower(name);
}

std::string RealProgramFolder()
{
    char buf[4096];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    std::string path(buf, size_t(n));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // For a program directly in the root, substr(0, 0) would give an empty folder instead of "/".
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string ProgramFolderLocked(Registry& r)
{
    // Looked up on each call, so the override can be set or cleared at any time, while the real
    // folder is read once and kept.
    if (!r.folderOverride.empty())
        return r.folderOverride;
    static const std::string real = RealProgramFolder();
    return real;
}

std::string JoinFolder(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

HMODULE LoadResourceFileLocked(Registry& r, const std::string& path)
{
    // Paths are compared as text: the same spelling shares one entry and raises refs, another
    // spelling of the same file gets an entry of its own.
    for (auto& [h, m] : r.modules)
    {
        if (m.kind == ModuleKind::Resource && m.key == path)
        {
            ++m.refs;
            return ToHandle(h);
        }
    }
    auto image = zr::ResourceModuleImage::Load(path.c_str());
    if (!image)
    {
        // Tells a file that exists but could not be loaded from one that isn't there.
        SetLastError(access(path.c_str(), F_OK) == 0 ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    Module m;
    m.kind = ModuleKind::Resource;
    m.key = path;
    m.stem = StemOf(path);
    m.res = std::move(image);
    return ToHandle(r.Add(std::move(m)));
}

Module* FindBuiltinLocked(Registry& r, const std::string& stem)
{
    for (auto& [h, m] : r.modules)
    {
        if (m.kind == ModuleKind::Builtin && m.stem == stem)
            return &m;
    }
    return nullptr;
}
} // namespace

HMODULE LoadLibraryA(LPCSTR lpLibFileName)
{
    if (!lpLibFileName || !*lpLibFileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string name = lpLibFileName;
    std::replace(name.begin(), name.end(), '\\', '/');
    const std::string stem = StemOf(name);

    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    // Only the stem counts here: whatever folder or extension the caller gives, the resource
    // module comes from the program's folder.
    if (stem == StemOf(zr::kResourceModuleFile))
        return LoadResourceFileLocked(r, JoinFolder(ProgramFolderLocked(r), zr::kResourceModuleFile));

    for (auto& [h, m] : r.modules)
    {
        if (m.kind == ModuleKind::Builtin && m.stem == stem)
            return ToHandle(h);
    }

    // A relative path with a folder part means the program's folder, never the current one.
    std::string path = name;
    if (path.find('/') != std::string::npos && path[0] != '/')
        path = JoinFolder(ProgramFolderLocked(r), path);
    // A name without any slash reaches dlopen unchanged and goes through the system's library
    // search.
    void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl)
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // dlopen returns the same pointer for a library that is already open, so comparing dl finds
    // the entry even when the path was spelled differently.
    for (auto& [h, m] : r.modules)
    {
        if (m.kind == ModuleKind::Shared && m.dl == dl)
        {
            dlclose(dl); // one library reference per module entry; the entry counts the loads
            ++m.refs;
            return ToHandle(h);
        }
    }
    Module m;
    m.kind = ModuleKind::Shared;
    m.key = path;
    m.stem = stem;
    m.dl = dl;
    return ToHandle(r.Add(std::move(m)));
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    // Lookups by ordinal (a value below 65536 in place of a name) are not supported.
    if (!lpProcName || reinterpret_cast<uintptr_t>(lpProcName) < 0x10000)
    {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    Module* m = r.Find(hModule);
    if (!m)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    FARPROC fn = nullptr;
    // Program and Resource entries fall through both branches and report ERROR_PROC_NOT_FOUND.
    if (m->kind == ModuleKind::Shared)
    {
        void* sym = dlsym(m->dl, lpProcName);
        fn = reinterpret_cast<FARPROC>(sym);
    }
    else if (m->kind == ModuleKind::Builtin)
    {
        auto it = m->exports.find(lpProcName);
        if (it != m->exports.end())
            fn = it->second;
    }
    if (!fn)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return fn;
}

BOOL FreeLibrary(HMODULE hModule)
{
    Registry& r = Reg();
    std::shared_ptr<const zr::ResourceModuleImage> release; // freed after the lock is dropped
    void* dl = nullptr;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.modules.find(reinterpret_cast<uintptr_t>(hModule));
        if (it == r.modules.end())
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        Module& m = it->second;
        if (m.kind == ModuleKind::Program || m.kind == ModuleKind::Builtin)
            return TRUE;
        // A module loaded twice goes from 2 to 1 here and stays; the second call reaches 0 and
        // removes it.
        if (--m.refs > 0)
            return TRUE;
        // Both resources are taken out before erase, which destroys the entry that m refers to.
        release = std::move(m.res);
        dl = m.dl;
        r.modules.erase(it);
    }
    // Runs without the lock, because dlclose may run the library's exit code, and that would
    // deadlock if it called back into this table.
    if (dl)
        dlclose(dl);
    return TRUE;
}

// Adds no reference, so the result needs no FreeLibrary. The table is walked in handle order, so
// of two modules with the same stem the one loaded first wins.
HMODULE GetModuleHandleA(LPCSTR lpModuleName)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    if (!lpModuleName)
        return ToHandle(r.program);
    const std::string stem = StemOf(lpModuleName);
    for (auto& [h, m] : r.modules)
    {
        if (m.kind != ModuleKind::Program && m.stem == stem)
            return ToHandle(h);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

namespace zr
{
std::string ProgramFolder()
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    return ProgramFolderLocked(r);
}

// The first export for a name creates the builtin entry. Registering the same function name again
// replaces the pointer, and a null pointer makes GetProcAddress report the name as not found.
void RegisterBuiltinExport(LPCSTR lpModuleName, LPCSTR lpProcName, FARPROC pfn)
{
    if (!lpModuleName || !lpProcName)
        return;
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    const std::string stem = StemOf(lpModuleName);
    Module* m = FindBuiltinLocked(r, stem);
    if (!m)
    {
        Module b;
        b.kind = ModuleKind::Builtin;
        b.key = stem;
        b.stem = stem;
        m = r.Find(ToHandle(r.Add(std::move(b))));
    }
    m->exports[lpProcName] = pfn;
}

HMODULE LoadResourceModuleFromPath(const char* path)
{
    if (!path || !*path)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    return LoadResourceFileLocked(r, path);
}

// Null or an empty string brings back the real folder. Modules already loaded are not affected.
void SetProgramFolderForTesting(const char* folder)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    r.folderOverride = folder ? folder : "";
}

// The caller shares ownership, so the image outlives a FreeLibrary made on another thread while it
// is in use.
std::shared_ptr<const ResourceModuleImage> ResourceImageOf(HMODULE hModule)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    Module* m = r.Find(hModule);
    return m ? m->res : nullptr;
}

bool IsLoadedModule(HMODULE hModule)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.Find(hModule) != nullptr;
}
} // namespace zr
