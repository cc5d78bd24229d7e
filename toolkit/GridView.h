// The motion-area grid selector and the two small classes it shares with the schedule grid.
//
// CMotionGridView shows a still of a channel's picture under 16 x 12 cells of 23 x 24 pixels and edits a
// byte array owned by the caller: one byte per cell, 16 per row, 192 per channel, 1 for a selected cell.
// Clicking toggles one cell; dragging a rubber band toggles every cell it touches. Selected cells show a
// tinted copy of the picture (or bitmap 2321 when there is no picture).
#pragma once

#include "afxwin.h"

// One cell of a grid selector, in the view's client coordinates.
class CGridCell : public CObject
{
public:
    CGridCell() : m_rect(0, 0, 10, 10) {}
    ~CGridCell() override = default;

    CRect m_rect;
    int m_nValue = 0;
};

// The tracker the grids use to outline their cells.
class CGridTracker : public CRectTracker
{
public:
    CGridTracker();
    ~CGridTracker() override;

    void SetStyle(UINT nStyle) { m_nStyle = nStyle; }
};

class CMotionGridView : public CStatic
{
    DECLARE_MESSAGE_MAP()

public:
    // The grid the users lay out: 16 columns x 12 rows of 23 x 24 pixels from the top-left corner.
    static constexpr int kColumns = 16;
    static constexpr int kRows = 12;
    static constexpr int kCellWidth = 23;
    static constexpr int kCellHeight = 24;
    static constexpr int kBytesPerChannel = kColumns * kRows;
    // The picture buffers hold a 1920 x 1088 picture at 3 bytes per pixel when the view is made.
    static constexpr size_t kPictureBufferSize = 1920u * 1088u * 3u;
    // The largest picture SetPicture takes in either direction (the buffers grow once for one above the
    // initial size, such as a 1920-wide channel in the padded YUV layout, 1952 pixels wide).
    static constexpr int kMaxPictureSide = 4096;

    CMotionGridView();
    ~CMotionGridView() override;

    CGridTracker m_tracker;
    CObList m_cells;
    CBitmap m_bmpNoPicture;
    CBitmap m_bmpSelected;
    BYTE* m_pMask = nullptr;
    int m_nChannel = 0;
    BYTE m_bReadOnly = 0;
    BYTE m_bPicture = 0;
    HDRAWDIB m_hDrawDib = nullptr;
    BOOL m_bCrop32 = FALSE;
    int m_nWidth = 0;
    int m_nHeight = 0;
    BYTE* m_pPicture = nullptr;
    BYTE* m_pTinted = nullptr;
    size_t m_nBufferSize = 0; // bytes in each of m_pPicture and m_pTinted

    // Loads bitmaps 2320 and 2321 from hResource.
    void LoadBitmaps(HINSTANCE hResource);
    // Copies a 24-bit bottom-up picture (rows of nWidth x 3 bytes, blue-green-red) and its tinted copy.
    // Neither repaints nor sets m_bPicture. A picture that is empty, larger than kMaxPictureSide in a
    // direction or without pixels is refused (FALSE): the previous picture stays.
    BOOL SetPicture(void* pOwner, const BYTE* pRgb, BOOL bCrop32, int nWidth, int nHeight);
    void AddCell(int left, int top, int right, int bottom);
    BOOL RemoveAllCells();
    void SelectAll();
    void ClearAll();
    void SelectCell(int left, int top, int right, int bottom);
    void ClearCell(int left, int top, int right, int bottom);

    // The index in m_pMask of a cell's byte, or -1 when the cell lies outside the 16 x 12 grid or no
    // channel is set (a byte outside the channel's 192 is never written).
    int MaskIndexOf(const CGridCell* pCell) const;

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);

private:
    void SetCellValue(CGridCell* pCell, int nValue);
    void Toggle(CGridCell* pCell);
};
