// POSIX side of the Winsock-shaped sockets: the socket table, the send lock, the emulated blocking mode and
// the event select. Every descriptor is non-blocking underneath; the blocking mode waits with poll in short
// slices, so that closesocket on another thread ends any wait at once.
#include "sockimpl.h"
#include "wintypes.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>

namespace zr::sockimpl
{
namespace
{

// Winsock numbers used on this side (afxsock.h cannot be included here).
constexpr int W_AF_INET = 2;
constexpr int W_SOCK_STREAM = 1;
constexpr int W_SOCK_DGRAM = 2;
constexpr int W_SOL_SOCKET = 0xffff;
constexpr int W_IPPROTO_TCP = 6;
constexpr int W_SO_REUSEADDR = 0x0004;
constexpr int W_SO_KEEPALIVE = 0x0008;
constexpr int W_SO_LINGER = 0x0080;
constexpr int W_SO_SNDBUF = 0x1001;
constexpr int W_SO_RCVBUF = 0x1002;
constexpr int W_SO_ERROR = 0x1007;
constexpr int W_TCP_NODELAY = 0x0001;
constexpr int W_MSG_OOB = 0x1;
constexpr int W_MSG_PEEK = 0x2;
constexpr int W_MSG_WAITALL = 0x8;
constexpr uint32_t W_FIONREAD = 0x4004667Fu;
constexpr uint32_t W_FIONBIO = 0x8004667Eu;
constexpr long W_FD_READ = 1;
constexpr long W_FD_ACCEPT = 8;
constexpr long W_FD_CLOSE = 32;
constexpr int W_FD_READ_BIT = 0;
constexpr int W_FD_ACCEPT_BIT = 3;
constexpr int W_FD_CLOSE_BIT = 5;
constexpr uint32_t W_WAIT_TIMEOUT = 0x102;
constexpr uint32_t W_WAIT_FAILED = 0xFFFFFFFF;
// Bounds a blocking Connect, whose descriptor would otherwise leave the limit to the system.
constexpr unsigned kConnectTimeoutMs = 21000;
// Counted from the last bytes the system accepted, not from the start of the send, so a slow but
// moving transfer is not cut off.
constexpr unsigned kSendStallMs = 60000;
// The longest single poll in the waiting loops, and so roughly the longest delay before they
// notice a closed flag or an event set by hand.
constexpr int kSliceMs = 50;

// Callers compare these through WSAGetLastError, so the values must remain Winsock's own.
enum
{
    WSAEINTR = 10004,
    WSAEBADF = 10009,
    WSAEACCES = 10013,
    WSAEFAULT = 10014,
    WSAEINVAL = 10022,
    WSAEMFILE = 10024,
    WSAEWOULDBLOCK = 10035,
    WSAEINPROGRESS = 10036,
    WSAEALREADY = 10037,
    WSAENOTSOCK = 10038,
    WSAEDESTADDRREQ = 10039,
    WSAEMSGSIZE = 10040,
    WSAEPROTOTYPE = 10041,
    WSAENOPROTOOPT = 10042,
    WSAEPROTONOSUPPORT = 10043,
    WSAESOCKTNOSUPPORT = 10044,
    WSAEOPNOTSUPP = 10045,
    WSAEAFNOSUPPORT = 10047,
    WSAEADDRINUSE = 10048,
    WSAEADDRNOTAVAIL = 10049,
    WSAENETDOWN = 10050,
    WSAENETUNREACH = 10051,
    WSAENETRESET = 10052,
    WSAECONNABORTED = 10053,
    WSAECONNRESET = 10054,
    WSAENOBUFS = 10055,
    WSAEISCONN = 10056,
    WSAENOTCONN = 10057,
    WSAESHUTDOWN = 10058,
    WSAETIMEDOUT = 10060,
    WSAECONNREFUSED = 10061,
    WSAEHOSTDOWN = 10064,
    WSAEHOSTUNREACH = 10065,
    WSAHOST_NOT_FOUND = 11001,
    WSATRY_AGAIN = 11002,
    WSANO_RECOVERY = 11003,
    WSANO_DATA = 11004,
};

// Turns a POSIX errno into the Winsock number callers expect; a value without a case becomes
// WSAEINVAL. Pass errno before any other call can change it.
int MapErrno(int e)
{
    switch (e)
    {
    case EINTR:
        return WSAEINTR;
    case EBADF:
        // A bad descriptor is reported as "not a socket", the same answer that Lookup failures
        // give.
        return WSAENOTSOCK;
    case EACCES:
    case EPERM:
        return WSAEACCES;
    case EFAULT:
        return WSAEFAULT;
    case EINVAL:
        return WSAEINVAL;
    case EMFILE:
    case ENFILE:
        return WSAEMFILE;
#if EAGAIN != EWOULDBLOCK
    // Where both names have one value, as on Linux, a second case label would not compile.
    case EWOULDBLOCK:
#endif
    case EAGAIN:
        return WSAEWOULDBLOCK;
    case EINPROGRESS:
        return WSAEINPROGRESS;
    case EALREADY:
        return WSAEALREADY;
    case ENOTSOCK:
        return WSAENOTSOCK;
    case EDESTADDRREQ:
        return WSAEDESTADDRREQ;
    case EMSGSIZE:
        return WSAEMSGSIZE;
    case EPROTOTYPE:
        return WSAEPROTOTYPE;
    case ENOPROTOOPT:
        return WSAENOPROTOOPT;
    case EPROTONOSUPPORT:
        return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT:
        return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP:
        return WSAEOPNOTSUPP;
    case EAFNOSUPPORT:
        return WSAEAFNOSUPPORT;
    case EADDRINUSE:
        return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
        return WSAEADDRNOTAVAIL;
    case ENETDOWN:
        return WSAENETDOWN;
    case ENETUNREACH:
        return WSAENETUNREACH;
    case ENETRESET:
        return WSAENETRESET;
    case ECONNABORTED:
        return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE:
        // Writing after the peer has gone gives EPIPE here; callers see it as a reset connection.
        return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM:
        return WSAENOBUFS;
    case EISCONN:
        return WSAEISCONN;
    case ENOTCONN:
        return WSAENOTCONN;
    case ESHUTDOWN:
        return WSAESHUTDOWN;
    case ETIMEDOUT:
        return WSAETIMEDOUT;
    case ECONNREFUSED:
        return WSAECONNREFUSED;
    case EHOSTDOWN:
        return WSAEHOSTDOWN;
    case EHOSTUNREACH:
        return WSAEHOSTUNREACH;
    default:
        return WSAEINVAL;
    }
}

// Sets the thread's error and gives -1, so int functions can return it directly. Functions that
// return a handle call it for the error and then return 0.
int Fail(int wsaError)
{
    SetLastError((DWORD)wsaError);
    return -1;
}

struct Event;

// One open socket, shared between the table and every call working on it. The descriptor closes in
// the destructor, when the last holder lets go, so its number cannot be reused under a call that
// still holds the Sock.
struct Sock
{
    explicit Sock(int f) : fd(f) {}
    ~Sock()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Sock(const Sock&) = delete;
    Sock& operator=(const Sock&) = delete;

