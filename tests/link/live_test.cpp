// Live view on the link against the recorder simulator: the request, the layout by channel count, real
// H.264 of every channel decoded into its picture buffer, and a stop that leaves no decoder behind.
#include "AppMessages.h"
#include "DvrConnection.h"
#include "channel_code.h"
#include "decodethread.h"
#include "mediahost.h"
#include "recorder_sim.h"
#include "videoviewdlg.h"

#include "afxwnd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace
{

// The size the simulator encodes and ReadChannel expects, so both sides must use these constants.
// One RGB picture takes 352 * 240 * 3 = 253,440 bytes.
constexpr int kW = 352;
constexpr int kH = 240;

// The main window as the connection and its decoders see it.
class LiveMainWnd : public CWnd, public CMainDlgMedia
{
public:
    // Without WS_VISIBLE the window has a handle and a message queue but is not shown. It belongs
    // to the thread that creates it, so posted messages are handled only when that thread pumps.
    bool CreateHidden()
    {
        return CreateEx(0, nullptr, "live test", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr) != FALSE;
    }
    BOOL PostMainMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        // Posting returns at once, so a decoder thread does not wait for the test thread. The
        // handle is checked because PostMessage with a null window would queue the message to the
        // calling thread instead.
        return GetSafeHwnd() ? ::PostMessage(GetSafeHwnd(), nMessage, wParam, lParam) : FALSE;
    }
    BOOL IsLiveOn() override { return m_pConnection != nullptr && m_pConnection->m_bLiveOn; }
    BOOL IsLiveChannelBlocked(UINT) override { return FALSE; }
    BOOL HasConnection() override { return m_pConnection != nullptr; }
};

// The predicate is tested after each drain of the queue and before the deadline, so it runs at
// least once even with a zero timeout. A predicate that is false throughout turns this into plain
// pumping for the given time.
bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout)
{
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        Sleep(5);
    }
}

class LiveFixture
{
protected:
    zrsim::SimConfig config;
    std::unique_ptr<zrsim::RecorderSim> sim;
    LiveMainWnd main;
    CVideoViewDlg* video = nullptr;
    CDvrConnection* conn = nullptr;

    // The order matters: the window exists before the codec modules and the video window are given
    // it, and the simulator runs before the connection because its port is read back from it.
    void Start(int nChannels, bool bVideo, BYTE bYuv)
    {
        config.port = 0;
        config.channels = nChannels;
        config.encodeVideo = bVideo;
        config.video.width = kW;
        config.video.height = kH;
        config.user = "admin";
        config.password = "1234";
        ASSERT_TRUE(main.CreateHidden());
        LoadCodecModules(&main);
        video = new CVideoViewDlg(&main);
        video->SetDrawMode(bYuv);
        main.m_pVideoWnd = video;
        sim = std::make_unique<zrsim::RecorderSim>(config);
        ASSERT_TRUE(sim->Start()) << sim->error();
        if (bVideo)
        {
            ASSERT_TRUE(sim->WaitMediaReady());
        }
        conn = new CDvrConnection(&main);
        // Set before StartConnect, so that IsLiveOn and HasConnection already answer for this
        // connection when the log-in starts live view.
        main.m_pConnection = conn;
        strcpy(conn->m_szHost, "127.0.0.1");
        conn->m_nPort = sim->port();
        // Differs from the simulator's "admin" only in case, so the log-in here also relies on
        // user names being matched without regard to case.
        strcpy(conn->m_szUserID, "Admin");
        strcpy(conn->m_szPassword, "1234");
        conn->StartConnect();
    }

    // Tears down in reverse of use: the connection with its decoders first, then the simulator,
    // then the video window whose buffers the decoders fill, then the codec modules and the main
    // window. The null checks let it run after a start that stopped early, or after a test that
    // deleted the connection itself.
    void Finish()
    {
        if (conn)
        {
            conn->DestroyWindow();
            main.m_pConnection = nullptr;
            delete conn;
            conn = nullptr;
        }
        if (sim)
            sim->Stop();
        main.m_pVideoWnd = nullptr;
        delete video;
        video = nullptr;
        FreeCodecModules(&main);
        main.DestroyWindow();
    }

