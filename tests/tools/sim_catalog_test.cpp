// The simulator's recording catalogue and the requests it answers: month flags, day index and event search
// agree with each other, and a download's size answer is exactly the bytes its stream then sends.
#include "sim_catalog.h"
#include "sim_download.h"
#include "sim_log.h"
#include "sim_raw_client.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace zrsimtest;
using zrsim::CatalogSegment;
using zrsim::RecordingCatalog;

namespace
{

const uint32_t kDay0 = zrsim::CatalogDayStart(2026, 3, 14); // a Saturday

CatalogSegment Seg(uint32_t start, uint32_t end, uint16_t channels, uint8_t kinds, uint16_t kindCh = 0)
{
    CatalogSegment s;
    s.start = start;
    s.end = end;
    s.channels = channels;
    s.kindBits = kinds;
    s.kindChannels = kindCh;
    return s;
}

RecordingCatalog SmallCatalog()
{
    RecordingCatalog c;
    c.fps = 2;
    EXPECT_TRUE(c.Add(Seg(kDay0 + 3600, kDay0 + 3600 + 9, 0x3, 0x01)));             // 10 s on channels 1, 2
    EXPECT_TRUE(c.Add(Seg(kDay0 + 3612, kDay0 + 3615, 0x2, 0x03, 0x2)));            // motion on channel 2
    EXPECT_TRUE(c.Add(Seg(kDay0 + 86400 - 5, kDay0 + 86400 + 4, 0x1, 0x11, 0x1)));  // across midnight
    EXPECT_TRUE(c.Add(Seg(zrsim::CatalogDayStart(2024, 2, 29), zrsim::CatalogDayStart(2024, 2, 29) + 1, 0x8,
                          0x05)));
    return c;
}

std::vector<std::array<uint32_t, 3>> Records(const std::vector<uint8_t>& bytes)
{
    std::vector<std::array<uint32_t, 3>> out; // mask, kinds, start
    for (size_t at = 0; at + 24 <= bytes.size(); at += 24)
        out.push_back({LoadBE32(&bytes[at]), bytes[at + 4], LoadBE32(&bytes[at + 16])});
    return out;
}

} // namespace

TEST(SimCatalog, MonthFlagsDayIndexAndEventsAgree)
{
    RecordingCatalog c = SmallCatalog();
    EXPECT_FALSE(c.Add(Seg(kDay0 + 3605, kDay0 + 3700, 0x1, 0x01))) << "segments never overlap";
    EXPECT_FALSE(c.Add(Seg(kDay0 + 10, kDay0 + 20, 0, 0x01))) << "a segment needs a channel";

    // Two years with recordings, ascending; the flags are exactly the days that have day records.
    std::vector<uint8_t> months = c.MonthReply();
    ASSERT_EQ(months.size(), 2u * 376);
    EXPECT_EQ(LoadBE32(&months[0]), 2024u);
    EXPECT_EQ(LoadBE32(&months[376]), 2026u);
    std::set<std::pair<int, int>> flagged;
    for (int m = 0; m < 12; ++m)
        for (int d = 0; d < 31; ++d)
            if (months[376 + 4 + 31 * m + d])
                flagged.insert({m + 1, d + 1});
    EXPECT_EQ(flagged, (std::set<std::pair<int, int>>{{3, 14}, {3, 15}}));
    EXPECT_EQ(months[4 + 31 * 1 + 28], 1) << "29 February 2024";

    // The day index: the three segments of the 14th, the one across midnight also on the 15th.
    auto day14 = Records(c.DayReply(2026, 3, 14));
    ASSERT_EQ(day14.size(), 3u);
    EXPECT_EQ(day14[1][0], 0x2u);
    EXPECT_EQ(day14[1][1], 0x03u);
    auto day15 = Records(c.DayReply(2026, 3, 15));
    ASSERT_EQ(day15.size(), 1u);
    EXPECT_EQ(day15[0][2], kDay0 + 86400 - 5);
    EXPECT_TRUE(c.DayReply(2026, 3, 16).empty());
    EXPECT_TRUE(c.DayReply(2026, 2, 30).empty()) << "no such date";

    // Events: the motion (kind 1) and the video loss (kind 4) segments, with their references; the sensor
    // segment of 2024 lies outside the searched span.
    std::vector<uint8_t> ev = c.EventReply(0xFFFF, kDay0, kDay0 + 2 * 86400);
    auto events = Records(ev);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0][1], 1u);
    EXPECT_EQ(events[1][1], 4u);
    uint8_t r1[4], r2[4];
    RecordingCatalog::EventRefs(c.Segments()[2], r1, r2);
    EXPECT_EQ(0, memcmp(&ev[8], r1, 4));
    EXPECT_EQ(0, memcmp(&ev[12], r2, 4));
    EXPECT_TRUE(Records(c.EventReply(0x1, kDay0, kDay0 + 3700)).empty()) << "motion was on channel 2 only";
}

