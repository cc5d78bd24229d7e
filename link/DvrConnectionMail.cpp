// The recorder's refusal of the setup's test mail. Its acknowledgement needs nothing (the dispatch table
// reads and drops it); the link stays up either way.
#include "DvrConnection.h"

#include "AppMessages.h"
#include "LinkWire.h"

bool CDvrConnection::RecvFn_SendTestMailNack(const PacketHeader& h)
{
    const int nCode = ReadNackCode(this, m_hSocket, h);
    if (nCode == NACK_RECEIVE_FAILED)
        return false;
    if (nCode == 1)
        PostNotice(NOTICE_NACK, 0);
    else
        DebugTrace("RecvFn_SendTestMailNack... code %d\n", nCode);
    return true;
}
