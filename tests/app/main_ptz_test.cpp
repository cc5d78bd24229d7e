// The PTZ panels on the real main window against the recorder simulator: Pan and Zoom open, switch and close
// the direction panel; every panel key, pressed with the mouse, reaches the recorder with its request and
// codes; presets are set and called on the simulated camera; a Learn action stays pending until the preset
// button ends it; the dome's menu holds the steered channel; the panels close at live stop, at disconnect and
// when the PTZ right goes. The real templates and resource module run in a private test folder.
#include "AppTestFolder.h"
#include "MainDlgTestParts.h"

#include "DvrConnection.h"
#include "afxmixer.h"
#include "recorder_sim.h"
#include "test_support.h"

#include <chrono>

using namespace std::chrono_literals;

namespace
{
using zrtest::PumpUntil;

// Posted to the main window behind the work a test waits for: messages to one thread are handled in order.
constexpr UINT WM_TEST_SYNC = WM_APP + 9;

class PtzMainDlg : public RecordingMainDlg
{
public:
    int syncs = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TEST_SYNC)
        {
            ++syncs;
            return 0;
        }
        return RecordingMainDlg::WindowProc(message, wParam, lParam);
    }
};

std::vector<uint8_t> Payload(int b0, int b1 = 0, int b2 = 0, int b3 = 0)
{
    return {uint8_t(b0), uint8_t(b1), uint8_t(b2), uint8_t(b3)};
}

class MainPtzTest : public AppTestFolder
{
protected:
    zrsim::SimConfig config;
    std::unique_ptr<zrsim::RecorderSim> sim;
    std::unique_ptr<PtzMainDlg> m_main;
    NoScreenSaver m_saver;

    void SetUp() override
    {
        AppTestFolder::SetUp();
        ASSERT_NO_FATAL_FAILURE(UseBuiltProgramFiles(m_root));
        zr::SetScreenSaverServiceForTesting(&m_saver);
        zr::SetWaveOutCountForTesting(1);
        config.port = 0;
        config.channels = 4;
        config.encodeVideo = false;
        config.user = "admin";
        config.password = "1234";
    }

    void TearDown() override
    {
        if (m_main)
        {
            m_main->Disconnect();
            m_main->DestroyWindow();
            m_main.reset();
        }
        if (sim)
            sim->Stop();
        zr::SetWaveOutCountForTesting(-1);
        zr::SetScreenSaverServiceForTesting(nullptr);
        zr::SetDialogTemplateFolder("");
        AppTestFolder::TearDown();
    }

    // The main window, the simulator and a logged-in connection with live view on.
    void StartLive()
    {
        m_main = std::make_unique<PtzMainDlg>();
        ASSERT_TRUE(m_main->Create(IDD_MAIN_DIALOG, nullptr));
        sim = std::make_unique<zrsim::RecorderSim>(config);
        ASSERT_TRUE(sim->Start()) << sim->error();
        CDvrConnection* pConn = NewTestConnection(m_main.get(), sim->port(), "admin", "1234", false);
        pConn->StartConnect();
        ASSERT_TRUE(PumpUntil([&] { return pConn->m_bHello == 1 && pConn->m_bLiveOn == 1; }));
        // The records after log-in (the rights among them) have arrived.
        ASSERT_TRUE(PumpUntil([&] { return pConn->GetRight(RIGHT_ROW_PTZ) == 1; }));
    }

    CDvrConnection& Conn() { return *m_main->m_pConnection; }
    CPtzDirectionDlg* Panel() { return Conn().m_pPtzDlg.load(); }
    CPtzPresetDlg* Keypad() { return Conn().m_pPtzPresetDlg.load(); }
    CPtzDomeMenuDlg* DomeMenu() { return Conn().m_pDomeMenuDlg.load(); }

