// Remote playback on the link: the request, the recorder's answers and notices, the PLAY_DATA messages
// handed to the pacing object, the credit the client grants, the operator's control and the stop.
//
// The playback state values (shared with the pacing threads, which read them on every pass):
//   m_nPlaySpeed  forward levels 1..6 (1 = normal), backward levels -2..-6 (-2 = normal backward);
//   m_nPlayMode   the last direction request: 1 backward at normal speed, 2 backward, 3 forward, 7 forward at
//                 normal speed;
//   m_nPlayState  0 frames released at their pace, 1 hold (requests going out, or paused), 2 a
//                 re-positioning was sent and its data is awaited, 3 released without pacing;
//   m_nPlayDone   0 playing, 1 the recorder reported the end, 2 the last frame has been shown.
// A play control and the pacing's landing of a re-positioning, which sets the state and the speed, are each
// one step under m_csPlayControl.
#include "DvrConnection.h"

#include "AppMessages.h"
#include "playdata.h"

#include <bit>
#include <cstring>

namespace
{

constexpr int PLAY_CREDIT_WINDOW = 186;
constexpr int PLAY_MIN_WINDOW = 4;

void StoreBE32(BYTE* p, DWORD v)
{
    p[0] = (BYTE)(v >> 24);
    p[1] = (BYTE)(v >> 16);
    p[2] = (BYTE)(v >> 8);
    p[3] = (BYTE)v;
}

DWORD LoadBE32(const BYTE* p)
{
    return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | DWORD(p[3]);
}

// The notice of a PLAY_ON_NACK or PLAY_ON_FAIL code: category and code, or category -1 for none.
struct PlayNotice
{
    int nCategory;
    int nCode;
};

PlayNotice PlayRefusalNotice(int nCode, bool bFail)
{
    switch (nCode)
    {
    case 1:
        return {NOTICE_NACK, 0};
    case 53:
        return {NOTICE_NACK, 4};
    case 83:
        return {NOTICE_NO_DATA, 0};
    case 86:
        return bFail ? PlayNotice{NOTICE_NACK, 3} : PlayNotice{-1, 0};
    case 98:
        return {NOTICE_NACK, 6};
    default:
        return {-1, 0};
    }
}

bool IsForwardMode(int nMode)
{
    return nMode == 3 || nMode == 7;
}

bool IsBackwardMode(int nMode)
{
    return nMode == 1 || nMode == 2;
}

} // namespace

// ---- requests ---------------------------------------------------------------------------------------------

void CDvrConnection::SendPlayRequest(WORD wCommand, const void* pPayload, DWORD nLength)
{
    SendRequest(wCommand, pPayload, nLength);
    Sleep(m_dwPlayRequestPauseMs);
}

void CDvrConnection::SendPlayCredit(int nCount)
{
    // Counted before it leaves, so that no message it allows can arrive ahead of the count.
    m_nPlayCreditGranted += (ULONGLONG)nCount;
    BYTE credit[4];
    StoreBE32(credit, (DWORD)nCount);
    SendRequest(PLAY_DATA_REQ, credit, sizeof credit);
}

void CDvrConnection::GrantPlayWindow(int nCount)
{
    SendPlayCredit(nCount);
    Sleep(m_dwPlayRequestPauseMs);
}

BOOL CDvrConnection::RequestRemotePlay(DWORD dwMask, DWORD tStart, DWORD tEnd, BOOL bEvent)
{
    if (m_bLiveReqPending || m_bPlayReqPending || m_bPlayOn || m_hSocket == INVALID_SOCKET)
        return FALSE;
    m_bPlayReqPending = 1;
    m_dwPlayChannelMask = dwMask;
    SegmentRecord rec;
    memset(&rec, 0, sizeof rec);
    StoreBE32(rec.m_byChannelMask, dwMask);
    StoreBE32(rec.m_byStart, tStart);
    StoreBE32(rec.m_byEnd, tEnd);
    SendPlayRequest(bEvent ? PLAY_EVENT_REQ : PLAY_ON_REQ, &rec, sizeof rec);
    return TRUE;
}

