// The main window's placement and shape, what it asks of the desktop while it runs, a start from removable
// media, and the button looks the link reports through the main window. The real template and resource
// module run in a private test folder, on a desktop of two monitors made by the test.
#include "AppTestFolder.h"
#include "RealMainWindow.h"

#include "MainLayout.h"
#include "SkinMsgBox.h"
#include "SubToolbarDlg.h"
#include "afxmixer.h"
#include "videoviewdlg.h"

#include <QTimer>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace zr
{
// The native window moved and sized under the program, as a window manager does it.
void MoveAsWindowManagerForTest(HWND h, int x, int y, int cx, int cy);
} // namespace zr

namespace
{

using WindowMainDlg = CountingMainDlg;

class FakeScreenSaver : public zr::ScreenSaverService
{
public:
    std::vector<DWORD> inhibited;
    std::vector<DWORD> released;
    bool Inhibit(DWORD* pdwCookie) override
    {
        *pdwCookie = 7;
        inhibited.push_back(7);
        return true;
    }
    void Release(DWORD dwCookie) override { released.push_back(dwCookie); }
};

void Pump()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
}

bool PumpUntil(const std::function<bool()>& pred)
{
    for (int i = 0; i < 1000; ++i)
    {
        Pump();
        if (pred())
            return true;
        Sleep(5);
    }
    return false;
}

std::string Text(const RECT& rc)
{
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom);
}

class MainWindowTest : public AppTestFolder
{
protected:
    void SetUp() override
    {
        AppTestFolder::SetUp();
        ASSERT_NO_FATAL_FAILURE(UseBuiltProgramFiles(m_root));
        // A primary monitor with a panel at the bottom, and a second monitor to its right.
        m_screen.emplace(std::vector<zr::MonitorRec>{{{0, 0, 1280, 1024}, {0, 0, 1280, 994}},
                                                     {{1280, 0, 3200, 1080}, {1280, 30, 3200, 1080}}});
        zr::SetScreenSaverServiceForTesting(&m_saver);
    }

    void TearDown() override
    {
        if (m_main)
        {
            m_main->DestroyWindow();
            m_main.reset();
        }
        zr::SetScreenSaverServiceForTesting(nullptr);
        zr::SetMountTableForTesting(nullptr, nullptr);
        m_screen.reset();
        zr::SetDialogTemplateFolder("");
        AppTestFolder::TearDown();
    }

    void Start()
    {
        m_main = std::make_unique<WindowMainDlg>();
        ASSERT_TRUE(m_main->Create(IDD_MAIN_DIALOG, nullptr));
    }

    RECT WindowRect()
    {
        CRect rc;
        m_main->GetWindowRect(&rc);
        return rc;
    }

    // Where a control lies in the main window's client area.
    RECT ControlRect(CWnd& control)
    {
        CRect rc;
        control.GetWindowRect(&rc);
        m_main->ScreenToClient(&rc);
        return rc;
    }

    // A mount table that puts the program's folder on a filesystem of that type.
    void MountProgramFolderAs(const char* pszFsType)
    {
        const std::string table = m_root + "/mountinfo";
        WriteFile(table, "22 1 0:30 / / rw - overlay overlay rw\n31 22 0:40 / " + m_root + "/program ro - " +
                             pszFsType + " /dev/sr0 ro\n");
        zr::SetMountTableForTesting(table.c_str(), (m_root + "/no-sys").c_str());
    }

    std::optional<zrtest::MonitorTable> m_screen;
    FakeScreenSaver m_saver;
    std::unique_ptr<WindowMainDlg> m_main;
};

