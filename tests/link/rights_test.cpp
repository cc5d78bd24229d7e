// Account rights against the recorder simulator: the user found in the recorder's account tables, the
// slots the rights land in, the log-in right that ends the session, and the withdrawal of what the new
// rights forbid while the session runs (a table of cases), with no password of another account kept.
#include "RecorderPeer.h"

using namespace recpeer;

namespace
{

using Rights = std::array<uint8_t, 9>;
constexpr Rights kAll = {1, 1, 1, 1, 1, 1, 1, 1, 1};

Rights Without(std::initializer_list<int> rows)
{
    Rights r = kAll;
    for (int row : rows)
        r[size_t(row)] = 0;
    return r;
}

// The remote search frame as the link reaches it: its reply window and its pop-up.
class PeerSearchFrame : public CSearchReplySink
{
public:
    RecordingWnd wnd, popup;
    HWND GetReplyWindow() override { return wnd.GetSafeHwnd(); }
    HWND GetPopupWindow() override { return popup.GetSafeHwnd(); }
};

// The windows that hang on the link, registered as their frames do.
struct Frames
{
    RecordingWnd setup;
    PeerSearchFrame searchFrame;
    RecordingWnd& search = searchFrame.wnd;
    RecordingWnd& popup = searchFrame.popup;

    bool Create(CDvrConnection* conn)
    {
        if (!setup.CreateHidden("setup") || !search.CreateHidden("search") || !popup.CreateHidden("popup"))
            return false;
        conn->SetLinkWindow(CDvrConnection::LINK_WND_SETUP, setup.GetSafeHwnd());
        conn->SetSearchDlg(&searchFrame);
        return true;
    }
    void Clear()
    {
        setup.posted.clear();
        search.posted.clear();
        popup.posted.clear();
    }
    ~Frames()
    {
        for (RecordingWnd* w : {&setup, &search, &popup})
            if (w->GetSafeHwnd())
                w->DestroyWindow();
    }
};

class RightsTest : public PeerTest
{
protected:
    Frames frames;
};

} // namespace

