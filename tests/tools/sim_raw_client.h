// A bare client of the recorder simulator speaking the wire protocol over a blocking socket, for the
// simulator's own tests.
#pragma once

#include "recorder_sim.h"
#include "sim_records.h"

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

namespace zrsimtest
{

using namespace std::chrono_literals;
using zrsim::RecorderSim;
using zrsim::SimConfig;

struct Packet
{
    uint32_t w[4] = {0, 0, 0, 0};
    std::vector<uint8_t> payload;

    uint16_t command() const { return uint16_t((w[0] & 0xFFFF) >> 7); }
    bool last() const { return (w[1] & FLAG_LAST_FRAGMENT_WORD) != 0; }
    bool audio() const { return (w[0] & 8) != 0; }
};

// A bare client speaking the wire protocol over a blocking socket.
class RawClient
{
public:
    ~RawClient()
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

    void Send(uint16_t cmd, const std::vector<uint8_t>& payload = {}, bool audio = false)
    {
        std::vector<uint8_t> bytes =
            RecorderSim::BuildPacket(cmd, payload.data(), payload.size(), false, audio);
        ASSERT_EQ(::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }

    void Hello(const std::string& user, const std::string& password)
    {
        std::vector<uint8_t> p(32, 0);
        std::memcpy(p.data(), user.data(), std::min<size_t>(16, user.size()));
        std::memcpy(p.data() + 16, password.data(), std::min<size_t>(16, password.size()));
        Send(HELLO, p);
    }

    // Reads exactly n bytes; false on time-out or end of stream.
    bool ReadBytes(uint8_t* buf, size_t n, std::chrono::milliseconds timeout)
    {
        auto end = std::chrono::steady_clock::now() + timeout;
        size_t got = 0;
        while (got < n)
        {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, int(left.count())) <= 0)
                return false;
            ssize_t k = ::recv(m_fd, buf + got, n - got, 0);
            if (k <= 0)
            {
                m_eof = true;
                return false;
            }
            got += size_t(k);
        }
        return true;
    }

    bool Read(Packet& pk, std::chrono::milliseconds timeout = 5s)
    {
        uint8_t h[16];
        if (!ReadBytes(h, 16, timeout))
            return false;
        for (int i = 0; i < 4; ++i)
            pk.w[i] = LoadBE32(h + 4 * i);
        pk.payload.resize(pk.w[1] & 0xFFFF);
        return pk.payload.empty() || ReadBytes(pk.payload.data(), pk.payload.size(), timeout);
    }

    // Reads packets until a message with `cmd` is complete (fragments appended up to the flagged one);
    // other packets are kept in `others`.
    bool ReadMessage(uint16_t cmd, std::vector<uint8_t>& msg, std::chrono::milliseconds timeout = 5s,
                     std::vector<Packet>* fragments = nullptr)
    {
        msg.clear();
        Packet pk;
        while (Read(pk, timeout))
        {
            if (pk.command() != cmd)
            {
                others.push_back(pk);
                continue;
            }
            msg.insert(msg.end(), pk.payload.begin(), pk.payload.end());
            if (fragments)
                fragments->push_back(pk);
            if (pk.last() || !zrsim::IsReassembledKind(cmd))
                return true;
        }
        return false;
    }

    // True when the simulator closes the link within the time-out.
    bool WaitEof(std::chrono::milliseconds timeout)
    {
        uint8_t b[4096];
        auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end)
        {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            ssize_t k = ::recv(m_fd, b, sizeof b, 0);
            if (k <= 0)
                return true;
        }
        return false;
    }

    int fd() const { return m_fd; }
    std::vector<Packet> others;

private:
    int m_fd = -1;
    bool m_eof = false;
};

SimConfig QuietConfig()
{
    SimConfig c;
    c.port = 0;
    c.encodeVideo = false;
    c.channels = 4;
    c.user = "Admin";
    c.password = "Secret";
    return c;
}

// Logs in and reads the HELLO48_ACK; with `drain`, also the records that follow it (up to the last one,
// DVR_TIME_ACK, kept in cl.others), so that nothing sent later interleaves with them.
std::vector<uint8_t> LogIn(RawClient& cl, RecorderSim& sim, bool drain = true)
{
    EXPECT_TRUE(cl.Connect(sim.port()));
    cl.Hello("admin", "secret");
    std::vector<uint8_t> ack;
    EXPECT_TRUE(cl.ReadMessage(HELLO48_ACK, ack));
    if (drain)
    {
        std::vector<uint8_t> last;
        EXPECT_TRUE(cl.ReadMessage(DVR_TIME_ACK, last));
    }
    return ack;
}

} // namespace zrsimtest
