// The setup record exchange of the simulated recorder: DB_INFO_REQ answered with the record it keeps
// (optionally with a wrong CRC), DB_UPDATE_REQ checked (CRC and length) and stored, DB_INIT_REQ resetting the
// record to the factory one of the same version; and the withdrawal of the setup right while a client edits.
// Refusals of these requests come from Script::refuse like every other.
#pragma once

#include "sim_setup_fixtures.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zrsim
{

class RecorderSim;
struct Script;

struct SetupScript
{
    // The record the recorder holds when it starts, any length up to 65,531 bytes (what it sends after its
    // CRC); empty: the generated record of version 3.19.
    std::vector<uint8_t> record;
    bool corruptCrc = false;         // DB_INFO_ACK carries a wrong CRC
    bool checkUpdateLength = true;   // DB_UPDATE_REQ must send back exactly as many bytes as were sent
};

// The record the recorder starts with.
std::vector<uint8_t> InitialSetupRecord(const SetupScript& setup);

// Takes the setup right (row 1 of the rights) from the logged-in account and tells the client with
// RIGHT_CHANGE, as a recorder does when an administrator changes the account while the client edits its
// setup. False when no client is connected.
bool WithdrawSetupRight(RecorderSim& sim);

// A line typed into the running program about the setup record: "setup save PATH" writes the record the
// recorder keeps to PATH (whole or not at all) and replies "setup saved PATH updates N", N the DB_UPDATE_REQs
// received so far. False when the line is not a setup command; error is set for a wrong one.
bool RunSetupCommand(RecorderSim& sim, const std::string& line, std::string& reply, std::string& error);

} // namespace zrsim
