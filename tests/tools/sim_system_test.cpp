// The simulated recorder's system records: the scripted account tables, language lists (with gaps, longer
// than the client's list popup) and DST presets in the records sent after log-in, and the system fields of
// the generated setup records.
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
            EXPECT_EQ(name, "S.Chinese");
        else if (n != 0)
            EXPECT_EQ(name, kBuiltIn[n]) << "position " << i;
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
    EXPECT_EQ(*Find(none, SYS_ETC_INFO), std::vector<uint8_t>(sizeof(SysEtcInfo), 0));
    EXPECT_EQ(Text(*Find(none, SYS_ETC_INFO_EX), 0, 16), "");
}
