// What the link awaits from the recorder, against the simulator: a playback refused at its request, the
// answers to event steps, the refusal of live view, a cancelled size calculation and the end of the link. Each
// request leaves through SendRequest, which says what it asks for and what it gives up.
#include "RecorderPeer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using recpeer::PumpUntil;

namespace
{

std::vector<uint8_t> Nack(int32_t code)
{
    return zrsim::BuildNack(code);
}

// The remote search frame as the link sees it: the messages it is sent.
class PeerFrame : public recpeer::RecordingWnd, public CSearchReplySink
{
public:
    HWND GetReplyWindow() override { return GetSafeHwnd(); }
};

class AwaitedTest : public recpeer::PeerTest
{
protected:
    void SetUp() override
    {
        PeerTest::SetUp();
        owner.localPlayer = false; // live view runs from the log-in
        config.channels = 4;
    }

    // Logged in with live view on.
    void StartLive()
    {
        StartLoggedIn();
        ASSERT_TRUE(PumpUntil([&] { return conn->m_bLiveOn != 0 && conn->m_bLiveReqPending == 0; }));
    }

    // Live view, then a playback the recorder accepted (its stream held back: nothing but the answers).
    void StartPlayback()
    {
        config.script.playback.holdStream = true;
        StartLive();
        ASSERT_TRUE(conn->RequestRemotePlay(0x1, zrsim::CatalogDayStart(2026, 3, 14) + 3600, 0, FALSE));
        ASSERT_TRUE(PumpUntil([&] { return conn->m_bPlayOn != 0 && wnd.Count(WM_PLAY_STARTED) == 1; }));
    }

    // The link torn down and what it posted on its way out handled (a message posted after it has come), so
    // that the next case starts afresh.
    void EndLink()
    {
        Disconnect();
        const UINT kFence = ZR_OWN_MESSAGE(100);
        ASSERT_TRUE(wnd.PostMessage(kFence, 0, 0));
        ASSERT_TRUE(PumpUntil([&] { return wnd.Count(kFence) > 0; }));
        sim->Stop();
        wnd.posted.clear();
    }
};

} // namespace

// The recorder may refuse a playback request with PLAY_ON_FAIL, having dropped live view for it: the refusal
// ends the request, its notice shows, and live view is asked for again, so it comes back; another playback
// may be asked for at once.
TEST_F(AwaitedTest, APlaybackRefusedAtItsRequestShowsItsNoticeAndLiveViewComesBack)
{
    struct Case
    {
        int32_t code;
        LPARAM notice; // 0: none
    };
    const Case cases[] = {
        {83, MAKE_NOTICE(NOTICE_NO_DATA, 0)},
        {86, MAKE_NOTICE(NOTICE_NACK, 3)},
        {1, MAKE_NOTICE(NOTICE_NACK, 0)},
        {7, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        config.script.playback.refuseRequestsCode = c.code;
        StartLive();
        const size_t nLive = sim->RequestsOf(LIVE_REQ).size();
        ASSERT_TRUE(conn->RequestRemotePlay(0xF, zrsim::CatalogDayStart(2026, 3, 14) + 3600, 0, FALSE));
        ASSERT_TRUE(sim->WaitForRequest(LIVE_REQ, 10s, nLive + 1)) << "live view is not asked for again";
        ASSERT_TRUE(PumpUntil([&] { return conn->m_bLiveReqPending == 0; })) << "its answer did not come";
        ASSERT_TRUE(Sync());
        EXPECT_EQ(wnd.Notices(), c.notice == 0 ? std::vector<LPARAM>{} : std::vector<LPARAM>{c.notice});
        EXPECT_EQ(wnd.Count(WM_SUB_TOOLBAR_CLOSE), 1);
        EXPECT_EQ(wnd.Count(WM_PLAY_STARTED), 0);
        EXPECT_EQ(conn->m_bPlayReqPending.load(), 0);
        EXPECT_EQ(conn->m_bPlayOn.load(), 0);
        EXPECT_EQ(conn->m_bLiveOn.load(), 1);
        EXPECT_TRUE(sim->RequestsOf(RPLAY_STOP).empty()) << "no playback ran";
        EXPECT_TRUE(conn->RequestRemotePlay(0xF, zrsim::CatalogDayStart(2026, 3, 14) + 3600, 0, FALSE))
            << "the refused request still holds back the next one";
        EndLink();
    }
}

// The recorder answers an event step as a playback request, or not at all where there is no such event. Every
// answer of a step still awaited starts the playback afresh; once the playback has moved on since (played,
// turned, sped up, or stopped), whether or not that move sent a request, a step's answer would start it again
// behind the move, and is dropped. A pause does not move it on.
TEST_F(AwaitedTest, EventStepsAreAnsweredOnceEachUntilThePlaybackMovesOn)
{
    struct Case
    {
        const char* name;
        int steps;
        std::vector<int> codes; // play codes pressed after the steps
        bool stop;              // then the playback is stopped
        int answers;
        int starts; // playback starts after the first
    };
    const Case cases[] = {
        {"a step and its answer", 1, {}, false, 1, 1},
        {"two steps, both answered", 2, {}, false, 2, 2},
        {"a step answered twice", 1, {}, false, 2, 1},
        {"no step, an answer", 0, {}, false, 1, 0},
        {"a step, paused, then an answer", 1, {4}, false, 1, 1},
        {"a step, played on without a request", 1, {8}, false, 1, 0},
        {"a step, paused and played on", 1, {4, 8}, false, 1, 0},
        {"a step, forward at normal speed without a request", 1, {7}, false, 1, 0},
        {"a step, turned backward", 1, {2}, false, 1, 0},
        {"a step, turned backward at normal speed", 1, {1}, false, 1, 0},
        {"a step, faster forward", 1, {3}, false, 1, 0},
        {"a step, stopped", 1, {}, true, 1, 0},
    };
    // The recorder keeps silent about the steps: the test answers them.
    config.script.unanswered = {PLAY_STEP_FORWARD};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartPlayback();
        conn->m_dwPlayControlPauseMs = 0;
        conn->m_dwPlayControlLongPauseMs = 0;
        // As the sub toolbar's event step does it: the playback paused, then the step.
        conn->ControlRemotePlay(4);
        const BYTE step[16] = {};
        for (int i = 0; i < c.steps; ++i)
            conn->SendPlayStep(true, step);
        ASSERT_TRUE(c.steps == 0 || sim->WaitForRequest(PLAY_STEP_FORWARD, 5s, size_t(c.steps)));
        for (int code : c.codes)
            conn->ControlRemotePlay(code);
        if (c.stop)
            conn->StopRemotePlay();
        for (int i = 0; i < c.answers; ++i)
            ASSERT_TRUE(sim->SendMessage(PLAY_ON_ACK, {}));
        ASSERT_TRUE(Sync());
        EXPECT_EQ(wnd.Count(WM_PLAY_STARTED), 1 + c.starts);
        EXPECT_EQ(conn->m_bPlayOn.load(), c.stop ? 0 : 1);
        EndLink();
    }
}

