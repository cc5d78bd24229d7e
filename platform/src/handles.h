// The process's table of kernel objects (events, threads, open files, find searches). A HANDLE is a
// number from this table, never reused while the program runs, so a stale handle is refused instead of
// reaching a newer object. Objects are shared: a call that is using one keeps it alive while another
// thread closes its handle; the object's destructor releases what it holds when the last user is done.
#pragma once

#include "wintypes.h"

#include <memory>

namespace zr
{

enum class KernelKind
{
    Event,
    Thread,
    File,
    Find,
};

struct KernelObject
{
    explicit KernelObject(KernelKind kind) : m_kind(kind) {}
    virtual ~KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    const KernelKind m_kind;
};

// Puts an object into the table and gives its new handle (never NULL nor INVALID_HANDLE_VALUE).
HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle, or null when the handle is unknown or closed.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
// The object of the wanted kind, or null.
template <class T> std::shared_ptr<T> LookupHandleAs(HANDLE handle, KernelKind kind)
{
    std::shared_ptr<KernelObject> object = LookupHandle(handle);
    if (!object || object->m_kind != kind)
        return nullptr;
    return std::static_pointer_cast<T>(object);
}
// Takes the handle out of the table; the object dies with its last user. False for an unknown handle.
bool ReleaseHandle(HANDLE handle);

} // namespace zr