TEST_F(MainWindowTest, MaxFillsTheWorkAreaOfTheWindowsMonitorAndComesBackCentred)
{
    Start();
    // The first placement fills the work area of the monitor that holds the window's centre.
    EXPECT_EQ(Text(WindowRect()), Text(RECT{0, 0, 1280, 994}));
    EXPECT_EQ(m_main->m_nMonitorCount, 2);
    EXPECT_EQ(m_main->m_nPrimaryMonitor, 0);

    // Max: the restored 928 x 712, centred on the primary monitor's work area.
    m_main->ToggleMaximize();
    EXPECT_EQ(Text(WindowRect()), Text(RECT{176, 141, 1104, 853}));
    EXPECT_EQ(m_main->m_nWindowWidth, 928);

    m_main->ToggleMaximize();
    EXPECT_EQ(Text(WindowRect()), Text(RECT{0, 0, 1280, 994}));
    EXPECT_EQ(m_main->m_nWindowWidth, 1280);
    EXPECT_EQ(m_main->m_nWindowHeight, 994);
    // The controls measured from the right and bottom edges follow, the others stay.
    EXPECT_EQ(Text(ControlRect(m_main->m_btnSplit[0])), Text(RECT{1232, 66, 1267, 102}));
    EXPECT_EQ(Text(ControlRect(m_main->m_btnVerInfo)), Text(RECT{1024, 6, 1060, 42}));
    EXPECT_EQ(Text(ControlRect(m_main->m_btnPlay[0])), Text(RECT{235, 971, 310, 992}));
    EXPECT_EQ(Text(ControlRect(m_main->m_btnQuit)), Text(RECT{597, 5, 650, 53}));
    EXPECT_EQ(Text(m_main->m_rcInfoArea), Text(RECT{251, 950, 678, 964}));
    ASSERT_NE(m_main->m_pVideoWnd, nullptr);
    EXPECT_EQ(Text(ControlRect(*m_main->m_pVideoWnd)), Text(RECT{54, 67, 1226, 943}));

    // Max again: back to 928 x 712, centred.
    m_main->ToggleMaximize();
    EXPECT_EQ(Text(WindowRect()), Text(RECT{176, 141, 1104, 853}));
    EXPECT_EQ(m_main->m_nWindowWidth, 928);
    EXPECT_EQ(Text(ControlRect(m_main->m_btnSplit[0])), Text(RECT{880, 66, 915, 102}));
    EXPECT_EQ(Text(m_main->m_rcInfoArea), Text(RECT{251, 668, 678, 682}));

    // A window whose centre lies on the second monitor fills that one.
    m_main->MoveWindow(1500, 100, 928, 712);
    m_main->ToggleMaximize();
    EXPECT_EQ(Text(WindowRect()), Text(RECT{1280, 30, 3200, 1080}));
    EXPECT_EQ(m_main->m_nWindowWidth, 1920);
    m_main->ToggleMaximize();
    EXPECT_EQ(WindowRect().right - WindowRect().left, 928);

    // A window off every monitor goes onto the primary one.
    m_main->MoveWindow(-3000, -3000, 928, 712);
    m_main->ToggleMaximize();
    EXPECT_EQ(Text(WindowRect()), Text(RECT{0, 0, 1280, 994}));
}

