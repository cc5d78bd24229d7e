// The day time-bar views of both search frames. CSearchDayDlg is the bar view, written once; CCursorDayDlg
// adds a start cursor and Play. Where the bars come from, what Play does and where Prev leads is the frame's:
// CPlayDayDlg (a start cursor, Play) and CBackupDayDlg (a span, Calculate and Backup) draw the remote frame's
// segment list of one day; CLocalDayDlg (LocalDayView.h) draws the segment list the local calendar handed
// over and plays the downloaded sets. Sixteen channel rows show the recordings as bars
// (the bitmap of the segment's highest kind) over a time axis of 288 columns that the operator zooms by
// dragging (left button), widens with the right button and pans with the wheel; a click sets the cursor
// (or the span's start or end), the arrow keys step it one column and its time label opens the time
// picker. The time lines and the drag rectangle are drawn with XOR on the window, so drawing one again
// erases it; everything else is rebuilt in WM_ERASEBKGND from the day's segments. The arithmetic of
// the axis is in SearchRules.h (DayWindow).
#pragma once

#include "SearchBackupViews.h"
#include "SearchDayBars.h"
#include "SearchRules.h"
#include "SearchView.h"

#include "SkinCheckButton.h"
#include "SkinStatic.h"
#include "SkinToolTip.h"

#define IDD_PLAY_DAY 227
#define IDD_BACKUP_DAY 1021

class CSearchDayDlg : public CFrameViewDlg
{
    DECLARE_MESSAGE_MAP()

public:
    // nMonth 0-11, nDay 0-30; nBarsRight: the right edge of the bar area.
    CSearchDayDlg(UINT nIDD, UINT nBackground, int nYear, int nMonth, int nDay, int nBarsRight);

    int m_nYear;
    int m_nMonth;
    int m_nDay;
    int m_nViewStart = 0;     // second of the day at the bar area's left edge (x 113)
    int m_nViewEnd = DAY_SECONDS;
    int m_nSecPerPixel = 300; // the whole day in 288 columns
    int m_nDragAnchor = -1;   // x of the press inside the bar area, -1 when no drag is under way
    int m_nDragLeft = -1;     // the drag rectangle on the screen (anchor side, moving side), -1 none
    int m_nDragRight = -1;
    zr::WheelNotches m_wheel; // the wheel pans a column a whole notch
    int m_nLastBarEnd[DAY_ROWS] = {};
    CRect m_rcBars;
    CRgn m_rgnBars;
    CBitmap m_bmpHighlight;
    CBitmap m_bmpKind[DAY_KINDS];

    CSkinStatic m_stCaption1;          // 790
    CSkinStatic m_stCaption2;          // 791
    CSkinStatic m_stChannelHead;       // 792
    CSkinStatic m_stChannel[DAY_ROWS]; // 793-808
    CSkinStatic m_stSwatch[DAY_KINDS]; // 809-814, tools of the tooltip
    CSkinStatic m_stDate;              // 815
    CSkinStatic m_stTime;              // 816: the cursor (play) or the start (backup)
    CSkinStatic m_stScale[4];          // 820-823
    CSkinStatic m_stLegend[DAY_KINDS]; // 824-829
    CSkinTextButton m_btnPrev;         // 483
    CSkinToolTip m_toolTip;

    // The visible window as the axis rules see it, and back.
    DayWindow Window() const;
    void SetWindow(const DayWindow& w);
    // TRUE (and the hand cursor) when the point lies over the bars.
    BOOL SetCursorOverBars(int x, int y);
    void UpdateScaleLabels();
    // Paints the bars of the day's segments (DrawRecordBar for each part of a row).
    virtual void DrawRecordBars(CDC* pDC) = 0;
    void DrawRecordBar(CDC* pDC, int nChannel, int nKind, int nStart, int nEnd);
    // The time of day of column x.
    int TimeAtX(int x) const { return Window().XToTime(x); }
    int XOfTime(int t) const { return Window().TimeToX(t); }
    // The date as the date format writes it.
    CString DateText() const;
    static CString TimeText(int nHour, int nMinute, int nSecond);
    // Arrow keys: one column earlier (-1) or later (+1).
    virtual void StepTime(int nDirection) = 0;
    void OnPrev();
    void InvalidateBars();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg BOOL OnToolTipText(UINT nId, NMHDR* pNMHDR, LRESULT* pResult);

    // What differs between the two views.
    virtual void InitOwnControls() = 0;
    // The highlight and the time lines of the chosen time or span.
    virtual void DrawChosenTime(CDC* pDC) = 0;
    // A click in column x at time t.
    virtual void OnBarClick(int x, int t) = 0;
    // A command of the view's own buttons and labels; FALSE when it is not one.
    virtual BOOL OnViewCommand(int nId, int nCode) = 0;
    // The backup view ignores presses and Prev while a Calculate awaits its answer.
    virtual bool BlockedWhileBusy() const { return false; }
    virtual void ShowCalendar() = 0;

