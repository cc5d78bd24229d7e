// The firmware update on the simulated recorder: FW_UPDATE_REQ (the 56-byte FwUpdateReq) answered with
// FW_UPDATE_ACK or, by script, FW_UPDATE_NACK; then the image in FW_DATA packets up to the flagged one, kept
// whole per component so that tests compare it byte for byte with the file; then FW_DATA_RX_DONE and
// FW_UPDATE_DONE, or by script FW_DATA_RX_FAIL or FW_UPDATE_FAIL. A refusal of every request also comes from
// Script::refuse as for any request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zrsim
{

struct FirmwareScript
{
    // The answers to the update requests, in order over the simulator's life: 0 = FW_UPDATE_ACK, any other
    // value = FW_UPDATE_NACK with that code. Requests beyond the list are accepted.
    std::vector<int32_t> updateAnswers;
    // For the accepted uploads in order, once their flagged packet has arrived: 0 = FW_DATA_RX_DONE and then
    // FW_UPDATE_DONE; a value above 0 = FW_DATA_RX_FAIL with that code; below 0 = FW_DATA_RX_DONE and then
    // FW_UPDATE_FAIL with the negated code. Uploads beyond the list succeed.
    std::vector<int32_t> resultAnswers;
    // After FW_DATA_RX_DONE, the final answer waits until the test releases it (RecorderSim::
    // ReleaseFirmwareResult), so a test can see the state in between.
    bool holdResult = false;
};

// One update request as the recorder saw it and what followed.
struct FirmwareUpload
{
    int type = -1;              // component type (byte 16 of the request)
    uint32_t time = 0;          // the request's time stamp
    std::string name;           // the request's name field up to its first zero byte
    std::vector<uint8_t> request; // the whole request payload
    int32_t answer = 0;         // 0 accepted, else the NACK code
    std::vector<uint8_t> image; // the FW_DATA payloads joined
    std::vector<size_t> packetSizes;
    bool complete = false;      // the flagged packet has arrived
    std::string result;         // "done", "rx-fail", "update-fail" or empty while none was sent
};

struct FirmwareReceived
{
    std::vector<FirmwareUpload> uploads; // every update request, in order
    // The last complete image of each component type, as it would be written to the recorder.
    std::map<int, std::vector<uint8_t>> images;
    size_t strayPackets = 0; // FW_DATA that came with no accepted request open
    size_t oversizePackets = 0; // FW_DATA payloads over 8,000 bytes
};

} // namespace zrsim
