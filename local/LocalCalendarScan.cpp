// The local calendar's year record from the Download folder's index files (LocalCalendarScan.h).
#include "LocalCalendarScan.h"

#include "FileSet.h"
#include "SetFile.h"

#include "SearchRules.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// From this value on a time turns negative in the cast to LONG that MarkCalendarSlot makes, so
// both ends of a slot are compared with it before the cast.
constexpr DWORD kFirstBadTime = 0x80000000u;

bool HasCalendarTag(const BYTE* pHeader)
{
    return IsFileSetTag(pHeader);
}

// The used slots of an index's bytes, bounded by what a set holds and what the bytes hold.
DWORD UsedSlotCount(const BYTE* pBytes, size_t nSize)
{
    IdxSummary summary{};
    std::memcpy(&summary, pBytes + IDX_SUMMARY_OFFSET, sizeof(summary));
    // nSize must be at least IDX_SLOT_OFFSET, which the callers check first: the subtraction is
    // unsigned and would wrap to a huge count. The division drops a slot cut off at the end, so a
    // summary that claims 5,000 segments over bytes with room for three and a half slots gives 3.
    const size_t nHeld = (nSize - IDX_SLOT_OFFSET) / IDX_SLOT_SIZE;
    return (DWORD)std::min<size_t>({summary.m_nSegments, SET_MAX_SEGMENTS, nHeld});
}

// Adds at the tail, so a day's list keeps the order in which the slots were read. The tail is
// looked at only when the head is set, so whoever clears one must clear the other. The record owns
// the node until FreeDayNodes frees it or TakeDayList hands it out.
void AppendNode(LocalYearRecord* pRecord, int nIndex, DWORD dwMask, BYTE byKind, const IdxSegmentSlot& slot)
{
    auto* pNode = new DaySegmentNode{dwMask, byKind, slot.m_tStart, slot.m_tEnd, nullptr};
    if (pRecord->m_pDayHead[nIndex] == nullptr)
        pRecord->m_pDayHead[nIndex] = pNode;
    else
        pRecord->m_pDayTail[nIndex]->m_pNext = pNode;
    pRecord->m_pDayTail[nIndex] = pNode;
}

// Checks no index and no kind: the month must be 0 to 11, the day 0 to 30 and the kind below 8 to
// fit the byte. Segments of kinds 0 and 2 on one day leave 1 | 4 = 5.
void MarkDay(const IdxSegmentSlot& slot, LocalYearRecord* pRecord, int nMonth, int nDay)
{
    pRecord->m_abyDays[nMonth][nDay] |= (BYTE)(1u << slot.m_byKind);
    AddDaySegmentNodes(slot, pRecord, nMonth, nDay);
}

int MonthDays(int nYear, int nMonth)
{
    // The zero start value and the clamp keep the result within the 31 day columns of m_abyDays,
    // whatever GetMonthGeometry delivers; a month of 0 days is simply walked over by the loops.
    int nFirst = 0, nDays = 0;
    GetMonthGeometry(nYear, nMonth, &nFirst, &nDays);
    return std::clamp(nDays, 0, 31);
}

// The slots of every index of the folder, in the folder's order (what one scan reads).
std::vector<IdxSegmentSlot> ReadFolderSlots(const std::string& folder)
{
    std::vector<IdxSegmentSlot> slots;
    WIN32_FIND_DATAA fd;
    HANDLE hFind = FindFirstFileA((folder + "*.idx").c_str(), &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return slots;
    std::vector<BYTE> bytes;
    do
    {
        // In a do-while loop, continue goes to the condition, so FindNextFileA still moves on and
        // one unusable entry does not end the scan.
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        CSetFile idx;
        if (!idx.Open(folder + fd.cFileName) || idx.Size() < IDX_SLOT_OFFSET)
            continue;
        // Only the header, the summary and the slots a set can hold are read.
        const DWORD nRead = (DWORD)std::min<ULONGLONG>(idx.Size(), IDX_SLOT_OFFSET + SET_MAX_SEGMENTS * IDX_SLOT_SIZE);
        bytes.resize(nRead);
        if (!idx.ReadAt(0, bytes.data(), nRead) || !HasCalendarTag(bytes.data()))
            continue;
        const DWORD nSlots = UsedSlotCount(bytes.data(), bytes.size());
        for (DWORD k = 0; k < nSlots; ++k)
        {
            IdxSegmentSlot slot;
            std::memcpy(&slot, bytes.data() + IDX_SLOT_OFFSET + (size_t)k * IDX_SLOT_SIZE, sizeof(slot));
            slots.push_back(slot);
        }
    } while (FindNextFileA(hFind, &fd));
    FindClose(hFind);
    return slots;
}

void MarkSlots(int nYear, const std::vector<IdxSegmentSlot>& slots, LocalYearRecord* pRecord)
{
    // The search calls this once per year on the same record, so the marks and lists of the year
    // tried before must go first.
    ResetYearRecord(pRecord);
    for (const IdxSegmentSlot& slot : slots)
        MarkCalendarSlot(nYear, slot, pRecord);
}
} // namespace