    void Click(int nId)
    {
        CWnd* pButton = m_main->GetDlgItem(nId);
        m_main->SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED),
                            LPARAM(pButton != nullptr ? pButton->GetSafeHwnd() : nullptr));
    }

    // The mouse on a panel's button: press, then release (a skinned button reports both, then the click).
    static void Press(CWnd& button) { button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4)); }
    static void Release(CWnd& button) { button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(4, 4)); }
    static void ClickButton(CWnd& button)
    {
        Press(button);
        Release(button);
    }
    // Work posted so far (the panels' closes, their toggles) done.
    void Settle()
    {
        const int before = m_main->syncs;
        m_main->PostMessage(WM_TEST_SYNC);
        ASSERT_TRUE(PumpUntil([&] { return m_main->syncs > before; }));
    }

    // The n-th PTZ_MOVE_REQ (1-based), once the simulated camera has followed it: its payload.
    std::vector<uint8_t> MoveRequest(size_t n)
    {
        EXPECT_TRUE(sim->WaitForHandled(PTZ_MOVE_REQ, 5s, n));
        const auto requests = sim->RequestsOf(PTZ_MOVE_REQ);
        return requests.size() >= n ? requests[n - 1].payload : std::vector<uint8_t>{};
    }

    // Pan opens the direction panel and the recorder accepts the channel.
    void OpenPanel()
    {
        Click(355);
        ASSERT_NE(Panel(), nullptr);
        ASSERT_TRUE(PumpUntil([&] { return Panel()->m_btnUp.m_bEnabled && Conn().m_nPtzAck == 2; }));
    }

    // The keypad through the panel's preset button; then keys, by id.
    void KeypadKeys(std::initializer_list<int> ids)
    {
        if (Keypad() == nullptr)
        {
            CSkinButton& preset = Panel()->m_nPtzMode == 0 ? Panel()->m_btnPresetPan : Panel()->m_btnPresetZoom;
            ClickButton(preset);
            ASSERT_NE(Keypad(), nullptr);
        }
        for (int id : ids)
            ClickButton(*Keypad()->GetDlgItem(id));
    }
};

constexpr int kKeyPreset = 550, kKeyLearn = 551, kKeyDome = 552, kKeySet = 553, kKeyCall = 554, kKeyOk = 555;
constexpr int kKeyTour = 580;
int Digit(int n)
{
    return n == 0 ? 579 : 569 + n;
}

} // namespace

