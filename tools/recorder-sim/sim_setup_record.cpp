// The setup record the simulated recorder keeps: DB_INFO_REQ answers it behind its CRC-32 (in fragments when
// the script asks), DB_UPDATE_REQ replaces it when the CRC-32 matches, DB_INIT_REQ puts the factory record
// back.
#include "sim_session.h"

namespace zrsim
{

// Serves the setup record from one shared copy, sim.setupRecord, which the handler and the two
// RecorderSim accessors touch under recordLock. A read copies the record behind room for its CRC
// and computes the CRC after unlocking; an update is checked before the lock is taken; a reset
// stores DefaultSetupRecord(). Answers are sent with the lock released.
bool HandleSetupRecordRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* /*pKeep*/)
{
    switch (rec.command)
    {
    case DB_INFO_REQ:
    {
        std::vector<uint8_t> msg;
        {
            std::lock_guard<std::mutex> g(sim.recordLock);
            msg.resize(4 + sim.setupRecord.size());
            std::memcpy(msg.data() + 4, sim.setupRecord.data(), sim.setupRecord.size());
        }
        uint32_t crc = SimCrc32(msg.data() + 4, msg.size() - 4);
        if (s.setupCrcWrong)
            crc ^= 0x00010000u;
        StoreWord(msg.data(), crc);
        sim.Send(DB_INFO_ACK, msg);
        return true;
    }
    case DB_UPDATE_REQ:
    {
        const std::vector<uint8_t>& p = rec.payload;
        // The size test must come first: below four bytes there is no CRC word, and size() - 4
        // would wrap round.
        if (p.size() < 4 || LoadWord(p.data()) != SimCrc32(p.data() + 4, p.size() - 4))
        {
            sim.Send(DB_UPDATE_NACK, BuildNack(1));
            return true;
        }
        {
            std::lock_guard<std::mutex> g(sim.recordLock);
            sim.setupRecord.assign(p.begin() + 4, p.end());
        }
        sim.Send(DB_UPDATE_ACK, {});
        return true;
    }
    case DB_INIT_REQ:
    {
        {
            std::lock_guard<std::mutex> g(sim.recordLock);
            sim.setupRecord = DefaultSetupRecord();
        }
        sim.Send(DB_INIT_ACK, {});
        return true;
    }
    default:
        return false;
    }
}

std::vector<uint8_t> RecorderSim::SetupRecord() const
{
    // Without m_impl there is no lock to take and no record, so the caller gets an empty one.
    if (!m_impl)
        return {};
    std::lock_guard<std::mutex> g(m_impl->recordLock);
    return m_impl->setupRecord;
}

void RecorderSim::SetSetupRecord(std::vector<uint8_t> record)
{
    if (!m_impl)
        return;
    std::lock_guard<std::mutex> g(m_impl->recordLock);
    m_impl->setupRecord = std::move(record);
}

} // namespace zrsim
