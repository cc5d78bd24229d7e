// The setup record generator of the simulated recorder.
#include "sim_setup_fixtures.h"

#include "sim_records.h"
#include "sim_system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace zrsim
{

namespace
{
using namespace setupfmt;

// A small deterministic generator (xorshift32): the same spec gives the same record.
class Pattern
{
public:
    // Multiplying and adding spreads neighbouring seeds apart; seed 0 starts at 0x9E3779B9.
    explicit Pattern(uint32_t seed) : m_state(seed * 2654435761u + 0x9E3779B9u)
    {
        // Shifts and XORs turn 0 into 0 for ever, so that one state is replaced.
        if (m_state == 0)
            m_state = 1;
    }
    uint32_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Takes bits 11 to 18 of the new state.
    uint8_t Byte() { return uint8_t(Next() >> 11); }
    // Gives 0 to n - 1; n must be positive. Each call advances the state once, so an added draw
    // changes the values drawn after it.
    int Below(int n) { return int(Next() % uint32_t(n)); }

private:
    uint32_t m_state;
};

// Writes fields into a record it refers to but does not own, so the record must outlive it.
// Numbers go high byte first, and the caller must pass offsets that lie inside the record.
class Writer
{
public:
    explicit Writer(std::vector<uint8_t>& r) : m_r(r) {}
    void U8(size_t off, int v) { m_r[off] = uint8_t(v); }
    void U16(size_t off, uint32_t v)
    {
        m_r[off] = uint8_t(v >> 8);
        m_r[off + 1] = uint8_t(v);
    }
    void U32(size_t off, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_r[off + size_t(i)] = uint8_t(v >> (24 - 8 * i));
    }
    // A text and its terminator; the bytes behind it keep the pattern.
    void Text(size_t off, size_t width, const std::string& s)
    {
        // One byte of the width is kept for the terminator, so a 32-byte field takes at most 31
        // bytes of text. The limit counts bytes, not characters.
        const size_t n = std::min(s.size(), width - 1);
        std::memcpy(&m_r[off], s.data(), n);
        m_r[off + n] = 0;
    }
    // UTF-16 big-endian text from UTF-8 (characters beyond U+FFFF as surrogate pairs), the slot zero-filled
    // behind it.
    void Utf16(size_t off, size_t width, const std::string& utf8)
    {
        std::fill(m_r.begin() + long(off), m_r.begin() + long(off + width), 0);
        size_t at = off;
        for (uint32_t unit : Utf16Units(utf8))
        {
            // In a 128-byte slot the last unit can start at byte 124, which leaves 126 and 127 for
            // the terminator: 63 units in all.
            if (at + 4 > off + width) // room for this unit and the terminator
                break;
            U16(at, unit);
            at += 2;
        }
    }
    static std::vector<uint32_t> Utf16Units(const std::string& utf8)
    {
        std::vector<uint32_t> units;
        for (size_t i = 0; i < utf8.size();)
        {
            const auto c = uint8_t(utf8[i]);
            // The lead byte gives the length of the sequence and the top bits of the character.
            // For the bytes C3 A9, n is 2 and cp starts as 3; the loop then makes (3 << 6) | 0x29
            // = 0xE9. The input is expected to be well-formed UTF-8.
            const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            uint32_t cp = n == 1 ? c : n == 2 ? c & 0x1Fu : n == 3 ? c & 0x0Fu : c & 0x07u;
            // The second test stops at the end of the string when its last sequence is cut short.
            for (size_t k = 1; k < n && i + k < utf8.size(); ++k)
                cp = (cp << 6) | (uint8_t(utf8[i + k]) & 0x3Fu);
            i += n;
            if (cp > 0xFFFF)
            {
                // The 20 bits above 0x10000 are split in two halves of ten. U+1F4F7 leaves 0xF4F7,
                // which gives the pair D83D DCF7.
                units.push_back(0xD800 + ((cp - 0x10000) >> 10));
                units.push_back(0xDC00 + ((cp - 0x10000) & 0x3FF));
            }
            else
                units.push_back(cp);
        }
        return units;
    }

private:
    std::vector<uint8_t>& m_r;
};

// The format must take exactly one int; results longer than 63 characters are cut.
std::string Numbered(const char* pszFormat, int n)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, pszFormat, n);
    return buf;
}

