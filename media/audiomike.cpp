// Talk: the chunk list between the capture thread and the sender, and the sender's paced loop.
#include "audiomike.h"

#include "LinkWire.h"
#include "g711.h"
#include "protocol.h"

#include <cstring>

BEGIN_MESSAGE_MAP(CAudioMikeThread, CWnd)
END_MESSAGE_MAP()

unsigned AudioMikeThread(void* pArg)
{
    return static_cast<CAudioMikeThread*>(pArg)->MikeLoop();
}

CAudioMikeThread::CAudioMikeThread(CMainDlgMedia* pMain, SOCKET s) : CWorkerObject(pMain), m_hSocket(s)
{
    m_bStop = 0;
    m_pSoundIn = new CSoundIn(this);
    m_pSoundIn->m_format.m_nFramesPerBuffer = FRAMES_PER_BUFFER;
    Sleep(10);
    m_pSoundIn->Start(&m_pSoundIn->m_format);
    m_nThreadID = 0;
    // Wakes the sender out of its pause when it is to stop; the pause itself paces the sending.
    m_hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    StartWorkerThread(&AudioMikeThread);
}

CAudioMikeThread::~CAudioMikeThread()
{
    if (!m_bDestroyed)
        DestroyWindow();
}

BOOL CAudioMikeThread::DestroyWindow()
{
    if (m_bDestroyed)
        return FALSE;
    m_bStop = 1;
    SetEvent(m_hEvent);
    while (m_nThreadID.load() != 0)
        WaitForSingleObject(m_hThread, 50);
    // The capture goes once: after its stop and the end of its thread no buffer comes here any more.
    if (CSoundIn* pSoundIn = m_pSoundIn)
    {
        m_pSoundIn = nullptr;
        pSoundIn->Stop();
        pSoundIn->EndThread();
        delete pSoundIn;
    }
    EnterCriticalSection(&m_csQueue);
    while (MicChunk* pChunk = TakeChunk())
        FreeChunk(pChunk);
    LeaveCriticalSection(&m_csQueue);
    DeleteCriticalSection(&m_csQueue);
    CloseWorkerHandles();
    m_bDestroyed = true;
    return CWnd::DestroyWindow();
}

int CAudioMikeThread::EncodeMicChunk(CSoundBuffer* pBuffer, WAVEHDR* /*pHeader*/)
{
    if (pBuffer == nullptr || pBuffer->m_pData == nullptr)
        return 0;
    const DWORD nSamples = pBuffer->m_nSize / 2;
    auto* pChunk = new MicChunk{new BYTE[nSamples > 0 ? nSamples : 1], nSamples, nullptr};
    for (DWORD i = 0; i < nSamples; ++i)
    {
        const short nSample = short(pBuffer->m_pData[2 * i] | (pBuffer->m_pData[2 * i + 1] << 8));
        pChunk->m_pData[i] = LinearToUlaw(nSample);
    }
    EnterCriticalSection(&m_csQueue);
    if (m_pChunkTail != nullptr)
        m_pChunkTail->m_pNext = pChunk;
    else
        m_pChunkHead = pChunk;
    m_pChunkTail = pChunk;
    if (m_nChunkCount >= MAX_CHUNKS)
    {
        // The list is full: the oldest sound goes.
        MicChunk* pOldest = m_pChunkHead;
        m_pChunkHead = pOldest->m_pNext;
        FreeChunk(pOldest);
    }
    else
    {
        ++m_nChunkCount;
    }
    LeaveCriticalSection(&m_csQueue);
    return 0;
}

MicChunk* CAudioMikeThread::TakeChunk()
{
    MicChunk* pChunk = m_pChunkHead;
    if (pChunk != nullptr)
    {
        m_pChunkHead = pChunk->m_pNext;
        if (m_pChunkHead == nullptr)
            m_pChunkTail = nullptr;
        --m_nChunkCount;
    }
    return pChunk;
}

void CAudioMikeThread::FreeChunk(MicChunk* pChunk)
{
    delete[] pChunk->m_pData;
    delete pChunk;
}

void CAudioMikeThread::SendChunk(const MicChunk* pChunk)
{
    // One flagged packet; a chunk is far below the 16-bit payload limit (4,000 bytes per 500 ms buffer).
    const DWORD nBytes = pChunk->m_nBytes <= MAX_PAYLOAD_SIZE ? pChunk->m_nBytes : DWORD(MAX_PAYLOAD_SIZE);
    PacketHeader header = MakePacketHeader(A_MIKE_DATA, uint16_t(nBytes), FLAG_LAST_FRAGMENT);
    SendPacket(m_hSocket, &header, pChunk->m_pData, nBytes);
}

UINT CAudioMikeThread::MikeLoop()
{
    while (!m_bStop)
    {
        EnterCriticalSection(&m_csQueue);
        MicChunk* pChunk = TakeChunk();
        LeaveCriticalSection(&m_csQueue);
        if (pChunk != nullptr)
        {
            SendChunk(pChunk);
            FreeChunk(pChunk);
        }
        WaitForSingleObject(m_hEvent, SEND_PERIOD_MS);
    }
    // The last access to the object.
    m_nThreadID = 0;
    return 0;
}
