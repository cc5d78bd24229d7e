// The handlers and calls that the live, playback, download, setup-record, control, rights and search parts
// of the link fill in. Until then each handler reads its payload whole and drops it, so the stream stays in
// step and the link goes on; the calls do nothing (none of their objects can exist yet).
#include "DvrConnection.h"

bool CDvrConnection::RecvFn_PlayChannelInfo(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_PlayOnAck(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_PlayOnNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_PlayOffNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_PlayDataFinish(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_PlayAbsTimeChange(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_PlayData(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_PlayOnFail(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_PlayOnDone(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_SysEtcInfoEx(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_DBInfoAck(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_DBInfoNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_DBUpdateAck(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_DBUpdateNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_DstInfo(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_DvrTimeAck(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_NetLiveChChange(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_AlarmNotice(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_DBChange(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_SysEtcInfo(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_DBInitNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_SendTestMailNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_DBUpdatable(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_SetDBUpdatableAck(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_SetDBUpdatableNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_CamInfoChange(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_RightPresetChange(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_DBChange2(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_CamTypeInfo(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_RecOnAck(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_RecOnNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_RecOffAck(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_RecOffNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_RecStatus(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_AListenAck(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_AListenNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_PtzChannelAck(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_RebootNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_PowerOffNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_FwUpdateAck(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_FwUpdateNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_FwDataRxDone(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_FwDataRxFail(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_FwUpdateDone(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_FwUpdateFail(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_RightChange(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_RightChange2(const PacketHeader& h)
{
    return DropPayload(this, h);
}

void CDvrConnection::StopRemotePlay()
{
    m_bPlayOn = 0;
}
void CDvrConnection::SendAListenStopReq()
{
    m_bListenOn = 0;
}

// The remote search frame, the remote setup frame, the microphone sender, the firmware dialog, the PTZ
// panels and the progress bar are set by their openers; none of them exists yet.
void CDvrConnection::CloseFramesForTeardown()
{
    CloseSearchFrameForTeardown();
}
void CDvrConnection::StopMikeForTeardown() {}
void CDvrConnection::ClosePanelsForTeardown() {}
