// Remote playback from the recording catalogue: PLAY_ON_REQ / PLAY_EVENT_REQ start it, PLAY_DATA_REQ grants
// credit, PLAY_PAUSE, PLAY_FORWARD and PLAY_BACKWARD steer it, PLAY_STEP_FORWARD and PLAY_STEP_BACKWARD move
// it to the next or previous event, PLAY_CHANNEL_CHANGE narrows it, RPLAY_STOP ends it.
//
// The stream: at level 1 forward every frame of every played channel, second after second, with the sound
// of each 40 ms before the frames of that time; at forward levels 2 to 6 and at every backward level only
// the key frame (the first frame) of each second, going backward in descending time. Gaps in the recording
// are skipped; past the end (or before the start, going backward) PLAY_ON_DONE follows once. Every video
// message takes one credit; audio takes none (it rides between the frames). A direction request with a
// position record moves to that second (forward: level 1, backward: level -2) and starts the credit from
// nothing, as the client has thrown away what it held (or, scripted, keeps what it had not spent yet); a
// header-only request steps the level.
#include "sim_download.h"
#include "sim_playback.h"
#include "sim_session.h"
#include "time_code.h"

#include <cstdlib>
#include <sstream>
#include <string>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

namespace zrsim
{

namespace
{

struct PlaybackState
{
    std::mutex lock;
    std::condition_variable cv;
    std::thread thread;
    bool quit = false;   // the streaming thread ends
    bool active = false; // a playback runs
    bool paused = false;
    bool done = false;    // PLAY_ON_DONE sent; waits for a new position
    bool eventPlay = false; // asked for as one event (PLAY_EVENT_REQ): it ends with that event
    bool sending = false; // an item was taken and is not yet sent: a stop waits for it
    int level = 1;
    int64_t credit = 0;
    uint16_t mask = 0;
    uint32_t first = 0; // the recording span of the playback
    uint32_t last = 0;
    uint32_t sec = 0;   // the second being sent
    size_t next = 0;    // the next item of that second
    uint64_t moves = 0; // raised by every position change: the thread rebuilds its second
    std::atomic<uint64_t> video{0};
    std::atomic<uint64_t> audio{0};
    std::atomic<uint64_t> stops{0}; // RPLAY_STOPs answered
};

std::shared_ptr<PlaybackState> StateOf(RecorderSim::Impl& sim)
{
    std::lock_guard<std::mutex> g(sim.featureLock);
    std::shared_ptr<void>& slot = sim.featureState["playback"];
    if (!slot)
        slot = std::make_shared<PlaybackState>();
    return std::static_pointer_cast<PlaybackState>(slot);
}

Script ScriptOf(RecorderSim::Impl& sim)
{
    std::lock_guard<std::mutex> g(sim.scriptLock);
    return sim.script;
}

// ---- pictures with their recorded time ---------------------------------------------------------------------

void FillYuv(AVFrame* f, const CodeRect& r, uint8_t y)
{
    for (int row = r.y0; row < r.y1; ++row)
        std::memset(f->data[0] + size_t(row) * size_t(f->linesize[0]) + size_t(r.x0), y, size_t(r.x1 - r.x0));
    for (int row = r.y0 / 2; row < (r.y1 + 1) / 2; ++row)
    {
        std::memset(f->data[1] + size_t(row) * size_t(f->linesize[1]) + size_t(r.x0 / 2), 128,
                    size_t((r.x1 + 1) / 2 - r.x0 / 2));
        std::memset(f->data[2] + size_t(row) * size_t(f->linesize[2]) + size_t(r.x0 / 2), 128,
                    size_t((r.x1 + 1) / 2 - r.x0 / 2));
    }
}

// An encoder of single pictures: every picture is a key frame with its parameter sets.
class StillEncoder
{
public:
    ~StillEncoder()
    {
        av_packet_free(&m_pkt);
        av_frame_free(&m_frame);
        avcodec_free_context(&m_ctx);
    }

