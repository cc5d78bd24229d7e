// The send and receive primitives of the recorder link, CRC-32 and the debug trace.
#pragma once

#include "protocol.h"
#include "wintypes.h"
#include "afxsock.h"

#include <atomic>

// The part of a connection that the receive primitives look at: the socket, the stop request and the
// limits of one LoopReceive call. CDvrConnection derives from it; tests may use it alone.
struct CLinkSocketState
{
    // The TCP socket; INVALID_SOCKET when closed. Read by every sending thread.
    std::atomic<SOCKET> m_hSocket{INVALID_SOCKET};
    // Stop request for the receive thread and LoopReceive (1 until the receive thread runs).
    std::atomic<BYTE> m_bStopRecv{1};
    // LoopReceive gives up after this long within one call (and the receive loop after this long without a
    // byte of a stream the client expects)...
    DWORD m_dwRecvLimitMs = 180000;
    // ...or after more than this many empty reads in a row (the peer has closed the connection).
    int m_nEmptyReadLimit = 100;
};

// Sends one packet: turns the caller's header to network order in place (build a fresh header for every
// packet) and sends header and payload as one buffer. A failure shows up later as the end of the receive
// thread. A payload longer than the header can describe is not sent.
void SendPacket(SOCKET s, PacketHeader* pHeader, const void* pPayload, DWORD nLength);
// Sends the whole buffer as one uninterrupted write; returns the count sent (0 on failure).
int SendRaw(SOCKET s, const void* pData, int nLength);
// A header with the command and the payload through SendPacket on the connection's socket, then a 50 ms
// pause that paces the playback requests.
void SendCommand(CLinkSocketState* pConn, WORD wCommand, const void* pPayload, DWORD nLength);
// Milliseconds of the steady counter the receive limits are measured by (the performance counter, which
// tests that replace the tick count leave as it is).
ULONGLONG LinkNowMs();
// Receives exactly n bytes into the buffer. False on a stop request, a receive error, the time limit or
// the empty-read limit.
bool LoopReceive(CLinkSocketState* pConn, SOCKET s, void* pBuffer, DWORD n);
// Reads the whole payload of a refusal and returns its code: -100 for an empty payload, -99 when receiving
// failed. With a payload of 12 bytes or more and pExtra given, bytes 4..11 go to pExtra (8 bytes); what
// follows them is read and dropped like the rest of a long refusal.
int ReadNackCode(CLinkSocketState* pConn, SOCKET s, const PacketHeader& header, BYTE* pExtra = nullptr);
// Reads and discards the payload the header announces; false when receiving failed.
bool DropPayload(CLinkSocketState* pConn, const PacketHeader& header);
// Reads one fragment of a message that is collected across packets into pBuffer (nCapacity bytes) at
// *pnFill; *pbComplete is set on the fragment that carries FLAG_LAST_FRAGMENT (the caller then uses
// *pnFill bytes and resets the fill). A message that would not fit is read and dropped whole: *pbDiscarding
// stays set until its last fragment has gone, and no completion is reported for it. Returns false only when
// receiving failed.
bool ReceiveFragment(CLinkSocketState* pConn, const PacketHeader& header, BYTE* pBuffer, DWORD nCapacity,
                     DWORD* pnFill, bool* pbDiscarding, bool* pbComplete);
// Copies n bytes (the general memory copy of the program).
void CopyBytes(void* pDest, const void* pSource, DWORD n);
// The debug trace: prints nothing, returns 0.
int DebugTrace(const char* pszFormat, ...);
// The standard CRC-32 (zlib's crc32): starts from the complement of the seed and complements the result.
DWORD CalcCrc32(DWORD dwSeed, const void* pData, DWORD nLength);
