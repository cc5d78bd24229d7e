// The rules of the recorder's information views (SearchInfoRules.h).
#include "SearchInfoRules.h"

#include "TimeText.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace
{
// Recording state -> text; 3 and 4 are not in id order.
constexpr UINT kRecStateText[6] = {5138, 5139, 5140, 5142, 5141, 5143};
// Serves two cases: a state past the end of kRecStateText, and a channel whose bit in the
// recording mask is clear.
constexpr UINT kRecStateUnknown = 5144;
constexpr UINT kDevStateText[3] = {5872, 5873, 5874};
// Equals the first entry of kDevStateText, so state 0 and a state outside the table read the same.
// AddDeviceRows also shows it in place of a zero value.
constexpr UINT kDevNone = 5872;

constexpr UINT kDiskSize = 5135;
constexpr UINT kDiskRest = 5136;
constexpr UINT kDiskPart = 5137;
constexpr UINT kChannel = 5152;
// The device slots are the recorder's disks (a temperature and a SMART state each): "Disk1" to "Disk4".
constexpr UINT kDevice = 5890;
constexpr UINT kDevValueLabel = 5870;
constexpr UINT kDevValueUnit = 5871;
constexpr UINT kDevStateLabel = 5837;

constexpr UINT kHost = 5497;
constexpr UINT kPort = 5540;
constexpr UINT kDescription = 5881;
constexpr UINT kMac = 5145;
// Firmware components shown, with their labels.
constexpr int kFirmComponent[3] = {0, 3, 4};
constexpr UINT kFirmLabel[3] = {5146, 5147, 5148};

// Turns a fixed-width field into a string. strnlen stops at the NUL or at nWidth, so a field
// filled to its last byte is not read past its end. A null pointer gives "".
std::string Bounded(const char* psz, size_t nWidth)
{
    if (psz == nullptr)
        return {};
    return std::string(psz, strnlen(psz, nWidth));
}

InfoListRow Row(std::initializer_list<std::string> cells)
{
    return InfoListRow{std::vector<std::string>(cells)};
}

std::string Format(const char* pszFormat, const std::string& s, int n)
{
    // A label too long for the buffer is cut by snprintf, which still ends it with a NUL.
    char buf[160];
    std::snprintf(buf, sizeof buf, pszFormat, s.c_str(), n);
    return buf;
}

void AddDiskRows(std::vector<InfoListRow>& rows, const StatusInfoReply& status, const InfoText& text)
{
    char size[DISK_SIZE_TEXT], rest[DISK_SIZE_TEXT], part[DISK_SIZE_TEXT];
    FormatDiskSize(status.m_dwDiskSizeMB, status.m_dwDiskPartMB, size, rest, part);
    rows.push_back(Row({text(kDiskSize), size}));
    rows.push_back(Row({text(kDiskRest), rest}));
    rows.push_back(Row({text(kDiskPart), part}));
}

void AddChannelRows(std::vector<InfoListRow>& rows, const StatusInfoReply& status, int nChannels,
                    const InfoText& text)
{
    // The channel mask has 32 bits: no channel beyond it has a state.
    nChannels = std::clamp(nChannels, 0, 32);
    // The status block holds one recording state for the whole recorder, so the label and both
    // possible state texts are looked up once, before the loop.
    const std::string label = text(kChannel);
    const std::string state = text(RecStateTextId(status.m_dwRecState));
    const std::string off = text(kRecStateUnknown);
    for (int ch = 0; ch < nChannels; ++ch)
    {
        // Bit 0 is channel 1: a mask of 0x5 gives rows 01 and 03 the recording state and the other
        // rows the unknown text. The clamp above keeps the shift at 31 or less.
        const bool bShown = (status.m_dwRecChannels >> ch) & 1u;
        rows.push_back(Row({Format("%s %02d", label, ch + 1), bShown ? state : off}));
    }
}

void AddDeviceRows(std::vector<InfoListRow>& rows, const StatusInfoReply& status, const InfoText& text)
{
    rows.push_back(Row({""}));
    for (int d = 0; d < STATUS_DEVICE_SLOTS; ++d)
    {
        // Absent slots are skipped but not renumbered: with slots 0 and 2 present the rows are
        // named Disk1 and Disk3.
        if (status.m_byDevPresent[d] == 0)
            continue;
        const int nValue = status.m_byDevValue[d];
        char value[160];
        // A zero counts as no reading and shows the "none" text without a unit.
        if (nValue != 0)
            std::snprintf(value, sizeof value, "%d %s", nValue, text(kDevValueUnit).c_str());
        else
            std::snprintf(value, sizeof value, "%s", text(kDevNone).c_str());
        char slot[160];
        std::snprintf(slot, sizeof slot, "%s%d", text(kDevice).c_str(), d + 1);
        rows.push_back(Row({slot, text(kDevValueLabel), value}));
        // The empty first cell keeps label and value in the same columns as the row above.
        rows.push_back(Row({"", text(kDevStateLabel), text(DevStateTextId(status.m_byDevState[d]))}));
    }
}
} // namespace

