// CTransferThread: the download writer. A backup view creates it when the operator starts a download and
// hands it to the connection (CDvrConnection::SetTransfer); the link's receive thread queues every complete
// download message on it (CTransferSink); its own thread writes the local file sets (CFileSetWriter) and
// reports progress to the main window (WM_TRANS_PROGRESS_OPEN, _STEP, WM_TRANS_END). The link ends it with
// StopTransfer, which drains the queue, stops the thread (which closes the set) and deletes the object. A write
// that fails (a full disk) ends the thread at once, the set closed as far as the disk takes it; the thread
// posts WM_TRANS_WRITE_FAILED, on which the main window ends the download on the link and says so.
#pragma once

#include "FileSetWriter.h"
#include "TransferSink.h"
#include "worker.h"

#include <atomic>

class CMainDlgMedia;

// One queued download message (allocated by QueueTransItem, freed by the writer's thread).
struct TransItem
{
    PacketHeader m_header; // the message's last packet header, host order
    BYTE m_bVideo;         // 1: starts with the video mark
    BYTE m_byZero[3];
    DWORD m_nLength;
    BYTE* GetData() { return reinterpret_cast<BYTE*>(this + 1); }
};
static_assert(sizeof(TransItem) == 24);

// Where a download's sets are cut and the writer's clock: the recorder's sizes and the PC's clock, unless a test
// asks for small sets or a fixed clock.
struct TransferLimits
{
    DWORD dwVideoLimit = SET_VIDEO_LIMIT;
    DWORD nSegmentLimit = SET_SEGMENT_LIMIT;
    time_t (*pfnNow)() = nullptr;
};

class CTransferThread : public CWorkerObject, public CTransferSink
{
public:
    // pMain: the owner, which receives the progress messages and gives the storage root; nSizeKB the size
    // the recorder announced; nShown and bShownMB as the backup view shows it; pszName the typed name. The
    // writer's thread starts here and takes the limits at once, so they come with the constructor.
    CTransferThread(CMainDlgMedia* pMain, DWORD nSizeKB, DWORD nShown, DWORD bShownMB, LPCSTR pszName,
                    const TransferLimits& limits = TransferLimits());
    ~CTransferThread() override;

    // CTransferSink.
    void QueueTransItem(const PacketHeader& header, BYTE bVideo, const BYTE* pMsg, DWORD nLength) override;
    int GetQueuedCount() const override { return m_nQueued.load(); }
    void StopAndRelease() override;

    BOOL DestroyWindow() override;
    int GetQueueEntryCount() override;

    static unsigned TransferLoop(void* pParam);

    CPtrList* m_pQueue = nullptr;
    DWORD m_file_size = 0;
    std::atomic<ULONGLONG> m_llReceived{0};
    // The queue's length, sentinels included, as the thread saw it when it last looked for a message.
    std::atomic<int> m_nQueued{0};
    std::string m_strName;

    // The queue holds at most this many bytes of messages; the receive thread waits beyond it. The receive
    // thread's pause after each message (GetQueuedCount) holds the recorder back long before that.
    size_t m_nQueueByteLimit = 64u << 20;
    // The constructor's limits, read by the writer's thread.
    const DWORD m_dwVideoLimit;
    const DWORD m_nSegmentLimit;
    time_t (*const m_pfnNow)();
    // The writer's outcome, readable once the thread has ended.
    std::vector<std::string> m_setNames;
    BOOL m_bWriteFailed = FALSE;

private:
    void RunLoop();
    TransItem* TakeItem();
    void PostProgress(bool bForce);

    HANDLE m_hSpace = INVALID_HANDLE_VALUE; // set when the writer has taken an item
    size_t m_nQueuedBytes = 0;              // under m_csQueue
    DWORD m_dwLastProgressTick = 0;
    ULONGLONG m_llPosted = 0; // m_llReceived of the last step posted
    std::string m_folder;
    BOOL m_bFolderOk = FALSE;
    bool m_bReleased = false;
};
