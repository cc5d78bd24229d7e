/*
 * Turns counts of seconds into calendar fields and back along two separate paths. Recorder times
 * use integer arithmetic alone and take no lock; PC local times go through the C library under
 * g_timeLock, and its results are copied out before the lock is released. UserTime counts months
 * and days from 0, so values shift by one on the way to text or to and from struct tm. The mutex
 * is not recursive, so MakeLocalInstant leaves locking to its callers. The title comparison at the
 * end stands apart from all this.
 */
#include "TimeText.h"

#include "afxobj.h"

#include <atomic>
#include <mutex>

namespace
{

std::atomic<time_t (*)()> g_pfnNow{nullptr};

// localtime and mktime share the C library's static state; every use here goes through this lock.
std::mutex g_timeLock;

// Year, month (1..12) and day (1..31) of a count of days since 1970-01-01 in the proleptic Gregorian
// calendar.
void CivilFromDays(long long z, long long* pYear, unsigned* pMonth, unsigned* pDay)
{
    // Moves day 0 to 0000-03-01, so that the leap day falls at the end of a counted year. Day 0 of
    // 1970 gives era 4, doe 135080, yoe 369, doy 306, mp 10, and so 1 January 1970.
    z += 719468;
    // An era is 400 years, 146097 days; the adjustment makes the division round down for negative
    // z, which keeps doe in 0..146096.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March here (mp 0), so January and February are 10 and 11 and belong to the
    // next civil year, which the last step adds.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    *pYear = y + (m <= 2);
    *pMonth = m;
    *pDay = d;
}

} // namespace

namespace zr
{
void SetAppClockForTesting(time_t (*pfnNow)())
{
    g_pfnNow.store(pfnNow);
}
} // namespace zr

time_t AppNow()
{
    // Loaded once, so that a change of the clock between the test and the call cannot turn the
    // pointer null.
    time_t (*pfn)() = g_pfnNow.load();
    return pfn ? pfn() : time(nullptr);
}

void GetTime_tToUsertime(LONG t, UserTime* pOut)
{
    if (t < 0)
    {
        TRACE("Error...GetTime_tToUsertime... time : %d\n", t);
        return;
    }
    if (pOut == nullptr)
    {
        return;
    }
    const long long nDays = t / 86400;
    const long nSeconds = t % 86400;
    long long nYear;
    unsigned nMonth, nDay;
    CivilFromDays(nDays, &nYear, &nMonth, &nDay);
    pOut->m_nYear = DWORD(nYear);
    pOut->m_nMonth = nMonth - 1;
    pOut->m_nDay = nDay - 1;
    pOut->m_nHour = DWORD(nSeconds / 3600);
    pOut->m_nMinute = DWORD(nSeconds / 60 % 60);
    pOut->m_nSecond = DWORD(nSeconds % 60);
}

std::string RecorderTimeText(DWORD t, DWORD nDateFormat, const char* pszGap, DWORD nOtherFormat)
{
    // Substituted only once: if nOtherFormat is above 2 as well, no branch below matches and the
    // text stays empty.
    if (nDateFormat > 2)
        nDateFormat = nOtherFormat;
    UserTime u{};
    // Values from 2^31 up would turn negative as a LONG and be refused, leaving year 0 in u;
    // passing 0 shows 1970-01-01 00:00:00 instead.
    GetTime_tToUsertime(t >= 0x80000000u ? 0 : (LONG)t, &u);
    const int y = (int)u.m_nYear, mo = (int)u.m_nMonth + 1, d = (int)u.m_nDay + 1;
    const int h = (int)u.m_nHour, mi = (int)u.m_nMinute, s = (int)u.m_nSecond;
    char text[64] = {};
    if (nDateFormat == 0)
        std::snprintf(text, sizeof(text), "%04d-%02d-%02d%s%02d:%02d:%02d", y, mo, d, pszGap, h, mi, s);
    else if (nDateFormat == 1)
        std::snprintf(text, sizeof(text), "%02d-%02d-%04d%s%02d:%02d:%02d", mo, d, y, pszGap, h, mi, s);
    else if (nDateFormat == 2)
        std::snprintf(text, sizeof(text), "%02d-%02d-%04d%s%02d:%02d:%02d", d, mo, y, pszGap, h, mi, s);
    return text;
}

