// The system information view's reading of the log-in answer: a HelloAck of any content (names without an
// end, any build times) and connect fields without an end, made into its rows.
#include "SearchInfoRules.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HelloAck hello;
    if (size < sizeof hello + 2)
        return 0;
    std::memcpy(&hello, data, sizeof hello);
    data += sizeof hello;
    size -= sizeof hello;
    // The connect fields: the rest of the input split in two, neither given an end.
    const size_t nHost = std::min<size_t>(data[0], size - 2);
    const int nPort = int(data[1]) * 257;
    data += 2;
    size -= 2;
    SystemInfoSource source;
    source.pszHost = reinterpret_cast<const char*>(data);
    source.nHostWidth = nHost;
    source.pszDescription = reinterpret_cast<const char*>(data + nHost);
    source.nDescriptionWidth = size - nHost;
    source.nPort = nPort;
    source.pHello = &hello;
    const auto rows = BuildSystemInfoRows(source, [](UINT nId) { return std::to_string(nId); });
    (void)rows;
    return 0;
}
