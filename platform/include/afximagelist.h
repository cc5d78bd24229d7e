// Image lists and their drag image. An image list holds images of one size with a mask made from a mask
// colour; Draw puts an image on a DC through its mask. The drag image follows the pointer in a window of its
// own above every other window (it ignores the mouse), so whatever redraws the windows under it never
// covers it.
#pragma once

#include "afxgdi.h"
#include "afxwin.h"

#include <memory>
#include <vector>

ZR_DECLARE_HANDLE(HIMAGELIST);

#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020

#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001
#define ILD_MASK 0x00000010
#define ILD_IMAGE 0x00000020

class CImageList
{
public:
    CImageList();
    ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // An empty list of images of cx x cy (nFlags: ILC_COLOR* | ILC_MASK; the counts are hints). FALSE when
    // a list exists already or the size is not positive.
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    // Appends the bitmap (its left cx x cy part); with ILC_MASK the pixels of crMask are transparent.
    // Returns the image's index, -1 on failure.
    int Add(CBitmap* pbmImage, COLORREF crMask);
    BOOL Remove(int nImage);
    BOOL DeleteImageList();
    int GetImageCount() const;
    HIMAGELIST GetSafeHandle() const;
    // ILD_NORMAL / ILD_TRANSPARENT: through the mask; ILD_IMAGE: the image alone; ILD_MASK: the mask alone.
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);

    // The drag image: image nImage with the pointer at ptHotSpot inside it. One drag at a time.
    BOOL BeginDrag(int nImage, CPoint ptHotSpot);
    // Shows the drag image with the pointer at point (client coordinates of pWndLock; screen coordinates for
    // a null window or the desktop), moves it and hides it.
    static BOOL DragEnter(CWnd* pWndLock, CPoint point);
    static BOOL DragMove(CPoint pt);
    static BOOL DragLeave(CWnd* pWndLock);
    static void EndDrag();

    struct Impl;

private:
    std::unique_ptr<Impl> m_pImpl;
};

namespace zr
{
// Test seam: TRUE while a drag image is shown, with its window's screen rectangle.
BOOL GetDragImageRectForTesting(RECT* pRect);
} // namespace zr
