/*
 * Implements CString over a std::string of bytes, so lengths and indexes count bytes, not
 * characters. Null pointers are turned into empty text by Safe, and out-of-range counts are
 * clamped to the text in the cutting and inserting methods. Formatting runs through FormatV, which
 * first adapts the format string to the C library. Code that writes into the text directly
 * brackets its work with GetBuffer and ReleaseBuffer, because the length is wrong in between.
 */
#include "afxstr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

const char* Safe(LPCTSTR psz)
{
    return psz ? psz : "";
}

// Changes just the 26 ASCII letters, whatever the locale, so the bytes of multi-byte UTF-8
// characters pass through untouched.
char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool AsciiSpace(char c)
{
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The result fits an int because the bounds passed in are int lengths. The lower bound must not
// exceed the upper one, as std::clamp requires.
int Clamp(long long v, long long lo, long long hi)
{
    return static_cast<int>(std::clamp(v, lo, hi));
}

int CompareNoCaseAscii(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        // Unsigned values make bytes from 0x80 up sort after ASCII; as plain char they could be
        // negative.
        unsigned char ca = static_cast<unsigned char>(AsciiLower(*a));
        unsigned char cb = static_cast<unsigned char>(AsciiLower(*b));
        // Stops at the first difference or at the shared end, where both bytes are 0 and the
        // result is 0.
        if (ca != cb || ca == 0)
            return ca < cb ? -1 : (ca > cb ? 1 : 0);
    }
}

// Rewrites the Windows size prefixes of a printf format ("%I64d", "%I32u", "%Iu") into the C library's
// ("%lld", "%u", "%zu"). glibc would otherwise read the 'I' as its locale-digits flag and "64" as a width.
std::string TranslateFormat(const char* fmt)
{
    std::string out;
    const char* p = fmt;
    while (*p)
    {
        if (*p != '%')
        {
            out += *p++;
            continue;
        }
        out += *p++;
        // A literal "%%" is copied as a pair, so that its second sign does not start a conversion.
        if (*p == '%')
        {
            out += *p++;
            continue;
        }
        // Flags, width and precision are copied in printf's order, which leaves p at the length
        // prefix. For "%08I64x" this copies "%08", the prefix becomes "ll", and the main loop
        // copies the x. The test of *p is needed because strchr also matches the terminating null.
        while (*p && std::strchr("-+ #0'", *p))
            out += *p++;
        while (*p && (std::strchr("0123456789*", *p)))
            out += *p++;
        if (*p == '.')
        {
            out += *p++;
            while (*p && (std::strchr("0123456789*", *p)))
                out += *p++;
        }
        if (*p == 'I')
        {
            if (p[1] == '6' && p[2] == '4')
            {
                out += "ll";
                p += 3;
            }
            else if (p[1] == '3' && p[2] == '2')
                p += 3;
            else
            {
                out += 'z';
                p += 1;
            }
        }
    }
    return out;
}

} // namespace

CString::CString(LPCTSTR psz) : m_str(Safe(psz)) {}

CString::CString(const unsigned char* psz) : m_str(Safe(reinterpret_cast<const char*>(psz))) {}

CString::CString(LPCTSTR pch, int nLength)
{
    // Takes exactly nLength bytes, embedded nulls included, so the caller must have that many. A
    // null pointer or a length of 0 or less gives an empty string.
    if (pch && nLength > 0)
        m_str.assign(pch, static_cast<size_t>(nLength));
}

CString::CString(TCHAR ch, int nRepeat)
{
    if (nRepeat > 0)
        m_str.assign(static_cast<size_t>(nRepeat), ch);
}

CString& CString::operator=(LPCTSTR psz)
{
    m_str.assign(Safe(psz));
    return *this;
}

CString& CString::operator=(const unsigned char* psz)
{
    return *this = reinterpret_cast<const char*>(psz);
}

CString& CString::operator=(TCHAR ch)
{
    m_str.assign(1, ch);
    return *this;
}

CString& CString::operator+=(const CString& string)
{
    m_str += string.m_str;
    return *this;
}

CString& CString::operator+=(LPCTSTR psz)
{
    m_str.append(Safe(psz));
    return *this;
}

CString& CString::operator+=(TCHAR ch)
{
    m_str += ch;
    return *this;
}

CString operator+(const CString& string1, const CString& string2)
{
    CString s(string1);
    s += string2;
    return s;
}

CString operator+(const CString& string, LPCTSTR psz)
{
    CString s(string);
    s += psz;
    return s;
}

CString operator+(LPCTSTR psz, const CString& string)
{
    CString s(psz);
    s += string;
    return s;
}

CString operator+(const CString& string, TCHAR ch)
{
    CString s(string);
    s += ch;
    return s;
}

CString operator+(TCHAR ch, const CString& string)
{
    CString s(ch);
    s += string;
    return s;
}

