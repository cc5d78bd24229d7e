// The search, log and information replies: each fragment goes into the open search frame's reply buffer,
// a finished list reply becomes the frame's month or segment list, and the frame hears of it by its reply
// message; refusals become notices. A reply without an open frame is read and dropped.
#include "DvrConnection.h"

#include "AppMessages.h"

#include <memory>
#include <new>
#include <vector>

namespace
{

// The notice a refusal of the search requests shows (NOTICE_NACK codes; -1 none; NO_DATA for 83 unless
// the request's own rule says otherwise).
int NackNoticeCode(int nCode, bool bWith53, bool bWith86, bool bWith98)
{
    // 0 is itself a valid notice number, so callers test for n >= 0 and take -1 as silence. The
    // three flags let one table serve requests with different rules: code 86 gives 3 for a refused
    // TRANS_INFO_DAY request but -1 for a PLAY_INFO_DAY one. Callers deal with NACK_NO_DATA before
    // they come here.
    switch (nCode)
    {
    case 1:
        return 0;
    case 53:
        return bWith53 ? 4 : -1;
    case 86:
        return bWith86 ? 3 : -1;
    case 98:
        return bWith98 ? 6 : -1;
    default:
        return -1;
    }
}

// The refusal whose rules an answer without records follows.
WORD RefusalOfSearchReply(WORD wReply)
{
    // Only list replies reach this mapping, because a raw reply is posted even when it is empty.
    // The default therefore stands for the event list.
    switch (wReply)
    {
    case PLAY_INFO_MONTH_ACK:
        return PLAY_INFO_MONTH_NACK;
    case TRANS_INFO_MONTH_ACK:
        return TRANS_INFO_MONTH_NACK;
    case PLAY_INFO_DAY_ACK:
        return PLAY_INFO_DAY_NACK;
    case TRANS_INFO_DAY_ACK:
        return TRANS_INFO_DAY_NACK;
    default:
        return EVENT_INFO_NACK;
    }
}

} // namespace

void CDvrConnection::SetSearchDlg(CSearchReplySink* pFrame)
{
    // The receive paths below hold this same lock for as long as they use the frame. Once a call
    // with nullptr returns, they no longer touch the earlier frame, which its owner may then
    // destroy; nothing is deleted here.
    std::lock_guard<std::mutex> g(m_csSearch);
    m_pSearchDlg = pFrame;
}

void CDvrConnection::PostToSearchFrame(UINT nMessage, WPARAM wParam)
{
    // PostMessage does not wait for the frame's thread, so holding the lock across it cannot block
    // on the frame. The lock is not recursive: a caller must not already hold m_csSearch.
    std::lock_guard<std::mutex> g(m_csSearch);
    if (m_pSearchDlg)
    {
        if (HWND hWnd = m_pSearchDlg->GetReplyWindow())
            ::PostMessage(hWnd, nMessage, wParam, 0);
    }
}

void CDvrConnection::CloseSearchFrameForTeardown()
{
    // The close is only posted, so the frame may still exist when this returns.
    PostToSearchFrame(WM_CLOSE);
}

// False means that the payload could not be received. A reply that finds no frame, or a fragment
// that is not the last, is still a handled message and returns true.
bool CDvrConnection::RecvSearchReply(const PacketHeader& h, SearchReplyKind kind, UINT nMessage, bool bCache)
{
    // The payload is read before any lock is taken, so a slow recorder never holds up the frame.
    const DWORD nSize = h.PayloadSize();
    std::unique_ptr<BYTE[]> payload(new (std::nothrow) BYTE[nSize + 1]);
    if (!payload)
        return DropPayload(this, h);
    if (nSize > 0 && !LoopReceive(this, m_hSocket, payload.get(), nSize))
        return false;

    DWORD nRecords = 0;
    {
        // The lock order is m_csSearch first, then the frame's m_csReply, as in OnSearchRefused.
        // Taking them the other way round elsewhere could deadlock.
        std::lock_guard<std::mutex> g(m_csSearch);
        CSearchReplySink* pFrame = m_pSearchDlg;
        // The payload has already been taken off the socket, so leaving here keeps the stream at
        // the next header.
        if (pFrame == nullptr)
            return true;
        {
            std::lock_guard<std::mutex> r(pFrame->m_csReply);
            AppendSearchReply(*pFrame, payload.get(), nSize);
            // Fragments pile up in the frame's buffer, and the frame hears nothing until the last
            // one is in.
            if (!h.IsLastFragment())
                return true;
            if (kind != SEARCH_REPLY_RAW)
            {
                // The buffer is turned into records only once it is complete, since a record may
                // be split between two fragments.
                nRecords = FinishSearchListReply(*pFrame, kind);
                if (nRecords > 0 && bCache)
                    CacheSearchList(*pFrame, kind, nRecords);
            }
        }
        // A list must hold at least one record to be announced here, while a raw reply is
        // announced whatever its length. A list with none falls through to the refusal path, after
        // the lock's scope has ended: OnSearchRefused takes m_csSearch itself.
        if (kind == SEARCH_REPLY_RAW || nRecords > 0)
        {
            if (HWND hWnd = pFrame->GetReplyWindow())
                ::PostMessage(hWnd, nMessage, 0, 0);
            return true;
        }
    }
    // An answer without a whole record is the recorder's "no data": the frame does not stay busy.
    OnSearchRefused(RefusalOfSearchReply(h.Command()), NACK_NO_DATA);
    return true;
}

