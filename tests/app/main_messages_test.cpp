// The main window and its link: the log-in time-out, the end of the link and the notice that disconnect
// through Disconnect, the button reset, and the decoder replacement's guards. The peer is the recorder
// simulator over loopback.
#include "test_support.h"
#include "AppTestFolder.h"
#include "MainDlgTestParts.h"
#include "NoticeTable.h"

#include "DvrConnection.h"
#include "decoderset.h"
#include "recorder_sim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{
using zrtest::PumpUntil;

// The main dialog with its notices recorded instead of shown (a box would wait for a click), the link's
// messages counted, and each connection teardown counted through the owner call the teardown makes once.
class TestMainDlg : public CMainDlg
{
public:
    struct Notice
    {
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Notice> notices;
    int closedMessages = 0;
    std::atomic<int> teardowns{0};

    int CountNotices(LPARAM lParam) const
    {
        int n = 0;
        for (const Notice& notice : notices)
            n += notice.lParam == lParam ? 1 : 0;
        return n;
    }

    void LeaveFullScreen() override { ++teardowns; }

    // A test step run when WM_TEST_STEP comes, after whatever was posted before it.
    static constexpr UINT WM_TEST_STEP = WM_APP + 11;
    std::function<void()> step;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TEST_STEP)
        {
            if (step)
                step();
            return 0;
        }
        if (message == WM_SHOW_NOTICE)
        {
            notices.push_back({wParam, lParam});
            return 0;
        }
        if (message == WM_CONNECTION_CLOSED)
            ++closedMessages;
        return CMainDlg::WindowProc(message, wParam, lParam);
    }
};
void PumpFor(std::chrono::milliseconds time)
{
    PumpUntil([] { return false; }, time);
}

class MainMessagesTest : public AppTestFolder
{
protected:
    void SetUp() override
    {
        AppTestFolder::SetUp();
        config.port = 0;
        config.channels = 16;
        config.encodeVideo = false;
        config.user = "admin";
        config.password = "1234";
        m_main = std::make_unique<TestMainDlg>();
        ASSERT_TRUE(m_main->CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    }

    void TearDown() override
    {
        if (m_main)
        {
            m_main->Disconnect();
            m_main->DestroyWindow();
            m_main.reset();
        }
        if (sim)
            sim->Stop();
        AppTestFolder::TearDown();
    }

    void StartSim()
    {
        sim = std::make_unique<zrsim::RecorderSim>(config);
        ASSERT_TRUE(sim->Start()) << sim->error();
    }

    // Connects the way the Connect button does, with the main dialog as window and owner.
    CDvrConnection* Connect(DWORD dwHelloWaitMs = 60000)
    {
        CDvrConnection* pConn = NewTestConnection(m_main.get(), sim->port(), "Admin", "1234");
        pConn->m_dwHelloWaitMs = dwHelloWaitMs;
        pConn->StartConnect();
        return pConn;
    }

    bool LoggedIn()
    {
        return PumpUntil(
            [&] { return m_main->m_pConnection != nullptr && m_main->m_pConnection->m_bHello == 1; });
    }

    zrsim::SimConfig config;
    std::unique_ptr<zrsim::RecorderSim> sim;
    std::unique_ptr<TestMainDlg> m_main;
};

} // namespace

TEST_F(MainMessagesTest, SilentRecorderEndsInTheLogInTimeOutAndDisconnect)
{
    config.script.silent = true;
    StartSim();
    Connect(200);
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_pConnection == nullptr; }));
    EXPECT_EQ(m_main->teardowns, 1);
    // The connect-failed notice "no answer in time", sent by the main window itself.
    PumpFor(100ms);
    ASSERT_EQ(m_main->CountNotices(MAKE_NOTICE(NOTICE_CONNECT_FAIL, 4)), 1);
    for (const auto& notice : m_main->notices)
    {
        if (notice.lParam == MAKE_NOTICE(NOTICE_CONNECT_FAIL, 4))
        {
            EXPECT_EQ(notice.wParam, reinterpret_cast<WPARAM>(static_cast<CWnd*>(m_main.get())));
        }
    }
    // The teardown said goodbye and closed the socket; no KEEP_ALIVE without a log-in.
    ASSERT_TRUE(sim->WaitForRequest(BYE48, 5s));
    EXPECT_TRUE(sim->WaitForDisconnect(5s));
    EXPECT_TRUE(sim->RequestsOf(KEEP_ALIVE).empty());
    EXPECT_EQ(m_main->m_btnLive.m_nState, SKIN_DISABLED);
    EXPECT_FALSE(m_main->m_btnLive.m_bEnabled);

    // Whatever the ended link still posts finds no connection and tears nothing down again.
    PumpFor(300ms);
    EXPECT_EQ(m_main->teardowns, 1);
    EXPECT_EQ(m_main->m_pConnection, nullptr);
}

