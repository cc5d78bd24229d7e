// The NTP page: the time-server query against a loopback time server (answers whole or in parts, short,
// long, none, silence), the city clock's arithmetic (offsets, DST by own rule and presets, date formats),
// the page's views and edits, a clock that comes from the server or, for a silent one, from the PC within
// the time-out while the page keeps answering, and that visiting changes nothing in any record version.
#include "SystemHarness.h"

#include "SysCityClock.h"
#include "SysTimeQuery.h"
#include "SystemPages.h"

#include "AppMessages.h"
#include "RecorderRecords.h"
#include "sim_timeserver.h"
#include "text_sweep.h"

#include <ctime>

using stest::SystemFixture;
using zrsim::TimeServer;

namespace
{
constexpr size_t kDateFormat = 2661;
constexpr size_t kDstMode = 3204;
constexpr size_t kCityOld = 4040;
constexpr size_t kCity = 4140;
constexpr size_t kNtpMode = 4141;
constexpr size_t kKind = 4144;
constexpr size_t kServerIp = 4180;
constexpr size_t kServerName = 4184;
constexpr uint32_t kAnswer = 0xE94E2F00u; // 2024-01-14 09:59:28 UTC

SetupRecord RecordWithRule(int mode, int rule, std::array<int, 6> start, std::array<int, 6> end, int offH, int offM)
{
    SetupRecord r{};
    r.m_byDstMode = BYTE(mode);
    r.m_byDstRule = BYTE(rule);
    for (int i = 0; i < 6; ++i)
    {
        r.m_byDstStart[i] = BYTE(start[size_t(i)]);
        r.m_byDstEnd[i] = BYTE(end[size_t(i)]);
    }
    r.m_byDstOffset[0] = BYTE(offH);
    r.m_byDstOffset[1] = BYTE(offM);
    return r;
}

int64_t Utc(int y, int mo, int d, int h, int mi, int s)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return int64_t(timegm(&tm));
}

class NtpPage : public SystemFixture
{
public:
    void SetUp() override
    {
        SystemFixture::SetUp();
        ASSERT_NE(m_server.Port(), 0);
        m_server.SetSecondsSince1900(kAnswer);
        SetTimeServerForTesting("127.0.0.1", m_server.Port());
    }
    void TearDown() override
    {
        SystemFixture::TearDown();
        SetTimeServerForTesting(nullptr, 0);
        m_server.Stop();
    }
    CSysNtpPage& Page()
    {
        OpenFromMenu(2, 457);
        return *Frame().m_pSysNtpPage;
    }
    // Waits until the clock shows a text (the answer came or the PC's clock stood in).
    CString WaitForClock(CSysNtpPage& page, int timeoutMs = 8000)
    {
        wtest::PumpUntil([&] { return page.Text(791).GetWindowTextLength() > 0; }, timeoutMs);
        return TextOf(page.Text(791));
    }
    TimeServer m_server;
};
} // namespace

// ---- the query ------------------------------------------------------------------------------------------

TEST(TimeQuery, AnswersAreReadAsUnsignedSecondsSince1900)
{
    const uint8_t answer[4] = {0xE9, 0x4E, 0x2F, 0x00};
    EXPECT_EQ(TimeFromRfc868(answer), 1705226368u);
    EXPECT_EQ(FormatCityTime(TimeFromRfc868(answer), 0), "2024-01-14  09:59:28");
    // After 2036 the count of seconds since 1900 wraps; the time since 1970 stays right modulo 2^32.
    const uint8_t late[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(FormatCityTime(TimeFromRfc868(late), 0), "2036-02-07  06:28:15");
    const uint8_t wrapped[4] = {0x00, 0x00, 0x00, 0x10};
    EXPECT_EQ(FormatCityTime(TimeFromRfc868(wrapped), 0), "2036-02-07  06:28:32");
}

TEST(TimeQuery, EachWayTheServerAnswersGivesItsResult)
{
    TimeServer server;
    ASSERT_NE(server.Port(), 0);
    server.SetSecondsSince1900(kAnswer);
    TimeServerConfig config;
    config.strPrimary = "127.0.0.1";
    config.nPort = server.Port();
    config.nTimeoutMs = 500;
    const struct
    {
        TimeServer::Mode mode;
        int64_t expected;
    } cases[] = {
        {TimeServer::Mode::Answer, 1705226368},
        {TimeServer::Mode::AnswerInParts, 1705226368}, // short reads add up
        {TimeServer::Mode::Long, 1705226368},          // the first 4 bytes count
        {TimeServer::Mode::Short, TIME_QUERY_BAD_ANSWER},
        {TimeServer::Mode::CloseAtOnce, TIME_QUERY_BAD_ANSWER},
        {TimeServer::Mode::Silent, TIME_QUERY_BAD_ANSWER}, // the time-out ends the wait
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.mode));
        server.SetMode(c.mode);
        EXPECT_EQ(QueryTimeServer(config), c.expected);
    }
    // The secondary name stands in for a primary that does not resolve.
    server.SetMode(TimeServer::Mode::Answer);
    config.strPrimary = "no-such-host.invalid";
    config.strSecondary = "127.0.0.1";
    EXPECT_EQ(QueryTimeServer(config), 1705226368);
    config.strSecondary = "also-none.invalid";
    EXPECT_EQ(QueryTimeServer(config), TIME_QUERY_NO_HOST);
    // Nobody listening on the port: no connection.
    const uint16_t port = server.Port();
    server.Stop();
    config.strPrimary = "127.0.0.1";
    config.nPort = port;
    EXPECT_EQ(QueryTimeServer(config), TIME_QUERY_NO_CONNECT);
}

