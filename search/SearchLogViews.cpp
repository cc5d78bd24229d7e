// The remote log views (SearchLogViews.h): so far only their windows.
#include "SearchLogViews.h"

CLogAllDlg::CLogAllDlg() : CSearchViewDlg(IDD_LOG_ALL, 1657) {}
CLogPowerDlg::CLogPowerDlg() : CSearchViewDlg(IDD_LOG_POWER, 1657) {}
CLogRecordDlg::CLogRecordDlg() : CSearchViewDlg(IDD_LOG_RECORD, 1657) {}
CLogOperationDlg::CLogOperationDlg() : CSearchViewDlg(IDD_LOG_OPERATION, 1657) {}
CLogClientDlg::CLogClientDlg() : CSearchViewDlg(IDD_LOG_CLIENT, 1657) {}
CLogEventDlg::CLogEventDlg() : CSearchViewDlg(IDD_LOG_EVENT, 1657) {}
CLogArchiveDlg::CLogArchiveDlg() : CSearchViewDlg(IDD_LOG_ARCHIVE, 1657) {}

CLogDetailDlg::CLogDetailDlg(int nSource, int nRecord, int nSubKind)
    : CLogRecordViewDlg(IDD_LOG_DETAIL, 1657, nSource, nRecord, nSubKind)
{
}

CLogScheduleDlg::CLogScheduleDlg(int nSource, int nRecord, int nMode)
    : CLogRecordViewDlg(IDD_LOG_SCHEDULE, 1657, nSource, nRecord, nMode)
{
}

CLogRegionDlg::CLogRegionDlg(int nSource, int nRecord, int nValue)
    : CLogRecordViewDlg(IDD_LOG_REGION, 1657, nSource, nRecord, nValue)
{
}