TEST(SimCatalog, EventStepsGoToTheNextOrPreviousEventOfTheKindOnTheChannels)
{
    RecordingCatalog c;
    const uint32_t t0 = kDay0 + 3600;
    EXPECT_TRUE(c.Add(Seg(t0, t0 + 99, 0x3, 0x01)));
    EXPECT_TRUE(c.Add(Seg(t0 + 100, t0 + 109, 0x3, 0x03, 0x2))); // motion on channel 2
    EXPECT_TRUE(c.Add(Seg(t0 + 110, t0 + 199, 0x3, 0x01)));
    EXPECT_TRUE(c.Add(Seg(t0 + 200, t0 + 209, 0x3, 0x05, 0x1))); // sensor on channel 1
    EXPECT_TRUE(c.Add(Seg(t0 + 210, t0 + 299, 0x3, 0x01)));
    EXPECT_TRUE(c.Add(Seg(t0 + 300, t0 + 309, 0x3, 0x03, 0x1))); // motion on channel 1
    struct Case
    {
        uint16_t mask;
        int kind;
        uint32_t t;
        bool forward;
        int64_t want; // start of the event, -1 none
    } cases[] = {
        {0x3, 0, t0 + 10, true, t0 + 100},   // any kind: the first after
        {0x3, 2, t0 + 10, true, t0 + 200},   // sensors only
        {0x1, 1, t0 + 10, true, t0 + 300},   // motion on channel 1: not the one on channel 2
        {0x3, 1, t0 + 300, true, -1},        // starting at the last one: none after it
        {0x3, 0, t0 + 250, false, t0 + 200}, // backward from between events: the last before
        {0x3, 0, t0 + 205, false, t0 + 100}, // from inside an event: the one before it
        {0x3, 1, t0 + 305, false, t0 + 100}, // inside the channel-1 motion: the motion before it
        {0x3, 0, t0 + 105, false, -1},       // inside the first event: none before it
        {0x3, 4, t0, true, -1},              // no video loss recorded
    };
    for (const Case& k : cases)
    {
        const CatalogSegment* e = c.StepEvent(k.mask, k.kind, k.t, k.forward);
        EXPECT_EQ(e != nullptr ? int64_t(e->start) : -1, k.want)
            << "mask " << k.mask << " kind " << k.kind << " from " << k.t - t0 << (k.forward ? " forward" : " backward");
    }
}

TEST(SimCatalog, WalkGivesEveryFrameAndAudioTickInStreamOrder)
{
    RecordingCatalog c = SmallCatalog();
    // Seconds 3603..3604 of the first segment on channel 2 only.
    auto pieces = c.Span(0x2, 0, kDay0 + 3603, kDay0 + 3604);
    ASSERT_EQ(pieces.size(), 1u);
    std::vector<zrsim::RecordedFrame> frames;
    int audio = 0;
    c.Walk(
        pieces,
        [&](const zrsim::RecordedFrame& f)
        {
            frames.push_back(f);
            return true;
        },
        [&](const zrsim::RecordedAudio& a)
        {
            EXPECT_EQ(a.channels, 0x2);
            ++audio;
            return true;
        });
    ASSERT_EQ(frames.size(), 4u); // 2 s x 2 fps
    EXPECT_EQ(frames[0].sec, kDay0 + 3603);
    EXPECT_TRUE(frames[0].key);
    EXPECT_FALSE(frames[1].key);
    EXPECT_EQ(frames[1].usec, 500000u);
    EXPECT_EQ(frames[0].index, 6u) << "numbered from the segment's own first second";
    EXPECT_EQ(audio, 50);
    // A kind filter keeps only segments with one of the kinds.
    EXPECT_EQ(c.Span(0xFFFF, 0x02, kDay0, kDay0 + 86400).size(), 1u);
    EXPECT_EQ(c.Span(0xFFFF, 0x3F, kDay0, kDay0 + 86400).size(), 3u);
}