// ---- the clock's arithmetic -----------------------------------------------------------------------------

TEST(CityClock, OffsetsRulesAndFormats)
{
    const SetupRecord noDst{};
    EXPECT_EQ(FormatCityTime(CityTimeFromUtc(Utc(2024, 1, 14, 23, 45, 0), 24, noDst, nullptr, 0), 0),
              "2024-01-15  09:15:00");
    EXPECT_EQ(FormatCityTime(CityTimeFromUtc(Utc(2024, 1, 14, 5, 0, 0), 14, noDst, nullptr, 0), 0),
              "2024-01-13  18:00:00");
    EXPECT_EQ(FormatCityTime(CityTimeFromUtc(Utc(2024, 1, 14, 5, 0, 0), 10, noDst, nullptr, 0), 0),
              "2024-01-14  14:00:00");
    EXPECT_EQ(FormatCityTime(CityTimeFromUtc(Utc(2024, 1, 14, 5, 0, 0), 23, noDst, nullptr, 0), 0),
              "2024-01-14  03:00:00");

    // Own rule by week: last Sunday of March 01:00 to last Sunday of October 01:00, offset 01:00.
    const SetupRecord ownWeek = RecordWithRule(1, 0, {2, 4, 0, 0, 1, 0}, {9, 4, 0, 0, 1, 0}, 1, 0);
    EXPECT_EQ(CityTimeFromUtc(Utc(2024, 7, 1, 12, 0, 0), 1, ownWeek, nullptr, 0), Utc(2024, 7, 1, 13, 0, 0));
    EXPECT_EQ(CityTimeFromUtc(Utc(2024, 12, 1, 12, 0, 0), 1, ownWeek, nullptr, 0), Utc(2024, 12, 1, 12, 0, 0));
    // 2024-03-31 is the last Sunday: in force from 01:00, not before.
    EXPECT_TRUE(IsDstInForce(ownWeek, nullptr, 0, Utc(2024, 3, 31, 1, 0, 0)));
    EXPECT_FALSE(IsDstInForce(ownWeek, nullptr, 0, Utc(2024, 3, 31, 0, 59, 59)));
    // By week the day is the rule's in the clock's year, whatever day the record kept (here the 2nd).
    SetupRecord staleDay = ownWeek;
    staleDay.m_byDstStart[3] = 1;
    EXPECT_FALSE(IsDstInForce(staleDay, nullptr, 0, Utc(2024, 3, 20, 12, 0, 0)));
    // By date: the stored day (0-based) counts.
    const SetupRecord ownDate = RecordWithRule(1, 1, {2, 0, 0, 9, 2, 0}, {9, 0, 0, 19, 3, 0}, 0, 30);
    EXPECT_FALSE(IsDstInForce(ownDate, nullptr, 0, Utc(2024, 3, 10, 1, 59, 0)));
    EXPECT_EQ(CityTimeFromUtc(Utc(2024, 3, 10, 2, 0, 0), 1, ownDate, nullptr, 0), Utc(2024, 3, 10, 2, 30, 0));
    // A rule across the new year: start in October, end in March.
    const SetupRecord across = RecordWithRule(1, 1, {9, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0}, 1, 0);
    EXPECT_TRUE(IsDstInForce(across, nullptr, 0, Utc(2024, 1, 15, 12, 0, 0)));
    EXPECT_FALSE(IsDstInForce(across, nullptr, 0, Utc(2024, 6, 15, 12, 0, 0)));
    // Presets: mode m uses preset m - 2; a preset the recorder did not send means no DST.
    DstPreset presets[2] = {};
    const BYTE firstSundayOct[12] = {9, 0, 0, 2, 0, 3, 0, 0, 3, 0, 0, 0}; // 1st Sunday Oct .. 1st Sunday Apr
    std::memcpy(presets[1].by, firstSundayOct, 12);
    SetupRecord preset = RecordWithRule(3, 0, {}, {}, 1, 0);
    EXPECT_EQ(NthWeekdayOfMonth(2023, 9, 0, 0), 1); // October 2023 begins on a Sunday
    EXPECT_TRUE(IsDstInForce(preset, presets, 2, Utc(2023, 10, 1, 2, 0, 0)));
    EXPECT_FALSE(IsDstInForce(preset, presets, 2, Utc(2023, 10, 1, 1, 59, 0)));
    EXPECT_FALSE(IsDstInForce(preset, presets, 1, Utc(2023, 12, 1, 0, 0, 0)));
    preset.m_byDstMode = 40;
    EXPECT_FALSE(IsDstInForce(preset, presets, 2, Utc(2023, 12, 1, 0, 0, 0)));
    // Damaged rules (a month of 12, a week of 5) never apply.
    EXPECT_FALSE(IsDstInForce(RecordWithRule(1, 0, {12, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0}, 1, 0), nullptr, 0,
                              Utc(2024, 1, 15, 0, 0, 0)));
    EXPECT_EQ(NthWeekdayOfMonth(2024, 1, 5, 0), 0);
    EXPECT_EQ(NthWeekdayOfMonth(2024, 1, 4, 4), 29); // the last Thursday of February 2024

    const int64_t t = Utc(2024, 1, 14, 9, 59, 28);
    EXPECT_EQ(FormatCityTime(t, 1), "01-14-2024  09:59:28");
    EXPECT_EQ(FormatCityTime(t, 2), "14-01-2024  09:59:28");
    EXPECT_EQ(FormatCityTime(t, 7), "2024-01-14  09:59:28");
}

