/*
 * Carries the link's requests over to the video window, the channel decoders and the playback
 * pacer. The video window may be absent, so each function that uses it first takes m_csVideoWnd,
 * then reads m_pVideoWnd and keeps the lock until it is done. Channel sets travel as WORD masks in
 * which bit n stands for channel n. Live frames go through QueueLiveFrame and then WakeDecoder;
 * playback data goes to a pacer that lives from StartPlayPacer to StopPlayPacer.
 */
#include "livesink.h"

#include "datetimewnd.h"
#include "dblbufthread.h"
#include "decoderset.h"
#include "decodethread.h"
#include "videoviewdlg.h"

#include <cstring>

// ShowLiveMode copies the page counts by the size of the window's array, so both sides must cover
// the same number of division modes.
static_assert(LIVE_DIVISION_MODES == VIDEO_DIVISION_MODES, "a live layout names every division mode");

namespace
{
void Repaint(CVideoViewDlg* pVideo)
{
    // The object can exist without a window handle, and Invalidate needs one. FALSE leaves the
    // background unerased; the painting itself comes later, with the window's next WM_PAINT.
    if (pVideo->GetSafeHwnd())
        pVideo->Invalidate(FALSE);
}
} // namespace

// Without a video window the layout is not kept for later, so the caller has to send it again once
// there is one.
void CLiveMediaSink::ShowLiveMode(UINT nViewMode, const LiveLayout& layout)
{
    zr::CsLock guard(&m_pMain->m_csVideoWnd);
    CVideoViewDlg* pVideo = m_pMain->m_pVideoWnd;
    if (pVideo == nullptr)
        return;
    pVideo->SetLiveMask(0, 1);
    Repaint(pVideo);
    pVideo->m_nViewMode = nViewMode;
    // Taken inside m_csVideoWnd, and held only for the copy of the page counts; SetDivision runs
    // after its release.
    EnterCriticalSection(&pVideo->m_csLayout);
    memcpy(pVideo->m_nPageCount, layout.nPages, sizeof(pVideo->m_nPageCount));
    LeaveCriticalSection(&pVideo->m_csLayout);
    pVideo->SetDivision(layout.nDivision);
}

void CLiveMediaSink::EnterLiveView(const LiveLayout& layout)
{
    ShowLiveMode(VIEW_LIVE, layout);
}

void CLiveMediaSink::LeaveLiveView(const LiveLayout& layout)
{
    ShowLiveMode(VIEW_IDLE, layout);
}

void CLiveMediaSink::ClearPictures()
{
    zr::CsLock guard(&m_pMain->m_csVideoWnd);
    if (CVideoViewDlg* pVideo = m_pMain->m_pVideoWnd)
        pVideo->ClearPictureMask();
}

void CLiveMediaSink::StartDecoder(CRITICAL_SECTION* pcsQueue, CDecodeThread** ppDecoder, UINT nChannel)
{
    ::StartDecoder(pcsQueue, ppDecoder, m_pMain, nChannel);
}

void CLiveMediaSink::StopDecoder(CRITICAL_SECTION* pcsQueue, CDecodeThread** ppDecoder, BOOL bDrain)
{
    ::StopDecoder(pcsQueue, ppDecoder, bDrain);
}

void CLiveMediaSink::StopDecoders(CRITICAL_SECTION* pcsQueue, CDecodeThread** ppDecoders, WORD wChannels)
{
    ::StopDecoders(pcsQueue, ppDecoders, wChannels);
    // The pictures are cleared after the stop: in the other order, a decoder still at work could
    // store a new picture in a channel already cleared.
    zr::CsLock guard(&m_pMain->m_csVideoWnd);
    if (CVideoViewDlg* pVideo = m_pMain->m_pVideoWnd)
    {
        for (UINT ch = 0; ch < (UINT)MAX_VIDEO_CHANNELS; ++ch)
        {
            if ((wChannels >> ch) & 1)
                pVideo->ClearChannelPicture(ch);
        }
    }
}

