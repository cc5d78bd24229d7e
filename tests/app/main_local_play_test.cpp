// The main window and local playback, with the real main dialog and its template: the local search button
// opens the local search frame without a connection; a play request from the frame starts the local player
// in the main window, whose play buttons then change the player's mode (each code as the local player acts
// on it), whose position slider seeks, and whose stop button ends it and frees its play list; the playback
// sub toolbar's Add writes a bookmark that reads back. The file sets come from a download from the recorder
// simulator.
#include "AppTestFolder.h"
#include "MainDlgTestParts.h"
#include "PlayButtons.h"
#include "SubToolbarDlg.h"

#include "../local/player_test_util.h"

#include "LocalSearchDlg.h"
#include "LocalViews.h"
#include "afxsound.h"
#include "afxsystem.h"
#include "datetimewnd.h"

#include <functional>

using namespace std::chrono_literals;
using zrtest::PumpUntil;

namespace
{

constexpr UINT WM_TEST_WHILE_OPEN = WM_APP + 1;
constexpr UINT WM_TEST_ANSWER_BOX = WM_APP + 2;
const uint32_t T0 = zrsim::CatalogDayStart(2026, 6, 9) + 10 * 3600;

// The main dialog with a test step run from inside a modal loop, its posted notices recorded and the boxes
// it shows at once answered.
using PlayMainDlg = BoxAnsweringDlg<ModalStepMainDlg<WM_TEST_WHILE_OPEN>, WM_TEST_ANSWER_BOX>;

// One download for every case: 30 s on four channels.
const localtest::DownloadedSets& Sets()
{
    static const localtest::DownloadedSets sets(5, {localtest::Seg(T0, T0 + 29, 0xF, 0x01)},
                                                {{T0, T0 + 29, "porch"}});
    return sets;
}

class MainLocalPlayTest : public AppTestFolder
{
protected:
    void SetUp() override
    {
        AppTestFolder::SetUp();
        ASSERT_NO_FATAL_FAILURE(UseBuiltProgramFiles(m_root));
        zr::SetScreenSaverServiceForTesting(&m_saver);
        m_main = std::make_unique<PlayMainDlg>();
        ASSERT_TRUE(m_main->Create(IDD_MAIN_DIALOG, nullptr));
        ASSERT_NE(m_main->m_pVideoWnd, nullptr);
        m_main->m_strLocation = Sets().root.root().c_str();
        m_main->m_bDownloadDirOk = 1;
    }
    void TearDown() override
    {
        if (m_main)
        {
            m_main->DestroyWindow();
            m_main.reset();
        }
        zr::SetScreenSaverServiceForTesting(nullptr);
        zr::SetDialogTemplateFolder("");
        AppTestFolder::TearDown();
    }
    void Click(UINT nId)
    {
        m_main->SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), 0);
    }
    // The local search button, with a step run while the frame is open.
    void OpenLocalSearch(std::function<void(CLocalSearchDlg*)> step)
    {
        m_main->whileOpen = [this, step]
        {
            CLocalSearchDlg* pFrame = m_main->m_pLocalSearchDlg;
            ASSERT_NE(pFrame, nullptr);
            step(pFrame);
            pFrame->PostMessage(WM_CLOSE, 0, 0);
        };
        m_main->PostMessage(WM_TEST_WHILE_OPEN, 0, 0);
        Click(363);
        m_main->whileOpen = nullptr;
    }
    // A play of the set from a second on, asked from the frame.
    void PlayFrom(DWORD t)
    {
        OpenLocalSearch(
            [t](CLocalSearchDlg* pFrame)
            {
                LocalPlayRequest request{};
                strcpy(request.m_szName, "porch");
                request.m_tStart = t;
                pFrame->SendMessage(WM_LOCAL_PLAY, reinterpret_cast<WPARAM>(&request), 0);
            });
    }
    // A play of the set from its third second, with an empty bookmark file in logDir, until its sub toolbar
    // shows.
    void PlayWithoutBookmarks(const std::string& logDir)
    {
        ASSERT_TRUE(Sets().ok);
        std::filesystem::create_directories(logDir);
        std::filesystem::remove(logDir + "/BookMarkInfo.log");
        m_main->m_bLogDirOk = 1;
        PlayFrom(T0 + 2);
        ASSERT_NE(Player(), nullptr);
        ASSERT_TRUE(PumpUntil([&] { return m_main->m_pSubToolbar != nullptr; }, 10s));
    }
    CLocalPlayer* Player() { return m_main->m_pLocalPlayer; }
    bool WaitMode(int nMode) { return PumpUntil([&] { return Player()->m_nPlayMode.load() == nMode; }, 10s); }

    NoScreenSaver m_saver;
    std::unique_ptr<PlayMainDlg> m_main;
};

} // namespace

