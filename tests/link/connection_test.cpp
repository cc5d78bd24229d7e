// CDvrConnection against the recorder simulator: log-in, product refusal, the log-in timer, keep-alive,
// dropped and split messages, answers to nothing asked, answers of a size their kind does not have, bytes
// that cannot be a header, a recorder silent during live view and outside it, the end of the link and the
// teardown.
#include "test_support.h"
#include "AppMessages.h"
#include "DvrConnection.h"
#include "RecorderPeer.h"

#include "recorder_sim.h"

#include "afxsync.h"
#include "afxwnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{
using zrtest::PumpUntil;

// The main window's part: records what reaches it and answers the log-in timer as the main window does.
class TestMainWnd : public CWnd
{
public:
    struct Posted
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Posted> posted;
    int helloTimeouts = 0;
    // Marks posted by the test: when one is served, everything posted before it has been.
    static constexpr UINT WM_TEST_MARK = WM_APP + 1;
    int marks = 0;
    std::function<void()> onHelloTimeout;

    bool CreateHidden()
    {
        return CreateEx(0, nullptr, "link test", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr) != FALSE;
    }

    int Count(UINT message, LPARAM lParam = -1) const
    {
        return (int)std::count_if(posted.begin(), posted.end(),
                                  [&](const Posted& p)
                                  { return p.message == message && (lParam == -1 || p.lParam == lParam); });
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CONNECTION_CLOSED || message == WM_SHOW_NOTICE)
        {
            posted.push_back({message, wParam, lParam});
            return 0;
        }
        if (message == WM_TEST_MARK)
        {
            ++marks;
            return 0;
        }
        if (message == WM_TIMER && wParam == TIMER_HELLO_WAIT)
        {
            KillTimer(TIMER_HELLO_WAIT);
            ++helloTimeouts;
            if (onHelloTimeout)
                onHelloTimeout();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The main window's buttons and log, recorded in call order.
class TestOwner : public CLinkOwner
{
public:
    std::mutex lock;
    std::vector<std::string> calls;
    std::atomic<int> loggedIn{0};
    std::atomic<int> refused{0};
    std::atomic<int> audio{-1};
    std::atomic<int> mikeDecided{0};

    void Add(const std::string& s)
    {
        std::lock_guard<std::mutex> g(lock);
        calls.push_back(s);
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> g(lock);
        return calls;
    }

    // Set by tests that write raw bytes to the link: no live view starts at log-in, so no stream packet can
    // fall between their pieces.
    std::atomic<bool> localPlayer{false};
    bool IsLocalPlayerRunning() override { return localPlayer; }

    void SetAudioButton(int n) override { audio = n; }
    void SetConnectButton(int n) override { Add("connect " + std::to_string(n)); }
    void EnableLiveButton() override
    {
        Add("live");
        ++loggedIn;
    }
    void ShowMikeButton(bool b) override
    {
        Add(b ? "mike shown" : "mike hidden");
        ++mikeDecided;
    }
    // The "Not ZR7400!" box: closed at once, or with holdRefusal left open until the test closes it.
    std::atomic<bool> holdRefusal{false};
    std::function<void()> refusalClosed;
    void ShowProductRefused(std::function<void()> fnClosed) override
    {
        Add("refused");
        if (holdRefusal)
            refusalClosed = std::move(fnClosed);
        else
            fnClosed();
        ++refused;
    }
    void ClosePasswordPrompt() override { Add("password prompt"); }
    void LeaveFullScreen() override { Add("full screen"); }
    void WriteClientLog(int nClass, int nCode, const char* addr, const char* user) override
    {
        Add("log " + std::to_string(nClass) + "," + std::to_string(nCode) + " " + addr + " " + user);
    }
};

void PumpFor(std::chrono::milliseconds time)
{
    PumpUntil([] { return false; }, time);
}

class ConnectionTest : public ::testing::Test
{
protected:
    zrsim::SimConfig config;
    std::unique_ptr<zrsim::RecorderSim> sim;
    TestMainWnd wnd;
    TestOwner owner;
    CDvrConnection* conn = nullptr;

    void SetUp() override
    {
        config.port = 0;
        config.channels = 16;
        config.encodeVideo = false;
        config.user = "admin";
        config.password = "1234";
        ASSERT_TRUE(wnd.CreateHidden());
    }

    void TearDown() override
    {
        Disconnect();
        if (sim)
            sim->Stop();
        wnd.DestroyWindow();
    }

    void StartSim()
    {
        sim = std::make_unique<zrsim::RecorderSim>(config);
        ASSERT_TRUE(sim->Start()) << sim->error();
    }

    CDvrConnection* Connect(uint16_t port, const std::function<void(CDvrConnection*)>& tune = nullptr)
    {
        conn = new CDvrConnection(&wnd, &owner);
        strcpy(conn->m_szHost, "127.0.0.1");
        conn->m_nPort = port;
        strcpy(conn->m_szUserID, "Admin");
        strcpy(conn->m_szPassword, "1234");
        if (tune)
            tune(conn);
        conn->StartConnect();
        return conn;
    }

    void Disconnect()
    {
        if (conn)
        {
            conn->DestroyWindow();
            delete conn;
            conn = nullptr;
        }
    }

    // The log-in handler has run to its end (the Mike button is its last word to the main window).
    bool LoggedIn()
    {
        return PumpUntil([&] { return owner.loggedIn > 0 && owner.mikeDecided > 0; });
    }
};

} // namespace

TEST_F(ConnectionTest, LogsInWithTheRightProductAndKeepsTheLink)
{
    StartSim();
    // A short answer timer: a fast recorder must never be followed by a time-out.
    Connect(sim->port(), [](CDvrConnection* c) { c->m_dwHelloWaitMs = 300; });
    ASSERT_TRUE(LoggedIn());
    EXPECT_EQ(conn->m_hello.product_number, ZR7400_PRODUCT_NUMBER);
    EXPECT_EQ(conn->m_nModel, ZR7400_MODEL_INDEX);
    EXPECT_EQ(conn->m_hello.channel_num, 16);
    EXPECT_TRUE(conn->m_bHelloAccepted) << ::testing::PrintToString(owner.Calls());
    EXPECT_TRUE(conn->m_bHello);

    // HELLO carries the lower-cased user ID and the password in two zero-filled 16-byte fields.
    auto hellos = sim->RequestsOf(HELLO);
    ASSERT_EQ(hellos.size(), 1u);
    std::vector<uint8_t> expected(32, 0);
    memcpy(expected.data(), "admin", 5);
    memcpy(expected.data() + 16, "1234", 4);
    EXPECT_EQ(hellos[0].payload, expected);

    // The records that follow log-in are read and dropped, the link goes on and keep-alive runs.
    ASSERT_TRUE(sim->WaitForRequest(KEEP_ALIVE, 5s));
    PumpFor(600ms);
    EXPECT_EQ(wnd.helloTimeouts, 0);
    EXPECT_EQ(wnd.Count(WM_CONNECTION_CLOSED), 0);
    EXPECT_NE(conn->m_nSockThreadID.load(), 0u);
    EXPECT_TRUE(sim->connected());
}

TEST_F(ConnectionTest, RefusesAnotherProduct)
{
    config.hello.productNumber = 10;
    StartSim();
    Connect(sim->port());
    ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_SHOW_NOTICE, MAKE_NOTICE(NOTICE_LINK_LOST, 0)) > 0; }));
    EXPECT_EQ(owner.refused, 1);
    EXPECT_EQ(owner.loggedIn, 0);
    EXPECT_EQ(conn->m_nModel, 7);
    EXPECT_FALSE(conn->m_bHelloAccepted);
    EXPECT_EQ(conn->m_nKeepAliveThreadID.load(), 0u);
    PumpFor(200ms);
    EXPECT_TRUE(sim->RequestsOf(KEEP_ALIVE).empty());
}

