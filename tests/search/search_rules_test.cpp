// The remote search views' rules: calendar arithmetic and year search, the day views' zoom, pan, bars and
// scale, and the reading of a download's size answer.
#include "SearchRules.h"

#include <gtest/gtest.h>

namespace
{
// Months and days count from 0, so {6, 14} flags 15 July. The year is stored big-endian, as the
// records carry it.
MonthRecord Year(int y, std::initializer_list<std::pair<int, int>> days)
{
    MonthRecord r{};
    StoreBE32(r.m_byYear, (uint32_t)y);
    for (auto [m, d] : days)
        r.m_byDay[m][d] = 1;
    return r;
}
// A segment on the first channel only, with start and end in seconds since 1970.
SegmentRecord Rec(uint32_t s, uint32_t e, BYTE kinds = 1)
{
    SegmentRecord r{};
    StoreBE32(r.m_byChannelMask, 1);
    r.m_byKinds[0] = kinds;
    StoreBE32(r.m_byStart, s);
    StoreBE32(r.m_byEnd, e);
    return r;
}
} // namespace

TEST(SearchCalendar, MonthGeometryAndYearSearch)
{
    int f, n;
    // Months count from 0 and the first weekday from Sunday as 0: 1 February 2028 is a Tuesday,
    // giving 2.
    GetMonthGeometry(2028, 1, &f, &n);
    EXPECT_EQ(f, 2);
    EXPECT_EQ(n, 29);
    GetMonthGeometry(2000, 0, &f, &n);
    EXPECT_EQ(f, 6);
    // Pins the four-year rule without an exception for centuries.
    EXPECT_TRUE(IsLeapYear(2100));

    MonthRecord recs[] = {Year(2026, {{2, 0}, {6, 14}})};
    BYTE months[12];
    // Returns the latest month with a recording, here July as 6, and fills one flag per month; -1
    // means none.
    EXPECT_EQ(MonthsWithRecordings(recs, 1, 2026, months), 6);
    EXPECT_EQ(months[2] + months[6], 2);
    EXPECT_EQ(months[0], 0);
    MonthRecord feb30[] = {Year(2026, {{1, 29}})}; // a flag past the month's end does not count
    EXPECT_EQ(MonthsWithRecordings(feb30, 1, 2026, months), -1);

    MonthRecord y2024[] = {Year(2024, {{0, 0}})}, y2036[] = {Year(2036, {{0, 0}})};
    EXPECT_EQ(FindCalendarYear(y2024, 1, 2026), 2024);
    EXPECT_EQ(FindCalendarYear(y2036, 1, 2026), 2036) << "down to 2000, then from 2037";
    EXPECT_EQ(FindCalendarYear(y2024, 0, 2026), -1);
    EXPECT_EQ(FindCalendarYear(y2036, 1, 2150), 2036) << "a clock outside the years starts at 2037";
    // A second record of the same year is read when the first shows nothing.
    MonthRecord two[] = {Year(2026, {}), Year(2026, {{4, 1}})};
    EXPECT_EQ(MonthsWithRecordings(two, 2, 2026, months), 4);
}