    // Counts under the queue lock because the decoder pointers change while the link runs. It must
    // not be called after the connection's DestroyWindow, which takes the lock away.
    int DecoderCount()
    {
        EnterCriticalSection(&conn->m_csQueue);
        int n = 0;
        for (CDecodeThread* p : conn->m_pDecoder)
            n += p != nullptr;
        LeaveCriticalSection(&conn->m_csQueue);
        return n;
    }

    // The channel number the stored picture shows (1..16), -1 when it has none or it cannot be read.
    int ReadChannel(UINT ch, BYTE bYuv)
    {
        int value = -1;
        EnterCriticalSection(&conn->m_csQueue);
        CDecodeThread* pDecoder = conn->m_pDecoder[ch];
        // Bit ch of the mask says that a picture is stored; channel 5 needs bit 0x0020. Without it
        // the buffer is not read and the result stays -1.
        if (pDecoder != nullptr && ((video->m_wPictureMask.load() >> ch) & 1))
        {
            // The locks are taken in the order queue, slot, picture and released in reverse. The
            // queue lock is held throughout so that the decoder pointer read above stays valid.
            EnterCriticalSection(&video->m_csSlot[ch]);
            EnterCriticalSection(&pDecoder->m_csPicture);
            const BYTE* buf = video->GetFrameBuffer(ch);
            size_t size = video->GetFrameBufferSize(ch);
            if (buf != nullptr && bYuv)
            {
                // YUV rows may be wider than the picture, so the stored width serves as the pitch.
                // Only the Y plane has to fit: at a pitch of 352 that is 84,480 bytes. A width of
                // 0 fails the check.
                int pitch = (int)video->m_nPicWidth[ch];
                if (pitch >= kW && size >= (size_t)pitch * kH)
                    value = zrsim::ReadChannelCodeY(buf, kW, kH, pitch);
            }
            else if (buf != nullptr && size >= (size_t)kW * kH * 3)
            {
                value = zrsim::ReadChannelCodeBgr24(buf, kW, kH, kW * 3, true);
            }
            LeaveCriticalSection(&pDecoder->m_csPicture);
            LeaveCriticalSection(&video->m_csSlot[ch]);
        }
        LeaveCriticalSection(&conn->m_csQueue);
        return value;
    }
};

// Every channel of a 16-channel recorder decoded into its buffer, in RGB (0) and YUV (1) drawing mode.
class LiveViewTest : public LiveFixture, public ::testing::TestWithParam<BYTE>
{
protected:
    void TearDown() override { Finish(); }
};

TEST_P(LiveViewTest, EveryChannelShowsItsOwnPictureAndStopLeavesNothing)
{
    const BYTE bYuv = GetParam();
    Start(16, true, bYuv);
    // The log-in starts live view by itself.
    ASSERT_TRUE(sim->WaitForRequest(LIVE_REQ, 30s));
    auto reqs = sim->RequestsOf(LIVE_REQ);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].payload, (std::vector<uint8_t>{0x00, 0x00, 0xFF, 0xFF}));
    // The simulator having the request does not mean that the connection has switched live view on
    // yet, so this is awaited separately while messages are pumped.
    ASSERT_TRUE(PumpUntil([&] { return conn->m_bLiveOn != 0; }, 30s));
    EXPECT_EQ(video->m_nViewMode.load(), (UINT)VIEW_LIVE);
    EXPECT_EQ(video->m_wLiveMask.load(), 0xFFFF);
    EXPECT_EQ(conn->m_bLiveReqPending, 0);
    EXPECT_EQ(DecoderCount(), 16);

    // Kept outside the predicate so that after a timeout the last value read from each channel can
    // be reported, not just that something was missing.
    int shown[16];
    bool all = PumpUntil(
        [&]
        {
            bool ok = true;
            for (UINT ch = 0; ch < 16; ++ch)
            {
                shown[ch] = ReadChannel(ch, bYuv);
                // The pictures count from 1, so slot 0 must show 1 and slot 15 must show 16. Slot
                // 3 showing 5 instead of 4 would reveal a picture decoded into the wrong buffer.
                ok = ok && shown[ch] == (int)ch + 1;
            }
            return ok;
        },
        90s);
    for (UINT ch = 0; ch < 16; ++ch)
        EXPECT_EQ(shown[ch], (int)ch + 1) << "channel " << ch;
    EXPECT_TRUE(all);

    conn->StopLive();
    // Nothing is pumped between StopLive and these checks: the decoders, the flag, the view mode
    // and the mask must all be settled when it returns.
    EXPECT_EQ(DecoderCount(), 0);
    EXPECT_EQ(conn->m_bLiveOn, 0);
    EXPECT_EQ(video->m_nViewMode.load(), (UINT)VIEW_IDLE);
    EXPECT_EQ(video->m_wLiveMask.load(), 0);
    EXPECT_TRUE(sim->WaitForRequest(LIVE_STOP, 10s));
    // Frames still arriving after the stop are read and dropped; no decoder comes back.
    PumpUntil([] { return false; }, 300ms);
    EXPECT_EQ(DecoderCount(), 0);
    EXPECT_TRUE(sim->connected());
}

