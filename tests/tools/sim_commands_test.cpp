// The simulator's record commands typed into the running program: which lines they take, and that a
// rights change on command reaches a logged-in client as a new account table or channel table.
#include "recorder_sim.h"

#include "link/protocol.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{

// Reads whole packets from a blocking socket; false on time-out or end of stream.
bool ReadPacket(int fd, uint16_t* pCommand, std::vector<uint8_t>* pPayload)
{
    // A stream socket may hand over fewer bytes than asked for, so this keeps receiving until
    // exactly n bytes are there. The five-second limit applies to each wait, not to the whole
    // packet, and starts again after each piece that arrives.
    auto read = [fd](uint8_t* p, size_t n)
    {
        size_t got = 0;
        while (got < n)
        {
            pollfd pf{fd, POLLIN, 0};
            if (::poll(&pf, 1, 5000) <= 0)
                return false;
            const ssize_t k = ::recv(fd, p + got, n - got, 0);
            // Zero means the peer closed the connection, negative is an error; either way the
            // packet can't be completed.
            if (k <= 0)
                return false;
            got += size_t(k);
        }
        return true;
    };
    uint8_t head[PACKET_HEADER_SIZE];
    if (!read(head, sizeof(head)))
        return false;
    // The header has a fixed size and tells how many payload bytes follow, so it must be read in
    // full first.
    const PacketHeader h = DecodePacketHeader(head);
    *pCommand = h.Command();
    pPayload->assign(h.PayloadSize(), 0);
    // A packet without a payload is complete after its header; waiting for more would block until
    // the time-out. The command is already stored if the payload then fails to arrive.
    return pPayload->empty() || read(pPayload->data(), pPayload->size());
}

// A client of the started simulator logged in as its user, having read the records after the log-in up to
// the recorder's clock; *pLogin: those records. -1 when the log-in fails.
int LogIn(zrsim::RecorderSim& sim, std::vector<std::pair<uint16_t, std::vector<uint8_t>>>* pLogin = nullptr)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(sim.port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Name in the first 16 bytes, password from offset 16, both padded with zeros by the vector's
    // initial fill.
    std::vector<uint8_t> hello(32, 0);
    memcpy(hello.data(), "admin", 5);
    memcpy(hello.data() + 16, "1234", 4);
    const std::vector<uint8_t> packet =
        zrsim::RecorderSim::BuildPacket(HELLO, hello.data(), hello.size(), false);
    // The conditions run in order and stop at the first failure, with one close for all of them.
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE
    // that would end the test program.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL) != ssize_t(packet.size()) ||
        !sim.WaitForClient(5s))
    {
        ::close(fd);
        return -1;
    }
    uint16_t command = 0;
    std::vector<uint8_t> payload;
    // Reading up to and including the clock leaves the stream at the point where the next packet a
    // test reads is the answer to its own command.
    do
    {
        if (!ReadPacket(fd, &command, &payload))
        {
            ::close(fd);
            return -1;
        }
        if (pLogin != nullptr)
            pLogin->emplace_back(command, payload);
    } while (command != DVR_TIME_ACK);
    return fd;
}

} // namespace

TEST(SimRecordCommands, LinesTheyTakeAndTheirUsage)
{
    zrsim::RecorderSim sim; // not started: the commands are parsed, nothing is sent
    struct Case
    {
        const char* line;
        bool taken;
        bool error;
    };
    // A line can be taken and still be an error: the command word is known but its argument is
    // missing or out of range. The limits are probed from both sides, such as rights 8 against 9
    // and netlive 16 against 17. A line that isn't taken leaves the error empty.
    const Case cases[] = {
        {"rights 0 off", true, false},  {"rights 8 on", true, false},
        {"rights 9 on", true, true},    {"rights 2 maybe", true, true},
        {"rec on", true, false},        {"rec", true, true},
        {"relay 4 off", true, false},   {"relay 0 on", true, true},
        {"alarm", true, false},         {"netlive 1 off", true, false},
        {"netlive 16 on", true, false}, {"netlive 0 off", true, true},
        {"netlive 17 on", true, true},  {"netlive 3", true, true},
        {"loss 3 on", false, false},    {"", false, false},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_EQ(zrsim::RunRecordCommand(sim, c.line, error), c.taken) << c.line;
        EXPECT_EQ(!error.empty(), c.error) << c.line;
    }
}

