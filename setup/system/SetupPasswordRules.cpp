// The refused passwords of the account page, read from the settings store.
#include "SetupPasswordRules.h"

#include "afxreg.h"

#include <cstring>
#include <string>

namespace
{
// Cuts the text at each ';' and skips empty pieces. "12;;345" gives "12" (0 to 2), nothing for 3
// to 3, then "345" (4 to 7). The last piece ends at s.size(), so start becomes 8, passes the size
// 7 and ends the loop. Spaces are kept.
std::vector<CString> Split(const std::string& s)
{
    std::vector<CString> out;
    size_t start = 0;
    while (start <= s.size())
    {
        size_t end = s.find(';', start);
        if (end == std::string::npos)
            end = s.size();
        if (end > start)
            out.emplace_back(s.substr(start, end - start).c_str());
        start = end + 1;
    }
    return out;
}
} // namespace

std::vector<CString> LoadRefusedPasswords()
{
    HKEY hKey = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, SETUP_PASSWORD_RULES_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
    {
        return Split(SETUP_REFUSED_PASSWORDS_DEFAULT);
    }
    char buf[256] = {};
    // One byte less than the buffer, so the last byte stays zero. A stored text that does not fit
    // makes the query fail, and the defaults serve for this call.
    DWORD cb = sizeof(buf) - 1;
    DWORD nType = 0;
    std::string value;
    const LONG nResult =
        RegQueryValueExA(hKey, SETUP_REFUSED_PASSWORDS_VALUE, nullptr, &nType, reinterpret_cast<LPBYTE>(buf), &cb);
    if (nResult == ERROR_SUCCESS && nType == REG_SZ)
    {
        value.assign(buf, strnlen(buf, sizeof(buf) - 1));
    }
    else if (nResult == ERROR_FILE_NOT_FOUND)
    {
        value = SETUP_REFUSED_PASSWORDS_DEFAULT;
        // The size counts the terminator, as REG_SZ data must: 9 characters are written as 10
        // bytes.
        RegSetValueExA(hKey, SETUP_REFUSED_PASSWORDS_VALUE, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       DWORD(value.size() + 1));
    }
    else
    {
        value = SETUP_REFUSED_PASSWORDS_DEFAULT; // unreadable: keep the defaults, leave the store alone
    }
    RegCloseKey(hKey);
    return Split(value);
}
