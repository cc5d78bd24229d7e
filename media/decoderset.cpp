// Starting, stopping and replacing channel decoders under the producer's lock.
#include "decoderset.h"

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
