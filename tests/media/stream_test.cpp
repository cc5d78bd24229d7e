// Stream records: frame descriptions, stream headers, audio blocks, live items and the reassembly buffer.
#include "stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// A frame description (VideoFrameHeader bytes 128..191).
struct Desc
{
    uint8_t b[64] = {};
    // Stores a 20-bit size low byte first: 0x12345 becomes 0x45, 0x23 and a low nibble of 1 in
    // byte 2. The high nibble of byte 2 is kept, so Size and Type can be called in either order.
    Desc& Size(uint32_t n)
    {
        b[0] = n & 0xFF;
        b[1] = (n >> 8) & 0xFF;
        b[2] = (b[2] & 0xF0) | ((n >> 16) & 0x0F);
        return *this;
    }
    // The type takes the top two bits of byte 2, so t must be 0 to 3. The mask keeps the size
    // nibble below it.
    Desc& Type(int t)
    {
        b[2] = (b[2] & 0x3F) | (t << 6);
        return *this;
    }
    // Width and height are counted in units of 16 pixels, one byte each, with the height stored
    // first: 44 and 30 stand for 704 x 480, and 255 gives the largest side, 4080.
    Desc& Picture(int w16, int h16)
    {
        b[5] = w16;
        b[4] = h16;
        return *this;
    }
    // Takes the whole byte, so a case can set the high bits as well: 0xF7 has to read back as
    // channel 7.
    Desc& Channel(uint8_t c)
    {
        b[36] = c;
        return *this;
    }
    Desc& Time(uint32_t s, uint32_t us)
    {
        StoreLE32(b + 20, s);
        StoreLE32(b + 24, us);
        return *this;
    }
    Desc& Interlaced(uint8_t v)
    {
        b[13] = v;
        return *this;
    }
};

} // namespace

TEST(ParseFrameHeader, ReadsEveryField)
{
    // The expected fields count for refused rows too: "no width" returns FALSE, yet its height of
    // 240, its size and its time are still checked.
    struct Case
    {
        const char* name;
        Desc desc;
        BOOL ok;
        uint8_t channel, type, interlaced;
        uint32_t size;
        uint16_t width, height;
    } cases[] = {
        {"key D1", Desc().Size(0x12345).Type(0).Picture(44, 30).Channel(3), TRUE, 3, 0, 0, 0x12345, 704, 480},
        {"P frame", Desc().Size(100).Type(1).Picture(22, 15).Channel(15), TRUE, 15, 1, 0, 100, 352, 240},
        {"type 3 kept", Desc().Size(1).Type(3).Picture(1, 1), TRUE, 0, 3, 0, 1, 16, 16},
        {"channel high bits ignored", Desc().Size(5).Picture(120, 68).Channel(0xF7), TRUE, 7, 0, 0, 5, 1920,
         1088},
        {"20-bit size", Desc().Size(0xFFFFF).Type(2).Picture(255, 255), TRUE, 0, 2, 0, 0xFFFFF, 4080, 4080},
        {"type bits do not reach the size", Desc().Size(0x30000).Type(3).Picture(2, 2), TRUE, 0, 3, 0,
         0x30000, 32, 32},
        {"interlaced", Desc().Size(9).Picture(44, 18).Interlaced(1), TRUE, 0, 0, 1, 9, 704, 288},
        {"no width", Desc().Size(9).Picture(0, 15), FALSE, 0, 0, 0, 9, 0, 240},
        {"no height", Desc().Size(9).Picture(22, 0), FALSE, 0, 0, 0, 9, 352, 0},
    };
    for (const Case& c : cases)
    {
        Desc d = c.desc;
        d.Time(1700000000, 999999);
        FrameInfo info;
        // A fill pattern that no row expects, so a field the parser left alone can be told from
        // one it set to zero.
        memset(&info, 0xCC, sizeof info);
        EXPECT_EQ(ParseFrameHeader(d.b, sizeof d.b, &info), c.ok) << c.name;
        EXPECT_EQ(info.m_byChannel, c.channel) << c.name;
        EXPECT_EQ(info.m_byFrameType, c.type) << c.name;
        EXPECT_EQ(info.m_byInterlaced, c.interlaced) << c.name;
        EXPECT_EQ(info.m_dwFrameSize, c.size) << c.name;
        EXPECT_EQ(info.m_wWidth, c.width) << c.name;
        EXPECT_EQ(info.m_wHeight, c.height) << c.name;
        EXPECT_EQ(info.m_dwSec, 1700000000u) << c.name;
        EXPECT_EQ(info.m_dwUsec, 999999u) << c.name;
        // Fields the description does not carry stay as they were.
        EXPECT_EQ(info.m_dwDataLen, 0xCCCCCCCCu) << c.name;
        EXPECT_EQ(info.m_nLiveGeneration, (LONG)0xCCCCCCCC) << c.name;
        EXPECT_EQ(info.m_byTitleUnicode, 0xCC) << c.name;
    }
}

