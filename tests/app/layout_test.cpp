// The main window's layout: frame pieces and control places for a window size, the size limits after a
// resize, the monitor table, the tooltip texts and the string loaders.
#include "AppTestFolder.h"
#include "MainLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

namespace
{

// RECT is a plain struct without an equality operator, so the four edges are compared one by one.
bool SameRect(const RECT& a, int l, int t, int r, int b)
{
    return a.left == l && a.top == t && a.right == r && a.bottom == b;
}

// A macro rather than a function, so that a failure reports the line of the check itself. On
// failure rc is evaluated again for each printed edge, so pass an expression without side effects.
// The expected values are edges, not a width and height.
#define EXPECT_RECT(rc, l, t, r, b)                                                                          \
    EXPECT_TRUE(SameRect(rc, l, t, r, b))                                                                    \
        << "(" << (rc).left << ", " << (rc).top << ", " << (rc).right << ", " << (rc).bottom << ")"

// One size serves both window sizes: a control may move when the window grows, but it keeps its
// width and height.
struct PlaceCase
{
    int nId;
    int x928, y712;   // top-left at 928 x 712
    int x1280, y1024; // top-left at 1280 x 1024
    int cx, cy;
};

TEST(MainLayout, ControlPlacesAtTwoSizes)
{
    // The second window is 352 wider and 312 taller. A control measured from the right edge gains
    // 352 in x (320: 880 to 1232), one measured from the bottom gains 312 in y (340: 689 to 1001),
    // and the rest stay put.
    const PlaceCase cases[] = {
        {300, 12, 66, 12, 66, 35, 36},      // channel 1
        {315, 12, 621, 12, 621, 35, 36},    // channel 16
        {320, 880, 66, 1232, 66, 35, 36},   // split 1
        {328, 880, 362, 1232, 362, 35, 36}, // split 16
        {329, 880, 399, 1232, 399, 35, 36}, // Full
        {369, 880, 436, 1232, 436, 35, 36}, // Live
        {379, 880, 621, 1232, 621, 35, 36}, // Audio
        {340, 235, 689, 235, 1001, 75, 21}, // play control 1
        {344, 496, 689, 496, 1001, 62, 21}, // REC
        {346, 620, 689, 620, 1001, 75, 21}, // play control 7
        {347, 496, 689, 496, 1001, 62, 21}, // shares REC's place
        {420, 260, 670, 260, 982, 252, 8},  // position slider
        {366, 741, 673, 741, 985, 28, 28},  // Sound
        {421, 773, 680, 773, 992, 66, 14},  // volume slider
        {376, 884, 673, 884, 985, 28, 28},  // Mike
        {360, 26, 5, 26, 5, 53, 48},        // Connect
        {365, 597, 5, 597, 5, 53, 48},      // Quit
        {375, 672, 6, 1024, 6, 36, 36},     // VerInfo
        {377, 886, 1, 1238, 1, 16, 13},     // Min
        {378, 904, 1, 1256, 1, 16, 13},     // Max
        {1070, 3, 31, 3, 31, 21, 21},       // TogDown
        {1072, 89, 6, 89, 6, 53, 48},       // SysOff
        {1077, 314, 6, 314, 6, 53, 48},     // relay 4
    };
    for (const PlaceCase& c : cases)
    {
        SCOPED_TRACE(c.nId);
        const MainControlSpec* spec = FindMainControl(c.nId);
        // Stops the test here on an unknown id, because the next lines dereference the pointer.
        ASSERT_NE(spec, nullptr);
        // The table holds corner and size, the check wants edges: channel 1 becomes 12, 66, 47,
        // 102.
        EXPECT_RECT(GetMainControlRect(*spec, 928, 712), c.x928, c.y712, c.x928 + c.cx, c.y712 + c.cy);
        EXPECT_RECT(GetMainControlRect(*spec, 1280, 1024), c.x1280, c.y1024, c.x1280 + c.cx, c.y1024 + c.cy);
    }
    EXPECT_EQ(FindMainControl(301)->nBitmap, 1521u);
    EXPECT_EQ(FindMainControl(1075)->nBitmap, 2356u);
    // An id outside the table gives null, so a caller with an arbitrary id has to check the
    // result.
    EXPECT_EQ(FindMainControl(999), nullptr);
}

TEST(MainLayout, ControlTableOrderStartStatesAndResizeMarks)
{
    const int count = GetMainControlCount();
    // insert() reports false in its second member for an id already present, which is how a
    // duplicate entry shows up.
    std::set<int> ids;
    for (int i = 0; i < count; ++i)
    {
        const MainControlSpec& spec = GetMainControl(i);
        SCOPED_TRACE(spec.nId);
        EXPECT_TRUE(ids.insert(spec.nId).second) << "listed twice";
        // A control moves on resize exactly when it is measured from the right or bottom edge.
        EXPECT_EQ(spec.bMovesOnResize, spec.cEdgeX == 'R' || spec.cEdgeY == 'B');
        // The mark alone does not promise a text: 378, 1070 and 1071 carry it, yet ToolTipTexts
        // expects no text for them.
        EXPECT_EQ(spec.bToolTip, spec.nId != 420);
        // Compares two truth values, so it fails both when a slider has a bitmap and when another
        // control lacks one.
        EXPECT_EQ(spec.nBitmap == 0, spec.nId == 420 || spec.nId == 421);
    }
    // Channel buttons, then the split buttons with Full, then the bottom buttons and the position slider,
    // then Pan and Zoom.
    EXPECT_EQ(GetMainControl(0).nId, 300);
    EXPECT_EQ(GetMainControl(15).nId, 315);
    EXPECT_EQ(GetMainControl(16).nId, 320);
    EXPECT_EQ(GetMainControl(25).nId, 329);
    EXPECT_EQ(GetMainControl(26).nId, 340);
    EXPECT_EQ(GetMainControl(34).nId, 420);
    EXPECT_EQ(GetMainControl(35).nId, 355);
    EXPECT_EQ(GetMainControl(36).nId, 356);
    // The sum is 66. Its first six terms make 37, which puts 356 at index 36 as checked above. A
    // control added to the table needs its group's term raised here.
    EXPECT_EQ(count, 16 + 9 + 1 + 8 + 1 + 2 + 6 + 4 + 9 + 3 + 3 + 4);

    // 344 is left out on purpose: it lies at the same place as 347 but belongs to the hidden group
    // below.
    for (int id : {340, 341, 342, 343, 345, 346, 347})
    {
        EXPECT_EQ(FindMainControl(id)->start, MAIN_START_DISABLED) << id;
    }
    for (int id : {344, 376, 1072, 1074, 1075, 1076, 1077})
    {
        EXPECT_EQ(FindMainControl(id)->start, MAIN_START_HIDDEN) << id;
    }
    EXPECT_EQ(FindMainControl(1070)->start, MAIN_START_SHOWN);
    EXPECT_EQ(FindMainControl(1071)->start, MAIN_START_SHOWN);
    EXPECT_EQ(FindMainControl(360)->start, MAIN_START_AS_IS);
}

TEST(MainLayout, FramePiecesAndAreas)
{
    MainFrameRects r;
    ComputeMainFrameRects(928, 712, &r);
    // Pieces 0 to 2 form the top row, 3 and 4 the sides, 5 to 7 the bottom row. They meet without
    // gaps or overlap around the video background, so a changed edge has to change in both
    // neighbours.
    EXPECT_RECT(r.rcFrame[0], 0, 0, 56, 67);
    EXPECT_RECT(r.rcFrame[1], 56, 0, 682, 67);
    EXPECT_RECT(r.rcFrame[2], 682, 0, 928, 67);
    EXPECT_RECT(r.rcFrame[3], 0, 67, 54, 661);
    EXPECT_RECT(r.rcFrame[4], 874, 67, 928, 661);
    EXPECT_RECT(r.rcFrame[5], 0, 661, 754, 712);
    EXPECT_RECT(r.rcFrame[6], 754, 661, 874, 712);
    EXPECT_RECT(r.rcFrame[7], 874, 661, 928, 712);
    EXPECT_RECT(r.rcVideoBack, 54, 67, 874, 661);
    EXPECT_RECT(r.rcLogo, 691, 15, 919, 68);
    EXPECT_RECT(r.rcInfoArea, 251, 668, 678, 682);

    // The same struct is filled again, so a rectangle left from the first size would show. Of the
    // extra 352 by 312, the logo takes only the shift to the right and the info area only the
    // shift down.
    ComputeMainFrameRects(1280, 1024, &r);
    EXPECT_RECT(r.rcFrame[1], 56, 0, 1034, 67);
    EXPECT_RECT(r.rcFrame[6], 754, 973, 1226, 1024);
    EXPECT_RECT(r.rcVideoBack, 54, 67, 1226, 973);
    EXPECT_RECT(r.rcLogo, 1043, 15, 1271, 68);
    EXPECT_RECT(r.rcInfoArea, 251, 980, 678, 994);

    for (int i = 0; i < MAIN_FRAME_PIECES; ++i)
    {
        // The stretched pieces are those between the corners. Corner pieces 0, 2, 5 and 7 keep
        // their size at every window size.
        EXPECT_EQ(IsMainFramePieceStretched(i), i == 1 || i == 3 || i == 4 || i == 6) << i;
    }
    const POINT sub = GetSubToolbarOrigin(1000, 700, 400);
    EXPECT_EQ(sub.x, 300);
    EXPECT_EQ(sub.y, 646);
    // The expected origin is 201 short of 1000 and 222 short of 700.
    const POINT ptz = GetPtzPanelOrigin(1000, 700);
    EXPECT_EQ(ptz.x, 799);
    EXPECT_EQ(ptz.y, 478);
}

TEST(MainLayout, SizeLimitsAfterAResize)
{
    const RECT monitor = {0, 0, 1920, 1080};
    struct Case
    {
        RECT in;
        RECT out;
        bool changed;
    };
    // Only the right and bottom edges are adjusted; the top-left corner stays even when it is off
    // the monitor. In the fourth row the width is cut to 1920 and the height to 1080, counted from
    // -5, which gives 1915 and 1075.
    const Case cases[] = {
        {{100, 50, 800, 550}, {100, 50, 1028, 762}, true},   // 700 x 500 grows to the least size
        {{100, 50, 1028, 762}, {100, 50, 1028, 762}, false}, // exactly 928 x 712 stays
        {{10, 20, 1210, 920}, {10, 20, 1210, 920}, false},   // in between stays
        {{-5, -5, 2395, 1495}, {-5, -5, 1915, 1075}, true},  // larger than the monitor shrinks to it
        {{0, 0, 2000, 700}, {0, 0, 1920, 712}, true},        // too wide and too low at once
    };
    for (const Case& c : cases)
    {
        // The clamp writes into its argument, so it works on a copy of the constant case.
        RECT rc = c.in;
        EXPECT_EQ(ClampMainWindowRect(&rc, monitor), c.changed);
        EXPECT_RECT(rc, c.out.left, c.out.top, c.out.right, c.out.bottom);
    }
    // The limit is the monitor's size wherever the monitor lies.
    RECT rc = {0, 0, 1500, 1000};
    // This monitor is 1280 x 1024. The width of 1500 is cut to 1280, the height of 1000 fits, and
    // the window is not moved over to the monitor.
    EXPECT_TRUE(ClampMainWindowRect(&rc, RECT{1920, 0, 3200, 1024}));
    EXPECT_RECT(rc, 0, 0, 1280, 1000);
    // Without a recorded monitor only the least size applies.
    rc = {0, 0, 5000, 4000};
    // An all-zero rectangle stands for no recorded monitor. Taken literally as an upper limit it
    // would leave no room for a window at all.
    EXPECT_FALSE(ClampMainWindowRect(&rc, RECT{0, 0, 0, 0}));
    EXPECT_RECT(rc, 0, 0, 5000, 4000);
}

// Everything but the work area stays zero, so the search for the primary monitor can succeed only
// by looking at rcWork.
MONITORINFOEXA WithWorkArea(int l, int t, int r, int b)
{
    MONITORINFOEXA m;
    std::memset(&m, 0, sizeof(m));
    m.rcWork = {l, t, r, b};
    return m;
}

TEST(MainLayout, MonitorTableKeepsFourAndFindsThePrimary)
{
    // 4 bytes of size, two rectangles of 16, 4 bytes of flags and a 32-byte device name make 72.
    EXPECT_EQ(sizeof(MONITORINFOEXA), 72u);
    POINT origin = {0, 0};
    const HMONITOR hMonitor = MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFOEXA table[MAIN_MONITOR_MAX];
    // Filled with a non-zero pattern, so the zeros checked below must come from RecordMonitor and
    // not from memory that happened to be clear.
    std::memset(table, 0xAB, sizeof(table));
    int count = 0;
    EXPECT_TRUE(RecordMonitor(table, &count, hMonitor));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(table[0].cbSize, 72u);
    EXPECT_GT(table[0].rcMonitor.right - table[0].rcMonitor.left, 0);
    // The records after the count are cleared.
    EXPECT_EQ(table[1].cbSize, 0u);
    EXPECT_EQ(table[3].rcWork.right, 0);
    // The same monitor is recorded again and again: entries are appended without a check for
    // duplicates, and the count goes to 2, 3 and then 4.
    EXPECT_TRUE(RecordMonitor(table, &count, hMonitor));
    EXPECT_TRUE(RecordMonitor(table, &count, hMonitor));
    EXPECT_FALSE(RecordMonitor(table, &count, hMonitor)); // the fourth stops the enumeration
    EXPECT_EQ(count, 4);
    const MONITORINFOEXA before = table[3];
    EXPECT_FALSE(RecordMonitor(table, &count, hMonitor)); // a fifth is never recorded
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::memcmp(&before, &table[3], sizeof(before)), 0);

