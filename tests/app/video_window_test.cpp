// The main window's video window against a simulator with real pictures: a new video window (the drawing
// mode changed) takes the old one's place and its decoders draw into it; the live clock follows the
// recorder's time; the speaker mixer is opened once and closed at the end; a channel the recorder no longer
// lets the account watch live shows the hidden picture at once, in every split, while a remote or local
// playback keeps its pictures through such a change.
#include "RealMainWindow.h"

#include "../local/player_test_util.h"

#include "GridView.h"
#include "SplitBarDlg.h"
#include "ZoomView.h"
#include "afxmixer.h"
#include "channel_code.h"
#include "datetimewnd.h"
#include "livesink.h"

#include <condition_variable>
#include <mutex>

#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using zrtest::PumpUntil;

namespace
{
class VideoWindowTest : public RealMainWindowTest
{
protected:
    void SetUp() override
    {
        RealMainWindowTest::SetUp();
        zr::SetFakeMixerForTesting(&m_mixer);
        m_config.channels = 4;
        m_config.video.width = 176;
        m_config.video.height = 144;
        m_config.video.loopSeconds = 1;
        m_config.encodeThreads = 2;
    }
    void TearDown() override
    {
        RealMainWindowTest::TearDown();
        zr::SetFakeMixerForTesting(nullptr);
    }

    WORD Pictured() const { return m_main->m_pVideoWnd->m_wPictureMask; }

    zr::FakeMixer m_mixer;
};
} // namespace

TEST_F(VideoWindowTest, ANewVideoWindowTakesTheOldOnesPlaceAndItsDecodersDrawIntoIt)
{
    Start();
    CDvrConnection* pConn = ConnectLive();
    ASSERT_NE(pConn, nullptr);
    ASSERT_TRUE(m_sim->WaitMediaReady());
    ASSERT_TRUE(PumpUntil([&] { return Pictured() == 0x000F; }, 30s));

    // Channel 3 shown alone in a swapped slot table, the OSD in its first-line mode.
    CVideoViewDlg* pOld = m_main->m_pVideoWnd;
    UINT table[16];
    for (UINT i = 0; i < 16; ++i)
        table[i] = i;
    std::swap(table[0], table[2]);
    pOld->SetSlotChannels(table);
    m_main->ShowSingleChannel(2, 0);
    pOld->SetOsdMode(1);
    const UINT nViewMode = pOld->m_nViewMode;
    ASSERT_TRUE(PumpUntil([&] { return Pictured() == 0x0004; }, 20s));

    const DWORD nDrawMode = m_main->m_nDrawMode;
    m_main->m_nDrawMode = nDrawMode == 0 ? 1 : 0;
    ASSERT_TRUE(m_main->RebuildVideoWindow());
    CVideoViewDlg* pNew = m_main->m_pVideoWnd;
    ASSERT_NE(pNew, nullptr);
    EXPECT_TRUE(::IsWindow(pNew->m_hWnd));
    BYTE bYuv = 9;
    pNew->GetDrawMode(&bYuv);
    EXPECT_EQ(bYuv, nDrawMode == 0 ? 0 : 1) << "the new window draws in the new mode";
    UINT nMode = 99;
    pNew->GetDivision(&nMode, nullptr);
    EXPECT_EQ(nMode, 0u);
    EXPECT_EQ(pNew->GetPage(), 0u);
    EXPECT_EQ(pNew->GetSlotChannel(0), 2u);
    EXPECT_EQ(pNew->GetOsdMode(), 1u);
    EXPECT_EQ(pNew->m_nViewMode.load(), nViewMode);
    // Only the shown channel's decoder runs again, and its pictures reach the new window.
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(pConn->m_pDecoder[ch] != nullptr, ch == 2) << ch;
    EXPECT_TRUE(PumpUntil([&] { return Pictured() == 0x0004; }, 20s));

    // And back to all four, in the old drawing mode.
    m_main->m_nDrawMode = nDrawMode;
    ASSERT_TRUE(m_main->RebuildVideoWindow());
    m_main->SetDivisionMode(1);
    EXPECT_TRUE(PumpUntil([&] { return Pictured() == 0x000F; }, 20s));
}

