/*
 * Asks the Win32 version API for a file's version resource, finds the fixed block at its root and
 * splits the two 32-bit version words into four numbers.
 */
#include "FileVersion.h"

#include "afxver.h"

#include <vector>

BOOL GetFileVersion(LPCSTR pszPath, WORD wVersion[4])
{
    DWORD dwHandle = 0;
    const DWORD dwSize = GetFileVersionInfoSizeA(pszPath, &dwHandle);
    if (dwSize == 0)
        return FALSE;
    std::vector<BYTE> block(dwSize);
    if (!GetFileVersionInfoA(pszPath, dwHandle, dwSize, block.data()))
        return FALSE;
    LPVOID pValue = nullptr;
    UINT nLength = 0;
    if (!VerQueryValueA(block.data(), "\\", &pValue, &nLength) || pValue == nullptr ||
        nLength < sizeof(VS_FIXEDFILEINFO))
        return FALSE;
    const auto* pInfo = static_cast<const VS_FIXEDFILEINFO*>(pValue);
    // An MS word of 0x00020005 gives 2, then 5. pInfo points into block, which must outlive these
    // reads.
    wVersion[0] = HIWORD(pInfo->dwFileVersionMS);
    wVersion[1] = LOWORD(pInfo->dwFileVersionMS);
    wVersion[2] = HIWORD(pInfo->dwFileVersionLS);
    wVersion[3] = LOWORD(pInfo->dwFileVersionLS);
    return TRUE;
}
