// Points, sizes and rectangles, and the rectangle functions.
//
// A rectangle holds its left and top edges and excludes its right and bottom edges; it is empty when it has
// no width or no height. The free functions take null pointers as a failure (FALSE).
#pragma once

#include "wintypes.h"

// These base structs are plain aggregates, and the classes below fill them by position in braces,
// so the order of the fields is part of the contract: swapping x and y here would swap coordinates
// without an error.
struct POINT
{
    LONG x;
    LONG y;
};
struct SIZE
{
    LONG cx;
    LONG cy;
};
// Every brace list in CRect relies on the order left, top, right, bottom.
struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef POINT* LPPOINT;
typedef const POINT* LPCPOINT;
typedef SIZE* LPSIZE;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
BOOL SetRectEmpty(LPRECT lprc);
BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc);
BOOL IsRectEmpty(const RECT* lprc);
BOOL EqualRect(const RECT* lprc1, const RECT* lprc2);
// With the right and bottom edges excluded, a rectangle 0, 0, 10, 10 holds the point 9, 9 but not
// 10, 10.
BOOL PtInRect(const RECT* lprc, POINT pt);
BOOL OffsetRect(LPRECT lprc, int dx, int dy);
BOOL InflateRect(LPRECT lprc, int dx, int dy);
// Disjoint or empty sources give an all-zero rectangle and FALSE.
BOOL IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
// The smallest rectangle holding both; empty sources are left out; FALSE when the result is empty.
BOOL UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
// Source 1 without source 2 when that is a rectangle (source 2 crosses source 1 completely in one
// direction); otherwise source 1. FALSE (all-zero result) when nothing is left.
BOOL SubtractRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);

class CSize;
class CRect;