    const int fd;
    // Set by Close and tested in each waiting loop, because a call that already holds the Sock no
    // longer consults the table.
    std::atomic<bool> closed{false};
    // The mode the caller sees. The descriptor itself is non-blocking either way; this only
    // decides whether a call waits or returns WSAEWOULDBLOCK.
    std::atomic<bool> nonBlocking{false};
    std::atomic<bool> listening{false};
    std::mutex sendLock; // one whole send at a time
    // Guards event and mask, and keeps the FIONBIO check in step with EventSelect.
    std::mutex selectLock;
    void* event = nullptr; // event select: the tied event and its mask
    long mask = 0;
};

std::mutex g_tableLock;
std::unordered_map<uintptr_t, std::shared_ptr<Sock>> g_table;
// Handles count upwards and are not recycled, so a stale handle does not reach a newer socket.
// Starting above 0 keeps 0 free as the failure value.
uintptr_t g_nextHandle = 0x100;

// Returns a shared reference that keeps the descriptor open for the whole call, even if another
// thread closes the handle meanwhile. Null means an unknown or closed handle.
std::shared_ptr<Sock> Lookup(uintptr_t s)
{
    std::lock_guard<std::mutex> lock(g_tableLock);
    auto it = g_table.find(s);
    if (it == g_table.end() || it->second->closed.load())
        return nullptr;
    return it->second;
}

// Takes ownership of the descriptor; from here on it is closed through the Sock and not directly.
uintptr_t Register(int fd)
{
    auto sock = std::make_shared<Sock>(fd);
    std::lock_guard<std::mutex> lock(g_tableLock);
    uintptr_t h = g_nextHandle++;
    g_table.emplace(h, std::move(sock));
    return h;
}

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so changes to the system time neither shorten nor stretch a time-out.
long long MsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Waits for the descriptor up to a slice; true when an event arrived. The caller loops and checks closure.
bool PollSlice(int fd, short events, int ms, short* pRevents = nullptr)
{
    pollfd p{fd, events, 0};
    // Errors and hang-ups arrive even when not asked for, so true does not promise that the
    // requested event is there. A time-out and a failed or interrupted poll both give false.
    int r = ::poll(&p, 1, ms);
    if (pRevents)
        *pRevents = r > 0 ? p.revents : 0;
    return r > 0;
}

// Copies field by field from the 16-byte layout: family in bytes 0-1, port in 2-3, address in 4-7.
// Port and address are in network order on both sides and are not swapped. Null, a short length or
// another family gives false.
bool ToPosixAddr(const void* pAddr, int nLen, sockaddr_in* out)
{
    if (pAddr == nullptr || nLen < (int)sizeof(sockaddr_in))
        return false;
    unsigned char raw[16];
    memcpy(raw, pAddr, 16);
    uint16_t family;
    memcpy(&family, raw, 2);
    if (family != W_AF_INET)
        return false;
    memset(out, 0, sizeof(*out));
    out->sin_family = AF_INET;
    memcpy(&out->sin_port, raw + 2, 2);
    memcpy(&out->sin_addr.s_addr, raw + 4, 4);
    return true;
}

// Does nothing if a pointer is null or the buffer is shorter than 16 bytes, so Accept can succeed
// without delivering an address.
void FromPosixAddr(const sockaddr_in& in, void* pAddr, int* pLen)
{
    if (pAddr == nullptr || pLen == nullptr || *pLen < 16)
        return;
    unsigned char raw[16] = {};
    uint16_t family = W_AF_INET;
    memcpy(raw, &family, 2);
    memcpy(raw + 2, &in.sin_port, 2);
    memcpy(raw + 4, &in.sin_addr.s_addr, 4);
    memcpy(pAddr, raw, 16);
    *pLen = 16;
}

// Translates a level and name pair. The outputs are to be used only after true; an option not
// listed here is refused by both SetOption and GetOption.
bool MapOption(int level, int name, int* pLevel, int* pName)
{
    if (level == W_SOL_SOCKET)
    {
        *pLevel = SOL_SOCKET;
        switch (name)
        {
        case W_SO_REUSEADDR:
            *pName = SO_REUSEADDR;
            return true;
        case W_SO_KEEPALIVE:
            *pName = SO_KEEPALIVE;
            return true;
        case W_SO_LINGER:
            *pName = SO_LINGER;
            return true;
        case W_SO_SNDBUF:
            *pName = SO_SNDBUF;
            return true;
        case W_SO_RCVBUF:
            *pName = SO_RCVBUF;
            return true;
        case W_SO_ERROR:
            *pName = SO_ERROR;
            return true;
        default:
            return false;
        }
    }
    if (level == W_IPPROTO_TCP && name == W_TCP_NODELAY)
    {
        *pLevel = IPPROTO_TCP;
        *pName = TCP_NODELAY;
        return true;
    }
    return false;
}

// The network events pending on a socket, as the event select reports them.
long PendingEvents(Sock& sock, int* pErrors, int nErrors)
{
    short revents = 0;
    // A zero wait only samples the present state. POLLRDHUP also shows that the peer has finished
    // sending.
    PollSlice(sock.fd, POLLIN | POLLRDHUP, 0, &revents);
    if (revents == 0)
        return 0;
    // On a listening socket readable means a connection is queued, so the byte count and close
    // tests below do not apply.
    if (sock.listening.load())
        return (revents & POLLIN) ? W_FD_ACCEPT : 0;
    int avail = 0;
    // Unread bytes win over a close or an error, so the caller can drain the data before it is
    // told of the end. At most one event is reported per call.
    if (ioctl(sock.fd, FIONREAD, &avail) == 0 && avail > 0)
        return W_FD_READ;
    if (revents & POLLERR)
    {
        int soerr = 0;
        socklen_t len = sizeof(soerr);
        getsockopt(sock.fd, SOL_SOCKET, SO_ERROR, &soerr, &len);
        // The close code goes in slot 5, so the array needs at least 6 entries. If the system
        // holds no error any more, a reset is reported.
        if (pErrors && nErrors > W_FD_CLOSE_BIT)
            pErrors[W_FD_CLOSE_BIT] = soerr ? MapErrno(soerr) : WSAECONNRESET;
        return W_FD_CLOSE;
    }
    if (revents & (POLLIN | POLLRDHUP | POLLHUP))
        return W_FD_CLOSE; // the peer closed and everything it sent has been read
    return 0;
}

// A manual-reset event: once signaled it stays so until EventSet or EventEnum clears it. It
// remembers a single socket number, so tying it to another socket replaces the first.
struct Event
{
    std::mutex lock;
    bool signaled = false;
    uintptr_t sock = 0;
    long mask = 0;
};

std::mutex g_eventLock;
// The key is the Event's own address, which is also the handle given out. Looking it up here first
// means an unknown pointer is never dereferenced.
std::unordered_map<void*, std::shared_ptr<Event>> g_events;

std::shared_ptr<Event> LookupEvent(void* p)
{
    std::lock_guard<std::mutex> lock(g_eventLock);
    auto it = g_events.find(p);
    return it == g_events.end() ? nullptr : it->second;
}

} // namespace

// Creates IPv4 stream or datagram sockets only. The protocol number goes to the system unchanged.
uintptr_t Create(int af, int type, int protocol)
{
    if (af != W_AF_INET)
    {
        Fail(WSAEAFNOSUPPORT);
        return 0;
    }
    int ptype = type == W_SOCK_STREAM ? SOCK_STREAM : type == W_SOCK_DGRAM ? SOCK_DGRAM : -1;
    if (ptype < 0)
    {
        Fail(WSAESOCKTNOSUPPORT);
        return 0;
    }
    int fd = ::socket(AF_INET, ptype | SOCK_CLOEXEC | SOCK_NONBLOCK, protocol);
    if (fd < 0)
    {
        Fail(MapErrno(errno));
        return 0;
    }
    return Register(fd);
}

// Erasing under the table lock lets one caller win; a second close finds nothing and gets
// WSAENOTSOCK. The flag is set before the shutdown, so a thread woken by it already sees the
// socket as closed.
int Close(uintptr_t s)
{
    std::shared_ptr<Sock> sock;
    {
        std::lock_guard<std::mutex> lock(g_tableLock);
        auto it = g_table.find(s);
        if (it == g_table.end())
            return Fail(WSAENOTSOCK);
        sock = it->second;
        g_table.erase(it);
    }
    sock->closed.store(true);
    // Wake any thread still waiting on this socket; the descriptor itself closes with its last user.
    ::shutdown(sock->fd, SHUT_RDWR);
    return 0;
}

int Shutdown(uintptr_t s, int how)
{
    auto sock = Lookup(s);
    if (!sock)
        return Fail(WSAENOTSOCK);
    // 0 ends receiving, 1 ends sending, and any other value ends both. The handle stays in the
    // table and still needs Close.
    int h = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
    if (::shutdown(sock->fd, h) != 0)
        return Fail(MapErrno(errno));
    return 0;
}

// The connect always starts without blocking; in blocking mode the loop then waits for its outcome
// in slices.
int Connect(uintptr_t s, const void* pAddr, int nLen)
{
    auto sock = Lookup(s);
    if (!sock)
        return Fail(WSAENOTSOCK);
    sockaddr_in sin;
    if (!ToPosixAddr(pAddr, nLen, &sin))
        return Fail(WSAEFAULT);
    if (::connect(sock->fd, reinterpret_cast<sockaddr*>(&sin), sizeof(sin)) == 0)
        return 0;
    if (errno != EINPROGRESS)
        return Fail(MapErrno(errno));
    // The attempt goes on in the background, and the caller must wait for the socket to become
    // writable.
    if (sock->nonBlocking.load())
        return Fail(WSAEWOULDBLOCK);
    Clock::time_point start = Clock::now();
    for (;;)
    {
        if (sock->closed.load())
            return Fail(WSAENOTSOCK);
        short revents = 0;
        if (PollSlice(sock->fd, POLLOUT, kSliceMs, &revents))
        {
            // A writable descriptor only says that the attempt has ended; SO_ERROR tells whether
            // it succeeded.
            int soerr = 0;
            socklen_t len = sizeof(soerr);
            if (getsockopt(sock->fd, SOL_SOCKET, SO_ERROR, &soerr, &len) != 0)
                return Fail(MapErrno(errno));
            if (soerr != 0)
                return Fail(MapErrno(soerr));
            return 0;
        }
        if (MsSince(start) >= kConnectTimeoutMs)
            return Fail(WSAETIMEDOUT);
    }
}

int Bind(uintptr_t s, const void* pAddr, int nLen)
{
    auto sock = Lookup(s);
    if (!sock)
        return Fail(WSAENOTSOCK);
    sockaddr_in sin;
    if (!ToPosixAddr(pAddr, nLen, &sin))
        return Fail(WSAEFAULT);
    if (::bind(sock->fd, reinterpret_cast<sockaddr*>(&sin), sizeof(sin)) != 0)
        return Fail(MapErrno(errno));
    return 0;
}

int Listen(uintptr_t s, int nBacklog)
{
    auto sock = Lookup(s);
    if (!sock)
        return Fail(WSAENOTSOCK);
    // A negative or too large backlog becomes the system's maximum, so a request of -1 listens
    // with SOMAXCONN.
    if (::listen(sock->fd, nBacklog < 0 ? SOMAXCONN : (nBacklog > SOMAXCONN ? SOMAXCONN : nBacklog)) != 0)
        return Fail(MapErrno(errno));
    // From now on PendingEvents reports a readable state as a connection to accept.
    sock->listening.store(true);
    return 0;
}

// Tries first and waits afterwards, so a queued connection is returned at once. Returns 0 on
// failure, with the thread's error set.
uintptr_t Accept(uintptr_t s, void* pAddr, int* pLen)
{
    auto sock = Lookup(s);
    if (!sock)
    {
        Fail(WSAENOTSOCK);
        return 0;
    }
    for (;;)
    {
        if (sock->closed.load())
        {
            Fail(WSAENOTSOCK);
            return 0;
        }
        sockaddr_in sin{};
        socklen_t len = sizeof(sin);
        int fd = ::accept4(sock->fd, reinterpret_cast<sockaddr*>(&sin), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0)
        {
            FromPosixAddr(sin, pAddr, pLen);
            uintptr_t h = Register(fd);
            // The new socket takes over the listener's mode but not its event or mask; EventSelect
            // has to be called for it separately.
            if (sock->nonBlocking.load())
                Lookup(h)->nonBlocking.store(true);
            return h;
        }
        // ECONNABORTED means that a queued connection died before it was taken, which is no fault
        // of the listener, so the next one is tried.
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
        {
            Fail(MapErrno(errno));
            return 0;
        }
        if (sock->nonBlocking.load())
        {
            Fail(WSAEWOULDBLOCK);
            return 0;
        }
        // The result is not needed: after an event or an elapsed slice the loop checks for closure
        // and tries again.
        PollSlice(sock->fd, POLLIN, kSliceMs);
    }
}

// Sends the whole buffer or fails, in either mode: nonBlocking is not consulted, so the call may
// wait. An error after part of the data has gone still returns -1, without saying how much was
// sent.
int Send(uintptr_t s, const char* pBuf, int nLen, int nFlags)
{
    auto sock = Lookup(s);
    if (!sock)
        return Fail(WSAENOTSOCK);
    if (nLen < 0 || (pBuf == nullptr && nLen > 0))
        return Fail(WSAEFAULT);
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE, which
    // ends the process by default.
    int flags = MSG_NOSIGNAL | ((nFlags & W_MSG_OOB) ? MSG_OOB : 0);
    // Held across the waits too, so buffers sent by two threads at once go out one after the other
    // and do not mix.
    std::lock_guard<std::mutex> lock(sock->sendLock);
    int sent = 0;
    Clock::time_point lastProgress = Clock::now();
    while (sent < nLen)
    {
        if (sock->closed.load())
            return Fail(WSAENOTSOCK);
        ssize_t n = ::send(sock->fd, pBuf + sent, (size_t)(nLen - sent), flags);
        if (n > 0)
        {
            sent += (int)n;
            lastProgress = Clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return Fail(MapErrno(errno));
        if (MsSince(lastProgress) >= kSendStallMs)
            return Fail(WSAETIMEDOUT);
        PollSlice(sock->fd, POLLOUT, kSliceMs);
    }
    return sent;
}

// Returns as soon as some data is there unless W_MSG_WAITALL asks for the full length. 0 means
// that the peer has finished sending, or that nLen was 0.
int Recv(uintptr_t s, char* pBuf, int nLen, int nFlags)
{
    auto sock = Lookup(s);
    if (!sock)
        return Fail(WSAENOTSOCK);
    if (nLen < 0 || (pBuf == nullptr && nLen > 0))
        return Fail(WSAEFAULT);
    int flags = ((nFlags & W_MSG_PEEK) ? MSG_PEEK : 0) | ((nFlags & W_MSG_OOB) ? MSG_OOB : 0);
    bool waitAll = (nFlags & W_MSG_WAITALL) != 0;
    int got = 0;
    for (;;)
    {
        if (sock->closed.load())
            return Fail(WSAENOTSOCK);
        ssize_t n = ::recv(sock->fd, pBuf + got, (size_t)(nLen - got), flags | MSG_DONTWAIT);
        if (n > 0)
        {
            got += (int)n;
            // A peek leaves the data queued, so looping on for the rest would copy the same bytes
            // again.
            if (!waitAll || got == nLen || (flags & MSG_PEEK))
                return got;
            continue;
        }
        // With wait-all the end may come early: 30 of 100 bytes received and then the peer's end
        // gives 30.
        if (n == 0)
            return got;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return Fail(MapErrno(errno));
        // Bytes already taken from the queue must be handed over, so would-block is reported only
        // if there are none.
        if (sock->nonBlocking.load())
            return got > 0 ? got : Fail(WSAEWOULDBLOCK);
        PollSlice(sock->fd, POLLIN | POLLRDHUP, kSliceMs);
    }
}

int SetOption(uintptr_t s, int nLevel, int nName, const char* pVal, int nLen)
{
    auto sock = Lookup(s);
    if (!sock)
        return Fail(WSAENOTSOCK);
    int level, name;
    if (!MapOption(nLevel, nName, &level, &name))
        return Fail(WSAENOPROTOOPT);
    if (pVal == nullptr || nLen <= 0)
        return Fail(WSAEFAULT);
    if (name == SO_LINGER && level == SOL_SOCKET)
    {
        if (nLen < 4)
            return Fail(WSAEFAULT);
        // Winsock's linger is two 16-bit fields, while the POSIX struct has two ints, so the bytes
        // cannot be passed on as they are.
        uint16_t onoff, secs;
        memcpy(&onoff, pVal, 2);
        memcpy(&secs, pVal + 2, 2);
        linger l{onoff ? 1 : 0, secs};
        if (setsockopt(sock->fd, level, name, &l, sizeof(l)) != 0)
            return Fail(MapErrno(errno));
        return 0;
    }
    // Windows takes a BOOL or DWORD; a single byte counts as well.
    int v = 0;
    // Copied rather than cast, as pVal need not be aligned. With 1 to 3 bytes only the first one
    // counts.
    if (nLen >= 4)
        memcpy(&v, pVal, 4);
    else
        v = (unsigned char)pVal[0];
    if (setsockopt(sock->fd, level, name, &v, sizeof(v)) != 0)
        return Fail(MapErrno(errno));
    return 0;
}

int GetOption(uintptr_t s, int nLevel, int nName, char* pVal, int* pLen)
{
    auto sock = Lookup(s);
    if (!sock)
        return Fail(WSAENOTSOCK);
    int level, name;
    // Linger can be set but not read here: its value does not fit the single int returned below.
    if (!MapOption(nLevel, nName, &level, &name) || name == SO_LINGER)
        return Fail(WSAENOPROTOOPT);
    if (pVal == nullptr || pLen == nullptr || *pLen < 4)
        return Fail(WSAEFAULT);
    int v = 0;
    socklen_t len = sizeof(v);
    if (getsockopt(sock->fd, level, name, &v, &len) != 0)
        return Fail(MapErrno(errno));
    // A pending socket error is an errno value and has to become a Winsock number, unlike the
    // other options' values; 0 stays 0.
    if (name == SO_ERROR && level == SOL_SOCKET && v != 0)
        v = MapErrno(v);
    memcpy(pVal, &v, 4);
    *pLen = 4;
    return 0;
}

int Ioctl(uintptr_t s, long nCmd, unsigned long* pArg)
{
    auto sock = Lookup(s);
    if (!sock)
        return Fail(WSAENOTSOCK);
    if (pArg == nullptr)
        return Fail(WSAEFAULT);
    // The cast drops any sign extension: W_FIONBIO has its top bit set, so as a negative long it
    // could arrive as 0xFFFFFFFF8004667E.
    if ((uint32_t)nCmd == W_FIONBIO)
    {
        // Keeps the mask test and the mode change together, so EventSelect cannot tie the socket
        // to an event between them.
        std::lock_guard<std::mutex> lock(sock->selectLock);
        // A socket tied to an event stays non-blocking, as in Winsock.
        if (*pArg == 0 && sock->mask != 0)
            return Fail(WSAEINVAL);
        sock->nonBlocking.store(*pArg != 0);
        return 0;
    }
    if ((uint32_t)nCmd == W_FIONREAD)
    {
        int avail = 0;
        if (ioctl(sock->fd, FIONREAD, &avail) != 0)
            return Fail(MapErrno(errno));
        *pArg = (unsigned long)(avail < 0 ? 0 : avail);
        return 0;
    }
    return Fail(WSAEINVAL);
}

int GetName(uintptr_t s, void* pAddr, int* pLen, bool bPeer)
{
    auto sock = Lookup(s);
    if (!sock)
        return Fail(WSAENOTSOCK);
    // Checked here because FromPosixAddr would skip a short buffer silently and the call would
    // look successful.
    if (pAddr == nullptr || pLen == nullptr || *pLen < 16)
        return Fail(WSAEFAULT);
    sockaddr_in sin{};
    socklen_t len = sizeof(sin);
    int r = bPeer ? getpeername(sock->fd, reinterpret_cast<sockaddr*>(&sin), &len)
                  : getsockname(sock->fd, reinterpret_cast<sockaddr*>(&sin), &len);
    if (r != 0)
        return Fail(MapErrno(errno));
    FromPosixAddr(sin, pAddr, pLen);
    return 0;
}

int KeepAlive(uintptr_t s, bool bOn, unsigned nIdleMs, unsigned nIntervalMs)
{
    auto sock = Lookup(s);
    if (!sock)
        return Fail(WSAENOTSOCK);
    int on = bOn ? 1 : 0;
    if (setsockopt(sock->fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on)) != 0)
        return Fail(MapErrno(errno));
    // The times and the probe count have no effect while keep-alive is off, so they are left
    // alone.
    if (!bOn)
        return 0;
    // Seconds, rounded up, at least 1; Windows sends 10 probes before it gives up.
    int idle = (int)((nIdleMs + 999) / 1000);
    // 1500 ms becomes (1500 + 999) / 1000 = 2 seconds. 0 ms gives 0 and is raised to 1 below.
    int intvl = (int)((nIntervalMs + 999) / 1000);
    int count = 10;
    idle = idle < 1 ? 1 : idle;
    intvl = intvl < 1 ? 1 : intvl;
    if (setsockopt(sock->fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof(idle)) != 0 ||
        setsockopt(sock->fd, IPPROTO_TCP, TCP_KEEPINTVL, &intvl, sizeof(intvl)) != 0 ||
        setsockopt(sock->fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof(count)) != 0)
        return Fail(MapErrno(errno));
    return 0;
}

// Returns the Winsock error directly instead of setting the thread's last error. On success pAddrs
// holds at least one address, in network order.
int ResolveIPv4(const char* pszName, std::vector<uint32_t>* pAddrs, std::string* pCanonical)
{
    if (pszName == nullptr || pAddrs == nullptr)
        return WSAEFAULT;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // One socket type keeps the resolver from listing each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* res = nullptr;
    int r = ::getaddrinfo(pszName, nullptr, &hints, &res);
    if (r != 0)
    {
        switch (r)
        {
        case EAI_AGAIN:
            return WSATRY_AGAIN;
        case EAI_FAIL:
            return WSANO_RECOVERY;
        case EAI_MEMORY:
            return WSAENOBUFS;
#ifdef EAI_NODATA
        case EAI_NODATA:
            return WSANO_DATA;
#endif
        default:
            return WSAHOST_NOT_FOUND;
        }
    }
    pAddrs->clear();
    for (addrinfo* ai = res; ai; ai = ai->ai_next)
    {
        if (ai->ai_family != AF_INET || ai->ai_addr == nullptr)
            continue;
        uint32_t a = reinterpret_cast<sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr;
        bool seen = false;
        for (uint32_t b : *pAddrs)
            seen = seen || b == a;
        // Keeps the resolver's order and drops repeats: A, B, A gives A, B.
        if (!seen)
            pAddrs->push_back(a);
    }
    if (pCanonical)
        *pCanonical = (res && res->ai_canonname) ? res->ai_canonname : "";
    ::freeaddrinfo(res);
    return pAddrs->empty() ? WSANO_DATA : 0;
}

uint32_t ParseIPv4(const char* pszText)
{
    return ::inet_addr(pszText);
}

// The table holds the reference that keeps the event alive until EventClose. The handle stays
// valid after the move because only the reference moves, not the Event.
void* EventCreate()
{
    auto ev = std::make_shared<Event>();
    void* key = ev.get();
    std::lock_guard<std::mutex> lock(g_eventLock);
    g_events.emplace(key, std::move(ev));
    return key;
}

// Only removes the table's reference; a call that already looked the event up finishes with its
// own. A waiter meets the missing handle on its next pass and fails.
bool EventClose(void* pEvent)
{
    std::lock_guard<std::mutex> lock(g_eventLock);
    if (g_events.erase(pEvent) == 0)
    {
        SetLastError(6 /* invalid handle */);
        return false;
    }
    return true;
}

bool EventSet(void* pEvent, bool bSignaled)
{
    auto ev = LookupEvent(pEvent);
    if (!ev)
    {
        SetLastError(6);
        return false;
    }
    // LookupEvent has already released the table lock, so the event's own lock protects the flag.
    std::lock_guard<std::mutex> lock(ev->lock);
    ev->signaled = bSignaled;
    return true;
}

// Ties a socket to an event, or unties it with a zero mask, when pEvent is ignored. The event is
// looked up before the socket is changed, so a bad handle leaves the old setting intact.
int EventSelect(uintptr_t s, void* pEvent, long nMask)
{
    auto sock = Lookup(s);
    if (!sock)
        return Fail(WSAENOTSOCK);
    std::shared_ptr<Event> ev;
    if (nMask != 0)
    {
        ev = LookupEvent(pEvent);
        if (!ev)
            return Fail(WSAEINVAL);
    }
    {
        std::lock_guard<std::mutex> lock(sock->selectLock);
        sock->event = nMask ? pEvent : nullptr;
        sock->mask = nMask;
        // Happens for a zero mask as well: after untying, the caller must use FIONBIO to get
        // blocking mode back.
        sock->nonBlocking.store(true);
    }
    // The two locks are taken one after the other and not nested, so no lock order has to be kept.
    if (ev)
    {
        std::lock_guard<std::mutex> lock(ev->lock);
        ev->sock = s;
        ev->mask = nMask;
    }
    return 0;
}

// Each pass checks the events in order, so the lowest ready index wins, and then sleeps for at
// most one slice. Nothing is consumed: the event returned stays signaled.
uint32_t EventWait(uint32_t nCount, void* const* ppEvents, uint32_t nTimeoutMs)
{
    Clock::time_point start = Clock::now();
    for (;;)
    {
        std::vector<pollfd> fds;
        for (uint32_t i = 0; i < nCount; ++i)
        {
            auto ev = LookupEvent(ppEvents[i]);
            if (!ev)
            {
                SetLastError(6);
                return W_WAIT_FAILED;
            }
            uintptr_t s;
            long mask;
            {
                std::lock_guard<std::mutex> lock(ev->lock);
                if (ev->signaled)
                    return i;
                s = ev->sock;
                mask = ev->mask;
            }
            // An event not tied to a socket can only be set by hand, which the next pass will see.
            if (s == 0 || mask == 0)
                continue;
            auto sock = Lookup(s);
            if (!sock)
                continue;
            // The state is read from the descriptor each time, so data left unread signals the
            // event again after a reset.
            if (PendingEvents(*sock, nullptr, 0) & mask)
            {
                std::lock_guard<std::mutex> lock(ev->lock);
                ev->signaled = true;
                return i;
            }
            fds.push_back(pollfd{sock->fd, POLLIN | POLLRDHUP, 0});
        }
        long long waited = MsSince(start);
        // Tested after the full pass, so a zero time-out still checks every event once. 0xFFFFFFFF
        // waits without end.
        if (nTimeoutMs != 0xFFFFFFFFu && waited >= (long long)nTimeoutMs)
            return W_WAIT_TIMEOUT;
        // With 120 ms allowed and 100 gone, 20 remain and the slice is 20; with 10 gone it is the
        // full 50.
        long long left = nTimeoutMs == 0xFFFFFFFFu ? kSliceMs : (long long)nTimeoutMs - waited;
        int slice = (int)(left < kSliceMs ? left : kSliceMs);
        // With no descriptor to watch, poll serves as a plain sleep.
        if (fds.empty())
            ::poll(nullptr, 0, slice);
        else
            ::poll(fds.data(), fds.size(), slice);
    }
}

int PollSockets(int nCount, const uintptr_t* pSockets, const bool* bRead, const bool* bWrite, short* pReady,
                int nTimeoutMs)
{
    std::vector<pollfd> fds((size_t)nCount);
    // Holds every socket for the whole wait, so no descriptor closes or changes its meaning while
    // poll uses it.
    std::vector<std::shared_ptr<Sock>> held((size_t)nCount);
    int nReady = 0;
    for (int i = 0; i < nCount; ++i)
    {
        held[(size_t)i] = Lookup(pSockets[i]);
        pReady[i] = 0;
        const short events = short((bRead[i] ? POLLIN | POLLRDHUP : 0) | (bWrite[i] ? POLLOUT : 0));
        // poll skips an entry with descriptor -1, so an unknown handle keeps its place in the
        // array and the indexes still match.
        fds[(size_t)i] = pollfd{held[(size_t)i] ? held[(size_t)i]->fd : -1, events, 0};
        if (!held[(size_t)i])
        {
            pReady[i] = 8;
            ++nReady;
        }
    }
    // An unknown handle is already an answer, so the wait is skipped. An interrupted poll counts
    // as nothing ready, since revents were set to 0 above.
    if (nReady == 0 && ::poll(fds.data(), fds.size(), nTimeoutMs < 0 ? -1 : nTimeoutMs) < 0 && errno != EINTR)
        return -1;
    nReady = 0;
    for (int i = 0; i < nCount; ++i)
    {
        const short r = fds[(size_t)i].revents;
        // Entries without a descriptor keep the 8 stored earlier. Both data and the peer's end
        // count as readable, since a receive would return at once for either.
        if (fds[(size_t)i].fd >= 0)
            pReady[i] = short(((r & (POLLIN | POLLRDHUP)) ? 1 : 0) | ((r & POLLOUT) ? 2 : 0) |
                              ((r & (POLLERR | POLLHUP)) ? 4 : 0));
        nReady += pReady[i] != 0;
    }
    return nReady;
}

// Reports what is pending now, limited to the mask given to EventSelect. A socket without a
// selection has mask 0 and reports nothing.
int EventEnum(uintptr_t s, void* pEvent, long* pEvents, int* pErrors, int nErrors)
{
    auto sock = Lookup(s);
    if (!sock)
        return Fail(WSAENOTSOCK);
    // Cleared first because PendingEvents writes a slot only on an error; nErrors must be the
    // array's true length.
    if (pErrors)
        memset(pErrors, 0, sizeof(int) * (size_t)nErrors);
    long mask;
    {
        std::lock_guard<std::mutex> lock(sock->selectLock);
        mask = sock->mask;
    }
    long events = PendingEvents(*sock, pErrors, nErrors) & mask;
    if (pEvents)
        *pEvents = events;
    if (pEvent)
    {
        auto ev = LookupEvent(pEvent);
        if (ev)
        {
            std::lock_guard<std::mutex> lock(ev->lock);
            // Cleared after the state was read. Whatever is still pending makes the next EventWait
            // signal the event again.
            ev->signaled = false;
        }
    }
    (void)W_FD_READ_BIT;
    (void)W_FD_ACCEPT_BIT;
    return 0;
}

} // namespace zr::sockimpl
