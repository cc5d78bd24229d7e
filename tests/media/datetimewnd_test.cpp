// The clocks: the digit frames of a time and a date (with the 12-hour rewrite), the cells drawn from the
// skin's digit strips for each date format, the time a clock shows (the recorder's or the PC's), and the
// clock's thread drawing onto the main window.
#include "test_support.h"
#include "datetimewnd.h"
#include "videoviewdlg.h"

#include "TimeText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using zrtest::PumpUntil;

std::string Frames(const BYTE byDigit[15])
{
    std::string s;
    for (int i = 0; i < 15; ++i)
        s += (i ? "," : "") + std::to_string(byDigit[i]);
    return s;
}

// The pixels of a rectangle of a DC, as 0xRRGGBB values.
std::vector<COLORREF> Pixels(HDC hdc, int x, int y, int cx, int cy)
{
    std::vector<COLORREF> v;
    for (int j = 0; j < cy; ++j)
        for (int i = 0; i < cx; ++i)
            v.push_back(GetPixel(hdc, x + i, y + j));
    return v;
}

// The main window's side that the clocks read, with a window to draw on.
class ClockMain : public CMainDlgMedia
{
public:
    CWnd* pWindow = nullptr;
    CWnd* GetMainWindow() override { return pWindow; }
};

time_t g_now = 0;
time_t TestNow()
{
    return g_now;
}

class ClockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* pszBin = std::getenv("ZR_BIN_DIR");
        if (pszBin == nullptr || !std::filesystem::exists(std::string(pszBin) + "/" + zr::kResourceModuleFile))
            GTEST_SKIP() << "no built skin module";
        zr::SetProgramFolderForTesting(pszBin);
        main.m_hResDll = LoadLibrary("MrecRes.dll");
        ASSERT_NE(main.m_hResDll, nullptr);
        main.m_nWindowHeight = 712;
        // A window of the main window's size to draw on.
        ASSERT_TRUE(window.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 928, 712, nullptr, nullptr));
        hdc = GetDC(window.m_hWnd);
    }

    void TearDown() override
    {
        if (hdc != nullptr)
        {
            ReleaseDC(window.m_hWnd, hdc);
            window.DestroyWindow();
        }
        zr::SetAppClockForTesting(nullptr);
        if (main.m_hResDll != nullptr)
            FreeLibrary(main.m_hResDll);
        zr::SetProgramFolderForTesting(nullptr);
    }

    // True when the cell at (x, y) shows frame n of the strip.
    bool CellShows(CBitmap& strip, int x, int y, int cx, int cy, int nFrame)
    {
        HDC hStrip = CreateCompatibleDC(hdc);
        HGDIOBJ hOldStrip = SelectObject(hStrip, (HBITMAP)strip);
        const bool bSame = Pixels(hdc, x, y, cx, cy) == Pixels(hStrip, cx * nFrame, 0, cx, cy);
        SelectObject(hStrip, hOldStrip);
        DeleteDC(hStrip);
        return bSame;
    }

    ClockMain main;
    CWnd window;
    HDC hdc = nullptr;
};
} // namespace

TEST(ClockDigits, TwelveAndTwentyFourHourFrames)
{
    struct Case
    {
        const char* time;
        DWORD hourSystem;
        const char* frames; // hour tens, hour units, min, min, sec, sec, AM/PM code
    } cases[] = {
        {"00:05:09", 0, "1,2,0,5,0,9,10"}, {"07:15:00", 0, "13,7,1,5,0,0,10"}, {"11:00:00", 0, "1,1,0,0,0,0,10"},
        {"12:30:00", 0, "1,2,3,0,0,0,11"}, {"13:00:00", 0, "13,1,0,0,0,0,11"}, {"19:00:00", 0, "13,7,0,0,0,0,11"},
        {"20:00:00", 0, "13,8,0,0,0,0,11"}, {"21:00:00", 0, "13,9,0,0,0,0,11"}, {"22:30:00", 0, "1,0,3,0,0,0,11"},
        {"23:59:59", 0, "1,1,5,9,5,9,11"}, {"23:59:59", 1, "2,3,5,9,5,9,13"},
    };
    for (const Case& c : cases)
    {
        BYTE by[15];
        SplitClockDigits(c.time, "2024-03-07", c.hourSystem, by);
        EXPECT_EQ(Frames(by).substr(0, std::string(c.frames).size()), c.frames) << c.time;
        EXPECT_EQ(Frames(by).substr(std::string(c.frames).size()), ",2,0,2,4,0,3,0,7") << c.time;
    }
}

TEST_F(ClockTest, LiveClockCellsFollowTheDateFormat)
{
    CDateTimeWnd clock(&main, CLOCK_MODE_LIVE);
    clock.DestroyWindow(); // the test takes the thread's steps itself
    SplitClockDigits("13:45:56", "2024-03-07", 0, clock.m_byDigit);
    const int H = 712;
    struct Case
    {
        DWORD format;
        int cells[10]; // frames of 1590, 10 the dash
    } cases[] = {{0, {2, 0, 2, 4, 10, 0, 3, 10, 0, 7}},
                 {1, {0, 3, 10, 0, 7, 10, 2, 0, 2, 4}},
                 {2, {0, 7, 10, 0, 3, 10, 2, 0, 2, 4}}};
    main.m_nHourSystem = 0;
    for (const Case& c : cases)
    {
        main.m_nDateFormat = c.format;
        clock.DrawLiveClock(CDC::FromHandle(hdc), H);
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE(CellShows(clock.m_bmpLiveDate, 98 + 8 * i, H - 20, 8, 11, c.cells[i]))
                << "format " << c.format << " cell " << i;
    }
    // The time row: PM mark, a blank and 1, colon, 45, colon, 56.
    const int kX[9] = {29, 46, 63, 80, 97, 114, 131, 148, 165};
    const int kFrames[9] = {11, 13, 1, 12, 4, 5, 12, 5, 6};
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(CellShows(clock.m_bmpLiveTime, kX[i], H - 43, 17, 20, kFrames[i])) << "cell " << i;
}

