// The monitors of a test's own desktop while an object lives, through the window system's test seam.
#pragma once

#include "../platform/src/monitorseam.h"

#include <utility>
#include <vector>

namespace zrtest
{
class MonitorTable
{
public:
    explicit MonitorTable(std::vector<zr::MonitorRec> monitors) : m_monitors(std::move(monitors))
    {
        zr::SetMonitorTableForTest(&m_monitors);
    }
    ~MonitorTable() { zr::SetMonitorTableForTest(nullptr); }
    MonitorTable(const MonitorTable&) = delete;
    MonitorTable& operator=(const MonitorTable&) = delete;

    // The table the window system reads: a test changes it here as the desktop changes.
    std::vector<zr::MonitorRec>& Monitors() { return m_monitors; }

private:
    std::vector<zr::MonitorRec> m_monitors;
};

// A small screen: 1024 x 800 with a panel of 30 pixels along its bottom.
inline std::vector<zr::MonitorRec> SmallScreen()
{
    return {{{0, 0, 1024, 800}, {0, 0, 1024, 770}}};
}
} // namespace zrtest
