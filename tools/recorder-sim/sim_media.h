// Media factory of the recorder simulator: per-channel test pictures, their H.264 loops (libx264 through
// libavcodec, encoded once) and per-channel G.711 mu-law tones.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace zrsim
{

struct EncodedFrame
{
    std::vector<uint8_t> data; // Annex B access unit; key frames carry SPS and PPS
    bool key = false;
};

struct ChannelLoop
{
    std::vector<EncodedFrame> frames; // starts with a key frame
};

struct VideoFormat
{
    int width = 352;
    int height = 240;
    int fps = 30;
    int loopSeconds = 2; // length of the encoded loop
    int gopFrames = 0;   // 0 = one key frame per second
    bool texture = true; // a scrolling texture on the background (realistic coding work)
};

// Paints the test picture of `channel` (0-based) for frame `frameIndex` into YUV 4:2:0 planes.
void PaintTestPicture(int channel, int frameIndex, const VideoFormat& fmt, uint8_t* y, int yStride,
                      uint8_t* u, int uStride, uint8_t* v, int vStride);

// True when libavcodec offers the libx264 encoder.
bool HaveX264();

// Encodes one loop per channel (channels in parallel, up to `threads` at once). On failure returns false
// and sets `error`; `cancel` (optional) set by another thread stops the work early (also false).
bool EncodeLoops(int channels, const VideoFormat& fmt, int threads, std::vector<ChannelLoop>& out,
                 std::string& error, const std::atomic<bool>* cancel = nullptr);

// G.711 mu-law encoding of one 16-bit linear sample.
uint8_t LinearToMuLaw(int16_t sample);

// One second (25 blocks of 320 bytes, 40 ms each) of the channel's tone (301 + 100 x channel Hz), mu-law
// coded. The tone has a whole number of cycles per second, so the loop repeats seamlessly, and a fraction of
// a cycle more per block, so no two blocks of the loop are alike.
std::vector<uint8_t> MakeToneLoop(int channel);

} // namespace zrsim
