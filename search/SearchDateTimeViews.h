// The date and time views: CPlayDateTimeDlg (Search menu: one date and time, Play from it) and
// CBackupDateTimeDlg (Backup menu: a start and an end, Calculate and Backup of the span). The event search
// view (SearchEventViews.h) has the start and end fields of the backup view.
//
// Date fields are labels that open the frame's list picker (the years 2000 to 2037, the months, the days of
// the field's month); time fields open its time picker. Which part a date field shows follows the date
// format. A span keeps its start strictly before its end: a pick that would break that is refused silently,
// and a day that the new month does not have becomes the month's last day (refused too when that would
// put the end at or before the start).
#pragma once

#include "SearchBackupViews.h"
#include "SearchEventRules.h"
#include "SearchView.h"

#include "SkinButton.h"
#include "SkinStatic.h"

#define IDD_PLAY_DATE_TIME 224
#define IDD_BACKUP_DATE_TIME 228

// Ids a span's fields pass to the pickers: the start date's three fields, the start time, the end's.
constexpr int SPAN_FIELD_START_DATE = 0; // 0-2
constexpr int SPAN_FIELD_START_TIME = 3;
constexpr int SPAN_FIELD_END_DATE = 4;   // 4-6
constexpr int SPAN_FIELD_END_TIME = 7;

// What every view with date fields shares, in either frame (the local date and time view too): the choice
// texts, the pickers of a field, the date format, the look of the captions and fields.
class CDateTimeViewDlg : public CFrameViewDlg
{
    DECLARE_MESSAGE_MAP()

public:
    CDateTimeViewDlg(UINT nIDD, UINT nBackground) : CFrameViewDlg(nIDD, nBackground) {}

    DateChoices m_choices{};

    DWORD DateFormat() const;
    // The text a date field shows for part ePart of a moment ("%04d." / "%02d.").
    static CString DateFieldText(DatePart ePart, const UserTime& t);
    static CString TimeFieldText(DWORD nHour, DWORD nMinute, DWORD nSecond);
    // Rewrites a label hidden and shown again, so that the transparent label repaints.
    static void Rewrite(CSkinStatic& field, const CString& text);

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);

    bool Busy() const;
    void ClosePickers();
    // The list picker of a date field showing ePart of date t (the day list has the days of t's month).
    void OpenDatePicker(CSkinStatic& field, int nFieldId, DatePart ePart, const UserTime& t);
    void OpenTimePicker(CSkinStatic& field, int nFieldId, const UserTime& t);
    static void StyleCaption(CSkinStatic& label, const CString& text, int x, int y, int w);
    static void StyleField(CSkinStatic& field, int x, int y, int w);
};

class CPlayDateTimeDlg : public TFrameWindow<CDateTimeViewDlg, CRemoteSearchDlg>
{
public:
    CPlayDateTimeDlg();

    // The moment Play starts from (month 0-11, day 0-30).
    DWORD m_nYear;
    DWORD m_nMonth;
    DWORD m_nDay;
    DWORD m_nHour = 0;
    DWORD m_nMinute = 0;
    DWORD m_nSecond = 0;

    CSkinStatic m_stLabel[2];   // 790, 791
    CSkinStatic m_stDate[3];    // 792-794, left to right
    CSkinStatic m_stTime;       // 795
    CSkinTextButton m_btnPlay;  // 482

    UserTime Moment() const { return {m_nYear, m_nMonth, m_nDay, m_nHour, m_nMinute, m_nSecond}; }
    void OnDateFieldClick(int nPos);
    void OnTimeFieldClick();
    void OnListPicked(int nFieldId, int nIndex) override;
    void OnTimePicked(int nFieldId, int nHour, int nMinute, int nSecond) override;
    // Play: PLAY_ON_REQ from the moment, the resume data, the frame closes.
    void SendPlayOnReq();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowDateFields();
    bool LocalPlaybackRuns() const;
    void RecordResume(DWORD tStart);
};

// A start and an end date and time (element 0 the start, 1 the end), as the backup view and the event search
// view have them.
class CDateSpanDlg : public TFrameWindow<CDateTimeViewDlg, CRemoteSearchDlg>
{
    DECLARE_MESSAGE_MAP()

public:
    CDateSpanDlg(UINT nIDD, UINT nBackground);

    DWORD m_nYear[2];
    DWORD m_nMonth[2];
    DWORD m_nDay[2];
    DWORD m_nHour[2];
    DWORD m_nMinute[2];
    DWORD m_nSecond[2];

    CSkinStatic m_stLabel[6];   // 790-795
    CSkinStatic m_stDate[2][3]; // 796-798 the start, 800-802 the end
    CSkinStatic m_stTime[2];    // 799, 803

    UserTime Moment(int i) const;
    void SetMoment(int i, const UserTime& t);
    // TRUE when the start lies strictly before the end.
    BOOL IsRangeValid() const;
    // The span from a marked span's recorder times (broken down as the recorder's clock shows them).
    void SetSpanFromRecorderTimes(DWORD tStart, DWORD tEnd);

    void OnDateFieldClick(int nFieldId);
    void OnTimeFieldClick(int nFieldId);
    void OnListPicked(int nFieldId, int nIndex) override;
    void OnTimePicked(int nFieldId, int nHour, int nMinute, int nSecond) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    // A pick was handled (accepted or refused).
    virtual void SpanChanged() {}
    // A command of the view's own buttons; FALSE when it is not one.
    virtual BOOL OnViewCommand(int /*nId*/, int /*nCode*/) { return FALSE; }
    void ShowDateFields(int i);
    void ShowTimeField(int i);
};

class CBackupDateTimeDlg : public CDateSpanDlg, public CBackupRequests
{
public:
    CBackupDateTimeDlg();

    // m_nTransSizeKB, m_nTransSizeShown, m_bTransSizeMB: CBackupRequests.
    CSkinStatic m_stSize;           // 804
    CSkinTextButton m_btnCalculate; // 480
    CSkinTextButton m_btnBackup;    // 482

    // The span as the download requests carry it: start and end, the frame's channels, every kind.
    void BuildTransPayload(SegmentRecord* pRecord);
    void SendTransOnReq();
    void StartBackup();
    void OnTransSize(DWORD nSizeKB) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void SpanChanged() override;
    BOOL OnViewCommand(int nId, int nCode) override;
};
