// Test pictures, their H.264 loops and the audio tones of the recorder simulator.
#include "sim_media.h"

#include "channel_code.h"

// The FFmpeg headers are plain C and declare no linkage for C++, so without this the linker would
// not find their functions.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace zrsim
{

namespace
{

// ---------------------------------------------------------------------------------------------------------
// Painting on YUV 4:2:0 planes.

struct Planes
{
    // The planes belong to the caller. A stride is the bytes from one row to the next and may
    // exceed the width; w and h count luma pixels, and the u and v planes have half as many each
    // way, rounded up.
    uint8_t* y;
    int ys;
    uint8_t* u;
    int us;
    uint8_t* v;
    int vs;
    int w, h;
};

struct Yuv
{
    uint8_t y, u, v;
};

// The BT.601 conversion to video range: white (255, 255, 255) gives 16 + 219 = 235 with both
// colour values at 128, the same as kWhite, and black gives 16.
Yuv FromRgb(int r, int g, int b)
{
    double yy = 16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0;
    double uu = 128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0;
    double vv = 128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0;
    auto clamp = [](double x) { return uint8_t(std::clamp(int(std::lround(x)), 0, 255)); };
    return {clamp(yy), clamp(uu), clamp(vv)};
}

const Yuv kBlack = {16, 128, 128};
const Yuv kWhite = {235, 128, 128};
const Yuv kGrey = {126, 128, 128};

// Channel colours: distinct hues of middle brightness, so white text and the black and white code
// blocks stand out on every one of them.
const uint8_t kChannelRgb[16][3] = {
    {190, 40, 40},  {40, 140, 40}, {40, 70, 190}, {170, 130, 20}, {140, 40, 150}, {20, 130, 140},
    {190, 90, 20},  {110, 70, 40}, {60, 120, 90}, {160, 60, 100}, {80, 60, 170},  {110, 130, 30},
    {30, 100, 160}, {150, 80, 60}, {90, 40, 120}, {40, 120, 100},
};

// Fills x0 to x1 - 1 and y0 to y1 - 1. The rectangle is clipped to the picture first, so callers
// may pass one that sticks out or is empty.
void FillRect(const Planes& p, int x0, int y0, int x1, int y1, Yuv c)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, p.w);
    y1 = std::min(y1, p.h);
    if (x0 >= x1 || y0 >= y1)
        return;
    for (int yy = y0; yy < y1; ++yy)
        std::memset(p.y + size_t(yy) * p.ys + x0, c.y, size_t(x1 - x0));
    // Chroma is rounded outwards so that no edge pixel keeps the old colour: x from 3 to 5 (x1 =
    // 6) covers chroma columns 1 and 2, which also tints pixel 2.
    int cx0 = x0 / 2, cx1 = (x1 + 1) / 2, cy0 = y0 / 2, cy1 = (y1 + 1) / 2;
    for (int yy = cy0; yy < cy1; ++yy)
    {
        std::memset(p.u + size_t(yy) * p.us + cx0, c.u, size_t(cx1 - cx0));
        std::memset(p.v + size_t(yy) * p.vs + cx0, c.v, size_t(cx1 - cx0));
    }
}

// 5 x 7 glyphs, one byte per row, bit 4 = leftmost column.
struct Glyph
{
    char ch;
    uint8_t rows[7];
};

// Holds just the characters of the channel label and the clock. Text with other characters needs
// new glyphs here, since DrawText leaves a blank for one it can't find.
const Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
};

const Glyph* FindGlyph(char ch)
{
    for (const Glyph& g : kFont)
        if (g.ch == ch)
            return &g;
    return nullptr;
}