// A recorder of another product that closes the link right after its answer: the receive thread waits for
// the box to be closed, so the link-lost notice cannot come over it, and only then finds the link's end.
TEST_F(ConnectionTest, TheLinkLostNoticeOfAnotherProductWaitsForItsBoxAlsoWhenTheRecorderHasClosed)
{
    config.hello.productNumber = 10;
    config.script.cutCommand = HELLO48_ACK;
    config.script.cutAfterBytes = PACKET_HEADER_SIZE + HELLO_ACK_SIZE;
    owner.holdRefusal = true;
    StartSim();
    Connect(sim->port());
    ASSERT_TRUE(PumpUntil([&] { return owner.refused == 1; }));
    ASSERT_TRUE(sim->WaitForDisconnect(5s));
    wnd.PostMessage(TestMainWnd::WM_TEST_MARK, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return wnd.marks == 1; }));
    EXPECT_EQ(wnd.Count(WM_SHOW_NOTICE), 0);
    EXPECT_EQ(wnd.Count(WM_CONNECTION_CLOSED), 0);
    EXPECT_NE(conn->m_nSockThreadID.load(), 0u);

    owner.refusalClosed();
    ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_CONNECTION_CLOSED) == 1; }));
    ASSERT_FALSE(wnd.posted.empty());
    EXPECT_EQ(wnd.posted.front().message, (UINT)WM_SHOW_NOTICE);
    EXPECT_EQ(wnd.posted.front().lParam, MAKE_NOTICE(NOTICE_LINK_LOST, 0));
}

// The operator disconnects (or quits) while the box is up: the teardown ends the receive thread's wait and
// returns; the box closed afterwards touches nothing of the deleted connection.
TEST_F(ConnectionTest, ATeardownWhileTheRefusalBoxIsUpEndsTheReceiveThread)
{
    config.hello.productNumber = 10;
    owner.holdRefusal = true;
    StartSim();
    Connect(sim->port());
    ASSERT_TRUE(PumpUntil([&] { return owner.refused == 1; }));
    Disconnect();
    EXPECT_TRUE(sim->WaitForRequest(BYE48, 5s));
    EXPECT_TRUE(sim->WaitForDisconnect(5s));
    owner.refusalClosed();
    // The end of the link is told as at any teardown, without the refusal's own notice.
    EXPECT_TRUE(
        PumpUntil([&] { return wnd.Count(WM_SHOW_NOTICE) > 0 && wnd.Count(WM_CONNECTION_CLOSED) > 0; }));
    EXPECT_EQ(wnd.Count(WM_SHOW_NOTICE, MAKE_NOTICE(NOTICE_LINK_LOST, 0)), 1);
    EXPECT_EQ(wnd.Count(WM_SHOW_NOTICE), 1);
}

TEST_F(ConnectionTest, SilentRecorderEndsInTheLogInTimeOut)
{
    config.script.silent = true;
    StartSim();
    wnd.onHelloTimeout = [&]
    {
        // What the main window does: the connect-failed notice, then Disconnect.
        wnd.posted.push_back({WM_SHOW_NOTICE, 0, MAKE_NOTICE(NOTICE_CONNECT_FAIL, 4)});
        Disconnect();
    };
    Connect(sim->port(), [](CDvrConnection* c) { c->m_dwHelloWaitMs = 200; });
    ASSERT_TRUE(PumpUntil([&] { return wnd.helloTimeouts > 0; }));
    EXPECT_EQ(conn, nullptr);
    EXPECT_EQ(wnd.Count(WM_SHOW_NOTICE, MAKE_NOTICE(NOTICE_CONNECT_FAIL, 4)), 1);
    ASSERT_TRUE(sim->WaitForRequest(BYE48, 5s));
    EXPECT_TRUE(sim->RequestsOf(KEEP_ALIVE).empty());
    // No log-in, so no disconnect record.
    for (const std::string& call : owner.Calls())
        EXPECT_EQ(call.rfind("log 2,2", 0), std::string::npos) << call;
}

TEST_F(ConnectionTest, ATeardownBeforeTheLogInAnswerTakesTheAnswerTimerWithIt)
{
    config.script.silent = true;
    StartSim();
    Connect(sim->port(), [](CDvrConnection* c) { c->m_dwHelloWaitMs = 150; });
    ASSERT_TRUE(sim->WaitForRequest(HELLO, 5s)); // the timer is armed before HELLO goes out
    Disconnect();
    // A timer left running would fire within its period and, in the program, tear down whatever connection
    // is being made by then.
    PumpFor(600ms);
    EXPECT_EQ(wnd.helloTimeouts, 0);
}

