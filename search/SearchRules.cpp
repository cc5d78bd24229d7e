// The remote search views' rules (SearchRules.h).
#include "SearchRules.h"

#include "TimeText.h"

#include <algorithm>
#include <cstdio>

// Works out what the search calendars and day time bars show, without touching a window.
// FindCalendarYear tries years through MonthsWithRecordings, which asks GetMonthGeometry how many
// day flags count in each month. For a day view, SegmentDayPart cuts a segment down to seconds of
// one day, and DayBarColumns turns such seconds into columns using the DayWindow that zooming and
// panning change. ReadTransSize stands apart and weighs a download against free disk space. The
// plain divisible-by-4 leap rule matches the real calendar from 1901 to 2099, which covers the
// calendar's 2000 to 2037.
BOOL IsLeapYear(int nYear)
{
    return nYear % 4 == 0;
}

void GetMonthGeometry(int nYear, int nMonth, int* pnFirstWeekday, int* pnDays)
{
    static const int kLen[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An out-of-range month is pulled to January or December, so kLen is not read past its ends.
    nMonth = std::clamp(nMonth, 0, 11);
    // Day number of 1 January, counted so that a remainder of 0 by 7 is a Sunday. For 2024 this is
    // 738396 + 505 - 20 + 5 = 738886, remainder 1, a Monday.
    long n = 365L * nYear - 364 + (nYear - 1) / 4 - (nYear - 1) / 100 + (nYear - 1) / 400;
    for (int m = 0; m < nMonth; ++m)
        n += kLen[m] + (m == 1 && IsLeapYear(nYear) ? 1 : 0);
    *pnFirstWeekday = (int)(((n % 7) + 7) % 7);
    *pnDays = kLen[nMonth] + (nMonth == 1 && IsLeapYear(nYear) ? 1 : 0);
}

int MonthsWithRecordings(const MonthRecord* pRecs, DWORD nRecs, int nYear, BYTE byMonths[12])
{
    std::fill(byMonths, byMonths + 12, 0);
    for (DWORD r = 0; r < nRecs; ++r)
    {
        // The record's year is stored big-endian, so it has to be converted before the comparison.
        if ((int)LoadBE32(pRecs[r].m_byYear) != nYear)
            continue;
        int nLast = -1;
        for (int m = 0; m < 12; ++m)
        {
            int nFirst, nDays;
            GetMonthGeometry(nYear, m, &nFirst, &nDays);
            byMonths[m] = 0;
            // Flags behind the month's real length are ignored, so a flag on 30 February does not
            // mark the month.
            for (int d = 0; d < nDays && d < 31; ++d)
                if (pRecs[r].m_byDay[m][d] != 0)
                    byMonths[m] = 1;
            if (byMonths[m])
                nLast = m;
        }
        // A record of the right year without flagged days does not end the search; a later record
        // of the same year may still supply the months.
        if (nLast >= 0)
            return nLast;
    }
    std::fill(byMonths, byMonths + 12, 0);
    return -1;
}

int FindCalendarYear(const MonthRecord* pRecs, DWORD nRecs, int nCurrentYear)
{
    const int nFrom = std::clamp(nCurrentYear, CALENDAR_FIRST_YEAR, CALENDAR_LAST_YEAR);
    int nYear = nFrom;
    BYTE months[12];
    // The bound equals the 38 years of the range. Starting at 2024, the search visits 2024 to 2000
    // (25 years), then 2037 to 2025 (13 years).
    for (int i = 0; i <= CALENDAR_LAST_YEAR - CALENDAR_FIRST_YEAR; ++i)
    {
        if (MonthsWithRecordings(pRecs, nRecs, nYear, months) >= 0)
            return nYear;
        nYear = nYear > CALENDAR_FIRST_YEAR ? nYear - 1 : CALENDAR_LAST_YEAR;
        if (nYear == nFrom)
            break;
    }
    return -1;
}

BOOL DayWindow::DragZoom(int nAnchor, int nX)
{
    if (nEnd - nStart <= 288)
        return FALSE;
    const int xl = std::min(nAnchor, nX), xr = std::max(nAnchor, nX);
    // Both edges must be computed before nSecPerPixel changes, because the dragged columns are
    // measured on the old scale.
    const int s = nStart + (xl - DAY_BAR_LEFT) * nSecPerPixel;
    const int e = nStart + (xr - DAY_BAR_LEFT) * nSecPerPixel;
    const int span = e - s;
    // The edge where the drag began stays in place when the window has to be widened to a minimum
    // size. A click without movement counts as leftwards.
    const bool bLeftwards = nAnchor >= nX;
    auto narrow = [&](int nWidth, int nPerPixel)
    {
        nSecPerPixel = nPerPixel;
        if (bLeftwards)
        {
            nStart = e - nWidth;
            nEnd = e;
            // The width is kept by sliding the window back into the day: an end at 200 with width
            // 288 would start at -88, so the window becomes 0 to 288.
            if (nStart < 0)
            {
                nStart = 0;
                nEnd = nWidth;
            }
        }
        else
        {
            nStart = s;
            nEnd = s + nWidth;
            if (nEnd > DAY_SECONDS)
            {
                nStart = DAY_SECONDS - nWidth;
                nEnd = DAY_SECONDS;
            }
        }
    };
    // Wide drags keep their exact span; 600 s gives 600 / 288 = 2 seconds per column. Shorter ones
    // snap to 576 s or 288 s, where the scale is exactly 2 or 1.
    if (span >= 576)
    {
        nStart = s;
        nEnd = e;
        nSecPerPixel = span / 288;
    }
    else if (span >= 432)
        narrow(576, 2);
    else
        narrow(288, 1);
    return TRUE;
}

BOOL DayWindow::ZoomOut()
{
    if (IsWholeDay())
        return FALSE;
    const int half = (nEnd - nStart) / 2;
    nStart -= half;
    nEnd += half;
    // What sticks out on one side is added on the other, so the width still doubles if the day has
    // room. From 100-676, the widened -188 to 964 becomes 0-1152. nEnd is set first because it
    // needs the negative nStart.
    if (nStart < 0)
    {
        nEnd = std::min(DAY_SECONDS, nEnd - nStart);
        nStart = 0;
    }
    if (nEnd > DAY_SECONDS)
    {
        nStart = std::max(0, nStart - (nEnd - DAY_SECONDS));
        nEnd = DAY_SECONDS;
    }
    // The scale follows the new width; the whole day gives 86400 / 288 = 300, the default.
    nSecPerPixel = std::max(1, (nEnd - nStart) / 288);
    return TRUE;
}

void DayWindow::Pan(int nDelta)
{
    const int span = nEnd - nStart;
    // Only the sign of nDelta counts, not its size, and zero moves earlier. At either end of the
    // day the window stops with its span unchanged.
    if (nDelta > 0)
    {
        nStart += nSecPerPixel;
        nEnd += nSecPerPixel;
        if (nEnd > DAY_SECONDS)
        {
            nStart = DAY_SECONDS - span;
            nEnd = DAY_SECONDS;
        }
    }
    else
    {
        nStart -= nSecPerPixel;
        nEnd -= nSecPerPixel;
        if (nStart < 0)
        {
            nStart = 0;
            nEnd = span;
        }
    }
}

BOOL DayBarColumns(const DayWindow& w, int nRight, int s, int e, int* pnLastEnd, int* px0, int* px1)
{
    int x0 = s < w.nStart ? DAY_BAR_LEFT : w.TimeToX(s);
    x0 = std::max(x0, DAY_BAR_LEFT);
    int x1 = e > w.nEnd ? nRight : w.TimeToX(e);
    x1 = std::min(x1, nRight);
    // A segment shorter than one column still gets a bar one column wide.
    if (x0 == x1)
        x1 = x0 + 1;
    // Closes a gap caused by rounding: if the previous bar ended at column 150 and this one starts
    // at 151, it is drawn from 150. The row's bars therefore have to share one pnLastEnd.
    if (*pnLastEnd + 1 == x0)
        --x0;
    *pnLastEnd = x1;
    *px0 = x0;
    *px1 = x1;
    return x0 <= x1;
}

// Converts both ends to calendar time and compares dates first, so a segment across midnight is
// split by day. One from 23:00 to 01:30 gives 82800-86399 on the first day and 0-5400 on the
// second.
BOOL SegmentDayPart(const SegmentRecord& rec, int nYear, int nMonth, int nDay, int* pnStart, int* pnEnd)
{
    const DWORD s = LoadBE32(rec.m_byStart), e = LoadBE32(rec.m_byEnd);
    if (s >= 0x80000000u || e >= 0x80000000u)
        return FALSE; // a time the calendar cannot place is skipped
    UserTime us{}, ue{};
    GetTime_tToUsertime((LONG)s, &us);
    GetTime_tToUsertime((LONG)e, &ue);
    auto before = [&](const UserTime& u)
    {
        return (int)u.m_nYear != nYear ? (int)u.m_nYear < nYear
               : (int)u.m_nMonth != nMonth ? (int)u.m_nMonth < nMonth
                                           : (int)u.m_nDay < nDay;
    };
    auto same = [&](const UserTime& u)
    { return (int)u.m_nYear == nYear && (int)u.m_nMonth == nMonth && (int)u.m_nDay == nDay; };
    if (!same(us) && !before(us))
        return FALSE; // begins after the day
    if (!same(ue) && before(ue))
        return FALSE; // ended before the day
    *pnStart = same(us) ? (int)(us.m_nHour * 3600 + us.m_nMinute * 60 + us.m_nSecond) : 0;
    *pnEnd = same(ue) ? (int)(ue.m_nHour * 3600 + ue.m_nMinute * 60 + ue.m_nSecond) : 86399;
    return TRUE;
}

int BarKind(BYTE byKinds)
{
    // Scans from the top so that the highest kind wins: 0x06 gives 2. Bits 6 and 7 are ignored.
    for (int k = 5; k >= 0; --k)
        if (byKinds & (1u << k))
            return k;
    return -1;
}

std::string ScaleLabelText(int t)
{
    char sz[32];
    const int h = t / 3600, m = (t % 3600) / 60, s = t % 60;
    // Seconds force all three parts, even with zero minutes: 3605 gives "1:0:5", 5400 gives "1:30"
    // and 7200 gives "2".
    if (s != 0)
        snprintf(sz, sizeof(sz), "%d:%d:%d", h, m, s);
    else if (m != 0)
        snprintf(sz, sizeof(sz), "%d:%d", h, m);
    else
        snprintf(sz, sizeof(sz), "%d", h);
    return sz;
}

TransSizeAnswer ReadTransSize(DWORD nSizeKB, DWORD nFreeMB)
{
    TransSizeAnswer a;
    char sz[32];
    if (nSizeKB < 1024)
    {
        a.nShown = nSizeKB;
        snprintf(sz, sizeof(sz), "%d KByte", (int)nSizeKB);
    }
    else
    {
        a.nShown = nSizeKB / 1024;
        a.bShownMB = TRUE;
        snprintf(sz, sizeof(sz), "%d MByte", (int)a.nShown);
    }
    a.text = sz;
    const int nSizeMB = (int)(nSizeKB / 1024);
    // Signed arithmetic is needed, since the spare space goes below zero when the download is
    // larger than the drive's free space.
    a.nSpareMB = (int)nFreeMB - nSizeMB;
    a.bEnough = a.nSpareMB >= 100;
    if (!a.bEnough)
    {
        // The 100 MB reserve is already taken off the free figure. With 2500 MB to store and 2550
        // MB free, the spare is 50, so the answer reports 2500 needed against 2450 free.
        a.nNeedMB = nSizeMB;
        a.nFreeMB = (int)nFreeMB - 100;
    }
    return a;
}
