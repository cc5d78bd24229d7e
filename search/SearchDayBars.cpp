// The shared day time-bar area (SearchDayBars.h).
#include "SearchDayBars.h"

#include "SearchView.h"

#include "SkinButton.h"
#include "SkinPaint.h"
#include "TimeText.h"
#include "afxtooltip.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr COLORREF kCaptionText = RGB(90, 90, 120);
constexpr COLORREF kValueText = RGB(60, 60, 120);
constexpr COLORREF kDragPen = RGB(255, 0, 0);
// The labels stand 72 pixels apart, the same step UpdateDayScaleLabels uses to work out their
// times. Changing one without the other would put the labels beside the wrong moments.
constexpr int kScaleX[DAY_SCALE_LABELS] = {109, 181, 253, 325};
constexpr int kLegendX[DAY_KINDS] = {11, 80, 149, 218, 287, 356};
// Indexed by kind, for the legend's captions as well as for the tooltips through DayKindTextId.
constexpr UINT kKindText[DAY_KINDS] = {5208, 5130, 5131, 5209, 5132, 5210};
constexpr int ID_SWATCH = 809;

void InitChannelRows(const DayBarControls& c, const DayBarText& text)
{
    StyleDayLabel(c.channelHead, kCaptionText, kCaptionText, FALSE);
    c.channelHead.SetText(text(5350));
    c.channelHead.MoveWindow(32, 55, 70, 14);
    const CString strChannel = text(5152);
    for (int r = 0; r < DAY_ROWS; ++r)
    {
        CString label;
        label.Format("%s%02d", (LPCSTR)strChannel, r + 1);
        StyleDayLabel(c.channel[r], kCaptionText, kCaptionText, FALSE);
        c.channel[r].SetText(label);
        // Rows are 18 pixels apart, and DrawDayRecordBar uses the same step from 76, so row 0 has
        // its name at 75 and its bars from 76 to 84. The two have to move together.
        c.channel[r].MoveWindow(32, 75 + 18 * r, 70, 14);
    }
}

void InitKindLegend(const DayBarControls& c, const DayBarText& text)
{
    for (int k = 0; k < DAY_KINDS; ++k)
    {
        c.swatch[k].SetBitmap(0, 1704 + k);
        c.swatch[k].MoveWindow(kLegendX[k], 363, 36, 8);
        // With LPSTR_TEXTCALLBACK the tooltip holds no text and asks its parent by notification
        // when it is about to show. DayKindOfToolTip and FillDayToolTip serve that answer.
        c.toolTip.AddWindowTool(&c.swatch[k], LPSTR_TEXTCALLBACK);
        // The caption bitmaps carry no text: the kind's name is written over them, small to fit the
        // 57-pixel cells. Thin strokes of 7 points never reach their colour on the screen, so the names are
        // bold and in the values' darker navy: the captions' grey-blue would read too faint.
        c.legend[k].SetBitmap(0, 2330 + k);
        c.legend[k].SetTextStyle(kValueText, kValueText, 0, 0, TRUE, 7, "Arial Bold");
        c.legend[k].SetText(text(kKindText[k]));
        c.legend[k].MoveWindow(kLegendX[k] - 11, 375, 57, 12);
        c.legend[k].ShowWindow(SW_SHOW);
    }
}

// Selects a pen and the hollow brush in XOR mode for one drawing, and puts the old ones back.
class XorPen
{
public:
    // In XOR mode a second drawing with the same pen and coordinates restores the pixels beneath.
    // The hollow brush keeps a rectangle's inside untouched.
    XorPen(CDC* pDC, int nWidth, COLORREF cr) : m_pDC(pDC), m_pen(PS_SOLID, nWidth, cr)
    {
        m_pOldPen = pDC->SelectObject(&m_pen);
        m_pOldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
        m_nOldRop = pDC->SetROP2(R2_XORPEN);
    }
    // The old pen goes back before the member m_pen is destroyed, since GDI does not properly
    // delete a pen that is still selected into a device context.
    ~XorPen()
    {
        m_pDC->SetROP2(m_nOldRop);
        m_pDC->SelectObject(m_pOldPen);
        if (m_pOldBrush != nullptr)
            m_pDC->SelectObject(m_pOldBrush);
    }
    XorPen(const XorPen&) = delete;
    XorPen& operator=(const XorPen&) = delete;

private:
    CDC* m_pDC;
    CPen m_pen;
    CPen* m_pOldPen = nullptr;
    CGdiObject* m_pOldBrush = nullptr;
    int m_nOldRop = 0;
};
} // namespace