// Each right withdrawn in the middle of a session closes or stops what it guards, and only that.
TEST_F(RightsTest, WithdrawnRightsCloseOrStopWhatTheyForbid)
{
    StartLoggedIn();
    ASSERT_TRUE(frames.Create(conn));
    ASSERT_EQ(conn->m_bNewFirmware, 1);
    struct Case
    {
        const char* name;
        Rights rights;
        int setupClosed;
        int searchClosed;
        int popupClosed;
        int rightsChanged; // wParam of WM_RIGHTS_CHANGED to the search frame, -1 none
        int ptzWithdrawals;
        bool resumeForgotten;
    };
    const Case cases[] = {
        {"everything kept", kAll, 0, 0, 0, 0, 0, false},
        {"remote setup", Without({RIGHT_ROW_SETUP}), 1, 0, 0, 0, 0, false},
        {"search and backup", Without({RIGHT_ROW_SEARCH, RIGHT_ROW_BACKUP}), 0, 1, 1, -1, 0, true},
        {"search, backup kept", Without({RIGHT_ROW_SEARCH}), 0, 0, 1, 1, 0, true},
        {"backup, search kept", Without({RIGHT_ROW_BACKUP}), 0, 0, 0, 2, 0, false},
        {"PTZ", Without({RIGHT_ROW_PTZ}), 0, 0, 0, 0, 1, false},
        {"recording and system", Without({RIGHT_ROW_RECORD, RIGHT_ROW_SYSTEM}), 0, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        frames.Clear();
        owner.ptzWithdrawals = 0;
        {
            std::lock_guard<std::mutex> g(conn->m_csSearch);
            conn->m_playResume.m_bValid = 1;
            conn->m_playResume.m_tStart = 1234;
        }
        ASSERT_TRUE(sim->SendRightChange(c.rights));
        ASSERT_TRUE(Sync());
        PumpFor(20ms);
        EXPECT_EQ(frames.setup.Count(WM_CLOSE), c.setupClosed);
        EXPECT_EQ(frames.search.Count(WM_CLOSE), c.searchClosed);
        EXPECT_EQ(frames.popup.Count(WM_CLOSE), c.popupClosed);
        if (c.rightsChanged < 0)
            EXPECT_EQ(frames.search.Count(WM_RIGHTS_CHANGED), 0);
        else
        {
            ASSERT_EQ(frames.search.Count(WM_RIGHTS_CHANGED), 1);
            EXPECT_EQ(frames.search.CountWith(WM_RIGHTS_CHANGED, WPARAM(c.rightsChanged)), 1);
        }
        EXPECT_EQ(owner.ptzWithdrawals, c.ptzWithdrawals);
        {
            std::lock_guard<std::mutex> g(conn->m_csSearch);
            EXPECT_EQ(conn->m_playResume.m_bValid == 0, c.resumeForgotten);
            EXPECT_EQ(conn->m_playResume.m_tStart == 0, c.resumeForgotten);
        }
        for (int row = 0; row < RIGHT_ROWS; ++row)
            EXPECT_EQ(conn->GetRight(row), c.rights[size_t(row)]) << row;
        EXPECT_TRUE(wnd.Notices().empty());
        EXPECT_TRUE(conn->m_bHello);
    }
}

TEST_F(RightsTest, OldFirmwareWithdrawsSearchAsOneRightAndClosesTheFrame)
{
    config.hello.productMajor = 1;
    config.hello.productMinor = 0;
    StartLoggedIn();
    ASSERT_TRUE(frames.Create(conn));
    ASSERT_TRUE(sim->SendRightChange(Without({RIGHT_ROW_SEARCH})));
    ASSERT_TRUE(Sync());
    PumpFor(20ms);
    EXPECT_EQ(frames.search.Count(WM_CLOSE), 1);
    EXPECT_EQ(frames.search.Count(WM_RIGHTS_CHANGED), 0);
    EXPECT_EQ(frames.popup.Count(WM_CLOSE), 0);
    // The remembered playback is the newer model's to forget.
    {
        std::lock_guard<std::mutex> g(conn->m_csSearch);
        conn->m_playResume.m_bValid = 1;
    }
    ASSERT_TRUE(sim->SendRightChange(Without({RIGHT_ROW_SEARCH})));
    ASSERT_TRUE(Sync());
    std::lock_guard<std::mutex> g(conn->m_csSearch);
    EXPECT_EQ(conn->m_playResume.m_bValid, 1);
}

TEST_F(RightsTest, WithoutNewFirmwareTheSystemOffPromptClosesWithTheSearchFrame)
{
    config.hello.productMajor = 1;
    config.hello.productMinor = 1; // newer rights, not the newer firmware
    StartLoggedIn();
    ASSERT_TRUE(frames.Create(conn));
    ASSERT_EQ(conn->m_bNewFirmware, 0);
    const int before = owner.passwordPromptCloses;
    ASSERT_TRUE(sim->SendRightChange(Without({RIGHT_ROW_SEARCH, RIGHT_ROW_BACKUP})));
    ASSERT_TRUE(Sync());
    PumpFor(20ms);
    EXPECT_EQ(frames.search.Count(WM_CLOSE), 1);
    EXPECT_EQ(frames.popup.Count(WM_CLOSE), 0);
    EXPECT_EQ(owner.passwordPromptCloses, before + 1);
}

TEST_F(RightsTest, PlaybackEndsWithTheSearchRight)
{
    StartLoggedIn();
    conn->m_bPlayOn = 1;
    ASSERT_TRUE(sim->SendRightChange(Without({RIGHT_ROW_SEARCH})));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(conn->m_bPlayOn, 0);
    EXPECT_EQ(wnd.Count(WM_SUB_TOOLBAR_CLOSE), 1);
}

TEST_F(RightsTest, CovertRightWithdrawnHidesTheCovertChannelsAndRepaintsOnlyOnAChange)
{
    config.script.covert[1] = 1;
    config.script.covert[4] = 1;
    StartLoggedIn();
    EXPECT_FALSE(media.IsHidden(1));
    media.Hide(7); // not covert: shown again by the withdrawal
    media.SetLive(0x00FF);

    // Covert flags that some earlier session applied are not this session's.
    const DWORD before = conn->m_nLiveGeneration;
    ASSERT_TRUE(sim->SendRightChange(Without({RIGHT_ROW_COVERT})));
    ASSERT_TRUE(Sync());
    EXPECT_TRUE(media.IsHidden(1));
    EXPECT_TRUE(media.IsHidden(4));
    EXPECT_FALSE(media.IsHidden(7));
    const DWORD after = conn->m_nLiveGeneration;
    if (after != before)
    {
        EXPECT_EQ(media.Live(), 0);
    }

    // The same flags again: no new generation, no reset of the live mask.
    media.SetLive(0x00FF);
    const int resets = media.Resets();
    ASSERT_TRUE(sim->SendRightChange(Without({RIGHT_ROW_COVERT})));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(conn->m_nLiveGeneration, after);
    EXPECT_EQ(media.Live(), 0x00FF);
    EXPECT_EQ(media.Resets(), resets);

    // Other flags: a new generation and a reset mask.
    ASSERT_TRUE(sim->SendMessage(DB_CHANGE, std::vector<uint8_t>(sizeof(DbChange), 0)));
    ASSERT_TRUE(sim->SendRightChange(Without({RIGHT_ROW_COVERT})));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(conn->m_nLiveGeneration, after + 1);
    EXPECT_FALSE(media.IsHidden(1));
    EXPECT_EQ(media.Live(), 0);
    EXPECT_EQ(media.Resets(), resets + 1);
}

TEST_F(RightsTest, LogInRightWithdrawnEndsTheSessionWithItsNotice)
{
    for (int row : {RIGHT_ROW_LOGIN, RIGHT_ROW_LOGIN2})
    {
        SCOPED_TRACE(row);
        StartLoggedIn();
        ASSERT_TRUE(sim->SendRightChange(Without({row})));
        ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_CONNECTION_CLOSED) == 1; }));
        PumpFor(50ms);
        const std::vector<LPARAM> notices = wnd.Notices();
        ASSERT_GE(notices.size(), 2u);
        EXPECT_EQ(notices[0], MAKE_NOTICE(NOTICE_NO_RIGHT, 0));
        EXPECT_EQ(notices[1], MAKE_NOTICE(NOTICE_LINK_LOST, 0));
        EXPECT_EQ(conn->m_nSockThreadID.load(), 0u);
        Disconnect();
        sim->Stop();
        wnd.posted.clear();
    }
}

