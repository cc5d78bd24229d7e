// The channel decoder end to end: frames queued as the link queues them, pictures in the video window's
// buffer in both drawing modes, key-frame waiting, the give-up rule and the stop sequence.
#include "decoderset.h"
#include "decodethread.h"
#include "videoviewdlg.h"

#include "h264_source.h"

#include <gtest/gtest.h>

extern "C"
{
#include <libswscale/swscale.h>
}

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

constexpr UINT kChannel = 3;
constexpr int kW = 352;
constexpr int kH = 240;

// The main window as the decoder sees it: it records the posts it receives.
class CTestMain : public CMainDlgMedia
{
public:
    BOOL PostMainMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        if (nMessage == WM_RESTART_VIDEO_THREAD)
        {
            ++m_nRestartPosts;
            m_nRestartChannel = (int)wParam;
        }
        (void)lParam;
        return TRUE;
    }
    LinkViewState GetLinkViewState() override
    {
        LinkViewState st;
        st.bConnection = st.bLiveOn = m_bLiveOn;
        st.wLiveBlocked = m_wBlocked;
        return st;
    }

    void GetRecorderCameraName(UINT /*nChannel*/, char* pszName, int nSize) override
    {
        memset(pszName, 0, (size_t)nSize);
        strncpy(pszName, m_recorderName.c_str(), (size_t)nSize - 1);
    }

    std::string m_recorderName; // the recorder's name of every channel, set before the decoder starts
    std::atomic<int> m_nRestartPosts{0};
    std::atomic<int> m_nRestartChannel{-1};
    std::atomic<bool> m_bLiveOn{false};
    std::atomic<WORD> m_wBlocked{0};
};

const std::vector<zrtest::CodedFrame>& Frames()
{
    static const std::vector<zrtest::CodedFrame> frames =
        zrtest::EncodeH264(kW, kH, 12, 4,
                           [](int n, uint8_t* y, int yp, uint8_t* cb, uint8_t* cr, int cp)
                           { zrtest::PaintQuadrants(n, y, yp, cb, cr, cp, kW, kH); });
    return frames;
}