void StyleDayLabel(CSkinStatic& label, COLORREF crNormal, COLORREF crHover, BOOL bMark)
{
    label.SetTextStyle(crHover, crNormal, 0, bMark ? 1 : 0, TRUE, 9, "Arial Bold");
}

CString DayTimeText(int nHour, int nMinute, int nSecond)
{
    CString text;
    text.Format("%02d : %02d : %02d", nHour, nMinute, nSecond);
    return text;
}

// Months and days come in zero-based. Year 2024, month 2, day 4 read "2024 - 03 - 05" in format 0
// and "03 - 05 - 2024" in format 1; any other format puts the day first.
CString DayDateText(DWORD nFormat, int nYear, int nMonth, int nDay)
{
    CString text;
    if (nFormat == 0)
        text.Format("%04d - %02d - %02d", nYear, nMonth + 1, nDay + 1);
    else if (nFormat == 1)
        text.Format("%02d - %02d - %04d", nMonth + 1, nDay + 1, nYear);
    else
        text.Format("%02d - %02d - %04d", nDay + 1, nMonth + 1, nYear);
    return text;
}

void LoadDayBarBitmaps(CBitmap& bmpHighlight, CBitmap (&bmpKind)[DAY_KINDS], CRgn& rgnBars, const CRect& rcBars)
{
    // Each object is released before it is loaded again, so the function can be called repeatedly
    // on the same bitmaps and region.
    bmpHighlight.DeleteObject();
    bmpHighlight.LoadBitmap(1756);
    for (int k = 0; k < DAY_KINDS; ++k)
    {
        bmpKind[k].DeleteObject();
        bmpKind[k].LoadBitmap(1763 + k);
    }
    rgnBars.DeleteObject();
    rgnBars.CreateRectRgnIndirect(&rcBars);
}

void InitDayBarControls(CWnd* pView, const DayBarControls& c, HINSTANCE hRes, const DayBarText& text)
{
    // The tooltip window has to exist before InitKindLegend adds the swatches to it.
    c.toolTip.Create(pView);
    InitChannelRows(c, text);
    InitKindLegend(c, text);
    for (int k = 0; k < DAY_SCALE_LABELS; ++k)
    {
        // The captions' colour: a light grey scale would not read on the view's light background.
        StyleDayLabel(c.scale[k], kCaptionText, kCaptionText, FALSE);
        c.scale[k].MoveWindow(kScaleX[k], 54, 55, 14);
    }
    c.date.SetBitmap(0, 1700);
    StyleDayLabel(c.date, kValueText, kValueText, FALSE);
    c.time.SetBitmap(0, 1700);
    c.time.SetValueStyle(kValueText, 1);
    c.time.SetText(DayTimeText(0, 0, 0));
    StyleSearchCommandButton(c.prev, hRes, 5583);
    c.prev.MoveWindow(2, 396, 97, 22);
}

void UpdateDayScaleLabels(CSkinStatic (&scale)[DAY_SCALE_LABELS], int nViewStart, int nSecPerPixel)
{
    for (int k = 0; k < DAY_SCALE_LABELS; ++k)
    {
        // One label covers 72 pixels of time. From a view start of 0 at 300 seconds per pixel, the
        // labels stand for 0, 21600, 43200 and 64800 seconds, that is 0, 6, 12 and 18 hours.
        const int t = nViewStart + 72 * k * nSecPerPixel;
        scale[k].ShowWindow(SW_HIDE);
        scale[k].SetText(ScaleLabelText(t).c_str());
        scale[k].ShowWindow(SW_SHOW);
    }
}

BOOL SetHandOverDayBars(CRgn& rgnBars, int x, int y)
{
    // FALSE also when the region has not been created yet, and the cursor is then left alone.
    if (rgnBars.GetSafeHandle() == nullptr || !rgnBars.PtInRegion(x, y))
        return FALSE;
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    return TRUE;
}

