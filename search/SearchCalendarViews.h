// The month calendars: CPlayCalendarDlg (Search menu) and CBackupCalendarDlg (Backup menu). Both show the
// frame's month list (m_pMonthRecs): a year field that opens the year list (2000 to 2037), twelve month
// buttons of which only months with recordings are enabled, and a grid of day buttons in which the days
// with recordings are marked. A click on a marked day asks the recorder for that day's segments
// (PLAY_INFO_DAY_REQ or TRANS_INFO_DAY_REQ) and makes the frame busy; the frame opens the day view of
// (m_nYear, m_nMonth, m_nDay) when the day reply arrives. The two differ only in the request a day sends
// and in whether it forgets the last playback's resume data.
#pragma once

#include "SearchView.h"

#include "SkinStatic.h"

#define IDD_PLAY_CALENDAR 226
#define IDD_BACKUP_CALENDAR 1022

constexpr int CALENDAR_YEARS = 38; // 2000 to 2037

class CSearchCalendarDlg : public CSearchViewDlg
{
    DECLARE_MESSAGE_MAP()

public:
    explicit CSearchCalendarDlg(UINT nIDD);

    CSkinStatic m_stLabel1;      // 790
    CSkinStatic m_stLabel2;      // 791
    CSkinStatic m_stWeekday[7];  // 792-798, Sunday first
    CSkinStatic m_stYear;        // 799: a click opens the year list
    CSkinDayButton m_btnMonth[12]; // 890-901
    CSkinDayButton m_btnDay[31];   // 840-870

    int m_nYear = 0;  // the shown year
    int m_nMonth = 0; // the shown month, 0 to 11
    int m_nDay = 0;   // the last clicked day, 0 to 30
    char m_szYears[CALENDAR_YEARS][30] = {};
    int m_nYearIndex = 0; // the shown year less 2000, always 0 to 37

    // Applies the month list to the month buttons for m_nYear; the last month with recordings or -1.
    int UpdateMonthButtons();
    // Lays out the day grid of m_nYear, m_nMonth.
    void ShowMonthDays(int nFirstWeekday, int nDays);
    void OnMonthButton(int nMonth);
    // A click on day nDay (0-30): the day request when the day has recordings and the frame is free.
    void OnDayButton(int nDay);
    void OpenYearPicker();
    // The chosen year (index into m_szYears).
    void OnListPicked(int nFieldId, int nIndex) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

    // The request of a day (the DayRequest travels as its payload).
    virtual WORD DayRequestCommand() const = 0;
    // After a day request went out.
    virtual void OnDayRequestSent() {}

private:
    void FillYearTexts();
    void InitCalendarControls();
    void InitLabels();
    void InitMonthButtons();
    void InitYearField();
    void ShowYearIndex(int nIndex);
    // The year search of a new calendar: the year and month it opens on, or the no-data notice.
    void OpenOnLatestRecordings();
    void SelectMonthButton(int nMonth);
    void LayOutShownMonth();
    bool Busy() const;
    BYTE m_bMonthData[12] = {};
};

class CPlayCalendarDlg : public CSearchCalendarDlg
{
public:
    CPlayCalendarDlg();
    void SendPlayInfoDayReq(int nDay) { OnDayButton(nDay); }

protected:
    WORD DayRequestCommand() const override;
    // A new day request means the next frame no longer reopens the last playback's view.
    void OnDayRequestSent() override;
};

class CBackupCalendarDlg : public CSearchCalendarDlg
{
public:
    CBackupCalendarDlg();
    void SendTransInfoDayReq(int nDay) { OnDayButton(nDay); }

protected:
    WORD DayRequestCommand() const override;
};
