// The local day view: the part of the day each segment node covers (segments from the day before or into
// the day after, whole dates compared, kinds and times without a bar), and the view over a download from the
// recorder simulator: Play at the cursor starts the player there and remembers the day with a copy of its
// segments, the next frame reopens the day with the cursor at the played time, Play again moves the running
// player instead of starting another, and nothing plays while the recorder plays back.
#include "LocalDayView.h"

#include "local_view_test_util.h"

#include "DvrConnection.h"

using namespace localtest;
using namespace std::chrono_literals;

TEST(LocalDayRules, ANodeCoversItsPartOfTheDay)
{
    struct Case
    {
        const char* what;
        DaySegmentNode node;
        bool shown;
        int start, end;
    };
    const uint32_t day = At(2026, 3, 31);
    const Case cases[] = {
        {"inside the day", {0x1, 0, day + 3600, day + 7200, nullptr}, true, 3600, 7200},
        {"from the day before", {0x1, 1, day - 600, day + 60, nullptr}, true, 0, 60},
        {"into the day after", {0x1, 2, day + 86000, day + 86400 + 60, nullptr}, true, 86000, 86399},
        {"across the whole day", {0x1, 4, day - 1, day + 86400, nullptr}, true, 0, 86399},
        {"from a day of the month before with the same day number", {0x1, 0, At(2026, 3, 1, 5), day + 60, nullptr},
         true, 0, 60},
        {"to a later month's day with the same number", {0x1, 0, day + 60, At(2026, 5, 31, 1), nullptr}, true, 60,
         86399},
        {"the day before only", {0x1, 0, day - 7200, day - 3600, nullptr}, false, 0, 0},
        {"the day after only", {0x1, 0, day + 86400, day + 90000, nullptr}, false, 0, 0},
        {"a kind without a bar", {0x1, 6, day + 3600, day + 7200, nullptr}, false, 0, 0},
        {"a start past 2038", {0x1, 0, 0x80000000u, day + 7200, nullptr}, false, 0, 0},
        {"an end past 2038", {0x1, 0, day + 3600, 0xFFFFFFFFu, nullptr}, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        int s = -1, e = -1;
        EXPECT_EQ(NodeDayPart(c.node, 2026, 2, 30, &s, &e) != FALSE, c.shown) << c.what;
        if (c.shown)
        {
            EXPECT_EQ(s, c.start) << c.what;
            EXPECT_EQ(e, c.end) << c.what;
        }
    }
}

namespace
{

constexpr int kFps = 5;
const uint32_t T0 = At(2026, 5, 2, 9);

const DownloadedSets& Sets()
{
    static const DownloadedSets sets(kFps, {Seg(T0, T0 + 19, 0x3, 0x02)}, {{T0, T0 + 19, "yard"}});
    return sets;
}

time_t TestNow()
{
    return (time_t)At(2026, 7, 1, 12);
}

class LocalDayViewTest : public LocalViewTest
{
protected:
    CDvrConnection* conn = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(Sets().ok);
        zr::SetAppClockForTesting(TestNow);
        SetUpRoot(Sets().root.root());
    }
    void TearDown() override
    {
        LocalViewTest::TearDown();
        if (conn != nullptr)
        {
            conn->DestroyWindow();
            delete conn;
        }
    }
    // The day of the download, opened from the calendar.
    CLocalDayDlg* OpenDay()
    {
        OpenFrame();
        frame->m_pSearchMenu->Choose(LOCAL_ENTRY_CALENDAR);
        CLocalCalendarDlg* pCal = frame->m_pCalendarView;
        if (pCal == nullptr || pCal->m_nYear != 2026 || pCal->m_nMonth != 4)
            return nullptr;
        pCal->OnDayButton(1);
        return frame->m_pDayView;
    }
    static CString TextOf(CWnd& w)
    {
        CString text;
        w.GetWindowText(text);
        return text;
    }
};

} // namespace

