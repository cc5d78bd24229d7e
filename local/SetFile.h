// One file of a local set opened for reading (read-only, read sharing), read at absolute offsets; closed with
// the object. Reads never reach past what the file holds: a short read is a failed read.
#pragma once

#include "afxfile.h"

#include <string>

// An index entry's audio offset of a set that had no audio yet, as the play list keeps it.
constexpr DWORD NO_AUDIO_POS = 0xFFFFFFFFu;

class CSetFile
{
public:
    CSetFile() = default;
    ~CSetFile() { Close(); }
    CSetFile(const CSetFile&) = delete;
    CSetFile& operator=(const CSetFile&) = delete;

    bool Open(const std::string& path)
    {
        Close();
        m_h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (m_h == INVALID_HANDLE_VALUE)
            return false;
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(m_h, &size) || size.QuadPart < 0)
        {
            Close();
            return false;
        }
        m_nSize = (ULONGLONG)size.QuadPart;
        return true;
    }
    void Close()
    {
        if (m_h != INVALID_HANDLE_VALUE)
            CloseHandle(m_h);
        m_h = INVALID_HANDLE_VALUE;
        m_nSize = 0;
    }
    bool IsOpen() const { return m_h != INVALID_HANDLE_VALUE; }
    HANDLE Handle() const { return m_h; }
    ULONGLONG Size() const { return m_nSize; }
    bool ReadAt(ULONGLONG at, void* p, DWORD n)
    {
        if (m_h == INVALID_HANDLE_VALUE || at > m_nSize || n > m_nSize - at)
            return false;
        LARGE_INTEGER li;
        li.QuadPart = (LONGLONG)at;
        DWORD got = 0;
        return SetFilePointerEx(m_h, li, nullptr, FILE_BEGIN) && (n == 0 || ReadFile(m_h, p, n, &got, nullptr)) &&
               got == n;
    }

private:
    HANDLE m_h = INVALID_HANDLE_VALUE;
    ULONGLONG m_nSize = 0;
};
