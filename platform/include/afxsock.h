// TCP sockets in the Winsock shape.
//
// A SOCKET is a number from the process's socket table and is never reused while the program runs: after
// closesocket every call with that number fails with WSAENOTSOCK, so a thread that kept a copy can never
// reach a descriptor that the system has meanwhile given to another file or connection.
//
// Differences from Winsock that callers may rely on:
//  - send writes the whole buffer or fails: it holds the socket's send lock for the whole call, so the
//    bytes of two threads' sends never interleave; it waits while the peer's window is full, in both the
//    blocking and the non-blocking mode. A send that makes no progress for SOCKET_SEND_STALL_MS fails with
//    WSAETIMEDOUT, and closesocket from another thread ends it with WSAENOTSOCK.
//  - No send raises a signal when the peer has gone.
//  - A blocking connect gives up after SOCKET_CONNECT_TIMEOUT_MS with WSAETIMEDOUT.
//  - FD_CLOSE is reported once the peer has closed and every byte it sent has been read (FD_READ until then),
//    or at once when the connection failed.
//
// This header must not be combined with the system's own socket headers in one source file; as in MFC, the
// umbrella afxwin.h does not include it.
#pragma once

#include "wintypes.h"

#include <sys/types.h> // u_long, u_short, u_char (the C library defines them for everyone)

#define INVALID_SOCKET ((SOCKET)(~(UINT_PTR)0))
#define SOCKET_ERROR (-1)

#define AF_UNSPEC 0
#define AF_INET 2
#define PF_INET AF_INET
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define IPPROTO_IP 0
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17
#define INADDR_ANY ((ULONG)0x00000000)
#define INADDR_LOOPBACK ((ULONG)0x7f000001)
#define INADDR_NONE ((ULONG)0xffffffff)
#define SOMAXCONN 0x7fffffff

#define SOL_SOCKET 0xffff
#define SO_REUSEADDR 0x0004
#define SO_KEEPALIVE 0x0008
#define SO_LINGER 0x0080
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_ERROR 0x1007
#define TCP_NODELAY 0x0001

#define MSG_OOB 0x1
#define MSG_PEEK 0x2
#define MSG_WAITALL 0x8

#define SD_RECEIVE 0
#define SD_SEND 1
#define SD_BOTH 2

#define FIONREAD 0x4004667FL
#define FIONBIO 0x8004667EL

#define SIO_KEEPALIVE_VALS 0x98000004UL

// Winsock error numbers (the values are part of what the program shows and tests).
#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSANOTINITIALISED 10093
#define WSATYPE_NOT_FOUND 10109
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

// Network events of the event select.
#define FD_READ_BIT 0
#define FD_READ (1 << FD_READ_BIT)
#define FD_WRITE_BIT 1
#define FD_WRITE (1 << FD_WRITE_BIT)
#define FD_OOB_BIT 2
#define FD_OOB (1 << FD_OOB_BIT)
#define FD_ACCEPT_BIT 3
#define FD_ACCEPT (1 << FD_ACCEPT_BIT)
#define FD_CONNECT_BIT 4
#define FD_CONNECT (1 << FD_CONNECT_BIT)
#define FD_CLOSE_BIT 5
#define FD_CLOSE (1 << FD_CLOSE_BIT)
#define FD_MAX_EVENTS 10

#define WSA_INVALID_EVENT ((WSAEVENT) nullptr)
#define WSA_MAXIMUM_WAIT_EVENTS 64
#define WSA_WAIT_EVENT_0 ((DWORD)0)
#define WSA_WAIT_TIMEOUT ((DWORD)0x102)
#define WSA_WAIT_FAILED ((DWORD)0xFFFFFFFF)
#define WSA_INFINITE INFINITE

// How long a blocking connect and a stalled send may take.
#define SOCKET_CONNECT_TIMEOUT_MS 21000u
#define SOCKET_SEND_STALL_MS 60000u

// The types live in their own namespace so that they never meet the system's definitions at link time.
// The poll flags of WSAPoll, as Winsock numbers them (the platform's own poll.h is never included with this
// header).
#ifndef POLLRDNORM
#define POLLRDNORM 0x0100
#define POLLWRNORM 0x0010
#define POLLERR 0x0001
#define POLLHUP 0x0002
#define POLLNVAL 0x0004
#endif

