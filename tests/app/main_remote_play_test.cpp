// The main window and a remote playback from the recorder simulator: a playback asked for on the link
// enables the play buttons, makes the playback clock (which runs with the recorded time of the pictures),
// opens the remote sub toolbar and lets SelAudio pick among the played channels with sound; the play
// buttons pause it and step the recorder's speed levels and direction with the requests the recorder
// expects; the sub toolbar's event steps and section mark act on the playback; Stop (and a playback the
// recorder fails) leaves no clock, toolbar or enabled play button behind, and live view starts again.
#include "RealMainWindow.h"

#include "DisplayPages.h"
#include "RemoteSetupDlg.h"

#include "RemoteSearchDlg.h"
#include "SearchDateTimeViews.h"
#include "SearchMenus.h"
#include "SubToolbarDlg.h"
#include "datetimewnd.h"
#include "sim_records.h"
#include "sim_setup_fixtures.h"

#include <atomic>
#include <functional>

using namespace std::chrono_literals;
using zrtest::PumpUntil;

namespace
{

constexpr UINT WM_TEST_WHILE_OPEN = WM_APP + 1;
// The recording: one hour on channels 0..3, with sound.
const uint32_t kStart = zrsim::CatalogDayStart(2026, 3, 4) + 9 * 3600;
const uint32_t kEnd = kStart + 3600;

// The main dialog with a test step run from inside a modal loop; beforeClockRelease runs once when the clock
// of a playback that ended on the receive thread comes to be released, before it is; the link's requests to
// repaint the playback strip are counted.
class RemotePlayMainDlg : public ModalStepMainDlg<WM_TEST_WHILE_OPEN>
{
public:
    std::function<void()> beforeClockRelease;
    std::atomic<int> stripRepaints{0};

    void RepaintInfoArea() override
    {
        ModalStepMainDlg<WM_TEST_WHILE_OPEN>::RepaintInfoArea();
        ++stripRepaints;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PLAY_CLOCK_RELEASE && beforeClockRelease)
        {
            const std::function<void()> before = std::move(beforeClockRelease);
            beforeClockRelease = nullptr;
            before();
        }
        return ModalStepMainDlg<WM_TEST_WHILE_OPEN>::WindowProc(message, wParam, lParam);
    }
};

uint32_t LoadBE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

uint32_t LoadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

class MainRemotePlayTest : public RealMainWindowTest
{
protected:
    void SetUp() override
    {
        RealMainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(RecordFourChannels(kStart, kEnd));
    }

    // The main window with the Download folder, live view from the simulator, short control pauses.
    void ConnectWithDownloadFolder()
    {
        Start(m_dlg = new RemotePlayMainDlg());
        m_dlg->m_bDownloadDirOk = 1;
        m_conn = ConnectLive();
        ASSERT_NE(m_conn, nullptr);
        ASSERT_TRUE(m_sim->WaitMediaReady());
        m_conn->m_dwPlayControlPauseMs = 10;
        m_conn->m_dwPlayControlLongPauseMs = 10;
    }

    // A playback of the four channels from t, as the search frame's Play asks for it; returns once the
    // playback clock shows a picture of it.
    void PlayFrom(uint32_t t)
    {
        ASSERT_TRUE(m_conn->RequestRemotePlay(0x000F, t, 0, FALSE));
        ASSERT_TRUE(PumpUntil(
            [&]
            { return m_conn->m_bPlayOn == 1 && m_conn->m_pPlayClock != nullptr && ClockTime() >= (LONG)t; },
            30s));
    }

    LONG ClockTime() { return m_main->GetPlayClockTime(VIEW_REMOTE_PLAY); }

    // The pixels of the main window where the playback clock draws its cells, in the playback strip.
    std::vector<COLORREF> ClockCells()
    {
        const int y = m_main->m_nWindowHeight - 42;
        std::vector<COLORREF> pixels;
        HDC hdc = ::GetDC(m_main->GetSafeHwnd());
        for (int j = 0; j < 9; ++j)
            for (int x = 518; x < 666; ++x)
                pixels.push_back(::GetPixel(hdc, x, y + j));
        ::ReleaseDC(m_main->GetSafeHwnd(), hdc);
        return pixels;
    }

