// Stream messages (LIVE_DATA, PLAY_DATA) and the records that carry one frame through the program.
//
// Everything inside a stream message is little-endian (the recorder's own order), unlike the packet header.
// The structures below that mirror bytes of a message or of a local file keep their exact size and offsets;
// they are read from untrusted bytes only through the functions here, which check every length first.
#pragma once

#include "protocol.h"
#include "wintypes.h"

#include <bit>
#include <cstddef>

static_assert(std::endian::native == std::endian::little, "stream records are read in the recorder's order");

// AUDIO_STREAM_MARKER (the u32 at byte 16 of an audio message; any other value there marks video),
// VIDEO_FRAME_MARK, STREAM_HEADER_SIZE, AUDIO_BLOCK_SIZE, VIDEO_FRAME_HEADER_SIZE and the reassembly
// buffer size come from protocol.h.
constexpr DWORD STREAM_BUFFER_SIZE = (DWORD)REASSEMBLY_BUFFER_SIZE;

// The frame description: the last 64 bytes of a VideoFrameHeader, which ParseFrameHeader reads.
constexpr DWORD FRAME_DESC_OFFSET = 128;
constexpr DWORD FRAME_DESC_SIZE = 64;
// A live video message: the description lies at 260..323, the coded frame follows from 324.
constexpr DWORD LIVE_FRAME_DESC_OFFSET = 260;
constexpr DWORD LIVE_VIDEO_DATA_OFFSET = 324;
// Frame types of the description: 0 is a key frame; 1 and 2 are decoded after one; others never are.
constexpr BYTE FRAME_TYPE_KEY = 0;

// The first 64 bytes of every LIVE_DATA and PLAY_DATA message.
struct StreamHeader
{
    BYTE m_byReserved0[16];
    DWORD m_dwMarker; // AUDIO_STREAM_MARKER for an audio message
    BYTE m_byReserved1[16];
    DWORD m_dwAudioMask; // audio: the channels whose AudioBlock follows (bit n = channel n)
    DWORD m_dwAudioSec;  // audio: time of the audio, seconds
    DWORD m_dwAudioUsec; // audio: sub-second part of that time, microseconds
    BYTE m_byReserved2[16];
};
static_assert(sizeof(StreamHeader) == 64);
static_assert(offsetof(StreamHeader, m_dwMarker) == 16);
static_assert(offsetof(StreamHeader, m_dwAudioMask) == 36);
static_assert(offsetof(StreamHeader, m_dwAudioSec) == 40);
static_assert(offsetof(StreamHeader, m_dwAudioUsec) == 44);

// 320 bytes of G.711 mu-law, one channel's 40 ms of sound.
struct AudioBlock
{
    BYTE m_bySamples[AUDIO_BLOCK_SIZE];
};
static_assert(sizeof(AudioBlock) == 320);

// The header the recorder puts before every coded picture (also before every frame of a local .vid file).
struct VideoFrameHeader
{
    DWORD m_dwMark; // VIDEO_FRAME_MARK
    BYTE m_byReserved0[20];
    DWORD m_dwTime;        // frame time, seconds since 1970
    DWORD m_dwCodedLength; // length of the coded frame that follows the header
    DWORD m_dwBackLink;    // written by the local file writer
    BYTE m_byReserved1[20];
    BYTE m_byTitleUnicode; // 1 = m_szTitle is UTF-16BE text
    BYTE m_byReserved2[35];
    DWORD m_dwTitleCrc;                  // CRC-32 of the 32 title bytes
    BYTE m_szTitle[32];                  // camera title
    BYTE m_byFrameDesc[FRAME_DESC_SIZE]; // the frame description ParseFrameHeader reads
};
static_assert(sizeof(VideoFrameHeader) == 192);
static_assert(offsetof(VideoFrameHeader, m_dwTime) == 24);
static_assert(offsetof(VideoFrameHeader, m_dwCodedLength) == 28);
static_assert(offsetof(VideoFrameHeader, m_dwBackLink) == 32);
static_assert(offsetof(VideoFrameHeader, m_byTitleUnicode) == 56);
static_assert(offsetof(VideoFrameHeader, m_dwTitleCrc) == 92);
static_assert(offsetof(VideoFrameHeader, m_szTitle) == 96);
static_assert(offsetof(VideoFrameHeader, m_byFrameDesc) == 128);

// The description of one frame that travels with it between threads and subsystems.
struct FrameInfo
{
    BYTE m_byChannel;    // 0..15
    BYTE m_byFrameType;  // 0 = key frame
    BYTE m_byInterlaced; // 1 = two interlaced fields
    BYTE m_byDecodeOnly; // 1 = decoded for the frames after it, its picture neither kept nor shown
    DWORD m_dwSec;          // frame time, seconds
    DWORD m_dwUsec;         // sub-second part, microseconds
    DWORD m_dwDataLen;      // bytes that follow in the FrameItem
    WORD m_wWidth;          // picture width in pixels
    WORD m_wHeight;         // picture height in pixels
    LONG m_nLiveGeneration; // live (or play) generation when the frame arrived
    BYTE m_byReserved1[8];
    BYTE m_szTitle[32];    // camera title (playback); zero when made by the link
    DWORD m_dwFrameSize;   // coded frame size, never more than the bytes present
    BYTE m_byTitleUnicode; // 1 = m_szTitle is UTF-16BE text
    BYTE m_byReserved2[3];
};
static_assert(sizeof(FrameInfo) == 72);
static_assert(offsetof(FrameInfo, m_dwDataLen) == 12);
static_assert(offsetof(FrameInfo, m_wWidth) == 16);
static_assert(offsetof(FrameInfo, m_nLiveGeneration) == 20);
static_assert(offsetof(FrameInfo, m_szTitle) == 32);
static_assert(offsetof(FrameInfo, m_dwFrameSize) == 64);
static_assert(offsetof(FrameInfo, m_byTitleUnicode) == 68);

