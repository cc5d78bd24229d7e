// The search frames' pickers on a small screen, for the remote and the local frame alike: a screen of
// 1024 x 800 with a panel of 30 pixels along its bottom. Asked for in the middle of the screen a picker hangs
// under the click; asked for by a click near the bottom right corner it opens moved up (and, when it would
// run off the right edge, left) onto the work area, whole and of the same size.
#pragma once

#include "SearchPickers.h"
#include "SkinPaint.h"

#include "../monitor_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace pickertest
{
// Opens a picker of the frame (returning the picker's window) or closes the pickers.
struct Openers
{
    std::function<CWnd*(const ListPickerRequest&, BOOL bFourColumns)> list;
    std::function<CWnd*(const TimePickerRequest&)> time;
    std::function<void()> close;
};

// The openers of a search frame (remote or local) for pickers of view pView.
template <class Frame> Openers OpenersOf(Frame& frame, CWnd* pView)
{
    return {[&frame, pView](const ListPickerRequest& r, BOOL bFourColumns)
            {
                frame.OpenListPicker(pView, 7, &r, 0, bFourColumns);
                return static_cast<CWnd*>(frame.m_pListPicker);
            },
            [&frame, pView](const TimePickerRequest& r)
            {
                frame.OpenTimePicker(pView, 9, &r);
                return static_cast<CWnd*>(frame.m_pTimePicker);
            },
            [&frame] { frame.ClosePickers(); }};
}

inline void ExpectPickersWholeOnASmallScreen(const Openers& open)
{
    const zrtest::MonitorTable screen(zrtest::SmallScreen());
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
    // A list picker of nCount choices nWidth wide at the field.
    auto list = [&](int nCount, int nWidth, BOOL bFourColumns)
    {
        return [&open, r = listOf(nCount, nWidth), bFourColumns](const RECT& rcField) mutable
        {
            r.m_rcField = rcField;
            return open.list(r, bFourColumns);
        };
    };
    TimePickerRequest time{};
    time.m_nRows = 3;
    time.m_ptClick = click;
    time.m_nWidth = 360;
    const struct
    {
        const char* what;
        std::function<CWnd*(const RECT& rcField)> open;
    } kinds[] = {
        {"the year list", list(38, 210, TRUE)},
        {"the month list", list(12, 50, FALSE)},
        {"the day list", list(31, 210, TRUE)},
        {"the time sliders",
         [&](const RECT& rcField)
         {
             TimePickerRequest r = time;
             r.m_rcField = rcField;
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
        EXPECT_EQ(rcMiddle, PopupUnderClick(middle, click, rcMiddle.Size()));
        open.close();

        pPicker = kind.open(nearCorner);
        ASSERT_NE(pPicker, nullptr);
        CRect rc;
        pPicker->GetWindowRect(&rc);
        EXPECT_EQ(rc.Size(), rcMiddle.Size());
        EXPECT_EQ(rc & work, rc) << "not whole on the work area";
        EXPECT_EQ(rc.bottom, work.bottom);
        EXPECT_EQ(rc, PopupUnderClick(nearCorner, click, rc.Size()));
        open.close();
    }
}
} // namespace pickertest
