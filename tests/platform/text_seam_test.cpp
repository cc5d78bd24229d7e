// The test seam of the text drawing: what it tells of each text drawn (the window, the text as asked and as
// drawn, its colour, its box, the ink its glyphs would have unclipped and the colours behind the glyphs as
// the screen composes them).
#include "afxwin.h"
#include "gdi_testutil.h"
#include "window_test_util.h"

#include "texts_drawn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{
// A window that paints what its test asks, in its erase handler (no default erase).
class CPaintWnd : public CWnd
{
public:
    std::function<void(CDC*)> paint;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC)
    {
        if (paint)
            paint(pDC);
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintWnd, CWnd)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CFont* NewFont(CFont& font, LONG height)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_BOLD;
    std::strncpy(lf.lfFaceName, "Arial", LF_FACESIZE - 1);
    font.CreateFontIndirect(&lf);
    return &font;
}

int CountOf(const std::vector<COLORREF>& colours, COLORREF c)
{
    int n = 0;
    for (COLORREF x : colours)
        n += x == c ? 1 : 0;
    return n;
}

constexpr COLORREF kParentBlue = RGB(30, 40, 80);
constexpr COLORREF kSiblingGreen = RGB(20, 140, 60);
constexpr COLORREF kOwnGrey = RGB(220, 220, 220);
} // namespace

// A transparent label's text is told over what the screen shows under it: its own painting where it painted,
// else the sibling stacked below it, else its parent.
TEST(TextSeam, BehindTheGlyphsIsWhatTheScreenComposesUnderThem)
{
    zrtest::TextsDrawn seam;
    CPaintWnd parent, below, label;
    parent.paint = [](CDC* pDC) { pDC->FillSolidRect(0, 0, 300, 100, kParentBlue); };
    below.paint = [](CDC* pDC) { pDC->FillSolidRect(0, 0, 100, 40, kSiblingGreen); };
    CFont font;
    label.paint = [&](CDC* pDC)
    {
        pDC->FillSolidRect(0, 0, 80, 40, kOwnGrey);
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(RGB(255, 255, 255));
        CFont* pOld = pDC->SelectObject(NewFont(font, -16));
        pDC->TextOut(4, 10, "own");
        pDC->TextOut(104, 10, "sib");
        pDC->TextOut(204, 10, "par");
        pDC->SelectObject(pOld);
    };
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr));
    // The label is created first, so it is stacked on top of the sibling created after it.
    ASSERT_TRUE(label.Create(nullptr, "label", WS_CHILD | WS_VISIBLE, CRect(0, 20, 300, 60), &parent, 1));
    ASSERT_TRUE(below.Create(nullptr, "below", WS_CHILD | WS_VISIBLE, CRect(100, 20, 200, 60), &parent, 2));
    // Windows paint top first: the second painting finds the sibling below as the first one left it.
    for (int i = 0; i < 2; ++i)
        parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);

    const struct
    {
        const char* text;
        COLORREF behind;
    } cases[] = {{"own", kOwnGrey}, {"sib", kSiblingGreen}, {"par", kParentBlue}};
    for (const auto& c : cases)
    {
        zr::TextDrawn t;
        ASSERT_TRUE(seam.Find(c.text, &t)) << c.text;
        EXPECT_EQ(t.hWnd, label.m_hWnd);
        EXPECT_TRUE(t.bOnWindow);
        EXPECT_EQ(t.colour, RGB(255, 255, 255));
        ASSERT_FALSE(t.behind.empty()) << c.text;
        EXPECT_EQ(CountOf(t.behind, c.behind), int(t.behind.size())) << c.text;
    }
    parent.DestroyWindow();
}

// The box is the text's rectangle within what its window shows; the ink is where the glyphs would go with
// nothing clipped, so a font too tall for its box shows below it, and an ellipsis shortens what is drawn.
TEST(TextSeam, BoxAndInkTellATextCutByItsRectangle)
{
    zrtest::TextsDrawn seam;
    Canvas canvas(200, 60);
    CFont font;
    HGDIOBJ old = SelectObject(canvas.dc, NewFont(font, -21)->GetSafeHandle());
    SetBkMode(canvas.dc, TRANSPARENT);
    RECT month{10, 10, 59, 29};
    DrawText(canvas.dc, "Aug", -1, &month, DT_CENTER | DT_VCENTER);
    RECT narrow{10, 30, 50, 55};
    DrawText(canvas.dc, "September", -1, &narrow, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    SelectObject(canvas.dc, old);

    zr::TextDrawn t;
    ASSERT_TRUE(seam.Find("Aug", &t));
    EXPECT_EQ(t.hWnd, nullptr) << "a bitmap drawn outside a paint belongs to no window";
    EXPECT_FALSE(t.bOnWindow);
    EXPECT_EQ(t.box.top, 10);
    EXPECT_EQ(t.box.bottom, 29);
    EXPECT_GT(t.ink.bottom, t.box.bottom) << "the g's tail lies below the 19-pixel box";
    EXPECT_GE(t.ink.top, t.box.top);
    EXPECT_EQ(t.shown, "Aug");

    ASSERT_TRUE(seam.Find("September", &t));
    EXPECT_EQ(t.shown.substr(t.shown.size() - 3), "...");
    EXPECT_LT(t.shown.size(), std::string("September").size());
    EXPECT_LE(t.ink.right, t.box.right);
}

// A child that reaches past its parent's client area shows only the part inside it: its texts' box ends
// there.
TEST(TextSeam, TheBoxEndsWhereTheParentsStopShowingTheWindow)
{
    zrtest::TextsDrawn seam;
    CPaintWnd parent, child;
    parent.paint = [](CDC* pDC) { pDC->FillSolidRect(0, 0, 100, 50, kParentBlue); };
    CFont font;
    child.paint = [&](CDC* pDC)
    {
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(RGB(255, 255, 255));
        CFont* pOld = pDC->SelectObject(NewFont(font, -12));
        CRect rc(0, 0, 120, 20);
        pDC->DrawText("reaching out", &rc, DT_SINGLELINE | DT_RIGHT);
        pDC->SelectObject(pOld);
    };
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 100, 50, nullptr, nullptr));
    ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(20, 10, 140, 30), &parent, 1));
    parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);

    zr::TextDrawn t;
    ASSERT_TRUE(seam.Find("reaching out", &t));
    EXPECT_EQ(t.box.left, 0);
    EXPECT_EQ(t.box.right, 80) << "the parent shows the child's first 80 pixels";
    EXPECT_GT(t.ink.right, t.box.right);
    parent.DestroyWindow();
}