// One frame on its way to a consumer: one heap block of the FrameInfo, the host-order copy of the last
// packet's header (PacketHeader, 16 bytes) and m_info.m_dwDataLen bytes of data (a live video item has one
// spare zero byte behind them). Made by NewFrameItem, freed by DeleteFrameItem; whoever takes it from a queue
// frees it.
struct FrameItem
{
    FrameInfo m_info;
    PacketHeader m_header;

    BYTE* GetData() { return reinterpret_cast<BYTE*>(this + 1); }
    const BYTE* GetData() const { return reinterpret_cast<const BYTE*>(this + 1); }
};
static_assert(sizeof(FrameItem) == 88);

// Reads a frame description (the 64 bytes that are VideoFrameHeader bytes 128..191) into pInfo: channel,
// frame type, interlace flag, time, coded size and picture size; the other fields stay as they were.
// Returns FALSE (pInfo untouched) when fewer than 64 bytes are given, and FALSE (pInfo filled) when the
// description cannot describe a picture: width or height 0.
BOOL ParseFrameHeader(const BYTE* pDesc, size_t nDescLen, FrameInfo* pInfo);
inline BOOL ParseFrameHeader(const BYTE* pDesc, FrameInfo* pInfo)
{
    return ParseFrameHeader(pDesc, FRAME_DESC_SIZE, pInfo);
}

// Reads the StreamHeader of a message; FALSE when the message is shorter than 64 bytes.
BOOL ReadStreamHeader(const BYTE* pMsg, size_t nLen, StreamHeader* pHeader);
// TRUE for an audio message (the marker at byte 16); a message shorter than 64 bytes is neither.
BOOL IsAudioMessage(const BYTE* pMsg, size_t nLen);

// The block of the index-th set bit of an audio message's mask (ascending channel order), or null when
// that block is not in the mask or does not lie inside the message.
const AudioBlock* GetAudioBlock(const BYTE* pMsg, size_t nLen, DWORD dwIndex);

// Reads a complete LIVE_DATA video message into pInfo (zeroed first): description at 260, data length =
// message length - 324, frame size lowered to the data present. FALSE when the message is shorter than
// 324 bytes (it carries no frame) or the description is not usable; such a message is dropped.
BOOL ParseLiveVideoMessage(const BYTE* pMsg, size_t nLen, FrameInfo* pInfo);

// Allocates a zeroed FrameItem for nDataLen data bytes plus nSpare zero bytes behind them, with
// m_info.m_dwDataLen = nDataLen. Null when the size is out of range (over STREAM_BUFFER_SIZE) or memory
// runs out. (A playback video item is NewFrameItem(message length) with the header and message copied in.)
FrameItem* NewFrameItem(DWORD nDataLen, DWORD nSpare = 0);
// Frees a block made by NewFrameItem or NewFrameInfoBlock; null is ignored.
void DeleteFrameItem(void* pItem);

// The live video item: the FrameInfo, the header copy with the channel written into flag bits 6-9 (bits
// 22-25 of word 1), the coded frame (info.m_dwDataLen bytes from pFrame) and one spare zero byte.
FrameItem* NewLiveFrameItem(const FrameInfo& info, const PacketHeader& header, const BYTE* pFrame);

// A block of a FrameInfo (with m_dwDataLen = nLen) followed by a copy of the whole message, without a
// header copy: the playback audio item. Freed by DeleteFrameItem.
FrameInfo* NewFrameInfoBlock(const BYTE* pMsg, DWORD nLen);

// The reassembly buffer of a stream: fragments of one message are appended until the packet with the last
// flag completes it. It never grows: a message that does not fit is lost whole (its later fragments are
// dropped up to and including the flagged one), and the next message starts clean.
class CStreamBuffer
{
public:
    explicit CStreamBuffer(DWORD nCapacity = STREAM_BUFFER_SIZE);
    ~CStreamBuffer();
    CStreamBuffer(const CStreamBuffer&) = delete;
    CStreamBuffer& operator=(const CStreamBuffer&) = delete;

    // Where the next nLen payload bytes go, or null when they do not fit (the message is then lost and the
    // caller reads the payload into a scratch place and drops it). Follow a non-null result with Commit.
    BYTE* GetWritePtr(DWORD nLen);
    void Commit(DWORD nLen);
    // TRUE while the current message has overflowed; cleared by Reset.
    BOOL IsOverflowed() const { return m_bOverflow; }
    // Starts a new message.
    void Reset();

    BYTE* GetData() { return m_pData; }
    const BYTE* GetData() const { return m_pData; }
    DWORD GetFill() const { return m_nFill; }
    DWORD GetCapacity() const { return m_nCapacity; }

private:
    BYTE* m_pData;
    DWORD m_nCapacity;
    DWORD m_nFill;
    BOOL m_bOverflow;
};
