/*
 * Keeps bookmarks as fixed-width records on disk and holds no state between calls: a function that
 * touches the file opens it, does its work and closes it. A record built by MakeBookmark goes to
 * AddBookmark, which gets an index from FindFreeBookmarkSlot and passes both to WriteBookmark.
 * Listing and slot search share ReadRecords, so both work on the same bounded, terminated records.
 */
#include "BookmarkFile.h"

#include "afxfile.h"

#include <algorithm>
#include <cstring>

namespace
{
// Clearing the whole field first supplies the terminating zero that strncpy leaves out when the
// text reaches its limit. A null text gives an empty field.
void CopyText(char (&field)[BOOKMARK_TEXT], const char* pszText)
{
    std::memset(field, 0, sizeof field);
    if (pszText != nullptr)
        std::strncpy(field, pszText, sizeof field - 1);
}

void TerminateText(char (&field)[BOOKMARK_TEXT])
{
    field[sizeof field - 1] = '\0';
}

// The records of an open file: whole records from the start, at most 64.
std::vector<BookmarkRecord> ReadRecords(HANDLE hFile)
{
    std::vector<BookmarkRecord> records;
    const DWORD nSize = GetFileSize(hFile, nullptr);
    if (nSize == INVALID_FILE_SIZE)
        return records;
    // The division drops a partial record at the end: 1,300 bytes give 2 records and the last 244
    // bytes are ignored.
    const DWORD nCount = std::min<DWORD>(nSize / BOOKMARK_RECORD_SIZE, BOOKMARK_MAX);
    records.resize(nCount);
    DWORD nRead = 0;
    if (nCount == 0 || SetFilePointer(hFile, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !ReadFile(hFile, records.data(), nCount * BOOKMARK_RECORD_SIZE, &nRead, nullptr))
    {
        nRead = 0;
    }
    // Shrinks to what was really read, so a failed or short read leaves no zeroed records that
    // would pass for free ones.
    records.resize(nRead / BOOKMARK_RECORD_SIZE);
    for (BookmarkRecord& r : records)
    {
        TerminateText(r.m_szTitle);
        TerminateText(r.m_szFile);
    }
    return records;
}
} // namespace

std::string BookmarkFilePath(const std::string& root)
{
    std::string base = root;
    while (!base.empty() && (base.back() == '/' || base.back() == '\\'))
        base.pop_back();
    return base + "/Log/BookMarkInfo.log";
}

std::string BookmarkRootOf(const std::string& vidPath, const std::string& currentRoot)
{
    const size_t nName = vidPath.find_last_of("/\\");
    if (nName == std::string::npos)
        return currentRoot;
    const std::string folder = vidPath.substr(0, nName);
    const size_t nFolder = folder.find_last_of("/\\");
    // For "/a/Download/x.vid" the folder is "/a/Download" and the root "/a". The comparison is
    // case-sensitive, and "/Download" itself is refused because its root would be an empty text.
    if (nFolder == std::string::npos || nFolder == 0 || folder.compare(nFolder + 1, std::string::npos, "Download") != 0)
        return currentRoot;
    const std::string root = folder.substr(0, nFolder);
    const DWORD dwLog = GetFileAttributesA((root + "/Log").c_str());
    if (dwLog == INVALID_FILE_ATTRIBUTES || (dwLog & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return currentRoot;
    return root;
}

std::vector<BookmarkRecord> ReadBookmarkFile(const std::string& path)
{
    HANDLE hFile = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return {};
    std::vector<BookmarkRecord> records = ReadRecords(hFile);
    CloseHandle(hFile);
    return records;
}

int FindFreeBookmarkSlot(const std::string& path)
{
    HANDLE hFile = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return 0;
    const DWORD nSize = GetFileSize(hFile, nullptr);
    const std::vector<BookmarkRecord> records = ReadRecords(hFile);
    CloseHandle(hFile);
    for (size_t k = 0; k < records.size(); ++k)
    {
        if (records[k].m_bUsed == 0)
            return (int)k;
    }
    // No free record was read, so the next one is appended. With 1,100 bytes the index is 2, and
    // the write at byte 1,056 covers the 44 stray bytes there.
    if (nSize != INVALID_FILE_SIZE && nSize < BOOKMARK_FILE_MAX)
        return (int)(nSize / BOOKMARK_RECORD_SIZE);
    return -1;
}

BOOL WriteBookmark(const std::string& path, int nSlot, const BookmarkRecord& record)
{
    if (nSlot < 0 || nSlot >= BOOKMARK_MAX)
        return FALSE;
    // OPEN_ALWAYS creates a missing file but does not truncate an existing one, so the other
    // records survive.
    HANDLE hFile = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD nWritten = 0;
    const BOOL bOk = SetFilePointer(hFile, (LONG)(nSlot * BOOKMARK_RECORD_SIZE), nullptr, FILE_BEGIN) !=
                         INVALID_SET_FILE_POINTER &&
                     WriteFile(hFile, &record, BOOKMARK_RECORD_SIZE, &nWritten, nullptr) &&
                     nWritten == BOOKMARK_RECORD_SIZE;
    CloseHandle(hFile);
    return bOk;
}

BookmarkRecord MakeBookmark(DWORD tTime, const char* pszTitle, const char* pszVidPath)
{
    BookmarkRecord record{};
    record.m_bUsed = 1;
    record.m_tTime = tTime;
    CopyText(record.m_szTitle, pszTitle);
    CopyText(record.m_szFile, pszVidPath);
    return record;
}

int AddBookmark(const std::string& path, const BookmarkRecord& record)
{
    const int nSlot = FindFreeBookmarkSlot(path);
    if (nSlot < 0)
        return -1;
    return WriteBookmark(path, nSlot, record) ? nSlot : -2;
}
