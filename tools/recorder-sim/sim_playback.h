// The recorder's remote playback stream from the recording catalogue (sim_playback.cpp).
#pragma once

#include "recorder_sim.h"

namespace zrsim
{

bool HandlePlaybackRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* pKeep);
void EndPlaybackSession(RecorderSim::Impl& sim);

} // namespace zrsim
