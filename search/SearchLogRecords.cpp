// The recorder's log apart from its windows (SearchLogRecords.h).
#include "SearchLogRecords.h"

#include "TimeText.h"
#include "protocol.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kHeaderWords = 6;

// Kind texts by sub-kind index: power, record, client, event.
constexpr UINT kPowerText[3] = {5110, 5111, 5112};
constexpr UINT kRecordText[5] = {5113, 5114, 5115, 5116, 5117};
constexpr UINT kClientText[8] = {5122, 5123, 5124, 5125, 5126, 5127, 5128, 5129};
constexpr UINT kEventText[5] = {5130, 5131, 5132, 5133, 5134};
// Operation sub-kinds 0 to 22; 0 where the column has a text of its own or none.
constexpr UINT kOperationText[23] = {5118, 5119, 5120, 5121, 5121, 5585, 5890, 5090, 5891, 5585, 5362, 5363,
                                     5364, 0,    5680, 5209, 5681, 0,    5139, 5209, 0,    0,    0};
constexpr int kArchiveSubKind = 9;

// An index of -1, which LowestLogBit gives when no bit is set, yields an empty text instead of a
// read outside the table.
template <size_t N> std::string TableText(const UINT (&table)[N], int nIndex, const CLogTexts& texts)
{
    if (nIndex < 0 || nIndex >= (int)N)
        return std::string();
    return texts.Spaced(table[nIndex]);
}

std::string CameraText(const char* pszFormat, long nCamera)
{
    char text[32];
    std::snprintf(text, sizeof text, pszFormat, (int)nCamera);
    return text;
}

// The sub-kind used by the visibility rules and the Details routing: the lowest of all 32 bits, 0 when none.
int AnySubKind(DWORD dwSubKind)
{
    // Unlike OperationSubKind this looks past bit 22 and does not return -1: with bit 25 alone it
    // gives 25, which OperationHidden treats like the other sub-kinds from 13 up.
    const int n = LowestLogBit(dwSubKind, 0, 31);
    return n < 0 ? 0 : n;
}

// The operation entries the account may not see.
bool OperationHidden(int nSub, const LogAccess& a)
{
    // Newer firmware splits by account: the administrator loses just the archive entries, which
    // have a list of their own, and other accounts lose 2, 8, 9 and everything from 13 up. Without
    // a connection or on older firmware the account makes no difference.
    if (a.bConnected && a.bNewFirmware)
    {
        if (a.bAdmin)
            return nSub == kArchiveSubKind;
        return nSub == 2 || nSub == 8 || nSub == kArchiveSubKind || nSub >= 13;
    }
    return nSub >= 13;
}

bool HiddenInAll(const RemoteLogRecord& rec, const LogAccess& a)
{
    int nKind = LogKindIndex(rec.m_dwKind);
    // A record without a kind bit is treated as a power entry, which no rule hides, so it stays in
    // the all list.
    if (nKind < 0)
        nKind = 0;
    if (nKind == LOG_KIND_RECORD)
        return a.bConnected && a.bNewFirmware && !a.bAdmin;
    return nKind == LOG_KIND_OPERATION && OperationHidden(AnySubKind(rec.m_dwSubKind), a);
}
} // namespace

std::vector<LogBlock> ParseLogReply(const BYTE* pReply, size_t nLength)
{
    std::vector<LogBlock> blocks;
    // The stride stands in bytes 4 to 7, so a shorter reply cannot even give a record size.
    if (pReply == nullptr || nLength < 8)
        return blocks;
    const size_t nStride = LoadBE32(pReply + 4);
    if (nStride == 0)
        return blocks;
    // Counts whole records: 1,000 bytes at a stride of 300 make 3 records and leave 100 bytes
    // unused, and a block then keeps 256 of the 300 bytes.
    const size_t nCount = std::min(nLength / nStride, (size_t)MAX_REMOTE_LOG_RECORDS);
    const size_t nKeep = std::min(nStride, (size_t)REMOTE_LOG_BLOCK_SIZE);
    blocks.resize(nCount);
    for (size_t i = 0; i < nCount; ++i)
    {
        LogBlock& b = blocks[i];
        b.fill(0);
        std::memcpy(b.data(), pReply + i * nStride, nKeep);
        // A record shorter than its six words keeps zeros for the words it lacks.
        for (int w = 0; w < kHeaderWords && (size_t)(4 * w + 4) <= nKeep; ++w)
        {
            // Swaps the word in place through memcpy, so the block needs no alignment. A 20-byte
            // record has words 0 to 4 swapped and m_dwChannel left at 0.
            const DWORD v = LoadBE32(b.data() + 4 * w);
            std::memcpy(b.data() + 4 * w, &v, 4);
        }
    }
    return blocks;
}