// ---- texts of the status view ------------------------------------------------------------------------------

void FormatDiskValue(uint64_t nMB, char* pszText)
{
    if (nMB < 1024)
    {
        std::snprintf(pszText, DISK_SIZE_TEXT, "%5" PRId64 " MByte", int64_t(nMB));
        return;
    }
    // Whole division drops the rest before the unit is chosen: 1,048,575 MB is 1023 GB and stays
    // in GB, while 1,572,864 MB is 1536 GB and shows as 1.50 TByte.
    const uint64_t nGB = nMB / 1024;
    if (nGB < 1024)
        std::snprintf(pszText, DISK_SIZE_TEXT, "%5" PRId64 " GByte", int64_t(nGB));
    else
        std::snprintf(pszText, DISK_SIZE_TEXT, "%6.2f TByte", double(nGB) / 1024.0);
}

void FormatDiskSize(uint32_t nSizeMB, uint32_t nPartMB, char* pszSize, char* pszRest, char* pszPart)
{
    FormatDiskValue(nSizeMB, pszSize);
    // The difference stays 32 bits wide before it widens to the parameter's 64. A part larger than
    // the size therefore wraps: 100 less 101 is 4,294,967,295 MB, which shows as 4096.00 TByte,
    // the longest text the buffers must hold.
    FormatDiskValue(uint32_t(nSizeMB - nPartMB), pszRest);
    FormatDiskValue(nPartMB, pszPart);
}

UINT RecStateTextId(uint32_t dwState)
{
    // The state is unsigned, so this one comparison is the whole range check before the table is
    // read.
    return dwState < std::size(kRecStateText) ? kRecStateText[dwState] : kRecStateUnknown;
}

UINT DevStateTextId(uint8_t byState)
{
    return byState < std::size(kDevStateText) ? kDevStateText[byState] : kDevNone;
}

BOOL ReadStatusReply(const BYTE* pReply, DWORD nLength, StatusInfoReply& status)
{
    // Starts as zeros and takes at most its own size from the reply: a short reply leaves its
    // missing fields 0, and bytes past the block are ignored.
    uint8_t block[STATUS_INFO_FULL_SIZE] = {};
    if (pReply != nullptr)
        std::memcpy(block, pReply, std::min<size_t>(nLength, sizeof block));
    // The words arrive with the high byte first: 00 00 02 00 is 512. The device fields further
    // down are single bytes and are copied as they are.
    status.m_dwRecChannels = LoadBE32(block + 0);
    status.m_dwRecState = LoadBE32(block + 4);
    status.m_dwDiskSizeMB = LoadBE32(block + 8);
    status.m_dwDiskPartMB = LoadBE32(block + 12);
    std::memcpy(status.m_byDevPresent, block + 16, STATUS_DEVICE_SLOTS);
    std::memcpy(status.m_byDevValue, block + 20, STATUS_DEVICE_SLOTS);
    std::memcpy(status.m_byDevState, block + 24, STATUS_DEVICE_SLOTS);
    // The test is for one exact length, so an empty reply also gives TRUE. Its presence bytes are
    // then 0, and the device part of the rows shrinks to the blank row.
    return nLength != STATUS_INFO_BASE_SIZE ? TRUE : FALSE;
}

