// The reading check's own rules (tests/text_sweep.h) on windows made for them: glyphs under a window stacked
// above their own show cut, and a text of 7 points or less reads by the pixels its glyphs left, not by its
// colour.
#include "SkinStatic.h"
#include "text_sweep.h"
#include "toolkit_test_util.h"

namespace
{
constexpr COLORREF kField = RGB(230, 235, 241);

// A top-level window with one label on a field of kField, as the pages make their captions and legends, and
// what the sweep finds in it.
struct LabelScene
{
    ttest::CLogParent parent;
    CSkinStatic label;
    std::string findings;

    LabelScene(const RECT& rc, int id, const char* pszText, COLORREF colour, BOOL bBold, int nPoints)
    {
        EXPECT_TRUE(parent.CreateTop(300, 60));
        EXPECT_TRUE(label.SubclassWindow(ttest::MakeChild(parent, "Static", 0, rc, id, pszText)));
        label.m_bitmap[0].Attach(ttest::MakeStrip(10, 14, {kField}));
        label.m_hBitmap[0] = static_cast<HBITMAP>(label.m_bitmap[0].GetSafeHandle());
        label.SetTextStyle(colour, colour, 0, 0, bBold, nPoints, bBold ? "Arial Bold" : "Arial");
    }
    ~LabelScene() { parent.DestroyWindow(); }
    void Sweep()
    {
        zrtest::TextSweep sweep;
        sweep.Check("scene", &parent);
        findings = sweep.Report();
    }
    bool Found(const std::string& part) const { return findings.find(part) != std::string::npos; }
};
} // namespace

// A caption stacked above an address field that reaches under it: the field's digits are cut where they lie
// under the caption, and read whole where they stand clear of it or the caption is hidden.
TEST(TextSweepRules, GlyphsUnderAWindowStackedAboveTheirsAreCut)
{
    const struct
    {
        const char* name;
        DWORD editStyle;
        bool bCaptionShown;
        bool bCut;
    } cases[] = {
        {"digits from the left edge, under the caption", 0, true, true},
        {"digits centred, clear of it", ES_CENTER, true, false},
        {"the caption hidden", 0, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made first, the caption lies above the field made after it.
        LabelScene scene(RECT{10, 13, 160, 27}, 794, "Server", RGB(90, 90, 120), TRUE, 9);
        CEdit field;
        ASSERT_TRUE(
            field.Create(WS_CHILD | WS_VISIBLE | c.editStyle, CRect(154, 10, 211, 29), &scene.parent, 1));
        field.SetWindowText("192");
        scene.label.ShowWindow(c.bCaptionShown ? SW_SHOW : SW_HIDE);
        scene.Sweep();
        EXPECT_EQ(scene.Found("\"192\": cut: glyphs"), c.bCut) << scene.findings;
        EXPECT_EQ(scene.Found("lie under CLogParent > CSkinStatic 794"), c.bCut) << scene.findings;
        EXPECT_FALSE(scene.Found("\"Server\"")) << scene.findings;
    }
}

// The thin strokes of a 7-point regular font cover few pixels whole: a navy that reads at 9 points falls
// short as drawn, while the bold strokes of the same size reach a darker navy's contrast. A larger font is
// judged by its colour.
TEST(TextSweepRules, SmallTextReadsByThePixelsItsGlyphsLeft)
{
    const struct
    {
        const char* name;
        COLORREF colour;
        BOOL bBold;
        int nPoints;
        bool bReads;
    } cases[] = {
        {"7 points, regular, the captions' grey-blue", RGB(90, 90, 120), FALSE, 7, false},
        {"7 points, bold, the values' navy", RGB(60, 60, 120), TRUE, 7, true},
        {"9 points, regular, the captions' grey-blue", RGB(90, 90, 120), FALSE, 9, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_GE(zrtest::ContrastRatio(c.colour, kField), zrtest::TextSweep::kMinContrast)
            << "every colour reads by its nominal contrast";
        LabelScene scene(RECT{10, 10, 67, 22}, 824, "Normal", c.colour, c.bBold, c.nPoints);
        scene.Sweep();
        EXPECT_EQ(scene.Found("\"Normal\": contrast"), !c.bReads) << scene.findings;
        EXPECT_EQ(scene.Found("as drawn"), !c.bReads) << scene.findings;
    }
}
