// The arithmetic of the NTP page's city clock, apart from any window: the cities' offsets from UTC, the
// recorder's DST rule (its own rule or one of its presets) applied to a city's wall clock, and the text of a
// city time in the record's date format. Times are seconds since 1970 on a 64-bit scale, split as UTC.
#pragma once

#include "SetupRecord.h"

#include "afxwin.h"

#include <cstdint>

constexpr int CITY_COUNT = 24; // cities 1 to 24; 0 is no city

struct CivilTime
{
    int year;
    int month; // 1..12
    int day;   // 1..31
    int hour;
    int minute;
    int second;
};

// Cities 1 to 13 are 0 to 12 hours ahead of UTC, 14 to 23 are 11 down to 2 hours behind, 24 is 9:30 ahead;
// any other city 0.
int CityOffsetSeconds(int nCity);
CivilTime SplitUtc(int64_t t);
// The day of the month (1..31) of the week-th weekday (week 4: the last) of month0 (0..11); 0 for a rule
// outside the calendar (month above 11, week above 4, weekday above 6).
int NthWeekdayOfMonth(int nYear, int nMonth0, int nWeek, int nWeekday);

// One DST preset of the recorder (12 bytes: start month, week, weekday, hour, minute, then the same for the
// end, two bytes unused).
struct DstPreset
{
    BYTE by[12];
};

// Whether the record's DST rule is in force at the wall-clock time `wall` (a city time without DST):
// mode 0 never; mode 1 the own rule (by week: the week rule of the wall clock's year; by date: the stored
// day); modes 2 to 29 preset mode - 2 when pPresets holds it (nPresets entries), else never.
BOOL IsDstInForce(const SetupRecord& rec, const DstPreset* pPresets, int nPresets, int64_t wall);
// The current time of a city (1..24): tUtc plus the city's offset plus, when the rule is in force, the
// record's DST offset.
int64_t CityTimeFromUtc(int64_t tUtc, int nCity, const SetupRecord& rec, const DstPreset* pPresets, int nPresets);
// "%04d-%02d-%02d  %02d:%02d:%02d" (format 0 and any unknown), month first for 1, day first for 2.
CString FormatCityTime(int64_t tCity, BYTE byDateFormat);
