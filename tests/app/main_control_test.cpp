// The main window's control buttons against the recorder simulator: REC, Audio, the relays and SysOff reach
// the recorder (its request log), their answers set the buttons and their refusals post their notices; the
// notices' requests after OK (setup record again, reboot, initialise, relay again) act on the recorder; the
// setup record reaches the main window; the alarm raises the window as the MaxAlarm setting says. The real
// template and resource module run in a private test folder.
#include "AppTestFolder.h"
#include "MainDlgTestParts.h"
#include "MainControl.h"
#include "NoticeTable.h"

#include "DvrConnection.h"
#include "afxmixer.h"
#include "SkinMsgBox.h"
#include "recorder_sim.h"
#include "sim_records.h"
#include "sim_setup_fixtures.h"
#include "test_support.h"

#include <chrono>

using namespace std::chrono_literals;

namespace
{
using zrtest::PumpUntil;

// Ends the notice box that is open with OK (posted before a notice is shown; served by the box's own loop).
constexpr UINT WM_TEST_ANSWER_OK = WM_APP + 7;
// Types the password into the system-off prompt and ends it with OK.
constexpr UINT WM_TEST_ANSWER_PASSWORD = WM_APP + 8;

// Notices are recorded instead of shown while bRecordNotices is set (a box waits for a click).
class ControlMainDlg : public RecordingMainDlg
{
public:
    int alarms = 0;
    int answered = 0;
    CString strTypedPassword;
    // Whether each password prompt answered had its skin: the background and the buttons' bitmaps.
    std::vector<bool> promptSkinned;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_RAISE_ON_ALARM)
            ++alarms;
        // These tests look at the record's arrival only; the setup frame has tests of its own.
        if (message == WM_SETUP_RECORD_READY)
            return 0;
        if (message == WM_TEST_ANSWER_OK)
        {
            if (m_pNoticeDlg != nullptr && m_pNoticeDlg->GetSafeHwnd() != nullptr)
            {
                m_pNoticeDlg->EndDialog(IDOK);
                ++answered;
            }
            else
                PostMessage(WM_TEST_ANSWER_OK);
            return 0;
        }
        if (message == WM_TEST_ANSWER_PASSWORD)
        {
            if (m_pPasswordDlg != nullptr && m_pPasswordDlg->m_edit.GetSafeHwnd() != nullptr)
            {
                promptSkinned.push_back(m_pPasswordDlg->m_bmpBack.GetSafeHandle() != nullptr &&
                                        m_pPasswordDlg->m_bmpPrompt.GetSafeHandle() != nullptr &&
                                        m_pPasswordDlg->m_btnOK.m_hBitmap != nullptr);
                m_pPasswordDlg->m_edit.SetWindowText(strTypedPassword);
                m_pPasswordDlg->SendMessage(WM_COMMAND, IDOK);
            }
            else
                PostMessage(WM_TEST_ANSWER_PASSWORD);
            return 0;
        }
        return RecordingMainDlg::WindowProc(message, wParam, lParam);
    }
};

class MainControlTest : public AppTestFolder
{
protected:
    zrsim::SimConfig config;
    std::unique_ptr<zrsim::RecorderSim> sim;
    std::unique_ptr<ControlMainDlg> m_main;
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

    // The main window, the simulator and a logged-in connection whose records after log-in are handled.
    void StartLoggedIn()
    {
        m_main = std::make_unique<ControlMainDlg>();
        ASSERT_TRUE(m_main->Create(IDD_MAIN_DIALOG, nullptr));
        sim = std::make_unique<zrsim::RecorderSim>(config);
        ASSERT_TRUE(sim->Start()) << sim->error();
        CDvrConnection* pConn = NewTestConnection(m_main.get(), sim->port(), "admin", "1234", false);
        pConn->StartConnect();
        ASSERT_TRUE(PumpUntil([&] { return pConn->m_bHello == 1; }));
        ASSERT_TRUE(Sync());
    }

    CDvrConnection& Conn() { return *m_main->m_pConnection; }

    bool Sync()
    {
        const int before = m_main->alarms;
        return sim->SendAlarm() && PumpUntil([&] { return m_main->alarms > before; });
    }