TEST_F(VideoWindowTest, TheLiveClockShowsTheRecordersTimeOfTheLiveFrames)
{
    m_config.script.timeOffset = 5 * 3600 + 17 * 60; // the recorder's clock runs apart from the PC's
    Start();
    ASSERT_NE(m_main->m_pDateTimeWnd, nullptr);
    ASSERT_NE(ConnectLive(), nullptr);
    ASSERT_TRUE(m_sim->WaitMediaReady());
    const auto near = [&]
    {
        const LONG tShown = m_main->m_pDateTimeWnd->m_tTime;
        const LONG tRecorder = LONG(time(nullptr)) + m_config.script.timeOffset;
        return tShown > tRecorder - 5 && tShown < tRecorder + 5;
    };
    EXPECT_TRUE(PumpUntil(near, 30s));
}

TEST_F(VideoWindowTest, TheSpeakerMixerIsOpenedOnceAndClosedAtTheEnd)
{
    EXPECT_EQ(zr::OpenMixerHandlesForTesting(), 0u);
    Start();
    EXPECT_EQ(zr::OpenMixerHandlesForTesting(), 1u);
    m_main->DestroyWindow();
    m_main.reset();
    EXPECT_EQ(zr::OpenMixerHandlesForTesting(), 0u);
}

namespace
{
// Beside the program: the hidden picture (VdoLoss.bmp, which the video-loss picture shares) all blue and the
// no-video picture (ComMark.bmp) all yellow, so that a cell tells what it shows by its pixels.
constexpr COLORREF kHiddenColour = RGB(0, 0, 255);
constexpr COLORREF kNoVideoColour = RGB(255, 255, 0);

// The main window's media side, which can hold the receive thread once it has handed the video window the
// channels of live view (and so asked for a repaint), until the test lets it go on: the window can be drawn
// at that moment.
class HoldingLiveSink : public CLiveMediaSink
{
public:
    using CLiveMediaSink::CLiveMediaSink;

