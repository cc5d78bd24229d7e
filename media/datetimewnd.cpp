// The clocks: the time broken down, split into digit frames (with the 12-hour rewrite), and drawn cell by
// cell from the digit strips onto the main window every 100 ms.
#include "datetimewnd.h"

#include "SkinPaint.h"
#include "TimeText.h"
#include "videoviewdlg.h"

#include <cstdio>

namespace
{
// The frames of the 12-hour display for an hour of 0 to 23: hour tens, hour units, AM/PM code.
struct TwelveHour
{
    BYTE tens, units, code;
};

TwelveHour ToTwelveHour(int nHour)
{
    const BYTE units = BYTE(nHour % 10);
    if (nHour == 0)
        return {1, 2, CLOCK_FRAME_AM};
    if (nHour <= 9)
        return {CLOCK_FRAME_BLANK, units, CLOCK_FRAME_AM};
    if (nHour <= 11)
        return {1, units, CLOCK_FRAME_AM};
    if (nHour == 12)
        return {1, 2, CLOCK_FRAME_PM};
    if (nHour <= 19)
        return {CLOCK_FRAME_BLANK, BYTE(units - 2), CLOCK_FRAME_PM};
    if (nHour <= 21)
        return {CLOCK_FRAME_BLANK, BYTE(units + 8), CLOCK_FRAME_PM};
    return {1, BYTE(units - 2), CLOCK_FRAME_PM};
}

BYTE DigitOf(char ch)
{
    return ch >= '0' && ch <= '9' ? BYTE(ch - '0') : 0;
}

// Frame numbers of the date cells in the order of the date format: indexes into m_byDigit (7..10 year,
// 11..12 month, 13..14 day) or -1 for a dash. Null for a format without a date.
const int* DateCells(DWORD nDateFormat)
{
    static const int kYmd[10] = {7, 8, 9, 10, -1, 11, 12, -1, 13, 14};
    static const int kMdy[10] = {11, 12, -1, 13, 14, -1, 7, 8, 9, 10};
    static const int kDmy[10] = {13, 14, -1, 11, 12, -1, 7, 8, 9, 10};
    switch (nDateFormat)
    {
    case 0:
        return kYmd;
    case 1:
        return kMdy;
    case 2:
        return kDmy;
    default:
        return nullptr;
    }
}

// The text of a broken-down time for SplitClockDigits.
void FormatUsertime(const UserTime& t, char* pszTime, size_t nTime, char* pszDate, size_t nDate)
{
    snprintf(pszTime, nTime, "%02u:%02u:%02u", unsigned(t.m_nHour % 24), unsigned(t.m_nMinute % 60),
             unsigned(t.m_nSecond % 60));
    snprintf(pszDate, nDate, "%04u-%02u-%02u", unsigned(t.m_nYear % 10000), unsigned(t.m_nMonth % 12 + 1),
             unsigned(t.m_nDay % 31 + 1));
}
} // namespace

void SplitClockDigits(const char* pszTime, const char* pszDate, DWORD nHourSystem, BYTE byDigit[15])
{
    // "HH:MM:SS" and "YYYY-MM-DD": the digits stand at fixed places.
    static const int kTimeAt[6] = {0, 1, 3, 4, 6, 7};
    static const int kDateAt[8] = {0, 1, 2, 3, 5, 6, 8, 9};
    for (int i = 0; i < 6; ++i)
        byDigit[i] = DigitOf(pszTime[kTimeAt[i]]);
    for (int i = 0; i < 8; ++i)
        byDigit[7 + i] = DigitOf(pszDate[kDateAt[i]]);
    byDigit[6] = CLOCK_FRAME_BLANK;
    if (nHourSystem != 0)
        return;
    const TwelveHour h = ToTwelveHour(byDigit[0] * 10 + byDigit[1]);
    byDigit[0] = h.tens;
    byDigit[1] = h.units;
    byDigit[6] = h.code;
}

CDateTimeWnd::CDateTimeWnd(CMainDlgMedia* pMain, UINT nClockMode) : m_pMain(pMain), m_nClockMode(nClockMode)
{
    {
        zr::ResourceHandleScope resources(pMain != nullptr ? pMain->m_hResDll : AfxGetResourceHandle());
        m_bmpLiveTime.LoadBitmap(IDB_CLOCK_LIVE_TIME);
        m_bmpLiveDate.LoadBitmap(IDB_CLOCK_LIVE_DATE);
        m_bmpPlayTime.LoadBitmap(IDB_CLOCK_PLAY_TIME);
        m_bmpPlayDate.LoadBitmap(IDB_CLOCK_PLAY_DATE);
        m_bmpPlayMark.LoadBitmap(IDB_CLOCK_PLAY_MARK);
    }
    m_tTime = 0;
    StartTickThread(&DateTimeThread, this);
}

CDateTimeWnd::~CDateTimeWnd()
{
    // An object deleted without DestroyWindow still stops its thread first.
    DestroyWindow();
}

BOOL CDateTimeWnd::DestroyWindow()
{
    StopTickThread();
    return CWnd::DestroyWindow();
}

unsigned CDateTimeWnd::DateTimeThread(void* pParam)
{
    static_cast<CDateTimeWnd*>(pParam)->RunClock();
    return 0;
}

