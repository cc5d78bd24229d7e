// The local calendar: the days a segment marks across month and year ends (leap years included), the nodes
// per day and per flagged channel, what an index file may hold without harm (foreign tag, unclosed set,
// huge segment counts, kinds and times no calendar can place), the year search, and the calendar view over
// file sets downloaded from the recorder simulator: the year and month it opens on, the marked days, the
// no-data notice and a marked day handing its segments to a new day view.
#include "LocalCalendarScan.h"
#include "LocalCalendarView.h"

#include "local_view_test_util.h"

#include <set>
#include <utility>

using namespace localtest;

namespace
{

using Day = std::pair<int, int>; // month 0-11, day 0-30

// The days of nYear from t0 to t1 by the C library's own calendar.
std::set<Day> DaysBetween(uint32_t t0, uint32_t t1, int nYear)
{
    std::set<Day> days;
    for (uint32_t d = t0 / 86400; d <= t1 / 86400; ++d)
    {
        const time_t t = (time_t)d * 86400;
        struct tm tm{};
        gmtime_r(&t, &tm);
        if (tm.tm_year + 1900 == nYear)
            days.insert({tm.tm_mon, tm.tm_mday - 1});
    }
    return days;
}

std::set<Day> MarkedDays(const LocalYearRecord& r)
{
    std::set<Day> days;
    for (int m = 0; m < 12; ++m)
        for (int d = 0; d < 31; ++d)
            if (r.m_abyDays[m][d] != 0)
                days.insert({m, d});
    return days;
}

int ListLength(const DaySegmentNode* p)
{
    int n = 0;
    for (; p != nullptr; p = p->m_pNext)
        ++n;
    return n;
}

struct Record
{
    LocalYearRecord r{};
    ~Record() { FreeDayNodes(&r); }
};

} // namespace

TEST(LocalCalendarScan, ASegmentMarksEveryDayItTouchesAcrossMonthAndYearEnds)
{
    struct Case
    {
        const char* what;
        uint32_t start, end;
        int year;
    };
    const Case cases[] = {
        {"New Year's Eve, earlier year", At(2025, 12, 31, 23), At(2026, 1, 1, 1), 2025},
        {"New Year's Eve, later year", At(2025, 12, 31, 23), At(2026, 1, 1, 1), 2026},
        {"a year it does not touch", At(2025, 12, 31, 23), At(2026, 1, 1, 1), 2024},
        {"three months of a leap year", At(2024, 1, 30, 8), At(2024, 3, 2, 9), 2024},
        {"three months of another year", At(2023, 1, 30, 8), At(2023, 3, 2, 9), 2023},
        {"one day", At(2026, 5, 2, 9), At(2026, 5, 2, 10), 2026},
        {"a whole year and both ends", At(2024, 12, 31, 12), At(2026, 1, 1, 12), 2025},
        {"end of April to the first of May", At(2026, 4, 30, 23), At(2026, 5, 1, 0, 30), 2026},
    };
    for (const Case& c : cases)
    {
        Record rec;
        MarkCalendarSlot(c.year, MakeSlot({c.start, c.end, 1, 0x3}), &rec.r);
        const std::set<Day> expected = DaysBetween(c.start, c.end, c.year);
        EXPECT_EQ(MarkedDays(rec.r), expected) << c.what;
        EXPECT_EQ(rec.r.m_nYear, expected.empty() ? 0u : (DWORD)c.year) << c.what;
        for (const Day& d : expected)
        {
            EXPECT_EQ(rec.r.m_abyDays[d.first][d.second], 1 << 1) << c.what;
            // Each day's list holds the whole segment.
            const DaySegmentNode* p = rec.r.m_pDayHead[d.first * 31 + d.second];
            ASSERT_NE(p, nullptr) << c.what;
            EXPECT_EQ(p->m_tStart, c.start);
            EXPECT_EQ(p->m_tEnd, c.end);
            EXPECT_EQ(p->m_pNext, nullptr);
        }
    }
}

