// The per-channel video decoder: a worker object whose thread takes the channel's queued H.264 frames,
// decodes them, stores each picture in the video window's buffer for the channel and has the cell drawn.
//
// Producers (the link's stream handler, the playback pacing thread, the local player) hold their own lock
// (CDvrConnection.m_csQueue or CLocalPlayer.m_csQueue), check m_bRestart, take m_csQueue, add the item with
// QueueFrameLocked, release both and then set m_hEvent. A decoder that gave up (m_bRestart = 1) takes no
// more items and discards what it still has; the owner replaces it after WM_RESTART_VIDEO_THREAD.
//
// A frame marked decode-only (FrameInfo.m_byDecodeOnly) is decoded, so that the frames after it that refer to
// it can be, but its picture is neither stored nor drawn and the channel's picture time stays: a producer
// that must start at a key frame before the first picture it wants shown sends the frames in between so.
#pragma once

#include "mediahost.h"
#include "stream.h"
#include "worker.h"

#include <atomic>
#include <memory>

struct DecoderState;

class CDecodeThread : public CWorkerObject
{
    DECLARE_MESSAGE_MAP()

public:
    CDecodeThread(CMainDlgMedia* pMain, UINT nChannel);
    ~CDecodeThread() override;

    // Frees the queue (and what is still in it), the handles and the locks. It does not wait for the thread:
    // the owner's stop sequence has.
    BOOL DestroyWindow() override;
    int GetQueueEntryCount() override;

    // With m_csQueue held by the caller: adds a FrameItem when the queue exists (the queue then owns it) and
    // returns TRUE; FALSE leaves the item with the caller. Inline, so that producers in the link library
    // need only this header.
    BOOL QueueFrameLocked(FrameItem* pItem)
    {
        if (m_pFrameList == nullptr || pItem == nullptr)
            return FALSE;
        if (m_pFrameList->GetCount() == 0)
            m_pFrameList->AddHead(pItem);
        else
            m_pFrameList->AddTail(pItem);
        return TRUE;
    }

    // 1 once the decoder has given up: producers queue nothing more and the thread discards every item.
    std::atomic<BYTE> m_bRestart{0};
    UINT m_nChannel;
    // Taken by the link's LIVE_CHANNEL_INFO handler while it marks the channel; the decoder does not use it.
    CRITICAL_SECTION m_csInfo;
    CPtrList* m_pFrameList = nullptr;
    // Held while the channel's picture buffer is written; every reader of the picture holds it too, after
    // the video window's slot lock of the channel.
    CRITICAL_SECTION m_csPicture;
    // 1 while frames other than key frames are not decoded.
    std::atomic<BYTE> m_bSkipToKey{0};
    // Queue entries (sentinels included) seen at the last poll.
    std::atomic<UINT> m_nQueueCount{0};

    // The thread's loop; returns 0.
    UINT DecodeLoop();

private:
    // A queue item the thread has taken: freed under m_csQueue, whichever way its handling ends.
    struct FrameItemDeleter
    {
        CDecodeThread* pOwner;
        void operator()(FrameItem* pItem) const;
    };
    using ItemPtr = std::unique_ptr<FrameItem, FrameItemDeleter>;

    // The loop's steps (the thread only).
    void OpenCodec(DecoderState& st);
    ItemPtr TakeNextItem();
    void HandleItem(DecoderState& st, ItemPtr pItem);
    void ReadFrameTitle(DecoderState& st);
    void StampPictureTime(const DecoderState& st, const FrameItem& item);
    bool Prime(DecoderState& st, ItemPtr pItem);
    void SetUpPictureBuffers(DecoderState& st);
    bool WantsDecoding(const FrameInfo& info);
    bool DecodeAndStore(DecoderState& st);
    void ComposeOsd(DecoderState& st);
    const char* UpdateChannelTitle(DecoderState& st, LONG nCellWidth, bool bCellChanged);
    bool UpdateLocalTitle(DecoderState& st, LONG nCellWidth, bool bCellChanged);
    void UpdateAudioMark(const DecoderState& st, int x);
    void Publish(const DecoderState& st);
    void CloseCodec(DecoderState& st);

    // The video window the thread draws into, read when it starts.
    CVideoViewDlg* m_pVideo = nullptr;
    BOOL m_bLocksDeleted = FALSE;
};

// Thread procedure: runs the decoder's loop.
unsigned DecodeThread(void* pArg);

// The hand-over of one live video frame to its channel's decoder (the LIVE_DATA handler's queue step).
// The caller holds its own lock (CDvrConnection.m_csQueue) around the call and sets the decoder's event
// after releasing it (also when nothing was queued). When the decoder has not given up and its queue exists:
// a key frame clears the channel's wait flag, and while the flag is clear the frame is copied into a new
// FrameItem and queued; a decoder without a queue sets the flag. TRUE when an item was queued. Inline, so
// that the link library needs only this header.
inline BOOL QueueLiveFrame(CDecodeThread* pDecoder, BYTE& bWaitKeyFrame, const FrameInfo& info,
                           const PacketHeader& header, const BYTE* pFrame)
{
    if (pDecoder == nullptr || pDecoder->m_bRestart)
        return FALSE;
    BOOL bQueued = FALSE;
    EnterCriticalSection(&pDecoder->m_csQueue);
    if (pDecoder->m_pFrameList != nullptr)
    {
        if (info.m_byFrameType == FRAME_TYPE_KEY)
            bWaitKeyFrame = 0;
        if (!bWaitKeyFrame)
        {
            FrameItem* pItem = NewLiveFrameItem(info, header, pFrame);
            bQueued = pDecoder->QueueFrameLocked(pItem);
            if (!bQueued)
                DeleteFrameItem(pItem);
        }
    }
    else
    {
        bWaitKeyFrame = 1;
    }
    LeaveCriticalSection(&pDecoder->m_csQueue);
    return bQueued;
}
