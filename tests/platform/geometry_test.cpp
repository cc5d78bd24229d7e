/*
 * Checks rectangle, point and size arithmetic through the free functions that take RECT pointers
 * and through the CRect, CPoint and CSize members and operators. One table drives the intersect,
 * union and subtract checks; other tests change a rectangle step by step, so an expected value
 * often depends on the calls before it. Right and bottom edges are exclusive. A small printer and
 * an equality predicate let failed table checks show the edges.
 */
#include "afxgeom.h"

#include <gtest/gtest.h>

#include <ostream>

static std::ostream& operator<<(std::ostream& os, const RECT& r)
{
    return os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
// Wraps the pointer-taking EqualRect so that it can serve as the predicate of EXPECT_PRED2, which
// passes the rectangles themselves.
static bool Same(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != FALSE;
}

// Subtracting gives a smaller rectangle only when b spans a's full width or height and reaches one
// of its edges. In "cut left" b covers the full height and columns 0 to 2, leaving {3,0,10,10};
// "overlap" would leave an L shape and "hole" two pieces, so a comes back whole.
TEST(Geometry, IntersectUnionSubtractTable)
{
    // Each function reports TRUE exactly when its result is not empty; an empty result is all zero.
    const struct
    {
        const char* what;
        RECT a, b, inter, uni, sub;
    } cases[] = {
        // clang-format off
        // what        a                b                intersect         union           subtract
        {"overlap",    {0,0,10,10},     {5,5,15,15},     {5,5,10,10},      {0,0,15,15},    {0,0,10,10}},
        {"disjoint",   {0,0,10,10},     {20,20,30,30},   {0,0,0,0},        {0,0,30,30},    {0,0,10,10}},
        {"touching",   {0,0,10,10},     {10,0,20,10},    {0,0,0,0},        {0,0,20,10},    {0,0,10,10}},
        {"contained",  {0,0,10,10},     {2,2,4,4},       {2,2,4,4},        {0,0,10,10},    {0,0,10,10}},
        {"covers",     {2,2,4,4},       {0,0,10,10},     {2,2,4,4},        {0,0,10,10},    {0,0,0,0}},
        {"cut left",   {0,0,10,10},     {-5,-1,3,11},    {0,0,3,10},       {-5,-1,10,11},  {3,0,10,10}},
        {"cut bottom", {0,0,10,10},     {0,6,10,20},     {0,6,10,10},      {0,0,10,20},    {0,0,10,6}},
        {"hole",       {0,0,10,10},     {3,-1,6,11},     {3,0,6,10},       {0,-1,10,11},   {0,0,10,10}},
        {"empty b",    {0,0,10,10},     {5,5,5,9},       {0,0,0,0},        {0,0,10,10},    {0,0,10,10}},
        {"both empty", {3,3,3,3},       {1,1,0,0},       {0,0,0,0},        {0,0,0,0},      {0,0,0,0}},
        {"negative",   {-20,-20,-5,-5}, {-10,-30,0,-10}, {-10,-20,-5,-10}, {-20,-30,0,-5}, {-20,-20,-5,-5}},
        // clang-format on
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starting from 99s shows that an empty result is written as zeros, not left untouched.
        RECT out{99, 99, 99, 99};
        EXPECT_EQ(IntersectRect(&out, &c.a, &c.b), !IsRectEmpty(&c.inter));
        EXPECT_PRED2(Same, out, c.inter) << out;
        out = RECT{99, 99, 99, 99};
        EXPECT_EQ(UnionRect(&out, &c.a, &c.b), !IsRectEmpty(&c.uni));
        EXPECT_PRED2(Same, out, c.uni) << out;
        out = RECT{99, 99, 99, 99};
        EXPECT_EQ(SubtractRect(&out, &c.a, &c.b), !IsRectEmpty(&c.sub));
        EXPECT_PRED2(Same, out, c.sub) << out;

        // The members give the same results, also when the target is a source.
        CRect m(c.a);
        // m is target and first source at once, so its edges must be read before they are
        // overwritten.
        EXPECT_EQ(m.IntersectRect(m, &c.b), !IsRectEmpty(&c.inter));
        EXPECT_PRED2(Same, m, c.inter) << m;
        EXPECT_PRED2(Same, CRect(c.a) & c.b, c.inter);
        EXPECT_PRED2(Same, CRect(c.a) | c.b, c.uni);
    }
}

TEST(Geometry, PtInRectExcludesRightAndBottom)
{
    const RECT r{10, 20, 30, 40};
    const struct
    {
        POINT pt;
        BOOL in;
    } cases[] = {
        {{10, 20}, TRUE}, {{29, 39}, TRUE},  {{30, 20}, FALSE}, {{10, 40}, FALSE},
        {{9, 25}, FALSE}, {{15, 19}, FALSE}, {{20, 30}, TRUE},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(PtInRect(&r, c.pt), c.in) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(CRect(r).PtInRect(c.pt), c.in);
    }
    EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));
}