    // RSearch, the date and time view, 2026-03-04 09:10:00 on the four channels, Play, as a user picks them
    // (dates shown year, month, day); the recorder time asked for.
    LONG PlayFromTheSearchFrame()
    {
        m_main->m_nDateFormat = 0;
        m_dlg->whileOpen = [&]
        {
            CRemoteSearchDlg* pFrame = m_main->GetRemoteSearchFrame();
            ASSERT_NE(pFrame, nullptr);
            ASSERT_NE(pFrame->m_pSearchMenu, nullptr);
            pFrame->m_pSearchMenu->Choose(CRemoteSearchMenu::ENTRY_DATE_TIME);
            CPlayDateTimeDlg* pView = pFrame->m_pPlayDateTimeView;
            ASSERT_NE(pView, nullptr);
            pFrame->OnListPicked(pView, 0, 26);
            pFrame->OnListPicked(pView, 1, 2);
            pFrame->OnListPicked(pView, 2, 3);
            pFrame->OnTimePicked(pView, 0, 9, 10, 0);
            pFrame->m_dwChannelMask = 0x000F;
            pView->SendMessage(WM_COMMAND, MAKEWPARAM(pView->m_btnPlay.GetDlgCtrlID(), BN_CLICKED),
                               (LPARAM)pView->m_btnPlay.GetSafeHwnd());
        };
        m_main->PostMessage(WM_TEST_WHILE_OPEN, 0, 0);
        Click(361);
        m_dlg->whileOpen = nullptr;
        EXPECT_EQ(m_main->GetRemoteSearchFrame(), nullptr);
        UserTime at{2026, 2, 3, 9, 10, 0};
        return (LONG)m_main->GetUsertimeToTime_t(&at);
    }

    // As a user presses: once the playback has found its place after the last press.
    void Press(int nId)
    {
        ASSERT_TRUE(PumpUntil([&] { return m_conn->m_nPlayState == 0 || m_conn->m_bPlayPaused == 1; }, 15s));
        Click(nId);
    }

    bool PlayButtonsEnabled(bool bEnabled)
    {
        for (int i = 0; i < 8; ++i)
        {
            if (i != 4 && (m_main->m_btnPlay[i].m_bEnabled != FALSE) != bEnabled)
                return false;
        }
        return true;
    }

    // Which of the play buttons 1 (backward), 2 (forward), 3 (pause) and 7 (play) shows pressed; -1 none
    // or more than one.
    int PressedPlayButton()
    {
        int nPressed = -1;
        for (int i : {1, 2, 3, 7})
        {
            if (m_main->m_btnPlay[i].m_nState == SKIN_SELECTED)
            {
                if (nPressed >= 0)
                    return -1;
                nPressed = i;
            }
        }
        return nPressed;
    }

    void ClickSubToolbar(int nId)
    {
        ASSERT_NE(m_main->m_pSubToolbar, nullptr);
        m_main->m_pSubToolbar->SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), 0);
    }

    // The title the video window shows for a channel.
    std::string Title(int ch)
    {
        CVideoViewDlg* pVideo = m_main->m_pVideoWnd;
        EnterCriticalSection(&pVideo->m_csLayout);
        const std::string title = pVideo->m_szTitle[ch];
        LeaveCriticalSection(&pVideo->m_csLayout);
        return title;
    }

    // RSetup, the camera name of channel ch typed anew on the Display name page, OK, as a user does it;
    // returns once the recorder holds the record sent.
    void RenameThroughTheSetup(int ch, const char* pszName)
    {
        bool bRan = false;
        m_dlg->whileOpen = [&]
        {
            CRemoteSetupDlg* pFrame = m_conn->m_pSetupDlg;
            if (pFrame == nullptr || pFrame->GetSafeHwnd() == nullptr)
            {
                // The frame opens when the record has come: look again from its loop.
                m_main->PostMessage(WM_TEST_WHILE_OPEN, 0, 0);
                return;
            }
            pFrame->OpenDispCamNamePage();
            CDispCamNamePage* pPage = pFrame->m_pDispCamNamePage;
            if (pPage != nullptr)
            {
                CEdit& edit = pPage->m_editName[ch];
                edit.SetFocus();
                edit.SetSel(0, -1);
                for (const char* p = pszName; *p != '\0'; ++p)
                    edit.SendMessage(WM_CHAR, WPARAM(BYTE(*p)), 1);
            }
            pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            bRan = true;
        };
        const size_t nUpdates = m_sim->RequestsOf(DB_UPDATE_REQ).size();
        m_main->PostMessage(WM_TEST_WHILE_OPEN, 0, 0);
        Click(362);
        ASSERT_TRUE(
            PumpUntil([&] { return bRan && m_sim->RequestsOf(DB_UPDATE_REQ).size() > nUpdates; }, 20s));
        ASSERT_TRUE(m_sim->WaitForHandled(DB_UPDATE_REQ, 5s, nUpdates + 1));
        m_dlg->whileOpen = nullptr;
        const std::vector<uint8_t> record = m_sim->SetupRecord();
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(&record[zrsim::setupfmt::kCamName + 32 * ch])),
                  pszName);
    }

    RemotePlayMainDlg* m_dlg = nullptr;
    CDvrConnection* m_conn = nullptr;
};

