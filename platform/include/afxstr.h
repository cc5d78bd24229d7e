// CString: a byte string in the program's text encoding (UTF-8).
//
// Positions and lengths count bytes. A null LPCTSTR argument counts as "". The text pointer of an
// empty string is "" and never null. Case changes touch ASCII letters only, so multi-byte UTF-8
// sequences pass through unchanged.
#pragma once

#include "afxobj.h"

#include <cstdarg>
#include <string>
#include <type_traits>

class CString;

namespace zr
{
// Arguments of CString::Format: a CString goes in as its text pointer, as MFC code expects; other class
// objects cannot go through printf's variable arguments and are refused at compile time.
inline LPCTSTR FormatArg(const CString& s);
template <class T> const T& FormatArg(const T& value)
{
    static_assert(std::is_trivially_copyable_v<std::decay_t<T>>, "pass text as LPCTSTR or CString");
    return value;
}
} // namespace zr

class CString
{
public:
    CString() = default;
    CString(const CString& stringSrc) = default;
    CString(CString&& stringSrc) noexcept = default;
    CString(LPCTSTR psz);
    CString(const unsigned char* psz);
    CString(LPCTSTR pch, int nLength); // nLength bytes (a NUL among them is kept)
    CString(TCHAR ch, int nRepeat = 1);
    ~CString() = default;

    CString& operator=(const CString& stringSrc) = default;
    CString& operator=(CString&& stringSrc) noexcept = default;
    CString& operator=(LPCTSTR psz);
    CString& operator=(const unsigned char* psz);
    CString& operator=(TCHAR ch);

    CString& operator+=(const CString& string);
    CString& operator+=(LPCTSTR psz);
    CString& operator+=(TCHAR ch);

    operator LPCTSTR() const { return m_str.c_str(); }

    int GetLength() const { return static_cast<int>(m_str.size()); }
    BOOL IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }

    // Out-of-range indices read as '\0' and writes to them are ignored.
    TCHAR GetAt(int nIndex) const;
    // Any integer index (a plain int overload would be ambiguous with the pointer conversion for long).
    template <class I>
    requires std::is_integral_v<I> TCHAR operator[](I nIndex) const
    {
        long long i = static_cast<long long>(nIndex);
        return GetAt(i >= 0 && i < GetLength() ? static_cast<int>(i) : -1);
    }
    void SetAt(int nIndex, TCHAR ch);

    // printf formats of any result length; "%I64d"/"%I64u"/"%I64x" take 64-bit arguments, and a CString
    // argument may stand for a %s.
    template <class... Args> void Format(LPCTSTR pszFormat, const Args&... args)
    {
        FormatValues(pszFormat, zr::FormatArg(args)...);
    }
    template <class... Args> void AppendFormat(LPCTSTR pszFormat, const Args&... args)
    {
        AppendFormatValues(pszFormat, zr::FormatArg(args)...);
    }
    void FormatV(LPCTSTR pszFormat, va_list args);

    // The text of string resource nID from the current resource module; a missing id gives "" and FALSE.
    BOOL LoadString(UINT nID);

    // Counts are clamped to the string as MFC does: a negative count gives "", a count past the end
    // stops at the end.
    CString Left(int nCount) const;
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Right(int nCount) const;

    // -1 when not found; a negative start counts as 0.
    int Find(TCHAR ch) const { return Find(ch, 0); }
    int Find(TCHAR ch, int nStart) const;
    int Find(LPCTSTR pszSub) const { return Find(pszSub, 0); }
    int Find(LPCTSTR pszSub, int nStart) const;
    int ReverseFind(TCHAR ch) const;
    int FindOneOf(LPCTSTR pszCharSet) const;

    // Byte comparisons (strcmp-like sign); the no-case forms fold ASCII letters only.
    int Compare(LPCTSTR psz) const;
    int CompareNoCase(LPCTSTR psz) const;
    int Collate(LPCTSTR psz) const; // by the C library's current collation
    int CollateNoCase(LPCTSTR psz) const;

    CString& MakeUpper();
    CString& MakeLower();

    // Without argument: ASCII white space.
    CString& TrimLeft();
    CString& TrimLeft(TCHAR chTarget);
    CString& TrimLeft(LPCTSTR pszTargets);
    CString& TrimRight();
    CString& TrimRight(TCHAR chTarget);
    CString& TrimRight(LPCTSTR pszTargets);
    CString& Trim();
    CString& Trim(TCHAR chTarget);
    CString& Trim(LPCTSTR pszTargets);

    // Return the number of replacements or removals; an empty old text replaces nothing.
    int Replace(TCHAR chOld, TCHAR chNew);
    int Replace(LPCTSTR pszOld, LPCTSTR pszNew);
    int Remove(TCHAR chRemove);
    // Return the new length; the index is clamped to the string.
    int Insert(int nIndex, TCHAR ch);
    int Insert(int nIndex, LPCTSTR psz);
    int Delete(int nIndex, int nCount = 1);

    CString SpanIncluding(LPCTSTR pszCharSet) const;
    CString SpanExcluding(LPCTSTR pszCharSet) const;

    // A writable buffer of at least nMinBufLength bytes plus the terminating NUL, holding the current
    // text. After writing, ReleaseBuffer sets the length (-1: up to the first NUL within the buffer).
    LPTSTR GetBuffer(int nMinBufLength = 0);
    LPTSTR GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);
    LPTSTR LockBuffer() { return m_str.data(); }
    void UnlockBuffer() {}

