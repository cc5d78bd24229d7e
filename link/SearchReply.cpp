// The collection of search replies into the open search frame (SearchReplySink.h).
#include "SearchReplySink.h"

#include <algorithm>
#include <cstring>

CSearchReplySink::CSearchReplySink() : m_pReplyBuf(new BYTE[SEARCH_REPLY_BUFFER_SIZE]()), m_nReplyLen(0) {}

CSearchReplySink::~CSearchReplySink()
{
    // The sink owns this buffer alone; its copy operations are deleted, so it is freed once.
    delete[] m_pReplyBuf;
}

void CSearchReplySink::ClearReplyBuffer()
{
    // Bytes and fill count are reset under one lock. A caller must not already hold m_csReply, as
    // std::mutex is not recursive.
    std::lock_guard<std::mutex> g(m_csReply);
    memset(m_pReplyBuf, 0, SEARCH_REPLY_BUFFER_SIZE);
    m_nReplyLen = 0;
}

bool CSearchReplySink::TakePendingMonths(std::vector<MonthRecord>& out)
{
    std::lock_guard<std::mutex> g(m_csReply);
    if (!m_bMonthsPending)
        return false;
    // The swap hands over the storage without copying records, but leaves the caller's old content
    // in the pending list, hence the clear that follows.
    out.swap(m_pendingMonths);
    m_pendingMonths.clear();
    m_bMonthsPending = false;
    return true;
}

// True with an empty list is possible: it means an answer without segments, as opposed to no
// answer yet.
bool CSearchReplySink::TakePendingSegments(std::vector<SegmentRecord>& out)
{
    std::lock_guard<std::mutex> g(m_csReply);
    if (!m_bSegmentsPending)
        return false;
    out.swap(m_pendingSegments);
    m_pendingSegments.clear();
    m_bSegmentsPending = false;
    return true;
}

void AppendSearchReply(CSearchReplySink& sink, const BYTE* pPayload, DWORD nLength)
{
    // Keeps the unsigned subtraction below from wrapping.
    if (sink.m_nReplyLen > SEARCH_REPLY_BUFFER_SIZE)
        sink.m_nReplyLen = SEARCH_REPLY_BUFFER_SIZE;
    const DWORD nRoom = SEARCH_REPLY_BUFFER_SIZE - sink.m_nReplyLen;
    // With 2399990 bytes filled, a 24-byte fragment keeps only its first 10.
    const DWORD n = std::min(nLength, nRoom);
    if (n > 0)
    {
        memcpy(sink.m_pReplyBuf + sink.m_nReplyLen, pPayload, n);
        sink.m_nReplyLen += n;
    }
}

namespace
{
// The whole records at the start of the reply buffer become the list (an empty list has no storage to copy
// into, and needs none).
template <typename Record>
DWORD TakeWholeRecords(const BYTE* pReply, DWORD nLen, std::vector<Record>& list)
{
    // 50 bytes of 24-byte segments give 2 records; the last 2 bytes are ignored.
    const DWORD nCount = nLen / sizeof(Record);
    list.resize(nCount);
    if (nCount > 0)
        memcpy(list.data(), pReply, nCount * sizeof(Record));
    return nCount;
}
} // namespace

DWORD FinishSearchListReply(CSearchReplySink& sink, SearchReplyKind kind)
{
    const DWORD nLen = std::min(sink.m_nReplyLen, SEARCH_REPLY_BUFFER_SIZE);
    DWORD nCount = 0;
    if (kind == SEARCH_REPLY_MONTHS)
    {
        nCount = TakeWholeRecords(sink.m_pReplyBuf, nLen, sink.m_pendingMonths);
        // An empty month reply also withdraws an earlier list not yet taken, whereas segments are
        // announced even when empty.
        sink.m_bMonthsPending = nCount > 0;
    }
    else if (kind == SEARCH_REPLY_SEGMENTS)
    {
        nCount = TakeWholeRecords(sink.m_pReplyBuf, nLen, sink.m_pendingSegments);
        sink.m_bSegmentsPending = true;
    }
    sink.m_nReplyLen = 0;
    return nCount;
}
