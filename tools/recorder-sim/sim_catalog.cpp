// The recording catalogue of the simulated recorder (sim_catalog.h).
#include "sim_catalog.h"

#include <algorithm>

namespace zrsim
{

namespace
{

constexpr uint32_t kDay = 86400;

// Days since 1970-01-01 of a civil date (month 1..12).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

void CivilFromDays(int64_t z, int* y, int* m, int* d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = int(doy - (153 * mp + 2) / 5 + 1);
    *m = int(mp < 10 ? mp + 3 : mp - 9);
    *y = int(int64_t(yoe) + era * 400 + (*m <= 2));
}

int DaysInMonth(int year, int month)
{
    static const int kLen[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2)
        return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28;
    return kLen[month - 1];
}

void PutBE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

void AppendRecord(std::vector<uint8_t>& out, uint32_t mask, uint8_t kinds, const uint8_t* ref1,
                  const uint8_t* ref2, uint32_t start, uint32_t end)
{
    uint8_t rec[24] = {};
    PutBE32(rec, mask);
    rec[4] = kinds;
    if (ref1)
        std::copy(ref1, ref1 + 4, rec + 8);
    if (ref2)
        std::copy(ref2, ref2 + 4, rec + 12);
    PutBE32(rec + 16, start);
    PutBE32(rec + 20, end);
    out.insert(out.end(), rec, rec + 24);
}

} // namespace

void CatalogDate(uint32_t t, int* year, int* month, int* day)
{
    CivilFromDays(int64_t(t / kDay), year, month, day);
}

uint32_t CatalogDayStart(int year, int month, int day)
{
    return uint32_t(DaysFromCivil(year, unsigned(month), unsigned(day)) * kDay);
}

int CatalogSegment::HighestKind() const
{
    for (int k = 5; k >= 0; --k)
        if (kindBits & (1u << k))
            return k;
    return -1;
}

int CatalogSegment::EventKind() const
{
    for (int k : {4, 2, 1})
        if (kindBits & (1u << k))
            return k;
    return 0;
}

uint16_t CatalogSegment::EventChannels() const
{
    const uint16_t ch = uint16_t(kindChannels & channels);
    return ch != 0 ? ch : channels;
}

bool RecordingCatalog::Add(CatalogSegment segment)
{
    if (segment.start > segment.end || segment.channels == 0)
        return false;
    for (const CatalogSegment& s : m_segments)
        if (segment.start <= s.end && s.start <= segment.end)
            return false;
    if (segment.number == 0)
        segment.number = m_nextNumber;
    m_nextNumber = std::max(m_nextNumber, segment.number + 1);
    auto at = std::upper_bound(m_segments.begin(), m_segments.end(), segment,
                               [](const CatalogSegment& a, const CatalogSegment& b) { return a.start < b.start; });
    m_segments.insert(at, segment);
    return true;
}

RecordingCatalog RecordingCatalog::MakeDemo(uint32_t now, int channels, int days)
{
    RecordingCatalog c;
    const uint16_t all = channels >= 16 ? 0xFFFF : uint16_t((1u << channels) - 1);
    const uint16_t low = uint16_t(all & 0x000F);
    const uint32_t today = now - now % kDay;
    for (int d = days - 1; d >= 0; --d)
    {
        const uint32_t day = today - uint32_t(d) * kDay;
        auto add = [&](uint32_t from, uint32_t to, uint16_t mask, uint8_t kinds, uint16_t kindCh = 0)
        {
            if (day + from > now)
                return;
            CatalogSegment s;
            s.start = day + from;
            s.end = std::min(day + to, now);
            s.channels = mask;
            s.kindBits = kinds;
            s.kindChannels = kindCh;
            c.Add(s);
        };
        add(0 * 3600 + 30 * 60, 5 * 3600, all, 0x01);                       // night, continuous
        add(7 * 3600, 9 * 3600 + 10 * 60 - 1, all, 0x01);                   // morning
        add(9 * 3600 + 10 * 60, 9 * 3600 + 12 * 60, low, 0x03, 0x0002);      // motion on channel 2
        add(9 * 3600 + 12 * 60 + 1, 12 * 3600, all, 0x01);                  // continuous again
        add(13 * 3600, 13 * 3600 + 5 * 60, uint16_t(all & 0x0030), 0x05, 0x0010); // sensor on channel 5
        add(15 * 3600, 15 * 3600 + 30, uint16_t(all & 0x0001), 0x11, 0x0001);     // video loss on channel 1
        add(18 * 3600, 23 * 3600 + 20 * 60, all, 0x09);                     // scheduled evening
        if (d > 0)
            add(23 * 3600 + 40 * 60, kDay + 20 * 60, low, 0x21);             // manual, across midnight
    }
    return c;
}

std::vector<uint8_t> RecordingCatalog::MonthReply() const
{
    std::vector<uint8_t> out;
    int lastYear = -1;
    size_t at = 0;
    for (const CatalogSegment& s : m_segments)
    {
        for (uint32_t day = s.start / kDay; day <= s.end / kDay; ++day)
        {
            int y, m, d;
            CivilFromDays(int64_t(day), &y, &m, &d);
            if (y != lastYear)
            {
                at = out.size();
                out.resize(out.size() + 376, 0);
                PutBE32(&out[at], uint32_t(y));
                lastYear = y;
            }
            out[at + 4 + 31 * size_t(m - 1) + size_t(d - 1)] = 1;
        }
    }
    return out;
}

std::vector<uint8_t> RecordingCatalog::DayReply(uint32_t year, int month, int day) const
{
    std::vector<uint8_t> out;
    if (year < 1970 || year > 2105 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(int(year), month))
        return out;
    const uint64_t first = CatalogDayStart(int(year), month, day);
    const uint64_t last = first + kDay - 1;
    for (const CatalogSegment& s : m_segments)
        if (s.start <= last && s.end >= first)
            AppendRecord(out, s.channels, s.kindBits, nullptr, nullptr, s.start, s.end);
    return out;
}

void RecordingCatalog::EventRefs(const CatalogSegment& segment, uint8_t ref1[4], uint8_t ref2[4])
{
    const uint32_t n = segment.number;
    ref1[0] = 0xE1;
    ref1[1] = uint8_t(n);
    ref1[2] = uint8_t(n >> 8);
    ref1[3] = 0x3C;
    ref2[0] = uint8_t(segment.start);
    ref2[1] = 0x5A;
    ref2[2] = uint8_t(segment.start >> 8);
    ref2[3] = 0x07;
}

std::vector<uint8_t> RecordingCatalog::EventReply(uint16_t mask, uint32_t start, uint32_t end) const
{
    std::vector<uint8_t> out;
    for (const CatalogSegment& s : m_segments)
    {
        const uint16_t ch = uint16_t(s.channels & mask);
        const int kind = s.EventKind();
        if (kind == 0 || ch == 0 || s.start > end || s.end < start)
            continue;
        uint8_t r1[4], r2[4];
        EventRefs(s, r1, r2);
        // The event names the channels it happened on, when the recorder says which.
        uint16_t eventMask = uint16_t(s.kindChannels & ch);
        if (eventMask == 0)
            eventMask = ch;
        AppendRecord(out, eventMask, uint8_t(kind), r1, r2, s.start, s.end);
    }
    return out;
}

const CatalogSegment* RecordingCatalog::StepEvent(uint16_t mask, int kind, uint32_t t, bool forward) const
{
    auto matches = [&](const CatalogSegment& s)
    {
        const int k = s.EventKind();
        const bool anyKind = kind != 1 && kind != 2 && kind != 4;
        return k != 0 && (s.EventChannels() & mask) != 0 && (anyKind || k == kind);
    };
    if (forward)
    {
        for (const CatalogSegment& s : m_segments)
            if (s.start > t && matches(s))
                return &s;
        return nullptr;
    }
    uint32_t before = t;
    for (const CatalogSegment& s : m_segments)
        if (s.start <= t && t <= s.end && matches(s))
            before = s.start;
    for (auto it = m_segments.rbegin(); it != m_segments.rend(); ++it)
        if (it->start < before && matches(*it))
            return &*it;
    return nullptr;
}

std::vector<CatalogSegment> RecordingCatalog::Span(uint16_t mask, uint8_t kinds, uint32_t start,
                                                   uint32_t end) const
{
    std::vector<CatalogSegment> out;
    if (start > end)
        return out;
    for (const CatalogSegment& s : m_segments)
    {
        if (s.start > end || s.end < start || (s.channels & mask) == 0)
            continue;
        if (kinds != 0 && (s.kindBits & kinds) == 0)
            continue;
        CatalogSegment piece = s;
        piece.start = std::max(s.start, start);
        piece.end = std::min(s.end, end);
        piece.channels = uint16_t(s.channels & mask);
        out.push_back(piece);
    }
    return out;
}

bool RecordingCatalog::Walk(const std::vector<CatalogSegment>& pieces,
                            const std::function<bool(const RecordedFrame&)>& onFrame,
                            const std::function<bool(const RecordedAudio&)>& onAudio) const
{
    const int rate = std::clamp(fps, 1, 30);
    constexpr int kTicks = 25; // 40 ms audio ticks per second
    for (const CatalogSegment& piece : pieces)
    {
        // Frame numbers count from the whole segment's first second, so that a piece cut from its middle
        // continues the same numbering.
        const CatalogSegment* whole = &piece;
        for (const CatalogSegment& s : m_segments)
            if (s.number == piece.number)
                whole = &s;
        for (uint64_t t = piece.start; t <= piece.end; ++t)
        {
            int tick = 0;
            for (int slot = 0; slot < rate; ++slot)
            {
                const uint32_t usec = uint32_t(slot * (1000000 / rate));
                // The audio ticks that fall before this frame slot.
                for (; tick < kTicks && uint32_t(tick * 40000) <= usec; ++tick)
                {
                    if (piece.audio && onAudio)
                    {
                        RecordedAudio a{uint32_t(t), uint32_t(tick * 40000), piece.channels, whole};
                        if (!onAudio(a))
                            return false;
                    }
                }
                for (int ch = 0; ch < 16; ++ch)
                {
                    if (!(piece.channels & (1u << ch)) || !onFrame)
                        continue;
                    RecordedFrame f;
                    f.sec = uint32_t(t);
                    f.usec = usec;
                    f.channel = ch;
                    f.index = uint32_t((t - whole->start) * uint64_t(rate) + uint64_t(slot));
                    f.key = slot == 0;
                    f.segment = whole;
                    if (!onFrame(f))
                        return false;
                }
            }
            for (; tick < kTicks; ++tick)
            {
                if (piece.audio && onAudio)
                {
                    RecordedAudio a{uint32_t(t), uint32_t(tick * 40000), piece.channels, whole};
                    if (!onAudio(a))
                        return false;
                }
            }
        }
    }
    return true;
}

} // namespace zrsim