// Draws text with cells of `cell` pixels per font dot, white on a black shadow, centred on cx.
void DrawText(const Planes& p, const char* text, int cx, int top, int cell)
{
    int n = int(std::strlen(text));
    // Five dots for the glyph and one for the gap. The gap after the last character doesn't count
    // for centring: four characters at cell 10 are 230 pixels wide and start at cx - 115.
    int advance = 6 * cell;
    int left = cx - (n * advance - cell) / 2;
    int shadow = std::max(1, cell / 3);
    // The whole shadow is painted first and the white text over it; in the reverse order the
    // shadow would cover the white dots.
    for (int pass = 0; pass < 2; ++pass)
    {
        int off = pass == 0 ? shadow : 0;
        Yuv c = pass == 0 ? kBlack : kWhite;
        for (int i = 0; i < n; ++i)
        {
            const Glyph* g = FindGlyph(text[i]);
            if (g == nullptr)
                continue;
            int gx = left + i * advance + off;
            for (int r = 0; r < 7; ++r)
                for (int col = 0; col < 5; ++col)
                    if (g->rows[r] & (0x10 >> col))
                        FillRect(p, gx + col * cell, top + off + r * cell, gx + (col + 1) * cell,
                                 top + off + (r + 1) * cell, c);
        }
    }
}

// A fixed random texture that scrolls over the background: it gives the encoder (and the client's decoders)
// real work, as camera pictures do, while motion compensation keeps the bit rate moderate.
const uint8_t* Texture()
{
    static uint8_t tex[256 * 256];
    // A static's initialiser runs once even when several threads arrive together, which matters
    // because the workers of EncodeLoops paint in parallel.
    static bool ready = []
    {
        // The xorshift generator needs a seed other than zero, or it would give zeros for ever. A
        // constant seed makes the same texture in every run.
        uint32_t x = 0x12345678u;
        for (uint8_t& t : tex)
        {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            t = uint8_t(x >> 24);
        }
        return true;
    }();
    (void)ready;
    return tex;
}

// Changes brightness only and leaves the channel colour in the chroma planes alone. Rows are
// limited to the picture, and the masks with 255 repeat the texture in both directions.
void AddTexture(const Planes& p, int y0, int y1, int shift)
{
    const uint8_t* tex = Texture();
    for (int yy = std::max(0, y0); yy < std::min(y1, p.h); ++yy)
    {
        uint8_t* row = p.y + size_t(yy) * p.ys;
        const uint8_t* trow = tex + size_t(((yy / 2) & 255) * 256);
        for (int x = 0; x < p.w; ++x)
        {
            int t = (trow[((x + shift) / 2) & 255] >> 4) - 8; // -8..7, in 2x2 cells
            // The offset ranges from -24 to 21, and the clamp keeps the result within the video
            // range of 16 to 235.
            row[x] = uint8_t(std::clamp(int(row[x]) + 3 * t, 16, 235));
        }
    }
}

// With 25 fps, 2 seconds and groups of 15, the 50 frames become 60, four whole groups. The group
// length must be above zero, which GopOf ensures.
int FramesPerLoop(const VideoFormat& fmt, int gop)
{
    int frames = std::max(1, fmt.fps * std::max(1, fmt.loopSeconds));
    return (frames + gop - 1) / gop * gop; // whole groups, so the loop ends just before a key frame
}

// A length of zero or less in the format means one group per second.
int GopOf(const VideoFormat& fmt)
{
    return fmt.gopFrames > 0 ? fmt.gopFrames : std::max(1, fmt.fps);
}

std::string AvError(int err)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(err, buf, sizeof buf);
    return buf;
}