TEST_F(MainRemotePlayTest, APlaybackShowsItsButtonsClockAndToolbarAndStopEndsIt)
{
    ConnectWithDownloadFolder();
    PlayFrom(kStart + 120);
    EXPECT_EQ(m_main->m_pVideoWnd->m_nViewMode.load(), (UINT)VIEW_REMOTE_PLAY);
    EXPECT_TRUE(PlayButtonsEnabled(true));
    EXPECT_EQ(m_main->m_btnLive.m_nState, SKIN_NORMAL);
    // The receive thread's last steps, after the playback is on: Play pressed, the page's channels noted.
    EXPECT_TRUE(PumpUntil(
        [&] { return PressedPlayButton() == 7 && m_main->m_nLastViewMask.load() == 0x000Fu; }, 10s))
        << "pressed " << PressedPlayButton() << ", page mask " << m_main->m_nLastViewMask.load();

    // The remote half of the sub toolbar: the section mark alone.
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_pSubToolbar != nullptr; }, 10s));
    EXPECT_EQ(m_main->m_pSubToolbar->m_bLocal, 0u);
    EXPECT_TRUE(m_main->m_pSubToolbar->m_btnSection.IsWindowVisible());
    EXPECT_FALSE(m_main->m_pSubToolbar->m_btnBookmark.IsWindowVisible());

    // The clock runs with the recorded time of the pictures; the live clock shows the same.
    const LONG t0 = ClockTime();
    EXPECT_LE(t0, (LONG)kStart + 125);
    ASSERT_TRUE(PumpUntil([&] { return ClockTime() >= t0 + 2; }, 10s));
    EXPECT_LE(std::abs(m_main->m_pDateTimeWnd->m_tTime.load() - ClockTime()), 1);

    // The playback's sound picks a listened channel among the played ones; SelAudio moves on from it. The
    // recorder's sound is on, as after the Sound button: a packet without the audio flag tells the link that
    // no channel has sound, and SelAudio would find none between two of the playback's sound messages.
    m_sim->UpdateScript([](zrsim::Script& s) { s.audioOn = true; });
    ASSERT_TRUE(PumpUntil(
        [&] { return m_conn->m_dwAudioChannels.load() == 0x000Fu && m_main->m_nAudioChannel >= 0; }, 10s));
    const int nHeard = m_main->m_nAudioChannel;
    Click(368);
    EXPECT_EQ(m_main->m_nAudioChannel.load(), (nHeard + 1) % 4);
    Click(368);
    EXPECT_EQ(m_main->m_nAudioChannel.load(), (nHeard + 2) % 4);

    Click(345);
    EXPECT_TRUE(m_sim->WaitForRequest(RPLAY_STOP, 10s));
    EXPECT_EQ(m_conn->m_bPlayOn.load(), 0);
    EXPECT_EQ(m_conn->m_pPlayClock, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return m_main->m_pSubToolbar == nullptr; }, 5s));
    EXPECT_TRUE(PlayButtonsEnabled(false));
    EXPECT_EQ(m_main->m_pVideoWnd->m_nViewMode.load(), (UINT)VIEW_IDLE);
    EXPECT_EQ(m_main->m_nAudioChannel.load(), -1);

    // Live view comes back with its button and its pause.
    Click(369);
    ASSERT_TRUE(PumpUntil([&] { return m_conn->m_bLiveOn == 1; }, 10s));
    EXPECT_EQ(m_main->m_btnLive.m_nState, SKIN_SELECTED);
    EXPECT_TRUE(m_main->m_btnPlay[3].m_bEnabled);
}

