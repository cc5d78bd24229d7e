// The recorder's wire protocol: packet header, command codes and the fixed records that travel on the link.
//
// Self-contained (standard C++ only) so that both the client and the recorder simulator can use it.
// Every packet is a 16-byte PacketHeader followed by 0..65,535 payload bytes. The four header words and the
// multi-byte numbers inside the records below are big-endian on the wire unless a comment says otherwise;
// the records keep those numbers as they arrive and callers convert with the LoadBE / StoreBE helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// ---------------------------------------------------------------------------------------------------------
// Byte order helpers that work the same on any host.

inline uint32_t LoadBE32(const void* p)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

inline uint16_t LoadBE16(const void* p)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return uint16_t((b[0] << 8) | b[1]);
}

inline void StoreBE32(void* p, uint32_t v)
{
    uint8_t* b = static_cast<uint8_t*>(p);
    b[0] = uint8_t(v >> 24);
    b[1] = uint8_t(v >> 16);
    b[2] = uint8_t(v >> 8);
    b[3] = uint8_t(v);
}

inline void StoreBE16(void* p, uint16_t v)
{
    uint8_t* b = static_cast<uint8_t*>(p);
    b[0] = uint8_t(v >> 8);
    b[1] = uint8_t(v);
}

inline uint32_t LoadLE32(const void* p)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

inline void StoreLE32(void* p, uint32_t v)
{
    uint8_t* b = static_cast<uint8_t*>(p);
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
    b[2] = uint8_t(v >> 16);
    b[3] = uint8_t(v >> 24);
}

// Turns a 32-bit value between host order and big-endian: the value whose in-memory bytes are the
// big-endian bytes of v. Applying it twice gives v back on every host.
inline uint32_t SwapToBE32(uint32_t v)
{
    uint32_t r;
    uint8_t b[4];
    StoreBE32(b, v);
    std::memcpy(&r, b, 4);
    return r;
}

// ---------------------------------------------------------------------------------------------------------
// Sizes and limits.

constexpr uint16_t DVR_DEFAULT_PORT = 2000;
constexpr size_t PACKET_HEADER_SIZE = 16;
constexpr size_t MAX_PAYLOAD_SIZE = 65535;
constexpr uint16_t FLAG_LAST_FRAGMENT = 0x4000;           // in the high half of word 1
constexpr uint32_t FLAG_LAST_FRAGMENT_WORD = 0x40000000u; // the same bit as it sits in word 1
constexpr size_t REASSEMBLY_BUFFER_SIZE = 6266880;        // stream, download and setup-record buffers
constexpr size_t SETUP_RECORD_SIZE = 64872;
constexpr uint8_t ZR7400_PRODUCT_NUMBER = 32;
constexpr int ZR7400_MODEL_INDEX = 10;
constexpr uint32_t AUDIO_STREAM_MARKER = 0x2518F049u; // little-endian at StreamHeader offset 16
constexpr uint32_t VIDEO_FRAME_MARK = 0x20061123u;    // little-endian at VideoFrameHeader offset 0
constexpr size_t STREAM_HEADER_SIZE = 64;
constexpr size_t AUDIO_BLOCK_SIZE = 320;
constexpr size_t VIDEO_FRAME_HEADER_SIZE = 192;

// ---------------------------------------------------------------------------------------------------------
// Command codes (the 9-bit PacketHeader command). c = client to recorder, r = recorder to client.
// TRANS_OFF_REQ (c) shares its code with TRANS_ON_NACK (r); the direction tells them apart.