TEST_F(MainPtzTest, PanOpensThePanelThatAnnouncesItsChannelAndZoomSwitchesItsMode)
{
    StartLive();
    OpenPanel();
    const auto channelReqs = sim->RequestsOf(PTZ_CHANNEL_REQ);
    ASSERT_EQ(channelReqs.size(), 1u);
    EXPECT_EQ(channelReqs[0].payload, Payload(Conn().m_nPtzChannel, 0));
    EXPECT_EQ(m_main->m_btnPan.m_nState, SKIN_SELECTED);
    EXPECT_EQ(m_main->m_btnZoom.m_nState, SKIN_NORMAL);
    EXPECT_TRUE(Panel()->IsWindowVisible());
    // The panel sits 201 x 222 from the bottom-right corner of the main window's client area.
    CRect rcClient, rcPanel;
    m_main->GetClientRect(&rcClient);
    m_main->ClientToScreen(&rcClient);
    Panel()->GetWindowRect(&rcPanel);
    EXPECT_EQ(rcPanel, CRect(rcClient.right - 201, rcClient.bottom - 222, rcClient.right - 54, rcClient.bottom - 51));
    // Each button shows one frame of its strip at its place.
    CRect rcButton;
    Panel()->m_btnUp.GetWindowRect(&rcButton);
    Panel()->ScreenToClient(&rcButton);
    EXPECT_EQ(rcButton, CRect(60, 47, 89, 76));
    Panel()->m_btnPresetPan.GetWindowRect(&rcButton);
    Panel()->ScreenToClient(&rcButton);
    EXPECT_EQ(rcButton, CRect(52, 78, 96, 122));

    // Zoom switches the open panel: no new channel request, the zoom preset button shows.
    Click(356);
    EXPECT_EQ(Panel()->m_nPtzMode, 1u);
    EXPECT_EQ(Conn().m_nPtzPanelMode.load(), 1);
    EXPECT_EQ(m_main->m_btnPan.m_nState, SKIN_NORMAL);
    EXPECT_EQ(m_main->m_btnZoom.m_nState, SKIN_SELECTED);
    EXPECT_EQ(Panel()->m_btnZoom.m_nState, SKIN_SELECTED);
    EXPECT_TRUE(Panel()->m_btnPresetZoom.IsWindowVisible());
    EXPECT_FALSE(Panel()->m_btnPresetPan.IsWindowVisible());
    EXPECT_EQ(sim->RequestsOf(PTZ_CHANNEL_REQ).size(), 1u);

    // The panel's own Pan key switches back; Zoom pressed in zoom mode closes it.
    ClickButton(Panel()->m_btnPan);
    Settle();
    EXPECT_EQ(Panel()->m_nPtzMode, 0u);
    Click(355);
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_EQ(m_main->m_btnPan.m_nState, SKIN_NORMAL);
    EXPECT_EQ(Conn().m_nPtzAck.load(), 0);

    // A refused channel leaves the panel open with its arrows disabled.
    sim->UpdateScript([](zrsim::Script& s) { s.ptzChannelResult = 0; });
    Click(355);
    ASSERT_TRUE(PumpUntil([&] { return Conn().m_nPtzAck == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return !Panel()->m_btnUp.m_bEnabled; }));
    Press(Panel()->m_btnUp);
    Release(Panel()->m_btnUp);
    Settle();
    EXPECT_TRUE(sim->RequestsOf(PTZ_MOVE_REQ).empty());
    EXPECT_TRUE(sim->RequestsOf(PTZ_MOVE_STOP).empty());
}