// The loop gives every channel regular values first; the special names after it replace some of
// them, so they must stay behind the loop.
void WriteDisplay(Writer& w, Pattern& p, int major, int minor)
{
    for (int ch = 0; ch < 16; ++ch)
    {
        // Below(41) gives 0 to 40, so the four colour values lie between 30 and 70.
        w.U8(8 + size_t(ch), 30 + p.Below(41));   // hue
        w.U8(24 + size_t(ch), 30 + p.Below(41));  // saturation
        w.U8(40 + size_t(ch), 30 + p.Below(41));  // contrast
        w.U8(56 + size_t(ch), 30 + p.Below(41));  // brightness
        w.U8(72 + size_t(ch), ch == 5 ? 1 : 0);   // covert
        w.Text(kCamName + 32 * size_t(ch), 32, Numbered("CAM %02d", ch + 1));
        w.Utf16(kCamNameUtf16 + 128 * size_t(ch), 128, Numbered("Camera %d", ch + 1));
        w.U8(kCamEnable + size_t(ch), 1);
    }
    // Names beyond plain capitals in both encodings: lower case, characters beyond ASCII (the text fields
    // hold UTF-8), a character beyond U+FFFF, and a UTF-16 name of the full 63 units.
    w.Text(kCamName + 32 * 2, 32, "Caméra 03");
    w.Text(kCamName + 32 * 4, 32, "gate 5");
    w.Utf16(kCamNameUtf16 + 128 * 2, 128, "카메라 3");
    w.Utf16(kCamNameUtf16 + 128 * 3, 128, "entrée 4");
    w.Utf16(kCamNameUtf16 + 128 * 4, 128, "\xF0\x9F\x93\xB7 5");
    // Sixty X, the 7, a space and one three-byte character make the 63 units, so the name ends
    // right before the terminator.
    w.Utf16(kCamNameUtf16 + 128 * 6, 128, std::string(60, 'X') + "7 \xE5\x8F\xB7"); // 63 units
    // Spot output rows, each inside its list (the values follow the format version).
    const int kSpotChoices[14] = {4, 4, 2, 2, 2, 2, 2, 4, 5, 4, 2, 2, 7, 3};
    // The remainder keeps each row inside its own list. For version 3.19 row 0 gets 22 % 4 = 2 and
    // row 12 gets 34 % 7 = 6.
    for (int k = 0; k < 14; ++k)
        w.U8(kSpotRow[k], (major + minor + k) % kSpotChoices[k]);
    w.U8(2, 0);  // NTSC
    w.U8(3, 1);  // recorder ID
    w.U32(4, 1700000000u + uint32_t(p.Below(1000000)));
}