    // The primary monitor: the first whose work area starts at (0, 0) with a positive size, else 0.
    const MONITORINFOEXA monitors[] = {WithWorkArea(-1280, 0, 0, 1024), WithWorkArea(0, 0, 1920, 1040),
                                       WithWorkArea(0, 0, 800, 600), WithWorkArea(1920, 0, 3200, 1024)};
    // Entry 0 starts at -1280. Entries 1 and 2 both qualify, and the earlier one wins.
    EXPECT_EQ(FindPrimaryMonitor(monitors, 4), 1);
    EXPECT_EQ(FindPrimaryMonitor(monitors, 1), 0);
    // The first has no width and the second starts at y = 10, so neither qualifies.
    const MONITORINFOEXA none[] = {WithWorkArea(0, 0, 0, 1024), WithWorkArea(0, 10, 800, 600)};
    EXPECT_EQ(FindPrimaryMonitor(none, 2), 0);
    // An empty table also gives 0, so the result does not prove that an entry 0 exists.
    EXPECT_EQ(FindPrimaryMonitor(monitors, 0), 0);
}

// Stands in for the string loader. The text spells out the requested id, so the cases below show
// which string was asked for and what was added around it.
CString FakeText(void*, UINT nId)
{
    CString s;
    s.Format("s%u", nId);
    return s;
}

