// The bookmark view's file work (BookmarkList.h).
#include "BookmarkList.h"

#include "TimeText.h"
#include "afxfile.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// Compares by content, as a record carries no identifier and may have moved. Unused records match
// nothing, and strncmp stops at the first zero, so bytes behind a text do not count.
bool SameBookmark(const BookmarkRecord& a, const BookmarkRecord& b)
{
    return a.m_bUsed == 1 && b.m_bUsed == 1 && a.m_tTime == b.m_tTime &&
           std::strncmp(a.m_szTitle, b.m_szTitle, BOOKMARK_TEXT) == 0 &&
           std::strncmp(a.m_szFile, b.m_szFile, BOOKMARK_TEXT) == 0;
}

// The file as it stands, or the page's copy when it cannot be read.
BookmarkTable ReadAgain(const std::string& path, const BookmarkTable& shown)
{
    // Starting from the page's copy makes the fallback work: ReadBookmarks leaves its table alone
    // when the open fails.
    BookmarkTable fresh = shown;
    ReadBookmarks(path, fresh);
    return fresh;
}

bool FileExists(const std::string& path)
{
    const DWORD dwAttributes = GetFileAttributesA(path.c_str());
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::string& path)
{
    const DWORD dwAttributes = GetFileAttributesA(path.c_str());
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
} // namespace

bool ReadBookmarks(const std::string& path, BookmarkTable& table)
{
    HANDLE hFile = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    // This open only tells a file that cannot be opened from an empty one, since ReadBookmarkFile
    // gives no records for either. It shares nothing, so it must be closed before the file is
    // opened again below.
    CloseHandle(hFile);
    // The bounded reader: whole records only, at most 64, every text terminated inside its field.
    const std::vector<BookmarkRecord> records = ReadBookmarkFile(path);
    table = {};
    for (size_t k = 0; k < records.size() && k < table.size(); ++k)
        table[k] = records[k];
    return true;
}

bool WriteBookmarks(const std::string& path, const BookmarkTable& table)
{
    HANDLE hFile = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    const DWORD nSize = GetFileSize(hFile, nullptr);
    bool bOk = nSize != INVALID_FILE_SIZE && SetFilePointer(hFile, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
    // The size was taken before the first write, so growth does not extend the loop: 1,100 bytes
    // give writes at 0, 528 and 1,056 and a file of 1,584 bytes. An empty file gets no write and
    // still counts as success.
    for (DWORD k = 0; bOk && k < (DWORD)BOOKMARK_MAX && k * BOOKMARK_RECORD_SIZE < nSize; ++k)
    {
        DWORD nWritten = 0;
        bOk = WriteFile(hFile, &table[k], BOOKMARK_RECORD_SIZE, &nWritten, nullptr) && nWritten == BOOKMARK_RECORD_SIZE;
    }
    CloseHandle(hFile);
    return bOk;
}

int FindBookmark(const BookmarkTable& table, const BookmarkRecord& record, int nHint)
{
    // Equal records can occur twice; trying the hint first picks the chosen row instead of its
    // first twin.
    if (nHint >= 0 && nHint < BOOKMARK_MAX && SameBookmark(table[(size_t)nHint], record))
        return nHint;
    for (int k = 0; k < BOOKMARK_MAX; ++k)
    {
        if (SameBookmark(table[(size_t)k], record))
            return k;
    }
    return -1;
}

void RemoveBookmark(BookmarkTable& table, int k)
{
    // A -1 from FindBookmark ends here, so callers can pass its result on unchecked.
    if (k < 0 || k >= BOOKMARK_MAX)
        return;
    for (int i = k; i + 1 < BOOKMARK_MAX; ++i)
        table[(size_t)i] = table[(size_t)i + 1];
    table[BOOKMARK_MAX - 1] = BookmarkRecord{};
}

std::string BookmarkFileName(const BookmarkRecord& record)
{
    const size_t nLength = strnlen(record.m_szFile, BOOKMARK_TEXT);
    const std::string path(record.m_szFile, nLength);
    const size_t nSlash = path.find_last_of("/\\");
    std::string name = nSlash == std::string::npos ? path : path.substr(nSlash + 1);
    if (name == "." || name == "..")
        name.clear();
    return name;
}

std::string BookmarkSetName(const BookmarkRecord& record)
{
    const std::string name = BookmarkFileName(record);
    // "ab.vid" gives "ab"; the ending is cut by length and not compared.
    return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
}

bool RemoveStaleBookmarks(BookmarkTable& table, const std::string& downloadFolder)
{
    if (!FolderExists(downloadFolder))
        return false;
    bool bRemoved = false;
    // k advances only when its record stays. Each removal puts an unused record at the end, so the
    // loop ends even when all 64 are stale.
    for (int k = 0; k < BOOKMARK_MAX;)
    {
        const BookmarkRecord& record = table[(size_t)k];
        const std::string name = BookmarkFileName(record);
        if (record.m_bUsed == 1 && !name.empty() && !FileExists(downloadFolder + name))
        {
            RemoveBookmark(table, k);
            bRemoved = true;
            continue; // the record that moved up is examined next
        }
        ++k;
    }
    return bRemoved;
}

std::string BookmarkTimeText(DWORD t, DWORD nDateFormat)
{
    return RecorderTimeText(t, nDateFormat, "  ");
}

bool DeleteBookmarkInFile(const std::string& path, const BookmarkTable& shown, int nRecord, BookmarkTable& fresh)
{
    fresh = ReadAgain(path, shown);
    if (nRecord < 0 || nRecord >= BOOKMARK_MAX)
        return false;
    // When the record is no longer in the fresh table nothing is removed, yet the table is written
    // back and the result is that of the write.
    RemoveBookmark(fresh, FindBookmark(fresh, shown[(size_t)nRecord], nRecord));
    return WriteBookmarks(path, fresh);
}

bool RetitleBookmarkInFile(const std::string& path, const BookmarkTable& shown, int nRecord, const char* pszTitle,
                           BookmarkTable& fresh)
{
    fresh = ReadAgain(path, shown);
    if (nRecord < 0 || nRecord >= BOOKMARK_MAX)
        return false;
    const int k = FindBookmark(fresh, shown[(size_t)nRecord], nRecord);
    // Unlike in the deletion, a vanished record stops here and the file is not written.
    if (k < 0)
        return false;
    // At most 259 bytes of whole characters: the field keeps its terminating zero.
    CopyTextField(fresh[(size_t)k].m_szTitle, BOOKMARK_TEXT, pszTitle);
    return WriteBookmarks(path, fresh);
}

bool DeleteAllBookmarksInFile(const std::string& path, const BookmarkTable& shown, BookmarkTable& fresh)
{
    fresh = ReadAgain(path, shown);
    // Goes from the last row down: a removal shifts only the records behind it, so lower rows
    // still match at their hint. With rows 0 to 2 shown and a fourth added meanwhile, the new one
    // moves from 3 to 2, 1 and finally 0, and is kept.
    for (int r = BOOKMARK_MAX - 1; r >= 0; --r)
    {
        if (shown[(size_t)r].m_bUsed == 1)
            RemoveBookmark(fresh, FindBookmark(fresh, shown[(size_t)r], r));
    }
    return WriteBookmarks(path, fresh);
}