TEST_F(MainRemotePlayTest, PlayFromTheRemoteSearchRunsInTheMainWindowAndStopForgetsHowItStarted)
{
    ConnectWithDownloadFolder();
    const LONG tAsked = PlayFromTheSearchFrame();
    ASSERT_TRUE(PumpUntil([&] { return m_conn->m_pPlayClock != nullptr && ClockTime() >= tAsked + 1; }, 30s));
    EXPECT_LE(ClockTime(), tAsked + 5);
    EXPECT_TRUE(PlayButtonsEnabled(true));
    EXPECT_EQ(m_conn->m_playResume.m_bValid, 1);

    Click(345);
    EXPECT_EQ(m_conn->m_bPlayOn.load(), 0);
    EXPECT_EQ(m_conn->m_playResume.m_bValid, 0);
    EXPECT_EQ(m_conn->m_playResume.m_tStart, 0u);
    EXPECT_EQ(m_conn->m_pPlayClock, nullptr);
}

TEST_F(MainRemotePlayTest, BackwardBeforeTheFirstPictureAsksFromWhereThePlaybackStarts)
{
    ConnectWithDownloadFolder();
    // The recorder is slow to start its stream: the playback runs with no picture yet.
    m_sim->UpdateScript([](zrsim::Script& s) { s.playback.holdStream = true; });
    const LONG tAsked = PlayFromTheSearchFrame();
    ASSERT_TRUE(PumpUntil([&] { return m_conn->m_bPlayOn == 1 && m_conn->m_pPlayClock != nullptr; }, 30s));
    EXPECT_EQ(ClockTime(), tAsked) << "before its first picture the playback stands at its start";

    // Backward re-positions one second behind that.
    Press(341);
    ASSERT_TRUE(m_sim->WaitForRequest(PLAY_BACKWARD, 10s));
    const auto backward = m_sim->RequestsOf(PLAY_BACKWARD);
    ASSERT_EQ(backward.back().payload.size(), 24u);
    EXPECT_EQ(LoadBE32(backward.back().payload.data() + 16), (uint32_t)tAsked + 1);

    // Once the stream flows the pictures go backward from there.
    m_sim->UpdateScript([](zrsim::Script& s) { s.playback.holdStream = false; });
    ASSERT_TRUE(PumpUntil([&] { return ClockTime() > tAsked - 60 && ClockTime() <= tAsked - 2; }, 20s))
        << "clock " << ClockTime() - tAsked;
}