void CDvrConnection::CacheSearchList(CSearchReplySink& frame, SearchReplyKind kind, DWORD nRecords)
{
    // Runs with both locks of RecvSearchReply held, so the pending list cannot change while it is
    // copied. The link owns the copy, and each new list replaces the earlier one of its kind. The
    // stored counts are records, not bytes.
    if (kind == SEARCH_REPLY_MONTHS)
    {
        delete[] m_playResume.m_pCachedMonths;
        m_playResume.m_pCachedMonths = new MonthRecord[nRecords];
        memcpy(m_playResume.m_pCachedMonths, frame.m_pendingMonths.data(), nRecords * sizeof(MonthRecord));
        m_playResume.m_nCachedMonths = nRecords;
    }
    else
    {
        delete[] m_playResume.m_pCachedEvents;
        m_playResume.m_pCachedEvents = new SegmentRecord[nRecords];
        memcpy(m_playResume.m_pCachedEvents, frame.m_pendingSegments.data(), nRecords * sizeof(SegmentRecord));
        m_playResume.m_nCachedEvents = nRecords;
    }
}

void CDvrConnection::OnSearchRefused(WORD wRefusal, int nCode)
{
    // The month, day and event refusals leave the switch and release the frame from its busy state
    // below. The others close the frame and return. A code without a notice, such as 53 for a log
    // request, still closes it.
    switch (wRefusal)
    {
    case PLAY_INFO_MONTH_NACK:
    case TRANS_INFO_MONTH_NACK:
        if (nCode == NACK_NO_DATA)
        {
            // The calendar opens over the month list the frame already holds.
            PostToSearchFrame(wRefusal == PLAY_INFO_MONTH_NACK ? WM_SEARCH_PLAY_MONTH : WM_SEARCH_TRANS_MONTH);
        }
        else if (int n = NackNoticeCode(nCode, true, true, true); n >= 0)
        {
            PostNotice(NOTICE_NACK, n);
        }
        break;
    case PLAY_INFO_DAY_NACK:
    case TRANS_INFO_DAY_NACK:
    case EVENT_INFO_NACK:
        if (nCode == NACK_NO_DATA)
            PostNotice(NOTICE_NO_DATA, 0);
        else if (int n = NackNoticeCode(nCode, true, wRefusal == TRANS_INFO_DAY_NACK, true); n >= 0)
            PostNotice(NOTICE_NACK, n);
        break;
    default: // the log, status and system-information refusals
        if (nCode == NACK_NO_DATA)
            PostNotice(NOTICE_NO_DATA, 0);
        else if (int n = NackNoticeCode(nCode, false, true, false); n >= 0)
            PostNotice(NOTICE_NACK, n);
        // PostToSearchFrame locks m_csSearch on its own, which is why the calls in this switch
        // come before the lock taken further down.
        PostToSearchFrame(WM_CLOSE);
        return;
    }

    std::lock_guard<std::mutex> g(m_csSearch);
    if (m_pSearchDlg == nullptr)
        return;
    // Cleared whether or not a notice was shown, so the frame can send its next request after a
    // code that has none.
    m_pSearchDlg->m_bBusy = 0;
    if (wRefusal == EVENT_INFO_NACK)
    {
        // The event list opens empty.
        {
            // The empty list is marked pending before the message is posted, so the frame finds it
            // ready when it handles WM_SEARCH_EVENT_INFO.
            std::lock_guard<std::mutex> r(m_pSearchDlg->m_csReply);
            m_pSearchDlg->m_pendingSegments.clear();
            m_pSearchDlg->m_bSegmentsPending = true;
        }
        if (HWND hWnd = m_pSearchDlg->GetReplyWindow())
            ::PostMessage(hWnd, WM_SEARCH_EVENT_INFO, 0, 0);
    }
}

