// The sound devices behind DirectSound and waveIn: a PCM output that takes bytes at its own pace and a PCM
// input that gives them at its pace, either ALSA's default devices or the test's sound card in memory.
#pragma once

#include "afxsound.h"

#include <atomic>
#include <memory>

namespace zr
{

class PcmOut
{
public:
    virtual ~PcmOut() = default;
    // Sets the stream's format (PCM, 8 or 16 bits). False when the device refuses it.
    virtual bool Configure(const WAVEFORMATEX& format) = 0;
    // Hands bytes to the device, waiting as a device does while its queue is full. Returns early, false,
    // when bAbort becomes true or the device failed.
    virtual bool Write(const BYTE* pData, size_t nBytes, const std::atomic<bool>& bAbort) = 0;
    // Drops what the device still holds (the stream stopped).
    virtual void Drop() = 0;
};

class PcmIn
{
public:
    virtual ~PcmIn() = default;
    virtual bool Configure(const WAVEFORMATEX& format) = 0;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    // Fills up to nBytes, waiting for the device; returns the bytes read (0 when bAbort became true or the
    // device failed).
    virtual size_t Read(BYTE* pData, size_t nBytes, const std::atomic<bool>& bAbort) = 0;
};

// The default devices (or the test card's); null when there is none.
std::unique_ptr<PcmOut> OpenPcmOut();
std::unique_ptr<PcmIn> OpenPcmIn();
// The test card's answer to "is there an output / input": -1 without a test card, else 0 or 1.
int TestCardOutputCount();
int TestCardInputCount();

// The stretch the feeder hands to the device at once: 20 ms of the format, whole frames.
DWORD SoundPeriodBytes(const WAVEFORMATEX& format);
// A PCM format the devices take: 1 or 2 channels, 8 or 16 bits, 1,000 to 192,000 frames per second, and a
// block align and byte rate that agree with them.
bool IsPlainPcm(const WAVEFORMATEX* pFormat);

} // namespace zr
