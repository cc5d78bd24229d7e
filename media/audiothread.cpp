// The audio thread: blocks from the queue, collected into runs, expanded and written to the sound player.
#include "audiothread.h"

#include "g711.h"

#include <cstring>
#include <vector>

BEGIN_MESSAGE_MAP(CAudioThread, CWnd)
END_MESSAGE_MAP()

namespace
{

void DeleteAudioBlock(void* pItem)
{
    delete static_cast<AudioBlock*>(pItem);
}

// One block of mu-law, 320 samples of 16 bits.
constexpr UINT kPcmBlockBytes = AUDIO_BLOCK_SIZE * 2;

WAVEFORMATEX PcmFormat8k()
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 8000;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 16000;
    format.cbSize = 0;
    return format;
}

} // namespace

unsigned AudioThread(void* pArg)
{
    return static_cast<CAudioThread*>(pArg)->AudioLoop();
}

CAudioThread::CAudioThread(CMainDlgMedia* pMain, UINT nSetting)
    : CWorkerObject(pMain), m_nBufCount(nSetting * 4 + 5)
{
    m_bStop = 0;
    m_pBlockList = NewWorkerQueue(this);
    OpenOutput();
    m_nThreadID = 0;
    // Not muted and nothing written when the thread starts.
    m_bMute = 0;
    m_nWriteCount = 0;
    m_hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    StartWorkerThread(&AudioThread);
}

CAudioThread::~CAudioThread()
{
    // An object that is deleted without DestroyWindow still frees what it owns.
    if (!m_bDestroyed)
        DestroyWindow();
}

void CAudioThread::OpenOutput()
{
    m_pPcmBuf = new short[(size_t)m_nBufCount * AUDIO_BLOCK_SIZE];
    m_pPlayer = new CSoundPlayer(m_pMain);
    const WAVEFORMATEX format = PcmFormat8k();
    m_pPlayer->CreateBuffer(&format, m_nBufCount * kPcmBlockBytes, 1);
}

BOOL CAudioThread::DestroyWindow()
{
    if (m_bDestroyed)
        return FALSE;
    m_bStop = 1;
    while (m_nThreadID.load() != 0)
        WaitForSingleObject(m_hThread, 100);
    EnterCriticalSection(&m_csQueue);
    WorkerQueueFree(m_pBlockList, &DeleteAudioBlock);
    LeaveCriticalSection(&m_csQueue);
    if (m_pPlayer != nullptr)
    {
        m_pPlayer->StopThread();
        m_pPlayer->Close();
        delete m_pPlayer;
        m_pPlayer = nullptr;
    }
    delete[] m_pPcmBuf;
    m_pPcmBuf = nullptr;
    DeleteCriticalSection(&m_csQueue);
    CloseWorkerHandles();
    m_bDestroyed = true;
    return CWnd::DestroyWindow();
}

int CAudioThread::GetQueueEntryCount()
{
    EnterCriticalSection(&m_csQueue);
    const int n = m_pBlockList != nullptr ? (int)m_pBlockList->GetCount() : 0;
    LeaveCriticalSection(&m_csQueue);
    return n;
}

BOOL CAudioThread::QueueBlock(const BYTE* pBlock)
{
    if (pBlock == nullptr)
        return FALSE;
    auto* pItem = new AudioBlock;
    memcpy(pItem->m_bySamples, pBlock, AUDIO_BLOCK_SIZE);
    EnterCriticalSection(&m_csQueue);
    const BOOL bQueued = m_pBlockList != nullptr;
    if (bQueued)
        WorkerQueueAdd(m_pBlockList, pItem);
    LeaveCriticalSection(&m_csQueue);
    if (!bQueued)
        delete pItem;
    SetEvent(m_hEvent);
    return bQueued;
}

UINT CAudioThread::AudioLoop()
{
    const UINT nRunBytes = m_nBufCount * AUDIO_BLOCK_SIZE;
    std::vector<BYTE> run(nRunBytes);
    UINT nFill = 0;
    while (!m_bStop)
    {
        // The wait for a producer's event doubles as the 1 ms poll (also during remote playback, where the
        // pacing object sets the event too).
        WaitForSingleObject(m_hEvent, 1);
        EnterCriticalSection(&m_csQueue);
        auto* pBlock = static_cast<AudioBlock*>(WorkerQueueTake(m_pBlockList));
        if (pBlock == nullptr)
        {
            // Reset under the lock: a producer that queues after this sets the event again.
            ResetEvent(m_hEvent);
            LeaveCriticalSection(&m_csQueue);
            continue;
        }
        if (m_bMute)
        {
            LeaveCriticalSection(&m_csQueue);
            delete pBlock;
            nFill = 0; // a run being collected is thrown away
            continue;
        }
        memcpy(run.data() + nFill, pBlock->m_bySamples, AUDIO_BLOCK_SIZE);
        LeaveCriticalSection(&m_csQueue);
        delete pBlock;
        nFill += AUDIO_BLOCK_SIZE;
        if (nFill >= nRunBytes)
        {
            WriteRun(run.data(), nFill);
            nFill = 0;
        }
        ResetEvent(m_hEvent);
    }
    m_bStop = 1;
    // The last access to the object.
    m_nThreadID = 0;
    return 0;
}

void CAudioThread::WriteRun(const BYTE* pRun, UINT nBytes)
{
    for (UINT i = 0; i < nBytes; ++i)
        m_pPcmBuf[i] = MuLawToPcm(pRun[i]);
    m_pPlayer->Write(nBytes * 2, m_pPcmBuf);
    const int nCount = ++m_nWriteCount;
    if (nCount == 1)
        Sleep(100); // the first run since the start or a mute
    else if (nCount > 1000)
        m_nWriteCount = 100;
}