    void HoldNext()
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_bHoldNext = true;
        m_bHeld = m_bLet = false;
    }
    bool Held()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_bHeld;
    }
    void Let()
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_bLet = true;
        m_cv.notify_all();
    }

    void SetLiveChannels(WORD wLive) override
    {
        CLiveMediaSink::SetLiveChannels(wLive);
        std::unique_lock<std::mutex> g(m_lock);
        if (!m_bHoldNext)
            return;
        m_bHoldNext = false;
        m_bHeld = true;
        m_cv.wait_for(g, 30s, [&] { return m_bLet; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_bHoldNext = false;
    bool m_bHeld = false;
    bool m_bLet = false;
};

class NetLiveTest : public VideoWindowTest
{
protected:
    void SetUp() override
    {
        VideoWindowTest::SetUp();
        ASSERT_TRUE(zrtest::WriteSolidBmp(m_root + "/program/VdoLoss.bmp", 352, 240, 0, 0, 255));
        ASSERT_TRUE(zrtest::WriteSolidBmp(m_root + "/program/ComMark.bmp", 352, 240, 255, 255, 0));
        m_config.channels = 8;
    }

    // What a cell of the current page shows: "hidden", "no video", "CH n" (a live picture of channel n, read
    // from its code) or "?".
    std::string CellShows(UINT nSlot)
    {
        CVideoViewDlg* pVideo = m_main->m_pVideoWnd;
        const RECT rc = pVideo->m_rcCell[pVideo->m_nDivision][nSlot];
        const int w = rc.right - rc.left, h = rc.bottom - rc.top;
        std::vector<uint32_t> pixels;
        pixels.reserve(size_t(w) * h);
        int nHidden = 0, nNoVideo = 0;
        HDC hdc = ::GetDC(pVideo->m_hWnd);
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
            {
                const COLORREF c = ::GetPixel(hdc, x, y) & 0xFFFFFF;
                nHidden += c == kHiddenColour;
                nNoVideo += c == kNoVideoColour;
                pixels.push_back((uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) |
                                 GetBValue(c));
            }
        ::ReleaseDC(pVideo->m_hWnd, hdc);
        if (nHidden * 10 >= w * h * 9)
            return "hidden";
        if (nNoVideo * 10 >= w * h * 9)
            return "no video";
        const int n = zrsim::ReadChannelCodeRgb32(pixels.data(), w, h, w);
        return n > 0 ? "CH " + std::to_string(n) : "?";
    }

    // Channel (wire number) -> what its cell shows, for every slot of the current page that holds one of the
    // recorder's channels.
    std::map<UINT, std::string> PageShows()
    {
        CVideoViewDlg* pVideo = m_main->m_pVideoWnd;
        std::map<UINT, std::string> shows;
        for (UINT slot = 0; slot < MAX_VIDEO_CHANNELS; ++slot)
        {
            const UINT ch = pVideo->GetSlotChannel(slot);
            if (((pVideo->m_wPageSlots >> slot) & 1) && ch < UINT(m_config.channels))
                shows[ch] = CellShows(slot);
        }
        return shows;
    }

    // What the page should show: the channels given, those of wWithdrawn hidden, the others live.
    static std::map<UINT, std::string> Expected(std::initializer_list<UINT> channels, WORD wWithdrawn)
    {
        std::map<UINT, std::string> shows;
        for (UINT ch : channels)
            shows[ch] = ((wWithdrawn >> ch) & 1) ? "hidden" : "CH " + std::to_string(ch + 1);
        return shows;
    }

    static std::string Text(const std::map<UINT, std::string>& shows)
    {
        std::string text;
        for (const auto& [ch, what] : shows)
            text += std::to_string(ch + 1) + ": " + what + "; ";
        return text;
    }

    bool PageShowsSoon(const std::map<UINT, std::string>& want)
    {
        std::map<UINT, std::string> got;
        const bool bShown = PumpUntil([&] { return (got = PageShows()) == want; }, 20s);
        EXPECT_TRUE(bShown) << "wanted " << Text(want) << "shown " << Text(got);
        return bShown;
    }

    // The recorder's channels on the current page, those of wWithdrawn hidden, the others live.
    std::map<UINT, std::string> ExpectedOnPage(WORD wWithdrawn)
    {
        std::map<UINT, std::string> shows = PageShows();
        for (auto& [ch, what] : shows)
            what = ((wWithdrawn >> ch) & 1) ? "hidden" : "CH " + std::to_string(ch + 1);
        return shows;
    }

    // Everything the recorder sent before has been handled by the link: a recording state it sends after
    // it has come through.
    bool LinkHasHandledAll(CDvrConnection* pConn)
    {
        const BYTE bRecording = pConn->m_bRecOn;
        return m_sim->SendRecStatus(bRecording ? 6 : 1) &&
               PumpUntil([&] { return pConn->m_bRecOn != bRecording; }, 20s);
    }

    // The cells as the video window draws them now: every one painted again.
    std::map<UINT, std::string> RedrawnPage()
    {
        CVideoViewDlg* pVideo = m_main->m_pVideoWnd;
        pVideo->InvalidateRect(nullptr, FALSE);
        pVideo->UpdateWindow();
        return PageShows();
    }

    // While a playback shows, paused: the recorder withdraws the account's right to watch channel 2 live.
    // The link has taken the change; every cell, drawn again, shows what it showed before.
    void WithdrawWhilePaused(CDvrConnection* pConn)
    {
        const std::map<UINT, std::string> before = PageShows();
        ASSERT_EQ(before.at(1), "CH 2") << Text(before);
        ASSERT_TRUE(m_sim->SetNetLiveRight(1, false));
        ASSERT_TRUE(LinkHasHandledAll(pConn));
        ASSERT_EQ(pConn->GetNetLiveChannels() & 0x2, 0);
        const std::map<UINT, std::string> after = RedrawnPage();
        EXPECT_EQ(after, before) << "before " << Text(before) << "after " << Text(after);
    }

    // Save as its button does it, the file names made with pszPrefix; the channels (wire numbers) whose
    // pictures it wrote, once Save takes presses again.
    std::set<UINT> SavedChannels(const char* pszPrefix)
    {
        static std::string prefix;
        prefix = pszPrefix;
        m_main->m_pVideoWnd->m_pfnSnapshotPrefix = [](CVideoViewDlg*) { return CString(prefix.c_str()); };
        Click(372);
        EXPECT_TRUE(PumpUntil([&] { return m_main->m_btnSave.IsWindowEnabled() != FALSE; }, 20s));
        std::set<UINT> channels;
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(m_main->m_strLocation) + "/Saved"))
        {
            const std::string name = entry.path().stem().string();
            if (name.rfind(prefix + "_", 0) == 0)
                channels.insert(UINT(std::stoi(name.substr(prefix.size() + 1)) - 1));
        }
        return channels;
    }

    static std::set<UINT> Channels(const std::map<UINT, std::string>& shows)
    {
        std::set<UINT> channels;
        for (const auto& [ch, what] : shows)
            channels.insert(ch);
        return channels;
    }

    // The channel (as shown on its picture) the zoom overview shows, drawn now; -1 for none.
    static int OverviewShows(CZoomViewDlg* pView)
    {
        pView->DrawZoomOverview();
        HDC hdc = ::GetDC(pView->m_hWnd);
        const int n = zrsim::ReadChannelCodeWith(
            pView->m_nWidth - 2 * ZOOM_BORDER, pView->m_nHeight - 2 * ZOOM_BORDER,
            [&](int x, int y)
            {
                const COLORREF c = ::GetPixel(hdc, ZOOM_BORDER + x, ZOOM_BORDER + y);
                return (77 * GetRValue(c) + 150 * GetGValue(c) + 29 * GetBValue(c)) >> 8;
            });
        ::ReleaseDC(pView->m_hWnd, hdc);
        return n;
    }

    // Whether the motion grid of the remote setup gets a still of the channel.
    bool GridGetsAStill(UINT nChannel)
    {
        CMotionGridView grid;
        m_main->GrabChannelPicture(&grid, int(nChannel));
        return grid.m_bPicture == 1;
    }

    // A media side of the test's own (outlives the connection, which the fixture's tear-down ends).
    std::unique_ptr<HoldingLiveSink> m_holdingSink;
};