TEST_F(MainMessagesTest, ARefusedLogInEndsTheConnectionSoTheNextConnectStartsAfresh)
{
    config.password = "other";
    StartSim();
    Connect(5000);
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_pConnection == nullptr; }));
    EXPECT_GE(m_main->CountNotices(MAKE_NOTICE(NOTICE_BYE, 0)), 1);
    EXPECT_EQ(m_main->teardowns, 1);
}

// A recorder of another product answers the log-in and closes the link at once. The "Not ZR7400!" box comes
// first and nothing of the link's end reaches the main window while it is up; the link-lost notice follows
// its OK. The operator's Disconnect while it is up returns (the receive thread stops waiting for it).
TEST_F(MainMessagesTest, AnotherProductsBoxStaysAloneUntilItsOkThenTheLinkIsLost)
{
    config.hello.productNumber = 10;
    config.script.cutCommand = HELLO48_ACK;
    config.script.cutAfterBytes = PACKET_HEADER_SIZE + HELLO_ACK_SIZE;
    for (bool bDisconnectUnderTheBox : {false, true})
    {
        SCOPED_TRACE(bDisconnectUnderTheBox ? "disconnect under the box" : "OK");
        StartSim();
        m_main->notices.clear();
        m_main->closedMessages = 0;
        std::vector<std::string> texts;
        int noticesUnderTheBox = -1, closedUnderTheBox = -1;
        bool bConnectionUnderTheBox = false;
        zr::SetMessageBoxHook(
            [&](HWND hBox, const char* pszText, const char*, UINT)
            {
                texts.push_back(pszText != nullptr ? pszText : "");
                // Once the recorder has gone, whatever the link posted is served before the step.
                EXPECT_TRUE(sim->WaitForDisconnect(5s));
                m_main->step = [&, hBox]
                {
                    noticesUnderTheBox = (int)m_main->notices.size();
                    closedUnderTheBox = m_main->closedMessages;
                    bConnectionUnderTheBox = m_main->m_pConnection != nullptr;
                    if (bDisconnectUnderTheBox)
                        m_main->Disconnect();
                    ::PostMessage(hBox, WM_COMMAND, IDOK, 0);
                };
                m_main->PostMessage(TestMainDlg::WM_TEST_STEP, 0, 0);
            });
        Connect(5000);
        ASSERT_TRUE(PumpUntil([&] { return m_main->m_pConnection == nullptr && !texts.empty(); }));
        zr::SetMessageBoxHook(nullptr);
        EXPECT_EQ(texts, std::vector<std::string>({"Not ZR7400!"}));
        EXPECT_EQ(noticesUnderTheBox, 0);
        EXPECT_EQ(closedUnderTheBox, 0);
        EXPECT_TRUE(bConnectionUnderTheBox);
        ASSERT_TRUE(PumpUntil([&] { return m_main->closedMessages == 1; }));
        ASSERT_FALSE(m_main->notices.empty());
        EXPECT_EQ(m_main->notices.front().lParam, MAKE_NOTICE(NOTICE_LINK_LOST, 0));
        EXPECT_EQ(m_main->teardowns, 1);
        m_main->teardowns = 0;
        sim->Stop();
        sim.reset();
    }
}

TEST_F(MainMessagesTest, LostLinkDisconnectsOnceThroughConnectionClosed)
{
    StartSim();
    Connect(5000);
    ASSERT_TRUE(LoggedIn());
    ASSERT_TRUE(sim->WaitForRequest(KEEP_ALIVE, 5s));

    sim->CloseClient();
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_pConnection == nullptr; }));
    PumpFor(300ms);
    EXPECT_EQ(m_main->closedMessages, 1);
    EXPECT_EQ(m_main->teardowns, 1);
    EXPECT_EQ(m_main->CountNotices(MAKE_NOTICE(NOTICE_LINK_LOST, 0)), 1);
    EXPECT_EQ(m_main->CountNotices(MAKE_NOTICE(NOTICE_CONNECT_FAIL, 4)), 0) << "the log-in timer was killed";
}

TEST_F(MainMessagesTest, NoticeDisconnectTearsDownAndTheLaterCloseChangesNothing)
{
    StartSim();
    Connect(5000);
    ASSERT_TRUE(LoggedIn());

    // The link-lost notice disconnects before its box; the end of the receive thread follows.
    m_main->CarryOutNoticeAction(NOTICE_ACTION_DISCONNECT);
    EXPECT_EQ(m_main->m_pConnection, nullptr);
    EXPECT_EQ(m_main->teardowns, 1);
    ASSERT_TRUE(sim->WaitForRequest(BYE48, 5s));
    ASSERT_TRUE(PumpUntil([&] { return m_main->closedMessages == 1; }));
    PumpFor(200ms);
    EXPECT_EQ(m_main->teardowns, 1);
}