void CDvrConnection::SendPlayStep(bool bForward, const BYTE (&payload)[16])
{
    if (!m_bPlayOn)
        return;
    SendRequest(bForward ? PLAY_STEP_FORWARD : PLAY_STEP_BACKWARD, payload, sizeof payload);
}

// The channels below the recorder's channel count on the video window's current page.
DWORD CDvrConnection::PagePlayMask()
{
    int nChannels = m_hello.channel_num;
    if (nChannels > MAX_CHANNELS)
        nChannels = MAX_CHANNELS;
    const DWORD dwPresent = nChannels <= 0 ? 0 : (DWORD)((1u << nChannels) - 1);
    return (DWORD)Media().GetChannelsOnPage() & dwPresent;
}

int CDvrConnection::ShownChannelCount()
{
    return std::popcount(PagePlayMask());
}

// ---- the recorder's answers -------------------------------------------------------------------------------

bool CDvrConnection::RecvFn_PlayOnAck(const PacketHeader& h)
{
    if (!DropPayload(this, h))
        return false;
    m_bPlayReqPending = 0;
    if (m_bLiveOn)
        StopLive();
    m_nPlayGeneration = 0;

    const LiveLayout& layout = LiveLayoutFor(m_hello.channel_num);
    Media().EnterPlayView(layout);
    if (m_pOwner)
        m_pOwner->SetSplitButtons(layout.nSplitButton);

    memset(m_bWaitKeyFrame, 1, sizeof m_bWaitKeyFrame);
    if (m_pOwner)
        m_pOwner->EnablePlayButtons(true);
    int nChannels = m_hello.channel_num;
    if (nChannels > MAX_CHANNELS)
        nChannels = MAX_CHANNELS;
    for (int ch = 0; ch < nChannels; ++ch)
    {
        if (m_pDecoder[ch] == nullptr)
            Media().StartDecoder(&m_csQueue, &m_pDecoder[ch], (UINT)ch);
    }

    // A playback the recorder starts again (a step to another event) first ends the old pacing, so that
    // nothing it still holds of the old position is released under the new state.
    StopDblBufThread();
    m_nPlayCreditGranted = 0;
    m_nPlayVideoReceived = 0;
    GrantPlayWindow(PLAY_CREDIT_WINDOW);

    m_nPlaySpeed = 1;
    m_nPlayDone = 0;
    {
        // Zeroed before the pacing threads start: they are the only writers afterwards.
        std::lock_guard<std::mutex> g(m_csPlay);
        memset(m_playFrame, 0, sizeof m_playFrame);
    }
    m_tPlayTime = m_tPlayStart.load();
    m_bPlayNewGeneration = 1;
    m_bPlayReanchor = 1;
    m_nPlayMode = 3;
    m_nPlayState = 0;
    m_bPlayPaused = 0;
    StartDblBufThread();
    m_bPlayOn = 1;

    ShowPlayButtons(7);
    PostToMain(WM_PLAY_STARTED, 0, 0);
    if (m_pOwner)
        m_pOwner->RepaintInfoArea();
    StartAudioThread(false);
    Media().ClearPictures();
    if (m_pOwner && m_pOwner->IsDownloadDirOk())
        PostToMain(WM_SUB_TOOLBAR_OPEN, 0, 0);
    if (m_playResume.m_nSourceView != 1)
        Media().ClearEventPlay();
    if (m_pOwner)
    {
        m_pOwner->SetLastViewMask(Media().GetChannelsOnPage());
        m_pOwner->ResetAudioChannel();
    }
    return true;
}

bool CDvrConnection::RecvFn_PlayOnNack(const PacketHeader& h)
{
    int nCode = ReadNackCode(this, m_hSocket, h);
    if (nCode == NACK_RECEIVE_FAILED)
        return false;
    m_bPlayReqPending = 0;
    PlayNotice notice = PlayRefusalNotice(nCode, false);
    if (notice.nCategory >= 0)
        PostNotice(notice.nCategory, notice.nCode);
    std::lock_guard<std::mutex> g(m_csSearch);
    if (m_pSearchDlg)
        m_pSearchDlg->m_bBusy = 0;
    return true;
}

