// The download on the link: the size answer goes to the open search frame's UI thread, the download
// stream is reassembled and queued on the writer, and the recorder's end, a failure or the operator ends
// the download (StopTransfer).
#include "DvrConnection.h"

#include "AppMessages.h"

#include <chrono>

namespace
{

// The notices of TRANS_ON_NACK and TRANS_ON_FAIL (NOTICE_NACK codes; -1 none; -2 NOTICE_NO_DATA).
int TransNoticeCode(int nCode, bool bNack)
{
    switch (nCode)
    {
    case 1:
        return 0;
    case 53:
        return 4;
    case 83:
        return -2;
    case 86:
        return 3;
    case 87:
        return bNack ? 5 : -1;
    case 98:
        return 6;
    default:
        return -1;
    }
}

} // namespace

BOOL CDvrConnection::SetTransfer(CTransferSink* pWriter)
{
    std::lock_guard<std::mutex> g(m_csTransfer);
    if (m_pTransfer != nullptr && pWriter != nullptr)
        return FALSE;
    m_pTransfer = pWriter;
    return TRUE;
}

bool CDvrConnection::RecvFn_TransOnAck(const PacketHeader& h)
{
    BYTE size[4] = {0, 0, 0, 0};
    const DWORD n = h.PayloadSize();
    if (n >= 4)
    {
        if (!LoopReceive(this, m_hSocket, size, 4))
            return false;
        // Anything after the size is read and dropped.
        PacketHeader rest = h;
        rest.m_dwWord[1] = (h.m_dwWord[1] & 0xFFFF0000u) | (n - 4);
        if (!DropPayload(this, rest))
            return false;
    }
    else if (!DropPayload(this, h))
    {
        return false;
    }
    std::lock_guard<std::mutex> g(m_csSearch);
    if (m_pSearchDlg == nullptr)
        return true;
    m_pSearchDlg->m_bBusy = 0;
    // The backup view is told on the UI thread, where it lives; a short answer carries no size.
    if (n >= 4)
    {
        if (HWND hWnd = m_pSearchDlg->GetReplyWindow())
            ::PostMessage(hWnd, WM_SEARCH_TRANS_SIZE, (WPARAM)LoadBE32(size), 0);
    }
    return true;
}

bool CDvrConnection::RecvFn_TransOnNack(const PacketHeader& h)
{
    BYTE extra[8] = {};
    const int nCode = ReadNackCode(this, m_hSocket, h, extra);
    if (nCode == NACK_RECEIVE_FAILED)
        return false;
    // The disk figures are the refusal's bytes 4 to 11; a shorter refusal leaves the last ones.
    if (nCode == 87 && h.PayloadSize() >= sizeof(NackReply))
    {
        m_nTransNeedMB = (int)LoadBE32(extra);
        m_nTransFreeMB = (int)LoadBE32(extra + 4);
    }
    const int nNotice = TransNoticeCode(nCode, true);
    if (nNotice == -2)
        PostNotice(NOTICE_NO_DATA, 0);
    else if (nNotice >= 0)
        PostNotice(NOTICE_NACK, nNotice);
    std::lock_guard<std::mutex> g(m_csSearch);
    if (m_pSearchDlg)
        m_pSearchDlg->m_bBusy = 0;
    return true;
}

bool CDvrConnection::RecvFn_TransOffNack(const PacketHeader& h)
{
    const int nCode = ReadNackCode(this, m_hSocket, h);
    if (nCode == NACK_RECEIVE_FAILED)
        return false;
    if (nCode == 1)
        PostNotice(NOTICE_NACK, 0);
    else if (nCode == 2)
        PostNotice(NOTICE_NACK, 1);
    return true;
}

bool CDvrConnection::RecvFn_TransOnData(const PacketHeader& h)
{
    // A message that would pass the end of the reassembly buffer is read and dropped whole.
    DWORD nFill = m_nTransFill;
    bool bComplete = false;
    if (!ReceiveFragment(this, h, m_transBuf, (DWORD)REASSEMBLY_BUFFER_SIZE, &nFill, &m_bTransDiscard, &bComplete))
    {
        DebugTrace("RecvFn_TransOnData... LoopReceive false...\n");
        return false;
    }
    m_nTransFill = nFill;
    if (!bComplete)
        return true;
    const BYTE bVideo = (nFill >= 4 && LoadLE32(m_transBuf) == VIDEO_FRAME_MARK) ? 1 : 0;
    int nQueued = -1;
    {
        std::lock_guard<std::mutex> g(m_csTransfer);
        if (m_pTransfer != nullptr)
        {
            m_pTransfer->QueueTransItem(h, bVideo, m_transBuf, nFill);
            nQueued = m_pTransfer->GetQueuedCount();
        }
    }
    m_nTransFill = 0;
    // Outside the lock, so that the download can be ended meanwhile.
    if (nQueued >= 0)
        PauseForWriter(nQueued);
    return true;
}

// The more messages wait for the disk, the longer the receive thread waits before it takes the next one: it
// does not read the socket meanwhile, so TCP holds back a recorder that sends faster than the disk writes.
void CDvrConnection::PauseForWriter(int nQueued)
{
    if (nQueued < 8)
        return;
    const DWORD nMs = DWORD(nQueued / 8);
    m_llWriterPauseMs += nMs;
    std::unique_lock<std::mutex> lock(m_recvEventLock);
    m_cvRecvStop.wait_for(lock, std::chrono::milliseconds(nMs), [&] { return m_bStopRecv.load() != 0; });
}

bool CDvrConnection::RecvFn_TransOnDone(const PacketHeader& h)
{
    if (!DropPayload(this, h))
        return false;
    StopTransfer();
    return true;
}

bool CDvrConnection::RecvFn_TransOnFail(const PacketHeader& h)
{
    const int nCode = ReadNackCode(this, m_hSocket, h);
    if (nCode == NACK_RECEIVE_FAILED)
        return false;
    StopTransfer();
    const int nNotice = TransNoticeCode(nCode, false);
    if (nNotice == -2)
        PostNotice(NOTICE_NO_DATA, 0);
    else if (nNotice >= 0)
        PostNotice(NOTICE_NACK, nNotice);
    return true;
}

void CDvrConnection::StopTransfer()
{
    SendRequest(TRANS_OFF_REQ);
    CTransferSink* pWriter = nullptr;
    {
        std::lock_guard<std::mutex> g(m_csTransfer);
        pWriter = m_pTransfer;
        m_pTransfer = nullptr;
    }
    if (pWriter != nullptr)
    {
        // Everything received is written, the set is closed, and the writer's end message reaches the main
        // window, which removes the progress bar.
        pWriter->StopAndRelease();
        delete pWriter;
    }
    else
    {
        PostToMain(WM_TRANS_END, 0, 0);
    }
    m_bTransOn = 0;
}

void CDvrConnection::DestroyProgressForTeardown()
{
    // The teardown runs on the main thread, where the bar lives.
    if (m_pTransProgressDlg != nullptr)
    {
        m_pTransProgressDlg->DestroyWindow();
        delete m_pTransProgressDlg;
        m_pTransProgressDlg = nullptr;
    }
}
