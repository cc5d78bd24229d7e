// The time-server query of the NTP page's clock: RFC 868 Time Protocol over TCP (service "time", port 37).
//
// The query never runs on the user-interface thread: StartTimeQuery hands it to a thread of its own, which
// resolves the primary host name (the secondary when that fails), connects, reads until it has 4 bytes or
// the peer closes, and posts the result to the asking window. Connect and read together are bounded by
// TIME_QUERY_TIMEOUT_MS. The answer is an unsigned 32-bit count of seconds since 1900-01-01 UTC; the result
// is seconds since 1970 (modulo 2^32, so a time after 2036 stays right), or a failure code:
//   TIME_QUERY_NO_HOST (-1)     neither host name resolves
//   TIME_QUERY_NO_SOCKET (-2)   no socket (or no thread to run the query)
//   TIME_QUERY_NO_CONNECT (-3)  no connection within the time-out
//   TIME_QUERY_BAD_ANSWER (-4)  fewer than 4 bytes before the peer closed or the time-out
//
// The message: wParam = the caller's sequence number, lParam = the result (an int64 value in LPARAM). A
// window destroyed meanwhile never receives it (posts to a destroyed window are dropped); the caller
// compares the sequence number to ignore an answer it no longer waits for.
//
// The host names are client settings: HKEY_CURRENT_USER\Software\Orvane\ZR7400\TimeServer, values "Primary"
// and "Secondary" (text), defaulting to TIME_SERVER_PRIMARY and TIME_SERVER_SECONDARY. Tests point the
// query at a loopback server with SetTimeServerForTesting.
#pragma once

#include "afxwin.h"

#include <cstdint>
#include <string>

constexpr int64_t TIME_QUERY_NO_HOST = -1;
constexpr int64_t TIME_QUERY_NO_SOCKET = -2;
constexpr int64_t TIME_QUERY_NO_CONNECT = -3;
constexpr int64_t TIME_QUERY_BAD_ANSWER = -4;
constexpr DWORD TIME_QUERY_TIMEOUT_MS = 3000;
constexpr uint32_t RFC868_EPOCH_OFFSET = 2208988800u; // seconds from 1900-01-01 to 1970-01-01
constexpr unsigned short TIME_SERVICE_PORT = 37;
#define TIME_SERVER_KEY "Software\\Orvane\\ZR7400\\TimeServer"
#define TIME_SERVER_PRIMARY "time.nist.gov"
#define TIME_SERVER_SECONDARY "time-a.nist.gov"

struct TimeServerConfig
{
    std::string strPrimary;
    std::string strSecondary;
    unsigned short nPort = TIME_SERVICE_PORT; // host order
    DWORD nTimeoutMs = TIME_QUERY_TIMEOUT_MS;
};

// The configured servers (the settings, or the test's loopback server). UI thread.
TimeServerConfig GetTimeServerConfig();
// Test seam: every later query goes to host:nPort (nullptr: back to the settings).
void SetTimeServerForTesting(const char* pszHost, unsigned short nPort);

// The blocking exchange (used by the query's thread; tests call it directly).
int64_t QueryTimeServer(const TimeServerConfig& config);
// The seconds since 1970 of an RFC 868 answer.
uint32_t TimeFromRfc868(const uint8_t answer[4]);

// Starts the query on a thread of its own; its result is posted to hWnd as nMessage (wParam nSeq). When no
// thread can be started the failure is posted at once. Returns at once.
void StartTimeQuery(HWND hWnd, UINT nMessage, WPARAM nSeq, const TimeServerConfig& config);