// A resize, maximise or move made by the window manager is laid out at once, as after a drag of the window's
// own: the size held between 928 x 712 and the monitor, the controls and the video window in their places.
TEST_F(MainWindowTest, AResizeOrMoveByTheWindowManagerIsLaidOutAsADragOfItsOwn)
{
    Start();
    zr::MoveAsWindowManagerForTest(m_main->m_hWnd, 100, 50, 1100, 600);
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_nWindowWidth == 1100; }));
    EXPECT_EQ(Text(WindowRect()), Text(RECT{100, 50, 1200, 762})); // held at the least height
    EXPECT_EQ(m_main->m_nWindowHeight, 712);
    EXPECT_EQ(Text(ControlRect(m_main->m_btnSplit[0])), Text(RECT{1052, 66, 1087, 102}));
    EXPECT_EQ(Text(ControlRect(m_main->m_btnPlay[0])), Text(RECT{235, 689, 310, 710}));
    EXPECT_EQ(Text(ControlRect(*m_main->m_pVideoWnd)), Text(RECT{54, 67, 1046, 661}));

    // The playback sub toolbar goes to its place over the video of the moved window, as after a drag of its own:
    // its default place, kept over the video (the bar's foot on the video's foot, 661).
    m_main->OnSubToolbarOpen(0, 0);
    ASSERT_NE(m_main->m_pSubToolbar, nullptr);
    CRect rcBar;
    m_main->m_pSubToolbar->GetWindowRect(&rcBar);
    const POINT barAt = GetSubToolbarOrigin(1100, 712, rcBar.Width());
    zr::MoveAsWindowManagerForTest(m_main->m_hWnd, 60, 30, 1100, 712);
    const auto barInPlace = [&]
    {
        CRect rc;
        m_main->m_pSubToolbar->GetWindowRect(&rc);
        return rc.left == 60 + barAt.x && rc.bottom == 30 + 661;
    };
    EXPECT_TRUE(PumpUntil(barInPlace));
    m_main->OnSubToolbarClose(0, 0);

    // Larger than its monitor (a maximise over both monitors, say): held at the monitor's size.
    zr::MoveAsWindowManagerForTest(m_main->m_hWnd, 0, 0, 3200, 1080);
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_nWindowWidth == 1280; }));
    EXPECT_EQ(Text(WindowRect()), Text(RECT{0, 0, 1280, 1024}));
    EXPECT_EQ(m_main->m_nWindowHeight, 1024);

    // Moved onto the second monitor: laid out where it now is.
    zr::MoveAsWindowManagerForTest(m_main->m_hWnd, 1400, 40, 1280, 1024);
    ASSERT_TRUE(PumpUntil([&] { return WindowRect().left == 1400; }));
    EXPECT_EQ(Text(ControlRect(m_main->m_btnSplit[0])), Text(RECT{1232, 66, 1267, 102}));
}

TEST_F(MainWindowTest, MaxAndMinButtonsActOnTheWindow)
{
    Start();
    m_main->SendMessage(WM_COMMAND, MAKEWPARAM(378, BN_CLICKED), LPARAM(m_main->m_btnMax.m_hWnd));
    EXPECT_EQ(Text(WindowRect()), Text(RECT{176, 141, 1104, 853}));
    m_main->SendMessage(WM_COMMAND, MAKEWPARAM(378, BN_CLICKED), LPARAM(m_main->m_btnMax.m_hWnd));
    EXPECT_EQ(Text(WindowRect()), Text(RECT{0, 0, 1280, 994}));
    // The Max button moved with the right edge.
    EXPECT_EQ(Text(ControlRect(m_main->m_btnMax)), Text(RECT{1256, 1, 1272, 14}));
    m_main->SendMessage(WM_COMMAND, MAKEWPARAM(377, BN_CLICKED), LPARAM(m_main->m_btnMin.m_hWnd));
    EXPECT_TRUE(m_main->IsIconic());
}

TEST_F(MainWindowTest, SkinCornersAreHolesInTheWindowsShape)
{
    Start();
    COLORREF crKey = 0;
    BYTE byAlpha = 0;
    DWORD dwFlags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(m_main->m_hWnd, &crKey, &byAlpha, &dwFlags));
    EXPECT_EQ(crKey, RGB(255, 0, 255));
    EXPECT_EQ(byAlpha, 255);
    EXPECT_EQ(dwFlags, DWORD(LWA_COLORKEY | LWA_ALPHA));

    const RECT rc = WindowRect();
    const POINT corners[] = {
        {rc.left, rc.top}, {rc.right - 1, rc.top}, {rc.left, rc.bottom - 1}, {rc.right - 1, rc.bottom - 1}};
    const POINT inside = {rc.left + 5, rc.top + 300}; // the left frame edge, left of the channel buttons
    ASSERT_TRUE(PumpUntil([&] { return WindowFromPoint(corners[0]) != m_main->m_hWnd; }));
    for (const POINT& pt : corners)
    {
        EXPECT_NE(WindowFromPoint(pt), m_main->m_hWnd) << pt.x << "," << pt.y;
    }
    EXPECT_EQ(WindowFromPoint(inside), m_main->m_hWnd);

    // The shape follows the size: after Max the restored window's corners are holes.
    m_main->ToggleMaximize();
    const POINT newCorner = {1103, 852};
    EXPECT_TRUE(PumpUntil([&] { return WindowFromPoint(newCorner) != m_main->m_hWnd; }));
    EXPECT_EQ(WindowFromPoint(POINT{1103 - 5, 500}), m_main->m_hWnd);
}

