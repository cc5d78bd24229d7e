// CLocalCalendarDlg: the month calendar of the local search frame. It looks and behaves as the remote month
// calendars (a year field that opens the year list, twelve month buttons, a grid of day buttons) but its
// data are the downloaded file sets: the year record (LocalCalendarScan.h) says which days of the shown year
// hold recordings, and a click on a marked day hands that day's segment list to a new local day view.
// Nothing is asked of the recorder; the calendar works without a connection.
#pragma once

#include "LocalCalendarScan.h"
#include "LocalSearchView.h"

#include "SearchCalendarViews.h"
#include "SkinStatic.h"

#define IDD_LOCAL_CALENDAR 135

class CLocalCalendarDlg : public CLocalViewDlg
{
    DECLARE_MESSAGE_MAP()

public:
    explicit CLocalCalendarDlg(CWnd* pParent = nullptr);
    ~CLocalCalendarDlg() override;

    CSkinStatic m_stLabel1;        // 790
    CSkinStatic m_stLabel2;        // 791
    CSkinStatic m_stWeekday[7];    // 792-798, Sunday first
    CSkinStatic m_stYear;          // 799: a click opens the year list
    CSkinDayButton m_btnMonth[12]; // 890-901
    CSkinDayButton m_btnDay[31];   // 840-870

    char m_szYears[CALENDAR_YEARS][30] = {};
    int m_nYear = 0;      // the shown year
    int m_nMonth = 0;     // the shown month, 0 to 11
    int m_nYearIndex = 0; // the shown year less 2000, always 0 to 37
    LocalYearRecord m_yearRecord{};

    // Scans the sets for m_nYear into the record and sets the month buttons; the last month with
    // recordings, or -1.
    int LoadCalendarYear();
    // Lays out the day grid of m_nYear, m_nMonth; a day is marked when the record has a kind for it.
    void ShowMonthDays(int nFirstWeekday, int nDays);
    void OnMonthButton(int nMonth);
    void OpenYearPicker();
    // The chosen year (index into m_szYears): a new scan.
    void OnListPicked(int nFieldId, int nIndex) override;
    // A click on day nDay (0-30): a marked day's list goes to a new day view, which replaces the calendar.
    void OnDayButton(int nDay);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

private:
    void FillYearTexts();
    void InitCalendarControls();
    void InitLabels();
    void InitMonthButtons();
    void InitYearField();
    void ShowYearIndex(int nIndex);
    // Sets the month buttons from the record; the last month with recordings or -1.
    int ApplyMonthButtons();
    void SelectMonthButton(int nMonth);
    void LayOutShownMonth();
    // The year search of a new calendar: the year and month it opens on, or the no-data notice.
    void OpenOnLatestRecordings();
    std::string Folder() const;
};
