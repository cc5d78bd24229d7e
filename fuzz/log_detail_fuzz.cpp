// The details of a log record block of any content: the decoder of every operation sub-kind, with and
// without camera types, the schedule mode texts of any entries, and the motion areas and weeks unpacked.
#include "SearchLogDetails.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const DWORD nFormat = data[0] % 4;
    LogBlock block{};
    std::memcpy(block.data(), data + 1, std::min(size - 1, block.size()));
    const CLogTexts texts(nullptr);
    for (int nSub = -1; nSub <= 23; ++nSub)
    {
        for (bool bCamTypes : {false, true})
        {
            CLogDetailDecoder decoder(block.data(), nFormat, bCamTypes, texts);
            decoder.ShowLogDetail(nSub);
        }
    }
    if (size >= 9)
    {
        signed char types[4], profiles[4];
        std::memcpy(types, data + 1, 4);
        std::memcpy(profiles, data + 5, 4);
        (void)CLogDetailDecoder::FormatScheduleModeText(types, profiles, texts);
    }
    BYTE cells[LOG_REGION_CELLS], hours[LOG_WEEK_HOURS];
    UnpackRegionCells(block.data(), logvalue::REGION_OLD, cells);
    UnpackRegionCells(block.data(), logvalue::REGION_NEW, cells);
    UnpackOnOffWeek(block.data(), logvalue::ONOFF_NEW, hours);
    UnpackModeWeek(block.data(), logvalue::MODES_NEW, hours);
    return 0;
}
