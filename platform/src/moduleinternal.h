// Inside the platform layer: what the resource functions need from the module table.
#pragma once

#include "resmodule.h"
#include "wintypes.h"

#include <memory>

namespace zr
{
// The string table and bitmaps of a loaded resource module; nullptr for any other or a stale handle.
std::shared_ptr<const ResourceModuleImage> ResourceImageOf(HMODULE hModule);
// True when the handle names a module that is loaded now (the program's own module included).
bool IsLoadedModule(HMODULE hModule);
} // namespace zr
