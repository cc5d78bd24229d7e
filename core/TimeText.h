// Small time and text functions shared by many windows: the recorder's time values and broken-down calendar
// times, the standard-time UTC offset of the PC's clock, address texts, file titles, and the copying of text
// into fixed-size fields.
//
// The recorder counts seconds since 1970-01-01 00:00 on its own local wall clock, as if that clock were UTC;
// the PC shows and enters those times as local wall-clock fields.
//
// The address functions are inline so that the link's connection history can use them without linking the
// application library.
#pragma once

#include "wintypes.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cstdio>
#include <string>

// A broken-down time. Month and day count from 0 (January = 0, the first of the month = 0).
struct UserTime
{
    DWORD m_nYear;
    DWORD m_nMonth;
    DWORD m_nDay;
    DWORD m_nHour;
    DWORD m_nMinute;
    DWORD m_nSecond;
};

// Breaks a recorder time down as UTC (no offset: the result is the recorder's wall clock). A negative time
// is refused and leaves *pOut untouched.
void GetTime_tToUsertime(LONG t, UserTime* pOut);

// A recorder time as the lists show it: the date by the date format (0 year-month-day, 1 month-day-year,
// 2 day-month-year), pszGap, then "HH:MM:SS". A format above 2 is read as nOtherFormat, which gives the
// empty text when it too is above 2. Times of 2^31 seconds and later read as 0.
std::string RecorderTimeText(DWORD t, DWORD nDateFormat, const char* pszGap = " ", DWORD nOtherFormat = 3);

// The PC's local wall clock at the instant t (seconds since 1970, UTC), broken down as GetTime_tToUsertime
// does; any thread. The C library's local-time functions share static state (the time zone, localtime's
// result), so every use of them in the program goes through these functions, which hold one lock for it.
void GetLocalUsertime(time_t t, UserTime* pOut);

// The instant (seconds since 1970, UTC) of local wall-clock fields on this PC, daylight saving decided by
// the system (mktime); -1 when they name none. Any thread.
time_t LocalUsertimeToInstant(const UserTime& t);

// The recorder time of a wall-clock reading on this PC: the UTC instant of the local fields (daylight saving
// decided by the system) plus the standard-time offset given, plus one hour when daylight saving is in
// force at that instant. CMainDlg::GetUsertimeToTime_t passes its own offset members.
DWORD UsertimeToTime_t(const UserTime* pTime, int nOffsetHour, int nOffsetMin, int nOffsetSec);

// The standard-time UTC offset of the local clock at the instant now (daylight saving left out), split into
// hours, minutes and seconds that all carry the sign of the whole.
void ComputeUtcOffset(time_t now, int* pnHour, int* pnMin, int* pnSec);

// The PC's current time (seconds since 1970, UTC). Tests can replace the clock.
time_t AppNow();

namespace zr
{
// Test seam: the clock behind AppNow (nullptr: the system clock).
void SetAppClockForTesting(time_t (*pfnNow)());
} // namespace zr

// True when file title of pszPath (the part after its last '\' or '/', less its last four characters: a dot
// and a three-letter extension) equals pszName byte for byte. Paths of up to 259 characters are handled.
bool MatchFileTitle(LPCSTR pszName, LPCSTR pszPath);

// ---- text fields -------------------------------------------------------------------------------------------

// The number of bytes, at most nMax, of the nLength bytes at p that end on a whole UTF-8 character: a cut
// there never leaves part of a multi-byte sequence.
inline size_t Utf8CutLength(const char* p, size_t nLength, size_t nMax)
{
    if (nLength <= nMax)
    {
        return nLength;
    }
    size_t n = nMax;
    // Step back over continuation bytes to the start of the character the cut falls into.
    while (n > 0 && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80)
    {
        --n;
    }
    return n;
}

// Copies the text at pszSource (up to its zero, at most nSourceMax bytes looked at) into a field of nSize
// bytes: zero-filled first, at most nSize - 1 bytes of whole characters, so the field is always terminated.
inline void CopyTextField(char* pField, size_t nSize, const char* pszSource, size_t nSourceMax = (size_t)-1)
{
    memset(pField, 0, nSize);
    if (pszSource == nullptr || nSize == 0)
    {
        return;
    }
    const size_t nLength = strnlen(pszSource, nSourceMax);
    memcpy(pField, pszSource, Utf8CutLength(pszSource, nLength, nSize - 1));
}

// ---- address texts -----------------------------------------------------------------------------------------

// True when every character is a decimal digit or '.'; the empty text is numeric. At most 259 characters
// are tested.
inline bool IsNumericAddress(LPCSTR pszText)
{
    if (pszText == nullptr)
    {
        return true;
    }
    for (size_t i = 0; i < 259 && pszText[i] != '\0'; ++i)
    {
        const char c = pszText[i];
        if ((c < '0' || c > '9') && c != '.')
        {
            return false;
        }
    }
    return true;
}

// Normalises a dotted IPv4 address in place: each of the four dot-separated parts is read as a decimal
// number (atoi) and reduced to its low byte ("192.168.001.010" -> "192.168.1.10", "300.1.1.1" ->
// "44.1.1.1"); four zero parts give the empty text. A text that is not four dot-separated parts is left as
// it is. The result has at most 15 characters; it is written only when it fits the nSize bytes of the
// buffer (with its zero), since it can be longer than the text it replaces ("1..." -> "1.0.0.0").
inline void NormalizeIpAddress(char* pszText, size_t nSize)
{
    if (pszText == nullptr || nSize == 0)
    {
        return;
    }
    const size_t nLength = strnlen(pszText, nSize);
    if (nLength >= nSize)
    {
        return; // not terminated inside its buffer: not a text we can rewrite
    }
    int nDots = 0;
    for (size_t i = 0; i < nLength; ++i)
    {
        nDots += (pszText[i] == '.');
    }
    if (nDots != 3)
    {
        return;
    }
    int parts[4];
    const char* p = pszText;
    for (int i = 0; i < 4; ++i)
    {
        // atoi on a part of many digits is undefined on overflow: read it ourselves the same way (leading
        // blanks, a sign, digits up to the first other character), keeping only the low byte.
        while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        {
            ++p;
        }
        bool bNegative = false;
        if (*p == '+' || *p == '-')
        {
            bNegative = (*p == '-');
            ++p;
        }
        unsigned nValue = 0;
        while (*p >= '0' && *p <= '9')
        {
            nValue = (nValue * 10u + unsigned(*p - '0')) & 0xFFFFu;
            ++p;
        }
        parts[i] = int((bNegative ? 0u - nValue : nValue) & 255u);
        p = strchr(p, '.');
        p = p ? p + 1 : "";
    }
    if ((parts[0] | parts[1] | parts[2] | parts[3]) == 0)
    {
        pszText[0] = '\0';
        return;
    }
    char szResult[16];
    const int n = snprintf(szResult, sizeof(szResult), "%d.%d.%d.%d", parts[0], parts[1], parts[2], parts[3]);
    if (n > 0 && size_t(n) < nSize)
    {
        memcpy(pszText, szResult, size_t(n) + 1);
    }
}