TEST_F(ConnectionTest, SendsKeepAliveEveryPeriod)
{
    StartSim();
    Connect(sim->port(),
            [](CDvrConnection* c)
            {
                c->m_dwKeepAliveStepMs = 10;
                c->m_nKeepAliveSteps = 5; // one KEEP_ALIVE per 5 steps of 10 ms
            });
    ASSERT_TRUE(LoggedIn());
    ASSERT_TRUE(sim->WaitForRequest(KEEP_ALIVE, 10s, 6));
    auto all = sim->requests();
    auto kas = sim->RequestsOf(KEEP_ALIVE);
    // The first one follows the log-in; the next ones come a period apart. Arrival times carry the scheduling
    // of both ends, so one gap can look shorter than it was sent; the span of five periods allows one period
    // of such delay.
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().command, HELLO);
    EXPECT_GE(kas.back().time - kas.front().time, (kas.size() - 2) * 50ms);
    for (const auto& ka : kas)
        EXPECT_TRUE(ka.payload.empty());
}

TEST_F(ConnectionTest, UnknownCommandIsDroppedAndTheLinkGoesOn)
{
    config.script.unknownCommand = 0x1FE;
    config.script.unknownSize = 100;
    owner.localPlayer = true;
    StartSim();
    Connect(sim->port());
    ASSERT_TRUE(LoggedIn());
    PumpFor(200ms);
    // A packet with the audio bit set and an unrelated command sets the Audio button.
    ASSERT_TRUE(sim->SendPacketWords((REC_STATUS << 7) | 0x8, 16, 0, 0, std::vector<uint8_t>(16, 0)));
    ASSERT_TRUE(PumpUntil([&] { return owner.audio == 1; }));
    // Then a refusal that the client must read in step.
    std::vector<uint8_t> reason = {0, 0, 0, 37};
    ASSERT_TRUE(sim->SendMessage(BYE48, reason));
    ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_SHOW_NOTICE, MAKE_NOTICE(NOTICE_NO_RIGHT, 0)) == 1; }));
    EXPECT_FALSE(conn->m_bHello);
    EXPECT_EQ(wnd.Count(WM_CONNECTION_CLOSED), 0);
}

TEST_F(ConnectionTest, MessageSplitIntoPiecesAndFragmentsIsReassembled)
{
    owner.localPlayer = true;
    StartSim();
    Connect(sim->port());
    ASSERT_TRUE(LoggedIn());
    // A multi-packet message of a collected kind keeps the stream in step.
    ASSERT_TRUE(sim->SendMessage(LOG_INFO_ACK, std::vector<uint8_t>(5000, 0x55), 700));
    // One packet whose bytes arrive in several pieces with pauses between them.
    std::vector<uint8_t> packet =
        zrsim::RecorderSim::BuildPacket(BYE48, (const uint8_t*)"\0\0\0\x21", 4, false);
    ASSERT_TRUE(sim->SendInPieces(packet, 3, 20ms));
    ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_SHOW_NOTICE, MAKE_NOTICE(NOTICE_BYE, 3)) == 1; }));
    EXPECT_EQ(wnd.Count(WM_CONNECTION_CLOSED), 0);
}

TEST_F(ConnectionTest, RecorderClosingMidMessageGivesOneCloseAndOneNotice)
{
    owner.localPlayer = true;
    StartSim();
    Connect(sim->port());
    ASSERT_TRUE(LoggedIn());
    // A header that announces 1,000 bytes, 10 of them, then the recorder is gone.
    std::vector<uint8_t> packet = zrsim::RecorderSim::BuildPacket(DB_CHANGE, nullptr, 0, false);
    StoreBE32(packet.data() + 4, 1000);
    packet.resize(16 + 10, 0);
    ASSERT_TRUE(sim->SendRaw(packet));
    sim->CloseClient();
    ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_CONNECTION_CLOSED) > 0; }));
    EXPECT_EQ(conn->m_nSockThreadID.load(), 0u);
    EXPECT_EQ(conn->m_hSocket.load(), INVALID_SOCKET);
    Disconnect();
    PumpFor(300ms);
    EXPECT_EQ(wnd.Count(WM_CONNECTION_CLOSED), 1);
    EXPECT_EQ(wnd.Count(WM_SHOW_NOTICE, MAKE_NOTICE(NOTICE_LINK_LOST, 0)), 1);
}

// Live view expects the recorder's stream: a recorder that sends nothing at all for the receive limit ends the
// link with the link-lost notice, as a message stalled that long does, while a stream that flows keeps it for
// as long as it flows.
TEST_F(ConnectionTest, ARecorderSilentDuringLiveViewEndsTheLink)
{
    config.script.audioOn = true; // live view's stream: a sound message every 40 ms
    StartSim();
    Connect(sim->port(), [](CDvrConnection* c) { c->m_dwRecvLimitMs = 1000; });
    ASSERT_TRUE(LoggedIn());
    ASSERT_TRUE(PumpUntil([&] { return conn->m_bLiveOn != 0; }));
    // Three limits of stream: the link stands.
    const uint64_t nSent = sim->AudioMessagesSent();
    ASSERT_TRUE(PumpUntil([&] { return sim->AudioMessagesSent() >= nSent + 75; }));
    EXPECT_EQ(wnd.Count(WM_CONNECTION_CLOSED), 0);

    sim->UpdateScript([](zrsim::Script& s) { s.silence = true; });
    ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_SHOW_NOTICE, MAKE_NOTICE(NOTICE_LINK_LOST, 0)) > 0; }));
    EXPECT_EQ(wnd.Count(WM_CONNECTION_CLOSED), 1);
    EXPECT_EQ(conn->m_hSocket.load(), INVALID_SOCKET);
    EXPECT_TRUE(sim->WaitForDisconnect(5s));
}