// ---- the page -------------------------------------------------------------------------------------------

TEST_F(NtpPage, TheClockShowsTheServersTimeForTheCity)
{
    Connect(16);
    OpenRecord(3, 19, {{kCity, 1}, {kNtpMode, 1}, {kDateFormat, 0}, {kDstMode, 0}});
    CSysNtpPage& page = Page();
    ClickId(page, 471);
    EXPECT_EQ(TextOf(page.Text(790)), "(GMT) London, Lisbon");
    EXPECT_TRUE(WaitForClock(page).Find("2024-01-14  09:59:") == 0) << TextOf(page.Text(791)).operator LPCTSTR();
    EXPECT_EQ(page.m_nLastAnswer, 1705226368);
    // Choosing city 24's neighbour 10 (+9 h) asks the server again.
    const int before = m_server.Connections();
    ClickId(page, 790);
    EXPECT_EQ(ListItems().size(), 24u); // city 24 is not offered
    PickListItem(10);
    EXPECT_EQ(Rec()->m_byCity, 10);
    EXPECT_TRUE(WaitForClock(page).Find("2024-01-14  18:59:") == 0) << TextOf(page.Text(791)).operator LPCTSTR();
    EXPECT_EQ(m_server.Connections(), before + 1);
    // The text advances with the seconds (the base and the ticks, without asking again).
    const CString first = TextOf(page.Text(791));
    wtest::PumpUntil([&] { return TextOf(page.Text(791)) != first; }, 5000);
    EXPECT_NE(TextOf(page.Text(791)), first);
    EXPECT_EQ(m_server.Connections(), before + 1);
}

