// What the local bookmark view does to the bookmark file, apart from its window: the page's copy of the 64
// records, the rewrite that never makes the file longer, the edits (remove, retitle, remove all) made on a
// fresh read of the file so that a bookmark the sub toolbar added meanwhile is kept, the removal of
// bookmarks whose recording is gone, and the texts of a row.
//
// Names taken from the file are outside input: only the last component of a stored path is used (split at
// "/" and "\"), and an empty name, "." or ".." is never joined to a folder.
#pragma once

#include "BookmarkFile.h"

#include <array>
#include <string>

using BookmarkTable = std::array<BookmarkRecord, BOOKMARK_MAX>;

// Fills all 64 records from the file (whole records, at most 64, the rest zero). FALSE when the file
// cannot be opened: the table is left as it was.
bool ReadBookmarks(const std::string& path, BookmarkTable& table);

// Writes records 0, 1, 2 ... from offset 0 while the file's present size reaches past the write position
// (at most 64): the file keeps its length (filled up to whole records) and an empty or new file stays
// empty. FALSE when the file cannot be opened or a write fails.
bool WriteBookmarks(const std::string& path, const BookmarkTable& table);

// The index of the used record equal to `record` (time, title and file), record nHint first; -1 when none.
int FindBookmark(const BookmarkTable& table, const BookmarkRecord& record, int nHint);

// Removes record k: the records after it move up by one and the last becomes zero.
void RemoveBookmark(BookmarkTable& table, int k);

// The file name of a record's .vid path: the part after its last "/" or "\". Empty when that part is empty,
// "." or "..".
std::string BookmarkFileName(const BookmarkRecord& record);
// The set name (the file name without its last four characters, the ".vid"); empty when the file name is
// refused or holds no more than four characters.
std::string BookmarkSetName(const BookmarkRecord& record);

// Removes every used record whose .vid file no longer lies in downloadFolder (which ends with "/"). A
// folder that does not exist removes nothing (unmounted storage must not cost every bookmark), and neither
// does a record whose file name is refused. TRUE when any record was removed.
bool RemoveStaleBookmarks(BookmarkTable& table, const std::string& downloadFolder);

// The bookmarked time as the list shows it: 0 "%04d-%02d-%02d  %02d:%02d:%02d", 1 month-day-year, 2
// day-month-year (two blanks between date and time); another format gives an empty text. A time of
// 0x80000000 or later counts as 0.
std::string BookmarkTimeText(DWORD t, DWORD nDateFormat);

// The edits of the view, each made on what the file holds now: `shown` is the page's copy as the list
// shows it (nRecord: the record of the chosen row), `fresh` receives the file read again (the page's copy
// when the file cannot be read), the edit is made there and the result written. The return says whether
// the file was written.
bool DeleteBookmarkInFile(const std::string& path, const BookmarkTable& shown, int nRecord, BookmarkTable& fresh);
bool RetitleBookmarkInFile(const std::string& path, const BookmarkTable& shown, int nRecord, const char* pszTitle,
                           BookmarkTable& fresh);
// Removes every bookmark the list shows; one added meanwhile stays.
bool DeleteAllBookmarksInFile(const std::string& path, const BookmarkTable& shown, BookmarkTable& fresh);
