// The weekly schedule grid selector: 7 day columns by 24 hour rows of 50 x 15 pixel cells over a 168-byte
// schedule owned by the caller (byte day x 24 + hour).
//
// In value mode (m_nMode 1) each cell holds one of nine values, shown with bitmap 1772 + value; a band sets
// every touched cell to m_nValue, a click sets one (a value of 9 or more clears it). In on/off mode a cell is
// 0 (bitmap 1771) or 1 (bitmap 1770); a band sets cells to 1 and a click toggles one.
#pragma once

#include "GridView.h"

class CScheduleGridView : public CStatic
{
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kDays = 7;
    static constexpr int kHours = 24;
    static constexpr int kCellWidth = 50;
    static constexpr int kCellHeight = 15;
    static constexpr int kScheduleBytes = kDays * kHours;
    static constexpr int kValueCount = 9;

    CScheduleGridView();
    ~CScheduleGridView() override;

    CGridTracker m_tracker;
    CObList m_cells;
    CBitmap m_bmpValue[kValueCount];
    BYTE* m_pSchedule = nullptr;
    int m_nValue = 0;
    int m_nMode = 0;
    BYTE m_bReadOnly = 0;

    // Stores the mode and loads the nine value bitmaps (value mode) or the two on/off bitmaps from hResource.
    void LoadBitmaps(HINSTANCE hResource, int nMode);
    void AddCell(int left, int top, int right, int bottom);
    void FillAll();
    void ClearAll();
    void SetCellValue(int left, int top, int right, int bottom, BYTE value);

    // The index in m_pSchedule of a cell's byte, or -1 for a cell outside the 7 x 24 grid (never written).
    static int ScheduleIndexOf(const CGridCell* pCell);

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);

private:
    void Store(CGridCell* pCell, int nValue);
};