TEST_F(MainPtzTest, EveryPanelKeyReachesTheRecorderWithItsCodes)
{
    StartLive();
    OpenPanel();
    size_t nMoves = 0;
    size_t nStops = 0;

    // The arrows: the move code on press, PTZ_MOVE_STOP on release, by the panel's mode.
    struct Arrow
    {
        int mode;
        CSkinButton CPtzDirectionDlg::*button;
        int code;
    };
    const Arrow arrows[] = {
        {0, &CPtzDirectionDlg::m_btnUp, 2},   {0, &CPtzDirectionDlg::m_btnDown, 3},
        {0, &CPtzDirectionDlg::m_btnLeft, 1}, {0, &CPtzDirectionDlg::m_btnRight, 0},
        {1, &CPtzDirectionDlg::m_btnUp, 4},   {1, &CPtzDirectionDlg::m_btnDown, 5},
        {1, &CPtzDirectionDlg::m_btnLeft, 7}, {1, &CPtzDirectionDlg::m_btnRight, 6},
    };
    for (const Arrow& a : arrows)
    {
        if ((int)Panel()->m_nPtzMode != a.mode)
            Click(a.mode == 0 ? 355 : 356);
        Press(Panel()->*a.button);
        EXPECT_EQ(MoveRequest(++nMoves), Payload(a.code)) << "mode " << a.mode << " code " << a.code;
        Release(Panel()->*a.button);
        ASSERT_TRUE(sim->WaitForRequest(PTZ_MOVE_STOP, 5s, ++nStops));
        EXPECT_TRUE(sim->RequestsOf(PTZ_MOVE_STOP).back().payload.empty());
    }
    Click(355);

    // The keypad: each sequence of keys ends in one PTZ_MOVE_REQ with its action + 8 and number.
    struct KeypadCase
    {
        const char* name;
        std::initializer_list<int> keys;
        std::vector<uint8_t> payload;
    };
    const KeypadCase keypadCases[] = {
        {"call 234", {Digit(1), Digit(2), Digit(3), Digit(4), kKeyOk}, Payload(9, 234)},
        {"set 5", {kKeySet, Digit(5), kKeyOk}, Payload(8, 5)},
        {"tour 3", {kKeyTour, Digit(7), Digit(3), kKeyOk}, Payload(17, 3)},
        {"learn call 9", {kKeyLearn, Digit(9), kKeyOk}, Payload(12, 9)},
        {"preset 300 after a learn detour", {kKeyLearn, kKeyPreset, kKeyCall, Digit(3), Digit(0), Digit(0), kKeyOk},
         Payload(9, 0x2C, 0, 0x01)},
    };
    for (const KeypadCase& c : keypadCases)
    {
        KeypadKeys(c.keys);
        EXPECT_EQ(MoveRequest(++nMoves), c.payload) << c.name;
        // OK closes the keypad; the next case opens a fresh one in Preset mode.
        ASSERT_TRUE(PumpUntil([&] { return Keypad() == nullptr; })) << c.name;
    }

    // OK without a number sends nothing and leaves the keypad open; its X closes it sending nothing.
    KeypadKeys({Digit(0), kKeyOk});
    Settle();
    ASSERT_NE(Keypad(), nullptr);
    ClickButton(Keypad()->m_btnClose);
    ASSERT_TRUE(PumpUntil([&] { return Keypad() == nullptr; }));

    // The Dome key opens the dome's menu; Sel, Prev and X send their codes themselves.
    KeypadKeys({kKeyDome});
    EXPECT_EQ(MoveRequest(++nMoves), Payload(13));
    ASSERT_TRUE(PumpUntil([&] { return Keypad() == nullptr && DomeMenu() != nullptr; }));
    EXPECT_TRUE(m_main->IsPtzDomeMenuOn());
    // The dome menu docks to the direction panel's left side, tops level.
    CRect rcPanel, rcMenu;
    Panel()->GetWindowRect(&rcPanel);
    DomeMenu()->GetWindowRect(&rcMenu);
    EXPECT_EQ(rcMenu, CRect(rcPanel.left - 54, rcPanel.top, rcPanel.left, rcPanel.top + 171));
    ClickButton(DomeMenu()->m_btnSel);
    EXPECT_EQ(MoveRequest(++nMoves), Payload(14));
    ClickButton(DomeMenu()->m_btnPrev);
    EXPECT_EQ(MoveRequest(++nMoves), Payload(15));
    EXPECT_NE(DomeMenu(), nullptr); // Sel and Prev leave it open
    ClickButton(DomeMenu()->m_btnClose);
    EXPECT_EQ(MoveRequest(++nMoves), Payload(16));
    ASSERT_TRUE(PumpUntil([&] { return DomeMenu() == nullptr; }));
    EXPECT_FALSE(m_main->IsPtzDomeMenuOn());

    // The simulated camera followed all of it.
    const zrsim::SimPtzState st = sim->PtzState();
    EXPECT_EQ(st.moves, 8);
    EXPECT_EQ(st.stops, 8);
    EXPECT_EQ(st.lastCalled, 300);
    EXPECT_EQ(st.tour, 3);
    EXPECT_EQ(st.patternCalled, 9);
    EXPECT_EQ(st.menuEnter, 1);
    EXPECT_EQ(st.menuEsc, 1);
    EXPECT_FALSE(st.domeMenu);
    EXPECT_EQ(st.unknownCodes, 0);

    // The panel's X closes it through the toggle of its mode.
    ClickButton(Panel()->m_btnClose);
    ASSERT_TRUE(PumpUntil([&] { return Panel() == nullptr; }));
    EXPECT_EQ(m_main->m_btnPan.m_nState, SKIN_NORMAL);
}

