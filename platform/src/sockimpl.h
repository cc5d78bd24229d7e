// The seam between the Winsock-shaped socket calls (socket.cpp) and their POSIX implementation
// (sockposix.cpp). Only plain types cross it, so neither side sees the other's definitions. Calls that fail
// set the thread's last error to a Winsock error number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zr::sockimpl
{

// Socket numbers; 0 means failure. Address arguments have the 16-byte IPv4 layout (family u16 in host
// order, port and address in network order).
uintptr_t Create(int af, int type, int protocol);
int Close(uintptr_t s);
int Shutdown(uintptr_t s, int how);
int Connect(uintptr_t s, const void* pAddr, int nLen);
int Bind(uintptr_t s, const void* pAddr, int nLen);
int Listen(uintptr_t s, int nBacklog);
uintptr_t Accept(uintptr_t s, void* pAddr, int* pLen);
int Send(uintptr_t s, const char* pBuf, int nLen, int nFlags);
int Recv(uintptr_t s, char* pBuf, int nLen, int nFlags);
int SetOption(uintptr_t s, int nLevel, int nName, const char* pVal, int nLen);
int GetOption(uintptr_t s, int nLevel, int nName, char* pVal, int* pLen);
int Ioctl(uintptr_t s, long nCmd, unsigned long* pArg);
int GetName(uintptr_t s, void* pAddr, int* pLen, bool bPeer);
int KeepAlive(uintptr_t s, bool bOn, unsigned nIdleMs, unsigned nIntervalMs);

// Name look-ups (IPv4). 0 or a Winsock error number.
int ResolveIPv4(const char* pszName, std::vector<uint32_t>* pAddrs, std::string* pCanonical);
// inet_addr's parse: the address in network order, or 0xFFFFFFFF.
uint32_t ParseIPv4(const char* pszText);

// Event objects of the event select; null means failure.
void* EventCreate();
bool EventClose(void* pEvent);
bool EventSet(void* pEvent, bool bSignaled);
int EventSelect(uintptr_t s, void* pEvent, long nMask);
// Index of the first ready event, 0x102 on time-out, 0xFFFFFFFF on failure.
uint32_t EventWait(uint32_t nCount, void* const* ppEvents, uint32_t nTimeoutMs);
// Waits up to nTimeoutMs (negative: without end) for the sockets' readiness: bRead[i] asks for data (or the
// peer's end), bWrite[i] for room to send. pReady[i] gets 1 for readable, 2 for writable, 4 for an error or
// hang-up, 8 for a handle that is no socket. Returns how many sockets are ready, -1 on failure.
int PollSockets(int nCount, const uintptr_t* pSockets, const bool* bRead, const bool* bWrite, short* pReady,
                int nTimeoutMs);
int EventEnum(uintptr_t s, void* pEvent, long* pEvents, int* pErrors, int nErrors);

} // namespace zr::sockimpl