void FreeDayNodes(LocalYearRecord* pRecord)
{
    for (int i = 0; i < LOCAL_CALENDAR_DAYS; ++i)
    {
        FreeDaySegmentList(pRecord->m_pDayHead[i]);
        // Cleared together with the tail, so a second call finds no list to free twice and
        // AppendNode starts a new one.
        pRecord->m_pDayHead[i] = nullptr;
        pRecord->m_pDayTail[i] = nullptr;
    }
}

// The lists are freed before the memset, which would otherwise wipe the only pointers to them. The
// record must already hold null or valid heads, so a new one has to be zero-initialised before its
// first reset.
void ResetYearRecord(LocalYearRecord* pRecord)
{
    FreeDayNodes(pRecord);
    std::memset(pRecord, 0, sizeof(*pRecord));
}

void AddDaySegmentNodes(const IdxSegmentSlot& slot, LocalYearRecord* pRecord, int nMonth, int nDay)
{
    if (nMonth < 0 || nMonth > 11 || nDay < 0 || nDay > 30)
        return;
    // Each month takes 31 places whatever its length: 5 March is month 2, day 4, and gets 2 x 31 +
    // 4 = 66.
    const int nIndex = nMonth * 31 + nDay;
    const DWORD dwMask = slot.m_dwChannelMask & slot.m_dwVideoMask;
    // Without flags one node stands for all channels together, and it is added even when dwMask is
    // 0. With flags, a slot whose dwMask is 0 adds no node, though MarkDay has already marked the
    // day.
    if (slot.m_dwRecFlags == 0)
    {
        AppendNode(pRecord, nIndex, dwMask, slot.m_byKind, slot);
        return;
    }
    // With flags 0x2 and dwMask 0x3, channel 0 gets a node of kind 0 and channel 1 a node of the
    // slot's own kind.
    for (int c = 0; c < 16; ++c)
    {
        if ((dwMask & (1u << c)) != 0)
            AppendNode(pRecord, nIndex, 1u << c, (slot.m_dwRecFlags & (1u << c)) != 0 ? slot.m_byKind : 0, slot);
    }
}

void MarkCalendarDays(int nYear, const UserTime& s, const UserTime& e, const IdxSegmentSlot& slot,
                      LocalYearRecord* pRecord)
{
    if ((int)s.m_nYear > nYear || (int)e.m_nYear < nYear)
        return;
    // A segment that crosses New Year is cut at the edge of nYear. From 30 December to 2 January,
    // the first year gets month 11, days 29 to 30, and the next year gets month 0, days 0 to 1.
    const bool bStartIn = (int)s.m_nYear == nYear;
    const bool bEndIn = (int)e.m_nYear == nYear;
    const int m0 = bStartIn ? std::min((int)s.m_nMonth, 11) : 0;
    const int d0 = bStartIn ? std::min((int)s.m_nDay, 30) : 0;
    const int m1 = bEndIn ? std::min((int)e.m_nMonth, 11) : 11;
    const int d1 = bEndIn ? std::min((int)e.m_nDay, 30) : 30;
    pRecord->m_nYear = (DWORD)nYear;
    if (m0 == m1)
    {
        for (int d = d0; d <= d1; ++d)
            MarkDay(slot, pRecord, m0, d);
        return;
    }
    for (int m = m0; m <= m1; ++m)
    {
        const int n = MonthDays(nYear, m);
        // Only the first and last month are partial. From 30 January to 2 March of a common year
        // this gives days 29 to 30, then 0 to 27, then 0 to 1.
        const int from = m == m0 ? d0 : 0;
        const int to = m == m1 ? d1 : n - 1;
        for (int d = from; d <= to; ++d)
            MarkDay(slot, pRecord, m, d);
    }
}

BOOL MarkCalendarSlot(int nYear, const IdxSegmentSlot& slot, LocalYearRecord* pRecord)
{
    // A kind without a mark bit or bar, or a time no calendar can place, adds nothing.
    if (slot.m_byKind >= LOCAL_SEGMENT_KINDS || slot.m_tStart >= kFirstBadTime || slot.m_tEnd >= kFirstBadTime)
        return FALSE;
    UserTime s{}, e{};
    GetTime_tToUsertime((LONG)slot.m_tStart, &s);
    GetTime_tToUsertime((LONG)slot.m_tEnd, &e);
    MarkCalendarDays(nYear, s, e, slot, pRecord);
    // TRUE means only that the slot was usable; it may still lie wholly outside nYear and have
    // marked nothing.
    return TRUE;
}