TEST_F(NtpPage, ASilentServerGivesThePcClockWithinTheTimeOutWhileThePageAnswers)
{
    m_server.SetMode(TimeServer::Mode::Silent);
    Connect(16);
    OpenRecord(3, 19, {{kCity, 1}, {kNtpMode, 1}, {kDateFormat, 0}, {kDstMode, 0}});
    const ULONGLONG opened = GetTickCount64();
    CSysNtpPage& page = Page();
    // The page is open and answering while the query waits: the clock is empty, the tabs switch.
    EXPECT_TRUE(page.m_bQueryPending);
    ClickId(page, 471);
    EXPECT_EQ(page.m_nTab, CSysNtpPage::TAB_CITY);
    EXPECT_EQ(TextOf(page.Text(791)), "");
    ClickId(page, 470);
    EXPECT_EQ(page.m_nTab, CSysNtpPage::TAB_NTP);
    ClickId(page, 471);
    const int64_t from = int64_t(std::time(nullptr));
    const CString text = WaitForClock(page);
    const int64_t to = int64_t(std::time(nullptr));
    EXPECT_LT(GetTickCount64() - opened, ULONGLONG(TIME_QUERY_TIMEOUT_MS + 2000)) << "the time-out bounds the wait";
    EXPECT_LT(page.m_nLastAnswer, 0);
    bool bPcTime = false;
    for (int64_t t = from - 1; t <= to + 1; ++t)
        bPcTime = bPcTime || text == FormatCityTime(t, 0);
    EXPECT_TRUE(bPcTime) << text.operator LPCTSTR();
}

TEST_F(NtpPage, AnAnswerForAClosedPageOrAnEarlierCityIsIgnored)
{
    // The server holds its answer until the test lets it go.
    m_server.SetMode(TimeServer::Mode::Silent);
    Connect(16);
    OpenRecord(3, 19, {{kCity, 1}, {kNtpMode, 1}, {kDstMode, 0}});
    CSysNtpPage& page = Page();
    ClickId(page, 471);
    ASSERT_TRUE(wtest::PumpUntil([&] { return m_server.Connections() >= 1; }, 5000));
    // An answer with an old number is dropped.
    const WPARAM stale = page.m_nQuerySeq - 1;
    page.SendMessage(WM_TIME_SERVER_ANSWER, stale, LPARAM(12345));
    EXPECT_EQ(TextOf(page.Text(791)), "");
    // The page closes before its answer comes: the answer goes nowhere.
    OpenFromMenu(2, 453);
    EXPECT_EQ(Frame().m_pSysNtpPage, nullptr);
    m_server.AnswerHeld();
    Pump(300);
    EXPECT_NE(Frame().m_pSysAutoDeletePage, nullptr);
    EXPECT_EQ(Frame().m_pSysNtpPage, nullptr);
}

TEST_F(NtpPage, ModesKindsAndServerFields)
{
    Connect(16);
    OpenRecord(3, 19, {{kNtpMode, 0}, {kKind, 0}, {kCity, 3}});
    CSysNtpPage& page = Page();
    EXPECT_EQ(TextOf(page.Text(795)), "Off");
    EXPECT_FALSE(Shown(page.Text(796)));
    EXPECT_FALSE(Shown(page.m_editServer));
    EXPECT_FALSE(page.Tab(1).IsWindowEnabled());
    ClickId(page, 795);
    EXPECT_EQ(ListItems(), (std::vector<std::string>{"Off", "NTP", "SNTP"}));
    PickListItem(1);
    EXPECT_EQ(Rec()->m_byNtpMode, 1);
    EXPECT_TRUE(page.Tab(1).IsWindowEnabled());
    EXPECT_TRUE(Shown(page.Text(796)));
    EXPECT_EQ(TextOf(page.Text(796)), "Default");
    // Kind 0 shows the recorder's default server, read only: typing changes neither the field nor the record.
    EXPECT_TRUE(Shown(page.m_editServer));
    EXPECT_TRUE(page.m_editServer.GetStyle() & ES_READONLY);
    EXPECT_EQ(TextOf(page.m_editServer), "time.example.net");
    const std::vector<BYTE> before = m_record;
    page.m_editServer.SetFocus();
    Type(Frame().m_hWnd, "x");
    EXPECT_EQ(TextOf(page.m_editServer), "time.example.net");
    EXPECT_EQ(m_record, before);
    // SNTP with kind 0 switches to kind 2 and the address control.
    ClickId(page, 795);
    PickListItem(2);
    EXPECT_EQ(Rec()->m_byNtpMode, 2);
    EXPECT_EQ(Rec()->m_byNtpServerKind, 2);
    EXPECT_TRUE(Shown(page.m_ipServer));
    EXPECT_FALSE(Shown(page.m_editServer));
    ClickId(page, 796);
    EXPECT_EQ(ListItems(), (std::vector<std::string>{"Name", "Address"}));
    PickListItem(0); // SNTP's first kind is the name
    EXPECT_EQ(Rec()->m_byNtpServerKind, 1);
    EXPECT_FALSE(page.m_editServer.GetStyle() & ES_READONLY);
    EXPECT_EQ(TextOf(page.m_editServer), "pool.example.org");
    // A typed name is stored whole; 32 characters are cut to 31 with the NUL inside the field.
    page.m_editServer.SetFocus();
    page.m_editServer.SetSel(0, -1);
    Type(Frame().m_hWnd, "abcdefghijklmnopqrstuvwxyz0123456789");
    EXPECT_EQ(TextOf(page.m_editServer), "abcdefghijklmnopqrstuvwxyz012345");
    EXPECT_EQ(std::string(Rec()->m_szNtpServer, 32), std::string("abcdefghijklmnopqrstuvwxyz01234") + '\0');
    // Mode 0 hides the rows and disables the City tab again.
    ClickId(page, 795);
    PickListItem(0);
    EXPECT_FALSE(page.Tab(1).IsWindowEnabled());
    EXPECT_FALSE(Shown(page.Text(796)));
    EXPECT_FALSE(Shown(page.m_editServer));
}

