// The checks a PLAY_DATA message passes before it is queued for the playback pacing: whatever the recorder
// puts in its lengths, a queued message holds everything the pacing and the decoders later read.
#pragma once

#include "stream.h"

enum PlayMessageKind
{
    PLAY_MSG_BAD = 0,   // dropped: too short, a coded length beyond the message, an unusable description
    PLAY_MSG_VIDEO = 1, // a VideoFrameHeader and a coded frame that lies inside the message
    PLAY_MSG_AUDIO = 2, // a StreamHeader with the audio marker and one AudioBlock per channel of its mask
};

// Sorts one whole reassembled PLAY_DATA message. For a video message pInfo (may be null) receives the
// parsed description with m_dwDataLen = the coded length and m_dwFrameSize cut down to it.
PlayMessageKind CheckPlayMessage(const BYTE* pMsg, DWORD nLen, FrameInfo* pInfo);

// The u32 (little-endian, the recorder's order) at an offset of a message the caller has checked.
DWORD PlayMessageWord(const BYTE* pMsg, DWORD nOffset);