void CDateTimeWnd::RunClock()
{
    CWnd* pMainWnd = m_pMain != nullptr ? m_pMain->GetMainWindow() : nullptr;
    const HWND hMain = pMainWnd != nullptr ? pMainWnd->GetSafeHwnd() : nullptr;
    RunTicks(CLOCK_PERIOD_MS,
             [&]
             {
                 if (m_nClockMode == CLOCK_MODE_PLAYBACK)
                     FormatPlaybackTime();
                 else
                     FormatLiveTime();
                 // Each tick draws through a DC of its own: the window shows what a DC drew once it is
                 // released.
                 if (HDC hdc = hMain != nullptr ? ::GetDC(hMain) : nullptr)
                 {
                     CDC* pDC = CDC::FromHandle(hdc);
                     if (m_nClockMode == CLOCK_MODE_PLAYBACK)
                         DrawPlaybackClock(pDC, m_pMain->m_nWindowHeight);
                     else
                         DrawLiveClock(pDC, m_pMain->m_nWindowHeight);
                     ::ReleaseDC(hMain, hdc);
                 }
             });
}

bool CDateTimeWnd::IsVideoShown()
{
    if (m_pMain == nullptr)
        return false;
    zr::CsLock guard(&m_pMain->m_csVideoWnd);
    const CVideoViewDlg* pVideo = m_pMain->m_pVideoWnd;
    return pVideo != nullptr && pVideo->m_nViewMode > VIEW_IDLE;
}

void CDateTimeWnd::FormatLiveTime()
{
    UserTime t{};
    if (IsVideoShown())
    {
        const LONG tTime = m_tTime;
        GetTime_tToUsertime(tTime < 0 ? 0 : tTime, &t);
    }
    else
    {
        GetLocalUsertime(AppNow(), &t);
    }
    char szTime[16], szDate[16];
    FormatUsertime(t, szTime, sizeof szTime, szDate, sizeof szDate);
    SplitClockDigits(szTime, szDate, m_pMain != nullptr ? m_pMain->m_nHourSystem.load() : 1, m_byDigit);
}

void CDateTimeWnd::FormatPlaybackTime()
{
    LONG tTime = m_tTime;
    if (tTime < 0)
    {
        tTime = 0;
        m_tTime = 0;
    }
    UserTime t{};
    GetTime_tToUsertime(tTime, &t);
    char szTime[16], szDate[16];
    FormatUsertime(t, szTime, sizeof szTime, szDate, sizeof szDate);
    SplitClockDigits(szTime, szDate, m_pMain != nullptr ? m_pMain->m_nHourSystem.load() : 1, m_byDigit);
}

void CDateTimeWnd::DrawPiece(CDC* pDC, CBitmap& bitmap, int x, int y, int cx, int cy, int nFrame)
{
    DrawBitmap(pDC, static_cast<HBITMAP>(bitmap.GetSafeHandle()), CRect(x, y, x + cx, y + cy), FALSE, nFrame);
}

void CDateTimeWnd::DrawLiveClock(CDC* pDC, int H)
{
    // Time row: the AM/PM code, hour, colon, minute, colon, second, 17 pixels a cell.
    const int yTime = H - 43;
    const int kTimeX[6] = {46, 63, 97, 114, 148, 165};
    DrawPiece(pDC, m_bmpLiveTime, 29, yTime, 17, 20, m_byDigit[6]);
    for (int i = 0; i < 6; ++i)
        DrawPiece(pDC, m_bmpLiveTime, kTimeX[i], yTime, 17, 20, m_byDigit[i]);
    DrawPiece(pDC, m_bmpLiveTime, 80, yTime, 17, 20, 12);
    DrawPiece(pDC, m_bmpLiveTime, 131, yTime, 17, 20, 12);
    // Date row: ten cells of 8 pixels from x 98, in the order of the date format.
    const int* pCells = DateCells(m_pMain != nullptr ? m_pMain->m_nDateFormat.load() : 0);
    if (pCells == nullptr)
        return;
    for (int i = 0; i < 10; ++i)
        DrawPiece(pDC, m_bmpLiveDate, 98 + 8 * i, H - 20, 8, 11, pCells[i] < 0 ? 10 : m_byDigit[pCells[i]]);
}

void CDateTimeWnd::DrawPlaybackClock(CDC* pDC, int H)
{
    const int y = H - 42;
    const bool b24 = m_pMain == nullptr || m_pMain->m_nHourSystem != 0;
    DrawPiece(pDC, m_bmpPlayMark, 518, y, 18, 9, b24 ? 2 : (m_byDigit[6] == CLOCK_FRAME_PM ? 1 : 0));
    // A blank hour tens is the blank of this strip.
    DrawPiece(pDC, m_bmpPlayTime, 538, y, 7, 9, m_byDigit[0] == CLOCK_FRAME_BLANK ? 11 : m_byDigit[0]);
    const int kTimeX[5] = {545, 557, 564, 576, 583};
    for (int i = 0; i < 5; ++i)
        DrawPiece(pDC, m_bmpPlayTime, kTimeX[i], y, 7, 9, m_byDigit[i + 1]);
    DrawPiece(pDC, m_bmpPlayTime, 551, y, 7, 9, 10);
    DrawPiece(pDC, m_bmpPlayTime, 570, y, 7, 9, 10);
    const DWORD nFormat = m_pMain != nullptr ? m_pMain->m_nDateFormat.load() : 0;
    const int* pCells = DateCells(nFormat);
    if (pCells == nullptr)
        return;
    static const int kYmdX[10] = {600, 607, 614, 621, 627, 633, 640, 646, 652, 659};
    static const int kOtherX[10] = {600, 607, 613, 619, 626, 632, 638, 645, 652, 659};
    const int* pX = nFormat == 0 ? kYmdX : kOtherX;
    for (int i = 0; i < 10; ++i)
        DrawPiece(pDC, m_bmpPlayDate, pX[i], y, 7, 9, pCells[i] < 0 ? 10 : m_byDigit[pCells[i]]);
}
