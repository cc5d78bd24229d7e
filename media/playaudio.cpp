/*
 * Hands a block to the audio thread's queue, or answers FALSE when there is no thread.
 */
#include "playaudio.h"

#include "audiothread.h"

BOOL QueuePlayAudioBlock(CAudioThread* pAudio, const BYTE* pBlock)
{
    return pAudio != nullptr ? pAudio->QueueBlock(pBlock) : FALSE;
}
