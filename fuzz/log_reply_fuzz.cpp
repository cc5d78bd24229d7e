// The recorder's log reply of any content: cut into record blocks, every list's rule and row texts of each
// record, as every kind.
#include "SearchLogRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const DWORD nFormat = data[0] % 4;
    const LogAccess access{(data[1] & 1) != 0, (data[1] & 2) != 0, (data[1] & 4) != 0};
    const std::vector<LogBlock> blocks = ParseLogReply(data + 2, size - 2);
    const CLogTexts texts(nullptr);
    std::vector<const BYTE*> pointers;
    for (const LogBlock& b : blocks)
    {
        pointers.push_back(b.data());
        for (int nList = LOG_LIST_ALL; nList <= LOG_LIST_ARCHIVE; ++nList)
        {
            int nKind = LOG_KIND_NONE;
            LogListTakes(nList, ReadLogHeader(b.data()), access, &nKind);
        }
        for (int nKind = LOG_KIND_NONE; nKind <= LOG_KIND_EVENT + 1; ++nKind)
            (void)BuildLogRow(b.data(), nKind, nKind == LOG_KIND_OPERATION, nFormat, texts);
    }
    for (int nList = LOG_LIST_ALL; nList <= LOG_LIST_ARCHIVE; ++nList)
        (void)BuildLogRows(nList, pointers, access);
    return 0;
}
