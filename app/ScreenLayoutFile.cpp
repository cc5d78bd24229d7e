/*
 * Keeps the layouts in fixed-size slots behind a small header, so a record is reached by seeking
 * to a computed offset. A save opens the file, reads or rebuilds the header, tries to overwrite a
 * layout of the same name, and otherwise takes the next slot or, in a full file, the oldest one.
 * Listing goes by the records alone and does not consult the header. Listing, name matching,
 * header rebuilding and the choice of the oldest slot share one usability test, so a damaged
 * record is not listed and its slot can be taken again.
 */
#include "ScreenLayoutFile.h"

#include "TimeText.h"

#include <cstdio>
#include <cstring>

namespace
{
// modeNoTruncate keeps the content of an existing file while modeCreate still makes a missing one;
// without it each save would start from an empty file.
constexpr UINT kOpenForWriting =
    CFile::modeReadWrite | CFile::shareExclusive | CFile::modeCreate | CFile::modeNoTruncate;

ULONGLONG OffsetOfSlot(int nSlot)
{
    // Slot 0 starts at byte 8 and slot 2 at 8 + 2 * 340 = 688.
    return SCREEN_POS_HEADER_SIZE + ULONGLONG(nSlot) * SCREEN_POS_RECORD_SIZE;
}

// The whole record of the slot; FALSE when the file ends before it does.
BOOL ReadSlot(CFile& file, int nSlot, ScreenPosRecord* pRecord)
{
    file.Seek(LONGLONG(OffsetOfSlot(nSlot)), CFile::begin);
    return file.Read(pRecord, sizeof(*pRecord)) == sizeof(*pRecord);
}

BOOL WriteSlot(CFile& file, int nSlot, const ScreenPosRecord& record)
{
    file.Seek(LONGLONG(OffsetOfSlot(nSlot)), CFile::begin);
    return file.Write(&record, sizeof(record));
}

BOOL WriteHeader(CFile& file, const ScreenPosHeader& header)
{
    file.Seek(0, CFile::begin);
    return file.Write(&header, sizeof(header));
}

// A header rebuilt from the records: the first slot without a usable layout is the next; full when there is
// none.
ScreenPosHeader RebuiltHeader(CFile& file)
{
    ScreenPosRecord record;
    for (int nSlot = 0; nSlot < SCREEN_LAYOUT_SLOTS; ++nSlot)
    {
        // A short read counts as a free slot too: a file that ends after three usable records
        // gives {0, 3}.
        if (!ReadSlot(file, nSlot, &record) || !IsUsableScreenLayout(record))
            return ScreenPosHeader{0, DWORD(nSlot)};
    }
    return ScreenPosHeader{1, 0};
}

// The file's header: 0, 0 for a file without one, rebuilt when it is out of range.
ScreenPosHeader ReadHeader(CFile& file)
{
    ScreenPosHeader header{0, 0};
    file.Seek(0, CFile::begin);
    const UINT nRead = file.Read(&header, sizeof(header));
    if (nRead == 0)
        return ScreenPosHeader{0, 0};
    // The bound on m_nNext matters because the next save seeks to that slot; a value of 100 or
    // more would put a record behind the last slot.
    if (nRead != sizeof(header) || header.m_bFull > 1 || header.m_nNext >= DWORD(SCREEN_LAYOUT_SLOTS))
        return RebuiltHeader(file);
    return header;
}

CString LowerName(const ScreenPosRecord& record)
{
    CString strName(record.m_szName);
    strName.MakeLower();
    return strName;
}

// The oldest slot of a full file: the smallest save time, starting from now and slot 0, a later slot only
// when strictly older; a slot without a usable layout counts as the oldest.
int OldestSlot(CFile& file, DWORD tNow)
{
    int nOldest = 0;
    DWORD tOldest = tNow;
    ScreenPosRecord record;
    for (int nSlot = 0; nSlot < SCREEN_LAYOUT_SLOTS && ReadSlot(file, nSlot, &record); ++nSlot)
    {
        // With now at 500 and save times 300, 200, 200 the result is slot 1; a damaged slot counts
        // as 0 and so beats them all.
        const DWORD tSaved = IsUsableScreenLayout(record) ? record.m_tSaved : 0;
        if (tSaved < tOldest)
        {
            tOldest = tSaved;
            nOldest = nSlot;
        }
    }
    return nOldest;
}
} // namespace

