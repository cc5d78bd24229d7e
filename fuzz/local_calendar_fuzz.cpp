// The local calendar's reading of an index of any content: its tag, its segment count against what the
// bytes hold, and every slot's kind and times marking days of a year and adding their day lists; and the
// event list's collection of the same index's event segments.
#include "LocalCalendarScan.h"
#include "LocalSetScan.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks the year looked at (1990 to 2045: before, inside and after the years offered).
    const int nYear = 1990 + data[0] % 56;
    // The rest lies over a tagged header so that short inputs reach the summary and the slots.
    std::vector<uint8_t> idx(IDX_SLOT_OFFSET + 4 * IDX_SLOT_SIZE, 0);
    std::memcpy(idx.data(), FILE_SET_TAG, sizeof(FILE_SET_TAG) - 1);
    const size_t rest = size - 1;
    if (rest > idx.size())
        idx.resize(rest);
    else if (data[1] & 1)
        idx.resize(rest < IDX_SLOT_OFFSET ? IDX_SLOT_OFFSET : rest); // a file cut anywhere after the summary
    for (size_t i = 0; i < rest && i < idx.size(); ++i)
        idx[i < 16 ? i + 64 : i] ^= data[1 + i];
    LocalYearRecord* pRecord = new LocalYearRecord{};
    ReadCalendarBytes(nYear, idx.data(), idx.size(), pRecord);
    BYTE months[12];
    LocalMonthsWithRecordings(*pRecord, months);
    for (int m = 0; m < 12; ++m)
        for (int d = 0; d < 31; ++d)
            FreeDaySegmentList(TakeDayList(pRecord, m, d));
    ResetYearRecord(pRecord);
    delete pRecord;
    LocalEventTable table;
    CollectIndexEvents(idx.data(), idx.size(), "fuzz", &table);
    for (int k = 0; k < 3; ++k)
        if (table.names[k].size() != table.nKindCount[k])
            __builtin_trap();
    return 0;
}
