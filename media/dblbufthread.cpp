#include "dblbufthread.h"

#include "DvrConnection.h"
#include "decodethread.h"
#include "playaudio.h"
#include "playdata.h"
#include "videoviewdlg.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace
{

void DeleteItem(void* p)
{
    DeleteFrameItem(p);
}

// The frame description of a queued video item (its message is checked at queueing).
FrameInfo ParseItem(const FrameItem& item)
{
    FrameInfo info;
    memset(&info, 0, sizeof info);
    CheckPlayMessage(item.GetData(), item.m_info.m_dwDataLen, &info);
    return info;
}

// Parks a thread until the flag is set, in short steps.
template <class T> void WaitForZero(const std::atomic<T>& value)
{
    while (value.load() != 0)
        Sleep(1);
}

} // namespace

LONGLONG PlayFrameMs(const FrameInfo& info)
{
    return (LONGLONG)(int32_t)info.m_dwSec * 1000 + ((LONGLONG)(int32_t)info.m_dwUsec >> 10);
}

LONGLONG PlayDueMs(LONGLONG msFrame, LONGLONG msAnchor, int nSpeed, LONGLONG nLast)
{
    static const int kShift[7] = {0, 0, 1, 2, 4, 6, 8};
    if (nSpeed >= 1 && nSpeed <= 6)
        return (msFrame - msAnchor) >> kShift[nSpeed];
    if (nSpeed <= -2 && nSpeed >= -6)
        return (msAnchor - msFrame) >> kShift[-nSpeed];
    return nLast;
}

PlayAudioAction PlayAudioLead(LONGLONG msAudio, LONGLONG msVideo)
{
    if (msAudio <= msVideo + 200)
        return PLAY_AUDIO_DROP;
    return msAudio - msVideo >= 1000 ? PLAY_AUDIO_QUEUE_WAIT : PLAY_AUDIO_QUEUE;
}

CDblBufThread::CDblBufThread(CMainDlgMedia* pMain, CDvrConnection* pConnection,
                             CPlayReleaseObserver* pObserver, CPlayClock* pClock)
    : m_pMain(pMain), m_pConnection(pConnection), m_pObserver(pObserver),
      m_pClock(pClock != nullptr ? pClock : &SystemPlayClock())
{
    InitializeCriticalSection(&m_csVideo);
    InitializeCriticalSection(&m_csAudio);
    m_pVideoList = NewWorkerQueue(this);
    m_pAudioList = NewWorkerQueue(this);
    m_hVideoWake = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    m_hAudioWake = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    unsigned nId = 0;
    uintptr_t h = _beginthreadex(nullptr, 0, DblBufThread, this, 0, &nId);
    if (h != 0)
    {
        m_hThread = reinterpret_cast<HANDLE>(h);
        m_nThreadID = nId;
    }
    h = _beginthreadex(nullptr, 0, DblBufThread_ado, this, 0, &nId);
    if (h != 0)
    {
        m_hAudioThread = reinterpret_cast<HANDLE>(h);
        m_nAudioThreadID = nId;
    }
}

CDblBufThread::~CDblBufThread()
{
    DestroyWindow();
}