namespace zrsock
{

typedef UINT_PTR SOCKET;
typedef HANDLE WSAEVENT;

struct WSADATA
{
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};
typedef WSADATA* LPWSADATA;

struct in_addr
{
    ULONG s_addr; // network order
};

struct sockaddr
{
    USHORT sa_family;
    char sa_data[14];
};
typedef sockaddr SOCKADDR;

struct sockaddr_in
{
    short sin_family;
    USHORT sin_port; // network order
    in_addr sin_addr;
    char sin_zero[8];
};
typedef sockaddr_in SOCKADDR_IN;
static_assert(sizeof(sockaddr_in) == 16);

struct hostent
{
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;
};
#define h_addr h_addr_list[0]

struct addrinfo
{
    int ai_flags;
    int ai_family;
    int ai_socktype;
    int ai_protocol;
    size_t ai_addrlen;
    char* ai_canonname;
    sockaddr* ai_addr;
    addrinfo* ai_next;
};
typedef addrinfo ADDRINFOA;
#define AI_PASSIVE 0x01
#define AI_CANONNAME 0x02
#define AI_NUMERICHOST 0x04

struct linger
{
    USHORT l_onoff;
    USHORT l_linger;
};

// SIO_KEEPALIVE_VALS input: times in milliseconds.
struct tcp_keepalive
{
    ULONG onoff;
    ULONG keepalivetime;
    ULONG keepaliveinterval;
};

struct WSANETWORKEVENTS
{
    LONG lNetworkEvents;
    int iErrorCode[FD_MAX_EVENTS];
};
typedef WSANETWORKEVENTS* LPWSANETWORKEVENTS;

struct WSAOVERLAPPED;
typedef void (*LPWSAOVERLAPPED_COMPLETION_ROUTINE)(DWORD, DWORD, WSAOVERLAPPED*, DWORD);

int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int iError);

SOCKET socket(int af, int type, int protocol);
int closesocket(SOCKET s);
int shutdown(SOCKET s, int how);
int connect(SOCKET s, const sockaddr* name, int namelen);
int bind(SOCKET s, const sockaddr* name, int namelen);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen);
int send(SOCKET s, const char* buf, int len, int flags);
int recv(SOCKET s, char* buf, int len, int flags);
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen);
int ioctlsocket(SOCKET s, LONG cmd, u_long* argp);
int getsockname(SOCKET s, sockaddr* name, int* namelen);
int getpeername(SOCKET s, sockaddr* name, int* namelen);
int WSAIoctl(SOCKET s, DWORD dwIoControlCode, LPVOID lpvInBuffer, DWORD cbInBuffer, LPVOID lpvOutBuffer,
             DWORD cbOutBuffer, LPDWORD lpcbBytesReturned, WSAOVERLAPPED* lpOverlapped,
             LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine);

u_short htons(u_short v);
u_short ntohs(u_short v);
u_long htonl(u_long v);
u_long ntohl(u_long v);
ULONG inet_addr(const char* cp);
char* inet_ntoa(in_addr in);              // a per-thread buffer
hostent* gethostbyname(const char* name); // IPv4 only; a per-thread result
int getaddrinfo(const char* pNodeName, const char* pServiceName, const addrinfo* pHints, addrinfo** ppResult);
void freeaddrinfo(addrinfo* pAddrInfo);

WSAEVENT WSACreateEvent();
BOOL WSACloseEvent(WSAEVENT hEvent);
BOOL WSASetEvent(WSAEVENT hEvent);
BOOL WSAResetEvent(WSAEVENT hEvent);
// Ties the socket's network events to the event and makes the socket non-blocking; lNetworkEvents 0
// unties it.
int WSAEventSelect(SOCKET s, WSAEVENT hEventObject, LONG lNetworkEvents);
// Waits until one of the events is set or a selected network event is pending on its socket. Only
// fWaitAll = FALSE is supported.
DWORD WSAWaitForMultipleEvents(DWORD cEvents, const WSAEVENT* lphEvents, BOOL fWaitAll, DWORD dwTimeout,
                               BOOL fAlertable);
// Reports the pending network events among those selected and resets the event.
int WSAEnumNetworkEvents(SOCKET s, WSAEVENT hEventObject, LPWSANETWORKEVENTS lpNetworkEvents);

// Readiness of sockets: waits up to timeout milliseconds (negative: without end) until one asks no longer.
// events: POLLRDNORM (data or the peer's end to read), POLLWRNORM (room to send); revents adds POLLERR,
// POLLHUP or POLLNVAL (not a socket). Returns the number of sockets with revents, 0 on time-out,
// SOCKET_ERROR on failure.
struct WSAPOLLFD
{
    SOCKET fd;
    SHORT events;
    SHORT revents;
};
int WSAPoll(WSAPOLLFD* fdArray, ULONG fds, INT timeout);

} // namespace zrsock

using namespace zrsock;