// Paints and encodes one channel's loop picture by picture. Every exit after the allocations goes
// through the label at the end, which frees what was made; after a failure out may hold only part
// of a loop.
bool EncodeOne(int channel, const VideoFormat& fmt, ChannelLoop& out, std::string& error,
               const std::atomic<bool>* cancel)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr)
    {
        error = "libavcodec has no libx264 encoder";
        return false;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    // Declared up here because a C++ goto may not jump forward past an initialised variable that
    // is still in scope at its label.
    bool ok = false;
    int gop = GopOf(fmt);
    int total = FramesPerLoop(fmt, gop);
    AVDictionary* opts = nullptr;
    char params[160];
    if (ctx == nullptr || frame == nullptr || pkt == nullptr)
    {
        error = "out of memory";
        goto done;
    }
    ctx->width = fmt.width;
    ctx->height = fmt.height;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick per frame, so the frame index serves directly as the time stamp below.
    ctx->time_base = AVRational{1, fmt.fps};
    ctx->framerate = AVRational{fmt.fps, 1};
    ctx->gop_size = gop;
    ctx->keyint_min = gop;
    ctx->max_b_frames = 0;
    ctx->thread_count = 1; // channels are encoded in parallel instead
    av_dict_set(&opts, "preset", "veryfast", 0);
    av_dict_set(&opts, "tune", "zerolatency", 0);
    av_dict_set(&opts, "crf", "23", 0);
    // Parameter sets before every key frame, fixed groups (no scene cuts), no B-frames.
    std::snprintf(params, sizeof params,
                  "repeat-headers=1:annexb=1:scenecut=0:bframes=0:keyint=%d:min-keyint=%d", gop, gop);
    av_dict_set(&opts, "x264-params", params, 0);
    // The call takes the options it knows out of the dictionary and leaves the rest in it, so opts
    // must be freed on both outcomes.
    if (int err = avcodec_open2(ctx, codec, &opts); err < 0)
    {
        error = "cannot open libx264: " + AvError(err);
        goto done;
    }
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = fmt.width;
    frame->height = fmt.height;
    // Needs format, width and height set beforehand. The library picks the alignment, so rows can
    // be longer than the width and the painter gets the line sizes.
    if (av_frame_get_buffer(frame, 0) < 0)
    {
        error = "out of memory";
        goto done;
    }
    out.frames.clear();
    out.frames.reserve(size_t(total));
    // One round more than there are pictures: the last sends a null frame, which tells the encoder
    // to give out whatever it still holds.
    for (int i = 0; i <= total; ++i)
    {
        int err;
        if (cancel != nullptr && cancel->load())
        {
            error = "cancelled";
            goto done;
        }
        if (i < total)
        {
            // The encoder may still refer to the buffer of the previous picture; this gives the
            // frame a copy of its own in that case, so painting can't change a picture in use.
            if (av_frame_make_writable(frame) < 0)
            {
                error = "out of memory";
                goto done;
            }
            PaintTestPicture(channel, i, fmt, frame->data[0], frame->linesize[0], frame->data[1],
                             frame->linesize[1], frame->data[2], frame->linesize[2]);
            frame->pts = i;
            // Forces a key frame at the start of each group; for the other pictures the encoder
            // chooses the type.
            frame->pict_type = (i % gop) == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
            err = avcodec_send_frame(ctx, frame);
        }
        else
        {
            err = avcodec_send_frame(ctx, nullptr);
        }
        if (err < 0)
        {
            error = "encoding failed: " + AvError(err);
            goto done;
        }
        for (;;)
        {
            err = avcodec_receive_packet(ctx, pkt);
            // EAGAIN means the encoder wants another picture, EOF that the flush is complete.
            // Neither is an error; both end this round of reading.
            if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
                break;
            if (err < 0)
            {
                error = "encoding failed: " + AvError(err);
                goto done;
            }
            EncodedFrame f;
            // The bytes are copied because the packet's buffer is released a few lines below.
            f.data.assign(pkt->data, pkt->data + pkt->size);
            f.key = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
            out.frames.push_back(std::move(f));
            av_packet_unref(pkt);
        }
    }
    // Each picture must have given one packet and the loop must open with a key frame, or a
    // decoder couldn't start at its beginning. As total is at least 1, front() is reached only
    // when there is a frame.
    if (int(out.frames.size()) != total || !out.frames.front().key)
    {
        error = "encoder gave " + std::to_string(out.frames.size()) + " frames for " + std::to_string(total);
        goto done;
    }
    for (const EncodedFrame& f : out.frames)
    {
        if (f.data.size() > 0xFFFFF) // the frame header holds a 20-bit size
        {
            error = "an encoded frame is 1 MiB or larger";
            goto done;
        }
    }
    ok = true;
done:
    // These functions accept null pointers, so the same path also serves a failed allocation.
    av_dict_free(&opts);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return ok;
}

} // namespace