// ---- texts of the system information view -----------------------------------------------------------------

void FormatMacAddress(const uint8_t mac[6], char* pszText)
{
    // Six pairs and five colons are 17 characters, which with the NUL fill MAC_TEXT exactly.
    std::snprintf(pszText, MAC_TEXT, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    // The cast to unsigned char is there because toupper is undefined for negative char values
    // other than EOF.
    for (char* p = pszText; *p != '\0'; ++p)
        *p = char(std::toupper((unsigned char)*p));
}

void FormatBuildTime(uint32_t tBuild, char* pszText)
{
    const LONG t = int32_t(tBuild) < 0 ? 0 : LONG(tBuild);
    UserTime ut{};
    GetTime_tToUsertime(t, &ut);
    // Month and day count from 0 in UserTime, hence the + 1: month 0 and day 4 print as 0105. The
    // % 100 holds each of these fields to two digits, so the text keeps its layout.
    std::snprintf(pszText, BUILD_TIME_TEXT, "%04u  %02u%02u  %02u%02u", unsigned(ut.m_nYear),
                  unsigned(ut.m_nMonth + 1) % 100u, unsigned(ut.m_nDay + 1) % 100u, unsigned(ut.m_nHour) % 100u,
                  unsigned(ut.m_nMinute) % 100u);
}

std::string FirmwareName(const HelloAck& hello, int nIndex)
{
    // The negative test must come first, as the cast to size_t would turn -1 into a huge index.
    if (nIndex < 0 || size_t(nIndex) >= FIRM_COMPONENT_COUNT)
        return {};
    return Bounded(hello.FirmName[nIndex], sizeof hello.FirmName[nIndex]);
}

// ---- rows ---------------------------------------------------------------------------------------------------

std::vector<InfoListRow> BuildStatusRows(const StatusInfoReply& status, BOOL bDevices, int nChannels,
                                         const InfoText& text)
{
    std::vector<InfoListRow> rows;
    AddDiskRows(rows, status, text);
    rows.push_back(Row({""}));
    AddChannelRows(rows, status, nChannels, text);
    if (bDevices)
        AddDeviceRows(rows, status, text);
    return rows;
}

std::vector<InfoListRow> BuildSystemInfoRows(const SystemInfoSource& source, const InfoText& text)
{
    std::vector<InfoListRow> rows;
    rows.push_back(Row({text(kHost), Bounded(source.pszHost, source.nHostWidth)}));
    rows.push_back(Row({text(kPort), std::to_string(source.nPort)}));
    rows.push_back(Row({text(kDescription), Bounded(source.pszDescription, source.nDescriptionWidth)}));
    // Without a log-in answer the cell stays empty but its row is still added, so the view has the
    // same rows in either case. The firmware loop below does the same.
    char mac[MAC_TEXT] = "";
    if (source.pHello != nullptr)
        FormatMacAddress(source.pHello->mac_address, mac);
    rows.push_back(Row({text(kMac), mac}));
    rows.push_back(Row({""}));
    for (int i = 0; i < 3; ++i)
    {
        char built[BUILD_TIME_TEXT] = "";
        std::string name;
        if (source.pHello != nullptr)
        {
            // The FirmVer word is read as a build time. The same component index picks time and
            // name, so the two cells of a row belong together.
            FormatBuildTime(source.pHello->FirmVer[kFirmComponent[i]], built);
            name = FirmwareName(*source.pHello, kFirmComponent[i]);
        }
        rows.push_back(Row({text(kFirmLabel[i]), built, name}));
    }
    return rows;
}
