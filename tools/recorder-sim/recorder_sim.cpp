// The recorder simulator's server: listener, one client session at a time, request handling, live streams
// (the state and handlers are in sim_session.h).
#include "sim_session.h"

namespace zrsim
{

// Word 0 carries the low 9 bits of the command from bit 7 up, with the sound flag in bit 3:
// command 5 with audio gives 5 << 7 = 640, plus 8 = 648. Word 1 holds the last-fragment flag and
// the payload size together.
std::vector<uint8_t> RecorderSim::BuildPacket(uint16_t command, const uint8_t* payload, size_t size,
                                              bool lastFlag, bool audio, uint32_t word3)
{
    // A longer payload is cut to the limit without an error, so a caller with more to send has to
    // split it into several packets first.
    size = std::min(size, MAX_PAYLOAD_SIZE);
    std::vector<uint8_t> out(PACKET_HEADER_SIZE + size);
    StoreWord(&out[0], (uint32_t(command & 0x1FF) << 7) | (audio ? 8u : 0u));
    StoreWord(&out[4], (lastFlag ? FLAG_LAST_FRAGMENT_WORD : 0u) | uint32_t(size));
    StoreWord(&out[8], 0);
    StoreWord(&out[12], word3);
    // With an empty payload the vector ends right after the header, so there is no element to take
    // the address of, and payload may be null.
    if (size > 0)
        std::memcpy(&out[PACKET_HEADER_SIZE], payload, size);
    return out;
}

// ---------------------------------------------------------------------------------------------------------

RecorderSim::RecorderSim() : RecorderSim(SimConfig{}) {}

RecorderSim::RecorderSim(SimConfig config) : m_config(std::move(config)) {}

RecorderSim::~RecorderSim()
{
    // The threads must be joined before their std::thread objects go, since destroying a joinable
    // one ends the process.
    Stop();
}

bool RecorderSim::Start()
{
    // A second Start on a running simulator changes nothing and reports success.
    if (m_impl)
        return true;
    // The configuration is checked before the Impl exists, so a refused one leaves the simulator
    // in its stopped state, and the other methods go on treating it as not started.
    const SimConfig& c = m_config;
    if (c.channels != 4 && c.channels != 7 && c.channels != 8 && c.channels != 16)
    {
        m_error = "channel count must be 4, 7, 8 or 16";
        return false;
    }
    if (c.video.width < 64 || c.video.height < 64 || c.video.width > 4080 || c.video.height > 4080 ||
        c.video.width % 2 != 0 || c.video.height % 2 != 0)
    {
        m_error = "picture size must be even, from 64x64 to 4080x4080";
        return false;
    }
    if (c.video.fps < 1 || c.video.fps > 60)
    {
        m_error = "frame rate must be 1..60";
        return false;
    }
    if (c.encodeVideo && !HaveX264())
    {
        m_error = "libavcodec has no libx264 encoder: the simulator needs FFmpeg built with libx264 "
                  "(Debian: libavcodec59 with libx264-164)";
        return false;
    }
    if (m_config.catalog.Empty() && m_config.demoCatalog)
    {
        // The demo recordings end at the recorder's clock, which is the real time shifted by the
        // script's timeOffset.
        const uint32_t now = UnixNow(m_config.script.timeOffset);
        // MakeDemo replaces the whole catalogue object, so the frame rate set in the configuration
        // is kept aside and put back.
        const int fps = m_config.catalog.fps;
        m_config.catalog = RecordingCatalog::MakeDemo(now, c.channels);
        m_config.catalog.fps = fps;
    }
    m_impl = std::make_unique<Impl>(*this);
    Impl& im = *m_impl;
    for (int ch = 0; ch < 16; ++ch)
        im.tones.push_back(MakeToneLoop(ch));
    // Listening is set up on the caller's thread, so a port that cannot be bound is reported by
    // Start itself. No thread runs yet at this point, so the Impl can simply be dropped, once a
    // socket that was already opened is closed.
    if (!im.Listen(m_error))
    {
        if (im.listenFd >= 0)
            ::close(im.listenFd);
        m_impl.reset();
        return false;
    }
    if (c.encodeVideo)
    {
        im.encodeThread = std::thread(
            [&im]
            {
                // The loops are built in locals without mediaLock, so WaitMediaReady and Loop are
                // not blocked during a long encode. The lock is taken just to publish the result
                // together with its state.
                std::vector<ChannelLoop> loops;
                std::string err;
                bool ok = EncodeLoops(im.cfg.channels, im.cfg.video, im.cfg.encodeThreads, loops, err,
                                      &im.stopping);
                {
                    std::lock_guard<std::mutex> g(im.mediaLock);
                    if (ok)
                    {
                        im.loops = std::move(loops);
                        im.media = Impl::Media::Ready;
                    }
                    else
                    {
                        // The error stays in the Impl rather than going to m_error, which this
                        // thread must not write while a caller may be reading it through error().
                        // WaitMediaReady copies it over on the caller's thread.
                        im.mediaError = err;
                        im.media = Impl::Media::Failed;
                    }
                }
                im.mediaCv.notify_all();
            });
    }
    else
    {
        // No other thread exists yet, so no lock is needed. Leaving the Pending state makes
        // WaitMediaReady return false at once instead of waiting for its time-out.
        im.media = Impl::Media::None;
    }
    // Started last, so that the listening socket and the tones are in place before the first
    // client is served.
    im.acceptThread = std::thread([&im] { im.AcceptLoop(); });
    return true;
}

void RecorderSim::Stop()
{
    if (!m_impl)
        return;
    Impl& im = *m_impl;
    // Set before the client is closed, so that a thread woken by the end of the session already
    // finds the flag.
    im.stopping = true;
    CloseClient();
    if (im.acceptThread.joinable())
        im.acceptThread.join();
    if (im.encodeThread.joinable())
        im.encodeThread.join();
    // Closed after the joins: while the accept thread still ran, the descriptor's number could be
    // given to another file under its hands.
    if (im.listenFd >= 0)
        ::close(im.listenFd);
    m_impl.reset();
}

uint16_t RecorderSim::port() const
{
    return m_impl ? m_impl->boundPort : 0;
}

bool RecorderSim::WaitMediaReady(std::chrono::milliseconds timeout)
{
    if (!m_impl)
        return false;
    Impl& im = *m_impl;
    std::unique_lock<std::mutex> lk(im.mediaLock);
    // Waits for any outcome, not just success, so a failed encode ends the wait early.
    im.mediaCv.wait_for(lk, timeout, [&] { return im.media != Impl::Media::Pending; });
    if (im.media == Impl::Media::Failed)
        m_error = im.mediaError;
    return im.media == Impl::Media::Ready;
}

const ChannelLoop* RecorderSim::Loop(int channel) const
{
    if (!m_impl)
        return nullptr;
    std::lock_guard<std::mutex> g(m_impl->mediaLock);
    if (m_impl->media != Impl::Media::Ready || channel < 0 || size_t(channel) >= m_impl->loops.size())
        return nullptr;
    // The pointer leads into the Impl, so it must not be used after Stop.
    return &m_impl->loops[size_t(channel)];
}

std::vector<RequestRecord> RecorderSim::requests() const
{
    if (!m_impl)
        return {};
    std::lock_guard<std::mutex> g(m_impl->logLock);
    return m_impl->log;
}

std::vector<RequestRecord> RecorderSim::RequestsOf(uint16_t command) const
{
    std::vector<RequestRecord> out;
    // requests() returns a copy that lives as long as the loop, so moving records out of it leaves
    // the log untouched.
    for (RequestRecord& r : requests())
        if (r.command == command)
            out.push_back(std::move(r));
    return out;
}

void RecorderSim::ClearRequests()
{
    if (!m_impl)
        return;
    std::lock_guard<std::mutex> g(m_impl->logLock);
    m_impl->log.clear();
    // Both counts start again together: after a clear, WaitForRequest and WaitForHandled with
    // count 1 wait for a new request, not an earlier one.
    m_impl->handled.clear();
}

bool RecorderSim::WaitForRequest(uint16_t command, std::chrono::milliseconds timeout, size_t count) const
{
    if (!m_impl)
        return false;
    std::unique_lock<std::mutex> lk(m_impl->logLock);
    return m_impl->logCv.wait_for(lk, timeout,
                                  [&]
                                  {
                                      // The log is counted afresh at each wake-up, so requests
                                      // that came before the call count too, and a ClearRequests
                                      // during the wait lowers the number.
                                      size_t n = 0;
                                      for (const RequestRecord& r : m_impl->log)
                                          n += r.command == command;
                                      return n >= count;
                                  });
}

bool RecorderSim::WaitForHandled(uint16_t command, std::chrono::milliseconds timeout, size_t count) const
{
    if (!m_impl)
        return false;
    std::unique_lock<std::mutex> lk(m_impl->logLock);
    return m_impl->logCv.wait_for(lk, timeout, [&] { return m_impl->handled[command] >= count; });
}

bool RecorderSim::connected() const
{
    if (!m_impl)
        return false;
    std::lock_guard<std::mutex> g(m_impl->stateLock);
    return m_impl->isConnected;
}

bool RecorderSim::loggedIn() const
{
    if (!m_impl)
        return false;
    std::lock_guard<std::mutex> g(m_impl->stateLock);
    return m_impl->isLoggedIn;
}

int RecorderSim::connectionsServed() const
{
    if (!m_impl)
        return 0;
    std::lock_guard<std::mutex> g(m_impl->stateLock);
    return m_impl->served;
}

bool RecorderSim::WaitForClient(std::chrono::milliseconds timeout) const
{
    if (!m_impl)
        return false;
    std::unique_lock<std::mutex> lk(m_impl->stateLock);
    // Looks at the present state, not at the event: a client already connected satisfies it at
    // once, while one that came and went before this thread woke can be missed.
    return m_impl->stateCv.wait_for(lk, timeout, [&] { return m_impl->isConnected; });
}

bool RecorderSim::WaitForDisconnect(std::chrono::milliseconds timeout) const
{
    if (!m_impl)
        return false;
    std::unique_lock<std::mutex> lk(m_impl->stateLock);
    // True at once when no client is connected, even if none ever was; wait for the client first
    // when its leaving is what matters.
    return m_impl->stateCv.wait_for(lk, timeout, [&] { return !m_impl->isConnected; });
}

uint64_t RecorderSim::VideoMessagesSent(int channel) const
{
    if (!m_impl || channel < 0 || channel > 15)
        return 0;
    return m_impl->videoSent[channel].load();
}

uint64_t RecorderSim::AudioMessagesSent() const
{
    return m_impl ? m_impl->audioSent.load() : 0;
}

namespace
{
// The live stream's periods still allowed (a counter of Impl: the video's or the sound's): at 0 it holds; n
// more let go; -1 without a limit. The stream thread takes liveLock through a whole period, so a change here
// falls between two periods.
void HoldLive(RecorderSim::Impl& impl, int64_t RecorderSim::Impl::*left)
{
    std::lock_guard<std::mutex> g(impl.liveLock);
    impl.*left = 0;
}

void AllowLive(RecorderSim::Impl& impl, int64_t RecorderSim::Impl::*left, int64_t n)
{
    {
        std::lock_guard<std::mutex> g(impl.liveLock);
        // Steps add up: with 2 periods left, 3 more make 5. Without a limit (-1) the count starts
        // from 0, so 3 then means a hold after 3 periods. A negative n lifts the limit.
        impl.*left = n < 0 ? -1 : std::max<int64_t>(impl.*left, 0) + n;
    }
    impl.liveCv.notify_all();
}
} // namespace

uint64_t RecorderSim::HoldLiveStream()
{
    if (!m_impl)
        return 0;
    // Taking liveLock waits for a period in progress to finish, so the count read next includes
    // it.
    HoldLive(*m_impl, &Impl::liveFramesLeft);
    return m_impl->livePeriods.load();
}

void RecorderSim::LetLiveFrames(uint64_t n)
{
    if (m_impl)
        AllowLive(*m_impl, &Impl::liveFramesLeft, (int64_t)n);
}

void RecorderSim::ResumeLiveStream()
{
    if (m_impl)
        AllowLive(*m_impl, &Impl::liveFramesLeft, -1);
}

void RecorderSim::HoldLiveAudio()
{
    if (m_impl)
        HoldLive(*m_impl, &Impl::liveAudioLeft);
}

void RecorderSim::LetLiveAudio(uint64_t n)
{
    if (m_impl)
        AllowLive(*m_impl, &Impl::liveAudioLeft, (int64_t)n);
}

void RecorderSim::ResumeLiveAudio()
{
    if (m_impl)
        AllowLive(*m_impl, &Impl::liveAudioLeft, -1);
}

uint64_t RecorderSim::LiveFramePeriods() const
{
    return m_impl ? m_impl->livePeriods.load() : 0;
}

void RecorderSim::UpdateScript(const std::function<void(Script&)>& change)
{
    if (!m_impl)
    {
        change(m_config.script);
        return;
    }
    // The lock is held while change runs, so the callback must not call script() or UpdateScript
    // itself: the mutex is not recursive and the thread would block on itself.
    std::lock_guard<std::mutex> g(m_impl->scriptLock);
    change(m_impl->script);
}

Script RecorderSim::script() const
{
    if (!m_impl)
        return m_config.script;
    std::lock_guard<std::mutex> g(m_impl->scriptLock);
    return m_impl->script;
}

void RecorderSim::SetVideoLoss(int channel, bool loss)
{
    if (!m_impl)
    {
        // Before Start just the mask changes, as there is no client to tell. Channel 3 sets bit
        // 0x0008, or clears it with the mask 0xFFF7; a channel outside 0..15 is ignored.
        if (channel >= 0 && channel < 16)
        {
            if (loss)
                m_config.script.videoLossMask |= uint16_t(1u << channel);
            else
                m_config.script.videoLossMask &= uint16_t(~(1u << channel));
        }
        return;
    }
    m_impl->SetVideoLoss(channel, loss);
}

bool RecorderSim::SendMessage(uint16_t command, const std::vector<uint8_t>& payload, size_t fragmentSize,
                              bool lastFlag)
{
    if (!m_impl)
        return false;
    // Held for the whole message, so that no other sender using this lock can put a packet between
    // its fragments.
    std::lock_guard<std::mutex> g(m_impl->sendLock);
    return m_impl->WriteMessageLocked(command, payload.data(), payload.size(), fragmentSize, lastFlag, 0);
}

bool RecorderSim::SendPacketWords(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3,
                                  const std::vector<uint8_t>& payload)
{
    // Header and payload are joined in one buffer so that SendRaw sends them under a single hold
    // of sendLock.
    std::vector<uint8_t> bytes(PACKET_HEADER_SIZE);
    StoreWord(&bytes[0], w0);
    StoreWord(&bytes[4], w1);
    StoreWord(&bytes[8], w2);
    StoreWord(&bytes[12], w3);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return SendRaw(bytes);
}

bool RecorderSim::SendRaw(const std::vector<uint8_t>& bytes)
{
    if (!m_impl)
        return false;
    std::lock_guard<std::mutex> g(m_impl->sendLock);
    if (m_impl->clientFd < 0)
        return false;
    return SendAll(m_impl->clientFd, bytes.data(), bytes.size());
}

bool RecorderSim::SendInPieces(const std::vector<uint8_t>& bytes, size_t pieceSize, std::chrono::milliseconds pause)
{
    // A piece size of 0 would never move the loop forward.
    if (!m_impl || pieceSize == 0)
        return false;
    // Kept through the pauses as well, so the recorder's other messages wait until the last piece
    // is out. Ten bytes in pieces of 4 go as 4, 4 and 2, with a pause after each.
    std::lock_guard<std::mutex> g(m_impl->sendLock);
    for (size_t i = 0; i < bytes.size(); i += pieceSize)
    {
        // The descriptor is looked at again for each piece, and the rest is given up once the
        // client is gone or a send fails.
        if (m_impl->clientFd < 0 || !SendAll(m_impl->clientFd, bytes.data() + i, std::min(pieceSize, bytes.size() - i)))
            return false;
        std::this_thread::sleep_for(pause);
    }
    return true;
}

void RecorderSim::CloseClient()
{
    if (!m_impl)
        return;
    // Uses fdLock instead of sendLock, so a sender that is in the middle of a long SendInPieces
    // does not hold up the closing.
    std::lock_guard<std::mutex> g(m_impl->fdLock);
    if (m_impl->shutFd >= 0)
    {
        ::shutdown(m_impl->shutFd, SHUT_WR);
        // The socket is just shut down for sending here and its descriptor stays open; this flag
        // marks the session as ended.
        m_impl->endSession = true;
    }
}

} // namespace zrsim