// Outside a stream a silent recorder is no fault, however long it keeps silent: logged in without live view,
// and live view of cameras that have all lost their signal (a lost camera sends nothing).
TEST_F(ConnectionTest, OutsideAStreamASilentRecorderKeepsTheLink)
{
    struct Case
    {
        const char* name;
        bool bLive;
    };
    for (const Case& c : {Case{"no live view", false}, Case{"every camera lost", true}})
    {
        SCOPED_TRACE(c.name);
        config.script.videoLossMask = c.bLive ? 0xFFFF : 0;
        owner.localPlayer = !c.bLive;
        owner.loggedIn = 0;
        owner.mikeDecided = 0;
        StartSim();
        Connect(sim->port(),
                [](CDvrConnection* p)
                {
                    p->m_dwRecvLimitMs = 500;
                    p->m_dwKeepAliveStepMs = 50;
                    p->m_nKeepAliveSteps = 4; // a KEEP_ALIVE every 200 ms
                });
        ASSERT_TRUE(LoggedIn());
        if (c.bLive)
        {
            ASSERT_TRUE(PumpUntil([&] { return conn->m_bLiveOn != 0; }));
        }
        sim->UpdateScript([](zrsim::Script& s) { s.silence = true; });
        // Ten keep-alive periods, four limits: the link stands.
        const size_t nKeepAlives = sim->RequestsOf(KEEP_ALIVE).size();
        ASSERT_TRUE(sim->WaitForRequest(KEEP_ALIVE, 20s, nKeepAlives + 10));
        PumpFor(0ms); // whatever the link has posted reaches the window
        EXPECT_EQ(wnd.Count(WM_CONNECTION_CLOSED), 0);
        EXPECT_NE(conn->m_nSockThreadID.load(), 0u);
        Disconnect();
        sim->Stop();
        PumpFor(0ms); // the end of this link is not the next one's
        wnd.posted.clear();
    }
}

TEST_F(ConnectionTest, MalformedLogInAnswersEndWithTheLinkLostNotice)
{
    for (int size : {700, 0, 769})
    {
        config.script.helloAckSize = size;
        StartSim();
        Connect(sim->port(), [](CDvrConnection* c) { c->m_dwHelloWaitMs = 200; });
        ASSERT_TRUE(
            PumpUntil([&] { return wnd.Count(WM_SHOW_NOTICE, MAKE_NOTICE(NOTICE_LINK_LOST, 0)) > 0; }))
            << size;
        EXPECT_EQ(conn->m_hello.product_number, 0) << size;
        EXPECT_EQ(owner.loggedIn, 0);
        PumpFor(400ms);
        EXPECT_EQ(wnd.helloTimeouts, 0) << "the timer was killed";
        Disconnect();
        sim->Stop();
        wnd.posted.clear();
    }
}

TEST_F(ConnectionTest, TeardownRunsInOrderAndLeavesNoThread)
{
    StartSim();
    Connect(sim->port());
    ASSERT_TRUE(LoggedIn());
    ASSERT_TRUE(sim->WaitForRequest(KEEP_ALIVE, 5s));
    size_t before = owner.Calls().size();

    conn->DestroyWindow();
    EXPECT_EQ(conn->m_nSockThreadID.load(), 0u);
    EXPECT_EQ(conn->m_nKeepAliveThreadID.load(), 0u);
    EXPECT_EQ(conn->m_nConnectThreadID.load(), 0u);
    EXPECT_EQ(conn->m_hSocket.load(), INVALID_SOCKET);
    EXPECT_FALSE(conn->m_bHello);
    delete conn;
    conn = nullptr;

    std::vector<std::string> calls = owner.Calls();
    std::vector<std::string> teardown(calls.begin() + (long)before, calls.end());
    std::vector<std::string> expected = {"connect 0", "mike hidden", "password prompt", "full screen",
                                         "log 2,2 127.0.0.1 Admin"};
    EXPECT_EQ(teardown, expected);

    // BYE48 is the last request, after the last KEEP_ALIVE; then the socket closes.
    ASSERT_TRUE(sim->WaitForRequest(BYE48, 5s));
    ASSERT_TRUE(sim->WaitForDisconnect(5s));
    auto all = sim->requests();
    EXPECT_EQ(all.back().command, BYE48);
    EXPECT_TRUE(all.back().payload.empty());

    // The end of the receive thread still reports the link as gone, once.
    PumpFor(300ms);
    EXPECT_EQ(wnd.Count(WM_CONNECTION_CLOSED), 1);
    EXPECT_EQ(wnd.Count(WM_SHOW_NOTICE, MAKE_NOTICE(NOTICE_LINK_LOST, 0)), 1);
}

TEST_F(ConnectionTest, ConnectFailureIsReported)
{
    // A port that nobody listens on.
    SOCKET l = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = inet_addr("127.0.0.1");
    ASSERT_EQ(bind(l, (sockaddr*)&addr, sizeof(addr)), 0);
    int len = sizeof(addr);
    ASSERT_EQ(getsockname(l, (sockaddr*)&addr, &len), 0);
    closesocket(l);

    Connect(ntohs(addr.sin_port));
    ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_CONNECTION_CLOSED) > 0; }));
    EXPECT_EQ(wnd.Count(WM_SHOW_NOTICE, MAKE_NOTICE(NOTICE_CONNECT_FAIL, 1)), 1);
    std::vector<std::string> calls = owner.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "log 2,4 127.0.0.1 Admin"), calls.end());
    EXPECT_FALSE(conn->m_bConnecting);
}

TEST(ConnectErrors, MapToNoticeCodes)
{
    EXPECT_EQ(ConnectErrorToNoticeCode(WSAETIMEDOUT), 0);
    EXPECT_EQ(ConnectErrorToNoticeCode(WSAECONNREFUSED), 1);
    EXPECT_EQ(ConnectErrorToNoticeCode(WSAEADDRNOTAVAIL), 2);
    EXPECT_EQ(ConnectErrorToNoticeCode(WSAEHOSTUNREACH), 3);
    EXPECT_EQ(ConnectErrorToNoticeCode(WSAECONNRESET), WSAECONNRESET);
}