constexpr UINT WM_TEST_WHILE_OPEN = WM_APP + 1;
using LocalPlayMainDlg = ModalStepMainDlg<WM_TEST_WHILE_OPEN>;


// The set the local playback plays: 30 s of the four channels.
const uint32_t kLocalStart = zrsim::CatalogDayStart(2026, 6, 9) + 10 * 3600;
const localtest::DownloadedSets& LocalSets()
{
    static const localtest::DownloadedSets sets(5, {localtest::Seg(kLocalStart, kLocalStart + 29, 0xF, 0x01)},
                                                {{kLocalStart, kLocalStart + 29, "porch"}});
    return sets;
}
} // namespace

// The recorder withdraws the account's right to watch channels 2 and 7 live while they are shown: their cells
// turn to the hidden picture without anything else repainting them, and stay so in every split and page that
// shows them, while the other channels go on live. Given back, a channel shows its live pictures again.
TEST_F(NetLiveTest, AWithdrawnChannelShowsTheHiddenPictureAtOnceInEverySplit)
{
    Start();
    ASSERT_NE(ConnectLive(), nullptr);
    ASSERT_TRUE(m_sim->WaitMediaReady());
    m_main->SetDivisionMode(5); // the 8-split
    ASSERT_TRUE(PageShowsSoon(Expected({0, 1, 2, 3, 4, 5, 6, 7}, 0)));

    ASSERT_TRUE(m_sim->SetNetLiveRight(1, false));
    ASSERT_TRUE(m_sim->SetNetLiveRight(6, false));
    const WORD wWithdrawn = (1u << 1) | (1u << 6);
    ASSERT_TRUE(PageShowsSoon(Expected({0, 1, 2, 3, 4, 5, 6, 7}, wWithdrawn)));

    // Each split as its button chooses it (the 4-split's second press its second page), and each channel
    // alone as its button shows it. The recorder leaves the new layouts' requests unanswered (the stream of
    // all eight goes on), so the cells are drawn before it says again which channels it streams.
    m_sim->UpdateScript([](zrsim::Script& script) { script.liveRequestsUnanswered = 1000; });
    const struct
    {
        UINT nMode;
        std::initializer_list<UINT> channels;
    } splits[] = {{1, {0, 1, 2, 3}},
                  {1, {4, 5, 6, 7}},
                  {2, {0, 1, 2, 3, 4, 5}},
                  {6, {0, 1, 2, 3, 4, 5, 6, 7}},
                  {5, {0, 1, 2, 3, 4, 5, 6, 7}}};
    for (const auto& split : splits)
    {
        m_main->SetDivisionMode(split.nMode);
        EXPECT_TRUE(PageShowsSoon(Expected(split.channels, wWithdrawn))) << "mode " << split.nMode;
    }
    for (UINT ch : {1u, 6u, 0u})
    {
        m_main->ShowSingleChannel(ch, 0);
        EXPECT_TRUE(PageShowsSoon(Expected({ch}, wWithdrawn))) << "channel " << ch + 1 << " alone";
    }

    // Given back while shown: live pictures again, the other withdrawn channel still hidden.
    m_sim->UpdateScript([](zrsim::Script& script) { script.liveRequestsUnanswered = 0; });
    m_main->SetDivisionMode(1);
    ASSERT_TRUE(PageShowsSoon(Expected({0, 1, 2, 3}, wWithdrawn)));
    ASSERT_TRUE(m_sim->SetNetLiveRight(1, true));
    EXPECT_TRUE(PageShowsSoon(Expected({0, 1, 2, 3}, 0)));
}

