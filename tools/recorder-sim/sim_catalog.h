// The simulated recorder's recording catalogue: what it has recorded, and when. Every answer about stored
// recordings comes from here, so that they agree with each other: the month flags, the day index, the event
// list, the download's size and the download (and later playback) streams.
//
// The recorder's disk is a time line of recorder segments that never overlap. A segment covers the seconds
// start..end (both included, recorder times: seconds since 1970 on the recorder's clock, broken down as UTC)
// on a set of channels, with kind bits (bit k = recording kind k, 0..5) and a number the recorder gives it.
// Kinds 1, 2 and 4 are the event kinds that the event lists show. A recorder segment is recorded at `fps`
// frames per second on each of its channels; the first frame of every second is a key frame.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace zrsim
{

// Recording kinds (the bit numbers of a SegmentRecord's kind byte).
enum RecordingKind : uint8_t
{
    KIND_CONTINUOUS = 0,
    KIND_MOTION = 1,
    KIND_SENSOR = 2,
    KIND_SCHEDULE = 3,
    KIND_VIDEO_LOSS = 4,
    KIND_MANUAL = 5,
};

struct CatalogSegment
{
    uint32_t start = 0;        // first second
    uint32_t end = 0;          // last second (included)
    uint16_t channels = 0;     // bit n = wire channel n (0-based)
    uint8_t kindBits = 1;      // bit k = kind k; bits 6-7 never set by the catalogue
    uint16_t kindChannels = 0; // channels the highest kind applies to (0 = all of them)
    uint32_t number = 0;       // recorder segment number (0 = numbered by Add)
    bool audio = true;         // sound on every channel of the segment

    // The highest kind bit (0..5) set, or -1 when none is.
    int HighestKind() const;
    // The event kind (1, 2 or 4) the event lists show for it: the highest of those bits, or 0.
    int EventKind() const;
    // The channels its event happened on, as the event lists and the recorder's log name them: those of
    // kindChannels it recorded, else all of its channels.
    uint16_t EventChannels() const;
};

// One video frame of a recorded stream, in stream order.
struct RecordedFrame
{
    uint32_t sec = 0;   // frame time
    uint32_t usec = 0;  // sub-second part
    int channel = 0;    // wire channel 0..15
    uint32_t index = 0; // frame number of this channel since the segment's first second
    bool key = false;   // the first frame of each second
    const CatalogSegment* segment = nullptr;
};

// One audio tick (40 ms) of a recorded stream: the channels that carry sound then.
struct RecordedAudio
{
    uint32_t sec = 0;
    uint32_t usec = 0;
    uint16_t channels = 0;
    const CatalogSegment* segment = nullptr;
};

class RecordingCatalog
{
public:
    // Adds a segment; it must not overlap a segment already there (false then, nothing added) and must
    // have start <= end and a channel. A zero number becomes the next free one.
    bool Add(CatalogSegment segment);
    const std::vector<CatalogSegment>& Segments() const { return m_segments; }
    bool Empty() const { return m_segments.empty(); }

    // Frames per second of every channel of every segment (1..30).
    int fps = 2;

    // A few days of recordings up to `now` on the first `channels` channels: continuous recording with
    // gaps, motion, sensor and video-loss events, one segment across midnight. The same `now` gives the
    // same catalogue.
    static RecordingCatalog MakeDemo(uint32_t now, int channels, int days = 3);

    // The month reply: one 376-byte MonthRecord per year with recordings, years ascending.
    std::vector<uint8_t> MonthReply() const;
    // The day reply: a 24-byte SegmentRecord (mask, kind bits, start, end) for every segment that touches
    // the day (month 1..12, day 1..31), in time order. An impossible date gives none.
    std::vector<uint8_t> DayReply(uint32_t year, int month, int day) const;
    // The event reply of an interval search: a SegmentRecord with the event kind value (1, 2 or 4), the
    // references and the times of every segment with an event kind that meets [start, end] on `mask`.
    std::vector<uint8_t> EventReply(uint16_t mask, uint32_t start, uint32_t end) const;
    // The event a playback steps to from time t on `mask`: forward the first event that starts after t,
    // backward the last one that starts before the event t lies in (before t when t lies in none); `kind` 1,
    // 2 or 4 takes only events of that kind, any other value every event. Null when there is none.
    const CatalogSegment* StepEvent(uint16_t mask, int kind, uint32_t t, bool forward) const;
    // The references the recorder gives the event of a segment (opaque, asymmetric bytes).
    static void EventRefs(const CatalogSegment& segment, uint8_t ref1[4], uint8_t ref2[4]);

    // The parts of the recordings a request for [start, end] on `mask` covers: segments cut to the span
    // and to the mask; with `kinds` not 0 only segments that have one of those kind bits.
    std::vector<CatalogSegment> Span(uint16_t mask, uint8_t kinds, uint32_t start, uint32_t end) const;

    // Walks the frames and audio ticks of span pieces (from Span) in stream order: for each second, the
    // audio ticks and frames of the fps slots, channels ascending. The callbacks return false to stop the
    // walk early; the function returns false then.
    bool Walk(const std::vector<CatalogSegment>& pieces, const std::function<bool(const RecordedFrame&)>& onFrame,
              const std::function<bool(const RecordedAudio&)>& onAudio) const;

private:
    std::vector<CatalogSegment> m_segments; // in time order
    uint32_t m_nextNumber = 1;
};

// Broken-down UTC date of a recorder time (month 1..12, day 1..31).
void CatalogDate(uint32_t t, int* year, int* month, int* day);
// The recorder time of 00:00:00 of a date (month 1..12, day 1..31), as UTC.
uint32_t CatalogDayStart(int year, int month, int day);

} // namespace zrsim
