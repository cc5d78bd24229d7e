// The video window's pictures, masks and on-screen texts.
#include "videoviewdlg.h"

#include "yuv.h"

#include "afxsurface.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// Pages per division mode for a recorder of 9 to 16 channels, indexed by mode. Mode 2 has 6
// windows, so 16 channels take 3 pages (6, 6 and 4 slots); mode 6 covers them in 2 pages of 9 that
// share two slots.
const UINT kPageCount[VIDEO_DIVISION_MODES] = {16, 4, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1};
// The largest picture a frame description can announce (255 x 16 pixels a side), with the YUV pitch.
constexpr size_t kMaxPictureBytes = (size_t)(4080 + 32) * 4080 * 3;

// Pixels (pCols[j], pRows[i]) of a bottom-up B, G, R picture of w x nRows (rows of w x 3 bytes) as 32-bit
// pixels B, G, R, 255 at destination row i, rows dstStride pixels apart; pCols must not decrease. A pixel
// is one 4-byte load (its fourth byte is the next pixel's) except in the columns of the row's last pixel,
// which could be the picture's last bytes. A destination row whose source row is the one above is copied.
void StretchBottomUpBgr(DWORD* dst, size_t dstStride, const BYTE* pBits, UINT w, UINT nRows, const UINT* pCols,
                        UINT nCols, const UINT* pRows, UINT nRowsOut)
{
    const size_t stride = (size_t)w * 3;
    // pCols does not decrease, so the columns that show the row's last pixel are at its end and
    // one backward scan finds them. With w = 4 and pCols {0, 1, 2, 3, 3} nWordEnd is 3: column 2
    // loads bytes 6 to 9 of a 12-byte row, while column 3 would load bytes 9 to 12, one past it.
    UINT nWordEnd = nCols;
    while (nWordEnd > 0 && pCols[nWordEnd - 1] + 1 >= w)
        --nWordEnd;
    for (UINT i = 0; i < nRowsOut; ++i)
    {
        DWORD* out = dst + i * dstStride;
        if (i > 0 && pRows[i] == pRows[i - 1])
        {
            memcpy(out, out - dstStride, (size_t)nCols * 4);
            continue;
        }
        // Source row 0 is the top of the picture and is stored last: with nRows = 240 it is stored
        // row 239.
        const BYTE* row = pBits + (size_t)(nRows - 1 - pRows[i]) * stride;
        // Unrolled: rolled, this short loop's speed in the benchmarks varied with where the linker put it.
#pragma GCC unroll 4
        for (UINT j = 0; j < nWordEnd; ++j)
        {
            uint32_t v;
            // memcpy because a pixel starts at a multiple of 3 bytes, which need not be aligned
            // for a 32-bit load. The OR below then overwrites the borrowed fourth byte with 255.
            memcpy(&v, row + (size_t)pCols[j] * 3, 4);
            out[j] = 0xFF000000u | v;
        }
        for (UINT j = nWordEnd; j < nCols; ++j)
        {
            const BYTE* px = row + (size_t)pCols[j] * 3;
            out[j] = 0xFF000000u | ((DWORD)px[2] << 16) | ((DWORD)px[1] << 8) | px[0];
        }
    }
}
} // namespace