// A slice naming a parameter set that does not exist: the library refuses it.
const std::vector<uint8_t> kCorrupt = {0,    0,    0,    1,    0x41, 0xFF, 0xFF,
                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

bool WaitFor(const std::function<bool()>& cond, int ms = 20000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cond())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class DecodeThreadTest : public ::testing::TestWithParam<BYTE>
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Frames().empty()) << "libx264 encoder not available";
        LoadCodecModules(&main);
        ASSERT_NE(main.m_hAvcodec, nullptr);
        video = new CVideoViewDlg(&main);
        video->SetDrawMode(GetParam());
        video->m_nViewMode = VIEW_LIVE;
        main.m_pVideoWnd = video;
        InitializeCriticalSection(&producerLock);
    }
    void TearDown() override
    {
        StopWorker(decoder, FALSE);
        main.m_pVideoWnd = nullptr;
        delete video;
        FreeCodecModules(&main);
        DeleteCriticalSection(&producerLock);
    }

    // The producer step of the link: its own lock, then the decoder's; the event after both.
    bool Queue(const std::vector<uint8_t>& bytes, BYTE type, LONG generation = 1, WORD w = kW, WORD h = kH,
               BYTE interlaced = 0, BYTE decodeOnly = 0)
    {
        FrameInfo info{};
        info.m_byChannel = kChannel;
        info.m_byFrameType = type;
        info.m_byInterlaced = interlaced;
        info.m_byDecodeOnly = decodeOnly;
        info.m_dwDataLen = (DWORD)bytes.size();
        info.m_dwFrameSize = (DWORD)bytes.size();
        info.m_wWidth = w;
        info.m_wHeight = h;
        info.m_nLiveGeneration = generation;
        info.m_dwUsec = ++queued; // the frame's place in the order of queuing
        strncpy(reinterpret_cast<char*>(info.m_szTitle), title.c_str(), sizeof info.m_szTitle);
        PacketHeader ph = MakePacketHeader(LIVE_DATA, 0, FLAG_LAST_FRAGMENT);
        ph.m_dwWord[3] = 1700000000;
        EnterCriticalSection(&producerLock);
        bool queued = QueueLiveFrame(decoder, waitKeyFrame, info, ph, bytes.data());
        LeaveCriticalSection(&producerLock);
        SetEvent(decoder->m_hEvent);
        return queued;
    }
    void QueueFrame(size_t i) { Queue(Frames()[i].bytes, Frames()[i].key ? 0 : 1); }

    bool HasPicture() { return (video->m_wPictureMask.load() >> kChannel) & 1; }
    bool Drained() { return decoder->GetQueueEntryCount() <= 2; }

    // Reads a picture pixel as B, G, R from the stored buffer in either mode.
    void Pixel(int x, int y, int bgr[3])
    {
        EnterCriticalSection(&video->m_csSlot[kChannel]);
        EnterCriticalSection(&decoder->m_csPicture);
        const BYTE* buf = video->GetFrameBuffer(kChannel);
        if (GetParam())
        {
            UINT pitch = video->m_nPicWidth[kChannel];
            const BYTE* Y = buf + (size_t)y * pitch + x;
            const BYTE* cb = buf + (size_t)pitch * kH + (size_t)(y / 2) * (pitch / 2) + x / 2;
            const BYTE* cr = cb + (size_t)(pitch / 2) * (kH / 2);
            BYTE out[3 * 8 * 2];
            BYTE ys[16] = {}, cbs[4] = {}, crs[4] = {};
            for (int i = 0; i < 16; ++i)
                ys[i] = *Y;
            for (int i = 0; i < 4; ++i)
            {
                cbs[i] = *cb;
                crs[i] = *cr;
            }
            Yuv420ToRgbMmxForTest(out, ys, cbs, crs);
            for (int k = 0; k < 3; ++k)
                bgr[k] = out[k];
        }
        else
        {
            // Rows are stored bottom-up.
            const BYTE* p = buf + ((size_t)(kH - 1 - y) * kW + x) * 3;
            for (int k = 0; k < 3; ++k)
                bgr[k] = p[k];
        }
        LeaveCriticalSection(&decoder->m_csPicture);
        LeaveCriticalSection(&video->m_csSlot[kChannel]);
    }
    static void Yuv420ToRgbMmxForTest(BYTE* out, const BYTE* y, const BYTE* cb, const BYTE* cr);

    CTestMain main;
    CVideoViewDlg* video = nullptr;
    CDecodeThread* decoder = nullptr;
    CRITICAL_SECTION producerLock;
    BYTE waitKeyFrame = 0; // the connection's wait flag of the channel
    std::string title;     // the camera title the frames carry
    DWORD queued = 0;      // frames queued so far
};

// The frames whose pictures were shown, by their place in the order of queuing.
class CShownFrames : public CPictureObserver
{
public:
    void OnPictureDrawn(UINT nChannel, const FrameInfo& info) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_shown.push_back(nChannel == kChannel ? info.m_dwUsec : 0);
    }
    std::vector<DWORD> Shown()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_shown;
    }

private:
    std::mutex m_lock;
    std::vector<DWORD> m_shown;
};

} // namespace

#include "yuv.h"

void DecodeThreadTest::Yuv420ToRgbMmxForTest(BYTE* out, const BYTE* y, const BYTE* cb, const BYTE* cr)
{
    Yuv420ToRgbMmx(out, 8, y, cb, cr, 8, 4, 8, 2);
}

