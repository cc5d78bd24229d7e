// The simulated recorder's control requests (recording, reboot, relays; PTZ is sim_ptz.cpp), the records it
// sends on command (account tables, recording state, alarms), and what tests read and set of its records.
#include "sim_session.h"

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace zrsim
{

namespace
{

// The BYE48 reason of a recorder that goes down to restart, and the time from it to the link's end.
constexpr uint32_t kByeRestarting = 35;
constexpr std::chrono::milliseconds kGoingDown{500};

void PutName(std::vector<uint8_t>& v, size_t at, const std::string& text)
{
    std::memcpy(v.data() + at, text.data(), std::min<size_t>(text.size(), 32));
}

// An account table of `accounts` accounts: the user at `account` (-1 nowhere) with the rights, others
// empty.
std::vector<uint8_t> BuildAccountTable(const SimConfig& cfg, const std::array<uint8_t, 9>& rights, int accounts,
                                       int account, size_t namesAt, size_t passwordsAt, size_t total)
{
    std::vector<uint8_t> v(total, 0);
    if (account >= 0 && account < accounts)
    {
        for (int r = 0; r < RIGHT_ROWS; ++r)
            v[size_t(r * accounts + account)] = rights[size_t(r)];
        PutName(v, namesAt + 32 * size_t(account), Lower(cfg.user));
        PutName(v, passwordsAt + 32 * size_t(account), Lower(cfg.password));
    }
    return v;
}

// "N on|off" with N from lo to hi.
bool ReadNumberAndSwitch(std::istringstream& in, int lo, int hi, int* pN, bool* pOn)
{
    std::string state;
    *pN = lo - 1;
    in >> *pN >> state;
    *pOn = state == "on";
    return *pN >= lo && *pN <= hi && (state == "on" || state == "off");
}

} // namespace

bool HandleControlRequest(RecorderSim::Impl& sim, const RequestRecord& rec, const Script& s, bool* pKeep)
{
    switch (rec.command)
    {
    case REC_ON_REQ:
        sim.SendU32(REC_ON_ACK, s.recOnState);
        return true;
    case REC_OFF_REQ:
        sim.SendU32(REC_OFF_ACK, s.recOffState);
        return true;
    case REBOOT_REQ:
        sim.SendAck(REBOOT_ACK);
        if (s.restartOnReboot)
        {
            // It says why it goes, and goes a moment later, as its services stop.
            sim.Send(BYE48, BuildNack(kByeRestarting));
            std::this_thread::sleep_for(kGoingDown);
            *pKeep = false;
        }
        return true;
    case SET_DB_UPDATABLE_EX:
    {
        if (rec.payload.size() != sizeof(DbUpdatable))
        {
            sim.Send(SET_DB_UPDATABLE_NACK, BuildNack(1));
            return true;
        }
        std::vector<uint8_t> relays;
        {
            std::lock_guard<std::mutex> g(sim.recordLock);
            sim.relays = rec.payload;
            relays = sim.relays;
        }
        sim.SendAck(SET_DB_UPDATABLE_ACK);
        // The recorder tells every client the relays it now has.
        sim.Send(DB_UPDATABLE, relays);
        return true;
    }
    default:
        return false;
    }
}

bool RecorderSim::SendRightChange(const std::array<uint8_t, 9>& rights, int slot, size_t size)
{
    std::vector<uint8_t> v = BuildAccountTable(m_config, rights, 8, slot, offsetof(RightChange, m_szName),
                                               offsetof(RightChange, m_szPassword), sizeof(RightChange));
    v.resize(size, 0);
    return SendMessage(RIGHT_CHANGE, v);
}

bool RecorderSim::SendRightChange2(const std::array<uint8_t, 9>& rights, int account, size_t size)
{
    std::vector<uint8_t> v = BuildAccountTable(m_config, rights, 50, account, offsetof(RightChange2, m_szName),
                                               offsetof(RightChange2, m_szPassword), sizeof(RightChange2));
    v.resize(size, 0);
    return SendMessage(RIGHT_CHANGE2, v);
}

bool RecorderSim::SetUserRight(int row, bool allowed)
{
    if (row < 0 || row >= RIGHT_ROWS || !m_impl)
        return false;
    std::array<uint8_t, 9> rights;
    int slot;
    {
        std::lock_guard<std::mutex> g(m_impl->scriptLock);
        m_impl->script.rights[size_t(row)] = allowed ? 1 : 0;
        rights = m_impl->script.rights;
        slot = m_impl->script.accountSlot;
    }
    return SendRightChange(rights, slot);
}

bool RecorderSim::SetNetLiveRight(int channel, bool allowed)
{
    if (channel < 0 || channel >= 16 || !m_impl)
        return false;
    uint16_t channels;
    int slot;
    {
        std::lock_guard<std::mutex> g(m_impl->scriptLock);
        const uint16_t bit = uint16_t(1u << channel);
        m_impl->script.netLive =
            allowed ? uint16_t(m_impl->script.netLive | bit) : uint16_t(m_impl->script.netLive & ~bit);
        channels = m_impl->script.netLive;
        slot = m_impl->script.accountSlot;
    }
    return SendMessage(NETLIVE_CH_CHANGE, BuildNetLiveChange(slot, channels));
}

bool RecorderSim::SendRecStatus(uint32_t state, size_t size)
{
    std::vector<uint8_t> v(std::max<size_t>(size, 8), 0);
    StoreWord(v.data() + 4, state);
    v.resize(size);
    return SendMessage(REC_STATUS, v);
}

bool RecorderSim::SendAlarm()
{
    std::vector<uint8_t> v(ALARM_NOTICE_SIZE, 0);
    StoreWord(v.data(), 1);
    return SendMessage(ALARM_NOTICE, v);
}

std::vector<uint8_t> RecorderSim::SetupRecord() const
{
    if (!m_impl)
        return {};
    std::lock_guard<std::mutex> g(m_impl->recordLock);
    return m_impl->setupRecord;
}

void RecorderSim::SetSetupRecord(std::vector<uint8_t> record)
{
    if (!m_impl)
        return;
    std::lock_guard<std::mutex> g(m_impl->recordLock);
    m_impl->setupRecord = std::move(record);
}

std::array<uint8_t, 4> RecorderSim::RelayStates() const
{
    std::array<uint8_t, 4> states{};
    if (!m_impl)
        return states;
    std::lock_guard<std::mutex> g(m_impl->recordLock);
    for (size_t i = 0; i < states.size() && i < m_impl->relays.size(); ++i)
        states[i] = m_impl->relays[i];
    return states;
}

bool RunNumberOrOffCommand(RecorderSim& sim, const std::string& line, const char* name,
                           int32_t& (*field)(Script&), const char* usage, std::string& error)
{
    std::istringstream in(line);
    std::string cmd, value;
    in >> cmd >> value;
    if (cmd != name)
        return false;
    long number = 0;
    if (value == "off")
        sim.UpdateScript([field](Script& s) { field(s) = -1; });
    else if (ReadSimNumber(value, 0, 0x7FFFFFFF, number))
        sim.UpdateScript([field, number](Script& s) { field(s) = int32_t(number); });
    else
        error = usage;
    return true;
}

bool RunRecordCommand(RecorderSim& sim, const std::string& line, std::string& error)
{
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    int n = 0;
    bool bOn = false;
    if (cmd == "rights")
    {
        if (!ReadNumberAndSwitch(in, 0, RIGHT_ROWS - 1, &n, &bOn))
            error = "usage: rights ROW on|off (ROW 0..8: record, setup, search, backup, PTZ, covert, log-in, "
                    "system, log-in)";
        else
            sim.SetUserRight(n, bOn);
        return true;
    }
    if (cmd == "netlive")
    {
        if (!ReadNumberAndSwitch(in, 1, 16, &n, &bOn))
            error = "usage: netlive CH on|off (CH 1..16: the account's right to watch the channel live)";
        else
            sim.SetNetLiveRight(n - 1, bOn);
        return true;
    }
    if (cmd == "alarm")
    {
        sim.SendAlarm();
        return true;
    }
    if (cmd == "rec")
    {
        std::string state;
        in >> state;
        if (state != "on" && state != "off")
            error = "usage: rec on|off";
        else
            sim.SendRecStatus(state == "on" ? 1 : 6);
        return true;
    }
    if (cmd == "relay")
    {
        if (!ReadNumberAndSwitch(in, 1, 4, &n, &bOn))
        {
            error = "usage: relay N on|off (N 1..4)";
            return true;
        }
        std::vector<uint8_t> relays(sizeof(DbUpdatable), 0);
        std::array<uint8_t, 4> states = sim.RelayStates();
        std::copy(states.begin(), states.end(), relays.begin());
        relays[size_t(n - 1)] = bOn ? 2 : 1;
        sim.SendMessage(DB_UPDATABLE, relays);
        return true;
    }
    return false;
}

} // namespace zrsim