    void Click(int nId)
    {
        CWnd* pButton = m_main->GetDlgItem(nId);
        m_main->SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED),
                            LPARAM(pButton != nullptr ? pButton->GetSafeHwnd() : nullptr));
    }

    // Runs a notice through the main window's notice box, answered with OK.
    void ShowNoticeAnsweredOk(int nCategory, int nCode)
    {
        m_main->bRecordNotices = false;
        const int before = m_main->answered;
        m_main->PostMessage(WM_TEST_ANSWER_OK);
        m_main->ShowNotice(m_main.get(), nCategory, nCode);
        EXPECT_EQ(m_main->answered, before + 1);
        m_main->bRecordNotices = true;
    }
};

} // namespace

TEST(MainControlDecisions, AlarmRaisesTheWindowOnlyWhenNothingElseWantsTheOperator)
{
    struct Case
    {
        const char* name;
        AlarmRaiseState state;
        AlarmRaise expected;
    };
    auto state = [](bool maxAlarm, bool iconic, bool dialog, bool frame, bool full, bool active)
    {
        AlarmRaiseState s;
        s.bMaxAlarm = maxAlarm;
        s.bIconic = iconic;
        s.bDialogOpen = dialog;
        s.bLinkFrameOpen = frame;
        s.bFullScreen = full;
        s.bAppActive = active;
        return s;
    };
    const Case cases[] = {
        {"MaxAlarm off", state(false, false, false, false, false, false), ALARM_RAISE_NONE},
        {"MaxAlarm off, minimized", state(false, true, false, false, false, false), ALARM_RAISE_NONE},
        {"minimized", state(true, true, true, true, true, true), ALARM_RAISE_RESTORE},
        {"in the background", state(true, false, false, false, false, false), ALARM_RAISE_TOP},
        {"a dialog open", state(true, false, true, false, false, false), ALARM_RAISE_NONE},
        {"a frame of the link open", state(true, false, false, true, false, false), ALARM_RAISE_NONE},
        {"full screen", state(true, false, false, false, true, false), ALARM_RAISE_NONE},
        {"the active application", state(true, false, false, false, false, true), ALARM_RAISE_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideAlarmRaise(c.state), c.expected) << c.name;
}

TEST(MainControlDecisions, RelayTargetsLooksAndCommandRights)
{
    EXPECT_EQ(RelayTargetState(0), 0);
    EXPECT_EQ(RelayTargetState(1), 2);
    EXPECT_EQ(RelayTargetState(2), 1);
    EXPECT_EQ(RelayTargetState(7), 1);
    EXPECT_EQ(RelayButtonLook(0), SKIN_DISABLED);
    EXPECT_EQ(RelayButtonLook(1), SKIN_NORMAL);
    EXPECT_EQ(RelayButtonLook(2), SKIN_SELECTED);
    EXPECT_EQ(RelayButtonLook(9), SKIN_NORMAL);

    CDvrConnection conn(nullptr, nullptr);
    // The old generation: the account level decides, level 0 only.
    conn.m_hello.product_major_ver = 0;
    conn.m_hello.account = 0;
    EXPECT_TRUE(HasLevelOrTableRight(conn, RIGHT_ROW_RECORD));
    conn.m_hello.account = 2;
    conn.m_byRights[RIGHT_ROW_RECORD][0] = 1;
    EXPECT_FALSE(HasLevelOrTableRight(conn, RIGHT_ROW_RECORD));
    // Later generations: the table's row for the user's slot.
    conn.m_hello.product_major_ver = 2;
    conn.m_nAccountIdx = 9;
    EXPECT_FALSE(HasLevelOrTableRight(conn, RIGHT_ROW_RECORD));
    conn.m_byRights[RIGHT_ROW_RECORD][9] = 1;
    EXPECT_TRUE(HasLevelOrTableRight(conn, RIGHT_ROW_RECORD));
    // A slot outside the tables grants nothing.
    conn.m_nAccountIdx = ACCOUNT_SLOTS;
    EXPECT_FALSE(HasLevelOrTableRight(conn, RIGHT_ROW_RECORD));
}

TEST_F(MainControlTest, RecButtonSwitchesRecordingAndFollowsTheRecordersAnswer)
{
    StartLoggedIn();
    // The recorder reported at log-in that it records.
    ASSERT_EQ(Conn().m_bRecOn.load(), 1);
    EXPECT_EQ(m_main->m_btnPlay[4].m_nState, SKIN_SELECTED);

    Click(344);
    ASSERT_TRUE(sim->WaitForRequest(REC_OFF_REQ, 5s));
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_btnPlay[4].m_nState == SKIN_NORMAL; }));
    EXPECT_EQ(Conn().m_bRecOn.load(), 0);

    Click(344);
    ASSERT_TRUE(sim->WaitForRequest(REC_ON_REQ, 5s));
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_btnPlay[4].m_nState == SKIN_SELECTED; }));

    // A refusal posts its notice and leaves the button as the recorder last said.
    sim->UpdateScript([](zrsim::Script& s) { s.refuse[REC_OFF_REQ] = 66; });
    Click(344);
    ASSERT_TRUE(PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_LIVE_REC_NACK, 2)) == 1; }));
    EXPECT_EQ(m_main->m_btnPlay[4].m_nState, SKIN_SELECTED);
}

