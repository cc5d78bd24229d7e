// Fuzz target: the client event log as the local log view reads it, from a buffer of any content. The
// table holds at most 2,500 copies, none read past the buffer, and every row's texts stay within their
// fields whatever the class, code, time and date format.
#include "LocalLogRows.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact copy, so that a read past the input is caught.
    std::vector<BYTE> buffer(data, data + size);
    // Most inputs would stop at the record length: an odd first byte makes it the one the client writes
    // and keeps the wrap flag to 0 or 1, so the ring's order and the rows are reached.
    if (size >= 16 && (data[0] & 1) != 0)
    {
        buffer[0] &= 1;
        buffer[1] = buffer[2] = buffer[3] = 0;
        buffer[12] = (BYTE)LOCAL_LOG_RECORD_SIZE;
        buffer[13] = buffer[14] = buffer[15] = 0;
    }
    std::vector<BYTE*> table(LOCAL_LOG_SLOTS + 1, nullptr);
    const int n = BuildLocalLogTable(buffer.data(), (DWORD)buffer.size(), table.data(), (int)table.size());
    if (n < 0 || n > (int)LOCAL_LOG_SLOTS)
        abort();
    const DWORD nFormat = size > 0 ? data[size - 1] % 4 : 0;
    for (int i = 0; i < n; ++i)
    {
        for (int nBits : {4, 5})
        {
            const LocalLogRowTexts row = LocalLogRow(table[(size_t)i], i, nFormat, nBits,
                                                     [](UINT nId) { return " " + std::to_string(nId); });
            if (row.nColumns != 2 && row.nColumns != 5)
                abort();
            if (row.text[3].size() > 32 || row.text[4].size() > 128 || row.text[1].size() > 20)
                abort();
        }
        delete[] table[(size_t)i];
    }
    return 0;
}
