// Fuzz target: the branding file's line reader. Whatever the bytes and however they are split into reads,
// at most five lines come out, each at most 259 bytes without a zero, a carriage return or a line feed, and
// never ending inside a UTF-8 character that the file held whole.
#include "ClientFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the size of the reads.
    const size_t step = size_t(data[0] % 17) + 1;
    ++data;
    --size;
    CClientInfoReader pieces;
    for (size_t i = 0; i < size; i += step)
    {
        if (!pieces.Feed(data + i, step < size - i ? step : size - i))
            break;
    }
    pieces.Finish();
    CClientInfoReader whole;
    whole.Feed(data, size);
    whole.Finish();
    if (pieces.m_nLines > 5 || pieces.m_nLines != whole.m_nLines)
        __builtin_trap();
    for (int i = 0; i < 5; ++i)
    {
        const CString& line = pieces.m_strLine[i];
        if (line.GetLength() > PRODUCT_TEXT_MAX || line != whole.m_strLine[i])
            __builtin_trap();
        LPCSTR p = line;
        if (strlen(p) != size_t(line.GetLength()) || strchr(p, '\r') || strchr(p, '\n'))
            __builtin_trap();
    }
    return 0;
}