TEST_P(DecodeThreadTest, PicturesAppearAfterTheFirstKeyFrameInTheBufferLayout)
{
    decoder = new CDecodeThread(&main, kChannel);
    // Frames before the first key frame are discarded.
    Queue(Frames()[1].bytes, 1);
    Queue(Frames()[2].bytes, 1);
    ASSERT_TRUE(WaitFor([&] { return Drained(); }));
    Sleep(50);
    EXPECT_FALSE(HasPicture());
    EXPECT_EQ(decoder->m_bSkipToKey, 1);

    for (size_t i = 0; i < Frames().size(); ++i)
        QueueFrame(i);
    ASSERT_TRUE(WaitFor([&] { return HasPicture() && Drained(); }));
    EXPECT_EQ(main.m_nRestartPosts, 0);

    EnterCriticalSection(&video->m_csSlot[kChannel]);
    UINT picWidth = video->m_nPicWidth[kChannel];
    UINT picHeight = video->m_nPicHeight[kChannel];
    size_t bufSize = video->GetFrameBufferSize(kChannel);
    LeaveCriticalSection(&video->m_csSlot[kChannel]);
    if (GetParam())
    {
        EXPECT_EQ(picWidth, (UINT)kW + 32); // the pitch
        EXPECT_EQ(bufSize, (size_t)(kW + 32) * kH * 3 / 2);
        // The 32 columns past the picture are blank.
        EnterCriticalSection(&video->m_csSlot[kChannel]);
        const BYTE* buf = video->GetFrameBuffer(kChannel);
        EXPECT_EQ(buf[kW], 0);
        EXPECT_EQ(buf[10 * (kW + 32) + kW + 31], 0);
        EXPECT_NEAR(buf[10 * (kW + 32) + 10], 81, 4);
        EXPECT_NEAR(buf[200 * (kW + 32) + 10], 145, 4);
        LeaveCriticalSection(&video->m_csSlot[kChannel]);
    }
    else
    {
        EXPECT_EQ(picWidth, (UINT)kW);
        EXPECT_EQ(bufSize, (size_t)kW * kH * 3);
    }
    EXPECT_EQ(picHeight, (UINT)kH);

    // Top-left reddish, top-right bluish, bottom greenish, whichever way the buffer is laid out.
    int tl[3], tr[3], bl[3];
    Pixel(20, 20, tl);
    Pixel(kW - 20, 20, tr);
    Pixel(20, kH - 30, bl);
    EXPECT_GT(tl[2], 200);
    EXPECT_LT(tl[0], 50);
    EXPECT_GT(tr[0], 200);
    EXPECT_LT(tr[2], 50);
    EXPECT_GT(bl[1], 200);
    EXPECT_LT(bl[2], 50);

    // The picture time of live view is the recorder's time from the header copy.
    EXPECT_EQ(video->m_tFrameTime[kChannel], 1700000000);
    EXPECT_EQ(video->m_nChromaOrder, CHROMA_ORDER_DECODER);
    // The OSD texts of live view (read under the slot lock, as the drawing reads them).
    {
        zr::CsLock slot(&video->m_csSlot[kChannel]);
        EXPECT_EQ(std::string(video->m_pszOsdLine1[kChannel], video->m_nOsdLen1[kChannel]), " 352x240");
        EXPECT_EQ(std::string(video->m_pszOsdLine2[kChannel], 4), "LIVE");
    }

    StopWorker(decoder, TRUE);
    EXPECT_EQ(decoder, nullptr);
    // The decoder that took frames frees the channel's buffer at its end.
    EXPECT_EQ(video->GetFrameBuffer(kChannel), nullptr);
    EXPECT_EQ(video->m_nAudioMark[kChannel], -1);
}

// The first line shows the recorder's camera name (live) or the frame's title (playback) as the video window
// cut it to the cell: in a 16-split a long one ends in "..." and the picture size still follows it.
TEST_P(DecodeThreadTest, ALongNameIsShownCutToItsCellBeforeThePictureSize)
{
    const std::string kLong = "Loading bay north entrance cam";
    video->SetOsdFont(13, 700, "Arial");
    video->SetLayout(0, 0, 800, 600, 1, RGB(150, 150, 150));
    video->SetDivision(14);
    for (UINT nMode : {VIEW_LIVE, VIEW_REMOTE_PLAY})
    {
        SCOPED_TRACE(nMode == VIEW_LIVE ? "live, the recorder's name" : "playback, the frame's title");
        main.m_recorderName = nMode == VIEW_LIVE ? kLong : "";
        title = nMode == VIEW_LIVE ? "" : kLong;
        video->m_nViewMode = nMode;
        video->ClearPictureMask();
        waitKeyFrame = 0;
        decoder = new CDecodeThread(&main, kChannel);
        for (size_t i = 0; i < Frames().size(); ++i)
            QueueFrame(i);
        ASSERT_TRUE(WaitFor([&] { return HasPicture() && Drained(); }));
        std::string line;
        {
            zr::CsLock slot(&video->m_csSlot[kChannel]);
            line.assign(video->m_pszOsdLine1[kChannel], video->m_nOsdLen1[kChannel]);
        }
        const std::string kSize = " 352x240";
        ASSERT_GT(line.size(), kSize.size() + 3) << line;
        EXPECT_EQ(line.substr(line.size() - kSize.size()), kSize) << line;
        const std::string name = line.substr(0, line.size() - kSize.size());
        EXPECT_EQ(name.substr(name.size() - 3), "...") << line;
        const std::string kept = name.substr(0, name.size() - 3);
        EXPECT_FALSE(kept.empty()) << line;
        EXPECT_LT(kept.size(), kLong.size()) << line;
        EXPECT_EQ(kLong.compare(0, kept.size(), kept), 0) << line;
        StopWorker(decoder, TRUE);
    }
}

