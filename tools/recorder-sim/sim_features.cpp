// The requests the server hands to feature files: each feature answers its own commands and keeps its own
// state. A new feature adds its handler to the list.
#include "sim_session.h"

namespace zrsim
{

// The feature files' handlers.
bool HandleTalkRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* pKeep);

namespace
{
constexpr SimFeatureHandler kFeatures[] = {
    // features answer in list order; the first that takes a command ends the search
    &HandleTalkRequest,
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
