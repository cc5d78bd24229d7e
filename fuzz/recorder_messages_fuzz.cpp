// The recorder's records, account tables, control replies and plain acknowledgements as whole packets through
// the connection's own dispatch: every packet announces the size it carries, so the handlers (not the
// framing) meet the bytes. Each record is one byte choosing the command (its top bit clears the last-fragment
// flag), two bytes of size (top bit set: the record's own size), then its payload, zero-padded to that size.
#include "DvrConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

struct Kind
{
    uint16_t command;
    uint16_t size; // the record's own size
};

const Kind kKinds[] = {
    {DB_INFO_ACK, 4 + 1000},
    {DB48_INFO_NACK, 4},
    {DB_UPDATE_ACK, 0},
    {DB_UPDATE_NACK, 4},
    {DB_INIT_NACK, 4},
    {SEND_TEST_MAIL_NACK, 4},
    {DB_CHANGE, sizeof(DbChange)},
    {DB_CHANGE2, 4096},
    {SYS_ETC_INFO, sizeof(SysEtcInfo)},
    {SYS_ETC_INFO_EX, sizeof(SysEtcInfoEx)},
    {DST_INFO, sizeof(DstInfo)},
    {DVR_TIME_ACK, 4},
    {NETLIVE_CH_CHANGE, NETLIVE_CH_CHANGE_SIZE},
    {RIGHT_PRESET_CHANGE, RIGHT_PRESET_CHANGE_SIZE},
    {CAM_INFO_CHANGE, CAM_INFO_CHANGE_SIZE},
    {CAM_TYPE_INFO, CAM_TYPE_INFO_MAX},
    {DB_UPDATABLE, sizeof(DbUpdatable)},
    {SET_DB_UPDATABLE_ACK, 0},
    {SET_DB_UPDATABLE_NACK, 4},
    {ALARM_NOTICE, ALARM_NOTICE_SIZE},
    {REC_ON_ACK, 4},
    {REC_ON_NACK, 4},
    {REC_OFF_ACK, 4},
    {REC_OFF_NACK, 4},
    {REC_STATUS, REC_STATUS_SIZE},
    {PTZ_CHANNEL_ACK, 4},
    {REBOOT_NACK, 4},
    {POWEROFF_NACK, 4},
    {FW_UPDATE_ACK, 0},
    {FW_UPDATE_NACK, 4},
    {FW_DATA_RX_DONE, 0},
    {FW_DATA_RX_FAIL, 4},
    {FW_UPDATE_DONE, 0},
    {FW_UPDATE_FAIL, 4},
    {RIGHT_CHANGE, sizeof(RightChange)},
    {RIGHT_CHANGE2, sizeof(RightChange2)},
    {LIVE_STOP_ACK, 0},
    {LIVE_STOP_NACK, 4},
    {PLAY_OFF_ACK, 0},
    {TRANS_OFF_ACK, 0},
    {DB_INIT_ACK, 0},
    {SEND_TEST_MAIL_ACK, 0},
    {REBOOT_ACK, 0},
    {POWEROFF_ACK, 0},
    {A_LISTEN_STOP_ACK, 0},
};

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
        c->m_nEmptyReadLimit = 0;
        c->m_dwRecvLimitMs = 2000;
        strcpy(c->m_szUserID, "Admin");
        c->m_hello.channel_num = 16;
        c->m_hello.product_major_ver = 2;
        c->m_bCamTypeOn = 1;
        return c;
    }();
    return s_conn;
}

// The packets of the input, as the recorder would send them.
std::vector<uint8_t> BuildPackets(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out;
    size_t at = 0;
    while (at + 3 <= size && out.size() < 128 * 1024)
    {
        const Kind& kind = kKinds[(data[at] & 0x7F) % (sizeof(kKinds) / sizeof(kKinds[0]))];
        const bool bLast = (data[at] & 0x80) == 0;
        const uint16_t wField = uint16_t((data[at + 1] << 8) | data[at + 2]);
        at += 3;
        const size_t n = (wField & 0x8000) ? kind.size : (wField & 0x7FFF);
        std::vector<uint8_t> payload(n, 0);
        const size_t nTaken = std::min(n, size - at);
        if (nTaken > 0)
            std::memcpy(payload.data(), data + at, nTaken);
        at += nTaken;
        PacketHeader h = MakePacketHeader(kind.command, uint16_t(n), bLast ? FLAG_LAST_FRAGMENT : 0);
        uint8_t raw[PACKET_HEADER_SIZE];
        EncodePacketHeader(h, raw);
        out.insert(out.end(), raw, raw + sizeof(raw));
        out.insert(out.end(), payload.begin(), payload.end());
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const std::vector<uint8_t> packets = BuildPackets(data, size);
    Pair p = MakePair();
    if (p.client == INVALID_SOCKET || p.server == INVALID_SOCKET)
    {
        closesocket(p.client);
        closesocket(p.server);
        return 0;
    }
    if (!packets.empty())
        send(p.server, reinterpret_cast<const char*>(packets.data()), (int)packets.size(), 0);

    CDvrConnection* conn = Connection();
    u_long on = 1;
    ioctlsocket(p.client, FIONBIO, &on);
    conn->m_bStopRecv = 0;
    // A setup-record exchange under way, so that its answer is collected, and every request whose answers
    // the kinds above include awaited, so that the answers reach their handlers (sent nowhere: the recorder's
    // side is only the input).
    conn->m_hSocket = INVALID_SOCKET;
    conn->m_bDbBusy = 0;
    conn->SendDBInfoReq();
    for (uint16_t request :
         {DB_INFO_REQ, DB_UPDATE_REQ, DB_INIT_REQ, SEND_TEST_MAIL_REQ, SET_DB_UPDATABLE_EX, REC_ON_REQ,
          REC_OFF_REQ, PTZ_CHANNEL_REQ, REBOOT_REQ, LIVE_STOP, RPLAY_STOP, TRANS_OFF_REQ, A_LISTEN_STOP_REQ})
    {
        for (int i = 0; i < 256; ++i)
            conn->SendRequest(request);
    }
    conn->m_hSocket = p.client;
    closesocket(p.server);
    while (!conn->m_bStopRecv && conn->ReceivePacket())
    {
    }
    conn->m_bStopRecv = 1;
    conn->m_hSocket = INVALID_SOCKET;
    closesocket(p.client);
    return 0;
}
