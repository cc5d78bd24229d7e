// The video side of the link: the main window gives each connection one of these, and the connection's live
// start and stop, channel notices, frames and sound reach the video window and the channel decoders through
// it.
#pragma once

#include "LinkMediaSink.h"
#include "mediahost.h"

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
    // A live audio message: the listened channel follows the channels that carry audio (the connection has
    // stored the message's mask before). The hand-over of the listened channel's block to the audio thread
    // follows that step.
    void OnLiveAudio(const BYTE* pMessage, DWORD nLength) override;
    // The live clock shows the recorder's time.
    void SetLiveClockTime(DWORD dwTime) override;

private:
    // Live view with the video window in view mode nViewMode and the layout.
    void ShowLiveMode(UINT nViewMode, const LiveLayout& layout);

    CMainDlgMedia* m_pMain;
};
