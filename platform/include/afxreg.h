// The current user's settings store in the shape of the registry: keys below HKEY_CURRENT_USER holding
// typed values (REG_DWORD, REG_SZ, REG_BINARY).
//
// Keys and value names compare without regard to letter case (ASCII), as the registry does; a name keeps
// the case it was created with. The store is one file in the user's config folder
// ($XDG_CONFIG_HOME/zr7400/registry.dat, or ~/.config/...), read once on first use and replaced atomically on
// every change, so an interrupted write never loses it. A damaged or foreign file is kept aside (renamed to
// registry.dat.corrupt-<time>) and the keys start empty.
//
// A REG_SZ is always kept with exactly one terminating zero: the text up to its first zero (or the whole
// data when it has none) plus the zero. Its size as read includes that zero, so a reader whose buffer has no
// room for the zero gets ERROR_MORE_DATA and never an unterminated text.
#pragma once

#include "afxsync.h"
#include "wintypes.h"

#include <string>

#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)

// Value types.
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_BINARY 3u
#define REG_DWORD 4u

// Access rights of an opened key.
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu

// Options and dispositions of RegCreateKeyEx (every key is kept in the file: non-volatile).
#define REG_OPTION_NON_VOLATILE 0u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

#ifndef ERROR_KEY_DELETED
#define ERROR_KEY_DELETED 1018L
#endif

typedef HKEY* PHKEY;
typedef DWORD REGSAM;

// Opens the key below hKey, creating it and any missing keys above it. *lpdwDisposition (optional) tells
// which happened. The class, options and security attributes are ignored.
LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                     REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                     LPDWORD lpdwDisposition);
// Opens an existing key; a missing key gives ERROR_FILE_NOT_FOUND.
LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG RegCloseKey(HKEY hKey);
// Reads a value (NULL or "" names the key's default value). *lpType (optional) gets the type. With lpData
// NULL only the size goes to *lpcbData; with a buffer smaller than the data nothing is copied, the needed
// size goes to *lpcbData and the answer is ERROR_MORE_DATA. A missing value gives ERROR_FILE_NOT_FOUND.
LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData);
// Writes a value of type REG_DWORD, REG_SZ or REG_BINARY (any other: ERROR_INVALID_PARAMETER).
LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                    DWORD cbData);
LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);
// Deletes a key that has no subkeys (one with subkeys: ERROR_ACCESS_DENIED) and its values.
LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);

inline LONG RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                           REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                           LPDWORD lpdwDisposition)
{
    return RegCreateKeyExA(hKey, lpSubKey, Reserved, lpClass, dwOptions, samDesired, lpSecurityAttributes,
                           phkResult, lpdwDisposition);
}
inline LONG RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult)
{
    return RegOpenKeyExA(hKey, lpSubKey, ulOptions, samDesired, phkResult);
}
inline LONG RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                            LPDWORD lpcbData)
{
    return RegQueryValueExA(hKey, lpValueName, lpReserved, lpType, lpData, lpcbData);
}
inline LONG RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                          DWORD cbData)
{
    return RegSetValueExA(hKey, lpValueName, Reserved, dwType, lpData, cbData);
}
inline LONG RegDeleteValue(HKEY hKey, LPCSTR lpValueName)
{
    return RegDeleteValueA(hKey, lpValueName);
}
inline LONG RegDeleteKey(HKEY hKey, LPCSTR lpSubKey)
{
    return RegDeleteKeyA(hKey, lpSubKey);
}

namespace zr
{
// Test seam: the store's file. The keys in memory are dropped and the next registry call reads this file
// (so setting the same path again reads the file anew). An empty path goes back to the user's config folder.
void SetRegistryFile(const std::string& path);
// The file the store uses now.
std::string RegistryFile();
} // namespace zr