// A failed playback (the recorder's PLAY_ON_FAIL, or a recorder that ignores the credit): the sub toolbar
// closes, the resume record is forgotten, playback stops with its notice and live view comes back. A playback
// refused before it started ends the same way: only live view was running.
void CDvrConnection::EndPlayback(int nCode)
{
    PostToMain(WM_SUB_TOOLBAR_CLOSE, 0, 0);
    {
        std::lock_guard<std::mutex> g(m_csSearch);
        m_playResume.m_bValid = m_playResume.m_bFromLog = m_playResume.m_nSourceView = 0;
        m_playResume.m_byFill = 0;
        m_playResume.m_nEventKind = m_playResume.m_tStart = 0;
        delete[] m_playResume.m_pResumeMonths;
        delete[] m_playResume.m_pResumeEvents;
        m_playResume.m_pResumeMonths = nullptr;
        m_playResume.m_pResumeEvents = nullptr;
        m_playResume.m_nResumeMonths = m_playResume.m_nResumeEvents = 0;
    }
    StopRemotePlay();
    PlayNotice notice = PlayRefusalNotice(nCode, true);
    if (notice.nCategory >= 0)
        PostNotice(notice.nCategory, notice.nCode);
    Sleep(100);
    StartLive();
}

bool CDvrConnection::RecvFn_PlayOnFail(const PacketHeader& h)
{
    int nCode = ReadNackCode(this, m_hSocket, h);
    if (nCode == NACK_RECEIVE_FAILED)
        return false;
    // The refusal answers a request still waiting: left set, it would keep live view from starting again.
    m_bPlayReqPending = 0;
    EndPlayback(nCode);
    return true;
}

bool CDvrConnection::RecvFn_PlayOffNack(const PacketHeader& h)
{
    int nCode = ReadNackCode(this, m_hSocket, h);
    if (nCode == NACK_RECEIVE_FAILED)
        return false;
    if (nCode == 1)
        PostNotice(NOTICE_NACK, 0);
    else if (nCode == 2)
        PostNotice(NOTICE_NACK, 1);
    return true;
}

bool CDvrConnection::RecvFn_PlayChannelInfo(const PacketHeader& h)
{
    if (h.PayloadSize() != 4)
        return DropPayload(this, h); // not a channel mask: the view stays as it is
    BYTE raw[4];
    if (!LoopReceive(this, m_hSocket, raw, sizeof raw))
        return false;
    m_nStreamFill = 0;
    Media().SetPlayChannels((WORD)(LoadBE32(raw) & 0xFFFF));
    return true;
}

bool CDvrConnection::RecvFn_PlayDataFinish(const PacketHeader& h)
{
    if (!DropPayload(this, h))
        return false;
    if (m_nPlayState == 2)
        GrantPlayWindow(1);
    return true;
}

bool CDvrConnection::RecvFn_PlayOnDone(const PacketHeader& h)
{
    if (!DropPayload(this, h))
        return false;
    m_nPlayDone = 1;
    return true;
}

bool CDvrConnection::RecvFn_PlayAbsTimeChange(const PacketHeader& h)
{
    if (h.PayloadSize() != sizeof m_dwPlayAbsTime)
        return DropPayload(this, h);
    DWORD dwTime[2];
    if (!LoopReceive(this, m_hSocket, dwTime, sizeof dwTime))
        return false;
    std::lock_guard<std::mutex> g(m_csPlay);
    memcpy(m_dwPlayAbsTime, dwTime, sizeof m_dwPlayAbsTime);
    return true;
}

bool CDvrConnection::RecvFn_PlayData(const PacketHeader& h)
{
    bool bComplete = false;
    if (!ReceiveFragment(this, h, m_streamBuf, STREAM_BUFFER_SIZE, &m_nStreamFill, &m_bStreamDiscard,
                         &bComplete))
        return false;
    if (!m_bPlayOn)
    {
        m_nStreamFill = 0;
        return true;
    }
    if (!bComplete)
        return true;
    const DWORD nLen = m_nStreamFill;
    m_nStreamFill = 0;
    if (!QueuePlayMessage(h, m_streamBuf, nLen))
    {
        // More messages than the playback ever granted: the recorder ignores the credit. Reading on would
        // only bring more, so the playback ends with its failure notice.
        EndPlayback(1);
    }
    return true;
}

