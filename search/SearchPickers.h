// The list picker (a grid of up to 38 choices under the clicked field) and the time picker (a slider each
// for hour, minute and second) that the views of either search frame open through their frame
// (CSearchFrame::OpenListPicker / OpenTimePicker). The skin geometry (InitListPickerSkin,
// InitTimePickerSkin) is apart from the windows so that the local pickers share it; they open under the click
// (PopupUnderClick).
#pragma once

#include "SearchView.h"

#include "SkinSlider.h"
#include "SkinStatic.h"

#define IDD_SEARCH_LIST_PICKER 241
#define IDD_SEARCH_TIME_PICKER 242

constexpr int LIST_PICKER_MAX = 38;
constexpr int LIST_PICKER_ITEMS = 100;
constexpr int TIME_PICKER_ROWS = 3;

// What a view hands the list picker (built on its stack, copied by the picker).
struct ListPickerRequest
{
    DWORD m_nCount;                          // 1 to 38 choices
    char m_szItems[LIST_PICKER_ITEMS][260]; // the choice texts, zero-terminated
    RECT m_rcField;                          // the clicked field, screen coordinates
    POINT m_ptClick;                         // where the click fell inside the field
    DWORD m_nWidth;                          // the picker's width
};

// What a view hands the time picker.
struct TimePickerRequest
{
    DWORD m_nRows; // 1 hour; 2 hour and minute; 3 hour, minute and second
    DWORD m_nHour;
    DWORD m_nMinute;
    DWORD m_nSecond;
    RECT m_rcField;
    POINT m_ptClick;
    DWORD m_nWidth;
};

// The painted pieces of a picker: nine frame pieces (corners unscaled, edges and centre stretched) and per
// row or choice three backing pieces (the time picker: label backing, then value backing at 3 + i).
struct PickerSkin
{
    int nWidth = 0;
    int nHeight = 0; // without the frame's 10 pixels
    RECT rcFrame[9] = {};
    int nCells = 0;
    RECT rcCell[LIST_PICKER_MAX][3] = {};
    RECT rcTimeCell[TIME_PICKER_ROWS][6] = {};
};
// nCount is cut to 0..38, a width below 16 to 16.
void InitListPickerSkin(int nCount, int nWidth, BOOL bFourColumns, PickerSkin* pSkin);
// nRows is cut to 0..3.
void InitTimePickerSkin(int nRows, int nWidth, PickerSkin* pSkin);
// The text cell of choice i (client coordinates of the picker).
RECT ListPickerTextRect(int i, int nWidth, BOOL bFourColumns);

class CSearchListPicker : public CFramePaneDlg
{
    DECLARE_MESSAGE_MAP()

public:
    // nFirstChoice: choices before it are grey and cannot be chosen.
    CSearchListPicker(CWnd* pView, int nFieldId, const ListPickerRequest* pRequest, int nFirstChoice,
                      BOOL bFourColumns);
    ~CSearchListPicker() override;
    // A click on cell i: a selectable choice goes to the frame (DeliverChoice), then the picker closes.
    void OnCell(int i);
    // Hands a choice to the frame that opened the picker (its OnListPicked).
    void DeliverChoice(int nIndex);

    CSkinStatic m_cell[LIST_PICKER_MAX + 1]; // 790-828 (the last one is never used)
    CWnd* m_pView;
    CBitmap m_bmpFrame[9];
    CBitmap m_bmpCell[3];
    int m_nFieldId;
    ListPickerRequest* m_pRequest; // the copy
    int m_nFirstChoice;
    BOOL m_bFourColumns;
    PickerSkin m_skin;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CSearchTimePicker : public CFramePaneDlg
{
    DECLARE_MESSAGE_MAP()

public:
    CSearchTimePicker(CWnd* pView, int nFieldId, const TimePickerRequest* pRequest);

    CSkinStatic m_label[TIME_PICKER_ROWS]; // 790-792
    CSkinStatic m_value[TIME_PICKER_ROWS]; // 793-795
    CSkinSlider m_slider[TIME_PICKER_ROWS]; // 510 hour, 511 minute, 512 second
    CWnd* m_pView;
    CBitmap m_bmpFrame[9];
    CBitmap m_bmpCell[3];
    int m_nFieldId;
    TimePickerRequest m_request;
    PickerSkin m_skin;
    int m_nHour;
    int m_nMinute;
    int m_nSecond;

    // WM_SLIDER_DRAG (wParam: the slider's id).
    afx_msg LRESULT OnSliderDrag(WPARAM wParam, LPARAM lParam);
    // Hands the values to the frame that opened the picker (its OnTimePicked).
    void DeliverTime();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    // Whatever closes it, the picker hands its values to the frame first.
    void PostNcDestroy() override;
};
