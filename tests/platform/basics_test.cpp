#include "wintypes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>
#include <unistd.h>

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

// A write to a pipe or socket whose reader has gone (standard error to a closed terminal or a restarted system
// log, a library's own socket) fails with EPIPE: it does not end the program without a word.
TEST(Startup, AWriteNobodyReadsFailsInsteadOfEndingTheProgram)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    errno = 0;
    EXPECT_EQ(write(fds[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(fds[1]);
}
