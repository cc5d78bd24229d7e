// The simulated recorder's PTZ cameras: PTZ_CHANNEL_REQ chooses the steered channel and the panel's mode
// (answered with PTZ_CHANNEL_ACK, the script's result), PTZ_MOVE_REQ moves it, sets and calls presets, runs
// tours, learns and opens the dome's menu by its first byte, PTZ_MOVE_STOP ends a move. The request log keeps
// every request; the state below is what the camera has made of them (tests read it).
#pragma once

#include <array>
#include <cstdint>
#include <map>

namespace zrsim
{

// Where one camera points: one step per move request.
struct PtzPosition
{
    int pan = 0;   // code 0 right +1, code 1 left -1
    int tilt = 0;  // code 2 up +1, code 3 down -1
    int zoom = 0;  // code 4 in +1, code 5 out -1
    int focus = 0; // code 6 far +1, code 7 near -1
    bool operator==(const PtzPosition&) const = default;
};

struct SimPtzState
{
    int channel = -1;      // the channel of the last accepted PTZ_CHANNEL_REQ (-1 none)
    int mode = 0;          // its panel mode (0 pan/tilt, 1 zoom/focus)
    int moveCode = -1;     // the move running now (-1 none: stopped)
    int moves = 0;         // move requests so far
    int stops = 0;         // PTZ_MOVE_STOP requests so far
    std::array<PtzPosition, 16> position{};
    // Presets by channel and number (Set stores the position, Call goes there).
    std::map<int, std::map<int, PtzPosition>> presets;
    int lastCalled = -1;   // the number of the last preset called (-1 none)
    int tour = 0;          // the tour running (1-4; 0 none)
    int learning = 0;      // the pattern being learned (0 none)
    int lastLearned = 0;   // the pattern a Learn end finished
    int patternCalled = 0; // the learned pattern last called
    bool domeMenu = false; // the dome's own menu is open
    int menuEnter = 0;     // Sel and Prev presses in the dome's menu
    int menuEsc = 0;
    int unknownCodes = 0;  // requests with a first byte the camera does not know
};

} // namespace zrsim
