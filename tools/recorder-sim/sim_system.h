// The recorder's system records as the simulated recorder sends them: the account tables (RIGHT_CHANGE,
// RIGHT_CHANGE2) of several accounts, the language list and the PTZ and keyboard protocol tables of
// SYS_ETC_INFO (numbers) and of SYS_ETC_INFO_EX (names), and the DST presets of DST_INFO; and the system
// fields of the generated setup records (accounts of each layout, language, DST rule, PTZ cameras and
// keyboard). Lists can have gaps and be longer than the client's list popup.
#pragma once

#include "sim_system_tables.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zrsim
{

struct SetupFixtureSpec;

struct SimAccount
{
    std::string name;     // stored as sent (the recorder keeps names as given)
    std::string password; // digits
    std::array<uint8_t, 9> rights{{1, 1, 1, 1, 1, 1, 1, 1, 1}};
};

// One DST preset: start month (0..11), week (0..4), weekday, hour, minute, then the same for the end.
struct SimDstPreset
{
    uint8_t start[5] = {2, 4, 0, 2, 0};
    uint8_t end[5] = {9, 4, 0, 3, 0};
};

// The languages of the recorder's own menus as a recorder names them when nothing else is scripted: eleven
// languages, the same at each position in both lists (English, French, German, Italian, Spanish, Portuguese,
// Dutch, Russian, Polish, Japanese, Chinese), so position 2 of the generated setup records is German.
std::vector<uint8_t> RecorderLanguageNumbers();
std::vector<std::string> RecorderLanguageNames();

struct SystemScript
{
    // SYS_ETC_INFO language numbers by list position (0 = empty position); empty: none.
    std::vector<uint8_t> languageNumbers = RecorderLanguageNumbers();
    // SYS_ETC_INFO_EX language names by list position ("" = empty position); empty: none.
    std::vector<std::string> languageNames = RecorderLanguageNames();
    // The PTZ and keyboard protocols both records list (numbers in SYS_ETC_INFO, names in SYS_ETC_INFO_EX,
    // baud counts in both); empty tables: none.
    ProtocolTables protocols = RecorderProtocolTables();
    // DST_INFO presets (at most 100).
    std::vector<SimDstPreset> dstPresets;
    // The recorder's accounts 0..55 (RIGHT_CHANGE holds 0..7, RIGHT_CHANGE2 6..55 as slots 0..49). Empty:
    // only the configured user, as Script::accountSlot says.
    std::vector<SimAccount> accounts;
};

// Payloads. SYS_ETC_INFO with the language numbers and the protocol tables' numbers and counts;
// SYS_ETC_INFO_EX with the language names and the tables' names and counts.
std::vector<uint8_t> BuildSysEtcInfo(const std::vector<uint8_t>& languageNumbers,
                                     const ProtocolTables& protocols = {});
std::vector<uint8_t> BuildSysEtcInfoEx(const std::vector<std::string>& languageNames,
                                       const ProtocolTables& protocols = {});
// The language names go to bytes 0..1,023 of a SYS_ETC_INFO_EX payload (16 bytes each, cut to 15).
void PutLanguageNames(std::vector<uint8_t>& sysEtcInfoEx, const std::vector<std::string>& names);
std::vector<uint8_t> BuildDstInfo(const std::vector<SimDstPreset>& presets);
std::vector<uint8_t> BuildRightChange(const std::vector<SimAccount>& accounts);
std::vector<uint8_t> BuildRightChange2(const std::vector<SimAccount>& accounts);

// Sample lists.
// Numbers with gaps: English, -, French, -, German, Japanese, then empty.
std::vector<uint8_t> LanguageNumbersWithGaps();
// n names (n up to 64): the recorder's spellings of known languages in mixed case, names the client does
// not know, and empty positions every seventh place.
std::vector<std::string> LongLanguageNames(int n);
// n accounts: "ADMIN" (all rights), "MANAGER", then "USER2"...; passwords "1000" + i.
std::vector<SimAccount> SampleAccounts(int n);

// The system fields of a generated setup record (network order): the accounts of the record's layout, the
// auto log-out choices and live-channel rights, the language, the basic values, an own DST rule, the PTZ
// cameras and keyboard on protocols and baud rates the recorder lists (`RecorderProtocolTables`), and the
// time server, city, auto-delete, smart, ETC and sensor choices inside their lists; with spec.quirks, values
// outside every list.
void WriteSystemFixture(std::vector<uint8_t>& record, const SetupFixtureSpec& spec);

namespace setupfmt
{
constexpr size_t kUserNameV1 = 2768;    // 5 x 32
constexpr size_t kUserPasswordV1 = 2928;
constexpr size_t kUserRight = 4524;     // [9][8]
constexpr size_t kUserName = 4596;      // 8 x 32
constexpr size_t kUserPassword = 4852;
constexpr size_t kAutoLogout = 5108;    // 8
constexpr size_t kAutoLogout2 = 5116;
constexpr size_t kArchivePassword = 5388; // 32
constexpr size_t kUserRightEx = 5424;   // [9][50]
constexpr size_t kUserNameEx = 5874;    // 50 x 32
constexpr size_t kUserPasswordEx = 7474;
constexpr size_t kAutoLogoutEx = 9074;  // 50
constexpr size_t kAutoLogout2Ex = 9124;
constexpr size_t kLiveChRight = 9176;   // [27][16]
constexpr size_t kUserRightExtra = 10108; // 27
constexpr size_t kLanguage = 2660;
constexpr size_t kDateFormat = 2661;
constexpr size_t kResMode = 2668;
constexpr size_t kLevel = 4452;          // u32 BE
constexpr size_t kBasicNumber = 10168;   // u32 BE
constexpr size_t kDstMode = 3204;
constexpr size_t kDstRule = 3205;
constexpr size_t kDstStart = 3206;       // month, week, weekday, day, hour, minute
constexpr size_t kDstEnd = 3212;
constexpr size_t kDstOffset = 3218;
constexpr size_t kDstChanged = 3220;
constexpr size_t kPtzId = 3108;       // 16
constexpr size_t kPtzProtocol = 3124; // 16
constexpr size_t kPtzBaud = 3140;     // 16
constexpr size_t kKbdId = 3156;
constexpr size_t kKbdProtocol = 3172;
constexpr size_t kKbdBaud = 3188;
constexpr size_t kAutoDeleteDays = 3104;
constexpr size_t kCityOld = 4040; // records before 2.1
constexpr size_t kCity = 4140;
constexpr size_t kNtpMode = 4141;
constexpr size_t kNtpKind = 4144;
constexpr size_t kNtpServerIp = 4180; // 4 bytes, the first first
constexpr size_t kNtpServer = 4184;   // 32
constexpr size_t kSmart = 4516;       // on/off, value 0..99, on/off
constexpr size_t kAlarmTimerMode = 10236;
constexpr size_t kKeySwitchMode = 10248;
constexpr size_t kKeySwitchInput = 10249;
constexpr size_t kEtcSwitch = 10287;
} // namespace setupfmt

} // namespace zrsim
