// The DST page: the recorder's daylight-saving mode (off, an own rule, or one of the recorder's presets),
// the own rule's start and end, and the DST offset. An own rule is given by week (month, n-th or last
// weekday) or by date (month, day); the page keeps both forms in the record and derives the one not shown
// from the one shown for the current year (opening the page on an own rule rewrites that derived half on
// purpose). When the page goes after the own rule was edited while the mode is 1, it marks the record's DST
// as changed.
//
// Control ids: captions 790 mode, 791 rule kind, 792 start, 793 end, 794 offset; 550 by week, 570 by date;
// value fields 795 mode (popup code 0), 796 start month (1), 797 start week or day (2), 798 start weekday
// (3), 799 start time (time popup 4), 800 end month (5), 801 end week or day (6), 802 end weekday (7),
// 803 end time (time popup 8), 804 offset (time popup 9).
//
// The recorder link posts WM_DVR_TIME (the recorder's clock) to this page while it exists; the page keeps
// the last value and changes nothing for it.
#pragma once

#include "SetupPage.h"

#include <ctime>

class CSysDstPage : public CSetupPage
{
public:
    enum
    {
        IDD = 183
    };
    static constexpr int ID_BY_WEEK = 550;
    static constexpr int ID_BY_DATE = 570;
    static constexpr int ID_MODE = 795;
    static constexpr int kModeNames = 30;
    explicit CSysDstPage(CWnd* pParent = nullptr);

    void OnListResult(int nCode, int nIndex) override;
    void OnTimeResult(int nCode, int nHour, int nMinute, int nSecond) override;
    BOOL DestroyWindow() override;

    // The calendar of the rules (Gregorian; month 0..11, weekday 0 Sunday).
    static bool IsLeapYear(int nYear);
    static int DaysInMonth(int nYear, int nMonth);
    static int FirstWeekday(int nYear, int nMonth);
    // The day of the month (1..31) of the week-th (0..3, 4 the last) weekday of the month.
    static int DayFromWeekRule(int nYear, int nMonth, int nWeek, int nWeekday);
    // The week (0..4, 4 the last) and weekday of a day counted from 0.
    static void WeekRuleFromDay(int nYear, int nMonth, int nDay, int* pnWeek, int* pnWeekday);

    // The current year: the PC's clock plus the frame's time offset, in local time.
    int CurrentYear() const;
    // Test seam: the clock the page reads (null: the PC's).
    static time_t (*s_pfnNow)();

    void ShowByWeek();
    void ShowByDate();

    CSetupItems m_modeNames;
    CSetupItems m_months;
    CSetupItems m_weeks;
    CSetupItems m_weekdays;
    CSetupItems m_days;
    BOOL m_bByWeek = TRUE;
    BOOL m_bEdited = FALSE;
    DWORD m_dwRecorderTime = 0; // the last WM_DVR_TIME (0: none yet)

protected:
    void InitControls() override;
    void OnPageOpened() override;
    void OnTextClick(int nId) override;
    void OnRowOn(int nRow) override;
    void OnRowOff(int nRow) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void BuildTables();
    void LayOut();
    void ShowMode(int nMode);
    void HideRule();
    void ShowRuleFields();
    void ShowTimes();
    // The rule bytes: start (false) or end (true).
    BYTE* Rule(bool bEnd) const;
    void DeriveDay(bool bEnd);
    void DeriveWeek(bool bEnd);
    std::vector<CString> DayItems(int nMonth) const;
    void RegisterWithLink(HWND hWnd);
};
