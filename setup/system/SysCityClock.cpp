// The city clock's arithmetic.
#include "SysCityClock.h"

#include <tuple>

namespace
{
// Days since 1970-01-01 of a Gregorian date, and back (exact for every 64-bit day count in use).
int64_t DaysFromCivil(int64_t y, int m, int d)
{
    // January and February count as months of the year before, which puts the leap day at the very
    // end of the counted year.
    y -= m <= 2 ? 1 : 0;
    // Division in C++ rounds toward zero; the - 399 makes it round down, so year -1 falls in era
    // -1 and yoe stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the year counted from 1 March: 1 March gives 0 and 1 April gives (153 + 2) / 5 = 31.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146,097 days, and 719,468 days lie between 1 March of year 0 and 1970-01-01.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    // mp counts from March, so 0 to 9 become March to December and 10 and 11 become January and
    // February, which belong to the next calendar year.
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m0)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m0 == 1 && IsLeap(y) ? 29 : kDays[m0];
}

// A moment of the wall clock's year, compared field by field (month, day, hour, minute, second).
using Moment = std::tuple<int, int, int, int, int>;

struct RuleBounds
{
    bool valid = false;
    int startMonth = 0;
    int endMonth = 0;
    Moment start;
    Moment end;
};

// Both stored groups hold month, week, weekday, day, hour and minute, with month and day counted
// from 0. The result stays invalid, which means no daylight time, when a month or a weekday rule
// is out of range.
RuleBounds OwnRule(const SetupRecord& rec, int nYear)
{
    RuleBounds r;
    const BYTE* s = rec.m_byDstStart;
    const BYTE* e = rec.m_byDstEnd;
    if (s[0] > 11 || e[0] > 11)
        return r;
    int startDay = 0;
    int endDay = 0;
    if (rec.m_byDstRule == 0)
    {
        // By week: the day follows from the rule in the clock's own year (the stored day may be of another).
        startDay = NthWeekdayOfMonth(nYear, s[0], s[1], s[2]);
        endDay = NthWeekdayOfMonth(nYear, e[0], e[1], e[2]);
    }
    else
    {
        startDay = s[3] + 1;
        endDay = e[3] + 1;
    }
    if (startDay == 0 || endDay == 0)
        return r;
    r.valid = true;
    r.startMonth = s[0];
    r.endMonth = e[0];
    // The month is raised by one because SplitUtc counts months from 1.
    r.start = Moment(s[0] + 1, startDay, s[4], s[5], 0);
    r.end = Moment(e[0] + 1, endDay, e[4], e[5], 0);
    return r;
}

// Start and end take five bytes each: month, week, weekday, hour, minute. NthWeekdayOfMonth gives
// 0 for values out of range, and the rule then stays invalid.
RuleBounds PresetRule(const DstPreset& p, int nYear)
{
    RuleBounds r;
    const BYTE* b = p.by;
    const int startDay = NthWeekdayOfMonth(nYear, b[0], b[1], b[2]);
    const int endDay = NthWeekdayOfMonth(nYear, b[5], b[6], b[7]);
    if (startDay == 0 || endDay == 0)
        return r;
    r.valid = true;
    r.startMonth = b[0];
    r.endMonth = b[5];
    r.start = Moment(b[0] + 1, startDay, b[3], b[4], 0);
    r.end = Moment(b[5] + 1, endDay, b[8], b[9], 0);
    return r;
}
} // namespace

// City 1 is at 0 and city 13 at +12 hours; an unknown number counts as 0.
int CityOffsetSeconds(int nCity)
{
    if (nCity >= 1 && nCity <= 13)
        return (nCity - 1) * 3600;
    if (nCity >= 14 && nCity <= 23)
        return (nCity - 25) * 3600; // 14 is -11, 23 is -2
    if (nCity == 24)
        return 9 * 3600 + 30 * 60;
    return 0;
}

CivilTime SplitUtc(int64_t t)
{
    int64_t days = t / 86400;
    int64_t rest = t % 86400;
    // Brings times before 1970 to the right day: -1 becomes day -1 with 86,399 seconds, which is
    // 1969-12-31 23:59:59.
    if (rest < 0)
    {
        rest += 86400;
        --days;
    }
    CivilTime c{};
    CivilFromDays(days, c.year, c.month, c.day);
    c.hour = int(rest / 3600);
    c.minute = int(rest / 60 % 60);
    c.second = int(rest % 60);
    return c;
}

int NthWeekdayOfMonth(int nYear, int nMonth0, int nWeek, int nWeekday)
{
    if (nMonth0 < 0 || nMonth0 > 11 || nWeek < 0 || nWeek > 4 || nWeekday < 0 || nWeekday > 6)
        return 0;
    // 1970-01-01 was a Thursday (weekday 4).
    const int64_t first = DaysFromCivil(nYear, nMonth0 + 1, 1);
    // The remainder is negative for dates before 1970; adding 7 keeps the weekday within 0 to 6.
    const int firstWeekday = int(((first % 7) + 7 + 4) % 7);
    const int firstMatch = 1 + (nWeekday - firstWeekday + 7) % 7;
    if (nWeek < 4)
        return firstMatch + 7 * nWeek;
    // Week 4 means the last match. For Sundays in January 1970 the first is the 4th, week 2 gives
    // the 18th and week 4 steps on to the 25th.
    int day = firstMatch;
    while (day + 7 <= DaysInMonth(nYear, nMonth0))
        day += 7;
    return day;
}

BOOL IsDstInForce(const SetupRecord& rec, const DstPreset* pPresets, int nPresets, int64_t wall)
{
    const CivilTime now = SplitUtc(wall);
    RuleBounds r;
    const int mode = rec.m_byDstMode;
    if (mode == 1)
        r = OwnRule(rec, now.year);
    else if (mode >= 2 && mode <= 29 && pPresets != nullptr && mode - 2 < nPresets)
        r = PresetRule(pPresets[mode - 2], now.year);
    if (!r.valid)
        return FALSE;
    const Moment m(now.month, now.day, now.hour, now.minute, now.second);
    // With a start in October and an end in March, the time is in force before the end or from the
    // start on, so the two tests are joined by "or".
    if (r.startMonth > r.endMonth) // across the new year
        return m < r.end || m >= r.start;
    return m >= r.start && m < r.end;
}

int64_t CityTimeFromUtc(int64_t tUtc, int nCity, const SetupRecord& rec, const DstPreset* pPresets, int nPresets)
{
    // The rule is checked against the city's time before the daylight offset is added.
    const int64_t wall = tUtc + CityOffsetSeconds(nCity);
    if (!IsDstInForce(rec, pPresets, nPresets, wall))
        return wall;
    // The offset bytes are hours and minutes: 1 and 30 add (60 + 30) * 60 = 5,400 seconds.
    return wall + (int64_t(rec.m_byDstOffset[0]) * 60 + rec.m_byDstOffset[1]) * 60;
}

CString FormatCityTime(int64_t tCity, BYTE byDateFormat)
{
    const CivilTime c = SplitUtc(tCity);
    CString s;
    if (byDateFormat == 1)
        s.Format("%02d-%02d-%04d  %02d:%02d:%02d", c.month, c.day, c.year, c.hour, c.minute, c.second);
    else if (byDateFormat == 2)
        s.Format("%02d-%02d-%04d  %02d:%02d:%02d", c.day, c.month, c.year, c.hour, c.minute, c.second);
    else
        s.Format("%04d-%02d-%02d  %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
    return s;
}
