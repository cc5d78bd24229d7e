// The local date and time view: which part each date field shows under each date format, the day kept
// inside its month (leap years), the fields' texts, and typed times inside and outside the recordings of a
// download from the recorder simulator: a time inside plays from there, one before the recordings from the
// first recording after it, one after them finds nothing (the notice, no player); while a player runs, a
// time inside moves it and one outside leaves it playing.
#include "LocalDateTimeView.h"

#include "local_view_test_util.h"

#include "DvrConnection.h"

using namespace localtest;
using namespace std::chrono_literals;

TEST(LocalDateTimeRules, TheFieldsFollowTheDateFormatAndMonthsTheirLengths)
{
    const int parts[4][3] = {{0, 1, 2}, {1, 2, 0}, {2, 1, 0}, {2, 1, 0}};
    for (DWORD f = 0; f < 4; ++f)
        for (int pos = 0; pos < 3; ++pos)
            EXPECT_EQ(LocalDateFieldPart(f, pos), parts[f][pos]) << f << " " << pos;
    EXPECT_EQ(LocalDaysInMonth(2024, 1), 29);
    EXPECT_EQ(LocalDaysInMonth(2023, 1), 28);
    EXPECT_EQ(LocalDaysInMonth(2026, 3), 30);
    EXPECT_EQ(LocalDaysInMonth(2026, 11), 31);
}

namespace
{

constexpr int kFps = 5;
const uint32_t T0 = At(2026, 5, 2, 9);

const DownloadedSets& Sets()
{
    static const DownloadedSets sets(kFps, {Seg(T0, T0 + 19, 0x3, 0x01)}, {{T0, T0 + 19, "yard"}});
    return sets;
}

time_t g_now = 0;
time_t TestNow()
{
    return g_now;
}

class LocalDateTimeViewTest : public LocalViewTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Sets().ok);
        g_now = (time_t)At(2026, 3, 31, 12);
        zr::SetAppClockForTesting(TestNow);
        SetUpRoot(Sets().root.root());
    }
    CLocalDateTimeDlg* OpenDateTime()
    {
        OpenFrame();
        return frame->m_pDateTimeView;
    }
    // Types a moment of the download's day (format 0: year, month, day from left to right).
    static void Type(CLocalDateTimeDlg* p, int y, int m, int d, int hh, int mm, int ss)
    {
        p->OnListPicked(0, y - 2000);
        p->OnListPicked(1, m - 1);
        p->OnListPicked(2, d - 1);
        p->OnTimePicked(0, hh, mm, ss);
    }
    static CString TextOf(CWnd& w)
    {
        CString text;
        w.GetWindowText(text);
        return text;
    }
};

} // namespace

TEST_F(LocalDateTimeViewTest, OpensOnTodayAndKeepsThePickedDayInsideItsMonth)
{
    main.m_nDateFormat = 1;
    CLocalDateTimeDlg* p = OpenDateTime();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(TextOf(p->m_stDate[0]), "03.") << "month first";
    EXPECT_EQ(TextOf(p->m_stDate[1]), "31.");
    EXPECT_EQ(TextOf(p->m_stDate[2]), "2026.");
    EXPECT_EQ(TextOf(p->m_stTime), "00 : 00 : 00");
    EXPECT_NE(p->m_btnPlay.m_nState, SKIN_DISABLED);

    // 31 March of a leap year, then February: the 29th.
    p->OnListPicked(2, 24);
    p->OnListPicked(0, 1);
    EXPECT_EQ(p->m_nDay, 28);
    EXPECT_EQ(TextOf(p->m_stDate[0]), "02.");
    EXPECT_EQ(TextOf(p->m_stDate[1]), "29.");
    // Another year: the 28th.
    p->OnListPicked(2, 23);
    EXPECT_EQ(p->m_nDay, 27);
    EXPECT_EQ(TextOf(p->m_stDate[1]), "28.");
    EXPECT_EQ(TextOf(p->m_stDate[2]), "2023.");
    // A day the month does not have is not taken.
    p->OnListPicked(1, 29);
    EXPECT_EQ(p->m_nDay, 27);
    p->OnTimePicked(0, 7, 8, 9);
    EXPECT_EQ(TextOf(p->m_stTime), "07 : 08 : 09");

    // The fields open their lists; the first shows the months.
    p->OnDateFieldClick(0);
    EXPECT_NE(frame->m_pListPicker, nullptr);
    p->OnTimeFieldClick();
    EXPECT_EQ(frame->m_pListPicker, nullptr);
    EXPECT_NE(frame->m_pTimePicker, nullptr);
}

