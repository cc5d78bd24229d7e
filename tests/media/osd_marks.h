// The video window's on-screen marks replaced by plain ones that a test can find by their colour.
#pragma once

#include "afxwin.h"

namespace zrtest
{

// A 16 x 16 bitmap of one colour.
inline HBITMAP SolidBitmap(HDC hdcRef, COLORREF cr)
{
    HBITMAP hbm = CreateCompatibleBitmap(hdcRef, 16, 16);
    HDC hdc = CreateCompatibleDC(hdcRef);
    HGDIOBJ hOld = SelectObject(hdc, hbm);
    HBRUSH hbr = CreateSolidBrush(cr);
    RECT rc{0, 0, 16, 16};
    FillRect(hdc, &rc, hbr);
    DeleteObject(hbr);
    SelectObject(hdc, hOld);
    DeleteDC(hdc);
    return hbm;
}

// A mark's pair (its mask and its image) replaced: a black mask and an image of one colour, so that the mark
// shows as a square of that colour.
inline void SetPlainMark(HDC hdcRef, CBitmap& mask, CBitmap& image, COLORREF cr)
{
    mask.DeleteObject();
    image.DeleteObject();
    mask.Attach(SolidBitmap(hdcRef, RGB(0, 0, 0)));
    image.Attach(SolidBitmap(hdcRef, cr));
}

} // namespace zrtest
