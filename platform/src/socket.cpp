// The Winsock-shaped socket calls, forwarded to the POSIX side through sockimpl.h.
#include "afxsock.h"
#include "sockimpl.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace zrsock
{

// Fills the caller's WSADATA and keeps no state of its own, so repeated calls need no counting.
// The requested version comes back just as it was passed in, with 2.2 reported as the highest.
int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData)
{
    if (lpWSAData == nullptr)
        return WSAEFAULT;
    memset(lpWSAData, 0, sizeof(*lpWSAData));
    lpWSAData->wVersion = wVersionRequested;
    lpWSAData->wHighVersion = MAKEWORD(2, 2);
    strcpy(lpWSAData->szDescription, "POSIX sockets");
    strcpy(lpWSAData->szSystemStatus, "Running");
    return 0;
}

// WSAStartup acquires nothing, so there is nothing to release: sockets that are still open stay
// usable until closesocket.
int WSACleanup()
{
    return 0;
}
// Reads the per-thread error slot that the POSIX side fills through SetLastError. Any other call
// that sets the thread's last error replaces the value, so read it right after the failing socket
// call.
int WSAGetLastError()
{
    return (int)GetLastError();
}
void WSASetLastError(int iError)
{
    SetLastError((DWORD)iError);
}

// The seam reports failure as 0 while Winsock callers test for INVALID_SOCKET, so the result is
// translated here and in accept.
SOCKET socket(int af, int type, int protocol)
{
    uintptr_t s = zr::sockimpl::Create(af, type, protocol);
    return s == 0 ? INVALID_SOCKET : (SOCKET)s;
}

// The plain int forwards pass the seam's result through unchanged: a failure is already -1 with
// the thread's error set.
int closesocket(SOCKET s)
{
    return zr::sockimpl::Close(s);
}
int shutdown(SOCKET s, int how)
{
    return zr::sockimpl::Shutdown(s, how);
}
int connect(SOCKET s, const sockaddr* name, int namelen)
{
    return zr::sockimpl::Connect(s, name, namelen);
}
int bind(SOCKET s, const sockaddr* name, int namelen)
{
    return zr::sockimpl::Bind(s, name, namelen);
}
int listen(SOCKET s, int backlog)
{
    return zr::sockimpl::Listen(s, backlog);
}

SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen)
{
    uintptr_t r = zr::sockimpl::Accept(s, addr, addrlen);
    return r == 0 ? INVALID_SOCKET : (SOCKET)r;
}

int send(SOCKET s, const char* buf, int len, int flags)
{
    return zr::sockimpl::Send(s, buf, len, flags);
}
int recv(SOCKET s, char* buf, int len, int flags)
{
    return zr::sockimpl::Recv(s, buf, len, flags);
}

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen)
{
    return zr::sockimpl::SetOption(s, level, optname, optval, optlen);
}

int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen)
{
    return zr::sockimpl::GetOption(s, level, optname, optval, optlen);
}

int ioctlsocket(SOCKET s, LONG cmd, u_long* argp)
{
    // The value travels through a local because u_long need not be as wide as unsigned long. A
    // null argp turns into 0, so FIONBIO with null asks for blocking mode.
    unsigned long v = argp ? *argp : 0;
    int r = zr::sockimpl::Ioctl(s, cmd, &v);
    if (argp)
        *argp = (u_long)v;
    return r;
}

int getsockname(SOCKET s, sockaddr* name, int* namelen)
{
    return zr::sockimpl::GetName(s, name, namelen, false);
}
int getpeername(SOCKET s, sockaddr* name, int* namelen)
{
    return zr::sockimpl::GetName(s, name, namelen, true);
}