RemoteLogRecord ReadLogHeader(const BYTE* pBlock)
{
    RemoteLogRecord rec{};
    // Relies on ParseLogReply having turned the words to host order. A null block leaves the zero
    // record: number 0 and no kind bit.
    if (pBlock != nullptr)
        std::memcpy(&rec, pBlock, sizeof rec);
    return rec;
}

std::string LogFieldText(const BYTE* pBlock, int nOffset, int nWidth)
{
    if (pBlock == nullptr || nOffset < 0 || nWidth <= 0 || nOffset >= REMOTE_LOG_BLOCK_SIZE)
        return std::string();
    // Clipped to the block: a 16-byte field at offset 250 would be read for 6 bytes.
    nWidth = std::min(nWidth, REMOTE_LOG_BLOCK_SIZE - nOffset);
    const char* p = reinterpret_cast<const char*>(pBlock + nOffset);
    return std::string(p, strnlen(p, (size_t)nWidth));
}

int LowestLogBit(DWORD v, int nFirst, int nLast)
{
    // The range is held to 0 to 31, as a shift by 32 or more is undefined. For 0x210, which is
    // bits 4 and 9, a search from 0 gives 4.
    for (int b = std::max(nFirst, 0); b <= std::min(nLast, 31); ++b)
        if ((v >> b) & 1u)
            return b;
    return -1;
}

int LogKindIndex(DWORD dwKind)
{
    return LowestLogBit(dwKind, 0, 4);
}

int OperationSubKind(DWORD dwSubKind)
{
    return LowestLogBit(dwSubKind, 0, 22);
}

bool LogListTakes(int nList, const RemoteLogRecord& rec, const LogAccess& access, int* pnShownKind)
{
    // By list: the kind it writes its columns as, and the kind bit a record needs to be in it.
    struct ListKind
    {
        int nShown;
        DWORD dwKindBit;
    };
    // Indexed by list number, so the order must follow LogList. The bit is tested on its own: a
    // record of kind 0x14 passes the kind test of both the operation and the event list, while the
    // all list writes it as an operation.
    static constexpr ListKind kListKind[] = {
        {LOG_KIND_NONE, 0},          {LOG_KIND_POWER, 0x01u},  {LOG_KIND_RECORD, 0x02u},
        {LOG_KIND_OPERATION, 0x04u}, {LOG_KIND_CLIENT, 0x08u}, {LOG_KIND_EVENT, 0x10u},
        {LOG_KIND_OPERATION, 0x04u}, // the archive list: operations of the archive sub-kind
    };
    const bool bKnown = nList >= LOG_LIST_ALL && nList <= LOG_LIST_ARCHIVE;
    int nShown = bKnown ? kListKind[nList].nShown : LOG_KIND_NONE;
    const bool bKind = bKnown && (rec.m_dwKind & kListKind[nList].dwKindBit) != 0;
    bool bTakes = bKind;
    switch (nList)
    {
    case LOG_LIST_ALL:
        // The table's bit for this list is 0, so bKind is false here and the rules of HiddenInAll
        // decide alone.
        nShown = LogKindIndex(rec.m_dwKind);
        bTakes = !HiddenInAll(rec, access);
        break;
    case LOG_LIST_RECORD:
        bTakes = bKind && !(access.bConnected && access.bNewFirmware && !access.bAdmin);
        break;
    case LOG_LIST_OPERATION:
        bTakes = bKind && !OperationHidden(AnySubKind(rec.m_dwSubKind), access);
        break;
    case LOG_LIST_ARCHIVE:
        // Tests bit 9 wherever it stands, not as the lowest bit, so an entry with bits 4 and 9 is
        // taken too.
        bTakes = bKind && (rec.m_dwSubKind & (1u << kArchiveSubKind)) != 0 && access.bConnected &&
                 access.bNewFirmware && access.bAdmin;
        break;
    default: // power, client and event: the kind bit alone
        break;
    }
    if (pnShownKind != nullptr)
        *pnShownKind = nShown;
    return bTakes;
}

std::vector<int> BuildLogRows(int nList, const std::vector<const BYTE*>& blocks, const LogAccess& access)
{
    std::vector<int> rows;
    const int nCount = std::min((int)blocks.size(), MAX_REMOTE_LOG_RECORDS);
    // Runs backwards to put the last record of the reply in row 0. Null blocks and refused records
    // get no row, so a row number alone does not give the record.
    for (int i = nCount - 1; i >= 0; --i)
    {
        if (blocks[(size_t)i] == nullptr)
            continue;
        if (LogListTakes(nList, ReadLogHeader(blocks[(size_t)i]), access, nullptr))
            rows.push_back(i);
    }
    return rows;
}

