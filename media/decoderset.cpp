// Starting, stopping and replacing channel decoders under the producer's lock.
#include "decoderset.h"

#include <atomic>

namespace
{
std::atomic<void (*)()> g_pfnTrimHook{nullptr};

// Hands the memory a set of ended decoders freed back to the system. Their pictures, codec state and queues
// went together: without this the heap keeps that memory in the ended threads' arenas, and each split change
// or stop of live view would leave the client a few megabytes bigger.
void TrimHeapAfterDecoders()
{
    if (void (*pfn)() = g_pfnTrimHook.load())
        pfn();
    _heapmin();
}
} // namespace

void SetDecoderTrimHookForTesting(void (*pfn)())
{
    g_pfnTrimHook = pfn;
}

void StartDecoder(CRITICAL_SECTION* pcsProducer, CDecodeThread** ppDecoder, CMainDlgMedia* pMain,
                  UINT nChannel)
{
    if (ppDecoder == nullptr)
        return;
    if (pcsProducer != nullptr)
        EnterCriticalSection(pcsProducer);
    if (*ppDecoder != nullptr)
        StopWorker(*ppDecoder, FALSE);
    *ppDecoder = new CDecodeThread(pMain, nChannel);
    if (pcsProducer != nullptr)
        LeaveCriticalSection(pcsProducer);
}

void StopDecoder(CRITICAL_SECTION* pcsProducer, CDecodeThread** ppDecoder, BOOL bDrain)
{
    if (ppDecoder == nullptr)
        return;
    if (pcsProducer != nullptr)
        EnterCriticalSection(pcsProducer);
    StopWorker(*ppDecoder, bDrain, 10);
    if (pcsProducer != nullptr)
        LeaveCriticalSection(pcsProducer);
}

void StopDecoders(CRITICAL_SECTION* pcsProducer, CDecodeThread** ppDecoders, WORD wChannels)
{
    if (ppDecoders == nullptr)
        return;
    {
        zr::CsLock producer(pcsProducer);
        // Every thread asked to end first, so they end together rather than one after the other.
        for (UINT ch = 0; ch < (UINT)MAX_VIDEO_CHANNELS; ++ch)
        {
            if (((wChannels >> ch) & 1) && ppDecoders[ch] != nullptr)
                ppDecoders[ch]->RequestStop();
        }
        for (UINT ch = 0; ch < (UINT)MAX_VIDEO_CHANNELS; ++ch)
        {
            if ((wChannels >> ch) & 1)
                StopWorker(ppDecoders[ch], FALSE, 1);
        }
    }
    // Not under the producer's lock: the trim walks every arena of the heap, and the receive thread waits on
    // that lock to hand the shown channels their next frames.
    TrimHeapAfterDecoders();
}

void ReplaceDecoder(CRITICAL_SECTION* pcsProducer, CDecodeThread** ppDecoder, CMainDlgMedia* pMain,
                    UINT nChannel, DWORD nStepMs)
{
    if (ppDecoder == nullptr)
        return;
    if (pcsProducer != nullptr)
        EnterCriticalSection(pcsProducer);
    if (*ppDecoder != nullptr)
    {
        (*ppDecoder)->m_bRestart = 1;
        StopWorker(*ppDecoder, TRUE, nStepMs);
    }
    *ppDecoder = new CDecodeThread(pMain, nChannel);
    Sleep(200);
    if (pcsProducer != nullptr)
        LeaveCriticalSection(pcsProducer);
}
