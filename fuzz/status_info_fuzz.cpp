// The status view's reading of a STATUS_INFO_ACK: a reply of any length and content made into the status
// block and its rows (disk texts, channel states for any channel count, device slots), with texts of any
// length behind the ids.
#include "SearchInfoRules.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int nChannels = int(int8_t(data[0]));
    const size_t nTextLength = data[1];
    data += 2;
    size -= 2;
    StatusInfoReply status{};
    const BOOL bDevices = ReadStatusReply(data, DWORD(size), status);
    const auto rows = BuildStatusRows(status, bDevices, nChannels,
                                      [&](UINT nId) { return std::string(nTextLength, char('A' + nId % 26)); });
    // Every row has its column 0.
    for (const InfoListRow& row : rows)
    {
        if (row.cells.empty())
            __builtin_trap();
    }
    return 0;
}
