// The recorder's status as the simulated recorder reports it: STATUS_INFO_REQ (header only) is answered by
// STATUS_INFO_ACK with a status block of 16 bytes (the four words: recording channels, recording state, disk
// size and free part in MB, BE) or 28 bytes (and four device slots: present, temperature, health), or of any
// other length a test chooses. Refusals come from Script::refuse as for every request.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zrsim
{

struct StatusScript
{
    size_t size = 28;                 // payload bytes sent (16 and 28 are the recorder's; others cut or pad)
    uint32_t recChannels = 0xFFFF;    // bit ch: channel ch + 1 reports the recording state
    uint32_t recState = 1;            // 0..5 (any other value is a state the client does not know)
    uint32_t diskSizeMB = 2000000;
    uint32_t diskFreeMB = 512000;     // the part of the disk size the client shows third
    std::array<uint8_t, 4> devPresent{{1, 0, 0, 0}};
    std::array<uint8_t, 4> devValue{{38, 0, 0, 0}}; // temperature in degrees, 0 = unknown
    std::array<uint8_t, 4> devState{{2, 0, 0, 0}};  // 0 none, 1 warning, 2 normal
};

// The STATUS_INFO_ACK payload of the script: the 28-byte block cut or zero-padded to script.size.
std::vector<uint8_t> BuildStatusInfo(const StatusScript& script);

} // namespace zrsim