// The picture depends on the arguments alone, so the same channel, index and format always give
// the same pixels. Later layers cover earlier ones: background and texture, then bar, label, clock
// and code.
void PaintTestPicture(int channel, int frameIndex, const VideoFormat& fmt, uint8_t* y, int yStride,
                      uint8_t* u, int uStride, uint8_t* v, int vStride)
{
    Planes p{y, yStride, u, uStride, v, vStride, fmt.width, fmt.height};
    const int w = fmt.width, h = fmt.height;
    // The mask keeps the index inside the table; channel 16 would get the colour of channel 0
    // again.
    const uint8_t* rgb = kChannelRgb[channel & 15];
    FillRect(p, 0, 0, w, h, FromRgb(rgb[0], rgb[1], rgb[2]));
    // Starts below the top sixteenth, which the bar's strip paints over anyway.
    if (fmt.texture)
        AddTexture(p, h / 16, h, frameIndex * 4);

    // A bar that runs along the top edge once per loop: motion shows a live, unfrozen picture.
    int gop = GopOf(fmt);
    int frames = FramesPerLoop(fmt, gop);
    int barW = std::max(2, w / 16);
    // At width 640 the bar is 40 wide and goes from 0 on the first frame to 600 on the last,
    // touching the right edge. A loop of one frame would divide by zero, so its bar stays at 0.
    int pos = frames > 1 ? (frameIndex % frames) * (w - barW) / (frames - 1) : 0;
    FillRect(p, 0, 0, w, h / 16, kBlack);
    FillRect(p, pos, 0, pos + barW, h / 16, kWhite);

    // The channel number as the recorder shows it (wire channel + 1), large.
    char label[16];
    std::snprintf(label, sizeof label, "CH %d", channel + 1);
    int n = int(std::strlen(label));
    // The largest dot that fits both 5/16 of the height and 14/16 of the width. At 640 x 480 "CH
    // 1" gets min(21, 23) = 21, and the longer "CH 16" gets 18.
    int cell = std::max(1, std::min(h * 5 / 16 / 7, w * 14 / 16 / (6 * n)));
    DrawText(p, label, w / 2, h * 2 / 16, cell);

    // Running clock of the loop: minutes, seconds and frame within the second.
    int fps = std::max(1, fmt.fps);
    int sec = frameIndex / fps;
    char clock[32];
    // At 25 fps frame 60 shows "00:02.10": two seconds and ten frames.
    std::snprintf(clock, sizeof clock, "%02d:%02d.%02d", (sec / 60) % 100, sec % 60, frameIndex % fps);
    int ncl = int(std::strlen(clock));
    int cell2 = std::max(1, std::min(h * 2 / 16 / 7, w * 12 / 16 / (6 * ncl)));
    DrawText(p, clock, w / 2, h * 15 / 32, cell2);

    // The machine-readable code on a grey margin.
    FillRect(p, w * 5 / 32, h * 21 / 32, w * 27 / 32, h * 29 / 32, kGrey);
    // Counts from 1 to 16, so at least one block is white for every channel. The most significant
    // bit goes into block 0, and the value 16 needs five bits.
    int value = (channel & 15) + 1;
    for (int i = 0; i < kCodeBlocks; ++i)
    {
        CodeRect r = CodeBlockRect(i, w, h);
        bool white = (value >> (kCodeBlocks - 1 - i)) & 1;
        FillRect(p, r.x0, r.y0, r.x1, r.y1, white ? kWhite : kBlack);
    }
}

bool HaveX264()
{
    return avcodec_find_encoder_by_name("libx264") != nullptr;
}