TEST(PlayButtons, EachButtonSendsItsCodeForThePlaybackThatRuns)
{
    // Rows: buttons 340, 341, 342, 343, 346, 347; the code sent in each state (0: nothing).
    struct Case
    {
        const char* name;
        PlayButtonState state;
        int codes[6];
    };
    PlayButtonState local;
    local.nViewMode = 3;
    local.bLocalPlayer = true;
    PlayButtonState remote;
    remote.nViewMode = 2;
    remote.bRemotePlayOn = true;
    auto with = [](PlayButtonState s, auto change)
    {
        change(s);
        return s;
    };
    const Case cases[] = {
        {"local forward", with(local, [](auto& s) { s.nLocalMode = 3; }), {0, 2, 3, 4, 0, 8}},
        {"local paused", with(local, [](auto& s) { s.nLocalMode = 4; }), {1, 2, 3, 0, 7, 8}},
        {"local slow backward", with(local, [](auto& s) { s.nLocalMode = 10; }), {0, 2, 3, 4, 0, 8}},
        {"local single picture", with(local, [](auto& s) { s.nLocalMode = 7; }), {0, 2, 3, 0, 0, 8}},
        {"remote forward", with(remote, [](auto& s) { s.nRemoteMode = 3; }), {0, 2, 3, 4, 0, 8}},
        {"remote paused", with(remote, [](auto& s) { s.bRemotePaused = true; }), {1, 2, 3, 0, 7, 8}},
        {"remote other mode", with(remote, [](auto& s) { s.nRemoteMode = 8; }), {0, 2, 0, 0, 0, 8}},
        {"local mode without player", with(local, [](auto& s) { s.bLocalPlayer = false; }), {0, 0, 0, 0, 0, 0}},
        {"live view", with(local, [](auto& s) { s.nViewMode = 1; }), {0, 0, 0, 0, 0, 0}},
    };
    const UINT buttons[6] = {340, 341, 342, 343, 346, 347};
    for (const Case& c : cases)
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(PlayButtonCode(buttons[i], c.state), c.codes[i]) << c.name << " button " << buttons[i];
}

TEST_F(MainLocalPlayTest, TheLocalSearchButtonOpensTheFrameWithoutAConnection)
{
    ASSERT_EQ(m_main->m_pConnection, nullptr);
    bool bOpen = false;
    OpenLocalSearch(
        [&](CLocalSearchDlg* pFrame)
        {
            bOpen = pFrame->GetSafeHwnd() != nullptr && pFrame->m_pSearchMenu != nullptr;
            EXPECT_EQ(m_main->m_btnLSearch.m_nState, SKIN_SELECTED);
        });
    EXPECT_TRUE(bOpen);
    EXPECT_EQ(m_main->m_pLocalSearchDlg, nullptr);
    EXPECT_EQ(m_main->m_btnLSearch.m_nState, SKIN_NORMAL);

    // Without the Download folder the button does nothing.
    m_main->m_bDownloadDirOk = 0;
    bool bRan = false;
    m_main->whileOpen = [&]
    {
        bRan = true;
        EXPECT_EQ(m_main->m_pLocalSearchDlg, nullptr);
    };
    m_main->PostMessage(WM_TEST_WHILE_OPEN, 0, 0);
    Click(363);
    EXPECT_FALSE(bRan) << "no modal loop ran";
    EXPECT_TRUE(PumpUntil([&] { return bRan; }, 5s));
    EXPECT_TRUE(bRan) << "the step ran in the main window's own loop, not in a frame";
}

