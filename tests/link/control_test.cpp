// The control requests on the link against the recorder simulator: recording on and off with the state the
// recorder answers, the recorder's sound, the PTZ requests and their answer, the reboot, and the firmware
// upload's replies passed to the firmware dialog's window.
#include "RecorderPeer.h"
#include "RecorderRecords.h"

using namespace recpeer;

namespace
{

class ControlTest : public PeerTest
{
protected:
    // The last request of a command that has arrived at the recorder.
    zrsim::RequestRecord Last(uint16_t command)
    {
        const auto recs = sim->RequestsOf(command);
        return recs.empty() ? zrsim::RequestRecord{} : recs.back();
    }
};

} // namespace

TEST_F(ControlTest, RecordingFollowsTheStateCodeTheRecorderAnswers)
{
    StartLoggedIn();
    struct Case
    {
        bool on;        // REC_ON_REQ, else REC_OFF_REQ
        uint32_t state; // the recorder's answer
        int recording;  // m_bRecOn and the REC button afterwards
    };
    const Case cases[] = {
        {true, 49, 1}, {true, 51, 1}, {true, 50, 0}, {true, 7, 0},
        {false, 50, 0}, {false, 52, 0}, {false, 49, 1}, {false, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.on ? "on " : "off ") + std::to_string(c.state));
        conn->m_bRecOn = c.recording ? 0 : 1;
        owner.recordButton = -1;
        sim->UpdateScript([&](zrsim::Script& s) { (c.on ? s.recOnState : s.recOffState) = c.state; });
        const uint16_t command = c.on ? REC_ON_REQ : REC_OFF_REQ;
        const size_t before = sim->RequestsOf(command).size();
        c.on ? conn->SendRecOnReq() : conn->SendRecOffReq();
        ASSERT_TRUE(sim->WaitForRequest(command, 5s, before + 1));
        ASSERT_TRUE(PumpUntil([&] { return owner.recordButton != -1; }));
        EXPECT_EQ(conn->m_bRecOn.load(), c.recording);
        EXPECT_EQ(owner.recordButton, c.recording);
        const zrsim::RequestRecord rec = Last(command);
        EXPECT_TRUE(rec.payload.empty());
        EXPECT_EQ(rec.words[0], uint32_t(command) << 7);
    }
    // An answer too short to hold a state changes nothing.
    conn->m_bRecOn = 1;
    ASSERT_TRUE(sim->SendMessage(REC_ON_ACK, {0, 0}));
    ASSERT_TRUE(sim->SendMessage(REC_OFF_ACK, {}));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(conn->m_bRecOn.load(), 1);
}

TEST_F(ControlTest, RecordingRefusedShowsItsNotice)
{
    config.script.refuse[REC_ON_REQ] = 65;
    StartLoggedIn();
    conn->SendRecOnReq();
    ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_SHOW_NOTICE, MAKE_NOTICE(NOTICE_LIVE_REC_NACK, 1)) == 1; }));
}

TEST_F(ControlTest, RecordersSoundIsAskedForWithTheAudioFlagOnlyWithASoundOutput)
{
    StartLoggedIn();
    conn->SendAudioOnReq();
    ASSERT_TRUE(sim->WaitForRequest(AUDIO_ONOFF_REQ, 5s));
    EXPECT_EQ(Last(AUDIO_ONOFF_REQ).words[0], 0x0B88u);
    conn->SendAudioOffReq();
    ASSERT_TRUE(sim->WaitForRequest(AUDIO_ONOFF_REQ, 5s, 2));
    EXPECT_EQ(Last(AUDIO_ONOFF_REQ).words[0], 0x0B80u);

    owner.waveOut = false;
    conn->SendAudioOnReq();
    conn->SendAudioOffReq();
    ASSERT_TRUE(Sync());
    EXPECT_EQ(sim->RequestsOf(AUDIO_ONOFF_REQ).size(), 2u);
}

