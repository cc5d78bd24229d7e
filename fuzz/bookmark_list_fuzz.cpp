// Fuzz target: the bookmark list's work on a bookmark file of any content. The page's copy holds every text
// ended inside its field, names taken from the file never leave the Download folder nor name "." or "..",
// stale removal keeps the table packed, and the edits (delete, retitle, delete all) never make the file
// longer than it was (filled up to whole records).
#include "BookmarkList.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string TempFolder()
{
    static const std::string folder = "/tmp/zr-fuzz-bookmark-list-" + std::to_string(getpid()) + "/";
    mkdir(folder.c_str(), 0700);
    std::atexit([] {
        std::remove((folder + "BookMarkInfo.log").c_str());
        std::remove((folder + "present.vid").c_str());
        rmdir(folder.c_str());
    });
    if (FILE* f = fopen((folder + "present.vid").c_str(), "wb"))
        fclose(f);
    return folder;
}

size_t FileSize(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 ? (size_t)st.st_size : 0;
}

void CheckTable(const BookmarkTable& table)
{
    for (const BookmarkRecord& r : table)
    {
        if (strnlen(r.m_szTitle, BOOKMARK_TEXT) >= BOOKMARK_TEXT || strnlen(r.m_szFile, BOOKMARK_TEXT) >= BOOKMARK_TEXT)
            abort();
        const std::string name = BookmarkFileName(r);
        if (name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
            abort();
        if (BookmarkSetName(r).size() > name.size() || BookmarkTimeText(r.m_tTime, r.m_byReserved[0] % 4).size() > 20)
            abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = TempFolder();
    const std::string path = folder + "BookMarkInfo.log";
    if (FILE* f = fopen(path.c_str(), "wb"))
    {
        fwrite(data, 1, size, f);
        fclose(f);
    }
    const size_t nLimit = ((size + BOOKMARK_RECORD_SIZE - 1) / BOOKMARK_RECORD_SIZE) * BOOKMARK_RECORD_SIZE;
    BookmarkTable shown{};
    ReadBookmarks(path, shown);
    CheckTable(shown);
    RemoveStaleBookmarks(shown, folder);
    CheckTable(shown);
    const int k = size > 0 ? data[0] % BOOKMARK_MAX : 0;
    BookmarkTable fresh{};
    RetitleBookmarkInFile(path, shown, k, std::string(size % 400, '\xC3').c_str(), fresh);
    CheckTable(fresh);
    DeleteBookmarkInFile(path, fresh, k, shown);
    CheckTable(shown);
    DeleteAllBookmarksInFile(path, shown, fresh);
    CheckTable(fresh);
    if (FileSize(path) > nLimit)
        abort();
    return 0;
}
