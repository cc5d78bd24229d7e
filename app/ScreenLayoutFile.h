// Saved screen layouts: "ScreenePosInfo.log" in the Log folder, an 8-byte header and up to 100 records of
// 340 bytes (little-endian), each the video window's division mode, page and slot-to-channel table under a
// name. The file is outside input: a record is used only when its name is terminated and its mode, page and
// slot table are ones the video window has; a damaged header is rebuilt from the records, and nothing read
// from the file is written back unless it passed those checks.
#pragma once

#include "afxfile.h"
#include "afxstr.h"
#include "wintypes.h"

#include <cstddef>

#define SCREEN_LAYOUT_FILE "ScreenePosInfo.log"
constexpr int SCREEN_LAYOUT_SLOTS = 100;
constexpr int SCREEN_LAYOUT_NAME_CHARS = 100;
constexpr int SCREEN_LAYOUT_CHANNELS = 16;
constexpr UINT SCREEN_LAYOUT_MODES = 15; // division modes 0 to 14
constexpr UINT SCREEN_LAYOUT_PAGES = 16; // no mode has more pages

struct ScreenPosHeader
{
    DWORD m_bFull; // 1 once all 100 slots have been used
    DWORD m_nNext; // the slot the next new layout takes while not full
};

struct ScreenPosRecord
{
    char m_szName[260]; // at most 100 characters, zero-filled; empty marks an empty slot
    DWORD m_nDivision;
    DWORD m_nPage; // in mode 0 the slot shown
    DWORD m_nSlotChannel[SCREEN_LAYOUT_CHANNELS];
    DWORD m_tSaved; // seconds since 1970 (PC clock) of the last save or use; newest first
    DWORD m_nSlot;  // the record's slot at its last write
};

constexpr size_t SCREEN_POS_HEADER_SIZE = 8;
constexpr size_t SCREEN_POS_RECORD_SIZE = 340;
static_assert(sizeof(ScreenPosHeader) == SCREEN_POS_HEADER_SIZE);
static_assert(sizeof(ScreenPosRecord) == SCREEN_POS_RECORD_SIZE);
static_assert(offsetof(ScreenPosRecord, m_nDivision) == 260 && offsetof(ScreenPosRecord, m_nPage) == 264 &&
              offsetof(ScreenPosRecord, m_nSlotChannel) == 268 && offsetof(ScreenPosRecord, m_tSaved) == 332 &&
              offsetof(ScreenPosRecord, m_nSlot) == 336);

// TRUE when a record can be listed and applied: a name that is not empty and ends inside its field, a
// division mode 0 to 14, a page below 16, and a slot table that holds each channel 0 to 15 once.
BOOL IsUsableScreenLayout(const ScreenPosRecord& record);

// The empty name's replacement: the local time t in the date format (0 "%04d-%02d-%02d %02d:%02d:%02d",
// 1 month-day-year, any other value day-month-year), a negative time counting as 0.
CString ScreenLayoutTimeName(long long t, DWORD nDateFormat);

// A name as the operator typed it: at most 100 characters, never a character cut in two.
void SetScreenLayoutName(ScreenPosRecord& record, const char* pszName);

class CScreenLayoutFile
{
public:
    explicit CScreenLayoutFile(const CString& strPath) : m_strPath(strPath) {}

    // The usable layouts of the file (at most 100, the first ones of the file) into the 100 slots of
    // pLayouts, sorted by save time, newest first; the other slots zeroed. Returns how many; 0 when the
    // file cannot be opened.
    int ReadScreenLayouts(ScreenPosRecord* pLayouts) const;
    // Stores a layout at time tNow: an empty name becomes the time; a layout of the same name (letter case
    // ignored) is overwritten; otherwise the next free slot, or once all 100 are used the slot of the oldest
    // save or use (a damaged slot first). FALSE when the file cannot be opened or written.
    BOOL WriteScreenLayout(ScreenPosRecord record, DWORD tNow, DWORD nDateFormat) const;
    // The 100 slots of pLayouts written from the first slot, up to and with the first record without a name;
    // the header says how many are named. The file ends after the last record written.
    BOOL RewriteScreenLayouts(const ScreenPosRecord* pLayouts) const;

    // In the open file: overwrites the usable layout of the record's name (its time and slot renewed).
    // FALSE when it did (nothing more to do), TRUE when there is none.
    static BOOL ReplaceScreenLayout(CFile& file, ScreenPosRecord& record, DWORD tNow);

    const CString m_strPath;
};
