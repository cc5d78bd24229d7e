// The simulated recorder's setup record exchange, seen from a raw socket client: the record it keeps (any
// version, shorter or longer than the client's part), fragments, a wrong CRC, refusals, DB_UPDATE_REQ checked
// and stored, DB_INIT_REQ back to the factory record, and the setup right withdrawn while a client edits.
#include "recorder_sim.h"
#include "sim_records.h"
#include "sim_setup.h"

#include "link/protocol.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

using namespace std::chrono_literals;
using zrsim::RecorderSim;
using zrsim::SimConfig;

namespace
{
uint32_t LoadBE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// A bare client over a blocking socket: sends requests, collects messages (fragments joined).
class Client
{
public:
    ~Client()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Connect(uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    void Send(uint16_t cmd, const std::vector<uint8_t>& payload = {})
    {
        std::vector<uint8_t> bytes = RecorderSim::BuildPacket(cmd, payload.data(), payload.size(), false);
        ASSERT_EQ(::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    bool ReadBytes(uint8_t* buf, size_t n)
    {
        size_t got = 0;
        while (got < n)
        {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return false;
            ssize_t k = ::recv(m_fd, buf + got, n - got, 0);
            if (k <= 0)
                return false;
            got += size_t(k);
        }
        return true;
    }
    // The next message, whatever it is (one packet).
    bool ReadNext(uint16_t* pCmd, std::vector<uint8_t>& payload)
    {
        uint8_t h[16];
        if (!ReadBytes(h, 16))
            return false;
        *pCmd = uint16_t((LoadBE32(h) & 0xFFFF) >> 7);
        payload.assign(LoadBE32(h + 4) & 0xFFFF, 0);
        return payload.empty() || ReadBytes(payload.data(), payload.size());
    }
    // The next message with `cmd` (others are skipped); the number of packets it came in.
    bool ReadMessage(uint16_t cmd, std::vector<uint8_t>& msg, int* pPackets = nullptr)
    {
        msg.clear();
        int packets = 0;
        for (;;)
        {
            uint8_t h[16];
            if (!ReadBytes(h, 16))
                return false;
            std::vector<uint8_t> payload(LoadBE32(h + 4) & 0xFFFF);
            if (!payload.empty() && !ReadBytes(payload.data(), payload.size()))
                return false;
            if (uint16_t((LoadBE32(h) & 0xFFFF) >> 7) != cmd)
                continue;
            ++packets;
            msg.insert(msg.end(), payload.begin(), payload.end());
            if ((LoadBE32(h + 4) & FLAG_LAST_FRAGMENT_WORD) != 0 || !zrsim::IsReassembledKind(cmd))
                break;
        }
        if (pPackets)
            *pPackets = packets;
        return true;
    }
    void LogIn(const SimConfig& c)
    {
        std::vector<uint8_t> p(32, 0);
        std::memcpy(p.data(), c.user.data(), c.user.size());
        std::memcpy(p.data() + 16, c.password.data(), c.password.size());
        Send(HELLO, p);
        std::vector<uint8_t> msg;
        ASSERT_TRUE(ReadMessage(DVR_TIME_ACK, msg)); // the last record after the log-in
    }

private:
    int m_fd = -1;
};

SimConfig Config()
{
    SimConfig c;
    c.port = 0;
    c.encodeVideo = false;
    c.channels = 8;
    c.user = "admin";
    c.password = "1234";
    return c;
}

std::vector<uint8_t> Fetch(Client& cl, int* pPackets = nullptr)
{
    cl.Send(DB_INFO_REQ);
    std::vector<uint8_t> msg;
    EXPECT_TRUE(cl.ReadMessage(DB_INFO_ACK, msg, pPackets));
    return msg;
}
} // namespace

TEST(SimSetup, ServesTheRecordOfItsVersionAndStoresAnUpdate)
{
    SimConfig c = Config();
    zrsim::SetupFixtureSpec spec;
    spec.major = 2;
    spec.minor = 6;
    c.script.setup.record = zrsim::MakeSetupFixture(spec);
    c.script.fragmentSize = 8000;
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    Client cl;
    ASSERT_TRUE(cl.Connect(sim.port()));
    cl.LogIn(c);

    int packets = 0;
    std::vector<uint8_t> msg = Fetch(cl, &packets);
    EXPECT_EQ(packets, int((msg.size() + 7999) / 8000));
    std::vector<uint8_t> record;
    ASSERT_TRUE(zrsim::DecodeSetupPayload(msg, record));
    EXPECT_EQ(record, c.script.setup.record);

    // An update of the same length with a good CRC is stored and served next time.
    record[645] ^= 1;
    cl.Send(DB_UPDATE_REQ, zrsim::SetupPayload(record));
    std::vector<uint8_t> ack;
    ASSERT_TRUE(cl.ReadMessage(DB_UPDATE_ACK, ack));
    std::vector<uint8_t> again;
    ASSERT_TRUE(zrsim::DecodeSetupPayload(Fetch(cl), again));
    EXPECT_EQ(again, record);
    ASSERT_EQ(sim.RequestsOf(DB_UPDATE_REQ).size(), 1u);
    EXPECT_EQ(sim.RequestsOf(DB_UPDATE_REQ)[0].payload, zrsim::SetupPayload(record));

    // A bad CRC or another length is refused with code 1; the record stays.
    for (const std::vector<uint8_t>& bad :
         {zrsim::SetupPayload(record, true), zrsim::SetupPayload(std::vector<uint8_t>(record.begin(), record.end() - 8))})
    {
        cl.Send(DB_UPDATE_REQ, bad);
        std::vector<uint8_t> nack;
        ASSERT_TRUE(cl.ReadMessage(DB_UPDATE_NACK, nack));
        ASSERT_GE(nack.size(), 4u);
        EXPECT_EQ(LoadBE32(nack.data()), 1u);
    }
    ASSERT_TRUE(zrsim::DecodeSetupPayload(Fetch(cl), again));
    EXPECT_EQ(again, record);

    // DB_INIT_REQ: the factory record of the same version and length.
    cl.Send(DB_INIT_REQ);
    ASSERT_TRUE(cl.ReadMessage(DB_INIT_ACK, ack));
    ASSERT_TRUE(zrsim::DecodeSetupPayload(Fetch(cl), again));
    EXPECT_EQ(again.size(), record.size());
    EXPECT_EQ(again[0], 2);
    EXPECT_EQ(again[1], 6);
    EXPECT_NE(again, record);
}

TEST(SimSetup, ShortAndLongRecordsAndAWrongCrc)
{
    for (size_t length : {size_t(10000), size_t(64900)})
    {
        SimConfig c = Config();
        c.script.setup.record = zrsim::ResizeSetupRecord(zrsim::MakeSetupFixture({}), length);
        RecorderSim sim(c);
        ASSERT_TRUE(sim.Start()) << sim.error();
        Client cl;
        ASSERT_TRUE(cl.Connect(sim.port()));
        cl.LogIn(c);
        std::vector<uint8_t> record;
        ASSERT_TRUE(zrsim::DecodeSetupPayload(Fetch(cl), record));
        EXPECT_EQ(record.size(), length);
        cl.Send(DB_UPDATE_REQ, zrsim::SetupPayload(record));
        std::vector<uint8_t> ack;
        EXPECT_TRUE(cl.ReadMessage(DB_UPDATE_ACK, ack)) << length;
    }

    SimConfig c = Config();
    c.script.setup.corruptCrc = true;
    c.script.refuse[DB_UPDATE_REQ] = 81;
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    Client cl;
    ASSERT_TRUE(cl.Connect(sim.port()));
    cl.LogIn(c);
    std::vector<uint8_t> msg = Fetch(cl);
    std::vector<uint8_t> record;
    EXPECT_FALSE(zrsim::DecodeSetupPayload(msg, record));
    EXPECT_EQ(msg.size(), 4 + SETUP_RECORD_SIZE);
    cl.Send(DB_UPDATE_REQ, zrsim::SetupPayload(std::vector<uint8_t>(msg.begin() + 4, msg.end())));
    std::vector<uint8_t> nack;
    ASSERT_TRUE(cl.ReadMessage(DB_UPDATE_NACK, nack));
    EXPECT_EQ(LoadBE32(nack.data()), 81u);
}

TEST(SimSetup, TheSetupRightCanBeWithdrawnWhileAClientEdits)
{
    SimConfig c = Config();
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    EXPECT_FALSE(zrsim::WithdrawSetupRight(sim)) << "no client";
    Client cl;
    ASSERT_TRUE(cl.Connect(sim.port()));
    cl.LogIn(c);
    ASSERT_TRUE(zrsim::WithdrawSetupRight(sim));
    std::vector<uint8_t> msg;
    ASSERT_TRUE(cl.ReadMessage(RIGHT_CHANGE, msg));
    ASSERT_EQ(msg.size(), sizeof(RightChange));
    RightChange rc;
    std::memcpy(&rc, msg.data(), sizeof rc);
    const int slot = sim.script().accountSlot;
    EXPECT_EQ(rc.m_byRights[RIGHT_ROW_SETUP][slot], 0);
    EXPECT_EQ(rc.m_byRights[RIGHT_ROW_LOGIN][slot], 1) << "the account may still log in";
    EXPECT_EQ(sim.script().rights[RIGHT_ROW_SETUP], 0);
}

// A recorder announces its camera names at log-in and whenever they change: DB_CHANGE with the text names of
// its setup record, and DB_CHANGE2 with the UTF-16BE names when it uses those. An update or an initialisation
// that changes a name is followed by the new names; one that changes none announces nothing.
TEST(SimSetup, CameraNamesAreAnnouncedAtLogInAndWhenTheSetupChangesThem)
{
    for (bool bUtf16 : {false, true})
    {
        SCOPED_TRACE(bUtf16 ? "UTF-16BE names" : "text names");
        SimConfig c = Config();
        if (bUtf16)
            c.hello.nameFlags = HELLO_NAME_UNICODE;
        RecorderSim sim(c);
        ASSERT_TRUE(sim.Start()) << sim.error();
        Client cl;
        ASSERT_TRUE(cl.Connect(sim.port()));
        std::vector<uint8_t> p(32, 0);
        std::memcpy(p.data(), c.user.data(), c.user.size());
        std::memcpy(p.data() + 16, c.password.data(), c.password.size());
        cl.Send(HELLO, p);
        // What follows a message: the next message of each kind named, in order.
        auto next = [&](std::initializer_list<uint16_t> kinds)
        {
            std::vector<std::vector<uint8_t>> got;
            for (uint16_t kind : kinds)
            {
                uint16_t cmd = 0;
                std::vector<uint8_t> payload;
                EXPECT_TRUE(cl.ReadNext(&cmd, payload));
                EXPECT_EQ(cmd, kind) << std::hex << cmd << " for " << kind;
                got.push_back(payload);
            }
            return got;
        };
        auto textName = [](const std::vector<uint8_t>& dbChange, int ch)
        { return std::string(reinterpret_cast<const char*>(&dbChange[20 + 32 * size_t(ch)])); };
        auto utf16Slot = [](const std::vector<uint8_t>& v, size_t at)
        { return std::vector<uint8_t>(v.begin() + std::ptrdiff_t(at), v.begin() + std::ptrdiff_t(at + 128)); };

        std::vector<uint8_t> msg;
        ASSERT_TRUE(cl.ReadMessage(DB_CHANGE, msg));
        const std::vector<uint8_t> record = sim.SetupRecord();
        EXPECT_EQ(textName(msg, 2), "Caméra 03");
        EXPECT_EQ(textName(msg, 7), "CAM 08");
        EXPECT_EQ(textName(msg, 8), "") << "a channel the recorder does not have";
        if (bUtf16)
        {
            std::vector<std::vector<uint8_t>> names = next({DB_CHANGE2});
            ASSERT_EQ(names[0].size(), 16u * 128);
            EXPECT_EQ(utf16Slot(names[0], 128 * 2), utf16Slot(record, zrsim::setupfmt::kCamNameUtf16 + 128 * 2));
        }
        ASSERT_TRUE(cl.ReadMessage(DVR_TIME_ACK, msg));

        // Camera 2 renamed in both encodings.
        std::vector<uint8_t> renamed = record;
        std::fill_n(renamed.begin() + std::ptrdiff_t(zrsim::setupfmt::kCamName + 32), 32, uint8_t(0));
        std::memcpy(&renamed[zrsim::setupfmt::kCamName + 32], "Gate", 4);
        std::fill_n(renamed.begin() + std::ptrdiff_t(zrsim::setupfmt::kCamNameUtf16 + 128), 128, uint8_t(0));
        for (size_t i = 0; i < 4; ++i)
            renamed[zrsim::setupfmt::kCamNameUtf16 + 128 + 2 * i + 1] = uint8_t("Gate"[i]);
        cl.Send(DB_UPDATE_REQ, zrsim::SetupPayload(renamed));
        std::vector<std::vector<uint8_t>> got =
            bUtf16 ? next({DB_UPDATE_ACK, DB_CHANGE, DB_CHANGE2}) : next({DB_UPDATE_ACK, DB_CHANGE});
        EXPECT_EQ(textName(got[1], 1), "Gate");
        EXPECT_EQ(textName(got[1], 2), "Caméra 03");
        if (bUtf16)
        {
            EXPECT_EQ(utf16Slot(got[2], 128), utf16Slot(renamed, zrsim::setupfmt::kCamNameUtf16 + 128));
        }

        // An update of another field: the answer and nothing more before the next request's answer.
        renamed[zrsim::setupfmt::kWatermark] ^= 1;
        cl.Send(DB_UPDATE_REQ, zrsim::SetupPayload(renamed));
        cl.Send(DB_INIT_REQ);
        // The factory names come back.
        got = bUtf16 ? next({DB_UPDATE_ACK, DB_INIT_ACK, DB_CHANGE, DB_CHANGE2})
                     : next({DB_UPDATE_ACK, DB_INIT_ACK, DB_CHANGE});
        EXPECT_EQ(textName(got[2], 1), "CAM 02");
    }
}
