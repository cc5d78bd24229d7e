// The recorder's answers to the setup's test mail: the acknowledgement needs nothing, a refusal with code 1
// shows the refusal notice and any other code shows nothing; the link stays up in every case.
#include "test_support.h"
#include "AppMessages.h"
#include "DvrConnection.h"

#include "recorder_sim.h"

#include "afxwnd.h"

#include <gtest/gtest.h>

using zrtest::PumpUntil;

namespace
{

class NoticeWnd : public CWnd
{
public:
    std::vector<LPARAM> notices;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SHOW_NOTICE)
            notices.push_back(lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class TestMailTest : public ::testing::Test
{
protected:
    zrsim::SimConfig config;
    std::unique_ptr<zrsim::RecorderSim> sim;
    NoticeWnd main;
    CDvrConnection* conn = nullptr;

    void SetUp() override
    {
        config.port = 0;
        config.channels = 4;
        config.encodeVideo = false;
        config.demoCatalog = false;
        ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    }
    void TearDown() override
    {
        if (conn)
        {
            conn->DestroyWindow();
            delete conn;
        }
        if (sim)
            sim->Stop();
        main.DestroyWindow();
    }
    void Connect()
    {
        sim = std::make_unique<zrsim::RecorderSim>(config);
        ASSERT_TRUE(sim->Start()) << sim->error();
        conn = new CDvrConnection(&main, nullptr);
        strcpy(conn->m_szHost, "127.0.0.1");
        conn->m_nPort = sim->port();
        strcpy(conn->m_szUserID, "admin");
        strcpy(conn->m_szPassword, "1234");
        conn->StartConnect();
        ASSERT_TRUE(PumpUntil([&] { return conn->m_bHelloAccepted != 0; }));
    }
    // A test mail as the setup sends it: one packet of the 516-byte block.
    void SendMail(BYTE fill, WORD nLength = 516)
    {
        std::vector<BYTE> block(nLength, fill);
        conn->SendRequest(SEND_TEST_MAIL_REQ, block.data(), nLength);
    }
};

} // namespace

TEST_F(TestMailTest, OnlyARefusalWithCode1ShowsItsNoticeAndTheLinkStaysUp)
{
    // The link reads the answers in order: once the last one's notice is there, the others have been read.
    config.script.mail.answers = {0, 5, 83, 1};
    Connect();
    for (BYTE fill : {1, 2, 3, 4})
        SendMail(fill);
    ASSERT_TRUE(PumpUntil([&] { return !main.notices.empty(); }));
    EXPECT_EQ(main.notices, (std::vector<LPARAM>{MAKE_NOTICE(NOTICE_NACK, 0)}));
    EXPECT_TRUE(sim->connected());
    EXPECT_EQ(conn->m_bHello, 1);
    const auto requests = sim->RequestsOf(SEND_TEST_MAIL_REQ);
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].words[0], zrsim::kTestMailWord0);
    EXPECT_EQ(requests[0].words[1], 516u) << "no last-fragment flag";
    EXPECT_EQ(requests[2].payload, std::vector<uint8_t>(516, 3));

    // Past the script: acknowledged.
    SendMail(5);
    SendMail(6);
    ASSERT_TRUE(sim->WaitForRequest(SEND_TEST_MAIL_REQ, std::chrono::seconds(10), 6));
    EXPECT_EQ(main.notices.size(), 1u);
}

TEST_F(TestMailTest, AMalformedRequestIsRefusedWithTheScriptedCode)
{
    config.script.mail.malformedCode = 1;
    Connect();
    SendMail(7, 100);
    ASSERT_TRUE(PumpUntil([&] { return !main.notices.empty(); }));
    EXPECT_EQ(main.notices, (std::vector<LPARAM>{MAKE_NOTICE(NOTICE_NACK, 0)}));
    EXPECT_TRUE(sim->connected());
}