TEST_F(MainLocalPlayTest, APlayRequestStartsThePlayerAndThePlayButtonsSliderAndStopDriveIt)
{
    ASSERT_TRUE(Sets().ok);
    PlayFrom(T0 + 3);
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(m_main->m_pVideoWnd->m_nViewMode.load(), (UINT)VIEW_LOCAL_PLAY);
    // The player's posts reach the main window: play shown on 347, the slider out, the buttons on.
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_btnPlay[7].m_nState == SKIN_SELECTED; }, 10s));
    EXPECT_TRUE(m_main->m_sliderPosition.IsWindowVisible());
    EXPECT_NE(m_main->m_btnPlay[0].m_nState, SKIN_DISABLED);
    EXPECT_TRUE(m_main->IsNormalForwardPlay(VIEW_LOCAL_PLAY));
    ASSERT_TRUE(PumpUntil([&] { return Player()->GetShownTime() >= (LONG)(T0 + 4); }, 10s));
    EXPECT_EQ(m_main->GetPlayClockTime(VIEW_LOCAL_PLAY), Player()->GetShownTime());
    // The main window's clock, which never had a live time, and the playback clock show the played time.
    ASSERT_NE(m_main->m_pDateTimeWnd, nullptr);
    ASSERT_NE(m_main->m_pLocalPlayClock.load(), nullptr);
    EXPECT_GE(m_main->m_pDateTimeWnd->m_tTime.load(), (LONG)(T0 + 4));
    EXPECT_LE(m_main->m_pDateTimeWnd->m_tTime.load(), (LONG)(T0 + 29));
    EXPECT_GE(m_main->m_pLocalPlayClock.load()->m_tTime.load(), (LONG)(T0 + 4));

    Click(342); // forward: one step faster
    EXPECT_EQ(Player()->m_nSpeed.load(), 2);
    EXPECT_FALSE(m_main->IsNormalForwardPlay(VIEW_LOCAL_PLAY));
    Click(340); // only while paused
    EXPECT_EQ(Player()->m_nPlayMode.load(), LPLAY_FORWARD);
    Click(343); // pause
    EXPECT_EQ(Player()->m_nPlayMode.load(), LPLAY_PAUSE);
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_btnPlay[3].m_nState == SKIN_SELECTED; }, 10s));
    Click(346); // the next picture, then paused again
    ASSERT_TRUE(WaitMode(LPLAY_PAUSE));
    Click(341); // backward
    EXPECT_EQ(Player()->m_nPlayMode.load(), LPLAY_BACKWARD);
    EXPECT_EQ(Player()->m_nSpeed.load(), -2);
    Click(347); // normal play
    EXPECT_EQ(Player()->m_nPlayMode.load(), LPLAY_FORWARD);
    EXPECT_EQ(Player()->m_nSpeed.load(), 1);

    // The slider: pressed and dragged, the player holds its picture and leaves the thumb to the operator;
    // released, it seeks to where the thumb was let go and plays on from there.
    m_main->SendMessage(WM_SLIDER_PRESS, 420, 5);
    EXPECT_EQ(Player()->m_nSeekState.load(), LSEEK_PRESSED);
    m_main->m_sliderPosition.SetPos(12); // where the drag has put the thumb
    m_main->SendMessage(WM_SLIDER_DRAG, 420, 12);
    EXPECT_EQ(Player()->m_nSeekState.load(), LSEEK_DRAGGING);
    const LONG tHeld = Player()->GetShownTime(); // a frame on its way when the thumb was taken may still come
    EXPECT_FALSE(PumpUntil([&] { return Player()->GetShownTime() > tHeld + 1; }, 2500ms))
        << "the picture ran on to " << Player()->GetShownTime() << " while the thumb was held at " << tHeld;
    EXPECT_EQ(m_main->m_sliderPosition.GetPos(), 12);
    m_main->SendMessage(WM_SLIDER_RELEASE, 420, 20);
    ASSERT_TRUE(PumpUntil([&] { return Player()->GetShownTime() >= (LONG)(Player()->m_tSeekBase + 20); }, 10s));
    EXPECT_TRUE(PumpUntil([&] { return Player()->m_nSeekState.load() == LSEEK_IDLE; }, 10s));
    EXPECT_EQ(Player()->m_nPlayMode.load(), LPLAY_FORWARD);

    // A player paused while going forward shows the picture at the release and stays paused.
    Click(343);
    ASSERT_EQ(Player()->m_nSpeed.load(), 7);
    m_main->SendMessage(WM_SLIDER_PRESS, 420, 8);
    m_main->SendMessage(WM_SLIDER_RELEASE, 420, 8);
    EXPECT_TRUE(PumpUntil([&] { return Player()->GetShownTime() == (LONG)(Player()->m_tSeekBase + 8); }, 10s))
        << Player()->GetShownTime() - (LONG)Player()->m_tSeekBase;
    ASSERT_TRUE(WaitMode(LPLAY_PAUSE));

    // Stop: the player, its list and the listened channel go; the remembered play too.
    m_main->m_localPlayResume.m_bValid = 1;
    Click(345);
    EXPECT_EQ(Player(), nullptr);
    EXPECT_EQ(m_main->m_pLocalPlayClock.load(), nullptr) << "the playback clock ends with the playback";
    EXPECT_EQ(m_main->m_pVideoWnd->m_pPlayListHead.load(), nullptr);
    EXPECT_EQ(m_main->m_pVideoWnd->m_nViewMode.load(), (UINT)VIEW_IDLE);
    EXPECT_EQ(m_main->m_nAudioChannel.load(), -1);
    EXPECT_EQ(m_main->m_localPlayResume.m_bValid, 0);
    EXPECT_FALSE(m_main->m_sliderPosition.IsWindowVisible());
    EXPECT_EQ(m_main->m_btnPlay[0].m_nState, SKIN_DISABLED);
    Click(347); // nothing plays: nothing happens
    EXPECT_EQ(Player(), nullptr);
}

