// The weekly schedule pages: the read-only week (CRecScheduleGridPage, Rec menu 454) and the schedule mode
// page (CRecScheduleModePage, its Set button) that defines modes 1 to 8 and paints the week with mode numbers
// 0 to 8. The week is 7 day columns by 24 hours, byte +2384 + 24 d + h; a mode's definition is the 16-byte
// block +10480 + 16 (k - 1).
//
// Opening either page writes 8 over every schedule byte above 8 (the grid cannot show more): the one change
// of the record that opening makes.
//
// Control ids: grid page: grid 437, day captions 790 + d, Set 482. Mode page (a popup window of its own,
// 816 x 437, dragged by its background): grid 437, day captions 790 + d (a click fills the day), mode
// captions 797 + j, summaries 806 + j, mode radio buttons 1040 + j (j = 0..8), entry captions 815 + e, entry
// fields 819 + e (e = 0..3), 480 fills the week, 482 Prev; a click in the hour column left of the grid
// (x 11..63, y 39..399) fills that hour of every day.
#pragma once

#include "ScheduleGridView.h"
#include "SetupPage.h"

// What both schedule pages share: the grid over the record's week.
class CRecSchedulePageBase : public CSetupPage
{
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kGridId = 437;
    CRecSchedulePageBase(UINT nIDTemplate, int xGrid, int yGrid);

    // Geometry, look and cells of the grid (with the record's week as its bytes).
    void SetupGrid(int nMode);
    // Loads every cell from the record; a byte above 8 is written back as 8 first.
    void ShowSchedule();

    CScheduleGridView m_grid;
    int m_xGrid;
    int m_yGrid;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void StyleDayCaptions(int x0, int y);
    afx_msg void OnDestroy();
};

class CRecScheduleGridPage : public CRecSchedulePageBase
{
public:
    enum
    {
        IDD = 171
    };
    explicit CRecScheduleGridPage(CWnd* pParent = nullptr);

protected:
    void InitControls() override;
    void OnPageOpened() override;
    void OnBottomButton(int nId) override;
};

class CRecScheduleModePage : public CRecSchedulePageBase
{
    DECLARE_MESSAGE_MAP()

public:
    enum
    {
        IDD = 1080
    };
    static constexpr int kWidth = 816;
    static constexpr int kHeight = 437;

    explicit CRecScheduleModePage(CWnd* pParent = nullptr);

    void SelectMode(int k);
    // The summary of mode b + 1 from its entries; with bStore also its first-profile byte (+5), which is
    // derived from the entries and rewritten only when the user changes an entry.
    void UpdateModeSummary(int b, bool bStore = true);
    // "N2 + Al + M " and the like (empty pieces dropped; all empty: the "none" text).
    CString ModeSummary(const SetupScheduleMode& block) const;
    void OnEntryClick(int e);
    void OnListResult(int nCode, int nIndex) override;
    void FillDay(int d);
    void FillHour(int h);
    void FillWeek();

    int m_nMode = 0;
    CSetupItems m_firstEntry; // 9 items: profiles 1..4 of record type 0, types 1, 2, 4, 5, none
    CSetupItems m_otherEntry; // 8 items: the same without type 5

protected:
    void InitControls() override;
    void OnPageOpened() override;
    void OnBottomButton(int nId) override;
    void OnTextClick(int nId) override;
    void OnRadio(int k) override;
    // The entry text of a stored code and profile (blank for values the lists do not have).
    CString EntryText(int e, BYTE byCode, BYTE byProfile) const;

    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg LRESULT OnNcHitTest(CPoint point);
};
