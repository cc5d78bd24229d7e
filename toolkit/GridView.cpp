// The motion-area grid selector, its cells and the cell tracker.
#include "GridView.h"

#include "SkinPaint.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr UINT kBitmapNoPicture = 2320;
constexpr UINT kBitmapSelected = 2321;
constexpr BYTE kTintStep = 80;

// The positive height marks the rows as bottom-up. The size counts rows of exactly width x 3
// bytes, the DIB layout for widths divisible by four: 1952 x 3 = 5856 bytes a row.
BITMAPINFOHEADER PictureHeader(int nWidth, int nHeight)
{
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof(BITMAPINFOHEADER);
    bih.biWidth = nWidth;
    bih.biHeight = nHeight;
    bih.biPlanes = 1;
    bih.biBitCount = 24;
    bih.biCompression = BI_RGB;
    bih.biSizeImage = DWORD(nWidth) * DWORD(nHeight) * 3u;
    return bih;
}
} // namespace

// ---- CGridTracker
// ------------------------------------------------------------------------------------------
CGridTracker::CGridTracker()
{
    m_sizeMin = CSize(10, 10);
    m_nHandleSize = 8;
}

CGridTracker::~CGridTracker() = default;

// ---- CMotionGridView
// ---------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CMotionGridView, CStatic)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CMotionGridView::CMotionGridView() : m_cells(10)
{
    // May yield null when the drawing context can't be opened, so the destructor checks it before
    // closing.
    m_hDrawDib = DrawDibOpen();
    // Both buffers exist for the view's lifetime, so the ten pictures a second allocate nothing.
    m_nBufferSize = kPictureBufferSize;
    m_pPicture = new BYTE[m_nBufferSize];
    m_pTinted = new BYTE[m_nBufferSize];
}

CMotionGridView::~CMotionGridView()
{
    // The list holds bare pointers and doesn't delete what they point to, so the view, which makes
    // the cells in AddCell, frees them here. The mask is the caller's and is left alone.
    while (!m_cells.IsEmpty())
        delete m_cells.RemoveHead();
    if (m_hDrawDib)
        DrawDibClose(m_hDrawDib);
    delete[] m_pPicture;
    delete[] m_pTinted;
}

void CMotionGridView::LoadBitmaps(HINSTANCE hResource)
{
    zr::ResourceHandleScope scope(hResource);
    // The old bitmaps go first, because each CBitmap must be empty before it takes a new handle.
    // That lets this be called again, for instance with another module.
    m_bmpNoPicture.DeleteObject();
    m_bmpSelected.DeleteObject();
    m_bmpNoPicture.LoadBitmap(kBitmapNoPicture);
    m_bmpSelected.LoadBitmap(kBitmapSelected);
}

BOOL CMotionGridView::SetPicture(void* pOwner, const BYTE* pRgb, BOOL bCrop32, int nWidth, int nHeight)
{
    (void)pOwner;
    // The size comes from the decoder: in the padded YUV layout the width is the pitch (width + 32), so a
    // 1920-wide channel is larger than the initial buffers. Such a picture makes the buffers grow once;
    // nonsense sizes are refused rather than copied.
    if (!pRgb || nWidth <= 0 || nHeight <= 0 || nWidth > kMaxPictureSide || nHeight > kMaxPictureSide)
        return FALSE;
    // Widened before multiplying. A 1952 x 1088 picture needs 6,371,328 bytes against the initial
    // 6,266,880, so it takes the growing path below.
    const size_t bytes = size_t(nWidth) * size_t(nHeight) * 3u;
    if (bytes > m_nBufferSize)
    {
        // The new blocks are allocated before the old ones are freed, so the members still point
        // to valid memory if an allocation throws. The old pixels needn't be carried over, as both
        // buffers are filled right after.
        BYTE* pPicture = new BYTE[bytes];
        BYTE* pTinted = new BYTE[bytes];
        delete[] m_pPicture;
        delete[] m_pTinted;
        m_pPicture = pPicture;
        m_pTinted = pTinted;
        m_nBufferSize = bytes;
    }
    std::memcpy(m_pPicture, pRgb, bytes);
    std::memcpy(m_pTinted, pRgb, bytes);
    // Selected cells look yellowish: less blue, more green and red.
    for (size_t i = 0; i + 2 < bytes; i += 3)
    {
        // Each channel stops at 0 or 255 instead of wrapping: blue 100, green 200, red 50 become
        // 20, 255, 130.
        BYTE* px = m_pTinted + i;
        px[0] = px[0] > kTintStep ? BYTE(px[0] - kTintStep) : 0;
        px[1] = BYTE(std::min(px[1] + kTintStep, 255));
        px[2] = BYTE(std::min(px[2] + kTintStep, 255));
    }
    // Stored only once the pixels are in, since OnPaint reads the buffers by these values; a
    // refused picture leaves all of them as they were.
    m_bCrop32 = bCrop32;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    return TRUE;
}