enum DvrCommand : uint16_t
{
    HELLO = 0x001,                 // c  HelloReq, 32 bytes
    BYE48 = 0x004,                 // c: header only; r: NackReply (reason)
    HELLO48_ACK = 0x005,           // r  HelloAck, 768 bytes
    LIVE_REQ = 0x010,              // c  u32 channel mask
    LIVE_CHANNEL_INFO = 0x011,     // r  u32: low 16 streaming, high 16 video loss
    LIVE_DATA = 0x012,             // r  stream fragments
    LIVE_NACK = 0x013,             // r  NackReply
    LIVE_STOP = 0x014,             // c  header only
    LIVE_STOP_ACK = 0x015,         // r  no payload
    LIVE_STOP_NACK = 0x016,        // r  NackReply
    AUDIO_ONOFF_REQ = 0x017,       // c  header only, audio flag = on
    SYS_ETC_INFO_EX = 0x018,       // r  SysEtcInfoEx, 3,200 bytes
    REC_ON_REQ = 0x020,            // c  header only
    REC_ON_ACK = 0x021,            // r  u32 recording state
    REC_ON_NACK = 0x022,           // r  NackReply
    REC_OFF_REQ = 0x023,           // c  header only
    REC_OFF_ACK = 0x024,           // r  u32 recording state
    REC_OFF_NACK = 0x025,          // r  NackReply
    PLAY_BACKWARD = 0x02B,         // c  header only or 24-byte position record
    PLAY_FORWARD = 0x02C,          // c  header only or 24-byte position record
    PLAY_PAUSE = 0x02D,            // c  header only
    PLAY_ON_REQ = 0x033,           // c  SegmentRecord
    PLAY_CHANNEL_INFO = 0x034,     // r  u32 channel bits
    PLAY_ON_ACK = 0x035,           // r  no payload
    PLAY_ON_NACK = 0x036,          // r  NackReply
    RPLAY_STOP = 0x037,            // c  header only
    PLAY_OFF_ACK = 0x038,          // r  no payload
    PLAY_OFF_NACK = 0x039,         // r  NackReply
    PLAY_DATA_REQ = 0x03D,         // c  u32 credit
    PLAY_DATA_FINISH = 0x03F,      // r  read and dropped
    PLAY_EVENT_REQ = 0x040,        // c  SegmentRecord
    PLAY_ABSTIME_CHANGE = 0x041,   // r  8 bytes
    PLAY_CHANNEL_CHANGE = 0x050,   // c  u32 channel mask
    TRANS_ON_REQ = 0x063,          // c  SegmentRecord
    TRANS_ON_ACK = 0x065,          // r  u32 size in KB
    TRANS_ON_NACK = 0x066,         // r  NackReply (4 or 12 bytes)
    TRANS_OFF_REQ = 0x066,         // c  header only
    TRANS_OFF_ACK = 0x068,         // r  no payload
    TRANS_OFF_NACK = 0x069,        // r  NackReply
    PLAY_STEP_FORWARD = 0x06A,     // c  16 bytes
    PLAY_STEP_BACKWARD = 0x06B,    // c  16 bytes
    DB_INFO_REQ = 0x070,           // c  header only
    DB_INFO_ACK = 0x071,           // r  fragments: u32 CRC-32, setup record
    DB48_INFO_NACK = 0x072,        // r  NackReply
    DB_UPDATE_REQ = 0x073,         // c  u32 CRC-32, setup record
    DB_UPDATE_ACK = 0x074,         // r  no payload
    DB_UPDATE_NACK = 0x075,        // r  NackReply
    DST_INFO = 0x07D,              // r  DstInfo, 1,204 bytes
    DVR_TIME_ACK = 0x07F,          // r  u32 recorder time
    FW_UPDATE_REQ = 0x090,         // c  FwUpdateReq, 56 bytes
    FW_UPDATE_ACK = 0x091,         // r  no payload
    FW_DATA = 0x092,               // c  image chunk <= 8,000 bytes, last flagged
    NETLIVE_CH_CHANGE = 0x099,     // r  928 bytes
    REC_STATUS = 0x100,            // r  16 bytes, four u32
    ALARM_NOTICE = 0x101,          // r  12 bytes
    DB_CHANGE = 0x102,             // r  DbChange, 596 bytes
    SYS_ETC_INFO = 0x103,          // r  SysEtcInfo, 320 bytes
    PLAY_INFO_MONTH_REQ = 0x104,   // c  header only
    PLAY_INFO_MONTH_ACK = 0x105,   // r  fragments of MonthRecord
    PLAY_INFO_MONTH_NACK = 0x106,  // r  NackReply
    PLAY_INFO_DAY_REQ = 0x107,     // c  DayRequest, 8 bytes
    PLAY_INFO_DAY_ACK = 0x108,     // r  fragments of SegmentRecord
    PLAY_INFO_DAY_NACK = 0x109,    // r  NackReply
    PLAY_DATA = 0x10A,             // r  stream fragments
    PLAY_ON_FAIL = 0x10B,          // r  NackReply
    PLAY_ON_DONE = 0x10C,          // r  no payload
    RIGHT_CHANGE = 0x10E,          // r  RightChange, 584 bytes
    RIGHT_CHANGE2 = 0x10F,         // r  RightChange2, 3,650 bytes
    A_LISTEN_REQ = 0x110,          // c  header only
    A_LISTEN_ACK = 0x111,          // r  no payload
    A_LISTEN_NACK = 0x112,         // r  NackReply
    A_MIKE_DATA = 0x113,           // c  one microphone block, flagged last
    A_LISTEN_STOP_REQ = 0x114,     // c  header only
    A_LISTEN_STOP_ACK = 0x115,     // r  no payload
    PTZ_CHANNEL_REQ = 0x11A,       // c  4 bytes
    PTZ_CHANNEL_ACK = 0x11B,       // r  byte 0 = result
    PTZ_MOVE_REQ = 0x11C,          // c  4 bytes
    PTZ_MOVE_STOP = 0x11D,         // c  header only
    TRANS_INFO_MONTH_REQ = 0x120,  // c  header only
    TRANS_INFO_MONTH_ACK = 0x121,  // r  fragments of MonthRecord
    TRANS_INFO_MONTH_NACK = 0x122, // r  NackReply
    TRANS_INFO_DAY_REQ = 0x123,    // c  DayRequest
    TRANS_INFO_DAY_ACK = 0x124,    // r  fragments of SegmentRecord
    TRANS_INFO_DAY_NACK = 0x125,   // r  NackReply
    TRANS_DATA_REQ = 0x126,        // c  SegmentRecord
    TRANS_ON_DATA = 0x127,         // r  download stream fragments
    TRANS_ON_DONE = 0x129,         // r  no payload
    TRANS_ON_FAIL = 0x12A,         // r  NackReply
    CAPA_CAL_CANCEL = 0x12B,       // c  header only
    FW_UPDATE_NACK = 0x130,        // r  NackReply
    FW_DATA_RX_DONE = 0x131,       // r  no payload
    FW_DATA_RX_FAIL = 0x132,       // r  NackReply
    FW_UPDATE_DONE = 0x133,        // r  no payload
    FW_UPDATE_FAIL = 0x134,        // r  NackReply
    LOG_INFO_REQ = 0x140,          // c  header only
    LOG_INFO_ACK = 0x141,          // r  fragments of log records
    LOG_INFO_NACK = 0x142,         // r  NackReply
    SYSTEM_INFO_ACK = 0x144,       // r  fragments
    SYSTEM_INFO_NACK = 0x145,      // r  NackReply
    STATUS_INFO_REQ = 0x146,       // c  header only
    STATUS_INFO_ACK = 0x147,       // r  fragments
    STATUS_INFO_NACK = 0x148,      // r  NackReply
    EVENT_INFO_ACK = 0x14A,        // r  fragments of SegmentRecord
    EVENT_INFO_NACK = 0x14B,       // r  NackReply
    INTERVAL_INFO_REQ = 0x14C,     // c  SegmentRecord
    DB_INIT_REQ = 0x150,           // c  header only
    DB_INIT_ACK = 0x151,           // r  no payload
    DB_INIT_NACK = 0x152,          // r  NackReply
    SEND_TEST_MAIL_REQ = 0x153,    // c  516 bytes
    SEND_TEST_MAIL_ACK = 0x154,    // r  no payload
    SEND_TEST_MAIL_NACK = 0x155,   // r  NackReply
    REBOOT_REQ = 0x156,            // c  header only
    REBOOT_ACK = 0x157,            // r  no payload
    REBOOT_NACK = 0x158,           // r  NackReply
    POWEROFF_ACK = 0x15A,          // r  no payload
    POWEROFF_NACK = 0x15B,         // r  NackReply
    DB_UPDATABLE = 0x15C,          // r  DbUpdatable, 8,176 bytes
    SET_DB_UPDATABLE_EX = 0x15D,   // c  DbUpdatable, 8,176 bytes
    SET_DB_UPDATABLE_ACK = 0x15E,  // r  no payload
    SET_DB_UPDATABLE_NACK = 0x15F, // r  NackReply
    CAM_INFO_CHANGE = 0x160,       // r  16 bytes
    RIGHT_PRESET_CHANGE = 0x161,   // r  58 bytes
    DB_CHANGE2 = 0x181,            // r  any size, first 4,096 kept
    CAM_TYPE_INFO = 0x190,         // r  up to 16 bytes
    KEEP_ALIVE = 0x1FF,            // c  header only, every 10 s
};