// Serves only the keep-alive control code. The output buffer, overlapped and completion arguments
// are ignored: the work is finished when the call returns.
int WSAIoctl(SOCKET s, DWORD dwIoControlCode, LPVOID lpvInBuffer, DWORD cbInBuffer, LPVOID, DWORD,
             LPDWORD lpcbBytesReturned, WSAOVERLAPPED*, LPWSAOVERLAPPED_COMPLETION_ROUTINE)
{
    if (lpcbBytesReturned)
        *lpcbBytesReturned = 0;
    if (dwIoControlCode != SIO_KEEPALIVE_VALS)
    {
        WSASetLastError(WSAEOPNOTSUPP);
        return SOCKET_ERROR;
    }
    // The size is checked before the cast, since all three fields of tcp_keepalive are read below.
    if (lpvInBuffer == nullptr || cbInBuffer < sizeof(tcp_keepalive))
    {
        WSASetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    const tcp_keepalive* ka = static_cast<const tcp_keepalive*>(lpvInBuffer);
    // Both times are in milliseconds here; KeepAlive rounds them to the whole seconds that the
    // system takes.
    return zr::sockimpl::KeepAlive(s, ka->onoff != 0, ka->keepalivetime, ka->keepaliveinterval);
}

// Reordering two bytes is its own inverse, so one routine serves both directions; htonl relies on
// the same.
u_short htons(u_short v)
{
    return ntohs(v);
}

u_short ntohs(u_short v)
{
    unsigned char b[2];
    memcpy(b, &v, 2);
    // Assembles the value from its bytes in memory order, which is right for either host byte
    // order. On a little-endian host port 80 (0x0050) lies as 50 00 and becomes 0x5000.
    return (u_short)((b[0] << 8) | b[1]);
}

u_long htonl(u_long v)
{
    return ntohl(v);
}

u_long ntohl(u_long v)
{
    unsigned char b[4];
    memcpy(b, &v, 4);
    // Each byte is widened before its shift, so the top byte does not run into the sign bit of an
    // int. On a little-endian host 0x7F000001 lies as 01 00 00 7F and gives 0x0100007F.
    return ((u_long)b[0] << 24) | ((u_long)b[1] << 16) | ((u_long)b[2] << 8) | (u_long)b[3];
}

ULONG inet_addr(const char* cp)
{
    if (cp == nullptr)
        return INADDR_NONE;
    return zr::sockimpl::ParseIPv4(cp);
}

// The text lives in one buffer per thread and lasts until the same thread's next call, so copy it
// before converting a second address.
char* inet_ntoa(in_addr in)
{
    thread_local char t_text[16];
    unsigned char b[4];
    memcpy(b, &in.s_addr, 4);
    snprintf(t_text, sizeof(t_text), "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return t_text;
}

namespace
{
// Owns everything a returned hostent points to. The entry points into name, aliases and addrPtrs,
// and addrPtrs points into addrs, so a change to one member means setting the dependent pointers
// again.
struct HostEntry
{
    std::string name;
    std::vector<ULONG> addrs;
    std::vector<char*> addrPtrs;
    char* aliases[1] = {nullptr};
    hostent entry{};
};
} // namespace

// The result belongs to the calling thread and is overwritten by its next successful look-up;
// callers must not free it.
hostent* gethostbyname(const char* name)
{
    thread_local HostEntry t_host;
    if (name == nullptr)
    {
        WSASetLastError(WSAEFAULT);
        return nullptr;
    }
    std::vector<uint32_t> addrs;
    std::string canonical;
    int err = zr::sockimpl::ResolveIPv4(name, &addrs, &canonical);
    if (err != 0)
    {
        WSASetLastError(err);
        return nullptr;
    }
    t_host.name = canonical.empty() ? std::string(name) : canonical;
    t_host.addrs.assign(addrs.begin(), addrs.end());
    t_host.addrPtrs.clear();
    // The pointers are taken only once addrs has its final size, because growing the vector could
    // move the elements.
    for (ULONG& a : t_host.addrs)
        t_host.addrPtrs.push_back(reinterpret_cast<char*>(&a));
    t_host.addrPtrs.push_back(nullptr);
    t_host.entry.h_name = t_host.name.data();
    t_host.entry.h_aliases = t_host.aliases;
    t_host.entry.h_addrtype = AF_INET;
    t_host.entry.h_length = 4;
    t_host.entry.h_addr_list = t_host.addrPtrs.data();
    return &t_host.entry;
}

// Errors are the return value and the thread's last error is not set from them here. On success
// the caller owns the list and frees it with freeaddrinfo.
int getaddrinfo(const char* pNodeName, const char* pServiceName, const addrinfo* pHints, addrinfo** ppResult)
{
    if (ppResult == nullptr)
        return WSAEFAULT;
    *ppResult = nullptr;
    if (pHints && pHints->ai_family != AF_UNSPEC && pHints->ai_family != AF_INET)
        return WSAEAFNOSUPPORT;
    // Without a requested type the entries are for stream sockets, which gives one entry per
    // address instead of one per socket type.
    int socktype = pHints && pHints->ai_socktype ? pHints->ai_socktype : SOCK_STREAM;
    int protocol = pHints ? pHints->ai_protocol : 0;

    unsigned port = 0;
    if (pServiceName && *pServiceName)
    {
        char* end = nullptr;
        unsigned long v = strtoul(pServiceName, &end, 10);
        // Only a decimal port is accepted: "80x" stops at the x and "http" at its first letter, so
        // both fail, as does 65536.
        if (*end != '\0' || v > 65535)
            return WSATYPE_NOT_FOUND;
        port = (unsigned)v;
    }

    std::vector<uint32_t> addrs;
    std::string canonical;
    if (pNodeName == nullptr || *pNodeName == '\0')
    {
        bool passive = pHints && (pHints->ai_flags & AI_PASSIVE);
        // With no host name a listener (AI_PASSIVE) gets the any address and a client gets
        // loopback. The constants are in host order, while addrs holds network order.
        addrs.push_back(htonl(passive ? INADDR_ANY : INADDR_LOOPBACK));
    }
    else if (pHints && (pHints->ai_flags & AI_NUMERICHOST))
    {
        ULONG a = inet_addr(pNodeName);
        // The broadcast address has the same value as the parse failure, so only the text can tell
        // the two apart.
        if (a == INADDR_NONE && strcmp(pNodeName, "255.255.255.255") != 0)
            return WSAHOST_NOT_FOUND;
        addrs.push_back(a);
    }
    else
    {
        int err = zr::sockimpl::ResolveIPv4(pNodeName, &addrs, &canonical);
        if (err != 0)
            return err;
    }

    addrinfo* head = nullptr;
    // Points at the link to fill next, first head and then the last entry's ai_next, so the list
    // keeps the order of addrs.
    addrinfo** tail = &head;
    for (uint32_t a : addrs)
    {
        addrinfo* ai = new (std::nothrow) addrinfo{};
        sockaddr_in* sin = new (std::nothrow) sockaddr_in{};
        // Neither block is linked yet, so both are deleted here and freeaddrinfo takes the entries
        // finished earlier. Deleting a null pointer does nothing.
        if (ai == nullptr || sin == nullptr)
        {
            delete ai;
            delete sin;
            freeaddrinfo(head);
            return WSAENOBUFS;
        }
        sin->sin_family = AF_INET;
        sin->sin_port = htons((u_short)port);
        sin->sin_addr.s_addr = a;
        ai->ai_family = AF_INET;
        ai->ai_socktype = socktype;
        ai->ai_protocol = protocol;
        ai->ai_addrlen = sizeof(sockaddr_in);
        ai->ai_addr = reinterpret_cast<sockaddr*>(sin);
        // Only the first entry carries the name. If its allocation fails, the field stays null and
        // the call still succeeds.
        if (head == nullptr && pHints && (pHints->ai_flags & AI_CANONNAME))
        {
            const std::string& n = canonical.empty() ? std::string(pNodeName ? pNodeName : "") : canonical;
            ai->ai_canonname = new (std::nothrow) char[n.size() + 1];
            if (ai->ai_canonname)
                memcpy(ai->ai_canonname, n.c_str(), n.size() + 1);
        }
        *tail = ai;
        tail = &ai->ai_next;
    }
    *ppResult = head;
    return 0;
}

// Mirrors the allocations in getaddrinfo, so pass it only lists from there. The next link is read
// before its entry is deleted, and null is accepted.
void freeaddrinfo(addrinfo* pAddrInfo)
{
    while (pAddrInfo)
    {
        addrinfo* next = pAddrInfo->ai_next;
        delete reinterpret_cast<sockaddr_in*>(pAddrInfo->ai_addr);
        delete[] pAddrInfo->ai_canonname;
        delete pAddrInfo;
        pAddrInfo = next;
    }
}

WSAEVENT WSACreateEvent()
{
    void* ev = zr::sockimpl::EventCreate();
    return ev ? (WSAEVENT)ev : WSA_INVALID_EVENT;
}

BOOL WSACloseEvent(WSAEVENT hEvent)
{
    return zr::sockimpl::EventClose(hEvent) ? TRUE : FALSE;
}
BOOL WSASetEvent(WSAEVENT hEvent)
{
    return zr::sockimpl::EventSet(hEvent, true) ? TRUE : FALSE;
}
BOOL WSAResetEvent(WSAEVENT hEvent)
{
    return zr::sockimpl::EventSet(hEvent, false) ? TRUE : FALSE;
}

int WSAEventSelect(SOCKET s, WSAEVENT hEventObject, LONG lNetworkEvents)
{
    return zr::sockimpl::EventSelect(s, hEventObject, lNetworkEvents);
}

DWORD WSAWaitForMultipleEvents(DWORD cEvents, const WSAEVENT* lphEvents, BOOL fWaitAll, DWORD dwTimeout, BOOL)
{
    // Waiting for all events is not offered and is refused as an invalid argument, like an empty
    // or oversized list.
    if (fWaitAll || cEvents == 0 || cEvents > WSA_MAXIMUM_WAIT_EVENTS || lphEvents == nullptr)
    {
        WSASetLastError(WSAEINVAL);
        return WSA_WAIT_FAILED;
    }
    // The seam already answers in Winsock's numbers: the event's index, 0x102 for a time-out or
    // 0xFFFFFFFF for failure.
    return zr::sockimpl::EventWait(cEvents, lphEvents, dwTimeout);
}

int WSAPoll(WSAPOLLFD* fdArray, ULONG fds, INT timeout)
{
    if (fdArray == nullptr || fds == 0 || fds > 1024)
    {
        WSASetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    // The seam takes parallel arrays of plain types, so the caller's records are split up here and
    // the answers are merged back by index.
    std::vector<uintptr_t> sockets(fds);
    std::unique_ptr<bool[]> bRead(new bool[fds]), bWrite(new bool[fds]);
    std::vector<short> ready(fds);
    for (ULONG i = 0; i < fds; ++i)
    {
        sockets[i] = (uintptr_t)fdArray[i].fd;
        bRead[i] = (fdArray[i].events & POLLRDNORM) != 0;
        bWrite[i] = (fdArray[i].events & POLLWRNORM) != 0;
    }
    const int n = zr::sockimpl::PollSockets((int)fds, sockets.data(), bRead.get(), bWrite.get(), ready.data(),
                                            timeout);
    if (n < 0)
    {
        WSASetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    for (ULONG i = 0; i < fds; ++i)
    {
        const short r = ready[i];
        // Translates the seam's bits: 5, for example, is readable (1) plus error or hang-up (4)
        // and becomes POLLRDNORM, POLLERR and POLLHUP together.
        fdArray[i].revents = SHORT(((r & 1) ? POLLRDNORM : 0) | ((r & 2) ? POLLWRNORM : 0) |
                                   ((r & 4) ? (POLLERR | POLLHUP) : 0) | ((r & 8) ? POLLNVAL : 0));
    }
    return n;
}

int WSAEnumNetworkEvents(SOCKET s, WSAEVENT hEventObject, LPWSANETWORKEVENTS lpNetworkEvents)
{
    if (lpNetworkEvents == nullptr)
    {
        WSASetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    // Stays 0 when the seam fails, so the caller's mask is then cleared rather than left as it
    // was.
    long events = 0;
    int r = zr::sockimpl::EventEnum(s, hEventObject, &events, lpNetworkEvents->iErrorCode, FD_MAX_EVENTS);
    lpNetworkEvents->lNetworkEvents = (LONG)events;
    return r;
}

} // namespace zrsock
