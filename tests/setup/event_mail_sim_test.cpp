// The test mail against the simulated recorder: the mail page hands the block as it stands to the owner,
// whose sender (what the main window does) puts it on the wire as SEND_TEST_MAIL_REQ; nothing goes while not
// logged in.
#include "SetupHarness.h"

#include "recorder_sim.h"

using stest::FrameFixture;
using namespace std::chrono_literals;

namespace
{
class MailToRecorder : public FrameFixture
{
protected:
    void TearDown() override
    {
        m_frame.reset();
        m_main.m_pConnection = nullptr;
        if (m_pLive)
        {
            m_pLive->DestroyWindow();
            delete m_pLive;
        }
        if (m_sim)
            m_sim->Stop();
        FrameFixture::TearDown();
    }
    // A connection logged in to the simulator.
    void ConnectToSim()
    {
        zrsim::SimConfig config;
        config.port = 0;
        config.encodeVideo = false;
        config.demoCatalog = false;
        m_sim = std::make_unique<zrsim::RecorderSim>(config);
        ASSERT_TRUE(m_sim->Start()) << m_sim->error();
        m_pLive = new CDvrConnection(nullptr, nullptr);
        strcpy(m_pLive->m_szHost, "127.0.0.1");
        m_pLive->m_nPort = m_sim->port();
        strcpy(m_pLive->m_szUserID, "admin");
        strcpy(m_pLive->m_szPassword, "1234");
        m_pLive->StartConnect();
        ASSERT_TRUE(wtest::PumpUntil([&] { return m_pLive->m_bHelloAccepted != 0; }));
        m_main.m_pConnection = m_pLive;
    }
    std::unique_ptr<zrsim::RecorderSim> m_sim;
    CDvrConnection* m_pLive = nullptr;
};
} // namespace

TEST_F(MailToRecorder, TheBlockAsItStandsReachesTheRecorder)
{
    ConnectToSim();
    OpenFixture(3, 19);
    OpenFromMenu(3, 450);
    CEventMailPage* p = Frame().m_pEventMailPage;
    ASSERT_NE(p, nullptr);
    p->m_editMail[3].SetFocus();
    p->m_editMail[3].SetSel(0, -1); // the server's text is typed over
    Type(Frame().m_hWnd, "relay.lan");
    ClickId(*p, 482);
    ASSERT_EQ(m_owner.m_mails.size(), 1u);
    SendTestMailRequest(m_pLive, m_owner.m_mails[0].data(), DWORD(m_owner.m_mails[0].size()));
    ASSERT_TRUE(m_sim->WaitForRequest(SEND_TEST_MAIL_REQ, 10s));
    const zrsim::RequestRecord rec = m_sim->RequestsOf(SEND_TEST_MAIL_REQ)[0];
    EXPECT_EQ(rec.words[0], 0xA980u);
    EXPECT_EQ(rec.words[1], 516u);
    const std::vector<BYTE> now = NetworkCopy();
    EXPECT_EQ(rec.payload, std::vector<uint8_t>(now.begin() + 3512, now.begin() + 3512 + 516));
    EXPECT_EQ(SetupFieldText(reinterpret_cast<const char*>(rec.payload.data()) + 384, 128), "RELAY.LAN");
    EXPECT_TRUE(std::equal(rec.payload.begin() + 513, rec.payload.end(), m_received.begin() + 4025))
        << "the three bytes behind the mode as the recorder sent them";

    // Not logged in: the sender sends nothing.
    m_pLive->m_bHello = 0;
    SendTestMailRequest(m_pLive, m_owner.m_mails[0].data(), 516);
    SendTestMailRequest(nullptr, m_owner.m_mails[0].data(), 516);
    m_pLive->m_bHello = 1;
    SendTestMailRequest(m_pLive, m_owner.m_mails[0].data(), 100); // not a mail block
    ClickId(*p, 482);
    SendTestMailRequest(m_pLive, m_owner.m_mails[1].data(), 516);
    ASSERT_TRUE(m_sim->WaitForRequest(SEND_TEST_MAIL_REQ, 10s, 2));
    EXPECT_EQ(m_sim->RequestsOf(SEND_TEST_MAIL_REQ).size(), 2u) << "only the two well-formed, logged-in sends";
    EXPECT_EQ(m_sim->RequestsOf(SEND_TEST_MAIL_REQ)[1].payload.size(), 516u);
}
