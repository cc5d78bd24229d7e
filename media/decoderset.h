// The owners' side of channel decoders: starting, stopping and replacing them under the producer's lock
// (CDvrConnection.m_csQueue on the link, CLocalPlayer.m_csQueue in local playback), so that a producer never
// holds a pointer to a decoder that is being freed.
#pragma once

#include "decodethread.h"

// Builds a decoder for the channel into *ppDecoder (an existing one is stopped first), under the lock.
void StartDecoder(CRITICAL_SECTION* pcsProducer, CDecodeThread** ppDecoder, CMainDlgMedia* pMain,
                  UINT nChannel);

// The stop sequence under the producer's lock: with bDrain the queued frames are decoded first (10 ms
// steps), then the thread is stopped, the object destroyed and deleted and *ppDecoder cleared. A decoder that
// has given up still empties its queue, so the drain always ends.
void StopDecoder(CRITICAL_SECTION* pcsProducer, CDecodeThread** ppDecoder, BOOL bDrain);

// Several decoders stopped at once under the lock: the stop flags of all the channels in wChannels first,
// then the stop sequence of each without draining; the pointers (ppDecoders[channel]) cleared. Then, with
// the lock released, the memory they freed goes back to the system.
void StopDecoders(CRITICAL_SECTION* pcsProducer, CDecodeThread** ppDecoders, WORD wChannels);

// Test seam: pfn runs just before the heap is trimmed after a set of decoders stopped (null: nothing).
void SetDecoderTrimHookForTesting(void (*pfn)());

// The replacement of a decoder that gave up (WM_RESTART_VIDEO_THREAD): holding the producer's lock from start
// to end, producers are stopped (m_bRestart), the old decoder drained and stopped in nStepMs steps (1 on the
// link, 10 in local playback) and deleted, a new one for the same channel built into the same pointer, and
// after 200 ms the lock is released. Without a decoder in *ppDecoder one is built.
void ReplaceDecoder(CRITICAL_SECTION* pcsProducer, CDecodeThread** ppDecoder, CMainDlgMedia* pMain,
                    UINT nChannel, DWORD nStepMs);