TEST_F(MainControlTest, RecButtonWithoutTheRightAsksNothing)
{
    config.script.rights[RIGHT_ROW_RECORD] = 0;
    StartLoggedIn();
    Click(344);
    ASSERT_TRUE(Sync());
    EXPECT_EQ(m_main->CountNotices(MAKE_NOTICE(NOTICE_NO_RIGHT, 0)), 1);
    EXPECT_TRUE(sim->RequestsOf(REC_ON_REQ).empty());
    EXPECT_TRUE(sim->RequestsOf(REC_OFF_REQ).empty());
}

TEST_F(MainControlTest, AudioButtonSwitchesTheRecordersSoundWhileLiveViewRuns)
{
    StartLoggedIn();
    ASSERT_TRUE(PumpUntil([&] { return Conn().m_bLiveOn != 0; }));
    Click(379);
    ASSERT_TRUE(sim->WaitForRequest(AUDIO_ONOFF_REQ, 5s));
    EXPECT_TRUE(sim->RequestsOf(AUDIO_ONOFF_REQ).back().audioFlag());
    // The recorder now marks its packets with audio: the Audio button shows it, and the next press stops it.
    ASSERT_TRUE(Sync());
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_btnAudio.m_nState == SKIN_SELECTED; }));
    Click(379);
    ASSERT_TRUE(sim->WaitForRequest(AUDIO_ONOFF_REQ, 5s, 2));
    EXPECT_FALSE(sim->RequestsOf(AUDIO_ONOFF_REQ).back().audioFlag());
}

TEST_F(MainControlTest, RelayButtonsSwitchTheRecordersRelaysAndShowTheirStates)
{
    StartLoggedIn();
    // The recorder reported four relays, all off.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_main->m_btnRelay[i].m_nState, SKIN_NORMAL) << i;

    Click(1075);
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_btnRelay[1].m_nState == SKIN_SELECTED; }));
    EXPECT_EQ(sim->RelayStates(), (std::array<uint8_t, 4>{1, 2, 1, 1}));
    const auto sent = sim->RequestsOf(SET_DB_UPDATABLE_EX);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload.size(), sizeof(DbUpdatable));
    EXPECT_EQ(m_main->m_nLastRelay, 1u);
    EXPECT_EQ(Conn().m_bDbBusy.load(), 0);

    Click(1075);
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_btnRelay[1].m_nState == SKIN_NORMAL; }));
    EXPECT_EQ(sim->RelayStates(), (std::array<uint8_t, 4>{1, 1, 1, 1}));

    // A relay the recorder has not got is never asked for, and its button shows it.
    std::vector<uint8_t> relays(sizeof(DbUpdatable), 0);
    relays[0] = relays[1] = relays[2] = 1;
    ASSERT_TRUE(sim->SendMessage(DB_UPDATABLE, relays));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(m_main->m_btnRelay[3].m_nState, SKIN_DISABLED);
    Click(1077);
    ASSERT_TRUE(Sync());
    EXPECT_EQ(sim->RequestsOf(SET_DB_UPDATABLE_EX).size(), 2u);
}

