/*
 * Moves packets between the recorder's socket and memory, and computes checksums and elapsed time
 * for the rest of the link. Outgoing data goes from SendCommand through SendPacket, which joins
 * header and payload, to SendRaw, which writes until everything is out. Incoming payloads all come
 * through LoopReceive, and the refusal, drop and fragment readers build on it. Those readers
 * expect the packet header to have been read already and take exactly the payload size it
 * announces, so that the next read starts on a header.
 */
#include "LinkWire.h"

#include "afxsync.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace
{

// Each entry is the CRC of one byte value, lowest bit first. For 128, seven shifts bring the value
// to 1 and the eighth step gives 0xEDB88320.
constexpr std::array<DWORD, 256> MakeCrcTable()
{
    std::array<DWORD, 256> table{};
    for (DWORD i = 0; i < 256; ++i)
    {
        DWORD c = i;
        for (int k = 0; k < 8; ++k)
        {
            c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        }
        table[i] = c;
    }
    return table;
}

constexpr std::array<DWORD, 256> g_crcTable = MakeCrcTable();

constexpr DWORD kDropChunk = 4096;

} // namespace

ULONGLONG LinkNowMs()
{
    LARGE_INTEGER now, freq;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&freq);
    const LONGLONG perMs = freq.QuadPart / 1000;
    // Dividing the counter by ticks per millisecond avoids a multiplication that could overflow:
    // at 10,000,000 ticks a second, perMs is 10,000.
    return perMs > 0 ? (ULONGLONG)(now.QuadPart / perMs) : 0;
}

