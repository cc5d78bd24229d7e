// The recorder simulator, seen from a raw socket client: log-in, refusals, records after log-in, framing
// faults, the request log, and live view with real H.264 whose pictures carry a readable channel code.
#include "channel_code.h"
#include "recorder_sim.h"
#include "sim_records.h"
#include "sim_raw_client.h"

#include "link/protocol.h"

#include <gtest/gtest.h>

// Runs a simulated recorder on a local port and checks, byte by byte, what it sends to a plain
// socket client. A test sets up a configuration, starts the simulator, connects to the port it
// reports and logs in; only then do requests, injected messages and live streams make sense.
// Faults are scripted before the start or changed on the running simulator. Reading one awaited
// message keeps the packets passed over on the way in the client's list of others, which tests
// search for what must or must not have come. The picture tests decode or read back the channel
// code, and the last tests cover the stand-alone program and its options.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

// POSIX leaves it to the program to declare this. It is handed to posix_spawn so that the child
// gets the environment of the test.
extern char** environ;

using namespace std::chrono_literals;
using zrsim::RecorderSim;
using zrsim::SimConfig;
using namespace zrsimtest;

namespace
{

// Refusal codes are signed: one of the scripted codes below is -2, so the result must not be
// compared as an unsigned number.
int32_t Code(const std::vector<uint8_t>& nack)
{
    return NackCodeFromPayload(nack.data(), nack.size());
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Log-in.

TEST(RecorderSimLogin, RightAccountGetsHelloAckThenTheRecordsAfterLogin)
{
    // The values set here differ from one another, so a field written at the wrong place in the
    // acknowledgement shows up in the byte checks below.
    SimConfig c = QuietConfig();
    c.channels = 8;
    c.hello.productMajor = 3;
    c.hello.productMinor = 4;
    c.hello.optionFlags = HELLO_OPTION_CHANNEL_MASK;
    c.hello.featureFlags = HELLO_FEATURE_LISTEN | HELLO_FEATURE_CAM_TYPE;
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    RawClient cl;
    // The loop below reads the records straight from the link, so this log-in must leave them
    // unread.
    std::vector<uint8_t> ack = LogIn(cl, sim, false);

    // Must stop the test when the size is wrong, since the checks below index as far as byte 691.
    ASSERT_EQ(ack.size(), HELLO_ACK_SIZE);
    EXPECT_EQ(ack[2], ZR7400_PRODUCT_NUMBER);
    EXPECT_EQ(ack[3], 3);
    EXPECT_EQ(ack[4], 4);
    EXPECT_EQ(ack[6], 8);
    EXPECT_EQ(ack[16], HELLO_OPTION_CHANNEL_MASK);
    EXPECT_EQ(ack[30], HELLO_FEATURE_LISTEN | HELLO_FEATURE_CAM_TYPE);
    EXPECT_STREQ(reinterpret_cast<const char*>(&ack[48]), "ZR7400_BOOT");
    EXPECT_EQ(LoadBE32(&ack[688]), 1262304000u);
    EXPECT_TRUE(sim.loggedIn());

    // The records follow in a fixed order, each in its exact size.
    const std::pair<uint16_t, size_t> expected[] = {
        {RIGHT_CHANGE, 584}, {DB_CHANGE, 596},         {SYS_ETC_INFO, 320},       {SYS_ETC_INFO_EX, 3200},
        {DST_INFO, 1204},    {NETLIVE_CH_CHANGE, 928}, {RIGHT_PRESET_CHANGE, 58}, {CAM_INFO_CHANGE, 16},
        {CAM_TYPE_INFO, 16}, {DB_UPDATABLE, 8176},     {REC_STATUS, 16},          {DVR_TIME_ACK, 4},
    };
    // Payloads are kept by command, so that the contents can be checked after the order has been.
    std::map<uint16_t, std::vector<uint8_t>> got;
    for (const auto& [cmd, size] : expected)
    {
        Packet pk;
        // Takes the next packet whatever it is. Waiting for a given command would pass over
        // strays; here an extra or swapped record breaks the order check. Comparing one packet's
        // payload with the full size also shows that each record comes in a single packet, even
        // the one of 8176 bytes.
        ASSERT_TRUE(cl.Read(pk)) << std::hex << cmd;
        EXPECT_EQ(pk.command(), cmd);
        EXPECT_EQ(pk.payload.size(), size) << std::hex << cmd;
        got[pk.command()] = pk.payload;
    }
    // The account is in slot 0 with every right, under its lower-cased name.
    const std::vector<uint8_t>& rc = got[RIGHT_CHANGE];
    // The rights lie in rows of 8 bytes, one byte per account slot, so slot 0 is the first byte of
    // each row: row 3 is read at byte 24.
    for (int row = 0; row < RIGHT_ROWS; ++row)
        EXPECT_EQ(rc[size_t(8 * row)], 1) << row;
    EXPECT_STREQ(reinterpret_cast<const char*>(&rc[72]), "admin");
    // Cameras 0..7 present, 8..15 absent.
    for (int ch = 0; ch < 16; ++ch)
        EXPECT_EQ(got[CAM_INFO_CHANGE][size_t(ch)], ch < 8 ? 1 : 0);
    // The camera names are those of the setup record the recorder keeps.
    EXPECT_STREQ(reinterpret_cast<const char*>(&got[DB_CHANGE][20 + 32 * 7]), "CAM 08");
    // Names take 32 bytes each from byte 20 on, so index 2 starts at byte 84. This one holds a
    // letter outside ASCII and is compared byte for byte, which shows that names are not converted
    // on the way.
    EXPECT_STREQ(reinterpret_cast<const char*>(&got[DB_CHANGE][20 + 32 * 2]), "Caméra 03");
    uint32_t now = uint32_t(time(nullptr));
    // The clock is read here after the record was sent, so the two may differ by a little; 5
    // seconds leaves room for a slow machine.
    EXPECT_NEAR(double(LoadBE32(got[DVR_TIME_ACK].data())), double(now), 5.0);
}

TEST(RecorderSimLogin, WrongAccountIsRefusedWithBye48AndTheLinkEnds)
{
    // A right user with a wrong password, an unknown user with the right password, nothing at all,
    // and the right password with one more letter, which a comparison by prefix would accept.
    const struct
    {
        const char* user;
        const char* password;
    } cases[] = {{"admin", "wrong"}, {"nobody", "secret"}, {"", ""}, {"admin", "secretx"}};
    SimConfig c = QuietConfig();
    // Sets the code that a failed account check sends, here 2. Nothing is refused outright: the
    // refusal must come from comparing the account itself.
    c.script.wrongLoginReason = 2;
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    for (const auto& tc : cases)
    {
        RawClient cl;
        ASSERT_TRUE(cl.Connect(sim.port()));
        cl.Hello(tc.user, tc.password);
        std::vector<uint8_t> bye;
        ASSERT_TRUE(cl.ReadMessage(BYE48, bye)) << tc.user << "/" << tc.password;
        EXPECT_EQ(Code(bye), 2);
        EXPECT_FALSE(sim.loggedIn());
        // The recorder closes a refused link itself, so the client's next connect starts afresh.
        EXPECT_TRUE(cl.WaitEof(3s));
        // An acknowledgement sent ahead of the refusal would have been passed over while waiting
        // for BYE48, so it is looked for here.
        for (const Packet& p : cl.others)
            EXPECT_NE(p.command(), HELLO48_ACK);
        // The simulator serves one client at a time, so the next case may start only once this
        // link is gone on its side too.
        EXPECT_TRUE(sim.WaitForDisconnect(3s));
    }
}

TEST(RecorderSimLogin, ScriptedRefusalCarriesEveryReasonCode)
{
    SimConfig c = QuietConfig();
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    for (int32_t code : {1, 2, 3, 33, 34, 35, 36, 37, -2, 99})
    {
        // Refusals are keyed by the request they answer. The change is made before the client
        // connects, so the coming HELLO already meets the new code.
        sim.UpdateScript([&](zrsim::Script& s) { s.refuse[HELLO] = code; });
        RawClient cl;
        ASSERT_TRUE(cl.Connect(sim.port()));
        cl.Hello("admin", "secret");
        std::vector<uint8_t> bye;
        ASSERT_TRUE(cl.ReadMessage(BYE48, bye));
        // A refusal without extra values is the code alone, 4 bytes. Extra values lengthen it, as
        // the TRANS_ON_REQ case further down shows.
        ASSERT_EQ(bye.size(), 4u);
        EXPECT_EQ(Code(bye), code);
        // Here the client ends the link with its own BYE48, and the wait keeps the next code from
        // being tried while this connection is still served.
        cl.Send(BYE48);
        EXPECT_TRUE(sim.WaitForDisconnect(3s));
    }
}

TEST(RecorderSimLogin, AnotherProductAndMalformedAckSizes)
{
    // One thing is varied at a time: the first two rows change the product and keep the 768 bytes,
    // the others keep product 32 and send an acknowledgement that is short, empty or too long.
    const struct
    {
        uint8_t product;
        int ackSize;
    } cases[] = {{2, 768}, {6, 768}, {32, 700}, {32, 0}, {32, 800}};
    for (const auto& tc : cases)
    {
        SimConfig c = QuietConfig();
        c.hello.productNumber = tc.product;
        c.script.helloAckSize = tc.ackSize;
        RecorderSim sim(c);
        ASSERT_TRUE(sim.Start()) << sim.error();
        RawClient cl;
        std::vector<uint8_t> ack = LogIn(cl, sim);
        ASSERT_EQ(ack.size(), size_t(tc.ackSize));
        // The row with size 0 has no product byte to look at.
        if (tc.ackSize > 2)
        {
            EXPECT_EQ(ack[2], tc.product);
        }
    }
}

TEST(RecorderSimLogin, SilentRecorderNeverAnswersButRecordsTheHello)
{
    SimConfig c = QuietConfig();
    c.script.silent = true;
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    RawClient cl;
    ASSERT_TRUE(cl.Connect(sim.port()));
    cl.Hello("admin", "secret");
    // Waits until the HELLO is in the request log. Without this the silence checked next could
    // merely mean that the request had not arrived yet.
    ASSERT_TRUE(sim.WaitForRequest(HELLO, 3s));
    Packet pk;
    EXPECT_FALSE(cl.Read(pk, 300ms));
    EXPECT_FALSE(sim.loggedIn());
}

// ---------------------------------------------------------------------------------------------------------
// Framing faults and the request log.

TEST(RecorderSimFraming, FragmentsReassembleToTheWholeMessage)
{
    // Applies to long replies such as the setup record below; the records sent after log-in have
    // to survive it too.
    SimConfig c = QuietConfig();
    c.script.fragmentSize = 1000;
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    RawClient cl;
    LogIn(cl, sim);
    cl.Send(DB_INFO_REQ);
    std::vector<uint8_t> msg;
    std::vector<Packet> frags;
    ASSERT_TRUE(cl.ReadMessage(DB_INFO_ACK, msg, 5s, &frags));
    ASSERT_EQ(msg.size(), 4 + SETUP_RECORD_SIZE);
    // Division rounded up: a message of 2500 bytes would need (2500 + 999) / 1000 = 3 packets, the
    // last one partly filled.
    EXPECT_EQ(frags.size(), (msg.size() + 999) / 1000);
    for (size_t i = 0; i < frags.size(); ++i)
    {
        EXPECT_LE(frags[i].payload.size(), 1000u);
        // The flag must stand on the final fragment and on no earlier one, since a reader ends the
        // message at the first packet that carries it.
        EXPECT_EQ(frags[i].last(), i + 1 == frags.size()) << i;
    }
    // The first 4 bytes hold the checksum, big-endian, and it covers only the record after them,
    // not itself.
    EXPECT_EQ(LoadBE32(msg.data()), zrsim::SimCrc32(msg.data() + 4, msg.size() - 4));
    // The common CRC-32 check value.
    EXPECT_EQ(zrsim::SimCrc32(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);

    // One-packet records are not split unless asked to.
    cl.Send(REC_ON_REQ);
    std::vector<uint8_t> rec;
    ASSERT_TRUE(cl.ReadMessage(REC_ON_ACK, rec));
    EXPECT_EQ(LoadBE32(rec.data()), 49u);
}

TEST(RecorderSimFraming, InjectedMessageInSmallFragmentsAndWithoutLastFlag)
{
    SimConfig c = QuietConfig();
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    RawClient cl;
    LogIn(cl, sim);
    std::vector<uint8_t> payload(1000);
    // Steps of 7 modulo 256 repeat only after 256 bytes (i = 37 gives 259, stored as 3), so
    // neighbouring 64-byte fragments differ and joining them in the wrong order would change the
    // message.
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = uint8_t(i * 7);
    ASSERT_TRUE(sim.SendMessage(LOG_INFO_ACK, payload, 64));
    std::vector<uint8_t> msg;
    std::vector<Packet> frags;
    ASSERT_TRUE(cl.ReadMessage(LOG_INFO_ACK, msg, 5s, &frags));
    EXPECT_EQ(msg, payload);
    // 15 full fragments carry 960 bytes and a sixteenth carries the remaining 40.
    EXPECT_EQ(frags.size(), 16u);

    // Without the flag the message never completes.
    ASSERT_TRUE(sim.SendMessage(LOG_INFO_ACK, payload, 500, false));
    // 1000 bytes in pieces of 500 make two packets. They are read one by one because waiting for
    // the whole message would need the flag that is left out here.
    Packet a, b;
    ASSERT_TRUE(cl.Read(a));
    ASSERT_TRUE(cl.Read(b));
    EXPECT_FALSE(a.last());
    EXPECT_FALSE(b.last());
}

TEST(RecorderSimFraming, CloseMidMessageSendsExactlyThePrefix)
{
    // A packet begins with a 16-byte header, so the cuts fall inside the header, exactly after it,
    // and inside the payload.
    for (size_t cut : {size_t(8), size_t(16), size_t(100)})
    {
        SimConfig c = QuietConfig();
        c.script.cutCommand = HELLO48_ACK;
        c.script.cutAfterBytes = cut;
        RecorderSim sim(c);
        ASSERT_TRUE(sim.Start()) << sim.error();
        RawClient cl;
        ASSERT_TRUE(cl.Connect(sim.port()));
        cl.Hello("admin", "secret");
        std::vector<uint8_t> got;
        uint8_t b[1024];
        for (;;)
        {
            pollfd p{cl.fd(), POLLIN, 0};
            // The time limit turns a link that is left open into a failure instead of a test that
            // hangs.
            ASSERT_GT(::poll(&p, 1, 5000), 0);
            ssize_t k = ::recv(cl.fd(), b, sizeof b, 0);
            // 0 means that the recorder closed the link, which is the expected way out of the
            // loop.
            if (k <= 0)
                break;
            got.insert(got.end(), b, b + k);
        }
        ASSERT_EQ(got.size(), cut);
        // The command sits in word 0 from bit 7 up: HELLO48_ACK, which the stall test below names
        // as 0x005, gives 0x280. Even the shortest cut of 8 bytes contains this word.
        EXPECT_EQ(LoadBE32(got.data()), uint32_t(HELLO48_ACK) << 7);
        EXPECT_TRUE(sim.WaitForDisconnect(3s));
    }
}

TEST(RecorderSimFraming, AStallLeavesTheLinkOpenAndSilent)
{
    SimConfig c = QuietConfig();
    std::string err;
    // Same cut as in the test above, set through the program's option: the command as a number,
    // then the bytes to let through. The difference is that the link is kept afterwards.
    ASSERT_TRUE(zrsim::ParseSimOptions({"--stall", "0x005", "100"}, c, err)) << err;
    EXPECT_TRUE(c.script.cutKeepsLink);
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    RawClient cl;
    ASSERT_TRUE(cl.Connect(sim.port()));
    cl.Hello("admin", "secret");
    std::vector<uint8_t> got(100);
    ASSERT_TRUE(cl.ReadBytes(got.data(), got.size(), 5s));
    EXPECT_EQ(LoadBE32(got.data()), uint32_t(HELLO48_ACK) << 7);
    // Requests are still read, one after the other; none is answered and the link stays.
    cl.Send(REC_OFF_REQ);
    cl.Send(KEEP_ALIVE);
    // KEEP_ALIVE was sent last, so once it is logged the request before it has been read as well,
    // and an answer to that one would have had its chance.
    ASSERT_TRUE(sim.WaitForRequest(KEEP_ALIVE, 5s));
    uint8_t b = 0;
    // With MSG_DONTWAIT, -1 means that nothing is there to read on a link still open; a closed
    // link would give 0 and a stray byte 1. One check thus covers both silence and the open link.
    EXPECT_EQ(::recv(cl.fd(), &b, 1, MSG_DONTWAIT), -1);
    EXPECT_TRUE(sim.connected());
}

TEST(RecorderSimFraming, SilenceSendsNothingUntilItEndsAndTheLinkStays)
{
    SimConfig c = QuietConfig();
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    RawClient cl;
    LogIn(cl, sim);
    // Drops what came with the log-in, so that the last check of this test sees only packets sent
    // since.
    cl.others.clear();
    sim.UpdateScript([](zrsim::Script& s) { s.silence = true; });
    // Requests are read, one after the other, but nothing goes out: neither answers nor the recorder's own
    // notices.
    EXPECT_TRUE(sim.SendAlarm());
    cl.Send(REC_OFF_REQ);
    cl.Send(KEEP_ALIVE);
    ASSERT_TRUE(sim.WaitForRequest(KEEP_ALIVE, 5s));
    uint8_t b = 0;
    EXPECT_EQ(::recv(cl.fd(), &b, 1, MSG_DONTWAIT), -1);
    EXPECT_TRUE(sim.connected());
    // Out of the silence the next answer comes as ever.
    sim.UpdateScript([](zrsim::Script& s) { s.silence = false; });
    // If the alarm raised during the silence had been held back rather than dropped, it would
    // arrive before this answer and end up among the others.
    cl.Send(REC_OFF_REQ);
    std::vector<uint8_t> msg;
    ASSERT_TRUE(cl.ReadMessage(REC_OFF_ACK, msg));
    EXPECT_TRUE(cl.others.empty());
}

TEST(RecorderSimFraming, InjectedRepliesAnswerNothingAndPacketsClaimAnySize)
{
    SimConfig c = QuietConfig();
    std::string err;
    // 0x020 is the number of REC_ON_REQ, the first request sent below.
    ASSERT_TRUE(zrsim::ParseSimOptions({"--unanswered", "0x020"}, c, err)) << err;
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    RawClient cl;
    LogIn(cl, sim);
    // An unanswered request: the next answer to come is the next request's.
    cl.Send(REC_ON_REQ);
    // Sent right behind the unanswered request. Its answer arriving shows that the recorder has
    // already gone past REC_ON_REQ, so looking for REC_ON_ACK needs no waiting time.
    cl.Send(REC_OFF_REQ);
    std::vector<uint8_t> msg;
    ASSERT_TRUE(cl.ReadMessage(REC_OFF_ACK, msg));
    for (const Packet& p : cl.others)
        EXPECT_NE(p.command(), REC_ON_ACK);

    ASSERT_TRUE(zrsim::RunInjectCommand(sim, "send PLAY_ON_ACK", err));
    EXPECT_TRUE(err.empty()) << err;
    // The packet claims 2 bytes of payload and carries 5; the groups of hex digits are simply
    // joined.
    ASSERT_TRUE(zrsim::RunInjectCommand(sim, "packet 0x012 2 0102 0304 05", err));
    EXPECT_TRUE(err.empty()) << err;
    Packet pk;
    ASSERT_TRUE(cl.Read(pk));
    EXPECT_EQ(pk.command(), PLAY_ON_ACK);
    EXPECT_TRUE(pk.payload.empty());
    EXPECT_TRUE(pk.last());
    // Read as raw bytes, 16 of header and 5 of payload. A reader that goes by the size field would
    // stop after 2 payload bytes and take the other 3 for the start of the next packet.
    uint8_t raw[21];
    ASSERT_TRUE(cl.ReadBytes(raw, sizeof raw, 5s));
    EXPECT_EQ(LoadBE32(raw), uint32_t(LIVE_DATA) << 7);
    EXPECT_EQ(LoadBE32(raw + 4), FLAG_LAST_FRAGMENT_WORD | 2u);
    EXPECT_EQ(std::vector<uint8_t>(raw + 16, raw + 21), (std::vector<uint8_t>{1, 2, 3, 4, 5}));

    // The return value says only whether the line belongs to this group of commands; whether it
    // worked is told by the error text. A known word with a bad argument therefore returns true
    // with an error, and a foreign word returns false.
    EXPECT_TRUE(zrsim::RunInjectCommand(sim, "send NO_SUCH_REPLY", err));
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(zrsim::RunInjectCommand(sim, "alarm", err));
}

// "ack-payload": from then on the recorder's acknowledgements of that kind carry the bytes, until the command
// without bytes takes them away again.
TEST(RecorderSimFraming, AcknowledgementsCarryAPayloadOnCommand)
{
    SimConfig c = QuietConfig();
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    RawClient cl;
    LogIn(cl, sim);
    std::string err;
    // The rows build on each other within one session: bytes by name, then zeros for the same
    // acknowledgement by number, then none. The empty payload of the last row proves that the 40
    // zeros of the row before were taken away.
    const struct
    {
        const char* line;
        std::vector<uint8_t> payload;
    } cases[] = {
        {"ack-payload DB_INIT_ACK 0000 0004", {0, 0, 0, 4}},
        {"ack-payload 0x151 zeros 40", std::vector<uint8_t>(40, 0)},
        {"ack-payload DB_INIT_ACK", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(zrsim::RunInjectCommand(sim, c.line, err));
        EXPECT_TRUE(err.empty()) << err;
        cl.Send(DB_INIT_REQ);
        std::vector<uint8_t> msg;
        ASSERT_TRUE(cl.ReadMessage(DB_INIT_ACK, msg));
        EXPECT_EQ(msg, c.payload);
    }
    EXPECT_TRUE(zrsim::RunInjectCommand(sim, "ack-payload NO_SUCH_ACK 00", err));
    EXPECT_FALSE(err.empty());
}

TEST(RecorderSimFraming, UnknownCommandAndArbitraryWordsReachTheClient)
{
    SimConfig c = QuietConfig();
    c.script.unknownCommand = 0x1FE;
    c.script.recordSize[DB_CHANGE] = 600; // a record of the wrong size
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    RawClient cl;
    LogIn(cl, sim);
    std::vector<uint8_t> msg;
    ASSERT_TRUE(cl.ReadMessage(0x1FE, msg));
    EXPECT_EQ(msg.size(), 100u);
    // The records of the log-in were passed over before the unknown message was reached, so the
    // one with the altered size is looked for among the others.
    bool sawDbChange = false;
    for (const Packet& p : cl.others)
        if (p.command() == DB_CHANGE)
        {
            sawDbChange = true;
            EXPECT_EQ(p.payload.size(), 600u);
        }
    EXPECT_TRUE(sawDbChange);

    // High bits of word 0 set, and a size field that promises more than follows.
    ASSERT_TRUE(sim.SendPacketWords(0xABCD0000u | (uint32_t(DST_INFO) << 7), 0x40000000u | 10, 7, 9,
                                    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    Packet pk;
    ASSERT_TRUE(cl.Read(pk));
    // The set top bits must come through unchanged in the raw word, while command() has to leave
    // them out and still give DST_INFO.
    EXPECT_EQ(pk.w[0], 0xABCD0000u | (uint32_t(DST_INFO) << 7));
    EXPECT_EQ(pk.command(), DST_INFO);
    EXPECT_EQ(pk.w[2], 7u);
    EXPECT_EQ(pk.w[3], 9u);
    EXPECT_EQ(pk.payload.size(), 10u);
}

TEST(RecorderSimRequests, RequestLogRecordsCommandPayloadAndTime)
{
    SimConfig c = QuietConfig();
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    RawClient cl;
    // Taken before the connection is made, as the lower bound for the times in the log.
    auto before = zrsim::Clock::now();
    LogIn(cl, sim);
    cl.Send(KEEP_ALIVE);
    cl.Send(PTZ_MOVE_REQ, {3, 0, 0, 0});
    cl.Send(0x1F0, std::vector<uint8_t>(300, 0x5A)); // unknown to the recorder: recorded only
    cl.Send(KEEP_ALIVE);
    // Waits for the second KEEP_ALIVE, the last request sent; by then the four before it are
    // logged too, so the count below is settled.
    ASSERT_TRUE(sim.WaitForRequest(KEEP_ALIVE, 3s, 2));
    std::vector<zrsim::RequestRecord> log = sim.requests();
    // HELLO, KEEP_ALIVE, PTZ_MOVE_REQ, 0x1F0 and KEEP_ALIVE. The log-in itself is entry 0, so the
    // requests of this test start at index 1.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].command, HELLO);
    ASSERT_EQ(log[0].payload.size(), 32u);
    // The password field starts at byte 16 of the 32-byte HELLO payload.
    EXPECT_STREQ(reinterpret_cast<const char*>(log[0].payload.data() + 16), "secret");
    EXPECT_EQ(log[2].command, PTZ_MOVE_REQ);
    EXPECT_EQ(log[2].payload, (std::vector<uint8_t>{3, 0, 0, 0}));
    EXPECT_EQ(log[3].command, 0x1F0);
    EXPECT_EQ(log[3].payload.size(), 300u);
    for (size_t i = 0; i < log.size(); ++i)
    {
        EXPECT_GE(log[i].time, before);
        EXPECT_EQ(log[i].connection, 1);
        if (i > 0)
        {
            EXPECT_GE(log[i].time, log[i - 1].time);
        }
    }
    EXPECT_EQ(sim.RequestsOf(KEEP_ALIVE).size(), 2u);

    // The client's BYE48 ends the session; it is not answered by default.
    cl.Send(BYE48);
    EXPECT_TRUE(cl.WaitEof(3s));
    EXPECT_TRUE(sim.WaitForDisconnect(3s));
    for (const Packet& p : cl.others)
        EXPECT_NE(p.command(), BYE48);
}

TEST(RecorderSimRequests, NextClientIsServedWhenTheFirstLeaves)
{
    SimConfig c = QuietConfig();
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    RawClient first, second;
    LogIn(first, sim);
    // Connecting succeeds although the simulator is busy, because the system completes connections
    // waiting in the listen queue. The HELLO sent next stays in the socket buffer until the first
    // client leaves.
    ASSERT_TRUE(second.Connect(sim.port()));
    second.Hello("admin", "secret");
    Packet pk;
    EXPECT_FALSE(second.Read(pk, 300ms)) << "waits in the listen queue";
    first.Send(BYE48);
    std::vector<uint8_t> ack;
    ASSERT_TRUE(second.ReadMessage(HELLO48_ACK, ack));
    EXPECT_EQ(sim.connectionsServed(), 2);
    // Connections are numbered from 1 in the order served, so requests of different clients can be
    // told apart in the one log.
    EXPECT_EQ(sim.requests().back().connection, 2);
}

TEST(RecorderSimRequests, RequestRefusalsUseTheirNackCommand)
{
    SimConfig c = QuietConfig();
    c.script.refuse[LIVE_REQ] = 1;
    c.script.refuse[REC_ON_REQ] = 66;
    c.script.refuse[TRANS_ON_REQ] = 87;
    // Two more numbers to send after the code. With 4 bytes each the refusal grows from 4 to 12
    // bytes, big-endian throughout.
    c.script.refuseExtra[TRANS_ON_REQ] = {500, 20};
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    RawClient cl;
    LogIn(cl, sim);
    std::vector<uint8_t> msg;
    cl.Send(LIVE_REQ, {0, 0, 0xFF, 0xFF});
    ASSERT_TRUE(cl.ReadMessage(LIVE_NACK, msg));
    EXPECT_EQ(Code(msg), 1);
    cl.Send(REC_ON_REQ);
    ASSERT_TRUE(cl.ReadMessage(REC_ON_NACK, msg));
    EXPECT_EQ(Code(msg), 66);
    cl.Send(TRANS_ON_REQ, std::vector<uint8_t>(24, 0));
    ASSERT_TRUE(cl.ReadMessage(TRANS_ON_NACK, msg));
    ASSERT_EQ(msg.size(), 12u);
    EXPECT_EQ(Code(msg), 87);
    EXPECT_EQ(LoadBE32(&msg[4]), 500u);
    EXPECT_EQ(LoadBE32(&msg[8]), 20u);
}

// A recorder that refuses playback requests with PLAY_ON_FAIL (from the start, or from a typed line on) in
// place of PLAY_ON_ACK, and plays again once told.
TEST(RecorderSimRequests, PlaybackRequestsRefusedWithPlayOnFailOnCommand)
{
    SimConfig c = QuietConfig();
    std::string err;
    ASSERT_TRUE(zrsim::ParseSimOptions({"--play-fail", "83"}, c, err)) << err;
    EXPECT_EQ(c.script.playback.refuseRequestsCode, 83);
    SimConfig bad = QuietConfig();
    // A separate configuration takes the rejected value, so that the one used for the simulator
    // keeps its 83.
    EXPECT_FALSE(zrsim::ParseSimOptions({"--play-fail", "-1"}, bad, err));
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    RawClient cl;
    LogIn(cl, sim);
    const std::vector<uint8_t> request(24, 0); // all channels from the start of the recordings
    std::vector<uint8_t> msg;
    cl.Send(PLAY_ON_REQ, request);
    ASSERT_TRUE(cl.ReadMessage(PLAY_ON_FAIL, msg));
    EXPECT_EQ(Code(msg), 83);

    struct Line
    {
        const char* text;
        bool taken;
        bool error;
    };
    // As with the other typed commands, being taken and being in error are separate: a missing or
    // unreadable code is taken and reported, a foreign word is not taken and leaves the error
    // empty.
    for (const Line& l : {Line{"play-fail 86", true, false}, Line{"play-fail", true, true},
                          Line{"play-fail soon", true, true}, Line{"alarm", false, false}})
    {
        err.clear();
        EXPECT_EQ(zrsim::RunPlaybackCommand(sim, l.text, err), l.taken) << l.text;
        EXPECT_EQ(!err.empty(), l.error) << l.text;
    }
    // The code must still be 86: the two faulty lines typed after it may not have changed it. A
    // different request is used to show that the refusal covers event playback as well.
    cl.Send(PLAY_EVENT_REQ, request);
    ASSERT_TRUE(cl.ReadMessage(PLAY_ON_FAIL, msg));
    EXPECT_EQ(Code(msg), 86);

    ASSERT_TRUE(zrsim::RunPlaybackCommand(sim, "play-fail off", err));
    // Leaves only packets sent after the refusal was switched off for the check below.
    cl.others.clear();
    cl.Send(PLAY_ON_REQ, request);
    ASSERT_TRUE(cl.ReadMessage(PLAY_ON_ACK, msg));
    for (const Packet& p : cl.others)
        EXPECT_NE(p.command(), PLAY_ON_FAIL);
}

// ---------------------------------------------------------------------------------------------------------
// Pictures and live view.

namespace
{

// An H.264 decoder for the test, opened directly from libavcodec.
class Decoder
{
public:
    Decoder()
    {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        m_ctx = avcodec_alloc_context3(codec);
        // Decoding in several frame threads holds pictures back. One thread and low delay let each
        // access unit give its picture at once, which Decode counts on.
        m_ctx->thread_count = 1;
        m_ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
        m_ok = avcodec_open2(m_ctx, codec, nullptr) == 0;
        m_frame = av_frame_alloc();
        m_pkt = av_packet_alloc();
    }
    ~Decoder()
    {
        av_packet_free(&m_pkt);
        av_frame_free(&m_frame);
        avcodec_free_context(&m_ctx);
    }
    // Decodes one access unit; returns the channel code read from the picture (-1 when none or unreadable),
    // or -2 when no picture came out.
    int Decode(const uint8_t* data, size_t size)
    {
        // libavcodec may read past the end of the data, so it requires this many zeroed bytes
        // behind it.
        std::vector<uint8_t> buf(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        std::memcpy(buf.data(), data, size);
        // The packet only points into the local buffer and owns nothing. As it has no
        // reference-counted buffer, the decoder makes its own copy when it is sent.
        m_pkt->data = buf.data();
        m_pkt->size = int(size);
        // A packet refused by the decoder gives -3, apart from -2 for one that was accepted but
        // yielded no picture.
        if (avcodec_send_packet(m_ctx, m_pkt) < 0)
            return -3;
        if (avcodec_receive_frame(m_ctx, m_frame) < 0)
            return -2;
        width = m_frame->width;
        height = m_frame->height;
        // The row length is passed separately because the decoder may store rows wider than the
        // picture.
        return zrsim::ReadChannelCodeY(m_frame->data[0], m_frame->width, m_frame->height,
                                       m_frame->linesize[0]);
    }
    bool ok() const { return m_ok; }
    int width = 0, height = 0;

private:
    AVCodecContext* m_ctx = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_pkt = nullptr;
    bool m_ok = false;
};

// Channel masks and similar request words travel big-endian: 0x0000000D becomes 0, 0, 0, 13.
std::vector<uint8_t> U32(uint32_t v)
{
    std::vector<uint8_t> p(4);
    StoreBE32(p.data(), v);
    return p;
}

} // namespace

TEST(RecorderSimPicture, ChannelCodeReadsBackAtEverySize)
{
    const std::pair<int, int> sizes[] = {{352, 240}, {704, 480}, {1920, 1080}, {176, 120}};
    for (auto [w, h] : sizes)
    {
        zrsim::VideoFormat fmt;
        fmt.width = w;
        fmt.height = h;
        // 4:2:0 layout: one brightness byte per pixel and a quarter as many for each of the two
        // colour planes, whose rows are w / 2 long.
        std::vector<uint8_t> y(size_t(w * h)), u(size_t(w * h / 4)), v(size_t(w * h / 4));
        for (int ch = 0; ch < 16; ++ch)
        {
            zrsim::PaintTestPicture(ch, 17, fmt, y.data(), w, u.data(), w / 2, v.data(), w / 2);
            // The code is the channel plus one: channel 0 reads as 1 and channel 15 as 16, with -1
            // for a picture without a code.
            EXPECT_EQ(zrsim::ReadChannelCodeY(y.data(), w, h, w), ch + 1) << w << "x" << h << " ch " << ch;
        }
        // As the client stores pictures: 24-bit B,G,R rows bottom-up, and a quarter-size cell.
        std::vector<uint8_t> bgr(size_t(w * h * 3));
        // The brightness plane still holds the last picture painted, that of channel 15, so both
        // converted copies below must read 16.
        for (int yy = 0; yy < h; ++yy)
            for (int xx = 0; xx < w; ++xx)
            {
                uint8_t l = y[size_t(yy * w + xx)];
                // Rows are stored bottom-up: with h = 240, row 0 of the picture goes to row 239 of
                // the buffer.
                uint8_t* px = &bgr[size_t(((h - 1 - yy) * w + xx) * 3)];
                px[0] = px[1] = px[2] = l;
            }
        EXPECT_EQ(zrsim::ReadChannelCodeBgr24(bgr.data(), w, h, w * 3, true), 16) << w << "x" << h;
        std::vector<uint32_t> cell(size_t(w / 4 * h / 4));
        for (int yy = 0; yy < h / 4; ++yy)
            for (int xx = 0; xx < w / 4; ++xx)
            {
                // Keeps one pixel in four both ways, without smoothing. The smallest size shrinks
                // from 176x120 to 44x30 and must still be readable.
                uint32_t l = y[size_t(yy * 4 * w + xx * 4)];
                cell[size_t(yy * (w / 4) + xx)] = 0xFF000000u | l << 16 | l << 8 | l;
            }
        EXPECT_EQ(zrsim::ReadChannelCodeRgb32(cell.data(), w / 4, h / 4, w / 4), 16) << w << "x" << h;
        // An even picture must not pass for a code, whether it is mid-grey or, further down, much
        // lighter.
        std::vector<uint8_t> blank(size_t(w * h), 128);
        EXPECT_EQ(zrsim::ReadChannelCodeY(blank.data(), w, h, w), -1);
        std::fill(blank.begin(), blank.end(), 235);
        EXPECT_EQ(zrsim::ReadChannelCodeY(blank.data(), w, h, w), -1);
    }
}

TEST(RecorderSimPicture, CodeReadsFromAPictureStoredWithItsCodedHeight)
{
    // A 1080-row picture decoded without cropping lies in 1088 rows; the code reads either way.
    zrsim::VideoFormat fmt;
    fmt.width = 1920;
    fmt.height = 1080;
    const int w = 1920, stored = 1088;
    // The rows are filled beforehand because painting covers just 1080 of them; the 8 below keep
    // this value and must not disturb the reading.
    std::vector<uint8_t> y(size_t(w * stored), 16), u(size_t(w * stored / 4)), v(size_t(w * stored / 4));
    zrsim::PaintTestPicture(9, 0, fmt, y.data(), w, u.data(), w / 2, v.data(), w / 2);
    EXPECT_EQ(zrsim::ReadChannelCodeY(y.data(), w, stored, w), 10);
    EXPECT_EQ(zrsim::ReadChannelCodeY(y.data(), w, 1080, w), 10);
}

TEST(RecorderSimPicture, EncodedLoopStartsWithKeyFramesCarryingParameterSetsAndDecodes)
{
    zrsim::VideoFormat fmt;
    fmt.width = 1920;
    fmt.height = 1080;
    fmt.fps = 4;
    fmt.loopSeconds = 1;
    fmt.gopFrames = 2;
    std::vector<zrsim::ChannelLoop> loops;
    std::string err;
    ASSERT_TRUE(zrsim::EncodeLoops(2, fmt, 2, loops, err)) << err;
    ASSERT_EQ(loops.size(), 2u);
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& frames = loops[size_t(ch)].frames;
        // 4 frames a second for 1 second make 4 frames, and with a group of 2 the key frames fall
        // on 0 and 2.
        ASSERT_EQ(frames.size(), 4u);
        // A new decoder for each channel, so the first frame has to be decodable without anything
        // sent before it.
        Decoder dec;
        ASSERT_TRUE(dec.ok());
        for (size_t i = 0; i < frames.size(); ++i)
        {
            EXPECT_EQ(frames[i].key, i % 2 == 0) << i;
            if (frames[i].key)
            {
                // Annex B, and an SPS (NAL type 7) before the picture.
                const auto& d = frames[i].data;
                bool sps = false;
                // Looks for the start code 0, 0, 1 and takes the low 5 bits of the next byte as
                // the NAL type: 0x67 gives 7.
                for (size_t k = 0; k + 4 < d.size(); ++k)
                    if (d[k] == 0 && d[k + 1] == 0 && d[k + 2] == 1 && (d[k + 3] & 0x1F) == 7)
                        sps = true;
                EXPECT_TRUE(sps) << "frame " << i;
            }
            EXPECT_EQ(dec.Decode(frames[i].data.data(), frames[i].data.size()), ch + 1) << "frame " << i;
        }
        // H.264 codes whole blocks of 16 rows, so 1080 rows are coded as 1088. Getting 1080 back
        // shows that the stream carries the cropping.
        EXPECT_EQ(dec.width, 1920);
        EXPECT_EQ(dec.height, 1080);
    }
}

TEST(RecorderSimPicture, MuLawOfKnownSamples)
{
    // Mu-law inverts its bits, so silence is 0xFF. For 1000: adding the bias 132 gives 1132, whose
    // top bit 10 means segment 3; the next four bits are 1, so 0x31 is inverted to 0xCE. The two
    // extremes are clipped to the largest step.
    EXPECT_EQ(zrsim::LinearToMuLaw(0), 0xFF);
    EXPECT_EQ(zrsim::LinearToMuLaw(-1), 0x7F);
    EXPECT_EQ(zrsim::LinearToMuLaw(32767), 0x80);
    EXPECT_EQ(zrsim::LinearToMuLaw(-32768), 0x00);
    EXPECT_EQ(zrsim::LinearToMuLaw(1000), 0xCE);
    // One second of sound at 8000 samples a second, one byte each.
    EXPECT_EQ(zrsim::MakeToneLoop(3).size(), 8000u);
}

// Gives each live test a simulator of its own, with small encoded pictures, and a client already
// logged in. As the client is declared after the simulator, it is destroyed first.
class RecorderSimLive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SimConfig c = QuietConfig();
        c.encodeVideo = true;
        c.video.width = 352;
        c.video.height = 240;
        c.video.fps = 10;
        c.video.loopSeconds = 1;
        c.script.streamFragmentSize = 1500;
        sim = std::make_unique<RecorderSim>(c);
        ASSERT_TRUE(sim->Start()) << sim->error();
        // The pictures are encoded apart from the start, so the log-in waits until the loops are
        // ready to stream.
        ASSERT_TRUE(sim->WaitMediaReady()) << sim->error();
        LogIn(cl, *sim);
    }

    // Reads LIVE_DATA messages until every channel in `want` has given a decoded picture whose code reads
    // back its number; fails on a frame of a channel outside `want`.
    void ExpectPictures(uint16_t want, int maxMessages = 400)
    {
        // Decoders live for one call and are made at a channel's first frame, so each call demands
        // that its channels start with a key frame again. Use it only after something that
        // restarts the streams, such as a new LIVE_REQ or a change of video loss.
        std::map<int, std::unique_ptr<Decoder>> dec;
        std::set<int> good;
        // Ends when there are as many good channels as bits set in the mask, 3 for 0x000D. The
        // message limit keeps a channel that never appears from holding the test for good.
        for (int n = 0; n < maxMessages && good.size() < size_t(__builtin_popcount(want)); ++n)
        {
            std::vector<uint8_t> msg;
            std::vector<Packet> frags;
            ASSERT_TRUE(cl.ReadMessage(LIVE_DATA, msg, 5s, &frags));
            // The headers take 324 bytes and the picture follows; the offsets used below rely on
            // this check.
            ASSERT_GE(msg.size(), 324u);
            ASSERT_NE(LoadLE32(&msg[16]), AUDIO_STREAM_MARKER);
            for (const Packet& f : frags)
            {
                EXPECT_LE(f.payload.size(), 1500u);
                EXPECT_NEAR(double(f.w[3]), double(time(nullptr)), 5.0);
            }
            const uint8_t* d = &msg[260];
            int ch = d[36] & 0x0F;
            ASSERT_TRUE(want & (1u << ch)) << "frame of channel " << ch;
            // A 20-bit size with the low byte first and its top 4 bits in the low half of d[2]:
            // 70000 is 0x11170, stored as 0x70, 0x11, 0x01. The upper two bits of d[2] are a
            // separate field, the frame type checked below.
            uint32_t size = uint32_t((d[2] & 0x0F) << 16 | d[1] << 8 | d[0]);
            EXPECT_EQ(size, msg.size() - 324);
            // Width and height are stored in units of 16 pixels, here 22 and 15.
            EXPECT_EQ(d[5] * 16, 352);
            EXPECT_EQ(d[4] * 16, 240);
            EXPECT_EQ(LoadLE32(&msg[132]), VIDEO_FRAME_MARK);
            if (!dec.count(ch))
            {
                EXPECT_EQ(d[2] >> 6, 0) << "a channel starts with a key frame";
                dec[ch] = std::make_unique<Decoder>();
            }
            int code = dec[ch]->Decode(&msg[324], size);
            EXPECT_EQ(code, ch + 1);
            if (code == ch + 1)
                good.insert(ch);
        }
        EXPECT_EQ(good.size(), size_t(__builtin_popcount(want)));
    }

    std::unique_ptr<RecorderSim> sim;
    RawClient cl;
};

TEST_F(RecorderSimLive, LiveRequestGivesChannelInfoAndDecodablePicturesOfTheRequestedChannels)
{
    // One bit per channel: 0x0D is 1 + 4 + 8.
    cl.Send(LIVE_REQ, U32(0x0000000D)); // channels 0, 2, 3
    std::vector<uint8_t> info;
    ASSERT_TRUE(cl.ReadMessage(LIVE_CHANNEL_INFO, info));
    EXPECT_EQ(LoadBE32(info.data()), 0x0000000Du);
    ExpectPictures(0x000D);

    // A new request replaces the set and restarts every stream at a key frame.
    cl.Send(LIVE_REQ, U32(0x0000FFFE)); // channels beyond the 4 present are not streamed
    ASSERT_TRUE(cl.ReadMessage(LIVE_CHANNEL_INFO, info));
    EXPECT_EQ(LoadBE32(info.data()), 0x0000000Eu);
    ExpectPictures(0x000E);
    // Channel 1 was outside the first request, so what is counted here comes from the second.
    EXPECT_GT(sim->VideoMessagesSent(1), 0u);

    cl.Send(LIVE_STOP);
    std::vector<uint8_t> ack;
    ASSERT_TRUE(cl.ReadMessage(LIVE_STOP_ACK, ack));
    Packet pk;
    // At 10 frames a second about four pictures per channel would fall into these 400 ms if the
    // stream went on.
    EXPECT_FALSE(cl.Read(pk, 400ms)) << "no stream after LIVE_STOP_ACK";
}

TEST_F(RecorderSimLive, VideoLossOnCommandStopsTheChannelAndSetsItsLossBit)
{
    cl.Send(LIVE_REQ, U32(0x00000003));
    std::vector<uint8_t> info;
    ASSERT_TRUE(cl.ReadMessage(LIVE_CHANNEL_INFO, info));
    ExpectPictures(0x0003);
    sim->SetVideoLoss(1, true);
    ASSERT_TRUE(cl.ReadMessage(LIVE_CHANNEL_INFO, info));
    // The low half still names the requested channels; the high half marks those without video, so
    // channel 1 sets bit 17, 0x00020000.
    EXPECT_EQ(LoadBE32(info.data()), 0x00020003u);
    // A frame of channel 1 arriving now fails the call, since it lies outside the mask.
    ExpectPictures(0x0001, 30);
    sim->SetVideoLoss(1, false);
    ASSERT_TRUE(cl.ReadMessage(LIVE_CHANNEL_INFO, info));
    EXPECT_EQ(LoadBE32(info.data()), 0x00000003u);
    ExpectPictures(0x0003);
}

TEST_F(RecorderSimLive, AudioOnSetsTheFlagAndSendsToneBlocks)
{
    cl.Send(LIVE_REQ, U32(0x00000005));
    std::vector<uint8_t> info;
    ASSERT_TRUE(cl.ReadMessage(LIVE_CHANNEL_INFO, info));
    cl.Send(AUDIO_ONOFF_REQ, {}, true);
    ASSERT_TRUE(sim->WaitForRequest(AUDIO_ONOFF_REQ, 3s));
    bool sawAudio = false;
    for (int n = 0; n < 200 && !sawAudio; ++n)
    {
        std::vector<uint8_t> msg;
        std::vector<Packet> frags;
        ASSERT_TRUE(cl.ReadMessage(LIVE_DATA, msg, 5s, &frags));
        // Pictures and sound share the LIVE_DATA command and are told apart by this marker, so
        // video messages are passed over.
        if (LoadLE32(&msg[16]) != AUDIO_STREAM_MARKER)
            continue;
        sawAudio = true;
        for (const Packet& f : frags)
            EXPECT_TRUE(f.audio());
        EXPECT_EQ(LoadLE32(&msg[36]), 0x5u);
        // A 64-byte header, then one block of 320 bytes for each channel in the mask: two channels
        // give 704 bytes, and channel 2's block starts at byte 384.
        ASSERT_EQ(msg.size(), 64u + 2 * 320u);
        EXPECT_NEAR(double(LoadLE32(&msg[40])), double(time(nullptr)), 5.0);
        std::vector<uint8_t> tone = zrsim::MakeToneLoop(2);
        // The second block is channel 2's tone, somewhere in its one-second loop.
        bool found = false;
        // Blocks are cut from the loop at multiples of 320, so 8000 / 320 = 25 places are enough
        // to try.
        for (size_t at = 0; at + 320 <= tone.size() && !found; at += 320)
            found = std::memcmp(&msg[64 + 320], &tone[at], 320) == 0;
        EXPECT_TRUE(found);
    }
    EXPECT_TRUE(sawAudio);
    EXPECT_GT(sim->AudioMessagesSent(), 0u);
}

// Held live sound goes out only as far as the test lets it, the tone going on from where it stood.
TEST_F(RecorderSimLive, HeldSoundGoesOutOnlyAsFarAsItIsLet)
{
    // Sound is held before it is switched on and before live view is requested, so no block can
    // slip out uncounted.
    sim->HoldLiveAudio();
    sim->UpdateScript([](zrsim::Script& s) { s.audioOn = true; });
    cl.Send(LIVE_REQ, U32(0x00000001));
    std::vector<uint8_t> info;
    ASSERT_TRUE(cl.ReadMessage(LIVE_CHANNEL_INFO, info));
    const std::vector<uint8_t> tone = zrsim::MakeToneLoop(0);
    // Passes over pictures until a sound message comes and hands out its first block. Returns
    // false when reading fails or no sound turns up within 400 messages.
    auto nextSound = [&](std::vector<uint8_t>& block)
    {
        for (int n = 0; n < 400; ++n)
        {
            std::vector<uint8_t> msg;
            if (!cl.ReadMessage(LIVE_DATA, msg, 5s))
                return false;
            if (msg.size() >= 64 + 320 && LoadLE32(&msg[16]) == AUDIO_STREAM_MARKER)
            {
                block.assign(msg.begin() + 64, msg.begin() + 64 + 320);
                return true;
            }
        }
        return false;
    };
    for (size_t b = 0; b < 5; ++b)
    {
        sim->LetLiveAudio(1);
        std::vector<uint8_t> block;
        ASSERT_TRUE(nextSound(block)) << "message " << b;
        // Block b must start at byte b * 320 of the tone, the third one at 640. A block skipped or
        // repeated while sound was held would shift this.
        EXPECT_TRUE(std::equal(block.begin(), block.end(), tone.begin() + b * 320)) << "message " << b;
        EXPECT_EQ(sim->AudioMessagesSent(), b + 1);
    }
    // Free again: the tone goes on where it stood.
    std::vector<uint8_t> block;
    sim->ResumeLiveAudio();
    ASSERT_TRUE(nextSound(block));
    // Five blocks have gone out, so the sixth starts at byte 1600, however long the hold has
    // lasted.
    EXPECT_TRUE(std::equal(block.begin(), block.end(), tone.begin() + 5 * 320)) << "the tone stood still";
}

TEST(RecorderSimStop, StopReturnsWhileStreamingToAClientThatDoesNotRead)
{
    SimConfig c = QuietConfig();
    c.encodeVideo = true;
    c.video.fps = 30;
    c.video.loopSeconds = 1;
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    ASSERT_TRUE(sim.WaitMediaReady()) << sim.error();
    RawClient cl;
    LogIn(cl, sim);
    // A small receive buffer on the client's side makes the sender run into full buffers sooner.
    int small = 4096;
    ::setsockopt(cl.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    cl.Send(LIVE_REQ, U32(0xF));
    cl.Send(AUDIO_ONOFF_REQ, {}, true);
    // Wait until the sender is stuck behind full socket buffers (its count stops growing), then stop.
    uint64_t before = 0;
    // At 30 frames a second a new picture is due about every 33 ms, so a count that is above zero
    // and unchanged over 50 ms means the sender is stuck. The loop gives up after 2 seconds and
    // stops the simulator anyway.
    for (int i = 0; i < 40; ++i)
    {
        std::this_thread::sleep_for(50ms);
        uint64_t now = sim.VideoMessagesSent(0);
        if (now > 0 && now == before)
            break;
        before = now;
    }
    sim.Stop(); // returns: a sender blocked on the full socket is woken by the shutdown
    EXPECT_FALSE(sim.connected());
    EXPECT_EQ(sim.port(), 0);
}

// ---------------------------------------------------------------------------------------------------------
// The program.

TEST(RecorderSimProgram, PrintsItsPortAndAccountAndServesALogIn)
{
    const char* bin = std::getenv("ZR_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    std::string exe = std::string(bin) + "/recorder-sim";
    std::vector<std::string> args = {exe,       "--port",     "0",   "--channels", "4", "--size",
                                     "352x240", "--fps",      "5",   "--loop",     "1", "--user",
                                     "tester",  "--password", "pw1", "--product",  "31"};
    // The pointers lead into the strings of args, which must stay unchanged until the program is
    // spawned; posix_spawn needs a null pointer at the end of the list.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's standard output becomes the write end of the pipe, and the child closes the read
    // end, which it has no use for.
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    // The parent has closed its own write end by now, so if the program ends without printing,
    // reading meets the end of the file instead of waiting for ever.
    FILE* p = ::fdopen(out[0], "r");
    char line1[256] = {0}, line2[256] = {0};
    // The outcome is kept and asserted only at the end: leaving the test here would leave the
    // child running and never waited for.
    bool read =
        std::fgets(line1, sizeof line1, p) != nullptr && std::fgets(line2, sizeof line2, p) != nullptr;
    unsigned port = 0;
    if (read)
    {
        // Port 0 was asked for, so the system chose one and the printed line is the only way to
        // learn it.
        EXPECT_EQ(std::sscanf(line1, "recorder-sim listening on 127.0.0.1:%u", &port), 1) << line1;
        EXPECT_STREQ(line2, "account: tester / pw1\n");
        RawClient cl;
        EXPECT_TRUE(cl.Connect(uint16_t(port)));
        cl.Hello("tester", "pw1");
        std::vector<uint8_t> ack;
        EXPECT_TRUE(cl.ReadMessage(HELLO48_ACK, ack));
        EXPECT_EQ(ack.size(), 768u);
        if (ack.size() == 768u)
        {
            EXPECT_EQ(ack[2], 31);
            EXPECT_EQ(ack[6], 4);
        }
        cl.Send(BYE48);
        EXPECT_TRUE(cl.WaitEof(3s));
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    std::fclose(p);
    ASSERT_TRUE(read) << "the program printed no port";
    // SIGTERM must lead to an orderly exit with status 0. A program simply killed by the signal
    // would not count as exited.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(RecorderSimProgram, RejectsBadOptions)
{
    // Mostly values just outside what is allowed, together with wrong forms, an unknown option and
    // one whose value is missing. The version needs both parts, and its second part does not go up
    // to 256.
    const std::vector<std::vector<std::string>> bad = {
        {"--channels", "5"},
        {"--size", "351x240"},
        {"--size", "704"},
        {"--fps", "0"},
        {"--port", "70000"},
        {"--bogus"},
        {"--user"},
        {"--download-rate", "0"},
        {"--download-hold", "-1"},
        {"--download-hold", "soon"},
        {"--languages", "0"},
        {"--languages", "65"},
        {"--firmware-version", "2"},
        {"--firmware-version", "1.256"},
    };
    for (const auto& args : bad)
    {
        SimConfig c;
        std::string err;
        EXPECT_FALSE(zrsim::ParseSimOptions(args, c, err)) << args[0];
        EXPECT_FALSE(err.empty());
    }
    // The counterpart: accepted values, each checked in the field it is meant for. A count of 7
    // channels is taken although 5 is refused above.
    SimConfig c;
    std::string err;
    ASSERT_TRUE(zrsim::ParseSimOptions({"--port", "0", "--channels", "7", "--size", "1920x1080", "--fps",
                                        "15", "--video-loss", "0x5", "--audio", "--download-rate", "250000",
                                        "--print-catalog", "--languages", "40", "--firmware-version", "1.1"},
                                       c, err))
        << err;
    EXPECT_EQ(c.port, 0);
    EXPECT_EQ(c.channels, 7);
    EXPECT_EQ(c.video.width, 1920);
    EXPECT_EQ(c.video.height, 1080);
    EXPECT_EQ(c.video.fps, 15);
    EXPECT_EQ(c.script.videoLossMask, 5);
    EXPECT_TRUE(c.script.audioOn);
    EXPECT_EQ(c.script.download.bytesPerSecond, 250000u);
    EXPECT_TRUE(c.printCatalog);
    EXPECT_EQ(c.script.system.languageNames, zrsim::LongLanguageNames(40));
    EXPECT_EQ(c.hello.productMajor, 1);
    EXPECT_EQ(c.hello.productMinor, 1);
}

// A number is decimal even when a zero pads it, and hex only after "0x": in the options and in the lines
// typed into the running program alike.
TEST(RecorderSimProgram, NumbersAreDecimalOrHexAfterTheirPrefix)
{
    struct Case
    {
        const char* text;
        bool bTaken;
        long value;
    };
    const Case cases[] = {
        {"010", true, 10},  {"08", true, 8},      {"0", true, 0},    {"-010", true, -10}, {"0x10", true, 16},
        {"0X1f", true, 31}, {"0x1FF", true, 511}, {"512", false, 0}, {"-0x65", false, 0}, {"0x", false, 0},
        {"1a", false, 0},   {"010x", false, 0},   {"", false, 0},
    };
    for (const Case& c : cases)
    {
        // Starts at -1 so the last check can show that a refused text leaves the result untouched.
        long v = -1;
        // The allowed range is -100 to 511, so 512 is one too many and -0x65, which is -101, one
        // too few; both are well-formed and fail by range alone.
        EXPECT_EQ(zrsim::ReadSimNumber(c.text, -100, 0x1FF, v), c.bTaken) << '"' << c.text << '"';
        EXPECT_EQ(v, c.bTaken ? c.value : -1) << '"' << c.text << '"';
    }

    SimConfig config;
    std::string err;
    ASSERT_TRUE(zrsim::ParseSimOptions({"--download-hold", "010", "--video-loss", "0x10"}, config, err))
        << err;
    // Read as octal, 010 would have given 8.
    EXPECT_EQ(config.script.download.holdAfterMessages, 10);
    EXPECT_EQ(config.script.videoLossMask, 16);
    // This simulator is never started: the command only changes the script, which is read back
    // directly.
    RecorderSim sim(config);
    ASSERT_TRUE(zrsim::RunDownloadCommand(sim, "download-hold 012", err));
    EXPECT_TRUE(err.empty()) << err;
    // 012 read as octal would give 10, so 12 shows that typed lines follow the same rule as the
    // options.
    EXPECT_EQ(sim.script().download.holdAfterMessages, 12);
    ASSERT_TRUE(zrsim::RunDownloadCommand(sim, "download-hold 0x0C", err));
    EXPECT_EQ(sim.script().download.holdAfterMessages, 12);
}