TEST_F(MainRemotePlayTest, ThePlayButtonsPauseAndStepTheRecordersLevelsAndDirection)
{
    ConnectWithDownloadFolder();
    PlayFrom(kStart + 600);

    // Pause at normal speed holds the clock without asking the recorder.
    Press(343);
    EXPECT_EQ(m_conn->m_bPlayPaused.load(), 1u);
    EXPECT_EQ(PressedPlayButton(), 3);
    EXPECT_TRUE(m_sim->RequestsOf(PLAY_PAUSE).empty());
    PumpUntil([] { return false; }, 300ms);
    const LONG tHeld = ClockTime();
    PumpUntil([] { return false; }, 1200ms);
    EXPECT_EQ(ClockTime(), tHeld);

    // Forward resumes normal play; forward again is the recorder's level 2, asked for without a position.
    Press(342);
    EXPECT_EQ(m_conn->m_bPlayPaused.load(), 0u);
    EXPECT_EQ(PressedPlayButton(), 2);
    ASSERT_TRUE(PumpUntil([&] { return ClockTime() > tHeld; }, 10s));
    Press(342);
    EXPECT_EQ(m_conn->m_nPlaySpeed.load(), 2);
    ASSERT_TRUE(PumpUntil([&] { return m_sim->PlaybackLevel() == 2; }, 10s));
    const auto forward = m_sim->RequestsOf(PLAY_FORWARD);
    ASSERT_FALSE(forward.empty());
    EXPECT_TRUE(forward.back().payload.empty());

    // Backward re-positions one second behind the clock and plays backward at normal speed.
    Press(341);
    const auto backward = m_sim->RequestsOf(PLAY_BACKWARD);
    ASSERT_EQ(backward.size(), 1u);
    ASSERT_EQ(backward[0].payload.size(), 24u);
    const LONG tTurn = (LONG)LoadBE32(backward[0].payload.data() + 16) - 1;
    EXPECT_EQ(LoadBE32(backward[0].payload.data()), 0u); // no channel masks on this recorder
    EXPECT_GT(tTurn, tHeld);
    EXPECT_EQ(m_conn->m_nPlaySpeed.load(), -2);
    EXPECT_EQ(PressedPlayButton(), 1);
    ASSERT_TRUE(PumpUntil([&] { return m_sim->PlaybackLevel() == -2; }, 10s));
    ASSERT_TRUE(PumpUntil([&] { return ClockTime() <= tTurn - 2; }, 15s));

    // Play: forward at normal speed from where the clock stands.
    const size_t nForward = m_sim->RequestsOf(PLAY_FORWARD).size();
    Press(347);
    EXPECT_EQ(m_conn->m_nPlaySpeed.load(), 1);
    EXPECT_EQ(PressedPlayButton(), 7);
    ASSERT_TRUE(m_sim->WaitForRequest(PLAY_FORWARD, 10s, nForward + 1));
    const auto play = m_sim->RequestsOf(PLAY_FORWARD);
    ASSERT_EQ(play.back().payload.size(), 24u);
    const LONG tPlay = (LONG)LoadBE32(play.back().payload.data() + 16);
    EXPECT_LT(tPlay, tTurn);
    ASSERT_TRUE(PumpUntil([&] { return m_sim->PlaybackLevel() == 1; }, 10s));
    ASSERT_TRUE(PumpUntil([&] { return ClockTime() >= tPlay + 2; }, 15s));
}

TEST_F(MainRemotePlayTest, TheSubToolbarStepsToEventsAndMarksASection)
{
    m_config.script.playback.absTime = true; // the recorder's position record, echoed in the steps
    ConnectWithDownloadFolder();
    PlayFrom(kStart + 60);
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_pSubToolbar != nullptr; }, 10s));
    m_main->m_pVideoWnd->m_nEventKind = 2;

    // Next and previous event: the playback pauses, then the step goes out with the clock's time.
    struct Step
    {
        int nButton;
        WORD wCommand;
    };
    for (const Step& step : {Step{1017, PLAY_STEP_FORWARD}, Step{1016, PLAY_STEP_BACKWARD}})
    {
        ClickSubToolbar(step.nButton);
        EXPECT_EQ(m_conn->m_bPlayPaused.load(), 1u);
        EXPECT_EQ(PressedPlayButton(), 3);
        ASSERT_TRUE(m_sim->WaitForRequest(step.wCommand, 10s));
        const auto reqs = m_sim->RequestsOf(step.wCommand);
        ASSERT_EQ(reqs.size(), 1u);
        const std::vector<uint8_t>& p = reqs[0].payload;
        ASSERT_EQ(p.size(), 16u);
        EXPECT_EQ(LoadLE32(p.data()), kStart + 60);
        EXPECT_EQ(LoadLE32(p.data() + 4), 0xFFFFFFFFu);
        EXPECT_EQ((LONG)LoadBE32(p.data() + 8), ClockTime());
        EXPECT_EQ(p[12], 2);
        EXPECT_EQ(p[13] | p[14] | p[15], 0);
    }

    // The section mark: marked going forward, then again after playing backward past it; the remote search
    // opens on the span between the two, the earlier time first.
    Click(347);
    ASSERT_TRUE(PumpUntil([&] { return ClockTime() >= (LONG)kStart + 64; }, 10s));
    ClickSubToolbar(1013);
    EXPECT_EQ(m_main->m_pSubToolbar->m_btnSection.m_nState, SKIN_SELECTED);
    const DWORD tIn = m_main->m_pSubToolbar->m_tMarkIn;
    EXPECT_GE(tIn, kStart + 64);
    Press(341);
    ASSERT_TRUE(PumpUntil([&] { return ClockTime() <= (LONG)tIn - 3; }, 15s));
    Press(343);
    const LONG tBack = ClockTime();
    DWORD tSeenStart = 0;
    DWORD tSeenEnd = 0;
    m_dlg->whileOpen = [&]
    {
        CRemoteSearchDlg* pFrame = m_main->GetRemoteSearchFrame();
        ASSERT_NE(pFrame, nullptr);
        tSeenStart = pFrame->m_tSectionStart;
        tSeenEnd = pFrame->m_tSectionEnd;
        pFrame->PostMessage(WM_CLOSE, 0, 0);
    };
    m_main->PostMessage(WM_TEST_WHILE_OPEN, 0, 0);
    ClickSubToolbar(1013);
    m_dlg->whileOpen = nullptr;
    EXPECT_EQ(tSeenStart, (DWORD)tBack);
    EXPECT_EQ(tSeenEnd, tIn);
    EXPECT_EQ(m_main->m_pSubToolbar->m_btnSection.m_nState, SKIN_NORMAL);
    EXPECT_EQ(m_main->m_pSubToolbar->m_bMarking, 0u);
}