TEST_F(MainLocalPlayTest, TheSubToolbarsAddWritesABookmarkThatReadsBack)
{
    const std::string logDir = Sets().root.root() + "/Log";
    ASSERT_NO_FATAL_FAILURE(PlayWithoutBookmarks(logDir));
    CSubToolbarDlg* pBar = m_main->m_pSubToolbar;
    EXPECT_EQ(pBar->m_bLocal, 1u);
    ASSERT_TRUE(PumpUntil([&] { return Player()->GetShownTime() >= (LONG)(T0 + 3); }, 10s));

    // The half-speed steps.
    pBar->SendMessage(WM_COMMAND, MAKEWPARAM(1011, BN_CLICKED), 0);
    EXPECT_EQ(Player()->m_nPlayMode.load(), LPLAY_SLOW_BACKWARD);
    ASSERT_TRUE(PumpUntil([&] { return pBar->m_btnStepBack.m_nState == SKIN_SELECTED; }, 10s));
    Click(343);
    ASSERT_EQ(Player()->m_nPlayMode.load(), LPLAY_PAUSE);

    // Add: the title is typed, a second Add writes it.
    pBar->SendMessage(WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0);
    ASSERT_EQ(pBar->m_bEntering, 1);
    EXPECT_TRUE(pBar->m_editTitle.IsWindowVisible());
    const DWORD tShown = pBar->m_bookmark.m_tTime;
    EXPECT_EQ(tShown, (DWORD)Player()->GetShownTime()) << "paused: the picture shown";
    EXPECT_GE(tShown, T0);
    pBar->SendMessage(WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0);
    EXPECT_EQ(pBar->m_bEntering, 1) << "an empty title goes on typing";
    pBar->m_editTitle.SetWindowText("front door");
    pBar->SendMessage(WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0);
    EXPECT_EQ(pBar->m_bEntering, 0);
    const std::vector<BookmarkRecord> read = ReadBookmarkFile(logDir + "/BookMarkInfo.log");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].m_bUsed, 1);
    EXPECT_EQ(read[0].m_tTime, tShown);
    EXPECT_STREQ(read[0].m_szTitle, "front door");
    EXPECT_EQ(std::filesystem::path(read[0].m_szFile).filename().string(), "porch.vid");

    // A full file: the notice, and no typing.
    std::vector<char> full(BOOKMARK_FILE_MAX, 0);
    for (int k = 0; k < BOOKMARK_MAX; ++k)
        full[k * BOOKMARK_RECORD_SIZE] = 1;
    std::ofstream(logDir + "/BookMarkInfo.log", std::ios::binary).write(full.data(), (std::streamsize)full.size());
    pBar->SendMessage(WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0);
    EXPECT_EQ(pBar->m_bEntering, 0);
    ASSERT_TRUE(PumpUntil([&] { return !m_main->notices.empty(); }, 5s));
    EXPECT_EQ(m_main->notices.back(), MAKE_NOTICE(NOTICE_BOOKMARK_FULL, 0));

    // The player's end takes the bar with it.
    Click(345);
    EXPECT_EQ(m_main->m_pSubToolbar, nullptr);
}