enum CommandDirection : uint8_t
{
    DIR_CLIENT = 1,   // client to recorder
    DIR_RECORDER = 2, // recorder to client
    DIR_BOTH = 3,
};

struct CommandInfo
{
    uint16_t wCode;
    const char* pszName;
    uint8_t byDirection;
};

inline constexpr CommandInfo g_commandTable[] = {
    {HELLO, "HELLO", DIR_CLIENT},
    {BYE48, "BYE48", DIR_BOTH},
    {HELLO48_ACK, "HELLO48_ACK", DIR_RECORDER},
    {LIVE_REQ, "LIVE_REQ", DIR_CLIENT},
    {LIVE_CHANNEL_INFO, "LIVE_CHANNEL_INFO", DIR_RECORDER},
    {LIVE_DATA, "LIVE_DATA", DIR_RECORDER},
    {LIVE_NACK, "LIVE_NACK", DIR_RECORDER},
    {LIVE_STOP, "LIVE_STOP", DIR_CLIENT},
    {LIVE_STOP_ACK, "LIVE_STOP_ACK", DIR_RECORDER},
    {LIVE_STOP_NACK, "LIVE_STOP_NACK", DIR_RECORDER},
    {AUDIO_ONOFF_REQ, "AUDIO_ONOFF_REQ", DIR_CLIENT},
    {SYS_ETC_INFO_EX, "SYS_ETC_INFO_EX", DIR_RECORDER},
    {REC_ON_REQ, "REC_ON_REQ", DIR_CLIENT},
    {REC_ON_ACK, "REC_ON_ACK", DIR_RECORDER},
    {REC_ON_NACK, "REC_ON_NACK", DIR_RECORDER},
    {REC_OFF_REQ, "REC_OFF_REQ", DIR_CLIENT},
    {REC_OFF_ACK, "REC_OFF_ACK", DIR_RECORDER},
    {REC_OFF_NACK, "REC_OFF_NACK", DIR_RECORDER},
    {PLAY_BACKWARD, "PLAY_BACKWARD", DIR_CLIENT},
    {PLAY_FORWARD, "PLAY_FORWARD", DIR_CLIENT},
    {PLAY_PAUSE, "PLAY_PAUSE", DIR_CLIENT},
    {PLAY_ON_REQ, "PLAY_ON_REQ", DIR_CLIENT},
    {PLAY_CHANNEL_INFO, "PLAY_CHANNEL_INFO", DIR_RECORDER},
    {PLAY_ON_ACK, "PLAY_ON_ACK", DIR_RECORDER},
    {PLAY_ON_NACK, "PLAY_ON_NACK", DIR_RECORDER},
    {RPLAY_STOP, "RPLAY_STOP", DIR_CLIENT},
    {PLAY_OFF_ACK, "PLAY_OFF_ACK", DIR_RECORDER},
    {PLAY_OFF_NACK, "PLAY_OFF_NACK", DIR_RECORDER},
    {PLAY_DATA_REQ, "PLAY_DATA_REQ", DIR_CLIENT},
    {PLAY_DATA_FINISH, "PLAY_DATA_FINISH", DIR_RECORDER},
    {PLAY_EVENT_REQ, "PLAY_EVENT_REQ", DIR_CLIENT},
    {PLAY_ABSTIME_CHANGE, "PLAY_ABSTIME_CHANGE", DIR_RECORDER},
    {PLAY_CHANNEL_CHANGE, "PLAY_CHANNEL_CHANGE", DIR_CLIENT},
    {TRANS_ON_REQ, "TRANS_ON_REQ", DIR_CLIENT},
    {TRANS_ON_ACK, "TRANS_ON_ACK", DIR_RECORDER},
    {TRANS_ON_NACK, "TRANS_ON_NACK", DIR_RECORDER},
    {TRANS_OFF_REQ, "TRANS_OFF_REQ", DIR_CLIENT},
    {TRANS_OFF_ACK, "TRANS_OFF_ACK", DIR_RECORDER},
    {TRANS_OFF_NACK, "TRANS_OFF_NACK", DIR_RECORDER},
    {PLAY_STEP_FORWARD, "PLAY_STEP_FORWARD", DIR_CLIENT},
    {PLAY_STEP_BACKWARD, "PLAY_STEP_BACKWARD", DIR_CLIENT},
    {DB_INFO_REQ, "DB_INFO_REQ", DIR_CLIENT},
    {DB_INFO_ACK, "DB_INFO_ACK", DIR_RECORDER},
    {DB48_INFO_NACK, "DB48_INFO_NACK", DIR_RECORDER},
    {DB_UPDATE_REQ, "DB_UPDATE_REQ", DIR_CLIENT},
    {DB_UPDATE_ACK, "DB_UPDATE_ACK", DIR_RECORDER},
    {DB_UPDATE_NACK, "DB_UPDATE_NACK", DIR_RECORDER},
    {DST_INFO, "DST_INFO", DIR_RECORDER},
    {DVR_TIME_ACK, "DVR_TIME_ACK", DIR_RECORDER},
    {FW_UPDATE_REQ, "FW_UPDATE_REQ", DIR_CLIENT},
    {FW_UPDATE_ACK, "FW_UPDATE_ACK", DIR_RECORDER},
    {FW_DATA, "FW_DATA", DIR_CLIENT},
    {NETLIVE_CH_CHANGE, "NETLIVE_CH_CHANGE", DIR_RECORDER},
    {REC_STATUS, "REC_STATUS", DIR_RECORDER},
    {ALARM_NOTICE, "ALARM_NOTICE", DIR_RECORDER},
    {DB_CHANGE, "DB_CHANGE", DIR_RECORDER},
    {SYS_ETC_INFO, "SYS_ETC_INFO", DIR_RECORDER},
    {PLAY_INFO_MONTH_REQ, "PLAY_INFO_MONTH_REQ", DIR_CLIENT},
    {PLAY_INFO_MONTH_ACK, "PLAY_INFO_MONTH_ACK", DIR_RECORDER},
    {PLAY_INFO_MONTH_NACK, "PLAY_INFO_MONTH_NACK", DIR_RECORDER},
    {PLAY_INFO_DAY_REQ, "PLAY_INFO_DAY_REQ", DIR_CLIENT},
    {PLAY_INFO_DAY_ACK, "PLAY_INFO_DAY_ACK", DIR_RECORDER},
    {PLAY_INFO_DAY_NACK, "PLAY_INFO_DAY_NACK", DIR_RECORDER},
    {PLAY_DATA, "PLAY_DATA", DIR_RECORDER},
    {PLAY_ON_FAIL, "PLAY_ON_FAIL", DIR_RECORDER},
    {PLAY_ON_DONE, "PLAY_ON_DONE", DIR_RECORDER},
    {RIGHT_CHANGE, "RIGHT_CHANGE", DIR_RECORDER},
    {RIGHT_CHANGE2, "RIGHT_CHANGE2", DIR_RECORDER},
    {A_LISTEN_REQ, "A_LISTEN_REQ", DIR_CLIENT},
    {A_LISTEN_ACK, "A_LISTEN_ACK", DIR_RECORDER},
    {A_LISTEN_NACK, "A_LISTEN_NACK", DIR_RECORDER},
    {A_MIKE_DATA, "A_MIKE_DATA", DIR_CLIENT},
    {A_LISTEN_STOP_REQ, "A_LISTEN_STOP_REQ", DIR_CLIENT},
    {A_LISTEN_STOP_ACK, "A_LISTEN_STOP_ACK", DIR_RECORDER},
    {PTZ_CHANNEL_REQ, "PTZ_CHANNEL_REQ", DIR_CLIENT},
    {PTZ_CHANNEL_ACK, "PTZ_CHANNEL_ACK", DIR_RECORDER},
    {PTZ_MOVE_REQ, "PTZ_MOVE_REQ", DIR_CLIENT},
    {PTZ_MOVE_STOP, "PTZ_MOVE_STOP", DIR_CLIENT},
    {TRANS_INFO_MONTH_REQ, "TRANS_INFO_MONTH_REQ", DIR_CLIENT},
    {TRANS_INFO_MONTH_ACK, "TRANS_INFO_MONTH_ACK", DIR_RECORDER},
    {TRANS_INFO_MONTH_NACK, "TRANS_INFO_MONTH_NACK", DIR_RECORDER},
    {TRANS_INFO_DAY_REQ, "TRANS_INFO_DAY_REQ", DIR_CLIENT},
    {TRANS_INFO_DAY_ACK, "TRANS_INFO_DAY_ACK", DIR_RECORDER},
    {TRANS_INFO_DAY_NACK, "TRANS_INFO_DAY_NACK", DIR_RECORDER},
    {TRANS_DATA_REQ, "TRANS_DATA_REQ", DIR_CLIENT},
    {TRANS_ON_DATA, "TRANS_ON_DATA", DIR_RECORDER},
    {TRANS_ON_DONE, "TRANS_ON_DONE", DIR_RECORDER},
    {TRANS_ON_FAIL, "TRANS_ON_FAIL", DIR_RECORDER},
    {CAPA_CAL_CANCEL, "CAPA_CAL_CANCEL", DIR_CLIENT},
    {FW_UPDATE_NACK, "FW_UPDATE_NACK", DIR_RECORDER},
    {FW_DATA_RX_DONE, "FW_DATA_RX_DONE", DIR_RECORDER},
    {FW_DATA_RX_FAIL, "FW_DATA_RX_FAIL", DIR_RECORDER},
    {FW_UPDATE_DONE, "FW_UPDATE_DONE", DIR_RECORDER},
    {FW_UPDATE_FAIL, "FW_UPDATE_FAIL", DIR_RECORDER},
    {LOG_INFO_REQ, "LOG_INFO_REQ", DIR_CLIENT},
    {LOG_INFO_ACK, "LOG_INFO_ACK", DIR_RECORDER},
    {LOG_INFO_NACK, "LOG_INFO_NACK", DIR_RECORDER},
    {SYSTEM_INFO_ACK, "SYSTEM_INFO_ACK", DIR_RECORDER},
    {SYSTEM_INFO_NACK, "SYSTEM_INFO_NACK", DIR_RECORDER},
    {STATUS_INFO_REQ, "STATUS_INFO_REQ", DIR_CLIENT},
    {STATUS_INFO_ACK, "STATUS_INFO_ACK", DIR_RECORDER},
    {STATUS_INFO_NACK, "STATUS_INFO_NACK", DIR_RECORDER},
    {EVENT_INFO_ACK, "EVENT_INFO_ACK", DIR_RECORDER},
    {EVENT_INFO_NACK, "EVENT_INFO_NACK", DIR_RECORDER},
    {INTERVAL_INFO_REQ, "INTERVAL_INFO_REQ", DIR_CLIENT},
    {DB_INIT_REQ, "DB_INIT_REQ", DIR_CLIENT},
    {DB_INIT_ACK, "DB_INIT_ACK", DIR_RECORDER},
    {DB_INIT_NACK, "DB_INIT_NACK", DIR_RECORDER},
    {SEND_TEST_MAIL_REQ, "SEND_TEST_MAIL_REQ", DIR_CLIENT},
    {SEND_TEST_MAIL_ACK, "SEND_TEST_MAIL_ACK", DIR_RECORDER},
    {SEND_TEST_MAIL_NACK, "SEND_TEST_MAIL_NACK", DIR_RECORDER},
    {REBOOT_REQ, "REBOOT_REQ", DIR_CLIENT},
    {REBOOT_ACK, "REBOOT_ACK", DIR_RECORDER},
    {REBOOT_NACK, "REBOOT_NACK", DIR_RECORDER},
    {POWEROFF_ACK, "POWEROFF_ACK", DIR_RECORDER},
    {POWEROFF_NACK, "POWEROFF_NACK", DIR_RECORDER},
    {DB_UPDATABLE, "DB_UPDATABLE", DIR_RECORDER},
    {SET_DB_UPDATABLE_EX, "SET_DB_UPDATABLE_EX", DIR_CLIENT},
    {SET_DB_UPDATABLE_ACK, "SET_DB_UPDATABLE_ACK", DIR_RECORDER},
    {SET_DB_UPDATABLE_NACK, "SET_DB_UPDATABLE_NACK", DIR_RECORDER},
    {CAM_INFO_CHANGE, "CAM_INFO_CHANGE", DIR_RECORDER},
    {RIGHT_PRESET_CHANGE, "RIGHT_PRESET_CHANGE", DIR_RECORDER},
    {DB_CHANGE2, "DB_CHANGE2", DIR_RECORDER},
    {CAM_TYPE_INFO, "CAM_TYPE_INFO", DIR_RECORDER},
    {KEEP_ALIVE, "KEEP_ALIVE", DIR_CLIENT},
};