TEST(Geometry, FreeFunctionsEditInPlace)
{
    RECT r;
    EXPECT_TRUE(SetRect(&r, 1, 2, 11, 22));
    EXPECT_TRUE(OffsetRect(&r, -1, 3));
    EXPECT_PRED2(Same, r, (RECT{0, 5, 10, 25}));
    // x grows by 2 on each side and y shrinks by 1: {0,5,10,25} becomes {-2,6,12,24}.
    EXPECT_TRUE(InflateRect(&r, 2, -1));
    EXPECT_PRED2(Same, r, (RECT{-2, 6, 12, 24}));
    RECT copy;
    EXPECT_TRUE(CopyRect(&copy, &r));
    EXPECT_TRUE(EqualRect(&copy, &r));
    EXPECT_FALSE(IsRectEmpty(&r));
    EXPECT_TRUE(SetRectEmpty(&r));
    EXPECT_TRUE(IsRectEmpty(&r));
    EXPECT_FALSE(EqualRect(&copy, &r));
    EXPECT_FALSE(SetRect(nullptr, 0, 0, 1, 1));
    EXPECT_FALSE(IntersectRect(nullptr, &r, &copy));
    EXPECT_TRUE(IsRectEmpty(nullptr));
}

TEST(Geometry, CRectMembers)
{
    CRect r(10, 20, 50, 80);
    EXPECT_EQ(r.Width(), 40);
    EXPECT_EQ(r.Height(), 60);
    EXPECT_EQ(r.Size(), CSize(40, 60));
    EXPECT_EQ(r.TopLeft(), CPoint(10, 20));
    EXPECT_EQ(r.BottomRight(), CPoint(50, 80));
    EXPECT_EQ(r.CenterPoint(), CPoint(30, 50));
    EXPECT_FALSE(r.IsRectEmpty());
    EXPECT_FALSE(r.IsRectNull());

    CRect d(r);
    d.DeflateRect(5, 10);
    EXPECT_EQ(d, CRect(15, 30, 45, 70));
    // Four arguments move each edge outward by its own amount: 15 - 1, 30 - 2, 45 + 3, 70 + 4.
    d.InflateRect(1, 2, 3, 4);
    EXPECT_EQ(d, CRect(14, 28, 48, 74));
    d.DeflateRect(CRect(1, 2, 3, 4));
    EXPECT_EQ(d, CRect(15, 30, 45, 70));
    d.OffsetRect(CPoint(-15, -30));
    EXPECT_EQ(d, CRect(0, 0, 30, 40));
    d += CSize(1, 1);
    d -= CPoint(2, 2);
    EXPECT_EQ(d, CRect(-1, -1, 29, 39));
    EXPECT_EQ(d + CPoint(1, 1), CRect(0, 0, 30, 40));
    EXPECT_NE(d, r);

    // Swapped edges count as empty until NormalizeRect exchanges them.
    CRect n(50, 80, 10, 20);
    EXPECT_TRUE(n.IsRectEmpty());
    n.NormalizeRect();
    EXPECT_EQ(n, r);

    CRect z;
    EXPECT_TRUE(z.IsRectNull());
    z.SetRect(CPoint(1, 2), CPoint(3, 4));
    EXPECT_EQ(z, CRect(1, 2, 3, 4));
    z.CopyRect(r);
    EXPECT_TRUE(z.EqualRect(r));
    z.SetRectEmpty();
    EXPECT_TRUE(z.IsRectNull());

    CRect a(0, 0, 10, 10);
    a &= CRect(5, 5, 20, 20);
    EXPECT_EQ(a, CRect(5, 5, 10, 10));
    // The union is the bounding box, so the gap between the small rectangle and a is filled in.
    a |= CRect(0, 0, 1, 1);
    EXPECT_EQ(a, CRect(0, 0, 10, 10));

    // Conversions for the pointer-taking functions.
    LPCRECT pc = r;
    EXPECT_EQ(pc->right, 50);
    EXPECT_EQ(CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 4, 6));
}

TEST(Geometry, PointsAndSizes)
{
    CPoint p(3, 4);
    p += CSize(1, 1);
    EXPECT_EQ(p, CPoint(4, 5));
    // Taking a point from a point gives a size; taking a size from a point gives a point.
    EXPECT_EQ(p - CPoint(1, 2), CSize(3, 3));
    EXPECT_EQ(p - CSize(4, 5), CPoint(0, 0));
    EXPECT_EQ(-p, CPoint(-4, -5));
    p.Offset(-4, -5);
    EXPECT_EQ(p, CPoint());
    // The packed value holds x in the low word and y in the high word; each must be read as a
    // signed 16-bit number, or -3 would come out as 65533.
    EXPECT_EQ(CPoint(MAKELONG(-3, 7)), CPoint(-3, 7));
    CSize s(2, 3);
    s -= CSize(5, 1);
    EXPECT_EQ(s, CSize(-3, 2));
    EXPECT_NE(s, CSize(3, 2));
}
