// The bookmark file "BookMarkInfo.log" in the Log folder under the storage root: at most 64 records of 528
// bytes, little-endian, no header. The playback sub toolbar adds bookmarks (into the first free record, or
// appended while the file holds fewer than 64); the local bookmark view lists, retitles and removes them.
//
// The file is outside input: a reader takes at most 64 whole records, and every text is cut at its field's
// width whether or not it holds a terminating zero. Writers read the file again right before they write, so
// a change made meanwhile by the other writer is not overwritten.
#pragma once

#include "wintypes.h"

#include <string>
#include <vector>

constexpr int BOOKMARK_MAX = 64;
constexpr DWORD BOOKMARK_RECORD_SIZE = 528;
constexpr DWORD BOOKMARK_FILE_MAX = BOOKMARK_MAX * BOOKMARK_RECORD_SIZE; // 33,792 bytes
constexpr size_t BOOKMARK_TEXT = 260;

#pragma pack(push, 1)
struct BookmarkRecord
{
    BYTE m_bUsed;                    // 1 for a bookmark, 0 a free record
    BYTE m_byReserved[3];
    DWORD m_tTime;                   // the playback clock's time when the bookmark was begun (0: no clock)
    char m_szTitle[BOOKMARK_TEXT];   // the typed title, zero-filled
    char m_szFile[BOOKMARK_TEXT];    // the .vid path of the entry played, zero-filled (empty: none)
};
#pragma pack(pop)
static_assert(sizeof(BookmarkRecord) == BOOKMARK_RECORD_SIZE, "the bookmark record is 528 bytes");

// "<root>/Log/BookMarkInfo.log".
std::string BookmarkFilePath(const std::string& root);

// The storage root whose bookmark file takes a bookmark of the recording vidPath ("<root>/Download/<set>.vid"):
// the recording's own root when it has a Log folder, else currentRoot. A recording played on after the
// storage folder has moved elsewhere keeps its bookmarks with it, where the bookmark list finds its set.
std::string BookmarkRootOf(const std::string& vidPath, const std::string& currentRoot);

// The records of the file as they stand (at most 64 whole ones; a missing file gives none), every text
// terminated inside its field.
std::vector<BookmarkRecord> ReadBookmarkFile(const std::string& path);

// The record a new bookmark goes into: the first free one among the first 64, else the record count when
// the file holds fewer than 64, else -1 (full). A file that cannot be opened gives 0.
int FindFreeBookmarkSlot(const std::string& path);

// Writes one record at slot x 528, creating the file when missing. FALSE when the slot is outside 0..63 or
// the file cannot be written.
BOOL WriteBookmark(const std::string& path, int nSlot, const BookmarkRecord& record);

// A new bookmark: the time, the title (cut at 259 characters) and the .vid path (cut likewise) in a used
// record.
BookmarkRecord MakeBookmark(DWORD tTime, const char* pszTitle, const char* pszVidPath);

// Adds a bookmark the way the sub toolbar does: the file read again, the first free record taken and
// written. Returns the slot written, -1 when the file is full, -2 when it could not be written.
int AddBookmark(const std::string& path, const BookmarkRecord& record);
