// Live view on the link against the recorder simulator: the request, the layout by channel count, real
// H.264 of every channel decoded into its picture buffer and drawn into its cell in every split layout, a
// Save while the first pictures are on their way, video loss, a stop before the recorder's answer, decoders
// without the decoding library, and a stop that leaves no decoder behind.
#include "test_support.h"
#include "AppMessages.h"
#include "DvrConnection.h"
#include "channel_code.h"
#include "decoderset.h"
#include "decodethread.h"
#include "livesink.h"
#include "mediahost.h"
#include "recorder_sim.h"
#include "snapshot.h"
#include "videoviewdlg.h"
#include "viewer_picture.h"

#include "afxmodule.h"
#include "afxwnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace
{
using zrtest::PumpUntil;

constexpr int kW = 352;
constexpr int kH = 240;
// The video window's size when it is created (cells of the 16-window split are about 156 x 116).
constexpr int kWndW = 640;
constexpr int kWndH = 480;

// Holds the decoders of the armed channels, each at its next picture, between storing the picture and
// showing it, until Release: the moment a channel's first picture after connecting is on its way to the
// screen. The decoders pass the gate from their threads.
class PictureGate
{
public:
    void Arm(WORD wChannels)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_wArmed = wChannels;
    }
    // The channels whose decoders wait at the gate.
    WORD Held()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_wHeld;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_wArmed = 0;
        m_bReleased = true;
        m_released.notify_all();
    }
    void Pass(UINT nChannel)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        const WORD bit = WORD(1u << nChannel);
        if (!(m_wArmed & bit))
            return;
        m_wArmed &= WORD(~bit);
        m_wHeld |= bit;
        m_released.wait(lock, [&] { return m_bReleased; });
        m_wHeld &= WORD(~bit);
    }

private:
    std::mutex m_lock;
    std::condition_variable m_released;
    WORD m_wArmed = 0;
    WORD m_wHeld = 0;
    bool m_bReleased = false;
};

// The main window as the connection and its decoders see it. Like the program's main window it replaces a
// decoder that asks for it (WM_RESTART_VIDEO_THREAD) and counts the requests.
class LiveMainWnd : public CWnd, public CMainDlgMedia
{
public:
    std::atomic<int> m_nRestartRequests{0};
    PictureGate m_gate;

    // A decoder asks for the camera name of the picture it has just stored, before it shows it.
    void GetRecorderCameraName(UINT nChannel, char* pszName, int nSize) override
    {
        m_gate.Pass(nChannel);
        CMainDlgMedia::GetRecorderCameraName(nChannel, pszName, nSize);
    }

    bool CreateHidden()
    {
        return CreateEx(0, nullptr, "live test", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr) != FALSE;
    }
    BOOL PostMainMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        return GetSafeHwnd() ? ::PostMessage(GetSafeHwnd(), nMessage, wParam, lParam) : FALSE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_RESTART_VIDEO_THREAD)
        {
            ++m_nRestartRequests;
            if (m_pConnection != nullptr && wParam < (WPARAM)MAX_CHANNELS)
                ReplaceDecoder(&m_pConnection->m_csQueue, &m_pConnection->m_pDecoder[wParam], this,
                               (UINT)wParam, 1);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The main window's buttons as live view sets them.
class LiveButtons : public CLinkOwner
{
public:
    std::atomic<int> m_nLive{-1};
    std::atomic<int> m_nSplit{-2};
    std::atomic<int> m_nChannelResets{0};
    std::atomic<int> m_nPause{-1};
    void SetLiveButton(int nState) override { m_nLive = nState; }
    void SetSplitButtons(int nSelected) override { m_nSplit = nSelected; }
    void ResetChannelButtons() override { ++m_nChannelResets; }
    void EnablePauseButton(bool bEnable) override { m_nPause = bEnable ? 1 : 0; }
};
// A copy of the video window's surface: 24-bit B, G, R rows, top row first.
struct Surface
{
    int w = 0;
    int h = 0;
    size_t stride = 0;
    std::vector<BYTE> bits;

    COLORREF At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return CLR_INVALID;
        const BYTE* p = &bits[(size_t)y * stride + (size_t)x * 3];
        return RGB(p[2], p[1], p[0]);
    }
    // The channel number the picture drawn in the cell shows (1..16), -1 when none can be read.
    int CellChannel(const RECT& rc) const
    {
        if (rc.left < 0 || rc.top < 0 || rc.right > w || rc.bottom > h)
            return -1;
        const BYTE* origin = &bits[(size_t)rc.top * stride + (size_t)rc.left * 3];
        return zrsim::ReadChannelCodeBgr24(origin, rc.right - rc.left, rc.bottom - rc.top, (int)stride,
                                           false);
    }
};

bool CopySurface(CWnd* pWnd, Surface& out)
{
    HWND hwnd = pWnd->GetSafeHwnd();
    if (hwnd == nullptr)
        return false;
    HDC hdc = ::GetDC(hwnd);
    if (hdc == nullptr)
        return false;
    HDC hdcMem = CreateCompatibleDC(hdc);
    HBITMAP hbm = hdcMem ? CreateCompatibleBitmap(hdc, kWndW, kWndH) : nullptr;
    bool ok = false;
    if (hbm != nullptr)
    {
        HGDIOBJ hOld = SelectObject(hdcMem, hbm);
        BitBlt(hdcMem, 0, 0, kWndW, kWndH, hdc, 0, 0, SRCCOPY);
        SelectObject(hdcMem, hOld);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = kWndW;
        bi.bmiHeader.biHeight = -kWndH; // top row first
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        bi.bmiHeader.biCompression = BI_RGB;
        out.w = kWndW;
        out.h = kWndH;
        out.stride = ((size_t)kWndW * 3 + 3) & ~(size_t)3;
        out.bits.assign(out.stride * kWndH, 0);
        ok = GetDIBits(hdcMem, hbm, 0, kWndH, out.bits.data(), &bi, DIB_RGB_COLORS) == kWndH;
        DeleteObject(hbm);
    }
    if (hdcMem != nullptr)
        DeleteDC(hdcMem);
    ::ReleaseDC(hwnd, hdc);
    return ok;
}

bool IsVideoLossColour(COLORREF c)
{
    return c != CLR_INVALID && GetBValue(c) > 200 && GetRValue(c) < 60 && GetGValue(c) < 60;
}

WORD Bits(const std::vector<uint8_t>& payload)
{
    return payload.size() == 4 ? (WORD)((payload[2] << 8) | payload[3]) : (WORD)0xDEAD;
}