TEST(SimCatalog, DemoCatalogueIsTheSameForTheSameTime)
{
    const uint32_t now = zrsim::CatalogDayStart(2026, 7, 1) + 20 * 3600;
    RecordingCatalog a = RecordingCatalog::MakeDemo(now, 16), b = RecordingCatalog::MakeDemo(now, 16);
    ASSERT_FALSE(a.Empty());
    EXPECT_EQ(a.MonthReply(), b.MonthReply());
    for (const CatalogSegment& s : a.Segments())
        EXPECT_LE(s.end, now) << "nothing recorded after now";
    EXPECT_FALSE(a.EventReply(0xFFFF, now - 86400, now).empty());
    EXPECT_EQ(RecordingCatalog::MakeDemo(now, 4).Segments().front().channels, 0x000F);
}

TEST(SimCatalog, TheRecordersLogHoldsItsEventsOneKindAnEntryInTimeOrder)
{
    const uint32_t now = zrsim::CatalogDayStart(2026, 7, 1) + 20 * 3600;
    const RecordingCatalog c = RecordingCatalog::MakeDemo(now, 16);
    const std::vector<zrsim::SimLogRecord> log = zrsim::RecorderLog(c, now);
    ASSERT_FALSE(log.empty());
    auto oneBit = [](uint32_t v) { return v != 0 && (v & (v - 1)) == 0; };
    std::multiset<std::pair<uint32_t, uint32_t>> events; // (time, channels) of the event entries
    for (size_t i = 0; i < log.size(); ++i)
    {
        const zrsim::SimLogRecord& r = log[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.number, i + 1);
        EXPECT_TRUE(oneBit(r.kind) && r.kind <= 0x10) << "one of the five kinds: " << r.kind;
        EXPECT_TRUE(oneBit(r.sub)) << r.sub;
        EXPECT_GE(r.time, int32_t(c.Segments().front().start) - 120);
        EXPECT_LE(uint32_t(r.time), now);
        if (i > 0)
        {
            EXPECT_GE(r.time, log[i - 1].time);
        }
        if (r.kind == 0x10)
        {
            EXPECT_LE(r.sub, 0x04u) << "alarm, motion or audio alarm";
            events.insert({uint32_t(r.time), r.channel});
        }
    }
    // Every event of the recordings, at its start and on the channels of its kind, and nothing else.
    std::multiset<std::pair<uint32_t, uint32_t>> recorded;
    for (const CatalogSegment& s : c.Segments())
        if (s.EventKind() != 0)
            recorded.insert({s.start, uint32_t(s.kindChannels != 0 ? s.kindChannels : s.channels)});
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(events, recorded);
    // The setup changes of the day before, every operation sub-kind among them.
    std::set<uint32_t> operations;
    for (const zrsim::SimLogRecord& r : log)
        if (r.kind == 0x04)
            operations.insert(r.sub);
    EXPECT_EQ(operations.size(), 23u);
}

TEST(SimCatalog, TextListsEverySegmentInTimeOrder)
{
    const RecordingCatalog c = SmallCatalog();
    const std::string text = zrsim::CatalogText(c);
    const uint32_t leap = zrsim::CatalogDayStart(2024, 2, 29);
    const std::string expected = "segment " + std::to_string(leap) + " " + std::to_string(leap + 1) +
                                 " 0008 05 0000\n"
                                 "segment " + std::to_string(kDay0 + 3600) + " " + std::to_string(kDay0 + 3609) +
                                 " 0003 01 0000\n"
                                 "segment " + std::to_string(kDay0 + 3612) + " " + std::to_string(kDay0 + 3615) +
                                 " 0002 03 0002\n"
                                 "segment " + std::to_string(kDay0 + 86395) + " " +
                                 std::to_string(kDay0 + 86404) + " 0001 11 0001\n"
                                 "catalog 4 segments\n";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(zrsim::CatalogText(RecordingCatalog()), "catalog 0 segments\n");
}

