// Fuzz target: the client event log's writer over a file of any content. It must never write outside the
// ring, must leave a header that names a slot of the ring, and must put the record into that slot's place.
#include "ClientFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::string TempPath()
{
    static const std::string path = "/tmp/zr-fuzz-clientlog-" + std::to_string(getpid()) + ".log";
    std::atexit([] { std::remove(path.c_str()); });
    return path;
}
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (FILE* f = fopen(path.c_str(), "rb"))
    {
        uint8_t buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        fclose(f);
    }
    return bytes;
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
    ClientLogRecord record;
    memset(&record, 0, sizeof(record));
    record.m_nLength = CLIENT_LOG_RECORD_SIZE;
    record.m_nClass = 2;
    record.m_nCode = 0xC0DE;
    if (!WriteClientLogFile(path.c_str(), record))
        __builtin_trap();
    const std::vector<uint8_t> bytes = ReadAll(path);
    const size_t limit = size > CLIENT_LOG_MAX_SIZE ? size : CLIENT_LOG_MAX_SIZE;
    ClientLogHeader header;
    if (bytes.size() > limit || bytes.size() < sizeof(header))
        __builtin_trap();
    memcpy(&header, bytes.data(), sizeof(header));
    if (header.m_nNext >= CLIENT_LOG_SLOTS || header.m_bWrapped > 1)
        __builtin_trap();
    const DWORD slot = header.m_nNext == 0 ? CLIENT_LOG_SLOTS - 1 : header.m_nNext - 1;
    const size_t offset = CLIENT_LOG_HEADER_SIZE + size_t(slot) * CLIENT_LOG_RECORD_SIZE;
    ClientLogRecord written;
    if (bytes.size() < offset + sizeof(written))
        __builtin_trap();
    memcpy(&written, bytes.data() + offset, sizeof(written));
    if (written.m_nIndex != slot || written.m_nCode != 0xC0DE)
        __builtin_trap();
    return 0;
}