// ---- replies -----------------------------------------------------------------------------------------

bool CDvrConnection::RecvFn_PlayInfoMonthAck(const PacketHeader& h)
{
    // The last argument decides whether the list is also kept in m_playResume. The play month,
    // play day and event replies are kept; the TRANS lists are not, so they leave the kept ones
    // unchanged.
    return RecvSearchReply(h, SEARCH_REPLY_MONTHS, WM_SEARCH_PLAY_MONTH, true);
}

bool CDvrConnection::RecvFn_TransInfoMonthAck(const PacketHeader& h)
{
    return RecvSearchReply(h, SEARCH_REPLY_MONTHS, WM_SEARCH_TRANS_MONTH, false);
}

bool CDvrConnection::RecvFn_PlayInfoDayAck(const PacketHeader& h)
{
    return RecvSearchReply(h, SEARCH_REPLY_SEGMENTS, WM_SEARCH_PLAY_DAY, true);
}

bool CDvrConnection::RecvFn_TransInfoDayAck(const PacketHeader& h)
{
    return RecvSearchReply(h, SEARCH_REPLY_SEGMENTS, WM_SEARCH_TRANS_DAY, false);
}

bool CDvrConnection::RecvFn_EventInfoAck(const PacketHeader& h)
{
    return RecvSearchReply(h, SEARCH_REPLY_SEGMENTS, WM_SEARCH_EVENT_INFO, true);
}

bool CDvrConnection::RecvFn_LogInfoAck(const PacketHeader& h)
{
    // Raw kinds skip the list step: the frame gets the bytes as they came and is told after the
    // last fragment.
    return RecvSearchReply(h, SEARCH_REPLY_RAW, WM_SEARCH_LOG_INFO, false);
}

bool CDvrConnection::RecvFn_SystemInfoAck(const PacketHeader& h)
{
    return RecvSearchReply(h, SEARCH_REPLY_RAW, WM_SEARCH_SYSTEM_INFO, false);
}

bool CDvrConnection::RecvFn_StatusInfoAck(const PacketHeader& h)
{
    return RecvSearchReply(h, SEARCH_REPLY_RAW, WM_SEARCH_STATUS_INFO, false);
}

// ---- refusals ----------------------------------------------------------------------------------------

#define ZR_SEARCH_REFUSAL(name, command)                                                                    \
    bool CDvrConnection::RecvFn_##name(const PacketHeader& h)                                             \
    {                                                                                                      \
        const int nCode = ReadNackCode(this, m_hSocket, h);                                                \
        if (nCode == NACK_RECEIVE_FAILED)                                                                  \
            return false;                                                                                  \
        OnSearchRefused(command, nCode);                                                                   \
        return true;                                                                                       \
    }

// Each line defines one handler that reads the code and passes it on with its own refusal command.
// The handler returns false only when the code could not be received. The log, system and status
// commands take the default branch of OnSearchRefused.
ZR_SEARCH_REFUSAL(PlayInfoMonthNack, PLAY_INFO_MONTH_NACK)
ZR_SEARCH_REFUSAL(TransInfoMonthNack, TRANS_INFO_MONTH_NACK)
ZR_SEARCH_REFUSAL(PlayInfoDayNack, PLAY_INFO_DAY_NACK)
ZR_SEARCH_REFUSAL(TransInfoDayNack, TRANS_INFO_DAY_NACK)
ZR_SEARCH_REFUSAL(EventInfoNack, EVENT_INFO_NACK)
ZR_SEARCH_REFUSAL(LogInfoNack, LOG_INFO_NACK)
ZR_SEARCH_REFUSAL(SystemInfoNack, SYSTEM_INFO_NACK)
ZR_SEARCH_REFUSAL(StatusInfoNack, STATUS_INFO_NACK)

#undef ZR_SEARCH_REFUSAL
