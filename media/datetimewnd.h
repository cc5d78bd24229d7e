// CDateTimeWnd: a clock drawn with digit bitmaps straight onto the main window, by a thread of its own
// every 100 ms. The live clock (mode 0) sits at the bottom left and shows the recorder's time while the
// video window shows pictures, the PC's local time otherwise; a playback clock (mode 1) draws the time of
// the frame being played in the playback strip. The object never creates a window of its own.
//
// m_tTime is written by others from any thread (the link's live data for the live clock, the playback
// pacing and the local player for the playback clocks) and read by the clock's thread.
#pragma once

#include "mediahost.h"
#include "tickthread.h"

#include "afxwin.h"

#include <atomic>

constexpr UINT CLOCK_MODE_LIVE = 0;
constexpr UINT CLOCK_MODE_PLAYBACK = 1;
constexpr DWORD CLOCK_PERIOD_MS = 100;

// Digit strips of the skin module.
constexpr UINT IDB_CLOCK_LIVE_DATE = 1590; // 8 x 11: 0-9, 10 dash
constexpr UINT IDB_CLOCK_LIVE_TIME = 1591; // 17 x 20: 0-9, 10 AM, 11 PM, 12 colon, 13 blank
constexpr UINT IDB_CLOCK_PLAY_DATE = 1592; // 7 x 9: 0-9, 10 dash
constexpr UINT IDB_CLOCK_PLAY_TIME = 1593; // 7 x 9: 0-9, 10 colon, 11 blank
constexpr UINT IDB_CLOCK_PLAY_MARK = 1594; // 18 x 9: 0 AM, 1 PM, 2 24-hour

// Frame numbers of m_byDigit's AM/PM code.
constexpr BYTE CLOCK_FRAME_AM = 10;
constexpr BYTE CLOCK_FRAME_PM = 11;
constexpr BYTE CLOCK_FRAME_BLANK = 13;

// The 15 frame numbers of a time and a date: hour tens, hour units, minute tens and units, second tens and
// units, the AM/PM code (10 AM, 11 PM, 13 none), the four year digits, month tens and units, day tens and
// units. pszTime is "HH:MM:SS" (hour 0 to 23), pszDate "YYYY-MM-DD". nHourSystem 0 rewrites the hour for the
// 12-hour display; any other value keeps 24 hours.
void SplitClockDigits(const char* pszTime, const char* pszDate, DWORD nHourSystem, BYTE byDigit[15]);

class CDateTimeWnd : public CWnd, public CTickThread
{
public:
    // Loads the five digit strips from the main dialog's resource module and starts the clock's thread.
    CDateTimeWnd(CMainDlgMedia* pMain, UINT nClockMode);
    ~CDateTimeWnd() override;
    CDateTimeWnd(const CDateTimeWnd&) = delete;
    CDateTimeWnd& operator=(const CDateTimeWnd&) = delete;

    // Stops the thread (its stop flag, then 50 ms steps until it has cleared its id). The owner then
    // deletes the object.
    BOOL DestroyWindow() override;

    CMainDlgMedia* m_pMain;
    UINT m_nClockMode;
    // The time to show: seconds since 1970 read as UTC (the recorder's wall clock).
    std::atomic<LONG> m_tTime{0};
    CBitmap m_bmpLiveTime;
    CBitmap m_bmpLiveDate;
    CBitmap m_bmpPlayTime;
    CBitmap m_bmpPlayDate;
    CBitmap m_bmpPlayMark;
    // The clock's thread only.
    BYTE m_byDigit[15] = {};

    // One tick of the thread, also for tests: the time formatted and split into frames.
    void FormatLiveTime();
    void FormatPlaybackTime();
    // The digits drawn on the DC of the main dialog's client area (H = the main window's height).
    void DrawLiveClock(CDC* pDC, int nWindowHeight);
    void DrawPlaybackClock(CDC* pDC, int nWindowHeight);

private:
    static unsigned DateTimeThread(void* pParam);
    void RunClock();
    void DrawPiece(CDC* pDC, CBitmap& bitmap, int x, int y, int cx, int cy, int nFrame);
    // The live clock shows the recorder's time while the video window shows pictures.
    bool IsVideoShown();
};
