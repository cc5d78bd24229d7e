// What the link hands to the video side: the video window's live mode and layout, the channel decoders it
// starts and stops, each live frame, the channel notices and loss masks, and live sound. The link owns the
// decoder pointers (CDvrConnection.m_pDecoder) and its producer lock (CDvrConnection.m_csQueue) but never
// looks inside a decoder; the media layer implements this interface and the main window plugs it into each
// connection it creates. The defaults do nothing, so a connection runs without video (tests, tools).
//
// Threads: the live start and stop run on the main thread, or on the receive thread when the log-in answer
// starts live view; the channel notice, frames and sound come on the receive thread. Implementations store,
// queue or post; they never wait for the main thread.
#pragma once

#include "stream.h"

#include "afxsync.h"

class CDecodeThread;

constexpr int LIVE_DIVISION_MODES = 15;

// A layout of the video window: its division mode and the page count of each of the 15 modes.
struct LiveLayout
{
    UINT nDivision;
    int nSplitButton; // the main window's split button shown pressed
    UINT nPages[LIVE_DIVISION_MODES];
};

class CLinkMediaSink
{
public:
    virtual ~CLinkMediaSink() = default;

    // ---- live view on and off ---------------------------------------------------------------------------
    // Live start: the video window forgets its live channels, shows live mode in the layout.
    virtual void EnterLiveView(const LiveLayout& /*layout*/) {}
    // After LIVE_REQ went out: no channel counts as having a picture.
    virtual void ClearPictures() {}
    // Live stop: the video window forgets its live channels and goes idle in the layout.
    virtual void LeaveLiveView(const LiveLayout& /*layout*/) {}

    // ---- decoders: both take the producer lock pcsQueue themselves ---------------------------------------
    // Builds a decoder for the channel into *ppDecoder (an existing one is stopped first).
    virtual void StartDecoder(CRITICAL_SECTION* /*pcsQueue*/, CDecodeThread** /*ppDecoder*/, UINT /*nChannel*/)
    {
    }
    // The worker stop sequence (queued frames decoded first with bDrain); *ppDecoder cleared.
    virtual void StopDecoder(CRITICAL_SECTION* /*pcsQueue*/, CDecodeThread** /*ppDecoder*/, BOOL /*bDrain*/) {}
    // The decoders of the channels in wChannels (ppDecoders[channel]) stopped together, without decoding
    // what they still hold, and the pictures of those channels forgotten; the pointers cleared. Main thread.
    virtual void StopDecoders(CRITICAL_SECTION* /*pcsQueue*/, CDecodeThread** /*ppDecoders*/, WORD /*wChannels*/)
    {
    }

    // ---- the channel notice (receive thread) ----------------------------------------------------------------
    // Channels that no cell of the video window shows.
    virtual WORD GetHiddenChannels() { return 0; }
    // With the producer lock held: the decoder is marked as lost (its info lock is passed through, so a
    // decoder asking about the loss sees the old or the new mask, never half of it).
    virtual void MarkDecoderLost(CDecodeThread* /*pDecoder*/) {}
    // Passes through the picture locks of the lost channels, so a decoder that asked before the mask changed
    // has finished storing when the channels stop counting as streamed.
    virtual void FenceLostChannels(WORD /*wLoss*/) {}
    // The streamed channels.
    virtual void SetLiveChannels(WORD /*wLive*/) {}

    // ---- the stream (receive thread) ----------------------------------------------------------------------
    // With the producer lock held: one live video frame for the channel's decoder. A key frame clears the
    // channel's wait flag; while the flag is clear the frame is queued. TRUE when it was queued.
    virtual BOOL QueueLiveFrame(CDecodeThread* /*pDecoder*/, BYTE& /*bWaitKeyFrame*/, const FrameInfo& /*info*/,
                                const PacketHeader& /*header*/, const BYTE* /*pFrame*/)
    {
        return FALSE;
    }
    // Still under the producer lock (which keeps the decoder from being freed): the decoder looks at its
    // queue.
    virtual void WakeDecoder(CDecodeThread* /*pDecoder*/) {}
    // One whole live audio message (StreamHeader and the AudioBlocks of the channels in its mask).
    virtual void OnLiveAudio(const BYTE* /*pMessage*/, DWORD /*nLength*/) {}
    // The recorder's time of a live video message (its header's word 3) for the live clock.
    virtual void SetLiveClockTime(DWORD /*dwTime*/) {}
};

// What the video side reads of the link at one moment (CDvrConnection::GetViewState).
struct LinkViewState
{
    bool bConnection = false;
    bool bLiveOn = false;
    bool bPlayOn = false;
    bool bHelloAccepted = false;
    bool bChannelMask = false; // the recorder takes channel masks in remote playback
    bool bLiveFreeze = false;
    bool bPtzPanel = false;       // a PTZ panel is open
    bool bUnicodeNames = false;   // the recorder's camera names are UTF-16BE
    bool bNormalForward = false;  // remote playback forward at speed 1
    WORD wVideoLoss = 0;          // channels in video loss
    WORD wNetLive = 0;            // channels the account may watch over the network
    WORD wLiveBlocked = 0;        // live frames not shown: loss, covert without the right, no network-live right
    WORD wCameraOff = 0;          // cameras the recorder reports as switched off
    DWORD dwAudioChannels = 0;    // channels whose sound the recorder sends
    int nPtzChannel = 0;
    int nPtzAck = 0;
};