TCHAR CString::GetAt(int nIndex) const
{
    ASSERT(nIndex >= 0 && nIndex < GetLength());
    if (nIndex < 0 || nIndex >= GetLength())
        return '\0';
    return m_str[static_cast<size_t>(nIndex)];
}

void CString::SetAt(int nIndex, TCHAR ch)
{
    ASSERT(nIndex >= 0 && nIndex < GetLength());
    if (nIndex >= 0 && nIndex < GetLength())
        m_str[static_cast<size_t>(nIndex)] = ch;
}

void CString::FormatValues(LPCTSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(LPCTSTR pszFormat, va_list args)
{
    // Formats into a new buffer first: an argument may be this string's own text.
    std::string fmt = TranslateFormat(Safe(pszFormat));
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // writing pass.
    va_list count;
    va_copy(count, args);
    // With no buffer this just returns the length needed, without the terminator. A negative
    // result, meaning an error, leaves the string empty.
    int n = std::vsnprintf(nullptr, 0, fmt.c_str(), count);
    va_end(count);
    std::string out;
    if (n > 0)
    {
        out.resize(static_cast<size_t>(n));
        // The extra byte is for the terminator, which lands on the one std::string already keeps
        // behind its text.
        std::vsnprintf(out.data(), out.size() + 1, fmt.c_str(), args);
    }
    m_str.swap(out);
}

void CString::AppendFormatValues(LPCTSTR pszFormat, ...)
{
    // The addition is built separately, so an argument may point at this string's own text.
    CString add;
    va_list args;
    va_start(args, pszFormat);
    add.FormatV(pszFormat, args);
    va_end(args);
    m_str += add.m_str;
}

CString CString::Left(int nCount) const
{
    int n = Clamp(nCount, 0, GetLength());
    return CString(m_str.data(), n);
}

CString CString::Mid(int nFirst) const
{
    return Mid(nFirst, GetLength());
}

CString CString::Mid(int nFirst, int nCount) const
{
    int first = Clamp(nFirst, 0, GetLength());
    // The count is cut to what remains after first: Mid(4, 10) of "abcdef" gives first 4 and count
    // 2, so "ef".
    int count = Clamp(nCount, 0, GetLength() - first);
    return CString(m_str.data() + first, count);
}

CString CString::Right(int nCount) const
{
    int n = Clamp(nCount, 0, GetLength());
    return CString(m_str.data() + (GetLength() - n), n);
}

int CString::Find(TCHAR ch, int nStart) const
{
    // A negative start counts as 0, and a start past the end finds nothing.
    size_t pos = m_str.find(ch, static_cast<size_t>(std::max(nStart, 0)));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(LPCTSTR pszSub, int nStart) const
{
    // Empty search text is found at the start position itself, as long as that is not past the
    // end.
    size_t pos = m_str.find(Safe(pszSub), static_cast<size_t>(std::max(nStart, 0)));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(TCHAR ch) const
{
    size_t pos = m_str.rfind(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(LPCTSTR pszCharSet) const
{
    const char* set = Safe(pszCharSet);
    size_t pos = m_str.find_first_of(set, 0, std::strlen(set));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Compare(LPCTSTR psz) const
{
    // Comparison ends at the first null byte, so text behind an embedded null does not count.
    return std::strcmp(m_str.c_str(), Safe(psz));
}

int CString::CompareNoCase(LPCTSTR psz) const
{
    return CompareNoCaseAscii(m_str.c_str(), Safe(psz));
}

int CString::Collate(LPCTSTR psz) const
{
    return std::strcoll(m_str.c_str(), Safe(psz));
}

int CString::CollateNoCase(LPCTSTR psz) const
{
    // Works on lowered copies: case is folded for ASCII letters, then the locale decides the
    // order.
    CString a(*this), b(psz);
    a.MakeLower();
    b.MakeLower();
    return a.Collate(b);
}

CString& CString::MakeUpper()
{
    for (char& c : m_str)
        c = AsciiUpper(c);
    return *this;
}

CString& CString::MakeLower()
{
    for (char& c : m_str)
        c = AsciiLower(c);
    return *this;
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_str.size() && AsciiSpace(m_str[i]))
        ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(TCHAR chTarget)
{
    size_t i = 0;
    while (i < m_str.size() && m_str[i] == chTarget)
        ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(LPCTSTR pszTargets)
{
    const char* set = Safe(pszTargets);
    size_t pos = m_str.find_first_not_of(set, 0, std::strlen(set));
    // Finding no other character means the whole text consists of targets, so all of it goes.
    m_str.erase(0, pos == std::string::npos ? m_str.size() : pos);
    return *this;
}

CString& CString::TrimRight()
{
    size_t n = m_str.size();
    while (n > 0 && AsciiSpace(m_str[n - 1]))
        --n;
    m_str.resize(n);
    return *this;
}

CString& CString::TrimRight(TCHAR chTarget)
{
    size_t n = m_str.size();
    while (n > 0 && m_str[n - 1] == chTarget)
        --n;
    m_str.resize(n);
    return *this;
}

CString& CString::TrimRight(LPCTSTR pszTargets)
{
    const char* set = Safe(pszTargets);
    size_t pos = m_str.find_last_not_of(set, std::string::npos, std::strlen(set));
    // The last character to keep sits at pos, hence the new length pos + 1.
    m_str.resize(pos == std::string::npos ? 0 : pos + 1);
    return *this;
}

CString& CString::Trim()
{
    // Trimming the right end first leaves fewer bytes for the left trim to move.
    return TrimRight().TrimLeft();
}

CString& CString::Trim(TCHAR chTarget)
{
    return TrimRight(chTarget).TrimLeft(chTarget);
}

CString& CString::Trim(LPCTSTR pszTargets)
{
    return TrimRight(pszTargets).TrimLeft(pszTargets);
}

int CString::Replace(TCHAR chOld, TCHAR chNew)
{
    int n = 0;
    for (char& c : m_str)
    {
        if (c == chOld)
        {
            c = chNew;
            ++n;
        }
    }
    return n;
}

int CString::Replace(LPCTSTR pszOld, LPCTSTR pszNew)
{
    // Copies first: either argument may point into this string.
    const std::string from(Safe(pszOld)), to(Safe(pszNew));
    // An empty search text would match at the same place forever.
    if (from.empty())
        return 0;
    std::string out;
    int n = 0;
    size_t start = 0, pos;
    while ((pos = m_str.find(from, start)) != std::string::npos)
    {
        out.append(m_str, start, pos - start);
        out += to;
        // The search resumes behind the match in the old text, so inserted text is not searched
        // again: replacing "a" with "aa" in "aba" gives "aabaa" and returns 2.
        start = pos + from.size();
        ++n;
    }
    if (n > 0)
    {
        out.append(m_str, start, std::string::npos);
        m_str.swap(out);
    }
    return n;
}

int CString::Remove(TCHAR chRemove)
{
    size_t before = m_str.size();
    // std::remove packs the kept characters to the front, and erase then drops the leftover tail.
    m_str.erase(std::remove(m_str.begin(), m_str.end(), chRemove), m_str.end());
    return static_cast<int>(before - m_str.size());
}

int CString::Insert(int nIndex, TCHAR ch)
{
    // A negative index inserts at the front and one past the end appends. The result is the new
    // length.
    m_str.insert(static_cast<size_t>(Clamp(nIndex, 0, GetLength())), 1, ch);
    return GetLength();
}

int CString::Insert(int nIndex, LPCTSTR psz)
{
    // Copied first because psz may point into this string.
    const std::string add(Safe(psz));
    m_str.insert(static_cast<size_t>(Clamp(nIndex, 0, GetLength())), add);
    return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
    int first = Clamp(nIndex, 0, GetLength());
    int count = Clamp(nCount, 0, GetLength() - first);
    m_str.erase(static_cast<size_t>(first), static_cast<size_t>(count));
    return GetLength();
}

CString CString::SpanIncluding(LPCTSTR pszCharSet) const
{
    const char* set = Safe(pszCharSet);
    size_t pos = m_str.find_first_not_of(set, 0, std::strlen(set));
    // The leading run ends at the first character outside the set; if there is none, the whole
    // string is returned.
    return Left(pos == std::string::npos ? GetLength() : static_cast<int>(pos));
}

CString CString::SpanExcluding(LPCTSTR pszCharSet) const
{
    const char* set = Safe(pszCharSet);
    size_t pos = m_str.find_first_of(set, 0, std::strlen(set));
    return Left(pos == std::string::npos ? GetLength() : static_cast<int>(pos));
}

// Never shrinks the string. Added bytes are zero, which lets ReleaseBuffer find the end of what
// the caller wrote. The pointer holds until the string is next changed.
LPTSTR CString::GetBuffer(int nMinBufLength)
{
    if (nMinBufLength > GetLength())
        m_str.resize(static_cast<size_t>(nMinBufLength));
    return m_str.data();
}

LPTSTR CString::GetBufferSetLength(int nNewLength)
{
    m_str.resize(static_cast<size_t>(std::max(nNewLength, 0)));
    return m_str.data();
}

// A negative length means up to the first null: after GetBuffer(100) on an empty string and a
// write of "abc", the length becomes 3. A given length can shorten the text but not extend it.
void CString::ReleaseBuffer(int nNewLength)
{
    size_t n;
    if (nNewLength < 0)
        n = strnlen(m_str.c_str(), m_str.size());
    else
        n = std::min(static_cast<size_t>(nNewLength), m_str.size());
    m_str.resize(n);
}
