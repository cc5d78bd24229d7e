// CLocalDayDlg: one day of the downloaded recordings as sixteen channel time bars, the local search frame's
// counterpart of the remote day view. The bars come from the day's segment list that the local calendar
// handed over (each node drawn on the rows of its channels with the bitmap of its own kind, no channel
// filter); the axis zooms by a drag, widens with the right button and pans with the wheel (DayWindow,
// SearchRules.h); a click or the arrow keys set the cursor, the time label opens the time picker. Play starts
// a local play at the cursor over every set (a request to the frame) or moves the running player there (the
// day-view seek), remembers the day and its segments for the next frame, and closes the frame. Prev shows the
// calendar again.
#pragma once

#include "LocalPlayResume.h"
#include "LocalSearchView.h"
#include "PlayList.h"

#include "SearchDayBars.h"
#include "SearchRules.h"
#include "SkinStatic.h"
#include "SkinToolTip.h"

#define IDD_LOCAL_DAY 136

constexpr int LOCAL_DAY_ROWS = DAY_ROWS;
constexpr int LOCAL_DAY_KINDS = DAY_KINDS;

// The part of a node on day (nYear, nMonth 0-11, nDay 0-30): its start and end second of that day (00:00:00
// for a segment that began on an earlier day, 23:59:59 for one that ends on a later day). FALSE for a time at
// or past 0x80000000, a kind without a bar, or a node that does not touch the day.
BOOL NodeDayPart(const DaySegmentNode& node, int nYear, int nMonth, int nDay, int* pnStart, int* pnEnd);

class CLocalDayDlg : public CLocalViewDlg
{
    DECLARE_MESSAGE_MAP()

public:
    // nMonth 0-11, nDay 0-30; the view takes the list over (null: an empty day).
    CLocalDayDlg(int nYear, int nMonth, int nDay, DaySegmentNode* pNodes, CWnd* pParent = nullptr);
    ~CLocalDayDlg() override;

    int m_nYear;
    int m_nMonth;
    int m_nDay;
    DaySegmentNode* m_pNodes;
    LocalPlayRequest m_request{};

    DayWindow m_window;
    int m_nDragAnchor = -1; // x of the press inside the bar area, -1 when no drag is under way
    int m_nDragLeft = -1;   // the drag rectangle on the screen, -1 none
    int m_nDragRight = -1;
    int m_nLastBarEnd[LOCAL_DAY_ROWS] = {};
    DWORD m_nCursorHour = 0; // the start time of Play; may stand at 24:00:00
    DWORD m_nCursorMinute = 0;
    DWORD m_nCursorSecond = 0;
    CRect m_rcBars;
    CRgn m_rgnBars;
    CBitmap m_bmpHighlight;
    CBitmap m_bmpKind[LOCAL_DAY_KINDS];

    CSkinStatic m_stCaption1;                 // 790
    CSkinStatic m_stCaption2;                 // 791
    CSkinStatic m_stChannelHead;              // 792
    CSkinStatic m_stChannel[LOCAL_DAY_ROWS];  // 793-808
    CSkinStatic m_stSwatch[LOCAL_DAY_KINDS];  // 809-814, tools of the tooltip
    CSkinStatic m_stDate;                     // 815: a click only closes the pickers
    CSkinStatic m_stTime;                     // 816: the cursor; a click opens the time picker
    CSkinStatic m_stScale[4];                 // 820-823
    CSkinStatic m_stLegend[LOCAL_DAY_KINDS];  // 824-829
    CSkinTextButton m_btnPlay;                // 482
    CSkinTextButton m_btnPrev;                // 483
    CSkinToolTip m_toolTip;

    int CursorTime() const { return (int)(m_nCursorHour * 3600 + m_nCursorMinute * 60 + m_nCursorSecond); }
    void SetCursorTime(int t);
    // Arrow keys: one column earlier (-1) or later (+1).
    void StepTime(int nDirection);
    void OnTimePicked(int nFieldId, int nHour, int nMinute, int nSecond) override;
    void OnTimeLabel();
    // The date as the date format writes it.
    CString DateText() const;
    // Paints every node's bars.
    void DrawRecordBars(CDC* pDC);
    void DrawRecordBar(CDC* pDC, int nChannel, int nKind, int nStart, int nEnd);
    // TRUE (and the hand cursor) when the point lies over the bars.
    BOOL SetCursorOverBars(int x, int y);
    void UpdateScaleLabels();
    // The recorder time of the page's day at the cursor.
    DWORD CursorRecorderTime() const;
    // Play: a request or a seek at the cursor, the remembered play, the frame's end.
    void OnPlay();
    // Prev: the calendar replaces this view.
    void OnPrev();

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

private:
    void InitDayViewControls();
    void InitOwnControls();
    void ClosePickers();
    int Right() const { return m_rcBars.right; }
    int ClampX(int x) const;
    void InvalidateBars();
    void AfterWindowChange();
    void DrawChosenTime(CDC* pDC);
    void DrawHighlight(CDC* pDC, int x0, int x1);
    void DrawTimeLine(CDC* pDC, int x, COLORREF cr);
    void XorDragRect(CDC* pDC, int xl, int xr);
    void EraseDragRect();
    void RememberPlay(DWORD t);
};