// The sub toolbar lies over the video window: put at the bottom of the main window it snaps onto the video's
// bottom edge, centred, clear of the play buttons, Sound, SelAudio and the volume slider below; moved (as a
// drag moves it) it stays over the video and snaps to an edge within 20 pixels; Max and a restored size
// place it again; the main window owns it, so it stays above it.
TEST_F(MainRemotePlayTest, TheSubToolbarStaysOverTheVideoAndFollowsTheMainWindow)
{
    ConnectWithDownloadFolder();
    PlayFrom(kStart + 10);
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_pSubToolbar != nullptr; }, 10s));
    CSubToolbarDlg* pBar = m_main->m_pSubToolbar;
    EXPECT_EQ(::GetWindow(pBar->m_hWnd, GW_OWNER), m_main->m_hWnd);
    auto videoOnScreen = [&]
    {
        CRect rc(m_main->m_pVideoWnd->m_rcVideo);
        m_main->ClientToScreen(&rc);
        return rc;
    };
    auto expectPlacedOverTheVideo = [&](const char* when)
    {
        const CRect rcVideo = videoOnScreen();
        const RECT rcBar = WindowRectOf(pBar);
        EXPECT_EQ(Text(rcBar), Text(RECT{rcVideo.CenterPoint().x - 101, rcVideo.bottom - 54,
                                         rcVideo.CenterPoint().x - 101 + 202, rcVideo.bottom}))
            << when;
        for (CWnd* pBelow : {static_cast<CWnd*>(&m_main->m_btnPlay[5]), static_cast<CWnd*>(&m_main->m_btnSound),
                             static_cast<CWnd*>(&m_main->m_btnSelAudio), static_cast<CWnd*>(&m_main->m_sliderVolume)})
        {
            CRect rcBelow, rcCommon;
            pBelow->GetWindowRect(&rcBelow);
            EXPECT_FALSE(rcCommon.IntersectRect(&rcBelow, &rcBar)) << when << ": control " << pBelow->GetDlgCtrlID();
        }
    };
    m_main->m_pVideoWnd->m_bEventPlay = 1; // a playback from an event list: the bar with its event buttons
    const HWND hFirst = pBar->m_hWnd;
    m_main->PostMessage(WM_SUB_TOOLBAR_OPEN, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_pSubToolbar != nullptr && m_main->m_pSubToolbar->m_hWnd != hFirst; },
                          10s));
    pBar = m_main->m_pSubToolbar;
    expectPlacedOverTheVideo("opened");

    // Moved 10 pixels right of the video's left edge and below its bottom: on the left edge, over the video.
    const CRect rcVideo = videoOnScreen();
    pBar->SetWindowPos(nullptr, rcVideo.left + 10, rcVideo.bottom + 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(Text(WindowRectOf(pBar)), Text(RECT{rcVideo.left, rcVideo.bottom - 54, rcVideo.left + 202, rcVideo.bottom}));
    // In the middle of the video, far from its edges, it stays where it is put.
    pBar->SetWindowPos(nullptr, rcVideo.left + 200, rcVideo.top + 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(WindowRectOf(pBar).left, rcVideo.left + 200);
    EXPECT_EQ(WindowRectOf(pBar).top, rcVideo.top + 100);

    // Max and back: placed again for the main window's new size.
    m_main->ToggleMaximize();
    expectPlacedOverTheVideo("after Max");
    m_main->ToggleMaximize();
    expectPlacedOverTheVideo("after Max again");
}

// The event steps of a playback from the event list, on a recording with two sensor events on channel 1 (of
// the kind the list showed), the first one played: the playback pauses, the recorder starts it again at the
// other event, and that event plays at once, with the event steps still on the sub toolbar. The next event
// lies past the end of the one played, the previous one before the event the clock is in.
TEST_F(MainRemotePlayTest, TheSubToolbarsEventStepsPlayTheNextAndThePreviousEvent)
{
    m_config.catalog = zrsim::RecordingCatalog();
    m_config.catalog.fps = 30;
    m_config.video.fps = 30;
    const uint32_t kEvent1 = kStart + 100, kEvent2 = kStart + 600;
    struct Part
    {
        uint32_t start, end;
        uint8_t kinds;
    } parts[] = {{kStart, kEvent1 - 1, 0x01},      {kEvent1, kEvent1 + 29, 0x05}, {kEvent1 + 30, kEvent2 - 1, 0x01},
                 {kEvent2, kEvent2 + 29, 0x05}, {kEvent2 + 30, kEnd, 0x01}};
    for (const Part& part : parts)
    {
        zrsim::CatalogSegment seg;
        seg.start = part.start;
        seg.end = part.end;
        seg.channels = 0x000F;
        seg.kindBits = part.kinds;
        seg.kindChannels = part.kinds == 0x05 ? 0x0001 : 0;
        ASSERT_TRUE(m_config.catalog.Add(seg));
    }
    ConnectWithDownloadFolder();
    // As the event list's Play marks its playback: played from the list, of the kind it showed.
    m_main->m_pVideoWnd->ClearEventPlay();
    m_main->m_pVideoWnd->m_bEventPlay = 1;
    m_main->m_pVideoWnd->m_nEventKind = 2;
    {
        std::lock_guard<std::mutex> g(m_conn->m_csSearch);
        m_conn->m_playResume.m_nSourceView = 1;
    }
    ASSERT_TRUE(m_conn->RequestRemotePlay(0x000F, kEvent1, kEvent1 + 29, TRUE));
    ASSERT_TRUE(PumpUntil([&] { return m_conn->m_pPlayClock != nullptr && ClockTime() >= (LONG)kEvent1; }, 30s));
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_pSubToolbar != nullptr; }, 10s));

    struct Step
    {
        int nButton;
        uint32_t tEvent;
    } steps[] = {{1017, kEvent2}, {1016, kEvent1}};
    for (const Step& step : steps)
    {
        ClickSubToolbar(step.nButton);
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                return ClockTime() >= (LONG)step.tEvent + 1 && ClockTime() < (LONG)step.tEvent + 30 &&
                       PressedPlayButton() == 7;
            },
            30s))
            << "button " << step.nButton << ": the clock shows " << ClockTime() - (LONG)kStart
            << " s into the recording, not the event at " << step.tEvent - kStart << "; pressed button "
            << PressedPlayButton();
        EXPECT_EQ(m_conn->m_bPlayPaused.load(), 0u);
        ASSERT_TRUE(PumpUntil([&] { return m_main->m_pSubToolbar != nullptr; }, 10s));
        EXPECT_EQ(m_main->m_pSubToolbar->m_bEventSteps, 1u);
        EXPECT_EQ(m_main->m_pVideoWnd->m_nEventKind, 2u);
    }
}

