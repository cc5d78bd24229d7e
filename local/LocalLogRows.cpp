// The client event log's records and row texts (LocalLogRows.h).
#include "LocalLogRows.h"

#include "TimeText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Turns the raw bytes of the log ring into ordered record copies, and one such record into the
// texts of a row. BuildLocalLogTable checks the header and the first record's length before it
// copies; the caller owns the copies and releases them with delete[]. LocalLogRow then reads fixed
// offsets without a size check, so it needs a full 184-byte record. The class bit it finds selects
// the line of the text table, the code bit the column.
constexpr DWORD kLengthAt = 4, kClassAt = 8, kCodeAt = 12, kTimeAt = 16, kTextAt = 24, kUserAt = 152;
constexpr size_t kTextSize = 128, kUserSize = 32;

// Event texts by class bit and code bit.
constexpr UINT kEventText[4][3] = {
    {5360, 5361, 0},
    {LOCAL_LOG_TEXT_LOGGED_IN, LOCAL_LOG_TEXT_DISCONNECTED, LOCAL_LOG_TEXT_CONNECT_FAILED},
    {5365, 5366, 0},
    {5004, 5368, 0},
};

DWORD ReadU32(const BYTE* p)
{
    // Joining single bytes works at any alignment, and the casts keep the top byte from being
    // shifted into an int's sign.
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

std::string Field(const BYTE* p, size_t nWidth)
{
    const char* psz = reinterpret_cast<const char*>(p);
    // A text that fills its whole field has no terminator, so the field width bounds the search.
    return std::string(psz, strnlen(psz, nWidth));
}

void CopySlots(const BYTE* pRing, DWORD nFirst, DWORD nEnd, BYTE** ppTable, int nCapacity, int& n)
{
    // n runs on between calls, so a second run is appended to the first. As the order is oldest
    // first, a table that is too small loses the newest records.
    for (DWORD s = nFirst; s < nEnd && n < nCapacity; ++s)
    {
        BYTE* pCopy = new BYTE[LOCAL_LOG_RECORD_SIZE];
        std::memcpy(pCopy, pRing + (size_t)s * LOCAL_LOG_RECORD_SIZE, LOCAL_LOG_RECORD_SIZE);
        ppTable[n++] = pCopy;
    }
}
} // namespace

int BuildLocalLogTable(const BYTE* pBuffer, DWORD nSize, BYTE** ppTable, int nCapacity)
{
    // The minimum of 192 bytes also covers the read of the first record's length below.
    if (pBuffer == nullptr || ppTable == nullptr || nSize < LOCAL_LOG_HEADER_SIZE + LOCAL_LOG_RECORD_SIZE)
        return 0;
    const DWORD bWrapped = ReadU32(pBuffer);
    const DWORD nNext = ReadU32(pBuffer + 4);
    // The next slot is checked only for a wrapped ring, as the other case does not use it.
    if (ReadU32(pBuffer + LOCAL_LOG_HEADER_SIZE + kLengthAt) != LOCAL_LOG_RECORD_SIZE || bWrapped > 1 ||
        (bWrapped == 1 && nNext >= LOCAL_LOG_SLOTS))
    {
        return 0; // a damaged log: its layout cannot be trusted
    }
    // A partial record at the end is dropped: 1,000 bytes leave 992 after the header, which is 5
    // records and 72 spare bytes.
    const DWORD nCount = std::min((nSize - LOCAL_LOG_HEADER_SIZE) / LOCAL_LOG_RECORD_SIZE, LOCAL_LOG_SLOTS);
    const BYTE* pRing = pBuffer + LOCAL_LOG_HEADER_SIZE;
    int n = 0;
    if (bWrapped == 1)
    {
        // Oldest first: from the next slot to the end of the ring, then from its start.
        CopySlots(pRing, nNext, nCount, ppTable, nCapacity, n);
        // The limit matters for a short buffer: with next slot 2000 and 1,500 slots present, the
        // first call copies nothing and this one copies 0 to 1499.
        CopySlots(pRing, 0, std::min(nNext, nCount), ppTable, nCapacity, n);
    }
    else
    {
        CopySlots(pRing, 0, nCount, ppTable, nCapacity, n);
    }
    return n;
}

int LocalLogClassBit(DWORD nClass, int nClassBits)
{
    // The lowest bit wins, so a mask of 10 gives 1.
    for (int b = 0; b < nClassBits && b < 32; ++b)
    {
        if ((nClass & (1u << b)) != 0)
            return b;
    }
    return -1;
}

UINT LocalLogEventTextId(int nClassBit, DWORD nCode)
{
    // Class bit 4, found when five bits are looked at, has no line in the table and so gets no
    // text.
    if (nClassBit < 0 || nClassBit > 3)
        return 0;
    for (int b = 0; b < 3; ++b)
    {
        if (kEventText[nClassBit][b] != 0 && (nCode & (1u << b)) != 0)
            return kEventText[nClassBit][b];
    }
    return 0;
}

std::string LocalLogTimeText(DWORD t, DWORD nDateFormat)
{
    return RecorderTimeText(t, nDateFormat, " ", 2);
}

LocalLogRowTexts LocalLogRow(const BYTE* pRecord, int i, DWORD nDateFormat, int nClassBits,
                             const std::function<std::string(UINT)>& spaced)
{
    LocalLogRowTexts row;
    if (pRecord == nullptr)
        return row;
    char number[16] = {};
    std::snprintf(number, sizeof(number), "%04d", i + 1);
    row.text[0] = number;
    row.text[1] = LocalLogTimeText(ReadU32(pRecord + kTimeAt), nDateFormat);
    row.nColumns = 2;
    const int nClassBit = LocalLogClassBit(ReadU32(pRecord + kClassAt), nClassBits);
    if (nClassBit < 0)
        return row;
    row.nColumns = 5;
    const UINT nTextId = LocalLogEventTextId(nClassBit, ReadU32(pRecord + kCodeAt));
    if (nTextId != 0 && spaced)
        row.text[2] = spaced(nTextId);
    // Other known classes also report five columns, but their last two texts stay empty.
    if (nClassBit == 1)
    {
        row.text[3] = Field(pRecord + kUserAt, kUserSize);
        row.text[4] = Field(pRecord + kTextAt, kTextSize);
    }
    return row;
}
