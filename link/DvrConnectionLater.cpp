// The handlers and calls that the playback and talk parts of the link fill in. Until then each handler reads
// its payload whole and drops it, so the stream stays in step and the link goes on; the calls do nothing
// (none of their objects can exist yet).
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

bool CDvrConnection::RecvFn_AListenAck(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_AListenNack(const PacketHeader& h)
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
void CDvrConnection::ResumeRemotePlay(int /*nPause*/, int /*nReposition*/, int /*nKeepSpeed*/, int /*nAudio*/) {}
void CDvrConnection::SetAudioOutput(int /*nOn*/) {}

// The microphone sender is set by its opener; it does not exist yet.
void CDvrConnection::StopMikeForTeardown() {}