TEST(MainLayout, ToolTipTexts)
{
    MainTipState offline;
    MainTipState connected;
    connected.bConnection = true;
    // Copied from connected, so this state has all three flags set.
    MainTipState loggedInRecording = connected;
    loggedInRecording.bLoggedIn = true;
    loggedInRecording.bRecOn = true;
    struct Case
    {
        int nId;
        const MainTipState* state;
        const char* text; // null: no text
    };
    // Channel buttons put their number after the text (315: "s5009 16"), split buttons from 322 on
    // put theirs before it (328: "16s5987"). 344 has a text only with a connection, and 360
    // changes its text only after login, not on connection alone.
    const Case cases[] = {
        {300, &offline, "s5009 1"}, {315, &offline, "s5009 16"},        {320, &offline, "s5010"},
        {321, &offline, "s5011"},   {322, &offline, "6s5987"},          {327, &offline, "13s5987"},
        {328, &offline, "16s5987"}, {329, &offline, "s5012"},           {341, &offline, "s6265"},
        {344, &offline, nullptr},   {344, &connected, "s5883"},         {344, &loggedInRecording, "s5882"},
        {347, &offline, "s5024"},   {355, &offline, "s5005"},           {360, &offline, "s5000"},
        {360, &connected, "s5000"}, {360, &loggedInRecording, "s5830"}, {365, &offline, "s5008"},
        {368, &offline, "s5020"},   {373, &offline, "s5017"},           {375, &offline, "s5410"},
        {377, &offline, "s5029"},   {379, &offline, "s5030"},           {394, &offline, "s6061"},
        {421, &offline, "s5019"},   {1072, &offline, "s6020"},          {1074, &offline, "s6171"},
        {1077, &offline, "s6171"},  {1070, &offline, nullptr},          {1071, &offline, nullptr},
        {378, &offline, nullptr},   {420, &offline, nullptr},           {999, &offline, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nId);
        // Preset, so that a control without a text is seen to leave the caller's string untouched.
        CString text = "unchanged";
        const bool has = GetMainToolTipText(c.nId, *c.state, FakeText, nullptr, &text);
        EXPECT_EQ(has, c.text != nullptr);
        EXPECT_EQ(std::string(text), c.text ? c.text : "unchanged");
    }
}