TEST(LocalCalendarScan, FlaggedChannelsGetANodeEachWithTheKindOnlyWhereFlagged)
{
    Record rec;
    // Three channels of video, the kind flagged on channels 1 and 3; a fourth channel has no video.
    IdxSegmentSlot slot = MakeSlot({At(2026, 3, 31, 22), At(2026, 4, 1, 2), 2, 0x0B, 0x09});
    slot.m_dwChannelMask = 0x0F;
    MarkCalendarSlot(2026, slot, &rec.r);
    for (Day d : {Day{2, 30}, Day{3, 0}})
    {
        const DaySegmentNode* p = rec.r.m_pDayHead[d.first * 31 + d.second];
        ASSERT_EQ(ListLength(p), 3);
        const DWORD masks[3] = {0x1, 0x2, 0x8};
        const BYTE kinds[3] = {2, 0, 2};
        for (int i = 0; i < 3; ++i, p = p->m_pNext)
        {
            EXPECT_EQ(p->m_dwChannelMask, masks[i]);
            EXPECT_EQ(p->m_byKind, kinds[i]);
        }
        EXPECT_EQ(rec.r.m_abyDays[d.first][d.second], 1 << 2);
    }

    // Without flags one node carries every channel that has video; a second segment is appended behind it.
    Record plain;
    slot.m_dwRecFlags = 0;
    MarkCalendarSlot(2026, slot, &plain.r);
    MarkCalendarSlot(2026, MakeSlot({At(2026, 4, 1, 5), At(2026, 4, 1, 6), 4, 0x10}), &plain.r);
    const DaySegmentNode* p = plain.r.m_pDayHead[3 * 31 + 0];
    ASSERT_EQ(ListLength(p), 2);
    EXPECT_EQ(p->m_dwChannelMask, 0x0Bu);
    EXPECT_EQ(p->m_byKind, 2);
    EXPECT_EQ(p->m_pNext->m_dwChannelMask, 0x10u);
    EXPECT_EQ(plain.r.m_pDayTail[3 * 31 + 0], p->m_pNext);
    EXPECT_EQ(plain.r.m_abyDays[3][0], (1 << 2) | (1 << 4)) << "a day of kind 4 is marked too";
    // Taking a day's list out leaves the day without one.
    DaySegmentNode* pTaken = TakeDayList(&plain.r, 3, 0);
    EXPECT_EQ(pTaken, p);
    EXPECT_EQ(plain.r.m_pDayHead[3 * 31 + 0], nullptr);
    EXPECT_EQ(plain.r.m_pDayTail[3 * 31 + 0], nullptr);
    FreeDaySegmentList(pTaken);
    EXPECT_EQ(TakeDayList(&plain.r, 12, 0), nullptr);
    EXPECT_EQ(TakeDayList(&plain.r, 0, 31), nullptr);
}

TEST(LocalCalendarScan, KindsWithoutABarAndTimesPast2038AreLeftOut)
{
    struct Case
    {
        const char* what;
        SlotSpec slot;
        bool marks;
    };
    const Case cases[] = {
        {"kind 0", {At(2026, 1, 5), At(2026, 1, 5, 1), 0}, true},
        {"kind 5", {At(2026, 1, 5), At(2026, 1, 5, 1), 5}, true},
        {"kind 6", {At(2026, 1, 5), At(2026, 1, 5, 1), 6}, false},
        {"kind 255", {At(2026, 1, 5), At(2026, 1, 5, 1), 255}, false},
        {"start past 2038", {0x80000000u, At(2026, 1, 5, 1), 1}, false},
        {"end past 2038", {At(2026, 1, 5), 0xFFFFFFFFu, 1}, false},
        {"start after its end", {At(2026, 3, 5), At(2026, 1, 5), 1}, false},
    };
    for (const Case& c : cases)
    {
        Record rec;
        MarkCalendarSlot(2026, MakeSlot(c.slot), &rec.r);
        EXPECT_EQ(!MarkedDays(rec.r).empty(), c.marks) << c.what;
        BYTE months[12];
        EXPECT_EQ(LocalMonthsWithRecordings(rec.r, months) >= 0, c.marks) << c.what;
    }
}

TEST(LocalCalendarScan, AnIndexIsReadWithinWhatASetAndTheFileHold)
{
    const uint32_t t = At(2026, 2, 10, 12);
    std::vector<SlotSpec> full(IDX_SLOT_COUNT, SlotSpec{At(2026, 1, 1), At(2026, 1, 1, 1)});
    full[SET_MAX_SEGMENTS - 1] = {t, t + 60, 0}; // the last slot a set can use
    full[SET_MAX_SEGMENTS] = {t + 86400, t + 86460, 0}; // one past it
    struct Case
    {
        const char* what;
        std::vector<BYTE> bytes;
        bool read;
        std::set<Day> days;
    };
    std::vector<BYTE> truncated = IndexBytes({{t, t + 60}, {t + 86400, t + 86460}}, 0x7FFFFFFF);
    truncated.resize(IDX_SLOT_OFFSET + IDX_SLOT_SIZE + 100); // one whole slot and part of another
    std::vector<BYTE> tiny = IndexBytes({{t, t + 60}});
    tiny.resize(IDX_SLOT_OFFSET - 1);
    const Case cases[] = {
        {"a closed set", IndexBytes({{t, t + 60}}), true, {{1, 9}}},
        {"the tag in lower case", IndexBytes({{t, t + 60}}, -1, "zrdvr7400"), true, {{1, 9}}},
        {"a foreign tag", IndexBytes({{t, t + 60}}, -1, "ZRdvr7401"), false, {}},
        {"an unclosed set", IndexBytes({{t, t + 60}}, 0), true, {}},
        {"a count past the file's end", truncated, true, {{1, 9}}},
        {"a count past what a set holds", IndexBytes(full, 5000), true, {{0, 0}, {1, 9}}},
        {"shorter than the summary", tiny, false, {}},
    };
    for (const Case& c : cases)
    {
        Record rec;
        EXPECT_EQ(ReadCalendarBytes(2026, c.bytes.data(), c.bytes.size(), &rec.r) != FALSE, c.read) << c.what;
        EXPECT_EQ(MarkedDays(rec.r), c.days) << c.what;
    }
}

