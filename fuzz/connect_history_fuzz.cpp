// Fuzz target: the connection history's readers. Any file content loads without reading out of bounds, gives
// at most 2,000 entries with terminated texts and no empty slots, survives an append and an import (in both
// layouts), and what is saved loads again to the same entries.
#include "ConnectHistory.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
void WriteAll(const std::string& path, const uint8_t* data, size_t size)
{
    if (FILE* f = fopen(path.c_str(), "wb"))
    {
        fwrite(data, 1, size, f);
        fclose(f);
    }
}
// Traps on the first broken rule. The count is checked before the loop, since it bounds the
// indexing of m_apEntries.
void CheckEntries(const CConnectHistory& h)
{
    if (h.m_nEntries < 0 || h.m_nEntries > MAX_CONNECT_ENTRIES)
        __builtin_trap();
    for (int i = 0; i < h.m_nEntries; ++i)
    {
        const ConnectRecord* r = h.m_apEntries[i];
        // strnlen returns the full field size when it finds no zero, so a result above size - 1
        // means an unterminated text.
        if (r == nullptr || r->m_nPort == 0 || strnlen(r->m_szAddress, 260) > 259 ||
            strnlen(r->m_szUserID, 32) > 31 || strnlen(r->m_szDescription, 260) > 259)
            __builtin_trap();
        // Entries must run from the latest use to the earliest; equal times are accepted.
        if (i > 0 && h.m_apEntries[i - 1]->m_tLastUse < r->m_tLastUse)
            __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Set up once per process, with the process id keeping parallel runs apart. The path is static
    // so that the exit handler, which captures nothing, can still reach it.
    static const std::string dir = [] {
        static const std::string d = "/tmp/zr-fuzz-history-" + std::to_string(getpid());
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            // The error_code form reports failure without throwing; an exception leaving an exit
            // handler would end the process through terminate.
            std::filesystem::remove_all(d, ec);
        });
        return d;
    }();
    const std::string history = dir + "/" CONNECT_HISTORY_FILE;
    const std::string old = dir + "/" CONNECT_HISTORY100_FILE;
    const std::string saved = dir + "/saved.log";

    WriteAll(history, data, size);
    CConnectHistory loaded;
    loaded.LoadConnectHistory(history.c_str());
    CheckEntries(loaded);

    // Appends to the raw input file, not to a saved one, so the writer also meets damaged content.
    AppendConnectHistoryFile(history.c_str(), MakeConnectRecord("192.168.001.010", 2000, "admin", "fuzz"));
    CConnectHistory again;
    again.LoadConnectHistory(history.c_str());
    CheckEntries(again);

    WriteAll(old, data, size);
    // Imports into the object that already holds the loaded entries, so the checks cover the
    // combined list.
    loaded.ImportConnectList(old.c_str());
    CheckEntries(loaded);

    if (!loaded.SaveConnectHistory(saved.c_str()))
        __builtin_trap();
    CConnectHistory reread;
    reread.LoadConnectHistory(saved.c_str());
    // The counts must agree first, because the loop below uses one count to index both lists.
    if (reread.m_nEntries != loaded.m_nEntries)
        __builtin_trap();
    for (int i = 0; i < loaded.m_nEntries; ++i)
    {
        // Compares whole records at the same position, so the order and the bytes after each
        // text's zero must survive saving too.
        if (memcmp(reread.m_apEntries[i], loaded.m_apEntries[i], sizeof(ConnectRecord)) != 0)
            __builtin_trap();
    }
    return 0;
}