WORD CLiveMediaSink::GetHiddenChannels()
{
    zr::CsLock guard(&m_pMain->m_csVideoWnd);
    CVideoViewDlg* pVideo = m_pMain->m_pVideoWnd;
    WORD wHidden = 0;
    for (UINT ch = 0; pVideo != nullptr && ch < (UINT)MAX_VIDEO_CHANNELS; ++ch)
    {
        // Hidden channels 0 and 3 give 0x0001 | 0x0008 = 0x0009. Without a window the result is 0,
        // meaning none hidden.
        if (pVideo->IsChannelHidden(ch))
            wHidden |= (WORD)(1u << ch);
    }
    return wHidden;
}

void CLiveMediaSink::MarkDecoderLost(CDecodeThread* pDecoder)
{
    // Changes no data: passing through the lock waits until a thread that holds m_csInfo has left
    // it.
    EnterCriticalSection(&pDecoder->m_csInfo);
    LeaveCriticalSection(&pDecoder->m_csInfo);
}

void CLiveMediaSink::FenceLostChannels(WORD wLoss)
{
    zr::CsLock guard(&m_pMain->m_csVideoWnd);
    CVideoViewDlg* pVideo = m_pMain->m_pVideoWnd;
    for (UINT ch = 0; pVideo != nullptr && ch < (UINT)MAX_VIDEO_CHANNELS; ++ch)
    {
        if ((wLoss >> ch) & 1)
        {
            // Entering and leaving at once waits out a thread that is inside the channel's slot,
            // such as a decoder storing a picture. A mask of 0x0005 does this for channels 0 and
            // 2.
            EnterCriticalSection(&pVideo->m_csSlot[ch]);
            LeaveCriticalSection(&pVideo->m_csSlot[ch]);
        }
    }
}

void CLiveMediaSink::SetLiveChannels(WORD wLive)
{
    zr::CsLock guard(&m_pMain->m_csVideoWnd);
    CVideoViewDlg* pVideo = m_pMain->m_pVideoWnd;
    if (pVideo != nullptr && pVideo->SetLiveMask(wLive, 0))
        Repaint(pVideo);
}

BOOL CLiveMediaSink::QueueLiveFrame(CDecodeThread* pDecoder, BYTE& bWaitKeyFrame, const FrameInfo& info,
                                    const PacketHeader& header, const BYTE* pFrame)
{
    // The leading :: picks the free function; without it the member would call itself without end.
    return ::QueueLiveFrame(pDecoder, bWaitKeyFrame, info, header, pFrame);
}

void CLiveMediaSink::WakeDecoder(CDecodeThread* pDecoder)
{
    // Needs a decoder, whereas QueueLiveFrame accepts null and returns FALSE.
    SetEvent(pDecoder->m_hEvent);
}

void CLiveMediaSink::SetLiveClockTime(DWORD dwTime)
{
    if (CDateTimeWnd* pClock = m_pMain->m_pDateTimeWnd)
        pClock->m_tTime = (LONG)dwTime;
}

void CLiveMediaSink::EnterPlayView(const LiveLayout& layout)
{
    ShowLiveMode(VIEW_REMOTE_PLAY, layout);
}

void CLiveMediaSink::SetPlayChannels(WORD wMask)
{
    zr::CsLock guard(&m_pMain->m_csVideoWnd);
    CVideoViewDlg* pVideo = m_pMain->m_pVideoWnd;
    if (pVideo != nullptr && pVideo->SetLiveMask(wMask, 0))
        pVideo->BlankChannelsNotIn(wMask);
}

WORD CLiveMediaSink::GetChannelsOnPage()
{
    zr::CsLock guard(&m_pMain->m_csVideoWnd);
    CVideoViewDlg* pVideo = m_pMain->m_pVideoWnd;
    // With no window all sixteen bits are set, so no channel counts as off the page.
    return pVideo != nullptr ? pVideo->GetChannelsOnPage() : (WORD)0xFFFF;
}

