// The setup record's byte-order conversion, its tail after a short receipt and its bounded strings.
#include "SetupRecord.h"

#include <cstring>

namespace
{
// Builds the number by value and not by memory layout, so it is the same on any host: bytes 12 34
// (hex) give 0x1234.
uint32_t LoadBigEndian(const uint8_t* p, int nWidth)
{
    uint32_t v = 0;
    for (int i = 0; i < nWidth; ++i)
        v = (v << 8) | p[i];
    return v;
}

void StoreBigEndian(uint8_t* p, int nWidth, uint32_t v)
{
    for (int i = nWidth - 1; i >= 0; --i, v >>= 8)
        p[i] = uint8_t(v);
}

// One element: from the wire's order to the host's, or back.
void ConvertElement(uint8_t* p, int nWidth, bool bToHost)
{
    if (nWidth == 2)
    {
        uint16_t v;
        if (bToHost)
        {
            v = uint16_t(LoadBigEndian(p, 2));
            // Copied with memcpy because the record is packed and a field need not be aligned for
            // its type.
            std::memcpy(p, &v, 2);
        }
        else
        {
            std::memcpy(&v, p, 2);
            StoreBigEndian(p, 2, v);
        }
        return;
    }
    uint32_t v;
    if (bToHost)
    {
        v = LoadBigEndian(p, 4);
        std::memcpy(p, &v, 4);
    }
    else
    {
        std::memcpy(&v, p, 4);
        StoreBigEndian(p, 4, v);
    }
}

void ConvertRecord(SetupRecord* pRecord, bool bToHost)
{
    uint8_t* pBase = reinterpret_cast<uint8_t*>(pRecord);
    for (const SetupByteOrderRun& run : kSetupByteOrderFields)
    {
        for (int i = 0; i < run.count; ++i)
        {
            for (int a = 0; a < run.arrays; ++a)
            {
                // For the pan and tilt run (offset 4320, width 2, four arrays 32 apart), i = 1 and
                // a = 2 give 4320 + 64 + 2 = 4386, which is m_wTiltLow[1].
                const size_t off = size_t(run.offset) + size_t(a) * run.arrayStride + size_t(i) * run.width;
                ConvertElement(pBase + off, run.width, bToHost);
            }
        }
    }
}

// Every run lies inside the record.
constexpr bool RunsFit()
{
    for (const SetupByteOrderRun& run : kSetupByteOrderFields)
    {
        const size_t end = size_t(run.offset) + size_t(run.arrays - 1) * run.arrayStride +
                           size_t(run.count) * run.width;
        if (end > SETUP_RECORD_SIZE || (run.width != 2 && run.width != 4) || run.arrays < 1)
            return false;
    }
    return true;
}
// Checked while compiling, so ConvertRecord can walk the table without bounds tests and
// ConvertElement can treat every width other than 2 as 4.
static_assert(RunsFit());
} // namespace

void SetupRecordToHostOrder(SetupRecord* pRecord)
{
    ConvertRecord(pRecord, true);
}

void SetupRecordToNetworkOrder(SetupRecord* pRecord)
{
    ConvertRecord(pRecord, false);
}

void ClearSetupRecordTail(SetupRecord* pRecord, size_t nReceived)
{
    // Also keeps the unsigned subtraction below from wrapping round to a huge length.
    if (nReceived >= SETUP_RECORD_SIZE)
        return;
    std::memset(reinterpret_cast<uint8_t*>(pRecord) + nReceived, 0, SETUP_RECORD_SIZE - nReceived);
}

CString SetupFieldText(const char* pField, size_t nWidth)
{
    if (pField == nullptr)
        return CString();
    // A field filled to its last byte has no terminator; strnlen then stops at nWidth.
    return CString(pField, int(strnlen(pField, nWidth)));
}