private:
    void FormatValues(LPCTSTR pszFormat, ...);
    void AppendFormatValues(LPCTSTR pszFormat, ...);

    std::string m_str;
};

inline LPCTSTR zr::FormatArg(const CString& s)
{
    return s;
}

CString operator+(const CString& string1, const CString& string2);
CString operator+(const CString& string, LPCTSTR psz);
CString operator+(LPCTSTR psz, const CString& string);
CString operator+(const CString& string, TCHAR ch);
CString operator+(TCHAR ch, const CString& string);

inline bool operator==(const CString& s1, const CString& s2)
{
    return s1.Compare(s2) == 0;
}
inline bool operator==(const CString& s1, LPCTSTR s2)
{
    return s1.Compare(s2) == 0;
}
inline bool operator==(LPCTSTR s1, const CString& s2)
{
    return s2.Compare(s1) == 0;
}
inline bool operator!=(const CString& s1, const CString& s2)
{
    return s1.Compare(s2) != 0;
}
inline bool operator!=(const CString& s1, LPCTSTR s2)
{
    return s1.Compare(s2) != 0;
}
inline bool operator!=(LPCTSTR s1, const CString& s2)
{
    return s2.Compare(s1) != 0;
}
inline bool operator<(const CString& s1, const CString& s2)
{
    return s1.Compare(s2) < 0;
}
inline bool operator<(const CString& s1, LPCTSTR s2)
{
    return s1.Compare(s2) < 0;
}
inline bool operator<(LPCTSTR s1, const CString& s2)
{
    return s2.Compare(s1) > 0;
}
inline bool operator>(const CString& s1, const CString& s2)
{
    return s1.Compare(s2) > 0;
}
inline bool operator>(const CString& s1, LPCTSTR s2)
{
    return s1.Compare(s2) > 0;
}
inline bool operator>(LPCTSTR s1, const CString& s2)
{
    return s2.Compare(s1) < 0;
}
inline bool operator<=(const CString& s1, const CString& s2)
{
    return s1.Compare(s2) <= 0;
}
inline bool operator<=(const CString& s1, LPCTSTR s2)
{
    return s1.Compare(s2) <= 0;
}
inline bool operator<=(LPCTSTR s1, const CString& s2)
{
    return s2.Compare(s1) >= 0;
}
inline bool operator>=(const CString& s1, const CString& s2)
{
    return s1.Compare(s2) >= 0;
}
inline bool operator>=(const CString& s1, LPCTSTR s2)
{
    return s1.Compare(s2) >= 0;
}
inline bool operator>=(LPCTSTR s1, const CString& s2)
{
    return s2.Compare(s1) <= 0;
}