// The address control's four fields read whole beside the server row's caption: their digits stand in the
// middle of each field, and no caption of the rows reaches into the control.
TEST_F(NtpPage, TheAddressReadsWholeBesideTheServerCaption)
{
    Connect(16);
    OpenRecord(3, 19,
               {{kNtpMode, 1},
                {kKind, 2},
                {kServerIp, 192},
                {kServerIp + 1, 168},
                {kServerIp + 2, 0},
                {kServerIp + 3, 10}});
    CSysNtpPage& page = Page();
    ASSERT_TRUE(Shown(page.m_ipServer));
    CRect rcAddress;
    page.m_ipServer.GetWindowRect(&rcAddress);
    for (int id : {792, 793, 794})
    {
        CRect rc;
        page.Text(id).GetWindowRect(&rc);
        EXPECT_LE(rc.right, rcAddress.left) << id;
    }
    zrtest::TextSweep sweep;
    sweep.Check("NTP, server address", &Frame());
    sweep.ExpectAllRead();
}

TEST_F(NtpPage, OlderRecordsShowTheCityViewAloneAndOldOffsets)
{
    Connect(16);
    OpenRecord(2, 0, {{kCityOld, 2}, {kCity, 7}, {kDstMode, 0}, {kDateFormat, 0}});
    CSysNtpPage& page = Page();
    EXPECT_FALSE(Shown(page.Tab(0)));
    EXPECT_FALSE(Shown(page.Text(795)));
    EXPECT_TRUE(Shown(page.Text(790)));
    EXPECT_EQ(TextOf(page.Text(790)), "(GMT+01:00) Paris, Berlin");
    EXPECT_TRUE(WaitForClock(page).Find("2024-01-14  10:59:") == 0);
    ClickId(page, 790);
    EXPECT_EQ(ListItems().front(), "Off"); // before 2.1 city 0 is "Off"
    PickListItem(5);
    EXPECT_EQ(Rec()->m_byCityOld, 5);
    EXPECT_EQ(Rec()->m_byCity, 7);
    // Before 3.5 the modes are Off and On (not offered here: no NTP tab).
    EXPECT_EQ(page.m_modes.Count(), 2);
    EXPECT_EQ(page.m_modes.At(1), "On");
}

TEST_F(NtpPage, ValuesOutsideTheTablesShowBlankAndStay)
{
    Connect(16);
    OpenRecord(3, 4, {{kNtpMode, 2}, {kKind, 9}, {kCity, 30}, {kDstMode, 0}, {kDateFormat, 0}}); // SNTP is not known before 3.5
    CSysNtpPage& page = Page();
    EXPECT_EQ(TextOf(page.Text(795)), "");
    EXPECT_EQ(TextOf(page.Text(796)), "");
    EXPECT_EQ(TextOf(page.m_editServer), "");
    ClickId(page, 471);
    EXPECT_EQ(TextOf(page.Text(790)), "");
    WaitForClock(page); // city 30 has no offset: the server's UTC
    EXPECT_TRUE(TextOf(page.Text(791)).Find("2024-01-14  09:59:") == 0);
    EXPECT_TRUE(ChangedNow().empty());
}

