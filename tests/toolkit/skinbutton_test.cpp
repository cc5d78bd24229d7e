// The bitmap push buttons: state tables, hover, cursors, notifications in order, painting of frames,
// captions and marker dots, tooltips and bitmaps from the resource module.
#include "SkinButton.h"
#include "toolkit_test_util.h"

#include "texts_drawn.h"

#include <cstdlib>
#include <memory>

namespace
{
// Size of the test button and of each frame in its strip. Other numbers lean on it: points such as
// (3,3) and (5,5) fall on the button, (150,150) in the parent falls beside it, and the marker dot
// boxes further down reach x 34 and y 24, so they need at least this much room.
const int kW = 40;
const int kH = 30;

enum class Ev
{
    Move,
    Leave
};

// Sends the message straight to the button's window procedure, so the new state can be read as
// soon as this returns. No real pointer is involved, and a move lands at (3,3), inside the button.
void Send(CWnd& b, Ev e)
{
    if (e == Ev::Move)
        b.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    else
        b.SendMessage(WM_MOUSELEAVE, 0, 0);
}

// A parent with one button of type T subclassed from a template push button, strip of eight frames attached.
template <class T> struct Rig
{
    // Declared before the button, so the button object is destroyed first and the parent object
    // outlives it.
    ttest::CLogParent parent;
    T button;
    HWND h = nullptr;
    // Pass false when the test loads its own bitmap or looks at the caption alone; m_bitmap then
    // starts empty.
    explicit Rig(bool strip = true)
    {
        EXPECT_TRUE(parent.CreateTop());
        h = ttest::MakeChild(parent, "Button", BS_PUSHBUTTON, RECT{10, 10, 10 + kW, 10 + kH}, 100);
        EXPECT_TRUE(button.SubclassWindow(h));
        if (strip)
        {
            // The picture is held twice: m_bitmap holds the GDI object and m_hBitmap repeats its
            // handle. A test that swaps the strip has to delete the old object before Attach and
            // then refresh m_hBitmap, or the handle would name a deleted bitmap.
            button.m_bitmap.Attach(ttest::MakeStrip(kW, kH, ttest::FrameColours()));
            button.m_hBitmap = static_cast<HBITMAP>(button.m_bitmap.GetSafeHandle());
        }
    }
    // Destroying the parent window takes the child window with it while both C++ objects are still
    // alive to handle their last messages.
    ~Rig() { parent.DestroyWindow(); }
    // Frame must be 0 to 7, as it indexes the colour list directly. One pixel near the corner is
    // enough to tell the frames apart.
    bool ShowsFrame(int frame) { return ttest::WaitForPixel(h, 1, 1, ttest::FrameColours()[size_t(frame)]); }
};
} // namespace

TEST(CSkinButton, SubclassingMakesItOwnerDrawnWithItsOwnQuietTooltip)
{
    Rig<CSkinButton> r;
    // The button type is a number in the low style bits, not a set of flags, so it has to be
    // masked out and compared whole.
    EXPECT_EQ(r.button.GetStyle() & BS_TYPEMASK, DWORD(BS_OWNERDRAW));
    ASSERT_NE(r.button.m_toolTip.GetSafeHwnd(), nullptr);
    EXPECT_EQ(r.button.m_toolTip.GetMaxTipWidth(), 260);
    EXPECT_EQ(r.button.m_toolTip.GetDelayTime(TTDT_INITIAL), 1000);
    EXPECT_EQ(r.button.m_toolTip.GetToolCount(), 1);
    // Starts as "x" so that the empty result below proves GetText wrote to it.
    CString text = "x";
    r.button.m_toolTip.GetText(text, &r.button);
    EXPECT_EQ(text, "");
    // The cursor area is the template's client rectangle enlarged by 100 to the right and bottom.
    CRect box;
    r.button.m_rgn.GetRgnBox(&box);
    EXPECT_EQ(box, CRect(0, 0, kW + 100, kH + 100));
    EXPECT_EQ(r.button.m_nState, SKIN_NORMAL);
    EXPECT_TRUE(r.button.m_bEnabled);
}