// The text as asked comes without DrawText's mnemonic marks ("&&" is one "&"), unless DT_NOPREFIX, and only
// the characters the caller counted; TextOut has no marks. What is shown follows the layout.
TEST(TextSeam, TheTextAsAskedIsTheCallersWithoutItsMnemonicMarks)
{
    zrtest::TextsDrawn seam;
    Canvas canvas(300, 60);
    CFont font;
    HGDIOBJ old = SelectObject(canvas.dc, NewFont(font, -12)->GetSafeHandle());
    const struct
    {
        const char* draw;
        int count; // -1: to its end; DrawText's count, TextOut's when bTextOut
        UINT format;
        bool bTextOut;
        const char* text;
        const char* shown;
    } cases[] = {
        {"&Play", -1, DT_SINGLELINE, false, "Play", "Play"},
        {"Save && E&xit", -1, DT_SINGLELINE, false, "Save & Exit", "Save & Exit"},
        {"&Play", -1, DT_SINGLELINE | DT_NOPREFIX, false, "&Play", "&Play"},
        {"Playback", 4, DT_SINGLELINE, false, "Play", "Play"},
        {"One &line\nTwo", -1, 0, false, "One line\nTwo", "One line\nTwo"},
        {"&Play", 5, 0, true, "&Play", "&Play"},
    };
    for (const auto& c : cases)
    {
        if (c.bTextOut)
            TextOut(canvas.dc, 4, 4, c.draw, c.count);
        else
        {
            RECT rc{4, 4, 296, 56};
            DrawText(canvas.dc, c.draw, c.count, &rc, c.format);
        }
    }
    SelectObject(canvas.dc, old);
    const std::vector<zr::TextDrawn> texts = seam.Take();
    ASSERT_EQ(texts.size(), std::size(cases));
    for (size_t i = 0; i < texts.size(); ++i)
    {
        SCOPED_TRACE(cases[i].draw);
        EXPECT_EQ(texts[i].text, cases[i].text);
        EXPECT_EQ(texts[i].shown, cases[i].shown);
    }
}

// For each pixel behind the glyphs the seam tells the colour the glyphs left there, and the font's pixel
// size: a large bold text's strokes reach its colour, a 7-point regular one's thin strokes never do.
TEST(TextSeam, TheGlyphsPixelsTellWhatTheStrokesReach)
{
    const struct
    {
        LONG height;
        LONG weight;
        bool bReachesColour;
    } cases[] = {{-21, FW_BOLD, true}, {PointSizeToHeight(7), FW_NORMAL, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.height);
        zrtest::TextsDrawn seam;
        Canvas canvas(200, 60); // white
        LOGFONT lf{};
        lf.lfHeight = c.height;
        lf.lfWeight = c.weight;
        lf.lfQuality = ANTIALIASED_QUALITY;
        std::strncpy(lf.lfFaceName, "Arial", LF_FACESIZE - 1);
        HFONT font = CreateFontIndirect(&lf);
        HGDIOBJ old = SelectObject(canvas.dc, font);
        SetBkMode(canvas.dc, TRANSPARENT);
        SetTextColor(canvas.dc, RGB(0, 0, 0));
        TextOut(canvas.dc, 10, 10, "Alarm", 5);
        SelectObject(canvas.dc, old);
        DeleteObject(font);

        zr::TextDrawn t;
        ASSERT_TRUE(seam.Find("Alarm", &t));
        EXPECT_EQ(t.pixelSize, -c.height);
        ASSERT_EQ(t.drawn.size(), t.behind.size());
        ASSERT_FALSE(t.drawn.empty());
        EXPECT_EQ(CountOf(t.behind, RGB(255, 255, 255)), int(t.behind.size()));
        EXPECT_EQ(CountOf(t.drawn, RGB(0, 0, 0)) > 0, c.bReachesColour);
        for (COLORREF d : t.drawn)
            EXPECT_NE(d, RGB(255, 255, 255)) << "only pixels the glyphs changed";
    }
}
