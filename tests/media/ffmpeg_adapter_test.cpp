// The decoding library behind the old call shape: module names, decode results, picture sizes.
#include "afxffmpeg.h"
#include "afxmodule.h"

#include "h264_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// Looks up an export by name and casts it to the caller's function type. The step through void*
// avoids compiler warnings about casting between unrelated function pointer types. A missing
// export comes back as null, and nothing checks that T matches the real signature, so each name
// must be paired with its own PFN type.
template <typename T> T Proc(HMODULE h, const char* name)
{
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(h, name)));
}

struct Api
{
    HMODULE hAvcodec = nullptr;
    HMODULE hAvutil = nullptr;
    HMODULE hSwscale = nullptr;
    PFN_avcodec_find_decoder find_decoder = nullptr;
    PFN_avcodec_alloc_context alloc_context = nullptr;
    PFN_avcodec_alloc_frame alloc_frame = nullptr;
    PFN_avcodec_open open = nullptr;
    PFN_avcodec_decode_video2 decode = nullptr;
    PFN_avpicture_get_size get_size = nullptr;
    PFN_avpicture_fill fill = nullptr;
    PFN_avcodec_close close = nullptr;
    PFN_av_free free = nullptr;
    PFN_sws_getContext sws_get = nullptr;
    PFN_sws_scale sws_scale = nullptr;
    PFN_sws_freeContext sws_free = nullptr;

    // Registration runs before the LoadLibrary calls, because the modules are then asked for by
    // their registered names. If a handle is null the function returns before any lookup, leaving
    // the pointers null.
    bool Load()
    {
        ZrFfmpegRegisterModules();
        hAvcodec = LoadLibrary("avcodec-53.dll");
        hAvutil = LoadLibrary("avutil-51.dll");
        hSwscale = LoadLibrary("swscale-2.dll");
        if (!hAvcodec || !hAvutil || !hSwscale)
            return false;
        find_decoder = Proc<PFN_avcodec_find_decoder>(hAvcodec, "avcodec_find_decoder");
        alloc_context = Proc<PFN_avcodec_alloc_context>(hAvcodec, "avcodec_alloc_context");
        alloc_frame = Proc<PFN_avcodec_alloc_frame>(hAvcodec, "avcodec_alloc_frame");
        open = Proc<PFN_avcodec_open>(hAvcodec, "avcodec_open");
        decode = Proc<PFN_avcodec_decode_video2>(hAvcodec, "avcodec_decode_video2");
        get_size = Proc<PFN_avpicture_get_size>(hAvcodec, "avpicture_get_size");
        fill = Proc<PFN_avpicture_fill>(hAvcodec, "avpicture_fill");
        close = Proc<PFN_avcodec_close>(hAvcodec, "avcodec_close");
        // av_free is looked up in avutil, unlike the avcodec functions around it; asking for a
        // function in the wrong module gives null.
        free = Proc<PFN_av_free>(hAvutil, "av_free");
        sws_get = Proc<PFN_sws_getContext>(hSwscale, "sws_getContext");
        sws_scale = Proc<PFN_sws_scale>(hSwscale, "sws_scale");
        sws_free = Proc<PFN_sws_freeContext>(hSwscale, "sws_freeContext");
        // One missing export makes the whole load fail, so a test stops at its ASSERT instead of
        // calling through a null pointer.
        return find_decoder && alloc_context && alloc_frame && open && decode && get_size && fill && close &&
               free && sws_get && sws_scale && sws_free;
    }
};

// One open decoder and the padded input buffer the decoder thread keeps.
class AdapterTest : public ::testing::Test
{
protected:
    // A failed ASSERT here skips the test body, but googletest still runs TearDown, so ctx and
    // frame must stay null until they are allocated.
    void SetUp() override
    {
        ASSERT_TRUE(api.Load());
        ZrAvCodec* codec = api.find_decoder(ZR_CODEC_ID_H264);
        ASSERT_NE(codec, nullptr);
        ctx = api.alloc_context();
        frame = api.alloc_frame();
        ASSERT_NE(ctx, nullptr);
        ASSERT_NE(frame, nullptr);
        ASSERT_GE(api.open(ctx, codec), 0);
    }
    void TearDown() override
    {
        // The context may exist without having been opened, if open failed in SetUp. Closing comes
        // first because it still needs the context that free releases.
        if (ctx)
        {
            api.close(ctx);
            api.free(ctx);
        }
        if (frame)
            api.free(frame);
    }

    // Returns the adapter's own result: the number of bytes consumed, or a negative value on
    // error. Whether a picture came out is reported separately through got.
    int Decode(const std::vector<uint8_t>& bytes, int* got)
    {
        // Refilling the whole buffer with zeros keeps bytes of an earlier, longer frame out of the
        // padding. The decoder's bit reader may read past the end of the data, which is why the
        // padding exists.
        input.assign(bytes.size() + ZR_AV_INPUT_PADDING, 0);
        memcpy(input.data(), bytes.data(), bytes.size());
        ZrAvPacket pkt{};
        pkt.data = input.data();
        // The size counts the coded bytes only; the padding is not part of the packet.
        pkt.size = (int)bytes.size();
        return api.decode(ctx, frame, got, &pkt);
    }

