// Wheel turns as a high-resolution wheel sends them (parts of a notch of 120) and as a plain wheel sends
// them, with the whole notches a window acts on: every window that takes the wheel is tested with this one
// table.
#pragma once

#include <string>
#include <vector>

namespace zrtest
{
struct WheelCase
{
    const char* what;
    std::vector<short> deltas; // sent one after the other to a window that has had no wheel yet
    int nNotches;              // the notches it acts on in all: positive away from the user
};

inline const std::vector<WheelCase>& WheelCases()
{
    static const std::vector<WheelCase> cases = {
        {"a notch", {120}, 1},
        {"a notch towards the user", {-120}, -1},
        {"three thirds make one notch", {40, 40, 40}, 1},
        {"a part of a notch does nothing", {60}, 0},
        {"four quarters towards the user make one notch", {-30, -30, -30, -30}, -1},
        {"a turn the other way starts afresh", {-60, 120}, 1},
        {"and drops what the other way had gathered", {90, -60, -60}, -1},
        {"two notches at once", {240}, 2},
        {"the rest counts towards the next notch", {200, 40}, 2},
    };
    return cases;
}

inline std::string Text(const WheelCase& c)
{
    std::string text = c.what;
    text += ":";
    for (short delta : c.deltas)
        text += " " + std::to_string(delta);
    return text;
}
} // namespace zrtest