// Adds no fields and no virtual functions to POINT, so a CPoint can be passed wherever a POINT, or
// a pointer to one, is expected.
class CPoint : public POINT
{
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int initX, int initY) : POINT{initX, initY} {}
    CPoint(POINT initPt) : POINT(initPt) {}
    CPoint(SIZE initSize) : POINT{initSize.cx, initSize.cy} {}
    // x from the low word, y from the high word, both signed.
    explicit CPoint(DWORD dwPoint) : POINT{(SHORT)LOWORD(dwPoint), (SHORT)HIWORD(dwPoint)} {}

    void Offset(int xOffset, int yOffset)
    {
        x += xOffset;
        y += yOffset;
    }
    // A CPoint argument selects this overload and a CSize the next one, because each converts
    // directly to its own base struct.
    void Offset(POINT point) { Offset(point.x, point.y); }
    void Offset(SIZE size) { Offset(size.cx, size.cy); }
    void SetPoint(int X, int Y)
    {
        x = X;
        y = Y;
    }

    bool operator==(POINT point) const { return x == point.x && y == point.y; }
    bool operator!=(POINT point) const { return !(*this == point); }
    void operator+=(SIZE size) { Offset(size); }
    void operator-=(SIZE size) { Offset(-size.cx, -size.cy); }
    void operator+=(POINT point) { Offset(point); }
    void operator-=(POINT point) { Offset(-point.x, -point.y); }

    CPoint operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
    CPoint operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
    CPoint operator+(POINT point) const { return CPoint(x + point.x, y + point.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
    // Only declared here because CSize is still incomplete; the body follows that class. The
    // difference of two points is a distance, hence a CSize, while adding a POINT above gives
    // another point.
    CSize operator-(POINT point) const;
};

class CSize : public SIZE
{
public:
    CSize() : SIZE{0, 0} {}
    CSize(int initCX, int initCY) : SIZE{initCX, initCY} {}
    CSize(SIZE initSize) : SIZE(initSize) {}
    CSize(POINT initPt) : SIZE{initPt.x, initPt.y} {}
    // Both halves are sign-extended: 0xFFFE0003 gives cx = 3 and cy = -2. Being explicit, it keeps
    // a bare integer from turning into a size unnoticed.
    explicit CSize(DWORD dwSize) : SIZE{(SHORT)LOWORD(dwSize), (SHORT)HIWORD(dwSize)} {}

    bool operator==(SIZE size) const { return cx == size.cx && cy == size.cy; }
    bool operator!=(SIZE size) const { return !(*this == size); }
    void operator+=(SIZE size)
    {
        cx += size.cx;
        cy += size.cy;
    }
    void operator-=(SIZE size)
    {
        cx -= size.cx;
        cy -= size.cy;
    }
    CSize operator+(SIZE size) const { return CSize(cx + size.cx, cy + size.cy); }
    CSize operator-(SIZE size) const { return CSize(cx - size.cx, cy - size.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    CPoint operator+(POINT point) const { return CPoint(cx + point.x, cy + point.y); }
    CPoint operator-(POINT point) const { return CPoint(cx - point.x, cy - point.y); }
};

// Must stay inline, since the definition sits in a header that several source files may include.
inline CSize CPoint::operator-(POINT point) const
{
    return CSize(x - point.x, y - point.y);
}

class CRect : public RECT
{
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& srcRect) : RECT(srcRect) {}
    // A null pointer gives the all-zero rectangle instead of being dereferenced.
    CRect(LPCRECT lpSrcRect) : RECT(lpSrcRect ? *lpSrcRect : RECT{0, 0, 0, 0}) {}
    // The far edges are excluded, so the size is added without subtracting one: point 10, 20 with
    // size 5, 6 gives 10, 20, 15, 26, and Width() returns 5 again.
    CRect(POINT point, SIZE size) : RECT{point.x, point.y, point.x + size.cx, point.y + size.cy} {}
    // The corners are stored as given, without sorting; if they are swapped, Width() and Height()
    // come out negative.
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // Copies of the corners; change a corner through the fields or SetRect.
    const CPoint TopLeft() const { return CPoint(left, top); }
    const CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the fraction toward zero: edges 1 and 4 give 2, edges -4 and -1 give
    // -2. The edges are added before halving, so their sum must fit the type as well.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // Lets a CRect be passed directly to functions taking a rectangle pointer. The pointer refers
    // to this object, so writes through it change the rectangle and it must not outlive it.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // The leading :: is needed here and in the wrappers below: without it the name would resolve
    // to the member itself, which hides the free function.
    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    // Stricter than empty: 5, 5, 5, 5 is empty but not null.
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    BOOL PtInRect(POINT point) const { return ::PtInRect(this, point); }

    void SetRect(int x1, int y1, int x2, int y2) { ::SetRect(this, x1, y1, x2, y2); }
    void SetRect(POINT topLeft, POINT bottomRight)
    {
        SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    void SetRectEmpty() { ::SetRectEmpty(this); }
    // The result is dropped, so the FALSE for a null source does not reach the caller.
    void CopyRect(LPCRECT lpSrcRect) { ::CopyRect(this, lpSrcRect); }
    BOOL EqualRect(LPCRECT lpRect) const { return ::EqualRect(this, lpRect); }

    void InflateRect(int x, int y) { ::InflateRect(this, x, y); }
    void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
    // The four fields are margins for the matching sides, not a position. The pointer is read
    // without a check and must not be null.
    void InflateRect(LPCRECT lpRect)
    {
        InflateRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }
    // Positive margins move each side outward: 10, 10, 20, 20 with margins 1, 2, 3, 4 becomes 9,
    // 8, 23, 24.
    void InflateRect(int l, int t, int r, int b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    void DeflateRect(int x, int y) { InflateRect(-x, -y); }
    void DeflateRect(SIZE size) { InflateRect(-size.cx, -size.cy); }
    void DeflateRect(LPCRECT lpRect)
    {
        DeflateRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }
    // Nothing stops the sides from crossing: left 0 and right 10 deflated by 6 on each side become
    // 6 and 4, a width of -2.
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }

    void OffsetRect(int x, int y) { ::OffsetRect(this, x, y); }
    void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
    void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
    void NormalizeRect();

    // The sources may be this rectangle itself.
    BOOL IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2) { return ::IntersectRect(this, lpRect1, lpRect2); }
    BOOL UnionRect(LPCRECT lpRect1, LPCRECT lpRect2) { return ::UnionRect(this, lpRect1, lpRect2); }
    BOOL SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2)
    {
        return ::SubtractRect(this, lpRectSrc1, lpRectSrc2);
    }

    bool operator==(const RECT& rect) const { return ::EqualRect(this, &rect) != FALSE; }
    // Two CRects compare without the base conversion, so the reversed C++20 candidate never ties with this one.
    bool operator==(const CRect& rect) const { return ::EqualRect(this, &rect) != FALSE; }
    bool operator!=(const RECT& rect) const { return !(*this == rect); }
    void operator+=(POINT point) { OffsetRect(point); }
    void operator+=(SIZE size) { OffsetRect(size); }
    // A rectangle operand grows the sides, whereas a point or size operand moves the whole
    // rectangle.
    void operator+=(LPCRECT lpRect) { InflateRect(lpRect); }
    void operator-=(POINT point) { OffsetRect(-point.x, -point.y); }
    void operator-=(SIZE size) { OffsetRect(-size.cx, -size.cy); }
    void operator-=(LPCRECT lpRect) { DeflateRect(lpRect); }
    // This rectangle is both destination and first source, so the free function has to cope with
    // that overlap. Without a common area it ends up all zero.
    void operator&=(const RECT& rect) { IntersectRect(this, &rect); }
    void operator|=(const RECT& rect) { UnionRect(this, &rect); }

    // Works on a copy through the compound operator, so this rectangle stays unchanged; the next
    // three operators do the same.
    CRect operator+(POINT point) const
    {
        CRect r(*this);
        r += point;
        return r;
    }
    CRect operator-(POINT point) const
    {
        CRect r(*this);
        r -= point;
        return r;
    }
    CRect operator+(SIZE size) const
    {
        CRect r(*this);
        r += size;
        return r;
    }
    CRect operator-(SIZE size) const
    {
        CRect r(*this);
        r -= size;
        return r;
    }
    // For example, 0, 0, 10, 10 and 5, 5, 20, 20 give 5, 5, 10, 10.
    CRect operator&(const RECT& rect2) const
    {
        CRect r;
        r.IntersectRect(this, &rect2);
        return r;
    }
    // The result can cover area in neither source: 0, 0, 10, 10 and 20, 20, 30, 30 give 0, 0, 30,
    // 30.
    CRect operator|(const RECT& rect2) const
    {
        CRect r;
        r.UnionRect(this, &rect2);
        return r;
    }
};
