// The rules of the event lists and of the date and time views apart from their windows: the event items of
// an event reply, the recorder time as list text, the channel column, and the date fields (choice texts,
// month lengths, which part a field shows, the range test of a span). The local event and date pages use
// them too.
#pragma once

#include "SearchRules.h"
#include "TimeText.h"
#include "protocol.h"
#include "videoviewdlg.h"
#include "wintypes.h"

#include <memory>
#include <string>
#include <vector>

// ---- event lists -----------------------------------------------------------------------------------------

// As many items as the frame's reply buffer holds records.
constexpr DWORD EVENT_LIST_MAX = 100000;
// The kinds the lists show, in the order of their buttons.
constexpr UINT EVENT_KINDS[3] = {1, 2, 4};

// The button index (0-2) of kind 1, 2 or 4; -1 for any other kind.
int EventKindIndex(UINT nKind);
// The kind byte of a request for events of one kind: bit k (kinds 1, 2, 4 give 0x02, 0x04, 0x10); 0 for a
// kind that no list shows.
BYTE EventKindBit(UINT nKind);

using EventItems = std::vector<std::unique_ptr<EventListItem>>;
// The items of an event reply that share a channel with dwShownMask, in reply order: channels, kind value,
// start and end in host order, the references byte for byte when bKeepRefs, and the running number within
// the kind (-1 for kinds no list shows). Records whose start or end is 0x80000000 or later are skipped, and
// no more than EVENT_LIST_MAX items are made. nKindCount: items of kind 1, 2, 4.
void BuildEventItems(const SegmentRecord* pRecs, DWORD nRecs, DWORD dwShownMask, bool bKeepRefs, EventItems& items,
                     DWORD nKindCount[3]);
// The item of kind nKind whose running number is nRow; null when there is none (nRow -1 included).
const EventListItem* FindEventItem(const EventItems& items, UINT nKind, int nRow);

// A recorder time as list text by the date format (0 Y-M-D, 1 M-D-Y, 2 D-M-Y; any other value leaves the
// buffer empty) into a zeroed 128-byte buffer. A time of 0x80000000 or later counts as 0.
constexpr size_t RECORDER_TIME_TEXT = 128;
void FormatRecorderTime(DWORD t, char* pszBuffer, DWORD nDateFormat);
// "%02d " of every channel of the mask, channels 1 to 16 in order.
std::string EventChannelText(DWORD dwMask);

// ---- date and time fields ----------------------------------------------------------------------------------

constexpr int DATE_CHOICE_TEXT = 30;
constexpr int DATE_YEAR_CHOICES = CALENDAR_LAST_YEAR - CALENDAR_FIRST_YEAR + 1; // 2000 to 2037
// The choice texts of every date field: "%04d" of 2000 to 2037, "%02d" of 1 to 12 and of 1 to 31.
struct DateChoices
{
    char m_szYearChoices[DATE_YEAR_CHOICES][DATE_CHOICE_TEXT];
    char m_szMonthChoices[12][DATE_CHOICE_TEXT];
    char m_szDayChoices[31][DATE_CHOICE_TEXT];
};
void BuildDateChoices(DateChoices* pChoices);

// The days of month nMonth (0-11) of nYear (February 29 when IsLeapYear says so).
void GetDaysInMonth(int nYear, int nMonth, int* pnDays);

// What the date field at position nPos (0-2, left to right) shows under a date format.
enum DatePart
{
    DATE_PART_YEAR = 0,
    DATE_PART_MONTH = 1,
    DATE_PART_DAY = 2,
};
DatePart DateFieldPart(DWORD nDateFormat, int nPos);

// A year the date fields can show: 2000 to 2037.
int ClampDateYear(int nYear);
// The date fields' value of one moment (year, month 0-11, day 0-30) kept inside its month.
void ClampDayToMonth(UserTime& t);
// The PC's local-clock value of a moment (daylight saving decided by the system; a day past the month's end
// runs into the next month). UI thread only.
long long LocalTimeValue(const UserTime& t);
// TRUE when the start lies strictly before the end on the PC's local clock.
BOOL IsSpanValid(const UserTime& start, const UserTime& end);

// The PC's today (local clock) at the given time of day, its year kept to 2000-2037.
UserTime TodayAt(int nHour, int nMinute, int nSecond);
