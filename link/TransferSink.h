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
    // mark). While the writer's queue is full it waits, so that the socket is not read and TCP holds the
    // recorder back; it returns at once when the writer has stopped (the message is then dropped).
    virtual void QueueTransItem(const PacketHeader& header, BYTE bVideo, const BYTE* pMsg, DWORD nLength) = 0;
    // The thread that ends the download (UI or receive thread): waits until every queued message is written,
    // stops the writer's thread, waits for its end and releases it; the caller deletes the object after.
    virtual void StopAndRelease() = 0;
};
