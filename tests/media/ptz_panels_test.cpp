// The PTZ panels' rules apart from windows: the keypad's number entry per mode and action and what OK sends,
// and how a dragged panel snaps to the video area and the dome-menu panel docks to the direction panel.
#include "PtzPanels.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Keys of the keypad in a case: 'P' Preset, 'L' Learn, 'S' Set, 'C' Call, 'T' Tour, '0'-'9' digits.
PtzKeypad Press(const char* pszKeys)
{
    PtzKeypad pad;
    for (const char* p = pszKeys; *p != 0; ++p)
    {
        switch (*p)
        {
        case 'P': pad.PressPreset(); break;
        case 'L': pad.PressLearn(); break;
        case 'S': pad.PressSet(); break;
        case 'C': pad.PressCall(); break;
        case 'T': pad.PressTour(); break;
        default: pad.PressDigit(*p == '0' ? 10 : *p - '0'); break;
        }
    }
    return pad;
}
} // namespace

TEST(PtzKeypadRules, NumberEntryAndTheActionOkSends)
{
    struct Case
    {
        const char* keys;
        int number;
        int okAction; // -1: OK sends nothing
    };
    const Case cases[] = {
        // Preset mode, Call at the start: the last three digits count.
        {"1234", 234, PTZ_PRESET_CALL},
        {"12", 12, PTZ_PRESET_CALL},
        {"120", 120, PTZ_PRESET_CALL},
        {"0", 0, -1}, // key 0 first leaves no number: OK does nothing
        {"05", 5, PTZ_PRESET_CALL},
        {"S300", 300, PTZ_PRESET_SET},
        {"S31C", 0, -1}, // an action key clears the number
        // Tour: keys 1 to 4 choose the tour, any other clears it; a second key replaces the first.
        {"T7", 0, -1},
        {"T3", 3, PTZ_PRESET_TOUR},
        {"T32", 2, PTZ_PRESET_TOUR},
        {"T3T", 0, -1}, // Tour again goes back to Call
        {"T3T5", 5, PTZ_PRESET_CALL},
        // Learn mode: one digit, the last wins; Set learns, Call calls the learned pattern.
        {"LS47", 7, PTZ_PRESET_LEARN_SET},
        {"L47S", 0, -1}, // Set after the digits clears them
        {"L9", 9, PTZ_PRESET_LEARN_CALL},
        {"L90", 0, -1},
        {"LP12", 12, PTZ_PRESET_CALL}, // back to Preset mode
    };
    for (const Case& c : cases)
    {
        const PtzKeypad pad = Press(c.keys);
        EXPECT_EQ(pad.nNumber, c.number) << c.keys;
        EXPECT_EQ(pad.OkAction(), c.okAction) << c.keys;
    }
    // Modes and actions as the keys leave them.
    EXPECT_EQ(Press("").nPadAction, PtzKeypad::ACTION_CALL);
    EXPECT_EQ(Press("L").nPadMode, PtzKeypad::MODE_LEARN);
    EXPECT_EQ(Press("T").nPadAction, PtzKeypad::ACTION_TOUR);
    EXPECT_EQ(Press("LP").nPadMode, PtzKeypad::MODE_PRESET);
}

TEST(PtzPanelPlacement, PanelsSnapToTheVideoAreaWithinTwentyPixels)
{
    const RECT video = {100, 50, 900, 650};
    struct Case
    {
        int x, y;
        int expectX, expectY;
    };
    const int cx = 147, cy = 171;
    const Case cases[] = {
        {300, 300, 300, 300},                     // well inside: unchanged
        {119, 69, 100, 50},                       // 19 from the left and top: flush
        {120, 70, 120, 70},                       // 20: stays
        {900 - cx - 19, 300, 900 - cx, 300},      // right edge 19 short of the video's right: flush
        {900 - cx - 20, 300, 900 - cx - 20, 300}, // 20 short: stays
        {20, 640, 100, 650 - cy},                 // outside: brought back in
        {950, 700, 900 - cx, 650 - cy},
    };
    for (const Case& c : cases)
    {
        int x = c.x, y = c.y;
        SnapPtzPanelToVideo(video, x, y, cx, cy);
        EXPECT_EQ(x, c.expectX) << c.x << "," << c.y;
        EXPECT_EQ(y, c.expectY) << c.x << "," << c.y;
    }
    // Wider than the video: the right rule wins over the left.
    int x = 100, y = 50;
    SnapPtzPanelToVideo(RECT{100, 50, 200, 650}, x, y, cx, cy);
    EXPECT_EQ(x, 200 - cx);
}

TEST(PtzPanelPlacement, TheDomeMenuDocksToTheDirectionPanel)
{
    const RECT video = {0, 0, 1000, 800};
    const RECT panel = {500, 300, 647, 471};
    const int cx = 54, cy = 171;
    struct Case
    {
        const char* name;
        int x, y;
        int expectX, expectY;
    };
    const Case cases[] = {
        {"19 pixels left, sharing rows", 500 - cx - 19, 350, 500 - cx, 300},
        {"20 pixels left", 500 - cx - 20, 350, 500 - cx - 20, 350},
        {"19 pixels right", 647 + 19, 250, 647, 300},
        {"20 pixels right", 647 + 20, 250, 667, 250},
        {"touching the left side", 500 - cx, 350, 500 - cx, 350},
        {"touching the right side", 647, 350, 647, 350},
        {"overlapping, centre in the left half", 510, 320, 500 - cx, 300},
        {"overlapping, centre in the right half", 600, 320, 647, 300},
        {"no shared rows", 500 - cx - 5, 471 + 30, 500 - cx - 5, 471 + 30},
    };
    for (const Case& c : cases)
    {
        int x = c.x, y = c.y;
        DockDomeMenuPanel(panel, video, x, y, cx, cy);
        EXPECT_EQ(x, c.expectX) << c.name;
        EXPECT_EQ(y, c.expectY) << c.name;
    }
    // No room on the chosen side: the other side.
    int x = 600, y = 320;
    DockDomeMenuPanel(panel, RECT{0, 0, 680, 800}, x, y, cx, cy);
    EXPECT_EQ(x, 500 - cx);
    x = 30;
    y = 320;
    DockDomeMenuPanel(RECT{20, 300, 167, 471}, video, x, y, cx, cy);
    EXPECT_EQ(x, 167);
}