TEST_F(MainControlTest, RefusedRelayChangeIsAskedAgainAfterOk)
{
    config.script.refuse[SET_DB_UPDATABLE_EX] = 81;
    StartLoggedIn();
    Click(1076);
    ASSERT_TRUE(PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_RELAY_NACK, 1)) == 1; }));
    EXPECT_EQ(Conn().m_bDbBusy.load(), 0);

    sim->UpdateScript([](zrsim::Script& s) { s.refuse.clear(); });
    ShowNoticeAnsweredOk(NOTICE_RELAY_NACK, 1);
    ASSERT_TRUE(sim->WaitForRequest(SET_DB_UPDATABLE_EX, 5s, 2));
    const auto sent = sim->RequestsOf(SET_DB_UPDATABLE_EX);
    EXPECT_EQ(sent[1].payload[2], 2) << "relay 3 asked to go on again";
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_btnRelay[2].m_nState == SKIN_SELECTED; }));
}

TEST_F(MainControlTest, SystemOffLeadsToTheRebootAndItsRefusalIsShown)
{
    // The recorder stays up after each reboot, so that every way to one is asked on this link.
    config.script.restartOnReboot = false;
    StartLoggedIn();
    Click(1072);
    EXPECT_EQ(m_main->CountNotices(MAKE_NOTICE(NOTICE_SYSTEM_OFF, 0)), 0) << "posted, not yet handled";
    ASSERT_TRUE(PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_SYSTEM_OFF, 0)) == 1; }));

    // The notice asks for the log-in password, then for a confirmation; a wrong password asks nothing.
    m_main->bRecordNotices = false;
    m_main->strTypedPassword = "4321";
    m_main->PostMessage(WM_TEST_ANSWER_PASSWORD);
    m_main->ShowNotice(m_main.get(), NOTICE_SYSTEM_OFF, 0);
    EXPECT_EQ(m_main->m_pPasswordDlg, nullptr);
    m_main->strTypedPassword = "1234";
    m_main->PostMessage(WM_TEST_ANSWER_PASSWORD);
    m_main->PostMessage(WM_TEST_ANSWER_OK);
    m_main->ShowNotice(m_main.get(), NOTICE_SYSTEM_OFF, 0);
    m_main->bRecordNotices = true;
    ASSERT_TRUE(sim->WaitForRequest(REBOOT_REQ, 5s));
    EXPECT_EQ(sim->RequestsOf(REBOOT_REQ).size(), 1u);
    EXPECT_EQ(m_main->answered, 1);
    // The prompt over the main window takes its skin from the main window's resource module.
    EXPECT_EQ(m_main->promptSkinned, (std::vector<bool>{true, true}));

    m_main->CarryOutNoticeAction(NOTICE_ACTION_REBOOT);
    ASSERT_TRUE(sim->WaitForRequest(REBOOT_REQ, 5s, 2));
    sim->UpdateScript([](zrsim::Script& s) { s.refuse[REBOOT_REQ] = 1; });
    m_main->CarryOutNoticeAction(NOTICE_ACTION_REBOOT);
    ASSERT_TRUE(PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_NACK, 0)) == 1; }));

    // The firmware notice's OK reboots a recorder whose user holds the system right.
    ShowNoticeAnsweredOk(NOTICE_FW_UPGRADE, 5);
    ASSERT_TRUE(sim->WaitForRequest(REBOOT_REQ, 5s, 4));
}