// A frame as the link hands it over, or as a decoder has drawn it: its channel and type.
struct SeenFrame
{
    UINT nChannel;
    BYTE byType;
    LONG nGeneration; // the live generation the frame carries
};

class SeenFrames
{
public:
    void Add(UINT nChannel, const FrameInfo& info)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_frames.push_back({nChannel, info.m_byFrameType, info.m_nLiveGeneration});
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_frames.size();
    }
    // The frames seen from the nFrom'th on.
    std::vector<SeenFrame> From(size_t nFrom)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return std::vector<SeenFrame>(m_frames.begin() + (std::ptrdiff_t)std::min(nFrom, m_frames.size()),
                                      m_frames.end());
    }

private:
    std::mutex m_lock;
    std::vector<SeenFrame> m_frames;
};

// The video side of the link, noting every video frame the link hands over to a decoder (receive thread).
class CNotingSink : public CLiveMediaSink
{
public:
    using CLiveMediaSink::CLiveMediaSink;
    BOOL QueueLiveFrame(CDecodeThread* pDecoder, BYTE& bWaitKeyFrame, const FrameInfo& info,
                        const PacketHeader& header, const BYTE* pFrame) override
    {
        m_handed.Add(info.m_byChannel, info);
        return CLiveMediaSink::QueueLiveFrame(pDecoder, bWaitKeyFrame, info, header, pFrame);
    }
    SeenFrames m_handed;
};

// Notes every picture a decoder draws (decoder threads).
class CDrawnFrames : public CPictureObserver
{
public:
    void OnPictureDrawn(UINT nChannel, const FrameInfo& info) override { m_drawn.Add(nChannel, info); }
    SeenFrames m_drawn;
};

class LiveFixture
{
protected:
    zrsim::SimConfig config;
    std::unique_ptr<zrsim::RecorderSim> sim;
    LiveMainWnd main;
    CNotingSink sink{&main};
    LiveButtons buttons;
    CVideoViewDlg* video = nullptr;
    CDvrConnection* conn = nullptr;
    std::string folder; // the program's folder with the state pictures, when the window is created

    // bWindow: the video window is created as the main window sets it up, with a blue video-loss picture
    // and a red no-video picture, and without its frame-rate timer, so that m_nFrameCount counts every
    // picture decoded. bCodecs: the decoding library is loaded.
    void Start(int nChannels, bool bVideo, BYTE bYuv, bool bWindow = false, bool bCodecs = true)
    {
        config.port = 0;
        config.channels = nChannels;
        config.encodeVideo = bVideo;
        config.video.width = kW;
        config.video.height = kH;
        config.user = "admin";
        config.password = "1234";
        ASSERT_TRUE(main.CreateHidden());
        if (bCodecs)
            LoadCodecModules(&main);
        if (bWindow)
        {
            folder = std::filesystem::temp_directory_path() / ("zr-live-" + std::to_string(getpid()));
            std::filesystem::create_directories(folder);
            ASSERT_TRUE(zrtest::WriteSolidBmp(folder + "/VdoLoss.bmp", 64, 48, 0, 0, 255));
            ASSERT_TRUE(zrtest::WriteSolidBmp(folder + "/ComMark.bmp", 64, 48, 255, 0, 0));
            zr::SetProgramFolderForTesting(folder.c_str());
        }
        video = new CVideoViewDlg(&main);
        if (bWindow)
        {
            zr::SetProgramFolderForTesting(nullptr);
            ASSERT_NE(video->m_hbmVideoLoss, nullptr);
            video->InitDisplay(16); // before the window exists: no frame-rate timer
            ASSERT_TRUE(video->CreateIndirectFromText("DIALOG 104\nSTYLE WS_POPUP\nSIZE 640 480\n", nullptr));
            video->SetOsdFont(13, 700, "Arial");
            video->SetLayout(0, 0, kWndW, kWndH, 1, RGB(150, 150, 150));
        }
        video->SetDrawMode(bYuv);
        main.m_pVideoWnd = video;
        sim = std::make_unique<zrsim::RecorderSim>(config);
        ASSERT_TRUE(sim->Start()) << sim->error();
        if (bVideo)
        {
            ASSERT_TRUE(sim->WaitMediaReady());
        }
        conn = new CDvrConnection(&main, &buttons);
        conn->m_pMediaSink = &sink;
        main.m_pConnection = conn;
        strcpy(conn->m_szHost, "127.0.0.1");
        conn->m_nPort = sim->port();
        strcpy(conn->m_szUserID, "Admin");
        strcpy(conn->m_szPassword, "1234");
        conn->StartConnect();
    }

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
        if (video != nullptr && video->GetSafeHwnd() != nullptr)
            video->DestroyWindow();
        delete video;
        video = nullptr;
        main.m_pPictureObserver = nullptr;
        FreeCodecModules(&main);
        main.DestroyWindow();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    // Logged in and live view on (the log-in starts it by itself).
    void WaitLiveOn()
    {
        ASSERT_TRUE(sim->WaitForRequest(LIVE_REQ, 30s));
        ASSERT_TRUE(PumpUntil([&] { return conn->m_bLiveOn != 0; }, 30s));
    }

    // The split button's work in the main window: the video window shows the page of the mode, and while
    // live view is on the recorder is asked for the channels on that page. Returns when the recorder's
    // answer has been handled.
    void ShowPage(UINT nMode, UINT nPage)
    {
        video->SetDivisionPage(nMode, nPage);
        if (!conn->m_bLiveOn)
            return;
        const size_t nAsked = sim->RequestsOf(LIVE_REQ).size();
        const DWORD nGeneration = conn->m_nLiveGeneration;
        WORD wShown = video->GetChannelsOnPage();
        BYTE mask[4] = {0, 0, (BYTE)(wShown >> 8), (BYTE)wShown};
        conn->SendRequest(LIVE_REQ, mask, sizeof(mask));
        ASSERT_TRUE(sim->WaitForRequest(LIVE_REQ, 10s, nAsked + 1));
        ASSERT_TRUE(PumpUntil([&] { return conn->m_nLiveGeneration != nGeneration; }, 10s));
    }

    UINT Frames(UINT ch) const { return video->m_nFrameCount[ch].load(); }

    int DecoderCount()
    {
        EnterCriticalSection(&conn->m_csQueue);
        int n = 0;
        for (CDecodeThread* p : conn->m_pDecoder)
            n += p != nullptr;
        LeaveCriticalSection(&conn->m_csQueue);
        return n;
    }