void DrawDayHighlight(CDC* pDC, CBitmap& bmpHighlight, int x0, int x1, int nRight)
{
    // The span is cut to the bar area first, and nothing is drawn if no column remains. The bitmap
    // is read at the same distance from the left edge as it is drawn, so each column shows its own
    // part of the picture.
    x0 = std::max(x0, DAY_BAR_LEFT);
    x1 = std::min(x1, nRight);
    if (x1 <= x0 || bmpHighlight.GetSafeHandle() == nullptr)
        return;
    CDC mem;
    if (!mem.CreateCompatibleDC(pDC))
        return;
    CBitmap* pOld = mem.SelectObject(&bmpHighlight);
    pDC->BitBlt(x0, DAY_BAR_TOP, x1 - x0, DAY_BAR_BOTTOM - DAY_BAR_TOP, &mem, x0 - DAY_BAR_LEFT, 0, SRCCOPY);
    mem.SelectObject(pOld);
}

void DrawDayTimeLine(CDC* pDC, int x, COLORREF cr)
{
    XorPen pen(pDC, 1, cr);
    pDC->MoveTo(x, DAY_BAR_TOP);
    pDC->LineTo(x, DAY_BAR_BOTTOM);
}

void XorDayDragRect(CDC* pDC, int xl, int xr)
{
    XorPen pen(pDC, 2, kDragPen);
    // A drag may run either way, so the edges are sorted. Calling again with the same two
    // positions removes the rectangle.
    pDC->Rectangle(std::min(xl, xr), DAY_BAR_TOP, std::max(xl, xr), DAY_BAR_BOTTOM);
}

void DrawDayRecordBar(CDC* pDC, CBitmap (&bmpKind)[DAY_KINDS], const DayWindow& w, int nRight, int nChannel,
                      int nKind, int nStart, int nEnd, int (&nLastBarEnd)[DAY_ROWS])
{
    // Channel and kind index fixed arrays below, so a record outside them is skipped. nLastBarEnd
    // has one entry per channel, which DayBarColumns receives by address, so the caller has to
    // keep the array across the records of one drawing.
    if (nChannel < 0 || nChannel >= DAY_ROWS || nKind < 0 || nKind >= DAY_KINDS)
        return;
    int x0 = 0, x1 = 0;
    if (!DayBarColumns(w, nRight, nStart, nEnd, &nLastBarEnd[nChannel], &x0, &x1))
        return;
    DrawBitmap(pDC, HBITMAP(bmpKind[nKind].GetSafeHandle()), CRect(x0, 76 + 18 * nChannel, x1, 84 + 18 * nChannel),
               TRUE, 0);
}

int DayKindOfToolTip(const NMHDR* pNMHDR)
{
    const auto* pInfo = reinterpret_cast<const NMTTDISPINFO*>(pNMHDR);
    // idFrom is a window handle only when this flag is set; otherwise it is a plain id and cannot
    // be looked up. Swatch ids count up with the kind, so control 811 gives kind 2.
    if ((pInfo->uFlags & TTF_IDISHWND) == 0)
        return -1;
    const int id = ::GetDlgCtrlID((HWND)pNMHDR->idFrom);
    if (id < ID_SWATCH || id >= ID_SWATCH + DAY_KINDS)
        return -1;
    return id - ID_SWATCH;
}

// Accepts the -1 that DayKindOfToolTip returns for a foreign tool and answers 0 for it.
UINT DayKindTextId(int nKind)
{
    return nKind >= 0 && nKind < DAY_KINDS ? kKindText[nKind] : 0;
}

void FillDayToolTip(NMHDR* pNMHDR, const CString& text, LRESULT* pResult)
{
    auto* pInfo = reinterpret_cast<NMTTDISPINFO*>(pNMHDR);
    // The buffer is cleared and filled to one byte less than its size, so it stays terminated even
    // when the text is too long. A cut at that point can split a multi-byte UTF-8 character, so
    // the end is then set to the length Utf8CutLength returns.
    std::memset(pInfo->szText, 0, sizeof(pInfo->szText));
    std::strncpy(pInfo->szText, (LPCSTR)text, sizeof(pInfo->szText) - 1);
    pInfo->szText[Utf8CutLength(pInfo->szText, std::strlen(pInfo->szText), sizeof(pInfo->szText) - 1)] = '\0';
    pInfo->lpszText = pInfo->szText;
    *pResult = 0;
}
