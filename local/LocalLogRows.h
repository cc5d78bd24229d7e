// The client event log as the local log view lists and prints it, apart from its window: the frame's log
// buffer (the file "Log/zr7400.log" read whole) turned into record copies in chronological order, and the
// five texts of a row.
//
// The buffer: an 8-byte header (u32 wrapped flag, u32 next slot), then a ring of 2,500 records of 184
// bytes, slot s at 8 + 184 s, little-endian. Record fields read here: 4 length (184), 8 class, 12 code,
// 16 time, 24 text[128] (the recorder's address for connection events), 152 user[32] (the user id).
//
// The buffer is outside input: a record length other than 184, a wrapped flag other than 0 or 1, or a
// wrapped ring whose next slot is not below 2,500 makes the whole log damaged (nothing is listed); more
// records than the ring holds are cut to 2,500; a wrapped ring shorter than its 2,500 slots gives the
// slots the buffer holds; texts end at their field's width.
#pragma once

#include "wintypes.h"

#include <functional>
#include <string>

constexpr DWORD LOCAL_LOG_HEADER_SIZE = 8;
constexpr DWORD LOCAL_LOG_RECORD_SIZE = 184;
constexpr DWORD LOCAL_LOG_SLOTS = 2500;

// Copies the records of the buffer's nSize bytes, oldest first, into new 184-byte blocks (new[]) in
// ppTable[0 ...] (at most nCapacity). Returns the number of copies; 0 for an empty or damaged buffer.
int BuildLocalLogTable(const BYTE* pBuffer, DWORD nSize, BYTE** ppTable, int nCapacity);

// The event's class: the lowest set bit among bits 0 to nClassBits - 1 of the class mask (the list looks at
// 4 bits, printing at 5); -1 when none is set.
int LocalLogClassBit(DWORD nClass, int nClassBits);
// The string id of the event text of a class bit and code mask: the lowest code bit the class knows; 0 when
// the class or the code bit has no text.
UINT LocalLogEventTextId(int nClassBit, DWORD nCode);

// The record's time by the date format: 0 "%04d-%02d-%02d %02d:%02d:%02d", 1 month-day-year, any other
// day-month-year. A time of 0x80000000 or later counts as 0.
std::string LocalLogTimeText(DWORD t, DWORD nDateFormat);

struct LocalLogRowTexts
{
    std::string text[5]; // number, time, event, user, address
    int nColumns = 0;    // 2 for a record without a known class, else 5
};

// The texts of table entry i (of the record at pRecord): "%04d" of i + 1, the time, the event text (from
// spaced(id), the text with one leading blank), and for a connection event the user id and the address.
LocalLogRowTexts LocalLogRow(const BYTE* pRecord, int i, DWORD nDateFormat, int nClassBits,
                             const std::function<std::string(UINT)>& spaced);

// The connection texts (class bit 1, code bits 0 to 2): their own ids, since the ids 5362 to 5364 are the
// operation log's.
constexpr UINT LOCAL_LOG_TEXT_LOGGED_IN = 5371;
constexpr UINT LOCAL_LOG_TEXT_DISCONNECTED = 5372;
constexpr UINT LOCAL_LOG_TEXT_CONNECT_FAILED = 5373;
