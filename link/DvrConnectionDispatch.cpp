// The receive thread's dispatch: one row per command the recorder sends, naming the handler that reads it.
// A command without a row is read whole and dropped, so the stream stays in step.
#include "DvrConnection.h"

#include <array>

namespace
{

struct DispatchRow
{
    WORD wCommand;
    CDvrConnection::RecvHandler pfn;
};

constexpr DispatchRow kRows[] = {
    {BYE48, &CDvrConnection::RecvFn_Bye48},
    {HELLO48_ACK, &CDvrConnection::RecvFn_HelloAck},
    {LIVE_CHANNEL_INFO, &CDvrConnection::RecvFn_LiveChannelInfo},
    {LIVE_DATA, &CDvrConnection::RecvFn_LiveData},
    {LIVE_NACK, &CDvrConnection::RecvFn_LiveNack},
    {LIVE_STOP_ACK, &CDvrConnection::RecvFn_Ack},
    {LIVE_STOP_NACK, &CDvrConnection::RecvFn_LiveStopNack},
    {SYS_ETC_INFO_EX, &CDvrConnection::RecvFn_SysEtcInfoEx},
    {REC_ON_ACK, &CDvrConnection::RecvFn_RecOnAck},
    {REC_ON_NACK, &CDvrConnection::RecvFn_RecOnNack},
    {REC_OFF_ACK, &CDvrConnection::RecvFn_RecOffAck},
    {REC_OFF_NACK, &CDvrConnection::RecvFn_RecOffNack},
    {PLAY_CHANNEL_INFO, &CDvrConnection::RecvFn_PlayChannelInfo},
    {PLAY_ON_ACK, &CDvrConnection::RecvFn_PlayOnAck},
    {PLAY_ON_NACK, &CDvrConnection::RecvFn_PlayOnNack},
    {PLAY_OFF_ACK, &CDvrConnection::RecvFn_Ack},
    {PLAY_OFF_NACK, &CDvrConnection::RecvFn_PlayOffNack},
    {PLAY_DATA_FINISH, &CDvrConnection::RecvFn_PlayDataFinish},
    {PLAY_ABSTIME_CHANGE, &CDvrConnection::RecvFn_PlayAbsTimeChange},
    {TRANS_ON_ACK, &CDvrConnection::RecvFn_TransOnAck},
    {TRANS_ON_NACK, &CDvrConnection::RecvFn_TransOnNack},
    {TRANS_OFF_ACK, &CDvrConnection::RecvFn_Ack},
    {TRANS_OFF_NACK, &CDvrConnection::RecvFn_TransOffNack},
    {DB_INFO_ACK, &CDvrConnection::RecvFn_DBInfoAck},
    {DB48_INFO_NACK, &CDvrConnection::RecvFn_DBInfoNack},
    {DB_UPDATE_ACK, &CDvrConnection::RecvFn_DBUpdateAck},
    {DB_UPDATE_NACK, &CDvrConnection::RecvFn_DBUpdateNack},
    {DST_INFO, &CDvrConnection::RecvFn_DstInfo},
    {DVR_TIME_ACK, &CDvrConnection::RecvFn_DvrTimeAck},
    {FW_UPDATE_ACK, &CDvrConnection::RecvFn_FwUpdateAck},
    {NETLIVE_CH_CHANGE, &CDvrConnection::RecvFn_NetLiveChChange},
    {REC_STATUS, &CDvrConnection::RecvFn_RecStatus},
    {ALARM_NOTICE, &CDvrConnection::RecvFn_AlarmNotice},
    {DB_CHANGE, &CDvrConnection::RecvFn_DBChange},
    {SYS_ETC_INFO, &CDvrConnection::RecvFn_SysEtcInfo},
    {PLAY_INFO_MONTH_ACK, &CDvrConnection::RecvFn_PlayInfoMonthAck},
    {PLAY_INFO_MONTH_NACK, &CDvrConnection::RecvFn_PlayInfoMonthNack},
    {PLAY_INFO_DAY_ACK, &CDvrConnection::RecvFn_PlayInfoDayAck},
    {PLAY_INFO_DAY_NACK, &CDvrConnection::RecvFn_PlayInfoDayNack},
    {PLAY_DATA, &CDvrConnection::RecvFn_PlayData},
    {PLAY_ON_FAIL, &CDvrConnection::RecvFn_PlayOnFail},
    {PLAY_ON_DONE, &CDvrConnection::RecvFn_PlayOnDone},
    {RIGHT_CHANGE, &CDvrConnection::RecvFn_RightChange},
    {RIGHT_CHANGE2, &CDvrConnection::RecvFn_RightChange2},
    {A_LISTEN_ACK, &CDvrConnection::RecvFn_AListenAck},
    {A_LISTEN_NACK, &CDvrConnection::RecvFn_AListenNack},
    {A_LISTEN_STOP_ACK, &CDvrConnection::RecvFn_Ack},
    {PTZ_CHANNEL_ACK, &CDvrConnection::RecvFn_PtzChannelAck},
    {TRANS_INFO_MONTH_ACK, &CDvrConnection::RecvFn_TransInfoMonthAck},
    {TRANS_INFO_MONTH_NACK, &CDvrConnection::RecvFn_TransInfoMonthNack},
    {TRANS_INFO_DAY_ACK, &CDvrConnection::RecvFn_TransInfoDayAck},
    {TRANS_INFO_DAY_NACK, &CDvrConnection::RecvFn_TransInfoDayNack},
    {TRANS_ON_DATA, &CDvrConnection::RecvFn_TransOnData},
    {TRANS_ON_DONE, &CDvrConnection::RecvFn_TransOnDone},
    {TRANS_ON_FAIL, &CDvrConnection::RecvFn_TransOnFail},
    {FW_UPDATE_NACK, &CDvrConnection::RecvFn_FwUpdateNack},
    {FW_DATA_RX_DONE, &CDvrConnection::RecvFn_FwDataRxDone},
    {FW_DATA_RX_FAIL, &CDvrConnection::RecvFn_FwDataRxFail},
    {FW_UPDATE_DONE, &CDvrConnection::RecvFn_FwUpdateDone},
    {FW_UPDATE_FAIL, &CDvrConnection::RecvFn_FwUpdateFail},
    {LOG_INFO_ACK, &CDvrConnection::RecvFn_LogInfoAck},
    {LOG_INFO_NACK, &CDvrConnection::RecvFn_LogInfoNack},
    {SYSTEM_INFO_ACK, &CDvrConnection::RecvFn_SystemInfoAck},
    {SYSTEM_INFO_NACK, &CDvrConnection::RecvFn_SystemInfoNack},
    {STATUS_INFO_ACK, &CDvrConnection::RecvFn_StatusInfoAck},
    {STATUS_INFO_NACK, &CDvrConnection::RecvFn_StatusInfoNack},
    {EVENT_INFO_ACK, &CDvrConnection::RecvFn_EventInfoAck},
    {EVENT_INFO_NACK, &CDvrConnection::RecvFn_EventInfoNack},
    {DB_INIT_ACK, &CDvrConnection::RecvFn_Ack},
    {DB_INIT_NACK, &CDvrConnection::RecvFn_DBInitNack},
    {SEND_TEST_MAIL_ACK, &CDvrConnection::RecvFn_Ack},
    {SEND_TEST_MAIL_NACK, &CDvrConnection::RecvFn_SendTestMailNack},
    {REBOOT_ACK, &CDvrConnection::RecvFn_Ack},
    {REBOOT_NACK, &CDvrConnection::RecvFn_RebootNack},
    {POWEROFF_ACK, &CDvrConnection::RecvFn_Ack},
    {POWEROFF_NACK, &CDvrConnection::RecvFn_PowerOffNack},
    {DB_UPDATABLE, &CDvrConnection::RecvFn_DBUpdatable},
    {SET_DB_UPDATABLE_ACK, &CDvrConnection::RecvFn_SetDBUpdatableAck},
    {SET_DB_UPDATABLE_NACK, &CDvrConnection::RecvFn_SetDBUpdatableNack},
    {CAM_INFO_CHANGE, &CDvrConnection::RecvFn_CamInfoChange},
    {RIGHT_PRESET_CHANGE, &CDvrConnection::RecvFn_RightPresetChange},
    {DB_CHANGE2, &CDvrConnection::RecvFn_DBChange2},
    {CAM_TYPE_INFO, &CDvrConnection::RecvFn_CamTypeInfo},
};

// Commands are nine bits wide: the table is looked up by index.
constexpr size_t kCommandCount = 512;

constexpr std::array<CDvrConnection::RecvHandler, kCommandCount> BuildIndex()
{
    std::array<CDvrConnection::RecvHandler, kCommandCount> index{};
    for (const DispatchRow& row : kRows)
    {
        if (row.wCommand < kCommandCount)
            index[row.wCommand] = row.pfn;
    }
    return index;
}

constexpr std::array<CDvrConnection::RecvHandler, kCommandCount> kIndex = BuildIndex();

} // namespace

CDvrConnection::RecvHandler CDvrConnection::FindRecvHandler(WORD wCommand)
{
    return wCommand < kCommandCount ? kIndex[wCommand] : nullptr;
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