    int Right() const { return m_rcBars.right; }
    bool Busy() const;
    void ClosePickers();
    // A 1-pixel XOR line at x over the bar area.
    void DrawTimeLine(CDC* pDC, int x, COLORREF cr);
    // The highlight bitmap over columns x0 to x1 of the bar area.
    void DrawHighlight(CDC* pDC, int x0, int x1);
    // Draws (or, drawn already, erases) the drag rectangle from xl to xr.
    void XorDragRect(CDC* pDC, int xl, int xr);
    void EraseDragRect();
    // Opens the frame's time picker for field nFieldId with a time, under label rLabel.
    void OpenTimePickerFor(CSkinStatic& rLabel, int nFieldId, int nTime);
    static void StyleLabel(CSkinStatic& label, COLORREF crNormal, COLORREF crHover, BOOL bMark);

private:
    void InitDayViewControls();
    void AfterWindowChange();
    void ZoomToDrag(int x);
    void DrawDragRectNow();
    int ClampX(int x) const;
};

// A start cursor over the bars and Play from it: the remote Play day view and the local day view.
class CCursorDayDlg : public CSearchDayDlg
{
public:
    CCursorDayDlg(UINT nIDD, int nYear, int nMonth, int nDay);

    DWORD m_nCursorHour = 0; // the start time of Play; may stand at 24:00:00
    DWORD m_nCursorMinute = 0;
    DWORD m_nCursorSecond = 0;
    CSkinTextButton m_btnPlay; // 482

    int CursorTime() const { return (int)(m_nCursorHour * 3600 + m_nCursorMinute * 60 + m_nCursorSecond); }
    void SetCursorTime(int t);
    void StepTime(int nDirection) override;
    void OnTimePicked(int nFieldId, int nHour, int nMinute, int nSecond) override;
    void OnTimeLabel();
    // The recorder time of the page's day at the cursor.
    DWORD CursorRecorderTime() const;
    // Play from the cursor (the view may be gone after it).
    virtual void OnPlay() = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void InitOwnControls() override;
    void DrawChosenTime(CDC* pDC) override;
    void OnBarClick(int x, int t) override;
    BOOL OnViewCommand(int nId, int nCode) override;

    // TRUE when Play is off as the view opens (the other kind of playback runs or is asked for).
    virtual bool PlayBlocked() const = 0;
    // The start of the last playback from this view, when there is one: the cursor opens there.
    virtual bool LastPlayStart(LONG* ptStart) const = 0;
};

class CPlayDayDlg : public TFrameWindow<CCursorDayDlg, CRemoteSearchDlg>
{
public:
    CPlayDayDlg(int nYear, int nMonth, int nDay);

    // Play: PLAY_ON_REQ from the cursor, the resume data, the frame closes.
    void SendPlayOnReq();
    void OnPlay() override { SendPlayOnReq(); }

protected:
    void DrawRecordBars(CDC* pDC) override;
    void ShowCalendar() override;
    bool PlayBlocked() const override { return LocalPlaybackRuns(); }
    bool LastPlayStart(LONG* ptStart) const override;

private:
    bool LocalPlaybackRuns() const;
    void RecordResume(DWORD tStart);
};

class CBackupDayDlg : public TFrameWindow<CSearchDayDlg, CRemoteSearchDlg>, public CBackupRequests
{
public:
    enum
    {
        RANGE_MODE_START = 0,
        RANGE_MODE_END = 1,
    };
    CBackupDayDlg(int nYear, int nMonth, int nDay);

    DWORD m_nStartHour = 0;
    DWORD m_nStartMinute = 0;
    DWORD m_nStartSecond = 0;
    DWORD m_nEndHour = 23;
    DWORD m_nEndMinute = 59;
    DWORD m_nEndSecond = 59;
    int m_nRangeMode = RANGE_MODE_START;
    // m_nTransSizeKB, m_nTransSizeShown, m_bTransSizeMB: CBackupRequests.

    CSkinCheckButton m_chkStart; // 490
    CSkinCheckButton m_chkEnd;   // 491
    CSkinStatic m_stEndDate;     // 817
    CSkinStatic m_stEndTime;     // 818
    CSkinStatic m_stSize;        // 819
    CSkinTextButton m_btnCalculate; // 480
    CSkinTextButton m_btnBackup;    // 482
    CSkinTextButton m_btnHidden;    // 481

    int StartTime() const { return (int)(m_nStartHour * 3600 + m_nStartMinute * 60 + m_nStartSecond); }
    int EndTime() const { return (int)(m_nEndHour * 3600 + m_nEndMinute * 60 + m_nEndSecond); }
    void StepTime(int nDirection) override;
    void OnTimePicked(int nFieldId, int nHour, int nMinute, int nSecond) override;
    void OnStartTimeLabel();
    void OnEndTimeLabel();
    void OnStartMode();
    void OnEndMode();
    // The span as the download requests carry it: the view's date with the start and end times, every
    // kind, the frame's channels (network order).
    void BuildTransPayload(SegmentRecord* pRecord);
    // Calculate: TRANS_ON_REQ for the span, Calculate disabled, the frame busy.
    void SendTransOnReq();
    // Backup: the name prompt, the writer, TRANS_DATA_REQ of the span, the frame's end.
    void StartBackup();
    void OnTransSize(DWORD nSizeKB) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void InitOwnControls() override;
    void DrawRecordBars(CDC* pDC) override;
    void DrawChosenTime(CDC* pDC) override;
    void OnBarClick(int x, int t) override;
    BOOL OnViewCommand(int nId, int nCode) override;
    bool BlockedWhileBusy() const override { return Busy(); }
    void ShowCalendar() override;

private:
    void SetRangeMode(int nMode);
    // An accepted change of the span: the labels, the size emptied, Calculate on, Backup off, a repaint.
    void SetStart(int t);
    void SetEnd(int t);
    void SpanChanged();
};