// ---------------------------------------------------------------------------------------------------------
// Over the wire.

namespace
{

SimConfig CatalogConfig()
{
    SimConfig c;
    c.port = 0;
    c.encodeVideo = false;
    c.channels = 4;
    c.user = "admin";
    c.password = "1234";
    c.catalog = SmallCatalog();
    return c;
}

void LogInRaw(RawClient& cl, RecorderSim& sim)
{
    ASSERT_TRUE(cl.Connect(sim.port()));
    cl.Hello("admin", "1234");
    std::vector<uint8_t> m;
    ASSERT_TRUE(cl.ReadMessage(HELLO48_ACK, m));
    ASSERT_TRUE(cl.ReadMessage(DVR_TIME_ACK, m));
}

std::vector<uint8_t> Span(uint16_t mask, uint8_t kinds, uint32_t start, uint32_t end)
{
    std::vector<uint8_t> p(24, 0);
    StoreBE32(&p[0], mask);
    p[4] = kinds;
    StoreBE32(&p[16], start);
    StoreBE32(&p[20], end);
    return p;
}

} // namespace

TEST(SimSearchRequests, RepliesComeInFragmentsAndEmptyAnswersAreNoData)
{
    SimConfig c = CatalogConfig();
    c.script.fragmentSize = 100;
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    RawClient cl;
    LogInRaw(cl, sim);

    cl.Send(PLAY_INFO_MONTH_REQ);
    std::vector<uint8_t> msg;
    std::vector<Packet> frags;
    ASSERT_TRUE(cl.ReadMessage(PLAY_INFO_MONTH_ACK, msg, 5s, &frags));
    EXPECT_EQ(msg, c.catalog.MonthReply());
    EXPECT_EQ(frags.size(), 8u); // 752 bytes in fragments of 100
    for (size_t i = 0; i + 1 < frags.size(); ++i)
        EXPECT_FALSE(frags[i].last());

    std::vector<uint8_t> day(8, 0);
    StoreBE32(&day[0], 2026);
    day[4] = 3;
    day[5] = 15;
    cl.Send(TRANS_INFO_DAY_REQ, day);
    ASSERT_TRUE(cl.ReadMessage(TRANS_INFO_DAY_ACK, msg));
    EXPECT_EQ(msg, c.catalog.DayReply(2026, 3, 15));

    day[5] = 16;
    cl.Send(PLAY_INFO_DAY_REQ, day);
    ASSERT_TRUE(cl.ReadMessage(PLAY_INFO_DAY_NACK, msg));
    EXPECT_EQ(NackCodeFromPayload(msg.data(), msg.size()), 83);

    cl.Send(INTERVAL_INFO_REQ, Span(0xFFFF, 0x3F, kDay0, kDay0 + 86400));
    ASSERT_TRUE(cl.ReadMessage(EVENT_INFO_ACK, msg));
    EXPECT_EQ(msg.size(), 48u);

    // Scripted: the answer without records is the answer itself, without a payload.
    sim.UpdateScript([](zrsim::Script& s) { s.emptySearchAcked = true; });
    cl.Send(PLAY_INFO_DAY_REQ, day);
    frags.clear();
    ASSERT_TRUE(cl.ReadMessage(PLAY_INFO_DAY_ACK, msg, 5s, &frags));
    EXPECT_TRUE(msg.empty());
    ASSERT_EQ(frags.size(), 1u);
    EXPECT_TRUE(frags[0].last());
}