BOOL ReadCalendarBytes(int nYear, const BYTE* pBytes, size_t nSize, LocalYearRecord* pRecord)
{
    if (pBytes == nullptr || nSize < IDX_SLOT_OFFSET || !HasCalendarTag(pBytes))
        return FALSE;
    // Marks are added to what the record already holds, so several files can be gathered into one
    // year. The caller resets the record when it wants a fresh one.
    const DWORD nSlots = UsedSlotCount(pBytes, nSize);
    for (DWORD k = 0; k < nSlots; ++k)
    {
        IdxSegmentSlot slot;
        // Copied out rather than read through a cast pointer, since the byte buffer promises no
        // alignment for the slot type.
        std::memcpy(&slot, pBytes + IDX_SLOT_OFFSET + (size_t)k * IDX_SLOT_SIZE, sizeof(slot));
        MarkCalendarSlot(nYear, slot, pRecord);
    }
    return TRUE;
}

BOOL ReadCalendarFile(int nYear, const char* pszIdxPath, LocalYearRecord* pRecord)
{
    CSetFile idx;
    if (pszIdxPath == nullptr || !idx.Open(pszIdxPath) || idx.Size() < IDX_SLOT_OFFSET)
        return FALSE;
    const DWORD nRead = (DWORD)std::min<ULONGLONG>(idx.Size(), IDX_SLOT_OFFSET + SET_MAX_SEGMENTS * IDX_SLOT_SIZE);
    std::vector<BYTE> bytes(nRead);
    if (!idx.ReadAt(0, bytes.data(), nRead))
        return FALSE;
    return ReadCalendarBytes(nYear, bytes.data(), bytes.size(), pRecord);
}

// Only adds to the record: without a ResetYearRecord before it, a second scan would append every
// segment again.
void ScanCalendarFiles(int nYear, const std::string& folder, LocalYearRecord* pRecord)
{
    for (const IdxSegmentSlot& slot : ReadFolderSlots(folder))
        MarkCalendarSlot(nYear, slot, pRecord);
}

int LocalMonthsWithRecordings(const LocalYearRecord& record, BYTE byMonths[12])
{
    int nLast = -1;
    for (int m = 0; m < 12; ++m)
    {
        // Written before the year test, so all twelve entries are set even for a record that no
        // segment touched.
        byMonths[m] = 0;
        if (record.m_nYear == 0)
            continue;
        const int n = MonthDays((int)record.m_nYear, m);
        for (int d = 0; d < n && byMonths[m] == 0; ++d)
            byMonths[m] = record.m_abyDays[m][d] != 0 ? 1 : 0;
        if (byMonths[m])
            nLast = m;
    }
    return nLast;
}

// The caller owns the returned list and must free it or pass it on. The day's mark in m_abyDays
// stays, so the day still counts as recorded while a second call returns null.
DaySegmentNode* TakeDayList(LocalYearRecord* pRecord, int nMonth, int nDay)
{
    if (nMonth < 0 || nMonth > 11 || nDay < 0 || nDay > 30)
        return nullptr;
    const int nIndex = nMonth * 31 + nDay;
    DaySegmentNode* pHead = pRecord->m_pDayHead[nIndex];
    pRecord->m_pDayHead[nIndex] = nullptr;
    pRecord->m_pDayTail[nIndex] = nullptr;
    return pHead;
}

int FindLocalCalendarYear(const std::string& folder, int nCurrentYear, LocalYearRecord* pRecord)
{
    // The folder is read once; every year of the search is marked from what was read.
    const std::vector<IdxSegmentSlot> slots = ReadFolderSlots(folder);
    // For 2024 the order is 2024 down to 2000, then 2037 down to 2025. A year outside the range
    // starts at 2037, which leaves the second loop empty.
    const int nStart =
        nCurrentYear < CALENDAR_FIRST_YEAR || nCurrentYear > CALENDAR_LAST_YEAR ? CALENDAR_LAST_YEAR : nCurrentYear;
    std::vector<int> order;
    for (int y = nStart; y >= CALENDAR_FIRST_YEAR; --y)
        order.push_back(y);
    for (int y = CALENDAR_LAST_YEAR; y > nStart; --y)
        order.push_back(y);
    for (int y : order)
    {
        // Each round replaces the record, so on return it holds the year found and its lists.
        MarkSlots(y, slots, pRecord);
        BYTE months[12];
        if (LocalMonthsWithRecordings(*pRecord, months) >= 0)
            return y;
    }
    return -1;
}
