// The event lists' and date fields' rules: items of an event reply (numbering per kind, the channel filter,
// references byte for byte, times the lists cannot show), the kind bits, the time and channel texts, the
// date choices, month lengths, field order by date format, the span test and today's clamped date.
#include "SearchEventRules.h"

#include "TimeText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
SegmentRecord Event(DWORD mask, BYTE kind, DWORD start, DWORD end, BYTE refSeed = 0)
{
    SegmentRecord r{};
    StoreBE32(r.m_byChannelMask, mask);
    r.m_byKinds[0] = kind;
    for (int i = 0; i < 4; ++i)
    {
        r.m_byRef1[i] = BYTE(refSeed + 0x11 * i + 1);
        r.m_byRef2[i] = BYTE(0xF0 - refSeed - i);
    }
    StoreBE32(r.m_byStart, start);
    StoreBE32(r.m_byEnd, end);
    return r;
}

time_t g_now = 0;
time_t TestNow()
{
    return g_now;
}
} // namespace

TEST(EventItems, NumberedPerKindInAnswerOrderOnTheShownChannels)
{
    const SegmentRecord recs[] = {
        Event(0x1, 1, 100, 200, 1),     // alarm 0
        Event(0x2, 2, 110, 210, 2),     // motion 0
        Event(0x8000, 1, 120, 220, 3),  // channel 16: not shown with mask 0x7
        Event(0x3, 1, 130, 230, 4),     // alarm 1
        Event(0x1, 3, 140, 240, 5),     // a kind no list shows
        Event(0x4, 4, 150, 250, 6),     // audio 0
        Event(0x1, 2, 0x80000000u, 260), // a start the lists cannot show
        Event(0x1, 2, 170, 0xFFFFFFFFu), // an end the lists cannot show
        Event(0x2, 2, 180, 280, 9),     // motion 1
    };
    EventItems items;
    DWORD counts[3];
    BuildEventItems(recs, 9, 0x7, true, items, counts);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(counts[0], 2u);
    EXPECT_EQ(counts[1], 2u);
    EXPECT_EQ(counts[2], 1u);
    struct Want
    {
        UINT kind;
        int number;
        DWORD start;
    } want[] = {{1, 0, 100}, {2, 0, 110}, {1, 1, 130}, {3, -1, 140}, {4, 0, 150}, {2, 1, 180}};
    for (size_t i = 0; i < items.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->m_nKind, want[i].kind);
        EXPECT_EQ(items[i]->m_nNumber, want[i].number);
        EXPECT_EQ(items[i]->m_tStart, want[i].start);
    }
    // The references stay as they came, byte for byte.
    EXPECT_EQ(std::memcmp(&items[5]->m_dwRef1, recs[8].m_byRef1, 4), 0);
    EXPECT_EQ(std::memcmp(&items[5]->m_dwRef2, recs[8].m_byRef2, 4), 0);
    EXPECT_EQ(FindEventItem(items, 2, 1), items[5].get());
    EXPECT_EQ(FindEventItem(items, 4, 0), items[4].get());
    EXPECT_EQ(FindEventItem(items, 4, 1), nullptr);
    EXPECT_EQ(FindEventItem(items, 1, -1), nullptr);

    // Without the references (the backup list) and with a mask that meets nothing.
    BuildEventItems(recs, 9, 0x7, false, items, counts);
    EXPECT_EQ(items[0]->m_dwRef1, 0u);
    BuildEventItems(recs, 9, 0x10, true, items, counts);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(counts[0] + counts[1] + counts[2], 0u);
}

TEST(EventItems, KindBitsAndTexts)
{
    struct
    {
        UINT kind;
        int index;
        BYTE bit;
    } kinds[] = {{1, 0, 0x02}, {2, 1, 0x04}, {4, 2, 0x10}, {0, -1, 0}, {3, -1, 0}, {5, -1, 0}, {200, -1, 0}};
    for (const auto& k : kinds)
    {
        EXPECT_EQ(EventKindIndex(k.kind), k.index) << k.kind;
        EXPECT_EQ(EventKindBit(k.kind), k.bit) << k.kind;
    }

    const DWORD t = 1715940000; // 17 May 2024, 10:00:00 on the recorder's clock
    struct
    {
        DWORD time;
        DWORD format;
        const char* text;
    } times[] = {
        {t, 0, "2024-05-17 10:00:00"},          {t, 1, "05-17-2024 10:00:00"},
        {t, 2, "17-05-2024 10:00:00"},          {t, 3, ""},
        {0x80000000u, 0, "1970-01-01 00:00:00"}, {0xFFFFFFFFu, 2, "01-01-1970 00:00:00"},
    };
    for (const auto& c : times)
    {
        char buf[RECORDER_TIME_TEXT];
        std::memset(buf, 'x', sizeof buf);
        FormatRecorderTime(c.time, buf, c.format);
        EXPECT_STREQ(buf, c.text) << c.time << " format " << c.format;
        EXPECT_EQ(buf[RECORDER_TIME_TEXT - 1], '\0');
    }

    EXPECT_EQ(EventChannelText(0x8005), "01 03 16 ");
    EXPECT_EQ(EventChannelText(0x0), "");
    EXPECT_EQ(EventChannelText(0xFFFF0000u), "");
}

