/*
 * Sorts a playback message into audio, video or bad by holding its stated lengths against the
 * bytes received. Audio is tested first, and what IsAudioMessage does not accept is judged as
 * video. PlayMessageWord checks no bounds, so its caller must test the length beforehand.
 */
#include "playdata.h"

#include <bit>
#include <cstring>

DWORD PlayMessageWord(const BYTE* pMsg, DWORD nOffset)
{
    DWORD v;
    // Copied bytewise because the offset need not be aligned.
    memcpy(&v, pMsg + nOffset, sizeof v);
    return v;
}

PlayMessageKind CheckPlayMessage(const BYTE* pMsg, DWORD nLen, FrameInfo* pInfo)
{
    if (pMsg == nullptr || nLen < (DWORD)STREAM_HEADER_SIZE)
        return PLAY_MSG_BAD;
    if (IsAudioMessage(pMsg, nLen))
    {
        StreamHeader sh;
        if (!ReadStreamHeader(pMsg, nLen, &sh))
            return PLAY_MSG_BAD;
        // A mask of 0x5 means 2 blocks, so the message needs 64 + 2 * 320 = 704 bytes.
        const DWORD nBlocks = (DWORD)std::popcount(sh.m_dwAudioMask);
        // Every block of the mask lies inside the message (at most 32 blocks: no overflow).
        if (nBlocks == 0 || (ULONGLONG)STREAM_HEADER_SIZE + (ULONGLONG)AUDIO_BLOCK_SIZE * nBlocks > nLen)
            return PLAY_MSG_BAD;
        return PLAY_MSG_AUDIO;
    }
    if (nLen < (DWORD)VIDEO_FRAME_HEADER_SIZE)
        return PLAY_MSG_BAD;
    const DWORD nCoded = PlayMessageWord(pMsg, 28);
    // The length test above keeps this subtraction from wrapping.
    if (nCoded == 0 || nCoded > nLen - (DWORD)VIDEO_FRAME_HEADER_SIZE)
        return PLAY_MSG_BAD;
    FrameInfo info;
    memset(&info, 0, sizeof info);
    if (!ParseFrameHeader(pMsg + FRAME_DESC_OFFSET, FRAME_DESC_SIZE, &info))
        return PLAY_MSG_BAD;
    if (info.m_byChannel >= 16)
        return PLAY_MSG_BAD;
    info.m_dwDataLen = nCoded;
    if (info.m_dwFrameSize > nCoded)
        info.m_dwFrameSize = nCoded;
    // Written only once every check has passed.
    if (pInfo != nullptr)
        *pInfo = info;
    return PLAY_MSG_VIDEO;
}