TEST(SimRecordCommands, RightsCommandSendsTheAccountTableWithTheChangedRow)
{
    zrsim::SimConfig config;
    config.port = 0;
    config.encodeVideo = false;
    config.script.accountSlot = 2;
    zrsim::RecorderSim sim(config);
    ASSERT_TRUE(sim.Start()) << sim.error();
    const int fd = LogIn(sim);
    ASSERT_GE(fd, 0);
    uint16_t command = 0;
    std::vector<uint8_t> payload;
    std::string error;
    ASSERT_TRUE(zrsim::RunRecordCommand(sim, "rights 4 off", error));
    EXPECT_TRUE(error.empty());
    ASSERT_TRUE(ReadPacket(fd, &command, &payload));
    ASSERT_EQ(command, RIGHT_CHANGE);
    ASSERT_EQ(payload.size(), sizeof(RightChange));
    // Each row is eight bytes, one per account, and the user sits in slot 2. For row 4 that is
    // byte 8 * 4 + 2 = 34, the only one of the checked bytes expected to be 0.
    for (int row = 0; row < RIGHT_ROWS; ++row)
        EXPECT_EQ(payload[size_t(8 * row + 2)], row == 4 ? 0 : 1) << row;
    // The name is read up to its terminating zero; offset 64 is slot 2 with 32 bytes to a name.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&payload[offsetof(RightChange, m_szName) + 64])), "admin");
    EXPECT_EQ(sim.script().rights[4], 0);
    ::close(fd);
}

TEST(SimRecordCommands, NetLiveCommandClearsOrSetsOneChannelInTheUsersRowOnly)
{
    zrsim::SimConfig config;
    config.port = 0;
    config.encodeVideo = false;
    config.script.accountSlot = 2;
    config.script.netLive = 0xFFFE; // channel 1 withdrawn from log-in on
    zrsim::RecorderSim sim(config);
    ASSERT_TRUE(sim.Start()) << sim.error();
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> login;
    const int fd = LogIn(sim, &login);
    ASSERT_GE(fd, 0);
    // The table of the user's account, 16 channels from its row; every other account keeps every channel.
    const auto expectRow = [](const std::vector<uint8_t>& table, uint16_t channels)
    {
        ASSERT_EQ(table.size(), NETLIVE_CH_CHANGE_SIZE);
        for (size_t i = 0; i < table.size(); ++i)
        {
            // Sixteen bytes to an account: slot 2 covers bytes 32 to 47, and bit 0 of the mask is
            // channel 1. With 0xFFFE byte 32 must be 0 and bytes 33 to 47 must be 1.
            const bool bUser = i / 16 == 2;
            EXPECT_EQ(table[i], bUser ? (channels >> (i % 16)) & 1 : 1) << i;
        }
    };
    const auto it =
        std::find_if(login.begin(), login.end(), [](const auto& m) { return m.first == NETLIVE_CH_CHANGE; });
    ASSERT_NE(it, login.end());
    expectRow(it->second, 0xFFFE);

    // The steps build on each other, so their order matters: clearing channel 5 (bit 4) turns
    // 0xFFFE into 0xFFEE, then setting channel 1 (bit 0) gives 0xFFEF with channel 5 still off.
    for (const auto& [line, channels] :
         {std::pair{"netlive 5 off", 0xFFEE}, std::pair{"netlive 1 on", 0xFFEF}})
    {
        std::string error;
        ASSERT_TRUE(zrsim::RunRecordCommand(sim, line, error));
        EXPECT_TRUE(error.empty()) << line;
        uint16_t command = 0;
        std::vector<uint8_t> payload;
        ASSERT_TRUE(ReadPacket(fd, &command, &payload));
        ASSERT_EQ(command, NETLIVE_CH_CHANGE) << line;
        expectRow(payload, uint16_t(channels));
        EXPECT_EQ(sim.script().netLive, channels) << line;
    }
    ::close(fd);
}
