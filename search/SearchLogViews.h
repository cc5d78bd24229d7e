// The remote log views: the list of all records (CLogAllDlg, which parses the frame's reply buffer after
// LOG_INFO_ACK), the six filtered lists, the log details and the logged schedule and motion area. Declared
// with what the frame uses; the parsing, lists, printing and details come with their own work.
#pragma once

#include "SearchView.h"

#define IDD_LOG_ALL 232
#define IDD_LOG_OPERATION 233
#define IDD_LOG_EVENT 234
#define IDD_LOG_POWER 235
#define IDD_LOG_CLIENT 236
#define IDD_LOG_RECORD 237
#define IDD_LOG_ARCHIVE 238
#define IDD_LOG_DETAIL 997
#define IDD_LOG_SCHEDULE 1000
#define IDD_LOG_REGION 1001

class CLogAllDlg : public CSearchViewDlg
{
public:
    CLogAllDlg();
};

class CLogPowerDlg : public CSearchViewDlg
{
public:
    CLogPowerDlg();
};

class CLogRecordDlg : public CSearchViewDlg
{
public:
    CLogRecordDlg();
};

class CLogOperationDlg : public CSearchViewDlg
{
public:
    CLogOperationDlg();
};

class CLogClientDlg : public CSearchViewDlg
{
public:
    CLogClientDlg();
};

class CLogEventDlg : public CSearchViewDlg
{
public:
    CLogEventDlg();
};

class CLogArchiveDlg : public CSearchViewDlg
{
public:
    CLogArchiveDlg();
};

// The three detail views take the list they came from, the record and a third value (the detail view: the
// operation's sub-kind; the schedule view: 1 for a schedule-mode change, 0 for an on/off one).
class CLogRecordViewDlg : public CSearchViewDlg
{
public:
    CLogRecordViewDlg(UINT nIDD, UINT nBackground, int nSource, int nRecord, int nValue)
        : CSearchViewDlg(nIDD, nBackground), m_nSource(nSource), m_nRecord(nRecord), m_nValue(nValue)
    {
    }

    int m_nSource;
    int m_nRecord;
    int m_nValue;
};

class CLogDetailDlg : public CLogRecordViewDlg
{
public:
    CLogDetailDlg(int nSource, int nRecord, int nSubKind);
};

class CLogScheduleDlg : public CLogRecordViewDlg
{
public:
    CLogScheduleDlg(int nSource, int nRecord, int nMode);
};

class CLogRegionDlg : public CLogRecordViewDlg
{
public:
    CLogRegionDlg(int nSource, int nRecord, int nValue);
};
