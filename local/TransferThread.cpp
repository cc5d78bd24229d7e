// The download writer's thread and queue (TransferThread.h).
#include "TransferThread.h"

#include "AppMessages.h"
#include "mediahost.h"

#include <cstring>
#include <new>

namespace
{

void DeleteTransItem(void* p)
{
    ::operator delete(p);
}

} // namespace

CTransferThread::CTransferThread(CMainDlgMedia* pMain, DWORD nSizeKB, DWORD /*nShown*/, DWORD /*bShownMB*/,
                                 LPCSTR pszName, const TransferLimits& limits)
    : CWorkerObject(pMain), m_file_size(nSizeKB), m_strName(CleanDownloadName(pszName)),
      m_dwVideoLimit(limits.dwVideoLimit), m_nSegmentLimit(limits.nSegmentLimit), m_pfnNow(limits.pfnNow)
{
    if (m_pMain)
    {
        m_pMain->PostMainMessage(WM_TRANS_PROGRESS_OPEN, nSizeKB, 0);
        m_folder = DownloadFolder(m_pMain->m_strLocation);
        m_bFolderOk = m_pMain->m_bDownloadDirOk;
    }
    m_pQueue = NewWorkerQueue(this);
    m_hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    m_hSpace = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    StartWorkerThread(&CTransferThread::TransferLoop);
}

CTransferThread::~CTransferThread()
{
    if (!m_bReleased)
        StopAndRelease();
}

int CTransferThread::GetQueueEntryCount()
{
    EnterCriticalSection(&m_csQueue);
    const int n = m_pQueue ? (int)m_pQueue->GetCount() : 0;
    LeaveCriticalSection(&m_csQueue);
    return n;
}

void CTransferThread::QueueTransItem(const PacketHeader& header, BYTE bVideo, const BYTE* pMsg, DWORD nLength)
{
    // Wait while the queue is full and the writer runs.
    for (;;)
    {
        EnterCriticalSection(&m_csQueue);
        const bool bRoom = m_nQueuedBytes + nLength <= m_nQueueByteLimit || m_nQueuedBytes == 0;
        LeaveCriticalSection(&m_csQueue);
        if (bRoom)
            break;
        if (m_bStop || m_nThreadID.load() == 0)
            return;
        WaitForSingleObject(m_hSpace, 10);
    }
    if (m_bStop || m_nThreadID.load() == 0)
        return;
    auto* pItem = static_cast<TransItem*>(::operator new(sizeof(TransItem) + nLength + 1, std::nothrow));
    if (pItem == nullptr)
        return;
    memset(pItem, 0, sizeof(TransItem));
    pItem->m_header = header;
    pItem->m_bVideo = bVideo;
    pItem->m_nLength = nLength;
    memcpy(pItem->GetData(), pMsg, nLength);
    pItem->GetData()[nLength] = 0;
    EnterCriticalSection(&m_csQueue);
    WorkerQueueAdd(m_pQueue, pItem);
    m_nQueuedBytes += nLength;
    LeaveCriticalSection(&m_csQueue);
    SetEvent(m_hEvent);
}

void CTransferThread::StopAndRelease()
{
    if (m_bReleased)
        return;
    // Every message received is written before the writer stops.
    while (GetQueueEntryCount() > 2 && m_nThreadID.load() != 0)
        Sleep(10);
    m_bStop = 1;
    SetEvent(m_hEvent);
    while (m_nThreadID.load() != 0)
        Sleep(10);
    DestroyWindow();
}

BOOL CTransferThread::DestroyWindow()
{
    if (m_bReleased)
        return TRUE;
    m_bReleased = true;
    m_bStop = 1;
    EnterCriticalSection(&m_csQueue);
    WorkerQueueFree(m_pQueue, DeleteTransItem);
    m_nQueuedBytes = 0;
    LeaveCriticalSection(&m_csQueue);
    while (m_nThreadID.load() != 0)
        Sleep(10);
    CloseWorkerHandles();
    if (m_hSpace != INVALID_HANDLE_VALUE)
        CloseHandle(m_hSpace);
    m_hSpace = INVALID_HANDLE_VALUE;
    DeleteCriticalSection(&m_csQueue);
    return CWnd::DestroyWindow();
}

TransItem* CTransferThread::TakeItem()
{
    EnterCriticalSection(&m_csQueue);
    m_nQueued = m_pQueue ? (int)m_pQueue->GetCount() : 0;
    auto* pItem = static_cast<TransItem*>(WorkerQueueTake(m_pQueue));
    if (pItem)
        m_nQueuedBytes -= pItem->m_nLength;
    else
        ResetEvent(m_hEvent);
    LeaveCriticalSection(&m_csQueue);
    if (pItem)
        SetEvent(m_hSpace);
    return pItem;
}

void CTransferThread::PostProgress(bool bForce)
{
    // At most one step every 50 ms, so a fast download does not flood the main window; the step that the
    // throttle held back goes out as soon as the queue runs empty (bForce).
    const ULONGLONG llReceived = m_llReceived.load();
    const DWORD now = GetTickCount();
    if (llReceived == m_llPosted || (!bForce && now - m_dwLastProgressTick < 50))
        return;
    m_dwLastProgressTick = now;
    m_llPosted = llReceived;
    if (m_pMain)
        m_pMain->PostMainMessage(WM_TRANS_PROGRESS_STEP, (WPARAM)(DWORD)(llReceived >> 10), 0);
}

unsigned CTransferThread::TransferLoop(void* pParam)
{
    auto* pThis = static_cast<CTransferThread*>(pParam);
    pThis->RunLoop();
    if (pThis->m_pMain)
        pThis->m_pMain->PostMainMessage(WM_TRANS_END, 0, 0);
    pThis->m_bStop = 1;
    // The last access to the object.
    pThis->m_nThreadID = 0;
    return 0;
}

void CTransferThread::RunLoop()
{
    CFileSetWriter writer(m_folder, m_strName, m_bFolderOk);
    writer.m_dwVideoLimit = m_dwVideoLimit;
    writer.m_nSegmentLimit = m_nSegmentLimit;
    writer.m_pfnNow = m_pfnNow;
    writer.Open();
    while (!m_bStop && !writer.Failed())
    {
        WaitForSingleObject(m_hEvent, 10);
        TransItem* pItem = TakeItem();
        if (pItem == nullptr)
        {
            // Nothing waits: the bar shows everything that came, and a pause leaves it on the disk.
            PostProgress(true);
            writer.SyncIfDue(GetTickCount());
            continue;
        }
        const WORD wCommand = pItem->m_header.Command();
        if (wCommand == TRANS_ON_DONE || wCommand == TRANS_ON_FAIL)
        {
            DeleteTransItem(pItem);
            break;
        }
        if (wCommand == TRANS_ON_DATA)
        {
            m_llReceived += pItem->m_nLength;
            writer.WriteMessage(pItem->m_bVideo, pItem->GetData(), pItem->m_nLength);
            writer.SyncIfDue(GetTickCount());
            PostProgress(false);
        }
        DeleteTransItem(pItem);
    }
    writer.Close(0);
    if (writer.Failed() && !m_bStop && m_pMain)
    {
        // The disk took no more: the writer stops at once with what it holds, and the main window ends the
        // download (the recorder is told) and says so.
        m_pMain->PostMainMessage(WM_TRANS_WRITE_FAILED, 0, 0);
    }
    else
    {
        PostProgress(true);
    }
    m_setNames = writer.SetNames();
    m_bWriteFailed = writer.Failed();
}