    bool Open(const VideoFormat& fmt)
    {
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (codec == nullptr)
            return false;
        m_fmt = fmt;
        m_ctx = avcodec_alloc_context3(codec);
        m_frame = av_frame_alloc();
        m_pkt = av_packet_alloc();
        if (m_ctx == nullptr || m_frame == nullptr || m_pkt == nullptr)
            return false;
        m_ctx->width = fmt.width;
        m_ctx->height = fmt.height;
        m_ctx->pix_fmt = AV_PIX_FMT_YUV420P;
        m_ctx->time_base = AVRational{1, 25};
        m_ctx->gop_size = 1;
        m_ctx->max_b_frames = 0;
        m_ctx->thread_count = 1;
        AVDictionary* opts = nullptr;
        av_dict_set(&opts, "preset", "ultrafast", 0);
        av_dict_set(&opts, "tune", "zerolatency", 0);
        av_dict_set(&opts, "x264-params", "repeat-headers=1:annexb=1:keyint=1:scenecut=0:bframes=0", 0);
        const int err = avcodec_open2(m_ctx, codec, &opts);
        av_dict_free(&opts);
        if (err < 0)
            return false;
        m_frame->format = AV_PIX_FMT_YUV420P;
        m_frame->width = fmt.width;
        m_frame->height = fmt.height;
        return av_frame_get_buffer(m_frame, 0) >= 0;
    }

