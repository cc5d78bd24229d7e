#include "playaudio.h"

// The audio thread (CAudioThread) is not part of this build yet: no connection has one, so nothing reaches
// here. With it, this becomes its queue entry point: pAudio->QueueBlock(pBlock).
BOOL QueuePlayAudioBlock(CAudioThread* /*pAudio*/, const BYTE* /*pBlock*/)
{
    return FALSE;
}