namespace
{

// The remote search frame as the link sees it: the messages it is sent.
class PeerFrame : public recpeer::RecordingWnd, public CSearchReplySink
{
public:
    HWND GetReplyWindow() override { return GetSafeHwnd(); }
};

class ReplyTest : public recpeer::PeerTest
{
protected:
    // What reached the main window after `from` messages, the alarm notices of Sync() left out.
    std::vector<UINT> PostedSince(size_t from) const
    {
        std::vector<UINT> out;
        for (size_t i = from; i < wnd.posted.size(); ++i)
            if (wnd.posted[i].message != WM_RAISE_ON_ALARM)
                out.push_back(wnd.posted[i].message);
        return out;
    }
};

std::vector<uint8_t> Nack(int32_t code)
{
    return zrsim::BuildNack(code);
}

} // namespace

TEST_F(ReplyTest, AnswersToNothingAskedAreReadAndDropped)
{
    owner.localPlayer = false; // live view runs
    StartLoggedIn();
    ASSERT_TRUE(PumpUntil([&] { return conn->m_bLiveOn != 0; }));
    PeerFrame frame;
    ASSERT_TRUE(frame.CreateHidden("frame"));
    conn->SetSearchDlg(&frame);
    frame.m_bBusy = 1;
    conn->m_bDbBusy = 1; // a setup frame is open
    conn->m_bRecOn = 0;
    owner.recordButton = -1;
    const size_t nPosted = wnd.posted.size();
    const size_t nRequests = sim->requests().size();

    // Every answer, refusal and end notice a request or a running playback or download asks for, with a
    // payload that would act; none of them was asked for.
    const std::pair<uint16_t, std::vector<uint8_t>> replies[] = {
        {PLAY_ON_ACK, {}},
        {PLAY_ON_NACK, Nack(83)},
        {PLAY_ON_FAIL, Nack(1)},
        {PLAY_ON_DONE, {}},
        {PLAY_DATA_FINISH, {}},
        {PLAY_ABSTIME_CHANGE, {1, 2, 3, 4, 5, 6, 7, 8}},
        {PLAY_OFF_NACK, Nack(1)},
        {DB_UPDATE_ACK, {}},
        {DB_UPDATE_NACK, Nack(1)},
        {DB48_INFO_NACK, Nack(1)},
        {DB_INIT_NACK, Nack(1)},
        {SEND_TEST_MAIL_NACK, Nack(1)},
        {SET_DB_UPDATABLE_ACK, {}},
        {SET_DB_UPDATABLE_NACK, Nack(1)},
        {REC_ON_ACK, {0, 0, 0, 49}},
        {REC_OFF_ACK, {0, 0, 0, 49}},
        {REC_ON_NACK, Nack(1)},
        {REC_OFF_NACK, Nack(1)},
        {LIVE_STOP_NACK, Nack(1)},
        {LIVE_NACK, Nack(2)}, // live view runs, but no LIVE_REQ waits for its answer
        {A_LISTEN_ACK, {}},
        {A_LISTEN_NACK, Nack(2)},
        {PTZ_CHANNEL_ACK, {1}},
        {REBOOT_NACK, Nack(1)},
        {POWEROFF_NACK, Nack(1)},
        {TRANS_ON_ACK, {0, 0, 0, 5}},
        {TRANS_ON_NACK, Nack(1)},
        {TRANS_ON_DONE, {}},
        {TRANS_ON_FAIL, Nack(1)},
        {TRANS_OFF_NACK, Nack(1)},
        {PLAY_INFO_MONTH_ACK, std::vector<uint8_t>(sizeof(MonthRecord), 1)},
        {PLAY_INFO_MONTH_NACK, Nack(1)},
        {PLAY_INFO_DAY_NACK, Nack(1)},
        {TRANS_INFO_MONTH_NACK, Nack(1)},
        {TRANS_INFO_DAY_ACK, std::vector<uint8_t>(sizeof(SegmentRecord), 1)},
        {TRANS_INFO_DAY_NACK, Nack(1)},
        {EVENT_INFO_NACK, Nack(1)},
        {LOG_INFO_ACK, std::vector<uint8_t>(256, 1)},
        {LOG_INFO_NACK, Nack(1)},
        {STATUS_INFO_ACK, std::vector<uint8_t>(28, 1)},
        {STATUS_INFO_NACK, Nack(1)},
        {SYSTEM_INFO_ACK, std::vector<uint8_t>(64, 1)},
        {SYSTEM_INFO_NACK, Nack(1)},
        {HELLO48_ACK, std::vector<uint8_t>(sizeof(HelloAck), 0)}, // a second log-in answer, of no product
    };
    for (const auto& [command, payload] : replies)
        ASSERT_TRUE(sim->SendMessage(command, payload));
    ASSERT_TRUE(Sync());

    EXPECT_EQ(PostedSince(nPosted), std::vector<UINT>{}) << "no notice, no playback, no talk, no setup";
    EXPECT_TRUE(frame.posted.empty());
    EXPECT_EQ(frame.m_bBusy.load(), 1);
    EXPECT_EQ(frame.m_nReplyLen, 0u);
    EXPECT_EQ(conn->m_bLiveOn.load(), 1);
    EXPECT_EQ(conn->m_bPlayOn.load(), 0);
    EXPECT_EQ(conn->m_nPlayDone.load(), 0);
    EXPECT_EQ(conn->m_dwPlayAbsTime[0], 0u);
    EXPECT_EQ(conn->m_bDbBusy.load(), 1);
    EXPECT_EQ(conn->m_bRecOn.load(), 0);
    EXPECT_EQ(owner.recordButton, -1);
    EXPECT_EQ(owner.ptzAnswer, -1);
    EXPECT_EQ(conn->m_nModel, ZR7400_MODEL_INDEX);
    EXPECT_EQ(conn->m_bHello.load(), 1) << "still logged in";
    // Nothing went to the recorder on their account: no credit, no stop of live view, download or playback.
    std::vector<uint16_t> sent;
    const auto requests = sim->requests();
    for (size_t i = nRequests; i < requests.size(); ++i)
        if (requests[i].command != KEEP_ALIVE)
            sent.push_back(requests[i].command);
    EXPECT_EQ(sent, std::vector<uint16_t>{});
    EXPECT_TRUE(sim->connected());
    conn->SetSearchDlg(nullptr);
    frame.DestroyWindow();
}

