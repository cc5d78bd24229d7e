// The receive thread's dispatch: one row per command the recorder sends, naming the handler that reads it,
// what its payload can be and what makes it awaited. A command without a row is read whole and dropped, so
// the stream stays in step; so is an answer to a request the client has not sent (or whose answer has come):
// the recorder's word is acted on only where the client asked for it. A message of a size its kind does not
// have (an acknowledgement with a payload) is read whole and dropped as well: its header says where it ends,
// so the stream stays in step. Only a failed read ends the link.
//
// The other side: every request leaves through SendRequest, which notes what it asks for (the rows that
// name it) and what it gives up (kGivesUp below) before the packet goes.
#include "DvrConnection.h"

#include <array>

namespace
{

using Awaited = CDvrConnection::Awaited;
using Shape = CDvrConnection::Shape;

struct DispatchRow
{
    WORD wCommand;
    CDvrConnection::RecvHandler pfn;
    Shape shape;
    Awaited awaited;
    WORD wRequest; // the request it answers (Awaited::Request)
};

using C = CDvrConnection;
constexpr Awaited kAlways = Awaited::Always;
constexpr Awaited kAsked = Awaited::Request;

constexpr DispatchRow kRows[] = {
    {BYE48, &C::RecvFn_Bye48, Shape::Refusal, kAlways, 0},
    {HELLO48_ACK, &C::RecvFn_HelloAck, Shape::Any, kAsked, HELLO},
    // Every LIVE_REQ (live view started, or another set of channels while it runs) is answered by the channel
    // notice or by the refusal; the recorder also sends the notice by itself when its cameras change.
    {LIVE_CHANNEL_INFO, &C::RecvFn_LiveChannelInfo, Shape::Any, Awaited::Notice, LIVE_REQ},
    {LIVE_DATA, &C::RecvFn_LiveData, Shape::Fragments, kAlways, 0},
    {LIVE_NACK, &C::RecvFn_LiveNack, Shape::Refusal, kAsked, LIVE_REQ},
    {LIVE_STOP_ACK, &C::RecvFn_Ack, Shape::Empty, kAsked, LIVE_STOP},
    {LIVE_STOP_NACK, &C::RecvFn_LiveStopNack, Shape::Refusal, kAsked, LIVE_STOP},
    {SYS_ETC_INFO_EX, &C::RecvFn_SysEtcInfoEx, Shape::Any, kAlways, 0},
    {REC_ON_ACK, &C::RecvFn_RecOnAck, Shape::Any, kAsked, REC_ON_REQ},
    {REC_ON_NACK, &C::RecvFn_RecOnNack, Shape::Refusal, kAsked, REC_ON_REQ},
    {REC_OFF_ACK, &C::RecvFn_RecOffAck, Shape::Any, kAsked, REC_OFF_REQ},
    {REC_OFF_NACK, &C::RecvFn_RecOffNack, Shape::Refusal, kAsked, REC_OFF_REQ},
    // A playback's own notices come while it is asked for or runs.
    {PLAY_CHANNEL_INFO, &C::RecvFn_PlayChannelInfo, Shape::Any, Awaited::PlayAskedOrOn, 0},
    {PLAY_ON_ACK, &C::RecvFn_PlayOnAck, Shape::Empty, Awaited::PlayAsked, 0},
    {PLAY_ON_NACK, &C::RecvFn_PlayOnNack, Shape::Refusal, Awaited::PlayAsked, 0},
    {PLAY_OFF_ACK, &C::RecvFn_Ack, Shape::Empty, kAsked, RPLAY_STOP},
    {PLAY_OFF_NACK, &C::RecvFn_PlayOffNack, Shape::Refusal, kAsked, RPLAY_STOP},
    {PLAY_DATA_FINISH, &C::RecvFn_PlayDataFinish, Shape::Any, Awaited::Playback, 0},
    {PLAY_ABSTIME_CHANGE, &C::RecvFn_PlayAbsTimeChange, Shape::Any, Awaited::PlayAskedOrOn, 0},
    {TRANS_ON_ACK, &C::RecvFn_TransOnAck, Shape::Any, kAsked, TRANS_ON_REQ},
    {TRANS_ON_NACK, &C::RecvFn_TransOnNack, Shape::Refusal, kAsked, TRANS_ON_REQ},
    {TRANS_OFF_ACK, &C::RecvFn_Ack, Shape::Empty, kAsked, TRANS_OFF_REQ},
    {TRANS_OFF_NACK, &C::RecvFn_TransOffNack, Shape::Refusal, kAsked, TRANS_OFF_REQ},
    {DB_INFO_ACK, &C::RecvFn_DBInfoAck, Shape::Fragments, kAsked, DB_INFO_REQ},
    {DB48_INFO_NACK, &C::RecvFn_DBInfoNack, Shape::Refusal, kAsked, DB_INFO_REQ},
    {DB_UPDATE_ACK, &C::RecvFn_DBUpdateAck, Shape::Empty, kAsked, DB_UPDATE_REQ},
    {DB_UPDATE_NACK, &C::RecvFn_DBUpdateNack, Shape::Refusal, kAsked, DB_UPDATE_REQ},
    {DST_INFO, &C::RecvFn_DstInfo, Shape::Any, kAlways, 0},
    // The recorder tells its clock by itself: no request of the client asks for it.
    {DVR_TIME_ACK, &C::RecvFn_DvrTimeAck, Shape::Any, kAlways, 0},
    // The firmware replies go to the open firmware dialog, which takes only the answers to its own request.
    {FW_UPDATE_ACK, &C::RecvFn_FwUpdateAck, Shape::Empty, kAlways, 0},
    {NETLIVE_CH_CHANGE, &C::RecvFn_NetLiveChChange, Shape::Any, kAlways, 0},
    {REC_STATUS, &C::RecvFn_RecStatus, Shape::Any, kAlways, 0},
    {ALARM_NOTICE, &C::RecvFn_AlarmNotice, Shape::Any, kAlways, 0},
    {DB_CHANGE, &C::RecvFn_DBChange, Shape::Any, kAlways, 0},
    {SYS_ETC_INFO, &C::RecvFn_SysEtcInfo, Shape::Any, kAlways, 0},
    {PLAY_INFO_MONTH_ACK, &C::RecvFn_PlayInfoMonthAck, Shape::Fragments, kAsked, PLAY_INFO_MONTH_REQ},
    {PLAY_INFO_MONTH_NACK, &C::RecvFn_PlayInfoMonthNack, Shape::Refusal, kAsked, PLAY_INFO_MONTH_REQ},
    {PLAY_INFO_DAY_ACK, &C::RecvFn_PlayInfoDayAck, Shape::Fragments, kAsked, PLAY_INFO_DAY_REQ},
    {PLAY_INFO_DAY_NACK, &C::RecvFn_PlayInfoDayNack, Shape::Refusal, kAsked, PLAY_INFO_DAY_REQ},
    {PLAY_DATA, &C::RecvFn_PlayData, Shape::Fragments, kAlways, 0},
    // The recorder refuses a playback request with it as well as ending a running playback.
    {PLAY_ON_FAIL, &C::RecvFn_PlayOnFail, Shape::Refusal, Awaited::PlayAskedOrOn, 0},
    {PLAY_ON_DONE, &C::RecvFn_PlayOnDone, Shape::Empty, Awaited::Playback, 0},
    {RIGHT_CHANGE, &C::RecvFn_RightChange, Shape::Any, kAlways, 0},
    {RIGHT_CHANGE2, &C::RecvFn_RightChange2, Shape::Any, kAlways, 0},
    {A_LISTEN_ACK, &C::RecvFn_AListenAck, Shape::Empty, kAsked, A_LISTEN_REQ},
    {A_LISTEN_NACK, &C::RecvFn_AListenNack, Shape::Refusal, kAsked, A_LISTEN_REQ},
    {A_LISTEN_STOP_ACK, &C::RecvFn_Ack, Shape::Empty, kAsked, A_LISTEN_STOP_REQ},
    {PTZ_CHANNEL_ACK, &C::RecvFn_PtzChannelAck, Shape::Any, kAsked, PTZ_CHANNEL_REQ},
    {TRANS_INFO_MONTH_ACK, &C::RecvFn_TransInfoMonthAck, Shape::Fragments, kAsked, TRANS_INFO_MONTH_REQ},
    {TRANS_INFO_MONTH_NACK, &C::RecvFn_TransInfoMonthNack, Shape::Refusal, kAsked, TRANS_INFO_MONTH_REQ},
    {TRANS_INFO_DAY_ACK, &C::RecvFn_TransInfoDayAck, Shape::Fragments, kAsked, TRANS_INFO_DAY_REQ},
    {TRANS_INFO_DAY_NACK, &C::RecvFn_TransInfoDayNack, Shape::Refusal, kAsked, TRANS_INFO_DAY_REQ},
    // Download data without a writer is dropped by its handler.
    {TRANS_ON_DATA, &C::RecvFn_TransOnData, Shape::Fragments, kAlways, 0},
    {TRANS_ON_DONE, &C::RecvFn_TransOnDone, Shape::Empty, Awaited::Download, 0},
    {TRANS_ON_FAIL, &C::RecvFn_TransOnFail, Shape::Refusal, Awaited::Download, 0},
    {FW_UPDATE_NACK, &C::RecvFn_FwUpdateNack, Shape::Refusal, kAlways, 0},
    {FW_DATA_RX_DONE, &C::RecvFn_FwDataRxDone, Shape::Empty, kAlways, 0},
    {FW_DATA_RX_FAIL, &C::RecvFn_FwDataRxFail, Shape::Refusal, kAlways, 0},
    {FW_UPDATE_DONE, &C::RecvFn_FwUpdateDone, Shape::Empty, kAlways, 0},
    {FW_UPDATE_FAIL, &C::RecvFn_FwUpdateFail, Shape::Refusal, kAlways, 0},
    {LOG_INFO_ACK, &C::RecvFn_LogInfoAck, Shape::Fragments, kAsked, LOG_INFO_REQ},
    {LOG_INFO_NACK, &C::RecvFn_LogInfoNack, Shape::Refusal, kAsked, LOG_INFO_REQ},
    // No request of the client asks for the system information.
    {SYSTEM_INFO_ACK, &C::RecvFn_SystemInfoAck, Shape::Fragments, Awaited::Never, 0},
    {SYSTEM_INFO_NACK, &C::RecvFn_SystemInfoNack, Shape::Refusal, Awaited::Never, 0},
    {STATUS_INFO_ACK, &C::RecvFn_StatusInfoAck, Shape::Fragments, kAsked, STATUS_INFO_REQ},
    {STATUS_INFO_NACK, &C::RecvFn_StatusInfoNack, Shape::Refusal, kAsked, STATUS_INFO_REQ},
    {EVENT_INFO_ACK, &C::RecvFn_EventInfoAck, Shape::Fragments, kAsked, INTERVAL_INFO_REQ},
    {EVENT_INFO_NACK, &C::RecvFn_EventInfoNack, Shape::Refusal, kAsked, INTERVAL_INFO_REQ},
    {DB_INIT_ACK, &C::RecvFn_Ack, Shape::Empty, kAsked, DB_INIT_REQ},
    {DB_INIT_NACK, &C::RecvFn_DBInitNack, Shape::Refusal, kAsked, DB_INIT_REQ},
    {SEND_TEST_MAIL_ACK, &C::RecvFn_Ack, Shape::Empty, kAsked, SEND_TEST_MAIL_REQ},
    {SEND_TEST_MAIL_NACK, &C::RecvFn_SendTestMailNack, Shape::Refusal, kAsked, SEND_TEST_MAIL_REQ},
    {REBOOT_ACK, &C::RecvFn_Ack, Shape::Empty, kAsked, REBOOT_REQ},
    {REBOOT_NACK, &C::RecvFn_RebootNack, Shape::Refusal, kAsked, REBOOT_REQ},
    // The recorder may answer the system-off request (a reboot) as a power-off.
    {POWEROFF_ACK, &C::RecvFn_Ack, Shape::Empty, kAsked, REBOOT_REQ},
    {POWEROFF_NACK, &C::RecvFn_PowerOffNack, Shape::Refusal, kAsked, REBOOT_REQ},
    {DB_UPDATABLE, &C::RecvFn_DBUpdatable, Shape::Any, kAlways, 0},
    {SET_DB_UPDATABLE_ACK, &C::RecvFn_SetDBUpdatableAck, Shape::Empty, kAsked, SET_DB_UPDATABLE_EX},
    {SET_DB_UPDATABLE_NACK, &C::RecvFn_SetDBUpdatableNack, Shape::Refusal, kAsked, SET_DB_UPDATABLE_EX},
    {CAM_INFO_CHANGE, &C::RecvFn_CamInfoChange, Shape::Any, kAlways, 0},
    {RIGHT_PRESET_CHANGE, &C::RecvFn_RightPresetChange, Shape::Any, kAlways, 0},
    {DB_CHANGE2, &C::RecvFn_DBChange2, Shape::Any, kAlways, 0},
    {CAM_TYPE_INFO, &C::RecvFn_CamTypeInfo, Shape::Any, kAlways, 0},
};

// Commands are nine bits wide: the table is looked up by index.
constexpr size_t kCommandCount = CDvrConnection::kCommandCodes;

constexpr std::array<const DispatchRow*, kCommandCount> BuildIndex()
{
    std::array<const DispatchRow*, kCommandCount> index{};
    for (const DispatchRow& row : kRows)
    {
        if (row.wCommand < kCommandCount)
            index[row.wCommand] = &row;
    }
    return index;
}

constexpr std::array<const DispatchRow*, kCommandCount> kIndex = BuildIndex();

// The requests that a row names: their answers are counted while outstanding.
constexpr std::array<bool, kCommandCount> BuildAnswered()
{
    std::array<bool, kCommandCount> answered{};
    for (const DispatchRow& row : kRows)
    {
        if ((row.awaited == Awaited::Request || row.awaited == Awaited::Notice) && row.wRequest < kCommandCount)
            answered[row.wRequest] = true;
    }
    return answered;
}

constexpr std::array<bool, kCommandCount> kAnswered = BuildAnswered();

// A request after which the answer to an earlier one no longer comes: the recorder need not answer a LIVE_REQ
// that LIVE_STOP has overtaken, and does not answer a size calculation that has been cancelled.
struct GivesUp
{
    WORD wRequest;
    WORD wEarlier;
};

constexpr GivesUp kGivesUp[] = {
    {LIVE_STOP, LIVE_REQ},
    {CAPA_CAL_CANCEL, TRANS_ON_REQ},
};

// Takes one from an awaited count when it is above zero (only when the answer ends its request, bEnds); the
// count never falls below zero, whatever the recorder sends. False when nothing was awaited.
bool TakeOne(std::atomic<unsigned>& nAwaited, bool bEnds)
{
    unsigned n = nAwaited.load();
    do
    {
        if (n == 0)
            return false;
        if (!bEnds)
            return true;
    } while (!nAwaited.compare_exchange_weak(n, n - 1));
    return true;
}

DWORD LoadBE32(const BYTE* p)
{
    return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | DWORD(p[3]);
}

const DispatchRow* FindRow(WORD wCommand)
{
    return wCommand < kCommandCount ? kIndex[wCommand] : nullptr;
}

// False for a packet of a size its kind does not have: what it says cannot be read. A refusal of any size
// says its code in its first four bytes, and the rest is not read as anything.
bool FitsItsKind(const DispatchRow& row, const PacketHeader& h)
{
    return row.shape != Shape::Empty || h.PayloadSize() == 0;
}

} // namespace