// Whether the computer has a sound output is read once at start-up; the video window asks it before it
// shows a channel's audio mark.
TEST_F(MainWindowTest, SoundOutputIsReadAtStartUp)
{
    for (int nOutputs : {0, 2})
    {
        zr::SetWaveOutCountForTesting(nOutputs);
        Start();
        EXPECT_EQ(m_main->m_bHasWaveOut, nOutputs > 0 ? 1 : 0) << nOutputs;
        CVideoViewCommands* pCommands = m_main.get();
        EXPECT_EQ(pCommands->HasWaveOut(), nOutputs > 0 ? TRUE : FALSE) << nOutputs;
        m_main->DestroyWindow();
        m_main.reset();
    }
    zr::SetWaveOutCountForTesting(-1);
}

TEST_F(MainWindowTest, ScreenSaverIsHeldOffWhileTheProgramRunsAndGivenBackAtTheEnd)
{
    Start();
    EXPECT_EQ(m_saver.inhibited.size(), 1u);
    BOOL bActive = TRUE;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &bActive, 0));
    EXPECT_FALSE(bActive);
    EXPECT_TRUE(m_saver.released.empty());

    m_main->DestroyWindow();
    EXPECT_EQ(m_saver.released, std::vector<DWORD>({7}));
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &bActive, 0));
    EXPECT_TRUE(bActive);
    m_main.reset();
}