TEST(SearchDayView, ZoomPanAndScale)
{
    DayWindow w;
    // The whole day takes 288 columns of 300 seconds from x = 113, so 72 columns on is 21,600
    // seconds, or 6 o'clock.
    EXPECT_EQ(ScaleLabelText(w.XToTime(113 + 72)), "6");
    EXPECT_EQ(ScaleLabelText(3723), "1:2:3");
    EXPECT_EQ(ScaleLabelText(3720), "1:2");
    // Columns 213 and 215 are 100 and 102 past the left edge: 30,000 to 30,600 seconds. Spread
    // over 288 columns that is 2 whole seconds per column.
    ASSERT_TRUE(w.DragZoom(213, 215)); // 600 s
    EXPECT_EQ(w.nStart, 30000);
    EXPECT_EQ(w.nEnd, 30600);
    EXPECT_EQ(w.nSecPerPixel, 2);
    DayWindow one;
    ASSERT_TRUE(one.DragZoom(213, 214)); // one column rightwards: 288 s from the dragged start
    EXPECT_EQ(one.nStart, 30000);
    EXPECT_EQ(one.nEnd, 30288);
    EXPECT_FALSE(one.DragZoom(120, 200)) << "a 288-second window is not zoomed further";
    DayWindow left;
    ASSERT_TRUE(left.DragZoom(214, 213)); // leftwards keeps the dragged end
    EXPECT_EQ(left.nEnd, 30300);

    // Zooming out doubles the span. At either end of the day the window is shifted inwards instead
    // of cut, so the one ending at 86,400 starts at 86,400 - 576.
    DayWindow a{0, 288, 1};
    ASSERT_TRUE(a.ZoomOut());
    EXPECT_EQ(a.nEnd, 576);
    EXPECT_EQ(a.nSecPerPixel, 2);
    DayWindow b{86112, 86400, 1};
    b.ZoomOut();
    EXPECT_EQ(b.nStart, 85824);
    DayWindow whole;
    EXPECT_FALSE(whole.ZoomOut());

    // One second from the edge, so the pan stops there; the 576-second span is kept.
    DayWindow p{1, 577, 2};
    p.Pan(-120);
    EXPECT_EQ(p.nStart, 0);
    EXPECT_EQ(p.nEnd, 576);
    DayWindow q{85823, 86399, 2};
    q.Pan(120);
    EXPECT_EQ(q.nEnd, 86400);
    EXPECT_EQ(q.nStart, 85824);
}

TEST(SearchDayView, BarsAcrossMidnightMinimumWidthAndKinds)
{
    const uint32_t day = 1773446400; // 2026-03-14 00:00:00
    int s, e;
    ASSERT_TRUE(SegmentDayPart(Rec(day - 100, day + 60), 2026, 2, 13, &s, &e));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 60);
    // Runs 3,600 seconds into the next day and is cut at the day's last second.
    ASSERT_TRUE(SegmentDayPart(Rec(day + 86000, day + 90000), 2026, 2, 13, &s, &e));
    EXPECT_EQ(e, 86399);
    EXPECT_FALSE(SegmentDayPart(Rec(0x80000001u, 0x80000005u), 2026, 2, 13, &s, &e));
    EXPECT_FALSE(SegmentDayPart(Rec(day + 90000, day + 90010), 2026, 2, 13, &s, &e));

    DayWindow w;
    // last carries the right end of the previous bar from call to call, so bars have to be passed
    // in time order. The first ends at column 114, and the second, due at 115, is pulled back to
    // meet it.
    int last = 0, x0, x1;
    ASSERT_TRUE(DayBarColumns(w, 402, 100, 150, &last, &x0, &x1));
    EXPECT_EQ(x1, x0 + 1) << "shorter than a column: one column";
    ASSERT_TRUE(DayBarColumns(w, 402, 600, 900, &last, &x0, &x1));
    EXPECT_EQ(x0, 113 + 2 - 1) << "one empty column apart: drawn touching";
    // Bits 1 and 4 are set and the higher one wins; bits 6 and 7 alone give no kind.
    EXPECT_EQ(BarKind(0x12), 4);
    EXPECT_EQ(BarKind(0xC0), -1);
}

TEST(SearchBackup, SizeAnswerAndFreeSpace)
{
    EXPECT_EQ(ReadTransSize(0, 500).text, "0 KByte");
    EXPECT_EQ(ReadTransSize(1023, 500).text, "1023 KByte");
    TransSizeAnswer a = ReadTransSize(1535, 500);
    EXPECT_EQ(a.text, "1 MByte");
    EXPECT_EQ(a.nShown, 1u);
    EXPECT_TRUE(a.bShownMB);
    // Sizes are in KB and free space in MB. 100 MB is held back, so 150 free leaves 50: exactly 50
    // MB still fits and 51 does not.
    EXPECT_TRUE(ReadTransSize(50 * 1024, 150).bEnough);
    TransSizeAnswer b = ReadTransSize(51 * 1024, 150);
    EXPECT_FALSE(b.bEnough);
    EXPECT_EQ(b.nNeedMB, 51);
    EXPECT_EQ(b.nFreeMB, 50);
    TransSizeAnswer c = ReadTransSize(500, 60);
    EXPECT_FALSE(c.bEnough);
    // The remainder is signed: 60 MB free less the 100 held back gives -40.
    EXPECT_EQ(c.nFreeMB, -40);
}
