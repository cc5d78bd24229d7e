// The recorder's PTZ and keyboard protocol tables as SYS_ETC_INFO (320 bytes) and SYS_ETC_INFO_EX (3,200
// bytes) carry them: the tables the recorder sends after log-in, and for the PTZ setup and controller pages'
// tests built-in name numbers, named tables with gaps, long lists (up to 64) and damaged counts.
//
// SYS_ETC_INFO: protocol k (0..63) at +64 + 2k (name number, 0 = not offered) and +65 + 2k (baud count);
// keyboard protocol k at +192 + 2k and +193 + 2k. SYS_ETC_INFO_EX: PTZ names at +1024 + 16k (text ended by
// a zero byte, empty = not offered), their baud counts at +2048 + k; keyboard names at +2112 + 16k, counts
// at +3136 + k.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zrsim
{

struct ProtocolRow
{
    uint8_t number = 0; // the built-in name's number (SYS_ETC_INFO); 0 = not offered
    std::string name;   // the name (SYS_ETC_INFO_EX); empty = not offered
    uint8_t bauds = 0;  // how many baud rates the protocol allows
};

struct ProtocolTables
{
    std::vector<ProtocolRow> ptz;      // row k is protocol k (at most 64 rows are written)
    std::vector<ProtocolRow> keyboard; // row k is keyboard protocol k
};

std::vector<uint8_t> SysEtcInfoPayload(const ProtocolTables& tables);
std::vector<uint8_t> SysEtcInfoExPayload(const ProtocolTables& tables);

// The protocols the recorder drives, as it lists them after log-in when nothing else is scripted: the six PTZ
// protocols of the built-in names, protocol k being name number k + 1 (Pelco-P, Pelco-D, Vista PD, Dongyang,
// TKC-5500, Vitek, with 4, 3, 3, 4, 5 and 3 baud rates), and the two keyboards (TKC-5500 with 4, Vista KBD
// with 3). Every row has its number, its name and its count, so both records list the same protocols.
ProtocolTables RecorderProtocolTables();
// The six built-in PTZ names (numbers 1..6, with 6, 5, 4, 3, 2, 1 baud rates) and the two keyboard names
// (numbers 1 and 2, with 3 and 2 baud rates); the names are those numbers' texts.
ProtocolTables BuiltInProtocolTables();
// nPtz named PTZ protocols "PTZ-01".."PTZ-nn" (every third one not offered when bGaps), baud counts cycling
// 1..6; three keyboard protocols "KBD-A", (gap), "KBD-C" with 4 and 2 baud rates.
ProtocolTables NamedProtocolTables(int nPtz, bool bGaps);

} // namespace zrsim