TEST_F(ReplyTest, AnAnswerEndsItsRequestAndAnotherCopyIsDropped)
{
    StartLoggedIn();
    sim->SetSetupRecord(std::vector<uint8_t>(SETUP_RECORD_SIZE, 7));
    conn->SendDBInfoReq();
    ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_SETUP_RECORD_READY) == 1; }));
    const std::vector<BYTE> record = owner.SetupRecord();
    ASSERT_TRUE(conn->SendDBUpdateReq(record.data()));
    ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_SHOW_NOTICE, MAKE_NOTICE(NOTICE_SETUP_SAVED, 0)) == 1; }));

    // The recorder says so again, and answers the recording request twice.
    conn->m_bDbBusy = 1;
    ASSERT_TRUE(sim->SendMessage(DB_UPDATE_ACK, {}));
    conn->m_bRecOn = 0;
    owner.recordButton = -1; // the log-in's recording state is gone: the answer sets it
    conn->SendRecOnReq();
    ASSERT_TRUE(PumpUntil([&] { return owner.recordButton == 1; }));
    ASSERT_TRUE(sim->SendMessage(REC_ON_ACK, {0, 0, 0, 50}));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(wnd.Count(WM_SHOW_NOTICE, MAKE_NOTICE(NOTICE_SETUP_SAVED, 0)), 1);
    EXPECT_EQ(conn->m_bDbBusy.load(), 1);
    EXPECT_EQ(owner.recordButton, 1);
    EXPECT_EQ(conn->m_bRecOn.load(), 1);
}

// An acknowledgement with a payload, or a refusal longer than a refusal, is well framed all the same: one that
// nothing asked for is read whole and dropped, and the link goes on with the next message.
TEST_F(ReplyTest, AnAnswerToNothingAskedIsDroppedWholeWhateverItsLength)
{
    const uint16_t acks[] = {LIVE_STOP_ACK,       PLAY_ON_ACK,        PLAY_OFF_ACK,    TRANS_OFF_ACK,
                             DB_UPDATE_ACK,       FW_UPDATE_ACK,      PLAY_ON_DONE,    A_LISTEN_ACK,
                             A_LISTEN_STOP_ACK,   TRANS_ON_DONE,      FW_DATA_RX_DONE, FW_UPDATE_DONE,
                             DB_INIT_ACK,         SEND_TEST_MAIL_ACK, REBOOT_ACK,      POWEROFF_ACK,
                             SET_DB_UPDATABLE_ACK};
    // (BYE48 is not among them: the recorder's good-bye is never asked for, and is read by its code.)
    const uint16_t refusals[] = {LIVE_NACK,           LIVE_STOP_NACK,       REC_ON_NACK,
                                 REC_OFF_NACK,        PLAY_ON_NACK,         PLAY_OFF_NACK,
                                 TRANS_ON_NACK,       TRANS_OFF_NACK,       DB48_INFO_NACK,
                                 DB_UPDATE_NACK,      PLAY_INFO_MONTH_NACK, PLAY_INFO_DAY_NACK,
                                 PLAY_ON_FAIL,        A_LISTEN_NACK,        TRANS_INFO_MONTH_NACK,
                                 TRANS_INFO_DAY_NACK, TRANS_ON_FAIL,        FW_UPDATE_NACK,
                                 FW_DATA_RX_FAIL,     FW_UPDATE_FAIL,       LOG_INFO_NACK,
                                 SYSTEM_INFO_NACK,    STATUS_INFO_NACK,     EVENT_INFO_NACK,
                                 DB_INIT_NACK,        SEND_TEST_MAIL_NACK,  REBOOT_NACK,
                                 POWEROFF_NACK,       SET_DB_UPDATABLE_NACK};
    // A refusal of 16 bytes (code 1, as every refusal kind knows it, then twelve more) and an acknowledgement
    // carrying four.
    std::vector<uint8_t> longRefusal = Nack(1);
    longRefusal.resize(16, 0);
    const std::vector<uint8_t> ackPayload(4, 0);

    owner.localPlayer = false; // live view runs
    StartLoggedIn();
    ASSERT_TRUE(PumpUntil([&] { return conn->m_bLiveOn != 0 && conn->m_bLiveReqPending == 0; }));
    PeerFrame frame;
    ASSERT_TRUE(frame.CreateHidden("frame"));
    conn->SetSearchDlg(&frame);
    // The link lets go of the frame before it goes, also when the test stops early.
    const std::unique_ptr<CDvrConnection, void (*)(CDvrConnection*)> detach(conn, [](CDvrConnection* c)
                                                                            { c->SetSearchDlg(nullptr); });
    frame.m_bBusy = 1;
    const size_t nPosted = wnd.posted.size();

    for (uint16_t command : acks)
        ASSERT_TRUE(sim->SendMessage(command, ackPayload));
    for (uint16_t command : refusals)
        ASSERT_TRUE(sim->SendMessage(command, longRefusal));
    ASSERT_TRUE(Sync()) << "the message after them was not read";
    EXPECT_EQ(PostedSince(nPosted), std::vector<UINT>{});
    EXPECT_TRUE(frame.posted.empty());
    EXPECT_EQ(conn->m_bHello.load(), 1);
    EXPECT_EQ(conn->m_bLiveOn.load(), 1);
    EXPECT_EQ(conn->m_bPlayOn.load(), 0);
    EXPECT_TRUE(sim->RequestsOf(PLAY_DATA_REQ).empty());
    EXPECT_TRUE(sim->connected());
}

