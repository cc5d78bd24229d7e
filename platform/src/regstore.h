// The settings store's contents and its file image (used by the registry functions; the parser is fuzzed).
//
// File image, all numbers little-endian:
//   8 bytes  magic "ZRREGDB\x1A"
//   u32      format version (1)
//   u32      number of keys, then each key:
//              u32 path length, path bytes (the key's names joined by '\', empty for the root)
//              u32 number of values, then each value:
//                u32 name length, name bytes, u32 type, u32 data length, data bytes
//   u32      CRC-32 (IEEE) of every byte before it
// Nothing may follow. Keys are unique (without regard to case), every name of a path is 1 to 255 bytes,
// value names are unique within their key, types are REG_DWORD, REG_SZ or REG_BINARY, and a REG_SZ ends with
// its only zero byte.
#pragma once

#include "wintypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zr::reg
{
struct Value
{
    std::string name; // as created
    DWORD type = 0;
    std::vector<uint8_t> data;
};

struct Key
{
    std::string path; // as created, names joined by '\'; empty for the root
    uint64_t serial = 0;
    std::map<std::string, Value> values; // by lower-case name
};

// By lower-case path. The root (path "") is always present in a loaded store.
using Store = std::map<std::string, Key>;

inline constexpr size_t kMaxFileSize = 64u << 20;
inline constexpr size_t kMaxNameLength = 255;

std::string Lower(const std::string& text);
// Reads a file image. False (and out untouched) when the image is damaged or not ours. Gives the keys
// serials from nextSerial on. verifyChecksum false is for the fuzz target, so that changed bytes reach the
// checks behind the checksum.
bool ParseImage(const uint8_t* data, size_t size, Store& out, uint64_t& nextSerial,
                bool verifyChecksum = true);
std::vector<uint8_t> SerializeImage(const Store& store);
} // namespace zr::reg