// A checked message onto the pacing object's queue; false when the recorder has overrun the credit.
bool CDvrConnection::QueuePlayMessage(const PacketHeader& h, const BYTE* pMsg, DWORD nLen)
{
    const PlayMessageKind kind = CheckPlayMessage(pMsg, nLen, nullptr);
    if (kind == PLAY_MSG_BAD)
        return true; // dropped: never read past
    if (kind == PLAY_MSG_AUDIO)
    {
        StreamHeader sh;
        if (ReadStreamHeader(pMsg, nLen, &sh))
            m_dwAudioChannels = sh.m_dwAudioMask;
    }
    else
    {
        ++m_nPlayVideoReceived;
    }
    std::lock_guard<std::mutex> g(m_csPlay);
    if (m_pDblBuf == nullptr)
        return true;
    if (Media().QueuePlayData(m_pDblBuf, h, pMsg, nLen, kind == PLAY_MSG_AUDIO) != PLAY_OVERRUN)
        return true;
    // The queue is full. A recorder that has sent no more than the playback granted is keeping its word: it
    // kept credit across quick re-positionings whose flushes the queue no longer counts. Its message is
    // dropped and not counted for credit, which takes that excess off its account while the playback goes on
    // with bounded memory; only a recorder past everything granted has overrun the credit.
    return m_nPlayVideoReceived.load() <= m_nPlayCreditGranted.load();
}

// ---- the pacing object --------------------------------------------------------------------------------------

void CDvrConnection::StartDblBufThread()
{
    StopDblBufThread();
    CDblBufThread* pPacer = Media().StartPlayPacer(this, PLAY_CREDIT_WINDOW);
    std::lock_guard<std::mutex> g(m_csPlay);
    m_pDblBuf = pPacer;
}

void CDvrConnection::StopDblBufThread()
{
    CDblBufThread* pPacer;
    {
        // Taken out under the lock, stopped outside it: the pacing threads take the lock themselves.
        std::lock_guard<std::mutex> g(m_csPlay);
        pPacer = m_pDblBuf;
        m_pDblBuf = nullptr;
    }
    if (pPacer != nullptr)
        Media().StopPlayPacer(pPacer);
}

void CDvrConnection::SetPlayFrame(UINT nChannel, const FrameInfo& info, LONG tTime)
{
    if (nChannel >= (UINT)MAX_CHANNELS)
        return;
    std::lock_guard<std::mutex> g(m_csPlay);
    m_playFrame[nChannel] = info;
    m_tPlayTime = tTime;
}

FrameInfo CDvrConnection::GetPlayFrame(UINT nChannel) const
{
    FrameInfo info;
    memset(&info, 0, sizeof info);
    if (nChannel < (UINT)MAX_CHANNELS)
    {
        std::lock_guard<std::mutex> g(m_csPlay);
        info = m_playFrame[nChannel];
    }
    return info;
}

// ---- the stop -------------------------------------------------------------------------------------------------

void CDvrConnection::StopRemotePlay()
{
    if (!m_bPlayOn.exchange(0))
        return;
    SendRequest(RPLAY_STOP);
    m_nPlayGeneration = 0;

    // The sound still queued is dropped, not played, and the audio thread goes.
    MuteAudioThread(TRUE);
    StopAudioThread(TRUE);
    StopDblBufThread();
    StopAllDecoders();

    const LiveLayout& idle = LiveLayoutFor(MAX_CHANNELS);
    Media().LeaveLiveView(idle);
    if (m_pOwner)
    {
        m_pOwner->OnPlaybackStopped();
        for (int nIndex = 1; nIndex <= 3; ++nIndex)
            m_pOwner->SetPlayButton(nIndex, 0);
        m_pOwner->EnablePlayButtons(false);
        m_pOwner->RepaintInfoArea();
        m_pOwner->SetSplitButtons(idle.nSplitButton);
    }
}

// ---- the operator's control -------------------------------------------------------------------------------------

// Play buttons 1, 2, 3 and 7: the one given pressed, the others released.
void CDvrConnection::ShowPlayButtons(int nPressed)
{
    if (m_pOwner == nullptr)
        return;
    for (int nIndex : {1, 2, 3, 7})
        m_pOwner->SetPlayButton(nIndex, nIndex == nPressed ? 1 : 0);
}