// An acknowledgement that answers what the client asked acts as its kind whatever its length: what it carries
// is read and dropped, its handler runs, and the link goes on. The recorder here sends every acknowledgement
// and end notice with four bytes; each case asks, waits for what the handler does, then asks again where the
// answer has ended a busy exchange.
TEST_F(ReplyTest, AnAskedAcknowledgementWithAPayloadActsAsItsKind)
{
    const uint32_t t0 = zrsim::CatalogDayStart(2026, 3, 14) + 9 * 3600;
    ASSERT_TRUE(zrsim::RecordOnly(config, t0, t0 + 3600, 0x0001));
    const std::vector<uint8_t> carried = {0, 0, 0, 4};
    for (uint16_t ack : {LIVE_STOP_ACK, PLAY_ON_ACK, PLAY_OFF_ACK, TRANS_OFF_ACK, DB_UPDATE_ACK, FW_UPDATE_ACK,
                         PLAY_ON_DONE, A_LISTEN_ACK, A_LISTEN_STOP_ACK, TRANS_ON_DONE, FW_DATA_RX_DONE,
                         FW_UPDATE_DONE, DB_INIT_ACK, SEND_TEST_MAIL_ACK, REBOOT_ACK, SET_DB_UPDATABLE_ACK})
        config.script.ackPayload[ack] = carried;
    config.script.restartOnReboot = false;
    owner.localPlayer = false; // live view runs

    recpeer::RecordingWnd firmware; // the firmware dialog as the link sees it
    ASSERT_TRUE(firmware.CreateHidden("firmware"));
    auto play = [&](uint32_t t)
    {
        ASSERT_TRUE(conn->RequestRemotePlay(0x1, t, 0, FALSE));
        ASSERT_TRUE(PumpUntil([&] { return conn->m_bPlayOn != 0; })) << "the playback did not start";
    };
    // The setup record fetched, then sent back.
    int nSaves = 0;
    auto saveSetup = [&]
    {
        ++nSaves;
        const int nReady = wnd.Count(WM_SETUP_RECORD_READY);
        conn->SendDBInfoReq();
        ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_SETUP_RECORD_READY) > nReady; }));
        const std::vector<BYTE> record = owner.SetupRecord();
        ASSERT_TRUE(conn->SendDBUpdateReq(record.data()));
    };
    auto awaitsNothing = [&](WORD wRequest) { return [=, this] { return !conn->AwaitsAnswerTo(wRequest); }; };
    struct Case
    {
        const char* name;
        std::function<void()> ask;
        std::function<bool()> acted; // what the handler does, once it has run
        std::function<void()> again; // a request that the answer made possible again (may be empty)
    };
    const Case cases[] = {
        {"live view stopped", [&] { conn->StopLive(); }, awaitsNothing(LIVE_STOP), nullptr},
        {"setup save", saveSetup,
         [&]
         {
             return conn->m_bDbBusy == 0 &&
                    wnd.Count(WM_SHOW_NOTICE, MAKE_NOTICE(NOTICE_SETUP_SAVED, 0)) == nSaves;
         },
         saveSetup},
        {"relay exchange", [&] { conn->SendSetDBUpdatableEx(1, 2); }, [&] { return conn->m_bDbBusy == 0; },
         [&] { conn->SendSetDBUpdatableEx(1, 1); }},
        {"setup initialised", [&] { conn->SendDBInitReq(); }, awaitsNothing(DB_INIT_REQ), nullptr},
        {"test mail",
         [&]
         {
             const std::vector<BYTE> mail(516, 0);
             conn->SendRequest(SEND_TEST_MAIL_REQ, mail.data(), DWORD(mail.size()));
         },
         awaitsNothing(SEND_TEST_MAIL_REQ), nullptr},
        {"reboot", [&] { conn->SendRebootReq(); }, awaitsNothing(REBOOT_REQ), nullptr},
        {"talk", [&] { conn->SendAListenReq(); }, [&] { return wnd.Count(WM_LISTEN_STARTED) == 1; }, nullptr},
        {"talk ended", [&] { conn->SendRequest(A_LISTEN_STOP_REQ); }, awaitsNothing(A_LISTEN_STOP_REQ), nullptr},
        {"firmware upload",
         [&]
         {
             conn->SetLinkWindow(CDvrConnection::LINK_WND_FIRMWARE, firmware.GetSafeHwnd());
             ASSERT_TRUE(sim->SendMessage(FW_UPDATE_ACK, carried));
             ASSERT_TRUE(sim->SendMessage(FW_DATA_RX_DONE, carried));
             ASSERT_TRUE(sim->SendMessage(FW_UPDATE_DONE, carried));
         },
         [&]
         {
             return firmware.Count(WM_FW_UPDATE_ACK) == 1 && firmware.Count(WM_FW_DATA_RX_DONE) == 1 &&
                    firmware.Count(WM_FW_UPDATE_DONE) == 1;
         },
         nullptr},
        {"download ended",
         [&]
         {
             conn->m_bTransOn = 1;
             SegmentRecord rec{};
             StoreBE32(rec.m_byChannelMask, 0x1);
             StoreBE32(rec.m_byStart, t0);
             StoreBE32(rec.m_byEnd, t0 + 2);
             conn->SendRequest(TRANS_DATA_REQ, &rec, sizeof rec);
         },
         [&] { return conn->m_bTransOn == 0 && !conn->AwaitsAnswerTo(TRANS_OFF_REQ); }, nullptr},
        {"playback", [&] { play(t0 + 60); },
         [&] { return wnd.Count(WM_PLAY_STARTED) == 1 && !sim->RequestsOf(PLAY_DATA_REQ).empty(); }, nullptr},
        {"playback stopped", [&] { conn->StopRemotePlay(); }, awaitsNothing(RPLAY_STOP), nullptr},
        {"end of the recording", [&] { play(t0 + 3598); }, [&] { return conn->m_nPlayDone != 0; }, nullptr},
    };
    StartLoggedIn();
    ASSERT_TRUE(PumpUntil([&] { return conn->m_bLiveOn != 0 && conn->m_bLiveReqPending == 0; }));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(c.ask());
        EXPECT_TRUE(PumpUntil(c.acted)) << "the handler did not run";
        if (c.again)
        {
            ASSERT_NO_FATAL_FAILURE(c.again());
            EXPECT_TRUE(PumpUntil(c.acted)) << "asked again, it did not end";
        }
        ASSERT_TRUE(Sync()) << "the message after it was not read";
        EXPECT_EQ(conn->m_bHello.load(), 1);
        EXPECT_TRUE(sim->connected());
    }
    conn->SetLinkWindow(CDvrConnection::LINK_WND_FIRMWARE, nullptr);
    firmware.DestroyWindow();
}

