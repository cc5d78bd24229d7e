// The firmware update on the recorder's side (sim_firmware.h): requests answered by script, the image
// collected packet by packet and kept per component, the final answers.
#include "sim_session.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zrsim
{

namespace
{

// Plays the recorder's side of a firmware update and keeps what it received for tests to read. An
// accepted update request opens an upload, data packets are appended to it until one carries the
// last-fragment flag, and the script then picks the outcome, which may be held until a test
// releases it. Request handlers and test calls share one state under its lock; answers are sent
// after the lock is released. A separate console command writes a generated firmware image file to
// disk.
struct FirmwareState
{
    std::mutex lock;
    std::condition_variable cv;
    FirmwareReceived got;
    size_t updateRequests = 0;
    size_t acceptedUploads = 0;
    int open = -1;       // the upload that receives FW_DATA (index into got.uploads), -1 none
    int connection = 0;  // the session the open upload belongs to
    int heldUpload = -1; // an upload whose final answer waits for ReleaseFirmwareResult
    int32_t heldCode = 0;
};

// The reference stays valid only while the feature map keeps the slot, which owns the state.
FirmwareState& StateOf(RecorderSim::Impl& sim)
{
    std::lock_guard<std::mutex> g(sim.featureLock);
    std::shared_ptr<void>& slot = sim.featureState["firmware"];
    if (!slot)
        slot = std::make_shared<FirmwareState>();
    return *static_cast<FirmwareState*>(slot.get());
}

// An upload of an earlier session is not continued by this one.
void FollowSession(FirmwareState& st, int connection)
{
    // The caller holds st.lock. Dropping the held upload too means its final answer can no longer
    // be released into the new session.
    if (st.connection != connection)
    {
        st.connection = connection;
        st.open = -1;
        st.heldUpload = -1;
    }
}

template <class T> T AnswerAt(const std::vector<T>& answers, size_t index)
{
    return index < answers.size() ? answers[index] : T(0);
}

// The final answer of an upload whose data arrived whole: FW_UPDATE_DONE (code 0) or FW_UPDATE_FAIL.
void SendFinal(RecorderSim::Impl& sim, int32_t code)
{
    if (code == 0)
        sim.SendAck(FW_UPDATE_DONE);
    else
        sim.Send(FW_UPDATE_FAIL, BuildNack(code));
}

void HandleUpdateRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s)
{
    FirmwareState& st = StateOf(sim);
    FirmwareUpload up;
    up.request = rec.payload;
    // A shorter payload is still recorded, with type -1, time 0 and no name.
    if (rec.payload.size() >= sizeof(FwUpdateReq))
    {
        up.time = LoadWord(rec.payload.data() + 4);
        up.type = rec.payload[16];
        up.name = FieldText(rec.payload.data() + 21, 32);
    }
    int32_t answer = 0;
    {
        std::lock_guard<std::mutex> g(st.lock);
        FollowSession(st, rec.connection);
        answer = AnswerAt(s.firmware.updateAnswers, st.updateRequests++);
        // A payload of the wrong size is refused even where the script accepts, and it has already
        // used up one entry of the script's answers.
        if (answer == 0 && rec.payload.size() != sizeof(FwUpdateReq))
            answer = 1; // not a request the recorder can read
        up.answer = answer;
        st.got.uploads.push_back(up);
        // Each request replaces the open upload, and a refused one closes it, so data that follows
        // counts as stray.
        st.open = answer == 0 ? int(st.got.uploads.size() - 1) : -1;
    }
    st.cv.notify_all();
    if (answer == 0)
        sim.SendAck(FW_UPDATE_ACK);
    else
        sim.Send(FW_UPDATE_NACK, BuildNack(answer));
}

void HandleData(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s)
{
    FirmwareState& st = StateOf(sim);
    int32_t result = 0;
    bool bFinished = false;
    bool bHold = false;
    {
        std::lock_guard<std::mutex> g(st.lock);
        FollowSession(st, rec.connection);
        // Only counted; the bytes are still added to an open upload.
        if (rec.payload.size() > FW_CHUNK_SIZE)
            ++st.got.oversizePackets;
        if (st.open < 0)
        {
            ++st.got.strayPackets;
            return;
        }
        FirmwareUpload& up = st.got.uploads[size_t(st.open)];
        up.image.insert(up.image.end(), rec.payload.begin(), rec.payload.end());
        up.packetSizes.push_back(rec.payload.size());
        if (!rec.lastFragment())
            return;
        up.complete = true;
        bFinished = true;
        // The counter moves when an upload's last packet arrives, so an upload that was accepted
        // but never finished uses up no entry of resultAnswers.
        result = AnswerAt(s.firmware.resultAnswers, st.acceptedUploads++);
        if (result > 0)
        {
            up.result = "rx-fail";
        }
        else if (s.firmware.holdResult)
        {
            bHold = true;
            st.heldUpload = st.open;
            // Stored as the code to send: a scripted -3 becomes FW_UPDATE_FAIL with code 3, and 0
            // stays success.
            st.heldCode = -result;
        }
        else
        {
            up.result = result == 0 ? "done" : "update-fail";
        }
        // Kept even while the final answer is held; a failed upload leaves the type's earlier
        // image in place.
        if (result == 0)
            st.got.images[up.type] = up.image;
        st.open = -1;
    }
    st.cv.notify_all();
    if (!bFinished)
        return;
    if (result > 0)
    {
        sim.Send(FW_DATA_RX_FAIL, BuildNack(result));
        return;
    }
    sim.SendAck(FW_DATA_RX_DONE);
    if (!bHold)
        SendFinal(sim, -result);
}

} // namespace