// A new cell starts unselected and neither reads nor writes the mask, so a caller showing an
// existing mask has to select the cells itself. Nothing is repainted here.
void CMotionGridView::AddCell(int left, int top, int right, int bottom)
{
    CGridCell* pCell = new CGridCell;
    pCell->m_rect.SetRect(left, top, right, bottom);
    pCell->m_nValue = 0;
    m_cells.AddHead(pCell);
}

// The mask bytes keep their values; only the cells go. The window check allows a call before the
// window exists or after it is gone.
BOOL CMotionGridView::RemoveAllCells()
{
    while (!m_cells.IsEmpty())
        delete m_cells.RemoveHead();
    if (m_hWnd)
        Invalidate(FALSE);
    return TRUE;
}

// The top-left corner alone decides the place. Channel 2 with a cell at left 46, top 24 gives row
// 1, column 2 and index (2 x 12 + 1) x 16 + 2 = 402. Negative corners are refused before dividing,
// because -5 / 23 is 0 and would pass for column 0. The channel has no upper check: the mask must
// reach at least to the end of that channel's 192 bytes.
int CMotionGridView::MaskIndexOf(const CGridCell* pCell) const
{
    if (!pCell || m_nChannel < 0 || pCell->m_rect.left < 0 || pCell->m_rect.top < 0)
        return -1;
    const int row = pCell->m_rect.top / kCellHeight;
    const int column = pCell->m_rect.left / kCellWidth;
    if (row >= kRows || column >= kColumns)
        return -1;
    return (m_nChannel * kRows + row) * kColumns + column;
}

// Every change of selection goes through here, which keeps cell and mask byte in step. Without a
// mask or a valid index, the cell alone changes.
void CMotionGridView::SetCellValue(CGridCell* pCell, int nValue)
{
    pCell->m_nValue = nValue;
    const int index = MaskIndexOf(pCell);
    if (m_pMask && index >= 0)
        m_pMask[index] = BYTE(nValue);
}

void CMotionGridView::Toggle(CGridCell* pCell)
{
    SetCellValue(pCell, pCell->m_nValue == 1 ? 0 : 1);
}