TEST_F(MainPtzTest, PresetsAreSetAndCalledOnTheCamera)
{
    StartLive();
    OpenPanel();
    const int ch = Conn().m_nPtzChannel;
    auto step = [&](CSkinButton CPtzDirectionDlg::*button)
    {
        const size_t before = sim->RequestsOf(PTZ_MOVE_STOP).size();
        Press(Panel()->*button);
        Release(Panel()->*button);
        ASSERT_TRUE(sim->WaitForRequest(PTZ_MOVE_STOP, 5s, before + 1));
    };
    step(&CPtzDirectionDlg::m_btnRight);
    step(&CPtzDirectionDlg::m_btnUp);
    ASSERT_TRUE(PumpUntil([&] { return sim->PtzState().stops == 2; }));
    const zrsim::PtzPosition kept = sim->PtzState().position[size_t(ch)];
    EXPECT_EQ(kept, (zrsim::PtzPosition{1, 1, 0, 0}));

    KeypadKeys({kKeySet, Digit(4), Digit(2), kKeyOk});
    ASSERT_TRUE(PumpUntil([&] { return sim->PtzState().presets[ch].count(42) == 1; }));
    step(&CPtzDirectionDlg::m_btnLeft);
    step(&CPtzDirectionDlg::m_btnLeft);
    step(&CPtzDirectionDlg::m_btnDown);
    ASSERT_TRUE(PumpUntil([&] { return sim->PtzState().stops == 5; }));
    EXPECT_NE(sim->PtzState().position[size_t(ch)], kept);

    ASSERT_TRUE(PumpUntil([&] { return Keypad() == nullptr; }));
    KeypadKeys({Digit(4), Digit(2), kKeyOk}); // Call is the keypad's first action
    ASSERT_TRUE(PumpUntil([&] { return sim->PtzState().lastCalled == 42; }));
    EXPECT_EQ(sim->PtzState().position[size_t(ch)], kept);
}

TEST_F(MainPtzTest, ALearnActionStaysPendingUntilThePresetButtonEndsIt)
{
    StartLive();
    OpenPanel();
    KeypadKeys({kKeyLearn, kKeySet, Digit(4), Digit(7), kKeyOk});
    EXPECT_EQ(MoveRequest(1), Payload(10, 7));
    EXPECT_EQ(Conn().m_bPtzPresetMode.load(), 1);
    EXPECT_EQ(Conn().m_nPtzPresetNo, 7);
    EXPECT_EQ(Panel()->m_btnPresetPan.m_nState, SKIN_ALT);
    ASSERT_TRUE(PumpUntil([&] { return Keypad() == nullptr; }));

    // The preset button again ends the learning instead of opening the keypad.
    ClickButton(Panel()->m_btnPresetPan);
    EXPECT_EQ(MoveRequest(2), Payload(11, 7));
    EXPECT_EQ(Keypad(), nullptr);
    EXPECT_EQ(Conn().m_bPtzPresetMode.load(), 0);
    EXPECT_EQ(Panel()->m_btnPresetPan.m_nState, SKIN_NORMAL);
    ASSERT_TRUE(PumpUntil([&] { return sim->PtzState().lastLearned == 7; }));

    // A learning still pending when the panel closes ends with it.
    KeypadKeys({kKeyLearn, kKeySet, Digit(3), kKeyOk});
    EXPECT_EQ(MoveRequest(3), Payload(10, 3));
    Click(355);
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_EQ(MoveRequest(4), Payload(11, 3));
    EXPECT_EQ(Conn().m_bPtzPresetMode.load(), 0);
}

TEST_F(MainPtzTest, WithoutThePresetRightSetAndDomeDoNothing)
{
    StartLive();
    OpenPanel();
    {
        zr::CsLock lock(&Conn().m_csRecords);
        Conn().m_rightPresetChange[Conn().m_nAccountIdx] = 0;
    }
    KeypadKeys({kKeySet, kKeyDome});
    Settle();
    ASSERT_NE(Keypad(), nullptr);
    EXPECT_EQ(Keypad()->m_keypad.nPadAction, PtzKeypad::ACTION_CALL);
    EXPECT_EQ(DomeMenu(), nullptr);
    KeypadKeys({Digit(6), kKeyOk});
    EXPECT_EQ(MoveRequest(1), Payload(9, 6)); // the call goes, as Call needs no right
    EXPECT_EQ(sim->RequestsOf(PTZ_MOVE_REQ).size(), 1u);
}

