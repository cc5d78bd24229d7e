// What the recorder link hands a running download to: the download writer (CTransferThread) implements it;
// the connection keeps it in CDvrConnection.m_pTransfer, under CDvrConnection.m_csTransfer.
#pragma once

#include "protocol.h"
#include "wintypes.h"

class CTransferSink
{
public:
    virtual ~CTransferSink() = default;

    // Receive thread: queues one complete download message (copied; bVideo 1 when it starts with the video
    // mark). The receive thread then pauses GetQueuedCount() / 8 ms before it reads on, which holds a
    // recorder that sends faster than the disk writes back through TCP. Behind that pause the queue's memory
    // has a bound: while the queue holds that much the call waits, so that the socket is not read meanwhile;
    // it returns at once when the writer has stopped (the message is then dropped).
    virtual void QueueTransItem(const PacketHeader& header, BYTE bVideo, const BYTE* pMsg, DWORD nLength) = 0;
    // Any thread: the length of the writer's queue, its two sentinel entries included, as the writer's thread
    // last saw it when it looked for its next message (2 for an empty queue; 0 before it first looked).
    virtual int GetQueuedCount() const = 0;
    // The thread that ends the download (UI or receive thread): waits until every queued message is written,
    // stops the writer's thread, waits for its end and releases it; the caller deletes the object after.
    virtual void StopAndRelease() = 0;
};
