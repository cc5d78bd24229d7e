/*
 * Finds the class of the running Windows system and reads version numbers from a file's version
 * resource. GetOsClass queries the system and leaves the decision to OsClassFromVersion, which
 * works only on the structure it is given. GetFileVersion stands apart from both.
 */
#include "SystemInfo.h"

#include <cstring>
#include <vector>

int OsClassFromVersion(const OSVERSIONINFOA& version)
{
    const DWORD major = version.dwMajorVersion;
    const DWORD minor = version.dwMinorVersion;
    switch (version.dwPlatformId)
    {
    // Only 5.0 and 5.1 have classes of their own; 6.1, for example, gives 0.
    case VER_PLATFORM_WIN32_NT:
        if (major == 5 && minor == 0)
        {
            return 1;
        }
        return major == 5 && minor == 1 ? 2 : 0;
    case VER_PLATFORM_WIN32_WINDOWS:
        if (major == 4 && minor == 10)
        {
            // Windows 98 Second Edition says so in the second character of its service-pack text.
            return version.szCSDVersion[0] != '\0' && version.szCSDVersion[1] == 'A' ? 5 : 4;
        }
        if (major == 4 && minor == 90)
        {
            return 6;
        }
        return 3;
    default:
        return 7;
    }
}

int GetOsClass()
{
    OSVERSIONINFOEXA extended;
    memset(&extended, 0, sizeof(extended));
    // Windows recognises the structure by this size, so it must be set before the call. If the
    // extended form is refused, the plain one is tried below.
    extended.dwOSVersionInfoSize = sizeof(extended);
    if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended)))
    {
        OSVERSIONINFOA plain;
        // The extended structure begins with the fields of the plain one, so copying its front
        // part is enough.
        memcpy(&plain, &extended, sizeof(plain));
        return OsClassFromVersion(plain);
    }
    OSVERSIONINFOA plain;
    memset(&plain, 0, sizeof(plain));
    plain.dwOSVersionInfoSize = sizeof(plain);
    return GetVersionExA(&plain) ? OsClassFromVersion(plain) : 7;
}

bool GetFileVersion(LPCSTR pszPath, WORD wVersion[4])
{
    DWORD dwHandle = 0;
    const DWORD dwSize = GetFileVersionInfoSizeA(pszPath, &dwHandle);
    if (dwSize == 0)
    {
        return false;
    }
    std::vector<BYTE> block(dwSize);
    void* pFixed = nullptr;
    UINT nLength = 0;
    // The root query returns a pointer into block, so block must live until the data is copied.
    if (!GetFileVersionInfoA(pszPath, dwHandle, dwSize, block.data()) ||
        !VerQueryValueA(block.data(), "\\", &pFixed, &nLength) || nLength < sizeof(VS_FIXEDFILEINFO))
    {
        return false;
    }
    VS_FIXEDFILEINFO info;
    memcpy(&info, pFixed, sizeof(info));
    // Each DWORD packs two numbers: 0x00020005 gives 2 and 5.
    wVersion[0] = HIWORD(info.dwFileVersionMS);
    wVersion[1] = LOWORD(info.dwFileVersionMS);
    wVersion[2] = HIWORD(info.dwFileVersionLS);
    wVersion[3] = LOWORD(info.dwFileVersionLS);
    return true;
}