void WriteRecordTypes(Writer& w, Pattern& p)
{
    // Each type shifts the sequence by one, so the types differ on the same channel: channel index
    // 7 of type index 2 gets 9 % 6 = 3.
    for (int t = 0; t < 6; ++t)
        for (int ch = 0; ch < 16; ++ch)
            w.U8(kResolution + 16 * size_t(t) + size_t(ch), (ch + t) % 6);
    // The two lists run in parallel: rates[i] and audio[i] belong to the same record type, so an
    // entry added to one needs its partner in the other.
    const size_t rates[] = {kAlarmRate, kMotionRate, kType4Rate, 2352 /* type 3 */, 656 /* legacy */};
    const size_t audio[] = {kAlarmAudio, kMotionAudio, kType4Audio, 2368, 672};
    for (size_t i = 0; i < 5; ++i)
    {
        for (int ch = 0; ch < 16; ++ch)
        {
            // Gives 1 to 30; a rate of 0 is left to WriteQuirks, which pairs it with audio that is
            // on.
            w.U8(rates[i] + size_t(ch), 1 + p.Below(30));
            w.U8(audio[i] + size_t(ch), p.Below(2));
        }
    }
    for (int ch = 0; ch < 16; ++ch)
    {
        w.U8(kMotionSensitivity + size_t(ch), p.Below(3));
        w.U8(kType4Sensitivity + size_t(ch), p.Below(3));
        w.U8(kType5On + size_t(ch), 1);
        w.U8(kType5Audio + size_t(ch), p.Below(2));
    }
    w.U8(kType5Days, 30);
    for (int prof = 0; prof < 4; ++prof)
    {
        // A profile takes 48 bytes, three rows of 16 channels holding 0 to 5, 1 to 30 and 0 or 1.
        // Profile index 2 starts at kProfile + 96.
        const size_t block = kProfile + 48 * size_t(prof);
        for (int ch = 0; ch < 16; ++ch)
        {
            w.U8(block + size_t(ch), p.Below(6));
            w.U8(block + 16 + size_t(ch), 1 + p.Below(30));
            w.U8(block + 32 + size_t(ch), p.Below(2));
        }
    }
    for (size_t i = 0; i < 384; ++i)
        w.U8(kMotionArea + i, p.Byte());
}

void WriteSchedule(Writer& w, Pattern& p)
{
    // Seven days of 24 hours, each with a value from 0 to 8.
    for (size_t i = 0; i < 168; ++i)
        w.U8(kSchedule + i, p.Below(9));
    static const int kFirstCodes[6] = {0, 1, 2, 4, 5, 6}; // record type 5 only in the first entry
    static const int kOtherCodes[5] = {0, 1, 2, 4, 6};
    for (int k = 0; k < 8; ++k)
    {
        const size_t block = kScheduleMode + 16 * size_t(k);
        // Holds the profile of the first entry whose code is 0; -1 means there is none yet.
        int first = -1;
        for (int e = 0; e < 4; ++e)
        {
            const int code = e == 0 ? kFirstCodes[p.Below(6)] : kOtherCodes[p.Below(5)];
            const int profile = p.Below(4);
            w.U8(block + size_t(e), code);
            w.U8(block + 6 + size_t(e), profile);
            if (first < 0 && code == 0)
                first = profile;
        }
        // With codes 1, 0, 2, 0 and profiles 3, 2, 1, 0, byte 5 gets 2. When no entry has code 0,
        // the byte keeps the pattern.
        if (first >= 0)
            w.U8(block + 5, first);
    }
}

void WriteOptionsAndAlarms(Writer& w, Pattern& p)
{
    w.U8(kWatermark, p.Below(2));
    w.U8(kOverwrite, p.Below(2));
    w.U8(kQuality, p.Below(3));
    w.U8(kNonAlarmMode, p.Below(2));
    w.U8(kNonAlarmResFps, p.Below(5));
    w.U16(kPreEventTime, uint32_t(p.Below(2)));
    w.U16(kPostEventTime, uint32_t(p.Below(100)));
    for (int in = 0; in < 16; ++in)
    {
        // Four distinct cameras (or none) per input.
        int first = p.Below(13);
        for (int e = 0; e < 4; ++e)
        {
            // first is 0 to 12, so the highest camera number is 12 + 3 + 1 = 16. Inputs 0, 3, 6
            // and so on have no fourth camera.
            w.U8(kAlarmPresetCam + 4 * size_t(in) + size_t(e), e == 3 && in % 3 == 0 ? 0 : first + e + 1);
            w.U8(kAlarmPresetAct + 4 * size_t(in) + size_t(e), p.Below(3));
            w.U16(kAlarmPreset + 8 * size_t(in) + 2 * size_t(e), 1 + uint32_t(p.Below(999)));
        }
        w.U8(kSensorType + size_t(in), p.Below(3));
        w.U8(kSensorMode + size_t(in), p.Below(3));
    }
}

