// Live view on the link: starting and stopping the live stream, the channel decoders it feeds, the live
// handlers and the hand-over of each live frame to its channel's decoder.
#include "DvrConnection.h"

#include "AppMessages.h"

#include <cstring>

namespace
{

// The video window's layout by the recorder's channel count: division mode and pages of modes 0..14.
constexpr LiveLayout kLayout4 = {1, 1, {4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
constexpr LiveLayout kLayout7 = {3, 3, {7, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
constexpr LiveLayout kLayout8 = {6, 5, {8, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
constexpr LiveLayout kLayout16 = {14, 8, {16, 4, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}};

const LiveLayout& LayoutForChannels(int nChannels)
{
    if (nChannels <= 4)
        return kLayout4;
    if (nChannels <= 7)
        return kLayout7;
    if (nChannels == 8)
        return kLayout8;
    return kLayout16;
}

DWORD LoadBE32At(const BYTE* p)
{
    return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | DWORD(p[3]);
}

// A connection without video hands everything to a sink that does nothing.
CLinkMediaSink g_noMedia;

} // namespace

const LiveLayout& LiveLayoutFor(int nChannels)
{
    return LayoutForChannels(nChannels);
}

CLinkMediaSink& CDvrConnection::Media() const
{
    CLinkMediaSink* pSink = m_pMediaSink;
    return pSink ? *pSink : g_noMedia;
}

void CDvrConnection::StartLive()
{
    if (m_bLiveReqPending || m_bPlayReqPending)
        return;
    m_bLiveReqPending = 1;
    if (m_pOwner && m_pOwner->IsLocalPlayerRunning())
        return;

    ResetLiveGenerations();
    const LiveLayout& layout = LayoutForChannels(m_hello.channel_num);
    Media().EnterLiveView(layout);
    if (m_pOwner)
        m_pOwner->SetSplitButtons(layout.nSplitButton);

    // The log-in handler has already replaced a channel count the client does not know by 16.
    int nChannels = m_hello.channel_num;
    if (nChannels > MAX_CHANNELS)
        nChannels = MAX_CHANNELS;
    if (m_bQueueLockAlive)
    {
        for (int ch = 0; ch < nChannels; ++ch)
        {
            if (m_pDecoder[ch] == nullptr)
                Media().StartDecoder(&m_csQueue, &m_pDecoder[ch], (UINT)ch);
        }
    }

    // The audio thread starts before the request leaves: the receive thread stops it on a refusal, which can be
    // back before this thread goes on, and would otherwise find nothing to stop and leave the sound running.
    StartAudioThread(true);
    const BYTE mask[4] = {0x00, 0x00, 0xFF, 0xFF};
    SendRequest(LIVE_REQ, mask, sizeof(mask));

    if (m_pOwner)
        m_pOwner->SetLiveButton(1);
    Media().ClearPictures();
    if (m_pOwner)
        m_pOwner->EnablePauseButton(true);
    m_bLiveFreeze = 0;
    if (m_pOwner)
        m_pOwner->ApplySavedScreenLayout();
}

void CDvrConnection::StopAllDecoders()
{
    if (!m_bQueueLockAlive)
        return;
    for (CDecodeThread*& pDecoder : m_pDecoder)
    {
        if (pDecoder != nullptr)
            Media().StopDecoder(&m_csQueue, &pDecoder, TRUE);
    }
}

void CDvrConnection::StopLive()
{
    ResetLiveGenerations();
    {
        zr::CsLock state(&m_csLiveState);
        // An answer the receive thread is handling now sees the count change and leaves live view off.
        ++m_nLiveStops;
        m_bLiveOn = 0;
        // The stop ends a request still waiting for its answer: the recorder need not answer a LIVE_REQ that
        // LIVE_STOP has overtaken, and a flag left set would block every later StartLive on this link.
        m_bLiveReqPending = 0;
    }
    SendRequest(LIVE_STOP);
    Sleep(50);
    if (m_pOwner)
        m_pOwner->EnablePauseButton(false);
    m_bLiveFreeze = 0;
    // The sound already queued is played out first.
    StopAudioThread(TRUE);

    // The PTZ panels steer live channels only.
    ClosePtzPanels();
    StopAllDecoders();

    if (m_pOwner)
    {
        m_pOwner->SetLiveButton(0);
        m_pOwner->ResetChannelButtons();
        m_pOwner->SetSplitButtons(kLayout16.nSplitButton);
    }

    Media().LeaveLiveView(kLayout16);
}

bool CDvrConnection::RecvFn_LiveChannelInfo(const PacketHeader& h)
{
    DWORD size = h.PayloadSize();
    if (size != 4)
    {
        // Not a channel mask: consumed and ignored, live view stays as it was.
        return DropPayload(this, h);
    }
    BYTE raw[4];
    if (!LoopReceive(this, m_hSocket, raw, sizeof(raw)))
        return false;
    DWORD nStops = 0;
    {
        zr::CsLock state(&m_csLiveState);
        if (!m_bLiveReqPending && !m_bLiveOn)
        {
            // The answer to a request that a stop has ended (or a notice while live view is off): it must not
            // turn live view on behind the stop, with no decoders and an idle video window.
            return true;
        }
        nStops = m_nLiveStops;
    }
    DWORD dwMask = LoadBE32At(raw);

    // A stream that goes on through the notice keeps its generation (its decoder goes on); every other
    // channel starts a new one and waits for its next key frame.
    const WORD wStreaming = (WORD)(dwMask & 0xFFFF);
    const WORD wLossNow = (WORD)(dwMask >> 16);
    const WORD wGoesOn = (WORD)(m_wNoticeStreaming & wStreaming & ~(m_wNoticeLoss | wLossNow));
    for (int ch = 0; ch < MAX_CHANNELS; ++ch)
        if ((wGoesOn >> ch) & 1)
            m_nGenerationsKept[ch] += 1;
    m_wNoticeStreaming = wStreaming;
    m_wNoticeLoss = wLossNow;
    m_nLiveGeneration += 1;
    m_bLiveReqPending = 0;
    m_nStreamFill = 0;

    const WORD wLive = (WORD)(dwMask & 0xFFFF) & (WORD)~Media().GetHiddenChannels();

    // The new mask is stored in one step: the decoders read it while they work, and a channel whose loss goes
    // on must never look unlost for a moment (a late picture would cover its loss picture).
    WORD wLoss = 0;
    if (m_bQueueLockAlive)
    {
        // The decoders are only removed under m_csQueue, so holding it keeps each one alive here.
        EnterCriticalSection(&m_csQueue);
        for (int ch = 0; ch < MAX_CHANNELS; ++ch)
        {
            CDecodeThread* pDecoder = m_pDecoder[ch];
            if (((dwMask >> (ch + 16)) & 1) && pDecoder != nullptr)
            {
                wLoss |= (WORD)(1u << ch);
                Media().MarkDecoderLost(pDecoder);
            }
        }
        m_wVideoLossMask = wLoss;
        LeaveCriticalSection(&m_csQueue);
    }
    else
    {
        m_wVideoLossMask = 0;
    }
    // A decoder that asked before the mask changed may still be storing a picture of a lost channel; letting
    // it finish before the streamed mask below drops the channel means later decoders see the loss and store
    // nothing.
    Media().FenceLostChannels(wLoss);
    zr::CsLock state(&m_csLiveState);
    // A stop while this answer was handled has left live view for good: the answer must not turn it back on.
    if (m_nLiveStops != nStops)
        return true;
    // Live view is on before the video window is handed its channels: the repaint they ask for draws every
    // cell as live view draws it (a withdrawn channel hidden, a lost one its loss picture), and a cell that no
    // picture comes to is not left as an idle window drew it. No frame comes in between: frames arrive on this
    // thread.
    m_bLiveOn = 1;
    Media().SetLiveChannels(wLive);
    return true;
}

void CDvrConnection::ResetLiveGenerations()
{
    m_nLiveGeneration = 0;
    for (std::atomic<DWORD>& nKept : m_nGenerationsKept)
        nKept = 0;
    m_wNoticeStreaming = 0;
    m_wNoticeLoss = 0;
}

DWORD CDvrConnection::LiveGenerationOf(UINT nChannel) const
{
    const DWORD nGeneration = m_nLiveGeneration;
    return nChannel < (UINT)MAX_CHANNELS ? nGeneration - m_nGenerationsKept[nChannel] : nGeneration;
}

bool CDvrConnection::RecvFn_LiveData(const PacketHeader& h)
{
    bool bComplete = false;
    if (!ReceiveFragment(this, h, m_streamBuf, STREAM_BUFFER_SIZE, &m_nStreamFill, &m_bStreamDiscard,
                         &bComplete))
        return false;
    if (!m_bLiveOn)
    {
        m_nStreamFill = 0;
        return true;
    }
    if (!bComplete)
        return true;

    const BYTE* pMsg = m_streamBuf;
    DWORD nLen = m_nStreamFill;
    m_nStreamFill = 0;

    if (IsAudioMessage(pMsg, nLen))
    {
        StreamHeader sh;
        if (ReadStreamHeader(pMsg, nLen, &sh))
            m_dwAudioChannels = sh.m_dwAudioMask;
        if (m_bQueueLockAlive)
            Media().OnLiveAudio(&m_csQueue, &m_pAudioThread, pMsg, nLen);
        return true;
    }

    FrameInfo info;
    if (!ParseLiveVideoMessage(pMsg, nLen, &info))
        return true;
    Media().SetLiveClockTime(h.Time());
    info.m_nLiveGeneration = (LONG)LiveGenerationOf(info.m_byChannel);
    UINT ch = info.m_byChannel;
    if (m_bLiveFreeze || ch >= (UINT)MAX_CHANNELS || !m_bQueueLockAlive)
        return true;

    EnterCriticalSection(&m_csQueue);
    CDecodeThread* pDecoder = m_pDecoder[ch];
    if (pDecoder != nullptr)
    {
        Media().QueueLiveFrame(pDecoder, m_bWaitKeyFrame[ch], info, h, pMsg + LIVE_VIDEO_DATA_OFFSET);
        // Woken while m_csQueue still keeps the decoder from being stopped and freed.
        Media().WakeDecoder(pDecoder);
    }
    LeaveCriticalSection(&m_csQueue);
    return true;
}

bool CDvrConnection::RecvFn_LiveNack(const PacketHeader& h)
{
    m_bHello = 0;
    int nCode = ReadNackCode(this, m_hSocket, h);
    if (nCode == NACK_RECEIVE_FAILED)
        return false;
    // The refusal answers the request: a flag left set would block every later StartLive on this link.
    m_bLiveReqPending = 0;
    if (nCode == 1)
        PostNotice(NOTICE_LIVE_REC_NACK, 0);
    StopAudioThread();
    return true;
}

bool CDvrConnection::RecvFn_LiveStopNack(const PacketHeader& h)
{
    int nCode = ReadNackCode(this, m_hSocket, h);
    if (nCode == NACK_RECEIVE_FAILED)
        return false;
    if (nCode == 1)
        PostNotice(NOTICE_LIVE_REC_NACK, 0);
    return true;
}
