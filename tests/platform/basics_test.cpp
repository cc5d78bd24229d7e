#include "wintypes.h"

#include <gtest/gtest.h>
#include <thread>

TEST(WinTypes, ColourAndWordMacros)
{
    COLORREF c = RGB(60, 60, 120);
    EXPECT_EQ(c, 0x783C3Cu);
    EXPECT_EQ(GetRValue(c), 60);
    EXPECT_EQ(GetBValue(c), 120);
    LPARAM lp = MAKELPARAM(-5, 300);
    EXPECT_EQ(GET_X_LPARAM(lp), -5);
    EXPECT_EQ(GET_Y_LPARAM(lp), 300);
}

TEST(WinTypes, LastErrorIsPerThread)
{
    SetLastError(ERROR_MORE_DATA);
    DWORD other = 1;
    std::thread([&] { other = GetLastError(); }).join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MORE_DATA);
}
