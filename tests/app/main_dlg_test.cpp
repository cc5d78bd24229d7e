// The application state: the constructor's defaults and the local playback resume list.
#include "AppTestFolder.h"

#include <cstring>

namespace
{

using MainDlgTest = AppTestFolder;

TEST_F(MainDlgTest, ConstructorDefaults)
{
    CMainDlg dlg;
    EXPECT_EQ(dlg.m_pConnection, nullptr);
    EXPECT_EQ(dlg.m_pVideoWnd, nullptr);
    EXPECT_EQ(dlg.m_pLocalPlayer, nullptr);
    EXPECT_EQ(dlg.m_pNoticeDlg, nullptr);
    EXPECT_EQ(dlg.m_pMixer, nullptr);
    EXPECT_EQ(dlg.m_nAudioChannel, -1);
    EXPECT_EQ(dlg.m_nWindowWidth, 928);
    EXPECT_EQ(dlg.m_nWindowHeight, 712);
    EXPECT_EQ(dlg.m_rcInfoArea.left, 251);
    EXPECT_EQ(dlg.m_rcInfoArea.bottom, 682);
    EXPECT_EQ(dlg.m_bAppActive, 0u);
    EXPECT_EQ(dlg.m_bRememberPassword, 1);
    // The pointer arrays must point at this dialog's own button members, index for index, while
    // the snapshot jobs start out empty.
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(dlg.m_pChannelBtn[i], &dlg.m_btnChannel[i]);
        EXPECT_EQ(dlg.m_pSnapshotJob[i], nullptr);
    }
    EXPECT_EQ(dlg.m_pSplitBtn[8], &dlg.m_btnSplit[8]);
    EXPECT_EQ(dlg.m_pPlayBtn[4], &dlg.m_btnPlay[4]);
    EXPECT_EQ(dlg.m_pRelayButton[3], &dlg.m_btnRelay[3]);
    EXPECT_EQ(dlg.m_pBackupEntries[0], nullptr);
    EXPECT_EQ(dlg.m_pBackupEntries[MAX_BACKUP_ENTRIES - 1], nullptr);
    EXPECT_EQ(dlg.m_byOpacity[OPACITY_NOTICE], 255);
}

TEST_F(MainDlgTest, ClearLocalPlayResumeFreesTheWholeListAndZeroesTheBlock)
{
    CMainDlg dlg;
    // On an all-zero block it frees nothing and leaves every field zero.
    EXPECT_EQ(dlg.ClearLocalPlayResume(), 0);
    LocalPlayResume zero;
    // Clearing the whole struct also zeroes any padding, so memcmp can compare the blocks byte for
    // byte.
    memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(memcmp(&dlg.m_localPlayResume, &zero, sizeof(zero)), 0);

    // A list of three nodes (the sanitizer build reports any node left behind).
    LocalPlayResume& r = dlg.m_localPlayResume;
    // Nonzero values make a field that the call leaves uncleared show up in the comparison below.
    r.m_bValid = 1;
    r.m_nSourceView = 2;
    r.m_nChoice = 3;
    r.m_nValue = 20070715;
    for (int i = 0; i < 3; ++i)
    {
        // Nodes come from new because the list owns them and ClearLocalPlayResume frees them.
        auto* node = new DaySegmentNode{0x1, 0, 100, 200, nullptr};
        if (r.m_pNodesTail)
        {
            r.m_pNodesTail->m_pNext = node;
        }
        else
        {
            r.m_pNodes = node;
        }
        r.m_pNodesTail = node;
    }
    EXPECT_EQ(dlg.ClearLocalPlayResume(), 0);
    EXPECT_EQ(memcmp(&dlg.m_localPlayResume, &zero, sizeof(zero)), 0);
}

TEST_F(MainDlgTest, UsertimeUsesTheOffsetMembers)
{
    CMainDlg dlg;
    // Both parts carry the sign: -3 h and -30 min make -12600 s.
    dlg.m_nUtcOffsetHour = -3;
    dlg.m_nUtcOffsetMin = -30;
    dlg.m_nUtcOffsetSec = 0;
    const char* oldTz = getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv; afterwards oldTz serves only
    // as a null check.
    const std::string saved = oldTz ? oldTz : "";
    // POSIX counts hours west of UTC as positive, so 3:30 here matches the negative members above.
    setenv("TZ", "NST3:30", 1);
    tzset();
    // Month and day count from zero, so this is 15 July 2007, 12:00. Local noon is 15:30 UTC,
    // 1184513400, and the offset of -12600 gives 1184500800.
    const UserTime u = {2007, 6, 14, 12, 0, 0};
    EXPECT_EQ(dlg.GetUsertimeToTime_t(&u), 1184500800u); // its UTC reading is the same wall clock
    // An unset TZ differs from an empty one, so each is restored in its own way for later tests.
    if (oldTz)
    {
        setenv("TZ", saved.c_str(), 1);
    }
    else
    {
        unsetenv("TZ");
    }
    tzset();
}

} // namespace
