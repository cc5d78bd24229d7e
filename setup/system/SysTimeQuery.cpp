// The RFC 868 time query on a thread of its own.
#include "SysTimeQuery.h"

#include "afxreg.h"
#include "afxsock.h"
#include "afxsync.h"

#include <chrono>
#include <cstring>
#include <memory>

namespace
{
// Process-wide override of the configured servers; while bSet is false the registry settings
// apply.
struct TestServer
{
    bool bSet = false;
    std::string strHost;
    unsigned short nPort = 0;
};
// Set by tests on the UI thread before a query starts; read on the UI thread only.
TestServer& TestOverride()
{
    // Function-local static, so every caller shares the one instance, built on first use.
    static TestServer s;
    return s;
}

// Gives the default when the key did not open, the value is missing, is not REG_SZ, is empty or
// does not fit in 255 bytes.
std::string ReadHostSetting(HKEY hKey, const char* pszName, const char* pszDefault)
{
    char buf[256] = {};
    DWORD dwType = REG_NONE;
    // One byte is held back because a registry string may be stored without its terminator; the
    // line after the query adds one at cb, at most index 255.
    DWORD cb = sizeof(buf) - 1;
    if (hKey != nullptr &&
        RegQueryValueExA(hKey, pszName, nullptr, &dwType, reinterpret_cast<LPBYTE>(buf), &cb) == ERROR_SUCCESS &&
        dwType == REG_SZ && cb > 0)
    {
        buf[std::min<DWORD>(cb, sizeof(buf) - 1)] = '\0';
        if (buf[0] != '\0')
            return buf;
    }
    return pszDefault;
}

using Clock = std::chrono::steady_clock;

// Truncates to whole milliseconds, so 0.9 ms left counts as expired. A passed deadline gives 0
// rather than a negative number, which WSAPoll would take as an endless wait.
int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Waits until the socket is ready for the events or the deadline passes.
bool WaitReady(SOCKET s, SHORT nEvents, Clock::time_point deadline)
{
    for (;;)
    {
        const int nLeft = RemainingMs(deadline);
        if (nLeft == 0)
            return false;
        WSAPOLLFD pfd{s, nEvents, 0};
        // A result of 0 goes round the loop, where the deadline decides. A positive result may
        // also mean an error or hang-up, so callers must still check the socket.
        const int r = WSAPoll(&pfd, 1, nLeft);
        if (r > 0)
            return true;
        if (r == SOCKET_ERROR)
            return false;
    }
}

// The secondary is tried only when the primary is empty or does not resolve to an IPv4 address; a
// later connect failure does not bring it in.
bool ResolveHost(const TimeServerConfig& config, ULONG* pAddr)
{
    for (const std::string* pName : {&config.strPrimary, &config.strSecondary})
    {
        if (pName->empty())
            continue;
        hostent* h = gethostbyname(pName->c_str());
        if (h != nullptr && h->h_length == 4 && h->h_addr_list[0] != nullptr)
        {
            // The address bytes are already in network order, and the hostent belongs to Winsock,
            // so they are copied out unconverted.
            std::memcpy(pAddr, h->h_addr_list[0], 4);
            return true;
        }
    }
    return false;
}

bool ConnectWithin(SOCKET s, const sockaddr_in& addr, Clock::time_point deadline)
{
    // The socket stays non-blocking afterwards, which ReadAnswer relies on to keep to the
    // deadline.
    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) == SOCKET_ERROR)
        return false;
    if (connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0)
        return true;
    const int err = WSAGetLastError();
    if (err != WSAEWOULDBLOCK && err != WSAEINPROGRESS)
        return false;
    if (!WaitReady(s, POLLWRNORM, deadline))
        return false;
    // Readiness alone does not prove success; SO_ERROR holds the outcome of the pending connect, 0
    // when it was made.
    int soerr = 0;
    int len = sizeof(soerr);
    return getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soerr), &len) == 0 && soerr == 0;
}