TEST_F(MainControlTest, SetupRecordReachesTheMainWindowAndItsRefusedUpdateIsSentAgainAfterOk)
{
    StartLoggedIn();
    zrsim::SetupFixtureSpec spec;
    spec.seed = 5;
    const std::vector<uint8_t> record = zrsim::MakeSetupFixture(spec);
    ASSERT_EQ(record.size(), SETUP_RECORD_SIZE);
    sim->SetSetupRecord(record);
    Conn().SendDBInfoReq();
    ASSERT_TRUE(PumpUntil(
        [&] { return std::equal(record.begin(), record.end(), m_main->m_setupRecord); }));

    // The setup frame saved its record; the recorder refused it; OK sends the same bytes again even though
    // the main window's copy has changed since.
    sim->UpdateScript([](zrsim::Script& s) { s.refuse[DB_UPDATE_REQ] = 51; });
    m_main->m_setupRecord[10] = 0x99;
    ASSERT_TRUE(Conn().SendDBUpdateReq(m_main->m_setupRecord));
    ASSERT_TRUE(PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_SETUP_UPDATE_NACK, 2)) == 1; }));
    m_main->m_setupRecord[10] = 0x55;
    sim->UpdateScript([](zrsim::Script& s) { s.refuse.clear(); });
    ShowNoticeAnsweredOk(NOTICE_SETUP_UPDATE_NACK, 2);
    ASSERT_TRUE(sim->WaitForRequest(DB_UPDATE_REQ, 5s, 2));
    const auto updates = sim->RequestsOf(DB_UPDATE_REQ);
    EXPECT_EQ(updates[0].payload, updates[1].payload);
    ASSERT_TRUE(PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_SETUP_SAVED, 0)) == 1; }));
    EXPECT_EQ(sim->SetupRecord()[10], 0x99);

    // Initialise after OK: the recorder's factory record.
    ShowNoticeAnsweredOk(NOTICE_SETUP_INIT, 0);
    ASSERT_TRUE(sim->WaitForRequest(DB_INIT_REQ, 5s));
    ASSERT_TRUE(Sync());
    spec.seed = 0;
    EXPECT_TRUE(PumpUntil([&] { return sim->SetupRecord() == zrsim::MakeSetupFixture(spec); }));
}

TEST_F(MainControlTest, NoticeRequestsNeedALoggedInConnection)
{
    m_main = std::make_unique<ControlMainDlg>();
    ASSERT_TRUE(m_main->Create(IDD_MAIN_DIALOG, nullptr));
    // Without a connection every one of them does nothing (and nothing crashes).
    for (int nAction : {NOTICE_ACTION_RESEND_SETUP, NOTICE_ACTION_REBOOT, NOTICE_ACTION_INIT_SETUP,
                        NOTICE_ACTION_REPEAT_RELAY})
        m_main->CarryOutNoticeAction(nAction);
    Click(344);
    Click(379);
    Click(1072);
    Click(1074);
    EXPECT_TRUE(m_main->notices.empty());
}

// The alarm brings a minimised main window back as it was: maximised by the window manager, or at its own
// size and place.
TEST_F(MainControlTest, AlarmRestoresAMinimizedWindowAsItWasWhenMaxAlarmIsOn)
{
    StartLoggedIn();
    for (const bool bMaximised : {false, true})
    {
        m_main->ShowWindow(bMaximised ? SW_MAXIMIZE : SW_SHOWNORMAL);
        ASSERT_TRUE(PumpUntil([&] { return (m_main->IsZoomed() != FALSE) == bMaximised; }));
        CRect rcBefore;
        m_main->GetWindowRect(&rcBefore);
        m_main->ShowWindow(SW_MINIMIZE);
        ASSERT_TRUE(m_main->IsIconic());
        m_main->m_bMaxAlarm = 0;
        ASSERT_TRUE(Sync());
        EXPECT_TRUE(m_main->IsIconic());
        m_main->m_bMaxAlarm = 1;
        ASSERT_TRUE(Sync());
        const char* pszBefore = bMaximised ? "maximised" : "normal";
        EXPECT_TRUE(PumpUntil([&] { return !m_main->IsIconic(); })) << pszBefore;
        EXPECT_EQ(m_main->IsZoomed() != FALSE, bMaximised) << pszBefore;
        CRect rc;
        m_main->GetWindowRect(&rc);
        EXPECT_EQ(rc, rcBefore) << pszBefore;
    }
}

TEST_F(MainControlTest, WithdrawnLogInRightEndsTheSessionWithItsNotice)
{
    StartLoggedIn();
    ASSERT_TRUE(sim->SetUserRight(RIGHT_ROW_LOGIN2, false));
    ASSERT_TRUE(PumpUntil([&] { return m_main->m_pConnection == nullptr; }));
    PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_LINK_LOST, 0)) == 1; });
    EXPECT_EQ(m_main->CountNotices(MAKE_NOTICE(NOTICE_NO_RIGHT, 0)), 1);
    EXPECT_EQ(m_main->notices.front(), MAKE_NOTICE(NOTICE_NO_RIGHT, 0));
    EXPECT_FALSE(m_main->m_btnLive.m_bEnabled);
    EXPECT_TRUE(sim->WaitForDisconnect(5s));
}
