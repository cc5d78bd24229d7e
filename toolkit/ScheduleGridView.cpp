// The weekly schedule grid selector.
#include "ScheduleGridView.h"

#include "SkinPaint.h"

namespace
{
constexpr UINT kBitmapOn = 1770;
constexpr UINT kBitmapOff = 1771;
constexpr UINT kBitmapFirstValue = 1772;
} // namespace

BEGIN_MESSAGE_MAP(CScheduleGridView, CStatic)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CScheduleGridView::CScheduleGridView() = default;

CScheduleGridView::~CScheduleGridView()
{
    // CObList stores bare pointers and does not delete what they point to, so the cells made in
    // AddCell are freed here. m_pSchedule belongs to the caller and is left alone.
    while (!m_cells.IsEmpty())
        delete m_cells.RemoveHead();
}

void CScheduleGridView::LoadBitmaps(HINSTANCE hResource, int nMode)
{
    m_nMode = nMode;
    zr::ResourceHandleScope scope(hResource);
    // All nine slots are emptied even for on/off mode. Otherwise pictures from an earlier value
    // mode would stay in slots 2 to 8, and OnPaint would still draw them.
    for (CBitmap& bmp : m_bmpValue)
        bmp.DeleteObject();
    if (m_nMode == 1)
    {
        for (int v = 0; v < kValueCount; ++v)
            m_bmpValue[v].LoadBitmap(kBitmapFirstValue + UINT(v));
    }
    else
    {
        m_bmpValue[0].LoadBitmap(kBitmapOff);
        m_bmpValue[1].LoadBitmap(kBitmapOn);
    }
}

// Cells go in at the head, so where two overlap, a click finds the one added last. The new cell
// starts at 0 without touching the schedule byte, which changes only when Store runs.
void CScheduleGridView::AddCell(int left, int top, int right, int bottom)
{
    CGridCell* pCell = new CGridCell;
    pCell->m_rect.SetRect(left, top, right, bottom);
    pCell->m_nValue = 0;
    m_cells.AddHead(pCell);
}

int CScheduleGridView::ScheduleIndexOf(const CGridCell* pCell)
{
    // Negative edges are refused before the division, because integer division rounds toward zero:
    // -10 / 50 is 0 and would pass as column 0.
    if (!pCell || pCell->m_rect.left < 0 || pCell->m_rect.top < 0)
        return -1;
    const int day = pCell->m_rect.left / kCellWidth;
    const int hour = pCell->m_rect.top / kCellHeight;
    if (day >= kDays || hour >= kHours)
        return -1;
    // Left 100 and top 75 give day 2, hour 5 and index 53. The last cell gives 6 * 24 + 23 = 167,
    // the end of the schedule.
    return day * kHours + hour;
}

// Changes to a cell's value after AddCell go through here, which keeps the cell and its schedule
// byte in step. The cell keeps the full int, the schedule only its low 8 bits.
void CScheduleGridView::Store(CGridCell* pCell, int nValue)
{
    pCell->m_nValue = nValue;
    const int index = ScheduleIndexOf(pCell);
    if (m_pSchedule && index >= 0)
        m_pSchedule[index] = BYTE(nValue);
}

void CScheduleGridView::FillAll()
{
    const int value = m_nMode == 1 ? m_nValue : 1;
    for (POSITION pos = m_cells.GetHeadPosition(); pos;)
        Store(static_cast<CGridCell*>(m_cells.GetNext(pos)), value);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CScheduleGridView::ClearAll()
{
    for (POSITION pos = m_cells.GetHeadPosition(); pos;)
        Store(static_cast<CGridCell*>(m_cells.GetNext(pos)), 0);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CScheduleGridView::SetCellValue(int left, int top, int right, int bottom, BYTE value)
{
    const CRect rc(left, top, right, bottom);
    for (POSITION pos = m_cells.GetHeadPosition(); pos;)
    {
        CGridCell* pCell = static_cast<CGridCell*>(m_cells.GetNext(pos));
        // The rectangle must equal the one given to AddCell on all four edges; an overlap is not
        // enough.
        if (pCell->m_rect == rc)
            Store(pCell, value);
    }
    if (m_hWnd)
        Invalidate(FALSE);
}

void CScheduleGridView::OnPaint()
{
    CPaintDC dc(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    CMemoryDC mem(&dc, &rcClient, FALSE);

    DrawBitmap(&mem, static_cast<HBITMAP>(m_bmpValue[0].GetSafeHandle()), rcClient, FALSE, 0);

    CDC srcDC;
    srcDC.CreateCompatibleDC(&mem);
    CBitmap* pOld = nullptr;
    const int oldMode = mem.SetStretchBltMode(COLORONCOLOR);
    for (POSITION pos = m_cells.GetHeadPosition(); pos;)
    {
        CGridCell* pCell = static_cast<CGridCell*>(m_cells.GetNext(pos));
        // A value without a loaded bitmap (2 to 8 in on/off mode, 9 and above) leaves the background.
        if (pCell->m_nValue < 0 || pCell->m_nValue >= kValueCount)
            continue;
        CBitmap& bmp = m_bmpValue[pCell->m_nValue];
        if (!bmp.GetSafeHandle())
            continue;
        CBitmap* pPrevious = srcDC.SelectObject(&bmp);
        // The first SelectObject returns the DC's own bitmap, later ones return a value bitmap.
        // Only the first is kept, so that restoring it at the end leaves no member bitmap
        // selected.
        if (!pOld)
            pOld = pPrevious;
        const CRect& rc = pCell->m_rect;
        // Source and target use the same coordinates: each value bitmap is a picture of the whole
        // grid, and a cell shows the part at its own position.
        mem.StretchBlt(rc.left, rc.top, rc.Width(), rc.Height(), &srcDC, rc.left, rc.top, rc.Width(),
                       rc.Height(), SRCCOPY);
    }
    mem.SetStretchBltMode(oldMode);
    if (pOld)
        srcDC.SelectObject(pOld);
}

void CScheduleGridView::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_bReadOnly == 1)
        return;
    CRectTracker band;
    if (band.TrackRubberBand(this, point, TRUE))
    {
        CRect rcBand = band.m_rect;
        // The band may be dragged up or to the left, which leaves its edges swapped, and
        // IntersectRect needs them in order.
        rcBand.NormalizeRect();
        const int value = m_nMode == 1 ? m_nValue : 1;
        for (POSITION pos = m_cells.GetHeadPosition(); pos;)
        {
            CGridCell* pCell = static_cast<CGridCell*>(m_cells.GetNext(pos));
            CRect common;
            if (common.IntersectRect(&pCell->m_rect, &rcBand))
                Store(pCell, value);
        }
    }
    else
    {
        for (POSITION pos = m_cells.GetHeadPosition(); pos;)
        {
            CGridCell* pCell = static_cast<CGridCell*>(m_cells.GetNext(pos));
            if (!pCell->m_rect.PtInRect(point))
                continue;
            if (m_nMode == 1)
                Store(pCell, m_nValue >= kValueCount ? 0 : m_nValue);
            else
                Store(pCell, pCell->m_nValue + 1 >= 2 ? 0 : pCell->m_nValue + 1);
            break;
        }
    }
    // Tracking the band runs its own message loop, so the window can be gone by the time it
    // returns.
    if (!m_hWnd)
        return;
    Invalidate(FALSE);
    CStatic::OnLButtonDown(nFlags, point);
}

void CScheduleGridView::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bReadOnly == 1)
        return;
    Invalidate(FALSE);
    CStatic::OnLButtonUp(nFlags, point);
}