// A refusal says its code in its first four bytes, whatever follows them: one that is asked for and longer
// than twelve bytes is acted on as the refusal of the same code without them.
TEST_F(ReplyTest, AnAskedRefusalLongerThanTwelveBytesActsOnItsCode)
{
    struct Case
    {
        const char* name;
        std::function<void(CDvrConnection*)> ask;
        uint16_t refusal;
        int32_t code;
    };
    const Case cases[] = {
        {"recording", [](CDvrConnection* c) { c->SendRecOnReq(); }, REC_ON_NACK, 1},
        {"playback refused at its request",
         [](CDvrConnection* c)
         { c->RequestRemotePlay(0x1, zrsim::CatalogDayStart(2026, 3, 14) + 3600, 0, FALSE); },
         PLAY_ON_FAIL, 83},
        {"setup record", [](CDvrConnection* c) { c->SendRequest(DB_UPDATE_REQ); }, DB_UPDATE_NACK, 1},
    };
    config.script.unanswered = {REC_ON_REQ, PLAY_ON_REQ, DB_UPDATE_REQ};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // What the main window is told: by the refusal of four bytes, then by one of sixteen.
        std::vector<std::vector<recpeer::Posted>> told;
        for (size_t size : {size_t(4), size_t(16)})
        {
            wnd.posted.clear();
            StartLoggedIn();
            c.ask(conn);
            ASSERT_TRUE(Sync());
            const size_t nPosted = wnd.posted.size();
            std::vector<uint8_t> payload = Nack(c.code);
            payload.resize(size, 0);
            ASSERT_TRUE(sim->SendMessage(c.refusal, payload));
            ASSERT_TRUE(Sync()) << "the message after it was not read";
            std::vector<recpeer::Posted> notices;
            for (size_t i = nPosted; i < wnd.posted.size(); ++i)
                if (wnd.posted[i].message == WM_SHOW_NOTICE)
                    notices.push_back(wnd.posted[i]);
            told.push_back(notices);
            EXPECT_EQ(conn->m_bPlayReqPending.load(), 0);
            EXPECT_TRUE(sim->connected());
            Disconnect();
            sim->Stop();
        }
        ASSERT_EQ(told[0].size(), 1u) << "the short refusal gives its notice";
        ASSERT_EQ(told[1].size(), 1u);
        EXPECT_EQ(told[1][0].lParam, told[0][0].lParam);
    }
}

// A live picture whose header claims fewer bytes than follow: the rest of the picture is read as the next
// packet. Bytes that make a header of a command the client has no handler for are read by its size and
// dropped; bytes that make a well-framed answer (while its answer is awaited) are that answer, read whole and
// acted on, an acknowledgement whatever it carries and a refusal by its code; the link goes on.
TEST_F(ReplyTest, BytesBehindAShortPictureAreReadAsThePacketsTheyMake)
{
    struct Case
    {
        const char* name;
        std::function<void(CDvrConnection*)> await;
        std::vector<uint8_t> after; // the bytes behind the claimed length
        std::vector<UINT> posted;
        bool plays;               // a playback has started
    };
    auto header = [](uint32_t w0, uint32_t w1)
    {
        std::vector<uint8_t> v(16, 0);
        StoreBE32(v.data(), w0);
        StoreBE32(v.data() + 4, w1);
        return v;
    };
    auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"a command without a handler, bit 4 set",
         [](CDvrConnection*) {},
         join(header(0x0000FF90u, 0x40000004u), {0, 0, 0, 1}),
         {},
         false},
        {"a playback answer with a payload",
         [](CDvrConnection* c) { c->m_bPlayReqPending = 1; },
         join(header(uint32_t(PLAY_ON_ACK) << 7, 0x40000000u | 40), std::vector<uint8_t>(40, 0x11)),
         {WM_PLAY_STARTED},
         true},
        {"a refusal longer than a refusal",
         [](CDvrConnection* c) { c->SendRecOnReq(); },
         join(header(uint32_t(REC_ON_NACK) << 7, 0x40000000u | 100),
              join(Nack(1), std::vector<uint8_t>(96, 0))),
         {WM_SHOW_NOTICE},
         false},
    };
    config.script.unanswered = {REC_ON_REQ};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wnd.posted.clear();
        StartLoggedIn();
        c.await(conn);
        ASSERT_TRUE(Sync());
        const size_t nPosted = wnd.posted.size();
        // A live message whose header claims 360 bytes, followed by the case's bytes: more of the picture,
        // which come where the next header is read.
        const std::vector<uint8_t> picture(360, 0x20);
        const std::vector<uint8_t> packet =
            join(zrsim::RecorderSim::BuildPacket(LIVE_DATA, picture.data(), picture.size(), true), c.after);
        ASSERT_TRUE(sim->SendRaw(packet));
        ASSERT_TRUE(Sync()) << "the message after them was not read";
        EXPECT_EQ(PostedSince(nPosted), c.posted);
        EXPECT_EQ(conn->m_bPlayOn.load(), c.plays ? 1 : 0);
        EXPECT_EQ(sim->RequestsOf(PLAY_DATA_REQ).empty(), !c.plays);
        Disconnect();
        sim->Stop();
    }
}

// A received header is read for its audio flag, its command and its size only: the bits beside the command
// (0-2 and 4-6 of word 0, which the recorder leaves zero, and the upper half of word 0) change nothing.
TEST_F(ReplyTest, AHeaderIsReadForItsCommandWhateverTheBitsBesideIt)
{
    StartLoggedIn();
    const uint32_t beside[] = {0x10u, 0x20u, 0x40u, 0x70u, 0x07u, 0xFFFF0000u, 0xFFFF0077u};
    for (uint32_t bits : beside)
    {
        SCOPED_TRACE(bits);
        const int before = wnd.Count(WM_RAISE_ON_ALARM);
        ASSERT_TRUE(sim->SendPacketWords((uint32_t(ALARM_NOTICE) << 7) | bits, FLAG_LAST_FRAGMENT_WORD | 12,
                                         0, 0, std::vector<uint8_t>(12, 0)));
        ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_RAISE_ON_ALARM) == before + 1; }));
    }
    // Each was read whole: the next message is read in step and the link goes on.
    ASSERT_TRUE(Sync());
    EXPECT_EQ(wnd.Count(WM_CONNECTION_CLOSED), 0);
    EXPECT_EQ(wnd.Count(WM_SHOW_NOTICE, MAKE_NOTICE(NOTICE_LINK_LOST, 0)), 0);
}
