// The recorder's system records and the system fields of the generated setup records.
#include "sim_system.h"

#include "sim_setup_fixtures.h"

#include "link/protocol.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zrsim
{

namespace
{
using namespace setupfmt;

// Fills the account, clock, PTZ and option fields of a generated setup record and builds the
// messages that carry languages, daylight saving presets and account rights. WriteSystemFixture
// chooses the account layout by version and then writes at fixed offsets, so the record must have
// its full size beforehand. PutAccounts lays out accounts for the setup record and for the rights
// messages alike, so a change to it affects both.
void PutText(std::vector<uint8_t>& v, size_t off, size_t width, const std::string& s)
{
    std::fill(v.begin() + long(off), v.begin() + long(off + width), 0);
    std::memcpy(&v[off], s.data(), std::min(s.size(), width - 1));
}

void PutU32(std::vector<uint8_t>& v, size_t off, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        v[off + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// The rights, name and password blocks of one account table (rows of `stride` accounts).
void PutAccounts(std::vector<uint8_t>& v, size_t rights, size_t stride, size_t names, size_t passwords,
                 const std::vector<SimAccount>& accounts, size_t first, size_t count)
{
    // Ends at count or at the end of the list, whichever comes first; slots without an account
    // keep the bytes they had.
    for (size_t a = 0; a < count && first + a < accounts.size(); ++a)
    {
        const SimAccount& acc = accounts[first + a];
        // Rights are stored row by row, not account by account: with a stride of 8, row 1 of
        // account 2 is at offset 10.
        for (size_t r = 0; r < 9; ++r)
            v[rights + stride * r + a] = acc.rights[r];
        PutText(v, names + 32 * a, 32, acc.name);
        PutText(v, passwords + 32 * a, 32, acc.password);
    }
}

std::string Numbered(const char* format, int n)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

void WriteOldAccounts(std::vector<uint8_t>& r)
{
    for (int a = 0; a < 5; ++a)
    {
        PutText(r, kUserNameV1 + 32 * size_t(a), 32, a == 0 ? "ADMIN" : Numbered("USER%d", a));
        PutText(r, kUserPasswordV1 + 32 * size_t(a), 32, Numbered("%d", 1000 + a));
    }
}

void WriteAccounts(std::vector<uint8_t>& r, int count, bool quirks)
{
    std::vector<SimAccount> accounts = SampleAccounts(count);
    if (count > 4)
        accounts[4].name.clear(); // a deleted name: its password stays
    // The table is filled in a copy that starts with the record's own bytes, so unused slots still
    // hold the pattern when it is copied back.
    std::vector<uint8_t> head(r.begin() + long(kUserRight), r.begin() + long(kUserRight + sizeof(RightChange)));
    // Nine rows of 8 rights end at 72, and eight names of 32 bytes end at 328. Six accounts at
    // most go here although there is room for eight.
    PutAccounts(head, 0, 8, 72, 328, accounts, 0, std::min<size_t>(6, accounts.size()));
    std::copy(head.begin(), head.end(), r.begin() + long(kUserRight));
    if (accounts.size() > 6)
    {
        std::vector<uint8_t> tail(r.begin() + long(kUserRightEx),
                                  r.begin() + long(kUserRightEx + sizeof(RightChange2)));
        // The same layout with rows of 50: 9 * 50 = 450 and 450 + 50 * 32 = 2050. With 27
        // accounts, indexes 6 to 26 go here.
        PutAccounts(tail, 0, 50, 450, 2050, accounts, 6, accounts.size() - 6);
        std::copy(tail.begin(), tail.end(), r.begin() + long(kUserRightEx));
    }
    for (int u = 0; u < count; ++u)
    {
        // The first six accounts use one table and the rest a second one that starts again at 0,
        // so account 7 is at kAutoLogoutEx + 1.
        const size_t logout = u < 6 ? kAutoLogout + size_t(u) : kAutoLogoutEx + size_t(u - 6);
        const size_t logout2 = u < 6 ? kAutoLogout2 + size_t(u) : kAutoLogout2Ex + size_t(u - 6);
        r[logout] = uint8_t(u % 4);
        r[logout2] = uint8_t((u + 1) % 4);
        r[kUserRightExtra + size_t(u)] = uint8_t(u % 2);
        for (int ch = 0; ch < 16; ++ch)
            r[kLiveChRight + 16 * size_t(u) + size_t(ch)] = uint8_t((u + ch) % 2);
    }
    PutText(r, kArchivePassword, 32, "4321");
    if (quirks)
    {
        r[kUserRight + 8 * 8 + 1] = 5; // row 8 (on/off) of account 1
        // This value and the next two lie outside what the loop above writes: 9 against 0 to 3,
        // then 2 and 3 against 0 or 1.
        r[kAutoLogout + 2] = 9;
        r[kLiveChRight + 1] = 2;
        r[kUserRightExtra + 3] = 3;
    }
}

// Each channel's camera at address channel + 1 on one of the recorder's protocols in turn, at one of that
// protocol's baud rates; the keyboard at address 1 on the recorder's first keyboard protocol at its fastest.
void WritePtz(std::vector<uint8_t>& r)
{
    const ProtocolTables tables = RecorderProtocolTables();
    for (size_t ch = 0; ch < 16; ++ch)
    {
        // The address counts from 1, while protocol and baud rate are indexes from 0. With four
        // protocols, channel index 5 would get address 6 and protocol 1. The tables need at least
        // one protocol, and each protocol at least one baud rate, or the remainder divides by
        // zero.
        const size_t p = ch % tables.ptz.size();
        r[kPtzId + ch] = uint8_t(ch + 1);
        r[kPtzProtocol + ch] = uint8_t(p);
        r[kPtzBaud + ch] = uint8_t(ch % tables.ptz[p].bauds);
    }
    r[kKbdId] = 1;
    r[kKbdProtocol] = 0;
    r[kKbdBaud] = uint8_t(tables.keyboard[0].bauds - 1);
}

// The choices of the time, auto-delete, smart, ETC and sensor pages as the recorder's own menus leave them:
// the time server on (a mode every version knows) and given by name, Paris as the time zone's city (in both
// places of it), recordings kept 30 days, the smart check on at 60 with its notices on, the ETC switch on,
// the alarm timer on its dwell time and the key switch on the first input.
void WriteTimeAndOptions(std::vector<uint8_t>& r)
{
    r[kNtpMode] = 1;
    r[kNtpKind] = 1;
    const uint8_t ip[4] = {192, 168, 0, 10};
    std::copy_n(ip, 4, r.begin() + long(kNtpServerIp));
    r[kCity] = 2;
    r[kCityOld] = 2;
    r[kAutoDeleteDays] = 30;
    r[kSmart] = 1;
    r[kSmart + 1] = 60;
    r[kSmart + 2] = 1;
    r[kEtcSwitch] = 1;
    r[kAlarmTimerMode] = 1;
    r[kKeySwitchMode] = 1;
    r[kKeySwitchInput] = 0;
}
} // namespace

std::vector<uint8_t> RecorderLanguageNumbers()
{
    // Eleven numbers in the same order as RecorderLanguageNames, so a language added to one list
    // needs its entry at the same position in the other.
    return {1, 3, 4, 5, 9, 12, 6, 7, 8, 13, 2};
}

std::vector<std::string> RecorderLanguageNames()
{
    return {"English", "French",  "German", "Italian",  "Spanish",  "Portuguese",
            "Dutch",   "Russian", "Polish", "Japanese", "S.Chinese"};
}

std::vector<uint8_t> BuildSysEtcInfo(const std::vector<uint8_t>& languageNumbers,
                                     const ProtocolTables& protocols)
{
    std::vector<uint8_t> v = SysEtcInfoPayload(protocols);
    // At most 64 numbers overwrite the front of the payload, one byte each; positions behind a
    // shorter list keep what SysEtcInfoPayload put there.
    std::copy_n(languageNumbers.begin(), std::min<size_t>(64, languageNumbers.size()), v.begin());
    return v;
}

std::vector<uint8_t> BuildSysEtcInfoEx(const std::vector<std::string>& languageNames,
                                       const ProtocolTables& protocols)
{
    std::vector<uint8_t> v = SysEtcInfoExPayload(protocols);
    PutLanguageNames(v, languageNames);
    return v;
}

void PutLanguageNames(std::vector<uint8_t>& sysEtcInfoEx, const std::vector<std::string>& names)
{
    // 64 names of 16 bytes need 1024 bytes, so a smaller payload is left unchanged. PutText cuts a
    // name to 15 bytes and zero-fills its slot.
    for (size_t i = 0; i < names.size() && i < 64 && sysEtcInfoEx.size() >= 1024; ++i)
        PutText(sysEtcInfoEx, 16 * i, 16, names[i]);
}

std::vector<uint8_t> BuildDstInfo(const std::vector<SimDstPreset>& presets)
{
    std::vector<uint8_t> v(sizeof(DstInfo), 0);
    const size_t n = std::min<size_t>(100, presets.size());
    PutU32(v, 0, uint32_t(n));
    for (size_t k = 0; k < n; ++k)
    {
        // After the four-byte count each preset takes 12 bytes: five of start, five of end and two
        // left zero. Preset 1 starts at 16 and its end at 21.
        std::copy_n(presets[k].start, 5, v.begin() + long(4 + 12 * k));
        std::copy_n(presets[k].end, 5, v.begin() + long(4 + 12 * k + 5));
    }
    return v;
}

std::vector<uint8_t> BuildRightChange(const std::vector<SimAccount>& accounts)
{
    std::vector<uint8_t> v(sizeof(RightChange), 0);
    PutAccounts(v, 0, 8, offsetof(RightChange, m_szName), offsetof(RightChange, m_szPassword), accounts, 0, 8);
    return v;
}

std::vector<uint8_t> BuildRightChange2(const std::vector<SimAccount>& accounts)
{
    std::vector<uint8_t> v(sizeof(RightChange2), 0);
    // Starts at account index 6 while BuildRightChange goes up to index 7, so with more than six
    // accounts indexes 6 and 7 can appear in both messages.
    PutAccounts(v, 0, 50, offsetof(RightChange2, m_szName), offsetof(RightChange2, m_szPassword), accounts, 6, 50);
    return v;
}

std::vector<uint8_t> LanguageNumbersWithGaps()
{
    return {1, 0, 3, 0, 4, 13};
}

std::vector<std::string> LongLanguageNames(int n)
{
    static const char* const kSpellings[] = {"ENGLISH", "french",  "German", "ITALIAN", "Klingon", "Dutch",
                                             "russian", "Polish",  "Esperanto", "SPANISH", "Hungarian", "slovak",
                                             "Portuguese", "KOREAN", "Japanese", "s.chinese", "Chinese(Big5)",
                                             "Turkish", "Danish", "Czech", "Persian", "THAI", "Latin"};
    std::vector<std::string> names;
    for (int i = 0; i < std::min(n, 64); ++i)
    {
        // Positions 6, 13, 20 and so on are empty and skip the spelling of that index. The 23
        // spellings end at index 22; later positions get names such as "Language 23".
        if (i % 7 == 6)
            names.emplace_back(); // an empty position
        else if (size_t(i) < std::size(kSpellings))
            names.emplace_back(kSpellings[i]);
        else
            names.push_back(Numbered("Language %d", i));
    }
    return names;
}

std::vector<SimAccount> SampleAccounts(int n)
{
    std::vector<SimAccount> out;
    for (int i = 0; i < n; ++i)
    {
        SimAccount a;
        a.name = i == 0 ? "ADMIN" : i == 1 ? "MANAGER" : Numbered("USER%d", i);
        a.password = Numbered("%d", 1000 + i);
        // Account 0 gets every right and the others alternate; rows 6 and 8 are then set for all.
        // Account 2 so holds rows 1, 3, 5, 7 and also 6 and 8.
        for (size_t r = 0; r < 9; ++r)
            a.rights[r] = i == 0 ? 1 : uint8_t((i + int(r)) % 2);
        a.rights[8] = 1;
        a.rights[6] = 1;
        out.push_back(a);
    }
    return out;
}

void WriteSystemFixture(std::vector<uint8_t>& r, const SetupFixtureSpec& spec)
{
    // The offsets below are not checked one by one, so a record shorter than kRecordSize is left
    // unchanged. Other lengths are made afterwards with ResizeSetupRecord.
    if (r.size() < kRecordSize)
        return;
    // From 3.9 on there are 27 accounts, from 3.0 to 3.8 six, and below 3 the old table of five.
    if (spec.major >= 3)
        WriteAccounts(r, spec.major > 3 || spec.minor >= 9 ? 27 : 6, spec.quirks);
    else
        WriteOldAccounts(r);
    r[kLanguage] = spec.quirks ? 70 : 2;
    r[kDateFormat] = spec.quirks ? 9 : uint8_t(spec.minor % 3);
    r[kResMode] = spec.quirks ? 9 : 1;
    r[kDstMode] = 1;
    r[kDstRule] = uint8_t(spec.minor % 2);
    // Months count from 0, so 2 is March and 9 is October, and the 14 of the quirks is no month.
    const uint8_t start[6] = {uint8_t(spec.quirks ? 14 : 2), 4, 0, 0, 2, 0}; // the last Sunday of March, 02:00
    const uint8_t end[6] = {9, 4, 0, 30, 3, 0};                               // October, 03:00
    std::copy_n(start, 6, r.begin() + long(kDstStart));
    std::copy_n(end, 6, r.begin() + long(kDstEnd));
    r[kDstOffset] = 1;
    r[kDstOffset + 1] = 0;
    r[kDstChanged] = 0;
    WritePtz(r);
    WriteTimeAndOptions(r);
}

} // namespace zrsim