TEST_F(ControlTest, PtzRequestsCarryTheChannelModeMoveCodesAndPresets)
{
    StartLoggedIn();
    conn->m_nPtzChannel = 5;
    conn->m_nPtzPanelMode = 1;
    conn->SendPtzChannelReq();
    ASSERT_TRUE(sim->WaitForRequest(PTZ_CHANNEL_REQ, 5s));
    EXPECT_EQ(Last(PTZ_CHANNEL_REQ).payload, (std::vector<uint8_t>{5, 1, 0, 0}));
    ASSERT_TRUE(PumpUntil([&] { return owner.ptzAnswer == 1; }));
    EXPECT_EQ(conn->m_nPtzAck, 2);

    // Moves by direction and mode; a release stops.
    const uint8_t expected[2][4] = {{2, 3, 1, 0}, {4, 5, 7, 6}};
    size_t count = 0;
    for (int mode = 0; mode < 2; ++mode)
    {
        conn->m_nPtzPanelMode = mode;
        for (int dir = 0; dir < 4; ++dir)
        {
            conn->SendPtzMoveReq(0, dir);
            ASSERT_TRUE(sim->WaitForRequest(PTZ_MOVE_REQ, 5s, ++count));
            EXPECT_EQ(Last(PTZ_MOVE_REQ).payload, (std::vector<uint8_t>{expected[mode][dir], 0, 0, 0}))
                << mode << " " << dir;
        }
    }
    conn->SendPtzMoveReq(1, 2);
    ASSERT_TRUE(sim->WaitForRequest(PTZ_MOVE_STOP, 5s));
    EXPECT_TRUE(Last(PTZ_MOVE_STOP).payload.empty());

    // Preset number 300: bytes 1 and 3 hold its low and high byte; a pending action marks the buttons first.
    conn->m_bPtzPresetMode = 1;
    conn->SendPtzPresetReq(2, 300);
    ASSERT_TRUE(sim->WaitForRequest(PTZ_MOVE_REQ, 5s, ++count));
    EXPECT_EQ(Last(PTZ_MOVE_REQ).payload, (std::vector<uint8_t>{10, 0x2C, 0, 0x01}));
    EXPECT_EQ(owner.ptzPresetButtons, 4);

    // A refusal disables the panel.
    sim->UpdateScript([](zrsim::Script& s) { s.ptzChannelResult = 0; });
    conn->SendPtzChannelReq();
    ASSERT_TRUE(PumpUntil([&] { return owner.ptzAnswer == 0; }));
    EXPECT_EQ(conn->m_nPtzAck, 1);
}

TEST_F(ControlTest, RebootIsAskedItsRefusalShownAndTheRestartEndsTheLink)
{
    config.script.refuse[REBOOT_REQ] = 2;
    StartLoggedIn();
    conn->SendRebootReq();
    ASSERT_TRUE(sim->WaitForRequest(REBOOT_REQ, 5s));
    EXPECT_EQ(Last(REBOOT_REQ).words[0], 0xAB00u);
    ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_SHOW_NOTICE, MAKE_NOTICE(NOTICE_NACK, 1)) == 1; }));

    // Accepted, the recorder says that it restarts and goes: the restart notice, then the end of the link.
    sim->UpdateScript([](zrsim::Script& s) { s.refuse.clear(); });
    conn->SendRebootReq();
    ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_SHOW_NOTICE, MAKE_NOTICE(NOTICE_LINK_LOST, 0)) == 1; }));
    EXPECT_EQ(wnd.Count(WM_SHOW_NOTICE, MAKE_NOTICE(NOTICE_BYE, 5)), 1);
    EXPECT_EQ(conn->m_bHello.load(), 0);
}

TEST_F(ControlTest, FirmwareRepliesReachTheOpenFirmwareDialogOnly)
{
    StartLoggedIn();
    // Without the dialog's window the replies are read and dropped.
    ASSERT_TRUE(sim->SendMessage(FW_UPDATE_ACK, {}));
    ASSERT_TRUE(sim->SendMessage(FW_UPDATE_NACK, zrsim::BuildNack(17)));
    ASSERT_TRUE(Sync());

    RecordingWnd dialog;
    ASSERT_TRUE(dialog.CreateHidden("firmware"));
    conn->SetLinkWindow(CDvrConnection::LINK_WND_FIRMWARE, dialog.GetSafeHwnd());
    struct Case
    {
        uint16_t command;
        std::vector<uint8_t> payload;
        UINT message;
        WPARAM wParam;
    };
    const Case cases[] = {
        {FW_UPDATE_ACK, {}, WM_FW_UPDATE_ACK, 0},
        {FW_UPDATE_NACK, zrsim::BuildNack(18), WM_FW_UPDATE_NACK, 18},
        {FW_DATA_RX_DONE, {}, WM_FW_DATA_RX_DONE, 0},
        {FW_DATA_RX_FAIL, zrsim::BuildNack(3), WM_FW_DATA_RX_FAIL, 3},
        {FW_UPDATE_DONE, {}, WM_FW_UPDATE_DONE, 0},
        {FW_UPDATE_FAIL, zrsim::BuildNack(1), WM_FW_UPDATE_FAIL, 1},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(sim->SendMessage(c.command, c.payload));
    ASSERT_TRUE(Sync());
    ASSERT_TRUE(PumpUntil([&] { return dialog.posted.size() == std::size(cases); }));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(dialog.posted[i].message, cases[i].message) << i;
        EXPECT_EQ(dialog.posted[i].wParam, cases[i].wParam) << i;
        EXPECT_EQ(dialog.posted[i].lParam, 0) << i;
    }
    EXPECT_TRUE(wnd.Notices().empty());

    // The teardown closes it.
    Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return dialog.Count(WM_CLOSE) == 1; }));
    dialog.DestroyWindow();
}
