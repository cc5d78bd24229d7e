// The wire primitives: header layout, command table, CRC-32, whole packets from several threads, the
// receive loop and the refusal reader.
#include "LinkWire.h"
#include "SocketPair.h"

#include "afxsync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

std::vector<BYTE> Wire(const PacketHeader& h)
{
    std::vector<BYTE> out(16);
    EncodePacketHeader(h, out.data());
    return out;
}

// Sends raw bytes from the peer side.
void PeerSend(SOCKET s, const void* p, int n)
{
    // ASSERT_EQ leaves only this helper. A short send marks the test as failed, but the caller
    // runs on.
    ASSERT_EQ(send(s, static_cast<const char*>(p), n, 0), n);
}

// Header and payload go out as one buffer. The size is cast to WORD, so a payload must stay within
// 65535 bytes, and without flags the packet is not marked as a last fragment.
void PeerSendPacket(SOCKET s, WORD cmd, const std::vector<BYTE>& payload, WORD flags = 0)
{
    std::vector<BYTE> buf = Wire(MakePacketHeader(cmd, (WORD)payload.size(), flags));
    buf.insert(buf.end(), payload.begin(), payload.end());
    PeerSend(s, buf.data(), (int)buf.size());
}

// Link state prepared for LoopReceive: the socket is set, the stop flag is cleared and the socket
// is non-blocking, so waiting for bytes is up to the receive loop and not to recv.
struct Receiver : CLinkSocketState
{
    explicit Receiver(SOCKET s)
    {
        m_hSocket = s;
        m_bStopRecv = 0;
        u_long on = 1;
        ioctlsocket(s, FIONBIO, &on); // as after the receive thread's event select
    }
};

} // namespace

TEST(Crc32, MatchesTheCommonCrc)
{
    struct Case
    {
        const char* text;
        DWORD crc;
    } cases[] = {
        {"123456789", 0xCBF43926u},
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CalcCrc32(0, c.text, (DWORD)strlen(c.text)), c.crc) << c.text;
    }
    // An earlier result as the seed continues the checksum.
    DWORD part = CalcCrc32(0, "1234", 4);
    // Continuing from the checksum of "1234" must give the value the table lists for the whole
    // "123456789".
    EXPECT_EQ(CalcCrc32(part, "56789", 5), 0xCBF43926u);
}

