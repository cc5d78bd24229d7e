// The skinned label: font and colours, hover with its mark, background painting, the click point.
#include "SkinStatic.h"
#include "text_sweep.h"
#include "toolkit_test_util.h"

#include <algorithm>
#include <cstring>

namespace
{
struct Rig
{
    ttest::CLogParent parent;
    CSkinStatic label;
    HWND h = nullptr;
    explicit Rig(DWORD style = SS_NOTIFY, RECT rc = RECT{20, 20, 80, 34})
    {
        EXPECT_TRUE(parent.CreateTop());
        h = ttest::MakeChild(parent, "Static", style, rc, 790, "");
        EXPECT_TRUE(label.SubclassWindow(h));
    }
    ~Rig() { parent.DestroyWindow(); }
    void SetBitmaps(COLORREF back, COLORREF mark)
    {
        label.m_bitmap[0].Attach(ttest::MakeStrip(10, 14, {back}));
        label.m_hBitmap[0] = static_cast<HBITMAP>(label.m_bitmap[0].GetSafeHandle());
        label.m_bitmap[1].Attach(ttest::MakeStrip(9, 14, {mark, RGB(1, 1, 1)}));
        label.m_hBitmap[1] = static_cast<HBITMAP>(label.m_bitmap[1].GetSafeHandle());
    }
};
} // namespace