void WriteSystem(Writer& w, Pattern& p)
{
    for (int ch = 0; ch < 16; ++ch)
    {
        // Four tables of sixteen two-byte values lie back to back, 32 bytes each, from 4320 up to
        // 4447.
        w.U16(4320 + 2 * size_t(ch), 1 + uint32_t(p.Below(60)));
        w.U16(4352 + 2 * size_t(ch), 1 + uint32_t(p.Below(60)));
        w.U16(4384 + 2 * size_t(ch), 1 + uint32_t(p.Below(60)));
        w.U16(4416 + 2 * size_t(ch), 1 + uint32_t(p.Below(60)));
    }
    w.U32(4452, uint32_t(p.Below(3)));
    w.U32(4460, 10);
    w.U32(10168, uint32_t(p.Below(99999)));
    w.U32(10188, 1 + uint32_t(p.Below(60)));
    w.U32(10240, 1 + uint32_t(p.Below(999)));
    w.Text(4148, 32, "time.example.net");
    w.Text(4184, 32, "pool.example.org");
    // The mail block: three addresses to notify, then the mail server.
    w.Text(3512, 128, "admin@example.com");
    w.Text(3640, 128, "operator@example.com");
    w.Text(3768, 128, "");
    w.Text(3896, 128, "smtp.example.com");
    w.U8(4024, 1);
}

// The Event pages' fields: action masks (bits 0..3 relays; some bytes carry high bits the client keeps),
// the event relay output, relay durations and modes, notification and mail flags, mail times and pictures.
void WriteEvents(Writer& w, Pattern& p)
{
    // The draw fills bits 0 to 3. Bytes 0, 7, 14 and so on up to 63 also get 0xA0, so a drawn 5
    // becomes 0xA5 there.
    for (size_t i = 0; i < 66; ++i)
        w.U8(kEventAction + i, p.Below(16) | (i % 7 == 0 ? 0xA0 : 0));
    w.U8(kEventRelay, p.Below(5));
    for (size_t o = 0; o < 4; ++o)
    {
        static const int kSeconds[10] = {5, 10, 30, 60, 90, 120, 150, 180, 210, 240};
        w.U8(kRelayDuration + o, kSeconds[p.Below(10)]);
        w.U8(kRelayMode + o, p.Below(3));
    }
    for (size_t k = 0; k < 4; ++k)
    {
        w.U8(kMailOnEvent + k, p.Below(2));
        w.U8(kNotifyOnEvent + k, p.Below(2));
    }
    w.U8(kMailOnKind5, p.Below(2));
    w.U8(kNotifyOnKind5, p.Below(2));
    w.U8(kMailOnKind3, p.Below(2));
    w.U8(kNotifyOnKind3, p.Below(2));
    for (size_t t = 0; t < 4; ++t)
    {
        // The first three times start at 0, 3 and 6. The fourth starts at 10, not 9, because byte
        // 9 holds the day, written after this loop.
        const size_t at = kMailTime + (t < 3 ? 3 * t : 10);
        w.U8(at, p.Below(24));
        w.U8(at + 1, p.Below(60));
        w.U8(at + 2, p.Below(60));
    }
    w.U8(kMailTime + 9, p.Below(7));
    for (size_t ch = 0; ch < 16; ++ch)
        w.U8(kMailAttach + ch, p.Below(2));
}

