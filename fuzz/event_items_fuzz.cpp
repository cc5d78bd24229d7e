// The event lists' reading of an event reply: records of any content made into items (numbering, channel
// filter, references), their times and channels as list text, and the lookup of a row of a kind.
#include "SearchEventRules.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    DWORD dwMask = 0;
    std::memcpy(&dwMask, data, 4);
    const DWORD nFormat = data[4] % 4;
    data += 5;
    size -= 5;
    std::vector<SegmentRecord> recs(size / sizeof(SegmentRecord));
    if (!recs.empty())
        std::memcpy(recs.data(), data, recs.size() * sizeof(SegmentRecord));
    EventItems items;
    DWORD counts[3];
    BuildEventItems(recs.data(), (DWORD)recs.size(), dwMask, (nFormat & 1) != 0, items, counts);
    char text[RECORDER_TIME_TEXT];
    for (const auto& item : items)
    {
        FormatRecorderTime(item->m_tStart, text, nFormat);
        FormatRecorderTime(item->m_tEnd, text, nFormat);
        (void)EventChannelText(item->m_dwChannelMask);
        (void)FindEventItem(items, item->m_nKind, item->m_nNumber);
    }
    return 0;
}
