// The month calendars of both search frames: a year field that opens the year list (2000 to 2037), twelve
// month buttons of which only months with recordings are enabled, and a grid of day buttons in which the
// days with recordings are marked. CMonthCalendarDlg is the calendar, written once; where its recordings
// come from and what a marked day opens is its frame's (the hooks below):
// - CPlayCalendarDlg (Search menu) and CBackupCalendarDlg (Backup menu) show the remote frame's month list
//   (m_pMonthRecs). A click on a marked day asks the recorder for that day's segments (PLAY_INFO_DAY_REQ or
//   TRANS_INFO_DAY_REQ) and makes the frame busy; the frame opens the day view of (m_nYear, m_nMonth,
//   m_nDay) when the day reply arrives. The two differ only in the request a day sends and in whether it
//   forgets the last playback's resume data.
// - CLocalCalendarDlg (LocalCalendarView.h) scans the downloaded sets and hands a marked day's segments to
//   the local day view.
#pragma once

#include "SearchView.h"

#include "SkinStatic.h"

#define IDD_PLAY_CALENDAR 226
#define IDD_BACKUP_CALENDAR 1022

constexpr int CALENDAR_YEARS = 38; // 2000 to 2037

class CMonthCalendarDlg : public CFrameViewDlg
{
    DECLARE_MESSAGE_MAP()

public:
    explicit CMonthCalendarDlg(UINT nIDD);

    CSkinStatic m_stLabel1;        // 790
    CSkinStatic m_stLabel2;        // 791
    CSkinStatic m_stWeekday[7];    // 792-798, Sunday first
    CSkinStatic m_stYear;          // 799: a click opens the year list
    CSkinDayButton m_btnMonth[12]; // 890-901
    CSkinDayButton m_btnDay[31];   // 840-870

    int m_nYear = 0;  // the shown year
    int m_nMonth = 0; // the shown month, 0 to 11
    int m_nDay = 0;   // the last clicked day, 0 to 30
    char m_szYears[CALENDAR_YEARS][30] = {};
    int m_nYearIndex = 0; // the shown year less 2000, always 0 to 37

    // Sets the month buttons from the shown year's recordings; the last month with recordings or -1.
    int ApplyMonthButtons();
    // Lays out the day grid of m_nYear, m_nMonth; a day is marked when it has recordings.
    void ShowMonthDays(int nFirstWeekday, int nDays);
    void OnMonthButton(int nMonth);
    // A click on day nDay (0-30): a marked day opens (OpenDay) when the frame is free.
    void OnDayButton(int nDay);
    void OpenYearPicker();
    // The chosen year (index into m_szYears).
    void OnListPicked(int nFieldId, int nIndex) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

    // ---- what the calendar asks of its recordings ------------------------------------------------------
    // The year search of a new calendar from nCurrentYear: the first year with recordings (its recordings
    // are then the shown year's), or -1 when no year offered has any.
    virtual int FindRecordedYear(int nCurrentYear) = 0;
    // The year nYear was chosen: its recordings become the shown year's.
    virtual void LoadRecordedYear(int /*nYear*/) {}
    // The months of the shown year with recordings; the last such month or -1.
    virtual int RecordedMonths(BYTE bMonths[12]) const = 0;
    // TRUE when day nDay (0-30) of month nMonth (0-11) of the shown year has recordings.
    virtual bool IsDayRecorded(int nMonth, int nDay) const = 0;
    // A marked day was clicked while the frame is free (the calendar may be gone after it).
    virtual void OpenDay(int nDay) = 0;
    // The notice category when no year has recordings.
    virtual int NoDataNotice() const = 0;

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
};

// The remote calendars: the frame's month list, and a day request for a marked day.
class CSearchCalendarDlg : public TFrameWindow<CMonthCalendarDlg, CRemoteSearchDlg>
{
public:
    explicit CSearchCalendarDlg(UINT nIDD) : TFrameWindow(nIDD) {}

protected:
    int FindRecordedYear(int nCurrentYear) override;
    int RecordedMonths(BYTE bMonths[12]) const override;
    bool IsDayRecorded(int nMonth, int nDay) const override;
    void OpenDay(int nDay) override;
    int NoDataNotice() const override;

    // The request of a day (the DayRequest travels as its payload).
    virtual WORD DayRequestCommand() const = 0;
    // After a day request went out.
    virtual void OnDayRequestSent() {}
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
