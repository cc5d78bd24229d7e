// The channel selection views: rows of the recorder's channels only, On and Off in checked groups or alone,
// All Check and Return All leaving the mask as it is, the looks that follow the mask, and the mask reaching
// the requests of the other views (the event search always asks for every channel).
#include "search_view_fixture.h"

#include "SearchChannelViews.h"
#include "SearchDateTimeViews.h"
#include "SearchEventViews.h"

#include "afxmodule.h"

using namespace scaltest;

namespace
{

class ChannelViewTest : public SearchViewTest
{
protected:
    void SetUp() override
    {
        SearchViewTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadResourceModule());
    }
    CChannelSelectDlg* OpenChannels(bool bBackup)
    {
        Connect();
        OpenFrame();
        frame->ShowWindow(SW_SHOW);
        if (bBackup)
        {
            frame->OnBackupButton();
            frame->m_pBackupMenu->Choose(CRemoteBackupMenu::ENTRY_CHANNEL);
            return frame->m_pBackupChannelView;
        }
        frame->m_pSearchMenu->Choose(CRemoteSearchMenu::ENTRY_CHANNEL);
        return frame->m_pPlayChannelView;
    }
    static void Check(CChannelSelectDlg* pView, std::initializer_list<int> rows)
    {
        for (int c : rows)
            Click(pView->m_chkRow[c]);
    }
    static bool LooksOn(CChannelSelectDlg* pView, int c)
    {
        return pView->m_btnOn[c].m_nState == SKIN_SELECTED && pView->m_btnOff[c].m_nState == SKIN_NORMAL;
    }
    static bool LooksOff(CChannelSelectDlg* pView, int c)
    {
        return pView->m_btnOn[c].m_nState == SKIN_NORMAL && pView->m_btnOff[c].m_nState == SKIN_SELECTED;
    }
};

} // namespace

TEST_F(ChannelViewTest, AFourChannelRecorderShowsFourRowsWhoseLooksFollowTheMask)
{
    config.channels = 4;
    CChannelSelectDlg* pView = OpenChannels(false);
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->m_nChannelCount, 4);
    EXPECT_EQ(frame->m_dwChannelMask, 0xFu);
    for (int c = 0; c < CHANNEL_ROWS; ++c)
    {
        SCOPED_TRACE(c);
        const bool bShown = c < 4;
        EXPECT_EQ(pView->m_chkRow[c].IsWindowVisible() != FALSE, bShown);
        EXPECT_EQ(pView->m_btnOn[c].IsWindowVisible() != FALSE, bShown);
        EXPECT_EQ(pView->m_btnOff[c].IsWindowVisible() != FALSE, bShown);
        EXPECT_EQ(pView->m_stChannel[c].IsWindowVisible() != FALSE, bShown);
        EXPECT_FALSE(pView->IsRowChecked(c));
        EXPECT_TRUE(bShown ? LooksOn(pView, c) : LooksOff(pView, c));
    }
    CString text;
    pView->m_stChannel[3].GetWindowText(text);
    EXPECT_STREQ((LPCSTR)text, "CH04");
    // All Check checks the shown rows only and leaves the mask; Return All clears them.
    Click(pView->m_btnAllCheck);
    for (int c = 0; c < CHANNEL_ROWS; ++c)
        EXPECT_EQ(pView->IsRowChecked(c) != FALSE, c < 4) << c;
    EXPECT_EQ(frame->m_dwChannelMask, 0xFu);
    Click(pView->m_btnClearAll);
    for (int c = 0; c < 4; ++c)
        EXPECT_FALSE(pView->IsRowChecked(c));
    EXPECT_EQ(frame->m_dwChannelMask, 0xFu);
}