TEST_F(RightsTest, UserIsFoundWithoutRegardToCaseAndRightsLandInTheirSlots)
{
    StartLoggedIn();
    // The user ID was typed "Admin"; the table says "admin". Slot 3 of the first table.
    ASSERT_TRUE(sim->SendRightChange(Without({RIGHT_ROW_PTZ}), 3));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(conn->m_nAccountIdx.load(), 3);
    {
        zr::CsLock lock(&conn->m_csRecords);
        EXPECT_EQ(conn->m_byRights[RIGHT_ROW_PTZ][3], 0);
        EXPECT_EQ(conn->m_byRights[RIGHT_ROW_RECORD][3], 1);
        EXPECT_STREQ(conn->m_szAccountName[3], "admin");
    }

    // In the second table, account 4 is slot 10.
    ASSERT_TRUE(sim->SendRightChange2(Without({RIGHT_ROW_RECORD}), 4));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(conn->m_nAccountIdx.load(), 10);
    EXPECT_EQ(conn->GetRight(RIGHT_ROW_RECORD), 0);
    EXPECT_EQ(conn->GetRight(RIGHT_ROW_PTZ), 1);

    // An account that is not in a table leaves the user where they are.
    ASSERT_TRUE(sim->SendRightChange2(kAll, -1));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(conn->m_nAccountIdx.load(), 10);
    EXPECT_EQ(conn->GetRight(RIGHT_ROW_RECORD), 0) << "the slot's rights came from the first table";

    // Tables of another size are read and ignored.
    ASSERT_TRUE(sim->SendRightChange(kAll, 0, 583));
    ASSERT_TRUE(sim->SendRightChange2(kAll, 4, 3651));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(conn->m_nAccountIdx.load(), 10);
}

