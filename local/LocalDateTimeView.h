// CLocalDateTimeDlg: a date and a time typed by picking their parts, in the date fields of both frames
// (SearchDateTimeViews.h): three date fields that open the year,
// month and day lists in the order of the date format, a time field that opens the time picker). Play
// starts a local play at that moment over every set (a request to the frame) or moves the running player
// there (the time seek), and closes the frame; it leaves the remembered play alone. The page reads nothing
// from the Download folder: a moment outside the recordings plays from the next recording after it, or the
// frame reports that nothing was found.
#pragma once

#include "LocalSearchView.h"
#include "PlayList.h"

#include "SearchCalendarViews.h"
#include "SearchDateTimeViews.h"

#define IDD_LOCAL_DATE_TIME 140

// Which part (0 year, 1 month, 2 day) the date field at position nPos (0-2, left to right) shows under a
// date format: 0 year, month, day; 1 month, day, year; any other day, month, year.
int LocalDateFieldPart(DWORD nDateFormat, int nPos);
// The days of month nMonth (0-11) of nYear.
int LocalDaysInMonth(int nYear, int nMonth);

class CLocalDateTimeDlg : public TLocalWindow<CDateTimeViewDlg>
{
public:
    explicit CLocalDateTimeDlg(CWnd* pParent = nullptr);

    CSkinStatic m_stLabel1;    // 790
    CSkinStatic m_stLabel2;    // 791
    CSkinStatic m_stDate[3];   // 792-794: the date parts, left to right (field ids 0-2)
    CSkinStatic m_stTime;      // 795 (field id 0 of the time picker)
    CSkinTextButton m_btnPlay; // 482

    // The moment: today on the PC's clock (its year kept to 2000-2037) at 00:00:00 when the page is made.
    int m_nYear;
    int m_nMonth; // 0-11
    int m_nDay;   // 0-30
    int m_nHour = 0;
    int m_nMinute = 0;
    int m_nSecond = 0;
    LocalPlayRequest m_request{};

    UserTime Moment() const;
    void OnDateFieldClick(int nPos);
    void OnTimeFieldClick();
    // A part chosen in a date field's list; the day is then kept inside its month.
    void OnListPicked(int nFieldId, int nIndex) override;
    void OnTimePicked(int nFieldId, int nHour, int nMinute, int nSecond) override;
    // The recorder time of the moment.
    DWORD RecorderTime() const;
    void OnPlay();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void InitControls();
    // The field's text: the part's value and a point.
    void ShowDateField(int nPos);
    void ShowTime();
};
