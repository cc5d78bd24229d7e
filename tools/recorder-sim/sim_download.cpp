// Downloads from the recording catalogue: TRANS_ON_REQ answers the size of exactly the stream that
// TRANS_DATA_REQ then sends; TRANS_OFF_REQ stops it.
#include "sim_download.h"

#include "sim_session.h"

namespace zrsim
{

namespace
{

// Sizes, streams and stops downloads on request. A size request walks the catalogue and adds up
// the message lengths; a data request walks its span on a separate thread, building one message
// per recorded frame or audio entry and sending it under the script's hold, failure and pacing.
// The request handlers and that thread share one state object from the simulator's feature map,
// with the stop flag guarded by its lock and the totals atomic. A running stream is stopped and
// joined before another starts and when the session ends.
struct DownloadState
{
    std::mutex lock;
    std::condition_variable cv;
    std::thread thread;
    bool stop = false;
    std::atomic<uint64_t> messages{0};
    std::atomic<uint64_t> bytes{0};
};

// Creates the state on first use. The cast back from void relies on the "download" slot holding
// nothing but a DownloadState.
std::shared_ptr<DownloadState> StateOf(RecorderSim::Impl& sim)
{
    std::lock_guard<std::mutex> g(sim.featureLock);
    std::shared_ptr<void>& slot = sim.featureState["download"];
    if (!slot)
        slot = std::make_shared<DownloadState>();
    return std::static_pointer_cast<DownloadState>(slot);
}

struct Request
{
    uint16_t mask = 0;
    uint8_t kinds = 0;
    uint32_t start = 0;
    uint32_t end = 0;
};

// A payload shorter than 24 bytes is padded with zeros, so fields it lacks read as 0; bytes beyond
// 24 are ignored.
Request ReadRequest(const RequestRecord& rec)
{
    uint8_t p[24] = {};
    std::memcpy(p, rec.payload.data(), std::min<size_t>(24, rec.payload.size()));
    Request r;
    r.mask = uint16_t(LoadWord(p));
    r.kinds = p[4];
    r.start = LoadWord(p + 16);
    r.end = LoadWord(p + 20);
    return r;
}

// The loops whose frames are the coded pictures, or null for made-up bytes. The same answer for the size
// and for the stream: the loops are waited for when the simulator encodes them.
const std::vector<ChannelLoop>* PictureSource(RecorderSim::Impl& sim, const Script& s)
{
    if (!s.download.useVideoLoops || !sim.cfg.encodeVideo)
        return nullptr;
    sim.owner.WaitMediaReady(std::chrono::seconds(120));
    return sim.ReadyLoops();
}

size_t AudioMessageSize(uint16_t channels)
{
    return 64 + 4 + AUDIO_BLOCK_SIZE * size_t(__builtin_popcount(channels));
}

// Must add exactly the sizes that BuildDownloadVideo and BuildDownloadAudio give for the same
// walk, so each picture is fetched to learn its length.
uint64_t StreamBytes(RecorderSim::Impl& sim, const Script& s, const Request& r)
{
    const std::vector<ChannelLoop>* loops = PictureSource(sim, s);
    std::vector<uint8_t> coded;
    uint64_t total = 0;
    sim.cfg.catalog.Walk(
        sim.cfg.catalog.Span(r.mask, r.kinds, r.start, r.end),
        [&](const RecordedFrame& f)
        {
            bool key;
            RecordedFrameBytes(f, loops, s.download, coded, &key);
            total += VIDEO_FRAME_HEADER_SIZE + coded.size();
            return true;
        },
        [&](const RecordedAudio& a)
        {
            total += AudioMessageSize(a.channels);
            return true;
        });
    return total;
}

Script ScriptOf(RecorderSim::Impl& sim)
{
    std::lock_guard<std::mutex> g(sim.scriptLock);
    return sim.script;
}

// What one download has sent so far.
struct Progress
{
    std::chrono::steady_clock::time_point begin = std::chrono::steady_clock::now();
    uint64_t messages = 0;
    uint64_t bytes = 0;
    bool failed = false;
};

// Sends one data message, with the script's hold, failure and pacing. False ends the stream.
bool SendData(RecorderSim::Impl& sim, DownloadState& st, const std::vector<uint8_t>& msg, Progress& p)
{
    Script s = ScriptOf(sim);
    const auto heldFrom = std::chrono::steady_clock::now();
    bool bHeld = false;
    for (;;)
    {
        std::unique_lock<std::mutex> lk(st.lock);
        if (st.stop)
            return false;
        // Holds only at the exact count: with 3 the fourth message waits, with 0 the first. A
        // negative value or a different number lets the stream go on.
        if (s.download.holdAfterMessages < 0 || uint64_t(s.download.holdAfterMessages) != p.messages)
            break;
        bHeld = true;
        // Kept to 10 ms because a new hold value is seen only by reading the script again;
        // StopStream wakes the wait sooner.
        st.cv.wait_for(lk, std::chrono::milliseconds(10));
        lk.unlock();
        s = ScriptOf(sim);
    }
    // The pacing goes on from where the hold stopped it, not at once through the bytes the held time owed.
    if (bHeld)
        p.begin += std::chrono::steady_clock::now() - heldFrom;
    // With 3, three messages go out and the call for the fourth sends TRANS_ON_FAIL instead.
    if (s.download.failAfterMessages >= 0 && p.messages >= uint64_t(s.download.failAfterMessages))
    {
        p.failed = true;
        sim.Send(TRANS_ON_FAIL, BuildNack(s.download.failCode));
        return false;
    }
    if (s.download.bytesPerSecond > 0)
    {
        // The bytes already sent set the time: 100,000 bytes at 50,000 per second make the next
        // message due 2 s after begin. The first message has none before it and is due at once.
        const auto due = p.begin + std::chrono::microseconds(p.bytes * 1000000 / s.download.bytesPerSecond);
        std::unique_lock<std::mutex> lk(st.lock);
        st.cv.wait_until(lk, due, [&] { return st.stop; });
        if (st.stop)
            return false;
    }
    ++p.messages;
    p.bytes += msg.size();
    ++st.messages;
    st.bytes += msg.size();
    return sim.Send(TRANS_ON_DATA, msg);
}

void StreamLoop(RecorderSim::Impl& sim, std::shared_ptr<DownloadState> st, Request r)
{
    const Script s = ScriptOf(sim);
    const std::vector<ChannelLoop>* loops = PictureSource(sim, s);
    std::vector<uint8_t> coded, msg;
    Progress progress;
    bool done = sim.cfg.catalog.Walk(
        sim.cfg.catalog.Span(r.mask, r.kinds, r.start, r.end),
        [&](const RecordedFrame& f)
        {
            bool key;
            RecordedFrameBytes(f, loops, s.download, coded, &key);
            BuildDownloadVideo(f, coded, key, sim.cfg.video, sim.TitleOf(f.channel), msg);
            // Second 0 switches this off and a negative channel matches every channel. Byte 53 is
            // the low half of the sum.
            if (s.download.wrongMarkSecond != 0 && f.sec == s.download.wrongMarkSecond &&
                (s.download.wrongMarkChannel < 0 || s.download.wrongMarkChannel == f.channel))
                msg[53] ^= 0x5A; // the check value no longer matches the picture
            return SendData(sim, *st, msg, progress);
        },
        [&](const RecordedAudio& a)
        {
            BuildDownloadAudio(a, sim.tones, msg);
            return SendData(sim, *st, msg, progress);
        });
    // A stop can also arrive after the last message, when the walk has run to its end, so the flag
    // is read once more before TRANS_ON_DONE.
    bool stopped;
    {
        std::lock_guard<std::mutex> g(st->lock);
        stopped = st->stop;
    }
    if (done && !progress.failed && !stopped)
        sim.SendAck(TRANS_ON_DONE);
}

// The flag is set under the lock so that a waiting SendData cannot miss it, but the join runs
// without the lock, which the stream thread needs to get out. Clearing the flag before the join
// could let the old stream run on. Must not be called from the stream thread, which cannot join
// itself.
void StopStream(DownloadState& st)
{
    {
        std::lock_guard<std::mutex> g(st.lock);
        st.stop = true;
    }
    st.cv.notify_all();
    if (st.thread.joinable())
        st.thread.join();
    std::lock_guard<std::mutex> g(st.lock);
    st.stop = false;
}

} // namespace

// For the bytes 02 FF FF 01 AA 10 the steps are 3, 2 and 1, so 02, 01 and 10 are added and the sum
// is 0x13. A step is at least 1, so the loop ends; no bytes give 0.
uint16_t SimWatermarkSum(const uint8_t* data, size_t size)
{
    uint32_t sum = 0;
    for (size_t at = 0; at < size; at += 1 + (data[at] & 7))
        sum += data[at];
    return uint16_t(sum);
}

void RecordedFrameBytes(const RecordedFrame& f, const std::vector<ChannelLoop>* loops,
                        const Script::Download& d, std::vector<uint8_t>& out, bool* key)
{
    if (loops != nullptr && size_t(f.channel) < loops->size() && !(*loops)[size_t(f.channel)].frames.empty())
    {
        const ChannelLoop& loop = (*loops)[size_t(f.channel)];
        // The loop repeats under the recording: index 250 in a loop of 100 frames takes frame 50.
        const EncodedFrame& e = loop.frames[f.index % loop.frames.size()];
        out = e.data;
        *key = e.key;
        return;
    }
    *key = f.key;
    out.assign(std::max<size_t>(8, f.key ? d.keyFrameBytes : d.frameBytes), 0);
    out[3] = 1; // an Annex B start code, then a NAL header of the frame's type
    out[4] = f.key ? 0x65 : 0x41;
    // Setting the lowest bit keeps every filler byte non-zero, so no second start code can appear
    // inside the picture.
    for (size_t i = 5; i < out.size(); ++i)
        out[i] = uint8_t((f.index * 31u + uint32_t(f.channel) * 7u + i) | 1u);
}

void BuildDownloadVideo(const RecordedFrame& f, const std::vector<uint8_t>& coded, bool key,
                        const VideoFormat& fmt, const FrameTitle& title, std::vector<uint8_t>& msg)
{
    msg.assign(VIDEO_FRAME_HEADER_SIZE, 0);
    msg.insert(msg.end(), coded.begin(), coded.end());
    uint8_t* h = msg.data();
    PutLE32(h + 0, VIDEO_FRAME_MARK);
    PutLE32(h + 24, f.sec);
    PutLE32(h + 28, uint32_t(coded.size()));
    PutLE32(h + 40, f.segment ? f.segment->number : 0);
    PutLE32(h + 44, f.segment ? f.segment->kindChannels : 0);
    const int kind = f.segment ? f.segment->HighestKind() : 0;
    h[50] = uint8_t(kind < 0 ? 0 : kind);
    const uint16_t mark = SimWatermarkSum(coded.data(), coded.size());
    h[51] = 2;
    h[53] = uint8_t(mark);
    h[54] = uint8_t(mark >> 8);
    PutLE32(h + 84, f.usec);
    PutFrameTitle(h, title);
    uint8_t* d = h + FRAME_DESC_OFFSET;
    const uint32_t size = uint32_t(coded.size());
    // The description holds 20 bits of the length, and bit 6 of the third byte marks a frame that
    // is not a key frame: 0x12345 gives 45 23 01 for a key frame, 45 23 41 otherwise.
    d[0] = uint8_t(size);
    d[1] = uint8_t(size >> 8);
    d[2] = uint8_t(((size >> 16) & 0x0F) | ((key ? 0u : 1u) << 6));
    // Picture size in blocks of 16, rounded up: a height of 1080 gives 68.
    d[4] = uint8_t((fmt.height + 15) / 16);
    d[5] = uint8_t((fmt.width + 15) / 16);
    PutLE32(d + 20, f.sec);
    PutLE32(d + 24, f.usec);
    d[36] = uint8_t(f.channel & 0x0F);
}

void BuildDownloadAudio(const RecordedAudio& a, const std::vector<std::vector<uint8_t>>& tones,
                        std::vector<uint8_t>& msg)
{
    const size_t blocks = size_t(__builtin_popcount(a.channels));
    msg.assign(64 + 4 + AUDIO_BLOCK_SIZE * blocks, 0);
    PutLE32(msg.data() + 24, a.sec);
    PutLE32(msg.data() + 28, uint32_t(4 + AUDIO_BLOCK_SIZE * blocks));
    PutLE32(msg.data() + 40, a.sec);
    PutLE32(msg.data() + 44, a.usec);
    PutLE32(msg.data() + 48, a.channels);
    size_t at = 68;
    const size_t blocksPerLoop = 8000 / AUDIO_BLOCK_SIZE;
    // Counts 40 ms blocks, 25 to the second, so the place in the one-second tone follows the
    // recorded time: 120,000 microseconds give block 3, at byte 960.
    const size_t tick = size_t(a.sec) * 25 + a.usec / 40000;
    for (int ch = 0; ch < 16; ++ch)
    {
        if (!(a.channels & (1u << ch)))
            continue;
        if (size_t(ch) < tones.size() && !tones[size_t(ch)].empty())
            std::memcpy(msg.data() + at, tones[size_t(ch)].data() + (tick % blocksPerLoop) * AUDIO_BLOCK_SIZE,
                        AUDIO_BLOCK_SIZE);
        // Advances for a channel without a tone too, leaving its block zero, so the blocks stay in
        // mask order.
        at += AUDIO_BLOCK_SIZE;
    }
}

bool HandleDownloadRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* /*pKeep*/)
{
    switch (rec.command)
    {
    case TRANS_ON_REQ:
    {
        // Whole KB of the message bytes, as the client's progress counts what arrives (bytes >> 10): a
        // download that delivers what was announced ends with its bar full.
        const uint64_t bytes = StreamBytes(sim, s, ReadRequest(rec));
        const uint64_t kb = s.download.sizeOverrideKB >= 0 ? uint64_t(s.download.sizeOverrideKB) : bytes / 1024;
        sim.SendU32(TRANS_ON_ACK, uint32_t(std::min<uint64_t>(kb, 0xFFFFFFFFu)));
        return true;
    }
    case TRANS_DATA_REQ:
    {
        std::shared_ptr<DownloadState> st = StateOf(sim);
        // The old thread has to be joined first: assigning to a std::thread that is still joinable
        // ends the program.
        StopStream(*st);
        const Request r = ReadRequest(rec);
        st->thread = std::thread([&sim, st, r] { StreamLoop(sim, st, r); });
        return true;
    }
    case TRANS_OFF_REQ:
        StopStream(*StateOf(sim));
        // Sent after the join, so no data message of the stopped download follows it.
        sim.SendAck(TRANS_OFF_ACK);
        return true;
    default:
        return false;
    }
}

void EndDownloadSession(RecorderSim::Impl& sim)
{
    StopStream(*StateOf(sim));
}

bool RunDownloadCommand(RecorderSim& sim, const std::string& line, std::string& error)
{
    return RunNumberOrOffCommand(
        sim, line, "download-hold", [](Script& s) -> int32_t& { return s.download.holdAfterMessages; },
        "usage: download-hold N|off (N: the data messages a download sends before it waits)", error);
}

uint64_t RecorderSim::DownloadMessagesSent() const
{
    return m_impl ? StateOf(*m_impl)->messages.load() : 0;
}

uint64_t RecorderSim::DownloadBytesSent() const
{
    return m_impl ? StateOf(*m_impl)->bytes.load() : 0;
}

} // namespace zrsim