// A move pairs NORMAL with HOVER and ALT with ALT_HOVER, and a leave goes back the same way.
// States outside these pairs, such as SELECTED, 5 and 7, pass through unchanged, and a disabled
// button ignores the move.
TEST(CSkinButton, StateTableForMovesAndLeaves)
{
    struct Case
    {
        int start;
        bool enabled;
        Ev event;
        int expected;
    } cases[] = {
        {SKIN_NORMAL, true, Ev::Move, SKIN_HOVER},       {SKIN_ALT, true, Ev::Move, SKIN_ALT_HOVER},
        {SKIN_SELECTED, true, Ev::Move, SKIN_SELECTED},  {5, true, Ev::Move, 5},
        {SKIN_HOVER, true, Ev::Leave, SKIN_NORMAL},      {SKIN_ALT_HOVER, true, Ev::Leave, SKIN_ALT},
        {SKIN_SELECTED, true, Ev::Leave, SKIN_SELECTED}, {7, true, Ev::Leave, 7},
        {SKIN_NORMAL, false, Ev::Move, SKIN_NORMAL},     {SKIN_ALT, false, Ev::Move, SKIN_ALT},
    };
    for (const Case& c : cases)
    {
        Rig<CSkinButton> r;
        // Both fields are written directly, because SetState does nothing while disabled and
        // Enable would force a state of its own. That lets a row start from a mix such as ALT with
        // the flag off.
        r.button.m_nState = c.start;
        r.button.m_bEnabled = c.enabled;
        Send(r.button, c.event);
        EXPECT_EQ(r.button.m_nState, c.expected)
            << "start " << c.start << (c.enabled ? " enabled " : " disabled ") << int(c.event);
    }
}

TEST(CSkinButton, SetStateIsIgnoredWhileDisabledAndEnableShowsFrameZero)
{
    Rig<CSkinButton> r;
    r.button.SetState(SKIN_SELECTED);
    EXPECT_TRUE(r.ShowsFrame(1));
    r.button.Enable(FALSE);
    EXPECT_EQ(r.button.m_nState, SKIN_DISABLED);
    EXPECT_FALSE(r.button.IsWindowEnabled());
    EXPECT_TRUE(r.ShowsFrame(3));
    r.button.SetState(SKIN_SELECTED);
    EXPECT_EQ(r.button.m_nState, SKIN_DISABLED);
    // Enabling goes to NORMAL, not back to the SELECTED look the button had before it was
    // disabled. Code that wants the old look has to set it again afterwards.
    r.button.Enable(TRUE);
    EXPECT_EQ(r.button.m_nState, SKIN_NORMAL);
    EXPECT_TRUE(r.button.IsWindowEnabled());
    EXPECT_TRUE(r.ShowsFrame(0));
}

TEST(CSkinButton, EveryFrameOfTheStripIsPaintedAndOutOfRangeStatesShowFrameZero)
{
    Rig<CSkinButton> r;
    for (int state = 0; state < 8; ++state)
    {
        r.button.SetState(state);
        EXPECT_TRUE(r.ShowsFrame(state)) << state;
        // The far corner, pixel (39,29), would show a neighbouring frame or nothing if the copy
        // were offset or one pixel short.
        EXPECT_EQ(ttest::SurfacePixel(r.h, kW - 1, kH - 1), ttest::FrameColours()[size_t(state)]);
    }
    r.button.SetState(8);
    EXPECT_TRUE(r.ShowsFrame(0));
    r.button.SetState(-1);
    // State 8 has already left frame 0 on screen, so checking -1 right after it would pass even
    // without a repaint. Going through frame 2 first makes the final check prove that -1 is
    // painted as frame 0.
    r.button.SetState(SKIN_HOVER);
    EXPECT_TRUE(r.ShowsFrame(2));
    r.button.SetState(-1);
    EXPECT_TRUE(r.ShowsFrame(0));
}