TEST(ParseFrameHeader, RefusesShortOrMissingInput)
{
    Desc d;
    d.Size(10).Picture(22, 15);
    FrameInfo info;
    memset(&info, 0x5A, sizeof info);
    // One byte less than the 64 of a description. Unlike a zero width or height, which still fills
    // the fields, short or missing input must leave info wholly unwritten.
    EXPECT_FALSE(ParseFrameHeader(d.b, 63, &info));
    EXPECT_FALSE(ParseFrameHeader(nullptr, 64, &info));
    EXPECT_FALSE(ParseFrameHeader(d.b, 64, nullptr));
    for (size_t i = 0; i < sizeof info; ++i)
        ASSERT_EQ(reinterpret_cast<uint8_t*>(&info)[i], 0x5A);
}

TEST(StreamMessages, AudioMarkerAndBlocks)
{
    // Mask with channels 2, 5 and 9: three blocks, each filled with its channel number.
    std::vector<uint8_t> msg(64 + 3 * 320);
    StoreLE32(&msg[16], AUDIO_STREAM_MARKER);
    // Bits 2, 5 and 9 add up to 4 + 0x20 + 0x200 = 0x224, the mask expected below.
    StoreLE32(&msg[36], (1u << 2) | (1u << 5) | (1u << 9));
    StoreLE32(&msg[40], 1234);
    StoreLE32(&msg[44], 5678);
    const int ch[3] = {2, 5, 9};
    for (int i = 0; i < 3; ++i)
        memset(&msg[64 + 320 * i], ch[i], 320);

    EXPECT_TRUE(IsAudioMessage(msg.data(), msg.size()));
    StreamHeader h;
    ASSERT_TRUE(ReadStreamHeader(msg.data(), msg.size(), &h));
    EXPECT_EQ(h.m_dwMarker, AUDIO_STREAM_MARKER);
    EXPECT_EQ(h.m_dwAudioMask, 0x224u);
    EXPECT_EQ(h.m_dwAudioSec, 1234u);
    EXPECT_EQ(h.m_dwAudioUsec, 5678u);

    // The index counts the blocks present in the message, not channels: index 1 is the second set
    // bit, channel 5, at offset 64 + 320 = 384.
    const AudioBlock* b = GetAudioBlock(msg.data(), msg.size(), 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(b), &msg[64 + 320]);
    EXPECT_EQ(b->m_bySamples[0], 5);
    // An index past the mask's channels, or a block cut short, gives nothing.
    EXPECT_EQ(GetAudioBlock(msg.data(), msg.size(), 3), nullptr);
    // Block 2 covers bytes 704 to 1023, so a message of 1023 bytes cuts it short, while block 1
    // ends at 704 and is still whole.
    EXPECT_EQ(GetAudioBlock(msg.data(), msg.size() - 1, 2), nullptr);
    EXPECT_NE(GetAudioBlock(msg.data(), msg.size() - 1, 1), nullptr);
    EXPECT_EQ(GetAudioBlock(msg.data(), 63, 0), nullptr);

    StoreLE32(&msg[16], VIDEO_FRAME_MARK);
    EXPECT_FALSE(IsAudioMessage(msg.data(), msg.size()));
    EXPECT_FALSE(IsAudioMessage(msg.data(), 20));
    EXPECT_FALSE(ReadStreamHeader(msg.data(), 63, &h));
}