TEST(SimDownload, SizeAnswerIsTheStreamThatFollows)
{
    SimConfig c = CatalogConfig();
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    RawClient cl;
    LogInRaw(cl, sim);

    // Channels 1 and 2 from the first segment into the motion segment (which starts a new segment number).
    const std::vector<uint8_t> span = Span(0x3, 0x3F, kDay0 + 3608, kDay0 + 3613);
    cl.Send(TRANS_ON_REQ, span);
    std::vector<uint8_t> ack;
    ASSERT_TRUE(cl.ReadMessage(TRANS_ON_ACK, ack));
    ASSERT_EQ(ack.size(), 4u);
    const uint32_t sizeKB = LoadBE32(ack.data());

    cl.Send(TRANS_DATA_REQ, span);
    uint64_t bytes = 0;
    int video = 0, audio = 0;
    std::set<uint32_t> segmentNumbers;
    uint32_t lastTime = 0;
    Packet pk;
    std::vector<uint8_t> msg;
    for (;;)
    {
        ASSERT_TRUE(cl.Read(pk));
        if (pk.command() == TRANS_ON_DONE)
            break;
        ASSERT_EQ(pk.command(), TRANS_ON_DATA);
        msg.insert(msg.end(), pk.payload.begin(), pk.payload.end());
        if (!pk.last())
            continue;
        bytes += msg.size();
        if (LoadLE32(&msg[0]) == VIDEO_FRAME_MARK)
        {
            ++video;
            ASSERT_EQ(msg.size(), 192 + LoadLE32(&msg[28]));
            EXPECT_GE(LoadLE32(&msg[24]), lastTime);
            lastTime = LoadLE32(&msg[24]);
            EXPECT_EQ(LoadLE32(&msg[128 + 20]), lastTime);
            EXPECT_EQ(LoadLE32(&msg[84]), LoadLE32(&msg[152]));
            EXPECT_EQ(zrsim::SimWatermarkSum(&msg[192], msg.size() - 192), msg[53] | (msg[54] << 8));
            segmentNumbers.insert(LoadLE32(&msg[40]));
        }
        else
        {
            ++audio;
            ASSERT_EQ(msg.size(), 64 + LoadLE32(&msg[28]));
            EXPECT_EQ(LoadLE32(&msg[28]), 4 + 320u * __builtin_popcount(LoadLE32(&msg[48])));
        }
        msg.clear();
    }
    // Whole KB, as the client's progress counts the bytes that arrive.
    ASSERT_NE(bytes % 1024, 0u) << "a span whose size falls between two KB";
    EXPECT_EQ(sizeKB, bytes / 1024);
    EXPECT_EQ(video, 2 * 2 * 2 + 2 * 2 * 1); // 2 s of two channels, then 2 s of channel 2
    EXPECT_EQ(audio, 4 * 25);
    EXPECT_EQ(segmentNumbers.size(), 2u);
    EXPECT_EQ(sim.DownloadBytesSent(), bytes);
}

TEST(SimDownload, FailureMidStreamStopAndRefusalWithItsEightBytes)
{
    SimConfig c = CatalogConfig();
    c.script.download.failAfterMessages = 5;
    c.script.refuse[TRANS_ON_REQ] = 87;
    c.script.refuseExtra[TRANS_ON_REQ] = {1200, 300};
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    RawClient cl;
    LogInRaw(cl, sim);
    const std::vector<uint8_t> span = Span(0x3, 0x3F, kDay0 + 3600, kDay0 + 3609);

    cl.Send(TRANS_ON_REQ, span);
    std::vector<uint8_t> msg;
    ASSERT_TRUE(cl.ReadMessage(TRANS_ON_NACK, msg));
    ASSERT_EQ(msg.size(), 12u);
    EXPECT_EQ(LoadBE32(&msg[0]), 87u);
    EXPECT_EQ(LoadBE32(&msg[4]), 1200u);
    EXPECT_EQ(LoadBE32(&msg[8]), 300u);

    // Five data messages, then the failure.
    cl.Send(TRANS_DATA_REQ, span);
    ASSERT_TRUE(cl.ReadMessage(TRANS_ON_FAIL, msg));
    EXPECT_EQ(NackCodeFromPayload(msg.data(), msg.size()), 1);
    EXPECT_EQ(sim.DownloadMessagesSent(), 5u);

    // Held after three messages, the stream stops at TRANS_OFF_REQ and sends nothing more.
    sim.UpdateScript(
        [](zrsim::Script& s)
        {
            s.download.failAfterMessages = -1;
            s.download.holdAfterMessages = 3;
        });
    cl.others.clear();
    cl.Send(TRANS_DATA_REQ, span);
    for (int i = 0; i < 500 && sim.DownloadMessagesSent() < 8; ++i)
        std::this_thread::sleep_for(10ms);
    cl.Send(TRANS_OFF_REQ);
    ASSERT_TRUE(cl.ReadMessage(TRANS_OFF_ACK, msg));
    EXPECT_EQ(cl.others.size(), 3u);
    EXPECT_EQ(sim.DownloadMessagesSent(), 8u);
}

