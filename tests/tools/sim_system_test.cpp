// The simulated recorder's system records: the scripted account tables, language lists (with gaps, longer
// than the client's list popup), PTZ and keyboard protocol tables and DST presets in the records sent after
// log-in, and the system fields of the generated setup records.
#include "recorder_sim.h"
#include "sim_records.h"
#include "sim_setup_fixtures.h"
#include "sim_system.h"

#include "link/protocol.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zrsim;
namespace fmt = zrsim::setupfmt;

namespace
{
const std::vector<uint8_t>* Find(const std::vector<Message>& out, uint16_t command)
{
    for (const Message& m : out)
        if (m.first == command)
            return &m.second;
    return nullptr;
}
std::string Text(const std::vector<uint8_t>& v, size_t off, size_t width)
{
    return std::string(reinterpret_cast<const char*>(&v[off]), strnlen(reinterpret_cast<const char*>(&v[off]), width));
}
// The generated setup record of a format version.
std::vector<uint8_t> RecordOf(uint8_t major, uint8_t minor)
{
    SetupFixtureSpec spec;
    spec.major = major;
    spec.minor = minor;
    return MakeSetupFixture(spec);
}
} // namespace

TEST(SimSystem, TheLogInRecordsCarryTheScriptedTables)
{
    SimConfig config;
    Script script;
    script.sendRightChange2 = true;
    script.system.languageNumbers = LanguageNumbersWithGaps();
    script.system.languageNames = LongLanguageNames(40);
    script.system.dstPresets = {SimDstPreset{}, SimDstPreset{{3, 1, 0, 1, 0}, {10, 4, 0, 2, 0}}};
    script.system.accounts = SampleAccounts(27);
    const std::vector<Message> out = BuildLoginRecords(config, script, 1000);

    const auto* info = Find(out, SYS_ETC_INFO);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->size(), sizeof(SysEtcInfo));
    EXPECT_EQ(std::vector<uint8_t>(info->begin(), info->begin() + 7), (std::vector<uint8_t>{1, 0, 3, 0, 4, 13, 0}));

    const auto* ex = Find(out, SYS_ETC_INFO_EX);
    ASSERT_NE(ex, nullptr);
    ASSERT_EQ(ex->size(), sizeof(SysEtcInfoEx));
    EXPECT_EQ(Text(*ex, 0, 16), "ENGLISH");
    EXPECT_EQ(Text(*ex, 16 * 6, 16), "") << "a gap";
    EXPECT_EQ(Text(*ex, 16 * 39, 16), "Language 39");
    EXPECT_EQ(Text(*ex, 16 * 40, 16), "");
    int named = 0;
    for (int i = 0; i < 64; ++i)
        named += Text(*ex, 16 * size_t(i), 16).empty() ? 0 : 1;
    EXPECT_GT(named, 31) << "longer than the list popup's 31 labels";

    const auto* dst = Find(out, DST_INFO);
    ASSERT_NE(dst, nullptr);
    ASSERT_EQ(dst->size(), sizeof(DstInfo));
    EXPECT_EQ((*dst)[3], 2);
    EXPECT_EQ((*dst)[4 + 12], 3);
    EXPECT_EQ((*dst)[4 + 12 + 5], 10);

    const auto* rc = Find(out, RIGHT_CHANGE);
    const auto* rc2 = Find(out, RIGHT_CHANGE2);
    ASSERT_NE(rc, nullptr);
    ASSERT_NE(rc2, nullptr);
    EXPECT_EQ(Text(*rc, offsetof(RightChange, m_szName), 32), "ADMIN");
    EXPECT_EQ(Text(*rc, offsetof(RightChange, m_szName) + 32 * 7, 32), "USER7");
    EXPECT_EQ(Text(*rc2, offsetof(RightChange2, m_szName), 32), "USER6") << "RIGHT_CHANGE2 starts at account 6";
    EXPECT_EQ(Text(*rc2, offsetof(RightChange2, m_szPassword) + 32 * 20, 32), "1026");
    EXPECT_EQ(Text(*rc2, offsetof(RightChange2, m_szName) + 32 * 21, 32), "");
}

TEST(SimSystem, GeneratedRecordsHoldTheAccountsOfTheirLayout)
{
    SetupFixtureSpec old;
    old.major = 2;
    old.minor = 4;
    std::vector<uint8_t> r = MakeSetupFixture(old);
    EXPECT_EQ(Text(r, fmt::kUserNameV1, 32), "ADMIN");
    EXPECT_EQ(Text(r, fmt::kUserNameV1 + 32 * 4, 32), "USER4");

    SetupFixtureSpec now;
    r = MakeSetupFixture(now); // 3.19: 27 accounts
    EXPECT_EQ(Text(r, fmt::kUserName + 32, 32), "MANAGER");
    EXPECT_EQ(Text(r, fmt::kUserName + 32 * 4, 32), "") << "a deleted name";
    EXPECT_EQ(Text(r, fmt::kUserPassword + 32 * 4, 32), "1004") << "keeps its password";
    EXPECT_EQ(Text(r, fmt::kUserNameEx + 32 * 20, 32), "USER26");
    EXPECT_EQ(r[fmt::kDstMode], 1);

    now.minor = 8;
    r = MakeSetupFixture(now); // 3.8: 6 accounts, the rest of the tables as the pattern left it
    EXPECT_EQ(Text(r, fmt::kUserName + 32 * 5, 32), "USER5");
    EXPECT_NE(Text(r, fmt::kUserNameEx, 32), "USER6");
}