    // The channel's decoder has taken and finished every frame queued to it: the queue holds only its two
    // sentinels, and the decoder's last look at the queue (made before it takes a frame) saw it so.
    bool DecoderIdle(UINT ch)
    {
        EnterCriticalSection(&conn->m_csQueue);
        CDecodeThread* pDecoder = conn->m_pDecoder[ch];
        bool bIdle =
            pDecoder != nullptr && pDecoder->GetQueueEntryCount() <= 2 && pDecoder->m_nQueueCount.load() <= 2;
        LeaveCriticalSection(&conn->m_csQueue);
        return bIdle;
    }

    // The channel number the stored picture shows (1..16), -1 when it has none or it cannot be read.
    int ReadChannel(UINT ch, BYTE bYuv)
    {
        int value = -1;
        EnterCriticalSection(&conn->m_csQueue);
        CDecodeThread* pDecoder = conn->m_pDecoder[ch];
        if (pDecoder != nullptr && ((video->m_wPictureMask.load() >> ch) & 1))
        {
            EnterCriticalSection(&video->m_csSlot[ch]);
            EnterCriticalSection(&pDecoder->m_csPicture);
            const BYTE* buf = video->GetFrameBuffer(ch);
            size_t size = video->GetFrameBufferSize(ch);
            if (buf != nullptr && bYuv)
            {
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
    ASSERT_TRUE(PumpUntil([&] { return conn->m_bLiveOn != 0; }, 30s));
    EXPECT_EQ(video->m_nViewMode.load(), (UINT)VIEW_LIVE);
    EXPECT_EQ(video->m_wLiveMask.load(), 0xFFFF);
    EXPECT_EQ(conn->m_bLiveReqPending, 0);
    EXPECT_EQ(DecoderCount(), 16);

    int shown[16];
    bool all = PumpUntil(
        [&]
        {
            bool ok = true;
            for (UINT ch = 0; ch < 16; ++ch)
            {
                shown[ch] = ReadChannel(ch, bYuv);
                ok = ok && shown[ch] == (int)ch + 1;
            }
            return ok;
        },
        90s);
    for (UINT ch = 0; ch < 16; ++ch)
        EXPECT_EQ(shown[ch], (int)ch + 1) << "channel " << ch;
    EXPECT_TRUE(all);

    conn->StopLive();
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

// Save pressed as the first pictures come in after connecting: on a 4-channel recorder (the 4-split) every
// channel's decoder is held between storing its first picture and showing it, and Save then writes each
// channel's picture whole (its number reads back from the file), in both drawing modes.
class LiveSnapshotTest : public LiveFixture, public ::testing::TestWithParam<BYTE>
{
protected:
    void TearDown() override
    {
        main.m_gate.Release();
        main.DeleteSnapshotJobs();
        Finish();
        if (!root.empty())
            std::filesystem::remove_all(root);
    }
    std::string root; // the storage root
};

TEST_P(LiveSnapshotTest, ASaveAsTheFirstPicturesArriveSavesEveryChannelWhole)
{
    const BYTE bYuv = GetParam();
    char pattern[] = "/tmp/zr-live-snapshot-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    std::filesystem::create_directories(root + "/Saved");
    main.m_strLocation = root.c_str();
    main.m_nSaveFormat = SNAPSHOT_FORMAT_JPEG;
    main.m_gate.Arm(0x000F);
    Start(4, true, bYuv);
    ASSERT_TRUE(PumpUntil([&] { return main.m_gate.Held() == 0x000F; }, 90s));
    video->m_pfnSnapshotPrefix = [](CVideoViewDlg*) { return CString("first"); };
    video->CaptureShownChannels();
    main.m_gate.Release();
    ASSERT_TRUE(PumpUntil([&] { return main.SweepSnapshotJobs() == TRUE; }, 60s));
    EXPECT_EQ(main.m_nSnapshotsNotWritten, 0);
    for (int ch = 0; ch < 4; ++ch)
    {
        const zrtest::Loaded p =
            zrtest::LoadThroughViewer(root + "/Saved/first_0" + std::to_string(ch + 1) + ".jpg");
        ASSERT_EQ(p.width, 800) << "channel " << ch;
        EXPECT_EQ(zrsim::ReadChannelCodeRgb32(p.pixels.data(), p.width, p.height, p.width), ch + 1)
            << "channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P(DrawModes, LiveSnapshotTest, ::testing::Values((BYTE)0, (BYTE)1),
                         [](const auto& info)
                         { return info.param ? std::string("Yuv") : std::string("Rgb"); });

// The layout and decoders by the recorder's channel count.
struct LayoutCase
{
    int nChannels;
    UINT nDivision;
    int nSplitButton;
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
    Start(c.nChannels, false, 0);
    ASSERT_TRUE(sim->WaitForRequest(LIVE_REQ, 30s));
    ASSERT_TRUE(PumpUntil([&] { return conn->m_bLiveOn != 0; }, 30s));
    EXPECT_EQ(DecoderCount(), c.nChannels);
    for (int ch = 0; ch < MAX_CHANNELS; ++ch)
        EXPECT_EQ(conn->m_pDecoder[ch] != nullptr, ch < c.nChannels) << "channel " << ch;
    UINT nMode = 99;
    WORD wSlots = 0;
    video->GetDivision(&nMode, &wSlots);
    EXPECT_EQ(nMode, c.nDivision);
    for (int m = 0; m < VIDEO_DIVISION_MODES; ++m)
        EXPECT_EQ(video->m_nPageCount[m], c.nPages[m]) << "mode " << m;
    EXPECT_EQ(buttons.m_nSplit.load(), c.nSplitButton);
    EXPECT_EQ(buttons.m_nLive.load(), 1);
    EXPECT_EQ(buttons.m_nPause.load(), 1);

    // Stopping puts the buttons back: Live off, pause disabled, no channel chosen, the 16-split button.
    conn->StopLive();
    EXPECT_EQ(buttons.m_nLive.load(), 0);
    EXPECT_EQ(buttons.m_nPause.load(), 0);
    EXPECT_EQ(buttons.m_nChannelResets.load(), 1);
    EXPECT_EQ(buttons.m_nSplit.load(), 8);

    // The teardown stops live view and every decoder with it.
    conn->DestroyWindow();
    // The queue lock is gone with the teardown; no other thread is left to touch the pointers.
    for (CDecodeThread* p : conn->m_pDecoder)
        EXPECT_EQ(p, nullptr);
    EXPECT_TRUE(sim->WaitForRequest(LIVE_STOP, 10s));
    main.m_pConnection = nullptr;
    delete conn;
    conn = nullptr;
}

INSTANTIATE_TEST_SUITE_P(ChannelCounts, LiveLayoutTest,
                         ::testing::Values(LayoutCase{4, 1, 1, {4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
                                           LayoutCase{7, 3, 3, {7, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
                                           LayoutCase{8, 6, 5, {8, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
                                           LayoutCase{
                                               16, 14, 8, {16, 4, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}}),
                         [](const auto& info) { return "Channels" + std::to_string(info.param.nChannels); });

// Split layouts of the video window on a 16-channel recorder, in both drawing modes: StartLive asks for all
// 16 channels whatever the layout, and every page, re-requested as the main window does after a layout
// change, gets fresh pictures of its own channels into their buffers and their cells.
struct SplitCase
{
    const char* pszName;
    UINT nMode; // division mode
    UINT nWindows;
    UINT nPages;
};

const SplitCase kSplits[] = {
    {"One", 0, 1, 16},
    {"Four", 1, 4, 4},
    {"Nine", 6, 9, 2},
    {"Sixteen", 14, 16, 1},
};

class LiveSplitTest : public LiveFixture, public ::testing::TestWithParam<std::tuple<BYTE, SplitCase>>
{
protected:
    void TearDown() override { Finish(); }
};

TEST_P(LiveSplitTest, ChannelsOnEveryPageShowTheirOwnPictures)
{
    const BYTE bYuv = std::get<0>(GetParam());
    const SplitCase& c = std::get<1>(GetParam());
    config.video.loopSeconds = 1;
    Start(16, true, bYuv, true);
    WaitLiveOn();
    ASSERT_EQ(CVideoViewDlg::WindowsOfMode(c.nMode), c.nWindows);
    ASSERT_EQ(video->m_nPageCount[c.nMode], c.nPages);

    // Shown in the case's layout (its last page), a new start still asks for every channel, and the layout
    // goes back to the one of the channel count.
    video->SetDivisionPage(c.nMode, c.nPages - 1);
    conn->StopLive();
    ASSERT_TRUE(sim->WaitForRequest(LIVE_STOP, 10s));
    conn->StartLive();
    ASSERT_TRUE(sim->WaitForRequest(LIVE_REQ, 10s, 2));
    EXPECT_EQ(Bits(sim->RequestsOf(LIVE_REQ).back().payload), 0xFFFF);
    ASSERT_TRUE(PumpUntil([&] { return conn->m_bLiveOn != 0; }, 30s));
    UINT nMode = 99;
    video->GetDivision(&nMode, nullptr);
    EXPECT_EQ(nMode, 14u);
    EXPECT_EQ(DecoderCount(), 16);

    for (UINT nPage = 0; nPage < c.nPages; ++nPage)
    {
        SCOPED_TRACE("page " + std::to_string(nPage));
        ASSERT_NO_FATAL_FAILURE(ShowPage(c.nMode, nPage));
        WORD wSlots = 0;
        video->GetDivision(&nMode, &wSlots);
        ASSERT_EQ(nMode, c.nMode);
        const WORD wShown = video->GetChannelsOnPage();
        EXPECT_EQ(Bits(sim->RequestsOf(LIVE_REQ).back().payload), wShown);
        EXPECT_EQ((UINT)__builtin_popcount(wShown), c.nWindows);
        UINT nStart[16];
        for (UINT ch = 0; ch < 16; ++ch)
            nStart[ch] = Frames(ch);

        // Every shown channel: pictures decoded since the page's request, a buffer that reads back its
        // number, and its cell on the window surface showing it too.
        std::string failed;
        bool ok = PumpUntil(
            [&]
            {
                Surface surface;
                if (!CopySurface(video, surface))
                    return false;
                failed.clear();
                for (UINT slot = 0; slot < 16; ++slot)
                {
                    if (!((wSlots >> slot) & 1))
                        continue;
                    UINT ch = video->GetSlotChannel(slot);
                    int nBuffer = ReadChannel(ch, bYuv);
                    int nCell = surface.CellChannel(video->m_rcCell[c.nMode][slot]);
                    if (Frames(ch) < nStart[ch] + 2 || nBuffer != (int)ch + 1 || nCell != (int)ch + 1)
                        failed += " ch" + std::to_string(ch) + ": frames " +
                                  std::to_string(Frames(ch) - nStart[ch]) + " buffer " +
                                  std::to_string(nBuffer) + " cell " + std::to_string(nCell);
                }
                return failed.empty();
            },
            60s);
        EXPECT_TRUE(ok) << failed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LiveSplitTest,
    ::testing::Combine(::testing::Values((BYTE)0, (BYTE)1), ::testing::ValuesIn(kSplits)),
    [](const auto& info)
    { return std::string(std::get<0>(info.param) ? "Yuv" : "Rgb") + std::get<1>(info.param).pszName; });

// Video loss reported by the recorder while live view runs: the channel's cell shows the video-loss picture,
// every other channel keeps its live picture, and the channel's picture comes back with its signal.
class LiveVideoLossTest : public LiveFixture, public ::testing::TestWithParam<BYTE>
{
protected:
    void TearDown() override { Finish(); }
};

TEST_P(LiveVideoLossTest, LostChannelShowsTheVideoLossPictureOthersStayLive)
{
    const BYTE bYuv = GetParam();
    constexpr UINT kLost = 5;
    config.video.loopSeconds = 1;
    config.script.lossClearsStreaming = true;
    Start(16, true, bYuv, true);
    WaitLiveOn();
    WORD wSlots = 0;
    UINT nMode = 99;
    video->GetDivision(&nMode, &wSlots);
    ASSERT_EQ(nMode, 14u);
    ASSERT_EQ(wSlots, 0xFFFF);
    auto cellOf = [&](UINT ch) { return video->m_rcCell[14][video->FindChannelSlot(ch)]; };
    // Each channel's cell: its number, or (for the lost one) the video-loss picture away from the text.
    auto cellsAre = [&](int nLost, std::string& failed)
    {
        Surface surface;
        if (!CopySurface(video, surface))
            return false;
        failed.clear();
        for (UINT ch = 0; ch < 16; ++ch)
        {
            RECT rc = cellOf(ch);
            if ((int)ch == nLost)
            {
                int cx = (rc.left + rc.right) / 2, cy = (rc.top + rc.bottom) / 2;
                bool bLoss = IsVideoLossColour(surface.At(cx, cy)) &&
                             IsVideoLossColour(surface.At(rc.left + 10, rc.bottom - 10)) &&
                             IsVideoLossColour(surface.At(rc.right - 10, cy)) &&
                             surface.CellChannel(rc) == -1;
                if (!bLoss)
                    failed += " ch" + std::to_string(ch) + " not in video loss";
            }
            else if (surface.CellChannel(rc) != (int)ch + 1)
            {
                failed += " ch" + std::to_string(ch) + " reads " + std::to_string(surface.CellChannel(rc));
            }
        }
        return failed.empty();
    };
    std::string failed;
    ASSERT_TRUE(PumpUntil([&] { return cellsAre(-1, failed); }, 90s)) << failed;

    sim->SetVideoLoss((int)kLost, true);
    ASSERT_TRUE(PumpUntil([&] { return (conn->m_wVideoLossMask >> kLost) & 1; }, 10s));
    EXPECT_EQ(conn->m_wVideoLossMask, 1u << kLost);
    bool bShown = PumpUntil(
        [&]
        {
            // Settled: the channel's decoder has finished whatever it had, so no late picture can follow.
            return cellsAre((int)kLost, failed) && DecoderIdle(kLost) &&
                   (video->m_wLiveMask.load() & (1u << kLost)) == 0;
        },
        60s);
    EXPECT_TRUE(bShown) << failed;
    EXPECT_EQ(video->m_wLiveMask.load() & (1u << kLost), 0u);
    // The others keep decoding.
    UINT nOther = Frames(0);
    EXPECT_TRUE(PumpUntil([&] { return Frames(0) >= nOther + 3; }, 30s));

    sim->SetVideoLoss((int)kLost, false);
    ASSERT_TRUE(PumpUntil([&] { return conn->m_wVideoLossMask == 0; }, 10s));
    EXPECT_TRUE(PumpUntil([&] { return cellsAre(-1, failed); }, 60s)) << failed;
}

INSTANTIATE_TEST_SUITE_P(DrawModes, LiveVideoLossTest, ::testing::Values((BYTE)0, (BYTE)1),
                         [](const auto& info)
                         { return info.param ? std::string("Yuv") : std::string("Rgb"); });

// A stop while the start still waits for the recorder's answer: the next start asks again and live view
// comes up; an answer arriving after a stop leaves live view off.
class LiveRequestTest : public LiveFixture, public ::testing::Test
{
protected:
    void TearDown() override { Finish(); }
    // What the decoders draw; it outlives them (they stop in TearDown).
    CDrawnFrames drawn;
    // The main window's step after a layout change: the recorder is asked for the channels on the page;
    // returns when its answer has been handled (every frame it sent before is handed over).
    void AskForShownChannels()
    {
        const size_t nAsked = sim->RequestsOf(LIVE_REQ).size();
        const DWORD nGeneration = conn->m_nLiveGeneration;
        conn->RequestLiveChannels(video->GetChannelsOnPage());
        ASSERT_TRUE(sim->WaitForRequest(LIVE_REQ, 10s, nAsked + 1));
        ASSERT_TRUE(PumpUntil([&] { return conn->m_nLiveGeneration != nGeneration; }, 10s));
    }
    // The channels that have a decoder.
    WORD DecodedChannels()
    {
        zr::CsLock queue(&conn->m_csQueue);
        WORD w = 0;
        for (UINT ch = 0; ch < 16; ++ch)
            if (conn->m_pDecoder[ch] != nullptr)
                w |= (WORD)(1u << ch);
        return w;
    }
    // Every channel of w has a decoder, which has done with its frames.
    bool DecodersIdle(WORD w)
    {
        for (UINT ch = 0; ch < 16; ++ch)
            if (((w >> ch) & 1) && !DecoderIdle(ch))
                return false;
        return true;
    }
    // Live view of 16 channels from a recorder whose encoders run on whatever is streamed (a key frame
    // every 30 frames), every channel shown, what is drawn seen by drawn.
    void StartWithEncodersRunningOn()
    {
        config.video.loopSeconds = 2;
        config.script.encodersRunOn = true;
        main.m_pPictureObserver = &drawn;
        Start(16, true, 1);
        WaitLiveOn();
        ASSERT_TRUE(PumpUntil([&] { return video->m_wPictureMask.load() == 0xFFFF; }, 60s));
    }
};

TEST_F(LiveRequestTest, StartAfterAStopBeforeTheAnswerWorks)
{
    config.video.loopSeconds = 1;
    config.script.liveRequestsUnanswered = 1;
    Start(16, true, 0);
    ASSERT_TRUE(sim->WaitForRequest(LIVE_REQ, 30s));
    EXPECT_EQ(conn->m_bLiveReqPending, 1);
    EXPECT_EQ(conn->m_bLiveOn, 0);

    conn->StopLive();
    ASSERT_TRUE(sim->WaitForRequest(LIVE_STOP, 10s));
    EXPECT_EQ(conn->m_bLiveReqPending, 0);
    EXPECT_EQ(DecoderCount(), 0);

    conn->StartLive();
    ASSERT_TRUE(sim->WaitForRequest(LIVE_REQ, 10s, 2));
    EXPECT_EQ(Bits(sim->RequestsOf(LIVE_REQ)[1].payload), 0xFFFF);
    ASSERT_TRUE(PumpUntil([&] { return conn->m_bLiveOn != 0; }, 30s));
    EXPECT_EQ(conn->m_bLiveReqPending, 0);
    EXPECT_EQ(DecoderCount(), 16);
    EXPECT_TRUE(PumpUntil([&] { return ReadChannel(0, 0) == 1 && ReadChannel(15, 0) == 16; }, 60s));

    // A channel notice after the stop (a late answer) is read and left alone. The recorder's BYE48 after
    // it shows when the receive thread has handled it.
    conn->StopLive();
    ASSERT_TRUE(sim->WaitForRequest(LIVE_STOP, 10s, 2));
    ASSERT_TRUE(sim->SendMessage(LIVE_CHANNEL_INFO, {0x00, 0x00, 0xFF, 0xFF}));
    ASSERT_TRUE(sim->SendMessage(BYE48, {0x00, 0x00, 0x00, 0x01}));
    ASSERT_TRUE(PumpUntil([&] { return conn->m_bHello == 0; }, 10s));
    EXPECT_EQ(conn->m_bLiveOn, 0);
    EXPECT_EQ(DecoderCount(), 0);
    EXPECT_EQ(video->m_nViewMode.load(), (UINT)VIEW_IDLE);
}

TEST_F(LiveRequestTest, StartAfterARefusedRequestAsksAgain)
{
    config.video.loopSeconds = 1;
    config.script.refuse[LIVE_REQ] = 1;
    Start(16, true, 0);
    ASSERT_TRUE(sim->WaitForRequest(LIVE_REQ, 30s));
    // The refusal ends the request: nothing waits for an answer any more.
    ASSERT_TRUE(PumpUntil([&] { return conn->m_bLiveReqPending == 0; }, 10s));
    EXPECT_EQ(conn->m_bLiveOn, 0);

    sim->UpdateScript([](zrsim::Script& s) { s.refuse.clear(); });
    conn->StartLive();
    ASSERT_TRUE(sim->WaitForRequest(LIVE_REQ, 10s, 2));
    ASSERT_TRUE(PumpUntil([&] { return conn->m_bLiveOn != 0; }, 30s));
}

// Without the decoding library every decoder gives up quietly at its set-up: frames are not queued, no
// decoder asks to be replaced, and live view stops cleanly.
TEST_F(LiveRequestTest, DecodersWithoutTheLibraryGiveUpWithoutRestarts)
{
    config.video.loopSeconds = 1;
    Start(16, true, 0, false, false);
    WaitLiveOn();
    ASSERT_EQ(DecoderCount(), 16);
    // Two seconds of every channel on the wire.
    for (int ch = 0; ch < 16; ++ch)
        ASSERT_TRUE(PumpUntil([&] { return sim->VideoMessagesSent(ch) >= 60; }, 60s)) << "channel " << ch;
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            EnterCriticalSection(&conn->m_csQueue);
            bool all = true;
            for (CDecodeThread* p : conn->m_pDecoder)
                all = all && p != nullptr && p->m_bRestart && p->GetQueueEntryCount() <= 2;
            LeaveCriticalSection(&conn->m_csQueue);
            return all;
        },
        30s));
    for (UINT ch = 0; ch < 16; ++ch)
        EXPECT_EQ(video->m_wPictureMask.load() & (1u << ch), 0u);

    conn->StopLive();
    EXPECT_EQ(DecoderCount(), 0);
    // Whatever the decoders posted before they stopped is in the queue now.
    PumpUntil([] { return false; }, 200ms);
    EXPECT_EQ(main.m_nRestartRequests.load(), 0);
}

// Channels that no cell shows, with a recorder whose encoders run on whatever is streamed: after a layout
// change the recorder is asked for the shown channels only, only they have decoders and nothing of the others
// is drawn; a channel shown again is drawn from its next key frame on, never from the frames before it.
TEST_F(LiveRequestTest, AChannelNoCellShowsIsNeitherAskedForNorDecodedAndComesBackAtItsKeyFrame)
{
    ASSERT_NO_FATAL_FAILURE(StartWithEncodersRunningOn());

    auto decoded = [&]
    {
        zr::CsLock queue(&conn->m_csQueue);
        WORD w = 0;
        for (UINT ch = 0; ch < 16; ++ch)
            if (conn->m_pDecoder[ch] != nullptr)
                w |= (WORD)(1u << ch);
        return w;
    };
    // The main window's step after a layout change: the page's channels are asked for.
    auto showPage = [&](UINT nPage)
    {
        video->SetDivisionPage(1, nPage);
        const size_t nAsked = sim->RequestsOf(LIVE_REQ).size();
        const DWORD nGeneration = conn->m_nLiveGeneration;
        conn->RequestLiveChannels(video->GetChannelsOnPage());
        ASSERT_TRUE(sim->WaitForRequest(LIVE_REQ, 10s, nAsked + 1));
        ASSERT_TRUE(PumpUntil([&] { return conn->m_nLiveGeneration != nGeneration; }, 10s));
    };

    // The 4-split's first page: channels 1 to 4 only. The decoders of the others have ended when the request
    // goes out: whatever is drawn from then on is of a shown channel.
    ASSERT_NO_FATAL_FAILURE(showPage(0));
    const size_t nDrawnBefore = drawn.m_drawn.Count();
    EXPECT_EQ(Bits(sim->RequestsOf(LIVE_REQ).back().payload), 0x000F);
    EXPECT_EQ(decoded(), 0x000F);
    uint64_t nSent[16];
    for (int ch = 0; ch < 16; ++ch)
        nSent[ch] = sim->VideoMessagesSent(ch);
    // A second of the shown channels: the recorder sends none of the others, none of them is drawn.
    ASSERT_TRUE(PumpUntil([&] { return sim->VideoMessagesSent(0) >= nSent[0] + 30; }, 30s));
    for (int ch = 4; ch < 16; ++ch)
        EXPECT_EQ(sim->VideoMessagesSent(ch), nSent[ch]) << "channel " << ch;
    for (const SeenFrame& f : drawn.m_drawn.From(nDrawnBefore))
        if (f.nChannel >= 4)
            ADD_FAILURE() << "channel " << f.nChannel << " drawn while hidden";

    // The second page, asked for while the encoders are between key frames: the recorder's stream stops three
    // frames after a key frame (every channel's encoder is at the same frame of loops whose key frames lie
    // at the same places) and goes on once the request has been answered, so the first frame it sends of
    // the new channels is not a key frame.
    const zrsim::ChannelLoop* loop = sim->Loop(0);
    ASSERT_NE(loop, nullptr);
    const uint64_t nLoop = loop->frames.size();
    sim->HoldLiveStream();
    uint64_t nToKey = 0;
    while (!loop->frames[(sim->LiveFramePeriods() + nToKey) % nLoop].key)
        ++nToKey;
    const uint64_t nAt = sim->LiveFramePeriods() + nToKey + 3;
    sim->LetLiveFrames(nToKey + 3);
    ASSERT_TRUE(PumpUntil([&] { return sim->LiveFramePeriods() == nAt; }, 30s));
    ASSERT_FALSE(loop->frames[nAt % nLoop].key);
    // Channels 5 to 8 have been neither streamed nor drawn since the first page: what comes of them from
    // here on follows the new request.
    const size_t nHandedFrom = sink.m_handed.Count();
    const size_t nDrawnFrom = drawn.m_drawn.Count();
    ASSERT_NO_FATAL_FAILURE(showPage(1));
    const size_t nHiddenFrom = drawn.m_drawn.Count();
    EXPECT_EQ(Bits(sim->RequestsOf(LIVE_REQ).back().payload), 0x00F0);
    EXPECT_EQ(decoded(), 0x00F0);
    sim->ResumeLiveStream();
    // Ten pictures of each shown channel.
    auto drawnOf = [&](UINT ch)
    {
        int n = 0;
        for (const SeenFrame& f : drawn.m_drawn.From(nDrawnFrom))
            n += f.nChannel == ch;
        return n;
    };
    ASSERT_TRUE(PumpUntil(
        [&] { return drawnOf(4) >= 10 && drawnOf(5) >= 10 && drawnOf(6) >= 10 && drawnOf(7) >= 10; }, 60s));
    for (UINT ch = 4; ch < 8; ++ch)
    {
        SCOPED_TRACE("channel " + std::to_string(ch));
        // The recorder's first frames of the channel were not key frames: they came and were not drawn.
        std::vector<BYTE> handed;
        for (const SeenFrame& f : sink.m_handed.From(nHandedFrom))
            if (f.nChannel == ch)
                handed.push_back(f.byType);
        ASSERT_FALSE(handed.empty());
        EXPECT_NE(handed.front(), 0) << "the stream came back at a key frame: nothing to skip";
        // The first picture drawn is the key frame's.
        for (const SeenFrame& f : drawn.m_drawn.From(nDrawnFrom))
        {
            if (f.nChannel == ch)
            {
                EXPECT_EQ(f.byType, 0);
                break;
            }
        }
    }
    for (const SeenFrame& f : drawn.m_drawn.From(nHiddenFrom))
        if (f.nChannel < 4 || f.nChannel >= 8)
            ADD_FAILURE() << "channel " << f.nChannel << " drawn while hidden";
    // No frame before a key frame reached the decoding library (it refuses one, and the decoder would have
    // asked to be replaced).
    EXPECT_EQ(main.m_nRestartRequests.load(), 0);
}

// A split change with a recorder whose encoders run on: the channels that stay on screen keep their decoders,
// which go on with the frames that follow, all of them drawn without waiting for a key frame; only the
// channels that come into view start at their next key frame. In both directions: 4-split to 16-split and
// 16-split to one channel. The recorder's stream goes in steps, so that the frames around each change are
// known: when the split changes, every shown decoder is primed and has done with its frames, and the frames
// that follow are not key frames.
TEST_F(LiveRequestTest, ChannelsThatStayOnScreenGoOnThroughASplitChange)
{
    ASSERT_NO_FATAL_FAILURE(StartWithEncodersRunningOn());
    // Every channel's encoder is at the same frame of loops whose key frames lie at the same places.
    const zrsim::ChannelLoop* loop = sim->Loop(0);
    ASSERT_NE(loop, nullptr);
    const uint64_t nLoop = loop->frames.size();
    for (int ch = 1; ch < 16; ++ch)
    {
        ASSERT_EQ(sim->Loop(ch)->frames.size(), nLoop);
        for (uint64_t i = 0; i < nLoop; ++i)
            ASSERT_EQ(sim->Loop(ch)->frames[i].key, loop->frames[i].key) << "channel " << ch << " frame " << i;
    }
    // Periods from the recorder's stream position to its next key frame.
    auto toKey = [&]
    {
        const uint64_t nAt = sim->LiveFramePeriods();
        uint64_t n = 0;
        while (!loop->frames[(nAt + n) % nLoop].key)
            ++n;
        return n;
    };
    // The held stream lets n periods go; returns when the client has done with them: the recorder has sent
    // them, the request for the same channels again is answered behind them, and every shown decoder has
    // drawn what it was given.
    auto letFrames = [&](uint64_t n)
    {
        const uint64_t nTo = sim->LiveFramePeriods() + n;
        sim->LetLiveFrames(n);
        ASSERT_TRUE(PumpUntil([&] { return sim->LiveFramePeriods() == nTo; }, 30s));
        ASSERT_NO_FATAL_FAILURE(AskForShownChannels());
        ASSERT_TRUE(PumpUntil([&] { return DecodersIdle(video->GetChannelsOnPage()); }, 60s));
    };
    auto ofChannel = [](const std::vector<SeenFrame>& frames, UINT ch)
    {
        std::vector<SeenFrame> out;
        for (const SeenFrame& f : frames)
            if (f.nChannel == ch)
                out.push_back(f);
        return out;
    };

    // The stream stops; what went before it is done with.
    sim->HoldLiveStream();
    ASSERT_NO_FATAL_FAILURE(letFrames(0));
    struct Change
    {
        UINT nMode;
        WORD wStaying;
        WORD wComing;
    } changes[] = {
        {1, 0x000F, 0x0000},  // 16 channels to the first 4
        {14, 0x000F, 0xFFF0}, // the same 4 to all 16
        {0, 0x0001, 0x0000},  // all 16 to channel 1 alone
    };
    constexpr uint64_t kAfter = 10; // frames let go after the change, none of them a key frame
    for (const Change& c : changes)
    {
        SCOPED_TRACE("mode " + std::to_string(c.nMode));
        // Through the next key frame, which primes every shown decoder, to a few frames after it.
        ASSERT_NO_FATAL_FAILURE(letFrames(toKey() + 3));
        ASSERT_GE(toKey(), kAfter);
        CDecodeThread* decoders[16];
        LONG generationsBefore[16];
        for (UINT ch = 0; ch < 16; ++ch)
        {
            decoders[ch] = conn->m_pDecoder[ch];
            generationsBefore[ch] = (LONG)conn->LiveGenerationOf(ch);
        }
        const size_t nHandedFrom = sink.m_handed.Count();
        const size_t nDrawnFrom = drawn.m_drawn.Count();
        // The main window's step after a split change.
        video->SetDivisionPage(c.nMode, 0);
        ASSERT_NO_FATAL_FAILURE(AskForShownChannels());
        EXPECT_EQ(DecodedChannels(), (WORD)(c.wStaying | c.wComing));

        sim->LetLiveFrames(kAfter);
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                const std::vector<SeenFrame> frames = drawn.m_drawn.From(nDrawnFrom);
                for (UINT ch = 0; ch < 16; ++ch)
                    if (((c.wStaying >> ch) & 1) && ofChannel(frames, ch).size() < kAfter)
                        return false;
                return true;
            },
            60s))
            << "the staying channels' frames after the change are drawn";
        for (UINT ch = 0; ch < 16; ++ch)
        {
            if (!((c.wStaying >> ch) & 1))
                continue;
            SCOPED_TRACE("staying channel " + std::to_string(ch));
            // The same decoder, given the frames in the generation they had before the change, draws them.
            EXPECT_EQ(conn->m_pDecoder[ch], decoders[ch]);
            const std::vector<SeenFrame> handed = ofChannel(sink.m_handed.From(nHandedFrom), ch);
            EXPECT_EQ(handed.size(), kAfter);
            for (const SeenFrame& f : handed)
            {
                EXPECT_NE(f.byType, 0);
                EXPECT_EQ(f.nGeneration, generationsBefore[ch]);
            }
            for (const SeenFrame& f : ofChannel(drawn.m_drawn.From(nDrawnFrom), ch))
                EXPECT_NE(f.byType, 0);
        }
        // A channel that comes into view waits for its key frame: its first picture is the key frame's.
        ASSERT_NO_FATAL_FAILURE(letFrames(toKey() + 1));
        for (UINT ch = 0; ch < 16; ++ch)
        {
            if (!((c.wComing >> ch) & 1))
                continue;
            SCOPED_TRACE("coming channel " + std::to_string(ch));
            const std::vector<SeenFrame> handed = ofChannel(sink.m_handed.From(nHandedFrom), ch);
            ASSERT_FALSE(handed.empty());
            EXPECT_NE(handed.front().byType, 0) << "the stream came back at a key frame: nothing to skip";
            for (const SeenFrame& f : handed)
                EXPECT_NE(f.nGeneration, generationsBefore[ch]);
            const std::vector<SeenFrame> shown = ofChannel(drawn.m_drawn.From(nDrawnFrom), ch);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown.front().byType, 0);
        }
        // The staying channels drew every frame they were given.
        for (UINT ch = 0; ch < 16; ++ch)
        {
            if ((c.wStaying >> ch) & 1)
            {
                EXPECT_EQ(ofChannel(drawn.m_drawn.From(nDrawnFrom), ch).size(),
                          ofChannel(sink.m_handed.From(nHandedFrom), ch).size())
                    << "staying channel " << ch;
            }
        }
    }
    EXPECT_EQ(main.m_nRestartRequests.load(), 0);
}

// Live view frozen, one channel shown alone and then all 16 again (the double click there and back): the
// recorder is asked for the page's channels each time, while every channel keeps its decoder and its frozen
// picture, which its cell shows again at once; after the freeze the pictures go on.
TEST_F(LiveRequestTest, WhileFrozenChannelsLeavingThePageKeepTheirPictures)
{
    ASSERT_NO_FATAL_FAILURE(StartWithEncodersRunningOn());
    // The pause button's freeze: a new generation, and the link drops the live frames.
    conn->m_nLiveGeneration += 1;
    conn->m_bLiveFreeze = 1;
    auto showPage = [&](UINT nMode, UINT nPage, WORD wAsked)
    {
        video->SetDivisionPage(nMode, nPage);
        const size_t nAsked = sim->RequestsOf(LIVE_REQ).size();
        const DWORD nGeneration = conn->m_nLiveGeneration;
        conn->RequestLiveChannels(video->GetChannelsOnPage());
        ASSERT_TRUE(sim->WaitForRequest(LIVE_REQ, 10s, nAsked + 1));
        EXPECT_EQ(Bits(sim->RequestsOf(LIVE_REQ).back().payload), wAsked);
        ASSERT_TRUE(PumpUntil([&] { return conn->m_nLiveGeneration != nGeneration; }, 10s));
    };
    auto expectFrozenPictures = [&]
    {
        EXPECT_EQ(DecoderCount(), 16);
        EXPECT_EQ(video->m_wPictureMask.load(), 0xFFFF);
        for (UINT ch = 0; ch < 16; ++ch)
            EXPECT_EQ(ReadChannel(ch, 1), (int)ch + 1) << "channel " << ch;
    };
    {
        SCOPED_TRACE("channel 5 alone");
        ASSERT_NO_FATAL_FAILURE(showPage(0, 4, 0x0010));
        expectFrozenPictures();
    }
    {
        SCOPED_TRACE("all 16 again");
        ASSERT_NO_FATAL_FAILURE(showPage(14, 0, 0xFFFF));
        expectFrozenPictures();
    }
    // The freeze ends: every channel is drawn again from the recorder's frames.
    const size_t nDrawnFrom = drawn.m_drawn.Count();
    conn->m_bLiveFreeze = 0;
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            WORD w = 0;
            for (const SeenFrame& f : drawn.m_drawn.From(nDrawnFrom))
                w |= (WORD)(1u << f.nChannel);
            return w == 0xFFFF;
        },
        60s));
    EXPECT_EQ(main.m_nRestartRequests.load(), 0);
}

// The freeze ends while channels are off the page: their decoders, kept through the freeze, go with their
// frozen pictures, so that a channel shown again later shows no picture until its own next key frame rather
// than the picture it had when the freeze began; the channel on the page goes on.
TEST_F(LiveRequestTest, TheEndOfAFreezeLetsGoOfTheChannelsOffThePage)
{
    ASSERT_NO_FATAL_FAILURE(StartWithEncodersRunningOn());
    // The pause button's freeze, then channel 5 alone (the double click): every channel keeps its decoder.
    conn->m_nLiveGeneration += 1;
    conn->m_bLiveFreeze = 1;
    video->SetDivisionPage(0, 4);
    ASSERT_NO_FATAL_FAILURE(AskForShownChannels());
    EXPECT_EQ(DecodedChannels(), 0xFFFF);
    EXPECT_EQ(video->m_wPictureMask.load(), 0xFFFF);

    // The pause button again.
    const size_t nDrawnFrom = drawn.m_drawn.Count();
    conn->EndLiveFreeze(video->GetChannelsOnPage());
    EXPECT_EQ(DecodedChannels(), 0x0010);
    EXPECT_EQ(video->m_wPictureMask.load(), 0x0010);
    for (UINT ch = 0; ch < 16; ++ch)
    {
        if (ch != 4)
        {
            EXPECT_EQ(video->GetFrameBuffer(ch), nullptr) << "channel " << ch;
        }
    }
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            for (const SeenFrame& f : drawn.m_drawn.From(nDrawnFrom))
                if (f.nChannel == 4)
                    return true;
            return false;
        },
        30s))
        << "channel 5 goes on after the freeze";

    // All 16 again, while the recorder sends nothing: only channel 5 has a picture to show.
    sim->HoldLiveStream();
    video->SetDivisionPage(14, 0);
    ASSERT_NO_FATAL_FAILURE(AskForShownChannels());
    EXPECT_EQ(DecodedChannels(), 0xFFFF);
    EXPECT_EQ(video->m_wPictureMask.load(), 0x0010);
    // The stream goes on: every channel is drawn again.
    sim->ResumeLiveStream();
    ASSERT_TRUE(PumpUntil([&] { return video->m_wPictureMask.load() == 0xFFFF; }, 60s));
    EXPECT_EQ(main.m_nRestartRequests.load(), 0);
}

} // namespace