TEST_P(DecodeThreadTest, QueuedFramesAreShownInOrderAndAStopBusyOrIdleLeavesNothing)
{
    CShownFrames shown;
    main.m_pPictureObserver = &shown;
    const size_t n = Frames().size();
    std::vector<DWORD> expected;

    // Busy: three rounds of the stream queued at once, the stop asked at once; the drain shows every one of
    // them, in the order queued.
    decoder = new CDecodeThread(&main, kChannel);
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < n; ++i)
            QueueFrame(i);
    StopWorker(decoder, TRUE);
    EXPECT_EQ(decoder, nullptr);
    for (DWORD k = 1; k <= queued; ++k)
        expected.push_back(k);
    EXPECT_EQ(shown.Shown(), expected);
    EXPECT_EQ(video->GetFrameBuffer(kChannel), nullptr);

    // Idle: frames queued one at a time to a decoder that sleeps between them; each is shown before the
    // next comes. The stop then ends the sleeping decoder and leaves nothing.
    decoder = new CDecodeThread(&main, kChannel);
    for (size_t i = 0; i < n; ++i)
    {
        QueueFrame(i);
        expected.push_back(queued);
        ASSERT_TRUE(WaitFor([&] { return shown.Shown().size() == expected.size(); })) << "frame " << i;
    }
    ASSERT_TRUE(WaitFor([&] { return Drained() && decoder->m_nQueueCount <= 2; }));
    StopWorker(decoder, FALSE);
    EXPECT_EQ(decoder, nullptr);
    EXPECT_EQ(shown.Shown(), expected);
    EXPECT_EQ(video->GetFrameBuffer(kChannel), nullptr);
    EXPECT_EQ(video->m_nAudioMark[kChannel], -1);

    // Busy without the drain: what was shown is the oldest frames in order; the rest goes with the queue.
    decoder = new CDecodeThread(&main, kChannel);
    const DWORD first = queued + 1;
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < n; ++i)
            QueueFrame(i);
    StopWorker(decoder, FALSE);
    EXPECT_EQ(decoder, nullptr);
    const std::vector<DWORD> all = shown.Shown();
    ASSERT_GE(all.size(), expected.size());
    for (size_t k = expected.size(); k < all.size(); ++k)
        EXPECT_EQ(all[k], first + (DWORD)(k - expected.size()));
    EXPECT_EQ(video->GetFrameBuffer(kChannel), nullptr);
    EXPECT_EQ(main.m_nRestartPosts, 0);
    main.m_pPictureObserver = nullptr;
}