    // The channel's test picture with the time code of the frame.
    bool Encode(const RecordedFrame& f, int fps, std::vector<uint8_t>& out)
    {
        if (av_frame_make_writable(m_frame) < 0)
            return false;
        const int slot = fps > 0 ? int(uint64_t(f.usec) * uint64_t(fps) / 1000000u) : 0;
        PaintTestPicture(f.channel, int(f.index), m_fmt, m_frame->data[0], m_frame->linesize[0], m_frame->data[1],
                         m_frame->linesize[1], m_frame->data[2], m_frame->linesize[2]);
        FillYuv(m_frame, TimeCodeMargin(m_fmt.width, m_fmt.height), 126);
        const uint32_t value = TimeCodeValue(f.sec, slot);
        for (int bit = 0; bit < kTimeCodeBits; ++bit)
        {
            const bool one = (value >> (kTimeCodeBits - 1 - bit)) & 1;
            FillYuv(m_frame, TimeCodeBlockRect(bit, m_fmt.width, m_fmt.height), one ? 235 : 16);
        }
        m_frame->pts = m_pts++;
        m_frame->pict_type = AV_PICTURE_TYPE_I;
        if (avcodec_send_frame(m_ctx, m_frame) < 0)
            return false;
        if (avcodec_receive_packet(m_ctx, m_pkt) < 0)
            return false;
        out.assign(m_pkt->data, m_pkt->data + m_pkt->size);
        av_packet_unref(m_pkt);
        return true;
    }

private:
    VideoFormat m_fmt;
    AVCodecContext* m_ctx = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_pkt = nullptr;
    int64_t m_pts = 0;
};

// ---- the stream in its order ----------------------------------------------------------------------------------

// One message of a second: a frame, or a 40 ms audio tick.
struct Item
{
    bool isAudio = false;
    RecordedFrame frame;
    RecordedAudio audio;
};

const CatalogSegment* SegmentAt(const RecordingCatalog& cat, uint32_t t)
{
    for (const CatalogSegment& s : cat.Segments())
    {
        if (s.start <= t && t <= s.end)
            return &s;
    }
    return nullptr;
}

// The next second with recordings from t in the direction (t itself when it has some); false past the span.
bool FindSecond(const RecordingCatalog& cat, uint16_t mask, uint32_t first, uint32_t last, bool forward,
                uint32_t* t)
{
    if (*t < first)
    {
        if (!forward)
            return false;
        *t = first;
    }
    if (*t > last)
    {
        if (forward)
            return false;
        *t = last;
    }
    const std::vector<CatalogSegment>& segs = cat.Segments();
    if (forward)
    {
        for (const CatalogSegment& s : segs)
        {
            if ((s.channels & mask) == 0 || s.end < *t)
                continue;
            const uint32_t at = std::max(*t, s.start);
            if (at > last)
                return false;
            *t = at;
            return true;
        }
        return false;
    }
    for (auto it = segs.rbegin(); it != segs.rend(); ++it)
    {
        if ((it->channels & mask) == 0 || it->start > *t)
            continue;
        const uint32_t at = std::min(*t, it->end);
        if (at < first)
            return false;
        *t = at;
        return true;
    }
    return false;
}

// The messages of second t at a level, in stream order.
std::vector<Item> ItemsOf(const RecordingCatalog& cat, uint16_t mask, uint32_t t, int level, bool withAudio)
{
    std::vector<Item> items;
    const CatalogSegment* seg = SegmentAt(cat, t);
    if (seg == nullptr)
        return items;
    const uint16_t channels = seg->channels & mask;
    const int fps = std::max(1, cat.fps);
    const int slots = level == 1 ? fps : 1;
    const bool audio = level == 1 && withAudio && seg->audio;
    int tick = 0;
    for (int slot = 0; slot < slots; ++slot)
    {
        const uint32_t slotUsec = uint32_t(uint64_t(slot) * 1000000u / uint32_t(fps));
        const uint32_t nextUsec = uint32_t(uint64_t(slot + 1) * 1000000u / uint32_t(fps));
        for (; audio && tick < 25 && uint32_t(tick) * 40000u < (slot + 1 == slots ? 1000000u : nextUsec); ++tick)
        {
            Item a;
            a.isAudio = true;
            a.audio.sec = t;
            a.audio.usec = uint32_t(tick) * 40000u;
            a.audio.channels = channels;
            a.audio.segment = seg;
            items.push_back(a);
        }
        for (int ch = 0; ch < 16; ++ch)
        {
            if (!(channels & (1u << ch)))
                continue;
            Item v;
            v.frame.sec = t;
            v.frame.usec = slotUsec;
            v.frame.channel = ch;
            v.frame.index = (t - seg->start) * uint32_t(fps) + uint32_t(slot);
            v.frame.key = slot == 0;
            v.frame.segment = seg;
            items.push_back(v);
        }
    }
    return items;
}

// The playback audio message: a StreamHeader with the audio marker and one block per channel.
void BuildPlayAudio(const RecordedAudio& a, const std::vector<std::vector<uint8_t>>& tones,
                    std::vector<uint8_t>& msg)
{
    const size_t blocks = size_t(__builtin_popcount(a.channels));
    msg.assign(STREAM_HEADER_SIZE + AUDIO_BLOCK_SIZE * blocks, 0);
    PutLE32(msg.data() + 16, AUDIO_STREAM_MARKER);
    PutLE32(msg.data() + 36, a.channels);
    PutLE32(msg.data() + 40, a.sec);
    PutLE32(msg.data() + 44, a.usec);
    size_t at = STREAM_HEADER_SIZE;
    const size_t blocksPerLoop = 8000 / AUDIO_BLOCK_SIZE;
    const size_t tick = size_t(a.sec) * 25 + a.usec / 40000;
    for (int ch = 0; ch < 16; ++ch)
    {
        if (!(a.channels & (1u << ch)))
            continue;
        if (size_t(ch) < tones.size() && !tones[size_t(ch)].empty())
            std::memcpy(msg.data() + at, tones[size_t(ch)].data() + (tick % blocksPerLoop) * AUDIO_BLOCK_SIZE,
                        AUDIO_BLOCK_SIZE);
        at += AUDIO_BLOCK_SIZE;
    }
}

// The streaming thread's own things.
struct Streamer
{
    Streamer(RecorderSim::Impl& s, std::shared_ptr<PlaybackState> state) : sim(s), st(std::move(state)) {}

