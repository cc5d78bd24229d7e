// The simulated recorder's side of the setup record exchange.
#include "sim_setup.h"

#include "sim_session.h"

namespace zrsim
{

// Answers a client that reads, replaces or resets the setup record, which sim.setupRecord holds
// under sim.recordLock. Each request works on the record inside the lock, copies out what it needs
// and sends its answer only after the lock is released. After an accepted update or a reset the
// old and new records are compared, so changed camera names follow the acknowledgement. A separate
// call takes the setup right from a connected client by way of the script.
std::vector<uint8_t> InitialSetupRecord(const SetupScript& setup)
{
    if (!setup.record.empty())
        return setup.record;
    return MakeSetupFixture(SetupFixtureSpec{});
}

namespace
{
// The factory record: the generated one of the same version and length, without any of the user's values.
std::vector<uint8_t> FactoryRecord(const std::vector<uint8_t>& current)
{
    SetupFixtureSpec spec;
    // A record shorter than two bytes has no version to copy, so the default version of the spec
    // stands.
    if (current.size() >= 2)
    {
        spec.major = current[0];
        spec.minor = current[1];
    }
    spec.seed = 0;
    // Keeping the length means a client that knows the current record can still pass the length
    // check of its next update.
    return ResizeSetupRecord(MakeSetupFixture(spec), current.size());
}
// A recorder tells the client its camera names whenever they change, as it does at log-in.
void AnnounceCameraNames(RecorderSim::Impl& sim, const Script& s, const std::vector<uint8_t>& before,
                         const std::vector<uint8_t>& after)
{
    if (!CameraNamesDiffer(before, after))
        return;
    for (const Message& m : BuildCameraRecords(sim.cfg, s, after))
        sim.Send(m.first, m.second);
}
} // namespace

bool HandleSetupRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* /*pKeep*/)
{
    switch (rec.command)
    {
    case DB_INFO_REQ:
    {
        std::vector<uint8_t> payload;
        {
            std::lock_guard<std::mutex> g(sim.recordLock);
            payload = SetupPayload(sim.setupRecord, s.setup.corruptCrc);
        }
        sim.Send(DB_INFO_ACK, payload);
        return true;
    }
    case DB_UPDATE_REQ:
    {
        std::vector<uint8_t> record;
        std::vector<uint8_t> before;
        bool bStored = false;
        {
            std::lock_guard<std::mutex> g(sim.recordLock);
            // Decoding fills record only when the CRC matches. The length is compared with the
            // record kept at this moment, so the test and the store must share one lock.
            if (DecodeSetupPayload(rec.payload, record) &&
                (!s.setup.checkUpdateLength || record.size() == sim.setupRecord.size()))
            {
                before = std::move(sim.setupRecord);
                // Copied, not moved, because the name comparison after the lock still needs
                // record.
                sim.setupRecord = record;
                bStored = true;
            }
        }
        if (!bStored)
        {
            sim.Send(DB_UPDATE_NACK, BuildNack(1));
            return true;
        }
        sim.SendAck(DB_UPDATE_ACK);
        AnnounceCameraNames(sim, s, before, record);
        return true;
    }
    case DB_INIT_REQ:
    {
        std::vector<uint8_t> before;
        std::vector<uint8_t> record;
        {
            std::lock_guard<std::mutex> g(sim.recordLock);
            before = sim.setupRecord;
            sim.setupRecord = FactoryRecord(sim.setupRecord);
            record = sim.setupRecord;
        }
        sim.SendAck(DB_INIT_ACK);
        AnnounceCameraNames(sim, s, before, record);
        return true;
    }
    default:
        return false;
    }
}

bool WithdrawSetupRight(RecorderSim& sim)
{
    if (!sim.connected())
        return false;
    // The script is changed before it is read back, so the records built from it already carry the
    // zero.
    sim.UpdateScript([](Script& s) { s.rights[RIGHT_ROW_SETUP] = 0; });
    const Script s = sim.script();
    const std::vector<uint8_t> record = sim.SetupRecord();
    for (const Message& m : BuildLoginRecords(sim.config(), s, 0, &record))
    {
        if (m.first == RIGHT_CHANGE)
            return sim.SendMessage(RIGHT_CHANGE, m.second);
    }
    // Reached when the log-in records hold no RIGHT_CHANGE; the script keeps the right withdrawn
    // all the same.
    return false;
}

} // namespace zrsim