    Api api;
    ZrAvCodecContext* ctx = nullptr;
    ZrAvFrame* frame = nullptr;
    std::vector<uint8_t> input;
};

// The lambda captures w and h because the paint callback receives only planes and pitches. With n
// = 6 and gop = 3, pictures 0 and 3 are key frames.
std::vector<zrtest::CodedFrame> Quadrants(int w, int h, int n, int gop)
{
    return zrtest::EncodeH264(w, h, n, gop,
                              [w, h](int k, uint8_t* y, int yp, uint8_t* cb, uint8_t* cr, int cp)
                              { zrtest::PaintQuadrants(k, y, yp, cb, cr, cp, w, h); });
}

} // namespace

TEST(FfmpegModules, ProgramNamesLoadAndResolveEveryFunction)
{
    ASSERT_TRUE(ZrFfmpegRegisterModules());
    struct Case
    {
        const char* module;
        std::vector<const char*> names;
    } cases[] = {
        {"avcodec-53.dll",
         {"avcodec_init", "avcodec_register_all", "avcodec_find_decoder", "avcodec_alloc_context",
          "avcodec_alloc_frame", "avcodec_open", "avcodec_decode_video2", "avpicture_get_size",
          "avpicture_fill", "avcodec_close"}},
        {"avformat-53.dll", {"av_register_all"}},
        {"avutil-51.dll", {"av_free"}},
        {"swscale-2.dll", {"sws_getContext", "sws_scale", "sws_freeContext"}},
    };
    for (const Case& c : cases)
    {
        HMODULE h = LoadLibrary(c.module);
        ASSERT_NE(h, nullptr) << c.module;
        for (const char* name : c.names)
        {
            EXPECT_NE(GetProcAddress(h, name), nullptr) << c.module << " " << name;
            // Both ways of looking up a function must give the same address.
            EXPECT_EQ(ZrFfmpegProc(c.module, name), GetProcAddress(h, name)) << name;
        }
        // This name is a prefix of avcodec_decode_video2, so a lookup that matched only the
        // beginning of a name would fail here.
        EXPECT_EQ(GetProcAddress(h, "avcodec_decode_video"), nullptr);
        EXPECT_TRUE(FreeLibrary(h));
    }
    // A function asked for in the wrong module is not there.
    EXPECT_EQ(ZrFfmpegProc("swscale-2.dll", "avcodec_open"), nullptr);
    EXPECT_EQ(ZrFfmpegProc("avcodec-54.dll", "avcodec_open"), nullptr);
    // The directory part and the letter case of the module name do not matter, but the version
    // number does, as the line above shows.
    EXPECT_NE(ZrFfmpegProc("C:\\Program\\AVCODEC-53.DLL", "avcodec_open"), nullptr);
}

TEST_F(AdapterTest, OnePacketGivesOnePictureOfTheCodedSize)
{
    auto frames = Quadrants(352, 240, 6, 3);
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_TRUE(frames[0].key);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        // Starting from -1 shows that the call itself writes got.
        int got = -1;
        int ret = Decode(frames[i].bytes, &got);
        ASSERT_EQ(ret, (int)frames[i].bytes.size()) << "frame " << i;
        ASSERT_EQ(got, 1) << "frame " << i;
        EXPECT_EQ(frame->width, 352);
        EXPECT_EQ(frame->height, 240);
        EXPECT_EQ(frame->format, ZR_PIX_FMT_YUV420P);
        EXPECT_EQ(frame->key_frame, frames[i].key ? 1 : 0);
        // Rows may be wider than the picture, so the pixel checks below step by linesize and not
        // by width. Chroma planes are half as wide: 352 / 2 = 176.
        EXPECT_GE(frame->linesize[0], 352);
        EXPECT_GE(frame->linesize[1], 176);
        // Top-left luma as painted (the encoder is nearly lossless at this quality).
        EXPECT_NEAR(frame->data[0][10 * frame->linesize[0] + 10], 81, 3);
        // Row 200 is below the middle (240 / 2 = 120), so it has the bottom luma, and it lies
        // above the moving mark in rows 232 to 235.
        EXPECT_NEAR(frame->data[0][200 * frame->linesize[0] + 10], 145, 3);
        EXPECT_NEAR(frame->data[2][5 * frame->linesize[2] + 5], 240, 3);
    }
}

TEST_F(AdapterTest, PaddedHeightIsKeptWithoutCropping)
{
    // 1080 rows are coded as 1088; the picture keeps the coded rows.
    auto frames = Quadrants(640, 360, 1, 1);
    ASSERT_EQ(frames.size(), 1u);
    int got = 0;
    ASSERT_EQ(Decode(frames[0].bytes, &got), (int)frames[0].bytes.size());
    ASSERT_EQ(got, 1);
    EXPECT_EQ(frame->width, 640);
    // H.264 codes 16-row macroblocks: 360 / 16 = 22.5, so 23 rows of them are coded, giving 23 *
    // 16 = 368. The width, 640 = 40 * 16, needs no padding.
    EXPECT_EQ(frame->height, 368);
}

