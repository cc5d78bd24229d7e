// The rules of the event lists and date fields (SearchEventRules.h).
#include "SearchEventRules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

// ---- event lists -----------------------------------------------------------------------------------------

int EventKindIndex(UINT nKind)
{
    for (int i = 0; i < 3; ++i)
        if (EVENT_KINDS[i] == nKind)
            return i;
    return -1;
}

// The kind is looked up before the shift, so the shift count is 4 at most and the bit fits the
// byte; a large kind from a record gives 0 instead of an undefined shift.
BYTE EventKindBit(UINT nKind)
{
    return EventKindIndex(nKind) >= 0 ? BYTE(1u << nKind) : 0;
}

// Works in one pass over the reply. The old items are freed first, so a pointer taken from
// FindEventItem before a rebuild must not be used after it.
void BuildEventItems(const SegmentRecord* pRecs, DWORD nRecs, DWORD dwShownMask, bool bKeepRefs, EventItems& items,
                     DWORD nKindCount[3])
{
    items.clear();
    // Zeroed before the null test: without records the caller still gets an empty list and three
    // zero counts.
    std::fill(nKindCount, nKindCount + 3, 0);
    if (pRecs == nullptr)
        return;
    // The limit counts items made, not records read; skipped records do not use it up.
    for (DWORD i = 0; i < nRecs && items.size() < EVENT_LIST_MAX; ++i)
    {
        const SegmentRecord& rec = pRecs[i];
        const DWORD dwMask = LoadBE32(rec.m_byChannelMask);
        const DWORD tStart = LoadBE32(rec.m_byStart);
        const DWORD tEnd = LoadBE32(rec.m_byEnd);
        // Times the lists cannot show as dates are left out.
        if ((dwMask & dwShownMask) == 0 || tStart >= 0x80000000u || tEnd >= 0x80000000u)
            continue;
        auto item = std::make_unique<EventListItem>();
        *item = EventListItem{};
        // The record's whole mask is kept, not its overlap with the shown one: 0x0006 shown under
        // 0x0002 still lists channels 2 and 3.
        item->m_dwChannelMask = dwMask;
        item->m_nKind = rec.m_byKinds[0];
        item->m_tStart = tStart;
        item->m_tEnd = tEnd;
        if (bKeepRefs)
        {
            // Copied without a byte order change, because the play request sends the same bytes
            // back.
            std::memcpy(&item->m_dwRef1, rec.m_byRef1, 4);
            std::memcpy(&item->m_dwRef2, rec.m_byRef2, 4);
        }
        const int k = EventKindIndex(item->m_nKind);
        // The count before the increment is the number: the first item of kind 2 gets 0 and leaves
        // the count at 1. The number therefore equals the item's row in a list filled with that
        // kind in order.
        item->m_nNumber = k >= 0 ? (int)nKindCount[k]++ : -1;
        items.push_back(std::move(item));
    }
}

const EventListItem* FindEventItem(const EventItems& items, UINT nKind, int nRow)
{
    // Needed because items of unlisted kinds carry the number -1 and would match such a row.
    if (nRow < 0)
        return nullptr;
    for (const auto& item : items)
        if (item->m_nKind == nKind && item->m_nNumber == nRow)
            return item.get();
    return nullptr;
}

void FormatRecorderTime(DWORD t, char* pszBuffer, DWORD nDateFormat)
{
    CopyTextField(pszBuffer, RECORDER_TIME_TEXT, RecorderTimeText(t, nDateFormat).c_str());
}

std::string EventChannelText(DWORD dwMask)
{
    std::string text;
    // Bit c stands for channel c + 1, so 0x0005 gives "01 03 "; higher bits are ignored.
    for (int c = 0; c < 16; ++c)
    {
        if ((dwMask & (1u << c)) == 0)
            continue;
        char part[8];
        std::snprintf(part, sizeof part, "%02d ", c + 1);
        text += part;
    }
    return text;
}

// ---- date and time fields ----------------------------------------------------------------------------------

void BuildDateChoices(DateChoices* p)
{
    std::memset(p, 0, sizeof(*p));
    for (int i = 0; i < DATE_YEAR_CHOICES; ++i)
        std::snprintf(p->m_szYearChoices[i], DATE_CHOICE_TEXT, "%04d", CALENDAR_FIRST_YEAR + i);
    // The index is the zero-based month of UserTime, the text one more.
    for (int i = 0; i < 12; ++i)
        std::snprintf(p->m_szMonthChoices[i], DATE_CHOICE_TEXT, "%02d", i + 1);
    for (int i = 0; i < 31; ++i)
        std::snprintf(p->m_szDayChoices[i], DATE_CHOICE_TEXT, "%02d", i + 1);
}

void GetDaysInMonth(int nYear, int nMonth, int* pnDays)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Keeps the table index in range: -1 counts as January, 12 as December.
    nMonth = std::clamp(nMonth, 0, 11);
    *pnDays = kDays[nMonth] + (nMonth == 1 && IsLeapYear(nYear) ? 1 : 0);
}

DatePart DateFieldPart(DWORD nDateFormat, int nPos)
{
    static const DatePart kOrder[3][3] = {
        {DATE_PART_YEAR, DATE_PART_MONTH, DATE_PART_DAY},
        {DATE_PART_MONTH, DATE_PART_DAY, DATE_PART_YEAR},
        {DATE_PART_DAY, DATE_PART_MONTH, DATE_PART_YEAR},
    };
    const int f = nDateFormat <= 1 ? (int)nDateFormat : 2;
    return kOrder[f][std::clamp(nPos, 0, 2)];
}

int ClampDateYear(int nYear)
{
    return std::clamp(nYear, CALENDAR_FIRST_YEAR, CALENDAR_LAST_YEAR);
}

void ClampDayToMonth(UserTime& t)
{
    int nDays = 31;
    GetDaysInMonth((int)t.m_nYear, (int)t.m_nMonth, &nDays);
    // Days count from 0: day 30 in a 28-day February becomes 27.
    if ((int)t.m_nDay > nDays - 1)
        t.m_nDay = (DWORD)(nDays - 1);
}

long long LocalTimeValue(const UserTime& t)
{
    return (long long)LocalUsertimeToInstant(t);
}

BOOL IsSpanValid(const UserTime& start, const UserTime& end)
{
    return LocalTimeValue(start) < LocalTimeValue(end) ? TRUE : FALSE;
}

UserTime TodayAt(int nHour, int nMinute, int nSecond)
{
    UserTime local{1900, 0, 0, 0, 0, 0};
    GetLocalUsertime(AppNow(), &local);
    UserTime t{};
    // The year is clamped before the day, since the month's length depends on it: 29 February 2040
    // becomes 28 February 2037.
    t.m_nYear = (DWORD)ClampDateYear((int)local.m_nYear);
    t.m_nMonth = local.m_nMonth;
    t.m_nDay = local.m_nDay;
    t.m_nHour = (DWORD)nHour;
    t.m_nMinute = (DWORD)nMinute;
    t.m_nSecond = (DWORD)nSecond;
    ClampDayToMonth(t); // 29 February of a year that the clamp changed
    return t;
}
