/*
 * Rectangle arithmetic on plain RECT values, where left and top belong to the rectangle and right
 * and bottom do not. The functions share no state and report through their BOOL result, with FALSE
 * for a null destination. IsRectEmpty decides what counts as empty for the intersect, union and
 * subtract operations, which write an all-zero rectangle when nothing is left.
 */
#include "afxgeom.h"

#include <algorithm>

BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom)
{
    if (!lprc)
        return FALSE;
    *lprc = RECT{xLeft, yTop, xRight, yBottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT lprc)
{
    return SetRect(lprc, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc)
{
    if (!lprcDst || !lprcSrc)
        return FALSE;
    *lprcDst = *lprcSrc;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* lprc)
{
    // A null pointer counts as empty, which UnionRect relies on. Inverted rectangles are empty
    // too, so normalise them first if their area matters.
    return !lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top;
}

BOOL EqualRect(const RECT* lprc1, const RECT* lprc2)
{
    if (!lprc1 || !lprc2)
        return FALSE;
    return lprc1->left == lprc2->left && lprc1->top == lprc2->top && lprc1->right == lprc2->right &&
           lprc1->bottom == lprc2->bottom;
}

BOOL PtInRect(const RECT* lprc, POINT pt)
{
    if (!lprc)
        return FALSE;
    // Right and bottom are exclusive: for {0, 0, 10, 10} the point (9, 9) is inside and (10, 9) is
    // not.
    return pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom;
}

BOOL OffsetRect(LPRECT lprc, int dx, int dy)
{
    if (!lprc)
        return FALSE;
    lprc->left += dx;
    lprc->right += dx;
    lprc->top += dy;
    lprc->bottom += dy;
    return TRUE;
}

BOOL InflateRect(LPRECT lprc, int dx, int dy)
{
    if (!lprc)
        return FALSE;
    lprc->left -= dx;
    lprc->right += dx;
    lprc->top -= dy;
    lprc->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2)
{
    if (!lprcDst)
        return FALSE;
    if (!lprcSrc1 || !lprcSrc2 || IsRectEmpty(lprcSrc1) || IsRectEmpty(lprcSrc2))
    {
        SetRectEmpty(lprcDst);
        return FALSE;
    }
    // The result is built in a local, so lprcDst may be one of the sources. Rectangles that merely
    // touch give zero width or height and end up empty.
    RECT r{std::max(lprcSrc1->left, lprcSrc2->left), std::max(lprcSrc1->top, lprcSrc2->top),
           std::min(lprcSrc1->right, lprcSrc2->right), std::min(lprcSrc1->bottom, lprcSrc2->bottom)};
    if (IsRectEmpty(&r))
    {
        SetRectEmpty(lprcDst);
        return FALSE;
    }
    *lprcDst = r;
    return TRUE;
}

BOOL UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2)
{
    if (!lprcDst)
        return FALSE;
    bool empty1 = IsRectEmpty(lprcSrc1), empty2 = IsRectEmpty(lprcSrc2);
    if (empty1 && empty2)
    {
        SetRectEmpty(lprcDst);
        return FALSE;
    }
    // An empty source is ignored rather than merged, otherwise its coordinates would stretch the
    // result.
    if (empty1)
        *lprcDst = *lprcSrc2;
    else if (empty2)
        *lprcDst = *lprcSrc1;
    else
        *lprcDst =
            RECT{std::min(lprcSrc1->left, lprcSrc2->left), std::min(lprcSrc1->top, lprcSrc2->top),
                 std::max(lprcSrc1->right, lprcSrc2->right), std::max(lprcSrc1->bottom, lprcSrc2->bottom)};
    return TRUE;
}

BOOL SubtractRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2)
{
    if (!lprcDst || !lprcSrc1)
        return FALSE;
    RECT r = *lprcSrc1;
    RECT cut;
    if (IsRectEmpty(&r))
    {
        SetRectEmpty(lprcDst);
        return FALSE;
    }
    // The result must be one rectangle, so a cut is made just where it spans the full height or
    // width and touches an edge. {0, 0, 10, 10} minus {6, 0, 20, 10} has the overlap {6, 0, 10,
    // 10} and leaves {0, 0, 6, 10}. A corner or middle overlap leaves r unchanged.
    if (lprcSrc2 && IntersectRect(&cut, &r, lprcSrc2))
    {
        bool fullHeight = cut.top == r.top && cut.bottom == r.bottom;
        bool fullWidth = cut.left == r.left && cut.right == r.right;
        if (fullHeight && fullWidth)
        {
            SetRectEmpty(lprcDst);
            return FALSE;
        }
        if (fullHeight)
        {
            if (cut.left == r.left)
                r.left = cut.right;
            else if (cut.right == r.right)
                r.right = cut.left;
        }
        else if (fullWidth)
        {
            if (cut.top == r.top)
                r.top = cut.bottom;
            else if (cut.bottom == r.bottom)
                r.bottom = cut.top;
        }
    }
    *lprcDst = r;
    return TRUE;
}

void CRect::NormalizeRect()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}
