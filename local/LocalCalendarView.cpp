// The local month calendar (LocalCalendarView.h): the recordings of the downloaded sets.
#include "LocalCalendarView.h"

#include "LocalSearchDlg.h"

#include "AppMessages.h"

namespace
{
constexpr BYTE kAllKindBits = 0x3F; // bits 0 to 5
} // namespace

CLocalCalendarDlg::CLocalCalendarDlg(CWnd*) : TLocalWindow(IDD_LOCAL_CALENDAR) {}

CLocalCalendarDlg::~CLocalCalendarDlg()
{
    // Frees the lists of the days that were not opened; OpenDay has taken its own out of the
    // record.
    FreeDayNodes(&m_yearRecord);
}

std::string CLocalCalendarDlg::Folder() const
{
    return m_pSearchDlg != nullptr ? m_pSearchDlg->DownloadFolder() : std::string();
}

int CLocalCalendarDlg::FindRecordedYear(int nCurrentYear)
{
    const int nFound = FindLocalCalendarYear(Folder(), nCurrentYear, &m_yearRecord);
    // A failed search leaves the last year it tried in the record, so it is emptied here.
    if (nFound < 0)
        ResetYearRecord(&m_yearRecord);
    return nFound;
}

void CLocalCalendarDlg::LoadRecordedYear(int nYear)
{
    // The scan only adds, so the old year's marks and lists must go first.
    ResetYearRecord(&m_yearRecord);
    ScanCalendarFiles(nYear, Folder(), &m_yearRecord);
}

int CLocalCalendarDlg::RecordedMonths(BYTE bMonths[12]) const
{
    return LocalMonthsWithRecordings(m_yearRecord, bMonths);
}

bool CLocalCalendarDlg::IsDayRecorded(int nMonth, int nDay) const
{
    // Indexes the array unchecked: the month must be 0 to 11 and the day 0 to 30.
    return (m_yearRecord.m_abyDays[nMonth][nDay] & kAllKindBits) != 0;
}

void CLocalCalendarDlg::OpenDay(int nDay)
{
    if (m_pSearchDlg == nullptr)
        return;
    // Taken out first, so that this calendar's destructor does not free the list the day view
    // receives.
    DaySegmentNode* pList = TakeDayList(&m_yearRecord, m_nMonth, nDay);
    // Opening the day view closes this calendar.
    m_pSearchDlg->ShowDayView(m_nYear, m_nMonth, nDay, pList);
}

int CLocalCalendarDlg::NoDataNotice() const
{
    return NOTICE_LOCAL_NO_DATA;
}
