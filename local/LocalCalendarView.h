// CLocalCalendarDlg: the month calendar of the local search frame. It is the month calendar of both frames
// (SearchCalendarViews.h: the year field and year list, twelve month buttons, a grid of day buttons) over
// the downloaded file sets: the year record (LocalCalendarScan.h) says which days of the shown year hold
// recordings, and a click on a marked day hands that day's segment list to a new local day view.
// Nothing is asked of the recorder; the calendar works without a connection.
#pragma once

#include "LocalCalendarScan.h"
#include "LocalSearchView.h"

#include "SearchCalendarViews.h"

#define IDD_LOCAL_CALENDAR 135

class CLocalCalendarDlg : public TLocalWindow<CMonthCalendarDlg>
{
public:
    explicit CLocalCalendarDlg(CWnd* pParent = nullptr);
    ~CLocalCalendarDlg() override;

    LocalYearRecord m_yearRecord{};

protected:
    int FindRecordedYear(int nCurrentYear) override;
    void LoadRecordedYear(int nYear) override;
    int RecordedMonths(BYTE bMonths[12]) const override;
    bool IsDayRecorded(int nMonth, int nDay) const override;
    // The day's list goes to a new day view, which replaces the calendar.
    void OpenDay(int nDay) override;
    int NoDataNotice() const override;

private:
    std::string Folder() const;
};
