// The requests the server hands to feature files: each feature answers its own commands and keeps its own
// state. A new feature adds its handler to the list.
#include "sim_download.h"
#include "sim_playback.h"
#include "sim_session.h"

namespace zrsim
{

bool HandleSetupRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* pKeep);
// Recording, reboot and relays (sim_control.cpp).
bool HandleControlRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* pKeep);
// PTZ channel, moves, presets and the dome's menu (sim_ptz.cpp).
bool HandlePtzRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* pKeep);
// The test mail (sim_mail.cpp).
bool HandleMailRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* pKeep);
void EndMailSession(RecorderSim::Impl& sim);
// Talk: listen requests and the microphone's sound (sim_talk.cpp).
bool HandleTalkRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* pKeep);
// The recorder's status (sim_status.cpp).
bool HandleStatusRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* pKeep);
// The recorder's log (sim_log.cpp).
bool HandleLogRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* pKeep);
// The firmware update (sim_firmware.cpp).
bool HandleFirmwareRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* pKeep);

namespace
{
// Features answer in list order; the first that takes a command ends the search.
constexpr SimFeatureHandler kFeatures[] = {
    HandleSearchRequest,   // sim_search.cpp: month, day and event searches from the catalogue
    HandleDownloadRequest, // sim_download.cpp: download size, stream and stop
    HandleSetupRequest,    // sim_setup.cpp: the setup record exchange
    HandlePlaybackRequest, // sim_playback.cpp: remote playback stream, credit, speed levels and stop
    HandlePtzRequest,      // sim_ptz.cpp: PTZ channel, moves, presets, tours and the dome's menu
    HandleControlRequest,  // sim_control.cpp: recording, reboot and relays
    HandleMailRequest,     // sim_mail.cpp: the test mail, acknowledged or refused by script
    HandleTalkRequest,     // sim_talk.cpp: listen requests and the microphone's sound
    HandleStatusRequest,   // sim_status.cpp: the status block of 16 or 28 bytes
    HandleLogRequest,      // sim_log.cpp: the recorder's log
    HandleFirmwareRequest, // sim_firmware.cpp: update requests, the image kept per component, the answers
};
// What each feature ends when a client session ends.
constexpr SimFeatureSessionEnd kSessionEnds[] = {
    EndDownloadSession,
    EndPlaybackSession,
    EndMailSession,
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