TEST(CSkinButton, HoverOnTheSecondLookShowsFrameSixAndLeavingShowsFourAgain)
{
    Rig<CSkinButton> r;
    r.button.SetState(SKIN_ALT);
    EXPECT_TRUE(r.ShowsFrame(4));
    // Real pointer input: onto the button, then off it onto the parent.
    HWND top = r.parent.m_hWnd;
    zr::RouteMouse(top, zr::MouseKind::Move, wtest::ScreenOf(r.h, 5, 5), 0, 0);
    EXPECT_TRUE(r.ShowsFrame(6));
    zr::RouteMouse(top, zr::MouseKind::Move, wtest::ScreenOf(top, 150, 150), 0, 0);
    EXPECT_TRUE(r.ShowsFrame(4));
    // A selected button keeps its look under the pointer.
    r.button.SetState(SKIN_SELECTED);
    zr::RouteMouse(top, zr::MouseKind::Move, wtest::ScreenOf(r.h, 5, 5), 0, 0);
    // The right picture is already on screen, so checking at once would succeed before a wrong
    // hover had time to be painted. The same goes for the wait after the pointer leaves.
    wtest::PumpFor(30);
    EXPECT_TRUE(r.ShowsFrame(1));
    zr::RouteMouse(top, zr::MouseKind::Move, wtest::ScreenOf(top, 150, 150), 0, 0);
    wtest::PumpFor(30);
    EXPECT_TRUE(r.ShowsFrame(1));
}

TEST(CSkinButton, AClickGivesPressThenReleaseThenBnClicked)
{
    Rig<CSkinButton> r;
    wtest::Click(r.h, 5, 5);
    wtest::PumpFor(20);
    // The parent hears of the release through the skin message before it gets BN_CLICKED, so a
    // handler for the click can rely on the release having been reported.
    EXPECT_EQ(r.parent.log, (std::vector<std::string>{"skin 0", "skin 1", "clicked"}));
}

TEST(CSkinButton, TheSkinMessageCarriesTheButtonsHandleAndIsSent)
{
    struct CParent : ttest::CLogParent
    {
        std::vector<WPARAM> handles;
        LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
        {
            if (m == WM_SKIN_BUTTON)
            {
                handles.push_back(w);
            }
            // Passes the message on after noting its wParam, so the base class still fills the log
            // that the checks below read.
            return ttest::CLogParent::WindowProc(m, w, l);
        }
    } parent;
    ASSERT_TRUE(parent.CreateTop());
    CSkinButton b;
    HWND h = ttest::MakeChild(parent, "Button", 0, RECT{0, 0, 20, 20}, 7);
    ASSERT_TRUE(b.SubclassWindow(h));
    // Nothing pumps messages in this test. A notice that was posted instead of sent would still be
    // missing from the log when it is compared.
    b.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    EXPECT_EQ(parent.log, std::vector<std::string>{"skin 0"}); // already there when the send returns
    b.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(parent.log, (std::vector<std::string>{"skin 0", "skin 1", "clicked"}));
    EXPECT_EQ(parent.handles, (std::vector<WPARAM>{WPARAM(h), WPARAM(h)}));
    // A release outside the button still reports lParam 1, but no click.
    parent.log.clear();
    b.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    // The point (200,200) is far outside the 20 x 20 button. The press and release notices
    // therefore come as a pair wherever the pointer ends up, while BN_CLICKED depends on the
    // release point.
    b.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(200, 200));
    EXPECT_EQ(parent.log, (std::vector<std::string>{"skin 0", "skin 1"}));
    parent.DestroyWindow();
}

TEST(CSkinButton, APressOrReleaseWhileDisabledThroughEnableSendsNothing)
{
    Rig<CSkinButton> r;
    r.button.Enable(FALSE);
    wtest::Click(r.h, 5, 5);
    // Even if the window itself is enabled again behind the button's back, the flag holds.
    r.button.EnableWindow(TRUE);
    r.button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    r.button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    wtest::PumpFor(20);
    EXPECT_TRUE(r.parent.log.empty());
    // A refused press must not take the mouse capture either, or later pointer input would keep
    // going to this button.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(CSkinButton, CursorIsTheHandInsideTheAreaAndNoEntryWhenDisabledThroughEnable)
{
    Rig<CSkinButton> r;
    // Clears the cursor first, so that one left by an earlier test cannot satisfy the check.
    // System cursors are shared, so comparing handles is enough.
    SetCursor(nullptr);
    r.button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
    r.button.Enable(FALSE);
    // The window is disabled now and would get no pointer input from the system, but a sent
    // message still reaches its handler.
    r.button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_NO));
    SetCursor(nullptr);
    // x is 40 + 150 = 190, past the cursor area's right edge at 40 + 100 = 140. The cursor stays
    // null, although the disabled button would show the no-entry sign inside the area.
    r.button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(kW + 150, 3)); // outside the area: left alone
    EXPECT_EQ(GetCursor(), nullptr);
}