BEGIN_MESSAGE_MAP(CVideoViewDlg, CDialog)
    ON_WM_TIMER()
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
    ON_MESSAGE(WM_SPLIT_COMMAND, OnSplitCommand)
    ON_MESSAGE(WM_SHOW_SPLIT_BAR, OnShowSplitBar)
    ON_MESSAGE(WM_DISPLAYCHANGE, OnDisplayChange)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONUP()
    ON_WM_KEYUP()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CVideoViewDlg::CVideoViewDlg(CMainDlgMedia* pMainDlg) : CDialog(IDD_VIDEO_VIEW, nullptr), m_pMainDlg(pMainDlg)
{
    // The 16-channel table holds until SetChannelCount picks the one that fits the recorder.
    memcpy(m_nPageCount, kPageCount, sizeof m_nPageCount);
    InitializeCriticalSection(&m_csLayout);
    InitializeCriticalSection(&m_csDrag);
    for (int ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
    {
        InitializeCriticalSection(&m_csSlot[ch]);
        // Placeholder size: GetDrawTarget refuses to draw while the channel has no frame buffer,
        // so it is not used for a picture before then.
        m_nPicWidth[ch] = 360;
        m_nPicHeight[ch] = 240;
        m_nAudioMark[ch] = -1;
        m_nWatermarkState[ch] = -1;
        m_tFrameTime[ch] = 0;
        // Slots are positions in the layout, channels are picture sources; at the start slot n
        // shows channel n.
        m_nSlotChannel[ch] = ch;
        m_pFrameBuffer[ch] = nullptr;
        m_nFrameBufferSize[ch] = 0;
        m_pszOsdLine1[ch] = static_cast<char*>(calloc(OSD_LINE_SIZE, 1));
        m_pszOsdLine2[ch] = static_cast<char*>(calloc(OSD_LINE_SIZE, 1));
        m_nOsdLen1[ch] = m_nOsdLen2[ch] = 0;
        m_crOsdLine1[ch] = m_crOsdLine2[ch] = RGB(0, 255, 255);
        m_szTitle[ch][0] = 0;
        m_bChannelHidden[ch] = 0;
        m_nFrameRate[ch] = 0;
        m_nFrameCount[ch] = 0;
        m_hDrawDib[ch] = DrawDibOpen();
    }
    memset(m_rcCell, 0, sizeof m_rcCell);
    m_rcVideo = RECT{0, 0, 800, 600};
    const UINT nLoad = LR_LOADFROMFILE | LR_CREATEDIBSECTION;
    // A bitmap file that cannot be loaded leaves a null handle, which DrawStatePicture answers by
    // drawing nothing.
    m_hbmNoVideo = static_cast<HBITMAP>(LoadImage(nullptr, "ComMark.bmp", IMAGE_BITMAP, 0, 0, nLoad));
    m_hbmVideoLoss = static_cast<HBITMAP>(LoadImage(nullptr, "VdoLoss.bmp", IMAGE_BITMAP, 0, 0, nLoad));
    // The same file as the video loss picture, loaded a second time so that both members own a
    // handle and ReleaseResources can delete them separately.
    m_hbmHidden = static_cast<HBITMAP>(LoadImage(nullptr, "VdoLoss.bmp", IMAGE_BITMAP, 0, 0, nLoad));
    m_hCursorHand = ::LoadCursor(nullptr, IDC_HAND);
    m_hCursorNo = ::LoadCursor(nullptr, IDC_NO);
    m_pEventItems = new EventListItem*[MAX_EVENT_ITEMS]();
    LoadOsdIcons();
}

CVideoViewDlg::~CVideoViewDlg()
{
    // Does nothing when DestroyWindow has already released everything; it covers a dialog whose
    // window was not destroyed that way.
    ReleaseResources();
    delete[] m_pEventItems;
    m_pEventItems = nullptr;
    // The locks go with the object, not with its window, so a decoder still holding a pointer to this
    // window until its owner stops it never enters a deleted lock.
    for (int ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
        DeleteCriticalSection(&m_csSlot[ch]);
    DeleteCriticalSection(&m_csDrag);
    DeleteCriticalSection(&m_csLayout);
}

// Frees what the window holds, once: m_bReleased turns the second call, from the destructor after
// DestroyWindow, into a no-op. The critical sections stay usable, since they are deleted in the
// destructor.
void CVideoViewDlg::ReleaseResources()
{
    if (m_bReleased)
        return;
    m_bReleased = TRUE;
    if (m_bDragging)
    {
        m_bDragging = 0;
        EndDragImage();
    }
    ClearEventPlay();
    // The zoom windows go with the video window (the split bar is a child of it and goes with its window).
    FreeCompanions({&m_pZoomFrame, &m_pZoomView});
    FreePlayList();
    for (int ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
    {
        // The channel's slot lock makes a DrawSlot in progress finish before its buffer, texts and
        // drawing handles go. The pointers are nulled under the same lock, so a later draw finds
        // no frame buffer and GetDrawTarget refuses.
        EnterCriticalSection(&m_csSlot[ch]);
        free(m_pFrameBuffer[ch]);
        m_pFrameBuffer[ch] = nullptr;
        m_nFrameBufferSize[ch] = 0;
        free(m_pszOsdLine1[ch]);
        free(m_pszOsdLine2[ch]);
        m_pszOsdLine1[ch] = m_pszOsdLine2[ch] = nullptr;
        if (m_hDrawDib[ch] != nullptr)
            DrawDibClose(m_hDrawDib[ch]);
        m_hDrawDib[ch] = nullptr;
        m_stretch[ch] = CellStretch{};
        m_lent[ch] = LentPicture{};
        // Gives the cell's window DC back to m_hWnd, so it has to run while the window still
        // exists.
        FreeCanvas(ch);
        LeaveCriticalSection(&m_csSlot[ch]);
    }
    if (m_hFontOsd != nullptr)
        DeleteObject(m_hFontOsd);
    m_hFontOsd = nullptr;
    if (m_hbrBack != nullptr)
        DeleteObject(m_hbrBack);
    m_hbrBack = nullptr;
    HBITMAP* bitmaps[] = {&m_hbmNoVideo, &m_hbmVideoLoss, &m_hbmHidden};
    for (HBITMAP* phbm : bitmaps)
    {
        if (*phbm != nullptr)
            DeleteObject(*phbm);
        *phbm = nullptr;
    }
}

// The order matters: the timer is stopped and the resources are released first, because FreeCanvas
// needs the window handle that CDialog::DestroyWindow invalidates.
BOOL CVideoViewDlg::DestroyWindow()
{
    if (GetSafeHwnd() != nullptr)
        KillTimer(TIMER_FRAME_RATE);
    ReleaseResources();
    return CDialog::DestroyWindow();
}

// Prepares the window for pictures: starts the timer behind UpdateFrameRates, selects the YUV
// drawing and sets the page counts. The cell rectangles come from SetLayout, which has to run as
// well before GetChannelCell finds a cell with an area.
void CVideoViewDlg::InitDisplay(int nChannelCount)
{
    if (GetSafeHwnd() != nullptr)
    {
        SetTimer(TIMER_FRAME_RATE, FRAME_RATE_PERIOD_MS, nullptr);
        // Cells and gaps cover the whole window: the screen copies it instead of blending it.
        SetWindowOpaque(m_hWnd, TRUE);
    }
    // Our surface layer takes the place of DirectDraw and is always there: the YUV mode is available.
    m_bDirectDraw = 1;
    m_bYuvMode = 1;
    m_nDrawKind = 512;
    SetChannelCount(nChannelCount);
}

void CVideoViewDlg::SetOsdFont(int nSize, int nWeight, const char* pszFace)
{
    if (m_hFontOsd != nullptr)
        DeleteObject(m_hFontOsd);
    LOGFONT lf{};
    // Points to pixels at 1.33 pixels a point, rounded; the minus sign makes GDI take it as
    // character height without internal leading. Size 12 gives 15.96 + 0.5, cut to 16, so lfHeight
    // is -16.
    lf.lfHeight = -(LONG)(nSize * 1.33 + 0.5);
    lf.lfWeight = nWeight;
    lf.lfCharSet = DEFAULT_CHARSET;
    // At most LF_FACESIZE - 1 bytes are copied, so the zero that lf{} left in the last byte still
    // ends a face name that is too long.
    strncpy(lf.lfFaceName, pszFace ? pszFace : "Arial", LF_FACESIZE - 1);
    m_hFontOsd = CreateFontIndirect(&lf);
    m_nOsdFontHeight = lf.lfHeight;
}

void CVideoViewDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_FRAME_RATE)
        UpdateFrameRates();
    else
        CDialog::OnTimer(nIDEvent);
}

void CVideoViewDlg::UpdateFrameRates()
{
    for (int ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
    {
        // Reading and clearing in one atomic step: a frame counted by another thread meanwhile
        // falls into this period or the next, but is not lost.
        UINT nCount = m_nFrameCount[ch].exchange(0);
        // Half the count, with a half rounded up: 25 counted frames give 13, 24 give 12.
        m_nFrameRate[ch] = (UINT)((nCount + 1) * 0.5);
    }
}

// ---- layout ---------------------------------------------------------------------------------------------

namespace
{
// A cell of a division mode's grid: columns c0..c1 and rows r0..r1, inclusive.
struct GridCell
{
    BYTE c0, c1, r0, r1;
};
// One division mode as an n x n grid of equal steps, on which larger windows span several grid
// cells. In mode 2 the grid is 3 x 3: the first window covers columns 0..1 and rows 0..1, and five
// single cells surround it. Entries of cells from nCells on are zero and not used.
struct ModeLayout
{
    int n;      // grid of n x n
    int nCells; // windows per page
    GridCell cells[16];
};

// Cells of the first page of each mode, in slot order.
const ModeLayout kModes[VIDEO_DIVISION_MODES] = {
    {1, 1, {{0, 0, 0, 0}}},
    {2, 4, {{0, 0, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 1}, {1, 1, 1, 1}}},
    {3, 6, {{0, 1, 0, 1}, {2, 2, 0, 0}, {2, 2, 1, 1}, {0, 0, 2, 2}, {1, 1, 2, 2}, {2, 2, 2, 2}}},
    {4,
     7,
     {{0, 1, 0, 1}, {2, 3, 0, 1}, {0, 1, 2, 3}, {2, 2, 2, 2}, {3, 3, 2, 2}, {2, 2, 3, 3}, {3, 3, 3, 3}}},
    {4,
     7,
     {{0, 1, 0, 1}, {2, 3, 0, 1}, {0, 0, 2, 2}, {0, 0, 3, 3}, {1, 2, 2, 3}, {3, 3, 2, 2}, {3, 3, 3, 3}}},
    {4,
     8,
     {{0, 2, 0, 2},
      {3, 3, 0, 0},
      {3, 3, 1, 1},
      {3, 3, 2, 2},
      {0, 0, 3, 3},
      {1, 1, 3, 3},
      {2, 2, 3, 3},
      {3, 3, 3, 3}}},
    {3,
     9,
     {{0, 0, 0, 0},
      {1, 1, 0, 0},
      {2, 2, 0, 0},
      {0, 0, 1, 1},
      {1, 1, 1, 1},
      {2, 2, 1, 1},
      {0, 0, 2, 2},
      {1, 1, 2, 2},
      {2, 2, 2, 2}}},
    {4,
     10,
     {{0, 1, 0, 1},
      {2, 3, 0, 1},
      {0, 0, 2, 2},
      {1, 1, 2, 2},
      {2, 2, 2, 2},
      {3, 3, 2, 2},
      {0, 0, 3, 3},
      {1, 1, 3, 3},
      {2, 2, 3, 3},
      {3, 3, 3, 3}}},
    {4,
     10,
     {{0, 1, 0, 1},
      {2, 2, 0, 0},
      {3, 3, 0, 0},
      {2, 2, 1, 1},
      {3, 3, 1, 1},
      {0, 0, 2, 2},
      {1, 1, 2, 2},
      {0, 0, 3, 3},
      {1, 1, 3, 3},
      {2, 3, 2, 3}}},
    {4,
     10,
     {{0, 0, 0, 0},
      {1, 1, 0, 0},
      {2, 2, 0, 0},
      {3, 3, 0, 0},
      {0, 1, 1, 2},
      {2, 3, 1, 2},
      {0, 0, 3, 3},
      {1, 1, 3, 3},
      {2, 2, 3, 3},
      {3, 3, 3, 3}}},
    {4,
     10,
     {{0, 0, 0, 0},
      {1, 1, 0, 0},
      {0, 0, 1, 1},
      {1, 1, 1, 1},
      {2, 3, 0, 1},
      {0, 0, 2, 2},
      {0, 0, 3, 3},
      {1, 2, 2, 3},
      {3, 3, 2, 2},
      {3, 3, 3, 3}}},
    {4,
     13,
     {{0, 1, 0, 1},
      {2, 2, 0, 0},
      {3, 3, 0, 0},
      {2, 2, 1, 1},
      {3, 3, 1, 1},
      {0, 0, 2, 2},
      {1, 1, 2, 2},
      {2, 2, 2, 2},
      {3, 3, 2, 2},
      {0, 0, 3, 3},
      {1, 1, 3, 3},
      {2, 2, 3, 3},
      {3, 3, 3, 3}}},
    {4,
     13,
     {{0, 0, 0, 0},
      {1, 1, 0, 0},
      {2, 2, 0, 0},
      {3, 3, 0, 0},
      {0, 1, 1, 2},
      {2, 2, 1, 1},
      {3, 3, 1, 1},
      {2, 2, 2, 2},
      {3, 3, 2, 2},
      {0, 0, 3, 3},
      {1, 1, 3, 3},
      {2, 2, 3, 3},
      {3, 3, 3, 3}}},
    {4,
     13,
     {{0, 0, 0, 0},
      {1, 1, 0, 0},
      {2, 2, 0, 0},
      {3, 3, 0, 0},
      {0, 0, 1, 1},
      {0, 0, 2, 2},
      {1, 2, 1, 2},
      {3, 3, 1, 1},
      {3, 3, 2, 2},
      {0, 0, 3, 3},
      {1, 1, 3, 3},
      {2, 2, 3, 3},
      {3, 3, 3, 3}}},
    {4,
     16,
     {{0, 0, 0, 0},
      {1, 1, 0, 0},
      {2, 2, 0, 0},
      {3, 3, 0, 0},
      {0, 0, 1, 1},
      {1, 1, 1, 1},
      {2, 2, 1, 1},
      {3, 3, 1, 1},
      {0, 0, 2, 2},
      {1, 1, 2, 2},
      {2, 2, 2, 2},
      {3, 3, 2, 2},
      {0, 0, 3, 3},
      {1, 1, 3, 3},
      {2, 2, 3, 3},
      {3, 3, 3, 3}}},
};

// Pixel rectangle of a grid cell in a window of w x h with gap g. Inner edges give up g on both
// sides and outer edges 2 * g, so borders and gaps are equally wide. The last column ends at the
// window edge and takes the remainder of the division. With w = 800, n = 3, g = 2 the step is 266
// and the columns are 4..264, 268..530 and 534..796.
RECT CellRect(const GridCell& c, int n, int w, int h, int g)
{
    const int stepX = w / n;
    const int stepY = h / n;
    RECT rc;
    rc.left = c.c0 == 0 ? 2 * g : c.c0 * stepX + g;
    rc.top = c.r0 == 0 ? 2 * g : c.r0 * stepY + g;
    rc.right = c.c1 == n - 1 ? w - 2 * g : (c.c1 + 1) * stepX - g;
    rc.bottom = c.r1 == n - 1 ? h - 2 * g : (c.r1 + 1) * stepY - g;
    return rc;
}
} // namespace

UINT CVideoViewDlg::WindowsOfMode(UINT nMode)
{
    return nMode < VIDEO_DIVISION_MODES ? (UINT)kModes[nMode].nCells : 0;
}

// Chooses the page counts by recorder size. Eight channels take 8 single pages, 2 pages of four, 2
// pages of six or seven and 1 page of eight or nine. A zero marks a mode without pages of its own,
// which the division methods treat as one page. A count above 16 leaves the previous table in
// place.
void CVideoViewDlg::SetChannelCount(int nCount)
{
    m_nChannelCount = (UINT)nCount;
    if (nCount <= 4)
    {
        const UINT pages[VIDEO_DIVISION_MODES] = {4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        memcpy(m_nPageCount, pages, sizeof m_nPageCount);
    }
    else if (nCount <= 8)
    {
        const UINT pages[VIDEO_DIVISION_MODES] = {8, 2, 2, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
        memcpy(m_nPageCount, pages, sizeof m_nPageCount);
    }
    else if (nCount <= 16)
    {
        memcpy(m_nPageCount, kPageCount, sizeof m_nPageCount);
    }
}

// Moves the window and computes the cell rectangle of each slot in each mode in advance, so that a
// change of mode or page only has to pick other entries of m_rcCell.
void CVideoViewDlg::SetLayout(int nLeft, int nTop, int nRight, int nBottom, UINT nGap, COLORREF crBack)
{
    m_nDrawKind = m_bYuvMode ? 512 : 256;
    m_rcVideo = RECT{nLeft, nTop, nRight, nBottom};
    if (GetSafeHwnd() != nullptr)
    {
        MoveWindow(nLeft, nTop, nRight - nLeft, nBottom - nTop, TRUE);
        ShowWindow(SW_SHOW);
    }
    m_crBack = crBack;
    m_nGap = nGap;
    if (m_hbrBack != nullptr)
        DeleteObject(m_hbrBack);
    m_hbrBack = CreateSolidBrush(crBack);
    if (GetSafeHwnd() != nullptr)
        InvalidateRect(nullptr, TRUE);

    const int w = nRight - nLeft;
    const int h = nBottom - nTop;
    const int g = (int)nGap;
    // DrawSlot holds its channel's slot lock while it draws; with the whole set held, the
    // rectangles cannot change in the middle of a picture.
    AllSlotsLock slots(this);
    for (UINT mode = 0; mode < VIDEO_DIVISION_MODES; ++mode)
    {
        const ModeLayout& m = kModes[mode];
        for (int slot = 0; slot < MAX_VIDEO_CHANNELS; ++slot)
        {
            int cell;
            if (mode == 6)
                cell = slot < 9 ? slot : slot - 7; // slots 9..15 in the cells of slots 2..8
            else
                cell = slot % m.nCells;
            // In the other modes page p starts at slot p * nCells, so the remainder is the cell:
            // slot 13 in mode 2 (6 windows) is cell 1 of page 2.
            m_rcCell[mode][slot] = CellRect(m.cells[cell], m.n, w, h, g);
        }
    }
    // Released before the sleep, so that drawing on other threads is not held up for those 50 ms.
    slots.Unlock();
    if (GetSafeHwnd() != nullptr)
    {
        Sleep(50);
        InvalidateRect(nullptr, FALSE);
    }
}

void CVideoViewDlg::GetDivision(UINT* pnMode, WORD* pwPageSlots)
{
    if (pnMode != nullptr)
        *pnMode = m_nDivision;
    if (pwPageSlots != nullptr)
        *pwPageSlots = m_wPageSlots;
}

// Turns mode and page into m_wPageSlots, where bit n stands for slot n. The caller holds the locks
// of all slots and m_csLayout. Mode 2, page 2 with 16 channels starts at slot 12 and stops at 15,
// giving 0xF000; page 1 with 8 channels keeps slots 6 and 7, giving 0x00C0.
void CVideoViewDlg::UpdatePageSlotsLocked()
{
    const UINT nDivision = m_nDivision;
    // A mode outside the table is treated as mode 14, the 4 x 4 grid with all sixteen slots.
    const UINT mode = nDivision < VIDEO_DIVISION_MODES ? nDivision : 14;
    const UINT p = m_nPage;
    UINT first = 0, count = 0;
    bool bCut = false; // only slots below the channel count
    switch (mode)
    {
    case 0:
        first = p;
        count = 1;
        break;
    case 1:
        first = 4 * p;
        count = 4;
        break;
    case 2:
        first = 6 * p;
        count = 6;
        bCut = true;
        break;
    case 3:
    case 4:
        first = 7 * p;
        count = 7;
        bCut = true;
        break;
    case 5:
        first = 8 * p;
        count = 8;
        break;
    case 6:
        // The second page starts at 7 rather than 9, so that its nine cells are filled by slots
        // 7..15.
        first = p == 0 ? 0 : 7;
        count = 9;
        break;
    case 7:
    case 8:
    case 9:
    case 10:
        first = 10 * p;
        count = 10;
        bCut = true;
        break;
    case 11:
    case 12:
    case 13:
        first = 13 * p;
        count = 13;
        bCut = true;
        break;
    default:
        first = 0;
        count = 16;
        break;
    }
    WORD wSlots = 0;
    for (UINT slot = first; slot < first + count && slot < MAX_VIDEO_CHANNELS; ++slot)
    {
        // Leaves out slots beyond the recorder's channels in the modes whose window count does not
        // divide the slots evenly.
        if (bCut && slot >= m_nChannelCount)
            continue;
        wSlots |= (WORD)(1u << slot);
    }
    m_wPageSlots = wSlots;
    if (mode == 6)
    {
        // Page 0 shows slots 7 and 8 in their own cells, page 1 in the cells of slots 0 and 1.
        const ModeLayout& m = kModes[6];
        const int w = m_rcVideo.right - m_rcVideo.left;
        const int h = m_rcVideo.bottom - m_rcVideo.top;
        const int g = (int)m_nGap;
        // Written here because one table entry has to serve both pages; this is why the caller
        // needs the slot locks and not just the layout lock.
        m_rcCell[6][7] = CellRect(m.cells[p == 0 ? 7 : 0], m.n, w, h, g);
        m_rcCell[6][8] = CellRect(m.cells[p == 0 ? 8 : 1], m.n, w, h, g);
    }
}

// Recomputes the page slots after a change of its inputs. The braces end both locks before
// AfterPageChange, which sleeps and calls the main dialog.
void CVideoViewDlg::UpdatePageSlots()
{
    {
        // Slot locks come first and m_csLayout second, as in DrawSlot, whose state pictures take
        // m_csLayout inside the slot lock. The reverse order could deadlock with a drawing thread.
        AllSlotsLock slots(this);
        zr::CsLock layout(&m_csLayout);
        UpdatePageSlotsLocked();
    }
    AfterPageChange();
}

void CVideoViewDlg::HideZoomWindows()
{
    if (m_pZoomView != nullptr)
    {
        m_bZoomShown[0] = m_bZoomShown[1] = 0;
        m_pZoomView->ShowWindow(SW_HIDE);
    }
    if (m_pZoomFrame != nullptr)
        m_pZoomFrame->ShowWindow(SW_HIDE);
}

// Follow-up of a change of mode or page: zoom windows, zoom button, PTZ channel and repaint. Its
// callers have released the slot locks by then, because it sleeps and the repaint needs those
// locks.
void CVideoViewDlg::AfterPageChange()
{
    CVideoViewCommands* pCommands = Commands();
    if (m_nDivision != 0)
    {
        // The zoom shows one channel alone: outside mode 0 it is hidden.
        HideZoomWindows();
    }
    if (m_pSplitBar != nullptr && pCommands != nullptr)
        pCommands->EnableZoomButton(m_nDivision == 0);

    // The PTZ channel follows the page: the first slot whose channel has no video loss.
    const LinkViewState link = LinkState();
    if (link.bPtzPanel && link.bLiveOn)
    {
        for (int slot = 0; slot < MAX_VIDEO_CHANNELS; ++slot)
        {
            // m_wPageSlots counts slots but the video loss mask counts channels, so the slot is
            // translated first. If slots 4..7 show channels 4..7 and channel 4 has lost its video,
            // channel 5 is chosen. With no such channel the PTZ channel stays as it was.
            const UINT ch = m_nSlotChannel[slot];
            if (((m_wPageSlots >> slot) & 1) && ch < MAX_VIDEO_CHANNELS && !((link.wVideoLoss >> ch) & 1))
            {
                m_pMainDlg->SetPtzChannel((int)ch, false);
                if (pCommands != nullptr)
                    pCommands->SendPtzChannelReq();
                break;
            }
        }
    }
    if (GetSafeHwnd() != nullptr)
    {
        Sleep(50);
        InvalidateRect(nullptr, TRUE);
    }
}

// Enters the slot locks in ascending order. The other places that take the whole set use the same
// order, so two threads doing this at once cannot block each other.
CVideoViewDlg::AllSlotsLock::AllSlotsLock(CVideoViewDlg* pVideo) : m_pVideo(pVideo)
{
    for (int ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
        EnterCriticalSection(&m_pVideo->m_csSlot[ch]);
}

// Releases the locks early, before the end of the scope. The cleared pointer makes a further call
// do nothing, so the locks are not left twice.
void CVideoViewDlg::AllSlotsLock::Unlock()
{
    if (m_pVideo == nullptr)
        return;
    for (int ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
        LeaveCriticalSection(&m_pVideo->m_csSlot[ch]);
    m_pVideo = nullptr;
}

// Selects a mode, or turns the page when that mode is already selected: with 4 pages, repeated
// calls go 1, 2, 3, 0. A new mode starts at page 0, and m_bHoldPage keeps the current page.
// FindStreamingPage may then move on to a page with a picture. Returns FALSE for an unknown mode
// or when no channel is live or offered.
BOOL CVideoViewDlg::SetDivision(UINT nMode)
{
    if (nMode >= VIDEO_DIVISION_MODES)
        return FALSE;
    AllSlotsLock slots(this);
    zr::CsLock layout(&m_csLayout);
    // A page count of 0 becomes 1, since it is the divisor of the page step below.
    UINT nPages = m_nPageCount[nMode] ? m_nPageCount[nMode] : 1;
    if (nMode != m_nDivision)
    {
        m_nDivision = nMode;
        m_nPage = 0;
    }
    else if (!m_bHoldPage)
    {
        m_nPage = (m_nPage + 1) % nPages;
    }
    const BOOL bFound = FindStreamingPage();
    // AfterPageChange sleeps and triggers a repaint, and DrawSlot needs a slot lock for it.
    slots.Unlock();
    // The follow-up and the repaint run once, for the page found.
    AfterPageChange();
    return bFound;
}

// Starting from the current page, looks for one with a streaming channel, with the slot locks and
// m_csLayout held by the caller. FALSE means that nothing is live or offered, and the page stays.
// TRUE means that a search was made, even if it ended on page 0 without a match.
BOOL CVideoViewDlg::FindStreamingPage()
{
    const UINT nMode = m_nDivision;
    const UINT nPages = nMode < VIDEO_DIVISION_MODES && m_nPageCount[nMode] ? m_nPageCount[nMode] : 1;
    UpdatePageSlotsLocked();
    // The page search looks at every channel the recorder offers: after a page request the live mask holds
    // only that page's channels, and searching by it would bring every press back to the same page.
    const WORD wOffered = GetOfferedMask();
    if (m_wLiveMask == 0 || wOffered == 0)
        return FALSE;
    // The offered mask counts channels, the page mask slots. Channel 5 shown in slot 2 sets bit 2
    // here.
    WORD wLiveSlots = 0;
    for (int slot = 0; slot < MAX_VIDEO_CHANNELS; ++slot)
        if (m_nSlotChannel[slot] < MAX_VIDEO_CHANNELS && ((wOffered >> m_nSlotChannel[slot]) & 1))
            wLiveSlots |= (WORD)(1u << slot);
    // Find the first page, within 17 steps, that shows a streaming channel; else page 0.
    int nSteps = 0;
    // In mode 1 on page 1, with streaming in slot 12 alone, the pages tried are 1, 2 and 3, and it
    // stops at 3. Seventeen steps exceed the largest page count, 16, so each page is tried before
    // giving up; without that limit a mask that matches no page would loop forever.
    while ((m_wPageSlots & wLiveSlots) == 0)
    {
        if (++nSteps > 17)
        {
            m_nPage = 0;
            UpdatePageSlotsLocked();
            break;
        }
        m_nPage = (m_nPage + 1) % nPages;
        UpdatePageSlotsLocked();
    }
    return TRUE;
}

// Goes to a given page directly, unlike SetDivision, which turns the page. The page is still a
// starting point: FindStreamingPage moves on from one without a streaming channel.
BOOL CVideoViewDlg::SetDivisionPage(UINT nMode, UINT nPage)
{
    if (nMode >= VIDEO_DIVISION_MODES)
        return FALSE;
    AllSlotsLock slots(this);
    zr::CsLock layout(&m_csLayout);
    // A page the mode does not have (a saved layout of another recorder) starts at the first page.
    const UINT nPages = m_nPageCount[nMode] ? m_nPageCount[nMode] : 1;
    m_nPage = nPage < nPages ? nPage : 0;
    m_nDivision = nMode;
    const BOOL bFound = FindStreamingPage();
    slots.Unlock();
    AfterPageChange();
    return bFound;
}

// The reverse of m_nSlotChannel, by linear search. Returns -1 when no slot shows the channel; if
// two slots name it, the lower one is found.
int CVideoViewDlg::FindChannelSlot(UINT nChannel) const
{
    for (int slot = 0; slot < MAX_VIDEO_CHANNELS; ++slot)
        if (m_nSlotChannel[slot] == nChannel)
            return slot;
    return -1;
}

// Takes over a whole slot order under the slot locks, so that drawing does not see half of it. A
// channel number out of range is replaced by the slot's own number: 99 in slot 1 becomes channel
// 1. It does not repaint, which ResetSlotOrder does.
void CVideoViewDlg::SetSlotChannels(const UINT nSlotChannel[MAX_VIDEO_CHANNELS])
{
    for (int ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
        EnterCriticalSection(&m_csSlot[ch]);
    for (int slot = 0; slot < MAX_VIDEO_CHANNELS; ++slot)
        m_nSlotChannel[slot] = nSlotChannel[slot] < MAX_VIDEO_CHANNELS ? nSlotChannel[slot] : (UINT)slot;
    for (int ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
        LeaveCriticalSection(&m_csSlot[ch]);
}

void CVideoViewDlg::ResetSlotOrder()
{
    for (int ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
        EnterCriticalSection(&m_csSlot[ch]);
    for (int slot = 0; slot < MAX_VIDEO_CHANNELS; ++slot)
        m_nSlotChannel[slot] = slot;
    for (int ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
        LeaveCriticalSection(&m_csSlot[ch]);
    if (GetSafeHwnd() != nullptr)
        InvalidateRect(nullptr, TRUE);
}

// Translates the page's slot mask into a channel mask: if slot 0 is on the page and shows channel
// 5, bit 5 is set.
WORD CVideoViewDlg::GetChannelsOnPage()
{
    EnterCriticalSection(&m_csLayout);
    WORD wChannels = 0;
    for (int slot = 0; slot < MAX_VIDEO_CHANNELS; ++slot)
        if (((m_wPageSlots >> slot) & 1) && m_nSlotChannel[slot] < MAX_VIDEO_CHANNELS)
            wChannels |= (WORD)(1u << m_nSlotChannel[slot]);
    LeaveCriticalSection(&m_csLayout);
    return wChannels;
}

// The channel has to be in nMask and its slot on the current page; a channel without a slot counts
// as not shown.
BOOL CVideoViewDlg::IsChannelOnPage(UINT nChannel, UINT nMask)
{
    if (nChannel >= MAX_VIDEO_CHANNELS || !((nMask >> nChannel) & 1))
        return FALSE;
    int slot = FindChannelSlot(nChannel);
    return slot >= 0 && ((m_wPageSlots >> slot) & 1);
}

// ---- masks ----------------------------------------------------------------------------------------------

BOOL CVideoViewDlg::SetLiveMask(WORD wMask, BYTE bResetSlots)
{
    // The exchange yields the old mask in the same step, so the result tells whether this call
    // changed it.
    WORD wOld = m_wLiveMask.exchange(wMask);
    m_wViewMask = wMask;
    // Offered channels add up while the live mask follows the latest request. After 0x000F and
    // then 0x00F0 the live mask is 0x00F0 and the offered mask 0x00FF. An empty mask starts the
    // collection afresh.
    if (wMask == 0)
        m_wOfferedMask = 0;
    else
        m_wOfferedMask |= wMask;
    // The slot order is reset just when the live mask becomes empty, not while channels are still
    // running.
    if (bResetSlots && wMask == 0)
    {
        for (int ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
            EnterCriticalSection(&m_csSlot[ch]);
        for (int slot = 0; slot < MAX_VIDEO_CHANNELS; ++slot)
            m_nSlotChannel[slot] = slot;
        for (int ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
            LeaveCriticalSection(&m_csSlot[ch]);
    }
    return wOld != wMask;
}

void CVideoViewDlg::GetLiveMask(WORD* pwMask) const
{
    if (pwMask != nullptr)
        *pwMask = m_wLiveMask;
}

// The channels a page search may stop at: those offered or live, less the hidden ones, so that a
// page with nothing but hidden channels is passed over.
WORD CVideoViewDlg::GetOfferedMask() const
{
    WORD wHidden = 0;
    for (UINT ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
    {
        if (m_bChannelHidden[ch])
            wHidden |= (WORD)(1u << ch);
    }
    return (WORD)((m_wOfferedMask | m_wLiveMask) & ~wHidden);
}

// Without its picture bit DrawSlot shows a state bitmap instead of the last frame; the frame
// buffer itself is untouched.
void CVideoViewDlg::ClearChannelPicture(UINT nChannel)
{
    if (nChannel < MAX_VIDEO_CHANNELS)
        m_wPictureMask &= (WORD)~(1u << nChannel);
}

void CVideoViewDlg::SetViewMask(WORD wMask)
{
    m_wViewMask = wMask;
}

void CVideoViewDlg::ClearPictureMask()
{
    m_wPictureMask = 0;
}

// Sets the channel's bit in the live, offered, view and picture masks together: DrawSlot needs the
// view and picture bits, GetDrawTarget the live bit, and the page search the offered one.
void CVideoViewDlg::MarkChannelPicture(UINT nChannel)
{
    if (nChannel >= MAX_VIDEO_CHANNELS)
        return;
    WORD bit = (WORD)(1u << nChannel);
    m_wLiveMask |= bit;
    m_wOfferedMask |= bit;
    m_wViewMask |= bit;
    m_wPictureMask |= bit;
}

void CVideoViewDlg::SetChannelHidden(UINT nChannel, BYTE bHidden)
{
    if (nChannel < MAX_VIDEO_CHANNELS)
        m_bChannelHidden[nChannel] = bHidden;
}

// ---- drawing mode and picture buffers -------------------------------------------------------------------

BOOL CVideoViewDlg::SetDrawMode(BYTE bYuv)
{
    // Both modes draw through our own surface layer, which stands where DirectDraw stood.
    m_bDirectDraw = 1;
    // Switches the drawing path, not the buffers. For the same picture size a YUV buffer holds
    // half the bytes that the RGB drawing asks for, so GetDrawTarget refuses it until
    // AllocFrameBuffer has run for the new mode.
    m_bYuvMode = bYuv ? 1 : 0;
    m_nDrawKind = bYuv ? 512 : 256;
    return TRUE;
}

void CVideoViewDlg::GetDrawMode(BYTE* pbYuv) const
{
    if (pbYuv != nullptr)
        *pbYuv = m_bYuvMode;
}

// Replaces the channel's buffer with a zeroed one. The old buffer and a lent picture go first, so
// on failure the channel has no buffer and size 0, and drawing refuses it. nWidth is the stored
// width, in YUV including the 32 spare columns.
BOOL CVideoViewDlg::AllocFrameBuffer(UINT nChannel, UINT nWidth, UINT nHeight, BYTE bYuv)
{
    if (nChannel >= MAX_VIDEO_CHANNELS)
        return FALSE;
    free(m_pFrameBuffer[nChannel]);
    m_pFrameBuffer[nChannel] = nullptr;
    m_nFrameBufferSize[nChannel] = 0;
    m_lent[nChannel] = LentPicture{};
    // RGB takes 3 bytes a pixel. YUV 4:2:0 takes half of that, a full Y plane and two quarter
    // planes: 384 x 240 gives 276480 / 2 = 138240 bytes.
    size_t nSize = (size_t)nWidth * nHeight * 3;
    if (bYuv)
        nSize /= 2;
    if (nSize == 0 || nSize > kMaxPictureBytes)
        return FALSE;
    m_pFrameBuffer[nChannel] = static_cast<BYTE*>(calloc(nSize, 1));
    if (m_pFrameBuffer[nChannel] == nullptr)
        return FALSE;
    m_nFrameBufferSize[nChannel] = nSize;
    return TRUE;
}

void CVideoViewDlg::FreeFrameBuffer(UINT nChannel)
{
    if (nChannel >= MAX_VIDEO_CHANNELS)
        return;
    m_lent[nChannel] = LentPicture{};
    free(m_pFrameBuffer[nChannel]);
    m_pFrameBuffer[nChannel] = nullptr;
    m_nFrameBufferSize[nChannel] = 0;
}

// Callers work on the buffer directly, so a lent picture is copied in first; otherwise they would
// see an older frame. This costs one picture copy, which pure drawing avoids through PlanesOf.
BYTE* CVideoViewDlg::GetFrameBuffer(UINT nChannel)
{
    if (nChannel >= MAX_VIDEO_CHANNELS)
        return nullptr;
    TakeBackLentPicture(nChannel);
    return m_pFrameBuffer[nChannel];
}

// Notes where a decoded YUV picture lies instead of copying it. The planes stay the owner's
// memory, so they must remain valid until RevokeLentPicture, TakeBackLentPicture or a new loan
// ends this one. w is the plain picture width, without the 32 spare columns that the buffer adds.
void CVideoViewDlg::LendPicture(UINT nChannel, const void* owner, const BYTE* y, const BYTE* cb,
                                const BYTE* cr, UINT yPitch, UINT cPitch, UINT w, UINT h)
{
    if (nChannel >= MAX_VIDEO_CHANNELS)
        return;
    // Only a picture the buffer can take back: it is the buffer's picture in all but the copy.
    if (y == nullptr || cb == nullptr || cr == nullptr || w == 0 || h == 0 ||
        (size_t)(w + 32) * h * 3 / 2 > m_nFrameBufferSize[nChannel])
    {
        // A picture that is incomplete or does not fit also ends the earlier loan, so no outdated
        // planes stay on record.
        m_lent[nChannel] = LentPicture{};
        return;
    }
    LentPicture& lent = m_lent[nChannel];
    lent.planes = YuvPlanes{y, cb, cr, yPitch, cPitch};
    lent.w = w;
    lent.h = h;
    lent.owner = owner;
}

// Ends a loan if it belongs to this owner. A decoder that stops late therefore cannot drop the
// picture a newer one has lent. Nothing is copied: the drawing falls back to what the buffer last
// held.
void CVideoViewDlg::RevokeLentPicture(UINT nChannel, const void* owner)
{
    if (nChannel >= MAX_VIDEO_CHANNELS || m_lent[nChannel].owner != owner || owner == nullptr)
        return;
    m_lent[nChannel] = LentPicture{};
}

// Copies a lent picture into the buffer in its stored form and ends the loan. Rows become w + 32
// bytes wide, chroma rows half that, with the spare columns zeroed. For 352 x 240 the pitch is
// 384: Y takes 92160 bytes, Cb and Cr 23040 each, 138240 together.
void CVideoViewDlg::TakeBackLentPicture(UINT nChannel)
{
    LentPicture& lent = m_lent[nChannel];
    if (lent.owner == nullptr)
        return;
    BYTE* pDst = m_pFrameBuffer[nChannel];
    const UINT w = lent.w, h = lent.h, pitch = w + 32;
    if (pDst != nullptr && (size_t)pitch * h * 3 / 2 <= m_nFrameBufferSize[nChannel])
    {
        for (UINT r = 0; r < h; ++r)
        {
            BYTE* d = pDst + (size_t)r * pitch;
            memcpy(d, lent.planes.y + (size_t)r * lent.planes.yPitch, w);
            memset(d + w, 0, 32);
        }
        BYTE* pPlane = pDst + (size_t)pitch * h;
        // Cb comes before Cr, the order in which PlanesOf and DeinterlaceFrame find the planes.
        for (const BYTE* pSrc : {lent.planes.cb, lent.planes.cr})
        {
            for (UINT r = 0; r < h / 2; ++r)
            {
                BYTE* d = pPlane + (size_t)r * (pitch / 2);
                memcpy(d, pSrc + (size_t)r * lent.planes.cPitch, w / 2);
                memset(d + w / 2, 0, 16);
            }
            pPlane += (size_t)(pitch / 2) * (h / 2);
        }
    }
    // The loan ends even if the copy was skipped, so a later call does not read the owner's planes
    // again.
    lent = LentPicture{};
}

// Gives the drawing its three planes: the lent ones if their size matches, else those in the
// buffer. w is the stored width, hence the + 32 in the comparison. In a 384 x 240 buffer Cb starts
// at byte 92160 and Cr at 115200. The buffer must exist, which GetDrawTarget has checked before.
CVideoViewDlg::YuvPlanes CVideoViewDlg::PlanesOf(UINT nChannel, UINT w, UINT h) const
{
    const LentPicture& lent = m_lent[nChannel];
    if (lent.owner != nullptr && lent.w + 32 == w && lent.h == h)
        return lent.planes;
    const BYTE* y = m_pFrameBuffer[nChannel];
    const BYTE* cb = y + (size_t)w * h;
    return YuvPlanes{y, cb, cb + (size_t)(w / 2) * (h / 2), w, w / 2};
}

size_t CVideoViewDlg::GetFrameBufferSize(UINT nChannel) const
{
    return nChannel < MAX_VIDEO_CHANNELS ? m_nFrameBufferSize[nChannel] : 0;
}

// Turns an RGB picture upside down in place by swapping rows from both ends towards the middle: of
// 240 rows, 0 with 239 down to 119 with 120. An odd middle row stays. The result is TRUE even
// where nothing could be done.
BOOL CVideoViewDlg::FlipFrameBuffer(UINT nChannel, UINT nWidth, UINT nHeight)
{
    BYTE* p = GetFrameBuffer(nChannel);
    size_t nRow = (size_t)nWidth * 3;
    if (p == nullptr || nRow * nHeight > m_nFrameBufferSize[nChannel] || nRow == 0)
        return TRUE;
    BYTE* pTemp = static_cast<BYTE*>(malloc(nRow));
    if (pTemp == nullptr)
        return TRUE;
    // The test for height 0 keeps the unsigned subtraction from wrapping to a huge row number.
    for (UINT top = 0, bottom = nHeight ? nHeight - 1 : 0; top < bottom; ++top, --bottom)
    {
        memcpy(pTemp, p + top * nRow, nRow);
        memcpy(p + top * nRow, p + bottom * nRow, nRow);
        memcpy(p + bottom * nRow, pTemp, nRow);
    }
    free(pTemp);
    return TRUE;
}

// Replaces the odd rows, which hold the second field, with data from their neighbours. RGB rows
// take the row above or, with bBlend, the mean of both neighbours: 100 and 120 give 110. YUV
// planes are doubled whatever bBlend says, and nWidth there must be the stored width, or the plane
// offsets would be wrong.
void CVideoViewDlg::DeinterlaceFrame(UINT nChannel, UINT nWidth, UINT nHeight, BYTE bRgb, BYTE bBlend)
{
    BYTE* p = GetFrameBuffer(nChannel);
    if (p == nullptr)
        return;
    if (bRgb)
    {
        size_t nRow = (size_t)nWidth * 3;
        if (nRow * nHeight > m_nFrameBufferSize[nChannel])
            return;
        // A row needs a neighbour below, so with an even height the last row keeps its own pixels:
        // of 4 rows just row 1 changes.
        for (UINT r = 1; r + 1 < nHeight; r += 2)
        {
            BYTE* pUp = p + (r - 1) * nRow;
            BYTE* pRow = p + r * nRow;
            BYTE* pDown = p + (r + 1) * nRow;
            for (size_t i = 0; i < nRow; ++i)
                pRow[i] = bBlend ? (BYTE)((pUp[i] + pDown[i]) / 2) : pUp[i];
        }
        return;
    }
    // Planar Y, Cb, Cr: line doubling in each plane; a row is copied only when both rows of its pair lie
    // inside the plane.
    if ((size_t)nWidth * nHeight * 3 / 2 > m_nFrameBufferSize[nChannel])
        return;
    auto doublePlane = [](BYTE* plane, size_t w, UINT h)
    {
        // With 5 rows, rows 1 and 3 are overwritten and row 4 stays as it is.
        for (UINT r = 1; r < h; r += 2)
            memcpy(plane + r * w, plane + (r - 1) * w, w);
    };
    doublePlane(p, nWidth, nHeight);
    BYTE* pCb = p + (size_t)nWidth * nHeight;
    doublePlane(pCb, nWidth / 2, nHeight / 2);
    doublePlane(pCb + (size_t)(nWidth / 2) * (nHeight / 2), nWidth / 2, nHeight / 2);
}

BOOL CVideoViewDlg::CreateChannelSurface(UINT nChannel, UINT nWidth, UINT nHeight)
{
    // The YUV picture is composed from the channel's buffer into the window surface when it is drawn;
    // there is no separate surface to keep.
    return nChannel < MAX_VIDEO_CHANNELS && nWidth > 0 && nHeight > 0;
}

// ---- cells and on-screen display ------------------------------------------------------------------------

void CVideoViewDlg::GetCellSize(SIZE* pSize, UINT nChannel)
{
    if (pSize == nullptr)
        return;
    // Zero first, so an unknown channel or mode yields an empty size. Unlike GetChannelCell, this
    // also answers for a channel whose slot is not on the current page.
    pSize->cx = pSize->cy = 0;
    if (nChannel >= MAX_VIDEO_CHANNELS || m_nDivision >= VIDEO_DIVISION_MODES)
        return;
    for (int slot = 0; slot < MAX_VIDEO_CHANNELS; ++slot)
    {
        if (m_nSlotChannel[slot] == nChannel)
        {
            const RECT& rc = m_rcCell[m_nDivision][slot];
            pSize->cx = rc.right - rc.left;
            pSize->cy = rc.bottom - rc.top;
            return;
        }
    }
}

void CVideoViewDlg::GetOsdFontInfo(int* pnSize, int* pnWeight, char* pszFace)
{
    if (pnSize != nullptr)
        *pnSize = (int)((m_nOsdFontHeight + 0.5) * -0.7518796992481203);
    if (pnWeight != nullptr)
        *pnWeight = 700;
    if (pszFace != nullptr)
        strcpy(pszFace, "Arial");
}

UINT CVideoViewDlg::GetFrameRate(UINT nChannel)
{
    return nChannel < MAX_VIDEO_CHANNELS ? m_nFrameRate[nChannel].load() : 0;
}

void CVideoViewDlg::CountFrame(UINT nChannel, int bField)
{
    // A bField of 1 adds two to the count that UpdateFrameRates collects.
    if (nChannel < MAX_VIDEO_CHANNELS)
        m_nFrameCount[nChannel] += bField == 1 ? 2 : 1;
}

// Copies the two text lines with explicit lengths, cut to OSD_LINE_SIZE; no terminating zero is
// added, so readers must go by m_nOsdLen1 and m_nOsdLen2. A null line gets length 0 and its old
// bytes are simply ignored. After ReleaseResources the buffers are null and the call does nothing.
void CVideoViewDlg::SetOsdTexts(UINT nChannel, const char* pszLine1, const char* pszLine2, UINT nLen1,
                                UINT nLen2, COLORREF cr1, COLORREF cr2)
{
    if (nChannel >= MAX_VIDEO_CHANNELS || m_pszOsdLine1[nChannel] == nullptr)
        return;
    // The drawing reads the texts under the channel's slot lock.
    zr::CsLock lock(&m_csSlot[nChannel]);
    nLen1 = nLen1 > OSD_LINE_SIZE ? OSD_LINE_SIZE : nLen1;
    nLen2 = nLen2 > OSD_LINE_SIZE ? OSD_LINE_SIZE : nLen2;
    if (pszLine1 != nullptr)
        memcpy(m_pszOsdLine1[nChannel], pszLine1, nLen1);
    if (pszLine2 != nullptr)
        memcpy(m_pszOsdLine2[nChannel], pszLine2, nLen2);
    m_nOsdLen1[nChannel] = pszLine1 ? nLen1 : 0;
    m_nOsdLen2[nChannel] = pszLine2 ? nLen2 : 0;
    m_crOsdLine1[nChannel] = cr1;
    m_crOsdLine2[nChannel] = cr2;
}

void CVideoViewDlg::SetPictureReady(UINT /*nChannel*/, int nWatermarkMarkX, BYTE /*bUnused*/)
{
    m_nWatermarkMarkX = nWatermarkMarkX;
}

// The state is kept per channel, but position and top flag are shared, so the latest call decides
// them for all channels.
void CVideoViewDlg::SetAudioMark(UINT nChannel, int nState, int nX, BYTE bTop)
{
    if (nChannel >= MAX_VIDEO_CHANNELS)
        return;
    m_nAudioMark[nChannel] = nState;
    m_nAudioMarkX = nX;
    m_bAudioMarkTop = bTop;
}

// ---- drawing --------------------------------------------------------------------------------------------

UINT CVideoViewDlg::DroppedRows(UINT w, UINT h, BOOL bYuv)
{
    struct Drop
    {
        UINT w, h, rows;
    };
    // Video is coded in blocks of 16 rows, so 1080 rows arrive as 1088 and the last 8 are padding.
    // The same goes for 360 in 368, 540 in 544, 270 in 272 and 180 in 192. The YUV widths are 32
    // larger because they are stored widths. A size not listed exactly drops nothing.
    static const Drop rgb[] = {{1920, 1088, 8}, {640, 368, 8}, {960, 544, 4}, {480, 272, 2}, {320, 192, 12}};
    static const Drop yuv[] = {{1952, 1088, 8}, {672, 368, 8}, {992, 544, 4}, {512, 272, 2}, {352, 192, 12}};
    for (const Drop& d : bYuv ? yuv : rgb)
        if (d.w == w && d.h == h)
            return d.rows;
    return 0;
}

// Finds the channel's cell on the current page. FALSE also covers a cell without area, as when the
// gaps use up a very small window.
BOOL CVideoViewDlg::GetChannelCell(UINT nChannel, RECT* pRect)
{
    int slot = FindChannelSlot(nChannel);
    if (slot < 0 || !((m_wPageSlots >> slot) & 1) || m_nDivision >= VIDEO_DIVISION_MODES)
        return FALSE;
    *pRect = m_rcCell[m_nDivision][slot];
    return pRect->right > pRect->left && pRect->bottom > pRect->top;
}

// Gets the window DC once per channel and keeps it until FreeCanvas. The clip is cleared before it
// is set, because IntersectClipRect can just narrow: without that, a cell that moved or grew would
// stay cut to its old place.
HDC CVideoViewDlg::CellDc(UINT nChannel, const RECT& rc)
{
    CellCanvas& cv = m_canvas[nChannel];
    if (cv.hdcWnd == nullptr)
        cv.hdcWnd = ::GetDC(m_hWnd);
    if (cv.hdcWnd != nullptr)
    {
        SelectClipRgn(cv.hdcWnd, nullptr);
        IntersectClipRect(cv.hdcWnd, rc.left, rc.top, rc.right, rc.bottom);
    }
    return cv.hdcWnd;
}

// Makes the channel's off-screen bitmap fit the cell, reusing it while the size stays the same. On
// FALSE what was created so far remains in m_canvas for the next try or for FreeCanvas.
BOOL CVideoViewDlg::PrepareCanvas(UINT nChannel, const RECT& rc)
{
    CellCanvas& cv = m_canvas[nChannel];
    const int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
    if (CellDc(nChannel, rc) == nullptr)
        return FALSE;
    if (cv.hdcMem == nullptr)
    {
        cv.hdcMem = CreateCompatibleDC(cv.hdcWnd);
        if (cv.hdcMem == nullptr)
            return FALSE;
    }
    if (cv.hbmCell != nullptr && (cv.cx != cx || cv.cy != cy))
    {
        // GDI does not delete a bitmap that is still selected into a DC, so the original one is
        // put back first.
        SelectObject(cv.hdcMem, cv.hOldCell);
        DeleteObject(cv.hbmCell);
        cv.hbmCell = nullptr;
    }
    if (cv.hbmCell == nullptr)
    {
        cv.hbmCell = CreateCompatibleBitmap(cv.hdcWnd, cx, cy);
        if (cv.hbmCell == nullptr)
            return FALSE;
        cv.hOldCell = SelectObject(cv.hdcMem, cv.hbmCell);
        cv.cx = cx;
        cv.cy = cy;
    }
    return TRUE;
}

HDC CVideoViewDlg::IconDc(UINT nChannel, HDC hdcRef)
{
    CellCanvas& cv = m_canvas[nChannel];
    if (cv.hdcIcon == nullptr)
        cv.hdcIcon = CreateCompatibleDC(hdcRef);
    return cv.hdcIcon;
}

// Releases in the order GDI needs: bitmaps are deselected and deleted, then the memory DCs, then
// the font, which no deleted DC can still hold. The final reset lets CellDc and PrepareCanvas
// start anew if the channel is drawn again.
void CVideoViewDlg::FreeCanvas(UINT nChannel)
{
    CellCanvas& cv = m_canvas[nChannel];
    if (cv.hbmCell != nullptr)
    {
        SelectObject(cv.hdcMem, cv.hOldCell);
        DeleteObject(cv.hbmCell);
    }
    if (cv.hbmText != nullptr)
    {
        SelectObject(cv.hdcText, cv.hOldText);
        DeleteObject(cv.hbmText);
    }
    for (HDC hdc : {cv.hdcMem, cv.hdcIcon, cv.hdcText})
        if (hdc != nullptr)
            DeleteDC(hdc);
    if (cv.hFontWarning != nullptr)
        DeleteObject(cv.hFontWarning);
    if (cv.hdcWnd != nullptr)
        ::ReleaseDC(m_hWnd, cv.hdcWnd);
    cv = CellCanvas{};
}

// Stretches picture and texts together in the off-screen bitmap and copies the result in one step,
// so the cell does not show the picture without its texts.
void CVideoViewDlg::DrawPictureInCell(UINT nChannel, const RECT& rc, const BYTE* pBits, UINT nWidth,
                                      UINT nRows, const RECT& src)
{
    const int cw = rc.right - rc.left;
    const int chh = rc.bottom - rc.top;
    if (!PrepareCanvas(nChannel, rc))
        return;
    const CellCanvas& cv = m_canvas[nChannel];
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof bih;
    bih.biWidth = (LONG)nWidth;
    // A positive height tells GDI that the rows are stored bottom-up.
    bih.biHeight = (LONG)nRows;
    bih.biPlanes = 1;
    bih.biBitCount = 24;
    bih.biCompression = BI_RGB;
    bih.biSizeImage = nWidth * 3 * nRows;
    DrawDibDraw(m_hDrawDib[nChannel], cv.hdcMem, 0, 0, cw, chh, &bih, const_cast<BYTE*>(pBits), src.left,
                src.top, src.right - src.left, src.bottom - src.top, 0);
    DrawOsd(nChannel, cv.hdcMem, 0, 0, cw, chh);
    BitBlt(cv.hdcWnd, rc.left, rc.top, cw, chh, cv.hdcMem, 0, 0, SRCCOPY);
}

// In YUV mode m_nPicWidth is the stored width, with the 32 spare columns that DrawChannelYuv takes
// off again.
void CVideoViewDlg::DrawChannel(UINT nChannel)
{
    if (nChannel >= MAX_VIDEO_CHANNELS)
        return;
    if (m_bYuvMode)
        DrawChannelYuv(nChannel, m_nPicWidth[nChannel], m_nPicHeight[nChannel]);
    else
        DrawChannelRgb(nChannel, m_nPicWidth[nChannel], m_nPicHeight[nChannel]);
}

// The checks shared by both drawing paths: window, live bit, a cell on the current page, and a
// buffer of at least nNeeded bytes. They hold for a lent picture too, since LendPicture accepts it
// only if the buffer could store it.
BOOL CVideoViewDlg::GetDrawTarget(UINT nChannel, UINT w, UINT h, size_t nNeeded, RECT* prcCell)
{
    if (nChannel >= MAX_VIDEO_CHANNELS || GetSafeHwnd() == nullptr || !((m_wLiveMask >> nChannel) & 1))
        return FALSE;
    if (!GetChannelCell(nChannel, prcCell))
        return FALSE;
    // The stored picture must hold what its size says.
    return m_pFrameBuffer[nChannel] != nullptr && w != 0 && h != 0 && nNeeded <= m_nFrameBufferSize[nChannel];
}

void CVideoViewDlg::DrawChannelRgb(UINT nChannel, UINT w, UINT h)
{
    RECT rc;
    if (!GetDrawTarget(nChannel, w, h, (size_t)w * h * 3, &rc))
        return;
    const UINT nDrop = DroppedRows(w, h, FALSE);
    // Also keeps the unsigned subtraction of the dropped rows from wrapping.
    if (h <= nDrop)
        return;
    int zx = 0, zy = 0, zcx = 0, zcy = 0;
    const bool bZoom = IsZoomShown() && GetZoomSourceRect(w, h, &zx, &zy, &zcx, &zcy);
    // Bottom-up rows: the dropped bottom rows of the picture are the first ones in memory.
    const BYTE* pBits = m_pFrameBuffer[nChannel] + (size_t)w * 3 * nDrop;
    // For 1920 x 1088 this leaves 1080 rows, and pBits has moved 8 rows of 5760 bytes forward.
    const UINT nRows = h - nDrop;
    // Zoomed: only the part of the frame inside the picture.
    RECT src{0, 0, (LONG)w, (LONG)nRows};
    if (bZoom)
    {
        // The zoom rectangle refers to the full frame; cutting it to the picture keeps the stretch
        // from reading outside the buffer. If nothing is left, the cell keeps its present content.
        const RECT rcZoom{zx, zy, zx + zcx, zy + zcy - (int)nDrop};
        const RECT rcPicture = src;
        if (!IntersectRect(&src, &rcZoom, &rcPicture))
            return;
    }
    if (w % 4 != 0)
    {
        // Rows that do not fill whole words: the stretch of the DIB as it pads them.
        DrawPictureInCell(nChannel, rc, pBits, w, nRows, src);
        return;
    }
    // Stretched straight into the window's pixels, as DrawDib stretches it.
    DrawCellInPlace(nChannel, rc, src,
                    [&](DWORD* pDst, size_t nPitch, const UINT* pCols, UINT nCols, const UINT* pRows, UINT nRowsOut)
                    { StretchBottomUpBgr(pDst, nPitch, pBits, w, nRows, pCols, nCols, pRows, nRowsOut); });
}

void CVideoViewDlg::DrawChannelYuv(UINT nChannel, UINT w, UINT h)
{
    RECT rc;
    if (!GetDrawTarget(nChannel, w, h, (size_t)w * h * 3 / 2, &rc))
        return;
    // Stored w + 32 wide; the picture is the first w - 32 columns, less the dropped rows.
    const UINT nDrop = DroppedRows(w, h, TRUE);
    // A picture no wider than the spare columns, or no taller than the dropped rows, has nothing
    // to show and would give a zero or wrapped size.
    if (w <= 32 || h <= nDrop)
        return;
    // A stored picture of 672 x 368 is drawn as 640 x 360.
    const LONG vw = (LONG)(w - 32);
    const LONG vh = (LONG)(h - nDrop);
    // Zoomed: the frame's part of the stored picture, less the 32 spare columns and the dropped rows, and
    // only what lies inside the picture.
    RECT src{0, 0, vw, vh};
    int zx = 0, zy = 0, zcx = 0, zcy = 0;
    if (IsZoomShown() && GetZoomSourceRect(w, h, &zx, &zy, &zcx, &zcy))
    {
        const RECT rcZoom{zx, zy, zx + zcx - 32, zy + zcy - (int)nDrop};
        const RECT rcPicture = src;
        if (!IntersectRect(&src, &rcZoom, &rcPicture))
            return;
    }
    // Converted and stretched straight into the window's pixels: each pixel of the cell is the source pixel
    // that the nearest-pixel stretch of the whole converted picture takes.
    const YuvPlanes p = PlanesOf(nChannel, w, h);
    // The column and row tables already contain the offset of src, so the writer is given the
    // start of the planes, not of the zoomed part.
    DrawCellInPlace(nChannel, rc, src,
                    [&](DWORD* pDst, size_t nPitch, const UINT* pCols, UINT nCols, const UINT* pRows, UINT nRows)
                    {
                        Yuv420ToBgrxAt(pDst, nPitch, p.y, p.cb, p.cr, p.yPitch, p.cPitch, pCols, nCols, pRows,
                                       nRows);
                    });
}

void CVideoViewDlg::DrawCellInPlace(UINT nChannel, const RECT& rc, const RECT& src, const CellWriter& write)
{
    // The cell's pixels written in the window's surface and the on-screen display drawn over them while the
    // surface stays locked: a repaint of the window (another cell's, an expose) copies the surface whenever
    // it is free, and must never find the new picture without its texts. What the display shows is read
    // first, so that nothing but the drawing itself waits with the surface held.
    const int cw = rc.right - rc.left, chh = rc.bottom - rc.top;
    HDC hdc = CellDc(nChannel, rc);
    if (hdc == nullptr)
        return;
    // The tables stay in m_stretch for the channel, so the reference remains good for the whole
    // drawing.
    const CellStretch& st = StretchOf(nChannel, src, cw, chh);
    const OsdReading osd = ReadOsd(nChannel, cw, chh);
    WINDOWBITS wb{};
    // From here to UnlockWindowBits there must be no early return, or the surface would stay
    // locked.
    if (!LockWindowBits(m_hWnd, &wb))
        return;
    // Only the part of the cell inside the window (a window not yet at the size of its layout).
    const LONG x0 = rc.left > 0 ? rc.left : 0, y0 = rc.top > 0 ? rc.top : 0;
    const LONG x1 = rc.right < wb.cx ? rc.right : wb.cx, y1 = rc.bottom < wb.cy ? rc.bottom : wb.cy;
    // The tables are entered at the first visible pixel: a cell starting at -10 skips its first 10
    // columns, so the visible part keeps its scale instead of being squeezed.
    if (x1 > x0 && y1 > y0)
        write(wb.pBits + (size_t)y0 * wb.nPitch + x0, (size_t)wb.nPitch, st.cols.data() + (x0 - rc.left),
              (UINT)(x1 - x0), st.rows.data() + (y0 - rc.top), (UINT)(y1 - y0));
    PaintOsd(nChannel, hdc, rc.left, rc.top, cw, chh, osd);
    UnlockWindowBits();
    // Called after the unlock, with the cell as the area to show.
    ShowWindowBits(m_hWnd, &rc);
}

// Lists the source column of each cell column and the source row of each cell row. The tables are
// rebuilt when the cell size or the source part changes, by a new layout, mode or zoom; a running
// video otherwise reuses them for each frame.
const CVideoViewDlg::CellStretch& CVideoViewDlg::StretchOf(UINT nChannel, const RECT& src, int cw, int ch)
{
    CellStretch& st = m_stretch[nChannel];
    if (st.cw == cw && st.ch == ch && EqualRect(&st.rcSource, &src))
        return st;
    const int sw = src.right - src.left;
    const int sh = src.bottom - src.top;
    st.rcSource = src;
    st.cw = cw;
    st.ch = ch;
    st.cols.resize((size_t)cw);
    for (int j = 0; j < cw; ++j)
        st.cols[(size_t)j] = (UINT)(src.left + StretchSourceIndex(j, sw, cw));
    st.rows.resize((size_t)ch);
    for (int i = 0; i < ch; ++i)
        st.rows[(size_t)i] = (UINT)(src.top + StretchSourceIndex(i, sh, ch));
    return st;
}

// Stretches a state bitmap over the channel's cell, directly or through a memory bitmap. The loss
// text is drawn in the memory path alone, so that bitmap and text appear together. The page mask
// is not consulted, because BlankSlot uses this for slots that are not on the page but whose cells
// are free.
void CVideoViewDlg::DrawStatePicture(UINT nChannel, HBITMAP hbm, BOOL bThroughMemory, BOOL bLossText)
{
    if (nChannel >= MAX_VIDEO_CHANNELS || hbm == nullptr || GetSafeHwnd() == nullptr)
        return;
    int slot = FindChannelSlot(nChannel);
    if (slot < 0 || m_nDivision >= VIDEO_DIVISION_MODES)
        return;
    const RECT rc = m_rcCell[m_nDivision][slot];
    const int cw = rc.right - rc.left;
    const int chh = rc.bottom - rc.top;
    BITMAP bm{};
    if (cw <= 0 || chh <= 0 || GetObject(hbm, sizeof bm, &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return;
    // The YUV mode showed the bitmaps without their 12-pixel frame (8 at the bottom).
    int sx = 0, sy = 0, sw = bm.bmWidth, sh = bm.bmHeight;
    if (m_bYuvMode && bm.bmWidth > 24 && bm.bmHeight > 20)
    {
        // A bitmap of 352 x 240 is drawn from (12, 12) with a size of 328 x 220.
        sx = sy = 12;
        sw = bm.bmWidth - 24;
        sh = bm.bmHeight - 20;
    }
    HDC hdc = ::GetDC(m_hWnd);
    if (hdc == nullptr)
        return;
    HDC hdcBmp = CreateCompatibleDC(hdc);
    if (hdcBmp != nullptr)
    {
        HGDIOBJ hOldBmp = SelectObject(hdcBmp, hbm);
        if (!bThroughMemory)
        {
            SetStretchBltMode(hdc, COLORONCOLOR);
            StretchBlt(hdc, rc.left, rc.top, cw, chh, hdcBmp, sx, sy, sw, sh, SRCCOPY);
        }
        else
        {
            HDC hdcMem = CreateCompatibleDC(hdc);
            HBITMAP hbmCell = hdcMem ? CreateCompatibleBitmap(hdc, cw, chh) : nullptr;
            if (hbmCell != nullptr)
            {
                HGDIOBJ hOld = SelectObject(hdcMem, hbmCell);
                SetStretchBltMode(hdcMem, COLORONCOLOR);
                StretchBlt(hdcMem, 0, 0, cw, chh, hdcBmp, sx, sy, sw, sh, SRCCOPY);
                // For channel index 2 the text is "CH3  Video Loss" in OSD mode 0 and "CH3" in
                // mode 1; higher modes show none.
                if (bLossText && m_nOsdMode <= 1 && ((LinkState().wCameraOff >> nChannel) & 1))
                {
                    char szText[32];
                    if (m_nOsdMode == 0)
                        snprintf(szText, sizeof szText, "CH%u  Video Loss", nChannel + 1);
                    else
                        snprintf(szText, sizeof szText, "CH%u", nChannel + 1);
                    // Taken inside the slot lock when DrawSlot is the caller, the same order as in
                    // SetDivision.
                    EnterCriticalSection(&m_csLayout);
                    HGDIOBJ hOldFont = m_hFontOsd ? SelectObject(hdcMem, m_hFontOsd) : nullptr;
                    SetBkMode(hdcMem, TRANSPARENT);
                    SetTextColor(hdcMem, RGB(0, 255, 0));
                    TextOut(hdcMem, 7, 3, szText, (int)strlen(szText));
                    if (hOldFont != nullptr)
                        SelectObject(hdcMem, hOldFont);
                    LeaveCriticalSection(&m_csLayout);
                }
                BitBlt(hdc, rc.left, rc.top, cw, chh, hdcMem, 0, 0, SRCCOPY);
                // Bitmaps are deselected before they are deleted and DCs before they go, here and
                // for hdcBmp below.
                SelectObject(hdcMem, hOld);
                DeleteObject(hbmCell);
            }
            if (hdcMem != nullptr)
                DeleteDC(hdcMem);
        }
        SelectObject(hdcBmp, hOldBmp);
        DeleteDC(hdcBmp);
    }
    ::ReleaseDC(m_hWnd, hdc);
}

void CVideoViewDlg::DrawNoVideo(UINT nChannel)
{
    DrawStatePicture(nChannel, m_hbmNoVideo, FALSE, FALSE);
}

void CVideoViewDlg::DrawVideoLoss(UINT nChannel)
{
    DrawStatePicture(nChannel, m_hbmVideoLoss, TRUE, TRUE);
}

void CVideoViewDlg::DrawHiddenChannel(UINT nChannel)
{
    DrawStatePicture(nChannel, m_hbmHidden, TRUE, FALSE);
}

// Paints over the cells on the page whose channel is missing from wMask, at once and without
// waiting for a paint message.
void CVideoViewDlg::BlankChannelsNotIn(WORD wMask)
{
    for (UINT slot = 0; slot < MAX_VIDEO_CHANNELS; ++slot)
    {
        UINT ch = m_nSlotChannel[slot];
        if (((m_wPageSlots >> slot) & 1) && ch < MAX_VIDEO_CHANNELS && !((wMask >> ch) & 1))
            DrawNoVideo(ch);
    }
}

namespace
{
// Edges are half open, so rectangles that just touch do not meet: a cell ending at 264 is not
// redrawn for an update starting there. An empty cell meets nothing.
bool Meets(const RECT& a, const RECT& b)
{
    return a.right > a.left && a.bottom > a.top && a.left < b.right && b.left < a.right && a.top < b.bottom &&
           b.top < a.bottom;
}
} // namespace

// Draws what one slot shows now: the channel's picture or one of three state bitmaps. Connection
// comes first, then live or playback, then the hidden, permission and loss states. Slots outside
// the update area are skipped.
void CVideoViewDlg::DrawSlot(const RECT& rcUpdate, UINT nSlot)
{
    if (nSlot >= MAX_VIDEO_CHANNELS || m_nDivision >= VIDEO_DIVISION_MODES ||
        !Meets(m_rcCell[m_nDivision][nSlot], rcUpdate))
        return;
    const UINT ch = m_nSlotChannel[nSlot];
    if (ch >= MAX_VIDEO_CHANNELS)
        return;
    // The locks are indexed by channel, not by slot, so the slot is translated first.
    EnterCriticalSection(&m_csSlot[ch]);
    const LinkViewState link = LinkState();
    const WORD bit = (WORD)(1u << ch);
    const bool bConnection = link.bConnection;
    const bool bLive = link.bLiveOn;
    const bool bPlay = link.bPlayOn && link.bHelloAccepted;
    const bool bLoss = (link.wVideoLoss & bit) != 0;
    const bool bHidden = m_bChannelHidden[ch] != 0;
    const bool bPicture = (m_wPictureMask & bit) != 0;
    const bool bRight = bLive && (link.wNetLive & bit) != 0;
    // Pictures are drawn in this branch alone: the slot is on the page and the view mask includes
    // the channel. A connected live channel with its bit in wNetLive shows its frame if it has
    // one, else the loss or the no-video bitmap.
    if (((m_wPageSlots >> nSlot) & 1) && (m_wViewMask & bit))
    {
        // Without a connection, or with neither live nor playback running, the last picture stays
        // on view instead of being blanked.
        if (!bConnection || (!bLive && !bPlay))
            bPicture ? DrawChannel(ch) : DrawNoVideo(ch);
        else if (bHidden)
            DrawHiddenChannel(ch);
        else if ((bLive && bRight) || bPlay)
            bPicture ? DrawChannel(ch) : (bLive && bLoss ? DrawVideoLoss(ch) : DrawNoVideo(ch));
        else
            DrawHiddenChannel(ch);
    }
    else if (!bConnection)
        DrawNoVideo(ch);
    else if (bLive && !bRight)
        DrawHiddenChannel(ch); // the same picture as where its pictures are expected, whatever the split
    else if (bLive)
        bLoss ? DrawVideoLoss(ch) : (bHidden ? DrawHiddenChannel(ch) : DrawNoVideo(ch));
    else if (bPlay)
        bHidden ? DrawHiddenChannel(ch) : DrawNoVideo(ch);
    else
        DrawNoVideo(ch);
    LeaveCriticalSection(&m_csSlot[ch]);
}

// Paints the no-video bitmap into the cell that nSlot has in the table; PaintSlots uses it for the
// cells that a short last page leaves empty.
void CVideoViewDlg::BlankSlot(const RECT& rcUpdate, UINT nSlot)
{
    if (nSlot < MAX_VIDEO_CHANNELS && m_nDivision < VIDEO_DIVISION_MODES &&
        Meets(m_rcCell[m_nDivision][nSlot], rcUpdate))
        DrawNoVideo(m_nSlotChannel[nSlot]);
}

// Draws the slots of the current page and blanks its spare cells. In mode 2, page 2 shows slots
// 12..15 in cells 0..3; cells 4 and 5 belong to slots 4 and 5 on page 0, so blanking those two
// slots fills them.
void CVideoViewDlg::PaintSlots(const RECT& rcUpdate)
{
    const UINT mode = m_nDivision;
    const UINT p = m_nPage;
    // blankFrom above blankTo makes the blanking loop run zero times, the case for a full page.
    UINT first = 0, last = 15, blankFrom = 1, blankTo = 0; // slots drawn; spare cells blanked
    switch (mode)
    {
    case 0:
        first = last = p < MAX_VIDEO_CHANNELS ? p : 0;
        break;
    case 1:
        first = 4 * (p < 3 ? p : 3);
        last = first + 3;
        break;
    case 2:
        first = p == 0 ? 0 : (p == 1 ? 6 : 12);
        last = p == 0 ? 5 : (p == 1 ? 11 : 15);
        if (p >= 2)
            blankFrom = 4, blankTo = 5;
        break;
    case 3:
    case 4:
        first = p == 0 ? 0 : (p == 1 ? 7 : 14);
        last = p == 0 ? 6 : (p == 1 ? 13 : 15);
        if (p >= 2)
            blankFrom = 2, blankTo = 6;
        break;
    case 5:
        first = p == 0 ? 0 : 8;
        last = p == 0 ? 7 : 15;
        break;
    case 6:
        // Slots 7 and 8 are drawn on both pages, in the cells UpdatePageSlotsLocked has given them
        // for this one.
        first = p == 0 ? 0 : 7;
        last = p == 0 ? 8 : 15;
        break;
    case 7:
    case 8:
    case 9:
    case 10:
        first = p == 0 ? 0 : 10;
        last = p == 0 ? 9 : 15;
        // Slots 10..15 fill cells 0..5 of the ten, which leaves 6..9.
        if (p != 0)
            blankFrom = 6, blankTo = 9;
        break;
    case 11:
    case 12:
    case 13:
        first = p == 0 ? 0 : 13;
        last = p == 0 ? 12 : 15;
        // Slots 13..15 fill cells 0..2 of the thirteen, which leaves 3..12.
        if (p != 0)
            blankFrom = 3, blankTo = 12;
        break;
    default:
        break;
    }
    for (UINT slot = first; slot <= last; ++slot)
        DrawSlot(rcUpdate, slot);
    for (UINT slot = blankFrom; slot <= blankTo; ++slot)
        BlankSlot(rcUpdate, slot);
}

// The brush stays the window's own: SetLayout replaces it and ReleaseResources deletes it.
HBRUSH CVideoViewDlg::OnCtlColor(CDC*, CWnd*, UINT)
{
    return m_hbrBack;
}

void CVideoViewDlg::OnPaint()
{
    // Supplies the update rectangle and marks the area as painted, without which WM_PAINT would
    // keep coming. The cells are drawn through DCs of their own, not through this one.
    CPaintDC dc(this);
    RECT rcUpdate = dc.m_ps.rcPaint;
    PaintSlots(rcUpdate);
}