// The command sits in bits 7 to 15 of word 0, so BYE48, code 4, becomes 0x0200. The audio flag
// adds 0x08, which turns 0x0B80 into 0x0B88. The size is the low half of word 1, high byte first:
// 4000 is 0x0F, 0xA0, and the last-fragment flag is the 0x40 in byte 4.
TEST(PacketHeaderLayout, EncodesToTheWireBytes)
{
    struct Case
    {
        PacketHeader header;
        std::vector<BYTE> bytes;
    } cases[] = {
        {MakePacketHeader(HELLO, 32), {0, 0, 0x00, 0x80, 0, 0, 0x00, 0x20, 0, 0, 0, 0, 0, 0, 0, 0}},
        {MakePacketHeader(KEEP_ALIVE, 0), {0, 0, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {MakePacketHeader(BYE48, 0), {0, 0, 0x02, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {MakePacketHeader(AUDIO_ONOFF_REQ, 0, 0, true),
         {0, 0, 0x0B, 0x88, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {MakePacketHeader(FW_DATA, 4000, FLAG_LAST_FRAGMENT),
         {0, 0, 0x49, 0x00, 0x40, 0x00, 0x0F, 0xA0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {MakePacketHeader(SET_DB_UPDATABLE_EX, 8176),
         {0, 0, 0xAE, 0x80, 0, 0, 0x1F, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Wire(c.header), c.bytes) << "command " << c.header.Command();
        PacketHeader back = DecodePacketHeader(c.bytes.data());
        EXPECT_EQ(back.Command(), c.header.Command());
        EXPECT_EQ(back.PayloadSize(), c.header.PayloadSize());
        EXPECT_EQ(back.IsLastFragment(), c.header.IsLastFragment());
        EXPECT_EQ(back.Audio(), c.header.Audio());
    }
}

TEST(PacketHeaderLayout, DecodesCommandFromBits7To15Only)
{
    // Word 0 with bits 16-31 and 0-2 set, audio bit set; word 1 with flags and size; word 3 the time.
    const BYTE bytes[16] = {0xAB, 0xCD, 0x02, 0x8F, 0x40, 0x12, 0x01, 0x00,
                            1,    2,    3,    4,    0x5F, 0x00, 0x00, 0x01};
    // The low half of word 0 is 0x028F. Shifted right by 7 it gives 5, which is HELLO48_ACK, and
    // the bits left over hold the audio flag 0x08 and three that must be ignored.
    PacketHeader h = DecodePacketHeader(bytes);
    EXPECT_EQ(h.Command(), HELLO48_ACK);
    EXPECT_TRUE(h.Audio());
    EXPECT_EQ(h.PayloadSize(), 0x0100);
    EXPECT_TRUE(h.IsLastFragment());
    EXPECT_EQ(h.Time(), 0x5F000001u);

    // SendPacket's in-place swap and the receive side's swap are inverses on any host.
    PacketHeader w = h;
    SwapPacketHeader(w);
    BYTE raw[16];
    memcpy(raw, &w, 16);
    // Comparing all 16 bytes shows that decoding also keeps the bits no accessor reads.
    EXPECT_EQ(memcmp(raw, bytes, 16), 0);
}

TEST(CommandTable, NamesEveryCodeOncePerDirection)
{
    std::set<std::pair<int, int>> seen;
    for (const CommandInfo& info : g_commandTable)
    {
        // The command field is nine bits wide, so a code of 0x200 or more could not be sent.
        EXPECT_LT(info.wCode, 0x200) << info.pszName;
        for (int dir : {DIR_CLIENT, DIR_RECORDER})
        {
            if (info.byDirection & dir)
            {
                // A row valid in both directions is entered once for each. The insert fails if
                // another row already has the same code in the same direction.
                EXPECT_TRUE(seen.insert({info.wCode, dir}).second) << info.pszName;
            }
        }
    }
    // One code can mean different things each way, so a lookup needs the direction as well. An
    // unknown code gives nullptr, which a caller must check before printing.
    EXPECT_STREQ(CommandName(0x066, DIR_RECORDER), "TRANS_ON_NACK");
    EXPECT_STREQ(CommandName(0x066, DIR_CLIENT), "TRANS_OFF_REQ");
    EXPECT_STREQ(CommandName(0x005, DIR_RECORDER), "HELLO48_ACK");
    EXPECT_STREQ(CommandName(0x004, DIR_RECORDER), "BYE48");
    EXPECT_STREQ(CommandName(0x004, DIR_CLIENT), "BYE48");
    EXPECT_EQ(CommandName(0x1FE, DIR_RECORDER), nullptr);
    EXPECT_EQ(std::size(g_commandTable), 125u); // every row of the protocol's table
}

TEST(SendPacket, TwoThreadsGiveWholePackets)
{
    SocketPair pair;
    constexpr int kPackets = 60;
    constexpr DWORD kSize = 60000; // several socket buffers' worth per packet
    auto sender = [&](WORD cmd, BYTE fill)
    {
        std::vector<BYTE> payload(kSize, fill);
        for (int i = 0; i < kPackets; ++i)
        {
            // The header is built anew for every packet because SendPacket swaps it in place; a
            // reused one would already be in wire order.
            PacketHeader h = MakePacketHeader(cmd, (WORD)kSize);
            SendPacket(pair.client, &h, payload.data(), kSize);
        }
    };
    std::thread a(sender, REC_ON_REQ, BYTE('A'));
    std::thread b(sender, REC_OFF_REQ, BYTE('B'));

    // Reading has to start before the joins. The threads send about 7.2 MB in total, far more than
    // the socket buffers are meant to hold, so they would block with nobody reading.
    int counts[2] = {0, 0};
    std::vector<BYTE> payload(kSize);
    for (int i = 0; i < 2 * kPackets; ++i)
    {
        BYTE raw[16];
        ASSERT_TRUE(SocketPair::ReadAll(pair.server, raw, 16));
        PacketHeader h = DecodePacketHeader(raw);
        ASSERT_EQ(h.PayloadSize(), kSize);
        ASSERT_TRUE(h.Command() == REC_ON_REQ || h.Command() == REC_OFF_REQ);
        // The command tells which thread sent the packet, so a single byte of the other letter in
        // the payload shows that two sends were mixed.
        BYTE fill = h.Command() == REC_ON_REQ ? 'A' : 'B';
        ASSERT_TRUE(SocketPair::ReadAll(pair.server, payload.data(), kSize));
        for (BYTE c : payload)
        {
            ASSERT_EQ(c, fill);
        }
        ++counts[fill - 'A'];
    }
    a.join();
    b.join();
    EXPECT_EQ(counts[0], kPackets);
    EXPECT_EQ(counts[1], kPackets);
}

TEST(SendPacket, RefusesAPayloadTheHeaderCannotDescribe)
{
    SocketPair pair;
    std::vector<BYTE> big(MAX_PAYLOAD_SIZE + 1, 1);
    PacketHeader h = MakePacketHeader(DB_UPDATE_REQ, 0xFFFF);
    SendPacket(pair.client, &h, big.data(), (DWORD)big.size());
    PacketHeader k = MakePacketHeader(KEEP_ALIVE, 0);
    // The small packet is a marker: had any byte of the oversize one gone out, the first 16 bytes
    // read would not be this header.
    SendPacket(pair.client, &k, nullptr, 0);
    BYTE raw[16];
    ASSERT_TRUE(SocketPair::ReadAll(pair.server, raw, 16));
    EXPECT_EQ(DecodePacketHeader(raw).Command(), KEEP_ALIVE); // the oversize packet never left
}

TEST(LoopReceive, ZeroBytesTouchesNothing)
{
    CLinkSocketState state;
    state.m_bStopRecv = 0;
    // The invalid socket and the null buffer would make any real read fail, so success shows that
    // a length of 0 returns before either is used.
    EXPECT_TRUE(LoopReceive(&state, INVALID_SOCKET, nullptr, 0));
}

TEST(LoopReceive, CollectsBytesThatArriveInPieces)
{
    SocketPair pair;
    Receiver rx(pair.client);
    std::string text = "a message that arrives in several pieces";
    std::thread peer(
        [&]
        {
            // The 40 characters go out as five pieces of 7 and one of 5, with pauses between them
            // so that the reader is likely to find only part of the text.
            for (size_t i = 0; i < text.size(); i += 7)
            {
                PeerSend(pair.server, text.data() + i, (int)std::min<size_t>(7, text.size() - i));
                Sleep(5);
            }
        });
    std::string got(text.size(), '\0');
    EXPECT_TRUE(LoopReceive(&rx, pair.client, got.data(), (DWORD)got.size()));
    peer.join();
    EXPECT_EQ(got, text);
}

TEST(LoopReceive, PeerThatClosesMidwayEndsTheRead)
{
    SocketPair pair;
    Receiver rx(pair.client);
    PeerSend(pair.server, "12345", 5);
    closesocket(pair.server);
    pair.server = INVALID_SOCKET;
    char buf[10];
    // Five of the ten bytes did arrive, but a partial read counts as a failure.
    EXPECT_FALSE(LoopReceive(&rx, pair.client, buf, sizeof(buf)));
}

TEST(LoopReceive, GivesUpOnStopRequestAndTimeLimit)
{
    SocketPair pair;
    {
        Receiver rx(pair.client);
        std::thread stopper(
            [&]
            {
                Sleep(50);
                // Only the flag changes and the socket stays open and silent, so the loop must
                // look at the flag while it waits.
                rx.m_bStopRecv = 1;
            });
        char buf[4];
        EXPECT_FALSE(LoopReceive(&rx, pair.client, buf, sizeof(buf)));
        stopper.join();
    }
    {
        // A fresh Receiver clears the stop flag again, so only the time limit can end this read.
        Receiver rx(pair.client);
        rx.m_dwRecvLimitMs = 100; // a silent peer
        char buf[4];
        EXPECT_FALSE(LoopReceive(&rx, pair.client, buf, sizeof(buf)));
    }
}

TEST(ReadNackCode, ReadsEveryPayloadShapeWhole)
{
    // The code is the first four bytes, high byte first and signed. A shorter payload is filled
    // with zeros on the right, so 01 02 reads as 0x01020000, and an empty one gives -100. From 12
    // bytes on, the next eight are two further figures, here 256 and 50.
    struct Case
    {
        std::vector<BYTE> payload;
        int code;
        bool extra;
    } cases[] = {
        {{}, -100, false},
        {{0, 0, 0, 37}, 37, false},
        {{0xFF, 0xFF, 0xFF, 0xFE}, -2, false},
        {{0, 0, 0, 87, 0, 0, 1, 0, 0, 0, 0, 50}, 87, true},
        {{0, 0, 0, 87, 0, 0, 1, 0, 0, 0, 0, 50, 9, 9, 9, 9}, 87, true}, // the figures come first
        {{0x01, 0x02}, 0x01020000, false},
        {std::vector<BYTE>(40, 0x00), 0, false},
    };
    SocketPair pair;
    Receiver rx(pair.client);
    for (const Case& c : cases)
    {
        PeerSendPacket(pair.server, LIVE_NACK, c.payload);
        // If ReadNackCode left payload bytes unread or took too many, this header would decode
        // wrongly.
        PeerSendPacket(pair.server, KEEP_ALIVE, {}); // the next packet must be read in step
        BYTE raw[16];
        ASSERT_TRUE(LoopReceive(&rx, pair.client, raw, 16));
        PacketHeader h = DecodePacketHeader(raw);
        BYTE extra[8] = {};
        EXPECT_EQ(ReadNackCode(&rx, pair.client, h, extra), c.code);
        if (c.extra)
        {
            EXPECT_EQ(LoadBE32(extra), 256u);
            EXPECT_EQ(LoadBE32(extra + 4), 50u);
        }
        ASSERT_TRUE(LoopReceive(&rx, pair.client, raw, 16));
        EXPECT_EQ(DecodePacketHeader(raw).Command(), KEEP_ALIVE);
    }
    // A failed read gives -99.
    PacketHeader h = MakePacketHeader(LIVE_NACK, 4);
    // The header promises four bytes that never come. The result must differ from the -100 of a
    // refusal without a payload.
    closesocket(pair.server);
    pair.server = INVALID_SOCKET;
    EXPECT_EQ(ReadNackCode(&rx, pair.client, h), -99);
}

TEST(DropPayload, ConsumesThePayloadAndKeepsStep)
{
    SocketPair pair;
    Receiver rx(pair.client);
    // A code the command table has no name for, with a payload much larger than a header, as a
    // receiver would have to skip it.
    PeerSendPacket(pair.server, 0x1FE, std::vector<BYTE>(10000, 7));
    PeerSendPacket(pair.server, REC_STATUS, {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4});
    BYTE raw[16];
    ASSERT_TRUE(LoopReceive(&rx, pair.client, raw, 16));
    EXPECT_TRUE(DropPayload(&rx, DecodePacketHeader(raw)));
    ASSERT_TRUE(LoopReceive(&rx, pair.client, raw, 16));
    PacketHeader h = DecodePacketHeader(raw);
    EXPECT_EQ(h.Command(), REC_STATUS);
    EXPECT_EQ(h.PayloadSize(), 16);
}

TEST(ReceiveFragment, ReassemblesAndDropsWhatDoesNotFit)
{
    SocketPair pair;
    Receiver rx(pair.client);
    BYTE buffer[100];
    // The fill level and the discarding flag belong to the caller and carry a message from one
    // fragment to the next, so both must live outside the loop.
    DWORD fill = 0;
    bool discarding = false;

    // The buffer holds 100 bytes: 40 + 40 + 20 just fits. In the second message 60 + 60 would be
    // 120, so the fill drops to 0 and the rest is thrown away up to and including its last
    // fragment, which is not reported as complete.
    struct Step
    {
        WORD size;
        bool last;
        bool complete; // expected
        DWORD fill;    // expected afterwards
    } steps[] = {
        {40, false, false, 40}, {40, false, false, 80}, {20, true, true, 100}, // exactly fills
        {60, false, false, 60}, {60, false, false, 0},  {10, true, false, 0},  // too long: dropped whole
        {30, true, true, 30},                                                  // the next one is fine
    };
    for (const Step& s : steps)
    {
        PeerSendPacket(pair.server, LOG_INFO_ACK, std::vector<BYTE>(s.size, (BYTE)s.size),
                       s.last ? FLAG_LAST_FRAGMENT : 0);
        BYTE raw[16];
        ASSERT_TRUE(LoopReceive(&rx, pair.client, raw, 16));
        bool complete = false;
        ASSERT_TRUE(ReceiveFragment(&rx, DecodePacketHeader(raw), buffer, sizeof(buffer), &fill, &discarding,
                                    &complete));
        EXPECT_EQ(complete, s.complete) << s.size;
        EXPECT_EQ(fill, s.fill) << s.size;
        if (complete)
        {
            // ReceiveFragment leaves the length in fill when a message is complete, so the caller
            // must reset it or the next message would be appended.
            fill = 0;
        }
    }
    // Each fragment is filled with its own size, so 30 identifies the last step.
    EXPECT_EQ(buffer[0], 30); // the last message landed at the start
}
