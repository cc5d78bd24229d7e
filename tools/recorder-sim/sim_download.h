// The recorder's download stream, built from the recording catalogue (TRANS_ON_DATA messages), and the
// requests that size, start and stop it.
//
// A video message is a 192-byte VideoFrameHeader (little-endian inside: the video mark at 0, the frame time
// at 24 and in the description at 148, the microseconds at 152 and 84, the coded length at 28, the
// recorder segment number at 40, the channels of the kind at 44, the kind at 50, the watermark at 51..54,
// the camera title and its CRC at 96 and 92, its UTF-16 mark at 56) and the coded picture. An audio message
// is a 64-byte AudFrameHeader (time at 24, payload length at 28, capture time at 40 and 44, channel mask at
// 48) and a payload of 4 bytes and one 320-byte G.711 block per channel of the mask. The coded pictures are
// those of the channel's encoded loop (when the simulator encodes video) in loop order, else made-up bytes of
// the scripted sizes; the recorded time is carried by the headers.
#pragma once

#include "recorder_sim.h"
#include "sim_records.h"

#include <cstdint>
#include <vector>

namespace zrsim
{

// The coded bytes of a recorded frame (loops: the channel's encoded loop, or null for made-up bytes).
void RecordedFrameBytes(const RecordedFrame& f, const std::vector<ChannelLoop>* loops,
                        const Script::Download& d, std::vector<uint8_t>& out, bool* key);
// A whole download video message around coded bytes, with the camera title the recorder stamps.
void BuildDownloadVideo(const RecordedFrame& f, const std::vector<uint8_t>& coded, bool key,
                        const VideoFormat& fmt, const FrameTitle& title, std::vector<uint8_t>& msg);
// A whole download audio message (tones: the channels' tone loops).
void BuildDownloadAudio(const RecordedAudio& a, const std::vector<std::vector<uint8_t>>& tones,
                        std::vector<uint8_t>& msg);
// The 16-bit watermark sum of coded bytes: units of 1 + (first byte AND 7) bytes, the first byte of each
// added.
uint16_t SimWatermarkSum(const uint8_t* data, size_t size);

bool HandleDownloadRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* pKeep);
void EndDownloadSession(RecorderSim::Impl& sim);
bool HandleSearchRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* pKeep);

} // namespace zrsim
