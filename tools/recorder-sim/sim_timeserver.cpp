// The loopback time server: one thread accepts and answers; a pipe wakes it to stop.
#include "sim_timeserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace zrsim
{

// Mode, seconds and the connection count are atomic because callers use them while the server
// thread runs. The held list needs its lock, since Serve adds to it and AnswerHeld and Stop empty
// it.
struct TimeServer::Impl
{
    int listenFd = -1;
    int wakePipe[2] = {-1, -1};
    uint16_t port = 0;
    std::atomic<int> mode{int(Mode::Answer)};
    std::atomic<uint32_t> seconds{3914215168u};
    std::atomic<int> connections{0};
    std::mutex heldLock;
    std::vector<int> held; // silent connections, closed at Stop (under heldLock)
    std::thread thread;

    void Serve(int fd);
    void Run();
};

namespace
{
struct Answer
{
    uint8_t bytes[8];
};

// The seconds big-endian, then 4 more bytes for the long answer.
Answer AnswerOf(uint32_t s)
{
    // The default 3914215168 is 0xE94E2F00, so the bytes go out as E9 4E 2F 00.
    return {{uint8_t(s >> 24), uint8_t(s >> 16), uint8_t(s >> 8), uint8_t(s), 1, 2, 3, 4}};
}
} // namespace

// Owns fd and closes it at the end, except in Silent mode. It runs on the accepting thread, so an
// answer in parts holds up the next connection for about 80 ms.
void TimeServer::Impl::Serve(int fd)
{
    const Answer whole = AnswerOf(seconds.load());
    const uint8_t* answer = whole.bytes;
    switch (Mode(mode.load()))
    {
    case Mode::Answer:
        (void)::send(fd, answer, 4, MSG_NOSIGNAL);
        break;
    case Mode::AnswerInParts:
        for (int i = 0; i < 4; ++i)
        {
            (void)::send(fd, answer + i, 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // separate TCP segments
        }
        break;
    case Mode::Short:
        (void)::send(fd, answer, 2, MSG_NOSIGNAL);
        break;
    case Mode::Long:
        (void)::send(fd, answer, 8, MSG_NOSIGNAL);
        break;
    case Mode::CloseAtOnce:
        break;
    case Mode::Silent:
    {
        std::lock_guard<std::mutex> g(heldLock);
        held.push_back(fd);
        // Returns past the close below: the descriptor now belongs to the held list.
        return;
    }
    }
    ::close(fd);
}

void TimeServer::Impl::Run()
{
    for (;;)
    {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        // Looked at before the listening socket, so a stop wins over a waiting connection. The
        // byte need not be read, because the thread ends here.
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents & POLLIN)
        {
            const int fd = ::accept(listenFd, nullptr, nullptr);
            if (fd < 0)
                continue;
            // Counted before the answer is sent, so a client that has its answer is already in the
            // count.
            ++connections;
            Serve(fd);
        }
    }
}

TimeServer::TimeServer() : m_impl(std::make_unique<Impl>())
{
    Impl& d = *m_impl;
    // An early return leaves the port at 0 and no thread running; Stop still closes whatever was
    // opened.
    if (::pipe(d.wakePipe) != 0)
        return;
    d.listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the zeroed address is 0, which makes the system choose a free one; getsockname
    // then reports the choice.
    socklen_t len = sizeof(addr);
    if (d.listenFd < 0 || ::bind(d.listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::listen(d.listenFd, 16) != 0 || ::getsockname(d.listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return;
    d.port = ntohs(addr.sin_port);
    d.thread = std::thread([&d] { d.Run(); });
}

TimeServer::~TimeServer()
{
    Stop();
}

// The thread is joined before any descriptor is closed, so it cannot poll a closed socket or add
// to the held list afterwards. A second call, such as the destructor's, finds nothing to join and
// every descriptor at -1.
void TimeServer::Stop()
{
    Impl& d = *m_impl;
    if (d.thread.joinable())
    {
        const char c = 1;
        (void)::write(d.wakePipe[1], &c, 1);
        d.thread.join();
    }
    {
        std::lock_guard<std::mutex> g(d.heldLock);
        for (int fd : d.held)
            ::close(fd);
        d.held.clear();
    }
    for (int* fd : {&d.listenFd, &d.wakePipe[0], &d.wakePipe[1]})
    {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

// Sends the seconds set at the time of this call, not those in force when the connection was
// accepted.
void TimeServer::AnswerHeld()
{
    Impl& d = *m_impl;
    const Answer whole = AnswerOf(d.seconds.load());
    std::lock_guard<std::mutex> g(d.heldLock);
    for (int fd : d.held)
    {
        (void)::send(fd, whole.bytes, 4, MSG_NOSIGNAL);
        ::close(fd);
    }
    d.held.clear();
}

uint16_t TimeServer::Port() const
{
    return m_impl->port;
}

void TimeServer::SetMode(Mode mode)
{
    m_impl->mode = int(mode);
}

void TimeServer::SetSecondsSince1900(uint32_t seconds)
{
    m_impl->seconds = seconds;
}

int TimeServer::Connections() const
{
    return m_impl->connections.load();
}

} // namespace zrsim
