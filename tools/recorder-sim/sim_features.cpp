// The requests the server hands to feature files: each feature answers its own commands and keeps its own
// state. A new feature adds its handler to the list.
#include "sim_session.h"

namespace zrsim
{

// The setup record (sim_setup_record.cpp); recording, PTZ, reboot and relays (sim_control.cpp).
bool HandleSetupRecordRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* pKeep);
bool HandleControlRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* pKeep);

namespace
{
constexpr SimFeatureHandler kFeatures[] = {
    // Features answer in list order; the first that takes a command ends the search.
    HandleSetupRecordRequest,
    HandleControlRequest,
};
} // namespace

bool HandleFeatureRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* pKeep)
{
    for (SimFeatureHandler pfn : kFeatures)
    {
        if (pfn != nullptr && pfn(sim, rec, s, pKeep))
            return true;
    }
    return false;
}

} // namespace zrsim