TEST_F(MainLocalPlayTest, TheSubToolbarStaysWhereItWasPutWhileATitleIsTypedAndAfter)
{
    const std::string logDir = Sets().root.root() + "/Log";
    ASSERT_NO_FATAL_FAILURE(PlayWithoutBookmarks(logDir));
    CSubToolbarDlg* pBar = m_main->m_pSubToolbar;
    Click(343);
    ASSERT_EQ(Player()->m_nPlayMode.load(), LPLAY_PAUSE);
    CRect rcVideo(m_main->m_pVideoWnd->m_rcVideo);
    m_main->ClientToScreen(&rcVideo);
    auto text = [](const CRect& rc)
    {
        return std::to_string(rc.left) + ", " + std::to_string(rc.top) + ", " + std::to_string(rc.right) +
               ", " + std::to_string(rc.bottom);
    };
    auto barRect = [&]
    {
        CRect rc;
        pBar->GetWindowRect(&rc);
        return text(rc);
    };
    auto pressAdd = [&] { pBar->SendMessage(WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0); };
    auto pressEscape = [&]
    {
        MSG msg{pBar->m_editTitle.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
        AfxPumpOneMessage(&msg);
    };

    // Without event buttons the bar keeps its size and its place: typing, a confirmed title, Escape.
    pBar->MoveWindow(rcVideo.left + 100, rcVideo.top + 100, 248, 54);
    const std::string rcPut = barRect();
    ASSERT_EQ(rcPut,
              text(CRect(rcVideo.left + 100, rcVideo.top + 100, rcVideo.left + 348, rcVideo.top + 154)));
    pressAdd();
    ASSERT_EQ(pBar->m_bEntering, 1);
    EXPECT_EQ(barRect(), rcPut);
    pBar->m_editTitle.SetWindowText("gate");
    pressAdd();
    ASSERT_EQ(pBar->m_bEntering, 0);
    EXPECT_EQ(barRect(), rcPut);
    pressAdd();
    pressEscape();
    ASSERT_EQ(pBar->m_bEntering, 0);
    EXPECT_EQ(barRect(), rcPut);

    // With event buttons typing narrows it by 71 pixels on each side where it is, and leaving widens it back.
    m_main->m_pVideoWnd->m_nPlayKey = 1;
    pBar->LayoutSubToolbar();
    pBar->MoveWindow(rcVideo.left + 150, rcVideo.top + 60, 390, 54);
    const CRect rcPutWide(rcVideo.left + 150, rcVideo.top + 60, rcVideo.left + 540, rcVideo.top + 114);
    const std::string rcWide = text(rcPutWide);
    ASSERT_EQ(barRect(), rcWide);
    const std::string rcNarrow =
        text(CRect(rcPutWide.left + 71, rcPutWide.top, rcPutWide.right - 71, rcPutWide.bottom));
    pressAdd();
    ASSERT_EQ(pBar->m_bEntering, 1);
    EXPECT_EQ(barRect(), rcNarrow);
    pressEscape();
    ASSERT_EQ(pBar->m_bEntering, 0);
    EXPECT_EQ(barRect(), rcWide);
    EXPECT_TRUE(pBar->m_btnNextEvent.IsWindowVisible());
    pressAdd();
    EXPECT_EQ(barRect(), rcNarrow);
    pBar->m_editTitle.SetWindowText("yard");
    pressAdd();
    EXPECT_EQ(barRect(), rcWide);
    EXPECT_EQ(ReadBookmarkFile(logDir + "/BookMarkInfo.log").size(), 2u);
}

// A playback that goes on after the local setup has moved the storage root elsewhere: a bookmark added then
// goes with its recording into the first root's bookmark file, where the bookmark list finds its set; the
// new root's list, which cannot find it, neither shows nor removes it.
TEST_F(MainLocalPlayTest, ABookmarkAddedAfterTheStorageRootMovedStaysWithItsRecording)
{
    const std::string first = Sets().root.root();
    const std::string logDir = first + "/Log";
    ASSERT_NO_FATAL_FAILURE(PlayWithoutBookmarks(logDir));
    const std::string second = m_root + "/home/Elsewhere";
    m_main->FillLocalSetupRecord();
    CopyTextField(m_main->m_localSetup.m_szLocation, sizeof(m_main->m_localSetup.m_szLocation), second.c_str());
    m_main->AnswerBoxes();
    m_main->ApplyLocalSetup(IDOK);
    ASSERT_EQ(m_main->boxes.size(), 1u) << "the recordings stay in the first root";
    ASSERT_STREQ(m_main->GetStorageRoot(), second.c_str());
    ASSERT_NE(Player(), nullptr);
    CSubToolbarDlg* pBar = m_main->m_pSubToolbar;
    ASSERT_NE(pBar, nullptr);

    pBar->SendMessage(WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0);
    ASSERT_EQ(pBar->m_bEntering, 1);
    pBar->m_editTitle.SetWindowText("after the move");
    pBar->SendMessage(WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0);
    ASSERT_EQ(pBar->m_bEntering, 0);
    EXPECT_FALSE(std::filesystem::exists(BookmarkFilePath(second)));
    std::vector<BookmarkRecord> read = ReadBookmarkFile(BookmarkFilePath(first));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_STREQ(read[0].m_szTitle, "after the move");

    size_t nRows = 99;
    OpenLocalSearch(
        [&](CLocalSearchDlg* pFrame)
        {
            pFrame->ShowBookmarkView();
            ASSERT_NE(pFrame->m_pBookmarkView, nullptr);
            nRows = pFrame->m_pBookmarkView->m_rowRecord.size();
        });
    EXPECT_EQ(nRows, 0u);
    read = ReadBookmarkFile(BookmarkFilePath(first));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].m_bUsed, 1);
    std::filesystem::remove(BookmarkFilePath(first));
}