// The borderless window: corners and edges resize it, the rest of its own area moves it; the screen saver's
// and the monitor's power-saving system commands are swallowed.
TEST_F(MainWindowTest, HitTestResizesAtTheEdgesAndMovesElsewhere)
{
    Start();
    m_main->ToggleMaximize(); // the restored window: (176, 141) to (1104, 853)
    const RECT rc = WindowRect();
    ASSERT_EQ(Text(rc), Text(RECT{176, 141, 1104, 853}));
    struct Case
    {
        POINT pt;
        LRESULT hit;
    };
    const Case cases[] = {
        {{176, 141}, HTTOPLEFT},      {{185, 150}, HTTOPLEFT},     {{1103, 141}, HTTOPRIGHT},
        {{176, 852}, HTBOTTOMLEFT},   {{1103, 852}, HTBOTTOMRIGHT}, {{600, 141}, HTTOP},
        {{600, 145}, HTTOP},          {{176, 500}, HTLEFT},         {{1103, 500}, HTRIGHT},
        {{600, 852}, HTBOTTOM},       {{600, 146}, HTCAPTION},      {{186, 500}, HTCAPTION},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(m_main->OnNcHitTest(CPoint(c.pt.x, c.pt.y)), c.hit) << c.pt.x << "," << c.pt.y;
    }

    // Swallowed: nothing happens to the window.
    EXPECT_EQ(m_main->SendMessage(WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_EQ(m_main->SendMessage(WM_SYSCOMMAND, SC_MONITORPOWER, 2), 0);
    EXPECT_FALSE(m_main->IsIconic());
    EXPECT_EQ(Text(WindowRect()), Text(rc));
}

TEST_F(MainWindowTest, StartFromOpticalMediaCreatesNoFolderAndOffersNoConnection)
{
    MountProgramFolderAs("iso9660");
    Start();
    EXPECT_EQ(m_main->m_bRemovableMedia, 1);
    EXPECT_FALSE(std::filesystem::exists(m_root + "/home/ZR7400"));
    EXPECT_EQ(m_main->m_bUpgradeDirOk + m_main->m_bLogDirOk + m_main->m_bSavedDirOk, 0);
    EXPECT_EQ(m_main->m_bDownloadDirOk, 1);
    // The connect button does nothing from removable media.
    m_main->OnConnect();
    EXPECT_EQ(m_main->m_pConnection, nullptr);
}

TEST_F(MainWindowTest, StartFromAFixedDiskIsTheFullProgram)
{
    MountProgramFolderAs("ext4");
    Start();
    EXPECT_EQ(m_main->m_bRemovableMedia, 0);
    EXPECT_EQ(
        m_main->m_bUpgradeDirOk + m_main->m_bLogDirOk + m_main->m_bSavedDirOk + m_main->m_bDownloadDirOk, 4);
    EXPECT_TRUE(PumpUntil([&] { return m_main->connectRequests == 1; }));
}

TEST_F(MainWindowTest, SoundButtonMutesTheSpeakerAndTheVolumeSliderSetsItsVolume)
{
    zr::FakeMixer mixer;
    mixer.nVolume = 1234;
    mixer.bMute = true;
    zr::SetFakeMixerForTesting(&mixer);
    Start();
    CMainDlg& main = *m_main;
    ASSERT_FALSE(mixer.bMute);
    ASSERT_EQ(mixer.nVolume, 40000u);

    // Drag and release set the speaker, the slider and the kept volume; a press changes nothing, and the
    // position slider's messages leave the speaker alone.
    const struct
    {
        UINT message;
        WPARAM slider;
        LPARAM pos;
        DWORD volume;
    } steps[] = {{WM_SLIDER_DRAG, 421, 20000, 20000}, {WM_SLIDER_RELEASE, 421, 30000, 30000},
                 {WM_SLIDER_PRESS, 421, 500, 30000},   {WM_SLIDER_DRAG, 420, 9, 30000},
                 {WM_SLIDER_RELEASE, 420, 9, 30000}};
    for (const auto& step : steps)
    {
        main.SendMessage(step.message, step.slider, step.pos);
        EXPECT_EQ(mixer.nVolume, step.volume) << step.message << " " << step.slider;
        EXPECT_EQ(main.m_nVolume, step.volume);
        EXPECT_EQ(main.m_sliderVolume.GetPos(), (int)step.volume);
    }

    // Sound mutes the speaker and disables the slider, and the next press undoes both.
    main.SendMessage(WM_COMMAND, MAKEWPARAM(366, BN_CLICKED), 0);
    EXPECT_TRUE(mixer.bMute);
    EXPECT_EQ(main.m_bMute, 1u);
    EXPECT_FALSE(main.m_sliderVolume.IsWindowEnabled());
    EXPECT_EQ(main.m_btnSound.m_nState.load(), SKIN_ALT);
    main.SendMessage(WM_COMMAND, MAKEWPARAM(366, BN_CLICKED), 0);
    EXPECT_FALSE(mixer.bMute);
    EXPECT_EQ(main.m_bMute, 0u);
    EXPECT_TRUE(main.m_sliderVolume.IsWindowEnabled());
    EXPECT_EQ(main.m_btnSound.m_nState.load(), SKIN_NORMAL);
    EXPECT_EQ(mixer.nVolume, 30000u);

    // Muted at the end, the speaker still gets back what it had at start-up.
    main.SendMessage(WM_COMMAND, MAKEWPARAM(366, BN_CLICKED), 0);
    m_main->DestroyWindow();
    m_main.reset();
    EXPECT_EQ(mixer.nVolume, 1234u);
    EXPECT_TRUE(mixer.bMute);
    zr::SetFakeMixerForTesting(nullptr);
}

TEST_F(MainWindowTest, TheDragIconIsTheProgramsIcon)
{
    Start();
    const HICON hSaved = m_main->m_hIcon;
    m_main->m_hIcon = reinterpret_cast<HICON>(0x5A5A);
    EXPECT_EQ(m_main->SendMessage(WM_QUERYDRAGICON, 0, 0), (LRESULT)0x5A5A);
    m_main->m_hIcon = hSaved;
}

TEST_F(MainWindowTest, LinkReportsSetTheButtonLooks)
{
    Start();
    CMainDlg& main = *m_main;
    CLinkOwner& owner = main;

    owner.SetConnectButton(1);
    EXPECT_EQ(main.m_btnConnect.m_nState, SKIN_SELECTED);
    // At log-in: Live enabled in its normal look, relays 2 to 4 by the recorder's relay type, Mike shown.
    EXPECT_FALSE(main.m_btnLive.m_bEnabled);
    owner.EnableLiveButton();
    EXPECT_TRUE(main.m_btnLive.m_bEnabled);
    EXPECT_EQ(main.m_btnLive.m_nState, SKIN_NORMAL);
    owner.EnableRelayButtons(false);
    EXPECT_TRUE(main.m_btnRelay[0].m_bEnabled);
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(main.m_btnRelay[i].m_bEnabled) << i;
    owner.EnableRelayButtons(true);
    EXPECT_TRUE(main.m_btnRelay[3].m_bEnabled);
    owner.ShowMikeButton(true);
    EXPECT_TRUE(main.m_btnMike.IsWindowVisible());
    owner.SetMikeButton(SKIN_SELECTED);
    EXPECT_EQ(main.m_btnMike.m_nState, SKIN_SELECTED);

    // Live view: Live selected, one split button selected, pause enabled; and back.
    owner.SetLiveButton(SKIN_SELECTED);
    owner.SetSplitButtons(8);
    owner.EnablePauseButton(true);
    EXPECT_EQ(main.m_btnLive.m_nState, SKIN_SELECTED);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(main.m_btnSplit[i].m_nState, i == 8 ? SKIN_SELECTED : SKIN_NORMAL) << i;
    EXPECT_TRUE(main.m_btnPlay[3].m_bEnabled);
    main.m_btnChannel[5].SetState(SKIN_SELECTED);
    owner.ResetChannelButtons();
    EXPECT_EQ(main.m_btnChannel[5].m_nState, SKIN_NORMAL);
    owner.SetSplitButtons(-1);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(main.m_btnSplit[i].m_nState, SKIN_NORMAL) << i;
    owner.EnablePauseButton(false);
    EXPECT_FALSE(main.m_btnPlay[3].m_bEnabled);

    // Remote playback: every play button but REC (which keeps its own state) enabled, Stop among them, the
    // pressed one selected; and back.
    owner.EnablePlayButtons(true);
    for (int i : {0, 1, 2, 3, 5, 6, 7})
        EXPECT_TRUE(main.m_btnPlay[i].m_bEnabled) << i;
    owner.SetPlayButton(2, 1);
    owner.SetPlayButton(7, 0);
    EXPECT_EQ(main.m_btnPlay[2].m_nState, SKIN_SELECTED);
    EXPECT_EQ(main.m_btnPlay[7].m_nState, SKIN_NORMAL);
    owner.SetPlayButton(2, 0);
    EXPECT_EQ(main.m_btnPlay[2].m_nState, SKIN_NORMAL);
    owner.EnablePlayButtons(false);
    for (int i : {0, 1, 2, 3, 5, 6, 7})
        EXPECT_FALSE(main.m_btnPlay[i].m_bEnabled) << i;

    // The receive thread reports the audio mark with every packet, without waiting for the main thread.
    std::thread worker(
        [&owner]
        {
            for (int i = 0; i < 100; ++i)
                owner.SetAudioButton(i % 2);
            owner.SetAudioButton(1);
        });
    worker.join();
    EXPECT_EQ(main.m_btnAudio.m_nState, SKIN_SELECTED);

    // At teardown: Connect back to 0, Mike hidden.
    owner.SetConnectButton(0);
    owner.ShowMikeButton(false);
    Pump();
    EXPECT_EQ(main.m_btnConnect.m_nState, SKIN_NORMAL);
    EXPECT_FALSE(main.m_btnMike.IsWindowVisible());
}

// The box is the main window's; the connection's answer runs once the operator has closed it.
TEST_F(MainWindowTest, AnotherProductIsToldInABoxFromTheMainWindowsLoop)
{
    Start();
    std::vector<std::string> texts;
    std::atomic<int> answers{0};
    std::vector<int> answersWhileUp;
    zr::SetMessageBoxHook(
        [&](HWND hBox, const char* pszText, const char*, UINT)
        {
            texts.push_back(pszText != nullptr ? pszText : "");
            answersWhileUp.push_back(answers);
            PostMessage(hBox, WM_COMMAND, IDOK, 0);
        });
    std::thread receive([this, &answers]
                        { static_cast<CLinkOwner&>(*m_main).ShowProductRefused([&answers] { ++answers; }); });
    receive.join();
    EXPECT_TRUE(texts.empty()); // the caller did not wait for the main thread
    EXPECT_TRUE(PumpUntil([&] { return answers == 1; }));
    zr::SetMessageBoxHook(nullptr);
    EXPECT_EQ(texts, std::vector<std::string>({"Not ZR7400!"}));
    EXPECT_EQ(answersWhileUp, std::vector<int>({0}));
}

// The entry dialogs the main window opens (S-Save's layout name, SysOff's password) wear the main window's
// skin: background and prompt bitmaps and the OK and Cancel buttons with their captions from its resource
// module, and have the main window as their owner.
TEST_F(MainWindowTest, TheEntryDialogsTakeTheMainWindowsSkinTextsAndOwner)
{
    Start();
    auto whileUp = [](CDialog& dlg, std::function<void()> check)
    {
        bool ran = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout,
                         [&]
                         {
                             if (ran || dlg.m_hWnd == nullptr || !::IsWindowVisible(dlg.m_hWnd))
                                 return;
                             ran = true;
                             check();
                             dlg.EndDialog(IDCANCEL);
                         });
        timer.start(5);
        dlg.DoModal();
        EXPECT_TRUE(ran);
    };
    auto expectButton = [](CSkinTextButton& button, const char* caption)
    {
        EXPECT_NE(button.m_hBitmap, nullptr) << caption;
        EXPECT_EQ(button.m_strText, CString(caption));
        EXPECT_TRUE(button.IsWindowVisible()) << caption;
    };

    CSkinInputDlg name(m_main.get(), m_main.get(), 255, "Layout name", FALSE);
    whileUp(name,
            [&]
            {
                EXPECT_NE(name.m_bmpBack.GetSafeHandle(), nullptr);
                EXPECT_NE(name.m_bmpPrompt.GetSafeHandle(), nullptr);
                expectButton(name.m_btnOK, "OK");
                EXPECT_EQ(::GetParent(name.m_hWnd), m_main->m_hWnd);
            });

    CPasswordDlg password(m_main.get(), 255);
    whileUp(password,
            [&]
            {
                EXPECT_NE(password.m_bmpBack.GetSafeHandle(), nullptr);
                EXPECT_NE(password.m_bmpPrompt.GetSafeHandle(), nullptr);
                expectButton(password.m_btnOK, "OK");
                expectButton(password.m_btnCancel, "Cancel");
                EXPECT_EQ(::GetParent(password.m_hWnd), m_main->m_hWnd);
            });
}

} // namespace