BOOL CDvrConnection::ResumeRemotePlay(BOOL bNoReposition, BOOL bForward, BOOL bFast, BOOL bWindowBySpeed)
{
    m_nPlayState = 1;
    m_tPlaySeek = -1;
    {
        std::lock_guard<std::mutex> g(m_csPlay);
        if (m_pDblBuf != nullptr)
            Media().FlushPlayQueues(m_pDblBuf);
    }
    const WORD wDirection = bForward ? PLAY_FORWARD : PLAY_BACKWARD;
    if (!bNoReposition)
    {
        SendPlayRequest(PLAY_PAUSE, nullptr, 0);
        SegmentRecord rec;
        memset(&rec, 0, sizeof rec);
        StoreBE32(rec.m_byChannelMask, m_bChannelMask ? (m_dwPlayChannelMask & PagePlayMask()) : 0);
        DWORD tPosition = (DWORD)m_tPlayTime.load();
        if (!bForward && m_nPlayDone != 2)
            tPosition += 1;
        StoreBE32(rec.m_byStart, tPosition);
        m_tPlaySeek = (LONG)tPosition;
        SendPlayRequest(wDirection, &rec, sizeof rec);
    }
    else if (!bWindowBySpeed)
    {
        SendPlayRequest(wDirection, nullptr, 0);
    }

    int nWindow;
    const bool bFullWindow = bWindowBySpeed ? m_nPlaySpeed == 1 : (bForward && !bFast);
    if (bFullWindow)
        nWindow = PLAY_CREDIT_WINDOW;
    else if (m_bChannelMask)
        nWindow = ShownChannelCount();
    else
        nWindow = m_hello.channel_num;
    if (nWindow < PLAY_MIN_WINDOW)
        nWindow = PLAY_MIN_WINDOW;
    {
        std::lock_guard<std::mutex> g(m_csPlay);
        if (m_pDblBuf != nullptr)
            Media().SetPlayCreditWindow(m_pDblBuf, nWindow);
    }
    GrantPlayWindow(nWindow);

    m_bPlayNewGeneration = 1;
    m_bPlayReanchor = 1;
    m_nPlayState = 2;
    if (!bForward)
        m_nPlayDone = 0;
    std::lock_guard<std::mutex> g(m_csPlay);
    if (m_pDblBuf != nullptr)
        Media().WakePlayPacer(m_pDblBuf);
    return bForward;
}

// ---- the play codes ------------------------------------------------------------------------------------------
// Each step reads the direction asked last (nMode, as it stood when the code came) and sets the new direction,
// speed and state. The new direction, speed and pause flag are in place before a re-positioning goes out, so
// that the pacing thread judges the first frames of the new position by them.

// The speed level of normal play in a direction.
namespace
{
constexpr int kNormalForward = 1;
constexpr int kNormalBackward = -2;
} // namespace

// From a hold (requests going out, or paused): back to normal speed in the direction; a re-positioning when
// the direction turns or the speed was not normal, else the frames are released again.
void CDvrConnection::ResumeFromHold(bool bForward, int nMode)
{
    const int nNormal = bForward ? kNormalForward : kNormalBackward;
    const bool bTurn = bForward ? IsBackwardMode(nMode) : IsForwardMode(nMode);
    const bool bResume = bTurn || m_nPlaySpeed != nNormal;
    m_nPlaySpeed = nNormal;
    if (bResume)
        ResumeRemotePlay(0, bForward, 0, 0);
    else
        m_nPlayState = 0;
}

// A direction pressed while a frame step's pictures are still being released (state 3), or while a
// re-positioning for the other direction is still awaited (state 2), starts from the hold that came before
// them: left in those states the pacing would release every later frame at once, unpaced and without sound.
void CDvrConnection::TakeStepAsHold(bool bForward, int nMode)
{
    const int nState = m_nPlayState;
    const bool bOtherWay = bForward ? IsBackwardMode(nMode) : IsForwardMode(nMode);
    if (nState == 3 || (nState == 2 && bOtherWay))
        m_nPlayState = 1;
}

// A hold that reached the last frame stays there. True when the step goes no further.
bool CDvrConnection::HeldAtEnd(int nMode)
{
    TakeStepAsHold(true, nMode);
    return m_nPlayState == 1 && m_nPlayDone == 2;
}

