// CLocalDayDlg: one day of the downloaded recordings as sixteen channel time bars: the cursor day view of
// both frames (SearchDayViews.h) over the local sets. The bars come from the day's segment list that the local calendar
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

#include "SearchDayViews.h"

#define IDD_LOCAL_DAY 136

constexpr int LOCAL_DAY_ROWS = DAY_ROWS;
constexpr int LOCAL_DAY_KINDS = DAY_KINDS;

// The part of a node on day (nYear, nMonth 0-11, nDay 0-30): its start and end second of that day (00:00:00
// for a segment that began on an earlier day, 23:59:59 for one that ends on a later day). FALSE for a time at
// or past 0x80000000, a kind without a bar, or a node that does not touch the day.
BOOL NodeDayPart(const DaySegmentNode& node, int nYear, int nMonth, int nDay, int* pnStart, int* pnEnd);

class CLocalDayDlg : public TLocalWindow<CCursorDayDlg>
{
public:
    // nMonth 0-11, nDay 0-30; the view takes the list over (null: an empty day).
    CLocalDayDlg(int nYear, int nMonth, int nDay, DaySegmentNode* pNodes, CWnd* pParent = nullptr);
    ~CLocalDayDlg() override;

    DaySegmentNode* m_pNodes;
    LocalPlayRequest m_request{};

    // Play: a request or a seek at the cursor, the remembered play, the frame's end.
    void OnPlay() override;

protected:
    // Every node's bars, on the rows of its channels with the bitmap of its own kind.
    void DrawRecordBars(CDC* pDC) override;
    // Prev: the calendar replaces this view.
    void ShowCalendar() override;
    bool PlayBlocked() const override;
    bool LastPlayStart(LONG* ptStart) const override;

private:
    void RememberPlay(DWORD t);
};
