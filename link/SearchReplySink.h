// What the recorder link hands the open remote search frame: the replies of its requests. The frame
// (CRemoteSearchDlg) derives from it; the connection points at it (CDvrConnection.m_pSearchDlg) only while
// the frame is open, under CDvrConnection.m_csSearch.
//
// Threads: the receive thread appends reply fragments and leaves finished lists here under m_csReply and
// posts the frame's reply message; the frame takes the lists on the UI thread, in the handler of that
// message, so the lists the views read change only on the UI thread.
#pragma once

#include "protocol.h"
#include "wintypes.h"

#include <atomic>
#include <mutex>
#include <vector>

// The reply buffer's size; a reply never writes past it (the excess is dropped).
constexpr DWORD SEARCH_REPLY_BUFFER_SIZE = 2400000;

// How a finished reply is handed on.
enum SearchReplyKind
{
    SEARCH_REPLY_MONTHS,   // whole MonthRecords become the month list
    SEARCH_REPLY_SEGMENTS, // whole SegmentRecords become the segment list
    SEARCH_REPLY_RAW,      // the bytes stay in the buffer for the view that parses them
};

class CSearchReplySink
{
public:
    CSearchReplySink();
    virtual ~CSearchReplySink();
    CSearchReplySink(const CSearchReplySink&) = delete;
    CSearchReplySink& operator=(const CSearchReplySink&) = delete;

    // Receive thread, while the frame is attached: the window the reply messages go to.
    virtual HWND GetReplyWindow() = 0;
    // Receive thread, while the frame is attached: the pop-up dialog open over the frame (null when none),
    // which a withdrawn right and the teardown close before the frame.
    virtual HWND GetPopupWindow() { return nullptr; }

    // Guards the reply buffer, its fill count and the pending lists.
    std::mutex m_csReply;
    // SEARCH_REPLY_BUFFER_SIZE bytes, zeroed at creation.
    BYTE* m_pReplyBuf;
    DWORD m_nReplyLen;
    // 1 while a request of the frame or a view waits for its answer; cleared by the answer.
    std::atomic<BYTE> m_bBusy{0};
    // Lists of finished replies that the UI thread has not taken yet.
    std::vector<MonthRecord> m_pendingMonths;
    std::vector<SegmentRecord> m_pendingSegments;
    bool m_bMonthsPending = false;
    bool m_bSegmentsPending = false;

    // UI thread: empties the buffer (all bytes and the fill count).
    void ClearReplyBuffer();
    // UI thread: takes the list of the last finished reply; false when none waits.
    bool TakePendingMonths(std::vector<MonthRecord>& out);
    bool TakePendingSegments(std::vector<SegmentRecord>& out);
};

// The collection rules, apart from the socket (the caller holds m_csReply).
// Appends a fragment's payload at the fill count; what would pass the buffer's end is dropped.
void AppendSearchReply(CSearchReplySink& sink, const BYTE* pPayload, DWORD nLength);
// Ends a list reply: its whole records (a trailing part is ignored) become the pending list of its kind and
// the fill count returns to 0, so no byte of it precedes a later reply. Returns the record count (0: an
// answer without records; the pending list is then empty).
DWORD FinishSearchListReply(CSearchReplySink& sink, SearchReplyKind kind);