TEST_P(DecodeThreadTest, CorruptFramePostsOneRestartAndEverythingAfterIsDiscarded)
{
    decoder = new CDecodeThread(&main, kChannel);
    for (size_t i = 0; i < 4; ++i)
        QueueFrame(i);
    ASSERT_TRUE(WaitFor([&] { return HasPicture() && Drained(); }));

    // Hold the producer lock as the replacement would not: frames behind the bad one are discarded.
    EnterCriticalSection(&producerLock);
    EnterCriticalSection(&decoder->m_csQueue);
    for (int i = 0; i < 3; ++i)
    {
        FrameInfo info{};
        info.m_byChannel = kChannel;
        info.m_byFrameType = 1;
        info.m_wWidth = kW;
        info.m_wHeight = kH;
        info.m_nLiveGeneration = 1;
        info.m_dwDataLen = info.m_dwFrameSize = (DWORD)kCorrupt.size();
        decoder->QueueFrameLocked(NewLiveFrameItem(info, PacketHeader{}, kCorrupt.data()));
    }
    LeaveCriticalSection(&decoder->m_csQueue);
    LeaveCriticalSection(&producerLock);
    SetEvent(decoder->m_hEvent);

    ASSERT_TRUE(WaitFor([&] { return main.m_nRestartPosts > 0 && Drained(); }));
    EXPECT_EQ(decoder->m_bRestart, 1);
    // Producers now queue nothing; a later frame is refused at the producer.
    EXPECT_FALSE(Queue(Frames()[4].bytes, 0));
    Sleep(100);
    EXPECT_EQ(main.m_nRestartPosts, 1);
    EXPECT_EQ(main.m_nRestartChannel, (int)kChannel);

    // The owner's stop sequence leaves no thread and no item.
    StopWorker(decoder, TRUE);
    EXPECT_EQ(decoder, nullptr);
}

TEST_P(DecodeThreadTest, AReplacedDecoderRecoversAtTheNextKeyFrame)
{
    StartDecoder(&producerLock, &decoder, &main, kChannel);
    for (size_t i = 0; i < 4; ++i)
        QueueFrame(i);
    ASSERT_TRUE(WaitFor([&] { return video->m_nFrameCount[kChannel] == 4; }));
    Queue(kCorrupt, 1);
    ASSERT_TRUE(WaitFor([&] { return main.m_nRestartPosts == 1; }));

    // The main window's handler: the replacement under the producer's lock.
    ReplaceDecoder(&producerLock, &decoder, &main, kChannel, 1);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->m_bRestart, 0);
    // Non-key frames wait; the next key frame shows a picture again.
    video->ClearPictureMask();
    QueueFrame(5);
    QueueFrame(8);
    QueueFrame(9);
    ASSERT_TRUE(WaitFor([&] { return HasPicture() && video->m_nFrameCount[kChannel] == 6; }));
    EXPECT_EQ(main.m_nRestartPosts, 1);

    StopDecoder(&producerLock, &decoder, TRUE);
    EXPECT_EQ(decoder, nullptr);
}

TEST_P(DecodeThreadTest, NewGenerationOrSizeWaitsForTheNextKeyFrame)
{
    decoder = new CDecodeThread(&main, kChannel);
    for (size_t i = 0; i < 4; ++i)
        QueueFrame(i);
    ASSERT_TRUE(WaitFor([&] { return video->m_nFrameCount[kChannel] == 4; }));
    const UINT counted = 4;

    // A new live generation: its non-key frames are not decoded.
    Queue(Frames()[5].bytes, 1, 2);
    Queue(Frames()[6].bytes, 1, 2);
    ASSERT_TRUE(WaitFor([&] { return Drained(); }));
    Sleep(50);
    EXPECT_EQ(video->m_nFrameCount[kChannel], counted);
    // Its key frame is.
    Queue(Frames()[8].bytes, 0, 2);
    ASSERT_TRUE(WaitFor([&] { return video->m_nFrameCount[kChannel] == counted + 1; }));

    // Frame type 3 is never decoded; interlaced frames count twice.
    Queue(Frames()[9].bytes, 3, 2);
    Queue(Frames()[9].bytes, 1, 2, kW, kH, 1);
    ASSERT_TRUE(WaitFor([&] { return video->m_nFrameCount[kChannel] == counted + 3; }));
    EXPECT_EQ(main.m_nRestartPosts, 0);
}

TEST_P(DecodeThreadTest, AWaitingChannelQueuesNothingBeforeItsKeyFrame)
{
    decoder = new CDecodeThread(&main, kChannel);
    waitKeyFrame = 1; // as after PLAY_ON_ACK
    EXPECT_FALSE(Queue(Frames()[1].bytes, 1));
    EXPECT_FALSE(Queue(Frames()[2].bytes, 2));
    EXPECT_EQ(waitKeyFrame, 1);
    EXPECT_TRUE(Queue(Frames()[4].bytes, 0));
    EXPECT_EQ(waitKeyFrame, 0);
    EXPECT_TRUE(Queue(Frames()[5].bytes, 1));
    ASSERT_TRUE(WaitFor([&] { return video->m_nFrameCount[kChannel] == 2; }));
}

