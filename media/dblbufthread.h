// CDblBufThread: the remote-playback pacing object. The receive thread queues every checked PLAY_DATA
// message on it; its video thread hands one frame at a time to the channel's decoder when the frame is due
// on the playback clock, keeps each channel's position, finds the resume point after a re-positioning,
// releases single pictures for steps and the paused picture, and grants the recorder more messages as
// frames are consumed; its audio thread hands the sound of normal forward play on ahead of the picture.
//
// Threads: the link's receive thread queues (QueueMessage); the main thread flushes, sets the credit window
// and mutes (always with CDvrConnection.m_csPlay held, which also keeps the object alive); the object's two
// threads take from the queues. Locks: m_csVideo and m_csAudio guard the queues; neither is held while
// CDvrConnection.m_csPlay or m_csQueue is taken. The seek of a re-positioning decides under
// CDvrConnection.m_csPlayControl (taken first), which each play control holds through its step.
#pragma once

#include "LinkMediaSink.h"
#include "mediahost.h"
#include "playclock.h"

#include "afxwin.h"

#include <atomic>

class CDvrConnection;

// Watches the frames the pacing releases (tests, the benchmark). Called on the pacing thread.
class CPlayReleaseObserver
{
public:
    virtual ~CPlayReleaseObserver() = default;
    // A frame went to its decoder (or nowhere when its channel has none): its description (time, channel,
    // type, generation), the tick of the release and the play state it was released in.
    virtual void OnFrameReleased(const FrameInfo& /*info*/, ULONGLONG /*tick*/, int /*nState*/) {}
    // The pacing moved the play state on from nFrom to nTo (a re-positioning found its place, a sweep of
    // single pictures ended), before it set the speed that goes with the move.
    virtual void OnPlayStateMoved(int /*nFrom*/, int /*nTo*/) {}
};

// A frame's time in milliseconds: seconds x 1000 + (microseconds >> 10), both read as signed 32-bit.
LONGLONG PlayFrameMs(const FrameInfo& info);
// How long after the anchor a frame is due, in ms of wall time, at a speed level (the recording's pace
// divided by 1, 2, 4, 16, 64, 256 forward, 2 to 256 backward); nLast for an unknown level.
LONGLONG PlayDueMs(LONGLONG msFrame, LONGLONG msAnchor, int nSpeed, LONGLONG nLast);
// What the audio release does with a message of time msAudio while the picture is at msVideo.
enum PlayAudioAction
{
    PLAY_AUDIO_DROP = 0,      // not ahead of the picture by more than 200 ms
    PLAY_AUDIO_QUEUE = 1,     // handed on
    PLAY_AUDIO_QUEUE_WAIT = 2 // handed on, then the picture catches up (the lead is 1,000 ms or more)
};
PlayAudioAction PlayAudioLead(LONGLONG msAudio, LONGLONG msVideo);

class CDblBufThread : public CWnd
{
public:
    // Creates the queues, the scratch buffer and the locks and starts both threads.
    CDblBufThread(CMainDlgMedia* pMain, CDvrConnection* pConnection, CPlayReleaseObserver* pObserver = nullptr,
                  CPlayClock* pClock = nullptr);
    ~CDblBufThread() override;
    CDblBufThread(const CDblBufThread&) = delete;
    CDblBufThread& operator=(const CDblBufThread&) = delete;

    // Stops the video thread, then the audio thread, and frees both queues with what is in them.
    BOOL DestroyWindow() override;

    // Receive thread: one checked message onto its queue. PLAY_OVERRUN (the message is not queued) when the
    // video queue already holds more than a credit window can explain (or more bytes than it may hold).
    PlayQueueResult QueueMessage(const PacketHeader& header, const BYTE* pMsg, DWORD nLen, BOOL bAudio);
    // Every queued item deleted; the credit count starts again.
    void FlushVideoQueue();
    void FlushAudioQueue();
    // Both threads re-read the play state at once.
    void Wake();
    int GetVideoCount();
    int GetAudioCount();

    std::atomic<BYTE> m_bStop{0};
    std::atomic<unsigned> m_nThreadID{0};
    HANDLE m_hThread = nullptr;
    CMainDlgMedia* m_pMain;
    CDvrConnection* m_pConnection;
    CRITICAL_SECTION m_csVideo;
    CPtrList* m_pVideoList = nullptr;
    std::atomic<int> m_nCreditCount{0};
    // Pacing (the video thread only).
    LONGLONG m_tickAnchor = 0;
    LONGLONG m_tickNow = 0;
    LONGLONG m_tickElapsed = 0;
    LONGLONG m_msAnchor = 0;
    LONGLONG m_msFrame = 0;
    LONGLONG m_msDue = 0;
    // The time of the last video frame released in paced play (read by the audio thread).
    std::atomic<LONGLONG> m_msVideo{0};
    LONGLONG m_msAudio = 0;
    std::atomic<int> m_nCreditWindow{186};
    DWORD m_dwStillMask = 0;
    std::atomic<BYTE> m_bStopAudio{0};
    std::atomic<unsigned> m_nAudioThreadID{0};
    HANDLE m_hAudioThread = nullptr;
    std::atomic<BYTE> m_bMuteAudio{0};
    CRITICAL_SECTION m_csAudio;
    CPtrList* m_pAudioList = nullptr;

    // The most items and bytes the video queue may hold: twice the largest window (old messages still on
    // their way after a re-positioning, and the new window) and a margin. The audio queue's bound; audio
    // past it is dropped (it takes no credit).
    static constexpr int MAX_VIDEO_ITEMS = 2 * 186 + 16;
    static constexpr ULONGLONG MAX_VIDEO_BYTES = 512ull << 20;
    static constexpr int MAX_AUDIO_ITEMS = 256;

private:
    static unsigned DblBufThread(void* pParam);
    static unsigned DblBufThread_ado(void* pParam);
    void VideoLoop();
    void AudioLoop();
    // The four play states.
    void ReleaseVideoNow();
    void PaceVideo();
    void ReleaseVideoResync();
    void ReleaseAudio();
    // The block of the listened channel among the channels of a message's mask (dwHeard: those on the page).
    DWORD ListenedBlockIndex(DWORD dwMask, DWORD dwHeard);
    // Steps shared by the states.
    bool QueueEmptyAtEnd();
    bool ReleaseFrame(FrameItem* pItem, int nState);
    void CountCredit();
    void DropFrame(POSITION pos);
    void HandToDecoder(const FrameInfo& info, const FrameItem& item);
    void WaitVideo(DWORD nMs);
    void WaitAudio(DWORD nMs);
    WORD ChannelsOnPage();
    bool WaitUntilDue(int nSpeed, ULONGLONG tickStart);
    bool AdvanceState(int nFrom, int nTo, int nSpeed = 0);
    void Reanchor(LONGLONG tickNow);

    HANDLE m_hVideoWake = nullptr; // manual reset: a message queued, a control change, the stop
    HANDLE m_hAudioWake = nullptr;
    ULONGLONG m_nVideoBytes = 0; // under m_csVideo
    LONGLONG m_msPosition[16] = {}; // each channel's last released frame time (video thread)
    CPlayReleaseObserver* m_pObserver;
    CPlayClock* m_pClock; // never null
    bool m_bDestroyed = false;
};
