// Firmware images: recognition, the newest image per row, and the upload (FwImage.h).
#include "FwImage.h"

#include "LinkWire.h"

#include "afxfile.h"

#include <cstring>
#include <memory>
#include <string_view>

namespace
{
// The index is the row and the value is the component type. The six-row table inserts type 2 at
// row 3, so type 5 sits in row 3 of one table and row 4 of the other. Type 1 has no row in either.
constexpr int kFiveRowTypes[5] = {0, 3, 4, 5, 6};
constexpr int kSixRowTypes[6] = {0, 3, 4, 2, 5, 6};
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Spelled as single characters so that there is no closing zero: sizeof is 5, and the comparison
// covers just the letters.
constexpr char kBootTag[5] = {'V', 'B', 'o', 'o', 't'};
constexpr DWORD kCrcBlock = 65536;

// A fixed text field as a string: up to its first zero byte, never past the field.
std::string_view FieldText(const void* pField, size_t nField)
{
    const char* p = static_cast<const char*>(pField);
    return std::string_view(p, strnlen(p, nField));
}

// The decimal number at nPos of a text of nLength bytes, read as the C runtime's atoi reads it (blanks, a
// sign, then digits); 0 past the end. Large numbers are held at a bound, so nothing overflows.
long long ReadNumber(const BYTE* p, size_t nLength, size_t nPos)
{
    // The range from tab to carriage return, together with the space, is the C library's white
    // space.
    while (nPos < nLength && (p[nPos] == ' ' || (p[nPos] >= '\t' && p[nPos] <= '\r')))
        ++nPos;
    bool bNegative = false;
    if (nPos < nLength && (p[nPos] == '+' || p[nPos] == '-'))
        bNegative = p[nPos++] == '-';
    long long n = 0;
    for (; nPos < nLength && p[nPos] >= '0' && p[nPos] <= '9'; ++nPos)
    {
        // The last step starts from at most 999999999 and so ends at 9999999999 or less. Further
        // digits are passed over without being added.
        if (n < 1000000000LL)
            n = n * 10 + (p[nPos] - '0');
    }
    return bNegative ? -n : n;
}

// Days from 1970-01-01 to the first of the month (proleptic Gregorian calendar; nMonth 1 to 12).
long long DaysFromCivil(long long nYear, int nMonth)
{
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at its end.
    nYear -= nMonth <= 2 ? 1 : 0;
    // Division truncates toward zero, so the 399 makes negative years round down: year -1 gives
    // era -1 and year 399 of that era.
    const long long nEra = (nYear >= 0 ? nYear : nYear - 399) / 400;
    const long long nYoe = nYear - nEra * 400;
    const int nMp = (nMonth + 9) % 12;
    // Days from 1 March to the first of the month: April has nMp 1, and 155 / 5 = 31.
    const long long nDoy = (153LL * nMp + 2) / 5;
    const long long nDoe = nYoe * 365 + nYoe / 4 - nYoe / 100 + nDoy;
    // An era of 400 years has 146097 days, and 719468 moves day 0 to 1970-01-01. January 1970
    // becomes year 1969, era 4, year 369 of it, day 306: 584388 + 135080 - 719468 = 0.
    return nEra * 146097 + nDoe - 719468;
}

// Returns the first component with exactly this name. The index is also the component's type and
// its place in FirmVer. An empty name is refused because it would match a component whose name is
// blank.
int FindComponent(const HelloAck& hello, std::string_view name)
{
    if (name.empty())
        return -1;
    for (size_t i = 0; i < FIRM_COMPONENT_COUNT; ++i)
    {
        if (FieldText(hello.FirmName[i], sizeof(hello.FirmName[i])) == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Clears the whole record first, so the request name is padded with zeros and the data check stays
// off unless the caller sets it afterwards.
void FillMatch(FwImageMatch* pMatch, FwImageKind kind, int nType, int nRow, DWORD dwTime)
{
    std::memset(pMatch, 0, sizeof(*pMatch));
    pMatch->m_kind = kind;
    pMatch->m_nType = nType;
    pMatch->m_nRow = nRow;
    pMatch->m_dwTime = dwTime;
}

// "VBoot" at nTagAt: the name of nNameBytes bytes behind the tag's 'V' must be component 0's, the date is
// read from nBase on, and the request's name field is the first 15 bytes from nBase.
BOOL MatchBootImage(const FwImageProbe& probe, const HelloAck& hello, BOOL bSixRows, size_t nBase,
                    size_t nNameBytes, FwImageKind kind, FwImageMatch* pMatch)
{
    // The tag's 'V' is at nBase + 3, so the name starts with the 'B' at nBase + 4: bytes 4 to 14
    // for base 0, bytes 68 to 77 for base 64.
    const BYTE* pHead = probe.m_head;
    const std::string_view name = FieldText(pHead + nBase + 4, nNameBytes);
    if (name.empty() || FieldText(hello.FirmName[0], sizeof(hello.FirmName[0])) != name)
        return FALSE;
    DWORD dwTime = 0;
    // The date must lie within the probed head. An image as old as the installed component is
    // refused, like an older one.
    if (ParseBuildDate(pHead + nBase, FW_PROBE_SIZE - nBase, &dwTime) != 0 || dwTime <= hello.FirmVer[0])
        return FALSE;
    FillMatch(pMatch, kind, 0, GetTypeToIdx(0, bSixRows), dwTime);
    std::memcpy(pMatch->m_szReqName, pHead + nBase, 15);
    return TRUE;
}

// The U-Boot header's own check: the CRC-32 of its 64 bytes with the CRC field read as zero.
bool HeaderCrcHolds(const BYTE* pHeader)
{
    // Works on a copy because the stored CRC has to be zeroed for the sum, and the probe must keep
    // it.
    BYTE copy[FW_HEADER_SIZE];
    std::memcpy(copy, pHeader, sizeof(copy));
    std::memset(copy + 4, 0, 4);
    return CalcCrc32(0, copy, sizeof(copy)) == LoadBE32(pHeader + 4);
}

// The header is at the start of the file, or in its last 64 bytes when the file opens with the
// trailer mark. pMatch may be filled even when the answer is FALSE, so it counts only after TRUE.
BOOL MatchHeaderImage(const FwImageProbe& probe, const HelloAck& hello, BOOL bSixRows, FwImageMatch* pMatch)
{
    if (probe.m_nFileSize < FW_HEADER_SIZE)
        return FALSE; // too short to hold a header: damaged
    const bool bTrailer = LoadLE32(probe.m_head) == FW_TRAILER_HEADER_MAGIC;
    const BYTE* pHeader = bTrailer ? probe.m_tail : probe.m_head;
    if (!HeaderCrcHolds(pHeader))
        return FALSE;
    const int nType = FindComponent(hello, FieldText(pHeader + 32, 32));
    // A component that the recorder knows but that has no row is refused too, such as type 2 with
    // five rows.
    const int nRow = nType < 0 ? -1 : GetTypeToIdx(nType, bSixRows);
    if (nRow < 0)
        return FALSE;
    const DWORD dwTime = LoadBE32(pHeader + 8);
    if (dwTime <= hello.FirmVer[nType])
        return FALSE;
    FillMatch(pMatch, bTrailer ? FW_IMAGE_TRAILER_HEADER : FW_IMAGE_HEADER, nType, nRow, dwTime);
    std::memcpy(pMatch->m_szReqName, pHeader + 32, 32);
    // With the header in front, the data follows it directly, and its size and CRC are kept for
    // OfferFwImage to compare after the full read. For a trailer header m_bCheckData stays zero.
    if (!bTrailer)
    {
        pMatch->m_bCheckData = TRUE;
        pMatch->m_nDataSize = LoadBE32(pHeader + 12);
        pMatch->m_dwDataCrc = LoadBE32(pHeader + 24);
        // Widened to 64 bits before adding: in 32 bits a size of 0xFFFFFFFF plus 64 would wrap to
        // 63 and pass.
        if (FW_HEADER_SIZE + ULONGLONG(pMatch->m_nDataSize) > probe.m_nFileSize)
            return FALSE; // the data the header describes is cut short
    }
    return TRUE;
}

bool HasBootTag(const FwImageProbe& probe, size_t nAt)
{
    // The file must reach the end of the tag: 8 bytes for a tag at 3, 72 for one at 67.
    return probe.m_nFileSize >= nAt + sizeof(kBootTag) &&
           std::memcmp(probe.m_head + nAt, kBootTag, sizeof(kBootTag)) == 0;
}

DWORD SlotTime(const FwRowSlot& slot)
{
    // A cleared slot reads as time 0, so an image with a later time can take it without a separate
    // test for emptiness.
    return LoadBE32(slot.m_req.m_byTime);
}

// One pass over the file: the CRC-32 of all of it and, where the header describes data, of that data.
BOOL ReadImageCrcs(const FwImageReader& pfnRead, ULONGLONG nFileSize, const FwImageMatch& match,
                   DWORD* pdwFileCrc, DWORD* pdwDataCrc)
{
    auto buffer = std::make_unique<BYTE[]>(kCrcBlock);
    // Offset just past the described data. When no size was recorded this equals the header size,
    // no block overlaps the range, and the data CRC stays 0.
    const ULONGLONG nDataEnd = FW_HEADER_SIZE + ULONGLONG(match.m_nDataSize);
    DWORD dwFileCrc = 0;
    DWORD dwDataCrc = 0;
    for (ULONGLONG nOffset = 0; nOffset < nFileSize;)
    {
        const DWORD n = static_cast<DWORD>(std::min<ULONGLONG>(kCrcBlock, nFileSize - nOffset));
        if (!pfnRead(nOffset, buffer.get(), n))
            return FALSE;
        dwFileCrc = CalcCrc32(dwFileCrc, buffer.get(), n);
        // Clips the block to the data range. With 100000 data bytes the range is 64 to 100064: the
        // first block adds bytes 64 to 65535, the second adds 65536 to 100063.
        const ULONGLONG nFrom = std::max<ULONGLONG>(nOffset, FW_HEADER_SIZE);
        const ULONGLONG nTo = std::min<ULONGLONG>(nOffset + n, nDataEnd);
        if (nFrom < nTo)
            dwDataCrc = CalcCrc32(dwDataCrc, buffer.get() + (nFrom - nOffset), static_cast<DWORD>(nTo - nFrom));
        nOffset += n;
    }
    *pdwFileCrc = dwFileCrc;
    *pdwDataCrc = dwDataCrc;
    return TRUE;
}

void TakeSlot(FwRowSlot& slot, const FwImageMatch& match, LPCSTR pszPath, ULONGLONG nSize, DWORD dwCrc)
{
    // Drops the row's earlier choice completely. The path's length was checked against MAX_PATH by
    // OfferFwImage before this copy.
    std::memset(&slot, 0, sizeof(slot));
    slot.m_bChosen = 1;
    std::memcpy(slot.m_szPath, pszPath, std::strlen(pszPath) + 1);
    StoreBE32(slot.m_req.m_byTime, match.m_dwTime);
    slot.m_req.m_byType = static_cast<uint8_t>(match.m_nType);
    slot.m_req.m_byFlag = 0;
    std::memcpy(slot.m_req.m_szName, match.m_szReqName, sizeof(slot.m_req.m_szName));
    slot.m_nSize = nSize;
    // The CRC of the whole file, which SendFwImage compares with what it reads later.
    slot.m_dwCrc = dwCrc;
}

// The file behind a handle, read at given offsets.
FwImageReader HandleReader(HANDLE hFile)
{
    // Holds the handle without owning it, so the handle must stay open as long as the reader is
    // used. A short read counts as a failure.
    return [hFile](ULONGLONG nOffset, BYTE* pBuffer, DWORD nSize) -> BOOL
    {
        LARGE_INTEGER li;
        li.QuadPart = static_cast<LONGLONG>(nOffset);
        DWORD nRead = 0;
        return SetFilePointerEx(hFile, li, nullptr, FILE_BEGIN) &&
               ReadFile(hFile, pBuffer, nSize, &nRead, nullptr) && nRead == nSize;
    };
}

// The size of an open file; FALSE when it cannot be had.
BOOL FileSizeOf(HANDLE hFile, ULONGLONG* pnSize)
{
    LARGE_INTEGER li;
    if (!GetFileSizeEx(hFile, &li) || li.QuadPart < 0)
        return FALSE;
    *pnSize = static_cast<ULONGLONG>(li.QuadPart);
    return TRUE;
}
} // namespace

int GetIdxToType(int nIdx, BOOL bSixRows)
{
    if (nIdx < 0 || nIdx >= FwRowCount(bSixRows))
    {
        DebugTrace("GetIdxToType...Error... nIdx : %d, nType : %d\n", nIdx, -1);
        return -1;
    }
    return bSixRows ? kSixRowTypes[nIdx] : kFiveRowTypes[nIdx];
}

int GetTypeToIdx(int nType, BOOL bSixRows)
{
    // The reverse of GetIdxToType by a search of the same table, so the two agree as long as a
    // type appears once in a table.
    for (int i = 0; i < FwRowCount(bSixRows); ++i)
    {
        if ((bSixRows ? kSixRowTypes[i] : kFiveRowTypes[i]) == nType)
            return i;
    }
    DebugTrace("GetTypeToIdx...Error... nIdx : %d, nType : %d\n", -1, nType);
    return -1;
}

BOOL FwUsesSixRows(const HelloAck& hello)
{
    // Version 0.1 has five rows; 0.2 and 1.0 have six.
    return hello.product_major_ver != 0 || hello.product_minor_ver >= 2;
}

int ParseBuildDate(const BYTE* pText, size_t nSize, DWORD* pTime)
{
    // The text need not end in a zero byte: the search and the number reads stop at nSize at the
    // latest.
    const size_t nLength = pText == nullptr ? 0 : strnlen(reinterpret_cast<const char*>(pText), nSize);
    const void* pOpen = nLength == 0 ? nullptr : std::memchr(pText, '(', nLength);
    if (pOpen == nullptr)
    {
        DebugTrace("can't find < ( >...\n");
        return -1;
    }
    const size_t nMonthAt = static_cast<size_t>(static_cast<const BYTE*>(pOpen) - pText) + 1;
    int nMonth = 0;
    for (int i = 0; i < 12 && nMonth == 0; ++i)
    {
        if (nMonthAt + 3 <= nLength && std::memcmp(pText + nMonthAt, kMonths[i], 3) == 0)
            nMonth = i + 1;
    }
    if (nMonth == 0)
    {
        DebugTrace("can't find month!\n");
        return -1;
    }
    // The numbers are read at fixed distances from the month name. In "(Mar 07 2021 - 10:20:30"
    // the day is 4 characters on, the year 7, the hour 14, the minute 17 and the second 20.
    const long long nDay = ReadNumber(pText, nLength, nMonthAt + 4);
    const long long nYear = ReadNumber(pText, nLength, nMonthAt + 7);
    const long long nHour = ReadNumber(pText, nLength, nMonthAt + 14);
    const long long nMinute = ReadNumber(pText, nLength, nMonthAt + 17);
    const long long nSecond = ReadNumber(pText, nLength, nMonthAt + 20);
    // Fields out of their ranges carry over, as the runtime's calendar conversion does.
    const long long nTime = (DaysFromCivil(nYear, nMonth) + nDay - 1) * 86400 + nHour * 3600 + nMinute * 60 +
                            nSecond;
    // The result must fit an unsigned 32-bit time; otherwise pTime is left alone. "(Jan 02 1970 -
    // 00:01:05" gives 86400 + 65 = 86465.
    if (nTime < 0 || nTime > 0xFFFFFFFFLL)
        return -1;
    *pTime = static_cast<DWORD>(nTime);
    return 0;
}

BOOL MatchFwImage(const FwImageProbe& probe, const HelloAck& hello, BOOL bSixRows, FwImageMatch* pMatch)
{
    // The boot tags are tried first, and a tag settles the kind: an image that fails the boot
    // rules is not tried as a header image.
    if (HasBootTag(probe, 3))
        return MatchBootImage(probe, hello, bSixRows, 0, 11, FW_IMAGE_BOOT_TAG3, pMatch);
    if (HasBootTag(probe, 67))
        return MatchBootImage(probe, hello, bSixRows, 64, 10, FW_IMAGE_BOOT_TAG67, pMatch);
    return MatchHeaderImage(probe, hello, bSixRows, pMatch);
}

BOOL OfferFwImage(const FwImageReader& pfnRead, ULONGLONG nFileSize, LPCSTR pszPath, const HelloAck& hello,
                  BOOL bSixRows, FwRowSlot* pSlots)
{
    // Each refusal in this function leaves the slots as they were; a slot is written only after
    // the last check.
    if (pszPath == nullptr || std::strlen(pszPath) >= MAX_PATH || nFileSize == 0 || nFileSize > FW_MAX_IMAGE_SIZE)
        return FALSE;
    FwImageProbe probe;
    std::memset(&probe, 0, sizeof(probe));
    probe.m_nFileSize = nFileSize;
    const DWORD nHead = static_cast<DWORD>(std::min<ULONGLONG>(FW_PROBE_SIZE, nFileSize));
    if (!pfnRead(0, probe.m_head, nHead))
        return FALSE;
    // For a file shorter than a header the tail stays zero, and MatchHeaderImage refuses it by its
    // size.
    if (nFileSize >= FW_HEADER_SIZE && !pfnRead(nFileSize - FW_HEADER_SIZE, probe.m_tail, FW_HEADER_SIZE))
        return FALSE;
    FwImageMatch match;
    if (!MatchFwImage(probe, hello, bSixRows, &match))
        return FALSE;
    FwRowSlot& slot = pSlots[match.m_nRow];
    // Compared before the CRC pass, so a file that cannot win is not read in full. With equal
    // times the earlier file keeps the row.
    if (match.m_dwTime <= SlotTime(slot))
        return FALSE;
    DWORD dwFileCrc = 0;
    DWORD dwDataCrc = 0;
    if (!ReadImageCrcs(pfnRead, nFileSize, match, &dwFileCrc, &dwDataCrc))
        return FALSE;
    if (match.m_bCheckData && dwDataCrc != match.m_dwDataCrc)
        return FALSE; // the image's data is damaged
    TakeSlot(slot, match, pszPath, nFileSize, dwFileCrc);
    return TRUE;
}

BOOL CheckUpgradeImageFile(LPCSTR pszPath, const HelloAck& hello, BOOL bSixRows, FwRowSlot* pSlots)
{
    // Opened without sharing: a file that another program has open is refused, and it cannot be
    // written to while it is checked.
    HANDLE hFile = CreateFileA(pszPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    ULONGLONG nSize = 0;
    const BOOL bTaken =
        FileSizeOf(hFile, &nSize) && OfferFwImage(HandleReader(hFile), nSize, pszPath, hello, bSixRows, pSlots);
    CloseHandle(hFile);
    return bTaken;
}

BOOL CheckUpgradeImageBytes(const BYTE* pData, size_t nSize, LPCSTR pszPath, const HelloAck& hello,
                            BOOL bSixRows, FwRowSlot* pSlots)
{
    auto read = [pData, nSize](ULONGLONG nOffset, BYTE* pBuffer, DWORD n) -> BOOL
    {
        // The first test keeps the subtraction from wrapping. With 100 bytes, a read of 20 at
        // offset 90 is refused because 20 > 10.
        if (nOffset > nSize || n > nSize - nOffset)
            return FALSE;
        std::memcpy(pBuffer, pData + nOffset, n);
        return TRUE;
    };
    return OfferFwImage(read, nSize, pszPath, hello, bSixRows, pSlots);
}

int ScanFwFolder(const CString& strFolder, const HelloAck& hello, BOOL bSixRows, FwRowSlot* pSlots)
{
    // pSlots must have room for FW_SLOT_COUNT entries. They are cleared before the search, so a
    // folder that cannot be listed leaves none chosen.
    std::memset(pSlots, 0, sizeof(FwRowSlot) * FW_SLOT_COUNT);
    WIN32_FIND_DATAA data;
    // The pattern is appended directly, so strFolder must end with its separator.
    HANDLE hFind = FindFirstFileA(strFolder + "*", &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return 0;
    int nAccepted = 0;
    do
    {
        if (std::strcmp(data.cFileName, ".") == 0 || std::strcmp(data.cFileName, "..") == 0)
            continue;
        const CString strPath = strFolder + data.cFileName;
        // Counts the times a slot was taken, not the rows filled: two images for one row, the
        // older met first, count as 2. A subfolder is not counted, since CreateFileA does not open
        // folders with these flags.
        if (CheckUpgradeImageFile(strPath, hello, bSixRows, pSlots))
            ++nAccepted;
    } while (FindNextFileA(hFind, &data));
    FindClose(hFind);
    return nAccepted;
}

FwSendResult SendFwImage(SOCKET hSocket, const FwRowSlot& slot, const std::atomic<BYTE>& bStop,
                         const std::function<void(int nPercent)>& pfnProgress)
{
    HANDLE hFile =
        CreateFileA(slot.m_szPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return FW_SEND_NO_FILE;
    ULONGLONG nSize = 0;
    FwSendResult result = FW_SEND_DONE;
    // The file is opened anew, so its size is compared with the accepted one first. On a mismatch
    // nRemaining becomes 0, the loop is skipped and the handle is still closed.
    if (!FileSizeOf(hFile, &nSize) || nSize != slot.m_nSize || nSize == 0)
        result = FW_SEND_CHANGED;
    auto packet = std::make_unique<BYTE[]>(PACKET_HEADER_SIZE + FW_CHUNK_SIZE);
    ULONGLONG nRemaining = result == FW_SEND_DONE ? nSize : 0;
    DWORD dwCrc = 0;
    while (nRemaining > 0)
    {
        // Looked at once per chunk, so a stop takes effect after the chunk being sent.
        if (bStop.load() != 0)
        {
            result = FW_SEND_STOPPED;
            break;
        }
        const DWORD n = static_cast<DWORD>(std::min<ULONGLONG>(FW_CHUNK_SIZE, nRemaining));
        BYTE* pData = packet.get() + PACKET_HEADER_SIZE;
        DWORD nRead = 0;
        if (!ReadFile(hFile, pData, n, &nRead, nullptr) || nRead != n)
        {
            result = FW_SEND_CHANGED;
            break;
        }
        dwCrc = CalcCrc32(dwCrc, pData, n);
        const bool bLast = nRemaining <= FW_CHUNK_SIZE;
        // The sum is complete only with the last chunk, when the others have already gone out.
        // Holding this one back means that no fragment marked as last is sent.
        if (bLast && dwCrc != slot.m_dwCrc)
        {
            result = FW_SEND_CHANGED; // what went out is not the accepted image: never complete it
            break;
        }
        // The length field is 16 bits wide, so FW_CHUNK_SIZE must not exceed 65535.
        PacketHeader header = MakePacketHeader(FW_DATA, static_cast<uint16_t>(n), bLast ? FLAG_LAST_FRAGMENT : 0);
        HeaderToNet(header);
        std::memcpy(packet.get(), &header, PACKET_HEADER_SIZE);
        const int nLength = static_cast<int>(PACKET_HEADER_SIZE + n);
        if (SendRaw(hSocket, packet.get(), nLength) != nLength)
        {
            result = FW_SEND_LINK_FAILED;
            break;
        }
        nRemaining -= n;
        // Multiplied before dividing, in 64 bits: 150 of 600 bytes gives 25, and the last chunk
        // gives 100.
        if (pfnProgress)
            pfnProgress(static_cast<int>((nSize - nRemaining) * 100 / nSize));
        Sleep(0);
    }
    CloseHandle(hFile);
    return result;
}