// A recorder names the languages of its own menus: unless a test scripts other lists, both records carry the
// same languages at the same positions, the language position of the generated setup records among them.
// A list scripted empty stays empty.
TEST(SimSystem, TheRecorderNamesItsLanguagesAndTheRecordsLanguageIsOneOfThem)
{
    static const char* const kBuiltIn[14] = {"",          "English", "Chinese",    "French",  "German",
                                             "Italian",   "Dutch",   "Russian",    "Polish",  "Spanish",
                                             "Hungarian", "Slovak",  "Portuguese", "Japanese"};
    SimConfig config;
    Script script;
    const std::vector<Message> out = BuildLoginRecords(config, script, 1000);
    const auto* info = Find(out, SYS_ETC_INFO);
    const auto* ex = Find(out, SYS_ETC_INFO_EX);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(ex, nullptr);
    int named = 0;
    for (size_t i = 0; i < 64; ++i)
    {
        const uint8_t n = (*info)[i];
        const std::string name = Text(*ex, 16 * i, 16);
        ASSERT_LE(n, 13) << "position " << i;
        EXPECT_EQ(name.empty(), n == 0) << "position " << i << ": both lists name it or neither";
        if (n == 2)
        {
            EXPECT_EQ(name, "S.Chinese");
        }
        else if (n != 0)
        {
            EXPECT_EQ(name, kBuiltIn[n]) << "position " << i;
        }
        named += n != 0 ? 1 : 0;
    }
    EXPECT_GT(named, 1);
    const size_t position = MakeSetupFixture(SetupFixtureSpec{})[fmt::kLanguage];
    ASSERT_LT(position, 64u);
    EXPECT_EQ(Text(*ex, 16 * position, 16), "German") << "the generated records' language";
    EXPECT_EQ((*info)[position], 4);

    script.system.languageNumbers.clear();
    script.system.languageNames.clear();
    const std::vector<Message> none = BuildLoginRecords(config, script, 1000);
    const std::vector<uint8_t>& noNumbers = *Find(none, SYS_ETC_INFO);
    EXPECT_EQ(std::vector<uint8_t>(noNumbers.begin(), noNumbers.begin() + 64), std::vector<uint8_t>(64, 0));
    EXPECT_EQ(Text(*Find(none, SYS_ETC_INFO_EX), 0, 16), "");
}