TEST(LocalCalendarScan, TheYearSearchStartsAtTheCurrentYearGoesDownThenFromTheLastYear)
{
    TempRoot root;
    WriteIndex(root.download() + "old.idx", IndexBytes({{At(2003, 6, 1), At(2003, 6, 1, 1)}}));
    WriteIndex(root.download() + "new.idx.old", IndexBytes({{At(2036, 6, 1), At(2036, 6, 1, 1)}})); // not "*.idx"
    WriteIndex(root.download() + "late.idx", IndexBytes({{At(2030, 6, 1), At(2030, 6, 1, 1)}}));
    WriteIndex(root.download() + "foreign.idx", IndexBytes({{At(2020, 6, 1), At(2020, 6, 1, 1)}}, -1, "OTHER"));
    struct Case
    {
        int current, found;
    };
    for (Case c : {Case{2020, 2003}, Case{2003, 2003}, Case{2002, 2030}, Case{2045, 2030}, Case{1990, 2030}})
    {
        Record rec;
        EXPECT_EQ(FindLocalCalendarYear(root.download(), c.current, &rec.r), c.found) << c.current;
        EXPECT_EQ(rec.r.m_nYear, (DWORD)c.found);
        EXPECT_EQ(MarkedDays(rec.r), (std::set<Day>{{5, 0}})) << c.current;
    }
    TempRoot empty;
    Record rec;
    EXPECT_EQ(FindLocalCalendarYear(empty.download(), 2026, &rec.r), -1);
    EXPECT_EQ(FindLocalCalendarYear(empty.root() + "/missing/", 2026, &rec.r), -1);
}

// ---- the view over downloaded sets ---------------------------------------------------------------------

namespace
{

constexpr int kFps = 5;
const uint32_t kNewYear = At(2026, 1, 1);  // a download from 10 s before to 10 s after
const uint32_t kLeapEnd = At(2024, 3, 1);  // the same around the end of February of a leap year

const DownloadedSets& Sets()
{
    static const DownloadedSets sets(
        kFps, {Seg(kNewYear - 10, kNewYear + 9, 0x3, 0x02), Seg(kLeapEnd - 10, kLeapEnd + 9, 0x1, 0x01)},
        {{kNewYear - 10, kNewYear + 9, "newyear"}, {kLeapEnd - 10, kLeapEnd + 9, "leap"}});
    return sets;
}

time_t g_now = 0;
time_t TestNow()
{
    return g_now;
}

class LocalCalendarViewTest : public LocalViewTest
{
protected:
    CLocalCalendarDlg* OpenCalendar(const std::string& root, time_t now)
    {
        g_now = now;
        zr::SetAppClockForTesting(TestNow);
        SetUpRoot(root);
        OpenFrame();
        frame->m_pSearchMenu->Choose(LOCAL_ENTRY_CALENDAR);
        return frame->m_pCalendarView;
    }
    // The frame is never shown: a control counts as shown by its own style.
    static bool Shown(CWnd& w) { return (w.GetStyle() & WS_VISIBLE) != 0; }
    static std::set<int> Marked(CLocalCalendarDlg* pCal)
    {
        std::set<int> days;
        for (int d = 0; d < 31; ++d)
            if (Shown(pCal->m_btnDay[d]) && pCal->m_btnDay[d].m_bHasData == 1)
            {
                EXPECT_EQ(pCal->m_btnDay[d].m_nState, SKIN_SELECTED) << d;
                days.insert(d);
            }
        return days;
    }
    static std::set<int> Months(CLocalCalendarDlg* pCal)
    {
        std::set<int> months;
        for (int m = 0; m < 12; ++m)
            if (pCal->m_btnMonth[m].m_bHasData == 1)
                months.insert(m);
            else
                EXPECT_EQ(pCal->m_btnMonth[m].m_nState, SKIN_DISABLED) << m;
        return months;
    }
};

} // namespace

