// The rules of the recorder's information views apart from their windows: the status block as the status
// view reads it from the frame's reply buffer, the disk size texts, the state texts, the MAC address and
// firmware build times of the log-in answer, and the rows each view shows. Every text id the rows name is
// resolved through the caller's text function, so the rows can be checked without a resource module.
#pragma once

#include "protocol.h"
#include "wintypes.h"

#include <functional>
#include <string>
#include <vector>

// ---- texts of the status view ------------------------------------------------------------------------------

// Room for one disk size text (the longest is "4096.00 TByte").
constexpr size_t DISK_SIZE_TEXT = 32;
// Writes the three disk texts (each at least DISK_SIZE_TEXT bytes): the size, the size less the part (an
// unsigned 32-bit difference) and the part. A value below 1,024 MB shows in MB, below 1,024 whole GB in whole
// GB, else as TB with two decimals of the whole GB count.
void FormatDiskSize(uint32_t nSizeMB, uint32_t nPartMB, char* pszSize, char* pszRest, char* pszPart);
// One of them.
void FormatDiskValue(uint64_t nMB, char* pszText);

// The text id of a recording state (0-5); any other value has the "unknown" text 5144.
UINT RecStateTextId(uint32_t dwState);
// The text id of a device slot's state (0-2); any other value has the "none" text 5872.
UINT DevStateTextId(uint8_t byState);

// The status block of a reply of nLength bytes at pReply: its first 28 bytes (bytes the reply did not carry
// read as 0), the four words in host order. Returns TRUE when the block has the device part (the reply's
// length is not 16).
BOOL ReadStatusReply(const BYTE* pReply, DWORD nLength, StatusInfoReply& status);

// ---- texts of the system information view -----------------------------------------------------------------

// Room for the MAC address text and a build time text.
constexpr size_t MAC_TEXT = 18;
constexpr size_t BUILD_TIME_TEXT = 24;
// "00:1A:2B:3C:4D:5E": the six bytes in order, upper-case hexadecimal.
void FormatMacAddress(const uint8_t mac[6], char* pszText);
// A firmware build time (seconds since 1970; negative as a 32-bit number counts as 0) broken down as UTC:
// "YYYY  MMDD  hhmm".
void FormatBuildTime(uint32_t tBuild, char* pszText);
// Name nIndex of the log-in answer's firmware components, up to its NUL or its 32 bytes; "" for an index
// outside the table.
std::string FirmwareName(const HelloAck& hello, int nIndex);

// ---- rows ---------------------------------------------------------------------------------------------------

// One row of an information list: cells[0] is column 0 (empty for a row that gives no column 0); the
// columns after it are set in order. An empty row has the one empty cell.
struct InfoListRow
{
    std::vector<std::string> cells;
};
using InfoText = std::function<std::string(UINT nTextId)>;

// The status rows: the three disk rows, an empty row, one row per channel (nChannels, at most the 32 bits of
// the channel mask) and, with bDevices, an empty row and two rows per present device slot.
std::vector<InfoListRow> BuildStatusRows(const StatusInfoReply& status, BOOL bDevices, int nChannels,
                                         const InfoText& text);

// What the system information view shows of the connection. The host and description are text fields of
// the given widths (a field without a NUL ends at its width).
struct SystemInfoSource
{
    const char* pszHost = nullptr;
    size_t nHostWidth = 0;
    int nPort = 0;
    const char* pszDescription = nullptr;
    size_t nDescriptionWidth = 0;
    const HelloAck* pHello = nullptr;
};
// The system information rows: address, port, description, MAC address, an empty row and the build time and
// name of firmware components 0, 3 and 4.
std::vector<InfoListRow> BuildSystemInfoRows(const SystemInfoSource& source, const InfoText& text);
