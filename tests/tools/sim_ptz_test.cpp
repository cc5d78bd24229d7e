// The simulator's PTZ cameras over a raw client: the channel answer chooses the steered camera, moves step it,
// presets are set and called per channel, the dome's menu, tours and learned patterns are followed, and a
// refused channel steers nothing.
#include "sim_raw_client.h"

#include <future>

using namespace zrsimtest;

namespace
{
std::vector<uint8_t> Code(int code, int number = 0)
{
    return {uint8_t(code), uint8_t(number & 0xFF), 0, uint8_t((number >> 8) & 0xFF)};
}

// Sends a request and waits until the simulator has handled it: moves have no answer, but the session
// answers its requests in order, so the answer to a later REC_ON_REQ follows it.
void SendLogged(RawClient& cl, RecorderSim& /*sim*/, uint16_t cmd, const std::vector<uint8_t>& payload = {})
{
    cl.Send(cmd, payload);
    cl.Send(REC_ON_REQ);
    std::vector<uint8_t> ack;
    ASSERT_TRUE(cl.ReadMessage(REC_ON_ACK, ack));
}

void ChooseChannel(RawClient& cl, uint8_t channel, uint8_t mode, uint8_t expectedResult)
{
    cl.Send(PTZ_CHANNEL_REQ, {channel, mode, 0, 0});
    std::vector<uint8_t> ack;
    ASSERT_TRUE(cl.ReadMessage(PTZ_CHANNEL_ACK, ack));
    ASSERT_EQ(ack.size(), 4u);
    EXPECT_EQ(ack[0], expectedResult);
}
} // namespace

TEST(SimPtz, MovesStepTheSteeredCameraAndPresetsComeBackPerChannel)
{
    RecorderSim sim(QuietConfig());
    ASSERT_TRUE(sim.Start()) << sim.error();
    RawClient cl;
    LogIn(cl, sim);

    ChooseChannel(cl, 2, 0, 1);
    for (int code : {0, 0, 2, 4, 6, 7})
        SendLogged(cl, sim, PTZ_MOVE_REQ, Code(code));
    SendLogged(cl, sim, PTZ_MOVE_STOP);
    zrsim::SimPtzState st = sim.PtzState();
    EXPECT_EQ(st.channel, 2);
    EXPECT_EQ(st.mode, 0);
    EXPECT_EQ(st.moves, 6);
    EXPECT_EQ(st.stops, 1);
    EXPECT_EQ(st.moveCode, -1);
    const zrsim::PtzPosition kept{2, 1, 1, 0};
    EXPECT_EQ(st.position[2], kept);

    // Preset 300 (bytes 1 and 3) keeps the position; the camera moves on and the call brings it back.
    SendLogged(cl, sim, PTZ_MOVE_REQ, Code(8, 300));
    SendLogged(cl, sim, PTZ_MOVE_REQ, Code(1));
    SendLogged(cl, sim, PTZ_MOVE_REQ, Code(3));
    EXPECT_NE(sim.PtzState().position[2], kept);
    SendLogged(cl, sim, PTZ_MOVE_REQ, Code(9, 300));
    st = sim.PtzState();
    EXPECT_EQ(st.position[2], kept);
    EXPECT_EQ(st.lastCalled, 300);

    // Another channel has presets of its own: calling 300 there leaves it where it is.
    ChooseChannel(cl, 3, 1, 1);
    SendLogged(cl, sim, PTZ_MOVE_REQ, Code(5));
    SendLogged(cl, sim, PTZ_MOVE_REQ, Code(9, 300));
    st = sim.PtzState();
    EXPECT_EQ(st.mode, 1);
    EXPECT_EQ(st.position[3], (zrsim::PtzPosition{0, 0, -1, 0}));
    EXPECT_EQ(st.position[2], kept);

    // Learn, the learned pattern, tours and the dome's menu.
    SendLogged(cl, sim, PTZ_MOVE_REQ, Code(10, 7));
    EXPECT_EQ(sim.PtzState().learning, 7);
    SendLogged(cl, sim, PTZ_MOVE_REQ, Code(11, 7));
    SendLogged(cl, sim, PTZ_MOVE_REQ, Code(12, 7));
    SendLogged(cl, sim, PTZ_MOVE_REQ, Code(17, 3));
    SendLogged(cl, sim, PTZ_MOVE_REQ, Code(13));
    EXPECT_TRUE(sim.PtzState().domeMenu);
    SendLogged(cl, sim, PTZ_MOVE_REQ, Code(14));
    SendLogged(cl, sim, PTZ_MOVE_REQ, Code(15));
    SendLogged(cl, sim, PTZ_MOVE_REQ, Code(16));
    st = sim.PtzState();
    EXPECT_EQ(st.learning, 0);
    EXPECT_EQ(st.lastLearned, 7);
    EXPECT_EQ(st.patternCalled, 7);
    EXPECT_EQ(st.tour, 3);
    EXPECT_FALSE(st.domeMenu);
    EXPECT_EQ(st.menuEnter, 1);
    EXPECT_EQ(st.menuEsc, 1);
    EXPECT_EQ(st.unknownCodes, 0);
    sim.Stop();
}