TEST_F(AdapterTest, EmptyPacketGivesNoPictureAndNoError)
{
    int got = -1;
    // Built by hand because Decode would pass a non-null pointer to its padding; here data is null
    // and size is 0.
    ZrAvPacket pkt{};
    EXPECT_EQ(api.decode(ctx, frame, &got, &pkt), 0);
    EXPECT_EQ(got, 0);
    // The decoder still works afterwards (an empty packet must not put it into draining).
    auto frames = Quadrants(352, 240, 1, 1);
    EXPECT_EQ(Decode(frames[0].bytes, &got), (int)frames[0].bytes.size());
    EXPECT_EQ(got, 1);
}

TEST_F(AdapterTest, CorruptFrameIsAnError)
{
    auto frames = Quadrants(352, 240, 3, 3);
    ASSERT_EQ(frames.size(), 3u);
    int got = 0;
    // A good key frame goes first, so the decoder already holds parameter sets when the bad packet
    // arrives.
    ASSERT_GT(Decode(frames[0].bytes, &got), 0);
    // A slice whose header names a parameter set that does not exist.
    std::vector<uint8_t> bad = {0, 0, 0, 1, 0x41, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    int ret = Decode(bad, &got);
    EXPECT_LT(ret, 0);
    // A failed call must also report no picture, or a caller looking only at got would take the
    // frame's earlier contents for a new one.
    EXPECT_EQ(got, 0);
}

TEST_F(AdapterTest, BgrConversionThroughAvpictureFillAndSws)
{
    auto frames = Quadrants(352, 240, 1, 1);
    int got = 0;
    ASSERT_GT(Decode(frames[0].bytes, &got), 0);
    ASSERT_EQ(got, 1);
    int size = api.get_size(ZR_PIX_FMT_BGR24, 352, 240);
    ASSERT_EQ(size, 352 * 240 * 3);
    std::vector<uint8_t> bgr(size);
    ZrAvFrame* out = api.alloc_frame();
    ASSERT_NE(out, nullptr);
    // The fill points out's planes into bgr, so the vector keeps ownership of the pixels and must
    // outlive the conversion.
    ASSERT_GE(api.fill(out, bgr.data(), ZR_PIX_FMT_BGR24, 352, 240), 0);
    EXPECT_EQ(out->linesize[0], 352 * 3);
    ZrSwsContext* sws = api.sws_get(352, 240, ZR_PIX_FMT_YUV420P, 352, 240, ZR_PIX_FMT_BGR24, ZR_SWS_BICUBIC,
                                    nullptr, nullptr, nullptr);
    ASSERT_NE(sws, nullptr);
    // The slice starts at row 0 and covers all 240 rows; the result is the number of rows written.
    EXPECT_EQ(api.sws_scale(sws, frame->data, frame->linesize, 0, 240, out->data, out->linesize), 240);
    // Top-left is red, top-right blue, bottom green (B, G, R bytes).
    const uint8_t* tl = &bgr[(20 * 352 + 20) * 3];
    const uint8_t* tr = &bgr[(20 * 352 + 330) * 3];
    const uint8_t* bl = &bgr[(220 * 352 + 20) * 3];
    // The limits are loose to allow for coding loss and rounding. By the usual BT.601 formula,
    // (81, 90, 240) gives red near 254 and blue near 0.
    EXPECT_LT(tl[0], 40);
    EXPECT_GT(tl[2], 200);
    EXPECT_GT(tr[0], 200);
    EXPECT_LT(tr[2], 40);
    EXPECT_GT(bl[1], 200);
    EXPECT_LT(bl[0], 40);
    api.sws_free(sws);
    api.free(out);
}

TEST(FfmpegAdapter, RefusesWhatCannotWork)
{
    Api api;
    ASSERT_TRUE(api.Load());
    EXPECT_EQ(api.find_decoder(27), nullptr);
    EXPECT_LT(api.get_size(ZR_PIX_FMT_BGR24, 0, 240), 0);
    EXPECT_LT(api.get_size(99, 352, 240), 0);
    EXPECT_EQ(api.sws_get(0, 240, ZR_PIX_FMT_YUV420P, 352, 240, ZR_PIX_FMT_BGR24, ZR_SWS_BICUBIC, nullptr,
                          nullptr, nullptr),
              nullptr);
    // Decoding on a context that was never opened is an error, not a crash.
    ZrAvCodecContext* ctx = api.alloc_context();
    ZrAvFrame* frame = api.alloc_frame();
    uint8_t data[64 + ZR_AV_INPUT_PADDING] = {0, 0, 0, 1, 0x65};
    ZrAvPacket pkt{};
    pkt.data = data;
    pkt.size = 64;
    // Starting from 1 proves that the error path clears got.
    int got = 1;
    EXPECT_LT(api.decode(ctx, frame, &got, &pkt), 0);
    EXPECT_EQ(got, 0);
    // Closing an unopened context succeeds, which TearDown relies on when open fails.
    EXPECT_EQ(api.close(ctx), 0);
    api.free(ctx);
    api.free(frame);
    api.free(nullptr);
}