std::string CLogTexts::Text(UINT nId) const
{
    // Zeroed beforehand, so an id without a text gives an empty string; longer texts are cut at
    // 511 characters.
    char text[512] = {};
    ::LoadString(m_hRes, nId, text, (int)sizeof text);
    return text;
}

std::string LogTimeText(LONG t, DWORD nDateFormat)
{
    return RecorderTimeText((DWORD)t, nDateFormat, " ", 2);
}

std::string LogChannelText(DWORD dwMask)
{
    std::string text;
    for (int b = 0; b < 16; ++b)
    {
        // Bit b is channel b + 1: mask 0x0005 gives "01 03 ", with a blank after the last number
        // too.
        if ((dwMask >> b) & 1u)
        {
            char part[8];
            std::snprintf(part, sizeof part, "%02d ", b + 1);
            text += part;
        }
    }
    return text;
}

std::string LogKindText(const BYTE* pBlock, int nKind, const CLogTexts& texts)
{
    const RemoteLogRecord rec = ReadLogHeader(pBlock);
    switch (nKind)
    {
    case LOG_KIND_POWER:
        return TableText(kPowerText, LowestLogBit(rec.m_dwSubKind, 0, 2), texts);
    case LOG_KIND_RECORD:
        return TableText(kRecordText, LowestLogBit(rec.m_dwSubKind, 0, 4), texts);
    case LOG_KIND_CLIENT:
        return TableText(kClientText, LowestLogBit(rec.m_dwSubKind, 0, 7), texts);
    case LOG_KIND_EVENT:
        return TableText(kEventText, LowestLogBit(rec.m_dwSubKind, 0, 4), texts);
    case LOG_KIND_OPERATION:
        break;
    default:
        return std::string();
    }
    const int nSub = OperationSubKind(rec.m_dwSubKind);
    switch (nSub)
    {
    case 13:
        return CameraText(" Cam%02d Name", (long)rec.m_dwChannel);
    case 17:
        return CameraText(" Cam%02d Rec", (long)rec.m_dwChannel);
    case 20:
        return texts.Spaced(5209) + texts.Spaced(5686);
    case 22:
        // Reads the block without a null check: a null pBlock gives a zero header, hence sub-kind
        // -1, and does not get to this case.
        return CameraText(" Cam%02d Name", (signed char)pBlock[logfield::CAMERA]);
    default:
        return nSub >= 0 && kOperationText[nSub] != 0 ? texts.Spaced(kOperationText[nSub]) : std::string();
    }
}

LogRowTexts BuildLogRow(const BYTE* pBlock, int nKind, bool bArchive, DWORD nDateFormat, const CLogTexts& texts)
{
    LogRowTexts row;
    if (pBlock == nullptr)
        return row;
    const RemoteLogRecord rec = ReadLogHeader(pBlock);
    char number[16];
    std::snprintf(number, sizeof number, "%05u", (unsigned)rec.m_nNumber);
    row[0] = number;
    row[1] = LogTimeText(rec.m_tTime, nDateFormat);
    if (nKind < LOG_KIND_POWER || nKind > LOG_KIND_EVENT)
        return row;
    // bArchive overrides the lowest-bit choice here and in nSub below: an entry with bits 4 and 9
    // is written as sub-kind 9 in the archive list and as 4 elsewhere.
    row[2] = bArchive ? texts.Spaced(5585) : LogKindText(pBlock, nKind, texts);
    row[3] = LogText(pBlock);
    const std::string user = LogUser(pBlock);
    switch (nKind)
    {
    case LOG_KIND_POWER:
        if (LowestLogBit(rec.m_dwSubKind, 0, 2) == 1)
            row[4] = user;
        break;
    case LOG_KIND_EVENT:
        row[4] = LogChannelText(rec.m_dwChannel);
        break;
    case LOG_KIND_OPERATION:
    {
        const int nSub = bArchive ? kArchiveSubKind : OperationSubKind(rec.m_dwSubKind);
        if (nSub == 20)
            row[3] = LogFieldText(pBlock, logfield::SCHEDULE, logfield::SCHEDULE_W);
        else if (nSub == 22)
            row[3] = LogFieldText(pBlock, logfield::CAM_NAME, logfield::CAM_NAME_W);
        if (nSub != 2 && nSub != 8)
            row[4] = user;
        break;
    }
    default: // record and client entries
        row[4] = user;
        break;
    }
    return row;
}
