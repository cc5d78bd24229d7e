// What the local calendar knows of one year: on which days the downloaded file sets hold recordings (the
// kinds per day) and, per day, the list of recorded segments that touch it, made from the segment slots of
// every ".idx" of the Download folder. The local day view takes a day's list over when the day is opened.
//
// Every .idx is outside input: its segment count is cut to what a set can hold and to what the file holds,
// a slot whose kind has no bar (6 or more) or whose start or end is at or past 0x80000000 adds nothing.
// Everything here runs on the UI thread.
#pragma once

#include "FileSet.h"
#include "LocalPlayResume.h"

#include "TimeText.h"

#include <cstddef>
#include <string>

constexpr int LOCAL_CALENDAR_DAYS = 12 * 31;
// Kinds 0 to 5 have a day mark bit and a bar; a slot of another kind is passed over.
constexpr BYTE LOCAL_SEGMENT_KINDS = 6;

// The data of the shown year.
struct LocalYearRecord
{
    DWORD m_nYear;                                     // the year once a segment touched it, else 0
    BYTE m_abyDays[12][31];                            // per day: OR of 1 << kind of its segments
    DaySegmentNode* m_pDayHead[LOCAL_CALENDAR_DAYS];   // per day (month x 31 + day): its segment list
    DaySegmentNode* m_pDayTail[LOCAL_CALENDAR_DAYS];   // the last node of that list
};

// Frees every day list of the record (the heads and tails become null); the marks stay.
void FreeDayNodes(LocalYearRecord* pRecord);
// Zeroes the record after freeing its lists.
void ResetYearRecord(LocalYearRecord* pRecord);

// Appends the segment's node(s) to day (nMonth 0-11, nDay 0-30): one node with the channels of the slot's
// video when it flags no channel, else one node per channel of its video, the kind kept for the flagged ones.
void AddDaySegmentNodes(const IdxSegmentSlot& slot, LocalYearRecord* pRecord, int nMonth, int nDay);
// Marks every day of nYear from s to e (the slot's start and end broken down) and adds its nodes there.
void MarkCalendarDays(int nYear, const UserTime& s, const UserTime& e, const IdxSegmentSlot& slot,
                      LocalYearRecord* pRecord);
// Marks the days of nYear that one used slot touches; FALSE when the slot is passed over (its kind or times).
BOOL MarkCalendarSlot(int nYear, const IdxSegmentSlot& slot, LocalYearRecord* pRecord);

// The used slots of an .idx given as its first nSize bytes: the tag of its header compared without regard to
// case, then min(IdxSummary.m_nSegments, 1,023, the slots the bytes hold) slots from offset 192. FALSE for a
// foreign or too short file (nothing is marked then). The fuzz target's entry.
BOOL ReadCalendarBytes(int nYear, const BYTE* pBytes, size_t nSize, LocalYearRecord* pRecord);
// The same over a file; a file that cannot be opened or read adds nothing.
BOOL ReadCalendarFile(int nYear, const char* pszIdxPath, LocalYearRecord* pRecord);
// Every "*.idx" of the folder in the order the folder lists them.
void ScanCalendarFiles(int nYear, const std::string& folder, LocalYearRecord* pRecord);

// Per month of the record's year: 1 when one of its days (of the month's length) is marked. Returns the last
// such month, -1 when none (also when no segment touched the year).
int LocalMonthsWithRecordings(const LocalYearRecord& record, BYTE byMonths[12]);
// The day's list taken out of the record (its head and tail become null), null for an empty day.
DaySegmentNode* TakeDayList(LocalYearRecord* pRecord, int nMonth, int nDay);
// The year search of a new calendar over the folder: the current year, down to 2000, then from 2037 down to
// the year after the current one, each looked at once; the first year with recordings (the record then holds
// it), or -1 (the record holds the last year looked at).
int FindLocalCalendarYear(const std::string& folder, int nCurrentYear, LocalYearRecord* pRecord);
