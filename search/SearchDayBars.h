// The day time-bar area that the remote day views and the local day view draw alike: its geometry, its
// common controls (channel rows, kind legend, scale, date and time labels, Prev), the highlight, the XOR
// time lines and drag rectangle, the segment bars and the kind tooltip. Each view keeps its own state and
// its own source of segments; these functions only draw and set up what is the same in every day view.
#pragma once

#include "SearchRules.h"

#include "SkinStatic.h"
#include "SkinToolTip.h"

#include <functional>

class CSkinTextButton;

constexpr int DAY_BAR_TOP = 70;
constexpr int DAY_BAR_BOTTOM = 359;
constexpr int DAY_ROWS = 16;
constexpr int DAY_KINDS = 6;
constexpr int DAY_SCALE_LABELS = 4;

// The controls every day view shows around its bars (members of the view).
struct DayBarControls
{
    CSkinToolTip& toolTip;
    CSkinStatic& channelHead;
    CSkinStatic (&channel)[DAY_ROWS];
    CSkinStatic (&swatch)[DAY_KINDS];
    CSkinStatic (&legend)[DAY_KINDS];
    CSkinStatic (&scale)[DAY_SCALE_LABELS];
    CSkinStatic& date;
    CSkinStatic& time;
    CSkinTextButton& prev;
};

// The view's own text of a string id.
using DayBarText = std::function<CString(UINT)>;

// The label style of the day views (bold Arial 9, optionally marked).
void StyleDayLabel(CSkinStatic& label, COLORREF crNormal, COLORREF crHover, BOOL bMark);
// "hh : mm : ss".
CString DayTimeText(int nHour, int nMinute, int nSecond);
// The date (nMonth 0-11, nDay 0-30) as date format nFormat writes it.
CString DayDateText(DWORD nFormat, int nYear, int nMonth, int nDay);

// The highlight and kind bitmaps and the hand-cursor region of the bars (the view's resources selected).
void LoadDayBarBitmaps(CBitmap& bmpHighlight, CBitmap (&bmpKind)[DAY_KINDS], CRgn& rgnBars, const CRect& rcBars);
// Creates the tooltip on pView and places and styles the common controls.
void InitDayBarControls(CWnd* pView, const DayBarControls& c, HINSTANCE hRes, const DayBarText& text);
// The four scale labels of a window starting at nViewStart with nSecPerPixel seconds a column.
void UpdateDayScaleLabels(CSkinStatic (&scale)[DAY_SCALE_LABELS], int nViewStart, int nSecPerPixel);
// TRUE (and the hand cursor) when the point lies inside the bars' region.
BOOL SetHandOverDayBars(CRgn& rgnBars, int x, int y);

// The highlight bitmap over columns x0 to x1 of a bar area ending at nRight.
void DrawDayHighlight(CDC* pDC, CBitmap& bmpHighlight, int x0, int x1, int nRight);
// A 1-pixel XOR line at x over the bar area.
void DrawDayTimeLine(CDC* pDC, int x, COLORREF cr);
// Draws (or, drawn already, erases) the drag rectangle from xl to xr.
void XorDayDragRect(CDC* pDC, int xl, int xr);
// One segment's bar (seconds nStart to nEnd of the day) on row nChannel with the bitmap of nKind; rows and
// kinds out of range are ignored, pnLastBarEnd is the row's last drawn column (DayBarColumns).
void DrawDayRecordBar(CDC* pDC, CBitmap (&bmpKind)[DAY_KINDS], const DayWindow& w, int nRight, int nChannel,
                      int nKind, int nStart, int nEnd, int (&nLastBarEnd)[DAY_ROWS]);

// The kind (0-5) of the legend swatch a TTN_NEEDTEXT asks about, -1 when it is not one.
int DayKindOfToolTip(const NMHDR* pNMHDR);
// The name of kind nKind (its string id).
UINT DayKindTextId(int nKind);
// Writes text into the tooltip's buffer (cut at a whole UTF-8 character).
void FillDayToolTip(NMHDR* pNMHDR, const CString& text, LRESULT* pResult);
