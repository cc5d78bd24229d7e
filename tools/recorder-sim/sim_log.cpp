// The simulated recorder's log (sim_log.h) and its answer to LOG_INFO_REQ.
#include "sim_log.h"

#include "sim_catalog.h"
#include "sim_session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace zrsim
{

namespace
{
using Bytes = std::vector<uint8_t>;

// Both the number and the time come from log.size(), so entries count from 1 and lie a minute
// apart: the third one gets number 3 and the time start + 120.
struct LogBuilder
{
    std::vector<SimLogRecord> log;
    uint32_t start;

    // The returned reference points into the vector, and the next Add may move its storage.
    // Callers must therefore finish changing an entry before they add another, as AddOperations
    // does.
    SimLogRecord& Add(uint32_t kind, uint32_t sub, const std::string& text = std::string(),
                      const std::string& user = std::string(), uint32_t channel = 0)
    {
        SimLogRecord r;
        r.number = uint32_t(log.size() + 1);
        r.kind = kind;
        r.sub = sub;
        r.time = int32_t(start + 60 * uint32_t(log.size()));
        r.channel = channel;
        r.text = text;
        r.user = user;
        log.push_back(r);
        return log.back();
    }
};

// Least significant byte first, as the values inside an entry need it: 0x1234 gives 34 12 00 00.
Bytes LE32(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Two bytes per character, the zero high byte first and no terminator, so "Gate" takes 8 bytes.
// This order is the reverse of LE32.
Bytes Wide(const std::string& s)
{
    Bytes b;
    for (char c : s)
    {
        b.push_back(0);
        b.push_back(uint8_t(c));
    }
    return b;
}

void AddOperations(LogBuilder& b)
{
    constexpr uint32_t OP = 0x04;
    for (uint32_t s = 0; s <= 22; ++s)
    {
        SimLogRecord& r = b.Add(OP, 1u << s, "Setup", "admin");
        switch (s)
        {
        case 4:
            r.bytes[logoff::PAGES] = {0x41, 0x00, 0x80, 0x00, 0x01};
            break;
        case 9:
            // The last two bytes are a channel mask, low byte first: 0x8005 has bits 0, 2 and 15
            // set, which are channels 1, 3 and 16.
            r.bytes[logoff::ARCHIVE] = {2, 1, 0x05, 0x80};
            r.bytes[logoff::ARCHIVE_START] = LE32(b.start - 3600);
            r.bytes[logoff::ARCHIVE_END] = LE32(b.start);
            break;
        case 13:
            // For a camera's entry the channel word is a camera number counted from 1; the event
            // entries put a channel mask there.
            r.channel = 2;
            r.bytes[logoff::OLD] = Text("Door");
            r.bytes[logoff::NEW] = Text("Front door");
            break;
        case 14:
            r.bytes[logoff::OLD] = Bytes(15, 0);
            // One byte per option, so the index is the option number: 0, 2, 5 and 13 differ from
            // the zeros of the old value.
            r.bytes[logoff::NEW] = {1, 0, 2, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 1, 0};
            break;
        case 15:
            // Only the first byte is given; the rest of the old week stays zero because
            // BuildLogReply starts from a zeroed record.
            r.bytes[logoff::OLD] = {0x01};
            r.bytes[logoff::NEW] = {0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF}; // hours 24-47: Monday
            break;
        case 16:
            r.bytes[logoff::OLD] = {0, 1, 2, 3, 6};
            r.bytes[logoff::NEW] = {1, 0, 2, 3, 6};
            break;
        case 17:
        {
            r.channel = 3;
            // 31 bytes from offset 89 end at 119, just before the new values at 120. A longer old
            // block would run into them.
            Bytes old(31, 0), neu(31, 0);
            old[3] = 0;
            neu[3] = 2;
            old[4] = 0x01;                  // the top-left cell
            neu[4] = neu[5] = 0xFF;         // the whole first row
            r.bytes[88] = {2};
            r.bytes[89] = old;
            r.bytes[120] = neu;
            break;
        }
        case 18:
            r.bytes[logoff::OLD] = {0, 0, 0, 0, 0};
            // Bytes 1 and 2 are the seconds, low byte first: 0x012C = 300. The last byte counts
            // sensors from 0, so 2 is sensor 3.
            r.bytes[logoff::NEW] = {1, 0x2C, 0x01, 1, 2};
            break;
        case 19:
        {
            // Four 3-bit fields at bits 0, 3, 6 and 9, then a single bit at 12. The old word packs
            // to 0x1C88, the new one, with 6 in every field, to 0x0DB6.
            const uint32_t oldWord = 0u | (1u << 3) | (2u << 6) | (6u << 9) | (1u << 12);
            const uint32_t newWord = 6u | (6u << 3) | (6u << 6) | (6u << 9);
            r.bytes[logoff::OLD + 4] = LE32(oldWord);
            r.bytes[logoff::NEW + 4] = LE32(newWord);
            break;
        }
        case 20:
            r.bytes[logoff::MODES_OLD] = {0x21};
            r.bytes[logoff::MODES_NEW] = {0x0C};
            r.bytes[logoff::SCHEDULE] = Text("Weekdays");
            break;
        case 22:
            r.bytes[logoff::CAMERA] = {3};
            r.bytes[logoff::CAM_NAME] = Text("Gate");
            r.bytes[logoff::WIDE_OLD] = Wide("Gate");
            r.bytes[logoff::WIDE_NEW] = Wide("Yard");
            break;
        default:
            break;
        }
    }
    // Camera record changes of the normal and the alarm type.
    SimLogRecord& normal = b.Add(OP, 1u << 17, "Setup", "admin", 1);
    normal.bytes[88] = {0, 1};   // type 0, old resolution 1
    normal.bytes[120] = {0};     // new resolution 0
    normal.bytes[151] = {1};     // profile 2
    SimLogRecord& alarm = b.Add(OP, 1u << 17, "Setup", "admin", 4);
    alarm.bytes[88] = {1};
    // The last two bytes form 0x1234, low byte first; the preset is its low 12 bits, 0x234 = 564.
    alarm.bytes[89 + 3] = {2, 1, 0x34, 0x12}; // camera 2, tour, preset 564
    alarm.bytes[120 + 19] = {2};              // sensor type 0 -> 2
}

void AddClients(LogBuilder& b)
{
    for (uint32_t s = 0; s < 8; ++s)
        b.Add(0x08, 1u << s, "192.168.0.10", "viewer");
}

constexpr uint32_t kDay = 86400;
constexpr uint32_t kPowerKind = 0x01, kRecordKind = 0x02, kEventKind = 0x10;

// "CH01" for channel bit 0: the lowest channel of a mask.
std::string ChannelText(uint16_t mask)
{
    // The search stops at bit 15, which keeps the number within 1 to 16: mask 0x0006 gives "CH02",
    // and an empty mask ends at "CH16".
    int ch = 0;
    while (ch < 15 && !(mask & (1u << ch)))
        ++ch;
    char text[8];
    std::snprintf(text, sizeof text, "CH%02d", ch + 1);
    return text;
}
} // namespace

std::vector<SimLogRecord> RecorderLog(const RecordingCatalog& catalog, uint32_t now)
{
    const std::vector<CatalogSegment>& segments = catalog.Segments();
    // Midnight (UTC) of the day before: for now = 200000 the remainder is 27200, which leaves
    // 172800 and, a day earlier, 86400.
    const uint32_t yesterday = now - now % kDay - kDay;
    std::vector<SimLogRecord> log;
    auto take = [&](LogBuilder& b)
    {
        for (SimLogRecord& r : b.log)
            log.push_back(std::move(r));
    };
    // It was switched on and began to record just before its first recording.
    const uint32_t first = segments.empty() ? yesterday + 7 * 3600 : segments.front().start;
    // Power-on falls two minutes before the first recording and the recording start, being the
    // second entry, one minute before it. This relies on segments.front() being the earliest.
    LogBuilder power{{}, first - 120};
    power.Add(kPowerKind, 0x01, "Power on");
    power.Add(kRecordKind, 0x01, ChannelText(segments.empty() ? 1 : segments.front().channels), "admin");
    take(power);
    // Its setup was changed in the morning of its last full day, and clients came in the afternoon.
    LogBuilder operations{{}, yesterday + 8 * 3600};
    AddOperations(operations);
    take(operations);
    LogBuilder clients{{}, yesterday + 14 * 3600};
    AddClients(clients);
    take(clients);
    // Every event it recorded: at its start, on its channels, named as the event lists name its kind.
    for (const CatalogSegment& seg : segments)
    {
        // Kind 0 marks a segment without an event, which gets no entry.
        const int kind = seg.EventKind();
        if (kind == 0)
            continue;
        const uint16_t channels = seg.EventChannels();
        SimLogRecord r;
        r.kind = kEventKind;
        // Kind k is bit log2(k) of the sub-kinds: 1 alarm, 2 motion, 4 audio alarm, as the day bars name
        // them.
        r.sub = uint32_t(kind);
        r.time = int32_t(seg.start);
        r.channel = channels;
        r.text = ChannelText(channels);
        log.push_back(std::move(r));
    }
    // Nothing it logs lies in its future.
    log.erase(
        std::remove_if(log.begin(), log.end(), [&](const SimLogRecord& r) { return uint32_t(r.time) > now; }),
        log.end());
    // Stable, so entries of the same second keep the order in which they were appended above:
    // power, operations, clients, events.
    std::stable_sort(log.begin(), log.end(),
                     [](const SimLogRecord& a, const SimLogRecord& b)
                     { return uint32_t(a.time) < uint32_t(b.time); });
    // Numbers are given last, because removing and sorting entries would leave gaps and disorder
    // in the builders' own numbers.
    for (size_t i = 0; i < log.size(); ++i)
        log[i].number = uint32_t(i + 1);
    return log;
}

std::vector<SimLogRecord> SampleLog(uint32_t start)
{
    LogBuilder b{{}, start};
    b.Add(0x01, 0x01, "Power on");
    b.Add(0x01, 0x02, "Power off", "admin");
    b.Add(0x01, 0x04, "Power failure");
    for (uint32_t s = 0; s < 5; ++s)
        b.Add(0x02, 1u << s, "CH01", "admin");
    AddOperations(b);
    AddClients(b);
    // The mask 0x8001 has bits 0 and 15 set: channels 1 and 16.
    for (uint32_t s = 0; s < 5; ++s)
        b.Add(0x10, 1u << s, "Alarm in 1", std::string(), 0x8001);
    // Kinds are bits, so 0x14 is event (0x10) and operation (0x04) in one entry.
    b.Add(0x14, 0x08, "Event hold", "admin", 0x0002);
    b.Add(0x00, 0x00, "No kind");
    b.Add(0x10, 0x02, "Clock not set", std::string(), 0x0001).time = -5;
    return b.log;
}

std::vector<uint8_t> BuildLogReply(const LogScript& script, const RecordingCatalog& catalog, uint32_t now)
{
    const std::vector<SimLogRecord> log = script.records.empty() ? RecorderLog(catalog, now) : script.records;
    // A record has room for its six header words at least, whatever the script asks; the size word
    // below still carries script.stride as given.
    const size_t stride = std::max<size_t>(script.stride, 24);
    std::vector<uint8_t> reply;
    uint32_t number = 0;
    for (size_t pass = 0; pass < std::max<size_t>(script.repeat, 1); ++pass)
    {
        for (const SimLogRecord& r : log)
        {
            // Built at 256 bytes or more even for a shorter stride, so that the fixed offsets of
            // user and text lie inside the buffer; the resize below then cuts it to the stride.
            std::vector<uint8_t> rec(std::max<size_t>(stride, 256), 0);
            // The first pass keeps the records' own numbers. Later passes count on from the log's
            // size, and the counter is not reset between them: with 49 records the second pass
            // starts at 50 and the third at 99.
            const uint32_t words[6] = {pass == 0 ? r.number : ++number + uint32_t(log.size()), script.stride, r.kind,
                                       r.sub, uint32_t(r.time), r.channel};
            for (int w = 0; w < 6; ++w)
                detail::StoreWord(&rec[size_t(4 * w)], words[w]);
            std::memcpy(&rec[logoff::USER], r.user.data(), std::min<size_t>(r.user.size(), 16));
            std::memcpy(&rec[logoff::TEXT], r.text.data(), std::min<size_t>(r.text.size(), 256 - logoff::TEXT));
            // Written last, so these bytes win over user and text where they overlap. Each run is
            // clipped at the record's end.
            for (const auto& [off, bytes] : r.bytes)
                if (off < rec.size())
                    std::memcpy(&rec[off], bytes.data(), std::min(bytes.size(), rec.size() - off));
            rec.resize(stride);
            reply.insert(reply.end(), rec.begin(), rec.end());
        }
    }
    // Limited to the reply's size, so a larger cutBytes gives an empty reply instead of a wrapped
    // length.
    reply.resize(reply.size() - std::min(script.cutBytes, reply.size()));
    return reply;
}

bool HandleLogRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* /*pKeep*/)
{
    if (rec.command != LOG_INFO_REQ)
        return false;
    // The log is built when the request comes, against the clock shifted by the script's
    // timeOffset.
    sim.Send(LOG_INFO_ACK, BuildLogReply(s.log, sim.cfg.catalog, UnixNow(s.timeOffset)));
    return true;
}

} // namespace zrsim
