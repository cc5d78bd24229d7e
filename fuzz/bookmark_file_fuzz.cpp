// Fuzz target: the bookmark file of any content. The reader takes at most 64 whole records with every text
// ended inside its field, the free record it names is one a writer may take, and adding a bookmark never
// writes past the 64 records.
#include "BookmarkFile.h"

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
std::string TempPath()
{
    static const std::string path = "/tmp/zr-fuzz-bookmarks-" + std::to_string(getpid()) + ".log";
    std::atexit([] { std::remove(path.c_str()); });
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = TempPath();
    if (FILE* f = fopen(path.c_str(), "wb"))
    {
        fwrite(data, 1, size, f);
        fclose(f);
    }
    const std::vector<BookmarkRecord> records = ReadBookmarkFile(path);
    if (records.size() > (size_t)BOOKMARK_MAX)
        abort();
    for (const BookmarkRecord& r : records)
    {
        if (strnlen(r.m_szTitle, BOOKMARK_TEXT) >= BOOKMARK_TEXT || strnlen(r.m_szFile, BOOKMARK_TEXT) >= BOOKMARK_TEXT)
            abort();
    }
    const int nSlot = FindFreeBookmarkSlot(path);
    if (nSlot < -1 || nSlot >= BOOKMARK_MAX)
        abort();
    const int nAdded = AddBookmark(path, MakeBookmark(1, "t", "/x.vid"));
    struct stat st{};
    if (nAdded >= 0 && (stat(path.c_str(), &st) != 0 || ((size_t)st.st_size > BOOKMARK_FILE_MAX && (size_t)st.st_size > size)))
        abort();
    return 0;
}
