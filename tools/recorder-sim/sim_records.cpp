// Records of the simulated recorder: the log-in answer and what follows it.
#include "sim_records.h"

#include "sim_setup.h"

#include "link/protocol.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace zrsim
{

namespace
{

// Writes the most significant byte first, so 83 becomes 00 00 00 53. The caller must have sized v
// to hold at + 4 bytes; nothing is checked here.
void PutBE32(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    v[at] = uint8_t(x >> 24);
    v[at + 1] = uint8_t(x >> 16);
    v[at + 2] = uint8_t(x >> 8);
    v[at + 3] = uint8_t(x);
}

// Copies at most field bytes and writes no terminator. The end of a shorter text comes from the
// zeros already in the buffer, and a text that fills the field has no terminator at all.
void PutText(std::vector<uint8_t>& v, size_t at, size_t field, const std::string& text)
{
    size_t n = std::min(text.size(), field);
    std::memcpy(v.data() + at, text.data(), n);
}

std::string Lower(std::string s)
{
    // The cast matters because tolower is undefined for negative values, which a plain char above
    // 0x7F can have.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// One bit per channel from bit 0 up: 4 channels give 0x000F. Counts of 16 and more are answered
// apart, which also keeps the shift below the width of the type.
uint16_t ChannelBits(int channels)
{
    return channels >= 16 ? 0xFFFF : uint16_t((1u << channels) - 1);
}

} // namespace

uint32_t SimCrc32(const uint8_t* data, size_t size)
{
    static uint32_t table[256];
    // The initialiser of a static local runs once, even with several threads calling, so the table
    // is complete before any caller reads it.
    static bool ready = []
    {
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i;
            // Eight rounds, one for each bit of the index: a set low bit shifts right and folds in
            // the polynomial, a clear one only shifts.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        return true;
    }();
    (void)ready;
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    // For empty input the two inversions cancel out and the result is 0.
    return crc ^ 0xFFFFFFFFu;
}

// Fills a record of the full HELLO_ACK_SIZE first and fits it to the requested size last, so the
// fixed offsets stay in range even when a script asks for a very short answer.
std::vector<uint8_t> BuildHelloAck(const HelloSettings& h, int channels, size_t size)
{
    std::vector<uint8_t> v(HELLO_ACK_SIZE, 0);
    v[offsetof(HelloAck, protocol_major_ver)] = h.protocolMajor;
    v[offsetof(HelloAck, protocol_minor_ver)] = h.protocolMinor;
    v[offsetof(HelloAck, product_number)] = h.productNumber;
    v[offsetof(HelloAck, product_major_ver)] = h.productMajor;
    v[offsetof(HelloAck, product_minor_ver)] = h.productMinor;
    v[offsetof(HelloAck, front_ver)] = h.frontVer;
    // A negative channelNum means the configured channel count is announced; zero or more
    // overrides it, so a script can announce a count the simulator does not have.
    v[offsetof(HelloAck, channel_num)] = uint8_t(h.channelNum >= 0 ? h.channelNum : channels);
    v[offsetof(HelloAck, account)] = h.account;
    std::memcpy(v.data() + offsetof(HelloAck, mac_address), h.mac.data(), 6);
    v[offsetof(HelloAck, option_flags)] = h.optionFlags;
    v[offsetof(HelloAck, relay_flags)] = h.relayFlags;
    v[offsetof(HelloAck, feature_flags)] = h.featureFlags;
    v[offsetof(HelloAck, name_flags)] = h.nameFlags;
    // Firmware entries beyond the record's component count are dropped; missing ones stay zero.
    size_t n = std::min(h.firmware.size(), FIRM_COMPONENT_COUNT);
    for (size_t i = 0; i < n; ++i)
    {
        // Names are 32 bytes apart but only 31 are copied, so the last byte stays zero and ends
        // even the longest name.
        PutText(v, offsetof(HelloAck, FirmName) + 32 * i, 31, h.firmware[i].first);
        PutBE32(v, offsetof(HelloAck, FirmVer) + 4 * i, h.firmware[i].second);
    }
    v.resize(size, 0);
    return v;
}

// The pointer decides the length: null gives the 4-byte form, otherwise the two extra values
// follow at 4 and 8.
std::vector<uint8_t> BuildNack(int32_t code, const std::array<uint32_t, 2>* extra)
{
    std::vector<uint8_t> v(extra ? 12 : 4, 0);
    PutBE32(v, 0, uint32_t(code));
    if (extra)
    {
        PutBE32(v, 4, (*extra)[0]);
        PutBE32(v, 8, (*extra)[1]);
    }
    return v;
}

std::vector<Message> BuildCameraRecords(const SimConfig& config, const Script& script,
                                        const std::vector<uint8_t>& setupRecord)
{
    std::vector<Message> out;
    // The records have room for 16 names, so a larger configured count must not reach the loops
    // below.
    const int channels = std::min(config.channels, 16);
    // The channel's name field of the record (what of it the record holds); zeros where it holds nothing.
    auto field = [&](size_t at, size_t size)
    {
        std::vector<uint8_t> f(size, 0);
        // Checked before the subtraction, which would wrap for an offset past the end. A record
        // that stops inside the field gives its part and zeros for the rest.
        if (at < setupRecord.size())
            std::copy_n(setupRecord.begin() + std::ptrdiff_t(at), std::min(size, setupRecord.size() - at), f.begin());
        return f;
    };
    std::vector<uint8_t> v(sizeof(DbChange), 0);
    for (int ch = 0; ch < 16; ++ch)
    {
        // Covert flags are written for all 16 channels; only the names stop at the configured
        // count, so this has to stand before the skip.
        v[offsetof(DbChange, m_byCovert) + size_t(ch)] = script.covert[size_t(ch)] ? 1 : 0;
        if (ch >= channels)
            continue;
        // The text up to its terminator; a field without one is sent whole.
        const std::vector<uint8_t> name = field(setupfmt::kCamName + 32 * size_t(ch), 32);
        const auto end = std::find(name.begin(), name.end(), uint8_t(0));
        std::copy(name.begin(), end, v.begin() + std::ptrdiff_t(offsetof(DbChange, m_szCamName) + 32 * size_t(ch)));
    }
    // The password is lower-cased and cut to 8 bytes; a password of 8 or more fills the field
    // without a terminator.
    PutText(v, offsetof(DbChange, m_szPassword), 8, Lower(config.password));
    out.emplace_back(DB_CHANGE, std::move(v));
    if (config.hello.nameFlags & HELLO_NAME_UNICODE)
    {
        // The UTF-16BE names, 128 bytes a channel, as the record keeps them.
        std::vector<uint8_t> names(16 * 128, 0);
        for (int ch = 0; ch < channels; ++ch)
        {
            // Unlike the text names, all 128 bytes are copied, including whatever the setup record
            // holds behind a terminator.
            const std::vector<uint8_t> name = field(setupfmt::kCamNameUtf16 + 128 * size_t(ch), 128);
            std::copy(name.begin(), name.end(), names.begin() + std::ptrdiff_t(128 * ch));
        }
        out.emplace_back(DB_CHANGE2, std::move(names));
    }
    return out;
}

bool CameraNamesDiffer(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // Cuts the name area out of a record, clamping both ends to its size. The comparison covers
    // lengths too, so a record that ends inside the names differs from a longer one even where the
    // longer one only has zeros.
    auto names = [](const std::vector<uint8_t>& r, size_t at, size_t size)
    {
        const size_t from = std::min(at, r.size());
        const size_t to = std::min(at + size, r.size());
        return std::vector<uint8_t>(r.begin() + std::ptrdiff_t(from), r.begin() + std::ptrdiff_t(to));
    };
    return names(a, setupfmt::kCamName, 16 * 32) != names(b, setupfmt::kCamName, 16 * 32) ||
           names(a, setupfmt::kCamNameUtf16, 16 * 128) != names(b, setupfmt::kCamNameUtf16, 16 * 128);
}

FrameTitle CameraTitle(const std::vector<uint8_t>& setupRecord, int channel, bool utf16Names)
{
    FrameTitle t;
    t.utf16 = utf16Names;
    // A channel outside 0 to 15 gets an empty title, but the UTF-16 mark is still set as asked.
    if (channel < 0 || channel >= 16)
        return t;
    const size_t at = utf16Names ? setupfmt::kCamNameUtf16 + 128 * size_t(channel)
                                 : setupfmt::kCamName + 32 * size_t(channel);
    // The readable bytes are limited by the 32-byte title and by the end of the setup record. When
    // the record ends before the name, this is 0 and nothing is read through the pointer below.
    const size_t have =
        at < setupRecord.size() ? std::min<size_t>(t.bytes.size(), setupRecord.size() - at) : 0;
    const uint8_t* name = setupRecord.data() + at;
    if (!utf16Names)
    {
        for (size_t i = 0; i < have && name[i] != 0; ++i)
            t.bytes[i] = name[i];
        return t;
    }
    size_t units = 0;
    // A unit ends the name only when both its bytes are zero, since 00 41 is the letter A. Testing
    // the second byte's index also ignores an odd last byte; 32 bytes give at most 16 units.
    while (2 * units + 1 < have && (name[2 * units] | name[2 * units + 1]) != 0)
        ++units;
    // The high byte comes first, and masking with 0xFC matches 0xD8 to 0xDB. If the sixteenth unit
    // is D83D, units drops from 16 to 15 and 30 bytes are copied.
    if (units > 0 && (name[2 * (units - 1)] & 0xFC) == 0xD8)
        --units; // a high surrogate whose pair does not fit
    std::copy_n(name, 2 * units, t.bytes.begin());
    return t;
}

void PutFrameTitle(uint8_t* header, const FrameTitle& title)
{
    header[56] = title.utf16 ? 1 : 0;
    std::copy(title.bytes.begin(), title.bytes.end(), header + 96);
    // The checksum covers all 32 title bytes, zero padding included, so it must be taken over the
    // whole array and not just the text. It is stored low byte first, unlike the values PutBE32
    // writes.
    const uint32_t crc = SimCrc32(title.bytes.data(), title.bytes.size());
    for (int i = 0; i < 4; ++i)
        header[92 + i] = uint8_t(crc >> (8 * i));
}

// Starts with every flag at 1 and rewrites one row of 16, one byte per channel: slot 2 covers
// bytes 32 to 47. A negative slot, or one past the table, changes nothing, as the loop condition
// tests both.
std::vector<uint8_t> BuildNetLiveChange(int slot, uint16_t channels)
{
    std::vector<uint8_t> v(NETLIVE_CH_CHANGE_SIZE, 1);
    const size_t row = size_t(slot) * 16;
    for (size_t ch = 0; ch < 16 && slot >= 0 && row + ch < v.size(); ++ch)
        v[row + ch] = (channels >> ch) & 1;
    return v;
}

std::vector<Message> BuildLoginRecords(const SimConfig& config, const Script& script, uint32_t now,
                                       const std::vector<uint8_t>* pSetupRecord)
{
    std::vector<Message> out;
    const int channels = config.channels;
    // A camera counts as present only if the script has it and the recorder has that channel: mask
    // 0xFFFF with 4 channels gives 0x000F.
    const uint16_t present = uint16_t(script.cameraMask & ChannelBits(channels));
    const std::string user = Lower(config.user);
    const std::string pass = Lower(config.password);

    // Account rights: the scripted accounts, or the one account of the simulator in its slot.
    if (!script.system.accounts.empty())
    {
        out.emplace_back(RIGHT_CHANGE, BuildRightChange(script.system.accounts));
        if (script.sendRightChange2)
            out.emplace_back(RIGHT_CHANGE2, BuildRightChange2(script.system.accounts));
    }
    else if (script.accountSlot >= 0 && script.accountSlot < 8)
    {
        // Without scripted accounts only the one slot is filled. A slot outside 0 to 7 sends no
        // RIGHT_CHANGE at all.
        std::vector<uint8_t> v(sizeof(RightChange), 0);
        int a = script.accountSlot;
        // Rights lie in rows of 8 accounts, so right 2 of account 3 is at byte 19.
        for (int r = 0; r < RIGHT_ROWS; ++r)
            v[size_t(8 * r + a)] = script.rights[size_t(r)];
        PutText(v, offsetof(RightChange, m_szName) + 32 * size_t(a), 32, user);
        PutText(v, offsetof(RightChange, m_szPassword) + 32 * size_t(a), 32, pass);
        out.emplace_back(RIGHT_CHANGE, std::move(v));
    }
    // The single account has no contents for this record, so it goes out as zeros; with scripted
    // accounts it has already been added above.
    if (script.sendRightChange2 && script.system.accounts.empty())
        out.emplace_back(RIGHT_CHANGE2, std::vector<uint8_t>(sizeof(RightChange2), 0));

    // Camera names and covert channels.
    for (Message& m : BuildCameraRecords(config, script,
                                         pSetupRecord != nullptr ? *pSetupRecord : InitialSetupRecord(script.setup)))
        out.push_back(std::move(m));

    out.emplace_back(SYS_ETC_INFO, BuildSysEtcInfo(script.system.languageNumbers, script.system.protocols));
    out.emplace_back(SYS_ETC_INFO_EX,
                     BuildSysEtcInfoEx(script.system.languageNames, script.system.protocols));
    out.emplace_back(DST_INFO, BuildDstInfo(script.system.dstPresets));
    // Uses the same slot as the account rights, so the row it restricts belongs to the account
    // described there.
    out.emplace_back(NETLIVE_CH_CHANGE, BuildNetLiveChange(script.accountSlot, script.netLive));
    out.emplace_back(RIGHT_PRESET_CHANGE, std::vector<uint8_t>(RIGHT_PRESET_CHANGE_SIZE, 1));
    {
        // One byte per channel, taken from the present mask, so a channel beyond the configured
        // count is reported as 0.
        std::vector<uint8_t> v(CAM_INFO_CHANGE_SIZE, 0);
        for (int ch = 0; ch < 16; ++ch)
            v[size_t(ch)] = (present >> ch) & 1;
        out.emplace_back(CAM_INFO_CHANGE, std::move(v));
    }
    // Sent only when the log-in answer announces the feature, so the two stay consistent.
    if (config.hello.featureFlags & HELLO_FEATURE_CAM_TYPE)
        out.emplace_back(CAM_TYPE_INFO, std::vector<uint8_t>(CAM_TYPE_INFO_MAX, 0));
    {
        std::vector<uint8_t> v(sizeof(DbUpdatable), 0);
        for (int i = 0; i < 4; ++i)
            v[size_t(i)] = 1; // relays present and off
        out.emplace_back(DB_UPDATABLE, std::move(v));
    }
    {
        std::vector<uint8_t> v(REC_STATUS_SIZE, 0);
        PutBE32(v, 4, 1); // recording
        out.emplace_back(REC_STATUS, std::move(v));
    }
    {
        std::vector<uint8_t> v(4, 0);
        // The value comes from the caller, which has already added the scripted time offset.
        PutBE32(v, 0, now);
        out.emplace_back(DVR_TIME_ACK, std::move(v));
    }

    // Scripted sizes are applied last because the code above writes at fixed offsets into
    // full-size records. A smaller size truncates, a larger one pads with zeros. The log-in code
    // adopts DB_UPDATABLE as its relay record only if its size is still the normal one.
    for (Message& m : out)
    {
        auto it = script.recordSize.find(m.first);
        if (it != script.recordSize.end())
            m.second.resize(it->second, 0);
    }
    return out;
}

// Handle looks here when the script refuses a command. For a command that yields 0 the scripted
// refusal has no effect and the request is served as usual, so a new refusable request needs its
// case here.
uint16_t RefusalFor(uint16_t request)
{
    switch (request)
    {
    case HELLO:
        return BYE48;
    case LIVE_REQ:
        return LIVE_NACK;
    case LIVE_STOP:
        return LIVE_STOP_NACK;
    case REC_ON_REQ:
        return REC_ON_NACK;
    case REC_OFF_REQ:
        return REC_OFF_NACK;
    case PLAY_ON_REQ:
    // Both ways of starting playback share one refusal, so the client cannot tell from the command
    // which of them was refused.
    case PLAY_EVENT_REQ:
        return PLAY_ON_NACK;
    case RPLAY_STOP:
        return PLAY_OFF_NACK;
    case TRANS_ON_REQ:
        return TRANS_ON_NACK;
    case TRANS_OFF_REQ:
        return TRANS_OFF_NACK; // same code as TRANS_ON_NACK, the request's direction differs
    case TRANS_DATA_REQ:
        return TRANS_ON_FAIL;
    case DB_INFO_REQ:
        return DB48_INFO_NACK;
    case DB_UPDATE_REQ:
        return DB_UPDATE_NACK;
    case FW_UPDATE_REQ:
        return FW_UPDATE_NACK;
    case FW_DATA:
        return FW_DATA_RX_FAIL;
    case PLAY_INFO_MONTH_REQ:
        return PLAY_INFO_MONTH_NACK;
    case PLAY_INFO_DAY_REQ:
        return PLAY_INFO_DAY_NACK;
    case TRANS_INFO_MONTH_REQ:
        return TRANS_INFO_MONTH_NACK;
    case TRANS_INFO_DAY_REQ:
        return TRANS_INFO_DAY_NACK;
    case A_LISTEN_REQ:
        return A_LISTEN_NACK;
    case LOG_INFO_REQ:
        return LOG_INFO_NACK;
    case STATUS_INFO_REQ:
        return STATUS_INFO_NACK;
    case INTERVAL_INFO_REQ:
        return EVENT_INFO_NACK;
    case DB_INIT_REQ:
        return DB_INIT_NACK;
    case SEND_TEST_MAIL_REQ:
        return SEND_TEST_MAIL_NACK;
    case REBOOT_REQ:
        return REBOOT_NACK;
    case SET_DB_UPDATABLE_EX:
        return SET_DB_UPDATABLE_NACK;
    default:
        return 0;
    }
}

// FragmentFor splits these kinds by the scripted fragment size and leaves others whole unless the
// script fragments everything. A kind missing here would therefore not be split in an ordinary
// fragmenting test.
bool IsReassembledKind(uint16_t command)
{
    switch (command)
    {
    case LIVE_DATA:
    case PLAY_DATA:
    case TRANS_ON_DATA:
    case DB_INFO_ACK:
    case PLAY_INFO_MONTH_ACK:
    case TRANS_INFO_MONTH_ACK:
    case PLAY_INFO_DAY_ACK:
    case TRANS_INFO_DAY_ACK:
    case EVENT_INFO_ACK:
    case LOG_INFO_ACK:
    case SYSTEM_INFO_ACK:
    case STATUS_INFO_ACK:
        return true;
    default:
        return false;
    }
}

std::vector<uint8_t> DefaultSetupRecord()
{
    // Everything but the version bytes stays zero, so the camera names read from this record are
    // empty.
    std::vector<uint8_t> v(SETUP_RECORD_SIZE, 0);
    v[0] = 0x01; // format version
    v[1] = 0x00;
    return v;
}

} // namespace zrsim