BOOL CDblBufThread::DestroyWindow()
{
    if (m_bDestroyed)
        return TRUE;
    m_bDestroyed = true;
    m_bStop = 1;
    SetEvent(m_hVideoWake);
    if (m_hThread != nullptr)
    {
        // The thread clears its id as its last step; joining makes sure it has returned.
        WaitForSingleObject(m_hThread, INFINITE);
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    m_bStopAudio = 1;
    SetEvent(m_hAudioWake);
    if (m_hAudioThread != nullptr)
    {
        WaitForSingleObject(m_hAudioThread, INFINITE);
        CloseHandle(m_hAudioThread);
        m_hAudioThread = nullptr;
    }
    WaitForZero(m_nThreadID);
    WaitForZero(m_nAudioThreadID);
    WorkerQueueFree(m_pVideoList, DeleteItem);
    WorkerQueueFree(m_pAudioList, DeleteItem);
    CloseHandle(m_hVideoWake);
    CloseHandle(m_hAudioWake);
    m_hVideoWake = m_hAudioWake = nullptr;
    DeleteCriticalSection(&m_csVideo);
    DeleteCriticalSection(&m_csAudio);
    return TRUE;
}

// ---- the receive thread's and the link's side -------------------------------------------------------------

PlayQueueResult CDblBufThread::QueueMessage(const PacketHeader& header, const BYTE* pMsg, DWORD nLen, BOOL bAudio)
{
    if (bAudio)
    {
        FrameInfo* pBlock = nullptr;
        EnterCriticalSection(&m_csAudio);
        if (m_pAudioList->GetCount() - 2 < MAX_AUDIO_ITEMS)
        {
            pBlock = NewFrameInfoBlock(pMsg, nLen);
            if (pBlock != nullptr)
                WorkerQueueAdd(m_pAudioList, pBlock);
        }
        LeaveCriticalSection(&m_csAudio);
        if (pBlock == nullptr)
            return PLAY_DROPPED;
        SetEvent(m_hAudioWake);
        return PLAY_QUEUED;
    }
    EnterCriticalSection(&m_csVideo);
    if (m_pVideoList->GetCount() - 2 >= MAX_VIDEO_ITEMS || m_nVideoBytes + nLen > MAX_VIDEO_BYTES)
    {
        LeaveCriticalSection(&m_csVideo);
        return PLAY_OVERRUN;
    }
    FrameItem* pItem = NewFrameItem(nLen);
    if (pItem != nullptr)
    {
        pItem->m_header = header;
        memcpy(pItem->GetData(), pMsg, nLen);
        WorkerQueueAdd(m_pVideoList, pItem);
        m_nVideoBytes += nLen;
    }
    LeaveCriticalSection(&m_csVideo);
    if (pItem == nullptr)
        return PLAY_DROPPED;
    SetEvent(m_hVideoWake);
    return PLAY_QUEUED;
}

void CDblBufThread::FlushVideoQueue()
{
    EnterCriticalSection(&m_csVideo);
    while (m_pVideoList->GetCount() > 2)
        DeleteFrameItem(m_pVideoList->RemoveTail());
    m_nVideoBytes = 0;
    m_nCreditCount = 0;
    LeaveCriticalSection(&m_csVideo);
}

void CDblBufThread::FlushAudioQueue()
{
    EnterCriticalSection(&m_csAudio);
    while (m_pAudioList->GetCount() > 2)
        DeleteFrameItem(m_pAudioList->RemoveTail());
    LeaveCriticalSection(&m_csAudio);
}

void CDblBufThread::Wake()
{
    SetEvent(m_hVideoWake);
    SetEvent(m_hAudioWake);
}

int CDblBufThread::GetVideoCount()
{
    EnterCriticalSection(&m_csVideo);
    int n = m_pVideoList->GetCount() - 2;
    LeaveCriticalSection(&m_csVideo);
    return n;
}

int CDblBufThread::GetAudioCount()
{
    EnterCriticalSection(&m_csAudio);
    int n = m_pAudioList->GetCount() - 2;
    LeaveCriticalSection(&m_csAudio);
    return n;
}

// ---- the video thread -------------------------------------------------------------------------------------------

unsigned CDblBufThread::DblBufThread(void* pParam)
{
    static_cast<CDblBufThread*>(pParam)->VideoLoop();
    return 0;
}

void CDblBufThread::VideoLoop()
{
    int nLastState = -1;
    while (m_pConnection != nullptr && !m_bStop)
    {
        ResetEvent(m_hVideoWake);
        const int nState = m_pConnection->m_nPlayState.load();
        // A sweep of one picture per channel starts afresh, also after one that a control cut short.
        if (nState == 3 && nLastState != 3)
            m_dwStillMask = 0;
        nLastState = nState;
        switch (nState)
        {
        case 0:
            ReleaseVideoNow();
            break;
        case 1:
            WaitVideo(1);
            break;
        case 2:
            PaceVideo();
            break;
        case 3:
            ReleaseVideoResync();
            break;
        default:
            break;
        }
    }
    m_bStop = 1;
    m_nThreadID = 0;
}

// Waits for a message, a control change or the stop, at most nMs.
void CDblBufThread::WaitVideo(DWORD nMs)
{
    WaitForSingleObject(m_hVideoWake, nMs);
}

void CDblBufThread::WaitAudio(DWORD nMs)
{
    WaitForSingleObject(m_hAudioWake, nMs);
}

WORD CDblBufThread::ChannelsOnPage()
{
    if (m_pMain == nullptr)
        return 0xFFFF;
    // Under the guard: the drawing-mode change may replace the video window meanwhile.
    zr::CsLock guard(&m_pMain->m_csVideoWnd);
    CVideoViewDlg* pVideo = m_pMain->m_pVideoWnd;
    return pVideo != nullptr ? pVideo->GetChannelsOnPage() : (WORD)0xFFFF;
}

// The queue ran empty: after the recorder's end notice the playback pauses on the last picture (also when a
// step's pictures reach it). True when the queue was empty.
bool CDblBufThread::QueueEmptyAtEnd()
{
    if (GetVideoCount() > 0)
        return false;
    if (m_pConnection->m_nPlayDone == 1)
    {
        m_pConnection->ControlRemotePlay(4);
        m_pConnection->m_nPlayDone = 2;
    }
    WaitVideo(1);
    return true;
}

void CDblBufThread::CountCredit()
{
    const int nHalf = m_nCreditWindow.load() >> 1;
    if (m_nCreditCount >= nHalf)
    {
        m_nCreditCount = 0;
        m_pConnection->SendPlayCredit(nHalf);
    }
    ++m_nCreditCount;
}

// With m_csVideo held: the item at pos is removed, deleted and counted for the credit.
void CDblBufThread::DropFrame(POSITION pos)
{
    FrameItem* pItem = static_cast<FrameItem*>(m_pVideoList->GetAt(pos));
    m_pVideoList->RemoveAt(pos);
    m_nVideoBytes -= pItem->m_info.m_dwDataLen;
    DeleteFrameItem(pItem);
    CountCredit();
}

// The play state moves on from the one this thread acted in, and with it, unless 0, the speed; false when a
// control changed the state meanwhile (the control's state and speed stand).
bool CDblBufThread::AdvanceState(int nFrom, int nTo, int nSpeed)
{
    if (!m_pConnection->m_nPlayState.compare_exchange_strong(nFrom, nTo))
        return false;
    if (m_pObserver != nullptr)
        m_pObserver->OnPlayStateMoved(nFrom, nTo);
    if (nSpeed != 0)
        m_pConnection->m_nPlaySpeed = nSpeed;
    return true;
}

void CDblBufThread::Reanchor(LONGLONG tickNow)
{
    m_msAnchor = m_msFrame;
    m_tickAnchor = tickNow;
}

// Release of one frame taken off the queue (the item is freed here). True when it began a new generation.
bool CDblBufThread::ReleaseFrame(FrameItem* pItem, int nState)
{
    const BYTE* pMsg = pItem->GetData();
    FrameInfo info = ParseItem(*pItem);
    info.m_byTitleUnicode = pMsg[56];
    if (CalcCrc32(0, pMsg + 96, 32) == PlayMessageWord(pMsg, 92))
        memcpy(info.m_szTitle, pMsg + 96, 32);
    else
        snprintf(reinterpret_cast<char*>(info.m_szTitle), sizeof info.m_szTitle, "CH%d", info.m_byChannel + 1);

    const bool bNewGeneration = m_pConnection->m_bPlayNewGeneration != 0;
    if (bNewGeneration)
    {
        m_pConnection->m_nPlayGeneration += 1;
        if (nState == 3)
            m_pConnection->m_bPlayNewGeneration = 0;
    }
    info.m_nLiveGeneration = (LONG)m_pConnection->m_nPlayGeneration.load();

    const LONG tTime = (LONG)PlayMessageWord(pMsg, 24);
    m_msPosition[info.m_byChannel] = PlayFrameMs(info);
    m_pConnection->SetPlayFrame(info.m_byChannel, info, tTime);
    CountCredit();
    const ULONGLONG tick = m_pClock->Now();
    if (m_pConnection->m_bPlayReanchor)
    {
        m_pConnection->m_bPlayReanchor = 0;
        m_msFrame = PlayFrameMs(info);
        m_msAnchor = m_msFrame - 100;
        m_tickAnchor = (LONGLONG)tick;
    }
    if (m_pConnection->m_pOwner != nullptr)
        m_pConnection->m_pOwner->SetPlayClockTime(tTime);
    if (nState == 0)
    {
        m_msVideo = PlayFrameMs(info);
        SetEvent(m_hAudioWake);
    }
    HandToDecoder(info, *pItem);
    DeleteFrameItem(pItem);
    if (m_pObserver != nullptr)
        m_pObserver->OnFrameReleased(info, tick, nState);
    return bNewGeneration;
}

// The coded frame to the channel's decoder, under the connection's producer lock (the decoder cannot be
// stopped meanwhile); a channel without a decoder shows nothing.
void CDblBufThread::HandToDecoder(const FrameInfo& info, const FrameItem& item)
{
    EnterCriticalSection(&m_pConnection->m_csQueue);
    CDecodeThread* pDecoder = m_pConnection->m_pDecoder[info.m_byChannel];
    if (pDecoder != nullptr && !pDecoder->m_bRestart)
    {
        FrameItem* pFrame = NewFrameItem(info.m_dwDataLen, 1);
        if (pFrame != nullptr)
        {
            pFrame->m_info = info;
            pFrame->m_header = item.m_header;
            memcpy(pFrame->GetData(), item.GetData() + VIDEO_FRAME_HEADER_SIZE, info.m_dwDataLen);
            EnterCriticalSection(&pDecoder->m_csQueue);
            if (!pDecoder->QueueFrameLocked(pFrame))
                DeleteFrameItem(pFrame);
            LeaveCriticalSection(&pDecoder->m_csQueue);
            SetEvent(pDecoder->m_hEvent);
        }
    }
    LeaveCriticalSection(&m_pConnection->m_csQueue);
}

// State 0: the oldest frame is released, then the thread waits until it is due.
void CDblBufThread::ReleaseVideoNow()
{
    if (QueueEmptyAtEnd())
        return;
    EnterCriticalSection(&m_csVideo);
    FrameItem* pItem = static_cast<FrameItem*>(WorkerQueueTake(m_pVideoList));
    if (pItem != nullptr)
        m_nVideoBytes -= pItem->m_info.m_dwDataLen;
    LeaveCriticalSection(&m_csVideo);
    if (pItem == nullptr)
        return;
    const FrameInfo info = ParseItem(*pItem);
    // The first frame after a re-positioning is not waited for. A re-positioning asked while an older frame
    // was being released is left to the next frame, which begins its generation.
    if (ReleaseFrame(pItem, 0))
    {
        m_pConnection->m_bPlayNewGeneration = 0;
        return;
    }
    m_msFrame = PlayFrameMs(info);
    const ULONGLONG tickStart = m_pClock->Now();
    const int nSpeed = m_pConnection->m_nPlaySpeed;
    m_msDue = PlayDueMs(m_msFrame, m_msAnchor, nSpeed, m_msDue);
    WaitUntilDue(nSpeed, tickStart);
}

// Waits until the frame just released is due; a gap of over 3 s in the recording, or a frame 1 s late,
// restarts the clock at that frame. False when a stop or a control change ended the wait.
bool CDblBufThread::WaitUntilDue(int nSpeed, ULONGLONG tickStart)
{
    for (;;)
    {
        ResetEvent(m_hVideoWake);
        if (m_bStop || m_pConnection->m_nPlaySpeed != nSpeed || m_pConnection->m_bPlayPaused ||
            m_pConnection->m_bPlayNewGeneration)
            return false;
        m_tickNow = (LONGLONG)m_pClock->Now();
        m_tickElapsed = m_tickNow - m_tickAnchor;
        if (m_tickElapsed < m_msDue)
        {
            const LONGLONG nWaited = m_tickNow - (LONGLONG)tickStart;
            if (nWaited > 3000)
            {
                Reanchor(m_tickNow);
                return true;
            }
            LONGLONG nWait = std::min<LONGLONG>(m_msDue - m_tickElapsed, 3001 - nWaited);
            m_pClock->Wait(m_hVideoWake, (DWORD)std::max<LONGLONG>(1, nWait));
            continue;
        }
        if (m_tickElapsed - m_msDue >= 1000)
            Reanchor(m_tickNow);
        return true;
    }
}

// State 2: frames before the position reached (after it, going backward) are dropped; the first frame
// of the new position decides the state that releases it.
void CDblBufThread::PaceVideo()
{
    if (QueueEmptyAtEnd())
        return;
    CDvrConnection& c = *m_pConnection;
    // The landing (the state and its speed) is one step against the play controls, which may themselves flush
    // the queue: their lock first.
    zr::CsLock control(&c.m_csPlayControl);
    EnterCriticalSection(&m_csVideo);
    POSITION pos = m_pVideoList->FindIndex(2);
    if (pos != nullptr)
    {
        const FrameInfo info = ParseItem(*static_cast<FrameItem*>(m_pVideoList->GetAt(pos)));
        const LONGLONG F = PlayFrameMs(info);
        LONGLONG P = m_msPosition[info.m_byChannel];
        // After a move to a position, frames on the near side of it were sent before the recorder read the
        // request: they are dropped like frames before the position reached. Going backward, a channel that
        // has shown nothing yet (a move before the first picture) starts from the position asked for.
        const LONG tSeek = c.m_tPlaySeek;
        const int nMode = c.m_nPlayMode;
        if (tSeek >= 0 && (nMode == 3 || nMode == 7))
            P = std::max(P, (LONGLONG)tSeek * 1000);
        else if (tSeek >= 0 && (nMode == 1 || nMode == 2))
            P = P > 0 ? std::min(P, (LONGLONG)tSeek * 1000 + 999) : (LONGLONG)tSeek * 1000 + 999;
        const BOOL bPaused = c.m_bPlayPaused;
        switch (nMode)
        {
        case 1:
            if (F > P)
                DropFrame(pos);
            else
                AdvanceState(2, 3, -2);
            break;
        case 2:
            if (F > P)
                DropFrame(pos);
            else if (!bPaused)
                AdvanceState(2, 0);
            else
                AdvanceState(2, 3, -2);
            break;
        case 3:
            if (F < P)
                DropFrame(pos);
            else if (!bPaused)
                AdvanceState(2, 0);
            else
                AdvanceState(2, 3, 1);
            break;
        case 7:
            if (F < P)
                DropFrame(pos);
            else
                AdvanceState(2, 3, 1);
            break;
        default:
            break;
        }
    }
    LeaveCriticalSection(&m_csVideo);
}

// State 3: frames released at once; paused or stepping, one picture per shown channel, then hold.
void CDblBufThread::ReleaseVideoResync()
{
    if (QueueEmptyAtEnd())
    {
        // The last picture has been shown: a step pressed while the end paused the playback has nothing
        // more to show and holds again.
        if (m_pConnection->m_nPlayDone == 2)
            AdvanceState(3, 1);
        return;
    }
    CDvrConnection& c = *m_pConnection;
    const WORD wPage = ChannelsOnPage();
    EnterCriticalSection(&m_csVideo);
    POSITION pos = m_pVideoList->FindIndex(2);
    if (pos == nullptr)
    {
        LeaveCriticalSection(&m_csVideo);
        WaitVideo(1);
        return;
    }
    FrameItem* pItem = static_cast<FrameItem*>(m_pVideoList->GetAt(pos));
    const FrameInfo info = ParseItem(*pItem);
    const DWORD dwBit = 1u << info.m_byChannel;
    const int nMode = c.m_nPlayMode;
    bool bRelease = true;
    if (c.m_bPlayPaused || nMode == 7)
    {
        if (c.m_bPlayNewGeneration)
        {
            if (info.m_byFrameType != FRAME_TYPE_KEY)
            {
                DropFrame(pos); // the decoder cannot start from it
                bRelease = false;
            }
        }
        else if (m_dwStillMask & dwBit)
        {
            m_dwStillMask = 0;
            AdvanceState(3, 1);
            bRelease = false;
        }
        else if (wPage & dwBit)
        {
            m_dwStillMask |= dwBit;
        }
    }
    else if (nMode == 1)
    {
        if (m_dwStillMask & dwBit)
        {
            m_dwStillMask = 0;
            AdvanceState(3, 1);
            bRelease = false;
        }
        else
        {
            m_dwStillMask |= dwBit;
        }
    }
    if (bRelease)
    {
        m_pVideoList->RemoveAt(pos);
        m_nVideoBytes -= pItem->m_info.m_dwDataLen;
    }
    LeaveCriticalSection(&m_csVideo);
    if (bRelease)
        ReleaseFrame(pItem, 3);
}

// ---- the audio thread -------------------------------------------------------------------------------------------

unsigned CDblBufThread::DblBufThread_ado(void* pParam)
{
    static_cast<CDblBufThread*>(pParam)->AudioLoop();
    return 0;
}

void CDblBufThread::AudioLoop()
{
    while (m_pConnection != nullptr && !m_bStopAudio)
    {
        ResetEvent(m_hAudioWake);
        if (m_pConnection->m_nPlayState != 0 || m_pConnection->m_nPlaySpeed != 1)
            WaitAudio(1);
        else
            ReleaseAudio();
    }
    m_bStopAudio = 1;
    m_nAudioThreadID = 0;
}

DWORD CDblBufThread::ListenedBlockIndex(DWORD dwMask, DWORD dwHeard)
{
    if (m_pMain != nullptr)
        return m_pMain->GetAudioChannelIndex(dwMask);
    // Without a main window: the lowest channel heard.
    const int nChannel = std::countr_zero(dwHeard);
    return (DWORD)std::popcount(dwMask & ((1u << nChannel) - 1));
}

void CDblBufThread::ReleaseAudio()
{
    EnterCriticalSection(&m_csAudio);
    FrameInfo* pBlock = static_cast<FrameInfo*>(WorkerQueueTake(m_pAudioList));
    LeaveCriticalSection(&m_csAudio);
    if (pBlock == nullptr)
    {
        WaitAudio(1);
        return;
    }
    if (m_bMuteAudio)
    {
        DeleteFrameItem(pBlock);
        return;
    }
    CDvrConnection& c = *m_pConnection;
    const BYTE* pMsg = reinterpret_cast<const BYTE*>(pBlock + 1);
    const DWORD nLen = pBlock->m_dwDataLen;
    StreamHeader sh;
    ReadStreamHeader(pMsg, nLen, &sh);
    c.m_dwAudioChannels = sh.m_dwAudioMask;
    // The listened channel follows the channels with sound and the page (SelAudio picks among them).
    if (m_pMain != nullptr)
        m_pMain->UpdateAudioChannel(0);
    const DWORD dwHeard = sh.m_dwAudioMask & ChannelsOnPage();
    bool bHanded = false;
    EnterCriticalSection(&c.m_csQueue);
    if (c.m_pAudioThread != nullptr && dwHeard != 0)
    {
        m_msAudio = (LONGLONG)(int32_t)sh.m_dwAudioSec * 1000 + ((LONGLONG)(int32_t)sh.m_dwAudioUsec >> 10);
        if (PlayAudioLead(m_msAudio, m_msVideo) != PLAY_AUDIO_DROP)
        {
            // The listened channel's block; a message without it has none to play.
            if (const AudioBlock* pAudio = GetAudioBlock(pMsg, nLen, ListenedBlockIndex(sh.m_dwAudioMask, dwHeard)))
                bHanded = QueuePlayAudioBlock(c.m_pAudioThread, pAudio->m_bySamples) != FALSE;
        }
    }
    LeaveCriticalSection(&c.m_csQueue);
    DeleteFrameItem(pBlock);
    if (!bHanded)
        return;
    while (!m_bStopAudio && m_msAudio - m_msVideo >= 1000 && c.m_nPlaySpeed == 1 && !c.m_bPlayPaused &&
           !c.m_bPlayNewGeneration)
    {
        ResetEvent(m_hAudioWake);
        WaitAudio(1);
    }
}
