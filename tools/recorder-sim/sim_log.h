// The simulated recorder's own log, answered to LOG_INFO_REQ (header only) by LOG_INFO_ACK: the records one
// after another at one stride, in as many fragments as the scripted fragment size (or the packet limit)
// makes, the last one flagged. A scripted refusal of LOG_INFO_REQ (Script::refuse) answers LOG_INFO_NACK.
//
// A record on the wire: six big-endian words (number, size = the stride, kind bits, sub-kind bits, time,
// channel), the user at 24 (16 bytes), the text at 152, and from offset 40 the values of its kind and
// sub-kind as the recorder lays them out (multi-byte numbers there least significant byte first).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zrsim
{

struct SimLogRecord
{
    uint32_t number = 0;
    uint32_t kind = 0;
    uint32_t sub = 0;
    int32_t time = 0;
    uint32_t channel = 0;
    std::string user; // at 24, cut to 16 bytes (no zero when it fills them)
    std::string text; // at 152, cut at the record's end
    // Raw bytes by offset, written after the fields above (values of operation entries, names, ...).
    std::map<size_t, std::vector<uint8_t>> bytes;
};

class RecordingCatalog;

struct LogScript
{
    // The log; empty: the recorder's own log over its recordings (RecorderLog).
    std::vector<SimLogRecord> records;
    uint32_t stride = 256;             // bytes of each record (its size word); above 256 the rest is zero
    size_t cutBytes = 0;               // taken off the end of the reply (a cut last record)
    size_t repeat = 1;                 // the log this many times over (numbers keep counting): long logs
};

// Offsets of the values of operation entries (the client reads the same places).
namespace logoff
{
constexpr size_t USER = 24, TEXT = 152, CAMERA = 168, CAM_NAME = 170, SCHEDULE = 208;
constexpr size_t OLD = 88, NEW = 120, PAGES = 184, ARCHIVE = 184, ARCHIVE_START = 192, ARCHIVE_END = 196;
constexpr size_t WIDE_OLD = 40, WIDE_NEW = 104, MODES_OLD = 40, MODES_NEW = 124;
} // namespace logoff

// The log a recorder keeps over the recordings of `catalog` up to `now` (its clock), numbered in time order,
// each entry of one kind and one sub-kind: the power-on and the recording start two minutes before its first
// recording; the operations of SampleLog (each operation sub-kind with the values its details decode) a
// minute apart from 08:00, and its client entries from 14:00, of the day before `now`; and an event entry
// for every event of the catalogue (kinds 1, 2 and 4: alarm, motion and audio alarm, sub-kind bits 0, 1 and
// 2), at the event's start, on the channels of its kind. Nothing lies after `now`.
std::vector<SimLogRecord> RecorderLog(const RecordingCatalog& catalog, uint32_t now);

// A log with every kind and sub-kind and the odd entries a client must bear (numbers from 1, a minute apart
// from `start`):
//   power: sub-kinds 0-2 (1 with the user "admin"); record: sub-kinds 0-4;
//   operation sub-kinds 0-22 in order, with the values of the changes their details decode:
//     4 pages of groups 0, 2 and 4 (bytes 0x41, 0, 0x80, 0, 0x01);
//     9 an archive on DVD-R as AVI, channels 1, 3 and 16, from start - 3600 to start;
//     13 camera 2's name "Door" -> "Front door";
//     14 options 0 (0 -> 1), 2 (0 -> 2), 5 (0 -> 15), 13 (0 -> 1);
//     15 an on/off week: old hour 0 of Sunday, new every hour of Monday;
//     16 priority rows old 0, 1, 2, 3, 6 -> new 1, 0, 2, 3, 6;
//     17 camera 3, motion (type 2): sensitivity 0 -> 2 and the area (old: top-left cell; new: the first row);
//     18 alarm timer mode 0 -> 1 with 300 seconds, key switch off -> on with sensor 3;
//     19 schedule mode 2: "N2 + Al + M " -> none;
//     20 a week of mode numbers "Weekdays": old first byte 0x21, new first byte 0x0C;
//     21 nothing more; 22 camera 3's wide name "Gate" -> "Yard" (list name "Gate");
//   two more camera record changes: normal (type 0, profile 2, resolution 1 -> 0) and alarm (type 1: a
//     preset entry and the sensor type 0 -> 2);
//   client: sub-kinds 0-7 (user "viewer"); event: sub-kinds 0-4 on channels 1 and 16;
//   an entry of kinds operation and event together, one without a kind, an event with the time -5.
std::vector<SimLogRecord> SampleLog(uint32_t start);

// The payload of LOG_INFO_ACK for the script (RecorderLog(catalog, now) when it holds no records).
std::vector<uint8_t> BuildLogReply(const LogScript& script, const RecordingCatalog& catalog, uint32_t now);

} // namespace zrsim