// The PTZ cameras and keyboards a recorder drives: unless a test scripts other tables, both records list the
// same protocols in the same rows, SYS_ETC_INFO by the numbers of the names the client knows and
// SYS_ETC_INFO_EX by those names, each row with the same count of baud rates (1 to 6), the offered rows
// first (a client without SYS_ETC_INFO_EX takes its list position for the row). The generated setup
// records' cameras and keyboard are on protocols and baud rates of these tables. Tables scripted empty are
// sent empty, the languages kept.
TEST(SimSystem, TheRecorderListsItsPtzAndKeyboardProtocolsWithTheirBaudRatesInBothRecords)
{
    static const char* const kPtz[7] = {"",         "Pelco-P",  "Pelco-D", "Vista PD",
                                        "Dongyang", "TKC-5500", "Vitek"};
    static const char* const kKeyboard[3] = {"", "TKC-5500", "Vista KBD"};
    struct Table
    {
        const char* what;
        size_t numbers; // SYS_ETC_INFO: name number and baud count of row k at +2k, +2k + 1
        size_t names;   // SYS_ETC_INFO_EX: name of row k at +16k
        size_t counts;  // SYS_ETC_INFO_EX: baud count of row k at +k
        const char* const* builtIn;
        uint8_t nBuiltIn;
    };
    const Table tables[2] = {{"PTZ", 64, 1024, 2048, kPtz, 6}, {"keyboard", 192, 2112, 3136, kKeyboard, 2}};
    SimConfig config;
    Script script;
    const std::vector<Message> out = BuildLoginRecords(config, script, 1000);
    const std::vector<uint8_t>& info = *Find(out, SYS_ETC_INFO);
    const std::vector<uint8_t>& ex = *Find(out, SYS_ETC_INFO_EX);
    std::vector<std::string> offered[2];
    for (int t = 0; t < 2; ++t)
    {
        const Table& table = tables[t];
        for (size_t k = 0; k < 64; ++k)
        {
            SCOPED_TRACE(std::string(table.what) + " protocol " + std::to_string(k));
            const uint8_t n = info[table.numbers + 2 * k];
            const uint8_t bauds = info[table.numbers + 2 * k + 1];
            ASSERT_LE(n, table.nBuiltIn);
            EXPECT_EQ(Text(ex, table.names + 16 * k, 16), table.builtIn[n])
                << "both records name it or neither";
            EXPECT_EQ(ex[table.counts + k], bauds);
            if (n == 0)
            {
                EXPECT_EQ(bauds, 0);
                continue;
            }
            EXPECT_EQ(offered[t].size(), k) << "an offered row after a row not offered";
            EXPECT_GE(bauds, 1);
            EXPECT_LE(bauds, 6);
            offered[t].emplace_back(table.builtIn[n]);
        }
    }
    EXPECT_EQ(offered[0],
              (std::vector<std::string>{"Pelco-P", "Pelco-D", "Vista PD", "Dongyang", "TKC-5500", "Vitek"}));
    EXPECT_EQ(offered[1], (std::vector<std::string>{"TKC-5500", "Vista KBD"}));
    EXPECT_EQ(Text(ex, 0, 16), "English") << "the languages beside the tables";

    for (auto [major, minor] : SetupFixtureVersions())
    {
        SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor));
        const std::vector<uint8_t> r = RecordOf(major, minor);
        for (size_t ch = 0; ch < 16; ++ch)
        {
            const size_t p = r[fmt::kPtzProtocol + ch];
            ASSERT_LT(p, offered[0].size()) << "channel " << ch;
            EXPECT_LT(r[fmt::kPtzBaud + ch], info[64 + 2 * p + 1]) << "channel " << ch;
        }
        const size_t kbd = r[fmt::kKbdProtocol];
        ASSERT_LT(kbd, offered[1].size());
        EXPECT_LT(r[fmt::kKbdBaud], info[192 + 2 * kbd + 1]);
    }

    script.system.protocols = {};
    const std::vector<Message> none = BuildLoginRecords(config, script, 1000);
    const std::vector<uint8_t>& noInfo = *Find(none, SYS_ETC_INFO);
    const std::vector<uint8_t>& noEx = *Find(none, SYS_ETC_INFO_EX);
    EXPECT_EQ(std::vector<uint8_t>(noInfo.begin() + 64, noInfo.end()), std::vector<uint8_t>(256, 0));
    EXPECT_EQ(std::vector<uint8_t>(noEx.begin() + 1024, noEx.end()), std::vector<uint8_t>(2176, 0));
    EXPECT_EQ((std::vector<uint8_t>(noInfo.begin(), noInfo.begin() + 64)),
              (std::vector<uint8_t>(info.begin(), info.begin() + 64)));
    EXPECT_EQ(Text(noEx, 0, 16), "English");
}

// A recorder's own menus set the System choices of its setup record, so a generated record of every version
// holds in each of them a value of its list: the time server's mode (SNTP only from 3.5) and kind, the time
// zone's city, the auto-delete days, the smart page's switches and value, the ETC switch, the alarm timer's
// mode and the key switch with its input, the basic choices and the own DST rule. The time server is on
// and named, so its page shows every row.
TEST(SimSystem, GeneratedRecordsHoldEverySystemChoiceInsideItsList)
{
    struct Choice
    {
        const char* what;
        size_t offset;
        int most;
    };
    for (auto [major, minor] : SetupFixtureVersions())
    {
        SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor));
        const std::vector<uint8_t> r = RecordOf(major, minor);
        const bool sntp = major > 3 || (major == 3 && minor >= 5);
        const Choice choices[] = {
            {"time server mode", fmt::kNtpMode, sntp ? 2 : 1},
            {"time server kind", fmt::kNtpKind, 2},
            {"city", fmt::kCity, 24},
            {"city of an older record", fmt::kCityOld, 24},
            {"auto-delete days", fmt::kAutoDeleteDays, 99},
            {"smart switch", fmt::kSmart, 1},
            {"smart value", fmt::kSmart + 1, 99},
            {"smart notices", fmt::kSmart + 2, 1},
            {"ETC switch", fmt::kEtcSwitch, 1},
            {"alarm timer mode", fmt::kAlarmTimerMode, 2},
            {"key switch", fmt::kKeySwitchMode, 1},
            {"key switch input (of the fewest inputs offered)", fmt::kKeySwitchInput, 3},
            {"date format", fmt::kDateFormat, 2},
            {"video system", 2, 1},
            {"ID number", 3, 15},
            {"resolution mode", fmt::kResMode, 5},
            {"level", fmt::kLevel + 3, 3},
            {"DST mode", fmt::kDstMode, 29},
            {"DST rule form", fmt::kDstRule, 1},
        };
        for (const Choice& c : choices)
            EXPECT_LE(r[c.offset], c.most) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(r.begin() + long(fmt::kLevel), r.begin() + long(fmt::kLevel) + 3),
                  std::vector<uint8_t>(3, 0))
            << "the level's high bytes";
        EXPECT_NE(r[fmt::kNtpMode], 0) << "the time server is on";
        EXPECT_EQ(r[fmt::kNtpKind], 1) << "a server of its own name";
        EXPECT_FALSE(Text(r, fmt::kNtpServer, 32).empty());
        EXPECT_NE(r[fmt::kCity], 0);
        EXPECT_NE(r[fmt::kCityOld], 0);
    }
}