TEST(SimPtz, ARefusedChannelSteersNothingAndMalformedRequestsAreCounted)
{
    zrsim::SimConfig c = QuietConfig();
    c.script.ptzChannelResult = 0;
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    RawClient cl;
    LogIn(cl, sim);
    ChooseChannel(cl, 1, 0, 0);
    SendLogged(cl, sim, PTZ_MOVE_REQ, Code(0));
    SendLogged(cl, sim, PTZ_MOVE_REQ, {0, 0});
    zrsim::SimPtzState st = sim.PtzState();
    EXPECT_EQ(st.channel, -1);
    EXPECT_EQ(st.moves, 0);
    EXPECT_EQ(st.unknownCodes, 2);
    // The request log keeps them all the same.
    EXPECT_EQ(sim.RequestsOf(PTZ_MOVE_REQ).size(), 2u);
    sim.Stop();
}

// A request is logged before the simulator acts on it; a test that reads the camera's state waits until the
// move has been handled, not until it has arrived.
TEST(SimPtz, AWaitForHandledEndsOnlyOnceTheMoveIsFollowed)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    zrsim::SimConfig c = QuietConfig();
    c.onRequest = [released](const zrsim::RequestRecord& rec)
    {
        if (rec.command == PTZ_MOVE_REQ)
            released.wait();
    };
    RecorderSim sim(c);
    ASSERT_TRUE(sim.Start()) << sim.error();
    // However the test ends, the held session goes on, so that the simulator can stop.
    struct Release
    {
        std::promise<void>& p;
        bool done = false;
        void operator()()
        {
            if (!done)
                p.set_value();
            done = true;
        }
        ~Release() { (*this)(); }
    } letGo{release};
    RawClient cl;
    LogIn(cl, sim);
    ChooseChannel(cl, 1, 0, 1);

    cl.Send(PTZ_MOVE_REQ, Code(13));
    ASSERT_TRUE(sim.WaitForRequest(PTZ_MOVE_REQ, 5s));
    EXPECT_FALSE(sim.WaitForHandled(PTZ_MOVE_REQ, 50ms)) << "held before it is acted on";
    EXPECT_FALSE(sim.PtzState().domeMenu);

    letGo();
    ASSERT_TRUE(sim.WaitForHandled(PTZ_MOVE_REQ, 5s));
    EXPECT_TRUE(sim.PtzState().domeMenu);
    // The count restarts with the log.
    sim.ClearRequests();
    EXPECT_FALSE(sim.WaitForHandled(PTZ_MOVE_REQ, 0ms));
    sim.Stop();
}
