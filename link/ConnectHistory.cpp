/*
 * Keeps connection records in a flat file of one header and fixed-size records, and in memory as
 * an array of heap copies. AppendConnectHistoryFile works on the open file directly: it lets
 * RefreshConnectEntry look for the server and appends a record when none matched. CConnectHistory
 * instead loads the file into its array, where entries are sorted, merged, deleted and written
 * back as a whole. Both routes pass records through SanitizeConnectRecord before comparing or
 * storing them, because string functions run on the text fields. The array slots from m_nEntries
 * onward stay null, which the freeing code relies on.
 */
#include "ConnectHistory.h"

#include "TimeText.h"

#include <atomic>
#include <cstring>
#include <ctime>

namespace
{

std::atomic<DWORD (*)()> g_pfnNow{nullptr};

// Terminates a text field in place: at most nSize - 1 bytes of whole characters, zeros behind them.
void SanitizeField(char* pField, size_t nSize)
{
    // strnlen stops at the field's end, so a field read from a file without a terminator is not
    // overrun. The cut is at most nSize - 1, so at least one zero always follows the text.
    const size_t nLength = strnlen(pField, nSize);
    const size_t nKeep = Utf8CutLength(pField, nLength, nSize - 1);
    memset(pField + nKeep, 0, nSize - nKeep);
}

// ASCII lower-casing of a terminated field into a buffer of the same size.
void LowerField(char* pDest, const char* pSource, size_t nSize)
{
    // The loop stops one byte before the end, so the zero set here remains as terminator even for
    // a full field.
    memset(pDest, 0, nSize);
    for (size_t i = 0; i + 1 < nSize && pSource[i] != '\0'; ++i)
    {
        const char c = pSource[i];
        pDest[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
}

BOOL SeekTo(HANDLE hFile, DWORD nOffset)
{
    // INVALID_SET_FILE_POINTER can also be the low half of a valid position, so the last error
    // decides. The cast to LONG is harmless for the offsets used here: the largest is 8 + 2000 *
    // 560 = 1,120,008.
    return !(SetFilePointer(hFile, LONG(nOffset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
             GetLastError() != NO_ERROR);
}

BOOL WriteAll(HANDLE hFile, const void* pData, DWORD nSize)
{
    DWORD nWritten = 0;
    // A write that succeeds but stores fewer bytes than asked counts as a failure.
    return WriteFile(hFile, pData, nSize, &nWritten, nullptr) && nWritten == nSize;
}

BOOL WriteHeader(HANDLE hFile)
{
    const ConnectHistoryHeader header = {CONNECT_HISTORY_TAG, 1};
    return SeekTo(hFile, 0) && WriteAll(hFile, &header, sizeof(header));
}

// The file name part of a path ('\' or '/' separate folders).
LPCSTR FileNameOf(LPCSTR pszPath)
{
    // "C:\Log\ConnectInfoEx.log" gives "ConnectInfoEx.log", a path without separators gives
    // itself, and one ending in a separator gives an empty name. The result points into pszPath
    // and lives as long as it does.
    LPCSTR pszName = pszPath;
    for (LPCSTR p = pszPath; *p; ++p)
    {
        if (*p == '\\' || *p == '/')
        {
            pszName = p + 1;
        }
    }
    return pszName;
}

} // namespace

namespace zr
{
void SetConnectHistoryClockForTesting(DWORD (*pfnNow)())
{
    g_pfnNow.store(pfnNow);
}
} // namespace zr

DWORD ConnectHistoryNow()
{
    // The pointer is loaded once, so the null test and the call use the same value even if the
    // clock is exchanged in between.
    DWORD (*pfn)() = g_pfnNow.load();
    return pfn ? pfn() : DWORD(time(nullptr));
}

ConnectRecord MakeConnectRecord(LPCSTR pszAddress, DWORD nPort, LPCSTR pszUserID, LPCSTR pszDescription)
{
    ConnectRecord record;
    // Records are written to the file byte for byte, so the bytes behind the texts must be
    // defined. The last-use time stays 0 here and is stamped when the record is appended or
    // refreshed.
    memset(&record, 0, sizeof(record));
    CopyTextField(record.m_szAddress, sizeof(record.m_szAddress), pszAddress);
    record.m_nPort = nPort;
    CopyTextField(record.m_szUserID, sizeof(record.m_szUserID), pszUserID);
    CopyTextField(record.m_szDescription, sizeof(record.m_szDescription), pszDescription);
    return record;
}

ConnectRecord ConnectRecordFrom100(const ConnectRecord100& old)
{
    ConnectRecord record;
    memset(&record, 0, sizeof(record));
    memcpy(record.m_szAddress, old.m_szAddress, sizeof(record.m_szAddress));
    record.m_nPort = old.m_nPort;
    memcpy(record.m_szDescription, old.m_szDescription, sizeof(record.m_szDescription));
    record.m_tLastUse = old.m_tLastUse;
    // The raw copies above may lack a terminator, so the texts are put in order before anyone
    // reads them as strings.
    SanitizeConnectRecord(&record);
    return record;
}

void SanitizeConnectRecord(ConnectRecord* pRecord)
{
    SanitizeField(pRecord->m_szAddress, sizeof(pRecord->m_szAddress));
    SanitizeField(pRecord->m_szUserID, sizeof(pRecord->m_szUserID));
    SanitizeField(pRecord->m_szDescription, sizeof(pRecord->m_szDescription));
}

bool IsSameServer(const ConnectRecord& a, const ConnectRecord& b, bool bNormalize)
{
    if (a.m_nPort != b.m_nPort)
    {
        return false;
    }
    char szA[sizeof(a.m_szAddress)];
    char szB[sizeof(b.m_szAddress)];
    LowerField(szA, a.m_szAddress, sizeof(szA));
    LowerField(szB, b.m_szAddress, sizeof(szB));
    if (bNormalize && IsNumericAddress(szA) && IsNumericAddress(szB))
    {
        NormalizeIpAddress(szA, sizeof(szA));
        NormalizeIpAddress(szB, sizeof(szB));
    }
    return strcmp(szA, szB) == 0;
}

// The record is taken by value, so the new time stamp does not reach the caller's copy. A match
// replaces the whole entry, user ID and description included, and ends the scan, so later entries
// for the same server stay as they are.
BOOL RefreshConnectEntry(HANDLE hFile, ConnectRecord record)
{
    SanitizeConnectRecord(&record);
    DWORD nPosition = CONNECT_HISTORY_HEADER_SIZE;
    // More records than a history can hold are never looked at (a foreign or damaged file).
    for (int i = 0; i < MAX_CONNECT_ENTRIES; ++i, nPosition += CONNECT_RECORD_SIZE)
    {
        ConnectRecord entry;
        // A short last record fills just part of the entry; the zeros make the rest defined.
        memset(&entry, 0, sizeof(entry));
        DWORD nRead = 0;
        if (!SeekTo(hFile, nPosition) || !ReadFile(hFile, &entry, sizeof(entry), &nRead, nullptr) || nRead == 0)
        {
            break;
        }
        SanitizeConnectRecord(&entry);
        if (entry.m_nPort != 0 && IsSameServer(entry, record, true))
        {
            record.m_tLastUse = ConnectHistoryNow();
            if (SeekTo(hFile, nPosition))
            {
                WriteAll(hFile, &record, sizeof(record));
            }
            return FALSE;
        }
    }
    return TRUE;
}

ConnectAppendResult AppendConnectHistoryFile(LPCSTR pszPath, const ConnectRecord& recordIn)
{
    ConnectRecord record = recordIn;
    SanitizeConnectRecord(&record);
    // Share mode 0 keeps other openers out until CloseHandle, so the file cannot change between
    // the search and the write.
    HANDLE hFile = CreateFileA(pszPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        hFile = CreateFileA(pszPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hFile == INVALID_HANDLE_VALUE)
        {
            return CONNECT_APPEND_FAILED;
        }
        if (!WriteHeader(hFile))
        {
            CloseHandle(hFile);
            return CONNECT_APPEND_FAILED;
        }
    }

    ConnectAppendResult result = CONNECT_APPEND_REFRESHED;
    if (RefreshConnectEntry(hFile, record))
    {
        const DWORD nSize = GetFileSize(hFile, nullptr);
        // Integer division counts whole records. A file of 1,700 bytes has (1700 - 8) / 560 = 3 of
        // them and 12 stray bytes, so the new record goes to 8 + 3 * 560 = 1688, over the stray
        // bytes.
        const DWORD nCount =
            nSize >= CONNECT_HISTORY_HEADER_SIZE ? (nSize - CONNECT_HISTORY_HEADER_SIZE) / CONNECT_RECORD_SIZE : 0;
        if (nCount >= DWORD(MAX_CONNECT_ENTRIES))
        {
            result = CONNECT_APPEND_FULL;
        }
        else
        {
            record.m_tLastUse = ConnectHistoryNow();
            // A file too short for its header gets one. The record goes behind the last whole record, so a
            // short (damaged) last record is replaced instead of pushing every later record out of step.
            BOOL bOk = nSize >= CONNECT_HISTORY_HEADER_SIZE || WriteHeader(hFile);
            bOk = bOk && SeekTo(hFile, CONNECT_HISTORY_HEADER_SIZE + nCount * CONNECT_RECORD_SIZE) &&
                  WriteAll(hFile, &record, sizeof(record));
            result = bOk ? CONNECT_APPEND_ADDED : CONNECT_APPEND_FAILED;
        }
    }
    CloseHandle(hFile);
    return result;
}

// ---- CConnectHistory ----------------------------------------------------------------------------------------

CConnectHistory::CConnectHistory()
{
    memset(m_apEntries, 0, sizeof(m_apEntries));
}

CConnectHistory::~CConnectHistory()
{
    FreeConnectEntries();
}

void CConnectHistory::FreeConnectEntries()
{
    // Every slot is visited, not just the held ones; deleting a null pointer does nothing. Calling
    // this again on an empty list is therefore harmless.
    for (int i = 0; i < MAX_CONNECT_ENTRIES; ++i)
    {
        delete m_apEntries[i];
        m_apEntries[i] = nullptr;
    }
    m_nEntries = 0;
}

BOOL CConnectHistory::AddConnectEntry(const ConnectRecord& record)
{
    if (m_nEntries >= MAX_CONNECT_ENTRIES)
    {
        return FALSE;
    }
    // The list owns this copy until DeleteConnectEntry or FreeConnectEntries deletes it.
    ConnectRecord* pCopy = new ConnectRecord(record);
    SanitizeConnectRecord(pCopy);
    m_apEntries[m_nEntries++] = pCopy;
    return TRUE;
}

BOOL CConnectHistory::DeleteConnectEntry(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nEntries)
    {
        return FALSE;
    }
    delete m_apEntries[nIndex];
    for (int i = nIndex; i + 1 < m_nEntries; ++i)
    {
        m_apEntries[i] = m_apEntries[i + 1];
    }
    // With four entries, deleting index 1 moves 2 to 1 and 3 to 2, then clears slot 3. Without the
    // clearing, slots 2 and 3 would point to the same record and FreeConnectEntries would delete
    // it twice.
    m_apEntries[--m_nEntries] = nullptr;
    return TRUE;
}

// Entries are added behind those already held, so a caller wanting just the file's contents calls
// FreeConnectEntries first. Empty slots do not count towards the limit, and a short last record
// ends the reading.
BOOL CConnectHistory::LoadConnectHistory(LPCSTR pszPath)
{
    HANDLE hFile = CreateFileA(pszPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return FALSE;
    }
    // The header is not examined: a damaged one still gives the records behind it.
    BOOL bOk = SeekTo(hFile, CONNECT_HISTORY_HEADER_SIZE);
    while (bOk && m_nEntries < MAX_CONNECT_ENTRIES)
    {
        ConnectRecord record;
        DWORD nRead = 0;
        if (!ReadFile(hFile, &record, sizeof(record), &nRead, nullptr) || nRead < sizeof(record))
        {
            break;
        }
        if (record.m_nPort != 0)
        {
            AddConnectEntry(record);
        }
    }
    CloseHandle(hFile);
    SortConnectHistory();
    return TRUE;
}

// Exchange sort, descending: times 10, 30, 20 become 30, 10, 20 and then 30, 20, 10. Entries with
// equal times can still change places when a newer one is exchanged past them: A10, B10, C20 ends
// as C20, B10, A10.
void CConnectHistory::SortConnectHistory()
{
    for (int i = 0; i + 1 < m_nEntries; ++i)
    {
        for (int j = i + 1; j < m_nEntries; ++j)
        {
            if (m_apEntries[i]->m_tLastUse < m_apEntries[j]->m_tLastUse)
            {
                ConnectRecord* p = m_apEntries[i];
                m_apEntries[i] = m_apEntries[j];
                m_apEntries[j] = p;
            }
        }
    }
}

BOOL CConnectHistory::SaveConnectHistory(LPCSTR pszPath) const
{
    HANDLE hFile = CreateFileA(pszPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return FALSE;
    }
    // WriteHeader leaves the file position behind the header, so the records follow without
    // further seeking. The first failed write ends the loop.
    BOOL bOk = WriteHeader(hFile);
    for (int i = 0; bOk && i < m_nEntries; ++i)
    {
        bOk = WriteAll(hFile, m_apEntries[i], sizeof(ConnectRecord));
    }
    CloseHandle(hFile);
    return bOk;
}

BOOL CConnectHistory::MergeConnectEntry(ConnectRecord record)
{
    SanitizeConnectRecord(&record);
    for (int i = 0; i < m_nEntries; ++i)
    {
        if (!IsSameServer(*m_apEntries[i], record, false))
        {
            continue;
        }
        // The first duplicate settles the mode for the whole import. With three duplicates, OK
        // means one question in all; Cancel means that question plus one for each of the three,
        // starting with this same entry.
        if (m_nDupAnswer == 0)
        {
            m_nDupAnswer = AskOverwriteAll() ? 1 : 2;
        }
        if (m_nDupAnswer == 1 || AskOverwriteEntry(record))
        {
            *m_apEntries[i] = record;
        }
        return FALSE;
    }
    return TRUE;
}

int CConnectHistory::ImportConnectList(LPCSTR pszPath)
{
    m_nDupAnswer = 0;
    m_nImportDropped = 0;
    if (pszPath == nullptr || strcmp(FileNameOf(pszPath), CONNECT_HISTORY_FILE) == 0)
    {
        return -1;
    }
    HANDLE hFile = CreateFileA(pszPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return -1;
    }
    ConnectHistoryHeader header = {0, 0};
    DWORD nRead = 0;
    if (!ReadFile(hFile, &header, sizeof(header), &nRead, nullptr) || nRead < sizeof(header))
    {
        // A tag of 0 differs from CONNECT_HISTORY_TAG, so a file too short for a header passes
        // just under the older layout's file name.
        header.m_dwTag = 0;
    }
    const bool bCurrent = header.m_dwTag == CONNECT_HISTORY_TAG;
    if (!bCurrent && strcmp(FileNameOf(pszPath), CONNECT_HISTORY100_FILE) != 0)
    {
        CloseHandle(hFile);
        return -1;
    }

    int nAdded = 0;
    // A list never holds more than MAX_CONNECT_ENTRIES records; a longer file is read that far.
    for (int i = 0; i < MAX_CONNECT_ENTRIES; ++i)
    {
        // Both layouts are read from directly behind the 8 header bytes. Empty slots use up turns
        // of this loop, unlike in LoadConnectHistory.
        ConnectRecord record;
        if (bCurrent)
        {
            if (!ReadFile(hFile, &record, sizeof(record), &nRead, nullptr) || nRead < sizeof(record))
            {
                break;
            }
        }
        else
        {
            ConnectRecord100 old;
            if (!ReadFile(hFile, &old, sizeof(old), &nRead, nullptr) || nRead < sizeof(old))
            {
                break;
            }
            record = ConnectRecordFrom100(old);
        }
        if (record.m_nPort == 0)
        {
            continue;
        }
        // An added entry is compared with the records that follow, so a server listed twice in the
        // imported file raises the duplicate question too.
        if (MergeConnectEntry(record))
        {
            if (AddConnectEntry(record))
            {
                ++nAdded;
            }
            else
            {
                ++m_nImportDropped;
            }
        }
    }
    CloseHandle(hFile);
    SortConnectHistory();
    // 0 is not a failure: the file was read, but held nothing new or found no room. Duplicates may
    // still have been overwritten.
    return nAdded;
}