TEST_F(LocalDateTimeViewTest, TypedTimesInsideAndOutsideTheRecordings)
{
    struct Case
    {
        const char* what;
        int d, hh, mm, ss;
        bool plays;
        DWORD lo, hi;
    };
    const Case cases[] = {
        {"inside", 2, 9, 0, 8, true, T0 + 8, T0 + 19},
        {"an hour before", 2, 8, 0, 0, true, T0, T0 + 19},
        {"the day before", 1, 9, 0, 8, true, T0, T0 + 19},
        {"after the last recording", 2, 10, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        main.notices.clear();
        CLocalDateTimeDlg* p = OpenDateTime();
        ASSERT_NE(p, nullptr);
        Type(p, 2026, 5, c.d, c.hh, c.mm, c.ss);
        EXPECT_EQ(p->RecorderTime(), At(2026, 5, c.d, c.hh, c.mm, c.ss)) << c.what;
        p->OnPlay();
        if (c.plays)
        {
            EXPECT_TRUE(WaitShownBetween(c.lo, c.hi)) << c.what;
            EXPECT_TRUE(main.notices.empty()) << c.what;
        }
        else
        {
            EXPECT_TRUE(zrtest::PumpUntil([&] { return !main.notices.empty(); }, 5s)) << c.what;
            EXPECT_EQ(main.notices, (std::vector<LPARAM>{MAKE_NOTICE(NOTICE_NO_DATA, 0)})) << c.what;
            EXPECT_EQ(main.m_pLocalPlayer, nullptr) << c.what;
        }
        EXPECT_EQ(main.resume.m_bValid, 0) << "the remembered play is left alone";
        CloseFrame();
        main.StopLocalPlayer(FALSE);
    }
}

TEST_F(LocalDateTimeViewTest, WhileItPlaysATimeInsideMovesThePlayerAndOneOutsideLeavesIt)
{
    CLocalDateTimeDlg* p = OpenDateTime();
    ASSERT_NE(p, nullptr);
    Type(p, 2026, 5, 2, 9, 0, 12);
    p->OnPlay();
    ASSERT_TRUE(WaitShownBetween(T0 + 12, T0 + 19));
    const unsigned nSerial = main.m_nPlayerSerial.load();

    CloseFrame();
    p = OpenDateTime();
    ASSERT_NE(p, nullptr);
    Type(p, 2026, 5, 2, 9, 0, 1);
    p->OnPlay();
    EXPECT_EQ(main.m_nPlayerSerial.load(), nSerial);
    ASSERT_TRUE(WaitShownBetween(T0 + 1, T0 + 4));

    CloseFrame();
    p = OpenDateTime();
    ASSERT_NE(p, nullptr);
    Type(p, 2026, 5, 3, 9, 0, 0);
    p->OnPlay();
    zrtest::PumpUntil([] { return true; });
    EXPECT_EQ(main.m_nPlayerSerial.load(), nSerial);
    ASSERT_NE(main.m_pLocalPlayer, nullptr);
    EXPECT_EQ(main.stops, 0);
    EXPECT_TRUE(main.notices.empty());
}

TEST_F(LocalDateTimeViewTest, NothingPlaysWhileTheRecorderPlaysBack)
{
    auto* conn = new CDvrConnection(nullptr, nullptr);
    main.m_pConnection = conn;
    conn->m_bLiveReqPending = 1;
    CLocalDateTimeDlg* p = OpenDateTime();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_btnPlay.m_nState, SKIN_DISABLED);
    conn->m_bHello = 1;
    conn->m_bPlayOn = 1;
    Type(p, 2026, 5, 2, 9, 0, 8);
    p->OnPlay();
    zrtest::PumpUntil([] { return true; });
    EXPECT_EQ(frame->m_pDateTimeView, p);
    EXPECT_EQ(main.m_pLocalPlayer, nullptr);
    CloseFrame();
    main.m_pConnection = nullptr;
    conn->DestroyWindow();
    delete conn;
}