TEST_F(RightsTest, UserInTheFirstTablesLastAccountsKeepsTheirOwnRights)
{
    StartLoggedIn();
    ASSERT_TRUE(sim->SendRightChange(Without({RIGHT_ROW_SETUP}), 7));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(conn->m_nAccountIdx.load(), 7);
    EXPECT_EQ(conn->GetRight(RIGHT_ROW_SETUP), 0);
    EXPECT_EQ(conn->GetRight(RIGHT_ROW_SEARCH), 1);
    // The second table's account 1 shares slot 7; it is another account and must not lend its rights.
    ASSERT_TRUE(sim->SendRightChange2(Rights{}, -1));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(conn->GetRight(RIGHT_ROW_SEARCH), 1);
    EXPECT_EQ(conn->GetRight(RIGHT_ROW_SETUP), 0);
    EXPECT_TRUE(conn->m_bHello);
}

TEST_F(RightsTest, WithoutADownloadFolderNobodyMayDownload)
{
    wnd.m_bDownloadDirOk = 0;
    StartLoggedIn();
    ASSERT_TRUE(sim->SendRightChange(kAll, 0));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(conn->GetRight(RIGHT_ROW_BACKUP), 1);
    ASSERT_TRUE(sim->SendRightChange2(kAll, 2));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(conn->m_nAccountIdx.load(), 8);
    {
        zr::CsLock lock(&conn->m_csRecords);
        for (int slot = 0; slot < ACCOUNT_SLOTS; ++slot)
            EXPECT_EQ(conn->m_byRights[RIGHT_ROW_BACKUP][slot], 0) << slot;
    }
    EXPECT_EQ(conn->GetRight(RIGHT_ROW_SEARCH), 1);
}

TEST_F(RightsTest, OnlyTheUsersOwnPasswordIsKept)
{
    StartLoggedIn();
    // The simulator's table carries the user's password "1234"; it becomes the log-in password.
    EXPECT_TRUE(conn->IsLoginPassword("1234", 4));
    EXPECT_FALSE(conn->IsLoginPassword("12345", 5));
    {
        zr::CsLock lock(&conn->m_csRecords);
        for (const auto& password : conn->m_rightChange.m_szPassword)
            EXPECT_EQ(std::string(password, 32), std::string(32, '\0'));
    }
    ASSERT_TRUE(sim->SendRightChange2(kAll, 3));
    ASSERT_TRUE(Sync());
    {
        zr::CsLock lock(&conn->m_csRecords);
        for (const auto& password : conn->m_rightChange2.m_szPassword)
            EXPECT_EQ(std::string(password, 32), std::string(32, '\0'));
    }
    EXPECT_TRUE(conn->IsLoginPassword("1234", 4));
}

TEST_F(RightsTest, ARightChangedOnTheSimulatorsCommandTakesEffect)
{
    StartLoggedIn();
    ASSERT_TRUE(frames.Create(conn));
    ASSERT_TRUE(sim->SetUserRight(RIGHT_ROW_SETUP, false));
    ASSERT_TRUE(PumpUntil([&] { return frames.setup.Count(WM_CLOSE) == 1; }));
    EXPECT_EQ(conn->GetRight(RIGHT_ROW_SETUP), 0);
    ASSERT_TRUE(sim->SetUserRight(RIGHT_ROW_SETUP, true));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(conn->GetRight(RIGHT_ROW_SETUP), 1);
}
