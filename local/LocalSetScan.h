// What the local event list and file list read of the Download folder: the file sets (an "*.idx" whose header
// carries the set tag), their first start and last end, in the order of their first start, and the event
// segments (kinds 1, 2 and 4) of every set with their running number per kind; and the rows both lists show,
// newest first. Only the .idx files are read.
//
// The index files are outside input: at most LOCAL_LIST_MAX sets and items, a segment count cut to what a
// set and the file hold, times at or past 0x80000000 left out, names that a play request cannot carry
// passed over. UI thread only.
#pragma once

#include "FileSet.h"
#include "PlayList.h"

#include "videoviewdlg.h"

#include <string>
#include <vector>

constexpr size_t LOCAL_LIST_MAX = 100000;
// The kinds the event list shows, in the order of its kind buttons.
constexpr UINT LOCAL_EVENT_KINDS[3] = {1, 2, 4};

// The button index (0-2) of kind 1, 2 or 4; -1 for another kind.
int LocalKindIndex(UINT nKind);

// One set of the folder.
struct LocalSetSummary
{
    std::string name;  // the file name less ".idx"
    DWORD tFirst = 0;  // IdxSummary.m_tFirst (0 when the summary cannot be read)
    DWORD tLast = 0;   // IdxSummary.m_tLast
};

// The sets of the folder in the order of their first start (equal starts as SetOrder.h puts them).
std::vector<LocalSetSummary> ScanLocalSets(const std::string& folder);

// The event segments of the sets, in collection order (the sets' order, then their slot order).
struct LocalEventTable
{
    std::vector<EventListItem> items; // kind, running number within the kind, start, end
    DWORD nKindCount[3] = {};         // items of kind 1, 2, 4
    std::vector<std::string> names[3]; // per kind: entry n = the set holding that kind's item n
    bool HasData() const { return !items.empty(); }
};

// Adds the event segments of one index (its first nSize bytes; the tag of its header already checked) to the
// table: the used slots whose kind is 1, 2 or 4 and whose start lies before its end. The fuzz target's entry.
void CollectIndexEvents(const BYTE* pBytes, size_t nSize, const std::string& setName, LocalEventTable* pTable);
// Every set's events, read from "<folder><name>.idx".
void CollectLocalEvents(const std::string& folder, const std::vector<LocalSetSummary>& sets,
                        LocalEventTable* pTable);
// The item of kind nKind with running number nNumber, or null.
const EventListItem* FindLocalEvent(const LocalEventTable& table, UINT nKind, int nNumber);

// The file list's row records: each set's name, its index in the order as its id, its first start and last end.
std::vector<LocalPlayRequest> BuildFileRows(const std::vector<LocalSetSummary>& sets);

// Newest first: the running number (or id) that list row nRow of nCount shows, and back (-1 outside).
inline int NewestFirst(int nCount, int nRow)
{
    return nRow >= 0 && nRow < nCount ? nCount - 1 - nRow : -1;
}

// A recorder time as the lists write it by the date format (0 Y-M-D, 1 M-D-Y, 2 D-M-Y, another value
// empty); a time at or past 0x80000000 counts as 0.
std::string LocalRecorderTimeText(DWORD t, DWORD nDateFormat);
