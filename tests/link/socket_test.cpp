// The Winsock-shaped socket layer: closed handles stay dead, the event select reports data before the
// close, keep-alive and connect failures.
#include "SocketPair.h"

#include "afxsync.h"

#include <gtest/gtest.h>

#include <thread>

// Runs the Winsock-shaped calls against real connections made by SocketPair, and against bare
// sockets for keep-alive and a refused connect. A test that closes one end itself then sets that
// member to INVALID_SOCKET, so the pair no longer names a dead handle. Failures are checked in two
// steps, the return value first and WSAGetLastError straight after it, because a later call may
// replace the stored error. The event and poll tests depend on their order: each wait checks the
// state that the sends, reads and closes before it have left.
TEST(Sockets, ClosedHandleIsNeverReachedAgain)
{
    SocketPair pair;
    SOCKET old = pair.client;
    ASSERT_EQ(closesocket(old), 0);
    pair.client = INVALID_SOCKET;

    // A new socket gets a new number, and the old one fails everywhere.
    SocketPair other;
    EXPECT_NE(other.client, old);
    EXPECT_NE(other.server, old);
    EXPECT_EQ(send(old, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    char c;
    EXPECT_EQ(recv(old, &c, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(closesocket(old), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST(Sockets, CloseOnAnotherThreadEndsABlockedReceive)
{
    SocketPair pair;
    SOCKET s = pair.client;
    std::thread closer(
        [&]
        {
            // Gives the main thread time to block inside recv. If the close came first, recv would
            // still fail, but no blocked call would have been woken.
            Sleep(50);
            closesocket(s);
        });
    char c;
    EXPECT_EQ(recv(s, &c, 1, 0), SOCKET_ERROR);
    closer.join();
    pair.client = INVALID_SOCKET;
}

TEST(Sockets, EventSelectReportsDataBeforeClose)
{
    SocketPair pair;
    WSAEVENT ev = WSACreateEvent();
    ASSERT_NE(ev, WSA_INVALID_EVENT);
    // Selecting events also switches the socket to non-blocking mode, so the recv below returns at
    // once instead of hanging the test.
    ASSERT_EQ(WSAEventSelect(pair.client, ev, FD_READ | FD_CLOSE), 0);

    EXPECT_EQ(WSAWaitForMultipleEvents(1, &ev, FALSE, 0, FALSE), WSA_WAIT_TIMEOUT);
    char c;
    EXPECT_EQ(recv(pair.client, &c, 1, 0), SOCKET_ERROR); // now non-blocking
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    ASSERT_EQ(send(pair.server, "abc", 3, 0), 3);
    // Closing before the client looks leaves both the data and the end pending, which is what
    // makes the order of the two reports worth checking.
    closesocket(pair.server);
    pair.server = INVALID_SOCKET;

    EXPECT_EQ(WSAWaitForMultipleEvents(1, &ev, FALSE, 5000, FALSE), WSA_WAIT_EVENT_0);
    WSANETWORKEVENTS ne{};
    // Enumerating hands over the recorded events and resets ev. Without that reset the second wait
    // would return on the old signal.
    ASSERT_EQ(WSAEnumNetworkEvents(pair.client, ev, &ne), 0);
    EXPECT_EQ(ne.lNetworkEvents, FD_READ);
    char buf[3];
    EXPECT_EQ(recv(pair.client, buf, 3, 0), 3);

    EXPECT_EQ(WSAWaitForMultipleEvents(1, &ev, FALSE, 5000, FALSE), WSA_WAIT_EVENT_0);
    ASSERT_EQ(WSAEnumNetworkEvents(pair.client, ev, &ne), 0);
    EXPECT_EQ(ne.lNetworkEvents, FD_CLOSE);
    EXPECT_EQ(ne.iErrorCode[FD_CLOSE_BIT], 0);
    EXPECT_TRUE(WSACloseEvent(ev));

    // Enumerating on a closed socket fails.
    SOCKET s = pair.client;
    closesocket(s);
    pair.client = INVALID_SOCKET;
    EXPECT_EQ(WSAEnumNetworkEvents(s, nullptr, &ne), SOCKET_ERROR);
}

TEST(Sockets, PollWaitsForDataOrTheEndAndNamesAHandleThatIsNoSocket)
{
    SocketPair pair;
    WSAPOLLFD p{pair.server, POLLRDNORM | POLLWRNORM, 0};
    // Room to send at once; nothing to read yet.
    EXPECT_EQ(WSAPoll(&p, 1, 0), 1);
    EXPECT_EQ(p.revents, POLLWRNORM);
    // Write interest has to go, or the free send buffer would end each of the following waits
    // immediately.
    p.events = POLLRDNORM;
    EXPECT_EQ(WSAPoll(&p, 1, 20), 0);
    EXPECT_EQ(p.revents, 0);

    // Data wakes a wait without end.
    std::thread writer([&] { send(pair.client, "x", 1, 0); });
    EXPECT_EQ(WSAPoll(&p, 1, -1), 1);
    EXPECT_EQ(p.revents & POLLRDNORM, POLLRDNORM);
    writer.join();
    char c = 0;
    ASSERT_EQ(recv(pair.server, &c, 1, 0), 1);

    // The peer's end reads as readable (a read then gives 0).
    closesocket(pair.client);
    pair.client = INVALID_SOCKET;
    EXPECT_EQ(WSAPoll(&p, 1, 1000), 1);
    EXPECT_NE(p.revents & POLLRDNORM, 0);
    EXPECT_EQ(recv(pair.server, &c, 1, 0), 0);

    // A bad handle counts as an entry with a result, so the call returns 1 and the fault shows
    // only in revents.
    WSAPOLLFD bad{(SOCKET)123456789, POLLRDNORM, 0};
    EXPECT_EQ(WSAPoll(&bad, 1, 0), 1);
    EXPECT_EQ(bad.revents, POLLNVAL);
    EXPECT_EQ(WSAPoll(nullptr, 1, 0), SOCKET_ERROR);
}

TEST(Sockets, KeepAliveAndConnectErrors)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(s, INVALID_SOCKET);
    // Keep-alive on, first probe after 3000 ms of silence, then one every 2000 ms.
    tcp_keepalive ka{1, 3000, 2000};
    DWORD returned = 0;
    EXPECT_EQ(WSAIoctl(s, SIO_KEEPALIVE_VALS, &ka, sizeof(ka), nullptr, 0, &returned, nullptr, nullptr), 0);
    int on = 0, len = sizeof(on);
    EXPECT_EQ(getsockopt(s, SOL_SOCKET, SO_KEEPALIVE, (char*)&on, &len), 0);
    EXPECT_NE(on, 0);

    // A port nobody listens on: a listener that is closed at once leaves its port free.
    SOCKET l = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = inet_addr("127.0.0.1");
    // The port in addr is still 0, so bind picks a free one and getsockname writes it back for the
    // connect below.
    ASSERT_EQ(bind(l, (sockaddr*)&addr, sizeof(addr)), 0);
    int alen = sizeof(addr);
    ASSERT_EQ(getsockname(l, (sockaddr*)&addr, &alen), 0);
    closesocket(l);
    EXPECT_EQ(connect(s, (sockaddr*)&addr, sizeof(addr)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    closesocket(s);
}

TEST(Sockets, AddressHelpers)
{
    EXPECT_EQ(ntohl(inet_addr("192.168.1.20")), 0xC0A80114u);
    EXPECT_EQ(inet_addr("not an address"), INADDR_NONE);
    in_addr a;
    a.s_addr = htonl(0x0A000001u);
    EXPECT_STREQ(inet_ntoa(a), "10.0.0.1");
    EXPECT_EQ(ntohs(htons(2000)), 2000);
    hostent* h = gethostbyname("localhost");
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->h_addr_list[0], nullptr);
    addrinfo* ai = nullptr;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    ASSERT_EQ(getaddrinfo("127.0.0.1", "2000", &hints, &ai), 0);
    ASSERT_NE(ai, nullptr);
    sockaddr_in* sin = (sockaddr_in*)ai->ai_addr;
    EXPECT_EQ(ntohs(sin->sin_port), 2000);
    EXPECT_EQ(ntohl(sin->sin_addr.s_addr), 0x7F000001u);
    freeaddrinfo(ai);
}
