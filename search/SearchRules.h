// The rules of the remote search views apart from their windows: the calendar arithmetic and the year
// search of the month calendars, the time axis of the day time-bar views (zoom, pan, bars, scale), and the
// size answer of the download requests.
#pragma once

#include "protocol.h"
#include "wintypes.h"

#include <string>
#include <vector>

// ---- month calendars -----------------------------------------------------------------------------------

// A year divisible by 4 (no exception for centuries).
BOOL IsLeapYear(int nYear);
// The weekday of the first of month nMonth (0-11) of nYear (0 = Sunday) and the month's length.
void GetMonthGeometry(int nYear, int nMonth, int* pnFirstWeekday, int* pnDays);
constexpr int CALENDAR_FIRST_YEAR = 2000;
constexpr int CALENDAR_LAST_YEAR = 2037;
// Per month 0-11 of nYear: 1 when a month record of that year flags one of its days (the first record of
// the year with a flagged month counts). Returns the last such month, -1 when none.
int MonthsWithRecordings(const MonthRecord* pRecs, DWORD nRecs, int nYear, BYTE byMonths[12]);
// The year the calendar opens on: the current year, then the years before it down to 2000, then from 2037
// down to the year after it, each looked at once; -1 when none has recordings. A current year outside
// 2000-2037 starts the search at 2037.
int FindCalendarYear(const MonthRecord* pRecs, DWORD nRecs, int nCurrentYear);

// ---- day time-bar views ----------------------------------------------------------------------------------

constexpr int DAY_BAR_LEFT = 113;
constexpr int DAY_SECONDS = 86400;

// The visible window of a day view: seconds of the day at its left edge and its end, seconds per column.
struct DayWindow
{
    int nStart = 0;
    int nEnd = DAY_SECONDS;
    int nSecPerPixel = 300;

    int TimeToX(int t) const { return DAY_BAR_LEFT + (t - nStart) / nSecPerPixel; }
    int XToTime(int x) const { return (x - DAY_BAR_LEFT) * nSecPerPixel + nStart; }
    bool IsWholeDay() const { return nStart == 0 && nEnd == DAY_SECONDS; }
    // A drag from column nAnchor to nX zooms to the dragged columns (windows stay at least 288 s wide);
    // FALSE when the window is already 288 s or less (nothing changes).
    BOOL DragZoom(int nAnchor, int nX);
    // The right button: twice as wide, kept inside the day; FALSE when the whole day is shown.
    BOOL ZoomOut();
    // The wheel: one column later (delta > 0) or earlier, kept inside the day.
    void Pan(int nDelta);
};

// The columns of one bar: x0 to x1 (x1 > x0), or FALSE when nothing shows. nLastEnd: the row's last bar end
// in this painting pass (updated), so that segments that follow each other touch.
BOOL DayBarColumns(const DayWindow& w, int nRight, int s, int e, int* pnLastEnd, int* px0, int* px1);
// The day part of a segment on day (nYear, nMonth 0-11, nDay 0-30): its start and end second of that day
// (00:00:00 for one that began before, 23:59:59 for one that ends after). FALSE for a time at or past
// 0x80000000 or a segment that does not touch the day.
BOOL SegmentDayPart(const SegmentRecord& rec, int nYear, int nMonth, int nDay, int* pnStart, int* pnEnd);
// The bitmap kind of a kind byte: its highest bit 5..0, -1 when none is set.
int BarKind(BYTE byKinds);
// The scale label of second t: "%d:%d:%d", "%d:%d" or "%d" without leading zeros.
std::string ScaleLabelText(int t);

// ---- download requests -------------------------------------------------------------------------------------

struct TransSizeAnswer
{
    DWORD nShown = 0;   // KB below 1,024 KB, else whole MB
    BOOL bShownMB = FALSE;
    std::string text;   // "%d KByte" / "%d MByte"
    BOOL bEnough = FALSE; // free MB less the size in MB is at least 100
    int nNeedMB = 0;    // with bEnough FALSE: the size in MB and the free MB less 100
    int nFreeMB = 0;
    int nSpareMB = 0;   // free MB less the size in MB
};
// The backup views' reading of a size answer against the drive's free megabytes (0 when unknown).
TransSizeAnswer ReadTransSize(DWORD nSizeKB, DWORD nFreeMB);