TEST(DateFields, ChoicesMonthLengthsAndFieldOrder)
{
    DateChoices c;
    std::memset(&c, 'x', sizeof c);
    BuildDateChoices(&c);
    EXPECT_STREQ(c.m_szYearChoices[0], "2000");
    EXPECT_STREQ(c.m_szYearChoices[DATE_YEAR_CHOICES - 1], "2037");
    EXPECT_EQ(DATE_YEAR_CHOICES, 38);
    EXPECT_STREQ(c.m_szMonthChoices[0], "01");
    EXPECT_STREQ(c.m_szMonthChoices[11], "12");
    EXPECT_STREQ(c.m_szDayChoices[30], "31");
    EXPECT_EQ(c.m_szDayChoices[30][DATE_CHOICE_TEXT - 1], '\0');

    struct
    {
        int year, month, days;
    } months[] = {{2024, 1, 29}, {2026, 1, 28}, {2100, 1, 29}, {2026, 0, 31}, {2026, 3, 30}, {2026, 11, 31}};
    for (const auto& m : months)
    {
        int n = 0;
        GetDaysInMonth(m.year, m.month, &n);
        EXPECT_EQ(n, m.days) << m.year << "-" << m.month;
    }

    const DatePart Y = DATE_PART_YEAR, M = DATE_PART_MONTH, D = DATE_PART_DAY;
    const DatePart order[4][3] = {{Y, M, D}, {M, D, Y}, {D, M, Y}, {D, M, Y}};
    const DWORD formats[4] = {0, 1, 2, 7};
    for (int f = 0; f < 4; ++f)
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(DateFieldPart(formats[f], p), order[f][p]) << "format " << formats[f] << " field " << p;

    // 31 March to February: the 29th in a leap year, else the 28th.
    UserTime t{2028, 1, 30, 0, 0, 0};
    ClampDayToMonth(t);
    EXPECT_EQ(t.m_nDay, 28u);
    t = {2027, 1, 30, 0, 0, 0};
    ClampDayToMonth(t);
    EXPECT_EQ(t.m_nDay, 27u);
}

TEST(DateFields, SpanTestAndTodaysClampedDate)
{
    struct
    {
        UserTime start, end;
        BOOL valid;
    } spans[] = {
        {{2026, 5, 14, 0, 0, 0}, {2026, 5, 14, 23, 59, 59}, TRUE},
        {{2026, 5, 14, 10, 0, 0}, {2026, 5, 14, 10, 0, 0}, FALSE},
        {{2026, 5, 14, 10, 0, 1}, {2026, 5, 14, 10, 0, 0}, FALSE},
        // 31 February 2027 counts as 3 March.
        {{2027, 2, 1, 10, 0, 0}, {2027, 1, 30, 9, 0, 0}, TRUE},
        {{2027, 2, 2, 10, 0, 0}, {2027, 1, 30, 9, 0, 0}, FALSE},
        {{2025, 11, 30, 23, 59, 59}, {2026, 0, 0, 0, 0, 0}, TRUE},
    };
    for (const auto& s : spans)
        EXPECT_EQ(IsSpanValid(s.start, s.end), s.valid) << s.start.m_nDay << " " << s.end.m_nDay;

    EXPECT_EQ(ClampDateYear(1999), 2000);
    EXPECT_EQ(ClampDateYear(2038), 2037);
    EXPECT_EQ(ClampDateYear(2026), 2026);

    // A PC clock outside the years the fields offer gives the nearest year the fields can show.
    struct tm when = {};
    when.tm_year = 2045 - 1900;
    when.tm_mon = 5;
    when.tm_mday = 15;
    when.tm_hour = 12;
    when.tm_isdst = -1;
    g_now = std::mktime(&when);
    zr::SetAppClockForTesting(&TestNow);
    UserTime today = TodayAt(23, 59, 59);
    EXPECT_EQ(today.m_nYear, 2037u);
    EXPECT_EQ(today.m_nMonth, 5u);
    EXPECT_EQ(today.m_nDay, 14u);
    EXPECT_EQ(today.m_nHour, 23u);
    when.tm_year = 1998 - 1900;
    g_now = std::mktime(&when);
    EXPECT_EQ(TodayAt(0, 0, 0).m_nYear, 2000u);
    zr::SetAppClockForTesting(nullptr);
}
