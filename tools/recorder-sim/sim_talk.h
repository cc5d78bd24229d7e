// The simulator's talk sink: the recorder's side of two-way audio. It answers the listen requests (refusals
// come from Script::refuse before it is asked) and keeps every microphone message the client sends: its
// size and its sound decoded from G.711 mu-law to 16-bit PCM, for the tests. Internal to the simulator.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zrsim
{

struct TalkSink
{
    std::mutex lock;
    std::condition_variable cv;
    int connection = 0;        // the session the state below belongs to
    bool listening = false;    // between A_LISTEN_ACK and A_LISTEN_STOP_REQ
    size_t listenRequests = 0; // A_LISTEN_REQs answered with A_LISTEN_ACK
    size_t stopRequests = 0;
    std::vector<size_t> sizes; // every A_MIKE_DATA payload, in order
    size_t outsideTalk = 0;    // of those, the ones that came while no talk was on (not decoded)
    std::vector<int16_t> pcm;  // the decoded sound of the others, in order
};

} // namespace zrsim