// Workers take channels from a shared counter and write only to their own element of out. A
// failure or a cancel makes the result false, and out may then be incomplete.
bool EncodeLoops(int channels, const VideoFormat& fmt, int threads, std::vector<ChannelLoop>& out,
                 std::string& error, const std::atomic<bool>* cancel)
{
    if (!HaveX264())
    {
        error =
            "libavcodec has no libx264 encoder: install an FFmpeg build with libx264 (Debian: libavcodec59 "
            "with libx264-164)";
        return false;
    }
    // Only ever makes the library quieter; a stricter level set elsewhere stays.
    if (av_log_get_level() > AV_LOG_WARNING)
        av_log_set_level(AV_LOG_WARNING); // no per-encoder statistics on the console
    // Sized before the threads start, because growing the vector later would move elements that
    // workers are writing to.
    out.assign(size_t(channels), ChannelLoop{});
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::mutex errLock;
    auto worker = [&]()
    {
        for (;;)
        {
            // Each channel number is handed out once. After a failure no further channel is begun,
            // while those already running go on to their end.
            int ch = next.fetch_add(1);
            if (ch >= channels || failed)
                return;
            std::string err;
            if (!EncodeOne(ch, fmt, out[size_t(ch)], err, cancel))
            {
                std::lock_guard<std::mutex> g(errLock);
                // The exchange lets only the first failure through, so a later one can't replace
                // its message.
                if (!failed.exchange(true))
                    error = err;
            }
        }
    };
    // At least one thread and no more than there are channels. With no channels the single worker
    // finds nothing to do and leaves.
    int n = std::clamp(threads, 1, std::max(1, channels));
    std::vector<std::thread> pool;
    for (int i = 0; i < n; ++i)
        pool.emplace_back(worker);
    // Only after every thread has ended may error and the loops be read without a lock.
    for (std::thread& t : pool)
        t.join();
    return !failed;
}

uint8_t LinearToMuLaw(int16_t sample)
{
    // The clip leaves room for the bias: 32635 + 132 = 32767, which still fits 15 bits. The bias
    // also ensures that a bit is found at or above bit 7, even for silence.
    const int kBias = 0x84, kClip = 32635;
    // Widened to int, because -32768 has no positive counterpart in 16 bits.
    int s = sample;
    int sign = 0;
    if (s < 0)
    {
        sign = 0x80;
        s = -s;
    }
    if (s > kClip)
        s = kClip;
    s += kBias;
    // The exponent is the position of the highest set bit, counted from bit 7, and the mantissa
    // the four bits below it. Sample 1000 becomes 1132, with exponent 3 and mantissa 1, so 0x31,
    // inverted to 0xCE; silence gives 0xFF.
    int exponent = 7;
    for (int mask = 0x4000; (s & mask) == 0 && exponent > 0; mask >>= 1)
        --exponent;
    int mantissa = (s >> (exponent + 3)) & 0x0F;
    return uint8_t(~(sign | (exponent << 4) | mantissa));
}

std::vector<uint8_t> MakeToneLoop(int channel)
{
    const int kRate = 8000;
    // Whole cycles per second (the loop repeats seamlessly) but not per 40 ms block, so that the 25 blocks of
    // the loop all differ and a test can tell their order.
    const double freq = 301.0 + 100.0 * (channel & 15);
    // One second at one byte per sample. Channel 0 sounds at 301 Hz, or 12.04 cycles per 40 ms, so
    // each block starts 0.04 of a cycle later than the one before; channel 15 reaches 1801 Hz,
    // below half the sampling rate.
    std::vector<uint8_t> out(static_cast<size_t>(kRate));
    for (int i = 0; i < kRate; ++i)
    {
        // The amplitude of 6000 stays far below the clip level of LinearToMuLaw.
        double s = 6000.0 * std::sin(2.0 * M_PI * freq * i / kRate);
        out[size_t(i)] = LinearToMuLaw(int16_t(std::lround(s)));
    }
    return out;
}

} // namespace zrsim