void CLiveMediaSink::ClearEventPlay()
{
    zr::CsLock guard(&m_pMain->m_csVideoWnd);
    if (CVideoViewDlg* pVideo = m_pMain->m_pVideoWnd)
        pVideo->ClearEventPlay();
}

CDblBufThread* CLiveMediaSink::StartPlayPacer(CDvrConnection* pConnection, int nCreditWindow)
{
    // The caller owns the returned pacer and gives it back through StopPlayPacer.
    auto* pPacer = new CDblBufThread(m_pMain, pConnection, m_pPlayObserver, m_pPlayClock);
    pPacer->m_nCreditWindow = nCreditWindow;
    return pPacer;
}

void CLiveMediaSink::StopPlayPacer(CDblBufThread* pPacer)
{
    if (pPacer == nullptr)
        return;
    // Shuts the pacer down while the object is still whole; after the delete the caller's pointer
    // must not be used again.
    pPacer->DestroyWindow();
    delete pPacer;
}

PlayQueueResult CLiveMediaSink::QueuePlayData(CDblBufThread* pPacer, const PacketHeader& header,
                                              const BYTE* pMessage, DWORD nLength, BOOL bAudio)
{
    // Without a pacer the message is reported as dropped, so the caller needs no check of its own.
    return pPacer != nullptr ? pPacer->QueueMessage(header, pMessage, nLength, bAudio) : PLAY_DROPPED;
}

void CLiveMediaSink::SetPlayCreditWindow(CDblBufThread* pPacer, int nWindow)
{
    if (pPacer != nullptr)
        pPacer->m_nCreditWindow = nWindow;
}

void CLiveMediaSink::FlushPlayQueues(CDblBufThread* pPacer)
{
    if (pPacer == nullptr)
        return;
    pPacer->FlushVideoQueue();
    pPacer->FlushAudioQueue();
}

void CLiveMediaSink::MutePlayAudio(CDblBufThread* pPacer, BOOL bMute)
{
    if (pPacer != nullptr)
        pPacer->m_bMuteAudio = bMute ? 1 : 0;
}

void CLiveMediaSink::WakePlayPacer(CDblBufThread* pPacer)
{
    if (pPacer != nullptr)
        pPacer->Wake();
}

void CLiveMediaSink::SetChannelHidden(UINT nChannel, BYTE bHidden)
{
    zr::CsLock guard(&m_pMain->m_csVideoWnd);
    if (CVideoViewDlg* pVideo = m_pMain->m_pVideoWnd)
        pVideo->SetChannelHidden(nChannel, bHidden);
}

void CLiveMediaSink::ResetLiveChannels()
{
    zr::CsLock guard(&m_pMain->m_csVideoWnd);
    if (CVideoViewDlg* pVideo = m_pMain->m_pVideoWnd)
    {
        // Unlike ShowLiveMode, this leaves the view mode, page counts and division as they are.
        pVideo->SetLiveMask(0, 1);
        Repaint(pVideo);
    }
}

void CLiveMediaSink::RepaintVideo()
{
    zr::CsLock guard(&m_pMain->m_csVideoWnd);
    if (CVideoViewDlg* pVideo = m_pMain->m_pVideoWnd)
        Repaint(pVideo);
}

// Does not stop the decoders, so each channel is cleared under its slot lock, taken after
// m_csVideoWnd.
void CLiveMediaSink::ForgetPictures(WORD wChannels)
{
    zr::CsLock guard(&m_pMain->m_csVideoWnd);
    CVideoViewDlg* pVideo = m_pMain->m_pVideoWnd;
    for (UINT ch = 0; pVideo != nullptr && ch < (UINT)MAX_VIDEO_CHANNELS; ++ch)
    {
        if ((wChannels >> ch) & 1)
        {
            // Under the slot lock: a decoder that is storing a picture now finishes first, and the next one
            // already finds the channel blocked.
            zr::CsLock slot(&pVideo->m_csSlot[ch]);
            pVideo->ClearChannelPicture(ch);
        }
    }
}