INSTANTIATE_TEST_SUITE_P(DrawModes, LiveViewTest, ::testing::Values((BYTE)0, (BYTE)1),
                         [](const auto& info)
                         { return info.param ? std::string("Yuv") : std::string("Rgb"); });

// The layout and decoders by the recorder's channel count.
struct LayoutCase
{
    int nChannels;
    UINT nDivision;
    // The expected number of pages in each division mode. Counts round up: in mode 1, 4 channels
    // give 1 page, 7 give 2 and 16 give 4.
    UINT nPages[VIDEO_DIVISION_MODES];
};

class LiveLayoutTest : public LiveFixture, public ::testing::TestWithParam<LayoutCase>
{
protected:
    void TearDown() override { Finish(); }
};

TEST_P(LiveLayoutTest, LayoutAndDecodersFollowTheChannelCount)
{
    const LayoutCase& c = GetParam();
    // Encoding is off because only the layout and the decoder slots are checked; decoders must
    // exist even though no picture is looked at.
    Start(c.nChannels, false, 0);
    ASSERT_TRUE(sim->WaitForRequest(LIVE_REQ, 30s));
    ASSERT_TRUE(PumpUntil([&] { return conn->m_bLiveOn != 0; }, 30s));
    EXPECT_EQ(DecoderCount(), c.nChannels);
    // The count alone would not show a gap. With 7 channels, slots 0 to 6 must be filled and every
    // slot from 7 on empty.
    for (int ch = 0; ch < MAX_CHANNELS; ++ch)
        EXPECT_EQ(conn->m_pDecoder[ch] != nullptr, ch < c.nChannels) << "channel " << ch;
    // Starts at a value that no case expects, so a GetDivision that left it alone would fail the
    // comparison.
    UINT nMode = 99;
    WORD wSlots = 0;
    video->GetDivision(&nMode, &wSlots);
    EXPECT_EQ(nMode, c.nDivision);
    for (int m = 0; m < VIDEO_DIVISION_MODES; ++m)
        EXPECT_EQ(video->m_nPageCount[m], c.nPages[m]) << "mode " << m;

    // The teardown stops live view and every decoder with it.
    conn->DestroyWindow();
    // The queue lock is gone with the teardown; no other thread is left to touch the pointers.
    for (CDecodeThread* p : conn->m_pDecoder)
        EXPECT_EQ(p, nullptr);
    EXPECT_TRUE(sim->WaitForRequest(LIVE_STOP, 10s));
    // With the connection deleted and the pointer cleared, Finish skips its own teardown of it.
    main.m_pConnection = nullptr;
    delete conn;
    conn = nullptr;
}

// The expected mode shows all channels on one page, but it need not be the first that does: with 8
// channels mode 5 also needs one page, yet mode 6 is expected.
INSTANTIATE_TEST_SUITE_P(ChannelCounts, LiveLayoutTest,
                         ::testing::Values(LayoutCase{4, 1, {4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
                                           LayoutCase{7, 3, {7, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
                                           LayoutCase{8, 6, {8, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
                                           LayoutCase{
                                               16, 14, {16, 4, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}}),
                         [](const auto& info) { return "Channels" + std::to_string(info.param.nChannels); });

} // namespace