TEST_F(MainPtzTest, PanelsCloseWhenLiveViewStops)
{
    StartLive();
    OpenPanel();
    KeypadKeys({kKeyDome});
    ASSERT_TRUE(PumpUntil([&] { return DomeMenu() != nullptr; }));
    KeypadKeys({});
    const HWND hPanels[3] = {Panel()->GetSafeHwnd(), Keypad()->GetSafeHwnd(), DomeMenu()->GetSafeHwnd()};

    Conn().StopLive();
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_EQ(Keypad(), nullptr);
    EXPECT_EQ(DomeMenu(), nullptr);
    for (HWND h : hPanels)
        EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(m_main->m_btnPan.m_nState, SKIN_NORMAL);
    EXPECT_FALSE(m_main->IsPtzDomeMenuOn());

    // Without live view Pan opens nothing.
    Click(355);
    EXPECT_EQ(Panel(), nullptr);
}

TEST_F(MainPtzTest, PanelsCloseWhenARemotePlaybackEndsLiveViewOnTheReceiveThread)
{
    config.demoCatalog = false;
    zrsim::CatalogSegment seg;
    seg.start = 1600000000u;
    seg.end = seg.start + 600;
    seg.channels = 0x000F;
    ASSERT_TRUE(config.catalog.Add(seg));
    StartLive();
    OpenPanel();
    KeypadKeys({});
    const HWND hPanel = Panel()->GetSafeHwnd();
    // The recorder's PLAY_ON_ACK stops live view on the receive thread, which posts the panels' closes.
    ASSERT_TRUE(Conn().RequestRemotePlay(0x000F, seg.start + 10, 0, FALSE));
    ASSERT_TRUE(PumpUntil([&] { return Conn().m_bPlayOn != 0 && Panel() == nullptr && Keypad() == nullptr; }));
    EXPECT_FALSE(::IsWindow(hPanel));
    Settle();
    EXPECT_EQ(m_main->m_btnPan.m_nState, SKIN_NORMAL);
    // Pan needs live view.
    Click(355);
    EXPECT_EQ(Panel(), nullptr);
}

TEST_F(MainPtzTest, PanelsCloseAtDisconnect)
{
    StartLive();
    OpenPanel();
    KeypadKeys({kKeyDome});
    ASSERT_TRUE(PumpUntil([&] { return DomeMenu() != nullptr; }));
    KeypadKeys({});
    const HWND hPanels[3] = {Panel()->GetSafeHwnd(), Keypad()->GetSafeHwnd(), DomeMenu()->GetSafeHwnd()};
    m_main->Disconnect();
    EXPECT_EQ(m_main->m_pConnection, nullptr);
    for (HWND h : hPanels)
        EXPECT_FALSE(::IsWindow(h));
    Settle();
    EXPECT_EQ(m_main->m_btnPan.m_nState, SKIN_NORMAL);
}

TEST_F(MainPtzTest, PanelsCloseWhenThePtzRightIsWithdrawn)
{
    StartLive();
    OpenPanel();
    KeypadKeys({});
    ASSERT_TRUE(sim->SetUserRight(RIGHT_ROW_PTZ, false));
    ASSERT_TRUE(PumpUntil([&] { return Panel() == nullptr && Keypad() == nullptr; }));
    ASSERT_TRUE(PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_NO_RIGHT, 0)) == 1; }));
    // Pan now only tells the operator.
    Click(355);
    Settle();
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_EQ(m_main->CountNotices(MAKE_NOTICE(NOTICE_NO_RIGHT, 0)), 2);
    EXPECT_EQ(sim->RequestsOf(PTZ_CHANNEL_REQ).size(), 1u);
}