void CDvrConnection::PlayStep_ReverseNormal(int nMode)
{
    m_nPlayMode = 1;
    if (IsForwardMode(nMode))
    {
        m_nPlaySpeed = kNormalBackward;
        ResumeRemotePlay(0, 0, 0, 0);
    }
    else if (m_nPlaySpeed != kNormalBackward)
        ResumeRemotePlay(0, 0, 0, 0);
    else
        m_nPlayState = 3;
}

void CDvrConnection::PlayStep_Backward(int nMode)
{
    TakeStepAsHold(false, nMode);
    SetAudioOutput(0);
    m_bPlayPaused = 0;
    m_nPlayMode = 2;
    if (m_nPlayState == 0)
    {
        if (IsForwardMode(nMode))
        {
            m_nPlaySpeed = kNormalBackward;
            ResumeRemotePlay(0, 0, 0, 0);
        }
        else if (m_nPlaySpeed == kNormalBackward)
        {
            m_nPlaySpeed = -3;
            ResumeRemotePlay(1, 0, 0, 0);
        }
        else if (m_nPlaySpeed - 1 < -6)
        {
            m_nPlaySpeed = kNormalBackward;
            ResumeRemotePlay(0, 0, 0, 0);
        }
        else
        {
            m_nPlaySpeed = m_nPlaySpeed - 1;
            SendPlayRequest(PLAY_BACKWARD, nullptr, 0);
        }
    }
    else if (m_nPlayState == 1)
        ResumeFromHold(false, nMode);
    ShowPlayButtons(1);
}

void CDvrConnection::PlayStep_Forward(int nMode)
{
    if (HeldAtEnd(nMode))
        return;
    m_bPlayPaused = 0;
    m_nPlayMode = 3;
    if (m_nPlayState == 0)
    {
        if (IsForwardMode(nMode))
        {
            if (m_nPlaySpeed == kNormalForward)
            {
                m_nPlaySpeed = 2;
                SetAudioOutput(0);
                ResumeRemotePlay(1, 1, 1, 0);
            }
            else if (m_nPlaySpeed + 1 > 6)
            {
                m_nPlaySpeed = kNormalForward;
                ResumeRemotePlay(0, 1, 0, 0);
            }
            else
            {
                m_nPlaySpeed = m_nPlaySpeed + 1;
                SendPlayRequest(PLAY_FORWARD, nullptr, 0);
            }
        }
        else if (IsBackwardMode(nMode))
        {
            m_nPlaySpeed = kNormalForward;
            ResumeRemotePlay(0, 1, 0, 0);
        }
    }
    else if (m_nPlayState == 1)
        ResumeFromHold(true, nMode);
    SetAudioOutput(m_nPlaySpeed == kNormalForward ? 1 : 0);
    ShowPlayButtons(2);
}

void CDvrConnection::PlayStep_Pause(int)
{
    m_nPlayState = 1;
    m_bPlayPaused = 1;
    if (m_nPlaySpeed != kNormalForward)
        SendPlayRequest(PLAY_PAUSE, nullptr, 0);
    SetAudioOutput(0);
    ShowPlayButtons(3);
}

void CDvrConnection::PlayStep_ForwardNormal(int nMode)
{
    if (m_nPlayDone == 2)
        return;
    m_nPlayMode = 7;
    if (IsBackwardMode(nMode) || m_nPlaySpeed != kNormalForward)
        ResumeRemotePlay(0, 1, 0, 0);
    else
        m_nPlayState = 3;
}

void CDvrConnection::PlayStep_Play(int nMode)
{
    if (HeldAtEnd(nMode))
        return;
    m_bPlayPaused = 0;
    m_nPlayMode = 3;
    if (m_nPlayState == 0)
    {
        if (IsBackwardMode(nMode) || m_nPlaySpeed != kNormalForward)
        {
            m_nPlaySpeed = kNormalForward;
            ResumeRemotePlay(0, 1, 0, 0);
        }
    }
    else if (m_nPlayState == 1)
        ResumeFromHold(true, nMode);
    SetAudioOutput(1);
    ShowPlayButtons(7);
}

