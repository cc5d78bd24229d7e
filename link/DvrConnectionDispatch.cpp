// The receive thread's dispatch: one row per command the recorder sends, naming the handler that reads it,
// whether it comes in fragments and what makes it awaited. A command without a row is read whole and dropped,
// so the stream stays in step; so is an answer to a request the client has not sent (or whose answer has
// come): the recorder's word is acted on only where the client asked for it. An awaited answer goes to its
// handler whatever its length, and the handler reads it whole: an acknowledgement drops what it carries, a
// refusal takes its code from its first four bytes. Only a failed read ends the link.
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
constexpr Shape kPacket = Shape::Packet;
constexpr Shape kFragments = Shape::Fragments;

constexpr DispatchRow kRows[] = {
    {BYE48, &C::RecvFn_Bye48, kPacket, kAlways, 0},
    {HELLO48_ACK, &C::RecvFn_HelloAck, kPacket, kAsked, HELLO},
    // Every LIVE_REQ (live view started, or another set of channels while it runs) is answered by the channel
    // notice or by the refusal; the recorder also sends the notice by itself when its cameras change.
    {LIVE_CHANNEL_INFO, &C::RecvFn_LiveChannelInfo, kPacket, Awaited::Notice, LIVE_REQ},
    {LIVE_DATA, &C::RecvFn_LiveData, kFragments, kAlways, 0},
    {LIVE_NACK, &C::RecvFn_LiveNack, kPacket, kAsked, LIVE_REQ},
    {LIVE_STOP_ACK, &C::RecvFn_Ack, kPacket, kAsked, LIVE_STOP},
    {LIVE_STOP_NACK, &C::RecvFn_LiveStopNack, kPacket, kAsked, LIVE_STOP},
    {SYS_ETC_INFO_EX, &C::RecvFn_SysEtcInfoEx, kPacket, kAlways, 0},
    {REC_ON_ACK, &C::RecvFn_RecOnAck, kPacket, kAsked, REC_ON_REQ},
    {REC_ON_NACK, &C::RecvFn_RecOnNack, kPacket, kAsked, REC_ON_REQ},
    {REC_OFF_ACK, &C::RecvFn_RecOffAck, kPacket, kAsked, REC_OFF_REQ},
    {REC_OFF_NACK, &C::RecvFn_RecOffNack, kPacket, kAsked, REC_OFF_REQ},
    // A playback's own notices come while it is asked for or runs.
    {PLAY_CHANNEL_INFO, &C::RecvFn_PlayChannelInfo, kPacket, Awaited::PlayAskedOrOn, 0},
    {PLAY_ON_ACK, &C::RecvFn_PlayOnAck, kPacket, Awaited::PlayAsked, 0},
    {PLAY_ON_NACK, &C::RecvFn_PlayOnNack, kPacket, Awaited::PlayAsked, 0},
    {PLAY_OFF_ACK, &C::RecvFn_Ack, kPacket, kAsked, RPLAY_STOP},
    {PLAY_OFF_NACK, &C::RecvFn_PlayOffNack, kPacket, kAsked, RPLAY_STOP},
    {PLAY_DATA_FINISH, &C::RecvFn_PlayDataFinish, kPacket, Awaited::Playback, 0},
    {PLAY_ABSTIME_CHANGE, &C::RecvFn_PlayAbsTimeChange, kPacket, Awaited::PlayAskedOrOn, 0},
    {TRANS_ON_ACK, &C::RecvFn_TransOnAck, kPacket, kAsked, TRANS_ON_REQ},
    {TRANS_ON_NACK, &C::RecvFn_TransOnNack, kPacket, kAsked, TRANS_ON_REQ},
    {TRANS_OFF_ACK, &C::RecvFn_Ack, kPacket, kAsked, TRANS_OFF_REQ},
    {TRANS_OFF_NACK, &C::RecvFn_TransOffNack, kPacket, kAsked, TRANS_OFF_REQ},
    {DB_INFO_ACK, &C::RecvFn_DBInfoAck, kFragments, kAsked, DB_INFO_REQ},
    {DB48_INFO_NACK, &C::RecvFn_DBInfoNack, kPacket, kAsked, DB_INFO_REQ},
    {DB_UPDATE_ACK, &C::RecvFn_DBUpdateAck, kPacket, kAsked, DB_UPDATE_REQ},
    {DB_UPDATE_NACK, &C::RecvFn_DBUpdateNack, kPacket, kAsked, DB_UPDATE_REQ},
    {DST_INFO, &C::RecvFn_DstInfo, kPacket, kAlways, 0},
    // The recorder tells its clock by itself: no request of the client asks for it.
    {DVR_TIME_ACK, &C::RecvFn_DvrTimeAck, kPacket, kAlways, 0},
    // The firmware replies go to the open firmware dialog, which takes only the answers to its own request.
    {FW_UPDATE_ACK, &C::RecvFn_FwUpdateAck, kPacket, kAlways, 0},
    {NETLIVE_CH_CHANGE, &C::RecvFn_NetLiveChChange, kPacket, kAlways, 0},
    {REC_STATUS, &C::RecvFn_RecStatus, kPacket, kAlways, 0},
    {ALARM_NOTICE, &C::RecvFn_AlarmNotice, kPacket, kAlways, 0},
    {DB_CHANGE, &C::RecvFn_DBChange, kPacket, kAlways, 0},
    {SYS_ETC_INFO, &C::RecvFn_SysEtcInfo, kPacket, kAlways, 0},
    {PLAY_INFO_MONTH_ACK, &C::RecvFn_PlayInfoMonthAck, kFragments, kAsked, PLAY_INFO_MONTH_REQ},
    {PLAY_INFO_MONTH_NACK, &C::RecvFn_PlayInfoMonthNack, kPacket, kAsked, PLAY_INFO_MONTH_REQ},
    {PLAY_INFO_DAY_ACK, &C::RecvFn_PlayInfoDayAck, kFragments, kAsked, PLAY_INFO_DAY_REQ},
    {PLAY_INFO_DAY_NACK, &C::RecvFn_PlayInfoDayNack, kPacket, kAsked, PLAY_INFO_DAY_REQ},
    {PLAY_DATA, &C::RecvFn_PlayData, kFragments, kAlways, 0},
    // The recorder refuses a playback request with it as well as ending a running playback.
    {PLAY_ON_FAIL, &C::RecvFn_PlayOnFail, kPacket, Awaited::PlayAskedOrOn, 0},
    {PLAY_ON_DONE, &C::RecvFn_PlayOnDone, kPacket, Awaited::Playback, 0},
    {RIGHT_CHANGE, &C::RecvFn_RightChange, kPacket, kAlways, 0},
    {RIGHT_CHANGE2, &C::RecvFn_RightChange2, kPacket, kAlways, 0},
    {A_LISTEN_ACK, &C::RecvFn_AListenAck, kPacket, kAsked, A_LISTEN_REQ},
    {A_LISTEN_NACK, &C::RecvFn_AListenNack, kPacket, kAsked, A_LISTEN_REQ},
    {A_LISTEN_STOP_ACK, &C::RecvFn_Ack, kPacket, kAsked, A_LISTEN_STOP_REQ},
    {PTZ_CHANNEL_ACK, &C::RecvFn_PtzChannelAck, kPacket, kAsked, PTZ_CHANNEL_REQ},
    {TRANS_INFO_MONTH_ACK, &C::RecvFn_TransInfoMonthAck, kFragments, kAsked, TRANS_INFO_MONTH_REQ},
    {TRANS_INFO_MONTH_NACK, &C::RecvFn_TransInfoMonthNack, kPacket, kAsked, TRANS_INFO_MONTH_REQ},
    {TRANS_INFO_DAY_ACK, &C::RecvFn_TransInfoDayAck, kFragments, kAsked, TRANS_INFO_DAY_REQ},
    {TRANS_INFO_DAY_NACK, &C::RecvFn_TransInfoDayNack, kPacket, kAsked, TRANS_INFO_DAY_REQ},
    // Download data without a writer is dropped by its handler.
    {TRANS_ON_DATA, &C::RecvFn_TransOnData, kFragments, kAlways, 0},
    {TRANS_ON_DONE, &C::RecvFn_TransOnDone, kPacket, Awaited::Download, 0},
    {TRANS_ON_FAIL, &C::RecvFn_TransOnFail, kPacket, Awaited::Download, 0},
    {FW_UPDATE_NACK, &C::RecvFn_FwUpdateNack, kPacket, kAlways, 0},
    {FW_DATA_RX_DONE, &C::RecvFn_FwDataRxDone, kPacket, kAlways, 0},
    {FW_DATA_RX_FAIL, &C::RecvFn_FwDataRxFail, kPacket, kAlways, 0},
    {FW_UPDATE_DONE, &C::RecvFn_FwUpdateDone, kPacket, kAlways, 0},
    {FW_UPDATE_FAIL, &C::RecvFn_FwUpdateFail, kPacket, kAlways, 0},
    {LOG_INFO_ACK, &C::RecvFn_LogInfoAck, kFragments, kAsked, LOG_INFO_REQ},
    {LOG_INFO_NACK, &C::RecvFn_LogInfoNack, kPacket, kAsked, LOG_INFO_REQ},
    // No request of the client asks for the system information.
    {SYSTEM_INFO_ACK, &C::RecvFn_SystemInfoAck, kFragments, Awaited::Never, 0},
    {SYSTEM_INFO_NACK, &C::RecvFn_SystemInfoNack, kPacket, Awaited::Never, 0},
    {STATUS_INFO_ACK, &C::RecvFn_StatusInfoAck, kFragments, kAsked, STATUS_INFO_REQ},
    {STATUS_INFO_NACK, &C::RecvFn_StatusInfoNack, kPacket, kAsked, STATUS_INFO_REQ},
    {EVENT_INFO_ACK, &C::RecvFn_EventInfoAck, kFragments, kAsked, INTERVAL_INFO_REQ},
    {EVENT_INFO_NACK, &C::RecvFn_EventInfoNack, kPacket, kAsked, INTERVAL_INFO_REQ},
    {DB_INIT_ACK, &C::RecvFn_Ack, kPacket, kAsked, DB_INIT_REQ},
    {DB_INIT_NACK, &C::RecvFn_DBInitNack, kPacket, kAsked, DB_INIT_REQ},
    {SEND_TEST_MAIL_ACK, &C::RecvFn_Ack, kPacket, kAsked, SEND_TEST_MAIL_REQ},
    {SEND_TEST_MAIL_NACK, &C::RecvFn_SendTestMailNack, kPacket, kAsked, SEND_TEST_MAIL_REQ},
    {REBOOT_ACK, &C::RecvFn_Ack, kPacket, kAsked, REBOOT_REQ},
    {REBOOT_NACK, &C::RecvFn_RebootNack, kPacket, kAsked, REBOOT_REQ},
    // The recorder may answer the system-off request (a reboot) as a power-off.
    {POWEROFF_ACK, &C::RecvFn_Ack, kPacket, kAsked, REBOOT_REQ},
    {POWEROFF_NACK, &C::RecvFn_PowerOffNack, kPacket, kAsked, REBOOT_REQ},
    {DB_UPDATABLE, &C::RecvFn_DBUpdatable, kPacket, kAlways, 0},
    {SET_DB_UPDATABLE_ACK, &C::RecvFn_SetDBUpdatableAck, kPacket, kAsked, SET_DB_UPDATABLE_EX},
    {SET_DB_UPDATABLE_NACK, &C::RecvFn_SetDBUpdatableNack, kPacket, kAsked, SET_DB_UPDATABLE_EX},
    {CAM_INFO_CHANGE, &C::RecvFn_CamInfoChange, kPacket, kAlways, 0},
    {RIGHT_PRESET_CHANGE, &C::RecvFn_RightPresetChange, kPacket, kAlways, 0},
    {DB_CHANGE2, &C::RecvFn_DBChange2, kPacket, kAlways, 0},
    {CAM_TYPE_INFO, &C::RecvFn_CamTypeInfo, kPacket, kAlways, 0},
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
    const bool bEnds = pRow->shape != kFragments || h.IsLastFragment();
    if (!TakeAwaited(pRow->awaited, pRow->wRequest, bEnds))
    {
        DebugTrace("Command 0x%x answers nothing asked, dropped\n", wCommand);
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
