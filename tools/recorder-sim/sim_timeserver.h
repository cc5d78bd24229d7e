// A time server on a loopback port (RFC 868 Time Protocol over TCP), for the NTP page's clock tests.
//
// Each connection is answered as the current Mode says: the 4-byte big-endian count of seconds since
// 1900-01-01 UTC (whole, or one byte per write), a short answer, a longer one, a close without a word, or
// silence (the connection is held open until the server stops or AnswerHeld answers it). The headers of the client are not used;
// the server speaks only POSIX sockets, so the client's own socket layer is what the tests exercise.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace zrsim
{

class TimeServer
{
public:
    enum class Mode
    {
        Answer,        // the 4 bytes at once, then close
        AnswerInParts, // the 4 bytes one per write, with a short pause between them, then close
        Short,         // 2 bytes, then close
        Long,          // the 4 bytes and 4 more, then close
        CloseAtOnce,   // close without a word
        Silent,        // accept and answer nothing (held open until AnswerHeld or Stop)
    };

    // Listens on 127.0.0.1 at an ephemeral port; Port() is 0 when that failed.
    TimeServer();
    ~TimeServer();
    TimeServer(const TimeServer&) = delete;
    TimeServer& operator=(const TimeServer&) = delete;

    uint16_t Port() const;
    void SetMode(Mode mode);
    // The seconds since 1900 that the server answers (default: 3,914,215,168 = 2024-01-14 09:59:28 UTC).
    void SetSecondsSince1900(uint32_t seconds);
    // Connections accepted so far.
    int Connections() const;
    // Answers every connection held in silence so far with the 4 bytes, then closes it: a test decides when
    // an answer comes.
    void AnswerHeld();
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace zrsim
