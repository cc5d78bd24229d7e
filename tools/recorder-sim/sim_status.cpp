// The simulated recorder's status answer (sim_status.h).
#include "sim_status.h"

#include "sim_session.h"

namespace zrsim
{

namespace
{
// Builds the status answer from the script alone: the full 28-byte block is filled first, four
// big-endian words and then three rows of four device bytes, and is brought to the requested
// length only at the end.
void PutWord(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v[at + size_t(i)] = uint8_t(x >> (24 - 8 * i));
}
} // namespace

std::vector<uint8_t> BuildStatusInfo(const StatusScript& script)
{
    std::vector<uint8_t> v(28, 0);
    PutWord(v, 0, script.recChannels);
    PutWord(v, 4, script.recState);
    PutWord(v, 8, script.diskSizeMB);
    PutWord(v, 12, script.diskFreeMB);
    for (size_t d = 0; d < 4; ++d)
    {
        v[16 + d] = script.devPresent[d];
        v[20 + d] = script.devValue[d];
        v[24 + d] = script.devState[d];
    }
    // A size of 16 leaves just the four words; 40 adds twelve zero bytes.
    v.resize(script.size, 0);
    return v;
}

bool HandleStatusRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* /*pKeep*/)
{
    if (rec.command != STATUS_INFO_REQ)
        return false;
    sim.Send(STATUS_INFO_ACK, BuildStatusInfo(s.status));
    return true;
}

} // namespace zrsim
