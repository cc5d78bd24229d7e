// Random bytes from the recorder: header parsing, the receive loop's reads, fragment collection and the
// dispatch of every command. The bytes go through a real loopback socket into the connection's own receive
// path; the peer then closes, which ends the link.
#include "DvrConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{

struct Pair
{
    SOCKET client = INVALID_SOCKET;
    SOCKET server = INVALID_SOCKET;
};

Pair MakePair()
{
    Pair p;
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof(addr);
    if (bind(listener, (sockaddr*)&addr, sizeof(addr)) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, (sockaddr*)&addr, &len) != 0)
    {
        closesocket(listener);
        return p;
    }
    p.client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (connect(p.client, (sockaddr*)&addr, sizeof(addr)) == 0)
        p.server = accept(listener, nullptr, nullptr);
    closesocket(listener);
    return p;
}

CDvrConnection* Connection()
{
    static CDvrConnection* s_conn = []
    {
        CDvrConnection* c = new CDvrConnection(nullptr, nullptr);
        c->m_nEmptyReadLimit = 0; // the peer has closed: the first empty read ends the link
        c->m_dwRecvLimitMs = 2000;
        c->m_nKeepAliveSteps = 1;
        c->m_dwKeepAliveStepMs = 1;
        return c;
    }();
    return s_conn;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Stay well inside the loopback socket's buffer: nothing reads while the peer writes.
    if (size > 256 * 1024)
        return 0;
    Pair p = MakePair();
    if (p.client == INVALID_SOCKET || p.server == INVALID_SOCKET)
    {
        closesocket(p.client);
        closesocket(p.server);
        return 0;
    }
    if (size > 0)
        send(p.server, reinterpret_cast<const char*>(data), (int)size, 0);
    closesocket(p.server);

    CDvrConnection* conn = Connection();
    u_long on = 1;
    ioctlsocket(p.client, FIONBIO, &on);
    conn->m_hSocket = p.client;
    conn->m_bStopRecv = 0;
    if (size > 0 && (data[0] & 1))
    {
        // Collection mode: every packet is a fragment of one message into a small buffer, so that long
        // messages overflow it.
        BYTE buffer[4096];
        DWORD fill = 0;
        bool discarding = false;
        for (;;)
        {
            BYTE raw[PACKET_HEADER_SIZE];
            if (!LoopReceive(conn, p.client, raw, sizeof(raw)))
                break;
            bool complete = false;
            if (!ReceiveFragment(conn, DecodePacketHeader(raw), buffer, sizeof(buffer), &fill, &discarding,
                                 &complete))
                break;
            if (complete)
            {
                if (fill >= 4)
                    (void)CalcCrc32(0, buffer + 4, fill - 4);
                fill = 0;
            }
        }
    }
    else
    {
        while (conn->ReceivePacket())
        {
        }
    }
    conn->m_bStopRecv = 1;
    conn->m_bStopKeepAlive = 1;
    while (conn->m_nKeepAliveThreadID != 0)
        Sleep(1);
    conn->m_hSocket = INVALID_SOCKET;
    closesocket(p.client);
    return 0;
}
