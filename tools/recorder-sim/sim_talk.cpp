// Talk on the recorder's side: A_LISTEN_REQ / A_LISTEN_STOP_REQ answered, A_MIKE_DATA kept and decoded.
#include "sim_session.h"

#include <cstdio>

namespace zrsim
{

namespace
{

// G.711 mu-law to 16-bit linear, written here from the standard so that the client's coder is not the one
// checking itself.
int16_t ExpandMuLaw(uint8_t code)
{
    // Mu-law bytes travel with all bits inverted. Code 0xFF becomes u = 0 and expands to 0; code
    // 0x00 becomes u = 0xFF, exponent 7, magnitude (120 + 132) << 7 = 32256, and gives 132 - 32256
    // = -32124, which still fits 16 bits.
    const int u = ~code & 0xFF;
    const int exponent = (u >> 4) & 0x07;
    const int magnitude = (((u & 0x0F) << 3) + 0x84) << exponent;
    return int16_t((u & 0x80) ? 0x84 - magnitude : magnitude - 0x84);
}

// The talk's sound goes on in the speaker file (little-endian samples, appended as they come).
void AppendToSpeaker(const std::string& path, const std::vector<int16_t>& pcm, size_t from)
{
    if (path.empty() || from >= pcm.size())
        return;
    // Opened and closed for each message, so the file is up to date after every one. If it cannot
    // be opened, the sound is missing there but stays in the sink's pcm.
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (f == nullptr)
        return;
    for (size_t i = from; i < pcm.size(); ++i)
    {
        // Masking after the promotion to int gives the two's complement bytes of negative samples
        // too: -2 is written as FE FF.
        const uint8_t bytes[2] = {uint8_t(pcm[i] & 0xFF), uint8_t((pcm[i] >> 8) & 0xFF)};
        std::fwrite(bytes, 1, 2, f);
    }
    std::fclose(f);
}

// A new session starts with no talk.
void FollowSession(TalkSink& talk, int connection)
{
    // Only the listening flag is reset; counters, sizes and sound run on across sessions until
    // ClearTalk or the end of the sink. The caller must hold talk.lock.
    if (talk.connection != connection)
    {
        talk.connection = connection;
        talk.listening = false;
    }
}

} // namespace

// Returns true when the command belongs to talk and false to leave it to others. Each case changes
// the sink under its lock and releases the lock before waking waiters or sending an
// acknowledgement.
bool HandleTalkRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script&, bool*)
{
    TalkSink& talk = sim.talk;
    switch (rec.command)
    {
    case A_LISTEN_REQ:
    {
        {
            std::lock_guard<std::mutex> g(talk.lock);
            FollowSession(talk, rec.connection);
            // Set before the acknowledgement goes out, so sound sent in reply to it finds the talk
            // already on.
            talk.listening = true;
            ++talk.listenRequests;
        }
        talk.cv.notify_all();
        sim.SendAck(A_LISTEN_ACK);
        return true;
    }
    case A_LISTEN_STOP_REQ:
    {
        {
            std::lock_guard<std::mutex> g(talk.lock);
            FollowSession(talk, rec.connection);
            talk.listening = false;
            ++talk.stopRequests;
        }
        talk.cv.notify_all();
        sim.SendAck(A_LISTEN_STOP_ACK);
        return true;
    }
    case A_MIKE_DATA:
    {
        {
            std::lock_guard<std::mutex> g(talk.lock);
            FollowSession(talk, rec.connection);
            // Recorded before the listening check, so WaitForTalk also counts messages that arrive
            // outside a talk.
            talk.sizes.push_back(rec.payload.size());
            if (!talk.listening)
            {
                ++talk.outsideTalk;
            }
            else
            {
                // Remembers where this message's samples begin, so only the new ones are appended
                // to the speaker file.
                const size_t nFrom = talk.pcm.size();
                for (uint8_t code : rec.payload)
                    talk.pcm.push_back(ExpandMuLaw(code));
                AppendToSpeaker(sim.cfg.talkFile, talk.pcm, nFrom);
            }
        }
        talk.cv.notify_all();
        return true;
    }
    default:
        return false;
    }
}

TalkReceived RecorderSim::Talk() const
{
    TalkReceived out;
    if (!m_impl)
        return out;
    TalkSink& talk = m_impl->talk;
    std::lock_guard<std::mutex> g(talk.lock);
    out.listening = talk.listening;
    out.listenRequests = talk.listenRequests;
    out.stopRequests = talk.stopRequests;
    out.sizes = talk.sizes;
    out.outsideTalk = talk.outsideTalk;
    out.pcm = talk.pcm;
    return out;
}

// Counts the messages since the last ClearTalk, not since this call, so it returns at once when
// enough have already come. Listen requests wake it too, but the predicate then sends it back to
// waiting.
bool RecorderSim::WaitForTalk(size_t messages, std::chrono::milliseconds timeout) const
{
    if (!m_impl)
        return false;
    TalkSink& talk = m_impl->talk;
    std::unique_lock<std::mutex> lk(talk.lock);
    return talk.cv.wait_for(lk, timeout, [&] { return talk.sizes.size() >= messages; });
}

// Leaves the listening flag and both request counters alone, so clearing in the middle of a talk
// does not end it. The speaker file keeps its sound.
void RecorderSim::ClearTalk()
{
    if (!m_impl)
        return;
    TalkSink& talk = m_impl->talk;
    std::lock_guard<std::mutex> g(talk.lock);
    talk.sizes.clear();
    talk.outsideTalk = 0;
    talk.pcm.clear();
}

} // namespace zrsim