bool CDvrConnection::Dispatch(const PacketHeader& h)
{
    const WORD wCommand = h.Command();
    TraceReceived(wCommand);
    const DispatchRow* pRow = FindRow(wCommand);
    if (pRow == nullptr)
    {
        DebugTrace("Unknown Command : 0x%x..., PayloadSize : %d...\n", wCommand, h.PayloadSize());
        return DropPayload(this, h);
    }
    // A message in fragments ends its request with its last fragment; every other reply with its packet.
    const bool bEnds = pRow->shape != Shape::Fragments || h.IsLastFragment();
    if (!TakeAwaited(pRow->awaited, pRow->wRequest, bEnds))
    {
        DebugTrace("Command 0x%x answers nothing asked, dropped\n", wCommand);
        return DropPayload(this, h);
    }
    // Like a record of the wrong size, it has answered its request, and says nothing.
    if (!FitsItsKind(*pRow, h))
    {
        DebugTrace("Command 0x%x with %d payload bytes is not of its kind, dropped\n", wCommand,
                   h.PayloadSize());
        return DropPayload(this, h);
    }
    return (this->*pRow->pfn)(h);
}

void CDvrConnection::SendRequest(WORD wCommand, const void* pPayload, DWORD nLength, bool bAudio)
{
    NoteRequest(wCommand, pPayload, nLength);
    PacketHeader header = MakePacketHeader(wCommand, (WORD)nLength, 0, bAudio);
    SendPacket(m_hSocket, &header, pPayload, nLength);
}