// A channel given back while the recorder sends no new picture shows no picture until the next one comes: the
// last one from before the withdrawal does not pass for live.
TEST_F(NetLiveTest, AChannelGivenBackWaitsForItsNextPicture)
{
    Start();
    ASSERT_NE(ConnectLive(), nullptr);
    ASSERT_TRUE(m_sim->WaitMediaReady());
    m_main->SetDivisionMode(1);
    ASSERT_TRUE(PageShowsSoon(Expected({0, 1, 2, 3}, 0)));
    ASSERT_TRUE(m_sim->SetNetLiveRight(2, false));
    ASSERT_TRUE(PageShowsSoon(Expected({0, 1, 2, 3}, 1u << 2)));

    m_sim->HoldLiveStream();
    ASSERT_TRUE(m_sim->SetNetLiveRight(2, true));
    EXPECT_TRUE(PageShowsSoon({{0, "CH 1"}, {1, "CH 2"}, {2, "no video"}, {3, "CH 4"}}));
    m_sim->ResumeLiveStream();
    EXPECT_TRUE(PageShowsSoon(Expected({0, 1, 2, 3}, 0)));
}

// The network-live rights govern live view only: a remote playback, paused, keeps every picture (drawn again,
// the withdrawn channel's cell still shows its recorded picture, not the no-video one). Stopped, and live view
// started again, the withdrawn channel shows the hidden picture and the others their live pictures.
TEST_F(NetLiveTest, APausedRemotePlaybackKeepsItsPicturesAndLiveViewAfterItHidesTheWithdrawnChannel)
{
    const uint32_t t0 = zrsim::CatalogDayStart(2026, 3, 4) + 9 * 3600;
    ASSERT_TRUE(zrsim::RecordOnly(m_config, t0, t0 + 600, 0x00FF));
    Start();
    CDvrConnection* pConn = ConnectLive();
    ASSERT_NE(pConn, nullptr);
    ASSERT_TRUE(m_sim->WaitMediaReady());
    pConn->m_dwPlayControlPauseMs = 10;
    pConn->m_dwPlayControlLongPauseMs = 10;

    ASSERT_TRUE(pConn->RequestRemotePlay(0x00FF, t0 + 60, 0, FALSE));
    ASSERT_TRUE(PumpUntil(
        [&] { return pConn->m_bPlayOn == 1 && m_main->m_pVideoWnd->m_nViewMode == (UINT)VIEW_REMOTE_PLAY; }, 30s));
    ASSERT_TRUE(PageShowsSoon(ExpectedOnPage(0)));
    Click(343); // pause
    ASSERT_TRUE(PumpUntil([&] { return pConn->m_bPlayPaused == 1; }));
    ASSERT_NO_FATAL_FAILURE(WithdrawWhilePaused(pConn));
    // Its Save writes every picture it shows, the withdrawn channel's among them.
    EXPECT_EQ(SavedChannels("play"), Channels(PageShows()));

    Click(345); // stop
    ASSERT_TRUE(PumpUntil([&] { return pConn->m_bPlayOn == 0; }));
    Click(369); // live
    ASSERT_TRUE(PumpUntil([&] { return pConn->m_bLiveOn == 1; }, 20s));
    EXPECT_TRUE(PageShowsSoon(ExpectedOnPage(1u << 1)));
}

