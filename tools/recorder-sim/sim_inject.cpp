// Bytes injected towards the client from the running program's standard input: a message of any command at
// any moment ("send"), a packet whose header claims another payload size than follows ("packet"), or a
// payload that the recorder's own acknowledgements of a kind carry from now on ("ack-payload"), for trying how
// the client bears a recorder that answers what was never asked, loses its framing or says more than it must.
#include "recorder_sim.h"

#include "link/protocol.h"

#include <cstdlib>
#include <random>
#include <sstream>

namespace zrsim
{

namespace
{

// A command by its recorder-side name ("PLAY_ON_ACK") or its number ("0x035").
bool ParseCommand(const std::string& text, uint16_t& command)
{
    for (const CommandInfo& info : g_commandTable)
    {
        if ((info.byDirection & DIR_RECORDER) != 0 && text == info.pszName)
        {
            command = info.wCode;
            return true;
        }
    }
    long v = 0;
    if (!ReadSimNumber(text, 0, 0x1FF, v))
        return false;
    command = uint16_t(v);
    return true;
}

// The rest of the line as bytes: hex digits, "random N" or "zeros N" (N at most 65,535); nothing is no bytes.
bool ParseBytes(std::istringstream& in, std::vector<uint8_t>& bytes)
{
    std::string word;
    if (!(in >> word))
        return true;
    if (word == "random" || word == "zeros")
    {
        long n = -1;
        in >> n;
        if (n < 0 || n > 65535)
            return false;
        bytes.assign(size_t(n), 0);
        if (word == "random")
        {
            std::mt19937 gen(std::random_device{}());
            for (uint8_t& b : bytes)
                b = uint8_t(gen());
        }
        return true;
    }
    std::string hex = word;
    while (in >> word)
        hex += word;
    if (hex.size() % 2 != 0 || hex.size() / 2 > 65535)
        return false;
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        char* end = nullptr;
        const std::string pair = hex.substr(i, 2);
        const unsigned long v = std::strtoul(pair.c_str(), &end, 16);
        if (end == nullptr || *end != '\0')
            return false;
        bytes.push_back(uint8_t(v));
    }
    return true;
}

// "ack-payload CMD [BYTES]": from now on every CMD the recorder sends by itself carries BYTES (none: no
// payload again), as a recorder whose acknowledgements carry a payload.
bool RunAckPayloadCommand(RecorderSim& sim, std::istringstream& in, std::string& error)
{
    std::string name;
    uint16_t command = 0;
    in >> name;
    std::vector<uint8_t> bytes;
    if (!ParseCommand(name, command) || !ParseBytes(in, bytes))
    {
        error = "usage: ack-payload CMD [HEX | random N | zeros N] (CMD a name such as DB_UPDATE_ACK or a number)";
        return true;
    }
    sim.UpdateScript(
        [&](Script& s)
        {
            if (bytes.empty())
                s.ackPayload.erase(command);
            else
                s.ackPayload[command] = bytes;
        });
    return true;
}

} // namespace

bool RunInjectCommand(RecorderSim& sim, const std::string& line, std::string& error)
{
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    if (cmd == "ack-payload")
        return RunAckPayloadCommand(sim, in, error);
    if (cmd != "send" && cmd != "packet")
        return false;
    std::string name;
    uint16_t command = 0;
    long claimed = -1;
    in >> name;
    if (cmd == "packet")
        in >> claimed;
    std::vector<uint8_t> bytes;
    if (!ParseCommand(name, command) || (cmd == "packet" && (claimed < 0 || claimed > 65535)) ||
        !ParseBytes(in, bytes))
    {
        error = "usage: send CMD [HEX | random N | zeros N]; packet CMD SIZE [HEX | random N | zeros N] "
                "(CMD a name such as PLAY_ON_ACK or a number)";
        return true;
    }
    const bool bSent = cmd == "send"
                           ? sim.SendMessage(command, bytes)
                           : sim.SendPacketWords(uint32_t(command) << 7, FLAG_LAST_FRAGMENT_WORD | uint32_t(claimed),
                                                 0, 0, bytes);
    if (!bSent)
        error = "no client to send to";
    return true;
}

} // namespace zrsim
