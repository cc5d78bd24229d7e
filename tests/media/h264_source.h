// Test helper: real H.264 frames made with libavcodec's libx264 encoder (no B-frames, parameter sets with
// every key frame, one packet per picture), from pictures the test paints in planar YUV 4:2:0.
#pragma once

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace zrtest
{

struct CodedFrame
{
    std::vector<uint8_t> bytes;
    bool key = false;
};

// Paints one picture: y, cb, cr planes with their pitches, for picture number n.
using PaintFn = std::function<void(int n, uint8_t* y, int yPitch, uint8_t* cb, uint8_t* cr, int cPitch)>;

// Encodes nFrames pictures of width x height (multiples of 2) with a key frame every nGop pictures.
// Returns an empty list when the encoder is not available.
inline std::vector<CodedFrame> EncodeH264(int width, int height, int nFrames, int nGop, const PaintFn& paint,
                                          int qp = 12)
{
    std::vector<CodedFrame> out;
    av_log_set_level(AV_LOG_QUIET);
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return out;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->width = width;
    c->height = height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, 30};
    c->framerate = AVRational{30, 1};
    c->gop_size = nGop;
    c->keyint_min = nGop;
    c->max_b_frames = 0;
    c->thread_count = 1;
    av_opt_set(c->priv_data, "preset", "ultrafast", 0);
    av_opt_set(c->priv_data, "tune", "zerolatency", 0);
    av_opt_set(c->priv_data, "x264-params", "repeat-headers=1:scenecut=0", 0);
    av_opt_set_int(c->priv_data, "qp", qp, 0);
    if (avcodec_open2(c, codec, nullptr) < 0)
    {
        avcodec_free_context(&c);
        return out;
    }
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = width;
    f->height = height;
    av_frame_get_buffer(f, 0);
    AVPacket* pkt = av_packet_alloc();
    auto drain = [&](bool flush)
    {
        if (flush)
            avcodec_send_frame(c, nullptr);
        while (avcodec_receive_packet(c, pkt) == 0)
        {
            CodedFrame cf;
            cf.bytes.assign(pkt->data, pkt->data + pkt->size);
            cf.key = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
            out.push_back(std::move(cf));
            av_packet_unref(pkt);
        }
    };
    for (int n = 0; n < nFrames; ++n)
    {
        av_frame_make_writable(f);
        paint(n, f->data[0], f->linesize[0], f->data[1], f->data[2], f->linesize[1]);
        f->pts = n;
        f->pict_type = (n % nGop == 0) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        avcodec_send_frame(c, f);
        drain(false);
    }
    drain(true);
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&c);
    return out;
}

// A picture of four flat areas: top-left (81, 90, 240) reddish, top-right (41, 240, 110) bluish,
// bottom half (145, 54, 34) greenish; a small bright block moves with the picture number.
inline void PaintQuadrants(int n, uint8_t* y, int yPitch, uint8_t* cb, uint8_t* cr, int cPitch, int width,
                           int height)
{
    for (int r = 0; r < height; ++r)
    {
        for (int x = 0; x < width; ++x)
        {
            uint8_t v = r < height / 2 ? (x < width / 2 ? 81 : 41) : 145;
            y[r * yPitch + x] = v;
        }
    }
    for (int r = 0; r < height / 2; ++r)
    {
        for (int x = 0; x < width / 2; ++x)
        {
            bool top = r < height / 4;
            bool left = x < width / 4;
            cb[r * cPitch + x] = top ? (left ? 90 : 240) : 54;
            cr[r * cPitch + x] = top ? (left ? 240 : 110) : 34;
        }
    }
    // A moving mark keeps consecutive pictures different without touching the sampled areas' centres.
    int mx = (n * 4) % (width / 4);
    for (int r = height - 8; r < height - 4; ++r)
        for (int x = mx; x < mx + 4; ++x)
            y[r * yPitch + x] = 235;
}

} // namespace zrtest
