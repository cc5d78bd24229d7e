// The screen-saver switch: switching the saver off takes one inhibition from the desktop's service, switching
// it on gives exactly that one back, and without a service nothing changes.
#include "afxwin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

// Exercises the screen-saver switch of SystemParametersInfo through a recording fake, so no
// desktop is needed. The fixture installs the fake before each of its tests and removes it
// afterwards. Switching off reaches Inhibit, which hands out a cookie, and switching on reaches
// Release with the cookie that was held. The two vectors keep those cookies in call order, so the
// tests can compare whole histories. The last test runs without the fake and is skipped where a
// session bus is found.
class FakeScreenSaver : public zr::ScreenSaverService
{
public:
    bool available = true;
    DWORD nextCookie = 41;
    std::vector<DWORD> inhibited;
    std::vector<DWORD> released;

    bool Inhibit(DWORD* pdwCookie) override
    {
        if (!available)
            return false;
        *pdwCookie = nextCookie++;
        inhibited.push_back(*pdwCookie);
        return true;
    }
    void Release(DWORD dwCookie) override { released.push_back(dwCookie); }
};

BOOL SaverActive()
{
    // 2 is neither TRUE nor FALSE: a call that reported success without writing the output would
    // fail the checks that expect the saver to be off.
    BOOL bActive = 2;
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &bActive, 0));
    return bActive;
}

class ScreenSaverTest : public ::testing::Test
{
protected:
    void SetUp() override { zr::SetScreenSaverServiceForTesting(&fake); }
    void TearDown() override { zr::SetScreenSaverServiceForTesting(nullptr); }
    FakeScreenSaver fake;
};

TEST_F(ScreenSaverTest, OffTakesOneInhibitionAndOnGivesThatOneBack)
{
    EXPECT_TRUE(SaverActive());
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0));
    EXPECT_FALSE(SaverActive());
    // A second "off" holds the same inhibition.
    EXPECT_TRUE(SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_SENDCHANGE));
    // The fake counts up from 41, so a single 41 after two "off" calls shows that the second one
    // asked for no new cookie.
    EXPECT_EQ(fake.inhibited, std::vector<DWORD>({41}));

    EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0));
    EXPECT_EQ(fake.released, std::vector<DWORD>({41}));
    EXPECT_TRUE(SaverActive());
    // "On" without a held inhibition gives nothing back: the user's own setting is never touched.
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0));
    EXPECT_EQ(fake.released.size(), 1u);

    // A later run of the pair takes and gives back a new inhibition.
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0));
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0));
    EXPECT_EQ(fake.released, std::vector<DWORD>({41, 42}));
}

TEST_F(ScreenSaverTest, WithoutAServiceNothingChanges)
{
    fake.available = false;
    // Cleared first, so that an error left by an earlier call cannot satisfy the check below.
    SetLastError(0);
    EXPECT_FALSE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
    EXPECT_TRUE(SaverActive());
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0));
    // The refused "off" left no cookie behind, so "on" succeeds with nothing to release.
    EXPECT_TRUE(fake.released.empty());
}

TEST_F(ScreenSaverTest, OtherActionsAndAMissingOutputAreRefused)
{
    SetLastError(0);
    EXPECT_FALSE(SystemParametersInfoA(0x0047, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // Reading the state needs somewhere to write it, so a null output fails even though the action
    // itself is known.
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, nullptr, 0));
    EXPECT_TRUE(fake.inhibited.empty());
}

TEST(ScreenSaverSessionBus, WithoutASessionBusTheSwitchIsACleanNoOp)
{
    struct stat st = {};
    const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR");
    const bool bHasBus =
        std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr ||
        (pszRuntime != nullptr && stat((std::string(pszRuntime) + "/bus").c_str(), &st) == 0);
    // With a bus present the call could reach a real desktop service, and its result would depend
    // on the machine.
    if (bHasBus)
        GTEST_SKIP() << "a session bus is present";
    zr::SetScreenSaverServiceForTesting(nullptr);
    EXPECT_FALSE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0));
    EXPECT_TRUE(SaverActive());
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0));
}

} // namespace