BOOL IsUsableScreenLayout(const ScreenPosRecord& record)
{
    const size_t nName = strnlen(record.m_szName, sizeof(record.m_szName));
    // strnlen returns the full field size when there is no terminator, so a name that passes can
    // be read as an ordinary string.
    if (nName == 0 || nName == sizeof(record.m_szName))
        return FALSE;
    if (record.m_nDivision >= SCREEN_LAYOUT_MODES || record.m_nPage >= SCREEN_LAYOUT_PAGES)
        return FALSE;
    WORD wSeen = 0;
    for (DWORD nChannel : record.m_nSlotChannel)
    {
        // The range test comes first because it keeps the shift below 16. Sixteen entries in range
        // without a repeat must cover all channels, so no separate test for a missing one is
        // needed.
        if (nChannel >= DWORD(SCREEN_LAYOUT_CHANNELS) || ((wSeen >> nChannel) & 1))
            return FALSE;
        wSeen |= WORD(1u << nChannel);
    }
    return TRUE;
}

CString ScreenLayoutTimeName(long long t, DWORD nDateFormat)
{
    UserTime u{};
    GetLocalUsertime(time_t(t < 0 ? 0 : t), &u);
    // UserTime counts months and days from 0.
    const int year = int(u.m_nYear), month = int(u.m_nMonth) + 1, day = int(u.m_nDay) + 1;
    CString strName;
    if (nDateFormat == 0)
        strName.Format("%04d-%02d-%02d %02d:%02d:%02d", year, month, day, int(u.m_nHour), int(u.m_nMinute),
                       int(u.m_nSecond));
    else if (nDateFormat == 1)
        strName.Format("%02d-%02d-%04d %02d:%02d:%02d", month, day, year, int(u.m_nHour), int(u.m_nMinute),
                       int(u.m_nSecond));
    else
        strName.Format("%02d-%02d-%04d %02d:%02d:%02d", day, month, year, int(u.m_nHour), int(u.m_nMinute),
                       int(u.m_nSecond));
    return strName;
}

void SetScreenLayoutName(ScreenPosRecord& record, const char* pszName)
{
    // Clearing the whole field provides the terminator and leaves no bytes of a longer earlier
    // name behind.
    memset(record.m_szName, 0, sizeof(record.m_szName));
    if (pszName == nullptr)
        return;
    // At most 100 characters: a byte that does not continue a UTF-8 sequence starts a character.
    size_t nBytes = 0;
    int nChars = 0;
    const size_t nLength = strnlen(pszName, sizeof(record.m_szName) - 1);
    while (nBytes < nLength)
    {
        // Steps over one whole character: for the bytes C3 A9 nNext ends two bytes on, and nChars
        // grows by one.
        size_t nNext = nBytes + 1;
        while (nNext < nLength && (BYTE(pszName[nNext]) & 0xC0) == 0x80)
            ++nNext;
        if (nChars == SCREEN_LAYOUT_NAME_CHARS || nNext > nLength)
            break;
        nBytes = nNext;
        ++nChars;
    }
    // A character cut by the field's end is left out whole.
    nBytes = Utf8CutLength(pszName, nBytes, sizeof(record.m_szName) - 1);
    memcpy(record.m_szName, pszName, nBytes);
}

int CScreenLayoutFile::ReadScreenLayouts(ScreenPosRecord* pLayouts) const
{
    // Done before the file is opened, so the caller gets a cleared array even when 0 is returned.
    memset(pLayouts, 0, sizeof(ScreenPosRecord) * SCREEN_LAYOUT_SLOTS);
    CFile file;
    if (!file.Open(m_strPath, CFile::modeRead | CFile::shareExclusive))
        return 0;
    int nCount = 0;
    ScreenPosRecord record;
    // The loop is bounded by the layouts found, not by the slot number: damaged records are
    // skipped without using up room, and the array cannot overrun.
    for (int nSlot = 0; nCount < SCREEN_LAYOUT_SLOTS && ReadSlot(file, nSlot, &record); ++nSlot)
    {
        if (IsUsableScreenLayout(record))
            pLayouts[nCount++] = record;
    }
    file.Close();
    // Newest first; the empty slots (time 0) end up last.
    for (int i = 0; i < SCREEN_LAYOUT_SLOTS - 1; ++i)
    {
        for (int j = i + 1; j < SCREEN_LAYOUT_SLOTS; ++j)
        {
            if (pLayouts[i].m_tSaved < pLayouts[j].m_tSaved)
            {
                const ScreenPosRecord swap = pLayouts[i];
                pLayouts[i] = pLayouts[j];
                pLayouts[j] = swap;
            }
        }
    }
    return nCount;
}

