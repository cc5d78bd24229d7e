// The setup record on the simulator's standard input: "setup save PATH" writes the record the recorder keeps
// to a file (complete or not at all: written beside it, then renamed) and answers with the number of
// DB_UPDATE_REQs received so far, so a driver outside the process can wait for the client's update and
// compare the records.
#include "recorder_sim.h"
#include "sim_setup.h"

#include "link/protocol.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace zrsim
{

namespace
{
bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out.flush())
            return false;
    }
    return std::rename(part.c_str(), path.c_str()) == 0;
}
} // namespace

bool RunSetupCommand(RecorderSim& sim, const std::string& line, std::string& reply, std::string& error)
{
    std::istringstream in(line);
    std::string cmd;
    std::string action;
    std::string path;
    in >> cmd;
    if (cmd != "setup")
        return false;
    in >> action >> path;
    if (action != "save" || path.empty())
    {
        error = "usage: setup save PATH";
        return true;
    }
    // The count first: the record written is then at least as new as the updates counted.
    const size_t nUpdates = sim.RequestsOf(DB_UPDATE_REQ).size();
    if (!WriteWhole(path, sim.SetupRecord()))
    {
        error = "setup save: cannot write " + path;
        return true;
    }
    reply = "setup saved " + path + " updates " + std::to_string(nUpdates);
    return true;
}

} // namespace zrsim
