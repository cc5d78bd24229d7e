// The protocol tables of the recorder's system records.
#include "sim_system_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zrsim
{

namespace
{
constexpr size_t kEtcSize = 320;
constexpr size_t kEtcExSize = 3200;
constexpr size_t kRows = 64;

void PutName(std::vector<uint8_t>& v, size_t off, const std::string& name)
{
    const size_t n = std::min(name.size(), size_t(15));
    std::memcpy(v.data() + off, name.data(), n);
}
} // namespace

std::vector<uint8_t> SysEtcInfoPayload(const ProtocolTables& tables)
{
    std::vector<uint8_t> v(kEtcSize, 0);
    for (size_t k = 0; k < std::min(tables.ptz.size(), kRows); ++k)
    {
        v[64 + 2 * k] = tables.ptz[k].number;
        v[65 + 2 * k] = tables.ptz[k].bauds;
    }
    for (size_t k = 0; k < std::min(tables.keyboard.size(), kRows); ++k)
    {
        v[192 + 2 * k] = tables.keyboard[k].number;
        v[193 + 2 * k] = tables.keyboard[k].bauds;
    }
    return v;
}

std::vector<uint8_t> SysEtcInfoExPayload(const ProtocolTables& tables)
{
    std::vector<uint8_t> v(kEtcExSize, 0);
    for (size_t k = 0; k < std::min(tables.ptz.size(), kRows); ++k)
    {
        PutName(v, 1024 + 16 * k, tables.ptz[k].name);
        v[2048 + k] = tables.ptz[k].bauds;
    }
    for (size_t k = 0; k < std::min(tables.keyboard.size(), kRows); ++k)
    {
        PutName(v, 2112 + 16 * k, tables.keyboard[k].name);
        v[3136 + k] = tables.keyboard[k].bauds;
    }
    return v;
}

ProtocolTables BuiltInProtocolTables()
{
    static const char* const kPtz[6] = {"Pelco-P", "Pelco-D", "Vista PD", "Dongyang", "TKC-5500", "Vitek"};
    ProtocolTables t;
    for (int i = 0; i < 6; ++i)
        t.ptz.push_back({uint8_t(i + 1), kPtz[i], uint8_t(6 - i)});
    t.keyboard.push_back({1, "TKC-5500", 3});
    t.keyboard.push_back({2, "Vista KBD", 2});
    return t;
}

ProtocolTables NamedProtocolTables(int nPtz, bool bGaps)
{
    ProtocolTables t;
    for (int k = 0; k < std::min(nPtz, int(kRows)); ++k)
    {
        ProtocolRow row;
        row.bauds = uint8_t(1 + k % 6);
        if (!(bGaps && k % 3 == 1))
        {
            char name[16];
            std::snprintf(name, sizeof name, "PTZ-%02d", k + 1);
            row.name = name;
        }
        t.ptz.push_back(row);
    }
    t.keyboard.push_back({0, "KBD-A", 4});
    t.keyboard.push_back({0, "", 0});
    t.keyboard.push_back({0, "KBD-C", 2});
    return t;
}

} // namespace zrsim
