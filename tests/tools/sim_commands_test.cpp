// The simulator's record commands typed into the running program: which lines they take, and that a
// rights change on command reaches a logged-in client as a new account table.
#include "recorder_sim.h"

#include "link/protocol.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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
    auto read = [fd](uint8_t* p, size_t n)
    {
        size_t got = 0;
        while (got < n)
        {
            pollfd pf{fd, POLLIN, 0};
            if (::poll(&pf, 1, 5000) <= 0)
                return false;
            const ssize_t k = ::recv(fd, p + got, n - got, 0);
            if (k <= 0)
                return false;
            got += size_t(k);
        }
        return true;
    };
    uint8_t head[PACKET_HEADER_SIZE];
    if (!read(head, sizeof(head)))
        return false;
    const PacketHeader h = DecodePacketHeader(head);
    *pCommand = h.Command();
    pPayload->assign(h.PayloadSize(), 0);
    return pPayload->empty() || read(pPayload->data(), pPayload->size());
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
    const Case cases[] = {
        {"rights 0 off", true, false}, {"rights 8 on", true, false},  {"rights 9 on", true, true},
        {"rights 2 maybe", true, true}, {"rec on", true, false},      {"rec", true, true},
        {"relay 4 off", true, false},   {"relay 0 on", true, true},    {"alarm", true, false},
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
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(sim.port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    std::vector<uint8_t> hello(32, 0);
    memcpy(hello.data(), "admin", 5);
    memcpy(hello.data() + 16, "1234", 4);
    const std::vector<uint8_t> packet = zrsim::RecorderSim::BuildPacket(HELLO, hello.data(), hello.size(), false);
    ASSERT_EQ(::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL), ssize_t(packet.size()));
    ASSERT_TRUE(sim.WaitForClient(5s));

    // The records after the log-in, up to the recorder's clock; then the command's table.
    uint16_t command = 0;
    std::vector<uint8_t> payload;
    do
        ASSERT_TRUE(ReadPacket(fd, &command, &payload));
    while (command != DVR_TIME_ACK);
    std::string error;
    ASSERT_TRUE(zrsim::RunRecordCommand(sim, "rights 4 off", error));
    EXPECT_TRUE(error.empty());
    ASSERT_TRUE(ReadPacket(fd, &command, &payload));
    ASSERT_EQ(command, RIGHT_CHANGE);
    ASSERT_EQ(payload.size(), sizeof(RightChange));
    for (int row = 0; row < RIGHT_ROWS; ++row)
        EXPECT_EQ(payload[size_t(8 * row + 2)], row == 4 ? 0 : 1) << row;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&payload[offsetof(RightChange, m_szName) + 64])), "admin");
    EXPECT_EQ(sim.script().rights[4], 0);
    ::close(fd);
}
