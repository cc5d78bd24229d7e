// The pacing object's hand-over of one playback AudioBlock (320 bytes of mu-law) to the connection's audio
// thread. The caller holds CDvrConnection.m_csQueue, which keeps the audio thread from being stopped.
#pragma once

#include "wintypes.h"

class CAudioThread;

// TRUE when the block was queued on the audio thread.
BOOL QueuePlayAudioBlock(CAudioThread* pAudio, const BYTE* pBlock);