// Reads until 4 bytes have come, the peer has closed or the deadline has passed; returns the count read.
int ReadAnswer(SOCKET s, uint8_t answer[4], Clock::time_point deadline)
{
    int nGot = 0;
    while (nGot < 4)
    {
        if (!WaitReady(s, POLLRDNORM, deadline))
            break;
        // TCP may split the answer: after 3 bytes, the next call asks for 1 at offset 3. Bytes
        // beyond the fourth are not read.
        const int n = recv(s, reinterpret_cast<char*>(answer) + nGot, 4 - nGot, 0);
        if (n > 0)
            nGot += n;
        else if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK)
            break; // the peer closed, or the connection failed
    }
    return nGot;
}

struct QueryJob
{
    HWND hWnd;
    UINT nMessage;
    WPARAM nSeq;
    TimeServerConfig config;
};

unsigned QueryThread(void* pArg)
{
    // Takes ownership of the job, so it is freed when the thread function returns.
    std::unique_ptr<QueryJob> job(static_cast<QueryJob*>(pArg));
    const int64_t result = QueryTimeServer(job->config);
    ::PostMessage(job->hWnd, job->nMessage, job->nSeq, LPARAM(result));
    return 0;
}
} // namespace

TimeServerConfig GetTimeServerConfig()
{
    TimeServerConfig config;
    const TestServer& test = TestOverride();
    if (test.bSet)
    {
        // The secondary stays empty, which ResolveHost skips, so a test never falls back to a real
        // server.
        config.strPrimary = test.strHost;
        config.nPort = test.nPort;
        return config;
    }
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, TIME_SERVER_KEY, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        hKey = nullptr;
    config.strPrimary = ReadHostSetting(hKey, "Primary", TIME_SERVER_PRIMARY);
    config.strSecondary = ReadHostSetting(hKey, "Secondary", TIME_SERVER_SECONDARY);
    if (hKey != nullptr)
        RegCloseKey(hKey);
    return config;
}

void SetTimeServerForTesting(const char* pszHost, unsigned short nPort)
{
    TestServer& test = TestOverride();
    test.bSet = pszHost != nullptr;
    test.strHost = pszHost ? pszHost : "";
    test.nPort = nPort;
}

// The bytes come most significant first. 83 AA 7E 80 is 2208988800 and gives 0, the start of 1970;
// after the 1900 count wraps, 00 00 00 00 gives 2085978496, in 2036.
uint32_t TimeFromRfc868(const uint8_t answer[4])
{
    const uint32_t since1900 = (uint32_t(answer[0]) << 24) | (uint32_t(answer[1]) << 16) |
                               (uint32_t(answer[2]) << 8) | uint32_t(answer[3]);
    return since1900 - RFC868_EPOCH_OFFSET; // modulo 2^32
}

int64_t QueryTimeServer(const TimeServerConfig& config)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(config.nPort != 0 ? config.nPort : TIME_SERVICE_PORT);
    if (!ResolveHost(config, &addr.sin_addr.s_addr))
        return TIME_QUERY_NO_HOST;
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return TIME_QUERY_NO_SOCKET;
    // One deadline serves both steps and starts after name resolution: a connect taking 1200 of
    // 3000 ms leaves 1800 ms for the answer.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(config.nTimeoutMs);
    if (!ConnectWithin(s, addr, deadline))
    {
        closesocket(s);
        return TIME_QUERY_NO_CONNECT;
    }
    uint8_t answer[4] = {};
    const int nGot = ReadAnswer(s, answer, deadline);
    closesocket(s);
    if (nGot != 4)
        return TIME_QUERY_BAD_ANSWER;
    // Widened from unsigned 32 bits, a time is never negative and cannot be confused with a
    // failure code.
    return int64_t(TimeFromRfc868(answer));
}

void StartTimeQuery(HWND hWnd, UINT nMessage, WPARAM nSeq, const TimeServerConfig& config)
{
    // The job holds its own copy of config, so the caller's may go away while the thread runs.
    auto* pJob = new QueryJob{hWnd, nMessage, nSeq, config};
    unsigned nThreadId = 0;
    const uintptr_t hThread = _beginthreadex(nullptr, 0, QueryThread, pJob, 0, &nThreadId);
    if (hThread == 0)
    {
        // QueryThread never ran, so the job is still owned here.
        delete pJob;
        ::PostMessage(hWnd, nMessage, nSeq, LPARAM(TIME_QUERY_NO_SOCKET));
        return;
    }
    CloseHandle(reinterpret_cast<HANDLE>(hThread)); // the thread runs on and ends by itself
}