void CMotionGridView::SelectAll()
{
    for (POSITION pos = m_cells.GetHeadPosition(); pos;)
        SetCellValue(static_cast<CGridCell*>(m_cells.GetNext(pos)), 1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CMotionGridView::ClearAll()
{
    for (POSITION pos = m_cells.GetHeadPosition(); pos;)
        SetCellValue(static_cast<CGridCell*>(m_cells.GetNext(pos)), 0);
    if (m_hWnd)
        Invalidate(FALSE);
}

// A cell matches only when all four edges are equal; a rectangle that matches none changes
// nothing.
void CMotionGridView::SelectCell(int left, int top, int right, int bottom)
{
    const CRect rc(left, top, right, bottom);
    for (POSITION pos = m_cells.GetHeadPosition(); pos;)
    {
        CGridCell* pCell = static_cast<CGridCell*>(m_cells.GetNext(pos));
        if (pCell->m_rect == rc)
            SetCellValue(pCell, 1);
    }
    if (m_hWnd)
        Invalidate(FALSE);
}

void CMotionGridView::ClearCell(int left, int top, int right, int bottom)
{
    const CRect rc(left, top, right, bottom);
    for (POSITION pos = m_cells.GetHeadPosition(); pos;)
    {
        CGridCell* pCell = static_cast<CGridCell*>(m_cells.GetNext(pos));
        if (pCell->m_rect == rc)
            SetCellValue(pCell, 0);
    }
    if (m_hWnd)
        Invalidate(FALSE);
}

void CMotionGridView::OnPaint()
{
    CPaintDC dc(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    CMemoryDC mem(&dc, &rcClient, FALSE);

    // A padded row ends in 32 pixels that aren't shown, so 1952 becomes 1920. The header below
    // keeps the full width, since that is how the rows lie in the buffer.
    const int srcWidth = m_bCrop32 ? m_nWidth - 32 : m_nWidth;
    const bool picture = m_bPicture == 1 && srcWidth > 0 && m_nHeight > 0;
    BITMAPINFOHEADER bih = PictureHeader(m_nWidth, m_nHeight);
    if (picture)
        DrawDibDraw(m_hDrawDib, mem.GetSafeHdc(), 0, 0, rcClient.Width(), rcClient.Height(), &bih, m_pPicture,
                    0, 0, srcWidth, m_nHeight, 0);
    else
        DrawBitmap(&mem, static_cast<HBITMAP>(m_bmpNoPicture.GetSafeHandle()), rcClient, FALSE, 0);

    CDC selectedDC;
    CBitmap* pOldSelected = nullptr;
    // At least 1, because the cell mapping below divides by these.
    const int clientWidth = std::max(rcClient.Width(), 1);
    const int clientHeight = std::max(rcClient.Height(), 1);
    for (POSITION pos = m_cells.GetHeadPosition(); pos;)
    {
        CGridCell* pCell = static_cast<CGridCell*>(m_cells.GetNext(pos));
        const CRect& rc = pCell->m_rect;
        if (pCell->m_nValue == 1)
        {
            if (picture)
            {
                // The cell's place in the (possibly cropped) picture.
                const int x0 = int(static_cast<long long>(srcWidth) * rc.left / clientWidth);
                // Both edges are scaled and the width is their difference, so neighbouring cells
                // meet without gaps. With a 1920-wide source in a 368-pixel client, column 1 (23
                // to 46) maps to 120 to 240.
                const int x1 = int(static_cast<long long>(srcWidth) * rc.right / clientWidth);
                const int y0 = int(static_cast<long long>(m_nHeight) * rc.top / clientHeight);
                const int y1 = int(static_cast<long long>(m_nHeight) * rc.bottom / clientHeight);
                DrawDibDraw(m_hDrawDib, mem.GetSafeHdc(), rc.left, rc.top, rc.Width(), rc.Height(), &bih,
                            m_pTinted, x0, y0, x1 - x0, y1 - y0, 0);
            }
            else if (m_bmpSelected.GetSafeHandle())
            {
                // Made at the first selected cell and reused for the others, so a paint without
                // any needs no second DC.
                if (!selectedDC.GetSafeHdc())
                {
                    selectedDC.CreateCompatibleDC(&mem);
                    pOldSelected = selectedDC.SelectObject(&m_bmpSelected);
                }
                const int oldMode = mem.SetStretchBltMode(COLORONCOLOR);
                // Source and target rectangles are the same, so each cell shows its own part of a
                // view-sized bitmap.
                mem.StretchBlt(rc.left, rc.top, rc.Width(), rc.Height(), &selectedDC, rc.left, rc.top,
                               rc.Width(), rc.Height(), SRCCOPY);
                mem.SetStretchBltMode(oldMode);
            }
        }
        m_tracker.m_rect = rc;
        m_tracker.SetStyle(CRectTracker::solidLine);
        m_tracker.Draw(&mem);
    }
    // Puts the old bitmap back before the DC goes, so that m_bmpSelected doesn't stay selected in
    // it.
    if (selectedDC.GetSafeHdc() && pOldSelected)
        selectedDC.SelectObject(pOldSelected);
}

void CMotionGridView::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_bReadOnly == 1)
        return;
    CRectTracker band;
    // Runs its own message loop until the drag ends, and returns zero for a plain click. Inverted
    // drags are allowed, hence the normalizing before the intersection test.
    if (band.TrackRubberBand(this, point, TRUE))
    {
        CRect rcBand = band.m_rect;
        rcBand.NormalizeRect();
        for (POSITION pos = m_cells.GetHeadPosition(); pos;)
        {
            CGridCell* pCell = static_cast<CGridCell*>(m_cells.GetNext(pos));
            CRect common;
            if (common.IntersectRect(&pCell->m_rect, &rcBand))
                Toggle(pCell);
        }
    }
    else
    {
        for (POSITION pos = m_cells.GetHeadPosition(); pos;)
        {
            CGridCell* pCell = static_cast<CGridCell*>(m_cells.GetNext(pos));
            if (pCell->m_rect.PtInRect(point))
            {
                // One cell per click, even if cells overlap. PtInRect leaves out the right and
                // bottom edges, so x = 23 belongs to column 1, not column 0.
                Toggle(pCell);
                break;
            }
        }
    }
    // The window may have been destroyed while the tracking loop dispatched messages.
    if (!m_hWnd)
        return;
    Invalidate(FALSE);
    CStatic::OnLButtonDown(nFlags, point);
}

void CMotionGridView::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bReadOnly == 1)
        return;
    Invalidate(FALSE);
    CStatic::OnLButtonUp(nFlags, point);
}
