// What the link hands to the video side: the video window's live mode and layout, the channel decoders it
// starts and stops, each live frame, the channel notices and loss masks, live sound and the audio thread, and
// the end of talk. The link owns the decoder, audio thread and microphone pointers (CDvrConnection.m_pDecoder,
// m_pAudioThread, m_pAudioMike) and its producer lock (CDvrConnection.m_csQueue) but never looks inside them;
// the media layer implements this interface and the main window plugs it into each connection it creates.
// The defaults do nothing, so a connection runs without video or sound (tests, tools).
//
// Threads: the live start and stop run on the main thread, or on the receive thread when the log-in answer
// starts live view; the channel notice, frames and sound come on the receive thread; talk ends on the main
// thread. Implementations store, queue or post; they never wait for the main thread.
#pragma once

#include "stream.h"

#include "afxsync.h"

class CDecodeThread;
class CDblBufThread;
class CAudioThread;
class CAudioMikeThread;
class CDvrConnection;

// What became of a PLAY_DATA message handed to the pacing object.
enum PlayQueueResult
{
    PLAY_QUEUED = 0,  // on the video or audio queue
    PLAY_DROPPED = 1, // not queued (no pacing object, or an audio message while the audio queue is full)
    PLAY_OVERRUN = 2, // not queued: the video queue is at its bound (the link judges whether the recorder
                      // kept to the credit it was granted)
};

constexpr int LIVE_DIVISION_MODES = 15;

// A layout of the video window: its division mode and the page count of each of the 15 modes.
struct LiveLayout
{
    UINT nDivision;
    int nSplitButton; // the main window's split button shown pressed
    UINT nPages[LIVE_DIVISION_MODES];
};

// The layout of the video window by the recorder's channel count (live view and playback); 16 channels is
// the idle layout.
const LiveLayout& LiveLayoutFor(int nChannels);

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
    // One whole live audio message (StreamHeader and the AudioBlocks of the channels in its mask): the
    // listened channel follows the channels with sound, and when one of the message's channels is shown the
    // listened channel's block goes to the audio thread *ppAudio, read and fed under pcsQueue (the producer
    // lock that keeps it from being stopped meanwhile).
    virtual void OnLiveAudio(CRITICAL_SECTION* /*pcsQueue*/, CAudioThread** /*ppAudio*/, const BYTE* /*pMessage*/,
                             DWORD /*nLength*/)
    {
    }

    // The recorder's time of a live video message (its header's word 3) for the live clock.
    virtual void SetLiveClockTime(DWORD /*dwTime*/) {}

    // ---- sound: the audio thread, built and stopped under the producer lock pcsQueue ---------------------
    // When the computer has a sound output: a new audio thread into *ppAudio with the sound buffer setting of
    // live view (bLive) or remote playback; one already there is stopped first. The listened channel's last
    // mask is forgotten either way.
    virtual void StartAudioThread(CRITICAL_SECTION* /*pcsQueue*/, CAudioThread** /*ppAudio*/, bool /*bLive*/) {}
    // The worker stop sequence (with bDrain the queued sound is played first); *ppAudio cleared.
    virtual void StopAudioThread(CRITICAL_SECTION* /*pcsQueue*/, CAudioThread** /*ppAudio*/, BOOL /*bDrain*/) {}

    // ---- talk (main thread) ------------------------------------------------------------------------------
    // Stops the microphone sender *ppMike (capture and sending end, nothing of it is left) and clears it.
    virtual void StopMike(CAudioMikeThread** /*ppMike*/) {}

    // ---- remote playback ----------------------------------------------------------------------------------
    // PLAY_ON_ACK (receive thread): the video window forgets its channels and shows playback in the layout.
    virtual void EnterPlayView(const LiveLayout& /*layout*/) {}
    // PLAY_CHANNEL_INFO (receive thread): the streamed channels; when they changed, the cells of the page
    // whose channel is not streamed show the no-video picture.
    virtual void SetPlayChannels(WORD /*wMask*/) {}
    // The channels on the video window's current page (any thread); all 16 without a video window.
    virtual WORD GetChannelsOnPage() { return 0xFFFF; }
    // The video window's event-play data is cleared (a playback not started from an event list).
    virtual void ClearEventPlay() {}
    // The pacing object (`CDblBufThread`) with its two threads for the connection, its credit window set;
    // null when the video side has none. Main or receive thread.
    virtual CDblBufThread* StartPlayPacer(CDvrConnection* /*pConnection*/, int /*nCreditWindow*/)
    {
        return nullptr;
    }
    // Stops both threads, frees what is still queued and deletes the object. The caller holds no lock the
    // pacing threads take.
    virtual void StopPlayPacer(CDblBufThread* /*pPacer*/) {}
    // Receive thread, under CDvrConnection.m_csPlay: one whole PLAY_DATA message that the link has checked
    // (a video message with its frame header and coded frame inside it, or an audio message) onto the
    // pacing object's queue; header is the message's last packet header (host order).
    virtual PlayQueueResult QueuePlayData(CDblBufThread* /*pPacer*/, const PacketHeader& /*header*/,
                                          const BYTE* /*pMessage*/, DWORD /*nLength*/, BOOL /*bAudio*/)
    {
        return PLAY_DROPPED;
    }
    // Under CDvrConnection.m_csPlay: the credit window, the flush of both queues before a re-positioning,
    // and the mute of the playback audio.
    virtual void SetPlayCreditWindow(CDblBufThread* /*pPacer*/, int /*nWindow*/) {}
    virtual void FlushPlayQueues(CDblBufThread* /*pPacer*/) {}
    virtual void MutePlayAudio(CDblBufThread* /*pPacer*/, BOOL /*bMute*/) {}
    // With the producer lock (CDvrConnection.m_csQueue) held: the audio thread's mute (with its write count
    // zeroed and its player silenced when muting).
    virtual void MuteAudioThread(CAudioThread* /*pAudio*/, BOOL /*bMute*/) {}
    // The pacing object wakes at once to re-read the play state (a control code, a stop).
    virtual void WakePlayPacer(CDblBufThread* /*pPacer*/) {}

    // ---- covert channels and camera presence (receive thread) ------------------------------------------------
    // A channel's picture must not (1) or may again (0) be shown.
    virtual void SetChannelHidden(UINT /*nChannel*/, BYTE /*bHidden*/) {}
    // The video window forgets its live channels and puts its slots back in channel order (the covert
    // channels changed), then repaints.
    virtual void ResetLiveChannels() {}
    // The video window paints itself again.
    virtual void RepaintVideo() {}
    // The video window forgets the last pictures of these channels (the account may no longer watch them):
    // a picture that was decoding when the right went is forgotten too.
    virtual void ForgetPictures(WORD /*wChannels*/) {}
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