TEST_F(MainRemotePlayTest, APlaybackTheRecorderFailsLeavesNoClockOrToolbarAndLiveViewReturns)
{
    // The failure comes on the receive thread once the playback runs with its clock and toolbar.
    m_config.script.playback.failAfterMessages = 240;
    m_config.script.playback.failCode = 83;
    ConnectWithDownloadFolder();
    PlayFrom(kStart + 900);
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_pSubToolbar != nullptr; }, 10s));
    ASSERT_TRUE(PumpUntil([&] { return m_conn->m_bPlayOn == 0; }, 30s));
    // The notice is posted to the main window; it may come after live view is back.
    ASSERT_TRUE(PumpUntil(
        [&] {
            return m_conn->m_bLiveOn == 1 && m_conn->m_pPlayClock == nullptr &&
                   m_main->m_pSubToolbar == nullptr &&
                   m_main->CountNotices(MAKE_NOTICE(NOTICE_NO_DATA, 0)) > 0;
        },
        15s));
    // Of the play buttons only live view's pause is left.
    for (int i : {0, 1, 2, 5, 6, 7})
        EXPECT_FALSE(m_main->m_btnPlay[i].m_bEnabled) << "play button " << i;
    EXPECT_TRUE(m_main->m_btnPlay[3].m_bEnabled);
    EXPECT_EQ(m_main->m_btnLive.m_nState, SKIN_SELECTED);
    EXPECT_EQ(m_main->m_pVideoWnd->m_nViewMode.load(), (UINT)VIEW_LIVE);
    EXPECT_EQ(m_main->CountNotices(MAKE_NOTICE(NOTICE_NO_DATA, 0)), 1);
    // A new playback (which the recorder lets run) gets a clock of its own.
    m_sim->UpdateScript([](zrsim::Script& s) { s.playback.failAfterMessages = -1; });
    PlayFrom(kStart + 60);
}