    RecorderSim::Impl& sim;
    std::shared_ptr<PlaybackState> st;
    std::unique_ptr<StillEncoder> encoder;
    const std::vector<ChannelLoop>* loops = nullptr;
    std::vector<Item> items;
    uint64_t builtFor = ~0ull; // the position (moves) the items were built for
    uint32_t builtSec = 0;
    int builtLevel = 0;
    uint64_t videoSent = 0;
    std::vector<uint8_t> coded, msg;

    void Prepare(const Script& s)
    {
        if (!sim.cfg.encodeVideo)
            return;
        sim.owner.WaitMediaReady(std::chrono::seconds(120));
        loops = sim.ReadyLoops();
        if (s.playback.timeCode)
        {
            encoder = std::make_unique<StillEncoder>();
            if (!encoder->Open(sim.cfg.video))
                encoder.reset();
        }
    }

    // The message of a frame (in msg): the time-coded picture where the encoder makes one, else the recorded
    // frame's bytes.
    void BuildVideo(const RecordedFrame& f, const Script& s)
    {
        bool key = f.key;
        if (!(encoder && encoder->Encode(f, sim.cfg.catalog.fps, coded)))
            RecordedFrameBytes(f, loops, s.download, coded, &key);
        else
            key = true;
        BuildDownloadVideo(f, coded, key, sim.cfg.video, sim.TitleOf(f.channel), msg);
        if (s.playback.badTitleCrcChannel == f.channel)
            PutLE32(msg.data() + 92, 0xBAD0C0DEu);
        if (s.playback.badLengthAt >= 0 && uint64_t(s.playback.badLengthAt) == videoSent)
            PutLE32(msg.data() + 28, uint32_t(coded.size() + 4096));
    }

    // One step of the stream under the state lock: the next item to send, or none (then waits).
    bool Next(Item* out, const Script& s)
    {
        PlaybackState& p = *st;
        if (!p.active || p.paused || p.done || s.playback.holdStream || s.silence ||
            (p.credit <= 0 && !s.playback.ignoreCredit))
            return false;
        const bool forward = p.level > 0;
        for (int guard = 0; guard < 4; ++guard)
        {
            if (builtFor != p.moves || builtSec != p.sec || builtLevel != p.level)
            {
                uint32_t t = p.sec;
                if (!FindSecond(sim.cfg.catalog, p.mask, p.first, p.last, forward, &t))
                {
                    p.done = true;
                    return false;
                }
                p.sec = t;
                items = ItemsOf(sim.cfg.catalog, p.mask, t, p.level, true);
                builtFor = p.moves;
                builtSec = p.sec;
                builtLevel = p.level;
                if (p.next > items.size())
                    p.next = 0;
            }
            if (p.next < items.size())
            {
                *out = items[p.next++];
                return true;
            }
            // The second is over: the next one in the direction.
            p.next = 0;
            if (forward)
            {
                if (p.sec == UINT32_MAX)
                {
                    p.done = true;
                    return false;
                }
                ++p.sec;
            }
            else
            {
                if (p.sec == 0)
                {
                    p.done = true;
                    return false;
                }
                --p.sec;
            }
        }
        return false;
    }

    void Run()
    {
        Script s = ScriptOf(sim);
        Prepare(s);
        PlaybackState& p = *st;
        for (;;)
        {
            Item item;
            bool sendDone = false;
            {
                std::unique_lock<std::mutex> lk(p.lock);
                for (;;)
                {
                    if (p.quit)
                        return;
                    s = ScriptOf(sim);
                    const bool wasDone = p.done;
                    if (Next(&item, s))
                        break;
                    if (p.done && !wasDone && p.active)
                    {
                        sendDone = true;
                        break;
                    }
                    p.cv.wait_for(lk, std::chrono::milliseconds(20));
                }
                if (!sendDone && !item.isAudio)
                    --p.credit;
                p.sending = !sendDone;
            }
            if (sendDone)
            {
                sim.SendAck(PLAY_ON_DONE);
                continue;
            }
            SendItem(item, s);
            {
                std::lock_guard<std::mutex> g(p.lock);
                p.sending = false;
            }
            p.cv.notify_all();
        }
    }