BOOL CScreenLayoutFile::ReplaceScreenLayout(CFile& file, ScreenPosRecord& record, DWORD tNow)
{
    const CString strName = LowerName(record);
    ScreenPosRecord stored;
    for (int nSlot = 0; nSlot < SCREEN_LAYOUT_SLOTS && ReadSlot(file, nSlot, &stored); ++nSlot)
    {
        // The usability test must stand first, since LowerName reads the name up to its
        // terminator.
        if (!IsUsableScreenLayout(stored) || LowerName(stored) != strName)
            continue;
        record.m_tSaved = tNow;
        record.m_nSlot = DWORD(nSlot);
        WriteSlot(file, nSlot, record);
        return FALSE;
    }
    return TRUE;
}

BOOL CScreenLayoutFile::WriteScreenLayout(ScreenPosRecord record, DWORD tNow, DWORD nDateFormat) const
{
    CFile file;
    if (!file.Open(m_strPath, kOpenForWriting))
        return FALSE;
    // Must happen before the name search and the write, because a record with an empty name is not
    // usable. The cast to LONG turns times above 0x7FFFFFFF negative, which the time name counts
    // as 0.
    if (record.m_szName[0] == '\0')
        SetScreenLayoutName(record, ScreenLayoutTimeName((long long)(LONG)tNow, nDateFormat));
    ScreenPosHeader header = ReadHeader(file);
    // FALSE means the layout went into its existing slot; no new slot was taken, so the header
    // stays as it is.
    if (!ReplaceScreenLayout(file, record, tNow))
        return TRUE;
    BOOL bWritten;
    if (header.m_bFull == 0)
    {
        const int nSlot = int(header.m_nNext);
        record.m_tSaved = tNow;
        record.m_nSlot = DWORD(nSlot);
        bWritten = WriteSlot(file, nSlot, record);
        // Slot 98 leaves {0, 99}; slot 99 leaves {1, 0}, and from then on saves go through
        // OldestSlot.
        header = nSlot < SCREEN_LAYOUT_SLOTS - 1 ? ScreenPosHeader{0, DWORD(nSlot + 1)} : ScreenPosHeader{1, 0};
        // The header follows only after the record was written, so after a failed write it still
        // names the same slot as next.
        bWritten = bWritten && WriteHeader(file, header);
    }
    else
    {
        const int nSlot = OldestSlot(file, tNow);
        record.m_tSaved = tNow;
        record.m_nSlot = DWORD(nSlot);
        bWritten = WriteSlot(file, nSlot, record);
    }
    file.Close();
    return bWritten;
}

BOOL CScreenLayoutFile::RewriteScreenLayouts(const ScreenPosRecord* pLayouts) const
{
    CFile file;
    if (!file.Open(m_strPath, kOpenForWriting))
        return FALSE;
    BOOL bWritten = TRUE;
    int nNamed = 0;
    int nWritten = 0;
    for (int nSlot = 0; nSlot < SCREEN_LAYOUT_SLOTS && bWritten; ++nSlot)
    {
        // Written before the name is tested, so the first nameless record also reaches the file.
        // Three named layouts give nNamed 3 and nWritten 4, and the file is cut at 8 + 4 * 340 =
        // 1368 bytes.
        bWritten = WriteSlot(file, nSlot, pLayouts[nSlot]);
        ++nWritten;
        if (pLayouts[nSlot].m_szName[0] == '\0')
            break;
        ++nNamed;
    }
    const ScreenPosHeader header =
        nNamed < SCREEN_LAYOUT_SLOTS ? ScreenPosHeader{0, DWORD(nNamed)} : ScreenPosHeader{1, 0};
    bWritten = bWritten && WriteHeader(file, header);
    // Nothing of what stood behind the layouts written may come back as a layout.
    bWritten = bWritten && file.SetLength(OffsetOfSlot(nWritten));
    file.Close();
    return bWritten;
}