void CDvrConnection::NoteRequest(WORD wRequest, const void* pPayload, DWORD nLength)
{
    if (wRequest >= kCommandCodes)
        return;
    for (const GivesUp& row : kGivesUp)
    {
        if (row.wRequest == wRequest)
            m_nAwaited[row.wEarlier] = 0;
    }
    switch (wRequest)
    {
    case PLAY_ON_REQ:
    case PLAY_EVENT_REQ:
        m_bPlayReqPending = 1;
        NotePlayStart(pPayload, nLength);
        break;
    case PLAY_STEP_FORWARD:
    case PLAY_STEP_BACKWARD:
        ++m_nPlayStepsAwaited;
        break;
    case PLAY_FORWARD:
    case PLAY_BACKWARD:
    case RPLAY_STOP:
        // The playback has moved on, or ends: a step's late answer would start it again behind the move.
        m_nPlayStepsAwaited = 0;
        break;
    default:
        break;
    }
    if (kAnswered[wRequest])
        ++m_nAwaited[wRequest];
}

void CDvrConnection::NotePlayStart(const void* pPayload, DWORD nLength)
{
    if (pPayload != nullptr && nLength >= sizeof(SegmentRecord))
        m_tPlayStart = (LONG)LoadBE32(static_cast<const SegmentRecord*>(pPayload)->m_byStart);
}