TEST_F(ChannelViewTest, OnAndOffSwitchTheCheckedGroupOrTheRowAlone)
{
    config.channels = 16;
    CChannelSelectDlg* pView = OpenChannels(true);
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->m_nChannelCount, 16);
    struct Step
    {
        std::initializer_list<int> check; // rows whose box is clicked before the press
        bool on;
        int row;
        DWORD mask; // the frame's mask afterwards
    } steps[] = {
        {{}, false, 0, 0xFFFE},              // Off in an unchecked row: that row alone
        {{1, 3, 5}, false, 3, 0xFFD4},       // Off in a checked row: rows 2, 4, 6 (bits 1, 3, 5)
        {{}, true, 2, 0xFFD4},               // an unchecked row already on stays on, alone
        {{}, true, 0, 0xFFD5},               // On in an unchecked row while others are checked: alone
        {{}, true, 1, 0xFFFF},               // On in a checked row: the whole group
        {{1, 3, 5}, false, 15, 0x7FFF},      // boxes unchecked again: row 16 alone
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.row);
        Check(pView, s.check);
        Click(s.on ? pView->m_btnOn[s.row] : pView->m_btnOff[s.row]);
        EXPECT_EQ(frame->m_dwChannelMask, s.mask);
        for (int c = 0; c < CHANNEL_ROWS; ++c)
            EXPECT_TRUE((s.mask >> c) & 1 ? LooksOn(pView, c) : LooksOff(pView, c)) << c;
    }
    // Every row off: the mask is 0.
    Click(pView->m_btnAllCheck);
    Click(pView->m_btnOff[7]);
    EXPECT_EQ(frame->m_dwChannelMask, 0u);
    // Shown again after another view: the current mask, every box unchecked.
    frame->m_dwChannelMask = 0x00F0;
    frame->ShowBackupDateTimeView();
    EXPECT_EQ(frame->m_pBackupChannelView, nullptr);
    frame->ShowBackupChannelView();
    pView = frame->m_pBackupChannelView;
    ASSERT_NE(pView, nullptr);
    for (int c = 0; c < CHANNEL_ROWS; ++c)
    {
        EXPECT_FALSE(pView->IsRowChecked(c));
        EXPECT_TRUE(c >= 4 && c < 8 ? LooksOn(pView, c) : LooksOff(pView, c)) << c;
    }
}

TEST_F(ChannelViewTest, TheChosenChannelsReachTheRequests)
{
    config.channels = 8;
    CChannelSelectDlg* pView = OpenChannels(false);
    ASSERT_NE(pView, nullptr);
    Check(pView, {0, 1, 2, 3});
    Click(pView->m_btnOff[0]);
    Click(pView->m_btnOn[6]);
    Click(pView->m_btnOff[5]);
    EXPECT_EQ(frame->m_dwChannelMask, 0xD0u);

    // Play from a typed moment carries the mask.
    frame->m_pSearchMenu->Choose(CRemoteSearchMenu::ENTRY_DATE_TIME);
    ASSERT_NE(frame->m_pPlayDateTimeView, nullptr);
    Click(frame->m_pPlayDateTimeView->m_btnPlay);
    ASSERT_TRUE(sim->WaitForRequest(PLAY_ON_REQ, 5s));
    EXPECT_EQ(LoadBE32(sim->RequestsOf(PLAY_ON_REQ)[0].payload.data()), 0xD0u);
    EXPECT_TRUE(PumpUntil([&] { return frame->m_nEndResult == IDOK; }));
    CloseFrame();

    // The next frame starts with the played mask, the Backup menu with every channel; the size request of a
    // typed span carries the chosen ones, the event search asks for every channel whatever they are.
    OpenFrame();
    frame->ShowWindow(SW_SHOW);
    EXPECT_EQ(frame->m_dwChannelMask, 0xD0u);
    frame->OnBackupButton();
    EXPECT_EQ(frame->m_dwChannelMask, 0xFFu);
    frame->m_pBackupMenu->Choose(CRemoteBackupMenu::ENTRY_CHANNEL);
    ASSERT_NE(frame->m_pBackupChannelView, nullptr);
    Click(frame->m_pBackupChannelView->m_btnOff[7]);
    frame->m_pBackupMenu->Choose(CRemoteBackupMenu::ENTRY_DATE_TIME);
    ASSERT_NE(frame->m_pBackupDateTimeView, nullptr);
    Click(frame->m_pBackupDateTimeView->m_btnCalculate);
    ASSERT_TRUE(sim->WaitForRequest(TRANS_ON_REQ, 5s));
    const DWORD dwSized = LoadBE32(sim->RequestsOf(TRANS_ON_REQ)[0].payload.data());
    EXPECT_TRUE(PumpUntil([&] { return !frame->IsBusy(); }));
    frame->m_pBackupMenu->Choose(CRemoteBackupMenu::ENTRY_EVENT);
    ASSERT_NE(frame->m_pEventSearchView, nullptr);
    Click(frame->m_pEventSearchView->m_btnSearch);
    ASSERT_TRUE(sim->WaitForRequest(INTERVAL_INFO_REQ, 5s));
    EXPECT_EQ(LoadBE32(sim->RequestsOf(INTERVAL_INFO_REQ)[0].payload.data()), 0xFFFFu);
    EXPECT_EQ(dwSized, 0x7Fu);
}