// A refusal of live view answers the LIVE_REQ it follows (live view started, or another set of channels while
// it runs) and logs the user out of live view; one that answers nothing asked is read and dropped, and the user
// stays logged in.
TEST_F(AwaitedTest, ALiveRefusalActsOnlyAsTheAnswerToALiveRequest)
{
    struct Case
    {
        const char* name;
        std::function<void(CDvrConnection*)> ask; // what the client asked before the refusal came
        bool acted;
    };
    const Case cases[] = {
        {"live view running, nothing asked", [](CDvrConnection*) {}, false},
        {"other channels asked for", [](CDvrConnection* c) { c->RequestLiveChannels(0x3); }, true},
        {"live view stopped after its request", [](CDvrConnection* c)
         {
             c->RequestLiveChannels(0x3);
             c->StopLive();
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The log-in's own request is answered; the test answers the later ones.
        StartLive();
        sim->UpdateScript([](zrsim::Script& s) { s.unanswered = {LIVE_REQ}; });
        c.ask(conn);
        ASSERT_TRUE(sim->SendMessage(LIVE_NACK, Nack(2)));
        ASSERT_TRUE(Sync());
        EXPECT_EQ(conn->m_bHello.load(), c.acted ? 0 : 1);
        EXPECT_TRUE(sim->connected());
        EndLink();
    }
}

// Cancel in the search frame ends a size calculation: its answer no longer comes, and one that comes anyway is
// dropped instead of reaching the frame.
TEST_F(AwaitedTest, ACancelledCalculationIsNoLongerAnswered)
{
    config.script.unanswered = {TRANS_ON_REQ};
    StartLive();
    PeerFrame frame;
    ASSERT_TRUE(frame.CreateHidden("frame"));
    conn->SetSearchDlg(&frame);
    SegmentRecord rec{};
    StoreBE32(rec.m_byChannelMask, 0x1);
    for (bool bCancel : {false, true})
    {
        SCOPED_TRACE(bCancel ? "cancelled" : "not cancelled");
        frame.posted.clear();
        frame.m_bBusy = 1;
        conn->SendRequest(TRANS_ON_REQ, &rec, sizeof rec);
        if (bCancel)
            conn->SendRequest(CAPA_CAL_CANCEL);
        EXPECT_EQ(conn->AwaitsAnswerTo(TRANS_ON_REQ), !bCancel);
        ASSERT_TRUE(sim->SendMessage(TRANS_ON_ACK, {0, 0, 0, 5}));
        ASSERT_TRUE(Sync());
        EXPECT_EQ(frame.Count(WM_SEARCH_TRANS_SIZE), bCancel ? 0 : 1);
    }
    conn->SetSearchDlg(nullptr);
    frame.DestroyWindow();
}

// When the link ends, nothing it asked for can be answered any more: no request is left waiting.
TEST_F(AwaitedTest, TheEndOfTheLinkLeavesNothingAwaited)
{
    config.script.unanswered = {REC_ON_REQ, PLAY_ON_REQ};
    StartLive();
    conn->SendRecOnReq();
    ASSERT_TRUE(conn->RequestRemotePlay(0xF, zrsim::CatalogDayStart(2026, 3, 14) + 3600, 0, FALSE));
    ASSERT_TRUE(sim->WaitForRequest(PLAY_ON_REQ, 5s));
    EXPECT_TRUE(conn->AwaitsAnswerTo(REC_ON_REQ));
    EXPECT_EQ(conn->m_bPlayReqPending.load(), 1);
    sim->CloseClient();
    ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_CONNECTION_CLOSED) == 1; }));
    EXPECT_FALSE(conn->AwaitsAnswerTo(REC_ON_REQ));
    EXPECT_EQ(conn->m_bPlayReqPending.load(), 0);
}