TEST_F(MainLocalPlayTest, ANewVideoWindowEndsTheLocalPlaybackThatDrewIntoTheOldOne)
{
    ASSERT_TRUE(Sets().ok);
    PlayFrom(T0 + 3);
    ASSERT_NE(Player(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Player()->GetShownTime() >= (LONG)(T0 + 4); }, 10s));
    CVideoViewDlg* pOld = m_main->m_pVideoWnd;

    // The drawing-mode change: the player's thread and decoders hold the old window, so the playback ends
    // before that window goes, and its play list with it.
    m_main->m_nDrawMode = m_main->m_nDrawMode == 0 ? 1 : 0;
    ASSERT_TRUE(m_main->RebuildVideoWindow());
    EXPECT_EQ(Player(), nullptr);
    EXPECT_NE(m_main->m_pVideoWnd, pOld);
    EXPECT_EQ(m_main->m_pVideoWnd->m_pPlayListHead.load(), nullptr);
    EXPECT_EQ(m_main->m_pVideoWnd->m_nViewMode.load(), (UINT)VIEW_IDLE);

    // Local playback runs again in the new window.
    PlayFrom(T0 + 3);
    ASSERT_NE(Player(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Player()->GetShownTime() >= (LONG)(T0 + 4); }, 10s));
    Click(345);
    EXPECT_EQ(Player(), nullptr);
}

