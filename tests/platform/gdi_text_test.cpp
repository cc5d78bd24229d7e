// Text: DrawText placement flags judged by where the ink lands, mnemonic prefixes, measuring, and fonts.
#include "afxgdi.h"
#include "gdi_testutil.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

#include <cstring>

namespace
{
// The fields not set here stay zero. The sign of height picks its meaning: negative asks for an em
// height in pixels, positive for a cell height.
LOGFONT ArialLogFont(LONG height, LONG weight = FW_NORMAL, const char* face = "Arial")
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    // Ink() takes any pixel that differs from the background as ink and CountOf() matches one
    // exact colour, so blended edge pixels would shift the boxes and counts.
    lf.lfQuality = NONANTIALIASED_QUALITY;
    // strncpy adds no terminator when the name fills the count; the zeroed last byte of lf
    // supplies it.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// A 200 x 40 white canvas with a 12-pixel Arial selected, black text on a transparent background.
struct TextCanvas : Canvas
{
    HFONT font;
    HGDIOBJ oldFont;
    TextCanvas() : Canvas(200, 40)
    {
        LOGFONT lf = ArialLogFont(-12);
        font = CreateFontIndirect(&lf);
        oldFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
    }
    // Runs before ~Canvas, while dc is still alive; the old font goes back first so that the font
    // is no longer selected when it is deleted.
    ~TextCanvas()
    {
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
    // Takes rc by value, so a rectangle that DrawText changes stays local. Ink() scans the whole
    // canvas, so a second Draw on one canvas would return the box of both texts; the tests take a
    // fresh TextCanvas for each case.
    QRect Draw(const char* text, UINT format, RECT rc = RECT{0, 0, 200, 40})
    {
        DrawText(dc, text, -1, &rc, format);
        return Ink();
    }
};
} // namespace

TEST(GdiText, HorizontalAlignmentFlagsPlaceTheInk)
{
    {
        TextCanvas c;
        const QRect ink = c.Draw("Hello", DT_LEFT | DT_SINGLELINE);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_LE(ink.left(), 2);
    }
    {
        TextCanvas c;
        const QRect ink = c.Draw("Hello", DT_CENTER | DT_SINGLELINE);
        // The rectangle spans 0 to 200, so its middle is 100; uneven blank margins at the ends of
        // the text can move the ink's centre a little.
        EXPECT_NEAR(ink.center().x(), 100, 3);
    }
    {
        TextCanvas c;
        const QRect ink = c.Draw("Hello", DT_RIGHT | DT_SINGLELINE);
        // The right edge of a RECT is exclusive but QRect::right() is the last ink column, so text
        // flush with 200 ends at 199 at most.
        EXPECT_GE(ink.right(), 196);
        EXPECT_LE(ink.right(), 199);
    }
}

TEST(GdiText, VerticalCentreAndBottomActOnlyWithSingleLine)
{
    {
        TextCanvas c;
        const QRect ink = c.Draw("Hg", DT_VCENTER | DT_SINGLELINE);
        // The text cell is centred, not the ink, so the span from the top of 'H' to the tail of
        // 'g' may sit some pixels off row 20.
        EXPECT_NEAR((ink.top() + ink.bottom()) / 2.0, 20, 4);
    }
    {
        TextCanvas c;
        const QRect ink = c.Draw("Hg", DT_BOTTOM | DT_SINGLELINE);
        // The tail of 'g' reaches below the baseline, so the ink comes close to the last row, 39.
        EXPECT_GE(ink.bottom(), 34);
    }
    {
        // Without DT_SINGLELINE the text stays at the top.
        TextCanvas c;
        const QRect ink = c.Draw("Hg", DT_CENTER | DT_VCENTER);
        EXPECT_LE(ink.top(), 5);
        EXPECT_NEAR(ink.center().x(), 100, 3);
    }
}

TEST(GdiText, TextIsClippedToTheRectangleUnlessNoClip)
{
    TextCanvas c;
    RECT rc{0, 0, 200, 40};
    // "WWWW" clipped to a 10-pixel-wide rectangle.
    RECT narrow{0, 0, 10, 40};
    DrawText(c.dc, "WWWW", -1, &narrow, DT_LEFT | DT_SINGLELINE);
    EXPECT_LE(c.Ink().right(), 9);
    TextCanvas d;
    DrawText(d.dc, "WWWW", -1, &narrow, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(d.Ink().right(), 20);
    (void)rc;
}

TEST(GdiText, AmpersandIsAMnemonicPrefixUnlessNoPrefix)
{
    SIZE plain{};
    QRect plainInk, prefixedInk, literalInk, doubledInk;
    {
        TextCanvas c;
        GetTextExtentPoint32(c.dc, "Hi", 2, &plain);
        plainInk = c.Draw("Hi", DT_LEFT | DT_SINGLELINE);
    }
    {
        TextCanvas c;
        prefixedInk = c.Draw("&Hi", DT_LEFT | DT_SINGLELINE);
        // The '&' is hidden: the letters land where the plain text's do; only the underline adds ink below.
        QRect letters;
        // Stopping at the plain text's last row keeps the underline out of the box.
        for (int y = 0; y <= plainInk.bottom(); ++y)
            for (int x = 0; x < 200; ++x)
                if (c.At(x, y) != RGB(255, 255, 255))
                    letters |= QRect(x, y, 1, 1);
        EXPECT_EQ(letters, plainInk);
        EXPECT_GT(prefixedInk.bottom(), plainInk.bottom());
        // The underline lies under the 'H' only.
        int under = 0;
        // "Hi" has no descender, so the lowest ink row holds the underline alone.
        for (int x = 0; x < 200; ++x)
            under += c.At(x, prefixedInk.bottom()) != RGB(255, 255, 255) ? 1 : 0;
        EXPECT_GT(under, 3);
        EXPECT_LT(under, plain.cx);
    }
    {
        TextCanvas c;
        literalInk = c.Draw("&Hi", DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        EXPECT_GT(literalInk.width(), plainInk.width() + 3);
    }
    {
        TextCanvas c;
        doubledInk = c.Draw("&&Hi", DT_LEFT | DT_SINGLELINE);
        EXPECT_EQ(doubledInk.width(), literalInk.width()); // "&&" shows one '&'
    }
}

TEST(GdiText, CalcRectMeasuresWithoutDrawing)
{
    TextCanvas c;
    SIZE ext{};
    ASSERT_TRUE(GetTextExtentPoint32(c.dc, "Hello world", 11, &ext));
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
    EXPECT_EQ(ext.cy, tm.tmHeight);
    RECT rc{10, 5, 300, 100};
    // DT_CALCRECT keeps left and top and moves the other edges: right becomes 10 + ext.cx and
    // bottom 5 + tmHeight, while the return value is the height alone.
    const int height = DrawText(c.dc, "Hello world", -1, &rc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(height, tm.tmHeight);
    EXPECT_EQ(rc.left, 10);
    EXPECT_EQ(rc.right - rc.left, ext.cx);
    EXPECT_EQ(rc.bottom - rc.top, tm.tmHeight);
    EXPECT_TRUE(c.Ink().isEmpty());

    // Word breaking: three words in a rectangle only as wide as the widest give three lines.
    SIZE widest{};
    GetTextExtentPoint32(c.dc, "three", 5, &widest);
    // Two spare pixels fit the widest word but not a second word beside it; the zero bottom shows
    // that the height is computed, not taken from the input.
    RECT wrap{0, 0, widest.cx + 2, 0};
    EXPECT_EQ(DrawText(c.dc, "one two three", -1, &wrap, DT_CALCRECT | DT_WORDBREAK), 3 * tm.tmHeight);
    EXPECT_EQ(wrap.bottom, 3 * tm.tmHeight);
    RECT lines{0, 0, 200, 0};
    EXPECT_EQ(DrawText(c.dc, "a\nb", -1, &lines, DT_CALCRECT), 2 * tm.tmHeight);
}

TEST(GdiText, EndEllipsisShortensTextThatDoesNotFit)
{
    TextCanvas c;
    SIZE full{};
    GetTextExtentPoint32(c.dc, "A rather long caption", 21, &full);
    RECT rc{0, 0, full.cx / 2, 40};
    DrawText(c.dc, "A rather long caption", -1, &rc, DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS);
    const QRect ink = c.Ink();
    EXPECT_LT(ink.right(), full.cx / 2);
    EXPECT_GT(ink.right(), full.cx / 4);
}

TEST(GdiText, OpaqueBackgroundFillsTheTextCell)
{
    TextCanvas c;
    SetBkMode(c.dc, OPAQUE);
    SetBkColor(c.dc, RGB(0, 0, 255));
    SetTextColor(c.dc, RGB(255, 255, 0));
    ASSERT_TRUE(TextOut(c.dc, 10, 10, "Hi", 2));
    SIZE ext{};
    GetTextExtentPoint32(c.dc, "Hi", 2, &ext);
    // The blue cell and the yellow letters both differ from white, so the ink box is the whole
    // cell: it starts at the TextOut point and has the measured extent.
    EXPECT_EQ(c.Ink(), QRect(10, 10, ext.cx, ext.cy));
    EXPECT_GT(c.CountOf(RGB(255, 255, 0)), 5);
}

TEST(GdiText, FontHeightRuleAndLogFontHeights)
{
    // The height is -(points * 96 / 72), rounded: 9 gives 12 exactly, 10 gives 13.33 and so 13, 16
    // gives 21.33 and so 21.
    EXPECT_EQ(PointSizeToHeight(9), -12);
    EXPECT_EQ(PointSizeToHeight(10), -13);
    EXPECT_EQ(PointSizeToHeight(12), -16);
    EXPECT_EQ(PointSizeToHeight(13), -17);
    EXPECT_EQ(PointSizeToHeight(16), -21);
    EXPECT_EQ(MulDiv(90, 96, 72 * 10), 12);
    EXPECT_EQ(MulDiv(-5, 3, 2), -8); // halves round away from zero
    EXPECT_EQ(MulDiv(1, 1, 0), -1);

    CFont point;
    // CreatePointFont counts in tenths of a point, so 90 is 9 points and must give the same -12 as
    // above.
    ASSERT_TRUE(point.CreatePointFont(90, "Arial"));
    LOGFONT lf{};
    ASSERT_TRUE(point.GetLogFont(&lf));
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_STREQ(lf.lfFaceName, "Arial");

    // A negative height is the character (em) height in pixels.
    Canvas c(4, 4);
    for (LONG h : {-12, -21})
    {
        LOGFONT l = ArialLogFont(h);
        HFONT f = CreateFontIndirect(&l);
        HGDIOBJ old = SelectObject(c.dc, f);
        TEXTMETRIC tm{};
        ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
        // Internal leading is the part of the cell beyond the em height, so taking it from
        // tmHeight leaves the requested 12 or 21 pixels.
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -h);
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        SelectObject(c.dc, old);
        DeleteObject(f);
    }
    // A positive height is the cell height (ascent + descent).
    LOGFONT cell = ArialLogFont(16);
    HFONT f = CreateFontIndirect(&cell);
    HGDIOBJ old = SelectObject(c.dc, f);
    TEXTMETRIC tm{};
    GetTextMetrics(c.dc, &tm);
    EXPECT_NEAR(tm.tmHeight, 16, 1);
    SelectObject(c.dc, old);
    DeleteObject(f);
}

TEST(GdiText, ArialFacesMeasureAsTheMetricCompatibleFace)
{
    QFont regular("Liberation Sans");
    regular.setPixelSize(12);
    QFont bold = regular;
    bold.setWeight(QFont::Bold);
    struct Case
    {
        const char* face;
        LONG weight;
        const QFont* expected;
    };
    // The second case asks for bold by face name alone: FW_NORMAL with "Arial Bold" must measure
    // like FW_BOLD with "Arial".
    const Case cases[] = {
        {"Arial", FW_NORMAL, &regular}, {"Arial Bold", FW_NORMAL, &bold}, {"Arial", FW_BOLD, &bold}};
    Canvas c(4, 4);
    const char* text = "Recorder 12:34 - Channel 16";
    for (const Case& k : cases)
    {
        LOGFONT lf = ArialLogFont(-12, k.weight, k.face);
        HFONT f = CreateFontIndirect(&lf);
        HGDIOBJ old = SelectObject(c.dc, f);
        SIZE ext{};
        GetTextExtentPoint32(c.dc, text, int(std::strlen(text)), &ext);
        EXPECT_EQ(ext.cx, QFontMetrics(*k.expected).horizontalAdvance(text)) << k.face << " " << k.weight;
        SelectObject(c.dc, old);
        DeleteObject(f);
    }
    // Bold text is wider than regular text.
    EXPECT_GT(QFontMetrics(bold).horizontalAdvance(text), QFontMetrics(regular).horizontalAdvance(text));
}