TEST_F(LocalDayViewTest, PlayStartsThePlayerAtTheCursorThenMovesItAndTheDayIsRemembered)
{
    CLocalDayDlg* pDay = OpenDay();
    ASSERT_NE(pDay, nullptr);
    EXPECT_EQ(TextOf(pDay->m_stDate), "2026 - 05 - 02");
    EXPECT_EQ(TextOf(pDay->m_stTime), "00 : 00 : 00");
    EXPECT_NE(pDay->m_btnPlay.m_nState, SKIN_DISABLED);
    ASSERT_NE(pDay->m_pNodes, nullptr);
    const DaySegmentNode first = *pDay->m_pNodes;
    EXPECT_EQ(first.m_dwChannelMask, 0x3u);
    EXPECT_EQ(first.m_byKind, 1);

    // The cursor at 09:00:08: the frame gets the request and closes; the player starts there.
    pDay->SetCursorTime(9 * 3600 + 8);
    EXPECT_EQ(TextOf(pDay->m_stTime), "09 : 00 : 08");
    pDay->OnPlay();
    ASSERT_TRUE(WaitShownBetween(T0 + 8, T0 + 19));
    EXPECT_EQ(frame->m_pDayView, nullptr) << "the request closed the views";
    EXPECT_EQ(video->m_nPlayKey, 0u);
    EXPECT_EQ(main.resume.m_bValid, 1);
    EXPECT_EQ(main.resume.m_nSourceView, LOCAL_RESUME_DAY_VIEW);
    EXPECT_EQ(main.resume.m_nValue, T0 + 8);
    ASSERT_NE(main.resume.m_pNodes, nullptr);
    EXPECT_EQ(main.resume.m_pNodes->m_tStart, first.m_tStart);
    EXPECT_EQ(main.resume.m_pNodes->m_tEnd, first.m_tEnd);
    EXPECT_EQ(main.resume.m_pNodesTail->m_pNext, nullptr);

    // The next frame opens on that day with the cursor at the played time.
    CloseFrame();
    OpenFrame();
    pDay = frame->m_pDayView;
    ASSERT_NE(pDay, nullptr);
    EXPECT_EQ(pDay->CursorTime(), 9 * 3600 + 8);
    EXPECT_EQ(TextOf(pDay->m_stTime), "09 : 00 : 08");
    const DaySegmentNode* pPageList = pDay->m_pNodes;

    // Play again while it plays: the same player moves back to 09:00:02.
    const unsigned nSerial = main.m_nPlayerSerial.load();
    pDay->SetCursorTime(9 * 3600 + 2);
    pDay->OnPlay();
    ASSERT_NE(main.resume.m_pNodes, nullptr);
    EXPECT_NE(main.resume.m_pNodes, pPageList) << "a copy of the reopened day's list";
    EXPECT_EQ(main.m_nPlayerSerial.load(), nSerial);
    EXPECT_EQ(main.stops, 0);
    ASSERT_TRUE(WaitShownBetween(T0 + 2, T0 + 5));
    EXPECT_EQ(main.resume.m_nValue, T0 + 2);
    EXPECT_EQ(main.resume.m_pNodes->m_tStart, first.m_tStart);
}

TEST_F(LocalDayViewTest, NothingPlaysWhileTheRecorderPlaysBackAndPlayIsOffWhileARequestWaits)
{
    conn = new CDvrConnection(nullptr, nullptr);
    main.m_pConnection = conn;
    conn->m_bPlayReqPending = 1;
    CLocalDayDlg* pDay = OpenDay();
    ASSERT_NE(pDay, nullptr);
    EXPECT_EQ(pDay->m_btnPlay.m_nState, SKIN_DISABLED);

    conn->m_bPlayReqPending = 0;
    conn->m_bHello = 1;
    conn->m_bPlayOn = 1;
    pDay->SetCursorTime(9 * 3600 + 8);
    pDay->OnPlay();
    EXPECT_EQ(main.resume.m_bValid, 0);
    // Whatever was posted is handled: the frame and the view stay, nothing plays.
    zrtest::PumpUntil([] { return true; });
    EXPECT_EQ(frame->m_pDayView, pDay);
    EXPECT_EQ(main.m_pLocalPlayer, nullptr);
    main.m_pConnection = nullptr;
}

TEST_F(LocalDayViewTest, PrevShowsTheCalendarAgainFromTheCurrentYear)
{
    CLocalDayDlg* pDay = OpenDay();
    ASSERT_NE(pDay, nullptr);
    pDay->OnPrev();
    EXPECT_EQ(frame->m_pDayView, nullptr);
    ASSERT_NE(frame->m_pCalendarView, nullptr);
    EXPECT_EQ(frame->m_pCalendarView->m_nYear, 2026);
    EXPECT_EQ(frame->m_pCalendarView->m_btnDay[1].m_bHasData, 1) << "a new scan";
}

// The captions of the date and time view, the calendar and the day view stand level with the fields they
// name.
TEST_F(LocalDayViewTest, CaptionsStandBesideTheirFields)
{
    OpenFrame();
    ASSERT_NE(frame->m_pDateTimeView, nullptr);
    for (auto [caption, field] : {std::pair{790, 792}, {791, 795}})
        EXPECT_EQ(zrtest::CaptionLevelFault(*frame->m_pDateTimeView, caption, field), "")
            << "date and time view";
    frame->m_pSearchMenu->Choose(LOCAL_ENTRY_CALENDAR);
    CLocalCalendarDlg* pCal = frame->m_pCalendarView;
    ASSERT_NE(pCal, nullptr);
    for (auto [caption, field] : {std::pair{790, 799}, {791, 890}})
        EXPECT_EQ(zrtest::CaptionLevelFault(*pCal, caption, field), "") << "calendar";
    pCal->OnDayButton(1);
    ASSERT_NE(frame->m_pDayView, nullptr);
    for (auto [caption, field] : {std::pair{790, 815}, {791, 816}})
        EXPECT_EQ(zrtest::CaptionLevelFault(*frame->m_pDayView, caption, field), "") << "day view";
}