DWORD CalcCrc32(DWORD dwSeed, const void* pData, DWORD nLength)
{
    const BYTE* p = static_cast<const BYTE*>(pData);
    // Complementing on entry and exit lets a result serve as the seed for the next piece, so data
    // checked in parts gives the same CRC as in one call. With zero length the seed comes back
    // unchanged.
    DWORD crc = ~dwSeed;
    for (DWORD i = 0; i < nLength; ++i)
    {
        crc = g_crcTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

int DebugTrace(const char* /*pszFormat*/, ...)
{
    return 0;
}

void CopyBytes(void* pDest, const void* pSource, DWORD n)
{
    // memmove allows the two ranges to overlap; with n at 0 neither pointer is touched.
    if (n != 0)
    {
        memmove(pDest, pSource, n);
    }
}

int SendRaw(SOCKET s, const void* pData, int nLength)
{
    const char* p = static_cast<const char*>(pData);
    int sent = 0;
    while (sent < nLength)
    {
        // The socket's send writes the whole buffer under its own send lock, so the bytes of one packet
        // never mix with another thread's.
        int n = send(s, p + sent, nLength - sent, 0);
        if (n == SOCKET_ERROR)
        {
            int nErr = WSAGetLastError();
            if (nErr == WSAEWOULDBLOCK)
            {
                continue;
            }
            DebugTrace("nErr : %d... send error...socket closed\n", nErr);
            // The result is 0 even when earlier passes already sent part of the buffer.
            return 0;
        }
        sent += n;
    }
    return sent;
}

void SendPacket(SOCKET s, PacketHeader* pHeader, const void* pPayload, DWORD nLength)
{
    if (pHeader == nullptr || nLength > MAX_PAYLOAD_SIZE || (nLength > 0 && pPayload == nullptr))
    {
        DebugTrace("SendPacket... bad length %u\n", nLength);
        return;
    }
    // The checks come before this swap, so a refused packet leaves the caller's header in host
    // order. Past this point its fields must not be read as host values.
    SwapPacketHeader(*pHeader);
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[PACKET_HEADER_SIZE + nLength]());
    if (!buffer)
    {
        return;
    }
    memcpy(buffer.get(), pHeader, PACKET_HEADER_SIZE);
    if (nLength > 0)
    {
        memcpy(buffer.get() + PACKET_HEADER_SIZE, pPayload, nLength);
    }
    SendRaw(s, buffer.get(), (int)(PACKET_HEADER_SIZE + nLength));
}

void SendCommand(CLinkSocketState* pConn, WORD wCommand, const void* pPayload, DWORD nLength)
{
    if (pConn == nullptr)
    {
        return;
    }
    PacketHeader header = MakePacketHeader(wCommand, (WORD)nLength);
    SendPacket(pConn->m_hSocket, &header, pPayload, nLength);
    Sleep(50);
}

bool LoopReceive(CLinkSocketState* pConn, SOCKET s, void* pBuffer, DWORD n)
{
    if (n == 0)
    {
        return true;
    }
    if (pConn == nullptr || pBuffer == nullptr)
    {
        return false;
    }
    char* p = static_cast<char*>(pBuffer);
    const ULONGLONG tStart = LinkNowMs();
    DWORD missing = n;
    int nEmpty = 0;
    for (;;)
    {
        if (pConn->m_bStopRecv)
        {
            return false;
        }
        // The limit covers the whole call and is not restarted by arriving data.
        if (LinkNowMs() - tStart >= pConn->m_dwRecvLimitMs)
        {
            return false;
        }
        int chunk = missing > 0x7FFFFFFFu ? 0x7FFFFFFF : (int)missing;
        // With n at 10 and 4 bytes received, missing is 6 and the next read lands at offset 4.
        int got = recv(s, p + (n - missing), chunk, 0);
        if (got == SOCKET_ERROR)
        {
            int nErr = WSAGetLastError();
            if (nErr != WSAEWOULDBLOCK)
            {
                DebugTrace("nErr : %d... receive error...socket closed\n", nErr);
                return false;
            }
            nEmpty = 0;
            // Nothing there yet: wait for the rest of the message to arrive (at most a millisecond, so the
            // stop flag and the time limit are still looked at as often as before).
            WSAPOLLFD readable{s, POLLRDNORM, 0};
            WSAPoll(&readable, 1, 1);
            continue;
        }
        if (got == 0)
        {
            // Only consecutive empty reads count; with a limit of 100, the 101st fails the call.
            if (++nEmpty > pConn->m_nEmptyReadLimit)
            {
                return false;
            }
            Sleep(1);
            continue;
        }
        nEmpty = 0;
        missing -= (DWORD)got;
        if (missing == 0)
        {
            return true;
        }
    }
}

int ReadNackCode(CLinkSocketState* pConn, SOCKET s, const PacketHeader& header, BYTE* pExtra)
{
    DWORD size = header.PayloadSize();
    if (size == 0)
    {
        return NACK_NO_PAYLOAD;
    }
    // The buffer holds the whole payload, whatever its size, so nothing is written past it.
    std::unique_ptr<BYTE[]> payload(new (std::nothrow) BYTE[size]());
    if (!payload)
    {
        return NACK_RECEIVE_FAILED;
    }
    if (!LoopReceive(pConn, s, payload.get(), size))
    {
        return NACK_RECEIVE_FAILED;
    }
    // A shorter refusal leaves pExtra untouched, so the caller should initialise it.
    if (size >= sizeof(NackReply) && pExtra != nullptr)
    {
        memcpy(pExtra, payload.get() + 4, 8);
    }
    return NackCodeFromPayload(payload.get(), size);
}

bool DropPayload(CLinkSocketState* pConn, const PacketHeader& header)
{
    DWORD size = header.PayloadSize();
    if (size == 0)
    {
        return true;
    }
    if (pConn == nullptr)
    {
        return false;
    }
    BYTE scratch[kDropChunk];
    while (size > 0)
    {
        // A payload of 10,000 bytes goes in reads of 4096, 4096 and 1808.
        DWORD part = size < kDropChunk ? size : kDropChunk;
        if (!LoopReceive(pConn, pConn->m_hSocket, scratch, part))
        {
            return false;
        }
        size -= part;
    }
    return true;
}

bool ReceiveFragment(CLinkSocketState* pConn, const PacketHeader& header, BYTE* pBuffer, DWORD nCapacity,
                     DWORD* pnFill, bool* pbDiscarding, bool* pbComplete)
{
    *pbComplete = false;
    DWORD size = header.PayloadSize();
    // The fill is compared with the capacity first, so the subtraction cannot wrap. With capacity
    // 1000 and fill 600, a 500-byte fragment exceeds the 400 left and starts the discarding.
    if (*pbDiscarding || *pnFill > nCapacity || size > nCapacity - *pnFill)
    {
        // A message that does not fit is dropped whole: this fragment and every one up to its last.
        *pnFill = 0;
        *pbDiscarding = !header.IsLastFragment();
        return DropPayload(pConn, header);
    }
    if (!LoopReceive(pConn, pConn->m_hSocket, pBuffer + *pnFill, size))
    {
        return false;
    }
    *pnFill += size;
    *pbComplete = header.IsLastFragment();
    return true;
}