TEST(MainLayout, ToolTipBufferTakesWholeCharactersOnly)
{
    char buffer[80];
    std::string longText(78, 'a');
    // 78 letters and one such character fill all 80 bytes and leave no room for the closing zero.
    // Cutting at 79 would keep half a character, so the copy has to end at 78.
    longText += "\xC3\xA9\xC3\xA9"; // two two-byte characters: the first one would end at byte 80
    CopyToolTipText(buffer, sizeof(buffer), CString(longText.c_str()));
    EXPECT_EQ(std::strlen(buffer), 78u);
    // A shorter text over the longer one: the closing zero must hide what remains of the old
    // contents.
    CopyToolTipText(buffer, sizeof(buffer), CString("Channel 3"));
    EXPECT_STREQ(buffer, "Channel 3");
}

// ---- the main dialog's string loaders -------------------------------------------------------------------

std::string BuiltModulePath()
{
    // The variable takes precedence whenever it is set; the executable's own place is used only
    // without it.
    if (const char* bin = std::getenv("ZR_BIN_DIR"))
    {
        return std::string(bin) + "/MrecRes.res";
    }
    // Beside the test executables: <build>/tests/ -> <build>/bin/.
    char self[4096] = {};
    // readlink() adds no closing zero and returns -1 on failure, so the string is built from the
    // returned length. A failure gives an empty path and thus the relative "bin/MrecRes.res".
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    const std::filesystem::path exe(n > 0 ? std::string(self, size_t(n)) : std::string());
    // The first parent_path() drops the executable's name, the second the tests folder.
    return (exe.parent_path().parent_path() / "bin" / "MrecRes.res").string();
}

