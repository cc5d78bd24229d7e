// Modules: shared libraries opened at run time, the program itself, and the resource module.
//
// LoadLibrary recognises the resource module by its base name "MrecRes" (any folder or extension) and opens
// the data file MrecRes.res from the program's own folder, never from the current folder. Any other name is
// a shared library for dlopen; a relative path with a folder part is taken relative to the program's folder.
// A module loaded twice gives the same handle and needs two FreeLibrary calls. Handles are never reused while
// the program runs, so a stale handle is refused instead of naming another module.
#pragma once

#include "wintypes.h"

#include <string>

#ifndef ERROR_BAD_EXE_FORMAT
#define ERROR_BAD_EXE_FORMAT 193L
#endif

HMODULE LoadLibraryA(LPCSTR lpLibFileName);
inline HMODULE LoadLibrary(LPCSTR lpLibFileName)
{
    return LoadLibraryA(lpLibFileName);
}
// The exported function of that name; NULL (ERROR_PROC_NOT_FOUND) when there is none or the module has no
// functions (the resource module, the program itself).
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL FreeLibrary(HMODULE hModule);
// NULL gives the program's own module; a name gives a module that is loaded now (no reference is added).
HMODULE GetModuleHandleA(LPCSTR lpModuleName);
inline HMODULE GetModuleHandle(LPCSTR lpModuleName)
{
    return GetModuleHandleA(lpModuleName);
}

namespace zr
{
// File name of the resource module inside the program's folder.
inline constexpr const char* kResourceModuleFile = "MrecRes.res";

// The folder of the running program (the directory of /proc/self/exe), without a trailing '/'.
std::string ProgramFolder();

// A module that is always present and exports the given functions, e.g. "USER32.DLL" for the functions the
// code looks up by name there. Module names compare without regard to case, folder or extension; function
// names keep their case.
void RegisterBuiltinExport(LPCSTR lpModuleName, LPCSTR lpProcName, FARPROC pfn);

// Test seams: open a resource module file by explicit path; point the program's folder elsewhere
// (nullptr restores the real one).
HMODULE LoadResourceModuleFromPath(const char* path);
void SetProgramFolderForTesting(const char* folder);
} // namespace zr