TEST_F(MainLocalPlayTest, TheSpeedMarkShowsThePlayersSpeedAndASplitChangeReachesThePlayer)
{
    ASSERT_TRUE(Sets().ok);
    PlayFrom(T0 + 3);
    ASSERT_NE(Player(), nullptr);
    CVideoViewDlg* pVideo = m_main->m_pVideoWnd;
    ASSERT_TRUE(PumpUntil([&] { return Player()->GetShownTime() >= (LONG)(T0 + 4); }, 10s));

    // The decoders draw the speed mark with every picture: normal play, then one step faster.
    EXPECT_TRUE(PumpUntil([&] { return pVideo->m_nSpeedMark.load() == 1; }, 10s));
    Click(342);
    EXPECT_TRUE(PumpUntil([&] { return pVideo->m_nSpeedMark.load() == 2; }, 10s));
    Click(347);
    EXPECT_TRUE(PumpUntil([&] { return pVideo->m_nSpeedMark.load() == 1; }, 10s));

    // Paused: another division keeps the pictures shown, and the player learns of the new channels and
    // starts again from a key frame of one of them.
    Click(343);
    ASSERT_TRUE(WaitMode(LPLAY_PAUSE));
    Player()->m_bResyncFwd = 0; // whatever the last steps left: only the split change may set it now
    const WORD wShown = pVideo->m_wViewMask.load();
    ASSERT_NE(wShown, 0);
    Click(320); // one channel alone
    EXPECT_EQ(pVideo->m_wViewMask.load(), wShown) << "a paused player's pictures stay";
    EXPECT_EQ(m_main->m_nLastViewMask, (DWORD)pVideo->GetChannelsOnPage());
    EXPECT_TRUE(PumpUntil(
        [&] { return Player()->m_bChannelsChanged.load() == 0 && Player()->m_bResyncFwd.load() == 1; }, 10s));
    // It plays on from there.
    const LONG tPaused = Player()->GetShownTime();
    Click(347);
    EXPECT_TRUE(PumpUntil([&] { return Player()->GetShownTime() > tPaused; }, 10s));
    Click(345);
}

TEST_F(MainLocalPlayTest, ADivisionChangeStopsThePlayersSoundWhichThenStartsAgain)
{
    ASSERT_TRUE(Sets().ok);
    zr::TestSoundCard card;
    card.SetOutputPace(zr::TestSoundCard::Pace::Clock);
    zr::SetTestSoundCard(&card);
    m_main->m_bHasWaveOut = 1;
    PlayFrom(T0 + 3);
    ASSERT_NE(Player(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return card.OpenOutputs() == 1; }, 20s));
    const int nOpened = card.OutputsOpened();

    // The listened channel may leave the page: the sound stops, and normal play starts it again.
    Click(321);
    EXPECT_TRUE(PumpUntil([&] { return card.OutputsOpened() > nOpened && card.OpenOutputs() == 1; }, 20s));
    Click(345);
    EXPECT_EQ(card.OpenOutputs(), 0);
    zr::SetTestSoundCard(nullptr);
}

TEST_F(MainLocalPlayTest, ADecoderThatGaveUpInLocalPlaybackIsReplacedAndItsChannelPlaysOn)
{
    ASSERT_TRUE(Sets().ok);
    PlayFrom(T0 + 3);
    ASSERT_NE(Player(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Player()->GetShownTime() >= (LONG)(T0 + 4); }, 10s));
    CDecodeThread* pOld = Player()->m_pDecoder[0];
    ASSERT_NE(pOld, nullptr);

    EXPECT_EQ(m_main->SendMessage(WM_RESTART_VIDEO_THREAD, 0, 0), 0);
    CDecodeThread* pNew = Player()->m_pDecoder[0];
    ASSERT_NE(pNew, nullptr);
    EXPECT_NE(pNew, pOld);
    EXPECT_EQ(pNew->m_nChannel, 0u);
    // The channel's pictures go on with the new decoder.
    const LONG tShown = Player()->GetShownTime();
    ASSERT_TRUE(PumpUntil([&] { return Player()->GetShownTime() >= tShown + 2; }, 10s));
    Click(345);
    EXPECT_EQ(Player(), nullptr);
}