// Replaces what WriteEvents drew, so it must run later. The values fall outside the regular
// choices: relay output 9 against 0 to 4, 7 seconds, which is not in the list of durations, and
// relay mode 5 against 0 to 2.
void WriteEventQuirks(Writer& w)
{
    w.U8(kEventRelay, 9);
    w.U8(kRelayDuration + 1, 7);
    w.U8(kRelayMode + 2, 5);
    w.U8(kMailMode, 4);
    w.U8(kMailTime + 9, 12);     // no day
    w.U8(kMailTime + 10, 31);    // hour 31 of time 4
    w.U8(kNotifyOnEvent + 1, 2); // a flag that is neither 0 nor 1
    w.U8(kMailOnEvent + 2, 3);
    w.U8(kMailAttach + 5, 7);
}

// Overwrites regular fields with values out of range or at odds with each other, which is why
// MakeSetupFixture calls it after all the other writers.
void WriteQuirks(Writer& w)
{
    WriteEventQuirks(w);
    // Channels 4 and 10 are disabled but keep rates and audio in the record types and in all four
    // profiles.
    for (int ch : {3, 9})
    {
        w.U8(kCamEnable + size_t(ch), 0);
        for (size_t rate : {kAlarmRate, kMotionRate, kType4Rate})
            w.U8(rate + size_t(ch), 12);
        w.U8(kType5On + size_t(ch), 1);
        for (size_t audio : {kAlarmAudio, kMotionAudio, kType4Audio, kType5Audio})
            w.U8(audio + size_t(ch), 1);
        for (int prof = 0; prof < 4; ++prof)
        {
            w.U8(kProfile + 48 * size_t(prof) + 16 + size_t(ch), 9);
            w.U8(kProfile + 48 * size_t(prof) + 32 + size_t(ch), 1);
        }
    }
    // Channels whose rate is 0 but whose audio is on.
    w.U8(kMotionRate + 1, 0);
    w.U8(kMotionAudio + 1, 1);
    // Type 5 is switched by a flag where the other types have a rate, so here the flag is cleared.
    w.U8(kType5On + 2, 0);
    w.U8(kType5Audio + 2, 1);
    // Day index 2 at hour 5 and day index 6 at hour 23. WriteSchedule stays within 0 to 8, so the
    // 9 is the first value beyond it.
    w.U8(kSchedule + 24 * 2 + 5, 12);
    w.U8(kSchedule + 24 * 6 + 23, 9);
    w.U8(kMotionSensitivity + 4, 3);
    w.U8(kResolution + 16 * 1 + 6, 7);
    w.U8(kResolution + 16 * 2 + 7, 200);
    w.U8(kWatermark, 7);
    w.U16(kPostEventTime, 150);
    w.U8(kAlarmPresetAct + 4 * 1 + 2, 5);
    // Input index 2 names camera 4 twice, where the regular cameras of an input are distinct.
    w.U8(kAlarmPresetCam + 4 * 2 + 0, 4);
    w.U8(kAlarmPresetCam + 4 * 2 + 1, 4);
    w.U8(kSensorType + 3, 9);
    w.U8(kSensorMode + 3, 9);
    // Code 3 is in neither code list of WriteSchedule, and 9 lies above both.
    w.U8(kScheduleMode + 16 * 2 + 1, 3);
    w.U8(kScheduleMode + 16 * 3 + 2, 9);
    // Entry 0 of this block gets code 0 with profile 7, beyond the regular 0 to 3. Byte 5 is not
    // updated to match.
    w.U8(kScheduleMode + 16 * 4 + 0, 0);
    w.U8(kScheduleMode + 16 * 4 + 6, 7);
    // Display fields: colour values above 100, a covert flag of 2, spot rows beyond their lists, a text
    // name with no terminator in its 32 bytes and a UTF-16 name with none in its 128.
    w.U8(kHue + 1, 150);
    // The colour rows are 16 bytes apart, so 48 bytes past hue is the brightness row, here of
    // channel 3.
    w.U8(kHue + 48 + 2, 255);
    w.U8(kCovert + 0, 2);
    // The longest spot list has 7 choices, so 200 and more is outside each of them.
    for (int k : {0, 2, 6, 8, 9, 12, 13})
        w.U8(kSpotRow[k], 200 + k);
    for (size_t i = 0; i < 32; ++i)
        w.U8(kCamName + 32 * 15 + i, 'A' + int(i % 26));
    for (size_t i = 0; i < 64; ++i)
        w.U16(kCamNameUtf16 + 128 * 14 + 2 * i, 'a' + uint32_t(i % 26));
}
} // namespace