TEST_P(DecodeThreadTest, AHeaderSizeThatDiffersFromThePictureIsNotStored)
{
    decoder = new CDecodeThread(&main, kChannel);
    // The header claims 704 x 480; the stream is 352 x 240: the buffer made for the claim is never
    // written past, and no picture is published.
    for (size_t i = 0; i < 4; ++i)
        Queue(Frames()[i].bytes, Frames()[i].key ? 0 : 1, 1, 704, 480);
    ASSERT_TRUE(WaitFor([&] { return Drained(); }));
    Sleep(50);
    EXPECT_FALSE(HasPicture());
    EXPECT_EQ(main.m_nRestartPosts, 0);
}

TEST_P(DecodeThreadTest, BlockedLiveChannelIsDroppedAndUnprimes)
{
    main.m_bLiveOn = true;
    main.m_wBlocked = 1u << kChannel;
    decoder = new CDecodeThread(&main, kChannel);
    for (size_t i = 0; i < 4; ++i)
        QueueFrame(i);
    ASSERT_TRUE(WaitFor([&] { return Drained(); }));
    Sleep(50);
    EXPECT_FALSE(HasPicture());
    // Unblocked: the next frames are P frames of a decoder that must wait for a key frame again.
    main.m_wBlocked = 0;
    QueueFrame(5);
    ASSERT_TRUE(WaitFor([&] { return Drained(); }));
    Sleep(50);
    EXPECT_FALSE(HasPicture());
    QueueFrame(8); // key
    ASSERT_TRUE(WaitFor([&] { return HasPicture(); }));
}