bool CDvrConnection::AwaitsAnswerTo(WORD wRequest) const
{
    return wRequest < kCommandCodes && m_nAwaited[wRequest].load() != 0;
}

void CDvrConnection::ForgetAwaited()
{
    for (std::atomic<unsigned>& nAwaited : m_nAwaited)
        nAwaited = 0;
    m_nPlayStepsAwaited = 0;
    m_bPlayReqPending = 0;
    m_bLiveReqPending = 0;
}

bool CDvrConnection::TakeAwaited(Awaited awaited, WORD wRequest, bool bEnds)
{
    const bool bCounted = wRequest < kCommandCodes;
    switch (awaited)
    {
    case Awaited::Always:
        return true;
    case Awaited::Request:
        return bCounted && TakeOne(m_nAwaited[wRequest], bEnds);
    case Awaited::Notice:
        if (bCounted)
            TakeOne(m_nAwaited[wRequest], bEnds);
        return true;
    case Awaited::PlayAsked:
        return m_bPlayReqPending != 0 || (m_bPlayOn && TakeOne(m_nPlayStepsAwaited, bEnds));
    case Awaited::PlayAskedOrOn:
        return m_bPlayReqPending || m_bPlayOn;
    case Awaited::Playback:
        return m_bPlayOn != 0;
    case Awaited::Download:
        return m_bTransOn != 0;
    default:
        return false;
    }
}

void CDvrConnection::TraceReceived(WORD wCommand)
{
    switch (wCommand)
    {
    case LIVE_DATA:
    case PLAY_DATA:
    case TRANS_ON_DATA:
    case LOG_INFO_ACK:
    case ALARM_NOTICE:
        break; // too frequent or too bulky to trace
    default:
        if (const char* pszName = CommandName(wCommand, DIR_RECORDER))
        {
            DebugTrace("Recv...%s...\n", pszName);
        }
        break;
    }
}