// However a playback ends, the playback clock leaves the strip: where it drew, the main window shows again
// what it shows without a playback. A playback that ends on the receive thread lets its clock go on the main
// thread: the strip may have been drawn anew before that, and the clock drawn once more over it meanwhile.
TEST_F(MainRemotePlayTest, TheStripShowsNoClockAfterAPlaybackEndsHoweverItEnds)
{
    struct Case
    {
        const char* name;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"the recorder fails it",
         [this] { ASSERT_TRUE(m_sim->SendMessage(PLAY_ON_FAIL, zrsim::BuildNack(53))); }},
        {"the search right withdrawn", [this] { ASSERT_TRUE(m_sim->SetUserRight(2, false)); }},
        {"Stop", [this] { Click(345); }},
        {"the link lost", [this] { m_sim->CloseClient(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConnectWithDownloadFolder();
        m_main->UpdateWindow();
        const std::vector<COLORREF> clear = ClockCells();
        PlayFrom(kStart + 120);
        ASSERT_TRUE(PumpUntil([&] { return ClockCells() != clear; }, 10s)) << "the clock never drew";

        // Held where the clock would go: the link's repaint of the strip is drawn first, then the clock draws
        // once more over it.
        const int nRepaints = m_dlg->stripRepaints;
        m_dlg->beforeClockRelease = [&]
        {
            ASSERT_TRUE(PumpUntil([&] { return m_dlg->stripRepaints > nRepaints; }, 10s));
            m_main->UpdateWindow();
            ASSERT_TRUE(PumpUntil([&] { return ClockCells() != clear; }, 10s));
        };
        ASSERT_NO_FATAL_FAILURE(c.end());
        ASSERT_TRUE(
            PumpUntil([&] { return m_main->m_pConnection == nullptr || m_conn->m_bPlayOn == 0; }, 30s));
        EXPECT_TRUE(PumpUntil([&] { return ClockCells() == clear; }, 10s)) << "the strip keeps the clock";
        m_dlg->beforeClockRelease = nullptr;
        m_main->Disconnect();
        m_main->DestroyWindow();
        m_main.reset();
        m_sim->Stop();
    }
}

} // namespace

// A played cell shows the camera title its frames carry: the recorder's name of the channel, as live view
// shows it. A camera renamed through the remote setup shows its new name in the next playback.
TEST_F(MainRemotePlayTest, PlayedCellsShowTheRecordersCameraNamesAndARenameInTheNextPlayback)
{
    ConnectWithDownloadFolder();
    PlayFrom(kStart + 60);
    EXPECT_TRUE(PumpUntil([&] { return Title(2) == "Caméra 03" && Title(0) == "CAM 01"; }, 20s))
        << "[" << Title(0) << "] [" << Title(2) << "]";
    Click(345);
    ASSERT_TRUE(m_sim->WaitForRequest(RPLAY_STOP, 10s));
    ASSERT_TRUE(PumpUntil([&] { return m_conn->m_bPlayOn == 0; }, 10s));

    ASSERT_NO_FATAL_FAILURE(RenameThroughTheSetup(2, "GATE 3"));
    PlayFrom(kStart + 60);
    EXPECT_TRUE(PumpUntil([&] { return Title(2) == "GATE 3"; }, 20s)) << "[" << Title(2) << "]";
    EXPECT_EQ(Title(0), "CAM 01");
}
