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

// Cuts the name to 15 bytes so that the last byte of its 16-byte slot keeps the zero the payload
// was created with, which ends the text. There is no bounds check, so the caller must pass an
// offset whose slot lies inside v.
void PutName(std::vector<uint8_t>& v, size_t off, const std::string& name)
{
    const size_t n = std::min(name.size(), size_t(15));
    std::memcpy(v.data() + off, name.data(), n);
}

// The names of the built-in name numbers 1..6 (PTZ) and 1..2 (keyboard).
const char* const kPtzNames[6] = {"Pelco-P", "Pelco-D", "Vista PD", "Dongyang", "TKC-5500", "Vitek"};
const char* const kKeyboardNames[2] = {"TKC-5500", "Vista KBD"};

// Row k of each table is built-in name k + 1 with the k-th count.
ProtocolTables BuiltInNamesWith(const uint8_t (&ptzBauds)[6], const uint8_t (&keyboardBauds)[2])
{
    ProtocolTables t;
    for (size_t i = 0; i < 6; ++i)
        t.ptz.push_back({uint8_t(i + 1), kPtzNames[i], ptzBauds[i]});
    for (size_t i = 0; i < 2; ++i)
        t.keyboard.push_back({uint8_t(i + 1), kKeyboardNames[i], keyboardBauds[i]});
    return t;
}
} // namespace

// Number and baud count lie side by side, so PTZ row 2 goes to bytes 68 and 69. 64 PTZ rows fill
// bytes 64..191 and 64 keyboard rows fill 192..319, exactly to the end; bytes 0..63 stay zero
// here.
std::vector<uint8_t> SysEtcInfoPayload(const ProtocolTables& tables)
{
    std::vector<uint8_t> v(kEtcSize, 0);
    // The cap matters: a row 64 would land on byte 192, the first keyboard row.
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

// Unlike the numbers, the counts stand in their own block behind the names: 64 names of 16 bytes
// run from 1024 to 2047, their counts from 2048 to 2111. Bytes 0..1023 are left zero.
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

ProtocolTables RecorderProtocolTables()
{
    return BuiltInNamesWith({4, 3, 3, 4, 5, 3}, {4, 3});
}

ProtocolTables BuiltInProtocolTables()
{
    return BuiltInNamesWith({6, 5, 4, 3, 2, 1}, {3, 2});
}

ProtocolTables NamedProtocolTables(int nPtz, bool bGaps)
{
    ProtocolTables t;
    // A zero or negative nPtz gives no PTZ rows, and more than 64 is cut to 64.
    for (int k = 0; k < std::min(nPtz, int(kRows)); ++k)
    {
        ProtocolRow row;
        row.bauds = uint8_t(1 + k % 6);
        // With gaps, rows 1, 4, 7 and so on keep an empty name but still carry their baud count.
        // The numbering follows the row, so PTZ-01 is followed by PTZ-03.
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
