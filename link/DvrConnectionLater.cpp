// The handlers and calls that the playback, download, talk and search parts of the link fill in. Until then
// each handler reads its payload whole and drops it, so the stream stays in step and the link goes on; the
// calls do nothing (none of their objects can exist yet).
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

bool CDvrConnection::RecvFn_TransOnAck(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_TransOnNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_TransOffNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_TransOnData(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_TransOnDone(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_TransOnFail(const PacketHeader& h)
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

bool CDvrConnection::RecvFn_PlayInfoMonthAck(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_PlayInfoMonthNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_PlayInfoDayAck(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_PlayInfoDayNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_TransInfoMonthAck(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_TransInfoMonthNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_TransInfoDayAck(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_TransInfoDayNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_LogInfoAck(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_LogInfoNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_SystemInfoAck(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_SystemInfoNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_StatusInfoAck(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_StatusInfoNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_EventInfoAck(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_EventInfoNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

void CDvrConnection::StopRemotePlay()
{
    m_bPlayOn = 0;
}
void CDvrConnection::StopTransfer()
{
    m_bTransOn = 0;
}
void CDvrConnection::SendAListenStopReq()
{
    m_bListenOn = 0;
}
void CDvrConnection::ResumeRemotePlay(int /*nPause*/, int /*nReposition*/, int /*nKeepSpeed*/, int /*nAudio*/) {}
void CDvrConnection::SetAudioOutput(int /*nOn*/) {}

// The microphone sender and the progress bar are set by their openers; neither exists yet.
void CDvrConnection::StopMikeForTeardown() {}
void CDvrConnection::DestroyProgressForTeardown() {}
