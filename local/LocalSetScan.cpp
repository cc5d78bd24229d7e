// The local lists' reading of the Download folder (LocalSetScan.h).
#include "LocalSetScan.h"

#include "FileSet.h"
#include "SetFile.h"
#include "SetOrder.h"

#include "TimeText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// The lowest DWORD with its top bit set. Comparing a slot's end with it is enough, because a kept
// slot's start already lies before its end.
constexpr DWORD kFirstBadTime = 0x80000000u;

bool HasListTag(const BYTE* pHeader)
{
    return IsFileSetTag(pHeader);
}

// The set's name from a directory entry, or empty when a play request or the name matching cannot carry it.
std::string SetNameOf(const char* pszFile, size_t nMax)
{
    std::string name(pszFile, strnlen(pszFile, nMax));
    // The length test comes first so that size() - 4 cannot wrap: "a.idx" has 5 characters and
    // passes with the name "a", while ".idx" alone has 4 and gives an empty name.
    if (name.size() <= 4 || name.size() - 4 > PLAY_PATH_MAX || name.find('\\') != std::string::npos)
        return std::string();
    name.resize(name.size() - 4);
    return name;
}
} // namespace

int LocalKindIndex(UINT nKind)
{
    for (int i = 0; i < 3; ++i)
        if (LOCAL_EVENT_KINDS[i] == nKind)
            return i;
    return -1;
}

// The pattern is appended directly to the folder, so the folder must end with its separator. An
// empty result stands both for no match and for a folder that cannot be listed.
std::vector<LocalSetSummary> ScanLocalSets(const std::string& folder)
{
    std::vector<LocalSetSummary> sets;
    WIN32_FIND_DATAA fd;
    HANDLE hFind = FindFirstFileA((folder + "*.idx").c_str(), &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return sets;
    do
    {
        // In a do-while loop, continue jumps to the condition, so a passed-over entry still
        // advances the search.
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        LocalSetSummary set;
        set.name = SetNameOf(fd.cFileName, sizeof(fd.cFileName));
        CSetFile idx;
        BYTE header[FILE_HEADER_SIZE];
        if (set.name.empty() || !idx.Open(folder + fd.cFileName) || !idx.ReadAt(0, header, sizeof(header)) ||
            !HasListTag(header))
            continue;
        IdxSummary summary{};
        // A set without a readable summary stays in the list with both times 0.
        if (idx.ReadAt(IDX_SUMMARY_OFFSET, &summary, sizeof(summary)))
        {
            set.tFirst = summary.m_tFirst;
            set.tLast = summary.m_tLast;
        }
        sets.push_back(std::move(set));
    } while (sets.size() < LOCAL_LIST_MAX && FindNextFileA(hFind, &fd));
    FindClose(hFind);
    // As the play list orders them.
    OrderAsExchangeSort(sets, [](const LocalSetSummary& s) { return s.tFirst; });
    return sets;
}

void CollectIndexEvents(const BYTE* pBytes, size_t nSize, const std::string& setName, LocalEventTable* pTable)
{
    // Fewer bytes than this would make the subtraction in the slot count below wrap around.
    if (pBytes == nullptr || nSize < IDX_SLOT_OFFSET)
        return;
    IdxSummary summary{};
    std::memcpy(&summary, pBytes + IDX_SUMMARY_OFFSET, sizeof(summary));
    // The smallest of three limits wins: a summary claiming 5 segments over bytes that hold 3
    // whole slots yields at most 3. The division drops a slot that is only partly there.
    const size_t nSlots = std::min<size_t>({summary.m_nSegments, SET_MAX_SEGMENTS, (nSize - IDX_SLOT_OFFSET) / IDX_SLOT_SIZE});
    for (size_t k = 0; k < nSlots && pTable->items.size() < LOCAL_LIST_MAX; ++k)
    {
        IdxSegmentSlot slot;
        std::memcpy(&slot, pBytes + IDX_SLOT_OFFSET + k * IDX_SLOT_SIZE, sizeof(slot));
        const int i = LocalKindIndex(slot.m_byKind);
        if (i < 0 || slot.m_tStart >= slot.m_tEnd || slot.m_tEnd >= kFirstBadTime)
            continue;
        EventListItem item{};
        item.m_nKind = slot.m_byKind;
        // The number is the count before the increment, and the name is pushed in the same pass,
        // so names[i][n] belongs to item n. Kinds 1, 4, 1 get the numbers 0, 0, 1, and counting
        // continues over later calls on the same table.
        item.m_nNumber = (int)pTable->nKindCount[i]++;
        item.m_tStart = slot.m_tStart;
        item.m_tEnd = slot.m_tEnd;
        pTable->items.push_back(item);
        pTable->names[i].push_back(setName);
    }
}

void CollectLocalEvents(const std::string& folder, const std::vector<LocalSetSummary>& sets, LocalEventTable* pTable)
{
    *pTable = LocalEventTable{};
    std::vector<BYTE> bytes;
    for (const LocalSetSummary& set : sets)
    {
        if (pTable->items.size() >= LOCAL_LIST_MAX)
            break;
        CSetFile idx;
        if (!idx.Open(folder + set.name + ".idx") || idx.Size() < IDX_SLOT_OFFSET)
            continue;
        // The cap is applied to the 64-bit size before the cast, so an oversized file is read only
        // as far as its slot table can reach.
        const DWORD nRead = (DWORD)std::min<ULONGLONG>(idx.Size(), IDX_SLOT_OFFSET + SET_MAX_SEGMENTS * IDX_SLOT_SIZE);
        bytes.resize(nRead);
        if (idx.ReadAt(0, bytes.data(), nRead))
            CollectIndexEvents(bytes.data(), bytes.size(), set.name, pTable);
    }
}

// The pointer leads into table.items and is valid only until the table is collected again.
const EventListItem* FindLocalEvent(const LocalEventTable& table, UINT nKind, int nNumber)
{
    if (nNumber < 0)
        return nullptr;
    for (const EventListItem& item : table.items)
        if (item.m_nKind == nKind && item.m_nNumber == nNumber)
            return &item;
    return nullptr;
}

std::vector<LocalPlayRequest> BuildFileRows(const std::vector<LocalSetSummary>& sets)
{
    std::vector<LocalPlayRequest> rows(sets.size());
    for (size_t i = 0; i < sets.size(); ++i)
    {
        LocalPlayRequest& row = rows[i];
        std::memset(&row, 0, sizeof(row));
        // The record was zeroed and the copy stops one byte short, so the name stays terminated
        // even when it is cut.
        std::strncpy(row.m_szName, sets[i].name.c_str(), sizeof(row.m_szName) - 1);
        row.m_nListId = (UINT)i;
        row.m_tStart = sets[i].tFirst;
        row.m_tEnd = sets[i].tLast;
    }
    return rows;
}

std::string LocalRecorderTimeText(DWORD t, DWORD nDateFormat)
{
    return RecorderTimeText(t, nDateFormat);
}