std::vector<std::pair<uint8_t, uint8_t>> SetupFixtureVersions()
{
    // Pairs of major and minor version. They reach each account layout of WriteSystemFixture:
    // below 3 the old table, 3.0 six accounts, 3.10 and later 27.
    return {{1, 0}, {2, 0}, {2, 2}, {2, 4}, {2, 6}, {2, 7}, {3, 0}, {3, 10}, {3, 11}, {3, 18}, {3, 19}, {4, 0}};
}

std::vector<uint8_t> MakeSetupFixture(const SetupFixtureSpec& spec)
{
    std::vector<uint8_t> r(kRecordSize);
    // The version is mixed into the seed, so records of different versions made with one seed
    // start differently; 3.19 contributes 0x0313.
    Pattern p(spec.seed ^ (uint32_t(spec.major) << 8) ^ spec.minor);
    // Everything first gets the pattern: areas no page edits must come back exactly so.
    for (uint8_t& b : r)
        b = p.Byte();
    Writer w(r);
    w.U8(0, spec.major);
    w.U8(1, spec.minor);
    // The writers draw from the same p, so their order is part of the result: moving a call or
    // adding a draw changes the values drawn after it.
    WriteDisplay(w, p, spec.major, spec.minor);
    WriteRecordTypes(w, p);
    WriteSchedule(w, p);
    WriteOptionsAndAlarms(w, p);
    WriteSystem(w, p);
    // Takes nothing from p, so changes inside it leave the draws of WriteEvents as they are.
    WriteSystemFixture(r, spec);
    WriteEvents(w, p);
    if (spec.quirks)
        WriteQuirks(w);
    return r;
}

// A shorter length cuts the end off; a longer one is filled from a fresh Pattern. Growing in two
// steps restarts that pattern and so gives other bytes than growing in one.
std::vector<uint8_t> ResizeSetupRecord(std::vector<uint8_t> record, size_t nLength, uint32_t seed)
{
    Pattern p(seed);
    const size_t old = record.size();
    record.resize(nLength);
    for (size_t i = old; i < nLength; ++i)
        record[i] = p.Byte();
    return record;
}

std::vector<uint8_t> SetupPayload(const std::vector<uint8_t>& record, bool corruptCrc)
{
    std::vector<uint8_t> payload(4 + record.size());
    uint32_t crc = SimCrc32(record.data(), record.size());
    // Flipping one bit is enough to make the CRC differ from the right one for every record.
    if (corruptCrc)
        crc ^= 0x00010000u;
    for (int i = 0; i < 4; ++i)
        payload[size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    std::copy(record.begin(), record.end(), payload.begin() + 4);
    return payload;
}

// On failure record is left untouched. The CRC covers just the bytes behind it, and any length
// that passes the CRC is accepted, so a length rule is up to the caller.
bool DecodeSetupPayload(const std::vector<uint8_t>& payload, std::vector<uint8_t>& record)
{
    // Must come first: with fewer than four bytes there is no CRC to read and size() - 4 would
    // wrap round.
    if (payload.size() < 4)
        return false;
    const uint32_t crc = (uint32_t(payload[0]) << 24) | (uint32_t(payload[1]) << 16) | (uint32_t(payload[2]) << 8) |
                         uint32_t(payload[3]);
    if (crc != SimCrc32(payload.data() + 4, payload.size() - 4))
        return false;
    record.assign(payload.begin() + 4, payload.end());
    return true;
}

} // namespace zrsim