TEST_F(ClockTest, PlaybackClockOfANegativeTimeShowsTheEpochAndKeepsZero)
{
    CDateTimeWnd clock(&main, CLOCK_MODE_PLAYBACK);
    clock.DestroyWindow(); // the test takes the thread's steps itself
    clock.m_tTime = -5;
    clock.FormatPlaybackTime();
    EXPECT_EQ(clock.m_tTime, 0);
    EXPECT_EQ(Frames(clock.m_byDigit), "0,0,0,0,0,0,13,1,9,7,0,0,1,0,1");
    main.m_nHourSystem = 1;
    main.m_nDateFormat = 0;
    clock.DrawPlaybackClock(CDC::FromHandle(hdc), 712);
    const int y = 712 - 42;
    EXPECT_TRUE(CellShows(clock.m_bmpPlayMark, 518, y, 18, 9, 2));
    EXPECT_TRUE(CellShows(clock.m_bmpPlayTime, 538, y, 7, 9, 0));
    EXPECT_TRUE(CellShows(clock.m_bmpPlayTime, 551, y, 7, 9, 10));
    EXPECT_TRUE(CellShows(clock.m_bmpPlayDate, 600, y, 7, 9, 1));
    EXPECT_TRUE(CellShows(clock.m_bmpPlayDate, 627, y, 7, 9, 10));
    EXPECT_TRUE(CellShows(clock.m_bmpPlayDate, 659, y, 7, 9, 1));
    // 12-hour: a blank hour tens is this strip's blank, the mark AM.
    main.m_nHourSystem = 0;
    clock.m_tTime = 3 * 3600;
    clock.FormatPlaybackTime();
    clock.DrawPlaybackClock(CDC::FromHandle(hdc), 712);
    EXPECT_TRUE(CellShows(clock.m_bmpPlayMark, 518, y, 18, 9, 0));
    EXPECT_TRUE(CellShows(clock.m_bmpPlayTime, 538, y, 7, 9, 11));
    EXPECT_TRUE(CellShows(clock.m_bmpPlayTime, 545, y, 7, 9, 3));
}

TEST_F(ClockTest, LiveClockShowsTheRecordersTimeWhileVideoIsShownElseThePcsOwn)
{
    CDateTimeWnd clock(&main, CLOCK_MODE_LIVE);
    clock.DestroyWindow(); // the test takes the thread's steps itself
    main.m_nHourSystem = 1;
    // 2021-06-01 10:20:30 UTC as the recorder's time.
    clock.m_tTime = 1622542830;
    g_now = 0;
    zr::SetAppClockForTesting(&TestNow);
    UserTime local{};
    GetLocalUsertime(0, &local);
    const std::string pcFrames = Frames([&] {
        static BYTE by[15];
        char t[16], d[16];
        snprintf(t, sizeof t, "%02u:%02u:%02u", local.m_nHour, local.m_nMinute, local.m_nSecond);
        snprintf(d, sizeof d, "%04u-%02u-%02u", local.m_nYear, local.m_nMonth + 1, local.m_nDay + 1);
        SplitClockDigits(t, d, 1, by);
        return by;
    }());
    // No video window: the PC's clock.
    clock.FormatLiveTime();
    EXPECT_EQ(Frames(clock.m_byDigit), pcFrames);
    CVideoViewDlg view(&main);
    main.m_pVideoWnd = &view;
    clock.FormatLiveTime();
    EXPECT_EQ(Frames(clock.m_byDigit), pcFrames) << "an idle video window shows no pictures";
    view.m_nViewMode = VIEW_LIVE;
    clock.FormatLiveTime();
    EXPECT_EQ(Frames(clock.m_byDigit), "1,0,2,0,3,0,13,2,0,2,1,0,6,0,1");
    main.m_pVideoWnd = nullptr;
}

TEST_F(ClockTest, TheThreadDrawsOnTheMainWindowUntilStopped)
{
    main.pWindow = &window;
    main.m_nHourSystem = 1;
    CVideoViewDlg view(&main);
    view.m_nViewMode = VIEW_LIVE;
    main.m_pVideoWnd = &view;
    auto* pClock = new CDateTimeWnd(&main, CLOCK_MODE_LIVE);
    pClock->m_tTime = 8 * 3600 + 59; // 08:00:59
    auto showsUnits = [&](int nFrame)
    {
        HDC hWnd = GetDC(window.m_hWnd);
        HDC hStrip = CreateCompatibleDC(hWnd);
        HGDIOBJ hOldStrip = SelectObject(hStrip, (HBITMAP)pClock->m_bmpLiveTime);
        const bool bSame = Pixels(hWnd, 165, 712 - 43, 17, 20) == Pixels(hStrip, 17 * nFrame, 0, 17, 20);
        SelectObject(hStrip, hOldStrip);
        DeleteDC(hStrip);
        ReleaseDC(window.m_hWnd, hWnd);
        return bSame;
    };
    EXPECT_TRUE(PumpUntil([&] { return showsUnits(9); }));
    // A new time from the link is drawn within a tick.
    pClock->m_tTime = 8 * 3600 + 4;
    EXPECT_TRUE(PumpUntil([&] { return showsUnits(4); }));
    pClock->DestroyWindow();
    EXPECT_EQ(pClock->m_nThreadID.load(), 0u);
    delete pClock;
    main.m_pVideoWnd = nullptr;
}