TEST(CSkinButton, SetToolTipTextShowsTheTextWhenThePointerRestsAndNullSwitchesItOff)
{
    Rig<CSkinButton> r;
    CToolTipCtrl& tip = r.button.m_toolTip;
    // Cuts the delay from 1000 ms to 10 ms, so the 100 ms waits below are long enough to show that
    // no tip appears.
    tip.SetDelayTime(TTDT_INITIAL, 10);
    HWND top = r.parent.m_hWnd;
    // The empty text of a fresh button shows nothing.
    zr::RouteMouse(top, zr::MouseKind::Move, wtest::ScreenOf(r.h, 5, 5), 0, 0);
    wtest::PumpFor(100);
    EXPECT_FALSE(tip.IsWindowVisible());

    r.button.SetToolTipText("Record");
    zr::RouteMouse(top, zr::MouseKind::Move, wtest::ScreenOf(top, 150, 150), 0, 0);
    wtest::PumpFor(250); // the tip notices that the pointer left the button
    zr::RouteMouse(top, zr::MouseKind::Move, wtest::ScreenOf(r.h, 6, 6), 0, 0);
    ASSERT_TRUE(wtest::PumpUntil([&] { return tip.IsWindowVisible() != FALSE; }));
    CString shown;
    tip.GetWindowText(shown);
    EXPECT_EQ(shown, "Record");
    EXPECT_EQ(tip.GetToolCount(), 1); // setting the text again replaced the tool
    // Leaving the button hides it.
    zr::RouteMouse(top, zr::MouseKind::Move, wtest::ScreenOf(top, 150, 150), 0, 0);
    ASSERT_TRUE(wtest::PumpUntil([&] { return !tip.IsWindowVisible(); }));

    r.button.SetToolTipText(nullptr);
    zr::RouteMouse(top, zr::MouseKind::Move, wtest::ScreenOf(r.h, 5, 5), 0, 0);
    wtest::PumpFor(100);
    EXPECT_FALSE(tip.IsWindowVisible());
}

TEST(CSkinButton, SetBitmapLoadsFromTheResourceModuleAndSizesTheWindow)
{
    // The environment variable wins over the directory compiled into the test.
    const char* bin = std::getenv("ZR_BIN_DIR");
    std::string path = std::string(bin ? bin : ZR_DEFAULT_BIN_DIR) + "/MrecRes.res";
    HMODULE res = zr::LoadResourceModuleFromPath(path.c_str());
    ASSERT_NE(res, nullptr) << path;
    HINSTANCE old = AfxGetResourceHandle();
    // SetBitmap looks in whichever module is current, so this one must be made current before the
    // loads below.
    AfxSetResourceHandle(res);
    Rig<CSkinButton> r(false);
    r.button.MoveWindow(30, 40, 10, 10);
    // A failed load returns FALSE and leaves both the handle and the window size as they were.
    EXPECT_FALSE(r.button.SetBitmap(64999));
    EXPECT_EQ(r.button.m_hBitmap, nullptr);
    CRect rc;
    r.button.GetWindowRect(&rc);
    EXPECT_EQ(rc.Size(), CSize(10, 10));
    ASSERT_TRUE(r.button.SetBitmap(2009)); // OK/Cancel strip: 4 frames of 100 x 27
    EXPECT_NE(r.button.m_hBitmap, nullptr);
    r.parent.ScreenToClient(&rc);
    CRect now;
    r.button.GetWindowRect(&now);
    r.parent.ScreenToClient(&now);
    // The position stays and the window takes the size of the whole strip, not of one frame: 30 +
    // 4 * 100 = 430 and 40 + 27 = 67.
    EXPECT_EQ(now, CRect(30, 40, 430, 67));
    // The old module is made current again before the library is freed, so later resource lookups
    // never use a handle to an unloaded module.
    AfxSetResourceHandle(old);
    FreeLibrary(res);
}

// ---- CSkinTextButton ------------------------------------------------------------------------------------

