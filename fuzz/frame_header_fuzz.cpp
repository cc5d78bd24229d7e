// Fuzz target: frame descriptions and the stream records read from recorder input.
#include "stream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FrameInfo info;
    memset(&info, 0, sizeof info);
    if (ParseFrameHeader(data, size, &info))
    {
        // A usable description always names a picture of whole 16-pixel blocks and a 20-bit size.
        if (info.m_wWidth == 0 || info.m_wHeight == 0 || info.m_wWidth % 16 != 0 ||
            info.m_dwFrameSize > 0xFFFFF || info.m_byChannel > 15 || info.m_byFrameType > 3)
            __builtin_trap();
    }

    // The same bytes as a whole stream message.
    StreamHeader header;
    ReadStreamHeader(data, size, &header);
    if (IsAudioMessage(data, size))
    {
        for (DWORD i = 0; i < 33; ++i)
        {
            const AudioBlock* block = GetAudioBlock(data, size, i);
            if (block != nullptr)
            {
                const uint8_t* p = block->m_bySamples;
                if (p < data || p + AUDIO_BLOCK_SIZE > data + size)
                    __builtin_trap();
                volatile uint8_t sink = p[AUDIO_BLOCK_SIZE - 1];
                (void)sink;
            }
        }
    }
    else if (ParseLiveVideoMessage(data, size, &info))
    {
        if (info.m_dwFrameSize > info.m_dwDataLen || LIVE_VIDEO_DATA_OFFSET + info.m_dwDataLen != size)
            __builtin_trap();
        PacketHeader ph = MakePacketHeader(LIVE_DATA, 0, FLAG_LAST_FRAGMENT);
        FrameItem* item = NewLiveFrameItem(info, ph, data + LIVE_VIDEO_DATA_OFFSET);
        if (item != nullptr && memcmp(item->GetData(), data + LIVE_VIDEO_DATA_OFFSET, info.m_dwDataLen) != 0)
            __builtin_trap();
        DeleteFrameItem(item);
    }
    return 0;
}
