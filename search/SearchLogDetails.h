// The details of one operation entry of the recorder's log apart from the window that lists them: a header
// row that repeats the entry's list row, an empty row, then the rows of the decoder of its sub-kind, which
// turn the old and new setup values of the entry into "old --> new" rows. Also the old and new motion areas
// and weekly schedules that the region and schedule views draw.
//
// The value bytes stand in the recorder's order; the few multi-byte numbers among them are read least
// significant byte first. Every table lookup by a recorder code is range-checked: a code outside a table
// shows LOG_UNKNOWN_VALUE.
#pragma once

#include "SearchLogRecords.h"

#include <string>
#include <vector>

// The text of a recorder code that no table knows.
constexpr const char* LOG_UNKNOWN_VALUE = "?";

// Offsets in a block of the values the detail decoders and the picture views read.
namespace logvalue
{
constexpr int PAGES = 184;        // sub-kind 4: changed pages of groups 0-4, one byte each
constexpr int ARCHIVE = 184;      // sub-kind 9: media, format, channels 1-8, channels 9-16
constexpr int ARCHIVE_START = 192; // sub-kind 9: i32 start and end of the archived span
constexpr int ARCHIVE_END = 196;
constexpr int OLD = 88;           // sub-kinds 13, 14, 16, 18, 19: the old value; the new one at NEW
constexpr int NEW = 120;
constexpr int CAM_TYPE = 88;      // sub-kind 17: record type; old settings from 89, new from 120
constexpr int CAM_OLD = 89;
constexpr int CAM_NEW = 120;
constexpr int CAM_PROFILE = 151;
constexpr int WIDE_OLD = 40;      // sub-kind 22: UTF-16BE names of 64 bytes
constexpr int WIDE_NEW = 104;
constexpr int REGION_OLD = 93;    // sub-kind 17, record type 2: motion areas of 24 bytes
constexpr int REGION_NEW = 124;
constexpr int ONOFF_OLD = 88;     // sub-kind 15: weeks of 21 bytes, one bit an hour
constexpr int ONOFF_NEW = 120;
constexpr int MODES_OLD = 40;     // sub-kind 20: weeks of 84 bytes, one nibble an hour
constexpr int MODES_NEW = 124;
} // namespace logvalue

constexpr int LOG_REGION_COLS = 16;
constexpr int LOG_REGION_ROWS = 12;
constexpr int LOG_REGION_CELLS = LOG_REGION_COLS * LOG_REGION_ROWS; // 192
constexpr int LOG_WEEK_HOURS = 7 * 24;                               // 168

// The rows of one operation entry in the detail list. The decoders are the detail view's steps, one per
// sub-kind, each appending its rows to m_rows.
class CLogDetailDecoder
{
public:
    // pBlock: a record block of REMOTE_LOG_BLOCK_SIZE bytes; bCamTypeOn: the recorder reports camera types
    // (resolutions then read as sizes).
    CLogDetailDecoder(const BYTE* pBlock, DWORD nDateFormat, bool bCamTypeOn, const CLogTexts& texts);

    std::vector<LogRowTexts> m_rows;
    bool m_bRegion = false; // a camera record change whose motion area changed: the Region button shows

    // The header row, an empty row and the rows of the decoder of nSubKind (the detail view's value).
    void ShowLogDetail(int nSubKind);

    void DecodeSetupPages(int nGroup, int nBit);
    void DecodeArchive(int nItem);
    void DecodeCamName();
    void DecodeCamNameWide();
    void DecodeRecordOption();
    void DecodeRecordPriority();
    void DecodeCameraRecord();
    void DecodeSensorEtc();
    void DecodeScheduleModes();

    // The text of one schedule mode from its four entries' type codes and profile numbers.
    static std::string FormatScheduleModeText(const signed char* pTypes, const signed char* pProfiles,
                                              const CLogTexts& texts);

private:
    BYTE At(int nOffset) const { return m_block[(size_t)nOffset]; }
    void AddRow(const std::string& strCol1, const std::string& strCol2);
    void DecodeCameraSetting(int nType, int k);
    void DecodeAlarmPresets();
    void DecodeSensorChange();
    void DecodeAlarmTimer();
    void DecodeKeySwitch();
    std::string PresetEntryText(int nOffset) const;

    LogBlock m_block{};
    DWORD m_nDateFormat;
    bool m_bCamTypeOn;
    const CLogTexts& m_texts;
};

// The record type name of a code (0-5; 6 "none" in the priority rows), spaced; LOG_UNKNOWN_VALUE otherwise.
std::string LogRecordTypeName(int nCode, bool bWithNone, const CLogTexts& texts);
// A resolution code as a name (D1 ...) or, with camera types, as a size.
std::string LogResolutionText(int nCode, bool bCamTypeOn);

// The two motion areas of a camera record change: one byte per cell (1 in the area), cell row * 16 + column.
void UnpackRegionCells(const BYTE* pBlock, int nOffset, BYTE byCells[LOG_REGION_CELLS]);
// The two weeks of a schedule change, one value per hour, index day * 24 + hour: on/off bits (21 bytes) or
// mode numbers (84 bytes, the low nibble first).
void UnpackOnOffWeek(const BYTE* pBlock, int nOffset, BYTE byHours[LOG_WEEK_HOURS]);
void UnpackModeWeek(const BYTE* pBlock, int nOffset, BYTE byHours[LOG_WEEK_HOURS]);
