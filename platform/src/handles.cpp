#include "handles.h"
#include "afxsync.h"

#include <mutex>
#include <unordered_map>

namespace zr
{
namespace
{
std::mutex g_tableLock;
std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> g_table;
// Handle values step by 4 like Windows' and start well above the small numbers, so an int or a
// descriptor mistaken for a handle is not found.
uintptr_t g_nextHandle = 0x10000;
} // namespace

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object)
{
    std::lock_guard<std::mutex> lock(g_tableLock);
    uintptr_t value = g_nextHandle;
    g_nextHandle += 4;
    g_table.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle)
{
    std::lock_guard<std::mutex> lock(g_tableLock);
    auto it = g_table.find(reinterpret_cast<uintptr_t>(handle));
    return it == g_table.end() ? nullptr : it->second;
}

bool ReleaseHandle(HANDLE handle)
{
    std::shared_ptr<KernelObject> dying;
    {
        std::lock_guard<std::mutex> lock(g_tableLock);
        auto it = g_table.find(reinterpret_cast<uintptr_t>(handle));
        if (it == g_table.end())
            return false;
        dying = std::move(it->second);
        g_table.erase(it);
    }
    // The object may release a file here: outside the table lock.
    dying.reset();
    return true;
}

} // namespace zr

BOOL CloseHandle(HANDLE hObject)
{
    if (!zr::ReleaseHandle(hObject))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
