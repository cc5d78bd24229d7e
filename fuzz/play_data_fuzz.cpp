// PLAY_DATA messages of any content: the check before queueing, then every read the pacing and the decoder
// make of a message that passed it (the title, the time, the coded frame, an audio block).
#include "playdata.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    // An exact-size copy, so that the address sanitizer sees every read past the message.
    std::vector<BYTE> msg(data, data + size);
    FrameInfo info;
    const PlayMessageKind kind = CheckPlayMessage(msg.data(), (DWORD)msg.size(), &info);
    volatile BYTE sink = 0;
    if (kind == PLAY_MSG_VIDEO)
    {
        sink = sink + (BYTE)PlayMessageWord(msg.data(), 24) + (BYTE)PlayMessageWord(msg.data(), 92) + msg[56];
        for (int i = 0; i < 32; ++i)
            sink = sink + msg[96 + (size_t)i];
        std::vector<BYTE> coded(info.m_dwDataLen);
        memcpy(coded.data(), msg.data() + VIDEO_FRAME_HEADER_SIZE, info.m_dwDataLen);
        if (info.m_dwFrameSize > info.m_dwDataLen)
            __builtin_trap();
    }
    else if (kind == PLAY_MSG_AUDIO)
    {
        StreamHeader sh;
        ReadStreamHeader(msg.data(), msg.size(), &sh);
        for (DWORD i = 0; i < 32; ++i)
        {
            if (const AudioBlock* p = GetAudioBlock(msg.data(), msg.size(), i))
                sink = sink + p->m_bySamples[AUDIO_BLOCK_SIZE - 1];
        }
    }
    (void)sink;
    return 0;
}
