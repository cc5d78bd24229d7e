// The simulated recorder's PTZ cameras (sim_ptz.h).
#include "sim_ptz.h"

#include "sim_session.h"

namespace zrsim
{

namespace
{
// The camera state lives for the whole simulator (presets are the recorder's, not a session's).
SimPtzState& StateOf(RecorderSim::Impl& sim)
{
    // The first access inserts an empty slot and the next lines fill it, so even a plain read can
    // change the map. Callers hold featureLock around this call and for as long as they use the
    // returned reference.
    std::shared_ptr<void>& slot = sim.featureState["ptz"];
    if (!slot)
        slot = std::make_shared<SimPtzState>();
    return *static_cast<SimPtzState*>(slot.get());
}

// Even codes add one step and odd codes take one away: code 5 picks zoom and -1. The code indexes
// both tables unchecked, so it must be 0 to 7, which the case labels in Apply ensure.
void Move(PtzPosition& p, int code)
{
    static constexpr int kStep[8] = {+1, -1, +1, -1, +1, -1, +1, -1};
    int* axis[8] = {&p.pan, &p.pan, &p.tilt, &p.tilt, &p.zoom, &p.zoom, &p.focus, &p.focus};
    *axis[code] += kStep[code];
}

// One PTZ_MOVE_REQ: byte 0 the code (0-7 moves, action + 8 for presets, 13-16 the dome's menu), bytes 1 and 3
// the preset number.
void Apply(SimPtzState& st, const std::vector<uint8_t>& payload)
{
    // Until a channel has been accepted st.channel is -1, so this check also keeps the position
    // index below in range.
    if (payload.size() != 4 || st.channel < 0 || st.channel >= 16)
    {
        ++st.unknownCodes;
        return;
    }
    const int code = payload[0];
    // The number's low byte is byte 1 and its high byte is byte 3, with byte 2 skipped: 0x2C and
    // 0x01 give 300.
    const int number = payload[1] | (payload[3] << 8);
    PtzPosition& here = st.position[size_t(st.channel)];
    switch (code)
    {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
        Move(here, code);
        st.moveCode = code;
        ++st.moves;
        break;
    case 8: // Set
        st.presets[st.channel][number] = here;
        break;
    case 9: // Call
    {
        auto& presets = st.presets[st.channel];
        auto it = presets.find(number);
        // A preset that was never set leaves the camera where it is, yet its number is still noted
        // as the last one called.
        if (it != presets.end())
            here = it->second;
        st.lastCalled = number;
        break;
    }
    case 10: // Learn start
        st.learning = number;
        break;
    case 11: // Learn end
        st.lastLearned = number;
        st.learning = 0;
        break;
    case 12: // Learned pattern called
        st.patternCalled = number;
        break;
    case 13:
        st.domeMenu = true;
        break;
    case 14:
        ++st.menuEnter;
        break;
    case 15:
        ++st.menuEsc;
        break;
    case 16:
        st.domeMenu = false;
        break;
    case 17: // Tour
        st.tour = number;
        break;
    default:
        ++st.unknownCodes;
        break;
    }
}
} // namespace

bool HandlePtzRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* /*pKeep*/)
{
    switch (rec.command)
    {
    case PTZ_CHANNEL_REQ:
    {
        {
            // The inner scope releases featureLock before Send, which can block on the socket, so
            // a test reading the state need not wait for the client.
            std::lock_guard<std::mutex> g(sim.featureLock);
            SimPtzState& st = StateOf(sim);
            // A refused or malformed choice keeps the earlier channel and mode; the answer carries
            // the scripted result either way.
            if (s.ptzChannelResult == 1 && rec.payload.size() == 4 && rec.payload[0] < 16)
            {
                st.channel = rec.payload[0];
                st.mode = rec.payload[1] == 0 ? 0 : 1;
            }
        }
        sim.Send(PTZ_CHANNEL_ACK, {s.ptzChannelResult, 0, 0, 0});
        return true;
    }
    case PTZ_MOVE_REQ:
    {
        std::lock_guard<std::mutex> g(sim.featureLock);
        Apply(StateOf(sim), rec.payload);
        return true; // moves have no answer
    }
    case PTZ_MOVE_STOP:
    {
        std::lock_guard<std::mutex> g(sim.featureLock);
        SimPtzState& st = StateOf(sim);
        // Only the running move ends; the position stays where the steps have brought it.
        st.moveCode = -1;
        ++st.stops;
        return true;
    }
    default:
        return false;
    }
}

SimPtzState RecorderSim::PtzState() const
{
    if (!m_impl)
        return {};
    // The return value is copied while the lock is held, so the caller gets a snapshot that later
    // requests do not alter.
    std::lock_guard<std::mutex> g(m_impl->featureLock);
    return StateOf(*m_impl);
}

} // namespace zrsim
