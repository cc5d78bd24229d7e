// The handlers and calls that the talk part of the link fills in. Until then each handler reads its payload
// whole and drops it, so the stream stays in step and the link goes on; the calls do nothing (none of their
// objects can exist yet).
#include "DvrConnection.h"

bool CDvrConnection::RecvFn_AListenAck(const PacketHeader& h)
{
    return DropPayload(this, h);
}

bool CDvrConnection::RecvFn_AListenNack(const PacketHeader& h)
{
    return DropPayload(this, h);
}

void CDvrConnection::SendAListenStopReq()
{
    m_bListenOn = 0;
}

// The microphone sender is set by its opener; it does not exist yet.
void CDvrConnection::StopMikeForTeardown() {}
