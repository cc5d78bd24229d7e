// The simulator's server state and its request handling, shared by the server (recorder_sim.cpp) and the
// feature files that answer further requests (sim_features.cpp lists them). Internal to the simulator.
#pragma once

#include "recorder_sim.h"

#include "sim_records.h"
#include "sim_talk.h"

#include "link/protocol.h"
#include "link/stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace zrsim
{

namespace detail
{

inline uint16_t ChannelBits(int channels)
{
    return channels >= 16 ? 0xFFFF : uint16_t((1u << channels) - 1);
}

inline std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

inline std::string FieldText(const uint8_t* p, size_t field)
{
    size_t n = strnlen(reinterpret_cast<const char*>(p), field);
    return std::string(reinterpret_cast<const char*>(p), n);
}

inline void StoreWord(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

inline uint32_t LoadWord(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void PutLE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Sends every byte (blocking socket); false when the peer is gone or the socket was shut down.
inline bool SendAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0)
    {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

inline bool SendTwo(int fd, const uint8_t* a, size_t na, const uint8_t* b, size_t nb)
{
    while (na + nb > 0)
    {
        iovec iov[2];
        int cnt = 0;
        if (na > 0)
            iov[cnt++] = {const_cast<uint8_t*>(a), na};
        if (nb > 0)
            iov[cnt++] = {const_cast<uint8_t*>(b), nb};
        msghdr msg{};
        msg.msg_iov = iov;
        msg.msg_iovlen = size_t(cnt);
        ssize_t n = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        size_t done = size_t(n);
        size_t fromA = std::min(done, na);
        a += fromA;
        na -= fromA;
        done -= fromA;
        b += done;
        nb -= done;
    }
    return true;
}

inline uint32_t UnixNow(int32_t offset)
{
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return uint32_t(std::chrono::duration_cast<std::chrono::seconds>(now).count() + offset);
}

} // namespace detail

using namespace detail;

// A request of a feature file: true when the feature answered (or deliberately ignored) the command, with
// *pKeep false when the link must close; false when the command is not the feature's.
using SimFeatureHandler = bool (*)(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s,
                                   bool* pKeep);
// The feature handlers, tried in order for commands the server itself does not answer.
bool HandleFeatureRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* pKeep);
// A typed line "NAME N|off" that sets a number of the script: the field that field() names becomes N (0 to
// 0x7FFFFFFF, decimal or 0x hex) or -1 for off. False when the line is not NAME; a bad value changes nothing
// and puts usage into error.
bool RunNumberOrOffCommand(RecorderSim& sim, const std::string& line, const char* name,
                           int32_t& (*field)(Script&), const char* usage, std::string& error);
// The end of a client session (its socket is shut for writing, the live stream has stopped): every feature
// ends the threads and state of that session.
using SimFeatureSessionEnd = void (*)(RecorderSim::Impl& sim);
void EndFeatureSessions(RecorderSim::Impl& sim);

struct RecorderSim::Impl
{
    explicit Impl(RecorderSim& o) : owner(o), cfg(o.m_config), script(o.m_config.script) {}

    RecorderSim& owner;
    const SimConfig cfg;
    std::atomic<bool> stopping{false};

    int listenFd = -1;
    uint16_t boundPort = 0;
    std::thread acceptThread;

    // Media.
    std::thread encodeThread;
    mutable std::mutex mediaLock;
    mutable std::condition_variable mediaCv;
    enum class Media
    {
        Pending,
        Ready,
        Failed,
        None
    } media = Media::Pending;
    std::string mediaError;
    std::vector<ChannelLoop> loops;
    std::vector<std::vector<uint8_t>> tones;

    // Script.
    mutable std::mutex scriptLock;
    Script script;

    // Connection.
    mutable std::mutex stateLock;
    mutable std::condition_variable stateCv;
    bool isConnected = false;
    bool isLoggedIn = false;
    int served = 0;

    std::mutex sendLock; // one whole message at a time; guards clientFd
    int clientFd = -1;
    bool cutDone = false;
    bool stalled = false; // a cut that keeps the link has left it silent (under sendLock)
    std::mutex fdLock; // never held while sending: lets CloseClient reach a blocked sender
    int shutFd = -1;
    std::atomic<bool> endSession{false}; // the simulator itself ends the current session

    // Live view (liveLock before sendLock).
    std::mutex liveLock;
    std::condition_variable liveCv;
    bool liveOn = false;
    uint16_t liveMask = 0;    // requested and present channels
    uint16_t restartMask = 0; // channels to restart at their first (key) frame
    bool streamStop = false;
    // Frame periods the stream may still go through: -1 without a limit; at 0 it holds (HoldLiveStream), the
    // encoders standing still, until a test lets more go (LetLiveFrames) or frees it (ResumeLiveStream). Kept
    // across connections.
    int64_t liveFramesLeft = -1;
    // The same for the live sound's periods (HoldLiveAudio, LetLiveAudio, ResumeLiveAudio): while held no
    // sound goes out and the tones stand still.
    int64_t liveAudioLeft = -1;
    std::thread streamThread;
    std::atomic<uint64_t> videoSent[16] = {};
    // Frame periods the live stream of the current connection has gone through since its loops were ready.
    std::atomic<uint64_t> livePeriods{0};
    std::atomic<uint64_t> audioSent{0};

    // Request log.
    mutable std::mutex logLock;
    mutable std::condition_variable logCv;
    std::vector<RequestRecord> log;
    // Requests acted on, by command, since the log was last cleared.
    std::map<uint16_t, size_t> handled;

    // Talk (sim_talk.cpp).
    TalkSink talk;

    // The setup record the recorder keeps (DB_INFO / DB_UPDATE, sim_setup.cpp) and its relay record
    // (sim_control.cpp), both under recordLock: tests read them while the session runs.
    mutable std::mutex recordLock;
    std::vector<uint8_t> setupRecord = InitialSetupRecord(cfg.script.setup);
    std::vector<uint8_t> relays = std::vector<uint8_t>(sizeof(DbUpdatable), 0);

    // The title the recorder stamps into channel ch's frames now: the name its setup record holds.
    FrameTitle TitleOf(int ch) const
    {
        std::lock_guard<std::mutex> g(recordLock);
        return CameraTitle(setupRecord, ch, (cfg.hello.nameFlags & HELLO_NAME_UNICODE) != 0);
    }

    // State kept by the feature files, each under its own name (they cast it back themselves).
    std::mutex featureLock;
    std::map<std::string, std::shared_ptr<void>> featureState;

    // ---------------------------------------------------------------------------------------------
    bool Listen(std::string& error)
    {
        listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listenFd < 0)
        {
            error = std::string("socket: ") + std::strerror(errno);
            return false;
        }
        int one = 1;
        ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(cfg.port);
        if (::inet_pton(AF_INET, cfg.bindAddress.c_str(), &addr.sin_addr) != 1)
        {
            error = "bad bind address " + cfg.bindAddress;
            return false;
        }
        if (::bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0)
        {
            error = "cannot listen on " + cfg.bindAddress + ":" + std::to_string(cfg.port) + ": " +
                    std::strerror(errno);
            return false;
        }
        if (::listen(listenFd, 8) < 0)
        {
            error = std::string("listen: ") + std::strerror(errno);
            return false;
        }
        socklen_t len = sizeof addr;
        ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
        boundPort = ntohs(addr.sin_port);
        return true;
    }

    void AcceptLoop()
    {
        while (!stopping)
        {
            pollfd p{listenFd, POLLIN, 0};
            int r = ::poll(&p, 1, 100);
            if (r <= 0)
                continue;
            int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            RunSession(fd);
        }
    }

    // ---------------------------------------------------------------------------------------------
    // Session.

    void RunSession(int fd)
    {
        {
            std::lock_guard<std::mutex> g(sendLock);
            clientFd = fd;
            cutDone = false;
            stalled = false;
        }
        {
            std::lock_guard<std::mutex> g(fdLock);
            shutFd = fd;
            endSession = false;
        }
        {
            std::lock_guard<std::mutex> g(liveLock);
            liveOn = false;
            liveMask = 0;
            restartMask = 0;
            streamStop = false;
        }
        int connection;
        {
            std::lock_guard<std::mutex> g(stateLock);
            isConnected = true;
            isLoggedIn = false;
            connection = ++served;
        }
        stateCv.notify_all();
        streamThread = std::thread([this] { StreamLoop(); });

        for (;;)
        {
            uint8_t head[PACKET_HEADER_SIZE];
            if (!ReadFull(fd, head, sizeof head))
                break;
            RequestRecord rec;
            for (int i = 0; i < 4; ++i)
                rec.words[i] = LoadWord(head + 4 * i);
            rec.command = uint16_t((rec.words[0] & 0xFFFF) >> 7);
            size_t size = rec.words[1] & 0xFFFF;
            rec.payload.resize(size);
            if (size > 0 && !ReadFull(fd, rec.payload.data(), size))
                break;
            rec.time = Clock::now();
            rec.connection = connection;
            {
                std::lock_guard<std::mutex> g(logLock);
                log.push_back(rec);
            }
            logCv.notify_all();
            if (cfg.onRequest)
                cfg.onRequest(rec);
            const bool keep = Handle(rec);
            {
                std::lock_guard<std::mutex> g(logLock);
                ++handled[rec.command];
            }
            logCv.notify_all();
            if (!keep)
                break;
        }

        {
            std::lock_guard<std::mutex> g(liveLock);
            streamStop = true;
            liveOn = false;
        }
        liveCv.notify_all();
        {
            // The end of our sending (after whatever is queued); it also wakes a blocked sender.
            std::lock_guard<std::mutex> g(fdLock);
            shutFd = -1;
            ::shutdown(fd, SHUT_WR);
        }
        streamThread.join();
        EndFeatureSessions(*this);
        {
            std::lock_guard<std::mutex> g(sendLock);
            clientFd = -1;
        }
        // Read what the client still sends for a moment, so that closing does not reset the connection
        // before the client has read our last bytes.
        for (int i = 0; i < 5 && !stopping; ++i)
        {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            uint8_t sink[4096];
            if (::recv(fd, sink, sizeof sink, 0) <= 0)
                break;
        }
        ::close(fd);
        {
            std::lock_guard<std::mutex> g(stateLock);
            isConnected = false;
            isLoggedIn = false;
        }
        stateCv.notify_all();
    }

    bool ReadFull(int fd, uint8_t* buf, size_t n)
    {
        size_t got = 0;
        while (got < n)
        {
            if (stopping || endSession)
                return false;
            pollfd p{fd, POLLIN, 0};
            int r = ::poll(&p, 1, 100);
            if (r < 0 && errno != EINTR)
                return false;
            if (r <= 0)
                continue;
            ssize_t k = ::recv(fd, buf + got, n - got, 0);
            if (k == 0)
                return false;
            if (k < 0)
            {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                return false;
            }
            got += size_t(k);
        }
        return true;
    }

    bool AudioFlag() const
    {
        std::lock_guard<std::mutex> g(scriptLock);
        return script.audioOn;
    }

    // Sends one message as fragments; caller holds sendLock. Applies the scripted cut. After a cut that keeps
    // the link nothing goes out, though the link stands (true).
    bool WriteMessageLocked(uint16_t cmd, const uint8_t* data, size_t size, size_t fragment, bool lastFlag,
                            uint32_t word3)
    {
        if (clientFd < 0)
            return false;
        if (stalled)
            return true;
        bool audio;
        uint16_t cutCmd;
        size_t cutBytes;
        bool keepLink;
        {
            std::lock_guard<std::mutex> g(scriptLock);
            if (script.silence)
                return true; // dropped whole: the link stands, silent
            audio = script.audioOn;
            cutCmd = script.cutCommand;
            cutBytes = script.cutAfterBytes;
            keepLink = script.cutKeepsLink;
        }
        if (fragment == 0 || fragment > MAX_PAYLOAD_SIZE)
            fragment = MAX_PAYLOAD_SIZE;
        const bool cut = cutCmd != 0 && cutCmd == cmd && !cutDone;
        size_t sentWire = 0;
        size_t off = 0;
        do
        {
            size_t n = std::min(fragment, size - off);
            bool last = off + n >= size;
            uint8_t head[PACKET_HEADER_SIZE];
            StoreWord(head, (uint32_t(cmd & 0x1FF) << 7) | (audio ? 8u : 0u));
            StoreWord(head + 4, ((last && lastFlag) ? FLAG_LAST_FRAGMENT_WORD : 0u) | uint32_t(n));
            StoreWord(head + 8, 0);
            StoreWord(head + 12, word3);
            if (cut)
            {
                // Send only what is left of the allowed bytes, then drop the link.
                size_t allowHead =
                    cutBytes > sentWire ? std::min(cutBytes - sentWire, PACKET_HEADER_SIZE) : 0;
                size_t allowBody = cutBytes > sentWire + PACKET_HEADER_SIZE
                                       ? std::min(cutBytes - sentWire - PACKET_HEADER_SIZE, n)
                                       : 0;
                SendTwo(clientFd, head, allowHead, data + off, allowBody);
                sentWire += allowHead + allowBody;
                if (sentWire >= cutBytes)
                {
                    cutDone = true;
                    {
                        std::lock_guard<std::mutex> g(scriptLock);
                        script.cutCommand = 0;
                    }
                    if (keepLink)
                    {
                        // The link stays; nothing more goes out on it.
                        stalled = true;
                        return true;
                    }
                    ::shutdown(clientFd, SHUT_WR);
                    endSession = true;
                    return false;
                }
            }
            else if (!SendTwo(clientFd, head, sizeof head, data + off, n))
            {
                return false;
            }
            off += n;
        } while (off < size);
        return true;
    }

    // The scripted fragment size of a kind of message (0: whole). Takes scriptLock.
    size_t FragmentFor(uint16_t cmd)
    {
        std::lock_guard<std::mutex> g(scriptLock);
        if (script.fragmentSize > 0 && (script.fragmentEverything || IsReassembledKind(cmd)))
            return script.fragmentSize;
        return 0;
    }

    // A recorder message with the scripted fragmenting.
    bool Send(uint16_t cmd, const std::vector<uint8_t>& payload, uint32_t word3 = 0)
    {
        const size_t fragment = FragmentFor(cmd);
        std::lock_guard<std::mutex> g(sendLock);
        return WriteMessageLocked(cmd, payload.data(), payload.size(), fragment, true, word3);
    }

    // An acknowledgement: without a payload, or with the bytes the script gives its kind (ackPayload).
    bool SendAck(uint16_t cmd)
    {
        std::vector<uint8_t> payload;
        {
            std::lock_guard<std::mutex> g(scriptLock);
            const auto it = script.ackPayload.find(cmd);
            if (it != script.ackPayload.end())
                payload = it->second;
        }
        return Send(cmd, payload);
    }

    // Messages sent back to back: nothing else the simulator sends meanwhile lands between them.
    bool SendBurst(const std::vector<Message>& messages)
    {
        std::vector<size_t> fragments;
        for (const Message& m : messages)
            fragments.push_back(FragmentFor(m.first));
        std::lock_guard<std::mutex> g(sendLock);
        for (size_t i = 0; i < messages.size(); ++i)
        {
            const Message& m = messages[i];
            if (!WriteMessageLocked(m.first, m.second.data(), m.second.size(), fragments[i], true, 0))
                return false;
        }
        return true;
    }

    bool SendU32(uint16_t cmd, uint32_t v)
    {
        std::vector<uint8_t> p(4);
        StoreWord(p.data(), v);
        return Send(cmd, p);
    }

    // ---------------------------------------------------------------------------------------------
    // Requests.

    bool Handle(const RequestRecord& rec)
    {
        const uint16_t cmd = rec.command;
        Script s;
        {
            std::lock_guard<std::mutex> g(scriptLock);
            s = script;
        }
        bool loggedIn;
        {
            std::lock_guard<std::mutex> g(stateLock);
            loggedIn = isLoggedIn;
        }

        if (cmd == BYE48)
        {
            if (s.answerBye)
                Send(BYE48, BuildNack(s.byeAnswerReason));
            return false; // the client leaves: close the link
        }
        if (cmd == KEEP_ALIVE)
            return true;
        if (cmd == HELLO)
            return HandleHello(rec, s);
        if (!loggedIn)
            return true; // nothing is served before a log-in

        if (s.unanswered.count(cmd) != 0)
            return true; // read and recorded, never answered
        auto refusal = s.refuse.find(cmd);
        if (refusal != s.refuse.end() && RefusalFor(cmd) != 0)
        {
            auto extra = s.refuseExtra.find(cmd);
            Send(RefusalFor(cmd),
                 BuildNack(refusal->second, extra != s.refuseExtra.end() ? &extra->second : nullptr));
            return true;
        }

        switch (cmd)
        {
        case LIVE_REQ:
        {
            {
                std::lock_guard<std::mutex> g(scriptLock);
                if (script.liveRequestsUnanswered > 0)
                {
                    --script.liveRequestsUnanswered;
                    return true;
                }
            }
            uint8_t mask[4] = {0, 0, 0, 0};
            std::memcpy(mask, rec.payload.data(), std::min<size_t>(4, rec.payload.size()));
            StartLive(uint16_t(LoadWord(mask) & 0xFFFF));
            return true;
        }
        case LIVE_STOP:
            StopLive();
            SendAck(LIVE_STOP_ACK);
            return true;
        case AUDIO_ONOFF_REQ:
        {
            std::lock_guard<std::mutex> g(scriptLock);
            script.audioOn = rec.audioFlag();
            return true;
        }
        default:
        {
            bool bKeep = true;
            HandleFeatureRequest(*this, rec, s, &bKeep);
            return bKeep; // a command no feature answers is only recorded
        }
        }
    }

    bool HandleHello(const RequestRecord& rec, const Script& s)
    {
        if (s.silent)
            return true;
        auto refusal = s.refuse.find(HELLO);
        // A refused log-in ends the link after its BYE48, as a recorder that refuses does.
        if (refusal != s.refuse.end())
        {
            Send(BYE48, BuildNack(refusal->second));
            return false;
        }
        uint8_t req[32] = {0};
        std::memcpy(req, rec.payload.data(), std::min<size_t>(32, rec.payload.size()));
        // The client sends both texts lower-cased, so the account matches without regard to case.
        bool ok = rec.payload.size() >= 32 && Lower(FieldText(req, 16)) == Lower(cfg.user).substr(0, 16) &&
                  Lower(FieldText(req + 16, 16)) == Lower(cfg.password).substr(0, 16);
        if (!ok)
        {
            Send(BYE48, BuildNack(s.wrongLoginReason));
            return false;
        }
        // Logged in from the moment the answer is decided (tests may look before they read it).
        {
            std::lock_guard<std::mutex> g(stateLock);
            isLoggedIn = true;
        }
        stateCv.notify_all();
        // The answer and the records that follow it go out as one burst, as a recorder sends them, so a message a
        // test injects once it sees the log-in cannot come before a record the recorder sent at log-in.
        std::vector<Message> burst;
        burst.emplace_back(HELLO48_ACK, BuildHelloAck(cfg.hello, cfg.channels, size_t(std::max(0, s.helloAckSize))));
        if (s.sendRecordsAfterLogin)
        {
            std::vector<uint8_t> record;
            {
                std::lock_guard<std::mutex> g(recordLock);
                record = setupRecord;
            }
            for (Message& m : BuildLoginRecords(cfg, s, UnixNow(s.timeOffset), &record))
            {
                if (m.first == DB_UPDATABLE)
                {
                    std::lock_guard<std::mutex> g(recordLock);
                    if (m.second.size() == relays.size())
                        relays = m.second;
                }
                burst.push_back(std::move(m));
            }
        }
        if (!SendBurst(burst))
            return false;
        if (s.unknownCommand != 0)
            Send(s.unknownCommand, std::vector<uint8_t>(s.unknownSize, 0xA5));
        return true;
    }

    // ---------------------------------------------------------------------------------------------
    // Live view.

    uint16_t PresentMask() const
    {
        std::lock_guard<std::mutex> g(scriptLock);
        return uint16_t(script.cameraMask & ChannelBits(cfg.channels));
    }

    uint16_t LossMask() const
    {
        std::lock_guard<std::mutex> g(scriptLock);
        return script.videoLossMask;
    }

    // Caller holds liveLock.
    void SendChannelInfoLocked()
    {
        uint16_t loss = LossMask() & liveMask;
        uint16_t streaming = liveMask;
        {
            std::lock_guard<std::mutex> g(scriptLock);
            if (script.lossClearsStreaming)
                streaming = uint16_t(streaming & ~loss);
        }
        std::vector<uint8_t> p(4);
        StoreWord(p.data(), (uint32_t(loss) << 16) | streaming);
        Send(LIVE_CHANNEL_INFO, p);
        bool runOn;
        {
            std::lock_guard<std::mutex> g(scriptLock);
            runOn = script.encodersRunOn;
        }
        if (!runOn)
            restartMask = 0xFFFF; // every stream starts again at a key frame
    }

    void StartLive(uint16_t requested)
    {
        {
            std::lock_guard<std::mutex> g(liveLock);
            liveMask = requested & PresentMask();
            liveOn = true;
            SendChannelInfoLocked();
        }
        liveCv.notify_all();
    }

    void StopLive()
    {
        {
            std::lock_guard<std::mutex> g(liveLock);
            liveOn = false;
            liveMask = 0;
        }
        liveCv.notify_all();
    }

    void SetVideoLoss(int channel, bool loss)
    {
        if (channel < 0 || channel > 15)
            return;
        std::lock_guard<std::mutex> g(liveLock);
        {
            std::lock_guard<std::mutex> s(scriptLock);
            if (loss)
                script.videoLossMask |= uint16_t(1u << channel);
            else
                script.videoLossMask &= uint16_t(~(1u << channel));
        }
        if (liveOn)
            SendChannelInfoLocked();
    }

    const std::vector<ChannelLoop>* ReadyLoops()
    {
        std::lock_guard<std::mutex> g(mediaLock);
        return media == Media::Ready ? &loops : nullptr;
    }

    void StreamLoop()
    {
        const auto videoPeriod = std::chrono::microseconds(1000000 / std::max(1, cfg.video.fps));
        const auto audioPeriod = std::chrono::milliseconds(40);
        size_t pos[16] = {};
        bool haveLoops = false;
        uint32_t audioIndex = 0;
        std::vector<uint8_t> msg;
        std::unique_lock<std::mutex> lk(liveLock);
        auto nextVideo = Clock::now();
        auto nextAudio = nextVideo;
        bool wasOn = false;
        while (!streamStop)
        {
            if (!liveOn)
            {
                wasOn = false;
                liveCv.wait(lk, [&] { return streamStop || liveOn; });
                continue;
            }
            if (!wasOn)
            {
                wasOn = true;
                nextVideo = nextAudio = Clock::now();
            }
            auto due = std::min(nextVideo, nextAudio);
            if (Clock::now() < due)
            {
                liveCv.wait_until(lk, due, [&] { return streamStop || !liveOn; });
                continue;
            }
            if (restartMask != 0)
            {
                for (int ch = 0; ch < 16; ++ch)
                    if (restartMask & (1u << ch))
                        pos[ch] = 0;
                restartMask = 0;
            }
            const auto now = Clock::now();
            const uint16_t active = uint16_t(liveMask & ~LossMask());
            if (now >= nextVideo)
            {
                const std::vector<ChannelLoop>* lp = ReadyLoops();
                if (lp != nullptr && !haveLoops)
                {
                    haveLoops = true;
                    std::fill(std::begin(pos), std::end(pos), 0);
                    livePeriods = 0;
                }
                if (liveFramesLeft == 0)
                    lp = nullptr; // held: nothing sent, no encoder moves on
                else if (lp != nullptr && liveFramesLeft > 0)
                    --liveFramesLeft;
                bool runOn;
                {
                    std::lock_guard<std::mutex> g(scriptLock);
                    runOn = script.encodersRunOn;
                }
                if (lp != nullptr)
                {
                    for (int ch = 0; ch < cfg.channels && !streamStop; ++ch)
                    {
                        if (size_t(ch) >= lp->size() || (*lp)[size_t(ch)].frames.empty())
                            continue;
                        if (!(active & (1u << ch)))
                        {
                            if (runOn) // the encoder moves on unseen
                                pos[ch] = (pos[ch] + 1) % (*lp)[size_t(ch)].frames.size();
                            continue;
                        }
                        const ChannelLoop& loop = (*lp)[size_t(ch)];
                        const EncodedFrame& f = loop.frames[pos[ch] % loop.frames.size()];
                        pos[ch] = (pos[ch] + 1) % loop.frames.size();
                        BuildVideoMessage(ch, f, msg);
                        ++videoSent[ch]; // counted before it goes, so a reader never sees it uncounted
                        SendStream(msg);
                    }
                    ++livePeriods;
                }
                nextVideo += videoPeriod;
                if (Clock::now() - nextVideo > std::chrono::seconds(1))
                    nextVideo = Clock::now(); // fell far behind (slow reader): do not burst
            }
            if (now >= nextAudio)
            {
                uint16_t mask;
                bool on;
                {
                    std::lock_guard<std::mutex> g(scriptLock);
                    mask = uint16_t(active & script.audioMask);
                    on = script.audioOn;
                }
                if (liveAudioLeft != 0)
                {
                    if (liveAudioLeft > 0)
                        --liveAudioLeft;
                    if (on && mask != 0)
                    {
                        BuildAudioMessage(mask, audioIndex, msg);
                        ++audioSent;
                        SendStream(msg);
                    }
                    ++audioIndex;
                }
                nextAudio += audioPeriod;
                if (Clock::now() - nextAudio > std::chrono::seconds(1))
                    nextAudio = Clock::now();
            }
        }
    }

    bool SendStream(const std::vector<uint8_t>& msg)
    {
        size_t fragment;
        int32_t offset;
        {
            std::lock_guard<std::mutex> g(scriptLock);
            fragment = script.fragmentSize > 0 ? script.fragmentSize : script.streamFragmentSize;
            offset = script.timeOffset;
        }
        std::lock_guard<std::mutex> g(sendLock);
        return WriteMessageLocked(LIVE_DATA, msg.data(), msg.size(), fragment, true, UnixNow(offset));
    }

    void BuildVideoMessage(int ch, const EncodedFrame& f, std::vector<uint8_t>& msg)
    {
        // A 64-byte stream header, 68 bytes the client does not read, then the whole frame header at 132,
        // so that its frame description lands at 260..323 and the coded frame follows from 324.
        constexpr size_t kFrameHeaderAt = LIVE_FRAME_DESC_OFFSET - FRAME_DESC_OFFSET;
        static_assert(kFrameHeaderAt + VIDEO_FRAME_HEADER_SIZE == LIVE_VIDEO_DATA_OFFSET);
        msg.assign(LIVE_VIDEO_DATA_OFFSET, 0);
        msg.insert(msg.end(), f.data.begin(), f.data.end());

        int32_t offset;
        {
            std::lock_guard<std::mutex> g(scriptLock);
            offset = script.timeOffset;
        }
        auto now = std::chrono::system_clock::now().time_since_epoch();
        auto usecAll = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
        uint32_t sec = uint32_t(usecAll / 1000000 + offset);
        uint32_t usec = uint32_t(usecAll % 1000000);

        uint8_t* vh = msg.data() + kFrameHeaderAt;
        PutLE32(vh + offsetof(VideoFrameHeader, m_dwMark), VIDEO_FRAME_MARK);
        PutLE32(vh + offsetof(VideoFrameHeader, m_dwTime), sec);
        PutLE32(vh + offsetof(VideoFrameHeader, m_dwCodedLength), uint32_t(f.data.size()));
        PutFrameTitle(vh, TitleOf(ch));
        uint8_t* d = vh + offsetof(VideoFrameHeader, m_byFrameDesc);
        uint32_t size = uint32_t(f.data.size());
        d[0] = uint8_t(size);
        d[1] = uint8_t(size >> 8);
        d[2] = uint8_t(((size >> 16) & 0x0F) | ((f.key ? 0u : 1u) << 6));
        d[4] = uint8_t((cfg.video.height + 15) / 16);
        d[5] = uint8_t((cfg.video.width + 15) / 16);
        d[13] = 0; // progressive
        PutLE32(d + 20, sec);
        PutLE32(d + 24, usec);
        d[36] = uint8_t(ch & 0x0F);
    }

    void BuildAudioMessage(uint16_t mask, uint32_t index, std::vector<uint8_t>& msg)
    {
        int blocks = __builtin_popcount(mask);
        msg.assign(STREAM_HEADER_SIZE + AUDIO_BLOCK_SIZE * size_t(blocks), 0);
        int32_t offset;
        {
            std::lock_guard<std::mutex> g(scriptLock);
            offset = script.timeOffset;
        }
        auto now = std::chrono::system_clock::now().time_since_epoch();
        auto usecAll = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
        PutLE32(msg.data() + offsetof(StreamHeader, m_dwMarker), AUDIO_STREAM_MARKER);
        PutLE32(msg.data() + offsetof(StreamHeader, m_dwAudioMask), mask);
        PutLE32(msg.data() + offsetof(StreamHeader, m_dwAudioSec), uint32_t(usecAll / 1000000 + offset));
        PutLE32(msg.data() + offsetof(StreamHeader, m_dwAudioUsec), uint32_t(usecAll % 1000000));
        size_t at = STREAM_HEADER_SIZE;
        const size_t blocksPerLoop = 8000 / AUDIO_BLOCK_SIZE;
        for (int ch = 0; ch < 16; ++ch)
        {
            if (!(mask & (1u << ch)))
                continue;
            const std::vector<uint8_t>& tone = tones[size_t(ch)];
            std::memcpy(msg.data() + at, tone.data() + (index % blocksPerLoop) * AUDIO_BLOCK_SIZE,
                        AUDIO_BLOCK_SIZE);
            at += AUDIO_BLOCK_SIZE;
        }
    }
};

} // namespace zrsim