// A download paced by its rate and held a while goes on at its rate once the hold is lifted: the time it was
// held owes the client nothing, so the messages due meanwhile do not all go out at once. At about two
// messages a second and a hold of four, that would be some eight messages together.
TEST(SimDownload, AHeldDownloadGoesOnAtItsRate)
{
    SimConfig c = CatalogConfig();
    c.script.download.holdAfterMessages = 1;
    c.script.download.bytesPerSecond = 4500;
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    RawClient cl;
    LogInRaw(cl, sim);
    cl.Send(TRANS_DATA_REQ, Span(0x3, 0x3F, kDay0 + 3600, kDay0 + 3660));
    for (int i = 0; i < 500 && sim.DownloadMessagesSent() < 1; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(sim.DownloadMessagesSent(), 1u);
    std::this_thread::sleep_for(4s); // the hold lasts: time passes, which is what the pacing counts

    sim.UpdateScript([](zrsim::Script& s) { s.download.holdAfterMessages = -1; });
    for (int i = 0; i < 3000 && sim.DownloadMessagesSent() < 2; ++i)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(200ms);
    // Paced, about two more have gone by now; a second and a half late, five.
    EXPECT_LE(sim.DownloadMessagesSent(), 5u);
    cl.Send(TRANS_OFF_REQ);
}

// A download held after its first messages (by the option, as a test starts the program) waits there until a
// typed line lifts the hold, and then goes on to its end.
TEST(SimDownload, HoldFromTheOptionUntilALineLiftsIt)
{
    SimConfig c = CatalogConfig();
    std::string err;
    ASSERT_TRUE(zrsim::ParseSimOptions({"--download-hold", "4"}, c, err)) << err;
    EXPECT_EQ(c.script.download.holdAfterMessages, 4);
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    RawClient cl;
    LogInRaw(cl, sim);
    const std::vector<uint8_t> span = Span(0x3, 0x3F, kDay0 + 3600, kDay0 + 3609);
    cl.Send(TRANS_DATA_REQ, span);
    for (int i = 0; i < 500 && sim.DownloadMessagesSent() < 4; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(sim.DownloadMessagesSent(), 4u);

    struct Line
    {
        const char* text;
        bool taken;
        bool error;
    };
    for (const Line& l : {Line{"download-hold 4", true, false}, Line{"download-hold", true, true},
                          Line{"download-hold soon", true, true}, Line{"download-hold -2", true, true},
                          Line{"alarm", false, false}})
    {
        err.clear();
        EXPECT_EQ(zrsim::RunDownloadCommand(sim, l.text, err), l.taken) << l.text;
        EXPECT_EQ(!err.empty(), l.error) << l.text;
    }
    EXPECT_EQ(sim.DownloadMessagesSent(), 4u);

    ASSERT_TRUE(zrsim::RunDownloadCommand(sim, "download-hold off", err));
    std::vector<uint8_t> msg;
    ASSERT_TRUE(cl.ReadMessage(TRANS_ON_DONE, msg));
    size_t data = 0;
    for (const Packet& p : cl.others)
        data += p.command() == TRANS_ON_DATA && p.last();
    EXPECT_EQ(data, sim.DownloadMessagesSent());
    EXPECT_GT(data, 4u);
}