    // The taken item goes out (or, scripted, the playback fails in its place).
    void SendItem(const Item& item, const Script& s)
    {
        PlaybackState& p = *st;
        if (item.isAudio)
        {
            if (!s.playback.audio)
                return;
            BuildPlayAudio(item.audio, sim.tones, msg);
            ++p.audio;
            sim.Send(PLAY_DATA, msg);
            return;
        }
        if (s.playback.failAfterMessages >= 0 && videoSent >= uint64_t(s.playback.failAfterMessages))
        {
            {
                std::lock_guard<std::mutex> g(p.lock);
                p.active = false;
            }
            sim.Send(PLAY_ON_FAIL, BuildNack(s.playback.failCode));
            return;
        }
        BuildVideo(item.frame, s);
        ++videoSent;
        ++p.video;
        sim.Send(PLAY_DATA, msg);
    }
};

void StopThread(PlaybackState& st)
{
    {
        std::lock_guard<std::mutex> g(st.lock);
        st.quit = true;
        st.active = false;
    }
    st.cv.notify_all();
    if (st.thread.joinable())
        st.thread.join();
    std::lock_guard<std::mutex> g(st.lock);
    st.quit = false;
}

void EnsureThread(RecorderSim::Impl& sim, const std::shared_ptr<PlaybackState>& st)
{
    if (st->thread.joinable())
        return;
    st->thread = std::thread(
        [&sim, st]
        {
            Streamer streamer(sim, st);
            streamer.Run();
        });
}

uint16_t PresentMask(RecorderSim::Impl& sim, const Script& s)
{
    const uint16_t all = uint16_t(sim.cfg.channels >= 16 ? 0xFFFF : (1u << sim.cfg.channels) - 1);
    return uint16_t(all & s.cameraMask);
}

// The answer to a playback asked for (or started again at an event) and the stream from second t on: the
// acceptance, the channels, the position record (refStart, refEnd) when scripted, then normal forward play
// within the credit the client grants from nothing. With bAfterTaken, an item the stream has already taken
// goes out first, so that nothing of the old position follows the acceptance.
void BeginPlayback(RecorderSim::Impl& sim, const std::shared_ptr<PlaybackState>& st, const Script& s,
                   uint16_t mask, uint32_t t, uint32_t last, bool eventPlay, uint32_t refStart, uint32_t refEnd,
                   bool bAfterTaken)
{
    {
        std::unique_lock<std::mutex> lk(st->lock);
        st->active = false;
        if (bAfterTaken)
            st->cv.wait_for(lk, std::chrono::seconds(30), [&] { return !st->sending; });
    }
    sim.SendAck(PLAY_ON_ACK);
    if (s.playback.channelInfo)
        sim.SendU32(PLAY_CHANNEL_INFO, mask);
    if (s.playback.absTime)
    {
        std::vector<uint8_t> abs(8, 0);
        PutLE32(abs.data(), refStart);
        PutLE32(abs.data() + 4, refEnd);
        sim.Send(PLAY_ABSTIME_CHANGE, abs);
    }
    {
        std::lock_guard<std::mutex> g(st->lock);
        st->active = true;
        st->paused = false;
        st->done = false;
        st->eventPlay = eventPlay;
        st->level = 1;
        st->credit = 0;
        st->mask = mask;
        st->first = 0;
        st->last = last;
        st->sec = t;
        st->next = 0;
        ++st->moves;
    }
    EnsureThread(sim, st);
    st->cv.notify_all();
}

void StartPlayback(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s)
{
    if (s.playback.refuseRequestsCode >= 0)
    {
        // A recorder that has given up the client's live view for the playback, and then cannot start it.
        sim.StopLive();
        sim.Send(PLAY_ON_FAIL, BuildNack(s.playback.refuseRequestsCode));
        return;
    }
    uint8_t p[24] = {};
    std::memcpy(p, rec.payload.data(), std::min<size_t>(sizeof p, rec.payload.size()));
    uint16_t mask = uint16_t(LoadWord(p) & 0xFFFF);
    if (mask == 0)
        mask = 0xFFFF;
    mask &= PresentMask(sim, s);
    const uint32_t start = LoadWord(p + 16);
    const uint32_t end = LoadWord(p + 20) > start ? LoadWord(p + 20) : UINT32_MAX;
    uint32_t t = start;
    if (mask == 0 || !FindSecond(sim.cfg.catalog, mask, start, end, true, &t))
    {
        sim.Send(PLAY_ON_NACK, BuildNack(NACK_NO_DATA));
        return;
    }
    BeginPlayback(sim, StateOf(sim), s, mask, t, end, rec.command == PLAY_EVENT_REQ, start, end, false);
}

// PLAY_FORWARD / PLAY_BACKWARD: with a position record a move (and the credit starts from nothing unless the
// script keeps it), header only a level step.
void Steer(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool forward)
{
    std::shared_ptr<PlaybackState> st = StateOf(sim);
    bool finish = false;
    {
        std::lock_guard<std::mutex> g(st->lock);
        if (!st->active)
            return;
        st->paused = false;
        if (rec.payload.size() >= 24)
        {
            const uint16_t mask = uint16_t(LoadWord(rec.payload.data()) & 0xFFFF);
            if (mask != 0)
                st->mask = uint16_t(mask & PresentMask(sim, s));
            st->sec = LoadWord(rec.payload.data() + 16);
            st->level = forward ? 1 : -2;
            if (!s.playback.keepCreditOnSeek)
                st->credit = 0;
            finish = s.playback.dataFinishOnSeek;
        }
        else if (forward)
        {
            st->level = st->level > 0 ? std::min(st->level + 1, 6) : 1;
            ++st->sec; // the stream goes on from the next second at the new level
        }
        else
        {
            st->level = st->level < 0 ? std::max(st->level - 1, -6) : -2;
            if (st->sec > 0)
                --st->sec;
        }
        st->next = 0;
        st->done = false;
        ++st->moves;
    }
    if (finish)
        sim.Send(PLAY_DATA_FINISH, std::vector<uint8_t>(4, 0));
    st->cv.notify_all();
}

// PLAY_STEP_FORWARD / PLAY_STEP_BACKWARD (16 bytes: the position record of PLAY_ABSTIME_CHANGE, the u32 BE
// time shown, the u8 event kind): the playback starts again at the next or previous event of that kind on its
// channels, answered as a playback asked for is. The client paused its playback before it stepped and holds
// it until that acceptance, which starts its playback afresh (a new credit window, nothing of the old
// position kept). A playback of one event goes on as a playback of the new event, to its end; another one
// plays on past it, within its span. Without such an event nothing changes.
void StepToEvent(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool forward)
{
    if (rec.payload.size() < 16)
        return;
    const uint32_t t = LoadWord(rec.payload.data() + 8);
    const int kind = rec.payload[12];
    std::shared_ptr<PlaybackState> st = StateOf(sim);
    const CatalogSegment* target = nullptr;
    uint16_t mask = 0;
    uint32_t last = 0;
    bool eventPlay = false;
    {
        std::lock_guard<std::mutex> g(st->lock);
        if (!st->active)
            return;
        target = sim.cfg.catalog.StepEvent(st->mask, kind, t, forward);
        if (target == nullptr || (!st->eventPlay && target->start > st->last))
            return;
        mask = st->mask;
        eventPlay = st->eventPlay;
        last = eventPlay ? target->end : st->last;
    }
    BeginPlayback(sim, st, s, mask, target->start, last, eventPlay, target->start, target->end, true);
}

} // namespace

bool HandlePlaybackRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* /*pKeep*/)
{
    switch (rec.command)
    {
    case PLAY_ON_REQ:
    case PLAY_EVENT_REQ:
        StartPlayback(sim, rec, s);
        return true;
    case PLAY_DATA_REQ:
    {
        std::shared_ptr<PlaybackState> st = StateOf(sim);
        {
            std::lock_guard<std::mutex> g(st->lock);
            if (rec.payload.size() >= 4)
                st->credit += LoadWord(rec.payload.data());
        }
        st->cv.notify_all();
        return true;
    }
    case PLAY_PAUSE:
    {
        std::shared_ptr<PlaybackState> st = StateOf(sim);
        std::lock_guard<std::mutex> g(st->lock);
        st->paused = true;
        return true;
    }
    case PLAY_FORWARD:
    case PLAY_BACKWARD:
        Steer(sim, rec, s, rec.command == PLAY_FORWARD);
        return true;
    case PLAY_STEP_FORWARD:
    case PLAY_STEP_BACKWARD:
        StepToEvent(sim, rec, s, rec.command == PLAY_STEP_FORWARD);
        return true;
    case PLAY_CHANNEL_CHANGE:
    {
        std::shared_ptr<PlaybackState> st = StateOf(sim);
        std::lock_guard<std::mutex> g(st->lock);
        if (rec.payload.size() >= 4)
        {
            const uint16_t mask = uint16_t(LoadWord(rec.payload.data()) & PresentMask(sim, s));
            if (mask != 0)
            {
                st->mask = mask;
                ++st->moves;
            }
        }
        return true;
    }
    case RPLAY_STOP:
    {
        std::shared_ptr<PlaybackState> st = StateOf(sim);
        {
            // The item the stream had already taken goes out before the answer, as on one connection in
            // order; nothing follows the answer.
            std::unique_lock<std::mutex> lk(st->lock);
            st->active = false;
            st->credit = 0;
            st->cv.wait_for(lk, std::chrono::seconds(30), [&] { return !st->sending; });
        }
        sim.SendAck(PLAY_OFF_ACK);
        ++st->stops;
        return true;
    }
    default:
        return false;
    }
}

