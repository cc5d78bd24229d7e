// Live view on the link against the recorder simulator: a stop of live view that comes while the receive
// thread is handling the recorder's channel answer leaves live view off, and a later start turns it on.
#include "test_support.h"
#include "DvrConnection.h"
#include "RecorderPeer.h"

#include "recorder_sim.h"

#include "afxwnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{
using zrtest::PumpUntil;

// The media side and the owner as one record of what the link does, in order: "live MASK" when it shows
// live channels, "leave" when live view ends, "packet" for each message the receive thread takes (the
// owner's audio button follows every header). It can hold the receive thread in the fence before the
// channels are shown.
class Recorder : public CLinkMediaSink, public CLinkOwner
{
public:
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_calls;
    }
    void HoldNextFence()
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_bHoldNext = true;
    }
    bool WaitHeld()
    {
        std::unique_lock<std::mutex> g(m_lock);
        return m_cv.wait_for(g, 10s, [&] { return m_bHeld; });
    }
    void Let()
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_bLet = true;
        m_cv.notify_all();
    }

    void FenceLostChannels(WORD) override
    {
        std::unique_lock<std::mutex> g(m_lock);
        if (!m_bHoldNext)
            return;
        m_bHoldNext = false;
        m_bHeld = true;
        m_cv.notify_all();
        m_cv.wait(g, [&] { return m_bLet; });
    }
    void SetLiveChannels(WORD wLive) override { Add("live " + std::to_string(wLive)); }
    void LeaveLiveView(const LiveLayout&) override { Add("leave"); }
    void StopDecoder(CRITICAL_SECTION*, CDecodeThread** ppDecoder, BOOL) override { *ppDecoder = nullptr; }
    void SetAudioButton(int) override { Add("packet"); }

private:
    void Add(const std::string& s)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_calls.push_back(s);
    }

    std::mutex m_lock;
    std::condition_variable m_cv;
    std::vector<std::string> m_calls;
    bool m_bHoldNext = false;
    bool m_bHeld = false;
    bool m_bLet = false;
};

} // namespace

TEST(LiveStop, AStopWhileTheRecordersAnswerIsHandledLeavesLiveViewOff)
{
    zrsim::SimConfig config;
    config.port = 0;
    config.channels = 4;
    config.encodeVideo = false;
    zrsim::RecorderSim sim(config);
    ASSERT_TRUE(sim.Start()) << sim.error();
    recpeer::RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreateHidden("live stop test"));
    Recorder rec;
    auto* conn = new CDvrConnection(&wnd, &rec);
    conn->m_pMediaSink = &rec;
    strcpy(conn->m_szHost, "127.0.0.1");
    conn->m_nPort = sim.port();
    strcpy(conn->m_szUserID, config.user.c_str());
    strcpy(conn->m_szPassword, config.password.c_str());
    conn->StartConnect();
    ASSERT_TRUE(PumpUntil([&] { return conn->m_bLiveOn != 0; }, 20s));

    // The recorder's notice of a lost channel is held just before its channels are shown; live view stops.
    rec.HoldNextFence();
    sim.SetVideoLoss(1, true);
    ASSERT_TRUE(rec.WaitHeld());
    conn->StopLive();
    const size_t nStopped = rec.Calls().size();
    ASSERT_EQ(rec.Calls().back(), "leave");
    rec.Let();

    // The next message the receive thread takes comes after the held one is done with.
    sim.SetVideoLoss(1, false);
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            const auto calls = rec.Calls();
            return std::find(calls.begin() + long(nStopped), calls.end(), "packet") != calls.end();
        }));
    const auto calls = rec.Calls();
    const auto next = std::find(calls.begin() + long(nStopped), calls.end(), "packet");
    EXPECT_EQ(std::count_if(calls.begin() + long(nStopped), next,
                            [](const std::string& c) { return c.rfind("live", 0) == 0; }),
              0)
        << ::testing::PrintToString(calls);
    EXPECT_EQ(conn->m_bLiveOn.load(), 0) << ::testing::PrintToString(calls);

    // The stop does not stand in the way of the next start.
    conn->StartLive();
    EXPECT_TRUE(PumpUntil([&] { return conn->m_bLiveOn != 0; }));

    conn->DestroyWindow();
    delete conn;
    sim.Stop();
    wnd.DestroyWindow();
}