bool HandleFirmwareRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* /*pKeep*/)
{
    switch (rec.command)
    {
    case FW_UPDATE_REQ:
        HandleUpdateRequest(sim, rec, s);
        return true;
    case FW_DATA:
        HandleData(sim, rec, s);
        return true;
    default:
        return false;
    }
}

FirmwareReceived RecorderSim::Firmware() const
{
    if (!m_impl)
        return {};
    FirmwareState& st = StateOf(*m_impl);
    std::lock_guard<std::mutex> g(st.lock);
    return st.got;
}

// Counts over the simulator's whole life, not from the call: refused requests and uploads with a
// result. A held upload counts only once it is released, so waiting for it before then runs into
// the timeout.
bool RecorderSim::WaitForFirmware(size_t ended, std::chrono::milliseconds timeout) const
{
    if (!m_impl)
        return false;
    FirmwareState& st = StateOf(*m_impl);
    std::unique_lock<std::mutex> lk(st.lock);
    return st.cv.wait_for(lk, timeout,
                          [&]
                          {
                              size_t n = 0;
                              for (const FirmwareUpload& up : st.got.uploads)
                                  n += (up.answer != 0 || !up.result.empty()) ? 1 : 0;
                              return n >= ended;
                          });
}

bool RecorderSim::ReleaseFirmwareResult()
{
    if (!m_impl)
        return false;
    FirmwareState& st = StateOf(*m_impl);
    int32_t code = 0;
    {
        std::lock_guard<std::mutex> g(st.lock);
        if (st.heldUpload < 0)
            return false;
        code = st.heldCode;
        FirmwareUpload& up = st.got.uploads[size_t(st.heldUpload)];
        up.result = code == 0 ? "done" : "update-fail";
        // Cleared under the lock, so a second call finds nothing held and cannot send the answer
        // twice.
        st.heldUpload = -1;
    }
    st.cv.notify_all();
    SendFinal(*m_impl, code);
    return true;
}

// Builds a 64-byte header with big-endian numbers, followed by nData bytes that depend only on
// buildTime, so equal arguments give equal files.
std::vector<uint8_t> FirmwareImageFile(const std::string& name, uint32_t buildTime, size_t nData)
{
    std::vector<uint8_t> file(64 + nData, 0);
    auto put = [&file](size_t at, uint32_t x)
    {
        for (int i = 0; i < 4; ++i)
            file[at + size_t(i)] = uint8_t(x >> (24 - 8 * i));
    };
    uint32_t x = buildTime;
    for (size_t i = 64; i < file.size(); ++i)
    {
        x = x * 1664525u + 1013904223u;
        file[i] = uint8_t(x >> 24);
    }
    put(0, 0x27051956u);
    put(8, buildTime);
    put(12, uint32_t(nData));
    put(24, SimCrc32(file.data() + 64, nData));
    file[28] = 5; // Linux
    file[29] = 2; // ARM
    file[30] = 2; // kernel-type image
    // At most 31 characters are copied, so the 32-byte name field keeps a closing zero.
    std::memcpy(file.data() + 32, name.data(), std::min<size_t>(name.size(), 31));
    // Has to come last: the sum covers the finished header with its own field, at 4, still zero.
    put(4, SimCrc32(file.data(), 64));
    return file;
}

// True means that the line was this command, even when it failed; the failure is told by error.
bool RunFirmwareCommand(const RecorderSim& sim, const std::string& line, std::string& reply,
                        std::string& error)
{
    std::istringstream in(line);
    std::string cmd, path;
    in >> cmd;
    if (cmd != "firmware")
        return false;
    std::getline(in >> std::ws, path);
    if (path.empty())
        return error = "usage: firmware PATH (a firmware image file of the recorder's application)", true;
    const char* home = std::getenv("HOME");
    // Only the tilde is replaced and the slash stays: "~/a.img" becomes HOME followed by "/a.img".
    if (path.rfind("~/", 0) == 0 && home != nullptr)
        path = std::string(home) + path.substr(1);
    const auto& components = sim.config().hello.firmware;
    const auto app = std::find_if(components.begin(), components.end(),
                                  [](const auto& c) { return c.first.find("APP") != std::string::npos; });
    if (app == components.end())
        return error = "the recorder has no application component", true;
    const std::vector<uint8_t> file = FirmwareImageFile(app->first, app->second + 86400u, 64 * 1024);
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    out.close();
    // Checked after close, so a failed open, write or final flush is reported here, as is a folder
    // that could not be created.
    if (!out)
        return error = "cannot write " + path, true;
    reply = "firmware image of " + app->first + " written to " + path;
    return true;
}

} // namespace zrsim