TEST(CSkinStatic, StartsBoldArialTwelvePixelsAndSimple)
{
    CSkinStatic label;
    EXPECT_EQ(label.m_lf.lfHeight, -12);
    EXPECT_EQ(label.m_lf.lfWidth, 0);
    EXPECT_EQ(label.m_lf.lfWeight, 700);
    EXPECT_EQ(label.m_lf.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_STREQ(label.m_lf.lfFaceName, "Arial Bold");
    EXPECT_NE(label.m_font.GetSafeHandle(), nullptr);
    EXPECT_EQ(label.m_crNormal, GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(label.m_crHover, GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_NE(label.m_hBrush, nullptr);
    EXPECT_FALSE(label.m_bHover);
    EXPECT_EQ(label.m_bHoverMark, 0);

    Rig r(SS_NOTIFY | SS_CENTER);
    EXPECT_EQ(r.label.GetStyle() & SS_TYPEMASK, DWORD(SS_SIMPLE));
    EXPECT_TRUE(r.label.GetStyle() & SS_NOTIFY);
}

TEST(CSkinStatic, SetTextStyleBuildsTheFontByTheRule)
{
    struct Case
    {
        BOOL bold;
        int points;
        const char* face;
        LONG height;
        LONG weight;
        const char* stored;
    } cases[] = {
        {TRUE, 9, "Arial Bold", -12, 700, "Arial Bold"},
        {FALSE, 16, "Arial", -21, 400, "Arial"},
        {TRUE, 10, "A face name that is much longer than thirty-one", -13, 700,
         "A face name that is much longer"},
    };
    for (const Case& c : cases)
    {
        Rig r;
        r.label.SetTextStyle(0xE6D200, 0x783C3C, 0x123456, 1, c.bold, c.points, c.face);
        EXPECT_EQ(r.label.m_lf.lfHeight, c.height);
        EXPECT_EQ(r.label.m_lf.lfWeight, c.weight);
        EXPECT_EQ(r.label.m_lf.lfWidth, 0);
        EXPECT_EQ(r.label.m_lf.lfQuality, ANTIALIASED_QUALITY);
        EXPECT_STREQ(r.label.m_lf.lfFaceName, c.stored);
        EXPECT_EQ(r.label.m_crHover, COLORREF(0xE6D200));
        EXPECT_EQ(r.label.m_crNormal, COLORREF(0x783C3C));
        EXPECT_EQ(r.label.m_bHoverMark, 1);
        LOGFONT lf{};
        r.label.m_font.GetLogFont(&lf);
        EXPECT_EQ(lf.lfHeight, c.height);
    }
}

TEST(CSkinStatic, HoverFollowsThePointerWithoutAnEnabledCheck)
{
    Rig r;
    r.label.EnableWindow(FALSE);
    r.label.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_TRUE(r.label.m_bHover);
    r.label.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(r.label.m_bHover);
    // Real input: onto the label and off it.
    r.label.EnableWindow(TRUE);
    HWND top = r.parent.m_hWnd;
    zr::RouteMouse(top, zr::MouseKind::Move, wtest::ScreenOf(r.h, 5, 5), 0, 0);
    EXPECT_TRUE(r.label.m_bHover);
    zr::RouteMouse(top, zr::MouseKind::Move, wtest::ScreenOf(top, 200, 150), 0, 0);
    ASSERT_TRUE(wtest::PumpUntil([&] { return !r.label.m_bHover; }));
}

TEST(CSkinStatic, HoverMarkTakesTheRightNinePixelsOnlyWhileHovered)
{
    Rig r;
    const COLORREF back = RGB(0, 160, 0);
    const COLORREF mark = RGB(200, 0, 0);
    r.SetBitmaps(back, mark);
    r.label.m_bHoverMark = 1;
    r.label.Invalidate();
    ASSERT_TRUE(ttest::WaitForPixel(r.h, 55, 5, back)); // 60 wide: the mark would be at x 51-59
    EXPECT_EQ(ttest::SurfacePixel(r.h, 0, 0), back);

    zr::RouteMouse(r.parent.m_hWnd, zr::MouseKind::Move, wtest::ScreenOf(r.h, 2, 2), 0, 0);
    ASSERT_TRUE(ttest::WaitForPixel(r.h, 55, 5, mark));
    EXPECT_EQ(ttest::SurfacePixel(r.h, 51, 13), mark);
    EXPECT_EQ(ttest::SurfacePixel(r.h, 59, 0), mark); // frame 0 of the mark strip, unstretched
    EXPECT_EQ(ttest::SurfacePixel(r.h, 50, 5), back);

    // Without the flag the background covers everything even while hovered.
    r.label.m_bHoverMark = 0;
    r.label.Invalidate();
    ASSERT_TRUE(ttest::WaitForPixel(r.h, 55, 5, back));
}

TEST(CSkinStatic, TextColourIsTheHoverColourWhileHoveredAndRepaintsOnEveryMove)
{
    Rig r(SS_NOTIFY, RECT{20, 20, 140, 50});
    r.label.SetTextStyle(RGB(0, 210, 230), RGB(60, 60, 120), 0, 0, TRUE, 16, "Arial Bold");
    r.label.SetText("HHHH");
    ASSERT_TRUE(wtest::PumpUntil([&] { return ttest::CountSurfaceColour(r.h, RGB(60, 60, 120)) > 10; }));
    EXPECT_EQ(ttest::CountSurfaceColour(r.h, RGB(0, 210, 230)), 0);
    zr::RouteMouse(r.parent.m_hWnd, zr::MouseKind::Move, wtest::ScreenOf(r.h, 2, 2), 0, 0);
    ASSERT_TRUE(wtest::PumpUntil([&] { return ttest::CountSurfaceColour(r.h, RGB(0, 210, 230)) > 10; }));
    CString text;
    r.label.GetWindowText(text);
    EXPECT_EQ(text, "HHHH");

    // Equal colours: no visible change, but each move still asks for a repaint with erase.
    r.label.SetTextStyle(RGB(60, 60, 120), RGB(60, 60, 120), 0, 0, TRUE, 16, "Arial Bold");
    wtest::PumpFor(20);
    zr::RouteMouse(r.parent.m_hWnd, zr::MouseKind::Move, wtest::ScreenOf(r.h, 3, 3), 0, 0);
    RECT upd{};
    EXPECT_TRUE(GetUpdateRect(r.h, &upd, FALSE));
}

// A value field lit under the pointer keeps its text colour, in the skin's bold 9-point face; the hover
// mark, where it has one, shows it lit.
TEST(CSkinStatic, ALitValueKeepsItsOwnColour)
{
    const COLORREF navy = RGB(60, 60, 120), mark = RGB(200, 0, 0);
    for (BYTE bMark : {BYTE(0), BYTE(1)})
    {
        SCOPED_TRACE(int(bMark));
        Rig r(SS_NOTIFY, RECT{20, 20, 140, 34});
        r.SetBitmaps(RGB(245, 248, 251), mark);
        r.label.SetValueStyle(navy, bMark);
        r.label.SetText("HHHH");
        EXPECT_EQ(r.label.m_lf.lfHeight, -12);
        EXPECT_EQ(r.label.m_lf.lfWeight, 700);
        EXPECT_STREQ(r.label.m_lf.lfFaceName, SKIN_FONT_FACE);
        ASSERT_TRUE(wtest::PumpUntil([&] { return ttest::CountSurfaceColour(r.h, navy) > 10; }));
        const int nNavy = ttest::CountSurfaceColour(r.h, navy);
        zr::RouteMouse(r.parent.m_hWnd, zr::MouseKind::Move, wtest::ScreenOf(r.h, 2, 2), 0, 0);
        ASSERT_TRUE(
            wtest::PumpUntil([&] { return r.label.m_bHover && !GetUpdateRect(r.h, nullptr, FALSE); }));
        EXPECT_EQ(ttest::CountSurfaceColour(r.h, navy), nNavy);
        EXPECT_EQ(ttest::SurfacePixel(r.h, 115, 5) == mark, bMark == 1);
    }
}

TEST(CSkinStatic, TheClickPointIsStoredBeforeTheParentHearsOfTheClick)
{
    Rig r;
    POINT seen{-1, -1};
    r.parent.onCommand = [&](UINT code, HWND from)
    {
        if (code == STN_CLICKED && from == r.h)
            seen = r.label.m_ptClick;
    };
    wtest::Click(r.h, 17, 6);
    wtest::PumpFor(20);
    EXPECT_EQ(seen.x, 17);
    EXPECT_EQ(seen.y, 6);
}

TEST(CSkinStatic, CtlColorGivesTheBrushAndSetsTheDcOnlyForStatics)
{
    Rig r;
    r.label.SetTextStyle(RGB(1, 2, 3), RGB(4, 5, 6), 0, 0, TRUE, 9, "Arial Bold");
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SetTextColor(RGB(9, 9, 9));
    HBRUSH b = reinterpret_cast<HBRUSH>(r.label.SendMessage(
        WM_REFLECT_BASE + WM_CTLCOLOR, reinterpret_cast<WPARAM>(dc.m_hDC), CTLCOLOR_EDIT));
    EXPECT_EQ(b, r.label.m_hBrush);
    EXPECT_EQ(dc.GetTextColor(), RGB(9, 9, 9));
    b = reinterpret_cast<HBRUSH>(r.label.SendMessage(WM_REFLECT_BASE + WM_CTLCOLOR,
                                                     reinterpret_cast<WPARAM>(dc.m_hDC), CTLCOLOR_STATIC));
    EXPECT_EQ(b, r.label.m_hBrush);
    EXPECT_EQ(dc.GetTextColor(), RGB(4, 5, 6));
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
    r.label.m_bHover = TRUE;
    r.label.SendMessage(WM_REFLECT_BASE + WM_CTLCOLOR, reinterpret_cast<WPARAM>(dc.m_hDC), CTLCOLOR_STATIC);
    EXPECT_EQ(dc.GetTextColor(), RGB(1, 2, 3));
}

TEST(CSkinStatic, SetBitmapRefusesAMissingIdAndABadSlot)
{
    Rig r;
    EXPECT_FALSE(r.label.SetBitmap(0, 64999));
    EXPECT_FALSE(r.label.SetBitmap(2, 1700));
    EXPECT_FALSE(r.label.SetBitmap(-1, 1700));
    EXPECT_EQ(r.label.m_hBitmap[0], nullptr);
    CRect rc;
    r.label.GetClientRect(&rc);
    EXPECT_EQ(rc.Size(), CSize(60, 14));
}

// What a label shows of a text too wide for it: the whole text when it fits, else "..." and the longest end
// that fits, from a "/" where that end holds one (whole folder names), never half of a character.
TEST(CSkinStatic, TextEndToFitKeepsTheEndFromAFolderName)
{
    // Widths in characters, or in bytes (so that a cut could fall inside a character).
    const auto chars = [](const CString& s)
    {
        int n = 0;
        for (int i = 0; i < s.GetLength(); ++i)
            n += (BYTE(s[i]) & 0xC0) != 0x80 ? 1 : 0;
        return n;
    };
    const auto bytes = [](const CString& s) { return s.GetLength(); };
    struct Case
    {
        const char* text;
        int width;
        bool inBytes;
        const char* shown;
    };
    const Case cases[] = {
        {"/home/ann/ZR7400", 16, false, "/home/ann/ZR7400"},
        {"/home/ann/Videos/ZR7400", 20, false, ".../Videos/ZR7400"},
        {"/home/ann/Videos/ZR7400", 16, false, ".../ZR7400"},
        {"/srv/AVeryLongFolderName", 12, false, "...olderName"},
        {"/data/Überwachung", 10, false, "...wachung"},
        {"/ab/Üb", 6, true, "...Üb"},
        {"/ab/Üb", 5, true, "...b"},
        {"/abc/b/", 5, false, "...b/"},
        {"abc", 2, false, "..."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
        const CString shown =
            c.inBytes ? SkinTextEndToFit(c.text, c.width, bytes) : SkinTextEndToFit(c.text, c.width, chars);
        EXPECT_STREQ(shown, c.shown);
    }
}

// A label that shows its end draws "..." and the end of a text too wide for it, as it is, in its font and
// colour, where the label's width less its hover mark holds it; its window text stays whole.
TEST(CSkinStatic, ALabelThatShowsItsEndDrawsTheEndOfALongText)
{
    Rig r(SS_NOTIFY, RECT{20, 20, 160, 34});
    const COLORREF back = RGB(0, 160, 0);
    const COLORREF ink = RGB(60, 60, 120);
    r.SetBitmaps(back, RGB(200, 0, 0));
    r.label.SetTextStyle(RGB(0, 210, 230), ink, 0, 1, TRUE, 9, "Arial Bold");
    const CString path = "/home/ann/recordings & pictures/yard cameras/ZR7400";
    r.label.SetText(path);
    r.label.SetShowEnd(TRUE);
    r.label.UpdateWindow();

    // The picture of the expected text on the label's background.
    CClientDC screen(&r.label);
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&screen, 140, 14);
    CBitmap* pOldBmp = mem.SelectObject(&bmp);
    CFont* pOldFont = mem.SelectObject(&r.label.m_font);
    const CString shown =
        SkinTextEndToFit(path, 140 - 9, [&](const CString& s) { return mem.GetTextExtent(s).cx; });
    EXPECT_EQ(shown.Left(4), ".../");
    EXPECT_EQ(shown.Right(7), "/ZR7400");
    CRect rc(0, 0, 140, 14);
    mem.FillSolidRect(&rc, back);
    mem.SetTextColor(ink);
    mem.SetBkMode(TRANSPARENT);
    mem.DrawText(shown, &rc, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    int differ = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 140; ++x)
            differ += ttest::SurfacePixel(r.h, x, y) != (mem.GetPixel(x, y) & 0xFFFFFF) ? 1 : 0;
    mem.SelectObject(pOldFont);
    mem.SelectObject(pOldBmp);
    EXPECT_EQ(differ, 0);
    CString text;
    r.label.GetWindowText(text);
    EXPECT_EQ(text, path);
}

// A label shows its text as it is: names, titles and paths may hold an ampersand, which is drawn, not taken
// as a mark that hides itself and underlines the next character.
TEST(CSkinStatic, ALabelShowsItsTextAsItIs)
{
    Rig r(SS_NOTIFY, RECT{20, 20, 160, 34});
    const COLORREF back = RGB(0, 160, 0);
    const COLORREF ink = RGB(60, 60, 120);
    r.SetBitmaps(back, RGB(200, 0, 0));
    r.label.SetTextStyle(ink, ink, 0, 0, TRUE, 9, "Arial Bold");
    for (const char* text : {"R&D yard", "Door <&> ü", "&&"})
    {
        SCOPED_TRACE(text);
        r.label.SetText(text);
        r.label.UpdateWindow();
        // The pictures of the text drawn plainly and with mnemonic marks, on the label's background.
        const auto picture = [&](UINT extra)
        {
            CClientDC screen(&r.label);
            CDC mem;
            mem.CreateCompatibleDC(&screen);
            CBitmap bmp;
            bmp.CreateCompatibleBitmap(&screen, 140, 14);
            CBitmap* pOldBmp = mem.SelectObject(&bmp);
            CFont* pOldFont = mem.SelectObject(&r.label.m_font);
            CRect rc(0, 0, 140, 14);
            mem.FillSolidRect(&rc, back);
            mem.SetTextColor(ink);
            mem.SetBkMode(TRANSPARENT);
            mem.DrawText(text, &rc, DT_LEFT | DT_TOP | DT_SINGLELINE | extra);
            std::vector<COLORREF> px;
            for (int y = 0; y < 14; ++y)
                for (int x = 0; x < 140; ++x)
                    px.push_back(mem.GetPixel(x, y) & 0xFFFFFF);
            mem.SelectObject(pOldFont);
            mem.SelectObject(pOldBmp);
            return px;
        };
        const std::vector<COLORREF> plain = picture(DT_NOPREFIX);
        ASSERT_NE(plain, picture(0)) << "the text reads otherwise with mnemonic marks";
        int differ = 0;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 140; ++x)
                differ += ttest::SurfacePixel(r.h, x, y) != plain[size_t(140 * y + x)] ? 1 : 0;
        EXPECT_EQ(differ, 0);
    }
}

// A disabled label's grey is chosen for the field it stands on, whatever its own colour: on the light content
// grey, on the dark chrome, and on the mid fields (the menus' disabled flat, a command button's blue, a mid
// grey) where a grey chosen by the text's colour alone would not stand out.
TEST(CSkinStatic, ADisabledLabelReadsOnTheFieldItStandsOn)
{
    const struct
    {
        const char* name;
        COLORREF field;
        COLORREF text;
    } cases[] = {
        {"navy on the content grey", RGB(230, 235, 241), RGB(60, 60, 120)},
        {"light cyan on the chrome", RGB(30, 40, 56), RGB(216, 241, 251)},
        {"white on the menus' disabled flat", RGB(96, 104, 116), RGB(255, 255, 255)},
        {"white on a command button's blue", RGB(58, 110, 165), RGB(255, 255, 255)},
        {"black on a mid grey", RGB(150, 160, 170), RGB(0, 0, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_GE(zrtest::ContrastRatio(c.text, c.field), zrtest::TextSweep::kMinContrast)
            << "the label reads while enabled";
        ttest::CLogParent parent;
        ASSERT_TRUE(parent.CreateTop(300, 60));
        CSkinStatic label;
        ASSERT_TRUE(label.SubclassWindow(
            ttest::MakeChild(parent, "Static", 0, RECT{10, 10, 160, 30}, 791, "Disabled")));
        label.m_bitmap[0].Attach(ttest::MakeStrip(10, 14, {c.field}));
        label.m_hBitmap[0] = static_cast<HBITMAP>(label.m_bitmap[0].GetSafeHandle());
        label.SetTextStyle(c.text, c.text, 0, 0, TRUE, 9, "Arial Bold");
        label.EnableWindow(FALSE);
        zrtest::TextSweep sweep;
        sweep.Check("label", &parent);
        sweep.ExpectAllRead();
        parent.DestroyWindow();
    }
}

// A label's line breaks are kept, enabled or disabled: its second line shows under the first, and both looks
// lay the text out alike.
TEST(CSkinStatic, ALabelWithLineBreaksShowsItsLinesEnabledOrDisabled)
{
    const COLORREF field = RGB(230, 235, 241);
    Rig r(SS_NOTIFY, RECT{20, 20, 160, 60});
    r.SetBitmaps(field, field);
    r.label.SetTextStyle(RGB(60, 60, 120), RGB(60, 60, 120), 0, 0, TRUE, 9, "Arial Bold");
    r.label.SetText("First line\nSecond");
    // The ink of the rows from y0 on: the pixels that are not the field, and where they end to the right.
    auto ink = [&](int y0, int y1, int* pRight)
    {
        int n = 0;
        *pRight = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 140; ++x)
                if (ttest::SurfacePixel(r.h, x, y) != field)
                {
                    ++n;
                    *pRight = std::max(*pRight, x);
                }
        return n;
    };
    for (BOOL bEnabled : {TRUE, FALSE})
    {
        SCOPED_TRACE(bEnabled ? "enabled" : "disabled");
        r.label.EnableWindow(bEnabled);
        ASSERT_TRUE(wtest::PumpUntil([&] { return !GetUpdateRect(r.h, nullptr, FALSE); }));
        int nFirstRight = 0, nSecondRight = 0;
        EXPECT_GT(ink(0, 14, &nFirstRight), 20) << "the first line";
        EXPECT_GT(ink(16, 40, &nSecondRight), 20) << "the second line, under the first";
        EXPECT_LT(nSecondRight, nFirstRight) << "\"Second\" is shorter than \"First line\"";
    }
}