TEST(CSkinTextButton, HoverOnlyBetweenNormalAndHoverAndClicksGiveOnlyBnClicked)
{
    // Unlike CSkinButton, this class does not pair ALT with ALT_HOVER: both stay as they are.
    struct Case
    {
        int start;
        Ev event;
        int expected;
    } cases[] = {{SKIN_NORMAL, Ev::Move, SKIN_HOVER},
                 {SKIN_ALT, Ev::Move, SKIN_ALT},
                 {SKIN_SELECTED, Ev::Move, SKIN_SELECTED},
                 {SKIN_HOVER, Ev::Leave, SKIN_NORMAL},
                 {SKIN_ALT_HOVER, Ev::Leave, SKIN_ALT_HOVER}};
    for (const Case& c : cases)
    {
        Rig<CSkinTextButton> r;
        r.button.m_nState = c.start;
        Send(r.button, c.event);
        EXPECT_EQ(r.button.m_nState, c.expected) << c.start;
    }
    Rig<CSkinTextButton> r;
    wtest::Click(r.h, 5, 5);
    wtest::PumpFor(20);
    // No "skin" entries here: a parent of this class learns of a click through BN_CLICKED alone.
    EXPECT_EQ(r.parent.log, std::vector<std::string>{"clicked"});
    SetCursor(nullptr);
    r.button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
}

TEST(CSkinTextButton, CaptionColourFollowsTheState)
{
    Rig<CSkinTextButton> r;
    r.button.MoveWindow(10, 10, 120, 40);
    r.button.m_bitmap.DeleteObject();
    // Black frames leave the caption as the one source of the colours counted below.
    std::vector<COLORREF> frames(4, RGB(0, 0, 0));
    r.button.m_bitmap.Attach(ttest::MakeStrip(120, 40, frames));
    r.button.m_hBitmap = static_cast<HBITMAP>(r.button.m_bitmap.GetSafeHandle());
    // The class's own SetFont hides the one from CWnd, hence the qualified call. The window font
    // has to be there first, since the class's SetFont does nothing without it.
    r.button.CWnd::SetFont(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))), FALSE);
    r.button.SetFont(16, 0, 700, "Arial Bold");
    // 16 points at 96 dots per inch are 16 * 96 / 72 = 21.3 pixels, rounded to 21. The minus sign
    // asks for character height rather than line height.
    EXPECT_EQ(r.button.m_nFontHeight, -21);
    // Indexed by state: normal, selected, hover, disabled. The values are in blue-green-red order,
    // so 0xFFFF00 is cyan. State 6 has no entry of its own and must come out white.
    const COLORREF colours[4] = {0xFFFFFF, 0xFFFFFF, 0xFFFF00, 0xA6A6A6};
    memcpy(r.button.m_crText, colours, sizeof(colours));
    r.button.SetText(0, "HHH", TRUE);
    struct Case
    {
        int state;
        COLORREF colour;
    } cases[] = {{SKIN_NORMAL, 0xFFFFFF}, {SKIN_HOVER, 0xFFFF00}, {SKIN_DISABLED, 0xA6A6A6}, {6, 0xFFFFFF}};
    for (const Case& c : cases)
    {
        // Writing the field directly repaints nothing, so Invalidate has to follow.
        r.button.m_nState = c.state;
        r.button.Invalidate();
        ASSERT_TRUE(wtest::PumpUntil([&] { return ttest::CountSurfaceColour(r.h, c.colour) > 20; }, 5000))
            << "state " << c.state;
        // The other caption colours must be gone entirely, which also shows that the background
        // was redrawn over the previous caption.
        for (COLORREF other : {COLORREF(0xFFFFFF), COLORREF(0xFFFF00), COLORREF(0xA6A6A6)})
            if (other != c.colour)
            {
                EXPECT_EQ(ttest::CountSurfaceColour(r.h, other), 0) << "state " << c.state;
            }
    }
}

TEST(CSkinTextButton, SetFontDoesNothingWithoutAWindowFont)
{
    Rig<CSkinTextButton> r;
    r.button.SetFont(9, 0, 700, "Arial Bold");
    EXPECT_EQ(r.button.m_font.GetSafeHandle(), nullptr);
    EXPECT_EQ(r.button.m_nFontHeight, 0);
}

// ---- CSkinDayButton -------------------------------------------------------------------------------------