// The name of a command as seen in the given direction (DIR_CLIENT for requests the recorder receives,
// DIR_RECORDER for what the client receives); nullptr for a code without a name in that direction.
inline const char* CommandName(uint16_t wCode, uint8_t byDirection)
{
    for (const CommandInfo& info : g_commandTable)
    {
        if (info.wCode == wCode && (info.byDirection & byDirection) != 0)
        {
            return info.pszName;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// PacketHeader: four 32-bit words, kept in host order in memory and big-endian on the wire.
//   word 0: bits 0-2 a value the client leaves 0; bit 3 the audio flag; bits 4-6 zero when sent; bits 7-15
//           the command; bits 16-31 zero when sent. A received header is read for its audio flag and its
//           command only: bits 0-2, 4-6 and 16-31 are not looked at.
//   word 1: bits 0-15 the payload size; bits 16-31 the flags (FLAG_LAST_FRAGMENT 0x4000).
//   word 2: zero when sent, not read.   word 3: zero when sent; in LIVE_DATA the recorder's time.

struct PacketHeader
{
    uint32_t m_dwWord[4];

    uint16_t Command() const { return uint16_t((m_dwWord[0] & 0xFFFFu) >> 7); }
    bool Audio() const { return (m_dwWord[0] & 0x8u) != 0; }
    uint16_t PayloadSize() const { return uint16_t(m_dwWord[1] & 0xFFFFu); }
    uint16_t Flags() const { return uint16_t(m_dwWord[1] >> 16); }
    bool IsLastFragment() const { return (Flags() & FLAG_LAST_FRAGMENT) != 0; }
    uint32_t Time() const { return m_dwWord[3]; }
};
static_assert(sizeof(PacketHeader) == PACKET_HEADER_SIZE);

// A fresh header in host order, as the client builds it: word 0 holds only code << 7 (+ 8 with audio).
inline PacketHeader MakePacketHeader(uint16_t wCommand, uint16_t wPayloadSize, uint16_t wFlags = 0,
                                     bool bAudio = false)
{
    PacketHeader h{};
    h.m_dwWord[0] = (uint32_t(wCommand & 0x1FF) << 7) | (bAudio ? 0x8u : 0u);
    h.m_dwWord[1] = (uint32_t(wFlags) << 16) | wPayloadSize;
    return h;
}

// Writes the header's 16 wire bytes (big-endian words).
inline void EncodePacketHeader(const PacketHeader& h, uint8_t* pOut)
{
    for (int i = 0; i < 4; ++i)
    {
        StoreBE32(pOut + 4 * i, h.m_dwWord[i]);
    }
}

// Reads 16 wire bytes into a host-order header.
inline PacketHeader DecodePacketHeader(const uint8_t* pIn)
{
    PacketHeader h;
    for (int i = 0; i < 4; ++i)
    {
        h.m_dwWord[i] = LoadBE32(pIn + 4 * i);
    }
    return h;
}

// Turns the four words between host and network order in place (what SendPacket does to its caller's
// header and what the receive thread does right after reading one).
inline void SwapPacketHeader(PacketHeader& h)
{
    for (uint32_t& w : h.m_dwWord)
    {
        w = SwapToBE32(w);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Records. Packed; offsets fixed by static_asserts. Multi-byte numbers are big-endian as received unless
// noted (HelloAck's FirmVer is turned to host order by the client once it has it whole).

#pragma pack(push, 1)

// NackReply: payload of every ..._NACK / ..._FAIL and of BYE48 from the recorder.
struct NackReply
{
    uint8_t m_byCode[4];  // i32 BE error code
    uint8_t m_byExtra[8]; // two u32 BE values, in a payload of 12 bytes or more (TRANS_ON_NACK 87)
};
static_assert(sizeof(NackReply) == 12);

constexpr int32_t NACK_NO_PAYLOAD = -100;
constexpr int32_t NACK_RECEIVE_FAILED = -99;
constexpr int32_t NACK_NO_DATA = 83;

// Error code of a refusal payload of n bytes: -100 for an empty payload; a payload shorter than 4 bytes
// counts its missing bytes as zero.
inline int32_t NackCodeFromPayload(const uint8_t* p, size_t n)
{
    if (n == 0)
    {
        return NACK_NO_PAYLOAD;
    }
    uint8_t code[4] = {0, 0, 0, 0};
    std::memcpy(code, p, n < 4 ? n : 4);
    return int32_t(LoadBE32(code));
}

// HelloReq: the HELLO payload. User ID and password lower-cased, zero filled, not terminated when 16 long.
struct HelloReq
{
    char m_szUserID[16];
    char m_szPassword[16];
};
static_assert(sizeof(HelloReq) == 32);

constexpr size_t HELLO_ACK_SIZE = 768;
constexpr size_t FIRM_COMPONENT_COUNT = 20;

// HelloAck: the HELLO48_ACK payload, kept whole by the client.
struct HelloAck
{
    uint8_t protocol_major_ver;              // 0
    uint8_t protocol_minor_ver;              // 1
    uint8_t product_number;                  // 2: 32 = ZR7400
    uint8_t product_major_ver;               // 3
    uint8_t product_minor_ver;               // 4
    uint8_t front_ver;                       // 5
    uint8_t channel_num;                     // 6: 4, 7, 8 or 16
    uint8_t account;                         // 7: level of the logged-in account (0 = full)
    uint8_t mac_address[6];                  // 8
    uint8_t reserved14[2];                   // 14
    uint8_t option_flags;                    // 16: bit 3 channel masks, bit 6 free password
    uint8_t relay_flags;                     // 17: bits 4-5 relay type
    uint8_t reserved18[12];                  // 18
    uint8_t feature_flags;                   // 30: bit 1 camera types, bit 2 listen, bit 3 setup feature
    uint8_t name_flags;                      // 31: bit 5 UTF-16BE camera names
    uint8_t reserved32[16];                  // 32
    char FirmName[FIRM_COMPONENT_COUNT][32]; // 48: component names
    uint32_t FirmVer[FIRM_COMPONENT_COUNT];  // 688: build times, BE on the wire
};
static_assert(sizeof(HelloAck) == HELLO_ACK_SIZE);
static_assert(offsetof(HelloAck, channel_num) == 6);
static_assert(offsetof(HelloAck, mac_address) == 8);
static_assert(offsetof(HelloAck, option_flags) == 16);
static_assert(offsetof(HelloAck, relay_flags) == 17);
static_assert(offsetof(HelloAck, feature_flags) == 30);
static_assert(offsetof(HelloAck, name_flags) == 31);
static_assert(offsetof(HelloAck, FirmName) == 48);
static_assert(offsetof(HelloAck, FirmVer) == 688);

// FwUpdateReq: the FW_UPDATE_REQ payload, asking the recorder to take a new image of one firmware component.
// The image follows as FW_DATA packets of at most FW_CHUNK_SIZE bytes, the last one flagged.
struct FwUpdateReq
{
    uint8_t m_byZero0[4];  // 0: u32 0
    uint8_t m_byTime[4];   // 4: u32 BE build time of the image (seconds since 1970)
    uint8_t m_byZero8[8];  // 8
    uint8_t m_byType;      // 16: component type (index into HelloAck's FirmName)
    uint8_t m_byZero17[3]; // 17
    uint8_t m_byFlag;      // 20: 0
    char m_szName[32];     // 21: image name, zero-filled
    uint8_t m_byZero53[3]; // 53
};
static_assert(sizeof(FwUpdateReq) == 56);
static_assert(offsetof(FwUpdateReq, m_byType) == 16);
static_assert(offsetof(FwUpdateReq, m_szName) == 21);
constexpr size_t FW_CHUNK_SIZE = 8000;

// Bits of the HelloAck flag bytes.
constexpr uint8_t HELLO_OPTION_CHANNEL_MASK = 0x08;  // option_flags bit 3
constexpr uint8_t HELLO_OPTION_FREE_PASSWORD = 0x40; // option_flags bit 6
constexpr int HELLO_RELAY_TYPE_SHIFT = 4;            // relay_flags bits 4-5
constexpr uint8_t HELLO_FEATURE_CAM_TYPE = 0x02;     // feature_flags bit 1
constexpr uint8_t HELLO_FEATURE_LISTEN = 0x04;       // feature_flags bit 2
constexpr uint8_t HELLO_FEATURE_SETUP = 0x08;        // feature_flags bit 3
constexpr uint8_t HELLO_NAME_UNICODE = 0x20;         // name_flags bit 5

// Account rights, rows of RightChange / RightChange2.
constexpr int RIGHT_ROWS = 9;
constexpr int RIGHT_ROW_RECORD = 0;
constexpr int RIGHT_ROW_SETUP = 1;
constexpr int RIGHT_ROW_SEARCH = 2;
constexpr int RIGHT_ROW_BACKUP = 3;
constexpr int RIGHT_ROW_PTZ = 4;
constexpr int RIGHT_ROW_COVERT = 5;
constexpr int RIGHT_ROW_LOGIN = 6;
constexpr int RIGHT_ROW_SYSTEM = 7;
constexpr int RIGHT_ROW_LOGIN2 = 8;

// RightChange: RIGHT_CHANGE payload, the first 8 accounts.
struct RightChange
{
    uint8_t m_byRights[RIGHT_ROWS][8]; // row r, account a
    char m_szName[8][32];
    char m_szPassword[8][32];
};
static_assert(sizeof(RightChange) == 584);
static_assert(offsetof(RightChange, m_szName) == 72);
static_assert(offsetof(RightChange, m_szPassword) == 328);

// RightChange2: RIGHT_CHANGE2 payload, 50 further accounts.
struct RightChange2
{
    uint8_t m_byRights[RIGHT_ROWS][50];
    char m_szName[50][32];
    char m_szPassword[50][32];
};
static_assert(sizeof(RightChange2) == 3650);
static_assert(offsetof(RightChange2, m_szName) == 450);
static_assert(offsetof(RightChange2, m_szPassword) == 2050);

// DbChange: DB_CHANGE payload, camera names and covert channels.
struct DbChange
{
    uint8_t m_byValue[4];   // u32 BE
    uint8_t m_byCovert[16]; // 1 = covert
    char m_szCamName[16][32];
    char m_szPassword[8]; // account password (old firmware generation)
    char archive_pass[8];
    uint8_t reserved548[48];
};
static_assert(sizeof(DbChange) == 596);
static_assert(offsetof(DbChange, m_byCovert) == 4);
static_assert(offsetof(DbChange, m_szCamName) == 20);
static_assert(offsetof(DbChange, m_szPassword) == 532);
static_assert(offsetof(DbChange, archive_pass) == 540);

// SysEtcInfo: SYS_ETC_INFO payload, opaque to the link.
struct SysEtcInfo
{
    uint8_t m_byData[320];
};
static_assert(sizeof(SysEtcInfo) == 320);

// SysEtcInfoEx: SYS_ETC_INFO_EX payload; two tables of 64 names of 16 bytes.
struct SysEtcInfoEx
{
    uint8_t reserved0[1024];
    char m_szName1[64][16]; // 1,024
    uint8_t reserved2048[64];
    char m_szName2[64][16]; // 2,112
    uint8_t reserved3136[64];
};
static_assert(sizeof(SysEtcInfoEx) == 3200);
static_assert(offsetof(SysEtcInfoEx, m_szName1) == 1024);
static_assert(offsetof(SysEtcInfoEx, m_szName2) == 2112);

// DstInfo: DST_INFO payload.
struct DstInfo
{
    uint8_t m_byCount[4]; // u32 BE count of presets
    uint8_t m_byPreset[100][12];
};
static_assert(sizeof(DstInfo) == 1204);

// DbUpdatable: DB_UPDATABLE and SET_DB_UPDATABLE_EX payload.
struct DbUpdatable
{
    uint8_t m_byRelay[4]; // relay 1..4: 0 disabled, 1 off, 2 on
    uint8_t m_byRest[8172];
};
static_assert(sizeof(DbUpdatable) == 8176);

// Smaller recorder records.
constexpr size_t CAM_INFO_CHANGE_SIZE = 16;     // one byte per channel, non-zero = camera present
constexpr size_t CAM_TYPE_INFO_MAX = 16;        // camera type 0..3 per channel
constexpr size_t NETLIVE_CH_CHANGE_SIZE = 928;  // 58 accounts x 16 channels
constexpr size_t RIGHT_PRESET_CHANGE_SIZE = 58; // per account
constexpr size_t DB_CHANGE2_KEPT = 4096;
constexpr size_t ALARM_NOTICE_SIZE = 12;
constexpr size_t REC_STATUS_SIZE = 16;

// SegmentRecord: payload of the playback, event-search and download requests and record of the day and
// event replies (all fields u32 BE).
struct SegmentRecord
{
    uint8_t m_byChannelMask[4];
    uint8_t m_byKinds[4];
    uint8_t m_byRef1[4]; // recorder references, echoed back unchanged
    uint8_t m_byRef2[4];
    uint8_t m_byStart[4];
    uint8_t m_byEnd[4];
};
static_assert(sizeof(SegmentRecord) == 24);

// MonthRecord: reply record of the month requests: u32 BE year, then 12 x 31 day flags.
struct MonthRecord
{
    uint8_t m_byYear[4];
    uint8_t m_byDay[12][31];
};
static_assert(sizeof(MonthRecord) == 376);

// DayRequest: payload of the two day-index requests.
struct DayRequest
{
    uint8_t m_byYear[4]; // u32 BE
    uint8_t m_byMonth;   // 1..12
    uint8_t m_byDay;     // 1..31
    uint8_t m_byZero[2];
};
static_assert(sizeof(DayRequest) == 8);

// StatusInfoReply: payload of STATUS_INFO_ACK. The four words are u32 BE on the wire; the client turns them
// to host order once it has copied the block. A 16-byte reply ends after the words (no device part).
constexpr size_t STATUS_INFO_BASE_SIZE = 16;
constexpr size_t STATUS_INFO_FULL_SIZE = 28;
constexpr int STATUS_DEVICE_SLOTS = 4;
struct StatusInfoReply
{
    uint32_t m_dwRecChannels;                     // 0: bit ch = channel ch + 1 shows the recording state
    uint32_t m_dwRecState;                        // 4: recording state 0..5
    uint32_t m_dwDiskSizeMB;                      // 8: disk size in MB
    uint32_t m_dwDiskPartMB;                      // 12: a part of the disk size in MB
    uint8_t m_byDevPresent[STATUS_DEVICE_SLOTS];  // 16: slot present when not 0
    uint8_t m_byDevValue[STATUS_DEVICE_SLOTS];    // 20: a number per slot, 0 = none
    uint8_t m_byDevState[STATUS_DEVICE_SLOTS];    // 24: state 0..2 per slot
};
static_assert(sizeof(StatusInfoReply) == STATUS_INFO_FULL_SIZE);
static_assert(offsetof(StatusInfoReply, m_byDevPresent) == STATUS_INFO_BASE_SIZE);
static_assert(offsetof(StatusInfoReply, m_byDevState) == 24);

#pragma pack(pop)