// The same for a local playback while the recorder is connected (live view stopped for it): paused, its
// pictures stay through the change; stopped, live view again hides the withdrawn channel.
TEST_F(NetLiveTest, APausedLocalPlaybackKeepsItsPicturesWhileConnected)
{
    ASSERT_TRUE(LocalSets().ok);
    LocalPlayMainDlg* pMain = new LocalPlayMainDlg();
    Start(pMain);
    m_main->SetStorageRoot(LocalSets().root.root().c_str());
    m_main->m_bDownloadDirOk = 1;
    CDvrConnection* pConn = ConnectLive();
    ASSERT_NE(pConn, nullptr);
    ASSERT_TRUE(m_sim->WaitMediaReady());

    // LSearch, a play of the set from its start.
    PlayLocalSet(pMain, "porch", kLocalStart);
    ASSERT_NE(m_main->m_pLocalPlayer, nullptr);
    EXPECT_EQ(pConn->m_bLiveOn.load(), 0);
    ASSERT_TRUE(PumpUntil([&] { return Pictured() == 0x000F; }, 30s));
    Click(343); // pause
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_pLocalPlayer->m_nPlayMode.load() == LPLAY_PAUSE; }));
    ASSERT_TRUE(PumpUntil([&] { return PageShows().at(1) == "CH 2"; }));
    ASSERT_NO_FATAL_FAILURE(WithdrawWhilePaused(pConn));

    Click(345); // stop
    ASSERT_EQ(m_main->m_pLocalPlayer, nullptr);
    Click(369); // live
    ASSERT_TRUE(PumpUntil([&] { return pConn->m_bLiveOn == 1; }, 20s));
    EXPECT_TRUE(PageShowsSoon(ExpectedOnPage(1u << 1)));
}

// A Save of live view writes no file for a withdrawn channel, as for a channel in video loss; given back, the
// channel is saved again.
TEST_F(NetLiveTest, ASaveOfLiveViewWritesNoPictureOfAWithdrawnChannel)
{
    Start();
    ASSERT_NE(ConnectLive(), nullptr);
    ASSERT_TRUE(m_sim->WaitMediaReady());
    ASSERT_TRUE(m_main->m_bSavedDirOk);
    m_main->SetDivisionMode(1);
    ASSERT_TRUE(PageShowsSoon(Expected({0, 1, 2, 3}, 0)));
    ASSERT_TRUE(m_sim->SetNetLiveRight(1, false));
    ASSERT_TRUE(PageShowsSoon(Expected({0, 1, 2, 3}, 1u << 1)));
    EXPECT_EQ(SavedChannels("withdrawn"), std::set<UINT>({0, 2, 3}));

    ASSERT_TRUE(m_sim->SetNetLiveRight(1, true));
    ASSERT_TRUE(PageShowsSoon(Expected({0, 1, 2, 3}, 0)));
    EXPECT_EQ(SavedChannels("given"), std::set<UINT>({0, 1, 2, 3}));
}