TEST(CSkinDayButton, HoverOnlyBetweenSelectedAndHoverAndOnlyWithData)
{
    // For a day button SELECTED is the resting look that hover starts from and returns to, and
    // NORMAL does not react. Without data a move changes nothing.
    struct Case
    {
        BYTE hasData;
        int start;
        Ev event;
        int expected;
    } cases[] = {{1, SKIN_SELECTED, Ev::Move, SKIN_HOVER},
                 {0, SKIN_SELECTED, Ev::Move, SKIN_SELECTED},
                 {1, SKIN_NORMAL, Ev::Move, SKIN_NORMAL},
                 {1, SKIN_HOVER, Ev::Leave, SKIN_SELECTED},
                 {1, SKIN_NORMAL, Ev::Leave, SKIN_NORMAL}};
    for (const Case& c : cases)
    {
        Rig<CSkinDayButton> r;
        r.button.m_bHasData = c.hasData;
        r.button.m_nState = c.start;
        Send(r.button, c.event);
        EXPECT_EQ(r.button.m_nState, c.expected) << int(c.hasData) << " " << c.start;
    }
}

TEST(CSkinDayButton, HandCursorOnlyWithDataAndClicksGiveOnlyBnClicked)
{
    Rig<CSkinDayButton> r;
    SetCursor(nullptr);
    r.button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
    r.button.m_bHasData = 1;
    r.button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
    wtest::Click(r.h, 5, 5);
    wtest::PumpFor(20);
    EXPECT_EQ(r.parent.log, std::vector<std::string>{"clicked"});
}

TEST(CSkinDayButton, MarkerDotsShowOnlyWithDataInTheirBoxesAndColours)
{
    Rig<CSkinDayButton> r;
    // White frames keep the strip's own colours from being counted as dots.
    std::vector<COLORREF> frames(4, RGB(255, 255, 255));
    r.button.m_bitmap.DeleteObject();
    r.button.m_bitmap.Attach(ttest::MakeStrip(kW, kH, frames));
    r.button.m_hBitmap = static_cast<HBITMAP>(r.button.m_bitmap.GetSafeHandle());
    // All three marks are set while m_bHasData is still 0, so the absence of dots below is due to
    // the missing data and not to missing marks.
    r.button.m_byMark[0] = r.button.m_byMark[1] = r.button.m_byMark[2] = 1;
    r.button.Invalidate();
    ASSERT_TRUE(ttest::WaitForPixel(r.h, 1, 1, RGB(255, 255, 255)));
    EXPECT_EQ(ttest::CountSurfaceColour(r.h, RGB(255, 0, 0)), 0);
    EXPECT_EQ(ttest::CountSurfaceColour(r.h, RGB(0, 255, 0)), 0);

    r.button.m_bHasData = 1;
    // Switches off the green mark alone, to show that each dot follows its own entry.
    r.button.m_byMark[1] = 0;
    r.button.Invalidate();
    ASSERT_TRUE(wtest::PumpUntil([&] { return ttest::CountSurfaceColour(r.h, RGB(255, 0, 0)) > 0; }));
    // Red in (8,18)-(14,24), blue in (28,18)-(34,24), no green.
    EXPECT_EQ(ttest::SurfacePixel(r.h, 11, 18), RGB(255, 0, 0));
    // A round dot touches its 6 x 6 box at the middle of each side and leaves the corners empty,
    // so the checks use points such as (11,18) on the top edge and (8,21) on the left edge.
    EXPECT_EQ(ttest::SurfacePixel(r.h, 8, 21), RGB(255, 0, 0));
    EXPECT_EQ(ttest::SurfacePixel(r.h, 31, 18), RGB(0, 0, 255));
    EXPECT_EQ(ttest::CountSurfaceColour(r.h, RGB(0, 255, 0)), 0);
    // Scans the whole button for dot pixels outside their boxes. Right and bottom edges are
    // exclusive, so red may reach x 13 but not 14.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            COLORREF c = ttest::SurfacePixel(r.h, x, y);
            if (c == RGB(255, 0, 0))
            {
                EXPECT_TRUE(x >= 8 && x < 14 && y >= 18 && y < 24) << x << "," << y;
            }
            if (c == RGB(0, 0, 255))
            {
                EXPECT_TRUE(x >= 28 && x < 34 && y >= 18 && y < 24) << x << "," << y;
            }
        }
}

