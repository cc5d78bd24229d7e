// The window system's test seam of the monitors: a table that stands in for the screens. Shared by the layer
// and by the tests of every folder (tests/monitor_table.h), so it is declared once.
#pragma once

#include "wintypes.h"

#include <vector>

namespace zr
{
struct MonitorRec
{
    RECT rcMonitor;
    RECT rcWork;
};
void SetMonitorTableForTest(const std::vector<MonitorRec>* table); // null: the real screens
} // namespace zr