void EndPlaybackSession(RecorderSim::Impl& sim)
{
    StopThread(*StateOf(sim));
}

uint64_t RecorderSim::PlaybackVideoSent() const
{
    return m_impl ? StateOf(*m_impl)->video.load() : 0;
}

bool RunPlaybackCommand(RecorderSim& sim, const std::string& line, std::string& error)
{
    return RunNumberOrOffCommand(
        sim, line, "play-fail", [](Script& s) -> int32_t& { return s.playback.refuseRequestsCode; },
        "usage: play-fail CODE|off (CODE 0 or more, e.g. 83: no data)", error);
}

uint64_t RecorderSim::PlaybackAudioSent() const
{
    return m_impl ? StateOf(*m_impl)->audio.load() : 0;
}

uint64_t RecorderSim::PlaybackStops() const
{
    return m_impl ? StateOf(*m_impl)->stops.load() : 0;
}

int64_t RecorderSim::PlaybackCredit() const
{
    if (!m_impl)
        return 0;
    std::shared_ptr<PlaybackState> st = StateOf(*m_impl);
    std::lock_guard<std::mutex> g(st->lock);
    return st->credit;
}

int RecorderSim::PlaybackLevel() const
{
    if (!m_impl)
        return 0;
    std::shared_ptr<PlaybackState> st = StateOf(*m_impl);
    std::lock_guard<std::mutex> g(st->lock);
    return st->active ? st->level : 0;
}

} // namespace zrsim