// Nor does a withdrawn channel's picture show anywhere else: full screen with the channel alone, the zoom
// overview draws none of it, and the remote setup's motion grid gets no still of it; given back, both show
// its pictures again.
TEST_F(NetLiveTest, TheZoomOverviewAndTheMotionGridShowNothingOfAWithdrawnChannel)
{
    Start();
    CDvrConnection* pConn = ConnectLive();
    ASSERT_NE(pConn, nullptr);
    ASSERT_TRUE(m_sim->WaitMediaReady());
    m_main->ToggleMaximize(); // 928 x 712
    m_main->MoveWindow(1600, 100, 928, 712);
    m_main->ShowSingleChannel(1, 0);
    ASSERT_TRUE(PageShowsSoon(Expected({1}, 0)));
    m_main->EnterFullScreenView();
    CVideoViewDlg* pVideo = m_main->m_pVideoWnd;
    auto* pView = dynamic_cast<CZoomViewDlg*>(pVideo->m_pZoomView);
    ASSERT_NE(pView, nullptr);
    pVideo->SendMessage(WM_SPLIT_COMMAND, IDC_SPLIT_BAR_ZOOM, 0);
    ASSERT_TRUE(pVideo->IsZoomShown());
    EXPECT_TRUE(PumpUntil([&] { return OverviewShows(pView) == 2; }, 20s));
    EXPECT_TRUE(GridGetsAStill(1));

    ASSERT_TRUE(m_sim->SetNetLiveRight(1, false));
    ASSERT_TRUE(LinkHasHandledAll(pConn));
    EXPECT_EQ(OverviewShows(pView), -1);
    EXPECT_FALSE(GridGetsAStill(1));

    ASSERT_TRUE(m_sim->SetNetLiveRight(1, true));
    EXPECT_TRUE(PumpUntil([&] { return OverviewShows(pView) == 2; }, 20s));
    EXPECT_TRUE(GridGetsAStill(1));
    pVideo->LeaveFullScreen();
}

// Live view started again with a channel withdrawn: the video window, drawn when it is handed the channels of
// live view, draws them as live view does (the withdrawn channel hidden), and the withdrawn cell stays so
// while the other channels' pictures come.
TEST_F(NetLiveTest, LiveViewStartedAgainDrawsAWithdrawnChannelHiddenFromItsFirstPaint)
{
    Start();
    m_config.port = 0;
    m_sim = std::make_unique<zrsim::RecorderSim>(m_config);
    ASSERT_TRUE(m_sim->Start()) << m_sim->error();
    m_holdingSink = std::make_unique<HoldingLiveSink>(m_main.get());
    HoldingLiveSink& sink = *m_holdingSink;
    CDvrConnection* pConn = NewTestConnection(m_main.get(), m_sim->port(), m_config.user, m_config.password, false);
    pConn->m_pMediaSink = &sink;
    pConn->StartConnect();
    ASSERT_TRUE(PumpUntil([&] { return pConn->m_bLiveOn == 1; }, 20s));
    ASSERT_TRUE(m_sim->WaitMediaReady());
    m_main->SetDivisionMode(1);
    ASSERT_TRUE(m_sim->SetNetLiveRight(1, false));
    ASSERT_TRUE(PageShowsSoon(ExpectedOnPage(1u << 1)));

    Click(369); // live off
    ASSERT_TRUE(PumpUntil([&] { return pConn->m_bLiveOn == 0; }));
    sink.HoldNext();
    Click(369); // live on
    ASSERT_TRUE(PumpUntil([&] { return sink.Held(); }, 20s));
    m_main->m_pVideoWnd->UpdateWindow(); // the repaint the channels asked for, drawn now
    sink.Let();
    ASSERT_TRUE(PumpUntil([&] { return pConn->m_bLiveOn == 1; }, 20s));
    EXPECT_TRUE(PageShowsSoon(ExpectedOnPage(1u << 1)));
}
