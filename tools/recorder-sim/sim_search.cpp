// The search requests, answered from the recording catalogue: the month flags (PLAY_INFO_MONTH_REQ and
// TRANS_INFO_MONTH_REQ), the day index (PLAY_INFO_DAY_REQ and TRANS_INFO_DAY_REQ) and the event search
// (INTERVAL_INFO_REQ). An answer without records is the refusal with code 83 (no data), or, scripted, the
// answer without a payload. CAPA_CAL_CANCEL is only recorded.
#include "sim_download.h"

#include "sim_session.h"

namespace zrsim
{

namespace
{

void Answer(RecorderSim::Impl& sim, const Script& s, uint16_t ack, uint16_t nack,
            const std::vector<uint8_t>& records)
{
    if (records.empty() && !s.emptySearchAcked)
        sim.Send(nack, BuildNack(NACK_NO_DATA));
    else
        sim.Send(ack, records);
}

} // namespace

bool HandleSearchRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* /*pKeep*/)
{
    const RecordingCatalog& cat = sim.cfg.catalog;
    uint8_t p[24] = {};
    if (!rec.payload.empty())
        std::memcpy(p, rec.payload.data(), std::min<size_t>(sizeof p, rec.payload.size()));
    switch (rec.command)
    {
    case PLAY_INFO_MONTH_REQ:
        Answer(sim, s, PLAY_INFO_MONTH_ACK, PLAY_INFO_MONTH_NACK, cat.MonthReply());
        return true;
    case TRANS_INFO_MONTH_REQ:
        Answer(sim, s, TRANS_INFO_MONTH_ACK, TRANS_INFO_MONTH_NACK, cat.MonthReply());
        return true;
    case PLAY_INFO_DAY_REQ:
        Answer(sim, s, PLAY_INFO_DAY_ACK, PLAY_INFO_DAY_NACK, cat.DayReply(LoadWord(p), p[4], p[5]));
        return true;
    case TRANS_INFO_DAY_REQ:
        Answer(sim, s, TRANS_INFO_DAY_ACK, TRANS_INFO_DAY_NACK, cat.DayReply(LoadWord(p), p[4], p[5]));
        return true;
    case INTERVAL_INFO_REQ:
        Answer(sim, s, EVENT_INFO_ACK, EVENT_INFO_NACK,
               cat.EventReply(uint16_t(LoadWord(p)), LoadWord(p + 16), LoadWord(p + 20)));
        return true;
    case CAPA_CAL_CANCEL:
        return true;
    default:
        return false;
    }
}

} // namespace zrsim
