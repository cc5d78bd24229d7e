// The video side of the link: the main window gives each connection one of these, and the connection's live
// start and stop, channel notices, frames and sound reach the video window and the channel decoders through
// it.
#pragma once

#include "LinkMediaSink.h"
#include "mediahost.h"

class CPlayClock;
class CPlayReleaseObserver;

class CLiveMediaSink : public CLinkMediaSink
{
public:
    explicit CLiveMediaSink(CMainDlgMedia* pMain) : m_pMain(pMain) {}

    void EnterLiveView(const LiveLayout& layout) override;
    void ClearPictures() override;
    void LeaveLiveView(const LiveLayout& layout) override;
    void StartDecoder(CRITICAL_SECTION* pcsQueue, CDecodeThread** ppDecoder, UINT nChannel) override;
    void StopDecoder(CRITICAL_SECTION* pcsQueue, CDecodeThread** ppDecoder, BOOL bDrain) override;
    void StopDecoders(CRITICAL_SECTION* pcsQueue, CDecodeThread** ppDecoders, WORD wChannels) override;
    WORD GetHiddenChannels() override;
    void MarkDecoderLost(CDecodeThread* pDecoder) override;
    void FenceLostChannels(WORD wLoss) override;
    void SetLiveChannels(WORD wLive) override;
    BOOL QueueLiveFrame(CDecodeThread* pDecoder, BYTE& bWaitKeyFrame, const FrameInfo& info,
                        const PacketHeader& header, const BYTE* pFrame) override;
    void WakeDecoder(CDecodeThread* pDecoder) override;
    // The live clock shows the recorder's time.
    void SetLiveClockTime(DWORD dwTime) override;
    void SetChannelHidden(UINT nChannel, BYTE bHidden) override;
    void ResetLiveChannels() override;
    void RepaintVideo() override;
    void ForgetPictures(WORD wChannels) override;

    // Remote playback.
    void EnterPlayView(const LiveLayout& layout) override;
    void SetPlayChannels(WORD wMask) override;
    WORD GetChannelsOnPage() override;
    void ClearEventPlay() override;
    CDblBufThread* StartPlayPacer(CDvrConnection* pConnection, int nCreditWindow) override;
    void StopPlayPacer(CDblBufThread* pPacer) override;
    PlayQueueResult QueuePlayData(CDblBufThread* pPacer, const PacketHeader& header, const BYTE* pMessage,
                                  DWORD nLength, BOOL bAudio) override;
    void SetPlayCreditWindow(CDblBufThread* pPacer, int nWindow) override;
    void FlushPlayQueues(CDblBufThread* pPacer) override;
    void MutePlayAudio(CDblBufThread* pPacer, BOOL bMute) override;
    void WakePlayPacer(CDblBufThread* pPacer) override;

    // Watches the frames every pacing object of this sink releases (tests, benchmarks); set before playback.
    CPlayReleaseObserver* m_pPlayObserver = nullptr;
    // The clock every pacing object of this sink runs on (tests); null: the system's. Set before playback.
    CPlayClock* m_pPlayClock = nullptr;

    // Sound and talk (soundsink.cpp).
    void OnLiveAudio(CRITICAL_SECTION* pcsQueue, CAudioThread** ppAudio, const BYTE* pMessage,
                     DWORD nLength) override;
    void StartAudioThread(CRITICAL_SECTION* pcsQueue, CAudioThread** ppAudio, bool bLive) override;
    void StopAudioThread(CRITICAL_SECTION* pcsQueue, CAudioThread** ppAudio, BOOL bDrain) override;
    void MuteAudioThread(CAudioThread* pAudio, BOOL bMute) override;
    void StopMike(CAudioMikeThread** ppMike) override;

private:
    // Live view with the video window in view mode nViewMode and the layout.
    void ShowLiveMode(UINT nViewMode, const LiveLayout& layout);

    CMainDlgMedia* m_pMain;
};