void GetLocalUsertime(time_t t, UserTime* pOut)
{
    if (pOut == nullptr)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(g_timeLock);
    // The result points into static storage, so the fields must be copied while the lock is held.
    // On failure *pOut keeps its old contents.
    if (const struct tm* p = localtime(&t))
    {
        pOut->m_nYear = DWORD(p->tm_year + 1900);
        pOut->m_nMonth = DWORD(p->tm_mon);
        pOut->m_nDay = DWORD(p->tm_mday - 1);
        pOut->m_nHour = DWORD(p->tm_hour);
        pOut->m_nMinute = DWORD(p->tm_min);
        pOut->m_nSecond = DWORD(p->tm_sec);
    }
}

namespace
{
// mktime of the local wall-clock fields, daylight saving decided by the system. Under g_timeLock.
time_t MakeLocalInstant(const UserTime& t)
{
    struct tm local = {};
    local.tm_year = int(t.m_nYear) - 1900;
    local.tm_mon = int(t.m_nMonth);
    local.tm_mday = int(t.m_nDay) + 1;
    local.tm_hour = int(t.m_nHour);
    local.tm_min = int(t.m_nMinute);
    local.tm_sec = int(t.m_nSecond);
    // A negative value makes mktime work out daylight saving itself; the 0 left by the initialiser
    // would declare standard time and put summer readings an hour off.
    local.tm_isdst = -1;
    return mktime(&local);
}
} // namespace

time_t LocalUsertimeToInstant(const UserTime& t)
{
    std::lock_guard<std::mutex> lock(g_timeLock);
    return MakeLocalInstant(t);
}

DWORD UsertimeToTime_t(const UserTime* pTime, int nOffsetHour, int nOffsetMin, int nOffsetSec)
{
    if (pTime == nullptr)
    {
        return 0;
    }
    std::lock_guard<std::mutex> lock(g_timeLock);
    const time_t t = MakeLocalInstant(*pTime);
    bool bDst = false;
    if (const struct tm* pNow = localtime(&t))
    {
        bDst = pNow->tm_isdst > 0;
    }
    // With an offset of 1 hour, 12:00 on a summer day is the instant 10:00 UTC; one hour of offset
    // and one of daylight saving bring it back to 12:00, counted as if UTC.
    long long nResult = (long long)t + 3600LL * nOffsetHour + 60LL * nOffsetMin + nOffsetSec;
    if (bDst)
    {
        nResult += 3600;
    }
    return DWORD(nResult);
}

void ComputeUtcOffset(time_t now, int* pnHour, int* pnMin, int* pnSec)
{
    long long d = 0;
    {
        std::lock_guard<std::mutex> lock(g_timeLock);
        struct tm local = {};
        struct tm utc = {};
        if (const struct tm* p = localtime(&now))
        {
            // Copied at once, because gmtime may reuse the buffer localtime returned.
            local = *p;
        }
        if (const struct tm* p = gmtime(&now))
        {
            utc = *p;
        }
        // The UTC fields go through mktime as local standard time (gmtime leaves tm_isdst 0), so the
        // difference is the offset without daylight saving.
        const time_t tLocal = mktime(&local);
        const time_t tUtc = mktime(&utc);
        d = (long long)tLocal - (long long)tUtc;
    }
    // Division truncates toward zero, so the parts share one sign: -12600 seconds gives -3 hours,
    // -30 minutes and 0 seconds.
    const int h = int(d / 3600);
    const int m = int((d - 3600LL * h) / 60);
    const int s = int(d - 60LL * (m + 60LL * h));
    if (pnHour)
    {
        *pnHour = h;
    }
    if (pnMin)
    {
        *pnMin = m;
    }
    if (pnSec)
    {
        *pnSec = s;
    }
}

bool MatchFileTitle(LPCSTR pszName, LPCSTR pszPath)
{
    if (pszName == nullptr || pszPath == nullptr)
    {
        return false;
    }
    const size_t nPath = strnlen(pszPath, 259);
    size_t nStart = 0;
    for (size_t i = 0; i < nPath; ++i)
    {
        if (pszPath[i] == '\\' || pszPath[i] == '/')
        {
            nStart = i + 1;
        }
    }
    const size_t nFile = nPath - nStart;
    if (nFile < 4)
    {
        return false; // no room for a dot and a three-letter extension: no title to match
    }
    // For "C:\a\cam.vid" nStart is 5 and nFile 7, so the title is the 3 bytes "cam". The four
    // bytes dropped are not examined.
    const size_t nTitle = nFile - 4;
    return strlen(pszName) == nTitle && memcmp(pszName, pszPath + nStart, nTitle) == 0;
}
