// The collection of search replies into the open search frame (SearchReplySink.h).
#include "SearchReplySink.h"

#include <algorithm>
#include <cstring>

CSearchReplySink::CSearchReplySink() : m_pReplyBuf(new BYTE[SEARCH_REPLY_BUFFER_SIZE]()), m_nReplyLen(0) {}

CSearchReplySink::~CSearchReplySink()
{
    delete[] m_pReplyBuf;
}

void CSearchReplySink::ClearReplyBuffer()
{
    std::lock_guard<std::mutex> g(m_csReply);
    memset(m_pReplyBuf, 0, SEARCH_REPLY_BUFFER_SIZE);
    m_nReplyLen = 0;
}

bool CSearchReplySink::TakePendingMonths(std::vector<MonthRecord>& out)
{
    std::lock_guard<std::mutex> g(m_csReply);
    if (!m_bMonthsPending)
        return false;
    out.swap(m_pendingMonths);
    m_pendingMonths.clear();
    m_bMonthsPending = false;
    return true;
}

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
    if (sink.m_nReplyLen > SEARCH_REPLY_BUFFER_SIZE)
        sink.m_nReplyLen = SEARCH_REPLY_BUFFER_SIZE;
    const DWORD nRoom = SEARCH_REPLY_BUFFER_SIZE - sink.m_nReplyLen;
    const DWORD n = std::min(nLength, nRoom);
    if (n > 0)
    {
        memcpy(sink.m_pReplyBuf + sink.m_nReplyLen, pPayload, n);
        sink.m_nReplyLen += n;
    }
}

DWORD FinishSearchListReply(CSearchReplySink& sink, SearchReplyKind kind)
{
    const DWORD nLen = std::min(sink.m_nReplyLen, SEARCH_REPLY_BUFFER_SIZE);
    DWORD nCount = 0;
    if (kind == SEARCH_REPLY_MONTHS)
    {
        nCount = nLen / sizeof(MonthRecord);
        sink.m_pendingMonths.resize(nCount);
        memcpy(sink.m_pendingMonths.data(), sink.m_pReplyBuf, nCount * sizeof(MonthRecord));
        sink.m_bMonthsPending = nCount > 0;
    }
    else if (kind == SEARCH_REPLY_SEGMENTS)
    {
        nCount = nLen / sizeof(SegmentRecord);
        sink.m_pendingSegments.resize(nCount);
        memcpy(sink.m_pendingSegments.data(), sink.m_pReplyBuf, nCount * sizeof(SegmentRecord));
        sink.m_bSegmentsPending = true;
    }
    sink.m_nReplyLen = 0;
    return nCount;
}
