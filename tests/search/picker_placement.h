// The search frames' pickers on a small screen, for the remote and the local frame alike: a screen of
// 1024 x 800 with a panel of 30 pixels along its bottom. Asked for in the middle of the screen a picker hangs
// under the click; asked for by a click near the bottom right corner it opens moved up (and, when it would run
// off the right edge, left) onto the work area, whole and of the same size.
#pragma once

#include "SearchPickers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// The platform's test seam of the monitors (platform/src/wndinternal.h).
namespace zr
{
struct MonitorRec
{
    RECT rcMonitor;
    RECT rcWork;
};
void SetMonitorTableForTest(const std::vector<MonitorRec>* table);
} // namespace zr

namespace pickertest
{
// How a test's frame opens its pickers (returning the picker's window) and closes them.
struct Openers
{
    std::function<CWnd*(const ListPickerRequest&, BOOL bFourColumns)> list;
    std::function<CWnd*(const TimePickerRequest&)> time;
    std::function<void()> close;
};

inline void ExpectPickersWholeOnASmallScreen(const Openers& open)
{
    const std::vector<zr::MonitorRec> monitors = {{{0, 0, 1024, 800}, {0, 0, 1024, 770}}};
    struct Monitors
    {
        explicit Monitors(const std::vector<zr::MonitorRec>& table) { zr::SetMonitorTableForTest(&table); }
        ~Monitors() { zr::SetMonitorTableForTest(nullptr); }
    } useMonitors(monitors);
    const CRect work(0, 0, 1024, 770);
    const RECT middle{300, 200, 380, 216}, nearCorner{930, 740, 1010, 756};
    const POINT click{40, 8};

    auto listOf = [&](int nCount, int nWidth)
    {
        ListPickerRequest r{};
        r.m_nCount = DWORD(nCount);
        for (int i = 0; i < nCount; ++i)
            std::snprintf(r.m_szItems[i], sizeof r.m_szItems[i], "%02d", i + 1);
        r.m_ptClick = click;
        r.m_nWidth = DWORD(nWidth);
        return r;
    };
    const ListPickerRequest years = listOf(38, 210), months = listOf(12, 50), days = listOf(31, 210);
    TimePickerRequest time{};
    time.m_nRows = 3;
    time.m_ptClick = click;
    time.m_nWidth = 360;
    const struct
    {
        const char* what;
        std::function<CWnd*(const RECT& rcField)> open;
    } kinds[] = {
        {"the year list",
         [&](const RECT& rc)
         {
             ListPickerRequest r = years;
             r.m_rcField = rc;
             return open.list(r, TRUE);
         }},
        {"the month list",
         [&](const RECT& rc)
         {
             ListPickerRequest r = months;
             r.m_rcField = rc;
             return open.list(r, FALSE);
         }},
        {"the day list",
         [&](const RECT& rc)
         {
             ListPickerRequest r = days;
             r.m_rcField = rc;
             return open.list(r, TRUE);
         }},
        {"the time sliders",
         [&](const RECT& rc)
         {
             TimePickerRequest r = time;
             r.m_rcField = rc;
             return open.time(r);
         }},
    };
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.what);
        CWnd* pPicker = kind.open(middle);
        ASSERT_NE(pPicker, nullptr);
        CRect rcMiddle;
        pPicker->GetWindowRect(&rcMiddle);
        const POINT at = PickerOrigin(middle, click, rcMiddle.Width());
        EXPECT_EQ(rcMiddle.TopLeft(), CPoint(at.x, at.y));
        open.close();

        pPicker = kind.open(nearCorner);
        ASSERT_NE(pPicker, nullptr);
        CRect rc;
        pPicker->GetWindowRect(&rc);
        EXPECT_EQ(rc.Size(), rcMiddle.Size());
        EXPECT_EQ(rc & work, rc) << "not whole on the work area";
        const POINT under = PickerOrigin(nearCorner, click, rc.Width());
        EXPECT_EQ(rc.BottomRight(), CPoint(std::min(LONG(under.x + rc.Width()), work.right), work.bottom));
        open.close();
    }
}
} // namespace pickertest