TEST_F(MainMessagesTest, DisconnectWithoutAConnectionOnlyResetsTheButtons)
{
    m_main->m_btnLive.Enable(TRUE);
    m_main->m_btnRSearch.SetState(SKIN_SELECTED);
    m_main->m_btnRSetup.SetState(SKIN_SELECTED);
    for (CSkinButton* pRelay : m_main->m_pRelayButton)
        pRelay->SetState(SKIN_SELECTED);

    for (int i = 0; i < 2; ++i)
    {
        m_main->Disconnect();
        EXPECT_EQ(m_main->m_pConnection, nullptr);
        EXPECT_EQ(m_main->teardowns, 0);
        EXPECT_FALSE(m_main->m_btnLive.m_bEnabled);
        EXPECT_EQ(m_main->m_btnLive.m_nState, SKIN_DISABLED);
        EXPECT_EQ(m_main->m_btnRSearch.m_nState, SKIN_NORMAL);
        EXPECT_EQ(m_main->m_btnRSetup.m_nState, SKIN_NORMAL);
        for (CSkinButton* pRelay : m_main->m_pRelayButton)
            EXPECT_EQ(pRelay->m_nState, SKIN_NORMAL);
    }

    // Through the window's message map as well.
    m_main->SendMessage(WM_CONNECTION_CLOSED, 0, 0);
    EXPECT_EQ(m_main->closedMessages, 1);
    EXPECT_EQ(m_main->teardowns, 0);
}

TEST_F(MainMessagesTest, RestartVideoThreadWithoutAnOwnerOrOutsideTheChannelsDoesNothing)
{
    EXPECT_EQ(m_main->SendMessage(WM_RESTART_VIDEO_THREAD, 2, 0), 0);
    EXPECT_EQ(m_main->m_pConnection, nullptr);

    // A channel number outside the 16 slots is ignored even with a connection.
    StartSim();
    CDvrConnection* pConn = Connect(5000);
    ASSERT_TRUE(LoggedIn());
    // Live view starts with the log-in and builds every channel's decoder before its request goes out;
    // those are removed so that the test starts from none.
    ASSERT_TRUE(sim->WaitForRequest(LIVE_REQ, 10s));
    pConn->StopAllDecoders();
    for (WPARAM channel : {WPARAM(16), WPARAM(1000), WPARAM(-1)})
        EXPECT_EQ(m_main->SendMessage(WM_RESTART_VIDEO_THREAD, channel, 0), 0);
    for (CDecodeThread* pDecoder : pConn->m_pDecoder)
        EXPECT_EQ(pDecoder, nullptr);
}

TEST_F(MainMessagesTest, RestartVideoThreadBuildsTheChannelsDecoderAndReplacesIt)
{
    StartSim();
    CDvrConnection* pConn = Connect(5000);
    ASSERT_TRUE(LoggedIn());
    // Live view starts with the log-in and builds every channel's decoder before its request goes out;
    // those are removed so that the test starts from none.
    ASSERT_TRUE(sim->WaitForRequest(LIVE_REQ, 10s));
    pConn->StopAllDecoders();

    // A channel without a decoder gets one; a decoder that gave up is replaced by a fresh one.
    EXPECT_EQ(m_main->SendMessage(WM_RESTART_VIDEO_THREAD, 3, 0), 0);
    ASSERT_NE(pConn->m_pDecoder[3], nullptr);
    pConn->m_pDecoder[3]->m_bRestart = 1;
    EXPECT_EQ(m_main->SendMessage(WM_RESTART_VIDEO_THREAD, 3, 0), 0);
    ASSERT_NE(pConn->m_pDecoder[3], nullptr);
    EXPECT_EQ(pConn->m_pDecoder[3]->m_nChannel, 3u);
    for (int ch = 0; ch < MAX_CHANNELS; ++ch)
    {
        if (ch != 3)
        {
            EXPECT_EQ(pConn->m_pDecoder[ch], nullptr) << ch;
        }
    }
    StopDecoder(&pConn->m_csQueue, &pConn->m_pDecoder[3], FALSE);
}

TEST_F(MainMessagesTest, ConnectButtonWithAConnectionIgnoresThePressWhileConnectingElseDisconnects)
{
    config.script.silent = true;
    StartSim();
    CDvrConnection* pConn = Connect(5000);
    ASSERT_TRUE(sim->WaitForRequest(HELLO, 5s));
    ASSERT_TRUE(PumpUntil([&] { return pConn->m_bConnecting == 0; }));

    // Still inside connect: the press changes nothing.
    pConn->m_bConnecting = 1;
    m_main->SendMessage(WM_COMMAND, MAKEWPARAM(360, BN_CLICKED), 0);
    EXPECT_EQ(m_main->m_pConnection, pConn);
    EXPECT_EQ(m_main->teardowns, 0);

    // Connected or logging in: the press disconnects.
    pConn->m_bConnecting = 0;
    m_main->SendMessage(WM_COMMAND, MAKEWPARAM(360, BN_CLICKED), 0);
    EXPECT_EQ(m_main->m_pConnection, nullptr);
    EXPECT_EQ(m_main->teardowns, 1);
}

TEST_F(MainMessagesTest, ConnectButtonFromRemovableMediaDoesNothing)
{
    m_main->m_bRemovableMedia = 1;
    // Without this guard the connect dialog would open and wait here.
    m_main->OnConnect();
    EXPECT_EQ(m_main->m_pConnection, nullptr);
}