TEST(StreamMessages, LiveVideoMessageToItem)
{
    const uint32_t payload = 1000;
    std::vector<uint8_t> msg(LIVE_VIDEO_DATA_OFFSET + payload);
    Desc d;
    d.Size(5000).Type(0).Picture(44, 30).Channel(6).Time(77, 88); // announces more than arrived
    memcpy(&msg[LIVE_FRAME_DESC_OFFSET], d.b, 64);
    // Multiplying by 7 runs through all 256 byte values before repeating, so a copy shifted by a
    // few bytes would not compare equal.
    for (uint32_t i = 0; i < payload; ++i)
        msg[LIVE_VIDEO_DATA_OFFSET + i] = uint8_t(i * 7);

    FrameInfo info;
    ASSERT_TRUE(ParseLiveVideoMessage(msg.data(), msg.size(), &info));
    // The description announces 5000 bytes but 1000 arrived: both the data length and the frame
    // size must come down to what is there.
    EXPECT_EQ(info.m_dwDataLen, payload);
    EXPECT_EQ(info.m_dwFrameSize, payload);
    EXPECT_EQ(info.m_byChannel, 6);
    EXPECT_EQ(info.m_wWidth, 704);
    EXPECT_EQ(info.m_szTitle[0], 0);

    PacketHeader ph = MakePacketHeader(LIVE_DATA, 1000, FLAG_LAST_FRAGMENT);
    // All four channel bits are set first, because merely OR-ing in channel 6 would leave 15, so
    // only a real replacement reads back as 6.
    ph.m_dwWord[1] |= 0xFu << 22; // whatever the recorder had in the channel bits is replaced
    ph.m_dwWord[3] = 1700000000;
    info.m_nLiveGeneration = 4;
    FrameItem* item = NewLiveFrameItem(info, ph, msg.data() + LIVE_VIDEO_DATA_OFFSET);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_info.m_nLiveGeneration, 4);
    EXPECT_EQ((item->m_header.m_dwWord[1] >> 22) & 0xF, 6u);
    // The low 16 bits of the same word carry the packet length and must survive the change of the
    // channel bits.
    EXPECT_EQ(item->m_header.m_dwWord[1] & 0xFFFF, 1000u);
    EXPECT_EQ(item->m_header.m_dwWord[3], 1700000000u);
    EXPECT_EQ(memcmp(item->GetData(), msg.data() + LIVE_VIDEO_DATA_OFFSET, payload), 0);
    EXPECT_EQ(item->GetData()[payload], 0); // the spare byte
    DeleteFrameItem(item);

    // Exactly 324 bytes: an item without frame data.
    ASSERT_TRUE(ParseLiveVideoMessage(msg.data(), LIVE_VIDEO_DATA_OFFSET, &info));
    // The description still says 5000, but with no payload behind it both lengths become 0, and a
    // null data pointer is then accepted for the item.
    EXPECT_EQ(info.m_dwDataLen, 0u);
    EXPECT_EQ(info.m_dwFrameSize, 0u);
    item = NewLiveFrameItem(info, ph, nullptr);
    ASSERT_NE(item, nullptr);
    DeleteFrameItem(item);

    // Shorter: no frame.
    EXPECT_FALSE(ParseLiveVideoMessage(msg.data(), LIVE_VIDEO_DATA_OFFSET - 1, &info));
}

TEST(StreamMessages, ItemSizesAreBounded)
{
    EXPECT_EQ(NewFrameItem(STREAM_BUFFER_SIZE + 1), nullptr);
    // In 32 bits 0xFFFFFFFF + 1 wraps to 0, so a limit checked only after such a sum would let
    // this request through.
    EXPECT_EQ(NewFrameItem(0xFFFFFFFFu, 1), nullptr);
    FrameItem* item = NewFrameItem(16, 1);
    ASSERT_NE(item, nullptr);
    // The second argument, 1, is not counted in the data length.
    EXPECT_EQ(item->m_info.m_dwDataLen, 16u);
    DeleteFrameItem(item);
    uint8_t msg[100] = {1, 2, 3};
    FrameInfo* block = NewFrameInfoBlock(msg, sizeof msg);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->m_dwDataLen, 100u);
    // The bytes lie directly behind the FrameInfo in one allocation, so block + 1 points at the
    // copied message.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(block + 1)[2], 3);
    DeleteFrameItem(block);
    EXPECT_EQ(NewFrameInfoBlock(nullptr, 10), nullptr);
    DeleteFrameItem(nullptr);
}

TEST(StreamBuffer, OverflowLosesTheWholeMessageAndTheNextStartsClean)
{
    CStreamBuffer buf(100);
    BYTE* p = buf.GetWritePtr(60);
    ASSERT_NE(p, nullptr);
    memset(p, 1, 60);
    // GetWritePtr only hands out room; the fill level moves on Commit.
    buf.Commit(60);
    EXPECT_EQ(buf.GetFill(), 60u);
    // 41 more bytes do not fit: the message is lost, later fragments too, even small ones.
    EXPECT_EQ(buf.GetWritePtr(41), nullptr);
    EXPECT_TRUE(buf.IsOverflowed());
    // One byte would fit behind the 60 already there, but the overflow state holds until Reset,
    // and a Commit in that state adds nothing.
    EXPECT_EQ(buf.GetWritePtr(1), nullptr);
    buf.Commit(1);
    EXPECT_EQ(buf.GetFill(), 60u);
    buf.Reset();
    EXPECT_FALSE(buf.IsOverflowed());
    EXPECT_EQ(buf.GetFill(), 0u);
    // A request for exactly the capacity is allowed; only going past it overflows.
    ASSERT_NE(buf.GetWritePtr(100), nullptr);
    buf.Commit(100);
    EXPECT_EQ(buf.GetFill(), 100u);
    // Asking for zero bytes of a full buffer is no overflow: it returns the end position, not
    // null.
    EXPECT_EQ(buf.GetWritePtr(0), buf.GetData() + 100);
    EXPECT_EQ(CStreamBuffer().GetCapacity(), STREAM_BUFFER_SIZE);
}