TEST(CSkinDayButton, HoverKeepsTheSelectedFrameWithItsOwnCaptionColour)
{
    Rig<CSkinDayButton> r;
    r.button.CWnd::SetFont(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))), FALSE);
    r.button.SetFont(12, 700, "Times");
    LOGFONT lf{};
    r.button.m_font.GetLogFont(&lf);
    // The face name passed in is not used: asking for "Times" still gives Arial. The height is 12
    // * 96 / 72 = 16 pixels.
    EXPECT_STREQ(lf.lfFaceName, "Arial");
    EXPECT_EQ(lf.lfHeight, -16);
    r.button.m_crText[0] = RGB(1, 1, 1);
    r.button.m_crText[1] = RGB(250, 250, 0);
    r.button.m_crText[2] = RGB(0, 250, 250);
    r.button.SetText("88");
    r.button.m_bHasData = 1;
    r.button.m_nState = SKIN_SELECTED;
    r.button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(r.button.m_nState, SKIN_HOVER);
    // Paint at once: the pointer of the test screen is not over the button, so pumping events could deliver
    // the leave before the hovered look is seen.
    r.button.UpdateWindow();
    // The state is HOVER, yet the frame painted is number 1, the selected one. Only the caption
    // colour, taken from entry 2, shows the hover.
    EXPECT_EQ(ttest::SurfacePixel(r.h, 1, 1), ttest::FrameColours()[1]);
    EXPECT_GT(ttest::CountSurfaceColour(r.h, RGB(0, 250, 250)), 0);
    EXPECT_EQ(ttest::CountSurfaceColour(r.h, RGB(250, 250, 0)), 0);
}

// ---- captions that do not fit their button ---------------------------------------------------------------

namespace
{
// The height of the largest font of the face and weight whose extent for text fits room.
LONG LargestFittingHeight(const char* pszFace, LONG nWeight, const char* pszText, CSize room)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    for (LONG n = 40; n > 1; --n)
    {
        CFont font;
        font.CreateFont(-n, 0, 0, 0, nWeight, 0, 0, 0, 0, 0, 0, 0, 0, pszFace);
        CFont* pOld = dc.SelectObject(&font);
        const CSize extent = dc.GetTextExtent(pszText);
        // The font must be out of the device context before it is destroyed at the end of this
        // pass.
        dc.SelectObject(pOld);
        if (extent.cx <= room.cx && extent.cy <= room.cy)
            return -n;
    }
    return 0;
}

// Measures the marks actually drawn, not the line height, so two drawings of one text can be
// compared by size.
int InkHeight(const zr::TextDrawn& t)
{
    return t.ink.bottom - t.ink.top;
}
} // namespace

// The calendars' month buttons: a 16-point caption in a 49 x 19 button would lose the tails of p, y and g.
// Each shows whole, in the largest size that fits, and a button with room enough keeps the caption's size.
TEST(CSkinDayButton, ACaptionTooTallForTheButtonIsShownWholeInTheLargestSizeThatFits)
{
    // Has to exist before the buttons paint, as LastOf is asked afterwards for what each window
    // drew.
    zrtest::TextsDrawn drawn;
    for (const char* pszMonth : {"Apr", "May", "Jun", "Jul", "Aug", "Sep", "Dec", "Mar"})
    {
        SCOPED_TRACE(pszMonth);
        Rig<CSkinDayButton> r(false);
        r.button.CWnd::SetFont(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))),
                               FALSE);
        // 16 points come to 21 pixels, already more than the 19 pixel height set below.
        r.button.SetFont(16, 400, "Arial");
        r.button.SetText(pszMonth);
        r.button.MoveWindow(10, 10, 49, 19);
        r.button.UpdateWindow();
        // Kept as a copy, because the same button draws again later and the two drawings are
        // compared.
        const zr::TextDrawn small = drawn.LastOf(r.h);
        ASSERT_EQ(small.text, pszMonth);
        EXPECT_GE(small.ink.top, small.box.top);
        EXPECT_LE(small.ink.bottom, small.box.bottom);
        EXPECT_GE(small.ink.left, small.box.left);
        EXPECT_LE(small.ink.right, small.box.right);

        // The same caption drawn in the largest size that fits, for comparison.
        Rig<CSkinDayButton> ref(false);
        ref.button.CWnd::SetFont(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))),
                                 FALSE);
        LOGFONT lf{};
        r.button.m_font.GetLogFont(&lf);
        lf.lfHeight = LargestFittingHeight("Arial", 400, pszMonth, CSize(49, 19));
        ref.button.m_font.DeleteObject();
        ref.button.m_font.CreateFontIndirect(&lf);
        ref.button.SetText(pszMonth);
        // The same width but 40 pixels high, so the font chosen above fits as it is and the
        // reference button has no reason to shrink it.
        ref.button.MoveWindow(10, 10, 49, 40);
        ref.button.UpdateWindow();
        EXPECT_EQ(InkHeight(small), InkHeight(drawn.LastOf(ref.h)));

        // With room enough, the caption's own size.
        r.button.MoveWindow(10, 10, 49, 40);
        r.button.UpdateWindow();
        // The caption grows back once there is room, so the fitting must not overwrite the size
        // stored in m_font.
        EXPECT_GT(InkHeight(drawn.LastOf(r.h)), InkHeight(small));
        EXPECT_EQ(drawn.LastOf(r.h).box.bottom, 40);
    }
}