namespace
{

// What the channel's buffer must hold after the first n frames, from libavcodec and libswscale alone: the
// last picture planar in the buffer layout (luma pitch width + 32, the spare columns zero), or converted
// to B, G, R by the scaler (bicubic, same size) with its rows turned bottom-up; an interlaced last frame
// line-doubled (planar) or with each odd buffer row the average of its neighbours (B, G, R).
std::vector<BYTE> ReferenceBuffer(size_t n, bool bYuv, bool bInterlaced)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->thread_count = 1;
    ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    avcodec_open2(ctx, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    AVFrame* last = av_frame_alloc();
    for (size_t i = 0; i < n; ++i)
    {
        pkt->data = const_cast<uint8_t*>(Frames()[i].bytes.data());
        pkt->size = (int)Frames()[i].bytes.size();
        avcodec_send_packet(ctx, pkt);
        while (avcodec_receive_frame(ctx, frame) == 0)
        {
            av_frame_unref(last);
            av_frame_move_ref(last, frame);
        }
    }
    std::vector<BYTE> out;
    if (bYuv)
    {
        const int pitch = kW + 32;
        out.assign((size_t)pitch * kH * 3 / 2, 0);
        BYTE* plane = out.data();
        for (int k = 0; k < 3; ++k)
        {
            const int pw = k ? pitch / 2 : pitch, w = k ? kW / 2 : kW, h = k ? kH / 2 : kH;
            for (int r = 0; r < h; ++r)
                memcpy(plane + (size_t)r * pw, last->data[k] + (size_t)r * last->linesize[k], (size_t)w);
            for (int r = 1; bInterlaced && r < h; r += 2)
                memcpy(plane + (size_t)r * pw, plane + (size_t)(r - 1) * pw, (size_t)pw);
            plane += (size_t)pw * h;
        }
    }
    else
    {
        std::vector<BYTE> topDown((size_t)kW * kH * 3);
        SwsContext* sws = sws_getContext(kW, kH, AV_PIX_FMT_YUV420P, kW, kH, AV_PIX_FMT_BGR24, SWS_BICUBIC,
                                         nullptr, nullptr, nullptr);
        uint8_t* dst[4] = {topDown.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {kW * 3, 0, 0, 0};
        sws_scale(sws, last->data, last->linesize, 0, kH, dst, dstStride);
        sws_freeContext(sws);
        const size_t row = (size_t)kW * 3;
        out.resize(topDown.size());
        for (int r = 0; r < kH; ++r)
            memcpy(out.data() + r * row, topDown.data() + (size_t)(kH - 1 - r) * row, row);
        for (int r = 1; bInterlaced && r + 1 < kH; r += 2)
            for (size_t b = 0; b < row; ++b)
                out[r * row + b] = (BYTE)((out[(r - 1) * row + b] + out[(r + 1) * row + b]) / 2);
    }
    av_frame_free(&last);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return out;
}

} // namespace

TEST_P(DecodeThreadTest, StoredPictureIsTheLibrarysPictureInTheBufferLayout)
{
    // Bit for bit what libavcodec and libswscale make of the same frames, stored in the layout snapshots and
    // the zoom read; and the same for an interlaced frame.
    decoder = new CDecodeThread(&main, kChannel);
    const size_t n = Frames().size() - 1;
    for (size_t i = 0; i < n; ++i)
        QueueFrame(i);
    ASSERT_TRUE(WaitFor([&] { return video->m_nFrameCount[kChannel] == n; }));
    auto stored = [&]
    {
        zr::CsLock slot(&video->m_csSlot[kChannel]);
        zr::CsLock picture(&decoder->m_csPicture);
        const BYTE* buf = video->GetFrameBuffer(kChannel);
        return std::vector<BYTE>(buf, buf + video->GetFrameBufferSize(kChannel));
    };
    EXPECT_TRUE(stored() == ReferenceBuffer(n, GetParam(), false));

    Queue(Frames()[n].bytes, Frames()[n].key ? 0 : 1, 1, kW, kH, 1);
    ASSERT_TRUE(WaitFor([&] { return video->m_nFrameCount[kChannel] == n + 2; }));
    EXPECT_TRUE(stored() == ReferenceBuffer(n + 1, GetParam(), true));
}

// A producer that must start at a key frame before the picture it wants shown (the local player at a time
// between key frames) sends the frames before it as decode-only: nothing of them is stored, drawn, counted or
// stamped, and the picture shown after them is what the library makes of the whole run.
TEST_P(DecodeThreadTest, DecodeOnlyFramesLeadToThePictureAfterThemWithoutShowingThemselves)
{
    CShownFrames shown;
    main.m_pPictureObserver = &shown;
    decoder = new CDecodeThread(&main, kChannel);
    const size_t n = 3; // frame 0 is the key frame, 1 and 2 and the shown frame 3 refer to what precedes them
    ASSERT_TRUE(Frames()[0].key && !Frames()[n].key);
    for (size_t i = 0; i < n; ++i)
        ASSERT_TRUE(Queue(Frames()[i].bytes, Frames()[i].key ? 0 : 1, 1, kW, kH, 0, 1));
    ASSERT_TRUE(WaitFor([&] { return Drained() && decoder->m_nQueueCount <= 2; }));
    EXPECT_FALSE(HasPicture());
    EXPECT_EQ(video->m_nFrameCount[kChannel], 0u);
    EXPECT_EQ(video->m_tFrameTime[kChannel], 0);
    EXPECT_TRUE(shown.Shown().empty());

    QueueFrame(n);
    ASSERT_TRUE(WaitFor([&] { return HasPicture() && video->m_nFrameCount[kChannel] == 1; }));
    EXPECT_EQ(shown.Shown(), std::vector<DWORD>{(DWORD)n + 1});
    EXPECT_EQ(video->m_tFrameTime[kChannel], 1700000000);
    {
        zr::CsLock slot(&video->m_csSlot[kChannel]);
        zr::CsLock picture(&decoder->m_csPicture);
        const BYTE* buf = video->GetFrameBuffer(kChannel);
        EXPECT_TRUE(std::vector<BYTE>(buf, buf + video->GetFrameBufferSize(kChannel)) ==
                    ReferenceBuffer(n + 1, GetParam(), false));
    }
    EXPECT_EQ(main.m_nRestartPosts, 0);
    StopWorker(decoder, TRUE);
    main.m_pPictureObserver = nullptr;
}

INSTANTIATE_TEST_SUITE_P(DrawModes, DecodeThreadTest, ::testing::Values(BYTE(0), BYTE(1)),
                         [](const ::testing::TestParamInfo<BYTE>& info)
                         { return info.param ? "Yuv" : "Rgb"; });

TEST(DecodeThreadSetup, WithoutTheLibraryTheDecoderGivesUpQuietlyAndStillDrains)
{
    CTestMain main; // no modules loaded
    CVideoViewDlg video(&main);
    main.m_pVideoWnd = &video;
    auto* decoder = new CDecodeThread(&main, 0);
    ASSERT_TRUE(WaitFor([&] { return decoder->m_bRestart == 1; }));
    // Items that reached the queue before the give-up are discarded.
    EnterCriticalSection(&decoder->m_csQueue);
    FrameInfo info{};
    info.m_wWidth = kW;
    info.m_wHeight = kH;
    decoder->QueueFrameLocked(NewLiveFrameItem(info, PacketHeader{}, nullptr));
    LeaveCriticalSection(&decoder->m_csQueue);
    SetEvent(decoder->m_hEvent);
    ASSERT_TRUE(WaitFor([&] { return decoder->GetQueueEntryCount() <= 2; }));
    EXPECT_EQ(main.m_nRestartPosts, 0);
    StopWorker(decoder, TRUE);
    EXPECT_EQ(decoder, nullptr);
    main.m_pVideoWnd = nullptr;
}

// Decoders stopped together give their memory back to the system once the producer's lock is released: the
// receive thread, which waits on that lock to hand the shown channels their next frames, is not held up by the
// trim. Whether the lock is free is tried from another thread, as the receive thread would find it.
std::atomic<CRITICAL_SECTION*> g_pTrimProducerLock{nullptr};
std::atomic<int> g_nTrims{0};
std::atomic<int> g_nTrimsUnderTheLock{0};

TEST(DecoderSet, DecodersStoppedTogetherTrimTheHeapWithTheProducersLockReleased)
{
    CTestMain main;
    CVideoViewDlg video(&main);
    main.m_pVideoWnd = &video;
    CRITICAL_SECTION producerLock;
    InitializeCriticalSection(&producerLock);
    CDecodeThread* decoders[MAX_VIDEO_CHANNELS] = {};
    for (UINT ch : {1u, 3u, 4u})
        StartDecoder(&producerLock, &decoders[ch], &main, ch);
    g_pTrimProducerLock = &producerLock;
    SetDecoderTrimHookForTesting(
        []
        {
            ++g_nTrims;
            bool bFree = false;
            std::thread receiver(
                [&]
                {
                    bFree = TryEnterCriticalSection(g_pTrimProducerLock.load()) != FALSE;
                    if (bFree)
                        LeaveCriticalSection(g_pTrimProducerLock.load());
                });
            receiver.join();
            if (!bFree)
                ++g_nTrimsUnderTheLock;
        });
    StopDecoders(&producerLock, decoders, 0x001A);
    SetDecoderTrimHookForTesting(nullptr);
    EXPECT_EQ(g_nTrims.load(), 1);
    EXPECT_EQ(g_nTrimsUnderTheLock.load(), 0);
    for (CDecodeThread* p : decoders)
        EXPECT_EQ(p, nullptr);
    DeleteCriticalSection(&producerLock);
    main.m_pVideoWnd = nullptr;
}

TEST(DecodeThreadSetup, ADecoderWhoseThreadCannotStartTakesNoFrames)
{
    CTestMain main;
    CVideoViewDlg video(&main);
    main.m_pVideoWnd = &video;
    zr::FailThreadStartsForTesting(1);
    auto* decoder = new CDecodeThread(&main, 0);
    EXPECT_EQ(decoder->m_nThreadID.load(), 0u);
    EXPECT_EQ(decoder->m_bRestart, 1);
    // Nobody would ever take these: the producer's hand-over refuses them.
    FrameInfo info{};
    info.m_wWidth = kW;
    info.m_wHeight = kH;
    info.m_byFrameType = FRAME_TYPE_KEY;
    const std::vector<BYTE> bytes(64, 0);
    BYTE waitKeyFrame = 1;
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(QueueLiveFrame(decoder, waitKeyFrame, info, PacketHeader{}, bytes.data()));
    EXPECT_EQ(decoder->GetQueueEntryCount(), 2);
    StopWorker(decoder, TRUE);
    EXPECT_EQ(decoder, nullptr);
    main.m_pVideoWnd = nullptr;
}
