// A connected pair of loopback TCP sockets made with the program's own socket calls.
#pragma once

#include "afxsock.h"

#include <gtest/gtest.h>

// Makes both ends of one TCP connection inside the test process, for code that needs real sockets.
// The listener takes port 0, so the system picks a free one and getsockname reads it back for
// connect. A single thread is enough because the backlog completes the connect before accept runs.
// The destructor closes both ends.
struct SocketPair
{
    SOCKET client = INVALID_SOCKET;
    SOCKET server = INVALID_SOCKET;

    SocketPair()
    {
        SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        EXPECT_NE(listener, INVALID_SOCKET);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        EXPECT_EQ(bind(listener, (sockaddr*)&addr, sizeof(addr)), 0);
        EXPECT_EQ(listen(listener, 1), 0);
        int len = sizeof(addr);
        EXPECT_EQ(getsockname(listener, (sockaddr*)&addr, &len), 0);
        client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        EXPECT_EQ(connect(client, (sockaddr*)&addr, sizeof(addr)), 0);
        server = accept(listener, nullptr, nullptr);
        EXPECT_NE(server, INVALID_SOCKET);
        closesocket(listener);
    }

    ~SocketPair()
    {
        if (client != INVALID_SOCKET)
            closesocket(client);
        if (server != INVALID_SOCKET)
            closesocket(server);
    }

    // Reads exactly n bytes from s (blocking socket).
    static bool ReadAll(SOCKET s, void* buf, int n)
    {
        char* p = static_cast<char*>(buf);
        while (n > 0)
        {
            // recv may return fewer bytes than asked for: with n = 10, a first read of 4 leaves 6.
            int got = recv(s, p, n, 0);
            if (got <= 0)
                return false;
            p += got;
            n -= got;
        }
        return true;
    }
};