using MainStringsTest = AppTestFolder;

TEST_F(MainStringsTest, LoadResStringTakesTheModulesTextsAndRestoresTheHandle)
{
    CMainDlg dlg;
    const std::string path = BuiltModulePath();
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " (build zr_resources)";
    dlg.m_hResDll = zr::LoadResourceModuleFromPath(path.c_str());
    ASSERT_NE(dlg.m_hResDll, nullptr);
    // Taken before any loader runs; the later comparisons show that each leaves the program's
    // resource handle as it was.
    const HINSTANCE before = AfxGetResourceHandle();

    CString text;
    dlg.LoadResString(text, 5000);
    EXPECT_FALSE(text.IsEmpty());
    CString spaced;
    dlg.LoadResStringSpaced(spaced, 5000);
    EXPECT_EQ(std::string(spaced), " " + std::string(text));
    EXPECT_EQ(AfxGetResourceHandle(), before);

    // A missing id is the empty text; spaced, a single blank.
    text = "old";
    // "old" must disappear: a failed load clears the string instead of keeping its previous
    // contents.
    dlg.LoadResString(text, 65000);
    EXPECT_TRUE(text.IsEmpty());
    dlg.LoadResStringSpaced(spaced, 65000);
    EXPECT_EQ(std::string(spaced), " ");

    // The skin: frame pieces, video background and play strip from the module; no logo file, no logo.
    {
        // The braces end the scope object's life before the module is freed and the handle is
        // compared again.
        zr::ResourceHandleScope scope(dlg.m_hResDll);
        dlg.LoadSkinBitmaps();
    }
    for (int i = 0; i < MAIN_FRAME_PIECES; ++i)
    {
        EXPECT_NE(dlg.m_bmpFrame[i].GetSafeHandle(), nullptr) << i;
    }
    EXPECT_NE(dlg.m_bmpVideoBack.GetSafeHandle(), nullptr);
    EXPECT_NE(dlg.m_bmpPlayStrip.GetSafeHandle(), nullptr);
    EXPECT_EQ(dlg.m_bmpLogo.GetSafeHandle(), nullptr);
    // The rectangles are those of a 928 x 712 window, though LayoutMainWindow has not been called
    // on this dialog.
    EXPECT_RECT(dlg.m_rcFrame[7], 874, 661, 928, 712);
    EXPECT_RECT(dlg.m_rcLogo, 691, 15, 919, 68);
    FreeLibrary(dlg.m_hResDll);

    // Without the module every text is empty.
    dlg.m_hResDll = nullptr;
    // Id 5000 had a text while the module was loaded, so the null handle alone makes the
    // difference.
    dlg.LoadResString(text, 5000);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(AfxGetResourceHandle(), before);
}