TEST_F(LocalCalendarViewTest, ShowsTheDownloadedDaysAcrossYearAndMonthEndsAndOpensADay)
{
    ASSERT_TRUE(Sets().ok);
    CLocalCalendarDlg* pCal = OpenCalendar(Sets().root.root(), At(2026, 7, 1, 12));
    ASSERT_NE(pCal, nullptr);
    EXPECT_TRUE(main.notices.empty());

    // The current year has January 1 only.
    EXPECT_EQ(pCal->m_nYear, 2026);
    EXPECT_EQ(pCal->m_nMonth, 0);
    EXPECT_EQ(Months(pCal), (std::set<int>{0}));
    EXPECT_EQ(pCal->m_btnMonth[0].m_nState, SKIN_SELECTED);
    EXPECT_EQ(Marked(pCal), (std::set<int>{0}));
    CString year;
    pCal->m_stYear.GetWindowText(year);
    EXPECT_EQ(year, "2026");

    // The year before: December 31 of the same download.
    frame->OnListPicked(pCal, 0, 25);
    EXPECT_EQ(pCal->m_nYear, 2025);
    EXPECT_EQ(pCal->m_nMonth, 11);
    EXPECT_EQ(Months(pCal), (std::set<int>{11}));
    EXPECT_EQ(Marked(pCal), (std::set<int>{30}));

    // The leap year: March 1 is the last month's day; February shows its 29th.
    frame->OnListPicked(pCal, 0, 24);
    EXPECT_EQ(pCal->m_nMonth, 2);
    EXPECT_EQ(Months(pCal), (std::set<int>{1, 2}));
    EXPECT_EQ(Marked(pCal), (std::set<int>{0}));
    pCal->OnMonthButton(1);
    EXPECT_EQ(pCal->m_nMonth, 1);
    EXPECT_EQ(Marked(pCal), (std::set<int>{28}));
    EXPECT_TRUE(Shown(pCal->m_btnDay[28]));
    EXPECT_FALSE(Shown(pCal->m_btnDay[29])) << "February 2024 has 29 days";

    // A year without recordings: January, every month disabled, nothing marked.
    frame->OnListPicked(pCal, 0, 10);
    EXPECT_EQ(pCal->m_nMonth, 0);
    EXPECT_TRUE(Months(pCal).empty());
    EXPECT_TRUE(Marked(pCal).empty());

    // Back in 2024, an unmarked day does nothing; the 29th of February opens its day view with its segments.
    frame->OnListPicked(pCal, 0, 24);
    pCal->OnMonthButton(1);
    pCal->OnDayButton(27);
    ASSERT_EQ(frame->m_pCalendarView, pCal);
    pCal->OnDayButton(28);
    EXPECT_EQ(frame->m_pCalendarView, nullptr) << "the day view replaces the calendar";
    CLocalDayDlg* pDay = frame->m_pDayView;
    ASSERT_NE(pDay, nullptr);
    EXPECT_EQ(pDay->m_nYear, 2024);
    EXPECT_EQ(pDay->m_nMonth, 1);
    EXPECT_EQ(pDay->m_nDay, 28);
    ASSERT_NE(pDay->m_pNodes, nullptr);
    EXPECT_EQ(pDay->m_pNodes->m_dwChannelMask, 0x1u);
    EXPECT_EQ(pDay->m_pNodes->m_byKind, 0);
    EXPECT_LT(pDay->m_pNodes->m_tStart, kLeapEnd);
    EXPECT_GE(pDay->m_pNodes->m_tEnd, kLeapEnd);
}

TEST_F(LocalCalendarViewTest, WithoutRecordingsInAnyYearTheNoticeComesOnceAndNothingIsShown)
{
    TempRoot empty;
    WriteIndex(empty.download() + "unclosed.idx", IndexBytes({{At(2026, 1, 1), At(2026, 1, 1, 1)}}, 0));
    CLocalCalendarDlg* pCal = OpenCalendar(empty.root(), At(2026, 7, 1, 12));
    ASSERT_NE(pCal, nullptr);
    ASSERT_EQ(main.notices.size(), 1u);
    EXPECT_EQ(main.notices[0], MAKE_NOTICE(NOTICE_LOCAL_NO_DATA, 0));
    EXPECT_EQ(pCal->m_nYear, 2026);
    EXPECT_TRUE(Months(pCal).empty());
    EXPECT_TRUE(Marked(pCal).empty());
    for (int d = 0; d < 31; ++d)
        EXPECT_FALSE(Shown(pCal->m_btnDay[d])) << d;
}
