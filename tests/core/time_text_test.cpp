// Time conversions between the recorder's time values and broken-down wall-clock times, and the address and
// file-title text functions.
#include "TimeText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace
{

class TimeZoneScope
{
public:
    explicit TimeZoneScope(const char* tz)
    {
        const char* old = getenv("TZ");
        m_had = old != nullptr;
        m_old = old ? old : "";
        setenv("TZ", tz, 1);
        tzset();
    }
    ~TimeZoneScope()
    {
        if (m_had)
        {
            setenv("TZ", m_old.c_str(), 1);
        }
        else
        {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    bool m_had;
    std::string m_old;
};

struct TimeCase
{
    LONG t;
    DWORD year, month, day, hour, minute, second;
};

const TimeCase kTimes[] = {
    {0, 1970, 0, 0, 0, 0, 0},
    {59, 1970, 0, 0, 0, 0, 59},
    {86399, 1970, 0, 0, 23, 59, 59},
    {951782400, 2000, 1, 28, 0, 0, 0},   // 2000-02-29, a leap day in a century year
    {1184500800, 2007, 6, 14, 12, 0, 0}, // 2007-07-15 12:00
    {1230767999, 2008, 11, 30, 23, 59, 59},
    {2147483647, 2038, 0, 18, 3, 14, 7}, // the last second a signed 32-bit time holds
};

TEST(TimeTextTest, RecorderTimeBreaksDownAsUtc)
{
    TimeZoneScope tz("CET-1CEST,M3.5.0,M10.5.0/3"); // must not matter
    for (const TimeCase& c : kTimes)
    {
        UserTime u = {};
        GetTime_tToUsertime(c.t, &u);
        EXPECT_EQ(u.m_nYear, c.year) << c.t;
        EXPECT_EQ(u.m_nMonth, c.month) << c.t;
        EXPECT_EQ(u.m_nDay, c.day) << c.t;
        EXPECT_EQ(u.m_nHour, c.hour) << c.t;
        EXPECT_EQ(u.m_nMinute, c.minute) << c.t;
        EXPECT_EQ(u.m_nSecond, c.second) << c.t;
    }
}

TEST(TimeTextTest, NegativeTimeLeavesTheOutputUntouched)
{
    for (LONG t : {LONG(-1), LONG(INT32_MIN)})
    {
        UserTime u = {1, 2, 3, 4, 5, 6};
        GetTime_tToUsertime(t, &u);
        EXPECT_EQ(u.m_nYear, 1u);
        EXPECT_EQ(u.m_nSecond, 6u);
    }
}

TEST(TimeTextTest, WallClockRoundTripsInAUtcZone)
{
    TimeZoneScope tz("UTC0");
    for (const TimeCase& c : kTimes)
    {
        const UserTime u = {c.year, c.month, c.day, c.hour, c.minute, c.second};
        EXPECT_EQ(UsertimeToTime_t(&u, 0, 0, 0), DWORD(c.t)) << c.t;
    }
    // One second after the signed 32-bit limit still has its place in the unsigned recorder time.
    const UserTime after = {2038, 0, 18, 3, 14, 8};
    EXPECT_EQ(UsertimeToTime_t(&after, 0, 0, 0), 0x80000000u);
}

// In a UTC+1 zone with daylight saving, 15 July 2007 noon is 10:00 UTC plus the standard hour plus the
// daylight hour: the value whose UTC reading is 15 July 2007 12:00:00.
TEST(TimeTextTest, DaylightSavingHourIsAddedWhereItApplies)
{
    TimeZoneScope tz("CET-1CEST,M3.5.0,M10.5.0/3");
    const struct
    {
        UserTime u;
        DWORD expected;
    } cases[] = {
        {{2007, 6, 14, 12, 0, 0}, 1184500800u},  // summer
        {{2007, 0, 14, 12, 0, 0}, 1168862400u},  // winter: 2007-01-15 12:00
        {{2038, 0, 18, 3, 14, 7}, 2147483647u},  // winter, the signed 32-bit edge
        {{2007, 2, 24, 3, 30, 0}, 1174793400u},  // 2007-03-25 03:30 CEST, just after the spring change
        {{2007, 9, 27, 1, 59, 59}, 1193536799u}, // 2007-10-28 01:59:59, before the autumn change
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(UsertimeToTime_t(&c.u, 1, 0, 0), c.expected) << c.u.m_nYear << "-" << c.u.m_nMonth;
        UserTime back = {};
        GetTime_tToUsertime(LONG(c.expected), &back);
        EXPECT_EQ(memcmp(&back, &c.u, sizeof(back)), 0) << c.u.m_nMonth;
    }
}

TEST(TimeTextTest, NumericAddress)
{
    EXPECT_TRUE(IsNumericAddress("192.168.0.1"));
    EXPECT_TRUE(IsNumericAddress(""));
    EXPECT_TRUE(IsNumericAddress("..."));
    EXPECT_FALSE(IsNumericAddress("host1"));
    EXPECT_FALSE(IsNumericAddress("-1.2.3.4"));
    EXPECT_FALSE(IsNumericAddress("1.2.3.4 "));
    // Only the first 259 characters are tested.
    std::string sLong(259, '1');
    sLong += 'x';
    EXPECT_TRUE(IsNumericAddress(sLong.c_str()));
}

TEST(TimeTextTest, NormalizeIpAddress)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"192.168.001.010", "192.168.1.10"},
        {"300.1.1.1", "44.1.1.1"},
        {"0.0.0.0", ""},
        {"000.00.0.0", ""},
        {"0.0.0.256", ""},          // the fourth part taken as its low byte
        {"1...", "1.0.0.0"},        // grows: written because the buffer has room
        {" 10.+20.-1.4", "10.20.255.4"},
        {"99999999999999999999.1.1.1", "255.1.1.1"}, // many digits: low byte, no overflow
        {"10", "10"},               // not four parts: left as it is
        {"10.20", "10.20"},
        {"host.example.com", "host.example.com"},
    };
    for (const auto& c : cases)
    {
        char buffer[64];
        strcpy(buffer, c.in);
        NormalizeIpAddress(buffer, sizeof(buffer));
        EXPECT_STREQ(buffer, c.out) << c.in;
    }
    // A result that does not fit the caller's buffer leaves the text as it is.
    char small[5] = "1...";
    NormalizeIpAddress(small, sizeof(small));
    EXPECT_STREQ(small, "1...");
}

TEST(TimeTextTest, MatchFileTitle)
{
    EXPECT_TRUE(MatchFileTitle("abc", "C:\\dir\\abc.idx"));
    EXPECT_TRUE(MatchFileTitle("abc", "/home/u/ZR7400/Download/abc.idx"));
    EXPECT_TRUE(MatchFileTitle("abc", "abc.idx"));
    EXPECT_FALSE(MatchFileTitle("abc", "C:\\dir\\abcd.idx"));
    EXPECT_FALSE(MatchFileTitle("ABC", "C:\\dir\\abc.idx"));
    EXPECT_FALSE(MatchFileTitle("abc", "C:\\dir\\.id"));
}

TEST(TimeTextTest, TextFieldsNeverCutACharacter)
{
    char field[6];
    CopyTextField(field, sizeof(field), "abcd\xC3\xA9xyz");
    EXPECT_STREQ(field, "abcd");
    CopyTextField(field, sizeof(field), "ab\xE2\x82\xAC");
    EXPECT_STREQ(field, "ab\xE2\x82\xAC");
    CopyTextField(field, sizeof(field), nullptr);
    EXPECT_STREQ(field, "");
}

} // namespace