// A caption wider than its button (less the indent) is shown whole in a smaller size.
TEST(CSkinTextButton, ACaptionTooWideForTheButtonIsShownWhole)
{
    zrtest::TextsDrawn drawn;
    Rig<CSkinTextButton> r(false);
    r.button.CWnd::SetFont(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))), FALSE);
    r.button.SetFont(9, 0, 700, "Arial Bold");
    // The first argument is the indent: 20 of the 100 pixels set below are lost to it, leaving 80
    // for the text.
    r.button.SetText(20, "Return all channels", FALSE);
    r.button.MoveWindow(10, 10, 100, 22);
    r.button.UpdateWindow();
    const zr::TextDrawn t = drawn.LastOf(r.h);
    ASSERT_EQ(t.text, "Return all channels");
    EXPECT_EQ(t.box.left, 20);
    EXPECT_GE(t.ink.left, t.box.left);
    EXPECT_LE(t.ink.right, t.box.right);
    EXPECT_EQ(t.shown, t.text) << "shown whole, not shortened";
}

// The button draws a caption's "&" as a mnemonic mark and "&&" as one "&": the room it needs is that of
// the text it draws. Where that text fits, the caption keeps its own size; a pixel less and it shrinks.
TEST(CSkinTextButton, ACaptionWithMnemonicMarksIsFittedAsItIsDrawn)
{
    zrtest::TextsDrawn drawn;
    const struct
    {
        const char* caption;
        const char* drawn;
    } cases[] = {{"&Play", "Play"}, {"Save && E&xit", "Save & Exit"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.caption);
        Rig<CSkinTextButton> r(false);
        r.button.CWnd::SetFont(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))),
                               FALSE);
        r.button.SetFont(9, 0, 700, "Arial Bold");
        r.button.SetText(0, c.caption, FALSE);
        CClientDC dc(&r.button);
        CFont* pOld = dc.SelectObject(&r.button.m_font);
        // Measures the text as it appears, without the marks, in the button's own font. With an
        // indent of 0 this width is exactly the room the caption needs.
        const int nDrawnWidth = dc.GetTextExtent(c.drawn).cx;
        dc.SelectObject(pOld);

        r.button.MoveWindow(10, 10, 200, 22);
        r.button.UpdateWindow();
        const zr::TextDrawn own = drawn.LastOf(r.h);
        ASSERT_EQ(own.text, c.drawn);
        // Measuring the raw caption would count the extra "&" characters, find too little room
        // here and shrink the text for no reason.
        r.button.MoveWindow(10, 10, nDrawnWidth, 22);
        r.button.UpdateWindow();
        const zr::TextDrawn exact = drawn.LastOf(r.h);
        EXPECT_EQ(exact.ink.right - exact.ink.left, own.ink.right - own.ink.left) << "the caption's own size";
        // The opposite check: a fit that took the text for narrower than it is would keep the full
        // size here and cut off the last pixel.
        r.button.MoveWindow(10, 10, nDrawnWidth - 1, 22);
        r.button.UpdateWindow();
        const zr::TextDrawn narrow = drawn.LastOf(r.h);
        EXPECT_LT(narrow.ink.right - narrow.ink.left, own.ink.right - own.ink.left) << "a smaller size";
        EXPECT_LE(narrow.ink.right, narrow.box.right);
    }
}
