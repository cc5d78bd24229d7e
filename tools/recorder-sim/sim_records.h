// Byte builders for the records the simulated recorder sends.
#pragma once

#include "recorder_sim.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace zrsim
{

// The simulator's own CRC-32 (reflected 0xEDB88320, initial and final inversion), written apart from the
// client's so that a fault on one side is not mirrored on the other.
uint32_t SimCrc32(const uint8_t* data, size_t size);

// HELLO48_ACK payload of `size` bytes (768 normally; shorter truncates, longer pads with zeros).
std::vector<uint8_t> BuildHelloAck(const HelloSettings& hello, int channels, size_t size = 768);

using Message = std::pair<uint16_t, std::vector<uint8_t>>;

// The records sent right after a log-in, in the order sent. The camera names are those of the setup record
// given (by default the one the recorder starts with).
std::vector<Message> BuildLoginRecords(const SimConfig& config, const Script& script, uint32_t now,
                                       const std::vector<uint8_t>* pSetupRecord = nullptr);

// The camera records a recorder announces at log-in and whenever its camera names change: DB_CHANGE with the
// covert flags, the text names of the setup record and the account's password; for a recorder of UTF-16BE
// names (HelloSettings::nameFlags) DB_CHANGE2 with the record's 16 names of 128 bytes after it.
std::vector<Message> BuildCameraRecords(const SimConfig& config, const Script& script,
                                        const std::vector<uint8_t>& setupRecord);
// True when the two setup records hold other camera names (text or UTF-16BE).
bool CameraNamesDiffer(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// The title a recorder stamps into a channel's frames (live, playback, download): the camera name its setup
// record holds at that moment. A recorder of text names stamps the text name up to its terminator; one of
// UTF-16BE names (HelloSettings::nameFlags) stamps the first 16 units of that name, never half of a surrogate
// pair, and marks the title as UTF-16. The rest of the 32 bytes is zero.
struct FrameTitle
{
    std::array<uint8_t, 32> bytes{};
    bool utf16 = false;
};
FrameTitle CameraTitle(const std::vector<uint8_t>& setupRecord, int channel, bool utf16Names);
// Puts a title into a 192-byte frame header: the UTF-16 mark at 56, the CRC-32 of the 32 title bytes at 92
// and the title at 96.
void PutFrameTitle(uint8_t* header, const FrameTitle& title);

// NETLIVE_CH_CHANGE: every account may watch every channel live over the network, except the user's account
// (`slot`), which may watch the channels of `channels`.
std::vector<uint8_t> BuildNetLiveChange(int slot, uint16_t channels);

// A NackReply payload: 4 bytes, or 12 with the two extra values.
std::vector<uint8_t> BuildNack(int32_t code, const std::array<uint32_t, 2>* extra = nullptr);

// The refusal command that answers a request (BYE48 for HELLO); 0 when the request has none.
uint16_t RefusalFor(uint16_t request);

// True for the message kinds the client reassembles from fragments up to the flagged one.
bool IsReassembledKind(uint16_t command);

// The setup record the simulated recorder keeps (64,872 bytes, first two bytes the format version).
std::vector<uint8_t> DefaultSetupRecord();

} // namespace zrsim
