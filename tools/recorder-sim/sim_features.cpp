// The requests the server hands to feature files: each feature answers its own commands and keeps its own
// state. A new feature adds its handler to the list.
#include "sim_download.h"
#include "sim_session.h"

namespace zrsim
{

namespace
{
// Features answer in list order; the first that takes a command ends the search.
constexpr SimFeatureHandler kFeatures[] = {
    HandleSearchRequest,   // sim_search.cpp: month, day and event searches from the catalogue
    HandleDownloadRequest, // sim_download.cpp: download size, stream and stop
};
// What each feature ends when a client session ends.
constexpr SimFeatureSessionEnd kSessionEnds[] = {
    EndDownloadSession,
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

void EndFeatureSessions(RecorderSim::Impl& sim)
{
    for (SimFeatureSessionEnd pfn : kSessionEnds)
        pfn(sim);
}

} // namespace zrsim