TEST_F(MainStringsTest, LayoutWithoutAWindowStoresTheSizeAndAreas)
{
    CMainDlg dlg;
    // The arguments are edges on the screen: 1380 - 100 gives 1280 and 1074 - 50 gives 1024.
    // Create has not been called, so the size must be stored without a window.
    dlg.LayoutMainWindow(100, 50, 1380, 1074);
    EXPECT_EQ(dlg.m_nWindowWidth, 1280);
    EXPECT_EQ(dlg.m_nWindowHeight, 1024);
    // Relative to the window, not the screen: the left edge is 251 and not 351.
    EXPECT_RECT(dlg.m_rcInfoArea, 251, 980, 678, 994);
    EXPECT_RECT(dlg.m_rcVideoBack, 54, 67, 1226, 973);
    EXPECT_RECT(dlg.m_rcFrame[2], 1034, 0, 1280, 67);

    // The monitor callback fills the main dialog's table.
    dlg.m_nMonitorCount = 0;
    // The callback is passed without an object, so the dialog travels in the LPARAM. The count is
    // reset first so that only this enumeration is counted.
    EnumDisplayMonitors(nullptr, nullptr, CMainDlg::MonitorEnumProc, reinterpret_cast<LPARAM>(&dlg));
    EXPECT_GE(dlg.m_nMonitorCount, 1);
    // The number of monitors depends on the machine, so only the range is checked.
    EXPECT_LE(dlg.m_nMonitorCount, MAIN_MONITOR_MAX);
    EXPECT_EQ(dlg.m_monitors[0].cbSize, 72u);
}

} // namespace