TEST_F(NtpPage, VisitingChangesNothingInAnyVersion)
{
    for (auto [major, minor] : zrsim::SetupFixtureVersions())
    {
        SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor));
        Connect(16);
        OpenRecord(major, minor, {{kNtpMode, 1}, {kKind, 1}});
        CSysNtpPage& page = Page();
        for (int tab : {471, 470, 471})
        {
            if (page.Tab(tab - 470).m_hWnd && Shown(page.Tab(tab - 470)))
                ClickId(page, tab);
            for (int id : {790, 795, 796})
            {
                if (Shown(page.Text(id)))
                    ClickId(page, id);
                ClosePopupsWithoutChoice();
            }
        }
        WaitForClock(page);
        PressOK();
        EXPECT_EQ(Sent(), m_received) << stest::DescribeDiff(m_received, Sent());
        m_owner.m_sent.clear();
        m_frame.reset();
    }
}

TEST_F(NtpPage, EachEditChangesExactlyItsField)
{
    auto page = [](SystemFixture& t) -> CSysNtpPage&
    {
        t.OpenFromMenu(2, 457);
        return *t.Frame().m_pSysNtpPage;
    };
    const std::vector<SystemFixture::Edit> edits = {
        {"mode", [&](SystemFixture& t)
         {
             t.ClickId(page(t), 795);
             t.PickListItem(t.m_received[kNtpMode] == 0 ? 1 : 0);
         },
         [](SystemFixture& t) { return t.With({{kNtpMode, t.m_received[kNtpMode] == 0 ? 1 : 0}}); },
         {2, 1},
         {{kNtpMode, 0}, {kKind, 0}}},
        {"server name", [&](SystemFixture& t)
         {
             CSysNtpPage& p = page(t);
             t.ClickId(p, 795);
             t.PickListItem(1);
             t.ClickId(p, 796);
             t.PickListItem(1);
             p.m_editServer.SetFocus();
             p.m_editServer.SetSel(0, -1);
             t.Type(t.Frame().m_hWnd, "ntp.lan");
         },
         [](SystemFixture& t)
         {
             std::vector<BYTE> v = t.With({{kNtpMode, 1}, {kKind, 1}});
             std::fill(v.begin() + kServerName, v.begin() + kServerName + 32, 0);
             std::memcpy(v.data() + kServerName, "ntp.lan", 7);
             return v;
         },
         {2, 1},
         {{kNtpMode, 0}, {kKind, 0}}},
        {"server address", [&](SystemFixture& t)
         {
             CSysNtpPage& p = page(t);
             t.ClickId(p, 795);
             t.PickListItem(1);
             t.ClickId(p, 796);
             t.PickListItem(2);
             p.m_ipServer.SetAddress(0, 0, 0, 0);
             p.m_ipServer.SetFieldFocus(0);
             t.Type(t.Frame().m_hWnd, "10");
             p.m_ipServer.SetFieldFocus(3);
             t.Type(t.Frame().m_hWnd, "7");
         },
         [](SystemFixture& t)
         {
             // The four bytes as the control holds them: 10 and 7 typed into an address of zeros.
             return t.With({{kNtpMode, 1}, {kKind, 2}, {kServerIp, 10}, {kServerIp + 1, 0}, {kServerIp + 2, 0},
                            {kServerIp + 3, 7}});
         },
         {2, 1},
         {{kNtpMode, 0}, {kKind, 0}}},
        {"city", [&](SystemFixture& t)
         {
             CSysNtpPage& p = page(t);
             if (p.m_bTabs)
             {
                 t.ClickId(p, 795);
                 t.PickListItem(1);
                 t.ClickId(p, 471);
             }
             t.ClickId(p, 790);
             t.PickListItem(12);
         },
         [](SystemFixture& t)
         {
             if (t.m_received[1] + 256 * t.m_received[0] >= 2 * 256 + 1)
                 return t.With({{kNtpMode, 1}, {kCity, 12}});
             return t.With({{kCityOld, 12}});
         },
         {0, 0},
         {{kNtpMode, 0}, {kKind, 0}, {kCity, 1}, {kCityOld, 1}}},
    };
    RunEdits(edits);
}