namespace
{

struct PlayCodeRow
{
    int nCode;
    CDvrConnection::PlayStep pfn;
    // The playback moves on from where it stands, whether or not a request goes out for it: an event step
    // still unanswered would start it again behind the move.
    bool bMovesOn;
};

constexpr PlayCodeRow kPlayCodes[] = {
    {1, &CDvrConnection::PlayStep_ReverseNormal, true}, // reverse at normal speed
    {2, &CDvrConnection::PlayStep_Backward, true},      // backward, or faster backward
    {3, &CDvrConnection::PlayStep_Forward, true},       // forward, or faster forward
    {4, &CDvrConnection::PlayStep_Pause, false},        // pause
    {7, &CDvrConnection::PlayStep_ForwardNormal, true}, // forward at normal speed
    {8, &CDvrConnection::PlayStep_Play, true},          // play
};

} // namespace

void CDvrConnection::ControlRemotePlay(int nCode)
{
    const PlayCodeRow* pRow = nullptr;
    for (const PlayCodeRow& row : kPlayCodes)
    {
        if (row.nCode == nCode)
            pRow = &row;
    }
    if (pRow == nullptr)
        return;
    EnterPlayControl();
    if (pRow->bMovesOn)
        m_nPlayStepsAwaited = 0;
    (this->*pRow->pfn)(m_nPlayMode);
    LeaveCriticalSection(&m_csPlayControl);
    {
        std::lock_guard<std::mutex> g(m_csPlay);
        if (m_pDblBuf != nullptr)
            Media().WakePlayPacer(m_pDblBuf);
    }
    const int nNewMode = m_nPlayMode;
    Sleep(nNewMode == 2 || nNewMode == 3 ? m_dwPlayControlPauseMs : m_dwPlayControlLongPauseMs);
    // The pictures shown are drawn again, without erasing, so that their speed mark follows the new state: a
    // pause at normal speed (or the one at the end of the recording) releases no picture that would.
    Media().RepaintVideo();
}

// The play controls' step against the pacing thread's (m_csPlayControl); a control that finds the pacing
// deciding is counted, then waits.
void CDvrConnection::EnterPlayControl()
{
    if (TryEnterCriticalSection(&m_csPlayControl))
        return;
    ++m_nPlayControlWaits;
    EnterCriticalSection(&m_csPlayControl);
}

void CDvrConnection::UpdatePlayChannels()
{
    const WORD wPage = Media().GetChannelsOnPage();
    EnterPlayControl();
    const int nSpeed = m_nPlaySpeed;
    if (nSpeed == 1)
        SetAudioOutput(0);
    if (nSpeed == 1 || m_bPlayPaused)
    {
        ResumeRemotePlay(0, 1, 0, 1);
    }
    else if (nSpeed > 1)
    {
        SendPlayChannelChange();
        ResumeRemotePlay(1, 1, 0, 1);
    }
    else if (nSpeed == -2)
    {
        ResumeRemotePlay(0, 0, 0, 1);
    }
    else if (nSpeed < -2)
    {
        SendPlayChannelChange();
        ResumeRemotePlay(1, 0, 0, 1);
    }
    if (nSpeed == 1)
        SetAudioOutput(1);
    LeaveCriticalSection(&m_csPlayControl);
    if (m_pOwner)
        m_pOwner->SetLastViewMask(wPage);
}

void CDvrConnection::SendPlayChannelChange()
{
    BYTE mask[4];
    StoreBE32(mask, m_dwPlayChannelMask & PagePlayMask());
    SendRequest(PLAY_CHANNEL_CHANGE, mask, sizeof mask);
}

void CDvrConnection::SetAudioOutput(int nOn)
{
    const BOOL bMute = nOn == 1 ? FALSE : TRUE;
    {
        std::lock_guard<std::mutex> g(m_csPlay);
        if (m_pDblBuf != nullptr)
            Media().MutePlayAudio(m_pDblBuf, bMute);
    }
    if (bMute)
        m_dwAudioChannels = 0;
    MuteAudioThread(bMute);
}

int CDvrConnection::GetPlaySpeed() const
{
    if (m_bPlayPaused)
        return 0;
    const int nSpeed = m_nPlaySpeed;
    return nSpeed > 0 ? nSpeed : nSpeed + 1;
}
